// The trace writer and the trace exports (KVTRACESHOW, KVSETTRACELEVEL, KVLOG).
#include "trace_writer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "application.h"
#include "debug_window.h"
#include "entry_layer.h"
#include "kv/ascii.h"
#include "kv/rt_errors.h"
#include "kvcommon/named_timers.h"
#include "kvcommon/screen_dpi.h"
#include "kvlib/trace.h"
#include "kvutl/library.h"
#include "kvutl/trace.h"
#include "trace_record.h"
#include "win/kernel.h"

namespace {

// Carries trace lines from the exported calls and the engine to the application's debug window.
// TraceWrite tests the level, opens the window on first use, cuts the text into pieces and stores
// each as a record, which the window then shows. The window holds the shared counters, and its
// dumping flag stops an error line inside a dump from starting another. Timer reports go to a file
// or the project log instead.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool BeginsWithError(const char* text) {
    static const char kError[] = "error";
    // The comparison ends at the first mismatch, the terminator included, so a text shorter than
    // "error" is not read past its end.
    for (size_t i = 0; i < sizeof kError - 1; ++i)
        if (kv::ToLowerAscii(text[i]) != kError[i]) return false;
    return true;
}

// The local date and time in the 24-character form "Thu Jan  1 00:00:00 1970".
std::string LocalTimeText() {
    std::tm t = win::LocalTime();
    char text[32];
    // The double modulo keeps the table index in range even for a negative field: weekday -1
    // becomes 6.
    std::snprintf(text, sizeof text, "%.3s %.3s %2d %02d:%02d:%02d %d", kWeekdays[(t.tm_wday % 7 + 7) % 7],
                  kMonths[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    return text;
}

void StoreRecord(CTraceWindow& window, int mark, const std::string& piece) {
    if (!window.Store().IsOpen()) return;
    TraceLineRecord record;
    TraceRecordMake(&record, mark, window.lineNumber, piece);
    // A record the store could not take (a full disk) is not counted, so that
    // painting never reads one that is not there.
    if (!window.Store().Write(window.recordCount, record)) return;
    // Counted before it is shown, so recordCount already covers the line while the window displays
    // it.
    int32_t index = window.recordCount++;
    window.ShowLine(index);
}

// Opens the application's window and writes its banner; null when the frame
// window cannot be made.
CTraceWindow* OpenWindow(CRtApplication& app) {
    auto window = std::unique_ptr<CTraceWindow>(new (std::nothrow) CTraceWindow(app));
    if (!window) return nullptr;
    std::string module = win::TaskModuleName(static_cast<HTASK>(app.task));
    if (!window->Create(module.c_str())) return nullptr;
    // Taken before the move empties `window`; from then on the application owns it. If Create
    // failed, the unique_ptr has already destroyed the window and its store.
    CTraceWindow* shown = window.get();
    app.traceWindow = std::move(window);
    shown->startTime = static_cast<int32_t>(win::CalendarTime());
    shown->recordCount = 0;
    shown->lineNumber = 0;
    // The banner bypasses TraceWrite and leaves lineNumber at 0, so the first trace line gets
    // number 1.
    StoreRecord(*shown, kTraceMarkFirst, std::string(kTraceBannerText) + "  " + LocalTimeText() + "\n");
    return shown;
}

}  // namespace

void TraceWrite(CRtApplication& app, const char* text, const char* text2, int16_t level) {
    // With a trace level of 3, lines of level 3 or lower are written and those of level 4 are not.
    if (app.traceLevel < 1 || app.traceLevel < level) return;
    bool isError = text && BeginsWithError(text);
    CTraceWindow* window = AppTraceWindow(app);
    if (!window && !(window = OpenWindow(app))) return;
    // The limit is tested once per line, not per piece. A null text writes nothing, though it may
    // already have opened the window.
    if (window->recordCount >= kTraceMaxRecords || !text || !window->Frame()) return;

    // Seconds since the window opened come first: "Fetch" without a second text, 5 seconds in,
    // gives "5:Fetch " with its trailing blank.
    std::string line = std::to_string(static_cast<int32_t>(win::CalendarTime()) - window->startTime);
    line += ':';
    line += text;
    line += ' ';
    if (text2) line += text2;
    // Raised once per line, so all pieces of a line carry the same number.
    ++window->lineNumber;
    bool first = true;
    for (const std::string& piece : TraceSplitLine(line)) {
        StoreRecord(*window, first && !window->dumping ? kTraceMarkFirst : kTraceMarkContinued, piece);
        first = false;
        // Showing a line can close the window (a box's owner went away): stop then.
        if (AppTraceWindow(app) != window) return;
    }
    if (isError && window->dumpOnError && !window->dumping) {
        // Lines traced during the dump see this flag: they get the continuation mark and cannot
        // start a second dump. The window may be gone when Dump returns, so the flag is cleared
        // only if it is still the application's.
        window->dumping = 1;
        app.Dump(nullptr, 0);
        if (AppTraceWindow(app) == window) window->dumping = 0;
    }
}

std::string KeepTimerReport(CRtApplication& app, const std::vector<std::string>& lines) {
    if (lines.empty()) return "";
    const std::string label = "timer--> ";
    char traceFile[kTrcMaxFileName + 1] = "";
    GetPrivateProfileString(kUtlSettingsSection, "TRACEFILE", "", traceFile, sizeof traceFile, kUtlSettingsFile);
    std::string path = traceFile;
    if (path.empty() && app.LogOpen()) {
        for (const std::string& line : lines) app.WriteLog((label + line + "\r\n").c_str());
        return app.projectFile.c_str();
    }
    if (path.empty()) {
        path = (std::filesystem::path(win::SettingsDirectory()) / kTimerReportFile).string();
        TraceWrite(app, "Timer report in", path.c_str(), 1);
    }
    std::ofstream out(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!out.is_open()) return "";
    for (const std::string& line : lines) out << label << line << "\r\n";
    // Flushed before the stream is tested, so that a failed write shows up in the result.
    out.flush();
    return out ? path : "";
}

// The result is kRtOk in every case, and exceptions stop here instead of crossing the exported
// boundary. Without an application from the handle, RtFindTaskApp is asked for one.
KV_EXPORT int16_t KVTRACESHOW(RtHandle handle, const char* text, const char* text2, int16_t level) try {
    CRtApplication* app = handle ? RtAppFromHandle(handle) : nullptr;
    if (!app) RtFindTaskApp(&app);
    if (app) TraceWrite(*app, text, text2, level);
    return kRtOk;
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVSETTRACELEVEL(RtHandle handle, RtHandle streamHandle, const char* text, int16_t level) try {
    // A level out of range changes neither the application nor the stream.
    if (level < kMinTraceLevel || level > kTraceLevelLimit) return kRtOk;
    if (CRtApplication* app = handle ? RtAppFromHandle(handle) : nullptr) app->traceLevel = level;
    CRtObject* stream = streamHandle ? RtStreamFromHandle(streamHandle) : nullptr;
    if (stream) {
        // Declared outside the inner block because SetTrace receives a pointer into it. Text of
        // blanks alone arrives as an empty string, missing or empty text as null.
        std::string trimmed;
        bool haveText = text && text[0];
        if (haveText) {
            trimmed = kv::Trim(text, kv::kCWhiteSpace);
        }
        stream->SetTrace(level, haveText ? trimmed.c_str() : nullptr);
    }
    return kRtOk;
} catch (...) {
    return kRtOk;
}

// Only a bad handle is reported; a file that cannot be opened still gives kRtOk. An existing file
// is overwritten, and without a name the dump runs with the same arguments as the one an error
// line starts.
KV_EXPORT int16_t KVLOG(RtHandle handle, const char* fileName) try {
    CRtApplication* app = RtAppFromHandle(handle);
    if (!app) return kRtErrBadHandleLog;
    if (fileName && fileName[0]) {
        std::ofstream out(fileName, std::ios::out | std::ios::trunc);
        if (!out.is_open()) return kRtOk;
        app->Dump(&out, 1);
    } else {
        app->Dump(nullptr, 0);
    }
    return kRtOk;
} catch (...) {
    return kRtOk;
}
