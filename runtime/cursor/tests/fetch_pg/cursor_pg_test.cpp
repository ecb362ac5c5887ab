// Select cursors and stored procedures on PostgreSQL through psqlodbc, which
// names no best row identifier (the key comes from SQLStatistics) and reads a
// result only as far as fetched once the lazy option is on.
#include <memory>

#include "cursor.h"
#include "db_global.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_db.h"
#include "kvrttest/import_batch_cases.h"
#include "kvtest/odbc.h"

namespace cursortest {
namespace {

class CursorPgTest : public CursorPgDbTest {
protected:
    // Binds procedure parameter `number` to the integer at `value`.
    static void BindIntegerParam(CSqlCursor* c, uint16_t number, SQLINTEGER* value, SQLLEN* length) {
        ProcParam p;
        p.number = number;
        p.bindingType = SQL_C_SLONG;
        p.sqlType = SQL_INTEGER;
        p.buffer = value;
        p.indicator = length;
        ASSERT_EQ(c->BindProcParam(p), 0);
    }
    // The server cursors of the session the cursor runs in.
    int OwnSessionCursors() {
        SQLHSTMT h = SQL_NULL_HSTMT;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocStmt(static_cast<SQLHDBC>(hdbc_), &h)));
        SQLINTEGER count = -1;
        SQLLEN ind = 0;
        // This count runs through a declared cursor of its own, left out.
        static char query[] = "SELECT count(*) FROM pg_cursors WHERE statement NOT LIKE '%pg_cursors%'";
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(query), SQL_NTS)));
        EXPECT_TRUE(SQL_SUCCEEDED(SQLFetch(h)));
        SQLGetData(h, 1, SQL_C_SLONG, &count, 0, &ind);
        SQLFreeStmt(h, SQL_DROP);
        return count;
    }
};

class CursorPgImportBatchTest : public ImportBatchTest<CursorPgTest> {};

// A failed statement aborts a PostgreSQL transaction unless the driver rolls
// back to the statement: the rows before a refused record must survive both ways.
TEST_F(CursorPgImportBatchTest, BatchedInsertsStoreAndRefuseWhatSingleInsertsDo) {
    ASSERT_TRUE(
        direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(12), amount NUMERIC(10,2), d DATE)"));
    Attach();
    RunCases();
}

TEST_F(CursorPgTest, TheKeyComesFromTheStatisticsAndTheStatementStaysValid) {
    MakeTable(3);
    Attach();
    struct Case {
        const char* statement;
        int16_t hidden;
        const char* built;
    };
    const Case cases[] = {
        {"select id, name from t", 0, "select id, name from t"},
        {"select name from t", 1, "select name ,\"id\" from t"},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.statement);
        CSqlCursor* c = NewCursor(("c" + std::to_string(++n)).c_str());
        ASSERT_EQ(c->BuildCursor(k.statement, kCursorSelect, "main", kAccUpdate, nullptr, nullptr), 0);
        EXPECT_EQ(c->primaryKeyCount, 1);
        EXPECT_EQ(c->hiddenColumnCount, k.hidden);
        EXPECT_STREQ(c->statement.c_str(), k.built);
        ASSERT_EQ(c->Open(nullptr, nullptr), 0);
        EXPECT_EQ(Value(c, 1), k.hidden ? "n1" : "1");
        CColumn* key = nullptr;
        for (CColumn* col : c->columns) {
            if (col->columnFlags & kColKey) key = col;
        }
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key->name, "id");
        ASSERT_EQ(c->Close(), 0);
    }
    CSqlCursor* j = NewCursor("j");
    ASSERT_TRUE(direct_->Exec("CREATE TABLE u (a INTEGER)"));
    EXPECT_EQ(j->BuildCursor("select id, a from t, u", kCursorSelect, "main", kAccUpdate, nullptr, nullptr),
              kErrJoinModify);
    CSqlCursor* nokey = NewCursor("nokey");
    EXPECT_EQ(nokey->BuildCursor("select a from u", kCursorSelect, "main", kAccUpdate, nullptr, nullptr),
              kErrNoPrimaryKey);
}

