// The File menu's transfers and the transfer with its status window, played
// as a user would on SQLite and PostgreSQL: the commands' modes, the
// workspace imports, the Export Definition and status windows, the error
// file of refused rows, aborting, long values and copies between sources.
// Tables are read back through a second connection, files byte by byte or
// by readers of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "kvutl/impexp.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "transfer.h"
#include "win/commdlg.h"
#include "win/kernel.h"
#include "win/menus.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

// A program whose engine only records how the commands call it.
class RecordingEngineApp : public CNarvelApp {
public:
    // The file and table names are kept as flags for given or not given, so a record does not
    // depend on the caller's pointers after the call.
    struct Call {
        int16_t mode;
        std::string source, target;
        int32_t workspace;
        bool fileSpec, tableName;
        int16_t createTable, quiet;
        bool exportAttached;
    };
    int16_t RunImportExport(int16_t mode, const std::string& sourceDatabase, const std::string& targetDatabase,
                            int32_t workspaceStream, const char* fileSpec, const char* tableName, int16_t createTable,
                            int16_t quiet, CTransferParams*) override {
        // Whether the other data source is attached has to be looked up during the call, because
        // the commands detach it again as soon as the engine returns.
        intptr_t h = 0;
        bool attached = KVGETHANDLE(GetRuntimeAppHandle(), kExportSource, &h, kDbHandleConnection) >= 0;
        calls.push_back({mode, sourceDatabase, targetDatabase, workspaceStream, fileSpec != nullptr,
                         tableName != nullptr, createTable, quiet, attached});
        return result;
    }
    std::vector<Call> calls;
    // What the engine reports to the command: -1 plays a failed run, and a test sets 1 to play one
    // that went through.
    int16_t result = -1;
};

// Binary mode keeps CR LF as written, which the tests compare. A file that cannot be opened gives
// an empty string, so a missing file shows up as a failed comparison.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a command line and gives what it wrote.
std::string Output(const std::string& command) {
    // Takes standard output alone and does not look at the exit status. A command that fails
    // therefore shows as missing text, which the caller has to check.
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        pclose(f);
    }
    return out;
}

// Reads a control by its id; a text longer than 255 characters comes back cut.
std::string Text(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}
std::string Caption(HWND window) {
    char text[128] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}
// Entries come in the order of the list box and with their tabs, so a test can compare the whole
// list at once, bindings such as "id\t - id" included.
std::vector<std::string> ListEntries(HWND dialog, int id) {
    std::vector<std::string> out;
    auto n = static_cast<int>(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[260] = {};
        SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}
std::vector<std::string> ComboEntries(HWND dialog, int id) {
    std::vector<std::string> out;
    auto n = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[260] = {};
        SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}
// CB_GETCURSEL answers -1 when nothing is chosen. That becomes an empty string, which differs from
// the table names the tests expect.
std::string ComboSelection(HWND dialog, int id) {
    auto at = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0));
    if (at < 0) return "";
    char text[260] = {};
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

