// The result windows: the workspace grid filled by Execute, the update hints
// that reach each of the two views (recorded by views of their classes),
// rebind records, browse windows and their names, Clear WorkSpace, the
// source connection of a run, the confirmation of a delete, the Browse
// commands' enabling, and the grid pane's form and layout.
#include <gtest/gtest.h>

#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "narvel_app.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "win/dialogs.h"

using namespace narvel;

namespace {

struct Seen {
    LPARAM hint;
    int32_t firstColumn;  // of a rebind record, else 0
    bool fromGrid;        // the sender was the grid view
};

std::vector<Seen>& FormSeen() {
    static std::vector<Seen> seen;
    return seen;
}
std::vector<Seen>& GridSeen() {
    static std::vector<Seen> seen;
    return seen;
}

// The hints seen, without the row moves that the stream reports while it
// reads its first rows (they have a test of their own).
std::vector<LPARAM> Hints(const std::vector<Seen>& seen, bool rowMoves = false) {
    std::vector<LPARAM> hints;
    for (const Seen& s : seen)
        if (rowMoves || s.hint != kHintMoveToRow) hints.push_back(s.hint);
    return hints;
}
const Seen* Find(const std::vector<Seen>& seen, LPARAM hint) {
    for (const Seen& s : seen)
        if (s.hint == hint) return &s;
    return nullptr;
}

Seen Note(CView* self, LPARAM hint, CView* sender, CObject* object) {
    auto* rebind = dynamic_cast<CRebindHint*>(object);
    return Seen{hint, rebind ? rebind->firstColumn : 0, sender && sender != self};
}

class RecordingFormView : public CCursFrmView {
    DECLARE_DYNCREATE(RecordingFormView)
public:
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override {
        if (hint != 0) FormSeen().push_back(Note(this, hint, sender, object));
        CCursFrmView::OnUpdate(sender, hint, object);
    }
};
IMPLEMENT_DYNCREATE(RecordingFormView, CCursFrmView)

class RecordingTableView : public CTableView {
    DECLARE_DYNCREATE(RecordingTableView)
public:
    bool formAtConnect = false;
    void OnUpdate(CView* sender, LPARAM hint, CObject* object) override {
        if (hint != 0) GridSeen().push_back(Note(this, hint, sender, object));
        if (hint == kHintConnected) formAtConnect = GetWindow(m_hWnd, GW_CHILD) != 0;
        CTableView::OnUpdate(sender, hint, object);
    }
};
IMPLEMENT_DYNCREATE(RecordingTableView, CTableView)

class RecordingFrame : public CSplitFrame {
    DECLARE_DYNCREATE(RecordingFrame)
protected:
    const CRuntimeClass* GridViewClass() const override { return RUNTIME_CLASS(RecordingTableView); }
};
IMPLEMENT_DYNCREATE(RecordingFrame, CSplitFrame)

// An update that notes what the handler set.
class ProbeUI : public CCmdUI {
public:
    explicit ProbeUI(UINT id) { m_nID = id; }
    void Enable(bool on) override {
        enabled = on;
        CCmdUI::Enable(on);
    }
    bool enabled = false;
};

bool Enabled(CCmdTarget* target, UINT id) {
    ProbeUI ui(id);
    EXPECT_TRUE(target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) << id;
    return ui.enabled;
}

class ResultWindowTest : public narvel::test::NarvelAppFixture {
protected:
    void SetUp() override {
        NarvelAppFixture::SetUp();
        FormSeen().clear();
        GridSeen().clear();
    }
    void TearDown() override { NarvelAppFixture::TearDown(); }
    // The program with result windows of the recording views, connected.
    CNarvelApp& StartConnected(const std::string& connect) {
        CNarvelApp& app = Start();
        auto* recording = new CMultiDocTemplate(kResultTemplate, RUNTIME_CLASS(CSplitDoc),
                                                RUNTIME_CLASS(RecordingFrame), RUNTIME_CLASS(RecordingFormView));
        app.AddDocTemplate(recording);
        app.m_resultTemplate = recording;
        ConnectWith(connect);
        EXPECT_TRUE(app.IsConnected());
        EXPECT_NE(app.m_resultDoc, nullptr);
        FormSeen().clear();
        GridSeen().clear();
        return app;
    }
    void Execute(const std::string& statement) {
        app_->m_sqlDoc->SetStatementText(statement);
        app_->OnExecute();
        win::test::PumpUntilIdle();
    }
    HWND WorkspaceGrid() { return narvel::test::FindGridWindow(app_->m_resultDoc->GetGridView()->m_hWnd); }
    static void Fill(const std::string& connect) {
        kvtest::OdbcConnection direct(connect);
        direct.Exec("CREATE TABLE parts (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        direct.Exec("INSERT INTO parts VALUES (1, 'bolt')");
        direct.Exec("INSERT INTO parts VALUES (2, 'nut')");
        direct.Exec("INSERT INTO parts VALUES (3, 'washer')");
    }

    // Execute of a SELECT fills the workspace grid; the hints of each kind
    // of run reach the record form view only.
    void TheWorkspace(const std::string& connect) {
        Fill(connect);
        CNarvelApp& app = StartConnected(connect);
        CSplitDoc* doc = app.m_resultDoc;
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetWindowName(), "ResultWindow");
        EXPECT_EQ(doc->GetFormName(), "frmResultWindow");
        EXPECT_EQ(doc->m_stream.GetNamePtr(), "$ResultWindow");
        EXPECT_FALSE(Enabled(&app, kCmdClearWorkspace));
        Execute("SELECT id, name FROM parts ORDER BY id");
        std::string boxes;
        for (const win::ShownBox& b : win::ShownBoxes()) boxes += "[" + b.kind + ": " + b.text + "]";
        ASSERT_TRUE(doc->HasResult()) << boxes;
        EXPECT_EQ(Hints(FormSeen()), (std::vector<LPARAM>{kHintRunBegins, kHintRebind, kHintRowsReady}));
        for (const Seen& s : FormSeen()) EXPECT_TRUE(s.fromGrid) << s.hint;
        ASSERT_NE(Find(FormSeen(), kHintRebind), nullptr);
        EXPECT_EQ(Find(FormSeen(), kHintRebind)->firstColumn, 1);
        EXPECT_TRUE(GridSeen().empty());
        // The run-time bound the grid: its rows are the stream's.
        HWND grid = WorkspaceGrid();
        ASSERT_NE(grid, static_cast<HWND>(0));
        KVCURSORINFO info{};
        ASSERT_GE(KVGETCURSORINFO(doc->GetStreamHandle(), &info), 0);
        int16_t columns = info.s_ncols;  // the record is packed
        EXPECT_EQ(columns, 2);
        ASSERT_GE(doc->m_stream.Fetch(2, 0), 0);  // Last: every row read
        ASSERT_GE(KVGETCURSORINFO(doc->GetStreamHandle(), &info), 0);
        int32_t records = info.recordCount;
        EXPECT_EQ(records, 3);
        EXPECT_GE(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 3);
        char name[32] = {};
        int32_t indicator = 0;
        ASSERT_GE(doc->m_stream.ReadColumn(3, 2, 1, name, sizeof name, &indicator), 0);
        EXPECT_STREQ(name, "washer");
        EXPECT_TRUE(Enabled(&app, kCmdClearWorkspace));

        // A statement without result columns sends no rebind.
        FormSeen().clear();
        Execute("UPDATE parts SET name = 'nail' WHERE id = 2");
        EXPECT_EQ(Hints(FormSeen()), (std::vector<LPARAM>{kHintRunBegins}));
        kvtest::OdbcConnection check(connect);
        EXPECT_EQ(check.Query("SELECT name FROM parts WHERE id = 2")[0][0], "nail");
        FormSeen().clear();
        Execute("CREATE TABLE more_parts (a INT)");
        EXPECT_EQ(Hints(FormSeen()), (std::vector<LPARAM>{kHintRunBegins}));
        // A listing bound from its third column.
        FormSeen().clear();
        EXPECT_GE(doc->RunStatement("ResultWindow", "SELECT id, id, name FROM parts", 4, 0x00911808, "3-*", nullptr),
                  0);
        ASSERT_EQ(Hints(FormSeen()), (std::vector<LPARAM>{kHintRunBegins, kHintRebind, kHintRowsReady}));
        EXPECT_EQ(Find(FormSeen(), kHintRebind)->firstColumn, 3);
        EXPECT_TRUE(GridSeen().empty());

        // Clear WorkSpace: no result, hint 10, the stream made anew.
        FormSeen().clear();
        RtHandle before = doc->GetStreamHandle();
        app.OnCmdMsg(kCmdClearWorkspace, CN_COMMAND, nullptr);
        EXPECT_FALSE(doc->HasResult());
        EXPECT_EQ(Hints(FormSeen()), (std::vector<LPARAM>{kHintWorkspaceCleared}));
        // The new stream has no cursor: it describes itself as empty.
        EXPECT_TRUE(doc->m_stream.exists);
        EXPECT_NE(doc->GetStreamHandle(), 0);
        KVCURSORINFO empty{};
        EXPECT_EQ(KVGETCURSORINFO(doc->GetStreamHandle(), &empty), 0);
        columns = empty.s_ncols;
        EXPECT_EQ(columns, 0);
        EXPECT_LT(KVGETCURSORINFO(before, &empty), 0);  // the old one is gone
        EXPECT_FALSE(Enabled(&app, kCmdClearWorkspace));
        // The workspace runs again into the new stream.
        Execute("SELECT name FROM parts WHERE id = 1");
        EXPECT_TRUE(doc->HasResult());
    }
};

TEST_F(ResultWindowTest, TheWorkspaceGridOnSqlite) {
    kvtest::SqliteDb db;
    TheWorkspace(db.ConnectString());
}

TEST_F(ResultWindowTest, TheWorkspaceGridOnPostgreSql) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    TheWorkspace(db.ConnectString());
}

