// The crosstab engine against the database's own GROUP BY on SQLite3 ODBC: a
// sales table of up to 100,000 rows (N from KV_BENCH_ROWS, at most 100,000;
// 8 regions, 10 years) turned into the cross table of amount sums by region
// and year with row, column and grand totals, against
//   select region, year, sum(amount) from sales group by region, year
// executed and fetched with SQLGetData, and against a full scan of its source
// through the engine (the floor of a crosstab, which reads every source row).
// One iteration builds, opens and reads the whole crosstab, or executes and
// reads the whole grouped result, or reads every source row; the engine is
// driven through the exports as a program drives it (KVCREATEDATASTREAM,
// KVBUILD, KVOPEN, KVFETCH, KVACTONDATASTREAM for a value).
//
//   bench_crosstab [benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_engine.h"  // the ODBC headers beside the window system's types
#include "cursor_changes.h"
#include "kvtest/odbc.h"
#include "refdata.h"

namespace {

constexpr size_t kMaxRows = 100000;
constexpr const char* kLayout = "{{region}},{{year}},{Sum(amount)},{Sum,Sum,Sum}";
constexpr const char* kSelect = "select region, year, amount from sales";
constexpr const char* kGroupBy = "select region, year, sum(amount) from sales group by region, year";

size_t Rows() {
    const char* set = std::getenv(kvbench::kRowsVariable);
    return set && *set ? std::min(kvbench::RowsFromEnv(), kMaxRows) : kMaxRows;
}

// The sales table, made once per process in a database of its own.
struct SalesDb {
    SalesDb() {
        rows = Rows();
        connect = "DRIVER=" + std::string(kvtest::kSqliteDriver) + ";Database=" + db.path().string() + ";";
        SQLHENV env = nullptr;
        SQLHDBC dbc = nullptr;
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                            SQL_DRIVER_NOPROMPT))) {
            error = "connect to " + connect + " failed";
        } else {
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
            std::string fill =
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                ") INSERT INTO sales SELECT i, 'R' || (i % 8), 1990 + (i / 8 % 10), i * 37 % 1000 FROM n";
            for (const std::string& sql :
                 {std::string("CREATE TABLE sales (id INTEGER PRIMARY KEY, region VARCHAR(8), year INTEGER, "
                              "amount INTEGER)"),
                  fill}) {
                if (!SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS))) error = sql + " failed";
                SQLFreeStmt(stmt, SQL_CLOSE);
            }
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            SQLDisconnect(dbc);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }

    kvtest::SqliteDb db{"sales.db"};
    size_t rows = 0;
    std::string connect;
    std::string error;
};

SalesDb& Sales() {
    static SalesDb sales;
    return sales;
}

void Finish(benchmark::State& state, int64_t outputRows) {
    state.counters["rows"] = static_cast<double>(Sales().rows);
    state.counters["output_rows"] = static_cast<double>(outputRows);
    state.counters["peak_rss_kb"] = static_cast<double>(kvbench::PeakRssKb());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Sales().rows));
}

int16_t High(int32_t record) { return static_cast<int16_t>(record >> 16); }
int16_t Low(int32_t record) { return static_cast<int16_t>(record & 0xFFFF); }

// A column's value as a program reads it: the value action of KVACTONDATASTREAM.
void ReadValue(RtHandle stream, int16_t column) {
    char value[64] = "";
    KVACTONDATASTREAM(stream, KVACT_GET_VALUE, value, nullptr, 0, static_cast<int16_t>(sizeof value), column);
    benchmark::DoNotOptimize(value);
}

void CrosstabEngine(benchmark::State& state) {
    if (!Sales().error.empty()) return state.SkipWithError(Sales().error.c_str());
    kvbench::Engine engine;
    if (!engine.Attach(Sales().connect)) return state.SkipWithError(engine.error().c_str());
    int64_t outputRows = 0;
    int serial = 0;
    for (auto _ : state) {
        RtHandle x = 0;
        std::string name = "xt" + std::to_string(++serial);
        if (KVCREATEDATASTREAM(engine.app(), name.c_str(), kStreamCrosstabQuery, 0, &x) != 0) {
            return state.SkipWithError("no crosstab stream");
        }
        int16_t rc = KVBUILD(x, kSelect, kCursorSelect, "main", kAccBrowse, nullptr, kLayout);
        if (rc >= 0) rc = KVOPEN(x, "");
        if (rc < 0) return state.SkipWithError(("crosstab build/open: " + std::to_string(rc)).c_str());
        outputRows = 0;
        for (int32_t n = 1;; ++n) {
            rc = KVFETCH(x, nullptr, High(n), Low(n), kFetchAbsolute);
            if (rc < 0) break;
            ++outputRows;
            ReadValue(x, 2);
        }
        if (rc != kEndOfData) return state.SkipWithError(("crosstab fetch: " + std::to_string(rc)).c_str());
        KVDELETEDATASTREAM(x);
    }
    Finish(state, outputRows);
}

// The crosstab's floor: its source read through the engine, every row fetched.
void CrosstabSourceScan(benchmark::State& state) {
    if (!Sales().error.empty()) return state.SkipWithError(Sales().error.c_str());
    kvbench::Engine engine;
    if (!engine.Attach(Sales().connect)) return state.SkipWithError(engine.error().c_str());
    int64_t rows = 0;
    int serial = 0;
    for (auto _ : state) {
        RtHandle c = 0;
        std::string name = "scan" + std::to_string(++serial);
        if (KVCREATEDATASTREAM(engine.app(), name.c_str(), kStreamCursor, 0, &c) != 0) {
            return state.SkipWithError("no cursor");
        }
        int16_t rc = KVBUILD(c, kSelect, kCursorSelect, "main", kAccBrowse, nullptr, nullptr);
        if (rc >= 0) rc = KVOPEN(c, nullptr);
        for (rows = 0; rc >= 0; rc = KVFETCH(c, nullptr, 0, 0, kFetchNext)) {
            ++rows;
            ReadValue(c, 3);
        }
        KVDELETEDATASTREAM(c);
        if (rc != kEndOfData) return state.SkipWithError(("scan: " + std::to_string(rc)).c_str());
    }
    Finish(state, rows);
}

void CrosstabGroupBy(benchmark::State& state) {
    if (!Sales().error.empty()) return state.SkipWithError(Sales().error.c_str());
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string connect = Sales().connect + kvbench::kSqliteLazyOptions;
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT))) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return state.SkipWithError("connect failed");
    }
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    int64_t outputRows = 0;
    bool failed = false;
    for (auto _ : state) {
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)kGroupBy, SQL_NTS))) {
            failed = true;
            break;
        }
        outputRows = 0;
        char text[3][64];
        SQLLEN length = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            for (SQLUSMALLINT c = 1; c <= 3; ++c) SQLGetData(stmt, c, SQL_C_CHAR, text[c - 1], sizeof text[0], &length);
            benchmark::DoNotOptimize(text);
            ++outputRows;
        }
        SQLFreeStmt(stmt, SQL_CLOSE);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (failed) return state.SkipWithError("group by failed");
    Finish(state, outputRows);
}

}  // namespace

BENCHMARK(CrosstabEngine)->Name("Crosstab/sqlite/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CrosstabGroupBy)->Name("Crosstab/sqlite/group_by")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CrosstabSourceScan)->Name("Crosstab/sqlite/scan")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
