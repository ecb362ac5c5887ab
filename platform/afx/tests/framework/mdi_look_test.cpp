// What a user sees of an MDI program of the framework: a main frame with a
// tool bar, a status bar and two documents, pictured right after creation,
// with a child maximised and restored, activated by a click on its caption,
// and moved past the client area.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework_fixture.h"
#include "kvtest/golden.h"
#include "mdi_look_app.h"

using namespace afxtest;

namespace {

// A system colour as the surfaces hold it.
uint32_t SysPixel(int index) {
    COLORREF c = GetSysColor(index);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

class MdiLookTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ASSERT_TRUE(app_.InitInstance());
        frame_ = app_.frame;
        app_.OnFileNew();
        app_.OnFileNew();
        win::test::PumpUntilIdle();
        for (HWND h = GetWindow(frame_->m_hWndMDIClient, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h));
            ASSERT_NE(child, nullptr);
            (child->GetWindowText() == "Sheet1" ? sheet1_ : sheet2_) = child;
        }
        ASSERT_NE(sheet1_, nullptr);
        ASSERT_NE(sheet2_, nullptr);
    }
    win::Surface Picture() const { return win::CaptureWindow(frame_->m_hWnd); }
    // A point of a window (window coordinates), on the screen and on the frame's picture.
    static POINT OnScreen(CWnd* wnd, int x, int y) {
        RECT r;
        wnd->GetWindowRect(&r);
        return POINT{static_cast<int16_t>(r.left + x), static_cast<int16_t>(r.top + y)};
    }
    uint32_t PixelAt(POINT screen) const {
        RECT fr;
        frame_->GetWindowRect(&fr);
        return Picture().At(screen.x - fr.left, screen.y - fr.top);
    }
    // A point of a child's caption left of its centred title.
    static POINT CaptionPoint(CWnd* child) { return OnScreen(child, 40, GetSystemMetrics(SM_CYFRAME) + 8); }
    LookApp app_;
    LookMain* frame_ = nullptr;
    CMDIChildWnd* sheet1_ = nullptr;
    CMDIChildWnd* sheet2_ = nullptr;
};

std::string Golden(const std::string& name) { return std::string(KV_AFX_GOLDEN) + "/" + name; }

// Right after creation and one pump: both children with their captions and
// frames (the second active), both views' texts, no scroll bars, the status
// bar's indicator whole.
TEST_F(MdiLookTest, TwoDocumentsAsCreatedMatchTheGoldenPicture) {
    EXPECT_TRUE(kvtest::MatchesGolden(Picture(), Golden("mdi_two_documents.png")));
    EXPECT_EQ(frame_->MDIGetActive(), sheet2_);
    EXPECT_EQ(PixelAt(CaptionPoint(sheet2_)), SysPixel(COLOR_ACTIVECAPTION));
    EXPECT_EQ(PixelAt(CaptionPoint(sheet1_)), SysPixel(COLOR_INACTIVECAPTION));
    EXPECT_EQ(GetWindowLong(frame_->m_hWndMDIClient, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
}

// The maximize box of "Sheet2", clicked: its caption joins the frame's, its
// system-menu box opens the menu bar and its restore box ends it; the
// restore box, clicked, gives the first picture back.
TEST_F(MdiLookTest, MaximizedChildJoinsTheFramesCaptionAndRestoresToTheFirstPicture) {
    win::Surface first = Picture();
    RECT r;
    sheet2_->GetWindowRect(&r);
    int inset = GetSystemMetrics(SM_CXFRAME);
    win::test::Click(OnScreen(sheet2_, r.right - r.left - inset - 4, inset + 8));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(sheet2_->m_hWnd));
    EXPECT_EQ(frame_->GetWindowText(), "Test Program - [Sheet2]");
    HMENU bar = GetMenu(frame_->m_hWnd);
    int n = GetMenuItemCount(bar);
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & (MF_BITMAP | MF_POPUP), MF_BITMAP | MF_POPUP);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(sheet2_->m_hWnd, FALSE));
    EXPECT_EQ(GetMenuItemID(bar, n - 1), SC_RESTORE);
    EXPECT_TRUE(kvtest::MatchesGolden(Picture(), Golden("mdi_maximized.png")));

    // The restore box sits at the right end of the menu bar.
    RECT fr;
    frame_->GetWindowRect(&fr);
    int menuY = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) / 2;
    win::test::Click(POINT{static_cast<int16_t>(fr.right - inset - 6), static_cast<int16_t>(fr.top + menuY)});
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(sheet2_->m_hWnd));
    EXPECT_EQ(frame_->GetWindowText(), "Test Program - Sheet2");
    EXPECT_EQ(GetMenuItemCount(bar), n - 2);
    EXPECT_TRUE(kvtest::SamePicture(Picture(), first)) << "restored, the frame looks as it did";
}

