// Pattern-driven date and time conversions of KVUTL30 (KV_CONVERTDATE and its
// kin) and Julian day numbers. Patterns are texts of literal characters and
// two-character codes (%Y %y %m %d %B %b %A %a %H %I %M %S %p); the caller's
// pattern is only read. Every failure is -1, with no trace line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/evl_types.h"
#include "kv/export.h"

// Source and destination kinds.
enum DtCnvKind : int16_t {
    DTCNV_AUTOTEXT = 0,  // text of a recognised shape (source only)
    DTCNV_TEXT = 1,      // text in the caller's pattern
    DTCNV_STRUCT = 2,    // DATE_STRUCT, TIME_STRUCT or TIMESTAMP_STRUCT
};

// The date and time structures are the evaluator's (EvlDateStruct,
// EvlTimeStruct, EvlTimestampStruct of kv/evl_types.h), laid out byte for byte
// as ODBC's DATE_STRUCT, TIME_STRUCT and TIMESTAMP_STRUCT.

// A formatted text is shorter than this (so a 60-byte buffer holds any).
constexpr int kDtMaxFormatted = 60;
// The buffer that KV_REFRESHDATE and KV_REFRESHTIME fill must hold this many
// bytes: a pattern made from an "sShortDate" of up to 255 characters.
constexpr int kDtPatternBufferSize = 512;
// Longest "sShortDate" read for the default pattern.
constexpr int kDtMaxShortDate = 255;

// Source and destination are a text (kinds 0 and 1, a destination text holds
// kDtMaxFormatted bytes) or a structure (kind 2). 0 or -1; with a text source
// of kind 1 that fails to parse, a structure destination still receives what
// was parsed (the rest is the current date).
KV_EXPORT int16_t KV_CONVERTDATE(const void* source, int16_t sourceKind, void* dest, int16_t destKind,
                                 const char* pattern);
// As KV_CONVERTDATE for times; with "%p" in the pattern every "%H" reads as
// "%I". A structure destination is zeroed first.
KV_EXPORT int16_t KV_CONVERTTIME(const void* source, int16_t sourceKind, void* dest, int16_t destKind,
                                 const char* pattern);
// As KV_CONVERTDATE on a whole timestamp (fraction 0 when read from text).
KV_EXPORT int16_t KV_CONVERTDATETIME(const void* source, int16_t sourceKind, void* dest, int16_t destKind,
                                     const char* pattern);
// The default date pattern from WIN.INI "intl" ("sShortDate", else by
// "sCountry"); `out` holds kDtPatternBufferSize bytes. 0.
KV_EXPORT int16_t KV_REFRESHDATE(char* out);
// "%H:%M:%S", or "%I:%M:%S%p" when WIN.INI "intl" "s1159" is not empty. 0.
KV_EXPORT int16_t KV_REFRESHTIME(char* out);
// The Julian day number (1 January of year 1 is 1721426), or -1 for an
// invalid date.
KV_EXPORT int32_t KV_CNVDTTOLONG(int16_t year, int16_t month, int16_t day);
// The date of a Julian day number; 0, or -1 (all outputs 0) for a number not
// above 0.
KV_EXPORT int16_t KV_CNVLONGTODT(int32_t julian, int16_t* year, int16_t* month, int16_t* day);

// ---------------------------------------------------------------- inside the library
// Recognised text shapes of automatic sources.
bool DtIsYearFirstText(const char* text);
bool DtIsMonthFirstText(const char* text);
bool DtIsDayFirstText(const char* text);
// Formats date and time (either may be null) into `out` (kDtMaxFormatted
// bytes). 0 or -1.
int16_t DtFormatPattern(const EvlDateStruct* date, const EvlTimeStruct* time, const char* pattern, char* out);
// Parses `text` by `pattern` into date and time (both preset to now). 0 or -1.
int16_t DtParsePattern(const char* text, const char* pattern, EvlDateStruct* date, EvlTimeStruct* time);
// Days of `month` in `year` (proleptic Gregorian), 0 for a month outside 1-12.
int DtMonthLength(int year, int month);
