// The private ODBC set-up of the tests and a direct connection for set-up and checks.
#include "kvtest/odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kvtest {

namespace fs = std::filesystem;

// Builds a private ODBC configuration and runs SQL through it. OdbcSetup writes the driver and
// data source files into one folder per process and points the ODBC variables there, so it must
// exist before a connection that names a driver registered in it. SqliteDb and PgDatabase supply
// connect strings, and PgDatabase also creates and drops its database through short-lived
// connections. OdbcConnection reports failures to gtest without throwing and keeps the text in
// lastError_; without a connection its calls return false or no rows.
std::string FindDriverLibrary(const std::string& file) {
    static const char* const dirs[] = {"/usr/lib/x86_64-linux-gnu/odbc",
                                       "/usr/lib/aarch64-linux-gnu/odbc",
                                       "/usr/lib/odbc",
                                       "/usr/local/lib/odbc",
                                       "/usr/lib64",
                                       "/usr/lib"};
    for (const char* d : dirs) {
        fs::path p = fs::path(d) / file;
        if (fs::exists(p)) return p.string();
    }
    // An empty result means not found; OdbcSetup then leaves out the PostgreSQL section.
    return {};
}

namespace {

// The temporary folder of the process as it started, before any test's sandbox
// took its place.
const std::string gStartTmp = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
}();

// The folder is made on first use and lives until the process exits. It goes under gStartTmp
// because a folder inside the first test's sandbox would be deleted with that test.
const TempDir& ProcessOdbcFolder() {
    static TempDir folder("kvodbc", gStartTmp);
    return folder;
}

}  // namespace

// The folder is shared but both files are written anew here, so data sources added under an
// earlier OdbcSetup are gone.
OdbcSetup::OdbcSetup()
    : dir_(ProcessOdbcFolder()),
      sysIni_("ODBCSYSINI", dir_.str()),
      userIni_("ODBCINI", (dir_.path() / "odbc.ini").string()) {
    std::ostringstream ini;
    // In odbcinst.ini the section name is what a connect string's DRIVER= refers to, and the
    // Driver key is the path of the library to load.
    ini << "[ODBC]\n";
    ini << "\n[" << kSqliteDriver
        << "]\nDescription=SQLite3 ODBC Driver\nDriver=" << FindDriverLibrary("libsqlite3odbc.so") << "\n";
    std::string pg = FindDriverLibrary("psqlodbca.so");
    if (!pg.empty())
        ini << "\n[" << kPostgresDriver << "]\nDescription=PostgreSQL ODBC driver (ANSI)\nDriver=" << pg << "\n";
    WriteFile(dir_.path() / "odbcinst.ini", ini.str());
    WriteFile(dir_.path() / "odbc.ini", "");
}

OdbcSetup::~OdbcSetup() = default;

void OdbcSetup::AddDataSource(const std::string& name, const std::string& driver,
                              const std::vector<std::pair<std::string, std::string>>& keys) const {
    // Appending keeps the sections added earlier since this set-up emptied the file.
    std::ofstream out(dir_.path() / "odbc.ini", std::ios::app);
    out << "[" << name << "]\nDriver=" << driver << "\n";
    for (const auto& [k, v] : keys) out << k << "=" << v << "\n";
    out << "\n";
}

SqliteDb::SqliteDb(const std::string& name) : path_(dir_.path() / name) {}

// The driver is named directly, so no data source is needed, but the name must equal the section
// OdbcSetup writes; both use kSqliteDriver.
std::string SqliteDb::ConnectString() const {
    return std::string("DRIVER=") + kSqliteDriver + ";Database=" + path_.string() + ";";
}

std::optional<std::string> PostgresConnectString() {
    const char* s = std::getenv("KV_PG_CONNECT");
    // Unset and empty both count as no server.
    if (!s || !*s) return std::nullopt;
    return std::string(s);
}

namespace {

// Replaces the Database item of a connect string: "Port=1;Database=a;;UID=u" with db "b" gives
// "Port=1;Database=b;UID=u;". Empty items are dropped and each kept one ends in a semicolon. The
// string has to contain an item starting exactly with "Database=", as none is added.
std::string WithDatabase(const std::string& conn, const std::string& db) {
    std::string out;
    size_t pos = 0;
    while (pos < conn.size()) {
        size_t end = conn.find(';', pos);
        if (end == std::string::npos) end = conn.size();
        std::string item = conn.substr(pos, end - pos);
        if (item.rfind("Database=", 0) == 0) item = "Database=" + db;
        if (!item.empty()) out += item + ";";
        pos = end + 1;
    }
    return out;
}

}  // namespace

