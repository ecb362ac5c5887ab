// Scrolling over hosts of unknown length: the end learnt from a short host at
// once and from a long one lazily, the 16-bit bars, the bar codes, and
// scrolling to a cell.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "win/gdi.h"

using namespace kvgridtest;

namespace {

constexpr DWORD kBars = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL;

// The result of the message is dropped here, so a caller that must tell a known block from an
// unknown one sends KVGRIDGET_VISIBLE itself.
KVGRIDVISIBLE Visible(HWND grid) {
    KVGRIDVISIBLE v{};
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&v));
    return v;
}

int ClientHeight(HWND grid) {
    RECT rc;
    GetClientRect(grid, &rc);
    return rc.bottom;
}

std::pair<int, int> Range(HWND grid, int bar) {
    // Starting from -1 keeps a call that wrote nothing from passing for the empty range 0..0.
    int lo = -1, hi = -1;
    GetScrollRange(grid, bar, &lo, &hi);
    return {lo, hi};
}

}  // namespace

class GridScroll : public GridTest {
protected:
    std::vector<KVGRIDCOLUMN> Columns(int n) {
        std::vector<KVGRIDCOLUMN> cols;
        for (int i = 0; i < n; ++i) cols.push_back(Column("C" + std::to_string(i + 1)));
        return cols;
    }
    // The probe once and first; any other row asked is one the grid shows.
    void ExpectProbeAndShownRows(HWND grid, int32_t probe) {
        std::vector<int32_t> asked = host_.RowsAsked();
        // A failed ASSERT leaves only this helper, not the calling test; it also guards the
        // front() below.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), probe);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), probe), 1);
        const KVGRIDVISIBLE v = Visible(grid);
        for (size_t i = 1; i < asked.size(); ++i)
            EXPECT_TRUE(asked[i] >= v.firstRow && asked[i] <= v.lastRow) << asked[i];
    }
    RecordingHost host_;
};

TEST_F(GridScroll, AShortHostsEndIsLearntAtOnce) {
    host_.rows = 10;
    HWND grid = MakeGrid(300, 260, kBars);
    // The probe is the number of 20-high rows in the client plus two: a client 180 high gives 180
    // / 20 + 2 = 11, just past the ten data rows, so the first request already runs into the end.
    const int probe = ClientHeight(grid) / 20 + 2;
    ASSERT_GT(probe, 10);  // at least nine rows high
    Define(grid, host_.Definition(), Columns(3));
    ExpectProbeAndShownRows(grid, probe);
    EXPECT_EQ(GetDef(grid).rowCount, 11);
    // Ten data rows and the new row: first visible rows 1 to 11.
    EXPECT_EQ(Range(grid, SB_VERT), std::make_pair(0, 10));
    // Bar positions count from 0 and rows from 1, so position 0 means that row 1 is the first one
    // shown.
    EXPECT_EQ(GetScrollPos(grid, SB_VERT), 0);
}

TEST_F(GridScroll, AFullPageEndsWithTheLastRowAtTheBottom) {
    host_.rows = 10;
    HWND grid = MakeGrid(300, 200, kBars);
    // The inner Definition() supplies the default style, so KVGS_FULLPAGE is added to it and does
    // not replace it.
    Define(grid, host_.Definition(host_.Definition().style | KVGS_FULLPAGE), Columns(3));
    for (int height : {200, 150, 120}) {
        SCOPED_TRACE(height);
        MoveWindow(grid, 10, 10, 300, height, TRUE);
        SendMessage(grid, WM_VSCROLL, SB_BOTTOM, 0);
        KVGRIDVISIBLE v = Visible(grid);
        EXPECT_EQ(v.lastRow, 11);
        // No room below the last row for one more.
        EXPECT_GT(v.bottom + 1 + 20, ClientHeight(grid));
        // The range ends at the first row of the last full page, not at the last row: with rows 5
        // to 11 shown it ends at 4, where a grid without KVGS_FULLPAGE would end at 10. Each new
        // height therefore needs a new range.
        EXPECT_EQ(Range(grid, SB_VERT).second, v.firstRow - 1);
    }
}

