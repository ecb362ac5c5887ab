// Tracing headless: 32,000 trace lines at level 6 through KVTRACESHOW into the
// application's debug window and its line store, against writing the same
// lines to a plain file, one write per line as the project log writes them.
// One iteration is one application: it connects and opens its window with a
// first line (not timed), traces the lines (the store keeps at most 32,000
// records; the banner and the first line take two, so the last lines are
// dropped) and disconnects (not timed).
//
//   bench_trace [benchmark flags]
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_engine.h"
#include "debug_window.h"
#include "kvlib/trace.h"
#include "win/user.h"

namespace {

constexpr int kLines = 32000;
constexpr int16_t kLevel = 6;

// Lines like a traced cursor's, each short enough for one record.
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        out.reserve(kLines);
        for (int i = 0; i < kLines; ++i) out.push_back("Fetch record " + std::to_string(i) + " of ORDERS");
        return out;
    }();
    return lines;
}

void TraceWindow(benchmark::State& state) {
    win::UseDisplay(false);
    const auto& lines = Lines();
    int32_t records = 0;
    for (auto _ : state) {
        // The application and its window (fonts, the store file) are made
        // outside the timing: the figure is the lines'.
        state.PauseTiming();
        auto engine = std::make_unique<kvbench::Engine>();
        if (!engine->error().empty()) return state.SkipWithError(engine->error().c_str());
        KVSETTRACELEVEL(engine->app(), 0, nullptr, kLevel);
        KVTRACESHOW(engine->app(), "start", nullptr, kLevel);
        state.ResumeTiming();
        for (const std::string& line : lines) KVTRACESHOW(engine->app(), line.c_str(), nullptr, kLevel);
        state.PauseTiming();
        CTraceWindow* w = AppTraceWindow(*RtAppFromHandle(engine->app()));
        if (!w) return state.SkipWithError("no debug window");
        records = w->recordCount;
        if (records > kTraceMaxRecords) return state.SkipWithError("the store holds more than 32,000 records");
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = kLines;
    state.counters["records"] = records;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines);
}

void PlainFile(benchmark::State& state) {
    const auto& lines = Lines();
    kvtest::TempDir dir{"kvbtrace"};
    std::string path = (dir.path() / "plain.log").string();
    for (auto _ : state) {
        std::ofstream out(path, std::ios::out | std::ios::trunc);
        for (const std::string& line : lines) out << line << "\r\n" << std::flush;
    }
    state.counters["lines"] = kLines;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines);
}

}  // namespace

BENCHMARK(TraceWindow)->Name("Trace/headless/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainFile)->Name("Trace/headless/plain_file")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
