// Menus from tables: items, check and grey states, the menu bar of a window,
// TrackPopupMenu answered headless, WM_INITMENUPOPUP and accelerators.
#include <gtest/gtest.h>

#include "win/kernel.h"
#include "win/menus.h"
#include "win/user.h"

namespace {

// Builds menus from a resource table or with AppendMenu, drives them without a user and checks
// what the owner window hears. The window procedures log menu messages and commands in globals,
// which SetUp clears for each test. A choice is made in one of two ways: QueueMenuChoice supplies
// the answer before a menu opens, or, after RunMenusHeadless(true), key and mouse messages are
// posted to be read while TrackPopupMenu runs. Input therefore has to be queued before the call
// that opens the menu.
constexpr HINSTANCE kInstance = 0x4567;
// The rows are flat and depth first: an MF_POPUP row is followed by its children, and MF_END marks
// the last row of a level. So 100, the separator and 101 form File. Edit carries both flags
// because it ends the bar while its own two children still follow.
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

// DefMenuBarProc gets each message first, and r is read only when it returns true. Messages it
// handles that way never reach the logs.
LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT r;
    if (win::DefMenuBarProc(hwnd, msg, wParam, lParam, &r)) return r;
    if (msg == WM_INITMENU || msg == WM_INITMENUPOPUP) g_msgs.push_back(msg);
    if (msg == WM_COMMAND) g_cmds.push_back(wParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MenuTest : public ::testing::Test {
protected:
    // The reset comes first so that the class, the menu resource and the logs start fresh. The
    // table is registered as resource 2, the number the tests pass to LoadMenu.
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
    // The separator counts as an item, which makes three; the next lines show that its ID reads as
    // 0.
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 100u);
    EXPECT_EQ(GetMenuItemID(file, 1), 0u);
    // An item that opens a pop-up has no command ID, so GetMenuItemID gives 0xFFFF instead of the
    // 0 in the table.
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFu);
    char buf[32];
    // MF_BYCOMMAND searches from the bar down into its pop-ups. The length of 5 counts the
    // ampersand but not the terminating null.
    EXPECT_EQ(GetMenuString(bar, 101, buf, sizeof buf, MF_BYCOMMAND), 5);
    EXPECT_STREQ(buf, "E&xit");
    EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(GetMenuState(edit, 1, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    // CheckMenuItem returns the state before the call, so clearing the mark still yields
    // MF_CHECKED. EnableMenuItem below reports the old grey state in the same way.
    EXPECT_EQ(CheckMenuItem(bar, 201, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(bar, 201, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(EnableMenuItem(bar, 200, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), kMenuStateError);
    EXPECT_EQ(CheckMenuItem(bar, 999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    // The change also replaces the ID, so from here on the item is found as 102 and no longer as
    // 100.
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
    // Taking the menu off gives its row back to the client area. Client rectangles start at 0, so
    // the difference of the two bottoms is the bar's height.
    SetMenu(w, 0);
    RECT without;
    GetClientRect(w, &without);
    EXPECT_EQ(without.bottom - withBar.bottom, GetSystemMetrics(SM_CYMENU));
    SetMenu(w, bar);
    win::QueueMenuChoice(101);
    // The bar sends its command before returning: g_cmds is checked without pumping, unlike after
    // TrackPopupMenu.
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
    // A free pop-up announces itself with WM_INITMENUPOPUP alone, whereas the bar sends
    // WM_INITMENU first.
    EXPECT_EQ(g_msgs, std::vector<UINT>{WM_INITMENUPOPUP});
    // The choice is posted, so the queue must be pumped before g_cmds can show it.
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{300});
    // The first call used up the queued choice. This one still returns TRUE, so the return value
    // does not tell whether a command was chosen.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, w, nullptr));
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_cmds.size(), 1u) << "dismissed without a choice";
    DestroyMenu(popup);
}

TEST_F(MenuTest, AcceleratorsSendCommandsUnlessGrey) {
    HMENU bar = LoadMenu(kInstance, MAKEINTRESOURCE(2));
    HWND w =
        CreateWindow("MenuHost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, bar, kInstance, nullptr);
    // kAccelLast marks the final row of the table. The commands match IDs in the window's menu,
    // where 200 is grey and 201 is enabled.
    const ACCEL table[] = {
        {FVIRTKEY | FCONTROL, 'O', 100}, {FVIRTKEY, VK_F5, 200}, {FVIRTKEY | kAccelLast, VK_F6, 201}};
    win::RegisterResource(kInstance, RT_ACCELERATOR, MAKEINTRESOURCE(2), table, sizeof table);
    HACCEL accel = LoadAccelerators(kInstance, MAKEINTRESOURCE(2));
    ASSERT_NE(accel, 0);
    MSG f6{w, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(w, accel, &f6), 1);
    MSG f5{w, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    // The key counts as translated even though its command is grey: the result is 1, but nothing
    // is added to g_cmds.
    EXPECT_EQ(TranslateAccelerator(w, accel, &f5), 1);
    MSG o{w, WM_KEYDOWN, 'O', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAccelerator(w, accel, &o), 0) << "Ctrl is not down";
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{201}) << "the grey command 200 is not sent";
}

}  // namespace

// What the open pop-up menu windows show, recorded when a marker message
// queued among the keys reaches the owner: per window, its menu, highlight
// and place.
struct OpenPopup {
    HWND hwnd;
    HMENU menu;
    // Zero-based position of the highlighted item, so 1 means the second row.
    int hot;
    RECT rc;
};
// One entry per kRecord message, in order of arrival; each entry lists the pop-ups visible at that
// moment.
std::vector<std::vector<OpenPopup>> g_seen;
// Also serves as a marker in the key lists below. It lies above WM_USER, so it cannot be mistaken
// for a virtual-key code.
constexpr UINT kRecord = WM_USER + 7;
bool g_clickSecond = false;
// Lets CascadeProc tell the cascade from its parent; the test sets it before any record is
// handled.
HMENU g_sub = 0;

// Menu windows have the system class #32768. The vector to fill arrives through lParam, and
// returning TRUE keeps the enumeration going.
BOOL CollectPopups(HWND hwnd, LPARAM lParam) {
    char cls[16];
    GetClassName(hwnd, cls, sizeof cls);
    if (lstrcmp(cls, "#32768") == 0 && IsWindowVisible(hwnd)) {
        OpenPopup p{hwnd, win::MenuOfWindow(hwnd), win::HighlightOfWindow(hwnd), {}};
        GetWindowRect(hwnd, &p.rc);
        reinterpret_cast<std::vector<OpenPopup>*>(lParam)->push_back(p);
    }
    return TRUE;
}

// Handles the marker while the menu is still running, then leaves everything else to Proc so that
// commands reach g_cmds. The snapshot is stored before any click is posted, so an entry shows the
// state that its own click will change.
LRESULT CascadeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kRecord) {
        std::vector<OpenPopup> open;
        EnumWindows(CollectPopups, reinterpret_cast<LPARAM>(&open));
        g_seen.push_back(open);
        if (g_clickSecond && !open.empty()) {
            // The innermost pop-up: the cascade once it is open.
            HWND inner = open[0].hwnd;
            for (const OpenPopup& p : open)
                if (p.menu == g_sub) inner = p.hwnd;
            int rows = GetMenuItemCount(win::MenuOfWindow(inner));
            RECT rc;
            GetWindowRect(inner, &rc);
            // The 4 leaves out a border of 2 pixels at top and bottom. A window 64 pixels high
            // with 3 rows gives 20 per row, and the click lands at y 2 + 20 + 10 = 32, the middle
            // of the second row.
            int itemHeight = (rc.bottom - rc.top - 4) / rows;
            LPARAM at = static_cast<LPARAM>(MAKELONG(10, 2 + itemHeight + itemHeight / 2));
            PostMessage(inner, WM_LBUTTONDOWN, 0, at);
            PostMessage(inner, WM_LBUTTONUP, 0, at);
            // Posted after the click so that the next snapshot sees its effect. Once no pop-up is
            // open this branch is skipped and the chain of records ends.
            PostMessage(hwnd, kRecord, 0, 0);
        }
        return 0;
    }
    return Proc(hwnd, msg, wParam, lParam);
}

TEST_F(MenuTest, CascadeOpensBesideItsItemAndClosesAlone) {
    WNDCLASS wc{};
    wc.lpfnWndProc = CascadeProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "CascadeHost";
    RegisterClass(&wc);
    HWND w =
        CreateWindow("CascadeHost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance, nullptr);
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 410, "&CDF File");
    AppendMenu(sub, MF_STRING, 411, "&dBASE File");
    g_sub = sub;
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 400, "&Open...");
    AppendMenu(popup, MF_POPUP, sub, "Ex&port from Table");
    AppendMenu(popup, MF_STRING, 401, "E&xit");
    win::RunMenusHeadless(true);
    g_seen.clear();
    g_cmds.clear();
    // Down twice to the cascade's item (none is highlighted at first), Right opens it; Left closes it alone;
    // Return opens it again, Down and Return choose its second command.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_RIGHT, kRecord, VK_LEFT, kRecord, VK_RETURN, VK_DOWN, kRecord, VK_RETURN}) {
        if (key == kRecord)
            PostMessage(w, kRecord, 0, 0);
        else
            PostMessage(w, WM_KEYDOWN, key, 0);
    }
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, w, nullptr));
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{411});
    ASSERT_EQ(g_seen.size(), 3u);
    ASSERT_EQ(g_seen[0].size(), 2u) << "the parent stays open beside its cascade";
    // The parent is picked by its menu handle, so the test does not depend on the order in which
    // EnumWindows lists the windows.
    const OpenPopup* parent = g_seen[0][0].menu == popup ? &g_seen[0][0] : &g_seen[0][1];
    const OpenPopup* cascade = parent == &g_seen[0][0] ? &g_seen[0][1] : &g_seen[0][0];
    EXPECT_EQ(parent->menu, popup);
    EXPECT_EQ(parent->hot, 1) << "the cascade's item stays highlighted";
    EXPECT_EQ(cascade->menu, sub);
    EXPECT_EQ(cascade->hot, 0);
    EXPECT_GE(cascade->rc.left, parent->rc.right - 4) << "to the right of its parent";
    int itemHeight = (parent->rc.bottom - parent->rc.top - 4) / 3;
    // The cascade's item is at position 1, one row below the parent's top; the tolerance of 2
    // allows for the border.
    EXPECT_NEAR(cascade->rc.top, parent->rc.top + itemHeight, 2) << "level with its item";
    ASSERT_EQ(g_seen[1].size(), 1u) << "Left closes only the cascade";
    EXPECT_EQ(g_seen[1][0].menu, popup);
    EXPECT_EQ(g_seen[1][0].hot, 1);
    ASSERT_EQ(g_seen[2].size(), 2u);
    for (const OpenPopup& p : g_seen[2])
        if (p.menu == sub) {
            EXPECT_EQ(p.hot, 1);
        }
    std::vector<OpenPopup> after;
    EnumWindows(CollectPopups, reinterpret_cast<LPARAM>(&after));
    EXPECT_TRUE(after.empty()) << "the choice closes the whole chain";

    // Escape in a cascade closes it alone, a second Escape the menu: no
    // command. A click on the cascade's item in a pop-up near the screen's
    // right edge opens it to the left; a click on its command chooses it.
    g_seen.clear();
    g_cmds.clear();
    // The marker sits between the two Escapes, so its single snapshot must show the parent alone.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, kRecord, VK_ESCAPE}) {
        if (key == kRecord)
            PostMessage(w, kRecord, 0, 0);
        else
            PostMessage(w, WM_KEYDOWN, key, 0);
    }
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, w, nullptr));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(g_cmds.empty());
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].size(), 1u);

    g_seen.clear();
    int right = GetSystemMetrics(SM_CXSCREEN);
    // Each record clicks the second item of the innermost pop-up and
    // queues the next record, until the choice ends the menu.
    g_clickSecond = true;
    // The first record finds only the parent and clicks its second item; the second finds both
    // pop-ups, which is why g_seen[1] is examined below.
    PostMessage(w, kRecord, 0, 0);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, right - 60, 10, 0, w, nullptr));
    // Switched off before pumping, so a record still in the queue takes a snapshot without
    // clicking.
    g_clickSecond = false;
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{411});
    ASSERT_GE(g_seen.size(), 2u);
    ASSERT_EQ(g_seen[1].size(), 2u);
    const OpenPopup& p0 = g_seen[1][0].menu == popup ? g_seen[1][0] : g_seen[1][1];
    const OpenPopup& c0 = g_seen[1][0].menu == popup ? g_seen[1][1] : g_seen[1][0];
    EXPECT_LE(p0.rc.right, right) << "the first pop-up kept on the screen";
    EXPECT_LE(c0.rc.right, p0.rc.left + 4) << "no room to the right: the cascade opens to the left";
    EXPECT_EQ(p0.hot, 1);
    win::RunMenusHeadless(false);
    DestroyMenu(popup);
    DestroyWindow(w);
}

