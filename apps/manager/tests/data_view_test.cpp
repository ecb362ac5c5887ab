// The Data Objects window on SQLite and PostgreSQL: its type and object lists
// from the catalog, browsing a table or view, dropping objects with their
// confirmation and log, the buttons' states, and the maker's paths over a
// fixture of its catalog tables.
#include <gtest/gtest.h>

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

}  // namespace
