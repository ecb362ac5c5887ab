// The built-in functions, data-driven: a golden table of expression ->
// value (or status), evaluated through EVLPARSE and EVLEVAL over a small host
// whose columns hold fixed dates, times and NULLs; then the functions that
// read the clock, the trace lines of the traced handlers, and the text
// limits.
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "../compare/evl_values.h"
#include "kvtest/clock.h"
#include "win/kernel.h"

namespace {

using namespace evltest;

// Expected value: 'L' integer, 'S' text, 'D' decimal (by value), 'B' logical,
// 'd' date "Y-M-D", 't' time "H:M:S", 'N' NULL, 'E' a status.
struct Golden {
    const char* text;
    // The letter picks the branch of Check that reads value, and with it the result type that is
    // required. For 'N' value is not looked at; for 'E' it is the status number in decimal, such
    // as "21004".
    char kind;
    const char* value;
    // Compared with the result's scale field, which carries the length word of a text. It cannot
    // be worked out from the characters, so it has its own column: Char(65) reports 2 for one
    // character, Trim('  a b  ') 3 for three, and DayName 12 for both "Sunday" and "Saturday".
    int16_t lengthWord = -1;  // text results: the length word (-1: not checked)
};

// The host's columns: dt1 1992-02-09 (a Sunday), dt2 2000-01-01, ts
// 1999-10-15 13:45:30, t1 10:20:30, a -3, n1 -3.25, and nd, ns, nl NULL.
class BuiltinsTest : public EvalTest {
protected:
    // googletest builds a new fixture, and so a new host, for each test. The callback slots and
    // the case setting are set without reference to a host and have to be put in a known state
    // here.
    void SetUp() override {
        EvalTest::SetUp();
        // The row Date('1.1.2000') expects status 21039, which depends on no date procedure being
        // registered.
        ClearSlots();
        // The row Match('ABC', 'a*') expects 0 and holds just while case counts.
        EVLIGNORECASE(0);
        host.Add("nd", 30, kEvlDate, 6);
        host.Add("ns", 31, kEvlChar, 10);
        host.Add("nl", 32, kEvlLong, 4);
        // NULLs of three types, so that a row can hand a function a NULL of the type it works on:
        // Day(nd), Len(ns), Abs(nl).
        for (intptr_t ref : {30, 31, 32}) host[ref].isNull = true;
        // The index is the column's reference number: 11 is dt1, 12 dt2, 14 ts, 13 t1, 5 a and 21
        // n1.
        host[11].date = EvlDateStruct{1992, 2, 9};
        host[12].date = EvlDateStruct{2000, 1, 1};
        host[14].timestamp = EvlTimestampStruct{1999, 10, 15, 13, 45, 30, 0};
        host[13].time = EvlTimeStruct{10, 20, 30};
        host[5].lng = -3;
        host[21].text = "-3.25";
    }
    void TearDown() override {
        ClearSlots();
        EvalTest::TearDown();
    }

