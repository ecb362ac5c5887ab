// The CrossTabSpec text written and read back over a list of source columns.
#include <gtest/gtest.h>

#include <memory>

#include "application.h"
#include "crosstab_layout.h"
#include "cursor.h"
#include "data_stream.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvtest/odbc.h"
#include "rt_registry.h"
#include "sales_fixture.h"

namespace {

// Checks the text form of a crosstab layout in both directions, the editing of its group list, and
// a crosstab built from such a text. The text tests send models through Written and Read over this
// shared list, where a group's column is a position counted from 1, so reordering the entries
// changes the expected strings. The editing tests give CrosstabGroupRows a pointer to a model and
// look at that model before and after Commit. The last test takes its columns from a stream built
// on a database, passes the written text to KVBUILD and compares the fetched rows.
const std::vector<CrosstabSourceColumn> kColumns = {{"Region", 1}, {"OrderDate", 9}, {"Amount", 8}, {"Code", 12},
                                                    {"Qty", 4},    {"Stamp", 11},    {"At", 10},    {"Ratio", 7}};

// The groups of both axes share one vector: the first rowGroupCount entries are row groups and the
// rest are column groups. Here Region is the row group and OrderDate, by month in steps of 3, the
// column group.
CrosstabSpecModel Example() {
    CrosstabSpecModel m;
    m.groups = {{1, 1, "", 0}, {2, 3, "Quarter", 3}};
    m.rowGroupCount = 1;
    m.cellColumn = 3;
    m.cellSummation = 1;
    m.totals[1] = 1;
    return m;
}

// A refused write is recorded as a failure but does not end the test; the returned text is then
// empty.
std::string Written(const CrosstabSpecModel& m) {
    std::string text;
    EXPECT_TRUE(WriteCrosstabSpec(m, kColumns, &text));
    return text;
}

// The model is returned whatever the result code is, so a caller expecting 1 can still check how
// much was read before the stop.
CrosstabSpecModel Read(const std::string& text, int16_t expected = 0) {
    CrosstabSpecModel m;
    EXPECT_EQ(ReadCrosstabSpec(text, kColumns, &m), expected) << text;
    return m;
}

TEST(CrosstabSpecText, TheExampleIsWrittenAndReadBackToTheSameModel) {
    std::string text = Written(Example());
    // Each group is written as column, expression and heading. The blank after Interval(...)
    // belongs to the expression, and only a heading that has text gets braces of its own.
    EXPECT_EQ(text,
              "{{Region,,}},{{OrderDate,Interval(Month(OrderDate), 3) ,{Quarter}}},{Sum(2,Amount)},"
              "{{None},{Sum},{None}}");
    EXPECT_EQ(Read(text), Example());
}

TEST(CrosstabSpecText, TheEmptyTextOpensEmptyAndWritesTheFirstColumn) {
    CrosstabSpecModel m = Read("");
    EXPECT_TRUE(m.groups.empty());
    EXPECT_EQ(m.cellColumn, 1);
    EXPECT_EQ(m.cellSummation, 0);
    // With no summation the cell is the bare column name, without a function around it, and an
    // axis without groups is an empty pair of braces.
    EXPECT_EQ(Written(m), "{},{},{Region},{{None},{None},{None}}");
}

// The same type number gives different expressions by column type: type 3 is Month on OrderDate
// but Minute on At, and type 2 is Left on Region but Interval on Amount. An interval of 0 leaves
// out the Interval wrapper, and a group with no expression reads back as type 1.
TEST(CrosstabSpecText, GroupExpressionsByColumnType) {
    const struct {
        int16_t column, type;
        int32_t interval;
        const char* expression;
        int16_t readType;  // the type read back
    } cases[] = {
        {2, 3, 0, "Month(OrderDate)", 3},
        {2, 3, 3, "Interval(Month(OrderDate), 3) ", 3},
        {2, 1, 0, "", 1},
        {2, 8, 2, "Interval(QtrStr(OrderDate), 2) ", 8},
        {1, 2, 0, "", 1},  // prefix of no characters: read back as Each Value
        {1, 2, 4, "Left(Region, 4) ", 2},
        {4, 2, 1, "Left(Code, 1) ", 2},
        {3, 2, 50, "Interval(Amount, 50) ", 2},
        {5, 2, 0, "", 1},
        {6, 11, 0, "Second(Stamp)", 11},
        {6, 9, 6, "Interval(Hour(Stamp), 6) ", 9},
        {7, 3, 15, "Interval(Minute(At), 15) ", 3},
        {8, 2, 5, "", 1},  // REAL has no group expression
        {2, 9, 0, "", 1},  // a type beyond the column's list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        CrosstabSpecGroup g{c.column, c.type, "", c.interval};
        const CrosstabSourceColumn& column = kColumns[c.column - 1];
        EXPECT_EQ(FormatCrosstabGroup(column, g), c.expression);
        CrosstabSpecModel m;
        m.groups = {g};
        m.rowGroupCount = 1;
        CrosstabSpecModel back = Read(Written(m));
        ASSERT_EQ(back.groups.size(), 1u);
        EXPECT_EQ(back.groups[0].type, c.readType);
        // Without an expression the interval has nowhere to go in the text: the 5 given for Ratio
        // is lost, so it is compared only where something was written.
        if (*c.expression) {
            EXPECT_EQ(back.groups[0].interval, c.interval);
        }
    }
}

TEST(CrosstabSpecText, ReadingDropsUnknownColumnsAndStopsAtMalformedCells) {
    // An unknown group column is no error. Nowhere is dropped and not counted, so rowGroupCount is
    // 1 and Qty moves up to groups[1]. The unknown total Bad reads as 0.
    CrosstabSpecModel m =
        Read("{{Nowhere,,},{Region,,}},{{Qty,Interval(Qty, 10) ,}},{Count(2,Amount)},{{Maximum},{Minimum},{Bad}}");
    ASSERT_EQ(m.groups.size(), 2u);
    EXPECT_EQ(m.rowGroupCount, 1);
    EXPECT_EQ(m.groups[0].column, 1);
    EXPECT_EQ(m.groups[1], (CrosstabSpecGroup{5, 2, "", 10}));
    EXPECT_EQ(m.cellColumn, 3);
    EXPECT_EQ(m.cellSummation, 3);
    EXPECT_EQ(m.totals[0], 5);
    EXPECT_EQ(m.totals[1], 4);
    EXPECT_EQ(m.totals[2], 0);

    // An unknown name falls back by itself: Total(1,Qty) keeps column 5 with summation 0, while
    // Sum(1,Nowhere) keeps summation 1 with column 1. Text that breaks the function form returns 1
    // and leaves column 1 and summation 0.
    const struct {
        const char* cell;
        int16_t rc, column, summation;
    } cells[] = {
        {"Qty", 0, 5, 0},          {"Nowhere", 0, 1, 0},        {"Average(1,Qty)", 0, 5, 2},
        {"Total(1,Qty)", 0, 5, 0}, {"Sum(1,Nowhere)", 0, 1, 1}, {"Sum(1,Qty", 1, 1, 0},
        {"Sum(1 Qty)", 1, 1, 0},   {"Sum(1,Qty)x", 1, 1, 0},    {"Sum(1,2,Qty)", 1, 1, 0},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.cell);
        // All three totals are Sum, which reads as 1, so a 0 in the last one shows that reading
        // ended at the cell.
        CrosstabSpecModel cm = Read(std::string("{{Region,,}},{{Qty,,}},{") + c.cell + "},{{Sum},{Sum},{Sum}}", c.rc);
        EXPECT_EQ(cm.cellColumn, c.column);
        EXPECT_EQ(cm.cellSummation, c.summation);
        // Malformed parentheses leave the totals unread.
        EXPECT_EQ(cm.totals[2], c.rc ? 0 : 1);
    }
}