TEST_F(GridScroll, ALongHostsEndIsLearntLazily) {
    host_.rows = 100000;
    HWND grid = MakeGrid(400, 300, kBars);
    const int probe = ClientHeight(grid) / 20 + 2;
    Define(grid, host_.Definition(), Columns(4));
    ExpectProbeAndShownRows(grid, probe);
    // 500 is a provisional count. The probe row exists, which shows only that the host is longer
    // than one page.
    EXPECT_EQ(GetDef(grid).rowCount, 500);

    host_.Clear();
    KVGRIDINFO to{};
    to.row1 = 400;
    to.col1 = 1;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&to)), 1);
    // 400 / 0.65 is 615.4, cut to 615. This one request proves that row 615 exists, and it becomes
    // the new provisional count. The rows of the page now starting at 400 are not asked during the
    // scroll itself.
    EXPECT_EQ(host_.RowsAsked(), std::vector<int32_t>{615});
    EXPECT_EQ(GetDef(grid).rowCount, 615);
    EXPECT_EQ(Visible(grid).firstRow, 400);

    // Dragging the thumb asks nothing; its release at the bottom fetches to the end.
    host_.Clear();
    // Cleared so that a wait cursor found later can only come from the steps below.
    win::test::ClearCursorHistory();
    int lo = 0, hi = 0;
    GetScrollRange(grid, SB_VERT, &lo, &hi);
    // The code travels alone in wParam and the position in lParam. With a range ending at 614 the
    // positions are 307, 383, 459, 535 and 611; the range must reach at least 8, or the step would
    // be 0 and the loop would not end.
    for (int pos = hi / 2; pos <= hi; pos += hi / 8) SendMessage(grid, WM_VSCROLL, SB_THUMBTRACK, pos);
    EXPECT_TRUE(host_.RowsAsked().empty());
    EXPECT_EQ(Visible(grid).firstRow, 400);
    SendMessage(grid, WM_VSCROLL, SB_THUMBPOSITION, hi);
    // One request for a row far beyond the data is enough to learn the true end: 100000 data rows
    // and the new row.
    EXPECT_EQ(host_.RowsAsked(), std::vector<int32_t>{2100000000});
    EXPECT_EQ(GetDef(grid).rowCount, 100001);
    std::vector<HCURSOR> cursors = win::test::CursorHistory();
    EXPECT_TRUE(
        std::any_of(cursors.begin(), cursors.end(), [](HCURSOR c) { return win::CursorName(c) == "IDC_WAIT"; }));

    // The bar stays within 16 bits; a thumb at mid-range shows the row the
    // scale gives.
    GetScrollRange(grid, SB_VERT, &lo, &hi);
    EXPECT_LE(hi, 30000);
    EXPECT_GT(hi, 29000);
    host_.Clear();
    SendMessage(grid, WM_VSCROLL, SB_THUMBPOSITION, 15000);
    // 100000 is the last zero-based position of the 100001 rows, scaled onto 30000 bar units, or
    // 0.3 units a row. A thumb at 15000 thus stands for position 50000, which is row 50001.
    const int expected = static_cast<int>(15000 / (30000.0 / 100000)) + 1;
    EXPECT_EQ(Visible(grid).firstRow, expected);
    EXPECT_TRUE(host_.RowsAsked().empty());
}

TEST_F(GridScroll, NoRowIsAskedThatIsNeitherShownNorAProbe) {
    host_.rows = 100000;
    host_.rowHeight = 20;
    HWND grid = MakeGrid(400, 300, kBars);
    std::set<int32_t> probes{ClientHeight(grid) / 20 + 2, 2100000000};
    // Heights come from the host: every shown row is asked.
    Define(grid, host_.Definition(KVGS_EXTENDSEL | KVGS_ROWNUMBERS), Columns(4));
    // Shown: on screen before or after the step (the partly visible row too).
    KVGRIDVISIBLE before{};
    // Judges the requests made since the previous call, then clears them and keeps the present
    // block for the next step. It has to follow every scroll directly, or the requests of two
    // steps would be held against the wrong blocks.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        KVGRIDVISIBLE v = Visible(grid);
        for (int32_t r : host_.RowsAsked()) {
            const bool shown =
                (r >= v.firstRow && r <= v.lastRow + 1) || (r >= before.firstRow && r <= before.lastRow + 1);
            EXPECT_TRUE(shown || probes.count(r)) << "row " << r;
        }
        host_.Clear();
        before = v;
    };
    check("define");
    SendMessage(grid, WM_VSCROLL, SB_LINEDOWN, 0);
    check("line down");
    SendMessage(grid, WM_VSCROLL, SB_PAGEDOWN, 0);
    check("page down");
    KVGRIDINFO to{};
    to.row1 = 300;
    to.col1 = 1;
    // The scroll to row 300 may probe 300 / 0.65 = 461.5, cut to 461. That row is far below the
    // page shown, so it has to be in the set before the check.
    probes.insert(static_cast<int32_t>(300 / 0.65));
    SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&to));
    check("scroll position");
    SendMessage(grid, WM_VSCROLL, SB_BOTTOM, 0);
    check("bottom");
    EXPECT_EQ(GetDef(grid).rowCount, 100001);
}

