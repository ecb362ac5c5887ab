// The crosstab dialog: the upper grid shows the row or the column groups
// through CrosstabGroupRows, whose edit record holds the row being edited
// until the row is left; the lower grid the three totals; the two lists the
// cell. Nothing reaches the query before OK.
#include "crosstab_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "binding_dialog_base.h"
#include "crosstab.h"
#include "crosstab_layout.h"
#include "host_interface.h"
#include "kv/combo.h"
#include "kv/grid.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvwrap/wrappers.h"
#include "lib_module.h"
#include "stream_lookup.h"
#include "win/gdi.h"
#include "win/user.h"

using namespace bindui;
using namespace crosstabids;

namespace {

constexpr const char kCaption[] = "CrossTab Specification";
constexpr const char kNotStored[] =
    "The crosstab layout cannot be stored: a fixed column heading holds braces that do not pair up.";
// Posted to the dialog when a group was appended inside a grid notification:
// the grid learns its new row count once the notification is over.
constexpr UINT kMsgRowsGrew = WM_USER + 310;

constexpr DWORD kGridStyle = kChild | WS_BORDER | WS_TABSTOP;

// The first radio button opens the group that holds the row and the column choice. The two grids
// are ordinary child windows here; OnInitDialog attaches them to their wrapper objects and defines
// their columns.
const DLGITEMTEMPLATE kItems[] = {
    {"BUTTON", "Specification Type:", kStatic, kGroup, 4, 2, 218, 24},
    {"BUTTON", "&Row Spec", kRowSpec, kFirstRadio, 12, 12, 70, 10},
    {"BUTTON", "&Column Spec.", kColumnSpec, kRadio, 100, 12, 70, 10},
    {"STATIC", "Crosstab Info:", kStatic, kLabel, 4, 30, 100, 8},
    {kGridClassName, "", kGroups, kGridStyle, 4, 40, 218, 78},
    {"STATIC", "Total:", kStatic, kLabel, 4, 122, 60, 8},
    {kGridClassName, "", kTotals, kGridStyle, 4, 132, 128, 56},
    {"BUTTON", "Cell Expression:", kStatic, kGroup, 136, 120, 86, 64},
    {"STATIC", "Column Name:", kStatic, kLabel, 142, 130, 74, 8},
    {"COMBOBOX", "", kCellColumn, kDropList, 142, 140, 74, 80},
    {"STATIC", "Type:", kStatic, kLabel, 142, 156, 74, 8},
    {"COMBOBOX", "", kCellType, kDropList, 142, 166, 74, 80},
    {"BUTTON", "&OK", IDOK, kDefPush, 136, 188, 40, 14},
    {"BUTTON", "&Cancel", IDCANCEL, kPush, 182, 188, 40, 14},
};
const DLGTEMPLATE kTemplate{kDialogStyle, 0, 0, 226, 206, kCaption, kFontFace, kFontPoints, kItems};

// Registers the template once per process; later calls return at once. The resource points at
// kTemplate, which lives as long as the program.
void RegisterTemplate() {
    static bool done = false;
    if (done) return;
    done = true;
    win::RegisterResource(LibModuleInstance(), RT_DIALOG, MAKEINTRESOURCE(kCrosstabDialogId), &kTemplate,
                          sizeof kTemplate);
}

// A property of the host read as text (a block the host allocated, freed here).
std::string HostText(void* host, const char* name) {
    intptr_t value = 0;
    // A failed read and a null value both give empty text, so callers cannot tell a missing
    // property from an empty one.
    if (HostGetPropertyByName(host, name, &value, kHostTypeHosted, false) != 0 || !value) return {};
    // The text is copied before the block is freed; the returned string does not depend on the
    // host's memory.
    std::string text = reinterpret_cast<const char*>(value);
    void* block = reinterpret_cast<void*>(value);
    KVFREEMEMORY(&block, 0);
    return text;
}

// The screen's horizontal logical pixels per inch times `inches`, rounded down.
int16_t Pixels(HWND window, double inches, double add = 0) {
    // `add` is applied before the fraction is cut off, so 0.5 rounds to the nearest pixel. At 96
    // pixels per inch, 0.223 inches with 0.5 is 21.908 and gives 21, while 1.23 inches without it
    // is 118.08 and gives 118. Without a device context 96 is assumed.
    HDC dc = GetDC(window);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc) ReleaseDC(window, dc);
    return static_cast<int16_t>(dpi * inches + add);
}

