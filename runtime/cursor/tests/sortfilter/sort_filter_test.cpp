// The sort-filter over select cursors on SQLite through ODBC: orders compared
// with the same query's ORDER BY, the text's errors, filter and sort of the
// cursor's row file, and find.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "control_services.h"
#include "cursor_changes.h"
#include "kvrttest/cursor_db.h"
#include "rt_testing.h"
#include "signals.h"
#include "sort_filter.h"

namespace cursortest {
namespace {

// Runs CSortFilter and the cursor actions for filter, sort and find over real SQLite rows, with
// many expected orders computed by SQL through direct_. A case fills a table, calls Attach and
// opens a cursor, then either draws record numbers from a CSortFilter with Next or sends an action
// through CursorAct and reads the cursor again. Next gives numbers only, so BringRecord must make
// a record current before Value can read it. Sort lists may name columns by position, so the
// select order here matters: id is 1, name 2, amount 3 and memo 6.
constexpr char kItems[] = "select id, name, amount, price, ratio, memo from items";

// Adds a trace capture, the items table and small readers to the database fixture. The readers
// return ids as text, so a delivered order compares directly with a query result.
class SortFilterTest : public CursorDbTest {
protected:
    void SetUp() override {
        CursorDbTest::SetUp();
        trace_.emplace();
    }
    void TearDown() override {
        // The capture ends before the base fixture tears down, the reverse of the order in SetUp.
        trace_.reset();
        CursorDbTest::TearDown();
    }
    // Names in mixed case, with characters between "Z" and "a" (which order
    // differently when folded up instead of down), a NULL name, a zero amount.
    void MakeItems() {
        ASSERT_TRUE(direct_->Exec(
            "CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(30), amount INTEGER, price NUMERIC(8,2), "
            "ratio DOUBLE, memo VARCHAR(3000))"));
        // The ids run from 1 to 15 in insert order, and the cases rely on record n of an unsorted
        // cursor being id n. The amounts all differ, so a descending amount settles the order of
        // equal names.
        const char* rows[] = {
            "(1, 'Bob', 10, 12.5, 0.5, 'm')",   "(2, 'alice', 7, -5, -1.25, 'm')", "(3, 'bob', 12, 3, 1e3, 'm')",
            "(4, 'Alice', 3, 12.25, 2.5, 'm')", "(5, 'a_b', 9, -7, -1.5, 'm')",    "(6, 'ab', 8, 7, 999.5, 'm')",
            "(7, 'Carol', 6, 0, 0, 'm')",       "(8, 'CAROL', 20, 100, 3, 'm')",   "(9, NULL, 15, 99.99, 4, 'm')",
            "(10, 'zed', 0, -0.5, 5, 'm')",     "(11, 'Bob', 11, 1000, -7, 'm')",  "(12, 'dave', 5, 2, 6, 'm')",
            "(13, 'a', 100, 15, 7, 'm')",       "(14, '[x', 50, -100, 8, 'm')",    "(15, 'Zoe', 30, 12.4, 9, 'm')",
        };
        ASSERT_TRUE(direct_->Exec("BEGIN"));
        for (const char* r : rows) ASSERT_TRUE(direct_->Exec(std::string("INSERT INTO items VALUES ") + r));
        ASSERT_TRUE(direct_->Exec("COMMIT"));
        Attach();
    }
    // Builds and opens a select cursor. A case that needs two cursors at once gives the second its
    // own name. A failing build or open is recorded, but the cursor is still returned.
    CSqlCursor* OpenCursor(const char* sql, uint32_t access = kAccBrowse, const char* name = "c") {
        CSqlCursor* c = NewCursor(name);
        if (!c) return nullptr;
        EXPECT_EQ(c->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr), 0);
        int16_t result = 0;
        int16_t rc = c->Open(nullptr, &result);
        // End of data is a valid answer to Open, since some cases select no rows at all.
        EXPECT_TRUE(rc == 0 || rc == kEndOfData) << rc;
        return c;
    }
    std::vector<std::string> SqlIds(const std::string& sql) {
        std::vector<std::string> ids;
        for (auto& row : direct_->Query(sql)) ids.push_back(row[0].value_or("NULL"));
        return ids;
    }
    // The ids of the owner records the sort-filter delivers.
    static std::vector<std::string> Delivered(CSortFilter& sf, CSqlCursor* c) {
        std::vector<std::string> ids;
        int32_t n = 0;
        int16_t rc;
        // Each number must be brought in before the next is asked for, because Value reads the
        // cursor's current record.
        while ((rc = sf.Next(&n)) == 0) {
            if (c->BringRecord(n, kRefetchNoShow) < 0) break;
            ids.push_back(Value(c, 1));
        }
        // rc is the last answer of Next: end of data after a full drain, or 0 when a negative
        // BringRecord ended the loop early. The shorter list then shows in the caller's
        // comparison.
        EXPECT_TRUE(rc == 0 || rc == kEndOfData) << rc;
        return ids;
    }
    // The ids of the cursor's records 1 .. records read, in record order.
    static std::vector<std::string> Rows(CSqlCursor* c) {
        std::vector<std::string> ids;
        // The bound is read again on each pass, so rows that a fetch adds to recordsRead are
        // visited too. The loop moves the cursor, so a caller that needs a position must fetch it
        // again.
        for (int32_t n = 1; n <= c->recordsRead; ++n) {
            EXPECT_EQ(c->Fetch(nullptr, nullptr, n, kFetchAbsolute), 0) << n;
            ids.push_back(Value(c, 1));
        }
        return ids;
    }
    // CursorAct takes the result pointer before lParam and wParam. The find cases pass the start
    // record in lParam, and wParam 1 asks for the resulting record to be fetched.
    static int16_t Act(CSqlCursor* c, int16_t code, const char* text, int32_t lParam = 0, int16_t wParam = 0,
                       int32_t* result = nullptr) {
        return CursorAct(*c, code, text, result, lParam, wParam);
    }
    static bool Traced(const std::string& part) { return TraceCapture::Has(part); }

