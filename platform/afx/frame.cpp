// Frame windows: creation from resources, the layout of bars and the pane,
// the command routing (active view, document, frame, application), menu
// and bar updates, prompts in the status bar, titles and closing; and the
// MDI frame and its children over the MDI client.
#include <algorithm>
#include <map>

#include "afx/afx_app.h"
#include "win/kernel.h"

// Builds frame windows and keeps their bars, pane, menus and captions in step with the active
// view. Creation stores the menu and the create context first, since OnCreate and OnCreateClient
// read them while the window is being made; InitialUpdateFrame then updates the views, picks the
// active one and shows the frame. From then on m_pViewActive decides where focus and commands go
// first and whose document names the caption. In the MDI classes the client window knows the
// active child: the frame asks it before handling commands and keys, and a child reports
// activation back so that the frame's menu and caption follow.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

namespace {
// Frame titles and prompts use the text up to the first newline: "Editor\nText" gives "Editor",
// and a string without a newline is returned whole.
std::string FirstPart(const std::string& s) {
    size_t nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

// A frame whose resource number has an icon gets a window class with that
// icon, which it shows when minimized; an icon found is loaded only once.
LPCSTR FrameClass(UINT resourceId) {
    static std::map<std::pair<HINSTANCE, UINT>, HICON> icons;
    HINSTANCE inst = AfxGetInstanceHandle();
    // The key includes the instance, so two modules can use the same resource number for different
    // icons. A failed load leaves 0 in the map and is tried again on the next call.
    HICON& icon = icons[{inst, resourceId}];
    if (!icon) icon = LoadIcon(inst, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
    if (!icon) return "AfxFrameOrView";
    return CWnd::RegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursor(0, IDC_ARROW),
                                  static_cast<HBRUSH>(COLOR_WINDOW + 1), icon);
}
}  // namespace

CFrameWnd::CFrameWnd() {
    MapCommand(ID_VIEW_TOOLBAR, [this](UINT id) { OnViewBar(id); });
    MapCommand(ID_VIEW_STATUS_BAR, [this](UINT id) { OnViewBar(id); });
    MapUpdate(ID_VIEW_TOOLBAR, [this](CCmdUI* ui) { OnUpdateViewBar(ui); });
    MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) { OnUpdateViewBar(ui); });
}

bool CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* ctx) {
    HINSTANCE inst = AfxGetInstanceHandle();
    m_nIDHelp = resourceId;
    m_strTitle = FirstPart(AfxLoadString(resourceId));
    HMENU menu = LoadMenu(inst, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
    m_hAccelTable = LoadAccelerators(inst, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
    // Must be set before CreateEx: CMDIFrameWnd::OnCreateClient looks for its Window menu in
    // m_hMenuDefault while the window is still being created.
    m_hMenuDefault = menu;
    // The context is borrowed for the length of CreateEx, so that OnCreate can pass it to
    // OnCreateClient, and is cleared afterwards because the caller's structure may not outlive the
    // call.
    m_pCreateContext = ctx;
    RECT r{0, 0, 640, 480};
    bool ok = CreateEx(0, FrameClass(resourceId), m_strTitle.c_str(), style & ~FWS_ADDTOTITLE, r, parent, menu, ctx);
    m_pCreateContext = nullptr;
    // FWS_ADDTOTITLE is held back from CreateEx and set on the finished window. Until then
    // CFrameWnd::OnUpdateFrameTitle finds the bit missing and leaves the caption alone.
    if (ok && (style & FWS_ADDTOTITLE))
        ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) | FWS_ADDTOTITLE);
    return ok;
}

