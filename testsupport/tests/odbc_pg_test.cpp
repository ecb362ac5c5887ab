// The PostgreSQL test server is reached through unixODBC with the PostgreSQL driver.
#include <gtest/gtest.h>

#include "kvtest/odbc.h"

namespace {

// Creates a database of its own, stores one row and reads it back as text. The connection is
// declared after the database, so it closes before the drop.
class PgFixtureTest : public kvtest::SandboxTest {};

TEST_F(PgFixtureTest, PostgresRoundTrip) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::OdbcSetup odbc;
    kvtest::PgDatabase db;
    kvtest::OdbcConnection conn(db.ConnectString());
    ASSERT_TRUE(conn.connected());
    ASSERT_TRUE(conn.Exec("create table kvtest_fixture (id integer primary key, name varchar(40), d date)"));
    // C++ turns the doubled backslash into one, which has to survive the round trip.
    ASSERT_TRUE(conn.Exec("insert into kvtest_fixture values (1, 'a\\b', '1994-03-05')"));
    auto rows = conn.Query("select name, d from kvtest_fixture");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "a\\b");
    EXPECT_EQ(rows[0][1], "1994-03-05");
}

}  // namespace
