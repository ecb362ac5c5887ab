// Edit controls: selection, replacement, limit, undo, line queries, the
// read-only, upper-case and password forms, the clipboard, and EN_CHANGE on
// WM_SETTEXT as Windows 3.1 sent it.
#include <functional>

#include "control_fixture.h"

using namespace ctltest;

namespace {

// Drives edit controls through messages and checks the text, selection and notifications they
// leave behind. Cases that need one control and one result sit in a table of initial text, action
// and expected outcome, which EditBehaviour runs one at a time. Behaviour that needs notification
// counts, a series of queries, two controls or real key input has a test of its own. Keys injected
// through win::test are pumped before the result is read, while messages sent directly need no
// pump.
struct EditCase {
    const char* name;
    DWORD style;
    const char* initial;
    std::function<void(HWND)> act;
    const char* text;  // the text afterwards
    DWORD sel;         // EM_GETSEL afterwards
};

class EditBehaviour : public ControlTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditBehaviour, LeavesTextAndSelection) {
    const EditCase& c = GetParam();
    HWND e = Make("EDIT", c.style | WS_BORDER, c.initial, 5, 300, 60);
    c.act(e);
    EXPECT_EQ(Text(e), c.text);
    // EM_GETSEL packs the start in the low word and the end in the high word, the end being
    // exclusive: MAKELONG(2, 5) covers characters 2 to 4, and two equal halves are a bare caret.
    EXPECT_EQ(static_cast<DWORD>(SendMessage(e, EM_GETSEL, 0, 0)), c.sel);
}

