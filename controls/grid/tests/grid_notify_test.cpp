// The grid's one notifier: what a host without a callback gets, what reaches
// a host for the current cell, what a refusal keeps, and the last word of a
// grid being destroyed.
#include <algorithm>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "win/controls.h"

using namespace kvgridtest;

class GridNotify : public GridTest {
protected:
    RecordingHost host_;
};

TEST_F(GridNotify, WithoutACallbackEveryNotificationAnswersZero) {
    HWND grid = MakeGrid();
    KVGRIDDEF def = KvGridDefInitial();
    Define(grid, def, {Column("a"), Column("b")});
    // Nothing refuses: the current cell moves, the end is never learnt.
    KVGRIDCELL cell{};
    cell.row = 7;
    cell.col = 2;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell)), 1);
    EXPECT_EQ(SendMessage(grid, WM_KEYDOWN, 0x41, 1), 0);
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 2100000000);
}

TEST_F(GridNotify, RowAndColumnMinusOneReachTheHostAsTheCurrentCell) {
    HWND grid = MakeGrid();
    Define(grid, host_.Definition(), {Column("a"), Column("b"), Column("c")});
    KVGRIDCELL cell{};
    cell.row = 4;
    cell.col = 3;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell)), 1);
    host_.Clear();
    SendMessage(grid, WM_KEYDOWN, 0x41, 0x001E0001);
    SendMessage(grid, WM_SYSCHAR, 'x', 0x20000001);
    SendMessage(grid, WM_SETFOCUS, 0, 0);
    ASSERT_EQ(host_.Codes(), (std::vector<uint16_t>{KVGN_KEYDOWN, KVGN_CHAR, KVGN_SETFOCUS}));
    for (const Call& c : host_.calls) {
        EXPECT_EQ(c.row, 4);
        EXPECT_EQ(c.col, 3);
    }
    EXPECT_EQ(host_.calls[0].info.value, 0x41);
    EXPECT_EQ(host_.calls[0].info.value2, 0x001E0001);
    EXPECT_EQ(host_.calls[1].info.value, 'x');
}

TEST_F(GridNotify, ARefusalRestoresTheRecordButNotWhatTheHostWroteThroughIt) {
    HWND grid = MakeGrid();
    host_.rows = 10;
    Define(grid, host_.Definition(), {Column("a")});
    // The probe of ENDDEFINE went past the end: the host wrote its count
    // through +18 and refused, and the grid took the count.
    EXPECT_EQ(GetDef(grid).rowCount, 11);

    // A refused key: what the host wrote into the record is dropped...
    host_.onCall = [](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (c.code != KVGN_KEYDOWN) return std::nullopt;
        info->value = 0x55;
        info->reserved16 = 9;
        return static_cast<int16_t>(info->value2 == 1 ? -1 : 0);
    };
    host_.Clear();
    SendMessage(grid, WM_KEYDOWN, 0x41, 1);
    SendMessage(grid, WM_SETFOCUS, 0, 0);  // sends the record on without touching +18
    ASSERT_EQ(host_.calls.size(), 2u);
    EXPECT_EQ(host_.calls[1].info.value, 0x41);
    EXPECT_EQ(host_.calls[1].info.reserved16, 0);
    // ...and what an accepting host wrote stays.
    host_.Clear();
    SendMessage(grid, WM_KEYDOWN, 0x42, 2);
    SendMessage(grid, WM_SETFOCUS, 0, 0);
    ASSERT_EQ(host_.calls.size(), 2u);
    EXPECT_EQ(host_.calls[1].info.value, 0x55);
    EXPECT_EQ(host_.calls[1].info.reserved16, 9);
}