bool CFrameWnd::Create(LPCSTR cls, LPCSTR title, DWORD style, const RECT& rc, CWnd* parent, LPCSTR menuName,
                       DWORD exStyle, CCreateContext* ctx) {
    // A null title leaves m_strTitle as it was, although the window itself is created without a
    // caption text.
    if (title) m_strTitle = title;
    HMENU menu = menuName ? LoadMenu(AfxGetInstanceHandle(), menuName) : 0;
    m_hMenuDefault = menu;
    m_pCreateContext = ctx;
    bool ok = CreateEx(exStyle, cls ? cls : "AfxFrameOrView", title, style, rc, parent, menu, ctx);
    m_pCreateContext = nullptr;
    return ok;
}

int CFrameWnd::OnCreate(CREATESTRUCT* cs) {
    // Answering -1 to WM_CREATE makes Windows abandon the window, so a failed client or view also
    // fails the creation of the frame.
    if (Default() == -1) return -1;
    if (!OnCreateClient(cs, m_pCreateContext)) return -1;
    // The message pane says "Ready" once the frame's bars exist.
    if (!IsChildFrame()) PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    return 0;
}

bool CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* ctx) {
    if (ctx && ctx->m_pNewViewClass) return CreateView(ctx) != nullptr;
    return true;
}

// Returns null when the context names no view class, when the class cannot be created dynamically
// or is not a CWnd, or when the window fails. The view starts with an empty rectangle;
// RecalcLayout gives it its size if its id is AFX_IDW_PANE_FIRST.
CWnd* CFrameWnd::CreateView(CCreateContext* ctx, UINT id) {
    if (!ctx || !ctx->m_pNewViewClass) return nullptr;
    auto* view = dynamic_cast<CWnd*>(ctx->m_pNewViewClass->CreateObject());
    if (!view) return nullptr;
    RECT rc{0, 0, 0, 0};
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, id, ctx)) {
        delete view;  // a view that failed to create never attached
        return nullptr;
    }
    return view;
}

void CFrameWnd::AddBar(CControlBar* bar) {
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end()) m_bars.push_back(bar);
}

void CFrameWnd::RemoveBar(CControlBar* bar) {
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
    // Bars without a window are skipped, since they have no control id to compare.
    for (CControlBar* b : m_bars)
        if (b->m_hWnd && b->GetDlgCtrlID() == id) return b;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, bool show) {
    if (!bar) return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // The pane takes over the rows of a hidden bar, or gives them up to a shown one, only when the
    // layout is worked out again.
    RecalcLayout();
}

void CFrameWnd::OnViewBar(UINT id) {
    // The command id doubles as the bar's control id: ID_VIEW_TOOLBAR toggles the bar whose
    // GetDlgCtrlID is ID_VIEW_TOOLBAR.
    CControlBar* bar = GetControlBar(id);
    if (bar) ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE));
}

