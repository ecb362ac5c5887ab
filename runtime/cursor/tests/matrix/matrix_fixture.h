// The driver matrix: the same cursor and change cases on SQLite3 ODBC and on
// PostgreSQL ODBC. The fixture is parameterised by the driver; each test
// program instantiates the suites for one driver (the PostgreSQL program is
// labelled pg and skips without the test server). What differs between the
// drivers is kept in DriverFacts, so every difference is written down once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cursor.h"
#include "cursor_changes.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_db.h"
#include "kvtest/odbc.h"

namespace cursortest {

enum class MatrixDriver { kSqlite, kPostgres };

// What the two drivers do differently, as the cases below found it.
struct DriverFacts {
    const char* name;
    // The DBMS name the connection reports (KVCURSORINFO at 576).
    const char* dbms;
    // How the key of `select id, name from t` is found with kAccUpdate: SQLite
    // names its row id "_ROWID_" as the best row identifier of every table,
    // which the cursor reads as a hidden column; psqlodbc names none, and the
    // primary key comes from SQLStatistics.
    const char* keyedStatement;
    int16_t hiddenColumns;
    // A table without any key: SQLite still has its row id, PostgreSQL none.
    int16_t noKeyBuild;
    // The integer key the server assigns when an insert leaves it out.
    const char* autoKeyType;
    // What a completed connection string shows of the lazy-fetch options.
    const char* lazyOptionShown;
    // numeric(10,2) 12.5 and date 2024-02-29 as the cursor shows them.
    const char* numericShown;
    const char* dateShown;
    // Whether a second connection may change a table while a cursor still
    // has unread rows of a result over it.
    bool writeWhileReading;
    // A statement the driver refuses already at SQLPrepare; psqlodbc checks
    // nothing there (every error comes at execution).
    const char* prepareFailure;
};

inline const DriverFacts& Facts(MatrixDriver d) {
    static const DriverFacts sqlite{
        "SQLite3",    "SQLite", "select id, name ,\"_ROWID_\" from t", 1, 0, "INTEGER PRIMARY KEY", "StepAPI=1", "12.5",
        "2024-02-29", false,    "UPDATE t SET name = ?; SELECT ?"};
    static const DriverFacts pg{"PostgreSQL",
                                "PostgreSQL",
                                "select id, name from t",
                                0,
                                kErrNoPrimaryKey,
                                "SERIAL PRIMARY KEY",
                                "A7=100",
                                "12.50",
                                "2024-02-29",
                                true,
                                nullptr};
    return d == MatrixDriver::kSqlite ? sqlite : pg;
}

inline void PrintTo(MatrixDriver d, std::ostream* os) { *os << Facts(d).name; }

inline std::string DriverParamName(const ::testing::TestParamInfo<MatrixDriver>& info) {
    return Facts(info.param).name;
}

constexpr uint32_t kMatrixAll = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse;

class MatrixTest : public CursorOnDbTest, public ::testing::WithParamInterface<MatrixDriver> {
protected:
    void SetUp() override {
        CursorTest::SetUp();
        if (pg()) {
            KVTEST_REQUIRE_POSTGRES();
            pgDb_ = std::make_unique<kvtest::PgDatabase>();
            StartEngine(pgDb_->ConnectString());
        } else {
            sqliteDb_ = std::make_unique<kvtest::SqliteDb>();
            StartEngine(sqliteDb_->ConnectString());
        }
    }
    void TearDown() override {
        CursorOnDbTest::TearDown();
        pgDb_.reset();
    }

    bool pg() const { return GetParam() == MatrixDriver::kPostgres; }
    const DriverFacts& facts() const { return Facts(GetParam()); }

    // Table t (id key, name VARCHAR(40)) with ids 1..rows named "n<id>".
    void MakeTable(int rows, const char* keyType = "INTEGER PRIMARY KEY") {
        ASSERT_TRUE(direct_->Exec(std::string("CREATE TABLE t (id ") + keyType + ", name VARCHAR(40))"));
        if (rows > 0) {
            // One statement both databases take.
            ASSERT_TRUE(
                direct_->Exec("INSERT INTO t (id, name) WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                              "SELECT i + 1 FROM g WHERE i < " +
                              std::to_string(rows) + ") SELECT i, 'n' || i FROM g"));
        }
        if (pg() && std::string(keyType).find("SERIAL") != std::string::npos && rows > 0) {
            // The sequence continues after the rows given explicitly.
            ASSERT_TRUE(direct_->Exec("SELECT setval('t_id_seq', " + std::to_string(rows) + ")"));
        }
    }
    int16_t Act(CSqlCursor* c, int16_t code, int32_t* result = nullptr) {
        return CursorAct(*c, code, nullptr, result, 0, 0);
    }

    std::unique_ptr<kvtest::SqliteDb> sqliteDb_;
    std::unique_ptr<kvtest::PgDatabase> pgDb_;
};

class MatrixFetchTest : public MatrixTest {};
class MatrixChangeTest : public MatrixTest {};

// Conditions added through the exports (matrix_conditions_test.cpp).
class MatrixConditionTest : public MatrixTest {
protected:
    // Table t (id, grp, name): ids 1..8, group A for 1..4 and B for 5..8, names "n<id>".
    void MakeGroups() {
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, grp VARCHAR(2), name VARCHAR(20))"));
        ASSERT_TRUE(
            direct_->Exec("INSERT INTO t (id, grp, name) WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL "
                          "SELECT i + 1 FROM g WHERE i < 8) SELECT i, CASE WHEN i < 5 THEN 'A' ELSE 'B' "
                          "END, 'n' || i FROM g"));
    }
    RtHandle Stream(const std::string& name, const std::string& sql, uint32_t access) {
        RtHandle h = 0;
        EXPECT_EQ(KVCREATEDATASTREAM(appHandle_, name.c_str(), 0, 0, &h), 0);
        EXPECT_EQ(KVBUILD(h, sql.c_str(), kCursorSelect, "main", static_cast<int32_t>(access), nullptr, nullptr), 0)
            << sql;
        return h;
    }
    static CSqlCursor* Cursor(RtHandle h) { return dynamic_cast<CSqlCursor*>(RtHandleLookup(h, kKindStream)); }
    // The first column of every row from the one the stream stands on, "1,2,".
    static std::string Ids(RtHandle h, int16_t opened) {
        std::string ids;
        if (opened != 0) return ids;
        CSqlCursor* c = Cursor(h);
        do {
            ids += Value(c, 1) + ",";
        } while (KVFETCH(h, nullptr, 0, 0, kFetchNext) == 0);
        return ids;
    }
    // The ids that SQL gives for the conditions, each in parentheses.
    std::string Expected(const std::vector<std::string>& conditions) {
        std::string sql = "SELECT id FROM t";
        const char* join = " WHERE ";
        for (const std::string& c : conditions) {
            if (c.empty()) continue;
            sql += join + ("(" + c + ")");
            join = " AND ";
        }
        std::string ids;
        for (auto& row : direct_->Query(sql + " ORDER BY id")) ids += row[0].value_or("NULL") + ",";
        return ids;
    }
    static std::string Select(const std::string& own) {
        return "select id, grp, name from t" + (own.empty() ? "" : " where " + own) + " order by id";
    }
};

}  // namespace cursortest
