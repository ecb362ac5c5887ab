// What a user sees of an MDI program of the framework: a main frame with a
// tool bar, a status bar and two documents, pictured right after creation,
// with a child maximised and restored, activated by a click on its caption,
// and moved past the client area.
#include <cstdlib>

#include "framework_fixture.h"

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
    }
    LookApp app_;
    LookMain* frame_ = nullptr;
};

TEST_F(MdiLookTest, Explore) {
    ASSERT_TRUE(win::SaveWindowPng(frame_->m_hWnd, "/tmp/w2_mdi.png"));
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
