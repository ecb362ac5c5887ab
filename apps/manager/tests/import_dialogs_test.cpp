// The import dialogs played as a user would: the import file dialog's
// source texts and its corrections, Import from Table on SQLite and
// PostgreSQL, the Table Name dialog, and every cancel of an engine run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "kvutl/impexp.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "transfer.h"
#include "win/kernel.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

// A program whose transfer with status window only records what it got.
class RecordingApp : public CNarvelApp {
public:
    // Holds the arguments of one recorded call. The recorder fills all four fields, so a -1 here
    // never stands for a value the engine passed unless the engine itself passed -1.
    struct Transfer {
        std::string target, database;
        int16_t format = -1, import = -1;
    };
    // Returning 0 lets the engine run finish as after a transfer; the runs below that reach it
    // come back with 1. Both window and run-time handles are ignored, and nothing is written
    // through the two int32_t pointers, so no rows move and the caller's counts stay as they were.
    int16_t RunTransferWithStatus(HWND, RtHandle, const std::string& target, const std::string& database,
                                  int16_t format, int32_t*, int32_t*, int16_t import) override {
        transfers.push_back({target, database, format, import});
        return 0;
    }
    // Calls are appended in order and not reset between runs. A test that makes several runs has
    // to clear the list before it counts entries or reads index 0 again.
    std::vector<Transfer> transfers;
};

// The buffer starts zeroed, so a control without text reads as an empty string. Text beyond 255
// characters is cut.
std::string Text(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }
// LB_GETTEXT takes no buffer size, so an entry must fit in 259 characters plus its terminator. If
// LB_GETCOUNT fails with -1, the loop does not run and the result is an empty list.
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

// The shared helpers fall into two groups: those that bring the program up, and Run with
// CursorLeft, which drive one engine run and look at what it left behind. The program must be
// started, and for Run also connected, before they are used.
class ImportDialogsTest : public narvel::test::NarvelAppFixture {
protected:
    void SetUp() override {
        NarvelAppFixture::SetUp();
        // The import settings outlive a dialog: the filter chosen last is where the next one
        // opens. The reset keeps one test's choice from deciding how the first dialog of another
        // test looks.
        ImportSettings() = ImportFileSettings{};
    }
    // The cast is valid because the object placed in app_ two lines earlier is a RecordingApp.
    // EXPECT is used because gtest's ASSERT macros return without a value, which a function
    // returning a reference cannot do.
    RecordingApp& StartProgram() {
        app_ = std::make_unique<RecordingApp>();
        EXPECT_TRUE(app_->InitInstance());
        win::test::PumpUntilIdle();
        return static_cast<RecordingApp&>(*app_);
    }
    RecordingApp& StartConnected(const std::string& connect) {
        StartProgram();
        ConnectWith(connect);
        EXPECT_TRUE(app_->IsConnected());
        // Boxes recorded while connecting are dropped here, so that whatever is recorded
        // afterwards belongs to the run under test.
        win::ClearShownBoxes();
        return static_cast<RecordingApp&>(*app_);
    }
    // The cursor is looked up by its name: a result of 0 or more means it still exists. The handle
    // itself is not used, and a failed lookup is the outcome the tests want after a run.
    bool CursorLeft() {
        intptr_t h = 0;
        return KVGETHANDLE(GetRuntimeAppHandle(), kImportCursor, &h, 102) >= 0;
    }
    fs::path Fixture(const std::string& name) {
        fs::path p = home() / name;
        // Names such as "imp.d/orders" need their directory first. The content is one delimited
        // row whatever the extension, so a .DBF made here serves tests of the file dialog but
        // cannot be read as dBASE.
        fs::create_directories(p.parent_path());
        kvtest::WriteFile(p, "1,\"a\"\n");
        return p;
    }
    // The engine run `mode` on the connected database with the scripted user.
    int16_t Run(int16_t mode, const std::function<void(kvtest::DialogPlayer&)>& script, CTransferParams* params) {
        kvtest::DialogPlayer player;
        // The steps are queued before the run begins, because RunImportExport comes back only when
        // its dialogs are done and the test cannot act in between. Finish then has to report true,
        // so a script whose dialogs never came fails the test even if the return code is right.
        script(player);
        player.Start();
        int16_t rc = app_->RunImportExport(mode, "Database", "Database", -1, nullptr, nullptr, 0, 0, params);
        EXPECT_TRUE(player.Finish());
        win::test::PumpUntilIdle();
        return rc;
    }
};

