// "Edit Font Properties" (dialog 602): the font common dialog with a template
// of its own that adds the editor frame (Object, Property, Property From,
// Apply) to the font, style, size and effects boxes. The frame takes the
// common dialog's window over when it opens; what the frame does not answer
// (the face list's refills, the sample) stays the common dialog's.
#include <strings.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kvlib/memory.h"
#include "kvprs/prs.h"
#include "prop_editors.h"
#include "prs_ob.h"
#include "value_formats.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

using namespace prsdlg;

constexpr char kCaption[] = "Orvanta";
// The suffixes are appended to the name of the edited property, so a property called Title has its
// bold setting read and written as Title.Flags.FontBold.
constexpr char kNameSuffix[] = ".FontName";
constexpr char kSizeSuffix[] = ".Flags.FontSize";
constexpr char kBoldSuffix[] = ".Flags.FontBold";
constexpr char kItalicSuffix[] = ".Flags.FontItalic";
constexpr char kUnderlineSuffix[] = ".Flags.FontUnderline";
constexpr char kStrikeSuffix[] = ".Flags.FontStrike";
constexpr char kFromSuffix[] = ".Flags.From";
// The longest text taken from a box, without its terminator; buffers are one byte larger.
constexpr int kMaxFontName = 147;
constexpr unsigned kMinPoints = 4, kMaxPoints = 127;
constexpr WORD kFontTemplateId = 602;
// RunModal adds CF_ENABLEHOOK. CF_INITTOLOGFONTSTRUCT makes the dialog start from the LOGFONT it
// is given.
constexpr DWORD kChooseFontFlags = CF_SCREENFONTS | CF_ENABLETEMPLATE | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;

// Built once on first use. The ids stc1 to stc5, cmb1 to cmb4, chx1, chx2, grp1 and grp2 are those
// by which the font common dialog finds its own controls, so they cannot be renumbered or dropped
// freely.
const std::vector<DLGITEMTEMPLATE>& Items() {
    static const std::vector<DLGITEMTEMPLATE> items = [] {
        std::vector<DLGITEMTEMPLATE> v;
        AddFrameItems(&v);
        v.push_back({"STATIC", "&Font:", stc1, kLabel, 7, 68, 40, 9});
        v.push_back({"COMBOBOX", "", cmb1, kChild | WS_TABSTOP | CBS_SIMPLE | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL,
                     7, 78, 88, 54});
        v.push_back({"STATIC", "Font St&yle:", stc2, kLabel, 101, 68, 56, 9});
        v.push_back({"COMBOBOX", "", cmb2, kChild | WS_TABSTOP | CBS_SIMPLE | WS_VSCROLL, 101, 78, 60, 54});
        // The size box has no CBS_SORT, unlike the font box: sorted as text, 10 would come before
        // 8.
        v.push_back({"STATIC", "&Size:", stc3, kLabel, 167, 68, 30, 9});
        v.push_back({"COMBOBOX", "", cmb3, kChild | WS_TABSTOP | CBS_SIMPLE | WS_VSCROLL, 167, 78, 30, 54});
        v.push_back({"BUTTON", "OK", IDOK, kDefPush, 203, 78, 40, 14});
        v.push_back({"BUTTON", "Cancel", IDCANCEL, kPush, 203, 95, 40, 14});
        v.push_back({"BUTTON", "&Apply", kPrsEdApply, kPush, 203, 112, 40, 14});
        v.push_back({"BUTTON", "&Effects", grp1, kGroupBox | WS_GROUP, 7, 136, 84, 40});
        v.push_back({"BUTTON", "Stri&keout", chx1, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 13, 147, 60, 10});
        v.push_back({"BUTTON", "&Underline", chx2, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 13, 160, 60, 10});
        // The colour is not edited here; the boxes are the common dialog's.
        v.push_back({"STATIC", "&Color:", stc4, kLabel, 13, 147, 30, 9});
        // Lies over the strikeout and underline boxes, which works because OnInitDialog hides this
        // box and its label.
        v.push_back({"COMBOBOX", "", cmb4,
                     kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 13, 157,
                     70, 100});
        v.push_back({"BUTTON", "Preview", grp2, kGroupBox | WS_GROUP, 97, 136, 146, 40});
        v.push_back({"STATIC", "AaBbYyZz", stc5, kChild | SS_CENTER | SS_NOPREFIX, 103, 145, 134, 27});
        return v;
    }();
    return items;
}

