// Framework objects and their per-application owner.
#include "kvcommon/named_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework_hooks.h"
#include "kvcommon/module.h"
#include "win/kernel.h"

namespace {

// Gives framework objects their names, handles and shared per-application owner. Constructing an
// ordinary object finds the application's CAppEnvObject or creates it and raises its count;
// destroying the last counted object deletes that owner. Register is a separate step that enters
// the object in the handle table and in the owner's list. Environment, error text, user context
// and tracing are all reached through the owner, and the accessors give null or 0 when there is
// none. This flag makes the first object built read the screen resolution for the module.
bool gScreenRead = false;

}  // namespace

CNamedObject::CNamedObject(RtHandle app, const char* name, bool isOwner) {
    if (!gScreenRead) {
        gScreenRead = true;
        ReadScreenDpi();
    }
    std::memset(className, ' ', sizeof className);
    // A longer name is cut to leave room for the terminator; bytes after the terminator stay
    // blank.
    size_t n = name ? std::min<size_t>(std::strlen(name), kClassNameSize - 1) : 0;
    if (n) std::memcpy(className, name, n);
    className[n] = '\0';
    std::memset(objectName, ' ', sizeof objectName - 1);
    objectName[kObjectNameSize - 1] = '\0';

    // The "App" object names itself (set by its own constructor); it does not
    // count itself, so that it goes with the last object that names it.
    if (isOwner) return;
    // If the allocation fails, `owner` stays null and the object lives on without an environment.
    owner = AppEnvObjectFind(app, nullptr);
    if (!owner) owner = new (std::nothrow) CAppEnvObject(app);
    if (owner) ++owner->objectCount;
}

CNamedObject::~CNamedObject() {
    // A CAppEnvObject is its own owner; it must neither count itself down nor delete itself a
    // second time.
    bool ownOwner = owner == static_cast<void*>(this);
    // Only a registered object can be in the owner's list, so an object without a handle skips the
    // search.
    if (handle) {
        if (owner && !ownOwner) {
            auto& list = owner->objects;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        ObjHandleRelease(handle);
        handle = 0;
    }
    if (owner && !ownOwner) {
        if (owner->objectCount > 0) --owner->objectCount;
        // This runs the owner's destructor, which comes back here with `ownOwner` true and stops.
        if (owner->objectCount == 0) delete owner;
    }
}

// Repeated calls return the first handle. The result is 0 when the object table has no free slot,
// and the owner's list is then left alone.
ObjHandle CNamedObject::Register() {
    if (handle) return handle;
    handle = ObjHandleRegister(AppHandle(), this);
    if (handle && owner && owner != static_cast<void*>(this)) owner->objects.push_back(this);
    return handle;
}

TextBuf* CNamedObject::ErrorInfoText() { return owner ? &owner->errorInformation : nullptr; }
AppEnvBlock* CNamedObject::AppEnv() { return owner ? owner->environment : nullptr; }
RtHandle CNamedObject::AppHandle() { return owner ? owner->appHandle : 0; }
CUserContext* CNamedObject::UserContext() { return owner ? owner->userContext : nullptr; }

// The owner deletes the stored context in its destructor, so ownership passes to it; without an
// owner nothing is stored.
void CNamedObject::SetUserContext(CUserContext* context) {
    if (owner) owner->userContext = context;
}

// Text goes out only if the application's flags ask for object tracing and the module record
// supplies the hook.
void CNamedObject::Trace(const char* text, const char* text2, int16_t level) {
    AppEnvBlock* env = AppEnv();
    auto traceShow = kCommonModule.services.traceShow;
    if (!env || !(env->Flags & kAppFlagObjectTrace) || !traceShow) return;
    traceShow(AppHandle(), text, text2, level);
}

// Climbs from this object through its parents to the first callback. The callback gets this object
// as the sender, but the user values of the object that holds the callback. Returns -1 if the
// chain has none.
int16_t CNamedObject::NotifyOwnerCallback(int32_t code, intptr_t arg1, intptr_t arg2) {
    for (CNamedObject* o = this; o; o = o->parent) {
        if (o->callback) {
            o->callback(this, code, arg1, arg2, o->userValues[0], o->userValues[1]);
            return 0;
        }
    }
    return -1;
}

void CNamedObject::Dump() {
    TextBuf line;
    TextBufCat(TextBufCat(TextBufCat(&line, "\n Class="), className), ",Object=");
    TextBufCat(TextBufCat(&line, objectName), ",Handle=");
    TextBufAppendNumber(&line, handle);
    Trace(line.c_str(), "", 1);
    TextBufFree(&line);
}

// ---------------------------------------------------------------- CAppEnvObject

CAppEnvObject::CAppEnvObject(RtHandle app) : CNamedObject(app, kAppEnvClassName, true) {
    owner = this;
    environment = kCommonModule.services.appEnvPtr(app);
    if (!environment) {
        // The run-time knows no application of that handle: the object keeps a
        // block of its own, keyed by the calling task.
        ownBlock.AppHandle = GetCurrentTask();
        environment = &ownBlock;
    }
    appHandle = environment->AppHandle;
    // Registered under the environment's AppHandle, the key by which AppEnvObjectFind looks; the
    // environment must be settled before this line.
    handle = ObjHandleRegister(appHandle, this);
    userContext = nullptr;
}

CAppEnvObject::~CAppEnvObject() {
    NamedTimerTableFree();
    delete userContext;
    userContext = nullptr;
    objects.clear();
    TextBufFree(&errorInformation);
}

void CAppEnvObject::Dump() {
    CNamedObject::Dump();
    TextBuf line;
    TextBufAppendNumber(TextBufCat(&line, "\n AppHandle = "), environment->AppHandle);
    TextBufAppendNumber(TextBufCat(&line, "\n LanguageId="), environment->LanguageId);
    TextBufAppendNumber(TextBufCat(&line, ",UID="), environment->UID);
    TextBufAppendHex(TextBufCat(&line, ",Flags ="), environment->Flags);
    TextBufAppendHex(TextBufCat(&line, "\n UserContext = "),
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userContext)));
    TextBufAppendNumber(TextBufCat(&line, "\n Number of Objects = "), objectCount);
    Trace(line.c_str(), "", 1);
    TextBufFree(&line);
    if (userContext) userContext->Dump();
}

// Tries the matches of the class prefix one by one until the dynamic type fits. If none does, the
// result and `*environment` are null.
CAppEnvObject* AppEnvObjectFind(RtHandle app, AppEnvBlock** environment) {
    CAppEnvObject* found = nullptr;
    // Another class whose name begins with "App" is passed over.
    for (int32_t n = 0; !found; ++n) {
        CNamedObject* object = ObjFindByOwnerAndClass(app, kAppEnvClassName, n);
        if (!object) break;
        found = dynamic_cast<CAppEnvObject*>(object);
    }
    if (environment) *environment = found ? found->environment : nullptr;
    return found;
}

void ObjTraceNoop(const char*, ...) {}