// While a child is maximized, a new document's child comes maximized and
// the other is restored behind it; the menu bar keeps one pair of boxes, the
// new child's; a child activated takes the maximized place, closing it
// maximizes the next, minimizing that one ends the maximized state and
// restoring its icon maximizes it again.
TEST_F(MdiLookTest, NewChildOfAMaximizedOneComesMaximized) {
    sheet2_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    win::test::PumpUntilIdle();
    app_.OnFileNew();
    win::test::PumpUntilIdle();
    CMDIChildWnd* third = frame_->MDIGetActive();
    ASSERT_NE(third, sheet2_);
    EXPECT_EQ(third->GetWindowText(), "Sheet3");
    EXPECT_TRUE(IsZoomed(third->m_hWnd));
    EXPECT_FALSE(IsZoomed(sheet2_->m_hWnd));
    EXPECT_EQ(frame_->GetWindowText(), "Test Program - [Sheet3]");
    HMENU bar = GetMenu(frame_->m_hWnd);
    int bitmaps = 0;
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        if (GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & MF_BITMAP) ++bitmaps;
    EXPECT_EQ(bitmaps, 2);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(third->m_hWnd, FALSE));
    // Another child activated takes the maximized place.
    frame_->MDIActivate(sheet1_);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(sheet1_->m_hWnd));
    EXPECT_FALSE(IsZoomed(third->m_hWnd));
    EXPECT_EQ(frame_->GetWindowText(), "Test Program - [Sheet1]");
    sheet1_->MDIDestroy();
    win::test::PumpUntilIdle();
    CMDIChildWnd* next = frame_->MDIGetActive();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(IsZoomed(next->m_hWnd));
    EXPECT_EQ(frame_->GetWindowText(), "Test Program - [" + next->GetWindowText() + "]");
    EXPECT_EQ(GetSubMenu(GetMenu(frame_->m_hWnd), 0), GetSystemMenu(next->m_hWnd, FALSE));
    // Minimized, it gives the frame back its bar and title.
    next->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    win::test::PumpUntilIdle();
    bar = GetMenu(frame_->m_hWnd);
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        EXPECT_FALSE(GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & MF_BITMAP) << i;
    EXPECT_EQ(frame_->GetWindowText().find('['), std::string::npos) << frame_->GetWindowText();
    // Its icon restored, it comes back maximized.
    next->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(next->m_hWnd));
    EXPECT_EQ(frame_->GetWindowText(), "Test Program - [" + next->GetWindowText() + "]");
    // Restored once more, it takes its own place again.
    next->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(next->m_hWnd) || IsIconic(next->m_hWnd));
    RECT r;
    next->GetWindowRect(&r);
    EXPECT_GT(r.right - r.left, GetSystemMetrics(SM_CXICON));
}

// A click on the caption of "Sheet1" (the part that "Sheet2" leaves
// uncovered) makes it the active child: the captions swap colours and
// "Sheet1" comes to the top, over the caption of "Sheet2".
TEST_F(MdiLookTest, ClickOnACaptionActivatesThatChildAndBringsItToTheTop) {
    RECT r2;
    sheet2_->GetWindowRect(&r2);
    // Right of the title of "Sheet2", over the view of "Sheet1".
    POINT overlap = OnScreen(sheet2_, r2.right - r2.left - 60, GetSystemMetrics(SM_CYFRAME) + 8);
    ASSERT_EQ(PixelAt(overlap), SysPixel(COLOR_ACTIVECAPTION));
    win::test::Click(CaptionPoint(sheet1_));
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame_->MDIGetActive(), sheet1_);
    EXPECT_EQ(GetWindow(frame_->m_hWndMDIClient, GW_CHILD), sheet1_->m_hWnd);
    EXPECT_EQ(PixelAt(CaptionPoint(sheet1_)), SysPixel(COLOR_ACTIVECAPTION));
    EXPECT_EQ(PixelAt(overlap), SysPixel(COLOR_WINDOW)) << "the view of Sheet1 lies over the other caption";
    EXPECT_EQ(frame_->GetWindowText(), "Test Program - Sheet1");
    // Moved aside, "Sheet1" uncovers the caption of "Sheet2", inactive now.
    RECT r1;
    sheet1_->GetWindowRect(&r1);
    MapWindowPoints(0, frame_->m_hWndMDIClient, reinterpret_cast<POINT*>(&r1), 2);
    sheet1_->MoveWindow(
        RECT{r1.left, static_cast<int16_t>(r1.top + 100), r1.right, static_cast<int16_t>(r1.bottom + 100)});
    win::test::PumpUntilIdle();
    EXPECT_EQ(PixelAt(overlap), SysPixel(COLOR_INACTIVECAPTION));
    EXPECT_EQ(PixelAt(CaptionPoint(sheet1_)), SysPixel(COLOR_ACTIVECAPTION));
}

