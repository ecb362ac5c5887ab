// List boxes: sorted insertion in case-insensitive order, searching, item
// data, single and multiple selection, owner drawing, scrolling and clicks.
#include "control_fixture.h"

using namespace ctltest;

namespace {

// Exercises list boxes, and briefly a scroll bar and a static control, through their window
// messages. Items reads a whole list back so that its order can be compared in one step. The
// message table runs against a single list box, so its rows depend on the state left by earlier
// rows and cannot be reordered freely. Clicks and keys pass through the input queue and are
// pumped, and the owner-drawn list is checked by the requests that the host window recorded. The
// last test reaches the end of a long list by several routes and expects the same top index.
std::vector<std::string> Items(HWND lb) {
    std::vector<std::string> out;
    LRESULT n = SendMessage(lb, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXT is given no buffer size, so the items of these tests must stay under 64
        // characters, terminator included.
        char buf[64];
        SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        out.push_back(buf);
    }
    return out;
}

TEST_F(ControlTest, SortedListInsertsCaseInsensitively) {
    HWND lb = Make("LISTBOX", LBS_SORT | LBS_NOTIFY | WS_VSCROLL, "", 40, 150, 100);
    for (const char* s : {"pear", "Apple", "banana", "apple", "Cherry"}) SendMessage(lb, LB_ADDSTRING, 0, Str(s));
    // "Apple" and "apple" tie when case is ignored, and the one added first stays first.
    EXPECT_EQ(Items(lb), (std::vector<std::string>{"Apple", "apple", "banana", "Cherry", "pear"}));
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 1, Str("zzz")), 1) << "an inserted string goes where it is put";
    // Index -1 appends even in a sorted list. With "zzz" there are six items, so the new one gets
    // index 6.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), Str("end")), 6);
}

TEST_F(ControlTest, ListMessagesAnswerAsWindowsDid) {
    HWND lb = Make("LISTBOX", LBS_NOTIFY | WS_VSCROLL, "", 41, 150, 100);
    for (const char* s : {"alpha", "beta", "Gamma", "betamax"}) SendMessage(lb, LB_ADDSTRING, 0, Str(s));
    struct Row {
        const char* what;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT want;
    };
    // The items start as alpha 0, beta 1, Gamma 2 and betamax 3. A search begins after the index
    // in wParam: from 1 it skips beta and finds 3, from 3 it wraps round to 1, and -1 starts at
    // the top. Clearing the selection with -1 answers LB_ERR although it succeeds. Deleting item 0
    // moves beta from 1 to 0, and its item data has to move along.
    const Row rows[] = {
        {"count", LB_GETCOUNT, 0, 0, 4},
        {"no selection", LB_GETCURSEL, 0, 0, LB_ERR},
        {"text length", LB_GETTEXTLEN, 2, 0, 5},
        {"bad index", LB_GETTEXTLEN, 9, 0, LB_ERR},
        {"prefix", LB_FINDSTRING, static_cast<WPARAM>(-1), Str("BET"), 1},
        {"prefix after start", LB_FINDSTRING, 1, Str("bet"), 3},
        {"prefix wraps", LB_FINDSTRING, 3, Str("bet"), 1},
        {"prefix missing", LB_FINDSTRING, static_cast<WPARAM>(-1), Str("x"), LB_ERR},
        {"exact", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str("GAMMA"), 2},
        {"exact is whole", LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str("gam"), LB_ERR},
        {"set selection", LB_SETCURSEL, 2, 0, 2},
        {"selection", LB_GETCURSEL, 0, 0, 2},
        {"selected", LB_GETSEL, 2, 0, 1},
        {"not selected", LB_GETSEL, 1, 0, 0},
        {"clear selection", LB_SETCURSEL, static_cast<WPARAM>(-1), 0, LB_ERR},
        {"cleared", LB_GETCURSEL, 0, 0, LB_ERR},
        {"select string", LB_SELECTSTRING, static_cast<WPARAM>(-1), Str("al"), 0},
        {"multi calls refused", LB_GETSELCOUNT, 0, 0, LB_ERR},
        {"item data", LB_SETITEMDATA, 1, 0x12345678, LB_OKAY},
        {"item data back", LB_GETITEMDATA, 1, 0, 0x12345678},
        {"delete gives count", LB_DELETESTRING, 0, 0, 3},
        {"delete bad", LB_DELETESTRING, 7, 0, LB_ERR},
        {"data moved with item", LB_GETITEMDATA, 0, 0, 0x12345678},
        {"top index", LB_SETTOPINDEX, 1, 0, LB_OKAY},
        {"all three fit: the top stays", LB_GETTOPINDEX, 0, 0, 0},
    };
    // A failed row does not end the loop, so one wrong answer can make later rows fail in its
    // wake; look at the first one reported.
    for (const Row& r : rows) EXPECT_EQ(SendMessage(lb, r.msg, r.wParam, r.lParam), r.want) << r.what;
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlTest, MultipleSelectionList) {
    HWND lb = Make("LISTBOX", LBS_MULTIPLESEL | LBS_NOTIFY, "", 42, 150, 100);
    for (const char* s : {"a", "b", "c", "d"}) SendMessage(lb, LB_ADDSTRING, 0, Str(s));
    // LB_SETCURSEL belongs to single-selection lists and is refused here; LB_SETSEL takes its
    // place, with the index in lParam.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR);
    SendMessage(lb, LB_SETSEL, TRUE, 1);
    SendMessage(lb, LB_SETSEL, TRUE, 3);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 2);
    // The Win16 message writes 16-bit indexes, so the element type matters, and the array needs
    // room for as many as wParam allows.
    int16_t sel[4] = {};
    EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 2);
    EXPECT_EQ(sel[0], 1);
    EXPECT_EQ(sel[1], 3);
    // An index of -1 applies the change to all items at once.
    SendMessage(lb, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
    // Both ends of the range are included: 0 to 2 selects three items.
    SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELONG(0, 2));
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 3);
}

