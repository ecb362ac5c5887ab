// Makes the benchmarks' reference data set ahead of a run, so that each
// benchmark process finds it ready: the CSV file and the SQLite database in the
// data folder, and with --postgres the PostgreSQL database on KV_PG_CONNECT.
//
//   kvbench_refdata --dir=DIR [--rows=N] [--postgres]
//
// N defaults to KV_BENCH_ROWS, else 1,000,000. Prints the paths and how long
// each part took.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "refdata.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: kvbench_refdata --dir=DIR [--rows=N] [--postgres]\n");
    return 2;
}

template <class F>
bool Timed(const char* what, F&& f) {
    auto start = std::chrono::steady_clock::now();
    bool ok = f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-22s %s (%.2f s)\n", what, ok ? "ready" : "FAILED", s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    bool postgres = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--dir=", 6) == 0)
            dir = a + 6;
        else if (std::strncmp(a, "--rows=", 7) == 0)
            setenv(kvbench::kRowsVariable, a + 7, 1);
        else if (std::strcmp(a, "--postgres") == 0)
            postgres = true;
        else
            return Usage();
    }
    if (dir.empty()) return Usage();
    setenv(kvbench::kDataVariable, dir.c_str(), 1);
    kvbench::RefData data(kvbench::RowsFromEnv());
    std::printf("reference data set: %zu rows in %s\n", data.rows(), data.folder().c_str());
    bool ok = Timed("CSV", [&] { return data.EnsureCsv(); }) && Timed("SQLite", [&] { return data.EnsureSqlite(); });
    if (ok && postgres) ok = Timed("PostgreSQL", [&] { return data.EnsurePostgres(); });
    if (!ok) std::fprintf(stderr, "kvbench_refdata: %s\n", data.error().c_str());
    return ok ? 0 : 1;
}
