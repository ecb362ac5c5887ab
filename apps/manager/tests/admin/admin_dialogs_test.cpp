// The administration dialogs played as a user would, over a recording
// stand-in of the administration library: the checks of Create Database in
// their order, the text of every result, what the user forms read and send,
// how Change Database Path holds and frees the library, missing entries, and
// the real library on SQLite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "admin_dialogs.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "win/controls.h"
#include "win/kernel.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

// Scripts user input into modal dialogs and compares the boxes, the status text and the call log
// of a replaceable administration library with what is expected. A DialogPlayer is filled and
// started before the dialog runs, since the dialog call returns only once the dialog has closed,
// and Finish then tells whether the script was played. UseLibrary redirects the library's name and
// keeps one use for the test, so a use count of 1 after a command shows that the dialog freed its
// own. Reset goes before Result and the other settings, because it clears them along with the log.
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
std::string Text(HWND dialog, int id) {
    char text[300] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

class AdminDialogsTest : public narvel::test::NarvelAppFixture {
protected:
    kvtest::SqliteDb db_{"admin.db"};
    // 0 means that the test holds no library; a test that frees it early must set this back to 0,
    // or TearDown would free it twice.
    HINSTANCE fake_ = 0;
    using CallsProc = const char* (*)();

    void SetUp() override {
        NarvelAppFixture::SetUp();
        Start();
        ConnectWith(db_.ConnectString());
        ASSERT_TRUE(app_->IsConnected());
        // The modify form enables its privilege buttons for System only, so this is the starting
        // point that offers everything.
        app_->m_info.user = "System";
        // Drops the boxes of the start and the connection, so that tests count just those of their
        // own dialog.
        win::ClearShownBoxes();
        UseLibrary(KV_DBAFAKE);
    }
    void TearDown() override {
        // The library is freed while its redirection still stands, and the application is taken
        // down last.
        if (fake_) FreeLibrary(fake_);
        win::RedirectLibrary(kAdminLibraryName, nullptr);
        NarvelAppFixture::TearDown();
    }
    // The test holds a use of its own, so the stand-in keeps its log while the
    // dialogs load and free it.
    void UseLibrary(const char* path) {
        // Can be called again within a test to change libraries; the earlier use is given back
        // first.
        if (fake_) FreeLibrary(fake_);
        win::RedirectLibrary(kAdminLibraryName, path);
        fake_ = LoadLibrary(kAdminLibraryName);
        // LoadLibrary reports failure here as a value below 32, not as a null handle alone.
        ASSERT_GE(fake_, HINSTANCE(32));
        Call<void (*)()>("FakeDbaReset")();
    }
    template <typename Proc>
    Proc Call(const char* name) {
        // Neither the name nor the signature is checked: Proc must match the exported function,
        // and a name the library lacks gives a null pointer that must not be called.
        return reinterpret_cast<Proc>(GetProcAddress(fake_, name));
    }
    void Result(const char* entry, int16_t result) {
        Call<void (*)(const char*, int16_t)>("FakeDbaResult")(entry, result);
    }
    std::string Calls() { return Call<CallsProc>("FakeDbaCalls")(); }
    // 1 is the test's own use alone and 2 means that a dialog holds the library too. It needs a
    // loaded library in fake_.
    int Uses() { return GetModuleUsage(fake_); }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        // The record holds other kinds of boxes as well, and these are left out here.
        for (const auto& b : win::ShownBoxes())
            if (b.kind == "MessageBox") out.push_back(b.text);
        return out;
    }
    UINT LastBoxStyle() {
        UINT style = 0;
        for (const auto& b : win::ShownBoxes())
            if (b.kind == "MessageBox") style = b.style;
        return style;
    }
};

// ---------------------------------------------------------------- Create Database

