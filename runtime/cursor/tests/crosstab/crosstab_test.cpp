// Crosstabs over a sales table in SQLite through ODBC: every cell, row total
// and column total checked against the equivalent GROUP BY query on the same
// data; fixed row and column headings; the errors of the crosstab text; a crosstab
// over a view of a named parent; changes refused with the database untouched;
// headings that differ only in case sharing one cell.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "crosstab.h"
#include "cursor_changes.h"
#include "kvrttest/cursor_db.h"
#include "view_stream.h"

namespace cursortest {
namespace {

// Builds crosstabs from a select and a layout text, reads them back as plain strings and compares
// them with SQL aggregates run over direct_ on the same table. A stream comes from NewCrosstab,
// Build gives it its source and layout, Act opens it, and Rows fetches by number until the end of
// data. Crosstab does the first three steps in one call. Query and Scalar supply the expected
// values, and ExpectRegionYearSums joins both sides for the common region by year case. Build must
// come before open, and open before fetch.
constexpr const char* kSalesSelect = "select region, year, amount from sales";
// The four parts are row groups, column groups, cell expression and summations. The three
// summations are, in order, the row total, the column totals and the grand total; None leaves one
// out.
constexpr const char* kSumLayout = "{{region}},{{year}},{Sum(amount)},{Sum,Sum,Sum}";

using Table = std::vector<std::vector<std::string>>;

// The event callback is a plain function and can't carry a pointer to a test's own list, so the
// list is reached through this global. Null means that events are dropped.
std::vector<int16_t>* gEvents = nullptr;
// kEvAfterAction is left out, so the expected lists need not name it.
void RecordEvent(int16_t event, int32_t, int32_t, KVGENEVENT*) {
    if (gEvents && event != kEvAfterAction) gEvents->push_back(event);
}

// Compares by value, so that "1234" equals "1234.0000". Empty text gives 0 too, which is why
// checks for an empty cell compare the strings instead.
double Num(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

class CrosstabTest : public CursorDbTest {
protected:
    void SetUp() override {
        CursorDbTest::SetUp();
        Attach();
    }

    // Sales rows from a fixed pseudo-random sequence; North has no 1994 rows.
    void MakeSales(int rows = 240) {
        // The columns serve different tests: amount gives integer cells, price decimal ones, and
        // product a second group with three values.
        ASSERT_TRUE(
            direct_->Exec("CREATE TABLE sales (id INTEGER PRIMARY KEY, region VARCHAR(20), year INTEGER, "
                          "product VARCHAR(10), amount INTEGER, price NUMERIC(10,2))"));
        const char* regions[] = {"West", "East", "South", "North"};
        const char* products[] = {"P2", "P1", "P3"};
        // The fixed seed gives the same rows in each run. Unsigned arithmetic wraps at 32 bits,
        // which the sequence relies on.
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            // Takes 15 bits from the upper half, 0 to 32767, because the low bits of such a
            // sequence repeat after few steps.
            return (seed >> 16) & 0x7FFF;
        };
        // One transaction for all rows; otherwise SQLite would commit each insert on its own,
        // which is slow.
        ASSERT_TRUE(direct_->Exec("BEGIN"));
        for (int i = 1; i <= rows; ++i) {
            std::string region = regions[next() % 4];
            int year = 1994 + static_cast<int>(next() % 4);
            // Leaves one region and year pair without rows, so there is a cell that must come out
            // empty rather than zero.
            if (region == "North" && year == 1994) year = 1995;
            std::string product = products[next() % 3];
            int amount = 1 + static_cast<int>(next() % 1000);
            // The whole part is 0 to 99 and the fraction 10 to 99, so there are always two
            // decimals, as in 7.45.
            std::string price = std::to_string(next() % 10000 / 100) + "." + std::to_string(10 + next() % 90);
            ASSERT_TRUE(direct_->Exec("INSERT INTO sales VALUES (" + std::to_string(i) + ", '" + region + "', " +
                                      std::to_string(year) + ", '" + product + "', " + std::to_string(amount) + ", " +
                                      price + ")"));
        }
        ASSERT_TRUE(direct_->Exec("COMMIT"));
    }

    // The stream is only created here; the caller still has to build and open it. The type decides
    // whether Build takes a connection or a parent cursor as its source.
    CCrosstabView* NewCrosstab(int16_t type = kStreamCrosstabQuery, const char* name = "x") {
        auto* x = dynamic_cast<CCrosstabView*>(NewStream(name, type));
        EXPECT_NE(x, nullptr);
        return x;
    }

    // Builds and opens a crosstab; null (with a test failure) when either fails.
    CCrosstabView* Crosstab(const char* layout, const char* sql = kSalesSelect, const char* name = "x") {
        CCrosstabView* x = NewCrosstab(kStreamCrosstabQuery, name);
        if (!x) return nullptr;
        int16_t rc = x->Build(sql, kCursorSelect, "main", kAccBrowse, nullptr, layout);
        EXPECT_EQ(rc, 0) << layout;
        if (rc != 0) return nullptr;
        int32_t result = 0;
        // An empty text opens the crosstab without an extra condition.
        rc = x->Act(KVACT_OPEN, "", &result, 0, 0);
        EXPECT_EQ(rc, 0) << layout;
        return rc == 0 ? x : nullptr;
    }

    // Reads the rows by number from 1 up, totals row included. Columns are numbered from 1 but the
    // vector from 0, so row[0] is the row heading and row[i] is column i + 1. Null values become
    // "".
    static Table Rows(CCrosstabView* x) {
        Table out;
        for (int32_t n = 1;; ++n) {
            int32_t record = 0;
            int16_t rc = x->Act(KVACT_FETCH, nullptr, &record, n, kFetchAbsolute);
            if (rc == kEndOfData) break;
            EXPECT_GE(rc, 0) << "row " << n;
            // An error ends the loop as well, since the end of data might then never be reported.
            if (rc < 0) break;
            std::vector<std::string> row;
            for (int16_t i = 1; i <= x->GetColumnCount(); ++i) {
                const char* v = x->GetColumn(i)->GetValue(false);
                row.emplace_back(v ? v : "");
            }
            out.push_back(row);
        }
        return out;
    }

    // Indexed like the rows of Rows: element 0 heads the row heading column.
    static std::vector<std::string> Headers(CCrosstabView* x) {
        std::vector<std::string> out;
        for (int16_t i = 1; i <= x->GetColumnCount(); ++i) out.emplace_back(x->GetColumn(i)->header.c_str());
        return out;
    }

    // The rows of `sql` as a map from the first `keys` values to the next value.
    std::map<std::vector<std::string>, std::string> Query(const std::string& sql, size_t keys) {
        std::map<std::vector<std::string>, std::string> out;
        for (const kvtest::Row& r : direct_->Query(sql)) {
            std::vector<std::string> k;
            for (size_t i = 0; i < keys; ++i) k.push_back(r[i].value_or(""));
            // A later row with the same key would replace an earlier one, so the callers group by
            // exactly the key columns. NULL becomes "", as it does in Rows.
            out[k] = r[keys].value_or("");
        }
        return out;
    }

    // No row and a NULL result both give "".
    std::string Scalar(const std::string& sql) {
        auto rows = direct_->Query(sql);
        return rows.empty() || rows[0].empty() ? std::string() : rows[0][0].value_or("");
    }

    // The crosstab of amounts by region and year against the GROUP BY sums.
    void ExpectRegionYearSums(CCrosstabView* x) {
        // The expected values come from separate queries, so totals are not merely added up from
        // the cells under test.
        auto cells = Query("SELECT region, year, SUM(amount) FROM sales GROUP BY region, year", 2);
        auto rowTotals = Query("SELECT region, SUM(amount) FROM sales GROUP BY region", 1);
        auto columnTotals = Query("SELECT year, SUM(amount) FROM sales GROUP BY year", 1);
        std::string grand = Scalar("SELECT SUM(amount) FROM sales");
        std::vector<std::string> years;
        for (const kvtest::Row& r : direct_->Query("SELECT DISTINCT year FROM sales ORDER BY year")) {
            years.push_back(r[0].value_or(""));
        }
        std::vector<std::string> headers = Headers(x);
        // One column for the region, one for each year and one for the row total: four years make
        // six columns.
        ASSERT_EQ(headers.size(), years.size() + 2);
        for (size_t i = 0; i < years.size(); ++i) EXPECT_EQ(headers[i + 1], years[i]);
        EXPECT_EQ(headers.back(), "RowTotal");

        Table rows = Rows(x);
        // One row for each region and the totals row at the end.
        ASSERT_EQ(rows.size(), rowTotals.size() + 1);
        // The map is sorted by region, and the crosstab must list its rows in the same order:
        // East, North, South, West.
        size_t r = 0;
        for (const auto& [region, total] : rowTotals) {
            const std::vector<std::string>& row = rows[r++];
            EXPECT_EQ(row[0], region[0]);
            double cellSum = 0;
            for (size_t i = 0; i < years.size(); ++i) {
                auto it = cells.find({region[0], years[i]});
                if (it == cells.end()) {
                    // Compared as text, because Num would let "0" pass for an empty cell.
                    EXPECT_EQ(row[i + 1], "") << region[0] << " " << years[i];
                } else {
                    EXPECT_EQ(Num(row[i + 1]), Num(it->second)) << region[0] << " " << years[i];
                    cellSum += Num(row[i + 1]);
                }
            }
            EXPECT_EQ(Num(row.back()), Num(total)) << region[0];
            // Exact comparison of doubles works here: the amounts are integers, and 240 rows of at
            // most 1000 stay far below the limit of exact whole numbers.
            EXPECT_EQ(cellSum, Num(row.back())) << region[0];
        }
        const std::vector<std::string>& totals = rows.back();
        // The totals row has no heading of its own.
        EXPECT_EQ(totals[0], "");
        for (size_t i = 0; i < years.size(); ++i) {
            EXPECT_EQ(Num(totals[i + 1]), Num(columnTotals[{years[i]}])) << years[i];
        }
        EXPECT_EQ(Num(totals.back()), Num(grand));
    }
};

TEST_F(CrosstabTest, CellsAndTotalsEqualTheGroupBySums) {
    MakeSales();
    CCrosstabView* x = Crosstab(kSumLayout);
    ASSERT_NE(x, nullptr);
    // A crosstab answers 0 here although it is one, and it counts as a view in the next check.
    EXPECT_EQ(x->IsCrosstabObject(), 0);
    EXPECT_EQ(static_cast<CSqlCursor*>(x)->IsView(), 1);
    std::ostringstream dump;
    x->Dump(&dump, 1);
    EXPECT_NE(dump.str().find("------------- VIEW Data Stream ---- "), std::string::npos);
    // The dump's parent line shows the connection name that was given to Build.
    EXPECT_NE(dump.str().find("\n parent Cursor = main\n filter = \n sort = "), std::string::npos);
    // The crosstab becomes a memory cursor although it was built with kCursorSelect.
    EXPECT_EQ(x->cursorKind, kCursorMemory);
    // Each of the three Sum entries in the layout sets one flag.
    EXPECT_EQ(x->crosstabFlags, kXtRowTotal | kXtColumnTotals | kXtGrandTotal);
    // The source belongs to the crosstab alone.
    ASSERT_NE(x->Source(), nullptr);
    // Looking the source up by its own name finds nothing in the application.
    EXPECT_EQ(app_->FindDataStream(x->Source()->name, nullptr), nullptr);
    ExpectRegionYearSums(x);
    // Long integer cells; the summed row total is a decimal.
    CColumn* cell = x->GetColumn(2);
    EXPECT_EQ(cell->sqlType, SQL_INTEGER);
    EXPECT_EQ(cell->precision, 10u);
    // The number in the name is the column number, so the first data column is 2, after the row
    // heading.
    EXPECT_EQ(std::string(cell->name), "CtCol2");
    CColumn* total = x->GetColumn(x->GetColumnCount());
    EXPECT_EQ(total->sqlType, SQL_NUMERIC);
    EXPECT_EQ(total->precision, 18u);
    // Four decimals are why an empty sum is shown as "0.0000" in the tests with fixed headings.
    EXPECT_EQ(total->scale, 4);
    // Reopening reads the same rows again.
    Table first = Rows(x);
    ASSERT_EQ(x->Reopen(), 0);
    EXPECT_EQ(Rows(x), first);
}

TEST_F(CrosstabTest, OverAViewOfANamedParentTheCellsAreTheSame) {
    MakeSales();
    CSqlCursor* parent = NewCursor("p");
    // The parent is built but deliberately not opened.
    ASSERT_EQ(parent->BuildCursor(kSalesSelect, kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
    CCrosstabView* x = NewCrosstab(kStreamCrosstabView, "xv");
    ASSERT_NE(x, nullptr);
    // The parent is opened for the build when it is not open yet.
    ASSERT_EQ(x->Build("*", kCursorSelect, "p", kAccBrowse, nullptr, kSumLayout), 0);
    EXPECT_TRUE(parent->IsOpen());
    EXPECT_NE(dynamic_cast<CCursorView*>(x->Source()), nullptr);
    int32_t result = 0;
    ASSERT_EQ(x->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    ExpectRegionYearSums(x);
    // A view needs a parent that exists.
    CCrosstabView* orphan = NewCrosstab(kStreamCrosstabView, "xo");
    // A parent name that is not found is reported as an empty statement, not as a missing
    // connection.
    EXPECT_EQ(orphan->Build("*", kCursorSelect, "nosuch", kAccBrowse, nullptr, kSumLayout), kErrEmptyStatement);
}

TEST_F(CrosstabTest, AViewCrosstabFollowsItsParentsReopenAndReset) {
    MakeSales(60);
    CSqlCursor* parent = NewCursor("p");
    ASSERT_EQ(parent->BuildCursor(kSalesSelect, kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
    CCrosstabView* x = NewCrosstab(kStreamCrosstabView, "xv");
    ASSERT_EQ(x->Build("*", kCursorSelect, "p", kAccBrowse, nullptr, kSumLayout), 0);
    int32_t result = 0;
    ASSERT_EQ(x->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    size_t before = Rows(x).size();
    ASSERT_TRUE(direct_->Exec("INSERT INTO sales VALUES (1000, 'Zed', 1995, 'P1', 5, 1.5)"));
    // Only the parent is closed and opened again. The crosstab gets no call of its own, yet the
    // next Rows must include the new region.
    ASSERT_EQ(parent->Act(KVACT_CLOSE, "", &result, 0, 0), 0);
    ASSERT_EQ(parent->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    Table rows = Rows(x);
    ASSERT_EQ(rows.size(), before + 1);
    // Zed sorts after the other regions and the totals row is last. With 5 rows before there are 6
    // now, and Zed is at index 4.
    EXPECT_EQ(rows[rows.size() - 2][0], "Zed");
    // The parent's reset takes the crosstab's source columns away: the
    // crosstab is reset too and must be built again.
    parent->Reset(0);
    // After the reset the crosstab has no columns and no groups, and a fetch gives the same error
    // as on one that was never built.
    EXPECT_EQ(x->GetColumnCount(), 0);
    EXPECT_TRUE(x->Groups().empty());
    EXPECT_EQ(x->Act(KVACT_FETCH, nullptr, &result, 1, kFetchAbsolute), kErrBeforeBuild);
}

TEST_F(CrosstabTest, ClosingAndOpeningAgainLeavesNoRowFilesBehind) {
    MakeSales(60);
    CCrosstabView* x = Crosstab(kSumLayout);
    ASSERT_NE(x, nullptr);
    Table first = Rows(x);
    // Put on disk (row files are made when their first bytes have to reach
    // them), so that their removal shows.
    ASSERT_EQ(x->RowFile()->FlushFiles(), 0);
    // Shows that row files do exist at this point; without it the checks for none at the end would
    // prove nothing.
    EXPECT_FALSE(TempFiles("dat").empty());
    int32_t result = 0;
    ASSERT_EQ(x->Act(KVACT_CLOSE, "", &result, 0, 0), 0);
    EXPECT_FALSE(x->IsOpen());
    // Opening again after a close needs no new Build, and the rows must equal those read before.
    ASSERT_EQ(x->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    EXPECT_EQ(Rows(x), first);
    // The pointer x must not be used after this; the files are looked for by their extension only.
    ASSERT_EQ(app_->DeleteDataStream(x), 0);
    EXPECT_TRUE(TempFiles("dat").empty());
    EXPECT_TRUE(TempFiles("idx").empty());
}

TEST_F(CrosstabTest, AnOpenTextIsTheSourcesCondition) {
    MakeSales();
    CCrosstabView* x = Crosstab(kSumLayout);
    ASSERT_NE(x, nullptr);
    int32_t result = 0;
    // The crosstab is still open here; opening it again with a text is allowed and runs the source
    // anew.
    ASSERT_EQ(x->Act(KVACT_OPEN, "region = 'East'", &result, 0, 0), 0);
    Table rows = Rows(x);
    // One region is left, plus the totals row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "East");
    EXPECT_EQ(Num(rows[0].back()), Num(Scalar("SELECT SUM(amount) FROM sales WHERE region = 'East'")));
    // With a single region the grand total equals that region's row total.
    EXPECT_EQ(Num(rows[1].back()), Num(rows[0].back()));
    // Without a text the source runs as built again.
    ASSERT_EQ(x->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    ExpectRegionYearSums(x);
}

TEST_F(CrosstabTest, WithoutTotalsThereIsNoTotalsRowOrColumn) {
    MakeSales();
    CCrosstabView* x = Crosstab("{{region}},{{year}},{Sum(amount)},{None,None,None}");
    ASSERT_NE(x, nullptr);
    auto regions = Query("SELECT region, COUNT(*) FROM sales GROUP BY region", 1);
    Table rows = Rows(x);
    // Exactly one row for each region, without the extra totals row.
    EXPECT_EQ(rows.size(), regions.size());
    EXPECT_NE(Headers(x).back(), "RowTotal");
}

TEST_F(CrosstabTest, ColumnTotalsWithoutAGrandTotalLeaveTheRowTotalEmpty) {
    MakeSales();
    CCrosstabView* x = Crosstab("{{region}},{{year}},{Sum(amount)},{Sum,Sum,None}");
    ASSERT_NE(x, nullptr);
    Table rows = Rows(x);
    ASSERT_FALSE(rows.empty());
    // The totals row and the total column both exist, so their shared corner cell is there but
    // stays empty.
    EXPECT_EQ(rows.back().back(), "");
    // Index 1 is the first year column, and the years are sorted, so it belongs to 1994.
    EXPECT_EQ(Num(rows.back()[1]), Num(Scalar("SELECT SUM(amount) FROM sales WHERE year = 1994")));
}

TEST_F(CrosstabTest, TwoColumnGroupsGiveCombinedHeadingsAndCells) {
    MakeSales();
    // With two column groups, each pair of values that occurs gets one data column, headed like
    // East(1995).
    CCrosstabView* x = Crosstab("{{product}},{{region},{year}},{Sum(amount)},{None,None,None}",
                                "select product, region, year, amount from sales");
    ASSERT_NE(x, nullptr);
    // The query builds the same heading text, so a cell can be looked up by product and heading.
    auto cells = Query(
        "SELECT product, region || '(' || year || ')', SUM(amount) FROM sales "
        "GROUP BY product, region, year",
        2);
    std::set<std::string> expectedHeadings;
    for (const auto& [k, v] : cells) expectedHeadings.insert(k[1]);
    std::vector<std::string> headers = Headers(x);
    // The extra column is the product heading.
    ASSERT_EQ(headers.size(), expectedHeadings.size() + 1);
    // Compared as sets, so this test says nothing about the order of the columns.
    EXPECT_EQ(std::set<std::string>(headers.begin() + 1, headers.end()), expectedHeadings);
    // Pins the form of the heading to a literal, apart from what the query produces.
    EXPECT_TRUE(expectedHeadings.count("East(1995)"));
    Table rows = Rows(x);
    ASSERT_EQ(rows.size(), 3u);
    for (const std::vector<std::string>& row : rows) {
        for (size_t i = 1; i < headers.size(); ++i) {
            auto it = cells.find({row[0], headers[i]});
            if (it == cells.end())
                EXPECT_EQ(row[i], "");
            else
                EXPECT_EQ(Num(row[i]), Num(it->second)) << row[0] << " " << headers[i];
        }
    }
}

TEST_F(CrosstabTest, FixedColumnHeadingsGiveEveryCombinationFirstListSlowest) {
    MakeSales();
    // Two regions and three years give six data columns, whether or not rows exist for a pair. The
    // region list changes slowest: East with its three years, then West. Rows of other regions or
    // of 1994 have no column to go to.
    CCrosstabView* x = Crosstab(
        "{{product}},{{region,,{East,West}},{year,,{1995,1996,1997}}},{Sum(price)},"
        "{None,None,None}",
        "select product, region, year, price from sales");
    ASSERT_NE(x, nullptr);
    // Headings listed in the layout set this flag.
    EXPECT_TRUE(x->crosstabFlags & kXtFixedColumns);
    // The row heading column is headed Product although the select writes it in lower case.
    std::vector<std::string> expected = {"Product",    "East(1995)", "East(1996)", "East(1997)",
                                         "West(1995)", "West(1996)", "West(1997)"};
    EXPECT_EQ(Headers(x), expected);
    // A decimal cell gives decimal data columns.
    EXPECT_EQ(x->GetColumn(2)->sqlType, SQL_NUMERIC);
    EXPECT_EQ(x->GetColumn(2)->precision, 18u);
    EXPECT_EQ(x->GetColumn(2)->scale, 4);
    auto cells = Query(
        "SELECT product, region || '(' || year || ')', SUM(price) FROM sales "
        "GROUP BY product, region, year",
        2);
    Table rows = Rows(x);
    ASSERT_EQ(rows.size(), 3u);
    for (const std::vector<std::string>& row : rows) {
        for (size_t i = 1; i < expected.size(); ++i) {
            auto it = cells.find({row[0], expected[i]});
            // A fixed pair without rows for this product keeps its column, and the cell is empty.
            if (it == cells.end())
                EXPECT_EQ(row[i], "") << row[0] << " " << expected[i];
            else
                EXPECT_NEAR(Num(row[i]), Num(it->second), 0.005) << row[0] << " " << expected[i];
        }
    }
}

TEST_F(CrosstabTest, FixedRowHeadingsKeepTheirRowsAndSkipOtherValues) {
    MakeSales();
    // Nowhere occurs in no source row, and rows of North and South match no heading.
    CCrosstabView* x = Crosstab("{{region,,{East,Nowhere,West}}},{{year}},{Sum(amount)},{Sum,Sum,Sum}");
    ASSERT_NE(x, nullptr);
    Table rows = Rows(x);
    // The three listed headings in the order of the list, then the totals row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "East");
    EXPECT_EQ(rows[1][0], "Nowhere");
    EXPECT_EQ(rows[2][0], "West");
    // Skips the row heading at the front and the row total at the end; the cells between them are
    // empty.
    for (size_t i = 1; i + 1 < rows[1].size(); ++i) EXPECT_EQ(rows[1][i], "") << i;
    EXPECT_EQ(rows[1].back(), "0.0000") << "the reset sum";
    EXPECT_EQ(Num(rows[0].back()), Num(Scalar("SELECT SUM(amount) FROM sales WHERE region = 'East'")));
    EXPECT_EQ(Num(rows[2].back()), Num(Scalar("SELECT SUM(amount) FROM sales WHERE region = 'West'")));
    // The totals count only the rows shown.
    EXPECT_EQ(Num(rows[3].back()), Num(Scalar("SELECT SUM(amount) FROM sales WHERE region IN ('East', 'West')")));
}

// A fixed heading that matches no source row shows what the reset row total
// gives for each kind; the other rows' totals equal GROUP BY.
TEST_F(CrosstabTest, AFixedHeadingWithoutRowsShowsTheResetRowTotal) {
    // The expected texts in empty differ by kind: Sum and Avg give a zero with four decimals,
    // Count a plain 0, and Min and Max nothing at all.
    MakeSales(60);
    const struct {
        const char* kind;
        const char* sql;
        const char* empty;
    } cases[] = {
        {"Sum", "SUM", "0.0000"}, {"Count", "COUNT", "0"}, {"Avg", "AVG", "0.0000"},
        {"Min", "MIN", ""},       {"Max", "MAX", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        // The cells hold the yearly sums; the row total takes its kind over them.
        std::string layout =
            std::string("{{region,,{East,Nowhere}}},{{year}},{Sum(amount)},{") + k.kind + ",None,None}";
        // The kind serves as the stream name too. Earlier crosstabs are closed but not deleted, so
        // each pass needs a name of its own.
        CCrosstabView* x = Crosstab(layout.c_str(), kSalesSelect, k.kind);
        ASSERT_NE(x, nullptr);
        Table rows = Rows(x);
        // Only the two fixed headings; without column totals there is no totals row.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][0], "Nowhere");
        EXPECT_EQ(rows[1].back(), k.empty);
        // The row total works on the cells, not on the sales. For Count it is therefore the number
        // of years in which East has rows, not the number of its sales, and for Avg the mean of
        // the yearly sums.
        std::string perYear = "(SELECT SUM(amount) AS s FROM sales WHERE region = 'East' GROUP BY year)";
        EXPECT_EQ(Num(rows[0].back()), Num(Scalar(std::string("SELECT ") + k.sql + "(s) FROM " + perYear + " q")));
        ASSERT_EQ(x->Act(KVACT_CLOSE, "", nullptr, 0, 0), 0);
    }
}

TEST_F(CrosstabTest, QueryEventsMarkOpenEndAndClose) {
    MakeSales(40);
    std::vector<int16_t> events;
    // The list is a local variable, so the global must be set back to null before the test ends.
    gEvents = &events;
    CCrosstabView* x = NewCrosstab();
    x->eventCallback = RecordEvent;
    // The access mode has to include kAccQueryEvents for these events, and the callback is set
    // before the build.
    ASSERT_EQ(x->Build(kSalesSelect, kCursorSelect, "main", kAccBrowse | kAccQueryEvents, nullptr, kSumLayout), 0);
    int32_t result = 0;
    ASSERT_EQ(x->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    // Opening alone reports no last record, although the source has been opened by then.
    EXPECT_EQ(events, std::vector<int16_t>{kEvPreOpen});
    // Read to the end twice on purpose: kEvLastRecord must still appear only once in the list
    // below.
    Rows(x);
    Rows(x);
    ASSERT_EQ(x->Act(KVACT_CLOSE, "", &result, 0, 0), 0);
    EXPECT_EQ(events, (std::vector<int16_t>{kEvPreOpen, kEvLastRecord, kEvClose}));
    gEvents = nullptr;
}

TEST_F(CrosstabTest, ErrorsOfTheCrosstabText) {
    MakeSales(20);
    // The order of the parts decides the code: an unknown column gives kErrXtNoGroups as a row
    // group but kErrXtGroupColumn as a column group. A layout that ends before the summations
    // gives kEndOfData, while an empty part in the middle has its own error.
    const struct {
        const char* layout;
        int16_t code;
    } cases[] = {
        {"{{region}},,{Sum(amount)},{Sum,Sum,Sum}", kErrXtNoGroups},
        {",{{year}},{Sum(amount)},{Sum,Sum,Sum}", kErrXtNoGroups},
        {"{{nosuch}},{{year}},{Sum(amount)},{Sum,Sum,Sum}", kErrXtNoGroups},
        {"{{region}},{{nosuch}},{Sum(amount)},{Sum,Sum,Sum}", kErrXtGroupColumn},
        {"{{region}},{{year}},,{Sum,Sum,Sum}", kErrXtNoCell},
        {"{{region}},{{year}},{Sum(amount)}", kEndOfData},
        {"{{region}},{{year}},{Sum(nosuch)},{Sum,Sum,Sum}", kErrExprSyntax},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new stream with its own name for each case, so that no failed build affects the next
        // one.
        CCrosstabView* x = NewCrosstab(kStreamCrosstabQuery, ("bad" + std::to_string(++n)).c_str());
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->Build(kSalesSelect, kCursorSelect, "main", kAccBrowse, nullptr, c.layout), c.code) << c.layout;
    }
    CCrosstabView* x = NewCrosstab(kStreamCrosstabQuery, "noconnection");
    EXPECT_EQ(x->Build(kSalesSelect, kCursorSelect, "nosuch", kAccBrowse, nullptr, kSumLayout), kErrNoConnection);
    int32_t result = 0;
    // The missing build is reported ahead of the extra argument: the same call on a crosstab that
    // was built gives kErrOpenParams in the next test.
    EXPECT_EQ(x->Act(KVACT_OPEN, "", &result, 1, 0), kErrBeforeBuild);
}

TEST_F(CrosstabTest, ChangesAreRefusedAndTheDatabaseStaysAsItWas) {
    MakeSales(60);
    // Count and sum in one string, in the form count:sum, so an added, removed or altered amount
    // shows in a single comparison.
    std::string before = Scalar("SELECT COUNT(*) || ':' || SUM(amount) FROM sales");
    CCrosstabView* x = NewCrosstab();
    ASSERT_EQ(x->Build(kSalesSelect, kCursorSelect, "main", kAccUpdate | kAccInsert | kAccDelete | kAccBrowse, nullptr,
                       kSumLayout),
              0);
    // Build accepts the request for change rights but takes them out of the access mode.
    EXPECT_EQ(x->accessMode & kAccChangeBits, 0u);
    int32_t result = 0;
    ASSERT_EQ(x->Act(KVACT_OPEN, "", &result, 0, 0), 0);
    // A row is fetched first, so the changes below are not refused merely for lack of a current
    // row.
    ASSERT_GE(x->Act(KVACT_FETCH, nullptr, &result, 1, kFetchAbsolute), 0);
    const int16_t changes[] = {KVACT_UPDATE, KVACT_INSERT, KVACT_DELETE, KVACT_UPDATE_RECORD, KVACT_DELETE_RECORD};
    for (int16_t code : changes) {
        result = 0;
        // Through Act a change gives an error, whereas the record methods called directly below
        // return 0. Neither way may touch the table.
        EXPECT_LT(x->Act(code, nullptr, &result, 0, 0), 0) << code;
    }
    EXPECT_EQ(x->UpdateRecord(nullptr, &result, 0, 0), 0);
    EXPECT_EQ(x->InsertRecord(nullptr, &result, 0, 0), 0);
    EXPECT_EQ(x->DeleteRecord(nullptr, &result, 0, 0), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) || ':' || SUM(amount) FROM sales"), before);
    EXPECT_EQ(x->Act(KVACT_OPEN, "", &result, 1, 0), kErrOpenParams);
}

// Headings are compared ignoring case while the source breaks on exact values:
// source groups that differ only in case share one data column, and its cell
// sums all of them.
TEST_F(CrosstabTest, HeadingsThatDifferOnlyInCaseShareOneSummedCell) {
    // Rows 6 to 11 share one grp, rows 12 to 17 the next, and so on, while kind runs through its
    // six entries. Each full block holds all six spellings, so all nine cells get values and those
    // for a and b come from two spellings.
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, grp INTEGER, kind VARCHAR(5), amount INTEGER)"));
    const char* kinds[] = {"b", "A", "c", "a", "B", "A"};
    ASSERT_TRUE(direct_->Exec("BEGIN"));
    for (int i = 1; i <= 60; ++i) {
        ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (" + std::to_string(i) + ", " + std::to_string(i / 6 % 3) +
                                  ", '" + kinds[i % 6] + "', " + std::to_string(i * 7 % 50) + ")"));
    }
    ASSERT_TRUE(direct_->Exec("COMMIT"));
    for (const char* aggregate : {"Sum", "Count"}) {
        SCOPED_TRACE(aggregate);
        // Count is tried beside Sum because its shared cell must add up the counts of both
        // spellings, not keep just one of them.
        std::string layout = std::string("{{grp}},{{kind}},{") + aggregate + "(amount)},{Sum,Sum,Sum}";
        CCrosstabView* x = Crosstab(layout.c_str(), "select grp, kind, amount from t");
        ASSERT_NE(x, nullptr);
        // Sorted ignoring case: A, b, c.
        std::vector<std::string> headers = Headers(x);
        // The columns are grp, the three kinds and the row total.
        ASSERT_EQ(headers.size(), 5u);
        // Which spelling heads the shared column is left open; c has only one, so it is compared
        // exactly.
        EXPECT_EQ(CompareText(headers[1].c_str(), "a", true), 0);
        EXPECT_EQ(CompareText(headers[2].c_str(), "b", true), 0);
        EXPECT_EQ(headers[3], "c");
        auto cells = Query(
            std::string("SELECT grp, lower(kind), ") + aggregate + "(amount) FROM t GROUP BY grp, lower(kind)", 2);
        // The inner query makes the cells and the outer one adds them, because the row total sums
        // cells even when these are counts.
        auto totals = Query("SELECT grp, SUM(v) FROM (SELECT grp, " + std::string(aggregate) +
                                "(amount) AS v FROM t GROUP BY grp, lower(kind)) GROUP BY grp",
                            1);
        Table rows = Rows(x);
        ASSERT_EQ(rows.size(), 4u);
        // Three groups; the fourth row holds the totals and is left out.
        for (size_t r = 0; r < 3; ++r) {
            const std::vector<std::string>& row = rows[r];
            for (size_t i = 1; i <= 3; ++i) {
                // The query groups by lower case, so the heading is lowered before the lookup. The
                // cast to unsigned char is needed because tolower is undefined for negative
                // values.
                std::string kind(1, static_cast<char>(std::tolower(static_cast<unsigned char>(headers[i][0]))));
                EXPECT_EQ(Num(row[i]), Num(cells[{row[0], kind}])) << row[0] << " " << kind;
            }
            EXPECT_EQ(Num(row[4]), Num(totals[{row[0]}])) << row[0];
        }
        // Frees the name x for the second pass.
        app_->DeleteDataStream(x);
    }
}

// The cells aggregated while the source is first read against the walk over
// every source row in group order: the same headings and rows for every kind
// of cell and total, over groups and values with NULLs, groups without rows,
// fixed headings, two column groups, headings that differ only in case (P1
// and p1, which the first read leaves to the walk) and an empty source.
TEST_F(CrosstabTest, CellsOfTheFirstReadEqualTheWalkOverEverySourceRow) {
    ASSERT_TRUE(
        direct_->Exec("CREATE TABLE m (id INTEGER PRIMARY KEY, region VARCHAR(20), year INTEGER, product VARCHAR(10), "
                      "amount INTEGER, price NUMERIC(10,2))"));
    // West is listed twice and one entry is null, which becomes a NULL region.
    const char* regions[] = {"West", "East", nullptr, "South", "North", "West"};
    const char* products[] = {"P2", "p1", "P3", nullptr, "P1"};
    ASSERT_TRUE(direct_->Exec("BEGIN"));
    for (int i = 1; i <= 300; ++i) {
        // Gives a quoted SQL literal, or the bare word NULL for a null pointer.
        auto text = [](const char* v) { return v ? "'" + std::string(v) + "'" : std::string("NULL"); };
        std::string region = text(regions[i * 7 % 6]);
        // Region follows i modulo 6 and year i modulo 4, so both are even or odd together. East,
        // at index 1, therefore meets only 1995 and 1997 apart from NULL years, and its other
        // cells stay empty.
        std::string year = i % 23 == 0 ? "NULL" : std::to_string(1994 + i * 5 % 4);
        // Amounts run from -100 to 399, for example -63 for i = 1. Negative values would show a
        // minimum or maximum that wrongly starts from zero.
        std::string amount = i % 11 == 0 ? "NULL" : std::to_string(i * 37 % 500 - 100);
        std::string price = i % 13 == 0 ? "NULL" : std::to_string(i * 17 % 90) + "." + std::to_string(10 + i % 90);
        ASSERT_TRUE(direct_->Exec("INSERT INTO m VALUES (" + std::to_string(i) + ", " + region + ", " + year + ", " +
                                  text(products[i % 5]) + ", " + amount + ", " + price + ")"));
    }
    ASSERT_TRUE(direct_->Exec("COMMIT"));
    // No rows for North in 1995.
    ASSERT_TRUE(direct_->Exec("DELETE FROM m WHERE region = 'North' AND year = 1995"));
    const char* kAll = "select region, year, product, amount, price from m";
    // firstRead tells whether the cells are expected to come from the first read. It is false for
    // the two layouts with product as an open column group, because P1 and p1 would share a
    // heading there. As a row group or inside the cell, product does not prevent it.
    const struct {
        const char* layout;
        const char* sql;
        bool firstRead;
    } cases[] = {
        {"{{region}},{{year}},{Sum(amount)},{Sum,Sum,Sum}", kAll, true},
        {"{{region}},{{year}},{Count(amount)},{Count,Count,Count}", kAll, true},
        {"{{region}},{{year}},{Avg(price)},{Avg,Avg,Avg}", kAll, true},
        {"{{region}},{{year}},{Min(amount)},{Min,Min,Min}", kAll, true},
        {"{{region}},{{year}},{Max(price)},{Max,Max,Max}", kAll, true},
        {"{{year}},{{region}},{Min(product)},{None,None,None}", kAll, true},
        // The names the crosstab dialog writes.
        {"{{region}},{{year}},{Minimum(2,amount)},{Minimum,Maximum,Minimum}", kAll, true},
        {"{{region}},{{year}},{Maximum(2,price)},{Maximum,Minimum,Maximum}", kAll, true},
        {"{{year}},{{region}},{Max(product)},{None,None,None}", kAll, true},
        {"{{product}},{{region},{year}},{Sum(price)},{Sum,Sum,Sum}", kAll, true},
        {"{{product}},{{region,,{East,West,Nowhere}},{year,,{1995,1996}}},{Max(amount)},{Max,Max,Max}", kAll, true},
        {"{{region}},{{year},{product}},{Sum(price)},{Sum,Sum,Sum}", kAll, false},
        {"{{region,,{East,Nowhere,North,West}}},{{year}},{Min(price)},{Min,Min,Min}", kAll, true},
        {"{{region}},{{year}},{Sum(amount)+Count(price)},{Sum,None,None}", kAll, true},
        {"{{region}},{{year}},{Count(price)*2},{None,Sum,Sum}", kAll, true},
        {"{{year}},{{product}},{Sum(amount)},{Sum,Sum,Sum}", kAll, false},
        {"{{region}},{{year}},{Sum(amount)},{Sum,Sum,Sum}",
         "select region, year, product, amount, price from m "
         "where id < 0",
         true},
    };
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<std::string> headers[2];
        Table rows[2];
        // Pass 0 allows the aggregation on the first read and pass 1 turns it off, which forces
        // the walk. All else is the same.
        for (int walk = 0; walk < 2; ++walk) {
            CCrosstabView* x = NewCrosstab(kStreamCrosstabQuery, ("x" + std::to_string(++serial)).c_str());
            ASSERT_NE(x, nullptr);
            // Has to be set before Build.
            x->aggregateOnFirstRead = walk == 0;
            ASSERT_EQ(x->Build(c.sql, kCursorSelect, "main", kAccBrowse, nullptr, c.layout), 0);
            int32_t result = 0;
            ASSERT_EQ(x->Act(KVACT_OPEN, "", &result, 0, 0), 0);
            // Without this check a silent fall back to the walk would compare the walk with itself
            // and pass.
            EXPECT_EQ(x->CellsFromFirstRead(), walk == 0 && c.firstRead);
            headers[walk] = Headers(x);
            rows[walk] = Rows(x);
            // A reopen produces the rows again from what the first read kept.
            ASSERT_EQ(x->Reopen(), 0);
            // Checked on both paths, since each must be able to give its rows a second time.
            EXPECT_EQ(Rows(x), rows[walk]);
            app_->DeleteDataStream(x);
        }
        EXPECT_EQ(headers[0], headers[1]);
        EXPECT_EQ(rows[0], rows[1]);
        // Holds for the empty source too: its layout asks for totals, so a row is still produced.
        EXPECT_FALSE(rows[0].empty());
    }
}

// Names are matched in any case but only as whole words: Minimum is known and Minimu is not. Since
// 0 is the code of Count, an unknown name has to be told by -1, which None and the empty name give
// as well.
TEST_F(CrosstabTest, SummationNames) {
    const struct {
        const char* name;
        int16_t kind;
    } cases[] = {{"Sum", 1},     {"sum", 1},     {"Count", 0},   {"Avg", 4},   {"AVERAGE", 4}, {"Min", 2}, {"max", 3},
                 {"Minimum", 2}, {"MAXIMUM", 3}, {"Minimu", -1}, {"None", -1}, {"Total", -1},  {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(CCrosstabView::SummationCode(c.name), c.kind) << c.name;
}

}  // namespace
}  // namespace cursortest
