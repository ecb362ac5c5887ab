// Defining a grid: the pending definition of DEFINE and ADDCOLUMN, its commit
// by ENDDEFINE, the header replaced in place by SET 21, the reset of the rows,
// the grid's own copies of column records, and the notifier.
#include <algorithm>
#include <cstring>
#include <new>

#include "grid_cellcombo.h"
#include "grid_window.h"
#include "win/gdi.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// Builds a grid definition aside and swaps it in whole. Define cleans the host's header into
// m_pending, AddColumn appends the grid's own deep copies of column records to it, and EndDefine
// makes both live, frees the old columns and resets current cell, editor, selection and row state
// before it lays the grid out. SetHeader and ResetRows skip the pending stage and change m_def
// directly. NotifyHost is the way to the host's callback, with m_info as the record that carries
// values out and back.
bool HighByte(COLORREF c) { return (c & 0xFF000000u) != 0; }

bool KindInRange(int16_t kind) { return kind >= kGridCellText && kind <= kGridCellComboList; }

// A text of the grid's own: null for a null or empty text, cut to `limit`.
bool CopyText(const char* src, size_t limit, char** out) {
    *out = nullptr;
    if (!src || !*src) return true;
    // With a limit of 3, "abcde" takes 4 bytes: three characters and the terminator. False is
    // returned only when the allocation fails, and *out is null then.
    size_t n = std::min(std::strlen(src), limit);
    char* copy = new (std::nothrow) char[n + 1];
    if (!copy) return false;
    std::memcpy(copy, src, n);
    copy[n] = '\0';
    *out = copy;
    return true;
}

// The largest size_t, so the std::min in CopyText picks the text's own length.
constexpr size_t kNoLimit = static_cast<size_t>(-1);

// The rules DEFINE and SET 21 share for the selection colours.
void SelectionColours(KVGRIDDEF& d, COLORREF back, COLORREF text) {
    // A list box takes the system's highlight colours, whatever the host passed.
    if (d.style & KVGS_LISTBOX) {
        back = GetSysColor(COLOR_HIGHLIGHT);
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    // A colour with its high byte set is no plain RGB value: the background falls back to black,
    // the text to white.
    d.selBackColor = HighByte(back) ? 0 : back;
    d.selTextColor = HighByte(text) ? 0x00FFFFFF : text;
}

// ResetRows adds kProvisionalRows to row numbers up to this and doubles larger ones: 600 gives a
// count of 1200.
constexpr int32_t kResetSmall = 500;

}  // namespace

// Frees the records still in the list. EndDefine empties the list first, so columns already handed
// to the grid survive this.
PendingDefinition::~PendingDefinition() {
    for (KVGRIDCOLUMN* c : columns) CGridWindow::FreeColumn(c);
}

// ---------------------------------------------------------------- notifications
int16_t CGridWindow::NotifyHost(uint16_t code, int32_t row, int32_t col) {
    KVGRIDCALLBACKPROC callback = m_def.callback;
    // Without a callback the answer is 0, which callers testing for a negative result take as
    // consent.
    if (!callback) return 0;
    // The host writes to a copy. A negative result discards its changes; otherwise the copy
    // replaces m_info, including what nested calls stored there meanwhile.
    KVGRIDINFO local = m_info;
    // -1 stands for the current row or column.
    if (row == -1) row = m_current.row;
    if (col == -1) col = m_current.col;
    int16_t result = callback(m_hWnd, m_def.userData, code, row, col, &local);
    if (result >= 0) m_info = local;
    return result;
}

void CGridWindow::SetInfoVisibleBlock() {
    m_info.row1 = m_def.visible.firstRow;
    m_info.col1 = m_def.visible.firstCol;
    m_info.row2 = m_def.visible.lastRow;
    m_info.col2 = m_def.visible.lastCol;
}

// ---------------------------------------------------------------- column records
void CGridWindow::FreeColumn(KVGRIDCOLUMN* col) {
    // The texts go with delete[], so pass only records made by CopyColumnRecord, not a host's own.
    // Null is accepted.
    if (!col) return;
    delete[] col->title;
    delete[] col->text2;
    delete[] col->text3;
    delete col;
}

