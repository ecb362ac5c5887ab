// KVGO: the run of an application's queue of host-control steps, which reaches
// its forms, cursors and controls.
#include <string>

#include "application.h"
#include "control_services.h"
#include "cursor.h"
#include "entry_layer.h"
#include "host_steps.h"
#include "kv/rt_errors.h"
#include "kvlib/hostctl.h"
#include "rt_form.h"
#include "rt_registry.h"

namespace {

// Whether `address` is still one of the application's forms (the target of a
// step may have been detached since it was queued); the address is compared,
// never read.
CRtForm* LiveForm(CRtApplication& app, intptr_t address) {
    std::string position;
    while (CRtObject* form = app.forms.NextAt(&position)) {
        if (reinterpret_cast<intptr_t>(form) == address) return dynamic_cast<CRtForm*>(form);
    }
    return nullptr;
}

CSqlCursor* LiveCursor(CRtApplication& app, intptr_t address) {
    auto match = [address](RtNameMap& map) -> CRtObject* {
        std::string position;
        while (CRtObject* stream = map.NextAt(&position)) {
            if (reinterpret_cast<intptr_t>(stream) == address) return stream;
        }
        return nullptr;
    };
    CRtObject* found = match(app.streams);
    std::string position;
    while (!found) {
        CRtObject* form = app.forms.NextAt(&position);
        if (!form) break;
        found = match(static_cast<CRtFormBase*>(form)->streams);
    }
    return found ? dynamic_cast<CSqlCursor*>(found) : nullptr;
}

CVisualControl* LiveControl(intptr_t address) {
    auto* pointer = reinterpret_cast<const void*>(address);
    if (!pointer || !RtLiveControlContains(pointer)) return nullptr;
    return dynamic_cast<CVisualControl*>(static_cast<CRtObject*>(const_cast<void*>(pointer)));
}

int32_t RunStep(CRtApplication& app, const CRtHctl& step) {
    switch (step.type) {
    case kHctlFormRefresh: {
        CRtForm* form = LiveForm(app, step.target);
        return form ? form->RefreshExprControls(nullptr, 0) : 0;
    }
    case kHctlFirstFetch: {
        CSqlCursor* cursor = LiveCursor(app, step.target);
        return cursor ? cursor->EnsureCurrentRecord() : 0;
    }
    case kHctlDeferredBind: {
        CVisualControl* control = LiveControl(step.target);
        return control ? control->OnDeferredMessage(step.message) : 0;
    }
    default:
        if (!ControlServices().hostSendControlMessage) return -1;
        return static_cast<int32_t>(ControlServices().hostSendControlMessage(
            step.hostSelector, reinterpret_cast<void*>(step.target), step.message, 0, 0));
    }
}

}  // namespace

// Runs the steps queued above `minimumType` in their order; a step that answers
// -500 cancels the rest. Returns 0 or -500.
int16_t HctlQueueRun(CRtApplication& app, int16_t minimumType) {
    RtHandle self = app.handle;
    const void* selfAddress = static_cast<CRtObject*>(&app);
    auto alive = [&] { return RtStillRegistered(self, kKindApplication, selfAddress); };
    int32_t previous = 0;
    bool started = false;
    while (CRtObject* head = app.pendingSteps.Iterate(true)) {
        auto* step = static_cast<CRtHctl*>(head);
        app.pendingSteps.Remove(step);
        bool ran = false;
        if (step->type > minimumType && previous != kRtCancelled) {
            previous = RunStep(app, *step);
            ran = true;
        }
        // A host may end the application while it runs a step: the step, off
        // the queue already, goes and nothing of the application is touched.
        if (!alive()) {
            step->Destroy();
            return previous == kRtCancelled ? kRtCancelled : kRtOk;
        }
        if (ran && !started && step->type < kHctlStartedBelow && app.eventCallback) {
            started = true;
            app.eventCallback(kHctlEventStarted, app.userLong, app.kindLong, nullptr);
            if (!alive()) {
                step->Destroy();
                return previous == kRtCancelled ? kRtCancelled : kRtOk;
            }
        }
        if (app.designMode) {
            app.keptSteps.AddUnique(step);
        } else {
            step->Destroy();
        }
    }
    return previous == kRtCancelled ? kRtCancelled : kRtOk;
}

KV_EXPORT int16_t KVGO(RtHandle handle, int16_t minimumType) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleGo;
    return HctlQueueRun(*app, app->designMode ? minimumType : 0);
} catch (...) {
    return kRtOk;
}
