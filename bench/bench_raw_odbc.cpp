// What a program gets from the ODBC drivers alone on the reference data set
// (N rows from KV_BENCH_ROWS): the time to the first 16 rows of
// `select * from t` and a full SQLFetch loop with bound columns, on SQLite3 ODBC
// and PostgreSQL ODBC with the drivers' lazy-fetch options. These are the peers
// of the cursor engine's first screen and full scan; the engine's cases join
// under the same names with the side "engine" (see the end of this file), and
// tools/bench prints each beside its peer with the ratio.
//
//   bench_raw_odbc [benchmark flags]     (PostgreSQL cases need KV_PG_CONNECT)
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "kvtest/odbc.h"
#include "refdata.h"

namespace {

using kvbench::RefData;

// Rows a form shows at once, and the engine's first read-ahead.
constexpr int kFirstScreenRows = 16;

RefData& Data() {
    static RefData data(kvbench::RowsFromEnv());
    return data;
}

enum class Driver { kSqlite, kPostgres };

const char* DriverName(Driver d) { return d == Driver::kSqlite ? kvtest::kSqliteDriver : kvtest::kPostgresDriver; }

// Makes the data set for the driver once per process; an empty string on success.
std::string PrepareData(Driver d) {
    static std::string sqliteError = Data().EnsureSqlite() ? "" : "data set: " + Data().error();
    if (d == Driver::kSqlite) return sqliteError;
    static std::string pgError = Data().EnsurePostgres() ? "" : Data().error();
    return pgError;
}

std::string ConnectString(Driver d, bool lazy) {
    return d == Driver::kSqlite ? Data().SqliteConnect(lazy) : Data().PostgresConnect(lazy);
}

std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string all;
    SQLCHAR state[6], text[512];
    SQLINTEGER native;
    SQLSMALLINT len;
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &len) == SQL_SUCCESS; ++i)
        all += std::string(all.empty() ? "" : "; ") + reinterpret_cast<char*>(state) + ": " + reinterpret_cast<char*>(text);
    return all;
}

// One connection and one statement with the five columns of t bound.
class RawQuery {
public:
    struct Row {
        SQLINTEGER id;
        char name[kvbench::kMaxNameLength + 2];
        char amount[32];
        SQLINTEGER qty;
        char d[16];
        SQLLEN ind[5];
    };

    explicit RawQuery(const std::string& connect) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            error_ = "connect: " + Diagnostics(SQL_HANDLE_DBC, dbc_);
            return;
        }
        connected_ = true;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_);
        SQLBindCol(stmt_, 1, SQL_C_SLONG, &row.id, 0, &row.ind[0]);
        SQLBindCol(stmt_, 2, SQL_C_CHAR, row.name, sizeof row.name, &row.ind[1]);
        SQLBindCol(stmt_, 3, SQL_C_CHAR, row.amount, sizeof row.amount, &row.ind[2]);
        SQLBindCol(stmt_, 4, SQL_C_SLONG, &row.qty, 0, &row.ind[3]);
        SQLBindCol(stmt_, 5, SQL_C_CHAR, row.d, sizeof row.d, &row.ind[4]);
    }
    ~RawQuery() {
        if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        if (connected_) SQLDisconnect(dbc_);
        if (dbc_) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    RawQuery(const RawQuery&) = delete;
    RawQuery& operator=(const RawQuery&) = delete;

    bool Execute(const char* sql) {
        if (SQL_SUCCEEDED(SQLExecDirect(stmt_, (SQLCHAR*)sql, SQL_NTS))) return true;
        error_ = std::string(sql) + ": " + Diagnostics(SQL_HANDLE_STMT, stmt_);
        return false;
    }
    // True with a row, false at the end or on an error (then error() is set).
    bool Fetch() {
        SQLRETURN rc = SQLFetch(stmt_);
        if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) return true;
        if (rc != SQL_NO_DATA) error_ = "fetch: " + Diagnostics(SQL_HANDLE_STMT, stmt_);
        return false;
    }
    void Close() { SQLFreeStmt(stmt_, SQL_CLOSE); }
    bool ok() const { return connected_ && error_.empty(); }
    const std::string& error() const { return error_; }

    Row row{};

private:
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
    SQLHSTMT stmt_ = nullptr;
    bool connected_ = false;
    std::string error_;
};

