// The Column Attributes dialog: the controls show the current column's
// fields; leaving a column (or changing its visual object type) saves them
// into the column, and OK writes the stream's "COLATTR" from its columns.
// "E&xtended Properties..." runs the binding dialog of the column's visual
// object type over an embedded control that belongs to no form.
#include "column_attr_dialog.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "application.h"
#include "binding_dialog_base.h"
#include "binding_dialogs.h"
#include "binding_texts.h"
#include "button_controls.h"
#include "column.h"
#include "data_stream.h"
#include "lib_module.h"
#include "list_controls.h"
#include "object_reference.h"
#include "port_links.h"
#include "stream_lookup.h"
#include "win/user.h"

using namespace bindui;
using namespace colattrids;

namespace {

constexpr const char kHelpKey[] = "Setting Column Attributes from the Column Attribute Dialog";
// The length limit handed to Text() for every field that SaveColumn reads back from an edit or
// combo control.
constexpr size_t kFieldLimit = 98;

// These codes are what CColumn::displayKind holds. They travel through the Type list as item data,
// so a selection is read by its code and not by its position.
constexpr int16_t kTypeTextBox = 16, kTypeCheckBox = 22, kTypeComboBox = 26, kTypeBitMap = 28, kTypeTwoStateBitMap = 29;
struct ObjectType {
    const char* name;
    int16_t code;
};
const ObjectType kObjectTypes[] = {{"BitMap", kTypeBitMap},
                                   {"CheckBox", kTypeCheckBox},
                                   {"ComboBox", kTypeComboBox},
                                   {"TextBox", kTypeTextBox},
                                   {"TwoStateBitMap", kTypeTwoStateBitMap}};
// Suggestions only: the Default Value combo is created with CBS_DROPDOWN, so the user can also
// type text that is not in this table.
const char* const kDefaults[] = {"CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "NEW_RECNUM"};
const char* const kWhens[] = {"OnLostFocus", "OnUpdate", "OnUpdateColumn", "OnValueChange"};

constexpr DWORD kDropCombo = kChild | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kSortedDropList = kDropList | CBS_SORT;
// The data type is shown for information; SaveColumn does not read this control back.
constexpr DWORD kDisabledEdit = kEdit | WS_DISABLED;

// The order of the items matters: a label's mnemonic moves the focus to the next control that can
// take it, so each label stands directly before its field. WS_GROUP on the "Table Name" label
// closes the group opened by the first alignment radio button. Labels share kStatic because no
// handler addresses them.
const DLGITEMTEMPLATE kItems[] = {
    {"STATIC", "&Columns:", kStatic, kLabel, 7, 6, 50, 8},
    {"COMBOBOX", "", kColumns, kDropList, 58, 4, 62, 90},
    {"STATIC", "Data Type:", kStatic, kLabel, 7, 24, 50, 8},
    {"EDIT", "", kType, kDisabledEdit, 58, 22, 62, 12},
    {"STATIC", "&Precision:", kStatic, kLabel, 7, 40, 50, 8},
    {"EDIT", "", kPrecision, kEdit, 58, 38, 62, 12},
    {"STATIC", "&Scale:", kStatic, kLabel, 7, 56, 50, 8},
    {"EDIT", "", kScale, kEdit, 58, 54, 62, 12},
    {"STATIC", "Display &Width:", kStatic, kLabel, 7, 72, 50, 8},
    {"EDIT", "", kWidth, kEdit, 58, 70, 62, 12},
    {"STATIC", "&Header:", kStatic, kLabel, 7, 88, 50, 8},
    {"EDIT", "", kHeader, kEdit, 58, 86, 62, 12},
    {"STATIC", "&Default  Value:", kStatic, kLabel, 7, 104, 50, 8},
    {"COMBOBOX", "", kDefault, kDropCombo, 58, 102, 62, 70},
    {"STATIC", "Compute Expr:", kStatic, kLabel, 7, 120, 50, 8},
    {"EDIT", "", kCompute, kEdit, 58, 118, 62, 12},
    {"STATIC", "&InputMask:", kStatic, kLabel, 7, 136, 50, 8},
    {"EDIT", "", kInputMask, kEdit, 58, 134, 62, 12},
    {"BUTTON", "Validations:", kStatic, kGroup, 128, 2, 148, 62},
    {"STATIC", "&Expression:", kStatic, kLabel, 134, 16, 44, 8},
    {"EDIT", "", kValidation, kEdit, 180, 14, 90, 12},
    {"STATIC", "Whe&n:", kStatic, kLabel, 134, 32, 44, 8},
    {"COMBOBOX", "", kWhen, kSortedDropList, 180, 30, 90, 60},
    {"STATIC", "&Message:", kStatic, kLabel, 134, 48, 44, 8},
    {"EDIT", "", kMessage, kEdit, 180, 46, 90, 12},
    {"BUTTON", "A&llow Update  ", kAllowUpdate, kCheck, 128, 70, 72, 10},
    {"BUTTON", "Allow &Query ", kAllowQuery, kCheck, 204, 70, 72, 10},
    {"BUTTON", "Le&ft  Align", kLeft, kFirstRadio, 128, 84, 72, 10},
    {"BUTTON", "Ri&ght Align", kRight, kRadio, 204, 84, 72, 10},
    {"STATIC", "&Table Name:", kStatic, kLabel | WS_GROUP, 128, 100, 50, 8},
    {"EDIT", "", kTableName, kEdit, 180, 98, 96, 12},
    {"STATIC", "Table &Alias:", kStatic, kLabel, 128, 116, 50, 8},
    {"EDIT", "", kAlias, kEdit, 180, 114, 96, 12},
    {"STATIC", "&Base Column:", kStatic, kLabel, 128, 132, 50, 8},
    {"EDIT", "", kBaseColumn, kEdit, 180, 130, 96, 12},
    {"STATIC", "&Type:", kStatic, kLabel, 128, 148, 50, 8},
    {"COMBOBOX", "", kObjectType, kSortedDropList, 180, 146, 96, 70},
    {"BUTTON", "Appl&y to Bound Visual Objects", kApply, kCheck, 128, 164, 148, 10},
    {"BUTTON", "E&xtended Properties...", kExtended, kPush, 7, 178, 96, 14},
    {"BUTTON", "OK", kOk, kDefPush, 180, 178, 46, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 230, 178, 46, 14},
};
const DLGTEMPLATE kTemplate{kDialogStyle, 0, 0, 283, 197, kColumnAttrCaption, kFontFace, kFontPoints, kItems};

// Registers the template once per process, however often the dialog is opened. The resource is
// given the address of kTemplate, which has static lifetime, as do the items it refers to.
void RegisterTemplate() {
    static bool done = false;
    if (done) return;
    done = true;
    win::RegisterResource(LibModuleInstance(), RT_DIALOG, kColumnAttrDialog, &kTemplate, sizeof kTemplate);
}

void SetBuf(TextBuf* buf, const std::string& text) { TextBufSet(buf, text.c_str()); }

// The items of a two-state text at its commas.
std::vector<std::string> Items(const std::string& text) {
    // The result has at least one item: empty text gives one empty item, and a trailing comma adds
    // an empty last one. For example "X,A,B" gives "X", "A" and "B", with the column names at
    // positions 1 and 2 as ComboProperties expects.
    std::vector<std::string> items;
    size_t from = 0;
    for (;;) {
        size_t comma = text.find(',', from);
        items.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return items;
}

class CColumnAttrDlg : public CBindingDialog {
public:
    CColumnAttrDlg(CRtApplication& app, CDataStream& stream, HWND parent)
        : CBindingDialog(kColumnAttrDialog, parent, kHelpKey), app_(app), stream_(stream) {}
    // The embedded controls belong to no form, so the dialog has to destroy them itself. The port
    // links of their columns are cleared first, so that no column being destroyed still points at
    // a column of the application. Either pointer is null if its type was not shown.
    ~CColumnAttrDlg() override {
        for (CVisualControl* control : {static_cast<CVisualControl*>(combo_), static_cast<CVisualControl*>(check_)}) {
            if (!control) continue;
            for (CColumn* column : control->columns)
                if (column) column->ports[kPortIn] = column->ports[kPortOut] = nullptr;
            control->Destroy();
        }
    }

protected:
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    // The column is found through the item data set in OnInitDialog. With no selection
    // CB_GETCURSEL gives -1 and the result is null.
    CColumn* Selected() const {
        auto at = Send(kColumns, CB_GETCURSEL);
        return at < 0 ? nullptr : reinterpret_cast<CColumn*>(Send(kColumns, CB_GETITEMDATA, static_cast<WPARAM>(at)));
    }
    void ShowColumn();
    void OnTypeChanged();
    void SaveColumn();
    void OnExtendedProperties();
    int16_t ComboProperties(const BindContext& context);

    CRtApplication& app_;
    CDataStream& stream_;
    // The column whose values the controls show, which is also where SaveColumn writes. It is null
    // until the first ShowColumn and changes only there, so after a new selection it still names
    // the column being left.
    CColumn* current_ = nullptr;
    // Both embedded controls are created when a type first needs them, then reused for later
    // columns until the destructor.
    CComboBoxControl* combo_ = nullptr;
    CCheckBoxControl* check_ = nullptr;
    // Points at combo_ or check_, or is null for a type without extended properties. It owns
    // nothing and is set anew by OnTypeChanged.
    CVisualControl* applies_ = nullptr;
};

bool CColumnAttrDlg::OnInitDialog() {
    CBindingDialog::OnInitDialog();
    std::vector<CColumn*> columns;
    // Stream columns are numbered from 1, and a number that yields no column is skipped.
    for (int16_t n = 1; n <= stream_.GetColumnCount(); ++n)
        if (CColumn* c = stream_.GetColumn(n)) columns.push_back(c);
    // Without columns there is nothing to edit; the dialog ends with 0, which the caller sees as
    // not confirmed.
    if (columns.empty()) {
        Box(kNoColumnsFound, kColumnAttrCaption, 0);
        EndDialog(0);
        return true;
    }
    for (CColumn* c : columns) {
        // The position returned by CB_ADDSTRING is used for the item data, so the pointer lands on
        // the right entry wherever the list places the name.
        auto at = Send(kColumns, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c->name));
        Send(kColumns, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(c));
    }
    for (const char* d : kDefaults) Send(kDefault, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
    SetText(kDefault, "");
    for (const char* w : kWhens) Send(kWhen, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w));
    for (const ObjectType& t : kObjectTypes) {
        auto at = Send(kObjectType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.name));
        Send(kObjectType, CB_SETITEMDATA, static_cast<WPARAM>(at), t.code);
    }
    Send(kWhen, CB_SETCURSEL, 0);
    Send(kObjectType, CB_SETCURSEL, 0);
    // CB_SETCURSEL sends no selection notification, so the first column has to be shown by an
    // explicit call.
    Send(kColumns, CB_SETCURSEL, 0);
    ShowColumn();
    return true;
}

bool CColumnAttrDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case kColumns:
        // The order matters: the controls still hold the old column's values and current_ still
        // names it, so they are saved before ShowColumn moves on to the new selection.
        if (IsSelChange(lParam)) {
            SaveColumn();
            ShowColumn();
        }
        return true;
    case kObjectType:
        if (IsSelChange(lParam)) OnTypeChanged();
        return true;
    case kExtended:
        OnExtendedProperties();
        return true;
    // The OK button has its own id, kOk (1040), and not IDOK, so it is routed to OnOK here.
    case kOk:
        OnOK();
        return true;
    default:
        return CBindingDialog::OnCommand(wParam, lParam);
    }
}

