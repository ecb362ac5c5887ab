// The library's trace file and memory trace: each switch is decided once per
// load from "quvo.ini", and every line opens, appends to and closes the file
// so that a crash of the caller keeps the trace.
#include <cstdarg>
#include <cstring>

#include "kvutl/library.h"
#include "kvutl/trace.h"
#include "utl_state.h"
#include "win/kernel.h"

namespace {

enum class Switch : unsigned char { Undecided, On, Off };

struct TraceSwitch {
    const char* key;
    Switch state;
    char file[kTrcMaxFileName + 1];
};

// Shared by every task of the process, as the library's data always was.
constinit TraceSwitch g_trace{"TRACEFILE", Switch::Undecided, {}};
constinit TraceSwitch g_memTrace{"MEMTRACE", Switch::Undecided, {}};
constinit char g_memBuffer[kMemTraceBufferSize] = {};

void Decide(TraceSwitch& sw) {
    if (sw.state != Switch::Undecided) return;
    GetPrivateProfileString(kUtlSettingsSection, sw.key, "", sw.file, sizeof sw.file, kUtlSettingsFile);
    sw.file[sizeof sw.file - 1] = 0;
    sw.state = sw.file[0] ? Switch::On : Switch::Off;
}

// Appends the pieces to the switch's file; a file that can be neither opened
// nor created turns the switch off, a failed seek skips the line.
void Append(TraceSwitch& sw, const char* const* pieces, size_t count) {
    Decide(sw);
    if (sw.state != Switch::On) return;
    HFILE f = _lopen(sw.file, OF_READWRITE);
    if (f == HFILE_ERROR) f = _lcreat(sw.file, 0);
    if (f == HFILE_ERROR) {
        sw.state = Switch::Off;
        return;
    }
    if (_llseek(f, 0, 2) != -1) {
        for (size_t i = 0; i < count; ++i) {
            if (pieces[i] && *pieces[i]) _hwrite(f, pieces[i], static_cast<long>(std::strlen(pieces[i])));
        }
    }
    _lclose(f);
}

}  // namespace

void TrcWriteMessageV(const char* tag, const char* format, va_list args) {
    Decide(g_trace);
    if (g_trace.state != Switch::On) return;
    char text[kTrcFormatSize + 1];
    text[0] = 0;
    if (format) TrcFormat(text, sizeof text, format, args);
    const char* pieces[] = {tag, text, "\r\n"};
    Append(g_trace, pieces, 3);
}

void TrcWriteMessage(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    TrcWriteMessageV(tag, format, args);
    va_end(args);
}

void MemTraceWrite(const char* text) {
    const char* pieces[] = {text, g_memBuffer, "\n"};
    Append(g_memTrace, pieces, 3);
}

char* MemTraceBuffer() { return g_memBuffer; }

bool MemTraceNotOff() { return g_memTrace.state != Switch::Off; }

void TrcResetSwitches() {
    g_trace.state = Switch::Undecided;
    g_trace.file[0] = 0;
    g_memTrace.state = Switch::Undecided;
    g_memTrace.file[0] = 0;
}

KV_EXPORT void GLOGTRC(const char* tag, const char* message) {
    try {
        const char* pieces[] = {tag, message, "\r\n"};
        Append(g_trace, pieces, 3);
    } catch (...) {
        // A trace line is never worth a failure of its caller.
    }
}
