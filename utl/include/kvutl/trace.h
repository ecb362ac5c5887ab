// The KVUTL30 trace file and memory trace. Every routine of the library that
// fails writes one line here: the step's tag (which ends in " :"), the text,
// CR LF. The file is named by "TRACEFILE" of section "SETTINGS" in "quvo.ini";
// without it nothing is written. Settings are read once per load.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "kv/export.h"

// Largest text a trace format expands to, as Windows' formatter bounded it.
constexpr size_t kTrcFormatSize = 1024;
// Longest trace file name read from "quvo.ini".
constexpr size_t kTrcMaxFileName = 127;

// Writes one line to the trace file: `tag` unchanged, then `format` (may be
// null) filled from the arguments by the Windows formatter's rules, then CR LF.
// Conversions: %d %i %u %x %X %c %s and %% with flags "-" "#" "0", width and
// precision; an "l" prefix reads a `long` (so pass 32-bit values for %ld as
// long). Output is bounded to kTrcFormatSize bytes. Opens and closes the file
// for each line so that a crash of the caller keeps what was written. Does
// nothing when tracing is off; never fails.
void TrcWriteMessage(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TrcWriteMessageV(const char* tag, const char* format, va_list args);

// Writes `text` and then the library's shared message buffer followed by LF to
// the memory trace file ("MEMTRACE" of "quvo.ini"); does nothing when off.
void MemTraceWrite(const char* text);
// The shared message buffer that the memory routines format into (also when
// the memory trace is off) and that MemTraceWrite appends.
char* MemTraceBuffer();
constexpr size_t kMemTraceBufferSize = 1024;

// Formats by the Windows formatter's rules (see TrcWriteMessage) into `out`
// of `size` bytes, always terminated when size > 0; returns the length written.
size_t TrcFormat(char* out, size_t size, const char* format, va_list args);

// Writes one trace line with `tag` and `message` both unchanged: the message
// is not a format ("%s" stays "%s"). Null texts write nothing in their place.
KV_EXPORT void GLOGTRC(const char* tag, const char* message);
