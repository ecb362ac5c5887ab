// Query windows headless: their titles and numbers, the builder database
// name, the builder commands as they are sent or posted (the builder stand-in
// records what its window receives), Save and the recent files, Show SQL,
// closing with unsaved changes, query files, the template window and the
// builder as a modal dialog.
#include <gtest/gtest.h>

#include <filesystem>

#include "kvlib/app.h"
#include "kvlib/streams.h"
#include "kvlib/trace.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "query_frame.h"
#include "resources.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/menus.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

// Exercises query windows from the outside: a test issues a frame command, answers its dialogs
// from a queue, runs the message queue and compares titles, editor text and files with what it
// expects. Builder finds the KVBLD_ exports by name; they give the last QBE_Run call, the last
// data passed and the comma-separated command ids received. Answers must be queued before the
// command that asks for them, and PumpUntilIdle must run before anything posted can be checked.
// The fixture's helpers share app_, which Start creates and ConnectWith connects.
template <typename F>
F Builder(const char* name) {
    // The cast checks nothing, so F has to match the export's real signature. A name that is not
    // found gives a null pointer, which Commands and ResetBuilder test for before calling.
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandle("KVBLD30"), name));
}

// Serves for window titles and editor contents alike; text beyond 255 characters is cut to fit the
// buffer.
std::string Caption(HWND hwnd) {
    char text[256] = {};
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

class QueryWindowTest : public narvel::test::NarvelAppFixture {
protected:
    CNarvelApp& StartConnected() {
        Start();
        ConnectWith("DSN=Narvel;");
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void;
        // after a failed connection the test runs on.
        EXPECT_TRUE(app_->IsConnected());
        return *app_;
    }
    HWND Active() { return static_cast<HWND>(SendMessage(app_->MainFrame()->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0)); }
    // Null when the active child is some other kind of window, or when there is none, so callers
    // assert on the result before using it.
    CQueryFrame* ActiveQuery() { return dynamic_cast<CQueryFrame*>(CWnd::FromHandlePermanent(Active())); }
    // The query window that Build Query opened.
    CQueryFrame* BuildQuery() {
        // The command goes through the application's routing as a menu choice would. The queue is
        // run before the active child is read, so that work posted during the opening is done.
        app_->OnCmdMsg(kCmdBuildQuery, 0, nullptr);
        win::test::PumpUntilIdle();
        return ActiveQuery();
    }
    static HWND Editor(CQueryFrame* q) { return GetDlgItem(q->m_hWnd, 2100); }
    // An empty string means that the builder recorded no command, while "(no builder)" means that
    // the export itself was not found.
    static std::string Commands() {
        auto commands = Builder<const char* (*)()>("KVBLD_COMMANDS");
        return commands ? commands() : "(no builder)";
    }
    static void ResetBuilder() {
        if (auto reset = Builder<void (*)()>("KVBLD_RESET")) reset();
    }
    void Type(CQueryFrame* q, const std::string& text) {
        SetWindowText(Editor(q), text.c_str());
        // Setting the text of an edit control clears its modified flag, so the flag is set by hand
        // afterwards; in the other order the text would not count as an unsaved change.
        SendMessage(Editor(q), EM_SETMODIFY, 1, 0);
    }
};

TEST_F(QueryWindowTest, NumbersRiseAndAFileMakesAnUntitledWindow) {
    CNarvelApp& app = StartConnected();
    // Has to come before the first Build Query, which replaces the default with the connected
    // database's name.
    EXPECT_EQ(CQueryFrame::BuilderDatabase(), kDefaultBuilderDatabase);
    CQueryFrame* first = BuildQuery();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Caption(first->m_hWnd), "Query1");
    EXPECT_EQ(app.MainFrame()->CurrentSet(), kQueryTemplate);
    EXPECT_TRUE(IsWindow(Editor(first)));
    // Build Query passes the connected database's name, which the builder
    // keeps for windows opened without one.
    EXPECT_EQ(CQueryFrame::BuilderDatabase(), app.m_appObject.database.GetName());
    std::string last = Builder<const char* (*)()>("KVBLD_LASTCALL")();
    // A search from the back limited to position 0 can match at the start alone, so this is a
    // prefix test: the window's handle must be the first argument.
    EXPECT_EQ(last.rfind("QBE_Run(" + std::to_string(first->m_hWnd) + ",", 0), 0u) << last;
    EXPECT_STREQ(static_cast<const char*>(Builder<const void* (*)()>("KVBLD_LASTDATA")()),
                 app.m_appObject.database.GetName().c_str());
    // The buffer size and the SQL edit's handle stand side by side in the recorded call. The
    // commas around them keep either number from matching as part of a longer one.
    EXPECT_NE(last.find("," + std::to_string(kQueryFileNameSize) + "," + std::to_string(app.m_hSqlEdit) + ","),
              std::string::npos)
        << last;
    CQueryFrame* second = BuildQuery();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Caption(second->m_hWnd), "Query2");
    // The handle is copied so that the checks after the close need not go through the frame
    // object.
    HWND closing = second->m_hWnd;
    second->OnFileClose();
    EXPECT_TRUE(IsWindow(closing)) << "Close only posts the builder's close";
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(closing));
    // File New inside a query window: no database name, the builder's kept.
    first->MDIActivate();
    first->OnFileNew();
    win::test::PumpUntilIdle();
    CQueryFrame* third = ActiveQuery();
    ASSERT_NE(third, nullptr);
    // Query2 is closed by now, yet its number is not given out again.
    EXPECT_EQ(Caption(third->m_hWnd), "Query3");
    EXPECT_STREQ(static_cast<const char*>(Builder<const void* (*)()>("KVBLD_LASTDATA")()),
                 app.m_appObject.database.GetName().c_str());
    // A query file: untitled, the editor holds the file's text.
    fs::path file = home() / "orders.qry";
    kvtest::WriteFile(file, "SELECT * FROM orders");
    win::QueueAnswer(IDOK, file.string());
    third->OnFileOpen();
    win::test::PumpUntilIdle();
    CQueryFrame* opened = ActiveQuery();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Caption(opened->m_hWnd), "");
    EXPECT_STREQ(opened->FileName(), file.c_str());
    EXPECT_EQ(Caption(Editor(opened)), "SELECT * FROM orders");
    // The window opened from a file took no number, so the count still stands at the 3 of the last
    // titled window.
    EXPECT_EQ(CQueryFrame::WindowNumber(), 3);
    // Disconnecting closes them all.
    HWND windows[] = {first->m_hWnd, third->m_hWnd, opened->m_hWnd};
    app.OnDisconnect();
    win::test::PumpUntilIdle();
    EXPECT_FALSE(app.IsConnected());
    for (HWND w : windows) EXPECT_FALSE(IsWindow(w));
}

