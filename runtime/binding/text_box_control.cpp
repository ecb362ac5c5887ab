// The text box control and the factory that picks a control class from the
// window class.
#include "text_box_control.h"

#include <cstdio>
#include <ostream>
#include <string>

#include <cstdlib>

#include "bound_combo.h"
#include "bound_grid.h"
#include "button_controls.h"
#include "column.h"
#include "control_classes.h"
#include "control_services.h"
#include "generic_controls.h"
#include "host_interface.h"
#include "kv/ascii.h"
#include "kvlib/memory.h"
#include "list_controls.h"
#include "ms_grid_control.h"
#include "win/user.h"

namespace {

// The most characters read of a class name; the buffer in CreateVisualControl has one more for the
// terminating null.
constexpr int kClassNameRead = 100;
constexpr char kTextBoxTitle[] = " ---------------- THUNDER TEXT BOX VISUAL CONTROL -- ";
constexpr char kNoClass[] = "ThunderNone";
constexpr char kDataTypeProperty[] = "DataType";
constexpr char kInputMaskProperty[] = "InputMask";
constexpr char kMaskEnableProperty[] = "MaskEnable";
constexpr int16_t kApplyToVisualObjects = 0x40;  // the "A" letter of the column attributes
constexpr int16_t kErrNoTextBoxMemory = -10128;  // "No memory available to write to Text Box"
constexpr int16_t kSqlTimestamp = 11;
constexpr int16_t kSqlTypeTimestamp = 93;

// A timestamp column can carry either of the two codes, so both must be tested wherever its time
// part is handled apart.
bool IsTimestamp(int16_t sqlType) { return sqlType == kSqlTimestamp || sqlType == kSqlTypeTimestamp; }

// The data type a text box tells its host for a column of `sqlType`.
int16_t DataTypeOf(int16_t sqlType) {
    // Dates, times and timestamps each have two codes that lead to the same type: 9 and 91 both
    // give kTextBoxDate. A code that is not listed, such as 4, gives kTextBoxOther.
    switch (sqlType) {
    case 1:
    case 12:
    case -1:
    case -7:
    case -5:
    case -4:
        return CTextBoxControl::kTextBoxText;
    case 9:
    case 91:
        return CTextBoxControl::kTextBoxDate;
    case 10:
    case 92:
        return CTextBoxControl::kTextBoxTime;
    case 11:
    case 93:
        return CTextBoxControl::kTextBoxTimestamp;
    default:
        return CTextBoxControl::kTextBoxOther;
    }
}

}  // namespace

// A text box shows a single value, so one port column, number 1, is added here and the other
// methods work on the column they are handed.
CTextBoxControl::CTextBoxControl() {
    kindCode = kVcTextBox;
    SetTypeText(VisualControlKindTag(kVcTextBox));
    AddColumn(new CVisualColumn(this, 1));
}

// The window is let go before the object is deleted. Because of the delete the control must come
// from new, as in CreateVisualControl, and must not be used after this call.
void CTextBoxControl::Destroy() {
    ControlWindowDetach(controlWindow);
    ReleaseWindow();
    delete this;
}

void CTextBoxControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kTextBoxTitle); }

int16_t CTextBoxControl::OnBind(CColumn* own, CColumn* partner) {
    // The base method goes first because it refuses a null partner with a negative code; the lines
    // below read the partner without a test of their own.
    if (int16_t rc = CVisualControl::OnBind(own, partner); rc < 0) return rc;
    // In design mode no property is exchanged and dataType keeps the value it had.
    if (HostGetModeOf(hostType, hostObject) == kHostModeDesign) return 0;
    // The flag decides the direction. When it is set, the column's type and input mask are pushed
    // to the host; otherwise the type is read from the host's own property.
    if (partner->attributes & kApplyToVisualObjects) {
        dataType = DataTypeOf(partner->sqlType);
        HostSetPropertyByName(hostObject, kDataTypeProperty, reinterpret_cast<intptr_t>(&dataType), hostType, true);
        HostSetPropertyByName(hostObject, kInputMaskProperty, reinterpret_cast<intptr_t>(partner->inputMask.c_str()),
                              hostType, true);
        return 0;
    }
    intptr_t value = 0;
    // The property arrives as text and is read as a decimal number: "3" gives kTextBoxDate, while
    // "0" or text without a leading number gives kTextBoxText.
    if (HostGetPropertyByName(hostObject, kDataTypeProperty, &value, hostType, false) == 0 && value) {
        const char* text = HostDerefString(hostType, value);
        auto type = static_cast<int16_t>(std::strtol(text ? text : "0", nullptr, 10));
        dataType = type == 0 ? kTextBoxText : type;
        // The number must be taken out before this point, as the text belongs to the value freed
        // here. The host type tells which of the two ways of freeing fits.
        if (hostType) {
            void* block = reinterpret_cast<void*>(value);
            KVFREEMEMORY(&block, 0);
        } else {
            HostFreeString(0, value);
        }
    }
    return 0;
}

