// What a user sees of an MDI program of the framework: a main frame with a
// tool bar, a status bar and two documents, pictured right after creation,
// with a child maximised and restored, activated by a click on its caption,
// and moved past the client area.
#include <cstdlib>
#include <string>
#include <vector>

#include "framework_fixture.h"
#include "kvtest/golden.h"

using namespace afxtest;

namespace {

// A system colour as the surfaces hold it.
uint32_t SysPixel(int index) {
    COLORREF c = GetSysColor(index);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

class LookDoc : public CDocument {
    DECLARE_DYNCREATE(LookDoc)
};
IMPLEMENT_DYNCREATE(LookDoc, CDocument)

class LookView : public CView {
    DECLARE_DYNCREATE(LookView)
public:
    void OnDraw(CDC* dc) override { dc->TextOut(4, 4, "This is " + GetDocument()->GetTitle()); }
};
IMPLEMENT_DYNCREATE(LookView, CView)

class LookFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(LookFrame)
};
IMPLEMENT_DYNCREATE(LookFrame, CMDIChildWnd)

class LookMain : public CMDIFrameWnd {
public:
    CToolBar toolBar;
    CStatusBar statusBar;
};

class LookApp : public CWinApp {
public:
    LookApp() : CWinApp("Test Program") {
        m_hInstance = kInstance;
        MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew);
    }
    bool InitInstance() override {
        AddDocTemplate(new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(LookDoc), RUNTIME_CLASS(LookFrame),
                                             RUNTIME_CLASS(LookView)));
        frame = new LookMain;
        if (!frame->LoadFrame(kMainResource)) return false;
        m_pMainWnd = frame;
        static const UINT buttons[] = {ID_FILE_NEW, ID_SEPARATOR, ID_FILE_PRINT};
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
        if (!frame->toolBar.Create(frame) || !frame->toolBar.SetButtons(buttons, 3)) return false;
        if (!frame->statusBar.Create(frame) || !frame->statusBar.SetIndicators(indicators, 2)) return false;
        frame->MoveWindow(RECT{0, 0, 640, 420});
        frame->ShowWindow(SW_SHOW);
        return true;
    }
    LookMain* frame = nullptr;
};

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
    EXPECT_EQ(Picture().pixels, first.pixels) << "restored, the frame looks as it did";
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
    sheet1_->MoveWindow(RECT{r1.left, static_cast<int16_t>(r1.top + 100), r1.right, static_cast<int16_t>(r1.bottom + 100)});
    win::test::PumpUntilIdle();
    EXPECT_EQ(PixelAt(overlap), SysPixel(COLOR_INACTIVECAPTION));
    EXPECT_EQ(PixelAt(CaptionPoint(sheet1_)), SysPixel(COLOR_ACTIVECAPTION));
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
    EXPECT_GT(under(sheet1_, 0), 10);
    EXPECT_EQ(under(sheet1_, SysPixel(COLOR_HIGHLIGHT)), 0);
    EXPECT_GT(under(sheet2_, SysPixel(COLOR_HIGHLIGHT)), 50);
    EXPECT_EQ(GetWindowLong(frame_->m_hWndMDIClient, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
    sheet2_->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    frame_->MDICascade();
    win::test::PumpUntilIdle();
    place(sheet2_, &b);
    EXPECT_LE(b.bottom, area.bottom - GetSystemMetrics(SM_CYICONSPACING)) << "the icons' row stays free";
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
        EXPECT_EQ(win::CaptureWindow(frame_->m_hWnd).At(x, y) == SysPixel(COLOR_SCROLLBAR), (c.expected & WS_VSCROLL) != 0)
            << "vertical bar at " << c.x << "," << c.y;
    }
}

}  // namespace
