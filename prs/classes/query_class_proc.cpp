// The class procedure of Queries: a Query becomes a data stream of the
// run-time through a chain of queued start-up steps (create, build, bind,
// open), each of which queues the next only when it succeeded, so the
// query's status properties tell a program how far the chain got. The
// procedure also serves ColData from the current row and lets a program
// drive the stream through Command.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "class_procs.h"
#include "kv/class_messages.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/cursor_helpers.h"
#include "kvlib/cursor_info.h"
#include "kvlib/database.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/streams.h"
#include "kvlib/trace.h"
#include "prs_db.h"
#include "prs_ob.h"

namespace {

// Runs a query as a chain of messages to itself: attach queues 3892 (create), which leads to 3894
// (build), 3893 (bind) and 3895 (open). InitialAction sets how far it goes: 0 stops after create,
// 1 after build, 2 after bind and 3 after open, while design mode counts as 2. Book records
// failures in Status, LastAction and ErrorCount, and Bind stops on a negative Status. Requery
// queues the steps that InitialAction left out. The later steps, Command and ColData work on the
// stream handle Create stores in the run block, until Destroy clears it.
constexpr int16_t kStateQuery = 102;
constexpr int16_t kStepPriorityCreate = 90;
constexpr int16_t kStepPriorityBind = 40;
constexpr uint32_t kAccessDesign = 0x8;
constexpr uint32_t kAccessSubstitute = 0x4000;
constexpr uint32_t kAccessSyncWithParent = 0x40;
constexpr int16_t kActReadText = 42;
constexpr uint16_t kColDataTag = 2211;
constexpr size_t kConnectionNameMax = 33;

enum QueryProperty : uint16_t {
    kPropAccessMode = 7,
    kPropStatement = 9,
    kPropTriggerList = 12,
    kPropColAttr = 13,
    kPropDebugLevel = 15,
    kPropColData = 27,
    kPropCommand = 28,
    kPropCrossTabSpec = 45,
};

// The connections the queries attached themselves, by run block: the destroy
// gives back only what its own build took.
std::map<const PrsRunBlock*, std::string>& AttachedConnections() {
    static std::map<const PrsRunBlock*, std::string> attached;
    return attached;
}

PrsQueryExtra* Extra(PrsRunBlock* rtb) { return static_cast<PrsQueryExtra*>(rtb->extra); }
bool DesignMode(const PrsRunBlock* rtb) { return PrsGetRunMode(rtb) == 1; }
RtHandle Stream(const PrsRunBlock* rtb) { return static_cast<RtHandle>(rtb->ObjectHandle); }
bool Empty(const char* text) { return !text || !text[0]; }

// Design mode replaces the stored value with 2, so a query being designed is built and bound but
// not opened by the chain.
int16_t InitialAction(PrsRunBlock* rtb) { return DesignMode(rtb) ? 2 : Extra(rtb)->InitialAction; }
// Both values lie between those of create (90) and bind (40), which keeps the build step between
// its neighbours.
int16_t BuildPriority(PrsRunBlock* rtb) { return Extra(rtb)->QueryType == 0 ? 80 : 70; }

int16_t CursorKindOf(int16_t statementType) {
    static const int16_t kKinds[] = {3, 1, 2, 6, 5, 9, 4, 11, 7, 8, 10, 13, 12, 15};
    // The table has 14 entries, so types 0 to 13 are mapped and others give 0; type 3, for
    // example, gives 6.
    if (statementType < 0 || statementType >= static_cast<int16_t>(std::size(kKinds))) return 0;
    return kKinds[statementType];
}

// Stores every status but counts only negative ones. Handing the status back lets a step record
// and return it in one statement.
int16_t Book(PrsRunBlock* rtb, int16_t status) {
    PrsQueryExtra* q = Extra(rtb);
    q->Status = status;
    if (status < 0) {
        q->LastAction = InitialAction(rtb);
        ++q->ErrorCount;
    }
    return status;
}

void Queue(PrsRunBlock* rtb, uint16_t message, int16_t priority) {
    KVADDHCTL(rtb->appHandle, reinterpret_cast<intptr_t>(rtb), static_cast<int16_t>(message), priority,
              kHostTypeHosted);
}

int16_t Create(PrsRunBlock* rtb, uint16_t wParam) {
    PrsQueryExtra* q = Extra(rtb);
    PrsOb* ob = rtb->object;
    int16_t design = DesignMode(rtb) ? 1 : 0;
    std::string name = ob->Name();
    RtHandle form = 0;
    // A query whose name begins with "$" is created with form handle 0 even when it sits on a
    // form. An empty name is harmless here, since index 0 of an empty string reads as a null
    // character.
    if (name[0] != '$' && rtb->form) form = static_cast<RtHandle>(rtb->form->runBlock.ObjectHandle);
    RtHandle handle = 0;
    int16_t rc = KVCREATEDATASTREAM(rtb->appHandle, name.c_str(), q->QueryType, form, &handle);
    if (rc >= 0 && handle) {
        // Has to be stored before the event is raised and the next step queued, because those that
        // follow find the stream through the run block.
        rtb->ObjectHandle = handle;
        PrsRaiseObjectEvent(rtb, KVEVENT_OBJECTATTACHED, 0, wParam, nullptr);
        KVSETHCTL(handle, rtb, kRtKindStream, kHostTypeHosted, design);
        KVSETTRACELEVEL(0, handle, nullptr, q->DebugLevel);
        if (!Empty(q->ValidationExp)) KVSETVALIDATE(handle, q->ValidationExp, 0);
    } else {
        // Success without a handle is turned into -1, so it is booked as an error and the chain
        // ends.
        if (rc >= 0) rc = -1;
        return Book(rtb, rc);
    }
    int16_t initial = InitialAction(rtb);
    // With 0 the chain rests here until a requery; values outside 0 to 3 queue nothing either.
    if (initial >= 1 && initial <= 3) Queue(rtb, 3894, BuildPriority(rtb));
    return rc;
}

// The connection the query builds on; attaches "name,connect string" under
// the name. False ends the step.
bool ConnectionName(PrsRunBlock* rtb, std::string* name, int16_t* status) {
    PrsQueryExtra* q = Extra(rtb);
    *status = 0;
    // Without a connection of its own the query uses the folder's, or an empty name when there is
    // no folder.
    if (Empty(q->Connection)) {
        PrsFolderExtra* folder = PrsFolderExtraOf(rtb);
        *name = folder ? folder->ConnectionName : "";
        return true;
    }
    std::string text(q->Connection);
    // Text before the first comma is the name, cut to 33 characters, and the rest is the connect
    // string: "Sales,DSN=x" gives "Sales" and "DSN=x". Without a comma the text is only a name and
    // nothing is attached.
    size_t comma = text.find(',');
    *name = text.substr(0, std::min(comma, kConnectionNameMax));
    if (comma == std::string::npos) return true;
    // Status is still 0 here, so Build returns 0 without booking an error, and the stream stays
    // unbuilt.
    if (name->empty()) return false;
    std::string source = text.substr(comma + 1);
    uint16_t window = rtb->form ? rtb->form->runBlock.window : 0;
    DbOdbcHandle hdbc = nullptr;
    int16_t rc =
        KVATTACHDATABASE(rtb->appHandle, name->c_str(), source.c_str(), nullptr, nullptr, 4, nullptr, 0, &hdbc, window);
    if (rc < 0) {
        *status = rc;
        return false;
    }
    // Noted only after a successful attach, so Destroy does not detach a connection that the query
    // merely named.
    AttachedConnections()[rtb] = *name;
    return true;
}

int16_t Build(PrsRunBlock* rtb) {
    PrsQueryExtra* q = Extra(rtb);
    int16_t initial = InitialAction(rtb);
    uint32_t access = q->AccessMode;
    // Design mode keeps just the 0x4000 bit of the stored mode and adds 0x8: 0x4043 becomes
    // 0x4008.
    if (DesignMode(rtb)) access = kAccessDesign | (q->AccessMode & kAccessSubstitute);
    std::string connection;
    int16_t status = 0;
    if (!ConnectionName(rtb, &connection, &status)) return status < 0 ? Book(rtb, status) : 0;
    // Added after the design-mode reduction, so it applies in both modes; the example above
    // becomes 0x4048.
    if (q->SyncWithParent) access |= kAccessSyncWithParent;
    // The last build argument has two sources: types 2 and up pass the cross-tab specification,
    // lower types the grouped columns.
    const char* group = q->QueryType >= 2 ? q->CrossTabSpec : q->GroupedColumns;
    int16_t rc = KVBUILD(Stream(rtb), q->Statement ? q->Statement : "", CursorKindOf(q->StatementType),
                         connection.c_str(), static_cast<int32_t>(access), q->ExpColumns, group);
    // Books success too, so Status holds the result of the latest build.
    Book(rtb, rc);
    if (rc < 0) return rc;
    if (initial == 2 || initial == 3) Queue(rtb, 3893, kStepPriorityBind);
    return KVSETCOLATTR(Stream(rtb), 1, q->ColAttr ? q->ColAttr : "");
}

int16_t Bind(PrsRunBlock* rtb) {
    PrsQueryExtra* q = Extra(rtb);
    // Requery queues the build and the bind together, so this test is what keeps the bind from
    // running on a stream whose build has failed.
    if (!rtb->ObjectHandle || q->Status < 0) return q->Status;
    int16_t rc = 0;
    if (!Empty(q->TriggerList)) rc = KVBINDTRIGGER(Stream(rtb), q->TriggerList, 0, 0, 0);
    // The triggers go first, and a failure there skips the bind list and the open.
    if (rc >= 0 && !Empty(rtb->BindList)) rc = KVBINDCURSOR(Stream(rtb), rtb->BindList);
    if (rc < 0) return Book(rtb, rc);
    if (InitialAction(rtb) == 3 && !DesignMode(rtb)) Queue(rtb, 3895, KVGETCURSPRIOR(Stream(rtb)));
    return rc;
}

int16_t Open(PrsRunBlock* rtb) {
    int16_t rc = KVOPEN(Stream(rtb), Extra(rtb)->ActionString);
    // Only a failure is booked; after a successful open Status keeps the value of the earlier
    // step.
    return rc < 0 ? Book(rtb, rc) : rc;
}

int16_t Requery(PrsRunBlock* rtb) {
    PrsQueryExtra* q = Extra(rtb);
    // Bind returns at once on a negative Status, so an old error has to be cleared before the
    // steps are queued again.
    q->Status = 0;
    // Reads the stored InitialAction, not the design-mode value. From 0 it queues build, bind and
    // open; from 1 bind and open; from 2 or 3 only the open.
    if (q->InitialAction == 0) {
        Queue(rtb, 3894, BuildPriority(rtb));
        Queue(rtb, 3893, kStepPriorityBind);
    } else if (q->InitialAction == 1) {
        Queue(rtb, 3893, kStepPriorityBind);
    }
    Queue(rtb, 3895, KVGETCURSPRIOR(Stream(rtb)));
    // Outside design mode Status takes the result of KVGO; in design mode the steps are only
    // queued and 0 is returned.
    if (!DesignMode(rtb)) q->Status = KVGO(rtb->appHandle, 0);
    return q->Status;
}

void ReadColData(PrsRunBlock* rtb, intptr_t lParam) {
    // The first request carries the refresh code; the second the pointer to
    // the value pointer, which this procedure replaces.
    if (lParam >= 0 && lParam <= 0xFFFF) return;
    auto** value = reinterpret_cast<const void**>(lParam);
    *value = nullptr;
    PrsQueryExtra* q = Extra(rtb);
    int16_t column = rtb->indexArgument;
    KVCOLINFO info{};
    if (KVGETCOLINFO(Stream(rtb), &info, column) < 0) {
        // For a column that cannot be described ColData becomes an empty string, while the
        // caller's value pointer stays null.
        KVREALLOCMEMORY(reinterpret_cast<void**>(&q->ColData), "", 1, kColDataTag);
        return;
    }
    // Four bytes are added to the column length and the sum is capped to fit 16 bits: 20 gives 24
    // and 70000 gives 65520. The size is therefore at least 4, and writing to its last byte stays
    // in range.
    uint16_t size = static_cast<uint16_t>(std::min<uint32_t>(info.length + 4, 0xFFF0));
    KVREALLOCMEMORY(reinterpret_cast<void**>(&q->ColData), nullptr, size, kColDataTag);
    if (!q->ColData) return;
    // Makes the result an empty string if the read stores nothing.
    q->ColData[0] = '\0';
    KVREADCOLUMN(Stream(rtb), q->Row, column, 1, q->ColData, size, nullptr);
    q->ColData[size - 1] = '\0';
    *value = q->ColData;
}

void RunCommand(PrsRunBlock* rtb, uint16_t window) {
    PrsQueryExtra* q = Extra(rtb);
    int32_t out = 0;
    int16_t rc;
    // LongVal carries two 16-bit arguments: 0x00020005 gives high 2 and low 5.
    auto high = static_cast<int16_t>(static_cast<uint32_t>(rtb->LongVal) >> 16);
    auto low = static_cast<int16_t>(rtb->LongVal & 0xFFFF);
    // Requery goes through the control's class procedure as message 3898 and sets Status itself.
    // Returning here leaves ReturnValue, LongVal and Value as they were.
    if (q->Command == ')') {
        if (rtb->classProc) rtb->classProc(rtb, window, 3898, 0, 0);
        return;
    }
    // A blank reads text back from the stream: it lands in a local buffer of 256 bytes, is
    // terminated there and replaces StrVal. At most 255 characters survive.
    if (q->Command == ' ') {
        char text[256] = {};
        rc = KVACTONDATASTREAM(Stream(rtb), kActReadText, text, &out, rtb->Value, high, low);
        text[sizeof text - 1] = '\0';
        size_t length = std::strlen(text) + 1;
        KVREALLOCMEMORY(reinterpret_cast<void**>(&rtb->StrVal), text, static_cast<uint16_t>(length), 0);
    } else {
        // Here the command character itself is the action code, and StrVal is its text argument.
        rc = KVACTONDATASTREAM(Stream(rtb), q->Command, rtb->StrVal, &out, rtb->Value, high, low);
    }
    q->ReturnValue = out;
    q->Status = rc;
    // The numeric arguments serve one command only; clearing them keeps the next from inheriting
    // them. StrVal is kept.
    rtb->LongVal = 0;
    rtb->Value = 0;
}

void Destroy(PrsRunBlock* rtb) {
    // The stream may have been deleted already, hence the handle check. It goes before the
    // connection is detached, as it was built on that connection.
    if (rtb->ObjectHandle && KVVERIFYHANDLE(Stream(rtb)) >= 0) KVDELETEDATASTREAM(Stream(rtb));
    auto& attached = AttachedConnections();
    if (auto it = attached.find(rtb); it != attached.end()) {
        KVDETACHDATABASE(rtb->appHandle, it->second.c_str());
        attached.erase(it);
    }
    rtb->ObjectHandle = 0;
}

}  // namespace

