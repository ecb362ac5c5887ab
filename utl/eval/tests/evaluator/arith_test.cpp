// Typed arithmetic: integers, decimals and their mixes, dates and times, the
// refusals by operand types, the number conversions and result filling.
#include <string>

#include <gtest/gtest.h>

#include "evl_host.h"

namespace {

using evltest::DecimalText;
using evltest::EvalTest;
using evltest::Host;

// Expected: status; for success the type and the value as text (a long in
// decimal digits, a decimal as its text), and for decimals precision/scale
// (-1: not checked).
struct ArithCase {
    // For a status other than 0 the remaining fields keep their defaults and are not read.
    const char* text;
    int16_t status;
    int16_t type = 0;
    const char* value = "";
    int16_t precision = -1;
    int16_t scale = -1;
};

// Dates and times are formatted here from their fields, so the expected texts do not depend on the
// international settings that govern the library's own text forms.
std::string ValueText(const EvlResult& r) {
    switch (r.type) {
    case kEvlLong:
        return std::to_string(r.value.lng);
    case kEvlDecimal:
    case kEvlNumeric:
        return DecimalText(r);
    case kEvlDate: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", r.value.date.year, r.value.date.month, r.value.date.day);
        return buf;
    }
    case kEvlTime: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", r.value.time.hour, r.value.time.minute, r.value.time.second);
        return buf;
    }
    default:
        // No row expects "?", so a result of another type fails with a readable mismatch.
        return "?";
    }
}

// Joins the evaluator fixture to the table, so each row runs as its own test with its own Host.
class ArithTest : public EvalTest, public ::testing::WithParamInterface<ArithCase> {};

// dt1 is 1994-03-05, dt2 1994-03-10, t1 23:00:00, ts a timestamp; n1, n2, n3
// are decimal columns holding 1.5, 2.25 and -0.75.
TEST_P(ArithTest, ComputesByOperandTypes) {
    const ArithCase& c = GetParam();
    Host host;
    // Dates move by whole days: dt1 + 27 passes the end of March to 1994-04-01. 3 - dt1 gives the
    // same date as dt1 - 3, 1994-03-02. Taking off 800000 days goes below the first day count and
    // adding 2000000000 exceeds a 16-bit year; both give 21029.
    host[11].date = EvlDateStruct{1994, 3, 5};
    host[12].date = EvlDateStruct{1994, 3, 10};
    // Numbers added to a time are milliseconds and the sum wraps at midnight: t1 + 3600000 is
    // 00:00:00, and t1 + t1 is 46 hours, shown as 22:00:00. There is no wrap below zero, so t1 -
    // 90000000, which takes 25 hours from 23, gives 21030.
    host[13].time = EvlTimeStruct{23, 0, 0};
    host[14].timestamp = EvlTimestampStruct{1994, 3, 5, 10, 0, 0, 0};
    host[21].text = "1.5";
    host[22].text = "2.25";
    host[23].text = "-0.75";
    // This text is the operand of 100 + s. On the right of an integer, text is read as a number,
    // but '25' + 100 with the text on the left is refused with 21004.
    host[10].text = "25";
    EvlResult r{};
    ASSERT_EQ(host.Run(c.text, &r), c.status) << c.text;
    // A failed evaluation still fills in the result: it is a null of type long, so a caller never
    // sees a leftover type or value flag.
    if (c.status != 0) {
        EXPECT_EQ(r.type, kEvlLong) << c.text;
        EXPECT_EQ(r.nullFlag, kEvlNull) << c.text;
        return;
    }
    EXPECT_EQ(r.nullFlag, kEvlPresent) << c.text;
    EXPECT_EQ(r.type, c.type) << c.text;
    EXPECT_EQ(ValueText(r), c.value) << c.text;
    if (c.precision >= 0) {
        EXPECT_EQ(r.precision, c.precision) << c.text;
    }
    if (c.scale >= 0) {
        EXPECT_EQ(r.scale, c.scale) << c.text;
    }
}

