// Shows a window with text and a rectangle through the X11 display driver
// under xvfb-run, takes a screenshot with xwd and checks that both are on the
// screen, also when drawn again while the program only peeks at its queue.
// Without xvfb-run or xwd it says so and succeeds.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int kX = 100, kY = 100, kW = 300, kH = 200;
constexpr RECT kBox{20, 20, 120, 70};  // client coordinates of the red rectangle
COLORREF g_box = RGB(255, 0, 0);

LRESULT ShowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH red = CreateSolidBrush(g_box);
        FillRect(dc, &kBox, red);
        DeleteObject(red);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 10, 10, 130, 80);
        HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 20, 100, "Hello Xvfb", 10);
        SelectObject(dc, old);
        DeleteObject(font);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int Child(const std::string&) {
    if (!kvtest::UseXDisplay()) return 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = ShowProc;
    wc.hInstance = 1;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "XvfbShow";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("XvfbShow", "Xvfb", WS_POPUP | WS_BORDER | WS_VISIBLE, kX, kY, kW, kH, 0, 0, 1, nullptr);
    if (!hwnd) return 1;
    kvtest::Settle(20, 50);
    win::Surface shot;
    if (!kvtest::Screenshot(&shot)) return 1;
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    int failures = 0;
    uint32_t inBox = shot.At(origin.x + 60, origin.y + 40);
    if (inBox != 0xFF0000) {
        std::fprintf(stderr, "FAIL: rectangle pixel is %06X, not red\n", inBox);
        ++failures;
    }
    if (shot.At(origin.x + 10, origin.y + 40) != 0) {
        std::fprintf(stderr, "FAIL: rectangle frame missing\n");
        ++failures;
    }
    int ink = 0, paper = 0;
    for (int y = origin.y + 100; y < origin.y + 130; ++y)
        for (int x = origin.x + 20; x < origin.x + 200; ++x) {
            uint32_t p = shot.At(x, y);
            ink += p == 0;
            paper += p == 0xFFFFFF;
        }
    if (ink < 50 || paper < 1000) {
        std::fprintf(stderr, "FAIL: text not seen (%d ink, %d paper pixels)\n", ink, paper);
        ++failures;
    }
    if (shot.At(kX - 5, kY - 5) == 0xFFFFFF) {
        std::fprintf(stderr, "FAIL: outside the window looks like the window\n");
        ++failures;
    }
    // Drawn again while the program never waits for input (it keeps busy in
    // idle time, peeking): the screen shows it once the queue is found empty.
    g_box = RGB(0, 0, 255);
    InvalidateRect(hwnd, &kBox, FALSE);
    UpdateWindow(hwnd);
    MSG m;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        usleep(10 * 1000);
    }
    if (!kvtest::Screenshot(&shot)) return 1;
    if (uint32_t again = shot.At(origin.x + 60, origin.y + 40); again != 0x0000FF) {
        std::fprintf(stderr, "FAIL: drawn while peeking, the rectangle shows %06X, not blue\n", again);
        ++failures;
    }
    DestroyWindow(hwnd);

    // An owned window shown before its owner: the screen shows it in front
    // of the owner, as the window system orders them (and so the mouse hits).
    WNDCLASS green{};
    green.lpfnWndProc = DefWindowProc;
    green.hInstance = 1;
    green.hbrBackground = CreateSolidBrush(RGB(0, 160, 0));
    green.lpszClassName = "XvfbGreen";
    RegisterClass(&green);
    HWND owner = CreateWindow("XvfbShow", "Owner", WS_POPUP | WS_BORDER, 400, 300, 300, 200, 0, 0, 1, nullptr);
    HWND owned =
        CreateWindow("XvfbGreen", "Owned", WS_POPUP | WS_BORDER | WS_VISIBLE, 450, 350, 100, 100, owner, 0, 1, nullptr);
    kvtest::Settle(10, 30);
    ShowWindow(owner, SW_SHOW);
    kvtest::Settle(20, 50);
    if (!kvtest::Screenshot(&shot)) return 1;
    if (uint32_t front = shot.At(500, 400); front != 0x00A000) {
        std::fprintf(stderr, "FAIL: the owned window is not seen in front of its owner (%06X)\n", front);
        ++failures;
    }
    if (WindowFromPoint(POINT{500, 400}) != owned) {
        std::fprintf(stderr, "FAIL: the owned window is not hit in front of its owner\n");
        ++failures;
    }
    DestroyWindow(owner);

    // Activation moving between two captioned windows: both captions are
    // repainted on the screen, with nothing else drawn in between.
    HWND first = CreateWindow("XvfbShow", "First", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 420, 250, 120, 0, 0, 1,
                              nullptr);
    HWND second = CreateWindow("XvfbShow", "Second", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 400, 420, 250, 120, 0, 0,
                               1, nullptr);
    kvtest::Settle(10, 30);
    for (HWND active : {first, second, first}) {
        SetActiveWindow(active);
        kvtest::Settle(10, 30);
        if (!kvtest::Screenshot(&shot)) return 1;
        for (HWND h : {first, second}) {
            RECT rc;
            GetWindowRect(h, &rc);
            // Left of the centred title, inside the caption bar.
            uint32_t caption = shot.At(rc.left + 20, rc.top + 10);
            COLORREF c = GetSysColor(h == active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
            uint32_t want = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            if (caption != want) {
                std::fprintf(stderr, "FAIL: the caption of %s shows %06X, not %06X\n", h == first ? "First" : "Second",
                             caption, want);
                ++failures;
            }
        }
    }
    DestroyWindow(first);
    DestroyWindow(second);
    if (failures == 0) std::printf("display_xvfb: window, rectangle and text seen on the screen\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