TEST(CrosstabSpecText, HeadingsHoldingSeparatorsBracesAndQuotesRoundTrip) {
    for (const char* heading :
         {"Quarter", "North, South", "{x}", "a \"b\" c", "it's", "(1)", "a(b", "c)", " padded", "{{a},b}"}) {
        SCOPED_TRACE(heading);
        // The heading goes into a group on each axis and the whole model is compared, so a
        // separator that leaked out of a heading would also show in the fields after it.
        // Parentheses may be unpaired here; braces may not.
        CrosstabSpecModel m = Example();
        m.groups[1].heading = heading;
        m.groups[0].heading = heading;
        EXPECT_EQ(Read(Written(m)), m);
    }
}

TEST(CrosstabSpecText, AGroupOrCellWithoutAColumnOrAHeadingWithUnpairedBracesIsNotWritten) {
    CrosstabSpecModel m = Example();
    // Column 9 is one past the eight source columns, and cell column 0 lies before the first.
    m.groups[0].column = 9;
    std::string text = "unchanged";
    EXPECT_FALSE(WriteCrosstabSpec(m, kColumns, &text));
    m = Example();
    m.cellColumn = 0;
    EXPECT_FALSE(WriteCrosstabSpec(m, kColumns, &text));
    // Braces that do not pair up cannot be read back whole.
    for (const char* heading : {"}", "a{b", "}{"}) {
        // In "}{" the counts are equal but the closing brace comes first, so comparing counts
        // alone would let it through.
        m = Example();
        m.groups[1].heading = heading;
        EXPECT_FALSE(WriteCrosstabSpec(m, kColumns, &text)) << heading;
    }
    // The same string went through each refused write, so this shows that none of them left
    // partial output.
    EXPECT_EQ(text, "unchanged");
}

