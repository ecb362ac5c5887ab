// Layout and scrolling: the scrolling base with its 32-bit positions scaled
// into the 16-bit bars, the fixed strip, the visible block, the rows learnt
// from a host whose end is not known, and row and column information.
#include <algorithm>
#include <cmath>

#include "grid_window.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// Saturates instead of truncating: a strip 40000 pixels wide becomes 32767, where a plain cast
// would make it negative.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Beyond this share of a provisional count the grid learns more rows.
constexpr double kGrowShare = 0.7;
// Past this share ScrollToCell stops growing in steps and asks for the last possible row, which
// makes the host report its end.
constexpr double kFetchAllShare = 0.9;
// A grown count puts the wanted row at 65 percent of it. That has to stay below kGrowShare, or the
// scroll that follows would ask for growth again.
constexpr double kGrowDivisor = 0.65;

}  // namespace

// ---------------------------------------------------------------- the scrolling base
int CGridScrollWnd::OnScrollBy(ScrollPoint, ScrollPoint) {
    // The one extra pixel covers the client area's last column and row, as a rectangle's right and
    // bottom edges are left out.
    RECT rc{m_originX, m_originY, static_cast<int16_t>(m_clientW + 1), static_cast<int16_t>(m_clientH + 1)};
    ::InvalidateRect(m_hWnd, &rc, TRUE);
    ::UpdateWindow(m_hWnd);
    // Nonzero accepts the new position. UpdateBars and ScrollToPosition store it and move the bars
    // only then, so an override returning 0 keeps m_pos as it stands.
    return 1;
}

// The origin is the corner where the scrolling cells begin. A changed one invalidates the whole
// window, an equal one costs nothing.
void CGridScrollWnd::SetFixedOrigin(POINT origin) {
    // The content beside the strip is drawn again rather than shifted: a
    // shift would move the parked editor children along with it.
    if (origin.x != m_originX || origin.y != m_originY) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_originX = origin.x;
    m_originY = origin.y;
}

// A null argument keeps the present value. Origin, totals and scales are set before UpdateBars,
// which reads them for the bar ranges.
void CGridScrollWnd::SetScrollSizesCore(const ScrollPoint* total, const POINT* origin, const ScrollPoint* pos) {
    if (origin) SetFixedOrigin(*origin);
    if (total) {
        m_total.x = std::max(total->x, 0);
        m_total.y = std::max(total->y, 0);
        // Totals within the bar's range map one to one. One twice kMaxBarRange gets the scale 0.5,
        // so position 1000 stands at 500 on the bar.
        m_scaleX = m_total.x > kMaxBarRange ? double(kMaxBarRange) / m_total.x : 1.0;
        m_scaleY = m_total.y > kMaxBarRange ? double(kMaxBarRange) / m_total.y : 1.0;
    }
    // The old position is clamped as well, since a smaller total may have left it beyond the end.
    ScrollPoint p = pos ? *pos : m_pos;
    p.x = std::clamp(p.x, 0, m_total.x);
    p.y = std::clamp(p.y, 0, m_total.y);
    UpdateBars(p);
}

