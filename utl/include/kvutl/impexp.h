// Import and export files of KVUTL30: delimited text (CDF), fixed-width text
// (SDF), dBASE III tables with DBT memo files, and Lotus WK1 worksheets, behind
// one record-oriented interface of small integer handles. Values travel as
// text, one column at a time, and may be given or taken in pieces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/export.h"

// An index 0 to 29 into the library's table of open import/export files. The
// table is shared by every task of the process.
using ImpExpHandle = uint16_t;
constexpr int kImpExpMaxHandles = 30;

enum ImpExpFormat : int16_t {
    IMPEXP_CDF = 1,  // delimited text
    IMPEXP_SDF = 2,  // fixed-width text
    IMPEXP_DBF = 3,  // dBASE table with memo file
    IMPEXP_WK1 = 4,  // Lotus worksheet
};

// Modes of an open file.
constexpr int16_t kImpModeImport = 1;
constexpr int16_t kImpModeExport = 2;

// Status codes. The platform's file error codes (1 to 255) also come back from
// the open calls when a file cannot be opened or created.
enum ImpExpStatus : int16_t {
    IMPEXP_OK = 0,
    IMPEXP_WRONG_STATE = 30000,   // not opened, no columns, no current record, columns after the first record
    IMPEXP_NO_HANDLE = 30001,     // no free handle, or no memory
    IMPEXP_FILE_ERROR = 30002,    // read, write or header error of a file
    IMPEXP_BAD_ARGUMENT = 30003,  // bad format, handle, column, length, reserved argument, or null not allowed
    IMPEXP_BAD_TYPE = 30004,      // SQL type the format cannot hold
    IMPEXP_BAD_NAME = 30005,      // column name too long (or empty where the format needs one)
    IMPEXP_BAD_SIZE = 30006,      // width or scale the format cannot hold
    IMPEXP_BAD_VALUE = 30007,     // value does not fit or is not valid for its field
};

// State word of an open file.
constexpr uint16_t kImpStateClosed = 0;            // not opened, or the end of an import was reached
constexpr uint16_t kImpStateOpened = 0x100;        // opened, no columns yet
constexpr uint16_t kImpStateDeclared = 0x101;      // columns declared, no record yet
constexpr uint16_t kImpStateWritten = 0x201;       // a record was written
constexpr uint16_t kImpStateCurrent = 0x401;       // a record is current
constexpr uint16_t kImpStateLayoutOpen = 0x100;    // bit: the record layout is not fixed yet
constexpr uint16_t kImpStateColumnsKnown = 0x001;  // bit: columns are known

// Limits.
constexpr size_t kImpMaxFileName = 127;      // characters of a file name, forced extension included
constexpr size_t kImpColumnNameSize = 30;    // a column name holds at most 29 characters
constexpr size_t kImpFileBufferSize = 4096;  // the buffer of buffered file reads and writes

// SQL type codes of ODBC that the formats know.
enum ImpSqlType : int16_t {
    IMP_SQL_BIT = -7,
    IMP_SQL_TINYINT = -6,
    IMP_SQL_BIGINT = -5,
    IMP_SQL_LONGVARCHAR = -1,
    IMP_SQL_CHAR = 1,
    IMP_SQL_NUMERIC = 2,
    IMP_SQL_DECIMAL = 3,
    IMP_SQL_INTEGER = 4,
    IMP_SQL_SMALLINT = 5,
    IMP_SQL_FLOAT = 6,
    IMP_SQL_REAL = 7,
    IMP_SQL_DOUBLE = 8,
    IMP_SQL_DATE = 9,
    IMP_SQL_TIME = 10,
    IMP_SQL_TIMESTAMP = 11,
    IMP_SQL_VARCHAR = 12,
};
constexpr int16_t kImpSqlTypeMin = -7;
constexpr int16_t kImpSqlTypeMax = 12;

// One column description, 48 bytes. Where Windows kept a far pointer to the
// private copy of the default text, this keeps a 32-bit reference to the copy
// held by the file object (0: no default text).
#pragma pack(push, 1)
struct ImpExpColumn {
    char name[kImpColumnNameSize];
    uint32_t defaultText;
    int16_t sqlType;
    int32_t width;
    int16_t scale;
    int32_t displaySize;
    int16_t nullable;
};
#pragma pack(pop)
static_assert(sizeof(ImpExpColumn) == 48);
static_assert(offsetof(ImpExpColumn, defaultText) == 30 && offsetof(ImpExpColumn, sqlType) == 34);
static_assert(offsetof(ImpExpColumn, width) == 36 && offsetof(ImpExpColumn, scale) == 40);
static_assert(offsetof(ImpExpColumn, displaySize) == 42 && offsetof(ImpExpColumn, nullable) == 46);

