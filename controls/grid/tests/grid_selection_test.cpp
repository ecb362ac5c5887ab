// The current cell and the selection: the notifications of a move with the
// host's veto and redirect, whole rows and columns, the stored ranges of a
// multiple selection, and the block carried through layout changes.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "win/gdi.h"

using namespace kvgridtest;

namespace {

// Each test builds a grid whose callbacks land in one recording host, drives it with messages, and
// compares what the host heard with what the grid reports afterwards. Make defines the window,
// MoveTo and Select change its state, and Current and Block read that state back. A first corner
// of 0, 0 in a selection stands for the current cell, so tests relying on it place the cell first.
// The host keeps its calls until cleared, so a test that checks notifications clears it just
// before the step it measures. MoveCodes filters that record down to the codes listed here.
const std::set<uint16_t> kMoveCodes{KVGN_ENTERNEWROW, KVGN_CELLCHANGING, KVGN_CELLCHANGED, KVGN_ROWCHANGING,
                                    KVGN_SELCHANGED};

// The command travels as a character code in value2: ')' selects, '*' takes a range away and '+'
// clears. A last row of 0 means whole columns, a last column of 0 whole rows.
KVGRIDINFO Range(int32_t r1, int32_t c1, int32_t r2, int32_t c2, char command) {
    KVGRIDINFO i{};
    i.row1 = r1, i.col1 = c1, i.row2 = r2, i.col2 = c2, i.value2 = command;
    return i;
}

}  // namespace

class GridSelection : public GridTest {
protected:
    // With the default 10 host rows the grid counts 11, because the empty new row is numbered
    // after the host's rows. Columns are numbered from 1 in the order they are pushed here.
    HWND Make(uint32_t style = KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT, int rows = 10, int cols = 8) {
        host_.rows = rows;
        HWND grid = MakeGrid(500, 300);
        std::vector<KVGRIDCOLUMN> c;
        for (int i = 0; i < cols; ++i) c.push_back(Column("C" + std::to_string(i + 1)));
        Define(grid, host_.Definition(style), c);
        return grid;
    }
    // Answers 1 when the move goes through, even if the host sends it to another row, and 0 when
    // the host refuses it.
    LRESULT MoveTo(HWND grid, int32_t row, int32_t col) {
        KVGRIDCELL c{};
        c.row = row;
        c.col = col;
        return SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&c));
    }
    KVGRIDCELL Current(HWND grid) {
        KVGRIDCELL c{};
        SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&c));
        return c;
    }
    // Taking the record by value gives the grid a private copy to work on, so the caller's record
    // stays as it was.
    LRESULT Select(HWND grid, KVGRIDINFO i) {
        return SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SELECT, reinterpret_cast<LPARAM>(&i));
    }
    // The block: first row, first column, last row, last column, kind; kind 0 when none.
    std::vector<int32_t> Block(HWND grid) {
        KVGRIDINFO i{};
        // An answer of 0 means nothing is selected; the record is then not looked at.
        if (!SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_SELECTION, reinterpret_cast<LPARAM>(&i))) return {0};
        return {i.row1, i.col1, i.row2, i.col2, static_cast<int32_t>(i.value2)};
    }
    // Keeps the order and the repeats of the calls, so an expected list checks the sequence and
    // also that no code came twice. Other calls, such as those made by painting, are dropped.
    std::vector<uint16_t> MoveCodes() const {
        std::vector<uint16_t> out;
        for (uint16_t c : host_.Codes())
            if (kMoveCodes.count(c)) out.push_back(c);
        return out;
    }
    // Shared by all grids a test makes, so recorded calls and onCall carry over from one grid to
    // the next until they are reset.
    RecordingHost host_;
};

TEST_F(GridSelection, MovingOntoTheVisibleCurrentCellSendsNothing) {
    HWND grid = Make();
    ASSERT_EQ(MoveTo(grid, 2, 3), 1);
    // The first move sends notifications of its own; without this they would count against the
    // second one.
    host_.Clear();
    EXPECT_EQ(MoveTo(grid, 2, 3), 1);
    EXPECT_TRUE(host_.calls.empty());
}