// Frames are created directly, with no connection and no Build Query, so the second argument of
// Create decides the name: null leaves the builder's own, and a different name replaces it.
TEST_F(QueryWindowTest, TheBuilderDatabaseIsOrvantaBeforeAnyWindowWasGivenOne) {
    Start();
    ASSERT_TRUE(app_->m_pMainWnd);
    auto* q = new CQueryFrame;
    ASSERT_TRUE(q->Create(nullptr, nullptr));
    EXPECT_STREQ(static_cast<const char*>(Builder<const void* (*)()>("KVBLD_LASTDATA")()), "Orvanta");
    // The same name in other letters keeps the one there.
    auto* other = new CQueryFrame;
    ASSERT_TRUE(other->Create(nullptr, "ORVANTA"));
    EXPECT_EQ(CQueryFrame::BuilderDatabase(), "Orvanta");
    auto* third = new CQueryFrame;
    ASSERT_TRUE(third->Create(nullptr, "Sales"));
    EXPECT_EQ(CQueryFrame::BuilderDatabase(), "Sales");
}

TEST_F(QueryWindowTest, CommandsAreSentOrPostedToTheBuilder) {
    StartConnected();
    CQueryFrame* q = BuildQuery();
    ASSERT_NE(q, nullptr);
    // Drops whatever the opening recorded, so the lists compared below start empty.
    ResetBuilder();
    // Posted: the builder has them only after the queue ran.
    struct Posted {
        void (CQueryFrame::*command)();
        const char* id;
    };
    const Posted posted[] = {
        {&CQueryFrame::OnAddTable, "2029"}, {&CQueryFrame::OnExpression, "2030"}, {&CQueryFrame::OnOptions, "2028"}};
    // Answers are taken in the order queued: Add Table puts "orders" into the editor and
    // Expression adds " WHERE id > 1", whose leading space keeps the words apart. Options gets no
    // answer.
    win::QueueAnswer(IDOK, "orders");
    win::QueueAnswer(IDOK, " WHERE id > 1");
    std::string expected;
    for (const Posted& p : posted) {
        (q->*p.command)();
        // The list must not have grown yet. In the second round it is "2029" here and "2029,2030"
        // after the pump, which tells a posted command from a sent one.
        EXPECT_EQ(Commands(), expected) << p.id;
        win::test::PumpUntilIdle();
        expected += (expected.empty() ? "" : ",") + std::string(p.id);
        EXPECT_EQ(Commands(), expected) << p.id;
    }
    EXPECT_EQ(Caption(Editor(q)), "orders WHERE id > 1");
    // Sent: there as soon as the command returns.
    fs::path file = home() / "first.qry";
    // The window has no file name yet, so Save asks for one and needs this answer.
    win::QueueAnswer(IDOK, file.string());
    q->OnFileSave();
    expected += ",2026";
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(kvtest::ReadFile(file), "orders WHERE id > 1");
    q->OnShowSql();
    expected += ",2031";
    EXPECT_EQ(Commands(), expected);
    fs::path copy = home() / "copy.qry";
    win::QueueAnswer(IDOK, copy.string());
    q->OnFileSaveAs();
    expected += ",2027";
    EXPECT_EQ(Commands(), expected);
    // Save As moves the window to the new file, so a later Save would go to the copy.
    EXPECT_STREQ(q->FileName(), copy.c_str());
    HWND window = q->m_hWnd;
    q->OnFileClose();
    // Close is posted like the first three commands: the list still ends with 2027 here and gains
    // 2033 once the queue has run.
    EXPECT_EQ(Commands(), expected);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Commands(), expected + ",2033");
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(QueryWindowTest, SaveAddsTheNameTheBuilderLeftToTheRecentFiles) {
    CNarvelApp& app = StartConnected();
    CQueryFrame* q = BuildQuery();
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->FileName(), "");
    Type(q, "SELECT 1");
    // The extension is in capitals, and the recent file entry is still expected to open a query
    // window further down.
    fs::path file = home() / "saved.QRY";
    win::QueueAnswer(IDOK, file.string());
    // Emptied first, so the last box on the list is the one this Save put up.
    win::ClearShownBoxes();
    q->OnFileSave();
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().caption, "Save Query As");
    EXPECT_STREQ(q->FileName(), file.c_str());
    EXPECT_EQ(kvtest::ReadFile(file), "SELECT 1");
    ASSERT_FALSE(app.RecentFiles().empty());
    EXPECT_EQ(app.RecentFiles().front(), file.string());
    // A second Save writes the same file without asking.
    Type(q, "SELECT 2");
    win::ClearShownBoxes();
    q->OnFileSave();
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(kvtest::ReadFile(file), "SELECT 2");
    // The recent query file opens a query window (whatever it holds).
    app.MainFrame()->MDIActivate(app.m_sqlDoc->Views().front()->GetParentFrame());
    HWND main = app.m_pMainWnd->m_hWnd;
    // Sent for the File menu, the first popup, as opening it would do, so the recent file entries
    // are brought up to date before the first one is chosen.
    SendMessage(main, WM_INITMENUPOPUP, GetSubMenu(GetMenu(main), 0), 0);
    app.OnCmdMsg(ID_FILE_MRU_FILE1, 0, nullptr);
    win::test::PumpUntilIdle();
    CQueryFrame* reopened = ActiveQuery();
    ASSERT_NE(reopened, nullptr);
    // A second window opens on the file although the first one still shows it.
    EXPECT_NE(reopened, q);
    EXPECT_STREQ(reopened->FileName(), file.c_str());
    EXPECT_EQ(Caption(Editor(reopened)), "SELECT 2");
    // Chosen inside a query window, a recent script file opens a query
    // window too.
    fs::path script = home() / "fill.sql";
    kvtest::WriteFile(script, "SELECT 3");
    // Adding the script puts it at the front of the list, so the same command id now means this
    // file.
    app.AddToRecentFileList(script.c_str());
    uint32_t executed = app.m_history.GetCount();
    HWND bar = app.m_pMainWnd->m_hWnd;
    SendMessage(bar, WM_INITMENUPOPUP, GetSubMenu(GetMenu(bar), 0), 0);
    // Goes in at the main frame instead of the application, so the active query window can take
    // part in the routing.
    app.MainFrame()->OnCmdMsg(ID_FILE_MRU_FILE1, 0, nullptr);
    win::test::PumpUntilIdle();
    CQueryFrame* onScript = ActiveQuery();
    ASSERT_NE(onScript, nullptr);
    EXPECT_NE(onScript, reopened);
    EXPECT_STREQ(onScript->FileName(), script.c_str());
    EXPECT_EQ(Caption(Editor(onScript)), "SELECT 3");
    EXPECT_EQ(app.m_history.GetCount(), executed) << "nothing ran as a script";
}