TEST_F(GridScroll, BarCodesMoveByTheirSteps) {
    host_.rows = 1000;
    HWND grid = MakeGrid(400, 300, kBars);
    Define(grid, host_.Definition(), Columns(4));
    // Asking for the row count makes the grid find its end now. With the range final at 0..1000,
    // position p stands for row p + 1 in all the cases below.
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 1001);
    const int fullRows = Visible(grid).lastRow - Visible(grid).firstRow + 1;
    // Both from and to are zero-based bar positions. Page up goes back ten, while page down
    // advances by the full rows on screen; both stop at the ends, as 4 to 0 and 995 to 1000 show.
    const struct {
        int from;
        WPARAM code;
        int to;
    } cases[] = {
        {5, SB_LINEUP, 4},
        {0, SB_LINEUP, 0},
        {5, SB_LINEDOWN, 6},
        {1000, SB_LINEDOWN, 1000},
        {30, SB_PAGEUP, 20},
        {4, SB_PAGEUP, 0},
        {30, SB_PAGEDOWN, 30 + fullRows},
        {995, SB_PAGEDOWN, 1000},
        {30, SB_TOP, 0},
        {30, SB_BOTTOM, 1000},
        {30, SB_THUMBTRACK, 30},
        {30, SB_ENDSCROLL, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " code " << c.code);
        KVGRIDINFO to{};
        to.row1 = c.from + 1;
        to.col1 = 1;
        SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&to));
        // Checked first, so that a wrong starting point is not taken for a wrong step.
        ASSERT_EQ(GetScrollPos(grid, SB_VERT), c.from);
        // Every code gets the position 77, and none may use it: even SB_THUMBTRACK stays at 30.
        SendMessage(grid, WM_VSCROLL, c.code, 77);
        EXPECT_EQ(GetScrollPos(grid, SB_VERT), c.to);
        EXPECT_EQ(Visible(grid).firstRow, c.to + 1);
    }
}

TEST_F(GridScroll, AClientTooSmallForTheBarsShowsNone) {
    // Less than a bar's width each way.
    const int small = GetSystemMetrics(SM_CXVSCROLL) - 2;
    HWND grid = MakeGrid(small, small, kBars);
    Define(grid, host_.Definition(), Columns(4));
    // The grid takes away the style bits it was created with, and a bar that is not shown has an
    // empty range.
    EXPECT_EQ(StyleOf(grid) & (WS_VSCROLL | WS_HSCROLL), 0u);
    EXPECT_EQ(Range(grid, SB_VERT), std::make_pair(0, 0));
    EXPECT_EQ(Range(grid, SB_HORZ), std::make_pair(0, 0));
    // Grown, it shows them again.
    MoveWindow(grid, 10, 10, 300, 200, TRUE);
    EXPECT_EQ(StyleOf(grid) & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL | WS_HSCROLL);
}

// A 400 x 300 client: header 22 high, rows 20; row header 60 wide, columns 60.
// Two fixed rows and one fixed column: rows 3..13 and columns 2..5 fill it.
class GridScrollTo : public GridScroll {
protected:
    void SetUp() override {
        GridScroll::SetUp();
        host_.rows = 1000;
        grid_ = MakeGrid(400, 300);
        KVGRIDDEF def = host_.Definition();
        // Below the header and two fixed rows 300 - 22 - 40 = 238 remain, room for 11 full rows.
        // Right of the row header and the fixed column 400 - 60 - 60 = 280 remain, room for 4 full
        // columns.
        def.fixedRows = 2;
        def.fixedCols = 1;
        Define(grid_, def, Columns(10));
        // Makes the true row count known, so that the targets beyond it are refused.
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0);
    }
    HWND grid_ = 0;
};