// Sets the ranges, reads the client size again, then offers the position to OnScrollBy even if it
// has not changed, which is how a new size or total reaches the derived grid's layout.
void CGridScrollWnd::UpdateBars(ScrollPoint pos) {
    // Setting a range can show or hide a bar, and the size message this causes comes back here
    // through OnSizeBase. The flag ends that second entry at once.
    if (m_updating) return;
    m_updating = 1;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    const DWORD style = static_cast<DWORD>(::GetWindowLong(m_hWnd, GWL_STYLE));
    const int border = (style & WS_BORDER) ? 1 : 0;
    const int vbar = ::GetSystemMetrics(SM_CXVSCROLL) - border;
    const int hbar = ::GetSystemMetrics(SM_CYHSCROLL) - border;
    // The width and height the client area would have without its bars, so the test below does not
    // depend on whether they are shown at the moment.
    int trueW = rc.right + ((style & WS_VSCROLL) ? vbar : 0);
    int trueH = rc.bottom + ((style & WS_HSCROLL) ? hbar : 0);
    ScrollPoint old = m_pos;
    // A window no larger than its own bars gets empty ranges. With m_max at zero the position
    // falls back to 0 and OnScroll ignores the bars.
    if (trueW > vbar && trueH > hbar) {
        m_max = m_total;
        if (m_hasBars & WS_VSCROLL) ::SetScrollRange(m_hWnd, SB_VERT, 0, int(m_scaleY * m_max.y), FALSE);
        if (m_hasBars & WS_HSCROLL) ::SetScrollRange(m_hWnd, SB_HORZ, 0, int(m_scaleX * m_max.x), FALSE);
    } else {
        m_max = ScrollPoint{0, 0};
        if (m_hasBars & WS_VSCROLL) ::SetScrollRange(m_hWnd, SB_VERT, 0, 0, FALSE);
        if (m_hasBars & WS_HSCROLL) ::SetScrollRange(m_hWnd, SB_HORZ, 0, 0, FALSE);
    }
    ::GetClientRect(m_hWnd, &rc);
    // Taken again after the ranges are set, because a bar that appeared or vanished has changed
    // the client area.
    m_clientW = rc.right;
    m_clientH = rc.bottom;
    pos.x = std::clamp(pos.x, 0, std::max(m_max.x, 0));
    pos.y = std::clamp(pos.y, 0, std::max(m_max.y, 0));
    // The position is stored and the thumbs move only if OnScrollBy accepts. Until then m_pos
    // still holds the old value, which overrides may read.
    if (OnScrollBy(pos, old)) {
        m_pos = pos;
        if (m_hasBars & WS_HSCROLL) ::SetScrollPos(m_hWnd, SB_HORZ, int(pos.x * m_scaleX), TRUE);
        if (m_hasBars & WS_VSCROLL) ::SetScrollPos(m_hWnd, SB_VERT, int(pos.y * m_scaleY), TRUE);
    }
    m_updating = 0;
}

// Moves to a position the caller has already kept within range, as nothing is clamped here.
void CGridScrollWnd::ScrollToPosition(ScrollPoint pos) {
    ScrollPoint old = m_pos;
    if (pos == old) return;
    // The flags tell OnScrollBy which axes move. CGridWindow hands them to the host in its scroll
    // notice, so they must be set before the call and cleared after it.
    if (pos.x != old.x) m_scrollFlags |= kScrollingX;
    if (pos.y != old.y) m_scrollFlags |= kScrollingY;
    // On 0 the override may already have set a position of its own, as CGridWindow does after
    // learning more rows. Storing pos here would overwrite it.
    if (OnScrollBy(pos, old)) {
        m_pos = pos;
        if (m_hasBars & WS_HSCROLL) ::SetScrollPos(m_hWnd, SB_HORZ, int(pos.x * m_scaleX), TRUE);
        if (m_hasBars & WS_VSCROLL) ::SetScrollPos(m_hWnd, SB_VERT, int(pos.y * m_scaleY), TRUE);
    }
    m_scrollFlags = 0;
}

// Turns a bar message into a 32-bit position on one axis. Line and page steps are cut at the ends,
// so 3 less a page of 10 gives 0.
void CGridScrollWnd::OnScroll(int bar, UINT code, UINT thumb) {
    const bool vert = bar == SB_VERT;
    const int32_t max = vert ? m_max.y : m_max.x;
    // No range on this axis, either because there is nothing to scroll or because UpdateBars found
    // the window too small.
    if (max <= 0) return;
    const int32_t pos = vert ? m_pos.y : m_pos.x;
    const ScrollPoint& lineUp = m_lineUp;
    const ScrollPoint& lineDown = m_lineDown;
    int32_t next = pos;
    switch (code) {
    case SB_LINEUP:
        next = pos - std::min(pos, vert ? lineUp.y : lineUp.x);
        break;
    case SB_LINEDOWN:
        next = pos + std::min(max - pos, vert ? lineDown.y : lineDown.x);
        break;
    case SB_PAGEUP:
        next = pos - std::min(pos, vert ? m_pageUp.y : m_pageUp.x);
        break;
    case SB_PAGEDOWN:
        next = pos + std::min(max - pos, vert ? m_pageDown.y : m_pageDown.x);
        break;
    case SB_THUMBPOSITION:
        // Undoes the bar's scale. At 0.25, thumb 10 gives 40 and thumb 11 gives 44; the positions
        // between them are reached by line steps, not by the thumb.
        next = static_cast<int32_t>(thumb / (vert ? m_scaleY : m_scaleX));
        break;
    case SB_TOP:
        next = 0;
        break;
    case SB_BOTTOM:
        next = max;
        break;
    default:
        return;  // the thumb's track scrolls nothing until it is released
    }
    if (next == pos) return;
    // Starts from the whole position so that the other axis keeps its value.
    ScrollPoint p = m_pos;
    (vert ? p.y : p.x) = next;
    ScrollToPosition(p);
}