    // Optional, so that the capture can start after the base SetUp and end before the base
    // TearDown.
    std::optional<TraceCapture> trace_;
};

TEST_F(SortFilterTest, FilterAndSortListGiveTheOrderOfTheQuery) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    // The text is a filter group followed by a sort group. The sort group is read as pairs of
    // column and attribute, so "name,,id" leaves the attribute of name empty.
    struct OrderCase {
        const char* text;
        const char* sql;
    };
    // In the first case ids 4, 10 and 12 fail amount > 5. The NULL name comes first, then "[x",
    // and the three spellings of bob follow by amount 12, 11, 10, giving
    // 9,14,13,5,6,2,3,11,1,8,7,15.
    const OrderCase cases[] = {
        {"{amount > 5},{name,20i,amount,d}", "SELECT id FROM items WHERE amount > 5 ORDER BY lower(name), amount DESC"},
        {"[amount > 5] , [ name , 20I , amount , D ]",
         "SELECT id FROM items WHERE amount > 5 ORDER BY lower(name), amount DESC"},
        {"{},{name,,id}", "SELECT id FROM items ORDER BY name, id"},
        {"{},{price,,id}", "SELECT id FROM items ORDER BY price, id"},
        {"{},{ratio,d}", "SELECT id FROM items ORDER BY ratio DESC"},
        {"{},{3,d,2,i}", "SELECT id FROM items ORDER BY amount DESC"},
        // The group sort's form: column numbers with long keys.
        {"[],[2,100i,3,100id]", "SELECT id FROM items ORDER BY lower(name), amount DESC"},
        {"{name = 'Bob' or amount < 5},{id,d}",
         "SELECT id FROM items WHERE name = 'Bob' OR amount < 5 ORDER BY id DESC"},
    };
    // All the cases share one cursor: a CSortFilter only delivers record numbers and leaves the
    // cursor's own order alone.
    for (const OrderCase& k : cases) {
        CSortFilter sf;
        ASSERT_EQ(sf.Open(c, k.text), 0) << k.text;
        EXPECT_TRUE(sf.IsOpen());
        EXPECT_TRUE(sf.HasSortList());
        EXPECT_EQ(Delivered(sf, c), SqlIds(k.sql)) << k.text;
        // Starts at 5 so that the 0 checked below must have been written by Next, which here is
        // called once more after the list has ended.
        int32_t n = 5;
        EXPECT_EQ(sf.Next(&n), kEndOfData);
        EXPECT_EQ(n, 0);
    }
    // The texts are kept, without their braces.
    CSortFilter sf;
    ASSERT_EQ(sf.Open(c, "{amount > 5},{name,20i,amount,d}"), 0);
    EXPECT_STREQ(sf.FilterText(), "amount > 5");
    EXPECT_STREQ(sf.SortText(), "name,20i,amount,d");
    EXPECT_FALSE(sf.IsDistinct());
    // Run again over the same records gives the same order again.
    std::vector<std::string> first = Delivered(sf, c);
    // Delivered has drained the list, so Run has to make the order available from its beginning
    // again.
    ASSERT_EQ(sf.Run(), 0);
    EXPECT_EQ(Delivered(sf, c), first);
    sf.Reset();
    EXPECT_FALSE(sf.IsOpen());
    int32_t n = 0;
    // After Reset, Next and Run each refuse with an error code of their own.
    EXPECT_EQ(sf.Next(&n), kErrSortNotOpenNext);
    EXPECT_EQ(sf.Run(), kErrSortNotOpenRun);
}

