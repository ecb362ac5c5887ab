// The class procedure of Forms and Reports: a form the engine put on the
// screen becomes a run-time form (its controls can then be bound and its
// action lists find it), raises its open and close events and forwards
// paint and size requests to its window. The form builder's procedure has
// the builder library generate a form file and imports it into the folder.
#include <cstring>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "win/user.h"

namespace {

// This and the next value are separate bits of a form's loadFlags, so one form can carry both.
constexpr uint32_t kLoadScanControls = 0x20000;
constexpr uint32_t kLoadNoCloseEvent = 0x40000;
constexpr int16_t kStateForm = 100;

PrsFormExtra* FormExtra(PrsRunBlock* rtb) { return static_cast<PrsFormExtra*>(rtb->extra); }

// Without extra data the action list is null, yet KVSDFD still raises the event.
const char* OnOpen(PrsRunBlock* rtb) { return FormExtra(rtb) ? FormExtra(rtb)->OnOpen : nullptr; }
const char* OnClose(PrsRunBlock* rtb) { return FormExtra(rtb) ? FormExtra(rtb)->OnClose : nullptr; }

// Registers the form with the run time, optionally scans its controls, and then raises the
// attached event. The event comes last so that its handlers find the handle stored and the
// registration done.
void Attach(PrsRunBlock* rtb, uint16_t wParam) {
    PrsOb* form = rtb->object;
    int16_t design = form->set->mode == kPrsModeDesign ? 1 : 0;
    RtHandle handle = 0;
    std::string name = form->Name();
    // On failure nothing has been stored, so a later detach finds no handle and has nothing to
    // undo.
    if (KVATTACHFORM(form->set->AppHandle(), name.c_str(), &handle, rtb->window) < 0 || !handle) return;
    rtb->ObjectHandle = handle;
    KVSETHCTL(handle, rtb, kRtKindForm, kHostTypeHosted, design);
    if (form->loadFlags & kLoadScanControls) {
        PrsOb* folder = form->FindFolder();
        uint16_t window = folder ? folder->hostWindow : 0;
        // The scan is skipped when the folder has no live host window. Otherwise it is given that
        // window's parent, or the window itself if it has none.
        if (window && IsWindow(window)) {
            uint16_t parent = GetParent(window);
            KVSCANFORMFORVBX(handle, parent ? parent : window);
        }
    }
    PrsRaiseObjectEvent(rtb, KVEVENT_OBJECTATTACHED, 0, wParam, nullptr);
}

// IsWindow is asked too, because the block can still hold the number of a window that has been
// destroyed.
bool HasLiveWindow(const PrsRunBlock* rtb) { return rtb->window && IsWindow(rtb->window); }

}  // namespace

KV_EXPORT int32_t KVSDFD(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!rtb || !rtb->object) return 0;
    PrsOb* form = rtb->object;
    switch (message) {
    case KVHOSTMSG_DETACH:
        // The handle is zeroed after use, so a second detach does nothing and an enter event
        // cannot make a detached form current.
        if (rtb->ObjectHandle) KVDETACHFORM(static_cast<RtHandle>(rtb->ObjectHandle));
        rtb->ObjectHandle = 0;
        break;
    case KVHOSTMSG_PAINT:
        if (HasLiveWindow(rtb)) SendMessage(rtb->window, WM_PAINT, wParam, lParam);
        return 0;
    case KVHOSTMSG_SIZE:
        if (HasLiveWindow(rtb)) SendMessage(rtb->window, WM_SIZE, wParam, lParam);
        return 0;
    case KVHOSTMSG_ATTACH:
        Attach(rtb, wParam);
        return 0;
    case KVHOSTMSG_FORMOPENED:
        return PrsRaiseObjectEvent(rtb, KVEVENT_FORMOPEN, lParam, wParam, OnOpen(rtb));
    case KVHOSTMSG_DETACHFORM:
        // The flag drops the event altogether, including the form's own close actions.
        if (form->loadFlags & kLoadNoCloseEvent) return 0;
        return PrsRaiseObjectEvent(rtb, KVEVENT_FORMCLOSE, lParam, wParam, OnClose(rtb));
    case KVHOSTMSG_EVENTWITHACTION:
        // Entering an attached form makes it the current one; the default procedure still gets the
        // message afterwards.
        if (wParam == static_cast<uint16_t>(KVEVENT_ENTEROBJECT) && rtb->ObjectHandle)
            KVSETCURRENTFORM(static_cast<RtHandle>(rtb->ObjectHandle));
        break;
    case KVHOSTMSG_CREATED:
        form->state = kStateForm;
        break;
    default:
        break;
    }
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

// Acts only on creation in run mode 1, and returns -1 on every path, whether or not a form was
// made.
KV_EXPORT int32_t KVFORMBUILDERPROCESS(PrsRunBlock* rtb, uint16_t, uint16_t message, uint16_t, intptr_t) {
    if (message != KVHOSTMSG_CREATED || !rtb || PrsGetRunMode(rtb) != 1) return -1;
    PrsOb* ob = rtb->object;
    PrsOb* folder = ob->FindFolder();
    if (!folder) return -1;
    char name[kMapGoNameBufferSize] = {};
    int32_t handle = static_cast<int32_t>(rtb->ObjectHandle);
    RtHandle app = ob->set->AppHandle();
    // The builder library receives the buffer's address as a number. An empty name afterwards
    // means there is no file to import.
    KVMAPGO(app, rtb->window, reinterpret_cast<intptr_t>(name), &handle, kMapGoZubForm);
    name[sizeof name - 1] = '\0';
    if (name[0]) {
        PrsOb* made = nullptr;
        PRSLOADVBFORM(folder, name, &made);
    }
    // Runs after the import, and also when no file name came back.
    KVDELETEOBJECTS(app, 1);
    return -1;
}