// The size is stored before the call because UpdateBars returns at once when its own range change
// caused this message.
void CGridScrollWnd::OnSizeBase(int cx, int cy) {
    m_clientW = static_cast<int16_t>(cx);
    m_clientH = static_cast<int16_t>(cy);
    UpdateBars(m_pos);
}

// ---------------------------------------------------------------- rows and columns
bool CGridWindow::IsNewRow(int32_t row) const {
    // The empty new row is the last one counted. With 10 host rows LearnEnd sets the count to 11,
    // and row 11 is the new row. A provisional count has none.
    return m_endOfRowsKnown && !(m_def.style & KVGS_NONEWROW) && m_def.rowCount != kGridLastRow &&
           row == m_def.rowCount;
}

// While m_newRowPending is set, the row just above the empty new row. GetRowInfo answers for it
// without asking the host.
bool CGridWindow::IsPendingNewRow(int32_t row) const { return m_newRowPending && IsNewRow(row + 1); }

// Fixes the end at the host's last row and brings the fixed rows, the current cell and the scroll
// range into line with it. The flag and the count come first, since Totals and SetScrollSizes
// depend on them.
void CGridWindow::LearnEnd(int32_t lastRow) {
    m_endOfRowsKnown = 1;
    // The new row is counted in: last row 10 gives 11, or 10 under KVGS_NONEWROW. A negative last
    // row counts as 0.
    m_def.rowCount = std::max(lastRow, 0) + ((m_def.style & KVGS_NONEWROW) ? 0 : 1);
    // Fixed rows cannot outnumber the host's rows, and the new row is not among those that can be
    // fixed.
    m_def.fixedRows = static_cast<int16_t>(std::min<int32_t>(m_def.fixedRows, std::max(lastRow, 0)));
    if (m_current.row > m_def.rowCount) m_current.row = m_def.rowCount;
    // A grid without rows or columns has no current cell, so both halves are cleared together.
    if (m_def.rowCount <= 0 || m_def.colCount <= 0) m_current.row = m_current.col = kGridNoCell;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
}

// Fills r for r->row and returns 0 if there is no such row. Flags are added to and not cleared, so
// the caller passes a zeroed record with the row number set.
int CGridWindow::GetRowInfo(KVGRIDROW* r) {
    const int32_t row = r->row;
    r->headerText = nullptr;
    r->bitmap = 0;
    r->cellKind = kGridCellKindDefault;
    if (row == 0) {
        r->height = (m_def.style & KVGS_NOCOLHEADERS) ? 0 : m_def.colHeaderHeight;
        r->textColor = m_def.headerTextColor;
        r->backColor = kGridDefaultColor;
        r->font = m_def.headerFont ? m_def.headerFont : Resources().boldFont;
        if (IsInBlock(0, 0)) r->flags |= KVGRF_SELECTED;
        return 1;
    }
    // The limit is the count even while it is provisional. A caller that wants the host asked
    // about a later row must raise m_def.rowCount first, as GetRowCount and ScrollToCell do.
    if (row < 0 || row > m_def.rowCount) {
        r->height = -1;
        r->row = m_def.rowCount;
        return 0;
    }
    r->height = m_def.rowHeight;
    r->font = 0;
    r->textColor = kGridDefaultColor;
    r->backColor = kGridDefaultColor;
    // These rows keep the default height and colours; the host is not asked about them.
    if (IsNewRow(row) || IsPendingNewRow(row)) return 1;
    m_info.row1 = m_info.row2 = row;
    m_info.col1 = 0;
    m_info.col2 = m_def.colCount;
    // The host fills the caller's record through this pointer, which is good only for the length
    // of the notification.
    m_info.value = reinterpret_cast<intptr_t>(r);
    m_info.value2 = row;
    if (NotifyHost(KVGN_GETROW, m_def.visible.firstRow, m_def.visible.firstCol) < 0) {
        // A negative answer means the row does not exist. LearnEnd takes whatever r->row holds by
        // then as the last row, so the host has to write that number there.
        LearnEnd(r->row);
        return 0;
    }
    // The highest row the host has confirmed so far.
    m_knownRow = std::max(m_knownRow, row);
    if ((r->flags & KVGRF_SELECTED) != KVGRF_SELECTED && IsInBlock(row, 0)) r->flags |= KVGRF_SELECTED;
    // Under the fixed-height style the host's height is overruled. Otherwise it is raised to the
    // minimum, so that a host's 0 or negative height cannot pass for a missing row.
    if (m_def.style & KVGS_FIXEDROWHEIGHT)
        r->height = m_def.rowHeight;
    else
        r->height = std::max(r->height, kMinRowHeight);
    return 1;
}