TEST_F(AdminDialogsTest, CreateDatabaseOkFollowsBothTexts) {
    // Fills the name, then the directory, then empties the name again: OK must be disabled,
    // enabled and disabled in turn. The script does not close the dialog itself, and the run ends
    // as a cancel.
    kvtest::DialogPlayer player;
    player.Do([](HWND d) { EXPECT_FALSE(Enabled(d, IDOK)); })
        .Type(kIdDbName, "sales")
        .Do([](HWND d) { EXPECT_FALSE(Enabled(d, IDOK)); })
        .Type(kIdDbDirectory, "/data")
        .Do([](HWND d) { EXPECT_TRUE(Enabled(d, IDOK)); })
        .Do([](HWND d) { SetDlgItemText(d, kIdDbName, ""); })
        .Do([](HWND d) { EXPECT_FALSE(Enabled(d, IDOK)); });
    player.Start();
    EXPECT_EQ(RunCreateDatabase(), IDCANCEL);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Calls(), "") << "nothing is loaded before OK";
}

TEST_F(AdminDialogsTest, CreateDatabaseChecksInOrder) {
    std::string longPath = "/" + std::string(300, 'd');
    // The rows also fix the order of the checks. The 19-letter name is one over the limit, yet
    // together with the long path the path is reported, so the path is checked before the name's
    // length. "_a-b" has a bad first character and a bad inner one, and '-' is reported, so the
    // scan for forbidden characters comes before the rule for the first one.
    struct Case {
        std::string name, directory, box;
        int focus;
        bool stop;
    } cases[] = {
        {"abcdefghijklmnopqrs", "/data", "Database Name too long.  Maximum length is 18 characters", kIdDbName, true},
        {"abcdefghijklmnopqrs", longPath, "Invalid pathname given", kIdDbDirectory, true},
        {"1sales", "/data", "Invalid character '1' in database Name ", kIdDbName, true},
        {"_sales", "/data", "Invalid character '_' in database Name ", kIdDbName, true},
        {"sa-les", "/data", "Invalid character '-' in database Name ", kIdDbName, true},
        {"sa.les", "/data", "Invalid character '.' in database Name ", kIdDbName, true},
        {"sa les", "/data", "Invalid character ' ' in database Name ", kIdDbName, true},
        {"_a-b", "/data", "Invalid character '-' in database Name ", kIdDbName, true},
    };
    for (const Case& c : cases) {
        win::ClearShownBoxes();
        // Both handles are taken while the dialog is open, because its controls are gone once the
        // run returns.
        HWND focus = 0, wanted = 0;
        kvtest::DialogPlayer player;
        player.Type(kIdDbName, c.name).Type(kIdDbDirectory, c.directory).Click(IDOK).AnswerBox(IDOK).Do([&](HWND d) {
            focus = GetFocus();
            wanted = GetDlgItem(d, c.focus);
        });
        player.Start();
        EXPECT_EQ(RunCreateDatabase(), IDCANCEL) << c.name;
        EXPECT_TRUE(player.Finish()) << c.name;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.name;
        EXPECT_EQ(LastBoxStyle() & MB_ICONSTOP, UINT(MB_ICONSTOP)) << c.name;
        EXPECT_EQ(focus, wanted) << c.name;
    }
    // The log is not reset between the cases, so this covers them together: refused input does not
    // reach the library.
    EXPECT_EQ(Calls(), "");
}

TEST_F(AdminDialogsTest, CreateDatabaseEmptyTextsAreRefusedFirst) {
    for (auto [name, dir, box] : {std::tuple{"", "", "Database Name Must Be Specified"},
                                  std::tuple{"sales", "", "Database Directory Must be Speified"}}) {
        win::ClearShownBoxes();
        CCreateDatabaseDlg dialog(app_->m_pMainWnd);
        kvtest::DialogPlayer player;
        // OK is disabled while a text is empty, so a click cannot get here; the handler is called
        // directly on a dialog object that the test owns.
        player.Do([&](HWND d) {
            SetDlgItemText(d, kIdDbName, name);
            SetDlgItemText(d, kIdDbDirectory, dir);
            // The answer is queued first, because OnOK does not return until its box is answered.
            win::QueueAnswer(IDOK);
            dialog.OnOK();
        });
        player.Start();
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(player.Finish());
        EXPECT_EQ(Boxes(), std::vector<std::string>{box});
        // Missing texts are reported without the stop icon that the other refusals of this dialog
        // carry.
        EXPECT_EQ(LastBoxStyle() & MB_ICONSTOP, 0u);
    }
}