TEST_F(SortFilterTest, WithoutASortListTheNumbersRunOn) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    CSortFilter sf;
    ASSERT_EQ(sf.Open(c, nullptr), 0);
    EXPECT_TRUE(sf.IsOpen());
    ASSERT_EQ(sf.Open(c, "{amount > 5}"), 0);
    EXPECT_TRUE(sf.HasFilter());
    EXPECT_FALSE(sf.HasSortList());
    // Counts to 20 although the table has 15 rows: without a sort list Next checks neither the
    // filter nor the end of the records, so the caller must find the end itself.
    for (int32_t expected = 1; expected <= 20; ++expected) {
        int32_t n = 0;
        ASSERT_EQ(sf.Next(&n), 0);
        EXPECT_EQ(n, expected);
    }
    // The filter is there for the caller to apply.
    ASSERT_EQ(c->BringRecord(4, kRefetchNoShow), 0);
    // Accepts judges the record that was brought in last. Record 4 has amount 3 and fails amount >
    // 5; record 1 has 10 and passes.
    EXPECT_FALSE(sf.Accepts());
    ASSERT_EQ(c->BringRecord(1, kRefetchNoShow), 0);
    EXPECT_TRUE(sf.Accepts());
}

TEST_F(SortFilterTest, DistinctDeliversTheFirstOfEqualKeys) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    struct DistinctCase {
        const char* text;
        const char* sql;  // the distinct keys, in order
        int column;       // the column whose keys are checked
        bool lower;
    };
    // Folding case leaves 11 keys of 15 names: bob covers three rows, alice and carol two each.
    // With a key length of 1 and the filter, six keys remain: the empty one, "[", a, b, c and z.
    const DistinctCase cases[] = {
        {"{},{name,20i},distinct", "SELECT DISTINCT lower(name) FROM items ORDER BY 1", 2, true},
        {"{},{name},DISTINCT", "SELECT DISTINCT name FROM items ORDER BY 1", 2, false},
        {"{amount > 5},{name,1i},Distinct",
         "SELECT DISTINCT lower(substr(name, 1, 1)) FROM items WHERE amount > 5 ORDER BY 1", 2, true},
    };
    for (const DistinctCase& k : cases) {
        CSortFilter sf;
        ASSERT_EQ(sf.Open(c, k.text), 0) << k.text;
        EXPECT_TRUE(sf.IsDistinct());
        std::vector<std::string> keys;
        int32_t n = 0;
        while (sf.Next(&n) == 0) {
            ASSERT_EQ(c->BringRecord(n, kRefetchNoShow), 0);
            std::string v = Value(c, static_cast<int16_t>(k.column));
            // Compares pointers, not texts: k refers to an element of cases, so only the third
            // case matches. Its key is one character long, while the record still holds the whole
            // name.
            if (k.text == cases[2].text) v = v.substr(0, 1);
            if (k.lower) {
                // Only the sort key was folded; the record keeps its mixed case, so the value is
                // folded here before the comparison.
                for (char& ch : v) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
            keys.push_back(v);
        }
        std::vector<std::string> expected;
        // NULL becomes an empty text here, not "NULL" as in SqlIds, because it is compared with
        // the cursor's text for the NULL name.
        for (auto& row : direct_->Query(k.sql)) expected.push_back(row[0].value_or(""));
        EXPECT_EQ(keys, expected) << k.text;
    }
}