void CColumnAttrDlg::ShowColumn() {
    current_ = Selected();
    CColumn* c = current_;
    if (!c) return;
    // A permission shows as checked only when the column's attributes permit it and its flag is
    // set. Otherwise the box is cleared, and it is disabled as well if the attribute is missing.
    const bool updatable = (c->attributes & kAttrUpdatable) != 0;
    Enable(kAllowUpdate, updatable);
    Check(kAllowUpdate, updatable && (c->columnFlags & kColAllowUpdate));
    const bool queryable = (c->attributes & kAttrSearchMask) != 0;
    Enable(kAllowQuery, queryable);
    Check(kAllowQuery, queryable && (c->columnFlags & kColAllowQuery));
    // Only the lowest bit of the alignment decides between the two radio buttons.
    const bool right = (c->alignment & 1) != 0;
    Check(kRight, right);
    Check(kLeft, !right);
    Check(kApply, (c->attributes & kAttrApply) != 0);
    SetText(kHeader, c->header.c_str());
    SetText(kInputMask, c->inputMask.c_str());
    SetText(kDefault, c->defaultValue.c_str());
    SetText(kType, c->typeName);
    SetText(kPrecision, std::to_string(c->precision));
    SetText(kScale, std::to_string(c->scale));
    SetText(kWidth, std::to_string(c->displayWidth));
    SetText(kTableName, c->tableName.c_str());
    SetText(kAlias, c->tableAlias.c_str());
    SetText(kBaseColumn, c->baseColumnName.c_str());
    SetText(kValidation, c->validationText.c_str());
    SetText(kCompute, c->valueExpression.c_str());
    // The list is sorted, so the entry is searched by its code: TextBox (16) is found at index 3,
    // behind BitMap, CheckBox and ComboBox. A code that matches no entry leaves index 0 selected.
    int select = 0;
    auto count = static_cast<int>(Send(kObjectType, CB_GETCOUNT));
    for (int i = 0; i < count; ++i)
        if (Send(kObjectType, CB_GETITEMDATA, static_cast<WPARAM>(i)) == c->displayKind) select = i;
    Send(kObjectType, CB_SETCURSEL, static_cast<WPARAM>(select));
    // Called directly because CB_SETCURSEL notifies nobody. OnTypeChanged begins by saving the
    // controls into current_, so it must come last: run any earlier, it would write the previous
    // column's texts into this one.
    OnTypeChanged();
}

