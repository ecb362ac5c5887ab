// What the editors of the class procedures and the designer use of a grid
// window, one line per message or record field, against a real grid: the
// definition and column records as the editors fill them (all other fields
// 0), the redraws that ask the host again, the row operations and the
// current-cell and selection queries. Each line names the fields the way
// the editors set them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"

using namespace kvgridtest;

namespace {

// Defines one grid the way an editor does and then runs a table of checks against it, in order.
// DefineAsAnEditor sends the definition, the three columns and the end of the definition, and the
// checks read results back through GET messages or through the calls recorded by the host. The
// grid's state carries from one check to the next: row counts, the current cell and the moved or
// deleted rows are what earlier entries left, so reordering the table can change what a check
// finds. AskedByPaint turns a pending repaint into a list of cells, which shows how much a message
// invalidated.
class GridServices : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        host_.rows = 20;
        grid_ = MakeGrid(400, 300);
        // A fatal failure in SetUp keeps the test body from running, so no check has to deal with
        // a missing window.
        ASSERT_NE(grid_, static_cast<HWND>(0));
    }

    // The definition record as an editor fills it.
    KVGRIDDEF EditorDefinition() {
        KVGRIDDEF d{};
        // The grid is given the host's address, so host_ has to live as long as the window sends
        // callbacks.
        d.userData = &host_;
        d.callback = &RecordingHost::GridCallback;
        d.style = KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_CURROWMARKER | KVGS_FIXEDROWHEIGHT;
        d.rowHeight = 18;
        d.colWidth = 70;
        d.rowHeaderWidth = 30;
        d.colHeaderHeight = 20;
        d.cellBackColor = 0x00FFFFF0;
        d.headerBackColor = 0x00C0C0C0;
        d.selBackColor = 0x00800000;
        d.selTextColor = 0x00FFFFFF;
        d.formatsOn = 1;    // the 32-bit 1 at the first of the two words
        d.ctrlISwitch = 1;  // and at the second
        // The editor gives the host's 20 rows only; the grid adds the new row and reports 21.
        d.rowCount = 20;
        d.colCount = 3;
        return d;
    }
    // A column record as an editor fills it: kind 5 a drop-down list, -1
    // plain text; the colours -1 (the grid's), left aligned.
    KVGRIDCOLUMN EditorColumn(const char* title, int16_t kind, int16_t width) {
        KVGRIDCOLUMN c{};
        c.dataType = 1;
        c.maxLength = 255;
        c.cellKind = kind;
        // The field is a non-const pointer, hence the cast. The checks below expect the grid to
        // keep its own copy of the text.
        c.title = const_cast<char*>(title);
        c.width = width;
        c.textColor = kGridDefaultColor;
        c.backColor = kGridDefaultColor;
        c.alignment = 1;
        return c;
    }
    // The order matters: the definition opens the grid's layout, the columns are added to it, and
    // the end message closes it. The function returns void because the fatal assertions of the
    // test library require that.
    void DefineAsAnEditor() {
        KVGRIDDEF d = EditorDefinition();
        ASSERT_EQ(SendMessage(grid_, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&d)), 1);
        KVGRIDCOLUMN name = EditorColumn("Name", -1, 90), kind = EditorColumn("Kind", 5, 80),
                     note = EditorColumn("Note", -1, 100);
        // The order of this list gives the columns their numbers: Name is 1, Kind 2 and Note 3.
        for (KVGRIDCOLUMN* c : {&name, &kind, &note})
            ASSERT_EQ(SendMessage(grid_, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(c)), 1);
        SendMessage(grid_, KVGRIDMSG_ENDDEFINE, 0, 0);
        // Lets the first paint finish, so that a later check sees only the repaint it caused
        // itself.
        win::test::PumpUntilIdle();
    }
    KVGRIDCELL Current() {
        KVGRIDCELL cell{};
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
        return cell;
    }
    // The cells the host is asked for by the next paint.
    std::vector<std::pair<int32_t, int32_t>> AskedByPaint() {
        // Calls recorded earlier are dropped first. UpdateWindow then paints before it returns,
        // but only if some part of the window is invalid; otherwise the list comes back empty.
        host_.Clear();
        UpdateWindow(grid_);
        return host_.CellsAsked();
    }
    RecordingHost host_;
    HWND grid_ = 0;
};

// A plain search that ignores order and repeats, since a paint may ask for cells in whatever order
// it likes. An empty list gives false.
bool Has(const std::vector<std::pair<int32_t, int32_t>>& cells, int32_t row, int32_t col) {
    for (const auto& c : cells)
        if (c.first == row && c.second == col) return true;
    return false;
}

