// Headers and column areas of a stream's rows, through its row files.
#include "row_cache.h"

#include "data_stream.h"
#include "row_files.h"

namespace {
// Reaches stored rows through a data stream's row file: a logical record number is first mapped
// past the deleted ranges, then the header or column is transferred. A null or other kind of
// record object casts to null, which both entry points answer with -1.
CTempCursorFile* FileOf(CRecordObject* stream) {
    auto* s = dynamic_cast<CDataStream*>(stream);
    return s ? s->RowFile() : nullptr;
}
}  // namespace

int16_t CacheRecordIO(int32_t record, int16_t write, int16_t column, uint8_t* buffer, int16_t size,
                      CRecordObject* stream, char* value) {
    CTempCursorFile* file = FileOf(stream);
    if (!file || !buffer || record < 1 || file->dataFile < 0) return -1;
    int32_t physical = file->MapRecordNumber(record);
    if (column <= 0) {
        if (size < 66) return -1;
        return file->RowHeaderIO(physical, buffer, write);
    }
    // ColumnIO answers 1 on success, which becomes 0 for the caller.
    int16_t rc = file->ColumnIO(physical, column, buffer, value, write, 223);
    return rc < 0 ? rc : 0;
}

int16_t CacheColumnIO(int32_t record, int16_t column, uint8_t* area, char* value, int16_t valueSize,
                      CRecordObject* stream) {
    CTempCursorFile* file = FileOf(stream);
    if (!file || record < 1 || file->dataFile < 0) return -1;
    int16_t rc = file->ColumnIO(file->MapRecordNumber(record), column, area, value, 0, valueSize);
    return rc < 0 ? rc : 0;
}
