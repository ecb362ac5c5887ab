// Window objects attached to window handles through the handle map, their
// typed message handlers, device-context objects, the standard controls'
// wrappers, and dialogs with data exchange.
#pragma once

#include <string>
#include <vector>

#include "afx/afx_core.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/kernel.h"

// ---------------------------------------------------------------- device contexts
// A DC object: the output DC, and the DC that answers questions about the
// device (the same, except in a print preview, where it is the printer's).
class AFX_API CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    HDC m_hDC = 0;
    HDC m_hAttribDC = 0;
    bool m_bPrinting = false;
    CDC() = default;
    explicit CDC(HDC hdc) : m_hDC(hdc), m_hAttribDC(hdc) {}
    HDC GetSafeHdc() const { return m_hDC; }
    bool IsPrinting() const { return m_bPrinting; }
    virtual bool IsPreview() const { return false; }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index); }
    bool TextOut(int x, int y, const std::string& s) {
        return ::TextOut(m_hDC, x, y, s.c_str(), static_cast<int>(s.size()));
    }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    DWORD SetViewportOrg(int x, int y) { return ::SetViewportOrg(m_hDC, x, y); }
    void Attach(HDC hdc) { m_hDC = m_hAttribDC = hdc; }
    HDC Detach() {
        HDC h = m_hDC;
        m_hDC = m_hAttribDC = 0;
        return h;
    }
};

class AFX_API CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};

class AFX_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

// ---------------------------------------------------------------- windows
struct CCreateContext;

class AFX_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    HWND m_hWnd = 0;

    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The handle map. FromHandle answers the attached object, or a temporary
    // one that lives until the next idle time; FromHandlePermanent only the
    // attached one.
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    static void DeleteTempMap();
    bool Attach(HWND hwnd);
    HWND Detach();
    // Routes the window's messages through this object, keeping its own
    // procedure as the default.
    bool SubclassWindow(HWND hwnd);
    bool SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Creation with the framework's window procedure. A class registered by
    // the framework ("AfxWnd", or one of RegisterWndClass) sees every
    // message from WM_NCCREATE; another class is subclassed after creation.
    virtual bool CreateEx(DWORD exStyle, LPCSTR cls, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id,
                          LPVOID param = nullptr);
    virtual bool Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id,
                        CCreateContext* ctx = nullptr);
    virtual bool DestroyWindow();
    // "AfxWnd", "AfxFrameOrView", "AfxMDIFrame", "AfxControlBar".
    static void RegisterFrameworkClasses();
    static const char* RegisterWndClass(UINT style, HCURSOR cursor = 0, HBRUSH background = 0, HICON icon = 0);

    // Messages.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual bool PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow() {}
    // Called after WM_NCDESTROY; a window that owns its object deletes it here.
    virtual void PostNcDestroy() {}
    // Handlers of other messages, by number; looked up before the typed ones.
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    void OnMessage(UINT msg, MessageHandler fn) { m_messages[msg] = std::move(fn); }
    // Handlers of control notifications (EN_CHANGE, LBN_SELCHANGE, ...) by
    // control id and code; BN_CLICKED and menu commands go through the
    // command routing instead.
    void OnControlNotify(UINT id, WORD code, std::function<void()> fn) { m_notifies[{id, code}] = std::move(fn); }

    // Typed handlers: the default passes the message on.
    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnDestroy();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnPaint();
    virtual bool OnEraseBkgnd(HDC hdc);
    virtual void OnClose();
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnInitMenuPopup(HMENU popup, UINT index, bool sysMenu);
    virtual void OnTimer(UINT id);
    virtual void OnSetFocus(HWND old);
    virtual void OnKillFocus(HWND next);
    virtual void OnHScroll(UINT code, UINT pos, HWND bar);
    virtual void OnVScroll(UINT code, UINT pos, HWND bar);
    virtual void OnLButtonDown(UINT flags, POINT pt);
    virtual void OnLButtonUp(UINT flags, POINT pt);
    virtual void OnLButtonDblClk(UINT flags, POINT pt);
    virtual void OnRButtonDown(UINT flags, POINT pt);
    virtual void OnMouseMove(UINT flags, POINT pt);
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);

    // Command routing from a window: the command goes through OnCmdMsg of
    // this window (a frame routes on to its view, document and application).
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe = false) override;
    // Updates the items of a pop-up menu through the routing of `target`.
    static void UpdateMenuItems(HMENU popup, CCmdTarget* target, bool disableIfNoHandler);

    // Thin calls on the handle.
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetDlgItem(UINT id) const { return FromHandle(::GetDlgItem(m_hWnd, static_cast<int>(id))); }
    class CFrameWnd* GetParentFrame() const;
    class CFrameWnd* GetTopLevelFrame() const;
    UINT GetDlgCtrlID() const { return static_cast<UINT>(::GetDlgCtrlID(m_hWnd)); }
    std::string GetWindowText() const;
    void SetWindowText(const std::string& text) { ::SetWindowText(m_hWnd, text.c_str()); }
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessage(m_hWnd, msg, wParam, lParam);
    }
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessage(m_hWnd, msg, wParam, lParam);
    }
    bool ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    void Invalidate(bool erase = true) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void GetClientRect(RECT* rc) const { ::GetClientRect(m_hWnd, rc); }
    void GetWindowRect(RECT* rc) const { ::GetWindowRect(m_hWnd, rc); }
    void MoveWindow(const RECT& rc, bool repaint = true) {
        ::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, repaint);
    }
    bool IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    bool EnableWindow(bool on = true) { return ::EnableWindow(m_hWnd, on); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE)); }
    // Centres the window over its owner (a child over its parent, a window
    // without either over the screen); a top-level window stays on the screen.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    // The procedure the framework uses for its own classes.
    static LRESULT AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The object that the next window made with the framework's procedure
    // attaches to (windows created for the framework by others, as an MDI
    // client creates children); returns the one expected before.
    static CWnd* ExpectCreation(CWnd* wnd);

