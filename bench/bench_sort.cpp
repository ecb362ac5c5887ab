// Sort files against GNU sort: N deterministic records "id,name,amount,qty,date"
// sorted on the name through the SRT exports, then the same data sorted by
// `LC_ALL=C sort -t, -k2,2 --parallel=1`, once with as much memory (-S) as the
// sort package held at its peak and once with 32 MB. Both orders are total (ties on
// the name fall back to the whole line, as GNU sort's last-resort compare does),
// so the two outputs must match line for line.
//
//   bench_sort [--records=N] [benchmark flags]      (N defaults to KV_BENCH_ROWS, else 1000000)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "kvutl/sortfile.h"
#include "refdata.h"

namespace {

size_t g_records = 1000000;

struct Figures {
    double seconds = 0;
    long peakKb = 0;
    uint64_t hash = 0;
};
Figures g_srt, g_gnu;

// What the sort package holds at its peak: the heap in use, sampled from the
// compare procedure during an untimed sort, less what was in use before it.
long g_sortOwnKb = 0;
bool g_sampling = false;
size_t g_heapBase = 0, g_heapPeak = 0;
unsigned g_compares = 0;
size_t HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
void SampleHeap() {
    if (g_sampling && (++g_compares & 1023) == 0) g_heapPeak = std::max(g_heapPeak, HeapInUse());
}

// One record, the same for the same i on every run.
size_t MakeRecord(uint64_t i, char* out) {
    uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ull;
    auto next = [&x] {
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 32;
        return x;
    };
    char* p = kvbench::PutUnsigned(out, i + 1);
    *p++ = ',';
    int len = 5 + static_cast<int>(next() % 8);
    *p++ = static_cast<char>('A' + next() % 26);
    for (int k = 1; k < len; ++k) *p++ = static_cast<char>('a' + next() % 26);
    uint64_t r = next();
    *p++ = ',';
    p = kvbench::PutUnsigned(p, r % 100000);
    *p++ = '.';
    p = kvbench::PutUnsigned(p, (r >> 20) % 100, 2);
    *p++ = ',';
    p = kvbench::PutUnsigned(p, (r >> 30) % 500);
    std::memcpy(p, ",2023-", 6);
    p = kvbench::PutUnsigned(p + 6, 1 + (r >> 40) % 12, 2);
    *p++ = '-';
    p = kvbench::PutUnsigned(p, 1 + (r >> 50) % 28, 2);
    return static_cast<size_t>(p - out);
}

// The name field: from after the first comma up to the next one.
const char* NameStart(const char* p, const char* end) {
    while (p < end && *p != ',') ++p;
    return p < end ? p + 1 : end;
}

// Variable-length records: the pointers address the length word. The names are
// compared as GNU sort compares -k2,2 in the C locale, then the whole lines.
int16_t CompareNames(const void* a, const void* b, void*) {
    SampleHeap();
    uint16_t la, lb;
    std::memcpy(&la, a, 2);
    std::memcpy(&lb, b, 2);
    const char* ra = static_cast<const char*>(a) + 2;
    const char* rb = static_cast<const char*>(b) + 2;
    const char *ea = ra + la, *eb = rb + lb;
    const char* pa = NameStart(ra, ea);
    const char* pb = NameStart(rb, eb);
    for (;; ++pa, ++pb) {
        bool endA = pa == ea || *pa == ',', endB = pb == eb || *pb == ',';
        if (endA || endB) {
            if (endA != endB) return endA ? -1 : 1;
            break;
        }
        if (*pa != *pb) return static_cast<unsigned char>(*pa) < static_cast<unsigned char>(*pb) ? -1 : 1;
    }
    int c = std::string_view(ra, la).compare(std::string_view(rb, lb));
    return static_cast<int16_t>(c < 0 ? -1 : c > 0);
}

uint64_t HashLine(uint64_t h, std::string_view line) {
    for (unsigned char c : line) h = (h ^ c) * 0x100000001B3ull;
    return (h ^ '\n') * 0x100000001B3ull;
}

long PeakRssKb(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_maxrss;
}

void BM_GenerateOnly(benchmark::State& state) {
    char buf[128];
    for (auto _ : state) {
        size_t total = 0;
        for (size_t i = 0; i < g_records; ++i) total += MakeRecord(i, buf);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * g_records));
}

