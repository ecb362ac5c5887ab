// PRSDOSORTGRPDIALOG: the report's groups edited in "Sorting And Grouping"
// (dialog 201) over its master query, and "Select Master Query" (128) when
// the report names none. Sections of the groups are made and deleted at once;
// "GroupedColumns" and the sections' values wait for "&Close".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "afx/afx_wnd.h"
#include "class_procs.h"
#include "kv/app_env.h"
#include "kv/design_metrics.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/streams.h"
#include "kvprs/prs.h"
#include "kvwrap/wrappers.h"
#include "prs_db.h"
#include "prs_module.h"
#include "prs_ob.h"
#include "sort_group.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Runs the editing of a report's groups, from checking its master query to writing the result
// back. RunDialog makes sure that a query is named, obtains its stream and hands both to the
// dialog. The dialog and its grid share one SortGroupModel and one CReportSource: the grid's
// callbacks answer from the model, commit a row before it is left and load the one entered. The
// check boxes act on the report's section objects directly, while the model's text reaches the
// query in OnOK. After a row move or deletion the model changes first and the engine is told
// afterwards.
constexpr const char kCaption[] = "kvprs30.dll";
constexpr const char kHelpFile[] = "kvbld30.hlp";
constexpr const char kHelpKey[] = "Add Group Headers and Footers";
// Returned for a null report as well as for a cancelled query choice.
constexpr int16_t kCancelled = -1;
constexpr int16_t kEmptyStatement = -300;
// These three go to the report: the search carries a section id and the address for the result,
// the move packs two row numbers into lParam, and the deletion carries its row in wParam.
constexpr uint16_t kMsgFindSection = 3991;
constexpr uint16_t kMsgMoveGroupRow = 3994;
constexpr uint16_t kMsgDeleteGroupRow = 3995;

constexpr int kGrid = 1001;
constexpr int kHeaderBox = 1002;
constexpr int kFooterBox = 1003;
constexpr int kKeepTogether = 1004;
constexpr int kGroupHeader = 1005;
constexpr int kGroupBox = 1009;
// Has the same number as kGrid; the two controls sit in different dialogs, so lookups by id do not
// collide.
constexpr int kQueryCombo = 1001;

constexpr const char kFontFace[] = "MS Sans Serif";
constexpr int16_t kFontPoints = 8;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Shared by the labels, which the code does not look up by id.
constexpr WORD kStatic = 0xFFFF;

// The order matters: Windows passes a label's "&" key on to the next control that can take the
// focus, so such a label stands right before its combo box. The Tab key follows this order too.
const DLGITEMTEMPLATE kSortGroupItems[] = {
    {kGridClassName, "", kGrid, kChild | WS_BORDER | WS_TABSTOP, 4, 4, 292, 96},
    {"BUTTON", "&Group Properties", kGroupBox, kChild | BS_GROUPBOX, 4, 104, 292, 52},
    {"BUTTON", "Group Header", kHeaderBox, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 12, 116, 70, 10},
    {"BUTTON", "Group Footer", kFooterBox, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 12, 132, 70, 10},
    {"STATIC", "&Keep Together", kStatic, kChild, 90, 114, 96, 8},
    {"COMBOBOX", "", kKeepTogether, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 90, 124, 96, 48},
    {"STATIC", "&Group Header", kStatic, kChild, 192, 114, 96, 8},
    {"COMBOBOX", "", kGroupHeader, kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 192, 124, 96, 48},
    {"BUTTON", "&Close", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 246, 160, 50, 14},
};
const DLGTEMPLATE kSortGroupTemplate{kDialogStyle,   0, 0, 300, 178, "Sorting And Grouping", kFontFace, kFontPoints,
                                     kSortGroupItems};

// CBS_SORT orders the names, so the entry selected at the start is the first by name and not the
// first found in the report.
const DLGITEMTEMPLATE kSelectQueryItems[] = {
    {"STATIC", "Master Query Name:", kStatic, kChild, 6, 6, 120, 8},
    {"COMBOBOX", "", kQueryCombo, kChild | CBS_SIMPLE | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 6, 16, 120, 70},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 134, 16, 44, 14},
    {"BUTTON", "Cancel", IDCANCEL, kChild | BS_PUSHBUTTON | WS_TABSTOP, 134, 34, 44, 14},
};
const DLGTEMPLATE kSelectQueryTemplate{kDialogStyle,     0, 0, 186, 92, "Select Master Query", kFontFace, kFontPoints,
                                       kSelectQueryItems};

struct NumberedTemplate {
    int16_t id;
    const DLGTEMPLATE* tmpl;
};
// The numbers must equal those the two dialog classes pass to CDialog.
const NumberedTemplate kTemplates[] = {{128, &kSelectQueryTemplate}, {201, &kSortGroupTemplate}};

