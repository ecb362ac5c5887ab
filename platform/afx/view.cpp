// Views: the plain view that draws its document, the scrolling view, the
// edit view and the form view made from a dialog template.
#include <algorithm>

#include "afx/afx_app.h"
#include "win/clipboard.h"
#include "win/kernel.h"

// Shows documents in child windows that own themselves: a view joins its document while it is
// being created, leaves it in its destructor and is deleted once its window is gone, so it must
// come from new. Painting prepares the DC first and then calls OnDraw. The scrolling view keeps
// its position in the window's scroll bars, in device units; bar messages, resizing and direct
// calls meet in OnScrollBy, which clamps them. The edit view turns commands into messages to an
// EDIT control, and the form view takes over a dialog and scrolls it when its pane is too small.
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNCREATE(CEditView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

CView::CView() = default;

CView::~CView() {
    // The document holds a pointer to this view, which would dangle if the view did not take
    // itself off the list.
    if (m_pDocument) m_pDocument->RemoveView(this);
}

bool CView::Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id, CCreateContext* ctx) {
    if (!CreateEx(0, cls ? cls : "AfxFrameOrView", name, style | WS_CHILD, rc, parent, id, ctx)) return false;
    // Windows of the framework's own classes have already joined in OnCreate. An EDIT control is
    // subclassed only after its WM_CREATE, so its view joins here; the m_pDocument test keeps a
    // view from being added twice.
    if (ctx && ctx->m_pCurrentDoc && !m_pDocument) ctx->m_pCurrentDoc->AddView(this);
    return true;
}

int CView::OnCreate(CREATESTRUCT* cs) {
    if (Default() == -1) return -1;
    // CreateEx hands its last parameter through unchanged, so whoever creates a view must pass a
    // CCreateContext or null there.
    auto* ctx = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // The frame must forget the view now, while the parent chain still leads to it; soon after
    // this the view deletes itself.
    if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, false);
    Default();
}

// Called by AfxWndProc after the handle is detached, so the destructor finds no window to destroy,
// and nothing touches the object afterwards.
void CView::PostNcDestroy() { delete this; }

bool CView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_INITIALUPDATE:
        OnInitialUpdate();
        *result = 0;
        return true;
    case WM_SETFOCUS:
    case WM_MOUSEACTIVATE:
        if (CFrameWnd* f = GetParentFrame()) f->SetActiveView(this);
        // CWnd has no case for WM_MOUSEACTIVATE, so without a registered handler the default runs
        // here. The comma expression then yields true, which keeps WindowProc from running the
        // default a second time.
        return CWnd::OnWndMsg(msg, wParam, lParam, result) || (*result = Default(), true);
    default:
        return CWnd::OnWndMsg(msg, wParam, lParam, result);
    }
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

// No sender and no hint stand for "everything may have changed"; the base OnUpdate answers by
// repainting the whole client area.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }
void CView::OnActivateView(bool activate, CView* activated, CView*) {
    // The view made active takes the keys when its top-level frame is active.
    if (!activate || activated != this || !m_hWnd) return;
    // Climbs from child to parent until a window without WS_CHILD, for example from a view through
    // an MDI child to the main frame. Focus moves only if that window is active, so a view
    // activated in the background does not steal the keys, and the GetFocus test avoids setting
    // focus again from within WM_SETFOCUS.
    HWND top = m_hWnd;
    while (::GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = ::GetParent(top);
    if (::GetActiveWindow() == top && ::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
}

void CView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    // Without a known last page a view prints one page unless it says more.
    if (dc && dc->IsPrinting() && info && info->GetMaxPage() == 0xFFFF)
        info->m_bContinuePrinting = info->m_nCurPage == 1;
}

bool CView::OnCmdMsg(UINT id, int code, CCmdUI* ui, bool probe) {
    // The view's own handlers come first, so they win over the document's for the same command.
    if (DispatchOwn(id, code, ui, probe)) return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, ui, probe);
}

