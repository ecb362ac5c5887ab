// The form object: attaching and detaching a form of an application, the scans
// that bind a form's child windows, single controls, the expression controls
// and the host properties a form reads and writes.
#include "rt_form.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

#include "application.h"
#include "column.h"
#include "eval_object.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "rt_registry.h"
#include "win/user.h"

namespace {

constexpr int kClassNameSize = 64;
// A class name of seven characters or fewer gives no letters at all, so the generated control name
// is then just its four digits.
constexpr size_t kGeneratedNameSkip = 7;  // the class name counts from its eighth character
constexpr size_t kGeneratedNameMax = 28;
constexpr int16_t kTraceDetach = 2;
constexpr const char kTraceDetachText[] = "Detach Form    ";
constexpr const char kPageNumber[] = "PageNumber";
constexpr const char kTotalPages[] = "TotalPages";
constexpr const char kPassCount[] = "PassCount";
constexpr const char kTwoPasses[] = "2";
constexpr uint32_t kRefreshModeDefault = kEvalFlagOld;
constexpr uint32_t kRefreshAggregatesOnly = kEvalFlagAggregatesOnly;

bool IsSeparator(char c) { return c == ',' || c == ';'; }

}  // namespace

// ---------------------------------------------------------------- the application's side

int16_t CRtApplication::AttachForm(const char* formName, HWND window, RtHandle* out, int16_t scanAll) {
    // Zeroed first, so a bad name, a duplicate name or a lack of memory leaves the caller with
    // handle 0 and not an old value.
    if (out) *out = 0;
    char key[kObjectKeySize];
    if (int16_t rc = MakeObjectName(key, formName, "F"); rc != 0) return rc;
    if (forms.Lookup(key)) return kRtEndOfData;
    auto* form = new (std::nothrow) CRtForm();
    if (!form) return kRtErrNoFormMemory;
    form->owner = this;
    form->SetName(key);
    // Registration comes before the form enters the map, so a failure here can simply delete the
    // object: nothing else refers to it yet.
    RtHandle formHandle = RtHandleRegister(form);
    if (formHandle == 0) {
        delete form;
        TextBufSet(&currentObject, key);
        return kRtErrNoStreamMemory;
    }
    if (out) *out = formHandle;
    // The form is in the map before its window is taken, which is why the search in AttachWindow
    // has to leave out the form itself.
    forms.Add(key, form);

    // The scan hands the host control after control; the host may destroy the
    // form or the whole application meanwhile, so both are checked by handle.
    RtHandle self = handle;
    // Handle and addresses are copied to locals because reading a member of a destroyed object
    // would be invalid. The addresses are only compared, not followed.
    const void* selfAddress = static_cast<CRtObject*>(this);
    const void* formAddress = static_cast<CRtObject*>(form);
    int16_t rc = form->AttachWindow(key, window, scanAll);
    // The application is checked before the form, since detaching uses the application's own map
    // and members. Once it is gone, only locals and rc may be touched.
    if (!RtStillRegistered(self, kKindApplication, selfAddress)) return rc;
    bool formAlive = RtStillRegistered(formHandle, kKindForm, formAddress);
    if (rc != 0) {
        // For example, a window that another form holds makes AttachWindow fail. The form is then
        // still alive, so it is taken out of the map and destroyed here.
        if (formAlive) DetachForm(form);
        if (out) *out = 0;
        return rc;
    }
    // The scan also returns 0 when the form was destroyed under it, so rc alone does not show that
    // `form` can still be used.
    if (!formAlive) return kRtOk;
    currentForm = form;
    AddHctl(reinterpret_cast<intptr_t>(static_cast<CRtObject*>(form)), KVHM_FORMREFRESH, kHctlFormRefresh, hostType);
    return kRtOk;
}

