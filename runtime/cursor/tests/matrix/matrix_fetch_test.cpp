// Building, opening and fetching select cursors, the same cases on each driver.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "matrix_fixture.h"

namespace cursortest {
namespace {

TEST_P(MatrixFetchTest, BuildFindsTheKeyTheDriverOffers) {
    MakeTable(3);
    ASSERT_TRUE(direct_->Exec("CREATE TABLE u (a INTEGER, b VARCHAR(10))"));
    Attach();
    CSqlCursor* c = Built("select id, name from t", kAccUpdate);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->primaryKeyCount, 1);
    EXPECT_EQ(c->hiddenColumnCount, facts().hiddenColumns);
    EXPECT_EQ(c->GetColumnCount(), 2);
    EXPECT_STREQ(c->statement.c_str(), facts().keyedStatement);
    CColumn* key = nullptr;
    for (CColumn* col : c->columns) {
        if (col->columnFlags & kColKey) key = col;
    }
    ASSERT_NE(key, nullptr);
    EXPECT_STREQ(key->name, "id");
    // The built statement runs.
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 2), "n1");

    struct Case {
        const char* statement;
        uint32_t access;
        int16_t expected;
    };
    const Case cases[] = {
        {"select id, a from t, u", kAccUpdate, kErrJoinModify},
        {"select id, a from t, u", kAccUpdate | kAccTolerate, 0},
        {"select a, b from u", kAccUpdate, facts().noKeyBuild},
        {"select a, b from u", kAccUpdate | kAccTolerate, 0},
        {"update t set name = 'x'", 0, kErrNoSelect},
        {"", 0, kErrEmptyStatement},
    };
    int n = 0;
    for (const Case& k : cases) {
        CSqlCursor* e = NewCursor(("e" + std::to_string(++n)).c_str());
        EXPECT_EQ(e->BuildCursor(k.statement, kCursorSelect, "main", k.access, nullptr, nullptr), k.expected)
            << k.statement << " access " << k.access;
    }
}

TEST_P(MatrixFetchTest, NextFetchesRunToTheEndOfData) {
    MakeTable(100);
    Attach();
    CSqlCursor* c = Built("select id, name from t order by id", 0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 1), "1");
    for (int i = 2; i <= 100; ++i) {
        int32_t record = 0;
        ASSERT_EQ(c->Fetch(nullptr, &record, 0, kFetchNext), 0) << i;
        EXPECT_EQ(record, i);
        EXPECT_EQ(Value(c, 2), "n" + std::to_string(i));
    }
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kEndOfData);
    EXPECT_NE(c->stateWord & kStateAllFetched, 0u);
    EXPECT_EQ(c->currentRecord, 100);
    EXPECT_EQ(c->recordsRead, 100);
    // A forward-only cursor cannot go back.
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchPrevious), kErrNonBrowse);
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchFirst), kErrNonBrowse);
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, 6), kErrFetchMode);
    EXPECT_EQ(c->Fetch("x", nullptr, 0, kFetchNext), kErrFetchText);
}

TEST_P(MatrixFetchTest, BrowseModesMoveThroughTheRowFiles) {
    MakeTable(40);
    Attach();
    CSqlCursor* c = Built("select id, name from t order by id", kAccBrowse);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    std::filesystem::path dat = c->rowFile.dataName, idx = c->rowFile.indexName;
    // Forty rows fit in memory: the files are made only when asked for.
    EXPECT_FALSE(std::filesystem::exists(dat));
    EXPECT_FALSE(std::filesystem::exists(idx));
    struct Step {
        int16_t mode;
        int32_t n;
        int16_t rc;
        int32_t id;
    };
    const Step steps[] = {
        {kFetchAbsolute, 17, 0, 17},
        {kFetchPrevious, 0, 0, 16},
        {kFetchRelative, 5, 0, 21},
        {kFetchCurrent, 0, 0, 21},
        {kFetchLast, 0, 0, 40},
        {kFetchFirst, 0, 0, 1},
        {kFetchPrevious, 0, kEndOfData, 1},
        {kFetchAbsolute, 41, kEndOfData, 1},
        {kFetchNext, 0, 0, 1},
        {kFetchNext, 0, 0, 2},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(c->Fetch(nullptr, nullptr, s.n, s.mode), s.rc) << s.mode << " " << s.n;
        if (s.rc == 0) {
            EXPECT_EQ(Value(c, 1), std::to_string(s.id)) << s.mode << " " << s.n;
        }
    }
    EXPECT_FALSE(c->rowFile.FilesMade());
    ASSERT_EQ(c->rowFile.FlushFiles(), 0);
    EXPECT_TRUE(std::filesystem::exists(dat));
    EXPECT_TRUE(std::filesystem::exists(idx));
    EXPECT_EQ(std::filesystem::file_size(idx), 40u * kIndexEntrySize);
    ASSERT_EQ(c->Close(), 0);
    EXPECT_FALSE(std::filesystem::exists(dat));
    EXPECT_FALSE(std::filesystem::exists(idx));
    // Closed, the cursor opens again at once.
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(c->Open(nullptr, nullptr), kErrAlreadyOpen);
}