void CGridWindow::NormaliseColumn(KVGRIDCOLUMN* c, const KVGRIDDEF& def, bool insertRules) const {
    // A width equal to the grid's default is stored as 0. This is tested before the minimum, and
    // zero or negative widths pass unchanged.
    if (c->width == def.colWidth)
        c->width = 0;
    else if (c->width > 0 && c->width < kMinColWidth)
        c->width = kMinColWidth;
    if (!KindInRange(c->cellKind)) c->cellKind = kGridCellKindDefault;
    c->flags &= ~(KVGCF_SELECTED | KVGCF_SELECTEDCOLS);
    // Alignment 0 is resolved by data type: type 5 gives 2, type 9 gives 1.
    if (c->alignment == 0) c->alignment = (c->dataType >= 2 && c->dataType <= 8) ? 2 : 1;
    // Asked for by InsertColumn but not by AddColumn: fonts and colours equal to the grid's are
    // stored as defaults.
    if (insertRules) {
        if (c->font == def.cellFont) c->font = 0;
        if (c->textColor == def.cellTextColor) c->textColor = kGridDefaultColor;
        if (c->backColor == def.cellBackColor) c->backColor = kGridDefaultColor;
    }
}

KVGRIDCOLUMN* CGridWindow::CopyColumnRecord(const KVGRIDCOLUMN* src, const KVGRIDDEF& def, bool insertRules) const {
    KVGRIDCOLUMN* c = new (std::nothrow) KVGRIDCOLUMN(*src);
    if (!c) return nullptr;
    // The struct copy took over the caller's pointers. They are nulled first, or FreeColumn after
    // a failed text copy would delete the caller's strings.
    c->title = c->text2 = c->text3 = nullptr;
    if (!CopyText(src->title, kNoLimit, &c->title) || !CopyText(src->text2, kMaxFormatText, &c->text2) ||
        !CopyText(src->text3, kNoLimit, &c->text3)) {
        FreeColumn(c);
        return nullptr;
    }
    NormaliseColumn(c, def, insertRules);
    return c;
}

// ---------------------------------------------------------------- DEFINE, ADDCOLUMN, ENDDEFINE
LRESULT CGridWindow::Define(const KVGRIDDEF* src) {
    // An unfinished definition is dropped even when src is null, so Define(nullptr) cancels it and
    // returns 0.
    delete m_pending;
    m_pending = nullptr;
    if (!src) return 0;
    PendingDefinition* p = new (std::nothrow) PendingDefinition;
    if (!p) return 0;
    KVGRIDDEF& d = p->def;
    d = *src;
    d.fixedRows = std::max<int16_t>(d.fixedRows, 0);
    d.fixedCols = std::max<int16_t>(d.fixedCols, 0);
    // Must stay above zero: EndDefine and ResetRows divide the client height by it.
    d.rowHeight = std::max(d.rowHeight, kMinRowHeight);
    d.colWidth = std::max(d.colWidth, kMinColWidth);
    if (d.rowHeaderWidth <= 0) d.rowHeaderWidth = kDefaultRowHeaderWidth;
    if (d.colHeaderHeight <= 0) d.colHeaderHeight = kDefaultColHeaderHeight;
    if (HighByte(d.headerTextColor)) d.headerTextColor = 0;
    if (HighByte(d.cellTextColor)) d.cellTextColor = 0;
    if (HighByte(d.cellBackColor)) d.cellBackColor = 0x00FFFFFF;
    SelectionColours(d, d.selBackColor, d.selTextColor);
    if (!KindInRange(d.defaultCellKind)) d.defaultCellKind = kGridCellText;
    if (d.style & KVGS_COLCOUNTGIVEN) {
        if (d.colCount <= 0)
            d.colCount = kProvisionalRows;
        else if (d.colCount > kGridMaxColumns)
            d.colCount = kGridMaxColumns;
    } else {
        // AddColumn raises the count as columns arrive.
        d.colCount = 0;
    }
    // The host's row count is not used; the grid starts with a provisional one.
    d.rowCount = kProvisionalRows;
    if (d.style & KVGS_LISTBOX) d.style |= KVGS_LISTBOXADDS | KVGS_FULLPAGE;
    if (d.style & KVGS_NEWROWONLY) d.defaultColFlags |= KVGCF_NEWROWONLY;
    m_pending = p;
    m_endOfRowsKnown = 0;
    return 1;
}

