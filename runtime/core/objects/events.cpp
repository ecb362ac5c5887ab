// Events: delivery of an event on a run-time object (its action list, its
// host, its callback), the callback's registration, firing by handle, and the
// run of an action list for a host.
#include <memory>

#include "application.h"
#include "control_services.h"
#include "entry_layer.h"
#include "kv/rt_errors.h"
#include "kvlib/events.h"
#include "rt_registry.h"

namespace {

// How a firing call learns that its object went while a receiver ran: the
// call's own destroyed-flag (set by unregistration), and for an object that
// was registered when the call began, its slot or live-control entry. The
// object itself is never read for this.
class Liveness {
public:
    explicit Liveness(CRtObject& object) : object_(&object), handle_(object.handle) {
        kind_[0] = object.typeText[0];
        kind_[1] = object.typeText[1];
        control_ = object.IsKind(kKindControl);
        registered_ =
            control_ ? RtLiveControlContains(&object) : handle_ != 0 && RtHandleLookup(handle_, kind_) == &object;
    }
    bool Gone(const int16_t& destroyed) const {
        if (destroyed) return true;
        if (!registered_) return false;
        return control_ ? !RtLiveControlContains(object_) : RtHandleLookup(handle_, kind_) != object_;
    }

private:
    const CRtObject* object_;
    RtHandle handle_;
    char kind_[3] = "";
    bool control_ = false;
    bool registered_ = false;
};

}  // namespace

int16_t CRtObject::FireEvent(int16_t event, KVGENEVENT* record, const char* actions) {
    if (designMode) return 0;
    Liveness liveness(*this);
    int16_t destroyed = 0;
    int16_t* remembered = eventInProgress;
    eventInProgress = &destroyed;
    // Once the object is gone, an enclosing firing of the same object learns
    // it through its own flag.
    auto gone = [&]() {
        if (!liveness.Gone(destroyed)) return false;
        if (remembered) *remembered = 1;
        return true;
    };
    int16_t result = 0;
    if (hostType != 0 && actions) {
        result = KVEXECACTLIST(hostObject, kExecActListFirst, actions, 0, record);
        if (gone()) return result;
    }
    if (hostType != 0 && ControlServices().hostSendControlMessage) {
        ControlServices().hostSendControlMessage(hostType, hostObject, KVHOSTMSG_DISPATCHEVENT,
                                                 static_cast<uint16_t>(event), reinterpret_cast<intptr_t>(record));
        if (gone()) return result;
    }
    if (eventCallback) {
        eventCallback(event, userLong, kindLong, record);
        if (gone()) return result;
    }
    eventInProgress = remembered;
    return result;
}

KV_EXPORT int16_t KVSETEVENTHANDLER(RtObjectRef handle, KvEventCallback callback, int32_t userLong,
                                    int32_t kindLong) try {
    if ((static_cast<uint32_t>(kindLong) >> 16) != 0) return kRtErrBadHandleTrigger;
    CRtObject* object = RtObjectFromHandle(handle, kindLong);
    if (!object) return kRtErrBadHandleTrigger;
    object->eventCallback = callback;
    object->userLong = userLong;
    object->kindLong = kindLong;
    return kRtOk;
} catch (...) {
    return kRtErrBadHandleTrigger;
}

KV_EXPORT int16_t KVFIREEVENT(RtObjectRef handle, int16_t event, KVGENEVENT* record, const char* actions,
                              int16_t kind) try {
    CRtObject* object = RtObjectFromHandle(handle, kind);
    if (!object) return kRtOk;
    return object->FireEvent(event, record, actions);
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVEXECACTLIST(void* hostObject, int16_t, const char* actions, int16_t, KVGENEVENT* record) try {
    CRtApplication* app = nullptr;
    RtHandle appHandle = RtFindTaskApp(&app);
    if (appHandle == 0 || !app) return kRtErrBadHandleSetCustomProp;
    const void* address = static_cast<CRtObject*>(app);
    int16_t rc = kRtErrUnimplemented;
    if (ActionServices().newActionList) {
        std::unique_ptr<RtActionList> list = ActionServices().newActionList();
        rc = list ? list->Run(actions, record, hostObject) : static_cast<int16_t>(kRtErrNoMemoryObject);
    }
    // The actions may have ended the application.
    if (!RtStillRegistered(appHandle, kKindApplication, address)) return rc;
    return ApiReturn(app, rc);
} catch (...) {
    return kRtErrNoMemoryObject;
}