TEST_F(SortFilterTest, TextErrors) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    struct ErrorCase {
        const char* text;
        int16_t expected;
    };
    // Columns 0 and 7 lie just outside the six selected. A column counts as repeated even when
    // given once by number and once by name, as in "2,i,name,d". For memo,1000,name the second key
    // adds 4 + 31 bytes to a record of 1011, and 1046 is refused.
    const ErrorCase cases[] = {
        {"{},{},distinct", kErrSortExtraItems},
        {"{amount > 1},,distinct", kErrSortExtraItems},
        {"{},{name},distinct,more", kErrSortExtraItems},
        {"{},{name},other", kErrSortDistinctExpected},
        {"{amount >},{name}", kErrExprSyntax},
        {"{name},{id}", kErrExprSyntax},  // not a logical expression
        {"{},{nosuch}", kErrSortColumnNotFound},
        {"{},{0}", kErrSortColumnNotFound},
        {"{},{7}", kErrSortColumnNotFound},
        {"{},{name,,name}", kErrSortColumnRepeated},
        {"{},{2,i,name,d}", kErrSortColumnRepeated},
        {"{},{name,x}", kErrSortAttribute},
        {"{},{name,20a}", kErrSortAttribute},
        {"{},{memo}", kErrSortPrecision},
        {"{},{memo,2000}", kErrSortKeyLength},
        {"{},{memo,1000,name}", kErrSortRecordLength},
        {"{},{,}", kErrSortNoColumns},
        {"{},{,name}", kErrSortNoColumns},
        {"{},{name", kLexErrBadGroup},
    };
    for (const ErrorCase& k : cases) {
        CSortFilter sf;
        EXPECT_EQ(sf.Open(c, k.text), k.expected) << k.text;
        // A refused text must leave the object closed and holding no sort handle.
        EXPECT_FALSE(sf.IsOpen()) << k.text;
        EXPECT_EQ(sf.sortHandle, nullptr);
    }
    // Lengths within the limits are taken; an explicit length of 1000 fits the record alone.
    CSortFilter sf;
    EXPECT_EQ(sf.Open(c, "{},{memo,1000}"), 0);
    // 6 bytes are the record number and the closing zero, 4 the length with flags and the type,
    // and 1001 the value with its terminator.
    EXPECT_EQ(sf.keyRecordLength, 6 + 4 + 1001);
    // The column being read is the current object, for the error report.
    EXPECT_EQ(sf.Open(c, "{},{name,,nosuch}"), kErrSortColumnNotFound);
    EXPECT_STREQ(app_->currentObject.c_str(), "nosuch");
}

TEST_F(SortFilterTest, OnlyTheVisibleColumnsSort) {
    MakeTable(3);
    Attach();
    CSqlCursor* c = OpenCursor("select id, name from t", kAccBrowse | kAccUpdate);
    // The update access brings in the row id as a hidden third column, so both names refused below
    // refer to something the cursor really has.
    ASSERT_EQ(c->hiddenColumnCount, 1);
    CSortFilter sf;
    EXPECT_EQ(sf.Open(c, "{},{_ROWID_}"), kErrSortColumnNotFound);
    EXPECT_EQ(sf.Open(c, "{},{3}"), kErrSortColumnNotFound);
    // Sorting twice by the same column is no repetition.
    ASSERT_EQ(sf.Open(c, "{},{2,d}"), 0);
    ASSERT_EQ(sf.Open(c, "{},{2,d}"), 0);
    EXPECT_EQ(Delivered(sf, c), (std::vector<std::string>{"3", "2", "1"}));
}

TEST_F(SortFilterTest, OpenErrorsAreTracedAndReset) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    app_->traceLevel = 5;
    CSortFilter sf;
    // Opened successfully first, so that the checks at the end show a failing Open also giving up
    // the sort that was open before.
    ASSERT_EQ(sf.Open(c, "{},{name}"), 0);
    EXPECT_EQ(sf.Open(c, "{},{name,q}"), kErrSortAttribute);
    EXPECT_TRUE(Traced("Error -SortFilter Open Error -14918"))
        << (TraceCapture::Lines().empty() ? "" : TraceCapture::Lines().back());
    EXPECT_FALSE(sf.IsOpen());
    EXPECT_EQ(sf.sortHandle, nullptr);
    app_->traceLevel = 0;
}

