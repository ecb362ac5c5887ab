// Menus from tables: items, check and grey states, the menu bar of a window,
// TrackPopupMenu answered headless, WM_INITMENUPOPUP and accelerators.
#include <gtest/gtest.h>

#include "win/kernel.h"
#include "win/menus.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x4567;
const MENUITEMTEMPLATE kMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, 100, "&Open...\tCtrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, 101, "E&xit"},
    {MF_POPUP | MF_END, 0, "&Edit"},
    {MF_GRAYED, 200, "&Undo"},
    {MF_END | MF_CHECKED, 201, "&Wrap"},
};

std::vector<UINT> g_msgs;
std::vector<WPARAM> g_cmds;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r;
    if (win::DefMenuBarProc(hwnd, msg, wParam, lParam, &r)) return r;
    if (msg == WM_INITMENU || msg == WM_INITMENUPOPUP) g_msgs.push_back(msg);
    if (msg == WM_COMMAND) g_cmds.push_back(wParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::test::ResetWindowSystem();
        g_msgs.clear();
        g_cmds.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "MenuHost";
        RegisterClass(&wc);
        win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(2), kMenu, sizeof kMenu);
    }
    void TearDown() override { win::test::ResetWindowSystem(); }
};

TEST_F(MenuTest, TableBuildsBarAndPopups) {
    HMENU bar = LoadMenu(kInstance, MAKEINTRESOURCE(2));
    ASSERT_NE(bar, 0);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0), edit = GetSubMenu(bar, 1);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFu);
    char buf[32];
    EXPECT_EQ(GetMenuString(bar, 101, buf, sizeof buf, MF_BYCOMMAND), 5);
    EXPECT_STREQ(buf, "E&xit");
    EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(edit, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 201, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(bar, 201, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(EnableMenuItem(bar, 200, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), kMenuStateError);
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_TRUE(ModifyMenu(bar, 100, MF_BYCOMMAND | MF_STRING, 102, "&Load"));
    EXPECT_EQ(GetMenuItemID(file, 0), 102u);
    EXPECT_TRUE(DeleteMenu(bar, 102, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 2);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file)) << "pop-ups go with their menu";
}

TEST_F(MenuTest, MenuBarTakesRoomAndOpensWithInitMessages) {
    HMENU bar = LoadMenu(kInstance, MAKEINTRESOURCE(2));
    HWND w =
        CreateWindow("MenuHost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, bar, kInstance, nullptr);
    EXPECT_EQ(GetMenu(w), bar);
    RECT withBar;
    GetClientRect(w, &withBar);
    SetMenu(w, 0);
    RECT without;
    GetClientRect(w, &without);
    EXPECT_EQ(without.bottom - withBar.bottom, GetSystemMetrics(SM_CYMENU));
    SetMenu(w, bar);
    win::QueueMenuChoice(101);
    EXPECT_EQ(win::OpenMenuBarItem(w, 0), 101u);
    EXPECT_EQ(g_msgs, (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{101});
    win::QueueMenuChoice(200);
    EXPECT_EQ(win::OpenMenuBarItem(w, 1), 0u) << "a grey command cannot be chosen";
    win::test::PumpUntilIdle();
}

TEST_F(MenuTest, TrackPopupMenuPostsTheChoice) {
    HWND w =
        CreateWindow("MenuHost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance, nullptr);
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 300, "&Cut");
    AppendMenu(popup, MF_STRING | MF_GRAYED, 301, "&Paste");
    win::QueueMenuChoice(300);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, w, nullptr));
    EXPECT_EQ(g_msgs, std::vector<UINT>{WM_INITMENUPOPUP});
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{300});
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, w, nullptr));
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_cmds.size(), 1u) << "dismissed without a choice";
    DestroyMenu(popup);
}

TEST_F(MenuTest, AcceleratorsSendCommandsUnlessGrey) {
    HMENU bar = LoadMenu(kInstance, MAKEINTRESOURCE(2));
    HWND w =
        CreateWindow("MenuHost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, bar, kInstance, nullptr);
    const ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'O', 100}, {FVIRTKEY, VK_F5, 200}, {FVIRTKEY | kAccelLast, VK_F6, 201}};
    win::RegisterResource(kInstance, RT_ACCELERATOR, MAKEINTRESOURCE(2), table, sizeof table);
    HACCEL accel = LoadAccelerators(kInstance, MAKEINTRESOURCE(2));
    ASSERT_NE(accel, 0);
    MSG f6{w, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(w, accel, &f6), 1);
    MSG f5{w, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(w, accel, &f5), 1);
    MSG o{w, WM_KEYDOWN, 'O', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(w, accel, &o), 0) << "Ctrl is not down";
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{201}) << "the grey command 200 is not sent";
}

}  // namespace
