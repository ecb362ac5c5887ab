// The manager headless: start-up and its settings, the logo, the toolbar
// sets, connecting to the embedded default and to PostgreSQL, the windows of
// a connection, Execute with the history and the log, and disconnecting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kv/prs_records.h"
#include "kvlib/app.h"
#include "kvprs/errors.h"
#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "win/dialogs.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Caption(HWND hwnd) {
    char text[256] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

class NarvelAppTest : public narvel::test::NarvelAppFixture {
protected:
    // The program's profile, written before it starts.
    void Profile(const std::string& text) { WriteSettingsFile("narvel.INI", text); }
    std::vector<std::string> Children() {
        std::vector<std::string> titles;
        for (HWND c = GetWindow(app_->MainFrame()->m_hWndMDIClient, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetParent(c) == app_->MainFrame()->m_hWndMDIClient) titles.push_back(Caption(c));
        std::sort(titles.begin(), titles.end());
        return titles;
    }
};

TEST_F(NarvelAppTest, StartsWithTheUnconnectedFrame) {
    CNarvelApp& app = Start();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Caption(frame->m_hWnd), "Narvel");
    EXPECT_TRUE(IsZoomed(frame->m_hWnd));
    EXPECT_EQ(frame->CurrentSet(), 2u);
    ASSERT_EQ(frame->m_wndToolBar.GetCount(), 10);
    EXPECT_EQ(frame->m_wndToolBar.GetItemID(0), kCmdConnect);
    EXPECT_EQ(frame->m_wndToolBar.GetItemID(9), kCmdAbout);
    EXPECT_EQ(frame->m_wndStatusBar.GetCount(), 4);
    EXPECT_FALSE(app.IsConnected());
    EXPECT_TRUE(app.m_history.IsOpen());
    int16_t mode = -1;
    KVGETAPPMODE(KVGETAPPHAND(), &mode);
    EXPECT_EQ(mode, 5);
    EXPECT_EQ(AboutVersionText(GetRuntimeVersion()), "Version  3.00");
    // Nothing is registered or connected before File Connect.
    EXPECT_FALSE(fs::exists(home() / "narvel.db"));
}

TEST_F(NarvelAppTest, ProfileSettingsAtStartUp) {
    struct Case {
        const char* profile;
        bool connected;
        int16_t mode;
    };
    const Case cases[] = {
        {"[UI Options]\nOpenWithConnect=true\n", true, 5},
        {"[UI Options]\nOpenWithConnect=YES\n", false, 5},
        {"[DEBUG]\nSHOWSQLSTMTS=on\n", false, 7},
        {"[DEBUG]\nSHOWSQLSTMTS=1\n", false, 5},
    };
    for (const Case& c : cases) {
        Profile(c.profile);
        fs::remove(home() / "narvel.db");
        win::QueueAnswer(IDOK, "DSN=Narvel;");
        CNarvelApp& app = Start();
        EXPECT_EQ(app.IsConnected(), c.connected) << c.profile;
        int16_t mode = -1;
        KVGETAPPMODE(KVGETAPPHAND(), &mode);
        EXPECT_EQ(mode, c.mode) << c.profile;
        TearDown();
        SetUp();
        win::ClearAnswers();
    }
}

TEST_F(NarvelAppTest, TheLogoGoesAfter3500MsOrAtTheFirstKeyOrButtonPress) {
    for (DWORD start : {DWORD(1000), DWORD(0xFFFFF000)}) {  // the second wraps the tick count
        win::TestClock clock(start);
        CNarvelApp& app = Start();
        ASSERT_TRUE(app.LogoShown());
        clock.Advance(3500);
        EXPECT_TRUE(app.OnIdle(0));
        EXPECT_TRUE(app.LogoShown());
        clock.Advance(1);
        app.OnIdle(0);
        EXPECT_FALSE(app.LogoShown()) << start;
        TearDown();
        SetUp();
    }
    // Any key or button press closes it; other messages leave it.
    win::TestClock clock(0);
    const std::pair<UINT, bool> messages[] = {
        {WM_MOUSEMOVE, false},    {WM_KEYUP, false},        {WM_CHAR, false},         {WM_KEYDOWN, true},
        {WM_SYSKEYDOWN, true},    {WM_LBUTTONDOWN, true},   {WM_RBUTTONDOWN, true},   {WM_MBUTTONDOWN, true},
        {WM_NCLBUTTONDOWN, true}, {WM_NCRBUTTONDOWN, true}, {WM_NCMBUTTONDOWN, true},
    };
    for (auto [message, closes] : messages) {
        CNarvelApp& app = Start();
        ASSERT_TRUE(app.LogoShown());
        MSG msg{app.m_logo.m_hWnd, message, 'A', 0, 0, {}};
        app.PreTranslateMessage(&msg);
        EXPECT_EQ(app.LogoShown(), !closes) << std::hex << message;
        TearDown();
        SetUp();
    }
}