LRESULT CGridWindow::AddColumn(const KVGRIDCOLUMN* src) {
    if (!src) return 0;
    // Without a preceding DEFINE the live header is the starting point, but the column list starts
    // empty, so the columns added replace the old ones at ENDDEFINE.
    if (!m_pending) {
        m_pending = new (std::nothrow) PendingDefinition;
        if (!m_pending) return 0;
        m_pending->def = m_def;
    }
    KVGRIDDEF& d = m_pending->def;
    std::vector<KVGRIDCOLUMN*>& list = m_pending->columns;
    int32_t number = src->number;
    // Without a given count the host's number is ignored and columns run 1, 2, 3.
    if (!(d.style & KVGS_COLCOUNTGIVEN)) {
        number = static_cast<int32_t>(list.size()) + 1;
    } else {
        if (number > kGridMaxColumns) return 0;
        // Numbers must ascend, since InsertColumn searches the list in that order. After column 7
        // a request for 3 becomes 8, while 12 is kept and leaves a gap. The limit is tested again
        // because this step can pass it.
        if (!list.empty() && number <= list.back()->number)
            number = list.back()->number + 1;
        else if (number <= 0)
            number = 1;
        if (number > kGridMaxColumns) return 0;
    }
    KVGRIDCOLUMN* c = CopyColumnRecord(src, d, false);
    if (!c) return 0;
    c->number = number;
    try {
        list.push_back(c);
    } catch (const std::bad_alloc&) {
        // The list did not take the record, so it is still owned here.
        FreeColumn(c);
        return 0;
    }
    if (!(d.style & KVGS_COLCOUNTGIVEN))
        d.colCount = number;
    else if (number > d.colCount)
        d.colCount = number;
    return 1;
}