// The dialogs' templates are resources of this library under their numbers.
void RegisterTemplates() {
    static bool done = false;
    // RunDialog calls this each time, but the templates need registering once.
    if (done) return;
    done = true;
    for (const NumberedTemplate& t : kTemplates)
        win::RegisterResource(PrsModuleInstance(), RT_DIALOG, MAKEINTRESOURCE(static_cast<WORD>(t.id)), t.tmpl,
                              sizeof *t.tmpl);
}

int Box(HWND owner, const char* text, UINT type = MB_OK) { return MessageBox(owner, text, kCaption, type); }

std::string TextProperty(PrsOb* ob, const char* name) {
    char* value = nullptr;
    // A null object, a failed read and a null value all give empty text, so callers cannot tell
    // them from a property that is empty.
    if (!ob || PRSGETPROPERTY(ob, 0, 0, name, 0x402, &value, sizeof value) < 0 || !value) return {};
    // The text is copied before the buffer is released below; value must not be used after that.
    std::string text = value;
    KVFREEMEMORY(reinterpret_cast<void**>(&value), 0);
    return text;
}

void CentreOnParent(HWND window) {
    RECT area{}, own{};
    HWND parent = GetWindow(window, GW_OWNER);
    // Without an owner window the whole screen is the area to centre in.
    if (parent)
        GetWindowRect(parent, &area);
    else
        SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    GetWindowRect(window, &own);
    int w = own.right - own.left, h = own.bottom - own.top;
    // For an owner from 100 to 900 and a window 300 wide, x is 100 + (800 - 300) / 2 = 350. A
    // window larger than its owner can give a negative position, which becomes 0 so that the
    // caption stays reachable.
    int x = area.left + (area.right - area.left - w) / 2, y = area.top + (area.bottom - area.top - h) / 2;
    MoveWindow(window, x < 0 ? 0 : x, y < 0 ? 0 : y, w, h, TRUE);
}

// ---------------------------------------------------------------- Select Master Query

void AddQueries(PrsOb* parent, CComboBox& combo) {
    PrsOb* child = nullptr;
    // Starts at the parent and then steps from child to child, until a call fails or yields no
    // object.
    for (int16_t rc = PRSGETOBJECT(parent, 5, &child); rc >= 0 && child; rc = PRSGETOBJECT(child, 2, &child)) {
        uint16_t base = child->BaseClass();
        if (base == kPrsClassQuery) combo.AddString(child->Name().c_str());
        // Queries may lie inside sections, so the walk goes down into them. The section is opened
        // before its children are asked for, as HasChild does too.
        if (base == kPrsClassSection) {
            PRSOPENOBJECT(child, 0);
            AddQueries(child, combo);
        }
    }
}

// Lets the user pick one of the report's queries and stores its name in the report. combo_ is
// attached to a control that belongs to the dialog, so each way of closing detaches it first; a
// new way must do the same.
class CPrsSelectQueryDlg : public CDialog {
public:
    CPrsSelectQueryDlg(HWND parent, PrsOb* report) : CDialog(128, CWnd::FromHandle(parent)), report_(report) {
        // RegisterTemplates put the template under this module, so the dialog has to look there.
        m_hInstance = PrsModuleInstance();
    }

protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        CentreOnParent(m_hWnd);
        combo_.Attach(::GetDlgItem(m_hWnd, kQueryCombo));
        AddQueries(report_, combo_);
        // With nothing to choose the dialog ends as cancelled, which makes RunDialog return
        // kCancelled.
        if (combo_.GetCount() == 0) {
            Box(m_hWnd, "No Query Object found on the form");
            combo_.Detach();
            EndDialog(IDCANCEL);
            return true;
        }
        combo_.SetCurSel(0);
        return true;
    }
    void OnOK() override {
        // No selection gives an empty name; the message is shown and the dialog stays open.
        int at = combo_.GetCurSel();
        std::string name = at >= 0 ? combo_.GetLBText(at) : std::string();
        if (name.empty()) {
            Box(m_hWnd, "Select a Query Name before closing");
            return;
        }
        // Set in the report at once, so the choice remains however the group dialog is closed
        // later.
        PRSSETPROPERTY(report_, 0, 0, "MasterQuery", 2, name.c_str());
        combo_.Detach();
        EndDialog(IDOK);
    }
    void OnCancel() override {
        combo_.Detach();
        CDialog::OnCancel();
    }

private:
    PrsOb* report_;
    CComboBox combo_;
};

// ---------------------------------------------------------------- the master stream and the sections

class CReportSource : public SortGroupSource {
public:
    // Keeps the report and the stream for the dialog's lifetime but closes neither.
    CReportSource(PrsOb* report, RtHandle stream) : report_(report), stream_(stream) {}

