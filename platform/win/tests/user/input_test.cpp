// Input: the mouse hook across tasks, capture, hit testing, activation and
// focus, keys and characters, double clicks and cursors.
#include "test_windows.h"

using namespace wintest;

namespace {

// Feeds simulated mouse and keyboard input to test windows and checks who receives it and in what
// form. The win::test calls inject input, PumpUntilIdle delivers what is queued for the current
// task, and the tests then read the messages logged by the window procedures, mostly through
// CountOf. The log is usually cleared after the set-up, so that messages from creating and
// activating windows don't count. Hook procedures either pass an event on through CallNextHookEx
// or return 1 to discard it; MouseHook also records into g_hook, which its test empties first.
struct HookSeen {
    UINT msg;
    HWND hwnd;
    POINT pt;
};
std::vector<HookSeen> g_hook;

LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    // For a mouse hook wParam is the message and lParam points to the details. They are copied out
    // here because the structure belongs to the caller.
    if (code == HC_ACTION) {
        auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
        g_hook.push_back({wParam, mh->hwnd, mh->pt});
    }
    return CallNextHookEx(0, code, wParam, lParam);
}

TEST_F(WindowTest, SystemMouseHookSeesClicksInOtherTasksWindows) {
    HWND mine = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND theirs;
    {
        // A window belongs to the task that is current when it is created, so this one gets its
        // input through task 0x0051's queue.
        win::ScopedTask other(0x0051);
        theirs = CreateWindow("TestWindow", "", WS_POPUP | WS_VISIBLE, 200, 200, 100, 100, 0, 0, kInstance, nullptr);
    }
    g_hook.clear();
    // Task 0 installs the hook for all tasks; the other hook tests pass GetCurrentTask() and cover
    // only their own.
    HHOOK hook = SetWindowsHookEx(WH_MOUSE, MouseHook, kInstance, 0);
    ASSERT_NE(hook, 0);
    win::test::Click({250, 260});
    win::test::PumpUntilIdle();
    EXPECT_TRUE(g_hook.empty()) << "the click is queued for the other task";
    {
        // The same id selects the same task again. The hook runs when that task takes the click
        // from its queue, not when the click is injected.
        win::ScopedTask other(0x0051);
        win::test::PumpUntilIdle();
    }
    ASSERT_EQ(g_hook.size(), 2u);
    EXPECT_EQ(g_hook[0].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(g_hook[0].hwnd, theirs);
    EXPECT_EQ(g_hook[0].pt.x, 250);
    EXPECT_EQ(g_hook[1].msg, WM_LBUTTONUP);
    EXPECT_EQ(CountOf(theirs, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(CountOf(mine, WM_LBUTTONDOWN), 0);
    UnhookWindowsHookEx(hook);
}

LRESULT EatingHook(int code, WPARAM wParam, LPARAM lParam) {
    // Only the press is discarded. The release goes on to the next hook and still reaches the
    // window.
    if (code == HC_ACTION && wParam == WM_LBUTTONDOWN) return 1;
    return CallNextHookEx(0, code, wParam, lParam);
}

TEST_F(WindowTest, MouseHookCanDiscardAMessage) {
    HWND h = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HHOOK hook = SetWindowsHookEx(WH_MOUSE, EatingHook, kInstance, GetCurrentTask());
    win::test::Click({10, 10});
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(CountOf(h, WM_LBUTTONUP), 1);
    UnhookWindowsHookEx(hook);
}

TEST_F(WindowTest, CaptureRoutesMouseInputToTheCapturingWindow) {
    HWND a = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND b = Top(300, 300, 100, 100, WS_POPUP | WS_VISIBLE);
    win::test::PumpUntilIdle();
    Log().clear();
    EXPECT_EQ(SetCapture(a), 0);
    EXPECT_EQ(GetCapture(), a);
    // The point lies inside b, which covers 300 to 400 both ways, so without the capture b would
    // get the press.
    win::test::MouseMove({310, 320});
    win::test::MouseDown({310, 320});
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(b, WM_LBUTTONDOWN), 0);
    ASSERT_EQ(CountOf(a, WM_LBUTTONDOWN), 1);
    for (const Logged& l : Log())
        if (l.hwnd == a && l.msg == WM_LBUTTONDOWN) {
            // Coordinates are relative to the capturing window, even outside it. As a starts at
            // 0,0 without a frame, 310,320 stays the same; relative to b it would be 10,20.
            EXPECT_EQ(LOWORD(static_cast<DWORD>(l.lParam)), 310);
            EXPECT_EQ(HIWORD(static_cast<DWORD>(l.lParam)), 320);
            EXPECT_EQ(l.wParam & MK_LBUTTON, MK_LBUTTON);
        }
    EXPECT_EQ(CountOf(a, WM_SETCURSOR), 0) << "no cursor messages under capture";
    // Capture ends before the button is released, so the release goes by position again and lands
    // in b.
    ReleaseCapture();
    win::test::MouseUp({310, 320});
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(b, WM_LBUTTONUP), 1);
}

LRESULT TransparentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // This answer makes the hit test carry on with the window beneath, as if this one were not
    // there.
    if (msg == WM_NCHITTEST) return HTTRANSPARENT;
    return LoggingProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, HitTestingSkipsTransparentAndDisabledChildren) {
    HWND top = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
    HWND under = Child(top, 1, 10, 10, 100, 100);
    HWND over = Child(top, 2, 10, 10, 50, 50);
    // `over` is above `under` in Z order: move it to the top.
    SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint({20, 20}), over);
    // Replacing the procedure of this one window leaves `under`, of the same class, answering as
    // before.
    SetWindowLong(over, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(TransparentProc));
    EXPECT_EQ(WindowFromPoint({20, 20}), under);
    EnableWindow(under, FALSE);
    EXPECT_EQ(WindowFromPoint({20, 20}), top);
    // This call goes by position alone: it finds `over` although its procedure answers
    // HTTRANSPARENT.
    EXPECT_EQ(ChildWindowFromPoint(top, {20, 20}), over);
    EXPECT_EQ(WindowFromPoint({500, 500}), 0);
}

