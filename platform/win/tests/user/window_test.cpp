// Windows: creation and destruction order, handles, the tree, classes,
// words and longs, properties and geometry.
#include <algorithm>

#include "test_windows.h"

using namespace wintest;

namespace {

TEST_F(WindowTest, CreationSendsMessagesInWindowsOrder) {
    // Without WS_VISIBLE no show, activation or paint messages mix into the creation list.
    HWND top = Top(10, 10, 200, 150, WS_OVERLAPPED);
    ASSERT_TRUE(IsWindow(top));
    std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(MessagesOf(top), expected);

    Log().clear();
    HWND child = Child(top, 5, 1, 2, 50, 40, WS_CHILD);
    // The child's list differs from the top-level one only in lacking WM_GETMINMAXINFO.
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    ASSERT_EQ(MessagesOf(top), std::vector<UINT>{WM_PARENTNOTIFY});
    // WM_PARENTNOTIFY carries the event in wParam and the child in the low word of lParam. Being
    // last in the log, it follows all of the child's own messages.
    EXPECT_EQ(Log().back().wParam, WM_CREATE);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(Log().back().lParam)), child);
}

TEST_F(WindowTest, DestructionSendsDestroyTopDownThenNcDestroyChildrenFirst) {
    HWND top = Top(0, 0, 300, 200);
    HWND a = Child(top, 1, 0, 0, 10, 10);
    HWND b = Child(top, 2, 20, 0, 10, 10);
    HWND a1 = Child(a, 3, 0, 0, 5, 5);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : Log())
        if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) seen.push_back({l.hwnd, l.msg});
    // WM_DESTROY goes from parent to child, so a parent hears of it while its children still
    // exist. WM_NCDESTROY goes the other way: a1 before a, and top last of all.
    std::vector<std::pair<HWND, UINT>> expected{{top, WM_DESTROY}, {a, WM_DESTROY},    {a1, WM_DESTROY},
                                                {b, WM_DESTROY},   {a1, WM_NCDESTROY}, {a, WM_NCDESTROY},
                                                {b, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    for (HWND h : {top, a, b, a1}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, DestroyedHandleIsRefusedAndNotReusedAtOnce) {
    HWND first = Top(0, 0, 50, 50);
    ASSERT_TRUE(DestroyWindow(first));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(DestroyWindow(first));
    // Calls on a dead handle return zero; they do not reach another window.
    EXPECT_EQ(GetWindowLong(first, GWL_STYLE), 0);
    EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
    // Each round frees its window again, so an allocator that hands out the slot freed last would
    // return the first handle at once.
    for (int i = 0; i < 200; ++i) {
        HWND h = Top(0, 0, 10, 10, WS_POPUP);
        ASSERT_NE(h, 0);
        EXPECT_NE(h, first);
        DestroyWindow(h);
    }
}

TEST_F(WindowTest, WindowProcedureMayRefuseCreation) {
    static auto refuse = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // A result of -1 from WM_CREATE makes CreateWindow give up the window and return 0.
        if (msg == WM_CREATE) return -1;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    };
    WNDCLASS wc{};
    wc.lpfnWndProc = refuse;
    wc.hInstance = kInstance;
    wc.lpszClassName = "Refusing";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindow("Refusing", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr), 0);
}

TEST_F(WindowTest, ClassesAreFoundWithoutCaseAndLocalToTheirInstance) {
    EXPECT_NE(CreateWindow("testwindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr), 0);
    // The name is right but the instance is not: without CS_GLOBALCLASS a class is found only
    // through the instance that registered it.
    EXPECT_EQ(CreateWindow("TestWindow", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0x999, nullptr), 0);
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = LoggingProc;
    wc.hInstance = 0x777;
    wc.cbWndExtra = 8;
    wc.lpszClassName = "SharedClass";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0) << "a second global class of that name";
    // Created for instance 0x999 although 0x777 registered the class, which works because the
    // class is global.
    HWND h = CreateWindow("SHAREDCLASS", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0x999, nullptr);
    ASSERT_NE(h, 0);
    char name[32];
    // The length 11 leaves out the terminator, and the name comes back as registered, not in the
    // capitals passed to CreateWindow.
    EXPECT_EQ(GetClassName(h, name, sizeof name), 11);
    EXPECT_STREQ(name, "SharedClass");
    EXPECT_FALSE(UnregisterClass("SharedClass", 0x777)) << "a window of the class exists";
    // The class can be unregistered only after its last window is gone.
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("sharedclass", 0x777));
}

