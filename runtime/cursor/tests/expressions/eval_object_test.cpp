// Expression objects over cursor rows: names by column name and number,
// memory variables, names the host resolves, aggregates with add and remove,
// NULL values, and the type mapping.
#include <algorithm>
#include <cstring>

#include "expr_fixture.h"
#include "kv/prs_records.h"
#include "kvlib/eval_callbacks.h"
#include "kvlib/memory.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "object_reference.h"

namespace cursortest {
namespace {

// Two number spaces meet here. The first table must hold in both directions. The second is
// one-way, because several SQL types fold onto one evaluator type: 2, 6, 7 and 8 all become 4, and
// 4 goes back only as 3.
TEST(EvalTypeMapping, BothWays) {
    struct Case {
        int16_t evl, sql;
    };
    for (Case c : {Case{1, 9}, Case{2, 1}, Case{3, 4}, Case{4, 3}, Case{6, -7}, Case{7, 10}, Case{8, 11}}) {
        EXPECT_EQ(EvlTypeToSqlType(c.evl), c.sql) << c.evl;
        EXPECT_EQ(SqlTypeToEvlType(c.sql), c.evl) << c.sql;
    }
    // As a result, -1 means no counterpart. As a SQL input it is a type of its own that maps to 2,
    // so a failed result must not be fed into the reverse mapping.
    EXPECT_EQ(EvlTypeToSqlType(5), -1);
    EXPECT_EQ(EvlTypeToSqlType(0), -1);
    struct From {
        int16_t sql, evl;
    };
    for (From f : {From{12, 2}, From{-1, 2}, From{5, 3}, From{2, 4}, From{6, 4}, From{7, 4}, From{8, 4}, From{-4, -1},
                   From{99, -1}}) {
        EXPECT_EQ(SqlTypeToEvlType(f.sql), f.evl) << f.sql;
    }
}

// Only the logical type changes its spelling on the way: "TRUE" and "1" come back as "true", "no"
// as "false". The other types must return the very text that went in.
TEST(EvalValueText, RoundTripsEveryType) {
    struct Case {
        int16_t type;
        const char* text;
        const char* back;
    };
    const Case cases[] = {{kEvlDate, "1999-12-31", "1999-12-31"},
                          {kEvlLong, "-42", "-42"},
                          {kEvlLogical, "TRUE", "true"},
                          {kEvlLogical, "1", "true"},
                          {kEvlLogical, "no", "false"},
                          {kEvlTime, "23:59:01", "23:59:01"},
                          {kEvlTimestamp, "2000-01-01 08:09:10", "2000-01-01 08:09:10"}};
    for (const Case& c : cases) {
        EvlResult r{};
        int16_t length = 0;
        ASSERT_EQ(EvlValueFromText(c.type, c.text, &r.value, &length), 0) << c.text;
        // The conversion is given only the value and a length, so type and null flag have to be
        // filled in by hand before the result can be turned back into text.
        r.type = c.type;
        r.nullFlag = kEvlPresent;
        TextBuf out;
        ASSERT_TRUE(EvlResultAsText(r, &out));
        EXPECT_STREQ(out.c_str(), c.back);
    }
    EvlValue v{};
    int16_t n = 0;
    // Trailing characters fail the whole conversion, so "12x" does not become 12. An unknown type
    // number gives the same -1 as unreadable text.
    EXPECT_EQ(EvlValueFromText(kEvlLong, "12x", &v, &n), -1);
    EXPECT_EQ(EvlValueFromText(kEvlDate, "not a date", &v, &n), -1);
    EXPECT_EQ(EvlValueFromText(99, "1", &v, &n), -1);
}

TEST(EvalCallbacks, LikeSoundexDateAndRegistration) {
    // The pattern is lower case and the text is not, so this match also fixes that the comparison
    // ignores case.
    EXPECT_EQ(EVLLIKEFUNC("Robert", "rob%"), 1);
    EXPECT_EQ(EVLLIKEFUNC("Robert", "x%"), 0);
    EXPECT_EQ(EVLSOUNDXFUNC("Robert", "Rupert"), 1);
    EXPECT_EQ(EVLSOUNDXFUNC("Robert", "Smith"), 0);
    EvlDateStruct d{};
    EXPECT_EQ(EVLDATEFUNC(kEvlDate, "2001-02-03", &d), 0);
    EXPECT_EQ(d.year, 2001);
    EXPECT_EQ(d.day, 3);
    // A well-formed time is refused with the same -2 as unreadable date text, so the return value
    // alone does not tell the two apart.
    EXPECT_EQ(EVLDATEFUNC(kEvlTime, "10:00:00", &d), -2);
    EXPECT_EQ(EVLDATEFUNC(kEvlDate, "junk", &d), -2);
}

TEST_F(ExprTest, ColumnsByNameAndNumberOverRows) {
    CSqlCursor* c = Sales();
    Row(c, 3);
    CEval e;
    // Parsed once and evaluated on two rows: the expression reads the cursor's current row each
    // time, so amount 4 gives 8 and, after moving to row 1, amount 1 gives 2 without a new parse.
    ASSERT_EQ(e.ParseForCursor(c, "amount * 2", false, nullptr), 0);
    EXPECT_EQ(EvlTypeToSqlType(e.resultType), SQL_DECIMAL);
    // Compared as a number, so the count of decimals in the text does not matter here.
    EXPECT_EQ(std::stod(Eval(e)), 8.0);
    Row(c, 1);
    EXPECT_EQ(std::stod(Eval(e)), 2.0);

    // The name callback resolves a number to the cursor's column of that number.
    intptr_t column = 0;
    int16_t number = 0, type = 0, length = 0, scale = 0;
    ASSERT_EQ(EVAL_COL_CALLBACK("3", &column, &number, &type, &length, &scale, reinterpret_cast<intptr_t>(&e)), 0);
    EXPECT_EQ(reinterpret_cast<CColumn*>(column), c->GetColumn(3));
    EXPECT_EQ(type, kEvlDecimal);
    ASSERT_EQ(EVAL_COL_CALLBACK("name", &column, &number, &type, &length, &scale, reinterpret_cast<intptr_t>(&e)), 0);
    EXPECT_EQ(type, kEvlChar);
    EXPECT_EQ(length, 24);  // precision + 4
    // A context that is no expression object is refused.
    char notEval[sizeof(CEval)] = "Other";
    // The buffer is as large as a CEval, so the callback can inspect it like a real object and has
    // to refuse it by its contents.
    EXPECT_EQ(EVAL_COL_CALLBACK("name", &column, &number, &type, &length, &scale, reinterpret_cast<intptr_t>(notEval)),
              -1);

    ASSERT_EQ(e.ParseForCursor(c, "name", false, nullptr), 0);
    EXPECT_EQ(Eval(e), "bob");
    // The result pointer may be null when the caller only wants the return code.
    EXPECT_EQ(e.Evaluate(nullptr, 0), 0);
}

TEST_F(ExprTest, NullColumnEqualsEmptyText) {
    CSqlCursor* c = Sales();
    Row(c, 2);  // name is NULL
    CEval e;
    ASSERT_EQ(e.ParseForCursor(c, "name = ''", true, nullptr), 0);
    // EvaluateCondition answers 1 or 0 for a condition but can also return an error code, so
    // callers should compare with 1 and not treat the result as a plain bool.
    EXPECT_EQ(e.EvaluateCondition(), 1);
    Row(c, 1);
    EXPECT_EQ(e.EvaluateCondition(), 0);
}

TEST_F(ExprTest, ConditionsMustBeLogicalAndSyntaxFails) {
    CSqlCursor* c = Sales();
    CEval e;
    // The third argument demands a logical result. A numeric expression such as this one is then
    // refused with the same code as broken syntax, and the object stays unparsed, so both
    // evaluation calls report kErrExprNotParsed.
    EXPECT_EQ(e.ParseForCursor(c, "amount + 1", true, nullptr), kErrExprSyntax);
    EXPECT_FALSE(e.IsParsed());
    EXPECT_EQ(e.Evaluate(nullptr, 0), kErrExprNotParsed);
    EXPECT_EQ(e.EvaluateCondition(), kErrExprNotParsed);
    EXPECT_EQ(e.ParseForCursor(c, "amount * * 2", false, nullptr), kErrExprSyntax);
    // The same object can be parsed again after failures; the earlier errors leave nothing behind
    // that blocks it.
    ASSERT_EQ(e.ParseForCursor(c, "amount > 1", true, nullptr), 0);
    EXPECT_TRUE(e.IsParsed());
}

TEST_F(ExprTest, MemoryVariablesResolveThroughTheReferenceParser) {
    CVisualColumn var(nullptr, 1);
    var.SetName("$X");
    var.sqlType = SQL_INTEGER;
    var.precision = 10;
    var.SetValue("41", 0);
    // The lambda below captures nothing, so it can reach the local variable only through a static
    // pointer.
    static CVisualColumn* found;
    found = &var;
    ActionServices().findVar = [](CRtApplication&, CRtFormBase*, const char* name, CRtObject** table) -> CRtObject* {
        *table = nullptr;
        // Both spellings are accepted because the variable is named "$X" while the expression says
        // "$x"; the test does not depend on the case in which the name arrives.
        return std::strcmp(name, "$X") == 0 || std::strcmp(name, "$x") == 0 ? found : nullptr;
    };
    CSqlCursor* c = Sales();
    CEval e;
    EXPECT_EQ(e.ParseForCursor(c, "$x + 1", false, nullptr), 0);
    EXPECT_EQ(Eval(e), "42");
}

// Counts what the expression code asks of the fake host. It lives in a global because FakeHost is
// a plain function without a context of its own, and the test resets it before use.
struct HostLog {
    int resolves = 0;
    int reads = 0;
    std::string lastName;
};
HostLog g_host;

// Plays the host's side of a two-step exchange. Resolving a name hands out property index 5, and a
// later read brings that index back in wParam, so "caption" ends up as the text "prop5". What
// lParam points to depends on the message: a request record for the first, a char pointer to fill
// for the second.
intptr_t FakeHost(int16_t, void*, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (message == kHostMsgResolveName) {
        auto* request = reinterpret_cast<EvalResolveRequest*>(lParam);
        ++g_host.resolves;
        g_host.lastName = request->name;
        if (g_host.lastName == "nobody") return -5;
        request->propertyIndex = 5;
        request->object = &g_host;
        return 0;
    }
    if (message == kHostMsgGetPropertyText) {
        ++g_host.reads;
        void* block = nullptr;
        std::string text = "prop" + std::to_string(wParam);
        // The size includes the terminator, 6 bytes for "prop5". The block is not freed here; it
        // is handed over through lParam.
        KVALLOCMEMORY(&block, text.c_str(), static_cast<uint16_t>(text.size() + 1), 0);
        *reinterpret_cast<char**>(lParam) = static_cast<char*>(block);
        return 0;
    }
    return -1;
}

TEST_F(ExprTest, UnknownNamesGoToTheHost) {
    CSqlCursor* c = Sales();
    CEval e;
    // Without a host the name is unknown and the parse fails.
    EXPECT_EQ(e.ParseForCursor(c, "caption", false, nullptr), kErrExprSyntax);

    // The send function is shared by the whole process, so the old one is kept and put back at the
    // end, together with the cleared current form. Otherwise later tests would talk to the fake
    // host.
    auto savedSeam = ControlServices().hostSendControlMessage;
    ControlServices().hostSendControlMessage = &FakeHost;
    g_host = HostLog{};
    // A hosted form's host record is a run block: the binding writes its back
    // reference there.
    static PrsRunBlock runBlock;
    runBlock = PrsRunBlock{};
    TestForm* form = AddForm("F1");
    form->hostObject = &runBlock;
    form->hostType = 1;
    app_->currentForm = form;
    ASSERT_EQ(e.ParseForCursor(c, "caption", false, nullptr), 0);
    EXPECT_EQ(g_host.resolves, 1);
    EXPECT_EQ(g_host.lastName, "caption");
    EXPECT_EQ(Eval(e), "prop5");
    EXPECT_EQ(g_host.reads, 1);
    // A negative answer of the host fails the parse.
    EXPECT_EQ(e.ParseForCursor(c, "nobody", false, nullptr), kErrExprSyntax);
    app_->currentForm = nullptr;
    ControlServices().hostSendControlMessage = savedSeam;
}

// Aggregates: reset, add every row, then remove one.
struct AggCase {
    const char* expression;
    const char* afterAdd;
    // The cursor is moved to this row before the removal, since the value taken out is read from
    // the current row.
    int32_t removeRow;
    const char* afterRemove;
};

class AggregateTest : public ExprTest, public ::testing::WithParamInterface<AggCase> {};

// Walks an aggregate through its required order. An add before the first reset is skipped and
// answers 1, the reset starts the accumulation, each add returns the running result,
// kEvalFlagValue reads it without changing it, and remove takes one row out again.
TEST_P(AggregateTest, AddAndRemoveRows) {
    const AggCase& k = GetParam();
    CSqlCursor* c = Sales();
    CEval e;
    ASSERT_EQ(e.ParseForCursor(c, k.expression, false, nullptr), 0);
    EXPECT_TRUE(e.HasAggregates());
    EXPECT_EQ(e.Evaluate(nullptr, kEvalFlagAdd), 1) << "skipped before the first reset";
    Row(c, 1);
    Eval(e, kEvalFlagReset);
    std::string last;
    for (int32_t r = 1; r <= 3; ++r) {
        Row(c, r);
        last = Eval(e, kEvalFlagAdd);
    }
    EXPECT_EQ(last, k.afterAdd);
    EXPECT_EQ(Eval(e, kEvalFlagValue), k.afterAdd);
    Row(c, k.removeRow);
    EXPECT_EQ(Eval(e, kEvalFlagRemove), k.afterRemove);
}

// The amounts are 1, 2 and 4, so the average is 7/3 = 2.3333 and, without row 3, 3/2 = 1.5000.
// Results are compared as text, so the number of decimals counts. Removing an extreme must bring
// up the next value, while removing another row must leave it alone: Max stays 4.0 when row 1
// goes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AggregateTest,
    ::testing::Values(AggCase{"Count(amount)", "3", 1, "2"}, AggCase{"Sum(amount)", "7.0000", 3, "3.0000"},
                      AggCase{"Avg(amount)", "2.3333", 3, "1.5000"}, AggCase{"Min(amount)", "1.0", 1, "2.0"},
                      AggCase{"Max(amount)", "4.0", 3, "2.0"}, AggCase{"Max(amount)", "4.0", 1, "4.0"},
                      AggCase{"Min(region)", "east", 1, "east"}, AggCase{"Max(name)", "bob", 1, "ann"}));

// The extremes of a Min or Max accumulator through adds and removes in a
// fixed pseudo-random order, against the lowest and highest of the values
// kept plainly, for integers, decimals and texts.
TEST(ExtremeValuesTest, AddsAndRemovesKeepTheExtremesOfWhatRemains) {
    uint32_t seed = 2024;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform
        // and a failing step can be repeated. The result lies between 0 and 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int16_t type : {kEvlLong, kEvlDecimal, kEvlChar}) {
        SCOPED_TRACE(type);
        ExtremeValues set;
        std::vector<std::string> kept;   // as texts of their own kind
        std::vector<std::string> texts;  // owners of the char values
        auto value = [&](int n, std::string* text) {
            EvlResult r{};
            r.type = type;
            r.nullFlag = kEvlPresent;
            if (type == kEvlLong) {
                r.value.lng = n - 500;
                *text = std::to_string(r.value.lng);
            } else if (type == kEvlDecimal) {
                *text = std::to_string(n / 100 - 5) + "." + std::to_string(10 + n % 90);
                // With n from 0 to 999 the fraction always has two digits: 250 gives "-3.80". The
                // text is then rebuilt from the converted value, so the plain list holds the form
                // that the removal parses again.
                int16_t p = 0, s = 0;
                EVLCNVSTRTOBCD(text->c_str(), &r.value.bcd, &p, &s);
                r.precision = p;
                r.scale = s;
                TextBuf shown;
                EvlResultAsText(r, &shown);
                *text = shown.c_str();
            } else {
                *text = "v" + std::to_string(n % 700);
                // The pointer is good only until the vector grows again, so the result must be
                // used before the next push_back. Since n is taken modulo 700, duplicates occur: 1
                // and 701 both give "v1".
                texts.push_back(*text);
                r.value.text = texts.back().data();
            }
            return r;
        };
        auto number = [&](const std::string& t) { return type == kEvlChar ? 0.0 : std::stod(t); };
        auto less = [&](const std::string& a, const std::string& b) {
            return type == kEvlChar ? a < b : number(a) < number(b);
        };
        for (int step = 0; step < 3000; ++step) {
            std::string text;
            // About two steps in three add, so the set tends to grow; an empty list forces an add
            // because there is nothing to remove.
            if (kept.empty() || next() % 3 != 0) {
                EvlResult r = value(static_cast<int>(next() % 1000), &text);
                set.Add(r);
                kept.push_back(text);
            } else {
                size_t at = next() % kept.size();
                std::string gone = kept[at];
                kept.erase(kept.begin() + static_cast<long>(at));
                // The value is built anew from its text, so Remove has to find an equal value and
                // not the same pointer. With duplicates it must drop just one, or the sizes below
                // differ.
                EvlResult r{};
                r.type = type;
                r.nullFlag = kEvlPresent;
                if (type == kEvlChar) {
                    texts.push_back(gone);
                    r.value.text = texts.back().data();
                } else if (type == kEvlLong) {
                    r.value.lng = std::stoi(gone);
                } else {
                    int16_t p = 0, s = 0;
                    EVLCNVSTRTOBCD(gone.c_str(), &r.value.bcd, &p, &s);
                    r.precision = p;
                    r.scale = s;
                }
                set.Remove(r);
            }
            ASSERT_EQ(set.Size(), kept.size()) << step;
            // An empty list has no lowest or highest element to dereference.
            if (kept.empty()) continue;
            const std::string* low = nullptr;
            const std::string* high = nullptr;
            set.Extreme(false, &low);
            set.Extreme(true, &high);
            std::string lowest = *std::min_element(kept.begin(), kept.end(), less);
            std::string highest = *std::max_element(kept.begin(), kept.end(), less);
            // Numbers are compared by value. For texts, number() yields 0 on both sides, so the
            // direct comparison below does the real check.
            ASSERT_EQ(number(*low), number(lowest)) << step;
            ASSERT_EQ(number(*high), number(highest)) << step;
            if (type == kEvlChar) {
                ASSERT_EQ(*low, lowest) << step;
                ASSERT_EQ(*high, highest) << step;
            }
        }
    }
}

