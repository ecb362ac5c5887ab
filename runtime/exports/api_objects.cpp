// Entry points over run-time objects in general: KVGETNAME, the custom
// properties that no class implements, and KVDESTROYOBJECT.
#include <cstring>
#include <string>

#include "application.h"
#include "entry_layer.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "kvlib/objects.h"
#include "object_reference.h"

namespace {
// These exports reach an object either by walking the application's forms and controls for a
// window, or by resolving a reference with ObjRefResolveName, and then read its name or call its
// virtual methods. KVGETNAME needs a buffer of at least kMinNameBuffer for every kind and a larger
// one for controls, because their names are prefixed with the form's. Lookup failures have codes
// of their own, apart from KVDESTROYOBJECT, which answers kRtOk in every case.
constexpr int16_t kMinNameBuffer = kMaxObjectName + 1;
constexpr int16_t kMinControlNameBuffer = 2 * kMaxObjectName + 1;

// Copies `text` into the caller's buffer, never beyond its size.
void CopyName(char* buffer, int16_t size, const std::string& text) { StrCopyN(buffer, text.c_str(), size); }

// Walks the forms until one has this window; `position` holds the place in the walk between calls,
// and the first match ends it.
int16_t FormNameById(CRtApplication& app, HWND id, char* buffer, int16_t size) {
    std::string position;
    while (CRtObject* form = app.forms.NextAt(&position)) {
        if (form->Window() == id) {
            CopyName(buffer, size, form->name);
            return kRtOk;
        }
    }
    return kRtErrFormNotFound;
}

int16_t ControlNameById(CRtApplication& app, HWND id, char* buffer, int16_t size) {
    std::string formPosition;
    while (CRtObject* object = app.forms.NextAt(&formPosition)) {
        auto* form = static_cast<CRtFormBase*>(object);
        // Declared inside the outer loop so that each form's controls are walked from the start;
        // the place among the forms is kept separately in formPosition.
        std::string position;
        while (CRtObject* control = form->controls.NextAt(&position)) {
            if (control->Window() == id) {
                // The name comes back qualified, for example "Orders:Name".
                CopyName(buffer, size, std::string(form->name) + ":" + control->name);
                return kRtOk;
            }
        }
    }
    return kRtErrControlNotFound;
}
}  // namespace

KV_EXPORT int16_t KVGETNAME(RtHandle handle, char* buffer, int16_t size, int16_t kind, int32_t id) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleGetName;
    if (!buffer || size < kMinNameBuffer) return ApiReturn(app, kRtErrGetNameShort);
    // Stays within the buffer, since the size test above guarantees at least one byte more than is
    // cleared.
    std::memset(buffer, 0, kMaxObjectName);
    // Windows are compared by the low 16 bits of the id. The stream case below uses the whole id,
    // as a handle.
    HWND window = LOWORD(static_cast<uint32_t>(id));
    switch (kind) {
    case kRtKindForm:
        return FormNameById(*app, window, buffer, size);
    case kRtKindControl:
        if (size < kMinControlNameBuffer) return kRtErrGetNameControlShort;
        return ControlNameById(*app, window, buffer, size);
    case kRtKindStream: {
        CRtObject* stream = RtStreamFromHandle(id);
        if (!stream) return kRtErrBadHandleGetNameStream;
        CopyName(buffer, size, stream->name);
        return kRtOk;
    }
    default:
        return kRtErrGetNameKind;
    }
} catch (...) {
    return kRtErrGetNameKind;
}

KV_EXPORT int16_t KVSETCUSTOMPROP(RtHandle handle, const char* name, int16_t v1, int16_t v2, int16_t v3, int16_t v4,
                                  int16_t v5, int16_t kind) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleSetCustomProp;
    CRtObject* object = ObjRefResolveName(*app, name, kind);
    if (!object) return ApiReturn(app, kRtErrCustomPropNotSet);
    // The five values are handed on unread; their meaning belongs to the object's class.
    return ApiReturn(app, object->SetCustomProp(v1, v2, v3, v4, v5));
} catch (...) {
    return kRtErrCustomPropNotSet;
}

KV_EXPORT int16_t KVGETCUSTOMPROP(RtHandle handle, const char* name, int16_t id, char* text, int16_t size,
                                  int32_t* outLong, int16_t kind) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleGetCustomProp;
    // Both outputs are cleared before the lookup, so a caller that ignores the error code finds an
    // empty text and 0 and not stale data.
    if (text && size > 0) text[0] = '\0';
    if (outLong) *outLong = 0;
    CRtObject* object = ObjRefResolveName(*app, name, kind);
    if (!object) return ApiReturn(app, kRtErrCustomPropNotRead);
    return ApiReturn(app, object->GetCustomProp(id, text, size, outLong));
} catch (...) {
    return kRtErrCustomPropNotRead;
}

KV_EXPORT int16_t KVDESTROYOBJECT(RtObjectRef handle, int16_t kind) try {
    // A handle that names nothing is passed over, so the caller cannot tell from the answer
    // whether an object was destroyed.
    if (CRtObject* object = RtObjectFromHandle(handle, kind)) object->Destroy();
    return kRtOk;
} catch (...) {
    return kRtOk;
}
