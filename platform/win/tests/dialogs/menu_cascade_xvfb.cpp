// A pop-up menu's cascade on an Xvfb display: opened with the keys, it must
// show as a window of its own beside its item, the parent still shown with
// the item highlighted; a screenshot of both is left as
// menu_cascade.screen.png (menu_cascade_left.screen.png where the screen's
// edge sends it to the left). Down and Return choose its second command.
// Without xvfb-run it says so and succeeds.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/user.h"

namespace {

HWND g_owner = 0;
HMENU g_popup = 0, g_sub = 0;
// Child sets g_left before a run to tell OnLook which side to expect; OnLook leaves its verdict in
// g_ok, and the reason for a failure in g_why.
bool g_left = false, g_ok = false;
std::string g_why;

struct Shown {
    HWND hwnd;
    HMENU menu;
    RECT rc;
};

// Gathers visible windows of class "#32768", the system's class for pop-up menus, into the vector
// passed through lParam. Returning TRUE keeps the enumeration going past a match, so a parent and
// its cascade are both found.
BOOL Collect(HWND hwnd, LPARAM lParam) {
    char cls[16];
    GetClassName(hwnd, cls, sizeof cls);
    if (lstrcmp(cls, "#32768") == 0 && IsWindowVisible(hwnd)) {
        Shown s{hwnd, win::MenuOfWindow(hwnd), {}};
        GetWindowRect(hwnd, &s.rc);
        reinterpret_cast<std::vector<Shown>*>(lParam)->push_back(s);
    }
    return TRUE;
}

// Posted rather than sent, so the key waits in the queue until the menu's own loop takes it, after
// the timer procedure has returned.
void Key(UINT vk) { PostMessage(g_owner, WM_KEYDOWN, vk, 0); }

bool Highlighted(const win::Surface& screen, int x, int y) {
    // The bounds are tested first, so a point off the screen counts as not highlighted and is
    // never read.
    return x >= 0 && y >= 0 && x < screen.width && y < screen.height &&
           win::ColorFromPixel(screen.At(x, y)) == GetSysColor(COLOR_HIGHLIGHT);
}

int Ink(const win::Surface& screen, const RECT& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < screen.width && y < screen.height && (screen.At(x, y) & 0xFFFFFF) < 0x404040)
                ++ink;
    return ink;
}

void OnLook(HWND, UINT, UINT id, DWORD) {
    // The timer would repeat; killing it first makes this a single look per run.
    KillTimer(0, id);
    std::vector<Shown> open;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&open));
    const Shown *parent = nullptr, *cascade = nullptr;
    for (const Shown& s : open) {
        if (s.menu == g_popup) parent = &s;
        if (s.menu == g_sub) cascade = &s;
    }
    win::Surface screen;
    // Exactly two pop-ups must be up: a cascade that replaced its parent, or a stray third menu,
    // fails here before either pointer is used.
    if (open.size() != 2 || !parent || !cascade) {
        g_why = std::to_string(open.size()) + " pop-up windows shown";
    } else if (!kvtest::Screenshot(&screen)) {
        g_why = "no screenshot";
    } else {
        RECT all{std::min(parent->rc.left, cascade->rc.left), std::min(parent->rc.top, cascade->rc.top),
                 std::max(parent->rc.right, cascade->rc.right), std::max(parent->rc.bottom, cascade->rc.bottom)};
        win::SavePng(
            kvtest::Crop(screen, all.left - 10, all.top - 10, all.right - all.left + 20, all.bottom - all.top + 20),
            g_left ? "menu_cascade_left.screen.png" : "menu_cascade.screen.png");
        int rows = GetMenuItemCount(g_popup);
        int itemHeight = (parent->rc.bottom - parent->rc.top - 4) / rows;
        // The middle of the second row, the one that holds the cascade. With four rows and a
        // pop-up 84 high, a row is (84 - 4) / 4 = 20, so this is top + 2 + 20 + 10 = top + 32.
        int itemY = parent->rc.top + 2 + itemHeight + itemHeight / 2;
        // The two windows may overlap by up to 4 pixels and still count as side by side.
        bool beside = g_left ? cascade->rc.right <= parent->rc.left + 4 : cascade->rc.left >= parent->rc.right - 4;
        // Level means that the parent item's middle falls within the cascade's first row.
        bool level = cascade->rc.top <= itemY && itemY < cascade->rc.top + 2 + itemHeight;
        bool parentHot = Highlighted(screen, parent->rc.left + 6, itemY);
        bool cascadeHot = Highlighted(screen, cascade->rc.left + 6, cascade->rc.top + 2 + itemHeight / 2);
        int ink = Ink(screen, cascade->rc);
        g_ok = beside && level && parentHot && cascadeHot && ink > 40;
        if (!g_ok)
            g_why = "beside " + std::to_string(beside) + " level " + std::to_string(level) + " parent highlight " +
                    std::to_string(parentHot) + " cascade highlight " + std::to_string(cascadeHot) + " ink " +
                    std::to_string(ink);
    }
    // The keys go out even after a failed look, since TrackPopupMenu returns only once the menu
    // closes. Two Escapes close the cascade and then its parent with nothing chosen; Down and
    // Return move from 410 to 411 and choose it.
    if (g_left) {
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
    } else {
        Key(VK_DOWN);
        Key(VK_RETURN);
    }
}

