// The MDI program with two documents shown on an Xvfb display: the screen
// shows the frame as its surface holds it (captions, borders, boxes, views,
// status bar), and so does it after a real click (xdotool) on the maximize
// box of the active child. Without xvfb-run, xwd or xdotool it says so and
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

// The frame's part of the screen against its surface: the number of pixels
// that differ (the first one reported).
int CompareWithSurface(HWND frame, const char* what) {
    win::Surface screen;
    if (!kvtest::Screenshot(&screen)) return 1;
    RECT r;
    GetWindowRect(frame, &r);
    win::Surface shown = kvtest::Crop(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    win::Surface held = win::CaptureWindow(frame);
    int differ = 0;
    for (int y = 0; y < held.height; ++y)
        for (int x = 0; x < held.width; ++x)
            if (shown.At(x, y) != held.At(x, y) && differ++ == 0)
                std::fprintf(stderr, "FAIL: %s: the screen differs at %d,%d (%06x instead of %06x)\n", what, x, y, shown.At(x, y),
                             held.At(x, y));
    if (differ) {
        win::SavePng(shown, std::string("mdi_xvfb_") + what + ".screen.png");
        std::fprintf(stderr, "FAIL: %s: %d pixels differ\n", what, differ);
    }
    return differ;
}

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    win::UseDisplay(true);
    if (!win::DisplayConnected()) {
        std::fprintf(stderr, "FAIL: no X display\n");
        return 1;
    }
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
    int failures = CompareWithSurface(frame, "created") ? 1 : 0;
    // The same picture as headless, unless the display changed the activation.
    if (GetActiveWindow() == frame && !kvtest::MatchesGolden(win::CaptureWindow(frame), std::string(KV_AFX_GOLDEN) + "/mdi_two_documents.png")) {
        std::fprintf(stderr, "FAIL: the frame on the display does not look as it does headless\n");
        ++failures;
    }

    CMDIChildWnd* child = app.frame->MDIGetActive();
    RECT r;
    child->GetWindowRect(&r);
    int inset = GetSystemMetrics(SM_CXFRAME);
    std::string at = std::to_string(r.right - inset - 4) + " " + std::to_string(r.top + inset + 8);
    if (!kvtest::Xdotool("mousemove " + at + " click 1")) return 1;
    Pump();
    if (!IsZoomed(child->m_hWnd)) {
        std::fprintf(stderr, "FAIL: the click on the maximize box did not maximize the child\n");
        ++failures;
    }
    if (CompareWithSurface(frame, "maximized")) ++failures;
    app.frame->DestroyWindow();
    Pump();
    if (failures == 0) std::printf("mdi_xvfb: the screen shows the MDI frame as its surface holds it\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
