// Rows, columns and cells: what reaches the host, cell geometry, hit tests,
// the layout changes of inserting, deleting and moving, and the rectangles a
// redraw invalidates.
#include <string>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"

using namespace kvgridtest;

namespace {

// Asks the grid for one row record. The record goes in zeroed except for its row number and comes
// back as the grid left it, so a caller can also inspect what a refused request wrote, while the
// message's own answer travels through result.
KVGRIDROW AskRow(HWND grid, int32_t row, LRESULT* result) {
    KVGRIDROW r{};
    r.row = row;
    *result = SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROW, reinterpret_cast<LPARAM>(&r));
    return r;
}

// The record carries the question and the answer in the same fields: col and row go in as the x
// and y of a point in client pixels and come back as column and row numbers, or as -1 for a miss.
// The field order is easy to swap, since x belongs in col and y in row.
KVGRIDCELL CellAt(HWND grid, int x, int y, LRESULT* result) {
    KVGRIDCELL c{};
    c.col = x;
    c.row = y;
    *result = SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELLATPOINT, reinterpret_cast<LPARAM>(&c));
    return c;
}

// A column without a title answers with a null pointer, which must not reach the std::string
// constructor, so it becomes an empty string here.
std::string Title(HWND grid, int32_t col) {
    KVGRIDCOLUMN c = GridTest::GetColumn(grid, col);
    return c.title ? c.title : "";
}

// Spells the column order as one string, which lets a test check a whole layout in one comparison.
// Columns without a title show as a dash, so a gap still takes up a place. Column 0 is left out
// because it is the row header.
std::string Titles(HWND grid) {
    std::string s;
    const int32_t n = GridTest::GetDef(grid).colCount;
    for (int32_t c = 1; c <= n; ++c) s += Title(grid, c).empty() ? "-" : Title(grid, c);
    return s;
}

// FALSE keeps the call from sending an erase message, and reading the region does not validate it.
// With nothing to redraw the rectangle comes back as all zeros, which the redraw table uses for
// its "nothing invalidated" cases.
RECT UpdateRect(HWND grid) {
    RECT rc{};
    GetUpdateRect(grid, &rc, FALSE);
    return rc;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

class GridCells : public GridTest {
protected:
    // One column per character, so "ABC" gives columns 1 to 3 titled A, B and C, and Titles() can
    // later show where each of them went.
    std::vector<KVGRIDCOLUMN> Lettered(const std::string& letters) {
        std::vector<KVGRIDCOLUMN> cols;
        for (char ch : letters) cols.push_back(Column(std::string(1, ch)));
        return cols;
    }
    // GoogleTest builds a new fixture object for each test, so row counts, default answers and
    // recorded calls set in one test do not carry over to the next.
    RecordingHost host_;
};

TEST_F(GridCells, HeaderNewAndPendingRowsNeverReachTheHost) {
    host_.rows = 10;
    // With the answer 0 the grid goes on to start the new row, as the count rising from 11 to 12
    // shows further down.
    host_.DefaultAnswer(KVGN_ENTERNEWROW, 0);
    HWND grid = MakeGrid(400, 300);
    Define(grid, host_.Definition(), Lettered("AB"));
    // Ten rows of the host plus the empty new row at the end.
    ASSERT_EQ(GetDef(grid).rowCount, 11);
    host_.Clear();
    LRESULT r = 0;
    KVGRIDROW header = AskRow(grid, 0, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(header.height, 22);
    KVGRIDROW fresh = AskRow(grid, 11, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(fresh.height, 20);
    EXPECT_TRUE(host_.calls.empty());
    // Entering the new row starts a row being added; neither it nor the new
    // empty row below it is asked.
    KVGRIDCELL to{};
    to.row = 11;
    to.col = 1;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to)), 1);
    ASSERT_EQ(host_.Count(KVGN_ENTERNEWROW), 1);
    ASSERT_EQ(GetDef(grid).rowCount, 12);
    // Entering the row has itself been reported to the host. The record is emptied so that what
    // follows shows nothing but the calls caused by AskRow.
    host_.Clear();
    AskRow(grid, 11, &r);
    EXPECT_EQ(r, 1);
    AskRow(grid, 12, &r);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(host_.RowsAsked().empty());
    // The counter-check: row 10 is the last row the host owns, and asking for it does reach the
    // host. Without it the empty lists above could also come from a host that records nothing.
    AskRow(grid, 10, &r);
    EXPECT_EQ(host_.RowsAsked(), std::vector<int32_t>{10});
}