void OnOpen(HWND, UINT, UINT id, DWORD) {
    KillTimer(0, id);
    // The first Down highlights Open, the second Export, and Right opens its cascade with the
    // first row highlighted. OnLook comes 400 ms later, leaving time for the keys to be handled
    // and the windows drawn.
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RIGHT);
    SetTimer(0, 2, 400, OnLook);
}

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

UINT Run(int x, int y) {
    // Set before TrackPopupMenu, which blocks in its own message loop; that loop dispatches the
    // timer.
    SetTimer(0, 1, 400, OnOpen);
    TrackPopupMenu(g_popup, TPM_LEFTALIGN, x, y, 0, g_owner, nullptr);
    MSG msg;
    UINT command = 0;
    // The choice arrives as a posted WM_COMMAND, so it is still queued when the menu has closed.
    // The messages are removed without being dispatched, and 0 means that nothing was chosen.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (msg.message == WM_COMMAND) command = static_cast<UINT>(msg.wParam);
    return command;
}

int Child(const std::string&) {
    win::UseDisplay(true);
    if (!win::DisplayConnected()) {
        std::printf("FAIL: no display under xvfb-run\n");
        return 1;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "CascadeOwner";
    RegisterClass(&wc);
    g_owner =
        CreateWindow("CascadeOwner", "Narvel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 300, 0, 0, 0, nullptr);
    UpdateWindow(g_owner);
    g_sub = CreatePopupMenu();
    AppendMenu(g_sub, MF_STRING, 410, "&CDF File");
    AppendMenu(g_sub, MF_STRING, 411, "&dBASE File");
    AppendMenu(g_sub, MF_STRING, 412, "&Lotus File");
    g_popup = CreatePopupMenu();
    AppendMenu(g_popup, MF_STRING, 400, "&Open...");
    AppendMenu(g_popup, MF_POPUP, g_sub, "Ex&port from Table");
    AppendMenu(g_popup, MF_SEPARATOR, 0, nullptr);
    AppendMenu(g_popup, MF_STRING, 401, "E&xit");

    UINT command = Run(40, 40);
    bool ok = g_ok && command == 411;
    std::printf("%s: cascade to the right %s, command %u\n", ok ? "PASS" : "FAIL", g_ok ? "shown" : g_why.c_str(),
                command);

    g_left = true;
    // Cleared so that the first run's success cannot pass for the second's.
    g_ok = false;
    // Opening 120 pixels from the right edge leaves too little room for the cascade on that side.
    command = Run(GetSystemMetrics(SM_CXSCREEN) - 120, 60);
    bool okLeft = g_ok && command == 0;
    std::printf("%s: cascade to the left %s, command %u\n", okLeft ? "PASS" : "FAIL", g_ok ? "shown" : g_why.c_str(),
                command);
    DestroyWindow(g_owner);
    return ok && okLeft ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
