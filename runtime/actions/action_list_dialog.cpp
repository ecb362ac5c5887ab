// The action-list editor: ActionRows holds the rows and the copy of the row
// being edited, the grid shows them, the static below the grid the argument
// template of the action at hand (KVLIB30's strings 20002 + its number), and
// OK writes the list into the event property as text.
#include "action_list_dialog.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "action_list_text.h"
#include "action_table.h"
#include "application.h"
#include "binding_dialog_base.h"
#include "host_interface.h"
#include "kv/app_env.h"
#include "kv/combo.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvwrap/wrappers.h"
#include "lib_module.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

using namespace bindui;
using namespace actionids;

namespace {

constexpr const char kHelpFileActions[] = "kvdsn30.hlp";
constexpr const char kHelpFileForms[] = "kvbld30.hlp";
// Posted when a row was appended inside a grid notification (see the crosstab
// dialog): the grid learns its rows again once the notification is over.
constexpr UINT kMsgRowsGrew = WM_USER + 311;
constexpr int16_t kNarrowest = 22;

const DLGITEMTEMPLATE kListItems[] = {
    {kGridClassName, "", kGrid, kChild | WS_BORDER | WS_TABSTOP, 4, 4, 252, 100},
    {"BUTTON", "Arguments:", kStatic, kGroup, 4, 108, 196, 44},
    {"STATIC", "", kTemplate, kLabel, 10, 120, 184, 26},
    {"BUTTON", "&OK", IDOK, kPush, 206, 112, 50, 14},
    {"BUTTON", "&Cancel", IDCANCEL, kPush, 206, 130, 50, 14},
};
const DLGTEMPLATE kListTemplate{kDialogStyle, 0, 0, 260, 158, "ActionStrings", kFontFace, kFontPoints, kListItems};

const DLGITEMTEMPLATE kArgsItems[] = {
    {"EDIT", "", kArguments, kChild | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 6, 6, 181,
     71},
    {"BUTTON", "&OK", IDOK, kDefPush, 193, 6, 44, 14},
    {"BUTTON", "&Cancel", IDCANCEL, kPush, 193, 24, 44, 14},
};
const DLGTEMPLATE kArgsTemplate{kDialogStyle, 0, 0, 243, 83, "Action Arguments", kFontFace, kFontPoints, kArgsItems};

// Registers both templates once per process; the static flag turns later calls into nothing.
// RunActionListEditor calls it before it builds the dialog, which names its template by id.
void RegisterTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    HINSTANCE lib = LibModuleInstance();
    win::RegisterResource(lib, RT_DIALOG, MAKEINTRESOURCE(kActionListDialogId), &kListTemplate, sizeof kListTemplate);
    win::RegisterResource(lib, RT_DIALOG, MAKEINTRESOURCE(kActionArgumentsDialogId), &kArgsTemplate,
                          sizeof kArgsTemplate);
}

// The screen's horizontal logical pixels per inch: the unit of the grid's sizes.
int Unit(HWND window) {
    HDC dc = GetDC(window);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc) ReleaseDC(window, dc);
    return dpi;
}

int16_t Width(int unit, double factor) {
    auto width = static_cast<int16_t>(unit * factor);
    return width < kNarrowest ? 0 : width;
}

// A text the host handed out in a block of its memory, freed here.
std::string TakeText(intptr_t value) {
    if (!value) return {};
    // The text is copied into the string first, as the block is gone after KVFREEMEMORY.
    std::string text = reinterpret_cast<const char*>(value);
    void* block = reinterpret_cast<void*>(value);
    KVFREEMEMORY(&block, 0);
    return text;
}

// GetKeyState sets the high bit while the key is down, as of the keyboard message being handled;
// the low bit tells the toggle state and is masked out.
bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// ---------------------------------------------------------------- Action Arguments

class CActionArgsDlg : public CDialog {
public:
    // Works on its own copy of the arguments, which OnOK alone replaces, so after Cancel
    // Arguments() still returns the text passed in.
    CActionArgsDlg(HWND parent, std::string arguments)
        : CDialog(kActionArgumentsDialogId, CWnd::FromHandle(parent)), arguments_(std::move(arguments)) {
        m_hInstance = LibModuleInstance();
    }
    const std::string& Arguments() const { return arguments_; }

protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        SetDlgItemText(m_hWnd, kArguments, arguments_.c_str());
        return true;
    }
    void OnOK() override {
        std::string text(4096, '\0');
        int n = GetDlgItemText(m_hWnd, kArguments, text.data(), static_cast<int>(text.size()));
        // n leaves out the terminating null, so the resize strips the unused rest of the buffer;
        // an empty box gives 0 and thus empty arguments.
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        arguments_ = text;
        EndDialog(IDOK);
    }

