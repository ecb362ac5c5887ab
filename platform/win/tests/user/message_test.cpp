// Messages: sent against posted, paints made from update regions, timers on
// the driven clock, WM_QUIT, and nested modal loops with their filter hook.
#include "test_windows.h"

using namespace wintest;

namespace {

// Only the messages WM_USER to WM_USER + 9 land here. It outlives a test, so it is cleared before
// the send.
std::vector<UINT> g_seen;

LRESULT OrderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_USER && msg < WM_USER + 10) g_seen.push_back(msg);
    if (msg == WM_USER) {
        // Posting only queues, so WM_USER + 2 waits for the pump. The sent WM_USER + 3 re-enters
        // this procedure and is logged before SendMessage returns.
        PostMessage(hwnd, WM_USER + 2, 0, 0);
        SendMessage(hwnd, WM_USER + 3, 0, 0);
        g_seen.push_back(WM_USER + 9);  // back in the first handler
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, PostedMessageArrivesAfterSentOnes) {
    WNDCLASS wc{};
    wc.lpfnWndProc = OrderProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "Order";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindow("Order", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr);
    g_seen.clear();
    SendMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER, WM_USER + 3, WM_USER + 9}));
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_seen, (std::vector<UINT>{WM_USER, WM_USER + 3, WM_USER + 9, WM_USER + 2}));
}

TEST_F(WindowTest, PostedMessagesKeepTheirOrderAndFilters) {
    HWND a = Top(0, 0, 10, 10, WS_POPUP), b = Top(0, 0, 10, 10, WS_POPUP);
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    PostMessage(a, WM_USER + 3, 3, 0);
    MSG m;
    // The window filter passes over the older message for a. PM_REMOVE takes out b's message,
    // which leaves 1 and 3 in the queue.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    // A range with equal ends picks one message. PM_NOREMOVE leaves it queued, so the GetMessage
    // calls below still return 1 and then 3.
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 3);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 3u);
    EXPECT_FALSE(PeekMessage(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_FALSE(PostMessage(0x0FFE, WM_USER, 0, 0)) << "no such window";
}

TEST_F(WindowTest, QuitEndsGetMessageAfterQueuedMessages) {
    HWND h = Top(0, 0, 10, 10, WS_POPUP);
    PostMessage(h, WM_USER, 0, 0);
    // The quit is held back until the posted WM_USER has been taken. Its exit code 3 comes back in
    // wParam.
    PostQuitMessage(3);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    // The zero result means WM_QUIT, but the message is filled in all the same.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3);
}

TEST_F(WindowTest, PaintArrivesOnceForSeveralInvalidations) {
    HWND h = Top(0, 0, 100, 80, WS_POPUP | WS_VISIBLE);
    // Takes the paint due from creation, so that the log holds only what the invalidations below
    // cause.
    win::test::PumpUntilIdle();
    Log().clear();
    RECT r1{5, 5, 10, 10}, r2{40, 20, 50, 30}, r3{8, 60, 12, 70};
    // Only this call asks for an erase. The request stays with the combined region, hence the
    // single WM_ERASEBKGND below.
    InvalidateRect(h, &r1, TRUE);
    InvalidateRect(h, &r2, FALSE);
    InvalidateRect(h, &r3, FALSE);
    RECT upd;
    // The result is the bounding box of all three: left min(5, 40, 8) = 5, right max(10, 50, 12) =
    // 50, bottom max(10, 30, 70) = 70. FALSE keeps the query from erasing.
    ASSERT_TRUE(GetUpdateRect(h, &upd, FALSE));
    EXPECT_EQ(upd.left, 5);
    EXPECT_EQ(upd.top, 5);
    EXPECT_EQ(upd.right, 50);
    EXPECT_EQ(upd.bottom, 70);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_PAINT), 1);
    EXPECT_EQ(CountOf(h, WM_ERASEBKGND), 1);
    EXPECT_FALSE(GetUpdateRect(h, &upd, FALSE));
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_PAINT), 1) << "validated by the default handler";
}

TEST_F(WindowTest, PaintComesAfterPostedMessagesAndValidateCancelsIt) {
    HWND h = Top(0, 0, 100, 80, WS_POPUP | WS_VISIBLE);
    win::test::PumpUntilIdle();
    Log().clear();
    InvalidateRect(h, nullptr, FALSE);
    // Posted after the invalidation but expected first: a WM_PAINT is made only when no posted
    // message waits.
    PostMessage(h, WM_USER, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(MessagesOf(h, {WM_NCPAINT}), (std::vector<UINT>{WM_USER, WM_PAINT}));
    Log().clear();
    InvalidateRect(h, nullptr, FALSE);
    // No WM_PAINT sits in the queue to be removed; emptying the update region is enough to stop
    // one being made.
    ValidateRect(h, nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_PAINT), 0);
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(CountOf(h, WM_PAINT), 1) << "UpdateWindow paints at once";
}

