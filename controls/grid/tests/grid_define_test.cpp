// Defining a grid: what DEFINE and SET 21 make of the header they are given,
// how columns are numbered and kept, and the row counts a reset starts with.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "win/gdi.h"

using namespace kvgridtest;

namespace {

// One rule about the header, as a pair of functions: given changes the fields under test in a
// header that is otherwise valid, and expect checks the header read back from the grid. Both
// tables use this type, though the two messages follow different rules for the same field.
struct HeaderCase {
    const char* name;
    std::function<void(KVGRIDDEF&)> given;
    std::function<void(const KVGRIDDEF&)> expect;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HeaderCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// Each case starts from KvGridDefInitial() and goes through DEFINE. Values that are too small rise
// to a minimum (row height 5 to 16, column width 10 to 22), while others fall back to a default
// (row header 0 to 60, header height -3 to 20). A row header of 5 stays 5 here, though SET 21
// would raise it to 22.
const HeaderCase kDefineCases[] = {
    {"row height 5", [](KVGRIDDEF& d) { d.rowHeight = 5; }, [](const KVGRIDDEF& d) { EXPECT_EQ(d.rowHeight, 16); }},
    {"column width 10", [](KVGRIDDEF& d) { d.colWidth = 10; }, [](const KVGRIDDEF& d) { EXPECT_EQ(d.colWidth, 22); }},
    {"row header 0", [](KVGRIDDEF& d) { d.rowHeaderWidth = 0; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.rowHeaderWidth, 60); }},
    {"row header 5 kept", [](KVGRIDDEF& d) { d.rowHeaderWidth = 5; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.rowHeaderWidth, 5); }},
    {"header -3", [](KVGRIDDEF& d) { d.colHeaderHeight = -3; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.colHeaderHeight, 20); }},
    {"fixed rows and columns below 0", [](KVGRIDDEF& d) { d.fixedRows = -2, d.fixedCols = -1; },
     [](const KVGRIDDEF& d) {
         // Negative counts of fixed rows and columns become 0 here. SET 21 treats a negative row
         // count differently and keeps the number already in force.
         EXPECT_EQ(d.fixedRows, 0);
         EXPECT_EQ(d.fixedCols, 0);
     }},
    {"colours with a high byte",
     [](KVGRIDDEF& d) {
         // A colour with anything in its top byte does not count as a given colour. Text then
         // falls back to black and the cell background to white, whatever the lower three bytes
         // say.
         d.headerTextColor = 0x01FF0000;
         d.cellTextColor = 0x80000000;
         d.cellBackColor = 0x02123456;
         d.headerBackColor = 0x05112233;
     },
     [](const KVGRIDDEF& d) {
         EXPECT_EQ(d.headerTextColor, 0u);
         EXPECT_EQ(d.cellTextColor, 0u);
         EXPECT_EQ(d.cellBackColor, 0x00FFFFFFu);
         EXPECT_EQ(d.headerBackColor, 0x05112233u);  // DEFINE leaves it alone
     }},
    {"colours without one kept", [](KVGRIDDEF& d) { d.headerTextColor = 0x00123456, d.cellBackColor = 0x00654321; },
     [](const KVGRIDDEF& d) {
         EXPECT_EQ(d.headerTextColor, 0x00123456u);
         EXPECT_EQ(d.cellBackColor, 0x00654321u);
     }},
    {"selection -1 is black and white", [](KVGRIDDEF& d) { d.selBackColor = 0xFFFFFFFF, d.selTextColor = 0xFFFFFFFF; },
     [](const KVGRIDDEF& d) {
         // The two selection colours have defaults of their own: a background of -1 becomes black
         // and a text colour of -1 becomes white, so the selection is the inverse of black on
         // white.
         EXPECT_EQ(d.selBackColor, 0u);
         EXPECT_EQ(d.selTextColor, 0x00FFFFFFu);
     }},
    {"list box: system highlight and its style bits",
     [](KVGRIDDEF& d) { d.style = KVGS_LISTBOX, d.selBackColor = 0x00112233, d.selTextColor = 0x00445566; },
     [](const KVGRIDDEF& d) {
         // The colours the case gives are overridden by the system's highlight pair. The style is
         // assigned and not added to, so the comparison below covers the complete style word,
         // including the bits the grid puts in by itself.
         EXPECT_EQ(d.selBackColor, GetSysColor(COLOR_HIGHLIGHT));
         EXPECT_EQ(d.selTextColor, GetSysColor(COLOR_HIGHLIGHTTEXT));
         EXPECT_EQ(d.style, KVGS_LISTBOX | 0x0000E058u | 0x10000000u);
         // The bits added include KVGS_NEWROWONLY, whose column flag follows.
         EXPECT_EQ(d.defaultColFlags & KVGCF_NEWROWONLY, KVGCF_NEWROWONLY);
     }},
    {"+64 out of range", [](KVGRIDDEF& d) { d.defaultCellKind = 6; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.defaultCellKind, 0); }},
    {"+64 in range kept", [](KVGRIDDEF& d) { d.defaultCellKind = 5; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.defaultCellKind, 5); }},
    {"row count 9000", [](KVGRIDDEF& d) { d.rowCount = 9000; }, [](const KVGRIDDEF& d) { EXPECT_EQ(d.rowCount, 500); }},
    {"column count without KVGS_COLCOUNTGIVEN", [](KVGRIDDEF& d) { d.colCount = 40; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.colCount, 0); }},
    {"column count 0 given", [](KVGRIDDEF& d) { d.style |= KVGS_COLCOUNTGIVEN, d.colCount = 0; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.colCount, 500); }},
    {"column count too large", [](KVGRIDDEF& d) { d.style |= KVGS_COLCOUNTGIVEN, d.colCount = 2100000001; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.colCount, 2100000000); }},
    {"new row only", [](KVGRIDDEF& d) { d.style |= KVGS_NEWROWONLY; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.defaultColFlags, KVGCF_NEWROWONLY); }},
    {"reserved words kept", [](KVGRIDDEF& d) { d.reserved0 = 0xDEADBEEF, d.reserved4 = 7; },
     [](const KVGRIDDEF& d) {
         // The grid hands these words back unchanged, so a host reads the same values it stored
         // there.
         EXPECT_EQ(d.reserved0, 0xDEADBEEFu);
         EXPECT_EQ(d.reserved4, 7u);
     }},
};