private:
    std::string arguments_;
};

// ---------------------------------------------------------------- the grid and the dialog

class CActionListDlg;

// The grid side of the editor. It keeps no rows of its own: its callbacks answer from the dialog's
// ActionRows and put edits into the copy there, which Commit moves into the list. Rows and columns
// count from 1; column 1 is the action, column 2 its arguments.
class CActionGrid : public KVGRID {
public:
    CActionGrid(CActionListDlg* dialog, ActionRows* rows) : dialog_(dialog), rows_(rows) {}

    void Define();
    // Stores or appends the copy being edited.
    void Commit();
    // "Action Arguments" over the copy's arguments.
    void EditArguments();

    void OnGridKillFocus(CWnd* other) override;
    int16_t OnGetCell(KVGRIDINFO* info, KVGRIDCELL* cell) override;
    int16_t OnEnterNewRow(KVGRIDINFO*, KVGRIDCELL*) override { return -1; }
    int16_t OnGetRow(KVGRIDINFO* info, KVGRIDROW* row) override;
    int16_t OnEndEdit(KVGRIDCELL* cell) override;
    int16_t OnRowChanging(KVGRIDINFO* info) override;
    void OnSelChanged(KVGRIDINFO* info) override;
    void OnRowsMoved(int32_t target, int32_t first, int32_t last) override;
    int16_t OnGridKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) override;
    int16_t OnGridChar(uint16_t ch, uint16_t repeat, uint16_t flags) override;
    void OnGridLButtonDblClk(uint16_t flags, POINT pt) override;
    int16_t OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) override;
    int16_t OnCellComboGetListColumn(void* p) override;
    int16_t OnCellComboGetListRow(void* p) override;
    int16_t OnCellComboGetListCell(void* p) override;
    void OnCellComboSelect(intptr_t value, intptr_t value2) override;
    void OnCellComboChar(uint16_t ch, uint16_t repeat, uint16_t flags) override;

private:
    void DeleteSelected();

    CActionListDlg* dialog_;
    ActionRows* rows_;
    ActionTypeAhead typeAhead_;
    // The number, from 1, of the action at hand in the open list. It is the index into
    // kActionTable plus one, and the type-ahead searches on from it.
    int listPosition_ = 0;
    // An action was chosen in the open list.
    bool chosen_ = false;
    // Backs the pointer OnGetCell hands to the grid, so it has to outlive that call; the next cell
    // asked for overwrites it.
    std::string cellText_;
};

// Owns the rows and the grid that points at them, and follows which action's template is on show.
// The host object is only borrowed, and the list is not written to it before OnOK.
class CActionListDlg : public CBindingDialog {
public:
    CActionListDlg(HWND parent, void* host, int16_t property, std::vector<ActionRow> rows, CRtApplication& app)
        : CBindingDialog(MAKEINTRESOURCE(kActionListDialogId), parent, nullptr),
          host_(host),
          property_(property),
          app_(app),
          rows_(std::move(rows)),
          grid_(this, &rows_) {}

    HWND Handle() const { return m_hWnd; }
    // The template of action `index` (from 1) below the grid.
    void ShowTemplate(int index) {
        if (index < 1 || index > kActionCount) {
            // The text stays; it is no longer the remembered action's.
            shown_ = -1;
            return;
        }
        // Starts empty, so a string that cannot be loaded clears the static instead of leaving
        // another action's template there.
        char text[256] = "";
        LoadString(LibModuleInstance(), static_cast<UINT>(kActionTemplateBase + index), text, sizeof text);
        SetText(kTemplate, text);
        shown_ = index;
    }
    void RowsGrew() { ::PostMessage(m_hWnd, kMsgRowsGrew, 0, 0); }

protected:
    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnHelp() override;

private:
    void* host_;
    int16_t property_;
    CRtApplication& app_;
    ActionRows rows_;
    CActionGrid grid_;
    // The number, from 1, of the action whose template is shown, or -1 for none; OnHelp picks its
    // topic by it.
    int shown_ = -1;
};

