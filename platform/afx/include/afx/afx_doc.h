// Documents and their views (plain, scrolling, edit, form), the document
// templates that make them with their frames, and printing: the print loop
// over a printer DC and the print preview that draws the same pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "afx/afx_frame.h"
#include "win/commdlg.h"
#include "win/print.h"

class CView;
class CDocTemplate;

class AFX_API CDocument : public CCmdTarget {
    DECLARE_DYNCREATE(CDocument)
public:
    ~CDocument() override;
    const std::string& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const std::string& path, bool addToMRU = true);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // The views in the order they were added.
    const std::vector<CView*>& Views() const { return m_views; }
    void AddView(CView* view);
    void RemoveView(CView* view);
    virtual void OnChangedViewList();
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const char* path);
    virtual bool OnSaveDocument(const char* path);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Asks to save a modified document: true when it may be closed.
    virtual bool SaveModified();
    virtual bool CanCloseFrame(CFrameWnd* frame);
    virtual bool DoSave(const char* path, bool replace = true);
    bool DoFileSave();

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe = false) override;
    bool m_bAutoDelete = true;

protected:
    CDocument();
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    std::string m_strTitle;
    std::string m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    bool m_bModified = false;
    bool m_bEmbedded = false;
    bool m_bClosing = false;
    friend class CDocTemplate;
};

// ---------------------------------------------------------------- printing
class AFX_API CPrintInfo {
public:
    PRINTDLG m_pd{};
    bool m_bDirect = false;  // no print dialog
    bool m_bPreview = false;
    bool m_bContinuePrinting = true;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    std::string m_strPageDesc = "Page %u";
    RECT m_rectDraw{};  // the page's printable area, in logical units
    void* m_lpUserData = nullptr;
    std::string m_strOutput;  // the file to write; "" asks the print dialog
    CPrintInfo();
    void SetMinPage(UINT n) { m_pd.nMinPage = static_cast<UINT>(n); }
    void SetMaxPage(UINT n) { m_pd.nMaxPage = static_cast<UINT>(n); }
    UINT GetMinPage() const { return m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pd.nMaxPage; }
    UINT GetFromPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nFromPage : GetMinPage(); }
    UINT GetToPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nToPage : GetMaxPage(); }
};

// A DC that draws a printer's page on the screen: output goes to the screen
// DC, questions go to the printer DC, and the printer's page is scaled into
// the preview rectangle.
// A DC that draws a printer's page onto the screen: the attribute DC is the
// printer (what measurements answer), the output DC the screen. Plain HDC
// drawing on the output DC (m_hDC) is scaled from printer units: positions,
// rectangles, fonts and bitmaps, through the output DC's mapping, which
// mirrors the printer's at the scale ratio and moved by the top-left offset.
// The DC is marked as printing. Releasing the output DC (or destroying the
// object) gives it back with the state it had.
class AFX_API CPreviewDC : public CDC {
    DECLARE_DYNAMIC(CPreviewDC)
public:
    CPreviewDC();
    CPreviewDC(HDC screen, HDC printer);
    ~CPreviewDC() override;
    CPreviewDC(const CPreviewDC&) = delete;
    CPreviewDC& operator=(const CPreviewDC&) = delete;
    bool IsPreview() const override { return true; }

    void SetAttribDC(HDC printer);
    void SetOutputDC(HDC screen);
    void ReleaseAttribDC();
    void ReleaseOutputDC();
    // Screen device units per printer device units: numerator / denominator.
    void SetScaleRatio(int numerator, int denominator);
    // Where the page's origin lies on the output DC, in its device units.
    void SetTopLeftOffset(SIZE offset);
    // Scales the printer's page (its device units) onto `rc` of the screen.
    void SetPageRect(const RECT& rc);
    void LPtoDP(POINT* pts, int count) const { ::LPtoDP(m_hDC, pts, count); }

private:
    void MirrorMapping();
    int m_nScaleNum = 1, m_nScaleDen = 1;
    SIZE m_sizeTopLeft{0, 0};
    int m_nSaveDC = 0;
};

