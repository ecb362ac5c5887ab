// "Edit ThreeD Properties" (dialog 603): the 3-D style, the drop shadow and
// the two widths of a ThreeD property, and the colour editor for its three
// colours.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kvlib/memory.h"
#include "kvprs/prs.h"
#include "prop_editors.h"
#include "prs_ob.h"
#include "value_formats.h"

namespace {

using namespace prsdlg;

// Edits one ThreeD property of an object in a modal dialog, run by the exported function at the
// end. The base class works through the overrides: LoadValues fills the controls, WriteValues
// stores them and EnableOwn switches them on or off. Each setting is reached by adding a suffix to
// the property's name. Style, drop shadow and widths pass through the controls, while the three
// colours go to a separate colour editor opened from OnCommand. EnableOwn and OnCommand both keep
// the 3-D shadow width disabled while None is chosen.
constexpr char kStyleSuffix[] = ".Flags.3DStyle";
constexpr char kDropShadowSuffix[] = ".Flags.DropShadow";
constexpr char kWidthSuffix[] = ".Flags.3DShadowWidth";
constexpr char kShadowWidthSuffix[] = ".Flags.ShadowWidth";
// Written raw from an int16_t. The dialog lists None, Inset, Raised, so the code maps each style
// by control id, not by position.
constexpr int16_t kStyleNone = 0, kStyleRaised = 1, kStyleInset = 2;
// A stored shadow width of 0 is shown (and so written back) as 2.
constexpr char kZeroWidth[] = "0";
constexpr char kShownForZero[] = "2";
constexpr uint16_t kTextValueAlone = 0x0400;

const std::vector<DLGITEMTEMPLATE>& Items() {
    static const std::vector<DLGITEMTEMPLATE> items = [] {
        std::vector<DLGITEMTEMPLATE> v;
        AddFrameItems(&v);
        v.push_back({"BUTTON", "ThreeD Styles", kPrs3DStyles, kGroupBox, 7, 66, 80, 52});
        v.push_back({"BUTTON", "&None", kPrs3DNone, kFirstRadio, 14, 78, 60, 10});
        v.push_back({"BUTTON", "Ins&et", kPrs3DInset, kRadio, 14, 90, 60, 10});
        v.push_back({"BUTTON", "Ra&ised", kPrs3DRaised, kRadio, 14, 102, 60, 10});
        v.push_back({"STATIC", "ThreeD Shadow &Width:", kStatic, kLabel, 95, 70, 90, 10});
        v.push_back({"EDIT", "", kPrs3DWidth, kEdit, 190, 68, 40, 12});
        v.push_back({"BUTTON", "&Drop Shadow", kPrs3DDropShadow, kCheck, 95, 86, 90, 10});
        v.push_back({"STATIC", "S&hadow Width:", kStatic, kLabel, 95, 102, 90, 10});
        v.push_back({"EDIT", "", kPrs3DShadowWidth, kEdit, 190, 100, 40, 12});
        v.push_back({"BUTTON", "3DHlC&olor...", kPrs3DHLColor, kPush, 7, 124, 76, 14});
        v.push_back({"BUTTON", "3DShadowCo&lor...", kPrs3DShadowColor3D, kPush, 87, 124, 76, 14});
        v.push_back({"BUTTON", "ShadowColo&r...", kPrs3DShadowColor, kPush, 167, 124, 76, 14});
        v.push_back({"BUTTON", "OK", IDOK, kDefPush, 83, 146, 50, 14});
        v.push_back({"BUTTON", "Cancel", IDCANCEL, kPush, 138, 146, 50, 14});
        v.push_back({"BUTTON", "&Apply", kPrsEdApply, kPush, 193, 146, 50, 14});
        return v;
    }();
    return items;
}

// Static because the dialog is handed its address. The height of 166 must hold the button row,
// which ends at 146 + 14 = 160.
const DLGTEMPLATE& Template() {
    static const DLGTEMPLATE t{kModalStyle, 0,           0,      kFrameWidth, 166, "Edit ThreeD Properties",
                               kFontFace,   kFontPoints, Items()};
    return t;
}

// The classes whose 3-D colours the engine does not draw.
bool HasNo3DColors(uint16_t cls) {
    // A class not listed, such as kPrsClassFrame, keeps its two 3-D colour buttons; ShadowColor
    // does not depend on this test.
    switch (cls) {
    case kPrsClassTextBox:
    case kPrsClassCheckBox:
    case kPrsClassRadioButton:
    case kPrsClassKVGrid:
    case kPrsClassKVCombo:
    case kPrsClassKVList:
        return true;
    default:
        return false;
    }
}

// The value is zeroed first so that bytes the read does not fill stay 0: a two-byte 1 then still
// reads as 1 in the four-byte variable.
bool ReadWord(PrsOb* ob, const std::string& name, int32_t* value) {
    *value = 0;
    return PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatRaw, value, sizeof *value) >= 0;
}

