// The property editors' shared frame (prop_editors.h).
#include "prop_editors.h"

#include <strings.h>
#include <algorithm>

#include <cstring>

#include "dictionary.h"
#include "kvprs/prs.h"
#include "object_combo.h"
#include "properties_dlg.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "value_formats.h"
#include "win/user.h"

namespace {

// Runs the dialog that lets the user pick an object, one of its properties and the origin of the
// value, while a derived editor supplies the value controls. Opening fills the two combos and
// loads the chosen property; a change in either combo first writes the shown values back to the
// choice they belong to, then loads the new one. Apply and OK write and commit, and Cancel rolls
// back, both only with the transaction flag. The remembered names in the selector link one choice
// to the next, so each load must end by updating them.
constexpr char kFromSuffix[] = ".Flags.From";

// The definition of the property named by a combo entry's item data.
bool DefinitionOf(PrsOb* object, int16_t id, PrsPropertyDef* def) {
    // The enumeration takes the id by pointer, so it works on this function's own copy and the
    // caller's id stays as it was.
    return PRSENUMPROPERTYDEF(object, &id, nullptr, def, nullptr, 0) >= 0;
}

}  // namespace

int16_t PrsEditorWriteValue(CPrsPropertiesDlg* window, PrsOb* object, const std::string& name, uint16_t format,
                            const void* value) {
    int16_t rc = PRSSETPROPERTY(object, 0, 0, name.c_str(), format, value);
    // The object is checked again after the store call and before it is dereferenced. Without a
    // dictionary, or with a name it does not know, the id is negative and the properties window is
    // left alone.
    if (window && PrsObFromPointer(object)) {
        UserContext* context = object->set->Dictionary();
        int16_t id = context ? context->PropertyIdFromName(object->classId, name.c_str()) : -1;
        if (id >= 0) window->ApplyValue(object, id, nullptr, format, value);
    }
    return rc;
}

CPrsEditorDlg::CPrsEditorDlg(const DLGTEMPLATE* tmpl, HWND parent, const char* property, PrsOb* ob,
                             CPrsPropertiesDlg* window, int16_t tx, uint16_t dataType, const char* helpKey)
    : CDialog(tmpl, parent ? CWnd::FromHandle(parent) : nullptr),
      object(ob),
      transaction(tx),
      dataType_(dataType),
      helpKey_(helpKey) {
    selector.propertiesWindow = window;
    selector.object = ob;
    selector.initialProperty = property ? property : "";
}

int CPrsEditorDlg::DoModal() {
    // One editor can open while another is running. The outer one is kept here and put back
    // afterwards, so that F1 goes to the innermost dialog and then to the outer one again.
    CPrsEditorDlg* outer = current_;
    current_ = this;
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, &HelpFilter, 0, GetCurrentTask());
    int result = RunModal();
    if (hook) UnhookWindowsHookEx(hook);
    current_ = outer;
    return result;
}

// F1 reaches the message filter of the modal loop before the focused control.
LRESULT CPrsEditorDlg::HelpFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    CPrsEditorDlg* dialog = current_;
    // Only F1 pressed in this dialog or in one of its child windows counts. Returning 1 swallows
    // the key; everything else goes on to the next hook.
    if (code == MSGF_DIALOGBOX && msg && dialog && dialog->m_hWnd && msg->message == WM_KEYDOWN &&
        msg->wParam == VK_F1 && (msg->hwnd == dialog->m_hWnd || IsChild(dialog->m_hWnd, msg->hwnd))) {
        std::string file = PrsHelpFileOf(dialog->object);
        WinHelp(dialog->m_hWnd, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>(dialog->helpKey_));
        return 1;
    }
    return CallNextHookEx(0, code, wParam, lParam);
}

