// The static splitter window.
#include <algorithm>

#include "afx/afx.h"

// Lays child windows out in a grid of rows and columns, parted by bars that the user can drag.
// Creation, SetRowInfo, SetColumnInfo and the drag handlers only store wished sizes in m_rowInfo
// and m_columnInfo; RecalcLayout turns them into current sizes and moves the panes. Start, HitTest
// and OnPaint work from those current sizes, so what is drawn, hit and laid out agrees. A drag
// runs from OnLButtonDown through OnMouseMove to OnLButtonUp, with m_dragging naming the bar
// throughout. CreateStatic has to come before CreateView, because it sets the grid's dimensions.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

namespace {

void FillRect3(HDC dc, const RECT& r, int colour) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

}  // namespace

bool CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, DWORD style, UINT id) {
    // GetActivePane splits a pane's id by kMaxPanes, so a column index has to stay below it for
    // the id to name one cell.
    if (!parent || rows < 1 || columns < 1 || rows > kMaxPanes || columns > kMaxPanes) return false;
    m_rows = rows;
    m_columns = columns;
    // The tracks must match m_rows and m_columns before the window is created, because a size
    // message can run RecalcLayout, which indexes them by those counts.
    m_rowInfo.assign(static_cast<size_t>(rows), Track{});
    m_columnInfo.assign(static_cast<size_t>(columns), Track{});
    RECT rc{0, 0, 0, 0};
    return Create(nullptr, nullptr, style | WS_CHILD | WS_CLIPCHILDREN, rc, parent, id);
}

bool CSplitterWnd::CreateView(int row, int column, const CRuntimeClass* viewClass, SIZE initial, CCreateContext* ctx) {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns || !viewClass || GetPane(row, column))
        return false;
    // A row has one height for all its panes, and a column one width, so the latest call wins:
    // (0,0) with cy 50 and then (0,1) with cy 80 leave row 0 an ideal of 80.
    m_rowInfo[static_cast<size_t>(row)].ideal = initial.cy;
    m_columnInfo[static_cast<size_t>(column)].ideal = initial.cx;
    auto* view = dynamic_cast<CWnd*>(viewClass->CreateObject());
    if (!view) return false;
    // The pane starts with no size and gets its place at the next RecalcLayout, which this method
    // does not call.
    RECT rc{0, 0, 0, 0};
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, static_cast<UINT>(IdFromRowCol(row, column)),
                      ctx)) {
        delete view;
        return false;
    }
    return true;
}

// Looks the pane up by its child id instead of keeping a list, so a cell whose window has been
// destroyed reads as empty.
CWnd* CSplitterWnd::GetPane(int row, int column) const {
    if (!m_hWnd) return nullptr;
    HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, column));
    return pane ? CWnd::FromHandlePermanent(pane) : nullptr;
}

// The new sizes show only after the next RecalcLayout. Negative values become 0, and a row outside
// the grid is ignored.
void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
    if (row < 0 || row >= m_rows) return;
    m_rowInfo[static_cast<size_t>(row)].ideal = std::max(ideal, 0);
    m_rowInfo[static_cast<size_t>(row)].minimum = std::max(minimum, 0);
}

// Gives the size from the last layout, not the ideal. For a row outside the grid the outputs keep
// whatever they held.
void CSplitterWnd::GetRowInfo(int row, int* current, int* minimum) const {
    if (row < 0 || row >= m_rows) return;
    if (current) *current = m_rowInfo[static_cast<size_t>(row)].current;
    if (minimum) *minimum = m_rowInfo[static_cast<size_t>(row)].minimum;
}

void CSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
    if (column < 0 || column >= m_columns) return;
    m_columnInfo[static_cast<size_t>(column)].ideal = std::max(ideal, 0);
    m_columnInfo[static_cast<size_t>(column)].minimum = std::max(minimum, 0);
}