// What the status window showed when the transfer's loop first looked
// at its messages: a timer that fires at once stands in for a user who
// looks, and may also press Cancel.
struct StatusWatch {
    // A timer callback gets no pointer of its own, so Fire finds its watch through this one
    // static. It follows that one watch at a time can be armed.
    static StatusWatch*& Current() {
        static StatusWatch* watch = nullptr;
        return watch;
    }
    // Set before the run to make Fire press Cancel once it has read the window.
    bool pressCancel = false;
    std::string caption, what, recordsLabel, errorFile;
    bool seen = false;
    UINT timer = 0;
    // Runs from the message loop as long as the timer lives. It returns early until a window
    // titled "Export Status" or "Import Status" exists, then stops the timer, copies the texts
    // into the watch and, if asked, presses Cancel.
    static void Fire(HWND, UINT, UINT id, DWORD) {
        StatusWatch* w = Current();
        HWND status = FindWindow(nullptr, "Export Status");
        if (!status) status = FindWindow(nullptr, "Import Status");
        // The dialogs before the transfer let the timer wait.
        if (w && !status) return;
        // Stopped before the texts are read, so the window is looked at once. This line is also
        // reached when no watch is left, which ends a timer nobody waits for.
        KillTimer(0, id);
        if (!w) return;
        w->seen = true;
        w->caption = Caption(status);
        w->what = Text(status, kIdStatusWhat);
        w->errorFile = Text(status, kIdStatusErrorFile);
        // The label of the count is found by the start of its text while walking the child
        // windows, since no id is used for it here. If no child matches, recordsLabel stays empty
        // and the comparison in the test fails.
        for (HWND c = GetWindow(status, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            std::string t = Caption(c);
            if (t.rfind("Number of records", 0) == 0) w->recordsLabel = t;
        }
        // Posted and not sent, so this callback has returned before the dialog handles the Cancel
        // and asks its question.
        if (w->pressCancel) PostMessage(status, WM_COMMAND, IDCANCEL, MAKELONG(0, BN_CLICKED));
    }
    // The last step of a script: a pending timer keeps the player from
    // its idle turns, so the dialog's OK is posted here, and the timer
    // waits for the status window.
    void ArmAndConfirm(HWND dialog) {
        // Set before the timer starts, because Fire reads it at its first call.
        Current() = this;
        // A timer without a window gets its id from the system. The id is kept so that the
        // destructor can stop a timer that has not found a status window.
        timer = SetTimer(0, 0, 0, &StatusWatch::Fire);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    }
    // The watch lives on the test's stack. Stopping the timer and clearing the pointer keep a late
    // call of Fire from writing into a watch that is gone. Because of this a test must declare the
    // watch outside the run it observes.
    ~StatusWatch() {
        KillTimer(0, timer);
        Current() = nullptr;
    }
};

class TransferStatusTest : public narvel::test::NarvelAppFixture {
protected:
    void SetUp() override {
        NarvelAppFixture::SetUp();
        // ImportSettings gives a reference to settings that outlive a single run, such as the last
        // file type. Resetting them keeps one test's choice out of the next.
        ImportSettings() = ImportFileSettings{};
        // The error file's default name is in the current directory.
        previous_ = fs::current_path();
        // Relative names such as "good.ERR" and "QXIMPEXP.ERR" then land in the test's home
        // directory, where the tests look for them.
        fs::current_path(home());
    }
    // The base class is torn down while home is still the current directory, and the old directory
    // is restored after that.
    void TearDown() override {
        NarvelAppFixture::TearDown();
        fs::current_path(previous_);
    }
    // Puts a program of the chosen class into app_, which is how RecordingEngineApp takes the
    // place of the real one. The cast back is sound because the object was made as App a few lines
    // before. Boxes shown while connecting are cleared, so a test counts from zero.
    template <typename App = CNarvelApp>
    App& StartConnected(const std::string& connect) {
        app_ = std::make_unique<App>();
        EXPECT_TRUE(app_->InitInstance());
        win::test::PumpUntilIdle();
        ConnectWith(connect);
        EXPECT_TRUE(app_->IsConnected());
        win::ClearShownBoxes();
        return static_cast<App&>(*app_);
    }
    // Plays a menu command with its dialogs. The player has to run before the command is sent,
    // because SendMessage returns only after the command and its modal dialogs are over. Finish
    // then tells whether the whole script was played, so a dialog that did not come up fails the
    // test.
    void Command(UINT id, const std::function<void(kvtest::DialogPlayer&)>& script) {
        kvtest::DialogPlayer player;
        script(player);
        player.Start();
        SendMessage(app_->m_pMainWnd->m_hWnd, WM_COMMAND, id, 0);
        EXPECT_TRUE(player.Finish());
        win::test::PumpUntilIdle();
    }
    // The engine's run with the status transfer, its parameter block kept.
    int16_t Run(int16_t mode, const std::string& source, const std::string& target,
                const std::function<void(kvtest::DialogPlayer&)>& script, CTransferParams* params,
                int32_t workspace = -1) {
        // Like Command, but it calls the engine directly. This gives the test the return value
        // and, in params, the counts of records and errors.
        kvtest::DialogPlayer player;
        script(player);
        player.Start();
        // The file and table names are null, so they have to come from the dialogs that the script
        // plays.
        int16_t rc = app_->RunImportExport(mode, source, target, workspace, nullptr, nullptr, 0, 0, params);
        EXPECT_TRUE(player.Finish());
        win::test::PumpUntilIdle();
        return rc;
    }
    // Asks the run-time for the connection by name; a negative answer means that none is
    // registered. Tests use it to see that a command detached the other data source.
    static bool Attached(const char* name) {
        intptr_t h = 0;
        return KVGETHANDLE(GetRuntimeAppHandle(), name, &h, kDbHandleConnection) >= 0;
    }
    // The same lookup by name with another kind of handle. Tests expect false for the import
    // cursor and the export target once a run is over, whether it finished or was cancelled.
    static bool StreamLeft(const char* name) {
        intptr_t h = 0;
        return KVGETHANDLE(GetRuntimeAppHandle(), name, &h, 102) >= 0;
    }
    // Counts the message boxes since the last ClearShownBoxes and passes over recorded boxes of
    // another kind.
    int ErrorBoxes() {
        int n = 0;
        for (const auto& b : win::ShownBoxes())
            if (b.kind == "MessageBox") ++n;
        return n;
    }
    fs::path previous_;
};

// ---------------------------------------------------------------- commands

TEST_F(TransferStatusTest, CommandsCallTheEngineWithTheirModes) {
    kvtest::SqliteDb db, other("other.db");
    auto& app = StartConnected<RecordingEngineApp>(db.ConnectString());
    // Transfers with files name the connected database as both source and target, so its name is
    // needed for the table below.
    const std::string current = app.m_appObject.database.GetName();
    struct Case {
        UINT id;
        int16_t mode;
        std::string source, target;
        bool workspace;
    };
    // One row for each command. The ODBC imports name kExportSource as the source and the ODBC
    // exports name it as the target. The workspace flag is set for the exports from the workspace
    // alone: an import to the workspace passes -1, as it has no result to read from.
    const std::vector<Case> cases = {
        {kCmdImportTableOdbc, 1, kExportSource, current, false},
        {kCmdImportTableFiles, 0, current, current, false},
        {kCmdImportWorkspaceOdbc, 9, kExportSource, current, false},
        {kCmdImportWorkspaceFiles, 8, current, current, false},
        {kCmdExportTableOdbc, 3, current, kExportSource, false},
        {kCmdExportTableCdf, 5, current, current, false},
        {kCmdExportTableDbase, 4, current, current, false},
        {kCmdExportTableSdf, 6, current, current, false},
        {kCmdExportTableLotus, 7, current, current, false},
        {kCmdExportWorkspaceOdbc, 10, current, kExportSource, true},
        {kCmdExportWorkspaceCdf, 12, current, current, true},
        {kCmdExportWorkspaceDbase, 11, current, current, true},
        {kCmdExportWorkspaceSdf, 13, current, current, true},
        {kCmdExportWorkspaceLotus, 14, current, current, true},
    };
    // The workspace commands need a result there.
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (a INTEGER)");
        c.Exec("INSERT INTO t VALUES (1)");
    }
    ASSERT_GE(app.m_resultDoc->RunStatement("ResultWindow", "SELECT * FROM t", 4, 0x00911808, "1-*", nullptr), 0);
    // Taken after the statement has run, so that it is the handle of the result the exports must
    // hand over.
    int32_t workspace = static_cast<int32_t>(app.m_resultDoc->GetStreamHandle());
    for (const Case& c : cases) {
        // Cleared for each command, so that a size of one proves a single call.
        app.calls.clear();
        bool odbcImport = c.id == kCmdImportTableOdbc || c.id == kCmdImportWorkspaceOdbc;
        // The two ODBC imports ask for their data source before the engine is called, so the
        // answer has to be waiting. The ODBC exports reach the engine with nothing attached yet.
        if (odbcImport) win::QueueAnswer(IDOK, other.ConnectString());
        SendMessage(app.m_pMainWnd->m_hWnd, WM_COMMAND, c.id, 0);
        ASSERT_EQ(app.calls.size(), 1u) << c.id;
        const auto& call = app.calls[0];
        EXPECT_EQ(call.mode, c.mode) << c.id;
        EXPECT_EQ(call.source, c.source) << c.id;
        EXPECT_EQ(call.target, c.target) << c.id;
        // An export from the workspace must carry the stream of the result; the other commands
        // pass -1.
        EXPECT_EQ(call.workspace, c.workspace ? workspace : -1) << c.id;
        // The menu commands leave these choices to the engine's dialogs: no file, no table, no
        // creating and no quiet run.
        EXPECT_FALSE(call.fileSpec || call.tableName || call.createTable || call.quiet) << c.id;
        // The ODBC imports attach the source before the run and detach it
        // after (the engine here failed).
        EXPECT_EQ(call.exportAttached, odbcImport) << c.id;
        EXPECT_FALSE(Attached(kExportSource)) << c.id;
    }
    // A data source that is not chosen ends the command before the engine.
    app.calls.clear();
    // Cancel in the choice of the data source: the engine is not reached and nothing is left
    // attached.
    win::QueueAnswer(IDCANCEL);
    SendMessage(app.m_pMainWnd->m_hWnd, WM_COMMAND, kCmdImportTableOdbc, 0);
    EXPECT_TRUE(app.calls.empty());
    EXPECT_FALSE(Attached(kExportSource));
    // Import to Table from another source detaches it also after a run
    // that went through.
    app.result = 1;
    // With result set to 1 the detaching is checked on the path of success too; the loop above
    // covered the failed run.
    win::QueueAnswer(IDOK, other.ConnectString());
    SendMessage(app.m_pMainWnd->m_hWnd, WM_COMMAND, kCmdImportTableOdbc, 0);
    ASSERT_EQ(app.calls.size(), 1u);
    EXPECT_FALSE(Attached(kExportSource));
}

