// The hooks of KVUTL30 that only its tests use: internal routines made
// reachable from a test program, and the re-reading of settings that a fresh
// load of the library would do, so that one test process can try several
// settings files. No program includes this header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/export.h"
#include "kvutl/bcd.h"

namespace kvutl::testing {

// ---------------------------------------------------------------- bcd

// Internal routines of the decimal arithmetic.
KV_EXPORT_CPP int16_t ExtendDec(const EvlBcd* src, int16_t p, int16_t s, EvlBcd* dst, int16_t dp, int16_t ds);
KV_EXPORT_CPP int16_t CmpBcd(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                             int16_t* result);
KV_EXPORT_CPP int16_t MulBcd(const EvlBcd* a, int16_t pa, const EvlBcd* b, int16_t pb, EvlBcd* out, int16_t rp);
KV_EXPORT_CPP int16_t AbsBcd(const EvlBcd* src, int16_t p, int16_t s, EvlBcd* dst, int16_t* op, int16_t* os);

// ---------------------------------------------------------------- evaluator

// Reads the WIN.INI date and time settings again, as a fresh
// load of the library would.
KV_EXPORT_CPP void ReloadDateTimeSettings();
// The derived settings (date separator, the three normalised
// short-date parts, time separator, clock 1 or 2, designators).
struct DateTimeSettingsView {
    char dateSep;
    const char* parts[3];
    char timeSep;
    int16_t clock;
    const char* am;
    const char* pm;
};
KV_EXPORT_CPP DateTimeSettingsView DateTimeSettings();
// The tokenizer on its own. Reads the first token of `text`
// and reports its class (or failure code), code and text.
struct TokenView {
    int16_t cls;
    int16_t code;
    int16_t length;
    const char* text;
};
KV_EXPORT_CPP TokenView FirstToken(const char* text);
// The week of the year of a date (1 to 6 January are week 1).
KV_EXPORT_CPP int16_t WeekOfYear(int32_t year, int16_t month, int16_t day);
// A twelve-hour hour and designator (0 none, 1 morning, 2
// afternoon) to a twenty-four-hour hour. 0 or 21030.
KV_EXPORT_CPP int16_t AddAmPm(uint16_t* hour, int16_t kind);

// ---------------------------------------------------------------- impexp

// Internal routines of the import and export numbers and files.
KV_EXPORT_CPP int16_t FormatLong(char* out, int32_t value, int16_t width);
KV_EXPORT_CPP int16_t ParseLong(const char* text, int16_t length, int32_t* result);
KV_EXPORT_CPP int16_t FormatDecimal(char* out, int32_t width, int16_t scale, const char* text, int32_t textLength);
// The file name a format opens for `name` with the forced extension `ext`
// (replaced in the last path component only).
KV_EXPORT_CPP bool ReplaceExtension(const char* name, const char* ext, char* out, size_t outSize);
// The calendar year of a DBF header's year byte (years since 1900, or the two
// digits that some writers store).
KV_EXPORT_CPP int DbfHeaderYear(uint8_t stored);
// The WK1 day serial of a YYYY-MM-DD text.
KV_EXPORT_CPP int32_t Wk1DaySerial(const char* text);

// ---------------------------------------------------------------- library

// Forgets the decisions of the trace and memory trace
// switches and re-reads the international settings, as a fresh load of the
// library would, so that one test process can try several "quvo.ini" files.
KV_EXPORT_CPP void ReloadSettings();

// ---------------------------------------------------------------- trace

// TrcFormat with a variable argument list.
KV_EXPORT_CPP size_t FormatTrace(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace kvutl::testing
