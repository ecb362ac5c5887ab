// Handle lookups of the entry points and the common return.
#include "entry_layer.h"

#include <string>

#include "application.h"
#include "kvcommon/screen_dpi.h"
#include "rt_registry.h"
#include "win/kernel.h"

// The flag is set before the work, so a nested call returns at once. The application and stream
// lookups call this before they look at the handle, so even a bad handle triggers it.
void RtFirstUse() {
    static bool done = false;
    if (done) return;
    done = true;
    ReadScreenDpi();
}

CRtApplication* RtAppFromHandle(int64_t handle) {
    RtFirstUse();
    CRtObject* object = RtHandleLookup(handle, kKindApplication);
    // The handle must name an application and belong to the calling task. Both tests come before
    // the object is touched, so a refused handle leaves its current-object text alone.
    if (!object || RtHandleTask(static_cast<RtHandle>(handle)) != GetCurrentTask()) return nullptr;
    auto* app = static_cast<CRtApplication*>(object);
    if (app->CheckTask() != 0) return nullptr;
    TextBufSet(&app->currentObject, "");
    return app;
}

CRtObject* RtStreamFromHandle(int64_t handle) {
    RtFirstUse();
    CRtObject* stream = RtHandleLookup(handle, kKindStream);
    if (!stream) return nullptr;
    if (CRtApplication* app = stream->owner) {
        TextBufSet(&app->currentObject, stream->name);
        // A stream without a form leaves the previous current form in place. RtReportError later
        // uses that form's window as the owner of its box.
        if (CRtFormBase* form = stream->Form()) app->currentForm = form;
    }
    return stream;
}

// Unlike the stream lookup, this leaves currentForm as it was.
CRtFormBase* RtFormFromHandle(int64_t handle) {
    CRtObject* form = RtHandleLookup(handle, kKindForm);
    if (!form) return nullptr;
    if (CRtApplication* app = form->owner) TextBufSet(&app->currentObject, form->name);
    return static_cast<CRtFormBase*>(form);
}

// `out` may be null. Otherwise it is written even when the task has no application, and then
// receives null.
RtHandle RtFindTaskApp(CRtApplication** out) {
    auto* app = static_cast<CRtApplication*>(RtHandleFindTaskApp(GetCurrentTask()));
    if (out) *out = app;
    return app ? app->handle : 0;
}

// The side effects of the chosen lookup come along: a form or stream becomes the current object
// and an application has its text cleared, while a control changes nothing.
CRtObject* RtObjectFromHandle(RtObjectRef handle, int32_t kind) {
    switch (kind) {
    case kRtKindForm:
        return RtFormFromHandle(handle);
    case kRtKindStream:
        return RtStreamFromHandle(handle);
    case kRtKindApplication:
        return RtAppFromHandle(handle);
    case kRtKindControl: {
        // Only the address of a live control is taken for one: any other value
        // is never read through.
        auto* address = reinterpret_cast<const void*>(handle);
        if (!address || !RtLiveControlContains(address)) return nullptr;
        auto* control = const_cast<CRtObject*>(static_cast<const CRtObject*>(address));
        // Being in the live-control table is not enough; the object's own kind must agree as well.
        return control->IsKind(kKindControl) ? control : nullptr;
    }
    default:
        return nullptr;
    }
}

namespace {
constexpr int16_t kReturnTraceLevel = 9;
}  // namespace

int16_t ApiReturn(CRtApplication* app, int16_t code) {
    if (!app) return code;
    // The trace comes before the report, so it shows the original code even when Cancel then
    // replaces it.
    if (app->traceLevel > 8) {
        std::string line = " ----  return = " + std::to_string(code);
        RtTrace(*app, kReturnTraceLevel, line.c_str());
    }
    // Only negative codes are reported. The report reads currentObject, so the text may be cleared
    // only after it.
    if (code < 0) code = RtReportError(app, code);
    app->majorState += 1;
    app->minorState = 0;
    if (app->currentObject.length != 0) TextBufSet(&app->currentObject, "");
    return code;
}