TEST_F(TransferStatusTest, ExportFromWorkspaceIsGreyedWithoutAResult) {
    kvtest::SqliteDb db;
    auto& app = StartConnected(db.ConnectString());
    HMENU bar = GetMenu(app.m_pMainWnd->m_hWnd);
    ASSERT_TRUE(bar);
    HMENU file = GetSubMenu(bar, 0);
    HMENU exportWorkspace = 0;
    int position = -1;
    // The popup is found by its caption, and its position is kept as well, because
    // WM_INITMENUPOPUP carries the position in the low word of lParam.
    for (int i = 0; i < GetMenuItemCount(file); ++i) {
        char text[64] = {};
        GetMenuString(file, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (std::string(text) == "&Export from WorkSpace") {
            exportWorkspace = GetSubMenu(file, i);
            position = i;
        }
    }
    ASSERT_TRUE(exportWorkspace);
    // Sends the message that Windows sends when a popup opens, so that the program sets its items
    // anew. Reading the state without it would show how the items stood at the last opening.
    auto greyed = [&](UINT id) {
        SendMessage(app.m_pMainWnd->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(exportWorkspace),
                    MAKELONG(position, 0));
        return (GetMenuState(exportWorkspace, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    for (UINT id : {kCmdExportWorkspaceOdbc, kCmdExportWorkspaceCdf, kCmdExportWorkspaceDbase, kCmdExportWorkspaceSdf,
                    kCmdExportWorkspaceLotus})
        EXPECT_TRUE(greyed(id)) << id;
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (a INTEGER)");
        c.Exec("INSERT INTO t VALUES (1)");
    }
    ASSERT_GE(app.m_resultDoc->RunStatement("ResultWindow", "SELECT * FROM t", 4, 0x00911808, "1-*", nullptr), 0);
    // Nothing was reopened by hand since the statement ran: the same five items must now be
    // enabled when the popup is initialised again.
    for (UINT id : {kCmdExportWorkspaceOdbc, kCmdExportWorkspaceCdf, kCmdExportWorkspaceDbase, kCmdExportWorkspaceSdf,
                    kCmdExportWorkspaceLotus})
        EXPECT_FALSE(greyed(id)) << id;
}

TEST_F(TransferStatusTest, ImportToWorkspaceFromADelimitedFileTouchesNoTable) {
    kvtest::SqliteDb db;
    auto& app = StartConnected(db.ConnectString());
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE keep (a INTEGER)");
    fs::path file = home() / "rows.txt";
    kvtest::WriteFile(file, "1,\"bolt\"\n2,\"nut\"\n");
    Command(kCmdImportWorkspaceFiles, [&](kvtest::DialogPlayer& p) { p.Type(kIdFileName, file.string()).Click(IDOK); });
    std::vector<std::string> lines = WorkspaceLines();
    // Three lines for two rows of the file: the first one is not compared, and the data starts at
    // index 1.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "1 | bolt");
    EXPECT_EQ(lines[2], "2 | nut");
    // The one entry is "keep", so the import made no table of its own, and the next check shows
    // that no row landed in "keep".
    EXPECT_EQ(check.Query("SELECT name FROM sqlite_master").size(), 1u);
    EXPECT_EQ(check.Query("SELECT * FROM keep").size(), 0u);
    EXPECT_FALSE(StreamLeft(kImportCursor));
    (void)app;
}

TEST_F(TransferStatusTest, AnOdbcImportIntoANewTableRefreshesTheDataObjectsList) {
    kvtest::SqliteDb db, other("other.db");
    {
        kvtest::OdbcConnection o(other.ConnectString());
        o.Exec("CREATE TABLE parts (id INTEGER, name VARCHAR(20))");
        o.Exec("INSERT INTO parts VALUES (1, 'bolt'), (2, 'nut')");
    }
    auto& app = StartConnected(db.ConnectString());
    // The first view of the data document is the list of data objects that the last check
    // searches.
    auto* view = dynamic_cast<CDataView*>(app.m_dataDoc->Views().front());
    ASSERT_TRUE(view);
    // Cancelled in Import from Table: nothing stays attached.
    win::QueueAnswer(IDOK, other.ConnectString());
    Command(kCmdImportTableOdbc, [](kvtest::DialogPlayer& p) { p.Click(IDCANCEL); });
    EXPECT_FALSE(Attached(kExportSource));
    EXPECT_FALSE(StreamLeft(kImportCursor));

    win::QueueAnswer(IDOK, other.ConnectString());
    Command(kCmdImportTableOdbc, [](kvtest::DialogPlayer& p) {
        // Create followed by OK in the table list leads to a dialog for the new name. It proposes
        // the source's name, "parts", and the script types "copied" over it.
        p.Choose(kIdTableList, "parts").Click(kIdTableCreate).Click(IDOK);
        p.Do([](HWND d) { EXPECT_EQ(Text(d, kIdNewTableName), "parts"); });
        p.Type(kIdNewTableName, "copied").Click(IDOK);
        // The new table must already be chosen here, since the script goes straight on to Add All
        // without choosing one.
        p.Do([](HWND d) {
            EXPECT_EQ(Caption(d), "Import Definition");
            EXPECT_EQ(ComboSelection(d, kIdExpTableCombo), "copied");
        });
        p.Click(kIdExpAddAll).Click(IDOK);
    });
    EXPECT_FALSE(Attached(kExportSource));
    EXPECT_FALSE(StreamLeft(kImportCursor));
    EXPECT_FALSE(StreamLeft(kExportTarget));
    kvtest::OdbcConnection check(db.ConnectString());
    std::vector<kvtest::Row> rows = check.Query("SELECT id, name FROM copied ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][1], "nut");
    // FindStringExact gives an index from 0, or a negative value when the entry is missing. The
    // program was not reconnected in between, so the import itself must have refreshed the list.
    EXPECT_GE(view->m_objects.FindStringExact(-1, "copied"), 0);
}

// ---------------------------------------------------------------- transfers

// A delimited file into `table` through the Import Definition dialog,
// bound by place.
std::function<void(kvtest::DialogPlayer&)> ImportFileInto(const fs::path& file, const std::string& table,
                                                          StatusWatch* watch = nullptr) {
    // The returned script is played after this function has ended, so it captures copies of the
    // path and the table name. The watch is captured as a pointer and must outlive the run.
    return [=](kvtest::DialogPlayer& p) {
        p.Type(kIdFileName, file.string()).Click(IDOK);
        p.Choose(kIdExpTableCombo, table).Click(kIdExpAddAll);
        if (watch)
            p.Do([watch](HWND d) { watch->ArmAndConfirm(d); });
        else
            p.Click(IDOK);
    };
}

class TransferRunTest : public TransferStatusTest {
protected:
    // Shared by the SQLite and PostgreSQL tests. It first runs an import without trouble, to see
    // the status window and that no error file appears, and then one with clashing keys, to see
    // that refused rows are counted, logged and skipped while the rest are stored.
    void RefusedRowsGoToTheErrorFile(const std::string& connect) {
        StartConnected(connect);
        kvtest::OdbcConnection check(connect);
        check.Exec("CREATE TABLE stock (id INTEGER PRIMARY KEY, name CHAR(8), qty INTEGER)");
        check.Exec("CREATE TABLE clean (id INTEGER, name VARCHAR(8))");
        // This row takes key 2 in advance, so both rows with id 2 in the second file must be
        // refused.
        check.Exec("INSERT INTO stock VALUES (2, 'old', 0)");
        // A clean run writes no error file.
        fs::path good = home() / "good.txt";
        kvtest::WriteFile(good, "1,\"a\"\n2,\"b\"\n");
        CTransferParams p;
        StatusWatch watch;
        EXPECT_EQ(Run(kModeImportFile, "Database", "Database", ImportFileInto(good, "clean", &watch), &p), 1);
        EXPECT_EQ(p.records, 2);
        EXPECT_EQ(p.errors, 0);
        // The error file of an import takes its name from the imported file, "good.txt" giving
        // "good.ERR". The status window names it even when no row fails, so the file itself has to
        // be looked for.
        EXPECT_FALSE(fs::exists(home() / "good.ERR"));
        EXPECT_TRUE(watch.seen);
        EXPECT_EQ(watch.caption, "Import Status");
        EXPECT_EQ(watch.what, "Importing to Table  'clean'");
        EXPECT_EQ(watch.recordsLabel, "Number of records Imported :");
        EXPECT_EQ(watch.errorFile, "Errors in file  'good.ERR'");
        EXPECT_EQ(check.Query("SELECT * FROM clean").size(), 2u);

        // Two rows clash with the key: counted, logged, the others stored.
        fs::path rows = home() / "rows.txt";
        // Of the four rows, ids 1 and 3 go in and the two with id 2 clash with the stored one.
        // That makes 2 records, 2 errors and, with the old row, 3 rows in the table.
        kvtest::WriteFile(rows, "1,\"bolt\",5\n2,\"nut\",7\n3,\"pin\",9\n2,\"dup\",1\n");
        win::ClearShownBoxes();
        CTransferParams q;
        EXPECT_EQ(Run(kModeImportFile, "Database", "Database", ImportFileInto(rows, "stock"), &q), 1);
        EXPECT_EQ(q.records, 2);
        EXPECT_EQ(q.errors, 2);
        // The run-time told of each refused row in its error box.
        EXPECT_EQ(ErrorBoxes(), 2);
        // The log holds the refused rows in the order of the file, quoted as before. Its lines end
        // in CR LF although those of the source end in LF.
        EXPECT_EQ(Bytes(home() / "rows.ERR"), "2,\"nut\",7\r\n2,\"dup\",1\r\n");
        std::vector<kvtest::Row> stored = check.Query("SELECT id, name, qty FROM stock ORDER BY id");
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[0][2], "5");
        // Compared by its first three letters, because PostgreSQL pads a CHAR(8) with blanks and
        // SQLite does not.
        EXPECT_EQ(stored[1][1].value_or("").substr(0, 3), "old");
        EXPECT_EQ(stored[2][2], "9");
        EXPECT_FALSE(StreamLeft(kExportTarget));
        EXPECT_FALSE(StreamLeft(kImportCursor));
    }
};

TEST_F(TransferRunTest, RefusedRowsGoToTheErrorFileOnSqlite) {
    kvtest::SqliteDb db;
    RefusedRowsGoToTheErrorFile(db.ConnectString());
}

TEST_F(TransferRunTest, RefusedRowsGoToTheErrorFileOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    RefusedRowsGoToTheErrorFile(db.ConnectString());
}

// A file damaged part way: the rows before the damage are imported and
// counted, and the failed read is told in the run-time's error box rather
// than passing for the end of the file.
TEST_F(TransferRunTest, ADamagedFileIsToldAndTheRowsBeforeItStay) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE clean (id INTEGER, name VARCHAR(40))");
    fs::path damaged = home() / "damaged.txt";
    // The quote opened in the second row is not closed on its line; the next quote comes right
    // before the c of the third. Only the first row can therefore be read whole.
    kvtest::WriteFile(damaged, "1,\"a\"\n2,\"left open\n3,\"c\n");
    win::ClearShownBoxes();
    CTransferParams p;
    // The run still returns 1. The damage shows in the count of 1 and in the single error box.
    EXPECT_EQ(Run(kModeImportFile, "Database", "Database", ImportFileInto(damaged, "clean"), &p), 1);
    EXPECT_EQ(p.records, 1);
    ASSERT_EQ(ErrorBoxes(), 1);
    for (const auto& b : win::ShownBoxes()) {
        if (b.kind != "MessageBox") continue;
        EXPECT_EQ(b.text.rfind("Error No -12500 - Import Export Error", 0), 0u) << b.text;
    }
    std::vector<kvtest::Row> rows = check.Query("SELECT id, name FROM clean ORDER BY id");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "a");
    // The failed read must not skip the cleaning up: both streams have to be gone as after a good
    // run.
    EXPECT_FALSE(StreamLeft(kExportTarget));
    EXPECT_FALSE(StreamLeft(kImportCursor));
}

// An export of the table `table` to a file: Export from Table, the save
// dialog (with another file type when given), Add All.
std::function<void(kvtest::DialogPlayer&)> ExportTableTo(const std::string& table, const fs::path& file,
                                                         const std::string& fileType = "",
                                                         StatusWatch* watch = nullptr) {
    // Plays three dialogs in the order the program shows them: the table list, the save dialog and
    // the Export Definition. As in ImportFileInto the strings are copied into the script. An empty
    // fileType leaves the type that the dialog opens with.
    return [=](kvtest::DialogPlayer& p) {
        p.Choose(kIdTableList, table).Click(IDOK);
        if (!fileType.empty()) p.Choose(kIdFileType, fileType);
        p.Type(kIdFileName, file.string()).Click(IDOK);
        p.Click(kIdExpAddAll);
        if (watch)
            p.Do([watch](HWND d) { watch->ArmAndConfirm(d); });
        else
            p.Click(IDOK);
    };
}

TEST_F(TransferRunTest, TheFileTypeOfTheSaveDialogDecidesTheFormat) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (id INTEGER, name VARCHAR(10), price DECIMAL(8,2))");
        // The quotes inside the second name make the writer escape them, which the check with the
        // csv reader relies on.
        c.Exec("INSERT INTO t VALUES (1, 'bolt', 1.5), (2, 'say \"hi\"', 20)");
    }
    // A CDF export as the command asks.
    fs::path cdf = home() / "t.txt";
    CTransferParams p;
    StatusWatch watch;
    EXPECT_EQ(Run(kModeExportCdf, "Database", "Database", ExportTableTo("t", cdf, "", &watch), &p), 1);
    EXPECT_EQ(p.records, 2);
    EXPECT_EQ(watch.caption, "Export Status");
    EXPECT_EQ(watch.what, "Exporting to File  't.txt'");
    EXPECT_EQ(watch.recordsLabel, "Number of records Exported :");
    // An export names a fixed error file, while an import derives the name from the file it reads.
    EXPECT_EQ(watch.errorFile, "Errors in file  'QXIMPEXP.ERR'");
    EXPECT_EQ(ImportSettings().filterIndex, kFormatCdf);
    // Read back by the delimited reader of Python's standard library.
    EXPECT_EQ(
        Output("/usr/bin/python3 -c \"import csv,sys; [print('|'.join(r)) for r in csv.reader(open(sys.argv[1]))]\" " +
               cdf.string()),
        "1|bolt|1.5\n2|say \"hi\"|20\n");
    // The same command with "Lotus Files (*.WK1)" chosen writes a WK1 file.
    fs::path wk1 = home() / "t.wk1";
    CTransferParams q;
    // The mode is still the one for a delimited file; the type picked in the save dialog overrides
    // it.
    EXPECT_EQ(Run(kModeExportCdf, "Database", "Database", ExportTableTo("t", wk1, "Lotus Files (*.WK1)"), &q), 1);
    EXPECT_EQ(q.records, 2);
    EXPECT_EQ(ImportSettings().filterIndex, kFormatWk1);
    fs::path csv = home() / "wk1.csv";
    // The file is turned into text by a separate program and then searched for its values. If that
    // program is missing or fails, csv is empty and the checks below fail.
    Output("ssconvert --import-type=Gnumeric_lotus:lotus " + wk1.string() + " " + csv.string() + " 2>/dev/null");
    std::string read = Bytes(csv);
    EXPECT_NE(read.find("bolt"), std::string::npos) << read;
    EXPECT_NE(read.find("1.5"), std::string::npos) << read;
    EXPECT_NE(read.find("hi"), std::string::npos) << read;
    // The import file dialog opens on dBASE after an export it cannot list.
    EXPECT_EQ(ImportSettings().filterIndex, 4);
    // Cancelled in the save dialog: the type left there is kept all the same.
    CTransferParams r;
    // A cancelled export returns 1 as a finished one does, so the return value does not tell the
    // two apart.
    EXPECT_EQ(Run(
                  kModeExportSdf, "Database", "Database",
                  [](kvtest::DialogPlayer& pl) {
                      pl.Choose(kIdTableList, "t").Click(IDOK);
                      pl.Choose(kIdFileType, "DBase-3 Files (*.DBF)").Click(IDCANCEL);
                  },
                  &r),
              1);
    EXPECT_EQ(ImportSettings().filterIndex, kFormatDbase);
    EXPECT_FALSE(StreamLeft(kExportTarget));
}