// ---------------------------------------------------------------- views
class AFX_API CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const { return CWnd::GetParentFrame(); }
    bool Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id,
                CCreateContext* ctx = nullptr) override;

    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(bool activate, CView* activated, CView* deactivated);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);

    // The print loop: OnPreparePrinting (which calls DoPreparePrinting for
    // the dialog and the DC), OnBeginPrinting, then for each page
    // OnPrepareDC and OnPrint between StartPage and EndPage, OnEndPrinting.
    virtual bool OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}
    bool DoPreparePrinting(CPrintInfo* info);
    // Runs the loop; `info` may be given (tests, programs that print directly).
    bool DoPrint(CPrintInfo* info = nullptr);
    void OnFilePrint();
    void OnFilePrintPreview();
    // The printer DC of the last DoPreparePrinting (kept for the preview).
    HDC m_hPrinterDC = 0;

    bool OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe = false) override;

protected:
    CView();
    ~CView() override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    void PostNcDestroy() override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    CDocument* m_pDocument = nullptr;
    friend class CDocument;
    friend class CFrameWnd;
};

class AFX_API CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = {0, 0}, SIZE line = {0, 0});
    POINT GetScrollPosition() const;
    SIZE GetTotalSize() const { return m_totalLog; }
    void ScrollToPosition(POINT pt);
    virtual bool OnScrollBy(SIZE size, bool doScroll = true);
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

protected:
    void OnHScroll(UINT code, UINT pos, HWND bar) override;
    void OnVScroll(UINT code, UINT pos, HWND bar) override;
    void OnSize(UINT type, int cx, int cy) override;
    void UpdateBars();
    void OnScroll(int bar, UINT code, UINT pos);
    int m_nMapMode = MM_TEXT;
    SIZE m_totalLog{0, 0}, m_totalDevice{0, 0}, m_pageDev{0, 0}, m_lineDev{0, 0};
};

// A view that is a multi-line edit control.
class AFX_API CEditView : public CView {
    DECLARE_DYNCREATE(CEditView)
public:
    CEditView();
    CEdit& GetEditCtrl() { return *reinterpret_cast<CEdit*>(static_cast<CWnd*>(this)); }
    std::string GetText() const { return GetWindowText(); }
    void SetText(const std::string& text) { SetWindowText(text); }
    bool Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id,
                CCreateContext* ctx = nullptr) override;
    void OnDraw(CDC*) override {}
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    bool OnPreparePrinting(CPrintInfo* info) override;

protected:
    void OnPaint() override { Default(); }
    void OnEditCommand(UINT id);
    void OnUpdateNeedSel(CCmdUI* ui);
    void OnUpdateNeedText(CCmdUI* ui);
    void OnUpdateNeedClip(CCmdUI* ui);
    void OnUpdateUndo(CCmdUI* ui);
    std::vector<std::string> m_printLines;
    int m_linesPerPage = 0;
};

// A view made from a dialog template, with data exchange.
class AFX_API CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    bool Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id,
                CCreateContext* ctx = nullptr) override;
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override;
    virtual void DoDataExchange(CDataExchange*) {}
    bool UpdateData(bool saveAndValidate = true);

protected:
    explicit CFormView(const DLGTEMPLATE* tmpl) : m_pTemplate(tmpl) {}
    explicit CFormView(LPCSTR templateName) : m_lpszTemplateName(templateName) {}
    explicit CFormView(UINT templateId) : m_lpszTemplateName(MAKEINTRESOURCE(static_cast<WORD>(templateId))) {}
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool PreTranslateMessage(MSG* msg) override;
    void OnPaint() override { Default(); }
    bool OnEraseBkgnd(HDC) override { return Default() != 0; }
    const DLGTEMPLATE* m_pTemplate = nullptr;
    LPCSTR m_lpszTemplateName = nullptr;
};

