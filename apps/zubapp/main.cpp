// zubapp: runs a stand-alone program written by PRSMAKEEXE, whose script
// starts it with the program's own path. It shows its window on the X display.
#include <cstdio>
#include <cstdlib>

#include "win/user.h"
#include "zub_app.h"

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) win::UseDisplay(true);
    if (!display || !*display || !win::DisplayConnected()) {
        std::fputs("zubapp: no X display (DISPLAY is not set or cannot be opened)\n", stderr);
        return 1;
    }
    if (argc < 2) {
        std::fputs("zubapp: usage: zubapp <program file>\n", stderr);
        return 2;
    }
    if (!zub::StartProgram(GetModuleHandle(nullptr), SW_SHOWNORMAL, argv[1])) return 0;
    return zub::RunProgram();
}