// Needs KV_PG_CONNECT to be set. The process id keeps test programs running side by side apart and
// the counter separates databases within one: the second in process 4242 is kvt_4242_2.
PgDatabase::PgDatabase() {
    static int counter = 0;
    name_ = "kvt_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    OdbcConnection admin(*PostgresConnectString());
    admin.Exec("create database " + name_);
}

PgDatabase::~PgDatabase() {
    if (auto conn = PostgresConnectString()) {
        OdbcConnection admin(*conn);
        // PostgreSQL refuses to drop a database that still has sessions; force ends them first. A
        // failed drop is kept out of the test result.
        admin.Exec("drop database if exists " + name_ + " with (force)", /*mayFail=*/true);
    }
}

std::string PgDatabase::ConnectString() const { return WithDatabase(*PostgresConnectString(), name_); }

namespace {

// Diagnostic records are numbered from 1 and read until a call returns something other than
// SQL_SUCCESS. Each becomes one line, the five-character state before its message.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string all;
    SQLCHAR state[6], text[1024];
    SQLINTEGER native;
    SQLSMALLINT len;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len) == SQL_SUCCESS;
         ++i) {
        if (!all.empty()) all += "\n";
        all += std::string(reinterpret_cast<char*>(state)) + ": " + reinterpret_cast<char*>(text);
    }
    return all;
}

}  // namespace

OdbcConnection::OdbcConnection(const std::string& connectString) {
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version must be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // Stored before connecting, so the destructor frees the environment even when the connection
    // fails.
    env_ = env;
    SQLCHAR out[1024];
    SQLSMALLINT outLen;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectString.c_str(), SQL_NTS, out, sizeof out, &outLen,
                                    SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the handle and must be read before it is freed. dbc_ is
        // assigned only after success; Exec, Query and the destructor test it.
        lastError_ = Diagnostics(SQL_HANDLE_DBC, dbc);
        ADD_FAILURE() << "cannot connect to " << connectString << ": " << lastError_;
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return;
    }
    dbc_ = dbc;
}

OdbcConnection::~OdbcConnection() {
    if (dbc_) {
        // ODBC requires this order: disconnect, free the connection, then free its environment.
        SQLDisconnect(static_cast<SQLHDBC>(dbc_));
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

bool OdbcConnection::Exec(const std::string& sql, bool mayFail) {
    if (!dbc_) return false;
    SQLHSTMT st = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &st);
    SQLRETURN rc = SQLExecDirect(st, (SQLCHAR*)sql.c_str(), SQL_NTS);
    // SQL_NO_DATA is what an update or delete that touches no row returns, so it counts as
    // success.
    bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    if (!ok) {
        lastError_ = Diagnostics(SQL_HANDLE_STMT, st);
        if (!mayFail) ADD_FAILURE() << sql << ": " << lastError_;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return ok;
}

std::vector<Row> OdbcConnection::Query(const std::string& sql) {
    std::vector<Row> rows;
    if (!dbc_) return rows;
    SQLHSTMT st = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &st);
    if (!SQL_SUCCEEDED(SQLExecDirect(st, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
        lastError_ = Diagnostics(SQL_HANDLE_STMT, st);
        ADD_FAILURE() << sql << ": " << lastError_;
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return rows;
    }
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st, &cols);
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        Row row;
        for (SQLSMALLINT c = 1; c <= cols; ++c) {
            std::string value;
            char buf[4096];
            SQLLEN ind = 0;
            bool isNull = false;
            // A long value arrives in pieces of up to 4095 characters plus a terminator, with
            // SQL_SUCCESS_WITH_INFO while more remains. A 5000-character value takes two calls,
            // 4095 and then 905.
            for (;;) {
                SQLRETURN rc = SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(rc)) break;
                // Tested before appending, since buf holds no value for a NULL column.
                if (ind == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                value += buf;
                if (rc == SQL_SUCCESS) break;
            }
            // NULL becomes nullopt and stays distinct from an empty string.
            row.push_back(isNull ? std::nullopt : std::optional<std::string>(value));
        }
        rows.push_back(std::move(row));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return rows;
}

}  // namespace kvtest