// The grid asks for the row 16 beyond the one it fills: the cursor reads
// exactly that far from the driver, on both drivers once their lazy options
// are set. The first rows come one fetch each; past them the rows come in
// blocks, one fetch for each block (and one for the end of data).
TEST_P(MatrixFetchTest, AbsoluteFetchReadsOnlyAsFarAsAsked) {
    MakeTable(300);
    std::string completed = Attach();
    EXPECT_NE(completed.find(facts().lazyOptionShown), std::string::npos) << completed;
    CSqlCursor* c = Built("select id, name from t order by id", kAccBrowse);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(c->recordsRead, 1);
    const int64_t before = Fetches();
    // Rows 2 to n one fetch each up to the first block; 300 rows fit in one.
    auto fetchesTo = [](int32_t n) { return n <= kFetchBlockAfterRows ? n - 1 : kFetchBlockAfterRows - 1 + 1; };
    for (int32_t r : {1, 5, 20, 150}) {
        ASSERT_EQ(c->Fetch(nullptr, nullptr, r + 16, kFetchAbsolute), 0);
        EXPECT_EQ(c->recordsRead, r + 16);
        EXPECT_EQ(Fetches() - before, fetchesTo(r + 16));
        EXPECT_EQ(Value(c, 2), "n" + std::to_string(r + 16));
    }
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 3, kFetchAbsolute), 0);
    EXPECT_EQ(Value(c, 2), "n3");
    EXPECT_EQ(Fetches() - before, fetchesTo(166)) << "going back is served from the row file";
    // The last fetch reads the rest and the end of data.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    EXPECT_EQ(c->recordsRead, 300);
    EXPECT_EQ(Fetches() - before, fetchesTo(300) + 1);
}