// Static, because its address is given to the resource registration and to each dialog's base
// class.
const DLGTEMPLATE& Template() {
    static const DLGTEMPLATE t{kModalStyle, 0,           0,      kFrameWidth, 182, "Edit Font Properties",
                               kFontFace,   kFontPoints, Items()};
    return t;
}

// The value is zeroed before the read, so a failed read leaves 0 and not the caller's old value.
bool ReadRaw(PrsOb* ob, const std::string& name, int32_t* value) {
    *value = 0;
    return PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatRaw, value, sizeof *value) >= 0;
}

// The property call hands back a block that belongs to the caller, so it is copied and then freed.
// A null block counts as success with empty text; on failure the text is left unchanged.
bool ReadText(PrsOb* ob, const std::string& name, std::string* text) {
    void* block = nullptr;
    if (PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatText | 0x400, &block, sizeof block) < 0) return false;
    *text = block ? static_cast<const char*>(block) : "";
    if (block) KVFREEMEMORY(&block, kPrsValueCopyTag);
    return true;
}

// A whole unsigned number, blanks around it allowed.
bool ParseUnsigned(const std::string& text, unsigned long* value) {
    size_t first = text.find_first_not_of(' ');
    // The first character must be a digit because strtoul itself would accept a sign. " 12 " gives
    // 12, while "-5", "12pt" and a blank text are refused.
    if (first == std::string::npos || text[first] < '0' || text[first] > '9') return false;
    char* end = nullptr;
    *value = std::strtoul(text.c_str() + first, &end, 10);
    while (*end == ' ') ++end;
    return *end == 0;
}

// RunModal opens the common dialog, Hook attaches this object to its window, and OnInitDialog then
// prepares the frame. Values move between property and boxes in LoadValues and CheckAndWrite; the
// boxes are the only place where edits are held.
class CPrsFontDlg : public CPrsEditorDlg {
public:
    CPrsFontDlg(const char* property, PrsOb* ob, HWND parent, CPrsPropertiesDlg* window, int16_t tx)
        : CPrsEditorDlg(&Template(), parent, property, ob, window, tx, kPrsTypeFont, "Font Dialog"), owner_(parent) {}

protected:
    // The dialog is the font common dialog's; its hook hands the window to
    // the frame once the common dialog has set its boxes up.
    int RunModal() override {
        // The template is registered on the first opening and found by its id on later ones.
        static bool registered = false;
        if (!registered) {
            win::RegisterResource(0, RT_DIALOG, MAKEINTRESOURCE(kFontTemplateId), &Template(), sizeof(DLGTEMPLATE));
            registered = true;
        }
        // The system font merely gives the common dialog a valid start. LoadValues selects the
        // property's font afterwards, and the LOGFONT is not read when the dialog closes.
        LOGFONT lf{};
        ::GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
        CHOOSEFONT cf{};
        cf.lStructSize = sizeof cf;
        cf.hwndOwner = owner_;
        cf.hDC = 0;
        cf.lpLogFont = &lf;
        cf.Flags = kChooseFontFlags | CF_ENABLEHOOK;
        // Hook is static, so this is how it gets from the CHOOSEFONT block back to the object.
        cf.lCustData = reinterpret_cast<LPARAM>(this);
        cf.lpfnHook = &Hook;
        cf.hInstance = 0;
        cf.lpTemplateName = MAKEINTRESOURCE(kFontTemplateId);
        m_bModal = true;
        BOOL ok = ChooseFont(&cf);
        m_bModal = false;
        // The common dialog destroys its window itself. Letting go of the dead handle keeps this
        // object from acting on it later.
        if (m_hWnd && !::IsWindow(m_hWnd)) Detach();
        return ok ? IDOK : IDCANCEL;
    }

    // The colour controls stay in the template, since the common dialog expects them, but are
    // hidden before the frame is set up.
    bool OnInitDialog() override {
        for (UINT id : {UINT{stc4}, UINT{cmb4}}) ::ShowWindow(Item(id), SW_HIDE);
        CPrsEditorDlg::OnInitDialog();
        return true;
    }

