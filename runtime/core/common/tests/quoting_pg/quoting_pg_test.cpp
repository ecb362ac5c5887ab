// SQL literals written by TextBufSetQuoted read back unchanged from PostgreSQL,
// whose standard strings take a backslash as an ordinary character.
#include <gtest/gtest.h>

#include <string>

#include "kvcommon/quoting.h"
#include "kvtest/odbc.h"

namespace {

const char* const kValues[] = {"O'Brien", "a\\b", "two\nlines", "carriage\rreturn", "crlf\r\n", "\\n\\r\\\\", ""};

TEST(QuotingPg, SqlLiteralsRoundTripThroughPostgres) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::OdbcSetup setup;
    kvtest::PgDatabase db;
    kvtest::OdbcConnection c(db.ConnectString());
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.Exec("CREATE TABLE t (n INTEGER, v TEXT)"));
    int n = 0;
    for (const char* value : kValues) {
        TextBuf literal;
        TextBufSetQuoted(&literal, value);
        ASSERT_TRUE(c.Exec("INSERT INTO t VALUES (" + std::to_string(n++) + ", " + literal.c_str() + ")"));
    }
    auto rows = c.Query("SELECT v FROM t ORDER BY n");
    ASSERT_EQ(rows.size(), std::size(kValues));
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_TRUE(rows[i][0].has_value());
        EXPECT_EQ(*rows[i][0], kValues[i]) << i;
    }
}

}  // namespace
