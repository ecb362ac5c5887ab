// The Data Objects window on SQLite and PostgreSQL: its type and object lists
// from the catalog, browsing a table or view, dropping objects with their
// confirmation and log, the buttons' states, and the maker's paths over a
// fixture of its catalog tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "data_view.h"
#include "design_dialogs.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvtest/dialog_player.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "odbc_headers.h"
#include "resources.h"
#include "win/dialogs.h"

using namespace narvel;

namespace {

// Drives the Data Objects window the way a user would: a test connects, picks a type and an entry,
// calls a command handler, then compares the lists, buttons, message boxes, status text, log and
// database. The fixture starts the program and can pose as the maker's engine by overwriting the
// connection facts and reopening the window, which takes its type list from them. Answers to modal
// boxes are queued before the command that shows them. A derived fixture replaces the
// administration library with a recording fake.
std::vector<std::string> Entries(const CListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetText(i));
    return out;
}

// Each test gets its own program and connection. Part of the helpers are public because the shared
// browse and drop scenarios are free functions that receive the fixture as an argument.
class DataViewTest : public narvel::test::NarvelAppFixture {
protected:
    // Gives null while the program, its data document or that document's view is lacking, so it
    // may be called at any stage of start-up or closing.
    CDataView* View() {
        if (!app_ || !app_->m_dataDoc || app_->m_dataDoc->Views().empty()) return nullptr;
        return dynamic_cast<CDataView*>(app_->m_dataDoc->Views().front());
    }
    CDataView& StartConnected(const std::string& connect) {
        Start();
        ConnectWith(connect);
        // Failures are recorded with EXPECT because the ASSERT macros return without a value and
        // cannot be used in a function that returns a reference.
        EXPECT_TRUE(app_->IsConnected());
        CDataView* view = View();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    void ChooseType(CDataView& view, const char* word) {
        int i = view.m_types.FindStringExact(-1, word);
        ASSERT_GE(i, 0) << word;
        view.m_types.SetCurSel(i);
        // Setting the selection from code sends no selection notice, so the handler is called by
        // hand, as the window would call it after a click.
        view.OnSelchangeTypes();
    }

public:
    std::filesystem::path Home() { return home(); }
    std::string Status() { return StatusText(); }
    // The Data Objects window made afresh, as a connect makes it.
    CDataView& Reopen() {
        // The old view dies with its document, so a reference obtained before this call must not
        // be used after it. Callers take the one returned.
        app_->m_dataDoc->OnCloseDocument();
        app_->m_dataDoc = dynamic_cast<CNarvelDoc*>(app_->m_dataTemplate->OpenDocumentFile(nullptr, true));
        win::test::PumpUntilIdle();
        return *View();
    }
    // The maker's engine as far as the window can tell: its DBMS name, and
    // its catalog tables in a SQLite database attached as Defn_Schema.
    CDataView& StartAsMaker(const std::string& user, const std::string& database = "SALESDB") {
        // The real connection is to an ordinary SQLite file. What makes it the maker's engine is
        // set further down, once the program is connected.
        StartConnected(db_.ConnectString());
        kvtest::SqliteDb& catalog = catalog_;
        {
            // The block ends this connection before the program's own connection attaches the same
            // file.
            kvtest::OdbcConnection direct(catalog.ConnectString());
            direct.Exec("CREATE TABLE sys_schema (Sys_Schema_Id INTEGER, Sys_Schema_Name TEXT, sys_reserved_txt TEXT)");
            // Schema 1 is the system's own and should stay out of the index list. The name O'BRIEN
            // is there to break any query that pastes it into a literal without doubling its
            // apostrophe.
            direct.Exec(
                "INSERT INTO sys_schema VALUES (1, 'SYSTEM', 'SALESDB'), (3, 'SALES', 'SALESDB'), "
                "(4, 'O''BRIEN', 'SALESDB')");
            direct.Exec("CREATE TABLE sys_tables (Sys_Schema_ID INTEGER, sys_table_ID INTEGER, Sys_Table_Name TEXT)");
            direct.Exec("INSERT INTO sys_tables VALUES (1, 9, 'SYS_T'), (3, 10, 'ORDERS'), (4, 11, 'LEADS')");
            direct.Exec(
                "CREATE TABLE sys_table_column_constraint (Sys_Table_Id INTEGER, sys_Constraint_Name TEXT, "
                "Sys_Column_Position INTEGER)");
            // The rows test the choice of constraints. SYS_PK belongs to the system schema, and
            // ORDERS_FIRST is a second constraint on table 10 at position 1. Neither is expected
            // in the index list, while ORDERS_PK at position 2 and LEADS_PK at position 3 are.
            direct.Exec(
                "INSERT INTO sys_table_column_constraint VALUES (9, 'SYS_PK', 2), (10, 'ORDERS_PK', 2), "
                "(10, 'ORDERS_FIRST', 1), (11, 'LEADS_PK', 3)");
            direct.Exec("CREATE TABLE sys_user (Sys_User_Or_Group_Name TEXT)");
            direct.Exec("INSERT INTO sys_user VALUES ('SYSTEM'), ('alice'), ('bob')");
        }
        // SQLite shows an attached database just to the connection that attached it, so the
        // statement has to run on the program's own handle, borrowed here from the run-time. The
        // handle is not freed, since the run-time still uses it.
        intptr_t handle = 0;
        EXPECT_GE(
            KVGETHANDLE(KVGETAPPHAND(), app_->m_appObject.database.GetName().c_str(), &handle, kDbHandleConnection), 0);
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, reinterpret_cast<SQLHDBC>(handle), &stmt);
        std::string attach = "ATTACH DATABASE '" + catalog.path().string() + "' AS Defn_Schema";
        EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)attach.c_str(), SQL_NTS)));
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        // These facts are changed after the connect, which would otherwise fill them from the
        // driver, and before the window is made again, since it chooses its types while it opens.
        app_->m_info.dbmsName = kMakerDbms;
        app_->m_info.quote.clear();
        app_->m_info.user = user;
        app_->m_info.database = database;
        app_->m_info.maxOwnerName = 128;
        return Reopen();
    }
    // The catalog file is a member so that it outlives StartAsMaker and stays in place as long as
    // the program has it attached.
    kvtest::SqliteDb db_, catalog_{"catalog.db"};
    void ChooseTypeOf(CDataView& view, const char* word) { ChooseType(view, word); }
    void ChooseObjectOf(CDataView& view, const std::string& entry) { ChooseObject(view, entry); }