// Leaves the caller's text alone when the read fails; a successful read without a block gives an
// empty string.
bool ReadText(PrsOb* ob, const std::string& name, std::string* text) {
    void* block = nullptr;
    // The buffer here is the pointer itself, so its size is that of a pointer and not of the text.
    if (PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatText | kTextValueAlone, &block, sizeof block) < 0)
        return false;
    *text = block ? static_cast<const char*>(block) : "";
    // The block is this function's to free, and only after its text has been copied.
    if (block) KVFREEMEMORY(&block, kPrsValueCopyTag);
    return true;
}

class CPrsThreeDDlg : public CPrsEditorDlg {
public:
    CPrsThreeDDlg(const char* property, PrsOb* ob, HWND parent, CPrsPropertiesDlg* window, int16_t tx)
        : CPrsEditorDlg(&Template(), parent, property, ob, window, tx, kPrsTypeThreeD, "ThreeD Property") {}

protected:
    // Stops at the first read that fails. If the 3-D shadow width cannot be read, style and drop
    // shadow are already shown but both width fields keep what they had.
    void LoadValues(PrsOb* ob, const std::string& property) override {
        int32_t style = 0, drop = 0;
        if (!ReadWord(ob, property + kStyleSuffix, &style)) return;
        // An unknown style such as 3 checks no button. If none is checked later either,
        // WriteValues leaves the stored style as it is.
        if (style == kStyleNone || style == kStyleRaised || style == kStyleInset) {
            int id = style == kStyleNone ? kPrs3DNone : style == kStyleRaised ? kPrs3DRaised : kPrs3DInset;
            // The call clears the ids from Raised to Inset and checks one, so the id of None must
            // lie between those two.
            CheckRadioButton(m_hWnd, kPrs3DRaised, kPrs3DInset, id);
        }
        if (!ReadWord(ob, property + kDropShadowSuffix, &drop)) return;
        // A stored 5 shows as checked and is written back as 1.
        CheckDlgButton(m_hWnd, kPrs3DDropShadow, drop > 0 ? 1 : 0);
        std::string text;
        if (!ReadText(ob, property + kWidthSuffix, &text)) return;
        SetDlgItemText(m_hWnd, kPrs3DWidth, text.c_str());
        if (!ReadText(ob, property + kShadowWidthSuffix, &text)) return;
        // The comparison is textual: only exactly "0" is replaced, not "00".
        SetDlgItemText(m_hWnd, kPrs3DShadowWidth, text == kZeroWidth ? kShownForZero : text.c_str());
    }