void CFrameWnd::OnUpdateViewBar(CCmdUI* ui) {
    CControlBar* bar = GetControlBar(ui->m_nID);
    if (!bar) {
        // With no bar of that id here there is nothing to check, so the item is offered to further
        // targets.
        ui->ContinueRouting();
        return;
    }
    ui->SetCheck((bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

// On entry rest is the area to share out, on return what the bars left over. With rows 0 to 400, a
// top bar of 28 and a bottom bar of 20, the bars get 0 to 28 and 380 to 400, and rest ends as 28
// to 380.
void CFrameWnd::RepositionBars(RECT* rest) {
    // Bars take their rows from the frame's edge inwards in Z order: a bar
    // brought to the top sits outermost.
    std::vector<CControlBar*> ordered;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        for (CControlBar* b : m_bars)
            if (b->m_hWnd == h) ordered.push_back(b);
    for (CControlBar* b : ordered) {
        // The bar's own visibility: the frame may not be shown yet.
        if (!b->m_hWnd || !(b->GetStyle() & WS_VISIBLE)) continue;
        int h = b->CalcFixedHeight();
        RECT rc = *rest;
        // The min and max keep a bar inside the rows still free: with 10 rows left, a bar 28 high
        // gets 10 and rest becomes empty instead of turning inside out.
        if (b->m_dwStyle & CBRS_ALIGN_BOTTOM) {
            rc.top = static_cast<int16_t>(std::max<int>(rest->top, rest->bottom - h));
            rest->bottom = rc.top;
        } else {
            rc.bottom = static_cast<int16_t>(std::min<int>(rest->bottom, rest->top + h));
            rest->top = rc.bottom;
        }
        b->MoveWindow(rc);
    }
}

void CFrameWnd::RecalcLayout() {
    if (!m_hWnd) return;
    RECT rc;
    GetClientRect(&rc);
    // The bars must be placed first, as this shrinks rc to what the pane may have. An MDI client
    // carries the same pane id and is therefore sized here too.
    RepositionBars(&rc);
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(pane, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void CFrameWnd::OnSetFocus(HWND old) {
    // Keys go to the active view.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        ::SetFocus(m_pViewActive->m_hWnd);
    else
        CWnd::OnSetFocus(old);
}

void CFrameWnd::OnSize(UINT type, int, int) {
    // Default processing has to come before the layout: in an MDI frame DefFrameProc answers
    // WM_SIZE by stretching the client over the whole area, and RecalcLayout then cuts it back to
    // make room for the bars.
    Default();
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

void CFrameWnd::SetActiveView(CView* view, bool notify) {
    CView* old = m_pViewActive;
    if (view == old) return;
    // Changed before the notifications, so a view that asks the frame from OnActivateView already
    // sees the new one. The old view hears of its loss before the new one hears of its gain; with
    // notify false neither is told.
    m_pViewActive = view;
    if (!notify) return;
    if (old && old->m_hWnd) old->OnActivateView(false, view, old);
    if (view && view->m_hWnd) view->OnActivateView(true, view, old);
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, bool makeVisible) {
    CView* first = nullptr;
    if (doc)
        for (CView* v : doc->Views())
            if (v->GetParentFrame() == this) {
                first = v;
                break;
            }
    // Without a document, or when none of its views lies in this frame, the pane becomes the
    // active view if it is a CView; an MDI client is not, and then no view is activated.
    if (!first)
        if (CWnd* pane = FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)))
            first = dynamic_cast<CView*>(pane);
    // Every view of the frame gets its first update before the frame shows.
    if (doc)
        for (CView* v : std::vector<CView*>(doc->Views()))
            if (v->GetParentFrame() == this) v->SendMessage(WM_INITIALUPDATE);
    if (first) SetActiveView(first);
    OnUpdateFrameTitle(true);
    if (makeVisible) {
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
}

void CFrameWnd::OnUpdateFrameTitle(bool addToTitle) {
    // A frame without FWS_ADDTOTITLE keeps whatever caption it has. Otherwise a document
    // "notes.txt" in a frame titled "Editor" gives "notes.txt - Editor", or just "notes.txt" when
    // the frame has no title.
    if (!m_hWnd || !(GetStyle() & FWS_ADDTOTITLE)) return;
    CDocument* doc = GetActiveDocument();
    if (addToTitle && doc)
        SetWindowText(doc->GetTitle() + (m_strTitle.empty() ? "" : " - " + m_strTitle));
    else
        SetWindowText(m_strTitle);
}

void CFrameWnd::OnSetMessageString(UINT id) {
    std::string text;
    // Both 0 and the idle id mean the idle text, with "Ready" standing in when the program has no
    // such string. Any other id shows the first part of its string, and an id without a string
    // empties the pane.
    if (id == 0 || id == AFX_IDS_IDLEMESSAGE) {
        text = AfxLoadString(AFX_IDS_IDLEMESSAGE);
        if (text.empty()) text = "Ready";
    } else {
        text = FirstPart(AfxLoadString(id));
    }
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) bar->SetPaneText(0, text);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    // A copy is walked because an update handler may add or remove bars. Hidden bars are passed
    // over.
    for (CControlBar* b : std::vector<CControlBar*>(m_bars))
        if (b->m_hWnd && (b->GetStyle() & WS_VISIBLE)) b->OnUpdateCmdUI(this, true);
}

bool CFrameWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_SETMESSAGESTRING:
        // Prompts belong to the outermost frame, so a child frame hands the message up. There a
        // non-zero lParam is taken as a text pointer and wins over the string id in wParam.
        if (IsChildFrame()) {
            if (CFrameWnd* top = GetTopLevelFrame(); top && top != this)
                *result = top->SendMessage(msg, wParam, lParam);
        } else if (lParam) {
            if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
                bar->SetPaneText(0, reinterpret_cast<const char*>(lParam));
        } else {
            OnSetMessageString(wParam);
        }
        return true;
    case WM_MENUSELECT: {
        // The prompt of the item highlighted; none for an item that opens a
        // menu or a separator; the idle text when the menus close.
        WORD flags = LOWORD(static_cast<DWORD>(lParam));
        // Flags of 0xFFFF with no menu handle mean that the menus closed. This test must come
        // first, because 0xFFFF also contains MF_POPUP and MF_SEPARATOR. For those the empty text
        // goes as a pointer in lParam; an id of 0 would bring up the idle text instead.
        if (flags == 0xFFFF && HIWORD(static_cast<DWORD>(lParam)) == 0)
            OnSetMessageString(AFX_IDS_IDLEMESSAGE);
        else if ((flags & (MF_POPUP | MF_SEPARATOR)) || wParam == 0)
            SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(""));
        else
            OnSetMessageString(wParam);
        *result = Default();
        return true;
    }
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdateCmdUI();
        return true;
    default:
        return CWnd::OnWndMsg(msg, wParam, lParam, result);
    }
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, bool sysMenu) {
    Default();
    if (!sysMenu) UpdateMenuItems(popup, this, true);
}

bool CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe) {
    if (CView* v = GetActiveView(); v && v->m_hWnd && v->OnCmdMsg(id, code, ui, probe)) return true;
    if (DispatchOwn(id, code, ui, probe)) return true;
    // A child frame stops here. If it asked the application itself, the application would answer
    // before the frame around it had its turn.
    if (!IsChildFrame())
        if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, ui, probe)) return true;
    return false;
}