bool CActionListDlg::OnInitDialog() {
    CBindingDialog::OnInitDialog();
    intptr_t value = 0;
    std::string name;
    if (HostGetPropertyByName(host_, "Name", &value, kHostTypeHosted, false) == 0) name = TakeText(value);
    char property[kHostNameBufferSize] = "";
    HostGetPropertyName(host_, property_, property, kHostTypeHosted);
    ::SetWindowText(m_hWnd, (name + ":" + property).c_str());
    if (grid_.Attach(::GetDlgItem(m_hWnd, kGrid))) {
        grid_.m_attached = 1;
        // The columns have to be defined before cell 1,1 can become the current one.
        grid_.Define();
        KVGRIDCELL cell{};
        cell.row = cell.col = 1;
        ::SendMessage(grid_.m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
    }
    // Enter belongs to the grid, not to OK.
    ::SendMessage(m_hWnd, DM_SETDEFID, kGrid, 0);
    ::SetFocus(grid_.m_hWnd);
    // False tells the dialog manager that the focus has been set here, so it does not move it to
    // the first control.
    return false;
}

LRESULT CActionListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kMsgRowsGrew) {
        HWND grid = grid_.m_hWnd;
        // The current cell is read before the reset and set again after it, so that the user keeps
        // their place.
        KVGRIDCELL cell{};
        ::SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
        ::SendMessage(grid, KVGRIDMSG_RESETROWS, 0, 1);
        if (cell.row >= 1 && cell.col >= 1)
            ::SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
        return 0;
    }
    return CBindingDialog::WindowProc(msg, wParam, lParam);
}

void CActionListDlg::OnOK() {
    // The focus leaving the grid ends its edit; the copy then goes into its row.
    ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
    // If the focus change has already committed the copy, changed is false and this call does
    // nothing.
    grid_.Commit();
    std::string text = WriteActionListText(rows_.Rows());
    HostSetProperty(host_, property_, reinterpret_cast<intptr_t>(text.c_str()), kHostTypeHosted, false);
    EndDialog(IDOK);
}

// Opens the help at the topic of the action shown. Form actions have a file of their own, where
// "Action List - " stands before the name in the key; the other actions use the bare name. With no
// action shown the key stays empty.
void CActionListDlg::OnHelp() {
    AppEnvBlock env{};
    std::string file;
    if (KVGETAPPENV(app_.handle, &env) >= 0)
        file = std::string(env.HelpPath, strnlen(env.HelpPath, sizeof env.HelpPath));
    if (!file.empty()) file += "\\";
    std::string key;
    const ActionEntry* shown = shown_ >= 1 ? &kActionTable[shown_ - 1] : nullptr;
    if (shown && shown->kind == kActionForm) {
        file += kHelpFileForms;
        key = std::string("Action List - ") + shown->name;
    } else {
        file += kHelpFileActions;
        if (shown) key = shown->name;
    }
    WinHelp(m_hWnd, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>(key.c_str()));
}

// Describes the grid in the order it needs: the definition is fetched, changed and sent back, then
// the columns are added from left to right, so the action becomes column 1 and the arguments
// column 2, and KVGRIDMSG_ENDDEFINE closes it.
void CActionGrid::Define() {
    const int unit = Unit(m_hWnd);
    KVGRIDDEF def{};
    ::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def));
    // The row after the last action is this host's own entry row (the
    // grid's new row is not used), so the in-cell list works there too.
    def.style = (def.style | 0xD8 | KVGS_NONEWROW) & ~(KVGS_EXTENDSEL | KVGS_NOROWMOVE | KVGS_COLCOUNTGIVEN);
    def.rowHeight = static_cast<int16_t>(unit * 0.208375);
    def.rowHeaderWidth = static_cast<int16_t>(unit * 0.4);
    def.userData = this;
    def.callback = m_callback;
    ::SendMessage(m_hWnd, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    KVGRIDCOLUMN action = KvGridColumnInitial();
    action.cellKind = kGridCellComboList;
    action.title = const_cast<char*>("Action");
    action.width = Width(unit, 1.2);
    ::SendMessage(m_hWnd, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&action));
    KVGRIDCOLUMN arguments = KvGridColumnInitial();
    arguments.title = const_cast<char*>("Action Arguments");
    arguments.width = Width(unit, 2.3);
    ::SendMessage(m_hWnd, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&arguments));
    ::SendMessage(m_hWnd, KVGRIDMSG_ENDDEFINE, 0, 0);
}

