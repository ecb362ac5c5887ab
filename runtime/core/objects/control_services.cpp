// The tables of the control binding's and the action lists' services and the
// host's run mode.
#include "control_services.h"

#include "application.h"
#include "rt_registry.h"

namespace {
// A provider that fills hostGetMode has to report these same two values, because KVDELETEOBJECTS
// compares the answer with 1.
constexpr int16_t kHostDesignMode = 1;
constexpr int16_t kHostRunMode = 2;
}  // namespace

RtControlServices& ControlServices() {
    static RtControlServices services;
    return services;
}

RtActionServices& ActionServices() {
    static RtActionServices services;
    return services;
}

// The slot is compared as a CRtObject address, so `object` must be the address of that base, as
// KVEXECACTLIST passes it. A handle that now names another object also gives false.
bool RtStillRegistered(RtHandle handle, const char* kind, const void* object) {
    return handle != 0 && static_cast<const void*>(RtHandleLookup(handle, kind)) == object;
}

int16_t HostGetMode(CRtApplication& app) {
    if (ControlServices().hostGetMode) return ControlServices().hostGetMode(app);
    return app.designMode ? kHostDesignMode : kHostRunMode;
}

int16_t ControlReadPropertyValue(void* hostRecord, int32_t offset, intptr_t* out, int16_t event) {
    if (!out) return 0;
    *out = 0;
    // *out is already 0 here, so a caller that ignores the result reads "no action" on each early
    // return.
    if (!hostRecord || offset < 0 || !ControlServices().readPropertyValue) return 0;
    ControlServices().readPropertyValue(hostRecord, offset, out, event);
    return 0;
}
