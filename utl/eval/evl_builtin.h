// The handlers of the built-in functions and what they share: reading the
// call node's evaluated arguments, the NULL rule, text results taken from the
// evaluation's pool, and the precision and scale each kind of result carries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "evl_internal.h"

namespace evlbi {

// Precision and scale of the results: integers of the date parts and text
// lengths, integers read from text, dates and times, timestamps.
constexpr int16_t kSmallInt = 2;
constexpr int16_t kReadIntPrecision = 10;
constexpr int16_t kDateSize = 6;
constexpr int16_t kTimestampSize = 16;
// Length word of a weekday or month name (a 13-byte text).
constexpr int16_t kNameLengthWord = 12;
// Longest text result: its length word (the result's 16-bit scale) must hold
// the length + 1 that some functions report.
constexpr size_t kMaxTextResult = 32766;

inline int16_t ArgCount(const EvlNode* call) { return call->value.call.count; }
inline EvlResult& Arg(EvlNode* call, int i) { return call->value.call.values[i]; }

inline bool IsNull(const EvlResult& r) { return r.nullFlag == kEvlNull; }
inline bool IsPresentText(const EvlResult& r) { return !IsNull(r) && r.type == kEvlChar; }
inline bool IsPresentLong(const EvlResult& r) { return !IsNull(r) && r.type == kEvlLong; }

// A text argument's characters: up to its NUL, never beyond its length word.
size_t TextLength(const EvlResult& r);
inline const char* TextOf(const EvlResult& r) { return r.value.text ? r.value.text : ""; }

// A NULL result of the given type.
inline int16_t SetNull(EvlResult* result, int16_t type, int16_t precision = 0, int16_t scale = 0) {
    EvlSetNull(result, type, precision, scale);
    return 0;
}
// Zero-filled room for a text result of `length` characters (the NUL and one
// spare byte beyond), from the evaluation's pool. 0, or 21003 when the text is
// too long or memory runs out.
int16_t NewText(size_t length, char** out);
// Fills a present text result with the given length word.
int16_t SetText(EvlResult* result, char* text, size_t lengthWord);
int16_t SetLong(EvlResult* result, int32_t value, int16_t precision = kSmallInt, int16_t scale = kSmallInt);
// A double as a decimal result (EVLCNVDBLTOBCD), whose failure is returned.
int16_t SetDecimal(EvlResult* result, double value);

// The date of a date or timestamp value, or (when `text` is set) of a text
// read in the international settings. 0, the text conversion's failure, or
// 21004 for any other type.
int16_t DateOf(const EvlResult& value, EvlDateStruct* date, bool text);

// The first n characters of a text: Left's rule, also used by Interval.
int16_t LeftOf(const EvlResult& text, const EvlResult& count, EvlResult* result);

}  // namespace evlbi

// ---------------------------------------------------------------- handlers
// Each is (call node, call node, result): 0 or a status (21001 for a wrong
// argument count or type, which the evaluator reports as 21031).
int16_t EvlDay(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlMonth(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlYear(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlHour(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlMinute(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlSecond(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlDayOfWeek(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlDayName(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlMonthName(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlQuarter(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlQtrStr(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlWeekOfYear(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlSysDate(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlNow(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlTime(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlDate(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlDateTimeOf(EvlNode*, EvlNode*, EvlResult*);

int16_t EvlAsc(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlChar(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlConcat(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlConcatWithSep(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlLen(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlLeft(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlRight(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlMid(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlLowerCase(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlUpperCase(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlWordCap(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlLTrim(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlRTrim(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlTrim(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlRepeat(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlSpace(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlReplace(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlStr(EvlNode*, EvlNode*, EvlResult*);

int16_t EvlAbs(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlExp(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlLog(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlLog10(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlRound(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlTrunc(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlInterval(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlVal(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlReal(EvlNode*, EvlNode*, EvlResult*);
int16_t EvlInteger(EvlNode*, EvlNode*, EvlResult*);

int16_t EvlMatch(EvlNode*, EvlNode*, EvlResult*);