// SET 21 on a defined grid; the grid has 10 columns given and no host.
const HeaderCase kSetHeaderCases[] = {
    {"row header 0", [](KVGRIDDEF& d) { d.rowHeaderWidth = 0; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.rowHeaderWidth, 60); }},
    {"row header 1", [](KVGRIDDEF& d) { d.rowHeaderWidth = 1; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.rowHeaderWidth, 22); }},
    {"row header 21", [](KVGRIDDEF& d) { d.rowHeaderWidth = 21; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.rowHeaderWidth, 22); }},
    {"row header 22", [](KVGRIDDEF& d) { d.rowHeaderWidth = 22; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.rowHeaderWidth, 22); }},
    {"header 0", [](KVGRIDDEF& d) { d.colHeaderHeight = 0; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.colHeaderHeight, 20); }},
    {"header 15", [](KVGRIDDEF& d) { d.colHeaderHeight = 15; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.colHeaderHeight, 16); }},
    {"header background with a high byte", [](KVGRIDDEF& d) { d.headerBackColor = 0x01000000; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.headerBackColor, 0x00C0C0C0u); }},
    {"style 0 keeps the style", [](KVGRIDDEF& d) { d.style = 0; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.style, KVGS_COLCOUNTGIVEN | KVGS_NEWROWONLY); }},
    {"new row only cleared", [](KVGRIDDEF& d) { d.style = KVGS_COLCOUNTGIVEN; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.defaultColFlags & KVGCF_NEWROWONLY, 0u); }},
    {"fixed columns limited to the count", [](KVGRIDDEF& d) { d.fixedCols = 30; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.fixedCols, 10); }},
    {"fixed rows beyond an unknown end", [](KVGRIDDEF& d) { d.fixedRows = 700; },
     [](const KVGRIDDEF& d) {
         // While the end of the rows is unknown, the provisional count moves out to make room: 700
         // fixed rows plus 500 more give 1200. Fixed columns have a known count in this setup and
         // are cut to it, 30 to 10.
         EXPECT_EQ(d.fixedRows, 700);
         EXPECT_EQ(d.rowCount, 1200);
     }},
    {"negative fixed rows keep theirs", [](KVGRIDDEF& d) { d.fixedRows = -1; },
     [](const KVGRIDDEF& d) { EXPECT_EQ(d.fixedRows, 2); }},
    {"counts and visible block are not taken",
     [](KVGRIDDEF& d) { d.rowCount = 3, d.colCount = 99, d.visible.firstRow = 77; },
     [](const KVGRIDDEF& d) {
         // These fields describe the grid's state and are not settings, so the 3, 99 and 77
         // written into them are dropped. The count stays at the provisional 500 and the columns
         // at the 10 of the definition.
         EXPECT_EQ(d.rowCount, 500);
         EXPECT_EQ(d.colCount, 10);
         EXPECT_NE(d.visible.firstRow, 77);
     }},
    {"selection under list box", [](KVGRIDDEF& d) { d.style = KVGS_LISTBOX | KVGS_COLCOUNTGIVEN, d.selBackColor = 5; },
     [](const KVGRIDDEF& d) {
         // The list box style imposes its colours and additional bits through SET 21 as well as
         // through DEFINE, so a host cannot replace them by editing the live header.
         EXPECT_EQ(d.selBackColor, GetSysColor(COLOR_HIGHLIGHT));
         EXPECT_EQ(d.style & 0x1000E058u, 0x1000E058u);
     }},
};

