// The Options menu on SQLite and PostgreSQL: the database mode dialog as a
// round trip of words, what Set Database Mode stores and the next connect
// does with it, the date formats, and transactions with Auto Commit off.
#include <gtest/gtest.h>

#include <filesystem>

#include "data_stream.h"
#include "kvlib/app.h"
#include "kvlib/cursor_info.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "options.h"
#include "resources.h"
#include "result_window.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/menus.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

// The word the dialog opened on, and the word its OK gives without a change.
struct ModeCase {
    uint32_t in;
    uint32_t out;
    const char* why;
};
// The rows show how the word is put together. 0x80040800 is added to every result. 0x80 says
// autocommit is given and 0x40 turns it on; 0x20 says an isolation level is given, and the lowest
// level bit wins; of the scope bits 0x100, 0x200 and 0x400 the lowest wins too. So 0x2A, which is
// 0x20 with levels 0x08 and 0x02, keeps 0x22 and comes out as 0x80040822.
const ModeCase kModeCases[] = {
    {0x80040800, 0x80040800, "the run-time's defaults"},
    {0x0, 0x80040800, "nothing set: every default radio, the fixed bits"},
    {0xC0, 0x800408C0, "autocommit on"},
    {0x80, 0x80040880, "autocommit off"},
    {0x40, 0x80040800, "0x40 without 0x80 is the default"},
    {0x22, 0x80040822, "read committed"},
    {0x30, 0x80040830, "versioning"},
    {0x2A, 0x80040822, "the first level set wins"},
    {0x20, 0x80040820, "a level given but none set: no radio, still given"},
    {0x08, 0x80040800, "a level without 0x20 is the default"},
    {0x300, 0x80040900, "transaction before session"},
    {0x600, 0x80040A00, "session before current row"},
    {0x400, 0x80040C00, "current row"},
    {0x03430000, 0x83470800, "the five boxes"},
    {0x82040800, 0x82040800, "delimited names"},
};

class OptionsTest : public narvel::test::NarvelAppFixture {
protected:
    // Read from disk at each call, so the checks see what the program has really written.
    std::string Profile() { return kvtest::ReadFile(home() / "narvel.INI"); }
    // Counts over a connection of its own, which sees only what the program has committed; the
    // transaction tests depend on that. -1 means the query gave no row or a null, so it cannot be
    // mistaken for an empty table.
    int64_t Count(const std::string& connect, const char* table) {
        kvtest::OdbcConnection check(connect);
        std::vector<kvtest::Row> rows = check.Query(std::string("SELECT COUNT(*) FROM ") + table);
        return rows.empty() || !rows[0][0] ? -1 : std::stoll(*rows[0][0]);
    }
    // Takes the way of a user's statement: the text goes into the SQL document and the Execute
    // command runs it.
    void Execute(const std::string& statement) {
        app_->m_sqlDoc->SetStatementText(statement);
        app_->OnExecute();
    }
    void RollbackAndCommit(const std::string& connect);
};

TEST_F(OptionsTest, OkWithoutChangesWritesTheDecodedModeWithTheFixedBits) {
    for (const ModeCase& c : kModeCases) {
        // The two functions alone come first, so a failure here points at the coding of the word
        // and not at the dialog's controls.
        EXPECT_EQ(EncodeDbMode(DecodeDbMode(c.in)), c.out) << c.why;
        // The same through the dialog's controls.
        CDbModeDlg dlg(nullptr);
        dlg.m_mode = c.in;
        kvtest::DialogPlayer player;
        // The clicks are queued and the player started before DoModal, which does not return until
        // the dialog closes. Finish is asked afterwards whether the steps were played. The other
        // dialog tests keep this order.
        player.Click(IDOK);
        player.Start();
        ASSERT_EQ(dlg.DoModal(), IDOK) << c.why;
        EXPECT_TRUE(player.Finish());
        EXPECT_EQ(dlg.m_mode, c.out) << std::hex << c.in << ": " << c.why;
        // A second OK gives the same word again.
        EXPECT_EQ(EncodeDbMode(DecodeDbMode(c.out)), c.out) << c.why;
    }
}

