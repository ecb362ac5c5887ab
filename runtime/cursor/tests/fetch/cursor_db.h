// The fixture of the cursor tests: a private ODBC set-up with the call trace,
// a SQLite database attached as "main", a second connection behind the
// cursor's back, and cursors made by the engine's factory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "../foundations/cursor_fixture.h"
#include "cursor.h"
#include "kvlib/database.h"
#include "kvtest/odbc.h"

namespace cursortest {

class CursorDbTest : public CursorTest {
protected:
    void SetUp() override {
        CursorTest::SetUp();
        CursorEngineInstallSeams();
        // Run mode: design mode only prepares.
        app_->env.DesignMode = 0;
        app_->designMode = 0;
        direct_ = std::make_unique<kvtest::OdbcConnection>(db_.ConnectString());
    }
    void TearDown() override {
        direct_.reset();
        CursorTest::TearDown();
    }
    void Attach() {
        char completed[400] = "";
        ASSERT_EQ(KVATTACHDATABASE(appHandle_, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                                   sizeof completed, &hdbc_, 0),
                  0);
        ASSERT_EQ(KVSETDATEFORMAT(appHandle_, "main", "%Y-%m-%d", "%Y-%m-%d"), 0);
    }
    // Table t with ids 1..rows and names "n<id>".
    void MakeTable(int rows, const std::string& nameType = "VARCHAR(40)") {
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name " + nameType + ")"));
        ASSERT_TRUE(direct_->Exec("BEGIN"));
        for (int i = 1; i <= rows; ++i) {
            ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (" + std::to_string(i) + ", 'n" + std::to_string(i) + "')"));
        }
        ASSERT_TRUE(direct_->Exec("COMMIT"));
    }
    CSqlCursor* NewCursor(const char* name = "c") {
        auto* c = dynamic_cast<CSqlCursor*>(NewStream(name));
        EXPECT_NE(c, nullptr);
        return c;
    }
    static std::string Value(CSqlCursor* c, int16_t n) {
        const char* v = c->GetColumn(n)->GetValue(false);
        return v ? v : "";
    }
    int TracedFetches() const { return setup_.CountTracedCalls("SQLFetch"); }

    kvtest::OdbcSetup setup_{true};
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    DbOdbcHandle hdbc_ = nullptr;
};

}  // namespace cursortest
