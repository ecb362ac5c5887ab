// Inserting, deleting and moving columns and rows: the column list renumbered,
// the current cell and the selection block carried along, the host told.
#include <algorithm>

#include "grid_window.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// Where a column or row numbered x lands when first..last (n of them) move
// in front of t.
int32_t MovedNumber(int32_t x, int32_t first, int32_t last, int32_t t) {
    const int32_t n = last - first + 1;
    if (x >= first && x <= last) return x + (t - first) - (t > last ? n : 0);
    if (t > last && x > last && x < t) return x - n;
    if (t < first && x >= t && x < first) return x + n;
    return x;
}

// A block of the selection after first..last (n of them) were deleted; false
// when it is cleared.
bool ShrinkRange(int32_t& lo, int32_t& hi, int32_t first, int32_t last) {
    const int32_t n = last - first + 1;
    if (lo > last) {
        lo -= n;
        hi -= n;
        return true;
    }
    if (lo >= first && hi <= last) return false;  // wholly deleted
    if (lo >= first) {                            // starts inside, ends after
        lo = first;
        hi -= n;
        return true;
    }
    if (hi >= first) hi = std::max(first - 1, hi - (std::min(hi, last) - first + 1));
    return true;
}

}  // namespace

int CGridWindow::InsertColumn(const KVGRIDCOLUMN* src) {
    int32_t pos = src->number;
    if (pos < 0 || pos > m_def.colCount)
        pos = m_def.colCount + 1;
    else if (pos == 0)
        pos = std::max(m_def.visible.firstCol, 1);
    KVGRIDCOLUMN* copy = CopyColumnRecord(src, m_def, true);
    if (!copy) return 0;
    copy->number = pos;
    auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](const KVGRIDCOLUMN* c) { return c->number >= pos; });
    try {
        it = m_columns.insert(it, copy);
    } catch (const std::bad_alloc&) {
        FreeColumn(copy);
        return 0;
    }
    for (++it; it != m_columns.end(); ++it) ++(*it)->number;
    ++m_def.colCount;
    if (pos == m_def.visible.lastCol + 1 || IsCellPartlyVisible(0, pos)) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    if (m_sel.kind != kGridSelNone && m_sel.firstCol > 0) {
        if (m_sel.firstCol >= pos) ++m_sel.firstCol;
        if (m_sel.lastCol >= pos) ++m_sel.lastCol;
    }
    if (m_current.col >= pos && m_current.col > 0) {
        const int32_t old = m_current.col;
        ++m_current.col;
        TellCurrentMoved(true, old);
    }
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
    return 1;
}

