// The expression evaluator of KVUTL30: parsing into a tree (EVLPARSE), the
// tree's memory pool, evaluation (EVLEVAL) with its type inference, the tree
// printer, typed arithmetic conversions, and the date and time values under
// the Windows international settings. Every routine returns 0 or an EvlStatus
// (kv/evl_types.h) and writes its failures to the library's trace file.
#pragma once

#include <cstdint>

#include "kv/evl_types.h"
#include "kv/export.h"

// ---------------------------------------------------------------- parsing
// Parses `text` into a tree in a pool of its own. `errorOffset` (may be null)
// receives, on failure, the offset of the failing token; `tree` (may be null:
// the parse is then only checked) receives the tree, which the caller frees
// with EVLFREEPOOLMEM; `resultType` (may be null) the inferred result type;
// `aggregateCount` (may be null) the number of aggregate calls. Names are
// resolved through `columnCallback` with `context`. 0 or an EvlStatus.
KV_EXPORT int16_t EVLPARSE(const char* text, int32_t* errorOffset, EvlTree** tree, int16_t* resultType,
                           EvlColCallback columnCallback, intptr_t context, int16_t* aggregateCount);
// Frees every block of the tree's pool and clears *tree. 0, or 21001 when
// there is no tree.
KV_EXPORT int16_t EVLFREEPOOLMEM(EvlTree** tree);
// Memory from the pool of the parse or evaluation under way (from inside
// their callbacks): `size` rounded up, zero-filled, living as long as that
// pool. 0, or -1 when no pool is current or memory runs out.
KV_EXPORT int16_t EVLALLOCMEM(uint16_t size, void** result);
// The result type of a parsed tree. 0, or an EvlStatus.
KV_EXPORT int16_t EVLFINDRESULTTYPE(EvlTree* tree, int16_t* resultType);

// ---------------------------------------------------------------- evaluation
// Evaluates the tree for the current row, asking `dataCallback` (with
// `context`) for column values; `mode` goes unchanged to the aggregate
// callback. A character result owns its text: release it with EVLFREERESULT.
// On failure the result is a NULL long. 0 or an EvlStatus.
KV_EXPORT int16_t EVLEVAL(EvlTree* tree, EvlResult* result, EvlDataCallback dataCallback, intptr_t context,
                          int16_t mode);
// Releases the text of a character result and clears its pointer; 0 always.
KV_EXPORT int16_t EVLFREERESULT(EvlResult* result);
// 1 when the first `length` characters of `text` match `pattern` ("*" any
// run, "?" one character), else 0.
KV_EXPORT int16_t EVLGENLIKE(const char* text, const char* pattern, int16_t length);
// Case-insensitive EVLGENLIKE and text comparison on (flag 1) or off; returns
// the previous setting.
KV_EXPORT int16_t EVLIGNORECASE(int16_t flag);
// Orders two values (-1, 0, 1 into *order, 0 after a failure). 0 or an EvlStatus.
KV_EXPORT int16_t EVLCOMPARE(const EvlResult* first, const EvlResult* second, int16_t* order);
// Fills a host callback slot (0 to 15; a null procedure empties it). 0, or
// 21004 for a slot outside the table.
KV_EXPORT int16_t EVLSETCALLBACK(int16_t slot, EvlProc procedure);
// A sort-file compare procedure (SrtCompareProc) over records that begin with
// a double: 1 when the first record's double is greater, -1 when smaller, 0
// when equal. The context is not used.
KV_EXPORT int16_t EVLSORTCMPFUNC(const void* first, const void* second, void* context);
// Removes the blanks (spaces only) at the end of `text` in place and returns
// the length that remains (0 for a null text).
KV_EXPORT int16_t RTRIM(char* text);

// ---------------------------------------------------------------- tree to text
// Empties the library's tree-to-text buffer. 0.
KV_EXPORT int16_t EVLTRVINIT();
// Appends the fully bracketed text of the tree to the buffer (at most 4999
// characters are kept). 0, or 21001 for a node or constant of unknown kind.
KV_EXPORT int16_t EVLROOTTRAVERSE(EvlTree* tree);
// The buffer.
KV_EXPORT char* EVLGETSTR();

// ---------------------------------------------------------------- conversions and results
// A typed value as a 16-bit integer (the low 16 bits of the 32-bit form), a
// 32-bit integer or a double. 0 or an EvlStatus (21004, out -1, for an
// unknown type).
KV_EXPORT int16_t EVLCNVTOSHT(int16_t type, int16_t precision, int16_t scale, const void* value, int16_t* out);
KV_EXPORT int16_t EVLCNVTOLNG(int16_t type, int16_t precision, int16_t scale, const void* value, int32_t* out);
KV_EXPORT int16_t EVLCNVTODBL(int16_t type, int16_t precision, int16_t scale, const void* value, double* out);
// Fills a result: type, precision, scale and null flag, then (unless `value`
// is null) the value of the type that `value` points to; for a character
// result `value` is the text itself, which is referenced, not copied. 0, or
// 21004 for an unknown type (the descriptive fields are stored even then).
KV_EXPORT int16_t EVLASSIGNRESULT(EvlResult* result, int16_t type, int16_t precision, int16_t scale, char nullFlag,
                                  const void* value);

// ---------------------------------------------------------------- dates and times
// Day count of a date: 1 January of year 0 is day 1 (proleptic Gregorian). 0.
KV_EXPORT int16_t EVLCNVDATETODBL(int16_t day, int16_t month, int16_t year, double* out);
// The date of the day count's integer part (0 gives 0, 0, 0). 0, or 21026
// for a count that no date holds (below 0 or after 32767-12-31).
KV_EXPORT int16_t EVLCNVDBLTODATE(double value, int16_t* day, int16_t* month, int16_t* year);
// Milliseconds of a time: (h * 3600 + m * 60 + s) * 1000 + fraction / 1000. 0.
KV_EXPORT int16_t EVLCNVTIMETODBL(int16_t hour, int16_t minute, int16_t second, uint32_t fraction, double* out);
// Splits a millisecond count; the hour is not reduced modulo 24. 0, or 21026
// for a negative count or one whose hour does not fit 16 bits.
KV_EXPORT int16_t EVLCNVDBLTOTIME(double value, int16_t* hour, int16_t* minute, int16_t* second, uint32_t* fraction);
// Reads text in the international settings into a date (type 1), time (7) or
// timestamp (8) structure. 0, 21029, 21030 or 21004.
KV_EXPORT int16_t EVLCNVCHARTODT(int16_t type, const char* text, void* out);
// Writes a date, time or timestamp structure as text in the international
// settings (EVLGETDATESTRLEN and its kin give the buffer sizes). Validation
// may widen a two-digit year in the caller's structure. 0, 21029, 21030 or 21033.
KV_EXPORT int16_t EVLCNVDTTOCHAR(int16_t type, void* structure, char* out);
// 0 or 21029. A year of two digits with a two-letter year setting is widened
// into 1930-2029 in the caller's structure.
KV_EXPORT int16_t EVLVALIDATEDATE(EvlDateStruct* date);
// 0 or 21030.
KV_EXPORT int16_t EVLVALIDATETIME(EvlTimeStruct* time);
// Buffer lengths of the text forms of a date, a time and a timestamp.
KV_EXPORT int16_t EVLGETDATESTRLEN();
KV_EXPORT int16_t EVLGETTIMESTRLEN();
KV_EXPORT int16_t EVLGETTMSSTRLEN();

// Reads the date and time settings from WIN.INI "Intl" (the library does so
// once, before the first conversion). Returns 1.
int16_t EvlGetDateTimeSettings();
