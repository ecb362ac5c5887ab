// The designer on an Xvfb display: the main frame with its bars, the tool
// palette and the properties window showing a default object, as a user
// sees them; the screen part of each window equals its surface, and the
// picture is kept as kvdesign.png in the build folder. Then a project with
// two folders, and a double click that opens a form's design window.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "design_link.h"
#include "designer.h"
#include "kvlib/app.h"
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
    // A project with two folders in its view.
    {
        std::string path = dir + "/shop.vtp";
        HPRS h = 0;
        PrsObPtr project = nullptr, folder = nullptr, made = nullptr;
        PRSALLOCHANDLE(KVGETAPPHAND(), "Maker", &h);
        PRSBUILD(h, nullptr, 0, 0, 0x21, 0, 0, &project);
        PRSCREATEOBJECT(project, "Orders", kvdesign::kClassFolder, nullptr, 0, nullptr, &folder);
        PRSCREATEOBJECT(folder, "Invoice", kvdesign::kClassForm, nullptr, 0, nullptr, &made);
        PRSCREATEOBJECT(folder, "Customer", kvdesign::kClassForm, nullptr, 0, nullptr, &made);
        PRSCREATEOBJECT(project, "Prints", kvdesign::kClassFolder, nullptr, 0, nullptr, &folder);
        PRSCLOSE(h, 8824, reinterpret_cast<intptr_t>(path.c_str()));
        PRSCLOSE(h, 8822, 0);
        PRSFREEHANDLE(h);
        auto* doc = dynamic_cast<kvdesign::CProjectDoc*>(app.OpenDocumentFile(path.c_str()));
        check(doc && !doc->Views().empty(), "project view made");
        settle();
        win::Surface shot;
        if (kvtest::Screenshot(&shot)) win::SavePng(shot, std::string(KV_SHOT_DIR) + "/kvdesign-project.png");
        if (doc && !doc->Views().empty()) {
            auto* view = static_cast<kvdesign::CProjectView*>(doc->Views()[0]);
            check(view->IsWindowVisible(), "project view visible");
            check(SendMessage(view->Item(kvdesign::kIdFolders), CB_GETCOUNT, 0, 0) == 2, "two folders listed");
            check(SendMessage(view->Item(kvdesign::kIdObjects), LB_GETCOUNT, 0, 0) == 2, "two forms listed");
            // A double click on Invoice opens its design window at the top
            // left of the MDI client, below the tool row.
            HWND list = view->Item(kvdesign::kIdObjects);
            RECT item{};
            SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
            POINT at{static_cast<int16_t>((item.left + item.right) / 2),
                     static_cast<int16_t>((item.top + item.bottom) / 2)};
            ClientToScreen(list, &at);
            std::string where = std::to_string(at.x) + " " + std::to_string(at.y);
            check(kvtest::Xdotool("mousemove " + where + " click --repeat 2 --delay 60 1"), "double click");
            settle();
            std::vector<CDocument*> designs = doc->DesignDocuments();
            check(designs.size() == 1 && kvdesign::ObjectName(kvdesign::DesignLinkOf(designs[0]).object) == "Invoice",
                  "Invoice's design window opened");
            if (designs.size() == 1) {
                auto* kv = dynamic_cast<kvdesign::KVDocument*>(designs[0]);
                RECT fr{};
                if (kv && kv->m_pFrame) {
                    GetWindowRect(kv->m_pFrame->m_hWnd, &fr);
                    MapWindowPoints(0, frame->m_hWndMDIClient, reinterpret_cast<POINT*>(&fr), 2);
                }
                check(kv && kv->m_pFrame && fr.left == 0 && fr.top == app.m_settings.toolImageHeight,
                      "design window at 0, 16");
            }
            win::Surface opened;
            if (kvtest::Screenshot(&opened))
                win::SavePng(opened, std::string(KV_SHOT_DIR) + "/kvdesign-project-open.png");
        }
    }
    frame->DestroyWindow();
    win::test::PumpUntilIdle();
    app.ExitInstance();
    std::puts(failures ? "FAIL" : "PASS");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xdotool"}); }
