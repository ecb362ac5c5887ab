// The tokenizer and the parser: token classes, the printed shape of parsed
// trees (precedence, associativity, IF chains, built-in calls), and the
// failure codes with the offset of the failing token.
#include <string>

#include <gtest/gtest.h>

#include "evl_host.h"
#include "kvutl/testing.h"

namespace {

using evltest::EvalTest;
using evltest::Host;

// One scan by FirstToken with the class, code and text expected of the first token. A code of -1
// goes with tokens that have no code of their own, such as literals and failures.
struct TokenCase {
    const char* text;
    int16_t cls;
    int16_t code;
    const char* token;
};

// The number rows sit on the class limits: 32767 is class 32, 32768 is 33, and 2147483648, too
// large for a signed 32-bit value, is 34 like the decimals. Keywords and built-in names match in
// either case, yet the token text keeps the spelling of the input.
TEST_F(EvalTest, TokenClassesCodesAndTexts) {
    // Only the first token is checked, so a row with more text also shows where that token stops:
    // "***" gives "**", "< >" gives "<" because the blank splits the pair, and "a@b" gives "a"
    // because @ is accepted at the start of a name but not inside it.
    const TokenCase cases[] = {
        {"'It''s'", 31, -1, "It's"},
        {"''", 31, -1, ""},
        {"\"Order Date\"", 201, -1, "Order Date"},
        {"\"\"", 201, -1, ""},
        {"AND", 41, 1, "AND"},
        {"And", 41, 1, "And"},
        {"or", 41, 2, "or"},
        {"SoundEx", 42, 18, "SoundEx"},
        {"like", 42, 17, "like"},
        {"abs", 75, 75, "abs"},
        {"ABS", 75, 75, "ABS"},
        {"TRUNCATE", 75, 134, "TRUNCATE"},
        {"Year", 75, 139, "Year"},
        {"12", 32, -1, "12"},
        {"32767", 32, -1, "32767"},
        {"32768", 33, -1, "32768"},
        {"2147483647", 33, -1, "2147483647"},
        {"2147483648", 34, -1, "2147483648"},
        {"1.5", 34, -1, "1.5"},
        {".5", 34, -1, ".5"},
        {"1e5", 34, -1, "1e5"},
        {".", 34, -1, "."},
        {"true", 35, 35, "true"},
        {"FALSE", 35, 35, "FALSE"},
        {"if", 204, 204, "if"},
        {"ElseIf", 210, 210, "ElseIf"},
        {"@PageNo", 201, 0, "@PageNo"},
        {"a@b", 201, 0, "a"},
        {"x.y#1$!", 201, 0, "x.y#1$!"},
        {"<>", 42, 16, "<>"},
        {"< >", 42, 11, "<"},
        {"=<", 42, 13, "="},
        {"***", 43, 26, "**"},
        {"(", 202, 202, "("},
        {",", 205, 205, ","},
        {"", 500, -1, ""},
        {"  \t\r\n", 500, -1, ""},
        {"&", 21013, -1, "&"},
        {"\xe9", 21013, -1, "\xe9"},
        {"'open", 21012, -1, ""},
        {"\"open", 21012, -1, ""},
        {"1e", 21014, -1, "1e"},
        {"1.2.3", 21014, -1, "1.2.3"},
        {"12ab", 21014, -1, "12ab"},
        {"1e5e5", 21014, -1, "1e5e5"},
    };
    for (const TokenCase& c : cases) {
        auto t = kvutl::testing::FirstToken(c.text);
        EXPECT_EQ(t.cls, c.cls) << c.text;
        EXPECT_EQ(t.code, c.code) << c.text;
        // From 21000 up the class is itself the failure code. The token text is not compared for
        // those rows, so the strings in them are not checked.
        if (t.cls < 21000) {
            EXPECT_STREQ(t.text, c.token) << c.text;
        }
    }
    // These messages come from the failing rows of the loop. They are looked up once all rows have
    // run, so the trace has to keep what earlier scans wrote.
    EXPECT_TRUE(Traced("EvlGetTokken :Could not locate token &"));
    EXPECT_TRUE(Traced("EvlGetTokken :Matching single quote missing"));
    EXPECT_TRUE(Traced("EvlGetTokken :Matching double quote missing"));
    EXPECT_TRUE(Traced("EvlCheckNum :Exp. not allowed on numeric data"));
    EXPECT_TRUE(Traced("EvlChkNum :Too many decimal pts."));
    EXPECT_TRUE(Traced("EvlChkNum :Invalid char in #"));
    EXPECT_TRUE(Traced("EvlChkNum :Too many exponents"));
}

// Three limits are checked on both sides or beyond: 128 characters kept of a bare name, 1024
// characters for a bare word, and 1023 characters between quotes.
TEST_F(EvalTest, TokenLengthLimits) {
    std::string name200(200, 'n');
    // A bare name of 200 characters is accepted, but its text is cut to 128 while length still
    // says 200. Code that uses both must not take length as the size of text.
    auto t = kvutl::testing::FirstToken(name200.c_str());
    EXPECT_EQ(t.cls, 201);
    EXPECT_EQ(t.length, 200);
    EXPECT_EQ(std::string(t.text), std::string(128, 'n'));
    // The same 200 characters in double quotes come back whole, so the cut to 128 applies to bare
    // names only.
    std::string quoted = "\"" + name200 + "\"";
    EXPECT_EQ(std::string(kvutl::testing::FirstToken(quoted.c_str()).text), name200);

    std::string word1024(1024, 'w');
    EXPECT_EQ(kvutl::testing::FirstToken(word1024.c_str()).cls, 201);
    // One character more, 1025 in all, turns the word into failure 21011 instead of a shortened
    // name.
    EXPECT_EQ(kvutl::testing::FirstToken((word1024 + "w").c_str()).cls, 21011);
    EXPECT_TRUE(Traced("EvlGetTokken :Tokken exceeding 1024"));

    // The quotes themselves are not counted: 1023 characters between them pass and 1024 fail, for
    // text in single quotes and for names in double quotes alike.
    std::string text1023 = "'" + std::string(1023, 't') + "'";
    EXPECT_EQ(kvutl::testing::FirstToken(text1023.c_str()).cls, 31);
    std::string text1024 = "'" + std::string(1024, 't') + "'";
    EXPECT_EQ(kvutl::testing::FirstToken(text1024.c_str()).cls, 21011);
    std::string name1023 = "\"" + std::string(1023, 'q') + "\"";
    EXPECT_EQ(kvutl::testing::FirstToken(name1023.c_str()).cls, 201);
    std::string name1024 = "\"" + std::string(1024, 'q') + "\"";
    EXPECT_EQ(kvutl::testing::FirstToken(name1024.c_str()).cls, 21011);
}

// An expression and the exact text its tree prints as, blanks included. A missing THEN or ELSE
// part prints as NOTHING. An ELSEIF becomes an IF nested in the ELSE part, and one ENDIF closes
// the whole chain, so in the row ending "ENDIF + 5" the sum belongs to the inner IF and not to the
// outer one.
struct ShapeCase {
    const char* text;
    const char* printed;
};

// Joins the evaluator fixture with a row parameter, so each row runs as a test of its own and a
// wrong shape does not hide the rows after it.
class ShapeTest : public EvalTest, public ::testing::WithParamInterface<ShapeCase> {};

// The brackets printed show the grouping. Unary minus binds tighter than **, so -2 ** 2 is (-2) **
// 2. Repeated ** groups from the left, so 2 ** 3 ** 2 is (2 ** 3) ** 2. AND and OR share one
// level, so a OR b AND c is (a OR b) AND c. NOT takes in a whole comparison but stops before AND.
TEST_P(ShapeTest, PrintsTheGroupingOfTheTree) {
    Host host;
    EXPECT_EQ(host.Print(GetParam().text), GetParam().printed) << GetParam().text;
}

// Columns a, b, c, d have the references 5, 6, 7, 8.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"a + 1 < 3", "(( Col5 +  1) <  3)"},
        ShapeCase{"a + b * c ** d", "( Col5 + ( Col6 * ( Col7 **  Col8)))"},
        ShapeCase{"a - b - c", "(( Col5 -  Col6) -  Col7)"}, ShapeCase{"-a * b", "( (- Col5)  *  Col6)"},
        ShapeCase{"+a", " (+ Col5) "}, ShapeCase{"-2 ** 2", "( (- 2)  **  2)"},
        ShapeCase{"2 ** 3 ** 2", "(( 2 **  3) **  2)"},
        ShapeCase{"NOT a = b AND c", "(( NOT ( Col5 =  Col6)) AND  Col7)"},
        ShapeCase{"NOT a AND b", "(( NOT  Col5) AND  Col6)"}, ShapeCase{"a OR b AND c", "(( Col5 OR  Col6) AND  Col7)"},
        ShapeCase{"a AND NOT b", "( Col5 AND ( NOT  Col6))"}, ShapeCase{"a < b < c", "(( Col5 <  Col6) <  Col7)"},
        ShapeCase{"a = b = c", "(( Col5 =  Col6) =  Col7)"}, ShapeCase{"a <> b", "( Col5 <>  Col6)"},
        ShapeCase{"a / b % c", "(( Col5 /  Col6) %  Col7)"}, ShapeCase{"(a + b) * c", "(( Col5 +  Col6) *  Col7)"},
        ShapeCase{"'O''Brien'", " 'O'Brien'"}, ShapeCase{"true OR False", "( True OR  False)"},
        ShapeCase{"1.5 + 2147483648", "(  1.5 +   2147483648)"},
        ShapeCase{"IF (a) THEN 1 ELSE 2 ENDIF", "IF ( Col5) THEN  1 ELSE  2ENDIF"},
        ShapeCase{"IF (a) THEN ELSE 2 ENDIF", "IF ( Col5) THEN NOTHING ELSE  2ENDIF"},
        ShapeCase{"IF (a) THEN 1 ENDIF", "IF ( Col5) THEN  1 ELSE NOTHINGENDIF"},
        ShapeCase{"IF (a) THEN 1 ELSEIF (b) THEN 2 ELSE 3 ENDIF",
                  "IF ( Col5) THEN  1 ELSE IF ( Col6) THEN  2 ELSE  3ENDIFENDIF"},
        ShapeCase{"IF (a) THEN 1 ELSEIF (b) THEN 2 ENDIF + 5",
                  "IF ( Col5) THEN  1 ELSE (IF ( Col6) THEN  2 ELSE NOTHINGENDIF +  5)ENDIF"},
        ShapeCase{"(IF (a) THEN 1 ELSEIF (b) THEN 2 ENDIF)",
                  "IF ( Col5) THEN  1 ELSE IF ( Col6) THEN  2 ELSE NOTHINGENDIFENDIF"},
        ShapeCase{"IF (a) THEN IF (b) THEN 1 ELSE 2 ENDIF ELSEIF (c) THEN 3 ENDIF",
                  "IF ( Col5) THEN IF ( Col6) THEN  1 ELSE  2ENDIF ELSE IF ( Col7) THEN  3 ELSE NOTHINGENDIFENDIF"},
        ShapeCase{"IF (a) THEN 1 ENDIF + IF (b) THEN 2 ENDIF",
                  "(IF ( Col5) THEN  1 ELSE NOTHINGENDIF + IF ( Col6) THEN  2 ELSE NOTHINGENDIF)"},
        // Built-in calls are written from their argument arrays.
        ShapeCase{"Abs(a)", "Abs( Col5)"}, ShapeCase{"Left(s, 2)", "Left( Col10, 2)"},
        ShapeCase{"Concat(a, 'x', b + 1)", "Concat( Col5, 'x',( Col6 +  1))"}, ShapeCase{"Concat(a,)", "Concat( Col5)"},
        ShapeCase{"Concat()", "Concat()"}, ShapeCase{"now()", "Now()"},
        ShapeCase{"Sum(a) + Count(b)", "(Sum( Col5) + Count( Col6))"}, ShapeCase{"a LIKE 'x*'", ""}));