// Two fixtures with nothing in them keep the tables apart. GoogleTest runs every TEST_P of a suite
// for each of its parameters, so on one shared fixture each table would also run through the other
// message's test.
class GridDefineHeader : public GridTest, public ::testing::WithParamInterface<HeaderCase> {};
class GridSetHeader : public GridTest, public ::testing::WithParamInterface<HeaderCase> {};

// GoogleTest accepts letters, digits and underscores in a parameter name and wants each one unique
// within its suite. The other characters become underscores, as in "header -3" to "header__3", so
// two case names in one table must differ in more than punctuation.
std::string CaseName(const ::testing::TestParamInfo<HeaderCase>& info) {
    std::string s;
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold.
    for (const char* p = info.param.name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

}  // namespace

// The definition carries no columns, so what comes back shows the treatment of the header alone.
// Fields that the case leaves untouched keep their initial values.
TEST_P(GridDefineHeader, NormalisesTheGivenHeader) {
    HWND grid = MakeGrid();
    KVGRIDDEF def = KvGridDefInitial();
    GetParam().given(def);
    Define(grid, def);
    GetParam().expect(GetDef(grid));
}
// This line is what turns the table into tests. A case added to the table needs no further
// registration.
INSTANTIATE_TEST_SUITE_P(Cases, GridDefineHeader, ::testing::ValuesIn(kDefineCases), CaseName);

TEST_P(GridSetHeader, ReplacesTheLiveHeaderByItsOwnRules) {
    HWND grid = MakeGrid();
    KVGRIDDEF def = KvGridDefInitial();
    // The starting style gives the cases something to lose or keep. KVGS_COLCOUNTGIVEN makes the
    // 10 columns count, since DEFINE would otherwise set the number to 0. KVGS_NEWROWONLY sets the
    // column flag that one case clears, and the 2 fixed rows are what a negative number falls back
    // to.
    def.style = KVGS_COLCOUNTGIVEN | KVGS_NEWROWONLY;
    def.colCount = 10;
    def.fixedRows = 2;
    Define(grid, def);
    // The new header starts as a copy of the live one, because the message takes a whole header.
    // Filling in just the changed field of an empty record would also alter the others.
    KVGRIDDEF set = GetDef(grid);
    GetParam().given(set);
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_DEFINITION, reinterpret_cast<LPARAM>(&set)), 1);
    GetParam().expect(GetDef(grid));
}
INSTANTIATE_TEST_SUITE_P(Cases, GridSetHeader, ::testing::ValuesIn(kSetHeaderCases), CaseName);

