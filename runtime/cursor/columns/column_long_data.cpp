// Long column values kept in files: read to and written from the row file's
// companions.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "application.h"
#include "column.h"
#include "column_odbc_shared.h"
#include "data_stream.h"
#include "db_global.h"
#include "kvcommon/farstr.h"
#include "kvcommon/quoting.h"
#include "kvlib/database.h"
#include "kvutl/dates.h"
#include "record_layout.h"
#include "row_files.h"
#include "win/kernel.h"

using namespace column_odbc;

// Moves pieces of a long value between a column and an open file, with a LongSegment carrying the
// position from call to call. WriteHexChunk turns hex text into bytes for binary types,
// overwriting the caller's text, then skips what lies before the offset and writes up to the
// remaining length. ReadFileChunk fills the column's buffer. Both reduce the length by what was
// really moved.
int16_t CResultColumn::WriteHexChunk(LongSegment* segment, char* text) {
    if (!segment || !text) return 0;
    if (segment->offset < 0) segment->offset = 0;
    if (segment->length < 0) segment->length = 0;
    int32_t count = StrLength(text);
    if (sqlType >= SQL_LONGVARBINARY && sqlType <= SQL_BINARY) {
        auto nibble = [](char c) { return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10; };
        count /= 2;
        for (int32_t i = 0; i < count; ++i) {
            // Decoding in place works because byte i is written only after the digits at 2i and 2i
            // + 1 are read.
            text[i] = static_cast<char>(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
        }
    }
    // With offset 10, a chunk of 6 writes nothing and leaves 4; the next chunk of 6 skips 4 and
    // writes 2.
    if (count <= segment->offset) {
        segment->offset -= count;
        return 0;
    }
    int32_t skip = segment->offset;
    segment->offset = 0;
    int32_t n = std::min(count - skip, segment->length);
    if (n > 0) {
        UINT written = _lwrite(segment->file, text + skip, static_cast<UINT>(n));
        if (written != static_cast<UINT>(-1)) segment->length -= static_cast<int32_t>(written);
    }
    return 0;
}

// Returns the bytes read, 0 at the end or on a read error, and keeps one byte for the terminator.
int32_t CResultColumn::ReadFileChunk(LongSegment* segment) {
    if (!segment || !valuePointer || bufferSize < 2) return 0;
    int32_t want = std::min<int32_t>(bufferSize - 1, segment->length);
    if (want <= 0) {
        valuePointer[0] = '\0';
        return 0;
    }
    UINT got = _lread(segment->file, valuePointer, static_cast<UINT>(want));
    if (got == static_cast<UINT>(-1)) got = 0;
    valuePointer[got] = '\0';
    segment->length -= static_cast<int32_t>(got);
    return static_cast<int32_t>(got);
}