int CGridWindow::DeleteColumns(int32_t first, int32_t last) {
    if (first > last || first < 1 || last > m_def.colCount) return 0;
    HideEditor();
    const int32_t n = last - first + 1;
    std::vector<KVGRIDCOLUMN*> kept;
    for (KVGRIDCOLUMN* c : m_columns) {
        if (c->number >= first && c->number <= last) {
            FreeColumn(c);
            continue;
        }
        if (c->number > last) c->number -= n;
        kept.push_back(c);
    }
    m_columns = std::move(kept);
    const bool shown = ((m_def.style & KVGS_COLCOUNTGIVEN) && first <= m_def.visible.lastCol) ||
                       IsCellPartlyVisible(0, first) || IsCellPartlyVisible(0, last) || (m_def.style & KVGS_FULLPAGE);
    m_def.colCount -= n;
    if (shown) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    if (m_sel.kind != kGridSelNone && m_sel.firstCol > 0) {
        if ((m_def.style & KVGS_MULTISEL) && (m_sel.kind & kGridSelColumns) == kGridSelColumns) {
            ClearSelection();
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        } else if (!ShrinkRange(m_sel.firstCol, m_sel.lastCol, first, last)) {
            ClearSelection();
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
    }
    if (m_current.col >= first && m_current.col > 0) {
        const int32_t old = m_current.col;
        if (m_current.col > last)
            m_current.col -= n;
        else if (m_current.col > m_def.colCount)
            m_current.col = m_def.colCount;
        else
            m_current.col = std::min(std::max(first, 1), m_def.colCount);
        if (m_def.colCount <= 0) m_current.row = m_current.col = kGridNoCell;
        TellCurrentMoved(true, old);
    }
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
    return 1;
}

int CGridWindow::DeleteRows(int32_t first, int32_t last) {
    HideEditor();
    if (first > last || first < 1 || last > m_def.rowCount) return 0;
    const int32_t n = last - first + 1;
    m_def.rowCount -= n;
    if (m_def.visible.lastRow >= first) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    if (m_sel.kind != kGridSelNone && m_sel.firstRow > 0) {
        if ((m_def.style & KVGS_MULTISEL) && (m_sel.kind & kGridSelRows) == kGridSelRows) {
            ClearSelection();
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        } else if (!ShrinkRange(m_sel.firstRow, m_sel.lastRow, first, last)) {
            ClearSelection();
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
    }
    if (m_current.row >= first && m_current.row > 0) {
        if (m_current.row <= last) {
            m_rowDirty = 0;
            m_newRowPending = 0;
        }
        // A row after the range moves up; one inside it lands on the first
        // deleted row's place, one less when that is now beyond the count.
        int32_t row = m_current.row > last ? m_current.row - n : first;
        if (row > m_def.rowCount) row = m_def.rowCount;
        if (IsNewRow(row) && row > 1) --row;
        const int32_t col = m_current.col;
        m_current.row = m_current.col = kGridNoCell;
        // The block was carried along above: the move keeps it.
        SetCurrentCell(row, col, true, false);
    }
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
    return 1;
}

// Tells the host that the current cell, now in its new place, was in the
// column (or row) `old`.
void CGridWindow::TellCurrentMoved(bool columns, int32_t old) {
    m_info.row1 = m_current.row;
    m_info.col1 = m_current.col;
    m_info.row2 = columns ? m_current.row : old;
    m_info.col2 = columns ? old : m_current.col;
    NotifyHost(KVGN_LAYOUTCHANGED, -1, -1);
}

int CGridWindow::MoveColumns(int32_t first, int32_t last, int32_t t) { return MoveRange(true, first, last, t); }
int CGridWindow::MoveRows(int32_t first, int32_t last, int32_t t) { return MoveRange(false, first, last, t); }

// Both axes move alike: `along` names the moved axis (columns or rows), the
// other runs across it. Columns renumber their own records; the grid holds no
// rows, so the host moves its own.
int CGridWindow::MoveRange(bool columns, int32_t first, int32_t last, int32_t t) {
    const int32_t count = columns ? m_def.colCount : m_def.rowCount;
    const int32_t crossCount = columns ? m_def.rowCount : m_def.colCount;
    const int32_t fixed = columns ? m_def.fixedCols : m_def.fixedRows;
    if (first > last || first < 1 || last > count) return 0;
    if (t >= first && t <= last + 1) return 1;
    if (t < 0 || t > count) {
        if (last == count) return 1;
        t = count + 1;
    } else if (t <= fixed) {
        t = columns ? m_def.visible.firstCol : m_def.visible.firstRow;
    }
    if (t >= first && t <= last + 1) return 1;
    const int32_t n = last - first + 1;
    if (columns) {
        for (KVGRIDCOLUMN* c : m_columns) c->number = MovedNumber(c->number, first, last, t);
        std::stable_sort(m_columns.begin(), m_columns.end(),
                         [](const KVGRIDCOLUMN* a, const KVGRIDCOLUMN* b) { return a->number < b->number; });
    }
    // The moved block: the rows first to last of every column, or the
    // columns first to last of every row.
    m_info.row1 = columns ? 0 : first;
    m_info.col1 = columns ? first : 0;
    m_info.row2 = columns ? crossCount : last;
    m_info.col2 = columns ? last : crossCount;
    m_info.value2 = t;
    NotifyHost(KVGN_MOVED, -1, -1);
    int32_t& current = columns ? m_current.col : m_current.row;
    if (current > 0) {
        const int32_t old = current;
        const int32_t moved = MovedNumber(old, first, last, t);
        if (moved != old) {
            current = moved;
            TellCurrentMoved(columns, old);
        }
    }
    int32_t& selFirst = columns ? m_sel.firstCol : m_sel.firstRow;
    int32_t& selLast = columns ? m_sel.lastCol : m_sel.lastRow;
    if (m_sel.kind != kGridSelNone && selFirst == first) {
        const int32_t delta = MovedNumber(first, first, last, t) - first;
        selFirst += delta;
        selLast += delta;
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ScrollPoint pos = m_pos;
    const int32_t shownFirst = columns ? m_def.visible.firstCol : m_def.visible.firstRow;
    if (t > last && shownFirst > last && shownFirst < t)
        (columns ? pos.x : pos.y) = std::max(shownFirst - n - fixed - 1, 0);
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, &pos);
    return 1;
}

}  // namespace kvgrid