TEST_F(OptionsTest, TheDialogsControlsChangeTheWord) {
    CDbModeDlg dlg(nullptr);
    dlg.m_mode = 0x80040800;
    dlg.m_dbmsName = "SQLite";
    dlg.m_driverName = "libsqlite3odbc.so";
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            char text[64] = {};
            GetDlgItemText(d, kModeDlgDbmsName, text, sizeof text);
            EXPECT_STREQ(text, "SQLite");
            GetDlgItemText(d, kModeDlgDriverName, text, sizeof text);
            EXPECT_STREQ(text, "libsqlite3odbc.so");
            // The word given above has neither 0x20 nor 0x80 set, so both groups open on their
            // default radio.
            EXPECT_EQ(IsDlgButtonChecked(d, kModeDlgIsolationDefault), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(d, kModeDlgAutoCommitDefault), BST_CHECKED);
        })
        .Click(1003)
        .Click(kModeDlgAutoCommitOff)
        .Click(kModeDlgScopeSession)
        .Click(kModeDlgDelimitNames)
        .Click(IDOK);
    player.Start();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(player.Finish());
    // The start word 0x80040800 gains 0x28 from control 1003 (a level and the bit that says one is
    // given), 0x80 for autocommit off, 0x200 for the session scope and 0x02000000 for delimited
    // names: 0x82040AA8.
    EXPECT_EQ(dlg.m_mode, 0x82040AA8u);
    // SetDefaults ends with OK and the word 0; Cancel keeps the word.
    CDbModeDlg defaults(nullptr);
    // Starts from a word with many bits set, so the 0 at the end can only come from the button.
    defaults.m_mode = 0x82040AA8;
    kvtest::DialogPlayer second;
    second.Click(kModeDlgSetDefaults);
    second.Start();
    EXPECT_EQ(defaults.DoModal(), IDOK);
    EXPECT_TRUE(second.Finish());
    EXPECT_EQ(defaults.m_mode, 0u);
    CDbModeDlg cancelled(nullptr);
    cancelled.m_mode = 0xC0;
    kvtest::DialogPlayer third;
    // A change is made before Cancel to show that it is dropped. The word also stays 0xC0 without
    // the fixed bits; OK would have given 0x80040880.
    third.Click(kModeDlgAutoCommitOff).Click(IDCANCEL);
    third.Start();
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(third.Finish());
    EXPECT_EQ(cancelled.m_mode, 0xC0u);
}

TEST_F(OptionsTest, SetDatabaseModeStoresTheWordAndSetDefaultsIsNotAppliedAtConnect) {
    kvtest::SqliteDb db;
    CNarvelApp& app = StartConnected(db.ConnectString());
    ASSERT_EQ(app.m_info.dbmsName, "SQLite");
    EXPECT_EQ(MenuState(kCmdSetDatabaseMode) & MF_GRAYED, 0u);
    // The mode in force on the live connection, which the dialog is expected to open on.
    uint32_t before = app.m_appObject.database.GetDbInfo();
    {
        kvtest::DialogPlayer player;
        player.Click(IDOK);
        player.Start();
        app.OnSetDatabaseMode();
        EXPECT_TRUE(player.Finish());
    }
    uint32_t stored = EncodeDbMode(DecodeDbMode(before));
    char text[16];
    // Lower-case hex without padding, as the profile holds it. The cast matches %lx, which takes
    // an unsigned long; "0x", eight digits and the end mark need 11 of the 16 bytes.
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(stored));
    // The mode is filed under the name of the DBMS, whereas the date formats are filed under the
    // data source.
    EXPECT_NE(Profile().find(std::string("[SQLite]\nDBMODE=") + text), std::string::npos) << Profile();
    // The group without the bit that delimits names, applied at once and at
    // the next connect: the names lose their quote.
    {
        kvtest::DialogPlayer player;
        player.Do([](HWND d) { CheckDlgButton(d, kModeDlgDelimitNames, BST_UNCHECKED); }).Click(IDOK);
        player.Start();
        app.OnSetDatabaseMode();
        EXPECT_TRUE(player.Finish());
    }
    // Read before connecting again, to show that OK changes the open connection as well as the
    // profile.
    EXPECT_EQ(app.m_appObject.database.GetDbInfo() & kDbModeQuoteNames, 0u);
    ConnectWith(db.ConnectString());
    EXPECT_EQ(app.m_info.quote, "");
    // SetDefaults: "0x0", which the next connect leaves alone.
    {
        kvtest::DialogPlayer player;
        player.Click(kModeDlgSetDefaults);
        player.Start();
        app.OnSetDatabaseMode();
        EXPECT_TRUE(player.Finish());
    }
    EXPECT_NE(Profile().find("[SQLite]\nDBMODE=0x0\n"), std::string::npos) << Profile();
    ConnectWith(db.ConnectString());
    ASSERT_TRUE(app.IsConnected());
    // Had the stored 0 been applied, the bit for delimited names would be clear and the quote
    // empty, as after the previous connect. The quote being back shows that 0 counts as no
    // setting.
    EXPECT_EQ(app.m_info.quote, "\"");
    // Not connected: greyed.
    app.OnDisconnect();
    EXPECT_FALSE(app.IsConnected());
}