bool CFrameWnd::PreTranslateMessage(MSG* msg) {
    // True means the key became a command and must not be dispatched as a key as well. Without an
    // accelerator table the message goes on as it is.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable)
        return TranslateAccelerator(m_hWnd, m_hAccelTable, msg) != 0;
    return false;
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    // Closing the main frame ends the program, so the documents get their say first; one refusal
    // leaves everything open.
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified()) return;
        app->CloseAllDocuments(false);
        if (m_hWnd) DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc) {
        // CanCloseFrame prompts only if this frame holds all the document's views, so closing one
        // of several frames asks nothing.
        if (!doc->CanCloseFrame(this)) return;
        // This counts views in other frames, not frames: two views in one other frame make 2. Only
        // zero matters; then the document closes and takes this frame with it, otherwise just this
        // window goes.
        int frames = 0;
        for (CView* v : doc->Views())
            if (v->GetParentFrame() != this) ++frames;
        if (frames == 0) {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        // Cleared so that nobody finds the dying window through the application; the quit message
        // then ends the message loop.
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    Default();
}

void CFrameWnd::PostNcDestroy() {
    // A frame with m_bAutoDelete must come from new, and pointers to it are dead once
    // DestroyWindow returns.
    if (m_bAutoDelete) delete this;
}

// ---------------------------------------------------------------- MDI frame
CMDIFrameWnd::CMDIFrameWnd() {
    for (UINT id : {ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT}) {
        MapCommand(id, [this](UINT i) { OnWindowCommand(i); });
        MapUpdate(id, [this](CCmdUI* ui) { OnUpdateWindowCommand(ui); });
    }
}

// Finds the pop-up in which the MDI client lists its children. It is known by an item of its own
// with an id from ID_WINDOW_NEW to ID_WINDOW_TILE_VERT, not by its text. The search runs from the
// right, so the rightmost match wins; 0 means there is none.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU bar) const {
    int n = GetMenuItemCount(bar);
    for (int i = n - 1; i >= 0; --i) {
        HMENU sub = GetSubMenu(bar, i);
        if (!sub) continue;
        for (int j = 0; j < GetMenuItemCount(sub); ++j) {
            UINT id = GetMenuItemID(sub, j);
            if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT) return sub;
        }
    }
    return 0;
}