protected:
    void ChooseObject(CDataView& view, const std::string& entry) {
        int i = view.m_objects.FindStringExact(-1, entry.c_str());
        ASSERT_GE(i, 0) << entry;
        view.m_objects.SetCurSel(i);
        // As with the types, the handler is called directly; it brings the remembered index and
        // the buttons in line with the new selection.
        view.OnSelchangeObjects();
    }
};

TEST_F(DataViewTest, SqliteListsItsTablesViewsAndIndexes) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT, placed TEXT)");
        direct.Exec("CREATE TABLE parts (id INTEGER, name TEXT)");
        // Two columns make the driver report this index in two rows, which the list has to fold
        // into one entry.
        direct.Exec("CREATE INDEX parts_name ON parts (name, id)");
        direct.Exec("CREATE VIEW big_orders AS SELECT id FROM orders");
    }
    CDataView& view = StartConnected(db.ConnectString());
    win::test::PumpUntilIdle();
    EXPECT_EQ(Entries(view.m_types), (std::vector<std::string>{"Indexes", "Tables", "Views"}));
    EXPECT_EQ(view.m_currentType, kTypeTables);
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"orders", "parts"}));
    ChooseType(view, "Views");
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"big_orders"}));
    // Each index once, by its first column (the driver names the primary
    // key's own index).
    ChooseType(view, "Indexes");
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"orders.sqlite_autoindex_0", "parts.parts_name"}));
}

// Open builds the quoted select in a window named after the object, read-only
// for views; a second Open only activates that window.
void BrowsesTablesAndViews(DataViewTest& t, CNarvelApp& app, CDataView& view, const std::string& table,
                           const std::string& viewName, const std::string& quotedTable) {
    t.ChooseObjectOf(view, table);
    // Documents are counted from here, so the scenario works whatever result windows are already
    // open.
    size_t before = app.m_resultTemplate->Documents().size();
    view.OnOpen();
    win::test::PumpUntilIdle();
    ASSERT_EQ(app.m_resultTemplate->Documents().size(), before + 1);
    auto* doc = dynamic_cast<CSplitDoc*>(app.m_resultTemplate->Documents().back());
    ASSERT_NE(doc, nullptr);
    // The window name is the part after the last dot, turned into an identifier and cut to 18
    // characters. "public.t" gives the name of "t" alone.
    EXPECT_EQ(doc->GetWindowName(), MakeIdentifier(table.substr(table.find_last_of('.') + 1)).substr(0, 18));
    EXPECT_EQ(doc->GetTitle(), "Browse Table - " + table);
    KVCURSORINFO info{};
    ASSERT_GE(doc->m_stream.GetCursorInfo(&info), 0);
    // The run-time may add the row identifier to the column list.
    std::string statement = info.statement, tail = " from " + quotedTable;
    EXPECT_EQ(statement.rfind("Select *", 0), 0u) << statement;
    // Just the start and the end of the statement are compared, leaving room for a column added
    // between them. The length is tested first, because substr with a wrapped-around position
    // would throw.
    EXPECT_TRUE(statement.size() > tail.size() && statement.substr(statement.size() - tail.size()) == tail)
        << statement;
    // This bit tells the two kinds of browse apart: it is set for a table and clear for a view.
    EXPECT_NE(info.accessMode & 0x1000u, 0u);
    view.OnOpen();
    win::test::PumpUntilIdle();
    // The count has not moved, so the second Open found the window by its object instead of making
    // another.
    EXPECT_EQ(app.m_resultTemplate->Documents().size(), before + 1);

    t.ChooseTypeOf(view, "Views");
    t.ChooseObjectOf(view, viewName);
    view.OnOpen();
    win::test::PumpUntilIdle();
    // The table's window is still open, so the view's window makes two more than at the start.
    ASSERT_EQ(app.m_resultTemplate->Documents().size(), before + 2);
    auto* browse = dynamic_cast<CSplitDoc*>(app.m_resultTemplate->Documents().back());
    EXPECT_EQ(browse->GetTitle(), "Browse View - " + viewName);
    ASSERT_GE(browse->m_stream.GetCursorInfo(&info), 0);
    EXPECT_EQ(info.accessMode & 0x1000u, 0u);
}

TEST_F(DataViewTest, OpenBrowsesOnSqlite) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        // The blank in the name makes the select fail unless the name is quoted.
        direct.Exec("CREATE TABLE \"order lines\" (id INTEGER, qty INTEGER)");
        direct.Exec("INSERT INTO \"order lines\" VALUES (1, 5)");
        direct.Exec("CREATE VIEW small AS SELECT id FROM \"order lines\"");
    }
    CDataView& view = StartConnected(db.ConnectString());
    BrowsesTablesAndViews(*this, *app_, view, "order lines", "small", "\"order lines\"");
}