    int16_t ColumnCount() override {
        KVCURSORINFO info{};
        // A failed call counts as no columns, which leaves the column drop-down empty.
        return KVGETCURSORINFO(stream_, &info) < 0 ? 0 : info.s_ncols;
    }
    bool ColumnInfo(int16_t number, std::string* name, int16_t* sqlType) override {
        KVCOLINFO info{};
        // On failure the outputs stay as they were; Read and Choose rely on this to keep sqlType
        // 0. The name field may be filled to its end without a terminator, hence the bounded
        // length below.
        if (number < 1 || KVGETCOLINFO(stream_, &info, number) < 0) return false;
        *name = std::string(info.name, strnlen(info.name, sizeof info.name));
        *sqlType = info.sqlType;
        return true;
    }
    int16_t ColumnNumber(const std::string& name) override { return KVGETCOLNUM(stream_, name.c_str()); }
    bool ReadSection(int16_t id, bool header, int16_t* keepTogether, int16_t* headerOption) override {
        // Property text that is missing or not a number turns into 0 through atoi, which is the
        // first choice in both combo boxes.
        PrsOb* section = Find(id);
        if (!section) return false;
        *keepTogether = static_cast<int16_t>(std::atoi(TextProperty(section, KeepName(header)).c_str()));
        *headerOption = static_cast<int16_t>(std::atoi(TextProperty(section, "GroupHeader").c_str()));
        return true;
    }
    void WriteSection(int16_t id, bool header, int16_t keepTogether, int16_t headerOption) override {
        PrsOb* section = Find(id);
        // Write calls this for the header and the footer of a row whether or not they exist, so an
        // absent section is passed over.
        if (!section) return;
        PRSSETPROPERTY(section, 0, 0, KeepName(header), 0, &keepTogether);
        PRSSETPROPERTY(section, 0, 0, "GroupHeader", 0, &headerOption);
    }

    // The report's Section with ChildId `id`, as its engine window finds it.
    PrsOb* Find(int16_t id) {
        // The receiver of the message fills this through the address in lParam; if it stays null,
        // there is no such section.
        PrsRunBlock* found = nullptr;
        PRSSENDCONTROLMESSAGE(report_, kMsgFindSection, static_cast<uint16_t>(id), reinterpret_cast<intptr_t>(&found),
                              1);
        return found ? found->object : nullptr;
    }
    PrsOb* report() const { return report_; }

private:
    // Header and footer use different spellings of the name. Reading and writing both come through
    // here, so they cannot drift apart.
    static const char* KeepName(bool header) { return header ? "KEEPTogether" : "KeepTogether"; }
    PrsOb* report_;
    RtHandle stream_;
};

// Opens the object before asking for its first child. A failed call counts as having none, so no
// question is asked before deletion.
bool HasChild(PrsOb* ob) {
    PrsOb* child = nullptr;
    PRSOPENOBJECT(ob, 0);
    return PRSGETOBJECT(ob, 5, &child) >= 0 && child;
}

// ---------------------------------------------------------------- the grid

class CPrsSortGroupDlg;

// Answers the grid control from the shared model and reports user actions back to the dialog. It
// holds plain pointers to objects inside the dialog, which also contains the grid object, and
// keeps no group data of its own, just text buffers and state.
class CPrsSortGroupGrid : public KVGRID {
public:
    CPrsSortGroupGrid(CPrsSortGroupDlg* dialog, SortGroupModel* model, CReportSource* source)
        : dialog_(dialog), model_(model), source_(source) {}

    void Define();

    int16_t OnGetRow(KVGRIDINFO* info, KVGRIDROW* row) override;
    int16_t OnGetCell(KVGRIDINFO* info, KVGRIDCELL* cell) override;
    int16_t OnBeginEdit(int32_t row, int32_t col) override;
    int16_t OnEndEdit(KVGRIDCELL* cell) override;
    int16_t OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) override;
    int16_t OnCellComboGetListColumn(void* p) override;
    int16_t OnCellComboGetListRow(void* p) override;
    int16_t OnCellComboGetListCell(void* p) override;
    void OnCellComboSelect(intptr_t value, intptr_t value2) override;
    int16_t OnRowChanging(KVGRIDINFO* info) override;
    void OnSelChanged(KVGRIDINFO* info) override;
    int16_t OnRowsMoving(int32_t target, int32_t first, int32_t last) override;
    void OnRowsMoved(int32_t target, int32_t first, int32_t last) override;
    int16_t OnGridKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) override;

    // The column whose drop-down is in use. OnGetCellCombo sets it, and the list callbacks depend
    // on it because they do not read a grid column from their arguments.
    int32_t listColumn = 0;