KV_EXPORT int32_t KVSDQRY(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!rtb || !rtb->object || !rtb->extra) return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
    PrsQueryExtra* q = Extra(rtb);
    switch (message) {
    case KVHOSTMSG_DETACH:
        Destroy(rtb);
        // Leaves the switch so that the default procedure handles the detach as well.
        break;
    case KVHOSTMSG_BUILDER:
        switch (wParam) {
        case kPropAccessMode:
            // The builder gets the address of the stored mode; the cross-tab builder gets the run
            // block and the others a null pointer.
            return PrsRunBuilderCommand(rtb, window, 1006, static_cast<int16_t>(wParam), &q->AccessMode);
        case kPropStatement:
            return PrsRunBuilderCommand(rtb, window, 1007, static_cast<int16_t>(wParam), nullptr);
        case kPropTriggerList:
            return PrsRunBuilderCommand(rtb, window, 1001, static_cast<int16_t>(wParam), nullptr);
        case kPropColAttr:
            return PrsRunBuilderCommand(rtb, window, 1002, static_cast<int16_t>(wParam), nullptr);
        case kPropCrossTabSpec:
            return PrsRunBuilderCommand(rtb, window, 1010, static_cast<int16_t>(wParam), rtb);
        default:
            break;
        }
        break;
    case KVHOSTMSG_ATTACH:
        Queue(rtb, 3892, kStepPriorityCreate);
        break;
    case 3892:
        return Create(rtb, wParam);
    case 3894:
        return Build(rtb);
    case 3893:
        return Bind(rtb);
    case 3895:
        return Open(rtb);
    case 3898:
        return Requery(rtb);
    case KVHOSTMSG_CREATED:
        rtb->object->state = kStateQuery;
        break;
    case KVHOSTMSG_PROPREAD:
        if (wParam == kPropColData) ReadColData(rtb, lParam);
        break;
    case KVHOSTMSG_PROPWRITTEN:
        if (wParam == kPropDebugLevel) KVSETTRACELEVEL(0, Stream(rtb), nullptr, q->DebugLevel);
        // The class data already holds the new value when this message arrives, so the command is
        // read from there and carried out at once.
        if (wParam == kPropCommand) RunCommand(rtb, window);
        break;
    default:
        break;
    }
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}