TEST_F(WindowTest, ExtraBytesKeepWordsAndPointerSizedLongs) {
    WNDCLASS wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.hInstance = kInstance;
    wc.cbWndExtra = 12;
    wc.cbClsExtra = 4;
    wc.lpszClassName = "Extra";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND h = CreateWindow("Extra", "", WS_POPUP, 0, 0, 10, 10, 0, 0, kInstance, nullptr);
    int object = 0;
    LONG_PTR p = reinterpret_cast<LONG_PTR>(&object);
    // Returns the value stored before, which is 0 because extra bytes start out cleared.
    EXPECT_EQ(SetWindowLong(h, 4, p), 0);
    EXPECT_EQ(GetWindowLong(h, 4), p);
    // Words and longs share the same bytes, so the word at the long's offset is its low half.
    EXPECT_EQ(GetWindowWord(h, 4), static_cast<WORD>(p & 0xFFFF));
    // The address of an int is even, so its low word cannot already be the odd 0xBEEF, and the
    // long is sure to change.
    SetWindowWord(h, 4, 0xBEEF);
    EXPECT_EQ(GetWindowWord(h, 4), 0xBEEF);
    EXPECT_NE(GetWindowLong(h, 4), p) << "a word written over the long changes it";
    // The last word that fits: it takes bytes 10 and 11 of the twelve. At offset 11 it would need
    // byte 12.
    SetWindowWord(h, 10, 0x1234);
    EXPECT_EQ(GetWindowWord(h, 10), 0x1234);
    EXPECT_EQ(GetWindowWord(h, 11), 0) << "past the extra bytes";
    EXPECT_EQ(SetWindowLong(h, 10, 5), 0) << "a long past the end is refused";
    SetClassLong(h, 0, p);
    EXPECT_EQ(GetClassLong(h, 0), p);
    EXPECT_EQ(GetClassWord(h, GCW_CBWNDEXTRA), 12);
}

// The procedure that SubclassProc replaces. It is filled from the result of SetWindowLong before
// the test sends its first message.
LRESULT g_subOriginal = 0;
std::vector<std::string> g_order;

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 1) g_order.push_back("subclass");
    // CallWindowProc hands the message to LoggingProc with its parameters unchanged, so the log
    // still fills while the subclass is in place.
    return CallWindowProc(reinterpret_cast<WNDPROC>(g_subOriginal), hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, SubclassSeesMessagesFirstAndPassesThemOn) {
    HWND h = Top(0, 0, 50, 50, WS_POPUP);
    g_order.clear();
    g_subOriginal = SetWindowLong(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
    EXPECT_EQ(g_subOriginal, reinterpret_cast<LONG_PTR>(LoggingProc));
    EXPECT_EQ(GetWindowLong(h, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(SubclassProc));
    Log().clear();
    SendMessage(h, WM_USER + 1, 7, 9);
    ASSERT_EQ(g_order, std::vector<std::string>{"subclass"});
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].msg, WM_USER + 1);
    EXPECT_EQ(Log()[0].wParam, 7);
    EXPECT_EQ(Log()[0].lParam, 9);
    // Putting the saved procedure back is what removes the subclass; the next send reaches
    // LoggingProc directly.
    SetWindowLong(h, GWL_WNDPROC, g_subOriginal);
    SendMessage(h, WM_USER + 1, 0, 0);
    EXPECT_EQ(g_order.size(), 1u) << "the subclass is gone";
}

TEST_F(WindowTest, TreeKeepsCreationOrderAndOwners) {
    HWND top = Top(0, 0, 300, 200);
    HWND a = Child(top, 101, 0, 0, 10, 10), b = Child(top, 102, 0, 20, 10, 10), c = Child(top, 103, 0, 40, 10, 10);
    // The first child created is the first in the tree: later siblings are added behind it, and
    // both ends of the chain give 0.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetNextWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), 0);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetParent(b), top);
    EXPECT_EQ(GetDlgItem(top, 102), b);
    EXPECT_EQ(GetDlgCtrlID(c), 103);
    EXPECT_TRUE(IsChild(top, b));
    // The parent passed is b, a child. A popup is owned by a top-level window, so the owner is
    // looked up from b to top.
    HWND popup = CreateWindow("TestWindow", "", WS_POPUP, 0, 0, 10, 10, b, 0, kInstance, nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), top) << "the owner is the top-level window";
    EXPECT_EQ(GetParent(popup), top);
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM lp) -> BOOL {
            // The callback cannot capture, so the vector travels through the LPARAM. Returning
            // TRUE keeps the enumeration going.
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // The popup is missing here because it is owned by top and is not a child of it.
    EXPECT_EQ(seen, (std::vector<HWND>{a, b, c}));
    // Class and title are both matched without regard to case.
    EXPECT_EQ(FindWindow("testwindow", "top"), top);
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(popup)) << "owned windows go with their owner";
}

