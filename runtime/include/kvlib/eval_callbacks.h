// The procedures KVLIB30 hands to the evaluator of KVUTL30: the name and value
// callbacks of each parse and evaluation, and the date, LIKE, Soundex and
// aggregate callbacks it registers in the evaluator's slots 5, 7, 8 and 9.
#pragma once

#include <cstdint>

#include "kv/evl_types.h"
#include "kv/export.h"

// Resolves `name` for the expression object `context`: column, column number,
// type, length and scale. 0, -1 for a bad context or an unknown name, or the
// host's negative answer.
KV_EXPORT int16_t EVAL_COL_CALLBACK(const char* name, intptr_t* column, int16_t* colNumber, int16_t* type,
                                    int16_t* length, int16_t* scale, intptr_t context);
// Writes the value of `column` into `buffer` in `type`. NULL values come as
// empty (present) values. 0 or -1.
KV_EXPORT int16_t EVAL_DATA_CALLBACK(intptr_t column, int16_t colNumber, void* buffer, int16_t type, int16_t* length,
                                     int16_t* scale, int16_t* nullFlag, intptr_t context);
// Slot 5: a date text in the current date pattern into a DATE_STRUCT. 0, or -2.
KV_EXPORT int16_t EVLDATEFUNC(int16_t type, const char* text, void* structure);
// Slot 7: 1 when `value` matches the LIKE pattern, else 0.
KV_EXPORT int16_t EVLLIKEFUNC(const char* value, const char* pattern);
// Slot 8: 1 when the two words have the same Soundex code, else 0.
KV_EXPORT int16_t EVLSOUNDXFUNC(const char* first, const char* second);
// Slot 9: Count, Sum, Minimum, Maximum and Average over the rows of the
// expression object `context`. 0 or an evaluator status.
KV_EXPORT int16_t EVLAGG(intptr_t context, int16_t kind, int16_t mode, EvlNode* node, void* result);