    // The order matters. Selecting the face makes the common dialog refill the style and size
    // lists, so a style or size chosen earlier would be lost. A property that cannot be read
    // leaves its box as it is.
    void LoadValues(PrsOb* ob, const std::string& property) override {
        std::string text;
        if (ReadText(ob, property + kNameSuffix, &text)) {
            // A face that is not in the list selects nothing, and no notification is sent.
            int at = FirstEqual(cmb1, text);
            if (at >= 0) {
                ::SendMessage(Item(cmb1), CB_SETCURSEL, static_cast<WPARAM>(at), 0);
                // The common dialog fills the style and size boxes for it.
                ::SendMessage(m_hWnd, WM_COMMAND, cmb1, MAKELONG(Item(cmb1), CBN_SELCHANGE));
            }
        }
        int32_t bold = 0, italic = 0;
        // Both settings must be readable, since together they name one entry: bold 1 with italic 0
        // selects "Bold", and 1 with 1 selects "Bold Italic".
        if (ReadRaw(ob, property + kBoldSuffix, &bold) && ReadRaw(ob, property + kItalicSuffix, &italic)) {
            const char* style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
            int at = FirstEqual(cmb2, style);
            if (at >= 0) ::SendMessage(Item(cmb2), CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
        if (ReadText(ob, property + kSizeSuffix, &text)) {
            // A size missing from the list, perhaps 13, is typed into the edit part instead.
            // Setting text by program does not notify the dialog as typing does, so the
            // notification is posted and is handled after loading has finished.
            int at = FirstEqual(cmb3, text);
            if (at >= 0) {
                ::SendMessage(Item(cmb3), CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            } else {
                ::SetWindowText(Item(cmb3), text.c_str());
                ::PostMessage(m_hWnd, WM_COMMAND, cmb3, MAKELONG(Item(cmb3), CBN_EDITUPDATE));
            }
        }
        int32_t underline = 0, strike = 0;
        if (ReadRaw(ob, property + kUnderlineSuffix, &underline) && ReadRaw(ob, property + kStrikeSuffix, &strike)) {
            CheckDlgButton(m_hWnd, chx2, underline ? 1 : 0);
            CheckDlgButton(m_hWnd, chx1, strike ? 1 : 0);
        }
        // The sample follows.
        ::SendMessage(m_hWnd, WM_COMMAND, cmb2, MAKELONG(Item(cmb2), CBN_EDITUPDATE));
    }

    // The result can be dropped here: on a refusal the user has already seen the message and
    // nothing was written.
    void WriteValues(PrsOb* ob, const std::string& property) override { CheckAndWrite(ob, property); }

    // OK and Cancel are not in the list, so they stay usable when the object's own font cannot be
    // edited.
    void EnableOwn(bool self) override {
        for (UINT id : {UINT{cmb1}, UINT{cmb2}, UINT{cmb3}, UINT{grp1}, UINT{chx1}, UINT{chx2}, UINT{grp2}, UINT{stc5},
                        UINT{kPrsEdApply}})
            ::EnableWindow(Item(id), self);
    }

    // A refused name or size leaves the dialog open for correction. With no object selected there
    // is nothing to check, and the dialog commits and closes.
    void OnOK() override {
        PrsOb* ob = SelectedObject();
        if (ob && !CheckAndWrite(ob, PropertyText())) return;
        Commit();
        EndDialog(IDOK);
    }

private:
    // Returning 0 passes a message on to the common dialog. At WM_INITDIALOG lParam points to the
    // CHOOSEFONT block; if the window cannot be taken over, 1 is returned and the plain common
    // dialog goes on.
    static UINT Hook(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_INITDIALOG) return 0;
        auto* cf = reinterpret_cast<CHOOSEFONT*>(lParam);
        auto* self = cf ? reinterpret_cast<CPrsFontDlg*>(cf->lCustData) : nullptr;
        if (!self || !self->SubclassWindow(dlg)) return 1;
        return self->OnInitDialog() ? 1 : 0;
    }

    HWND Item(UINT id) const { return ::GetDlgItem(m_hWnd, static_cast<int>(id)); }

    // Text longer than kMaxFontName characters is cut off.
    std::string ItemText(UINT id) const {
        char text[kMaxFontName + 1] = {};
        ::GetWindowText(Item(id), text, sizeof text);
        return text;
    }

    // The first entry of a list equal to `text`, but for case.
    int FirstEqual(UINT id, const std::string& text) const {
        // If the count fails, it comes back as -1, the loop does not run and the result is "not
        // found".
        auto count = static_cast<int>(::SendMessage(Item(id), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char entry[kMaxFontName + 1] = {};
            ::SendMessage(Item(id), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
            if (strcasecmp(entry, text.c_str()) == 0) return i;
        }
        return -1;
    }

    // The focus moves after the message box has closed, to the box that needs correcting.
    void Refuse(const char* message, UINT focus) {
        ::MessageBox(m_hWnd, message, kCaption, MB_OK);
        ::SetFocus(Item(focus));
    }

    // Checks the name and the size the boxes show; writes every value when
    // both pass.
    bool CheckAndWrite(PrsOb* ob, const std::string& property) {
        std::string name = ItemText(cmb1);
        // The -1 makes the search begin at the first entry of the list.
        if (::SendMessage(Item(cmb1), CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) <
            0) {
            Refuse("Invalid font name encountered...", cmb1);
            return false;
        }
        unsigned long points = 0;
        if (!ParseUnsigned(ItemText(cmb3), &points)) {
            Refuse("Invalid font size encountered....", cmb3);
            return false;
        }
        // Both ends are allowed: 4 and 127 pass, 3 and 128 do not. A number too large for strtoul
        // comes back as its maximum and is refused here as well.
        if (points < kMinPoints || points > kMaxPoints) {
            Refuse("Font size must be between 4 and 127.", cmb3);
            return false;
        }
        // Everything is gathered from the boxes before the first write, so a write that refreshes
        // the display cannot alter the values still to be written.
        std::string style = ItemText(cmb2);
        // "Bold Italic" sets both flags. "Regular", like any text other than the three compared,
        // sets neither.
        int16_t bold = style == "Bold" || style == "Bold Italic" ? 1 : 0;
        int16_t italic = style == "Italic" || style == "Bold Italic" ? 1 : 0;
        int16_t underline = IsDlgButtonChecked(m_hWnd, chx2) ? 1 : 0;
        int16_t strike = IsDlgButtonChecked(m_hWnd, chx1) ? 1 : 0;
        int16_t from = From();
        // Written from the parsed number and not from the box, so " 012 " is stored as "12".
        std::string size = std::to_string(points);
        CPrsPropertiesDlg* w = selector.propertiesWindow;
        PrsEditorWriteValue(w, ob, property + kNameSuffix, kPrsFormatText, name.c_str());
        PrsEditorWriteValue(w, ob, property + kSizeSuffix, kPrsFormatText, size.c_str());
        PrsEditorWriteValue(w, ob, property + kBoldSuffix, kPrsFormatRaw, &bold);
        PrsEditorWriteValue(w, ob, property + kItalicSuffix, kPrsFormatRaw, &italic);
        PrsEditorWriteValue(w, ob, property + kUnderlineSuffix, kPrsFormatRaw, &underline);
        PrsEditorWriteValue(w, ob, property + kStrikeSuffix, kPrsFormatRaw, &strike);
        PrsEditorWriteValue(w, ob, property + kFromSuffix, kPrsFormatRaw, &from);
        return true;
    }

    // Kept because RunModal needs the parent window as the owner of the common dialog.
    HWND owner_;
};

}  // namespace

// Returns 1 when the dialog was closed with OK, and 0 on cancel or when the object pointer is not
// recognised. A missing parent opens the dialog without an owner window.
extern "C" KV_EXPORT int16_t PrsEditFontProperty(const char* property, PrsOb* object, CWnd* parent,
                                                 CPrsPropertiesDlg* window, int16_t transaction) {
    if (!PrsObFromPointer(object)) return 0;
    auto dialog = std::make_unique<CPrsFontDlg>(property, object, parent ? parent->m_hWnd : 0, window, transaction);
    return dialog->DoModal() == IDOK ? 1 : 0;
}
