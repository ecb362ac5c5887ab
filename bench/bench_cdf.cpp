// CDF (comma-delimited) import and export of the reference data set (N rows
// from KV_BENCH_ROWS) through the cursor engine, beside the databases' own
// tools: `sqlite3 .import` and `sqlite3 -csv`, PostgreSQL COPY FROM STDIN and
// COPY TO STDOUT through psql. tools/bench prints each beside its peer with the
// ratio. A tool's time is its whole run, from start to exit; the engine's is
// from building its cursors to the last row written (and committed). Each
// import goes into an empty table, each export into a new file.
//
// The engine imports as a program would: an import cursor over the file and a
// select cursor over the table with insert access whose columns read the
// import cursor's (bound port to port), one generated INSERT per record (held back and sent in batches of many rows),
// in one transaction. It exports with a select cursor over the table and an export cursor over the file, one record
// written per row.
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
#include "cursor_changes.h"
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

std::string Failed(const char* step, int16_t rc) { return std::string(step) + ": " + std::to_string(rc); }

// What a form does between the two cursors: a row of visual columns that the
// table cursor reads its values from (bound port to port), each read taking
// the import cursor's current record.
class ImportRow : public CRecordObject {
public:
    ImportRow(CSqlCursor* source, int16_t columns) : source_(source) {
        SetTypeText("OCg");
        kindCode = 16;
        for (int16_t i = 1; i <= columns; ++i) {
            auto* c = new CVisualColumn(this, i);
            c->SetName(("C" + std::to_string(i)).c_str());
            AddColumn(c);
        }
    }
    void Destroy() override {
        Cleanup();
        delete this;
    }
    void Dump(std::ostream*, int16_t) override {}
    int16_t GetPortRowMode(int16_t) override { return kRowModeSingle; }
    int16_t ShowColumn(CColumn*) override { return 0; }
    int16_t ReadColumn(CColumn* column) override {
        const char* v = source_->GetColumn(column->columnNumber)->GetValue(false);
        return column->SetValue(v ? v : "", 0);
    }

private:
    CSqlCursor* source_;
};

// One engine import of the CDF file into the empty table t_import.
std::string EngineImportOnce(kvbench::Engine& engine, int run, bool prepared) {
    std::string tag = std::to_string(run);
    CSqlCursor* in = engine.NewCursor(("imp" + tag).c_str());
    CSqlCursor* out = engine.NewCursor(("tbl" + tag).c_str());
    if (!in || !out) return "no cursor";
    std::string error;
    std::string source = Data().csv().string() + ",cdf,48";
    int16_t rc = in->BuildCursor(source.c_str(), kCursorImport, "main", 0, nullptr, nullptr);
    if (rc < 0) error = Failed("import cursor", rc);
    if (error.empty()) {
        rc = out->BuildCursor("select id, name, amount, qty, d from t_import", kCursorSelect, "main",
                              kAccInsert | kAccBrowse, nullptr, nullptr);
        if (rc < 0) error = Failed("table cursor", rc);
    }
    if (error.empty() && in->GetColumnCount() < out->GetColumnCount()) error = "the file has too few columns";
    ImportRow* row = error.empty() ? new ImportRow(in, out->GetColumnCount()) : nullptr;
    if (row) row->owner = out->owner;
    for (int16_t i = 1; row && error.empty() && i <= out->GetColumnCount(); ++i) {
        rc = CRecordObject::BindInOut(out->GetColumn(i), row->GetColumn(i), kPortIn, kPortOut, out);
        if (rc < 0) error = Failed("bind", rc);
    }
    if (error.empty()) {
        rc = out->Open(nullptr, nullptr);
        if (rc < 0 && rc != kEndOfData) error = Failed("open table", rc);
    }
    if (error.empty() && prepared) out->capabilities |= kCapParameters;
    size_t rows = 0;
    if (error.empty()) {
        for (rc = in->Open(nullptr, nullptr); rc >= 0; rc = in->Fetch(nullptr, nullptr, 0, kFetchNext)) {
            if (int16_t ins = CursorAct(*out, KVACT_INSERT, nullptr, nullptr, 0, 0); ins < 0) {
                error = Failed("insert", ins);
                break;
            }
            ++rows;
        }
        if (error.empty() && rc != kEndOfData) error = Failed("import fetch", rc);
    }
    if (error.empty() && !engine.Commit()) error = "commit failed";
    if (row) {
        for (int16_t i = 1; i <= row->columnCount; ++i) {
            CColumn* col = row->GetColumn(i);
            for (int16_t p = 0; p < kPortCount; ++p) {
                if (col->ports[p]) CRecordObject::UnbindPort(col, p, row);
            }
        }
        row->Destroy();
    }
    engine.Delete(out);
    engine.Delete(in);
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
        if (!engine->Attach(connect) || !engine->ManualCommit() || !engine->BatchInserts())
            return state.SkipWithError(engine->error().empty() ? "KVSETDBMODE failed" : engine->error().c_str());
        label = "KVATTACHDATABASE added: " + (engine->addedOptions().empty() ? "nothing" : engine->addedOptions()) +
                "; prepared INSERT in batches (mode 0x800000)";
        auto start = std::chrono::steady_clock::now();
        e = EngineImportOnce(*engine, ++run, /*prepared=*/true);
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
        CSqlCursor* from = engine.NewCursor(("sel" + tag).c_str());
        CSqlCursor* to = engine.NewCursor(("exp" + tag).c_str());
        if (!from || !to) return state.SkipWithError("no cursor");
        int16_t rc = from->BuildCursor("select * from t", kCursorSelect, "main", 0, nullptr, nullptr);
        if (rc < 0) error = Failed("select cursor", rc);
        std::string target = file.string() + ",cdf," + std::to_string(from->GetColumnCount());
        // An export cursor takes rows to insert into its file.
        if (error.empty()) rc = to->BuildCursor(target.c_str(), kCursorExport, "main", kAccInsert, nullptr, nullptr);
        if (error.empty() && rc < 0) error = Failed("export cursor", rc);
        if (error.empty() && (rc = to->Open(nullptr, nullptr)) < 0 && rc != kEndOfData) {
            error = Failed("export open", rc);
        }
        const int16_t n = from->GetColumnCount();
        if (error.empty()) {
            for (rc = from->Open(nullptr, nullptr); rc >= 0; rc = from->Fetch(nullptr, nullptr, 0, kFetchNext)) {
                for (int16_t i = 1; i <= n; ++i) {
                    const char* v = from->GetColumn(i)->GetValue(false);
                    to->GetColumn(i)->SetValue(v ? v : "", 0);
                }
                bool written = false;
                if (int16_t w = to->WriteExportRecord(&written); w < 0 || !written) {
                    error = Failed("write", w);
                    break;
                }
            }
            if (error.empty() && rc != kEndOfData) error = Failed("fetch", rc);
        }
        if (error.empty() && (rc = to->Close()) < 0) error = Failed("export close", rc);
        engine.Delete(to);
        engine.Delete(from);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (error.empty()) error = ExpectLines(file);
        if (!error.empty()) return state.SkipWithError(error.c_str());
    }
    std::error_code ec;
    kvbench::fs::remove(file, ec);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Data().rows()));
    state.counters["rows"] = static_cast<double>(Data().rows());
    state.counters["peak_rss_kb"] = static_cast<double>(kvbench::PeakRssKb());
    state.SetLabel("KVATTACHDATABASE added: " + (engine.addedOptions().empty() ? "nothing" : engine.addedOptions()));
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