TEST_F(QueryWindowTest, ShowSqlActivatesTheSqlWindowOnlyWhenTextArrived) {
    CNarvelApp& app = StartConnected();
    // Cleared so that the statement found at the end can have come from the builder alone.
    app.m_sqlDoc->SetStatementText("");
    CQueryFrame* q = BuildQuery();
    ASSERT_NE(q, nullptr);
    // The editor is empty, so no text arrives and the query window stays active.
    q->OnShowSql();
    EXPECT_EQ(Active(), q->m_hWnd);
    Type(q, "SELECT name FROM parts");
    q->OnShowSql();
    EXPECT_EQ(Caption(app.m_hSqlEdit), "SELECT name FROM parts");
    EXPECT_EQ(Active(), app.m_sqlDoc->Views().front()->GetParentFrame()->m_hWnd);
    EXPECT_EQ(app.m_sqlDoc->GetStatementText(), "SELECT name FROM parts");
}

TEST_F(QueryWindowTest, CloseAllChildWindowsStopsAtABuilderThatKeepsItsWindow) {
    CNarvelApp& app = StartConnected();
    CQueryFrame* q = BuildQuery();
    ASSERT_NE(q, nullptr);
    HWND window = q->m_hWnd;
    Type(q, "SELECT 1");
    win::ClearShownBoxes();
    win::QueueAnswer(IDCANCEL);
    // The cancelled question makes the whole call fail and leaves the window open with its text
    // still unsaved, which is why the next call asks again.
    EXPECT_FALSE(app.CloseAllChildWindows());
    EXPECT_TRUE(IsWindow(window));
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, "Save changes to the query?");
    // The mask leaves the button set and drops icon and default button bits, which may vary.
    EXPECT_EQ(win::ShownBoxes().back().style & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
    // No: the window goes and the others minimise.
    win::QueueAnswer(IDNO);
    EXPECT_TRUE(app.CloseAllChildWindows());
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    // Yes saves first.
    CQueryFrame* next = BuildQuery();
    ASSERT_NE(next, nullptr);
    Type(next, "SELECT 3");
    fs::path file = home() / "kept.qry";
    // Two answers for one message: Yes to the question, then the file name, since this query was
    // never saved.
    win::QueueAnswer(IDYES);
    win::QueueAnswer(IDOK, file.string());
    // The message is sent, not posted, so the file is written by the time it returns; 1 means that
    // the session may end.
    EXPECT_EQ(SendMessage(next->m_hWnd, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(kvtest::ReadFile(file), "SELECT 3");
}

TEST_F(QueryWindowTest, TheTemplateWindowStartsItsBuilderInItsView) {
    CNarvelApp& app = StartConnected();
    ResetBuilder();
    CDocument* doc = app.m_queryTemplate->OpenDocumentFile(nullptr, true);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CVqbView*>(doc->Views().front());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->m_stream, 0);
    std::string last = Builder<const char* (*)()>("KVBLD_LASTCALL")();
    EXPECT_EQ(last.rfind("QBE_Run(" + std::to_string(view->m_hWnd) + ",", 0), 0u) << last;
    // The same stream as the query windows'.
    CQueryFrame* q = BuildQuery();
    ASSERT_NE(q, nullptr);
    std::string again = Builder<const char* (*)()>("KVBLD_LASTCALL")();
    // Offsets are compared, so the stream's number must stand at the same place in both recorded
    // calls.
    EXPECT_EQ(again.find("," + std::to_string(view->m_stream) + ","),
              last.find("," + std::to_string(view->m_stream) + ","));
    // Its view's commands: AddTable posted, SQL sent, Options nothing.
    ResetBuilder();
    win::QueueAnswer(IDOK, "parts");
    view->OnCmdMsg(kCmdQueryAddTable, 0, nullptr);
    EXPECT_EQ(Commands(), "");
    win::test::PumpUntilIdle();
    EXPECT_EQ(Commands(), "2029");
    view->OnCmdMsg(kCmdQueryShowSql, 0, nullptr);
    EXPECT_EQ(Commands(), "2029,2031");
    EXPECT_EQ(Caption(app.m_hSqlEdit), "parts");
    view->OnCmdMsg(kCmdQueryOptions, 0, nullptr);
    // Pumped although nothing is expected, because a posted Options command would otherwise go
    // unnoticed.
    win::test::PumpUntilIdle();
    EXPECT_EQ(Commands(), "2029,2031");
    // Its document asks the builder before it closes.
    HWND editor = GetDlgItem(view->m_hWnd, 2100);
    SetWindowText(editor, "SELECT 9");
    SendMessage(editor, EM_SETMODIFY, 1, 0);
    win::QueueAnswer(IDCANCEL);
    // Cancel keeps the document open and the text modified, so the second SaveModified asks again
    // and No lets it close.
    EXPECT_FALSE(doc->SaveModified());
    win::QueueAnswer(IDNO);
    EXPECT_TRUE(doc->SaveModified());
}

TEST_F(QueryWindowTest, WithoutAnEditControlTheBuilderIsADialogThatHandsBackItsText) {
    Start();
    fs::path file = home() / "view.qry";
    kvtest::WriteFile(file, "SELECT a FROM v");
    char path[128] = {};
    // One byte less than the buffer is copied, so the zeroed last byte ends the string even if the
    // path is cut.
    std::strncpy(path, file.c_str(), sizeof path - 1);
    RtHandle stream = 0;
    ASSERT_GE(KVCREATEDATASTREAM(KVGETAPPHAND(), "ViewQuery", 0, 0, &stream), 0);
    // OK: the text typed over the file's.
    HGLOBAL query = 0;
    win::QueueAnswer(IDOK, "SELECT b FROM v");
    // No edit control is given to receive the text, so it comes back as a global memory handle in
    // query when the dialog ends.
    KVQBERUN(app_->m_pMainWnd->m_hWnd, stream, path, sizeof path, "Db", 0, 0, &query, 0, 0);
    ASSERT_NE(query, 0);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(query)), "SELECT b FROM v");
    GlobalUnlock(query);
    // The handle belongs to the caller, who unlocks and frees it after reading.
    GlobalFree(query);
    EXPECT_STREQ(path, file.c_str());
    // Cancel: no text.
    query = 0;
    KVQBERUN(app_->m_pMainWnd->m_hWnd, stream, path, sizeof path, "Db", 0, 0, &query, 0, 0);
    EXPECT_EQ(query, 0);
}

}  // namespace
