// The host callback slots: their range, the date conversion of text, LIKE and
// SOUNDEX with and without the host's procedures, the aggregate callback's
// type query and evaluation calls, and the two small helpers EVLSORTCMPFUNC
// and RTRIM.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "evl_values.h"

namespace {

using namespace evltest;

// The valid slots are 0 to 15. A null procedure is accepted for them, and neither outcome writes a
// trace line.
TEST_F(EvalTest, SetCallbackChecksTheSlotNumber) {
    struct Row {
        int16_t slot;
        int16_t status;
    } rows[] = {{16, 21004}, {-1, 21004}, {-32768, 21004}, {15, 0}, {0, 0}, {EVLCB_AGG, 0}};
    for (const Row& r : rows) {
        ClearTrace();
        EXPECT_EQ(EVLSETCALLBACK(r.slot, nullptr), r.status) << r.slot;
        EXPECT_EQ(Trace(), "") << r.slot;
    }
    // A refused slot changes nothing: the LIKE slot keeps its procedure.
    ClearSlots();
    ASSERT_EQ(EVLSETCALLBACK(EVLCB_LIKEFUNC, AsProc(&SqlLikeDouble)), 0);
    // Adding 16 leaves the low four bits alone, so a check that masked the number instead of
    // refusing it would empty the LIKE slot.
    EXPECT_EQ(EVLSETCALLBACK(static_cast<int16_t>(EVLCB_LIKEFUNC + 16), nullptr), kEvlErrUnsupported);
    Host host;
    EvlResult r{};
    // 1 proves that the procedure is still in place: without it % is no wildcard and the result
    // would be 0.
    ASSERT_EQ(host.Run("'abc' LIKE 'a%'", &r), 0);
    EXPECT_EQ(r.value.logical, 1);
    ClearSlots();
}

// With no date procedure, a text that has to become a date fails with a status and a trace line,
// both in a comparison and in the Date and DateTime functions.
TEST_F(EvalTest, DateFromTextWithoutTheHostFails) {
    ClearSlots();
    Host host;
    // The same day as in the text, so the comparison would be true if the conversion took place.
    host[11].date = EvlDateStruct{1999, 12, 31};
    EvlResult r{};
    EXPECT_EQ(host.Run("dt1 = '31/12/1999'", &r), kEvlErrNoDateCallback);
    EXPECT_TRUE(Traced("EvlusrCnvCharToDT :Date/Time/TimeStamp conversion callback not set"));
    EXPECT_EQ(r.nullFlag, kEvlNull);
    EXPECT_EQ(host.Run("Date('31.12.1999')", &r), kEvlErrNoDateCallback);
    EXPECT_EQ(host.Run("DateTime('31.12.1999 1:2:3')", &r), kEvlErrNoDateCallback);
}

// DateDouble reads day.month.year and records each request in g_dateCalls, which shows both the
// text and the type the evaluator asked for.
TEST_F(EvalTest, DateFromTextWithTheHost) {
    ClearSlots();
    ASSERT_EQ(EVLSETCALLBACK(EVLCB_DATEFUNC, AsProc(&DateDouble)), 0);
    Host host;
    host[11].date = EvlDateStruct{1999, 12, 31};
    EvlResult r{};
    ASSERT_EQ(host.Run("dt1 = '31.12.1999'", &r), 0);
    EXPECT_EQ(r.value.logical, 1);
    ASSERT_EQ(g_dateCalls.size(), 1u);
    // The type asked for is that of the other operand, the date column dt1.
    EXPECT_EQ(g_dateCalls[0].type, kEvlDate);
    EXPECT_EQ(g_dateCalls[0].text, "31.12.1999");

    ASSERT_EQ(host.Run("Date('9.2.1992')", &r), 0);
    EXPECT_EQ(r.type, kEvlDate);
    EXPECT_EQ(r.precision, 6);
    EXPECT_EQ(r.value.date.year, 1992);
    EXPECT_EQ(r.value.date.month, 2);
    EXPECT_EQ(r.value.date.day, 9);
    // The list grows with each conversion, so the latest request is at the back.
    EXPECT_EQ(g_dateCalls.back().type, kEvlDate);

    ASSERT_EQ(host.Run("DateTime('9.2.1992 13:14:15')", &r), 0);
    EXPECT_EQ(r.type, kEvlTimestamp);
    EXPECT_EQ(r.precision, 16);
    EXPECT_EQ(r.value.timestamp.hour, 13);
    EXPECT_EQ(r.value.timestamp.second, 15);
    EXPECT_EQ(g_dateCalls.back().type, kEvlTimestamp);

    // The host's failure is the status, unchanged.
    EXPECT_EQ(host.Run("Date('nonsense')", &r), kDateDoubleFailure);
    // The failure passes through a comparison in the same way as through the Date function.
    EXPECT_EQ(host.Run("dt1 < 'nonsense'", &r), kDateDoubleFailure);
    ClearSlots();
}

// Without a procedure LIKE takes * as its wildcard and SOUNDEX is false even for Robert and
// Rupert, which share the code R163. With the procedures % and _ are the wildcards, * stands for
// itself, and 'A_C' matches 'abc' regardless of case.
TEST_F(EvalTest, LikeAndSoundexWithAndWithoutTheHost) {
    ClearSlots();
    struct Row {
        const char* text;
        int16_t without;  // no host procedure
        int16_t with;     // the run-time's kind of procedure
    } rows[] = {
        {"'abc' LIKE 'a%'", 0, 1},  {"'abc' LIKE 'a*'", 1, 0},           {"'abc' LIKE 'A_C'", 0, 1},
        {"'abc' LIKE 'abc'", 1, 1}, {"'Robert' SOUNDEX 'Rupert'", 0, 1}, {"'Robert' SOUNDEX 'Smith'", 0, 0},
    };
    Host host;
    // The order matters: the first pass needs the slots still empty, and the procedures registered
    // in the second stay until the end.
    for (bool registered : {false, true}) {
        if (registered) {
            ASSERT_EQ(EVLSETCALLBACK(EVLCB_LIKEFUNC, AsProc(&SqlLikeDouble)), 0);
            ASSERT_EQ(EVLSETCALLBACK(EVLCB_SOUNDXFUNC, AsProc(&SoundexDouble)), 0);
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(row.text);
            EvlResult r{};
            ASSERT_EQ(host.Run(row.text, &r), 0);
            EXPECT_EQ(r.type, kEvlLogical);
            EXPECT_EQ(r.value.logical, registered ? row.with : row.without);
        }
    }
    // The left operand comes first.
    ASSERT_FALSE(g_soundexCalls.empty());
    EXPECT_EQ(g_soundexCalls[0], "Robert|Rupert");
    ClearSlots();
}

// An aggregate callback that records its calls and answers with a text
// taken from the evaluation's pool.
struct AggCall {
    // 0 during the type query, the host's address during an evaluation.
    intptr_t context;
    int16_t kind;
    int16_t mode;
    int16_t argc;
    std::vector<int16_t> argTypes;
    // Filled when the first argument is an integer, otherwise 0.
    int32_t firstValue;
};
// The callback is a plain function with no object behind it, so its record is kept at file level.
// A test has to clear it before counting calls.
std::vector<AggCall> g_calls;

// The mode decides what result points to: an int16_t that takes the type for a type query, an
// EvlResult otherwise. Writing the wrong one would corrupt the caller's memory.
int16_t AggDouble(intptr_t context, int16_t kind, int16_t mode, EvlNode* node, void* result) {
    AggCall call{context, kind, mode, node->value.call.count, {}, 0};
    for (int16_t i = 0; i < call.argc; ++i) call.argTypes.push_back(node->value.call.values[i].type);
    // The type is checked first because value.lng is meaningful just for an integer.
    if (call.argc > 0 && node->value.call.values[0].type == kEvlLong)
        call.firstValue = node->value.call.values[0].value.lng;
    g_calls.push_back(call);
    if (mode == kEvlModeTypeQuery) {
        *static_cast<int16_t*>(result) = kEvlChar;
        return 0;
    }
    // Returns before the allocation, so a failing call leaves no text to release.
    if (mode == kEvlModeRemove) return 4242;  // a host failure comes back unchanged
    void* text = nullptr;
    // The text is handed over with the result and released by the caller's EVLFREERESULT, so it
    // may not be a literal or a local buffer. Eight bytes hold "m", any 16-bit number and the
    // final NUL, as in "m-32768".
    if (EVLALLOCMEM(8, &text) != 0) return kEvlErrNoMemory;
    std::snprintf(static_cast<char*>(text), 8, "m%d", mode);
    return EVLASSIGNRESULT(static_cast<EvlResult*>(result), kEvlChar, 2, 2, kEvlPresent, text);
}

// Follows one aggregate through both stages: parsing asks the callback for the result type, then
// the parsed expression is evaluated repeatedly, once per mode, without being parsed again.
TEST_F(EvalTest, AggregateTypeQueryAndEvaluationCalls) {
    ClearSlots();
    g_calls.clear();
    ASSERT_EQ(EVLSETCALLBACK(EVLCB_AGG, AsProc(&AggDouble)), 0);
    Host host;
    host[5].lng = 7;
    int16_t type = 0;
    ASSERT_EQ(host.Parse("Sum(a, 'x', dt1)", nullptr, &type), 0);
    // Parsing alone makes exactly one call.
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].mode, kEvlModeTypeQuery);
    EXPECT_EQ(g_calls[0].context, 0);
    EXPECT_EQ(g_calls[0].kind, kEvlAggSum);
    EXPECT_EQ(g_calls[0].argTypes, (std::vector<int16_t>{kEvlLong, kEvlChar, kEvlDate}));
    // The type that Parse reports is the one the callback answered, although the arguments begin
    // with an integer.
    EXPECT_EQ(type, kEvlChar);

    // Each mode and the context reach the callback unchanged.
    for (int16_t mode : {kEvlModeValue, kEvlModeAdd, kEvlModeReset}) {
        SCOPED_TRACE(mode);
        EvlResult r{};
        ASSERT_EQ(host.Eval(&r, mode), 0);
        EXPECT_EQ(g_calls.back().mode, mode);
        EXPECT_EQ(g_calls.back().context, reinterpret_cast<intptr_t>(&host));
        // The 7 put into column a before parsing shows that the arguments are evaluated before the
        // callback gets them.
        EXPECT_EQ(g_calls.back().firstValue, 7);
        ASSERT_EQ(r.type, kEvlChar);
        EXPECT_EQ(std::string(r.value.text), "m" + std::to_string(mode));
        EVLFREERESULT(&r);
    }
    EvlResult r{};
    EXPECT_EQ(host.Eval(&r, kEvlModeRemove), 4242);

    // Every aggregate row passes its own kind.
    struct Kind {
        const char* name;
        int16_t kind;
    } kinds[] = {{"Count", kEvlAggCount},     {"Sum", kEvlAggSum},     {"Min", kEvlAggMinimum},
                 {"Minimum", kEvlAggMinimum}, {"Max", kEvlAggMaximum}, {"Maximum", kEvlAggMaximum},
                 {"Average", kEvlAggAverage}, {"Avg", kEvlAggAverage}};
    // Eight names map to five kinds; Min and Minimum, for instance, arrive as the same one.
    for (const Kind& k : kinds) {
        ASSERT_EQ(host.Run(std::string(k.name) + "(a)", &r), 0) << k.name;
        // Run both parses and evaluates, so the entry at the back belongs to the evaluation.
        EXPECT_EQ(g_calls.back().kind, k.kind) << k.name;
        EVLFREERESULT(&r);
    }
    ClearSlots();
}

