// The exports of property-set handles: allocating, freeing and enumerating
// sets, the checks that need only a handle, and the fatal error box.
#include <cstring>
#include <new>
#include <string>

#include "api_return.h"
#include "dictionary.h"
#include "kvcommon/error_box.h"
#include "kvcommon/named_timers.h"
#include "kvcommon/obj_handles.h"
#include "kvcommon/object_names.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "win/kernel.h"

namespace {

// Creates, counts and frees property sets. Allocation turns the name into a fixed-size key,
// registers a new PrsDb under it and joins it to the UserContext shared by the application's sets;
// later calls find the set again through its handle. The context's userCount rises with each
// allocation and falls with each free, which decides when the shared clipboard goes.
constexpr const char kFatalCaption[] = "Fatal Error";
constexpr const char kFatalPrefix[] = "\n Unrecoverable Error - ";
constexpr size_t kFatalTextLimit = 98;

// The set's name: trimmed, an identifier without inner blanks, upper-cased.
bool MakeSetName(const char* name, char* key) {
    if (!name) return false;
    std::string text(name);
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    // Only blanks are trimmed, not tabs. For "  Main " the first kept index is 2 and the last 5,
    // so 5 - 2 + 1 = 4 characters remain and the key becomes "MAIN".
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (IsValidObjectIdentifier(text.c_str(), 1) < 0) return false;
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The whole array is copied into the set later, so the bytes behind the name must be defined.
    // A longer name is cut to kObjectNameSize - 1 characters and keeps its terminating zero.
    std::memset(key, 0, kObjectNameSize);
    std::memcpy(key, text.data(), text.size() < kObjectNameSize ? text.size() : kObjectNameSize - 1);
    return true;
}

}  // namespace

KV_EXPORT int16_t PRSALLOCHANDLE(RtHandle app, const char* name, HPRS* handle) {
    try {
        if (handle) *handle = 0;
        char key[kObjectNameSize];
        if (!MakeSetName(name, key)) return kPrsErrBadSetName;
        auto* db = new (std::nothrow) PrsDb(app);
        if (!db) return kPrsErrNoMemory;
        std::memcpy(db->objectName, key, sizeof key);
        // This comes before the context is touched, so a refused set can simply be deleted without
        // correcting userCount.
        if (!db->Register()) {
            delete db;
            return kPrsErrNotRegistered;
        }
        UserContext* context = db->Dictionary();
        if (!context) {
            context = new UserContext;
            // Only the set that creates the context supplies its tracer; later sets find the
            // context in place and just raise the count.
            context->tracer = db->owner;
            db->SetUserContext(context);
        }
        ++context->userCount;
        if (handle) *handle = db->handle;
        return 0;
    } catch (...) {
        return kPrsErrNoMemory;
    }
}

KV_EXPORT int16_t PRSFREEHANDLE(HPRS handle) {
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleFree;
    if (UserContext* context = db->Dictionary()) {
        --context->userCount;
        // The context is reached through the set, so this must precede the delete of db. Both
        // clipboard pointers are cleared together, so that a set allocated later does not meet a
        // stale one.
        if (context->userCount <= 0 && context->clipboard) {
            delete context->clipboard;
            context->clipboard = nullptr;
            context->clipboardRoot = nullptr;
        }
    }
    delete db;
    return 0;
}

KV_EXPORT int16_t PRSENUMHANDLE(RtHandle app, int16_t n, HPRS* handle) {
    if (handle) *handle = 0;
    // A negative n never reaches the search. The class prefix keeps the application's other named
    // objects out of the count.
    CNamedObject* object = n >= 0 ? ObjFindByOwnerAndClass(app, kPrsClassPrefix, n) : nullptr;
    if (!object) return kPrsEndOfData;
    if (handle) *handle = object->handle;
    return 0;
}

KV_EXPORT int16_t PRSISMENUENABLED(HPRS handle, int16_t) {
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleMenu;
    return PrsBoxReturn(db, 0);
}

KV_EXPORT int16_t PRSPRINT(HPRS handle, int16_t) {
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleClose;
    NamedTimerReport(db);
    return 0;
}

KV_EXPORT int16_t PRSSHOWFATALERROR(int16_t code) {
    char message[kErrorMessageSize];
    LoadErrorText(code, message, kErrorMessageSize);
    std::string text = std::string(kFatalPrefix) + message;
    // The limit includes the 24 characters of the prefix, which leaves 74 for the code's own text.
    if (text.size() > kFatalTextLimit) text.resize(kFatalTextLimit);
    MessageBox(0, text.c_str(), kFatalCaption, MB_SYSTEMMODAL | MB_ICONHAND | MB_OK);
    return 0;
}