TEST_F(GridCells, RowsOutsideTheCountAnswerZeroWithTheCount) {
    HWND grid = MakeGrid(400, 300);
    host_.rows = 10;
    Define(grid, host_.Definition(), Lettered("AB"));
    // The valid numbers run from 0 to 11, so 12 is the first one past the end. A refused request
    // still fills in the record: row carries the count, 11, and height is -1.
    for (int32_t row : {-1, 12, 5000}) {
        SCOPED_TRACE(row);
        LRESULT r = 1;
        KVGRIDROW rec = AskRow(grid, row, &r);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(rec.row, 11);
        EXPECT_EQ(rec.height, -1);
    }
}

TEST_F(GridCells, HostHeightsAreAtLeastSixteenAndIgnoredUnderAFixedHeight) {
    host_.rows = 100;
    host_.rowHeight = 5;
    HWND grid = MakeGrid(400, 300);
    // This style leaves out KVGS_FIXEDROWHEIGHT, so each row has the height its host gives. The
    // host's 5 is raised to 16, and its 40 is taken as it is, even though the same row answered 16
    // just before.
    Define(grid, host_.Definition(KVGS_ROWNUMBERS), Lettered("AB"));
    LRESULT r = 0;
    EXPECT_EQ(AskRow(grid, 3, &r).height, 16);
    host_.rowHeight = 40;
    EXPECT_EQ(AskRow(grid, 3, &r).height, 40);
    Define(grid, host_.Definition(KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT), Lettered("AB"));
    EXPECT_EQ(AskRow(grid, 3, &r).height, 20);
}

TEST_F(GridCells, TheCurrentCellsRectangleComesWithoutTheHost) {
    HWND grid = MakeGrid(400, 300);
    Define(grid, host_.Definition(), Lettered("ABC"));
    KVGRIDCELL to{};
    to.row = 2;
    to.col = 3;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to)), 1);
    host_.Clear();
    KVGRIDCELL cell{};
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell)), 1);
    EXPECT_EQ(cell.row, 2);
    EXPECT_EQ(cell.col, 3);
    // Column 3 starts after the 60 pixel row header and two columns of 60, at 180, and row 2 after
    // the 22 pixel header and one row of 20, at 42. Right and bottom name the last pixel inside
    // the cell, 239 and 61, so width is right - left + 1, unlike in a Win32 RECT.
    EXPECT_EQ(cell.left, 60 + 120);
    EXPECT_EQ(cell.right, 60 + 180 - 1);
    EXPECT_EQ(cell.top, 22 + 20);
    EXPECT_EQ(cell.bottom, 22 + 40 - 1);
    EXPECT_EQ(cell.width, 60);
    EXPECT_EQ(cell.height, 20);
    EXPECT_STREQ(cell.text, "C");  // the title until a host supplies a text
    // No text is asked; the row's attributes are the host's own row record.
    EXPECT_EQ(host_.Count(KVGN_GETCELL), 0);
    EXPECT_EQ(host_.RowsAsked(), std::vector<int32_t>{2});
    host_.Clear();
    // GET 23 the same for any cell; GET 6 tells whether the current one is in view.
    KVGRIDCELL other{};
    other.row = 1;
    other.col = 1;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&other)), 1);
    EXPECT_EQ(other.left, 60);
    EXPECT_EQ(other.top, 22);
    // The record still names row 1, column 1 from the request before. The answer concerns the
    // current cell regardless, and the grid writes that cell's row, 2, over the 1.
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELLVISIBLE, reinterpret_cast<LPARAM>(&other)), 1);
    EXPECT_EQ(other.row, 2);
    EXPECT_EQ(host_.Count(KVGN_GETCELL), 0);
}

