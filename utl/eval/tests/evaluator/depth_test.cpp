// Long and deep expressions: chains of one operator of any length parse,
// evaluate, print and infer their type without a level of stack per term;
// factors nested beyond the limit are refused with 21003, whatever the length
// of the text, and nothing crashes.
#include <string>

#include <gtest/gtest.h>

#include "evl_host.h"

namespace {

using evltest::EvalTest;
using evltest::Host;

// A hundred times the nesting limit, so the chains below can parse only if their terms are not
// counted as nested factors.
constexpr int kHuge = 100000;
constexpr int kNestingLimit = 1000;  // the parser's limit of factors in factors
constexpr int16_t kTooComplex = 21003;

// The size is reserved before appending, so `n` must not be negative: the cast would turn it into
// a huge count. Zero gives an empty string.
std::string Repeat(const std::string& piece, int n) {
    std::string s;
    s.reserve(piece.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

struct Chain {
    const char* name;
    std::string text;
    // Selects the checks made on the result in the switch below; 'd' is a date, whose day is
    // compared there instead of `value`.
    char kind;  // 'L' integer, 'B' logical, 'D' decimal, 'N' NULL
    int32_t value;
    // Found while parsing, and it may differ from the type of the evaluated result: the sum is
    // inferred as decimal but evaluates to a long.
    int16_t type;  // the inferred type
};

TEST_F(EvalTest, ChainsOfOneOperatorHaveNoLengthLimit) {
    // The counts fix the values: 1 plus 99999 ones is 100000, and 50000 pairs of + 2 - 2 leave 5.
    // An even number of minus signs or NOTs cancels out, while 100001 minus signs turn 7 into -7.
    const Chain chains[] = {
        {"sum", "1" + Repeat(" + 1", kHuge - 1), 'L', kHuge, kEvlDecimal},
        {"differences", "0" + Repeat(" - 1", kHuge), 'L', -kHuge, kEvlDecimal},
        {"mixed additions", "5" + Repeat(" + 2 - 2", kHuge / 2), 'L', 5, kEvlDecimal},
        {"products", "1" + Repeat(" * 1", kHuge), 'L', 1, kEvlDecimal},
        {"ands", "true" + Repeat(" AND true", kHuge), 'B', 1, kEvlLogical},
        {"ors ending true", "false" + Repeat(" OR false", kHuge) + " OR true", 'B', 1, kEvlLogical},
        {"comparisons", "1 = 1" + Repeat(" = true", kHuge), 'B', 1, kEvlLogical},
        {"minus signs", Repeat("-", kHuge) + "7", 'L', 7, kEvlDecimal},
        {"odd minus signs", Repeat("- ", kHuge + 1) + "7", 'L', -7, kEvlDecimal},
        {"plus signs", Repeat("+", kHuge) + "7", 'L', 7, kEvlDecimal},
        {"nots", Repeat("NOT ", kHuge) + "true", 'B', 1, kEvlLogical},
        {"null first operand", "nl" + Repeat(" + 1", kHuge), 'N', 0, kEvlDecimal},
        {"null stops an AND chain", "nl = 1" + Repeat(" AND a", kHuge), 'N', 0, kEvlLogical},
        {"dates", "d1" + Repeat(" + 1 - 1", kHuge / 2), 'd', 0, kEvlDate},
    };
    Host host;
    // Columns must be added before parsing, because the parser looks names up through the host's
    // column callback.
    host.Add("nl", 40, kEvlLong, 4);
    host[40].isNull = true;
    host.Add("d1", 41, kEvlDate, 6);
    // Each + 1 - 1 pair returns to the same day, so the dates chain must end on day 5.
    host[41].date = EvlDateStruct{1994, 3, 5};
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.name);
        int16_t type = 0;
        // A failed parse has to end the test here, since Eval and the traversal below use the tree
        // it leaves in the host.
        ASSERT_EQ(host.Parse(c.text, nullptr, &type), 0);
        EXPECT_EQ(type, c.type);
        EvlResult r{};
        ASSERT_EQ(host.Eval(&r), 0);
        switch (c.kind) {
        case 'L':
            ASSERT_EQ(r.type, kEvlLong);
            EXPECT_EQ(r.value.lng, c.value);
            break;
        case 'B':
            ASSERT_EQ(r.type, kEvlLogical);
            EXPECT_EQ(r.value.logical, c.value);
            break;
        case 'N':
            EXPECT_EQ(r.nullFlag, kEvlNull);
            break;
        case 'd':
            ASSERT_EQ(r.type, kEvlDate);
            EXPECT_EQ(r.value.date.day, 5);
            break;
        }
        // The printed form is cut at the printer's buffer, but the walk ends.
        EVLTRVINIT();
        EVLROOTTRAVERSE(host.tree);
        EXPECT_GT(std::string(EVLGETSTR()).size(), 100u);
    }
}

TEST_F(EvalTest, ChainsPrintAsTheyDidLevelByLevel) {
    Host host;
    // Chains group to the left, so each further operator wraps everything printed so far. Columns
    // print by reference, not by number: `a` has reference 5 and shows as Col5.
    EXPECT_EQ(host.Print("1 + 2 - 3"), "(( 1 +  2) -  3)");
    EXPECT_EQ(host.Print("--1"), " (- (- 1) ) ");
    EXPECT_EQ(host.Print("NOT NOT a"), "( NOT ( NOT  Col5))");
    EXPECT_EQ(host.Print("-a * 2 + NOT b"), "(( (- Col5)  *  2) + ( NOT  Col6))");
}

TEST_F(EvalTest, NestingBeyondTheLimitIsTooComplex) {
    const struct {
        const char* name;
        std::string text;
    } deep[] = {
        {"brackets", Repeat("(", kHuge) + "1" + Repeat(")", kHuge)},
        {"unclosed brackets", Repeat("(", kHuge)},
        {"right-nested sums", Repeat("1 + (", kHuge) + "1" + Repeat(")", kHuge)},
        {"calls", Repeat("Abs(", kHuge) + "1" + Repeat(")", kHuge)},
        {"signs and NOTs alternating", Repeat("- NOT ", kHuge) + "1"},
        {"IFs", Repeat("IF (true) THEN ", kHuge) + "1" + Repeat(" ENDIF", kHuge)},
        {"ELSEIF chain", "IF (false) THEN 0" + Repeat(" ELSEIF (false) THEN 0", kHuge) + " ENDIF"},
    };
    Host host;
    for (const auto& d : deep) {
        SCOPED_TRACE(d.name);
        // Starts at -1 so that an offset the parser leaves unset fails the check. The upper bound
        // shows that parsing stopped inside the text, not at its end.
        int32_t offset = -1;
        EXPECT_EQ(host.Parse(d.text, &offset), kTooComplex);
        EXPECT_GT(offset, 0);
        EXPECT_LT(offset, static_cast<int32_t>(d.text.size()));
    }
}

TEST_F(EvalTest, NestingUpToTheLimitWorks) {
    // With 999 brackets the innermost factor is at level 1000, the last one allowed. The
    // right-nested sum adds 999 ones to the inner 1, giving 1000. The ELSEIF row uses two repeats
    // fewer, 997.
    const int n = kNestingLimit - 1;  // the whole expression is one factor level more
    Host host;
    const struct {
        const char* name;
        std::string text;
        int32_t value;
    } cases[] = {
        {"brackets", Repeat("(", n) + "7" + Repeat(")", n), 7},
        {"right-nested sums", Repeat("1 + (", n) + "1" + Repeat(")", n), n + 1},
        {"calls", Repeat("Abs(", n) + "7" + Repeat(")", n), 7},
        {"ELSEIF chain", "IF (false) THEN 0" + Repeat(" ELSEIF (false) THEN 0", n - 2) + " ELSE 7 ENDIF", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EvlResult r{};
        ASSERT_EQ(host.Run(c.text, &r), 0);
        ASSERT_EQ(r.type, kEvlLong);
        EXPECT_EQ(r.value.lng, c.value);
    }
    // One more bracket, 1000 in all, goes over the limit.
    EXPECT_EQ(host.Parse(Repeat("(", n + 1) + "7" + Repeat(")", n + 1)), kTooComplex);
}

}  // namespace