TEST_F(WindowTest, TimerFiresOnTheDrivenClock) {
    win::TestClock clock(1000);
    HWND h = Top(0, 0, 10, 10, WS_POPUP);
    EXPECT_EQ(SetTimer(h, 1001, 350, nullptr), 1001);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_TIMER), 0);
    // Set at 1000 with a period of 350, the timer is due at 1350. This step reaches 1349, one
    // short, and the next step of 1 reaches it.
    clock.Advance(349);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_TIMER), 0);
    clock.Advance(1);
    win::test::PumpUntilIdle();
    ASSERT_EQ(CountOf(h, WM_TIMER), 1);
    EXPECT_EQ(Log().back().wParam, 1001);
    // From 1350 to 2350 the timer falls due at 1700 and 2050, yet the count rises by one only.
    clock.Advance(1000);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_TIMER), 2) << "missed periods make one message";
    EXPECT_TRUE(KillTimer(h, 1001));
    EXPECT_FALSE(KillTimer(h, 1001));
    clock.Advance(1000);
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_TIMER), 2);
}

// A timer procedure gets no pointer from its caller, so the count is a global that the test
// resets.
int g_timerCalls = 0;
void CountingTimer(HWND, UINT, UINT, DWORD) { ++g_timerCalls; }

TEST_F(WindowTest, TimerProcedureIsCalledByDispatch) {
    win::TestClock clock(0);
    g_timerCalls = 0;
    // Without a window the passed id is ignored and a new one is returned, which KillTimer needs
    // below.
    UINT id = SetTimer(0, 0, 100, CountingTimer);
    EXPECT_NE(id, 0);
    clock.Advance(100);
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_timerCalls, 1);
    EXPECT_TRUE(KillTimer(0, id));
}

TEST_F(WindowTest, GetMessageEndsWhenNothingCanArrive) {
    MSG m;
    // With no message, timer or paint pending, the wait ends as if by WM_QUIT, so a loop over
    // GetMessage stops instead of hanging.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
}

std::vector<UINT> g_filtered;
// A nonzero result would make CallMsgFilter report the message as handled. Returning the next
// hook's answer lets messages through when no other hook takes them.
LRESULT FilterHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX) g_filtered.push_back(reinterpret_cast<MSG*>(lParam)->message);
    return CallNextHookEx(0, code, wParam, lParam);
}

LRESULT ModalProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER) {
        // A nested modal loop, as a dialog box runs one.
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) {
            // The filter runs before the test for WM_USER + 5, so the message that ends the loop
            // is recorded too, though it is never dispatched.
            if (CallMsgFilter(&m, MSGF_DIALOGBOX)) continue;
            if (m.message == WM_USER + 5) break;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        return 1;
    }
    return LoggingProc(hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, NestedModalLoopRunsTheFilterHook) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ModalProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "Modal";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindow("Modal", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr);
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, FilterHook, kInstance, GetCurrentTask());
    ASSERT_NE(hook, 0);
    g_filtered.clear();
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 5, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    // The send enters the nested loop, which dispatches WM_USER + 1, stops at WM_USER + 5 and
    // returns 1. WM_USER + 2 is not taken.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
    EXPECT_EQ(g_filtered, (std::vector<UINT>{WM_USER + 1, WM_USER + 5}));
    EXPECT_EQ(CountOf(h, WM_USER + 1), 1);
    EXPECT_EQ(CountOf(h, WM_USER + 2), 0) << "still queued for the outer loop";
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    win::test::PumpUntilIdle();
    EXPECT_EQ(CountOf(h, WM_USER + 2), 1);
}

TEST_F(WindowTest, SendMessageRunsInTheWindowsTask) {
    // Static, so that the lambda can reach it without a capture; one with captures would not
    // convert to a window procedure.
    static HTASK seen = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_USER) {
            seen = GetCurrentTask();
            // True only while handling a message sent from another task, so the 1 expected below
            // shows that the sender ran in a different one.
            return InSendMessage();
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    };
    wc.hInstance = kInstance;
    wc.lpszClassName = "Tasked";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h;
    {
        // A window belongs to the task current at its creation. The scope ends here so that the
        // send below comes from another task.
        win::ScopedTask task(0x0042);
        h = CreateWindow("Tasked", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr);
    }
    EXPECT_EQ(GetWindowTask(h), 0x0042);
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
    EXPECT_EQ(seen, 0x0042);
    EXPECT_FALSE(InSendMessage());
    PostMessage(h, WM_USER + 1, 0, 0);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE)) << "queued for the other task";
    // Back in the window's task, the message that the peek above could not see is found.
    win::ScopedTask task(0x0042);
    EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
}

TEST_F(WindowTest, RegisteredMessagesAreSharedByName) {
    UINT a = RegisterWindowMessage("commdlg_help");
    // Registered messages are numbered from 0xC000 up, clear of the WM_USER range.
    EXPECT_GE(a, 0xC000);
    EXPECT_EQ(RegisterWindowMessage("COMMDLG_HELP"), a);
    EXPECT_NE(RegisterWindowMessage("other"), a);
}

}  // namespace