// Saves the column with its new type, then picks the embedded control that the extended properties
// will work on and enables the button to match.
void CColumnAttrDlg::OnTypeChanged() {
    SaveColumn();
    auto at = Send(kObjectType, CB_GETCURSEL);
    const auto type = at < 0 ? kTypeTextBox : static_cast<int16_t>(Send(kObjectType, CB_GETITEMDATA, at));
    applies_ = nullptr;
    // These two types have no binding dialog here. The button is disabled and applies_ stays null,
    // which also makes OnExtendedProperties return early.
    if (type == kTypeTextBox || type == kTypeBitMap) {
        Enable(kExtended, false);
        return;
    }
    Enable(kExtended, true);
    if (type == kTypeComboBox) {
        if (!combo_) combo_ = new CComboBoxControl();
        combo_->owner = &app_;
        applies_ = combo_;
    } else {
        // One check box control serves both CheckBox and TwoStateBitMap; which dialog runs over it
        // is decided later from displayKind.
        if (!check_) check_ = new CCheckBoxControl();
        check_->owner = &app_;
        applies_ = check_;
    }
}

void CColumnAttrDlg::SaveColumn() {
    CColumn* c = current_;
    if (!c) return;
    // The flags are cleared first and set again only where the attribute permits it and the box is
    // checked, so unchecking a box takes the permission away.
    c->columnFlags &= ~(kColAllowQuery | kColAllowUpdate | kColAllowI);
    if ((c->attributes & kAttrUpdatable) && Checked(kAllowUpdate)) c->columnFlags |= kColAllowUpdate;
    if ((c->attributes & kAttrSearchMask) && Checked(kAllowQuery)) c->columnFlags |= kColAllowQuery;
    c->alignment = Checked(kRight) ? kAlignRight : kAlignLeft;
    if (Checked(kApply))
        c->attributes |= kAttrApply;
    else
        c->attributes &= ~kAttrApply;
    // Text without a leading number gives 0, and anything after the digits is ignored: "12abc" is
    // stored as 12.
    c->displayWidth = static_cast<int16_t>(std::strtol(Text(kWidth, kFieldLimit).c_str(), nullptr, 10));
    SetBuf(&c->header, Text(kHeader, kFieldLimit));
    SetBuf(&c->inputMask, Text(kInputMask, kFieldLimit));
    SetBuf(&c->defaultValue, Text(kDefault, kFieldLimit));
    SetBuf(&c->tableName, Text(kTableName, kFieldLimit));
    SetBuf(&c->tableAlias, Text(kAlias, kFieldLimit));
    SetBuf(&c->baseColumnName, Text(kBaseColumn, kFieldLimit));
    SetBuf(&c->validationText, Text(kValidation, kFieldLimit));
    SetBuf(&c->valueExpression, Text(kCompute, kFieldLimit));
    auto at = Send(kObjectType, CB_GETCURSEL);
    c->displayKind = at < 0 ? kTypeTextBox : static_cast<int16_t>(Send(kObjectType, CB_GETITEMDATA, at));
}