// The print preview: a view that takes its frame's place and draws the
// pages of the view being previewed, one or two at a time.
class AFX_API CPreviewView : public CView {
    DECLARE_DYNAMIC(CPreviewView)
public:
    CPreviewView(CView* printView, CPrintInfo* info);
    ~CPreviewView() override;
    void OnDraw(CDC* dc) override;
    // Renders the pages of the view into printer-sized pages kept for drawing.
    bool RenderPages();
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    UINT CurrentPage() const { return m_nCurrentPage; }
    void SetCurrentPage(UINT page);
    void Close();
    const std::shared_ptr<win::Surface>& Page(int i) const { return m_pages[static_cast<size_t>(i)]; }

protected:
    void OnPreviewNext();
    void OnPreviewPrev();
    void OnPreviewPrint();
    void OnPreviewNumPage();
    void OnUpdateNext(CCmdUI* ui);
    void OnUpdatePrev(CCmdUI* ui);
    CView* m_pPrintView;
    std::unique_ptr<CPrintInfo> m_pInfo;
    std::vector<std::shared_ptr<win::Surface>> m_pages;
    UINT m_nCurrentPage = 1;
    UINT m_nPages = 1;  // shown at once: 1 or 2
    CView* m_pOldActive = nullptr;
    HWND m_hWndOldPane = 0;
    friend class CView;
};

// ---------------------------------------------------------------- templates
class AFX_API CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // The parts of the template's string: "window title\ndoc name\nfile new
    // name\nfilter name\nfilter extension\n...".
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    ~CDocTemplate() override;
    bool GetDocString(std::string& out, DocStringIndex index) const;
    virtual CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, bool makeVisible = true);
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    virtual void SetDefaultTitle(CDocument* doc);
    const std::vector<CDocument*>& Documents() const { return m_docs; }
    // Whether `path` has the template's extension (the match the open
    // command uses to choose a template).
    bool MatchesExtension(const std::string& path) const;
    void CloseAllDocuments(bool endSession);
    bool SaveAllModified();
    UINT m_nIDResource;
    HMENU m_hMenuShared = 0;
    HACCEL m_hAccelTable = 0;

protected:
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    std::string m_strDocStrings;
    std::vector<CDocument*> m_docs;
    UINT m_nUntitledCount = 0;
};

class AFX_API CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) override;
};

class AFX_API CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    using CDocTemplate::CDocTemplate;
    CDocument* OpenDocumentFile(const char* path, bool makeVisible = true) override;
};

// ---------------------------------------------------------------- static splitter
// A window split into a fixed grid of panes with a view in each; the bars
// between them are dragged with the mouse. A row or column may start at no
// size, and the last row and column take what the others leave.
class AFX_API CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    static constexpr int kMaxPanes = 16;
    // The width of a split bar in pixels.
    static constexpr int kBarSize = 6;

    bool CreateStatic(CWnd* parent, int rows, int columns, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // Creates the pane's view of `viewClass` with the initial size (only the
    // height of a row and the width of a column count).
    virtual bool CreateView(int row, int column, const CRuntimeClass* viewClass, SIZE initial, CCreateContext* ctx);
    CWnd* GetPane(int row, int column) const;
    int IdFromRowCol(int row, int column) const { return AFX_IDW_PANE_FIRST + row * kMaxPanes + column; }
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_columns; }
    void SetRowInfo(int row, int ideal, int minimum);
    void GetRowInfo(int row, int* current, int* minimum) const;
    void SetColumnInfo(int column, int ideal, int minimum);
    void GetColumnInfo(int column, int* current, int* minimum) const;
    virtual void RecalcLayout();
    // The frame's active view when it is one of the panes (and its place).
    CWnd* GetActivePane(int* row = nullptr, int* column = nullptr) const;
    void SetActivePane(int row, int column);
    // The split bar at the point of the client area: 0 none, 1 + n the bar
    // under row n, -(1 + n) the bar right of column n.
    int HitTest(POINT pt) const;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    void OnLButtonUp(UINT flags, POINT pt) override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    struct Track {
        int ideal = 0, minimum = 0, current = 0;
    };
    // The start of row or column n in the current layout.
    int Start(const std::vector<Track>& tracks, int n) const;
    std::vector<Track> m_rowInfo, m_columnInfo;
    int m_rows = 0, m_columns = 0;
    int m_dragging = 0, m_dragOffset = 0;
};
