// The current cell and the selection: moving the current cell with the host's
// say (veto and redirect), extending and toggling the selection, the stored
// column ranges of a multiple selection, and repainting only what changed.
#include <algorithm>

#include "grid_cellcombo.h"
#include "grid_window.h"
#include "win/gdi.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// Masks for a kind built up by OR-ing, as ExtendSelection does. A kind with both bits set takes
// whole rows and whole columns, so its block starts at row 0 and column 0.
constexpr int32_t kKindRowsBit = 0x2;
constexpr int32_t kKindColumnsBit = 0x4;

// Exact matches, where the masks above test a single bit and so also accept a combined kind.
bool WholeRows(int32_t kind) { return kind == kGridSelRows; }
bool WholeColumns(int32_t kind) { return kind == kGridSelColumns; }

}  // namespace

// ---------------------------------------------------------------- what is selected
bool CGridWindow::IsInBlock(int32_t row, int32_t col) const {
    // ToggleSelection and the '*' command set the bounds to -1 but keep the kind, so the kind
    // alone does not prove that there is a block.
    if (m_sel.kind == kGridSelNone || m_sel.firstRow < 0 || m_sel.firstCol < 0) return false;
    // A bound of 0 reaches from the header on, over the whole count.
    const int32_t lastRow = m_sel.firstRow == 0 ? m_def.rowCount : m_sel.lastRow;
    const int32_t lastCol = m_sel.firstCol == 0 ? m_def.colCount : m_sel.lastCol;
    // With firstRow 0, columns 3 to 5 and a rowCount of 100, this accepts rows 0 to 100 of those
    // three columns, header included.
    return row >= m_sel.firstRow && row <= lastRow && col >= m_sel.firstCol && col <= lastCol;
}

bool CGridWindow::IsInBlockOrRanges(int32_t row, int32_t col) const {
    if (IsInBlock(row, col)) return true;
    // The stored ranges hold columns only and count only while the kind is whole columns; the row
    // plays no part in the test.
    if (!(m_def.style & KVGS_MULTISEL) || !WholeColumns(m_sel.kind)) return false;
    return std::any_of(m_ranges.begin(), m_ranges.end(),
                       [&](const GridRangeRecord& r) { return col >= r.firstCol && col <= r.lastCol; });
}

bool CGridWindow::IsCellSelected(int32_t row, int32_t col) {
    if (IsInBlockOrRanges(row, col)) return true;
    if ((m_def.style & KVGS_MULTISEL) && WholeRows(m_sel.kind) && row > 0) {
        // The host keeps which rows are selected, in its row records.
        KVGRIDROW r{};
        r.row = row;
        // A failed lookup counts as not selected. The kind is tested first, so the host's flags
        // have no effect unless whole rows are being selected.
        return GetRowInfo(&r) && (r.flags & KVGRF_SELECTED) == KVGRF_SELECTED;
    }
    return false;
}

void CGridWindow::ClearSelection() {
    // The block and the ranges are emptied before the host is told, so a handler that asks for the
    // selection finds none. The row flags the host keeps are not changed here; it hears of the
    // clearing only through this notice.
    m_sel = SelectionBlock{};
    m_ranges.clear();
    NotifyHost(KVGN_SELCLEARED, -1, -1);
}

void CGridWindow::ClearSelectionAndRepaint() {
    if (HasNoSelection()) return;
    RECT rc;
    // The rectangle has to be worked out while m_sel still holds the block. Selected rows kept by
    // the host and stored ranges may lie anywhere, so they need the whole window, as does a block
    // that yields no rectangle.
    if (((m_def.style & KVGS_MULTISEL) && WholeRows(m_sel.kind)) || !m_ranges.empty() || !GetBlockRect(m_sel, &rc))
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    else
        ::InvalidateRect(m_hWnd, &rc, FALSE);
    ClearSelection();
}

