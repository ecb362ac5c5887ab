// Create Schema and View Design played as a user would: the statements they
// send, the names they take from a saved query, and what a failed statement
// leaves open; on SQLite and PostgreSQL, checked in the catalog.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data_view.h"
#include "design_dialogs.h"
#include "kvtest/dialog_player.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "win/controls.h"
#include "win/dialogs.h"

using namespace narvel;

namespace {

// Reads a control through a zeroed 512-byte buffer, so a text is cut at 511 characters and a call
// that writes nothing gives an empty string.
std::string ItemText(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The helpers depend on each other in order: StartConnected opens the application and its log,
// ChooseType picks what New will create, and NewPlayed then runs the dialog for that type.
class DesignDialogsTest : public narvel::test::NarvelAppFixture {
protected:
    // Logging is switched on only after the connection stands, so the log holds what is sent from
    // then on and nothing from connecting. The ASSERT leaves only this helper when it fails, not
    // the calling test.
    void StartConnected(const std::string& connect) {
        Start();
        ConnectWith(connect);
        ASSERT_TRUE(app_->IsConnected());
        app_->m_logOn = 1;
        app_->m_logFile = (home() / "narvel.log").string();
    }
    // Reads the whole file again on each call, so a later check also sees the statements of
    // earlier steps. A file that does not exist gives an empty string.
    std::string Log() {
        std::ifstream in(app_->m_logFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Fetches the view anew on each call instead of keeping a pointer. It needs a data document
    // whose first view is a CDataView, so call it only after StartConnected.
    CDataView* View() { return dynamic_cast<CDataView*>(app_->m_dataDoc->Views().front()); }
    void ChooseType(const char* word) {
        CDataView* view = View();
        // Setting the selection from code sends no change notification, so the handler is called
        // by hand on the next line. Without that call the view would not react to the new type.
        view->m_types.SetCurSel(view->m_types.FindStringExact(-1, word));
        view->OnSelchangeTypes();
    }
    // New on the current type, with the dialog played.
    void NewPlayed(const std::function<void(kvtest::DialogPlayer&)>& script) {
        // The script is queued and started before OnNew, because the dialog is played while OnNew
        // is still running. Finish comes last and tells whether the script was played through.
        kvtest::DialogPlayer player;
        script(player);
        player.Start();
        View()->OnNew();
        EXPECT_TRUE(player.Finish());
    }
};

// The cases fix the rule: no backslash means no name, only the last extension is dropped, the
// first character keeps its case and the rest become lower case. So "my.ORDERS.QRY" loses ".QRY"
// and gives "my.orders", while "ORDERS.QRY" without a directory gives nothing.
TEST(ViewNameFromQueryPath, TakesTheFileNameAfterTheLastBackslash) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\QUERIES\\ORDERS.QRY", "Orders"}, {"ORDERS.QRY", ""}, {"C:\\Q\\ORDERS", "Orders"},
        {"C:\\Q\\my.ORDERS.QRY", "my.orders"}, {"\\x", "x"},       {"C:\\Q\\", ""},
    };
    for (auto [path, name] : cases) EXPECT_EQ(ViewNameFromQueryPath(path), name) << path;
}

TEST_F(DesignDialogsTest, ViewDesignCreatesAViewOnSqlite) {
    kvtest::SqliteDb db;
    {
        // This connection lives only in the inner block, so it is closed again before the
        // application connects and finds the table.
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE orders (id INTEGER, qty INTEGER)");
    }
    StartConnected(db.ConnectString());
    ChooseType("Views");
    // Another DBMS: the schema list is disabled, so no schema part is sent.
    NewPlayed([](kvtest::DialogPlayer& p) {
        p.Do([](HWND d) {
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kIdViewSchema)));
             EXPECT_EQ(SendDlgItemMessage(d, kIdViewSchema, CB_GETCOUNT, 0, 0), 0);
         })
            .Type(kIdViewName, "big")
            .Type(kIdViewQuery, "SELECT id FROM orders WHERE qty > 10")
            .Click(IDOK);
    });
    EXPECT_NE(Log().find("Create View big AS SELECT id FROM orders WHERE qty > 10"), std::string::npos) << Log();
    // Index 0 shows that the object list was filled again after the dialog closed and that the new
    // view is its first entry.
    EXPECT_EQ(View()->m_objects.FindStringExact(-1, "big"), 0);
    // The catalog is read over a connection of its own, so the view must really be in the database
    // file and not just in the application's list.
    kvtest::OdbcConnection check(db.ConnectString());
    EXPECT_EQ(check.Query("SELECT name FROM sqlite_master WHERE type = 'view'").size(), 1u);

    // A schema chosen goes before the name (SQLite knows its own "main").
    app_->m_info.dbmsName = kMakerDbms;
    // The DBMS name was just overwritten while the connection is still SQLite. That alone enables
    // the schema list in the next dialog.
    NewPlayed([](kvtest::DialogPlayer& p) {
        p.Do([](HWND d) {
             EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kIdViewSchema)));
             // The test adds the "main" entry itself, so that the Choose step below has something
             // to select.
             SendDlgItemMessage(d, kIdViewSchema, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("main"));
         })
            .Choose(kIdViewSchema, "main")
            .Type(kIdViewName, "small")
            .Type(kIdViewQuery, "SELECT id FROM orders")
            .Click(IDOK);
    });
    EXPECT_NE(Log().find("Create View main.small AS SELECT id FROM orders"), std::string::npos) << Log();
    // Two rows, because "big" from the first half is still there beside "small".
    EXPECT_EQ(check.Query("SELECT name FROM sqlite_master WHERE type = 'view'").size(), 2u);
}

