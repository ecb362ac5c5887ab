// "Edit Color Properties" (dialog 953): the colour of a Color property picked
// in a colour swatch, and where it comes from.
#include <memory>
#include <string>
#include <vector>

#include "color_swatch.h"
#include "kvprs/prs.h"
#include "prop_editors.h"
#include "prs_ob.h"
#include "value_formats.h"

namespace {

using namespace prsdlg;

// Appended to the name of the edited property, so "Background" is read and written as
// "Background.Color".
constexpr char kColorSuffix[] = ".Color";

const std::vector<DLGITEMTEMPLATE>& Items() {
    static const std::vector<DLGITEMTEMPLATE> items = [] {
        std::vector<DLGITEMTEMPLATE> v;
        AddFrameItems(&v);
        v.push_back({"STATIC", "&Basic Colors:", kStatic, kLabel, 7, 66, 80, 10});
        v.push_back({kPrsSwatchClassName, "", kPrsColorSwatch, kChild | WS_TABSTOP | WS_GROUP, 7, 77, 236, 90});
        v.push_back({"BUTTON", "OK", IDOK, kDefPush, 83, 172, 50, 14});
        v.push_back({"BUTTON", "Cancel", IDCANCEL, kPush, 138, 172, 50, 14});
        v.push_back({"BUTTON", "&Apply", kPrsEdApply, kPush, 193, 172, 50, 14});
        return v;
    }();
    return items;
}

const DLGTEMPLATE& Template() {
    static const DLGTEMPLATE t{kModalStyle, 0,           0,      kFrameWidth, 192, "Edit Color Properties",
                               kFontFace,   kFontPoints, Items()};
    return t;
}

// LoadValues puts the property's colour into the swatch and WriteValues takes the chosen one back
// out. BeforeOk reads the swatch ahead of the write and leaves its result in color_; a write that
// BeforeOk did not precede asks the swatch itself.
class CPrsColorDlg : public CPrsEditorDlg {
public:
    CPrsColorDlg(const char* property, PrsOb* ob, HWND parent, CPrsPropertiesDlg* window, int16_t tx)
        : CPrsEditorDlg(&Template(), parent, property, ob, window, tx, kPrsTypeColor, "Color Dialog") {}

protected:
    void LoadValues(PrsOb* ob, const std::string& property) override {
        COLORREF color = 0;
        // When the property can't be read the swatch is sent nothing and keeps the selection it
        // has.
        if (PRSGETPROPERTY(ob, 0, 0, (property + kColorSuffix).c_str(), kPrsFormatRaw, &color, sizeof color) < 0)
            return;
        ::SendMessage(::GetDlgItem(m_hWnd, kPrsColorSwatch), kPrsSwatchSetColor, 0, static_cast<LPARAM>(color));
    }

    void WriteValues(PrsOb* ob, const std::string& property) override {
        // The flag is good for one write: it is cleared at once, so a later write reads the swatch
        // again instead of repeating an old colour.
        if (!okColorTaken_) color_ = Chosen();
        okColorTaken_ = false;
        PrsEditorWriteValue(selector.propertiesWindow, ob, property + kColorSuffix, kPrsFormatRaw, &color_);
        WriteFrom(ob, property);
    }

    // The swatch stays usable whatever the origin; only Apply follows it.
    void EnableOwn(bool self) override { ::EnableWindow(::GetDlgItem(m_hWnd, kPrsEdApply), self); }

    void BeforeOk() override {
        color_ = Chosen();
        okColorTaken_ = true;
    }

private:
    COLORREF Chosen() const {
        // Preset because a window that doesn't know the message leaves the variable untouched; the
        // result is then kPrsColorUnset.
        COLORREF color = kPrsColorUnset;
        ::SendMessage(::GetDlgItem(m_hWnd, kPrsColorSwatch), kPrsSwatchGetColor, 0, reinterpret_cast<LPARAM>(&color));
        return color;
    }

    COLORREF color_ = kPrsColorUnset;
    bool okColorTaken_ = false;
};

}  // namespace

extern "C" KV_EXPORT int16_t PrsEditColorProperty(const char* property, PrsOb* object, CWnd* parent,
                                                  CPrsPropertiesDlg* window, int16_t transaction) {
    // A pointer that is not recognised as an object ends here, before a dialog is built on it. The
    // caller gets the same 0 as for a cancelled dialog.
    if (!PrsObFromPointer(object)) return 0;
    auto dialog = std::make_unique<CPrsColorDlg>(property, object, parent ? parent->m_hWnd : 0, window, transaction);
    return dialog->DoModal() == IDOK ? 1 : 0;
}
