// "Caption Attributes" (dialog 606): the alignment, 3-D style and offset of a
// Caption property, the editors of its colours, and a live preview: a small
// temporary form that the engine draws inside the dialog, which follows every
// change while the edited object stays as it was until Apply or OK.
#include <memory>
#include <string>
#include <vector>

#include "kv/ryx_engine.h"
#include "kvlib/memory.h"
#include "kvprs/prs.h"
#include "prop_editors.h"
#include "properties_dlg.h"
#include "prs_ob.h"
#include "value_formats.h"
#include "win/gdi.h"

namespace {

using namespace prsdlg;

// The alignment buttons must keep consecutive ids in this order, because the stored value is the
// distance from the first one: kCapRight minus kCapLeft is 1011 - 1009 = 2, and kCapBottom minus
// kCapTop is 1007 - 1005 = 2. Loading, saving and the click ranges in OnCommand all rely on it.
enum CaptionControl : UINT {
    kCapVertGroup = 1001,
    kCapTop = 1005,
    kCapVCenter = 1006,
    kCapBottom = 1007,
    kCapHorzGroup = 1008,
    kCapLeft = 1009,
    kCapCenter = 1010,
    kCapRight = 1011,
    kCapOffset = 1012,
    kCapStyle = 1013,
    kCapForeColor = 1015,
    kCapHLColor = 1016,
    kCapFont = 1017,
    kCapPreview = 1139,
};

// These suffixes are appended to the name of the edited property, so "CaptionAttr" gives
// "CaptionAttr.Flags.HorizontalAlign". The same full name addresses the edited object and the
// preview's static text.
constexpr char kHorzSuffix[] = ".Flags.HorizontalAlign";
constexpr char kVertSuffix[] = ".Flags.VerticalAlign";
constexpr char kStyleSuffix[] = ".Flags.3DStyle";
constexpr char kOffsetSuffix[] = ".Flags.3DOffset";
constexpr char kFromSuffix[] = ".Flags.From";
constexpr char kTempFolder[] = "$$TmpFolder$$";
constexpr char kPreviewCaption[] = "Orvanta Caption";
constexpr uint32_t kLoadInsidePreview = 0x400;

// The values the preview copies, with their sizes.
struct RawValue {
    const char* name;
    size_t size;
};
// The sizes are those of the raw values in bytes. OnCommand repeats 18 for a colour and 56 for the
// font when it copies a single value, so a changed size has to be changed there too.
constexpr RawValue kLookValues[] = {{"CaptionAttr", 40}, {"CaptionFont", 56}, {"ForeColor", 18}, {"BackColor", 18}};

// The leading digit is the stored style number. The combo box sorts its rows, and the digits keep
// row n equal to style n, which lets LoadValues and WriteValues use the row index as the value.
const char* const kStyles[] = {"0 - None", "1 - Raised with Light Shade", "2 - Raised with Heavy Shade",
                               "3 - Sunken with Light Shade", "4 - Sunken with Heavy Shade"};

const std::vector<DLGITEMTEMPLATE>& Items() {
    // Built on the first call and kept for the life of the program, as the dialog is handed a
    // pointer to the template made from it.
    static const std::vector<DLGITEMTEMPLATE> items = [] {
        std::vector<DLGITEMTEMPLATE> v;
        AddFrameItems(&v);
        v.push_back({"BUTTON", "Horizontal Ali&gnment", kCapHorzGroup, kGroupBox, 7, 66, 76, 50});
        v.push_back({"BUTTON", "&Left", kCapLeft, kFirstRadio, 14, 77, 60, 10});
        v.push_back({"BUTTON", "Cen&ter", kCapCenter, kRadio, 14, 89, 60, 10});
        v.push_back({"BUTTON", "R&ight", kCapRight, kRadio, 14, 101, 60, 10});
        v.push_back({"BUTTON", "Veritcal Alig&nment", kCapVertGroup, kGroupBox, 87, 66, 76, 50});
        v.push_back({"BUTTON", "To&p", kCapTop, kFirstRadio, 94, 77, 60, 10});
        v.push_back({"BUTTON", "&Center", kCapVCenter, kRadio, 94, 89, 60, 10});
        v.push_back({"BUTTON", "&Bottom", kCapBottom, kRadio, 94, 101, 60, 10});
        v.push_back({"STATIC", "3&DStyle:", kStatic, kLabel, 7, 122, 40, 10});
        v.push_back({"COMBOBOX", "", kCapStyle, kDropList | CBS_SORT, 50, 120, 113, 80});
        v.push_back({"STATIC", "&3DOffset", kStatic, kLabel, 7, 138, 40, 10});
        v.push_back({"EDIT", "", kCapOffset, kEdit, 50, 136, 30, 12});
        v.push_back({"BUTTON", "&Font...", kCapFont, kPush, 168, 66, 75, 14});
        v.push_back({"BUTTON", "Fo&reColor...", kCapForeColor, kPush, 168, 84, 75, 14});
        v.push_back({"BUTTON", "3D&HLColor...", kCapHLColor, kPush, 168, 102, 75, 14});
        v.push_back({"BUTTON", "Preview", kStatic, kGroupBox, 7, 152, 236, 44});
        v.push_back({"STATIC", "", kCapPreview, kChild, 13, 162, 224, 30});
        v.push_back({"BUTTON", "OK", IDOK, kDefPush, 83, 202, 50, 14});
        v.push_back({"BUTTON", "Cancel", IDCANCEL, kPush, 138, 202, 50, 14});
        v.push_back({"BUTTON", "&Apply", kPrsEdApply, kPush, 193, 202, 50, 14});
        return v;
    }();
    return items;
}

const DLGTEMPLATE& Template() {
    static const DLGTEMPLATE t{kModalStyle,          0,         0,           kFrameWidth, 222,
                               "Caption Attributes", kFontFace, kFontPoints, Items()};
    return t;
}

// The value is cleared first because the flags are written as 16-bit numbers: a read that fills
// just the low two bytes still leaves a correct 32-bit result. A failed read returns false and
// leaves 0.
bool ReadRaw(PrsOb* ob, const std::string& name, int32_t* value) {
    *value = 0;
    return PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatRaw, value, sizeof *value) >= 0;
}