// A table's dates go into a dBASE table as the dates they are, and come
// back into another table the same.
TEST_F(TransferRunTest, DatesGoOutToDbaseAndComeBackAsTheyAre) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    kvtest::OdbcConnection check(db.ConnectString());
    check.Exec("CREATE TABLE sent (id INTEGER, day DATE)");
    check.Exec("INSERT INTO sent VALUES (1, '1999-12-31'), (2, '2026-02-28'), (3, NULL)");
    check.Exec("CREATE TABLE back (id INTEGER, day DATE)");
    fs::path dbf = home() / "sent.dbf";
    CTransferParams p;
    EXPECT_EQ(Run(kModeExportDbase, "Database", "Database", ExportTableTo("sent", dbf), &p), 1);
    EXPECT_EQ(p.records, 3);
    // A dBASE date field holds eight digits, year, month and day, so the dates can be looked for
    // in the raw bytes of the file.
    std::string table = Bytes(home() / "sent.dbf");
    EXPECT_NE(table.find("19991231"), std::string::npos);
    EXPECT_NE(table.find("20260228"), std::string::npos);
    CTransferParams q;
    EXPECT_EQ(Run(
                  kModeImportFile, "Database", "Database",
                  [&](kvtest::DialogPlayer& pl) {
                      pl.Choose(kIdFileType, "DBase-3 Files (*.DBF)");
                      pl.Type(kIdFileName, dbf.string()).Click(IDOK);
                      pl.Choose(kIdExpTableCombo, "back").Click(kIdExpAddAll).Click(IDOK);
                  },
                  &q),
              1);
    EXPECT_EQ(q.records, 3);
    std::vector<kvtest::Row> rows = check.Query("SELECT id, day FROM back ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "1999-12-31");
    EXPECT_EQ(rows[1][1], "2026-02-28");
    // The empty date must come back as NULL and not as some date.
    EXPECT_FALSE(rows[2][1].has_value());
}

// Dates of every century, a timestamp with seconds and a NULL, carried by
// the transfers while the display format keeps two digits of the year: out
// to another database's table, to dBASE and back, to a fixed-width file.
class TransferDatesTest : public TransferRunTest {
protected:
    // Shared by both databases. The owner is put before table names in the table lists: it stays
    // empty for SQLite and is "public." for PostgreSQL.
    void DatesKeepTheirCentury(const std::string& main, const std::string& other, const std::string& owner = "");
};

