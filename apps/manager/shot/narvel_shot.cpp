// narvel-shot FILE.png: saves the X screen as a PNG file (tools/run-main uses
// it to show what narvel shows on a machine without a display).
#include <cstdio>

#include "kvtest/xvfb.h"
#include "win/gdi.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: narvel-shot FILE.png\n", stderr);
        return 2;
    }
    win::Surface screen;
    if (!kvtest::Screenshot(&screen)) return 1;
    if (!win::SavePng(screen, argv[1])) {
        std::fprintf(stderr, "narvel-shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