// Starts from the grid's defaults, lays the column's own record over them, then replaces values in
// it that are unset or out of range.
int CGridWindow::GetColumnInfo(KVGRIDCOLUMN* c) {
    const int32_t number = c->number;
    c->cellKind = m_def.defaultCellKind;
    c->title = c->text2 = c->text3 = nullptr;
    c->bitmap = 0;
    c->flags = m_def.defaultColFlags;
    if (number == 0) {
        c->width = (m_def.style & KVGS_NOROWHEADERS) ? 0 : m_def.rowHeaderWidth;
        c->textColor = m_def.headerTextColor;
        c->backColor = kGridDefaultColor;
        c->font = m_def.headerFont ? m_def.headerFont : Resources().boldFont;
    } else {
        if (number < 0 || number > m_def.colCount) {
            c->width = -1;
            return 0;
        }
        *c = KvGridColumnInitial();
        c->number = number;
        c->cellKind = m_def.defaultCellKind;
        c->flags = m_def.defaultColFlags;
        c->width = m_def.colWidth;
        c->font = m_def.cellFont;
        c->textColor = m_def.cellTextColor;
        c->backColor = m_def.cellBackColor;
        if (m_def.style & KVGS_COLCOUNTGIVEN) {
            // Here the records may have gaps and are kept in order of number. With records for 2
            // and 5, a search for 3 skips 2 and stops at 5, leaving the defaults.
            for (const KVGRIDCOLUMN* rec : m_columns) {
                if (rec->number < number) continue;
                if (rec->number == number) *c = *rec;
                break;
            }
        } else if (static_cast<size_t>(number) <= m_columns.size()) {
            *c = *m_columns[static_cast<size_t>(number) - 1];
        }
        if (c->width == 0) c->width = m_def.colWidth;
        if (c->font == 0) c->font = m_def.cellFont;
        // Values above 0x00FFFFFF are not plain RGB colours and give way to the grid's own.
        if (c->textColor > 0x00FFFFFF) c->textColor = m_def.cellTextColor;
        if (c->backColor > 0x00FFFFFF) c->backColor = m_def.cellBackColor;
        if (c->cellKind < kGridCellText || c->cellKind > kGridCellComboList) c->cellKind = m_def.defaultCellKind;
        // Selection bits in a stored record are dropped, because the selection is read afresh
        // below.
        c->flags &= ~(KVGCF_SELECTED | KVGCF_SELECTEDCOLS);
        c->flags |= m_def.defaultColFlags;
    }
    if (IsCellSelected(0, number)) c->flags |= KVGCF_SELECTED | KVGCF_SELECTEDCOLS;
    return 1;
}

int16_t CGridWindow::RowHeight(int32_t row) {
    if (row == 0) return (m_def.style & KVGS_NOCOLHEADERS) ? 0 : m_def.colHeaderHeight;
    // This shortcut does not check that the row exists, so loops using it need their own bound.
    // Before the first layout the host is still asked, which lets it report its end.
    if ((m_def.style & KVGS_FIXEDROWHEIGHT) && m_def.visible.firstRow > 0) return m_def.rowHeight;
    KVGRIDROW r{};
    r.row = row;
    if (!GetRowInfo(&r)) return -1;
    return r.height;
}

