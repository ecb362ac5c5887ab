// The shared records' layout and the built-in table as the parser sees it:
// every name's code, argument count, aggregate flag and result type.
#include <cctype>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "evl_host.h"
#include "kvutl/testing.h"

namespace {

using evltest::EvalTest;
using evltest::Host;

// The checks use sizes and relative order instead of fixed offsets, so they hold for different
// pointer widths: three pointers need 24 bytes where a pointer takes 8.
TEST(EvlRecords, ValueAreaHoldsThreePointersAndFieldsKeepTheirOrder) {
    EXPECT_GE(kEvlValueAreaSize, 3 * sizeof(void*));
    EXPECT_LT(offsetof(EvlNode, kind), offsetof(EvlNode, code));
    EXPECT_LT(offsetof(EvlNode, code), offsetof(EvlNode, colNumber));
    EXPECT_EQ(sizeof(EvlResult::type), 2u);
    EXPECT_EQ(sizeof(EvlNode::colNumber), 2u);
    EXPECT_EQ(sizeof(EvlResult::nullFlag), 1u);
    EXPECT_EQ(sizeof(EvlDateStruct), 6u);
    EXPECT_EQ(sizeof(EvlTimestampStruct), 16u);
}

// What one built-in must look like to the parser. Aggregate rows carry type 0 only as a filler,
// because the test leaves such a row before it compares types.
struct BuiltIn {
    const char* name;
    int16_t argc;  // -1: any number
    bool aggregate;
    int16_t type;
};

// In table order: a row's code is 75 + its position.
constexpr BuiltIn kTable[] = {
    {"Abs", 1, false, 4},
    {"Asc", 1, false, 3},
    {"Average", -1, true, 0},
    {"Avg", -1, true, 0},
    {"Char", 1, false, 2},
    {"Concat", -1, false, 2},
    {"ConcatWithSep", -1, false, 2},
    {"Count", -1, true, 0},
    {"Date", 1, false, 1},
    {"DateTime", 1, false, 8},
    {"Day", 1, false, 3},
    {"DayName", 1, false, 2},
    {"DayOfWeek", 1, false, 3},
    {"Exp", 1, false, 4},
    {"Factorial", 1, false, 4},
    {"Hour", 1, false, 3},
    {"IfNull", 2, false, 2},
    {"Integer", 1, false, 3},
    {"Interval", 2, false, 3},
    {"IsInteger", 1, false, 6},
    {"IsNull", 1, false, 6},
    {"IsNumeric", 1, false, 6},
    {"IsValidDate", 1, false, 6},
    {"IsValidTime", 1, false, 6},
    {"Left", 2, false, 2},
    {"Len", 1, false, 3},
    {"Log", 1, false, 4},
    {"LogTen", 1, false, 4},
    {"LowerCase", 1, false, 2},
    {"LTrim", 1, false, 2},
    {"Match", 2, false, 3},
    {"Max", -1, true, 0},
    {"Maximum", -1, true, 0},
    {"Mid", 3, false, 2},
    {"Min", -1, true, 0},
    {"Minimum", -1, true, 0},
    {"Minute", 1, false, 3},
    {"Mod", 2, false, 3},
    {"Month", 1, false, 3},
    {"MonthName", 1, false, 2},
    {"Now", 0, false, 8},
    {"Pos", 1, false, 3},
    {"Qtr", 1, false, 3},
    {"QtrStr", 2, false, 2},
    {"Quarter", 1, false, 3},
    {"Real", 1, false, 4},
    {"Repeat", 2, false, 2},
    {"Replace", 4, false, 2},
    {"Right", 2, false, 2},
    {"Round", 2, false, 4},
    {"RTrim", 1, false, 2},
    {"Second", 1, false, 3},
    {"Soundex", 2, false, 2},
    {"Space", 1, false, 2},
    {"Str", 1, false, 2},
    {"Sum", -1, true, 0},
    {"Time", -1, false, 7},
    {"Today", 0, false, 1},
    {"Trim", 1, false, 2},
    {"Truncate", 2, false, 4},
    {"UpperCase", 1, false, 2},
    {"Val", 1, false, 4},
    {"WeekOfYear", 1, false, 3},
    {"WordCap", 1, false, 2},
    {"Year", 1, false, 3},
};
// Ties the table to the loop bound below. With 65 rows the codes run from 75 for Abs to 139 for
// Year, and a row put in the middle would shift the code of every row after it.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 65);

// Builds a call with n literal arguments, such as "Mod(1, 2)" for n = 2 or "Now()" for 0. Numbers
// are used so that no column has to be looked up.
std::string Call(const char* name, int n) {
    std::string s = std::string(name) + "(";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(i + 1);
    return s + ")";
}

// Each row is scanned as a bare name for its class and code, then parsed as a call with a fitting
// number of arguments, and, unless it is an aggregate, with numbers at and beyond its limits.
TEST_F(EvalTest, BuiltInTableNamesCodesCountsAndTypes) {
    Host host;
    for (int row = 0; row < 65; ++row) {
        const BuiltIn& b = kTable[row];
        // The upper-case spelling differs from the table's, so the lookup has to ignore case to
        // pass.
        std::string upper = b.name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto t = kvutl::testing::FirstToken(upper.c_str());
        if (std::string(b.name) == "Soundex") {
            // The keyword table is searched first: the word is the operator.
            EXPECT_EQ(t.cls, 42);
            continue;
        }
        EXPECT_EQ(t.cls, 75) << b.name;
        EXPECT_EQ(t.code, 75 + row) << b.name;

        int16_t type = 0, aggregates = 0;
        // A built-in that takes a variable number of arguments is tried with three.
        int n = b.argc < 0 ? 3 : b.argc;
        if (b.aggregate) {
            EXPECT_EQ(host.Parse(Call(b.name, n), nullptr, nullptr, &aggregates), 0) << b.name;
            // The call counts once, however many arguments it has: Sum(1, 2, 3) is one aggregate.
            EXPECT_EQ(aggregates, 1) << b.name;
            continue;
        }
        EXPECT_EQ(host.Parse(Call(b.name, n), nullptr, &type), 0) << b.name;
        EXPECT_EQ(type, b.type) << b.name;
        EXPECT_EQ(aggregates, 0) << b.name;
        if (b.argc >= 0) {
            // After its last argument the parser wants the closing bracket, so the extra comma is
            // what fails. For a built-in without arguments it is the argument itself.
            EXPECT_EQ(host.Parse(Call(b.name, n + 1)), kEvlErrCloseBracket) << b.name;
            if (n > 0) {
                // With one argument too few the code depends on what is left. "Abs()" lacks an
                // operand, while "Mod(1)" has one and fails for want of the comma.
                EXPECT_EQ(host.Parse(Call(b.name, n - 1)), n == 1 ? kEvlErrOperandExpected : kEvlErrComma) << b.name;
            }
        } else {
            EXPECT_EQ(host.Parse(Call(b.name, 0)), 0) << b.name;
            EXPECT_EQ(host.Parse(Call(b.name, 15)), 0) << b.name;
            // Variable calls take from 0 to 15 arguments, and the sixteenth is refused.
            EXPECT_EQ(host.Parse(Call(b.name, 16)), kEvlErrTooManyArgs) << b.name;
        }
    }
}

}  // namespace
