// Table Design and Index Design played as a user would on SQLite and
// PostgreSQL: the statements they send, what they refuse, an alter that keeps
// the rows (and where the rows are when it fails), and the indexes they
// create, each checked through a second connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "data_view.h"
#include "kvtest/dialog_player.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "odbc_headers.h"
#include "table_design.h"
#include "type_map.h"
#include "win/controls.h"
#include "win/dialogs.h"

using namespace narvel;

namespace {

std::string ItemText(HWND dialog, int id) {
    // Zeroed, so an empty control gives an empty string; longer texts are cut at 511 characters.
    char text[512] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

std::vector<std::string> ListTexts(HWND dialog, int id) {
    std::vector<std::string> out;
    HWND list = GetDlgItem(dialog, id);
    auto count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // LB_GETTEXT takes no buffer size, so the buffer has to be larger than the longest line. A
        // field line has 256 characters, plus the terminator.
        char text[300] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        std::string t = text;
        // Field lines are padded with blanks to their full width. Trimming lets the tests compare
        // them with short literals.
        TrimTrailingBlanks(&t);
        out.push_back(t);
    }
    return out;
}

// The field names of the list, in order.
std::vector<std::string> FieldNames(HWND dialog) {
    std::vector<std::string> out;
    // The name is the text before the first blank. That works for names shorter than the 20
    // characters of the name column; a longer one runs straight into its type and would come back
    // with it.
    for (const std::string& line : ListTexts(dialog, kIdTdFields)) out.push_back(line.substr(0, line.find(' ')));
    return out;
}

// A click on the field line of `name`, as the mouse would.
void ClickField(HWND dialog, const std::string& name) {
    HWND list = GetDlgItem(dialog, kIdTdFields);
    std::vector<std::string> names = FieldNames(dialog);
    auto at = std::find(names.begin(), names.end(), name);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_NE(at, names.end()) << name;
    auto index = static_cast<WPARAM>(at - names.begin());
    // Scrolls the line into view first, since the rectangle of a line outside the visible part
    // would put the click outside the list.
    SendMessage(list, LB_SETTOPINDEX, index, 0);
    RECT item{};
    SendMessage(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item));
    // Two pixels in from the left edge and halfway down the line, so the point is on this line and
    // not on a neighbour's border.
    POINT p{static_cast<int16_t>(item.left + 2), static_cast<int16_t>((item.top + item.bottom) / 2)};
    // The item rectangle is in the list's client coordinates, while the click is given a point on
    // the screen.
    ClientToScreen(list, &p);
    win::test::Click(p);
}

std::vector<std::string> BoxTexts() {
    std::vector<std::string> out;
    // Only real message boxes count here; other kinds of recorded boxes are left out, so the exact
    // comparisons in the tests speak of messages alone.
    for (const win::ShownBox& b : win::ShownBoxes())
        if (b.kind == "MessageBox") out.push_back(b.text);
    return out;
}

// The indexes of a table as SQLStatistics reports them: name and columns in
// their order, "name: a,b".
std::vector<std::string> Statistics(const std::string& connect, const std::string& table) {
    // Uses its own environment and connection, so it reports what the database really holds and
    // not what the application believes. A failed connect or catalog call gives an empty list,
    // which the callers then see as missing indexes.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    std::vector<std::string> out;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC wants the version set on the environment before a connection handle is allocated from
    // it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLCHAR done[1024];
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, done, sizeof done, &length,
                                       SQL_DRIVER_NOPROMPT))) {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        if (SQL_SUCCEEDED(SQLStatistics(stmt, nullptr, 0, nullptr, 0, (SQLCHAR*)table.c_str(), SQL_NTS, SQL_INDEX_ALL,
                                        SQL_QUICK))) {
            // Sorted by index name and then by position, so the result does not depend on the
            // order in which the driver returns its rows.
            std::map<std::string, std::map<int, std::string>> indexes;
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                char name[256] = {}, column[256] = {};
                SQLLEN ni = 0, ci = 0, pi = 0;
                SQLSMALLINT position = 0;
                // Result columns 6, 8 and 9 are the index name, the column's position in the index
                // and the column name. They are read in ascending order, because a driver need not
                // support going back to an earlier column.
                SQLGetData(stmt, 6, SQL_C_CHAR, name, sizeof name, &ni);
                SQLGetData(stmt, 8, SQL_C_SSHORT, &position, 0, &pi);
                SQLGetData(stmt, 9, SQL_C_CHAR, column, sizeof column, &ci);
                // SQLStatistics may also return a row about the table itself, whose index name is
                // NULL. The length is then negative and the row is skipped.
                if (ni > 0) indexes[name][position] = column;
            }
            for (auto& [name, columns] : indexes) {
                std::string line = name + ":";
                // A line that still ends in ':' has no column yet and gets a blank, later columns
                // get a comma: "t_ba:" becomes "t_ba: b" and then "t_ba: b,a".
                for (auto& [position, column] : columns) line += (line.back() == ':' ? " " : ",") + column;
                out.push_back(line);
            }
        }
        // Handles are released from the inside out: statement, connection, environment.
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