TEST_F(GridScrollTo, ScrollToTargets) {
    KVGRIDVISIBLE start = Visible(grid_);
    ASSERT_EQ(start.firstRow, 3);
    ASSERT_EQ(start.lastRow, 13);
    ASSERT_EQ(start.firstCol, 2);
    ASSERT_EQ(start.lastCol, 5);
    // The cases share one grid and build on each other, so their order matters. Row 50 as the last
    // of 11 puts row 40 first; row 45 is then already shown and only the columns move, column 8 as
    // the last of 4 putting column 5 first. A refused target returns 0 and moves neither
    // direction, even if its other coordinate is valid.
    const struct {
        const char* name;
        int32_t row, col;
        LRESULT result;
        int32_t firstRow, lastRow, firstCol, lastCol;
    } cases[] = {
        {"inside the fixed rows and columns", 1, 1, 1, 3, 13, 2, 5},
        {"already visible", 8, 4, 1, 3, 13, 2, 5},
        {"below the block ends as its last row", 50, 3, 1, 40, 50, 2, 5},
        {"right of the block ends as its last column", 45, 8, 1, 40, 50, 5, 8},
        {"above the block becomes its first row", 20, 5, 1, 20, 30, 5, 8},
        {"beyond the row count", 5000, 3, 0, 20, 30, 5, 8},
        {"beyond the column count", 25, 11, 0, 20, 30, 5, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KVGRIDINFO to{};
        to.row1 = c.row;
        to.col1 = c.col;
        EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_SCROLLTO, 0, reinterpret_cast<LPARAM>(&to)), c.result);
        KVGRIDVISIBLE v = Visible(grid_);
        EXPECT_EQ(v.firstRow, c.firstRow);
        EXPECT_EQ(v.lastRow, c.lastRow);
        EXPECT_EQ(v.firstCol, c.firstCol);
        EXPECT_EQ(v.lastCol, c.lastCol);
    }
}

TEST_F(GridScrollTo, ScrollPositionTargets) {
    // Unlike KVGRIDMSG_SCROLLTO, this puts the target first even when it is already visible. Rows
    // and columns are handled apart: (2, 6) names a fixed row, so row 100 stays first while column
    // 6 moves up front. These cases too start from where the last one ended.
    const struct {
        const char* name;
        int32_t row, col;
        LRESULT result;
        int32_t firstRow, firstCol;
    } cases[] = {
        {"a cell far down", 100, 4, 1, 100, 4},
        {"inside the fixed ones keeps the present first", 1, 1, 1, 100, 4},
        {"a fixed row with a new column", 2, 6, 1, 100, 6},
        {"near the end", 995, 2, 1, 995, 2},
        {"beyond the known count", 5000, 2, 0, 995, 2},
        {"beyond the column count", 5, 11, 0, 995, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KVGRIDINFO to{};
        to.row1 = c.row;
        to.col1 = c.col;
        EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&to)), c.result);
        KVGRIDVISIBLE v = Visible(grid_);
        EXPECT_EQ(v.firstRow, c.firstRow);
        EXPECT_EQ(v.firstCol, c.firstCol);
        EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&v)), 1);
    }
}

TEST_F(GridScroll, TheVisibleBlockOfAGridNeverLaidOutIsUnknown) {
    HWND grid = MakeGrid();
    KVGRIDVISIBLE v{};
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&v)), 0);
    // The struct was zeroed, so the -1 is written by the grid even though it answers 0.
    EXPECT_EQ(v.firstRow, -1);
}

namespace {
// Returns the bounding box of the area waiting to be repainted, and tells through single whether
// that area is exactly this one rectangle. Two separate strips would share a box but differ from
// it as regions. An empty area also counts as single, with a box of zeros, so callers check the
// edges too.
RECT UpdateBox(HWND grid, bool* single) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // FALSE leaves the background unerased, so looking at the region does not paint anything.
    GetUpdateRgn(grid, rgn, FALSE);
    RECT box{};
    GetRgnBox(rgn, &box);
    HRGN boxRgn = CreateRectRgn(box.left, box.top, box.right, box.bottom);
    *single = EqualRgn(rgn, boxRgn);
    DeleteObject(boxRgn);
    DeleteObject(rgn);
    return box;
}
}  // namespace

