// The catalog listings: the argument texts of the seven commands for the
// maker's DBMS and another one, the qualifier dialogs' combos filled from a
// fixture schema on SQLite and PostgreSQL, and the procedure commands greyed
// where the data source has no procedures.
#include <gtest/gtest.h>

#include "catalog.h"

#include <strings.h>

#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/cursor_info.h"
#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "result_window.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/menus.h"
#include "workspace_grid.h"

using namespace narvel;

namespace {

// One row of argument texts: `args` holds, by position, the qualifier, owner, object name, table
// type and special-column type, and `kind` is what CatalogKind must return for the command. Each
// row is checked twice, once per DBMS, so a change to the text for one of them shows up without
// disturbing the other column.
struct TextCase {
    UINT command;
    int16_t kind;
    CatalogArgs args;
    const char* maker;  // with the maker's DBMS, which has no quote
    const char* other;  // with the quote "
};

// Trailing blanks are cut before the text is built: "SALES  ", "dba " and "TABLE " give
// SALES,dba,,"'TABLE'", and a name of two blanks counts as no name. An empty part still keeps its
// comma for the maker, so List Tables with nothing filled in gives ",,,". The other DBMS drops
// qualifier and owner, and its text is wholly empty when there is no name to quote, except for the
// procedure list, which is ",," for both.
const TextCase kTextCases[] = {
    {kCmdListTables, 1, {"SALES  ", "dba ", "", "TABLE ", ""}, "SALES,dba,,\"'TABLE'\"", ""},
    {kCmdListTables, 1, {"", "", "", "", ""}, ",,,", ""},
    {kCmdListTables, 1, {"", "dba", "", "VIEW", ""}, ",dba,,\"'VIEW'\"", ""},
    {kCmdListColumns, 2, {"SALES", "dba", "orders ", "", ""}, "SALES,dba,orders", ",,\"orders\""},
    {kCmdListColumns, 2, {"", "", "orders", "", ""}, ",,orders", ",,\"orders\""},
    {kCmdListIndexes, 5, {"SALES", "dba", "orders", "", ""}, "SALES,dba,orders", ",,\"orders\""},
    {kCmdListIndexes, 5, {"SALES", "dba", "  ", "", ""}, "SALES,dba,", ""},
    {kCmdListDataTypes, 9, {"SALES", "dba", "orders", "", ""}, "", ""},
    {kCmdListSpecialColumns,
     6,
     {"SALES", "dba", "orders", "", "BEST_ROWID"},
     "BEST_ROWID,SALES,dba,orders,",
     "BEST_ROWID,,,\"orders\","},
    {kCmdListSpecialColumns, 6, {"", "", "orders", "", "ROWVER "}, "ROWVER,,,orders,", "ROWVER,,,\"orders\","},
    {kCmdListProcedures, 12, {"SALES", "dba", "p", "", ""}, ",,", ",,"},
    {kCmdListProcedureColumns, 15, {"SALES", "dba", "addpart", "", ""}, "SALES,dba,addpart", ",,\"addpart\""},
};

// Several rows share a command, so the number printed on a failure narrows it to the command; the
// differing texts tell which row it was.
TEST(CatalogTexts, TheSevenCommandsForTheMakersDbmsAndAnother) {
    for (const TextCase& c : kTextCases) {
        EXPECT_EQ(CatalogKind(c.command), c.kind) << c.command;
        EXPECT_EQ(CatalogArgumentText(c.command, true, "", c.args), c.maker) << c.command;
        EXPECT_EQ(CatalogArgumentText(c.command, false, "\"", c.args), c.other) << c.command;
    }
    // A quote of the maker's path encloses each dotted part of the qualifier
    // and the owner of List Tables, and every part of the others.
    CatalogArgs a{"sales.east", "dba", "orders", "TABLE", ""};
    // List Tables leaves its third place empty although `a` names "orders", and the type keeps its
    // own quoting whatever the quote of the data source is.
    EXPECT_EQ(CatalogArgumentText(kCmdListTables, true, "\"", a), "\"sales\".\"east\",\"dba\",,\"'TABLE'\"");
    // Here the dot is not a separator: "sales.east" is quoted as a single name, where List Tables
    // makes two of it.
    EXPECT_EQ(CatalogArgumentText(kCmdListColumns, true, "\"", a), "\"sales.east\",\"dba\",\"orders\"");
}

// Values are found by their place, counted from 1, and not by keyword: 3 gives "sales" only
// because DATABASE stands third in this string.
TEST(CatalogTexts, TheCurrentQualifierAndOwnerAreTheThirdAndFourthValues) {
    const std::string connect = "DSN=Sales;UID=dba;DATABASE=sales;SCHEMA=east;PWD=x";
    EXPECT_EQ(ConnectStringValue(connect, 1), "Sales");
    EXPECT_EQ(ConnectStringValue(connect, 3), "sales");
    EXPECT_EQ(ConnectStringValue(connect, 4), "east");
    // A place past the last pair gives an empty string.
    EXPECT_EQ(ConnectStringValue("DSN=a;UID=b", 3), "");
    // A part without "=" is not skipped over. If it were, X would move up to second place and the
    // answer would be "1".
    EXPECT_EQ(ConnectStringValue("DSN=a;FLAG;X=1", 2), "");
}

// Helpers for reading a dialog's combos while it is open. They are static so that the players'
// steps, lambdas that mostly capture nothing, can call them without the fixture object.
class CatalogAppTest : public narvel::test::NarvelAppFixture {
protected:
    // Returns the entries in list order, so a comparison with a whole vector checks the sorting
    // too. A count of zero or a negative error result gives an empty list.
    static std::vector<std::string> Entries(HWND dialog, int combo) {
        std::vector<std::string> out;
        LRESULT n = SendDlgItemMessage(dialog, combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            // CB_GETLBTEXT is told no buffer size, so an entry must fit in 129 characters and its
            // terminating zero.
            char text[130] = {};
            SendDlgItemMessage(dialog, combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    static std::string Shown(HWND dialog, int combo) {
        char text[130] = {};
        GetDlgItemText(dialog, combo, text, sizeof text);
        return text;
    }
    // Exact, case-sensitive match, for lists that may hold more than the fixture made, such as the
    // schemas of a server.
    static bool Has(const std::vector<std::string>& list, const std::string& value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    }
};

// The path of a DBMS other than the maker's: qualifier and owner are disabled, and the names come
// without a choice of owner.
TEST_F(CatalogAppTest, OtherDbmsDialogsListTablesOfEveryOwnerOnSqlite) {
    kvtest::SqliteDb db;
    {
        // The tables are made on a connection of their own, whose scope ends before the program
        // connects.
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("CREATE TABLE parts (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        setup.Exec("CREATE TABLE bins (id INTEGER)");
    }
    CNarvelApp& app = StartConnected(db.ConnectString());
    EXPECT_FALSE(app.IsMakerDbms());
    EXPECT_EQ(app.m_info.procedures, 0);
    // The mask leaves only the greyed bit, so other state flags of the menu item do not matter.
    EXPECT_EQ(MenuState(kCmdListProcedures) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(MenuState(kCmdListProcedureColumns) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(MenuState(kCmdListTables) & MF_GRAYED, 0u);
    EXPECT_EQ(MenuState(kCmdListColumns) & MF_GRAYED, 0u);
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            char caption[64] = {};
            GetWindowText(d, caption, sizeof caption);
            EXPECT_STREQ(caption, "List Columns ");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kTableQualQualifier)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kTableQualOwner)));
            // The tables were created as parts, then bins; the combo sorts them and shows the
            // first.
            EXPECT_EQ(Entries(d, kTableQualName), (std::vector<std::string>{"bins", "parts"}));
            EXPECT_EQ(Shown(d, kTableQualName), "bins");
        })
        .Key(VK_ESCAPE);
    // The player has to be started before the command, because the command returns only once the
    // dialog is closed. Finish then tells whether the steps were played through.
    player.Start();
    app.OnListColumns();
    EXPECT_TRUE(player.Finish());
    // Special Columns: the sorted types, BEST_ROWID first.
    kvtest::DialogPlayer special;
    special
        .Do([](HWND d) {
            EXPECT_EQ(Entries(d, kSpecialColumnType), (std::vector<std::string>{"BEST_ROWID", "ROWVER"}));
            EXPECT_EQ(Shown(d, kSpecialColumnType), "BEST_ROWID");
            EXPECT_EQ(Entries(d, kSpecialTable), (std::vector<std::string>{"bins", "parts"}));
        })
        .Key(VK_ESCAPE);
    special.Start();
    app.OnListSpecialColumns();
    EXPECT_TRUE(special.Finish());
    // A cancelled dialog leaves the usual mode.
    int16_t mode = -1;
    // The value starts at -1, so a call that stores nothing cannot pass for the usual mode.
    KVGETAPPMODE(KVGETAPPHAND(), &mode);
    EXPECT_EQ(mode, 5);
}

TEST_F(CatalogAppTest, MakersPathFillsQualifiersOwnersAndNamesOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    {
        kvtest::OdbcConnection setup(db.ConnectString());
        setup.Exec("CREATE SCHEMA fixture");
        setup.Exec("CREATE TABLE fixture.parts (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        setup.Exec("CREATE TABLE fixture.bins (id INTEGER)");
        setup.Exec("CREATE TABLE public.other (id INTEGER)");
    }
    CNarvelApp& app = StartConnected(db.ConnectString());
    EXPECT_EQ(app.m_info.procedures, 1);
    EXPECT_EQ(MenuState(kCmdListProcedures) & MF_GRAYED, 0u);
    // PostgreSQL stands in for the maker's DBMS from here on. This must follow the connect, which
    // fills in m_info, and the quote is emptied because the maker's DBMS has none.
    app.m_info.dbmsName = kMakerDbms;
    app.m_info.quote.clear();
    const std::string database = db.name();
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kTableQualOwner)));
            // Only membership is checked, as the server may hold other databases and schemas.
            EXPECT_TRUE(Has(Entries(d, kTableQualQualifier), database)) << Entries(d, kTableQualQualifier).size();
            std::vector<std::string> owners = Entries(d, kTableQualOwner);
            EXPECT_TRUE(Has(owners, "fixture"));
            EXPECT_TRUE(Has(owners, "public"));
        })
        .Choose(kTableQualOwner, "fixture")
        .Do([](HWND d) {
            // Choosing the owner refills the names: the table "other" of the schema public is
            // absent.
            EXPECT_EQ(Entries(d, kTableQualName), (std::vector<std::string>{"bins", "parts"}));
            EXPECT_EQ(Shown(d, kTableQualName), "bins");
        })
        .Choose(kTableQualName, "parts")
        .Do([](HWND d) { SetDlgItemText(d, kTableQualQualifier, ""); })
        .Click(IDOK);
    player.Start();
    app.OnListColumns();
    EXPECT_TRUE(player.Finish());
    // List Tables: its types, TABLE chosen, the owner list of the qualifier.
    kvtest::DialogPlayer tables;
    tables
        .Do([](HWND d) {
            EXPECT_EQ(Entries(d, kListTablesType), (std::vector<std::string>{"SYSTEM TABLE", "TABLE", "VIEW"}));
            EXPECT_EQ(Shown(d, kListTablesType), "TABLE");
            EXPECT_TRUE(Has(Entries(d, kListTablesOwner), "fixture"));
            EXPECT_FALSE(Shown(d, kListTablesQualifier).empty());
        })
        .Key(VK_ESCAPE);
    tables.Start();
    app.OnListTables();
    EXPECT_TRUE(tables.Finish());
}

}  // namespace

