// The application object: creation for the calling task, modes and the project
// log, names, data streams, status texts, destruction in its fixed order.
#include "application.h"

#include <cstring>
#include <new>
#include <ostream>

#include "control_services.h"
#include "db_global.h"
#include "entry_layer.h"
#include "guarded_memory.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "kvutl/sortfile.h"
#include "rt_registry.h"
#include "rt_testing.h"
#include "trace_writer.h"
#include "win/kernel.h"
#include "window_calls.h"

namespace {
constexpr UINT kTaskFileHandles = 180;
constexpr size_t kUniquePrefixMax = 18;
constexpr const char kSqlBoxCaption[] = "BVN  SQL statement";
constexpr const char kLogConnected[] = "\n Application connected \n ";
}  // namespace

// Text passes when the application's level is at least `level`, so level 1 text needs a trace
// level of 1 or more. An installed tap takes the text in place of the trace writer.
void RtTrace(CRtApplication& app, int16_t level, const char* text) {
    if (app.traceLevel < level) return;
    if (rttest::TraceTap tap = rttest::TraceTapHook()) {
        tap(app, text);
        return;
    }
    TraceWrite(app, text, nullptr, 0);
}

// The application is its own owner. The memory variables exist only if the action services supply
// a factory, so `memVars` may stay null and users must test it.
CRtApplication::CRtApplication() : interfaceVersion(kRtInterfaceVersion) {
    SetTypeText(kKindApplication);
    owner = this;
    TextBufSet(&currentObject, " ");
    std::string module = win::TaskModuleName(GetCurrentTask());
    StrCopyN(taskModuleName, module.c_str(), kTaskModuleNameSize);
    if (ActionServices().newMemVarTable) memVars = ActionServices().newMemVarTable();
    dbGlobal = std::make_unique<CDbGlobal>(*this);
}

CRtApplication::~CRtApplication() = default;

// One application per task: a second call from the same task returns the existing handle and
// changes nothing.
int16_t AppCreateForTask(RtHandle* out) {
    CRtApplication* existing = nullptr;
    if (RtHandle handle = RtFindTaskApp(&existing); handle != 0) {
        if (out) *out = handle;
        return kRtOk;
    }
    auto* app = new (std::nothrow) CRtApplication();
    if (!app) return kRtErrAppAlloc;
    RtHandle handle = RtHandleRegister(app);
    if (handle == 0) {
        // Deleted directly, not through Destroy, since the object never got a handle to
        // unregister.
        delete app;
        return kRtErrNoAppHandles;
    }
    app->task = GetCurrentTask();
    std::memset(&app->env, 0, sizeof app->env);
    app->env.AppHandle = handle;
    app->env.Flags = kAppFlagErrorBoxes;
    // Comes after the handle, task and environment block are set, so the table starts on an
    // application that is already filled in.
    if (app->memVars) app->memVars->DefineSystemVariables(1);
    if (out) *out = handle;
    SetHandleCount(kTaskFileHandles);
    SRTASSIGN("");
    return kRtOk;
}

int16_t CRtApplication::CheckTask() const {
    return (IsKind(kKindApplication) && (task & 0xFFFF) == GetCurrentTask()) ? 0 : -1;
}

// Each text is flushed at once, so it is not left in the stream's buffer if the program stops
// abruptly.
void CRtApplication::WriteLog(const char* text) {
    if (LogOpen() && log.is_open() && text) log << text << std::flush;
}

void CRtApplication::CloseLog() {
    if (log.is_open()) log.close();
    runtimeFlags &= ~kRtFlagLogOpen;
}