class GridColumns : public GridTest {};

// Unless the definition says that its column count is given, the numbers in the column records are
// ignored: 7, 7 and 0 become 1, 2 and 3 in the order of arrival, and the count is the number of
// columns added.
TEST_F(GridColumns, NumbersAreGivenInOrderWithoutAGivenCount) {
    HWND grid = MakeGrid();
    Define(grid, KvGridDefInitial(), {Column("a", 7), Column("b", 7), Column("c", 0)});
    EXPECT_EQ(GetDef(grid).colCount, 3);
    const char* titles[] = {"a", "b", "c"};
    for (int32_t n = 1; n <= 3; ++n) {
        KVGRIDCOLUMN c = GetColumn(grid, n);
        EXPECT_EQ(c.number, n);
        ASSERT_NE(c.title, nullptr);
        EXPECT_STREQ(c.title, titles[n - 1]);
    }
    // A column past the end answers 0 and marks the record with a width of -1, just as a missing
    // row is marked by its height.
    LRESULT r = 1;
    KVGRIDCOLUMN beyond = GetColumn(grid, 4, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(beyond.width, -1);
}

// With a given count the columns need not all be described. Numbers 2 and 5 get records, and the
// other eight exist nonetheless, answering with a null title and the grid's own width and colours.
TEST_F(GridColumns, SparseColumnsAnswerWithTheGridsDefaults) {
    HWND grid = MakeGrid();
    KVGRIDDEF def = KvGridDefInitial();
    def.style |= KVGS_COLCOUNTGIVEN;
    def.colCount = 10;
    def.colWidth = 70;
    def.cellTextColor = 0x00102030;
    KVGRIDCOLUMN two = Column("Two", 2);
    two.width = 90;
    KVGRIDCOLUMN five = Column("Five", 5);
    Define(grid, def, {two, five});
    EXPECT_EQ(GetDef(grid).colCount, 10);
    for (int32_t n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        LRESULT r = 0;
        KVGRIDCOLUMN c = GetColumn(grid, n, &r);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(c.number, n);
        if (n == 2 || n == 5) {
            ASSERT_NE(c.title, nullptr);
            EXPECT_STREQ(c.title, n == 2 ? "Two" : "Five");
            // Column 5 was added without a width of its own and takes the grid's 70. Column 2
            // keeps the 90 it was given.
            EXPECT_EQ(c.width, n == 2 ? 90 : 70);
        } else {
            EXPECT_EQ(c.title, nullptr);
            EXPECT_EQ(c.width, 70);
            EXPECT_EQ(c.dataType, 1);
            EXPECT_EQ(c.maxLength, 255u);
            EXPECT_EQ(c.alignment, 1);
        }
        EXPECT_EQ(c.textColor, 0x00102030u);
        EXPECT_EQ(c.backColor, 0x00FFFFFFu);
    }
    // A number not above the last one follows it; one above the count raises it.
    SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    // The same record goes in four times with other numbers. 4 is taken as it is, 2 is not above 4
    // and becomes 5, and 12 goes past the given count of 10 and raises it to 12. Column 5
    // therefore has a title below, and column 6 is a gap.
    KVGRIDCOLUMN c = Column("x", 4);
    SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
    c.number = 2;
    SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
    c.number = 12;
    SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
    // One more than the highest column number, 2100000000. The column is refused, and the
    // definition in progress is not harmed: it still ends with 12 columns.
    c.number = 2100000001;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c)), 0);
    SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
    EXPECT_EQ(GetDef(grid).colCount, 12);
    EXPECT_NE(GetColumn(grid, 5).title, nullptr);
    EXPECT_EQ(GetColumn(grid, 6).title, nullptr);
}