// Takes the form out of the application before destroying it, because Destroy itself clears
// neither the forms map nor currentForm. The name is copied and traced first: Destroy empties it
// and deletes the object.
int16_t CRtApplication::DetachForm(CRtFormBase* form) {
    if (!form) return kRtOk;
    TextBufSet(&currentObject, form->name);
    if (traceLevel > 1) RtTrace(*this, kTraceDetach, (std::string(kTraceDetachText) + form->name).c_str());
    // The entry goes only if it is this very form; another form held under the same name stays in
    // the map.
    if (forms.Lookup(form->name) == form) forms.Remove(form->name);
    if (currentForm == form) currentForm = nullptr;
    form->Destroy();
    return kRtOk;
}

// ---------------------------------------------------------------- the form

CRtForm::CRtForm() { SetTypeText(kKindForm); }

int16_t CRtForm::AttachWindow(const char* key, HWND window, int16_t scanAll) {
    char className[kClassNameSize] = "";
    // Only the success of the call matters here: a null or invalid window has no class name, so it
    // is refused before the form takes it.
    if (GetClassName(window, className, sizeof className) <= 0) return kRtErrFormClassName;
    SetName(key);
    formWindow = window;
    // A window carries one window object: a second form over it is refused.
    if (owner) {
        std::string position;
        while (CRtObject* other = owner->forms.NextAt(&position)) {
            auto* form = dynamic_cast<CRtForm*>(other);
            // windowAttached is set only after this search, so a form that was itself refused does
            // not block the window for others.
            if (form && form != this && form->windowAttached && form->formWindow == window) {
                return kRtErrFormNotAttached;
            }
        }
    }
    // Set before the scan, so a second form that the host tries to attach to this window during
    // the scan is refused.
    windowAttached = true;
    return ScanControls(scanAll);
}

int16_t CRtForm::ScanControls(int16_t scanAll) {
    int16_t kind = kControlKindAnyClass;
    if (owner && (owner->runtimeFlags & kRtFlagKnownClassesOnly)) kind = kControlKindListedOnly;
    // Only the value 1 takes unbound windows; any other non-zero value scans like 0.
    return Scan(formWindow, kind, scanAll == 1, kHostTypeHosted);
}

int16_t CRtForm::ScanForVbx(HWND root) {
    // A null or vanished root counts as nothing to attach, not as an error. Unlike ScanControls,
    // this scan ignores the application's known-classes flag.
    if (!root || !IsWindow(root)) return kRtOk;
    return Scan(root, kControlKindAnyClass, false, kHostTypeVisualBasic);
}

// Works in two passes. The walk attaches controls and collects frames and option buttons; the
// buttons are matched to frames only afterwards, because a button can come before its frame in the
// window order. The result is 0 even when single controls were refused.
int16_t CRtForm::Scan(HWND root, int16_t kind, bool takeUnbound, int16_t controlHostType) {
    RtControlServices& services = ControlServices();
    RtHandle self = handle;
    const void* selfAddress = static_cast<CRtObject*>(this);
    std::vector<CVisualControl*> frames;
    std::vector<CVisualControl*> options;
    CVisualControl* lastFrame = nullptr;
    int16_t firstChild = 0;
    // The walk starts below the root, so the root window itself is not attached as a control.
    for (HWND w = NextWindowInTree(root, root, &firstChild); w; w = NextWindowInTree(w, root, &firstChild)) {
        // Moving to a sibling or back up ends the first-child chain. With frame A holding frame B,
        // A is superseded if B is A's first child, but both stay if B is its second.
        if (!firstChild) lastFrame = nullptr;
        void* record = services.hostControlRecord ? services.hostControlRecord(w) : nullptr;
        if (!record) continue;
        TextBuf tag;
        bool bound = services.hostGetTagText && services.hostGetTagText(record, &tag) == 0;
        if (!bound) {
            if (!takeUnbound) continue;
            // The empty text makes AttachControl generate a name for the window.
            TextBufSet(&tag, "");
        }
        CVisualControl* control = AttachControl(tag.c_str(), kind, w, 0, controlHostType);
        // If the form is gone, its controls went with it, so the collected pointers and all
        // members are off limits and the scan stops at once.
        if (!RtStillRegistered(self, kKindForm, selfAddress)) return kRtOk;
        if (!control) continue;
        if (control->kindCode == kControlKindFrame) {
            // A frame reached through first children only lies inside the
            // remembered one, which it supersedes: the superseded frame leaves
            // the list and the map before it goes, so nothing reaches it later.
            if (lastFrame) {
                std::erase(frames, lastFrame);
                DiscardControl(lastFrame);
            }
            frames.push_back(control);
            lastFrame = control;
        } else if (control->kindCode == kControlKindOptionButton) {
            options.push_back(control);
        }
    }
    for (CVisualControl* button : options) {
        // Attaching later controls may have let the host destroy earlier ones, so each collected
        // pointer is checked before use. A button that already has a frame keeps it.
        if (!RtLiveControlContains(button) || button->owningFrame) continue;
        for (CVisualControl* frame : frames) {
            if (!RtLiveControlContains(frame)) continue;
            // Frames are tried in walk order, and the first one that reports anything but no
            // overlap ends the search for this button.
            if (frame->AdoptOptionButton(button) != kFrameNoOverlap) break;
        }
    }
    return kRtOk;
}

