// Cells: a cell's geometry and attributes from its column and row records and
// the host, the cell under a point, which cells are in view, row heights and
// column records changed at run time, and the repainting of a cell or a row.
#include <algorithm>

#include "grid_window.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// A shared empty string for cells without text, so the pointer stays valid after GetCellInfo
// returns and nobody has to free it.
char g_emptyText[1] = {0};

bool KindInRange(int16_t kind) { return kind >= kGridCellText && kind <= kGridCellComboList; }

}  // namespace

// ---------------------------------------------------------------- visibility
bool CGridWindow::IsCellVisible(int32_t row, int32_t col) const {
    const KVGRIDVISIBLE& v = m_def.visible;
    if (row > m_def.fixedRows && (row < v.firstRow || row > v.lastRow)) return false;
    if (col > m_def.fixedCols && (col < v.firstCol || col > v.lastCol)) return false;
    return true;
}

bool CGridWindow::IsCellPartlyVisible(int32_t row, int32_t col) const {
    const KVGRIDVISIBLE& v = m_def.visible;
    // The row after the last full one counts when client area is left below it. With bottom 179
    // and a client height of 200, 180 < 200 adds a row; with bottom 199 nothing is added.
    const int32_t lastRow = v.lastRow + (v.bottom + 1 < m_clientH ? 1 : 0);
    const int32_t lastCol = v.lastCol + (v.right + 1 < m_clientW ? 1 : 0);
    if (row > m_def.fixedRows && (row < v.firstRow || row > lastRow)) return false;
    if (col > m_def.fixedCols && (col < v.firstCol || col > lastCol)) return false;
    return true;
}

// Allows one row and one column beyond the visible block on either side, without asking whether
// there is room for them on screen.
bool CGridWindow::IsCellNearVisible(int32_t row, int32_t col) const {
    const KVGRIDVISIBLE& v = m_def.visible;
    if (row > m_def.fixedRows && (row < v.firstRow - 1 || row > v.lastRow + 1)) return false;
    if (col > m_def.fixedCols && (col < v.firstCol - 1 || col > v.lastCol + 1)) return false;
    return true;
}