TEST_F(GridSelection, EnteringTheNewRowAsksThenDeclines) {
    HWND grid = Make();
    ASSERT_EQ(GetDef(grid).rowCount, 11);
    host_.Clear();
    EXPECT_EQ(MoveTo(grid, 11, 2), 1);
    // Both questions come before the reports of the change, and the new row is announced last,
    // after the cell has been reported as changed.
    EXPECT_EQ(MoveCodes(), (std::vector<uint16_t>{KVGN_CELLCHANGING, KVGN_ROWCHANGING, KVGN_SELCHANGED,
                                                  KVGN_CELLCHANGED, KVGN_ENTERNEWROW}));
    // The default answer -1 starts no new row.
    EXPECT_EQ(Current(grid).row, 11);
    EXPECT_EQ(GetDef(grid).rowCount, 11);
    // The records: old and new cell, and the new row's cell for the host to fill.
    const std::vector<uint16_t> codes = host_.Codes();
    // The position found in the list of codes is used as an index into calls, which relies on the
    // two running in parallel.
    const Call& changing =
        host_.calls[std::distance(codes.begin(), std::find(codes.begin(), codes.end(), KVGN_CELLCHANGING))];
    // In this record row1 is the row being left, here the starting row 1, while row2 and col2 are
    // the destination.
    EXPECT_EQ(changing.info.row1, 1);
    EXPECT_EQ(changing.info.row2, 11);
    EXPECT_EQ(changing.info.col2, 2);
    const Call& entered = host_.calls.back().code == KVGN_ENTERNEWROW ? host_.calls.back() : host_.calls.front();
    ASSERT_EQ(entered.code, KVGN_ENTERNEWROW);
    EXPECT_EQ(entered.row, 11);
    EXPECT_EQ(entered.col, 2);
    EXPECT_NE(entered.info.value, 0);
}

TEST_F(GridSelection, AHostRedirectsTheMove) {
    HWND grid = Make();
    // The answer stays at its default; the redirect works only by writing the destination into the
    // record, which the grid reads after the call. Row 3 is asked for, 7 is written, and column 2
    // is kept.
    host_.onCall = [](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (c.code == KVGN_CELLCHANGING) info->row2 = 7;
        return std::nullopt;
    };
    EXPECT_EQ(MoveTo(grid, 3, 2), 1);
    EXPECT_EQ(Current(grid).row, 7);
    EXPECT_EQ(Current(grid).col, 2);
    // A redirect outside the counts is ignored.
    host_.onCall = [](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
        // The grid has 11 rows, so 500 is no row of it and the move goes to the row first asked
        // for, 4, not to the nearest valid one.
        if (c.code == KVGN_CELLCHANGING) info->row2 = 500;
        return std::nullopt;
    };
    EXPECT_EQ(MoveTo(grid, 4, 2), 1);
    EXPECT_EQ(Current(grid).row, 4);
}

TEST_F(GridSelection, ARefusalLeavesTheCellAndTheRecord) {
    // Either question can stop the move. Each pass starts with no onCall set, so the move to (2,
    // 2) that prepares it is not refused.
    for (uint16_t refused : {KVGN_CELLCHANGING, KVGN_ROWCHANGING}) {
        SCOPED_TRACE(refused);
        HWND grid = Make();
        ASSERT_EQ(MoveTo(grid, 2, 2), 1);
        // A key leaves its code at +18 of the grid's record.
        SendMessage(grid, WM_KEYDOWN, 0x41, 1);
        host_.onCall = [refused](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
            // Other codes get their usual answer, so when the row question is the refused one, the
            // cell question before it still passes.
            if (c.code != refused) return std::nullopt;
            // The host scribbles over the record before refusing. If the grid handed out its own
            // record without restoring it, 0x99 would show up in the focus notification below
            // instead of 0x41.
            info->value = 0x99;
            info->row1 = 77;
            return static_cast<int16_t>(-1);
        };
        host_.Clear();
        // The move changes the row as well as the column; within one row there would be no row
        // change to refuse.
        EXPECT_EQ(MoveTo(grid, 5, 4), 0);
        host_.onCall = nullptr;
        // The focus notification sends +18 on untouched: it is the key's.
        host_.Clear();
        SendMessage(grid, WM_SETFOCUS, 0, 0);
        ASSERT_EQ(host_.Codes(), std::vector<uint16_t>{KVGN_SETFOCUS});
        EXPECT_EQ(host_.calls[0].info.value, 0x41);
        EXPECT_EQ(Current(grid).row, 2);
        EXPECT_EQ(Current(grid).col, 2);
        DestroyWindow(grid);
    }
}

// Rows 3 to 5 go while the current cell is (4, 3), so the cell lands on row 3, the first row after
// the gap, and keeps its column. The 11 rows become 8. No question is sent, only reports, so the
// host cannot veto this move.
TEST_F(GridSelection, DeletingTheCurrentRowReentersACellWithTheNotifications) {
    HWND grid = Make();
    ASSERT_EQ(MoveTo(grid, 4, 3), 1);
    host_.Clear();
    KVGRIDINFO del{};
    del.row1 = 3;
    del.row2 = 5;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_DELETEROWS, 0, reinterpret_cast<LPARAM>(&del)), 1);
    EXPECT_EQ(MoveCodes(), (std::vector<uint16_t>{KVGN_SELCHANGED, KVGN_CELLCHANGED}));
    EXPECT_EQ(Current(grid).row, 3);
    EXPECT_EQ(Current(grid).col, 3);
    const Call* changed = nullptr;
    for (const Call& c : host_.calls)
        if (c.code == KVGN_CELLCHANGED) changed = &c;
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->info.row1, 3);
    // The cell that was left no longer exists, so its place in the record holds the no-cell value,
    // while row1 names the cell entered.
    EXPECT_EQ(changed->info.row2, kGridNoCell);
    EXPECT_EQ(GetDef(grid).rowCount, 8);
}

