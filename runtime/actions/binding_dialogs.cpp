// The special binding dialogs: grid, check box, two-state bitmap, option
// buttons of a frame, and list or combo box; and the base they share.
#include "binding_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "application.h"
#include "binding_dialog_base.h"
#include "binding_texts.h"
#include "column.h"
#include "data_stream.h"
#include "kv/ascii.h"
#include "lib_module.h"
#include "rt_form_base.h"
#include "visual_control.h"
#include "win/kernel.h"
#include "win/user.h"

using namespace bindui;
using namespace bindids;

// ---------------------------------------------------------------- shared parts

namespace bindui {

// A null owner gives a dialog without a parent window. `helpKey` is kept as a bare pointer, so it
// must outlive the dialog; the dialogs here pass string literals or null.
CBindingDialog::CBindingDialog(const char* templateName, HWND owner, const char* helpKey)
    : CDialog(templateName, owner ? CWnd::FromHandle(owner) : nullptr), helpKey_(helpKey) {
    // The templates are registered under the library's instance, so the dialog has to look its
    // template up there and not in the program's own module.
    m_hInstance = LibModuleInstance();
}

// Runs the dialog with the F1 filter in place. The templates are registered first because the base
// DoModal needs to find the one named in the constructor. The filter is a static function without
// an object pointer, so `current_` tells it which dialog is running.
int CBindingDialog::DoModal() {
    RegisterBindingDialogs();
    // Binding dialogs may nest: the outer one is remembered here and put back after the inner one
    // closes, so F1 then reaches the outer dialog again.
    CBindingDialog* outer = current_;
    current_ = this;
    // While a dialog is modal its own message loop runs, and F1 goes to the control with the
    // focus, not to the dialog window. A message filter hook sees the key before it is dispatched.
    // It is set for the current task only.
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &HelpFilter, 0, GetCurrentTask());
    int result = CDialog::DoModal();
    // If the hook could not be set, the dialog has still run, just without F1, and there is
    // nothing to take down.
    if (hook) UnhookWindowsHookEx(hook);
    current_ = outer;
    return result;
}

// Derived dialogs call this before they touch their controls. Returning true leaves the first
// focus to the dialog manager.
bool CBindingDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    return true;
}

// The key is looked up as a partial keyword, so WinHelp may offer several topics. With a null key,
// as the bitmap dialog passes, F1 is still consumed by the filter but nothing opens.
void CBindingDialog::OnHelp() {
    if (helpKey_) WinHelp(m_hWnd, kHelpFile, HELP_PARTIALKEY, reinterpret_cast<LPARAM>(helpKey_));
}

// The hook procedure for F1. It answers 1 for a key it handled, which keeps the dialog from
// processing it as well; everything else goes on to the next hook.
LRESULT CBindingDialog::HelpFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    CBindingDialog* dialog = current_;
    // The window test matters because the hook sees the messages of the task's other dialogs too,
    // such as a message box opened above this one. The key counts only when it is aimed at this
    // dialog or one of its descendants. `m_hWnd` is still null before the window exists.
    if (code == MSGF_DIALOGBOX && msg && dialog && dialog->m_hWnd && msg->message == WM_KEYDOWN &&
        msg->wParam == VK_F1 && (msg->hwnd == dialog->m_hWnd || IsChild(dialog->m_hWnd, msg->hwnd))) {
        dialog->OnHelp();
        return 1;
    }
    return CallNextHookEx(0, code, wParam, lParam);
}

// Reads at most `limit` characters; longer text is cut. The buffer has one place more for the
// terminating null, so a limit of 98 asks for 99, and the string is then shrunk to the count that
// was copied. An empty or absent item gives an empty string.
std::string CBindingDialog::Text(int id, size_t limit) const {
    std::string text(limit + 1, '\0');
    int n = GetDlgItemText(m_hWnd, id, text.data(), static_cast<int>(limit + 1));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}