TEST_F(CursorPgTest, FetchesReadLazilyThroughTheDeclaredCursor) {
    MakeTable(300);
    std::string completed = Attach();
    // psqlodbc writes its options back in short form: the fetch size is A7.
    EXPECT_NE(completed.find("A7=100"), std::string::npos) << completed;
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t where id > 0 order by id", kCursorSelect, "main", kAccBrowse,
                             nullptr, nullptr),
              0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 1), "1");
    EXPECT_EQ(c->recordsRead, 1);
    // Reading lazily, the driver holds a declared cursor on the server in the
    // cursor's own session.
    EXPECT_EQ(OwnSessionCursors(), 1);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 150, kFetchAbsolute), 0);
    EXPECT_EQ(c->recordsRead, 150);
    EXPECT_EQ(Value(c, 2), "n150");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchPrevious), 0);
    EXPECT_EQ(Value(c, 1), "149");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    EXPECT_EQ(Value(c, 1), "300");
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kEndOfData);
    EXPECT_EQ(OwnSessionCursors(), 0) << "the result was read to its end";
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchFirst), 0);
    EXPECT_EQ(Value(c, 1), "1");
}

// With parameters the key of the row to reread is bound to a marker.
TEST_F(CursorPgTest, RefetchWithTheKeyBoundToAMarker) {
    MakeTable(3);
    Attach();
    CDbConnection* connection = DbGlobalOf(*app_)->FindConnection("main");
    ASSERT_NE(connection, nullptr);
    uint32_t driver = connection->mode & kDbModeDriverMask;
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeDriverGiven | driver | kDbModeParameters), 0);
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t order by id", kCursorSelect, "main",
                             kAccUpdate | kAccRefetch | kAccBrowse, nullptr, nullptr),
              0);
    ASSERT_TRUE(c->capabilities & kCapParameters);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'changed' WHERE id = 1"));
    ASSERT_TRUE(direct_->Exec("DELETE FROM t WHERE id = 2"));
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 1, kFetchAbsolute), 0);
    EXPECT_EQ(Value(c, 2), "changed");
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kErrRowDeleted);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(Value(c, 2), "n3");
}

TEST_F(CursorPgTest, AProcedureWithParametersGivesItsResultThenNoMore) {
    ASSERT_TRUE(
        direct_->Exec("CREATE FUNCTION upto(n INTEGER) RETURNS TABLE (k INTEGER, label TEXT) "
                      "LANGUAGE sql AS $$ SELECT g, 'row ' || g FROM generate_series(1, n) g $$"));
    Attach();
    CSqlCursor* c = NewCursor();
    SQLINTEGER n = 3;
    SQLLEN nLength = 0;
    ASSERT_NO_FATAL_FAILURE(BindIntegerParam(c, 1, &n, &nLength));
    int16_t brc = c->BuildCursor("{ call upto(?) }", kCursorProcedureCall, "main", kAccBrowse, nullptr, nullptr);
    ASSERT_EQ(brc, 0);
    EXPECT_EQ(c->GetColumnCount(), 2);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 1), "1");
    EXPECT_EQ(Value(c, 2), "row 1");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    EXPECT_EQ(Value(c, 1), "3");
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kEndOfData);
    EXPECT_EQ(c->Open(nullptr, nullptr), kErrNoMoreResults);
}