TEST(EvalCellAggregates, CrosstabCells) {
    struct Case {
        int16_t kind;
        const char* values[3];
        const char* result;
    };
    // The minimum of 10, 9 and 11 must be "9", which shows that the cell texts are compared as
    // numbers; as plain text "10" would come first.
    const Case cases[] = {{kEvlAggCount, {"1", "2", "4"}, "3"},
                          {kEvlAggSum, {"1", "2", "4.5"}, "7.5000"},
                          {kEvlAggMinimum, {"10", "9", "11"}, "9"},
                          {kEvlAggMaximum, {"10", "9", "11"}, "11"},
                          {kEvlAggAverage, {"1", "2", "4"}, "2.3333"}};
    for (const Case& k : cases) {
        CEval e;
        TextBuf out;
        // The fourth argument is the phase: 0 starts the cell, 1 adds one value given as text, 2
        // writes the result. The accumulation lives in the CEval between calls, so each case uses
        // a fresh one.
        CellAggDispatch(e, k.kind, 0, nullptr, nullptr);
        for (const char* v : k.values) CellAggDispatch(e, k.kind, 1, v, nullptr);
        CellAggDispatch(e, k.kind, 2, nullptr, &out);
        EXPECT_STREQ(out.c_str(), k.result) << k.kind;
    }
}

}  // namespace
}  // namespace cursortest
