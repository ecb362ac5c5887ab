// The class procedure of push buttons: a button with an Operation carries it
// out when clicked (clearing a form, moving or changing its cursor, loading
// and unloading forms and reports, executing a query chain) between its
// before- and after-action events, and is registered with its cursor so that
// its enabled state follows the cursor's.
#include <strings.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "class_procs.h"
#include "kv/class_messages.h"
#include "kv/handles.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "prs_db.h"
#include "prs_ob.h"

namespace {

// Takes a button through attach, cursor lookup, click and detach, with two static containers keyed
// by run block as the shared state. Attach offers the control to the run-time and queues message
// 3895, on which FindCursor looks up the named cursor and registers the button's window with it. A
// click is carried out only for an accepted button with an Operation: Click raises the before
// event, which may cancel, then acts on a form, a chain or the cursor. Detach takes the button out
// of both containers and has to run before the run block is freed, because they hold its address.
constexpr int16_t kControlKindButton = 19;
constexpr int16_t kStepPriorityRegister = 20;
constexpr uint16_t kMsgEnable = 10;
constexpr uint16_t kPropValue = 13;
constexpr int16_t kEventBeforeAction = 7020;
constexpr int16_t kEventAfterAction = 7021;
constexpr int16_t kActButton = 24;
constexpr int16_t kActSave = 38;
constexpr size_t kButtonRecordSize = 6;

enum Operation : int16_t {
    kOpNone = 0,
    kOpClearForm = 1,
    kOpClearQueryFields = 2,
    kOpCloseCursor = 3,
    kOpDeleteRecord = 4,
    kOpFetchCurrent = 5,
    kOpFetchFirst = 6,
    kOpFetchLast = 7,
    kOpFetchNext = 8,
    kOpFetchPrevious = 9,
    kOpInsertRecord = 10,
    kOpOpenCursor = 11,
    kOpQueryByForm = 12,
    kOpUpdateRecord = 13,
    kOpExecuteChain = 14,
    kOpNewRecord = 15,
    kOpLoadForm = 16,
    kOpLoadModalForm = 17,
    kOpUnloadForm = 18,
    kOpRunReport = 19,
    kOpSaveRecord = 20,
    kOpReportPreview = 21,
};

// The cursor each attached button is registered with.
std::map<const PrsRunBlock*, RtHandle>& Cursors() {
    static std::map<const PrsRunBlock*, RtHandle> cursors;
    return cursors;
}

// The buttons the run-time accepted.
std::set<const PrsRunBlock*>& AttachedButtons() {
    static std::set<const PrsRunBlock*> attached;
    return attached;
}

PrsPushButtonExtra* Extra(PrsRunBlock* rtb) { return static_cast<PrsPushButtonExtra*>(rtb->extra); }
// Yields 0 for a button without a registered cursor, which Click takes as nothing to call.
RtHandle CursorOf(const PrsRunBlock* rtb) {
    auto it = Cursors().find(rtb);
    return it == Cursors().end() ? 0 : it->second;
}
RtHandle FormHandle(const PrsRunBlock* rtb) {
    return rtb->form ? static_cast<RtHandle>(rtb->form->runBlock.ObjectHandle) : 0;
}

// The cursor enables and disables the button's window by the record's
// control word; with no window the record is empty and the cursor leaves
// the button alone.
int16_t Register(RtHandle cursor, int16_t operation, uint16_t window) {
    uint8_t record[kButtonRecordSize] = {};
    uint32_t control = window;
    // The handle fills the first four of the six bytes in the machine's byte order and the last
    // two stay zero. Window 0x1234 gives 34 12 00 00 00 00 on a little-endian machine.
    std::memcpy(record, &control, sizeof control);
    return KVACTONDATASTREAM(cursor, kActButton, reinterpret_cast<const char*>(record), nullptr, 0, 0, operation);
}

void Attach(PrsRunBlock* rtb, uint16_t wParam) {
    std::string name = rtb->object->Name();
    int16_t rc = KVATTACHCONTROL(FormHandle(rtb), name.c_str(), kControlKindButton, 0, reinterpret_cast<intptr_t>(rtb),
                                 kHostTypeHosted);
    if (rc >= 0) {
        // Membership is what lets KVSDOP act on a click and what tells Detach that there is a
        // control to release.
        AttachedButtons().insert(rtb);
        PrsRaiseObjectEvent(rtb, KVEVENT_OBJECTATTACHED, rtb->ObjectHandle, wParam, nullptr);
    }
    // Queued whatever the attach returned; the cursor lookup follows as a step of its own when
    // 3895 arrives.
    KVADDHCTL(rtb->appHandle, reinterpret_cast<intptr_t>(rtb), 3895, kStepPriorityRegister, kHostTypeHosted);
}

int32_t FindCursor(PrsRunBlock* rtb) {
    PrsPushButtonExtra* b = Extra(rtb);
    // These two need no cursor: clearing a form takes a form name from ActionString, and executing
    // a chain uses CursorName as the name of the chain.
    if (b->Operation == kOpClearForm || b->Operation == kOpExecuteChain) return 0;
    intptr_t cursor = 0;
    int16_t rc = KVGETHANDLE(rtb->appHandle, b->CursorName ? b->CursorName : "", &cursor, kRtKindStream);
    // A failed lookup records nothing, so the button stays without a cursor and the negative code
    // goes back to the caller.
    if (rc >= 0 && cursor) {
        Cursors()[rtb] = static_cast<RtHandle>(cursor);
        Register(static_cast<RtHandle>(cursor), b->Operation, rtb->window);
    }
    return rc;
}

void Detach(PrsRunBlock* rtb) {
    auto it = Cursors().find(rtb);
    if (it != Cursors().end()) {
        // The cursor may already be gone when the button is detached, so its handle is checked
        // before the call. The map entry is erased in either case.
        if (KVVERIFYHANDLE(it->second) >= 0) {
            // An all-zero record is what Register sends for window 0; it ends the cursor's control
            // over this button.
            uint8_t empty[kButtonRecordSize] = {};
            KVACTONDATASTREAM(it->second, kActButton, reinterpret_cast<const char*>(empty), nullptr, 0, 0,
                              Extra(rtb)->Operation);
        }
        Cursors().erase(it);
    }
    // The erase reports whether the button was accepted and forgets it at once, so a second Detach
    // does not release the control again.
    if (AttachedButtons().erase(rtb) && rtb->ObjectHandle)
        KVSETHCTL(static_cast<RtObjectRef>(rtb->ObjectHandle), nullptr, kRtKindControl, kHostTypeHosted, 0);
    rtb->ObjectHandle = 0;
}

int32_t CursorCall(PrsRunBlock* rtb, RtHandle cursor) {
    PrsPushButtonExtra* b = Extra(rtb);
    // Receives the row from the fetch calls and is then dropped; only the return code reaches the
    // after event.
    int32_t row = 0;
    switch (b->Operation) {
    case kOpClearQueryFields:
        return KVCLEAR(cursor);
    case kOpCloseCursor:
        return KVCLOSE(cursor);
    case kOpDeleteRecord:
        return KVDELETE(cursor);
    case kOpFetchCurrent:
        // The last argument picks the row: 7 current, 1 first, 2 last, 0 next and 3 previous.
        return KVFETCH(cursor, &row, 0, 0, 7);
    case kOpFetchFirst:
        return KVFETCH(cursor, &row, 0, 0, 1);
    case kOpFetchLast:
        return KVFETCH(cursor, &row, 0, 0, 2);
    case kOpFetchNext:
        return KVFETCH(cursor, &row, 0, 0, 0);
    case kOpFetchPrevious:
        return KVFETCH(cursor, &row, 0, 0, 3);
    case kOpInsertRecord:
        return KVINSERT(cursor);
    case kOpOpenCursor:
        return KVOPEN(cursor, b->ActionString);
    case kOpQueryByForm:
        return KVQBF(cursor, b->ActionString, static_cast<int16_t>(b->Modifier));
    case kOpUpdateRecord:
        return KVUPDATE(cursor);
    case kOpNewRecord: {
        // Only the word "Insert", in any case, passes 0; other text or none passes 1.
        bool insert = b->ActionString && strcasecmp(b->ActionString, "Insert") == 0;
        return KVNEWRECORD(cursor, nullptr, 0, 0, insert ? 0 : 1);
    }
    case kOpSaveRecord:
        return KVACTONDATASTREAM(cursor, kActSave, nullptr, nullptr, 0, 0, 0);
    // Reached by the form and report operations when the button also has a cursor; they have done
    // their work already, so 0 is reported.
    default:
        return 0;
    }
}

// Returns 1 once the click has been dealt with, also when the before event cancelled it, and -1
// when a form or report cannot be loaded for want of a form window.
int32_t Click(PrsRunBlock* rtb, uint16_t window, KVGENEVENT* record) {
    PrsPushButtonExtra* b = Extra(rtb);
    // There is no record when the click comes from writing Value, since KVSDOP then passes 0 as
    // lParam.
    if (record) {
        record->hostRecord = rtb;
        if (record->result) *record->result = 0;
        record->formHostRecord = rtb->form ? &rtb->form->runBlock : nullptr;
    }
    RtHandle cursor = CursorOf(rtb);
    // Any result other than 0 cancels the click: the operation is not run and no after event
    // follows.
    if (PrsRaiseObjectEvent(rtb, kEventBeforeAction, b->Operation, static_cast<intptr_t>(cursor),
                            b->OnButtonPreAction) != 0)
        return 1;
    switch (b->Operation) {
    case kOpLoadForm:
    case kOpLoadModalForm:
    case kOpRunReport:
    case kOpReportPreview:
        if (!rtb->form || !rtb->form->runBlock.window) return -1;
        PrsDefaultClassProc(rtb, window, KVHOSTMSG_LOADFORM, static_cast<uint16_t>(b->Operation),
                            reinterpret_cast<intptr_t>(b->ActionString ? b->ActionString : ""));
        // Goes on to the shared end of the method, which raises the after event if the button has
        // a cursor.
        break;
    case kOpClearForm: {
        intptr_t form = 0;
        // The button's own form is the fallback when no name is given, the name is not found or
        // the lookup yields no handle.
        if (!b->ActionString || !b->ActionString[0] ||
            KVGETHANDLE(rtb->appHandle, b->ActionString, &form, kRtKindForm) < 0 || !form)
            form = static_cast<intptr_t>(FormHandle(rtb));
        KVCLEARFORM(static_cast<RtHandle>(form));
        PrsRaiseObjectEvent(rtb, kEventAfterAction, form, 0, b->OnButtonPostAction);
        return 1;
    }
    case kOpUnloadForm:
        PrsDefaultClassProc(rtb, window, KVHOSTMSG_LOADFORM, kPrsUnloadFormCmd,
                            reinterpret_cast<intptr_t>(b->ActionString ? b->ActionString : ""));
        return 1;
    case kOpExecuteChain: {
        RtHandle first = 0;
        // The handle in "first" and the return code become the two arguments of the after event.
        int16_t rc = KVEXECUTE(rtb->appHandle, b->CursorName ? b->CursorName : "", &first);
        PrsRaiseObjectEvent(rtb, kEventAfterAction, static_cast<intptr_t>(first), rc, b->OnButtonPostAction);
        return 1;
    }
    default:
        break;
    }
    if (!cursor) return 1;
    int32_t rc = CursorCall(rtb, cursor);
    PrsRaiseObjectEvent(rtb, kEventAfterAction, static_cast<intptr_t>(cursor), rc, b->OnButtonPostAction);
    return 1;
}

}  // namespace

