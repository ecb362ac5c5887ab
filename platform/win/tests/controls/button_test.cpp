// Buttons: what a click does to each kind, the state bits, owner drawing,
// and the grey face of a push button.
#include "control_fixture.h"

using namespace ctltest;

namespace {

// Pumps before returning, so that the click's effects can be checked at once.
void ClickIn(HWND h) {
    win::test::Click(win::test::ClientPoint(h, 3, 3));
    win::test::PumpUntilIdle();
}

// Check states before and after one click: 0 is clear, 1 checked, 2 indeterminate. The name
// becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct ClickCase {
    const char* name;
    DWORD style;
    WORD before;
    WORD after;
};

class ButtonClick : public ControlTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClick, ChangesStateAndNotifies) {
    const ClickCase& c = GetParam();
    HWND b = Make("BUTTON", c.style, "&Box", 7);
    SendMessage(b, BM_SETCHECK, c.before, 0);
    ClickIn(b);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.after);
    // Asserted rather than expected, because the next line reads the first note and there must be
    // one.
    ASSERT_EQ(Count(BN_CLICKED), 1);
    EXPECT_EQ(Notes()[0].id, 7);
}

// Only the auto styles change their own state; the plain check box and radio button stay at 0 and
// leave that to the parent, though they still notify it. The three-state box goes from 1 to 2,
// then back to 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ButtonClick,
    ::testing::Values(ClickCase{"push", BS_PUSHBUTTON, 0, 0}, ClickCase{"check", BS_CHECKBOX, 0, 0},
                      ClickCase{"autocheck_on", BS_AUTOCHECKBOX, 0, 1},
                      ClickCase{"autocheck_off", BS_AUTOCHECKBOX, 1, 0}, ClickCase{"radio", BS_RADIOBUTTON, 0, 0},
                      ClickCase{"autoradio", BS_AUTORADIOBUTTON, 0, 1}, ClickCase{"auto3state", BS_AUTO3STATE, 1, 2},
                      ClickCase{"auto3state_wraps", BS_AUTO3STATE, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// WS_GROUP starts a new group, so A and B form one and C begins the next.
TEST_F(ControlTest, AutoRadioClearsTheOthersOfItsGroupOnly) {
    HWND a = CreateWindow("BUTTON", "A", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 0, 80, 20, host_, 1,
                          kInstance, nullptr);
    HWND b = CreateWindow("BUTTON", "B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 30, 80, 20, host_, 2, kInstance,
                          nullptr);
    HWND c = CreateWindow("BUTTON", "C", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 60, 80, 20, host_, 3,
                          kInstance, nullptr);
    // Both start checked, which gives the click on B one choice to clear and one to leave alone.
    SendMessage(a, BM_SETCHECK, 1, 0);
    SendMessage(c, BM_SETCHECK, 1, 0);
    ClickIn(b);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1) << "another group keeps its choice";
}

TEST_F(ControlTest, ButtonStateBitsAndTwoStateBoxesRefuseIndeterminate) {
    HWND b = Make("BUTTON", BS_CHECKBOX);
    // 2 asks for the indeterminate state, which a two-state box stores as 1.
    SendMessage(b, BM_SETCHECK, 2, 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    SendMessage(b, BM_SETSTATE, 1, 0);
    // The mask 3 keeps the check bits. The check set above must survive the push, since the two
    // are separate parts of the state.
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & (BST_PUSHED | 3), BST_PUSHED | BST_CHECKED);
    SendMessage(b, BM_SETSTATE, 0, 0);
    EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    HWND g = Make("BUTTON", BS_GROUPBOX, "Group", 8);
    EXPECT_EQ(SendMessage(g, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // Turns the check box into a default push button; its dialog code must follow the new style.
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
}

TEST_F(ControlTest, SpaceClicksTheFocusedButton) {
    HWND b = Make("BUTTON", BS_AUTOCHECKBOX, "Box", 9);
    // Keys go to the window with the focus, so without this the space would not reach the button.
    SetFocus(b);
    win::test::PressKey(VK_SPACE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(Count(BN_CLICKED), 1);
}

TEST_F(ControlTest, OwnerDrawButtonAsksItsParentToDraw) {
    HWND b = Make("BUTTON", BS_OWNERDRAW, "", 10);
    // Paints at once instead of waiting for the message loop, so the parent's messages can be
    // counted on the next line.
    UpdateWindow(b);
    EXPECT_NE(std::count(OwnerMessages().begin(), OwnerMessages().end(), WM_DRAWITEM), 0);
}

TEST_F(ControlTest, PushButtonPaintsAGreyFaceInsideABlackOutline) {
    HWND b = Make("BUTTON", BS_PUSHBUTTON, "", 11, 80, 30);
    // The parent is painted first because the corner pixel, which the button leaves out, is
    // expected to show the window colour.
    UpdateWindow(host_);
    UpdateWindow(b);
    win::Surface shot = win::CaptureWindow(b);
    ASSERT_EQ(shot.width, 80);
    // (40, 15) is the middle of the 80 by 30 button, clear of any caption since the text is empty;
    // (40, 0) lies on the top edge.
    EXPECT_EQ(shot.At(40, 15), win::PixelFromColor(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(shot.At(40, 0), 0x000000u);
    EXPECT_EQ(shot.At(0, 0), win::PixelFromColor(GetSysColor(COLOR_WINDOW))) << "the corner is left out";
}

}  // namespace