int16_t CGridWindow::ColumnWidth(int32_t col) {
    KVGRIDCOLUMN c{};
    c.number = col;
    if (!GetColumnInfo(&c)) return -1;
    return c.width;
}

// Counting means asking for the last possible row: the host refuses and LearnEnd sets the true
// count. The count is raised first to pass GetRowInfo's range check.
int32_t CGridWindow::GetRowCount() {
    if (!m_endOfRowsKnown) {
        m_def.rowCount = kGridLastRow;
        KVGRIDROW r{};
        r.row = kGridLastRow;
        GetRowInfo(&r);
    }
    return m_def.rowCount;
}

// ---------------------------------------------------------------- layout
ScrollPoint CGridWindow::Totals() const {
    // The position that puts the last row at the top. With 100 rows, 2 of them fixed, it is 97,
    // and 97 + 2 + 1 is row 100. Small grids give a negative value, which SetScrollSizes raises to
    // 0.
    return ScrollPoint{m_def.colCount - m_def.fixedCols - 1, m_def.rowCount - m_def.fixedRows - 1};
}

// The size of the headers together with the fixed columns and rows, which is also the corner where
// the scrolling cells begin.
POINT CGridWindow::FixedStrip() {
    int32_t w = (m_def.style & KVGS_NOROWHEADERS) ? 0 : m_def.rowHeaderWidth;
    for (int32_t c = 1; c <= m_def.fixedCols; ++c) w += std::max<int16_t>(ColumnWidth(c), 0);
    int32_t h = (m_def.style & KVGS_NOCOLHEADERS) ? 0 : m_def.colHeaderHeight;
    for (int32_t r = 1; r <= m_def.fixedRows; ++r) {
        int16_t rh = (m_def.style & KVGS_FIXEDROWHEIGHT) ? m_def.rowHeight : RowHeight(r);
        // The host has just reported its end, so no further fixed row exists.
        if (rh < 0) break;
        h += rh;
    }
    return POINT{Clamp16(w), Clamp16(h)};
}

// The argument is one past the row meant to stand last: pass 51 to learn how many rows fit when
// row 50 is at the bottom.
int32_t CGridWindow::RowsOnLastPage(int32_t row) { return OnLastPage(false, row); }
int32_t CGridWindow::ColumnsOnLastPage(int32_t col) { return OnLastPage(true, col); }

// How many of the rows (or columns) before `at`, counted back from it, fit
// beside the fixed ones in the window: at least one once any can scroll.
int32_t CGridWindow::OnLastPage(bool columns, int32_t at) {
    const int32_t fixed = columns ? m_def.fixedCols : m_def.fixedRows;
    if (at <= fixed + 1) return 0;
    const POINT strip = FixedStrip();
    int32_t sum = columns ? strip.x : strip.y;
    const int32_t room = columns ? m_clientW : m_clientH;
    int32_t n = 0;
    for (int32_t i = at - 1; i > fixed; --i) {
        int16_t size = columns ? ColumnWidth(i) : RowHeight(i);
        // With a strip of 30, room for 100 and rows of 20, the sum runs 50, 70, 90 and stops
        // before 110, so three fit.
        if (size < 0 || sum + size > room) break;
        sum += size;
        ++n;
    }
    return std::max(n, 1);
}