// Integer operations leave the long type when the answer does not fit it: 6 / 2 stays the long 3,
// 10 / 4 becomes the decimal 2.50, and 2147483647 + 1 becomes 2147483648.0. These decimals carry
// one closing zero, so 1 / 3 is 0.333330 at scale 6. Decimal operands follow their own scales
// instead: 1.5 * 2.25 has 1 + 2 = 3 decimals, and 1.0 / 3.0 has two. The product of two numbers
// with ten decimals would need twenty and gives 21026.
INSTANTIATE_TEST_SUITE_P(
    Table, ArithTest,
    ::testing::Values(
        // Integers.
        ArithCase{"5 / 0", 21027}, ArithCase{"5 % 0", 21027}, ArithCase{"5 % 3", 0, kEvlLong, "2", 4, 4},
        ArithCase{"-7 % 3", 0, kEvlLong, "-1", 4, 4}, ArithCase{"10 / 4", 0, kEvlDecimal, "2.50", 3, 2},
        ArithCase{"6 / 2", 0, kEvlLong, "3", 4, 4}, ArithCase{"7 / 2", 0, kEvlDecimal, "3.50", 3, 2},
        ArithCase{"1 / 3", 0, kEvlDecimal, "0.333330", -1, 6},
        ArithCase{"2 ** 31", 0, kEvlDecimal, "2147483648.0", 11, 1}, ArithCase{"2 ** 3", 0, kEvlLong, "8", 4, 4},
        ArithCase{"2147483647 + 1", 0, kEvlDecimal, "2147483648.0", 11, 1},
        ArithCase{"50000 * 50000", 0, kEvlDecimal, "2500000000.0", 11, 1}, ArithCase{"100 + '25'", 0, kEvlLong, "125"},
        ArithCase{"100 + s", 0, kEvlLong, "125"}, ArithCase{"100 - ' -5x'", 0, kEvlLong, "105"},
        ArithCase{"'25' + 100", 21004}, ArithCase{"true + 1", 21004}, ArithCase{"1 + true", 21004},
        ArithCase{"1 + 2 * 3 - 4", 0, kEvlLong, "3"},
        // Decimals.
        ArithCase{"1.5 * 2.25", 0, kEvlDecimal, "3.375", 18, 3},
        ArithCase{"n1 * n2 + n3", 0, kEvlDecimal, "2.625", 18, 3},
        ArithCase{"1.0 / 3.0", 0, kEvlDecimal, "0.33", -1, 2}, ArithCase{"1.5 + 2", 0, kEvlDecimal, "3.5", 18, 1},
        ArithCase{"2 - 1.25", 0, kEvlDecimal, "0.75", 18, 2}, ArithCase{"10 / 2.5", 0, kEvlDecimal, "4.0", -1, 1},
        ArithCase{"1.5 / 0.0", 21027}, ArithCase{"1.5 % 1", 21004},
        ArithCase{"1.5 ** 2", 0, kEvlDecimal, "2.250", -1, 3}, ArithCase{"1.5 + 'x'", 21004},
        ArithCase{"1.5 + dt1", 21004}, ArithCase{"0.0000000001 * 0.0000000001", 21026},
        // Dates and times.
        ArithCase{"dt1 - dt2", 0, kEvlLong, "-5"}, ArithCase{"dt2 - dt1", 0, kEvlLong, "5"},
        ArithCase{"dt1 + 27", 0, kEvlDate, "1994-04-01"}, ArithCase{"dt1 - 5", 0, kEvlDate, "1994-02-28"},
        ArithCase{"3 + dt1", 0, kEvlDate, "1994-03-08"}, ArithCase{"3 - dt1", 0, kEvlDate, "1994-03-02"},
        ArithCase{"dt1 - 800000", 21029}, ArithCase{"dt1 + 2000000000", 21029}, ArithCase{"dt1 + dt2", 21020},
        ArithCase{"dt1 * 2", 21020}, ArithCase{"dt1 + t1", 21004}, ArithCase{"dt1 + 'x'", 21004},
        ArithCase{"dt1 + true", 21004}, ArithCase{"ts + 1", 21004}, ArithCase{"1 + ts", 21004},
        ArithCase{"dt1 - ts", 21004}, ArithCase{"t1 + 3600000", 0, kEvlTime, "00:00:00", 6, 6},
        ArithCase{"t1 + 7200000", 0, kEvlTime, "01:00:00", 6, 6}, ArithCase{"7200000 + t1", 0, kEvlTime, "01:00:00"},
        ArithCase{"t1 - 1000", 0, kEvlTime, "22:59:59"}, ArithCase{"t1 + t1", 0, kEvlTime, "22:00:00"},
        ArithCase{"t1 - t1", 0, kEvlTime, "00:00:00"}, ArithCase{"t1 - 90000000", 21030}));

