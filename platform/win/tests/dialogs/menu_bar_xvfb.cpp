// A frame's menu bar on an Xvfb display, driven through X with xdotool as a
// user drives it. Alt+F and Right show the Edit menu below its bar item with
// its first item that is not grey highlighted (menu_bar_keys.screen.png);
// Left twice more shows the system menu below its inverted box
// (menu_bar_system.screen.png); a click on File and the pointer moved to Help
// show the Help menu (menu_bar_across.screen.png); the pointer resting on
// File's Export item opens its submenu beside it (menu_bar_hover.screen.png).
// Without xvfb-run or xdotool it says so and succeeds.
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

HWND g_frame = 0;
HMENU g_bar = 0;
std::vector<std::string> g_faults;
int g_step = 0;
bool g_done = false;
DWORD g_boxBefore = 0;

struct Shown {
    HWND hwnd;
    HMENU menu;
    RECT rc;
};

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

std::vector<Shown> Open() {
    std::vector<Shown> open;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&open));
    return open;
}

const Shown* Showing(const std::vector<Shown>& open, HMENU menu) {
    for (const Shown& s : open)
        if (s.menu == menu) return &s;
    return nullptr;
}

void Fault(const std::string& what) { g_faults.push_back("step " + std::to_string(g_step) + ": " + what); }

bool Highlighted(const win::Surface& screen, int x, int y) {
    return x >= 0 && y >= 0 && x < screen.width && y < screen.height &&
           win::ColorFromPixel(screen.At(x, y)) == GetSysColor(COLOR_HIGHLIGHT);
}

RECT BarItem(int position) {
    RECT rc{};
    win::MenuBarItemRect(g_frame, position, &rc);
    return rc;
}

POINT Middle(const RECT& rc) {
    return POINT{static_cast<int16_t>((rc.left + rc.right) / 2), static_cast<int16_t>((rc.top + rc.bottom) / 2)};
}

// The middle of row `row` of an open pop-up, `dx` from its left edge.
POINT Row(const Shown& s, int row, int dx = 6) {
    int n = GetMenuItemCount(s.menu);
    int h = (s.rc.bottom - s.rc.top - 4) / n;
    return POINT{static_cast<int16_t>(s.rc.left + dx), static_cast<int16_t>(s.rc.top + 2 + row * h + h / 2)};
}

POINT BoxPoint() {
    RECT wr;
    GetWindowRect(g_frame, &wr);
    int f = GetSystemMetrics(SM_CXFRAME);
    return POINT{static_cast<int16_t>(wr.left + f + 3), static_cast<int16_t>(wr.top + f + 3)};
}

bool Grab(win::Surface* screen) {
    if (kvtest::Screenshot(screen)) return true;
    Fault("no screenshot");
    return false;
}

// The frame's top with the open pop-ups, saved to look at.
void Save(const win::Surface& screen, const std::vector<Shown>& open, const char* png) {
    RECT wr;
    GetWindowRect(g_frame, &wr);
    RECT all{wr.left, wr.top, wr.right, static_cast<int16_t>(wr.top + 60)};
    for (const Shown& s : open) UnionRect(&all, &all, &s.rc);
    win::SavePng(kvtest::Crop(screen, all.left, all.top, all.right - all.left + 10, all.bottom - all.top + 10), png);
}

