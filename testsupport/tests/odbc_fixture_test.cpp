// The private ODBC set-up reaches a real SQLite database through unixODBC.
#include <gtest/gtest.h>

#include "kvtest/odbc.h"

namespace {

// Sends rows through the SQLite driver and reads them back as text, and checks that a sandbox
// redirects the home and temporary folders. OdbcSetup has to come before the connection, since it
// registers the driver that the connect string names; reverse destruction then closes the
// connection first.
class OdbcFixtureTest : public kvtest::SandboxTest {};

TEST_F(OdbcFixtureTest, SqliteRoundTrip) {
    ASSERT_FALSE(kvtest::FindDriverLibrary("libsqlite3odbc.so").empty()) << "libsqliteodbc is not installed";
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db;
    kvtest::OdbcConnection conn(db.ConnectString());
    ASSERT_TRUE(conn.connected());
    ASSERT_TRUE(conn.Exec("create table t (id integer primary key, name varchar(40), amount numeric(10,2))"));
    // The doubled quote is SQL's escape for one, so O'Brien is expected back.
    ASSERT_TRUE(conn.Exec("insert into t values (1, 'O''Brien', 12.50)"));
    ASSERT_TRUE(conn.Exec("insert into t values (2, NULL, -0.25)"));
    auto rows = conn.Query("select id, name, amount from t order by id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "O'Brien");
    EXPECT_EQ(rows[1][1], std::nullopt);
    EXPECT_EQ(rows[1][2], "-0.25");
    EXPECT_TRUE(std::filesystem::exists(db.path()));
}

TEST_F(OdbcFixtureTest, SandboxGivesFreshFolders) {
    EXPECT_EQ(std::getenv("KV_HOME"), home().string());
    EXPECT_EQ(std::getenv("TMPDIR"), tmp().string());
    WriteSettingsFile("quvo.ini", "[SETTINGS]\n");
    EXPECT_TRUE(std::filesystem::exists(home() / "quvo.ini"));
    kvtest::WriteFile(tmp() / "srtA1.TMP", "");
    kvtest::WriteFile(tmp() / "dat0001.TMP", "");
    // The prefix matches without regard to case, but the name comes back as it was written.
    EXPECT_EQ(TempFiles("SRT"), std::vector<std::string>{"srtA1.TMP"});
}

}  // namespace
