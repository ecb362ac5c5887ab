// Quoting: the framework's escaped form round-trips through unquoting, and SQL
// literals keep backslashes and line ends exactly, as a real database reads them.
#include <gtest/gtest.h>

#include <string>

#include "kvcommon/quoting.h"
#include "kvcommon/scanners.h"
#include "kvtest/odbc.h"

namespace {

// Checks two ways of quoting. TextBufQuote rewrites a buffer in the framework's escaped form,
// which TextBufUnquote reverses, while TextBufSetQuoted fills a buffer with an SQL literal. The
// helpers wrap the buffer calls so that tables can compare plain strings. The SQL cases are
// checked twice: as text, and by storing them in SQLite and reading them back.
std::string Quoted(const char* text, char quote) {
    TextBuf b;
    TextBufSet(&b, text);
    TextBufQuote(&b, quote);
    return b.c_str();
}

// With strip set, the enclosing quotes are removed if the text begins with one; with 0 only the
// inside is decoded.
std::string Unquoted(const std::string& text, char quote, int16_t strip) {
    TextBuf b;
    TextBufSet(&b, text.c_str());
    TextBufUnquote(&b, quote, strip);
    return b.c_str();
}

struct QuoteCase {
    const char* text;
    char quote;
    const char* quoted;
};

class QuoteRoundTrip : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteRoundTrip, QuoteThenUnquote) {
    const QuoteCase& c = GetParam();
    EXPECT_EQ(Quoted(c.text, c.quote), c.quoted);
    // Unquoting starts from the table's text, not from the result above, so each direction is
    // tested by itself.
    EXPECT_EQ(Unquoted(c.quoted, c.quote, 1), c.text);
}

// A backslash is doubled, and a line end stays in the text with a backslash put before it. Only
// the quote character in use is doubled: between double quotes the apostrophe in "it's" stays
// single.
INSTANTIATE_TEST_SUITE_P(Table, QuoteRoundTrip,
                         ::testing::Values(QuoteCase{"O'Brien", '\'', "'O''Brien'"}, QuoteCase{"", '\'', "''"},
                                           QuoteCase{"a\\b", '\'', "'a\\\\b'"},
                                           QuoteCase{"line\nnext\r", '\'', "'line\\\nnext\\\r'"},
                                           QuoteCase{"\\n stays", '\'', "'\\\\n stays'"},
                                           QuoteCase{"say \"hi\" it's", '"', "\"say \"\"hi\"\" it's\""},
                                           QuoteCase{"''", '\'', "''''''"}));

TEST(Quoting, OtherQuoteCharactersAndEmptyBuffersChangeNothing) {
    EXPECT_EQ(Quoted("a'b", '`'), "a'b");
    // A buffer never set has a null text, and quoting leaves it null instead of making "''".
    TextBuf never;
    TextBufQuote(&never, '\'');
    EXPECT_EQ(never.text, nullptr);
    EXPECT_EQ(Unquoted("'x'", '`', 1), "'x'");
}

TEST(Quoting, UnquoteDecodesEscapesAndNeedsTheLeadingQuoteToStrip) {
    EXPECT_EQ(Unquoted("'O''Brien'", '\'', 1), "O'Brien");
    EXPECT_EQ(Unquoted("a\\nb\\rc", '\'', 0), "a\nb\rc");
    EXPECT_EQ(Unquoted("x'", '\'', 1), "x'");     // no leading quote: unchanged
    EXPECT_EQ(Unquoted("a\\'b", '\'', 0), "ab");  // a quote after a backslash is still a quote
}

struct SqlCase {
    const char* text;
    const char* literal;
};

const SqlCase kSqlCases[] = {
    {"O'Brien", "'O''Brien'"},
    {"a\\b", "'a\\b'"},
    {"two\nlines", "'two\nlines'"},
    {"carriage\rreturn", "'carriage\rreturn'"},
    {"crlf\r\n", "'crlf\r\n'"},
    {"\\n\\r\\\\", "'\\n\\r\\\\'"},
    {"", "''"},
};

// Unlike TextBufQuote, this leaves backslashes and line ends alone: a\b becomes 'a\b', not 'a\\b'.
TEST(Quoting, SqlLiteralDoublesTheQuoteOnly) {
    for (const SqlCase& c : kSqlCases) {
        TextBuf b;
        EXPECT_EQ(TextBufSetQuoted(&b, c.text), 0);
        EXPECT_STREQ(b.c_str(), c.literal) << c.text;
    }
    TextBuf kept;
    TextBufSet(&kept, "kept");
    // A null source leaves the buffer's former text in place.
    TextBufSetQuoted(&kept, nullptr);
    EXPECT_STREQ(kept.c_str(), "kept");
}

TEST(Quoting, SqlLiteralsRoundTripThroughSqlite) {
    // Locals are destroyed in reverse order, so the connection closes before the database and the
    // setup go.
    kvtest::OdbcSetup setup;
    kvtest::SqliteDb db;
    kvtest::OdbcConnection c(db.ConnectString());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.Exec("CREATE TABLE t (n INTEGER, v TEXT)"));
    int n = 0;
    for (const SqlCase& sc : kSqlCases) {
        TextBuf literal;
        TextBufSetQuoted(&literal, sc.text);
        // The literal brings its own quotes and goes into the statement as it is. The running
        // number lets the query return the rows in table order, so row i belongs to case i.
        ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (" + std::to_string(n++) + ", " + literal.c_str() + ")"));
    }
    auto rows = c.Query("SELECT v FROM t ORDER BY n");
    ASSERT_EQ(rows.size(), std::size(kSqlCases));
    for (size_t i = 0; i < rows.size(); ++i) {
        // The empty string must come back as a value, not as NULL.
        ASSERT_TRUE(rows[i][0].has_value());
        EXPECT_EQ(*rows[i][0], kSqlCases[i].text) << i;
    }
}

}  // namespace
