// KVGETHANDLE: the handles and values lent to programs, from the ODBC layer's
// handles to the objects that a reference names.
#include <algorithm>
#include <cstring>

#include "application.h"
#include "db_global.h"
#include "entry_layer.h"
#include "guarded_memory.h"
#include "kv/rt_errors.h"
#include "kvlib/database.h"
#include "object_reference.h"
#include "win/kernel.h"

// Answers one value, selected by kind, in a single integer: a memory counter, the application's
// flags, an ODBC handle, a window or an object handle. The caller's value is zeroed first and
// written only at the end, so a failed lookup leaves 0 in it. The database kinds go through the
// application's CDbGlobal, and a kind without a case of its own is resolved as an object name.
// Codes are returned directly, without ApiReturn.
KV_EXPORT int16_t KVGETHANDLE(RtHandle handle, const char* name, intptr_t* value, int16_t kind) try {
    if (value) *value = 0;
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleExecute;
    intptr_t out = 0;
    CDbGlobal* global = DbGlobalOf(*app);
    switch (kind) {
    case kDbHandleFreeMemory:
        out = static_cast<intptr_t>(GetFreeSpace(0));
        break;
    case kDbHandleRuntimeFlags:
        out = static_cast<intptr_t>(app->runtimeFlags);
        break;
    case kDbHandleAllocatedBytes:
    case kDbHandleAllocatorErrors:
    case kDbHandleFreeMemoryNow: {
        // One snapshot serves the allocator's counters; the free-memory kind ignores it and asks
        // the system.
        MemCounters counters{};
        MemStatsSnapshot(&counters);
        out = kind == kDbHandleAllocatedBytes    ? counters.liveBytes
              : kind == kDbHandleAllocatorErrors ? counters.errors
                                                 : static_cast<intptr_t>(GetFreeSpace(0));
        break;
    }
    case kDbHandleConnection: {
        CDbConnection* connection = global->FindConnection(name);
        if (!connection) return kDbErrHandleNotFound;
        out = reinterpret_cast<intptr_t>(connection->hdbc);
        break;
    }
    case kDbHandleCapabilities: {
        CDbConnection* connection = global->FindConnection(name);
        if (!connection) return kDbErrHandleNotFound;
        out = static_cast<intptr_t>(connection->Capabilities());
        break;
    }
    case kDbHandleEnvironment:
        // The environment handle is lent only once its flag is set; until then the answer is not
        // found.
        if (!(global->flags & kDbFlagEnvironment)) return kDbErrHandleNotFound;
        out = reinterpret_cast<intptr_t>(global->environment);
        break;
    case kDbHandleQuoteChars: {
        CDbConnection* connection = global->FindConnection(name);
        // Unlike the other connection kinds, a missing connection is no error here: the value
        // stays 0 and the code is kRtOk.
        if (connection) {
            uint32_t packed = 0;
            const char* quote = connection->identifierQuote.c_str();
            // Copies at most four characters into a zeroed integer, without a terminator. On
            // little-endian Windows a single double quote (0x22) gives 34, and "[]" gives 0x5D5B.
            std::memcpy(&packed, quote, std::min<size_t>(std::strlen(quote), sizeof packed));
            out = static_cast<intptr_t>(packed);
        }
        break;
    }
    case kDbHandleFormWindow: {
        CRtFormBase* form = app->FindForm(name);
        if (!form) return kDbErrHandleNotFound;
        out = static_cast<intptr_t>(form->Window());
        break;
    }
    default: {
        CRtObject* object = ObjRefResolveName(*app, name, kind);
        if (!object) return kDbErrHandleNotFound;
        // The same lookup serves both answers; only the column-window kind gives the window, the
        // rest give the object's handle.
        out = kind == kDbHandleColumnWindow ? static_cast<intptr_t>(object->Window())
                                            : static_cast<intptr_t>(object->handle);
        break;
    }
    }
    if (value) *value = out;
    return kRtOk;
} catch (...) {
    return kDbErrHandleNotFound;
}