CVisualControl* CRtForm::AttachControl(const char* bindingText, int16_t kind, HWND window, intptr_t hostRecord,
                                       int16_t controlHostType) {
    const char* text = bindingText ? bindingText : "";
    std::string namePart;
    const char* binding = nullptr;
    // Splits the text at the first separator and drops blanks and control characters from the
    // name. " Cust Name ;rest" gives the name "CustName" and the binding "rest"; without a
    // separator the binding stays null.
    for (const char* p = text; *p && namePart.size() < static_cast<size_t>(kMaxObjectName); ++p) {
        if (IsSeparator(*p)) {
            binding = p + 1;
            break;
        }
        // The unsigned cast keeps characters above 127, which would be negative as a signed char
        // and be dropped as blanks.
        if (static_cast<unsigned char>(*p) > ' ') namePart += *p;
    }

    RtControlServices& services = ControlServices();
    CVisualControl* control = services.createForClass ? services.createForClass(kind, window) : nullptr;
    if (!control) return nullptr;
    control->hostType = controlHostType;
    control->owner = owner;
    control->SetForm(this);
    control->designMode = designMode;

    char key[kObjectKeySize] = "";
    if (!namePart.empty()) {
        if (MakeObjectName(key, namePart.c_str(), "V") != 0) {
            control->Destroy();
            return nullptr;
        }
    } else {
        std::string generated;
        // Builds a name from the class name and the number of controls so far. A class name
        // "ControlEdit" on a form with 12 controls gives "EDIT0012".
        if (control->className.size() > kGeneratedNameSkip) {
            generated = control->className.substr(kGeneratedNameSkip, kGeneratedNameMax);
        }
        for (char& c : generated) c = kv::ToUpperAscii(c);
        char digits[8];
        // The remainder keeps the number to four digits, so it fits the buffer.
        std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(controls.Size() % 10000));
        generated += digits;
        StrCopyN(key, generated.c_str(), kObjectKeySize);
    }
    // The first control under a name wins; the newcomer is destroyed and the caller gets null.
    if (controls.Lookup(key)) {
        control->Destroy();
        return nullptr;
    }
    control->SetName(key);
    if (binding) TextBufSet(&control->bindingText, binding);
    RtHandle self = handle;
    const void* selfAddress = static_cast<CRtObject*>(this);
    int16_t rc = control->ParseBinding(key, window, hostRecord);
    // Parsing reaches the host, which may have destroyed this form.
    if (rc < 0 || !RtStillRegistered(self, kKindForm, selfAddress)) {
        // The control is not in the map yet, so a form destroyed meanwhile did not take it along,
        // and it must be destroyed here.
        control->Destroy();
        return nullptr;
    }
    controls.Add(key, control);
    // A result of 0 means yes here. The form keeps the window and not the control, so
    // DiscardControl has to clear these three by comparing windows.
    if (control->IsTextBox() == 0) {
        if (StrCompareNoCase(key, kStatementControlName) == 0) statementControl = control->window;
        if (StrCompareNoCase(key, kModifierControlName) == 0) modifierControl = control->window;
        if (StrCompareNoCase(key, kStatusControlName) == 0) statusControl = control->window;
    }
    return control;
}