// Past its first rows a statement is read in blocks: the rows, their NULLs
// and (on SQLite, which keeps values longer than their declared size) their
// cut values are the ones a fetch of each row gives, over more than two
// blocks, after reading to the end and opening again on the same statement,
// after a close in the middle of a block, and back through the row files.
TEST_P(MatrixFetchTest, RowsReadInBlocksAreTheRowsReadOneByOne) {
    const int rows = 2 * static_cast<int>(kFetchBlockRows) + 345;
    ASSERT_TRUE(
        direct_->Exec("CREATE TABLE b (id INTEGER PRIMARY KEY, name VARCHAR(20), amount NUMERIC(10,2), "
                      "d DATE)"));
    // Every seventh name and every fifth amount NULL; on SQLite every 97th
    // name longer than the column.
    const std::string series = pg() ? "SELECT g AS i FROM generate_series(1, " + std::to_string(rows) + ") g"
                                    : "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                                          std::to_string(rows) + ") SELECT i FROM s";
    const std::string longName = pg() ? "'n' || i" : "'n' || i || '-abcdefghijklmnopqrstuvwxyz0123456789'";
    ASSERT_TRUE(
        direct_->Exec("INSERT INTO b (id, name, amount, d) SELECT i, CASE WHEN i % 7 = 0 THEN NULL WHEN i % "
                      "97 = 0 THEN " +
                      longName + " ELSE 'n' || i END, CASE WHEN i % 5 = 0 THEN NULL ELSE i * 1.25 END, " +
                      (pg() ? "DATE '2024-01-01' + (i % 300)" : "date('2024-01-01', '+' || (i % 300) || ' days')") +
                      " FROM (" + series + ") g"));
    Attach();
    std::vector<std::vector<std::optional<std::string>>> want =
        direct_->Query(std::string("SELECT id, name, ") +
                       (pg() ? "to_char(amount, 'FM99999990.00')"
                             : "CASE WHEN amount IS NULL THEN NULL ELSE printf('%.2f', amount) END") +
                       ", d FROM b ORDER BY id");
    ASSERT_EQ(want.size(), static_cast<size_t>(rows));
    CSqlCursor* c = Built("select id, name, amount, d from b order by id", kAccBrowse);
    ASSERT_NE(c, nullptr);
    // The row as the cursor holds it against the row of the second connection.
    auto check = [&](int32_t record) {
        const auto& w = want[static_cast<size_t>(record - 1)];
        std::string where = "record " + std::to_string(record);
        EXPECT_EQ(Value(c, 1), *w[0]) << where;
        CColumn* name = c->GetColumn(2);
        bool nameNull = (*name->AsResult()->StatusWord() & kValueNull) != 0;
        EXPECT_EQ(nameNull, !w[1].has_value()) << where;
        if (w[1] && w[1]->size() < 20) {
            EXPECT_EQ(Value(c, 2), *w[1]) << where;
            EXPECT_EQ(name->columnFlags & kColTruncated, 0u) << where;
        } else if (w[1]) {
            // Longer than its column: the start of it, marked as cut.
            EXPECT_EQ(w[1]->rfind(Value(c, 2), 0), 0u) << where << " " << Value(c, 2);
            EXPECT_LT(Value(c, 2).size(), w[1]->size()) << where;
            EXPECT_NE(name->columnFlags & kColTruncated, 0u) << where;
        }
        EXPECT_EQ((*c->GetColumn(3)->AsResult()->StatusWord() & kValueNull) != 0, !w[2].has_value()) << where;
        if (w[2]) {
            EXPECT_EQ(Value(c, 3).empty() ? "" : std::to_string(std::strtod(Value(c, 3).c_str(), nullptr)),
                      std::to_string(std::strtod(w[2]->c_str(), nullptr)))
                << where;
        }
        EXPECT_EQ(Value(c, 4), *w[3]) << where;
    };
    auto readThrough = [&](int32_t last, const char* pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(c->Open(nullptr, nullptr), 0);
        const int64_t before = Fetches();
        check(1);
        for (int32_t r = 2; r <= last; ++r) {
            ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0) << r;
            check(r);
            if (r == kFetchBlockAfterRows + 2) {
                EXPECT_NE(c->fetchBlock, nullptr) << "read in blocks";
            }
        }
        if (last == rows) {
            EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kEndOfData);
            EXPECT_EQ(c->recordsRead, rows);
            EXPECT_EQ(c->fetchBlock, nullptr);
            // One fetch a row for the first rows, one a block, one for the end.
            EXPECT_LT(Fetches() - before, kFetchBlockAfterRows + (rows + kFetchBlockRows - 1) / kFetchBlockRows + 2);
        }
    };
    readThrough(rows, "to the end");
    // Back through the row files.
    for (int32_t r : {1, 150, 1001, 1002, rows}) {
        ASSERT_EQ(c->Fetch(nullptr, nullptr, r, kFetchAbsolute), 0) << r;
        check(r);
    }
    ASSERT_EQ(c->Close(), 0);
    readThrough(rows, "opened again");
    ASSERT_EQ(c->Close(), 0);
    readThrough(kFetchBlockAfterRows + 500, "closed inside a block");
    ASSERT_EQ(c->Close(), 0);
    readThrough(rows, "after the close inside a block");
    ASSERT_EQ(c->Close(), 0);
}

TEST_P(MatrixFetchTest, ExtraOpenTextsJoinTheOwnConditionInParentheses) {
    MakeTable(20);
    Attach();
    struct Case {
        const char* statement;
        const char* extra;
        const char* executed;
        int rows;
    };
    const Case cases[] = {
        {"select id from t", "id > 15", "select id from t WHERE id > 15", 5},
        {"select id from t where id < 3 or id > 18", "id <> 19",
         "select id from t where ( id < 3 or id > 18 ) AND ( id <> 19 )", 3},
        {"select id from t where id > 0 order by id", "id <= 2 OR id = 7",
         "select id from t where ( id > 0 ) AND ( id <= 2 OR id = 7 )  order  by  id", 3},
        // A text that is no condition follows the statement as it is.
        {"select id from t where id < 3 or id > 18", "order by id desc",
         "select id from t where id < 3 or id > 18 order by id desc", 4},
        {"select id, count(*) from t group by id", "id < 4", "select id, count(*) from t WHERE id < 4  group  by  id",
         3},
    };
    int n = 0;
    for (const Case& k : cases) {
        CSqlCursor* c = Built(k.statement, 0, ("x" + std::to_string(++n)).c_str());
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->Open(k.extra, nullptr), 0) << k.statement;
        EXPECT_STREQ(c->executed.c_str(), k.executed);
        int rows = 1;
        while (c->Fetch(nullptr, nullptr, 0, kFetchNext) == 0) ++rows;
        EXPECT_EQ(rows, k.rows) << k.executed;
    }
}