// The rows cover the century rule: 1900 has no 29 February although it divides by 4, while 2000
// has one because it divides by 400. The last row crosses the same border backwards.
TEST_F(EvalTest, DateArithmeticAcrossMonthAndYearEnds) {
    struct Case {
        EvlDateStruct date;
        int32_t days;
        EvlDateStruct expected;
    } cases[] = {
        {{1994, 1, 31}, 1, {1994, 2, 1}},  {{1996, 2, 28}, 1, {1996, 2, 29}}, {{1900, 2, 28}, 1, {1900, 3, 1}},
        {{2000, 2, 28}, 1, {2000, 2, 29}}, {{1999, 12, 31}, 1, {2000, 1, 1}}, {{2000, 3, 1}, -1, {2000, 2, 29}},
    };
    for (const Case& c : cases) {
        Host host;
        host[11].date = c.date;
        // The day count goes in through the operand a, so the expression stays the same for
        // positive and negative steps.
        host[5].lng = c.days;
        EvlResult r{};
        ASSERT_EQ(host.Run("dt1 + a", &r), 0);
        EXPECT_EQ(r.value.date.year, c.expected.year);
        EXPECT_EQ(r.value.date.month, c.expected.month);
        EXPECT_EQ(r.value.date.day, c.expected.day);
    }
}

// A status passes up through the callers and each one adds its own line, so the single division by
// zero is found at three levels of the trace.
TEST_F(EvalTest, ArithmeticRefusalsAreTraced) {
    Host host;
    EvlResult r{};
    EXPECT_EQ(host.Run("'25' + 100", &r), 21004);
    EXPECT_TRUE(Traced("EvlIntArithOpEval :Arith not supported on strings"));
    EXPECT_EQ(host.Run("5 / 0", &r), 21027);
    EXPECT_TRUE(Traced("EvlEvalData :Division by zero"));
    EXPECT_TRUE(Traced("EvlIntArithOpEval :EvlEvalData failed 21027"));
    EXPECT_TRUE(Traced("EvlIntArithEval :EvlIntArithOpEval failed 21027"));
    EXPECT_EQ(host.Run("1.5 % 2", &r), 21004);
    EXPECT_TRUE(Traced("EvlPerformBcd :Mod not supported on BCD numbers"));
}

