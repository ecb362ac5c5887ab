// The run-time's trace and its small window services: trace lines into the
// application's debug window, trace levels, the object dump ("log"), the query
// builder of the builder library, and bitmaps and icons for callers' windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"
#include "win/windef.h"

// One stored trace line: the line store of the debug window and saved trace
// files ("*.log") hold these, record n at byte n x 100.
inline constexpr size_t kTraceRecordSize = 100;
inline constexpr size_t kTraceTextSize = 83;

#pragma pack(push, 1)
struct TraceLineRecord {
    char startMark[3];          // "002" first piece (and banner), "000" continuation or dump line
    char colon1;                // ':'
    char length[3];             // text length + 8, modulo 1000
    char colon2;                // ':'
    char lineNumber[6];         // the logical line's number, leading zeros
    char dash;                  // '-'
    char text[kTraceTextSize];  // the piece, padded with blanks
    char crlf[2];               // CR, LF
};
#pragma pack(pop)
static_assert(sizeof(TraceLineRecord) == kTraceRecordSize);
static_assert(offsetof(TraceLineRecord, length) == 4);
static_assert(offsetof(TraceLineRecord, lineNumber) == 8);
static_assert(offsetof(TraceLineRecord, dash) == 14);
static_assert(offsetof(TraceLineRecord, text) == 15);
static_assert(offsetof(TraceLineRecord, crlf) == 98);

inline constexpr int16_t kMinTraceLevel = 0;
inline constexpr int16_t kTraceLevelLimit = 100;

// Writes one line (`text`, a blank and `text2`) to the trace of application
// `app`; a handle that is 0 or not the calling task's is replaced by the calling
// task's application. Nothing happens without an application or when its trace
// level is below 1 or below `level`. Returns 0.
KV_EXPORT int16_t KVTRACESHOW(RtHandle app, const char* text, const char* text2, int16_t level);
// Sets the trace level (0..100; other values change nothing) of a valid
// application and of a valid data stream; with a data stream and a text that
// is not empty, the stream's trace text becomes the text trimmed at both ends.
// Invalid handles are not reported. Returns 0.
KV_EXPORT int16_t KVSETTRACELEVEL(RtHandle app, RtHandle stream, const char* text, int16_t level);
// Dumps the application's objects into `fileName` (created or emptied), or to
// the trace when the name is null or empty. Returns 0, or -10655 for a bad
// application handle.
KV_EXPORT int16_t KVLOG(RtHandle app, const char* fileName);
// Runs the builder library's query builder for the calling task's application
// (loading the library on the application's first builder request) with the
// arguments in the order received: the host window, the data stream, the query
// path buffer of `pathSize` bytes, the database name, the edit control that
// receives the SQL, a word, the out handle of the query text and two words.
// *query is 0 when no query came back, otherwise a movable global block with
// the zero-terminated text, which the caller frees; `path` may then hold the
// path of the saved query, cut to its size. Returns the builder's result, or
// -1 without an application or query builder.
KV_EXPORT int16_t KVQBERUN(uint16_t window, RtHandle stream, char* path, uint16_t pathSize, const char* database,
                           uint16_t editWindow, uint16_t word9, HGLOBAL* query, uint16_t word12, uint16_t word13);
// A device-dependent bitmap of the screen from a BMP file image: `image` when
// given, else the file at `path` (when not empty), else the open file `file`
// (read from its start; it stays open). Returns the bitmap handle, 0 on failure.
KV_EXPORT uint16_t KVMAKEBITMAPHANDLE(int16_t file, const char* path, const void* image);
// Resizes the child window `window` (width: at least 60 unless `width` > 0
// names it; height: `height` when > 0) and paints `bitmap` with an optional
// centred bold caption on light grey: stretched over the window when `height`
// <= 0, else at its own size with the caption to its right. A negative width
// paints the caption dark grey. Returns 0, or -1 when nothing could be painted.
KV_EXPORT int16_t KVPAINTICON(uint16_t window, uint16_t bitmap, int16_t width, int16_t height, const char* caption);