TEST_F(EvalTest, StatisticsWordsAreOrdinaryNames) {
    Host host;
    // Once reserved, these words reached unrelated built-ins ("mean" called
    // IsNumeric, "substr" called Now); now they are looked up as columns.
    const char* words[] = {"mean", "substr", "median", "trunc", "sysdate", "lookup", "age", "yearly"};
    for (const char* w : words) {
        EXPECT_EQ(kvutl::testing::FirstToken(w).cls, 201) << w;
        // The host knows no such column: its callback's refusal comes back.
        int32_t offset = -1;
        EXPECT_EQ(host.Parse(std::string(w) + "(a)", &offset), -1) << w;
        EXPECT_EQ(offset, 0) << w;
    }
    // With the column known, "mean" parses as a complete expression and the bracket behind it, at
    // offset 4, is trailing text. A column name can therefore not be called like a function.
    host.Add("mean", 77, kEvlLong, 4);
    int32_t offset = -1;
    EXPECT_EQ(host.Parse("mean(a)", &offset), kEvlErrTrailingText);
    EXPECT_EQ(offset, 4);
    // The column holds 41, so a result of 42 shows that the word was read as the column's value.
    host[77].lng = 41;
    EvlResult r{};
    ASSERT_EQ(host.Run("mean + 1", &r), 0);
    EXPECT_EQ(r.type, kEvlLong);
    EXPECT_EQ(r.value.lng, 42);
}

