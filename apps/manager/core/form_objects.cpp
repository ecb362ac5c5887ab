// The form, report, control and grid-control objects over KVPRS30 and KVLIB30.
#include "form_objects.h"

#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"

namespace narvel {

namespace {

// These are the last argument to KVGETHANDLE and pick which value the lookup returns for a name:
// AttachExisting asks for two of them, CControlObject::Attach for the third.
constexpr int16_t kHandleForm = 100, kHandleControl = 102, kHandleFormWindow = 109;

// Event arguments arrive as pointers to 32-bit integers. An absent argument reads as 0, so
// handlers can't tell it from a real zero.
int32_t Value(const void* p) { return p ? *static_cast<const int32_t*>(p) : 0; }

PrsLayoutValue Layout(const TwipsRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

// ---------------------------------------------------------------- form

CFormObject::CFormObject(const char* name, uint16_t window) {
    // A null name gives an object attached to nothing, ready for CreateObject or LocateObject.
    if (!name) return;
    // A nonzero window attaches the named form to it; zero looks up a form the runtime already
    // has. Either way the result code is dropped here.
    if (window)
        AttachForm(name, window);
    else
        AttachExisting(name);
}

CFormObject::~CFormObject() {
    // Unloading comes first because DeleteObject clears the object pointer that UnloadForm needs.
    if (object) UnloadForm();
    // A borrowed form is only let go: DetachForm resets the fields without a runtime call, and the
    // object is not deleted.
    if (borrowed) {
        DetachForm();
    } else if (object) {
        DeleteObject();
    }
}

void CFormObject::OnEvent(int16_t event, int32_t registration, KVGENEVENT* record) {
    CDataObject::OnEvent(event, registration, record);
    if (event == kEventFormOpen) OnOpen();
    if (event == kEventFormClose) OnClose();
}

// Fields change only on success, so a failed attach keeps the previous state. Clearing borrowed
// makes a later DetachForm call KVDETACHFORM.
int16_t CFormObject::AttachForm(const char* name, uint16_t window) {
    RtHandle handle = 0;
    int16_t rc = KVATTACHFORM(GetRuntimeAppHandle(), name, &handle, window);
    if (rc >= 0) {
        runtimeHandle = handle;
        formName = name ? name : "";
        formWindow = window;
        borrowed = 0;
    }
    return rc;
}

int16_t CFormObject::AttachExisting(const char* name) {
    intptr_t handle = 0, id = 0;
    int16_t rc = KVGETHANDLE(GetRuntimeAppHandle(), name, &handle, kHandleForm);
    if (rc < 0) return rc;
    // Only the first lookup decides success. This result is ignored, and id starts at 0 for the
    // case where no window is found.
    KVGETHANDLE(GetRuntimeAppHandle(), name, &id, kHandleFormWindow);
    runtimeHandle = static_cast<RtHandle>(handle);
    formWindow = static_cast<uint16_t>(id);
    formName = name ? name : "";
    // Marks the form as attached elsewhere, so neither DetachForm nor the destructor releases it
    // in the runtime.
    borrowed = 1;
    return rc;
}

int16_t CFormObject::DetachForm() {
    // Stays -1 when the form is neither borrowed nor attached, and then nothing below is reset.
    int16_t rc = -1;
    if (borrowed) {
        rc = 0;
    } else if (runtimeHandle) {
        rc = KVDETACHFORM(runtimeHandle);
    }
    // If KVDETACHFORM fails, the handle and name are kept, so the detach can be tried again.
    if (rc >= 0) {
        formWindow = 0;
        formName.clear();
        borrowed = 0;
        runtimeHandle = 0;
    }
    return rc;
}

int16_t CFormObject::ClearForm() { return runtimeHandle ? KVCLEARFORM(runtimeHandle) : kErrMissing; }
int16_t CFormObject::SetCurrentForm() { return runtimeHandle ? KVSETCURRENTFORM(runtimeHandle) : -1; }

int16_t CFormObject::AttachControl(const char* binding, int16_t kind, uint16_t window, uint16_t windowWord) {
    (void)windowWord;
    return runtimeHandle ? KVATTACHCONTROL(runtimeHandle, binding, kind, window, 0, 0) : -1;
}

int16_t CFormObject::DetachControl(const char* controlName) {
    return runtimeHandle ? KVDETACHCONTROL(runtimeHandle, controlName) : -1;
}

int16_t CFormObject::BindInOut(const char* controls, const char* streams) {
    // KVBINDINOUT is given the application handle and no form, so this form has to be made current
    // first.
    SetCurrentForm();
    return KVBINDINOUT(GetRuntimeAppHandle(), controls, streams);
}

int16_t CFormObject::CreateObject(CDataObject* parent, const char* name, const char* templatePath,
                                  const TwipsRect* layout) {
    if (object) return kErrAlreadyOpen;
    if (!parent) return kErrMissing;
    PrsLayoutValue rect = Layout(layout ? *layout : kDefaultFormLayout);
    reference = reinterpret_cast<intptr_t>(parent);
    PrsObPtr source = nullptr;
    // The template is optional: if it can't be located under the parent, the form is created
    // without a source instead of failing.
    if (templatePath && PRSLOCATEOBJECT(parent->object, templatePath, &source) < 0) source = nullptr;
    PrsObPtr created = nullptr;
    int16_t rc = PRSCREATEOBJECT(parent->object, name, classId, &rect, 0, source, &created);
    if (rc >= 0) {
        object = created;
        // The detail section is added at once because CControlObject::Attach searches for controls
        // beneath it.
        rc = AddSection(kSectionDetail, 0, true, layout);
    }
    SetEventHandler(&CDataObject::EventProc, this, kRegForm);
    return rc;
}

int16_t CFormObject::LocateObject(CDataObject* parent, const char* path) {
    if (object || !parent) return kErrMissing;
    PrsObPtr found = nullptr;
    int16_t rc = PRSLOCATEOBJECT(parent->object, path, &found);
    if (rc >= 0) {
        object = found;
        SetEventHandler(&CDataObject::EventProc, this, kRegForm);
    }
    return rc;
}

int16_t CFormObject::AddSection(int16_t base, int16_t offset, bool add, const TwipsRect* layout) {
    if (!object) return kErrAlreadyOpen;
    TwipsRect r = layout ? *layout : kDefaultFormLayout;
    // A section takes only width and height from the layout; its position is always the origin.
    r.x = r.y = 0;
    PrsLayoutValue rect = Layout(r);
    // The id is base plus or minus offset: base 10 with offset 2 gives 12 when add is true and 8
    // when it is false. GetChildHandle must use the same formula to find the section again.
    int16_t id = static_cast<int16_t>(add ? base + offset : base - offset);
    Section* entry = nullptr;
    for (Section& s : sections)
        if (s.id == id) entry = &s;
    if (entry && entry->object) return kErrMissing;
    PrsObPtr section = nullptr;
    // A section the store refuses leaves the form as it was.
    if (PRSCREATEOBJECT(object, nullptr, kClassSection, &rect, 0, nullptr, &section) < 0) return 0;
    // An entry whose object is null is filled in place, which keeps one entry per id. The pointer
    // into the vector is taken after push_back, since growth can move the elements.
    if (!entry) {
        sections.push_back({id, nullptr});
        entry = &sections.back();
    }
    entry->object = section;
    PRSSETPROPERTY(section, 0, 0, "ChildID", 0, &id);
    return 0;
}

// Returns null for an id that was never added.
PrsObPtr CFormObject::GetChildHandle(int16_t base, int16_t offset, bool add) const {
    int16_t id = static_cast<int16_t>(add ? base + offset : base - offset);
    for (const Section& s : sections)
        if (s.id == id) return s.object;
    return nullptr;
}

int16_t CFormObject::CreateControlObject(const char* controlName, uint16_t controlClass, const TwipsRect* layout,
                                         const char* binding, int16_t sectionId, CDataObject* parent, PrsObPtr* out) {
    if (!object) return kErrMissing;
    // The parent is chosen in rising priority: the form itself, then the section with a matching
    // id, then an explicit parent. An unknown section id therefore puts the control directly on
    // the form.
    PrsObPtr under = object;
    for (const Section& s : sections)
        if (s.id == sectionId) {
            under = s.object;
            break;
        }
    if (parent) under = parent->object;
    PrsLayoutValue rect = Layout(layout ? *layout : kDefaultControlLayout);
    PrsObPtr created = nullptr;
    int16_t rc = PRSCREATEOBJECT(under, controlName, controlClass, &rect, 0, nullptr, &created);
    // Written even when creation fails, because CControlObject::Create tests this pointer rather
    // than the result code.
    if (out) *out = created;
    if (rc >= 0 && binding) PRSSETPROPERTY(created, 0, 0, "BindList", 0, binding);
    return rc;
}

int16_t CFormObject::LoadForm(uint16_t parentWindow, uint32_t loadFlags) {
    if (!object) return kErrMissing;
    return PRSLOADFORM(object, parentWindow, loadFlags);
}

int16_t CFormObject::UnloadForm() {
    if (!object) return kErrMissing;
    // Without both a runtime handle and the window flag there is nothing to unload, and the call
    // still returns 0.
    if (runtimeHandle && (flags & kFlagWindow)) {
        PRSUNLOADFORM(object);
        // The handler is removed after the unload, so events raised during it can still reach this
        // object.
        SetEventHandler(nullptr, nullptr, 0);
    }
    return 0;
}

int16_t CFormObject::DeleteObject() {
    if (!object) return kErrMissing;
    if (PRSDELETEOBJECT(object) >= 0) sections.clear();
    // Both handles are dropped whatever the delete returns, so a second call gives kErrMissing.
    runtimeHandle = 0;
    object = nullptr;
    return 0;
}

// ---------------------------------------------------------------- controls

CControlObject::~CControlObject() {
    // A control whose window still exists stays as it is.
    Detach();
}

void CControlObject::OnEvent(int16_t event, int32_t registration, KVGENEVENT* record) {
    CDataObject::OnEvent(event, registration, record);
    int32_t first = record ? Value(record->argument1) : 0;
    int32_t second = record ? Value(record->argument2) : 0;
    // The casts keep the sign: a word of 0xFFFF becomes -1.
    auto lo = [](int32_t v) { return static_cast<int16_t>(v & 0xFFFF); };
    auto hi = [](int32_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); };
    switch (event) {
    case 7001:
        OnEnterObject();
        break;
    case 7002:
        OnLeaveObject();
        break;
    case 7003:
        // The first argument packs two words and the second uses its low word. For example,
        // 0x00C80064 in the first is passed on as 100, then 200.
        OnClicked(lo(second), lo(first), hi(first));
        break;
    case 7004:
        OnDblClicked(lo(second), lo(first), hi(first));
        break;
    case 7005:
        OnEvent7005(lo(second), lo(first), hi(first));
        break;
    case 7006:
        OnEvent7006(lo(second), lo(first), hi(first));
        break;
    case 7007:
        // Key events pass the first argument whole, not split into words.
        OnKeyDown(lo(second), first);
        break;
    case 7008:
        OnKeyUp(lo(second), first);
        break;
    case 7009:
        OnChar(lo(second), first);
        break;
    case 7010:
        OnEvent7010();
        break;
    default:
        break;
    }
}

int16_t CControlObject::Attach(CFormObject* form, const char* controlName) {
    if (!form) return kErrAlreadyOpen;
    if (flags & kFlagLocated) return kErrMissing;
    PrsObPtr found = nullptr;
    int16_t rc = PRSLOCATEOBJECT(form->GetChildHandle(kSectionDetail, 0, true), controlName, &found);
    if (rc >= 0 && found) {
        object = found;
        // This flag blocks a second Attach and tells Detach that there is something to release.
        flags |= kFlagLocated;
        SetEventHandler(&CDataObject::EventProc, this, 0);
    } else {
        object = nullptr;
    }
    intptr_t handle = 0;
    // The runtime handle is looked up by name even if the object was not found, and its outcome
    // does not affect the returned code.
    KVGETHANDLE(GetRuntimeAppHandle(), controlName, &handle, kHandleControl);
    runtimeHandle = static_cast<RtHandle>(handle);
    return rc;
}

int16_t CControlObject::Detach() {
    // Create sets this flag, so controls made through it are refused here, also when the
    // destructor calls.
    if (flags & kFlagWindow) return kErrWindowPresent;
    if (!(flags & kFlagLocated)) return 0;
    // The handler is removed while object is still set; the pointer is cleared only afterwards.
    SetEventHandler(nullptr, nullptr, 0);
    flags &= ~kFlagLocated;
    object = nullptr;
    runtimeHandle = 0;
    return 0;
}

int16_t CControlObject::Create(CFormObject* form, const char* controlName, uint16_t controlClass,
                               const TwipsRect* layout, const char* binding, int16_t sectionId, CDataObject* parent) {
    if (!form) return kErrMissing;
    if (object) return kErrAlreadyOpen;
    int16_t rc = form->CreateControlObject(controlName, controlClass, layout, binding, sectionId, parent, &object);
    // Follows the pointer filled in by CreateControlObject, and from then on Detach leaves this
    // control alone.
    if (object) flags |= kFlagWindow;
    return rc;
}

void CGridControlObject::OnEvent(int16_t event, int32_t registration, KVGENEVENT* record) {
    // The base switch acts on 7001 to 7010 and this one on 7024 to 7042, so no event is handled by
    // both.
    CControlObject::OnEvent(event, registration, record);
    int32_t first = record ? Value(record->argument1) : 0;
    // Grid events take their second value from the auxiliary field, not from argument2 as the base
    // class does.
    int32_t aux = record ? Value(record->auxiliary) : 0;
    switch (event) {
    case 7024:
        OnGridButtonClicked(aux, first);
        break;
    case 7025:
        OnGridColChange();
        break;
    case 7026:
        OnGridDataChange(aux, first);
        break;
    case 7027:
        OnGridEnterCell(aux, first);
        break;
    case 7028:
        OnGridEnterEdit(aux, first);
        break;
    case 7029:
        OnGridEnterRow(aux, first);
        break;
    case 7030:
        OnGridExitNext();
        break;
    case 7031:
        OnGridExitPrev();
        break;
    case 7032:
        OnGridLeaveCell(aux, first);
        break;
    case 7033:
        OnGridLeaveRow(aux, first);
        break;
    case 7034:
        OnGridRbDblClick(aux, first);
        break;
    case 7035:
        OnGridRbDown(aux, first);
        break;
    case 7036:
        OnGridRbUp(aux, first);
        break;
    case 7037:
        OnGridRowUnDo(aux);
        break;
    case 7038:
        OnGridSelection();
        break;
    case 7039:
        OnGridViewChange();
        break;
    case 7040:
        // The argument order is reversed here compared with the other two-argument grid handlers.
        OnListSelChange(first, aux);
        break;
    case 7041:
        OnComboEditChange();
        break;
    case 7042:
        OnComboDropList();
        break;
    default:
        break;
    }
}

}  // namespace narvel
