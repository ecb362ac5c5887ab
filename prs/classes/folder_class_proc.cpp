// The class procedures of Folders, Projects and Resources. A Folder owns the
// application's database connection and sets up the application's
// environment (error display, ODBC trace, date format); a Project computes
// its file name and keeps its number of backup versions in range; a Resource
// loads and saves its data from and to its file on request.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "class_procs.h"
#include "class_services.h"
#include "kv/app_env.h"
#include "kv/class_messages.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/trace.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

constexpr int16_t kStateFolder = 107;
constexpr int16_t kStepPriorityAttach = 90;
constexpr uint16_t kStatusTextTag = 1122;
constexpr uint16_t kStatusTextSize = 512;
constexpr uint16_t kComputedTextTag = 2210;
constexpr int16_t kConnectOptionTrace = 104;
// The bit AttachDatabase passes on as the connection's trace option. Of the values in
// PrsErrorFlagsOf, 9 and 8 contain it, while 1 and 3 do not.
constexpr uint32_t kErrorFlagTrace = 0x8;
constexpr int16_t kAttachMode = 4;

enum FolderProperty : uint16_t {
    kPropDBMode = 12,
    kPropErrorsAndStmts = 13,
    kPropBindObjects = 15,
};
enum ProjectProperty : uint16_t {
    kPropProjectFileName = 2,
    kPropVersionCount = 4,
};
constexpr uint16_t kPropActionCode = 8;
constexpr int16_t kActionLoadFile = 100;
constexpr int16_t kActionSaveFile = 101;

// What a folder holds only while it runs: whether it attached its
// connection, its error flags and its status-text buffer.
struct FolderRunState {
    // True once AttachDatabase has succeeded. Detach tests it, so a connection that was there
    // before the folder ran is left attached.
    bool attached = false;
    uint32_t errorFlags = 0;
    // Allocated by SetUp and freed by Detach under the same tag, kStatusTextTag.
    void* statusText = nullptr;
};

// Keyed by the address of the run block. Detach has to erase the entry, or a later block at the
// same address would inherit the old flags and buffer. Indexing with [] creates a missing entry
// with the defaults above.
std::map<const PrsRunBlock*, FolderRunState>& RunStates() {
    static std::map<const PrsRunBlock*, FolderRunState> states;
    return states;
}

// The cast is unchecked. KVSDFOLDER turns away a block without extra data before any helper here
// gets to use it.
PrsFolderExtra* Extra(PrsRunBlock* rtb) { return static_cast<PrsFolderExtra*>(rtb->extra); }
int16_t DesignFlag(const PrsRunBlock* rtb) { return PrsGetRunMode(rtb) == 1 ? 1 : 0; }

// Runs for both the attach and the created message, so it must bear being called twice on one
// block: the state entry is reused and the bitmap is loaded once.
void SetUp(PrsRunBlock* rtb) {
    PrsFolderExtra* f = Extra(rtb);
    FolderRunState& state = RunStates()[rtb];
    KVREALLOCMEMORY(&state.statusText, nullptr, kStatusTextSize, kStatusTextTag);
    // Without this test a second call would overwrite the handle of the first bitmap, and Detach
    // could no longer delete it.
    if (!f->BlankBMP) {
        HBITMAP blank = LoadBitmap(GetModuleHandle("KVPRS30"), "BlankBitMap");
        f->BlankBMP = blank;
    }
    rtb->object->state = kStateFolder;
    state.errorFlags = PrsErrorFlagsOf(f->ErrorsAndStmts);
    KVSETTRACELEVEL(rtb->appHandle, 0, nullptr, f->DebugLevel);
    // The environment is read, changed in two fields and written back, so the other fields return
    // as KVGETAPPENV delivered them. The flags must be computed before this point.
    AppEnvBlock env{};
    KVGETAPPENV(rtb->appHandle, &env);
    env.Flags = state.errorFlags;
    env.DesignMode = DesignFlag(rtb);
    KVSETAPPENV(rtb->appHandle, &env);
    KVSETHCTL(rtb->appHandle, rtb, kRtKindApplication, kHostTypeHosted, DesignFlag(rtb));
}

