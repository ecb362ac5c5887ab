// CDF (comma-delimited) import and export of the reference data set (N rows
// from KV_BENCH_ROWS) through the cursor engine, beside the databases' own
// tools: `sqlite3 .import` and `sqlite3 -csv`, PostgreSQL COPY FROM STDIN and
// COPY TO STDOUT through psql. tools/bench prints each beside its peer with the
// ratio. A tool's time is its whole run, from start to exit; the engine's is
// from building its cursors to the last row written (and committed). Each
// import goes into an empty table, each export into a new file.
//
// The engine imports as a program would, through the exports: an import stream
// over the file and a select stream over the table with insert access whose
// columns are bound to the program's record (KVBINDCOLUMN); each record read
// (KVFETCH, the value action of KVACTONDATASTREAM) is inserted from there
// (KVINSERTRECORD: one generated, prepared INSERT per record, held back and
// sent in batches of many rows), in one transaction. It exports the same way
// with a select stream over the table and an export stream over the file.
//
//   bench_cdf [benchmark flags]     (PostgreSQL cases need KV_PG_CONNECT)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench_engine.h"
#include "kvlib/bindings.h"
#include "kvtest/odbc.h"
#include "refdata.h"

namespace {

using kvbench::RefData;
using kvbench::ToolRun;

RefData& Data() {
    static RefData data(kvbench::RowsFromEnv());
    return data;
}

std::string PrepareCsv() {
    static std::string error = Data().EnsureCsv() ? "" : "data set: " + Data().error();
    return error;
}

std::string PrepareSqlite() {
    static std::string error = Data().EnsureSqlite() ? "" : "data set: " + Data().error();
    return error;
}

std::string PreparePostgres() {
    static std::string error = Data().EnsurePostgres() ? "" : Data().error();
    return error;
}

kvbench::PgServer BenchDatabase() {
    kvbench::PgServer s = *Data().postgres();
    s.database = Data().postgresDatabase();
    return s;
}

size_t CountLines(const kvbench::fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    size_t n = 0;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) n += buf[i] == '\n';
        if (!in) break;
    }
    return n;
}

// One timed run of a tool per iteration; `setup` runs untimed before it.
void TimeTool(benchmark::State& state, const std::function<std::string()>& setup, const std::function<ToolRun()>& run,
              const std::function<std::string()>& check) {
    long peakKb = 0;
    for (auto _ : state) {
        if (std::string e = setup(); !e.empty()) return state.SkipWithError(e.c_str());
        ToolRun r = run();
        if (!r.ok) return state.SkipWithError(r.error.c_str());
        state.SetIterationTime(r.seconds);
        peakKb = std::max(peakKb, r.peakKb);
        if (std::string e = check(); !e.empty()) return state.SkipWithError(e.c_str());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Data().rows()));
    state.counters["rows"] = static_cast<double>(Data().rows());
    state.counters["peak_rss_kb"] = static_cast<double>(peakKb);  // the tool's, not ours
}

kvbench::fs::path Scratch(const char* name) { return Data().folder() / (std::to_string(getpid()) + "-" + name); }

std::string ExpectRows(const ToolRun& count) {
    std::string got = count.output;
    while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
    if (!count.ok) return count.error;
    return got == std::to_string(Data().rows()) ? ""
                                                : "imported " + got + " rows, not " + std::to_string(Data().rows());
}

void ImportSqlite(benchmark::State& state) {
    if (std::string e = PrepareCsv(); !e.empty()) return state.SkipWithError(e.c_str());
    kvbench::fs::path db = Scratch("import.db");
    TimeTool(
        state,
        [&] {
            std::error_code ec;
            kvbench::fs::remove(db, ec);
            ToolRun r = kvbench::SqliteExec(db, std::string("create table t ") + kvbench::kTableColumns);
            return r.ok ? std::string() : r.error;
        },
        [&] { return kvbench::SqliteImport(db, Data().csv(), "t"); },
        [&] { return ExpectRows(kvbench::SqliteExec(db, "select count(*) from t", true)); });
    std::error_code ec;
    kvbench::fs::remove(db, ec);
}

void ImportPostgres(benchmark::State& state) {
    if (std::string e = PreparePostgres(); !e.empty()) return state.SkipWithError(e.c_str());
    kvbench::PgServer db = BenchDatabase();
    TimeTool(
        state,
        [&] {
            ToolRun r = kvbench::PgExec(
                db, std::string("drop table if exists t_import; create table t_import ") + kvbench::kTableColumns);
            return r.ok ? std::string() : r.error;
        },
        [&] { return kvbench::PgCopyIn(db, "t_import", Data().csv()); },
        [&] { return ExpectRows(kvbench::PgExec(db, "select count(*) from t_import", true)); });
    kvbench::PgExec(db, "drop table if exists t_import");
}