TEST_F(ImportDialogsTest, TheImportFileDialogWritesTheSourceText) {
    StartProgram();
    const std::string txt = "ASCII Delimited (*.TXT)", dbf = "DBase-3 Files (*.DBF)";
    // The specAfterPath field is what must follow the file's path in the source text, table is the
    // text handed back for the new table, and errorFile is relative to the home folder.
    struct Case {
        const char* name;
        std::string file;
        bool askTable;
        std::function<void(kvtest::DialogPlayer&, const std::string&)> script;
        std::string specAfterPath, table, errorFile;
    };
    const std::vector<Case> cases = {
        {"defaults", "parts.txt", true,
         [](kvtest::DialogPlayer& p, const std::string& f) { p.Type(kIdFileName, f).Click(IDOK); }, ",CDF,256,',\"'",
         "", "parts.ERR"},
        {"apostrophe delimiter", "parts.txt", true,
         [](kvtest::DialogPlayer& p, const std::string& f) {
             // The two delimiters stand side by side between apostrophes, and an apostrophe among
             // them is doubled. Here the field delimiter ' and the string delimiter " give '''"':
             // opening quote, doubled apostrophe, double quote, closing quote.
             p.Type(kIdFieldDelimiter, "'").Type(kIdFileName, f).Click(IDOK);
         },
         ",CDF,256,'''\"'", "", "parts.ERR"},
        {"apostrophe string delimiter and size", "parts.txt", true,
         [](kvtest::DialogPlayer& p, const std::string& f) {
             // The apostrophe is now the second delimiter, so the text ends in three of them: in
             // ';''' the first opens, the semicolon follows, the next two are one doubled
             // apostrophe and the last closes. The typed size 12 replaces 256.
             p.Type(kIdFieldDelimiter, ";").Type(kIdStringDelimiter, "'").Type(kIdMaxFieldSize, "12");
             p.Type(kIdFileName, f).Click(IDOK);
         },
         ",CDF,12,';'''", "", "parts.ERR"},
        {"dBASE with Create Table", "CUST.DBF", true,
         [dbf](kvtest::DialogPlayer& p, const std::string& f) {
             // The file type comes first because Create Table is disabled while the delimited
             // filter is chosen. With the box checked, the table text comes back as the error
             // file's name without its directory, CUST.ERR.
             p.Choose(kIdFileType, dbf).Click(kIdCreateTable).Type(kIdFileName, f).Click(IDOK);
         },
         ",DBASE3", "CUST.ERR", "CUST.ERR"},
        {"dBASE without Create Table", "CUST.DBF", true,
         [dbf](kvtest::DialogPlayer& p, const std::string& f) {
             p.Choose(kIdFileType, dbf).Type(kIdFileName, f).Click(IDOK);
         },
         ",DBASE3", "", "CUST.ERR"},
        {"Create Table checked, then back to delimited", "CUST.TXT", true,
         [txt, dbf](kvtest::DialogPlayer& p, const std::string& f) {
             // The check made under dBASE must not count once the filter is delimited again: the
             // table text is expected empty and the source carries the CDF description.
             p.Choose(kIdFileType, dbf).Click(kIdCreateTable).Choose(kIdFileType, txt);
             p.Type(kIdFileName, f).Click(IDOK);
         },
         ",CDF,256,',\"'", "", "CUST.ERR"},
        {"a directory with a dot, a file without extension", "imp.d/orders", true,
         [](kvtest::DialogPlayer& p, const std::string& f) { p.Type(kIdFileName, f).Click(IDOK); }, ",CDF,256,',\"'",
         "", "imp.d/orders.ERR"},
        {"a directory with a dot", "imp.d/cust.dbf", true,
         [dbf](kvtest::DialogPlayer& p, const std::string& f) {
             // The directory has a dot of its own. The error file stays inside imp.d, while the
             // table text loses the directory: imp.d/cust.ERR against cust.ERR.
             p.Choose(kIdFileType, dbf).Click(kIdCreateTable).Type(kIdFileName, f).Click(IDOK);
         },
         ",DBASE3", "cust.ERR", "imp.d/cust.ERR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset a case would open on the filter of the one before, and the delimited
        // cases after a dBASE case would start with the delimiter fields disabled.
        ImportSettings() = ImportFileSettings{};
        std::string file = Fixture(c.file).string();
        kvtest::DialogPlayer player;
        c.script(player, file);
        player.Start();
        // The old text in table shows that the dialog overwrites the string: the cases that create
        // no table expect it empty, not untouched.
        std::string source, table = "left over";
        EXPECT_EQ(ImportFileDialog(app_->m_pMainWnd->m_hWnd, &source, c.askTable ? &table : nullptr), 1);
        EXPECT_TRUE(player.Finish());
        EXPECT_EQ(source, file + c.specAfterPath);
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(ImportSettings().errorFile, (home() / c.errorFile).string());
        // The offset is the index of the first character after the last slash. For "/h/parts.txt"
        // the last slash is at 2, so the name starts at 3.
        EXPECT_EQ(ImportSettings().nameOffset, file.rfind('/') + 1);
    }
    // The filter left is where the next dialog opens; a cancel returns 0.
    EXPECT_EQ(ImportSettings().filterIndex, 2);
    kvtest::DialogPlayer player;
    // The combo box counts from 0 and filterIndex from 1, so the stored 2 of the last dBASE case
    // shows here as selection 1.
    player.Do([](HWND d) { EXPECT_EQ(SendDlgItemMessage(d, kIdFileType, CB_GETCURSEL, 0, 0), 1); }).Click(IDCANCEL);
    player.Start();
    // A cancel clears the source instead of leaving it alone, which the starting "x" makes
    // visible.
    std::string source = "x";
    EXPECT_EQ(ImportFileDialog(app_->m_pMainWnd->m_hWnd, &source, nullptr), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(source, "");
}

TEST_F(ImportDialogsTest, TheHookSetsDefaultsAndCorrectsWhatIsTyped) {
    StartProgram();
    const std::string dbf = "DBase-3 Files (*.DBF)";
    for (bool askTable : {true, false}) {
        SCOPED_TRACE(askTable ? "table name asked" : "no table name");
        int beeps = win::BeepCount();
        // Each check compares with the count at the previous check and then moves that mark, so
        // beeped(1) means one beep since the last look. The mark is captured by reference because
        // the steps run later, inside the dialog; the expected number is copied because the
        // parameter is gone by then.
        auto beeped = [&beeps](int more) {
            return [&beeps, more](HWND) {
                EXPECT_EQ(win::BeepCount(), beeps + more);
                beeps = win::BeepCount();
            };
        };
        kvtest::DialogPlayer player;
        player.Do([](HWND d) {
            EXPECT_EQ(Text(d, kIdFieldDelimiter), ",");
            EXPECT_EQ(Text(d, kIdStringDelimiter), "\"");
            EXPECT_EQ(Text(d, kIdMaxFieldSize), "256");
            EXPECT_TRUE(Enabled(d, kIdFieldDelimiter));
            EXPECT_FALSE(Enabled(d, kIdCreateTable));
            EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdFileName));
        });
        // A size above the limit is pulled down to 4096, while 0 goes back to the default 256,
        // each with one beep. Typing 4096 itself gives no beep, so the upper limit is inclusive.
        player.Type(kIdMaxFieldSize, "5000").Do([](HWND d) { EXPECT_EQ(Text(d, kIdMaxFieldSize), "4096"); });
        player.Do(beeped(1));
        player.Type(kIdMaxFieldSize, "0").Do([](HWND d) { EXPECT_EQ(Text(d, kIdMaxFieldSize), "256"); });
        player.Do(beeped(1));
        player.Type(kIdMaxFieldSize, "4096").Do(beeped(0));
        // A blank is refused as field delimiter: the comma returns with a beep. Of "ab" only the
        // first character stays; whether that beeps is not checked, and the mark is taken afresh
        // in the next pass.
        player.Type(kIdFieldDelimiter, " ").Do([](HWND d) { EXPECT_EQ(Text(d, kIdFieldDelimiter), ","); });
        player.Do(beeped(1));
        player.Type(kIdFieldDelimiter, "|").Do(beeped(0));
        player.Type(kIdFieldDelimiter, "ab").Do([](HWND d) { EXPECT_EQ(Text(d, kIdFieldDelimiter), "a"); });
        player.Choose(kIdFileType, dbf).Do([askTable](HWND d) {
            EXPECT_FALSE(Enabled(d, kIdFieldDelimiter));
            EXPECT_FALSE(Enabled(d, kIdStringDelimiter));
            EXPECT_FALSE(Enabled(d, kIdMaxFieldSize));
            // The dBASE filter alone does not enable Create Table. The caller must also have
            // passed a string for the table name, so the second pass, with a null pointer, finds
            // the box disabled.
            EXPECT_EQ(Enabled(d, kIdCreateTable), askTable);
        });
        player.Click(IDCANCEL);
        player.Start();
        std::string source, table;
        EXPECT_EQ(ImportFileDialog(app_->m_pMainWnd->m_hWnd, &source, askTable ? &table : nullptr), 0);
        EXPECT_TRUE(player.Finish());
        // The next dialog opens on the dBASE filter but with the defaults
        // in the delimited fields.
        kvtest::DialogPlayer again;
        again.Do([](HWND d) {
            EXPECT_EQ(Text(d, kIdFieldDelimiter), ",");
            EXPECT_FALSE(Enabled(d, kIdMaxFieldSize));
        });
        again.Click(IDCANCEL);
        again.Start();
        EXPECT_EQ(ImportFileDialog(app_->m_pMainWnd->m_hWnd, &source, askTable ? &table : nullptr), 0);
        EXPECT_TRUE(again.Finish());
        // The second pass checks the opening state again, which needs the delimited filter. The
        // dBASE filter chosen in this pass would otherwise still be in force.
        ImportSettings() = ImportFileSettings{};
    }
}

