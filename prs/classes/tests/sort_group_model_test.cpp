// The group rows of the sorting and grouping dialog without a window: the
// "GroupedColumns" text written and read back, the texts that cannot be read,
// more groups than rows, the drop-down of columns, moves, removals and the
// section ids, over a master stream of four columns (a long text second).
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sort_group.h"

namespace {

// Column types are the codes the model sees as a row's sqlType: in these tests 11 is the
// timestamp, 2 the number, 12 the text and -1 the long text.
struct Column {
    const char* name;
    int16_t type;
};

// Stands in for the report in memory. Columns are numbered from 1, a section exists only if a test
// puts its id into sections, and what the model writes goes to a separate map, so the values read
// stay as the test set them.
class FakeSource : public SortGroupSource {
public:
    // Index 0 is column 1, so AMOUNT at index 2 is the column 3 that the tests expect.
    std::vector<Column> columns = {{"STAMP", 11}, {"MEMO", -1}, {"AMOUNT", 2}, {"NAME", 12}};
    std::map<int16_t, std::pair<int16_t, int16_t>> sections;  // id -> keep together, header option
    std::map<int16_t, std::pair<int16_t, int16_t>> written;

    int16_t ColumnCount() override { return static_cast<int16_t>(columns.size()); }
    // Numbers outside 1 to the column count return false and leave both outputs untouched; with
    // four columns that means 0 and 5, for example.
    bool ColumnInfo(int16_t n, std::string* name, int16_t* type) override {
        if (n < 1 || n > ColumnCount()) return false;
        *name = columns[static_cast<size_t>(n - 1)].name;
        *type = columns[static_cast<size_t>(n - 1)].type;
        return true;
    }
    // The comparison is exact, case included, which is why "{name}" is not a column although NAME
    // is. A name not found gives -1, never 0.
    int16_t ColumnNumber(const std::string& name) override {
        for (size_t i = 0; i < columns.size(); ++i)
            if (name == columns[i].name) return static_cast<int16_t>(i + 1);
        return -1;
    }
    // A false return tells the model that the section does not exist; that is where its header and
    // footer flags come from.
    bool ReadSection(int16_t id, bool, int16_t* keep, int16_t* option) override {
        auto it = sections.find(id);
        if (it == sections.end()) return false;
        *keep = it->second.first;
        *option = it->second.second;
        return true;
    }
    // An id without a section is dropped, so writing can never bring a section into being.
    void WriteSection(int16_t id, bool, int16_t keep, int16_t option) override {
        if (sections.count(id)) written[id] = {keep, option};
    }
};

// Header, footer and section values are not set here and keep the defaults of SortGroupRow.
SortGroupRow Row(int16_t column, int16_t type, int16_t filter, const char* interval, int16_t order) {
    SortGroupRow r;
    r.column = column;
    r.sqlType = type;
    r.filter = filter;
    r.interval = interval;
    r.sortOrder = order;
    return r;
}

// Each case goes from row to text and from the text back to a row. Filter 0 is each value and 1 a
// plain interval; for a timestamp 3 is Month and 7 is Minute. A descending group without an
// interval keeps an empty second place, as in "{NAME,,Descending}", so that the order stays third.
TEST(SortGroupModelTest, GroupsAreWrittenAndReadBack) {
    struct Case {
        const char* label;
        SortGroupRow row;
        const char* text;
    };
    const Case kCases[] = {
        {"a numeric interval, descending", Row(3, 2, 1, "100", 1), "{AMOUNT,Interval(AMOUNT,100),Descending}"},
        {"minutes of a timestamp", Row(1, 11, 7, "15", 0), "{STAMP,Interval(Minute(STAMP),15)}"},
        {"months of a timestamp, descending", Row(1, 11, 3, "3", 1), "{STAMP,Interval(Month(STAMP),3),Descending}"},
        {"each value of a text", Row(4, 12, 0, "1", 0), "{NAME}"},
        {"each value, descending", Row(4, 12, 0, "1", 1), "{NAME,,Descending}"},
        {"prefix characters", Row(4, 12, 1, "2", 0), "{NAME,Interval(NAME,2)}"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        FakeSource source;
        SortGroupModel model;
        model.rows[0] = c.row;
        // Rows count only up to inUse, so filling rows[0] by hand needs this as well.
        model.inUse = 1;
        EXPECT_EQ(model.Write(source), c.text);
        // A fresh model is read into, so no value can be left over from the row that was written.
        SortGroupModel back;
        ASSERT_EQ(back.Read(c.text, source), 0);
        ASSERT_EQ(back.inUse, 1);
        EXPECT_EQ(back.rows[0].column, c.row.column);
        EXPECT_EQ(back.rows[0].filter, c.row.filter);
        EXPECT_EQ(back.rows[0].interval, c.row.interval);
        EXPECT_EQ(back.rows[0].sortOrder, c.row.sortOrder);
        // The text holds no type; it has to come from the source by way of the column's name.
        EXPECT_EQ(back.rows[0].sqlType, c.row.sqlType);
    }
    FakeSource source;
    SortGroupModel model;
    ASSERT_EQ(model.Read("{STAMP,Interval(Month(STAMP),3),Descending},{NAME}", source), 0);
    EXPECT_EQ(model.inUse, 2);
    EXPECT_EQ(model.Write(source), "{STAMP,Interval(Month(STAMP),3),Descending},{NAME}");
}

// Failures are told apart by their code: a group without a name and a name that is no column. One
// bad group fails the whole text, even when the group before it is good, as with
// "{NAME},{,Interval(NAME,2)}".
TEST(SortGroupModelTest, TextsThatCannotBeReadAndGroupsWithoutAnInterval) {
    struct Case {
        const char* text;
        int16_t result;
        int32_t inUse;
    };
    const Case kCases[] = {
        {"", 0, 0},
        {"   ", 0, 0},
        {"{NAME},{,Interval(NAME,2)}", kSortGroupErrNoName, 0},
        {"{NOSUCH}", kSortGroupErrNotAColumn, 0},
        {"{name}", kSortGroupErrNotAColumn, 0},
        {"{AMOUNT},{NAME}", 0, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        FakeSource source;
        SortGroupModel model;
        EXPECT_EQ(model.Read(c.text, source), c.result);
        // The row count is compared only after a successful read; for failed ones the 0 in the
        // table is not checked.
        if (c.result == 0) {
            EXPECT_EQ(model.inUse, c.inUse);
        }
    }
    FakeSource source;
    SortGroupModel model;
    ASSERT_EQ(model.Read("{AMOUNT}", source), 0);
    EXPECT_EQ(model.rows[0].interval, "1") << "a stored group without an interval";
    // A date part whose column does not match stays the filter, interval 1;
    // an interval not on the group's column is ignored.
    ASSERT_EQ(model.Read("{STAMP,Interval(Hour(OTHER),6)},{AMOUNT,Interval(NAME,5)}", source), 0);
    // Here 6 is the filter for Hour, not the 6 given as the interval. That one is dropped with the
    // foreign column OTHER, and the interval falls back to "1".
    EXPECT_EQ(model.rows[0].filter, 6);
    EXPECT_EQ(model.rows[0].interval, "1");
    EXPECT_EQ(model.rows[1].filter, 0);
    EXPECT_EQ(model.rows[1].interval, "1");
}

// Group 1 gets only a header section and group 2 only a footer, so a mix-up of the two groups or
// the two kinds would show in the flags.
TEST(SortGroupModelTest, SectionsGiveTheFlagsAndTakeTheValuesOnWriting) {
    FakeSource source;
    source.sections[SortGroupHeaderId(1)] = {2, 1};
    source.sections[SortGroupFooterId(2)] = {1, 0};
    SortGroupModel model;
    ASSERT_EQ(model.Read("{AMOUNT},{NAME}", source), 0);
    EXPECT_EQ(model.rows[0].header, 1);
    EXPECT_EQ(model.rows[0].footer, 0);
    EXPECT_EQ(model.rows[0].keepTogether, 2);
    EXPECT_EQ(model.rows[0].headerOption, 1);
    EXPECT_EQ(model.rows[1].header, 0);
    EXPECT_EQ(model.rows[1].footer, 1);
    EXPECT_EQ(model.rows[1].keepTogether, 1);
    // The changed value must reach the footer of group 2, while the header of group 1 is written
    // with the {2, 1} it was read with.
    model.rows[1].keepTogether = 2;
    model.Write(source);
    EXPECT_EQ(source.written[SortGroupHeaderId(1)], std::make_pair(int16_t{2}, int16_t{1}));
    EXPECT_EQ(source.written[SortGroupFooterId(2)], std::make_pair(int16_t{2}, int16_t{0}));
    EXPECT_EQ(source.written.size(), 2u) << "only sections that exist";

    // Header ids count up from 3 and footer ids down from 998: group n has 2 + n and 999 - n. For
    // eight groups that gives 3 to 10 and 991 to 998, so the two ranges do not meet.
    EXPECT_EQ(SortGroupHeaderId(1), 3);
    EXPECT_EQ(SortGroupFooterId(1), 998);
    EXPECT_EQ(SortGroupHeaderId(8), 10);
    EXPECT_EQ(SortGroupFooterId(8), 991);
}

TEST(SortGroupModelTest, NineStoredGroupsKeepTheNinthAsStored) {
    FakeSource source;
    std::string text;
    // The ninth group differs from the eight before it, so losing it or putting it in another
    // place would change the text.
    for (int i = 0; i < 9; ++i) text += std::string(i ? "," : "") + (i == 8 ? "{NAME,,Descending}" : "{AMOUNT}");
    SortGroupModel model;
    ASSERT_EQ(model.Read(text.c_str(), source), 0);
    EXPECT_EQ(model.inUse, kSortGroupRows);
    ASSERT_EQ(model.beyond.size(), 1u);
    EXPECT_EQ(model.Write(source), text) << "no group lost, none written past the rows";
}

TEST(SortGroupModelTest, TheDropDownOfColumnsSkipsTheLongText) {
    FakeSource source;
    SortGroupModel model;
    model.CountColumns(source);
    // Column 2 is missing because of its type -1. Entries of the drop-down are therefore not
    // column numbers: entry 2 is listTable[1], which is column 3, AMOUNT.
    EXPECT_EQ(model.listTable, (std::vector<int16_t>{1, 3, 4}));
    ASSERT_EQ(model.ListCount(1), 3);
    std::string text;
    ASSERT_TRUE(model.ListText(1, 2, source, &text));
    EXPECT_EQ(text, "AMOUNT");
    // Choose works on the edit copy, so the row has to be loaded first.
    model.Load(1);
    model.Choose(1, 2, source);
    EXPECT_EQ(model.edit.column, 3);
    EXPECT_EQ(model.edit.interval, "0") << "a newly chosen column";
    EXPECT_EQ(model.ListCount(3), 2) << "Each Value and Interval";
    // Entries count from 1 and the stored values from 0: the second entry of cell 3 gives filter
    // 1, and the second of cell 2 gives sort order 1.
    model.Choose(3, 2, source);
    model.Choose(2, 2, source);
    EXPECT_EQ(model.edit.filter, 1);
    EXPECT_EQ(model.edit.sortOrder, 1);
    // Nothing has been committed yet, so the cells of the current row must show the edit copy.
    ASSERT_TRUE(model.CellText(1, 3, source, &text));
    EXPECT_EQ(text, "Interval");
    ASSERT_TRUE(model.CellText(1, 2, source, &text));
    EXPECT_EQ(text, "Descending");
    EXPECT_FALSE(model.CellText(2, 1, source, &text)) << "an empty row shows nothing";
    // Leaving the row stores it; the next row can be entered, not the one after.
    EXPECT_FALSE(model.Commit(1, 3, {}));
    // The first of the four values ends up in header and the third in keepTogether.
    EXPECT_TRUE(model.Commit(1, 2, {1, 0, 2, 0}));
    EXPECT_EQ(model.inUse, 1);
    EXPECT_EQ(model.rows[0].header, 1);
    EXPECT_EQ(model.rows[0].keepTogether, 2);
    model.Load(2);
    EXPECT_FALSE(model.Commit(2, 3, {})) << "from a row without a column";
    // Going back up from an empty row is allowed; only going further down is refused.
    EXPECT_TRUE(model.Commit(2, 1, {}));
}

TEST(SortGroupModelTest, MovesAndRemovals) {
    FakeSource source;
    SortGroupModel model;
    ASSERT_EQ(model.Read("{STAMP},{AMOUNT,Interval(AMOUNT,5)},{NAME}", source), 0);
    // The target is counted before the row is taken out. Removing row 1 shifts the others up, so
    // "before 3" becomes 2; in the upward move from 3 to 1 below nothing shifts and the result is
    // 1.
    EXPECT_EQ(model.Move(1, 3), 2) << "row 1 before row 3 lands on row 2";
    EXPECT_EQ(model.rows[0].column, 3);
    EXPECT_EQ(model.rows[0].interval, "5");
    EXPECT_EQ(model.rows[1].column, 1);
    EXPECT_EQ(model.rows[2].column, 4);
    // The current row follows the moved one.
    EXPECT_EQ(model.current, 2);
    EXPECT_EQ(model.Move(3, 1), 1);
    EXPECT_EQ(model.Write(source), "{NAME},{AMOUNT,Interval(AMOUNT,5)},{STAMP}");
    model.Load(1);
    model.Remove(1);
    EXPECT_EQ(model.inUse, 2);
    // Column 3 is AMOUNT, which moved up from row 2 when NAME was removed; the row freed at the
    // end is reset to no column.
    EXPECT_EQ(model.edit.column, 3) << "the next row becomes the edit copy";
    EXPECT_EQ(model.rows[2].column, kSortGroupNoColumn);
    model.Remove(2);
    model.Remove(1);
    EXPECT_EQ(model.inUse, 0);
    EXPECT_EQ(model.Write(source), "");
}

}  // namespace
