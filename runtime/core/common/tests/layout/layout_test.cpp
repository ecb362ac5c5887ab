// Dialog control layout: anchors on a real dialog of the dialog manager,
// resized through the window system.
#include <gtest/gtest.h>

#include "kvcommon/layout_dialog.h"
#include "kvtest/env.h"
#include "win/dialogs.h"
#include "win/user.h"

namespace {

// Builds a dialog with one static control, attaches a CLayoutDialog to it and checks where the
// control lands when the client area changes. SetUp puts every test on the same start: a 400 x 300
// client area with the control at (100, 40, 180, 60). A test then attaches the layout and hands it
// its entries, and only after that resizes, because the starting sizes and the control's rectangle
// are recorded as the base for later growth. ControlRect reads the outcome back in client
// coordinates.
constexpr uint16_t kControl = 100;

class DialogLayout : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        win::UseDisplay(false);
        win::test::ResetWindowSystem();
        static const DLGITEMTEMPLATE items[] = {{"STATIC", "anchored", kControl, WS_VISIBLE, 10, 10, 40, 10}};
        static const DLGTEMPLATE tmpl{
            WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 0, 0, 200, 150, "Layout", nullptr, 0, items};
        dialog_ = CreateDialogIndirectParam(0, &tmpl, 0, &DialogProc, 0);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // both handles unchecked.
        ASSERT_NE(dialog_, 0);
        control_ = GetDlgItem(dialog_, kControl);
        ASSERT_NE(control_, 0);
        // A client area of exactly 400 x 300 with the control at (100, 40, 180, 60).
        SetClient(400, 300);
        // The call takes a width and a height: 100 + 80 gives the right edge 180, 40 + 20 the
        // bottom 60. It has to precede Attach and Init, or the layout would start from the
        // template's position.
        MoveWindow(control_, 100, 40, 80, 20, TRUE);
    }
    static BOOL DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    void TearDown() override {
        // Detaching comes first, while the dialog still exists; the member itself is destroyed
        // only after TearDown.
        layout_.Detach();
        win::test::ResetWindowSystem();
    }
    // MoveWindow takes the outer size, so the frame is added to the wanted client size. The frame
    // is the outer extent less the client extent; a client rectangle starts at 0, so its right and
    // bottom are already width and height. With an outer width of 410 around a client of 400,
    // asking for 500 would give 510.
    void SetClient(int width, int height) {
        RECT outer{}, client{};
        GetWindowRect(dialog_, &outer);
        GetClientRect(dialog_, &client);
        MoveWindow(dialog_, outer.left, outer.top, width + (outer.right - outer.left) - client.right,
                   height + (outer.bottom - outer.top) - client.bottom, TRUE);
    }
    // GetWindowRect answers in screen coordinates. Mapping both corners from the screen (window 0)
    // to the dialog makes the result independent of where the dialog stands.
    RECT ControlRect() {
        RECT rc{};
        GetWindowRect(control_, &rc);
        POINT p[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
        MapWindowPoints(0, dialog_, p, 2);
        return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
    }
    // Sets up a layout of a single entry whose mode is the anchor code. Attach must succeed before
    // Init is called, and Init reports 1 for an active layout.
    void Anchor(uint16_t code) {
        DlgLayoutEntry entry;
        entry.control = kControl;
        entry.mode = code;
        ASSERT_TRUE(layout_.Attach(dialog_));
        ASSERT_EQ(layout_.Init(&entry, 1), 1);
    }
    HWND dialog_ = 0, control_ = 0;
    CLayoutDialog layout_;
};

// The code goes into the entry's mode; width and height are the new client size, not the growth.
struct AnchorCase {
    uint16_t code;
    int width, height;
    RECT expected;  // the control, initially (100, 40, 180, 60)
};

class Anchors : public DialogLayout, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(Anchors, ControlsFollowTheGrowthOfTheClientArea) {
    const AnchorCase& c = GetParam();
    Anchor(c.code);
    // Resizing is all it takes: the layout reacts to the size message of the dialog, so no call to
    // it follows.
    SetClient(c.width, c.height);
    RECT rc = ControlRect();
    EXPECT_EQ(rc.left, c.expected.left) << c.code;
    EXPECT_EQ(rc.top, c.expected.top) << c.code;
    EXPECT_EQ(rc.right, c.expected.right) << c.code;
    EXPECT_EQ(rc.bottom, c.expected.bottom) << c.code;
}

