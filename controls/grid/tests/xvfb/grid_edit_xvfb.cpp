// The first grid fixture driven with the real X pointer and keyboard
// (xdotool) under xvfb-run: the name column's edge dragged 30 pixels to the
// left, then a click on the empty new row with "abc" and Enter typed. The
// host hears the new width and the typed text; the screenshot of the grid is
// left as "grid_edit_xvfb.png" in the working folder to be looked at.
#include <cstdio>
#include <string>

#include "kvgridtest/f1_fixture.h"
#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int kGridX = 10, kGridY = 10;

bool Do(const std::string& arguments) { return kvtest::XdotoolAndSettle(arguments); }

int Child(const std::string&) {
    kvgridtest::RecordingHost host;
    kvtest::XvfbFrame window("kvgrd30.DLL", "GridFrame", "Grid");
    if (!window) return 1;
    HWND grid = kvgridtest::MakeF1(window.frame(), kGridX, kGridY, host);
    if (!grid) {
        std::fprintf(stderr, "FAIL: no window\n");
        return 1;
    }
    // What the host is told, kept while the records are alive.
    std::string typed;
    int resizedWidth = -1;
    auto served = host.onCall;
    host.onCall = [&](const kvgridtest::Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (c.code == KVGN_ENDEDIT && info && info->value) typed = reinterpret_cast<KVGRIDCELL*>(info->value)->text;
        if (c.code == KVGN_RESIZED && info) resizedWidth = static_cast<int>(info->value2);
        return served(c, info);
    };
    kvtest::Settle();

    POINT origin{0, 0};
    ClientToScreen(grid, &origin);
    const int nameWidth = kvgridtest::F1NameWidth();
    const int edge = origin.x + 60 + nameWidth - 1;
    const int headerY = origin.y + 10;
    int failures = 0;
    if (!Do("mousemove " + std::to_string(edge + 2) + " " + std::to_string(headerY) + " mousedown 1")) return 1;
    for (int dx : {10, 20, 30})
        if (!Do("mousemove " + std::to_string(edge + 2 - dx) + " " + std::to_string(headerY))) return 1;
    if (!Do("mouseup 1")) return 1;
    if (resizedWidth != nameWidth - 30) {
        std::fprintf(stderr, "FAIL: the host heard the width %d, not %d\n", resizedWidth, nameWidth - 30);
        ++failures;
    }
    // The empty new row is row 7: six rows of 20 below the 22-pixel header.
    const int newRowY = origin.y + 22 + 6 * 20 + 10;
    if (!Do("mousemove " + std::to_string(origin.x + 80) + " " + std::to_string(newRowY) + " click 1")) return 1;
    if (!Do("type abc")) return 1;
    win::Surface typing;
    if (!kvtest::Screenshot(&typing)) return 1;
    if (!Do("key Return")) return 1;
    if (typed != "abc") {
        std::fprintf(stderr, "FAIL: the host was handed \"%s\", not \"abc\"\n", typed.c_str());
        ++failures;
    }
    win::SavePng(kvtest::Crop(typing, origin.x, origin.y, kvgridtest::kF1Width, kvgridtest::kF1Height),
                 "grid_edit_xvfb.png");
    window.Close();
    if (failures == 0) std::printf("grid_edit_xvfb: a real drag narrowed the column and typed text reached the host\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
