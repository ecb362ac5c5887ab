// Conditions added to a statement through the exports (open text, query by
// form, fetch trigger, refetch) on each driver, checked against the rows the
// same conditions give in SQL with explicit parentheses; texts that would
// start a second statement; refused changes inside the application's own
// transaction; statements over a view.
#include "kvlib/bindings.h"
#include "matrix_fixture.h"

namespace cursortest {
namespace {

// The statement's own conditions and the texts added to them, with ORs on either side.
const char* const kOwn[] = {"", "grp = 'A'", "grp = 'A' OR id = 8", "id = 1 OR grp = 'B'"};
const char* const kAdded[] = {"id = 2 OR id = 5", "id = 1 OR 1=1", "id > 6 OR id < 3"};

TEST_P(MatrixConditionTest, OpenAndQueryByFormTextsJoinInParentheses) {
    MakeGroups();
    Attach();
    int n = 0;
    for (const char* own : kOwn) {
        for (const char* added : kAdded) {
            SCOPED_TRACE(std::string(own) + " | " + added);
            std::string expected = Expected({own, added});
            RtHandle h = Stream("o" + std::to_string(++n), Select(own), kAccQuery | kAccBrowse);
            EXPECT_EQ(Ids(h, KVOPEN(h, added)), expected) << Cursor(h)->executed.c_str();
            ASSERT_EQ(KVCLOSE(h), 0);
            EXPECT_EQ(Ids(h, KVQBF(h, added, 0)), expected) << Cursor(h)->executed.c_str();
            ASSERT_EQ(KVDELETEDATASTREAM(h), 0);
        }
    }
}

// Column conditions joined with OR (mode 1) between the own condition and an added text.
TEST_P(MatrixConditionTest, QueryByFormColumnsJoinedWithOrStayInTheirParentheses) {
    MakeGroups();
    Attach();
    int n = 0;
    for (const char* own : kOwn) {
        for (const char* added : {"", "id > 6 OR id < 3"}) {
            SCOPED_TRACE(std::string(own) + " | " + added);
            RtHandle h = Stream("q" + std::to_string(++n), Select(own), kAccQuery | kAccBrowse);
            FakeControl* box = Bind(Cursor(h));
            box->screen = {{1, "= 2"}, {2, ""}, {3, "= 'n7'"}};
            std::string expected = Expected({own, "id = 2 OR name = 'n7'", added});
            EXPECT_EQ(Ids(h, KVQBF(h, added, 1)), expected) << Cursor(h)->executed.c_str();
        }
    }
}

TEST_P(MatrixConditionTest, FetchTriggerConditionsJoinInParentheses) {
    MakeGroups();
    Attach();
    int n = 0;
    for (const char* own : kOwn) {
        SCOPED_TRACE(own);
        std::string detail = "d" + std::to_string(++n);
        RtHandle d = Stream(detail, Select(own), kAccBrowse);
        RtHandle m = Stream("m" + std::to_string(n), "select id, grp from t where id = 3", kAccBrowse);
        std::string trigger = "{" + detail + " id = :id OR grp = 'B'}";
        ASSERT_EQ(KVBINDTRIGGER(m, trigger.c_str(), 0, 0, 0), 0);
        ASSERT_EQ(KVOPEN(m, nullptr), 0);
        CSqlCursor* c = Cursor(d);
        ASSERT_TRUE(c->IsOpen());
        std::string ids = c->recordsRead > 0 ? Ids(d, 0) : "";
        EXPECT_EQ(ids, Expected({own, "id = 3 OR grp = 'B'"})) << c->executed.c_str();
    }
}

// Each row read again by its key is that row, whatever ORs the own condition holds.
TEST_P(MatrixConditionTest, RefetchFindsEachRowByItsKeyWithinTheOwnCondition) {
    MakeGroups();
    Attach();
    int n = 0;
    for (const char* own : kOwn) {
        SCOPED_TRACE(own);
        RtHandle h = Stream("r" + std::to_string(++n), Select(own), kAccUpdate | kAccRefetch | kAccBrowse);
        ASSERT_EQ(KVOPEN(h, nullptr), 0);
        ASSERT_EQ(KVFETCH(h, nullptr, 0, 0, kFetchLast), 0);
        CSqlCursor* c = Cursor(h);
        int32_t rows = c->recordsRead;
        ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'r' || id"));
        for (int16_t k = 1; k <= rows; ++k) {
            ASSERT_EQ(KVFETCH(h, nullptr, 0, k, kFetchAbsolute), 0) << k;
            EXPECT_EQ(Value(c, 3), "r" + Value(c, 1)) << c->executed.c_str();
        }
        ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'n' || id"));
        ASSERT_EQ(KVDELETEDATASTREAM(h), 0);
    }
}

TEST_P(MatrixConditionTest, ASecondStatementIsRefusedBeforeAnythingRuns) {
    MakeGroups();
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (9, 'C', 'a;b')"));
    Attach();
    RtHandle h = Stream("s", Select("grp = 'C' OR id = 1"), kAccQuery | kAccBrowse);
    const std::pair<const char*, int16_t> texts[] = {
        {"1=1; DROP TABLE t; --", kErrSubstOpen},
        {"id = 1; DELETE FROM t", kErrSubstOpen},
    };
    for (const auto& [text, code] : texts) {
        SCOPED_TRACE(text);
        DbCallCounts before = DbCalls();
        EXPECT_EQ(KVOPEN(h, text), code);
        EXPECT_EQ(KVQBF(h, text, 0), kErrSubstQbf);
        EXPECT_EQ(DbCalls().execDirect, before.execDirect) << "nothing was executed";
        EXPECT_EQ(DbCalls().prepare, before.prepare);
        EXPECT_FALSE(Cursor(h)->IsOpen());
    }
    // A fetch trigger opens its detail with the same refusal.
    RtHandle detail = Stream("sd", Select(""), kAccBrowse);
    RtHandle master = Stream("sm", "select id from t where id = 2", kAccBrowse);
    ASSERT_EQ(KVBINDTRIGGER(master, "{sd id = :id; DROP TABLE t}", 0, 0, 0), 0);
    ASSERT_EQ(KVOPEN(master, nullptr), 0);
    EXPECT_FALSE(Cursor(detail)->IsOpen());
    EXPECT_EQ(direct_->Query("SELECT COUNT(*) FROM t")[0][0], "9");
    // A ";" inside a literal is part of the value.
    EXPECT_EQ(Ids(h, KVOPEN(h, "name = 'a;b'")), "9,");
    ASSERT_EQ(KVCLOSE(h), 0);
    EXPECT_EQ(Ids(h, KVQBF(h, "name = 'a;b' OR id = 1", 0)), "1,9,");
}

// A key that matches two rows inside the application's transaction: the
// refused update is undone alone; the insert before it commits, or goes with
// the rollback.
TEST_P(MatrixConditionTest, ARefusedChangeIsUndoneAloneInsideTheApplicationsTransaction) {
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        ASSERT_TRUE(direct_->Exec("DROP TABLE IF EXISTS t"));
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))"));
        ASSERT_TRUE(direct_->Exec("CREATE UNIQUE INDEX tk ON t (id)"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'a')"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (2, 'b')"));
        if (commit) Attach();
        ASSERT_EQ(KVSETDBMODE(appHandle_, "main", pg() ? 0 : kDbModeScopeGiven), 0);
        RtHandle h = Stream(commit ? "tc" : "tr", "select id, name from t order by id", kMatrixAll);
        CSqlCursor* c = Cursor(h);
        ASSERT_EQ(c->primaryKeyCount, 1);
        FakeControl* box = Bind(c);
        ASSERT_EQ(KVOPEN(h, nullptr), 0);
        ASSERT_EQ(KVFETCH(h, nullptr, 0, 0, kFetchLast), 0);
        ASSERT_TRUE(direct_->Exec("DROP INDEX tk"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'dup')"));
        // The application's own transaction from here on.
        ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeAutocommitGiven), 0);
        box->screen = {{1, "3"}, {2, "new"}};
        ASSERT_EQ(KVINSERT(h), 0) << c->executed.c_str();
        ASSERT_EQ(KVFETCH(h, nullptr, 0, 0, kFetchFirst), 0);
        box->screen = {{1, "1"}, {2, "z"}};
        EXPECT_EQ(KVUPDATE(h), kErrKeyNotUnique) << c->executed.c_str();
        // Where no savepoint can be had the rows are counted first.
        EXPECT_EQ(CountRowsToChange(*c), 2) << c->executed.c_str();
        EXPECT_EQ(Value(c, 2), "a");
        if (commit) {
            ASSERT_EQ(KVCOMMITWORK(appHandle_, "main"), 0);
            EXPECT_EQ(Names(), "1=a;1=dup;2=b;3=new;");
        } else {
            ASSERT_EQ(KVROLLBACKWORK(appHandle_, "main"), 0);
            EXPECT_EQ(Names(), "1=a;1=dup;2=b;");
        }
        ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeAutocommitGiven | kDbModeAutocommit), 0);
        ASSERT_EQ(KVDELETEDATASTREAM(h), 0);
    }
}