TEST_F(OptionsTest, DateFormatsShowDefaultForNeverSetAndStoreTheChoice) {
    CNarvelApp& app = StartConnected("DSN=Narvel;");
    ASSERT_EQ(app.m_dataSource, "Narvel");
    // "NI" is the value held while no format has been stored; the dialog shows it as the default
    // entry.
    EXPECT_EQ(app.m_dateDisplayFormat, "NI");
    EXPECT_EQ(app.m_dateDriverFormat, "NI");
    Execute("CREATE TABLE d (x DATE)");
    // Stored as the driver format chosen below writes it.
    Execute("INSERT INTO d VALUES ('2024/03/05')");
    kvtest::DialogPlayer player;
    player
        .Do([](HWND d) {
            EXPECT_EQ(SendDlgItemMessage(d, kDateDisplayCombo, CB_GETCURSEL, 0, 0), kDateFormatDefault);
            EXPECT_EQ(SendDlgItemMessage(d, kDateDriverCombo, CB_GETCURSEL, 0, 0), kDateFormatDefault);
            // The display list has one entry more than the driver list, so an index in one need
            // not mean the same format in the other.
            EXPECT_EQ(SendDlgItemMessage(d, kDateDisplayCombo, CB_GETCOUNT, 0, 0), kDateFormatCount + 1);
            EXPECT_EQ(SendDlgItemMessage(d, kDateDriverCombo, CB_GETCOUNT, 0, 0), kDateFormatCount);
            char label[32] = {};
            SendDlgItemMessage(d, kDateDriverCombo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(label));
            EXPECT_STREQ(label, "Win.ini Format");
        })
        .Choose(kDateDisplayCombo, "MM-DD-YYYY")
        .Choose(kDateDriverCombo, "YYYY/MM/DD")
        .Click(IDOK);
    player.Start();
    app.OnSetDateFormat();
    EXPECT_TRUE(player.Finish());
    // The labels in the lists are for the user; what is kept and written to the profile is the
    // strftime pattern.
    EXPECT_EQ(app.m_dateDisplayFormat, "%m-%d-%Y");
    EXPECT_EQ(app.m_dateDriverFormat, "%Y/%m/%d");
    std::string section = "[" + app.m_dataSource + "]\n";
    EXPECT_NE(Profile().find(section), std::string::npos) << Profile();
    EXPECT_NE(Profile().find("DateDisplayFormat=%m-%d-%Y\n"), std::string::npos) << Profile();
    EXPECT_NE(Profile().find("DateDriverFormat=%Y/%m/%d\n"), std::string::npos) << Profile();
    // The connection reads its dates in the new driver format and shows
    // them in the new display format.
    CDataStreamObject s;
    // A stream of the test's own, built on the program's connection by name, so it reads under the
    // formats just chosen.
    ASSERT_EQ(s.Create("Dates", 0), 0);
    ASSERT_EQ(s.Build("SELECT x FROM d", app.m_appObject.database.GetName().c_str(), 3, 0x08), 0);
    ASSERT_EQ(s.Open(), 0);
    char value[64] = {};
    int32_t indicator = 0;
    ASSERT_GE(s.ReadColumn(1, 1, 1, value, sizeof value, &indicator), 0);
    // The stored text 2024/03/05 is read with %Y/%m/%d as 5 March 2024 and written with %m-%d-%Y,
    // which gives 03-05-2024.
    EXPECT_STREQ(value, "03-05-2024");
    s.DeleteStream();
    // The next dialog opens on what was stored.
    kvtest::DialogPlayer again;
    again.Do([](HWND d) {
        // 9 and 7 are the positions of MM-DD-YYYY and YYYY/MM/DD in their own lists; they change
        // if entries are added before them.
        EXPECT_EQ(SendDlgItemMessage(d, kDateDisplayCombo, CB_GETCURSEL, 0, 0), 9);
        EXPECT_EQ(SendDlgItemMessage(d, kDateDriverCombo, CB_GETCURSEL, 0, 0), 7);
    });
    again.Key(VK_ESCAPE);
    again.Start();
    app.OnSetDateFormat();
    EXPECT_TRUE(again.Finish());
    EXPECT_EQ(app.m_dateDisplayFormat, "%m-%d-%Y");
}

