// Entry points of the ODBC layer: attach and detach, transactions, modes,
// options, date formats and the diagnostics handed out by KVGETERROR.
#include <cstring>
#include <string>

#include "application.h"
#include "db_global.h"
#include "entry_layer.h"
#include "guarded_memory.h"
#include "kv/rt_errors.h"
#include "kvlib/database.h"
#include "win/kernel.h"

namespace {
constexpr int16_t kTraceLevelAttach = 2;
constexpr const char kTraceAttach[] = "Attach Database ";
constexpr const char kTraceDetach[] = "Detach Database ";

// A std::string must not be built from a null pointer, so a missing name becomes an empty text.
std::string Text(const char* s) { return s ? s : ""; }
}  // namespace

KV_EXPORT int16_t KVATTACHDATABASE(RtHandle handle, const char* name, const char* source, const char* user,
                                   const char* password, int16_t mode, char* completed, int16_t size,
                                   DbOdbcHandle* hdbc, uint16_t window) {
    // 0 stands for the calling task's application.
    CRtApplication* app = RtAppFromHandle(handle == 0 ? RtFindTaskApp(nullptr) : handle);
    // The application is found outside the try block, since ApiReturn needs it for the normal
    // result as well as for one made from an exception.
    if (!app) return kRtErrBadHandleAttachDatabase;
    int16_t rc;
    try {
        if (app->traceLevel >= kTraceLevelAttach) RtTrace(*app, kTraceLevelAttach, (kTraceAttach + Text(name)).c_str());
        rc = DbGlobalOf(*app)->Connect(name, source, user, password, mode, completed, size, hdbc, window);
        // The current object is set only on failure here, while KVDETACHDATABASE sets it before
        // its attempt.
        if (rc < 0) {
            // The error box and the trace show where it failed, never a password.
            std::string info = Text(name) + " , " + DbMaskPasswords(source);
            TextBufSet(&app->currentObject, info.c_str());
        }
    } catch (...) {
        rc = kDbErrNoConnectionMemory;
    }
    return ApiReturn(app, rc);
}

// Unlike attach, this takes no 0 for the calling task's application, and it returns the code of
// Disconnect directly, without ApiReturn.
KV_EXPORT int16_t KVDETACHDATABASE(RtHandle handle, const char* name) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleDetachDatabase;
    TextBufSet(&app->currentObject, name ? name : "");
    if (app->traceLevel >= kTraceLevelAttach) RtTrace(*app, kTraceLevelAttach, (kTraceDetach + Text(name)).c_str());
    return DbGlobalOf(*app)->Disconnect(name);
} catch (...) {
    return kDbErrFreeConnect;
}

// An exception is turned into kDbErrTransact and then goes through ApiReturn like a failure Commit
// reports itself, so the caller sees one kind of result. Rollback works the same way with the same
// code.
KV_EXPORT int16_t KVCOMMITWORK(RtHandle handle, const char* name) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleCommitWork;
    int16_t rc;
    try {
        rc = DbGlobalOf(*app)->Commit(name);
    } catch (...) {
        rc = kDbErrTransact;
    }
    return ApiReturn(app, rc);
}

KV_EXPORT int16_t KVROLLBACKWORK(RtHandle handle, const char* name) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleRollbackWork;
    int16_t rc;
    try {
        rc = DbGlobalOf(*app)->Rollback(name);
    } catch (...) {
        rc = kDbErrTransact;
    }
    return ApiReturn(app, rc);
}

// Shares its bad handle code with KVSETDBMODE and KVSETCONNECTOPTION, so that code alone does not
// tell which of the three calls failed.
KV_EXPORT int16_t KVSETDATEFORMAT(RtHandle handle, const char* name, const char* display, const char* driver) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleSetDbOption;
    int16_t rc;
    try {
        rc = DbGlobalOf(*app)->SetDateFormat(name, display, driver);
    } catch (...) {
        rc = kDbErrSetDateFormatName;
    }
    return ApiReturn(app, rc);
}

KV_EXPORT int16_t KVSETDBMODE(RtHandle handle, const char* name, uint32_t mode) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleSetDbOption;
    int16_t rc;
    try {
        rc = DbGlobalOf(*app)->SetMode(name, mode);
    } catch (...) {
        rc = kDbErrOdbcCall;
    }
    return ApiReturn(app, rc);
}

KV_EXPORT int16_t KVSETCONNECTOPTION(RtHandle handle, const char* name, int16_t option, int32_t value,
                                     const char* text) {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleSetDbOption;
    int16_t rc;
    try {
        // A text option travels as its address, as the driver manager expects.
        SQLULEN param = text ? reinterpret_cast<SQLULEN>(text) : static_cast<SQLULEN>(static_cast<uint32_t>(value));
        rc = DbGlobalOf(*app)->SetConnectOption(name, option, param);
    } catch (...) {
        rc = kDbErrOdbcCall;
    }
    return ApiReturn(app, rc);
}

// Each call takes one waiting record and returns 1, so a caller can repeat it as long as it gets
// 1. When none is left it returns kRtOk and fills the record with the application's state and the
// error count instead.
KV_EXPORT int16_t KVGETERROR(RtHandle handle, CDbErrorRecord* record) try {
    // Set before the handle is checked, so with a bad handle this is the one field written.
    if (record) record->InterfaceVersion = kRtInterfaceVersion;
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleGetError;
    CDbGlobal* global = DbGlobalOf(*app);
    if (global->PopError(record) == 1) return 1;
    if (record) {
        // Clearing wipes the version set at the top too, which is why it is written again below,
        // this time from the application.
        std::memset(record, 0, sizeof *record);
        record->MajorState = app->majorState;
        record->MinorState = app->minorState;
        record->ErrorCount = global->errorCount;
        record->InterfaceVersion = app->interfaceVersion;
    }
    return kRtOk;
} catch (...) {
    return kRtOk;
}
