// The token scanner: token codes and texts with the standard lists, groups,
// delimiters inside words, and the statement helpers (FROM tables, ORDER BY).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lex_scanner.h"

namespace {

// Scans short literal texts and compares the token codes and texts with expected lists, then does
// the same for the helpers built on a scanner. A scanner is prepared by LexInit with the delimiter
// and keyword lists, and reading then moves it forward, so a fresh one is set up for each text.
// Negative codes end a scan: -300 at the end of the text, -12118 for a quoted string that is not
// accepted.
struct Token {
    int16_t code;
    std::string text;
    bool operator==(const Token& o) const { return code == o.code && text == o.text; }
};

// GoogleTest finds this function through the namespace of Token and uses it to print readable
// tokens when a comparison fails.
void PrintTo(const Token& t, std::ostream* os) { *os << t.code << " '" << t.text << "'"; }

std::vector<Token> Scan(const char* text, bool lists = true) {
    LexScanner s;
    LexInit(nullptr, text, lists ? LexDefaultDelimiters : nullptr, lists ? LexDefaultKeywords : nullptr, nullptr, &s);
    std::vector<Token> out;
    TextBuf token;
    // The limit ends the loop even if the scanner never returns a negative code. The token is
    // stored before the test, so the closing code is part of the result.
    for (int i = 0; i < 50; ++i) {
        int16_t code = LexNext(&s, &token);
        out.push_back({code, token.c_str()});
        if (code < 0) break;
    }
    return out;
}

TEST(LexScannerTest, TokensOfTheStandardLists) {
    struct Row {
        const char* text;
        std::vector<Token> tokens;
    };
    // Single-quoted text gives 100, while plain words, numbers and text in brackets, braces or
    // double quotes give 101. The longer delimiter wins, so "**" is 211 and not 213 twice.
    // Keywords match in any case and keep their spelling. A closing quote directly followed by "="
    // is refused, but one followed by ")" is accepted, and ")" then comes out as a word.
    const Row rows[] = {
        {"a>=b", {{101, "a"}, {202, ">="}, {101, "b"}, {-300, ""}}},
        {"x='it''s'", {{101, "x"}, {201, "="}, {100, "it's"}, {-300, ""}}},
        {"SELECT a FROM t WHERE b <> 2",
         {{413, "SELECT"},
          {101, "a"},
          {404, "FROM"},
          {101, "t"},
          {416, "WHERE"},
          {101, "b"},
          {204, "<>"},
          {101, "2"},
          {-300, ""}}},
        {"{ a  }", {{101, " a"}, {-300, ""}}},
        {"[col name], \"q\"\"x\"", {{101, "col name"}, {208, ","}, {101, "q\"x"}, {-300, ""}}},
        {"a**b*c", {{101, "a"}, {211, "**"}, {101, "b"}, {213, "*"}, {101, "c"}, {-300, ""}}},
        {"  Like ORDERBY in", {{410, "Like"}, {412, "ORDERBY"}, {407, "in"}, {-300, ""}}},
        {"'abc'=", {{-12118, ""}}},
        {"'abc", {{-12118, ""}}},
        {"'", {{-12118, ""}}},
        {"'abc')", {{100, "abc"}, {101, ")"}, {-300, ""}}},
        {"", {{-300, ""}}},
    };
    for (const Row& row : rows) EXPECT_EQ(Scan(row.text), row.tokens) << row.text;
}

TEST(LexScannerTest, EmptyListsMakeEverythingWords) {
    // Blanks still separate words without lists, but ">=" no longer splits "a>=b", and "from" gets
    // 101 instead of 404.
    EXPECT_EQ(Scan("a>=b from", false), (std::vector<Token>{{101, "a>=b"}, {101, "from"}, {-300, ""}}));
}

TEST(LexScannerTest, WhiteSpaceBeforeATokenIsFlagged) {
    LexScanner s;
    LexInit(nullptr, "a  b", LexDefaultDelimiters, LexDefaultKeywords, nullptr, &s);
    TextBuf t;
    LexNext(&s, &t);
    // The flag describes the token just read: "a" starts the text, "b" follows two blanks.
    EXPECT_EQ(s.flags & kLexFlagWhiteBefore, 0);
    LexNext(&s, &t);
    EXPECT_NE(s.flags & kLexFlagWhiteBefore, 0);
}

TEST(LexScannerTest, RawTokensKeepTheirQuotes) {
    LexScanner s;
    LexInit(nullptr, "'a''b' {x}", LexDefaultDelimiters, LexDefaultKeywords, nullptr, &s);
    TextBuf t;
    // The codes are those LexNext gives for such tokens; only the text differs, keeping the
    // doubled quote and the braces.
    EXPECT_EQ(LexNextRaw(&s, &t), 100);
    EXPECT_STREQ(t.c_str(), "'a''b'");
    EXPECT_EQ(LexNextRaw(&s, &t), 101);
    EXPECT_STREQ(t.c_str(), "{x}");
}

TEST(LexScannerTest, CollectWordsJoinsARunWithBlanks) {
    struct Row {
        const char* text;
        int16_t result;
        const char* out;
    };
    // The result is the length of the collected text, 5 + 1 + 6 + 1 + 7 = 20 in the first row, or
    // -300 when there is nothing to read. A quoted string keeps its quotes among other words but
    // loses them when it stands alone. A delimiter ends the run, so "= x" gives 0.
    const Row rows[] = {{"first  second 'third', rest", 20, "first second 'third'"},
                        {"'only' = 1", 4, "only"},
                        {"", -300, ""},
                        {"= x", 0, ""}};
    for (const Row& row : rows) {
        LexScanner s;
        LexInit(nullptr, row.text, LexDefaultDelimiters, LexDefaultKeywords, nullptr, &s);
        TextBuf out;
        EXPECT_EQ(LexCollectWords(&s, &out), row.result) << row.text;
        EXPECT_STREQ(out.c_str(), row.out) << row.text;
    }
}

TEST(LexScannerTest, TablesAfterFrom) {
    struct Row {
        const char* text;
        int16_t result;
        const char* table;
        const char* alias;
    };
    // In these rows the result equals the number of tables in the FROM list, 0 without one, while
    // name and alias describe the first table. Blanks around the dot of a qualified name are
    // dropped.
    const Row rows[] = {
        {"SELECT a FROM owner . tab t WHERE a = 1", 1, "owner.tab", "t"},
        {"select * from a, b where x", 2, "a", ""},
        {"select * from orders o, items i", 2, "orders", "o"},
        {"select 1", 0, "", ""},
        {"select * from s.t", 1, "s.t", ""},
    };
    for (const Row& row : rows) {
        LexScanner s;
        LexInit(nullptr, row.text, LexDefaultDelimiters, LexDefaultKeywords, nullptr, &s);
        TextBuf table, alias;
        EXPECT_EQ(LexGetFromTable(&s, &table, &alias), row.result) << row.text;
        EXPECT_STREQ(table.c_str(), row.table) << row.text;
        EXPECT_STREQ(alias.c_str(), row.alias) << row.text;
    }
}

TEST(LexScannerTest, OrderByListAndOperators) {
    // The two-word and the one-word spelling must give the same list, with the blanks around the
    // comma removed.
    for (const char* text : {"select a from t ORDER BY a , b", "select a from t orderby a,b"}) {
        LexScanner s;
        LexInit(nullptr, text, LexDefaultDelimiters, LexDefaultKeywords, nullptr, &s);
        TextBuf list;
        EXPECT_EQ(LexGetOrderBy(&s, &list), 0);
        EXPECT_STREQ(list.c_str(), "a,b") << text;
    }
    // 201 and 216 are accepted while 200 and 217 are not, which fixes both ends of that range.
    // Among the keywords, 407 (in) and 410 (like) count as operators, but their neighbour 409 does
    // not.
    for (int16_t code : {201, 207, 216, 401, 407, 410}) EXPECT_EQ(LexIsOperator(code), 1) << code;
    for (int16_t code : {101, 100, 200, 217, 402, 409, -300}) EXPECT_EQ(LexIsOperator(code), 0) << code;
}

}  // namespace
