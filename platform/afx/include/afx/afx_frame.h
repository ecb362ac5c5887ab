// Frame windows (plain and MDI, frames and children) and the control bars
// they lay out: tool bar with tips, status bar with indicators, dialog bar.
#pragma once

#include <string>
#include <vector>

#include "afx/afx_wnd.h"
#include "win/controls.h"

class CDocument;
class CView;
class CDocTemplate;
class CFrameWnd;

// What a template hands a new frame: the document, the view class to create
// in it, and the template.
struct AFX_API CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// ---------------------------------------------------------------- control bars
class AFX_API CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    DWORD m_dwStyle = 0;  // CBRS_*
    // The bar's height (or width, for a bar at a side) when laid out.
    virtual int CalcFixedHeight() const = 0;
    // Runs the update handlers of the bar's items through `target`.
    virtual void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) = 0;
    CFrameWnd* GetOwnerFrame() const;

protected:
    bool CreateBar(CWnd* parent, DWORD style, UINT id, const char* cls);
    void PostNcDestroy() override;
};

class AFX_API CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    struct Button {
        UINT id = 0;
        UINT style = TBBS_BUTTON;
        int image = -1;
    };
    bool Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                UINT id = AFX_IDW_TOOLBAR);
    // The button images: one strip of `image`-sized pictures side by side.
    bool LoadBitmap(HBITMAP strip);
    bool LoadBitmap(LPCSTR resourceName);
    // ID_SEPARATOR makes a gap; the other ids take the images in order.
    bool SetButtons(const UINT* ids, int count);
    void SetSizes(SIZE button, SIZE image);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetItemRect(int index, RECT* rc) const;
    // The tip of a command: its string resource after "\n"; "" without one.
    static std::string GetTipText(UINT id);
    // The tip shown now ("" when none) and its window.
    const std::string& ShownTip() const { return m_tipText; }
    HWND TipWindow() const { return m_hWndTip; }

    int CalcFixedHeight() const override;
    void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) override;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnDestroy() override;
    // WM_HELPHITTEST (a point in client coordinates): 0x10000 plus the
    // command of the button under it, else 0.
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    int HitTest(POINT pt) const;
    void ShowTip(int index);
    std::vector<Button> m_buttons;
    SIZE m_sizeButton{24, 22};
    SIZE m_sizeImage{16, 15};
    HBITMAP m_hbmImages = 0;
    int m_pressed = -1;
    int m_hover = -1;
    HWND m_hWndTip = 0;
    std::string m_tipText;
};

class AFX_API CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    struct Pane {
        UINT id = 0;
        UINT style = 0;  // SBPS_*
        int width = 0;   // of the text, in pixels of the bar's font
        std::string text;
    };
    ~CStatusBar() override;
    bool Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // Pane 0 (ID_SEPARATOR) holds the messages and stretches; other panes
    // show their indicator's string resource when enabled and are as wide as
    // that text in the bar's font.
    bool SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    bool SetPaneText(int index, const std::string& text, bool update = true);
    std::string GetPaneText(int index) const;
    // `width` is the room for the text; SBPS_STRETCH in `style` lets the pane
    // take what the others leave.
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT* id, UINT* style, int* width) const;
    void GetItemRect(int index, RECT* rc) const;
    // The font the panes are measured and drawn in; the bar's own by default.
    void SetFont(HFONT font);
    HFONT GetFont() const;
    // The width of a text in the bar's font.
    int TextWidth(const std::string& text) const;

    int CalcFixedHeight() const override;
    void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) override;
    std::string IndicatorText(UINT id) const;

protected:
    void OnPaint() override;
    std::vector<Pane> m_panes;
    HFONT m_hFont = 0;
    HFONT m_hOwnFont = 0;
};

class AFX_API CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    bool Create(CWnd* parent, const DLGTEMPLATE* tmpl, DWORD style, UINT id);
    bool Create(CWnd* parent, LPCSTR templateName, DWORD style, UINT id);
    int CalcFixedHeight() const override;
    void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) override;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    int m_height = 0;
};

