// The cursor engine against the ODBC drivers alone on the reference data set
// (N rows from KV_BENCH_ROWS), on SQLite3 ODBC and PostgreSQL ODBC:
//   FirstScreen     KVBUILDBINDEXEC, KVOPEN and KVFETCH over `select * from t`
//                   up to the first 16 rows, against executing the statement
//                   and fetching 16 rows into bound columns;
//   FullScan        every row through the cursor (into its row files), against
//                   a SQLFetch loop with bound columns;
//   AbsoluteFetch   absolute fetches at random rows after the scan, served from
//                   the row files, against a prepared select by key per row;
//   ScrollMemory    the peak memory after scrolling through every row, against
//                   the driver's own scrollable result (its default options,
//                   which keep the whole result in memory).
// The engine connects with the plain connection string and lets
// KVATTACHDATABASE add the drivers' lazy-fetch options; the raw side is given
// the same options. Each benchmark's label names the options. The engine is
// driven through the exports a program calls (KVCREATEDATASTREAM, KVBUILD,
// KVOPEN, KVFETCH, KVACTONDATASTREAM for the values), so the figures include
// that path.
//
//   bench_raw_odbc [benchmark flags]     (PostgreSQL cases need KV_PG_CONNECT)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_engine.h"  // the ODBC headers beside the window system's types
#include "kvlib/cursor_info.h"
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
        all += std::string(all.empty() ? "" : "; ") + reinterpret_cast<char*>(state) + ": " +
               reinterpret_cast<char*>(text);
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

    // A statement with one integer parameter bound to `param`.
    bool Prepare(const char* sql) {
        SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &param, 0, nullptr);
        if (SQL_SUCCEEDED(SQLPrepare(stmt_, (SQLCHAR*)sql, SQL_NTS))) return true;
        error_ = std::string(sql) + ": " + Diagnostics(SQL_HANDLE_STMT, stmt_);
        return false;
    }
    bool ExecutePrepared() {
        if (SQL_SUCCEEDED(SQLExecute(stmt_))) return true;
        error_ = "execute: " + Diagnostics(SQL_HANDLE_STMT, stmt_);
        return false;
    }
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
    SQLINTEGER param = 0;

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

// How many random rows one iteration of the absolute-fetch cases visits.
constexpr int kRandomFetches = 1000;

std::string RawOptions(Driver d, bool lazy) {
    if (!lazy) return "driver defaults";
    std::string o = d == Driver::kSqlite ? kvbench::kSqliteLazyOptions : kvbench::kPostgresLazyOptions;
    while (!o.empty() && o.back() == ';') o.pop_back();
    return o;
}

// Random row numbers 1..rows, the same on every run.
std::vector<int32_t> RandomRows(int count) {
    std::vector<int32_t> rows;
    uint64_t x = 0x2545F4914F6CDD1Dull;
    const uint64_t n = Data().rows();
    for (int i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        rows.push_back(static_cast<int32_t>(x % n + 1));
    }
    return rows;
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
    state.SetLabel(RawOptions(driver, lazy));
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
    state.SetLabel(RawOptions(driver, true));
    Finish(state);
}

// --------------------------------------------------------------- raw side

// One prepared `select * from t where id = ?` per random row.
void AbsoluteFetchRaw(benchmark::State& state, Driver driver) {
    if (std::string e = PrepareData(driver); !e.empty()) return state.SkipWithError(e.c_str());
    RawQuery q(ConnectString(driver, /*lazy=*/true));
    if (!q.ok()) return state.SkipWithError(q.error().c_str());
    if (!q.Prepare("select * from t where id = ?")) return state.SkipWithError(q.error().c_str());
    const std::vector<int32_t> rows = RandomRows(kRandomFetches);
    for (auto _ : state) {
        for (int32_t id : rows) {
            q.param = id;
            if (!q.ExecutePrepared() || !q.Fetch() || q.row.id != id) {
                return state.SkipWithError(q.ok() ? "a row by key is not the data set's" : q.error().c_str());
            }
            q.Close();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows.size()));
    state.SetLabel(RawOptions(driver, true));
    Finish(state);
}

