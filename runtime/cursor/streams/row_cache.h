// A record's header and one column's area and value in a stream's row store,
// read or written in place by the objects that show the stream's rows (a
// bound grid keeps its row marks and attributes there).
#pragma once

#include <cstdint>

class CRecordObject;

// Reads (write 0) or writes (1) the 66-byte header of logical record `record`
// (column 0) or column `column`'s 48-byte area (and value, when given). 0, or
// negative when the stream keeps no rows or refuses.
int16_t CacheRecordIO(int32_t record, int16_t write, int16_t column, uint8_t* buffer, int16_t size,
                      CRecordObject* stream, char* value = nullptr);
// Reads column `column`'s area and value (at most `valueSize` - 1 characters) of `record`.
int16_t CacheColumnIO(int32_t record, int16_t column, uint8_t* area, char* value, int16_t valueSize,
                      CRecordObject* stream);