// The offset counts characters from 0 to the start of the failing token. When the text runs out it
// is the length of the text: 3 for "a +" and also 3 for three blanks.
struct ErrorCase {
    const char* text;
    int16_t code;
    int32_t offset;
};

class ParseErrorTest : public EvalTest, public ::testing::WithParamInterface<ErrorCase> {};

// A failed parse must write the offset and leave no tree behind. The offset starts at -1, a value
// no row expects, so a parser that never sets it is noticed.
TEST_P(ParseErrorTest, FailsWithCodeAtTheFailingToken) {
    Host host;
    int32_t offset = -1;
    EXPECT_EQ(host.Parse(GetParam().text, &offset), GetParam().code) << GetParam().text;
    EXPECT_EQ(offset, GetParam().offset) << GetParam().text;
    EXPECT_EQ(host.tree, nullptr);
}

// A token the scanner refuses is reported as 21016, whatever its own failure class. "1e5" differs:
// it scans as class 34 and is refused later with 21025. A nested aggregate is reported at the
// inner call even below another built-in: in "Sum(Abs(a) + Count(b))" that is offset 13. In the
// last row the first ENDIF has closed the whole ELSEIF chain, so the second one, at offset 38, is
// left over.
INSTANTIATE_TEST_SUITE_P(
    Errors, ParseErrorTest,
    ::testing::Values(ErrorCase{"a + & b", 21016, 4}, ErrorCase{"", 21016, 0}, ErrorCase{"   ", 21016, 3},
                      ErrorCase{"(a", 21002, 2}, ErrorCase{"a)", 21015, 1}, ErrorCase{"a b", 21015, 2},
                      ErrorCase{"a < = b", 21020, 4}, ErrorCase{"a + * b", 21020, 4}, ErrorCase{"a * / b", 21020, 4},
                      ErrorCase{"a AND OR b", 21020, 6}, ErrorCase{"a +", 21019, 3}, ErrorCase{"a AND", 21019, 5},
                      ErrorCase{"NOT", 21019, 3}, ErrorCase{"-", 21019, 1}, ErrorCase{"(", 21019, 1},
                      ErrorCase{"'abc", 21016, 0}, ErrorCase{"1e", 21016, 0}, ErrorCase{"1e5", 21025, 0},
                      ErrorCase{"zz", -1, 0}, ErrorCase{"Now(1)", 21002, 4}, ErrorCase{"Left(a)", 21008, 6},
                      ErrorCase{"Abs(a, b)", 21002, 5}, ErrorCase{"Abs a", 21007, 4},
                      ErrorCase{"Soundex(a, b)", 21016, 0}, ErrorCase{"Abs(", 21018, 4},
                      ErrorCase{"Concat(a", 21017, 8}, ErrorCase{"Sum(Count(a))", 21036, 4},
                      ErrorCase{"Sum(Abs(a) + Count(b))", 21036, 13}, ErrorCase{"IF a THEN 1 ENDIF", 21007, 3},
                      ErrorCase{"IF (a 1", 21002, 6}, ErrorCase{"IF (a) 1", 21009, 7},
                      ErrorCase{"IF (a) THEN", 21019, 11}, ErrorCase{"IF (a) THEN 1 ELSE 2", 21010, 20},
                      ErrorCase{"IF (a) THEN 1 ELSEIF (b) THEN 2 ENDIF ENDIF", 21028, 38}));

