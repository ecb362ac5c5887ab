// Generated UPDATE, INSERT and DELETE statements through a select cursor, the
// same cases on each driver, every change checked through a second connection.
#include <fstream>
#include <sstream>

#include "matrix_fixture.h"

namespace cursortest {
namespace {

TEST_P(MatrixChangeTest, UpdateInsertWithServerKeyAndDelete) {
    MakeTable(2, facts().autoKeyType);
    Attach();
    CSqlCursor* c = Built("select id, name from t order by id", kMatrixAll);
    ASSERT_NE(c, nullptr);
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(box->screen[2], "n1");
    int32_t result = 0;
    EXPECT_EQ(Act(c, KVACT_UPDATE, &result), kErrNoChange) << "nothing changed";
    box->screen[2] = "Zed";
    ASSERT_EQ(Act(c, KVACT_UPDATE, &result), 0) << c->executed.c_str();
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(c->executed.c_str(), "UPDATE \"t\" SET \"name\" = 'Zed'  WHERE \"id\" = 1");
    EXPECT_EQ(Names(), "1=Zed;2=n2;");

    // The key is left out of the insert; the database assigns it and the
    // cursor reads it back, so the new row can be changed at once.
    box->screen[1] = "";
    box->screen[2] = "new";
    ASSERT_EQ(Act(c, KVACT_INSERT, &result), 0) << c->executed.c_str();
    EXPECT_EQ(result, 3);
    EXPECT_STREQ(c->executed.c_str(), "INSERT INTO  \"t\" (\"name\") VALUES ( 'new') ");
    EXPECT_EQ(Names(), "1=Zed;2=n2;3=new;");
    EXPECT_EQ(Value(c, 1), "3");
    box->screen[1] = Value(c, 1);
    box->screen[2] = "newer";
    ASSERT_EQ(Act(c, KVACT_UPDATE, &result), 0) << c->executed.c_str();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Names(), "1=Zed;2=n2;3=newer;");

    ASSERT_EQ(Act(c, KVACT_DELETE, &result), 0) << c->executed.c_str();
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(c->executed.c_str(), "DELETE FROM \"t\" WHERE \"id\" = 3");
    EXPECT_EQ(Names(), "1=Zed;2=n2;");
    EXPECT_EQ(c->recordsRead, 2);
    EXPECT_EQ(c->positioned, 0);
}

// Each value is written as a literal; quotes are doubled and backslashes
// stay as they are (PostgreSQL with standard strings takes them literally).
TEST_P(MatrixChangeTest, QuotesAndBackslashesAreStoredUnchanged) {
    MakeTable(1, facts().autoKeyType);
    Attach();
    CSqlCursor* c = Built("select id, name from t", kMatrixAll);
    ASSERT_NE(c, nullptr);
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    const char* values[] = {"it's", "a\\b", "O'Neil \\' x", "\\", "1, name = 'x'"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        box->screen[1] = "1";
        box->screen[2] = v;
        ASSERT_EQ(Act(c, KVACT_UPDATE), 0) << c->executed.c_str();
        auto rows = direct_->Query("SELECT name FROM t WHERE id = 1");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].value_or("NULL"), v);
    }
    // A key value that is not a number cannot change the statement.
    box->screen[1] = "1, name = 'x'";
    box->screen[2] = "y";
    EXPECT_LT(Act(c, KVACT_UPDATE), 0);
    EXPECT_EQ(Names(), "1=1, name = 'x';");
    // An inserted value is written the same way.
    box->screen[1] = "";
    box->screen[2] = "ins 'q' \\n";
    ASSERT_EQ(Act(c, KVACT_INSERT), 0) << c->executed.c_str();
    auto rows = direct_->Query("SELECT name FROM t WHERE id = 2");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or("NULL"), "ins 'q' \\n");
}

TEST_P(MatrixChangeTest, PreparedInsertsPrepareOnce) {
    MakeTable(1, facts().autoKeyType);
    Attach();
    CSqlCursor* c = Built("select id, name from t", kMatrixAll);
    ASSERT_NE(c, nullptr);
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    c->capabilities |= kCapParameters;
    const std::pair<const char*, const char*> inserts[] = {{"p'1\\", "2"}, {"p2", "3"}};
    for (auto& [name, key] : inserts) {
        box->screen[1] = "";
        box->screen[2] = name;
        ASSERT_EQ(Act(c, KVACT_INSERT), 0) << name;
        EXPECT_EQ(Value(c, 1), key);
    }
    EXPECT_STREQ(c->executed.c_str(), "INSERT INTO  \"t\" (\"name\") VALUES ( ? ) ");
    EXPECT_EQ(ActionState(*c).prepares, 1);
    EXPECT_EQ(Names(), "1=n1;2=p'1\\;3=p2;");
}

