// The table of built-in functions: names sorted case-insensitively (a row's
// position is its code less 75), aggregate flags, handlers, result types,
// aggregate kinds and argument counts. Aggregates have no handler (the host's
// aggregate callback computes them); the other rows without a handler
// (Factorial, IfNull, IsInteger, IsNull, IsNumeric, IsValidDate, IsValidTime,
// Mod, Pos, and Soundex, which the tokenizer reads as the operator) are
// accepted with their counts and types and yield NULL.
#include <cstring>

#include "evl_builtin.h"
#include "evl_internal.h"
#include "kv/text_compare.h"

namespace {

constexpr int16_t kAny = -1;

// name, aggregate, handler, result type, aggregate kind, argument count
constexpr EvlBuiltInEntry kBuiltIns[kEvlBuiltInCount] = {
    {"Abs", 0, &EvlAbs, kEvlDecimal, 0, 1},
    {"Asc", 0, &EvlAsc, kEvlLong, 0, 1},
    {"Average", 1, nullptr, kEvlDecimal, kEvlAggAverage, kAny},
    {"Avg", 1, nullptr, kEvlDecimal, kEvlAggAverage, kAny},
    {"Char", 0, &EvlChar, kEvlChar, 0, 1},
    {"Concat", 0, &EvlConcat, kEvlChar, 0, kAny},
    {"ConcatWithSep", 0, &EvlConcatWithSep, kEvlChar, 0, kAny},
    {"Count", 1, nullptr, kEvlLong, kEvlAggCount, kAny},
    {"Date", 0, &EvlDate, kEvlDate, 0, 1},
    {"DateTime", 0, &EvlDateTimeOf, kEvlTimestamp, 0, 1},
    {"Day", 0, &EvlDay, kEvlLong, 0, 1},
    {"DayName", 0, &EvlDayName, kEvlChar, 0, 1},
    {"DayOfWeek", 0, &EvlDayOfWeek, kEvlLong, 0, 1},
    {"Exp", 0, &EvlExp, kEvlDecimal, 0, 1},
    {"Factorial", 0, nullptr, kEvlDecimal, 0, 1},
    {"Hour", 0, &EvlHour, kEvlLong, 0, 1},
    {"IfNull", 0, nullptr, kEvlChar, 0, 2},
    {"Integer", 0, &EvlInteger, kEvlLong, 0, 1},
    {"Interval", 0, &EvlInterval, kEvlLong, 0, 2},
    {"IsInteger", 0, nullptr, kEvlLogical, 0, 1},
    {"IsNull", 0, nullptr, kEvlLogical, 0, 1},
    {"IsNumeric", 0, nullptr, kEvlLogical, 0, 1},
    {"IsValidDate", 0, nullptr, kEvlLogical, 0, 1},
    {"IsValidTime", 0, nullptr, kEvlLogical, 0, 1},
    {"Left", 0, &EvlLeft, kEvlChar, 0, 2},
    {"Len", 0, &EvlLen, kEvlLong, 0, 1},
    {"Log", 0, &EvlLog, kEvlDecimal, 0, 1},
    {"LogTen", 0, &EvlLog10, kEvlDecimal, 0, 1},
    {"LowerCase", 0, &EvlLowerCase, kEvlChar, 0, 1},
    {"LTrim", 0, &EvlLTrim, kEvlChar, 0, 1},
    {"Match", 0, &EvlMatch, kEvlLong, 0, 2},
    {"Max", 1, nullptr, kEvlLong, kEvlAggMaximum, kAny},
    {"Maximum", 1, nullptr, kEvlLong, kEvlAggMaximum, kAny},
    {"Mid", 0, &EvlMid, kEvlChar, 0, 3},
    {"Min", 1, nullptr, kEvlLong, kEvlAggMinimum, kAny},
    {"Minimum", 1, nullptr, kEvlLong, kEvlAggMinimum, kAny},
    {"Minute", 0, &EvlMinute, kEvlLong, 0, 1},
    {"Mod", 0, nullptr, kEvlLong, 0, 2},
    {"Month", 0, &EvlMonth, kEvlLong, 0, 1},
    {"MonthName", 0, &EvlMonthName, kEvlChar, 0, 1},
    {"Now", 0, &EvlNow, kEvlTimestamp, 0, 0},
    {"Pos", 0, nullptr, kEvlLong, 0, 1},
    {"Qtr", 0, &EvlQuarter, kEvlLong, 0, 1},
    {"QtrStr", 0, &EvlQtrStr, kEvlChar, 0, 2},
    {"Quarter", 0, &EvlQuarter, kEvlLong, 0, 1},
    {"Real", 0, &EvlReal, kEvlDecimal, 0, 1},
    {"Repeat", 0, &EvlRepeat, kEvlChar, 0, 2},
    {"Replace", 0, &EvlReplace, kEvlChar, 0, 4},
    {"Right", 0, &EvlRight, kEvlChar, 0, 2},
    {"Round", 0, &EvlRound, kEvlDecimal, 0, 2},
    {"RTrim", 0, &EvlRTrim, kEvlChar, 0, 1},
    {"Second", 0, &EvlSecond, kEvlLong, 0, 1},
    {"Soundex", 0, nullptr, kEvlChar, 0, 2},
    {"Space", 0, &EvlSpace, kEvlChar, 0, 1},
    {"Str", 0, &EvlStr, kEvlChar, 0, 1},
    {"Sum", 1, nullptr, kEvlDecimal, kEvlAggSum, kAny},
    {"Time", 0, &EvlTime, kEvlTime, 0, kAny},
    {"Today", 0, &EvlSysDate, kEvlDate, 0, 0},
    {"Trim", 0, &EvlTrim, kEvlChar, 0, 1},
    {"Truncate", 0, &EvlTrunc, kEvlDecimal, 0, 2},
    {"UpperCase", 0, &EvlUpperCase, kEvlChar, 0, 1},
    {"Val", 0, &EvlVal, kEvlDecimal, 0, 1},
    {"WeekOfYear", 0, &EvlWeekOfYear, kEvlLong, 0, 1},
    {"WordCap", 0, &EvlWordCap, kEvlChar, 0, 1},
    {"Year", 0, &EvlYear, kEvlLong, 0, 1},
};

}  // namespace

const EvlBuiltInEntry* EvlBuiltInRow(int row) {
    if (row < 0 || row >= kEvlBuiltInCount) return nullptr;
    return &kBuiltIns[row];
}

int EvlFindBuiltIn(const char* name) {
    int lo = 0, hi = kEvlBuiltInCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = kv::CompareText(name, kBuiltIns[mid].name, true);
        if (c == 0) return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}