// A full scan with the driver's default options, which read the whole result
// at execute and keep it in memory: what scrolling costs without row files.
void ScrollMemoryRaw(benchmark::State& state, Driver driver) {
    if (std::string e = PrepareData(driver); !e.empty()) return state.SkipWithError(e.c_str());
    RawQuery q(ConnectString(driver, /*lazy=*/false));
    if (!q.ok()) return state.SkipWithError(q.error().c_str());
    const size_t n = Data().rows();
    for (auto _ : state) {
        if (!q.Execute("select * from t")) return state.SkipWithError(q.error().c_str());
        size_t got = 0;
        while (q.Fetch()) ++got;
        q.Close();
        if (!q.ok() || got != n) return state.SkipWithError(q.ok() ? "the scan missed rows" : q.error().c_str());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.SetLabel(RawOptions(driver, false));
    Finish(state);
}

// --------------------------------------------------------------- engine side

// The run-time connected to the data set with the plain connection string.
struct EngineSession {
    kvbench::Engine engine;
    std::string error;
    explicit EngineSession(Driver d) {
        if (std::string e = PrepareData(d); !e.empty()) {
            error = e;
        } else if (!engine.Attach(ConnectString(d, /*lazy=*/false))) {
            error = engine.error();
        }
    }
    std::string Label() const {
        return "KVATTACHDATABASE added: " +
               (engine.addedOptions().empty() ? std::string("nothing") : engine.addedOptions());
    }
};

// The values of a record as a program reads them: column by column with the
// value action of KVACTONDATASTREAM.
struct HostRow {
    static constexpr int kColumns = 5;
    char values[kColumns][64] = {};
};

// Reads the first `count` columns of the stream's current record into `row`.
void ReadRow(RtHandle stream, HostRow* row, int count = HostRow::kColumns) {
    for (int i = 0; i < count; ++i) {
        row->values[i][0] = '\0';
        KVACTONDATASTREAM(stream, KVACT_GET_VALUE, row->values[i], nullptr, 0,
                          static_cast<int16_t>(sizeof row->values[i]), static_cast<int16_t>(i + 1));
    }
}

std::string Text(const HostRow& row, int16_t column) { return row.values[column - 1]; }

// Whether the host row is the generator's row of its id.
bool HostRowMatches(const HostRow& row, int32_t* idOut = nullptr) {
    RawQuery::Row r{};
    r.id = std::atoi(Text(row, 1).c_str());
    std::snprintf(r.name, sizeof r.name, "%s", Text(row, 2).c_str());
    std::snprintf(r.amount, sizeof r.amount, "%s", Text(row, 3).c_str());
    r.qty = std::atoi(Text(row, 4).c_str());
    std::snprintf(r.d, sizeof r.d, "%s", Text(row, 5).c_str());
    if (idOut) *idOut = r.id;
    return RowMatches(r);
}

// The stream's current record number (KVGETCURSORINFO).
int32_t Currency(RtHandle stream) {
    KVCURSORINFO info{};
    return KVGETCURSORINFO(stream, &info) >= 0 ? info.currency : -1;
}

std::string CursorError(const char* step, int16_t rc) { return std::string(step) + ": " + std::to_string(rc); }

// A record number as the two words of the record exports.
int16_t High(int32_t record) { return static_cast<int16_t>(record >> 16); }
int16_t Low(int32_t record) { return static_cast<int16_t>(record & 0xFFFF); }

// Creates, builds and opens a browse stream over `sql`, through the exports.
int16_t OpenScan(kvbench::Engine& engine, RtHandle* out, const char* name, const char* sql = "select * from t") {
    *out = 0;
    if (int16_t rc = KVCREATEDATASTREAM(engine.app(), name, kStreamCursor, 0, out); rc != 0) return rc;
    if (int16_t rc = KVBUILD(*out, sql, kCursorSelect, "main", kAccBrowse, nullptr, nullptr); rc < 0) return rc;
    return KVOPEN(*out, nullptr);
}

// Through the exports a program calls: KVBUILDBINDEXEC (with no binding list
// it builds only: execute, describe, bind the result columns), KVOPEN (the
// first row) and KVFETCH of record 16 (absolute), which reads rows 2 to 16
// into the row files. Creating the stream before and deleting it after are
// outside the time.
void FirstScreenEngine(benchmark::State& state, Driver driver) {
    EngineSession s(driver);
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    const int32_t want = std::min<int32_t>(kFirstScreenRows, static_cast<int32_t>(Data().rows()));
    int n = 0;
    for (auto _ : state) {
        RtHandle stream = 0;
        std::string name = "fs" + std::to_string(++n);
        if (KVCREATEDATASTREAM(s.engine.app(), name.c_str(), kStreamCursor, 0, &stream) != 0) {
            return state.SkipWithError("KVCREATEDATASTREAM failed");
        }
        HostRow row;
        auto start = std::chrono::steady_clock::now();
        int16_t rc = KVBUILDBINDEXEC(stream, "", "select * from t", kCursorSelect, kAccBrowse, "main");
        if (rc >= 0) rc = KVOPEN(stream, nullptr);
        if (rc >= 0) rc = KVFETCH(stream, nullptr, High(want), Low(want), kFetchAbsolute);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (rc >= 0) ReadRow(stream, &row);
        bool matches = rc >= 0 && Currency(stream) == want && HostRowMatches(row);
        KVDELETEDATASTREAM(stream);
        if (rc < 0) return state.SkipWithError(CursorError("first screen", rc).c_str());
        if (!matches) return state.SkipWithError("the first rows are not the data set's");
    }
    state.SetLabel(s.Label());
    Finish(state);
}

// Every row through the exports: build, open, next fetches to the end of data.
void FullScanEngine(benchmark::State& state, Driver driver, bool forMemory) {
    EngineSession s(driver);
    if (!s.error.empty()) return state.SkipWithError(s.error.c_str());
    const size_t n = Data().rows();
    int k = 0;
    for (auto _ : state) {
        RtHandle stream = 0;
        HostRow row;
        int16_t rc = OpenScan(s.engine, &stream, ("scan" + std::to_string(++k)).c_str());
        size_t got = 0;
        uint64_t idSum = 0;
        bool matches = true;
        while (rc >= 0) {
            ++got;
            int32_t id = 0;
            if (got % 997 == 1) {
                ReadRow(stream, &row);
                matches = matches && HostRowMatches(row, &id);
            } else {
                ReadRow(stream, &row, 1);
                id = std::atoi(row.values[0]);
            }
            idSum += static_cast<uint64_t>(id);
            rc = KVFETCH(stream, nullptr, 0, 0, kFetchNext);
        }
        if (forMemory && rc == kEndOfData) {
            // Back to the first row: the rows come from the row files.
            rc = KVFETCH(stream, nullptr, 0, 0, kFetchFirst);
            if (rc >= 0) ReadRow(stream, &row);
            if (rc >= 0 && !HostRowMatches(row)) matches = false;
            if (rc >= 0) rc = kEndOfData;
        }
        if (stream) KVDELETEDATASTREAM(stream);
        if (rc != kEndOfData) return state.SkipWithError(CursorError("scan", rc).c_str());
        if (got != n || idSum != static_cast<uint64_t>(n) * (n + 1) / 2 || !matches)
            return state.SkipWithError("the scan did not return the data set");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
    state.SetLabel(s.Label() + "; " + kvbench::kEngineReadThrough);
    Finish(state);
}

// A session with a stream read to its end, kept for the process: the
// benchmark library calls a case several times while it settles the
// iteration count, and the scan is outside the time.
struct ScannedStream {
    EngineSession session;
    RtHandle stream = 0;
    HostRow row;
    std::string error;
    explicit ScannedStream(Driver d) : session(d) {
        if (!session.error.empty()) {
            error = session.error;
            return;
        }
        // In key order, so that record r is the row of id r on every server.
        int16_t rc = OpenScan(session.engine, &stream, "abs", "select * from t order by id");
        if (rc >= 0) rc = KVFETCH(stream, nullptr, 0, 0, kFetchLast);
        if (rc < 0) error = CursorError("scan", rc);
    }
};

// Released by main after the run, so that their sessions disconnect and
// take their temporary folders with them.
std::unique_ptr<ScannedStream> scannedStreams[2];

// After a scan (outside the time), absolute fetches at random rows.
void AbsoluteFetchEngine(benchmark::State& state, Driver driver) {
    std::unique_ptr<ScannedStream>& s = scannedStreams[driver == Driver::kSqlite ? 0 : 1];
    if (!s) s = std::make_unique<ScannedStream>(driver);
    if (!s->error.empty()) return state.SkipWithError(s->error.c_str());
    RtHandle stream = s->stream;
    const std::vector<int32_t> rows = RandomRows(kRandomFetches);
    for (auto _ : state) {
        for (int32_t r : rows) {
            int16_t rc = KVFETCH(stream, nullptr, High(r), Low(r), kFetchAbsolute);
            if (rc >= 0) ReadRow(stream, &s->row, 1);
            if (rc < 0 || std::atoi(s->row.values[0]) != r) {
                return state.SkipWithError(rc < 0 ? CursorError("absolute fetch", rc).c_str()
                                                  : "an absolute fetch gave another row");
            }
        }
    }
    ReadRow(stream, &s->row);
    if (!HostRowMatches(s->row)) return state.SkipWithError("the rows are not the data set's");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows.size()));
    state.SetLabel(s->session.Label());
    Finish(state);
}

