// The grid's mouse and keyboard: the cursor over headers and edges, column
// and row resizing with a tracking line, moving whole columns and rows, drag
// selection with automatic scrolling on a timer, the navigation keys and the
// characters that open the editors.
#include <algorithm>

#include "grid_window.h"
#include "win/gdi.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// Pixels to either side of an edge that still count as gripping it, both ends included: with a
// right edge at 100, x from 96 to 104 starts a resize.
constexpr int kResizeZone = 4;
// How far inside a cell's edge the pointer is put back, in pixels, after a click on a cell that
// was cut off.
constexpr int kPullInside = 10;
// Rows or columns one PgUp step goes back from the first visible one. PgDn uses the size of the
// visible block instead.
constexpr int kPageBack = 10;

bool WholeRowsKind(int32_t kind) { return kind == kGridSelRows; }
bool WholeColumnsKind(int32_t kind) { return kind == kGridSelColumns; }

// GetKeyState sets the high bit of a SHORT while the key is down, so a held key reads as negative.
// The state belongs to the message being handled, not to the moment of the call.
bool Held(int vk) { return ::GetKeyState(vk) < 0; }

}  // namespace

// The flag goes down before ReleaseCapture, which sends WM_CAPTURECHANGED while it runs, so
// anything reached from there already sees HoldsCapture return false. Capture that belongs to
// another window is left alone.
void CGridWindow::ReleaseGridCapture() {
    m_capture = 0;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CGridWindow::TakeGridCapture() {
    ::SetCapture(m_hWnd);
    m_capture = 1;
}

// Both the grid's flag and Windows must agree. If another window takes the capture, m_capture can
// still be 1, and only the second test shows that the drag is over.
bool CGridWindow::HoldsCapture() const { return m_capture && ::GetCapture() == m_hWnd; }

void CGridWindow::SetInfoSelection() {
    m_info.row1 = m_sel.firstRow;
    m_info.col1 = m_sel.firstCol;
    m_info.row2 = m_sel.lastRow;
    m_info.col2 = m_sel.lastCol;
}

// Sends the selection's corners with its kind in value2. Callers test HasNoSelection first where a
// selection may be absent; the list box path at the end of OnKeyDownGrid calls it regardless.
void CGridWindow::NotifySelected() {
    SetInfoSelection();
    m_info.value2 = m_sel.kind;
    NotifyHost(KVGN_SELECTED, m_current.row, m_current.col);
}

// ---------------------------------------------------------------- zones
bool CGridWindow::HitResizeZone(int x, int y, KVGRIDCELL* cell) {
    const GridResources& res = Resources();
    const KVGRIDVISIBLE& v = m_def.visible;
    const bool probing = m_mouseMode == kMouseProbe;
    // Steps to the previous column or row. Its far edge is one pixel before the old near edge, and
    // its near edge is set to -1 as unknown before GetCellInfo is asked. The drag later needs that
    // near edge to work out the minimum size and the final width or height.
    auto stepBack = [&](bool columns) {
        if (probing) return true;
        if (columns) {
            const int16_t left = cell->left;
            --cell->col;
            cell->right = static_cast<int16_t>(left - 1);
            cell->left = -1;
        } else {
            const int16_t top = cell->top;
            --cell->row;
            cell->bottom = static_cast<int16_t>(top - 1);
            cell->top = -1;
        }
        return GetCellInfo(cell, false, false) != 0;
    };
    if (cell->row == 0) {
        if ((m_def.style & KVGS_NOCOLRESIZE) || cell->col == 0) return false;
        if (std::abs(x - cell->right) <= kResizeZone) {
            ::SetCursor(res.colResizeCursor);
            m_mouseMode = kMouseResizeCol;
            return true;
        }
        // A left edge is a grip only for columns after the first visible one, because the grip
        // resizes the column before it.
        if (cell->col <= v.firstCol) return false;
        if (std::abs(x - cell->left - 1) > kResizeZone) return false;
        ::SetCursor(res.colResizeCursor);
        // The mode is set only once the neighbour's data has been fetched, so a failure here does
        // not start a resize.
        if (!stepBack(true)) return false;
        m_mouseMode = kMouseResizeCol;
        return true;
    }
    if (cell->col == 0) {
        // The new row and a pending new row cannot have their height changed.
        if ((m_def.style & KVGS_NOROWRESIZE) || IsNewRow(cell->row) || IsPendingNewRow(cell->row)) return false;
        if (std::abs(y - cell->bottom) <= kResizeZone) {
            ::SetCursor(res.rowResizeCursor);
            m_mouseMode = kMouseResizeRow;
            return true;
        }
        if (cell->row <= v.firstRow) return false;
        if (std::abs(y - cell->top - 1) > kResizeZone) return false;
        ::SetCursor(res.rowResizeCursor);
        if (!stepBack(false)) return false;
        m_mouseMode = kMouseResizeRow;
        return true;
    }
    return true;
}

// A header can be dragged only when it lies inside a selection of whole columns or rows that
// starts beyond the fixed ones. Additional ranges rule out moving columns, and KVGS_MULTISEL rules
// out moving rows. As in HitResizeZone, a body cell returns true without setting a mode.
bool CGridWindow::HitMoveZone(const KVGRIDCELL& cell) {
    const GridResources& res = Resources();
    if (cell.row == 0) {
        if (!m_ranges.empty() || (m_def.style & KVGS_NOCOLMOVE) || cell.col == 0) return false;
        if (!WholeColumnsKind(m_sel.kind) || cell.col < m_sel.firstCol || cell.col > m_sel.lastCol) return false;
        if (m_sel.firstCol <= m_def.fixedCols) return false;
        ::SetCursor(m_sel.firstCol == m_sel.lastCol ? res.moveCursor : res.multiMoveCursor);
        m_mouseMode = kMouseMoveCols;
        return true;
    }
    if (cell.col == 0) {
        if ((m_def.style & (KVGS_MULTISEL | KVGS_NOROWMOVE)) || cell.row == 0) return false;
        if (!WholeRowsKind(m_sel.kind) || cell.row < m_sel.firstRow || cell.row > m_sel.lastRow) return false;
        if (m_sel.firstRow <= m_def.fixedRows) return false;
        ::SetCursor(m_sel.firstRow == m_sel.lastRow ? res.moveCursor : res.multiMoveCursor);
        m_mouseMode = kMouseMoveRows;
        return true;
    }
    return true;
}

// Draws the line at the far edge held in m_hit. R2_NOTXORPEN inverts what is below, so a second
// call with the same m_hit removes the line. Calls must therefore come in pairs, with m_hit
// changed only between erasing and drawing; an unpaired call leaves a stray line.
void CGridWindow::DrawTrackLine(bool columns) {
    HDC dc = ::GetDC(m_hWnd);
    HPEN pen = ::CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const int oldRop = ::SetROP2(dc, R2_NOTXORPEN);
    const KVGRIDVISIBLE& v = m_def.visible;
    if (columns) {
        // When the last row shows, the line ends with the rows; otherwise it runs to the bottom of
        // the client area.
        const int bottom = v.lastRow == m_def.rowCount ? v.bottom + 1 : m_clientH + 1;
        ::MoveTo(dc, m_hit.right, 0);
        ::LineTo(dc, m_hit.right, bottom);
    } else {
        const int right = v.lastCol == m_def.colCount ? v.right + 1 : m_clientW + 1;
        ::MoveTo(dc, 0, m_hit.bottom);
        ::LineTo(dc, right, m_hit.bottom);
    }
    ::SetROP2(dc, oldRop);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::ReleaseDC(m_hWnd, dc);
}

// ---------------------------------------------------------------- cursor
LRESULT CGridWindow::OnSetCursorGrid() {
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    if (pt.x < 0 || pt.y < 0 || pt.x > m_clientW || pt.y > m_clientH) {
        ::SetCursor(::LoadCursor(0, IDC_ARROW));
        return 1;
    }
    const uint32_t savedMode = m_mouseMode;
    m_mouseMode = kMouseProbe;
    KVGRIDCELL cell{};
    const bool hit = HitTest(pt.x, pt.y, &cell) != 0;
    if (hit && m_editorShown && cell.row == m_current.row && cell.col == m_current.col) {
        m_mouseMode = savedMode;
        return 0;
    }
    const int rowHeaderW = (m_def.style & KVGS_NOROWHEADERS) ? 0 : m_def.rowHeaderWidth;
    const int colHeaderH = (m_def.style & KVGS_NOCOLHEADERS) ? 0 : m_def.colHeaderHeight;
    bool set = false;
    if (hit && (pt.x < rowHeaderW || pt.y < colHeaderH) && (cell.row == 0 || cell.col == 0)) {
        set = HitResizeZone(pt.x, pt.y, &cell) && m_mouseMode != kMouseProbe;
        if (!set) {
            // The resize test failed, so the mode is put back to probing before the move test; a
            // mode other than kMouseProbe afterwards means that a zone was hit and its cursor is
            // already set.
            m_mouseMode = kMouseProbe;
            set = HitMoveZone(cell) && m_mouseMode != kMouseProbe;
        }
    }
    if (!set) ::SetCursor(m_def.cursor ? m_def.cursor : Resources().gridCursor);
    m_mouseMode = 0;
    (void)savedMode;
    return 1;
}

// ---------------------------------------------------------------- left button
void CGridWindow::OnLButtonDownGrid(UINT flags, int x, int y) {
    m_mouseMode = 0;
    if (!m_def.noActivate && ::GetFocus() != m_hWnd && m_activeEditor != m_editors[5]) ::SetFocus(m_hWnd);
    if (m_def.rowCount <= 0 || m_def.colCount <= 0) return;
    KVGRIDCELL& hit = m_hit;
    hit = KVGRIDCELL{};
    if (!HitTest(x, y, &hit)) return;
    const KVGRIDVISIBLE& v = m_def.visible;
    // A hit beyond the last visible row or column is a cell cut off by the window's edge. It is
    // noted now because setting the current cell can scroll and change the visible block.
    const bool partly = hit.row > v.lastRow || hit.col > v.lastCol;
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool ctrl = (flags & MK_CONTROL) != 0;

    if (hit.row == 0 && hit.col == 0) {
        if (m_def.rowCount != 0 && ExtendSelection(0, 0) && !HasNoSelection()) NotifySelected();
        return;
    }
    // The new row is not selected as a whole and does not take part in extended or toggled
    // selections.
    if ((IsNewRow(hit.row) || IsPendingNewRow(hit.row)) && (hit.col == 0 || shift || ctrl)) return;
    TakeGridCapture();
    // Lets the first mouse move go straight to DragStep instead of being stored for the timer.
    m_autoScrollReady = 1;
    auto abandon = [&] {
        ReleaseGridCapture();
        m_mouseMode = 0;
    };
    auto pointerTo = [&](int px, int py) {
        POINT p{static_cast<int16_t>(px), static_cast<int16_t>(py)};
        ::ClientToScreen(m_hWnd, &p);
        ::SetCursorPos(p.x, p.y);
    };

    if (shift) {
        m_mouseMode = kMouseSelect;
        // If the selection cannot be extended, the click sets the current cell instead. A header
        // hit has 0 for its row or column, and the current one stands in for it.
        if (!ExtendSelection(hit.row, hit.col) || HasNoSelection())
            SetCurrentCell(hit.row ? hit.row : m_current.row, hit.col ? hit.col : m_current.col, true, true);
        return;
    }
    if (ctrl) {
        m_mouseMode = kMouseSelect;
        ToggleSelection(hit.row, hit.col);
        // The capture can be gone by the time ToggleSelection returns; without it there is no drag
        // to continue.
        if (!HoldsCapture()) m_mouseMode = 0;
        return;
    }
    if (hit.row == 0 || hit.col == 0) {
        const bool columns = hit.row == 0;
        if (HitResizeZone(x, y, &hit) && (m_mouseMode == kMouseResizeCol || m_mouseMode == kMouseResizeRow)) {
            // Remembers how far from the edge the press was, so the edge does not jump to the
            // pointer. With the edge at 100 and a press at 98 the offset is -2, and a move to 118
            // puts the edge at 120.
            m_resizeOffset = columns ? x - hit.right : y - hit.bottom;
            DrawTrackLine(m_mouseMode == kMouseResizeCol);
            return;
        }
        m_mouseMode = 0;
        if (HitMoveZone(hit) && (m_mouseMode == kMouseMoveCols || m_mouseMode == kMouseMoveRows)) return;
        m_mouseMode = kMouseSelect;
        if (!SetCurrentCell(columns ? m_current.row : hit.row, columns ? hit.col : m_current.col, true, true)) {
            abandon();
            return;
        }
        // After a click on a cut-off header the pointer is moved inside the cell's edge. Left
        // beyond the visible block, it would make the next DragStep take the following column or
        // row and extend the selection at once.
        if (partly) {
            KVGRIDCELL cur = m_current;
            if (GetCellInfo(&cur, false, false)) {
                if (columns) {
                    const int edge = m_current.col == v.lastCol ? v.right : cur.right;
                    pointerTo(edge - kPullInside, y);
                } else {
                    const int edge = m_current.row == v.lastRow ? v.bottom : cur.bottom;
                    pointerTo(x, edge - kPullInside);
                }
            }
        }
        // A row of 0 stands for the whole column and a column of 0 for the whole row.
        if (!(columns ? ExtendSelection(0, hit.col) : ExtendSelection(hit.row, 0))) abandon();
        return;
    }
    m_mouseMode = kMouseSelect;
    if (!SetCurrentCell(hit.row, hit.col, true, true)) {
        abandon();
        return;
    }
    // A drag cannot start in the new row, but the code below still runs, so a button or check box
    // there can be worked.
    if (IsNewRow(hit.row) || IsPendingNewRow(hit.row)) abandon();
    KVGRIDCELL cur = m_current;
    cur.left = cur.top = cur.right = cur.bottom = -1;
    if (!GetCellInfo(&cur, true, true)) return;
    // Cells in this range of kinds react to the first click: the capture is given up, the editor
    // opens, and the press is passed on to it so that the user need not click twice. Cells flagged
    // KVGCF_NEWROWONLY are left out.
    if (cur.cellKind >= kGridCellPushButton && cur.cellKind <= kGridCellCheckBox && !(cur.flags & KVGCF_NEWROWONLY)) {
        abandon();
        BeginEdit(0, false);
        if (m_activeEditor != m_editors[0]) ::SendMessage(m_activeEditor, WM_LBUTTONDOWN, 0, 0);
        return;
    }
    if (partly && cur.left != -1) {
        int px = x, py = y;
        if (px > cur.right) px = cur.right - kPullInside;
        if (py > cur.bottom) py = cur.bottom - kPullInside;
        pointerTo(px, py);
    }
}

// The host hears of each move while the grid has cells, with or without a drag. The rest runs only
// while the grid holds the capture and a mode is set.
void CGridWindow::OnMouseMoveGrid(UINT flags, int x, int y) {
    if (m_def.rowCount <= 0 || m_def.colCount <= 0) return;
    NotifyHost(KVGN_MOUSEMOVE, m_current.row, m_current.col);
    if (!HoldsCapture() || m_mouseMode == 0) return;
    if (m_mouseMode == kMouseResizeCol || m_mouseMode == kMouseResizeRow) {
        // Erases the line at the old edge; this must happen before m_hit changes. The call after
        // the limits draws it at the new one.
        DrawTrackLine(m_mouseMode == kMouseResizeCol);
        if (m_mouseMode == kMouseResizeCol) {
            int right = std::min<int>(x - m_resizeOffset, m_clientW);
            // Edges are inclusive, hence the -1. The minimum is applied after the window limit and
            // so wins when the two conflict.
            right = std::max<int>(right, m_hit.left + kMinColWidth - 1);
            m_hit.right = static_cast<int16_t>(right);
        } else {
            int bottom = std::min<int>(y - m_resizeOffset, m_clientH);
            bottom = std::max<int>(bottom, m_hit.top + kMinRowHeight - 1);
            m_hit.bottom = static_cast<int16_t>(bottom);
        }
        DrawTrackLine(m_mouseMode == kMouseResizeCol);
        return;
    }
    const GridResources& res = Resources();
    if (m_mouseMode == kMouseMoveCols) {
        ::SetCursor(y < 0 || y > m_clientH            ? res.noDropCursor
                    : m_sel.firstCol == m_sel.lastCol ? res.moveCursor
                                                      : res.multiMoveCursor);
    } else if (m_mouseMode == kMouseMoveRows) {
        ::SetCursor(x < 0 || x > m_clientW            ? res.noDropCursor
                    : m_sel.firstRow == m_sel.lastRow ? res.moveCursor
                                                      : res.multiMoveCursor);
    }
    // While the timer is pending only the latest position is kept, and OnTimerGrid continues from
    // there. This ties the scrolling speed to the timer and not to the number of mouse messages.
    if (!m_autoScrollReady) {
        m_storedPoint = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        m_storedFlags = flags;
        return;
    }
    DragStep(flags, x, y);
}

// Works out the cell under or beyond the pointer, then extends the selection to it or, when
// moving, scrolls it into view. A row or column left at 0 means that direction does not take part.
// If the view scrolled, the timer is set to repeat the step, which keeps the grid scrolling while
// the mouse is still.
void CGridWindow::DragStep(UINT flags, int x, int y) {
    m_autoScrollReady = 0;
    ::KillTimer(m_hWnd, kAutoScrollTimer);
    const KVGRIDVISIBLE& v = m_def.visible;
    // Copies, not references: v follows the visible block, and the comparison at the end needs the
    // values from before the scroll.
    const int32_t firstRow = v.firstRow, firstCol = v.firstCol;
    const int rowHeaderW = (m_def.style & KVGS_NOROWHEADERS) ? 0 : m_def.rowHeaderWidth;
    const int colHeaderH = (m_def.style & KVGS_NOCOLHEADERS) ? 0 : m_def.colHeaderHeight;

    int32_t col = 0;
    if (!WholeRowsKind(m_sel.kind) || m_mouseMode == kMouseMoveCols) {
        KVGRIDCELL first{};
        first.row = 0;
        first.col = v.firstCol;
        first.left = first.top = first.right = first.bottom = -1;
        const int firstLeft = GetCellInfo(&first, false, false) ? first.left : v.left;
        if (x > v.right) {
            col = v.lastCol + 1;
            // The further outside the window, the bigger the step, one column for every 4 pixels.
            // With lastCol 8, a width of 400 and x at 420, the target is 9 + 5 = 14.
            if (x > m_clientW) col += (x - m_clientW) / 4;
        } else if (x < firstLeft && m_current.col > m_def.fixedCols && v.firstCol > m_def.fixedCols + 1) {
            col = v.firstCol - 1;
            // The same towards the start, measured from the left edge of the first visible column.
            // With firstCol 20, that edge at 30 and x at -10, the target is 19 - 10 = 9. The next
            // line stops it at the first column after the fixed ones.
            if (x < -5) col -= (firstLeft - x) / 4;
            col = std::max<int32_t>(col, m_def.fixedCols + 1);
        } else if (x < rowHeaderW) {
            col = 1;
        } else {
            KVGRIDCELL c{};
            if (!HitTest(x, 0, &c)) return;
            col = c.col;
        }
    }
    int32_t row = 0;
    if (!WholeColumnsKind(m_sel.kind) || m_mouseMode == kMouseMoveRows) {
        KVGRIDCELL first{};
        first.row = v.firstRow;
        first.col = 0;
        first.left = first.top = first.right = first.bottom = -1;
        const int firstTop = GetCellInfo(&first, false, false) ? first.top : v.top;
        if (y > v.bottom) {
            row = v.lastRow + 1;
            if (y > m_clientH) row += (y - m_clientH) / 4;
        } else if (y < firstTop && m_current.row > m_def.fixedRows && v.firstRow > m_def.fixedRows + 1) {
            row = v.firstRow - 1;
            if (y < -5) row -= (firstTop - y) / 4;
            row = std::max<int32_t>(row, m_def.fixedRows + 1);
        } else if (y < colHeaderH) {
            row = 1;
        } else {
            KVGRIDCELL c{};
            if (!HitTest(0, y, &c)) return;
            row = c.row;
        }
    }
    if (m_mouseMode == kMouseMoveRows) col = 0;
    if (m_mouseMode == kMouseMoveCols) row = 0;
    if (col != 0) col = std::clamp<int32_t>(col, 1, m_def.colCount);
    if (row != 0) {
        row = std::max<int32_t>(row, 1);
        // The row is held to rowCount only once the end is known; before that a target may lie
        // beyond it. The new row is stepped over so that a drag ends on a data row.
        if (row >= m_def.rowCount && m_endOfRowsKnown) {
            row = m_def.rowCount;
            if (IsNewRow(row)) --row;
            if (row <= 0) return;
        }
    }
    if (row == 0 && col == 0) return;
    if (m_mouseMode == kMouseSelect)
        ExtendSelection(row, col);
    else if (m_mouseMode == kMouseMoveCols)
        EnsureVisible(v.firstRow, col);
    else if (m_mouseMode == kMouseMoveRows)
        EnsureVisible(row, v.firstCol);
    if (v.firstRow == firstRow && v.firstCol == firstCol) {
        m_autoScrollReady = 1;
    } else {
        m_storedPoint = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
        m_storedFlags = flags;
        ::SetTimer(m_hWnd, kAutoScrollTimer, kAutoScrollInterval, nullptr);
    }
}

// Runs the next DragStep with the last stored position. DragStep kills the timer and sets it again
// only if the view moved, so scrolling ends by itself at the grid's limits. Losing the capture
// ends it here.
void CGridWindow::OnTimerGrid(UINT id) {
    if (id != kAutoScrollTimer) return;
    if (!HoldsCapture()) {
        ::KillTimer(m_hWnd, kAutoScrollTimer);
        return;
    }
    m_autoScrollReady = 1;
    if (m_mouseMode == kMouseSelect || m_mouseMode == kMouseMoveCols || m_mouseMode == kMouseMoveRows)
        DragStep(m_storedFlags, m_storedPoint.x, m_storedPoint.y);
}

// Finishes whatever the press started. Capture, timer and mode are cleared before the switch, so
// host handlers and editors called from it find the grid idle; the work goes by the saved mode.
void CGridWindow::OnLButtonUpGrid(int x, int y) {
    m_autoScrollReady = 0;
    if (m_mouseMode == 0) return;
    ReleaseGridCapture();
    ::KillTimer(m_hWnd, kAutoScrollTimer);
    const KVGRIDVISIBLE& v = m_def.visible;
    const uint32_t mode = m_mouseMode;
    m_mouseMode = 0;
    switch (mode) {
    case kMouseSelect: {
        if (!HasNoSelection()) NotifySelected();
        if (!m_editorShown) {
            BeginEdit(0, true);
            if (m_activeEditor == m_editors[5]) RedrawCell(m_current.row, m_current.col);
        }
        if (m_editorShown) return;
        if (!IsCellVisible(m_current.row, m_current.col)) return;
        KVGRIDCELL cur = m_current;
        cur.left = cur.top = cur.right = cur.bottom = -1;
        if (!GetCellInfo(&cur, false, false)) return;
        // The button-up notification is for a plain click, so a remaining selection suppresses it,
        // except in a list box.
        if (!HasNoSelection() && !(m_def.style & KVGS_LISTBOX)) return;
        // Here row1 and col1 carry the cell's top and left in pixels, while row2 and col2 carry
        // its row and column numbers.
        m_info.row1 = cur.top;
        m_info.col1 = cur.left;
        m_info.row2 = m_current.row;
        m_info.col2 = m_current.col;
        NotifyHost(KVGN_LBUTTONUP, m_current.row, m_current.col);
        return;
    }
    case kMouseResizeCol: {
        DrawTrackLine(true);
        KVGRIDCOLUMN col = KvGridColumnInitial();
        col.number = m_hit.col;
        // Reads the whole definition first, so that writing it back changes just the width.
        if (!GetColumnInfo(&col)) return;
        // Both edges belong to the column: a left of 40 and a right of 119 give 80.
        col.width = static_cast<int16_t>(m_hit.right - m_hit.left + 1);
        if (!SetColumnDefinition(&col)) return;
        m_info.row1 = 0;
        m_info.col1 = m_info.col2 = m_hit.col;
        m_info.row2 = m_def.rowCount;
        // Points to a local variable, so the host may use it only during the notification.
        m_info.value = reinterpret_cast<intptr_t>(&col);
        m_info.value2 = col.width;
        NotifyHost(KVGN_RESIZED, m_current.row, m_current.col);
        return;
    }
    case kMouseResizeRow: {
        DrawTrackLine(false);
        KVGRIDROW row{};
        row.row = m_hit.row;
        if (!GetRowInfo(&row)) return;
        // Set again so that SetRowHeight gets the row that was hit, whatever GetRowInfo left in
        // the structure.
        row.row = m_hit.row;
        row.height = static_cast<int16_t>(m_hit.bottom - m_hit.top + 1);
        SetRowHeight(&row);
        return;
    }
    case kMouseMoveCols: {
        // Releasing above or below the window cancels the move; OnMouseMoveGrid shows the no-drop
        // cursor there.
        if (y < 0 || y > m_clientH) return;
        KVGRIDCELL first{};
        first.row = 0;
        first.col = v.firstCol;
        first.left = first.top = first.right = first.bottom = -1;
        const int firstLeft = GetCellInfo(&first, false, false) ? first.left : v.left;
        int32_t target;
        KVGRIDCELL c{};
        if (x > v.right)
            target = v.lastCol + 1;
        else if (x <= firstLeft)
            target = v.firstCol;
        else
            target = HitTest(x, 0, &c) ? c.col : v.lastCol + 1;
        // A drop on the moved block itself changes nothing. To the right of it the target goes one
        // further: with columns 2 to 3 selected, a drop on 6 gives 7, while a drop on 1 stays 1.
        if (target >= m_sel.firstCol && target <= m_sel.lastCol) return;
        if (target > m_sel.lastCol) ++target;
        // Copied because the host is called before the move and could change the selection. A
        // negative answer stops the move.
        const int32_t first1 = m_sel.firstCol, last1 = m_sel.lastCol;
        m_info.row1 = m_sel.firstRow;
        m_info.col1 = first1;
        m_info.col2 = last1;
        m_info.row2 = m_def.rowCount;
        m_info.value2 = target;
        if (NotifyHost(KVGN_MOVING, m_current.row, m_current.col) >= 0) MoveColumns(first1, last1, target);
        return;
    }
    case kMouseMoveRows: {
        if (x < 0 || x > m_clientW) return;
        KVGRIDCELL first{};
        first.row = v.firstRow;
        first.col = 0;
        first.left = first.top = first.right = first.bottom = -1;
        const int firstTop = GetCellInfo(&first, false, false) ? first.top : v.top;
        int32_t target;
        KVGRIDCELL c{};
        if (y > v.bottom)
            target = v.lastRow + 1;
        else if (y <= firstTop)
            target = v.firstRow;
        else
            target = HitTest(0, y, &c) ? c.row : v.lastRow + 1;
        if (target >= m_sel.firstRow && target <= m_sel.lastRow) return;
        // Same rule as for columns: a drop below the block is passed on as one row further than
        // the row hit.
        if (target > m_sel.lastRow) ++target;
        const int32_t first1 = m_sel.firstRow, last1 = m_sel.lastRow;
        m_info.row1 = first1;
        m_info.row2 = last1;
        m_info.col1 = m_sel.firstCol;
        m_info.col2 = m_def.colCount;
        m_info.value2 = target;
        if (NotifyHost(KVGN_MOVING, m_current.row, m_current.col) >= 0) MoveRows(first1, last1, target);
        return;
    }
    default:
        return;
    }
}

// The host hears of the double click first and can stop it with a negative answer. The editor
// opens only if the point is on the current cell, so a double click on a header or elsewhere does
// not edit.
void CGridWindow::OnLButtonDblClkGrid(int x, int y) {
    if (m_def.rowCount <= 0 || m_def.colCount <= 0) return;
    m_mouseMode = 0;
    SetInfoMouse(x, y);
    if (NotifyHost(KVGN_LBUTTONDBLCLK, m_current.row, m_current.col) < 0 || m_editorShown) return;
    KVGRIDCELL c{};
    if (HitTest(x, y, &c) && c.row == m_current.row && c.col == m_current.col) BeginEdit(13, false);
}

// row1 and col1 hold pixels here, y in the first and x in the second; row2 and col2 hold the
// current cell.
void CGridWindow::SetInfoMouse(int x, int y) {
    m_info.row1 = y;
    m_info.col1 = x;
    m_info.row2 = m_current.row;
    m_info.col2 = m_current.col;
}

void CGridWindow::OnRButton(uint16_t code, int x, int y) {
    if (HoldsCapture()) return;
    SetInfoMouse(x, y);
    NotifyHost(code, m_current.row, m_current.col);
}

// ---------------------------------------------------------------- keys
void CGridWindow::OnKeyDownGrid(UINT key, UINT repeat, LPARAM lParam) {
    // During a drag only Escape counts, and it cancels resizing and moving but not selecting. The
    // tracking line has to be erased while the mode still tells its direction. With the mode at 0
    // the later button-up does nothing.
    if (HoldsCapture() || m_mouseMode) {
        if (key != VK_ESCAPE) return;
        if (m_mouseMode == kMouseResizeCol || m_mouseMode == kMouseResizeRow)
            DrawTrackLine(m_mouseMode == kMouseResizeCol);
        if (m_mouseMode & (kMouseResizeCol | kMouseResizeRow | kMouseMoveCols | kMouseMoveRows)) {
            m_mouseMode = 0;
            ReleaseGridCapture();
        }
        return;
    }
    if (m_def.rowCount <= 0 || m_def.colCount <= 0) return;
    const int32_t n = repeat ? static_cast<int32_t>(repeat) : 1;
    const KVGRIDVISIBLE& v = m_def.visible;
    int32_t row = m_current.row, col = m_current.col;
    bool shift = Held(VK_SHIFT);
    bool ctrl = Held(VK_CONTROL);
    const bool listBox = (m_def.style & KVGS_LISTBOX) != 0;
    auto notifyKey = [&] {
        SetInfoSelection();
        m_info.value = key;
        m_info.value2 = static_cast<intptr_t>(static_cast<DWORD>(lParam));
        return NotifyHost(KVGN_KEYDOWN, m_current.row, m_current.col);
    };
    // A list box turns the plain left and right arrows into Ctrl+PgUp and Ctrl+PgDn, which page
    // through the columns.
    if (!shift && !ctrl && listBox) {
        if (key == VK_LEFT)
            key = VK_PRIOR, ctrl = true;
        else if (key == VK_RIGHT)
            key = VK_NEXT, ctrl = true;
    }
    const bool tab = key == VK_TAB;
    if (tab) {
        if (listBox) {
            ::SendMessage(::GetParent(m_hWnd), WM_KEYDOWN, key, lParam);
            return;
        }
        col += shift ? -1 : 1;
    }
    if (ctrl && key == 'I') {
        if (notifyKey() < 0 || m_def.ctrlISwitch == 0) return;
        // The scroll to the last row comes first because the new row can be recognised only after
        // the end has been reached.
        if (!m_endOfRowsKnown) ScrollToCell(m_def.rowCount, 1);
        if (IsNewRow(m_def.rowCount)) {
            SetCurrentCell(m_def.rowCount, 1, true, true);
            BeginEdit(13, false);
        }
        return;
    }
    // Extending continues from the corner opposite the current cell. With the current row 3 and
    // rows 3 to 7 selected, it starts at 7; with the current row 7, at 3. On the new row without a
    // selection Shift is dropped and the key acts as if alone.
    if (shift && !tab) {
        if (!HasNoSelection() && m_sel.firstRow >= 0 && m_sel.firstCol >= 0) {
            row = m_sel.firstRow == m_current.row ? m_sel.lastRow : m_sel.firstRow;
            col = m_sel.firstCol == m_current.col ? m_sel.lastCol : m_sel.firstCol;
        } else if (HasNoSelection() && (IsNewRow(m_current.row) || IsPendingNewRow(m_current.row))) {
            shift = false;
        }
    }
    const int32_t kind = m_sel.kind;
    // Shift is ignored for a direction the selection already covers in full, such as up and down
    // when whole columns are selected.
    auto ignoredWith = [&](bool when) { return shift && when; };
    switch (key) {
    case VK_TAB:
        break;
    case VK_SPACE:
        if (ctrl)
            row = 0;
        else if (shift)
            col = 0;
        else
            return;
        // Ctrl+Space selects the column and Shift+Space the row; with both held Ctrl wins. A plain
        // space has already returned and is left to OnCharGrid.
        if (ExtendSelection(row, col) && !HasNoSelection()) NotifySelected();
        return;
    case VK_PRIOR:
        if (ignoredWith(ctrl ? WholeRowsKind(kind) : WholeColumnsKind(kind))) return;
        if (ctrl)
            col = col == m_def.fixedCols + 1 ? 1 : v.firstCol - n * kPageBack;
        else
            row = row == m_def.fixedRows + 1 ? 1 : v.firstRow - n * kPageBack;
        break;
    case VK_NEXT:
        if (ignoredWith(ctrl ? WholeRowsKind(kind) : WholeColumnsKind(kind))) return;
        if (ctrl)
            col = v.lastCol + n * (v.lastCol - v.firstCol + 1);
        else
            row = v.lastRow + n * (v.lastRow - v.firstRow + 1);
        break;
    case VK_UP:
        if (ignoredWith(WholeColumnsKind(kind))) return;
        row = ctrl ? 1 : row - n;
        break;
    case VK_DOWN:
        if (ignoredWith(WholeColumnsKind(kind))) return;
        row = ctrl ? m_def.rowCount : row + n;
        break;
    case VK_LEFT:
        if (ignoredWith(WholeRowsKind(kind))) return;
        col = ctrl ? 1 : col - n;
        break;
    case VK_RIGHT:
        if (ignoredWith(WholeRowsKind(kind))) return;
        col = ctrl ? m_def.colCount : col + n;
        break;
    case VK_HOME:
    case VK_END: {
        if (ignoredWith(ctrl ? WholeColumnsKind(kind) : WholeRowsKind(kind))) return;
        if (!IsCellVisible(m_current.row, m_current.col)) break;
        const bool home = key == VK_HOME;
        // Takes the first stop that lies beyond the current column. With 2 fixed columns, firstCol
        // 10 and the cell in column 14, repeated Home goes to 10, then 3, then 1. End works the
        // same way to the right.
        auto colStep = [&] {
            const int32_t steps[3] = {home ? v.firstCol : v.lastCol, home ? m_def.fixedCols + 1 : m_def.colCount,
                                      home ? 1 : m_def.colCount};
            for (int32_t s : steps)
                if (home ? s < col : s > col) {
                    col = s;
                    return true;
                }
            return false;
        };
        auto rowStep = [&] {
            const int32_t steps[3] = {home ? v.firstRow : v.lastRow, home ? m_def.fixedRows + 1 : m_def.rowCount,
                                      home ? 1 : m_def.rowCount};
            for (int32_t s : steps)
                if (home ? s < row : s > row) {
                    row = s;
                    return true;
                }
            return false;
        };
        // Once the columns have no stop left, the key goes on with the rows; Ctrl reverses the
        // order. With neither left there is nothing to do.
        if (ctrl ? !rowStep() && !colStep() : !colStep() && !rowStep()) return;
        break;
    }
    default:
        // Escape on a changed row is left to OnCharGrid, which cancels the row.
        if (key == VK_ESCAPE && m_rowDirty) return;
        notifyKey();
        return;
    }

    // Limits.
    const bool extending = shift && !tab;
    const int32_t colBefore = col;
    if (col < 1) {
        // Tab wraps to the end of the previous row or the start of the next; other keys stop at
        // the edge. An extended selection of whole rows keeps column 0 so that it stays one of
        // whole rows.
        if (tab && row > 1) {
            --row;
            col = m_def.colCount;
        } else {
            col = extending && WholeRowsKind(kind) ? 0 : 1;
        }
    } else if (col > m_def.colCount) {
        if (tab && row < m_def.rowCount) {
            ++row;
            col = 1;
        } else {
            col = m_def.colCount;
        }
    }
    (void)colBefore;
    // A target past the rows seen so far may lie past the host's end: asking
    // for it first learns the end, so that PgDn, Ctrl+Down and Ctrl+End stop
    // on the last data row there as well, not on the empty new row.
    if (!m_endOfRowsKnown && row > m_current.row && row > m_knownRow) {
        KVGRIDROW probe{};
        probe.row = row;
        GetRowInfo(&probe);
    }
    if (row > m_def.rowCount && m_endOfRowsKnown) row = m_def.rowCount;
    // Only Tab and a plain Down may enter the new row; other keys stop on the row above it.
    if (row != m_current.row && IsNewRow(row) && !(tab || (key == VK_DOWN && !ctrl && !shift))) --row;
    if (row < 1) row = extending && WholeColumnsKind(kind) ? 0 : 1;

    // Past the start or the end of what shows.
    const bool plain = !shift && !ctrl;
    // The host is asked before leaving the visible block, and only from its first or last cell,
    // that is, when both row and column are at the corner. A negative answer keeps the current
    // cell where it is.
    if (m_current.row == v.firstRow && m_current.col == v.firstCol &&
        (((key == VK_UP || key == VK_LEFT) && plain) || (tab && shift))) {
        SetInfoVisibleBlock();
        if (NotifyHost(KVGN_KEYPASTSTART, m_current.row, m_current.col) < 0) return;
    }
    if (m_current.row == v.lastRow && m_current.col == v.lastCol &&
        (key == VK_TAB || key == VK_DOWN || key == VK_RIGHT) && plain) {
        SetInfoVisibleBlock();
        if (NotifyHost(KVGN_KEYPASTEND, m_current.row, m_current.col) < 0) return;
    }

    if (extending) {
        if (ExtendSelection(row, col) && !HasNoSelection())
            NotifySelected();
        else
            SetCurrentCell(row ? row : m_current.row, col ? col : m_current.col, true, true);
    } else {
        // Leaving the new row by a plain Down, or by Tab when no cell is left to go to, commits it
        // and moves to the row after. If the commit fails, the current cell stays.
        if (IsNewRow(row) && row == m_current.row && ((key == VK_DOWN && plain) || (tab && col == m_current.col))) {
            if (!CommitNewRow()) return;
            ++row;
            if (tab) col = 1;
        }
        SetCurrentCell(row, col, true, true);
    }
    if (listBox) NotifySelected();
}

// The navigation keys are not reported, just as OnKeyDownGrid acts on them without a KVGN_KEYDOWN.
// Space with Shift or Ctrl is left out too, having already made a selection.
void CGridWindow::OnKeyUpGrid(UINT key, LPARAM lParam) {
    const bool shift = Held(VK_SHIFT), ctrl = Held(VK_CONTROL);
    switch (key) {
    case VK_TAB:
        if (ctrl) ::SendMessage(m_hWnd, WM_KEYDOWN, VK_TAB, lParam);
        if (!(m_def.style & KVGS_LISTBOX)) return;
        break;
    case VK_SPACE:
        if (shift || ctrl) return;
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        return;
    default:
        break;
    }
    SetInfoSelection();
    m_info.value = key;
    m_info.value2 = static_cast<intptr_t>(static_cast<DWORD>(lParam));
    NotifyHost(KVGN_KEYUP, m_current.row, m_current.col);
}

void CGridWindow::OnCharGrid(UINT ch, LPARAM lParam) {
    if (m_def.rowCount <= 0 || m_def.colCount <= 0) return;
    // The flag is cleared before the redraw and the notification, so both see the row as
    // unchanged. The row marker is repainted separately only when there was no pending row to
    // cancel.
    if (ch == VK_ESCAPE && m_rowDirty) {
        m_rowDirty = 0;
        RedrawRow(m_current.row);
        NotifyHost(KVGN_CANCELROW, m_current.row, m_current.col);
        if (!CancelPendingRow()) RepaintRowMarker();
        return;
    }
    // Tab was already handled as a key press, and characters count only while the grid itself has
    // the focus.
    if (ch == '\t' || ::GetFocus() != m_hWnd) return;
    if (ch == ' ' && (Held(VK_SHIFT) || Held(VK_CONTROL))) return;
    SetInfoSelection();
    m_info.value = ch;
    m_info.value2 = static_cast<intptr_t>(static_cast<DWORD>(lParam));
    if (NotifyHost(KVGN_CHAR, m_current.row, m_current.col) < 0) return;
    // The typed character is handed to the editor's opening call, unless the host refused it
    // above.
    BeginEdit(ch, false);
}

void CGridWindow::OnSysKey(uint16_t code, WPARAM wParam, LPARAM lParam) {
    SetInfoSelection();
    m_info.value = wParam;
    // The cast to DWORD keeps the low 32 bits, so where intptr_t is 64 bits wide a set bit 31 does
    // not make value2 negative.
    m_info.value2 = static_cast<intptr_t>(static_cast<DWORD>(lParam));
    NotifyHost(code, m_current.row, m_current.col);
}

}  // namespace kvgrid
