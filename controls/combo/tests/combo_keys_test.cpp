// Keys, focus and the mouse on the combo's parts: Tab reaching the parent,
// the navigation keys stepping through a closed list, the host's completion
// of typed text, the edit part's selection on entry, and the button's press.
#include <gtest/gtest.h>

#include "combo_fixture.h"
#include "win/controls.h"
#include "win/user.h"

using namespace kvcombotest;
namespace wt = win::test;

namespace {

// Global because a window procedure is a plain function with no fixture at hand. SetUp empties it,
// so keys from one test don't reach the next.
std::vector<UINT> g_parentKeys;

LRESULT KeyParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN) g_parentKeys.push_back(static_cast<UINT>(wParam));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

constexpr const char* kKeyParent = "ComboKeyParent";

class ComboKeys : public ComboTest {
public:
    void SetUp() override {
        ComboTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = &KeyParentProc;
        wc.lpszClassName = kKeyParent;
        RegisterClass(&wc);
        g_parentKeys.clear();
    }
    void TearDown() override {
        // The base goes first: UnregisterClass fails while a window of the class still exists.
        ComboTest::TearDown();
        UnregisterClass(kKeyParent, 0);
    }
    static HWND Edit(HWND combo) { return GetDlgItem(combo, kComboEditPartId); }
    static std::pair<int, int> Selection(HWND edit) {
        // EM_GETSEL packs the start in the low word and the end in the high word: 0x00030002 reads
        // as {2, 3}.
        DWORD sel = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
        return {LOWORD(sel), HIWORD(sel)};
    }
    void Press(UINT vk) {
        wt::PressKey(vk);
        wt::PumpUntilIdle();
    }
};

TEST_F(ComboKeys, TabReachesTheParentOnlyWhileTheListIsClosed) {
    // The combo sits in a window of the recording class, so keys passed up to its parent can be
    // seen.
    HWND holder = CreateWindow(kKeyParent, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, parent_, 0, 0, nullptr);
    HWND combo = CreateWindow(kComboClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 120, 20, holder, 0, 0, nullptr);
    KVCOMBODEF def = host_.ComboDefinition();
    def.style |= KVCS_DROPDOWN;
    ASSERT_EQ(Define(combo, def), 1);
    SetFocus(Edit(combo));
    // The define has already called the host; clearing here leaves the Tab alone to be counted.
    host_.Clear();
    Press(VK_TAB);
    EXPECT_EQ(g_parentKeys, std::vector<UINT>{VK_TAB});
    EXPECT_EQ(host_.Count(KVCN_KEYDOWN), 0);

    ClickButton(combo);
    ASSERT_TRUE(IsWindowVisible(List(combo)));
    // The first Tab is still recorded, so both records are emptied before the second one.
    g_parentKeys.clear();
    host_.Clear();
    Press(VK_TAB);
    EXPECT_TRUE(g_parentKeys.empty());
    EXPECT_EQ(host_.Count(KVCN_KEYDOWN), 1);
    EXPECT_TRUE(IsWindowVisible(List(combo)));
    // Escape closes it.
    Press(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(List(combo)));
}

TEST_F(ComboKeys, DownOnAClosedListIsTheHostsToBlockOrTakesTheNextRow) {
    HWND combo = DropDownCombo();
    // Taking row 2 also puts its first column in the text, the starting point for both Down
    // presses.
    SendMessage(combo, KVCOMBOMSG_SELECTROW, 0, 2);
    EXPECT_EQ(Text(combo), RecordingHost::CellText(2, 1));
    SetFocus(Edit(combo));
    // One answer is queued, so it blocks the first Down and is used up by the second.
    host_.Answer(KVCN_KEYDOWN, -1);
    Press(VK_DOWN);
    EXPECT_EQ(Text(combo), RecordingHost::CellText(2, 1));
    EXPECT_EQ(host_.calls.empty() ? 0 : host_.Count(KVCN_KEYDOWN), 1);
    // Nothing blocks this press: the selection steps from 2 to 3 and the text follows, with the
    // list still closed.
    Press(VK_DOWN);
    EXPECT_EQ(Text(combo), RecordingHost::CellText(3, 1));
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), 3);
    EXPECT_FALSE(IsWindowVisible(List(combo)));
    // Setting the text is no edit change.
    EXPECT_EQ(host_.Count(KVCN_EDITCHANGE), 0);
}

