// A scroll bar's thumb dragged with the real X pointer (xdotool) on an Xvfb
// display: the window hears SB_THUMBTRACK with the position under the pointer
// at each move and SB_THUMBPOSITION with the last, and the screen shows the
// thumb under the pointer. Without xvfb-run, xwd or xdotool it says so and
// succeeds.

#include <cstdio>
#include <string>
#include <vector>

#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// A 100 x 200 window at (100, 100) with a vertical bar on its right: 17-pixel
// arrows and thumb, so the thumb travels 149 pixels for the range 0..100.
constexpr int kX = 100, kY = 100, kArrow = 17, kRoom = 200 - 3 * kArrow;

struct Code {
    WPARAM code;
    int pos;
};
std::vector<Code> g_codes;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_VSCROLL) {
        g_codes.push_back({wParam, LOWORD(static_cast<DWORD>(lParam))});
        if (wParam == SB_THUMBPOSITION) SetScrollPos(hwnd, SB_VERT, LOWORD(static_cast<DWORD>(lParam)), TRUE);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Pump() { kvtest::Settle(10, 20); }

int Child(const std::string&) {
    if (!kvtest::UseXDisplay()) return 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = 1;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "ScrollTest";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("ScrollTest", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL, kX, kY, 100, 200, 0, 0, 1, nullptr);
    Pump();

    const int barX = kX + 91, grab = 3;
    auto posAt = [&](int screenY) { return ((screenY - kY - grab - kArrow) * 100 + kRoom / 2) / kRoom; };
    int failures = 0;
    if (!kvtest::Xdotool("mousemove " + std::to_string(barX) + " " + std::to_string(kY + kArrow + grab) +
                         " mousedown 1"))
        return 1;
    Pump();
    std::vector<int> moves{140, 190, 250};
    for (int y : moves) {
        if (!kvtest::Xdotool("mousemove " + std::to_string(barX) + " " + std::to_string(y))) return 1;
        Pump();
    }
    win::Surface screen;
    if (!kvtest::Screenshot(&screen)) return 1;
    int thumb = kY + kArrow + posAt(moves.back()) * kRoom / 100;
    if (screen.At(barX, thumb) != 0 || screen.At(barX, thumb + 1) != 0xFFFFFF) {
        std::fprintf(stderr, "FAIL: no thumb under the pointer at y %d\n", thumb);
        ++failures;
    }
    if (!kvtest::Xdotool("mouseup 1")) return 1;
    Pump();

    std::vector<std::pair<WPARAM, int>> expected;
    for (int y : moves) expected.push_back({SB_THUMBTRACK, posAt(y)});
    expected.push_back({SB_THUMBPOSITION, posAt(moves.back())});
    expected.push_back({SB_ENDSCROLL, 0});
    std::vector<std::pair<WPARAM, int>> got;
    for (const Code& c : g_codes) got.push_back({c.code, c.pos});
    if (got != expected) {
        std::fprintf(stderr, "FAIL: the window heard");
        for (auto& [code, pos] : got) std::fprintf(stderr, " %u:%d", static_cast<unsigned>(code), pos);
        std::fprintf(stderr, "\n");
        ++failures;
    }
    if (GetScrollPos(hwnd, SB_VERT) != posAt(moves.back())) ++failures;
    DestroyWindow(hwnd);
    if (failures == 0) std::printf("scroll_xvfb: the thumb followed the real pointer\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