TEST_F(EvalTest, NumberConversionsOfEveryType) {
    struct Case {
        int16_t type;
        EvlValue value;
        int16_t precision, scale;
        int32_t asLong;
        double asDouble;
    };
    // One value is reused for all rows and emptied before each, so nothing set for the previous
    // type can be read by the next.
    EvlValue v{};
    const char* text = "  -12.75xyz";
    std::vector<Case> cases;
    v = {};
    v.text = const_cast<char*>(text);
    // Text is read up to the first character that does not belong to the number. As a long it
    // loses its fraction and gives -12, unlike the decimal -2.5 further down, which rounds to -3.
    cases.push_back({kEvlChar, v, 11, 11, -12, -12.75});
    v = {};
    // Chosen beyond 16 bits: the short conversion keeps the low half, 70000 - 65536 = 4464.
    v.lng = 70000;
    cases.push_back({kEvlLong, v, 4, 4, 70000, 70000.0});
    v = {};
    v.logical = 1;
    cases.push_back({kEvlLogical, v, 2, 2, 1, 1.0});
    v = {};
    // A logical of 2 converts to 0, so a nonzero value is not enough to count as true.
    v.logical = 2;
    cases.push_back({kEvlLogical, v, 2, 2, 0, 0.0});
    v = {};
    v.date = EvlDateStruct{1, 1, 1};
    // 1 January of year 1 is day 367, because counting starts at 1 January of year 0 and that year
    // has 366 days.
    cases.push_back({kEvlDate, v, 6, 6, 367, 367.0});
    v = {};
    v.time = EvlTimeStruct{1, 2, 3};
    // One hour, two minutes and three seconds in milliseconds: 3600000 + 120000 + 3000.
    cases.push_back({kEvlTime, v, 6, 6, 3723000, 3723000.0});
    v = {};
    int16_t p = 0, s = 0;
    ASSERT_EQ(EVLCNVSTRTOBCD("-2.5", &v.bcd, &p, &s), 0);
    cases.push_back({kEvlDecimal, v, p, s, -3, -2.5});
    for (const Case& c : cases) {
        int32_t l = 0;
        double d = 0;
        int16_t sh = 0;
        EXPECT_EQ(EVLCNVTOLNG(c.type, c.precision, c.scale, &c.value, &l), 0) << c.type;
        EXPECT_EQ(l, c.asLong) << c.type;
        EXPECT_EQ(EVLCNVTODBL(c.type, c.precision, c.scale, &c.value, &d), 0) << c.type;
        EXPECT_DOUBLE_EQ(d, c.asDouble) << c.type;
        EXPECT_EQ(EVLCNVTOSHT(c.type, c.precision, c.scale, &c.value, &sh), 0) << c.type;
        EXPECT_EQ(sh, static_cast<int16_t>(c.asLong & 0xFFFF)) << c.type;
    }
    int32_t l = 0;
    double d = 0;
    // An unknown type is refused, but the target is still overwritten, with -1.
    EXPECT_EQ(EVLCNVTOLNG(9, 0, 0, &v, &l), kEvlErrUnsupported);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(EVLCNVTODBL(0, 0, 0, &v, &d), kEvlErrUnsupported);
    EXPECT_EQ(d, -1.0);
    EXPECT_TRUE(Traced("EvlCnvToLng :Unknown type 9"));
}

TEST_F(EvalTest, AssignResultStoresFieldsThenTheValue) {
    EvlResult r{};
    int32_t n = 42;
    EXPECT_EQ(EVLASSIGNRESULT(&r, kEvlLong, 4, 4, kEvlPresent, &n), 0);
    EXPECT_EQ(r.value.lng, 42);
    EXPECT_EQ(r.nullFlag, kEvlPresent);
    char text[] = "abc";
    EXPECT_EQ(EVLASSIGNRESULT(&r, kEvlChar, 3, 3, kEvlPresent, text), 0);
    // The pointers are compared, not the characters: the result refers to the caller's text, which
    // must outlive it.
    EXPECT_EQ(r.value.text, text);
    EXPECT_EQ(EVLASSIGNRESULT(&r, kEvlLogical, 2, 2, kEvlNull, nullptr), 0);
    EXPECT_EQ(r.value.text, text);  // no value: the area is left as it was
    EXPECT_EQ(r.nullFlag, kEvlNull);
    // The descriptive fields are stored before the type is looked at, so a refused call still
    // changes type, precision and scale.
    EXPECT_EQ(EVLASSIGNRESULT(&r, 9, 7, 8, kEvlPresent, &n), kEvlErrUnsupported);
    EXPECT_EQ(r.type, 9);
    EXPECT_EQ(r.precision, 7);
    EXPECT_EQ(r.scale, 8);
    EXPECT_TRUE(Traced("EvlAssignResult"));
}

}  // namespace