bool CMDIFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext*) {
    // Scroll bars asked of the frame belong to its client, which has them
    // already: the frame keeps none of its own.
    if (DWORD style = GetStyle(); style & (WS_HSCROLL | WS_VSCROLL)) {
        ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<LONG>(style & ~(WS_HSCROLL | WS_VSCROLL)));
        ::SetWindowPos(m_hWnd, 0, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Windows numbers the children upwards from the given first id: the first gets
    // AFX_IDM_FIRST_MDICHILD, the second one more.
    CLIENTCREATESTRUCT ccs{GetWindowMenuPopup(m_hMenuDefault), AFX_IDM_FIRST_MDICHILD};
    m_hWndMDIClient =
        ::CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0,
                         0, 0, 0, m_hWnd, static_cast<HMENU>(AFX_IDW_PANE_FIRST), AfxGetInstanceHandle(), &ccs);
    return m_hWndMDIClient != 0;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // An MDI frame needs DefFrameProc in place of the usual default: it handles the client's share
    // of the work, such as picking a child from the Window menu.
    return ::DefFrameProc(m_hWnd, m_hWndMDIClient, msg, wParam, lParam);
}

void CMDIFrameWnd::RepositionBars(RECT* rest) { CFrameWnd::RepositionBars(rest); }

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(bool* maximized) const {
    if (!m_hWndMDIClient) return nullptr;
    // The answer packs two values: the low word is the child's handle, the high word is non-zero
    // when it is maximized. 0x00010234 means window 0x0234, maximized.
    LRESULT r = ::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0);
    HWND h = LOWORD(static_cast<DWORD>(r));
    // Without a client this line is not reached and the flag stays untouched, so callers set it
    // beforehand.
    if (maximized) *maximized = HIWORD(static_cast<DWORD>(r)) != 0;
    return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(h));
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
    if (child) ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, child->m_hWnd, 0);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* c = MDIGetActive();
    return c ? static_cast<CFrameWnd*>(c) : this;
}

bool CMDIFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe) {
    // The active child, with its view, comes before the frame's own handlers, and the application
    // comes last. The first target to answer ends the search.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, code, ui, probe)) return true;
    if (DispatchOwn(id, code, ui, probe)) return true;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, ui, probe)) return true;
    return false;
}

bool CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    // The child tries its own table and the MDI keys; the frame's table gets only what the child
    // left over.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->PreTranslateMessage(msg)) return true;
    return CFrameWnd::PreTranslateMessage(msg);
}

void CMDIFrameWnd::OnUpdateFrameTitle(bool addToTitle) {
    if (!m_hWnd) return;
    bool maximized = false;
    CMDIChildWnd* child = MDIGetActive(&maximized);
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    // A maximized child's name is already in the caption, in brackets.
    if (addToTitle && doc && !maximized && (GetStyle() & FWS_ADDTOTITLE))
        SetWindowText(m_strTitle + " - " + doc->GetTitle());
    else
        SetWindowText(m_strTitle);
}

void CMDIFrameWnd::OnIdleUpdateCmdUI() {
    CFrameWnd::OnIdleUpdateCmdUI();
    if (CMDIChildWnd* child = MDIGetActive())
        for (CControlBar* b : std::vector<CControlBar*>(child->ControlBars()))
            if (b->m_hWnd && (b->GetStyle() & WS_VISIBLE)) b->OnUpdateCmdUI(child, true);
}