// ---------------------------------------------------------------- cell information
int CGridWindow::GetCellInfo(KVGRIDCELL* cell, bool askHost, bool formatForDisplay) {
    const KVGRIDVISIBLE& v = m_def.visible;
    const int32_t row = cell->row;
    const int32_t col = cell->col;
    cell->text = nullptr;
    KVGRIDCOLUMN column = KvGridColumnInitial();
    column.number = col;
    if (!GetColumnInfo(&column)) {
        cell->width = -1;
        return 0;
    }
    const int16_t width = column.width;
    // Horizontal position, unless the caller gave it.
    if (cell->left == -1 && cell->right == -1) {
        if (col == v.firstCol && col > m_def.fixedCols) {
            cell->left = v.left;
        } else if (col == v.lastCol + 1 && col > m_def.fixedCols) {
            cell->left = static_cast<int16_t>(v.right + 1);
        } else if (IsCellVisible(m_def.fixedRows, col)) {
            int32_t x = 0;
            int32_t from = 0;
            if (col > m_def.fixedCols) {
                x = v.left;
                from = v.firstCol;
            }
            // Adds up widths from column 0 for a fixed column and from the first visible one
            // otherwise. With v.left 40, firstCol 3 and widths 50 and 60, column 5 starts at 150.
            // Negative widths count as 0.
            for (int32_t c = from; c < col; ++c) x += std::max<int16_t>(ColumnWidth(c), 0);
            cell->left = static_cast<int16_t>(x);
        }
    }
    // Edges are inclusive: left 150 and width 70 give right 219. A caller may give just the right
    // edge, and the left one is then derived from it.
    if (cell->left != -1)
        cell->right = static_cast<int16_t>(cell->left + width - 1);
    else if (cell->right != -1)
        cell->left = static_cast<int16_t>(cell->right - width + 1);

    cell->columnWord = column.word4;
    cell->cellKind = column.cellKind;
    cell->text2 = column.text3;
    cell->width = width;
    cell->bitmap = column.bitmap;
    cell->font = column.font;
    cell->textColor = column.textColor;
    cell->backColor = column.backColor;
    cell->flags = column.flags;
    cell->text = column.title;
    cell->alignment = row == 0 ? 4 : column.alignment;

    KVGRIDROW rec{};
    rec.row = row;
    rec.flags = cell->flags & KVGRF_SELECTED;
    if (!GetRowInfo(&rec)) {
        cell->height = -1;
        return 0;
    }
    const int16_t height = rec.height;
    if (cell->top == -1 && cell->bottom == -1) {
        if (row == v.firstRow && row > m_def.fixedRows) {
            cell->top = v.top;
        } else if (row == v.lastRow + 1 && row > m_def.fixedRows) {
            cell->top = static_cast<int16_t>(v.bottom + 1);
        } else if (IsCellVisible(row, m_def.fixedCols)) {
            int32_t y = 0;
            int32_t from = 0;
            if (row > m_def.fixedRows) {
                y = v.top;
                from = v.firstRow;
            }
            for (int32_t r = from; r < row; ++r) y += std::max<int16_t>(RowHeight(r), 0);
            cell->top = static_cast<int16_t>(y);
        }
    }
    if (cell->top != -1)
        cell->bottom = static_cast<int16_t>(cell->top + height - 1);
    else if (cell->bottom != -1)
        cell->top = static_cast<int16_t>(cell->bottom - height + 1);

    cell->height = height;
    cell->flags |= rec.flags;
    // The row's font, colours and kind replace the column's, except in header column 0. A colour
    // above 0x00FFFFFF means that the row sets none.
    if (col > 0) {
        if (rec.font) cell->font = rec.font;
        if (rec.textColor <= 0x00FFFFFF) cell->textColor = rec.textColor;
        if (rec.backColor <= 0x00FFFFFF) cell->backColor = rec.backColor;
        if (KindInRange(rec.cellKind)) cell->cellKind = rec.cellKind;
    }
    if (row > 0) cell->bitmap = rec.bitmap;
    if (col == 0 && rec.headerText) {
        cell->text = rec.headerText;
        cell->alignment = 2;
    }
    if (!(cell->flags & KVGCF_SELECTED) && IsInBlockOrRanges(row, col)) cell->flags |= KVGCF_SELECTED;
    // Header cells are complete here. A caller that does not ask the host gets geometry and
    // attributes, but for a data cell the text is still the column title.
    if (!askHost || row == 0 || col == 0) return 1;

    // The title is dropped so that it cannot show up as the value of a cell the host leaves
    // unanswered. Colours still unset become white and black before the host sees them.
    cell->text = nullptr;
    if (cell->backColor > 0x00FFFFFF) cell->backColor = 0x00FFFFFF;
    if (cell->textColor > 0x00FFFFFF) cell->textColor = 0;
    // The new row has no data to ask for until it is current, so the call succeeds with a null
    // text.
    if (IsNewRow(row) && row != m_current.row) return 1;
    SetInfoVisibleBlock();
    m_info.value = reinterpret_cast<intptr_t>(cell);
    NotifyHost(KVGN_GETCELL, row, col);

    // The host writes straight into the record and may have cleared the flag, so the selection is
    // applied again.
    if (IsInBlockOrRanges(row, col)) cell->flags |= KVGCF_SELECTED;
    const bool current = row == m_current.row && col == m_current.col;
    // Selection colours override the host's. The current cell keeps its own colours unless the
    // grid is in list box style.
    if ((cell->flags & KVGCF_SELECTED) && (!current || (m_def.style & KVGS_LISTBOX))) {
        cell->backColor = m_def.selBackColor;
        cell->textColor = m_def.selTextColor;
    }
    switch (cell->cellKind) {
    case kGridCellPushButton:
    case kGridCellTwoState:
    case kGridCellCheckBox:
        if (!cell->text2) cell->text2 = g_emptyText;
        return 1;
    // Combo cells return before the empty-text fallback, so their text can be null;
    // RestoreOnEscape tests for that.
    case kGridCellCombo:
    case kGridCellComboList:
        cell->alignment = 1;
        return 1;
    default:
        break;
    }
    // A kind the host set out of range is treated as text, and the text that came with it is
    // discarded.
    if (!KindInRange(cell->cellKind)) {
        cell->cellKind = kGridCellText;
        cell->text = nullptr;
    }
    if (!cell->text) {
        // A null text next to a bitmap is left null, so such a cell carries only its bitmap.
        if (cell->bitmap) return 1;
        cell->text = g_emptyText;
    }
    // Formatting needs the grid's switch, a caller that wants display text, and a non-empty format
    // in the column. Editors pass false, otherwise the user would edit the formatted text.
    if (m_def.formatsOn && formatForDisplay && column.text2 && *column.text2) {
        if (column.dataType >= 2 && column.dataType <= 8) cell->alignment = 2;
        cell->text = const_cast<char*>(FormatForDisplay(column, cell->text));
    }
    return 1;
}