TEST_F(AdminDialogsTest, CreateDatabaseCallsTheLibraryAndReportsEachResult) {
    app_->m_info.user = "maria";
    // -6 to -1 have a text of their own, while -7 and -8 share the general one. The text for -3
    // includes the directory that was typed.
    struct Case {
        int16_t result;
        std::string box;
    } cases[] = {
        {-6, "Database with the same name already exists"},
        {-5, "Another database exists in the directory specified"},
        {-4, "Error while copying dictionary files from SQLFILES directory."},
        {-3, "Unable to create directory /data/new"},
        {-2, "Internal error : Error while modifying dictionaries"},
        {-1,
         "SQLFILES entry not set properly in database.ini ORVANTA4 section.  This should be set to SQLFILES "
         "directory"},
        {-7, "Create database Failed "},
        {-8, "Create database Failed "},
    };
    for (const Case& c : cases) {
        win::ClearShownBoxes();
        // The log is compared as a whole below, so each case starts with an empty one; the result
        // is set afterwards, as the reset would clear it.
        Call<void (*)()>("FakeDbaReset")();
        Result("DbaCreateDb", c.result);
        kvtest::DialogPlayer player;
        // This name has exactly 18 letters, the longest that is accepted.
        player.Type(kIdDbName, "abcdefghijklmnopqr").Type(kIdDbDirectory, "/data/new").Click(IDOK).AnswerBox(IDOK);
        player.Start();
        EXPECT_EQ(RunCreateDatabase(), IDCANCEL) << c.result;
        EXPECT_TRUE(player.Finish());
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_EQ(LastBoxStyle() & MB_ICONSTOP, UINT(MB_ICONSTOP));
        // The connection is handed over before the creation, and the owner is the connected user,
        // not something typed in the form.
        EXPECT_EQ(Calls(), "DbaSetConnection(connect)\nDbaCreateDb(\"maria\",\"abcdefghijklmnopqr\",\"/data/new\")\n");
        EXPECT_EQ(Uses(), 1) << "freed after the failed call";
    }
    Call<void (*)()>("FakeDbaReset")();
    kvtest::DialogPlayer player;
    // Digits and underscores are accepted after the first character, unlike in "1sales" and
    // "_sales".
    player.Type(kIdDbName, "sales_2").Type(kIdDbDirectory, "/data/new").Click(IDOK);
    player.Start();
    EXPECT_EQ(RunCreateDatabase(), IDOK);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(StatusText(), "Database sales_2 Created in directory /data/new");
    EXPECT_EQ(Uses(), 1);
}

// ---------------------------------------------------------------- User Definition

TEST_F(AdminDialogsTest, CreateUserSendsTheFormAndReportsEachResult) {
    app_->m_info.database = "main";
    struct Case {
        int16_t result;
        // 0 means that no button is clicked. The form opens with none checked and then sends 3,
        // the same value as for the All button.
        int radio;
        int16_t privilege;
        std::string box;
        UINT icon;
    } cases[] = {
        {-3, 0, 3, "User name already exists", MB_ICONSTOP},
        {-1, kIdUserConnect, 1, "Create User Failed ", 0},
        {-8, kIdUserDba, 2, "Create User Failed ", 0},
        {0, kIdUserAll, 3, "", 0},
    };
    for (const Case& c : cases) {
        win::ClearShownBoxes();
        Call<void (*)()>("FakeDbaReset")();
        Result("DbaCreateUsr", c.result);
        kvtest::DialogPlayer player;
        player.Do([](HWND d) {
            EXPECT_EQ(Text(d, kIdUserDatabase), "main");
            for (int id : {kIdUserDba, kIdUserAll, kIdUserConnect}) EXPECT_EQ(IsDlgButtonChecked(d, id), 0u);
        });
        player.Type(kIdUserName, "bob").Type(kIdUserPassword, "pw1").Type(kIdUserSchema, "s1");
        if (c.radio) player.Click(c.radio);
        player.Click(IDOK);
        // An answer is planned only where a box is expected.
        if (!c.box.empty()) player.AnswerBox(IDOK);
        player.Start();
        EXPECT_EQ(RunCreateUser(), c.result < 0 ? IDCANCEL : IDOK);
        EXPECT_TRUE(player.Finish());
        // "main" was not typed: the form takes it from the connection and sends it between the
        // password and the schema.
        EXPECT_EQ(Calls(), "DbaSetConnection(connect)\nDbaCreateUsr(\"bob\",\"pw1\",\"main\",\"s1\"," +
                               std::to_string(c.privilege) + ")\n");
        if (c.box.empty()) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{});
            EXPECT_EQ(StatusText(), "User bob Created ");
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
            EXPECT_EQ(LastBoxStyle() & MB_ICONSTOP, c.icon);
        }
        EXPECT_EQ(Uses(), 1);
    }
}