// A pop-up menu of its own (a context menu) takes letters too: a submenu's
// letter opens it, a letter in it chooses; Alt pressed leaves the menu.
TEST_F(MenuTest, PopupMenuLettersChooseAndAltLeaves) {
    HWND w =
        CreateWindow("MenuHost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance, nullptr);
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, 410, "&CDF File");
    AppendMenu(sub, MF_STRING, 411, "&dBASE File");
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 400, "&Open...");
    AppendMenu(popup, MF_POPUP, sub, "Ex&port from Table");
    win::RunMenusHeadless(true);
    g_cmds.clear();
    // P is the marked letter of "Ex&port from Table" and opens the submenu; D then matches "&dBASE
    // File" there, giving 411.
    for (UINT key : {static_cast<UINT>('P'), static_cast<UINT>('D')}) PostMessage(w, WM_KEYDOWN, key, 0);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, w, nullptr));
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{411});
    // Alt is queued ahead of O, which would otherwise choose 400. g_cmds is not cleared in
    // between, so the single 411 left from the first half shows that nothing was added.
    PostMessage(w, WM_SYSKEYDOWN, VK_MENU, 0);
    PostMessage(w, WM_KEYDOWN, 'O', 0);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, w, nullptr));
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_cmds, std::vector<WPARAM>{411}) << "Alt ended the menu before the letter";
    win::RunMenusHeadless(false);
    DestroyMenu(popup);
    DestroyWindow(w);
}