// The logo is a dialog that holds one bitmap button showing bitmap 553,
// its client area exactly the bitmap, centred on the screen.
TEST_F(NarvelAppTest, TheLogoIsABitmapButtonCentredOnTheScreen) {
    CNarvelApp& app = Start();
    ASSERT_TRUE(app.LogoShown());
    HWND logo = app.m_logo.m_hWnd, button = GetDlgItem(logo, kLogoButton);
    ASSERT_NE(button, 0);
    EXPECT_EQ(GetParent(logo), app.MainFrame()->m_hWnd);
    EXPECT_TRUE(GetWindowLong(button, GWL_STYLE) & BS_OWNERDRAW);
    RECT client, face, window;
    GetClientRect(logo, &client);
    GetWindowRect(button, &face);
    GetWindowRect(logo, &window);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 160);
    EXPECT_EQ(face.right - face.left, 320);
    EXPECT_EQ(face.bottom - face.top, 160);
    POINT origin{0, 0};
    ClientToScreen(logo, &origin);
    EXPECT_EQ(face.left, origin.x);
    EXPECT_EQ(face.top, origin.y);
    EXPECT_EQ(window.left, (GetSystemMetrics(SM_CXSCREEN) - (window.right - window.left)) / 2);
    EXPECT_EQ(window.top, (GetSystemMetrics(SM_CYSCREEN) - (window.bottom - window.top)) / 2);
    win::Surface picture = win::CaptureWindow(button);
    EXPECT_EQ(picture.At(4, 4), 0x000080u) << "the blue ground";
    EXPECT_EQ(picture.At(100, 160 - 14), 0xFFFFFFu) << "the white rule";
    int white = 0;
    for (int y = 40; y < 110; ++y)
        for (int x = 60; x < 260; ++x) white += picture.At(x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 1000) << "the name";
}

// The About box with its logo control comes up in every program started.
TEST_F(NarvelAppTest, AboutComesUpWithItsLogoInEveryProgramStarted) {
    for (int round = 0; round < 2; ++round) {
        CNarvelApp& app = Start();
        win::ClearShownBoxes();
        win::QueueAnswer(IDOK, "");
        app.OnAbout();
        ASSERT_EQ(win::ShownBoxes().size(), 1u) << "round " << round;
        EXPECT_EQ(win::ShownBoxes()[0].caption, "About Narvel");
        EXPECT_EQ(win::ShownBoxes()[0].answer, IDOK);
        // The logo control's class paints bitmap 1009 over its window.
        HWND logo = CreateWindow("KVBvnLogo", "", WS_CHILD | WS_VISIBLE, 10, 10, 64, 48, app.MainFrame()->m_hWnd, 0,
                                 kInstance, nullptr);
        ASSERT_NE(logo, 0);
        win::test::PumpUntilIdle();
        win::Surface picture = win::CaptureWindow(logo);
        EXPECT_EQ(picture.At(2, 2), 0x000080u) << "the blue ground";
        EXPECT_EQ(picture.At(20, 48 - 14), 0xFFFFFFu) << "the white rule";
        DestroyWindow(logo);
        TearDown();
        SetUp();
    }
}