// ---------------------------------------------------------------- scrolling
void CScrollView::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line) {
    m_nMapMode = mapMode;
    m_totalLog = total;
    // Sizes in device units of the screen for the scroll bars.
    HDC ic = ::GetDC(m_hWnd);
    ::SetMapMode(ic, mapMode);
    // In the metric modes y grows upwards, so converted heights come out negative; the absolute
    // values below turn them back into sizes.
    POINT pts[3] = {{total.cx, total.cy}, {page.cx, page.cy}, {line.cx, line.cy}};
    ::LPtoDP(ic, pts, 3);
    ::ReleaseDC(m_hWnd, ic);
    POINT origin[1] = {{0, 0}};
    (void)origin;
    SIZE totalDev{static_cast<int16_t>(std::abs(pts[0].x)), static_cast<int16_t>(std::abs(pts[0].y))};
    m_pageDev = {static_cast<int16_t>(std::abs(pts[1].x)), static_cast<int16_t>(std::abs(pts[1].y))};
    m_lineDev = {static_cast<int16_t>(std::abs(pts[2].x)), static_cast<int16_t>(std::abs(pts[2].y))};
    if (!m_pageDev.cx) m_pageDev.cx = static_cast<int16_t>(totalDev.cx / 10);
    if (!m_pageDev.cy) m_pageDev.cy = static_cast<int16_t>(totalDev.cy / 10);
    if (!m_lineDev.cx) m_lineDev.cx = static_cast<int16_t>(std::max(1, m_pageDev.cx / 10));
    if (!m_lineDev.cy) m_lineDev.cy = static_cast<int16_t>(std::max(1, m_pageDev.cy / 10));
    m_totalDevice = totalDev;
    UpdateBars();
}

void CScrollView::UpdateBars() {
    // Sizes may be set before the window exists; they are kept, and the first WM_SIZE applies
    // them.
    if (!m_hWnd) return;
    RECT rc;
    GetClientRect(&rc);
    // The range is the part that does not fit: 500 units in a client area of 200 scroll from 0 to
    // 300. When everything fits the range is 0, which hides the bar.
    int rangeX = std::max(0, m_totalDevice.cx - (rc.right - rc.left));
    int rangeY = std::max(0, m_totalDevice.cy - (rc.bottom - rc.top));
    ::SetScrollRange(m_hWnd, SB_HORZ, 0, rangeX, TRUE);
    ::SetScrollRange(m_hWnd, SB_VERT, 0, rangeY, TRUE);
    POINT pos = GetScrollPosition();
    // Growing the window can leave the position beyond the new range. Position 300 against range
    // 150 gives -150, which pulls the contents back; a position within the range gives 0.
    SIZE back{static_cast<int16_t>(std::min(0, rangeX - pos.x)), static_cast<int16_t>(std::min(0, rangeY - pos.y))};
    if (back.cx || back.cy) OnScrollBy(back, true);
}

POINT CScrollView::GetScrollPosition() const {
    return POINT{static_cast<int16_t>(::GetScrollPos(m_hWnd, SB_HORZ)),
                 static_cast<int16_t>(::GetScrollPos(m_hWnd, SB_VERT))};
}

void CScrollView::ScrollToPosition(POINT pt) {
    POINT cur = GetScrollPosition();
    // The target becomes a distance from the current position, so the clamping in OnScrollBy
    // covers it too.
    OnScrollBy(SIZE{static_cast<int16_t>(pt.x - cur.x), static_cast<int16_t>(pt.y - cur.y)}, true);
}

// Returns whether the position would change; with doScroll false it only asks and moves nothing.
bool CScrollView::OnScrollBy(SIZE size, bool doScroll) {
    int minX, maxX, minY, maxY;
    ::GetScrollRange(m_hWnd, SB_HORZ, &minX, &maxX);
    ::GetScrollRange(m_hWnd, SB_VERT, &minY, &maxY);
    POINT cur = GetScrollPosition();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. Below, the pixels move against the position: going from 40 to 50 shifts them by
    // -10, and the uncovered strip is repainted.
    int x = std::clamp(cur.x + size.cx, minX, std::max(minX, maxX));
    int y = std::clamp(cur.y + size.cy, minY, std::max(minY, maxY));
    if (x == cur.x && y == cur.y) return false;
    if (doScroll) {
        ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
        ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
        ::ScrollWindow(m_hWnd, cur.x - x, cur.y - y, nullptr, nullptr);
    }
    return true;
}

void CScrollView::OnScroll(int bar, UINT code, UINT pos) {
    int minP, maxP;
    ::GetScrollRange(m_hWnd, bar, &minP, &maxP);
    int cur = ::GetScrollPos(m_hWnd, bar);
    int page = bar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
    int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    // Targets may lie outside the range, such as a line up from 0, because OnScrollBy clamps them.
    int to = cur;
    switch (code) {
    case SB_LINEUP:
        to = cur - line;
        break;
    case SB_LINEDOWN:
        to = cur + line;
        break;
    case SB_PAGEUP:
        to = cur - page;
        break;
    case SB_PAGEDOWN:
        to = cur + page;
        break;
    case SB_TOP:
        to = minP;
        break;
    case SB_BOTTOM:
        to = maxP;
        break;
    // Handling the tracking code as well makes the contents follow the thumb while it is dragged.
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        to = static_cast<int16_t>(pos);
        break;
    default:
        // Other codes, such as the end of a scroll, move nothing.
        return;
    }
    int d = to - cur;
    OnScrollBy(bar == SB_HORZ ? SIZE{static_cast<int16_t>(d), 0} : SIZE{0, static_cast<int16_t>(d)}, true);
}