int16_t CTextBoxControl::ShowColumn(CColumn* column) {
    if (!column) return 0;
    // The in-expression runs before the value is fetched because it can replace that value. If the
    // column then has none, the window keeps its old text.
    ApplyInExpression(column);
    const char* value = column->GetValue(false);
    if (value) {
        std::string shown = value;
        if (column->alignment == kAlignRight) {
            shown = kv::Trim(shown);
            // The trimmed text also goes back into the column, so window and column agree: "
            // 12.50" becomes "12.50" in both.
            column->SetValue(shown.c_str(), 0);
        } else if (IsTimestamp(column->sqlType) && dataType == kTextBoxTime) {
            // Only the part after the first blank is shown, so "day 13:45:00" appears as
            // "13:45:00". The column keeps the full value, and ReadColumn needs its first part
            // later.
            size_t blank = shown.find(' ');
            if (blank != std::string::npos) shown = shown.substr(blank + 1);
        }
        ControlWindowSetText(controlWindow, shown.c_str());
        ControlWindowUpdate(controlWindow);
    }
    return 0;
}

int16_t CTextBoxControl::ReadColumn(CColumn* column) {
    if (!column) return 0;
    bool timeOfTimestamp = IsTimestamp(column->sqlType) && dataType == kTextBoxTime;
    std::string kept;
    if (timeOfTimestamp) {
        // The old value is copied before the column is emptied below; its day part cannot be had
        // from the window, which shows only the time.
        const char* old = column->GetValue(false);
        kept = old ? old : "";
    }
    // The column is emptied first, so it holds no stale value when the window text cannot be read
    // and the method returns with the error.
    column->SetValue("", 0);
    char* text = nullptr;
    if (ControlWindowGetText(controlWindow, &text) != 0 || !text) return kErrNoTextBoxMemory;
    std::string value = text;
    if (timeOfTimestamp) {
        size_t blank = kept.find(' ');
        // Puts the day back before the time: a kept "day 13:45:00" and a typed "14:00:00" give
        // "day 14:00:00".
        value = (blank == std::string::npos ? kept : kept.substr(0, blank)) + " " + value;
    }
    column->SetValue(value.c_str(), 0);
    void* block = text;
    KVFREEMEMORY(&block, 0);
    // The out-expression comes last because it works on the value just stored in the column.
    ApplyOutExpression(column);
    return 0;
}

int16_t CTextBoxControl::SetMaskEditMode(int16_t mode) {
    // The mode is kept in the member because the host is given its address; a local variable would
    // be gone after the return.
    maskMode = mode;
    HostSetPropertyByName(hostObject, kMaskEnableProperty, reinterpret_cast<intptr_t>(&maskMode), hostType, true);
    return 0;
}

// Empties the window only; the column's value stays as it is.
int16_t CTextBoxControl::Clear() {
    ControlWindowSetText(controlWindow, "");
    return 0;
}

// Finds the window's class name, lets VisualControlKindFor settle the kind, and builds the
// matching control. Without a window the class counts as "ThunderNone". The result is null when
// the class name cannot be read or the kind has no case below.
CVisualControl* CreateVisualControl(int16_t kind, HWND window) {
    std::string cls = kNoClass;
    if (window) {
        char name[kClassNameRead + 1] = "";
        if (GetClassName(window, name, sizeof name) <= 0) return nullptr;
        cls = name;
    }
    int16_t made = VisualControlKindFor(kind, cls.c_str());
    CVisualControl* control = nullptr;
    switch (made) {
    case kVcTextBox:
        control = new CTextBoxControl();
        break;
    case kVcCheckBox:
        control = new CCheckBoxControl();
        break;
    case kVcOptionButton:
        control = new COptionButtonControl();
        break;
    case kVcFrame:
        control = new CFrameControl();
        break;
    case kVcGeneric:
        control = new CGenericControl();
        break;
    case kVcListBox:
        control = new CListBoxControl();
        break;
    case kVcComboBox:
        control = new CComboBoxControl();
        break;
    case kVcOtherVendor:
        control = new CThirdPartyControl();
        break;
    case kVcMsGrid:
        control = new CMsGridControl();
        break;
    case kVcPictureBox:
        control = new CPictureBoxControl();
        break;
    case kVcKvGrid:
        control = new CKvGridControl();
        break;
    case kVcKvList:
        control = new CKvListControl();
        break;
    case kVcKvCombo:
        control = new CKvComboControl();
        break;
    default:
        return nullptr;  // the other classes are not built yet
    }
    const char* normalised = VisualControlClassName(made);
    // The name kept is the one listed for the kind that was made, and the window's own class name
    // only when the kind has none.
    control->className = normalised ? normalised : cls;
    return control;
}

namespace {
// The forms reach the factory through the core's table, filled as the library loads.
struct FactoryInstaller {
    FactoryInstaller() { ControlServices().createForClass = &CreateVisualControl; }
};
// Nothing uses this object by name; its construction during static initialisation is what enters
// the factory in the table.
FactoryInstaller g_factory;
}  // namespace