TEST_F(ResultWindowTest, TheGridPaneLoadsTheWorkspaceFormAtConnectAndFollowsItsSize) {
    kvtest::SqliteDb db;
    CNarvelApp& app = StartConnected(db.ConnectString());
    auto* view = dynamic_cast<RecordingTableView*>(app.m_resultDoc->GetGridView());
    ASSERT_NE(view, nullptr);
    // Not at creation: at hint 13 the manager's folder ran the form.
    EXPECT_FALSE(view->formAtConnect);
    EXPECT_NE(GetWindow(view->m_hWnd, GW_CHILD), static_cast<HWND>(0));
    // The record form row starts closed; the grid takes the frame.
    RECT form{}, grid{};
    app.m_resultDoc->GetFormView()->GetClientRect(&form);
    view->GetClientRect(&grid);
    EXPECT_EQ(form.bottom, 0);
    EXPECT_GT(grid.bottom, 0);
    EXPECT_EQ(view->GetParentFrame()->GetActiveView(), view);
    // A resize writes the pane's client area in twips as the grid's layout.
    SetWindowPos(view->GetParentFrame()->m_hWnd, 0, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOMOVE);
    win::test::PumpUntilIdle();
    view->GetClientRect(&grid);
    TwipsRect expected{};
    PixelsRectToTwips(grid, &expected);
    PrsLayoutValue layout{};
    ASSERT_GE(CDataObject::GetObjectProperty(view->m_gridObject, "LayOut", &layout, sizeof layout), 0);
    EXPECT_EQ(layout.Width, expected.width);
    EXPECT_EQ(layout.Height, expected.height);
    EXPECT_GT(layout.Width, 0);
}