// Options of CIMP_OPEN and CEXP_OPEN (may be null): the separator (0: ",") and
// the quote character (0: none) of a delimited file; other formats ignore them.
struct ImpExpOptions {
    char separator;
    char quote;
};
static_assert(sizeof(ImpExpOptions) == 2);

// Opens `fileName` for import in `format` and stores the new handle in
// *handle. A dBASE file gets the extension "DBF" (its memo file "DBT"), a
// worksheet "WK1". On failure the handle variable is set to 0 and the result
// is 30001 (no handle or memory), 30003 (bad format or name), 30002 (a bad
// dBASE header or memo file) or the platform's file error code.
KV_EXPORT int16_t CIMP_OPEN(const char* fileName, ImpExpHandle* handle, int16_t format, const void* options);
// As CIMP_OPEN for export: the file is created, replacing an existing one.
KV_EXPORT int16_t CEXP_OPEN(const char* fileName, ImpExpHandle* handle, int16_t format, const void* options);
// Closes the file; only when this returns 0 is the handle freed. An export
// reports a failed write of its last data here (30002).
KV_EXPORT int16_t CIMPEXP_CLOSE(ImpExpHandle handle);
// Columns and records of an import (-1 where the format does not know them).
// Both pointers are required (30003).
KV_EXPORT int16_t CIMP_GETRECINFO(ImpExpHandle handle, int16_t* columns, int32_t* records);
// Describes column `column` (from 1) of an imported dBASE table; other formats
// give 30003. The name goes into `nameBuffer` bounded to `bufferSize`
// (terminated); *nameLength is the name's length + 1. Null out pointers are
// skipped. A memo column reports precision and display size 65536.
KV_EXPORT int16_t CIMP_DESCRIBECOL(ImpExpHandle handle, uint16_t column, char* nameBuffer, uint16_t bufferSize,
                                   int16_t* nameLength, int16_t* sqlType, int32_t* precision, int16_t* scale,
                                   int16_t* nullable, int32_t* displaySize);
// Declares the next column (`column` is the count or the count + 1; the column
// is always appended) of an export, or of a delimited or fixed-width import.
// 30000 once the layout is fixed, 30003 for a bad column number, SQL type or a
// default text longer than the width, 30005 for a name of 30 or more
// characters, 30001 without memory.
KV_EXPORT int16_t CEXP_DESCRIBECOL(ImpExpHandle handle, uint16_t column, const char* name, const char* defaultText,
                                   int16_t sqlType, int32_t width, int16_t scale, int16_t nullable);
// Reads the next record of an import; *percent (required, 30003) tells how far
// the file has been read. -1 at the end of the data.
KV_EXPORT int16_t CIMP_FETCH(ImpExpHandle handle, int16_t* percent);
// Copies up to `bufferSize` bytes of column `column` of the current record into
// `buffer` (no terminator); *length is the count, *nullFlag non-zero for a null
// value. A further call for the same column continues where the last stopped.
// `reserved` must be 0. All pointers are required (30003).
KV_EXPORT int16_t CIMP_GETDATA(ImpExpHandle handle, uint16_t column, void* buffer, uint16_t bufferSize,
                               uint16_t* length, int16_t reserved, int16_t* nullFlag);
// Puts `length` bytes of `data` into column `column` of the record being
// built; columns go in ascending order and a column may come in several
// pieces; skipped columns get their default text. Data and a non-zero length
// are required unless the null flag is set (30007); a column left out, or put
// null, takes its default text.
KV_EXPORT int16_t CEXP_PUTDATA(ImpExpHandle handle, uint16_t column, const void* data, uint16_t length,
                               int16_t reserved, int16_t nullFlag);
// Completes the record being built and appends it to the file. A failed or
// short write of the file gives 30002.
KV_EXPORT int16_t CEXP_WRITE(ImpExpHandle handle);

// ---------------------------------------------------------------- inside the library
// Writes `value` into `width` characters, zero-filled at the front, a negative
// value with "-" in the first position (12/4 -> "0012", -12/4 -> "-012"); no
// terminator. 0, or 30007 when the digits do not fit (the width then holds the
// value's last digits), for -2147483648, and for a negative value of width 0.
int16_t ImpFormatLong(char* out, int32_t value, int16_t width);
// Reads a decimal number from the first `length` bytes of `text`: blanks, an
// optional sign, digits; the first other character ends it. *result is 0 for
// blanks or an empty text. 0, or 30007 outside the 32-bit range.
int16_t ImpParseLong(const char* text, int16_t length, int32_t* result);
// Writes a number text right-aligned into a field of `width` characters with
// `scale` decimals ("12.5" in 8,2 -> "   12.50"); no terminator. Blanks around
// the text are ignored. 0, or 30003 when the text has more decimals than the
// scale or its integer part does not fit.
int16_t ImpFormatDecimal(char* out, int32_t width, int16_t scale, const char* text, int32_t textLength);