void CColumnAttrDlg::OnExtendedProperties() {
    // Saving first brings displayKind up to date, as it selects the dialog below, and keeps
    // pending edits, since the ShowColumn at the end reloads the controls from the column.
    SaveColumn();
    if (!current_ || !applies_) return;
    BindContext context{&app_, stream_.Form(), m_hWnd, applies_, &stream_, current_, current_};
    if (applies_ == combo_) {
        ComboProperties(context);
    } else if (current_->displayKind == kTypeTwoStateBitMap) {
        RunBitmapBindingDialog(context);
    } else {
        RunCheckBoxBindingDialog(context, false);
    }
    // The expressions the check box and bitmap dialogs stored are the column's.
    ShowColumn();
}

// The display-only combo binding over the embedded combo box, its data and
// display columns preselected from the column's two-state values. The
// column's port links are taken off both sides while it runs and come back
// as they were, whatever it ends with; its result goes only into the
// two-state values.
int16_t CColumnAttrDlg::ComboProperties(const BindContext& context) {
    // Declared first so that it is destroyed last: the links come back only after the combo's own
    // links have been cleared at the end.
    PortLinksSuspension suspended(current_);
    std::vector<std::string> items = Items(current_->twoStateValues.c_str());
    // The roles line up with the comma items: item 1 names the data column and item 2 the display
    // column. Slot 0 is filler, because the first item is no column name and the loop starts at 1.
    const int16_t roles[] = {0, ListRoleColumn(*combo_, ListRole::kData), ListRoleColumn(*combo_, ListRole::kDisplay)};
    // The combo is reused between columns, so links left from another column are removed before
    // this column's are set.
    for (CColumn* column : combo_->columns)
        if (column) column->ports[kPortIn] = nullptr;
    for (size_t i = 1; i < items.size() && i < 3; ++i) {
        // A name that resolves to nothing, or to something other than a column, gives null, and
        // that role is then left without a preselection.
        auto* partner = dynamic_cast<CColumn*>(ObjRefResolveName(app_, items[i].c_str(), kRefKindStream));
        if (CColumn* own = combo_->GetColumn(roles[i]); own && partner) own->ports[kPortIn] = partner;
    }
    int16_t rc = RunComboListBindingDialog(context, true);
    // Only a result of 1 changes the column; after any other result the two-state values stay as
    // they were.
    if (rc == 1) SetBuf(&current_->twoStateValues, combo_->bindText.c_str());
    for (CColumn* column : combo_->columns)
        if (column) column->ports[kPortIn] = nullptr;
    return rc;
}

void CColumnAttrDlg::OnOK() {
    // The edits of the column on display exist only in the controls until now, so they are saved
    // before the property is written from the columns.
    SaveColumn();
    WriteColAttrProperty(stream_);
    EndDialog(1);
}

}  // namespace

int16_t RunColumnAttributesDialog(CRtApplication& app, const char* streamName, HWND parent) {
    // A null name is looked up as an empty one. The cast also turns away a stream that was found
    // but is not a CDataStream, and the result is then 0 with no dialog shown.
    auto* stream = dynamic_cast<CDataStream*>(FindRequestStream(app, streamName ? streamName : ""));
    if (!stream) return 0;
    RegisterTemplate();
    CColumnAttrDlg dialog(app, *stream, parent);
    int result = dialog.DoModal();
    // Any modal result other than 1, a failed dialog included, is reported as 0.
    return static_cast<int16_t>(result == 1 ? 1 : 0);
}