TEST_F(DataViewTest, PostgreSqlListsWithOwnersAndBrowses) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, a INTEGER, b INTEGER)");
        direct.Exec("CREATE INDEX t_ab ON t (a, b)");
        direct.Exec("CREATE VIEW v AS SELECT a FROM t");
    }
    CDataView& view = StartConnected(db.ConnectString());
    EXPECT_EQ(Entries(view.m_types), (std::vector<std::string>{"Indexes", "Tables", "Views"}));
    // PostgreSQL entries carry their owner, unlike SQLite's. An index entry has three parts,
    // owner, table and index, and the two-column index again appears once.
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"public.t"}));
    ChooseType(view, "Indexes");
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"public.t.t_ab", "public.t.t_pkey"}));
    ChooseType(view, "Tables");
    BrowsesTablesAndViews(*this, *app_, view, "public.t", "public.v", "\"public\".\"t\"");
}

// Reads the bytes unchanged. A file that does not exist gives an empty text, which the fake
// library's log relies on when nothing has been called.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes one character after each hit, so overlapping occurrences would be counted
// too. The word counted below cannot overlap itself.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Delete: Cancel keeps the object; OK logs the statement and drops it; the
// selection moves to the new last entry; the only entry gone leaves Open,
// Alter and Delete disabled.
void DropsObjects(DataViewTest& t, CNarvelApp& app, CDataView& view, const std::string& connect,
                  const std::string& owner, const std::string& catalogQuery) {
    kvtest::OdbcConnection check(connect);
    // The names are asked for over a separate connection, so they show what the database holds and
    // not what the window believes. They are sorted here because the queries passed in set no
    // order.
    auto names = [&] {
        std::vector<std::string> out;
        for (const kvtest::Row& r : check.Query(catalogQuery)) out.push_back(r[0].value_or(""));
        std::sort(out.begin(), out.end());
        return out;
    };
    app.m_logOn = 1;
    app.m_logFile = (t.Home() / "narvel.log").string();
    std::string q = app.m_info.quote;
    std::string o = owner.empty() ? "" : owner + ".";
    // Entries in the list are plain and statements are quoted, so two prefixes are kept. For the
    // owner public they are public. and "public". with the dot outside the quotes; for SQLite both
    // are empty.
    std::string qo = owner.empty() ? "" : q + owner + q + ".";

    t.ChooseObjectOf(view, o + "b");
    win::ClearShownBoxes();
    // The box is modal and takes its answer from the queue, so the answer has to be there before
    // Delete is called.
    win::QueueAnswer(IDCANCEL);
    view.OnDelete();
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, " Deleteing Table " + qo + q + "b" + q);
    EXPECT_EQ(win::ShownBoxes()[0].caption, "Delete Confirmation");
    EXPECT_EQ(win::ShownBoxes()[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c", "v"}));

    // The last entry goes: the new last one is selected.
    t.ChooseObjectOf(view, o + "c");
    win::QueueAnswer(IDOK);
    view.OnDelete();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "v"}));
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{o + "a", o + "b"}));
    // Entry 2 of three was dropped, and the selection moves back to entry 1, which is b. The
    // remembered index must follow it, or the next command would act on the wrong entry.
    EXPECT_EQ(view.m_objects.GetCurSel(), 1);
    EXPECT_EQ(view.m_objectIndex, 1);
    EXPECT_EQ(t.Status(), "Table " + qo + q + "c" + q + " Deleted");
    std::string log = FileText(app.m_logFile);
    EXPECT_NE(log.find("Drop Table " + qo + q + "c" + q), std::string::npos) << log;

    t.ChooseTypeOf(view, "Indexes");
    ASSERT_GE(view.m_objects.FindStringExact(-1, (o + "a.a_x").c_str()), 0)
        << ::testing::PrintToString(Entries(view.m_objects));
    t.ChooseObjectOf(view, o + "a.a_x");
    win::ClearShownBoxes();
    win::QueueAnswer(IDOK);
    view.OnDelete();
    // The confirmation names the index alone, quoted and without owner or table, while the status
    // line repeats the list entry as it stands.
    EXPECT_EQ(win::ShownBoxes().at(0).text, " Deleteing Index " + q + "a_x" + q);
    EXPECT_EQ(t.Status(), "Index " + o + "a.a_x Deleted");
    EXPECT_EQ(view.m_objects.FindStringExact(-1, (o + "a.a_x").c_str()), -1);

    t.ChooseTypeOf(view, "Views");
    ASSERT_EQ(Entries(view.m_objects), (std::vector<std::string>{o + "v"}));
    // No entry is chosen first: filling the list has already selected the single view, and Delete
    // acts on it.
    win::QueueAnswer(IDOK);
    view.OnDelete();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.Status(), "View " + o + "v Deleted");
    EXPECT_TRUE(Entries(view.m_objects).empty());
    EXPECT_EQ(view.m_objectIndex, -1);
    EXPECT_FALSE(IsWindowEnabled(view.m_open.m_hWnd));
    EXPECT_FALSE(IsWindowEnabled(view.m_alter.m_hWnd));
    EXPECT_FALSE(IsWindowEnabled(view.m_delete.m_hWnd));
    // New needs no selection, so it stays available on an empty list.
    EXPECT_TRUE(IsWindowEnabled(view.m_new.m_hWnd));
    log = FileText(app.m_logFile);
    EXPECT_NE(log.find("Drop View " + qo + q + "v" + q), std::string::npos) << log;
    // The three are table c, index a_x and view v. The cancelled delete of b must not have been
    // logged.
    EXPECT_EQ(Count(log, "Drop "), 3u) << log;
}