TEST_F(GridSelection, HeaderSelectionsGiveWholeColumnsRowsOrEverything) {
    HWND grid = Make();
    ASSERT_EQ(MoveTo(grid, 2, 2), 1);
    // Every case extends from the current cell (2, 2). Clicking column header 3 gives columns 2 to
    // 3 from header row 0 down to row 10; row header 4 gives rows 2 to 4 from header column 0 to
    // column 8; the corner takes both.
    const struct {
        int32_t row, col;
        std::vector<int32_t> block;
    } cases[] = {
        {0, 3, {0, 2, 10, 3, kGridSelColumns}},  // the new row left out
        {4, 0, {2, 0, 4, 8, kGridSelRows}},
        {0, 0, {0, 0, 10, 8, kGridSelAll}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        // Clears the block of the case before, so that the next one starts from the current cell
        // again.
        ASSERT_EQ(Select(grid, Range(0, 0, 0, 0, '+')), 1);
        EXPECT_EQ(Select(grid, Range(0, 0, c.row, c.col, ')')), 1);
        EXPECT_EQ(Block(grid), c.block);
    }
}

// Without KVGS_EXTENDSEL the current column 2 is no anchor: selecting column 4 gives 4 to 4, not 2
// to 4, and takes the current cell along to column 4.
TEST_F(GridSelection, WithoutExtendingAWholeColumnSelectionKeepsOneColumn) {
    HWND grid = Make(KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT);
    ASSERT_EQ(MoveTo(grid, 1, 2), 1);
    EXPECT_EQ(Select(grid, Range(0, 0, 0, 4, ')')), 1);
    EXPECT_EQ(Block(grid), (std::vector<int32_t>{0, 4, 10, 4, kGridSelColumns}));
    EXPECT_EQ(Current(grid).col, 4);
    // A range of two whole columns is refused outright.
    EXPECT_EQ(Select(grid, Range(0, 2, 0, 3, ')')), 0);
}

TEST_F(GridSelection, ColumnRangesMergeAndSplit) {
    HWND grid = Make(KVGS_MULTISEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT);
    ASSERT_EQ(Select(grid, Range(0, 2, 0, 3, ')')), 1);
    ASSERT_EQ(Select(grid, Range(0, 5, 0, 6, ')')), 1);
    // Column 4 closes the gap between 2 to 3 and 5 to 6, so three selections end up stored as the
    // single range 2 to 6.
    ASSERT_EQ(Select(grid, Range(0, 4, 0, 4, ')')), 1);
    auto ranges = [&] {
        std::vector<std::pair<int32_t, int32_t>> out;
        const LRESULT n = SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_SELCOUNT, 0);
        for (int32_t i = 1; i <= n; ++i) {
            KVGRIDINFO r{};
            // value2 is used both ways: it carries the range number in, counted from 1, and the
            // kind of the range out. It must be set again for each query.
            r.value2 = i;
            EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_SELRANGE, reinterpret_cast<LPARAM>(&r)), 1);
            EXPECT_EQ(r.value2, kGridSelColumns);
            out.emplace_back(r.col1, r.col2);
        }
        return out;
    };
    EXPECT_EQ(ranges(), (std::vector<std::pair<int32_t, int32_t>>{{2, 6}}));
    host_.Clear();
    // Taking 3 to 4 out of the middle of 2 to 6 leaves a piece on either side, 2 alone and 5 to 6,
    // yet the host is told once.
    ASSERT_EQ(Select(grid, Range(0, 3, 0, 4, '*')), 1);
    EXPECT_EQ(ranges(), (std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {5, 6}}));
    ASSERT_EQ(host_.Count(KVGN_RANGEREMOVED), 1);
    EXPECT_EQ(host_.calls.back().info.value2, kGridSelColumns);
    KVGRIDINFO past{};
    // Only two ranges are left, so number 4 is past the end.
    past.value2 = 4;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_SELRANGE, reinterpret_cast<LPARAM>(&past)), 0);
}