TEST_F(ControlTest, ClickSelectsAndNotifies) {
    HWND lb = Make("LISTBOX", LBS_NOTIFY, "", 43, 150, 100);
    for (const char* s : {"a", "b", "c"}) SendMessage(lb, LB_ADDSTRING, 0, Str(s));
    int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
    // One row height plus half of another is the middle of the second row, which is item 1.
    win::test::Click(win::test::ClientPoint(lb, 5, h + h / 2));
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Count(LBN_SELCHANGE), 1);
    win::test::DoubleClick(win::test::ClientPoint(lb, 5, h + h / 2));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(LBN_DBLCLK), 1);
    // The key reaches the list because the clicks gave it the focus; the selection moves from 1 to
    // 2.
    win::test::PressKey(VK_DOWN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ControlTest, OwnerDrawListMeasuresDrawsComparesAndDeletes) {
    HWND lb = Make("LISTBOX", LBS_OWNERDRAWFIXED | LBS_SORT, "", 44, 150, 100);
    // A fixed-height owner-drawn list asks for its item height while it is being created, so the
    // request is recorded before any item exists.
    EXPECT_EQ(OwnerMessages().front(), WM_MEASUREITEM);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 21);
    // Without LBS_HASSTRINGS the lParam is stored as the item data itself, not read as a string
    // pointer. The list cannot order such values alone, so it asks the host with WM_COMPAREITEM
    // and ends up as 10, 20, 30.
    for (LPARAM d : {30, 10, 20}) SendMessage(lb, LB_ADDSTRING, 0, d);
    EXPECT_NE(std::count(OwnerMessages().begin(), OwnerMessages().end(), WM_COMPAREITEM), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 30);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 1) << "without strings: the data is the key";
    // Cleared so that the count covers this one repaint. Three rows of 21 pixels take 63 of the
    // box's 100, so each item is visible and drawn once.
    OwnerMessages().clear();
    UpdateWindow(lb);
    EXPECT_EQ(std::count(OwnerMessages().begin(), OwnerMessages().end(), WM_DRAWITEM), 3);
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(std::count(OwnerMessages().begin(), OwnerMessages().end(), WM_DELETEITEM), 1);
}

TEST_F(ControlTest, ScrollBarControlClampsAndReports) {
    HWND sb = Make("SCROLLBAR", SBS_VERT, "", 45, 16, 120);
    SendMessage(sb, SBM_SETRANGE, FALSE, MAKELONG(0, 10));
    // 20 is beyond the range of 0 to 10 and is cut to 10.
    SendMessage(sb, SBM_SETPOS, 20, FALSE);
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(static_cast<DWORD>(SendMessage(sb, SBM_GETRANGE, 0, 0)), MAKELONG(0, 10));
}

