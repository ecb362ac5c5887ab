// EVLCOMPARE over every pair of value types: a golden table of (first,
// second) -> status, order and trace line, the case setting, the host's date
// callback for texts, and the relational operators that use it.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "evl_values.h"

namespace {

using namespace evltest;

// One ordered pair and what EVLCOMPARE must make of it. Swapping the operands is a different case,
// since the first one's type decides how the two are compared.
struct CompareCase {
    const char* name;
    EvlResult first;
    EvlResult second;
    // 0 or the failure's status. Rows with a failure expect order 0, so the order is written on
    // that path too.
    int16_t status;
    int16_t order;
    // The message names the step that failed, which tells apart cases that share a status: 21026
    // comes from the decimal, time and date conversions alike.
    const char* trace;  // a line the comparison writes (null: not checked)
};

// The day count of 31 December 1999, worked out by the test's own helper. Integer and decimal rows
// use it, and one more or less, to sit exactly on or beside that date.
const double kDec31 = DayCount(1999, 12, 31);

// The second value is brought to the type of the first, which explains results that look lopsided.
// Against the text "1", true becomes "True", and '1' sorts below 'T', so the order is -1. Against
// the text "12", the decimal 12 becomes " 12" with a blank for its sign, so the order is 1, while
// " 12" is equal. Against the integer 3, the decimal 2.5 rounds to 3 and is equal. A date ignores
// a timestamp's time of day, but a timestamp at 23:00 is above the same date.
std::vector<CompareCase> Cases() {
    // Times compare with numbers as milliseconds since midnight: 10:00:00 is 36000000. Timestamps
    // refuse numbers and logicals, although an integer in first place does accept a timestamp, by
    // its day count. A logical in first place gives 0 when the truth values agree and 1 when they
    // differ, so false against 5 is 1. A decimal of precision 1 and scale 1 has no digit before
    // the point, so bringing the integer 12 to that shape overflows.
    return {
        // Texts: byte order, trailing blanks and NULs do not count.
        {"text equal but trailing blanks", Text("abc"), Text("abc  "), 0, 0, nullptr},
        {"text trailing blanks first", Text("abc  "), Text("abc"), 0, 0, nullptr},
        {"text smaller", Text("abc"), Text("abd"), 0, -1, nullptr},
        {"text longer with more", Text("abcd"), Text("abc"), 0, 1, nullptr},
        {"text case by byte", Text("ABC"), Text("abc"), 0, -1, nullptr},
        {"text against true", Text("True"), Logical(1), 0, 0, nullptr},
        {"text against false", Text("False"), Logical(0), 0, 0, nullptr},
        {"text 1 against true", Text("1"), Logical(1), 0, -1, nullptr},
        {"text against logical 2 is False", Text("False"), Logical(2), 0, 0, nullptr},
        {"text against decimal with sign blank", Text("12"), Decimal("12"), 0, 1, nullptr},
        {"blank-led text against decimal", Text(" 12"), Decimal("12"), 0, 0, nullptr},
        {"text against long", Text("-5"), Long(-5), 0, 0, nullptr},
        {"text against date in settings", Text("12/31/99"), Date(1999, 12, 31), 0, 0, nullptr},
        {"text against time in settings", Text("01:05:00PM"), Time(13, 5, 0), 0, 0, nullptr},
        {"text against timestamp", Text("12/31/99 11:00:00PM"), Stamp(1999, 12, 31, 23, 0, 0), 0, 0, nullptr},
        {"text against bad date", Text("x"), Date(1999, 13, 1), 21029, 0, "EvlCompare :EvlCnvDTToChar failed 21029"},
        // Longs.
        {"long against text", Long(10), Text("9"), 0, 1, nullptr},
        {"long against non-number", Long(10), Text("x"), 0, 1, nullptr},
        {"long 0 against non-number", Long(0), Text("x"), 0, 0, nullptr},
        {"long against signed text", Long(-12), Text("  -12x"), 0, 0, nullptr},
        {"long extremes", Long(2147483647), Long(-2147483647), 0, 1, nullptr},
        {"long against decimal rounded", Long(3), Decimal("2.5"), 0, 0, nullptr},
        {"long against logical", Long(1), Logical(1), 0, 0, nullptr},
        {"long against logical 2", Long(0), Logical(2), 0, 0, nullptr},
        {"long against date", Long(int32_t(kDec31)), Date(1999, 12, 31), 0, 0, nullptr},
        {"long against time", Long(36000000), Time(10, 0, 0), 0, 0, nullptr},
        {"long against decimal too big", Long(1), Decimal("9999999999"), 21026, 0,
         "EvlCompare :EvlCnvBcdToLong failed 21026"},
        // The timestamp's day count, as for a date (the time of day does not count).
        {"long against timestamp day", Long(int32_t(kDec31)), Stamp(1999, 12, 31, 23, 0, 0), 0, 0, nullptr},
        {"long below timestamp day", Long(int32_t(kDec31) - 1), Stamp(1999, 12, 31, 0, 0, 0), 0, -1, nullptr},
        {"long above timestamp day", Long(int32_t(kDec31) + 1), Stamp(1999, 12, 31, 0, 0, 0), 0, 1, nullptr},
        {"long 1000 against timestamp", Long(1000), Stamp(1999, 12, 31, 0, 0, 0), 0, -1, nullptr},
        // Dates.
        {"date against timestamp date part", Date(1999, 12, 31), Stamp(1999, 12, 31, 23, 0, 0), 0, 0, nullptr},
        {"timestamp against date", Stamp(1999, 12, 31, 23, 0, 0), Date(1999, 12, 31), 0, 1, nullptr},
        {"date against date", Date(1999, 12, 31), Date(2000, 1, 1), 0, -1, nullptr},
        {"date against day count", Date(1999, 12, 31), Long(int32_t(kDec31)), 0, 0, nullptr},
        {"date against decimal day count", Date(1999, 12, 31), Decimal(std::to_string(int(kDec31) + 1).c_str()), 0, -1,
         nullptr},
        {"date against logical", Date(1999, 12, 31), Logical(1), 21004, 0,
         "EvlCompare :Illegal Date & Logical comparison"},
        {"date against time", Date(1999, 12, 31), Time(1, 0, 0), 21004, 0,
         "EvlCompVal :Time cannot be converted to date"},
        // Times.
        {"time against time", Time(10, 0, 0), Time(9, 59, 59), 0, 1, nullptr},
        {"time against timestamp", Time(10, 0, 0), Stamp(1980, 1, 1, 10, 0, 0), 0, 0, nullptr},
        {"time against milliseconds", Time(10, 0, 0), Long(36000000), 0, 0, nullptr},
        {"time against decimal milliseconds", Time(10, 0, 0), Decimal("36001000"), 0, -1, nullptr},
        // Numbers that no time or date holds are an overflow, not midnight or an empty date.
        {"time against huge decimal", Time(0, 0, 0), Decimal("33333333333333.5"), 21026, 0,
         "EvlCompare :EvlCnvDblToTime failed 21026"},
        {"time against negative milliseconds", Time(0, 0, 0), Long(-5000), 21026, 0, nullptr},
        {"date against huge day count", Date(1999, 12, 31), Decimal("99999999999.5"), 21026, 0,
         "EvlCompare :EvlCnvDblToDate failed 21026"},
        {"long against time of hour 30000", Long(1), Time(30000, 0, 0), 21026, 0, nullptr},
        {"time against date", Time(10, 0, 0), Date(1999, 12, 31), 21004, 0,
         "EvlCompVal :Date cannot be converted to time"},
        {"time against logical", Time(10, 0, 0), Logical(0), 21004, 0, "EvlCompare :Illegal time & logical comparison"},
        // Timestamps.
        {"timestamp fraction counts", Stamp(2000, 1, 1, 0, 0, 0, 5), Stamp(2000, 1, 1, 0, 0, 0, 6), 0, -1, nullptr},
        {"timestamp against time", Stamp(1999, 12, 31, 10, 0, 0), Time(10, 0, 0), 0, 1, nullptr},
        {"timestamp against long", Stamp(1999, 12, 31, 10, 0, 0), Long(5), 21004, 0,
         "EvlCompVal :Int/Decimal/Logical cannot be converted to timestamp"},
        {"timestamp against decimal", Stamp(1999, 12, 31, 10, 0, 0), Decimal("5"), 21004, 0, nullptr},
        {"timestamp against logical", Stamp(1999, 12, 31, 10, 0, 0), Logical(1), 21004, 0, nullptr},
        // Logicals never order below.
        {"false against 0", Logical(0), Long(0), 0, 0, nullptr},
        {"false against 5", Logical(0), Long(5), 0, 1, nullptr},
        {"true against 0", Logical(1), Long(0), 0, 1, nullptr},
        {"true against text", Logical(1), Text("x"), 0, 0, nullptr},
        {"true against empty text", Logical(1), Text(""), 0, 1, nullptr},
        {"true against timestamp", Logical(1), Stamp(1, 1, 1, 0, 0, 0), 0, 0, nullptr},
        {"true against date", Logical(1), Date(1999, 1, 1), 0, 0, nullptr},
        {"false against midnight", Logical(0), Time(0, 0, 0), 0, 0, nullptr},
        {"true against decimal 0.4", Logical(1), Decimal("0.4"), 0, 1, nullptr},
        // Decimals.
        {"decimal against decimal", Decimal("1.50"), Decimal("1.5"), 0, 0, nullptr},
        {"numeric against decimal", Decimal("-2", kEvlNumeric), Decimal("1"), 0, -1, nullptr},
        {"decimal against long", Decimal("12"), Long(12), 0, 0, nullptr},
        {"decimal against long too wide", Decimal("0.5", 1, 1), Long(12), 21026, 0,
         "EvlCompare :EvlCnvLongToBcd failed 21026"},
        {"decimal against text", Decimal("12.5"), Text("12.5"), 0, 0, nullptr},
        {"decimal against non-number", Decimal("12.5"), Text("abc"), 21025, 0,
         "EvlCompare :EvlCnvStrToBcd failed 21025"},
        {"decimal against true", Decimal("1"), Logical(1), 0, 0, nullptr},
        {"decimal against date", Decimal(std::to_string(int(kDec31)).c_str()), Date(1999, 12, 31), 0, 0, nullptr},
        {"decimal against time", Decimal("3600000"), Time(1, 0, 0), 0, 0, nullptr},
        {"decimal against timestamp", Decimal("1"), Stamp(1999, 12, 31, 0, 0, 0), 21004, 0, nullptr},
        // Types outside 1 to 8.
        {"unknown second type", Long(1), OfType(9), 21004, 0, "EvlCompVal :Unknown operand CType 9"},
        {"unknown second type after text", Text("a"), OfType(0), 21004, 0, "EvlCompVal :Unknown operand CType 0"},
        {"unknown first type", OfType(9), Long(1), 21004, 0, "EvlCompare :Unknown type to compare 9"},
    };
}

// Runs the table with case counting and no callbacks registered, so that the results depend on the
// pair alone and not on what an earlier test left set.
TEST_F(EvalTest, CompareGoldenTable) {
    ClearSlots();
    EVLIGNORECASE(0);
    for (const CompareCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The trace is emptied for each case; otherwise a message from an earlier row could
        // satisfy a later one.
        ClearTrace();
        // EVLCOMPARE gets copies, and the originals in the table stay as the reference for the
        // unchanged check below.
        EvlResult first = c.first, second = c.second;
        // 99 is no expected order, so a path that returns without writing it is caught, also in
        // rows that expect 0.
        int16_t order = 99;
        EXPECT_EQ(EVLCOMPARE(&first, &second, &order), c.status);
        EXPECT_EQ(order, c.order);
        // Most failing rows name a line; where the pointer is null the trace may hold anything.
        if (c.trace) {
            EXPECT_TRUE(Traced(c.trace)) << Trace();
        }
        // Neither value is changed.
        for (auto [now, before] : {std::pair{&first, &c.first}, std::pair{&second, &c.second}}) {
            // For a text the value is a pointer, so this shows that the pointer was not replaced;
            // it does not compare the characters behind it.
            EXPECT_EQ(std::memcmp(&now->value, &before->value, sizeof now->value), 0);
            // A conversion made in place would show up here, as a changed type, precision or
            // scale.
            EXPECT_EQ(now->type, before->type);
            EXPECT_EQ(now->precision, before->precision);
            EXPECT_EQ(now->scale, before->scale);
        }
    }
}

// The same three texts are used under both settings, so the change of order can come just from the
// setting.
TEST_F(EvalTest, CompareIgnoresCaseAfterIgnoreCase) {
    EvlResult upper = Text("ABC"), lower = Text("abc"), other = Text("abd");
    int16_t order = 0;
    EVLIGNORECASE(0);
    ASSERT_EQ(EVLCOMPARE(&upper, &lower, &order), 0);
    // By byte 'A' is 65 and 'a' is 97, so the upper-case text is the smaller one.
    EXPECT_EQ(order, -1);
    EVLIGNORECASE(1);
    ASSERT_EQ(EVLCOMPARE(&upper, &lower, &order), 0);
    EXPECT_EQ(order, 0);
    // Folding must not hide a real difference: "abc" is still below "abd".
    ASSERT_EQ(EVLCOMPARE(&upper, &other, &order), 0);
    EXPECT_EQ(order, -1);
    // Letters fold to lower case, so "_" sorts before them as under SQL's
    // lower(), the order the sort-filter of the cursor engine gives too.
    EvlResult underscore = Text("_x");
    // '_' is 95, between 'A' at 65 and 'a' at 97. Folded to lower case, "ABC" starts with 97 and
    // the underscore is below it; folding to upper case would turn the order round.
    ASSERT_EQ(EVLCOMPARE(&underscore, &upper, &order), 0);
    EXPECT_EQ(order, -1);
    // The setting belongs to the library and not to the test, so it is put back.
    EVLIGNORECASE(0);
}

// Missing arguments give a status instead of a crash.
TEST_F(EvalTest, CompareNeedsItsOrderAndBothValues) {
    EvlResult a = Long(1);
    int16_t order = 5;
    EXPECT_EQ(EVLCOMPARE(&a, nullptr, &order), kEvlErrMissing);
    // The order is reset from 5 to 0 although the second value is missing, so a caller that
    // overlooks the status does not read its old content.
    EXPECT_EQ(order, 0);
    // With nowhere to put the order the call is refused, even though both values are present.
    EXPECT_EQ(EVLCOMPARE(&a, &a, nullptr), kEvlErrMissing);
}

// The character length is the scale field: a longer text behind it is not read.
TEST_F(EvalTest, CompareReadsTextsOnlyToTheirLength) {
    EvlResult a = Text("abcxyz"), b = Text("abc");
    // Cuts the text to "abc" without touching the characters, so "xyz" is still in memory right
    // behind it. Reading on to the NUL would give order 1.
    a.scale = 3;
    int16_t order = 5;
    ASSERT_EQ(EVLCOMPARE(&a, &b, &order), 0);
    EXPECT_EQ(order, 0);
}

// This direction, a date first and a text second, needs the host to read the text. With the text
// first the date is written out as text instead, and no callback is involved.
TEST_F(EvalTest, TextAgainstDatesGoesThroughTheHostDateCallback) {
    ClearSlots();
    EvlResult date = Date(1999, 12, 31), text = Text("31.12.1999");
    int16_t order = 5;
    // The slots are empty, so the conversion fails even though both sides mean the same day.
    EXPECT_EQ(EVLCOMPARE(&date, &text, &order), kEvlErrNoDateCallback);
    EXPECT_EQ(order, 0);
    EXPECT_TRUE(Traced("EvlusrCnvCharToDT :Date/Time/TimeStamp conversion callback not set"));
    // Two lines are written for one failure: the conversion reports its cause, then EvlCompare
    // adds the step and the status.
    EXPECT_TRUE(Traced("EvlCompare :EvlUsrCnvCharToDt failed 21039"));

    // The same kind of pair now succeeds, with the double reading day.month.year.
    ASSERT_EQ(EVLSETCALLBACK(EVLCB_DATEFUNC, AsProc(&DateDouble)), 0);
    struct HostCase {
        EvlResult first;
        const char* text;
        int16_t status;
        int16_t order;
        int16_t type;       // the type handed to the callback
        // Less than the full text when the target type has a reading limit.
        size_t textLength;  // the length of the text handed to it
    };
    // 17 characters and 120 blanks make 137, more than both limits. The string has to outlive the
    // table below, which keeps just a pointer to its characters.
    std::string longText = "1.1.2000 10:00:00" + std::string(120, ' ');
    // The target type follows the first value: a date, time or timestamp asks for its own kind. In
    // the cut rows the blanks are what is lost, so the comparison still comes out equal.
    const HostCase cases[] = {
        {Date(1999, 12, 31), "31.12.1999", 0, 0, kEvlDate, 10},
        {Date(1999, 12, 31), "1.1.2000", 0, -1, kEvlDate, 8},
        {Time(10, 0, 0), "9:0:0", 0, 1, kEvlTime, 5},
        {Stamp(2000, 1, 1, 10, 0, 0), "1.1.2000 10:00:00", 0, 0, kEvlTimestamp, 17},
        {Stamp(2000, 1, 1, 10, 0, 0), "garbage", kDateDoubleFailure, 0, kEvlTimestamp, 7},
        // A date reads at most 30 characters, a timestamp at most 100.
        {Date(2000, 1, 1), longText.c_str(), 0, 0, kEvlDate, 30},
        {Stamp(2000, 1, 1, 10, 0, 0), longText.c_str(), 0, 0, kEvlTimestamp, 100},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so that the count of one and the entry at index 0 belong to this
        // comparison.
        g_dateCalls.clear();
        EvlResult first = c.first, second = Text(c.text);
        order = 5;
        EXPECT_EQ(EVLCOMPARE(&first, &second, &order), c.status);
        EXPECT_EQ(order, c.order);
        // One conversion per comparison; this also has to stop the test, since the next lines read
        // entry 0.
        ASSERT_EQ(g_dateCalls.size(), 1u);
        EXPECT_EQ(g_dateCalls[0].type, c.type);
        EXPECT_EQ(g_dateCalls[0].text.size(), c.textLength);
    }
    ClearSlots();
}

// The relational operators order through EVLCOMPARE, with column values.
TEST_F(EvalTest, RelationalOperatorsOverMixedTypes) {
    // The row with the text date expects 21039, which needs the date slot empty.
    ClearSlots();
    Host host;
    host[11].date = EvlDateStruct{1999, 12, 31};                         // dt1
    host[14].timestamp = EvlTimestampStruct{1999, 12, 31, 23, 0, 0, 0};  // ts
    host[13].time = EvlTimeStruct{10, 0, 0};                             // t1
    // Column a holds the day count of the date in ts, so a = ts is true, a < ts false and a + 1 >
    // ts true.
    host[5].lng = int32_t(kDec31);                                       // a
    host[10].text = "True";                                              // s
    struct Row {
        // The operators give the same lopsided results as direct calls: '12' > 12.0 is true
        // because the decimal becomes " 12", with a blank in front.
        const char* text;
        int16_t status;
        int16_t value;
    } rows[] = {
        {"dt1 = ts", 0, 1},    {"ts > dt1", 0, 1},     {"a = ts", 0, 1},
        {"a < ts", 0, 0},      {"a + 1 > ts", 0, 1},   {"s = true", 0, 1},
        {"'12' > 12.0", 0, 1}, {"t1 = dt1", 21004, 0}, {"dt1 = '31/12/1999'", 21039, 0},
        {"ts = 5", 21004, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EvlResult result{};
        ASSERT_EQ(host.Run(r.text, &result), r.status);
        // A failed expression has no logical to look at.
        if (r.status != 0) continue;
        EXPECT_EQ(result.type, kEvlLogical);
        EXPECT_EQ(result.value.logical, r.value);
    }
    // The trace is not cleared between rows, so the line from the 21039 row is still there
    // although another row ran after it.
    EXPECT_TRUE(Traced("EvlIntRelEval :EvlCompare failed 21039"));
}

}  // namespace