TEST(ImportFileSettings, ErrorFileNames) {
    EXPECT_EQ(ErrorFileName("/data/CUST.DBF"), "/data/CUST.ERR");
    EXPECT_EQ(ErrorFileName("/data/parts.txt"), "/data/parts.ERR");
    EXPECT_EQ(ErrorFileName("/my.data/orders"), "/my.data/orders.ERR");
    // Just the last extension of the file name is replaced, so a.b.c becomes a.b.ERR. A dot in a
    // directory does not count, and a name without extension gets .ERR appended.
    EXPECT_EQ(ErrorFileName("/my.data/a.b.c"), "/my.data/a.b.ERR");
    EXPECT_EQ(ErrorFileName("plain"), "plain.ERR");
    EXPECT_EQ(ImportFileSettings{}.errorFile, "QXIMPEXP.ERR");
}

// ---------------------------------------------------------------- engine runs

// Import from Table on either driver: the entries, the check box by mode,
// the quoted source statement.
void ListsTables(
    RecordingApp& app, const std::string& entry, const std::string& quoted,
    const std::function<int16_t(int16_t, const std::function<void(kvtest::DialogPlayer&)>&, CTransferParams*)>& run,
    const std::function<bool()>& cursorLeft) {
    struct Case {
        int16_t mode;
        bool createShown;
        const char* caption;
    };
    for (const Case& c :
         {Case{kModeImportTable, true, "Import From Table"}, Case{kModeTableToWorkspace, false, "Import From Table"},
          Case{kModeExportCdf, false, "Export from Table"}, Case{kModeExportDbase, false, "Export from Table"}}) {
        SCOPED_TRACE(c.mode);
        CTransferParams p;
        int16_t rc = run(
            c.mode,
            [&](kvtest::DialogPlayer& player) {
                // The steps capture the case and the expected entry by reference. That holds
                // because the run returns after its dialogs have closed, while both are still
                // alive.
                player.Do([&](HWND d) {
                    std::vector<std::string> entries = ListEntries(d, kIdTableList);
                    // The entry is searched for instead of comparing the whole list, so further
                    // tables in the source do not disturb the test.
                    EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end());
                    EXPECT_EQ(Visible(d, kIdTableCreate), c.createShown);
                    char caption[64] = {};
                    GetWindowText(d, caption, sizeof caption);
                    EXPECT_EQ(std::string(caption), c.caption);
                });
                player.Click(IDCANCEL);
            },
            &p);
        EXPECT_EQ(rc, -1);
        EXPECT_FALSE(cursorLeft());
    }
    // Chosen for the workspace: the run ends after the dialog with the
    // source statement quoted part by part.
    CTransferParams p;
    EXPECT_EQ(run(
                  kModeTableToWorkspace,
                  [&](kvtest::DialogPlayer& player) { player.Choose(kIdTableList, entry).Click(IDOK); }, &p),
              1);
    // The statement uses the quoted name but targetTable keeps the entry as listed: for
    // PostgreSQL, public.t stays plain while the source reads "public"."t".
    EXPECT_EQ(p.source, "SELECT * FROM " + quoted);
    EXPECT_EQ(p.targetTable, entry);
    EXPECT_FALSE(cursorLeft());
    EXPECT_TRUE(app.transfers.empty());
}