void Register(const std::string& name, std::function<void(benchmark::State&)> fn, bool manualTime,
              benchmark::TimeUnit unit) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [fn](benchmark::State& s) { fn(s); });
    b->Unit(unit);
    if (manualTime)
        b->UseManualTime();
    else
        b->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
    kvtest::OdbcSetup odbc;  // the driver names "SQLite3" and "PostgreSQL"
    for (Driver d : {Driver::kSqlite, Driver::kPostgres}) {
        std::string drv = DriverName(d);
        Register(
            "FirstScreen/" + drv + "/engine", [d](benchmark::State& s) { FirstScreenEngine(s, d); }, true,
            benchmark::kMicrosecond);
        Register(
            "FirstScreen/" + drv + "/raw", [d](benchmark::State& s) { FirstScreenRaw(s, d, true); }, true,
            benchmark::kMicrosecond);
        // The same without the lazy-fetch options: the drivers read the whole
        // result first, which is why the engine sets them.
        Register(
            "FirstScreen/" + drv + "/raw_default", [d](benchmark::State& s) { FirstScreenRaw(s, d, false); }, true,
            benchmark::kMillisecond);
        Register(
            "FullScan/" + drv + "/engine", [d](benchmark::State& s) { FullScanEngine(s, d, false); }, false,
            benchmark::kMillisecond);
        Register(
            "FullScan/" + drv + "/raw", [d](benchmark::State& s) { FullScanRaw(s, d); }, false,
            benchmark::kMillisecond);
        Register(
            "AbsoluteFetch/" + drv + "/engine", [d](benchmark::State& s) { AbsoluteFetchEngine(s, d); }, false,
            benchmark::kMicrosecond);
        Register(
            "AbsoluteFetch/" + drv + "/raw", [d](benchmark::State& s) { AbsoluteFetchRaw(s, d); }, false,
            benchmark::kMicrosecond);
        Register(
            "ScrollMemory/" + drv + "/engine", [d](benchmark::State& s) { FullScanEngine(s, d, true); }, false,
            benchmark::kMillisecond);
        Register(
            "ScrollMemory/" + drv + "/raw_default", [d](benchmark::State& s) { ScrollMemoryRaw(s, d); }, false,
            benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (auto& s : scannedStreams) s.reset();
    benchmark::Shutdown();
    return 0;
}