// Starts the application, connects it to a test database and plays its dialogs. The statements it
// sends are read back from its log file, while the effects are checked through a connection of the
// test's own.
class TableDesignTest : public narvel::test::NarvelAppFixture {
protected:
    // Call it once the database exists; tables the application should find at the start are made
    // before it.
    void StartConnected(const std::string& connect) {
        Start();
        ConnectWith(connect);
        // Stops only this helper when the connect fails; the calling test goes on.
        ASSERT_TRUE(app_->IsConnected());
        // Logging is switched on after connecting and into the sandbox, so Log() holds what this
        // test's own actions sent.
        app_->m_logOn = 1;
        app_->m_logFile = (home() / "narvel.log").string();
    }
    // Reads the whole file afresh at each call, so the text covers everything since
    // StartConnected. A check that something was not sent therefore speaks for the whole test so
    // far. A log that does not exist yet reads as an empty text.
    std::string Log() {
        std::ifstream in(app_->m_logFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Gives null if the first view of the data document is of another class.
    CDataView* View() { return dynamic_cast<CDataView*>(app_->m_dataDoc->Views().front()); }
    // The dialog made as the Data Objects window makes it, played.
    int Played(bool alterMode, const std::string& table, const std::function<void(kvtest::DialogPlayer&)>& script) {
        CTableDesignDlg dialog(alterMode, app_->MainFrame());
        // Both names start out equal. The dialog can then change the table name while the old one
        // is still known, as the alter that renames "old" to "fresh" needs.
        dialog.m_table = dialog.m_altered = table;
        kvtest::DialogPlayer player;
        // The steps are queued and the player started before DoModal, because DoModal returns only
        // when the dialog has ended.
        script(player);
        player.Start();
        int result = dialog.DoModal();
        EXPECT_TRUE(player.Finish());
        return result;
    }
    // The same for Index Design; here the table is fixed before the dialog opens.
    int PlayedIndex(const std::string& table, const std::function<void(kvtest::DialogPlayer&)>& script) {
        CCreateIndexDlg dialog(app_->MainFrame());
        dialog.m_table = table;
        kvtest::DialogPlayer player;
        script(player);
        player.Start();
        int result = dialog.DoModal();
        EXPECT_TRUE(player.Finish());
        return result;
    }

public:
    // These public members let the free functions below, which get the fixture by reference, reach
    // what is protected in it.
    std::string Status() { return StatusText(); }
    std::string LogText() { return Log(); }
    // The type list offers the names of the connected engine, so the shared scenarios have to ask
    // for the right one.
    const char* IntegerType() { return app_->m_info.dbmsName == "PostgreSQL" ? "int4" : "integer"; }
    int PlayedIndexOf(const std::string& table, const std::function<void(kvtest::DialogPlayer&)>& script) {
        return PlayedIndex(table, script);
    }
};

// Appends a field: name, type, and the length and scale where the type takes them.
kvtest::DialogPlayer& Field(kvtest::DialogPlayer& p, const std::string& name, const std::string& type,
                            const std::string& length = "", const std::string& scale = "") {
    // The type comes before length and scale because choosing a type enables or empties those two
    // edits; typed earlier, their text could be lost.
    p.Type(kIdTdName, name).Choose(kIdTdType, type);
    // An empty argument means the edit is left alone, which is needed for types that take no
    // length and keep the edit disabled.
    if (!length.empty()) p.Type(kIdTdLength, length);
    if (!scale.empty()) p.Type(kIdTdScale, scale);
    return p;
}

TEST(TypeChangeAllowed, FollowsTheConversionMatrix) {
    // The matrix is not symmetric: a field of type -6 may become 2, but one of type 2 may not
    // become -6. Type 11 goes to both 9 and 10, while these two cannot change into each other. The
    // types 13 and -8 allow nothing, not even themselves.
    const struct {
        int16_t source;
        std::vector<int16_t> allowed;
    } rows[] = {
        {-7, {-7, -1, 1, 12}},
        {-6, {-6, -5, -1, 1, 2, 3, 4, 5, 6, 7, 8, 12}},
        {-5, {-6, -5, -1, 1, 2, 3, 4, 5, 6, 7, 8, 12}},
        {-4, {-4, -3, -2, -1, 1, 12}},
        {-3, {-4, -3, -2, -1, 1, 12}},
        {-2, {-4, -3, -2, -1, 1, 12}},
        {-1, {-1, 1, 12}},
        {1, {-1, 1, 12}},
        {12, {-1, 1, 12}},
        {2, {-1, 1, 2, 3, 4, 5, 6, 7, 8, 12}},
        {4, {-1, 1, 2, 3, 4, 5, 6, 7, 8, 12}},
        {8, {-1, 1, 2, 3, 4, 5, 6, 7, 8, 12}},
        {9, {-1, 1, 9, 11, 12}},
        {10, {-1, 1, 10, 11, 12}},
        {11, {-1, 1, 9, 10, 11, 12}},
        {13, {}},
        {-8, {}},
    };
    for (const auto& r : rows) {
        std::vector<int16_t> allowed;
        // The range goes one past the smallest and the largest code in the table. It runs upward,
        // so the expected lists must be in ascending order to compare equal.
        for (int16_t candidate = -9; candidate <= 14; ++candidate)
            if (TypeChangeAllowed(r.source, candidate)) allowed.push_back(candidate);
        EXPECT_EQ(allowed, r.allowed) << r.source;
    }
    // A new field takes every type.
    for (int16_t candidate : {-7, 0, 4, 9, 12, 91}) EXPECT_TRUE(TypeChangeAllowed(0, candidate));
}

TEST(FieldLine, PutsEachTextAtItsColumn) {
    ColumnDefinition f;
    f.name = "price";
    f.typeName = "numeric";
    f.length = "10";
    f.scale = "2";
    f.notNull = f.unique = true;
    std::string line = FieldLine(f);
    // The width stays fixed whatever the texts are; the rest is padding that ListTexts trims.
    ASSERT_EQ(line.size(), 256u);
    // The texts start at 0 for the name, 20 for the type, 37 for the length, 44 for the scale, 48
    // for Not Null and 58 for Unique.
    EXPECT_EQ(line.substr(0, 64), "price               numeric          10     2   Not Null  Unique");
    f.notNull = f.unique = false;
    f.name = std::string(25, 'n');
    // A name of 25 characters is cut to 20 so that it cannot push the other texts out of their
    // columns. The type then follows without a blank between them.
    EXPECT_EQ(FieldLine(f).substr(0, 30), std::string(20, 'n') + "numeric   ");
}

// The statement of the edge case, blank for blank, and the table it makes.
TEST_F(TableDesignTest, CreateSendsTheStatementAsWrittenOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    StartConnected(db.ConnectString());
    Played(false, "", [](kvtest::DialogPlayer& p) {
        p.Type(kIdTdTable, "parts");
        // No scale is given for price. The statement has to fill in 0, as the "( 5, 0  )" expected
        // below shows.
        Field(p, "price", "numeric", "5").Click(kIdTdAppend);
        Field(p, "label", "varchar", "20").Click(kIdTdNotNull).Click(kIdTdAppend);
        p.Do([](HWND d) {
             EXPECT_EQ(ListTexts(d, kIdTdFields),
                       (std::vector<std::string>{"price               numeric          5",
                                                 "label               varchar          20         Not Null"}));
             // Index needs a table that exists, so it stays disabled until Create has succeeded.
             EXPECT_FALSE(Enabled(d, kIdTdIndex));
         })
            .Click(kIdTdCreate)
            .Do([](HWND d) {
                // A successful Create empties the fields and the table name, ready for the next
                // table. The Index button is enabled from now on.
                EXPECT_TRUE(ListTexts(d, kIdTdFields).empty());
                EXPECT_EQ(ItemText(d, kIdTdTable), "");
                EXPECT_TRUE(Enabled(d, kIdTdIndex));
            })
            .Click(kIdTdExit);
    });
    EXPECT_NE(
        Log().find("Create Table \"parts\"  (  \"price\"        numeric ( 5, 0  )  , \"label\"        varchar ( 20 ) "
                   " Not Null  ) "),
        std::string::npos)
        << Log();
    EXPECT_EQ(StatusText(), "Table parts Created ");
    kvtest::OdbcConnection check(db.ConnectString());
    // The server's own catalog decides whether the statement did what it says. For a numeric
    // column the coalesce yields its precision, for a character column its maximum length, so one
    // column of the result serves both rows.
    auto rows = check.Query(
        "SELECT column_name, data_type, coalesce(numeric_precision, character_maximum_length), is_nullable FROM "
        "information_schema.columns WHERE table_name = 'parts' ORDER BY ordinal_position");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (kvtest::Row{"price", "numeric", "5", "YES"}));
    EXPECT_EQ(rows[1], (kvtest::Row{"label", "character varying", "20", "NO"}));
}

// Unique forces Not Null; the type's parameter kind enables and empties
// Length and Dec.
TEST_F(TableDesignTest, TheEditsFollowUniqueAndTheTypesParameters) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    // Adds a type with two parameters, so that Length and Dec can both be enabled. It must be
    // there before the dialog is played, since the steps choose it from the list.
    app_->m_typeMap.Add("decimal", 3, 15, "precision,scale");
    Played(false, "", [](kvtest::DialogPlayer& p) {
        p.Type(kIdTdName, "a")
            .Click(kIdTdUnique)
            .Do([](HWND d) {
                EXPECT_EQ(IsDlgButtonChecked(d, kIdTdUnique), 1u);
                // Ticking Unique ticks Not Null as well.
                EXPECT_EQ(IsDlgButtonChecked(d, kIdTdNotNull), 1u);
            })
            .Click(kIdTdUnique)
            .Do([](HWND d) {
                EXPECT_EQ(IsDlgButtonChecked(d, kIdTdUnique), 0u);
                // The link works one way only: taking Unique back leaves Not Null ticked, and the
                // user has to clear it separately.
                EXPECT_EQ(IsDlgButtonChecked(d, kIdTdNotNull), 1u);
            })
            .Choose(kIdTdType, "decimal")
            .Type(kIdTdLength, "9")
            .Type(kIdTdScale, "2")
            .Do([](HWND d) {
                EXPECT_TRUE(Enabled(d, kIdTdLength));
                EXPECT_TRUE(Enabled(d, kIdTdScale));
            })
            .Choose(kIdTdType, "varchar")
            .Do([](HWND d) {
                EXPECT_TRUE(Enabled(d, kIdTdLength));
                EXPECT_FALSE(Enabled(d, kIdTdScale));
                // Going from a type with two parameters to one with a single parameter keeps the
                // length and drops just the scale.
                EXPECT_EQ(ItemText(d, kIdTdLength), "9");
                EXPECT_EQ(ItemText(d, kIdTdScale), "");
            })
            .Choose(kIdTdType, "integer")
            .Do([](HWND d) {
                EXPECT_FALSE(Enabled(d, kIdTdLength));
                EXPECT_FALSE(Enabled(d, kIdTdScale));
                // A type without parameters empties the length too, so no stale number can get
                // into the statement.
                EXPECT_EQ(ItemText(d, kIdTdLength), "");
                // Create waits for a table name; Retain belongs to alter mode.
                EXPECT_FALSE(Enabled(d, kIdTdCreate));
                EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kIdTdRetain)));
                EXPECT_FALSE(Enabled(d, kIdTdSchema));
            })
            .Click(kIdTdExit)
            .AnswerBox(IDNO);
    });
}