TEST_F(SortFilterTest, KeysAreCutToTheirLength) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
    for (const char* r : {"(1, 'abcdeZ')", "(2, 'abcdeA')", "(3, 'abcdf')", "(4, 'abcde')"}) {
        ASSERT_TRUE(direct_->Exec(std::string("INSERT INTO t VALUES ") + r));
    }
    Attach();
    CSqlCursor* c = OpenCursor("select id, name from t");
    CSortFilter sf;
    // Cut to 5, the first, second and fourth names are equal.
    ASSERT_EQ(sf.Open(c, "{},{name,5},distinct"), 0);
    std::vector<std::string> ids = Delivered(sf, c);
    ASSERT_EQ(ids.size(), 2u);
    // Records 1, 2 and 4 share the key "abcde", and the test leaves open which of them is
    // delivered for it. Record 3 has the key "abcdf" and must come last.
    EXPECT_NE(ids[0], "3");
    EXPECT_EQ(ids[1], "3");
    // Without a length the precision is the key length.
    ASSERT_EQ(sf.Open(c, "{},{name},distinct"), 0);
    // VARCHAR(20) gives a value room of 21. At that length the four names differ, so distinct
    // drops none of them.
    EXPECT_EQ(sf.keyRecordLength, 6 + 4 + 21);
    EXPECT_EQ(Delivered(sf, c), (std::vector<std::string>{"4", "2", "1", "3"}));
}

TEST_F(SortFilterTest, AnEmptyOwnerHasNoSortPass) {
    MakeItems();
    CSqlCursor* c = OpenCursor("select id, name, amount from items where id > 100");
    CSortFilter sf;
    // With a sort list, an owner without records makes Open itself answer end of data, and the
    // object stays closed.
    EXPECT_EQ(sf.Open(c, "{},{name}"), kEndOfData);
    EXPECT_FALSE(sf.IsOpen());
    // No record passes the filter: an empty sort.
    CSqlCursor* d = OpenCursor("select id, name, amount from items", kAccBrowse, "d");
    // This owner has records, but the largest amount is 100. Open succeeds here, and the end shows
    // only at the first Next.
    ASSERT_EQ(sf.Open(d, "{amount > 1000},{name}"), 0);
    int32_t n = 7;
    EXPECT_EQ(sf.Next(&n), kEndOfData);
    EXPECT_EQ(n, 0);
}

TEST_F(SortFilterTest, AConditionThatFailsRejectsTheRecord) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    // Record 10 has amount 0: the division fails there.
    CSortFilter sf;
    ASSERT_EQ(sf.Open(c, "{100 / amount > 5},{id}"), 0);
    // SQLite yields NULL for 100 / 0, so WHERE drops record 10 as well and the two lists agree.
    EXPECT_EQ(Delivered(sf, c), SqlIds("SELECT id FROM items WHERE 100 / amount > 5 ORDER BY id"));
    // Open answered 0 in spite of the failing record, so this field is where the error can be
    // seen.
    EXPECT_EQ(sf.evaluationError, kErrExprEvaluate);
    // A second drain gives nothing: Next stays at the end until the sort is run or opened again.
    std::vector<std::string> ids = Delivered(sf, c);
    EXPECT_TRUE(ids.empty());

    // Find does not stop on the failing record, and answers its error when nothing else is found.
    int32_t found = -1;
    // The search begins at record 10, where the division fails, and goes on to record 11, where
    // 100 / 11 is greater than 1.
    EXPECT_EQ(FindRecord(*c, "100 / amount > 1", 9, &found), 0);
    EXPECT_EQ(found, 11);
    EXPECT_EQ(FindRecord(*c, "100 / amount > 1000", 0, &found), kErrExprEvaluate);
    EXPECT_EQ(found, 0);
    // Starting after record 10, the search meets no failing division, so the answer is plain end
    // of data.
    EXPECT_EQ(FindRecord(*c, "100 / amount > 1000", 10, &found), kEndOfData);
    EXPECT_EQ(found, 0);

    // Filter and sort without a sort list drops the record as well.
    int32_t result = 0;
    ASSERT_EQ(Act(c, KVACT_FILTER_SORT, "{100 / amount > 5}", 0, 1, &result), 0);
    EXPECT_EQ(Rows(c), SqlIds("SELECT id FROM items WHERE 100 / amount > 5 ORDER BY id"));
}