// The About box comes up centred over the main window, Escape closes it.
TEST_F(NarvelAppTest, AboutIsCentredOverTheMainWindow) {
    CNarvelApp& app = Start();
    RECT main{}, about{};
    GetWindowRect(app.MainFrame()->m_hWnd, &main);
    kvtest::DialogPlayer player;
    player.Do([&](HWND d) { GetWindowRect(d, &about); }).Key(VK_ESCAPE);
    player.Start();
    app.OnAbout();
    EXPECT_TRUE(player.Finish());
    EXPECT_LE(std::abs((about.left + about.right) / 2 - (main.left + main.right) / 2), 1);
    EXPECT_LE(std::abs((about.top + about.bottom) / 2 - (main.top + main.bottom) / 2), 1);
    EXPECT_FALSE(FindWindow(nullptr, "About Narvel"));
}

TEST_F(NarvelAppTest, SwitchToolbarSets) {
    CNarvelApp& app = Start();
    CMainFrame* frame = app.MainFrame();
    struct Case {
        UINT set, current;
        int buttons;
    };
    const Case cases[] = {{3, 3, 12}, {3, 3, 12}, {4, 4, 15}, {2000, 2000, 14}, {7, 3, 12}, {2, 2, 10}};
    for (const Case& c : cases) {
        EXPECT_TRUE(frame->SwitchToolbar(c.set));
        EXPECT_EQ(frame->CurrentSet(), c.current) << c.set;
        EXPECT_EQ(frame->m_wndToolBar.GetCount(), c.buttons) << c.set;
    }
}

TEST_F(NarvelAppTest, ConnectsToTheEmbeddedDefaultAndOpensItsWindows) {
    CNarvelApp& app = Start();
    ConnectWith("DSN=Narvel;");
    ASSERT_TRUE(app.IsConnected());
    EXPECT_EQ(app.m_dataSource, "Narvel");
    EXPECT_EQ(StatusText(), "Connected to Narvel ( SQLite ) ");
    EXPECT_TRUE(fs::exists(home() / "narvel.db"));
    EXPECT_EQ(Children(), (std::vector<std::string>{"Data Objects", "Result Window", "SQL Window"}));
    EXPECT_EQ(app.m_info.dbmsName, "SQLite");
    EXPECT_EQ(app.m_info.database, (home() / "narvel.db").string());
    EXPECT_EQ(app.m_info.quote, "\"");  // the run-time delimits names where the driver has a quote
    EXPECT_EQ(app.MainFrame()->CurrentSet(), 3u);
    // The data source heads the recent list in the profile; while connected
    // the menu lists files.
    EXPECT_NE(Bytes(home() / "narvel.INI").find("Narvel"), std::string::npos);
    EXPECT_TRUE(app.RecentFiles().empty());

    // Closing the SQL window minimises it.
    HWND sql = app.m_sqlDoc->Views().front()->GetParentFrame()->m_hWnd;
    RECT tiled;
    GetWindowRect(sql, &tiled);
    SendMessage(sql, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(sql));
    EXPECT_TRUE(IsIconic(sql));
    // Its icon sits in the bottom row of the client, with its title under it.
    HWND client = app.MainFrame()->m_hWndMDIClient;
    RECT area, icon;
    GetClientRect(client, &area);
    GetWindowRect(sql, &icon);
    MapWindowPoints(0, client, reinterpret_cast<POINT*>(&icon), 2);
    EXPECT_GT(icon.top, area.bottom - GetSystemMetrics(SM_CYICONSPACING));
    EXPECT_LT(icon.left, GetSystemMetrics(SM_CXICONSPACING));
    // The icon lies over the Result Window, and so does its title, highlighted.
    RECT frame;
    GetWindowRect(app.MainFrame()->m_hWnd, &frame);
    GetWindowRect(sql, &icon);
    win::Surface picture = win::CaptureWindow(app.MainFrame()->m_hWnd);
    COLORREF h = GetSysColor(COLOR_HIGHLIGHT);
    uint32_t highlight = uint32_t(GetRValue(h)) << 16 | uint32_t(GetGValue(h)) << 8 | GetBValue(h);
    int lit = 0;
    for (int y = icon.bottom + 2; y < icon.bottom + 14; ++y)
        for (int x = icon.left - 10; x < icon.right + 10; ++x)
            lit += picture.At(x - frame.left, y - frame.top) == highlight;
    EXPECT_GT(lit, 100);
    // A double click on the icon opens the window where it was.
    win::test::DoubleClick(
        POINT{static_cast<int16_t>((icon.left + icon.right) / 2), static_cast<int16_t>((icon.top + icon.bottom) / 2)});
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsIconic(sql));
    RECT open;
    GetWindowRect(sql, &open);
    EXPECT_EQ(open.left, tiled.left);
    EXPECT_EQ(open.top, tiled.top);
    EXPECT_EQ(open.bottom, tiled.bottom);

    app.OnDisconnect();
    win::test::PumpUntilIdle();
    EXPECT_FALSE(app.IsConnected());
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(app.MainFrame()->CurrentSet(), 2u);
    EXPECT_EQ(StatusText(), "Ready");
    ASSERT_FALSE(app.RecentFiles().empty());
    EXPECT_EQ(app.RecentFiles()[0], "Narvel");
}