void CBindingDialog::SetText(int id, const std::string& text) const { SetDlgItemText(m_hWnd, id, text.c_str()); }
// An id that the dialog lacks gives a null window handle, on which the call simply fails.
void CBindingDialog::Enable(int id, bool on) const { ::EnableWindow(::GetDlgItem(m_hWnd, id), on); }
void CBindingDialog::Show(int id, bool on) const { ::ShowWindow(::GetDlgItem(m_hWnd, id), on ? SW_SHOW : SW_HIDE); }
bool CBindingDialog::Checked(int id) const { return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
void CBindingDialog::Check(int id, bool on) const { CheckDlgButton(m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
LRESULT CBindingDialog::Send(int id, UINT msg, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessage(m_hWnd, id, msg, wParam, lParam);
}
void CBindingDialog::Box(const char* text, const char* caption, UINT icon) const {
    ::MessageBox(m_hWnd, text, caption, MB_OK | icon);
}

// LBN_SELCHANGE and CBN_SELCHANGE have the same value, 1, so one comparison serves list boxes and
// combo boxes.
bool IsSelChange(LPARAM lParam) { return HIWORD(static_cast<DWORD>(lParam)) == LBN_SELCHANGE; }

}  // namespace bindui

// The first stream found wins: columns are tried in order, and for each the IN port before the OUT
// port. Partners that belong to something other than a data stream are passed over.
CDataStream* BoundStreamOf(CVisualControl& control) {
    for (CColumn* column : control.columns) {
        if (!column) continue;
        for (int16_t port : {kPortIn, kPortOut}) {
            CColumn* partner = column->ports[port];
            if (!partner) continue;
            if (auto* stream = dynamic_cast<CDataStream*>(partner->columnOwner)) return stream;
        }
    }
    return nullptr;
}

bool IsFreeColumn(const CColumn& column) { return !column.ports[kPortIn] && !column.ports[kPortOut]; }

// The stream's row mode tells only what its last binding was, so the ports are
// asked: a list fed by Codes binds its "List" (rows) and its "Code" (single
// value) to Codes, and the second leaves the mode at single values.
bool FeedsListControl(const CDataStream& stream) {
    // List mode is proof enough, but any other mode proves nothing, so the ports are still walked
    // below.
    if (stream.rowMode == kRowModeList) return true;
    for (CColumn* column : stream.columns) {
        if (!column) continue;
        for (CColumn* partner : column->ports) {
            if (!partner || !partner->columnOwner) continue;
            // The question goes to the partner's owner, about the partner's own column number:
            // whether rows are taken there is a property of the control's column, not of the
            // stream's.
            if (partner->columnOwner->GetPortRowMode(partner->columnNumber) == kRowModeList) return true;
        }
    }
    return false;
}

// Column numbers start at 1. The walk is bounded by GetColumnCount and does not run over the
// `columns` list itself, which the other helpers use and which may hold more.
std::vector<CColumn*> ShownColumns(CDataStream& stream) {
    std::vector<CColumn*> shown;
    for (int16_t i = 1; i <= stream.GetColumnCount(); ++i)
        if (CColumn* column = stream.GetColumn(i)) shown.push_back(column);
    return shown;
}

// One taken port on one column is enough. If all ports are free, the stream's own bind count still
// decides, which covers a binding that has left no partner on a port.
bool IsBoundAtAll(const CDataStream& stream) {
    for (CColumn* column : stream.columns)
        if (column && !IsFreeColumn(*column)) return true;
    return stream.bindCount > 0;
}

// The name is compared without regard to case. Where a standard list box has "Edit" as column 3,
// kMain gives 3; where no column is called "Edit", it gives the role's own value, 1. The fallback
// is not checked against the number of columns the control has.
int16_t ListRoleColumn(CVisualControl& control, ListRole role) {
    const char* name = role == ListRole::kMain ? "Edit" : role == ListRole::kData ? "Code" : "List";
    for (CColumn* column : control.columns)
        if (column && kv::EqualNoCase(column->name, name)) return column->columnNumber;
    return static_cast<int16_t>(role);
}

namespace {

// Stores a string in a TextBuf by its characters up to the first null.
void SetBuf(TextBuf* buf, const std::string& text) { TextBufSet(buf, text.c_str()); }

// Lets the bind texts be built without a null test at each use: no stream gives an empty name.
std::string StreamName(const CDataStream* stream) { return stream ? stream->name : ""; }

// ---------------------------------------------------------------- templates

const DLGITEMTEMPLATE kGridItems[] = {
    {"STATIC", "Columns in binding order:", kStatic, kLabel, 7, 6, 110, 8},
    {"LISTBOX", "", kGridList, kList, 7, 16, 110, 100},
    {"BUTTON", "M&oveUp", kMoveUp, kPush, 7, 120, 34, 14},
    {"BUTTON", "Move&Dn", kMoveDown, kPush, 45, 120, 34, 14},
    {"BUTTON", "&Remove", kRemove, kPush, 83, 120, 34, 14},
    {"STATIC", "Display &Width:", kStatic, kLabel, 126, 8, 60, 8},
    {"EDIT", "", kWidth, kEdit, 190, 6, 40, 12},
    {"BUTTON", "Le&ft  Align", kLeftAlign, kFirstRadio, 126, 24, 60, 10},
    {"BUTTON", "R&ight Align", kRightAlign, kRadio, 190, 24, 60, 10},
    {"STATIC", "Data &Type:", kStatic, kLabel | WS_GROUP, 126, 42, 60, 8},
    {"EDIT", "", kDataType, kReadOnlyEdit, 190, 40, 64, 12},
    {"STATIC", "&Precision:", kStatic, kLabel, 126, 58, 60, 8},
    {"EDIT", "", kPrecision, kReadOnlyEdit, 190, 56, 40, 12},
    {"STATIC", "&Scale:", kStatic, kLabel, 126, 74, 60, 8},
    {"EDIT", "", kScale, kReadOnlyEdit, 190, 72, 40, 12},
    {"STATIC", "Colum&n Header:", kStatic, kLabel, 126, 90, 60, 8},
    {"EDIT", "", kHeader, kEdit, 126, 100, 128, 12},
    {"BUTTON", "&Update", kUpdate, kCheck, 126, 120, 60, 10},
    {"BUTTON", "OK", kOk, kDefPush, 176, 136, 38, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 218, 136, 38, 14},
};
// "Left Align" carries WS_GROUP and so does the "Data Type" label after the two radio buttons.
// Together they fence the pair, so that checking one clears only the other; a control put between
// them would join the group.
const DLGTEMPLATE kGridTemplate{kDialogStyle, 0, 0, 262, 156, "Grid Binding", kFontFace, kFontPoints, kGridItems};

// The two resource labels and edits are written without WS_VISIBLE, so they start hidden; the
// dialog shows them when its caller asks for resource names.
const DLGITEMTEMPLATE kCheckItems[] = {
    {"STATIC", "&Data Type:", kStatic, kLabel, 7, 8, 84, 8},
    {"EDIT", "", kDataType, kReadOnlyEdit, 94, 6, 80, 12},
    {"BUTTON", "&Allow Input", kAllowInput, kCheck, 182, 7, 60, 10},
    {"STATIC", "&Expression to Check the box:", kStatic, kLabel, 7, 26, 200, 8},
    {"EDIT", "", kExpression, kEdit, 7, 36, 236, 12},
    {"STATIC", "Input &Value When Checked:", kCheckedLabel, kLabel, 7, 54, 110, 8},
    {"EDIT", "", kCheckedValue, kEdit, 7, 64, 114, 12},
    {"STATIC", "Input Value When &UnChecked:", kUncheckedLabel, kLabel, 129, 54, 114, 8},
    {"EDIT", "", kUncheckedValue, kEdit, 129, 64, 114, 12},
    {"STATIC", "Resource Name:", kResourceLabelChecked, WS_CHILD | SS_LEFT, 7, 82, 110, 8},
    {"EDIT", "", kResourceChecked, WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 92, 114, 12},
    {"STATIC", "Resource Name:", kResourceLabelUnchecked, WS_CHILD | SS_LEFT, 129, 82, 110, 8},
    {"EDIT", "", kResourceUnchecked, WS_CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 129, 92, 114, 12},
    {"BUTTON", "OK", kOk, kDefPush, 160, 112, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 203, 112, 40, 14},
};
const DLGTEMPLATE kCheckTemplate{kDialogStyle,        0,         0,           250,        132,
                                 "Check Box Binding", kFontFace, kFontPoints, kCheckItems};

// OK has the standard IDOK here, where the other templates use kOk. The base dialog turns IDOK
// into OnOK by itself, so CBitmapBindingDlg needs no OnCommand; with kOk it would need one.
const DLGITEMTEMPLATE kBitmapItems[] = {
    {"STATIC", "&Expression to Select:", kStatic, kLabel, 7, 6, 200, 8},
    {"EDIT", "", kExpression, kEdit, 7, 16, 236, 12},
    {"STATIC", "Input &Value When Selected:", kStatic, kLabel, 7, 34, 114, 8},
    {"EDIT", "", kCheckedValue, kEdit, 7, 44, 114, 12},
    {"STATIC", "Input Value When &Unselected:", kStatic, kLabel, 129, 34, 114, 8},
    {"EDIT", "", kUncheckedValue, kEdit, 129, 44, 114, 12},
    {"STATIC", "&Resource When Selected:", kStatic, kLabel, 7, 62, 114, 8},
    {"EDIT", "", kBitmapChecked, kEdit, 7, 72, 114, 12},
    {"STATIC", "Re&source When UnSelected:", kStatic, kLabel, 129, 62, 114, 8},
    {"EDIT", "", kBitmapUnchecked, kEdit, 129, 72, 114, 12},
    {"BUTTON", "OK", IDOK, kDefPush, 160, 92, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 203, 92, 40, 14},
};
const DLGTEMPLATE kBitmapTemplate{kDialogStyle, 0,           0,           250, 112, "Two State Bitmap Binding",
                                  kFontFace,    kFontPoints, kBitmapItems};

// The label over the value edit has an id of its own, unlike the plain captions, because it is
// greyed together with the edit when input is not allowed.
const DLGITEMTEMPLATE kRadioItems[] = {
    {"STATIC", "&Frame:", kStatic, kLabel, 7, 8, 40, 8},
    {"EDIT", "", kFrame, kReadOnlyEdit, 50, 6, 70, 12},
    {"STATIC", "&Data Type:", kStatic, kLabel, 128, 8, 44, 8},
    {"EDIT", "", kDataType, kReadOnlyEdit, 174, 6, 70, 12},
    {"BUTTON", "&Allow Input", kAllowInput, kCheck, 7, 24, 70, 10},
    {"STATIC", "Radio &Button List:", kStatic, kLabel, 7, 40, 100, 8},
    {"LISTBOX", "", kButtonList, kList, 7, 50, 100, 70},
    {"STATIC", "&Expression to Select the Radio Button:", kStatic, kLabel, 114, 40, 136, 8},
    {"EDIT", "", kExpression, kEdit, 114, 50, 130, 12},
    {"STATIC", "Input &Value when Selected:", kCheckedLabel, kLabel, 114, 68, 130, 8},
    {"EDIT", "", kCheckedValue, kEdit, 114, 78, 130, 12},
    {"BUTTON", "OK", kOk, kDefPush, 160, 124, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 204, 124, 40, 14},
};
const DLGTEMPLATE kRadioTemplate{kDialogStyle,           0,         0,           251,        144,
                                 "Radio Button Binding", kFontFace, kFontPoints, kRadioItems};

// The radio buttons stand in the order main, display, data, while the dialog counts its ports as
// main 1, data 2, display 3. OnCommand maps each id to its number, so the order on the screen can
// change without touching the logic. WS_GROUP on the "Combo Style" label closes the radio group.
const DLGITEMTEMPLATE kComboItems[] = {
    {"STATIC",
     "To associate a combobox with a query column bind the main column and then the display column and the data "
     "column.  To just display a query in a combo box bind only the Display column.",
     kStatic, kLabel, 7, 4, 203, 32},
    {"STATIC", "&Query Names:", kStatic, kLabel, 7, 40, 100, 8},
    {"COMBOBOX", "", kQueries, kDropList, 7, 50, 100, 80},
    {"STATIC", "Co&lumns:", kStatic, kLabel, 7, 68, 100, 8},
    {"LISTBOX", "", kColumns, kList, 7, 78, 100, 76},
    {"BUTTON", "Column B&inding:", kStatic, kGroup, 114, 38, 96, 50},
    {"BUTTON", "Main Column", kMainPort, kFirstRadio, 120, 50, 84, 10},
    {"BUTTON", "Display Column", kDisplayPort, kRadio, 120, 62, 84, 10},
    {"BUTTON", "Data Column", kDataPort, kRadio, 120, 74, 84, 10},
    {"STATIC", "&Combo Style:", kStatic, kLabel | WS_GROUP, 114, 94, 96, 8},
    {"COMBOBOX", "", kComboStyle, kDropList, 114, 104, 96, 40},
    {"BUTTON", "&Include Data in Display", kIncludeData, kCheck, 114, 122, 96, 10},
    {"BUTTON", "&Show Horizontal/Vertical lines", kLines, WS_CHILD | BS_AUTOCHECKBOX, 114, 134, 96, 10},
    {"BUTTON", "&Show Row/Column Headers", kHeaders, WS_CHILD | BS_AUTOCHECKBOX, 114, 146, 96, 10},
    {"STATIC", "Bound &To:", kStatic, kLabel, 7, 160, 40, 8},
    {"EDIT", "", kBoundTo, kReadOnlyEdit, 50, 158, 160, 12},
    {"BUTTON", "&Bind", kBind, kPush, 7, 182, 46, 14},
    {"BUTTON", "&Unbind", kUnbind, kPush, 57, 182, 46, 14},
    {"BUTTON", "OK", kOk, kDefPush, 114, 182, 46, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 164, 182, 46, 14},
};
const DLGTEMPLATE kComboTemplate{kDialogStyle, 0,           0,          217, 203, "ComboBox/ListBox Binding",
                                 kFontFace,    kFontPoints, kComboItems};

}  // namespace

// Dialog 100 lives beside its dialog; this registers it with the rest.
void RegisterBindObjectsTemplate();

// Each DoModal calls this, so all but the first call return at once. The names used here must be
// the ones the dialog constructors pass, or the template will not be found.
void RegisterBindingDialogs() {
    static bool registered = false;
    if (registered) return;
    HINSTANCE lib = LibModuleInstance();
    win::RegisterResource(lib, RT_DIALOG, kGridBindingDialog, &kGridTemplate, sizeof kGridTemplate);
    win::RegisterResource(lib, RT_DIALOG, kCheckBoxBindingDialog, &kCheckTemplate, sizeof kCheckTemplate);
    // This dialog is known by number and not by name, so both this call and the dialog's
    // constructor wrap the id with MAKEINTRESOURCE.
    win::RegisterResource(lib, RT_DIALOG, MAKEINTRESOURCE(kBitmapBindingDialogId), &kBitmapTemplate,
                          sizeof kBitmapTemplate);
    win::RegisterResource(lib, RT_DIALOG, kRadioBindingDialog, &kRadioTemplate, sizeof kRadioTemplate);
    win::RegisterResource(lib, RT_DIALOG, kComboListBindingDialog, &kComboTemplate, sizeof kComboTemplate);
    RegisterBindObjectsTemplate();
    registered = true;
}

// ---------------------------------------------------------------- grid

namespace {

// Character limits for what is read back from the edits: 98 for grid headers, check boxes and
// bitmaps, 198 for option buttons. Text beyond them is dropped on reading.
constexpr size_t kEntryLimit = 98, kOptionEntryLimit = 198;

// Edits the columns of a stream for a grid. The list box is the model of the order: each row
// carries its CColumn pointer as item data. Field values go into the column as soon as the user
// leaves its row, while the order and the removals reach the control only on OK.
class CGridBindingDlg : public CBindingDialog {
public:
    explicit CGridBindingDlg(const BindContext& c)
        : CBindingDialog(kGridBindingDialog, c.owner, "Binding - Grid objects at design time"), c_(c) {}

protected:
    bool OnInitDialog() override {
        CBindingDialog::OnInitDialog();
        std::vector<CColumn*> shown = c_.stream ? ShownColumns(*c_.stream) : std::vector<CColumn*>{};
        // Without a stream or without visible columns there is nothing to order. The dialog then
        // ends during its initialisation and the caller gets 0, as for Cancel.
        if (shown.empty()) {
            EndDialog(0);
            return true;
        }
        for (CColumn* column : shown) {
            // The list style has no sorting, so rows stay in the order they are added, which is
            // the order of the columns in the stream.
            auto at = Send(kGridList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(column->name));
            Send(kGridList, LB_SETITEMDATA, at, reinterpret_cast<LPARAM>(column));
        }
        ShowEntry(0);
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        switch (LOWORD(wParam)) {
        case kGridList:
            if (IsSelChange(lParam)) {
                // At this point the list box has already moved its selection, but `current_` still
                // names the old row. The save must therefore come first; after ShowEntry the old
                // row's entries would be gone from the fields.
                SaveColumn();
                ShowEntry(static_cast<int>(Send(kGridList, LB_GETCURSEL)));
            }
            return true;
        case kMoveUp:
            Move(-1);
            return true;
        case kMoveDown:
            Move(1);
            return true;
        case kRemove:
            OnRemove();
            return true;
        case kOk:
            OnOK();
            return true;
        default:
            return CBindingDialog::OnCommand(wParam, lParam);
        }
    }
    // Saves the row being edited, then reads the list from top to bottom. Numbers and attributes
    // are collected in step, so the nth attribute belongs to the nth column number. With columns 3
    // and 1 left in that order, the numbers are {3, 1}.
    void OnOK() override {
        SaveColumn();
        std::vector<int16_t> numbers;
        std::vector<GridColumnAttr> attrs;
        // Entry answers null past the last row, which ends the loop.
        for (int i = 0; CColumn* column = Entry(i); ++i) {
            numbers.push_back(column->columnNumber);
            // A header with no text at all falls back to the column's name.
            attrs.push_back({column->header.text ? column->header.c_str() : column->name, column->displayWidth});
        }
        SetBuf(&c_.control->bindText, GridBindValue(StreamName(c_.stream), numbers));
        SetBuf(&c_.control->readPort, GridColAttrText(attrs));
        EndDialog(1);
    }
    void OnCancel() override { EndDialog(0); }

private:
    int Count() const { return static_cast<int>(Send(kGridList, LB_GETCOUNT)); }
    // The range check lets callers pass -1 or the row count without testing first; LB_GETITEMDATA
    // would otherwise return an error value that would be taken for a pointer.
    CColumn* Entry(int i) const {
        if (i < 0 || i >= Count()) return nullptr;
        return reinterpret_cast<CColumn*>(Send(kGridList, LB_GETITEMDATA, i));
    }
    // Makes row `i` current and fills the fields from its column. It overwrites what the fields
    // held, so a caller that wants to keep the entries saves them first. Setting the selection by
    // message sends no LBN_SELCHANGE, so this does not come back through OnCommand.
    void ShowEntry(int i) {
        current_ = i;
        Send(kGridList, LB_SETCURSEL, i);
        CColumn* column = Entry(i);
        if (!column) return;
        // The first row cannot go up and the last cannot go down: with three rows, row 0 has only
        // Down enabled and row 2 only Up.
        Enable(kMoveUp, i > 0);
        Enable(kMoveDown, i + 1 < Count());
        Enable(kRemove, true);
        bool updatable = (column->attributes & kAttrUpdatable) != 0;
        Enable(kUpdate, updatable);
        // The box is ticked only if the column can be updated at all and is also marked for it;
        // for other columns it is clear and disabled.
        Check(kUpdate, updatable && (column->columnFlags & kColAllowUpdate));
        // Only the lowest bit of the alignment decides; whatever else is set, the column is shown
        // as left aligned without it.
        bool right = (column->alignment & 1) != 0;
        Check(kRightAlign, right);
        Check(kLeftAlign, !right);
        SetText(kHeader, column->header.c_str());
        SetText(kDataType, column->typeName);
        SetText(kPrecision, std::to_string(column->precision));
        SetText(kScale, std::to_string(column->scale));
        SetText(kWidth, std::to_string(column->displayWidth));
    }
    // The counterpart of ShowEntry: writes the fields into the column of the current row. It does
    // nothing while no valid row is current.
    void SaveColumn() {
        CColumn* column = Entry(current_);
        if (!column) return;
        // Both flags are cleared and only kColAllowUpdate can come back, so kColAllowI is off
        // after each save.
        column->columnFlags &= ~(kColAllowUpdate | kColAllowI);
        if ((column->attributes & kAttrUpdatable) && Checked(kUpdate)) column->columnFlags |= kColAllowUpdate;
        column->alignment = Checked(kRightAlign) ? kAlignRight : kAlignLeft;
        // Text that does not begin with a number gives a width of 0; "12x" gives 12.
        column->displayWidth = static_cast<int16_t>(std::strtol(Text(kWidth, 16).c_str(), nullptr, 10));
        SetBuf(&column->header, Text(kHeader, kEntryLimit));
    }
    // Moves the current row by one place, up for -1 and down for 1, and keeps it current. The save
    // comes first because ShowEntry reloads the fields from the column at the end.
    void Move(int by) {
        SaveColumn();
        int from = current_, to = current_ + by;
        CColumn* column = Entry(from);
        if (!column || to < 0 || to >= Count()) return;
        Send(kGridList, LB_DELETESTRING, from);
        // `to` is right in both directions although the row is already deleted. Moving B down in
        // A, B, C (from 1 to 2) leaves A, C, and inserting at 2 gives A, C, B. Moving it up (from
        // 1 to 0) gives B, A, C.
        Send(kGridList, LB_INSERTSTRING, to, reinterpret_cast<LPARAM>(column->name));
        // The column pointer went with the deleted row and has to be attached to the new one.
        Send(kGridList, LB_SETITEMDATA, to, reinterpret_cast<LPARAM>(column));
        ShowEntry(to);
    }
    // Takes the row out of the list only; the column stays in the stream. Removing the last
    // remaining row would leave nothing to bind, so that closes the dialog with 0.
    void OnRemove() {
        SaveColumn();
        if (Count() <= 1) {
            EndDialog(0);
            return;
        }
        Send(kGridList, LB_DELETESTRING, current_);
        // The row that moves up into the gap becomes current. If the bottom row was removed, say
        // row 2 of three, two rows are left and min(2, 1) picks row 1.
        ShowEntry(std::min(current_, Count() - 1));
    }

    BindContext c_;
    // The row whose values stand in the fields, which may differ from the list box's selection for
    // a moment; -1 before the first ShowEntry. It is separate from the base's `current_`, which is
    // the running dialog.
    int current_ = -1;
};

// ---------------------------------------------------------------- check box and bitmap

// The check box and the two-state bitmap bind alike: a display expression,
// the values written when checked and unchecked, and two resource names.
class CTwoStateBindingDlg : public CBindingDialog {
protected:
    using CBindingDialog::CBindingDialog;

    // The port's expression, values and the resource names (into `checkedId`
    // and `uncheckedId`) into the dialog.
    void LoadTwoState(const CColumn* port, int checkedId, int uncheckedId) const {
        // Without a port column the fields stay blank, which is also how a new binding starts.
        if (!port) return;
        if (port->inExpression.text) SetText(kExpression, InExpressionEntry(port->inExpression.text));
        std::string on, off;
        // The value fields are filled only if the stored expression can be taken apart into its
        // two values; otherwise they stay blank.
        if (ReadCheckOutExpression(port->outExpression.text, &on, &off)) {
            SetText(kCheckedValue, on);
            SetText(kUncheckedValue, off);
        }
        std::string values = port->twoStateValues.c_str();
        // The resource names are split at the first comma: "up,down" gives "up" and "down".
        // Without a comma the whole text is the checked name and the unchecked one is empty.
        size_t comma = values.find(',');
        SetText(checkedId, values.substr(0, comma));
        SetText(uncheckedId, comma == std::string::npos ? "" : values.substr(comma + 1));
    }
    // Whether the expression and, when `withValues`, both values are entered;
    // the first one missing is said in a box.
    bool TwoStateEntered(bool withValues) const {
        // The checks follow the order of the fields and stop at the first that fails, so the user
        // sees one box at a time. An entry counts as given when BindingEntryHasToken finds
        // something in it, not merely when its length is above zero.
        if (!BindingEntryHasToken(Text(kExpression, kEntryLimit))) {
            Box("Display expression must be entered", kBindingError, MB_ICONSTOP);
            return false;
        }
        if (withValues && !BindingEntryHasToken(Text(kCheckedValue, kEntryLimit))) {
            Box("Value when checked must be entered", kBindingError, MB_ICONSTOP);
            return false;
        }
        if (withValues && !BindingEntryHasToken(Text(kUncheckedValue, kEntryLimit))) {
            Box("Value when unchecked must be entered", kBindingError, MB_ICONSTOP);
            return false;
        }
        return true;
    }
    // The dialog's entries into the port; the values only `withValues`.
    void StoreTwoState(CColumn* port, bool withValues, int checkedId, int uncheckedId) const {
        // Call this after TwoStateEntered has accepted the same entries; nothing is checked here.
        // When values are left out, the port's OUT expression keeps what it had.
        if (!port) return;
        if (withValues)
            SetBuf(&port->outExpression,
                   CheckOutExpression(Text(kCheckedValue, kEntryLimit), Text(kUncheckedValue, kEntryLimit)));
        SetBuf(&port->inExpression, CheckInExpression(Text(kExpression, kEntryLimit)));
        // The comma is written even if one or both names are empty, so the result always has the
        // two-part form that LoadTwoState splits.
        SetBuf(&port->twoStateValues, Text(checkedId, kEntryLimit) + "," + Text(uncheckedId, kEntryLimit));
    }
};

class CCheckBoxBindingDlg : public CTwoStateBindingDlg {
public:
    CCheckBoxBindingDlg(const BindContext& c, bool showResources)
        : CTwoStateBindingDlg(kCheckBoxBindingDialog, c.owner, "Binding - Check boxes at design time"),
          c_(c),
          showResources_(showResources) {}

protected:
    bool OnInitDialog() override {
        CBindingDialog::OnInitDialog();
        // The column's name is appended to the caption from the template, as in "Check Box Binding
        // - Amount" for a column called Amount.
        char title[128] = "";
        ::GetWindowText(m_hWnd, title, sizeof title);
        ::SetWindowText(m_hWnd, (std::string(title) + " - " + (c_.column ? c_.column->name : "")).c_str());
        SetText(kDataType, c_.column ? c_.column->typeName : "");
        // Input starts as allowed, whatever the existing binding says. Setting the box by code
        // sends no click, so OnAllowInput is called by hand to bring the value fields into line.
        Check(kAllowInput, true);
        OnAllowInput();
        // The labels go with their edits. The edits are filled below even when hidden, so OK
        // writes existing resource names back unchanged, up to the entry limit.
        for (int id : {kResourceChecked, kResourceUnchecked, kResourceLabelChecked, kResourceLabelUnchecked})
            Show(id, showResources_);
        LoadTwoState(c_.portColumn, kResourceChecked, kResourceUnchecked);
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        switch (LOWORD(wParam)) {
        case kAllowInput:
            OnAllowInput();
            return true;
        case kOk:
            OnOK();
            return true;
        default:
            return CBindingDialog::OnCommand(wParam, lParam);
        }
    }
    // A missing entry leaves the dialog open with nothing written. Otherwise the expressions go to
    // the port column and the control gets the stream name with the column number, or 0 when no
    // column was given.
    void OnOK() override {
        const bool allowInput = Checked(kAllowInput);
        if (!TwoStateEntered(allowInput)) return;
        StoreTwoState(c_.portColumn, allowInput, kResourceChecked, kResourceUnchecked);
        SetBuf(&c_.control->bindText, ColumnBindValue(StreamName(c_.stream), c_.column ? c_.column->columnNumber : 0));
        EndDialog(1);
    }
    void OnCancel() override { EndDialog(0); }

private:
    // The box toggles itself before the click is reported, so its state here is already the new
    // one.
    void OnAllowInput() const {
        bool on = Checked(kAllowInput);
        for (int id : {kCheckedValue, kUncheckedValue, kCheckedLabel, kUncheckedLabel}) Enable(id, on);
    }

    BindContext c_;
    bool showResources_;
};

// The two-state dialog for bitmaps. It has no "Allow Input" box, so both values are required at
// all times, and it is the one dialog that may run without a control.
class CBitmapBindingDlg : public CTwoStateBindingDlg {
public:
    explicit CBitmapBindingDlg(const BindContext& c)
        : CTwoStateBindingDlg(MAKEINTRESOURCE(kBitmapBindingDialogId), c.owner, nullptr), c_(c) {}

protected:
    bool OnInitDialog() override {
        CBindingDialog::OnInitDialog();
        LoadTwoState(c_.portColumn, kBitmapChecked, kBitmapUnchecked);
        return true;
    }
    void OnOK() override {
        if (!TwoStateEntered(true)) return;
        StoreTwoState(c_.portColumn, true, kBitmapChecked, kBitmapUnchecked);
        // Without a control only the port column receives the entries; RunBitmapBindingDialog does
        // not turn a null control away.
        if (c_.control)
            SetBuf(&c_.control->bindText,
                   ColumnBindValue(StreamName(c_.stream), c_.column ? c_.column->columnNumber : 0));
        EndDialog(1);
    }
    void OnCancel() override { EndDialog(0); }

private:
    BindContext c_;
};

// ---------------------------------------------------------------- option buttons

class CRadioBindingDlg : public CBindingDialog {
public:
    explicit CRadioBindingDlg(const BindContext& c)
        : CBindingDialog(kRadioBindingDialog, c.owner, "Binding - Radio buttons at design time"), c_(c) {}

protected:
    // Lists the controls that belong to the frame and selects the first. `count_` is set here once
    // and bounds every later row access, so rows must not be added or removed afterwards.
    bool OnInitDialog() override {
        CBindingDialog::OnInitDialog();
        char title[128] = "";
        ::GetWindowText(m_hWnd, title, sizeof title);
        ::SetWindowText(m_hWnd, (std::string(title) + " - " + (c_.column ? c_.column->name : "")).c_str());
        SetText(kDataType, c_.column ? c_.column->typeName : "");
        SetText(kFrame, c_.control ? c_.control->name : "");
        Check(kAllowInput, true);
        OnAllowInput();
        if (c_.control && c_.control->Form()) {
            std::string at;
            // The same `at` is passed to each call and carries the position in the collection, so
            // it has to live outside the loop.
            while (CRtObject* o = c_.control->Form()->controls.NextAt(&at)) {
                auto* button = dynamic_cast<CVisualControl*>(o);
                // Membership is decided by the owning frame; controls elsewhere on the form are
                // skipped.
                if (!button || button->owningFrame != c_.control) continue;
                auto i = Send(kButtonList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(button->name));
                Send(kButtonList, LB_SETITEMDATA, i, reinterpret_cast<LPARAM>(button));
                ++count_;
            }
        }
        // The dialog cannot work on an empty frame, so it says why and ends with 0 before it is
        // used.
        if (count_ == 0) {
            Box("No Radio buttons inside the frame", kFieldDesignError, MB_ICONSTOP);
            EndDialog(0);
            return true;
        }
        Select(0);
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        switch (LOWORD(wParam)) {
        case kButtonList:
            if (IsSelChange(lParam)) Select(static_cast<int>(Send(kButtonList, LB_GETCURSEL)));
            return true;
        case kAllowInput:
            OnAllowInput();
            return true;
        case kOk:
            OnOK();
            return true;
        default:
            return CBindingDialog::OnCommand(wParam, lParam);
        }
    }
    // Stores the entries of the selected button, then checks all buttons, not just the one on
    // display. The first incomplete one is selected and named in a box, and the dialog ends with 0
    // without changing the control's bind text. Buttons without a column 1 are not checked.
    void OnOK() override {
        SaveButton();
        bool allowInput = Checked(kAllowInput);
        for (int i = 0; i < count_; ++i) {
            CVisualControl* button = Button(i);
            CColumn* port = button ? button->GetColumn(1) : nullptr;
            if (!port) continue;
            const char* message = nullptr;
            // An unset text and an empty one both count as missing. The value is demanded only
            // while input is allowed.
            if (!port->inExpression.text || !*port->inExpression.text)
                message = " Display expression must be set";
            else if (allowInput && (!port->outExpression.text || !*port->outExpression.text))
                message = " Input Value must be set";
            if (message) {
                // Clearing this switches off the save inside Select. The fields were stored at the
                // top of OnOK, and now they are only to be replaced by the faulty button's texts.
                current_ = nullptr;
                Send(kButtonList, LB_SETCURSEL, i);
                Select(i);
                Box(message, kFieldDesignError, MB_ICONSTOP);
                EndDialog(0);
                return;
            }
        }
        SetBuf(&c_.control->bindText, ColumnBindValue(StreamName(c_.stream), c_.column ? c_.column->columnNumber : 0));
        EndDialog(1);
    }
    void OnCancel() override { EndDialog(0); }

private:
    CVisualControl* Button(int i) const {
        if (i < 0 || i >= count_) return nullptr;
        return reinterpret_cast<CVisualControl*>(Send(kButtonList, LB_GETITEMDATA, i));
    }
    // Saves the button being left, then shows button `i`. The order matters: SaveButton writes
    // through `current_` and `port_`, which must still mean the old button. An index out of range,
    // such as the -1 of an empty selection, clears both and blanks the fields.
    void Select(int i) {
        SaveButton();
        Send(kButtonList, LB_SETCURSEL, i);
        current_ = Button(i);
        port_ = current_ ? current_->GetColumn(1) : nullptr;
        // The stored form is turned into what the user types; SaveButton goes the other way
        // through OptionInExpression. The value is shown as stored.
        SetText(kExpression, port_ ? InExpressionEntry(port_->inExpression.text) : "");
        SetText(kCheckedValue, port_ ? port_->outExpression.c_str() : "");
    }
    // Blank entries are not stored, so clearing a field does not erase what the port already has;
    // it keeps its old text. The value is likewise left alone while input is not allowed.
    void SaveButton() {
        if (!current_ || !port_) return;
        std::string entry = kv::Trim(Text(kExpression, kOptionEntryLimit), kv::kBlankOrControl);
        if (BindingEntryHasToken(entry)) SetBuf(&port_->inExpression, OptionInExpression(entry));
        if (Checked(kAllowInput)) {
            std::string value = kv::Trim(Text(kCheckedValue, kOptionEntryLimit), kv::kBlankOrControl);
            if (BindingEntryHasToken(value)) SetBuf(&port_->outExpression, value);
        }
    }
    void OnAllowInput() const {
        bool on = Checked(kAllowInput);
        Enable(kCheckedValue, on);
        Enable(kCheckedLabel, on);
    }

    BindContext c_;
    int count_ = 0;
    // The selected button and, below, its column 1. Select sets the two together; either being
    // null makes SaveButton do nothing.
    CVisualControl* current_ = nullptr;
    CColumn* port_ = nullptr;
};

// ---------------------------------------------------------------- list and combo

class CComboListBindingDlg : public CBindingDialog {
public:
    // With `displayOnly` the main column is not offered: the dialog works on the display column,
    // and the combo style takes the main column's place in the bind text.
    CComboListBindingDlg(const BindContext& c, bool displayOnly)
        : CBindingDialog(kComboListBindingDialog, c.owner, "Binding - Combo boxes at design time"),
          c_(c),
          displayOnly_(displayOnly) {}

protected:
    // Loads the present bindings into members. Bind and Unbind change only these members, and the
    // control is written in OnOK, so Cancel leaves it as it was.
    bool OnInitDialog() override {
        CBindingDialog::OnInitDialog();
        CVisualControl* control = c_.control;
        // The three roles need three columns; with fewer, the dialog opens without any of its
        // lists filled.
        if (!control || control->columns.size() < 3) return true;
        if (control->kindCode == kControlKindGridList) Enable(kComboStyle, false);
        main_ = PartnerOf(ListRole::kMain);
        display_ = PartnerOf(ListRole::kDisplay);
        data_ = PartnerOf(ListRole::kData);
        // The streams are derived from the columns. A column bound to something other than a data
        // stream gives null here, and OnOK then writes "_null" for it.
        displayCursor_ = display_ ? dynamic_cast<CDataStream*>(display_->columnOwner) : nullptr;
        mainCursor_ = main_ ? dynamic_cast<CDataStream*>(main_->columnOwner) : nullptr;
        // The combo does not sort, so "DropDown" is entry 0 and "DropDownList" entry 1. OnOK
        // depends on these positions.
        Send(kComboStyle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("DropDown"));
        Send(kComboStyle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("DropDownList"));
        Send(kComboStyle, CB_SETCURSEL, 0);
        if (displayOnly_) {
            Check(kDisplayPort, true);
            Show(kMainPort, false);
            Show(kIncludeData, false);
            // The radio button was set by code, which sends no click, so the port is selected
            // explicitly. The cursors and columns above must be known by then, since the query
            // list is filled from them.
            SelectPort(3);
        } else {
            Check(kIncludeData, control->showCodeColumn != 0);
            Check(kMainPort, true);
            SelectPort(1);
        }
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        switch (LOWORD(wParam)) {
        case kMainPort:
            SelectPort(1);
            return true;
        case kDataPort:
            SelectPort(2);
            return true;
        case kDisplayPort:
            SelectPort(3);
            return true;
        case kQueries:
            if (IsSelChange(lParam)) FillColumns();
            return true;
        case kColumns:
            if (IsSelChange(lParam)) OnColumnChanged();
            return true;
        case kBind:
            OnBindColumn();
            return true;
        case kUnbind:
            OnUnbindColumn();
            return true;
        case kOk:
            OnOK();
            return true;
        default:
            return CBindingDialog::OnCommand(wParam, lParam);
        }
    }
    // Builds three comma-separated items, with "_null" for a role that is not bound. The main item
    // is the chosen column, or for display-only the style: "L" for "DropDownList", "E" otherwise.
    void OnOK() override {
        std::string first;
        if (displayOnly_) {
            first = Send(kComboStyle, CB_GETCURSEL) == 1 ? "L" : "E";
        } else {
            c_.control->showCodeColumn = Checked(kIncludeData) ? 1 : 0;
            first = main_ && mainCursor_ ? ColumnBindValue(mainCursor_->name, main_->columnNumber) : "_null";
        }
        std::string data = "_null";
        // The data column is named through the display column's stream, because both must come
        // from the same one; there is no separate stream for data.
        if (data_ && displayCursor_)
            data = ColumnBindValue(displayCursor_->name, data_->columnNumber);
        else if (displayOnly_ && displayCursor_)
            data = ColumnBindValue(displayCursor_->name, 1);
        std::string display =
            display_ && displayCursor_ ? ColumnBindValue(displayCursor_->name, display_->columnNumber) : "_null";
        // The items stand in the order of the control's columns, which the
        // run-time binds them to; the style of the display-only text comes first.
        std::string items[3] = {first, data, display};
        if (!displayOnly_) {
            std::string ordered[3];
            // Turns column numbers 1, 2, 3 into places 0, 1, 2. In a standard list box with "List"
            // 1, "Code" 2 and "Edit" 3, main lands at (3 + 2) % 3 = 2, data at 1 and display at 0,
            // so the text reads display, data, main.
            ordered[(ListRoleColumn(*c_.control, ListRole::kMain) + 2) % 3] = first;
            ordered[(ListRoleColumn(*c_.control, ListRole::kData) + 2) % 3] = data;
            ordered[(ListRoleColumn(*c_.control, ListRole::kDisplay) + 2) % 3] = display;
            for (int i = 0; i < 3; ++i) items[i] = ordered[i];
        }
        SetBuf(&c_.control->bindText, items[0] + "," + items[1] + "," + items[2]);
        EndDialog(1);
    }
    void OnCancel() override { EndDialog(0); }

private:
    // The existing binding of a role is what hangs on the IN port of the control's own column;
    // null if the control lacks that column or the port is free.
    CColumn* PartnerOf(ListRole role) const {
        CColumn* own = c_.control->GetColumn(ListRoleColumn(*c_.control, role));
        return own ? own->ports[kPortIn] : nullptr;
    }
    // The column bound so far for the selected port, which is not necessarily the one highlighted
    // in the list.
    CColumn* PortColumn() const { return port_ == 1 ? main_ : port_ == 3 ? display_ : data_; }
    void ShowBoundTo() const {
        CColumn* column = PortColumn();
        auto* owner = column ? dynamic_cast<CDataStream*>(column->columnOwner) : nullptr;
        SetText(kBoundTo, column && owner ? std::string(owner->name) + "." + column->name : "");
    }
    // Switches the dialog to a port. `port_` and `current_` must be set first: Eligible reads the
    // one, and FillColumns looks for the other to select it again. The "Bound To" text comes last
    // because FillQueries blanks it when no query is offered.
    void SelectPort(int port) {
        port_ = port;
        current_ = PortColumn();
        FillQueries();
        UpdateButtons();
        ShowBoundTo();
    }
    CDataStream* SelectedStream() const {
        auto i = Send(kQueries, CB_GETCURSEL);
        // CB_GETCURSEL answers -1 when nothing is selected or the list is empty.
        if (i < 0) return nullptr;
        return reinterpret_cast<CDataStream*>(Send(kQueries, CB_GETITEMDATA, i));
    }
    // Whether a stream may be offered for the selected port. Main and display must come from
    // different streams, and data from the display's stream. Streams this dialog already uses stay
    // available although they are bound; others depend on what the port takes.
    bool Eligible(CDataStream* stream) const {
        if (ShownColumns(*stream).empty()) return false;
        if (port_ == 1 && stream == displayCursor_) return false;
        if (port_ == 2) return stream == displayCursor_ && stream != mainCursor_;
        if (port_ == 3 && stream == mainCursor_) return false;
        if (stream == mainCursor_ || stream == displayCursor_) return true;
        int16_t rowMode = c_.control->GetPortRowMode(ListRoleColumn(*c_.control, static_cast<ListRole>(port_)));
        // A port that takes single values can share a stream as long as it feeds no list. A port
        // that takes rows needs a stream to which nothing is bound yet.
        return rowMode < kRowModeList ? !FeedsListControl(*stream) : !IsBoundAtAll(*stream);
    }
    // Rebuilds the list of queries for the port and passes on to the columns. It is run again
    // after every bind or unbind, since each changes which streams are eligible.
    void FillQueries() {
        // Read before the list is emptied, so that the user's choice can be found again among the
        // new entries.
        CDataStream* before = SelectedStream();
        Send(kQueries, CB_RESETCONTENT);
        CRtFormBase* form = c_.form;
        if (!form && c_.app) form = c_.app->currentForm;
        // Data shares the display's stream, so ports 2 and 3 both start from that one.
        CDataStream* preselect = port_ == 1 ? mainCursor_ : displayCursor_;
        int offered = 0, preselectAt = -1, beforeAt = -1;
        if (form) {
            std::string at;
            while (CRtObject* o = form->streams.NextAt(&at)) {
                auto* stream = dynamic_cast<CDataStream*>(o);
                if (!stream || !Eligible(stream)) continue;
                // The combo does not sort, so later entries are appended and the positions noted
                // below stay right.
                auto i = static_cast<int>(Send(kQueries, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(stream->name)));
                Send(kQueries, CB_SETITEMDATA, i, reinterpret_cast<LPARAM>(stream));
                if (stream == preselect) preselectAt = i;
                if (stream == before) beforeAt = i;
                ++offered;
            }
        }
        Enable(kQueries, offered > 0);
        Enable(kColumns, offered > 0);
        // With no query there is no call to FillColumns, so the column list, the selection and the
        // buttons are cleared here instead.
        if (offered == 0) {
            current_ = nullptr;
            Send(kColumns, LB_RESETCONTENT);
            Enable(kBind, false);
            Enable(kUnbind, false);
            SetText(kBoundTo, "");
            return;
        }
        // The stream already bound to the port comes first, then the one selected before, then the
        // first entry.
        Send(kQueries, CB_SETCURSEL, preselectAt >= 0 ? preselectAt : beforeAt >= 0 ? beforeAt : 0);
        FillColumns();
    }
    void FillColumns() {
        CColumn* before = SelectedColumn();
        Send(kColumns, LB_RESETCONTENT);
        CDataStream* stream = SelectedStream();
        int currentAt = -1, beforeAt = -1;
        // A stream that already feeds a list control offers no columns at all; from others only
        // columns with both ports free are listed.
        if (stream && !FeedsListControl(*stream)) {
            for (CColumn* column : ShownColumns(*stream)) {
                if (!IsFreeColumn(*column)) continue;
                auto i = static_cast<int>(Send(kColumns, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(column->name)));
                Send(kColumns, LB_SETITEMDATA, i, reinterpret_cast<LPARAM>(column));
                if (column == current_) currentAt = i;
                if (column == before) beforeAt = i;
            }
        }
        // If neither column is in the new list the index is -1, which clears the selection.
        // Setting it by message sends no notification, so OnColumnChanged is called directly to
        // refresh `current_` and the buttons.
        Send(kColumns, LB_SETCURSEL, currentAt >= 0 ? currentAt : beforeAt);
        OnColumnChanged();
    }
    CColumn* SelectedColumn() const {
        auto i = Send(kColumns, LB_GETCURSEL);
        if (i < 0) return nullptr;
        return reinterpret_cast<CColumn*>(Send(kColumns, LB_GETITEMDATA, i));
    }
    void OnColumnChanged() {
        current_ = SelectedColumn();
        UpdateButtons();
    }
    void UpdateButtons() const {
        Enable(kBind, current_ != nullptr);
        Enable(kUnbind, current_ && current_ == PortColumn());
        // Data has to come from the display's stream, so that port opens only once a display
        // column is chosen.
        Enable(kDataPort, display_ != nullptr);
    }
    // Gives the highlighted column to the role whose radio button is checked. Bind is enabled only
    // with a column selected, so `current_` is normally set here. For main and display the stream
    // follows the column, since Eligible and OnOK rely on the pair matching.
    void OnBindColumn() {
        if (Checked(kMainPort)) {
            main_ = current_;
            port_ = 1;
            mainCursor_ = main_ ? dynamic_cast<CDataStream*>(main_->columnOwner) : nullptr;
        } else if (Checked(kDisplayPort)) {
            display_ = current_;
            port_ = 3;
            displayCursor_ = display_ ? dynamic_cast<CDataStream*>(display_->columnOwner) : nullptr;
        } else if (Checked(kDataPort)) {
            data_ = current_;
            port_ = 2;
        }
        ShowBoundTo();
        FillQueries();
        UpdateButtons();
    }
    void OnUnbindColumn() {
        current_ = nullptr;
        if (port_ == 1) {
            main_ = nullptr;
            mainCursor_ = nullptr;
        } else if (port_ == 2) {
            data_ = nullptr;
        } else {
            // Unbinding the display takes the data column with it, as that has no stream of its
            // own to be named by.
            display_ = nullptr;
            displayCursor_ = nullptr;
            data_ = nullptr;
        }
        ::SetFocus(::GetDlgItem(m_hWnd, kColumns));
        // The focus has already moved to the column list, so UpdateButtons may disable Unbind
        // without leaving the keyboard on a disabled button.
        FillQueries();
        UpdateButtons();
        ShowBoundTo();
    }

    BindContext c_;
    bool displayOnly_;
    // The columns chosen for the three roles, pending until OK, and the one highlighted in the
    // list, which is only a candidate until Bind is pressed.
    CColumn *main_ = nullptr, *display_ = nullptr, *data_ = nullptr, *current_ = nullptr;
    CDataStream *mainCursor_ = nullptr, *displayCursor_ = nullptr;
    // The selected port, 1 main, 2 data, 3 display. The numbers equal those of ListRole, and
    // Eligible casts from one to the other.
    int port_ = 1;
};

}  // namespace

// Answers 1 only when OK was accepted. Cancel, an early end and a dialog that could not be opened
// all give 0. A null control is turned away first because OnOK writes through it unchecked.
int16_t RunGridBindingDialog(const BindContext& context) {
    if (!context.control) return 0;
    CGridBindingDlg dialog(context);
    return dialog.DoModal() == 1 ? 1 : 0;
}

int16_t RunCheckBoxBindingDialog(const BindContext& context, bool showResourceNames) {
    if (!context.control) return 0;
    CCheckBoxBindingDlg dialog(context, showResourceNames);
    return dialog.DoModal() == 1 ? 1 : 0;
}

// Takes a null control, unlike its neighbours: the dialog then stores its entries in the port
// column alone.
int16_t RunBitmapBindingDialog(const BindContext& context) {
    CBitmapBindingDlg dialog(context);
    return dialog.DoModal() == 1 ? 1 : 0;
}

int16_t RunRadioBindingDialog(const BindContext& context) {
    if (!context.control) return 0;
    CRadioBindingDlg dialog(context);
    return dialog.DoModal() == 1 ? 1 : 0;
}

// The null test is needed before the dialog runs, since OnOK and the search for the roles' columns
// use the control directly.
int16_t RunComboListBindingDialog(const BindContext& context, bool displayOnly) {
    if (!context.control) return 0;
    CComboListBindingDlg dialog(context, displayOnly);
    return dialog.DoModal() == 1 ? 1 : 0;
}