void CScrollView::OnHScroll(UINT code, UINT pos, HWND) { OnScroll(SB_HORZ, code, pos); }
void CScrollView::OnVScroll(UINT code, UINT pos, HWND) { OnScroll(SB_VERT, code, pos); }

void CScrollView::OnSize(UINT, int, int) {
    Default();
    // The ranges depend on the client size, so they are worked out again after the default
    // handling.
    UpdateBars();
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    // The mapping mode applies to paper as well as screen. The viewport origin is in device units
    // whatever the mode, so the bar position can be used directly; printed pages are not shifted
    // by it.
    if (m_nMapMode != MM_TEXT) ::SetMapMode(dc->m_hDC, m_nMapMode);
    if (!dc->IsPrinting()) {
        POINT pos = GetScrollPosition();
        ::SetViewportOrg(dc->m_hDC, -pos.x, -pos.y);
    }
    CView::OnPrepareDC(dc, info);
}

// ---------------------------------------------------------------- edit view
CEditView::CEditView() {
    // The six commands share one handler, but their enabling differs: cut, copy and clear need a
    // selection, paste needs clipboard text, undo asks the control, and select all needs some
    // text.
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CLEAR, ID_EDIT_UNDO, ID_EDIT_SELECT_ALL})
        MapCommand(id, [this](UINT i) { OnEditCommand(i); });
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_CLEAR})
        MapUpdate(id, [this](CCmdUI* ui) { OnUpdateNeedSel(ui); });
    MapUpdate(ID_EDIT_PASTE, [this](CCmdUI* ui) { OnUpdateNeedClip(ui); });
    MapUpdate(ID_EDIT_UNDO, [this](CCmdUI* ui) { OnUpdateUndo(ui); });
    MapUpdate(ID_EDIT_SELECT_ALL, [this](CCmdUI* ui) { OnUpdateNeedText(ui); });
}

bool CEditView::Create(LPCSTR, LPCSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id, CCreateContext* ctx) {
    DWORD s =
        style | WS_CHILD | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NOHIDESEL;
    // The class argument is ignored: the view is a system EDIT control, without word wrap, that
    // keeps its selection visible when it loses focus.
    return CView::Create("EDIT", name ? name : "", s, rc, parent, id, ctx);
}

void CEditView::OnEditCommand(UINT id) {
    switch (id) {
    case ID_EDIT_CUT:
        SendMessage(WM_CUT);
        break;
    case ID_EDIT_COPY:
        SendMessage(WM_COPY);
        break;
    case ID_EDIT_PASTE:
        SendMessage(WM_PASTE);
        break;
    case ID_EDIT_CLEAR:
        SendMessage(WM_CLEAR);
        break;
    case ID_EDIT_UNDO:
        SendMessage(WM_UNDO);
        break;
    default:
        // Select all is the remaining command. The range is packed into lParam, start 0 in the low
        // word and end 0xFFFF in the high word.
        SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(MAKELONG(0, 0xFFFF)));
        break;
    }
}

void CEditView::OnUpdateNeedSel(CCmdUI* ui) {
    DWORD sel = static_cast<DWORD>(SendMessage(EM_GETSEL));
    // Start and end of the selection are equal when there is only a caret.
    ui->Enable(LOWORD(sel) != HIWORD(sel));
}

void CEditView::OnUpdateNeedText(CCmdUI* ui) { ui->Enable(::GetWindowTextLength(m_hWnd) > 0); }
void CEditView::OnUpdateNeedClip(CCmdUI* ui) { ui->Enable(IsClipboardFormatAvailable(CF_TEXT)); }
void CEditView::OnUpdateUndo(CCmdUI* ui) { ui->Enable(SendMessage(EM_CANUNDO) != 0); }