void TransferDatesTest::DatesKeepTheirCentury(const std::string& main, const std::string& other,
                                              const std::string& owner) {
    // With this format 1850 and 1950 both end in "/50", so a transfer that passed dates along as
    // displayed text would lose the century, and the comparisons below would show it.
    ASSERT_EQ(KVSETDATEFORMAT(KVGETAPPHAND(), "Database", "%m/%d/%y", nullptr), 0);
    // The dates lie on both sides of 1930 and of 2030, along with one far below and one above, so
    // a rule that guesses the century from two digits fails on some of them.
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"1850-06-01", "1850-06-01 13:45:59"}, {"1929-12-31", "1929-12-31 23:59:58"},
        {"1930-01-01", "1930-01-01 00:00:01"}, {"2029-12-31", "2029-12-31 12:00:00"},
        {"2030-01-01", "2030-01-01 06:07:08"}, {"2100-02-28", "2100-02-28 23:59:59"}};
    {
        // Set up and closed, so that the manager finds it all committed.
        kvtest::OdbcConnection check(main);
        kvtest::OdbcConnection far(other);
        check.Exec("CREATE TABLE sent (id INTEGER, day DATE, at TIMESTAMP)");
        // dBASE has no timestamps: its round trip carries the dates.
        check.Exec("CREATE TABLE days (id INTEGER, day DATE)");
        check.Exec("CREATE TABLE back (id INTEGER, day DATE)");
        far.Exec("CREATE TABLE copied (id INTEGER, day DATE, at TIMESTAMP)");
        // Ids run from 1 to 6 in the order of the list. The row with the NULLs follows as 7, which
        // is why each count below is 7.
        for (size_t i = 0; i < sent.size(); ++i) {
            check.Exec("INSERT INTO sent VALUES (" + std::to_string(i + 1) + ", '" + sent[i].first + "', '" +
                       sent[i].second + "')");
        }
        check.Exec("INSERT INTO sent VALUES (7, NULL, NULL)");
        check.Exec("INSERT INTO days SELECT id, day FROM sent");
    }
    kvtest::OdbcConnection check(main);
    kvtest::OdbcConnection far(other);
    // Reads a table back in order of id and compares it with the list: row i with entry i, and one
    // more row at the end that must be NULL. An ASSERT in here leaves the lambda alone, so the
    // later transfers still run.
    auto expect = [&](kvtest::OdbcConnection& c, const std::string& table, bool times) {
        std::vector<kvtest::Row> rows =
            c.Query("SELECT id, day" + std::string(times ? ", at" : "") + " FROM " + table + " ORDER BY id");
        ASSERT_EQ(rows.size(), sent.size() + 1) << table;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(rows[i][1].value_or(""), sent[i].first) << table;
            if (times) {
                // The first 19 characters are the date and the time to the second, as in
                // "1850-06-01 13:45:59". A fraction that a driver adds is left out of the
                // comparison.
                EXPECT_EQ(rows[i][2].value_or("").substr(0, 19), sent[i].second) << table;
            }
        }
        EXPECT_FALSE(rows[sent.size()][1].has_value()) << table;
        if (times) {
            EXPECT_FALSE(rows[sent.size()][2].has_value()) << table;
        }
    };

    // Export from Table into another data source's table.
    win::QueueAnswer(IDOK, other);
    CTransferParams p;
    EXPECT_EQ(Run(
                  kModeExportTable, "Database", "Database",
                  [&](kvtest::DialogPlayer& pl) {
                      // The first list is that of the source and the second that of the target,
                      // both with the owner before the name.
                      pl.Choose(kIdTableList, owner + "sent").Click(IDOK);
                      pl.Choose(kIdTableList, owner + "copied").Click(IDOK);
                      pl.Click(kIdExpAddAll).Click(IDOK);
                  },
                  &p),
              1);
    EXPECT_EQ(p.records, 7);
    expect(far, "copied", true);

    // Out to dBASE, whose dates keep four digits of the year, and back.
    fs::path dbf = home() / "sent.dbf";
    CTransferParams q;
    EXPECT_EQ(Run(kModeExportDbase, "Database", "Database", ExportTableTo(owner + "days", dbf), &q), 1);
    EXPECT_EQ(q.records, 7);
    std::string table = Bytes(dbf);
    // The same six days as eight digits each, with the century written out.
    for (const char* day : {"18500601", "19291231", "19300101", "20291231", "20300101", "21000228"}) {
        EXPECT_NE(table.find(day), std::string::npos) << day;
    }
    CTransferParams r;
    EXPECT_EQ(Run(
                  kModeImportFile, "Database", "Database",
                  [&](kvtest::DialogPlayer& pl) {
                      pl.Choose(kIdFileType, "DBase-3 Files (*.DBF)");
                      pl.Type(kIdFileName, dbf.string()).Click(IDOK);
                      // The tables of one owner are listed by their bare names.
                      pl.Choose(kIdExpTableCombo, "back").Click(kIdExpAddAll).Click(IDOK);
                  },
                  &r),
              1);
    EXPECT_EQ(r.records, 7);
    expect(check, "back", false);

    // A fixed-width file writes its dates with the whole year.
    fs::path sdf = home() / "sent.sdf";
    CTransferParams s;
    EXPECT_EQ(Run(kModeExportSdf, "Database", "Database", ExportTableTo(owner + "sent", sdf), &s), 1);
    std::string lines = Bytes(sdf);
    for (const auto& [day, at] : sent) {
        std::string slashed = day;
        // Turns "1850-06-01" into "1850/06/01", the form in the fixed-width file. Positions 4 and
        // 7 are those of the two dashes.
        slashed[4] = slashed[7] = '/';
        EXPECT_NE(lines.find(slashed), std::string::npos) << slashed << "\n" << lines;
    }
}

TEST_F(TransferDatesTest, OfEveryCenturyKeepItThroughTheTransfers) {
    kvtest::SqliteDb db, other("other.db");
    StartConnected(db.ConnectString());
    DatesKeepTheirCentury(db.ConnectString(), other.ConnectString());
}

TEST_F(TransferDatesTest, OfEveryCenturyKeepItThroughTheTransfersOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db, other;
    StartConnected(db.ConnectString());
    DatesKeepTheirCentury(db.ConnectString(), other.ConnectString(), "public.");
}

TEST_F(TransferRunTest, AbortAnsweredYesEndsAfterTheCurrentRowAndNoGoesOn) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (id INTEGER)");
        c.Exec("INSERT INTO t VALUES (1), (2), (3), (4), (5)");
    }
    // The same export runs twice with a Cancel pressed in the status window. The question is
    // answered No first and then Yes, into two separate files.
    for (int answer : {IDNO, IDYES}) {
        fs::path out = home() / (answer == IDYES ? "yes.txt" : "no.txt");
        win::ClearShownBoxes();
        // The answer has to wait before the run starts, as the question comes up in the middle of
        // it.
        win::QueueAnswer(answer);
        StatusWatch watch;
        watch.pressCancel = true;
        CTransferParams p;
        EXPECT_EQ(Run(kModeExportCdf, "Database", "Database", ExportTableTo("t", out, "", &watch), &p), 1);
        ASSERT_TRUE(watch.seen);
        ASSERT_FALSE(win::ShownBoxes().empty());
        EXPECT_EQ(win::ShownBoxes().back().text, "Are you sure you want to Abort ?");
        EXPECT_EQ(win::ShownBoxes().back().caption, "Export");
        // The mask picks the buttons and the question icon out of the style, so other bits that
        // may be set do not matter.
        EXPECT_EQ(win::ShownBoxes().back().style & (MB_YESNO | MB_ICONQUESTION), UINT{MB_YESNO | MB_ICONQUESTION});
        if (answer == IDYES) {
            // After Yes the row in hand is still finished: it is counted, and the file holds that
            // one complete line.
            EXPECT_EQ(p.records, 1);
            EXPECT_EQ(Bytes(out), "\"1\"\r\n");
        } else {
            // After No the transfer goes on as if Cancel had not been pressed, and all five rows
            // arrive.
            EXPECT_EQ(p.records, 5);
            EXPECT_EQ(Bytes(out), "\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n");
        }
        // The status window must be gone after either ending, or the next watch would find the old
        // one by its title.
        EXPECT_FALSE(FindWindow(nullptr, "Export Status"));
    }
}