// What Append and Create refuse: the box, and nothing added or sent.
TEST_F(TableDesignTest, TheRefusalsNameTheirReason) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    app_->m_typeMap.Add("decimal", 3, 15, "precision,scale");
    // The steps fill in the field and leave out the final Append, which the loop presses. The
    // number of fields is what the list must hold after the refusal: 0 for the first field, 1
    // where an earlier field was accepted.
    const struct {
        const char* what;
        std::function<void(kvtest::DialogPlayer&)> steps;
        const char* box;
        size_t fields;
    } cases[] = {
        {"length 0", [](kvtest::DialogPlayer& p) { Field(p, "a", "varchar", "0"); }, "Invalid Length Specified ", 0},
        {"negative length", [](kvtest::DialogPlayer& p) { Field(p, "a", "varchar", "-3"); },
         "Invalid Length Specified ", 0},
        {"above the size", [](kvtest::DialogPlayer& p) { Field(p, "a", "varchar", "256"); },
         "Field Length greater than Max Length", 0},
        {"negative scale", [](kvtest::DialogPlayer& p) { Field(p, "a", "decimal", "9", "-1"); },
         "Invalid Decimals Specified", 0},
        {"scale above the size", [](kvtest::DialogPlayer& p) { Field(p, "a", "decimal", "9", "16"); },
         "Invalid Decimals Specified", 0},
        {"duplicate name",
         [](kvtest::DialogPlayer& p) {
             Field(p, "code", "integer").Click(kIdTdAppend);
             // Differs from the first name in letter case only, and still counts as a duplicate.
             Field(p, "CODE", "integer");
         },
         "Duplicate FieldName", 1},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison below sees this case's box and nothing from
        // earlier ones.
        win::ClearShownBoxes();
        Played(false, "", [&](kvtest::DialogPlayer& p) {
            c.steps(p);
            p.Click(kIdTdAppend).AnswerBox(IDOK).Do([&](HWND d) {
                EXPECT_EQ(ListTexts(d, kIdTdFields).size(), c.fields) << c.what;
            });
        });
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.box})) << c.what;
        // The low four bits hold the choice of buttons. Masking them out of the style ignores the
        // icon.
        EXPECT_EQ(win::ShownBoxes().back().style & 0xF, static_cast<UINT>(MB_OK)) << c.what;
    }
    // Without a table name nothing is sent; the table name gets the focus.
    win::ClearShownBoxes();
    Played(false, "", [](kvtest::DialogPlayer& p) {
        // Create waits for the name; pressed by its key all the same, it
        // refuses and gives the name the focus.
        Field(p, "code", "integer")
            .Click(kIdTdAppend)
            .Do([](HWND d) {
                EXPECT_FALSE(Enabled(d, kIdTdCreate));
                // A disabled button takes no click, so the command message is sent to the dialog
                // directly. This reaches the check in the handler itself, which must not rely on
                // the button's state.
                SendMessage(d, WM_COMMAND, kIdTdCreate, 0);
            })
            .AnswerBox(IDOK)
            .Do([](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdTdTable)); });
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"TableName must be specified "}));
    // The refusal has to come before any statement is sent, not from an error of the database.
    EXPECT_EQ(Log().find("Create Table"), std::string::npos);
}

// Exit after a change asks whether to create first; Cancel keeps the dialog.
TEST_F(TableDesignTest, ExitAfterAChangeAsks) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    win::ClearShownBoxes();
    // A typed table name and a chosen type already count as a change, though no field was
    // appended.
    int result = Played(false, "", [](kvtest::DialogPlayer& p) {
        p.Type(kIdTdTable, "orders")
            .Choose(kIdTdType, "integer")
            .Click(kIdTdExit)
            .AnswerBox(IDCANCEL)
            .Do([](HWND d) { EXPECT_EQ(ItemText(d, kIdTdTable), "orders"); })
            .Click(kIdTdExit)
            .AnswerBox(IDNO);
    });
    // Answering No still ends the dialog with IDOK; only the table is not made.
    EXPECT_EQ(result, IDOK);
    // One question for each press of Exit: the one that was cancelled and the one answered with
    // No.
    ASSERT_EQ(win::ShownBoxes().size(), 2u);
    EXPECT_EQ(win::ShownBoxes()[0].text, "Create table orders");
    EXPECT_EQ(win::ShownBoxes()[0].style, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
    // Yes creates the table before the dialog ends.
    Played(false, "", [](kvtest::DialogPlayer& p) {
        p.Type(kIdTdTable, "orders");
        // Create is never pressed here, so the table can come only from the Yes given to the
        // question on Exit.
        Field(p, "id", "integer").Click(kIdTdAppend).Click(kIdTdExit).AnswerBox(IDYES);
    });
    kvtest::OdbcConnection check(db.ConnectString());
    EXPECT_EQ(check.Query("SELECT name FROM sqlite_master WHERE name = 'orders'").size(), 1u);
    // Nothing changed: Exit ends at once.
    win::ClearShownBoxes();
    // The untouched dialog must close without a box.
    Played(false, "", [](kvtest::DialogPlayer& p) { p.Click(kIdTdExit); });
    EXPECT_TRUE(win::ShownBoxes().empty());
}