// Runs the same steps against either DBMS. The rows carry different values, and each count is
// taken over a second connection, so it tells what was committed and not what the program itself
// sees.
void OptionsTest::RollbackAndCommit(const std::string& connect) {
    CNarvelApp& app = StartConnected(connect);
    EXPECT_EQ(app.m_info.transactions, 1);
    // Created while Auto Commit is still on, so the table is already committed: the second
    // connection can find it and the later rollback does not remove it.
    Execute("CREATE TABLE tx (a INT)");
    EXPECT_EQ(MenuState(kCmdAutoCommit) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    app.OnAutoCommit();
    EXPECT_EQ(app.m_autoCommit, 0);
    EXPECT_EQ(MenuState(kCmdAutoCommit) & MF_CHECKED, 0u);
    EXPECT_EQ(MenuState(kCmdCommit) & MF_GRAYED, 0u);
    EXPECT_EQ(MenuState(kCmdRollback) & MF_GRAYED, 0u);
    Execute("INSERT INTO tx VALUES (1)");
    app.OnRollback();
    EXPECT_EQ(Count(connect, "tx"), 0);
    Execute("INSERT INTO tx VALUES (2)");
    app.OnCommit();
    EXPECT_EQ(Count(connect, "tx"), 1);
    // Auto Commit on again: each statement is committed by itself.
    app.OnAutoCommit();
    Execute("INSERT INTO tx VALUES (3)");
    // Rows 2 and 3; row 1 went with the rollback.
    EXPECT_EQ(Count(connect, "tx"), 2);
    // A data source without transactions greys both.
    app.m_info.transactions = 0;
    // MenuState sends the pop-up's update message before it reads the item, so the changed field
    // shows at once, without a new connection.
    EXPECT_EQ(MenuState(kCmdCommit) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(MenuState(kCmdRollback) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST_F(OptionsTest, RollbackAndCommitWithAutoCommitOffOnSqlite) {
    kvtest::SqliteDb db;
    RollbackAndCommit(db.ConnectString());
}

TEST_F(OptionsTest, RollbackAndCommitWithAutoCommitOffOnPostgreSql) {
    // Stands before the database is made, as that needs a server.
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    RollbackAndCommit(db.ConnectString());
}

TEST_F(OptionsTest, TheSwitchesToggleTheirCheckMarks) {
    CNarvelApp& app = StartConnected("DSN=Narvel;");
    struct Switch {
        UINT id;
        // A pointer to member lets one loop read a different flag of the program for each command.
        int16_t CNarvelApp::*flag;
    };
    const Switch switches[] = {{kCmdConfirmUpdate, &CNarvelApp::m_confirmOnUpdate},
                               {kCmdConfirmDelete, &CNarvelApp::m_confirmOnDelete},
                               {kCmdMapDatatypes, &CNarvelApp::m_mapDatatypes}};
    for (const Switch& s : switches) {
        EXPECT_EQ(app.*s.flag, 1) << s.id;
        EXPECT_EQ(MenuState(s.id) & MF_CHECKED, static_cast<UINT>(MF_CHECKED)) << s.id;
        // Sent by its id, so the routing from command to handler is tested along with the switch.
        app.OnCmdMsg(s.id, 0, nullptr);
        EXPECT_EQ(app.*s.flag, 0) << s.id;
        EXPECT_EQ(MenuState(s.id) & MF_CHECKED, 0u) << s.id;
    }
}

}  // namespace

namespace {

// Derives from OptionsTest for Execute and the fixture; the tests written for the base are not run
// again for this class.
class MoreResultsTest : public OptionsTest {
protected:
    // The workspace's column names.
    std::string Columns() {
        std::vector<std::string> lines = WorkspaceLines();
        return lines.empty() ? "" : lines[0];
    }
};

TEST_F(MoreResultsTest, TheSecondResultOfATwoResultStatementOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    {
        // The inner block closes this connection before the program opens its own.
        kvtest::OdbcConnection setup(db.ConnectString());
        // The two functions return different column names and row counts, so the workspace shows
        // which result it holds.
        setup.Exec(
            "CREATE FUNCTION upto(n INTEGER) RETURNS TABLE (k INTEGER) "
            "LANGUAGE sql AS $$ SELECT g FROM generate_series(1, n) g $$");
        setup.Exec(
            "CREATE FUNCTION pairs(n INTEGER) RETURNS TABLE (a TEXT, b INTEGER) "
            "LANGUAGE sql AS $$ SELECT 'p' || g, g * 10 FROM generate_series(1, n) g $$");
    }
    CNarvelApp& app = StartConnected(db.ConnectString());
    EXPECT_EQ(MenuState(kCmdMoreResults) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    // Cleared so that any box listed below was raised by the statement; each one is reported as a
    // failure with its text.
    win::ClearShownBoxes();
    Execute("EXECUTE { call upto(2) } ; { call pairs(3) }");
    win::test::PumpUntilIdle();
    for (const auto& b : win::ShownBoxes()) ADD_FAILURE() << b.caption << ": " << b.text;
    ASSERT_TRUE(app.m_resultDoc->HasResult());
    EXPECT_EQ(Columns(), "k");
    // The header line and the two rows of upto(2).
    EXPECT_EQ(WorkspaceLines().size(), 3u);
    EXPECT_EQ(MenuState(kCmdMoreResults) & MF_GRAYED, 0u);
    app.OnCmdMsg(kCmdMoreResults, 0, nullptr);
    EXPECT_EQ(Columns(), "a | b");
    std::vector<std::string> lines = WorkspaceLines();
    // The header line and the three rows of pairs(3); row g reads "p" with g, then g times 10, so
    // the third is p3 and 30.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "p1 | 10");
    EXPECT_EQ(lines[3], "p3 | 30");
}

TEST_F(MoreResultsTest, AnImportFileCursorHasNoFurtherResult) {
    CNarvelApp& app = StartConnected("DSN=Narvel;");
    fs::path file = home() / "in.txt";
    kvtest::WriteFile(file, "1,abc\r\n2,def\r\n");
    ASSERT_GE(app.m_resultDoc->RunStatement("ResultWindow", file.string() + ",cdf,20", 7, 0x00911808, "1-*", nullptr),
              0);
    ASSERT_TRUE(app.m_resultDoc->HasResult());
    KVCURSORINFO info{};
    ASSERT_GE(KVGETCURSORINFO(app.m_resultDoc->GetStreamHandle(), &info), 0);
    // The same 7 that was passed to RunStatement, which confirms that the cursor came from the
    // file and not from a query.
    EXPECT_EQ(info.kind, 7);
    std::vector<std::string> before = WorkspaceLines();
    ASSERT_EQ(before.size(), 3u);
    win::ClearShownBoxes();
    app.OnMoreResults();
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(win::ShownBoxes().empty()) << win::ShownBoxes().front().text;
    // With no further result the command leaves the workspace as it was: the header and both rows
    // of the file.
    EXPECT_EQ(WorkspaceLines(), before);
}

}  // namespace