    void WriteValues(PrsOb* ob, const std::string& property) override {
        CPrsPropertiesDlg* window = selector.propertiesWindow;
        int16_t style = -1;
        if (IsDlgButtonChecked(m_hWnd, kPrs3DNone)) style = kStyleNone;
        if (IsDlgButtonChecked(m_hWnd, kPrs3DRaised)) style = kStyleRaised;
        if (IsDlgButtonChecked(m_hWnd, kPrs3DInset)) style = kStyleInset;
        // Still -1 when no radio button is checked, and then no style is written.
        if (style >= 0) PrsEditorWriteValue(window, ob, property + kStyleSuffix, kPrsFormatRaw, &style);
        int16_t drop = IsDlgButtonChecked(m_hWnd, kPrs3DDropShadow) ? 1 : 0;
        PrsEditorWriteValue(window, ob, property + kDropShadowSuffix, kPrsFormatRaw, &drop);
        // Holds 63 characters and the terminator, and serves both width fields in turn. The widths
        // are written as text, without a check here.
        char text[64] = {};
        GetDlgItemText(m_hWnd, kPrs3DWidth, text, sizeof text);
        PrsEditorWriteValue(window, ob, property + kWidthSuffix, kPrsFormatText, text);
        GetDlgItemText(m_hWnd, kPrs3DShadowWidth, text, sizeof text);
        PrsEditorWriteValue(window, ob, property + kShadowWidthSuffix, kPrsFormatText, text);
        WriteFrom(ob, property);
    }

    void EnableOwn(bool self) override {
        for (UINT id : {kPrs3DStyles, kPrs3DNone, kPrs3DInset, kPrs3DRaised, kPrs3DWidth, kPrs3DShadowWidth,
                        kPrs3DDropShadow, kPrs3DShadowColor})
            ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), self);
        ::EnableWindow(::GetDlgItem(m_hWnd, kPrsEdApply), self);
        // For a text box with self true, ShadowColor is enabled but the two 3-D colour buttons are
        // not.
        bool colors = self && !HasNo3DColors(object->BaseClass());
        ::EnableWindow(::GetDlgItem(m_hWnd, kPrs3DHLColor), colors);
        ::EnableWindow(::GetDlgItem(m_hWnd, kPrs3DShadowColor3D), colors);
        // Must follow the loop, which has just enabled the width field, and needs the style button
        // to be set already.
        if (self && IsDlgButtonChecked(m_hWnd, kPrs3DNone)) ::EnableWindow(::GetDlgItem(m_hWnd, kPrs3DWidth), FALSE);
    }

    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        UINT id = LOWORD(wParam);
        // The notification code is taken from the high word of lParam and the id from wParam, as
        // 16-bit WM_COMMAND packs them.
        if (HIWORD(static_cast<DWORD>(lParam)) == BN_CLICKED) {
            switch (id) {
            case kPrs3DNone:
            case kPrs3DInset:
            case kPrs3DRaised:
                CheckRadioButton(m_hWnd, kPrs3DRaised, kPrs3DInset, static_cast<int>(id));
                ::EnableWindow(::GetDlgItem(m_hWnd, kPrs3DWidth), id != kPrs3DNone);
                return true;
            case kPrs3DHLColor:
                return OpenColor(".3DHLColor");
            case kPrs3DShadowColor3D:
                return OpenColor(".3DShadowColor");
            case kPrs3DShadowColor:
                return OpenColor(".ShadowColor");
            default:
                break;
            }
        }
        // Other ids, OK, Cancel and Apply among them, are left to the base class.
        return CPrsEditorDlg::OnCommand(wParam, lParam);
    }

private:
    // The colour editor works on the object this editor was opened for,
    // inside this editor's transaction.
    bool OpenColor(const char* suffix) {
        // Colours sit directly under the property, without ".Flags": "ThreeD" would give
        // "ThreeD.3DHLColor".
        std::string name = selector.initialProperty + suffix;
        PrsEditColorProperty(name.c_str(), object, this, selector.propertiesWindow, 0);
        // The click counts as handled whatever the colour editor's outcome.
        return true;
    }
};

}  // namespace

// Returns 1 only when the dialog ends with OK; any other ending, or an object that
// PrsObFromPointer does not accept, gives 0. A null parent is allowed and becomes window handle 0.
extern "C" KV_EXPORT int16_t PrsEditThreeDProperty(const char* property, PrsOb* object, CWnd* parent,
                                                   CPrsPropertiesDlg* window, int16_t transaction) {
    if (!PrsObFromPointer(object)) return 0;
    auto dialog = std::make_unique<CPrsThreeDDlg>(property, object, parent ? parent->m_hWnd : 0, window, transaction);
    return dialog->DoModal() == IDOK ? 1 : 0;
}
