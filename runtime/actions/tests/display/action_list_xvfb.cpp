// The action-list editor on an Xvfb display through request 1009, over a
// button whose OnClicked holds two actions, played by scripted input: a click
// on the action cell of the entry row and F4 open the in-cell list of the 34
// actions below the cell, and the screen shows the list as its surface holds
// it, with names in it, the two rows in the grid and the first row's template
// below it. The screen's picture is left as action_list.screen.png to look at.
// Without xvfb-run or xwd it says so and succeeds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvrttest/test_host.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int kGrid = 1065;

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    HINSTANCE grid = LoadLibrary("kvgrd30.DLL");
    RtHandle app = 0;
    int32_t version = 0;
    if (grid <= static_cast<HINSTANCE>(32) || KVCONNECT(&app, &version) != 0) {
        std::fprintf(stderr, "FAIL: no grid library or run-time application\n");
        return 1;
    }
    kvtest::TestHost button("button");
    button.AddText("Name", "cmdSave");
    const std::string id = std::to_string(button.AddText("OnClicked", "{FetchNext(Orders)},{LoadForm(frmA,frmB)}"));

    int failures = 0;
    kvtest::DialogPlayer player;
    player.ClickCell(kGrid, 3, 1).Do([](HWND) {
        char cls[40] = "";
        GetClassName(GetFocus(), cls, sizeof cls);
        if (std::string(cls) == "KVGrid50") win::test::PressKey(VK_F4);
    });
    player.Key(VK_F4);
    player.Do([](HWND) {}).Do([](HWND) {}).Do([&](HWND dialog) {
        HWND list = kvtest::VisibleTopLevel("KVGrid50");
        if (!list) {
            std::fprintf(stderr, "FAIL: the in-cell list is not open\n");
            ++failures;
            return;
        }
        win::Surface screen;
        if (!kvtest::Screenshot(&screen)) {
            ++failures;
            return;
        }
        win::SavePng(kvtest::WindowsPart(screen, {dialog, list}), "action_list.screen.png");
        if (!kvtest::ScreenShowsWindow(screen, list, "", "list")) ++failures;
        RECT l;
        GetWindowRect(list, &l);
        if (kvtest::InkPixels(screen, l) < 60) {
            std::fprintf(stderr, "FAIL: the list shows no names\n");
            ++failures;
        }
        HWND rows = GetDlgItem(dialog, kGrid);
        RECT g;
        GetWindowRect(rows, &g);
        RECT secondRow;
        SetRect(&secondRow, g.left + 40, g.top + 22 + 20, g.right - 4, g.top + 22 + 40);
        if (kvtest::InkPixels(screen, secondRow) < 20) {
            std::fprintf(stderr, "FAIL: the second action is not shown\n");
            ++failures;
        }
    });
    player.Key(VK_ESCAPE).Key(VK_ESCAPE);
    player.Start();
    KVMAPGO(app, 0, reinterpret_cast<intptr_t>(id.c_str()), reinterpret_cast<int32_t*>(button.Block()),
            kMapGoActionList);
    if (::testing::AssertionResult played = player.Finish(); !played) {
        std::fprintf(stderr, "FAIL: %s\n", played.message());
        ++failures;
    }
    if (button.Text("OnClicked") != "{FetchNext(Orders)},{LoadForm(frmA,frmB)}") {
        std::fprintf(stderr, "FAIL: Escape changed the list to %s\n", button.Text("OnClicked").c_str());
        ++failures;
    }
    KVDISCONNECT(app);
    FreeLibrary(grid);
    if (failures == 0) std::printf("action_list_xvfb: the actions and the open action list are shown\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