TEST_F(SortFilterTest, FilterAndSortWritesANewIndexOverTheSameData) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    // Read only part of the rows first: the action reads the rest.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 3, kFetchAbsolute), 0);
    ASSERT_EQ(c->rowFile.FlushFiles(), 0);  // on disk, so that the old index's removal shows
    const int16_t dataFile = c->rowFile.dataFile;
    const std::string dataName = c->rowFile.dataName;
    // Copied before the action, which gives the row file another index name; the old name is
    // needed to check that its file is gone.
    const std::string indexName = c->rowFile.indexName;
    ASSERT_TRUE(std::filesystem::exists(indexName));
    SignalListener listener;
    // The owner is set before the listener is added for the same application object.
    listener.owner = app_;
    SignalListAdd(&listener, kSignalSelectList2, app_);
    const int16_t opens = c->openCount;

    int32_t result = 0;
    ASSERT_EQ(Act(c, KVACT_FILTER_SORT, "{amount > 5},{name,20i,amount,d}", 0, 1, &result), 0);
    // Removed straight after the action, so that received holds only what this one sort sent.
    SignalListRemove(&listener, kSignalSelectList2, app_);

    std::vector<std::string> expected =
        SqlIds("SELECT id FROM items WHERE amount > 5 ORDER BY lower(name), amount DESC");
    EXPECT_EQ(c->recordsRead, static_cast<int32_t>(expected.size()));
    // Filter and sort counts as a new opening of the cursor, and the signal looked for below
    // carries the new count.
    EXPECT_EQ(c->openCount, opens + 1);
    bool opened = false;
    // Searches the whole list, since other signals may have arrived beside the one for the
    // opening.
    for (auto& [code, value] : listener.received) opened = opened || (code == KVSIG_OPENED && value == c->openCount);
    EXPECT_TRUE(opened);
    // wParam 1: the first record is fetched.
    EXPECT_EQ(c->currentRecord, 1);
    EXPECT_EQ(Value(c, 1), expected[0]);
    // The data file stays; a new index replaces the old one, which is gone.
    EXPECT_EQ(c->rowFile.dataFile, dataFile);
    EXPECT_EQ(std::string(c->rowFile.dataName), dataName);
    EXPECT_NE(std::string(c->rowFile.indexName), indexName);
    EXPECT_FALSE(std::filesystem::exists(indexName));
    EXPECT_TRUE(std::filesystem::exists(c->rowFile.indexName));
    // The index has one entry for each record that is kept, here 12.
    EXPECT_EQ(std::filesystem::file_size(c->rowFile.indexName), expected.size() * kIndexEntrySize);
    EXPECT_EQ(c->rowFile.rowCount, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(Rows(c), expected);
    // The values come with their rows, numbered in the new order.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 2, kFetchAbsolute), 0);
    // The header shows the position in the new order: id 14 was record 14 when first read and is
    // now record 2.
    EXPECT_EQ(LoadI32(c->recordBuffer + kHdrRecordNumber), 2);
    // Looks the name up by the id just fetched, which shows that the columns of one row stayed
    // together.
    EXPECT_EQ(direct_->Query("SELECT name FROM items WHERE id = " + Value(c, 1))[0][0].value_or(""), Value(c, 2));
    // One past the last kept record is the end, so the rows that were filtered out cannot be
    // reached any more.
    EXPECT_EQ(c->Fetch(nullptr, nullptr, c->recordsRead + 1, kFetchAbsolute), kEndOfData);

    // Sorting again works on the new index and writes no row data.
    const uintmax_t dataSize = std::filesystem::file_size(dataName);
    // This sort has no filter of its own, yet only the 12 records kept by the first action are
    // there to be sorted.
    ASSERT_EQ(Act(c, KVACT_FILTER_SORT, "{},{id}", 0, 0, &result), 0);
    EXPECT_EQ(std::filesystem::file_size(dataName), dataSize);
    EXPECT_EQ(c->rowFile.dataFile, dataFile);
    EXPECT_EQ(Rows(c), SqlIds("SELECT id FROM items WHERE amount > 5 ORDER BY id"));
}

TEST_F(SortFilterTest, FilterAndSortWithoutASortListKeepsTheOrder) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    int32_t result = 0;
    ASSERT_EQ(Act(c, KVACT_FILTER_SORT, "{amount > 5}", 0, 1, &result), 0);
    EXPECT_EQ(Rows(c), SqlIds("SELECT id FROM items WHERE amount > 5 ORDER BY id"));
    // An empty text keeps every record in its order.
    ASSERT_EQ(Act(c, KVACT_FILTER_SORT, "", 0, 1, &result), 0);
    // An empty text does not bring back rows dropped earlier; it renews the index over the records
    // the cursor still has.
    EXPECT_EQ(Rows(c), SqlIds("SELECT id FROM items WHERE amount > 5 ORDER BY id"));
    // A filter that no record passes leaves the cursor without records.
    ASSERT_EQ(Act(c, KVACT_FILTER_SORT, "{amount > 1000},{name}", 0, 1, &result), 0);
    EXPECT_EQ(c->recordsRead, 0);
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 1, kFetchAbsolute), kEndOfData);
}

