// CDF (comma-delimited) import and export of the reference data set (N rows
// from KV_BENCH_ROWS) by the databases' own tools: `sqlite3 .import` and
// `sqlite3 -csv`, PostgreSQL COPY FROM STDIN and COPY TO STDOUT through psql.
// They are the peers of the engine's CDF import and export, whose cases join
// under the same names with the side "engine" (see main); tools/bench prints
// each beside its peer with the ratio. Each time is the tool's whole run, from
// start to exit, into an empty table (or a new file).
//
//   bench_cdf [benchmark flags]     (PostgreSQL cases need KV_PG_CONNECT)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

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
void TimeTool(benchmark::State& state, const std::function<std::string()>& setup,
              const std::function<ToolRun()>& run, const std::function<std::string()>& check) {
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
    return got == std::to_string(Data().rows()) ? "" : "imported " + got + " rows, not " + std::to_string(Data().rows());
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
            ToolRun r = kvbench::PgExec(db, std::string("drop table if exists t_import; create table t_import ") +
                                                kvbench::kTableColumns);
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

}  // namespace

int main(int argc, char** argv) {
    for (auto [name, fn] : {std::pair{"CdfImport/SQLite3/sqlite3_import", &ImportSqlite},
                            std::pair{"CdfImport/PostgreSQL/copy", &ImportPostgres},
                            std::pair{"CdfExport/SQLite3/sqlite3_csv", &ExportSqlite},
                            std::pair{"CdfExport/PostgreSQL/copy", &ExportPostgres}})
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);

    // Engine side. The engine's CDF import (CDF file -> table t of an empty
    // database, SQLite3 and PostgreSQL ODBC) and export (select * from t -> CDF
    // file) register here as "CdfImport/<driver>/engine" and
    // "CdfExport/<driver>/engine", timed with SetIterationTime like the tools.

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