TEST_F(ControlTest, StaticTextPaintsOnTheParentsColour) {
    HWND st = Make("STATIC", SS_LEFT, "Label", 46, 100, 20);
    EXPECT_EQ(Text(st), "Label");
    EXPECT_EQ(SendMessage(st, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    UpdateWindow(st);
    win::Surface shot = win::CaptureWindow(st);
    ASSERT_EQ(shot.width, 100);
    // The bottom right corner is clear of the short label, so it shows the background and not a
    // letter.
    EXPECT_EQ(shot.At(99, 19), win::PixelFromColor(GetSysColor(COLOR_WINDOW)));
}

// However the top index is asked for (set, by a selection made visible, by
// the bar or the keys, by items going), the last page stays full: no blank
// rows below the last item.
TEST_F(ControlTest, TopIndexKeepsTheLastPageFull) {
    for (DWORD bar : {static_cast<DWORD>(WS_VSCROLL), static_cast<DWORD>(0)}) {
        SCOPED_TRACE(bar ? "with a bar" : "without a bar");
        HWND lb = Make("LISTBOX", bar | LBS_NOTIFY, "", 47, 150, 100);
        for (int i = 0; i < 20; ++i) {
            std::string t = "Item " + std::to_string(i);
            SendMessage(lb, LB_ADDSTRING, 0, Str(t.c_str()));
        }
        RECT rc;
        GetClientRect(lb, &rc);
        // Whole rows only: the division drops a partly visible row at the foot.
        int rows = rc.bottom / static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
        // These bounds keep the checks meaningful. More than one row puts the last page at 18 or
        // earlier, and fewer than 20 leaves something to scroll.
        ASSERT_GT(rows, 1);
        ASSERT_LT(rows, 20);
        // The highest top index that still fills the box: with six rows it is 14, showing items 14
        // to 19.
        const LRESULT last = 20 - rows;
        auto top = [&] { return SendMessage(lb, LB_GETTOPINDEX, 0, 0); };

        EXPECT_EQ(SendMessage(lb, LB_SETTOPINDEX, 18, 0), LB_OKAY);
        EXPECT_EQ(top(), last) << "set past the last page";
        SendMessage(lb, LB_SETTOPINDEX, 3, 0);
        EXPECT_EQ(top(), 3) << "a top index that leaves the page full is kept";
        SendMessage(lb, LB_SETCURSEL, 19, 0);
        EXPECT_EQ(top(), last) << "the last item made visible sits at the foot";
        RECT ir;
        SendMessage(lb, LB_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&ir));
        EXPECT_LE(ir.bottom, rc.bottom);
        // The right side is the client height less one row, so the gap below the last item must be
        // smaller than a row.
        EXPECT_GT(ir.bottom, rc.bottom - ir.bottom + ir.top);
        SendMessage(lb, LB_SETTOPINDEX, 0, 0);
        for (int i = 0; i < 10; ++i) SendMessage(lb, WM_VSCROLL, SB_PAGEDOWN, 0);
        EXPECT_EQ(top(), last) << "paging down";
        // Back to the top before each further route; otherwise the list would already stand at the
        // last page and the next check would prove nothing.
        SendMessage(lb, WM_VSCROLL, SB_TOP, 0);
        // The Win16 message carries the thumb position in the low word of lParam.
        SendMessage(lb, WM_VSCROLL, SB_THUMBPOSITION, MAKELONG(19, 0));
        EXPECT_EQ(top(), last) << "the thumb dragged to the end";
        SendMessage(lb, WM_VSCROLL, SB_TOP, 0);
        SendMessage(lb, WM_KEYDOWN, VK_END, 0);
        EXPECT_EQ(top(), last) << "End";
        // The higher index goes first, so that 18 still names the item meant. With two items fewer
        // the last full page starts two rows earlier, at 12 instead of 14 for six rows.
        SendMessage(lb, LB_DELETESTRING, 19, 0);
        SendMessage(lb, LB_DELETESTRING, 18, 0);
        EXPECT_EQ(top(), last - 2) << "items going from the end";
        DestroyWindow(lb);
    }
}

}  // namespace