// Replaces the whole mode; nothing of the previous one is merged in. Without a project the mode
// flags still apply, but no log is opened and kAppModeLogStatements has no effect.
int16_t CRtApplication::SetMode(const char* project, int16_t mode) {
    // Must precede the next assignment, which wipes the log-open flag that LogOpen reads.
    if (LogOpen()) CloseLog();
    runtimeFlags = kRtFlagModeSet;
    env.Flags &= ~kAppFlagModeMask;
    if (mode & kAppModeStatusWindow) env.Flags |= kAppFlagStatusWindow;
    if (mode & kAppModeSqlBox) env.Flags |= kAppFlagSqlBox;
    if (mode & kAppModeErrorBoxes) env.Flags |= kAppFlagErrorBoxes;
    if (mode & kAppModeShortCounts) runtimeFlags |= kRtFlagShortCounts;
    if (mode & kAppModeKnownClassesOnly) runtimeFlags |= kRtFlagKnownClassesOnly;
    if (!project || !project[0]) return kRtOk;
    TextBufSet(&projectFile, project);

    // The extension is what follows the last "." of the last path element.
    std::string text = project;
    // "app\orders.prj" logs to "app\orders.log". For "dir.v2\orders" the backward scan meets the
    // backslash before the dot, so the name stays whole and gives "dir.v2\orders.log".
    std::string base = text;
    for (size_t i = text.size(); i-- > 0;) {
        char c = text[i];
        if (c == '.') {
            base = text.substr(0, i);
            break;
        }
        if (c == '/' || c == '\\') break;
    }
    log.open(base + ".log", std::ios::out | std::ios::trunc | std::ios::binary);
    if (log.is_open()) log << kLogConnected << std::flush;
    // Set even if the file could not be opened, which is why WriteLog also asks the stream itself.
    runtimeFlags |= kRtFlagLogOpen;
    if (mode & kAppModeLogStatements) runtimeFlags |= kRtFlagLogStatements;
    return kRtOk;
}

// With a form given, only that form's streams are searched, unless the key starts with "$", which
// selects the application's own. Neither search falls back on the other.
CRtObject* CRtApplication::FindDataStream(const char* streamName, CRtFormBase* form) {
    char key[kObjectKeySize];
    if (MakeObjectName(key, streamName, "C") != 0) return nullptr;
    if (form && key[0] != '$') return form->streams.Lookup(key);
    return streams.Lookup(key);
}

// The cast relies on `forms` holding nothing but CRtFormBase objects.
CRtFormBase* CRtApplication::FindForm(const char* formName) {
    char key[kObjectKeySize];
    if (MakeObjectName(key, formName, "F") != 0) return nullptr;
    return static_cast<CRtFormBase*>(forms.Lookup(key));
}

// Replaces "*" and whatever follows it by "_" and the counter as eight letters, A for 0 to P for
// 15. With the counter going to 1, "ORDERS*" becomes "ORDERS_AAAAAAAB" and 15 is returned. A name
// without "*" is left alone and gives 0. The longest result is 18 + 1 + 8 = 27 characters.
int16_t CRtApplication::MakeUniqueName(std::string* objectName) {
    size_t star = objectName->find('*');
    if (star == std::string::npos) return 0;
    std::string result = objectName->substr(0, std::min(star, kUniquePrefixMax));
    result += '_';
    ++majorState;
    auto counter = static_cast<uint32_t>(majorState);
    for (int shift = 28; shift >= 0; shift -= 4) result += static_cast<char>('A' + ((counter >> shift) & 0xF));
    *objectName = result;
    return static_cast<int16_t>(result.size());
}

// The stream leaves its name map and every signal list before it is destroyed, so none of them
// keeps a dangling pointer. Its name is still needed for the map, so Destroy comes last.
int16_t CRtApplication::DeleteDataStream(CRtObject* stream) {
    if (!stream) return kRtOk;
    if (CRtFormBase* form = stream->Form()) {
        form->streams.Remove(stream->name);
    } else {
        streams.Remove(stream->name);
    }
    for (RtObjList& list : signalLists) list.Remove(stream);
    stream->Destroy();
    return kRtOk;
}