// A table made through the dialog, filled, then altered through the Data
// Objects window: a column renamed, one retyped from integer to varchar, one
// added, one dropped, two reordered; the rows keep their values, a long text
// whole.
void AltersWithTheDataKept(TableDesignTest& t, CNarvelApp& app, CDataView& view, const std::string& connect,
                           const std::string& entry, const char* textType, const char* textLength,
                           const std::function<std::vector<std::string>()>& columns) {
    (void)app;
    // Created through the dialog.
    {
        // The alter needs a table in the application's own layout, so it is first made with the
        // same dialog in create mode.
        CTableDesignDlg dialog(false, &view);
        kvtest::DialogPlayer player;
        player.Type(kIdTdTable, "stock");
        Field(player, "id", t.IntegerType()).Click(kIdTdAppend);
        Field(player, "code", t.IntegerType()).Click(kIdTdAppend);
        Field(player, "name", "varchar", "20").Click(kIdTdAppend);
        // The type and the length of the long column come from the caller, since the engines
        // differ in whether their text type takes a length.
        Field(player, "note", textType, textLength).Click(kIdTdAppend);
        Field(player, "gone", t.IntegerType()).Click(kIdTdAppend).Click(kIdTdCreate).Click(kIdTdExit);
        player.Start();
        dialog.DoModal();
        EXPECT_TRUE(player.Finish());
    }
    std::string longNote(10000, 'x');
    // Puts a changing letter at every 97th position: 'a' at 0, 'b' at 97, and 'a' again at 2522. A
    // part that is lost, repeated or swapped on the way then changes the text, which a run of
    // equal characters would hide.
    for (size_t i = 0; i < longNote.size(); i += 97) longNote[i] = static_cast<char>('a' + (i / 97) % 26);
    kvtest::OdbcConnection check(connect);
    // The rows are put in through a separate connection, so the dialog's own code has no part in
    // the values checked later.
    check.Exec("INSERT INTO stock VALUES (1, 10, 'bolt', '" + longNote + "', 5)");
    check.Exec("INSERT INTO stock VALUES (2, 20, 'nut', 'short', 6)");

    // The table was made without the view taking part, so its list has to be filled again before
    // the entry can be found.
    view.OnSelchangeTypes();
    int at = view.m_objects.FindStringExact(-1, entry.c_str());
    ASSERT_GE(at, 0) << entry;
    view.m_objects.SetCurSel(at);
    // Setting the selection from code sends no notification to the parent, so the handler is
    // called by hand to make the view take up the table.
    view.OnSelchangeObjects();
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            // Alter mode uses the same controls with other captions. It opens with the first field
            // selected and with Retain ticked, so keeping the data is the default.
            EXPECT_EQ(ItemText(d, kIdTdCreate), "A&lter");
            EXPECT_EQ(ItemText(d, kIdTdInsert), "&New");
            EXPECT_EQ(FieldNames(d), (std::vector<std::string>{"id", "code", "name", "note", "gone"}));
            EXPECT_EQ(ItemText(d, kIdTdName), "id");
            EXPECT_EQ(IsDlgButtonChecked(d, kIdTdRetain), 1u);
            EXPECT_TRUE(Enabled(d, kIdTdIndex));
            ClickField(d, "name");
        })
        .Type(kIdTdName, "title")
        .Do([](HWND d) { ClickField(d, "code"); })
        .Do([](HWND d) {
            // The integer column offers what its data converts into.
            std::vector<std::string> offered;
            // The list is limited to what TypeChangeAllowed permits for the column's present type:
            // varchar is offered for an integer column and date is not.
            HWND types = GetDlgItem(d, kIdTdType);
            for (int i = 0; i < SendMessage(types, CB_GETCOUNT, 0, 0); ++i) {
                char text[64] = {};
                SendMessage(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                offered.push_back(text);
            }
            EXPECT_NE(std::find(offered.begin(), offered.end(), "varchar"), offered.end());
            EXPECT_EQ(std::find(offered.begin(), offered.end(), "date"), offered.end());
        })
        .Choose(kIdTdType, "varchar")
        .Type(kIdTdLength, "10")
        .Do([](HWND d) { ClickField(d, "gone"); })
        .Click(kIdTdDelete)
        .Do([](HWND d) { ClickField(d, "note"); })
        .Click(kIdTdMoveUp)
        .Click(kIdTdInsert);
    // Leaving a line takes its edits into the list, so clicking "code" stored the rename to
    // "title". The click on New before this gives empty edits for a further field, and Append puts
    // that field at the end. Moving "note" up puts it before "title".
    Field(player, "added", t.IntegerType())
        .Click(kIdTdAppend)
        .Do([](HWND d) {
            EXPECT_EQ(FieldNames(d), (std::vector<std::string>{"id", "code", "note", "title", "added"}));
        })
        .Click(kIdTdCreate)
        .AnswerBox(IDYES)
        .Click(kIdTdExit);
    player.Start();
    view.OnAlter();
    EXPECT_TRUE(player.Finish());
    // The last Exit in the steps was answered by no box, so a completed alter leaves no pending
    // change behind.
    EXPECT_EQ(t.Status(), "Table stock Altered ");
    // Each engine has its own catalog, so the caller supplies the query for the column names.
    EXPECT_EQ(columns(), (std::vector<std::string>{"id", "code", "note", "title", "added"}));
    auto rows = check.Query("SELECT id, code, note, title, added FROM stock ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    // The value 10 was an integer before the alter and has to be readable as text afterwards.
    EXPECT_EQ(rows[0][1], std::optional<std::string>("10"));
    // Length and equality are checked apart, and the equality as a plain condition, so that a
    // failure does not print 10000 characters.
    EXPECT_EQ(rows[0][2].value_or("").size(), longNote.size());
    EXPECT_TRUE(rows[0][2] == longNote);
    EXPECT_EQ(rows[0][3], std::optional<std::string>("bolt"));
    // The new column has no source to copy from, so the kept rows hold NULL in it.
    EXPECT_FALSE(rows[0][4].has_value());
    EXPECT_EQ(rows[1], (kvtest::Row{"2", "20", "short", "nut", std::nullopt}));
    EXPECT_TRUE(check.Query("SELECT 1 FROM stock WHERE code = '10'").size() == 1u);
    // The view's list must come back with the altered table still selected, or the next command
    // would act on another one.
    EXPECT_EQ(view.m_objects.GetText(view.m_objects.GetCurSel()), entry);
}

TEST_F(TableDesignTest, AlterKeepsTheRowsOnSqlite) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    std::string connect = db.ConnectString();
    // On SQLite the table is listed without a schema, and this text type is given a length.
    AltersWithTheDataKept(*this, *app_, *View(), connect, "stock", "text", "65536", [&] {
        kvtest::OdbcConnection check(connect);
        std::vector<std::string> names;
        for (const kvtest::Row& r : check.Query("SELECT name, type FROM pragma_table_info('stock') ORDER BY cid"))
            names.push_back(r[0].value_or(""));
        // SQLite hands back the type as it was declared, so the length chosen in the dialog can be
        // read here with its blanks.
        EXPECT_EQ(check.Query("SELECT type FROM pragma_table_info('stock') WHERE name = 'code'").at(0)[0],
                  std::optional<std::string>("varchar( 10 )"));
        return names;
    });
    kvtest::OdbcConnection check(connect);
    // The temporary table must be gone once the rows are back in place.
    EXPECT_TRUE(check.Query("SELECT name FROM sqlite_master WHERE name = 'QX_ALTER'").empty());
    std::string log = Log();
    // The temporary table is made in the new layout: fields in the new order, "title" in place of
    // "name", and no "gone". The types are thus already converted by the first copy, while the
    // original table still stands.
    EXPECT_NE(log.find("CREATE TABLE \"QX_ALTER\" ( \"id\" integer , \"code\" varchar( 10 ) , \"note\" text( 65536 ) , "
                       "\"title\" varchar( 20 ) , \"added\" integer )"),
              std::string::npos)
        << log;
    // The two column lists pair new names with previous ones, "title" being filled from "name".
    // The field "added" is missing because nothing can fill it, and "gone" because nothing takes
    // it any more.
    EXPECT_NE(log.find("INSERT INTO \"QX_ALTER\" ( \"id\", \"code\", \"note\", \"title\" ) SELECT \"id\", \"code\", "
                       "\"note\", \"name\" FROM \"stock\""),
              std::string::npos)
        << log;
}

TEST_F(TableDesignTest, AlterKeepsTheRowsOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    StartConnected(db.ConnectString());
    std::string connect = db.ConnectString();
    // PostgreSQL tables are listed with their schema, and its text type takes no length, so the
    // empty string leaves that edit untouched.
    AltersWithTheDataKept(*this, *app_, *View(), connect, "public.stock", "text", "", [&] {
        kvtest::OdbcConnection check(connect);
        std::vector<std::string> names;
        for (const kvtest::Row& r : check.Query("SELECT column_name FROM information_schema.columns WHERE table_name "
                                                "= 'stock' ORDER BY ordinal_position"))
            names.push_back(r[0].value_or(""));
        EXPECT_EQ(check
                      .Query("SELECT data_type FROM information_schema.columns WHERE table_name = 'stock' AND "
                             "column_name = 'code'")
                      .at(0)[0],
                  std::optional<std::string>("character varying"));
        return names;
    });
}