TEST_F(SortFilterTest, FilterAndSortOnACursorWithoutRecords) {
    MakeItems();
    CSqlCursor* c = OpenCursor("select id, name, amount from items where id > 100");
    const std::string indexName = c->rowFile.indexName;
    const int16_t opens = c->openCount;
    int32_t result = 0;
    // With a sort list the pass finds no record: the cursor stays as it was.
    app_->traceLevel = 5;
    // The action answers 0 although the sort could not be opened, so the trace line is what shows
    // that it was tried.
    EXPECT_EQ(Act(c, KVACT_FILTER_SORT, "{},{name}", 0, 1, &result), 0);
    app_->traceLevel = 0;
    EXPECT_TRUE(Traced("Error -SortFilter Open Error"));
    EXPECT_EQ(std::string(c->rowFile.indexName), indexName);
    EXPECT_EQ(c->openCount, opens);
    // With an empty text the index is renewed, still empty.
    EXPECT_EQ(FilterAndSort(*c, ""), kEndOfData);
    EXPECT_EQ(c->recordsRead, 0);
    // Unlike the attempt with a sort list, this one replaces the index and counts as an opening,
    // even with no records.
    EXPECT_NE(std::string(c->rowFile.indexName), indexName);
    EXPECT_EQ(c->openCount, opens + 1);
    // A null text is accepted as well. Through the dispatcher the answer is 0, where FilterAndSort
    // called directly gave end of data.
    EXPECT_EQ(Act(c, KVACT_FILTER_SORT, nullptr, 0, 1, &result), 0);
}

TEST_F(SortFilterTest, ADeletedRecordStaysDeletedAfterSorting) {
    MakeTable(10);
    Attach();
    CSqlCursor* c = OpenCursor("select id, name from t", kAccBrowse | kAccDelete | kAccUpdate);
    int32_t result = 0;
    // Reads the rows in before the deletion, so that the count of 9 afterwards is the full ten
    // less one.
    ASSERT_EQ(c->RunCursor(), 0);
    ASSERT_EQ(Act(c, KVACT_DELETE_RECORD, nullptr, 3, 0, &result), 0);
    ASSERT_EQ(c->recordsRead, 9);
    // The deletion is held as a range that maps record numbers past the gap. This makes sure there
    // is one for the sort to clear.
    ASSERT_GT(c->rowFile.ranges, 0);
    ASSERT_EQ(Act(c, KVACT_FILTER_SORT, "{},{name,d}", 0, 1, &result), 0);
    EXPECT_EQ(c->recordsRead, 9);
    EXPECT_EQ(c->rowFile.ranges, 0);
    // The names sort as text, so 10 stands between 2 and 1 in descending order. Record 3 must not
    // come back.
    EXPECT_EQ(Rows(c), (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "2", "10", "1"}));
    for (int32_t n = 1; n <= 9; ++n) {
        // With no ranges left, each record number maps to itself in both directions.
        EXPECT_EQ(c->rowFile.MapRecordNumber(n), n);
        EXPECT_EQ(c->rowFile.UnmapRecordNumber(n), n);
    }
}

TEST_F(SortFilterTest, ARowGoneFromTheDatabaseSortsByItsStoredValues) {
    MakeTable(5);
    Attach();
    CSqlCursor* c = OpenCursor("select id, name from t", kAccBrowse | kAccRefetch);
    // All rows must be in the row file before one is deleted from the table, or there would be no
    // stored values to sort by.
    ASSERT_EQ(c->RunCursor(), 0);
    ASSERT_TRUE(direct_->Exec("DELETE FROM t WHERE id = 2"));
    ASSERT_EQ(c->BringRecord(2, kRefetchNoShow | kRefetchOnlyInRefetchMode), kErrRowDeleted);
    int32_t result = 0;
    // The filter and the sort key use the stored values, so id 2 keeps its place between 3 and 1
    // while 4 is filtered out.
    ASSERT_EQ(Act(c, KVACT_FILTER_SORT, "{id <> 4},{name,d}", 0, 1, &result), 0);
    std::vector<std::string> ids;
    for (int32_t n = 1; n <= c->recordsRead; ++n) {
        int16_t rc = c->Fetch(nullptr, nullptr, n, kFetchAbsolute);
        // Only the row with id 2 answers that it is deleted, and its stored values can still be
        // read.
        EXPECT_EQ(rc, Value(c, 1) == "2" ? kErrRowDeleted : 0) << n;
        ids.push_back(Value(c, 1));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"5", "3", "2", "1"}));
}