TEST_P(MatrixFetchTest, RefetchModeRereadsChangedAndReportsDeletedRows) {
    MakeTable(5);
    Attach();
    CSqlCursor* c =
        Built("select id, name from t where id = 1 or id > 1 order by id", kAccUpdate | kAccRefetch | kAccBrowse);
    ASSERT_NE(c, nullptr);
    FakeControl* box = Bind(c, /*readBack=*/false);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(box->screen[2], "n1");
    // SQLite keeps the result's read lock until the last row is read, so
    // another connection can write only after that.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 3, kFetchAbsolute), 0);
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'changed' WHERE id = 2"));
    ASSERT_TRUE(direct_->Exec("DELETE FROM t WHERE id = 3"));
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 2, kFetchAbsolute), 0);
    EXPECT_EQ(Value(c, 2), "changed");
    EXPECT_EQ(box->screen[2], "changed");
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kErrRowDeleted);
    EXPECT_EQ(box->screen[2], "n3") << "the deleted row is shown as stored";
    EXPECT_EQ(c->currentRecord, 3);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0) << "the rows after the deleted one stay reachable";
    EXPECT_EQ(Value(c, 1), "4");
    EXPECT_EQ(box->screen[1], "4");
}

TEST_P(MatrixFetchTest, ASecondConnectionWritesWhileACursorReads) {
    MakeTable(300);
    Attach();
    CSqlCursor* c = Built("select id, name from t order by id", kAccBrowse);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 17, kFetchAbsolute), 0);
    // A writer that waits a moment for a lock, not the default minutes.
    kvtest::OdbcConnection writer(pg() ? connect_ : connect_ + "Timeout=200;");
    bool wrote = writer.Exec("UPDATE t SET name = 'w' WHERE id = 299", /*mayFail=*/true);
    EXPECT_EQ(wrote, facts().writeWhileReading) << writer.lastError();
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    EXPECT_EQ(c->recordsRead, 300);
    // Once the result is read to its end, the table is free on both.
    EXPECT_TRUE(writer.Exec("UPDATE t SET name = 'v' WHERE id = 298")) << writer.lastError();
}

TEST_P(MatrixFetchTest, ValuesAndInfoAsEachDriverGivesThem) {
    ASSERT_TRUE(
        direct_->Exec("CREATE TABLE v (id INTEGER PRIMARY KEY, amount NUMERIC(10,2), d DATE, "
                      "name VARCHAR(40))"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO v VALUES (1, 12.5, '2024-02-29', 'it''s')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO v VALUES (2, NULL, NULL, NULL)"));
    Attach();
    CSqlCursor* c = Built("select id, amount, d, name from v order by id", kAccBrowse, "info");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 2), facts().numericShown);
    EXPECT_EQ(Value(c, 3), facts().dateShown);
    EXPECT_EQ(Value(c, 4), "it's");
    KVCURSORINFO info;
    ASSERT_EQ(c->CursorInfo(&info, false), 0);
    const auto* b = reinterpret_cast<const uint8_t*>(&info);
    EXPECT_EQ(LoadI16(b + 4), 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 26), "INFO");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 576), facts().dbms);
    KVCOLINFO col;
    ASSERT_EQ(c->ColumnInfo(&col, false, 4), 0);
    const auto* k = reinterpret_cast<const uint8_t*>(&col);
    EXPECT_EQ(LoadI16(k + 14), SQL_VARCHAR);
    EXPECT_STREQ(reinterpret_cast<const char*>(k + 24), "name");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0);
    for (int16_t i = 2; i <= 4; ++i) {
        EXPECT_EQ(Value(c, i), "") << i;
        auto* col = dynamic_cast<CResultColumn*>(c->GetColumn(i));
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->lengthIndicator, SQL_NULL_DATA) << i;
    }
}

// A row the database fails to give inside a block: SQLite3 ODBC says which
// row failed and brings the rows before it, so the failure comes at that row
// as it does one row at a time; the PostgreSQL server fails the whole block
// it is asked for (as it fails the driver's own blocks of 100 rows one row at
// a time), so the failure comes at the first row of that block.
TEST_P(MatrixFetchTest, AFailureInsideABlockComesAfterTheRowsBeforeIt) {
    MakeTable(3000);
    Attach();
    const char* failing = pg() ? "select id, 10 / (id - 1500) from t order by id"
                               : "select id, CASE WHEN id = 1500 THEN abs(-9223372036854775807 - 1) ELSE 0 END "
                                 "from t order by id";
    CSqlCursor* c = Built(failing, kAccBrowse);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    int16_t rc = 0;
    int32_t r = 1;
    while ((rc = c->Fetch(nullptr, nullptr, 0, kFetchNext)) == 0) {
        ++r;
        ASSERT_EQ(Value(c, 1), std::to_string(r));
    }
    EXPECT_EQ(rc, kErrFetchFailed);
    const int32_t firstOfBlock = kFetchBlockAfterRows + static_cast<int32_t>(kFetchBlockRows) + 1;
    EXPECT_EQ(c->recordsRead, pg() ? firstOfBlock - 1 : 1499);
    // The rows read are kept.
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 700, kFetchAbsolute), 0);
    EXPECT_EQ(Value(c, 1), "700");
}

}  // namespace
}  // namespace cursortest