// The active child's caption is active only while its frame is: another
// window activated greys both, the frame activated again lights both.
TEST_F(MdiLookTest, ActiveChildsCaptionFollowsTheFrame) {
    HWND other = CreateWindow("AfxFrameOrView", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 660, 0, 200, 100, 0, 0,
                              kInstance, nullptr);
    win::test::PumpUntilIdle();
    ASSERT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(PixelAt(CaptionPoint(sheet2_)), SysPixel(COLOR_INACTIVECAPTION));
    EXPECT_EQ(PixelAt(CaptionPoint(frame_)), SysPixel(COLOR_INACTIVECAPTION));
    SetActiveWindow(frame_->m_hWnd);
    win::test::PumpUntilIdle();
    EXPECT_EQ(PixelAt(CaptionPoint(sheet2_)), SysPixel(COLOR_ACTIVECAPTION));
    EXPECT_EQ(PixelAt(CaptionPoint(frame_)), SysPixel(COLOR_ACTIVECAPTION));
    DestroyWindow(other);
}

// Alt with a key, typed where the focus is (the active view): a letter
// opens the frame's menu, "-" the active child's system menu, Space the
// frame's system menu.
TEST_F(MdiLookTest, AltKeysOpenTheMenusFromTheView) {
    ASSERT_NE(sheet2_->GetActiveView(), nullptr);
    EXPECT_EQ(GetFocus(), sheet2_->GetActiveView()->m_hWnd) << "the active child's frame passes the focus to its view";
    auto alt = [](UINT vk) {
        win::test::KeyDown(VK_MENU);
        win::test::PressKey(vk);
        win::test::KeyUp(VK_MENU);
        win::test::PumpUntilIdle();
    };
    win::QueueMenuChoice(static_cast<UINT>(sheet1_->GetDlgCtrlID()));
    alt('W');
    EXPECT_EQ(frame_->MDIGetActive(), sheet1_) << "chosen from the Window menu";
    win::QueueMenuChoice(SC_MINIMIZE);
    alt(VK_SUBTRACT);
    EXPECT_TRUE(IsIconic(sheet1_->m_hWnd));
    win::QueueMenuChoice(SC_MAXIMIZE);
    alt(VK_SPACE);
    EXPECT_TRUE(IsZoomed(frame_->m_hWnd));
}