std::string ExpectLines(const kvbench::fs::path& file) {
    size_t n = CountLines(file);
    return n == Data().rows() ? "" : "exported " + std::to_string(n) + " lines, not " + std::to_string(Data().rows());
}

void ExportSqlite(benchmark::State& state) {
    if (std::string e = PrepareSqlite(); !e.empty()) return state.SkipWithError(e.c_str());
    kvbench::fs::path out = Scratch("export.csv");
    TimeTool(
        state, [] { return std::string(); },
        [&] { return kvbench::SqliteExport(Data().sqliteDb(), "select * from t", out); },
        [&] { return ExpectLines(out); });
    std::error_code ec;
    kvbench::fs::remove(out, ec);
}

void ExportPostgres(benchmark::State& state) {
    if (std::string e = PreparePostgres(); !e.empty()) return state.SkipWithError(e.c_str());
    kvbench::fs::path out = Scratch("export.csv");
    kvbench::PgServer db = BenchDatabase();
    TimeTool(
        state, [] { return std::string(); }, [&] { return kvbench::PgCopyOut(db, "select * from t", out); },
        [&] { return ExpectLines(out); });
    std::error_code ec;
    kvbench::fs::remove(out, ec);
}

// --------------------------------------------------------------- engine side

std::string EngineConnect(bool postgres) {
    // The plain string: KVATTACHDATABASE adds the lazy-fetch options itself.
    return postgres ? Data().PostgresConnect(false) : Data().SqliteConnect(false);
}

int16_t Failed(const char* step, int16_t rc, std::string* error) {
    if (error->empty()) *error = std::string(step) + ": " + std::to_string(rc);
    return rc;
}

// A new cursor stream named `name`, built over `statement` with `access`.
RtHandle BuiltStream(kvbench::Engine& engine, const std::string& name, const char* statement, int16_t kind,
                     uint32_t access, std::string* error) {
    RtHandle stream = 0;
    if (int16_t rc = KVCREATEDATASTREAM(engine.app(), name.c_str(), kStreamCursor, 0, &stream); rc != 0) {
        Failed("create stream", rc, error);
        return 0;
    }
    if (int16_t rc = KVBUILD(stream, statement, kind, "main", static_cast<int32_t>(access), nullptr, nullptr); rc < 0) {
        Failed(name.c_str(), rc, error);
    }
    return stream;
}

// A record of values as a program holds them: one text buffer per column,
// bound to the columns of the stream it goes into (KVBINDCOLUMN).
struct HostRecord {
    static constexpr int kColumns = 8;
    char values[kColumns][256] = {};
    int32_t indicators[kColumns] = {};
    int32_t flags = 0;  // the record's state flags, which KVINSERTRECORD is given
};

// Binds the first `columns` columns of `stream` to `record`: KVINSERTRECORD
// then takes its values from there.
void BindRecord(RtHandle stream, HostRecord* record, int16_t columns, std::string* error) {
    if (error->empty() && columns > HostRecord::kColumns) *error = "more columns than the record holds";
    for (int16_t i = 1; error->empty() && i <= columns; ++i) {
        if (int16_t rc = KVBINDCOLUMN(stream, i, kBindChar, record->values[i - 1], sizeof record->values[0],
                                      &record->indicators[i - 1]);
            rc < 0) {
            Failed("bind", rc, error);
        }
    }
}

// Reads the current record of `from` into `record`, column by column, with the
// value action of KVACTONDATASTREAM, and inserts it into `to` (KVINSERTRECORD).
int16_t CopyRecord(RtHandle from, HostRecord* record, RtHandle to, int16_t columns) {
    for (int16_t i = 1; i <= columns; ++i) {
        char* value = record->values[i - 1];
        value[0] = '\0';
        int16_t rc = KVACTONDATASTREAM(from, KVACT_GET_VALUE, value, nullptr, 0, sizeof record->values[0], i);
        if (rc < 0) return rc;
    }
    return KVINSERTRECORD(to, &record->flags);
}