TEST_F(NarvelAppTest, ProfileModesAndFormatsOfTheDataSource) {
    Profile("[SQLite]\nDBMODE=0x82040800\n[Narvel]\nDateDisplayFormat=DEFAULT\n");
    CNarvelApp& app = Start();
    ConnectWith("DSN=Narvel;");
    ASSERT_TRUE(app.IsConnected());
    EXPECT_EQ(app.m_info.quote, "\"");
    EXPECT_EQ(app.m_dateDisplayFormat, "DEFAULT");
    EXPECT_EQ(app.m_dateDriverFormat, "NI");
    // A second connect disconnects first and keeps the file list of the first.
    app.AddToRecentFileList("/tmp/a.sql");
    ConnectWith("DSN=Narvel;");
    EXPECT_TRUE(app.IsConnected());
    EXPECT_NE(Bytes(home() / "narvel.INI").find("FILE1=/tmp/a.sql"), std::string::npos);
    EXPECT_EQ(Children().size(), 3u);
}

TEST_F(NarvelAppTest, TheDbmsModeDecidesWhetherNamesAreQuoted) {
    // The driver group without the bit that delimits names empties the
    // quote; 0x0 is not applied.
    const std::pair<const char*, const char*> cases[] = {{"0x80040800", ""}, {"0x0", "\""}, {"82040800", "\""}};
    for (auto [mode, quote] : cases) {
        Profile(std::string("[SQLite]\nDBMODE=") + mode + "\n");
        CNarvelApp& app = Start();
        ConnectWith("DSN=Narvel;");
        ASSERT_TRUE(app.IsConnected());
        EXPECT_EQ(app.m_info.quote, quote) << mode;
        TearDown();
        SetUp();
    }
}