TEST_F(DesignDialogsTest, ViewDesignAsksForTheMissingPartsAndStaysOpenWhenTheStatementFails) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    ChooseType("Views");
    win::ClearShownBoxes();
    NewPlayed([](kvtest::DialogPlayer& p) {
        // Each OK gets one step further: with both fields empty it asks for the name, with "v"
        // typed it asks for the query, and with both filled it sends the statement. The failing
        // statement raises two boxes, hence two answers in a row, and the fields are read after
        // them to show that the dialog kept its texts.
        p.Click(IDOK)
            .AnswerBox(IDOK)
            .Type(kIdViewName, "v")
            .Click(IDOK)
            .AnswerBox(IDOK)
            .Type(kIdViewQuery, "SELECT nothing FROM nowhere")
            .Click(IDOK)
            .AnswerBox(IDOK)
            .AnswerBox(IDOK)
            .Do([](HWND d) {
                EXPECT_EQ(ItemText(d, kIdViewName), "v");
                EXPECT_EQ(ItemText(d, kIdViewQuery), "SELECT nothing FROM nowhere");
            })
            .Click(IDCANCEL);
    });
    std::vector<std::string> texts;
    for (const win::ShownBox& b : win::ShownBoxes())
        if (b.kind == "MessageBox") texts.push_back(b.text);
    // The checks below use the first, second and last text, so a shorter list must end the test
    // here before it is indexed. The last one is compared through back() because a further message
    // may stand before it.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "View Name Must be specified");
    EXPECT_EQ(texts[1], "Query Must be Specified ");
    EXPECT_EQ(texts.back(), "View Creation Failed");
}

// The query builder's text replaces the query; a saved query's name becomes
// the view name unless one was typed.
class BuilderViewDesign : public CViewDesignDlg {
public:
    using CViewDesignDlg::CViewDesignDlg;
    // Null plays a builder that returns no query; RunQueryBuilder then gives back a zero handle.
    const char* text = nullptr;
    const char* path = "";

protected:
    HGLOBAL RunQueryBuilder() override {
        // The path is stored before the null check, so the case without a text also shows that a
        // path alone does not name the view.
        std::snprintf(m_queryPath, sizeof m_queryPath, "%s", path);
        if (!text) return 0;
        // The query is handed over as a global memory handle, with room for the closing NUL. The
        // block is unlocked but not freed here, since the caller still has to read it.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(std::strlen(text) + 1));
        std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
        GlobalUnlock(block);
        return block;
    }
};

TEST_F(DesignDialogsTest, BuildQueryTakesTheBuildersTextAndName) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    // Row by row: an empty name is filled from the path, a typed "mine" stays, a path without a
    // backslash gives no name, and without a builder text both the typed query and the empty name
    // stay as they were.
    const struct {
        const char* typed;
        const char* text;
        const char* path;
        const char* name;
        const char* query;
    } cases[] = {
        {"", "SELECT a FROM t", "C:\\Q\\ORDERS.QRY", "Orders", "SELECT a FROM t"},
        {"mine", "SELECT a FROM t", "C:\\Q\\ORDERS.QRY", "mine", "SELECT a FROM t"},
        {"", "SELECT a FROM t", "ORDERS.QRY", "", "SELECT a FROM t"},
        {"", nullptr, "C:\\Q\\ORDERS.QRY", "", "typed query"},
    };
    for (const auto& c : cases) {
        BuilderViewDesign dialog(app_->MainFrame());
        dialog.text = c.text;
        dialog.path = c.path;
        kvtest::DialogPlayer player;
        if (*c.typed) player.Type(kIdViewName, c.typed);
        // A query is typed before the button is clicked, so it can be seen whether the builder's
        // text replaced it. The fields are checked inside the script because the controls exist
        // only while the dialog is open.
        player.Type(kIdViewQuery, "typed query").Click(kIdBuildQuery).Do([&](HWND d) {
            EXPECT_EQ(ItemText(d, kIdViewName), c.name) << c.path;
            EXPECT_EQ(ItemText(d, kIdViewQuery), c.query) << c.path;
        });
        // Cancel ends each case, so no view is created and the cases do not affect each other.
        player.Click(IDCANCEL);
        player.Start();
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(player.Finish());
    }
}

