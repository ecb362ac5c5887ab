// The base object of the libraries built on the run-time: a class name, an
// object name, a numbered handle, an owner per application (CAppEnvObject,
// made with the first object of an application handle and deleted with the
// last), error boxes from the deliverable's own texts and a trace hook.
#pragma once

#include <cstdint>
#include <vector>

#include "kv/app_env.h"
#include "kv/handles.h"
#include "kvcommon/obj_handles.h"
#include "kvcommon/textbuf.h"

class CAppEnvObject;
class CNamedObject;

inline constexpr int32_t kClassNameSize = 8;    // at most 7 characters, terminator, blanks
inline constexpr int32_t kObjectNameSize = 32;  // 31 blanks and a terminator at construction
inline constexpr uint32_t kAppFlagObjectTrace = 0x10000;
inline constexpr int16_t kErrUserCancelled = -500;
inline constexpr const char* kAppEnvClassName = "App";

// A notification procedure: the object that notifies, the code, its two
// arguments and the two user values of the object that holds the procedure.
using NamedObjectCallback = int32_t (*)(CNamedObject* object, int32_t code, intptr_t arg1, intptr_t arg2, int32_t user1,
                                        int32_t user2);

// An object of the caller's kept by an application's owner object, dumped with
// it and deleted with it.
class CUserContext {
public:
    virtual ~CUserContext() = default;
    virtual void Dump() {}
};

class CNamedObject {
public:
    // `isOwner`: the object is its own owner (the "App" object); otherwise the
    // owner is the application's "App" object, made when there is none yet.
    CNamedObject(RtHandle app, const char* className, bool isOwner);
    virtual ~CNamedObject();
    CNamedObject(const CNamedObject&) = delete;
    CNamedObject& operator=(const CNamedObject&) = delete;

    // Writes the object's class, name and handle through Trace; every class
    // adds its own fields.
    virtual void Dump() = 0;

    // Registers the object in the object table under its application and keeps
    // it in the owner's object list. Returns the handle, 0 when the table is full.
    ObjHandle Register();

    TextBuf* ErrorInfoText();
    AppEnvBlock* AppEnv();
    RtHandle AppHandle();
    CUserContext* UserContext();
    void SetUserContext(CUserContext* context);

    // Writes to the application's trace when its flags ask for the object trace.
    void Trace(const char* text, const char* text2, int16_t level);
    // Calls the first callback up the parent chain. 0, or -1 when there is none.
    int16_t NotifyOwnerCallback(int32_t code, intptr_t arg1, intptr_t arg2);
    // Reports `code` in an error box (when the application shows error boxes)
    // and in the trace. Returns the code, or -500 when the user cancelled; codes
    // that are not negative, -300 and -500..-599 are returned without a report.
    int16_t ShowError(int16_t code, const char* information);

    char className[kClassNameSize];
    char objectName[kObjectNameSize];
    ObjHandle handle = 0;
    CAppEnvObject* owner = nullptr;
    CNamedObject* parent = nullptr;
    NamedObjectCallback callback = nullptr;
    int32_t userValues[2] = {0, 0};
};

// The owner of an application's framework objects, class "App".
class CAppEnvObject : public CNamedObject {
public:
    explicit CAppEnvObject(RtHandle app);
    ~CAppEnvObject() override;
    void Dump() override;

    TextBuf errorInformation;
    CUserContext* userContext = nullptr;
    AppEnvBlock* environment = nullptr;  // the run-time's block, or ownBlock
    RtHandle appHandle = 0;
    std::vector<CNamedObject*> objects;
    int32_t objectCount = 0;  // objects that name this owner
    AppEnvBlock ownBlock{};
};

// The "App" object registered for `app`, with its environment in *environment
// (when given), or null.
CAppEnvObject* AppEnvObjectFind(RtHandle app, AppEnvBlock** environment);

// The hook that the property-set store calls at file events ("File Opened").
// It does nothing.
void ObjTraceNoop(const char* event, ...);