TEST_P(MatrixConditionTest, AStatementOverAViewBuildsReadOnly) {
    MakeGroups();
    ASSERT_TRUE(direct_->Exec("CREATE VIEW v AS SELECT id, name FROM t WHERE grp = 'A'"));
    Attach();
    RtHandle h = 0;
    ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "v1", 0, 0, &h), 0);
    EXPECT_EQ(
        KVBUILD(h, "select id, name from v", kCursorSelect, "main", static_cast<int32_t>(kMatrixAll), nullptr, nullptr),
        kErrNoPrimaryKey);
    RtHandle v = Stream("v2", "select id, name from v", kMatrixAll | kAccTolerate);
    CSqlCursor* c = Cursor(v);
    EXPECT_EQ(c->accessMode & (kAccUpdate | kAccDelete), 0u);
    EXPECT_EQ(c->hiddenColumnCount, 0);
    Bind(c)->screen = {{1, "1"}, {2, "z"}};
    ASSERT_EQ(KVOPEN(v, nullptr), 0);
    EXPECT_LT(KVUPDATE(v), 0);
    EXPECT_EQ(direct_->Query("SELECT name FROM t WHERE id = 1")[0][0], "n1");
    // A table keeps its change access.
    RtHandle t = Stream("t1", "select id, name from t", kMatrixAll);
    EXPECT_NE(Cursor(t)->accessMode & kAccUpdate, 0u);
    EXPECT_GT(Cursor(t)->primaryKeyCount, 0);
}

}  // namespace
}  // namespace cursortest