TEST_F(ImportDialogsTest, ImportFromTableListsSqliteTables) {
    kvtest::SqliteDb db;
    {
        // The block ends this connection's life before the program opens its own on the same
        // database.
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (a INTEGER)");
        c.Exec("INSERT INTO t VALUES (1)");
    }
    RecordingApp& app = StartConnected(db.ConnectString());
    // Run and CursorLeft are protected members of the fixture, so the free function gets them
    // wrapped in lambdas made inside the test.
    ListsTables(
        app, "t", "\"t\"", [this](int16_t m, const auto& s, CTransferParams* p) { return Run(m, s, p); },
        [this] { return CursorLeft(); });
}

TEST_F(ImportDialogsTest, ImportFromTableListsPostgreSqlTablesWithTheirOwner) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (a INTEGER)");
        c.Exec("INSERT INTO t VALUES (1)");
    }
    RecordingApp& app = StartConnected(db.ConnectString());
    // Owner and table are quoted separately. A single pair of quotes around public.t would name
    // one table with a dot in its name.
    ListsTables(
        app, "public.t", "\"public\".\"t\"",
        [this](int16_t m, const auto& s, CTransferParams* p) { return Run(m, s, p); }, [this] { return CursorLeft(); });
}

TEST_F(ImportDialogsTest, ASourceWithoutIdentifierQuoteStaysUnquoted) {
    // An empty quote string leaves the name as it is, and the lookups below yield that empty
    // string for an empty or unknown database name. A failed lookup therefore leads to unquoted
    // names, not to an error.
    EXPECT_EQ(QuoteQualifiedName("sales.orders", ""), "sales.orders");
    EXPECT_EQ(QuoteQualifiedName("sales.orders", "\""), "\"sales\".\"orders\"");
    EXPECT_EQ(IdentifierQuote(""), "");
    EXPECT_EQ(IdentifierQuote("NoSuchDatabase"), "");
}