    // Checks in the order status, NULL flag, type, value, since each step is meaningful just when
    // the one before it held. A failed ASSERT leaves this function but not the caller's loop, so
    // the remaining rows of a table still run.
    void Check(const Golden& g) {
        SCOPED_TRACE(g.text);
        EvlResult r{};
        int16_t rc = host.Run(g.text, &r);
        // Releases the result on each way out, including the returns hidden in the ASSERT macros.
        // It is declared after r, so it is destroyed first, while r still exists.
        struct Free {
            EvlResult* r;
            ~Free() { EVLFREERESULT(r); }
        } release{&r};
        // A status row ends here; what the failed call left in the result is not examined.
        if (g.kind == 'E') {
            EXPECT_EQ(rc, std::stoi(g.value));
            return;
        }
        ASSERT_EQ(rc, 0);
        // Tested before the type, so a row that expects NULL says nothing about the type of that
        // NULL.
        if (g.kind == 'N') {
            EXPECT_EQ(r.nullFlag, kEvlNull);
            return;
        }
        ASSERT_EQ(r.nullFlag, kEvlPresent);
        switch (g.kind) {
        case 'L':
            ASSERT_EQ(r.type, kEvlLong);
            EXPECT_EQ(r.value.lng, std::stol(g.value));
            break;
        case 'B':
            ASSERT_EQ(r.type, kEvlLogical);
            EXPECT_EQ(r.value.logical, std::stoi(g.value));
            break;
        case 'S':
            ASSERT_EQ(r.type, kEvlChar);
            // Building a std::string from a null pointer is undefined, so this has to stop the
            // row.
            ASSERT_NE(r.value.text, nullptr);
            EXPECT_EQ(std::string(r.value.text), g.value);
            if (g.lengthWord >= 0) {
                EXPECT_EQ(r.scale, g.lengthWord);
            }
            break;
        case 'D': {
            // Either decimal type will do, and the comparison goes by value: a result with other
            // trailing zeros than the expected text still passes.
            ASSERT_TRUE(r.type == kEvlDecimal || r.type == kEvlNumeric) << r.type;
            EvlResult expected = Decimal(g.value);
            // 9 is not an order EVLCOMPARE is expected to give, so a call that returns 0 without
            // writing the order fails the next check.
            int16_t order = 9;
            ASSERT_EQ(EVLCOMPARE(&r, &expected, &order), 0);
            EXPECT_EQ(order, 0) << DecimalText(r);
            break;
        }
        case 'd': {
            ASSERT_EQ(r.type, kEvlDate);
            char text[32];
            // The numbers are printed without padding, so rows are written "2001-3-4" and, for
            // times, "23:0:0".
            std::snprintf(text, sizeof text, "%d-%d-%d", r.value.date.year, r.value.date.month, r.value.date.day);
            EXPECT_EQ(std::string(text), g.value);
            break;
        }
        case 't': {
            ASSERT_EQ(r.type, kEvlTime);
            char text[32];
            std::snprintf(text, sizeof text, "%d:%d:%d", r.value.time.hour, r.value.time.minute, r.value.time.second);
            EXPECT_EQ(std::string(text), g.value);
            break;
        }
        default:
            // Catches a mistyped letter in a table, which would otherwise pass with its value
            // unchecked.
            FAIL() << "unknown kind " << g.kind;
        }
    }