TEST_F(GridServices, TheMessagesAndRecordFieldsTheEditorsUse) {
    DefineAsAnEditor();
    // The text is the trace printed with a failure, which tells the entries apart although they
    // all run in one test.
    struct Line {
        const char* what;
        std::function<void()> check;
    };
    const std::vector<Line> lines = {
        {"DEFINE/ENDDEFINE: the header fields the editors set are the grid's",
         [&] {
             KVGRIDDEF d = GetDef(grid_);
             EXPECT_EQ(d.userData, &host_);
             EXPECT_EQ(d.callback, &RecordingHost::GridCallback);
             // Only the low 20 bits are compared, so the grid may hold other values in the bits
             // above them.
             EXPECT_EQ(d.style & 0x000FFFFFu,
                       KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_CURROWMARKER | KVGS_FIXEDROWHEIGHT);
             EXPECT_EQ(d.rowHeight, 18);
             EXPECT_EQ(d.colWidth, 70);
             EXPECT_EQ(d.rowHeaderWidth, 30);
             EXPECT_EQ(d.colHeaderHeight, 20);
             EXPECT_EQ(d.cellBackColor, 0x00FFFFF0u);
             EXPECT_EQ(d.headerBackColor, 0x00C0C0C0u);
             EXPECT_EQ(d.selBackColor, 0x00800000u);
             EXPECT_EQ(d.selTextColor, 0x00FFFFFFu);
             EXPECT_EQ(d.formatsOn, 1);
             EXPECT_EQ(d.ctrlISwitch, 1);
             // The definition announced 3 columns and three were then added. The count is 3, so
             // the additions fill the announced columns and do not come on top of them.
             EXPECT_EQ(d.colCount, 3);
         }},
        {"ADDCOLUMN: title (copied), width, edit kind, type, length, colours and alignment",
         [&] {
             const char* titles[] = {"Name", "Kind", "Note"};
             // -1 (plain text) is stored as the grid's default kind, text.
             const int16_t kinds[] = {kGridCellText, kGridCellComboList, kGridCellText}, widths[] = {90, 80, 100};
             // Columns count from 1 and the arrays from 0, hence n - 1 throughout.
             for (int32_t n = 1; n <= 3; ++n) {
                 KVGRIDCOLUMN c = GetColumn(grid_, n);
                 ASSERT_NE(c.title, nullptr);
                 EXPECT_STREQ(c.title, titles[n - 1]);
                 EXPECT_NE(c.title, titles[n - 1]) << "the grid keeps its own copy";
                 EXPECT_EQ(c.width, widths[n - 1]);
                 EXPECT_EQ(c.cellKind, kinds[n - 1]);
                 EXPECT_EQ(c.dataType, 1);
                 EXPECT_EQ(c.maxLength, 255u);
                 EXPECT_EQ(c.alignment, 1);
             }
         }},
        {"ENDDEFINE: the grid is laid out again and asks the host for its cells",
         [&] {
             // The first paint is already done, so without this there would be nothing invalid and
             // no cell would be asked for.
             InvalidateRect(grid_, nullptr, false);
             auto cells = AskedByPaint();
             EXPECT_TRUE(Has(cells, 1, 1));
             EXPECT_TRUE(Has(cells, 2, 3));
             // No cell has been set yet, so this is where a newly defined grid starts.
             KVGRIDCELL cell = Current();
             EXPECT_EQ(cell.row, 1);
             EXPECT_EQ(cell.col, 1);
         }},
        {"REDRAWCELL (KVGRIDCELL row and column): that cell is asked again",
         [&] {
             KVGRIDCELL cell{};
             cell.row = 2;
             cell.col = 3;
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_REDRAWCELL, 0, reinterpret_cast<LPARAM>(&cell)), 1);
             auto cells = AskedByPaint();
             EXPECT_TRUE(Has(cells, 2, 3));
             // A cell in another row and column must stay out of the list; a message that
             // repainted the whole grid would pass the line above but not this one.
             EXPECT_FALSE(Has(cells, 4, 1));
         }},
        {"REDRAWROW (the row as a 32-bit value): its cells are asked again",
         [&] {
             // The row number itself is the last argument, not the address of a record as in the
             // cell message.
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_REDRAWROW, 0, 4), 1);
             auto cells = AskedByPaint();
             EXPECT_TRUE(Has(cells, 4, 1));
             EXPECT_TRUE(Has(cells, 4, 3));
             EXPECT_FALSE(Has(cells, 2, 1));
         }},
        {"RESETROWS (from row 1): the known count is forgotten and the host asked again",
         [&] {
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 21);  // with the new row
             // Drops the earlier calls, so the rows asked for at the end of this check can only
             // come from the new count.
             host_.Clear();
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_RESETROWS, 0, 1), 1);
             // Changed after the reset and before the next query. The grid has forgotten its 21
             // and has to ask, which gives 12 rows plus the new one, 13. Later checks work with
             // this smaller grid.
             host_.rows = 12;
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 13);
             EXPECT_FALSE(host_.RowsAsked().empty());
         }},
        {"SET 3 (KVGRIDCELL): that cell becomes the current one; GET 3 reads it back",
         [&] {
             KVGRIDCELL to{};
             to.row = 5;
             to.col = 2;
             // Row 5 is within the 13 rows left by the check before.
             EXPECT_NE(SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to)), 0);
             KVGRIDCELL cell = Current();
             EXPECT_EQ(cell.row, 5);
             EXPECT_EQ(cell.col, 2);
         }},
        {"GET 5 (a point in the row and column words): the cell under it",
         [&] {
             KVGRIDCELL at{};
             at.row = 5;
             at.col = 2;
             // Fills in the rectangle of cell (5, 2), whose middle is then used as the point. That
             // way the check does not depend on row heights or column widths.
             ASSERT_NE(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&at)), 0);
             // A fresh record, so row 5 and column 2 can only come from the grid. It carries a
             // point in and the cell under that point out.
             KVGRIDCELL point{};
             point.col = (at.left + at.right) / 2;  // x
             point.row = (at.top + at.bottom) / 2;  // y
             ASSERT_NE(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELLATPOINT, reinterpret_cast<LPARAM>(&point)), 0);
             EXPECT_EQ(point.row, 5);
             EXPECT_EQ(point.col, 2);
         }},
        {"GET 4, 11 and 12: nothing selected gives 0; a block gives its first and last row and column",
         [&] {
             KVGRIDINFO none{};
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_SELECTION, reinterpret_cast<LPARAM>(&none)), 0);
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_SELCOUNT, 0), 0);
             // Both corners are given here, so the block starts at (2, 1) although the current
             // cell is (5, 2).
             KVGRIDINFO block{};
             block.row1 = 2;
             block.col1 = 1;
             block.row2 = 3;
             block.col2 = 2;
             block.value2 = ')';
             ASSERT_NE(SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SELECT, reinterpret_cast<LPARAM>(&block)), 0);
             KVGRIDINFO got{};
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_SELECTION, reinterpret_cast<LPARAM>(&got)), 1);
             EXPECT_EQ(got.row1, 2);
             EXPECT_EQ(got.col1, 1);
             EXPECT_EQ(got.row2, 3);
             EXPECT_EQ(got.col2, 2);
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_SELCOUNT, 0), 1);
             // The range to read is chosen by its number, counted from 1, in the same field that
             // carries the command when selecting.
             KVGRIDINFO first{};
             first.value2 = 1;
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_SELRANGE, reinterpret_cast<LPARAM>(&first)), 1);
             EXPECT_EQ(first.row1, 2);
             EXPECT_EQ(first.row2, 3);
             // Clears the block again, so that the row moves and deletions below start with
             // nothing selected.
             KVGRIDINFO clear{};
             clear.value2 = '+';
             SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SELECT, reinterpret_cast<LPARAM>(&clear));
         }},
        {"MOVEROWS (first, last, target): the rows move before the target and the host hears of it",
         [&] {
             host_.Clear();
             KVGRIDINFO move{};
             move.row1 = 6;
             move.row2 = 7;
             move.value2 = 2;
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_MOVEROWS, 0, reinterpret_cast<LPARAM>(&move)), 1);
             // Stops this check if the host heard nothing, since the loop below would otherwise
             // find no call and pass without comparing anything.
             ASSERT_GE(host_.Count(KVGN_MOVED), 1);
             for (const Call& c : host_.calls) {
                 if (c.code != KVGN_MOVED) continue;
                 EXPECT_EQ(c.info.row1, 6);
                 EXPECT_EQ(c.info.row2, 7);
                 EXPECT_EQ(c.info.value2, 2);
                 // Only the first such call is compared; further ones are allowed.
                 break;
             }
         }},
        {"DELETEROWS (first and last row): the rows leave the grid's count",
         [&] {
             // The count is compared with the one just before, so the check holds whatever earlier
             // entries did to the rows. Rows 2 and 3 are both included, which makes the difference
             // 2.
             LRESULT before = SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0);
             KVGRIDINFO rows{};
             rows.row1 = 2;
             rows.row2 = 3;
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_DELETEROWS, 0, reinterpret_cast<LPARAM>(&rows)), 1);
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), before - 2);
         }},
        {"GET 1 is the visible block and SET 1 the first visible cell (the current cell is GET and SET 3)",
         [&] {
             // Kept to show that scrolling to row 4 changes what is visible and not which cell is
             // current.
             KVGRIDCELL before = Current();
             KVGRIDINFO first{};
             first.row1 = 4;
             first.col1 = 1;
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&first)), 1);
             KVGRIDVISIBLE visible{};
             SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&visible));
             EXPECT_EQ(visible.firstRow, 4);
             EXPECT_EQ(visible.firstCol, 1);
             EXPECT_EQ(Current().row, before.row) << "scrolling leaves the current cell";
         }},
        {"GET 21: the definition comes back whole (the editors read it, change fields and SET 21)",
         [&] {
             // Starts from the grid's own record, so the fields an editor does not touch go back
             // as they were read. The host's address is checked afterwards as one of those.
             KVGRIDDEF d = GetDef(grid_);
             d.colHeaderHeight = 24;
             EXPECT_EQ(SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_DEFINITION, reinterpret_cast<LPARAM>(&d)), 1);
             EXPECT_EQ(GetDef(grid_).colHeaderHeight, 24);
             EXPECT_EQ(GetDef(grid_).userData, &host_);
         }},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        // A fatal assertion inside a check leaves only that function, so the remaining entries
        // still run.
        line.check();
    }
}

}  // namespace