TEST_F(ImportDialogsTest, EveryCancelEndsTheRunWithoutItsCursor) {
    kvtest::SqliteDb db;
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (a INTEGER, b VARCHAR(10))");
        c.Exec("INSERT INTO t VALUES (1, 'x')");
    }
    RecordingApp& app = StartConnected(db.ConnectString());
    fs::path dbfFile = home() / "CUST.DBF";
    {
        // The Table Name dialog and the table creation need a real dBASE file, so one is written
        // here with a single numeric column ID and one record, 7. The column is described before
        // data is put, and the file is closed before a run opens it.
        ImpExpHandle h = 0;
        ASSERT_EQ(CEXP_OPEN(dbfFile.c_str(), &h, IMPEXP_DBF, nullptr), 0);
        ASSERT_EQ(CEXP_DESCRIBECOL(h, 1, "ID", "", IMP_SQL_NUMERIC, 4, 0, 1), 0);
        ASSERT_EQ(CEXP_PUTDATA(h, 1, "7", 1, 0, 0), 0);
        ASSERT_EQ(CEXP_WRITE(h), 0);
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
    const std::string dbf = "DBase-3 Files (*.DBF)";
    auto chooseDbf = [&](kvtest::DialogPlayer& p) {
        // The click toggles the box, so this sequence relies on the dialog opening with Create
        // Table unchecked in each run.
        p.Choose(kIdFileType, dbf).Click(kIdCreateTable).Type(kIdFileName, dbfFile.string()).Click(IDOK);
    };
    auto defaultName = [](const std::string& name) {
        // The name is copied into the step, because the step runs long after defaultName has
        // returned.
        return [name](HWND d) { EXPECT_EQ(Text(d, kIdNewTableName), name); };
    };
    struct Case {
        const char* name;
        int16_t mode;
        std::function<void(kvtest::DialogPlayer&)> script;
    };
    const std::vector<Case> cases = {
        {"import file dialog", kModeImportFile, [](kvtest::DialogPlayer& p) { p.Click(IDCANCEL); }},
        {"import file dialog for the workspace", kModeFileToWorkspace,
         [](kvtest::DialogPlayer& p) { p.Click(IDCANCEL); }},
        {"Table Name after a dBASE file", kModeImportFile,
         [&](kvtest::DialogPlayer& p) {
             chooseDbf(p);
             p.Do(defaultName("CUST")).Click(IDCANCEL);
         }},
        {"Import from Table", kModeImportTable, [](kvtest::DialogPlayer& p) { p.Click(IDCANCEL); }},
        {"Table Name after Import from Table", kModeImportTable,
         [&](kvtest::DialogPlayer& p) {
             p.Choose(kIdTableList, "t").Click(kIdTableCreate).Click(IDOK);
             p.Do(defaultName("t")).Click(IDCANCEL);
         }},
        {"Export from Table", kModeExportSdf, [](kvtest::DialogPlayer& p) { p.Click(IDCANCEL); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTransferParams p;
        EXPECT_EQ(Run(c.mode, c.script, &p), -1);
        EXPECT_FALSE(CursorLeft());
    }
    kvtest::OdbcConnection check(db.ConnectString());
    // One table means that just t is there, so no cancelled run, even one that had reached the
    // Table Name dialog, created anything.
    EXPECT_EQ(check.Query("SELECT name FROM sqlite_master WHERE type = 'table'").size(), 1u);
    EXPECT_TRUE(app.transfers.empty());

    // Through to the transfer: the table created from the dBASE file is
    // the target.
    CTransferParams p;
    EXPECT_EQ(Run(
                  kModeImportFile,
                  [&](kvtest::DialogPlayer& pl) {
                      chooseDbf(pl);
                      // The typed name replaces the proposed CUST, and it is the typed one that
                      // must reach both the transfer and the database.
                      pl.Type(kIdNewTableName, "custnew").Click(IDOK);
                  },
                  &p),
              1);
    EXPECT_FALSE(CursorLeft());
    ASSERT_EQ(app.transfers.size(), 1u);
    EXPECT_EQ(app.transfers[0].target, "custnew");
    EXPECT_EQ(app.transfers[0].database, "Database");
    EXPECT_EQ(app.transfers[0].format, kFormatTable);
    EXPECT_EQ(app.transfers[0].import, 1);
    EXPECT_EQ(p.source, dbfFile.string() + ",DBASE3");
    EXPECT_EQ(check.Query("SELECT name FROM sqlite_master WHERE name = 'custnew'").size(), 1u);
    // A delimited file proposes no table and creates none.
    fs::path txt = Fixture("plain.txt");
    app.transfers.clear();
    // A fresh object is needed because the run before created a table; the check that createTable
    // is 0 must not read or inherit its values.
    p = CTransferParams{};
    EXPECT_EQ(Run(
                  kModeImportFile,
                  [&](kvtest::DialogPlayer& pl) {
                      // The dialog opens on the dBASE filter chosen last.
                      pl.Choose(kIdFileType, "ASCII Delimited (*.TXT)").Type(kIdFileName, txt.string()).Click(IDOK);
                  },
                  &p),
              1);
    EXPECT_EQ(p.createTable, 0);
    ASSERT_EQ(app.transfers.size(), 1u);
    EXPECT_EQ(app.transfers[0].target, "");
    // An export of a table goes to its format.
    app.transfers.clear();
    p = CTransferParams{};
    EXPECT_EQ(Run(
                  kModeExportWk1, [&](kvtest::DialogPlayer& pl) { pl.Choose(kIdTableList, "t").Click(IDOK); }, &p),
              1);
    ASSERT_EQ(app.transfers.size(), 1u);
    EXPECT_EQ(app.transfers[0].format, kFormatWk1);
    // The import flag is 0 for exports and 1 for the file import above, although all of them pass
    // through the same recorded call.
    EXPECT_EQ(app.transfers[0].import, 0);
    EXPECT_EQ(p.source, "SELECT * FROM \"t\"");
    EXPECT_FALSE(CursorLeft());
}

TEST_F(ImportDialogsTest, ExportIntoAChosenDataSource) {
    kvtest::SqliteDb db, other("other.db");
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (a INTEGER, b VARCHAR(10))");
        kvtest::OdbcConnection o(other.ConnectString());
        o.Exec("CREATE TABLE there (a INTEGER)");
    }
    RecordingApp& app = StartConnected(db.ConnectString());
    // The data source prompt is cancelled: nothing is attached.
    CTransferParams p;
    // The prompt's answer is queued before the run, as it comes from this queue and not from the
    // dialog player's script. The script itself ends with the choice of the source table.
    win::QueueAnswer(IDCANCEL);
    EXPECT_EQ(Run(
                  kModeExportTable, [](kvtest::DialogPlayer& pl) { pl.Choose(kIdTableList, "t").Click(IDOK); }, &p),
              -1);
    EXPECT_FALSE(CursorLeft());
    intptr_t h = 0;
    EXPECT_LT(KVGETHANDLE(GetRuntimeAppHandle(), kExportSource, &h, kDbHandleConnection), 0);
    // Chosen, with a table to create there: Import into Table lists the
    // other source's tables.
    win::QueueAnswer(IDOK, other.ConnectString());
    EXPECT_EQ(Run(
                  kModeExportTable,
                  [](kvtest::DialogPlayer& pl) {
                      pl.Choose(kIdTableList, "t").Click(IDOK);
                      pl.Do([](HWND d) {
                          char caption[64] = {};
                          GetWindowText(d, caption, sizeof caption);
                          EXPECT_EQ(std::string(caption), "Import into Table");
                          // The exact list matters here: t exists in the connected database and
                          // must not appear, which shows that the entries come from the chosen
                          // source.
                          EXPECT_EQ(ListEntries(d, kIdTableList), (std::vector<std::string>{"there"}));
                          EXPECT_TRUE(Visible(d, kIdTableCreate));
                      });
                      pl.Click(kIdTableCreate).Click(IDOK);
                      // The source table's name is proposed for the new one, so an unchanged
                      // dialog would create t in the other source.
                      pl.Do([](HWND d) { EXPECT_EQ(Text(d, kIdNewTableName), "t"); });
                      pl.Type(kIdNewTableName, "copy").Click(IDOK);
                  },
                  &p),
              1);
    ASSERT_EQ(app.transfers.size(), 1u);
    EXPECT_EQ(app.transfers[0].target, "copy");
    EXPECT_EQ(app.transfers[0].database, kExportSource);
    EXPECT_EQ(app.transfers[0].import, 0);
    // The transfer was recorded with kExportSource as its database, yet the name can no longer be
    // looked up after the run: the connection lasts no longer than the export.
    EXPECT_LT(KVGETHANDLE(GetRuntimeAppHandle(), kExportSource, &h, kDbHandleConnection), 0);
    kvtest::OdbcConnection o(other.ConnectString());
    EXPECT_EQ(o.Query("SELECT name FROM sqlite_master WHERE name = 'copy'").size(), 1u);
    EXPECT_FALSE(CursorLeft());
}

TEST_F(ImportDialogsTest, TheWorkspaceGoesToAChosenDataSourceOrAFile) {
    kvtest::SqliteDb db, other("other.db");
    {
        kvtest::OdbcConnection c(db.ConnectString());
        c.Exec("CREATE TABLE t (a INTEGER)");
        c.Exec("INSERT INTO t VALUES (1)");
        kvtest::OdbcConnection o(other.ConnectString());
        o.Exec("CREATE TABLE there (a INTEGER)");
    }
    RecordingApp& app = StartConnected(db.ConnectString());
    RtHandle workspace = 0;
    ASSERT_GE(KVCREATEDATASTREAM(GetRuntimeAppHandle(), "Work", 0, 0, &workspace), 0);
    ASSERT_GE(KVBUILD(workspace, "SELECT * FROM t", 3, "Database", 0, nullptr, nullptr), 0);
    // The fixture's Run passes -1 as the stream, so the workspace runs need this variant, which
    // hands over the workspace handle and checks that the parameters carry it back unchanged.
    auto run = [&](int16_t mode, const std::function<void(kvtest::DialogPlayer&)>& script) {
        kvtest::DialogPlayer player;
        script(player);
        player.Start();
        CTransferParams p;
        int16_t rc = app.RunImportExport(mode, "Database", "Database", workspace, nullptr, nullptr, 0, 0, &p);
        EXPECT_TRUE(player.Finish());
        EXPECT_EQ(p.stream, workspace);
        return rc;
    };
    intptr_t h = 0;
    // Cancel in Import into Table, then in the Table Name dialog, which
    // proposes no name for the workspace.
    win::QueueAnswer(IDOK, other.ConnectString());
    EXPECT_EQ(run(kModeWorkspaceToTable, [](kvtest::DialogPlayer& p) { p.Click(IDCANCEL); }), -1);
    EXPECT_LT(KVGETHANDLE(GetRuntimeAppHandle(), kExportSource, &h, kDbHandleConnection), 0);
    // Each run into a data source takes one queued answer, so the next run needs its own even
    // though the source is the same.
    win::QueueAnswer(IDOK, other.ConnectString());
    EXPECT_EQ(run(kModeWorkspaceToTable,
                  [](kvtest::DialogPlayer& p) {
                      p.Click(kIdTableCreate).Click(IDOK);
                      p.Do([](HWND d) { EXPECT_EQ(Text(d, kIdNewTableName), ""); }).Click(IDCANCEL);
                  }),
              -1);
    EXPECT_LT(KVGETHANDLE(GetRuntimeAppHandle(), kExportSource, &h, kDbHandleConnection), 0);
    EXPECT_TRUE(app.transfers.empty());
    // Into an existing table there.
    win::QueueAnswer(IDOK, other.ConnectString());
    EXPECT_EQ(run(kModeWorkspaceToTable, [](kvtest::DialogPlayer& p) { p.Choose(kIdTableList, "there").Click(IDOK); }),
              1);
    ASSERT_EQ(app.transfers.size(), 1u);
    EXPECT_EQ(app.transfers[0].target, "there");
    EXPECT_EQ(app.transfers[0].database, kExportSource);
    // To a file: no dialog here, the format follows the mode.
    app.transfers.clear();
    // The empty script states that no step is needed: the call reaches the transfer without user
    // input. Both runs are recorded before the check, so index 0 is the CDF one and index 1 the
    // dBASE one.
    EXPECT_EQ(run(kModeWorkspaceCdf, [](kvtest::DialogPlayer&) {}), 1);
    EXPECT_EQ(run(kModeWorkspaceDbase, [](kvtest::DialogPlayer&) {}), 1);
    ASSERT_EQ(app.transfers.size(), 2u);
    EXPECT_EQ(app.transfers[0].format, kFormatCdf);
    EXPECT_EQ(app.transfers[1].format, kFormatDbase);
    EXPECT_EQ(app.transfers[1].import, 0);
    // The workspace stream is the caller's: it is still there.
    KVCURSORINFO info{};
    EXPECT_GE(KVGETCURSORINFO(workspace, &info), 0);
    // The test created the stream and deletes it itself; the runs before, cancelled or finished,
    // must leave it usable.
    KVDELETEDATASTREAM(workspace);
}

}  // namespace
