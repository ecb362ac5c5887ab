// The design-time binding editors of request 1000: "Visual Object Binding",
// which binds the controls of the application's forms to data-stream columns,
// and the dialogs it opens for the control kinds a plain one-column binding
// cannot express (grids, check boxes, frames of option buttons, list and combo
// boxes), with the two-state bitmap dialog of the column attributes beside
// them. The dialogs change the run-time objects at once; the property texts
// are written by the caller's OK.
#pragma once

#include <cstdint>
#include <string>

#include "win/windef.h"

class CColumn;
class CDataStream;
class CRtApplication;
class CRtFormBase;
class CVisualControl;

// What a special binding dialog works on: the control being bound, the data
// stream and column chosen for it, and the column of the control whose
// expressions and two-state values it edits (the control's column 1, or the
// edited column itself when the column attributes open the dialog).
struct BindContext {
    CRtApplication* app = nullptr;
    CRtFormBase* form = nullptr;  // the form whose streams a list binding offers
    HWND owner = 0;               // the calling dialog
    CVisualControl* control = nullptr;
    CDataStream* stream = nullptr;
    CColumn* column = nullptr;
    CColumn* portColumn = nullptr;
};

// ---------------------------------------------------------------- expressions

// Whether the first token of `text` is one of the scanner's delimiters
// ("=", ">=", ... the apostrophe and the quotation mark: classes 201-216).
bool BeginsWithOperator(const char* text);
// The IN expression a check box stores for the entry "Expression to Check":
// "this " + ("= " unless it begins with an operator) + the entry.
std::string CheckInExpression(const std::string& entry);
// The option button's rule: an entry whose first token is the word "this" is
// kept as entered, any other gets the check box's prefix.
std::string OptionInExpression(const std::string& entry);
// "if (checked) then <checked> else <unchecked> endif".
std::string CheckOutExpression(const std::string& checked, const std::string& unchecked);
// The text after the IN expression's first token when that token is a word;
// empty otherwise.
std::string InExpressionEntry(const char* in);
// The two values of an OUT expression written by CheckOutExpression: the
// token after "then" and the one after "else". False when the text is not of
// that shape (both stay empty).
bool ReadCheckOutExpression(const char* out, std::string* checked, std::string* unchecked);
// Whether an entry holds a token at all.
bool BindingEntryHasToken(const std::string& text);

// ---------------------------------------------------------------- the dialogs

// Template names and ids of the dialogs, registered with the run-time library.
inline constexpr int kBindObjectsDialogId = 100;
inline constexpr int kBitmapBindingDialogId = 114;
inline constexpr const char kGridBindingDialog[] = "BVNFDGRID";
inline constexpr const char kCheckBoxBindingDialog[] = "BVNCHKBOX";
inline constexpr const char kRadioBindingDialog[] = "BVNRB";
inline constexpr const char kComboListBindingDialog[] = "BVNFDCMBLB";
void RegisterBindingDialogs();

// Control ids the handlers and the tests name.
namespace bindids {
// Visual Object Binding
inline constexpr int kForms = 1004, kFields = 1003, kCursors = 1002, kColumns = 1005, kBindList = 1006, kBind = 1001,
                     kUnbind = 1000, kOk = 1040, kHelp = 1007;
// Grid Binding
inline constexpr int kGridList = 1008, kMoveUp = 1013, kMoveDown = 1009, kRemove = 1010, kWidth = 1015,
                     kLeftAlign = 1023, kRightAlign = 1025, kDataType = 1020, kPrecision = 1016, kScale = 1014,
                     kHeader = 1022, kUpdate = 1018;
// Check box, bitmap and option button binding
inline constexpr int kAllowInput = 1018, kExpression = 1029, kCheckedValue = 1030, kUncheckedValue = 1031,
                     kResourceChecked = 1067, kResourceUnchecked = 1068, kResourceLabelChecked = 1070,
                     kResourceLabelUnchecked = 1071, kCheckedLabel = 1036, kUncheckedLabel = 1037,
                     kBitmapChecked = 1027, kBitmapUnchecked = 1028, kFrame = 1039, kButtonList = 1038;
// Combo box and list box binding
inline constexpr int kQueries = 1002, kComboStyle = 1075, kMainPort = 1059, kDisplayPort = 1061, kDataPort = 1062,
                     kIncludeData = 1072, kLines = 1073, kHeaders = 1074, kBoundTo = 1051;
}  // namespace bindids

// Texts of the dialogs' message boxes.
inline constexpr const char kFieldDesignError[] = "Field Design Error";
inline constexpr const char kFieldDesignInformation[] = "Field Design Information";
inline constexpr const char kBindingError[] = "Binding Error";

// Each returns 1 when it bound the control and 0 when it was cancelled or
// closed itself.
int16_t RunGridBindingDialog(const BindContext& context);
int16_t RunCheckBoxBindingDialog(const BindContext& context, bool showResourceNames = false);
int16_t RunBitmapBindingDialog(const BindContext& context);
int16_t RunRadioBindingDialog(const BindContext& context);
int16_t RunComboListBindingDialog(const BindContext& context, bool displayOnly = false);

// "Visual Object Binding" over the application's forms, owned by `parent`;
// its result (1 for OK and Cancel alike).
int16_t RunBindObjectsDialog(HWND parent, CRtApplication& app);