// Measures the dialog's own font, since a fresh device context starts with the system font. The
// result is at least 1, because it scales the grid's column widths; 6 stands in when nothing can
// be measured.
int AverageCharWidth(HWND dialog) {
    HDC dc = GetDC(dialog);
    if (!dc) return 6;
    auto font = static_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    TEXTMETRIC tm{};
    int width = GetTextMetrics(dc, &tm) && tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6;
    // The previous font is selected back before the context is released, so the dialog's font is
    // not left selected in it.
    if (old) SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    return width;
}

// The settings both grids share. `self` is stored as the user data next to the callback, and the
// header row gets the same height as the data rows.
KVGRIDDEF GridDefinition(void* self, KVGRIDCALLBACKPROC callback, int16_t rowHeight, uint32_t style) {
    KVGRIDDEF def = KvGridDefInitial();
    def.userData = self;
    def.callback = callback;
    def.style = style;
    def.rowHeight = rowHeight;
    def.colHeaderHeight = rowHeight;
    def.selBackColor = kGridDefaultColor;
    def.selTextColor = kGridDefaultColor;
    return def;
}

// Columns are numbered in the order they are added, and the handlers test those numbers. The calls
// belong between the DEFINE and ENDDEFINE messages, as in both Define methods. SendMessage returns
// only after the message is handled, so a local structure will do.
void AddColumn(HWND grid, const char* title, int16_t width, int16_t kind) {
    KVGRIDCOLUMN column = KvGridColumnInitial();
    column.cellKind = kind;
    column.title = const_cast<char*>(title);
    column.width = width;
    ::SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
}

// The in-cell lists of both grids: one column, eight rows shown.
void ListDefinition(KVCOMBODEF* def) {
    def->columnCount = 1;
    def->visibleColumns = 1;
    def->visibleRows = 8;
    def->style |= 0x1E00;
}

// The end of a host's row list, as the grid asks for it.
int16_t RowsEnd(KVGRIDROW* row, int32_t count) {
    // A request past the end is answered with -1 and the number of the last row. With a count of
    // 3, asking for row 10 sets the row to 3 and returns -1, while asking for row 3 returns 0. An
    // empty list answers a request for row 1 with row 0.
    if (!row) return -1;
    if (row->row > count) {
        row->row = count;
        return -1;
    }
    return 0;
}

class CCrosstabSpecDlg;

// Shows one side's groups without keeping any of its own: cell texts come from CrosstabGroupRows,
// and edits go into its edit record until Commit. Both pointers belong to the dialog, which also
// contains this grid.
class CCrosstabColumnsGrid : public KVGRID {
public:
    CCrosstabColumnsGrid(CCrosstabSpecDlg* dialog, CrosstabGroupRows* rows) : dialog_(dialog), rows_(rows) {}

    void Define();