// Table a carries the index and the view, so it stays while they are dropped. Table b is for the
// cancelled delete and table c for the confirmed one.
void MakeDropFixture(const std::string& connect) {
    kvtest::OdbcConnection direct(connect);
    direct.Exec("CREATE TABLE a (id INTEGER, x INTEGER)");
    direct.Exec("CREATE INDEX a_x ON a (x)");
    direct.Exec("CREATE TABLE b (id INTEGER)");
    direct.Exec("CREATE TABLE c (id INTEGER)");
    direct.Exec("CREATE VIEW v AS SELECT id FROM a");
}

TEST_F(DataViewTest, DeleteDropsTablesIndexesAndViewsOnSqlite) {
    kvtest::SqliteDb db;
    MakeDropFixture(db.ConnectString());
    CDataView& view = StartConnected(db.ConnectString());
    // SQLite has no owners here, so the owner is empty and every prefix built from it vanishes.
    DropsObjects(*this, *app_, view, db.ConnectString(), "",
                 "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')");
}

TEST_F(DataViewTest, DeleteDropsTablesIndexesAndViewsOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    MakeDropFixture(db.ConnectString());
    CDataView& view = StartConnected(db.ConnectString());
    DropsObjects(*this, *app_, view, db.ConnectString(), "public",
                 "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'");
}

// A name that is no plain identifier stays one name when the manager's quote
// is emptied: it is opened and dropped as itself, and nothing else is.
TEST_F(DataViewTest, ANameWithPunctuationIsOpenedAndDroppedAsItself) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        // This table is the tell-tale: if the name below were pasted in without quotes, the
        // statement would be split at the semicolon and this table would go.
        direct.Exec("CREATE TABLE keep (id INTEGER)");
        direct.Exec("CREATE TABLE \"x; drop table keep\" (id INTEGER)");
        direct.Exec("INSERT INTO \"x; drop table keep\" VALUES (7)");
    }
    CDataView& view = StartConnected(db.ConnectString());
    app_->m_info.quote.clear();
    // With the manager's quote empty, the driver's quote steps in for the part that needs it. The
    // plain owner stays bare.
    EXPECT_EQ(QuoteCatalogName("public.x; drop table keep", "", "\""), "public.\"x; drop table keep\"");
    ChooseObject(view, "public.x; drop table keep");
    view.OnOpen();
    win::test::PumpUntilIdle();
    auto* doc = dynamic_cast<CSplitDoc*>(app_->m_resultTemplate->Documents().back());
    ASSERT_NE(doc, nullptr);
    // The semicolon and the blanks each become an underscore, which makes exactly 18 characters,
    // so nothing is cut off.
    EXPECT_EQ(doc->GetWindowName(), "x__drop_table_keep");
    EXPECT_TRUE(doc->HasResult());
    // The browse is closed before the drop because PostgreSQL makes DROP TABLE wait for any
    // transaction that is still reading the table.
    doc->OnCloseDocument();
    win::test::PumpUntilIdle();
    win::QueueAnswer(IDOK);
    view.OnDelete();
    kvtest::OdbcConnection check(db.ConnectString());
    auto rows = check.Query("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value_or(""), "keep");
    EXPECT_EQ(Status(), "Table public.\"x; drop table keep\" Deleted");
}

TEST_F(DataViewTest, QuotingOfCatalogNames) {
    // With a quote of its own the manager quotes each part between dots. With an empty one, just
    // the parts that are no plain identifier get the driver's quote: "2nd" starts with a digit, so
    // it is quoted, and "Order_2" is not. A quote inside a name is doubled. If neither quote
    // exists, the name passes unchanged.
    const struct {
        const char* name;
        const char* quote;
        const char* driverQuote;
        const char* quoted;
    } cases[] = {
        {"public.orders", "\"", "\"", "\"public\".\"orders\""},
        {"orders", "", "\"", "orders"},
        {"Order_2", "", "\"", "Order_2"},
        {"2nd", "", "\"", "\"2nd\""},
        {"public.order lines", "", "\"", "public.\"order lines\""},
        {"a\"b", "\"", "\"", "\"a\"\"b\""},
        {"a\"b", "", "\"", "\"a\"\"b\""},
        {"odd name", "", "", "odd name"},
        {"s.t", "`", "\"", "`s`.`t`"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteCatalogName(c.name, c.quote, c.driverQuote), c.quoted) << c.name;
}

// A fill that finds another running does nothing.
TEST_F(DataViewTest, TheBusyFlagPreventsANestedFill) {
    kvtest::SqliteDb db;
    MakeDropFixture(db.ConnectString());
    CDataView& view = StartConnected(db.ConnectString());
    ASSERT_EQ(view.m_objects.GetCount(), 3);
    // The flag is set by hand to stand for a fill in progress. The list is emptied too, because a
    // fill that wrongly ran would otherwise leave the same three entries and go unnoticed.
    view.m_busy = true;
    view.m_objects.ResetContent();
    view.FillObjects();
    EXPECT_EQ(view.m_objects.GetCount(), 0);
    // Clearing the flag and filling again shows that the flag alone held the fill back.
    view.m_busy = false;
    view.FillObjects();
    EXPECT_EQ(view.m_objects.GetCount(), 3);
}

TEST_F(DataViewTest, TheTypeListFollowsTheDbmsName) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    // The name is compared with regard to case: "orvanta" in small letters gets the ordinary list.
    // The codes are checked beside the words because the window works from the code stored with
    // each entry, not from its position.
    const struct {
        const char* dbms;
        std::vector<std::string> words;
        std::vector<LPARAM> codes;
    } cases[] = {
        {"ORVANTA",
         {"Databases", "Indexes", "Schemas", "Tables", "Users", "Views"},
         {kTypeDatabases, kTypeIndexes, kTypeSchemas, kTypeTables, kTypeUsers, kTypeViews}},
        {"orvanta", {"Indexes", "Tables", "Views"}, {kTypeIndexes, kTypeTables, kTypeViews}},
        {"PostgreSQL", {"Indexes", "Tables", "Views"}, {kTypeIndexes, kTypeTables, kTypeViews}},
        {"DBASE IV", {"Indexes", "Tables"}, {kTypeIndexes, kTypeTables}},
    };
    for (const auto& c : cases) {
        app_->m_info.dbmsName = c.dbms;
        CDataView& view = Reopen();
        EXPECT_EQ(Entries(view.m_types), c.words) << c.dbms;
        std::vector<LPARAM> codes;
        for (int i = 0; i < view.m_types.GetCount(); ++i) codes.push_back(view.m_types.GetItemData(i));
        EXPECT_EQ(codes, c.codes) << c.dbms;
        EXPECT_EQ(view.m_currentType, kTypeTables) << c.dbms;
    }
    // The maker's engine without a current database starts on Databases.
    app_->m_info.dbmsName = kMakerDbms;
    // The list now opens on Databases, whose entries come from the administration library, so the
    // fake is put in place before the window is made again.
    app_->m_info.database.clear();
    win::RedirectLibrary("dbaprov", KV_FAKE_DBAPROV);
    CDataView& view = Reopen();
    EXPECT_EQ(view.m_currentType, kTypeDatabases);
    EXPECT_EQ(view.m_types.GetCurSel(), 0);
    // The redirection is not tied to this window or fixture, so it is undone here for the tests
    // that follow.
    win::RedirectLibrary("dbaprov", nullptr);
}