TEST_F(AdminDialogsTest, ModifyUserPrivilegesAreOfferedOnlyToSystem) {
    // The comparison with System ignores case, and an empty user name counts as an ordinary user.
    for (auto [current, enabled] :
         {std::pair{"System", true}, std::pair{"sYsTeM", true}, std::pair{"bob", false}, std::pair{"", false}}) {
        app_->m_info.user = current;
        kvtest::DialogPlayer player;
        player.Do([&, e = enabled](HWND d) {
            for (int id : {kIdModDba, kIdModAll, kIdModConnect}) EXPECT_EQ(Enabled(d, id), e) << current;
            EXPECT_FALSE(Enabled(d, kIdModName));
            EXPECT_EQ(Text(d, kIdModName), "bob");
            // The password button and OK do not depend on who is connected.
            EXPECT_TRUE(Enabled(d, kIdModChangePassword));
            EXPECT_TRUE(Enabled(d, IDOK));
        });
        player.Start();
        RunModifyUser("bob");
        EXPECT_TRUE(player.Finish());
    }
}

TEST_F(AdminDialogsTest, ModifyUserShowsWhatTheLibraryReadAndWritesItBack) {
    app_->m_info.database = "main";
    // Privilege 7 matches no button: nothing is checked, and the value goes back to the library
    // unchanged when no button is clicked.
    struct Case {
        int16_t privilege;
        int checked;
    } cases[] = {{1, kIdModConnect}, {2, kIdModDba}, {3, kIdModAll}, {7, 0}};
    for (const Case& c : cases) {
        Call<void (*)()>("FakeDbaReset")();
        Call<void (*)(const char*, const char*, int16_t)>("FakeDbaUserInfo")("sales", "s1", c.privilege);
        kvtest::DialogPlayer player;
        player.Do([&](HWND d) {
            EXPECT_EQ(Text(d, kIdModDatabase), "sales");
            EXPECT_EQ(Text(d, kIdModSchema), "s1");
            for (int id : {kIdModDba, kIdModAll, kIdModConnect})
                EXPECT_EQ(IsDlgButtonChecked(d, id) != 0, id == c.checked) << c.privilege;
        });
        player.Type(kIdModSchema, "s2").Click(IDOK);
        player.Start();
        EXPECT_EQ(RunModifyUser("bob"), IDOK);
        EXPECT_TRUE(player.Finish());
        // The connection is set twice, once for reading the user when the form opens and once for
        // writing on OK. The new schema s2 replaces s1, while the database goes back as it was
        // read.
        EXPECT_EQ(Calls(),
                  "DbaSetConnection(connect)\nDbaGetUsrInfo(\"bob\",priv=0)\nDbaSetConnection(connect)\n"
                  "DbaModUsr(\"bob\",\"sales\",\"s2\"," +
                      std::to_string(c.privilege) + ")\n");
        EXPECT_EQ(StatusText(), "Privileges for user bob Modified ");
    }
    // Nothing written: the texts empty and no privilege; a click sets one.
    Call<void (*)()>("FakeDbaReset")();
    Result("DbaModUsr", -1);
    win::ClearShownBoxes();
    kvtest::DialogPlayer player;
    player.Do([](HWND d) { EXPECT_EQ(Text(d, kIdModDatabase), ""); }).Click(kIdModConnect).Click(IDOK).AnswerBox(IDOK);
    player.Start();
    EXPECT_EQ(RunModifyUser("bob"), IDCANCEL);
    EXPECT_TRUE(player.Finish());
    // Looks for this one call instead of the whole log: empty texts are sent as they are, and the
    // click on Connect turns into 1.
    EXPECT_NE(Calls().find("DbaModUsr(\"bob\",\"\",\"\",1)"), std::string::npos) << Calls();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error While modifying user privileges"});
    EXPECT_EQ(Uses(), 1);
}

