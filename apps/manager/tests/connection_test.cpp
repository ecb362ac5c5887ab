// What a connect learns from ODBC, the connect string's data source, and the
// embedded default data source with its write-ahead journal.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <filesystem>
#include <fstream>

#include "connection_info.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"

using namespace narvel;

namespace {

// Checks how a data source name is cut from a connect string, then takes the default SQLite source
// through ODBC from its registration to the database file it leaves on disk. The Direct helper
// owns one environment and one connection and gives them back in its destructor. The registration
// test depends on that: two connections share the database inside a block, and the file's header
// is read after the block has closed both.
TEST(ConnectStringTest, TheFirstFieldsValueNamesTheDataSource) {
    // The value runs from the first equals sign to the next semicolon, so "DSN=a=b;" gives "a=b".
    // In "Narvel;DSN=x" the first field has no value, and the later DSN field is not looked at.
    const std::pair<const char*, const char*> cases[] = {
        {"DSN=Narvel;DATABASE=x.db", "Narvel"},
        {"DSN=SALES", "SALES"},
        {"DSN=;UID=a", ""},
        {"Narvel;DSN=x", ""},
        {"", ""},
        {"DSN=a=b;", "a=b"},
    };
    for (auto [text, name] : cases) EXPECT_EQ(DataSourceOfConnectString(text), name) << text;
}

// A direct ODBC connection whose statement can be left half read.
struct Direct {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    explicit Direct(const std::string& connect) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // ODBC wants the version declared on the environment before it will allocate a connection
        // handle from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        // SQLDriverConnect takes a non-const character pointer, so the text is copied into a
        // buffer that may be handed over.
        std::string text = connect;
        ok = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                            nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~Direct() {
        if (ok) SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    // With keep, the caller gets the statement even when execution failed, with its cursor still
    // open, and frees it itself. Without it the statement ends here.
    bool Exec(const char* sql, SQLHSTMT* keep = nullptr) {
        SQLHSTMT stmt;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        bool done = SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS));
        if (keep)
            *keep = stmt;
        else
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return done;
    }
    bool ok = false;
};

class DefaultSourceTest : public kvtest::SandboxTest {
protected:
    kvtest::OdbcSetup odbc_;
};

TEST_F(DefaultSourceTest, RegisteredOnlyWhileNoDataSourceExistsAndReadersDoNotBlockWriters) {
    ASSERT_TRUE(ListDataSources().empty());
    std::string error;
    ASSERT_TRUE(EnsureDefaultDataSource(&error)) << error;
    std::vector<DataSourceEntry> sources = ListDataSources();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].name, "Narvel");
    EXPECT_FALSE(EnsureDefaultDataSource());  // one exists now

    std::string database = (home() / "narvel.db").string();
    // Registration writes no database file; the first connection creates it.
    EXPECT_FALSE(std::filesystem::exists(database));
    {
        Direct reader("DSN=Narvel;"), writer("DSN=Narvel;");
        ASSERT_TRUE(reader.ok && writer.ok);
        EXPECT_TRUE(std::filesystem::exists(database));
        ASSERT_TRUE(writer.Exec("CREATE TABLE t (a INTEGER)"));
        ASSERT_TRUE(writer.Exec("INSERT INTO t VALUES (1)"));
        ASSERT_TRUE(writer.Exec("INSERT INTO t VALUES (2)"));
        SQLHSTMT half;
        ASSERT_TRUE(reader.Exec("SELECT a FROM t", &half));
        ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(half)));  // one row of two read: the read stays open
        // Under SQLite's rollback journal the reader's shared lock would stop this commit. With a
        // write-ahead log it goes through.
        EXPECT_TRUE(writer.Exec("INSERT INTO t VALUES (3)"));
        SQLFreeHandle(SQL_HANDLE_STMT, half);

        ConnectionInfo info;
        ReadConnectionInfo(reader.dbc, &info);
        EXPECT_EQ(info.dbmsName, "SQLite");
        EXPECT_FALSE(info.driverName.empty());
        EXPECT_EQ(info.quote, "\"");
        EXPECT_GT(info.maxColumnName, 0);
        EXPECT_EQ(info.database, database);
    }
    std::ifstream head(database, std::ios::binary);
    char header[20] = {};
    head.read(header, sizeof header);
    // Byte 18 of a SQLite header is the write version: 1 for the rollback journal, 2 for the
    // write-ahead log.
    EXPECT_EQ(header[18], 2) << "the database is not in write-ahead mode";
}

TEST_F(DefaultSourceTest, NothingIsRegisteredBesideAnExistingSource) {
    kvtest::SqliteDb db;
    odbc_.AddDataSource("Other", kvtest::kSqliteDriver, {{"Database", db.path().string()}});
    EXPECT_FALSE(EnsureDefaultDataSource());
    ASSERT_EQ(ListDataSources().size(), 1u);
    EXPECT_EQ(ListDataSources()[0].name, "Other");
}

}  // namespace
