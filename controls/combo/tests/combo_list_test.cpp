// The drop-down list as a user meets it: opened by the button on the host's
// row, closed by a click elsewhere (which still reaches its window) or on
// the button, a row taken by releasing the button on it, and the single
// mouse hook of the library.
#include <gtest/gtest.h>

#include "combo_fixture.h"
#include "win/user.h"

using namespace kvcombotest;
namespace wt = win::test;

namespace {

class ComboList : public ComboTest {
public:
    // The one open list among every combo's.
    HWND VisibleList() const {
        struct Find {
            HWND owner;
            HWND found;
        } find{parent_, 0};
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                auto* f = reinterpret_cast<Find*>(p);
                if (GetWindow(h, GW_OWNER) == f->owner && IsWindowVisible(h)) f->found = h;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.found;
    }
};

TEST_F(ComboList, ARefusedFirstRowShowsNothingAndHoldsNoHook) {
    HWND combo = DropDownCombo();
    host_.Answer(KVCN_GETLISTROW, -1);
    ClickButton(combo);
    EXPECT_FALSE(IsWindowVisible(List(combo)));
    EXPECT_EQ(host_.Count(KVCN_DROPDOWN), 0);
    // The hook is free: a second combo's list takes it, and a click outside
    // closes that list.
    HWND other = MakeCombo(300, 10);
    KVCOMBODEF def = host_.ComboDefinition();
    def.style |= KVCS_DROPDOWN;
    ASSERT_EQ(Define(other, def), 1);
    ClickButton(other);
    ASSERT_NE(VisibleList(), 0);
    Click(wt::ClientPoint(parent_, 600, 500));
    EXPECT_EQ(VisibleList(), 0);
}

TEST_F(ComboList, TheHostsRowOpensTheListAndReleasingOnItChangesNothing) {
    HWND combo = DropDownCombo();
    SetWindowText(combo, "keep");
    host_.onCall = [prev = host_.onCall](const Call& call, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (call.code == KVCN_DROPDOWN) *reinterpret_cast<int32_t*>(info->value) = 5;
        return prev(call, info);
    };
    host_.Clear();
    ClickButton(combo);
    HWND list = List(combo);
    ASSERT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), 5);
    EXPECT_EQ(Text(combo), "keep");
    EXPECT_EQ(host_.Count(KVCN_SELECT), 0);
    // The list lies directly below the combo.
    EXPECT_EQ(ScreenRect(list).top, ScreenRect(combo).bottom);
    Click(ListRowPoint(list, 5));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Text(combo), "keep");
    EXPECT_EQ(host_.Count(KVCN_SELECT), 0);
}

TEST_F(ComboList, WithNoSelectionTheFirstReleaseTakesTheGridsRow) {
    HWND combo = DropDownCombo();
    host_.DefaultAnswer(KVCN_DROPDOWN, -1);
    ClickButton(combo);
    HWND list = List(combo);
    ASSERT_TRUE(IsWindowVisible(list));
    Click(ListRowPoint(list, 3));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Text(combo), RecordingHost::CellText(3, 1));
    EXPECT_EQ(host_.Count(KVCN_SELECT), 1);
    EXPECT_EQ(host_.Count(KVCN_EDITCHANGE), 0);
}

TEST_F(ComboList, AClickElsewhereClosesTheListAndReachesItsWindow) {
    HWND combo = DropDownCombo();
    HWND button = CreateWindow("BUTTON", "other", WS_CHILD | WS_VISIBLE, 500, 400, 80, 24, parent_, 0, 0, nullptr);
    ClickButton(combo);
    ASSERT_TRUE(IsWindowVisible(List(combo)));
    Click(wt::ClientPoint(button, 10, 10));
    EXPECT_FALSE(IsWindowVisible(List(combo)));
    EXPECT_EQ(GetFocus(), button);
}

TEST_F(ComboList, TheButtonOfAnOpenListClosesItWithoutReopening) {
    HWND combo = DropDownCombo();
    ClickButton(combo);
    ASSERT_TRUE(IsWindowVisible(List(combo)));
    ClickButton(combo);
    EXPECT_FALSE(IsWindowVisible(List(combo)));
    EXPECT_EQ(host_.Count(KVCN_DROPDOWN), 1);
    // And opens it again on the next click.
    ClickButton(combo);
    EXPECT_TRUE(IsWindowVisible(List(combo)));
}

TEST_F(ComboList, ATakenRowWithoutTextClearsTheText) {
    HWND combo = DropDownCombo();
    SetWindowText(combo, "old");
    serveTakenText_ = false;
    host_.DefaultAnswer(KVCN_DROPDOWN, -1);
    ClickButton(combo);
    Click(ListRowPoint(List(combo), 2));
    EXPECT_EQ(Text(combo), "");
    EXPECT_EQ(host_.Count(KVCN_SELECT), 1);
}

TEST_F(ComboList, ASecondOpenListHasNoHookAndClosesByItsKeys) {
    HWND first = DropDownCombo();
    HWND second = DropDownCombo(KVCS_DROPDOWN, 300, 10);
    ClickButton(first);
    // The focus moves without a click: the first list stays open.
    SetFocus(GetDlgItem(second, kComboEditPartId));
    wt::PressKey(VK_F4);
    wt::PumpUntilIdle();
    int open = 0;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            if (IsWindowVisible(h) && ClassOf(h) == kGridClassName) ++*reinterpret_cast<int*>(p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&open));
    ASSERT_EQ(open, 2);
    // A click elsewhere closes only the list that holds the hook.
    Click(wt::ClientPoint(parent_, 600, 500));
    HWND still = VisibleList();
    ASSERT_NE(still, 0);
    EXPECT_EQ(ScreenRect(still).left, 300);
    // The second closes by its keys.
    SetFocus(GetDlgItem(second, kComboEditPartId));
    wt::PressKey(VK_ESCAPE);
    wt::PumpUntilIdle();
    EXPECT_EQ(VisibleList(), 0);
}

TEST_F(ComboList, DestroyNotifiesOnceAndReleasesTheHook) {
    HWND combo = DropDownCombo();
    ClickButton(combo);
    ASSERT_TRUE(IsWindowVisible(List(combo)));
    DestroyWindow(combo);
    EXPECT_EQ(host_.Count(KVCN_DESTROY), 1);
    for (const Call& c : host_.calls)
        if (c.code == KVCN_DESTROY) {
            EXPECT_FALSE(c.hadRecord);
        }
    // The hook went with it: another combo's list takes it.
    HWND other = DropDownCombo();
    ClickButton(other);
    ASSERT_NE(VisibleList(), 0);
    Click(wt::ClientPoint(parent_, 600, 500));
    EXPECT_EQ(VisibleList(), 0);
}

}  // namespace