// ---------------------------------------------------------------- block rectangles
bool CGridWindow::GetBlockRect(const SelectionBlock& b, RECT* rc) {
    if (b.kind == kGridSelNone || b.firstRow < 0 || b.firstCol < 0) return false;
    const KVGRIDVISIBLE& v = m_def.visible;
    int32_t firstRow = b.firstRow, lastRow = b.firstRow == 0 ? m_def.rowCount : b.lastRow;
    int32_t firstCol = b.firstCol, lastCol = b.firstCol == 0 ? m_def.colCount : b.lastCol;
    // A start that has scrolled away moves to the first visible row, but one inside the fixed rows
    // stays. With 1 fixed row and row 20 the first visible, a block of rows 5 to 30 starts at 20.
    if (firstRow > m_def.fixedRows && firstRow < v.firstRow) firstRow = v.firstRow;
    // An end beyond the visible rows is cut to one row past the last of them; the min further down
    // keeps that within the grid.
    if (lastRow > v.lastRow) lastRow = v.lastRow + 1;
    if (firstCol > m_def.fixedCols && firstCol < v.firstCol) firstCol = v.firstCol;
    if (lastCol > v.lastCol) lastCol = v.lastCol + 1;
    // A block scrolled wholly out of view ends up reversed: rows 5 to 8 with row 20 the first
    // visible become 20 to 8.
    if (lastRow < firstRow || lastCol < firstCol) return false;
    // The -1 edges mark a cell with no position yet, so a lookup counts only if it succeeds and
    // also fills in left and top.
    auto cellRect = [&](int32_t row, int32_t col, KVGRIDCELL* c) {
        *c = KVGRIDCELL{};
        c->row = row;
        c->col = col;
        c->left = c->top = c->right = c->bottom = -1;
        return GetCellInfo(c, false, false) && c->left != -1 && c->top != -1;
    };
    KVGRIDCELL first, last;
    if (!cellRect(firstRow, firstCol, &first)) return false;
    if (!cellRect(std::min(lastRow, m_def.rowCount), std::min(lastCol, m_def.colCount), &last)) {
        // The far corner lies beyond the window: the block reaches its edge.
        last.right = static_cast<int16_t>(m_clientW);
        last.bottom = static_cast<int16_t>(m_clientH);
    }
    // A block that starts at the header starts at the window's own edge.
    rc->left = firstCol == 0 ? 0 : first.left;
    rc->top = firstRow == 0 ? 0 : first.top;
    // The right and bottom edges of a RECT lie outside it, hence the + 1, and one more where the
    // grid draws no lines: a last.right of 120 gives 121, or 122 with KVGS_NOVERTLINES.
    rc->right = static_cast<int16_t>(last.right + 1 + ((m_def.style & KVGS_NOVERTLINES) ? 1 : 0));
    rc->bottom = static_cast<int16_t>(last.bottom + 1 + ((m_def.style & KVGS_NOHORZLINES) ? 1 : 0));
    return true;
}

void CGridWindow::InvalidateBlockChange(const SelectionBlock& oldBlock, const SelectionBlock& newBlock) {
    RECT a{}, b{};
    const bool hasOld = GetBlockRect(oldBlock, &a);
    const bool hasNew = GetBlockRect(newBlock, &b);
    // No rectangle for the new block leaves nothing to compare with, so the whole window is
    // repainted; with only the old one lacking, the new block is enough.
    if (!hasNew) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    if (!hasOld) {
        ::InvalidateRect(m_hWnd, &b, FALSE);
        return;
    }
    // Only the difference: the union less the intersection, keeping whatever
    // was waiting to be painted before.
    HRGN pending = CreateRectRgn(0, 0, 0, 0);
    ::GetUpdateRgn(m_hWnd, pending, FALSE);
    HRGN ra = CreateRectRgnIndirect(&a);
    HRGN rb = CreateRectRgnIndirect(&b);
    HRGN change = CreateRectRgn(0, 0, 0, 0);
    // Growing a block from columns 2 to 4 to columns 2 to 5 over the same rows leaves just column
    // 5 in the region.
    CombineRgn(change, ra, rb, RGN_XOR);
    ::InvalidateRgn(m_hWnd, change, FALSE);
    ::InvalidateRgn(m_hWnd, pending, FALSE);
    // InvalidateRgn does not take over the regions it is given, so all four are still owned here
    // and must be deleted.
    for (HRGN r : {pending, ra, rb, change}) DeleteObject(r);
}