// A new name that another table has is refused before anything runs: both
// tables stay as they were.
TEST_F(TableDesignTest, RenamingOntoAnotherTableIsRefused) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection direct(db.ConnectString());
        direct.Exec("CREATE TABLE a (id INTEGER)");
        direct.Exec("INSERT INTO a VALUES (1)");
        direct.Exec("CREATE TABLE b (id INTEGER, keep TEXT)");
        direct.Exec("INSERT INTO b VALUES (2, 'kept')");
    }
    StartConnected(db.ConnectString());
    win::ClearShownBoxes();
    Played(true, "a", [](kvtest::DialogPlayer& p) {
        // "B" has to match the existing table "b", so names are compared without regard to letter
        // case. After the refusal the changed name is still pending, so Exit asks once more and
        // gets a No.
        p.Type(kIdTdTable, "B").Click(kIdTdCreate).AnswerBox(IDYES).AnswerBox(IDOK).Click(kIdTdExit).AnswerBox(IDNO);
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Altering the table will delete all indexes Continue",
                                                    "Table B already exists", "Alter table B"}));
    // The status names the table by its old name, since nothing was renamed.
    EXPECT_EQ(StatusText(), "Error while altering table a");
    // Dropping anything before the name is checked would lose rows, so no DROP may have been sent
    // at all.
    EXPECT_EQ(Log().find("DROP"), std::string::npos) << Log();
    kvtest::OdbcConnection check(db.ConnectString());
    EXPECT_EQ(check.Query("SELECT * FROM a"), (std::vector<kvtest::Row>{{"1"}}));
    EXPECT_EQ(check.Query("SELECT * FROM b"), (std::vector<kvtest::Row>{{"2", "kept"}}));
    // Two entries mean that no temporary table was left behind either.
    EXPECT_EQ(check.Query("SELECT name FROM sqlite_master ORDER BY name").size(), 2u);
}

std::vector<AlterColumn> Columns(std::initializer_list<std::pair<const char*, const char*>> names, bool notNull) {
    std::vector<AlterColumn> out;
    for (auto [name, type] : names) {
        AlterColumn c;
        // Both names are the same, so the alter renames nothing. They carry their quotes already,
        // which shows that AlterTable is given names ready for use in a statement.
        c.name = c.previousName = std::string("\"") + name + "\"";
        c.typeName = type;
        // Applies to every column of the list; a single nullable column among others can't be
        // described this way.
        c.nullable = notNull ? 0 : 1;
        out.push_back(c);
    }
    return out;
}

// A copy the new layout refuses before the drop leaves the table as it was;
// after the drop the rows stay in QX_ALTER, and an alter that follows leaves
// that table alone.
TEST_F(TableDesignTest, AFailedCopyKeepsTheRowsOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE stock (id INTEGER, qty INTEGER)");
    check.Exec("INSERT INTO stock VALUES (1, NULL), (2, -4)");
    // The target refuses negative quantities: a check added when it is made.
    check.Exec(
        "CREATE FUNCTION refuse_negative() RETURNS event_trigger LANGUAGE plpgsql AS $$ DECLARE r record; BEGIN "
        "FOR r IN SELECT * FROM pg_event_trigger_ddl_commands() WHERE object_identity = 'public.store' LOOP "
        "EXECUTE 'ALTER TABLE public.store ADD CHECK (qty >= 0)'; END LOOP; END $$");
    // Fires for CREATE TABLE only, so the ALTER TABLE run inside the function does not set it off
    // again.
    check.Exec(
        "CREATE EVENT TRIGGER refuse ON ddl_command_end WHEN TAG IN ('CREATE TABLE') EXECUTE FUNCTION "
        "refuse_negative()");
    StartConnected(db.ConnectString());
    std::string database = app_->m_appObject.database.GetName();
    // Lists the tables of the public schema, which shows after each alter both what was dropped
    // and what was left behind.
    auto tables = [&] {
        std::vector<std::string> out;
        for (const kvtest::Row& r : check.Query("SELECT table_name FROM information_schema.tables WHERE "
                                                "table_schema = 'public' ORDER BY 1"))
            out.push_back(r[0].value_or(""));
        return out;
    };
    // NOT NULL over a NULL: refused while the table stands.
    EXPECT_EQ(AlterTable(database, "stock", "stock", Columns({{"id", "int4"}, {"qty", "int4"}}, true), true), -1);
    EXPECT_EQ(tables(), (std::vector<std::string>{"stock"}));
    EXPECT_EQ(check.Query("SELECT count(*) FROM stock")[0][0], std::optional<std::string>("2"));

    check.Exec("UPDATE stock SET qty = 3 WHERE id = 1");
    // Here the copy into QX_ALTER works and stock is dropped, then the copy into store fails on
    // the quantity -4. The result -2 tells the caller that the rows now live in QX_ALTER alone.
    EXPECT_EQ(AlterTable(database, "store", "stock", Columns({{"id", "int4"}, {"qty", "int4"}}, false), true), -2);
    // The half-made store is gone as well; only the table that holds the rows may stay.
    EXPECT_EQ(tables(), (std::vector<std::string>{"QX_ALTER"}));
    EXPECT_EQ(check.Query("SELECT id, qty FROM \"QX_ALTER\" ORDER BY id"),
              (std::vector<kvtest::Row>{{"1", "3"}, {"2", "-4"}}));

    // The next alter cannot make its temporary table and drops nothing.
    check.Exec("CREATE TABLE other (id INTEGER)");
    // QX_ALTER is still there from the failure above. Dropping it to make room would destroy the
    // only copy of those rows, so the alter has to give up with -1 and leave "other" standing.
    EXPECT_EQ(AlterTable(database, "other", "other", Columns({{"id", "int4"}}, false), true), -1);
    EXPECT_EQ(tables(), (std::vector<std::string>{"QX_ALTER", "other"}));
    EXPECT_EQ(check.Query("SELECT count(*) FROM \"QX_ALTER\"")[0][0], std::optional<std::string>("2"));
}

// Without Retain existing data the table is made again empty, renamed where
// asked, and no temporary table stays.
TEST_F(TableDesignTest, WithoutRetainTheAlteredTableStartsEmpty) {
    kvtest::SqliteDb db;
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE old (id INTEGER, name TEXT)");
    check.Exec("INSERT INTO old VALUES (1, 'a')");
    StartConnected(db.ConnectString());
    Played(true, "old", [](kvtest::DialogPlayer& p) {
        // Retain starts ticked in alter mode, so one click clears it.
        p.Click(kIdTdRetain)
            .Do([](HWND d) { EXPECT_EQ(IsDlgButtonChecked(d, kIdTdRetain), 0u); })
            .Type(kIdTdTable, "fresh")
            .Click(kIdTdCreate)
            .AnswerBox(IDYES)
            .Click(kIdTdExit);
    });
    // The message speaks of the table by the name it had before.
    EXPECT_EQ(StatusText(), "Table old Altered ");
    // A single table under the new name: neither the old one nor a temporary one remains.
    EXPECT_EQ(check.Query("SELECT name FROM sqlite_master WHERE type = 'table'"),
              (std::vector<kvtest::Row>{{"fresh"}}));
    EXPECT_TRUE(check.Query("SELECT * FROM fresh").empty());
    // An empty result could also come from a copy that went wrong, so the log must show that none
    // was tried.
    EXPECT_EQ(Log().find("INSERT INTO"), std::string::npos);
}