TEST_F(NarvelAppTest, ExecuteKeepsTheHistoryAndTheLog) {
    std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    kvtest::ScopedEnv tz("TZ", "UTC");
    tzset();
    win::TestClock clock(0, 86400);
    CNarvelApp& app = Start();
    ConnectWith("DSN=Narvel;");
    ASSERT_TRUE(app.IsConnected());
    app.m_logOn = 1;
    app.m_logFile = (home() / "narvel.log").string();
    // INT is no generic type name: the statement goes to the source as written.
    const char* statements[] = {"CREATE TABLE t (a INT)", "INSERT INTO t VALUES (7)", "SELECT a FROM t"};
    for (const char* s : statements) {
        app.m_sqlDoc->SetStatementText(s);
        app.OnExecute();
    }
    EXPECT_EQ(WorkspaceLines(), (std::vector<std::string>{"a", "7"}));
    EXPECT_EQ(app.m_history.GetCount(), 3u);
    app.OnPrevCommand();
    EXPECT_EQ(app.m_sqlDoc->GetStatementText(), "INSERT INTO t VALUES (7)");
    app.OnNextCommand();
    EXPECT_EQ(app.m_sqlDoc->GetStatementText(), "SELECT a FROM t");
    std::string entry =
        "\r\n-- Start Time  Fri Jan  2 00:00:00 1970\r\n\r\nSELECT a FROM t ; \r\n-- End Time   Fri Jan  2 00:00:00 "
        "1970\r\n";
    std::string log = Bytes(home() / "narvel.log");
    EXPECT_EQ(log.size(), 3 * entry.size() - 2 * std::string("SELECT a FROM t").size() +
                              std::string("CREATE TABLE t (a INT)INSERT INTO t VALUES (7)").size());
    EXPECT_EQ(log.substr(log.size() - entry.size()), entry);
    // A log file that cannot be opened says so.
    app.m_logFile = (home() / "no/such/narvel.log").string();
    app.OnExecute();
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, "Error Opening Log file");
    // Connecting again empties the history.
    ConnectWith("DSN=Narvel;");
    EXPECT_EQ(app.m_history.GetCount(), 0u);
    std::string history = app.m_history.FileName();
    struct stat st {};
    ASSERT_EQ(stat(history.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    app.ExitInstance();
    EXPECT_FALSE(fs::exists(history));
    EXPECT_FALSE(app.IsConnected());
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(NarvelAppTest, SaveAsAppendsTheStatementToAScript) {
    CNarvelApp& app = Start();
    ConnectWith("DSN=Narvel;");
    ASSERT_TRUE(app.IsConnected());
    fs::path script = home() / "old.sql";
    std::ofstream(script, std::ios::binary) << "SELECT 1 ;";
    app.m_sqlDoc->SetStatementText("SELECT 2");
    win::QueueAnswer(IDOK, script.string());
    app.m_sqlDoc->OnFileSaveAs();
    EXPECT_EQ(Bytes(script), "SELECT 1 ;\r\nSELECT 2 ; ");
    // Save is there only while the SQL window holds a statement.
    CMainFrame* frame = app.MainFrame();
    auto saveEnabled = [&] {
        app.OnIdle(0);
        int i = frame->m_wndToolBar.CommandToIndex(ID_FILE_SAVE);
        EXPECT_GE(i, 0);
        return i >= 0 && !(frame->m_wndToolBar.GetButtonStyle(i) & TBBS_DISABLED);
    };
    EXPECT_TRUE(saveEnabled());
    app.m_sqlDoc->SetStatementText("");
    EXPECT_FALSE(saveEnabled());
}

// A child that refuses to end stops the walk; the ones closed before stay
// closed.
class RefusingFrame : public CMDIChildWnd {
protected:
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (msg == WM_QUERYENDSESSION) {
            *result = 0;
            return true;
        }
        return CMDIChildWnd::OnWndMsg(msg, wParam, lParam, result);
    }
};

// Go runs the named form of a folder inside a window and lets the folder's
// database object take over the connection the folder names; without a
// property set or without the form nothing is taken over.
TEST_F(NarvelAppTest, GoRunsAFormOfTheFolderAndTakesOverItsConnection) {
    CNarvelApp& app = Start();
    ConnectWith("DSN=Narvel;");
    ASSERT_TRUE(app.IsConnected());
    HWND host = app.MainFrame()->m_hWnd;
    // Application objects leave the run-time with one disconnect more than
    // they connect (the program's own at exit): these connect once more.
    {
        CAppObject none;
        none.Connect();
        EXPECT_EQ(none.Go(host, "frmResultWindow", 0, 0x8200), kErrNoObject);
    }
    CAppObject runner;
    runner.Connect();
    ASSERT_EQ(runner.Create("Runner", host, host), 0);
    ASSERT_EQ(runner.SetProperty("ConnectionName", "Database"), 0);
    win::ClearShownBoxes();
    EXPECT_EQ(runner.Go(host, "frmResultWindow", 0, 0x8200), kPrsErrStartUpNotFound);
    EXPECT_FALSE(runner.database.IsAttached());

    const PrsLayoutValue layout{0, 0, 3000, 2000};
    PrsObPtr form = nullptr;
    ASSERT_EQ(PRSCREATEOBJECT(runner.object, "frmResultWindow", kPrsClassForm, &layout, 0, nullptr, &form), 0);
    EXPECT_EQ(runner.Go(host, "frmResultWindow", 0, 0x8200), 0);
    ASSERT_TRUE(runner.database.IsAttached());
    EXPECT_EQ(runner.database.GetName(), "Database");
    intptr_t lent = 0, taken = 0;
    app.m_appObject.database.GetHandle(&lent);
    runner.database.GetHandle(&taken);
    EXPECT_NE(taken, 0);
    EXPECT_EQ(taken, lent) << "the same connection";
    PRSUNLOADFORM(form);
    runner.database.DetachConnection();
    runner.Close();
}

TEST_F(NarvelAppTest, CloseAllChildWindowsStopsAtARefusal) {
    CNarvelApp& app = Start();
    EXPECT_TRUE(app.CloseAllChildWindows());  // no child
    CMainFrame* frame = app.MainFrame();
    auto* refusing = new RefusingFrame;
    ASSERT_TRUE(refusing->Create(nullptr, "Refuses", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100},
                                 CWnd::FromHandle(frame->m_hWndMDIClient)));
    auto* plain = new CMDIChildWnd;
    ASSERT_TRUE(plain->Create(nullptr, "Plain", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100},
                              CWnd::FromHandle(frame->m_hWndMDIClient)));
    HWND plainWnd = plain->m_hWnd, refusingWnd = refusing->m_hWnd;
    frame->MDIActivate(plain);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(app.CloseAllChildWindows());
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(plainWnd));
    EXPECT_TRUE(IsWindow(refusingWnd));
}