// ---------------------------------------------------------------- the current cell
int CGridWindow::AddPendingRow() {
    // There is at most one pending row at a time; a second call changes nothing and returns 0.
    if (m_newRowPending) return 0;
    m_newRowPending = 1;
    // The count must grow before Totals is called, so that the scroll sizes take in the added row.
    ++m_def.rowCount;
    RECT band{0, static_cast<int16_t>(m_def.visible.bottom - m_def.rowHeight), static_cast<int16_t>(m_clientW + 1),
              static_cast<int16_t>(m_clientH + 1)};
    ::InvalidateRect(m_hWnd, &band, TRUE);
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
    return 1;
}

int CGridWindow::CommitNewRow() {
    // Taking the empty new row itself into use makes a fresh one below it;
    // the row being added already has one.
    const bool extend = IsNewRow(m_current.row);
    if (!extend && !IsPendingNewRow(m_current.row)) return 0;
    // A negative answer is the host's refusal. SetCurrentCell then gives up its move, and the row
    // stays pending.
    if (NotifyHost(KVGN_COMMITNEWROW, -1, -1) < 0) return 0;
    if (IsCellNearVisible(m_current.row, m_def.visible.firstCol)) {
        // The lookup works on a copy, so the edges held in m_current are not disturbed.
        KVGRIDCELL cell = m_current;
        cell.left = cell.top = cell.right = cell.bottom = -1;
        if (!GetCellInfo(&cell, false, false)) {
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
            return 0;
        }
        // The band runs from just above the committed row to the bottom of the window, as a row
        // may appear below it.
        RECT band{0, static_cast<int16_t>(cell.top - 1), static_cast<int16_t>(m_clientW + 1),
                  static_cast<int16_t>(m_clientH + 1)};
        ::InvalidateRect(m_hWnd, &band, TRUE);
    }
    m_rowDirty = 0;
    m_newRowPending = 0;
    if (extend) {
        ++m_def.rowCount;
        ScrollPoint total = Totals();
        SetScrollSizes(&total, nullptr, nullptr);
    }
    return 1;
}

