// The bubble help on the test clock, through the designer's message
// pre-translation as every message reaches it.
#include "designer_fixture.h"
#include "win/kernel.h"

namespace kvdesign::test {
namespace {

// Gives each test a started clock and helpers that feed mouse moves straight into the
// application's pre-translation. Tests call Start() themselves, so the clock is already in place
// by then.
class BubbleTest : public DesignerFixture {
protected:
    void SetUp() override {
        DesignerFixture::SetUp();
        clock_ = std::make_unique<win::TestClock>(1000);
    }
    // The clock goes last, so the base teardown still runs with it in place.
    void TearDown() override {
        DesignerFixture::TearDown();
        clock_.reset();
    }
    // A mouse move over button `index` of the main toolbar, as the
    // application's loop pre-translates it.
    void MoveOver(int index, int dx = 0) {
        // The point is needed twice: in client coordinates for the message, and in screen
        // coordinates for the cursor, so that both agree on where the mouse is.
        CToolBar& bar = Frame().m_wndToolBar;
        RECT rc;
        bar.GetItemRect(index, &rc);
        POINT pt = Pt((rc.left + rc.right) / 2 + dx, (rc.top + rc.bottom) / 2);
        POINT screen = pt;
        ClientToScreen(bar.m_hWnd, &screen);
        SetCursorPos(screen.x, screen.y);
        MSG msg = MakeMsg(bar.m_hWnd, WM_MOUSEMOVE, 0, static_cast<LPARAM>(MAKELONG(pt.x, pt.y)));
        app_->PreTranslateMessage(&msg);
    }
    // Advancing the clock alone is not enough: the pump then handles what has come due, so a check
    // after Wait sees the result.
    void Wait(DWORD ms) {
        clock_->Advance(ms);
        win::test::PumpUntilIdle();
    }
    CBubbleHelpWnd& Bubble() { return *app_->m_bubble; }
    // The handle is tested first because a hidden tip may have no window at all, as the checks for
    // a zero m_hWnd show.
    bool TipShown() { return Bubble().m_hWnd && Bubble().IsWindowVisible(); }
    std::unique_ptr<win::TestClock> clock_;
};

// Each delay is pinned from both sides: 799 ms shows nothing and 1 more does; after a tip has
// shown, 49 ms shows nothing and 1 more does.
TEST_F(BubbleTest, FirstTipAfter800TheNextAfter50AndAClickStartsAgain) {
    Start();
    app_->DestroySplash();
    SetActiveWindow(Frame().m_hWnd);
    MoveOver(0);  // New
    // The status bar text is there at once, before the clock has moved.
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(0), "Create a new Orvanta application");
    Wait(799);
    EXPECT_FALSE(TipShown());
    Wait(1);
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(Bubble().GetWindowText(), "New");
    // Resting on the same button changes nothing.
    MoveOver(0, 2);
    EXPECT_TRUE(TipShown());
    MoveOver(1);  // Open
    Wait(49);
    // This also shows that the tip of the first button is gone, not just that the new one is still
    // to come.
    EXPECT_FALSE(TipShown());
    Wait(1);
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(Bubble().GetWindowText(), "Open");
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(0), "Open an existing Orvanta application");
    // A click hides it; the next tip waits 800 ms again.
    MSG click = MakeMsg(Frame().m_wndToolBar.m_hWnd, WM_LBUTTONDOWN, 0, 0);
    app_->PreTranslateMessage(&click);
    EXPECT_EQ(Bubble().m_hWnd, 0);
    MoveOver(2);
    // 50 ms would have been enough had the click not reset the delay; the 750 below completes the
    // 800.
    Wait(50);
    EXPECT_FALSE(TipShown());
    Wait(750);
    EXPECT_TRUE(TipShown());
    // A key does the same.
    MSG key = MakeMsg(Frame().m_hWnd, WM_KEYDOWN, 'A', 0);
    app_->PreTranslateMessage(&key);
    EXPECT_EQ(Bubble().m_hWnd, 0);
    EXPECT_FALSE(Bubble().m_fast);
    // Leaving the buttons puts the idle text back.
    MoveOver(0);
    Wait(800);
    ASSERT_TRUE(TipShown());
    MSG away = MakeMsg(Frame().m_hWndMDIClient, WM_MOUSEMOVE, 0, MAKELONG(200, 200));
    app_->PreTranslateMessage(&away);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Bubble().m_hWnd, 0);
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(0), "For Help, press F1");
}