TEST_F(ResultWindowTest, BrowseWindowsTheirNamesHintsAndConfirmations) {
    kvtest::SqliteDb db;
    Fill(db.ConnectString());
    CNarvelApp& app = StartConnected(db.ConnectString());
    CSplitDoc* first =
        app.OpenBrowseWindow("parts_of_the_warehouse_one", "parts", "SELECT id, name FROM parts ORDER BY id", false);
    win::test::PumpUntilIdle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWindowName(), "parts_of_the_wareh");
    EXPECT_EQ(first->GetFormName(), "frmparts_of_the_wareh");
    EXPECT_EQ(first->m_stream.GetNamePtr(), "$parts_of_the_wareh");
    EXPECT_EQ(first->GetTitle(), "parts");
    EXPECT_TRUE(first->HasResult());
    // A browse run's hints 3 and 2 reach both views.
    EXPECT_EQ(Hints(FormSeen()), (std::vector<LPARAM>{kHintRebind, kHintRowsReady}));
    EXPECT_EQ(Hints(GridSeen()), (std::vector<LPARAM>{kHintRebind, kHintRowsReady}));
    for (const Seen& s : FormSeen()) EXPECT_EQ(s.fromGrid, s.hint == kHintMoveToRow) << s.hint;
    // Another name with the same first 18 characters finds that window.
    FormSeen().clear();
    GridSeen().clear();
    CSplitDoc* again = app.OpenBrowseWindow("parts_of_the_warehouse_two", "parts 2", "SELECT name FROM parts", true);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(FormSeen().empty());
    EXPECT_EQ(first->GetTitle(), "parts");
    EXPECT_EQ(app.m_resultTemplate->Documents().size(), 2u);

    // The window is no main window: Close and Clear Form are enabled.
    EXPECT_TRUE(Enabled(first, ID_FILE_CLOSE));
    EXPECT_TRUE(Enabled(first, kCmdClearForm));
    EXPECT_FALSE(Enabled(app.m_resultDoc, ID_FILE_CLOSE));
    EXPECT_FALSE(Enabled(app.m_resultDoc, kCmdClearForm));
    EXPECT_FALSE(Enabled(first, ID_FILE_SAVE));

    // Delete Record on row 1 with Confirm On Delete: No keeps the row, Yes
    // deletes it; with the option off nothing is asked.
    kvtest::OdbcConnection check(db.ConnectString());
    auto count = [&] { return check.Query("SELECT id FROM parts").size(); };
    ASSERT_GE(first->m_stream.Fetch(1, 0), 0);
    app.m_confirmOnDelete = 1;
    win::ClearShownBoxes();
    win::QueueAnswer(IDNO);
    first->OnCmdMsg(kCmdDeleteRecord, CN_COMMAND, nullptr);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, "Continue with Delete ?");
    EXPECT_EQ(win::ShownBoxes()[0].caption, "Delete Confirmation");
    EXPECT_EQ(count(), 3u);
    win::QueueAnswer(IDYES);
    first->OnCmdMsg(kCmdDeleteRecord, CN_COMMAND, nullptr);
    EXPECT_EQ(count(), 2u);
    app.m_confirmOnDelete = 0;
    win::ClearShownBoxes();
    ASSERT_GE(first->m_stream.Fetch(1, 0), 0);
    first->OnCmdMsg(kCmdDeleteRecord, CN_COMMAND, nullptr);
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(count(), 1u);

    // Clear Form sends hint 7 to the record form.
    FormSeen().clear();
    first->OnCmdMsg(kCmdClearForm, CN_COMMAND, nullptr);
    EXPECT_EQ(Hints(FormSeen()), (std::vector<LPARAM>{kHintClearForm}));
    // File Close closes a browse window, not the workspace.
    first->OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(app.m_resultTemplate->Documents().size(), 1u);
    app.m_resultDoc->OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr);
    EXPECT_EQ(app.m_resultTemplate->Documents().size(), 1u);
}