// Moves the current cell in a fixed order: check the target, close any editor, commit a pending
// row, ask the host, repaint the old cell, scroll, store the new cell, tell the host. Each step
// before the repaint can still stop the move, and the result is then 0. With notify false the host
// is not asked about the move or told of it; with select false an existing selection is not
// cleared.
int CGridWindow::SetCurrentCell(int32_t row, int32_t col, bool notify, bool select) {
    // Row 0 and column 0 are headers and never become current. The upper bound for rows waits for
    // the next test, since rowCount may not be final yet.
    if (m_def.rowCount <= 0 || m_def.colCount <= 0 || row < 1 || col < 1 || col > m_def.colCount) return 0;
    if (m_endOfRowsKnown && row > m_def.rowCount) return 0;
    if (!m_endOfRowsKnown && row > m_current.row && row > m_knownRow) {
        // The target may lie past the host's end, which asking reveals.
        KVGRIDROW r{};
        r.row = row;
        GetRowInfo(&r);
        // GetRowInfo is called for its effect on rowCount, not for its result. If the host turns
        // out to end at row 50, a request for row 80 becomes row 50.
        row = std::min(row, m_def.rowCount);
        if (m_def.rowCount <= 0) {
            m_current.row = m_current.col = kGridNoCell;
            return 0;
        }
    }
    // The in-cell combo hands its value back itself; the other editors do as
    // the focus leaves them.
    const bool comboOpen = m_activeEditor && m_activeEditor == m_editors[5] && m_cellCombo;
    // A combo that will not end its edit keeps the current cell where it is; staying on the same
    // cell does not close it.
    if (comboOpen && (row != m_current.row || col != m_current.col) && !m_cellCombo->EndEdit()) return 0;
    if (!comboOpen && (m_rowDirty || m_newRowPending || m_editorShown)) {
        // Taking the focus back ends an open edit.
        if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
        // SetFocus sends the focus messages before it returns, so a flag still set here means the
        // edit did not end, and the move is dropped.
        if (m_editorShown) return 0;
    }
    const int32_t oldRow = m_current.row;
    const int32_t oldCol = m_current.col;
    // Only a change of row commits the pending row; moving between its columns leaves it pending.
    if (row != oldRow && IsPendingNewRow(oldRow) && !CommitNewRow()) return 0;

    if (row == oldRow && col == oldCol) {
        if (m_def.style & KVGS_LISTBOX) {
            if (HasNoSelection()) {
                m_info.row1 = m_info.row2 = row;
                m_info.col1 = m_info.col2 = col;
                NotifyHost(KVGN_SELCHANGED, m_def.visible.firstRow, m_def.visible.firstCol);
            }
            EnsureVisible(row, col);
            if (select) ClearSelectionAndRepaint();
            ExtendSelection(row, col);
            return 1;
        }
        // If the same cell is out of sight, control goes on below so that EnsureVisible can bring
        // it back; with notify set, the host is asked in that case too.
        if (IsCellVisible(row, col)) {
            if (select && !HasNoSelection()) {
                ClearSelectionAndRepaint();
                PaintCurrentCellNow(false);
            }
            return 1;
        }
    }

    // m_info is the record shared with the host and is overwritten by each question, so a veto has
    // to put the old contents back.
    const KVGRIDINFO savedInfo = m_info;
    if (notify && oldRow > 0 && oldCol > 0) {
        auto ask = [&](uint16_t code) {
            m_info.row1 = oldRow;
            m_info.col1 = oldCol;
            m_info.row2 = row;
            m_info.col2 = col;
            m_info.value2 = m_rowDirty;
            if (NotifyHost(code, m_def.visible.firstRow, m_def.visible.firstCol) < 0) return false;
            // The host may send the move elsewhere inside the grid.
            if (m_info.row2 >= 1 && m_info.row2 <= m_def.rowCount && m_info.col2 >= 1 &&
                m_info.col2 <= m_def.colCount) {
                // row and col are captured by reference, so a redirect changes the target for
                // everything that follows. An answer outside the grid is ignored and the earlier
                // target stays.
                row = m_info.row2;
                col = m_info.col2;
            }
            return true;
        };
        if (!ask(KVGN_CELLCHANGING)) {
            m_info = savedInfo;
            return 0;
        }
        // Tested after the first question, so a redirect there into another row also raises
        // KVGN_ROWCHANGING, and one back to the old row skips it.
        if (row != oldRow) {
            if (!ask(KVGN_ROWCHANGING)) {
                m_info = savedInfo;
                return 0;
            }
            m_rowDirty = 0;
        }
    }
    if (m_activeEditor && m_activeEditor == m_editors[5]) {
        m_editorShown = 0;
        if (m_cellCombo) m_cellCombo->Hide();
    }
    // Taken only now, when the host can no longer redirect the move.
    const bool rowChanges = row != oldRow;
    // m_current still names the old cell here, so this paints the cell being left; the new one is
    // painted near the end.
    if (HasNoSelection()) {
        if (m_def.style & KVGS_LISTBOX)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        else
            PaintCurrentCellNow(rowChanges);
    } else if (select) {
        if (m_def.style & KVGS_LISTBOX) {
            if (rowChanges) ClearSelectionAndRepaint();
        } else {
            if (!WholeRows(m_sel.kind)) PaintCurrentCellNow(rowChanges);
            ClearSelectionAndRepaint();
        }
    }
    EnsureVisible(row, col);
    m_current.row = row;
    m_current.col = col;
    m_current.left = m_current.top = m_current.right = m_current.bottom = -1;
    if (notify) {
        // The roles are now reversed: row1 and col1 hold the new cell and row2 and col2 the old
        // one, while the questions above had them the other way round.
        m_info.row1 = row;
        m_info.col1 = col;
        m_info.row2 = oldRow;
        m_info.col2 = oldCol;
        if (rowChanges) NotifyHost(KVGN_SELCHANGED, m_def.visible.firstRow, m_def.visible.firstCol);
        NotifyHost(KVGN_CELLCHANGED, m_def.visible.firstRow, m_def.visible.firstCol);
    }
    if (IsNewRow(m_current.row) && rowChanges) {
        KVGRIDCELL copy = m_current;
        SetInfoVisibleBlock();
        // The host gets a pointer to a local copy, which is valid only during this call.
        m_info.value = reinterpret_cast<intptr_t>(&copy);
        if (NotifyHost(KVGN_ENTERNEWROW, -1, -1) >= 0) {
            m_rowDirty = 1;
            RedrawRow(m_current.row);
            AddPendingRow();
        }
    }
    // ExtendSelection will not start a selection from such a row, so a mouse drag in progress is
    // ended here.
    if ((IsNewRow(m_current.row) || IsPendingNewRow(m_current.row)) && m_capture) {
        m_capture = 0;
        if (::GetCapture() == m_hWnd) ReleaseCapture();
    }
    if (!(m_def.style & KVGS_LISTBOX) && HasNoSelection()) {
        PaintCurrentCellNow(rowChanges);
    } else if (select && oldRow > 0 && oldCol > 0) {
        ExtendSelection(m_current.row, m_current.col);
    }
    return 1;
}