// The engine hands back a pointer to a block of text, which is copied and then freed here with the
// matching tag. Success without a block gives an empty string; on failure `text` keeps its old
// content.
bool ReadText(PrsOb* ob, const std::string& name, std::string* text) {
    void* block = nullptr;
    if (PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatText | 0x400, &block, sizeof block) < 0) return false;
    *text = block ? static_cast<const char*>(block) : "";
    if (block) KVFREEMEMORY(&block, kPrsValueCopyTag);
    return true;
}

// Copies one property as raw bytes through a zeroed buffer 16 bytes larger than the expected size,
// so 18 bytes use a buffer of 34. A null object on either side or a failed read leaves the target
// unchanged, so callers may pass a preview object that was never created.
void CopyRaw(PrsOb* from, PrsOb* to, const char* name, size_t size) {
    if (!from || !to) return;
    std::vector<uint8_t> value(size + 16, 0);
    if (PRSGETPROPERTY(from, 0, 0, name, kPrsFormatRaw, value.data(), static_cast<int32_t>(value.size())) < 0) return;
    PRSSETPROPERTY(to, 0, 0, name, kPrsFormatRaw, value.data());
}

// Each value is copied on its own: one that `from` cannot supply is skipped and the others still
// go across.
void CopyLook(PrsOb* from, PrsOb* to) {
    for (const RawValue& v : kLookValues) CopyRaw(from, to, v.name, v.size);
}

// The search starts at the parent, so a form passed in is not its own answer. The result is null
// when no form or report lies above the object.
PrsOb* EnclosingForm(PrsOb* ob) {
    for (PrsOb* o = ob ? ob->parentOb : nullptr; o; o = o->parentOb)
        if (o->BaseClass() == kPrsClassForm || o->BaseClass() == kPrsClassReport) return o;
    return nullptr;
}

// Clicks on alignment, style, offset and source go to the preview alone and reach the edited
// object through WriteValues. The colour and font buttons work the other way: their editors change
// the selected object directly, and the result is then copied to the preview. staticText_ tells
// whether a preview exists; while it is null, the preview updates do nothing and the rest of the
// dialog still works.
class CPrsCaptionDlg : public CPrsEditorDlg {
public:
    CPrsCaptionDlg(const char* property, PrsOb* ob, HWND parent, CPrsPropertiesDlg* window, int16_t tx)
        : CPrsEditorDlg(&Template(), parent, property, ob, window, tx, kPrsTypeCaption, "Caption Attributes Dialog") {
        selector.propertyChoice = 0;
    }