void CSplitterWnd::GetColumnInfo(int column, int* current, int* minimum) const {
    if (column < 0 || column >= m_columns) return;
    if (current) *current = m_columnInfo[static_cast<size_t>(column)].current;
    if (minimum) *minimum = m_columnInfo[static_cast<size_t>(column)].minimum;
}

// Sums the tracks before n, each with the bar after it: with current sizes 100 and 50, track 2
// starts at 150 + 2 * kBarSize.
int CSplitterWnd::Start(const std::vector<Track>& tracks, int n) const {
    int at = 0;
    for (int i = 0; i < n; ++i) at += tracks[static_cast<size_t>(i)].current + kBarSize;
    return at;
}

void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd) return;
    RECT client;
    GetClientRect(&client);
    // Each track but the last takes its ideal size as far as room is left
    // (nothing when that is below its minimum); the last takes the rest.
    auto lay = [](std::vector<Track>& tracks, int total) {
        int left = total;
        for (size_t i = 0; i < tracks.size(); ++i) {
            Track& t = tracks[i];
            if (i + 1 == tracks.size()) {
                t.current = std::max(left, 0);
            } else {
                // Room for the bar is set aside first. If kBarSize were 6, a total of 100 and an
                // ideal of 150 would give min(150, 94) = 94; with a minimum of 120 the track would
                // close to 0 and leave 94 for the next. The ideal is untouched, so a larger window
                // gives the track its size back.
                int size = std::min(t.ideal, std::max(left - kBarSize, 0));
                t.current = size < t.minimum ? 0 : size;
                left -= t.current + kBarSize;
            }
        }
    };
    lay(m_rowInfo, client.bottom - client.top);
    lay(m_columnInfo, client.right - client.left);
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            if (CWnd* pane = GetPane(r, c)) {
                ::MoveWindow(pane->m_hWnd, Start(m_columnInfo, c), Start(m_rowInfo, r),
                             m_columnInfo[static_cast<size_t>(c)].current, m_rowInfo[static_cast<size_t>(r)].current,
                             TRUE);
            }
        }
    }
    Invalidate();
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* column) const {
    CFrameWnd* frame = GetParentFrame();
    CWnd* view = frame ? frame->GetActiveView() : nullptr;
    // The frame's active view may lie outside this splitter; only a direct child counts as a pane.
    if (!view || !view->m_hWnd || ::GetParent(view->m_hWnd) != m_hWnd) return nullptr;
    int id = view->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    // Undoes the numbering by row and column: if kMaxPanes were 16, an offset of 35 would be row
    // 2, column 3.
    if (row) *row = id / kMaxPanes;
    if (column) *column = id % kMaxPanes;
    return view;
}

void CSplitterWnd::SetActivePane(int row, int column) {
    CWnd* pane = GetPane(row, column);
    if (!pane) return;
    auto* view = dynamic_cast<CView*>(pane);
    CFrameWnd* frame = GetParentFrame();
    if (view && frame) {
        frame->SetActiveView(view);
    } else {
        ::SetFocus(pane->m_hWnd);
    }
}