// ---------------------------------------------------------------- extending the selection
int CGridWindow::ExtendSelection(int32_t r, int32_t c) {
    // The current cell is the fixed corner and (r, c) the moving one; a 0 stands for the header
    // and selects whole columns or rows. With the current cell at (4, 2), (7, 5) gives rows 4 to 7
    // of columns 2 to 5.
    if (r < 0 || c < 0) return 0;
    c = std::min(c, m_def.colCount);
    if (m_endOfRowsKnown && r > 0) {
        // The empty new row is never selected: the row above it is.
        r = std::min(r, m_def.rowCount);
        if (IsNewRow(r)) --r;
        // If the empty new row is the only row, r has just dropped to 0, which would otherwise be
        // taken for the header.
        if (r < 1) return 0;
    } else if (r > m_current.row && r > m_knownRow) {
        KVGRIDROW rec{};
        rec.row = r;
        GetRowInfo(&rec);
        r = std::min(r, m_def.rowCount);
    }
    if (m_def.style & KVGS_LISTBOX) c = 0;
    if (c == 0 && (m_def.style & KVGS_NOROWSEL)) return 0;
    if (r == 0 && (m_def.style & KVGS_NOCOLSEL)) return 0;
    // Only starting a block of cells is barred; picks in the headers have r or c at 0 and pass.
    if ((m_def.style & KVGS_NOBLOCKSEL) && r > 0 && c > 0 && HasNoSelection()) return 0;

    SelectionBlock old = m_sel;
    if (HasNoSelection() || m_sel.firstRow == -1 || m_sel.firstCol == -1) {
        if (HasNoSelection() && r == m_current.row && c == m_current.col) return 1;
        if (IsNewRow(m_current.row) || IsPendingNewRow(m_current.row)) return 0;
        if (HasNoSelection() && !(m_def.style & KVGS_LISTBOX)) PaintCurrentCellNow(false);
    }
    // The bits add up for as long as the selection lasts. Whole columns stay whole columns when
    // the pointer moves down into the cells, and reaching column 0 as well adds the rows.
    int32_t kind = HasNoSelection() ? kGridSelBlock : m_sel.kind;
    if (r == 0) kind |= kGridSelColumns;
    if (c == 0) kind |= kGridSelRows;
    SelectionBlock next;
    next.kind = kind;
    const int32_t lastDataRow = m_def.rowCount - (IsNewRow(m_def.rowCount) ? 1 : 0);
    if (kind & kKindColumnsBit) {
        next.firstRow = 0;
        next.lastRow = lastDataRow;
    } else {
        next.firstRow = std::min(m_current.row, r);
        next.lastRow = std::max(m_current.row, r);
    }
    if (kind & kKindRowsBit) {
        next.firstCol = 0;
        next.lastCol = m_def.colCount;
    } else {
        next.firstCol = std::min(m_current.col, c);
        next.lastCol = std::max(m_current.col, c);
    }
    // A pick in a header must not scroll the other way, so the first visible row or column stands
    // in for the 0.
    const int32_t seeRow = (kind & kKindColumnsBit) && r == 0 ? m_def.visible.firstRow : r;
    const int32_t seeCol = (kind & kKindRowsBit) && c == 0 ? m_def.visible.firstCol : c;
    if (!EnsureVisible(std::max(seeRow, 1), std::max(seeCol, 1))) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    }
    if (!HasNoSelection() && next.firstRow == m_sel.firstRow && next.lastRow == m_sel.lastRow &&
        next.firstCol == m_sel.firstCol && next.lastCol == m_sel.lastCol && next.kind == m_sel.kind)
        return 1;
    if (!(m_def.style & (KVGS_EXTENDSEL | KVGS_MULTISEL))) {
        // One whole column or row: the end that is not the current one.
        if (WholeColumns(kind) && next.firstCol != next.lastCol) {
            // With column 3 current and column 5 picked, the range 3 to 5 shrinks to 5 alone, and
            // the current cell then follows it there.
            const int32_t keep = next.firstCol == m_current.col ? next.lastCol : next.firstCol;
            next.firstCol = next.lastCol = keep;
        }
        if (WholeRows(kind) && next.firstRow != next.lastRow) {
            const int32_t keep = next.firstRow == m_current.row ? next.lastRow : next.firstRow;
            next.firstRow = next.lastRow = keep;
        }
        if ((WholeColumns(kind) && next.firstCol != m_current.col) ||
            (WholeRows(kind) && next.firstRow != m_current.row)) {
            ClearSelectionAndRepaint();
            // m_sel is set before the current cell moves, and select is passed as false, so
            // SetCurrentCell neither clears the new selection nor calls back into this method.
            m_sel = next;
            InvalidateBlockChange(SelectionBlock{}, next);
            SetCurrentCell(WholeRows(kind) ? next.firstRow : std::max(m_current.row, 1),
                           WholeColumns(kind) ? next.firstCol : std::max(m_current.col, 1), true, false);
            return 1;
        }
    }
    InvalidateBlockChange(old, next);
    m_sel = next;
    // UpdateWindow has the window painted before it returns, so m_sel must already hold the new
    // block.
    if (kind == kGridSelBlock || (m_def.style & (KVGS_EXTENDSEL | KVGS_MULTISEL))) ::UpdateWindow(m_hWnd);
    return 1;
}