// Code 13 scales the middle: 140 * 500 / 400 = 175, a shift of 35, so 100 becomes 135 and the
// width stays 80. Code 14 does the same downwards: 50 * 400 / 300 is 66 in whole numbers, a shift
// of 16, so 40 becomes 56. Code 22 at 500 x 400 moves left and top by half the growth (50) and
// right and bottom by all of it (100).
INSTANTIATE_TEST_SUITE_P(
    Codes, Anchors,
    ::testing::Values(
        // 400 wide to 500: the right edge moves 100, the centre 50.
        AnchorCase{8, 500, 300, {200, 40, 280, 60}}, AnchorCase{12, 500, 300, {150, 40, 230, 60}},
        AnchorCase{19, 500, 300, {100, 40, 230, 60}},
        // 300 high to 400.
        AnchorCase{9, 400, 400, {100, 140, 180, 160}}, AnchorCase{10, 500, 400, {200, 140, 280, 160}},
        AnchorCase{11, 400, 400, {100, 90, 180, 110}},
        // In proportion: the control's own middle (140 across, 50 down) grows by a quarter or a third.
        AnchorCase{13, 500, 300, {135, 40, 215, 60}}, AnchorCase{14, 400, 400, {100, 56, 180, 76}},
        // Half the growth in both directions, then with the sides.
        AnchorCase{19, 500, 400, {100, 40, 230, 110}}, AnchorCase{25, 500, 400, {100, 40, 280, 160}},
        AnchorCase{22, 500, 400, {150, 90, 280, 160}}, AnchorCase{24, 500, 400, {100, 90, 280, 160}},
        // Smaller than at the start: everything stays.
        AnchorCase{10, 300, 200, {100, 40, 180, 60}}, AnchorCase{22, 350, 250, {100, 40, 180, 60}}));

// One anchor code turns into several entries for the same control, next to each other and each
// holding the starting rectangle. The middle of entry 0 is half the client width (400 / 2), that
// of entry 1 half the height (300 / 2), while entry 3 holds the full height of 300.
TEST_F(DialogLayout, AnchorCode22ExpandsIntoFourAdjacentEntries) {
    Anchor(22);
    const DlgLayout& layout = layout_.Layout();
    ASSERT_EQ(layout.count, 4);
    const uint16_t modes[] = {0, 4, 2, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.entries[i].control, kControl);
        EXPECT_EQ(layout.entries[i].mode, modes[i]);
        EXPECT_EQ(layout.entries[i].rect[0], 100);
        EXPECT_EQ(layout.entries[i].rect[3], 60);
    }
    EXPECT_EQ(layout.entries[0].middle, 200);
    EXPECT_EQ(layout.entries[0].horizontal, 1);
    EXPECT_EQ(layout.entries[1].middle, 150);
    EXPECT_EQ(layout.entries[1].horizontal, 0);
    EXPECT_EQ(layout.entries[3].middle, 300);
    EXPECT_EQ(layout.initialWidth, 400);
    EXPECT_EQ(layout.initialHeight, 300);
}

TEST_F(DialogLayout, MinimisingChangesNothing) {
    Anchor(8);
    // The message is sent by hand with the width in the low word and the height in the high word.
    // Both messages carry the same size, so only the kind of sizing can explain why the first is
    // ignored and the second moves the control by 100.
    SendMessage(dialog_, WM_SIZE, SIZE_MINIMIZED, MAKELONG(500, 300));
    EXPECT_EQ(ControlRect().left, 100);
    SendMessage(dialog_, WM_SIZE, SIZE_MAXIMIZED, MAKELONG(500, 300));
    EXPECT_EQ(ControlRect().left, 200);
}

TEST_F(DialogLayout, CountsOutsideOneTo99LeaveTheLayoutInactive) {
    ASSERT_TRUE(layout_.Attach(dialog_));
    std::vector<DlgLayoutEntry> entries(100);
    for (auto& e : entries) {
        e.control = kControl;
        e.mode = 8;
    }
    // Both refused counts return 0 and leave the layout inactive, so the later resize to 500 does
    // not move the control.
    EXPECT_EQ(layout_.Init(entries.data(), 100), 0);
    EXPECT_EQ(layout_.Init(entries.data(), 0), 0);
    EXPECT_EQ(layout_.Layout().active, 0);
    SetClient(500, 300);
    EXPECT_EQ(ControlRect().left, 100);
}

TEST_F(DialogLayout, ExpansionStopsAtOneHundredEntries) {
    ASSERT_TRUE(layout_.Attach(dialog_));
    std::vector<DlgLayoutEntry> entries(99);
    for (auto& e : entries) {
        e.control = kControl;
        e.mode = 22;
    }
    // 99 is the highest count accepted, yet code 22 needs four entries each, 396 in all. Expansion
    // stops when the table holds 100, and Init still reports success.
    EXPECT_EQ(layout_.Init(entries.data(), 99), 1);
    EXPECT_EQ(layout_.Layout().count, 100);
}

TEST_F(DialogLayout, MoveModesWorkAsGivenWithoutAnAnchor) {
    DlgLayoutEntry entry;
    entry.control = kControl;
    // A plain mode needs its edges named, unlike an anchor code. The right edge grows by 600 - 400
    // = 200, which takes the left side from 100 to 300.
    entry.mode = 0;            // move horizontally
    entry.edgeA = kEdgeRight;  // by the growth of the client's right edge
    entry.edgeB = kEdgeRight;
    ASSERT_TRUE(layout_.Attach(dialog_));
    ASSERT_EQ(layout_.Init(&entry, 1), 1);
    SetClient(600, 300);
    EXPECT_EQ(ControlRect().left, 300);
}

}  // namespace
