// Queued host-control steps: the queue of an application ordered by type, the
// host binding of run-time objects, deleting an application's objects at design
// time and the design-time requests. Running the queue (KVGO) reaches forms,
// cursors and controls and sits above the cursor engine.
#include "host_steps.h"

#include <new>
#include <ostream>
#include <string>

#include "application.h"
#include "builder_procs.h"
#include "control_services.h"
#include "entry_layer.h"
#include "kv/rt_errors.h"
#include "kvlib/hostctl.h"
#include "rt_registry.h"

// ---------------------------------------------------------------- the step

CRtHctl::CRtHctl(intptr_t target_, uint16_t message_, int16_t type_, int16_t hostSelector_)
    : target(target_), message(message_), type(type_), hostSelector(hostSelector_) {
    SetTypeText(kKindHostStep);
}

// The step must come from new, as AddHctl makes it, and nothing may touch it after this call.
// Unregistering comes first because it still needs the object.
void CRtHctl::Destroy() {
    Unregister();
    delete this;
}

void CRtHctl::Dump(std::ostream* stream, int16_t mode) {
    // Only mode 1 prints anything; other modes and a null stream are ignored.
    if (mode != 1 || !stream) return;
    *stream << "\n ------- HCTL ------------------ \n "
            << " \n handle = " << target << "\n message = " << message << " priority " << type;
}

// ---------------------------------------------------------------- the queue

int16_t CRtApplication::AddHctl(intptr_t target, uint16_t message, int16_t type, int16_t hostSelector) {
    // The non-throwing new lets a failed allocation return its own code before the queue has been
    // touched.
    auto* step = new (std::nothrow) CRtHctl(target, message, type, hostSelector);
    if (!step) return kRtErrNoHctlMemory;
    step->refCount = 1;
    // After the last entry of a type at least as high: equal types keep their order.
    RtObjList reordered;
    size_t at = 0;
    bool placed = false;
    while (CRtObject* entry = pendingSteps.NextAt(&at)) {
        // The step goes in front of the first entry with a lower type, which relies on the queue
        // already running from high to low. Adding type 3 to 5, 3, 3, 1 gives 5, 3, 3, 3, 1 with
        // the new step as the last 3.
        if (!placed && static_cast<CRtHctl*>(entry)->type < type) {
            reordered.AddUnique(step);
            placed = true;
        }
        reordered.AddUnique(entry);
    }
    // No entry had a lower type, or the queue was empty, so the step goes last.
    if (!placed) reordered.AddUnique(step);
    // The same step objects go back in their new order, so the queue is emptied without destroying
    // them.
    pendingSteps.RemoveAll();
    at = 0;
    while (CRtObject* entry = reordered.NextAt(&at)) pendingSteps.AddUnique(entry);
    reordered.RemoveAll();
    return kRtOk;
}

int16_t CRtApplication::RemoveHctl(intptr_t target) {
    // Both queues are searched and each step for the target goes, not just the first. Finding none
    // still counts as success.
    for (RtObjList* queue : {&pendingSteps, &keptSteps}) {
        size_t at = 0;
        while (CRtObject* entry = queue->NextAt(&at)) {
            if (static_cast<CRtHctl*>(entry)->target != target) continue;
            queue->Remove(entry);
            // NextAt has already moved past the entry, and the removal shifts the later ones down
            // by one. After removing index 1, `at` goes from 2 back to 1, so the next entry is not
            // skipped.
            --at;
            // The step leaves the queue before it is destroyed, so the queue never holds a deleted
            // object.
            entry->Destroy();
        }
    }
    return kRtOk;
}

// ---------------------------------------------------------------- exports

KV_EXPORT int16_t KVADDHCTL(RtHandle handle, intptr_t target, int16_t message, int16_t type, int16_t hostSelector) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleAddHctl;
    // The message arrives signed and is kept unsigned, so -1 is stored as 65535.
    return app->AddHctl(target, static_cast<uint16_t>(message), type, hostSelector);
} catch (...) {
    return kRtErrNoHctlMemory;
}

KV_EXPORT int16_t KVREMOVEHCTL(RtHandle handle, intptr_t target) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleRemoveHctl;
    app->RemoveHctl(target);
    return kRtOk;
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVDELETEOBJECTS(RtHandle handle, int16_t destroyPending) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleDeleteObjects;
    // Outside design mode nothing is deleted, yet the call still returns success.
    if (HostGetMode(*app) == 1) app->DeleteObjects(destroyPending != 0);
    return kRtOk;
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVSETHCTL(RtObjectRef handle, void* hostObject, int16_t kind, int16_t hostType,
                            int16_t designFlag) try {
    CRtObject* object = RtObjectFromHandle(handle, kind);
    if (!object) return kRtErrBadHandleSetHctl;
    object->hostObject = hostObject;
    object->hostType = hostType;
    object->designMode = 0;
    // An application is its own owner and takes the flag as given. Any other object gets 1 only
    // when its owner is in design mode and the flag is not 0, so the application has to be set
    // before its objects. FireEvent delivers nothing while this field is set.
    if (object == object->owner) {
        object->designMode = designFlag;
    } else {
        object->designMode = (object->owner && object->owner->designMode && designFlag != 0) ? 1 : 0;
    }
    if (hostObject && hostType != 0 && ControlServices().setHostBackReference) {
        // The host gets the caller's own reference: a handle for most kinds, but the object's
        // address for a control.
        ControlServices().setHostBackReference(hostObject, handle);
    }
    return kRtOk;
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVMAPGO(RtHandle handle, uint16_t window, intptr_t value, int32_t* out, int16_t requestCode) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleMapGo;
    // An installed dispatcher takes over the whole request, and its result is returned unchanged.
    if (ActionServices().mapGoRequest) return ActionServices().mapGoRequest(window, value, out, requestCode, *app);
    // Without the dispatcher the table is still made, as every first request makes it.
    return AppBuilderProcs(*app) ? kRtOk : kRtErrAppAlloc;
} catch (...) {
    return kRtErrAppAlloc;
}