TEST_F(WindowTest, ClickActivatesAndSetsTheCursorFromTheClass) {
    HCURSOR wait = LoadCursor(0, IDC_WAIT);
    WNDCLASS wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.hInstance = kInstance;
    wc.hCursor = wait;
    wc.lpszClassName = "Waiting";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND a = Top(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE);
    HWND b = CreateWindow("Waiting", "", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, 0, 0, kInstance, nullptr);
    ShowWindow(a, SW_SHOW);
    // Window a must be active first, or the click on b would change nothing.
    SetActiveWindow(a);
    EXPECT_EQ(GetActiveWindow(), a);
    win::test::ClearCursorHistory();
    Log().clear();
    // No pump follows, so activation and cursor must be settled by the time Click returns.
    win::test::Click({350, 50});
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(CountOf(b, WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(CountOf(a, WM_ACTIVATE), 1);
    EXPECT_EQ(GetCursor(), wait);
    EXPECT_EQ(win::CursorName(GetCursor()), "IDC_WAIT");
    EXPECT_EQ(win::test::CursorHistory(), std::vector<HCURSOR>{wait});
}

TEST_F(WindowTest, AClickOnAChildOfTheActiveWindowAsksTheChildAndItsParents) {
    HWND top = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
    // The pane covers the whole of top, and edit lies inside it at 10,10 to 60,30, so the click at
    // 20,20 has two parents to pass through.
    HWND pane = Child(top, 1, 0, 0, 200, 200);
    HWND edit = Child(pane, 2, 10, 10, 50, 20);
    SetActiveWindow(top);
    ASSERT_EQ(GetActiveWindow(), top);
    Log().clear();
    win::test::Click({20, 20});
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(edit, WM_MOUSEACTIVATE), 1);
    // The default handling passes it up, as a view waits for it.
    EXPECT_EQ(CountOf(pane, WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(CountOf(top, WM_MOUSEACTIVATE), 1);
    EXPECT_EQ(CountOf(edit, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(CountOf(top, WM_ACTIVATE), 0);
    EXPECT_EQ(GetActiveWindow(), top);
    // A click on the active window itself asks nobody.
    SetWindowPos(pane, 0, 0, 0, 100, 100, SWP_NOZORDER);
    Log().clear();
    // With the pane shrunk to 100 by 100, this point hits top itself.
    win::test::Click({150, 150});
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(top, WM_MOUSEACTIVATE), 0);
    EXPECT_EQ(CountOf(top, WM_LBUTTONDOWN), 1);
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocus) {
    HWND top = Top(0, 0, 200, 200);
    HWND a = Child(top, 1, 0, 0, 10, 10), b = Child(top, 2, 20, 0, 10, 10);
    SetFocus(a);
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    // Exactly two messages, the loss before the gain. Each names the other window in wParam: the
    // loser learns who gains the focus, the gainer who had it.
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, a);
    EXPECT_EQ(Log()[0].msg, WM_KILLFOCUS);
    EXPECT_EQ(Log()[0].wParam, b);
    EXPECT_EQ(Log()[1].hwnd, b);
    EXPECT_EQ(Log()[1].msg, WM_SETFOCUS);
    EXPECT_EQ(Log()[1].wParam, a);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), top) << "the parent takes the focus of a destroyed child";
}

TEST_F(WindowTest, TypedTextBecomesKeysAndCharacters) {
    HWND h = Top(0, 0, 100, 100);
    SetFocus(h);
    Log().clear();
    win::test::Type("aB1!");
    win::test::PressKey(VK_LEFT);
    win::test::PumpUntilIdle();
    std::string chars;
    for (const Logged& l : Log())
        if (l.hwnd == h && l.msg == WM_CHAR) chars += static_cast<char>(l.wParam);
    // VK_LEFT produces a key message but no character, so it adds nothing here.
    EXPECT_EQ(chars, "aB1!");
    // Four character keys, a Shift press for each of B and !, and the arrow make seven.
    EXPECT_EQ(CountOf(h, WM_KEYDOWN), 7);  // a, Shift, B, 1, Shift, 1, Left
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    win::test::KeyDown(VK_CONTROL);
    win::test::PumpUntilIdle();
    // The high bit is set while a key is down. The state follows the messages taken from the
    // queue, hence the pump before this check.
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    win::test::KeyUp(VK_CONTROL);
    win::test::PumpUntilIdle();
}

LRESULT KeyHook(int code, WPARAM wParam, LPARAM lParam) {
    // A keyboard hook gets the virtual key in wParam for presses and releases alike, so both
    // halves of Escape are swallowed.
    if (code == HC_ACTION && wParam == VK_ESCAPE) return 1;
    return CallNextHookEx(0, code, wParam, lParam);
}

TEST_F(WindowTest, KeyboardHookCanSwallowKeys) {
    HWND h = Top(0, 0, 100, 100);
    SetFocus(h);
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, KeyHook, kInstance, GetCurrentTask());
    Log().clear();
    win::test::PressKey(VK_ESCAPE);
    win::test::PressKey(VK_RETURN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_KEYDOWN), 1);
    // The one character comes from Return; a swallowed Escape press is never translated into one.
    EXPECT_EQ(CountOf(h, WM_CHAR), 1);
    UnhookWindowsHookEx(hook);
}