// The row header can be read like a column, but its record is made up from the header: the width
// is rowHeaderWidth and the text colour is headerTextColor.
TEST_F(GridColumns, ColumnZeroIsTheRowHeaderColumn) {
    HWND grid = MakeGrid();
    KVGRIDDEF def = KvGridDefInitial();
    def.rowHeaderWidth = 45;
    def.headerTextColor = 0x00000080;
    Define(grid, def, {Column("a")});
    KVGRIDCOLUMN c = GetColumn(grid, 0);
    EXPECT_EQ(c.width, 45);
    EXPECT_EQ(c.textColor, 0x00000080u);
    EXPECT_NE(c.font, 0);  // the library's bold font
    // The definition still says 45. The style takes precedence over it, and the row header column
    // reports a width of 0.
    def.style |= KVGS_NOROWHEADERS;
    Define(grid, def, {Column("a")});
    EXPECT_EQ(GetColumn(grid, 0).width, 0);
}

TEST_F(GridColumns, ColumnRecordsAreNormalisedAsTheyAreStored) {
    HWND grid = MakeGrid();
    KVGRIDDEF def = KvGridDefInitial();
    KVGRIDCOLUMN atDefault = Column("default width");
    atDefault.width = def.colWidth;
    KVGRIDCOLUMN narrow = Column("narrow");
    // Each value breaks a different rule. The width rises to 22, the unknown cell kind 9 falls
    // back to the grid's default kind, and of the three selection flags KVGCF_SELECTEDROWS alone
    // is stored.
    narrow.width = 10;
    narrow.cellKind = 9;
    narrow.flags = KVGCF_SELECTED | KVGCF_SELECTEDROWS | KVGCF_SELECTEDCOLS;
    KVGRIDCOLUMN number = Column("number");
    // An alignment of 0 leaves the choice to the grid, which decides by data type: type 3 gets
    // alignment 2, and type 9 gets 1.
    number.dataType = 3;
    number.alignment = 0;
    KVGRIDCOLUMN text = Column("text");
    text.dataType = 9;
    text.alignment = 0;
    Define(grid, def, {atDefault, narrow, number, text});
    EXPECT_EQ(GetColumn(grid, 1).width, def.colWidth);
    KVGRIDCOLUMN n = GetColumn(grid, 2);
    EXPECT_EQ(n.width, 22);
    EXPECT_EQ(n.cellKind, def.defaultCellKind);
    EXPECT_EQ(n.flags, KVGCF_SELECTEDROWS);
    EXPECT_EQ(GetColumn(grid, 3).alignment, 2);
    EXPECT_EQ(GetColumn(grid, 4).alignment, 1);
}

// A column record holds plain pointers, so the grid has to copy the texts while it handles the
// message. Otherwise it would go on reading buffers that belong to the host.
TEST_F(GridColumns, TheTextsAreTheGridsOwnCopies) {
    HWND grid = MakeGrid();
    std::string title = "Customer";
    // Longer than the grid keeps: 255 of the 300 characters come back.
    std::string mask(300, '9');
    std::string caption = "Press";
    KVGRIDCOLUMN c = KvGridColumnInitial();
    c.title = title.data();
    c.text2 = mask.data();
    c.text3 = caption.data();
    KVGRIDCOLUMN empty = KvGridColumnInitial();
    std::string nothing;
    empty.title = nothing.data();
    Define(grid, KvGridDefInitial(), {c, empty});
    // The host frees or reuses its buffers.
    title.assign(title.size(), 'x');
    // Assigning the same number of characters overwrites the buffers in place, so the pointers
    // handed to the grid remain valid and now lead to x's. A grid that had kept the pointers would
    // fail the comparisons without reading freed memory.
    mask.assign(mask.size(), 'x');
    caption.assign(caption.size(), 'x');
    KVGRIDCOLUMN got = GetColumn(grid, 1);
    ASSERT_NE(got.title, nullptr);
    EXPECT_STREQ(got.title, "Customer");
    EXPECT_NE(got.title, title.data());
    ASSERT_NE(got.text2, nullptr);
    EXPECT_EQ(std::string(got.text2), std::string(255, '9'));
    ASSERT_NE(got.text3, nullptr);
    EXPECT_STREQ(got.text3, "Press");
    // An empty text is kept as none.
    EXPECT_EQ(GetColumn(grid, 2).title, nullptr);
}