// With a child maximized the keys go left from the frame's File menu to the
// child's system menu, the bar's first item, and on to the frame's own
// system menu; what each gives goes to its window.
TEST_F(MdiLookTest, LeftFromTheFirstMenuReachesTheChildsAndThenTheFramesSystemMenu) {
    sheet2_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(IsZoomed(sheet2_->m_hWnd));
    win::RunMenusHeadless(true);
    auto play = [](std::initializer_list<UINT> keys) {
        win::test::KeyDown(VK_MENU);
        win::test::PressKey('F');
        win::test::KeyUp(VK_MENU);
        for (UINT vk : keys) win::test::PressKey(vk);
        win::test::PumpUntilIdle();
    };
    // The child's system menu opens at Restore, its first item not grey.
    play({VK_LEFT, VK_RETURN});
    EXPECT_FALSE(IsZoomed(sheet2_->m_hWnd));
    EXPECT_FALSE(IsZoomed(frame_->m_hWnd));
    // Restored, the bar has no child's menu: Left from File is the frame's
    // system menu, at Move (Restore is grey); Down three times is Maximize.
    play({VK_LEFT, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    win::RunMenusHeadless(false);
    EXPECT_TRUE(IsZoomed(frame_->m_hWnd));
    EXPECT_FALSE(IsZoomed(sheet2_->m_hWnd));
}

// Tiling puts about the square root of the children in a column (across,
// for horizontal tiling), the last column taking the rest; cascading steps
// them down from the corner, the active child in front.
TEST_F(MdiLookTest, TileAndCascadeArrangeTheChildren) {
    HWND client = frame_->m_hWndMDIClient;
    RECT area;
    ::GetClientRect(client, &area);
    auto places = [&] {
        std::vector<std::vector<int>> out;
        for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(h, &r);
            MapWindowPoints(0, client, reinterpret_cast<POINT*>(&r), 2);
            out.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    int w = area.right, h = area.bottom;
    frame_->MDITile(MDITILE_VERTICAL);
    win::test::PumpUntilIdle();
    EXPECT_EQ(places(), (std::vector<std::vector<int>>{{0, 0, w / 2, h}, {w / 2, 0, w / 2, h}}));
    frame_->MDITile(MDITILE_HORIZONTAL);
    win::test::PumpUntilIdle();
    EXPECT_EQ(places(), (std::vector<std::vector<int>>{{0, 0, w, h / 2}, {0, h / 2, w, h / 2}}));
    for (int i = 0; i < 3; ++i) app_.OnFileNew();
    win::test::PumpUntilIdle();
    ::GetClientRect(client, &area);
    w = area.right, h = area.bottom;
    frame_->MDITile(MDITILE_VERTICAL);
    win::test::PumpUntilIdle();
    EXPECT_EQ(places(), (std::vector<std::vector<int>>{{0, 0, w / 2, h / 2},
                                                       {0, h / 2, w / 2, h / 2},
                                                       {w / 2, 0, w / 2, h / 3},
                                                       {w / 2, h / 3, w / 2, h / 3},
                                                       {w / 2, 2 * (h / 3), w / 2, h / 3}}));
    EXPECT_EQ(GetWindowLong(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    frame_->MDICascade();
    win::test::PumpUntilIdle();
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1, steps = h / (3 * step);
    std::vector<std::vector<int>> cascade;
    for (int i = 0; i < 5; ++i)
        cascade.push_back({step * (i % (steps + 1)), step * (i % (steps + 1)), w - steps * step, h - steps * step});
    std::sort(cascade.begin(), cascade.end());
    EXPECT_EQ(places(), cascade);
    RECT active;
    frame_->MDIGetActive()->GetWindowRect(&active);
    MapWindowPoints(0, client, reinterpret_cast<POINT*>(&active), 2);
    EXPECT_EQ(active.left, step * (4 % (steps + 1))) << "the active child is the last one placed";
}

// The Window menu lists the children in creation order, numbered, the
// active one checked; choosing one activates it; a child closed leaves the list.
TEST_F(MdiLookTest, WindowMenuListsTheChildrenAndActivatesTheOneChosen) {
    HMENU bar = GetMenu(frame_->m_hWnd);
    HMENU window = GetSubMenu(bar, GetMenuItemCount(bar) - 1);
    auto lines = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(window); ++i) {
            char text[64] = "";
            GetMenuString(window, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            UINT state = GetMenuState(window, static_cast<UINT>(i), MF_BYPOSITION);
            out.push_back((state & MF_SEPARATOR) ? "-" : std::string(text) + ((state & MF_CHECKED) ? " *" : ""));
        }
        return out;
    };
    EXPECT_EQ(lines(), (std::vector<std::string>{"&Cascade", "-", "&1 Sheet1", "&2 Sheet2 *"}));
    EXPECT_EQ(GetMenuItemID(window, 2), sheet1_->GetDlgCtrlID());
    win::QueueMenuChoice(GetMenuItemID(window, 2));
    win::OpenMenuBarItem(frame_->m_hWnd, GetMenuItemCount(bar) - 1);
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame_->MDIGetActive(), sheet1_);
    EXPECT_EQ(lines(), (std::vector<std::string>{"&Cascade", "-", "&1 Sheet1 *", "&2 Sheet2"}));
    // A hidden child is left out; the list follows a title that changes.
    sheet2_->ShowWindow(SW_HIDE);
    EXPECT_EQ(lines(), (std::vector<std::string>{"&Cascade", "-", "&1 Sheet1 *"}));
    sheet1_->SetWindowText("Sales");
    EXPECT_EQ(lines(), (std::vector<std::string>{"&Cascade", "-", "&1 Sales *"}));
    sheet2_->ShowWindow(SW_SHOWNA);
    EXPECT_EQ(lines(), (std::vector<std::string>{"&Cascade", "-", "&1 Sales *", "&2 Sheet2"}));
    sheet1_->SetWindowText("Sheet1");
    sheet1_->MDIDestroy();
    win::test::PumpUntilIdle();
    EXPECT_EQ(lines(), (std::vector<std::string>{"&Cascade", "-", "&1 Sheet2 *"}));
    EXPECT_EQ(sheet2_->GetDlgCtrlID(), AFX_IDM_FIRST_MDICHILD) << "ids stay in sequence";
}

// Minimized children become icons in the bottom row of the client; icon
// arrangement puts them side by side from the left, and cascading leaves
// that row free.
TEST_F(MdiLookTest, MinimizedChildrenLineUpAsIconsAlongTheBottom) {
    sheet1_->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    sheet2_->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    frame_->MDIIconArrange();
    win::test::PumpUntilIdle();
    RECT area, a, b;
    ::GetClientRect(frame_->m_hWndMDIClient, &area);
    auto place = [&](CWnd* w, RECT* r) {
        w->GetWindowRect(r);
        MapWindowPoints(0, frame_->m_hWndMDIClient, reinterpret_cast<POINT*>(r), 2);
    };
    place(sheet1_, &a);
    place(sheet2_, &b);
    int icon = GetSystemMetrics(SM_CXICON), spacing = GetSystemMetrics(SM_CXICONSPACING);
    EXPECT_EQ(a.right - a.left, icon);
    EXPECT_EQ(a.top, b.top);
    EXPECT_GT(a.top, area.bottom - GetSystemMetrics(SM_CYICONSPACING));
    EXPECT_LE(a.bottom, area.bottom);
    EXPECT_EQ(b.left - a.left, spacing) << "creation order, left to right";
    // Under each icon its title: ink for the other child, the highlight for the active one.
    auto under = [&](CWnd* w, uint32_t colour) {
        RECT r;
        w->GetWindowRect(&r);
        RECT fr;
        frame_->GetWindowRect(&fr);
        win::Surface shot = Picture();
        int found = 0;
        for (int y = r.bottom + 2; y < r.bottom + 14; ++y)
            for (int x = r.left - 10; x < r.right + 10; ++x)
                if (shot.At(x - fr.left, y - fr.top) == colour) ++found;
        return found;
    };
    EXPECT_EQ(frame_->MDIGetActive(), sheet2_) << "a minimized child stays active";
    // Each icon is the documents' icon of the template's resources.
    RECT r1, fr;
    sheet1_->GetWindowRect(&r1);
    frame_->GetWindowRect(&fr);
    win::Surface picture =
        kvtest::Crop(Picture(), r1.left - fr.left, r1.top - fr.top, r1.right - r1.left, r1.bottom - r1.top);
    EXPECT_EQ(picture.At(10, 8), 0x008000u) << "a green line of the sheet";
    EXPECT_EQ(picture.At(6, 2), 0u);
    EXPECT_EQ(picture.At(1, 1), SysPixel(COLOR_APPWORKSPACE)) << "the client's background around the icon";
    EXPECT_GT(under(sheet1_, 0), 10);
    EXPECT_EQ(under(sheet1_, SysPixel(COLOR_HIGHLIGHT)), 0);
    EXPECT_GT(under(sheet2_, SysPixel(COLOR_HIGHLIGHT)), 50);
    EXPECT_EQ(GetWindowLong(frame_->m_hWndMDIClient, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    // A longer title takes more room under the icon.
    int before = under(sheet2_, SysPixel(COLOR_HIGHLIGHT));
    sheet2_->SetWindowText("Sheet2 of the sales");
    win::test::PumpUntilIdle();
    EXPECT_GT(under(sheet2_, SysPixel(COLOR_HIGHLIGHT)), before + 50);
    sheet2_->SetWindowText("Sheet2");
    // A window opened over the icons' row lies below the active icon,
    // which shows with its title over the window.
    sheet1_->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    sheet1_->MoveWindow(area);
    win::test::PumpUntilIdle();
    EXPECT_GT(under(sheet2_, SysPixel(COLOR_HIGHLIGHT)), 50);
    EXPECT_EQ(PixelAt(POINT{static_cast<int16_t>(r1.left + 1), static_cast<int16_t>(r1.top + 1)}),
              SysPixel(COLOR_WINDOW))
        << "the window covers where the other icon was";
    sheet2_->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    frame_->MDICascade();
    win::test::PumpUntilIdle();
    place(sheet2_, &b);
    EXPECT_LE(b.bottom, area.bottom - GetSystemMetrics(SM_CYICONSPACING)) << "the icons' row stays free";
}

// An icon is held as a caption: dragged with the mouse it moves (its title
// along), icon arrangement puts it back in its row, and a double click on
// the icon or on its title opens the window where it was.
TEST_F(MdiLookTest, IconsMoveArrangeBackAndOpenOnADoubleClick) {
    HWND client = frame_->m_hWndMDIClient;
    auto place = [&](CWnd* w) {
        RECT r;
        w->GetWindowRect(&r);
        MapWindowPoints(0, client, reinterpret_cast<POINT*>(&r), 2);
        return std::vector<int>{r.left, r.top, r.right, r.bottom};
    };
    auto centre = [](CWnd* w) {
        RECT r;
        w->GetWindowRect(&r);
        return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    };
    std::vector<int> open1 = place(sheet1_), open2 = place(sheet2_);
    sheet1_->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    sheet2_->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    frame_->MDIIconArrange();
    win::test::PumpUntilIdle();
    std::vector<int> slot1 = place(sheet1_), slot2 = place(sheet2_);
    POINT at = centre(sheet1_);
    EXPECT_EQ(sheet1_->SendMessage(WM_NCHITTEST, 0, static_cast<LPARAM>(MAKELONG(at.x, at.y))), HTCAPTION);

    POINT to{static_cast<int16_t>(at.x + 150), static_cast<int16_t>(at.y - 120)};
    win::test::MouseDown(at);
    win::test::PumpUntilIdle();
    win::test::MouseMove(to);
    win::test::PumpUntilIdle();
    win::test::MouseUp(to);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsIconic(sheet1_->m_hWnd));
    EXPECT_EQ(place(sheet1_), (std::vector<int>{slot1[0] + 150, slot1[1] - 120, slot1[2] + 150, slot1[3] - 120}));
    EXPECT_EQ(frame_->MDIGetActive(), sheet1_) << "the press activated it";
    EXPECT_EQ(PixelAt(POINT{to.x, static_cast<int16_t>(to.y + 16 + 2 + 6)}), SysPixel(COLOR_HIGHLIGHTTEXT))
        << "its title came along, highlighted";
    frame_->SendMessage(WM_MDIICONARRANGE);
    frame_->MDIIconArrange();
    win::test::PumpUntilIdle();
    EXPECT_EQ(place(sheet1_), slot1);
    EXPECT_EQ(place(sheet2_), slot2);

    win::test::DoubleClick(centre(sheet1_));
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsIconic(sheet1_->m_hWnd));
    EXPECT_EQ(place(sheet1_), open1);
    EXPECT_EQ(frame_->MDIGetActive(), sheet1_);

    // The title: below the icon, at its centre.
    RECT r;
    sheet2_->GetWindowRect(&r);
    POINT title{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>(r.bottom + 6)};
    win::test::DoubleClick(title);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsIconic(sheet2_->m_hWnd));
    EXPECT_EQ(place(sheet2_), open2);
    EXPECT_EQ(frame_->MDIGetActive(), sheet2_);
    EXPECT_TRUE(kvtest::MatchesGolden(Picture(), Golden("mdi_two_documents.png")))
        << "both open again as they were, no title left behind";
}

// A child's borders and corners dragged with the mouse size it (never
// below its minimum), the caption and frame drawn at the new size; sized
// back, it looks as it did.
TEST_F(MdiLookTest, ChildSizesByItsBordersAndCorners) {
    auto drag = [](POINT a, POINT b) {
        win::test::MouseDown(a);
        win::test::PumpUntilIdle();
        win::test::MouseMove(b);
        win::test::PumpUntilIdle();
        win::test::MouseUp(b);
        win::test::PumpUntilIdle();
    };
    auto rect = [&] {
        RECT r;
        sheet2_->GetWindowRect(&r);
        return std::vector<int>{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    std::vector<int> was = rect();
    int w = was[2], h = was[3];
    POINT corner = OnScreen(sheet2_, w - 2, h - 2);
    drag(corner, POINT{static_cast<int16_t>(corner.x - 60), static_cast<int16_t>(corner.y - 40)});
    EXPECT_EQ(rect(), (std::vector<int>{was[0], was[1], w - 60, h - 40}));
    EXPECT_EQ(PixelAt(OnScreen(sheet2_, w - 60 - 70, GetSystemMetrics(SM_CYFRAME) + 8)), SysPixel(COLOR_ACTIVECAPTION))
        << "the caption reaches the new right edge";
    POINT left = OnScreen(sheet2_, 1, (h - 40) / 2);
    drag(left, POINT{static_cast<int16_t>(left.x + 1000), left.y});
    int min = GetSystemMetrics(SM_CXMINTRACK);
    EXPECT_EQ(rect(), (std::vector<int>{was[0] + w - 60 - min, was[1], min, h - 40}));
    drag(OnScreen(sheet2_, 1, (h - 40) / 2), POINT{static_cast<int16_t>(was[0] + 1), left.y});
    corner = OnScreen(sheet2_, w - 60 - 2, h - 40 - 2);
    drag(corner, POINT{static_cast<int16_t>(corner.x + 60), static_cast<int16_t>(corner.y + 40)});
    EXPECT_EQ(rect(), was);
    EXPECT_TRUE(kvtest::MatchesGolden(Picture(), Golden("mdi_two_documents.png")));
}

// Bars take their rows from the frame's edge inwards in Z order: a bar
// brought to the top of the Z order sits above the others.
TEST_F(MdiLookTest, BarsAreLaidOutInZOrder) {
    CToolBar second;
    ASSERT_TRUE(second.Create(frame_, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR + 1));
    auto top = [](CWnd* w) {
        RECT r;
        w->GetWindowRect(&r);
        return static_cast<int>(r.top);
    };
    EXPECT_LT(top(&frame_->toolBar), top(&second)) << "created first, outermost";
    ::BringWindowToTop(second.m_hWnd);
    frame_->RecalcLayout();
    EXPECT_LT(top(&second), top(&frame_->toolBar));
    RECT client;
    ::GetWindowRect(frame_->m_hWndMDIClient, &client);
    EXPECT_EQ(client.top, top(&frame_->toolBar) + frame_->toolBar.CalcFixedHeight());
    second.DestroyWindow();
}

// The status bar's panes are as wide as their texts in the bar's font, with
// a margin each side; the message pane takes the rest of the bar.
TEST_F(MdiLookTest, StatusPanesFitTheirTextsAndTheMessagePaneStretches) {
    CStatusBar& bar = frame_->statusBar;
    RECT client, message, caps;
    bar.GetClientRect(&client);
    bar.GetItemRect(0, &message);
    bar.GetItemRect(1, &caps);
    int text = bar.TextWidth("CAP");
    EXPECT_GT(text, 15);
    EXPECT_GE(caps.right - caps.left, text + 6);
    EXPECT_LE(caps.right, client.right);
    EXPECT_GE(caps.right, client.right - 4) << "the indicator sits at the right";
    EXPECT_LT(message.right, caps.left);
    EXPECT_GE(message.right, caps.left - 6);
    // Every dark pixel of the indicator's text lies inside its sunken edge.
    win::Surface shot = win::CaptureWindow(bar.m_hWnd);
    int inkLeft = shot.width, inkRight = -1;
    for (int y = caps.top + 1; y < caps.bottom - 1; ++y)
        for (int x = caps.left + 1; x < caps.right - 1; ++x)
            if (shot.At(x, y) == 0) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    ASSERT_GE(inkRight, 0) << "the indicator shows its text";
    EXPECT_GE(inkRight - inkLeft + 1, text - 3) << "all three letters drawn";
    EXPECT_LT(inkRight, caps.right - 2);
    EXPECT_EQ(bar.GetPaneText(0), "Ready");

    // A width set by the program is the room for the text.
    bar.SetPaneInfo(1, ID_INDICATOR_CAPS, SBPS_NORMAL, 100);
    bar.GetItemRect(1, &caps);
    bar.GetItemRect(0, &message);
    EXPECT_EQ(caps.right - caps.left, 100 + 6);
    EXPECT_LT(message.right, caps.left);
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(0, &id, &style, &width);
    EXPECT_EQ(id, ID_SEPARATOR);
    EXPECT_EQ(style, SBPS_STRETCH);
    // Without a stretching pane the panes keep their widths from the left.
    bar.SetPaneInfo(0, ID_SEPARATOR, SBPS_NORMAL, 50);
    bar.GetItemRect(0, &message);
    EXPECT_EQ(message.right - message.left, 50 + 6);
}

// A child that reaches past the MDI client's right or bottom edge shows the
// scroll bar of that side; back inside, the bar goes.
// A child's caption dragged with the mouse past the client's right edge
// brings the horizontal bar; dragged back, the bar goes.
TEST_F(MdiLookTest, ChildDraggedPastTheEdgeBringsTheScrollBar) {
    HWND client = frame_->m_hWndMDIClient;
    POINT from = CaptionPoint(sheet2_), to{static_cast<int16_t>(from.x + 200), from.y};
    auto drag = [](POINT a, POINT b) {
        win::test::MouseDown(a);
        win::test::PumpUntilIdle();
        win::test::MouseMove(b);
        win::test::PumpUntilIdle();
        win::test::MouseUp(b);
        win::test::PumpUntilIdle();
    };
    drag(from, to);
    EXPECT_EQ(GetWindowLong(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL);
    EXPECT_EQ(PixelAt(to), SysPixel(COLOR_ACTIVECAPTION)) << "the caption came along";
    drag(to, from);
    EXPECT_EQ(GetWindowLong(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    EXPECT_TRUE(kvtest::MatchesGolden(Picture(), Golden("mdi_two_documents.png")));
}

// The client's bar scrolls the children: a click on its right arrow moves
// every child left by a tenth of the client, the thumb going to the end when
// nothing lies further right.
TEST_F(MdiLookTest, ClientScrollBarMovesTheChildren) {
    HWND client = frame_->m_hWndMDIClient;
    RECT area, r1, r2;
    ::GetClientRect(client, &area);
    auto place = [&](CWnd* w, RECT* r) {
        w->GetWindowRect(r);
        MapWindowPoints(0, client, reinterpret_cast<POINT*>(r), 2);
    };
    place(sheet2_, &r2);
    int w = r2.right - r2.left, past = 30;
    sheet2_->MoveWindow(
        RECT{static_cast<int16_t>(area.right - w + past), r2.top, static_cast<int16_t>(area.right + past), r2.bottom});
    win::test::PumpUntilIdle();
    ASSERT_EQ(GetWindowLong(client, GWL_STYLE) & WS_HSCROLL, WS_HSCROLL);
    int min = 0, max = 0;
    GetScrollRange(client, SB_HORZ, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, past + (GetWindowLong(client, GWL_STYLE) & WS_VSCROLL ? GetSystemMetrics(SM_CXVSCROLL) : 0));
    place(sheet1_, &r1);
    place(sheet2_, &r2);
    RECT cr;
    ::GetWindowRect(client, &cr);
    ::GetClientRect(client, &area);
    int arrow = GetSystemMetrics(SM_CXHSCROLL);
    win::test::Click(POINT{static_cast<int16_t>(cr.left + area.right - arrow / 2),
                           static_cast<int16_t>(cr.top + area.bottom + arrow / 2)});
    win::test::PumpUntilIdle();
    RECT n1, n2;
    place(sheet1_, &n1);
    place(sheet2_, &n2);
    int step = std::min<int>(area.right / 10, max);
    EXPECT_EQ(n1.left, r1.left - step);
    EXPECT_EQ(n2.left, r2.left - step);
    EXPECT_EQ(n2.top, r2.top);
}

TEST_F(MdiLookTest, ClientScrollBarsShowOnlyForChildrenReachingPast) {
    HWND client = frame_->m_hWndMDIClient;
    auto bars = [&] { return static_cast<DWORD>(GetWindowLong(client, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL); };
    EXPECT_EQ(bars(), 0u);
    CMDIChildWnd* child = frame_->MDIGetActive();
    ASSERT_NE(child, nullptr);
    RECT rc, area;
    ::GetClientRect(client, &area);
    child->GetWindowRect(&rc);
    MapWindowPoints(0, client, reinterpret_cast<POINT*>(&rc), 2);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    struct Case {
        int x, y;
        DWORD expected;
    } cases[] = {
        {area.right - w + 40, rc.top, WS_HSCROLL},
        {rc.left, rc.top, 0},
        {rc.left, area.bottom - h + 30, WS_VSCROLL},
        {-30, rc.top, WS_HSCROLL},
        {area.right - w + 40, area.bottom - h + 30, WS_HSCROLL | WS_VSCROLL},
        {rc.left, rc.top, 0},
    };
    for (const Case& c : cases) {
        child->MoveWindow(RECT{static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), static_cast<int16_t>(c.x + w),
                               static_cast<int16_t>(c.y + h)});
        win::test::PumpUntilIdle();
        EXPECT_EQ(bars(), c.expected) << "child at " << c.x << "," << c.y;
        // The vertical bar is on the screen: its track, between the thumb
        // (at the top: nothing lies above the client) and the lower arrow.
        RECT cr, fr;
        ::GetWindowRect(client, &cr);
        frame_->GetWindowRect(&fr);
        int bar = GetSystemMetrics(SM_CXVSCROLL);
        int x = cr.right - fr.left - bar / 2;
        int y = cr.bottom - fr.top - ((c.expected & WS_HSCROLL) ? bar : 0) - bar - 3;
        EXPECT_EQ(win::CaptureWindow(frame_->m_hWnd).At(x, y) == SysPixel(COLOR_SCROLLBAR),
                  (c.expected & WS_VSCROLL) != 0)
            << "vertical bar at " << c.x << "," << c.y;
    }
}

}  // namespace
