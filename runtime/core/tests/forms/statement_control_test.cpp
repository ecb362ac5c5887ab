// The statement text box of a form shows what the form's cursors execute on a
// real SQLite database.
#include "forms_fixture.h"
#include "kvlib/database.h"
#include "kvtest/odbc.h"

namespace formtest {
namespace {

// Runs cursors of a form against a SQLite table and compares the form's text box with the
// statement the cursor reports as executed. The fixture fills the table over its own ODBC
// connection, then attaches the same database to the application as "main", the name the cursors
// are built with.
class StatementControl : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        RunMode();
        direct_ = std::make_unique<kvtest::OdbcConnection>(db_.ConnectString());
        ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (1, 'one')"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO t VALUES (2, 'two')"));
        char completed[400] = "";
        DbOdbcHandle hdbc = nullptr;
        ASSERT_EQ(KVATTACHDATABASE(appHandle_, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                                   sizeof completed, &hdbc, 0),
                  0);
    }
    void TearDown() override {
        // The application side is shut down before the direct connection closes. The members then
        // go in reverse order, so db_ is destroyed before setup_.
        FormsTest::TearDown();
        direct_.reset();
    }
    CSqlCursor* Cursor(RtHandle form, const char* name) {
        RtHandle handle = 0;
        // ASSERT needs a function returning void, so a failure is only recorded here. The cast
        // gives null for a missing or different stream, which callers check.
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, form, &handle), 0);
        return dynamic_cast<CSqlCursor*>(RtHandleLookup(handle, kKindStream));
    }

    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
};

TEST_F(StatementControl, TheTextBoxShowsEveryStatementTheFormsCursorsExecute) {
    HWND w = MakeFormWindow();
    HWND stmt = MakeChild(w, "ThunderTextBox", "_SqlStmt_");
    RtHandle h = 0;
    CRtForm* form = Attach("frmOrders", w, &h);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->statementControl, stmt);
    ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, 4), 0);

    CSqlCursor* first = Cursor(h, "q1");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->BuildCursor("select id, name from t", kCursorSelect, "main", 0, nullptr, nullptr), 0);
    int16_t result = 0;
    ASSERT_EQ(first->Open(nullptr, &result), 0);
    EXPECT_EQ(Text(stmt), first->executed.c_str());
    // The equality above would also hold for two empty strings; this check rules that out.
    EXPECT_NE(Text(stmt).find("from t"), std::string::npos) << Text(stmt);

    CSqlCursor* second = Cursor(h, "q2");
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->BuildCursor("select name from t where id = 2", kCursorSelect, "main", 0, nullptr, nullptr), 0);
    ASSERT_EQ(second->Open(nullptr, &result), 0);
    EXPECT_EQ(Text(stmt), second->executed.c_str());
    EXPECT_NE(Text(stmt).find("where id = 2"), std::string::npos) << Text(stmt);

    // Without the status bit of the mode nothing is shown.
    ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, 0), 0);
    // The box is emptied first so that text left by the second cursor cannot be taken for new
    // output.
    SetWindowText(stmt, "");
    ASSERT_EQ(first->Close(), 0);
    ASSERT_EQ(first->Open(nullptr, &result), 0);
    EXPECT_EQ(Text(stmt), "");

    // Once the text box is detached the form has no statement control.
    ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, 4), 0);
    // The name matches although its case differs from "_SqlStmt_". The mode is back at 4, so only
    // the detached control can explain the empty box.
    ASSERT_EQ(KVDETACHCONTROL(h, "_sqlstmt_"), 0);
    ASSERT_EQ(second->Close(), 0);
    ASSERT_EQ(second->Open(nullptr, &result), 0);
    EXPECT_EQ(Text(stmt), "");
}

}  // namespace
}  // namespace formtest