// EM_SETSEL is used in its Win16 form, with both ends in lParam and wParam left at zero. An end
// beyond the text is cut to its length, so (2, 40) on the five letters of "hello" reads back as
// (2, 5), and 0xFFFF as the end selects to the end of the text.
const EditCase kEditCases[] = {
    {"select_all", ES_AUTOHSCROLL, "hello", [](HWND e) { SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF)); }, "hello",
     MAKELONG(0, 5)},
    {"select_past_end", ES_AUTOHSCROLL, "hello", [](HWND e) { SendMessage(e, EM_SETSEL, 0, MAKELONG(2, 40)); }, "hello",
     MAKELONG(2, 5)},
    {"remove_selection", ES_AUTOHSCROLL, "hello",
     [](HWND e) {
         SendMessage(e, EM_SETSEL, 0, MAKELONG(1, 3));
         // A start of 0xFFFF, which is -1 in 16 bits, removes the selection and leaves the caret
         // at its former end, here 3.
         SendMessage(e, EM_SETSEL, 0, MAKELONG(0xFFFF, 0));
     },
     "hello", MAKELONG(3, 3)},
    {"replace_selection", ES_AUTOHSCROLL, "hello world",
     [](HWND e) {
         SendMessage(e, EM_SETSEL, 0, MAKELONG(6, 11));
         // The five characters from 6 are replaced by five others, and the caret lands behind them
         // at 6 + 5 = 11.
         SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("there"));
     },
     "hello there", MAKELONG(11, 11)},
    {"typing_replaces_selection", ES_AUTOHSCROLL, "abc",
     [](HWND e) {
         SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
         Chars(e, "xy");
     },
     "xy", MAKELONG(2, 2)},
    {"backspace", ES_AUTOHSCROLL, "abc",
     [](HWND e) {
         SendMessage(e, EM_SETSEL, 0, MAKELONG(3, 3));
         Chars(e, "\b");
     },
     "ab", MAKELONG(2, 2)},
    {"limit_cuts_typing", ES_AUTOHSCROLL, "",
     [](HWND e) {
         SendMessage(e, EM_LIMITTEXT, 5, 0);
         // Seven keys against a limit of five: "f" and "g" are dropped.
         Chars(e, "abcdefg");
     },
     "abcde", MAKELONG(5, 5)},
    {"limit_cuts_replace", ES_AUTOHSCROLL, "ab",
     [](HWND e) {
         SendMessage(e, EM_LIMITTEXT, 4, 0);
         SendMessage(e, EM_SETSEL, 0, MAKELONG(2, 2));
         // Two characters are present and four allowed, so just "cd" fits; the rest of the
         // replacement is cut instead of the whole being refused.
         SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("cdef"));
     },
     "abcd", MAKELONG(4, 4)},
    {"uppercase", ES_UPPERCASE | ES_AUTOHSCROLL, "", [](HWND e) { Chars(e, "abc1"); }, "ABC1", MAKELONG(4, 4)},
    {"lowercase", ES_LOWERCASE | ES_AUTOHSCROLL, "", [](HWND e) { Chars(e, "AbC"); }, "abc", MAKELONG(3, 3)},
    {"readonly_ignores_typing", ES_READONLY | ES_AUTOHSCROLL, "fixed", [](HWND e) { Chars(e, "zz\b"); }, "fixed",
     MAKELONG(0, 0)},
    {"single_line_drops_breaks", ES_AUTOHSCROLL, "",
     [](HWND e) { SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("a\r\nb")); }, "ab", MAKELONG(2, 2)},
    {"undo_restores", ES_AUTOHSCROLL, "keep",
     [](HWND e) {
         SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
         SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("lost"));
         // Undo also selects what it brought back, hence the expected range of 0 to 4 instead of a
         // caret.
         SendMessage(e, EM_UNDO, 0, 0);
     },
     "keep", MAKELONG(0, 4)},
    {"multiline_enter", ES_MULTILINE | ES_WANTRETURN, "ab",
     [](HWND e) {
         SendMessage(e, EM_SETSEL, 0, MAKELONG(1, 1));
         // One carriage return is stored as the pair CR LF, so the caret moves by two, from 1 to
         // 3.
         Chars(e, "\r");
     },
     "a\r\nb", MAKELONG(3, 3)},
    {"delete_key_removes_line_break", ES_MULTILINE, "a\r\nb",
     [](HWND e) {
         SendMessage(e, EM_SETSEL, 0, MAKELONG(1, 1));
         // The caret stands before the CR, and one Delete must take both characters of the break;
         // removing just one would leave a stray LF in the text.
         SendMessage(e, WM_KEYDOWN, VK_DELETE, 0);
     },
     "ab", MAKELONG(1, 1)},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EditBehaviour, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlTest, SetTextSendsChangeButLeavesTheEditUnmodified) {
    HWND e = Make("EDIT", ES_AUTOHSCROLL, "", 21);
    // Drops whatever creation itself reported, so that the counts below start from zero.
    Notes().clear();
    SetWindowText(e, "new");
    EXPECT_EQ(Count(EN_CHANGE), 1);
    // Text set by the program is reported as a change but does not count as a modification; the
    // typed character below does both.
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
    Chars(e, "x");
    EXPECT_EQ(Count(EN_CHANGE), 2);
    EXPECT_NE(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
    SendMessage(e, EM_SETMODIFY, 0, 0);
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
}

TEST_F(ControlTest, LimitReportsMaxText) {
    HWND e = Make("EDIT", ES_AUTOHSCROLL, "", 22);
    SendMessage(e, EM_LIMITTEXT, 2, 0);
    // "a" and "b" fill the limit, and the refused "c" is the one that raises EN_MAXTEXT.
    Chars(e, "abc");
    EXPECT_EQ(Count(EN_MAXTEXT), 1);
}

TEST_F(ControlTest, MultiLineQueries) {
    HWND e = Make("EDIT", ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL, "one\r\ntwo\r\nthree", 23, 300, 80);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
    struct Row {
        UINT msg;
        int wParam;
        LRESULT want;
    };
    const Row rows[] = {
        {EM_LINEINDEX, 0, 0},    {EM_LINEINDEX, 1, 5},     {EM_LINEINDEX, 2, 10},    {EM_LINEINDEX, 3, -1},
        {EM_LINELENGTH, 0, 3},   {EM_LINELENGTH, 6, 3},    {EM_LINELENGTH, 11, 5},   {EM_LINEFROMCHAR, 0, 0},
        {EM_LINEFROMCHAR, 7, 1}, {EM_LINEFROMCHAR, 14, 2}, {EM_LINEFROMCHAR, 15, 2},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SendMessage(e, r.msg, static_cast<WPARAM>(r.wParam), 0), r.want) << r.msg << " " << r.wParam;
    // EM_GETLINE takes the buffer's size from its first word, so that has to be written before the
    // call. The string is then built from the returned length, without relying on a terminator.
    char buf[16] = {};
    *reinterpret_cast<WORD*>(buf) = sizeof buf;
    LRESULT n = SendMessage(e, EM_GETLINE, 2, reinterpret_cast<LPARAM>(buf));
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "three");
    SendMessage(e, EM_SETSEL, 0, MAKELONG(7, 7));
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 5) << "the caret's line";
}