// Returns 0 when the folder names no connection, and a negative code when attaching fails; none of
// the connection settings below are made in either case. The trace option needs the flags that
// SetUp stores, since a fresh entry holds 0.
int16_t AttachDatabase(PrsRunBlock* rtb) {
    PrsFolderExtra* f = Extra(rtb);
    if (!f->ConnectionName[0]) return 0;
    FolderRunState& state = RunStates()[rtb];
    DbOdbcHandle hdbc = nullptr;
    int16_t rc = KVATTACHDATABASE(rtb->appHandle, f->ConnectionName, f->ConnectionString, nullptr, nullptr, kAttachMode,
                                  nullptr, 0, &hdbc, rtb->window);
    if (rc < 0) return rc;
    state.attached = true;
    // The mask leaves 8 or 0: flags 0xFFFF0009 give 8, flags 0xFFFF0003 give 0.
    KVSETCONNECTOPTION(rtb->appHandle, f->ConnectionName, kConnectOptionTrace,
                       static_cast<int32_t>(state.errorFlags & kErrorFlagTrace), nullptr);
    // A DBMode of 0 sends no mode, which leaves the connection with the one it has.
    if (f->DBMode) KVSETDBMODE(rtb->appHandle, f->ConnectionName, f->DBMode);
    KVSETDATEFORMAT(rtb->appHandle, f->ConnectionName, PrsDateDisplayFormat(f->DateDisplayFmt), nullptr);
    return rc;
}

// Undoes SetUp and AttachDatabase. Handles are zeroed once released, so a repeated call skips
// them, and a block without a state entry still has its bitmap and handle cleaned up.
void Detach(PrsRunBlock* rtb) {
    PrsFolderExtra* f = Extra(rtb);
    auto& states = RunStates();
    auto it = states.find(rtb);
    if (it != states.end() && it->second.attached) KVDETACHDATABASE(rtb->appHandle, f->ConnectionName);
    if (f->BlankBMP) {
        DeleteObject(static_cast<HGDIOBJ>(f->BlankBMP));
        f->BlankBMP = 0;
    }
    if (rtb->ObjectHandle) {
        KVSETHCTL(static_cast<RtHandle>(rtb->ObjectHandle), nullptr, kRtKindApplication, kHostTypeHosted,
                  DesignFlag(rtb));
        rtb->ObjectHandle = 0;
    }
    // The entry holds the pointer to the buffer, so the buffer is freed before the entry is
    // erased.
    if (it != states.end()) {
        KVFREEMEMORY(&it->second.statusText, kStatusTextTag);
        states.erase(it);
    }
}

// Answers a property read by storing a text pointer at the address carried in lParam. Values from
// 0 to 0xFFFF are not taken as an address and leave the caller's value alone.
void ComputedText(intptr_t lParam, const char* text) {
    if (lParam >= 0 && lParam <= 0xFFFF) return;
    auto** value = reinterpret_cast<const void**>(lParam);
    // One block serves folders and projects alike. The pointer handed out holds its text only
    // until the next computed text replaces it.
    static void* block = nullptr;
    KVREALLOCMEMORY(&block, text, static_cast<uint16_t>(std::strlen(text) + 1), kComputedTextTag);
    if (block) *value = block;
}

}  // namespace

// The upper 16 bits are always set and the lower ones come from the table: 2 gives 0xFFFF0009,
// while an index outside 0 to 3, such as 7, gives 0xFFFF0000.
uint32_t PrsErrorFlagsOf(int16_t errorsAndStmts) {
    static const uint16_t kLow[] = {1, 3, 9, 8};
    uint16_t low = errorsAndStmts >= 0 && errorsAndStmts < 4 ? kLow[errorsAndStmts] : 0;
    return 0xFFFF0000u | low;
}

// The index is a position in the table, so reordering entries would change the meaning of stored
// values: 1 is "%m/%d/%y" and 14 is "%Y-%m-%d". An index below 0 or above 15 gets the same answer
// as 0.
const char* PrsDateDisplayFormat(int16_t index) {
    static const char* const kFormats[] = {"",         "%m/%d/%y", "%m/%d/%Y", "%d/%m/%y", "%d/%m/%Y", "%d/%b/%y",
                                           "%d/%b/%Y", "%Y/%m/%d", "%m-%d-%y", "%m-%d-%Y", "%d-%m-%y", "%d-%m-%Y",
                                           "%d-%b-%y", "%d-%b-%Y", "%Y-%m-%d", "%Y/%m/%d"};
    if (index < 0 || index >= static_cast<int16_t>(std::size(kFormats))) return "";
    return kFormats[index];
}