// The count tells an append from an overwrite: only an append gives the grid a row it does not
// know, so only then does it have to reset.
void CActionGrid::Commit() {
    const int32_t before = rows_->Count();
    if (rows_->Commit() && rows_->Count() != before) dialog_->RowsGrew();
}

void CActionGrid::EditArguments() {
    CActionArgsDlg args(dialog_->Handle(), rows_->edit.arguments);
    if (args.DoModal() != IDOK) return;
    // Only the copy changes here; the row itself gets the arguments at the next Commit, so the
    // cell is redrawn from the copy.
    rows_->SetArguments(args.Arguments());
    KVGRIDCELL cell{};
    cell.row = rows_->editRow;
    cell.col = 2;
    ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWCELL, 0, reinterpret_cast<LPARAM>(&cell));
}

void CActionGrid::OnGridKillFocus(CWnd* other) {
    // The in-cell list and the editors are the grid's own; a control of the
    // dialog taking the focus ends the row's edit.
    HWND to = other ? other->m_hWnd : 0;
    // A null window or one outside the dialog, such as another program's, leaves the copy as it
    // is, uncommitted.
    if (to && to != m_hWnd && ::IsChild(dialog_->Handle(), to) && !::IsChild(m_hWnd, to)) Commit();
}

int16_t CActionGrid::OnGetCell(KVGRIDINFO*, KVGRIDCELL* cell) {
    if (!cell) return -1;
    cellText_ = rows_->CellText(cell->row, cell->col);
    cell->text = cellText_.data();
    return 0;
}

int16_t CActionGrid::OnGetRow(KVGRIDINFO*, KVGRIDROW* row) {
    if (!row) return -1;
    // One row more than there are actions, for the entry row. With 3 actions row 4 is valid, while
    // a request for row 9 is set back to 4 and answered with -1.
    const int32_t last = rows_->Count() + 1;
    if (row->row > last) {
        row->row = last;
        return -1;
    }
    return 0;
}

int16_t CActionGrid::OnEndEdit(KVGRIDCELL* cell) {
    // An edit ending in a row other than the copy's is ignored, or its text would land in the
    // wrong row.
    if (!cell || cell->row != rows_->editRow) return 0;
    // The action cell takes the action chosen in its list, which typing
    // moves to; the characters typed are not a name.
    if (cell->col == 1 && chosen_) {
        rows_->EndEdit(1, kActionTable[listPosition_ - 1].name);
    } else {
        rows_->EndEdit(cell->col, cell->text ? cell->text : "");
    }
    chosen_ = false;
    return 0;
}

int16_t CActionGrid::OnRowChanging(KVGRIDINFO*) {
    // The copy has to reach its row before OnSelChanged calls Select, which replaces the copy and
    // drops what was not committed.
    Commit();
    return 0;
}

void CActionGrid::OnSelChanged(KVGRIDINFO* info) {
    if (!info || info->row1 < 1) return;
    rows_->Select(info->row1);
    const ActionEntry* entry = FindAction(rows_->edit.name.c_str());
    // The distance from the start of the table plus one is the action's number; a name not in the
    // table gives 0, which ShowTemplate takes as no action.
    dialog_->ShowTemplate(entry ? static_cast<int>(entry - kActionTable) + 1 : 0);
}

void CActionGrid::OnRowsMoved(int32_t target, int32_t first, int32_t) {
    rows_->Swap(first, target);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CActionGrid::DeleteSelected() {
    std::vector<std::pair<int32_t, int32_t>> ranges;
    auto count = static_cast<int32_t>(::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_SELCOUNT, 0));
    for (int32_t i = 1; i <= count; ++i) {
        KVGRIDINFO range{};
        // value2 goes in as the number of the selection, from 1, and comes back as its kind, which
        // is checked below.
        range.value2 = i;
        if (::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_SELRANGE, reinterpret_cast<LPARAM>(&range)) <= 0) break;
        if (range.value2 != kGridSelRows) break;
        ranges.emplace_back(range.row1, range.row2);
    }
    if (ranges.empty() || rows_->Delete(ranges).empty()) return;
    ::SendMessage(m_hWnd, KVGRIDMSG_RESETROWS, 0, 1);
}

int16_t CActionGrid::OnGridKeyDown(uint16_t key, uint16_t, uint16_t) {
    if (key == VK_DELETE) {
        DeleteSelected();
        return -1;
    }
    if (key == VK_F2 && Held(VK_SHIFT) && !Held(VK_MENU)) {
        EditArguments();
        return -1;
    }
    return 0;
}