bool CEditView::OnPreparePrinting(CPrintInfo* info) {
    if (!DoPreparePrinting(info)) return false;
    // Pages of whole lines in the printer's font.
    m_printLines.clear();
    // "a\r\nb" gives two lines and "a\n" gives one, since a final newline opens no further line.
    // Empty text still gives one empty line, so one page is printed. Long lines are not wrapped.
    std::string text = GetText(), line;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            m_printLines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty() || m_printLines.empty()) m_printLines.push_back(line);
    TEXTMETRIC tm{};
    ::GetTextMetrics(info->m_pd.hDC, &tm);
    // At least 1, because the page height is divided by it. The page count rounds up: 101 lines at
    // 50 a page give (101 + 49) / 50 = 3.
    int lineHeight = std::max(1, tm.tmHeight + tm.tmExternalLeading);
    m_linesPerPage = std::max(1, ::GetDeviceCaps(info->m_pd.hDC, VERTRES) / lineHeight);
    info->SetMaxPage(static_cast<UINT>((m_printLines.size() + static_cast<size_t>(m_linesPerPage) - 1) /
                                       static_cast<size_t>(m_linesPerPage)));
    return true;
}

void CEditView::OnPrint(CDC* dc, CPrintInfo* info) {
    TEXTMETRIC tm{};
    ::GetTextMetrics(dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC, &tm);
    int lineHeight = std::max(1, tm.tmHeight + tm.tmExternalLeading);
    // Relies on the lines split by OnPreparePrinting. Page 3 at 50 lines a page starts at index
    // 100, and the last page stops where the lines end.
    size_t first = static_cast<size_t>(info->m_nCurPage - 1) * static_cast<size_t>(std::max(1, m_linesPerPage));
    for (size_t i = first; i < m_printLines.size() && i < first + static_cast<size_t>(m_linesPerPage); ++i)
        dc->TextOut(0, static_cast<int>(i - first) * lineHeight, m_printLines[i]);
}

// ---------------------------------------------------------------- form view
namespace {
// Attaches the view during WM_INITDIALOG, before the creating call returns. FALSE leaves other
// messages to the dialog's default handling.
BOOL FormProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
    if (msg != WM_INITDIALOG) return FALSE;
    if (auto* form = reinterpret_cast<CWnd*>(lParam)) form->SubclassWindow(hwnd);
    return FALSE;
}
}  // namespace

bool CFormView::Create(LPCSTR, LPCSTR, DWORD style, const RECT& rc, CWnd* parent, UINT id, CCreateContext* ctx) {
    if (!parent) return false;
    const DLGTEMPLATE* tmpl = m_pTemplate;
    if (!tmpl && m_lpszTemplateName)
        tmpl = static_cast<const DLGTEMPLATE*>(
            win::FindResourceData(AfxGetInstanceHandle(), RT_DIALOG, m_lpszTemplateName));
    if (!tmpl) return false;
    HWND h = CreateDialogIndirectParam(AfxGetInstanceHandle(), tmpl, parent->m_hWnd, &FormProc,
                                       reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)));
    // A handle differing from m_hWnd means that FormProc did not attach this object.
    if (!h || h != m_hWnd) return false;
    SetWindowWord(h, GWW_ID, static_cast<WORD>(id));
    RECT wr;
    GetWindowRect(&wr);
    // Must come before MoveWindow: the window still has the template's size here, and that becomes
    // the scrollable total. A form 300 high in a pane of 200 then scrolls by 100. An empty rc
    // keeps the template's size.
    SetScrollSizes(MM_TEXT, SIZE{static_cast<int16_t>(wr.right - wr.left), static_cast<int16_t>(wr.bottom - wr.top)});
    if (rc.right > rc.left) MoveWindow(rc);
    if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
    // The object was attached too late to see WM_CREATE, so OnCreate has not joined the document.
    if (ctx && ctx->m_pCurrentDoc && !m_pDocument) ctx->m_pCurrentDoc->AddView(this);
    return true;
}

LRESULT CFormView::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Normally the dialog's former procedure; without one, DefDlgProc keeps the dialog behaviour
    // that plain DefWindowProc lacks.
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, msg, wParam, lParam);
    return ::DefDlgProc(m_hWnd, msg, wParam, lParam);
}

bool CFormView::UpdateData(bool save) {
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

void CFormView::OnInitialUpdate() {
    // Fills the controls from the members before the first repaint.
    UpdateData(false);
    CScrollView::OnInitialUpdate();
}

// Only Tab and character messages go to IsDialogMessage; other keys, such as function keys, return
// false and take the normal path.
bool CFormView::PreTranslateMessage(MSG* msg) {
    // The form's keyboard interface (tabbing between its controls).
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
        if (msg->wParam == VK_TAB || msg->message == WM_CHAR) return ::IsDialogMessage(m_hWnd, msg);
    return false;
}