// Through the run-time and the builder library: the scripted query comes back
// as the query text, its path as the view name, and OK creates that view.
TEST_F(DesignDialogsTest, BuildQueryRunsTheQueryBuilder) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE parts (id INTEGER, qty INTEGER)");
    }
    StartConnected(db.ConnectString());
    HINSTANCE builder = LoadLibrary("KVBLD30.DLL");
    // Follows the old Windows convention that a LoadLibrary result below 32 is an error code and
    // not a handle.
    ASSERT_GE(builder, 32);
    auto setQuery = reinterpret_cast<void (*)(const char*, const char*)>(GetProcAddress(builder, "KVBLD_SETQUERY"));
    auto lastCall = reinterpret_cast<const char* (*)()>(GetProcAddress(builder, "KVBLD_LASTCALL"));
    ASSERT_TRUE(setQuery && lastCall);
    // The answer is set in the library before the dialog asks for it. The handle held here keeps
    // the library loaded, so the dialog's own load meets the same instance with the script still
    // in it.
    setQuery("SELECT id FROM parts WHERE qty > 1", "C:\\QUERIES\\ORDERS.QRY");
    ChooseType("Views");
    NewPlayed([](kvtest::DialogPlayer& p) {
        p.Click(kIdBuildQuery)
            .Do([](HWND d) {
                EXPECT_EQ(ItemText(d, kIdViewName), "Orders");
                EXPECT_EQ(ItemText(d, kIdViewQuery), "SELECT id FROM parts WHERE qty > 1");
            })
            .Click(IDOK);
    });
    // Searching backwards from position 0 can match only at the start, so this tests that the last
    // call begins with "QBE_Run", whatever arguments follow.
    EXPECT_EQ(std::string(lastCall()).rfind("QBE_Run", 0), 0u) << lastCall();
    // Takes the script back before the library is released, so it cannot answer for a later test
    // if the library stays loaded.
    setQuery(nullptr, nullptr);
    FreeLibrary(builder);
    EXPECT_NE(Log().find("Create View Orders AS SELECT id FROM parts WHERE qty > 1"), std::string::npos) << Log();
    EXPECT_GE(View()->m_objects.FindStringExact(-1, "Orders"), 0);
}

TEST_F(DesignDialogsTest, ViewDesignCreatesAViewOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE orders (id INTEGER, qty INTEGER)");
    }
    StartConnected(db.ConnectString());
    ChooseType("Views");
    NewPlayed([](kvtest::DialogPlayer& p) {
        p.Type(kIdViewName, "big").Type(kIdViewQuery, "SELECT id FROM orders WHERE qty > 10").Click(IDOK);
    });
    // The name was typed without a schema, yet the list shows it qualified: "big" appears as
    // "public.big".
    EXPECT_EQ(View()->m_objects.FindStringExact(-1, "public.big"), 0);
    kvtest::OdbcConnection check(db.ConnectString());
    // The filter on the schema is needed because PostgreSQL lists its own system views in
    // information_schema.views too.
    EXPECT_EQ(check.Query("SELECT table_name FROM information_schema.views WHERE table_schema = 'public'").size(), 1u);
}

// Create Schema: OK waits for a name; the statement runs as typed.
TEST_F(DesignDialogsTest, CreateSchemaRunsOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    StartConnected(db.ConnectString());
    CCreateSchemaDlg dialog(app_->MainFrame());
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kIdSchemaDatabase)));
            EXPECT_EQ(ItemText(d, kIdSchemaDatabase), app_->m_info.database);
        })
        .Type(kIdSchemaName, "sales")
        .Do([](HWND d) { EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK))); })
        .Click(IDOK);
    player.Start();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(StatusText(), "Schema sales Created");
    EXPECT_NE(Log().find("Create Schema sales"), std::string::npos);
    kvtest::OdbcConnection check(db.ConnectString());
    EXPECT_EQ(check.Query("SELECT schema_name FROM information_schema.schemata WHERE schema_name = 'sales'").size(),
              1u);
}

// SQLite has no CREATE SCHEMA statement, which makes it a dependable way to get a refusal from the
// driver.
TEST_F(DesignDialogsTest, CreateSchemaStaysOpenWithItsTextsWhenTheDriverRefuses) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    CCreateSchemaDlg dialog(app_->MainFrame());
    kvtest::DialogPlayer player;
    player.Type(kIdSchemaName, "sales")
        .Click(IDOK)
        .AnswerBox(IDOK)
        .Do([](HWND d) { EXPECT_EQ(ItemText(d, kIdSchemaName), "sales"); })
        .Click(IDCANCEL);
    win::ClearShownBoxes();
    player.Start();
    // IDCANCEL shows that the failed OK did not end the dialog: it was still open for the Cancel
    // at the end of the script.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(player.Finish());
    EXPECT_NE(StatusText(), "Schema sales Created");
}

}  // namespace