// Looks up with find so that asking creates no entry. A result of 0 means no flags were computed,
// because PrsErrorFlagsOf never returns 0.
uint32_t PrsFolderErrorFlags(const PrsRunBlock* folder) {
    auto& states = RunStates();
    auto it = states.find(folder);
    return it == states.end() ? 0 : it->second.errorFlags;
}

// Most cases do their own part and then fall to the default procedure. The builder commands and a
// failed attach return at once with their own result.
KV_EXPORT int32_t KVSDFOLDER(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!rtb || !rtb->object || !rtb->extra) return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
    PrsFolderExtra* f = Extra(rtb);
    switch (message) {
    case KVHOSTMSG_DETACH:
        Detach(rtb);
        break;
    case KVHOSTMSG_BUILDER:
        if (wParam == kPropDBMode)
            return PrsRunBuilderCommand(rtb, window, 1005, static_cast<int16_t>(wParam), &f->DBMode);
        if (wParam == kPropBindObjects) return PrsRunBuilderCommand(rtb, window, 1000, kPropBindObjects, nullptr);
        break;
    // The connection is not opened here. Message 3892 is requested as a later step, and only when
    // no connection of that name is found; its case below does the attaching.
    case KVHOSTMSG_ATTACH:
        if (f->ConnectionName[0]) {
            intptr_t connection = 0;
            int16_t found = KVGETHANDLE(rtb->appHandle, f->ConnectionName, &connection, kDbHandleConnection);
            // A connection of that name attached already (by the program that
            // runs the folder, or a run before) is the folder's to use.
            if (found < 0 || !connection)
                KVADDHCTL(rtb->appHandle, reinterpret_cast<intptr_t>(rtb), 3892, kStepPriorityAttach, kHostTypeHosted);
        }
        SetUp(rtb);
        break;
    case 3892:
        if (int16_t rc = AttachDatabase(rtb); rc < 0) return rc;
        break;
    case KVHOSTMSG_CREATED:
        SetUp(rtb);
        break;
    case KVHOSTMSG_PROPREAD:
        if (wParam == kPropBindObjects) ComputedText(lParam, "Click <...> to bind objects");
        break;
    // Recomputes the flags so that PrsFolderErrorFlags answers with the edited setting.
    case KVHOSTMSG_PROPWRITTEN:
        if (wParam == kPropErrorsAndStmts) RunStates()[rtb].errorFlags = PrsErrorFlagsOf(f->ErrorsAndStmts);
        break;
    default:
        break;
    }
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

KV_EXPORT int32_t KVAPPPROCESS(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (rtb && rtb->object) {
        if (message == KVHOSTMSG_PROPREAD && wParam == kPropProjectFileName)
            ComputedText(lParam, rtb->object->set->projectName.c_str());
        // The version count is kept in TabIndex and is already stored when this message comes, so
        // it is corrected in place: 12 becomes 9 and -1 becomes 0.
        if (message == KVHOSTMSG_PROPWRITTEN && wParam == kPropVersionCount)
            rtb->TabIndex = std::clamp<int16_t>(rtb->TabIndex, 0, 9);
    }
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

KV_EXPORT int32_t KVRESOURCEPROCESS(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam,
                                    intptr_t lParam) {
    // A written property ends here and never reaches the default procedure. Writing the action
    // code starts the load or save, whose result is returned; other properties and codes return 0.
    if (message == KVHOSTMSG_PROPWRITTEN) {
        if (!rtb || !rtb->object || wParam != kPropActionCode) return 0;
        if (rtb->ActionCode == kActionLoadFile) return PrsLoadResourceFile(rtb->object);
        if (rtb->ActionCode == kActionSaveFile) return PrsSaveResourceFile(rtb->object);
        return 0;
    }
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}