TEST_F(BubbleTest, ACommandWithoutATipShowsNoTipAndLeavesTheStatusBar) {
    Start();
    app_->DestroySplash();
    SetActiveWindow(Frame().m_hWnd);
    const UINT ids[] = {kCmdPageHeader, ID_FILE_NEW};
    // Replaces the toolbar's buttons, so index 0 is now the command without a tip.
    Frame().m_wndToolBar.SetButtons(ids, 2);
    // A marker text, so that any write to the pane, even of the idle text, would be noticed.
    Frame().m_wndStatusBar.SetPaneText(0, "as it was");
    MoveOver(0);
    Wait(1000);
    EXPECT_EQ(Bubble().m_hWnd, 0);
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(0), "as it was");
}

TEST_F(BubbleTest, ATipAtTheBottomRightStaysOnTheScreen) {
    Start();
    app_->DestroySplash();
    SetActiveWindow(Frame().m_hWnd);
    MoveOver(0);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // The cursor moves after the mouse message has started the wait, so the tip must be placed by
    // where the cursor is when it appears. On a 1024 by 768 screen that is (1022, 766), and the
    // tip's bottom must be less than 766.
    SetCursorPos(sw - 2, sh - 2);
    Wait(800);
    ASSERT_TRUE(TipShown());
    RECT rc;
    Bubble().GetWindowRect(&rc);
    EXPECT_LE(rc.right, sw);
    EXPECT_LE(rc.bottom, sh);
    EXPECT_LT(rc.bottom, sh - 2);  // above the cursor
    // Guards against a tip that fits only because it was squeezed to almost nothing.
    EXPECT_GT(rc.right - rc.left, 10);
}

TEST_F(BubbleTest, NoTipWhileAnotherWindowIsActiveAndPaletteTipsComeFromTheFrame) {
    Start();
    app_->DestroySplash();
    Frame().ShowProperties();
    SetActiveWindow(Frame().m_wndProperties.m_hWnd);
    MoveOver(0);
    // Longer than the 800 ms a first tip takes, so a missing tip is not merely a late one.
    Wait(1000);
    EXPECT_EQ(Bubble().m_hWnd, 0);
    // The palette's buttons have no string of their own: the frame names
    // the class.
    SetActiveWindow(Frame().m_hWnd);
    Frame().QueueDesignBars(true);
    // The design bars are only queued above; the pump brings them up before a button's rectangle
    // is read.
    win::test::PumpUntilIdle();
    CToolPaletteBar& palette = Frame().m_wndPalette;
    RECT rc;
    palette.GetItemRect(3, &rc);
    POINT pt = Pt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    MSG move = MakeMsg(palette.m_hWnd, WM_MOUSEMOVE, 0, static_cast<LPARAM>(MAKELONG(pt.x, pt.y)));
    app_->PreTranslateMessage(&move);
    Wait(800);
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(Bubble().GetWindowText(), "TextBox");
    EXPECT_EQ(Frame().m_wndStatusBar.GetPaneText(0), "Drop a TextBox object");
}

TEST_F(BubbleTest, ToolBarsAnswerTheHelpHitTest) {
    Start();
    CToolBar& bar = Frame().m_wndToolBar;
    RECT rc;
    bar.GetItemRect(1, &rc);
    // A hit answers 0x10000 plus the command's id. The point is in the bar's client coordinates, 2
    // pixels inside the button's corner.
    EXPECT_EQ(bar.SendMessage(WM_HELPHITTEST, 0, MAKELONG(rc.left + 2, rc.top + 2)),
              static_cast<LRESULT>(0x10000 + ID_FILE_OPEN));
    bar.GetItemRect(3, &rc);  // a separator
    // A separator has no command, so the answer is plain 0, without the 0x10000 base.
    EXPECT_EQ(bar.SendMessage(WM_HELPHITTEST, 0, MAKELONG(rc.left + 2, rc.top + 2)), 0);
}

}  // namespace
}  // namespace kvdesign::test