KV_EXPORT int32_t KVSDOP(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!rtb || !rtb->object || !rtb->extra) return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
    switch (message) {
    case kMsgEnable:
        rtb->Enabled = static_cast<int16_t>(wParam);
        return 0;
    case KVHOSTMSG_DETACH:
        Detach(rtb);
        // Leaves the switch so that the default procedure also sees the detach; attach and enable
        // end here instead.
        break;
    case KVHOSTMSG_ATTACH:
        Attach(rtb, wParam);
        return 0;
    case KVHOSTMSG_EVENTWITHACTION:
        if (wParam == static_cast<uint16_t>(KVEVENT_CLICKED) && Extra(rtb)->Operation != kOpNone &&
            AttachedButtons().count(rtb))
            return Click(rtb, window, reinterpret_cast<KVGENEVENT*>(lParam));
        break;
    case 3895:
        return FindCursor(rtb);
    case KVHOSTMSG_PROPWRITTEN:
        // Writing a nonzero Value acts as a click and goes through the control's procedure, so the
        // same conditions and events apply. Writing 0 does nothing.
        if (wParam == kPropValue) {
            if (!rtb->Value) return 0;
            return PrsCallControlProc(rtb, KVHOSTMSG_EVENTWITHACTION, static_cast<uint16_t>(KVEVENT_CLICKED), 0);
        }
        break;
    default:
        break;
    }
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}