TEST_F(TransferRunTest, ALongValueIsCarriedWholeOrRefusedNeverCut) {
    kvtest::SqliteDb db, other("other.db");
    StartConnected(db.ConnectString());
    std::string longNote(10000, 'x');
    // Puts a letter at every 97th place, running through the alphabet: a at 0, b at 97, c at 194.
    // A value of the right length but with a piece missing or repeated would then not compare
    // equal.
    for (size_t i = 0; i < longNote.size(); i += 97) longNote[i] = static_cast<char>('a' + (i / 97) % 26);
    {
        kvtest::OdbcConnection c(db.ConnectString());
        // SQLite keeps what it is given: the second name is longer than
        // its column says.
        c.Exec("CREATE TABLE src (id INTEGER, name VARCHAR(5), note TEXT)");
        // Row 1 fails by its note of 10000 characters and row 2 by a name of 12 in a column of 5;
        // row 3 fits.
        c.Exec("INSERT INTO src VALUES (1, 'ok', '" + longNote + "'), (2, 'toolongvalue', 'n'), (3, 'fine', 'm')");
        kvtest::OdbcConnection o(other.ConnectString());
        // The target's name column has room for "toolongvalue", so the refusal of row 2 comes from
        // reading the source and not from storing.
        o.Exec("CREATE TABLE dst (id INTEGER, name VARCHAR(20), note TEXT)");
    }
    // From a data source whose cursor reads the start of a long value and
    // of a value longer than its column: both rows are refused.
    win::QueueAnswer(IDOK, other.ConnectString());
    CTransferParams p;
    EXPECT_EQ(Run(
                  kModeExportTable, "Database", "Database",
                  [](kvtest::DialogPlayer& pl) {
                      pl.Choose(kIdTableList, "src").Click(IDOK);
                      pl.Choose(kIdTableList, "dst").Click(IDOK);
                      pl.Do([](HWND d) {
                          EXPECT_EQ(Caption(d), "Export Definition");
                          EXPECT_EQ(ComboSelection(d, kIdExpTableCombo), "dst");
                      });
                      pl.Click(kIdExpAddAll).Click(IDOK);
                  },
                  &p),
              1);
    EXPECT_EQ(p.records, 1);
    // Two errors and one stored row: a value that cannot be read whole costs its row and does not
    // arrive shortened.
    EXPECT_EQ(p.errors, 2);
    kvtest::OdbcConnection o(other.ConnectString());
    std::vector<kvtest::Row> rows = o.Query("SELECT id, name, note FROM dst ORDER BY id");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], "fine");
    std::string log = Bytes(home() / "QXIMPEXP.ERR");
    // The log begins with row 1 and its quoted note, and row 2 follows on a line of its own.
    EXPECT_EQ(log.rfind("1,\"ok\",\"", 0), 0u);
    EXPECT_NE(log.find("\r\n2,\""), std::string::npos);
    EXPECT_FALSE(Attached(kExportSource));

    // A dBASE memo is read whole: it reaches the table whole.
    fs::path dbf = home() / "memo.dbf";
    {
        ImpExpHandle h = 0;
        // Writes the test's dBASE file with the library itself: the columns are described first,
        // then each value is put, the record is written, and closing ends the file.
        ASSERT_EQ(CEXP_OPEN(dbf.c_str(), &h, IMPEXP_DBF, nullptr), 0);
        ASSERT_EQ(CEXP_DESCRIBECOL(h, 1, "ID", "", IMP_SQL_NUMERIC, 6, 0, 1), 0);
        ASSERT_EQ(CEXP_DESCRIBECOL(h, 2, "NOTE", "", IMP_SQL_VARCHAR, 10, 0, 1), 0);
        ASSERT_EQ(CEXP_PUTDATA(h, 1, const_cast<char*>("7"), 1, 0, 0), 0);
        // The length is passed in 16 bits; 10000 fits, while a longer test value would have to
        // stay under 65536.
        ASSERT_EQ(CEXP_PUTDATA(h, 2, longNote.data(), static_cast<uint16_t>(longNote.size()), 0, 0), 0);
        ASSERT_EQ(CEXP_WRITE(h), 0);
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
    kvtest::OdbcConnection(db.ConnectString()).Exec("CREATE TABLE memo (id INTEGER, note TEXT)");
    CTransferParams q;
    EXPECT_EQ(Run(
                  kModeImportFile, "Database", "Database",
                  [&](kvtest::DialogPlayer& pl) {
                      pl.Choose(kIdFileType, "DBase-3 Files (*.DBF)").Type(kIdFileName, dbf.string()).Click(IDOK);
                      pl.Choose(kIdExpTableCombo, "memo").Click(kIdExpAddAll).Click(IDOK);
                  },
                  &q),
              1);
    EXPECT_EQ(q.records, 1);
    EXPECT_EQ(q.errors, 0);
    rows = kvtest::OdbcConnection(db.ConnectString()).Query("SELECT id, note FROM memo");
    ASSERT_EQ(rows.size(), 1u);
    // The length is checked first, so a cut value fails with two plain numbers.
    EXPECT_EQ(rows[0][1].value_or("").size(), longNote.size());
    // Compared inside EXPECT_TRUE, which does not print ten thousand characters when it fails.
    EXPECT_TRUE(rows[0][1] == longNote);
}

TEST_F(TransferRunTest, ASqliteTableIsCopiedIntoPostgreSqlWithCreateTable) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::SqliteDb db;
    kvtest::PgDatabase pg;
    StartConnected(db.ConnectString());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE parts (id INTEGER, name VARCHAR(20), price DECIMAL(10,2))");
        c.Exec("INSERT INTO parts VALUES (1, 'bolt', 0.25), (2, 'nut', 0.1), (3, NULL, 7)");
        kvtest::OdbcConnection o(pg.ConnectString());
        // This name is the first 32 characters of the new table's name. Looking a table up by its
        // first thirty characters, or by how it begins, could pick this one instead.
        o.Exec("CREATE TABLE parts_archive_of_the_last_year_a (id INTEGER)");
    }
    // A name longer than thirty characters, beside one it begins like.
    const std::string name = "parts_archive_of_the_last_year_and_more";
    win::QueueAnswer(IDOK, pg.ConnectString());
    Command(kCmdExportTableOdbc, [&](kvtest::DialogPlayer& pl) {
        pl.Choose(kIdTableList, "parts").Click(IDOK);
        // Create is pressed in the second table list, that of the target.
        pl.Click(kIdTableCreate).Click(IDOK);
        pl.Type(kIdNewTableName, name).Click(IDOK);
        pl.Do([&](HWND d) {
            EXPECT_EQ(ComboSelection(d, kIdExpTableCombo), name);
            // Both similar names must be listed apart, with the long one chosen and not cut.
            EXPECT_EQ(ComboEntries(d, kIdExpTableCombo).size(), 2u);
        });
        pl.Click(kIdExpAddAll);
        // All three columns have to be bound before OK, which shows that the dialog knows the
        // columns of the table just made.
        pl.Do([](HWND d) { EXPECT_EQ(ListEntries(d, kIdExpBound).size(), 3u); });
        pl.Click(IDOK);
    });
    EXPECT_FALSE(Attached(kExportSource));
    kvtest::OdbcConnection o(pg.ConnectString());
    std::vector<kvtest::Row> rows = o.Query("SELECT id, name, price FROM " + name + " ORDER BY id");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "bolt");
    // Compared as a number, because a DECIMAL(10,2) may come back as 0.10.
    EXPECT_EQ(std::stod(rows[1][2].value_or("0")), 0.1);
    EXPECT_FALSE(rows[2][1].has_value());
    // The table with the similar name must stay empty, which proves that the rows went by the full
    // name.
    EXPECT_EQ(o.Query("SELECT * FROM parts_archive_of_the_last_year_a").size(), 0u);
}

// ---------------------------------------------------------------- Export Definition