    // The events of the preview objects reach nobody.
    static int32_t EventProc(int16_t, void*, int32_t, KVGENEVENT*) { return 0; }

protected:
    bool OnInitDialog() override {
        // The rows must exist before the base class initialises the dialog, or a style selected by
        // LoadValues would find an empty list. The preview comes last because it reads the chosen
        // source through From().
        for (const char* s : kStyles) ::SendMessage(Item(kCapStyle), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        CPrsEditorDlg::OnInitDialog();
        BuildPreview();
        return true;
    }

    void LoadValues(PrsOb* ob, const std::string& property) override {
        int32_t value = 0;
        // A value outside 0 to 2 is ignored, leaving the buttons and the member as they were. A
        // stored 2 checks 1009 + 2 = 1011, the right-hand button.
        if (ReadRaw(ob, property + kHorzSuffix, &value) && value >= 0 && value <= 2) {
            horizontal_ = static_cast<int16_t>(value);
            CheckRadioButton(m_hWnd, kCapLeft, kCapRight, static_cast<int>(kCapLeft + value));
        }
        if (ReadRaw(ob, property + kVertSuffix, &value) && value >= 0 && value <= 2) {
            vertical_ = static_cast<int16_t>(value);
            CheckRadioButton(m_hWnd, kCapTop, kCapBottom, static_cast<int>(kCapTop + value));
        }
        if (ReadRaw(ob, property + kStyleSuffix, &value))
            ::SendMessage(Item(kCapStyle), CB_SETCURSEL, static_cast<WPARAM>(value), 0);
        std::string offset;
        if (ReadText(ob, property + kOffsetSuffix, &offset)) ::SetWindowText(Item(kCapOffset), offset.c_str());
        // EnableOwn asks this object, once set, which alignments it supports.
        shownObject_ = ob;
        // While staticText_ is null there is nothing to refresh; BuildPreview does its own first
        // update.
        if (staticText_) UpdatePreview(ob);
    }

    // The alignments come from the members that follow the clicks, while style and offset are read
    // from their controls at this moment. An offset still being typed is therefore saved even if
    // the preview has not shown it yet.
    void WriteValues(PrsOb* ob, const std::string& property) override {
        CPrsPropertiesDlg* w = selector.propertiesWindow;
        int16_t from = From();
        PrsEditorWriteValue(w, ob, property + kFromSuffix, kPrsFormatRaw, &from);
        PrsEditorWriteValue(w, ob, property + kHorzSuffix, kPrsFormatRaw, &horizontal_);
        PrsEditorWriteValue(w, ob, property + kVertSuffix, kPrsFormatRaw, &vertical_);
        int16_t style = static_cast<int16_t>(::SendMessage(Item(kCapStyle), CB_GETCURSEL, 0, 0));
        // With no row selected the index is -1, and the stored style is left alone.
        if (style >= 0) PrsEditorWriteValue(w, ob, property + kStyleSuffix, kPrsFormatRaw, &style);
        char offset[32] = {};
        ::GetWindowText(Item(kCapOffset), offset, sizeof offset);
        PrsEditorWriteValue(w, ob, property + kOffsetSuffix, kPrsFormatText, offset);
    }

    // The own settings are enabled only when the object itself is the source. The alignment groups
    // also need the object to answer the matching message with a result of 0 or more; when `self`
    // is false, no message is sent.
    void EnableOwn(bool self) override {
        PrsOb* ob = shownObject_ ? shownObject_ : object;
        bool horizontal = self && PRSSENDCONTROLMESSAGE(ob, kRyxMsgAlignHorizontal, 0, 0, 1) >= 0;
        bool vertical = self && PRSSENDCONTROLMESSAGE(ob, kRyxMsgAlignVertical, 0, 0, 1) >= 0;
        for (UINT id : {kCapHorzGroup, kCapLeft, kCapCenter, kCapRight}) ::EnableWindow(Item(id), horizontal);
        for (UINT id : {kCapVertGroup, kCapTop, kCapVCenter, kCapBottom}) ::EnableWindow(Item(id), vertical);
        for (UINT id : {kCapOffset, kCapStyle, kCapForeColor, kCapHLColor, kCapFont}) ::EnableWindow(Item(id), self);
    }

    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        UINT id = LOWORD(wParam);
        UINT code = HIWORD(static_cast<DWORD>(lParam));
        const std::string& p = selector.initialProperty;
        if (id >= kCapLeft && id <= kCapRight && code == BN_CLICKED) {
            horizontal_ = static_cast<int16_t>(id - kCapLeft);
            PreviewRaw(p + kHorzSuffix, horizontal_);
            return true;
        }
        if (id >= kCapTop && id <= kCapBottom && code == BN_CLICKED) {
            vertical_ = static_cast<int16_t>(id - kCapTop);
            PreviewRaw(p + kVertSuffix, vertical_);
            return true;
        }
        if (id == kCapStyle && code == CBN_SELCHANGE) {
            PreviewRaw(p + kStyleSuffix, static_cast<int16_t>(::SendMessage(Item(kCapStyle), CB_GETCURSEL, 0, 0)));
            return true;
        }
        // The offset is sent to the preview when the field loses focus, so half-typed numbers are
        // not applied.
        if (id == kCapOffset && code == EN_KILLFOCUS) {
            char offset[32] = {};
            ::GetWindowText(Item(kCapOffset), offset, sizeof offset);
            if (staticText_) PRSSETPROPERTY(staticText_, 0, 0, (p + kOffsetSuffix).c_str(), kPrsFormatText, offset);
            return true;
        }
        if ((id == kPrsEdSelf || id == kPrsEdFolder || id == kPrsEdForm) && code == BN_CLICKED) {
            // The base class handles the click first, so that From() already returns the new
            // source when the preview is updated.
            CPrsEditorDlg::OnCommand(wParam, lParam);
            PreviewRaw(p + kFromSuffix, From());
            return true;
        }
        if ((id == kCapForeColor || id == kCapHLColor) && code == BN_CLICKED) {
            PrsOb* ob = SelectedObject();
            if (!ob) return true;
            std::string edited = id == kCapForeColor ? std::string("ForeColor") : p + ".3DHighLight";
            // The final 0 opens the colour editor without a transaction of its own, so its writes
            // stay pending under this dialog's transaction, if it has one, and Cancel can roll
            // them back. The font editor below is opened the same way.
            PrsEditColorProperty(edited.c_str(), ob, this, selector.propertiesWindow, 0);
            // Copied whatever the editor's outcome; after a cancel this repeats the current
            // colour.
            CopyRaw(ob, staticText_, edited.c_str(), 18);
            return true;
        }
        if (id == kCapFont && code == BN_CLICKED) {
            PrsOb* ob = SelectedObject();
            if (!ob) return true;
            PrsEditFontProperty("CaptionFont", ob, this, selector.propertiesWindow, 0);
            CopyRaw(ob, staticText_, "CaptionFont", 56);
            return true;
        }
        return CPrsEditorDlg::OnCommand(wParam, lParam);
    }