void CMDIFrameWnd::SetSharedMenu(HMENU menu) {
    // Passing 0 asks for the frame's default menu. If the wanted menu is already up nothing
    // happens, so switching between children that share a menu does not redraw the bar.
    HMENU m = menu ? menu : m_hMenuDefault;
    if (!m_hWndMDIClient || !m || ::GetMenu(m_hWnd) == m) return;
    ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, 0, static_cast<LPARAM>(MAKELONG(m, GetWindowMenuPopup(m))));
    ::DrawMenuBar(m_hWnd);
}

void CMDIFrameWnd::OnWindowCommand(UINT id) {
    switch (id) {
    case ID_WINDOW_ARRANGE:
        MDIIconArrange();
        break;
    case ID_WINDOW_CASCADE:
        MDICascade();
        break;
    case ID_WINDOW_TILE_HORZ:
        MDITile(MDITILE_HORIZONTAL);
        break;
    // The constructor maps four ids here, so the default case stands for ID_WINDOW_TILE_VERT.
    default:
        MDITile(MDITILE_VERTICAL);
        break;
    }
}

void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

// ---------------------------------------------------------------- MDI children
bool CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* ctx) {
    auto* frame = dynamic_cast<CMDIFrameWnd*>(parent ? parent : AfxGetMainWnd());
    // The child can be made only inside an existing MDI client, so this fails before anything is
    // loaded.
    if (!frame || !frame->m_hWndMDIClient) return false;
    HINSTANCE inst = AfxGetInstanceHandle();
    m_nIDHelp = resourceId;
    m_strTitle = FirstPart(AfxLoadString(resourceId));
    // Children made from a template use its menu and accelerator handles instead of loading a set
    // for each window. SetSharedMenu then sees equal handles and skips the change.
    if (ctx && ctx->m_pNewDocTemplate) {
        m_hMenuShared = ctx->m_pNewDocTemplate->m_hMenuShared;
        m_hAccelTable = ctx->m_pNewDocTemplate->m_hAccelTable;
    } else {
        m_hMenuShared = LoadMenu(inst, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
        m_hAccelTable = LoadAccelerators(inst, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
    }
    RegisterFrameworkClasses();
    MDICREATESTRUCT mcs{PreCreateWindowClass(resourceId),
                        m_strTitle.c_str(),
                        inst,
                        CW_USEDEFAULT,
                        CW_USEDEFAULT,
                        CW_USEDEFAULT,
                        CW_USEDEFAULT,
                        style & ~(WS_CHILD | FWS_ADDTOTITLE),
                        0};
    m_pCreateContext = ctx;
    // The window is created by the client in answer to WM_MDICREATE, not by CreateEx, so this
    // object is announced beforehand to be tied to the new handle. The previous expectation is put
    // back afterwards, which keeps nested creations apart.
    CWnd* saved = ExpectCreation(this);
    HWND h = static_cast<HWND>(::SendMessage(frame->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    ExpectCreation(saved);
    m_pCreateContext = nullptr;
    // A window that exists but was not attached to this object counts as a failure too.
    if (!h || h != m_hWnd) return false;
    if (style & FWS_ADDTOTITLE) ::SetWindowLong(m_hWnd, GWL_STYLE, ::GetWindowLong(m_hWnd, GWL_STYLE) | FWS_ADDTOTITLE);
    return true;
}

LPCSTR CMDIChildWnd::PreCreateWindowClass(UINT resourceId) { return FrameClass(resourceId); }

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // Two steps up: a child's parent is the MDI client, and the client's parent is the frame.
    HWND client = ::GetParent(m_hWnd);
    return dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(::GetParent(client)));
}

void CMDIChildWnd::MDIDestroy() {
    // The request goes through the client, which must learn of the loss to activate another child
    // and update its Window menu list.
    if (m_hWnd) ::SendMessage(::GetParent(m_hWnd), WM_MDIDESTROY, m_hWnd, 0);
}

bool CMDIChildWnd::DestroyWindow() {
    if (!m_hWnd) return false;
    MDIDestroy();
    // No member is read after MDIDestroy, because PostNcDestroy may have deleted this object by
    // then.
    return true;
}

void CMDIChildWnd::MDIActivate() {
    if (m_hWnd) ::SendMessage(::GetParent(m_hWnd), WM_MDIACTIVATE, m_hWnd, 0);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefMDIChildProc(m_hWnd, msg, wParam, lParam);
}

bool CMDIChildWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == WM_MDIACTIVATE) {
        *result = Default();
        // Here wParam says whether this child gains or loses activation; the low word of lParam is
        // the child activated and the high word the one deactivated.
        OnMDIActivate(wParam != 0, FromHandle(LOWORD(static_cast<DWORD>(lParam))),
                      FromHandle(HIWORD(static_cast<DWORD>(lParam))));
        return true;
    }
    return CFrameWnd::OnWndMsg(msg, wParam, lParam, result);
}