    int16_t OnGetRow(KVGRIDINFO* info, KVGRIDROW* row) override;
    int16_t OnGetCell(KVGRIDINFO* info, KVGRIDCELL* cell) override;
    // The grid's own new row is refused, because OnGetRow already supplies an empty row after the
    // last group.
    int16_t OnEnterNewRow(KVGRIDINFO*, KVGRIDCELL*) override { return -1; }
    int16_t OnEndEdit(KVGRIDCELL* cell) override;
    int16_t OnRowChanging(KVGRIDINFO* info) override;
    void OnSelChanged(KVGRIDINFO* info) override;
    void OnGridKillFocus(CWnd* other) override;
    void OnRowsMoved(int32_t target, int32_t first, int32_t last) override;
    int16_t OnGridKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) override;
    int16_t OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) override;
    int16_t OnCellComboGetListColumn(void* p) override;
    int16_t OnCellComboGetListRow(void* p) override;
    int16_t OnCellComboGetListCell(void* p) override;
    void OnCellComboSelect(intptr_t value, intptr_t value2) override;

    // Stores or appends the record being edited; an append makes the grid
    // learn its rows again once the notification is over.
    void Commit();

private:
    CCrosstabSpecDlg* dialog_;
    CrosstabGroupRows* rows_;
    // The column whose in-cell list was opened last, set by OnGetCellCombo. The list callbacks
    // receive no grid column, so they use this to tell the query columns (1) from the group types
    // (2).
    int32_t listColumn_ = 0;
    // Cells are handed out as a pointer into this string, so it has to outlive the callback. The
    // pointer holds until the next OnGetCell; list cells use listText_ so that the two do not
    // overwrite each other.
    std::string cellText_;
    std::string listText_;
};

// Three fixed rows over the model's totals. A choice is written into the model at once, so this
// grid has no pending record and needs no commit.
class CCrosstabTotalsGrid : public KVGRID {
public:
    explicit CCrosstabTotalsGrid(CrosstabSpecModel* model) : model_(model) {}

    void Define();

    int16_t OnGetRow(KVGRIDINFO* info, KVGRIDROW* row) override;
    int16_t OnGetCell(KVGRIDINFO* info, KVGRIDCELL* cell) override;
    // Only the summation type in column 2 can be edited; the category beside it is a fixed label.
    int16_t OnBeginEdit(int32_t, int32_t col) override { return col == 2 ? 0 : -1; }
    int16_t OnRowChanging(KVGRIDINFO*) override { return 0; }
    void OnSelChanged(KVGRIDINFO* info) override;
    int16_t OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) override;
    int16_t OnCellComboGetListColumn(void* p) override;
    int16_t OnCellComboGetListRow(void* p) override;
    int16_t OnCellComboGetListCell(void* p) override;
    void OnCellComboSelect(intptr_t value, intptr_t value2) override;

private:
    CrosstabSpecModel* model_;
    // The row a list choice applies to, counted from 1. The handlers accept only 1 to 3, so row_ -
    // 1 is a valid index into the totals.
    int32_t row_ = 1;
    std::string cellText_;
};

// Owns the model, the source columns and both grids. The grids point into the data members, which
// are declared before them: members are destroyed in reverse order, so each grid goes before the
// data it refers to.
class CCrosstabSpecDlg : public CBindingDialog {
public:
    CCrosstabSpecDlg(HWND parent, const char* streamName, void* host, CRtApplication& app)
        : CBindingDialog(MAKEINTRESOURCE(kCrosstabDialogId), parent, "CrosstabSpec Property"),
          host_(host),
          streamName_(streamName ? streamName : ""),
          app_(app),
          rows_(&model_, &columns_),
          groups_(this, &rows_),
          totals_(&model_) {}