// Takes the active editor off its cell. Giving the focus back to the grid raises WM_KILLFOCUS in
// the editor, whose EndEdit hands a changed value to the host unless m_current is no cell.
// EndDefine and ResetRows clear m_current first, so they drop the value; SetHeader keeps it, so a
// value typed in the focused editor still goes out.
void CGridWindow::CloseEditor() {
    if (!m_activeEditor) return;
    if (m_activeEditor == m_editors[5]) {
        if (m_cellCombo) m_cellCombo->Hide();
    } else {
        bool hadFocus = ::GetFocus() == m_activeEditor;
        SetWindowPos(m_activeEditor, 0, kParkedPos, kParkedPos, kParkedSize, kParkedSize,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        if (hadFocus) ::SetFocus(m_hWnd);
    }
    m_editorShown = 0;
}

LRESULT CGridWindow::EndDefine() {
    // With nothing pending, the live definition stays and is merely reset.
    if (m_pending) {
        for (KVGRIDCOLUMN* c : m_columns) FreeColumn(c);
        m_columns = std::move(m_pending->columns);
        // The records now belong to m_columns; emptying the list keeps the destructor from freeing
        // them.
        m_pending->columns.clear();
        m_def = m_pending->def;
        delete m_pending;
        m_pending = nullptr;
    }
    m_current.row = m_current.col = kGridNoCell;
    CloseEditor();
    ClearSelection();
    m_endOfRowsKnown = 0;
    m_knownRow = 0;
    m_rowDirty = 0;
    m_newRowPending = 0;
    m_def.fixedCols = static_cast<int16_t>(std::min<int32_t>(m_def.fixedCols, m_def.colCount));
    if (m_def.fixedRows > m_def.rowCount) m_def.rowCount = m_def.fixedRows + kProvisionalRows;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_def.visible.firstRow = m_def.visible.lastRow = -1;
    m_laidOut = true;
    POINT origin = FixedStrip();
    KVGRIDROW probe{};
    // Two past the number of whole rows that fit: a height of 300 with rows of 20 asks for row 17.
    probe.row = m_clientH / m_def.rowHeight + 2;
    GetRowInfo(&probe);
    ScrollPoint total = Totals();
    ScrollPoint zero{0, 0};
    SetScrollSizes(&total, &origin, &zero);
    SetCurrentCell(1, 1, true, true);
    return 0;
}

// ---------------------------------------------------------------- SET 21
LRESULT CGridWindow::SetHeader(const KVGRIDDEF* s) {
    // Needs a non-null record. Columns and the current cell are kept.
    CloseEditor();
    KVGRIDDEF& d = m_def;
    d.reserved0 = s->reserved0;
    d.reserved4 = s->reserved4;
    d.cursor = s->cursor;
    d.userData = s->userData;
    if (s->callback != d.callback) d.callback = s->callback;
    // Style 0 keeps the present style, as negative fixedRows and fixedCols below keep theirs.
    if (s->style != 0) d.style = s->style;
    if (d.style & KVGS_LISTBOX) d.style |= KVGS_LISTBOXADDS | KVGS_FULLPAGE;
    if (d.style & KVGS_NEWROWONLY)
        d.defaultColFlags |= KVGCF_NEWROWONLY;
    else
        d.defaultColFlags &= ~KVGCF_NEWROWONLY;
    if (s->fixedRows >= 0) {
        d.fixedRows = s->fixedRows;
        if (d.fixedRows > d.rowCount) {
            // Once the end of the rows is known the count is real, so the fixed rows give way,
            // leaving out the empty new row: 6 rows with row 6 new allow 5. Before that the
            // provisional count grows instead.
            if (m_endOfRowsKnown) {
                int32_t limit = d.rowCount - (IsNewRow(d.rowCount) ? 1 : 0);
                d.fixedRows = static_cast<int16_t>(std::max(limit, 0));
            } else {
                d.rowCount = d.fixedRows + kProvisionalRows;
            }
        }
    }
    if (s->fixedCols >= 0) d.fixedCols = static_cast<int16_t>(std::min<int32_t>(s->fixedCols, d.colCount));
    d.rowHeight = std::max(s->rowHeight, kMinRowHeight);
    d.colWidth = std::max(s->colWidth, kMinColWidth);
    d.rowHeaderWidth = s->rowHeaderWidth < 1 ? kDefaultRowHeaderWidth : std::max(s->rowHeaderWidth, kMinColWidth);
    d.colHeaderHeight = s->colHeaderHeight < 1 ? kDefaultColHeaderHeight : std::max(s->colHeaderHeight, kMinRowHeight);
    d.headerFont = s->headerFont;
    d.headerTextColor = HighByte(s->headerTextColor) ? 0 : s->headerTextColor;
    d.cellFont = s->cellFont;
    d.cellBackColor = HighByte(s->cellBackColor) ? 0x00FFFFFF : s->cellBackColor;
    d.headerBackColor = HighByte(s->headerBackColor) ? 0x00C0C0C0 : s->headerBackColor;
    d.cellTextColor = HighByte(s->cellTextColor) ? 0 : s->cellTextColor;
    SelectionColours(d, s->selBackColor, s->selTextColor);
    d.formatsOn = s->formatsOn;
    d.defaultCellKind = KindInRange(s->defaultCellKind) ? s->defaultCellKind : int16_t{kGridCellText};
    d.ctrlISwitch = s->ctrlISwitch;
    d.noActivate = s->noActivate;
    d.printLines = s->printLines;
    d.printBackgrounds = s->printBackgrounds;
    d.print3DHeaders = s->print3DHeaders;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
    return 1;
}

// ---------------------------------------------------------------- RESETROWS
LRESULT CGridWindow::ResetRows(int32_t r) {
    m_current.row = m_current.col = kGridNoCell;
    CloseEditor();
    if (r < 1) r = 1;
    // Twice the row asked for, but never past the largest count (2 x r would
    // overflow above 1,073,741,823).
    if (r <= kResetSmall)
        m_def.rowCount = r + kProvisionalRows;
    else
        m_def.rowCount = r > kGridLastRow / 2 ? kGridLastRow : 2 * r;
    ClearSelection();
    m_rowDirty = 0;
    m_newRowPending = 0;
    m_endOfRowsKnown = 0;
    m_knownRow = 0;
    // Keeps the leftmost scrolled column in place, but not one among the fixed columns.
    const int32_t firstCol = std::max<int32_t>(m_def.visible.firstCol, m_def.fixedCols + 1);
    ScrollPoint total = Totals();
    // Scroll positions count from 0 after the fixed part: with 1 fixed row, row 5 is position 3.
    ScrollPoint pos{firstCol - m_def.fixedCols - 1, r - m_def.fixedRows - 1};
    SetScrollSizes(&total, nullptr, &pos);
    m_def.visible.firstRow = m_def.visible.lastRow = -1;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    KVGRIDROW probe{};
    probe.row = m_clientH / m_def.rowHeight + 2;
    GetRowInfo(&probe);
    // An r beyond kGridLastRow is brought down to the count here.
    SetCurrentCell(std::min(r, m_def.rowCount), firstCol, true, true);
    return 1;
}

}  // namespace kvgrid