// Returns 1 + r for the bar below row r, -(1 + c) for the bar right of column c, and 0 for no bar;
// the added 1 keeps bar 0 apart from a miss. Where two bars cross, the row bar wins because rows
// are tried first.
int CSplitterWnd::HitTest(POINT pt) const {
    for (int r = 0; r + 1 < m_rows; ++r) {
        int top = Start(m_rowInfo, r) + m_rowInfo[static_cast<size_t>(r)].current;
        if (pt.y >= top && pt.y < top + kBarSize) return 1 + r;
    }
    for (int c = 0; c + 1 < m_columns; ++c) {
        int left = Start(m_columnInfo, c) + m_columnInfo[static_cast<size_t>(c)].current;
        if (pt.x >= left && pt.x < left + kBarSize) return -(1 + c);
    }
    return 0;
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CSplitterWnd::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    // The bars in the button face, lit on their upper or left edge and
    // shaded on the other.
    auto fill = [dc](int l, int t, int r, int b, int colour) {
        RECT rc;
        SetRect(&rc, l, t, r, b);
        FillRect3(dc, rc, colour);
    };
    // Each bar spans the whole client area, and a column bar, painted later, covers the row bars
    // it crosses. WS_CLIPCHILDREN from CreateStatic keeps these fills off the panes.
    for (int r = 0; r + 1 < m_rows; ++r) {
        int top = Start(m_rowInfo, r) + m_rowInfo[static_cast<size_t>(r)].current;
        fill(client.left, top, client.right, top + kBarSize, COLOR_BTNFACE);
        fill(client.left, top, client.right, top + 1, COLOR_BTNHIGHLIGHT);
        fill(client.left, top + kBarSize - 1, client.right, top + kBarSize, COLOR_BTNSHADOW);
    }
    for (int c = 0; c + 1 < m_columns; ++c) {
        int left = Start(m_columnInfo, c) + m_columnInfo[static_cast<size_t>(c)].current;
        fill(left, client.top, left + kBarSize, client.bottom, COLOR_BTNFACE);
        fill(left, client.top, left + 1, client.bottom, COLOR_BTNHIGHLIGHT);
        fill(left + kBarSize - 1, client.top, left + kBarSize, client.bottom, COLOR_BTNSHADOW);
    }
    EndPaint(m_hWnd, &ps);
}

void CSplitterWnd::OnLButtonDown(UINT, POINT pt) {
    m_dragging = HitTest(pt);
    if (!m_dragging) return;
    if (m_dragging > 0) {
        int n = m_dragging - 1;
        // Remembers where within the bar it was gripped, so that it does not jump: a bar at 100
        // pressed at 103 gives 3, and moving to 130 puts the bar at 127.
        m_dragOffset = pt.y - (Start(m_rowInfo, n) + m_rowInfo[static_cast<size_t>(n)].current);
    } else {
        int n = -m_dragging - 1;
        m_dragOffset = pt.x - (Start(m_columnInfo, n) + m_columnInfo[static_cast<size_t>(n)].current);
    }
    // With the capture, moves and the release still arrive when the pointer is over a pane or
    // outside the window.
    SetCapture(m_hWnd);
}

void CSplitterWnd::OnMouseMove(UINT, POINT pt) {
    if (!m_dragging) return;
    // The bar follows the pointer; the pane before it takes the new size.
    if (m_dragging > 0) {
        int n = m_dragging - 1;
        // Start counts only the tracks before n, so the origin stays put while track n changes. An
        // ideal larger than the room is cut down by RecalcLayout.
        m_rowInfo[static_cast<size_t>(n)].ideal = std::max(pt.y - m_dragOffset - Start(m_rowInfo, n), 0);
    } else {
        int n = -m_dragging - 1;
        m_columnInfo[static_cast<size_t>(n)].ideal = std::max(pt.x - m_dragOffset - Start(m_columnInfo, n), 0);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT flags, POINT pt) {
    if (!m_dragging) return;
    // Applies the release point, and must run before m_dragging is cleared, since OnMouseMove does
    // nothing at 0.
    OnMouseMove(flags, pt);
    m_dragging = 0;
    ReleaseCapture();
}

bool CSplitterWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Over a pane wParam names the pane's window, and the message goes on to the base class.
    if (msg == WM_SETCURSOR && reinterpret_cast<HWND>(wParam) == m_hWnd) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(m_hWnd, &pt);
        // The bar being dragged decides the shape even when the pointer is no longer over it.
        int bar = m_dragging ? m_dragging : HitTest(pt);
        if (bar) {
            SetCursor(LoadCursor(0, bar > 0 ? IDC_SIZENS : IDC_SIZEWE));
            *result = TRUE;
            return true;
        }
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
}