    const std::vector<CrosstabSourceColumn>& Columns() const { return columns_; }
    HWND Handle() const { return m_hWnd; }
    HWND GroupsGrid() const { return groups_.m_hWnd; }
    void RowsGrew() { ::PostMessage(m_hWnd, kMsgRowsGrew, 0, 0); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    bool Read();
    void ShowSpec(bool rows);
    void RelearnRows();

    void* host_;
    std::string streamName_;
    CRtApplication& app_;
    // Filled once by Read. The position in this vector plus 1 is the column number used by the
    // model, the edit record and the lists.
    std::vector<CrosstabSourceColumn> columns_;
    CrosstabSpecModel model_;
    CrosstabGroupRows rows_;
    CCrosstabColumnsGrid groups_;
    CCrosstabTotalsGrid totals_;
};

// ---------------------------------------------------------------- the dialog

bool CCrosstabSpecDlg::Read() {
    // The query type arrives as text, and text without a number parses as 0. Only the two crosstab
    // types go on; any other is reported to the user, while the failures further down end the
    // dialog without a message.
    std::string type = HostText(host_, "QueryType");
    long queryType = std::strtol(type.c_str(), nullptr, 10);
    if (queryType != kStreamCrosstabQuery && queryType != kStreamCrosstabView) {
        ::MessageBox(m_hWnd, kInvalidQueryType, kCrosstabQueryCaption, MB_OK);
        return false;
    }
    auto* crosstab = dynamic_cast<CCrosstabView*>(FindRequestStream(app_, streamName_));
    if (!crosstab || !crosstab->Source()) return false;
    // The source columns are read first because the specification is interpreted against them.
    columns_ = CrosstabSourceColumns(crosstab->Source()->handle);
    ReadCrosstabSpec(HostText(host_, "CrossTabSpec"), columns_, &model_);
    return true;
}

bool CCrosstabSpecDlg::OnInitDialog() {
    CBindingDialog::OnInitDialog();
    if (!Read()) {
        // IDCANCEL makes a failed read look like a cancelled dialog to the caller.
        EndDialog(IDCANCEL);
        return true;
    }
    for (const CrosstabSourceColumn& c : columns_)
        Send(kCellColumn, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name.c_str()));
    for (const char* name : CrosstabSummationNames()) Send(kCellType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // cellColumn counts from 1 and the list from 0, so column 3 selects entry 2. cellSummation is
    // already an index from 0 and is used as it is.
    Send(kCellColumn, CB_SETCURSEL, static_cast<WPARAM>(model_.cellColumn - 1));
    Send(kCellType, CB_SETCURSEL, static_cast<WPARAM>(model_.cellSummation));
    Check(kRowSpec, true);
    // Attaching comes before Define, which sends its messages to the wrapper's window handle. The
    // current cell can be set only after that, once the grid has rows and columns.
    if (groups_.Attach(::GetDlgItem(m_hWnd, kGroups))) {
        groups_.m_attached = 1;
        groups_.Define();
        KVGRIDCELL cell{};
        cell.row = cell.col = 1;
        ::SendMessage(groups_.m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
    }
    if (totals_.Attach(::GetDlgItem(m_hWnd, kTotals))) {
        totals_.m_attached = 1;
        totals_.Define();
    }
    // Puts the edit record on row 1, in step with the cell just made current.
    rows_.Select(1);
    return true;
}

bool CCrosstabSpecDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // The notification code is taken from the high word of lParam; the low word of wParam holds
    // the control id.
    if ((id == kRowSpec || id == kColumnSpec) && HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) {
        // Acts only for the button that is now checked, so the side shown follows the state of the
        // radio buttons.
        if (Checked(id)) ShowSpec(id == kRowSpec);
        return true;
    }
    if (IsSelChange(lParam)) {
        // A selection of -1 is ignored and leaves the model unchanged. The column is stored
        // counting from 1, the summation from 0: entry 2 becomes column 3 or summation 2.
        auto at = static_cast<int16_t>(Send(id, CB_GETCURSEL));
        if (id == kCellColumn && at >= 0) model_.cellColumn = static_cast<int16_t>(at + 1);
        if (id == kCellType && at >= 0) model_.cellSummation = at;
        if (id == kCellColumn || id == kCellType) return true;
    }
    return CBindingDialog::OnCommand(wParam, lParam);
}

LRESULT CCrosstabSpecDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kMsgRowsGrew) {
        // Arrives through the message queue, so the grid notification that caused the append has
        // returned by the time the rows are reset.
        RelearnRows();
        return 0;
    }
    return CBindingDialog::WindowProc(msg, wParam, lParam);
}