TEST(ExportNameTest, DbaseNamesAreTenLettersDigitsOrUnderscores) {
    // 0 means accepted and -1 refused. "ABCDEFGHIJ" with ten letters passes and one letter more
    // fails; a blank, a dollar sign and a dot fail as well. The empty name passes this check.
    const std::vector<std::pair<std::string, int16_t>> cases = {
        {"ORDNO", 0},     {"A_1", 0},     {"ABCDEFGHIJ", 0}, {"ABCDEFGHIJK", -1}, {"ORDER_NUMBER_2", -1},
        {"ORDER NO", -1}, {"PRICE$", -1}, {"", 0},           {"x.y", -1},         {"_", 0},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(IsValidExportName(name), expected) << name;
}

TEST_F(TransferRunTest, DbaseNewNamesAreCheckedAndFloatsGoOutAsFifteenEight) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE orders (ORDER_NUMBER_2 INTEGER, city VARCHAR(12), town VARCHAR(12), rate DOUBLE)");
        c.Exec("INSERT INTO orders VALUES (17, 'Leeds', 'Otley', 2.5), (18, 'York', 'Selby', 0.125)");
    }
    fs::path dbf = home() / "orders.dbf";
    // The counter may already stand above zero, so the checks below compare with this starting
    // value.
    int beeps = win::BeepCount();
    CTransferParams p;
    auto newName = [](HWND d) { return Text(d, kIdExpNewName); };
    EXPECT_EQ(Run(
                  kModeExportDbase, "Database", "Database",
                  [&](kvtest::DialogPlayer& pl) {
                      pl.Choose(kIdTableList, "orders").Click(IDOK);
                      pl.Type(kIdFileName, dbf.string()).Click(IDOK);
                      pl.Do([&](HWND d) {
                          EXPECT_EQ(Text(d, kIdExpSelectedLabel), "&Selected Column  (New Name)");
                          EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, kIdExpNewName)));
                          EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kIdFieldDelimiter)));
                          // With no column selected yet there is nothing to export, so OK stays
                          // disabled until the first Add.
                          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK)));
                      });
                      // The first column's proposal is its name cut to ten.
                      pl.Click(kIdExpAdd).Do([&](HWND d) {
                          // "ORDER_NUMBER_2" has 14 characters; its first ten are proposed.
                          EXPECT_EQ(newName(d), "ORDER_NUMB");
                          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
                      });
                      // Without a new name the source name is refused.
                      pl.Do([](HWND d) {
                          HWND edit = GetDlgItem(d, kIdExpNewName);
                          SetWindowText(edit, "");
                          // SetWindowText alone does not make the edit lose the focus, so the
                          // notice is sent by hand. The dialog takes the new name over when the
                          // edit is left.
                          SendMessage(d, WM_COMMAND, kIdExpNewName, MAKELONG(edit, EN_KILLFOCUS));
                      });
                      pl.Click(IDOK);
                      pl.Do([&](HWND d) {
                          EXPECT_EQ(ListEntries(d, kIdExpSelected), (std::vector<std::string>{"ORDER_NUMBER"}));
                          // One beep for the refused OK. The list can still be read, so the dialog
                          // has stayed open.
                          EXPECT_EQ(win::BeepCount(), beeps + 1);
                      });
                      // An invalid name typed is refused as the edit is left.
                      pl.Type(kIdExpNewName, "ORDER NO").Do([&](HWND) { EXPECT_EQ(win::BeepCount(), beeps + 2); });
                      // Replaces the refused name with a valid one, so that the next OK can fail
                      // for the clash of names alone.
                      pl.Type(kIdExpNewName, "ORDNO");
                      pl.Choose(kIdExpInput, "city").Click(kIdExpAdd);
                      pl.Choose(kIdExpInput, "town").Click(kIdExpAdd).Type(kIdExpNewName, "CITY");
                      // Names differing only in case are refused.
                      pl.Click(IDOK).Do([&](HWND d) {
                          // The third beep comes from "city" and "CITY", each valid on its own.
                          // The entries show the source column, a tab and the new name in
                          // brackets.
                          EXPECT_EQ(win::BeepCount(), beeps + 3);
                          EXPECT_EQ(
                              ListEntries(d, kIdExpSelected),
                              (std::vector<std::string>{"ORDER_NUMBER\t (ORDNO)", "city\t (city)", "town\t (CITY)"}));
                      });
                      // A name of its own ends the clash, and the final OK goes through.
                      pl.Type(kIdExpNewName, "TOWN");
                      pl.Choose(kIdExpInput, "rate").Click(kIdExpAdd);
                      pl.Click(IDOK);
                  },
                  &p),
              1);
    EXPECT_EQ(p.records, 2);
    // A separate dBASE reader prints the name, type, length and decimals of each field, and then
    // the rows, so the file is not judged by the library that wrote it.
    std::string read = Output(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "print(' '.join('%s:%s:%d:%d' % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))\n"
        "for r in t: print('|'.join(str(v) for v in r.values()))\" " +
        dbf.string());
    // The writer keeps names upper case and text columns as memos; a
    // double has 15 digits, 8 of them decimals.
    EXPECT_EQ(read, "ORDNO:N:10:0 CITY:M:10:0 TOWN:M:10:0 RATE:N:16:8\n17|Leeds|Otley|2.5\n18|York|Selby|0.125\n");
}

TEST_F(TransferRunTest, BindAllGoesByPlaceForADelimitedFileAndByNameOtherwise) {
    kvtest::SqliteDb db, other("other.db");
    StartConnected(db.ConnectString());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE a (p INTEGER)");
        c.Exec("CREATE TABLE b (x INTEGER, y VARCHAR(10))");
        c.Exec("CREATE TABLE src (id INTEGER, name VARCHAR(10), extra INTEGER)");
        c.Exec("INSERT INTO src VALUES (1, 'one', 9)");
        kvtest::OdbcConnection o(other.ConnectString());
        // The columns stand in another order than in src and NAME differs in case, so binding by
        // place would pair id with NAME.
        o.Exec("CREATE TABLE dst (NAME VARCHAR(10), other INTEGER, id INTEGER)");
    }
    fs::path file = home() / "two.txt";
    kvtest::WriteFile(file, "1,\"one\"\n");
    CTransferParams p;
    // By place; a change of table asks once, and Cancel keeps the table
    // and its bindings.
    EXPECT_EQ(Run(
                  kModeImportFile, "Database", "Database",
                  [&](kvtest::DialogPlayer& pl) {
                      pl.Type(kIdFileName, file.string()).Click(IDOK);
                      pl.Choose(kIdExpTableCombo, "b").Click(kIdExpAddAll);
                      pl.Do([](HWND d) {
                          EXPECT_EQ(ListEntries(d, kIdExpBound).size(), 2u);
                          // The part from the tab on is compared: the second column of the file is
                          // bound to the second of the table, "y". The name shown for the file's
                          // column is left open.
                          EXPECT_EQ(ListEntries(d, kIdExpBound)[1].substr(ListEntries(d, kIdExpBound)[1].find('\t')),
                                    "\t - y");
                      });
                      // Choosing another table while bindings exist brings up a question, which is
                      // answered with Cancel here. The combo box must then go back to "b" with
                      // both bindings in place.
                      pl.Choose(kIdExpTableCombo, "a").AnswerBox(IDCANCEL);
                      pl.Do([](HWND d) {
                          EXPECT_EQ(ComboSelection(d, kIdExpTableCombo), "b");
                          EXPECT_EQ(ListEntries(d, kIdExpBound).size(), 2u);
                      });
                      pl.Click(IDCANCEL);
                  },
                  &p),
              1);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, "All the Current Bindings will be lost");
    EXPECT_EQ(win::ShownBoxes().back().caption, "Export");
    // The dialog was cancelled, so not even the file's one row may have reached the table.
    EXPECT_EQ(kvtest::OdbcConnection(db.ConnectString()).Query("SELECT * FROM b").size(), 0u);
    EXPECT_FALSE(StreamLeft(kExportTarget));
    // By name, without regard to case; a column without its name stays unbound.
    win::QueueAnswer(IDOK, other.ConnectString());
    CTransferParams q;
    EXPECT_EQ(
        Run(
            kModeExportTable, "Database", "Database",
            [](kvtest::DialogPlayer& pl) {
                pl.Choose(kIdTableList, "src").Click(IDOK);
                pl.Choose(kIdTableList, "dst").Click(IDOK);
                pl.Click(kIdExpAddAll).Do([](HWND d) {
                    // The list follows the source's columns. "extra" finds no partner in dst and
                    // is missing from it.
                    EXPECT_EQ(ListEntries(d, kIdExpBound), (std::vector<std::string>{"id\t - id", "name\t - NAME"}));
                });
                pl.Click(IDOK);
            },
            &q),
        1);
    EXPECT_EQ(q.records, 1);
    std::vector<kvtest::Row> rows =
        kvtest::OdbcConnection(other.ConnectString()).Query("SELECT NAME, other, id FROM dst");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "one");
    // The unbound target column is left NULL.
    EXPECT_FALSE(rows[0][1].has_value());
    EXPECT_EQ(rows[0][2], "1");
}