TEST_F(GridCells, HitTestsAsATableOfPoints) {
    // Row header 60; column 1 fixed (50), scrolled to show 3 (70), 4 (80), 5 (90).
    host_.rows = 10;
    HWND grid = MakeGrid(400, 300);
    KVGRIDDEF def = host_.Definition();
    def.fixedCols = 1;
    std::vector<KVGRIDCOLUMN> cols = Lettered("ABCDE");
    // Widths that all differ make a wrong column or a missed scroll show up as a wrong edge. With
    // column 2 scrolled away the spans are 60..109 for column 1, 110..179 for column 3, 180..259
    // for column 4 and 260..349 for column 5.
    const int16_t widths[] = {50, 60, 70, 80, 90};
    for (size_t i = 0; i < cols.size(); ++i) cols[i].width = widths[i];
    Define(grid, def, cols);
    // In a scroll position row1 and col1 name the first scrollable row and column to show. Column
    // 3 then follows directly on the fixed column.
    KVGRIDINFO to{};
    to.row1 = 1;
    to.col1 = 3;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&to)), 1);
    // The points sit on the edges where an error of one pixel shows. Row n covers 22 + 20(n - 1)
    // and the 19 pixels after it, so y 41 is still row 1 and 42 is row 2. The new row, 11, covers
    // 222..241, which makes 242 the first miss below it.
    const struct {
        const char* name;
        int x, y;
        LRESULT result;
        int32_t row, col;
        int16_t left, top, right, bottom;
    } cases[] = {
        {"left of the client", -1, 30, 0, -1, -1, 0, 0, 0, 0},
        {"above the client", 30, -1, 0, -1, -1, 0, 0, 0, 0},
        {"the corner", 10, 5, 1, 0, 0, 0, 0, 59, 21},
        {"a header over the fixed column", 70, 10, 1, 0, 1, 60, 0, 109, 21},
        {"a header over a scrolled column", 200, 10, 1, 0, 4, 180, 0, 259, 21},
        {"a fixed cell", 109, 41, 1, 1, 1, 60, 22, 109, 41},
        {"the first scrolled cell", 110, 42, 1, 2, 3, 110, 42, 179, 61},
        {"a row header", 0, 230, 1, 11, 0, 0, 222, 59, 241},
        {"the new row", 300, 241, 1, 11, 5, 260, 222, 349, 241},
        {"right of the last column", 355, 30, 0, -1, -1, 0, 0, 0, 0},
        {"below the last row", 100, 242, 0, -1, -1, 0, 0, 0, 0},
        {"beyond the client width", 400, 10, 0, -1, -1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LRESULT r = -5;
        KVGRIDCELL cell = CellAt(grid, c.x, c.y, &r);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(cell.row, c.row);
        EXPECT_EQ(cell.col, c.col);
        // A miss is judged by its answer and the two -1 numbers alone. The zero edges in those
        // table entries are fillers and are not compared.
        if (c.result) {
            EXPECT_EQ(cell.left, c.left);
            EXPECT_EQ(cell.top, c.top);
            EXPECT_EQ(cell.right, c.right);
            EXPECT_EQ(cell.bottom, c.bottom);
        }
    }
}