// Three row groups and two column groups.
CrosstabSpecModel FiveGroups() {
    CrosstabSpecModel m;
    m.groups = {{1, 1, "", 0}, {4, 2, "", 2}, {5, 2, "", 10}, {2, 3, "Q", 3}, {6, 4, "", 0}};
    m.rowGroupCount = 3;
    return m;
}

// EndEdit and the Choose calls change only the pending record, which CellText shows for the
// selected row; Commit copies it into the model and returns whether anything was stored. Selecting
// the row after the last one starts a new entry.
TEST(CrosstabGroupRows, EditsStayInTheRecordUntilTheRowIsLeft) {
    CrosstabSpecModel m = FiveGroups();
    CrosstabGroupRows rows(&m, &kColumns);
    EXPECT_EQ(rows.RowCount(), 3);
    EXPECT_EQ(rows.CellText(2, 1), "Code");
    EXPECT_EQ(rows.CellText(2, 2), "Prefix Characters");
    EXPECT_EQ(rows.CellText(2, 3), "2");
    EXPECT_EQ(rows.CellText(1, 3), "");
    rows.Select(2);
    rows.EndEdit(3, "5");
    rows.EndEdit(4, "Start");
    EXPECT_EQ(rows.CellText(2, 3), "5");
    EXPECT_EQ(m.groups[1].interval, 2);
    EXPECT_TRUE(rows.Commit());
    EXPECT_EQ(m.groups[1], (CrosstabSpecGroup{4, 2, "Start", 5}));
    // Nothing typed changes nothing.
    rows.Select(1);
    rows.EndEdit(3, nullptr);
    rows.EndEdit(4, "");
    EXPECT_FALSE(rows.Commit());

    // A new row without a column is never stored; with one it is appended
    // after the row groups, before the column groups.
    rows.Select(4);
    rows.EndEdit(3, "7");
    // Set by hand so that the refusal rests on the missing column and not on a record that counts
    // as unchanged.
    rows.edit.changed = true;
    EXPECT_FALSE(rows.Commit());
    rows.Select(4);
    rows.ChooseColumn(2);
    rows.ChooseType(3);
    rows.EndEdit(1, nullptr);
    EXPECT_TRUE(rows.Commit());
    EXPECT_EQ(m.rowGroupCount, 4);
    EXPECT_EQ(m.groups[3], (CrosstabSpecGroup{2, 3, "", 0}));
    // The new row group took index 3, which pushed the month group with heading Q to index 4;
    // rowGroupCount has to grow with the insertion or the axes would mix.
    EXPECT_EQ(m.groups[4].heading, "Q");

    // Column groups: appended at the end of the whole list.
    rows.ShowRows(false);
    // Row numbers start again at 1 on this axis, so row 1 is now groups[4].
    EXPECT_EQ(rows.RowCount(), 2);
    EXPECT_EQ(rows.CellText(1, 2), "Month");
    rows.Select(3);
    rows.ChooseColumn(7);
    rows.ChooseType(4);
    rows.ChooseType(5);  // not a TIME group type
    rows.EndEdit(2, nullptr);
    EXPECT_TRUE(rows.Commit());
    EXPECT_EQ(m.groups.back(), (CrosstabSpecGroup{7, 4, "", 0}));
    // A new column whose list is shorter resets the type.
    rows.Select(1);
    // Row 1 held type 3, Month, which the list for Amount does not reach, so the type goes back to
    // 1.
    rows.ChooseColumn(3);
    EXPECT_EQ(rows.edit.type, 1);
}