TEST_F(DataViewTest, TheMakersIndexAndUserListsComeFromItsCatalog) {
    CDataView& view = StartAsMaker("SYSTEM");
    ChooseType(view, "Indexes");
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"O'BRIEN.LEADS.LEADS_PK", "SALES.ORDERS.ORDERS_PK"}));
    ChooseType(view, "Users");
    // The order ignores case, which puts SYSTEM after bob.
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"alice", "bob", "SYSTEM"}));
    // With a current schema the owner goes, and its apostrophe stays inside
    // the literal.
    app_->m_info.schema = "O'BRIEN";
    win::ClearShownBoxes();
    ChooseType(view, "Indexes");
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"LEADS.LEADS_PK"}));
    // No box means that the query with the apostrophe ran without an error, and the short list
    // above shows that it was limited to that schema.
    EXPECT_TRUE(win::ShownBoxes().empty());
    // Deleting an index names it from its table on the maker's engine.
    app_->m_logOn = 1;
    app_->m_logFile = (home() / "narvel.log").string();
    win::QueueAnswer(IDOK);
    win::QueueAnswer(IDOK);  // the run-time's error box: SQLite knows no such statement
    view.OnDelete();
    // The statement is in the log although the engine rejected it, and the entry stays in the list
    // because nothing was dropped.
    EXPECT_NE(FileText(app_->m_logFile).find("Drop Index LEADS_PK FROM LEADS"), std::string::npos);
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"LEADS.LEADS_PK"}));
}