// One engine import of the CDF file into the empty table t_import: each
// record of the import stream becomes the record of the table stream, which
// inserts it as it is.
std::string EngineImportOnce(kvbench::Engine& engine, int run) {
    std::string tag = std::to_string(run);
    std::string error;
    std::string source = Data().csv().string() + ",cdf,48";
    RtHandle in = BuiltStream(engine, "imp" + tag, source.c_str(), kCursorImport, 0, &error);
    RtHandle out = BuiltStream(engine, "tbl" + tag, "select id, name, amount, qty, d from t_import", kCursorSelect,
                               kAccInsert | kAccBrowse, &error);
    const int16_t n = error.empty() ? KVGETCOLNUM(out, nullptr) : 0;
    if (error.empty() && KVGETCOLNUM(in, nullptr) < n) error = "the file has too few columns";
    if (error.empty()) {
        if (int16_t rc = KVOPEN(out, nullptr); rc < 0 && rc != kEndOfData) Failed("open table", rc, &error);
    }
    HostRecord record;
    BindRecord(out, &record, n, &error);
    size_t rows = 0;
    if (error.empty()) {
        int16_t rc = KVOPEN(in, nullptr);
        for (; rc >= 0; rc = KVFETCH(in, nullptr, 0, 0, kFetchNext)) {
            if (int16_t ins = CopyRecord(in, &record, out, n); ins < 0) {
                Failed("insert", ins, &error);
                break;
            }
            ++rows;
        }
        if (error.empty() && rc != kEndOfData) Failed("import fetch", rc, &error);
    }
    if (error.empty() && !engine.Commit()) error = "commit failed";
    if (out) KVDELETEDATASTREAM(out);
    if (in) KVDELETEDATASTREAM(in);
    if (error.empty() && rows != Data().rows()) error = "imported " + std::to_string(rows) + " records";
    return error;
}

// Whether every column arrived: sums and ranges of the imported table equal
// those of the data set's own.
std::string SameSums(bool postgres, const kvbench::PgServer& pg, const kvbench::fs::path& db) {
    const char* sums = "select count(distinct id), sum(qty), sum(amount), min(d), max(d), sum(length(name)) from ";
    ToolRun got = postgres ? kvbench::PgExec(pg, std::string(sums) + "t_import", true)
                           : kvbench::SqliteExec(db, std::string(sums) + "t_import", true);
    ToolRun want = postgres ? kvbench::PgExec(pg, std::string(sums) + "t", true)
                            : kvbench::SqliteExec(Data().sqliteDb(), std::string(sums) + "t", true);
    if (!got.ok || !want.ok) return got.ok ? want.error : got.error;
    return got.output == want.output ? "" : "the imported rows differ: " + got.output + " against " + want.output;
}

void ImportEngine(benchmark::State& state, bool postgres) {
    if (std::string e = postgres ? PreparePostgres() : PrepareCsv(); !e.empty()) return state.SkipWithError(e.c_str());
    if (!postgres) {
        if (std::string e = PrepareSqlite(); !e.empty()) return state.SkipWithError(e.c_str());
    }
    kvbench::fs::path db = Scratch("engine-import.db");
    kvbench::PgServer pg = postgres ? BenchDatabase() : kvbench::PgServer{};
    const std::string create = std::string("create table t_import ") + kvbench::kTableColumns;
    long peakKb = 0;
    int run = 0;
    std::string label;
    for (auto _ : state) {
        // An empty table in a connection of its own for each run.
        std::string e;
        if (postgres) {
            ToolRun r = kvbench::PgExec(pg, "drop table if exists t_import; " + create);
            if (!r.ok) e = r.error;
        } else {
            std::error_code ec;
            kvbench::fs::remove(db, ec);
            ToolRun r = kvbench::SqliteExec(db, create);
            if (!r.ok) e = r.error;
        }
        if (!e.empty()) return state.SkipWithError(e.c_str());
        auto engine = std::make_unique<kvbench::Engine>();
        std::string connect = postgres
                                  ? pg.OdbcConnect()
                                  : "DRIVER=" + std::string(kvtest::kSqliteDriver) + ";Database=" + db.string() + ";";
        if (!engine->Attach(connect) || !engine->ManualCommit() || !engine->PreparedBatchInserts())
            return state.SkipWithError(engine->error().empty() ? "KVSETDBMODE failed" : engine->error().c_str());
        label = "KVATTACHDATABASE added: " + (engine->addedOptions().empty() ? "nothing" : engine->addedOptions()) +
                "; prepared INSERT in batches (modes 0x1000000, 0x800000)";
        auto start = std::chrono::steady_clock::now();
        e = EngineImportOnce(*engine, ++run);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peakKb = std::max(peakKb, kvbench::PeakRssKb());
        engine.reset();
        if (!e.empty()) return state.SkipWithError(e.c_str());
        e = postgres ? ExpectRows(kvbench::PgExec(pg, "select count(*) from t_import", true))
                     : ExpectRows(kvbench::SqliteExec(db, "select count(*) from t_import", true));
        if (e.empty()) e = SameSums(postgres, pg, db);
        if (!e.empty()) return state.SkipWithError(e.c_str());
    }
    if (postgres) kvbench::PgExec(pg, "drop table if exists t_import");
    std::error_code ec;
    kvbench::fs::remove(db, ec);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Data().rows()));
    state.counters["rows"] = static_cast<double>(Data().rows());
    state.counters["peak_rss_kb"] = static_cast<double>(peakKb);
    state.SetLabel(label);
}