void CMDIChildWnd::OnMDIActivate(bool activate, CWnd* activated, CWnd*) {
    CMDIFrameWnd* frame = GetMDIFrame();
    // When another child takes over, the menu is left alone here and that child sets its own,
    // which avoids a flash of the default menu in between.
    if (activate) {
        if (frame) frame->SetSharedMenu(m_hMenuShared);
    } else if (frame && (!activated || activated == this)) {
        // The last child went: the frame's own menu comes back.
        frame->SetSharedMenu(0);
    }
    // On gain the view is passed as the activated one with no predecessor; on loss it is passed as
    // the deactivated one with no successor.
    if (CView* v = GetActiveView()) v->OnActivateView(activate, activate ? v : nullptr, activate ? nullptr : v);
    if (frame) frame->OnUpdateFrameTitle(true);
}

bool CMDIChildWnd::OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe) {
    if (CView* v = GetActiveView(); v && v->m_hWnd && v->OnCmdMsg(id, code, ui, probe)) return true;
    // The application is not asked here: CMDIFrameWnd::OnCmdMsg does that after its own handlers.
    return DispatchOwn(id, code, ui, probe);
}

bool CMDIChildWnd::PreTranslateMessage(MSG* msg) {
    // The program's own keys first; the MDI keys (Ctrl+F4, Ctrl+F6) only
    // when its tables leave them free.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable) {
        CMDIFrameWnd* frame = GetMDIFrame();
        // The command is sent to the MDI frame, not to this child, so it takes the full route from
        // the frame, which starts again with the active child.
        if (TranslateAccelerator(frame ? frame->m_hWnd : m_hWnd, m_hAccelTable, msg) != 0) return true;
    }
    return ::TranslateMDISysAccel(::GetParent(m_hWnd), msg) != 0;
}

void CMDIChildWnd::OnSize(UINT type, int cx, int cy) {
    CFrameWnd::OnSize(type, cx, cy);
    // Maximized or back, the child changes what the frame's caption says.
    if (CMDIFrameWnd* frame = GetMDIFrame(); frame && frame->MDIGetActive() == this) frame->OnUpdateFrameTitle(true);
}

void CMDIChildWnd::OnUpdateFrameTitle(bool addToTitle) {
    if (!m_hWnd) return;
    CDocument* doc = GetActiveDocument();
    if (addToTitle && doc && (GetStyle() & FWS_ADDTOTITLE)) SetWindowText(doc->GetTitle());
    // Runs even if the child's own caption stayed the same, since the frame may show this
    // document's name.
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(true);
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* doc, bool makeVisible) {
    // The base is told not to show anything, so views and title are ready first. It also sets the
    // active view, which OnMDIActivate needs when MDIActivate brings the child to the front.
    CFrameWnd::InitialUpdateFrame(doc, false);
    if (makeVisible) {
        MDIActivate();
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
}