TEST_F(GridSelection, CommandsOutsideTheirRecordsOrCountsAnswerZero) {
    HWND grid = Make();
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SELECT, 0), 0);
    // Column 9 is one past the 8 columns. The whole command is refused rather than cut to fit, as
    // the empty block below confirms.
    EXPECT_EQ(Select(grid, Range(1, 1, 2, 9, ')')), 0);
    EXPECT_EQ(Select(grid, Range(1, 1, 2, 2, '?')), 0);
    EXPECT_EQ(Block(grid), std::vector<int32_t>{0});
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_SELCOUNT, 0), 0);
}

TEST_F(GridSelection, LayoutChangesCarryTheBlock) {
    const struct {
        const char* name;
        UINT msg;
        // An insertion uses first alone, as the new column's position. Deletions use first to
        // last, and moves also use target, the column before which the moved ones are placed.
        int32_t first, last, target;
        // The block starts as rows 2 to 4, columns 3 to 5. Moving it before column 8 lets columns
        // 6 and 7 slide to 3 and 4, which puts it at 5 to 7. Moving column 1 there instead leaves
        // the block's numbers at 3 to 5.
        std::vector<int32_t> block;
    } cases[] = {
        {"insert before", KVGRIDMSG_INSERTCOLUMN, 2, 0, 0, {2, 4, 4, 6, kGridSelBlock}},
        {"insert inside", KVGRIDMSG_INSERTCOLUMN, 4, 0, 0, {2, 3, 4, 6, kGridSelBlock}},
        {"insert after", KVGRIDMSG_INSERTCOLUMN, 7, 0, 0, {2, 3, 4, 5, kGridSelBlock}},
        {"delete before", KVGRIDMSG_DELETECOLUMNS, 1, 1, 0, {2, 2, 4, 4, kGridSelBlock}},
        {"delete all of it", KVGRIDMSG_DELETECOLUMNS, 3, 5, 0, {0}},
        {"delete inside", KVGRIDMSG_DELETECOLUMNS, 4, 4, 0, {2, 3, 4, 4, kGridSelBlock}},
        {"delete after", KVGRIDMSG_DELETECOLUMNS, 6, 7, 0, {2, 3, 4, 5, kGridSelBlock}},
        {"move the block", KVGRIDMSG_MOVECOLUMNS, 3, 5, 8, {2, 5, 4, 7, kGridSelBlock}},
        {"move another column", KVGRIDMSG_MOVECOLUMNS, 1, 1, 8, {2, 3, 4, 5, kGridSelBlock}},
        {"delete a row before", KVGRIDMSG_DELETEROWS, 1, 1, 0, {1, 3, 3, 5, kGridSelBlock}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh grid for each case, because the layout change of one would shift the columns of
        // the next.
        HWND grid = Make();
        ASSERT_EQ(MoveTo(grid, 2, 3), 1);
        ASSERT_EQ(Select(grid, Range(0, 0, 4, 5, ')')), 1);
        ASSERT_EQ(Block(grid), (std::vector<int32_t>{2, 3, 4, 5, kGridSelBlock}));
        // An insertion takes a column record with its position inside; the other messages take a
        // range record.
        if (c.msg == KVGRIDMSG_INSERTCOLUMN) {
            KVGRIDCOLUMN col = Column("new", c.first);
            ASSERT_EQ(SendMessage(grid, c.msg, 0, reinterpret_cast<LPARAM>(&col)), 1);
        } else {
            KVGRIDINFO i{};
            if (c.msg == KVGRIDMSG_DELETEROWS)
                i.row1 = c.first, i.row2 = c.last;
            else
                i.col1 = c.first, i.col2 = c.last;
            i.value2 = c.target;
            ASSERT_EQ(SendMessage(grid, c.msg, 0, reinterpret_cast<LPARAM>(&i)), 1);
        }
        EXPECT_EQ(Block(grid), c.block);
        DestroyWindow(grid);
    }
}

TEST_F(GridSelection, GrowingABlockByOneRowRepaintsOnlyThatRow) {
    HWND grid = Make();
    ASSERT_EQ(MoveTo(grid, 2, 2), 1);
    ASSERT_EQ(Select(grid, Range(0, 0, 3, 3, ')')), 1);
    win::test::PumpUntilIdle();
    // Nothing may be waiting to be painted here, or the cells asked for below would include more
    // than the block's growth.
    ValidateRect(grid, nullptr);
    host_.Clear();
    // A block of cells is repainted at once: the cells asked are those of the
    // update region, only the new row's band.
    ASSERT_EQ(Select(grid, Range(0, 0, 4, 3, ')')), 1);
    // The block grows from rows 2 to 3 to rows 2 to 4 over columns 2 to 3, so just the two cells
    // of row 4 are new.
    EXPECT_EQ(host_.CellsAsked(), (std::vector<std::pair<int32_t, int32_t>>{{4, 2}, {4, 3}}));
    RECT left{};
    EXPECT_FALSE(GetUpdateRect(grid, &left, FALSE));
}