TEST_F(ComboKeys, F4OpensAndClosesOnlyADropDownStyle) {
    // Style 0 has neither drop-down bit. F4 is still reported to the host as a key, but no row is
    // requested, so no opening was even tried.
    HWND combo = DropDownCombo(0);
    SetFocus(Edit(combo));
    host_.Clear();
    Press(VK_F4);
    EXPECT_FALSE(IsWindowVisible(List(combo)));
    EXPECT_EQ(host_.Count(KVCN_KEYDOWN), 1);
    EXPECT_EQ(host_.Count(KVCN_GETLISTROW), 0);
    // List finds a grid by its top-level owner, which both combos share, so the first has to go
    // before the second is made.
    DestroyWindow(combo);

    combo = DropDownCombo();
    SetFocus(Edit(combo));
    Press(VK_F4);
    EXPECT_TRUE(IsWindowVisible(List(combo)));
    Press(VK_F4);
    EXPECT_FALSE(IsWindowVisible(List(combo)));
}

TEST_F(ComboKeys, TheHostsCompletionStaysSelectedAndTheTypedCharacterOut) {
    HWND combo = DropDownCombo();
    HWND edit = Edit(combo);
    SetFocus(edit);
    // The fixture's handler is kept and called for everything else, so columns, rows and cells are
    // still served.
    auto prev = host_.onCall;
    host_.onCall = [prev, combo](const Call& call, KVGRIDINFO* info) -> std::optional<int16_t> {
        // The 'a' goes through to the edit part as usual. On 'b' the host writes the whole word
        // itself and answers -2, which keeps the typed 'b' from being added to it.
        if (call.code == KVCN_CHAR && info && info->value == 'b') {
            SetWindowText(combo, "abc");
            return -2;
        }
        return prev(call, info);
    };
    wt::Type("ab");
    wt::PumpUntilIdle();
    EXPECT_EQ(Text(edit), "abc");
    // The 'b' would have been the second character, so the selection starts at 2 and covers the
    // completed 'c'. The next character typed would replace it.
    EXPECT_EQ(Selection(edit), std::make_pair(2, 3));
    // Typing is an edit change; the host's setting is not.
    EXPECT_EQ(host_.Count(KVCN_EDITCHANGE), 1);
}

TEST_F(ComboKeys, TabbingInSelectsTheTextClickingInDoesNot) {
    HWND combo = DropDownCombo();
    HWND edit = Edit(combo);
    SetWindowText(combo, "hello");
    // Leaves a bare caret after the first letter, so a full selection afterwards can only come
    // from gaining the focus.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(1, 1));
    SetFocus(edit);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 5));
    SetFocus(parent_);
    // The caret is reset while the focus is elsewhere; otherwise the selection from the first
    // entry could still be there to spoil the check after the click.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(1, 1));
    Click(wt::ClientPoint(edit, 2, 5));
    EXPECT_EQ(GetFocus(), edit);
    // The exact caret place depends on the font, so the test rules out just the full selection.
    EXPECT_NE(Selection(edit), std::make_pair(0, 5));
}

TEST_F(ComboKeys, DraggingOffThePressedButtonDoesNotToggle) {
    HWND combo = DropDownCombo();
    HWND button = GetDlgItem(combo, kComboButtonId);
    clock_.Advance(1000);
    // Press and release are sent apart, without the Click helper, so that the pointer can leave
    // the button in between.
    wt::MouseDown(wt::ClientPoint(button, 5, 5));
    wt::MouseMove(wt::ClientPoint(parent_, 500, 400));
    wt::MouseUp(wt::ClientPoint(parent_, 500, 400));
    wt::PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(List(combo)));
    // No row request means the list was not opened and closed again unseen.
    EXPECT_EQ(host_.Count(KVCN_GETLISTROW), 0);
}

TEST_F(ComboKeys, ATransparentButtonLetsTheClickThroughToTheCombo) {
    HWND combo = DropDownCombo();
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_SETBUTTONTRANSPARENT, 1, 0), 1);
    // The click lands on the same screen point as before, but the button no longer takes it.
    ClickButton(combo);
    EXPECT_FALSE(IsWindowVisible(List(combo)));
    // The combo beneath took the click, and with it the focus for its edit part.
    EXPECT_EQ(GetFocus(), Edit(combo));
    // With the setting off again the same click opens the list, so the first result came from the
    // transparency and not from a missed point.
    SendMessage(combo, KVCOMBOMSG_SETBUTTONTRANSPARENT, 0, 0);
    ClickButton(combo);
    EXPECT_TRUE(IsWindowVisible(List(combo)));
}

}  // namespace