TEST_F(AdminDialogsTest, ChangePasswordFromTheModifyForm) {
    app_->m_info.user = "bob";  // not System: the password can still be changed
    // One pass succeeds and one fails; both must leave the modify form open and the library freed.
    for (int16_t result : {int16_t(0), int16_t(-1)}) {
        Call<void (*)()>("FakeDbaReset")();
        Result("DbaPassword", result);
        win::ClearShownBoxes();
        kvtest::DialogPlayer player;
        // The click opens the password dialog on top of the modify form, so the typing and the OK
        // that follow go there.
        player.Click(kIdModChangePassword).Type(kIdOldPassword, "old-1").Type(kIdNewPassword, "new-2").Click(IDOK);
        if (result < 0) player.AnswerBox(IDOK);
        player.Do([](HWND d) { EXPECT_EQ(Text(d, kIdModName), "bob") << "the modify form stays open"; });
        player.Start();
        RunModifyUser("bob");
        EXPECT_TRUE(player.Finish());
        EXPECT_NE(Calls().find("DbaPassword(\"bob\",\"old-1\",\"new-2\")"), std::string::npos) << Calls();
        if (result < 0)
            EXPECT_EQ(Boxes(), std::vector<std::string>{"Change password failed"});
        else
            EXPECT_EQ(StatusText(), "Password changed for user bob");
        EXPECT_EQ(Uses(), 1);
    }
    // Cancel in the password dialog calls nothing.
    Call<void (*)()>("FakeDbaReset")();
    kvtest::DialogPlayer player;
    player.Click(kIdModChangePassword).Type(kIdOldPassword, "x").Key(VK_ESCAPE);
    player.Start();
    RunModifyUser("bob");
    EXPECT_TRUE(player.Finish());
    // The log is not empty, since opening the modify form reads the user; only the password call
    // must be absent.
    EXPECT_EQ(Calls().find("DbaPassword"), std::string::npos);
}

// The modify form as a user other than System sees it: the privilege read
// back, its buttons disabled, the name greyed.
TEST_F(AdminDialogsTest, ModifyUserLooksAsItShould) {
    app_->m_info.user = "bob";
    Call<void (*)(const char*, const char*, int16_t)>("FakeDbaUserInfo")("sales", "s1", kDbaPrivAll);
    const std::string png = (tmp() / "modify_user.png").string();
    kvtest::DialogPlayer player;
    player.SavePng(png).Key(VK_ESCAPE);
    player.Start();
    RunModifyUser("bob");
    // A script that stopped early may have left no picture, so the test ends here instead of
    // comparing.
    ASSERT_TRUE(player.Finish());
    win::Surface picture;
    ASSERT_TRUE(win::ReadPng(png, &picture));
    EXPECT_TRUE(kvtest::MatchesGolden(picture, std::string(KV_ADMIN_GOLDEN) + "/modify_user.png"));
}

// ---------------------------------------------------------------- Change Database Path

class DatabasePathTest : public AdminDialogsTest {
protected:
    void SetUp() override {
        AdminDialogsTest::SetUp();
        auto add = Call<void (*)(const char*, const char*)>("FakeDbaAddCatalog");
        // The trailing blanks must be gone from the list and from the path shown. "zeta" is added
        // before "alpha" so that the order of the catalog differs from the sorted order of the
        // list.
        add("zeta  ", "/srv/zeta   ");
        add("alpha", "/srv/alpha");
        fs::create_directories(tmp() / "good");
        // This file makes the directory acceptable to the dialog. The "empty" directory used below
        // is not created, so it is refused.
        std::ofstream(tmp() / "good" / "datsp.dat") << "x";
    }
};