// One sort of the records through the SRT exports: "" or what failed. Its
// output's hash and the package's peak memory are kept.
std::string SortOnce(uint64_t* hashOut, bool measure) {
    SRTASSIGN("");
    static char buf[kSrtMaxVariableRecord];
    g_sampling = measure;
    g_heapBase = g_heapPeak = HeapInUse();
    SrtHandle h = nullptr;
    SrtOpenDesc desc{nullptr, 0, 100, CompareNames};
    if (SRTALLOC(&h) != kSrtOk || SRTOPEN(h, &desc, 0) != kSrtOk) return "SRTALLOC/SRTOPEN failed";
    for (size_t i = 0; i < g_records; ++i) {
        size_t n = MakeRecord(i, buf);
        if (SRTWRITE(h, buf, static_cast<uint16_t>(n)) != kSrtOk) return "SRTWRITE failed";
    }
    if (SrtStatus rc = SRTREWIND(h, 0); rc != kSrtOk) return "SRTREWIND failed: " + std::to_string(rc);
    uint64_t hash = 0xCBF29CE484222325ull;
    size_t got = 0;
    uint16_t n = 0;
    for (SrtStatus rc; (rc = SRTREAD(h, buf, sizeof buf, &n)) == kSrtOk; ++got) hash = HashLine(hash, {buf, n});
    if (measure) {
        g_heapPeak = std::max(g_heapPeak, HeapInUse());
        g_sortOwnKb = std::max(1L, static_cast<long>((g_heapPeak - g_heapBase + 1023) / 1024));
        g_sampling = false;
    }
    SRTFREE(h);
    if (got != g_records) return "records lost";
    *hashOut = hash;
    return "";
}

void BM_SrtSortNames(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        uint64_t hash = 0;
        if (std::string e = SortOnce(&hash, false); !e.empty()) return state.SkipWithError(e.c_str());
        g_srt.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_srt.hash = hash;
    }
    g_srt.peakKb = PeakRssKb(RUSAGE_SELF);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * g_records));
    state.counters["peak_rss_kb"] = static_cast<double>(g_srt.peakKb);
}

// GNU sort with the memory (-S) given, or, when `memory` is empty, with what
// the sort package held at its peak in the run before.
void GnuSortNames(benchmark::State& state, std::string memory) {
    if (memory.empty()) {
        // Run alone (tools/bench runs each case in a process of its own), the
        // package's memory is measured first with a sort of its own.
        uint64_t hash = 0;
        if (g_sortOwnKb == 0) {
            if (std::string e = SortOnce(&hash, true); !e.empty()) return state.SkipWithError(e.c_str());
        }
        memory = std::to_string(g_sortOwnKb) + "K";
    }
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("bench_sort_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path in = dir / "records.csv", out = dir / "sorted.csv";
    {
        std::ofstream f(in, std::ios::binary);
        char buf[128];
        for (size_t i = 0; i < g_records; ++i) {
            size_t n = MakeRecord(i, buf);
            buf[n] = '\n';
            f.write(buf, static_cast<std::streamsize>(n + 1));
        }
    }
    std::string cmd = "LC_ALL=C sort -t, -k2,2 -S " + memory + " --parallel=1 -T '" + dir.string() + "' -o '" +
                      out.string() + "' '" + in.string() + "'";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("sort failed");
            break;
        }
        g_gnu.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::ifstream f(out, std::ios::binary);
    uint64_t hash = 0xCBF29CE484222325ull;
    for (std::string line; std::getline(f, line);) hash = HashLine(hash, line);
    g_gnu.hash = hash;
    g_gnu.peakKb = PeakRssKb(RUSAGE_CHILDREN);
    fs::remove_all(dir);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * g_records));
    state.counters["peak_rss_kb"] = static_cast<double>(g_gnu.peakKb);
    state.SetLabel("-S " + memory);
}
void BM_GnuSortNames(benchmark::State& state) { GnuSortNames(state, "32M"); }
void BM_GnuSortNamesEqualMemory(benchmark::State& state) { GnuSortNames(state, ""); }

}  // namespace

// The sort runs first, so that its peak memory is not the file writer's.
BENCHMARK(BM_SrtSortNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// GNU sort with the package's memory before the one with 32 MB, so that the
// peak of the children is its own.
BENCHMARK(BM_GnuSortNamesEqualMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GnuSortNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_GenerateOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    // KV_BENCH_ROWS (tools/bench) sets the number of records; --records wins.
    if (const char* s = std::getenv("KV_BENCH_ROWS"); s && std::strtoull(s, nullptr, 10) > 0)
        g_records = std::strtoull(s, nullptr, 10);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) {
            g_records = std::strtoull(argv[i] + 10, nullptr, 10);
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc, --i;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_srt.seconds > 0 && g_gnu.seconds > 0) {
        double srt = static_cast<double>(g_records) / g_srt.seconds,
               gnu = static_cast<double>(g_records) / g_gnu.seconds;
        std::printf("\nrecords: %zu\n", g_records);
        std::printf("SRT sort:  %10.0f records/s  peak RSS %ld KB (whole process)\n", srt, g_srt.peakKb);
        std::printf("GNU sort:  %10.0f records/s  peak RSS %ld KB (sort process)\n", gnu, g_gnu.peakKb);
        std::printf("throughput SRT / GNU: %.2f\n", srt / gnu);
        std::printf("outputs identical: %s\n", g_srt.hash == g_gnu.hash ? "yes" : "NO");
    }
    return 0;
}