TEST_F(GridCells, InsertingAtZeroLandsBeforeTheFirstVisibleScrollableColumn) {
    HWND grid = MakeGrid(400, 300);
    KVGRIDDEF def = host_.Definition();
    def.fixedCols = 1;
    Define(grid, def, Lettered("ABCDEFGH"));
    // Column 4 becomes the first scrollable column in view, at x 120 behind the row header and the
    // fixed column. The current cell set next, in column 5, is also in view, so making it current
    // gives no reason to scroll.
    KVGRIDINFO to{};
    to.row1 = 1;
    to.col1 = 4;
    SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&to));
    KVGRIDCELL cur{};
    cur.row = 1;
    cur.col = 5;
    SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cur));
    host_.Clear();
    // The column number is the place to insert at. With 0 the grid picks the place itself, here
    // column 4, so x takes that number and D moves to 5.
    KVGRIDCOLUMN x = Column("x", 0);
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&x)), 1);
    EXPECT_EQ(Titles(grid), "ABCxDEFGH");
    // The current column moved along, and the host hears of it.
    ASSERT_EQ(host_.Codes(), std::vector<uint16_t>{KVGN_LAYOUTCHANGED});
    const KVGRIDINFO& i = host_.calls[0].info;
    // In this record col1 is the new column of the current cell and col2 the old one: E was column
    // 5 and is column 6 once x stands before it.
    EXPECT_EQ(i.col1, 6);
    EXPECT_EQ(i.col2, 5);
    EXPECT_EQ(host_.calls[0].col, 6);
    // Beyond the count appends.
    KVGRIDCOLUMN y = Column("y", 99);
    SendMessage(grid, KVGRIDMSG_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&y));
    EXPECT_EQ(Titles(grid), "ABCxDEFGHy");
}

TEST_F(GridCells, MovesOntoTheBlocksOwnPlaceChangeNothing) {
    HWND grid = MakeGrid(400, 300);
    Define(grid, host_.Definition(), Lettered("ABCD"));
    host_.Clear();
    // The target is the column before which the block is to land. For the block 3..4, 5 is the
    // place it already has, 3 and 4 lie within the block, and 50 means the end, where it already
    // stands. With -1 it stays put as well. Each of them answers 1, and the host hears nothing.
    for (intptr_t target : {5, 3, 4, -1, 50}) {
        SCOPED_TRACE(target);
        KVGRIDINFO m{};
        m.col1 = 3;
        m.col2 = 4;
        m.value2 = target;
        EXPECT_EQ(SendMessage(grid, KVGRIDMSG_MOVECOLUMNS, 0, reinterpret_cast<LPARAM>(&m)), 1);
        EXPECT_EQ(Titles(grid), "ABCD");
    }
    EXPECT_TRUE(host_.calls.empty());
    // A block reaching past the last column, 5 of 4, is refused as a whole and not cut down to the
    // columns that exist.
    KVGRIDINFO bad{};
    bad.col1 = 3;
    bad.col2 = 5;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_MOVECOLUMNS, 0, reinterpret_cast<LPARAM>(&bad)), 0);
}

TEST_F(GridCells, ColumnsAreRenumberedByInsertsDeletesAndMoves) {
    HWND grid = MakeGrid(400, 300);
    Define(grid, host_.Definition(), Lettered("ABCDEF"));
    // The steps build on each other, so their order matters: each starts from the titles the step
    // before it left. Targets count in the order before the move. In the first step B and C go
    // before column 5, which is E, giving A D B C E F.
    const struct {
        const char* name;
        UINT msg;
        int32_t first, last;
        intptr_t target;
        const char* titles;
    } steps[] = {
        {"move 2..3 before 5", KVGRIDMSG_MOVECOLUMNS, 2, 3, 5, "ADBCEF"},
        {"move 5..6 before 1", KVGRIDMSG_MOVECOLUMNS, 5, 6, 1, "EFADBC"},
        {"move 1 to the end", KVGRIDMSG_MOVECOLUMNS, 1, 1, 0x7FFF, "FADBCE"},
        {"delete 2..3", KVGRIDMSG_DELETECOLUMNS, 2, 3, 0, "FBCE"},
        {"delete the last", KVGRIDMSG_DELETECOLUMNS, 4, 4, 0, "FBC"},
        {"delete beyond the count", KVGRIDMSG_DELETECOLUMNS, 3, 4, 0, "FBC"},
    };
    // The answers are not compared because the titles tell the outcome. The last step names
    // columns 3..4 of three, and C stays although it exists, so a delete range that runs past the
    // count removes nothing.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        KVGRIDINFO m{};
        m.col1 = s.first;
        m.col2 = s.last;
        m.value2 = s.target;
        SendMessage(grid, s.msg, 0, reinterpret_cast<LPARAM>(&m));
        EXPECT_EQ(Titles(grid), s.titles);
    }
}