TEST_F(TransferRunTest, ABitColumnWiderThanOneIsRefusedOutsideDelimitedFiles) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE flags (id INTEGER, mask BIT(8))");
        c.Exec("INSERT INTO flags VALUES (1, 5)");
    }
    // The three formats that are not delimited text share one expectation: the export is refused
    // and leaves nothing behind.
    for (int16_t mode : {kModeExportSdf, kModeExportDbase, kModeExportWk1}) {
        fs::path file = home() / ("flags" + std::to_string(mode));
        win::ClearShownBoxes();
        CTransferParams p;
        EXPECT_EQ(
            Run(
                mode, "Database", "Database",
                [&](kvtest::DialogPlayer& pl) {
                    pl.Choose(kIdTableList, "flags").Click(IDOK);
                    pl.Type(kIdFileName, file.string()).Click(IDOK);
                    // The title read after OK shows that the definition is still open. The script
                    // therefore has to cancel it, or the run would not end.
                    pl.Click(kIdExpAddAll).Click(IDOK).Do([](HWND d) { EXPECT_EQ(Caption(d), "Export Definition"); });
                    pl.Click(IDCANCEL);
                },
                &p),
            1);
        ASSERT_FALSE(win::ShownBoxes().empty()) << mode;
        EXPECT_EQ(win::ShownBoxes().back().text, "'Bit' DataType can't be exported");
        EXPECT_EQ(win::ShownBoxes().back().caption, "Orvanta - ZUB Export");
        EXPECT_EQ(p.records, 0);
        // A file name was already given in the save dialog, yet no file may exist after the
        // refusal.
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_FALSE(StreamLeft(kExportTarget));
}

// Dates and timestamps reach the program in the display form and come back
// from it so: a transfer carries them unchanged.
TEST_F(TransferRunTest, DatesAndTimesGoOutAsTheTableHoldsThem) {
    kvtest::SqliteDb db;
    StartConnected(db.ConnectString());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE d (id INTEGER, born DATE, at TIMESTAMP)");
        // Both years survive the two digits of the display form: 80 reads back as 1980 and 24 as
        // 2024. The second row carries NULLs through each of the transfers.
        c.Exec("INSERT INTO d VALUES (1, '1980-02-03', '2024-05-06 07:08:09'), (2, NULL, NULL)");
        c.Exec("CREATE TABLE copy (id INTEGER, born DATE, at TIMESTAMP)");
    }
    fs::path out = home() / "d.txt";
    CTransferParams p;
    EXPECT_EQ(Run(kModeExportCdf, "Database", "Database", ExportTableTo("d", out), &p), 1);
    EXPECT_EQ(p.records, 2);
    // A delimited file holds a date as the connection shows it, a dBASE
    // table in its own date field.
    EXPECT_EQ(Bytes(out), "\"1\",\"02/03/80\",\"05/06/24 07:08:09\"\r\n\"2\",\"\",\"\"\r\n");
    fs::path dbf = home() / "d.dbf";
    CTransferParams q;
    EXPECT_EQ(Run(kModeExportCdf, "Database", "Database", ExportTableTo("d", dbf, "DBase-3 Files (*.DBF)"), &q), 1);
    EXPECT_EQ(q.records, 2);
    // The same date is written here with its full year, "19800203", although the command asked for
    // a delimited file.
    EXPECT_NE(Bytes(dbf).find("19800203"), std::string::npos);
    // The delimited file reads back into a table as the dates it held.
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE back (id INTEGER, born DATE, at TIMESTAMP)");
    }
    CTransferParams r;
    // Cleared so that the check after the import can demand no box at all: a value the table
    // refused would have shown one.
    win::ClearShownBoxes();
    EXPECT_EQ(Run(
                  kModeImportFile, "Database", "Database",
                  [&](kvtest::DialogPlayer& pl) {
                      pl.Choose(kIdFileType, "ASCII Delimited (*.TXT)").Type(kIdFileName, out.string()).Click(IDOK);
                      pl.Choose(kIdExpTableCombo, "back").Click(kIdExpAddAll).Click(IDOK);
                  },
                  &r),
              1);
    EXPECT_EQ(r.records, 2);
    EXPECT_TRUE(win::ShownBoxes().empty());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        std::vector<kvtest::Row> back = c.Query("SELECT born, at FROM back ORDER BY id");
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0][0], "1980-02-03");
        EXPECT_EQ(back[0][1], "2024-05-06 07:08:09");
    }
    // A copy into a table keeps the values whole.
    win::QueueAnswer(IDOK, db.ConnectString());
    // The program's own database is chosen as the other data source, so the copy runs between two
    // connections to the same file.
    Command(kCmdExportTableOdbc, [&](kvtest::DialogPlayer& pl) {
        pl.Choose(kIdTableList, "d").Click(IDOK);
        pl.Choose(kIdTableList, "copy").Click(IDOK);
        pl.Click(kIdExpAddAll).Click(IDOK);
    });
    kvtest::OdbcConnection check(db.ConnectString());
    std::vector<kvtest::Row> rows = check.Query("SELECT id, born, at FROM copy ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "1980-02-03");
    EXPECT_EQ(rows[0][2], "2024-05-06 07:08:09");
}

}  // namespace

// The target table comes from the table list with its owner; the Export
// Definition lists one owner's tables by their bare names and must still
// preselect it, or Bind All has no columns to bind to.
TEST_F(TransferRunTest, AnOwnerQualifiedTargetIsPreselectedAndBoundOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db, other;
    StartConnected(db.ConnectString());
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE sent (id INTEGER, name VARCHAR(10))");
        c.Exec("INSERT INTO sent VALUES (1, 'bolt'), (2, 'nut')");
        kvtest::OdbcConnection o(other.ConnectString());
        o.Exec("CREATE TABLE copied (id INTEGER, name VARCHAR(10))");
        // Begins like the target's name, so a preselection by prefix could land on the wrong
        // table.
        o.Exec("CREATE TABLE copied_before (id INTEGER)");
    }
    // Runs the whole transfer once: it compares the combo box with the expected entries and
    // selection, then binds and copies. Each call adds two rows to public.copied.
    auto copy = [&](const std::vector<std::string>& entries, const std::string& preselected) {
        win::QueueAnswer(IDOK, other.ConnectString());
        CTransferParams p;
        EXPECT_EQ(Run(
                      kModeExportTable, "Database", "Database",
                      [&](kvtest::DialogPlayer& pl) {
                          pl.Choose(kIdTableList, "public.sent").Click(IDOK);
                          pl.Choose(kIdTableList, "public.copied").Click(IDOK);
                          pl.Do([&](HWND d) {
                              EXPECT_EQ(ComboEntries(d, kIdExpTableCombo), entries);
                              EXPECT_EQ(ComboSelection(d, kIdExpTableCombo), preselected);
                          });
                          pl.Click(kIdExpAddAll);
                          pl.Do([](HWND d) {
                              // Both columns bound by name prove that the dialog loaded the
                              // columns of the preselected table.
                              EXPECT_EQ(ListEntries(d, kIdExpBound),
                                        (std::vector<std::string>{"id\t - id", "name\t - name"}));
                          });
                          pl.Click(IDOK);
                      },
                      &p),
                  1);
        EXPECT_EQ(p.records, 2) << preselected;
    };
    // One owner: bare names.
    copy({"copied", "copied_before"}, "copied");
    // Two owners: every entry keeps its owner, the same table is chosen.
    kvtest::OdbcConnection o(other.ConnectString());
    o.Exec("CREATE SCHEMA arch");
    o.Exec("CREATE TABLE arch.copied (id INTEGER, name VARCHAR(10))");
    // With a second owner that has a table of the same name, the bare name "copied" would fit two
    // entries, so the owner has to decide.
    copy({"arch.copied", "public.copied", "public.copied_before"}, "public.copied");
    // Two runs of two rows each make four, all of them in the public table and none in the one of
    // the new owner.
    EXPECT_EQ(o.Query("SELECT count(*) FROM public.copied")[0][0], "4");
    EXPECT_EQ(o.Query("SELECT count(*) FROM arch.copied")[0][0], "0");
}