private:
    CPrsSortGroupDlg* dialog_;
    SortGroupModel* model_;
    CReportSource* source_;
    // Backs the pointer put into cell->text, so it must outlive the callback; a local string would
    // be gone on return. listText_ and listTitle_ serve the drop-down in the same way.
    std::string cellText_;
    std::string listText_;
    char listTitle_[32] = {};
    // Set while OnRowsMoving sends its own move message, to recognise a call that arrives during
    // it.
    bool moving_ = false;
};

// ---------------------------------------------------------------- the dialog

class CPrsSortGroupDlg : public CDialog {
public:
    CPrsSortGroupDlg(HWND parent, PrsOb* report, PrsOb* query, RtHandle stream)
        : CDialog(201, CWnd::FromHandle(parent)),
          report_(report),
          query_(query),
          source_(report, stream),
          grid_(this, &model_, &source_) {
        m_hInstance = PrsModuleInstance();
        AppEnvBlock env{};
        // If this fails, metrics_ stays null and helpPath_ empty: the section boxes are then
        // disabled, and help is opened by file name alone.
        if (KVGETAPPENV(report->set->AppHandle(), &env) >= 0) {
            metrics_ = env.Metrics;
            helpPath_ = std::string(env.HelpPath, strnlen(env.HelpPath, sizeof env.HelpPath));
        }
    }

    int DoModal() override {
        // The hook procedure is static and finds its dialog through current_. The former value is
        // put back at the end, so a nested dialog does not cut off the outer one.
        CPrsSortGroupDlg* outer = current_;
        current_ = this;
        // The modal loop fetches messages itself; this hook sees them before the dialog handles
        // them, which is how F1 is caught whichever control has the focus.
        HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &HelpFilter, 0, GetCurrentTask());
        int result = CDialog::DoModal();
        if (hook) UnhookWindowsHookEx(hook);
        current_ = outer;
        return result;
    }

    SortGroupControls Controls() const {
        SortGroupControls c;
        c.header = IsDlgButtonChecked(m_hWnd, kHeaderBox) ? 1 : 0;
        c.footer = IsDlgButtonChecked(m_hWnd, kFooterBox) ? 1 : 0;
        // A combo box without a selection reports a negative index, which is stored as 0.
        auto sel = [&](int id) {
            auto v = static_cast<int16_t>(SendDlgItemMessage(m_hWnd, id, CB_GETCURSEL, 0, 0));
            return v < 0 ? int16_t{0} : v;
        };
        c.keepTogether = sel(kKeepTogether);
        c.headerOption = sel(kGroupHeader);
        return c;
    }

    // The current row's values into the controls beside the grid.
    void ShowRow() {
        // Takes its values from edit, so the row must have been loaded before.
        const SortGroupRow& r = model_.edit;
        SendDlgItemMessage(m_hWnd, kKeepTogether, CB_SETCURSEL, static_cast<WPARAM>(r.keepTogether), 0);
        SendDlgItemMessage(m_hWnd, kGroupHeader, CB_SETCURSEL, static_cast<WPARAM>(r.headerOption), 0);
        CheckDlgButton(m_hWnd, kHeaderBox, r.header ? 1 : 0);
        CheckDlgButton(m_hWnd, kFooterBox, r.footer ? 1 : 0);
        // Sections get their ids through the designer's metrics; without a
        // designer none can be made, so the boxes stay off.
        bool boxes = r.column > 0 && metrics_;
        EnableBoxes(boxes);
        // Both settings are stored in sections, so without a header or footer there is nothing to
        // hold them.
        EnableCombos(boxes && (r.header || r.footer));
    }
    void EnableBoxes(bool on) {
        ::EnableWindow(::GetDlgItem(m_hWnd, kHeaderBox), on);
        ::EnableWindow(::GetDlgItem(m_hWnd, kFooterBox), on);
    }
    void EnableCombos(bool on) {
        ::EnableWindow(::GetDlgItem(m_hWnd, kKeepTogether), on);
        ::EnableWindow(::GetDlgItem(m_hWnd, kGroupHeader), on);
    }

    // The engine renumbers the report's sections after a move or removal.
    void TellEngine(uint16_t message, uint16_t wParam, intptr_t lParam) {
        PRSSENDCONTROLMESSAGE(report_, message, wParam, lParam, 1);
    }

    // Asks before sections with children go; false on Cancel.
    bool ConfirmChildren(std::initializer_list<PrsOb*> sections, const char* question) {
        // The first section found with children settles the matter, so the question appears at
        // most once. Null entries are passed over.
        for (PrsOb* s : sections)
            if (s && HasChild(s)) return Box(m_hWnd, question, MB_OKCANCEL) != IDCANCEL;
        return true;
    }

    void DeleteGroup() {
        KVGRIDINFO block{};
        HWND grid = grid_.m_hWnd;
        if (!::SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_SELECTION, reinterpret_cast<LPARAM>(&block))) return;
        int32_t r = block.row1;
        // Brings the current row into the model first, so that a group just added counts in the
        // range test below.
        model_.Commit(model_.current, model_.current, Controls());
        if (r < 1 || r > model_.inUse) return;
        bool header = IsDlgButtonChecked(m_hWnd, kHeaderBox), footer = IsDlgButtonChecked(m_hWnd, kFooterBox);
        // An unchecked box leaves the pointer null, and that section is neither asked about nor
        // deleted.
        PrsOb* headerSection = header ? source_.Find(SortGroupHeaderId(r)) : nullptr;
        PrsOb* footerSection = footer ? source_.Find(SortGroupFooterId(r)) : nullptr;
        if (header || footer) {
            // Cancel leaves here before any section or row is removed.
            if (!ConfirmChildren({headerSection, footerSection}, "All children in group will be deleted")) return;
            if (headerSection) PRSDELETEOBJECT(headerSection);
            if (footerSection) PRSDELETEOBJECT(footerSection);
        }
        // The sections were looked up by ids derived from r, so they have to go before the rows
        // close up and the engine renumbers what remains.
        model_.Remove(r);
        TellEngine(kMsgDeleteGroupRow, static_cast<uint16_t>(r), 0);
        ::SendMessage(grid, KVGRIDMSG_RESETROWS, 0, 0);
        KVGRIDCELL cell{};
        // Remove has already adjusted current; the grid's current cell is set to match it.
        cell.row = model_.current < 1 ? 1 : model_.current;
        cell.col = 1;
        ::SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
        // Loads the row directly, so the controls are right whether or not setting the cell made
        // the grid report a new selection.
        model_.Load(cell.row);
        ShowRow();
        ::InvalidateRect(grid, nullptr, TRUE);
    }

    void ColumnChosen() {
        ::SendMessage(grid_.m_hWnd, KVGRIDMSG_REDRAWROW, 0, model_.current);
        // ShowRow disabled the boxes while the row had no column. Now that one is chosen they can
        // be used, provided a new section can get its id.
        if (metrics_) EnableBoxes(true);
    }

    // Declared before grid_, which holds its address, so it is constructed earlier and destroyed
    // later.
    SortGroupModel model_;
    // Keeps OnSelChanged from updating the controls while OnInitDialog is still at work; that
    // method calls ShowRow itself at the end.
    bool initialised = false;

protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        CentreOnParent(m_hWnd);
        // The position of a string is the stored value, here 0 to 2 for keepTogether, so the order
        // must not change. The same holds for the second list.
        for (const char* s : {"None", "With at least One Detail", "Whole Group"})
            SendDlgItemMessage(m_hWnd, kKeepTogether, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const char* s : {"Beginning of Group", "Beginning of Every Page"})
            SendDlgItemMessage(m_hWnd, kGroupHeader, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // Read adds to beyond and sets inUse only when it succeeds with text, so the model has to
        // be empty beforehand.
        model_.Clear();
        model_.CountColumns(source_);
        readResult_ = model_.Read(TextProperty(query_, "GroupedColumns").c_str(), source_);
        HWND grid = ::GetDlgItem(m_hWnd, kGrid);
        if (readResult_ < 0) {
            // The stored text cannot be shown: no grid, and nothing written
            // unless the user closes with "&Close".
            model_.Clear();
            if (grid) ::DestroyWindow(grid);
        } else if (grid && grid_.Attach(grid)) {
            grid_.m_attached = 1;
            grid_.Define();
            // Done before the current cell is set, so that callbacks the grid makes meanwhile find
            // row 1 in edit.
            model_.Load(1);
            KVGRIDCELL cell{};
            cell.row = 1;
            cell.col = 1;
            ::SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
        }
        // Without a usable grid no row has been loaded yet; ShowRow and the section ids need a row
        // from 1.
        if (model_.current < 1) model_.Load(1);
        ShowRow();
        initialised = true;
        return true;
    }

    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        int id = LOWORD(wParam);
        // The 16-bit packing: the control id is in wParam and the notification code in the high
        // word of lParam, whereas Win32 puts the code into wParam.
        WORD code = HIWORD(lParam);
        if ((id == kHeaderBox || id == kFooterBox) && code == BN_CLICKED) {
            SectionBox(id == kHeaderBox);
            return true;
        }
        // Changes in the group header combo box need no handler: its selection is read by Controls
        // at the next commit.
        if (id == kKeepTogether && code == CBN_SELCHANGE) {
            KeepTogetherChanged();
            return true;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    void OnOK() override {
        // Without a readable text there are no rows, and the empty text is
        // written.
        model_.Commit(model_.current, model_.current, Controls());
        // Write also puts the rows' values into their sections before it returns the text, so both
        // are stored in this one step. The Commit above it brings in a row still being edited.
        PRSSETPROPERTY(query_, 0, 0, "GroupedColumns", 2, model_.Write(source_).c_str());
        EndDialog(IDOK);
    }

private:
    void SectionBox(bool header) {
        const int id = header ? kHeaderBox : kFooterBox;
        const int other = header ? kFooterBox : kHeaderBox;
        const int32_t r = model_.current;
        const int16_t sectionId = header ? SortGroupHeaderId(r) : SortGroupFooterId(r);
        // The boxes are of the automatic kind, so the state read here is already the new one:
        // checked means create, unchecked means delete.
        if (IsDlgButtonChecked(m_hWnd, id)) {
            std::string name;
            int16_t type = 0;
            // Uses the column in edit, because a column just chosen may not be in the stored row
            // yet. For column "City" the caption becomes "City Header" or "City Footer".
            source_.ColumnInfo(model_.edit.column, &name, &type);
            std::string caption = name + (header ? " Header" : " Footer");
            // Hands the wanted id to the creation call. It goes back to 0 right after, also when
            // creation failed, so that a section made later does not take this id.
            if (metrics_) metrics_->SectionCreating = sectionId;
            PrsOb* made = nullptr;
            if (PRSCREATEOBJECT(report_, nullptr, kPrsClassSection, nullptr, 0, nullptr, &made) >= 0 && made)
                PRSSETPROPERTY(made, 0, 0, "Caption", 2, caption.c_str());
            if (metrics_) metrics_->SectionCreating = 0;
            EnableCombos(true);
            return;
        }
        PrsOb* section = source_.Find(sectionId);
        // A section without children is deleted without a question.
        if (section && HasChild(section) &&
            Box(m_hWnd, header ? "All children in header will be deleted" : "All children in Footer will be deleted",
                MB_OKCANCEL) == IDCANCEL) {
            // The click has already cleared the box, so Cancel has to check it again to match the
            // section that stays.
            CheckDlgButton(m_hWnd, id, 1);
            EnableCombos(true);
            return;
        }
        if (section) PRSDELETEOBJECT(section);
        // The other section may still hold the settings, so the combo boxes stay enabled while its
        // box is checked.
        EnableCombos(IsDlgButtonChecked(m_hWnd, other) != 0);
    }

    void KeepTogetherChanged() {
        // Index 0 is "None" and a negative value no selection; CanSplit is left alone for both.
        if (SendDlgItemMessage(m_hWnd, kKeepTogether, CB_GETCURSEL, 0, 0) <= 0) return;
        int16_t no = 0;
        // Applied at once to whichever of the row's two sections exist.
        for (int16_t id : {SortGroupHeaderId(model_.current), SortGroupFooterId(model_.current)})
            if (PrsOb* section = source_.Find(id)) PRSSETPROPERTY(section, 0, 0, "CanSplit", 0, &no);
    }

    static LRESULT HelpFilter(int code, WPARAM wParam, LPARAM lParam) {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        CPrsSortGroupDlg* dialog = current_;
        // F1 counts when the focus is on the dialog itself or on a window inside it, such as the
        // grid.
        if (code == MSGF_DIALOGBOX && msg && dialog && dialog->m_hWnd && msg->message == WM_KEYDOWN &&
            msg->wParam == VK_F1 && (msg->hwnd == dialog->m_hWnd || IsChild(dialog->m_hWnd, msg->hwnd))) {
            std::string file = dialog->helpPath_;
            if (!file.empty()) file += "\\";
            file += kHelpFile;
            WinHelp(dialog->m_hWnd, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>(kHelpKey));
            // A nonzero result marks the message as handled, so the dialog does not process the
            // key as well.
            return 1;
        }
        return CallNextHookEx(0, code, wParam, lParam);
    }

    PrsOb* report_;
    PrsOb* query_;
    // Like model_, it must stay declared before grid_, which is given its address.
    CReportSource source_;
    CPrsSortGroupGrid grid_;
    // Null when there is no designer; each use tests it first.
    DesignMetrics* metrics_ = nullptr;
    std::string helpPath_;
    int16_t readResult_ = 0;
    static inline CPrsSortGroupDlg* current_ = nullptr;
};