protected:
    WNDPROC m_pfnSuper = nullptr;  // the procedure messages pass on to
    // Runs the typed handlers; false when the message was not one of them.
    virtual bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    const MSG* GetCurrentMessage() const { return &m_current; }
    LRESULT Default();

private:
    std::map<UINT, MessageHandler> m_messages;
    std::map<std::pair<UINT, WORD>, std::function<void()>> m_notifies;
    MSG m_current{};
    bool m_temporary = false;
    friend struct WndMap;
};

// ---------------------------------------------------------------- controls
class AFX_API CButton : public CWnd {
public:
    using CWnd::Create;
    bool Create(LPCSTR text, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
        return CWnd::Create("BUTTON", text, style | WS_CHILD, rc, parent, id);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // An owner-drawn button's face: its parent's WM_DRAWITEM comes here when
    // the parent is a framework window.
    virtual void DrawItem(DRAWITEMSTRUCT*) {}
};

// An owner-drawn push button showing one of up to four bitmaps: pressed,
// focused, disabled, else the up bitmap, which also stands in for any state
// without a bitmap of its own. The button owns the bitmaps it loaded.
class AFX_API CBitmapButton : public CButton {
public:
    CBitmapButton() = default;
    ~CBitmapButton() override;
    // Loads from the resources of the framework's instance; false, with
    // nothing kept, when the up bitmap or a named other one does not load.
    bool LoadBitmaps(LPCSTR up, LPCSTR down = nullptr, LPCSTR focus = nullptr, LPCSTR disabled = nullptr);
    bool LoadBitmaps(UINT up, UINT down = 0, UINT focus = 0, UINT disabled = 0);
    // Sizes the button to the up bitmap, keeping its place.
    void SizeToContent();
    void DrawItem(DRAWITEMSTRUCT* di) override;

protected:
    HBITMAP m_bitmap = 0, m_bitmapSel = 0, m_bitmapFocus = 0, m_bitmapDisabled = 0;

private:
    void FreeBitmaps();
};
class AFX_API CStatic : public CWnd {};
class AFX_API CEdit : public CWnd {
public:
    void SetSel(int start, int end) {
        SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end))));
    }
    void ReplaceSel(const char* text) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
    void LimitText(int n) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(n)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
};
class AFX_API CListBox : public CWnd {
public:
    int AddString(const char* s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int InsertString(int i, const char* s) {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
    }
    int DeleteString(int i) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(i))); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(i))); }
    std::string GetText(int i) const;
    LPARAM GetItemData(int i) const { return SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(i)); }
    int SetItemData(int i, LPARAM v) {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(i), v));
    }
    int FindStringExact(int start, const char* s) const {
        return static_cast<int>(
            SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
    }
};
class AFX_API CComboBox : public CWnd {
public:
    int AddString(const char* s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
    int InsertString(int i, const char* s) {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
    }
    int DeleteString(int i) { return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(i))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int i) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i))); }
    std::string GetLBText(int i) const;
    LPARAM GetItemData(int i) const { return SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i)); }
    int SetItemData(int i, LPARAM v) {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i), v));
    }
    int FindStringExact(int start, const char* s) const {
        return static_cast<int>(
            SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
    }
};