// The messages are sent one by one, since the test needs a definition that is started and not
// ended. A new DEFINE throws away both the pending header and its columns: the result has a width
// of 90 and one column, not three.
TEST_F(GridColumns, ASecondDefineDiscardsTheFirst) {
    HWND grid = MakeGrid();
    KVGRIDDEF first = KvGridDefInitial();
    first.colWidth = 80;
    KVGRIDCOLUMN c = Column("first");
    SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&first));
    SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
    SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c));
    // Nothing of a pending definition is live.
    EXPECT_EQ(GetDef(grid).colWidth, 60);
    KVGRIDDEF second = KvGridDefInitial();
    second.colWidth = 90;
    KVGRIDCOLUMN d = Column("second");
    SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&second));
    SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&d));
    SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
    KVGRIDDEF live = GetDef(grid);
    EXPECT_EQ(live.colWidth, 90);
    EXPECT_EQ(live.colCount, 1);
    EXPECT_STREQ(GetColumn(grid, 1).title, "second");
}

// ADDCOLUMN opens a definition by itself when none is pending. The header is taken over from the
// live grid, so the width stays 75, but the columns are not, and after ENDDEFINE "b" has replaced
// "a".
TEST_F(GridColumns, AColumnAddedWithoutADefineStartsFromTheLiveHeader) {
    HWND grid = MakeGrid();
    KVGRIDDEF def = KvGridDefInitial();
    def.colWidth = 75;
    Define(grid, def, {Column("a")});
    KVGRIDCOLUMN b = Column("b");
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&b)), 1);
    SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
    EXPECT_EQ(GetDef(grid).colWidth, 75);
    // The pending list started empty: the new column is column 1.
    EXPECT_EQ(GetDef(grid).colCount, 1);
    EXPECT_STREQ(GetColumn(grid, 1).title, "b");
}

TEST_F(GridColumns, EndDefineMakesTheFirstCellCurrentAndLimitsTheFixedColumns) {
    HWND grid = MakeGrid();
    KVGRIDDEF def = KvGridDefInitial();
    // DEFINE arrives before the columns and cannot yet know how many there will be, so the limit
    // is applied at the end, when 5 fixed columns shrink to the 2 that exist.
    def.fixedCols = 5;
    Define(grid, def, {Column("a"), Column("b")});
    KVGRIDDEF live = GetDef(grid);
    EXPECT_EQ(live.fixedCols, 2);
    EXPECT_EQ(live.rowCount, 500);
}

TEST_F(GridColumns, ResetRowsStartsWithAProvisionalCount) {
    // The provisional count is the row plus 500, or twice the row once that is more: 300 gives 800
    // and 700 gives 1400. Row 0 gives 501, the same as this rule yields for row 1. The result
    // stops at 2100000000; 1073741824 is there because doubling it just exceeds a signed 32-bit
    // integer.
    const struct {
        int32_t row;
        int32_t count;
    } cases[] = {{300, 800}, {0, 501}, {500, 1000}, {700, 1400}, {1073741824, 2100000000}, {1500000000, 2100000000}};
    HWND grid = MakeGrid();
    Define(grid, KvGridDefInitial(), {Column("a")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(SendMessage(grid, KVGRIDMSG_RESETROWS, 0, c.row), 1);
        EXPECT_EQ(GetDef(grid).rowCount, c.count);
    }
}

// A host need not know its count in advance. The grid asks for the highest possible row,
// 2100000000, and learns from the reply where the rows end. The answer is 1001, the host's 1000
// and the new row.
TEST_F(GridColumns, TheRowCountOfAnUnknownEndIsAskedOnceAtTheLastRow) {
    RecordingHost host;
    host.rows = 1000;
    HWND grid = MakeGrid();
    KVGRIDDEF def = host.Definition();
    // A given row count is not believed: 9000 becomes the provisional 500, and the true number is
    // found out when somebody asks for it.
    def.rowCount = 9000;
    Define(grid, def, {Column("a")});
    EXPECT_EQ(GetDef(grid).rowCount, 500);
    host.Clear();
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 1001);
    EXPECT_EQ(host.RowsAsked(), std::vector<int32_t>{2100000000});
    // Known now: asking again asks nothing.
    host.Clear();
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 1001);
    EXPECT_TRUE(host.calls.empty());
    DestroyWindow(grid);  // before its host goes
}