TEST_F(WindowTest, DoubleClickNeedsTheClassStyleAndTheTime) {
    // Time moves only by Advance, so the double-click limit doesn't depend on how fast the test
    // runs.
    win::TestClock clock(5000);
    HWND h = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    Log().clear();
    win::test::DoubleClick({10, 10});
    win::test::PumpUntilIdle();
    // The second press arrives as WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
    EXPECT_EQ(CountOf(h, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(CountOf(h, WM_LBUTTONDBLCLK), 1);
    win::test::Click({10, 10});
    clock.Advance(GetDoubleClickTime() + 1);
    win::test::Click({10, 10});
    win::test::PumpUntilIdle();
    // Neither later click may add one: the first follows a completed double click and starts
    // afresh, the second comes one millisecond past the limit.
    EXPECT_EQ(CountOf(h, WM_LBUTTONDBLCLK), 1) << "too slow for a double click";
}

TEST_F(WindowTest, ClickOnScrollBarSendsScrollCodes) {
    HWND h = Top(0, 0, 100, 200, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    SetScrollRange(h, SB_VERT, 0, 10, TRUE);
    Log().clear();
    // The point is 5 pixels from the right and bottom edges of the 100 by 200 window, on the bar's
    // down arrow.
    win::test::Click({95, 195});
    win::test::PumpUntilIdle();
    std::vector<WPARAM> codes;
    for (const Logged& l : Log())
        if (l.hwnd == h && l.msg == WM_VSCROLL) codes.push_back(l.wParam);
    // The press gives one line step and the release ends the scroll. The whole wParam is compared,
    // so it must hold the code alone.
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
}

}  // namespace