    void OnOK() override {
        if (PrsOb* ob = SelectedObject()) WriteValues(ob, selector.initialProperty);
        // The temporary objects are removed before the commit, so their deletion becomes final
        // together with the written values.
        RemovePreview();
        CommitOwn();
        EndDialog(IDOK);
    }

    // An editor opened by another (no transaction of its own) neither rolls
    // back nor commits: a commit here would make the outer editor's pending
    // writes final behind its back.
    void OnCancel() override {
        // The rollback has to precede CommitOwn, which would otherwise make the abandoned edits
        // final. What is committed afterwards is the removal of the preview.
        if (transaction) PRSROLLBACK(object);
        RemovePreview();
        CommitOwn();
        EndDialog(IDCANCEL);
    }

private:
    HWND Item(UINT id) const { return ::GetDlgItem(m_hWnd, static_cast<int>(id)); }

    // Does nothing without a transaction of its own, which leaves the decision to the outer
    // editor. The properties window saves only after the commit.
    void CommitOwn() {
        if (!transaction) return;
        PRSCOMMIT(object, 1);
        if (selector.propertiesWindow) selector.propertiesWindow->SaveChanges();
    }

    void PreviewRaw(const std::string& name, int16_t value) {
        if (staticText_) PRSSETPROPERTY(staticText_, 0, 0, name.c_str(), kPrsFormatRaw, &value);
    }