bool CPrsEditorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Committing earlier changes now means that the rollback in OnCancel reaches back no further
    // than the opening of the dialog, or the last Apply.
    if (transaction) PRSCOMMIT(object, 1);
    CenterWindow();
    selector.objectCombo = ::GetDlgItem(m_hWnd, kPrsEdObject);
    selector.propertyCombo = ::GetDlgItem(m_hWnd, kPrsEdProperty);
    selector.fromSelf = ::GetDlgItem(m_hWnd, kPrsEdSelf);
    selector.fromFolder = ::GetDlgItem(m_hWnd, kPrsEdFolder);
    selector.fromForm = ::GetDlgItem(m_hWnd, kPrsEdForm);
    PrsFillObjectCombo(selector.objectCombo, dataType_, object);
    // The property combo must be filled first, because PropertyText reads its selection.
    FillProperties(object);
    LoadProperty(object, PropertyText());
    return true;
}

void CPrsEditorDlg::FillProperties(PrsOb* ob) {
    ::SendMessage(selector.propertyCombo, CB_RESETCONTENT, 0, 0);
    if (!PrsObFromPointer(ob)) return;
    if (selector.propertyChoice) {
        // Property ids lie in two runs, one from 0 and one from kPrsFirstSubId. Each is walked
        // until the enumeration fails, and only properties of this editor's data type are listed.
        for (int16_t first : {int16_t{0}, kPrsFirstSubId}) {
            for (int16_t i = first;; ++i) {
                int16_t id = i;
                PrsPropertyDef def{};
                char name[kPrsMaxDottedName + 1] = {};
                if (PRSENUMPROPERTYDEF(ob, &id, nullptr, &def, name, sizeof name) < 0) break;
                if (def.type != dataType_) continue;
                auto at = static_cast<int>(
                    ::SendMessage(selector.propertyCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name)));
                // A negative position means the string was not added. The item data holds the id
                // in the low word and the type in the high word: id 14 with type 3 gives
                // 0x0003000E, and LoadProperty takes the id back out with LOWORD.
                if (at >= 0)
                    ::SendMessage(selector.propertyCombo, CB_SETITEMDATA, static_cast<WPARAM>(at),
                                  MAKELONG(id, def.type));
            }
        }
    } else {
        // Without a choice of property the combo gets just the initial one, looked up by name. It
        // stays empty if the lookup fails.
        int16_t id = -1;
        PrsPropertyDef def{};
        if (PRSENUMPROPERTYDEF(ob, &id, selector.initialProperty.c_str(), &def, nullptr, 0) >= 0) {
            auto at = static_cast<int>(::SendMessage(selector.propertyCombo, CB_ADDSTRING, 0,
                                                     reinterpret_cast<LPARAM>(selector.initialProperty.c_str())));
            if (at >= 0)
                ::SendMessage(selector.propertyCombo, CB_SETITEMDATA, static_cast<WPARAM>(at), MAKELONG(id, def.type));
        }
    }
    int count = static_cast<int>(::SendMessage(selector.propertyCombo, CB_GETCOUNT, 0, 0));
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
        char text[kPrsMaxDottedName + 1] = {};
        ::SendMessage(selector.propertyCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        const std::string& initial = selector.initialProperty;
        // This is a match on the beginning, ignoring case: an initial "Font" would also accept
        // "FontName", and the first hit in list order wins. With no hit the first entry is
        // selected. The initial name is used at every refill, so changing the object returns to
        // it.
        if (!initial.empty() && strncasecmp(text, initial.c_str(), initial.size()) == 0) {
            chosen = i;
            break;
        }
    }
    if (count > 0) ::SendMessage(selector.propertyCombo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// Steps 5 to 8 of opening: the origin, the values, the remembered choices and
// the enabling, for `property` of `ob`.
void CPrsEditorDlg::LoadProperty(PrsOb* ob, const std::string& property) {
    if (PrsObFromPointer(ob) && !property.empty()) {
        int32_t from = 0;
        if (PRSGETPROPERTY(ob, 0, 0, (property + kFromSuffix).c_str(), kPrsFormatRaw, &from, sizeof from) >= 0) {
            int check = from == kPrsFromFolder ? kPrsEdFolder : from == kPrsFromForm ? kPrsEdForm : kPrsEdSelf;
            // Origins 0, 1 and 2 select buttons 1004, 1002 and 1003. Any other value leaves the
            // buttons as they are, although the line above maps it to Self.
            if (from >= kPrsFromSelf && from <= kPrsFromForm) CheckRadioButton(m_hWnd, kPrsEdFolder, kPrsEdSelf, check);
        }
        int at = static_cast<int>(::SendMessage(selector.propertyCombo, CB_GETCURSEL, 0, 0));
        PrsPropertyDef def{};
        bool inRunBlock = false;
        if (at >= 0) {
            auto data = static_cast<uint32_t>(
                ::SendMessage(selector.propertyCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
            inRunBlock = DefinitionOf(ob, static_cast<int16_t>(LOWORD(data)), &def) && (def.flags & kPrsPropInRunBlock);
        }
        uint16_t cls = ob->BaseClass();
        // A value can come from the folder or form only if the property is in the run block, and a
        // folder offers neither origin. A form or report can take from its folder but not from a
        // form.
        if (cls == kPrsClassFolder || !inRunBlock) {
            ::EnableWindow(selector.fromFolder, FALSE);
            ::EnableWindow(selector.fromForm, FALSE);
        } else {
            ::EnableWindow(selector.fromFolder, TRUE);
            ::EnableWindow(selector.fromForm, cls != kPrsClassForm && cls != kPrsClassReport);
        }
        LoadValues(ob, property);
    }
    // Done even when nothing was loaded, so that the remembered names and the enabled controls
    // match what the combos now show.
    Remember();
    EnableOwn(From() == kPrsFromSelf);
}

void CPrsEditorDlg::Remember() {
    // CBN_SELCHANGE arrives when the combo already shows the new choice, so the old one can only
    // be found through these copies.
    selector.rememberedObject = CWnd::FromHandle(selector.objectCombo)->GetWindowText();
    if (selector.propertyChoice) selector.rememberedProperty = PropertyText();
}

int16_t CPrsEditorDlg::From() const {
    if (IsDlgButtonChecked(m_hWnd, kPrsEdFolder)) return kPrsFromFolder;
    if (IsDlgButtonChecked(m_hWnd, kPrsEdForm)) return kPrsFromForm;
    // Self is also the answer when no button is checked.
    return kPrsFromSelf;
}

void CPrsEditorDlg::WriteFrom(PrsOb* ob, const std::string& property) {
    int16_t from = From();
    PrsEditorWriteValue(selector.propertiesWindow, ob, property + kFromSuffix, kPrsFormatRaw, &from);
}

PrsOb* CPrsEditorDlg::ObjectOfText(const std::string& text) const {
    // Starting at -1 searches the whole list for the full text. Null is a normal answer here, and
    // callers must test for it.
    int at = static_cast<int>(::SendMessage(selector.objectCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(text.c_str())));
    if (at < 0) return nullptr;
    return PrsObFromPointer(
        reinterpret_cast<void*>(::SendMessage(selector.objectCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

PrsOb* CPrsEditorDlg::SelectedObject() const {
    int at = static_cast<int>(::SendMessage(selector.objectCombo, CB_GETCURSEL, 0, 0));
    if (at < 0) return nullptr;
    return PrsObFromPointer(
        reinterpret_cast<void*>(::SendMessage(selector.objectCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

std::string CPrsEditorDlg::PropertyText() const {
    int at = static_cast<int>(::SendMessage(selector.propertyCombo, CB_GETCURSEL, 0, 0));
    // With no selection the text is empty, which makes LoadProperty skip the loading.
    if (at < 0) return {};
    char text[kPrsMaxDottedName + 1] = {};
    ::SendMessage(selector.propertyCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

void CPrsEditorDlg::Commit() {
    if (!transaction) return;
    PRSCOMMIT(object, 1);
    if (selector.propertiesWindow) selector.propertiesWindow->SaveChanges();
}

bool CPrsEditorDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    // In the 16-bit message layout the notification code is the high word of lParam and the
    // control id is in wParam.
    UINT code = HIWORD(static_cast<DWORD>(lParam));
    if (id == kPrsEdObject && code == CBN_SELCHANGE) {
        // The values shown belong to the object chosen before and to the
        // property the Property combo still names.
        if (PrsOb* before = ObjectOfText(selector.rememberedObject)) WriteValues(before, PropertyText());
        // If no object is selected this is null; FillProperties then just empties the combo and
        // LoadProperty loads nothing.
        PrsOb* now = SelectedObject();
        FillProperties(now);
        LoadProperty(now, PropertyText());
        return true;
    }
    if (id == kPrsEdProperty && code == CBN_SELCHANGE) {
        // The object has not changed in this case, so its current text finds it; only the property
        // has to come from the remembered name.
        PrsOb* ob = ObjectOfText(CWnd::FromHandle(selector.objectCombo)->GetWindowText());
        if (ob && !selector.rememberedProperty.empty()) WriteValues(ob, selector.rememberedProperty);
        LoadProperty(ob ? ob : SelectedObject(), PropertyText());
        return true;
    }
    if ((id == kPrsEdSelf || id == kPrsEdFolder || id == kPrsEdForm) && code == BN_CLICKED) {
        CheckRadioButton(m_hWnd, kPrsEdFolder, kPrsEdSelf, static_cast<int>(id));
        EnableOwn(From() == kPrsFromSelf);
        return true;
    }
    if (id == kPrsEdApply && code == BN_CLICKED) {
        if (PrsOb* ob = ObjectOfText(CWnd::FromHandle(selector.objectCombo)->GetWindowText()))
            WriteValues(ob, selector.propertyChoice ? selector.rememberedProperty : selector.initialProperty);
        // After this commit, a later Cancel undoes only what was written since.
        Commit();
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPrsEditorDlg::OnOK() {
    // Must come before the write, which would otherwise miss values the editor collects here.
    BeforeOk();
    if (PrsOb* ob = SelectedObject())
        WriteValues(ob, selector.propertyChoice ? PropertyText() : selector.initialProperty);
    Commit();
    EndDialog(IDOK);
}

void CPrsEditorDlg::OnCancel() {
    // Without the transaction flag nothing is undone, so values already written by Apply or by a
    // combo change remain.
    if (transaction) PRSROLLBACK(object);
    EndDialog(IDCANCEL);
}

void prsdlg::AddFrameItems(std::vector<DLGITEMTEMPLATE>* items) {
    // The order here is also the tab order, and each label comes just before its combo so that its
    // mnemonic leads there. Self opens the radio group with WS_GROUP; the group runs on until the
    // next control with that style, so an editor's first own control should carry it.
    items->push_back({"STATIC", "&Object:", kStatic, kLabel, 7, 8, 40, 10});
    items->push_back({"COMBOBOX", "", kPrsEdObject, kDropList, 50, 6, 193, 90});
    items->push_back({"STATIC", "&Property:", kStatic, kLabel, 7, 24, 40, 10});
    items->push_back({"COMBOBOX", "", kPrsEdProperty, kDropList | CBS_SORT, 50, 22, 193, 90});
    items->push_back({"BUTTON", "Property &From", kStatic, kGroupBox, 7, 38, 236, 24});
    items->push_back({"BUTTON", "Self", kPrsEdSelf, kFirstRadio, 16, 49, 60, 10});
    items->push_back({"BUTTON", "Folder", kPrsEdFolder, kRadio, 90, 49, 60, 10});
    items->push_back({"BUTTON", "Form", kPrsEdForm, kRadio, 164, 49, 60, 10});
}
