// The fixtures of the cursor tests over a database: a private ODBC set-up, the
// database attached as "main", a second connection behind the cursor's back,
// cursors made by the engine's factory and text boxes bound to them.
// CursorDbTest is the SQLite one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cursor.h"
#include "kvlib/database.h"
#include "kvrttest/cursor_fixture.h"
#include "kvtest/odbc.h"

namespace cursortest {

// What every database the cursor tests run on shares; the fixture of a
// database makes it and calls StartEngine with its connection string.
class CursorOnDbTest : public CursorTest {
protected:
    CursorOnDbTest() = default;

    // The engine's seams in run mode (design mode only prepares) and the
    // second connection to `connect`.
    void StartEngine(const std::string& connect) {
        connect_ = connect;
        app_->env.DesignMode = 0;
        app_->designMode = 0;
        direct_ = std::make_unique<kvtest::OdbcConnection>(connect_);
    }
    void TearDown() override {
        for (FakeControl* b : boxes_) {
            UnbindAllPorts(b);
            b->Destroy();
        }
        boxes_.clear();
        direct_.reset();
        CursorTest::TearDown();
    }

    // Attaches the database as "main"; returns the completed connection string.
    std::string Attach() {
        char completed[600] = "";
        EXPECT_EQ(KVATTACHDATABASE(appHandle_, "main", connect_.c_str(), nullptr, nullptr, 0, completed,
                                   sizeof completed, &hdbc_, 0),
                  0);
        EXPECT_EQ(KVSETDATEFORMAT(appHandle_, "main", "%Y-%m-%d", "%Y-%m-%d"), 0);
        return completed;
    }
    CSqlCursor* NewCursor(const char* name = "c") {
        auto* c = dynamic_cast<CSqlCursor*>(NewStream(name));
        EXPECT_NE(c, nullptr);
        return c;
    }
    // A select cursor on "main" built with `access` (not opened).
    CSqlCursor* Built(const char* sql, uint32_t access, const char* name = "c") {
        CSqlCursor* c = NewCursor(name);
        if (!c) return nullptr;
        EXPECT_EQ(c->BuildCursor(sql, kCursorSelect, "main", access, nullptr, nullptr), 0) << sql;
        return c;
    }
    // A text box showing every column of the cursor and, with `readBack`,
    // read back into it; unbound and destroyed with the test.
    FakeControl* Bind(CSqlCursor* c, bool readBack = true) {
        auto* box = new FakeControl(kKindTextBox, c->GetColumnCount());
        box->owner = c->owner;
        boxes_.push_back(box);
        for (int16_t i = 1; i <= c->GetColumnCount(); ++i) {
            EXPECT_EQ(CRecordObject::BindInOut(c->GetColumn(i), box->GetColumn(i), kPortOut, kPortIn, c), 0);
            if (readBack) {
                EXPECT_EQ(CRecordObject::BindInOut(c->GetColumn(i), box->GetColumn(i), kPortIn, kPortOut, c), 0);
            }
        }
        return box;
    }
    static std::string Value(CSqlCursor* c, int16_t n) {
        const char* v = c->GetColumn(n)->GetValue(false);
        return v ? v : "";
    }
    // The rows of t as "id=name;" in key order, read through the second connection.
    std::string Names() {
        std::string all;
        for (auto& row : direct_->Query("SELECT id, name FROM t ORDER BY id, name")) {
            all += row[0].value_or("NULL") + "=" + row[1].value_or("NULL") + ";";
        }
        return all;
    }
    // The engine's own count of its fetches (the driver manager's call trace
    // is read once per process, so it cannot count for any case of a run).
    static int64_t Fetches() { return DbCalls().fetch; }

    kvtest::OdbcSetup setup_;
    std::string connect_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    DbOdbcHandle hdbc_ = nullptr;
    std::vector<FakeControl*> boxes_;
};

class CursorDbTest : public CursorOnDbTest {
protected:
    void SetUp() override {
        CursorTest::SetUp();
        StartEngine(db_.ConnectString());
    }
    // Table t with ids 1..rows and names "n<id>".
    void MakeTable(int rows, const std::string& nameType = "VARCHAR(40)") {
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name " + nameType + ")"));
        ASSERT_TRUE(direct_->Exec("BEGIN"));
        for (int i = 1; i <= rows; ++i) {
            ASSERT_TRUE(
                direct_->Exec("INSERT INTO t VALUES (" + std::to_string(i) + ", 'n" + std::to_string(i) + "')"));
        }
        ASSERT_TRUE(direct_->Exec("COMMIT"));
    }

    kvtest::SqliteDb db_;
};

// The same on a database of its own on the PostgreSQL test server; skips
// where the server does not run.
class CursorPgDbTest : public CursorOnDbTest {
protected:
    void SetUp() override {
        CursorTest::SetUp();
        KVTEST_REQUIRE_POSTGRES();
        db_ = std::make_unique<kvtest::PgDatabase>();
        StartEngine(db_->ConnectString());
    }
    void TearDown() override {
        CursorOnDbTest::TearDown();
        db_.reset();
    }
    // Table t with ids 1..rows and names "n<id>".
    void MakeTable(int rows) {
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
        ASSERT_TRUE(
            direct_->Exec("INSERT INTO t SELECT g, 'n' || g FROM generate_series(1, " + std::to_string(rows) + ") g"));
    }

    std::unique_ptr<kvtest::PgDatabase> db_;
};

}  // namespace cursortest
