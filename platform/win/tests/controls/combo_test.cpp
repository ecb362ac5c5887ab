// Combo boxes: the three kinds, the messages that go to the list part, the
// edit part and its selection, the drop-down, and the notifications.
#include "control_fixture.h"

using namespace ctltest;

namespace {

struct ComboKind {
    const char* name;
    DWORD style;
    // Decides which answer to CB_GETEDITSEL is expected.
    bool hasEdit;
};

class ComboKinds : public ControlTest, public ::testing::WithParamInterface<ComboKind> {};

// The steps build on one another: later indexes and texts depend on the entries and the selection
// made before them.
TEST_P(ComboKinds, AnswerTheListAndEditMessages) {
    const ComboKind& k = GetParam();
    HWND cb = Make("COMBOBOX", k.style | CBS_SORT | WS_VSCROLL, "", 50, 150, 120);
    ASSERT_NE(cb, 0);
    // Sorting ignores case, giving Arendal 0, bergen 1, Oslo 2, and the indexes below rely on
    // that. By byte value "bergen" would come last.
    for (const char* s : {"Oslo", "bergen", "Arendal"}) SendMessage(cb, CB_ADDSTRING, 0, Str(s));
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    // -1 starts the search at the first entry. CB_FINDSTRING matches a beginning,
    // CB_FINDSTRINGEXACT the whole text, both without regard to case.
    EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), Str("BER")), 1);
    EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str("oslo")), 2);
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(Text(cb), "Oslo");
    char buf[32];
    // The answer is the length without the terminator.
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 7);
    EXPECT_STREQ(buf, "Arendal");
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 1, 0), 6);
    SendMessage(cb, CB_SETITEMDATA, 1, 77);
    EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), 77);
    // The start is in the low word and the end in the high word, so (0, 4) means that choosing
    // "Oslo" selected all of it.
    LRESULT sel = SendMessage(cb, CB_GETEDITSEL, 0, 0);
    if (k.hasEdit)
        EXPECT_EQ(static_cast<DWORD>(sel), MAKELONG(0, 4));
    else
        EXPECT_EQ(sel, CB_ERR) << "no edit part, no selection";
    // Answers how many entries are left.
    EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, 0, 0), 2);
    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
    // Emptying the list also clears the text shown for the old choice.
    EXPECT_EQ(Text(cb), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ComboKinds,
                         ::testing::Values(ComboKind{"simple", CBS_SIMPLE, true},
                                           ComboKind{"dropdown", CBS_DROPDOWN, true},
                                           ComboKind{"dropdownlist", CBS_DROPDOWNLIST, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlTest, DropDownShowsTheListAndReportsTheChoice) {
    HWND cb = Make("COMBOBOX", CBS_DROPDOWNLIST, "", 51, 150, 120);
    for (const char* s : {"one", "two", "three"}) SendMessage(cb, CB_ADDSTRING, 0, Str(s));
    SetFocus(cb);
    EXPECT_EQ(Count(CBN_SETFOCUS), 1);
    EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0), 0);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0), 1);
    EXPECT_EQ(Count(CBN_DROPDOWN), 1);
    // Nothing is chosen yet, so the first Down lands on entry 0, "one"; Return then closes the
    // list and keeps it.
    win::test::PressKey(VK_DOWN);
    win::test::PressKey(VK_RETURN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(Count(CBN_CLOSEUP), 1);
    EXPECT_EQ(Count(CBN_SELCHANGE), 1);
    EXPECT_EQ(Text(cb), "one");
    win::test::PressKey(VK_DOWN);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(cb), "two") << "a closed list steps with the arrow keys";
    // One change from the open list and one from the closed list.
    EXPECT_EQ(Count(CBN_SELCHANGE), 2);
}

TEST_F(ControlTest, DropDownEditTypingReportsEditChange) {
    HWND cb = Make("COMBOBOX", CBS_DROPDOWN, "", 52, 150, 120);
    SetFocus(cb);
    win::test::Type("abc");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(cb), "abc");
    // One notification for each character typed.
    EXPECT_EQ(Count(CBN_EDITCHANGE), 3);
    // The limit covers the whole text: "abc" is already there, so only "d" fits and "efg" is
    // refused.
    SendMessage(cb, CB_LIMITTEXT, 4, 0);
    win::test::Type("defg");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(cb), "abcd");
}

// Looks among the top-level windows, where a dropped list lives so that it can reach outside its
// combo box. Gives 0 when no list is visible.
HWND VisibleList() {
    HWND found = 0;
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            char cls[16];
            GetClassName(h, cls, sizeof cls);
            // The callback cannot capture, so the result travels through the LPARAM. The search
            // goes on after a match, and the last one wins; callers should have only one list
            // open.
            if (lstrcmp(cls, "LISTBOX") == 0 && IsWindowVisible(h)) *reinterpret_cast<HWND*>(lp) = h;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A list dropped on a late entry shows it with a full page above it, not
// blank rows below the last entry; on an early one it starts at the choice.
TEST_F(ControlTest, DropDownOnALateEntryFillsTheList) {
    HWND cb = Make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, "", 53, 150, 120);
    // Without CBS_SORT the entries keep this order, so index and number agree; sorted, "Schema 10"
    // would come before "Schema 2".
    for (int i = 0; i < 20; ++i) {
        std::string t = "Schema " + std::to_string(i);
        SendMessage(cb, CB_ADDSTRING, 0, Str(t.c_str()));
    }
    SendMessage(cb, CB_SETCURSEL, 19, 0);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = VisibleList();
    ASSERT_NE(list, 0);
    RECT rc;
    GetClientRect(list, &rc);
    int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    int rows = rc.bottom / h;
    // The list must be too short for all the entries, or it would have no need to scroll.
    ASSERT_LT(rows, 20);
    // With 6 rows, for example, the top is 14 and entries 14 to 19 fill the page.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 20 - rows);
    UpdateWindow(list);
    win::Surface shot = win::CaptureWindow(list);
    // The capture counts from the window's corner but rows count from the client area, so the
    // difference between the two origins is added. With 6 rows of 16 pixels, 96 - 8 = 88 is the
    // middle of the bottom row.
    POINT o{0, 0};
    ClientToScreen(list, &o);
    RECT wr;
    GetWindowRect(list, &wr);
    // The chosen (last) entry is the bottom row, highlighted.
    EXPECT_EQ(shot.At(o.x - wr.left + 4, o.y - wr.top + rows * h - h / 2),
              win::PixelFromColor(GetSysColor(COLOR_HIGHLIGHT)));
    // Closed and dropped again so that the top entry is worked out afresh for the new choice; the
    // same list window is expected to serve both times.
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessage(cb, CB_SETCURSEL, 5, 0);
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 5);
}

}  // namespace