// ---------------------------------------------------------------- hit test
int CGridWindow::HitTest(int x, int y, KVGRIDCELL* cell) {
    cell->row = cell->col = -1;
    if (x < 0 || y < 0 || x >= m_clientW || y >= m_clientH) return 0;
    const KVGRIDVISIBLE& v = m_def.visible;
    const POINT strip = FixedStrip();

    int32_t col = 0;
    int32_t left = 0;
    // Right of the strip the walk starts at the first visible column, skipping those scrolled
    // away. With strip.x 40, firstCol 3 and widths 50 and 60, x = 100 passes column 3, which ends
    // at 90, and hits column 4.
    if (x >= strip.x) {
        if (m_def.colCount <= 0 || v.firstCol < 1) return 0;
        col = v.firstCol;
        left = strip.x;
    }
    int16_t width = 0;
    for (;; ++col) {
        width = ColumnWidth(col);
        if (width < 0) return 0;
        // A column of width 0 cannot be hit, because x is already at or beyond its left edge.
        if (x < left + width) break;
        left += width;
    }
    int32_t row = 0;
    int32_t top = 0;
    if (y >= strip.y) {
        if (m_def.rowCount <= 0 || v.firstRow < 1) return 0;
        row = v.firstRow;
        top = strip.y;
    }
    int16_t height = 0;
    for (;; ++row) {
        if (row > m_def.rowCount) return 0;
        height = RowHeight(row);
        if (height < 0) return 0;
        if (y < top + height) break;
        top += height;
    }
    cell->row = row;
    cell->col = col;
    cell->height = height;
    cell->width = width;
    cell->left = static_cast<int16_t>(left);
    cell->top = static_cast<int16_t>(top);
    cell->right = static_cast<int16_t>(left + width - 1);
    cell->bottom = static_cast<int16_t>(top + height - 1);
    return 1;
}

// ---------------------------------------------------------------- run-time changes
void CGridWindow::HideEditor() {
    if (m_activeEditor && m_activeEditor != m_editors[5]) CloseEditor();
}