TEST_F(GridScroll, AOneRowScrollReusesThePictureAndMovesTheEditorAlong) {
    host_.rows = 1000;
    HWND grid = MakeGrid(400, 300);
    Define(grid, host_.Definition(), Columns(8));
    // An editor shown over the current cell (2, 2), as the painter places it.
    KVGRIDCELL to{};
    to.row = 3;
    to.col = 2;
    SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to));
    KVGRIDCELL cur{};
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&cur));
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    MoveWindow(edit, cur.left, cur.top, cur.width, cur.height, FALSE);
    win::test::PumpUntilIdle();
    // With nothing left to repaint, the update region read below holds only what the scroll itself
    // invalidates.
    ValidateRect(grid, nullptr);

    SendMessage(grid, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Visible(grid).firstRow, 2);
    bool single = false;
    RECT box = UpdateBox(grid, &single);
    EXPECT_TRUE(single);
    // One row's band at the bottom, across the window.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 400);
    EXPECT_EQ(box.bottom, 300);
    // The band may be at most one row high; a taller one would mean that rows already on screen
    // are drawn again.
    EXPECT_GE(box.top, 300 - 20);
    EXPECT_EQ(RectInParent(edit).top, cur.top - 20);
    EXPECT_EQ(RectInParent(edit).left, cur.left);

    // A page moves too far to reuse: the whole scrolling part, not the header.
    win::test::PumpUntilIdle();
    ValidateRect(grid, nullptr);
    SendMessage(grid, WM_VSCROLL, SB_PAGEDOWN, 0);
    box = UpdateBox(grid, &single);
    EXPECT_TRUE(single);
    EXPECT_EQ(box.top, 22);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 400);
    EXPECT_EQ(box.bottom, 300);
}

TEST_F(GridScroll, AThumbDraggedToTheBottomFetchesToTheEndOnlyAtRelease) {
    host_.rows = 100000;
    HWND grid = MakeGrid(400, 300, kBars);
    Define(grid, host_.Definition(), Columns(4));
    win::test::PumpUntilIdle();
    // Painting asks for rows too, so the messages are pumped before the record is cleared; what
    // follows belongs to the drag alone.
    host_.Clear();
    win::test::ClearCursorHistory();
    RECT r;
    GetWindowRect(grid, &r);
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const int16_t x = static_cast<int16_t>(r.right - GetSystemMetrics(SM_CXVSCROLL) / 2);
    // Window rectangles and mouse points are in screen coordinates. The press lands three pixels
    // below the upper arrow, on the thumb, which is at the top while row 1 is first.
    win::test::MouseDown({x, static_cast<int16_t>(r.top + arrow + 3)});
    win::test::PumpUntilIdle();
    for (int y = r.top + 60; y < r.bottom; y += 40) {
        win::test::MouseMove({x, static_cast<int16_t>(y)});
        win::test::PumpUntilIdle();
    }
    // Past the lower edge of the window the drag goes on, with the thumb held at the end of its
    // range.
    win::test::MouseMove({x, static_cast<int16_t>(r.bottom + 20)});
    win::test::PumpUntilIdle();
    EXPECT_TRUE(host_.RowsAsked().empty());
    EXPECT_EQ(Visible(grid).firstRow, 1);
    win::test::MouseUp({x, static_cast<int16_t>(r.bottom + 20)});
    win::test::PumpUntilIdle();
    // The end once; then only the rows the repaint shows.
    std::vector<int32_t> asked = host_.RowsAsked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), 2100000000);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), 2100000000), 1);
    const KVGRIDVISIBLE v = Visible(grid);
    for (size_t i = 1; i < asked.size(); ++i)
        EXPECT_TRUE(asked[i] >= v.firstRow && asked[i] <= v.lastRow + 1) << asked[i];
    EXPECT_EQ(GetDef(grid).rowCount, 100001);
    std::vector<HCURSOR> cursors = win::test::CursorHistory();
    EXPECT_TRUE(
        std::any_of(cursors.begin(), cursors.end(), [](HCURSOR c) { return win::CursorName(c) == "IDC_WAIT"; }));
    // The drag holds the mouse capture, and the release has to give it back.
    EXPECT_EQ(GetCapture(), 0);
}