void CRtApplication::DeleteObjects(bool destroyPending) {
    std::string position;
    while (CRtObject* stream = streams.NextAt(&position)) {
        streams.Remove(position.c_str());
        // The entry at this position has just been removed, so the walk starts again from the
        // beginning until the map is empty.
        position.clear();
        for (RtObjList& list : signalLists) list.Remove(stream);
        stream->Destroy();
    }
    while (CRtObject* form = forms.NextAt(&position)) {
        forms.Remove(position.c_str());
        position.clear();
        // Cleared before Destroy so that no code reached from there finds the dying form as the
        // current one.
        if (currentForm == form) currentForm = nullptr;
        form->Destroy();
    }
    // The connections go; the error queue and the date formats stay with the
    // application until it is destroyed.
    if (dbGlobal) dbGlobal->Empty();
    currentForm = nullptr;
    size_t at = 0;
    while (CRtObject* step = keptSteps.NextAt(&at)) pendingSteps.AddUnique(step);
    // Kept steps have joined the pending ones by now. If `destroyPending` is false they all stay
    // queued there.
    keptSteps.RemoveAll();
    if (destroyPending) {
        while (CRtObject* step = pendingSteps.Iterate(true)) {
            pendingSteps.Remove(step);
            step->Destroy();
        }
    }
}

// The order matters: the ODBC globals were built with a reference to this object and go while it
// is still whole, and `delete this` must be last, with no member touched afterwards. The memory
// variables go with the members.
void CRtApplication::Destroy() {
    DeleteObjects(true);
    dbGlobal.reset();
    CloseLog();
    task = 0;
    runtimeFlags = 0;
    Unregister();
    traceWindow.reset();
    builderProcs.reset();
    delete this;
}

// Mode 1 writes to `stream`; other modes send the text to the trace at level 1.
void CRtApplication::Dump(std::ostream* stream, int16_t mode) {
    auto emit = [&](const char* text) {
        if (mode == 1) {
            if (stream) *stream << text;
        } else {
            RtTrace(*this, 1, text);
        }
    };
    static const char kTitle[] = " ------- APPLICATION ------------------  ";
    DumpProperties(stream, mode, kTitle);
    TextBuf text;
    TextBufCat(&text, kTitle);
    MemStatsReport(&text);
    TextBufCat(&text, " \n handle = ");
    TextBufAppendNumber(&text, handle);
    TextBufCat(&text, ", pid =");
    TextBufAppendNumber(&text, static_cast<int32_t>(task));
    TextBufCat(&text, "\n majorstate = ");
    TextBufAppendNumber(&text, majorState);
    TextBufCat(&text, " minorstate = ");
    TextBufAppendNumber(&text, minorState);
    TextBufCat(&text, " flags = ");
    TextBufAppendHex(&text, runtimeFlags);
    TextBufCat(&text, "\n ProjectFile = ");
    // One byte longer than the fields copied into it, so the last byte stays zero and ends a path
    // that fills its field. The second copy overwrites all of the first.
    char path[kAppPathSize + 1] = {};
    std::memcpy(path, env.ProjectFile, kAppPathSize);
    TextBufCat(&text, path);
    TextBufCat(&text, "\n HelpPath = ");
    std::memcpy(path, env.HelpPath, kAppPathSize);
    TextBufCat(&text, path);
    emit(text.c_str());
    std::string position;
    while (CRtObject* s = streams.NextAt(&position)) s->Dump(stream, mode);
    position.clear();
    while (CRtObject* f = forms.NextAt(&position)) f->Dump(stream, mode);
    if (dbGlobal) dbGlobal->Dump(stream, mode);
}

// The two outputs are independent: with both flags set the statement appears in the box and then
// in the current form's control. The box takes the focus, so it is saved and restored around it.
void CRtApplication::ShowSqlStatement(const char* text) {
    if (env.Flags & kAppFlagSqlBox) {
        HWND focus = RtFocusWindow();
        MessageBox(0, text, kSqlBoxCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        RtRestoreFocus(focus);
    }
    if ((env.Flags & kAppFlagStatusWindow) && currentForm) RtShowWindowText(currentForm->statementControl, text);
}

// Appends to `buf` even when no status window shows it: 1 gives " 1 record", 0 gives " 0 records".
// A negative count adds nothing, and the text already in `buf` is shown as it is.
void CRtApplication::ShowRecordCount(TextBuf* buf, int32_t count) {
    if (count >= 0) {
        TextBufCat(buf, " ");
        TextBufAppendNumber(buf, count);
        TextBufCat(buf, " record");
        if (count != 1) TextBufCat(buf, "s");
    }
    HWND status = env.StatusWindow;
    if ((env.Flags & kAppFlagStatusWindow) && status) RtShowWindowText(status, buf->c_str());
}
