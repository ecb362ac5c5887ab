// Entry points of the application object: version check, connect and
// disconnect, references, modes, environment block and status window.
#include <cstring>
#include <new>

#include "application.h"
#include "entry_layer.h"
#include "kv/rt_errors.h"
#include "kvcommon/named_timers.h"
#include "kvlib/app.h"
#include "trace_writer.h"
#include "win/kernel.h"

namespace {
constexpr const char kVersionText[] = "Orvanta QOR Version Mismatch";
constexpr const char kVersionCaption[] = "Orvanta ZUB Error";
constexpr const char kDisconnected[] = "Application disconnected";

// The trace line is written first because it needs the application that Destroy ends.
void DestroyApp(CRtApplication* app) {
    if (app->traceLevel > 0) RtTrace(*app, 1, kDisconnected);
    app->Destroy();
}
}  // namespace

// Only an exact match passes; a newer version is refused like an older one, with a message box
// before the error is returned.
KV_EXPORT int16_t KVCHECKVERSION(int16_t version) {
    if (version == kRtInterfaceVersion) return kRtOk;
    MessageBox(0, kVersionText, kVersionCaption, MB_OK | MB_ICONSTOP);
    return kRtErrVersionMismatch;
}

KV_EXPORT int16_t KVCONNECT(RtHandle* handle, int32_t* version) try {
    // Both results are set before anything can fail, so after an exception the caller still finds
    // a handle of 0 and the library's version.
    if (handle) *handle = 0;
    if (version) *version = kRtLibraryVersion;
    RtFirstUse();
    RtHandle created = 0;
    int16_t rc = AppCreateForTask(&created);
    if (handle) *handle = created;
    if (rc >= 0) {
        CRtApplication* app = RtAppFromHandle(created);
        if (!app) return kRtErrBadAppHandle;
        // The design mode is held twice, in the block callers can read and in the application
        // itself, and both must be set together, as KVSETAPPENV does.
        app->env.DesignMode = 1;
        app->designMode = 1;
    }
    return rc;
} catch (...) {
    return kRtErrAppAlloc;
}

KV_EXPORT int16_t KVDISCONNECT(RtHandle handle) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleDisconnect;
    // The debug window's store goes with the application: the report is kept
    // where the user can still read it.
    KeepTimerReport(*app, NamedTimerLines());
    NamedTimerReport(nullptr);
    NamedTimerTableFree();
    DestroyApp(app);
    return kRtOk;
} catch (...) {
    return kRtOk;
}

// Creates the application if the calling task has none, then looks it up again to get its pointer.
// The result is the new count, or 0 when there is no application to count on.
KV_EXPORT int32_t KVADDREF() try {
    CRtApplication* app = nullptr;
    if (RtFindTaskApp(&app) == 0) {
        RtHandle created = 0;
        AppCreateForTask(&created);
        RtFindTaskApp(&app);
    }
    if (!app) return 0;
    return ++app->refs;
} catch (...) {
    return 0;
}

KV_EXPORT int32_t KVREMOVEREF() try {
    CRtApplication* app = nullptr;
    if (RtFindTaskApp(&app) == 0) return 0;
    // With 2 references the call returns 1 and the application lives on; with 1 the count falls to
    // 0 and it is destroyed.
    if (--app->refs > 0) return app->refs;
    DestroyApp(app);
    return 0;
} catch (...) {
    return 0;
}

KV_EXPORT RtHandle KVGETAPPHAND() { return RtFindTaskApp(nullptr); }

KV_EXPORT int16_t KVSETAPPMODE(RtHandle handle, const char* projectFile, int16_t mode) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadAppHandle;
    return app->SetMode(projectFile, mode);
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVGETAPPMODE(RtHandle handle, int16_t* mode) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadAppHandle;
    if (mode) *mode = app->GetMode();
    return kRtOk;
}

// Hands out the live block, not a copy, so the pointer is valid only as long as the application.
// KVGETAPPENV is the way to a copy.
KV_EXPORT AppEnvBlock* KVGETAPPENVPTR(RtHandle handle) {
    CRtApplication* app = RtAppFromHandle(handle);
    return app ? &app->env : nullptr;
}

KV_EXPORT int16_t KVGETAPPENV(RtHandle handle, AppEnvBlock* destination) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleGetAppEnv;
    if (destination) std::memcpy(destination, &app->env, sizeof app->env);
    return kRtOk;
}

KV_EXPORT int16_t KVSETAPPENV(RtHandle handle, const AppEnvBlock* source) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleExecute;
    // The source may be the very block KVGETAPPENVPTR handed out, and memmove allows such an
    // overlap where memcpy does not.
    if (source) std::memmove(&app->env, source, sizeof app->env);
    // The caller's block may carry another handle, so the application's own is put back, and its
    // separate design mode is brought in line with the block.
    app->env.AppHandle = app->handle;
    app->designMode = app->env.DesignMode;
    return kRtOk;
}

KV_EXPORT int16_t KVSETSTATUSWND(RtHandle handle, uint16_t window) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleDetachForm;
    app->env.StatusWindow = window;
    return kRtOk;
}

KV_EXPORT int16_t KVVERIFYHANDLE(RtHandle stream) { return RtStreamFromHandle(stream) ? kRtOk : kRtErrBadStreamHandle; }