// New, Alter, Open and Delete by type and selection, and on the maker's
// Users by whether the current user is "system".
TEST_F(DataViewTest, TheButtonsFollowTypeSelectionAndUser) {
    CDataView& view = StartAsMaker("alice");
    struct Case {
        const char* type;
        const char* object;  // nullptr: none selected
        const char* user;
        bool newOn, alterOn, openOn, deleteOn;
    };
    // On Users, an ordinary user may open just his own entry: alice can open alice, but not bob.
    // The system user is recognised whatever the case, as "System" shows, and has Delete enabled
    // even with nothing selected.
    const Case cases[] = {
        {"Tables", nullptr, "alice", true, false, false, false},
        {"Indexes", "SALES.ORDERS.ORDERS_PK", "alice", true, false, false, true},
        {"Users", "alice", "alice", false, false, true, false},
        {"Users", "bob", "ALICE", false, false, false, false},
        {"Users", "bob", "System", true, false, true, true},
        {"Users", nullptr, "system", true, false, false, true},
        {"Schemas", nullptr, "alice", true, false, false, false},
    };
    for (const Case& c : cases) {
        // The user is changed before the type is chosen, because the buttons are worked out in the
        // selection handlers.
        app_->m_info.user = c.user;
        ChooseType(view, c.type);
        if (c.object) {
            ChooseObject(view, c.object);
        } else {
            // An index of -1 clears the selection, which the fill may have set.
            view.m_objects.SetCurSel(-1);
            view.OnSelchangeObjects();
        }
        std::string what = std::string(c.type) + "/" + (c.object ? c.object : "-") + "/" + c.user;
        EXPECT_EQ(IsWindowEnabled(view.m_new.m_hWnd) != 0, c.newOn) << what;
        EXPECT_EQ(IsWindowEnabled(view.m_alter.m_hWnd) != 0, c.alterOn) << what;
        EXPECT_EQ(IsWindowEnabled(view.m_open.m_hWnd) != 0, c.openOn) << what;
        EXPECT_EQ(IsWindowEnabled(view.m_delete.m_hWnd) != 0, c.deleteOn) << what;
    }
    // Another DBMS: a table selected enables all four; New is never offered
    // for databases, schemas or users there.
    kvtest::SqliteDb other;
    MakeDropFixture(other.ConnectString());
    // The fixture is taken down and set up again by hand to get a second program within one test.
    // The view used above is gone from here on, and the fixture's own later TearDown ends the new
    // program.
    TearDown();
    SetUp();
    CDataView& plain = StartConnected(other.ConnectString());
    ChooseObject(plain, "b");
    EXPECT_TRUE(IsWindowEnabled(plain.m_new.m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(plain.m_alter.m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(plain.m_open.m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(plain.m_delete.m_hWnd));
    ChooseType(plain, "Views");
    ChooseObject(plain, "v");
    // A view can be opened but not altered, even on an ordinary engine.
    EXPECT_FALSE(IsWindowEnabled(plain.m_alter.m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(plain.m_open.m_hWnd));
}

// The maker's Schemas over a PostgreSQL server under the maker's DBMS name:
// the current schema is refused before anything runs; another is dropped
// with its objects. New refills the list only after the dialog's OK.
TEST_F(DataViewTest, TheMakersSchemasAreCreatedAndDroppedWithCascade) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE SCHEMA sales");
        // The table makes the schema non-empty, so a drop without Cascade would be refused by the
        // server.
        direct.Exec("CREATE TABLE sales.orders (id INTEGER)");
        direct.Exec("CREATE SCHEMA hr");
        direct.Exec("CREATE TABLE hr.staff (id INTEGER)");
    }
    StartConnected(db.ConnectString());
    app_->m_logOn = 1;
    app_->m_logFile = (home() / "narvel.log").string();
    app_->m_info.dbmsName = kMakerDbms;
    app_->m_info.quote.clear();
    app_->m_info.user = "system";
    // Makes hr the current schema, the one that Delete must refuse.
    app_->m_info.schema = "hr";
    CDataView& view = Reopen();
    ChooseType(view, "Schemas");
    std::vector<std::string> listed = Entries(view.m_objects);
    // The server has schemas of its own that may be listed too, so the test looks for single names
    // instead of comparing the whole list.
    ASSERT_NE(std::find(listed.begin(), listed.end(), "sales"), listed.end()) << ::testing::PrintToString(listed);
    kvtest::OdbcConnection check(db.ConnectString());
    auto schemas = [&] {
        std::vector<std::string> out;
        // Limited to the four names used here, which keeps the server's own schemas out of the
        // comparison.
        for (const kvtest::Row& r : check.Query("SELECT schema_name FROM information_schema.schemata WHERE "
                                                "schema_name IN ('sales', 'hr', 'extra', 'more') ORDER BY 1"))
            out.push_back(r[0].value_or(""));
        return out;
    };

    // New: Cancel leaves the list as it was, OK refills it.
    check.Exec("CREATE SCHEMA extra");
    // The schema extra is made behind the window's back. Whether it appears in the list later
    // tells if the list was read again.
    check.Exec("CREATE TABLE extra.t (id INTEGER)");
    auto newSchema = [&](const std::function<void(kvtest::DialogPlayer&)>& script) {
        kvtest::DialogPlayer player;
        script(player);
        // The player has to be running before New is called, since the dialog is modal and OnNew
        // returns after it has closed.
        player.Start();
        view.OnNew();
        EXPECT_TRUE(player.Finish());
    };
    newSchema([](kvtest::DialogPlayer& p) { p.Type(kIdSchemaName, "more").Click(IDCANCEL); });
    // The list is still the old one, without extra, although the database has that schema by now.
    EXPECT_EQ(Entries(view.m_objects), listed);
    newSchema([](kvtest::DialogPlayer& p) { p.Type(kIdSchemaName, "more").Click(IDOK); });
    EXPECT_EQ(schemas(), (std::vector<std::string>{"extra", "hr", "more", "sales"}));
    listed = Entries(view.m_objects);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "extra"), listed.end()) << ::testing::PrintToString(listed);

    // The current schema is compared as written.
    ChooseObject(view, "hr");
    win::ClearShownBoxes();
    win::QueueAnswer(IDOK);
    view.OnDelete();
    // One box in all: the refusal came in place of the confirmation, and it used up the queued
    // answer.
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, "Cannot Delete Current Schema");
    EXPECT_EQ(win::ShownBoxes()[0].style & MB_ICONSTOP, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(FileText(app_->m_logFile).find("Drop Schema"), std::string::npos);

    ChooseObject(view, "sales");
    win::ClearShownBoxes();
    win::QueueAnswer(IDCANCEL);
    view.OnDelete();
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, " Deleteing  Schema sales");
    EXPECT_EQ(schemas(), (std::vector<std::string>{"extra", "hr", "more", "sales"}));

    win::QueueAnswer(IDOK);
    view.OnDelete();
    EXPECT_NE(FileText(app_->m_logFile).find("Drop Schema sales  Cascade "), std::string::npos)
        << FileText(app_->m_logFile);
    EXPECT_EQ(schemas(), (std::vector<std::string>{"extra", "hr", "more"}));
    EXPECT_EQ(Status(), "Schema sales Deleted");
    listed = Entries(view.m_objects);
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "sales"), listed.end());
    // The table in hr is still there, so the cascade stayed within the dropped schema.
    EXPECT_EQ(check.Query("SELECT 1 FROM information_schema.tables WHERE table_name = 'staff'").size(), 1u);
}

