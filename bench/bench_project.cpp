// Project files of the property-set store: loading and saving a project of
// 10,000 objects (a Folder, 100 Forms of 99 controls with a few values each)
// against plain sequential reads and writes of the same bytes in 8192-byte
// calls, which are the floor of the store's design: a load reads the project,
// writes the work file and reads it; a save writes the work file, reads it and
// writes the project.
//
//   bench_project [--forms=N] [benchmark flags]   (N: 100, fewer when KV_BENCH_ROWS is small)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvprs/prs.h"

namespace {

namespace fs = std::filesystem;

// With the default 100 forms this gives 1 folder + 100 forms + 9,900 controls = 10,001 objects
// created by MakeProject.
constexpr int kControlsPerForm = 99;
constexpr size_t kBlock = 8192;
// Settled by main before a benchmark runs. KV_BENCH_ROWS / 1000 is held to 2..100, so 20000 rows
// give 20 forms and 500 rows give 2; a --forms=N flag then replaces that value as given.
int g_forms = 100;
// Stays empty until MakeProject has built the project, so it doubles as the "already made" flag.
std::string g_project;
// Filled in by MakeProject, so a benchmark has to call that before it uses the handle.
RtHandle g_app = 0;

// The project, written once per process.
void MakeProject() {
    if (!g_project.empty()) return;
    int32_t version = 0;
    KVCONNECT(&g_app, &version);
    HPRS set = 0;
    PRSALLOCHANDLE(g_app, "Bench", &set);
    PrsObPtr project = nullptr, root = nullptr;
    PRSBUILD(set, nullptr, 0, 0, 0x28, 0, 0, &project);
    PRSGETOBJECT(project, 4, &root);
    PrsObPtr folder = nullptr;
    PRSCREATEOBJECT(root, "Sales", 0x2400, nullptr, 0, nullptr, &folder);
    for (int f = 0; f < g_forms; ++f) {
        PrsObPtr form = nullptr;
        PRSCREATEOBJECT(folder, nullptr, 0x3C00, nullptr, 0, nullptr, &form);
        for (int c = 0; c < kControlsPerForm; ++c) {
            PrsObPtr control = nullptr;
            // Controls 0, 3, 6 and so on get 0x6088 and the rest 0x6050: 33 and 66 of the 99 on a
            // form.
            PRSCREATEOBJECT(form, nullptr, c % 3 ? 0x6050 : 0x6088, nullptr, 0x0018, nullptr, &control);
            std::string caption = "Field " + std::to_string(f) + "." + std::to_string(c);
            PRSSETPROPERTY(control, -1, 0, "Caption", 2, caption.c_str());
            int16_t tab = static_cast<int16_t>(c);
            // The value is passed by address as an int16_t, while Caption above passes its text
            // pointer.
            PRSSETPROPERTY(control, -1, 0, "TabIndex", 0, &tab);
        }
    }
    // Built from the current directory, which main has already moved to the run's temporary
    // folder. It is assigned before the close below because that call takes the path's text.
    g_project = (fs::current_path() / "bench.vtp").string();
    PRSCLOSE(set, 8824, reinterpret_cast<intptr_t>(g_project.c_str()));
    PRSCLOSE(set, 8822, 0);
    PRSFREEHANDLE(set);
}

// Needs the path from MakeProject; on an empty path file_size throws.
size_t FileSize() { return static_cast<size_t>(fs::file_size(g_project)); }

// The buffer must hold at least kBlock bytes. Each call overwrites its start, and the loop ends at
// end of file or on an error.
void ReadWhole(const std::string& path, std::vector<char>* buffer) {
    int fd = ::open(path.c_str(), O_RDONLY);
    while (::read(fd, buffer->data(), kBlock) > 0) {}
    ::close(fd);
}

// Writes the same block over and over, so the result matches the project in length and not in
// content. A size of 20000 goes out as 8192, 8192 and 3616 bytes.
void WriteWhole(const std::string& path, size_t size, std::vector<char>* buffer) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (size_t done = 0; done < size; done += kBlock) {
        ssize_t n = ::write(fd, buffer->data(), std::min(kBlock, size - done));
        benchmark::DoNotOptimize(n);
    }
    ::close(fd);
}