// On the maker's engine the drops go with what depends on the table (here
// PostgreSQL under the maker's name, whose plain DROP would refuse a table
// that a view reads).
TEST_F(TableDesignTest, TheMakersAlterDropsWithCascade) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE stock (id INTEGER)");
    check.Exec("INSERT INTO stock VALUES (4)");
    // With this view in place, PostgreSQL refuses a plain DROP of the table, so the alter can
    // succeed only if CASCADE is sent.
    check.Exec("CREATE VIEW stock_view AS SELECT id FROM stock");
    StartConnected(db.ConnectString());
    // Changed after connecting: the application now takes the maker's path while the server still
    // is PostgreSQL and runs what it is sent.
    app_->m_info.dbmsName = kMakerDbms;
    // Without a quote character the names go out bare, as the statements searched for below have
    // them.
    app_->m_info.quote.clear();
    std::vector<AlterColumn> columns(1);
    columns[0].name = columns[0].previousName = "id";
    // A wider integer type, reported by the catalog as bigint, so the check below can tell that
    // the table was really made again.
    columns[0].typeName = "int8";
    EXPECT_EQ(AlterTable(app_->m_appObject.database.GetName(), "stock", "stock", columns, true), 0);
    EXPECT_NE(Log().find("DROP TABLE stock CASCADE "), std::string::npos) << Log();
    // The temporary table is dropped in the same way once the row is back in stock.
    EXPECT_NE(Log().find("DROP TABLE QX_ALTER CASCADE "), std::string::npos) << Log();
    EXPECT_EQ(check.Query("SELECT id FROM stock"), (std::vector<kvtest::Row>{{"4"}}));
    EXPECT_EQ(check.Query("SELECT data_type FROM information_schema.columns WHERE table_name = 'stock'"),
              (std::vector<kvtest::Row>{{"bigint"}}));
}

// A column name of PostgreSQL's full 63 characters survives an alter.
TEST_F(TableDesignTest, ALongColumnNameKeepsItsNameOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    // The prefix has 9 characters and the filler 54, which makes 63.
    std::string name = "quantity_" + std::string(54, 'q');
    ASSERT_EQ(name.size(), 63u);
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE t (\"" + name + "\" INTEGER)");
    check.Exec("INSERT INTO t VALUES (7)");
    StartConnected(db.ConnectString());
    // The limit has to come from the connected server; a smaller one would cut the name in the
    // dialog.
    EXPECT_EQ(app_->m_info.maxColumnName, 63);
    Played(true, "t", [&](kvtest::DialogPlayer& p) {
        // The line shows the name's first 20 characters before the type.
        p.Do([&](HWND d) {
             ASSERT_EQ(ListTexts(d, kIdTdFields).size(), 1u);
             // The type follows right after the shortened name, so FieldNames could not be used
             // for this line.
             EXPECT_EQ(ListTexts(d, kIdTdFields)[0].substr(0, 24), name.substr(0, 20) + "int4");
             // The edit is filled from the field's record and not from the line. An alter that
             // took the name from the line would give the column a name of 20 characters.
             EXPECT_EQ(ItemText(d, kIdTdName), name);
         }).Click(kIdTdInsert);
        Field(p, "extra", "int4").Click(kIdTdAppend).Click(kIdTdCreate).AnswerBox(IDYES).Click(kIdTdExit);
    });
    // The query names the column in full, so it fails if the name was cut anywhere; the row keeps
    // its 7 and has NULL in the new column.
    EXPECT_EQ(check.Query("SELECT \"" + name + "\", extra FROM t"), (std::vector<kvtest::Row>{{"7", std::nullopt}}));
}

// Editing in the list: a rename onto another field's name is refused and
// the selection stays; Insert puts the field before the selected one; the
// moves carry the line with its record.
TEST_F(TableDesignTest, TheFieldListKeepsItsOrderAndNames) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    win::ClearShownBoxes();
    Played(false, "", [](kvtest::DialogPlayer& p) {
        // No table name is ever typed in this test, which is why the last box reads "Create table
        // " with nothing after it.
        Field(p, "a", "integer").Click(kIdTdAppend);
        Field(p, "b", "integer").Click(kIdTdAppend);
        Field(p, "c", "integer").Click(kIdTdAppend);
        p.Do([](HWND d) { ClickField(d, "b"); })
            .Type(kIdTdName, "A")
            .Do([](HWND d) { ClickField(d, "c"); })
            .AnswerBox(IDOK)
            .Do([](HWND d) {
                // Clicking "c" tries to store the rename of "b" to "A", which collides with "a"
                // because letter case is ignored. The list stays as it was.
                EXPECT_EQ(FieldNames(d), (std::vector<std::string>{"a", "b", "c"}));
                EXPECT_EQ(SendDlgItemMessage(d, kIdTdFields, LB_GETCURSEL, 0, 0), 1);
            })
            .Type(kIdTdName, "bee")
            .Do([](HWND d) { ClickField(d, "a"); })
            .Do([](HWND d) {
                // This time the new name is free, so leaving the line stores it and the clicked
                // field is shown.
                EXPECT_EQ(FieldNames(d), (std::vector<std::string>{"a", "bee", "c"}));
                EXPECT_EQ(ItemText(d, kIdTdName), "a");
                // The first line has nowhere to go up.
                EXPECT_FALSE(Enabled(d, kIdTdMoveUp));
            })
            .Click(kIdTdMoveDown)
            .Do([](HWND d) {
                // The moved field stays selected, and its record has to move with it. The names
                // read here come from the lines; the edits are filled from the records.
                EXPECT_EQ(FieldNames(d), (std::vector<std::string>{"bee", "a", "c"}));
                ClickField(d, "c");
            });
        Field(p, "d", "integer").Click(kIdTdInsert).Do([](HWND d) {
            EXPECT_EQ(FieldNames(d), (std::vector<std::string>{"bee", "a", "d", "c"}));
            // "c" was selected at index 2 and is pushed to 3 by the new field before it. The
            // selection follows the field and not the index, so the Delete that comes next removes
            // "c" and not "d".
            EXPECT_EQ(SendDlgItemMessage(d, kIdTdFields, LB_GETCURSEL, 0, 0), 3);
        });
        p.Click(kIdTdDelete).Do([](HWND d) { EXPECT_EQ(FieldNames(d), (std::vector<std::string>{"bee", "a", "d"})); });
        p.Click(kIdTdExit).AnswerBox(IDNO);
    });
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Duplicate FieldName", "Create table "}));
}

// The Index button's table: the name as last created, qualified on the
// maker's engine by the current schema or else the chosen one.
class IndexRecordingDesign : public CTableDesignDlg {
public:
    using CTableDesignDlg::CTableDesignDlg;
    // Collects the table name of each press on Index, in order.
    std::vector<std::string> tables;

protected:
    // Takes the place of the real Index Design, so no second dialog opens that the player would
    // have to serve. Reports a cancel, as if the user had closed it without making an index.
    int RunIndexDesign(const std::string& table) override {
        tables.push_back(table);
        return IDCANCEL;
    }
};