// Alter opens Table Design on the selected entry split at its last '.', and
// afterwards the list is read again with that table selected wherever it
// has moved.
TEST_F(DataViewTest, AlterSelectsTheAlteredTableAfterTheDialog) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE m (id INTEGER)");
        direct.Exec("CREATE TABLE z (id INTEGER)");
    }
    CDataView& view = StartConnected(db.ConnectString());
    // The hooks are shared by the whole program, so the original set is kept and put back at the
    // end of the test.
    DataObjectDialogs saved = DataObjectHooks();
    std::vector<std::string> calls;
    DataObjectHooks().tableDesign = [&](CWnd* parent, const std::string& schema, const std::string& table) {
        calls.push_back(schema + "|" + table);
        EXPECT_EQ(parent, &view);
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE a (id INTEGER)");
        return IDOK;
    };
    ChooseObject(view, "m");
    ASSERT_EQ(view.m_objects.GetCurSel(), 0);
    view.OnAlter();
    // SQLite entries have no dot and no current schema is set yet, so the schema part is empty.
    EXPECT_EQ(calls, (std::vector<std::string>{"|m"}));
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"a", "m", "z"}));
    EXPECT_EQ(view.m_objects.GetCurSel(), 1);
    EXPECT_EQ(view.m_objectIndex, 1);
    EXPECT_TRUE(IsWindowEnabled(view.m_alter.m_hWnd));

    // A dotted entry gives its schema; without a dot the current schema goes.
    app_->m_info.schema = "main";
    ChooseObject(view, "z");
    DataObjectHooks().tableDesign = [&](CWnd*, const std::string& schema, const std::string& table) {
        calls.push_back(schema + "|" + table);
        return IDCANCEL;
    };
    view.OnAlter();
    // This entry exists in the list alone, not in the database. It has two dots, to show that the
    // split is made at the last one: "main.sub" and "t".
    view.m_objects.AddString("main.sub.t");
    ChooseObject(view, "main.sub.t");
    view.OnAlter();
    EXPECT_EQ(calls, (std::vector<std::string>{"|m", "main|z", "main.sub|t"}));
    // The list was read again, so the made-up entry is gone, and with nothing to select by name
    // the choice falls on the first entry.
    EXPECT_EQ(view.m_objects.GetText(view.m_objects.GetCurSel()), "a");
    DataObjectHooks() = saved;
}

// The administration library stands in as the recording fake; its log holds
// each load, call and free.
class DataViewDbaTest : public DataViewTest {
protected:
    void SetUp() override {
        DataViewTest::SetUp();
        // The base set-up runs first because the log lies in the home directory of the sandbox.
        log_ = home() / "dbaprov.log";
        setenv("FAKE_DBAPROV_LOG", log_.c_str(), 1);
        // The name HR is padded with blanks on purpose. The window must list it, and later pass it
        // on, without them.
        setenv("FAKE_DBAPROV_DATABASES", "SALESDB,HR  ,ARCHIVE", 1);
        setenv("FAKE_DBAPROV_RESULT", "0", 1);
        win::RedirectLibrary("dbaprov", KV_FAKE_DBAPROV);
    }
    void TearDown() override {
        // The real library name is restored and the variables are removed before the base class
        // ends the program, so none of this reaches a later test.
        win::RedirectLibrary("dbaprov", nullptr);
        unsetenv("FAKE_DBAPROV_LOG");
        unsetenv("FAKE_DBAPROV_DATABASES");
        unsetenv("FAKE_DBAPROV_RESULT");
        DataViewTest::TearDown();
    }
    // Hands out the log and deletes it, so each call gives what was written since the one before.
    // Tests also call it for that effect alone, to drop lines they do not care about.
    std::vector<std::string> Calls() {
        std::vector<std::string> lines;
        std::istringstream in(FileText(log_));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::filesystem::remove(log_);
        return lines;
    }
    // Delete of the selected entry, confirmed; the boxes shown after the
    // confirmation.
    std::vector<std::string> DeleteConfirmed(CDataView& view) {
        win::ClearShownBoxes();
        win::QueueAnswer(IDOK);
        view.OnDelete();
        std::vector<std::string> texts;
        // Box 0 is the confirmation, so the loop starts at 1. An empty result means that the
        // command showed nothing after it.
        for (size_t i = 1; i < win::ShownBoxes().size(); ++i) texts.push_back(win::ShownBoxes()[i].text);
        return texts;
    }
    std::filesystem::path log_;
};

TEST_F(DataViewDbaTest, TheDatabaseListComesFromTheCatalogEnumeration) {
    CDataView& view = StartAsMaker("SYSTEM");
    Calls();
    ChooseType(view, "Databases");
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"ARCHIVE", "HR", "SALESDB"}));
    // Three names take four calls with the value 2, since the last one finds no further name and
    // ends the loop. The call with 4 and the free must follow, or the enumeration and the library
    // would stay open.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"load", "OrvaGetCatalog 1 null null", "OrvaGetCatalog 2 buffer buffer",
                                        "OrvaGetCatalog 2 buffer buffer", "OrvaGetCatalog 2 buffer buffer",
                                        "OrvaGetCatalog 2 buffer buffer", "OrvaGetCatalog 4 null null", "free"}));
}