TEST_F(ResultWindowTest, ASourceConnectionStaysAttachedUntilTheNextRun) {
    kvtest::SqliteDb db, other;
    {
        kvtest::OdbcConnection direct(other.ConnectString());
        direct.Exec("CREATE TABLE elsewhere (a INTEGER)");
        direct.Exec("INSERT INTO elsewhere VALUES (5)");
    }
    CNarvelApp& app = StartConnected(db.ConnectString());
    char completed[400] = "";
    DbOdbcHandle hdbc = nullptr;
    ASSERT_EQ(KVATTACHDATABASE(KVGETAPPHAND(), "QXImportSrc", other.ConnectString().c_str(), nullptr, nullptr, 0,
                               completed, sizeof completed, &hdbc, 0),
              0);
    auto attached = [] {
        intptr_t handle = 0;
        return KVGETHANDLE(KVGETAPPHAND(), "QXImportSrc", &handle, kDbHandleConnection) >= 0;
    };
    CSplitDoc* doc = app.m_resultDoc;
    ASSERT_GE(doc->RunStatement("ResultWindow", "SELECT a FROM elsewhere", 4, 0x00911808, "1-*", "QXImportSrc"), 0);
    EXPECT_EQ(WorkspaceLines(), (std::vector<std::string>{"a", "5"}));
    EXPECT_EQ(doc->m_sourceName, "QXImportSrc");
    EXPECT_TRUE(attached());
    // The next statement runs on the connected database and lets it go.
    Execute("SELECT 1 AS one");
    EXPECT_FALSE(attached());
    EXPECT_TRUE(doc->m_sourceName.empty());
    EXPECT_EQ(WorkspaceLines(), (std::vector<std::string>{"one", "1"}));
}

TEST_F(ResultWindowTest, TheResultWindowsPlacementIsSavedAndItsMinimisedStateRestored) {
    kvtest::SqliteDb db;
    WriteSettingsFile("narvel.INI", "[UI Options]\nResultWindow=1, 0, 0, 10, 10\n");
    CNarvelApp& app = StartConnected(db.ConnectString());
    CFrameWnd* frame = app.m_resultDoc->GetGridView()->GetParentFrame();
    EXPECT_TRUE(IsIconic(frame->m_hWnd));
    // Hint 11 writes only with SaveSettingsOnExit; the document's own save
    // always does.
    ShowWindow(frame->m_hWnd, SW_RESTORE);
    win::test::PumpUntilIdle();
    app.WriteProfileString("UI Options", "ResultWindow", "");
    app.m_resultDoc->UpdateAllViews(nullptr, kHintSavePlacement);
    EXPECT_EQ(app.GetProfileString("UI Options", "ResultWindow", ""), "");
    app.WriteProfileString("UI Options", "SaveSettingsOnExit", "True");
    app.m_resultDoc->UpdateAllViews(nullptr, kHintSavePlacement);
    RECT r{};
    GetWindowRect(frame->m_hWnd, &r);
    std::string expected = "0, " + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
                           std::to_string(r.right) + ", " + std::to_string(r.bottom);
    EXPECT_EQ(app.GetProfileString("UI Options", "ResultWindow", ""), expected);
    app.WriteProfileString("UI Options", "SaveSettingsOnExit", "FALSE");
    app.WriteProfileString("UI Options", "ResultWindow", "");
    EXPECT_TRUE(app.m_resultDoc->SaveModified());
    EXPECT_EQ(app.GetProfileString("UI Options", "ResultWindow", ""), expected);
}