// Each pass times the whole cycle, from allocating the handle to freeing it, so no loaded set
// carries over into the next pass.
void BM_Load(benchmark::State& state) {
    MakeProject();
    for (auto _ : state) {
        HPRS set = 0;
        PRSALLOCHANDLE(g_app, "Load", &set);
        PrsObPtr project = nullptr, root = nullptr;
        if (PRSBUILD(set, g_project.c_str(), 0, 0, 0x01, 0, 0, &project) != 0) state.SkipWithError("build failed");
        PRSGETOBJECT(project, 4, &root);
        PRSOPENOBJECT(root, 1);
        PRSCLOSE(set, 8822, 0);
        PRSFREEHANDLE(set);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize()));
}

// Differs from BM_Load in the 0x04 passed to PRSBUILD and in leaving out the root object's lookup
// and opening.
void BM_LoadRunOnly(benchmark::State& state) {
    MakeProject();
    for (auto _ : state) {
        HPRS set = 0;
        PRSALLOCHANDLE(g_app, "Run", &set);
        PrsObPtr project = nullptr;
        if (PRSBUILD(set, g_project.c_str(), 0, 0, 0x04, 0, 0, &project) != 0) state.SkipWithError("build failed");
        PRSCLOSE(set, 8822, 0);
        PRSFREEHANDLE(set);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize()));
}

// The floor of a load: the project read, the work file written and read.
void BM_LoadFloor(benchmark::State& state) {
    MakeProject();
    std::vector<char> buffer(kBlock, 'x');
    size_t size = FileSize();
    std::string work = g_project + ".floor";
    for (auto _ : state) {
        ReadWhole(g_project, &buffer);
        WriteWhole(work, size, &buffer);
        ReadWhole(work, &buffer);
    }
    // Removed after the loop, so the deletion is not timed; within the loop O_TRUNC empties the
    // file again on each pass.
    fs::remove(work);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// The project is loaded once, before the loop, so the timed part is one property change and one
// save.
void BM_Save(benchmark::State& state) {
    MakeProject();
    HPRS set = 0;
    PRSALLOCHANDLE(g_app, "Save", &set);
    PrsObPtr project = nullptr, root = nullptr, form = nullptr;
    PRSBUILD(set, g_project.c_str(), 0, 0, 0x01, 0, 0, &project);
    PRSGETOBJECT(project, 4, &root);
    PRSLOCATEOBJECT(root, "Sales/Form1", &form);
    int16_t i = 0;
    for (auto _ : state) {
        // A new value each time, so the property differs from the one last saved.
        ++i;
        PRSSETPROPERTY(form, -1, 0, "TabIndex", 0, &i);
        if (PRSCLOSE(set, 8826, 0) != 0) state.SkipWithError("save failed");
    }
    PRSCLOSE(set, 8822, 0);
    PRSFREEHANDLE(set);
    // The size is read after the saves, so the figure uses the file as they left it.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileSize()));
}

// The floor of a save: the work file written and read, the project written.
void BM_SaveFloor(benchmark::State& state) {
    MakeProject();
    std::vector<char> buffer(kBlock, 'x');
    size_t size = FileSize();
    std::string work = g_project + ".floor";
    std::string copy = g_project + ".copy";
    for (auto _ : state) {
        WriteWhole(work, size, &buffer);
        ReadWhole(work, &buffer);
        WriteWhole(copy, size, &buffer);
    }
    fs::remove(work);
    fs::remove(copy);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

}  // namespace

// Wall-clock time is used throughout, since waiting for the disk does not count as CPU time.
BENCHMARK(BM_Load)->Name("ProjectLoad/file/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFloor)->Name("ProjectLoad/file/sequential")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadRunOnly)->Name("ProjectLoadRunOnly/file/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
// The same floor is registered under a second name, so that the run-only load has a sequential
// partner to compare with.
BENCHMARK(BM_LoadFloor)->Name("ProjectLoadRunOnly/file/sequential")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save)->Name("ProjectSave/file/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveFloor)->Name("ProjectSave/file/sequential")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // A small reference data set (the smoke run) makes a small project.
    if (const char* s = std::getenv("KV_BENCH_ROWS"); s && std::strtol(s, nullptr, 10) > 0)
        g_forms = std::max(2L, std::min(100L, std::strtol(s, nullptr, 10) / 1000));
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--forms=", 8) == 0) {
            g_forms = std::atoi(argv[i] + 8);
            // The flag is taken out of argv because ReportUnrecognizedArguments would reject it.
            // The later arguments move down one place, and stepping i back makes the loop look at
            // the one that moved into this slot.
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc, --i;
        }
    }
    // The process id keeps runs at the same time from sharing a folder.
    fs::path dir = fs::temp_directory_path() / ("kvbench-project-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Steps out of the folder before deleting it, so the process is not left in a directory that
    // no longer exists.
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