TEST_F(NarvelAppTest, PostgreSqlConnectionInformation) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    CNarvelApp& app = Start();
    ConnectWith(db.ConnectString());
    ASSERT_TRUE(app.IsConnected());
    EXPECT_EQ(app.m_info.dbmsName, "PostgreSQL");
    EXPECT_FALSE(app.m_info.driverName.empty());
    EXPECT_EQ(app.m_info.transactions, 1);
    EXPECT_EQ(app.m_info.procedures, 1);
    EXPECT_GT(app.m_info.maxColumnName, 0);
    EXPECT_EQ(app.m_info.database, db.name());
    EXPECT_FALSE(app.m_info.user.empty());
    EXPECT_EQ(app.m_info.quote, "\"");
}

}  // namespace

namespace {

// The bubble help the manager shares with the designer: every message passes
// it first; a tip follows 800 ms of rest on a button, and buttons are found
// also while the main window is minimised.
TEST_F(NarvelAppTest, BubbleHelpShowsTheButtonsTipAndLooksWhileMinimised) {
    win::TestClock clock(1000);
    CNarvelApp& app = Start();
    app.CloseLogo();
    CMainFrame* frame = app.MainFrame();
    SetActiveWindow(frame->m_hWnd);
    auto moveOver = [&](int index) {
        RECT rc;
        frame->m_wndToolBar.GetItemRect(index, &rc);
        POINT pt{static_cast<int16_t>((rc.left + rc.right) / 2), static_cast<int16_t>((rc.top + rc.bottom) / 2)};
        POINT screen = pt;
        ClientToScreen(frame->m_wndToolBar.m_hWnd, &screen);
        SetCursorPos(screen.x, screen.y);
        MSG msg{};
        msg.hwnd = frame->m_wndToolBar.m_hWnd;
        msg.message = WM_MOUSEMOVE;
        msg.lParam = static_cast<LPARAM>(MAKELONG(pt.x, pt.y));
        app.PreTranslateMessage(&msg);
    };
    moveOver(0);
    EXPECT_EQ(StatusText(), "Connect to a data source");
    clock.Advance(800);
    win::test::PumpUntilIdle();
    ASSERT_NE(app.m_bubble, nullptr);
    ASSERT_NE(app.m_bubble->m_hWnd, 0);
    EXPECT_TRUE(app.m_bubble->IsWindowVisible());
    EXPECT_EQ(app.m_bubble->GetWindowText(), "Connect");
    // The framework's own tip window of the bar stays away.
    EXPECT_EQ(frame->m_wndToolBar.TipWindow(), 0);
    app.m_bubble->Hide(true);
    ShowWindow(frame->m_hWnd, SW_MINIMIZE);
    SetActiveWindow(frame->m_hWnd);
    moveOver(1);
    EXPECT_EQ(app.m_bubble->m_command, static_cast<UINT>(ID_FILE_OPEN));
}

}  // namespace