// Each parsing level adds its own line after the level below it has failed, so the trace reads
// from the tokenizer outwards. The factor level turns the tokenizer's 21013 into 21016, and the
// levels above pass that code on unchanged.
TEST_F(EvalTest, FailureLeavesATraceChainFromTheInnermostStep) {
    Host host;
    ASSERT_EQ(host.Parse("a + & b"), 21016);
    std::string trace = Trace();
    const char* chain[] = {
        "EvlGetTokken :Could not locate token &\r\n",
        "EvlGetFactor :Unknown tokken type 21013 &\r\n",
        "EvlGetExpExp :EvlGetFactor failed 21016\r\n",
        "EvlGetArithHighExp :EvlGetExpExp failed 21016\r\n",
        "EvlGetArithLowExp :EvlGetArithHighExp failed 21016\r\n",
        "EvlGetRelExp :EvlGetArithLowExp failed 21016\r\n",
        "EvlGetLogExp :EvlGetRelExp failed 21016\r\n",
        "EvlIntParse :EvlGetLogExp failed 21016\r\n",
        "EvlParse :EvlIntParse failed 21016\r\n",
    };
    size_t at = 0;
    for (const char* line : chain) {
        size_t found = trace.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\nin:\n" << trace;
        // The next search starts behind the line just found, which makes the order count. Other
        // text between two lines is allowed.
        at = found + std::strlen(line);
    }
}