TEST_F(DatabasePathTest, ListFollowsTheCatalogAndOkMovesTheDatabase) {
    std::string good = (tmp() / "good").string();
    kvtest::DialogPlayer player;
    player.Do([](HWND d) {
        EXPECT_EQ(SendDlgItemMessage(d, kIdPathDatabase, CB_GETCOUNT, 0, 0), 2);
        char first[40] = {};
        SendDlgItemMessage(d, kIdPathDatabase, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
        EXPECT_STREQ(first, "alpha") << "the list is sorted";
        // The list is sorted but the selection follows the catalog: zeta stands second and is
        // still the one shown at the start.
        EXPECT_EQ(Text(d, kIdPathCurrent), "/srv/zeta") << "the first enumerated is selected";
        EXPECT_FALSE(Enabled(d, IDOK));
        EXPECT_NE(GetWindowLong(GetDlgItem(d, kIdPathCurrent), GWL_STYLE) & ES_READONLY, 0);
    });
    // Plays one refused and one accepted attempt in the same dialog. The bad directory brings a
    // box and puts the focus back on the new path, and the second OK then closes the dialog.
    player.Choose(kIdPathDatabase, "alpha")
        .Do([](HWND d) { EXPECT_EQ(Text(d, kIdPathCurrent), "/srv/alpha"); })
        .Type(kIdPathNew, (tmp() / "empty").string())
        .Do([](HWND d) { EXPECT_TRUE(Enabled(d, IDOK)); })
        .Click(IDOK)
        .AnswerBox(IDOK)
        .Do([](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, kIdPathNew)); })
        .Type(kIdPathNew, good)
        .Click(IDOK);
    player.Start();
    EXPECT_EQ(RunChangeDatabasePath(), IDOK);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid database directory specified"});
    // The last catalog lookup names "alpha", the entry chosen in the list. OrvaSetupCatalogs
    // appears once, with the good directory, so the refused one did not reach the library.
    EXPECT_EQ(Calls(),
              "DbaSetConnection(connect)\nOrvaGetCatalog(1)\nOrvaGetCatalog(2)\nOrvaGetCatalog(2)\n"
              "OrvaGetCatalog(2)\nOrvaGetCatalog(4)\nOrvaGetCatalog(1)\nOrvaGetCatalog(3,\"alpha\")\n"
              "OrvaGetCatalog(4)\nOrvaSetupCatalogs(null,\"alpha\",\"" +
                  good + "\")\n");
    EXPECT_EQ(Uses(), 1) << "OK frees the library once";
}

TEST_F(DatabasePathTest, LooksAsItShould) {
    const std::string png = (tmp() / "database_path.png").string();
    kvtest::DialogPlayer player;
    // The new path is typed first, so the picture shows the form filled in, with OK enabled.
    player.Type(kIdPathNew, "/srv/new").SavePng(png).Key(VK_ESCAPE);
    player.Start();
    RunChangeDatabasePath();
    ASSERT_TRUE(player.Finish());
    win::Surface picture;
    ASSERT_TRUE(win::ReadPng(png, &picture));
    EXPECT_TRUE(kvtest::MatchesGolden(picture, std::string(KV_ADMIN_GOLDEN) + "/database_path.png"));
}

TEST_F(DatabasePathTest, CancelFreesTheLibraryOnce) {
    kvtest::DialogPlayer player;
    // Unlike Create Database, which loads the library on OK, this dialog holds it from opening to
    // closing, so a cancel has a use to give back.
    player.Do([this](HWND) { EXPECT_EQ(Uses(), 2) << "held while open"; }).Key(VK_ESCAPE);
    player.Start();
    EXPECT_EQ(RunChangeDatabasePath(), IDCANCEL);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Uses(), 1);
    EXPECT_EQ(Calls().find("OrvaSetupCatalogs"), std::string::npos);
}

TEST_F(DatabasePathTest, TheApplicationsCommandRunsTheDialog) {
    kvtest::DialogPlayer player;
    player.Do([](HWND d) {
        char caption[64] = {};
        GetWindowText(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "Change Database Path");
    });
    player.Start();
    // SendMessage returns only after the modal dialog has closed, so the player has to be running
    // by now.
    SendMessage(app_->m_pMainWnd->m_hWnd, WM_COMMAND, kCmdChangeDbPath, 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Uses(), 1);
    EXPECT_NE(Calls().find("OrvaGetCatalog(1)"), std::string::npos);
}

// ---------------------------------------------------------------- a library that fails

