// The error report of the common return: the box text (code, message, current
// object, allocator errors, ODBC diagnostics for database errors), the box
// itself with Cancel turning the result into -500, and the trace line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "application.h"
#include "db_global.h"
#include "entry_layer.h"
#include "guarded_memory.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "kvlib/errors.h"
#include "kvlib/memory.h"
#include "rt_testing.h"
#include "win/kernel.h"
#include "window_calls.h"

namespace {

// The box text stops at 900 of the 1000 bytes allocated. Without that block, the 200-byte local
// array is used to its full size.
constexpr uint16_t kWorkSize = 1000;
constexpr int kWorkLimit = 900;
constexpr int kLocalSize = 200;
constexpr int16_t kMessageSize = 198;
constexpr int kObjectShownMax = 40;
constexpr int kObjectShownTail = 30;
constexpr int kMaxDiagnostics = 19;
constexpr int kDiagnosticRoom = 20;
constexpr int kSqlStateSize = 5;
constexpr const char kCaptionDatabase[] = "SQL DATABASE Error";
constexpr const char kCaptionOther[] = "BVN Error";

// These codes get no box and no trace line. The range from -500 to -599 includes the -500 that
// Cancel produces, so a cancelled result passed on through another ApiReturn does not open a
// second box.
bool IsSilent(int16_t code) {
    return code == kRtEndOfData || (code <= -500 && code >= -599) ||
           (code <= kRtErrTruncatedFirst && code >= kRtErrTruncatedLast);
}

// The codes run downwards, so "first" is the upper bound and "last" the lower one.
bool IsDatabaseError(int16_t code) { return code <= kRtErrDatabaseFirst && code >= kRtErrDatabaseLast; }

// A text bounded by its buffer and by a limit below it.
class BoxText {
public:
    BoxText(char* buffer, int limit) : buffer_(buffer), limit_(limit) { buffer_[0] = '\0'; }
    int Length() const { return length_; }
    void Append(const char* s, int n = -1) {
        if (!s) return;
        if (n < 0) n = StrLength(s);
        // One byte is kept for the terminator. With a limit of 200 and 195 characters held, room
        // is 4, so a 10-character text is cut to its first 4.
        int room = limit_ - 1 - length_;
        if (n > room) n = room;
        if (n <= 0) return;
        std::memcpy(buffer_ + length_, s, static_cast<size_t>(n));
        length_ += n;
        buffer_[length_] = '\0';
    }
    void AppendNumber(int32_t value) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", value);
        Append(digits);
    }
    const char* c_str() const { return buffer_; }

private:
    char* buffer_;
    int limit_;
    int length_ = 0;
};

}  // namespace

int16_t RtReportError(CRtApplication* app, int16_t code) {
    if (!app) return code;
    MemCounters snapshot;
    // The counters are copied before the report allocates its own work block, so they describe the
    // state the failing call left.
    MemStatsSnapshot(&snapshot);
    // Silent codes are recorded too, and the value stays the original code when Cancel changes the
    // result.
    app->lastError = code;
    if (IsSilent(code)) return code;

    void* work = nullptr;
    char local[kLocalSize];
    char* buffer = local;
    int limit = kLocalSize;
    // A report about exhausted memory must still appear, so a failed allocation falls back to the
    // shorter local buffer.
    if (KVALLOCMEMORY(&work, nullptr, kWorkSize, kMemTagErrorBox) == 0) {
        buffer = static_cast<char*>(work);
        limit = kWorkLimit;
    }

    HWND ownerWindow = 0;
    if (app->currentForm) {
        ownerWindow = app->currentForm->Window();
    } else {
        ownerWindow = RtFocusWindow();
    }

    char message[kMessageSize];
    KVGETERRORMSG(code, message, kMessageSize);

    char object[kObjectShownMax + 1];
    int32_t objectLength = app->currentObject.length;
    const char* objectText = app->currentObject.c_str();
    // Trimming works on a copy bounded to what can be shown: the last 30 of a
    // longer text, the whole text otherwise.
    std::string trimmed(objectText, static_cast<size_t>(objectLength));
    StrTrim(trimmed.data());
    // StrTrim shortens the text in place without changing the string's size, so the size is set
    // again from the terminator before it is measured.
    trimmed.resize(std::strlen(trimmed.c_str()));
    if (trimmed.size() > static_cast<size_t>(kObjectShownMax))
        trimmed = trimmed.substr(trimmed.size() - kObjectShownTail);
    // A trimmed text of exactly 40 characters fits whole, as the array has 41 bytes.
    StrCopyN(object, trimmed.c_str(), sizeof object);

    BoxText text(buffer, limit);
    text.Append("Error No ");
    text.AppendNumber(code);
    text.Append(" - ");
    text.Append(message);
    if (object[0]) {
        text.Append(" \n\r Error Info: ");
        text.Append(object);
    } else {
        text.Append(" ");
    }
    if (snapshot.errors > 0) {
        text.Append("\n\r Internal memory allocation error,");
        text.AppendNumber(snapshot.errors);
    }

    bool boxes = (app->env.Flags & kAppFlagErrorBoxes) != 0;
    const char* caption = kCaptionOther;
    // With the box flag off, the diagnostics are not popped here and the traced text goes without
    // them.
    if (IsDatabaseError(code) && boxes) {
        caption = kCaptionDatabase;
        RtDiagnostic diagnostic{};
        int taken = 0;
        rttest::DiagnosticSource source = rttest::DiagnosticSourceHook();
        // An installed hook replaces the database source entirely. Either source ends the loop by
        // returning false.
        while (source ? source(*app, &diagnostic) : DbPopDiagnostic(*app, &diagnostic)) {
            // Skipping with continue rather than break keeps popping, so surplus diagnostics are
            // drained and do not turn up in a later report. The first 19 at most are shown.
            if (taken++ >= kMaxDiagnostics || text.Length() > limit - kDiagnosticRoom) continue;
            text.Append("\n\r");
            char state[kSqlStateSize];
            for (int i = 0; i < kSqlStateSize; ++i) {
                auto c = static_cast<unsigned char>(diagnostic.sqlState[i]);
                // Blanks, control characters and zero bytes become dots, so the state always fills
                // five places. The array has no terminator, which is why its length is passed to
                // Append.
                state[i] = c <= ' ' ? '.' : static_cast<char>(c);
            }
            text.Append(state, kSqlStateSize);
            text.Append(" ");
            text.AppendNumber(diagnostic.nativeError);
            text.Append("--");
            // With a limit of 900 and 600 characters held, room is 281. A message that fills it
            // brings the text to 881, and the length test above then skips the remaining
            // diagnostics.
            int room = limit - kDiagnosticRoom - text.Length() + 1;
            if (room > 0) text.Append(diagnostic.message, std::min(StrLength(diagnostic.message), room));
        }
    }

    if (boxes) {
        // Without an owner window the box is made task modal, so that the task's other windows are
        // still blocked while it is open.
        UINT style = MB_OKCANCEL | MB_ICONSTOP | (ownerWindow ? 0 : MB_TASKMODAL);
        if (MessageBox(ownerWindow, text.c_str(), caption, style) == IDCANCEL) code = kRtCancelled;
    }
    // The trace is written whether or not a box was shown, and its text keeps the original error
    // number after Cancel.
    RtTrace(*app, 1, text.c_str());
    // When the allocation failed, `work` is null and this call does nothing.
    KVFREEMEMORY(&work, kMemTagErrorBox);
    return code;
}
