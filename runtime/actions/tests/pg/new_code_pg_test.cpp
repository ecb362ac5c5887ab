// GenerateNewCode on PostgreSQL: codes from the counter row, and a row held
// by another session makes the call fail (lock timeout) with nothing assigned
// and the row as it was; the next code follows the other session's increment.
#include <memory>
#include <string>

#include "db_sql.h"
#include "kvlib/bindings.h"
#include "kvlib/events.h"
#include "kvrttest/cursor_db.h"
#include "kvtest/odbc.h"
#include "memvar_table.h"

namespace actiontest {
namespace {

using namespace cursortest;

class NewCodePgTest : public CursorPgDbTest {
protected:
    void SetUp() override {
        CursorPgDbTest::SetUp();
        // A skip in the base set-up returns only from that function, so this one has to stop by
        // itself before it uses the connection.
        if (IsSkipped()) return;
        ASSERT_TRUE(direct_->Exec("CREATE TABLE counters (name VARCHAR(10), value INTEGER)"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO counters VALUES ('a', 100), ('b', 500)"));
        Attach();
    }
    void Run(const char* list) {
        int32_t result = 0;
        KVGENEVENT record{&result, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        // The list answers 0 even when its action fails, so the tests judge the outcome by the
        // variables and the stored row.
        EXPECT_EQ(KVEXECACTLIST(nullptr, 100, list, 0, &record), 0);
    }
    std::string Var(const char* name) {
        char text[64] = "";
        // Tells a variable that cannot be read from one that holds an empty text.
        if (KVGETMEMVAR(appHandle_, 0, name, text, kVarText, sizeof text) != 0) return "<none>";
        return text;
    }
    // Reads through direct_ and not through the application's connection, so it sees only what has
    // been committed.
    std::string Stored(const char* name) {
        auto rows = direct_->Query(std::string("SELECT value FROM counters WHERE name = '") + name + "'");
        return rows.empty() ? "" : rows[0][0].value_or("NULL");
    }
    // Runs a statement on hdbc_ itself, because a session setting holds only for the connection
    // that made it.
    void EngineExec(const char* sql) {
        SQLHSTMT h = SQL_NULL_HSTMT;
        ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocStmt(static_cast<SQLHDBC>(hdbc_), &h)));
        std::string text = sql;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)));
        SQLFreeStmt(h, SQL_DROP);
    }
};

TEST_F(NewCodePgTest, CodesComeFromTheCounterAndMoveIt) {
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code)");
    // The code is the value before the step: 100 is handed out and the row moves on to 101.
    EXPECT_EQ(Var("$code"), "100");
    EXPECT_EQ(Stored("a"), "101");
    Run("GenerateNewCode(counters, value, name = 'b', 5)");
    // With no target variable in the call, the code goes to $ProjectP1.
    EXPECT_EQ(Var("$ProjectP1"), "500");
    EXPECT_EQ(Stored("b"), "505");
}

TEST_F(NewCodePgTest, ARowHeldElsewhereMakesTheCallFailWithNothingAssigned) {
    // PostgreSQL by default waits for a row lock without limit, and the other session commits only
    // after Run returns, so without this the test would hang.
    EngineExec("SET lock_timeout = '200ms'");
    KVSETMEMVAR(appHandle_, 0, "$code", "none", kVarText, 0);
    kvtest::OdbcConnection other(db_->ConnectString());
    ASSERT_TRUE(other.Exec("BEGIN"));
    ASSERT_TRUE(other.Exec("UPDATE counters SET value = value + 10 WHERE name = 'a'"));
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code)");
    EXPECT_EQ(Var("$code"), "none");
    // The other session's 110 is not committed yet, so a plain read still gives 100 and does not
    // wait for the lock.
    EXPECT_EQ(Stored("a"), "100");
    ASSERT_TRUE(other.Exec("COMMIT"));
    Run("GenerateNewCode(counters, value, name = 'a', 1, @$code)");
    // 100 plus the other session's 10 is the next code, and the step of 1 then leaves 111.
    EXPECT_EQ(Var("$code"), "110");
    EXPECT_EQ(Stored("a"), "111");
}

}  // namespace
}  // namespace actiontest