void ExportEngine(benchmark::State& state, bool postgres) {
    if (std::string e = postgres ? PreparePostgres() : PrepareSqlite(); !e.empty())
        return state.SkipWithError(e.c_str());
    kvbench::Engine engine;
    if (!engine.Attach(EngineConnect(postgres))) return state.SkipWithError(engine.error().c_str());
    kvbench::fs::path file = Scratch("engine-export.csv");
    int run = 0;
    for (auto _ : state) {
        std::error_code ec;
        kvbench::fs::remove(file, ec);
        std::string tag = std::to_string(++run);
        std::string error;
        auto start = std::chrono::steady_clock::now();
        RtHandle from = BuiltStream(engine, "sel" + tag, "select * from t", kCursorSelect, 0, &error);
        const int16_t n = error.empty() ? KVGETCOLNUM(from, nullptr) : 0;
        std::string target = file.string() + ",cdf," + std::to_string(n);
        // An export stream takes records to insert into its file.
        RtHandle to = BuiltStream(engine, "exp" + tag, target.c_str(), kCursorExport, kAccInsert, &error);
        if (error.empty()) {
            if (int16_t rc = KVOPEN(to, nullptr); rc < 0 && rc != kEndOfData) Failed("export open", rc, &error);
        }
        HostRecord record;
        BindRecord(to, &record, n, &error);
        if (error.empty()) {
            int16_t rc = KVOPEN(from, nullptr);
            for (; rc >= 0; rc = KVFETCH(from, nullptr, 0, 0, kFetchNext)) {
                if (int16_t w = CopyRecord(from, &record, to, n); w < 0) {
                    Failed("write", w, &error);
                    break;
                }
            }
            if (error.empty() && rc != kEndOfData) Failed("fetch", rc, &error);
        }
        if (error.empty()) {
            if (int16_t rc = KVCLOSE(to); rc < 0) Failed("export close", rc, &error);
        }
        if (to) KVDELETEDATASTREAM(to);
        if (from) KVDELETEDATASTREAM(from);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (error.empty()) error = ExpectLines(file);
        if (!error.empty()) return state.SkipWithError(error.c_str());
    }
    std::error_code ec;
    kvbench::fs::remove(file, ec);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Data().rows()));
    state.counters["rows"] = static_cast<double>(Data().rows());
    state.counters["peak_rss_kb"] = static_cast<double>(kvbench::PeakRssKb());
    state.SetLabel("KVATTACHDATABASE added: " + (engine.addedOptions().empty() ? "nothing" : engine.addedOptions()) +
                   "; " + kvbench::kEngineReadThrough);
}

}  // namespace

int main(int argc, char** argv) {
    // The driver names "SQLite3" and "PostgreSQL" for the engine's
    // connections, once for the process: the driver manager keeps what it
    // read of the driver list.
    kvtest::OdbcSetup odbc;
    for (auto [name, fn] : {std::pair{"CdfImport/SQLite3/sqlite3_import", &ImportSqlite},
                            std::pair{"CdfImport/PostgreSQL/copy", &ImportPostgres},
                            std::pair{"CdfExport/SQLite3/sqlite3_csv", &ExportSqlite},
                            std::pair{"CdfExport/PostgreSQL/copy", &ExportPostgres}})
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("CdfImport/SQLite3/engine", [](benchmark::State& st) { ImportEngine(st, false); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CdfImport/PostgreSQL/engine", [](benchmark::State& st) { ImportEngine(st, true); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CdfExport/SQLite3/engine", [](benchmark::State& st) { ExportEngine(st, false); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CdfExport/PostgreSQL/engine", [](benchmark::State& st) { ExportEngine(st, true); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