TEST_F(AdminDialogsTest, MissingLibraryOrEntryFailsTheCommand) {
    // This library loads and has the test's own entries, but lacks ones that the dialogs call, so
    // the failure shows at the call and not at loading.
    UseLibrary(KV_DBAPARTIAL);
    kvtest::DialogPlayer create;
    create.Type(kIdDbName, "sales").Type(kIdDbDirectory, "/data").Click(IDOK).AnswerBox(IDOK);
    create.Start();
    EXPECT_EQ(RunCreateDatabase(), IDCANCEL);
    EXPECT_TRUE(create.Finish());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kAdminLoadError});
    EXPECT_EQ(Uses(), 1);

    win::ClearShownBoxes();
    Call<void (*)(const char*, const char*)>("FakeDbaAddCatalog")("alpha", "/a");
    // A valid directory takes the dialog past its own check, so that the missing entry is what
    // fails.
    fs::create_directories(tmp() / "good");
    std::ofstream(tmp() / "good" / "datsp.dat") << "x";
    kvtest::DialogPlayer path;
    path.Type(kIdPathNew, (tmp() / "good").string()).Click(IDOK).AnswerBox(IDOK);
    path.Start();
    EXPECT_EQ(RunChangeDatabasePath(), IDCANCEL);
    EXPECT_TRUE(path.Finish());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kAdminLoadError});
    EXPECT_EQ(Uses(), 1);

    win::ClearShownBoxes();
    // The test gives up its own use before it redirects the name again; the zero keeps TearDown
    // from freeing it a second time, and Uses cannot be asked from here on.
    FreeLibrary(fake_);
    fake_ = 0;
    win::RedirectLibrary(kAdminLibraryName, "");
    kvtest::DialogPlayer user;
    user.Type(kIdUserName, "bob").Click(IDOK).AnswerBox(IDOK);
    user.Start();
    EXPECT_EQ(RunCreateUser(), IDCANCEL);
    EXPECT_TRUE(user.Finish());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kAdminLoadError});
}

// ---------------------------------------------------------------- the real library on SQLite

TEST_F(AdminDialogsTest, SqliteCreatesTheFileAndRefusesUsers) {
    FreeLibrary(fake_);
    fake_ = 0;
    // Without a redirection the name leads to the real library, so from here on files are created
    // instead of calls being logged.
    win::RedirectLibrary(kAdminLibraryName, nullptr);
    std::string folder = db_.path().parent_path().string();
    kvtest::DialogPlayer create;
    create.Type(kIdDbName, "ledger").Type(kIdDbDirectory, folder).Click(IDOK);
    create.Start();
    EXPECT_EQ(RunCreateDatabase(), IDOK);
    EXPECT_TRUE(create.Finish());
    // The name typed has no extension; the file gets ".db" and stands in the chosen folder.
    EXPECT_TRUE(fs::exists(db_.path().parent_path() / "ledger.db"));
    EXPECT_EQ(StatusText(), "Database ledger Created in directory " + folder);

    kvtest::DialogPlayer again;
    // Repeats the same name and folder, so the file made above is what causes the refusal.
    again.Type(kIdDbName, "ledger").Type(kIdDbDirectory, folder).Click(IDOK).AnswerBox(IDOK);
    again.Start();
    EXPECT_EQ(RunCreateDatabase(), IDCANCEL);
    EXPECT_TRUE(again.Finish());

    kvtest::DialogPlayer user;
    user.Type(kIdUserName, "bob").Type(kIdUserPassword, "pw").Click(IDOK).AnswerBox(IDOK);
    user.Start();
    EXPECT_EQ(RunCreateUser(), IDCANCEL);
    EXPECT_TRUE(user.Finish());

    kvtest::DialogPlayer modify;
    // Nothing is changed in the form: OK alone sends the modification, which SQLite refuses
    // because it has no users.
    modify.Click(IDOK).AnswerBox(IDOK);
    modify.Start();
    EXPECT_EQ(RunModifyUser("bob"), IDCANCEL);
    EXPECT_TRUE(modify.Finish());
    // The boxes are not cleared between the dialogs, so this one list also proves that the first
    // creation showed none and that each of the three refusals showed exactly one.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Database with the same name already exists", "Create User Failed ",
                                                 "Error While modifying user privileges"}));
}

}  // namespace