TEST_P(MatrixChangeTest, AKeyMatchingSeveralRowsIsRefusedAndUndone) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))"));
    ASSERT_TRUE(direct_->Exec("CREATE UNIQUE INDEX tk ON t (id)"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'a')"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (2, 'b')"));
    Attach();
    // SQLite would name its row id first; the unique index is the key only
    // when the scope of the special columns is given.
    if (!pg()) {
        ASSERT_EQ(KVSETDBMODE(appHandle_, "main", kDbModeScopeGiven), 0);
    }
    CSqlCursor* c = Built("select id, name from t order by id", kMatrixAll);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->primaryKeyCount, 1);
    EXPECT_EQ(c->hiddenColumnCount, 0);
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Read to the end, so that the cursor's session holds nothing on the table.
    ASSERT_EQ(c->RunCursor(), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchFirst), 0);
    ASSERT_TRUE(direct_->Exec("DROP INDEX tk"));
    ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'dup')"));
    box->screen[1] = "1";
    box->screen[2] = "z";
    int32_t result = 0;
    EXPECT_EQ(Act(c, KVACT_UPDATE, &result), kErrKeyNotUnique) << c->executed.c_str();
    EXPECT_EQ(Names(), "1=a;1=dup;2=b;") << "the update was undone";
    EXPECT_EQ(Value(c, 2), "a") << "the cursor's row stays as it was";
    // Back in autocommit: a later change is kept.
    ASSERT_TRUE(direct_->Exec("DELETE FROM t WHERE name = 'dup'"));
    box->screen[1] = "1";
    box->screen[2] = "z";
    ASSERT_EQ(Act(c, KVACT_UPDATE, &result), 0) << c->executed.c_str();
    EXPECT_EQ(Names(), "1=z;2=b;");
}

// A generic statement (kind 4) runs once at build through the change
// executor: its trace line, its "SQL string -> " line in the project log, and
// the executor's codes for a statement the driver refuses at prepare or at
// execution.
TEST_P(MatrixChangeTest, AGenericStatementRunsThroughTheChangeExecutor) {
    MakeTable(3);
    Attach();
    std::string project = (home() / "proj.kvp").string();
    ASSERT_EQ(KVSETAPPMODE(appHandle_, project.c_str(), kAppModeLogStatements), 0);
    TraceCapture trace;
    app_->traceLevel = 6;
    const std::string sql = "UPDATE t SET name = 'g' || id WHERE id > 1";
    RtHandle h = 0;
    ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "g1", 0, 0, &h), 0);
    EXPECT_EQ(KVBUILD(h, sql.c_str(), kCursorGeneric, "main", 0, nullptr, nullptr), 0);
    EXPECT_EQ(Names(), "1=n1;2=g2;3=g3;") << "several rows may change";
    EXPECT_TRUE(TraceCapture::Has(sql));
    bool labelled = false;
    for (const std::string& line : TraceCapture::Lines()) {
        labelled = labelled || (line.find("Insert/Update/Delete/Generic") != std::string::npos &&
                                line.find(sql) != std::string::npos);
    }
    EXPECT_TRUE(labelled) << "the executor's trace line";
    // A key that is taken already fails at execution on both drivers.
    RtHandle e = 0;
    ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "g2", 0, 0, &e), 0);
    EXPECT_EQ(KVBUILD(e, "INSERT INTO t (id, name) VALUES (1, 'dup')", kCursorGeneric, "main", 0, nullptr, nullptr),
              kErrExecuteChange);
    if (facts().prepareFailure) {
        RtHandle p = 0;
        ASSERT_EQ(KVCREATEDATASTREAM(appHandle_, "g3", 0, 0, &p), 0);
        EXPECT_EQ(KVBUILD(p, facts().prepareFailure, kCursorGeneric, "main", 0, nullptr, nullptr), kErrPrepareChange);
    }
    app_->traceLevel = 0;
    trace.Stop();
    EXPECT_EQ(Names(), "1=n1;2=g2;3=g3;");
    app_->CloseLog();
    std::ifstream log(home() / "proj.log");
    std::stringstream all;
    all << log.rdbuf();
    EXPECT_NE(all.str().find("SQL string -> " + sql), std::string::npos) << all.str();
}

}  // namespace
}  // namespace cursortest