TEST_F(SortFilterTest, AFailedFilterAndSortLeavesTheCursorAsItWas) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 4, kFetchAbsolute), 0);
    const std::string indexName = c->rowFile.indexName;
    std::vector<std::string> before = SqlIds("SELECT id FROM items ORDER BY id");
    int32_t result = 0;
    // The texts fail on an unknown column, on the filter's syntax and on the word after the lists.
    // After each one the index, the count and the current record must be unchanged.
    for (const char* text : {"{},{nosuch}", "{amount >},{name}", "{},{name},x"}) {
        EXPECT_LT(Act(c, KVACT_FILTER_SORT, text, 0, 1, &result), 0) << text;
        EXPECT_EQ(std::string(c->rowFile.indexName), indexName);
        EXPECT_EQ(c->recordsRead, 15);
        EXPECT_EQ(c->currentRecord, 4);
        EXPECT_EQ(Value(c, 1), "4");
    }
    EXPECT_EQ(Rows(c), before);
}

TEST_F(SortFilterTest, FindSearchesAfterTheStartRecord) {
    MakeItems();
    CSqlCursor* c = OpenCursor(kItems);
    int32_t found = -1;
    // Start 0 begins with record 1.
    EXPECT_EQ(FindRecord(*c, "amount > 10", 0, &found), 0);
    // The start record itself is not tested: from 0 the first amount above 10 is record 3 with 12,
    // and from 3 it is record 8 with 20.
    EXPECT_EQ(found, 3);
    EXPECT_EQ(FindRecord(*c, "amount > 10", 3, &found), 0);
    EXPECT_EQ(found, 8);
    // Start -1: after the current record.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 9, kFetchAbsolute), 0);
    EXPECT_EQ(FindRecord(*c, "amount > 10", -1, &found), 0);
    // Record 10 has amount 0, so the search passes it and stops at record 11, which has 11.
    EXPECT_EQ(found, 11);
    // Beyond the last record.
    EXPECT_EQ(FindRecord(*c, "amount > 10", 15, &found), kEndOfData);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(FindRecord(*c, "amount > 1000", 0, &found), kEndOfData);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(FindRecord(*c, "amount >", 0, &found), kErrExprSyntax);
    // The text parses, but it gives a number and not a logical value, and the same error answers
    // for that.
    EXPECT_EQ(FindRecord(*c, "amount + 1", 0, &found), kErrExprSyntax);

    // Through the dispatcher: wParam 1 fetches the record found.
    int32_t result = 0;
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 2, kFetchAbsolute), 0);
    ASSERT_EQ(Act(c, KVACT_FIND, "name = 'Bob'", -1, 1, &result), 0);
    // The search starts after record 2. Record 3 is "bob", and the comparison respects case, so
    // the first match is record 11.
    EXPECT_EQ(result, 11);
    EXPECT_EQ(c->currentRecord, 11);
    EXPECT_EQ(Value(c, 2), "Bob");
    // The cursor now stands on record 11. The search does not wrap round to the "Bob" in record 1.
    EXPECT_EQ(Act(c, KVACT_FIND, "name = 'Bob'", -1, 1, &result), kEndOfData);
    EXPECT_EQ(result, 0);
}

TEST_F(SortFilterTest, TheActionsNeedBrowseAccess) {
    MakeItems();
    // Opened with no access flags. Both texts are valid ones, so the refusal comes from the
    // missing browse access.
    CSqlCursor* c = OpenCursor(kItems, 0);
    int32_t result = 0;
    EXPECT_EQ(Act(c, KVACT_FILTER_SORT, "{},{name}", 0, 1, &result), kErrNoBrowse);
    EXPECT_EQ(Act(c, KVACT_FIND, "amount > 1", 0, 1, &result), kErrNoBrowse);
}

}  // namespace
}  // namespace cursortest