int CGridWindow::ToggleSelection(int32_t r, int32_t c) {
    if (m_def.style & KVGS_LISTBOX) c = 0;
    const bool multi = (m_def.style & KVGS_MULTISEL) != 0;
    // Toggling means something only for a further whole row or column of the kind already
    // selected. Anything else starts a new selection, where a 0 keeps the current row or column.
    if (!(multi && ((c == 0 && WholeRows(m_sel.kind)) || (r == 0 && WholeColumns(m_sel.kind))))) {
        SetCurrentCell(r ? r : m_current.row, c ? c : m_current.col, true, true);
        return ExtendSelection(r, c);
    }
    // The block is about to be dropped, so its columns are saved among the ranges first. For whole
    // rows this stores nothing.
    if (m_sel.firstRow >= 0 && m_sel.firstCol >= 0)
        AddColumnRange(m_sel.firstRow, m_sel.firstCol, m_sel.lastRow, m_sel.lastCol, m_sel.kind);
    // Must be read before the bounds become -1: a block of rows is not saved above, so afterwards
    // its rows would no longer count through the block.
    const bool wasSelected = IsCellSelected(r, c);
    SetCurrentCell(r ? r : m_current.row, c ? c : m_current.col, true, false);
    // The kind stays, because the stored ranges and the host's row flags count only while it
    // matches.
    m_sel.firstRow = m_sel.lastRow = m_sel.firstCol = m_sel.lastCol = -1;
    if (!wasSelected) return ExtendSelection(r, c);
    const int rc = RemoveRange(r, c, r, c, m_sel.kind);
    if (m_capture) {
        m_capture = 0;
        if (::GetCapture() == m_hWnd) ReleaseCapture();
    }
    return rc;
}

// ---------------------------------------------------------------- stored ranges
int CGridWindow::AddColumnRange(int32_t, int32_t col1, int32_t, int32_t col2, int32_t kind) {
    if (WholeRows(kind)) return 1;  // the host keeps which rows are selected
    if (!WholeColumns(kind)) return 0;
    col1 = std::max(col1, 0);
    col2 = std::min(col2, m_def.colCount);
    if (col2 < col1) return 0;
    GridRangeRecord add{col1, col2};
    auto it = m_ranges.begin();
    for (; it != m_ranges.end(); ++it) {
        // The ranges are kept in order, apart from each other and never touching. The + 1 and - 1
        // join neighbours too: adding 5 to 6 to a stored 2 to 4 gives 2 to 6.
        if (it->lastCol + 1 >= add.firstCol && it->firstCol - 1 <= add.lastCol) {
            it->firstCol = std::min(it->firstCol, add.firstCol);
            it->lastCol = std::max(it->lastCol, add.lastCol);
            auto next = it + 1;
            // The widened range may now reach those after it: with 2 to 4 and 8 to 9 stored,
            // adding 5 to 7 first gives 2 to 7, then takes in the next for a single 2 to 9.
            while (next != m_ranges.end() && next->firstCol - 1 <= it->lastCol) {
                it->lastCol = std::max(it->lastCol, next->lastCol);
                next = m_ranges.erase(next);
            }
            return 1;
        }
        if (it->firstCol > add.lastCol) break;
    }
    // The loop stopped at the first range lying beyond the new one, or at the end, so inserting
    // here keeps the order.
    m_ranges.insert(it, add);
    return 1;
}