// Every reference the form holds is dropped before the control is destroyed, so no lookup or
// refresh can reach it afterwards.
void CRtForm::DiscardControl(CVisualControl* control) {
    if (controls.Lookup(control->name) == control) controls.Remove(control->name);
    std::string position;
    // The walk covers the whole map because AddExprControl takes any name, so one control may
    // stand under several.
    while (CRtObject* entry = exprControls.NextAt(&position)) {
        if (entry == control) exprControls.Remove(position.c_str());
    }
    if (control->IsTextBox() == 0) {
        for (HWND* status : {&statementControl, &modifierControl, &statusControl}) {
            if (*status == control->window) *status = 0;
        }
    }
    control->Destroy();
}

int16_t CRtForm::DetachControl(const char* controlName) {
    char key[kObjectKeySize];
    if (int16_t rc = MakeObjectName(key, controlName, "V"); rc != 0) return rc;
    auto* control = dynamic_cast<CVisualControl*>(controls.Lookup(key));
    // The cast of a null lookup result is null too, so an unknown name and an entry of another
    // type give the same error.
    if (!control) return kRtErrControlNameNotFound;
    DiscardControl(control);
    return kRtOk;
}

int16_t CRtForm::ClearControls() {
    RtHandle self = handle;
    const void* selfAddress = static_cast<CRtObject*>(this);
    std::string position;
    while (CRtObject* entry = controls.NextAt(&position)) {
        if (auto* control = dynamic_cast<CVisualControl*>(entry)) control->Clear();
        // What a control shows reaches its window and so, perhaps, the host.
        if (!RtStillRegistered(self, kKindForm, selfAddress)) break;
    }
    return kRtOk;
}

CVisualControl* CRtForm::FindControl(const char* controlName) {
    char key[kObjectKeySize];
    if (MakeObjectName(key, controlName, "V") != 0) return nullptr;
    return dynamic_cast<CVisualControl*>(controls.Lookup(key));
}

int16_t CRtForm::AddExprControl(CVisualControl* control, const char* controlName) {
    // The map only refers to the control; ownership stays with the controls map. A null control or
    // name is ignored, still with result 0.
    if (control && controlName) exprControls.Add(controlName, control);
    return kRtOk;
}

int16_t CRtForm::RefreshExprControls(CRtObject* stream, int32_t mode) {
    auto flags = static_cast<uint32_t>(mode == 0 ? kRefreshModeDefault : mode);
    RtHandle self = handle;
    const void* selfAddress = static_cast<CRtObject*>(this);
    int16_t last = 0;
    std::string position;
    while (CRtObject* entry = exprControls.NextAt(&position)) {
        auto* control = dynamic_cast<CVisualControl*>(entry);
        if (!control || !control->expression) continue;
        CEval& expression = *control->expression;
        // Matches by pointer, so a null stream picks exactly the expressions without a dependency.
        if (expression.dependency != stream) continue;
        if ((flags & kRefreshAggregatesOnly) && expression.aggregateCount == 0) continue;
        TextBuf work;
        // Each evaluation overwrites the result: a failure followed by a success returns 0, as
        // does a call that matches no expression.
        last = expression.Evaluate(&work, flags);
        // After a failed evaluation the control keeps what it showed before.
        if (last == 0) {
            if (CColumn* first = control->GetColumn(1)) {
                first->SetValue(work.c_str(), 0);
                control->ShowColumn(first);
            }
        }
        // Evaluation and showing may reach the host.
        if (!RtStillRegistered(self, kKindForm, selfAddress)) return last;
    }
    return last;
}

