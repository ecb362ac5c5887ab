// The designer on an Xvfb display: the main frame with its bars, the tool
// palette and the properties window showing a default object, as a user
// sees them; the screen part of each window equals its surface, and the
// picture is kept as kvdesign.png in the build folder.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "designer.h"
#include "kvtest/env.h"
#include "kvtest/xvfb.h"
#include "resources.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

int Child(const std::string& dir) {
    kvtest::ScopedEnv home("KV_HOME", dir);
    if (!kvtest::UseXDisplay()) return 1;
    auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            win::test::PumpUntilIdle();
            PeekMessage(nullptr, 0, 0, 0, PM_NOREMOVE);
            usleep(50000);
        }
    };
    kvdesign::CDesignerApp app;
    if (!app.InitInstance()) {
        std::fputs("FAIL: the designer did not start\n", stderr);
        return 1;
    }
    win::test::PumpUntilIdle();
    settle();
    win::Surface first;
    if (!kvtest::Screenshot(&first)) return 1;
    win::SavePng(first, std::string(KV_SHOT_DIR) + "/kvdesign-splash.png");
    bool splashOnTop = false;
    if (app.SplashShown()) {
        RECT sr;
        app.m_splash.GetWindowRect(&sr);
        win::Surface own = win::CaptureWindow(app.m_splash.m_hWnd);
        splashOnTop = own.width > 0 && own.At(own.width / 2, 4) == first.At(sr.left + own.width / 2, sr.top + 4);
    }
    app.DestroySplash();
    kvdesign::CMainFrame* frame = app.MainFrame();
    SetWindowPos(frame->m_hWnd, 0, 10, 10, 760, 560, SWP_NOZORDER);
    // What a design frame asks for when it becomes active: the design bars
    // and the properties window, here with the TextBox tool selected.
    frame->m_wndPalette.SetCurrentTool(3);
    frame->OnPaletteTool();
    frame->QueueDesignBars(true);
    frame->QueueUpdate(true);
    win::test::PumpUntilIdle();
    SetWindowPos(frame->m_wndProperties.m_hWnd, 0, 780, 10, 236, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    settle();
    win::Surface screen;
    if (!kvtest::Screenshot(&screen)) return 1;
    win::SavePng(screen, std::string(KV_SHOT_DIR) + "/kvdesign.png");
    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };
    check(frame->IsWindowVisible(), "main frame visible");
    check(frame->m_wndPalette.IsWindowVisible(), "palette visible");
    check(frame->m_wndDesignBar.IsWindowVisible(), "design toolbar visible");
    check(frame->m_wndProperties.IsWindowVisible(), "properties window visible");
    // The caption bar of the active main frame is drawn in the active colour.
    RECT rc;
    frame->GetWindowRect(&rc);
    check(win::ColorFromPixel(screen.At(rc.left + 40, rc.top + 8)) == GetSysColor(COLOR_ACTIVECAPTION),
          "active caption colour");
    // Each window's part of the screen is what the window drew.
    for (HWND w : {frame->m_wndPalette.m_hWnd, frame->m_wndProperties.m_hWnd, frame->m_wndToolBar.m_hWnd}) {
        win::Surface own = win::CaptureWindow(w);
        RECT wr;
        GetWindowRect(w, &wr);
        int differ = 0;
        for (int y = 0; y < own.height; ++y)
            for (int x = 0; x < own.width; ++x)
                if (wr.left + x < screen.width && wr.top + y < screen.height &&
                    own.At(x, y) != screen.At(wr.left + x, wr.top + y))
                    ++differ;
        check(own.width > 0 && differ == 0, "window on the screen equals its surface");
    }
    check(splashOnTop, "splash in front of the main frame");
    // The About box as the About command shows it.
    kvdesign::CDesignerAboutDlg about(frame);
    if (about.Create(MAKEINTRESOURCE(kvdesign::kAboutTemplate), frame)) {
        about.CenterWindow();
        about.ShowWindow(SW_SHOW);
        settle();
        win::Surface shot;
        if (kvtest::Screenshot(&shot)) win::SavePng(shot, std::string(KV_SHOT_DIR) + "/kvdesign-about.png");
        about.DestroyWindow();
    }
    frame->DestroyWindow();
    win::test::PumpUntilIdle();
    app.ExitInstance();
    std::puts(failures ? "FAIL" : "PASS");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child); }