    // Creates a folder, a form, a section and a static text, each inside the one before. Any
    // failure returns early with staticText_ still null, which switches the preview off; the
    // folder and form are recorded as soon as they exist so that RemovePreview can still clear
    // them away.
    void BuildPreview() {
        PrsOb* project = object->FindProject();
        HWND area = Item(kCapPreview);
        if (!project || !area) return;
        RECT r{};
        ::GetClientRect(area, &r);
        HDC dc = ::GetDC(0);
        int ppiX = GetDeviceCaps(dc, LOGPIXELSX), ppiY = GetDeviceCaps(dc, LOGPIXELSY);
        ::ReleaseDC(0, dc);
        if (ppiX <= 0 || ppiY <= 0) ppiX = ppiY = 96;
        // Pixels become layout units of 1440 to the inch: at 96 pixels per inch, a width of 448
        // pixels gives 448 * 1440 / 96 = 6720. The last two layout values are width and height,
        // not right and bottom.
        int32_t left = r.left * 1440 / ppiX, top = r.top * 1440 / ppiY;
        PrsLayoutValue layout{left, top, r.right * 1440 / ppiX - left, r.bottom * 1440 / ppiY - top};
        PrsOb* folder = nullptr;
        PrsOb* form = nullptr;
        if (PRSCREATEOBJECT(project, kTempFolder, kPrsClassFolder, &layout, 0, nullptr, &folder) < 0 || !folder) return;
        tempFolder_ = folder;
        if (PRSCREATEOBJECT(folder, nullptr, kPrsClassForm, &layout, 0, nullptr, &form) < 0 || !form) return;
        tempForm_ = form;
        PRSSETEVENTHANDLER(folder, reinterpret_cast<void*>(&CPrsCaptionDlg::EventProc), this, 0);
        PrsOb* ownForm = EnclosingForm(object);
        if (ownForm) CopyLook(ownForm, form);
        PrsOb* section = nullptr;
        PrsOb* text = nullptr;
        if (PRSCREATEOBJECT(form, nullptr, kPrsClassSection, &layout, 0, nullptr, &section) < 0 || !section) return;
        // Placed at the section's origin and given its full size, so the sample text fills the
        // preview and alignment changes are visible.
        PrsLayoutValue textLayout{0, 0, layout.Width, layout.Height};
        if (PRSCREATEOBJECT(section, nullptr, kPrsClassStaticText, &textLayout, 0, nullptr, &text) < 0 || !text) return;
        PRSSETPROPERTY(text, 0, 0, "Caption", kPrsFormatText, kPreviewCaption);
        int16_t from = From();
        PRSSETPROPERTY(text, 0, 0, "CaptionAttr.Flags.From", kPrsFormatRaw, &from);
        // Set only once the text is complete, since this pointer opens the way for the preview
        // updates.
        staticText_ = text;
        PRSLOADFORM(form, area, kLoadInsidePreview);
        // Makes the temporary objects final before the user edits anything, so a later rollback
        // concerns the edits and not the creation of the preview.
        if (transaction) PRSCOMMIT(object, 1);
        UpdatePreview(object);
    }

    // The preview shows the object's look, its folder's and its form's.
    void UpdatePreview(PrsOb* ob) {
        // The object is checked again because the pointer may no longer belong to a live one.
        if (!staticText_ || !PrsObFromPointer(ob)) return;
        CopyLook(ob, staticText_);
        // The source setting can point to the folder or the form instead of the object, so the
        // temporary folder and form need the looks of the real ones too.
        CopyLook(ob->FindFolder(), tempFolder_);
        if (PrsOb* form = EnclosingForm(ob)) CopyLook(form, tempForm_);
    }

    // The form is unloaded before its folder is deleted. The form, section and text were created
    // under that folder and are not deleted separately. Both pointers are checked first, since a
    // rollback may come before this call, and clearing them makes a second call harmless.
    void RemovePreview() {
        if (tempForm_ && PrsObFromPointer(tempForm_)) PRSUNLOADFORM(tempForm_);
        if (tempFolder_ && PrsObFromPointer(tempFolder_)) PRSDELETEOBJECT(tempFolder_);
        tempFolder_ = tempForm_ = staticText_ = nullptr;
    }

    int16_t horizontal_ = 0, vertical_ = 0;
    PrsOb* tempFolder_ = nullptr;
    PrsOb* tempForm_ = nullptr;
    PrsOb* staticText_ = nullptr;
    PrsOb* shownObject_ = nullptr;
};

}  // namespace

// Returns 1 for OK and 0 for Cancel, and also 0 without showing a dialog when `object` is not a
// valid object. A nonzero `transaction` lets the dialog commit and roll back by itself; an editor
// that opens this one passes 0 to keep that control.
extern "C" KV_EXPORT int16_t PrsEditCaptionAttributes(const char* property, PrsOb* object, CWnd* parent,
                                                      CPrsPropertiesDlg* window, int16_t transaction) {
    if (!PrsObFromPointer(object)) return 0;
    auto dialog = std::make_unique<CPrsCaptionDlg>(property, object, parent ? parent->m_hWnd : 0, window, transaction);
    return dialog->DoModal() == IDOK ? 1 : 0;
}