// ---------------------------------------------------------------- dialogs and data exchange
class AFX_API CDataExchange {
public:
    CDataExchange(CWnd* dlg, bool saveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate;
    HWND m_hWndLastControl = 0;
    bool m_bFailed = false;
    HWND PrepareCtrl(UINT id);
    // Marks the exchange failed and gives the control that failed the focus.
    void Fail();
};

// Text, numbers, check boxes, radio groups (the index of the checked button
// of the group starting at `id`, -1 for none), and list/combo selections.
AFX_API void DDX_Text(CDataExchange* dx, UINT id, std::string& value);
AFX_API void DDX_Text(CDataExchange* dx, UINT id, int& value);
AFX_API void DDX_Text(CDataExchange* dx, UINT id, long& value);
AFX_API void DDX_Check(CDataExchange* dx, UINT id, int& value);
AFX_API void DDX_Radio(CDataExchange* dx, UINT id, int& value);
AFX_API void DDX_LBIndex(CDataExchange* dx, UINT id, int& index);
AFX_API void DDX_CBIndex(CDataExchange* dx, UINT id, int& index);
AFX_API void DDX_LBString(CDataExchange* dx, UINT id, std::string& value);
AFX_API void DDX_CBString(CDataExchange* dx, UINT id, std::string& value);
AFX_API void DDX_Control(CDataExchange* dx, UINT id, CWnd& control);
AFX_API void DDV_MaxChars(CDataExchange* dx, const std::string& value, int max);
AFX_API void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);

class AFX_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    CDialog(const DLGTEMPLATE* tmpl, CWnd* parent = nullptr) : m_pTemplate(tmpl), m_pParentWnd(parent) {}
    CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_lpszTemplateName(MAKEINTRESOURCE(static_cast<WORD>(templateId))), m_pParentWnd(parent) {}
    CDialog(LPCSTR templateName, CWnd* parent = nullptr) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

    // Modal: the result of EndDialog (IDOK, IDCANCEL, ...), -1 on failure.
    virtual int DoModal();
    // Modeless: a child or pop-up made from the template.
    bool Create(const DLGTEMPLATE* tmpl, CWnd* parent = nullptr);
    bool Create(LPCSTR templateName, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange*) {}
    bool UpdateData(bool saveAndValidate = true);
    void NextDlgCtrl() const;
    void GotoDlgCtrl(CWnd* ctl);
    HINSTANCE m_hInstance = 0;  // where named templates are found (0: the application's)

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    static BOOL AfxDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    const DLGTEMPLATE* m_pTemplate = nullptr;
    LPCSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;
    bool m_bModal = false;
    friend class CFormView;
    friend class CDialogBar;
};