TEST_F(ResultWindowTest, ClosingTheResultWindowMinimisesIt) {
    kvtest::SqliteDb db;
    CNarvelApp& app = StartConnected(db.ConnectString());
    CFrameWnd* frame = app.m_resultDoc->GetGridView()->GetParentFrame();
    SendMessage(frame->m_hWnd, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(IsWindow(frame->m_hWnd));
    EXPECT_TRUE(IsIconic(frame->m_hWnd));
    EXPECT_EQ(app.m_resultTemplate->Documents().size(), 1u);
}

TEST_F(ResultWindowTest, ARowMoveGoesToTheRecordFormOnly) {
    kvtest::SqliteDb db;
    Fill(db.ConnectString());
    CNarvelApp& app = StartConnected(db.ConnectString());
    Execute("SELECT id, name FROM parts ORDER BY id");
    FormSeen().clear();
    CSplitDoc* doc = app.m_resultDoc;
    doc->MoveToRow(2);
    ASSERT_EQ(Hints(FormSeen(), true), (std::vector<LPARAM>{kHintMoveToRow}));
    EXPECT_TRUE(FormSeen()[0].fromGrid);
    EXPECT_TRUE(GridSeen().empty());
    // The stream's own row-changed event does the same and keeps the row.
    FormSeen().clear();
    int32_t notification = kNotifyRowChanged, row = 3, result = 0;
    KVGENEVENT record{};
    record.result = &result;
    record.argument1 = &notification;
    record.auxiliary = &row;
    doc->m_stream.OnEvent(kEventFetch, kRegDataStream, &record);
    EXPECT_EQ(Hints(FormSeen(), true), (std::vector<LPARAM>{kHintMoveToRow}));
    EXPECT_EQ(doc->m_currentRow, 3);
}

TEST_F(ResultWindowTest, TheBrowseCommandsFollowTheStatusBits) {
    EXPECT_EQ(GridBindingText("frmResultWindow", 1), "frmResultWindow!grdResults.1-*");
    EXPECT_EQ(GridBindingText("frmT", 3), "_NULL,_NULL,frmT!grdResults.1-*");
    kvtest::SqliteDb db;
    CNarvelApp& app = StartConnected(db.ConnectString());
    CSplitDoc* doc = app.m_resultDoc;
    CTableView* grid = doc->GetGridView();
    struct Case {
        UINT command;
        uint32_t bit;
    };
    const Case cases[] = {{kCmdNextRecord, 0x100}, {kCmdPrevRecord, 0x200},  {kCmdFirstRecord, 0x40},
                          {kCmdLastRecord, 0x80},  {kCmdDeleteRecord, 0x10}, {kCmdQueryByForm, 0x1000},
                          {kCmdSaveRecord, 0x1000}};
    for (const Case& c : cases) {
        doc->m_stream.status = c.bit;
        EXPECT_TRUE(Enabled(doc, c.command)) << c.command;
        doc->m_stream.status = ~c.bit;
        EXPECT_FALSE(Enabled(doc, c.command)) << c.command;
    }
    // The grid pane's own: New Record and Save Record have bits of their own.
    const Case gridCases[] = {{kCmdNextRecord, 0x100},
                              {kCmdLastRecord, 0x80},
                              {kCmdDeleteRecord, 0x10},
                              {kCmdNewRecord, 0x8000},
                              {kCmdSaveRecord, 0x100000}};
    for (const Case& c : gridCases) {
        doc->m_stream.status = c.bit;
        EXPECT_TRUE(Enabled(grid, c.command)) << c.command;
        doc->m_stream.status = ~c.bit;
        EXPECT_FALSE(Enabled(grid, c.command)) << c.command;
    }
    EXPECT_FALSE(Enabled(grid, ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(grid, ID_EDIT_PASTE));
    EXPECT_TRUE(Enabled(doc, kCmdFind));
    doc->m_stream.status = 0;
}

}  // namespace
