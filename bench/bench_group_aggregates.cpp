// Group aggregates of a cursor on SQLite3 ODBC: a grouped cursor over a sales
// table of N rows (KV_BENCH_ROWS, default 1,000,000; 16 regions) with Min and
// Max columns per region against the same cursor with Sum, Count and Avg
// columns. One iteration builds and opens the cursor and reads it to the end;
// the Min and Max values of every region are then checked against SQL's
// MIN and MAX per region (outside the timing). The cursor is driven through
// the exports, as programs drive it.
//
//   bench_group_aggregates [benchmark flags]
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <string>

#include "bench_engine.h"  // the ODBC headers beside the window system's types
#include "kvlib/bindings.h"
#include "kvtest/odbc.h"
#include "refdata.h"

namespace {

constexpr const char* kSelect = "select id, region, amount, price from sales order by region, id";
constexpr const char* kGroups = "{region}";
constexpr const char* kExtremes = "{Min(1,amount),MinA},{Max(1,amount),MaxA},{Min(1,price),MinP},{Max(1,price),MaxP}";
constexpr const char* kTotals = "{Sum(1,amount),SumA},{Count(1,amount),CntA},{Avg(1,amount),AvgA},{Sum(1,price),SumP}";

// The sales table, made once per process in a database of its own, and SQL's
// extremes per region as "minA maxA minP maxP".
struct SalesDb {
    SalesDb() {
        rows = kvbench::RowsFromEnv();
        connect = "DRIVER=" + std::string(kvtest::kSqliteDriver) + ";Database=" + db.path().string() + ";";
        kvtest::OdbcConnection c(connect);
        if (!c.connected()) {
            error = "connect to " + connect + " failed";
            return;
        }
        std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                           std::to_string(rows) +
                           ") INSERT INTO sales SELECT i, 'R' || (i * 7 % 16), i * 7919 % 100003, "
                           "(i * 104729 % 1000003) / 100.0 FROM n";
        if (!c.Exec("CREATE TABLE sales (id INTEGER PRIMARY KEY, region VARCHAR(8), amount INTEGER, "
                    "price NUMERIC(12,2))") ||
            !c.Exec(fill)) {
            error = "the sales table could not be made";
            return;
        }
        for (const kvtest::Row& r : c.Query("SELECT region, MIN(amount), MAX(amount), MIN(price), MAX(price) "
                                            "FROM sales GROUP BY region")) {
            expected[r[0].value_or("")] = {std::stod(r[1].value_or("0")), std::stod(r[2].value_or("0")),
                                           std::stod(r[3].value_or("0")), std::stod(r[4].value_or("0"))};
        }
    }

    kvtest::SqliteDb db{"sales.db"};
    size_t rows = 0;
    std::string connect;
    std::string error;
    std::map<std::string, std::array<double, 4>> expected;
};

SalesDb& Sales() {
    static SalesDb sales;
    return sales;
}

// A column's value as a program reads it: the value action of KVACTONDATASTREAM.
std::string Text(RtHandle stream, int16_t column) {
    char value[64] = "";
    KVACTONDATASTREAM(stream, KVACT_GET_VALUE, value, nullptr, 0, sizeof value, column);
    return value;
}

double Number(RtHandle stream, const char* column) {
    int16_t n = KVGETCOLNUM(stream, column);
    std::string v = n > 0 ? Text(stream, n) : "";
    return v.empty() ? -1 : std::stod(v);
}

// Builds, opens and reads the grouped cursor with `exprText` through the
// exports; the rows read, or a negative code. With `seen` it takes the four
// values of its columns 5 to 8 at the last row of every region.
int64_t ReadGrouped(kvbench::Engine& engine, const std::string& name, const char* exprText,
                    std::map<std::string, std::array<double, 4>>* seen) {
    RtHandle c = 0;
    if (KVCREATEDATASTREAM(engine.app(), name.c_str(), kStreamCursor, 0, &c) != 0) return -1;
    int16_t rc = KVBUILD(c, kSelect, kCursorSelect, "main", kAccBrowse, exprText, kGroups);
    if (rc >= 0) rc = KVOPEN(c, nullptr);
    if (rc < 0) {
        KVDELETEDATASTREAM(c);
        return rc;
    }
    int64_t read = 1;
    std::string region = seen ? Text(c, 2) : "";
    for (;;) {
        std::array<double, 4> values{};
        if (seen) values = {Number(c, "MinA"), Number(c, "MaxA"), Number(c, "MinP"), Number(c, "MaxP")};
        rc = KVFETCH(c, nullptr, 0, 0, kFetchNext);
        if (seen) {
            std::string next = rc == 0 ? Text(c, 2) : "";
            if (next != region) (*seen)[region] = values;
            region = next;
        }
        if (rc != 0) break;
        ++read;
    }
    KVDELETEDATASTREAM(c);
    return rc == kEndOfData ? read : rc;
}

void GroupedCursor(benchmark::State& state, const char* exprText, bool check) {
    if (!Sales().error.empty()) return state.SkipWithError(Sales().error.c_str());
    kvbench::Engine engine;
    if (!engine.Attach(Sales().connect)) return state.SkipWithError(engine.error().c_str());
    int serial = 0;
    int64_t read = 0;
    for (auto _ : state) {
        read = ReadGrouped(engine, "g" + std::to_string(++serial), exprText, nullptr);
        if (read < 0) return state.SkipWithError(("grouped cursor: " + std::to_string(read)).c_str());
    }
    if (check) {
        std::map<std::string, std::array<double, 4>> seen;
        if (ReadGrouped(engine, "check", exprText, &seen) < 0 || seen != Sales().expected) {
            return state.SkipWithError("Min/Max differ from SQL's MIN/MAX per region");
        }
    }
    state.counters["rows"] = static_cast<double>(Sales().rows);
    state.counters["rows_read"] = static_cast<double>(read);
    state.counters["peak_rss_kb"] = static_cast<double>(kvbench::PeakRssKb());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Sales().rows));
}

void MinMax(benchmark::State& state) { GroupedCursor(state, kExtremes, true); }
void SumCountAvg(benchmark::State& state) { GroupedCursor(state, kTotals, false); }

}  // namespace

BENCHMARK(MinMax)->Name("GroupAggregates/sqlite/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SumCountAvg)->Name("GroupAggregates/sqlite/sum_count_avg")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