// ---------------------------------------------------------------- frames
class AFX_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    // Creates the frame from the resources of `resourceId` of the
    // application: the menu, the accelerators and the title (the string's
    // first part, up to "\n").
    virtual bool LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           CCreateContext* ctx = nullptr);
    bool Create(LPCSTR cls, LPCSTR title, DWORD style, const RECT& rc, CWnd* parent = nullptr,
                LPCSTR menuName = nullptr, DWORD exStyle = 0, CCreateContext* ctx = nullptr);

    virtual CView* GetActiveView() const { return m_pViewActive; }
    virtual void SetActiveView(CView* view, bool notify = true);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* ctx);
    CWnd* CreateView(CCreateContext* ctx, UINT id = AFX_IDW_PANE_FIRST);
    virtual void RecalcLayout();
    virtual void InitialUpdateFrame(CDocument* doc, bool makeVisible);
    virtual void OnUpdateFrameTitle(bool addToTitle);
    virtual void OnSetMessageString(UINT id);
    // Updates the frame's bars (on idle).
    virtual void OnIdleUpdateCmdUI();
    // The bars laid out by the frame, in creation order.
    const std::vector<CControlBar*>& ControlBars() const { return m_bars; }
    CControlBar* GetControlBar(UINT id) const;
    void ShowControlBar(CControlBar* bar, bool show);
    bool IsChildFrame() const { return (GetStyle() & WS_CHILD) != 0; }
    void AddBar(CControlBar* bar);
    void RemoveBar(CControlBar* bar);

    bool PreTranslateMessage(MSG* msg) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe = false) override;

    HMENU m_hMenuDefault = 0;
    HACCEL m_hAccelTable = 0;
    std::string m_strTitle;
    UINT m_nIDHelp = 0;
    bool m_bAutoDelete = true;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(HWND old) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnInitMenuPopup(HMENU popup, UINT index, bool sysMenu) override;
    void PostNcDestroy() override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The client area left after the bars took their room.
    virtual void RepositionBars(RECT* rest);
    void OnViewBar(UINT id);
    void OnUpdateViewBar(CCmdUI* ui);
    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreateContext = nullptr;
    std::vector<CControlBar*> m_bars;
    friend class CControlBar;
};

class CMDIChildWnd;

class AFX_API CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    HWND m_hWndMDIClient = 0;
    CMDIChildWnd* MDIGetActive(bool* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDICascade() { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }
    void MDITile(UINT how = MDITILE_VERTICAL) { ::SendMessage(m_hWndMDIClient, WM_MDITILE, how, 0); }
    void MDIIconArrange() { ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }
    void MDINext() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
    // The pop-up that lists the children ("&Window"), found by its commands.
    virtual HMENU GetWindowMenuPopup(HMENU bar) const;
    CFrameWnd* GetActiveFrame() override;
    bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* ctx) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe = false) override;
    bool PreTranslateMessage(MSG* msg) override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    // Shows `menu` (0: the frame's own) as the bar, with its window pop-up.
    void SetSharedMenu(HMENU menu);

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void RepositionBars(RECT* rest) override;
    void OnIdleUpdateCmdUI() override;
    void OnWindowCommand(UINT id);
    void OnUpdateWindowCommand(CCmdUI* ui);
};

class AFX_API CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    bool LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* ctx = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIDestroy();
    void MDIActivate();
    bool DestroyWindow() override;
    HMENU m_hMenuShared = 0;
    void OnUpdateFrameTitle(bool addToTitle) override;
    bool PreTranslateMessage(MSG* msg) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe = false) override;
    void InitialUpdateFrame(CDocument* doc, bool makeVisible) override;

protected:
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    virtual void OnMDIActivate(bool activate, CWnd* activated, CWnd* deactivated);
    // The window class LoadFrame creates the child with: the frame's class
    // for `resourceId` (one with the resource's icon, else "AfxFrameOrView").
    virtual LPCSTR PreCreateWindowClass(UINT resourceId);
};