// Without KVGS_FULLPAGE the last row can scroll up to the top. With it the range ends once the
// last page is full, and total serves only as a sign to work the range out again.
void CGridWindow::SetScrollSizes(const ScrollPoint* total, const POINT* origin, const ScrollPoint* pos) {
    if (!total || !(m_def.style & KVGS_FULLPAGE)) {
        ScrollPoint t = total ? *total : m_total;
        t.x = std::max(t.x, 0);
        t.y = std::max(t.y, 0);
        ScrollPoint p = pos ? *pos : m_pos;
        p.x = std::max(p.x, 0);
        p.y = std::max(p.y, 0);
        SetScrollSizesCore(total ? &t : nullptr, origin, &p);
        return;
    }
    ScrollPoint t;
    t.y = m_def.rowCount - m_def.fixedRows - 1;
    // With 100 rows, none fixed and 10 to a page, 99 - 9 = 90, which shows rows 91 to 100. While
    // the end is unknown this is skipped, as measuring back from a provisional end would ask the
    // host for rows it may not have.
    if (m_endOfRowsKnown) t.y -= RowsOnLastPage(m_def.rowCount + 1) - 1;
    t.x = m_def.colCount - m_def.fixedCols - 1 - (ColumnsOnLastPage(m_def.colCount + 1) - 1);
    t.x = std::max(t.x, 0);
    t.y = std::max(t.y, 0);
    ScrollPoint p = pos ? *pos : m_pos;
    p.x = std::clamp(p.x, 0, t.x);
    p.y = std::clamp(p.y, 0, t.y);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    SetScrollSizesCore(&t, origin, &p);
}

void CGridWindow::RecomputeVisibleRows() { RecomputeVisible(false); }
void CGridWindow::RecomputeVisibleCols() { RecomputeVisible(true); }

// The first and last scrolling rows (or columns) in the window and the block's
// edges, for either axis alike.
void CGridWindow::RecomputeVisible(bool columns) {
    // Works from m_pos, so OnScrollBy puts the new position there before calling.
    KVGRIDVISIBLE& v = m_def.visible;
    const int32_t count = columns ? m_def.colCount : m_def.rowCount;
    const int32_t fixed = columns ? m_def.fixedCols : m_def.fixedRows;
    const int32_t room = columns ? m_clientW : m_clientH;
    auto size = [&](int32_t i) { return columns ? ColumnWidth(i) : RowHeight(i); };
    const int32_t first = count > 0 ? (columns ? m_pos.x : m_pos.y) + fixed + 1 : 0;
    int32_t start = columns ? ((m_def.style & KVGS_NOROWHEADERS) ? 0 : m_def.rowHeaderWidth)
                            : ((m_def.style & KVGS_NOCOLHEADERS) ? 0 : m_def.colHeaderHeight);
    for (int32_t i = 1; i <= fixed; ++i) start += std::max<int16_t>(size(i), 0);
    (columns ? v.firstCol : v.firstRow) = first;
    (columns ? v.left : v.top) = Clamp16(start);
    int32_t end = start;  // one past the last one's pixels
    int32_t last = first - 1;
    bool lone = false;
    for (int32_t i = first; i >= 1 && i <= count; ++i) {
        int16_t h = size(i);
        // The end was learnt while measuring, so the block closes with the row before.
        if (h < 0) break;
        if (end + h > room) {
            // A cell cut off by the window's edge is not counted as visible, unless it is the
            // first, since the block would then be empty.
            lone = last < first;  // a lone first one that overflows is kept
            if (lone) last = i;
            break;
        }
        end += h;
        last = i;
    }
    // The edges are the last pixels inside the block.
    const int16_t edge = Clamp16(lone ? room : end - 1);
    // A page is the number of whole cells in view. From 20 in a room of 100, rows of 30 end at 50
    // and 80, giving a page of 2 and a bottom edge of 79.
    const int32_t page = std::max(last - first + 1, 1);
    (columns ? v.lastCol : v.lastRow) = last;
    (columns ? v.right : v.bottom) = edge;
    (columns ? m_pageDown.x : m_pageDown.y) = page;
}