// The other side's groups in the upper grid, its current cell kept.
void CCrosstabSpecDlg::ShowSpec(bool rows) {
    // A click on the side already shown changes nothing, so the record being edited stays pending.
    if (rows == rows_.ShowingRows()) return;
    // Must come before ShowRows: the pending record belongs to the side being left and has to be
    // stored there.
    groups_.Commit();
    KVGRIDCELL cell{};
    ::SendMessage(groups_.m_hWnd, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
    rows_.ShowRows(rows);
    // Defining the grid again makes it ask for its rows anew, but that loses the current cell,
    // which is why the cell was fetched beforehand.
    groups_.Define();
    // The upper limit includes the empty row after the last group. If row 5 was current and the
    // other side has 2 groups, row 3 becomes current.
    cell.row = std::clamp<int32_t>(cell.row, 1, rows_.RowCount() + 1);
    cell.col = std::max<int32_t>(cell.col, 1);
    ::SendMessage(groups_.m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
    rows_.Select(cell.row);
}

// Resetting the rows makes the grid ask for their number again. The current cell is read before
// the reset and put back afterwards, unless there was none (row or column below 1).
void CCrosstabSpecDlg::RelearnRows() {
    HWND grid = groups_.m_hWnd;
    KVGRIDCELL cell{};
    ::SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
    ::SendMessage(grid, KVGRIDMSG_RESETROWS, 0, 1);
    if (cell.row >= 1 && cell.col >= 1)
        ::SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
}

void CCrosstabSpecDlg::OnOK() {
    // OK can arrive while a row is still being edited, so the pending record is stored before the
    // text is built from the model.
    groups_.Commit();
    std::string text;
    if (!WriteCrosstabSpec(model_, columns_, &text)) {
        // Nothing is lost: the dialog stays open for the heading to be mended.
        Box(kNotStored, kCaption, MB_ICONEXCLAMATION);
        return;
    }
    // The host receives a pointer into the local string, which stays alive until the call returns.
    HostSetPropertyByName(host_, "CrossTabSpec", reinterpret_cast<intptr_t>(text.c_str()), kHostTypeHosted, true);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- the upper grid

void CCrosstabColumnsGrid::Define() {
    // Widths scale with the dialog font: with an average character of 6 pixels, the first column
    // is 60 wide and the row header 24.
    const int ave = AverageCharWidth(dialog_->Handle());
    const int16_t rowHeight = Pixels(m_hWnd, 0.223, 0.5);
    // KVGS_NONEWROW turns off the grid's own new row, as the empty last row comes from OnGetRow.
    // Moving rows is left enabled here, unlike in the totals grid, and OnRowsMoved handles it.
    KVGRIDDEF def =
        GridDefinition(this, m_callback, rowHeight,
                       KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_CURROWMARKER | KVGS_FIXEDROWHEIGHT | KVGS_NOCOLMOVE |
                           KVGS_NOCOLSEL | KVGS_NOBLOCKSEL | KVGS_NOROWRESIZE | KVGS_NONEWROW);
    def.rowHeaderWidth = static_cast<int16_t>(ave * 4);
    ::SendMessage(m_hWnd, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    // The order fixes the column numbers the handlers rely on: 1 and 2 open lists, 3 and 4 take
    // typed text.
    AddColumn(m_hWnd, "Query Columns", static_cast<int16_t>(ave * 10), kGridCellComboList);
    AddColumn(m_hWnd, "Group Type", static_cast<int16_t>(ave * 9), kGridCellComboList);
    AddColumn(m_hWnd, "Group Interval", static_cast<int16_t>(ave * 11), kGridCellKindDefault);
    AddColumn(m_hWnd, "Fixed Column Heading", static_cast<int16_t>(ave * 14), kGridCellKindDefault);
    ::SendMessage(m_hWnd, KVGRIDMSG_ENDDEFINE, 0, 0);
}

// The row after the last group is the empty row a new group is entered in;
// it is this host's own, so the in-cell lists work there as on any row.
int16_t CCrosstabColumnsGrid::OnGetRow(KVGRIDINFO*, KVGRIDROW* row) { return RowsEnd(row, rows_->RowCount() + 1); }

int16_t CCrosstabColumnsGrid::OnGetCell(KVGRIDINFO*, KVGRIDCELL* cell) {
    if (!cell) return -1;
    cellText_ = rows_->CellText(cell->row, cell->col);
    cell->text = cellText_.data();
    return 0;
}

int16_t CCrosstabColumnsGrid::OnEndEdit(KVGRIDCELL* cell) {
    if (!cell) return 0;
    // Typed text is passed on for columns 3 and 4 only. For the two list columns the choice has
    // already gone into the record through OnCellComboSelect, so null is passed.
    rows_->EndEdit(cell->col, cell->col >= 3 ? cell->text : nullptr);
    return 0;
}

// Storing an existing group leaves the count unchanged and the grid needs nothing more. An append,
// say from 2 groups to 3, leaves the grid one row short, so the dialog is asked to have it relearn
// its rows later.
void CCrosstabColumnsGrid::Commit() {
    const int32_t before = rows_->RowCount();
    if (rows_->Commit() && rows_->RowCount() != before) dialog_->RowsGrew();
}

int16_t CCrosstabColumnsGrid::OnRowChanging(KVGRIDINFO*) {
    // The record is stored while it still refers to the row being left; returning 0 lets the move
    // go ahead.
    Commit();
    return 0;
}

void CCrosstabColumnsGrid::OnSelChanged(KVGRIDINFO* info) {
    if (info && info->row1 >= 1) rows_->Select(info->row1);
}

void CCrosstabColumnsGrid::OnGridKillFocus(CWnd* other) {
    // The in-cell list takes the focus while it is open; only a control of
    // the dialog taking it ends the edit.
    HWND to = other ? other->m_hWnd : 0;
    // With no window taking the focus, or one outside this dialog, nothing is committed and the
    // record stays pending. The grid itself and its children are excluded, since focus moving
    // among them is still the same edit.
    if (to && to != m_hWnd && ::IsChild(dialog_->Handle(), to) && !::IsChild(m_hWnd, to)) Commit();
}

void CCrosstabColumnsGrid::OnRowsMoved(int32_t target, int32_t first, int32_t) {
    // Only the first moved row counts: it changes places with the target. The edit record's row is
    // then selected again, because a different group may now stand under that number.
    rows_->Swap(first, target);
    rows_->Select(rows_->edit.row);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int16_t CCrosstabColumnsGrid::OnGridKeyDown(uint16_t key, uint16_t, uint16_t) {
    // A result of 0 leaves the key to the grid. It is also returned when no whole row is selected,
    // so Delete inside a cell is not taken away from it.
    if (key != VK_DELETE) return 0;
    // Every range of one selected row goes; the rows are read before any is
    // removed, and removed from the highest down.
    std::vector<int32_t> selected;
    auto count = static_cast<int32_t>(::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_SELCOUNT, 0));
    for (int32_t i = 1; i <= count; ++i) {
        KVGRIDINFO range{};
        // value2 works in both directions: it carries the number of the wanted range, counted from
        // 1, into the call and the kind of selection out of it. It is therefore set afresh for
        // each range.
        range.value2 = i;
        if (::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_SELRANGE, reinterpret_cast<LPARAM>(&range)) <= 0) continue;
        // Cell selections and ranges spanning several rows are passed over.
        if (range.value2 == kGridSelRows && range.row1 == range.row2) selected.push_back(range.row1);
    }
    if (selected.empty()) return 0;
    rows_->Delete(selected);
    ::SendMessage(m_hWnd, KVGRIDMSG_RESETROWS, 0, 1);
    // The old row number may lie past the end after the removal, while row 1 is there even with no
    // groups left, as the empty row.
    rows_->Select(1);
    return -1;
}

int16_t CCrosstabColumnsGrid::OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) {
    if (!def || !cell || (cell->col != 1 && cell->col != 2)) return -1;
    ListDefinition(def);
    // Remembered here because the row and cell callbacks of the list that follow depend on it.
    listColumn_ = cell->col;
    return 0;
}

int16_t CCrosstabColumnsGrid::OnCellComboGetListColumn(void* p) {
    auto* column = static_cast<KVGRIDCOLUMN*>(p);
    if (!column) return -1;
    column->title = const_cast<char*>(listColumn_ == 1 ? "QueryColumns" : "Group Types");
    column->width = Pixels(m_hWnd, 1.23);
    column->backColor = 0x00FFFFFF;
    return 0;
}

int16_t CCrosstabColumnsGrid::OnCellComboGetListRow(void* p) {
    int32_t count = 0;
    if (listColumn_ == 1) {
        count = static_cast<int32_t>(dialog_->Columns().size());
    } else {
        // The group types on offer depend on the SQL type of the query column in the edit record.
        // While the record names no valid column the count stays 0 and the list is empty.
        const int16_t column = rows_->edit.column;
        const auto& columns = dialog_->Columns();
        if (column >= 1 && static_cast<size_t>(column) <= columns.size())
            count = static_cast<int32_t>(CrosstabGroupTypes(columns[column - 1].sqlType).size());
    }
    return RowsEnd(static_cast<KVGRIDROW*>(p), count);
}

int16_t CCrosstabColumnsGrid::OnCellComboGetListCell(void* p) {
    auto* cell = static_cast<KVGRIDCELL*>(p);
    if (!cell || cell->row < 1) return -1;
    const auto& columns = dialog_->Columns();
    // List rows count from 1, so row n shows entry n - 1. The bounds match those of
    // OnCellComboGetListRow; a row outside them gives -1 and no text.
    const auto n = static_cast<size_t>(cell->row);
    if (listColumn_ == 1) {
        if (n > columns.size()) return -1;
        listText_ = columns[n - 1].name;
    } else {
        const int16_t column = rows_->edit.column;
        if (column < 1 || static_cast<size_t>(column) > columns.size()) return -1;
        const auto& types = CrosstabGroupTypes(columns[column - 1].sqlType);
        if (n > types.size()) return -1;
        listText_ = types[n - 1];
    }
    cell->text = listText_.data();
    return 0;
}

void CCrosstabColumnsGrid::OnCellComboSelect(intptr_t value, intptr_t) {
    // The value is passed on unchanged, since query columns are numbered from 1 like the list
    // rows. The choice goes into the edit record and reaches the model with the next Commit.
    if (listColumn_ == 1) rows_->ChooseColumn(static_cast<int16_t>(value));
    if (listColumn_ == 2) rows_->ChooseType(static_cast<int16_t>(value));
    rows_->EndEdit(listColumn_, nullptr);
    ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWROW, 0, rows_->edit.row);
}

// ---------------------------------------------------------------- the lower grid

void CCrosstabTotalsGrid::Define() {
    const int16_t rowHeight = Pixels(m_hWnd, 0.223, 0.5);
    // The three totals are fixed, so new rows, moving, row headers and row selection are all
    // turned off.
    KVGRIDDEF def = GridDefinition(this, m_callback, rowHeight,
                                   KVGS_NONEWROW | KVGS_NOROWMOVE | KVGS_NOCOLMOVE | KVGS_NOROWHEADERS |
                                       KVGS_FIXEDROWHEIGHT | KVGS_NOBLOCKSEL | KVGS_NOCOLSEL | KVGS_NOROWSEL);
    ::SendMessage(m_hWnd, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    AddColumn(m_hWnd, "Category", Pixels(m_hWnd, 0.94), kGridCellKindDefault);
    AddColumn(m_hWnd, "Summation Type", Pixels(m_hWnd, 1.1), kGridCellComboList);
    ::SendMessage(m_hWnd, KVGRIDMSG_ENDDEFINE, 0, 0);
}

int16_t CCrosstabTotalsGrid::OnGetRow(KVGRIDINFO*, KVGRIDROW* row) { return RowsEnd(row, 3); }

int16_t CCrosstabTotalsGrid::OnGetCell(KVGRIDINFO*, KVGRIDCELL* cell) {
    if (!cell || cell->row < 1 || cell->row > 3) return -1;
    if (cell->col == 1) {
        cellText_ = CrosstabTotalCategories()[static_cast<size_t>(cell->row - 1)];
    } else {
        // A summation kind outside the list of names is shown as an empty cell, so an unknown
        // value does not index past the names.
        const int16_t kind = model_->totals[cell->row - 1];
        const auto& names = CrosstabSummationNames();
        cellText_ = kind >= 0 && static_cast<size_t>(kind) < names.size() ? names[static_cast<size_t>(kind)] : "";
    }
    cell->text = cellText_.data();
    return 0;
}

void CCrosstabTotalsGrid::OnSelChanged(KVGRIDINFO* info) {
    if (info && info->row1 >= 1 && info->row1 <= 3) row_ = info->row1;
}

int16_t CCrosstabTotalsGrid::OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) {
    if (!def || !cell || cell->col != 2) return -1;
    ListDefinition(def);
    // Opening a list also sets the row, so the choice goes to the row whose list is open and does
    // not depend on an earlier OnSelChanged.
    if (cell->row >= 1 && cell->row <= 3) row_ = cell->row;
    return 0;
}

int16_t CCrosstabTotalsGrid::OnCellComboGetListColumn(void* p) {
    auto* column = static_cast<KVGRIDCOLUMN*>(p);
    if (!column) return -1;
    column->title = const_cast<char*>("Summation Type");
    column->width = Pixels(m_hWnd, 0.6 + 1.23);
    column->backColor = 0x00FFFFFF;
    return 0;
}

int16_t CCrosstabTotalsGrid::OnCellComboGetListRow(void* p) {
    return RowsEnd(static_cast<KVGRIDROW*>(p), static_cast<int32_t>(CrosstabSummationNames().size()));
}

int16_t CCrosstabTotalsGrid::OnCellComboGetListCell(void* p) {
    auto* cell = static_cast<KVGRIDCELL*>(p);
    const auto& names = CrosstabSummationNames();
    if (!cell || cell->row < 1 || static_cast<size_t>(cell->row) > names.size()) return -1;
    // The cell points straight at the entry in the table of names, so no buffer is needed as it is
    // for the grid cells.
    cell->text = const_cast<char*>(names[static_cast<size_t>(cell->row - 1)]);
    return 0;
}

void CCrosstabTotalsGrid::OnCellComboSelect(intptr_t value, intptr_t) {
    const auto& names = CrosstabSummationNames();
    if (value < 1 || static_cast<size_t>(value) > names.size()) return;
    // List rows count from 1 and summation kinds from 0: choosing the first entry in row 2 stores
    // 0 in totals[1]. Values outside the list were turned away above.
    model_->totals[row_ - 1] = static_cast<int16_t>(value - 1);
    ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWROW, 0, row_);
}

}  // namespace

int RunCrosstabSpecEditor(HWND parent, const char* streamName, void* host, CRtApplication& app) {
    RegisterTemplate();
    // The model lives inside the dialog object, so after Cancel the edits vanish with it and the
    // host's property is left as it was.
    auto dialog = std::make_unique<CCrosstabSpecDlg>(parent, streamName, host, app);
    return dialog->DoModal();
}
