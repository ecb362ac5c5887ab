// Evaluation: NULL semantics and short-circuits, IF, LIKE and SOUNDEX without
// host functions, column values, built-in and aggregate calls through their
// seams, nested evaluations from a data callback, and type inference.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evl_host.h"

namespace {

using evltest::EvalTest;
using evltest::Host;

// References that Host gives the columns `a`, `x` and `s`; values are set and data requests are
// logged under these numbers.
constexpr intptr_t kA = 5, kX = 9, kS = 10;

// Expected: null flag, type, and for a present value its long or logical.
struct NullCase {
    const char* text;
    char nullFlag;
    int16_t type;
    int32_t value;
    // Whether evaluation must request the value of `x`. This shows if the right operand was
    // reached, which the result alone can't tell.
    bool asksForX;
};

TEST_F(EvalTest, NullSemanticsAndShortCircuits) {
    // AND ends at a NULL left operand without reading `x`, but OR goes on, since NULL OR true is
    // still true. A NULL condition makes the whole IF a NULL logical instead of taking ELSE. An IF
    // that selects no branch is NULL too, so adding 5 gives a NULL long, while a selected 2 gives
    // 7.
    const NullCase cases[] = {
        {"a + 1", kEvlNull, kEvlLong, 0, false},
        {"1 - a", kEvlNull, kEvlLong, 0, false},
        {"-a", kEvlNull, kEvlLong, 0, false},
        {"a = 1", kEvlNull, kEvlLogical, 0, false},
        {"1 < a", kEvlNull, kEvlLogical, 0, false},
        {"a AND x", kEvlNull, kEvlLogical, 0, false},
        {"false AND x", kEvlPresent, kEvlLogical, 0, false},
        {"true AND x", kEvlPresent, kEvlLogical, 1, true},
        {"true OR x", kEvlPresent, kEvlLogical, 1, false},
        {"false OR x", kEvlPresent, kEvlLogical, 1, true},
        {"a OR true", kEvlPresent, kEvlLogical, 1, false},
        {"a OR false", kEvlNull, kEvlLogical, 0, false},
        {"a OR a", kEvlNull, kEvlLogical, 0, false},
        {"true AND a", kEvlNull, kEvlLogical, 0, false},
        {"NOT a", kEvlNull, kEvlLogical, 0, false},
        {"NOT x", kEvlPresent, kEvlLogical, 0, true},
        {"NOT 0", kEvlPresent, kEvlLogical, 1, false},
        {"IF (a) THEN 1 ELSE 2 ENDIF", kEvlNull, kEvlLogical, 0, false},
        {"IF (x) THEN 1 ELSE 2 ENDIF", kEvlPresent, kEvlLong, 1, true},
        {"IF (false) THEN 1 ENDIF", kEvlNull, kEvlLogical, 0, false},
        {"IF ('t') THEN 1 ELSE 2 ENDIF", kEvlPresent, kEvlLong, 1, false},
        {"IF ('') THEN 1 ELSE 2 ENDIF", kEvlPresent, kEvlLong, 2, false},
        {"IF (2 = 2) THEN 1 ELSE 2 ENDIF", kEvlPresent, kEvlLong, 1, false},
        {"IF (0.0) THEN 1 ELSE 2 ENDIF", kEvlPresent, kEvlLong, 2, false},
        {"IF (0.5) THEN 1 ELSE 2 ENDIF", kEvlPresent, kEvlLong, 1, false},
        {"IF (0) THEN 1 ELSEIF (1) THEN 2 ELSE 3 ENDIF", kEvlPresent, kEvlLong, 2, false},
        {"IF (0) THEN 1 ELSEIF (0) THEN 2 ENDIF + 5", kEvlNull, kEvlLong, 0, false},
        {"IF (0) THEN 1 ELSEIF (1) THEN 2 ENDIF + 5", kEvlPresent, kEvlLong, 7, false},
    };
    for (const NullCase& c : cases) {
        // A new host for each case starts with an empty request log; with a shared one, an earlier
        // request for `x` would count for later cases.
        Host host;
        host[kA].isNull = true;
        host[kX].logical = 1;
        EvlResult r{};
        ASSERT_EQ(host.Run(c.text, &r), 0) << c.text;
        EXPECT_EQ(r.nullFlag, c.nullFlag) << c.text;
        // The type is checked for NULL results as well: a NULL still carries the type its operator
        // would have given.
        EXPECT_EQ(r.type, c.type) << c.text;
        if (c.nullFlag == kEvlPresent) {
            // The type decides which member of the value is read; the rows here give only longs
            // and logicals.
            EXPECT_EQ(c.type == kEvlLong ? r.value.lng : r.value.logical, c.value) << c.text;
        }
        bool asked = false;
        for (intptr_t ref : host.requests) asked = asked || ref == kX;
        EXPECT_EQ(asked, c.asksForX) << c.text;
    }
    // The trace is cleared in SetUp and not between cases, so this line may come from any of them.
    EXPECT_TRUE(Traced("EvlIntLogicalEval :One NULL value"));
}

// A logical column holding 2 takes the ELSE branch although it is not zero, whereas the decimal
// condition 0.5 in the cases above takes THEN.
TEST_F(EvalTest, LogicalTruthOfALogicalTwoIsNotTrue) {
    Host host;
    host[kX].logical = 2;
    EvlResult r{};
    ASSERT_EQ(host.Run("IF (x) THEN 1 ELSE 2 ENDIF", &r), 0);
    EXPECT_EQ(r.value.lng, 2);
}

TEST_F(EvalTest, MissingOperandsFailAtEvaluation) {
    Host host;
    EvlResult r{};
    // Run returns parse and evaluation failures alike, so the trace line is what shows that the
    // text parsed and the evaluator met the missing operand.
    EXPECT_EQ(host.Run("* 5", &r), kEvlErrNullOperand);
    EXPECT_TRUE(Traced("EvlIntEval :NULL root pointer"));
    // After the failure the result still has a defined state, a NULL long.
    EXPECT_EQ(r.type, kEvlLong);
    EXPECT_EQ(r.nullFlag, kEvlNull);
    EXPECT_EQ(host.Run("a + ** b", &r), kEvlErrNullOperand);
    // A short-circuit never reaches the missing operand.
    EXPECT_EQ(host.Run("false AND * 5", &r), 0);
    EXPECT_EQ(r.value.logical, 0);
    // Each required pointer is left out in turn. The codes differ: a missing tree or data callback
    // gives one, a missing result another.
    EXPECT_EQ(EVLEVAL(nullptr, &r, &Host::DataCallback, 0, 0), kEvlErrMissing);
    ASSERT_EQ(host.Parse("1"), 0);
    EXPECT_EQ(EVLEVAL(host.tree, nullptr, &Host::DataCallback, 0, 0), kEvlErrNullExpression);
    // The tree has to hold a column here, because the callback is needed when a column's value is
    // fetched.
    ASSERT_EQ(host.Parse("a"), 0);
    EXPECT_EQ(EVLEVAL(host.tree, &r, nullptr, 0, 0), kEvlErrMissing);
    EXPECT_TRUE(Traced("EvlGetColDataVal :NULL callback function"));
}

TEST_F(EvalTest, UnaryOperators) {
    Host host;
    EvlResult r{};
    ASSERT_EQ(host.Run("- 5", &r), 0);
    EXPECT_EQ(r.value.lng, -5);
    // Minus on a logical inverts it and keeps the type, so TRUE becomes 0 and not -1.
    ASSERT_EQ(host.Run("- TRUE", &r), 0);
    EXPECT_EQ(r.type, kEvlLogical);
    EXPECT_EQ(r.value.logical, 0);
    ASSERT_EQ(host.Run("-1.25", &r), 0);
    EXPECT_EQ(evltest::DecimalText(r), "-1.25");
    ASSERT_EQ(host.Run("+7", &r), 0);
    EXPECT_EQ(r.value.lng, 7);
    EXPECT_EQ(host.Run("-'abc'", &r), kEvlErrUnsupported);
    EXPECT_TRUE(Traced("EvlUnOp :Unary op on char/date/time/timestamp not allowed"));
}

TEST_F(EvalTest, CharacterColumnsAndResults) {
    Host host;
    host[kS].text = "abcdefghij";
    // The callback claims 12 characters for a column declared with 10. The result must stay at 10,
    // and the mismatch is written to the trace.
    host[kS].reportedLength = 12;
    EvlResult r{};
    ASSERT_EQ(host.Run("s", &r), 0);
    EXPECT_EQ(r.type, kEvlChar);
    EXPECT_STREQ(r.value.text, "abcdefghij");
    EXPECT_EQ(r.precision, 10);
    EXPECT_EQ(r.scale, 10);
    EXPECT_TRUE(Traced("EvlGetColDataVal :prec = 10, Len = 12 "));
    // The result's text is the caller's own: it outlives the evaluation's pool.
    EVLFREERESULT(&r);
    // Freeing also clears the pointer, so the second call below finds no text to release.
    EXPECT_EQ(r.value.text, nullptr);
    EVLFREERESULT(&r);

    host[kS].isNull = true;
    ASSERT_EQ(host.Run("s", &r), 0);
    EXPECT_EQ(r.nullFlag, kEvlNull);
    EXPECT_EQ(r.type, kEvlChar);
    // A NULL character result has no text at all, not an empty string.
    EXPECT_EQ(r.value.text, nullptr);
    EVLFREERESULT(&r);

    ASSERT_EQ(host.Run("'It''s'", &r), 0);
    EXPECT_STREQ(r.value.text, "It's");
    // For character results the scale holds the text's length: the doubled quote counts once, so
    // It's has 4.
    EXPECT_EQ(r.scale, 4);
    EVLFREERESULT(&r);

    // Types without text of their own are accepted by the free call and report success.
    EvlResult l{};
    l.type = kEvlLong;
    EXPECT_EQ(EVLFREERESULT(&l), 0);
}

struct LikeCase {
    const char* text;
    int16_t value;
};

TEST_F(EvalTest, LikeAndSoundexWithoutHostFunctions) {
    // Callbacks are set without naming a host, so they outlast a Host object and are cleared here
    // before the built-in matching is tested.
    EVLSETCALLBACK(EVLCB_LIKEFUNC, nullptr);
    EVLSETCALLBACK(EVLCB_SOUNDXFUNC, nullptr);
    // A star stands for any run of characters, even an empty one, and a question mark for exactly
    // one; a percent sign is an ordinary character. In 'acc' LIKE '*c' the star can't stop at the
    // first c, as one c would be left over; it has to take 'ac'. SOUNDEX without a host function
    // is false.
    const LikeCase cases[] = {
        {"'ab' LIKE 'a*'", 1},     {"'ab' LIKE 'A*'", 0},  {"'abc' LIKE 'a?c'", 1},   {"'a' LIKE ''", 0},
        {"'' LIKE '*'", 1},        {"'abc' LIKE 'a%'", 0}, {"'abc' LIKE '*c'", 1},    {"'acc' LIKE '*c'", 1},
        {"'abcd' LIKE '*b*d'", 1}, {"'abc' LIKE '*x'", 0}, {"'ab' LIKE '\?\?\?'", 0}, {"'Robert' SOUNDEX 'Rupert'", 0},
    };
    Host host;
    for (const LikeCase& c : cases) {
        EvlResult r{};
        ASSERT_EQ(host.Run(c.text, &r), 0) << c.text;
        EXPECT_EQ(r.type, kEvlLogical) << c.text;
        EXPECT_EQ(r.value.logical, c.value) << c.text;
    }
    // The call returns the previous setting: 0 here, and 1 when it is switched back below. It has
    // to be switched back because it isn't tied to a host.
    EXPECT_EQ(EVLIGNORECASE(1), 0);
    EvlResult r{};
    ASSERT_EQ(host.Run("'ab' LIKE 'A*'", &r), 0);
    EXPECT_EQ(r.value.logical, 1);
    EXPECT_EQ(EVLIGNORECASE(0), 1);
    EXPECT_EQ(host.Run("1 LIKE 'a'", &r), kEvlErrUnsupported);
    EXPECT_TRUE(Traced("EvlProcessLike :Like allowed only on character fields"));
}

// The LIKE of the matching rules written as plainly as possible: every split
// at every "*" is tried.
bool ReferenceLike(const std::string& text, size_t t, const std::string& pattern, size_t p) {
    // A used-up pattern matches only if the text is used up too.
    if (p == pattern.size()) return t == text.size();
    if (pattern[p] == '*') {
        // The bound is inclusive, so the star may take nothing (k = t) or the whole rest (k =
        // text.size()).
        for (size_t k = t; k <= text.size(); ++k)
            if (ReferenceLike(text, k, pattern, p + 1)) return true;
        return false;
    }
    // This must come after the star branch, since a star can still match at the end of the text,
    // and before the next line, which reads text[t].
    if (t == text.size()) return false;
    return (pattern[p] == '?' || pattern[p] == text[t]) && ReferenceLike(text, t + 1, pattern, p + 1);
}

TEST_F(EvalTest, LikeAgreesWithEverySplitAtEveryStar) {
    // Every text of up to 5 letters a and b against every pattern of up to 5
    // of a, b, ? and *.
    auto all = [](const std::string& alphabet, size_t maxLength) {
        // The list grows while it is walked: each string shorter than the limit adds itself plus
        // each letter. The loop uses an index because push_back may move the elements.
        std::vector<std::string> out{""};
        for (size_t start = 0; start < out.size(); ++start)
            if (out[start].size() < maxLength)
                for (char c : alphabet) out.push_back(out[start] + c);
        return out;
    };
    // With lengths 0 to 5 this gives 63 texts and 1365 patterns, 85995 pairs, few and short enough
    // for the exponential reference.
    const std::vector<std::string> texts = all("ab", 5), patterns = all("ab?*", 5);
    for (const std::string& p : patterns)
        for (const std::string& t : texts)
            ASSERT_EQ(EVLGENLIKE(t.c_str(), p.c_str(), static_cast<int16_t>(t.size())),
                      ReferenceLike(t, 0, p, 0) ? 1 : 0)
                << "'" << t << "' LIKE '" << p << "'";
}

// Found by fuzzing: trying every split at every star took time exponential in
// the number of stars; this one never ended.
TEST_F(EvalTest, LikeWithManyStarsEnds) {
    // The length is passed as an int16_t, and 2000 fits.
    const std::string text(2000, 'a');
    std::string pattern;
    for (int i = 0; i < 500; ++i) pattern += "*a";
    // The text has no b, so the match must fail, but only after the stars have had a great many
    // ways to share out the letters. Ending in a plain star instead, the same pattern matches.
    EXPECT_EQ(EVLGENLIKE(text.c_str(), (pattern + "*b").c_str(), static_cast<int16_t>(text.size())), 0);
    EXPECT_EQ(EVLGENLIKE(text.c_str(), (pattern + "*").c_str(), static_cast<int16_t>(text.size())), 1);
    Host host;
    EvlResult r{};
    // The same kind of pattern, this time through the parser and the LIKE operator instead of a
    // direct call.
    ASSERT_EQ(host.Run("'" + std::string(72, 'a') + "' LIKE '*a*a*a*a*a*a*a*a*a*a*a*a*b'", &r), 0);
    EXPECT_EQ(r.value.logical, 0);
}

// Ignores both operands, so a match of 'abc' with 'zzz' can only have come from here.
int16_t LikeEverything(const char*, const char*) { return 1; }

TEST_F(EvalTest, LikeUsesTheHostFunctionWhenSet) {
    // The cast hides the function's signature from the compiler, so its parameters must agree with
    // what the evaluator passes.
    ASSERT_EQ(EVLSETCALLBACK(EVLCB_LIKEFUNC, reinterpret_cast<EvlProc>(&LikeEverything)), 0);
    Host host;
    EvlResult r{};
    ASSERT_EQ(host.Run("'abc' LIKE 'zzz'", &r), 0);
    EXPECT_EQ(r.value.logical, 1);
    // Cleared so that later tests get the built-in matching again.
    EVLSETCALLBACK(EVLCB_LIKEFUNC, nullptr);
    // Slots run from 0 to 15; the numbers just outside are refused, and the last one is accepted.
    EXPECT_EQ(EVLSETCALLBACK(16, nullptr), kEvlErrUnsupported);
    EXPECT_EQ(EVLSETCALLBACK(-1, nullptr), kEvlErrUnsupported);
    EXPECT_EQ(EVLSETCALLBACK(15, nullptr), 0);
}

// Decimals compare by value, so 1.50 equals 1.5, and a long can be compared with a decimal.
// Trailing blanks don't count in character comparisons, but case does.
TEST_F(EvalTest, RelationalOperatorsOnLikeValues) {
    struct Case {
        const char* text;
        int16_t value;
    } cases[] = {
        {"1 < 2", 1},
        {"2 <= 2", 1},
        {"3 = 3", 1},
        {"3 >= 4", 0},
        {"5 > 4", 1},
        {"5 <> 5", 0},
        {"1.50 = 1.5", 1},
        {"2 < 2.5", 1},
        {"'abc' = 'abc  '", 1},
        {"'abc' < 'abd'", 1},
        {"'ABC' = 'abc'", 0},
        {"true = true", 1},
        // The logical result of 1 < 2 against 3: equal truth orders as 0.
        {"1 < 2 < 3", 0},
    };
    Host host;
    for (const Case& c : cases) {
        EvlResult r{};
        ASSERT_EQ(host.Run(c.text, &r), 0) << c.text;
        EXPECT_EQ(r.type, kEvlLogical) << c.text;
        EXPECT_EQ(r.nullFlag, kEvlPresent) << c.text;
        EXPECT_EQ(r.value.logical, c.value) << c.text;
    }
}

TEST_F(EvalTest, BuiltInWithoutHandlerYieldsNullAndArgumentFailuresEndTheCall) {
    Host host;
    host[kA].lng = -3;
    EvlResult r{};
    // Without a handler the call succeeds and gives NULL; a failing argument, as in the division
    // by zero below, makes the whole call fail with the argument's code.
    ASSERT_EQ(host.Run("Mod(a, 2)", &r), 0);
    EXPECT_EQ(r.nullFlag, kEvlNull);
    EXPECT_EQ(host.Run("Abs(5 / 0)", &r), kEvlErrDivideByZero);
    ASSERT_EQ(host.Run("Concat('a', s, 'b')", &r), 0);
    EVLFREERESULT(&r);
}

// An aggregate callback that records its calls.
struct AggCall {
    intptr_t context;
    int16_t kind;
    int16_t mode;
    int16_t argc;
    int16_t firstArgType;
    int32_t firstArgValue;
};
// Global because the callback is a plain function with no place for a pointer to the test's own
// log.
std::vector<AggCall> g_aggCalls;

int16_t RecordAgg(intptr_t context, int16_t kind, int16_t mode, EvlNode* node, void* result) {
    const EvlResult* v = node->value.call.values;
    int16_t argc = node->value.call.count;
    // The first argument is read only when there is one; an empty argument list is logged with
    // zeros.
    g_aggCalls.push_back({context, kind, mode, argc, argc ? v[0].type : int16_t(0), argc ? v[0].value.lng : 0});
    // The mode decides what `result` points to: an int16_t for a type query, an EvlResult
    // otherwise. Writing the wrong one would damage the caller's memory.
    if (mode == kEvlModeTypeQuery) {
        *static_cast<int16_t*>(result) = kEvlLong;
        return 0;
    }
    auto* r = static_cast<EvlResult*>(result);
    // The mode is built into the value, so the test can tell from the result which mode arrived:
    // 100 for mode 0, 101 for kEvlModeAdd.
    int32_t value = 100 + mode;
    return EVLASSIGNRESULT(r, kEvlLong, 4, 4, kEvlPresent, &value);
}

TEST_F(EvalTest, AggregatesGoToTheHostCallbackWithModeAndContext) {
    g_aggCalls.clear();
    ASSERT_EQ(EVLSETCALLBACK(EVLCB_AGG, reinterpret_cast<EvlProc>(&RecordAgg)), 0);
    Host host;
    host[kA].lng = 7;
    int16_t type = 0;
    // Asking for the type makes the parser query the callback once, with context 0 because no
    // evaluation is running yet.
    ASSERT_EQ(host.Parse("Sum(a)", nullptr, &type), 0);
    ASSERT_EQ(g_aggCalls.size(), 1u);
    EXPECT_EQ(g_aggCalls[0].context, 0);
    EXPECT_EQ(g_aggCalls[0].mode, kEvlModeTypeQuery);
    EXPECT_EQ(g_aggCalls[0].kind, kEvlAggSum);
    EXPECT_EQ(g_aggCalls[0].firstArgType, kEvlLong);
    EXPECT_EQ(type, kEvlLong);

    EvlResult r{};
    // The mode given to Eval and the host's address as context must reach the callback unchanged,
    // with the argument already evaluated to 7.
    ASSERT_EQ(host.Eval(&r, kEvlModeAdd), 0);
    ASSERT_EQ(g_aggCalls.size(), 2u);
    EXPECT_EQ(g_aggCalls[1].context, reinterpret_cast<intptr_t>(&host));
    EXPECT_EQ(g_aggCalls[1].mode, kEvlModeAdd);
    EXPECT_EQ(g_aggCalls[1].argc, 1);
    EXPECT_EQ(g_aggCalls[1].firstArgValue, 7);
    EXPECT_EQ(r.value.lng, 101);

    // Run evaluates with mode 0, so the callback gives 100 and the addition makes it 101.
    ASSERT_EQ(host.Run("Average(a, 3) + 1", &r), 0);
    EXPECT_EQ(g_aggCalls.back().kind, kEvlAggAverage);
    EXPECT_EQ(g_aggCalls.back().argc, 2);
    EXPECT_EQ(r.value.lng, 101);
    EVLSETCALLBACK(EVLCB_AGG, nullptr);
    EXPECT_EQ(host.Run("Count(a)", &r), kEvlErrMissing);
}

// A data callback that evaluates another expression while the outer one runs.
Host* g_inner = nullptr;
void NestedEvaluation(intptr_t ref) {
    // Acts on the request for `b` alone, when the outer product already has its left operand.
    if (ref != 6 || !g_inner) return;
    EvlResult r{};
    ASSERT_EQ(g_inner->Run("'inner' = 'inner'", &r), 0);
    EXPECT_EQ(r.value.logical, 1);
}

TEST_F(EvalTest, ACallbackMayEvaluateAnotherExpression) {
    Host inner;
    g_inner = &inner;
    Host outer;
    outer[5].lng = 2;
    outer[6].lng = 3;
    outer[10].text = "text";
    outer.onData = &NestedEvaluation;
    EvlResult r{};
    // The condition holds, so the result is 2 * 3 + 2 = 8. The inner run happens between reading
    // `a` and multiplying, and must not disturb the outer one's intermediate values.
    ASSERT_EQ(outer.Run("IF (s = 'text') THEN a * b + a ELSE 0 ENDIF", &r), 0);
    EXPECT_EQ(r.value.lng, 8);
    // `inner` ends with this test, so the pointer must not outlive it.
    g_inner = nullptr;
}

struct TypeCase {
    const char* text;
    int16_t status;
    int16_t type;
};

TEST_F(EvalTest, ResultTypeInference) {
    // The difference of two dates is a long, but a date plus a number, in either order, is a date.
    // An IF with one branch missing takes the other's type, and a long with a decimal widens to
    // decimal; a character with a number is an error, as are two missing branches.
    const TypeCase cases[] = {
        {"dt1 - dt2", 0, kEvlLong},
        {"dt1 + 1", 0, kEvlDate},
        {"1 + dt1", 0, kEvlDate},
        {"1 + 1", 0, kEvlDecimal},
        {"a * b", 0, kEvlDecimal},
        {"-a", 0, kEvlDecimal},
        {"a", 0, kEvlLong},
        {"'x'", 0, kEvlChar},
        {"a < b AND x", 0, kEvlLogical},
        {"IF (x) THEN 1 ELSE 2.5 ENDIF", 0, kEvlDecimal},
        {"IF (x) THEN 'a' ENDIF", 0, kEvlChar},
        {"IF (x) THEN ELSE dt1 ENDIF", 0, kEvlDate},
        {"IF (x) THEN 'a' ELSE 1 ENDIF", kEvlErrIfTypes, 0},
        {"IF (x) THEN ENDIF", kEvlErrIfBranches, 0},
        {"Left(s, 1)", 0, kEvlChar},
        {"Now()", 0, kEvlTimestamp},
    };
    Host host;
    for (const TypeCase& c : cases) {
        int16_t type = 0;
        EXPECT_EQ(host.Parse(c.text, nullptr, &type), c.status) << c.text;
        if (c.status == 0) {
            EXPECT_EQ(type, c.type) << c.text;
        } else {
            // When inference fails the parse fails as a whole and leaves no tree to evaluate or
            // free.
            EXPECT_EQ(host.tree, nullptr) << c.text;
        }
    }
    EXPECT_TRUE(Traced("EvlIntFindResultType :Then & Else returning different types 2 3"));
    EXPECT_TRUE(Traced("EvlIntFindResultType :Both Then & Else missing"));
    int16_t type = 0;
    EXPECT_EQ(EVLFINDRESULTTYPE(nullptr, &type), kEvlErrMissing);
}

}  // namespace
