// The Data Objects window on SQLite and PostgreSQL: its type and object lists
// from the catalog, browsing a table or view, dropping objects with their
// confirmation and log, the buttons' states, and the maker's paths over a
// fixture of its catalog tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data_view.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "win/dialogs.h"

using namespace narvel;

namespace {

std::vector<std::string> Entries(const CListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetText(i));
    return out;
}

class DataViewTest : public narvel::test::NarvelAppFixture {
protected:
    CDataView* View() {
        if (!app_ || !app_->m_dataDoc || app_->m_dataDoc->Views().empty()) return nullptr;
        return dynamic_cast<CDataView*>(app_->m_dataDoc->Views().front());
    }
    CDataView& StartConnected(const std::string& connect) {
        Start();
        ConnectWith(connect);
        EXPECT_TRUE(app_->IsConnected());
        CDataView* view = View();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    void ChooseType(CDataView& view, const char* word) {
        int i = view.m_types.FindStringExact(-1, word);
        ASSERT_GE(i, 0) << word;
        view.m_types.SetCurSel(i);
        view.OnSelchangeTypes();
    }

public:
    std::filesystem::path Home() { return home(); }
    std::string Status() { return StatusText(); }
    void ChooseTypeOf(CDataView& view, const char* word) { ChooseType(view, word); }
    void ChooseObjectOf(CDataView& view, const std::string& entry) { ChooseObject(view, entry); }

protected:
    void ChooseObject(CDataView& view, const std::string& entry) {
        int i = view.m_objects.FindStringExact(-1, entry.c_str());
        ASSERT_GE(i, 0) << entry;
        view.m_objects.SetCurSel(i);
        view.OnSelchangeObjects();
    }
};

TEST_F(DataViewTest, SqliteListsItsTablesViewsAndIndexes) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT, placed TEXT)");
        direct.Exec("CREATE TABLE parts (id INTEGER, name TEXT)");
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
    size_t before = app.m_resultTemplate->Documents().size();
    view.OnOpen();
    win::test::PumpUntilIdle();
    ASSERT_EQ(app.m_resultTemplate->Documents().size(), before + 1);
    auto* doc = dynamic_cast<CSplitDoc*>(app.m_resultTemplate->Documents().back());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetWindowName(), MakeIdentifier(table.substr(table.find_last_of('.') + 1)).substr(0, 18));
    EXPECT_EQ(doc->GetTitle(), "Browse Table - " + table);
    KVCURSORINFO info{};
    ASSERT_GE(doc->m_stream.GetCursorInfo(&info), 0);
    // The run-time may add the row identifier to the column list.
    std::string statement = info.statement, tail = " from " + quotedTable;
    EXPECT_EQ(statement.rfind("Select *", 0), 0u) << statement;
    EXPECT_TRUE(statement.size() > tail.size() && statement.substr(statement.size() - tail.size()) == tail)
        << statement;
    EXPECT_NE(info.accessMode & 0x1000u, 0u);
    view.OnOpen();
    win::test::PumpUntilIdle();
    EXPECT_EQ(app.m_resultTemplate->Documents().size(), before + 1);

    t.ChooseTypeOf(view, "Views");
    t.ChooseObjectOf(view, viewName);
    view.OnOpen();
    win::test::PumpUntilIdle();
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
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"public.t"}));
    ChooseType(view, "Indexes");
    EXPECT_EQ(Entries(view.m_objects), (std::vector<std::string>{"public.t.t_ab", "public.t.t_pkey"}));
    ChooseType(view, "Tables");
    BrowsesTablesAndViews(*this, *app_, view, "public.t", "public.v", "\"public\".\"t\"");
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    std::string qo = owner.empty() ? "" : q + owner + q + ".";

    t.ChooseObjectOf(view, o + "b");
    win::ClearShownBoxes();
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
    EXPECT_EQ(win::ShownBoxes().at(0).text, " Deleteing Index " + q + "a_x" + q);
    EXPECT_EQ(t.Status(), "Index " + o + "a.a_x Deleted");
    EXPECT_EQ(view.m_objects.FindStringExact(-1, (o + "a.a_x").c_str()), -1);

    t.ChooseTypeOf(view, "Views");
    ASSERT_EQ(Entries(view.m_objects), (std::vector<std::string>{o + "v"}));
    win::QueueAnswer(IDOK);
    view.OnDelete();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.Status(), "View " + o + "v Deleted");
    EXPECT_TRUE(Entries(view.m_objects).empty());
    EXPECT_EQ(view.m_objectIndex, -1);
    EXPECT_FALSE(IsWindowEnabled(view.m_open.m_hWnd));
    EXPECT_FALSE(IsWindowEnabled(view.m_alter.m_hWnd));
    EXPECT_FALSE(IsWindowEnabled(view.m_delete.m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(view.m_new.m_hWnd));
    log = FileText(app.m_logFile);
    EXPECT_NE(log.find("Drop View " + qo + q + "v" + q), std::string::npos) << log;
    EXPECT_EQ(Count(log, "Drop "), 3u) << log;
}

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
        direct.Exec("CREATE TABLE keep (id INTEGER)");
        direct.Exec("CREATE TABLE \"x; drop table keep\" (id INTEGER)");
        direct.Exec("INSERT INTO \"x; drop table keep\" VALUES (7)");
    }
    CDataView& view = StartConnected(db.ConnectString());
    app_->m_info.quote.clear();
    EXPECT_EQ(QuoteCatalogName("public.x; drop table keep", "", "\""), "public.\"x; drop table keep\"");
    ChooseObject(view, "public.x; drop table keep");
    view.OnOpen();
    win::test::PumpUntilIdle();
    auto* doc = dynamic_cast<CSplitDoc*>(app_->m_resultTemplate->Documents().back());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetWindowName(), "x__drop_table_keep");
    EXPECT_TRUE(doc->HasResult());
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
    view.m_busy = true;
    view.m_objects.ResetContent();
    view.FillObjects();
    EXPECT_EQ(view.m_objects.GetCount(), 0);
    view.m_busy = false;
    view.FillObjects();
    EXPECT_EQ(view.m_objects.GetCount(), 3);
}

}  // namespace