TEST_F(ControlTest, SingleLineAnswersOneLine) {
    HWND e = Make("EDIT", ES_AUTOHSCROLL, "abc", 24);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 0, 0), 3);
}

TEST_F(ControlTest, MultiLineWrapsAtWordsWithoutHorizontalScroll) {
    // At 60 pixels wide and without ES_AUTOHSCROLL the text has to wrap. Where it breaks depends
    // on the font, so the test asks only for more than one line.
    HWND e = Make("EDIT", ES_MULTILINE, "alpha beta gamma delta epsilon", 25, 60, 200);
    LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 1);
    EXPECT_EQ(Text(e), "alpha beta gamma delta epsilon") << "wrapping adds no characters";
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0) > 0, true);
}

TEST_F(ControlTest, PasswordShowsStarsAndKeepsTheTextOffTheClipboard) {
    HWND e = Make("EDIT", ES_PASSWORD | ES_AUTOHSCROLL, "secret", 26);
    EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
    OpenClipboard(host_);
    // Emptied first, so that any CF_TEXT found afterwards could only come from the WM_COPY below.
    EmptyClipboard();
    CloseClipboard();
    SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    SendMessage(e, WM_COPY, 0, 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(Text(e), "secret");
}

TEST_F(ControlTest, CutAndPasteGoThroughTheClipboard) {
    HWND a = Make("EDIT", ES_AUTOHSCROLL, "move me", 27);
    HWND b = Make("EDIT", ES_AUTOHSCROLL, "", 28);
    SendMessage(a, EM_SETSEL, 0, MAKELONG(0, 4));
    SendMessage(a, WM_CUT, 0, 0);
    EXPECT_EQ(Text(a), " me");
    SendMessage(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), "move");
    ASSERT_TRUE(OpenClipboard(host_));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, 0);
    // The handle still belongs to the clipboard: it is locked to read and unlocked before closing,
    // but must not be freed here.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), "move");
    GlobalUnlock(h);
    CloseClipboard();
}

TEST_F(ControlTest, TypedKeysReachTheFocusedEdit) {
    HWND e = Make("EDIT", ES_AUTOHSCROLL, "", 29);
    // Keyboard input goes to the focus window, so this has to come before any typing.
    SetFocus(e);
    EXPECT_EQ(Count(EN_SETFOCUS), 1);
    win::test::Type("Hi there");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Text(e), "Hi there");
    // Home is pressed before Shift goes down, so it moves the caret to 0 without selecting; the
    // two Rights under Shift then extend the selection to 2.
    win::test::PressKey(VK_HOME);
    win::test::KeyDown(VK_SHIFT);
    win::test::PressKey(VK_RIGHT);
    win::test::PressKey(VK_RIGHT);
    win::test::KeyUp(VK_SHIFT);
    win::test::PumpUntilIdle();
    EXPECT_EQ(static_cast<DWORD>(SendMessage(e, EM_GETSEL, 0, 0)), MAKELONG(0, 2));
}

TEST_F(ControlTest, EditAnswersTheDialogCodesOfItsForm) {
    HWND single = Make("EDIT", ES_AUTOHSCROLL, "", 30);
    HWND multi = Make("EDIT", ES_MULTILINE, "", 31);
    EXPECT_EQ(SendMessage(single, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    EXPECT_TRUE(SendMessage(multi, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
    // With a MSG in lParam the question is about that one key. The multi-line edit claims all keys
    // in general, as checked above, but gives up Enter.
    MSG enter{multi, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(SendMessage(multi, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS)
        << "Enter goes to the default button without ES_WANTRETURN";
}

}  // namespace