// Returns 0 for a row out of range and for the new or pending row. Heights below kMinRowHeight are
// raised to it.
int CGridWindow::SetRowHeight(const KVGRIDROW* rec) {
    const int32_t row = rec->row;
    if (row < 1 || row > m_def.rowCount || IsNewRow(row) || IsPendingNewRow(row)) return 0;
    const int16_t height = std::max(rec->height, kMinRowHeight);
    // In this style all rows share one height, so it is stored in the definition and an unchanged
    // value needs no repaint or notice. Without it nothing is stored here and the host receives
    // the height in value2.
    if (m_def.style & KVGS_FIXEDROWHEIGHT) {
        if (height == m_def.rowHeight) return 1;
        m_def.rowHeight = height;
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_info.row1 = m_info.row2 = row;
    m_info.col1 = 0;
    m_info.col2 = m_def.colCount;
    m_info.value = 0;
    m_info.value2 = height;
    NotifyHost(KVGN_RESIZED, m_def.visible.firstRow, m_def.visible.firstCol);
    // Taken after the notification, so that the scroll sizes reflect a row height the host has
    // just recorded.
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
    return 1;
}

// Replaces or adds a column record, then repaints. The grid keeps its own copy, so the caller's
// record is not stored. Returns 0 for a bad column number or when memory runs out.
int CGridWindow::SetColumnDefinition(const KVGRIDCOLUMN* src) {
    const int32_t col = src->number;
    if (col < 1 || col > m_def.colCount) return 0;
    KVGRIDCOLUMN* copy = CopyColumnRecord(src, m_def, true);
    if (!copy) return 0;
    copy->number = col;
    // m_columns is kept sorted by number. With records 2, 5 and 9, column 5 is replaced in place
    // and column 7 is inserted before 9.
    auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](const KVGRIDCOLUMN* c) { return c->number >= col; });
    bool widthChanged = false;
    try {
        if (it != m_columns.end() && (*it)->number == col) {
            // The old width must be compared before FreeColumn releases the old record.
            widthChanged = (*it)->width != copy->width;
            FreeColumn(*it);
            *it = copy;
        } else {
            widthChanged = copy->width != 0;
            m_columns.insert(it, copy);
        }
    } catch (const std::bad_alloc&) {
        // The insertion failed, so the list does not own the copy and it must be freed here.
        FreeColumn(copy);
        return 0;
    }
    HideEditor();
    if (!widthChanged) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return 1;
    }
    KVGRIDCELL header{};
    header.row = 0;
    header.col = col;
    header.left = header.top = header.right = header.bottom = -1;
    // A new width shifts the columns to the right, so repainting starts at the changed column. The
    // whole window is repainted in full-page style or when the column's position cannot be found.
    if ((m_def.style & KVGS_FULLPAGE) || !IsCellPartlyVisible(0, col) || !GetCellInfo(&header, false, false) ||
        header.left == -1) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
        const bool partly = !IsCellVisible(0, col);
        // A partly visible column starts one pixel after the last full one: with visible.right 299
        // the area begins at 300.
        RECT rc{static_cast<int16_t>(partly ? m_def.visible.right + 1 : header.left), 0,
                static_cast<int16_t>(m_clientW + 1), static_cast<int16_t>(m_clientH + 1)};
        ::InvalidateRect(m_hWnd, &rc, TRUE);
    }
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
    return 1;
}

// ---------------------------------------------------------------- repainting
int CGridWindow::RedrawCell(int32_t row, int32_t col) {
    if (row < 1 || row > m_def.rowCount || col < 1 || col > m_def.colCount) return 0;
    // Comes before the visibility test, so a changed editor is closed even when its cell has been
    // scrolled away.
    if (row == m_current.row && col == m_current.col && m_editorShown) HideEditor();
    if (!IsCellPartlyVisible(row, col)) return 1;
    KVGRIDCELL cell{};
    cell.row = row;
    cell.col = col;
    cell.left = cell.top = cell.right = cell.bottom = -1;
    if (!GetCellInfo(&cell, false, false) || cell.left == -1 || cell.top == -1) return 1;
    // Cell edges are inclusive and RECT edges exclusive, so right 219 becomes 220. Without
    // vertical lines one more pixel is added, giving 221.
    RECT rc{cell.left, cell.top, static_cast<int16_t>(cell.right + 1), static_cast<int16_t>(cell.bottom + 1)};
    if (m_def.style & KVGS_NOVERTLINES) ++rc.right;
    if (m_def.style & KVGS_NOHORZLINES) ++rc.bottom;
    ::InvalidateRect(m_hWnd, &rc, FALSE);
    return 1;
}

// Uses header column 0 to find the row's top and bottom, then invalidates the full client width.
// Column fixedCols passes the column test, so only the row's visibility counts.
int CGridWindow::RedrawRow(int32_t row) {
    if (row < 1 || row > m_def.rowCount) return 0;
    if (row == m_current.row && m_editorShown) HideEditor();
    if (!IsCellPartlyVisible(row, m_def.fixedCols)) return 1;
    KVGRIDCELL cell{};
    cell.row = row;
    cell.col = 0;
    cell.left = cell.top = cell.right = cell.bottom = -1;
    if (!GetCellInfo(&cell, false, false) || cell.top == -1) return 1;
    RECT rc{0, cell.top, static_cast<int16_t>(m_clientW + 1), static_cast<int16_t>(cell.bottom + 1)};
    if (m_def.style & KVGS_NOHORZLINES) ++rc.bottom;
    ::InvalidateRect(m_hWnd, &rc, FALSE);
    return 1;
}

}  // namespace kvgrid