TEST_F(GridNotify, ARefusedCellChangeLeavesTheCurrentCell) {
    HWND grid = MakeGrid();
    Define(grid, host_.Definition(), {Column("a"), Column("b")});
    host_.Answer(KVGN_CELLCHANGING, -1);
    host_.Clear();
    KVGRIDCELL cell{};
    cell.row = 3;
    cell.col = 2;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell)), 0);
    EXPECT_EQ(host_.Codes(), std::vector<uint16_t>{KVGN_CELLCHANGING});
    KVGRIDCELL now{};
    // The current cell is still (1, 1): a move there changes nothing.
    host_.Clear();
    now.row = 1;
    now.col = 1;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&now)), 1);
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(GridNotify, DestroyingTheGridCallsTheHostOnceWithNoRecordAndThenNothing) {
    HWND grid = MakeGrid();
    Define(grid, host_.Definition(), {Column("a")});
    // An open edit holds the focus, so that its destruction moves the focus:
    // the host hears of the focus leaving, then of the end.
    SetFocus(grid);
    SendMessage(grid, WM_CHAR, '\r', 0);
    ASSERT_EQ(GetFocus(), GetDlgItem(grid, kGridEditLeft));
    host_.Clear();
    DestroyWindow(grid);
    // (The rows and cells asked to repaint the edited row come before.)
    std::vector<Call> told;
    for (const Call& call : host_.calls)
        if (call.code != KVGN_GETROW && call.code != KVGN_GETCELL) told.push_back(call);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].code, KVGN_KILLFOCUS);
    EXPECT_EQ(host_.calls.back().code, KVGN_DESTROY);
    const Call& c = told[1];
    EXPECT_EQ(c.code, KVGN_DESTROY);
    EXPECT_FALSE(c.hadRecord);
    EXPECT_EQ(c.row, -1);
    EXPECT_EQ(c.col, -1);
    EXPECT_EQ(c.window, grid);
}

TEST_F(GridNotify, EndDefineAsksTheProbeRowAndMovesOntoTheFirstCell) {
    HWND grid = MakeGrid(400, 300);
    Define(grid, host_.Definition(), {Column("a"), Column("b")});
    std::vector<int32_t> asked = host_.RowsAsked();
    ASSERT_FALSE(asked.empty());
    // The probe comes first: client height / row height + 2.
    EXPECT_EQ(asked.front(), 300 / 20 + 2);
    EXPECT_EQ(host_.Count(KVGN_CELLCHANGED), 1);
    const Call* changed = nullptr;
    for (const Call& c : host_.calls)
        if (c.code == KVGN_CELLCHANGED) changed = &c;
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->info.row1, 1);
    EXPECT_EQ(changed->info.col1, 1);
}

TEST_F(GridNotify, AClickOfThePushButtonIsReportedWithTheCurrentCell) {
    HWND grid = MakeGrid();
    Define(grid, host_.Definition(), {Column("a"), Column("b")});
    KVGRIDCELL to{};
    to.row = 3;
    to.col = 2;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to)), 1);
    HWND button = GetDlgItem(grid, kGridPushButton);
    KVGRIDCELL seen{};
    host_.onCall = [&](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (c.code == KVGN_COMMAND) seen = *reinterpret_cast<KVGRIDCELL*>(info->value);
        return std::nullopt;
    };
    host_.Clear();
    SendMessage(grid, WM_COMMAND, kGridPushButton, static_cast<LPARAM>(MAKELONG(button, BN_CLICKED)));
    // Another child's click, or another notification of the button, says nothing.
    SendMessage(grid, WM_COMMAND, kGridEditLeft, static_cast<LPARAM>(MAKELONG(button, BN_CLICKED)));
    SendMessage(grid, WM_COMMAND, kGridPushButton, static_cast<LPARAM>(MAKELONG(button, 5)));
    std::vector<uint16_t> codes = host_.Codes();
    codes.erase(std::remove(codes.begin(), codes.end(), KVGN_GETROW), codes.end());
    ASSERT_EQ(codes, std::vector<uint16_t>{KVGN_COMMAND});
    const Call& c = host_.calls.back();
    EXPECT_EQ(c.row, 3);
    EXPECT_EQ(c.col, 2);
    EXPECT_EQ(c.info.row1, 3);
    EXPECT_EQ(c.info.row2, 3);
    EXPECT_EQ(c.info.col1, 2);
    EXPECT_EQ(c.info.col2, 2);
    EXPECT_EQ(c.info.value2, 0);
    // The copy of the current cell comes with its geometry.
    EXPECT_EQ(seen.row, 3);
    EXPECT_EQ(seen.left, 60 + 60);
    EXPECT_EQ(seen.top, 22 + 40);
}
