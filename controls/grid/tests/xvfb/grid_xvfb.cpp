// Shows the first grid fixture in a frame window through the X11 display
// driver under xvfb-run and compares the xwd screenshot of the grid's
// rectangle with the golden picture the headless tests use.
#include <cstdio>
#include <string>

#include "kvgridtest/f1_fixture.h"
#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Child body handed to XvfbMain: it builds the fixture grid in a frame, lets the display settle,
// takes a screenshot, cuts out the grid's rectangle and compares it with the golden PNG pixel by
// pixel. Every failure returns 1, and a mismatch also saves the cropped picture. The host is
// declared before the window, so it is destroyed after it and outlives the grid that calls it.
int Child(const std::string&) {
    kvgridtest::RecordingHost host;
    kvtest::XvfbFrame window("kvgrd30.DLL", "GridFrame", "Grid");
    if (!window) return 1;
    HWND grid = kvgridtest::MakeF1(window.frame(), 10, 10, host);
    if (!grid) {
        std::fprintf(stderr, "FAIL: no window\n");
        return 1;
    }
    kvtest::Settle(20, 50);
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    // Client point (0, 0) is also the grid's outer corner, because MakeF1 gives it no border
    // style.
    POINT origin{0, 0};
    ClientToScreen(grid, &origin);

    win::Surface part = kvtest::Crop(shot, origin.x, origin.y, kvgridtest::kF1Width, kvgridtest::kF1Height);
    win::Surface golden;
    if (!win::ReadPng(std::string(KV_GRID_FIXTURES) + "/grid_f1.png", &golden)) {
        std::fprintf(stderr, "FAIL: no golden picture\n");
        return 1;
    }
    int differ = 0, firstX = -1, firstY = -1;
    // Compares the overlap of the two pictures; a difference in size is caught by the test after
    // the loops, and then the first position may still be (-1, -1).
    for (int y = 0; y < part.height && y < golden.height; ++y)
        for (int x = 0; x < part.width && x < golden.width; ++x)
            if (part.At(x, y) != golden.At(x, y)) {
                if (!differ) firstX = x, firstY = y;
                ++differ;
            }
    window.Close();
    if (differ || part.width != golden.width || part.height != golden.height) {
        win::SavePng(part, "grid_f1_xvfb.actual.png");
        std::fprintf(stderr, "FAIL: %d pixels differ from the golden, the first at (%d, %d)\n", differ, firstX, firstY);
        return 1;
    }
    std::printf("grid_xvfb: the grid on the X display equals its headless golden\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