TEST(CrosstabGroupRows, MovingExchangesAndDeletingRemovesTheSelectedRows) {
    CrosstabSpecModel m = FiveGroups();
    CrosstabGroupRows rows(&m, &kColumns);
    // The columns 1, 4, 5 become 5, 4, 1. The deletion below names row 3 twice but removes it
    // once, leaving only column 4 on this axis and both column groups untouched.
    rows.Swap(1, 3);
    EXPECT_EQ(m.groups[0].column, 5);
    EXPECT_EQ(m.groups[2].column, 1);
    // Ranges selected in any order: rows 1 and 3 go, row 2 stays.
    rows.Delete({1, 3, 3});
    ASSERT_EQ(m.rowGroupCount, 1);
    EXPECT_EQ(m.groups[0].column, 4);
    EXPECT_EQ(m.groups.size(), 3u);
    rows.ShowRows(false);
    rows.Swap(1, 2);
    EXPECT_EQ(m.groups[1].column, 6);
    // Row 9 does not exist and is passed over. Row 2 is the month group after the exchange, so
    // column 6 stays and the row group count does not change.
    rows.Delete({2, 9});
    EXPECT_EQ(m.groups.size(), 2u);
    EXPECT_EQ(m.groups[1].column, 6);
    EXPECT_EQ(m.rowGroupCount, 1);
}

class CrosstabSpecBuild : public SalesTest {
protected:
    RtHandle NewStream(const char* name, int16_t type) {
        RtHandle stream = 0;
        EXPECT_EQ(DataStreamCreate(*RtAppFromHandle(app_), name, type, 0, &stream), 0);
        return stream;
    }
};

// The totals the dialog offers, Minimum and Maximum among them, build and run.
TEST_F(CrosstabSpecBuild, AWrittenLayoutBuildsACrosstabWithItsCellsAndTotals) {
    const char* kSelect = "select region, month, amount from sales";
    // This plain stream only supplies the column list for the text; the crosstab is built
    // separately from the same select.
    RtHandle source = NewStream("src", 0);
    ASSERT_EQ(KVBUILD(source, kSelect, kCursorSelect, "main", 0, nullptr, nullptr), 0);
    std::vector<CrosstabSourceColumn> columns = CrosstabSourceColumns(source);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[1].name, "month");
    CrosstabSpecModel m;
    m.groups = {{1, 1, "", 0}, {2, 1, "", 0}};
    m.rowGroupCount = 1;
    m.cellColumn = 3;
    m.cellSummation = 4;  // Minimum
    // The first two totals differ so that a mix-up shows: totals[0] makes the RowTotal column,
    // where East has the greater of 10 and 5, and totals[1] the totals row, where month 1 has the
    // lesser of 10 and 7.
    m.totals[0] = 5;      // Maximum
    m.totals[1] = 4;
    m.totals[2] = 5;
    std::string text;
    ASSERT_TRUE(WriteCrosstabSpec(m, columns, &text));
    EXPECT_EQ(text, "{{region,,}},{{month,,}},{Minimum(2,amount)},{{Maximum},{Minimum},{Maximum}}");
    RtHandle crosstab = NewStream("xt", kStreamCrosstabQuery);
    ASSERT_EQ(KVBUILD(crosstab, kSelect, kCursorSelect, "main", 0, nullptr, text.c_str()), 0);
    auto* x = dynamic_cast<CDataStream*>(RtHandleLookup(crosstab, kKindStream));
    ASSERT_NE(x, nullptr);
    int32_t result = 0;
    ASSERT_EQ(x->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    std::vector<std::string> headers;
    for (int16_t i = 1; i <= x->GetColumnCount(); ++i) headers.emplace_back(x->GetColumn(i)->header.c_str());
    std::vector<std::vector<std::string>> rows;
    // Records are numbered from 1 and read until a fetch fails; the totals row comes as the last
    // record.
    for (int32_t n = 1;; ++n) {
        int32_t record = 0;
        if (x->Act(KVACT_FETCH, nullptr, &record, n, kFetchAbsolute) != 0) break;
        std::vector<std::string> row;
        for (int16_t i = 1; i <= x->GetColumnCount(); ++i) {
            const char* v = x->GetColumn(i)->GetValue(false);
            row.emplace_back(v ? v : "");
        }
        rows.push_back(row);
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"Region", "1", "2", "RowTotal"}));
    // Cells: the least amount of each region and month. The row totals take
    // the greatest of the row's cells; the totals row the least of each column.
    const std::vector<std::vector<std::string>> expected = {
        {"East", "10", "5", "10"}, {"West", "7", "20", "20"}, {"", "7", "5", "10"}};
    EXPECT_EQ(rows, expected);
}

}  // namespace
