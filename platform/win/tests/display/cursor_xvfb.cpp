// Cursors on an Xvfb display: SetCursor gives the X pointer the stock shape
// from the X cursor font or a module's cursor picture, the pointer moved over
// a window by real X input (xdotool) shows the class's cursor, and
// SetCursorPos moves the X pointer. Without xvfb-run or xdotool it says so and
// succeeds.

#include <cstdio>
#include <string>

#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/pictures.h"
#include "win/user.h"

namespace {

int g_failures = 0;

void Expect(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
        ++g_failures;
    }
}

void Pump() { kvtest::Settle(10, 20); }

int Child(const std::string&) {
    if (!kvtest::UseXDisplay()) return 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = 1;
    wc.hCursor = LoadCursor(0, IDC_CROSS);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "CursorTest";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("CursorTest", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, 0, 0, 1, nullptr);
    Pump();

    SetCursorPos(20, 30);
    int x = -1, y = -1;
    Expect(kvtest::PointerPosition(&x, &y) && x == 20 && y == 30,
           "SetCursorPos(20, 30) put the X pointer at " + std::to_string(x) + "," + std::to_string(y));

    SetCursor(LoadCursor(0, IDC_WAIT));
    Expect(win::DisplayCursor() == "XC_watch", "the wait cursor is " + win::DisplayCursor());

    static const char* const rows[] = {"#.  ", "~~#.", "  ##"};
    HINSTANCE module = win::RegisterModule("CURSORTEST");
    win::RegisterCursorPicture(module, "Pointer", rows, 2, 1);
    SetCursor(LoadCursor(module, "Pointer"));
    Expect(win::DisplayCursor() == "image 4x3 hot 2,1", "the module's cursor is " + win::DisplayCursor());

    // Real pointer input over the window: WM_SETCURSOR gives the class cursor.
    Expect(kvtest::Xdotool("mousemove 150 160"), "xdotool mousemove");
    Pump();
    Expect(win::DisplayCursor() == "XC_crosshair", "over the window the cursor is " + win::DisplayCursor());
    POINT pt;
    GetCursorPos(&pt);
    Expect(pt.x == 150 && pt.y == 160, "GetCursorPos follows the X pointer");

    DestroyWindow(hwnd);
    if (g_failures == 0) std::printf("cursor_xvfb: cursors shown and the pointer moved on the X display\n");
    return g_failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xdotool"}); }