// Whether the fetched row is the generator's row of that id.
bool RowMatches(const RawQuery::Row& r) {
    kvbench::RefRow want = kvbench::MakeRow(r.id);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", want.year, want.month, want.day);
    double amount = std::strtod(r.amount, nullptr);
    return std::strcmp(r.name, want.name) == 0 && r.qty == want.qty && std::strcmp(r.d, date) == 0 &&
           std::llround(amount * 100) == want.amountCents;
}

void Finish(benchmark::State& state) {
    state.counters["rows"] = static_cast<double>(Data().rows());
    state.counters["peak_rss_kb"] = static_cast<double>(kvbench::PeakRssKb());
}

// The time from executing `select * from t` to the 16th row in the bound
// buffers; connecting and closing the statement are outside it.
void FirstScreenRaw(benchmark::State& state, Driver driver, bool lazy) {
    if (std::string e = PrepareData(driver); !e.empty()) return state.SkipWithError(e.c_str());
    RawQuery q(ConnectString(driver, lazy));
    if (!q.ok()) return state.SkipWithError(q.error().c_str());
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!q.Execute("select * from t")) return state.SkipWithError(q.error().c_str());
        int got = 0;
        bool matches = true;
        while (got < kFirstScreenRows && q.Fetch()) {
            ++got;
            matches = matches && RowMatches(q.row);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        q.Close();
        if (!q.ok()) return state.SkipWithError(q.error().c_str());
        if (got != std::min<int>(kFirstScreenRows, static_cast<int>(Data().rows())) || !matches)
            return state.SkipWithError("the first rows are not the data set's");
    }
    Finish(state);
}

// Every row of `select * from t` through SQLFetch into bound columns.
void FullScanRaw(benchmark::State& state, Driver driver) {
    if (std::string e = PrepareData(driver); !e.empty()) return state.SkipWithError(e.c_str());
    RawQuery q(ConnectString(driver, /*lazy=*/true));
    if (!q.ok()) return state.SkipWithError(q.error().c_str());
    const size_t n = Data().rows();
    for (auto _ : state) {
        if (!q.Execute("select * from t")) return state.SkipWithError(q.error().c_str());
        size_t got = 0;
        uint64_t idSum = 0;
        bool matches = true;
        while (q.Fetch()) {
            ++got;
            idSum += static_cast<uint64_t>(q.row.id);
            // A sample of the rows is checked in full; the sum covers the ids.
            if (got % 997 == 1) matches = matches && RowMatches(q.row);
        }
        q.Close();
        if (!q.ok()) return state.SkipWithError(q.error().c_str());
        if (got != n || idSum != static_cast<uint64_t>(n) * (n + 1) / 2 || !matches)
            return state.SkipWithError("the scan did not return the data set");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    Finish(state);
}

void Register(const std::string& name, std::function<void(benchmark::State&)> fn, bool manualTime,
              benchmark::TimeUnit unit) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& s) { fn(s); });
    b->Unit(unit);
    if (manualTime) b->UseManualTime();
    else b->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    kvtest::OdbcSetup odbc;  // the driver names "SQLite3" and "PostgreSQL"
    for (Driver d : {Driver::kSqlite, Driver::kPostgres}) {
        std::string drv = DriverName(d);
        Register("FirstScreen/" + drv + "/raw", [d](benchmark::State& s) { FirstScreenRaw(s, d, true); }, true,
                 benchmark::kMicrosecond);
        // The same without the lazy-fetch options: the drivers read the whole
        // result first, which is why the engine sets them.
        Register("FirstScreenDefaultOptions/" + drv + "/raw",
                 [d](benchmark::State& s) { FirstScreenRaw(s, d, false); }, true, benchmark::kMillisecond);
        Register("FullScan/" + drv + "/raw", [d](benchmark::State& s) { FullScanRaw(s, d); }, false,
                 benchmark::kMillisecond);
    }

    // Engine side. The cursor engine's cases register here, beside their peers
    // and under the same case and driver names with the side "engine":
    //   "FirstScreen/<driver>/engine"  KVBUILDBINDEXEC over select * from t up to the first 16 rows
    //   "FullScan/<driver>/engine"     every row through the cursor (SetItemsProcessed: rows)
    //   "AbsoluteFetch/<driver>/engine", "ScrollMemory/<driver>/engine" (peak_rss_kb after all rows)
    // with the same connection strings (ConnectString(d, true)) and Finish().

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