TEST_F(GridCells, MovedLayoutChangedAndResizedRecords) {
    host_.rows = 50;
    HWND grid = MakeGrid(400, 300);
    Define(grid, host_.Definition(), Lettered("ABCDE"));
    // Asking for the count settles where the rows end: 50 of the host plus the new row. The record
    // of the column move below reports that 51 as its last row.
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0);
    KVGRIDCELL cur{};
    cur.row = 4;
    cur.col = 2;
    SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cur));

    host_.Clear();
    KVGRIDINFO m{};
    m.col1 = 2;
    m.col2 = 3;
    m.value2 = 5;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_MOVECOLUMNS, 0, reinterpret_cast<LPARAM>(&m)), 1);
    ASSERT_EQ(host_.Codes(), (std::vector<uint16_t>{KVGN_MOVED, KVGN_LAYOUTCHANGED}));
    // The record of a move describes the whole block: columns 2..3 over rows 0 to 51, with the
    // target in value2. It goes out before the layout change, and the call's own row and column
    // still give the current cell at its old place, 4 and 2.
    const KVGRIDINFO& moved = host_.calls[0].info;
    EXPECT_EQ(moved.row1, 0);
    EXPECT_EQ(moved.col1, 2);
    EXPECT_EQ(moved.row2, 51);
    EXPECT_EQ(moved.col2, 3);
    EXPECT_EQ(moved.value2, 5);
    EXPECT_EQ(host_.calls[0].row, 4);
    EXPECT_EQ(host_.calls[0].col, 2);
    const KVGRIDINFO& layout = host_.calls[1].info;
    // Here row1 and col1 are the new position and row2 and col2 the old one. B moved from column 2
    // to column 3, and the row stayed 4.
    EXPECT_EQ(layout.row1, 4);
    EXPECT_EQ(layout.col1, 3);
    EXPECT_EQ(layout.row2, 4);
    EXPECT_EQ(layout.col2, 2);

    // Rows: the host hears first and moves its own rows.
    host_.Clear();
    // Moving four rows before row 10 closes the gap they leave, so they land at 6..9. Row 4, the
    // third of them, becomes row 8.
    KVGRIDINFO r{};
    r.row1 = 2;
    r.row2 = 5;
    r.value2 = 10;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_MOVEROWS, 0, reinterpret_cast<LPARAM>(&r)), 1);
    ASSERT_EQ(host_.Codes(), (std::vector<uint16_t>{KVGN_MOVED, KVGN_LAYOUTCHANGED}));
    EXPECT_EQ(host_.calls[0].info.row1, 2);
    EXPECT_EQ(host_.calls[0].info.col1, 0);
    EXPECT_EQ(host_.calls[0].info.row2, 5);
    EXPECT_EQ(host_.calls[0].info.col2, 5);
    EXPECT_EQ(host_.calls[0].info.value2, 10);
    EXPECT_EQ(host_.calls[1].info.row1, 8);  // row 4 of the block 2..5 lands at 8
    EXPECT_EQ(host_.calls[1].info.row2, 4);

    // A row height set by the host.
    host_.Clear();
    KVGRIDROW h{};
    h.row = 3;
    h.height = 30;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_ROWHEIGHT, reinterpret_cast<LPARAM>(&h)), 1);
    // Setting a height may cause other calls to the host, so the one record is looked up by its
    // code. This assertion has to come first: it guarantees that the search finds a match and the
    // pointer is not null below.
    ASSERT_EQ(host_.Count(KVGN_RESIZED), 1);
    const Call* resized = nullptr;
    for (const Call& c : host_.calls)
        if (c.code == KVGN_RESIZED) resized = &c;
    EXPECT_EQ(resized->info.row1, 3);
    EXPECT_EQ(resized->info.row2, 3);
    EXPECT_EQ(resized->info.col1, 0);
    EXPECT_EQ(resized->info.col2, 5);
    EXPECT_EQ(resized->info.value, 0);
    EXPECT_EQ(resized->info.value2, 30);
    EXPECT_EQ(GetDef(grid).rowHeight, 30);  // under a fixed row height it is every row's
    h.row = 51;                             // the empty new row
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_ROWHEIGHT, reinterpret_cast<LPARAM>(&h)), 0);
}

