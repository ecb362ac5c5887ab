// The 100-byte trace line record: making one from a piece of a line, reading
// its start mark, length and text back, rebuilding it for the store or a saved
// file, and cutting a trace line into the pieces that fit a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvlib/trace.h"

inline constexpr int kTraceMarkFirst = 2;      // first piece of a line, and the banner
inline constexpr int kTraceMarkContinued = 0;  // continuation piece, or a line of a dump
inline constexpr int kTraceMarkInverse = 1;    // drawn with text and background swapped
inline constexpr size_t kTraceBodyOffset = offsetof(TraceLineRecord, lineNumber);
// The line number, the dash and the text, as far as they lie before CR LF: a
// length field read from a file never takes more.
inline constexpr size_t kTraceBodyMax = offsetof(TraceLineRecord, crlf) - kTraceBodyOffset;
inline constexpr size_t kTraceLengthExtra = 8;
inline constexpr int32_t kTraceLineNumberModulo = 1000000;

// Fills `record`: the start mark, the length field, the line number and the
// piece (cut to the text field), blanks up to CR LF.
void TraceRecordMake(TraceLineRecord* record, int mark, int32_t lineNumber, const std::string& piece);

// What painting and copying read of a record.
struct TraceRecordView {
    int mark = 0;                // the start mark's value
    int length = 0;              // the length field as written
    const char* body = nullptr;  // from the line number on
    size_t bodyLength = 0;       // the length field, capped to the record
};
TraceRecordView TraceRecordRead(const TraceLineRecord& record);

// The record as the store and saved files keep it: start mark, ":", length,
// ":", the body the length field names, blanks up to byte 98, CR, LF.
void TraceRecordRebuild(const TraceLineRecord& in, TraceLineRecord* out);

// Cuts a trace line into record pieces: control and high bytes count 5 columns
// and are written "<Xhh>"; a piece ends before a character when the columns
// already exceed 73, or exceed 66 and the character is at most "0"; a line
// feed ends a piece and is dropped.
std::vector<std::string> TraceSplitLine(const std::string& line);