bool Move(POINT pt) { return kvtest::Xdotool("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y)); }

// The bar item at `position` highlighted alone.
void BarShows(const win::Surface& screen, int position) {
    for (int i = 0; i < GetMenuItemCount(g_bar); ++i) {
        RECT rc = BarItem(i);
        bool hot = Highlighted(screen, rc.left + 2, (rc.top + rc.bottom) / 2);
        if (hot != (i == position))
            Fault("bar item " + std::to_string(i) + (hot ? " highlighted" : " not highlighted"));
    }
}

// A pop-up open below the bar item `position`, its row `hot` highlighted
// (-1: none), with its text drawn.
const Shown* DroppedBelow(const win::Surface& screen, const std::vector<Shown>& open, int position, int hot) {
    const Shown* s = Showing(open, GetSubMenu(g_bar, position));
    if (!s) {
        Fault("the menu of bar item " + std::to_string(position) + " is not shown");
        return nullptr;
    }
    RECT item = BarItem(position);
    if (std::abs(s->rc.left - item.left) > 1 || s->rc.top < item.bottom || s->rc.top > item.bottom + 3)
        Fault("the menu of bar item " + std::to_string(position) + " is not below it");
    for (int row = 0; row < GetMenuItemCount(s->menu); ++row) {
        POINT p = Row(*s, row);
        if (Highlighted(screen, p.x, p.y) != (row == hot)) Fault("row " + std::to_string(row) + " of the menu");
    }
    if (kvtest::InkPixels(screen, s->rc) < 40) Fault("the menu shows no text");
    return s;
}

void OnStep(HWND, UINT, UINT, DWORD) {
    std::vector<Shown> open = Open();
    win::Surface screen;
    switch (g_step) {
    case 0:
        // The pointer over the frame, whose window takes the keys.
        Move(win::test::ClientPoint(g_frame, 200, 150));
        kvtest::Xdotool("key alt+f");
        break;
    case 1:
        kvtest::Xdotool("key Right");
        break;
    case 2:
        // Edit open below its item, Cut (past the grey Undo) highlighted.
        if (Grab(&screen)) {
            Save(screen, open, "menu_bar_keys.screen.png");
            BarShows(screen, 1);
            DroppedBelow(screen, open, 1, 2);
            if (open.size() != 1) Fault(std::to_string(open.size()) + " pop-ups open");
        }
        kvtest::Xdotool("key Left Left");
        break;
    case 3:
        // The system menu below its box, which shows inverted.
        if (Grab(&screen)) {
            Save(screen, open, "menu_bar_system.screen.png");
            BarShows(screen, -1);
            const Shown* s = Showing(open, GetSystemMenu(g_frame, FALSE));
            POINT box = BoxPoint();
            if (!s || open.size() != 1) Fault("the system menu is not shown alone");
            if (s && (s->rc.left > box.x || s->rc.top < box.y)) Fault("the system menu is not below its box");
            if ((screen.At(box.x, box.y) & 0xFFFFFF) == g_boxBefore) Fault("the system box is not inverted");
        }
        kvtest::Xdotool("key Escape Escape");
        break;
    case 4:
        if (!open.empty()) Fault("Escape twice left a menu open");
        if (Grab(&screen) && (screen.At(BoxPoint().x, BoxPoint().y) & 0xFFFFFF) != g_boxBefore)
            Fault("the system box stays inverted");
        Move(Middle(BarItem(0)));
        kvtest::Xdotool("click 1");
        break;
    case 5:
        Move(Middle(BarItem(1)));
        Move(Middle(BarItem(2)));
        break;
    case 6:
        // Across the bar to Help: its menu open, nothing highlighted.
        if (Grab(&screen)) {
            Save(screen, open, "menu_bar_across.screen.png");
            BarShows(screen, 2);
            DroppedBelow(screen, open, 2, -1);
            if (open.size() != 1) Fault(std::to_string(open.size()) + " pop-ups open");
        }
        Move(Middle(BarItem(0)));
        break;
    case 7:
        if (const Shown* file = Showing(open, GetSubMenu(g_bar, 0)))
            Move(Row(*file, 2, 30));
        else
            Fault("the pointer back on File did not open it");
        break;
    case 8:
        break;  // the pointer rests on Export
    case 9:
        // Export highlighted, its submenu open beside it.
        if (Grab(&screen)) {
            Save(screen, open, "menu_bar_hover.screen.png");
            BarShows(screen, 0);
            const Shown* file = DroppedBelow(screen, open, 0, 2);
            const Shown* sub = Showing(open, GetSubMenu(GetSubMenu(g_bar, 0), 2));
            if (!sub) {
                Fault("resting on Export did not open its submenu");
            } else if (file) {
                POINT exportRow = Row(*file, 2);
                if (sub->rc.left < file->rc.right - 4) Fault("the submenu is not beside its parent");
                if (exportRow.y < sub->rc.top || exportRow.y > Row(*sub, 0).y + 10) Fault("the submenu is not level");
                for (int row = 0; row < GetMenuItemCount(sub->menu); ++row)
                    if (Highlighted(screen, Row(*sub, row).x, Row(*sub, row).y)) Fault("a submenu row is highlighted");
                if (kvtest::InkPixels(screen, sub->rc) < 40) Fault("the submenu shows no text");
            }
        }
        kvtest::Xdotool("key Escape Escape Escape");
        break;
    default:
        if (!open.empty()) Fault("Escape three times left a menu open");
        g_done = true;
        return;
    }
    ++g_step;
}

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r;
    if (win::DefMenuBarProc(hwnd, msg, wParam, lParam, &r)) return r;
    if (msg == WM_COMMAND) Fault("command " + std::to_string(wParam) + " given");
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int Child(const std::string&) {
    if (!kvtest::UseXDisplay()) return 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = "BarFrame";
    RegisterClass(&wc);
    HMENU file = CreatePopupMenu(), exportTo = CreatePopupMenu(), edit = CreatePopupMenu(), help = CreatePopupMenu();
    AppendMenu(exportTo, MF_STRING, 110, "&CDF File");
    AppendMenu(exportTo, MF_STRING, 111, "&dBASE File");
    AppendMenu(file, MF_STRING, 100, "&New");
    AppendMenu(file, MF_STRING, 101, "&Open...");
    AppendMenu(file, MF_POPUP, exportTo, "Ex&port");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 102, "E&xit");
    AppendMenu(edit, MF_STRING | MF_GRAYED, 200, "&Undo\tCtrl+Z");
    AppendMenu(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenu(edit, MF_STRING, 201, "Cu&t\tCtrl+X");
    AppendMenu(edit, MF_STRING, 202, "&Copy\tCtrl+C");
    AppendMenu(help, MF_STRING, 300, "&Index");
    AppendMenu(help, MF_STRING, 301, "&About");
    g_bar = CreateMenu();
    AppendMenu(g_bar, MF_POPUP, file, "&File");
    AppendMenu(g_bar, MF_POPUP, edit, "&Edit");
    AppendMenu(g_bar, MF_POPUP, help, "&Help");
    g_frame =
        CreateWindow("BarFrame", "Narvel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40, 460, 320, 0, g_bar, 0, nullptr);
    UpdateWindow(g_frame);
    SetFocus(g_frame);
    kvtest::Settle();
    win::Surface before;
    if (!kvtest::Screenshot(&before)) return kvtest::Fail("no screenshot");
    g_boxBefore = before.At(BoxPoint().x, BoxPoint().y) & 0xFFFFFF;
    // Each step waits past the show delay, so that a submenu may open.
    SetTimer(0, 1, win::kMenuShowDelay + 350, OnStep);
    MSG msg;
    while (!g_done && GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    DestroyWindow(g_frame);
    for (const std::string& f : g_faults) std::printf("FAIL: %s\n", f.c_str());
    if (!g_done) std::printf("FAIL: the steps stopped at %d\n", g_step);
    bool ok = g_done && g_faults.empty();
    if (ok) std::printf("PASS: the menu bar's keys, system menu, pointer across the bar and resting submenu\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd", "xdotool"}); }