TEST_F(GridCells, RedrawsInvalidateExactlyTheCellOrTheRow) {
    // 400 x 300: rows 1..13 fully visible, row 14 partly; columns 1..5 fully, 6 partly.
    const struct {
        // The rectangles here are Win32 ones, with right and bottom one past the last pixel:
        // column 2 is 120..180 and row 2 is 42..62. When the style drops the lines of one
        // direction, the area grows by one pixel that way, to 181 or 63.
        const char* name;
        uint32_t style;
        UINT msg;
        int32_t row, col;
        // The answer says whether the row or cell can be redrawn, not whether anything was
        // invalidated: row 40 is out of view and gives 1 with an empty rectangle, while row 600,
        // column 9 and row 0 give 0.
        LRESULT result;
        RECT rect;
    } cases[] = {
        {"a cell", 0, KVGRIDMSG_REDRAWCELL, 2, 2, 1, {120, 42, 180, 62}},
        {"a cell without vertical lines", KVGS_NOVERTLINES, KVGRIDMSG_REDRAWCELL, 2, 2, 1, {120, 42, 181, 62}},
        {"a cell without horizontal lines", KVGS_NOHORZLINES, KVGRIDMSG_REDRAWCELL, 2, 2, 1, {120, 42, 180, 63}},
        {"the partly visible row", 0, KVGRIDMSG_REDRAWCELL, 14, 1, 1, {60, 282, 120, 302}},
        {"the partly visible column", 0, KVGRIDMSG_REDRAWCELL, 1, 6, 1, {360, 22, 420, 42}},
        {"a cell out of view", 0, KVGRIDMSG_REDRAWCELL, 40, 1, 1, {0, 0, 0, 0}},
        {"a cell beyond the rows", 0, KVGRIDMSG_REDRAWCELL, 600, 1, 0, {0, 0, 0, 0}},
        {"a cell beyond the columns", 0, KVGRIDMSG_REDRAWCELL, 1, 9, 0, {0, 0, 0, 0}},
        {"a row", 0, KVGRIDMSG_REDRAWROW, 3, 0, 1, {0, 62, 401, 82}},
        {"a row without horizontal lines", KVGS_NOHORZLINES, KVGRIDMSG_REDRAWROW, 3, 0, 1, {0, 62, 401, 83}},
        {"row 0", 0, KVGRIDMSG_REDRAWROW, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND grid = MakeGrid(400, 300);
        // A style passed to Definition() replaces the default one, so the default is put back in
        // before the case's bit is added. Each case gets a window of its own for that reason.
        Define(grid, host_.Definition(host_.Definition().style | c.style), Lettered("ABCDEFGH"));
        // A new window starts with an update region of its own. Clearing it leaves nothing but
        // what the redraw message adds.
        ValidateRect(grid, nullptr);
        KVGRIDCELL cell{};
        cell.row = c.row;
        cell.col = c.col;
        // The two messages take different arguments: a row redraw expects the bare row number in
        // lParam, a cell redraw the address of a cell record.
        LPARAM arg = c.msg == KVGRIDMSG_REDRAWROW ? c.row : reinterpret_cast<LPARAM>(&cell);
        EXPECT_EQ(SendMessage(grid, c.msg, 0, arg), c.result);
        RECT got = UpdateRect(grid);
        // The update region is clipped to the client.
        RECT want = c.rect;
        // Row 14 spans 282..302 and column 6 spans 360..420, so the window shows them up to 300
        // and 400. The table keeps the unclipped numbers, which follow directly from the cell
        // geometry.
        if (want.right > 400) want.right = 400;
        if (want.bottom > 300) want.bottom = 300;
        EXPECT_TRUE(SameRect(got, want)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
        DestroyWindow(grid);
    }
}