TEST_F(TableDesignTest, TheMakersSchemaQualifiesTheTableAndItsIndex) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE SCHEMA hr");
    check.Exec("CREATE TABLE hr.staff (id INTEGER)");
    check.Exec("CREATE SCHEMA sales");
    check.Exec("CREATE TABLE sales.orders (id INTEGER)");
    StartConnected(db.ConnectString());
    // As in the cascade test, the server stays PostgreSQL; only the application takes it for the
    // maker's engine, where the schema list is in use.
    app_->m_info.dbmsName = kMakerDbms;
    app_->m_info.quote.clear();
    // Creates one table and returns the names that were handed to Index Design. The extra steps
    // run before the table name is typed, while the schema can still be looked at or chosen.
    auto create = [&](const std::string& table, const std::function<void(kvtest::DialogPlayer&)> extra) {
        IndexRecordingDesign dialog(false, app_->MainFrame());
        kvtest::DialogPlayer player;
        player.Do([](HWND d) {
            EXPECT_TRUE(Enabled(d, kIdTdSchema));
            // The schema list must come from the database: "sales" was made above and is known to
            // the application from nowhere else.
            EXPECT_GE(SendDlgItemMessage(d, kIdTdSchema, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>("sales")),
                      0);
        });
        extra(player);
        player.Type(kIdTdTable, table);
        // Create empties the table name, so the name that Index passes on can't come from the
        // edit; it has to be remembered from the last table made.
        Field(player, "id", "int4").Click(kIdTdAppend).Click(kIdTdCreate).Click(kIdTdIndex).Click(kIdTdExit);
        player.Start();
        dialog.DoModal();
        EXPECT_TRUE(player.Finish());
        return dialog.tables;
    };
    // A current schema is shown in the dialog at once and qualifies the table without any choice
    // by the user.
    app_->m_info.schema = "hr";
    EXPECT_EQ(
        create("t", [](kvtest::DialogPlayer& p) { p.Do([](HWND d) { EXPECT_EQ(ItemText(d, kIdTdSchema), "hr"); }); }),
        (std::vector<std::string>{"hr.t"}));
    EXPECT_NE(Log().find("Create Table hr.t  (  id        int4 ) "), std::string::npos) << Log();
    // With no current schema, the one chosen in the list decides.
    app_->m_info.schema.clear();
    EXPECT_EQ(create("u", [](kvtest::DialogPlayer& p) { p.Choose(kIdTdSchema, "sales"); }),
              (std::vector<std::string>{"sales.u"}));
    // Confirms on the server that both tables landed in the schema named, not just that the text
    // was right.
    EXPECT_EQ(check.Query("SELECT table_schema, table_name FROM information_schema.tables WHERE table_name IN "
                          "('t', 'u') ORDER BY 2"),
              (std::vector<kvtest::Row>{{"hr", "t"}, {"sales", "u"}}));
}

// ---------------------------------------------------------------- Index Design

void MakeIndexFixture(const std::string& connect) {
    kvtest::OdbcConnection direct(connect);
    // The column "ident" is declared before "id", so a list in table order would differ from the
    // sorted one the tests expect. Since "id" is also how "ident" begins, a search by prefix would
    // mistake one for the other.
    direct.Exec("CREATE TABLE t (a INTEGER, b INTEGER, ident INTEGER, id INTEGER)");
    direct.Exec("CREATE TABLE u (x INTEGER)");
}

// The statements of each choice, and the index that SQLStatistics then
// reports with its columns in the order given.
void CreatesIndexes(TableDesignTest& t, const std::string& connect, const std::string& table) {
    t.PlayedIndexOf(table, [](kvtest::DialogPlayer& p) {
        p.Do([](HWND d) {
             // The columns are listed by name and not in the order of the table, where "ident"
             // comes before "id".
             EXPECT_EQ(ListTexts(d, kIdIxTableColumns), (std::vector<std::string>{"a", "b", "id", "ident"}));
             // Create stays disabled as long as there is neither a name nor a column.
             EXPECT_FALSE(Enabled(d, kIdIxCreate));
         })
            .Type(kIdIxIndex, "t_ba")
            .Choose(kIdIxTableColumns, "b")
            .Click(kIdIxAdd)
            .Choose(kIdIxTableColumns, "a")
            .Click(kIdIxAdd)
            .Do([](HWND d) {
                // The index keeps the order in which the columns were added, "b" before "a",
                // although the list they come from is sorted.
                EXPECT_EQ(ListTexts(d, kIdIxColumns), (std::vector<std::string>{"b", "a"}));
                EXPECT_TRUE(Enabled(d, kIdIxCreate));
            })
            .Click(kIdIxCreate)
            .Do([](HWND d) {
                // After a successful Create the name and the columns are empty again, so the next
                // index starts from nothing in the same dialog.
                EXPECT_TRUE(ListTexts(d, kIdIxColumns).empty());
                EXPECT_EQ(ItemText(d, kIdIxIndex), "");
            })
            // ID joins an index that lists IDENT; a second ID does not.
            .Type(kIdIxIndex, "t_ident")
            .Click(kIdIxDuplicates)
            .Choose(kIdIxTableColumns, "ident")
            .Click(kIdIxAdd)
            .Choose(kIdIxTableColumns, "id")
            .Click(kIdIxAdd)
            .Choose(kIdIxTableColumns, "id")
            .Click(kIdIxAdd)
            .Do([](HWND d) {
                // Adding "id" has to compare whole names. A search by prefix would find "ident"
                // and wrongly refuse it, while the second "id" really is a duplicate.
                EXPECT_EQ(ListTexts(d, kIdIxColumns), (std::vector<std::string>{"ident", "id"}));
            })
            .Click(kIdIxCreate)
            .Click(kIdIxClose);
    });
    // Duplicates are allowed at first, so this index is not unique.
    EXPECT_NE(t.LogText().find("Create Index \"t_ba\" on \"t\" (  \"b\" ,  \"a\" ) "), std::string::npos)
        << t.LogText();
    // One click on Duplicates took them away, which turns the statement into a unique index.
    EXPECT_NE(t.LogText().find("Create Unique Index \"t_ident\" on \"t\" (  \"ident\" ,  \"id\" ) "),
              std::string::npos);
    EXPECT_EQ(t.Status(), "Index t_ident Created ");
    std::vector<std::string> indexes = Statistics(connect, "t");
    // The logged text only shows what was sent. The catalog shows that the index exists and that
    // its columns are in the chosen order.
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), "t_ba: b,a"), indexes.end())
        << ::testing::PrintToString(indexes);
    EXPECT_NE(std::find(indexes.begin(), indexes.end(), "t_ident: ident,id"), indexes.end())
        << ::testing::PrintToString(indexes);
}

TEST_F(TableDesignTest, IndexDesignCreatesIndexesOnSqlite) {
    kvtest::SqliteDb db;
    MakeIndexFixture(db.ConnectString());
    StartConnected(db.ConnectString());
    CreatesIndexes(*this, db.ConnectString(), "t");
}

TEST_F(TableDesignTest, IndexDesignCreatesIndexesOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    MakeIndexFixture(db.ConnectString());
    StartConnected(db.ConnectString());
    CreatesIndexes(*this, db.ConnectString(), "t");
}