int CGridWindow::RemoveRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t kind) {
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    // Neither the empty new row nor a pending one counts as selectable, so the end is drawn back
    // by each that is present.
    row2 = std::min(row2, m_def.rowCount - (IsNewRow(m_def.rowCount) ? 1 : 0) - (m_newRowPending ? 1 : 0));
    col2 = std::min(col2, m_def.colCount);
    if (WholeRows(kind)) {
        if (row2 < row1) return 0;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        // Whole rows are not stored here, so the removal consists of this notice, from which the
        // host must clear its own flags.
        m_info.row1 = row1;
        m_info.col1 = 0;
        m_info.row2 = row2;
        m_info.col2 = m_def.colCount;
        m_info.value2 = kGridSelRows;
        NotifyHost(KVGN_RANGEREMOVED, -1, -1);
        return 1;
    }
    if (!WholeColumns(kind) || col2 < col1) return 0;
    std::vector<GridRangeRecord> kept;
    for (const GridRangeRecord& r : m_ranges) {
        if (r.lastCol < col1 || r.firstCol > col2) {
            kept.push_back(r);
            continue;
        }
        // A range that sticks out on both sides is split: taking 4 to 6 out of 2 to 9 leaves 2 to
        // 3 and 7 to 9, still in order.
        if (r.firstCol < col1) kept.push_back({r.firstCol, col1 - 1});
        if (r.lastCol > col2) kept.push_back({col2 + 1, r.lastCol});
    }
    m_ranges = std::move(kept);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    m_info.row1 = 0;
    m_info.col1 = col1;
    m_info.row2 = m_def.rowCount;
    m_info.col2 = col2;
    m_info.value2 = kGridSelColumns;
    NotifyHost(KVGN_RANGEREMOVED, -1, -1);
    return 1;
}

std::vector<GridRangeRecord> CGridWindow::MergedRanges() const {
    // The stored column ranges in order, with the block merged in at its place.
    std::vector<GridRangeRecord> merged;
    // With no block, or one that starts at column 0, the stored ranges are the answer as they
    // stand.
    if (!(m_sel.firstCol > 0 && m_sel.lastCol >= m_sel.firstCol)) return m_ranges;
    GridRangeRecord block{m_sel.firstCol, m_sel.lastCol};
    for (const GridRangeRecord& r : m_ranges) {
        // The block grows as it absorbs ranges: 3 to 5 with 1 to 2 and 6 to 8 stored ends as 1 to
        // 8. One pass is enough because the stored ranges are in order and never touch one
        // another.
        if (r.lastCol + 1 >= block.firstCol && r.firstCol - 1 <= block.lastCol) {
            block.firstCol = std::min(block.firstCol, r.firstCol);
            block.lastCol = std::max(block.lastCol, r.lastCol);
        } else {
            merged.push_back(r);
        }
    }
    merged.push_back(block);
    std::sort(merged.begin(), merged.end(),
              [](const GridRangeRecord& a, const GridRangeRecord& b) { return a.firstCol < b.firstCol; });
    return merged;
}

int CGridWindow::GetRangeAt(int32_t n, KVGRIDINFO* out) {
    const std::vector<GridRangeRecord> merged = MergedRanges();
    // n counts from 1; outside the range the result is 0 and out is left untouched.
    if (n < 1 || n > static_cast<int32_t>(merged.size())) return 0;
    const GridRangeRecord& r = merged[static_cast<size_t>(n - 1)];
    out->row1 = 0;
    out->col1 = r.firstCol;
    out->row2 = m_def.rowCount - (IsNewRow(m_def.rowCount) ? 1 : 0);
    out->col2 = r.lastCol;
    out->value2 = kGridSelColumns;
    return 1;
}

