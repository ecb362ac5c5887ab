// Throughput of dBASE export and import through the KVUTL30 exports: a table
// of 1,000,000 records "id,name,amount,qty,date" written and read back, in
// MB/s of the table file (target for reading: at least 80 MB/s).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kvtest/env.h"
#include "kvutl/impexp.h"

namespace {

// KV_BENCH_ROWS (tools/bench) sets the number of records.
const int kRecords = [] {
    const char* s = std::getenv("KV_BENCH_ROWS");
    // An unset, non-numeric, zero or negative value falls back to 1,000,000, since atoi returns 0
    // for text that isn't a number.
    return s && std::atoi(s) > 0 ? std::atoi(s) : 1000000;
}();

// The members initialise in this order, each from the one before it. The exports are given base,
// without the extension, while file names the table on disk for size and existence checks.
struct Table {
    kvtest::TempDir dir{"kvbench"};
    std::string base = (dir.path() / "bench").string();
    std::string file = base + ".DBF";
};

// Created on first use and shared, so the read benchmark can use the table the write benchmark
// left behind.
Table& SharedTable() {
    static Table table;
    return table;
}

// Exports kRecords records and returns true only if opening, every record write and the close
// succeed. The contents depend only on the record index, so each call writes the same data.
bool WriteTable(const std::string& base) {
    ImpExpHandle h = 0;
    if (CEXP_OPEN(base.c_str(), &h, IMPEXP_DBF, nullptr)) return false;
    CEXP_DESCRIBECOL(h, 1, "id", nullptr, IMP_SQL_INTEGER, 10, 0, 0);
    CEXP_DESCRIBECOL(h, 2, "name", nullptr, IMP_SQL_CHAR, 20, 0, 1);
    CEXP_DESCRIBECOL(h, 3, "amount", nullptr, IMP_SQL_NUMERIC, 12, 2, 1);
    CEXP_DESCRIBECOL(h, 4, "qty", nullptr, IMP_SQL_INTEGER, 6, 0, 1);
    CEXP_DESCRIBECOL(h, 5, "date", nullptr, IMP_SQL_DATE, 10, 0, 1);
    char id[16], name[24], amount[24], qty[12], date[12];
    for (int i = 0; i < kRecords; ++i) {
        int n1 = std::snprintf(id, sizeof id, "%d", i + 1);
        int n2 = std::snprintf(name, sizeof name, "customer %d", i % 99991);
        int n3 = std::snprintf(amount, sizeof amount, "%d.%02d", i % 100000, i % 100);
        int n4 = std::snprintf(qty, sizeof qty, "%d", i % 1000);
        // Days stop at 28, so the date is valid in every month; i = 12345 gives "2005-10-26".
        int n5 = std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1990 + i % 30, 1 + i % 12, 1 + i % 28);
        CEXP_PUTDATA(h, 1, id, static_cast<uint16_t>(n1), 0, 0);
        CEXP_PUTDATA(h, 2, name, static_cast<uint16_t>(n2), 0, 0);
        CEXP_PUTDATA(h, 3, amount, static_cast<uint16_t>(n3), 0, 0);
        CEXP_PUTDATA(h, 4, qty, static_cast<uint16_t>(n4), 0, 0);
        CEXP_PUTDATA(h, 5, date, static_cast<uint16_t>(n5), 0, 0);
        if (CEXP_WRITE(h)) return false;
    }
    // A failing close counts as a failed export too.
    return CIMPEXP_CLOSE(h) == 0;
}

void BM_DbfWrite(benchmark::State& state) {
    Table& table = SharedTable();
    for (auto _ : state) {
        if (!WriteTable(table.base)) state.SkipWithError("export failed");
    }
    // The rate is based on the finished file's size, so it is taken after the loop.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(table.file)));
}

void BM_DbfRead(benchmark::State& state) {
    Table& table = SharedTable();
    // When only the read benchmark is selected, the table is made here, before timing starts.
    if (!std::filesystem::exists(table.file) && !WriteTable(table.base)) {
        state.SkipWithError("export failed");
        return;
    }
    char buf[64];
    for (auto _ : state) {
        ImpExpHandle h = 0;
        if (CIMP_OPEN(table.base.c_str(), &h, IMPEXP_DBF, nullptr)) {
            state.SkipWithError("import failed");
            break;
        }
        int16_t percent = 0;
        int64_t bytes = 0;
        int records = 0;
        // Any nonzero result ends the loop, whether end of data or an error; the record count
        // below tells a short read from a full one.
        while (CIMP_FETCH(h, &percent) == 0) {
            for (uint16_t c = 1; c <= 5; ++c) {
                uint16_t length = 0;
                int16_t null = 0;
                CIMP_GETDATA(h, c, buf, sizeof buf, &length, 0, &null);
                // Uses each fetched length, but the reported rate comes from the file size, not
                // from this sum.
                bytes += length;
            }
            ++records;
        }
        CIMPEXP_CLOSE(h);
        benchmark::DoNotOptimize(bytes);
        if (records != kRecords) state.SkipWithError("wrong record count");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(table.file)));
}

}  // namespace

// Registered before the read benchmark, which then finds the table already written. Iterations are
// fixed because each one handles the whole table.
BENCHMARK(BM_DbfWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DbfRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