namespace {

// The listings of a fixture schema in the workspace: its tables, the
// columns and indexes of one of them and the data types, in the grid from
// the listing's third column on.
class CatalogListingTest : public CatalogAppTest {
protected:
    // Cuts a workspace line at " | ". For "id | name" the bar text is found at 2, "id" is taken,
    // and the next part starts at 2 + 3 = 5.
    static std::vector<std::string> Split(const std::string& line) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t bar; (bar = line.find(" | ", start)) != std::string::npos; start = bar + 3)
            parts.push_back(line.substr(start, bar - start));
        // The rest after the last separator is a part as well, so an empty line gives one empty
        // part.
        parts.push_back(line.substr(start));
        return parts;
    }
    // The values of the workspace's column `name`.
    std::vector<std::string> Values(const char* name) {
        std::vector<std::string> lines = WorkspaceLines(), out;
        if (lines.empty()) return out;
        std::vector<std::string> header = Split(lines[0]);
        // Stays at header.size() when no heading matches; the check on the row's length below then
        // yields no values instead of reading past the end. Case is ignored in the match.
        size_t at = 0;
        while (at < header.size() && strcasecmp(header[at].c_str(), name) != 0) ++at;
        for (size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> row = Split(lines[i]);
            if (at < row.size()) out.push_back(row[at]);
        }
        return out;
    }
    // The grid shows the listing from its third column: the first two are
    // bound to no grid column, the third to the grid's first.
    void ShownFromTheThirdColumn() {
        // A failed ASSERT leaves this helper only; the calling test goes on with its next listing.
        CSplitDoc* doc = app_->m_resultDoc;
        ASSERT_TRUE(doc->HasResult());
        for (int16_t c = 1; c <= 3; ++c) {
            KVCOLINFO info{};
            ASSERT_GE(doc->m_stream.GetColumnInfo(c, &info), 0);
            if (c < 3)
                EXPECT_EQ(info.outPartner, 0) << c;
            else
                EXPECT_NE(info.outPartner, 0) << c;
        }
        HWND grid = narvel::test::FindGridWindow(doc->GetGridView()->m_hWnd);
        ASSERT_NE(grid, static_cast<HWND>(0));
        EXPECT_GT(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 0);
    }
    // Table Qualifiers answered with the table `name`.
    void ListFor(void (CNarvelApp::*command)(), const char* name) {
        kvtest::DialogPlayer player;
        player.Choose(kTableQualName, name).Click(IDOK);
        player.Start();
        (app_.get()->*command)();
        EXPECT_TRUE(player.Finish());
        // Pending messages are handled before the caller reads the workspace.
        win::test::PumpUntilIdle();
    }
    // Runs the same listings on either DBMS; `integerType` is the name under which the data source
    // lists its integer type. Each listing must be checked before the next command, since Values
    // reads what the workspace holds at that moment.
    void ListsTheFixture(const std::string& connect, const char* integerType) {
        {
            kvtest::OdbcConnection setup(connect);
            setup.Exec("CREATE TABLE parts (id INTEGER PRIMARY KEY, name VARCHAR(20))");
            setup.Exec("CREATE INDEX parts_name_ix ON parts (name)");
            setup.Exec("CREATE TABLE bins (id INTEGER)");
        }
        CNarvelApp& app = StartConnected(connect);
        // No dialog is answered here or for the data types: for this DBMS both commands have an
        // empty argument text.
        app.OnListTables();
        win::test::PumpUntilIdle();
        std::vector<std::string> tables = Values("TABLE_NAME");
        EXPECT_TRUE(Has(tables, "parts") && Has(tables, "bins")) << tables.size();
        ShownFromTheThirdColumn();
        ListFor(&CNarvelApp::OnListColumns, "parts");
        // The whole list can be compared because the listing is limited to parts; bins has an id
        // column too and would add a second one.
        EXPECT_EQ(Values("COLUMN_NAME"), (std::vector<std::string>{"id", "name"}));
        EXPECT_TRUE(Has(Values("TABLE_NAME"), "parts"));
        ShownFromTheThirdColumn();
        ListFor(&CNarvelApp::OnListIndexes, "parts");
        // Membership only, since the primary key may bring an index of its own.
        EXPECT_TRUE(Has(Values("INDEX_NAME"), "parts_name_ix")) << Values("INDEX_NAME").size();
        ShownFromTheThirdColumn();
        app.OnListDataTypes();
        win::test::PumpUntilIdle();
        EXPECT_TRUE(Has(Values("TYPE_NAME"), integerType));
        ShownFromTheThirdColumn();
    }
};

TEST_F(CatalogListingTest, TheFixtureSchemaInTheWorkspaceOnSqlite) {
    kvtest::SqliteDb db;
    ListsTheFixture(db.ConnectString(), "integer");
}

TEST_F(CatalogListingTest, TheFixtureSchemaInTheWorkspaceOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    ListsTheFixture(db.ConnectString(), "int4");
}

}  // namespace