TEST_F(EvalTest, ParseResultsBesideTheTree) {
    Host host;
    int16_t aggregates = -1;
    // With the aggregate callback set to null the parse must still succeed, so counting aggregates
    // may not depend on it.
    EVLSETCALLBACK(EVLCB_AGG, nullptr);
    ASSERT_EQ(host.Parse("Sum(a) + Count(b)", nullptr, nullptr, &aggregates), 0);
    EXPECT_EQ(aggregates, 2);

    // Without a tree variable the parse is only checked; the count is still written.
    aggregates = -1;
    // The host travels through the parser as an integer and comes back to the column callback, so
    // it has to stay alive for the whole call.
    EXPECT_EQ(EVLPARSE("Count(a) + 1", nullptr, nullptr, nullptr, &Host::ColumnCallback,
                       reinterpret_cast<intptr_t>(&host), &aggregates),
              0);
    EXPECT_EQ(aggregates, 1);
    EXPECT_TRUE(Traced("EvlParse :User does not require parse tree"));

    // Both calls lack a column callback, but the codes differ. The null expression is refused as
    // such, while the missing callback is reported only once the column name "a" has to be looked
    // up.
    EXPECT_EQ(EVLPARSE(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr), kEvlErrNullExpression);
    EXPECT_EQ(EVLPARSE("a", nullptr, nullptr, nullptr, nullptr, 0, nullptr), kEvlErrMissing);
    EXPECT_TRUE(Traced("EvlProcessColName : NULL callback function"));
    // A null handle and a handle that holds null are refused with the same code, so a caller can
    // tell that nothing was freed.
    EvlTree* none = nullptr;
    EXPECT_EQ(EVLFREEPOOLMEM(&none), kEvlErrMissing);
    EXPECT_EQ(EVLFREEPOOLMEM(nullptr), kEvlErrMissing);
    EXPECT_TRUE(Traced("EvlFreePoolMem :NULL pointer to free"));
}

// The type given by the host's column callback is checked during the parse, so a column of unknown
// type fails there and never reaches evaluation.
TEST_F(EvalTest, ColumnCallbackTypeMustBeKnown) {
    Host host;
    host.Add("odd", 99, 9, 4);
    EXPECT_EQ(host.Parse("odd"), kEvlErrUnsupported);
    EXPECT_TRUE(Traced("EvlProcessColName : Unsupported type 9"));
}

// No parse has run here, so there is no current pool. The allocation has to fail with -1 and a
// trace line.
TEST_F(EvalTest, PoolMemoryOutsideAParseIsRefused) {
    void* p = nullptr;
    EXPECT_EQ(EVLALLOCMEM(16, &p), -1);
    EXPECT_TRUE(Traced("EvlAllocMem :Invalid global memory pool handle"));
}

TEST_F(EvalTest, ALargeExpressionGrowsItsPool) {
    // Several thousand nodes need more than the first 4096-byte block.
    std::string text = "a";
    // The terms run through 0 to 9 two hundred times. Each round adds 45, so the sum is 9000, and
    // with 1 in column a the result is 9001.
    for (int i = 0; i < 2000; ++i) text += " + " + std::to_string(i % 10);
    Host host;
    host[5].lng = 1;
    EvlResult r{};
    ASSERT_EQ(host.Run(text, &r), 0);
    EXPECT_EQ(r.value.lng, 1 + 200 * 45);
}

TEST_F(EvalTest, PrintBufferKeepsAtMost4999Characters) {
    Host host;
    ASSERT_EQ(host.Parse("a + 1"), 0);
    // The print buffer must be reset before a new print, because a traversal appends to it. The
    // two traversals below therefore leave the same text twice.
    EVLTRVINIT();
    EVLROOTTRAVERSE(host.tree);
    EVLROOTTRAVERSE(host.tree);
    EXPECT_STREQ(EVLGETSTR(), "( Col5 +  1)( Col5 +  1)");
    EXPECT_EQ(EVLROOTTRAVERSE(nullptr), 0);

    std::string text = "a";
    // Each added term prints at least seven more characters, an opening bracket and " +  1)", so
    // 1500 terms come to over 10000 and pass the limit by far.
    for (int i = 0; i < 1500; ++i) text += " + 1";
    ASSERT_EQ(host.Parse(text), 0);
    EVLTRVINIT();
    EVLROOTTRAVERSE(host.tree);
    size_t n = std::strlen(EVLGETSTR());
    EXPECT_LE(n, 4999u);
    // The lower bound shows that the text is cut near the limit and not dropped altogether. The
    // gap leaves room for a last piece that did not fit.
    EXPECT_GT(n, 4900u);
}

}  // namespace