// Reuses what is on the screen for a scroll shorter than a page: the area
// beside the fixed strip moves, children and all, and only what it uncovers
// is painted again.
void CGridWindow::MovePicture(ScrollPoint newPos, ScrollPoint oldPos) {
    // Relies on m_pageDown still describing the old block, so it has to run before the visible
    // block is worked out again.
    const POINT strip = FixedStrip();
    const int16_t right = static_cast<int16_t>(m_clientW + 1);
    const int16_t bottom = static_cast<int16_t>(m_clientH + 1);
    if (newPos.y != oldPos.y) {
        const int32_t oldFirst = oldPos.y + m_def.fixedRows + 1;
        const int32_t newFirst = newPos.y + m_def.fixedRows + 1;
        const bool down = newFirst > oldFirst;
        const int32_t distance = down ? newFirst - oldFirst : oldFirst - newFirst;
        // Going down, part of the old picture must remain in view. Going up, the distance must be
        // under a page or the old first row near enough to the top.
        const bool canMove = down ? distance < m_pageDown.y : (distance < m_pageUp.y || oldFirst <= m_pageUp.y + 1);
        RECT area{0, strip.y, right, bottom};
        if (canMove) {
            int32_t dy = 0;
            // Adds the heights of the rows passed over: from first row 5 to 8 these are 5, 6 and
            // 7, or 60 pixels at 20 each.
            for (int32_t r = std::min(oldFirst, newFirst); r < std::max(oldFirst, newFirst); ++r)
                dy += std::max<int16_t>(RowHeight(r), 0);
            // Moving on to later rows shifts the picture upward.
            if (down) dy = -dy;
            // The shift carries child windows along, so an editor in the old first row is hidden
            // before it is moved.
            if (m_current.row == oldFirst) HideEditor();
            ::ScrollWindowEx(m_hWnd, 0, dy, &area, &area, 0, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
        } else {
            ::InvalidateRect(m_hWnd, &area, TRUE);
        }
    }
    if (newPos.x != oldPos.x) {
        const int32_t oldFirst = oldPos.x + m_def.fixedCols + 1;
        const int32_t newFirst = newPos.x + m_def.fixedCols + 1;
        // Within this block the name means a direction and hides the edge declared above, which is
        // why the area works out its right side again.
        const bool right = newFirst > oldFirst;
        const int32_t distance = right ? newFirst - oldFirst : oldFirst - newFirst;
        const bool canMove = right ? distance < m_pageDown.x : (distance < m_pageUp.x || oldFirst <= m_pageUp.x + 1);
        RECT area{strip.x, 0, static_cast<int16_t>(m_clientW + 1), bottom};
        if (canMove) {
            int32_t dx = 0;
            for (int32_t c = std::min(oldFirst, newFirst); c < std::max(oldFirst, newFirst); ++c)
                dx += std::max<int16_t>(ColumnWidth(c), 0);
            if (right) dx = -dx;
            if (m_current.col == oldFirst) HideEditor();
            ::ScrollWindowEx(m_hWnd, dx, 0, &area, &area, 0, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
        } else {
            ::InvalidateRect(m_hWnd, &area, TRUE);
        }
    }
}

int CGridWindow::OnScrollBy(ScrollPoint newPos, ScrollPoint oldPos) {
    const int32_t newFirstRow = m_def.rowCount > 0 ? newPos.y + m_def.fixedRows + 1 : 0;
    const int32_t newFirstCol = m_def.colCount > 0 ? newPos.x + m_def.fixedCols + 1 : 0;
    // The target lies too close to a provisional end. ScrollToCell learns more rows and sets the
    // position itself; the 0 keeps the caller from storing the outdated one.
    if (!m_endOfRowsKnown && newFirstRow > kGrowShare * m_def.rowCount) {
        ScrollToCell(newFirstRow, newFirstCol);
        return 0;
    }
    const int32_t prevFirstRow = m_def.visible.firstRow;
    const int32_t prevFirstCol = m_def.visible.firstCol;
    if (m_laidOut) MovePicture(newPos, oldPos);
    // A grid that was never defined has no layout yet: its block stays unknown.
    if (m_laidOut) {
        // The block is measured from m_pos, so the new position is lent to it and then taken back.
        // The caller stores it for good once 1 is returned.
        ScrollPoint saved = m_pos;
        m_pos = newPos;
        RecomputeVisibleRows();
        RecomputeVisibleCols();
        m_pos = saved;
    }
    // The current cell's rectangle no longer holds after a scroll. PaintCurrentCell fills it in
    // again.
    m_current.left = m_current.top = m_current.right = m_current.bottom = -1;
    // UpdateBars also comes here with an unchanged position, and the host is not told of a scroll
    // then.
    if (!(newPos == oldPos)) {
        SetInfoVisibleBlock();
        m_info.value2 = static_cast<intptr_t>(m_scrollFlags);
        NotifyHost(KVGN_SCROLLED, prevFirstRow, prevFirstCol);
    }
    return 1;
}

void CGridWindow::ScrollToCell(int32_t row, int32_t col) {
    if (m_endOfRowsKnown) {
        KVGRIDROW r{};
        r.row = row;
        // GetRowInfo may move the end while it is asked, so the totals are taken after it.
        if (row <= m_def.rowCount && GetRowInfo(&r)) {
            ScrollPoint pos{std::max(col - m_def.fixedCols - 1, 0), std::max(row - m_def.fixedRows - 1, 0)};
            ScrollPoint total = Totals();
            SetScrollSizes(&total, nullptr, &pos);
            return;
        }
    }
    HCURSOR previous = ::SetCursor(::LoadCursor(0, IDC_WAIT));
    if (!m_endOfRowsKnown) {
        // Near the provisional end, or where the grown count would reach the largest row number,
        // the host is asked for the last possible row to find its true end.
        if (row > kFetchAllShare * m_def.rowCount || row / kGrowDivisor >= kGridLastRow) {
            m_def.rowCount = kGridLastRow;
            KVGRIDROW r{};
            r.row = kGridLastRow;
            GetRowInfo(&r);
        } else if (row > kGrowShare * m_def.rowCount) {
            // With a count of 100 and row 80 the new count is 123. Row 80 is then under 70 percent
            // of it, so the scroll goes through.
            m_def.rowCount = static_cast<int32_t>(row / kGrowDivisor);
            KVGRIDROW r{};
            r.row = m_def.rowCount;
            GetRowInfo(&r);
        }
    }
    ::SetCursor(previous);
    // If the host refused the row, LearnEnd has lowered the count, perhaps below the row asked
    // for.
    row = std::min(row, m_def.rowCount);
    col = std::min(col, m_def.colCount);
    ScrollPoint total = Totals();
    ScrollPoint pos{col - m_def.fixedCols - 1, row - m_def.fixedRows - 1};
    SetScrollSizes(&total, nullptr, &pos);
}

// Scrolls as little as needed: a cell before the block becomes its first, one after it becomes the
// last that fits.
int CGridWindow::EnsureVisible(int32_t row, int32_t col) {
    const KVGRIDVISIBLE& v = m_def.visible;
    // Fixed rows do not scroll, so the present first row stands in and this axis stays where it
    // is. Columns are handled alike.
    if (row <= m_def.fixedRows) row = v.firstRow;
    if (col <= m_def.fixedCols) col = v.firstCol;
    if (col > m_def.colCount) return 0;
    if (m_endOfRowsKnown && row > m_def.rowCount) return 0;
    if (IsCellVisible(row, col)) return 1;
    if (row > m_def.rowCount) {
        // Makes the host supply or refuse rows this far on. As v refers to the live block, the
        // code below sees its new edges.
        ScrollToCell(row, v.firstCol);
        row = std::min(row, m_def.rowCount);
    }
    int32_t firstRow = v.firstRow;
    if (row <= v.lastRow) {
        if (row < firstRow) firstRow = row;
    } else {
        // To bring row 50 to the bottom when 10 fit, the first row becomes 50 - 9 = 41.
        firstRow = row - (RowsOnLastPage(row + 1) - 1);
    }
    int32_t firstCol = v.firstCol;
    if (col <= v.lastCol) {
        if (col < firstCol) firstCol = col;
    } else {
        firstCol = col - (ColumnsOnLastPage(col + 1) - 1);
    }
    ScrollToCell(firstRow, firstCol);
    return 1;
}

int CGridWindow::SetScrollPosition(int32_t row, int32_t col) {
    if (row <= m_def.fixedRows) row = m_def.visible.firstRow;
    if (col <= m_def.fixedCols) col = m_def.visible.firstCol;
    if (col > m_def.colCount) return 0;
    if (m_endOfRowsKnown && row > m_def.rowCount) return 0;
    ScrollToCell(row, col);
    row = std::min(row, m_def.rowCount);
    // The first call may have changed the count and so the range. One more try follows, and no
    // loop, since the range may not let this row come first at all.
    if (m_def.visible.firstRow != row) ScrollToCell(row, col);
    return 1;
}

}  // namespace kvgrid