int16_t CActionGrid::OnGridChar(uint16_t ch, uint16_t, uint16_t) {
    if (ch == 0x1B) typeAhead_.Clear();
    return 0;
}

void CActionGrid::OnGridLButtonDblClk(uint16_t, POINT pt) {
    KVGRIDCELL cell{};
    // The query takes the point in the cell's own fields, y in row and x in col, and replaces it
    // with the numbers of the cell there.
    cell.row = static_cast<uint16_t>(pt.y);
    cell.col = static_cast<uint16_t>(pt.x);
    ::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_CELLATPOINT, reinterpret_cast<LPARAM>(&cell));
    if (cell.col == 1 || rows_->editRow == 0) EditArguments();
}

int16_t CActionGrid::OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) {
    if (!def || !cell || cell->col != 1) return -1;
    def->columnCount = 1;
    def->visibleColumns = 1;
    def->visibleRows = 8;
    def->style |= 0x1600;
    // Each opening starts afresh: no typed prefix, no choice made, and the position on the row's
    // present action, or on the first when FindAction does not know the name.
    typeAhead_.Clear();
    chosen_ = false;
    const ActionEntry* entry = FindAction(rows_->edit.name.c_str());
    listPosition_ = entry ? static_cast<int>(entry - kActionTable) + 1 : 1;
    return 0;
}

int16_t CActionGrid::OnCellComboGetListColumn(void* p) {
    auto* column = static_cast<KVGRIDCOLUMN*>(p);
    if (!column) return -1;
    column->title = const_cast<char*>("Actions");
    column->width = Width(Unit(m_hWnd), 1.2);
    column->backColor = 0x00FFFFFF;
    return 0;
}

int16_t CActionGrid::OnCellComboGetListRow(void* p) {
    auto* row = static_cast<KVGRIDROW*>(p);
    if (!row) return -1;
    if (row->row > kActionCount) {
        row->row = kActionCount;
        return -1;
    }
    return 0;
}

int16_t CActionGrid::OnCellComboGetListCell(void* p) {
    auto* cell = static_cast<KVGRIDCELL*>(p);
    if (!cell || cell->row < 1 || cell->row > kActionCount) return -1;
    // The table's names stay in place, so the pointer can be handed out without a buffer such as
    // cellText_.
    cell->text = const_cast<char*>(kActionTable[cell->row - 1].name);
    return 0;
}

void CActionGrid::OnCellComboSelect(intptr_t value, intptr_t) {
    if (value < 1 || value > kActionCount) return;
    listPosition_ = static_cast<int>(value);
    chosen_ = true;
    dialog_->ShowTemplate(listPosition_);
    // The chosen name is the row's from now on, as the cell's end would make it.
    rows_->EndEdit(1, kActionTable[value - 1].name);
}

void CActionGrid::OnCellComboChar(uint16_t ch, uint16_t, uint16_t) {
    // Gives 0 when the key is no search character or nothing matches; the list then keeps its
    // place.
    int found = typeAhead_.Char(static_cast<char>(ch), Held(VK_CONTROL), Held(VK_MENU), listPosition_);
    if (!found) return;
    KVGRIDCELL cell{};
    cell.row = found;
    ::SendMessage(m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CELLCOMBOSELECT, reinterpret_cast<LPARAM>(&cell));
    // The steps of OnCellComboSelect, taken here for a match found by typing; the row is redrawn
    // as well, since its name has changed.
    listPosition_ = found;
    chosen_ = true;
    dialog_->ShowTemplate(found);
    rows_->EndEdit(1, kActionTable[found - 1].name);
    ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWROW, 0, rows_->editRow);
}

}  // namespace

int RunActionListEditor(HWND parent, const char* propertyIdText, void* host, CRtApplication& app) {
    if (!host || !propertyIdText) return -1;
    const auto property = static_cast<int16_t>(std::atoi(propertyIdText));
    intptr_t value = 0;
    if (HostSendControlMessage(kHostTypeHosted, host, KVHOSTMSG_GETPROPERTYTEXT, static_cast<uint16_t>(property),
                               reinterpret_cast<intptr_t>(&value)) < 0)
        return -1;
    // TakeText copies the text and frees the host's block before the dialog opens, so the block is
    // not held while it runs.
    std::vector<ActionRow> rows = ReadActionListText(TakeText(value));
    RegisterTemplates();
    auto dialog = std::make_unique<CActionListDlg>(parent, host, property, std::move(rows), app);
    return dialog->DoModal();
}