// ---------------------------------------------------------------- the grid's answers

int16_t PixelsOf(HWND window, int axis, double inches) {
    HDC dc = GetDC(window);
    // Without a device context 96 dots per inch are assumed. The product is cut, not rounded: 0.9
    // inch at 96 gives 86.4 and so 86.
    int dpi = dc ? GetDeviceCaps(dc, axis) : 96;
    if (dc) ReleaseDC(window, dc);
    return static_cast<int16_t>(dpi * inches);
}

// The message order is fixed: the definition first, then one message per column, then the end of
// the definition. Column positions become the numbers 1 to 4 on which CellText, ListCount and
// Choose switch.
void CPrsSortGroupGrid::Define() {
    KVGRIDDEF def{};
    def.userData = this;
    def.callback = m_callback;
    def.style = 0x100D40F9;
    def.rowHeight = PixelsOf(m_hWnd, LOGPIXELSY, 0.208375);
    def.colWidth = 60;
    def.rowHeaderWidth = PixelsOf(m_hWnd, LOGPIXELSX, 0.4);
    def.colHeaderHeight = 22;
    def.cellBackColor = 0x00FFFFFF;
    def.headerBackColor = 0x00C0C0C0;
    def.selBackColor = kGridDefaultColor;
    def.selTextColor = kGridDefaultColor;
    def.formatsOn = 1;
    def.ctrlISwitch = 1;
    // More rows than the model has; OnGetRow stops the grid at kSortGroupRows.
    def.rowCount = 500;
    def.colCount = 500;
    ::SendMessage(m_hWnd, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    struct Column {
        const char* title;
        double inches;
        int16_t kind;
    };
    const Column kColumns[] = {{"Field/Expression", 1.2, kGridCellComboList},
                               {"Sort Order", 0.9, kGridCellComboList},
                               {"Group Filter", 0.9, kGridCellComboList},
                               {"Filter Interval", 1.0, kGridCellKindDefault}};
    for (const Column& c : kColumns) {
        KVGRIDCOLUMN column = KvGridColumnInitial();
        column.cellKind = c.kind;
        column.title = const_cast<char*>(c.title);
        int16_t width = PixelsOf(m_hWnd, LOGPIXELSX, c.inches);
        // Columns too narrow to use get width 0: at 24 dots per inch, 0.9 inch gives 21 and so 0.
        column.width = width < 22 ? 0 : width;
        ::SendMessage(m_hWnd, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    }
    ::SendMessage(m_hWnd, KVGRIDMSG_ENDDEFINE, 0, 0);
}

int16_t CPrsSortGroupGrid::OnGetRow(KVGRIDINFO*, KVGRIDROW* row) {
    if (!row) return -1;
    // A row past the end is answered with the last valid number and -1: 9 comes back as 8.
    if (row->row > kSortGroupRows) {
        row->row = kSortGroupRows;
        return -1;
    }
    return 0;
}

int16_t CPrsSortGroupGrid::OnGetCell(KVGRIDINFO*, KVGRIDCELL* cell) {
    if (!cell || !model_->CellText(cell->row, cell->col, *source_, &cellText_)) return -1;
    cell->text = cellText_.data();
    return 0;
}

int16_t CPrsSortGroupGrid::OnBeginEdit(int32_t, int32_t col) {
    // A group with filter 0 is written without an interval, so there is nothing to edit in that
    // column.
    if (col == 4 && model_->edit.filter == 0) return -1;
    return 0;
}

int16_t CPrsSortGroupGrid::OnEndEdit(KVGRIDCELL* cell) {
    // Only the interval is typed in; the other three columns take their values through
    // OnCellComboSelect.
    if (cell && cell->col == 4) model_->edit.interval = cell->text ? cell->text : "";
    return 0;
}

int16_t CPrsSortGroupGrid::OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) {
    if (!def) return -1;
    def->columnCount = 1;
    def->visibleColumns = 1;
    def->style |= 0x1E00;
    // A missing cell gives column 0, for which ListCount returns 0, so the list is empty.
    listColumn = cell ? cell->col : 0;
    return 0;
}

int16_t CPrsSortGroupGrid::OnCellComboGetListColumn(void* p) {
    auto* column = static_cast<KVGRIDCOLUMN*>(p);
    if (!column) return -1;
    std::snprintf(listTitle_, sizeof listTitle_, "Column %ld", static_cast<long>(column->number));
    column->title = listTitle_;
    column->width = 80;
    column->backColor = 0x00FFFFFF;
    return 0;
}

int16_t CPrsSortGroupGrid::OnCellComboGetListRow(void* p) {
    auto* row = static_cast<KVGRIDROW*>(p);
    if (!row) return -1;
    // The same protocol as OnGetRow, with the length of the current list as the limit.
    int32_t count = model_->ListCount(listColumn);
    if (row->row > count) {
        row->row = count;
        return -1;
    }
    return 0;
}

int16_t CPrsSortGroupGrid::OnCellComboGetListCell(void* p) {
    auto* cell = static_cast<KVGRIDCELL*>(p);
    if (!cell || !model_->ListText(listColumn, cell->row, *source_, &listText_)) return -1;
    cell->text = listText_.data();
    return 0;
}

void CPrsSortGroupGrid::OnCellComboSelect(intptr_t value, intptr_t) {
    // The first value is used as the entry number, counted from 1; Choose ignores numbers outside
    // the list.
    model_->Choose(listColumn, static_cast<int32_t>(value), *source_);
    if (listColumn == 1) dialog_->ColumnChosen();
}

int16_t CPrsSortGroupGrid::OnRowChanging(KVGRIDINFO* info) {
    if (!info) return 0;
    // row1 is the row being left and row2 the one being entered. A refusal by Commit becomes -1,
    // for instance when a row would be skipped.
    return model_->Commit(info->row1, info->row2, dialog_->Controls()) ? 0 : -1;
}

void CPrsSortGroupGrid::OnSelChanged(KVGRIDINFO* info) {
    if (!info || info->row1 < 1 || info->row1 > kSortGroupRows) return;
    // Replaces edit, so the row left before must already have been committed, which OnRowChanging
    // does.
    model_->Load(info->row1);
    if (dialog_->initialised) dialog_->ShowRow();
}

int16_t CPrsSortGroupGrid::OnRowsMoving(int32_t target, int32_t first, int32_t last) {
    // A call during the move sent below is let through unchanged; without this test it would start
    // yet another move.
    if (moving_) return 0;
    model_->Commit(model_->current, model_->current, dialog_->Controls());
    const int32_t end = model_->inUse + 1;
    // Keeps groups together without blank rows between them. With inUse 3, dropping row 1 at 7 is
    // changed to target 4, while row 3 is refused because it is already last.
    if (target > end) {
        if (last >= model_->inUse) return -1;
        target = end;
    }
    KVGRIDINFO move{};
    move.row1 = first;
    move.row2 = last;
    move.value2 = target;
    moving_ = true;
    ::SendMessage(m_hWnd, KVGRIDMSG_MOVEROWS, 0, reinterpret_cast<LPARAM>(&move));
    moving_ = false;
    // The move has been carried out with the adjusted target, so the one originally asked for is
    // turned down.
    return -1;
}

void CPrsSortGroupGrid::OnRowsMoved(int32_t target, int32_t first, int32_t) {
    // Must come first: it yields the landing row for the message and loads that row for ShowRow.
    // Moving row 1 to 2 sends 0x00020001, the old row in the low word and the new one in the high
    // word.
    int32_t landed = model_->Move(first, target);
    dialog_->ShowRow();
    dialog_->TellEngine(
        kMsgMoveGroupRow, 0,
        static_cast<intptr_t>(static_cast<uint32_t>(first & 0xFFFF) | (static_cast<uint32_t>(landed & 0xFFFF) << 16)));
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int16_t CPrsSortGroupGrid::OnGridKeyDown(uint16_t key, uint16_t, uint16_t) {
    if (key != VK_DELETE) return 0;
    dialog_->DeleteGroup();
    // Tells the grid that the key is dealt with; other keys return 0 and stay with the grid.
    return -1;
}

int16_t RunDialog(HWND parent, PrsOb* report) {
    // Has to come before either dialog is created, since both templates are found through this
    // registration.
    RegisterTemplates();
    PrsOb* found = nullptr;
    std::string name = TextProperty(report, "MasterQuery");
    // The name must reach a Query: a reference that stops at the report (its
    // property part being the whole name) names none.
    if (name.empty() || PRSEXLOCATEOBJECT(report, name.c_str(), &found) < 0 || !found || found->deleted ||
        found->BaseClass() != kPrsClassQuery) {
        Box(parent, "No Master Query Name is specified for the form or a query with the name specified in not found.");
        CPrsSelectQueryDlg select(parent, report);
        // The chooser has already stored the name, so on OK the work goes on with the lookup
        // below.
        if (select.DoModal() != IDOK) return kCancelled;
    }
    RtHandle stream = 0;
    PrsOb* query = nullptr;
    int16_t rc = PRSGETMASTERQRYHAND(report, parent, &stream, &query);
    // This failure gets a message of its own; other negative results are passed back without one.
    if (rc == kEmptyStatement) {
        Box(parent, "Statement is Empty for the Master Cursor");
        return rc;
    }
    if (rc < 0) return rc;
    {
        // The inner block ends the dialog object, and with it the users of the stream, before
        // KVDELETEOBJECTS runs.
        CPrsSortGroupDlg dialog(parent, report, query, stream);
        dialog.DoModal();
    }
    KVDELETEOBJECTS(report->set->AppHandle(), 1);
    // Also returned when the dialog was closed without "&Close", since the result of DoModal is
    // not looked at.
    return 0;
}

}  // namespace

KV_EXPORT int16_t PRSDOSORTGRPDIALOG(uint16_t parent, PrsObPtr report) {
    // Gives kCancelled for a pointer that yields no object; otherwise the result is RunDialog's, 0
    // or a negative code.
    PrsOb* ob = PrsObFromPointer(report);
    if (!ob) return kCancelled;
    return RunDialog(parent, ob);
}