TEST_F(WindowTest, OwnedWindowsStayAboveTheirOwner) {
    HWND owner = Top(0, 0, 300, 200, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, "Owner");
    HWND tool = CreateWindow("TestWindow", "Tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 100, 100, owner, 0,
                             kInstance, nullptr);
    // Owned by tool, which owner owns in turn, so raising owner has to carry windows two levels
    // deep.
    HWND dialog = CreateWindow("TestWindow", "Dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 60, 60, 100, 100, tool, 0,
                               kInstance, nullptr);
    HWND other = Top(400, 0, 100, 100, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, "Other");
    // Inside all three windows: owner covers 0 to 299 across, tool 20 to 119 and dialog 60 to 159.
    const POINT overlap{80, 80};
    // The owner activated (as a click on it does) or brought to the top: what
    // it owns, at any depth, stays in front of it, in its own order.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Puts another window in front first, so that each round has to raise the owner anew.
        SetActiveWindow(other);
        if (round == 0)
            SetActiveWindow(owner);
        else
            SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        EXPECT_EQ(WindowFromPoint(overlap), dialog);
        // Left of the dialog, which starts at 60, but inside the tool. The next point lies in the
        // owner alone.
        EXPECT_EQ(WindowFromPoint(POINT{30, 40}), tool);
        EXPECT_EQ(WindowFromPoint(POINT{250, 150}), owner);
        std::vector<HWND> order;
        // Walks the top-level windows from front to back and passes over the unrelated one.
        for (HWND h = GetWindow(owner, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
            if (h == owner || h == tool || h == dialog) order.push_back(h);
        EXPECT_EQ(order, (std::vector<HWND>{dialog, tool, owner}));
    }
    DestroyWindow(other);
    DestroyWindow(owner);
}

TEST_F(WindowTest, TextAndPropertiesOfAWindow) {
    HWND h = Top(0, 0, 50, 50, WS_POPUP, "Caption");
    // Five bytes hold four characters and the terminator, so the copy is cut to "Capt" and the
    // result is 4, not the full length 7.
    char buf[5];
    EXPECT_EQ(GetWindowTextLength(h), 7);
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "Capt");
    SetWindowText(h, "New");
    char full[16];
    GetWindowText(h, full, sizeof full);
    EXPECT_STREQ(full, "New");
    EXPECT_TRUE(SetProp(h, "Owner", 42));
    EXPECT_EQ(GetProp(h, "OWNER"), 42);
    // Property names ignore case. Removal returns the stored value, and a later lookup gives 0.
    EXPECT_EQ(RemoveProp(h, "owner"), 42);
    EXPECT_EQ(GetProp(h, "Owner"), 0);
}

TEST_F(WindowTest, RectanglesAndCoordinateMapping) {
    HWND top = Top(100, 50, 200, 150, WS_POPUP | WS_BORDER | WS_VISIBLE);
    RECT wr, cr;
    GetWindowRect(top, &wr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.bottom, 200);
    GetClientRect(top, &cr);
    EXPECT_EQ(cr.right, 198) << "one-pixel border on each side";
    EXPECT_EQ(cr.bottom, 148);
    HWND child = Child(top, 1, 10, 20, 30, 30);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    // Window origin, border and child offset add up: 100 + 1 + 10 = 111 across and 50 + 1 + 20 =
    // 71 down.
    EXPECT_EQ(p.x, 111);
    EXPECT_EQ(p.y, 71);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    MoveWindow(child, 40, 50, 20, 10, TRUE);
    GetWindowRect(child, &wr);
    // The child moves within the client area: 100 + 1 + 40 = 141, and its width of 20 gives the
    // right edge 161.
    EXPECT_EQ(wr.left, 141);
    EXPECT_EQ(wr.right, 161);
    RECT adj{0, 0, 100, 100};
    // The reverse of GetClientRect: a client area of 0 to 100 grows by the border on each side, to
    // -1 and 101.
    AdjustWindowRect(&adj, WS_POPUP | WS_BORDER, FALSE);
    EXPECT_EQ(adj.left, -1);
    EXPECT_EQ(adj.right, 101);
}

TEST_F(WindowTest, ShowHideAndEnable) {
    HWND h = Top(0, 0, 50, 50, WS_OVERLAPPED);
    EXPECT_FALSE(IsWindowVisible(h));
    Log().clear();
    // The result tells whether the window was visible before, not whether the call worked. Hence
    // FALSE here and TRUE when it is hidden.
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(CountOf(h, WM_SHOWWINDOW), 1);
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
    // The result tells whether the window was disabled before: FALSE now, TRUE on the next call.
    // Each change sends one WM_ENABLE.
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(EnableWindow(h, TRUE));
    EXPECT_EQ(CountOf(h, WM_ENABLE), 2);
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(WindowTest, ScrollRangeShowsAndHidesTheBar) {
    HWND h = Top(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    RECT rc;
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 100);
    Log().clear();
    // A range that is not empty adds the bar, which narrows the client area and so sends WM_SIZE.
    SetScrollRange(h, SB_VERT, 0, 50, TRUE);
    EXPECT_TRUE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(CountOf(h, WM_SIZE), 1);
    // Returns the old position 0; the 80 asked for ends as 50.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 80, TRUE), 0);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 50) << "clamped to the range";
    // Equal limits leave nothing to scroll, so the style bit goes and the client area gets its
    // full width back.
    SetScrollRange(h, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(h, &rc);
    EXPECT_EQ(rc.right, 100);
}

}  // namespace