TEST(EvlSortCompare, OrdersRecordsByTheirLeadingDouble) {
    struct Row {
        double first;
        double second;
        int16_t order;
    } rows[] = {{1.5, 2.0, -1}, {2.0, 1.5, 1}, {2.0, 2.0, 0}, {-0.0, 0.0, 0}, {-1e300, 1e300, -1}};
    for (const Row& r : rows) {
        // Records carry more after the double and need not be aligned.
        unsigned char a[1 + sizeof(double) + 4] = {}, b[1 + sizeof(double) + 4] = {};
        // Starting at offset 1 makes the double misaligned, so it is copied in bytewise instead of
        // being assigned through a pointer.
        std::memcpy(a + 1, &r.first, sizeof(double));
        std::memcpy(b + 1, &r.second, sizeof(double));
        // Just the first record gets this byte; the row 2.0 and 2.0 must still give 0, so what
        // follows the double does not count.
        a[1 + sizeof(double)] = 'z';
        EXPECT_EQ(EVLSORTCMPFUNC(a + 1, b + 1, nullptr), r.order) << r.first << " " << r.second;
    }
}

// RTRIM shortens the text in place and returns its new length. A trailing tab and leading blanks
// stay: " a b " becomes " a b" with length 4.
TEST(EvlRTrim, RemovesTrailingBlanksOnly) {
    struct Row {
        const char* text;
        const char* trimmed;
        int16_t length;
    } rows[] = {{"ab  ", "ab", 2}, {"   ", "", 0},      {"", "", 0},
                {"ab", "ab", 2},   {"ab\t", "ab\t", 3}, {" a b ", " a b", 4}};
    for (const Row& r : rows) {
        // A writable copy, because string literals may not be modified.
        char buffer[16];
        std::strcpy(buffer, r.text);
        EXPECT_EQ(RTRIM(buffer), r.length) << '"' << r.text << '"';
        EXPECT_STREQ(buffer, r.trimmed);
    }
    // A null pointer counts as an empty text.
    EXPECT_EQ(RTRIM(nullptr), 0);
}

}  // namespace