TEST_F(DataViewDbaTest, DeletingADatabaseReportsEachResult) {
    CDataView& view = StartAsMaker("SYSTEM");
    ChooseType(view, "Databases");
    const struct {
        int result;
        const char* text;
    } cases[] = {
        {-7, "No Permision to Delete Database"},
        {-6, "Internal Error : Error accessing catalogs"},
        {-5, "Database has schemas.  All schemas in database should be deleted before deleting the Database"},
        {-4, "Internal Error : Catalog file datsp.dat or datsp.idx not found"},
        {-3, "Database HR not found "},
        {-2, "Error modifying catalogs"},
        {-1, "Delete Database Failed "},
        {-8, "Delete Database Failed "},
    };
    for (const auto& c : cases) {
        setenv("FAKE_DBAPROV_RESULT", std::to_string(c.result).c_str(), 1);
        ChooseObject(view, "HR");
        // Discards what filling and choosing may have logged, so that the lines compared below
        // belong to the delete alone.
        Calls();
        EXPECT_EQ(DeleteConfirmed(view), (std::vector<std::string>{c.text})) << c.result;
        EXPECT_EQ(win::ShownBoxes().back().style & MB_ICONSTOP, static_cast<UINT>(MB_ICONSTOP));
        // The library is loaded for this one command and freed even when the call fails. The
        // padded name arrives trimmed, with the current user beside it.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"load", "DbaDeleteCatalog HR SYSTEM", "free"})) << c.result;
        // After a failure the entry must still be listed, because the database was not removed.
        EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"ARCHIVE", "HR", "SALESDB"}));
    }
    // Done: the entry goes and the status bar says so.
    setenv("FAKE_DBAPROV_RESULT", "0", 1);
    ChooseObject(view, "HR");
    EXPECT_TRUE(DeleteConfirmed(view).empty());
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"ARCHIVE", "SALESDB"}));
    EXPECT_EQ(StatusText(), "Database HR Deleted ");
    // The current database is refused before the library is loaded.
    ChooseObject(view, "SALESDB");
    Calls();
    // Unlike the current schema, the current database is refused after the confirmation has been
    // answered, so the refusal is the second box.
    EXPECT_EQ(DeleteConfirmed(view), (std::vector<std::string>{"Cannot delete current catalog"}));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"ARCHIVE", "SALESDB"}));
}

TEST_F(DataViewDbaTest, DeletingAUserReportsEachResultAndRefusesTheProtectedOnes) {
    CDataView& view = StartAsMaker("system");
    ChooseType(view, "Users");
    const struct {
        int result;
        // Just -3 has its own text here; -9 shares the general one with -1.
        const char* text;
    } cases[] = {{-3, "User name not found"}, {-1, "Delete User Failed "}, {-9, "Delete User Failed "}};
    for (const auto& c : cases) {
        setenv("FAKE_DBAPROV_RESULT", std::to_string(c.result).c_str(), 1);
        ChooseObject(view, "bob");
        Calls();
        EXPECT_EQ(DeleteConfirmed(view), (std::vector<std::string>{c.text})) << c.result;
        EXPECT_EQ(Calls(), (std::vector<std::string>{"load", "DbaDeleteUser bob", "free"})) << c.result;
    }
    setenv("FAKE_DBAPROV_RESULT", "0", 1);
    // The entry bob is still selected after the failed attempts, so no new choice is needed before
    // the successful one.
    EXPECT_TRUE(DeleteConfirmed(view).empty());
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"alice", "SYSTEM"}));
    EXPECT_EQ(StatusText(), "User bob Deleted");
    // The current user and the system users never reach the library.
    app_->m_info.user = "alice";
    ChooseObject(view, "alice");
    app_->m_info.user = "system";
    // Delete is disabled for alice on her own entry. The buttons are therefore updated while the
    // user is "system", and the name is then set back, so that the command meets its own check for
    // the current user.
    view.UpdateButtons();
    app_->m_info.user = "alice";
    Calls();
    EXPECT_EQ(DeleteConfirmed(view),
              (std::vector<std::string>{"Cannot Delete Current User. Logout and login as some other user to delete "}));
    app_->m_info.user = "system";
    ChooseObject(view, "SYSTEM");
    EXPECT_EQ(DeleteConfirmed(view), (std::vector<std::string>{"No Permission to delete system users"}));
    // This name is not in the list, so the function is called directly; -1 is its answer for a
    // refused user.
    EXPECT_EQ(view.DeleteUser("SYSTEM_USER"), -1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"alice", "SYSTEM"}));
}

// A library without the entry, or none at all, fails the command as a load
// failure does: nothing is removed or reported deleted.
TEST_F(DataViewDbaTest, AMissingEntryOrLibraryFailsTheCommand) {
    CDataView& view = StartAsMaker("system");
    ChooseType(view, "Users");
    // The first target is a library that loads but lacks the entry, the second is no library at
    // all. Both must end in the same message.
    for (const char* target : {KV_BARE_DBAPROV, ""}) {
        win::RedirectLibrary("dbaprov", target);
        ChooseObject(view, "bob");
        Calls();
        EXPECT_EQ(DeleteConfirmed(view), (std::vector<std::string>{"Error While Loading dbaprov.dll "})) << target;
        std::vector<std::string> loadedAndFreed{"load", "free"}, none;
        // The library without the entry is still loaded and freed in a pair. With an empty target
        // there is nothing to load, so the log is empty.
        EXPECT_EQ(Calls(), *target ? loadedAndFreed : none);
        EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"alice", "bob", "SYSTEM"}));
        EXPECT_NE(StatusText(), "User bob Deleted");
        // Databases take the same way out: the failure comes back as -1, and the list below stays
        // empty because its names come from the library too.
        EXPECT_EQ(view.DeleteDatabase("HR"), -1);
        ChooseType(view, "Databases");
        EXPECT_TRUE(Entries(view.m_objects).empty());
        // User names come from a catalog table and not from the library, so this list fills again
        // for the next round.
        ChooseType(view, "Users");
    }
}

}  // namespace
