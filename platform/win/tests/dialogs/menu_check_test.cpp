// The check mark of a checked menu item, as a pop-up menu draws it: the
// tick in the item's text colour, the highlight's text colour on the
// highlighted item, grey on a greyed item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "win/gdi.h"
#include "win/kernel.h"
#include "win/menus.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x4569;
constexpr UINT kShoot = WM_USER + 31;
win::Surface g_shot;
HWND g_popup = 0;
POINT g_client{};  // the pop-up's client origin in the picture

BOOL FindPopup(HWND hwnd, LPARAM) {
    char cls[16];
    GetClassName(hwnd, cls, sizeof cls);
    if (lstrcmp(cls, "#32768") == 0 && IsWindowVisible(hwnd)) g_popup = hwnd;
    return TRUE;
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kShoot) {
        g_popup = 0;
        EnumWindows(FindPopup, 0);
        if (g_popup) {
            UpdateWindow(g_popup);
            g_shot = win::CaptureWindow(g_popup);
            RECT wr;
            GetWindowRect(g_popup, &wr);
            POINT o{0, 0};
            ClientToScreen(g_popup, &o);
            g_client = POINT{static_cast<int16_t>(o.x - wr.left), static_cast<int16_t>(o.y - wr.top)};
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MenuCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::test::ResetWindowSystem();
        WNDCLASS wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "CheckHost";
        RegisterClass(&wc);
    }
    void TearDown() override {
        // Menus run their own loop again for the tests that queue a choice.
        win::RunMenusHeadless(false);
        win::test::ResetWindowSystem();
    }
};

// Where the tick of row `row` starts in the picture: in the room left of
// the text, centred on the row.
POINT TickOrigin(const win::Surface& shot, int rows, int row) {
    int itemHeight = (shot.height - 4) / rows;
    int top = 2 + row * itemHeight;
    return POINT{static_cast<int16_t>(g_client.x + 5),
                 static_cast<int16_t>(g_client.y + (top + top + itemHeight - 7) / 2)};
}

TEST_F(MenuCheckTest, CheckedItemsShowATickInTheirTextColour) {
    HWND w =
        CreateWindow("CheckHost", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance, nullptr);
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING | MF_CHECKED, 500, "&Toolbar");
    AppendMenu(popup, MF_STRING | MF_CHECKED, 501, "&Status Bar");
    AppendMenu(popup, MF_STRING | MF_CHECKED | MF_GRAYED, 502, "&Grid");
    AppendMenu(popup, MF_STRING, 503, "&Ruler");
    win::RunMenusHeadless(true);
    // Down highlights the first item; the picture is taken with it
    // highlighted, then Escape ends the menu.
    PostMessage(w, WM_KEYDOWN, VK_DOWN, 0);
    PostMessage(w, kShoot, 0, 0);
    PostMessage(w, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 10, 10, 0, w, nullptr));
    win::test::PumpUntilIdle();
    ASSERT_GT(g_shot.width, 0) << "the pop-up was shown";
    if (const char* dir = std::getenv("KV_TEST_PICTURES")) win::SavePng(g_shot, std::string(dir) + "/menu_check.png");

    const DWORD highlightText = win::PixelFromColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    const DWORD highlight = win::PixelFromColor(GetSysColor(COLOR_HIGHLIGHT));
    const DWORD menuText = win::PixelFromColor(GetSysColor(COLOR_MENUTEXT));
    const DWORD menu = win::PixelFromColor(GetSysColor(COLOR_MENU));
    const DWORD grey = win::PixelFromColor(GetSysColor(COLOR_GRAYTEXT));
    struct Row {
        int row;
        DWORD ink, paper;
        const char* what;
    };
    for (const Row& r : {Row{0, highlightText, highlight, "highlighted"}, Row{1, menuText, menu, "plain"},
                         Row{2, grey, menu, "greyed"}}) {
        SCOPED_TRACE(r.what);
        POINT o = TickOrigin(g_shot, 4, r.row);
        // The long stroke's top right and the short stroke's foot are inked;
        // inside the 'v' and above the short stroke the item shows through.
        EXPECT_EQ(g_shot.At(o.x + 6, o.y), r.ink);
        EXPECT_EQ(g_shot.At(o.x, o.y + 2), r.ink);
        EXPECT_EQ(g_shot.At(o.x + 2, o.y + 6), r.ink);
        EXPECT_EQ(g_shot.At(o.x, o.y), r.paper);
        EXPECT_EQ(g_shot.At(o.x + 2, o.y + 3), r.paper);
        EXPECT_EQ(g_shot.At(o.x + 6, o.y + 6), r.paper);
    }
    POINT o = TickOrigin(g_shot, 4, 3);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(g_shot.At(o.x + x, o.y + y), menu) << "an unchecked item has no mark";
}

}  // namespace
