// A library linked into the program starts on the first LoadLibrary that names
// it and ends with the process: its exit runs at process end, before the
// handler this program registered first (handlers run newest first).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "win/kernel.h"

extern "C" HINSTANCE KVTESTBOOTINSTANCE();

namespace {

int Counted(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}

void CheckExit() {
    if (Counted("KVTESTBOOT_EXITS") != 1) {
        std::printf("FAIL: the linked library's exit ran %d times at process end\n", Counted("KVTESTBOOT_EXITS"));
        std::fflush(stdout);
        _exit(1);
    }
    std::printf("linked_exit: start-up at the first load, exit at process end\n");
}

}  // namespace

int main() {
    unsetenv("KVTESTBOOT_STARTS");
    unsetenv("KVTESTBOOT_EXITS");
    std::atexit(&CheckExit);
    if (Counted("KVTESTBOOT_STARTS") != 0) return 1;  // linked, but not started before it is asked for
    HINSTANCE boot = LoadLibrary("KVTESTBOOT.DLL");
    if (boot < 32 || boot != KVTESTBOOTINSTANCE() || Counted("KVTESTBOOT_STARTS") != 1) {
        std::printf("FAIL: load %d, start-ups %d\n", boot, Counted("KVTESTBOOT_STARTS"));
        return 1;
    }
    FreeLibrary(boot);
    if (Counted("KVTESTBOOT_EXITS") != 0) {
        std::printf("FAIL: a linked library ended before the process\n");
        return 1;
    }
    return 0;
}
