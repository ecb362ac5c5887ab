// The drivers read a result only as far as the cursor fetches it: the option
// that makes them lazy is added to the connection string where the caller
// left it out, and the statement's hold on the database ends with the cursor.
#include "db_global.h"
#include "kvrttest/cursor_db.h"

namespace cursortest {
namespace {

class CursorLazyTest : public CursorDbTest {
protected:
    // A writer that gives up at once when SQLite is locked, instead of
    // waiting out the driver's busy timeout.
    bool WriteBehind(const std::string& sql) {
        kvtest::OdbcConnection writer(db_.ConnectString() + "Timeout=1;");
        return writer.Exec(sql, /*mayFail=*/true);
    }
    std::string AttachWith(const std::string& source) {
        char completed[400] = "";
        EXPECT_EQ(KVATTACHDATABASE(appHandle_, "main", source.c_str(), nullptr, nullptr, 0, completed, sizeof completed,
                                   &hdbc_, 0),
                  0);
        return completed;
    }
};

struct LazyCase {
    std::string source;
    std::string expected;
};

TEST_F(CursorLazyTest, TheLazyOptionIsAddedOnlyWhereTheCallerLeftItOut) {
    std::string lib = kvtest::FindDriverLibrary("libsqlite3odbc.so");
    setup_.AddDataSource("lite", kvtest::kSqliteDriver, {{"Database", "x.db"}});
    setup_.AddDataSource("chosen", kvtest::kSqliteDriver, {{"Database", "x.db"}, {"StepAPI", "0"}});
    setup_.AddDataSource("pgsrc", kvtest::kPostgresDriver, {{"Servername", "h"}});
    const LazyCase cases[] = {
        {"DRIVER=SQLite3;Database=x.db", "DRIVER=SQLite3;Database=x.db;StepAPI=1;"},
        {"DRIVER={SQLite3};Database=x.db;", "DRIVER={SQLite3};Database=x.db;StepAPI=1;"},
        {"driver=sqlite3;stepapi=0", "driver=sqlite3;stepapi=0"},
        {"DRIVER=" + lib + ";Database=x.db", "DRIVER=" + lib + ";Database=x.db;StepAPI=1;"},
        {"DSN=lite", "DSN=lite;StepAPI=1;"},
        {"DSN=chosen", "DSN=chosen"},
        {"DSN=chosen;StepAPI=1", "DSN=chosen;StepAPI=1"},
        {"DSN=nosuch", "DSN=nosuch"},
        {"DRIVER=NoSuchDriver;Database=x.db", "DRIVER=NoSuchDriver;Database=x.db"},
        {"Database=x.db", "Database=x.db"},
        {"", ""},
    };
    for (const LazyCase& c : cases) {
        EXPECT_EQ(DbWithLazyFetchOptions(c.source.c_str()), c.expected) << c.source;
    }
    if (!kvtest::FindDriverLibrary("psqlodbca.so").empty()) {
        const LazyCase pg[] = {
            {"DRIVER=PostgreSQL;Server=h", "DRIVER=PostgreSQL;Server=h;UseDeclareFetch=1;Fetch=100;"},
            {"DRIVER=PostgreSQL;Server=h;Fetch=20", "DRIVER=PostgreSQL;Server=h;Fetch=20;UseDeclareFetch=1;"},
            {"DRIVER=PostgreSQL;UseDeclareFetch=0", "DRIVER=PostgreSQL;UseDeclareFetch=0"},
            {"DRIVER=PostgreSQL;B6=0", "DRIVER=PostgreSQL;B6=0"},
            {"DSN=pgsrc", "DSN=pgsrc;UseDeclareFetch=1;Fetch=100;"},
        };
        for (const LazyCase& c : pg) EXPECT_EQ(DbWithLazyFetchOptions(c.source.c_str()), c.expected) << c.source;
    }
}

TEST_F(CursorLazyTest, TheDriverConfirmsTheOptionInTheCompletedString) {
    EXPECT_NE(AttachWith(db_.ConnectString()).find("StepAPI=1"), std::string::npos);
    EXPECT_EQ(KVDETACHDATABASE(appHandle_, "main"), 0);
    EXPECT_NE(AttachWith(db_.ConnectString() + "StepAPI=0;").find("StepAPI=0"), std::string::npos);
}

// A lazy SQLite statement keeps its read lock while rows are left, so a
// writer on another connection is refused; read whole at execute it is not.
// Either way the lock ends with the cursor, even when it closes mid-result.
TEST_F(CursorLazyTest, AnOpenCursorHoldsTheDriverOnlyUntilItIsDone) {
    MakeTable(40);
    struct Row {
        const char* option;
        bool lazy;
    };
    for (const Row& row : {Row{"", true}, Row{"StepAPI=0;", false}}) {
        SCOPED_TRACE(row.option);
        AttachWith(db_.ConnectString() + row.option);
        CSqlCursor* c = NewCursor(row.lazy ? "lazy" : "eager");
        ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
        ASSERT_EQ(c->Open(nullptr, nullptr), 0);
        EXPECT_EQ(WriteBehind("UPDATE t SET name = 'w' WHERE id = 40"), !row.lazy);
        ASSERT_EQ(c->Close(), 0);
        EXPECT_TRUE(WriteBehind("UPDATE t SET name = 'v' WHERE id = 40")) << "closed mid-result";
        // Read to the end, the cursor lets go too, and its rows stay in the row files.
        ASSERT_EQ(c->Open(nullptr, nullptr), 0);
        ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
        EXPECT_EQ(Value(c, 2), "v");
        EXPECT_TRUE(WriteBehind("UPDATE t SET name = 'u' WHERE id = 40"));
        ASSERT_EQ(c->Fetch(nullptr, nullptr, 2, kFetchAbsolute), 0);
        EXPECT_EQ(Value(c, 1), "2");
        ASSERT_EQ(c->Close(), 0);
        ASSERT_EQ(KVDETACHDATABASE(appHandle_, "main"), 0);
    }
}

// A refetch reads one row by its key and must not leave that statement
// holding the database either.
TEST_F(CursorLazyTest, ARefetchLeavesNoLockBehind) {
    MakeTable(5);
    AttachWith(db_.ConnectString());
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main", kAccUpdate | kAccRefetch | kAccBrowse,
                             nullptr, nullptr),
              0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchLast), 0);
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 2, kFetchAbsolute), 0);
    EXPECT_TRUE(WriteBehind("UPDATE t SET name = 'changed' WHERE id = 3"));
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(Value(c, 2), "changed");
}

}  // namespace
}  // namespace cursortest
