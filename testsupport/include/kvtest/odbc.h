// A private ODBC set-up for tests: an odbcinst.ini of our own naming the
// installed SQLite3 and PostgreSQL drivers, SQLite databases created per test,
// the connection string of the PostgreSQL test server, and a small direct ODBC
// connection for preparing and checking data behind the back of the code under
// test.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kvtest/env.h"

namespace kvtest {

// The driver names that the private odbcinst.ini declares.
inline constexpr const char* kSqliteDriver = "SQLite3";
inline constexpr const char* kPostgresDriver = "PostgreSQL";

// Points ODBCSYSINI and ODBCINI at a private folder with an odbcinst.ini (and
// an empty odbc.ini) for the lifetime of the object. The driver manager keeps
// the folder it found first for the rest of the process, so the folder is one
// per process (removed at exit) and each set-up writes its files afresh; for
// the same reason no call trace is offered: the run-time counts its own calls.
class OdbcSetup {
public:
    OdbcSetup();
    ~OdbcSetup();
    OdbcSetup(const OdbcSetup&) = delete;
    OdbcSetup& operator=(const OdbcSetup&) = delete;
    const std::filesystem::path& folder() const { return dir_.path(); }
    // Adds a data source to the private odbc.ini: [name] Driver=driver plus the
    // given key=value lines.
    void AddDataSource(const std::string& name, const std::string& driver,
                       const std::vector<std::pair<std::string, std::string>>& keys) const;

private:
    const TempDir& dir_;
    ScopedEnv sysIni_;
    ScopedEnv userIni_;
};

// The path of an installed ODBC driver library (libsqlite3odbc.so,
// psqlodbca.so), empty when it is not installed.
std::string FindDriverLibrary(const std::string& file);

// A SQLite database file in a folder of its own, with a DSN-less connection
// string for the SQLite3 ODBC driver.
class SqliteDb {
public:
    explicit SqliteDb(const std::string& name = "test.db");
    const std::filesystem::path& path() const { return path_; }
    std::string ConnectString() const;

private:
    TempDir dir_{"kvsqlite"};
    std::filesystem::path path_;
};

// The connection string of the PostgreSQL test server that tools/run-tests
// started (KV_PG_CONNECT), or nothing. Tests labelled pg call
// KVTEST_REQUIRE_POSTGRES() first.
std::optional<std::string> PostgresConnectString();
#define KVTEST_REQUIRE_POSTGRES()                                                            \
    do {                                                                                     \
        if (!::kvtest::PostgresConnectString())                                              \
            GTEST_SKIP() << "PostgreSQL test server not running (KV_PG_CONNECT is not set; " \
                            "start it with tools/pg-test-server or run tools/run-tests)";    \
    } while (0)

// A database of its own on the PostgreSQL test server for one test, dropped
// afterwards, so that tests running side by side never share tables. Needs an
// OdbcSetup alive (the driver name is the private one).
class PgDatabase {
public:
    PgDatabase();
    ~PgDatabase();
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;
    const std::string& name() const { return name_; }
    std::string ConnectString() const;

private:
    std::string name_;
};

// One row of a result, each value as text; a NULL is nullopt.
using Row = std::vector<std::optional<std::string>>;

// A direct ODBC connection (ODBC 3 calls) for test set-up and checks.
class OdbcConnection {
public:
    // Connects or fails the current test with the driver's diagnostics.
    explicit OdbcConnection(const std::string& connectString);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;
    // Runs a statement; returns false (and records a test failure unless
    // `mayFail`) when it fails. lastError() holds the diagnostics.
    bool Exec(const std::string& sql, bool mayFail = false);
    // Runs a query and returns its rows.
    std::vector<Row> Query(const std::string& sql);
    const std::string& lastError() const { return lastError_; }
    bool connected() const { return dbc_ != nullptr; }

private:
    void* env_ = nullptr;
    void* dbc_ = nullptr;
    std::string lastError_;
};

}  // namespace kvtest