    Host host;
};

// Texts are read month first with a two-digit year: '3/5/94' is month 3 of 1994. Weekdays count
// from Monday as 0, so the Sunday dt1 gives 6, and dt1 - 6, Monday 3 February 1992, gives 0.
// WeekOfYear(dt2) is 1 for 1 January 2000, where ISO 8601 numbering would say 52. The hour of a
// date is 0, and so is that of the text '10:00:00'. QtrStr gives NULL for a prefix that is not
// text, but a status for a bad date.
const Golden kDateRows[] = {
    {"Day('1/2/94')", 'L', "2"},
    {"Day(nd)", 'N', ""},
    {"Day(dt1)", 'L', "9"},
    {"Day(ts)", 'L', "15"},
    {"Day(a)", 'E', "21004"},
    {"Day('1//94')", 'E', "21029"},
    {"Month(dt1)", 'L', "2"},
    {"Month('3/5/94')", 'L', "3"},
    {"Year(dt1)", 'L', "1992"},
    {"Year('3/5/94')", 'L', "1994"},
    {"Year(t1)", 'E', "21004"},
    {"Hour(t1)", 'L', "10"},
    {"Hour(ts)", 'L', "13"},
    {"Hour(dt1)", 'L', "0"},
    {"Hour('10:00:00')", 'L', "0"},
    {"Hour(nd)", 'N', ""},
    {"Minute(t1)", 'L', "20"},
    {"Minute(ts)", 'L', "45"},
    {"Second(t1)", 'L', "30"},
    {"Second(ts)", 'L', "30"},
    {"DayOfWeek(dt1)", 'L', "6"},
    {"DayName(dt1)", 'S', "Sunday", 12},
    {"DayOfWeek(dt2)", 'L', "5"},
    {"DayName(dt2)", 'S', "Saturday", 12},
    {"DayOfWeek(ts)", 'L', "4"},
    {"DayName(ts)", 'S', "Friday", 12},
    {"DayOfWeek(dt1 - 6)", 'L', "0"},
    {"DayName(dt1 - 6)", 'S', "Monday"},
    {"DayOfWeek(dt1 - 1)", 'L', "5"},
    {"DayOfWeek(dt1 + 1)", 'L', "0"},
    // A weekday needs a date or timestamp: 21001 from the handler, 21031 from the call.
    {"DayOfWeek('2/9/92')", 'E', "21031"},
    {"DayName(5)", 'E', "21031"},
    {"DayOfWeek(nd)", 'N', ""},
    {"MonthName('3/5/94')", 'S', "March", 12},
    {"MonthName(ts)", 'S', "October", 12},
    {"MonthName(nd)", 'N', ""},
    {"MonthName(5)", 'E', "21004"},
    {"Quarter(ts)", 'L', "4"},
    {"Qtr(dt1)", 'L', "1"},
    {"Quarter('6/30/94')", 'L', "2"},
    {"Quarter('7/1/94')", 'L', "3"},
    {"Qtr(nd)", 'N', ""},
    {"QtrStr('Q', '5/1/94')", 'S', "Q2", 3},
    {"QtrStr('Quarter ', ts)", 'S', "Quarter 4", 10},
    {"QtrStr(ns, dt1)", 'N', ""},
    {"QtrStr(1, dt1)", 'N', ""},
    {"QtrStr('Q', nd)", 'N', ""},
    {"QtrStr('Q', 5)", 'E', "21004"},
    {"WeekOfYear(dt1)", 'L', "6"},
    {"WeekOfYear(dt2)", 'L', "1"},
    {"WeekOfYear('1/7/94')", 'E', "21031"},
    {"Time('11:00:00PM')", 't', "23:0:0"},
    {"Time('12:30')", 't', "12:30:0"},
    {"Time('12')", 'E', "21030"},
    {"Time(ns)", 'N', ""},
    {"Time(5)", 'E', "21031"},
    {"Time('1:0:0', '2:0:0')", 'E', "21031"},
    {"Date(5)", 'E', "21031"},
    {"Date(ns)", 'N', ""},
    {"DateTime(5)", 'E', "21031"},
    {"Date('1.1.2000')", 'E', "21039"},
};

// Positions count from 1, and a start below 1 acts as 1: Mid('abcdef', -2, 2) is "ab". Left and
// Right return the whole text for a count of 0 or one past the end. Concat skips NULLs and
// non-texts and is NULL when nothing remains. ConcatWithSep alternates texts and separators; a
// skipped text takes the separator before it along, so 'a', '-', ns, '+', 'c' gives "a+c", and an
// empty separator becomes a blank. Replace('abcdef', 2, 3, 'X') swaps "bcd" for "X".
const Golden kTextRows[] = {
    {"Asc('A')", 'L', "65"},
    {"Asc('')", 'L', "0"},
    {"Asc(5)", 'N', ""},
    {"Asc(ns)", 'N', ""},
    {"Char(65)", 'S', "A", 2},
    {"Char(256)", 'N', ""},
    {"Char(-1)", 'N', ""},
    {"Char('a')", 'N', ""},
    {"Concat('a', 5, 'b')", 'S', "ab", 3},
    {"Concat('ab', ns, 'cd', '')", 'S', "abcd", 5},
    {"Concat(ns, 1)", 'N', ""},
    {"Concat('a')", 'E', "21031"},
    {"ConcatWithSep('a', '-', 'b', '', 'c')", 'S', "a-b c", 7},
    {"ConcatWithSep('a', '-', ns, '+', 'c')", 'S', "a+c"},
    {"ConcatWithSep('a', ', ', '', ', ', 'b')", 'S', "a, b"},
    {"ConcatWithSep('', '-', 'b')", 'S', "b"},
    {"ConcatWithSep('a', 1, 'b')", 'S', "ab"},
    {"ConcatWithSep('solo')", 'S', "solo", 5},
    {"ConcatWithSep(ns)", 'N', ""},
    {"ConcatWithSep()", 'E', "21031"},
    {"Len('abc')", 'L', "3"},
    {"Len('')", 'L', "0"},
    {"Len(ns)", 'N', ""},
    {"Len(5)", 'N', ""},
    {"Len(Str(-42))", 'L', "3"},
    {"Len(DayName(dt1))", 'L', "6"},
    {"Left('abcdef', 2)", 'S', "ab"},
    {"Left('abc', 0)", 'S', "abc"},
    {"Left('abc', 9)", 'S', "abc"},
    {"Left('abc', -1)", 'S', "abc"},
    {"Left('abc', 'x')", 'S', "abc"},
    {"Left(ns, 2)", 'N', ""},
    {"Left(5, 2)", 'N', ""},
    {"Right('abcdef', 2)", 'S', "ef"},
    {"Right('abc', 0)", 'S', "abc"},
    {"Right('abc', 9)", 'S', "abc"},
    {"Right(ns, 1)", 'N', ""},
    {"Mid('abcdef', 2, 3)", 'S', "bcd"},
    {"Mid('abc', 5, 2)", 'S', ""},
    {"Mid('abcdef', 3, nl)", 'S', "cdef"},
    {"Mid('abcdef', 0, 2)", 'S', "ab"},
    {"Mid('abcdef', -2, 2)", 'S', "ab"},
    {"Mid('abcdef', 5, 9)", 'S', "ef"},
    {"Mid('abcdef', 2, -1)", 'S', ""},
    {"Mid(ns, 1, 1)", 'N', ""},
    {"LowerCase('AbC1')", 'S', "abc1", 5},
    {"UpperCase('aBc-d')", 'S', "ABC-D", 6},
    {"UpperCase(ns)", 'N', ""},
    {"WordCap('hello wORLD  x1y')", 'S', "Hello World  X1y", 17},
    {"WordCap('')", 'S', "", 1},
    {"LTrim('  ab')", 'S', "ab", 2},
    {"LTrim('ab  ')", 'S', "ab  ", 4},
    {"RTrim('ab  ')", 'S', "ab", 2},
    {"Trim('   ')", 'S', "", 0},
    {"Trim('  a b  ')", 'S', "a b", 3},
    {"LTrim(ns)", 'N', ""},
    {"Trim(5)", 'N', ""},
    {"Repeat('ab', 3)", 'S', "ababab", 7},
    {"Repeat('ab', 0)", 'S', "ab", 3},
    {"Repeat(ns, 2)", 'N', ""},
    {"Repeat('ab', '2')", 'N', ""},
    {"Repeat('', 30000)", 'S', "", 1},
    {"Space(3)", 'S', "   ", 4},
    {"Space(0)", 'S', " ", 2},
    {"Space('a')", 'N', ""},
    {"Replace('abcdef', 2, 3, 'X')", 'S', "aXef", 5},
    {"Replace('abc', 0, -1, 'X')", 'S', "Xabc"},
    {"Replace('abc', 3, 9, 'XY')", 'S', "abXY"},
    {"Replace('abc', 9, 1, 'X')", 'S', "abcX"},
    {"Replace(ns, 1, 1, 'X')", 'N', ""},
    {"Replace('abc', 1, 1, ns)", 'N', ""},
    {"Str(-42)", 'S', "-42", 15},
    {"Str('ab')", 'S', "ab", 2},
    {"Str(12.50)", 'S', " 12.50", 11},
    {"Str(n1)", 'S', "-3.25", 10},
    {"Str(dt1)", 'N', ""},
    {"Str(true)", 'N', ""},
    {"Str(nl)", 'N', ""},
};

// Round takes a step, Truncate a number of places. Round(a, 2) with a = -3 is -1.5 steps; halves
// go away from zero, so it is -2 steps, or -4. Round(0.125, 0.05) is 2.5 steps, so 3, or 0.15.
// Truncate accepts -4 places, where 1299 becomes 0, and refuses 5 and -5. Interval rounds the
// quotient away from zero, 11 / 5 = 2.2 to 3 and 11 / -5 to -3, yet gives 1 for 0. Abs of
// -2147483648 overflows, as 2147483648 does not fit a 32-bit integer.
const Golden kNumberRows[] = {
    {"Abs(-3.25)", 'D', "3.25"},
    {"Abs(n1)", 'D', "3.25"},
    {"Abs(a)", 'L', "3"},
    {"Abs(0)", 'L', "0"},
    {"Abs('x')", 'E', "21004"},
    {"Abs(dt1)", 'E', "21004"},
    {"Abs(nl)", 'N', ""},
    {"Abs(-2147483647 - 1)", 'E', "21026"},
    {"Exp(0)", 'D', "1"},
    {"Exp(1)", 'D', "2.71828"},
    {"Log(1)", 'D', "0"},
    {"LogTen(1000)", 'D', "3"},
    {"LogTen('100')", 'D', "2"},
    {"Log(0)", 'E', "21025"},
    {"Log(-1)", 'E', "21025"},
    {"Exp(nl)", 'N', ""},
    {"Round(2.345, 0.01)", 'D', "2.35"},
    {"Round(-2.5, 1)", 'D', "-3"},
    {"Round(2.4, 1)", 'D', "2"},
    {"Round(17, 5)", 'D', "15"},
    {"Round(18, 5)", 'D', "20"},
    {"Round(18, -5)", 'D', "20"},
    // Decimal halves and places that binary doubles cannot hold exactly.
    {"Round(1.005, 0.01)", 'D', "1.01"},
    {"Round(0.125, 0.05)", 'D', "0.15"},
    {"Round(2.344, 0.01)", 'D', "2.34"},
    {"Truncate(1.15, 2)", 'D', "1.15"},
    {"Truncate(8.2, 1)", 'D', "8.2"},
    {"Truncate(1.149, 2)", 'D', "1.14"},
    {"Round(7, 0)", 'E', "21035"},
    {"Round(7, 0.00001)", 'E', "21035"},
    {"Round(nl, 1)", 'N', ""},
    {"Round(1, nl)", 'N', ""},
    {"Truncate(3.14159, 2)", 'D', "3.14"},
    {"Truncate(-3.14159, 2)", 'D', "-3.14"},
    {"Truncate(1234, -2)", 'D', "1200"},
    {"Truncate(1299, -4)", 'D', "0"},
    {"Truncate(9.99, 0)", 'D', "9"},
    // Texts are read exactly too; other types pass through their number.
    {"Truncate('99999999.999', 2)", 'D', "99999999.99"},
    {"Round(' -2.345', '0.01')", 'D', "-2.35"},
    {"Truncate(true, 0)", 'D', "1"},
    {"Round(a, 2)", 'D', "-4"},
    {"Truncate(1, 5)", 'E', "21035"},
    {"Truncate(1, -5)", 'E', "21035"},
    {"Truncate(nl, 1)", 'N', ""},
    {"Interval(10, 5)", 'L', "2"},
    {"Interval(11, 5)", 'L', "3"},
    {"Interval(1, 5)", 'L', "1"},
    {"Interval(0, 5)", 'L', "1"},
    {"Interval(11, -5)", 'L', "-3"},
    {"Interval(1, 0)", 'E', "21027"},
    {"Interval(nl, 5)", 'N', ""},
    {"Interval(5, nl)", 'N', ""},
    {"Interval('abcdef', 2)", 'S', "ab"},
    {"Interval(true, 3)", 'B', "1"},
    {"Interval(12.5, 5)", 'L', "3"},
    {"Real('12.5')", 'D', "12.5"},
    {"Real(5)", 'N', ""},
    {"Real('x')", 'N', ""},
    {"Val('abc')", 'N', ""},
    {"Val(' 7')", 'D', "7"},
    {"Val('-0.25')", 'D', "-0.25"},
    {"Val(5)", 'E', "21004"},
    {"Val(ns)", 'N', ""},
    {"Integer('  -12x')", 'L', "-12"},
    {"Integer('x')", 'L', "0"},
    {"Integer(5)", 'E', "21004"},
    {"Integer(ns)", 'N', ""},
};

// The wildcards are * and ?, while % stands for itself. In the last row the division by zero must
// surface as 21027: Left returns the whole text for an unusable count, so a swallowed error would
// show up as "abc".
const Golden kOtherRows[] = {
    // Match: 1 when the text fits the wildcard pattern, 0 when not, -1 when it cannot say.
    {"Match('abc', 'a*')", 'L', "1"},
    {"Match('abc', 'a?c')", 'L', "1"},
    {"Match('abc', 'b*')", 'L', "0"},
    {"Match('abc', 'a%')", 'L', "0"},
    {"Match('ABC', 'a*')", 'L', "0"},
    {"Match('', '*')", 'L', "1"},
    {"Match(ns, 'a')", 'L', "-1"},
    {"Match('a', ns)", 'L', "-1"},
    {"Match(1, 'a')", 'L', "-1"},
    {"Match('a', 1)", 'L', "-1"},
    // Accepted by the parser, evaluated without effect.
    {"Mod(7, 2)", 'N', ""},
    {"Pos('a')", 'N', ""},
    {"Factorial(3)", 'N', ""},
    {"IfNull(ns, 'x')", 'N', ""},
    {"IsNull(ns)", 'N', ""},
    {"IsNumeric('1')", 'N', ""},
    {"IsInteger(1)", 'N', ""},
    {"IsValidDate('1/1/94')", 'N', ""},
    {"IsValidTime('1:00')", 'N', ""},
    // Built-ins nest and combine with operators.
    {"Len(Trim('  ab  ')) + 1", 'L', "3"},
    {"UpperCase(Left(DayName(dt1), 3))", 'S', "SUN"},
    {"Concat(Str(Day(dt1)), '.', Str(Month(dt1)))", 'S', "9.2"},
    {"Left('abc', 5 / 0)", 'E', "21027"},
};

TEST_F(BuiltinsTest, DateAndTimeFunctions) {
    for (const Golden& g : kDateRows) Check(g);
}
TEST_F(BuiltinsTest, TextFunctions) {
    for (const Golden& g : kTextRows) Check(g);
}
TEST_F(BuiltinsTest, NumericFunctions) {
    for (const Golden& g : kNumberRows) Check(g);
}
TEST_F(BuiltinsTest, MatchUnimplementedRowsAndNesting) {
    for (const Golden& g : kOtherRows) Check(g);
}

TEST_F(BuiltinsTest, MatchFollowsIgnoreCase) {
    // The same expression gives 0 in kOtherRows, where case counts.
    EVLIGNORECASE(1);
    Check({"Match('ABC', 'a*')", 'L', "1"});
    // Reached even if the row fails, because a fatal failure returns from Check alone. The setting
    // would otherwise outlast this test.
    EVLIGNORECASE(0);
}

// Covers the two size fields, which Check leaves out except for the length word of texts. For
// decimals they are total digits and digits after the point, 3 and 1 for 12.5. Integers differ by
// function: Day reports 2 and 2, Abs 4 and 4, Interval 10 and 0.
TEST_F(BuiltinsTest, PrecisionAndScaleOfResults) {
    struct Row {
        const char* text;
        int16_t type;
        int16_t precision;
        int16_t scale;
    } rows[] = {
        {"Real('12.5')", kEvlDecimal, 3, 1}, {"Abs(-3.25)", kEvlDecimal, 3, 2},   {"Abs(-3)", kEvlLong, 4, 4},
        {"Day(dt1)", kEvlLong, 2, 2},        {"Len('ab')", kEvlLong, 2, 2},       {"Interval(11, 5)", kEvlLong, 10, 0},
        {"Integer('5')", kEvlLong, 10, 0},   {"Match('a', 'a')", kEvlLong, 2, 2}, {"Today()", kEvlDate, 6, 6},
        {"Now()", kEvlTimestamp, 16, 16},    {"Time()", kEvlTime, 6, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EvlResult r{};
        // Unlike in Check, a fatal failure here ends the whole test, and the later rows do not
        // run.
        ASSERT_EQ(host.Run(row.text, &r), 0);
        EXPECT_EQ(r.type, row.type);
        EXPECT_EQ(r.precision, row.precision);
        EXPECT_EQ(r.scale, row.scale);
    }
}

TEST_F(BuiltinsTest, TodayNowAndTimeReadTheClock) {
    win::TestClock clock(0, kvtest::LocalTime(2001, 3, 4, 5, 6, 7));
    Check({"Today()", 'd', "2001-3-4"});
    Check({"Time()", 't', "5:6:7"});
    EvlResult r{};
    ASSERT_EQ(host.Run("Now()", &r), 0);
    EXPECT_EQ(r.type, kEvlTimestamp);
    // The last member is the fraction of a second, which has to be 0. The byte comparison covers
    // it along with the other fields.
    const EvlTimestampStruct expected{2001, 3, 4, 5, 6, 7, 0};
    EXPECT_EQ(std::memcmp(&r.value.timestamp, &expected, sizeof expected), 0);
    // The clock moves only when the test moves it.
    clock.Advance(24u * 3600u * 1000u + 61000u);
    // The step was 86,461,000 ms, one day and 61 seconds, which takes 4 March 05:06:07 to 5 March
    // 05:07:08. Both the date and the time must follow.
    Check({"Today()", 'd', "2001-3-5"});
    Check({"Time()", 't', "5:7:8"});
    // A date minus a date is an integer number of days, here 3312. The temporary string lives
    // until the end of the full expression, so the pointer in the row stays valid while Check
    // runs.
    Check({"Today() - dt1", 'L', std::to_string(int(DayCount(2001, 3, 5) - DayCount(1992, 2, 9))).c_str()});
}

// The tag is the handler's and can differ from the function's name: LogTen writes EvlLog10,
// Truncate writes EvlTrunc, and Now and Today share EvlSysDate.
TEST_F(BuiltinsTest, TracedHandlersWriteTheirTag) {
    struct Row {
        const char* text;
        const char* tag;
    } rows[] = {{"Day(dt1)", "EvlDay"},         {"Month(dt1)", "EvlMonth"},
                {"Year(dt1)", "EvlYear"},       {"Abs(1)", "EvlAbs"},
                {"Exp(1)", "EvlExp"},           {"Log(1)", "EvlLog"},
                {"LogTen(1)", "EvlLog10"},      {"Round(1, 1)", "EvlRound"},
                {"Truncate(1, 1)", "EvlTrunc"}, {"Interval(1, 1)", "EvlInterval"},
                {"Now()", "EvlSysDate"},        {"Today()", "EvlSysDate"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Without this the Today() row would pass on the tag that Now() left behind.
        ClearTrace();
        EvlResult r{};
        ASSERT_EQ(host.Run(row.text, &r), 0);
        EXPECT_TRUE(Traced(row.tag)) << Trace();
    }
}

// Text results stay within what a result's 16-bit length word can report.
TEST_F(BuiltinsTest, TextResultsBeyondTheLengthWordAreRefused) {
    // Space reports one more than its character count, so 32765 blanks need a length word of
    // 32766, just under the signed 16-bit limit of 32767.
    EvlResult r{};
    ASSERT_EQ(host.Run("Len(Space(32765))", &r), 0);
    EXPECT_EQ(r.value.lng, 32765);
    // 40000 would fit an unsigned 16-bit word but not the signed one.
    EXPECT_EQ(host.Run("Space(40000)", &r), kEvlErrNoMemory);
    EXPECT_EQ(host.Run("Repeat('abc', 20000)", &r), kEvlErrNoMemory);
    // The product is 6,442,450,941 characters, which wraps in 32-bit arithmetic, so the size has
    // to be judged before it can overflow.
    EXPECT_EQ(host.Run("Repeat('abc', 2147483647)", &r), kEvlErrNoMemory);
    // Each part fits on its own; it is the sum of 40000 that must be refused.
    EXPECT_EQ(host.Run("Concat(Space(20000), Space(20000))", &r), kEvlErrNoMemory);
    // A long text still works after the refusals.
    ASSERT_EQ(host.Run("Len(Repeat('ab', 16000))", &r), 0);
    EXPECT_EQ(r.value.lng, 32000);
}

}  // namespace
