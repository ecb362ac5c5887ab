// The frame that the property editor dialogs share: the Object and Property
// combo boxes, the "Property From" buttons, and one rule for writing values,
// Apply, OK and Cancel inside the property set's transaction. Every editor is
// built on it; the font editor's dialog is the font common dialog's, which the
// frame takes over when it opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afx/afx_wnd.h"
#include "kv/export.h"

class PrsOb;
class CPrsPropertiesDlg;

enum PrsEditorControl : UINT {
    kPrsEdObject = 1000,
    kPrsEdFolder = 1002,
    kPrsEdForm = 1003,
    kPrsEdSelf = 1004,
    kPrsEdProperty = 1024,
    kPrsEdApply = 1039,
};
inline constexpr int16_t kPrsFromSelf = 0, kPrsFromFolder = 1, kPrsFromForm = 2;

// ThreeD editor (603).
enum PrsThreeDControl : UINT {
    kPrs3DRaised = 1005,
    kPrs3DNone = 1007,
    kPrs3DInset = 1009,
    kPrs3DWidth = 1010,
    kPrs3DDropShadow = 1011,
    kPrs3DShadowWidth = 1012,
    kPrs3DHLColor = 1013,
    kPrs3DStyles = 1014,
    kPrs3DShadowColor3D = 1015,
    kPrs3DShadowColor = 1016,
};
// Colour editor (953).
inline constexpr UINT kPrsColorSwatch = 720;
inline constexpr COLORREF kPrsColorUnset = 0x000000FF;

// The part of every editor that chooses object, property and origin.
struct CPrsPropSelector {
    CPrsPropertiesDlg* propertiesWindow = nullptr;
    PrsOb* object = nullptr;
    HWND objectCombo = 0;
    HWND propertyCombo = 0;
    HWND fromSelf = 0, fromFolder = 0, fromForm = 0;
    std::string rememberedObject;
    std::string rememberedProperty;
    std::string initialProperty;
    int16_t propertyChoice = 1;
};

// Writes one value: PRSSETPROPERTY by the dotted name, then the properties
// window's store by the id the name resolves to. The store's result.
int16_t PrsEditorWriteValue(CPrsPropertiesDlg* window, PrsOb* object, const std::string& name, uint16_t format,
                            const void* value);

class CPrsEditorDlg : public CDialog {
public:
    CPrsEditorDlg(const DLGTEMPLATE* tmpl, HWND parent, const char* property, PrsOb* object, CPrsPropertiesDlg* window,
                  int16_t transaction, uint16_t dataType, const char* helpKey);
    int DoModal() override;

    CPrsPropSelector selector;
    PrsOb* object;
    int16_t transaction;

protected:
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

    // The editor's own part: read its values from the property, write them
    // to it (with the origin), and enable its controls.
    virtual void LoadValues(PrsOb* object, const std::string& property) = 0;
    virtual void WriteValues(PrsOb* object, const std::string& property) = 0;
    virtual void EnableOwn(bool self) = 0;
    // Called before OK writes the values (the colour editor reads its colour).
    virtual void BeforeOk() {}
    // Runs the dialog modally (the dialog manager's, unless an editor's
    // dialog is a common dialog's); the result it ended with.
    virtual int RunModal() { return CDialog::DoModal(); }
    // With the transaction flag, the property set's changes are committed.
    void Commit();

    // The origin the From buttons show.
    int16_t From() const;
    void WriteFrom(PrsOb* object, const std::string& property);
    PrsOb* ObjectOfText(const std::string& text) const;
    PrsOb* SelectedObject() const;
    std::string PropertyText() const;

private:
    void FillProperties(PrsOb* object);
    void LoadProperty(PrsOb* object, const std::string& property);
    void Remember();
    static LRESULT HelpFilter(int code, WPARAM wParam, LPARAM lParam);

    uint16_t dataType_;
    const char* helpKey_;
    static inline CPrsEditorDlg* current_ = nullptr;
};

extern "C" {
// The editor entries: (property name, object, parent window, properties
// window, transaction flag); 1 when the dialog ended with OK, else 0.
KV_EXPORT int16_t PrsEditThreeDProperty(const char* property, PrsOb* object, CWnd* parent, CPrsPropertiesDlg* window,
                                        int16_t transaction);
KV_EXPORT int16_t PrsEditCaptionAttributes(const char* property, PrsOb* object, CWnd* parent, CPrsPropertiesDlg* window,
                                           int16_t transaction);
KV_EXPORT int16_t PrsEditColorProperty(const char* property, PrsOb* object, CWnd* parent, CPrsPropertiesDlg* window,
                                       int16_t transaction);
KV_EXPORT int16_t PrsEditFontProperty(const char* property, PrsOb* object, CWnd* parent, CPrsPropertiesDlg* window,
                                      int16_t transaction);
}

// The dialog templates' common pieces: style, font and the frame's controls
// at the top of every editor (Object, Property, Property From).
namespace prsdlg {
inline constexpr char kFontFace[] = "MS Sans Serif";
inline constexpr int16_t kFontPoints = 8;
inline constexpr DWORD kModalStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
inline constexpr DWORD kFirstRadio = kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
inline constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
inline constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
inline constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
inline constexpr DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
inline constexpr DWORD kEdit = kChild | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
inline constexpr DWORD kLabel = kChild | SS_LEFT;
inline constexpr DWORD kDropList = kChild | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP;
inline constexpr WORD kStatic = 0xFFFF;
inline constexpr int16_t kFrameWidth = 250;
inline constexpr int16_t kFrameBottom = 64;  // where an editor's own controls begin
// Appends the frame's controls.
void AddFrameItems(std::vector<DLGITEMTEMPLATE>* items);
}  // namespace prsdlg