int32_t CGridWindow::GetSelectionCount() {
    if (HasNoSelection()) return 0;
    if (!(m_def.style & KVGS_MULTISEL) || m_sel.kind == kGridSelBlock) return 1;
    // The host keeps the selected rows of a multiple selection, so they cannot be counted here and
    // GetSelectionRange reports none either.
    if (WholeRows(m_sel.kind)) return 0;
    if (m_sel.kind == kGridSelAll) return 1;
    if (m_ranges.empty()) return 1;
    return static_cast<int32_t>(MergedRanges().size());
}

int CGridWindow::GetSelectionRange(KVGRIDINFO* info) {
    // value2 carries the number of the wanted range in and the kind of selection out.
    const int32_t n = static_cast<int32_t>(info->value2);
    if (HasNoSelection() || n == 0) return 0;
    if ((m_def.style & KVGS_MULTISEL) && WholeRows(m_sel.kind)) return 0;
    if (m_ranges.empty()) {
        if (n != 1) return 0;
        info->row1 = m_sel.firstRow;
        info->col1 = m_sel.firstCol;
        info->row2 = m_sel.lastRow;
        info->col2 = m_sel.lastCol;
        info->value2 = m_sel.kind;
        return 1;
    }
    // Merging the block adds at most one range to those stored. This is only an upper limit;
    // GetRangeAt checks n against the merged list.
    if (n > static_cast<int32_t>(m_ranges.size()) + 1) return 0;
    return GetRangeAt(n, info);
}

// ---------------------------------------------------------------- the selection command
int CGridWindow::SelectionCommand(const KVGRIDINFO* i) {
    // The low byte of value2 is the command: '+' clears, ')' selects, '*' removes.
    const char command = static_cast<char>(i->value2 & 0xFF);
    const bool multi = (m_def.style & KVGS_MULTISEL) != 0;
    switch (command) {
    case '+':
        ClearSelectionAndRepaint();
        return 1;
    case ')': {
        // With no starting corner given, the selection extends from the current cell.
        if (i->row1 == 0 && i->col1 == 0) return ExtendSelection(i->row2, i->col2);
        for (int32_t v : {i->row1, i->row2})
            if (v < 0 || v > m_def.rowCount) return 0;
        for (int32_t v : {i->col1, i->col2})
            if (v < 0 || v > m_def.colCount) return 0;
        // Column 0 is tested first; both being 0 was dealt with above, so the kind is never
        // ambiguous.
        const int32_t kind = i->col1 == 0 ? kGridSelRows : i->row1 == 0 ? kGridSelColumns : kGridSelBlock;
        if (!(m_def.style & (KVGS_EXTENDSEL | KVGS_MULTISEL))) {
            if (kind == kGridSelRows && i->row1 != i->row2) return 0;
            if (kind == kGridSelColumns && i->col1 != i->col2) return 0;
        }
        if (multi && (WholeRows(kind) || WholeColumns(kind)) && kind == m_sel.kind)
            return AddColumnRange(i->row1, i->col1, i->row2, i->col2, kind);
        // The first corner becomes the current cell, from which ExtendSelection then reaches to
        // the second.
        SetCurrentCell(i->row1 ? i->row1 : m_current.row, i->col1 ? i->col1 : m_current.col, true, true);
        return ExtendSelection(i->row2, i->col2);
    }
    case '*': {
        // Without a multiple selection of whole rows or columns there is no part to take out, so
        // everything is cleared.
        if ((i->row1 == 0 && i->col1 == 0) || !multi || !(WholeRows(m_sel.kind) || WholeColumns(m_sel.kind))) {
            ClearSelectionAndRepaint();
            return 1;
        }
        if (WholeRows(m_sel.kind) && (i->row1 == 0 || i->row2 == 0)) return 0;
        if (WholeColumns(m_sel.kind) && (i->col1 == 0 || i->col2 == 0)) return 0;
        // RemoveRange cuts only the stored ranges, so the block has to join them first or its
        // columns would escape the removal.
        if (m_sel.firstRow >= 0 && m_sel.firstCol >= 0) {
            AddColumnRange(m_sel.firstRow, m_sel.firstCol, m_sel.lastRow, m_sel.lastCol, m_sel.kind);
            m_sel.firstRow = m_sel.lastRow = m_sel.firstCol = m_sel.lastCol = -1;
        }
        return RemoveRange(i->row1, i->col1, i->row2, i->col2, m_sel.kind);
    }
    default:
        return 0;
    }
}

}  // namespace kvgrid
