// A grid without light-grey lines, as the manager's result and browse
// windows show theirs, on an Xvfb display: the screen keeps the black lines
// under the last row and right of the last column across the data cells.
// The picture is left as "grid_lines_xvfb.png" in the working folder.
#include <cstdio>
#include <string>

#include "kvgridtest/recording_host.h"
#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Shows a three-row grid with both kinds of grey line switched off, takes a screenshot, and
// compares three single pixels with exact colours. CellRect asks the grid for a cell's rectangle,
// and Child adds the window's screen origin to turn it into a position in the picture. The right
// and bottom values of a rectangle are the pixels where its edge line lies.
KVGRIDCELL CellRect(HWND grid, int32_t row, int32_t col) {
    KVGRIDCELL c{};
    c.row = row;
    c.col = col;
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&c));
    return c;
}

int Child(const std::string&) {
    kvgridtest::RecordingHost host;
    // Without a new row, row 3 is the last one, which the check of the bottom line relies on.
    host.rows = 3;
    kvtest::XvfbFrame window("kvgrd30.DLL", "GridFrame", "Grid");
    if (!window) return 1;
    HWND grid =
        CreateWindow(kGridClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 150, window.frame(), 0, 0, nullptr);
    if (!grid) return kvtest::Fail("no grid");
    KVGRIDDEF def = host.Definition(KVGS_EXTENDSEL | KVGS_NOROWMOVE | KVGS_ROWNUMBERS | KVGS_CURROWMARKER |
                                    KVGS_FIXEDROWHEIGHT | KVGS_NOHORZLINES | KVGS_NOVERTLINES | KVGS_NONEWROW);
    def.rowHeight = 17;
    SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    // Writable arrays, because the title field is a non-const pointer; 4 characters hold "Qty" and
    // its ending zero.
    static char titles[][4] = {"Id", "Qty"};
    for (char* title : titles) {
        KVGRIDCOLUMN c = KvGridColumnInitial();
        c.title = title;
        SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
    }
    SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
    // The picture is taken from the screen, so painting has to be finished first.
    kvtest::Settle();
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    POINT o{0, 0};
    ClientToScreen(grid, &o);
    win::SavePng(kvtest::Crop(shot, o.x, o.y, 300, 150), "grid_lines_xvfb.png");
    int failures = 0;
    // A wrong pixel is counted and reported without stopping, so one run shows all the lines that
    // differ.
    auto expect = [&](int x, int y, uint32_t want, const char* what) {
        const uint32_t got = shot.At(o.x + x, o.y + y);
        if (got != want) {
            std::fprintf(stderr, "FAIL: %s at (%d, %d) is %06X, not %06X\n", what, x, y, got, want);
            ++failures;
        }
    };
    const KVGRIDCELL second = CellRect(grid, 2, 1), last = CellRect(grid, 3, 2), side = CellRect(grid, 2, 2);
    // The steps of 30 and 8 pixels along an edge keep the samples away from the corners, where two
    // lines could meet.
    expect(second.left + 30, second.bottom, 0xFFFFFF, "the edge between two data rows");
    expect(last.left + 30, last.bottom, 0x000000, "the line under the last row");
    expect(side.right, side.top + 8, 0x000000, "the line right of the last column");
    window.Close();
    if (!failures) std::printf("grid_lines_xvfb: without grey lines the black edge lines stay on the screen\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
