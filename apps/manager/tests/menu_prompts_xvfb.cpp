// The manager's status bar on an Xvfb display while its menus are open,
// driven through X with xdotool: Alt+F opens File with Connect highlighted
// and the status bar shows Connect's prompt (narvel_menu_prompt_keys.png);
// a click on Options and the pointer on Show SQL Statements show that
// item's prompt (narvel_menu_prompt_mouse.png); after Escape, and after a
// click away, the status bar says "Ready" again.
#include <cstdio>
#include <string>
#include <vector>

#include "kvtest/golden.h"
#include "kvtest/odbc.h"
#include "kvtest/xvfb.h"
#include "narvel_app.h"
#include "narvel_xvfb.h"
#include "win/gdi.h"
#include "win/menus.h"

using namespace narvel;

namespace {

// The timer procedure carries no user data, so the steps reach the program through these globals.
// Run fills g_app and g_frame before it starts the timer.
CNarvelApp* g_app = nullptr;
HWND g_frame = 0;
// Faults are gathered, not fatal: the later steps still run and Run prints them all at the end.
std::vector<std::string> g_faults;
int g_step = 0;
bool g_done = false;

void Fault(const std::string& what) { g_faults.push_back("step " + std::to_string(g_step) + ": " + what); }

std::string Status() { return g_app->MainFrame()->m_wndStatusBar.GetPaneText(0); }

// EnumWindows hands the vector over in lParam. "#32768" is the system's window class for pop-up
// menus; a longer class name cut to 15 characters still cannot equal it. Returning TRUE keeps the
// enumeration going.
BOOL Collect(HWND hwnd, LPARAM lParam) {
    char cls[16];
    GetClassName(hwnd, cls, sizeof cls);
    if (lstrcmp(cls, "#32768") == 0 && IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> OpenMenus() {
    std::vector<HWND> open;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&open));
    return open;
}

// The halves round toward zero: left 10 and right 51 give 30. The casts are needed because braces
// refuse to narrow an int.
POINT Middle(const RECT& rc) {
    return POINT{static_cast<int16_t>((rc.left + rc.right) / 2), static_cast<int16_t>((rc.top + rc.bottom) / 2)};
}

bool Move(POINT pt) { return kvtest::Xdotool("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y)); }

// The status bar shows `text` as its first pane, drawn.
void StatusShows(const win::Surface& screen, const std::string& text) {
    // The pane's text is what the program set; the pixels below tell whether it also reached the
    // screen.
    if (Status() != text) Fault("the status bar says \"" + Status() + "\", not \"" + text + "\"");
    RECT sb{};
    GetWindowRect(g_app->MainFrame()->m_wndStatusBar.m_hWnd, &sb);
    // Only the left half of the bar is counted, so ink further right cannot pass for the first
    // pane's text.
    RECT pane{sb.left, sb.top, static_cast<int16_t>(sb.left + (sb.right - sb.left) / 2), sb.bottom};
    int ink = kvtest::InkPixels(screen, pane);
    if (!text.empty() && ink < 40) Fault("the status bar's text is not drawn");
}

// The frame with the open menus, to look at.
void Save(const win::Surface& screen, const char* png) {
    // Starts as the frame and grows by each open menu, so a pop-up that hangs over the frame's
    // edge is not cut off.
    RECT all{};
    GetWindowRect(g_frame, &all);
    for (HWND h : OpenMenus()) {
        RECT rc;
        GetWindowRect(h, &rc);
        UnionRect(&all, &all, &rc);
    }
    win::SavePng(kvtest::Crop(screen, all.left, all.top, all.right - all.left, all.bottom - all.top), png);
}

// Each tick first checks what the previous tick's input led to, then sends the next input, which
// gives the program 700 ms to act on it. The ticks must also arrive while a menu is open, since
// steps 1, 3 and 4 look at open menus.
void OnStep(HWND, UINT, UINT, DWORD) {
    win::Surface screen;
    switch (g_step) {
    case 0:
        // Puts the pointer where the last step clicks to get away from the menus, so the highlight
        // in step 1 comes from the keys.
        Move(win::test::ClientPoint(g_frame, 300, 200));
        kvtest::Xdotool("key alt+f");
        break;
    case 1:
        if (OpenMenus().size() != 1) Fault("Alt+F did not open File alone");
        if (kvtest::Screenshot(&screen)) {
            Save(screen, "narvel_menu_prompt_keys.png");
            StatusShows(screen, "Connect to a data source");
        }
        // The first Escape closes the pop-up but stays on the menu bar; the second leaves the bar.
        kvtest::Xdotool("key Escape Escape");
        break;
    case 2:
        if (!OpenMenus().empty()) Fault("Escape twice left a menu open");
        if (Status() != "Ready") Fault("after the menus the status bar says \"" + Status() + "\"");
        {
            RECT options{};
            // Positions on the bar count from 0, with File at 0.
            win::MenuBarItemRect(g_frame, 2, &options);
            Move(Middle(options));
            kvtest::Xdotool("click 1");
        }
        break;
    case 3: {
        std::vector<HWND> open = OpenMenus();
        if (open.size() != 1) {
            Fault("a click on Options did not open it");
            break;
        }
        if (Status() != "") Fault("the bar's Options item shows \"" + Status() + "\"");
        RECT rc;
        GetWindowRect(open.front(), &rc);
        // 30 across and 10 down from the pop-up's corner falls on its first item.
        Move(POINT{static_cast<int16_t>(rc.left + 30), static_cast<int16_t>(rc.top + 10)});
        break;
    }
    case 4:
        if (kvtest::Screenshot(&screen)) {
            Save(screen, "narvel_menu_prompt_mouse.png");
            StatusShows(screen, "Show each statement before it runs");
        }
        Move(win::test::ClientPoint(g_frame, 300, 200));
        kvtest::Xdotool("click 1");
        break;
    // Returns before the increment, so g_step stays at 5, and g_done ends the loop in Run.
    default:
        if (!OpenMenus().empty()) Fault("a click away left a menu open");
        if (Status() != "Ready") Fault("after the click away the status bar says \"" + Status() + "\"");
        g_done = true;
        return;
    }
    ++g_step;
}

int Run(CNarvelApp& app) {
    // Unbuffered, so lines already printed survive if the process is killed.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    g_app = &app;
    if (!app.InitInstance()) return kvtest::Fail("the program did not start");
    kvtest::Settle();
    app.CloseLogo();
    kvtest::Settle();
    g_frame = app.MainFrame()->m_hWnd;
    SetFocus(g_frame);
    kvtest::Settle();
    SetTimer(0, 1, 700, OnStep);
    MSG msg;
    // Ends when the last step sets g_done, or when GetMessage returns 0 for WM_QUIT; the second
    // case is reported as steps that stopped early.
    while (!g_done && GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    for (const std::string& f : g_faults) std::printf("FAIL: %s\n", f.c_str());
    if (!g_done) std::printf("FAIL: the steps stopped at %d\n", g_step);
    bool ok = g_done && g_faults.empty();
    if (ok) std::printf("PASS: the status bar shows the prompts of the menu items under the keys and the pointer\n");
    return ok ? 0 : 1;
}

int Child(const std::string& dir) {
    if (!kvtest::UseXDisplay()) return 1;
    // Both variables are set before the ODBC setup and the program are created, so what these read
    // or write goes to the test's own folder. The setup is a local here and outlives the program's
    // shutdown.
    setenv("KV_HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    kvtest::OdbcSetup setup;
    return narvel::test::RunNarvel([&](CNarvelApp& app) { return Run(app); });
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