// From the Data Objects window the table is chosen in the dialog; on the
// maker's engine a dotted table is named in two parts.
TEST_F(TableDesignTest, IndexDesignTakesItsTableFromTheList) {
    kvtest::SqliteDb db;
    MakeIndexFixture(db.ConnectString());
    StartConnected(db.ConnectString());
    CDataView* view = View();
    // Choosing the type from code sends no notification, so the handler is called right after to
    // fill the list with indexes.
    view->m_types.SetCurSel(view->m_types.FindStringExact(-1, "Indexes"));
    view->OnSelchangeTypes();
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            // The dialog opens without a given table and takes the first of its list, with the
            // four columns of that table.
            EXPECT_EQ(ItemText(d, kIdIxTable), "t");
            EXPECT_EQ(ListTexts(d, kIdIxTableColumns).size(), 4u);
        })
        .Choose(kIdIxTable, "u")
        .Do([](HWND d) { EXPECT_EQ(ListTexts(d, kIdIxTableColumns), (std::vector<std::string>{"x"})); })
        .Type(kIdIxIndex, "u_x")
        .Choose(kIdIxTableColumns, "x")
        .Click(kIdIxAdd)
        .Click(kIdIxCreate)
        .Click(kIdIxClose);
    player.Start();
    // New makes an object of the type that is selected, so here it opens Index Design.
    view->OnNew();
    EXPECT_TRUE(player.Finish());
    EXPECT_NE(Log().find("Create Index \"u_x\" on \"u\" (  \"x\" ) "), std::string::npos) << Log();
    // The list was filled again after the dialog closed, and it names an index by its table and
    // its own name.
    EXPECT_GE(view->m_objects.FindStringExact(-1, "u.u_x"), 0);

    // From here on SQLite is treated as the maker's engine, with bare names.
    app_->m_info.dbmsName = kMakerDbms;
    app_->m_info.quote.clear();
    PlayedIndex("main.t", [](kvtest::DialogPlayer& p) {
        // SQLite refuses this statement, hence the box. The name and the column then stay in the
        // dialog, so Close has to ask and gets a No.
        p.Type(kIdIxIndex, "m")
            .Choose(kIdIxTableColumns, "a")
            .Click(kIdIxAdd)
            .Click(kIdIxCreate)
            .AnswerBox(IDOK)  // SQLite names the schema on the index instead
            .Click(kIdIxClose)
            .AnswerBox(IDNO);
    });
    // The statement is logged even though the database refuses it, so its form can still be
    // checked.
    EXPECT_NE(Log().find("Create Index m on main.t (  a ) "), std::string::npos) << Log();
}

// The statement of each choice: unique or not, the columns in the order
// given, and the table text split on the maker's engine only.
TEST_F(TableDesignTest, IndexStatementsFollowTheChoices) {
    kvtest::SqliteDb db;
    MakeIndexFixture(db.ConnectString());
    StartConnected(db.ConnectString());
    // Away from the maker's engine "main.t" is quoted as one name, and no table is called that, so
    // i3 fails. On the maker's engine it is split and sent as main.t, which SQLite refuses in this
    // place, so i4 fails too.
    const struct {
        bool maker;
        const char* table;
        bool duplicates;
        std::vector<std::string> columns;
        const char* statement;
        bool runs;
    } cases[] = {
        {false, "t", true, {"b", "a"}, "Create Index \"i1\" on \"t\" (  \"b\" ,  \"a\" ) ", true},
        {false, "t", false, {"a"}, "Create Unique Index \"i2\" on \"t\" (  \"a\" ) ", true},
        {false, "main.t", true, {"a", "b"}, "Create Index \"i3\" on \"main.t\" (  \"a\" ,  \"b\" ) ", false},
        {true, "main.t", false, {"a"}, "Create Unique Index i4 on main.t (  a ) ", false},
        {true, "t", true, {"ident", "id"}, "Create Index i5 on t (  ident ,  id ) ", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "i" + std::to_string(++n);
        // Set anew for each case, because the case before may have left the other engine's name
        // and quote behind.
        app_->m_info.dbmsName = c.maker ? kMakerDbms : "SQLite";
        app_->m_info.quote = c.maker ? "" : "\"";
        PlayedIndex(c.table, [&](kvtest::DialogPlayer& p) {
            // A table text the catalog does not know leaves the column list empty.
            p.Do([](HWND d) {
                // Filled in by hand only when empty, as otherwise the names would stand in the
                // list twice.
                if (SendDlgItemMessage(d, kIdIxTableColumns, LB_GETCOUNT, 0, 0) == 0)
                    for (const char* column : {"a", "b"})
                        SendDlgItemMessage(d, kIdIxTableColumns, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(column));
            });
            p.Type(kIdIxIndex, name);
            // Duplicates starts out ticked, so only the unique cases click it.
            if (!c.duplicates) p.Click(kIdIxDuplicates);
            for (const std::string& column : c.columns) p.Choose(kIdIxTableColumns, column).Click(kIdIxAdd);
            p.Click(kIdIxCreate);
            if (!c.runs) p.AnswerBox(IDOK);
            // Success empties the name, while a refusal keeps it so that the user can correct the
            // input and try again.
            p.Do([&](HWND d) { EXPECT_EQ(ItemText(d, kIdIxIndex), c.runs ? "" : name) << c.statement; });
        });
        EXPECT_NE(Log().find(c.statement), std::string::npos) << c.statement << "\n" << Log();
    }
    std::vector<std::string> indexes = Statistics(db.ConnectString(), "t");
    // An exact list: i3 and i4 must not exist, and the columns of the others keep the order in
    // which they were added.
    EXPECT_EQ(indexes, (std::vector<std::string>{"i1: b,a", "i2: a", "i5: ident,id"}));
}

// The two refusals change nothing; Close asks only when an index is pending.
TEST_F(TableDesignTest, IndexDesignRefusesAndAsksOnClose) {
    kvtest::SqliteDb db;
    MakeIndexFixture(db.ConnectString());
    StartConnected(db.ConnectString());
    win::ClearShownBoxes();
    // With nothing entered, Close ends the dialog without a question and returns IDCANCEL.
    EXPECT_EQ(PlayedIndex("t", [](kvtest::DialogPlayer& p) { p.Click(kIdIxClose); }), IDCANCEL);
    EXPECT_TRUE(win::ShownBoxes().empty());

    // Built here and not through PlayedIndex, because the steps call the dialog's own method and
    // its result is read afterwards.
    CCreateIndexDlg dialog(app_->MainFrame());
    dialog.m_table = "t";
    kvtest::DialogPlayer player;
    player.Choose(kIdIxTableColumns, "a")
        .Click(kIdIxAdd)
        .Do([&](HWND) { EXPECT_FALSE(dialog.OnCreateIndex()); })
        .AnswerBox(IDOK)
        .Do([](HWND d) { EXPECT_EQ(ListTexts(d, kIdIxColumns), (std::vector<std::string>{"a"})); })
        .Type(kIdIxIndex, "t_a")
        .Click(kIdIxRemove)
        .Do([&](HWND d) {
            // Now the name is there and the column is not, which leads to the other refusal; the
            // typed name has to survive it.
            EXPECT_TRUE(ListTexts(d, kIdIxColumns).empty());
            EXPECT_FALSE(dialog.OnCreateIndex());
            EXPECT_EQ(ItemText(d, kIdIxIndex), "t_a");
        })
        .AnswerBox(IDOK)
        .Choose(kIdIxTableColumns, "b")
        .Click(kIdIxAdd)
        .Click(kIdIxClose)
        .AnswerBox(IDCANCEL)
        .Do([](HWND d) { EXPECT_EQ(ItemText(d, kIdIxIndex), "t_a"); })
        .Click(kIdIxClose)
        .AnswerBox(IDYES);
    win::ClearShownBoxes();
    player.Start();
    // Answering Yes creates the index before the dialog ends, and the result is then IDOK.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(player.Finish());
    // The name stays readable after the dialog has closed, so the caller can tell which index was
    // made.
    EXPECT_EQ(dialog.m_index, "t_a");
    // One box for each refusal, then the same question for each of the two presses of Close.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Index Name Not Specified ", "No Columns Selected for Indexing",
                                                    "Create Index t_a", "Create Index t_a"}));
    // Column "a" was only part of the refused attempts, so no statement may name it.
    EXPECT_EQ(Log().find("Create Index \"t_a\" on \"t\" (  \"a\""), std::string::npos);
    EXPECT_NE(Log().find("Create Index \"t_a\" on \"t\" (  \"b\" ) "), std::string::npos);
    std::vector<std::string> indexes = Statistics(db.ConnectString(), "t");
    // The second connection finds just the index made on closing, with the column that was added
    // last.
    EXPECT_EQ(indexes, (std::vector<std::string>{"t_a: b"}));
}

}  // namespace
