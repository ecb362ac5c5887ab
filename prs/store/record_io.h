// The records of the project file: making and checking headers, reading a
// header and its data, writing a header in place, and appending records
// through the write-behind buffer.
#pragma once

#include <cstdint>

#include "data_block.h"
#include "kv/prs_file.h"
#include "prs_file.h"

class CNamedObject;

// A new header for `name` of class `classId`: "BJX", "PD1", lengths 70, no
// offset yet (-1), validity 1, the application's UID and the calendar time
// (the test clock's while one runs). 0, -16910 for an unknown class, -17510
// for a name that is not an identifier of 1 to 31 characters.
int16_t PrsMakeRecordHeader(PrsRecordHeader* header, const char* name, uint16_t classId, CNamedObject* db);
// The checks of a header read from a file, in order: class (-16911, the name
// goes to the error information of `db`), name (-16912), signature (-16913),
// trailer (-16914), record length (-16915), block length (-16916),
// validity (-16917). 0 when all pass.
int16_t PrsCheckRecordHeader(const PrsRecordHeader* header, CNamedObject* db);
// Reads the 70 bytes at the header's FileOffset; with `stamp` the offset read
// from replaces the stored one. -17438 for a header without an offset.
int16_t PrsReadRecordHeader(PrsRecordHeader* header, bool stamp, PrsFile* file);
int16_t PrsWriteRecordHeader(const PrsRecordHeader* header, PrsFile* file);
// Reads the record's data into `block`. -17320 for a record length outside
// 70..32767.
int16_t PrsReadRecordData(const PrsRecordHeader* header, PrsDataBlock* block, PrsFile* file);
// Appends a record: the first of a file (`first`) starts at its FileOffset,
// every later one at the append position, whose offset it takes.
int16_t PrsAppendRecord(PrsRecordHeader* header, const uint8_t* data, bool first, PrsFile* file);
// Whether a name fits a header: an identifier of 1 to 31 characters.
bool PrsIsHeaderName(const char* name);