// Through the exports: a built procedure call is open to the record
// operations (before, KVOPEN answered that the stream was not built).
TEST_F(CursorPgTest, ABuiltProcedureCallOpensThroughTheExports) {
    ASSERT_TRUE(
        direct_->Exec("CREATE FUNCTION upto(n INTEGER) RETURNS TABLE (k INTEGER) "
                      "LANGUAGE sql AS $$ SELECT g FROM generate_series(1, n) g $$"));
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(KVBUILD(c->handle, "{ call upto(2) }", kCursorProcedureCall, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(c->handle, nullptr), 0);
    EXPECT_EQ(Value(c, 1), "1");
    EXPECT_EQ(KVOPEN(c->handle, ""), kErrNoMoreResults);
}

// Two calls in one procedure text: the second call's result, with columns
// of its own, is the next result set that a reopen moves to.
TEST_F(CursorPgTest, AProcedureTextWithTwoCallsGivesASecondResultSet) {
    ASSERT_TRUE(
        direct_->Exec("CREATE FUNCTION upto(n INTEGER) RETURNS TABLE (k INTEGER) "
                      "LANGUAGE sql AS $$ SELECT g FROM generate_series(1, n) g $$"));
    ASSERT_TRUE(
        direct_->Exec("CREATE FUNCTION pairs(n INTEGER) RETURNS TABLE (a TEXT, b INTEGER) "
                      "LANGUAGE sql AS $$ SELECT 'p' || g, g * 10 FROM generate_series(1, n) g $$"));
    Attach();
    CSqlCursor* c = NewCursor();
    SQLINTEGER first = 2, second = 3;
    SQLLEN firstLength = 0, secondLength = 0;
    ASSERT_NO_FATAL_FAILURE(BindIntegerParam(c, 1, &first, &firstLength));
    ASSERT_NO_FATAL_FAILURE(BindIntegerParam(c, 2, &second, &secondLength));
    ASSERT_EQ(c->BuildCursor("{ call upto(?) } ; { call pairs(?) }", kCursorProcedureCall, "main", kAccBrowse, nullptr,
                             nullptr),
              0);
    ASSERT_EQ(c->GetColumnCount(), 1);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 1), "1");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kEndOfData);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0) << "the second result set";
    ASSERT_EQ(c->GetColumnCount(), 2);
    EXPECT_EQ(Value(c, 1), "p1");
    EXPECT_EQ(Value(c, 2), "10");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    EXPECT_EQ(Value(c, 1), "p3");
    EXPECT_EQ(c->recordsRead, 3);
    EXPECT_EQ(c->Open(nullptr, nullptr), kErrNoMoreResults);
}

// psqlodbc (13.02) hands out only the first of the cursors a function
// returns, even with its refcursor option: there is no second result set.
TEST_F(CursorPgTest, OnlyTheFirstReturnedRefcursorBecomesAResult) {
    ASSERT_TRUE(
        direct_->Exec("CREATE FUNCTION two(n INTEGER) RETURNS SETOF refcursor LANGUAGE plpgsql AS $$ "
                      "DECLARE a refcursor; b refcursor; BEGIN "
                      "OPEN a FOR SELECT g FROM generate_series(1, n) g; RETURN NEXT a; "
                      "OPEN b FOR SELECT 'x' || g FROM generate_series(1, 2) g; RETURN NEXT b; END $$"));
    char completed[400] = "";
    std::string connect = db_->ConnectString() + "FetchRefcursors=1;";
    ASSERT_EQ(KVATTACHDATABASE(appHandle_, "main", connect.c_str(), nullptr, nullptr, 0, completed, sizeof completed,
                               &hdbc_, 0),
              0);
    // The driver reads the cursors only inside a transaction.
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeAutocommitGiven), 0);
    CSqlCursor* c = NewCursor();
    SQLINTEGER n = 3;
    SQLLEN nLength = 0;
    ASSERT_NO_FATAL_FAILURE(BindIntegerParam(c, 1, &n, &nLength));
    ASSERT_EQ(c->BuildCursor("{ call two(?) }", kCursorProcedureCall, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 1), "1");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    EXPECT_EQ(c->recordsRead, 3);
    EXPECT_EQ(c->Open(nullptr, nullptr), kErrNoMoreResults);
}

TEST_F(CursorPgTest, CatalogKindsListTheServersTables) {
    MakeTable(1);
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor(",,t", kCursorTables, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 3), "t");
    CSqlCursor* k = NewCursor("k");
    ASSERT_EQ(k->BuildCursor(",,t", kCursorStatistics, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(k->Open(nullptr, nullptr), 0);
    bool sawKey = false;
    for (int16_t rc = 0; rc == 0; rc = k->Fetch(nullptr, nullptr, 0, kFetchNext)) {
        if (Value(k, 9) == "id") sawKey = true;
    }
    EXPECT_TRUE(sawKey);
}

}  // namespace
}  // namespace cursortest