int16_t CRtForm::RequestTwoPasses() {
    RtControlServices& services = ControlServices();
    if (!services.hostSetPropertyByName) return -1;
    return services.hostSetPropertyByName(hostObject, kPassCount, kTwoPasses, hostType);
}

int16_t CRtForm::GetPageNumber(int16_t which, TextBuf* out) {
    if (!out) return kRtOk;
    // Every path returns kRtOk, so an empty text is the caller's only sign that no number was
    // available.
    TextBufSet(out, "");
    if (which != 0 && which != 1) return kRtOk;
    RtControlServices& services = ControlServices();
    if (!services.hostGetPropertyByName) return kRtOk;
    char* text = nullptr;
    int16_t rc = services.hostGetPropertyByName(hostObject, which == 0 ? kPageNumber : kTotalPages, &text, hostType);
    if (rc >= 0 && text) TextBufSet(out, text);
    // The block from the host is this method's to free, even when the call reported an error and
    // the text was not used.
    if (text) {
        void* block = text;
        KVFREEMEMORY(&block, 0);
    }
    return kRtOk;
}

void CRtForm::Destroy() {
    // Emptied first and without destroying anything: these entries are references to controls that
    // the next loop destroys.
    exprControls.RemoveAll();
    std::string position;
    while (CRtObject* control = controls.NextAt(&position)) {
        controls.Remove(position.c_str());
        // Each control leaves the map before it is destroyed, and the walk restarts from the
        // front, so changes to the map made by Destroy cannot upset it.
        position.clear();
        control->Destroy();
    }
    statementControl = modifierControl = statusControl = 0;
    while (CRtObject* stream = streams.NextAt(&position)) {
        streams.Remove(position.c_str());
        position.clear();
        // Through the application, which also takes the stream off its signal lists.
        if (owner) {
            owner->DeleteDataStream(stream);
        } else {
            stream->Destroy();
        }
    }
    SetName("");
    formWindow = 0;
    windowAttached = false;
    // Once unregistered, the handle checks in callers still on the stack fail, which tells them to
    // stop using the form. Nothing may touch a member after the delete.
    Unregister();
    delete this;
}

void CRtForm::Dump(std::ostream* stream, int16_t mode) {
    char id[16];
    std::snprintf(id, sizeof id, "0X%08X", static_cast<unsigned>(formWindow));
    std::string title = std::string("------- FORM  -  ") + name + "  -------------  " + "\n form handle = " + id;
    DumpProperties(stream, mode, title.c_str());
    std::string position;
    while (CRtObject* control = controls.NextAt(&position)) control->Dump(stream, mode);
    // The position still belongs to the controls walk and must be emptied, or the streams walk
    // would not start at its beginning.
    position.clear();
    while (CRtObject* s = streams.NextAt(&position)) s->Dump(stream, mode);
}

// ---------------------------------------------------------------- helpers

int16_t FormCheckPointer(CRtFormBase*) { return 0; }

// Goes to the first child if there is one, otherwise climbs until some level has a next sibling.
// For a root with children A and B, where A holds A1, the order is A, A1, B, null, with
// *firstChild 1, 1, 0, 0.
HWND NextWindowInTree(HWND window, HWND root, int16_t* firstChild) {
    if (HWND child = GetWindow(window, GW_CHILD)) {
        if (firstChild) *firstChild = 1;
        return child;
    }
    if (firstChild) *firstChild = 0;
    // Stopping at the root before asking for its sibling keeps the walk inside the tree.
    for (HWND w = window; w && w != root; w = GetParent(w)) {
        if (HWND next = GetWindow(w, GW_HWNDNEXT)) return next;
    }
    return 0;
}
