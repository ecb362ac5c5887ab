// The MDI program with two documents shown on an Xvfb display: the screen
// shows the frame as its surface holds it (captions, borders, boxes, views,
// status bar), and so does it after the active child is dragged by its
// caption and sized by its corner with the real pointer (xdotool), made an
// icon by a real click on its minimize box and opened by a double click on
// the icon, and after a real click on its maximize box. Without xvfb-run, xwd or xdotool it says so and
// succeeds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "mdi_look_app.h"

using namespace afxtest;

namespace {

void Pump() {
    for (int i = 0; i < 10; ++i) {
        win::test::PumpUntilIdle();
        usleep(20 * 1000);
    }
}

// The frame's part of the screen against its surface; false (with the
// screen's part saved to look at) when they differ.
bool ScreenShowsSurface(HWND frame, const char* what) {
    win::Surface screen;
    if (!kvtest::Screenshot(&screen)) return false;
    RECT r;
    GetWindowRect(frame, &r);
    win::Surface shown = kvtest::Crop(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ::testing::AssertionResult same = kvtest::SamePicture(shown, win::CaptureWindow(frame));
    if (same) return true;
    win::SavePng(shown, std::string("mdi_xvfb_") + what + ".screen.png");
    std::fprintf(stderr, "FAIL: %s: the screen does not show the surface: %s\n", what, same.message());
    return false;
}

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    win::RegisterStringTable(kInstance, kStrings);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kMainResource), kMainMenu, sizeof kMainMenu);
    win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kDocResource), kDocMenu, sizeof kDocMenu);
    LookApp app;
    if (!app.InitInstance()) {
        std::fprintf(stderr, "FAIL: the program did not start\n");
        return 1;
    }
    app.OnFileNew();
    app.OnFileNew();
    Pump();
    HWND frame = app.frame->m_hWnd;
    int failures = ScreenShowsSurface(frame, "created") ? 0 : 1;
    // The same picture as headless, unless the display changed the activation.
    if (GetActiveWindow() == frame &&
        !kvtest::MatchesGolden(win::CaptureWindow(frame), std::string(KV_AFX_GOLDEN) + "/mdi_two_documents.png")) {
        std::fprintf(stderr, "FAIL: the frame on the display does not look as it does headless\n");
        ++failures;
    }

    CMDIChildWnd* child = app.frame->MDIGetActive();
    RECT r;
    child->GetWindowRect(&r);
    int inset = GetSystemMetrics(SM_CXFRAME);
    // Dragged by its caption with the real pointer, the child follows and
    // the client's horizontal bar comes; dragged back, it goes.
    auto drag = [&](int fromX, int toX, int y) {
        bool ok = kvtest::Xdotool("mousemove " + std::to_string(fromX) + " " + std::to_string(y) + " mousedown 1");
        Pump();
        ok = ok && kvtest::Xdotool("mousemove " + std::to_string((fromX + toX) / 2) + " " + std::to_string(y));
        Pump();
        ok = ok && kvtest::Xdotool("mousemove " + std::to_string(toX) + " " + std::to_string(y) + " mouseup 1");
        Pump();
        return ok;
    };
    int captionY = r.top + inset + 8, grab = r.left + 40;
    if (!drag(grab, grab + 150, captionY)) return 1;
    RECT moved;
    child->GetWindowRect(&moved);
    DWORD bars = static_cast<DWORD>(GetWindowLong(app.frame->m_hWndMDIClient, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL);
    if (moved.left != r.left + 150 || moved.top != r.top || bars != WS_HSCROLL) {
        std::fprintf(stderr, "FAIL: the dragged child is at %d,%d (not %d,%d), bars %lx\n", moved.left, moved.top,
                     r.left + 150, r.top, static_cast<unsigned long>(bars));
        ++failures;
    }
    if (!ScreenShowsSurface(frame, "dragged")) ++failures;
    if (!drag(grab + 150, grab, captionY)) return 1;
    if (!kvtest::MatchesGolden(win::CaptureWindow(frame), std::string(KV_AFX_GOLDEN) + "/mdi_two_documents.png")) {
        std::fprintf(stderr, "FAIL: dragged back, the frame does not look as it did\n");
        ++failures;
    }

    // Sized by its bottom-right corner with the real pointer, and back.
    auto press = [&](int fromX, int fromY, int toX, int toY) {
        bool ok = kvtest::Xdotool("mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) + " mousedown 1");
        Pump();
        ok = ok && kvtest::Xdotool("mousemove " + std::to_string((fromX + toX) / 2) + " " +
                                   std::to_string((fromY + toY) / 2));
        Pump();
        ok = ok && kvtest::Xdotool("mousemove " + std::to_string(toX) + " " + std::to_string(toY) + " mouseup 1");
        Pump();
        return ok;
    };
    if (!press(r.right - 2, r.bottom - 2, r.right - 62, r.bottom - 42)) return 1;
    RECT sized;
    child->GetWindowRect(&sized);
    if (sized.left != r.left || sized.top != r.top || sized.right != r.right - 60 || sized.bottom != r.bottom - 40) {
        std::fprintf(stderr, "FAIL: the child sized by its corner is %d,%d-%d,%d (not %d,%d-%d,%d)\n", sized.left,
                     sized.top, sized.right, sized.bottom, r.left, r.top, r.right - 60, r.bottom - 40);
        ++failures;
    }
    if (!ScreenShowsSurface(frame, "sized")) ++failures;
    if (!press(sized.right - 2, sized.bottom - 2, r.right - 2, r.bottom - 2)) return 1;

    // Its minimize box clicked, it becomes an icon; the icon double-clicked
    // opens it where it was.
    int boxY = r.top + inset + 8, minX = r.right - inset - 4;
    while (minX > r.left &&
           child->SendMessage(WM_NCHITTEST, 0, static_cast<LPARAM>(MAKELONG(minX, boxY))) != HTMINBUTTON)
        --minX;
    if (!kvtest::Xdotool("mousemove " + std::to_string(minX) + " " + std::to_string(boxY) + " click 1")) return 1;
    Pump();
    if (!IsIconic(child->m_hWnd)) {
        std::fprintf(stderr, "FAIL: the click on the minimize box did not minimize the child\n");
        ++failures;
    }
    if (!ScreenShowsSurface(frame, "minimized")) ++failures;
    RECT icon;
    child->GetWindowRect(&icon);
    std::string middle =
        std::to_string((icon.left + icon.right) / 2) + " " + std::to_string((icon.top + icon.bottom) / 2);
    if (!kvtest::Xdotool("mousemove " + middle + " click --repeat 2 --delay 60 1")) return 1;
    Pump();
    RECT open;
    child->GetWindowRect(&open);
    if (IsIconic(child->m_hWnd) || open.left != r.left || open.top != r.top || open.right != r.right ||
        open.bottom != r.bottom) {
        std::fprintf(stderr, "FAIL: the icon double-clicked did not open the child where it was\n");
        ++failures;
    }
    if (!kvtest::MatchesGolden(win::CaptureWindow(frame), std::string(KV_AFX_GOLDEN) + "/mdi_two_documents.png")) {
        std::fprintf(stderr, "FAIL: sized back and opened again, the frame does not look as it did\n");
        ++failures;
    }

    std::string at = std::to_string(r.right - inset - 4) + " " + std::to_string(r.top + inset + 8);
    if (!kvtest::Xdotool("mousemove " + at + " click 1")) return 1;
    Pump();
    if (!IsZoomed(child->m_hWnd)) {
        std::fprintf(stderr, "FAIL: the click on the maximize box did not maximize the child\n");
        ++failures;
    }
    if (!ScreenShowsSurface(frame, "maximized")) ++failures;
    app.frame->DestroyWindow();
    Pump();
    if (failures == 0) std::printf("mdi_xvfb: the screen shows the MDI frame as its surface holds it\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
