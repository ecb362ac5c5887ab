// An MDI program with two documents, a tool bar and a status bar: commands
// from the menu and the tool bar go to the active view first, then its
// document, the child frame, the main frame and the application; update
// handlers grey menu items and buttons; prompts, tips and indicators.
#include <algorithm>

#include "framework_fixture.h"

using namespace afxtest;

namespace {

std::vector<std::string> g_log;

class SheetDoc : public CDocument {
    DECLARE_DYNCREATE(SheetDoc)
public:
    SheetDoc() {
        MapCommand(kCmdRoute, [this](UINT) { g_log.push_back("doc:" + GetTitle()); });
        MapCommand(kCmdGrey, [](UINT) { g_log.push_back("grey ran"); });
        MapUpdate(kCmdGrey, [](CCmdUI* ui) { ui->Enable(false); });
    }
};
IMPLEMENT_DYNCREATE(SheetDoc, CDocument)

class SheetView : public CView {
    DECLARE_DYNCREATE(SheetView)
public:
    SheetView() {
        MapCommand(kCmdRoute, [this](UINT) { g_log.push_back("view:" + GetDocument()->GetTitle()); });
    }
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject*) override { hints.push_back(hint); }
    std::vector<LPARAM> hints;
};
IMPLEMENT_DYNCREATE(SheetView, CView)

class SheetFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(SheetFrame)
public:
    SheetFrame() {
        MapCommand(kCmdRoute, [](UINT) { g_log.push_back("child"); });
    }
};
IMPLEMENT_DYNCREATE(SheetFrame, CMDIChildWnd)

class MainFrame : public CMDIFrameWnd {
public:
    MainFrame() {
        MapCommand(kCmdRoute, [](UINT) { g_log.push_back("main"); });
    }
    CToolBar toolBar;
    CStatusBar statusBar;
};

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Test Program") {
        m_hInstance = kInstance;
        MapCommand(kCmdRoute, [](UINT) { g_log.push_back("app"); });
        MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew);
    }
    bool InitInstance() override {
        LoadStdProfileSettings();
        AddDocTemplate(new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(SheetDoc), RUNTIME_CLASS(SheetFrame),
                                             RUNTIME_CLASS(SheetView)));
        frame = new MainFrame;
        if (!frame->LoadFrame(kMainResource)) return false;
        m_pMainWnd = frame;
        static const UINT buttons[] = {kCmdRoute, ID_SEPARATOR, kCmdGrey, kCmdUnhandled};
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
        if (!frame->toolBar.Create(frame) || !frame->toolBar.SetButtons(buttons, 4)) return false;
        if (!frame->statusBar.Create(frame) || !frame->statusBar.SetIndicators(indicators, 2)) return false;
        frame->ShowWindow(SW_SHOW);
        return true;
    }
    MainFrame* frame = nullptr;
};

class MdiRoutingTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        g_log.clear();
        ASSERT_TRUE(app_.InitInstance());
        frame_ = app_.frame;
        app_.OnFileNew();
        app_.OnFileNew();
        win::test::PumpUntilIdle();
        ASSERT_EQ(app_.DocTemplates()[0]->Documents().size(), 2u);
        first_ = app_.DocTemplates()[0]->Documents()[0];
        second_ = app_.DocTemplates()[0]->Documents()[1];
    }
    // Chooses `id` from the menu bar's pop-up at `position`, as a user would.
    void ChooseFromMenu(int position, UINT id) {
        win::QueueMenuChoice(id);
        win::OpenMenuBarItem(frame_->m_hWnd, position);
        win::test::PumpUntilIdle();
    }
    TestApp app_;
    MainFrame* frame_ = nullptr;
    CDocument* first_ = nullptr;
    CDocument* second_ = nullptr;
};

TEST_F(MdiRoutingTest, TwoDocumentsEachInAChildFrameWithTheTemplatesMenu) {
    EXPECT_EQ(first_->GetTitle(), "Sheet1");
    EXPECT_EQ(second_->GetTitle(), "Sheet2");
    CMDIChildWnd* active = frame_->MDIGetActive();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetActiveDocument(), second_);
    EXPECT_EQ(active->GetWindowText(), "Sheet2");
    // The document's menu replaces the frame's while a document is open.
    char text[32];
    GetMenuString(GetMenu(frame_->m_hWnd), 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Edit");
    // Every view got its first update.
    auto* view = static_cast<SheetView*>(second_->Views().front());
    EXPECT_EQ(view->hints, std::vector<LPARAM>{0});
}

// A command handled at every level goes to the first level that still has a
// handler; removing it moves the command one level on.
TEST_F(MdiRoutingTest, MenuCommandGoesToActiveViewThenDocumentFrameApplication) {
    CView* view = second_->Views().front();
    CFrameWnd* child = view->GetParentFrame();
    struct Step {
        CCmdTarget* remove;  // the handler removed after this step
        const char* expected;
    };
    const Step steps[] = {
        {view, "view:Sheet2"}, {second_, "doc:Sheet2"}, {child, "child"}, {frame_, "main"}, {&app_, "app"}};
    for (const Step& s : steps) {
        g_log.clear();
        ChooseFromMenu(1, kCmdRoute);
        EXPECT_EQ(g_log, std::vector<std::string>{s.expected});
        s.remove->RemoveCommand(kCmdRoute);
    }
    g_log.clear();
    ChooseFromMenu(1, kCmdRoute);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(MdiRoutingTest, ActivatingTheOtherChildMovesTheRoutingToItsView) {
    auto* firstChild = static_cast<CMDIChildWnd*>(first_->Views().front()->GetParentFrame());
    firstChild->MDIActivate();
    win::test::PumpUntilIdle();
    ChooseFromMenu(1, kCmdRoute);
    EXPECT_EQ(g_log, std::vector<std::string>{"view:Sheet1"});
    EXPECT_EQ(frame_->GetWindowText(), "Test Program - Sheet1");
}

TEST_F(MdiRoutingTest, UpdateHandlersGreyMenuItemsAndCommandsWithoutHandlers) {
    ChooseFromMenu(1, 0);  // opens the Edit pop-up and dismisses it
    HMENU edit = GetSubMenu(GetMenu(frame_->m_hWnd), 1);
    struct Row {
        UINT id;
        bool grey;
    };
    for (Row r : {Row{kCmdRoute, false}, Row{kCmdGrey, true}, Row{kCmdUnhandled, true}})
        EXPECT_EQ((GetMenuState(edit, r.id, MF_BYCOMMAND) & MF_GRAYED) != 0, r.grey) << r.id;
    // A greyed item chosen anyway does nothing.
    ChooseFromMenu(1, kCmdGrey);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(MdiRoutingTest, IdleUpdatesToolBarButtonsAndPressingOneRoutesItsCommand) {
    CToolBar& bar = frame_->toolBar;
    app_.OnIdle(0);
    EXPECT_FALSE(bar.GetButtonStyle(bar.CommandToIndex(kCmdRoute)) & TBBS_DISABLED);
    EXPECT_TRUE(bar.GetButtonStyle(bar.CommandToIndex(kCmdGrey)) & TBBS_DISABLED);
    EXPECT_TRUE(bar.GetButtonStyle(bar.CommandToIndex(kCmdUnhandled)) & TBBS_DISABLED);
    for (UINT id : {kCmdGrey, kCmdRoute}) {
        RECT rc;
        bar.GetItemRect(bar.CommandToIndex(id), &rc);
        win::test::Click(win::test::ClientPoint(bar.m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
        win::test::PumpUntilIdle();
    }
    EXPECT_EQ(g_log, std::vector<std::string>{"view:Sheet2"});
}

TEST_F(MdiRoutingTest, BarsTakeTheirRoomAndTheClientGetsTheRest) {
    RECT client, tool, status, mdi;
    frame_->GetClientRect(&client);
    frame_->toolBar.GetWindowRect(&tool);
    frame_->statusBar.GetWindowRect(&status);
    GetWindowRect(frame_->m_hWndMDIClient, &mdi);
    EXPECT_EQ(tool.bottom - tool.top, frame_->toolBar.CalcFixedHeight());
    EXPECT_EQ(status.bottom - status.top, frame_->statusBar.CalcFixedHeight());
    EXPECT_EQ(mdi.top, tool.bottom);
    EXPECT_EQ(mdi.bottom, status.top);
    EXPECT_EQ(mdi.bottom - mdi.top + tool.bottom - tool.top + status.bottom - status.top, client.bottom - client.top);
    // The frame's menu bar takes room too: a frame with a menu has a lower client.
    EXPECT_GT(win::MenuBarHeight(frame_->m_hWnd), 0);
}

TEST_F(MdiRoutingTest, PromptsAndTipsAndIndicators) {
    CStatusBar& status = frame_->statusBar;
    EXPECT_EQ(status.GetPaneText(1), "CAP");
    frame_->SendMessage(WM_SETMESSAGESTRING, kCmdRoute);
    EXPECT_EQ(status.GetPaneText(0), "Routes a command");
    frame_->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    // An indicator's update handler switches its text off and on.
    bool caps = false;
    app_.MapUpdate(ID_INDICATOR_CAPS, [&caps](CCmdUI* ui) { ui->Enable(caps); });
    app_.OnIdle(0);
    EXPECT_EQ(status.GetPaneText(1), "");
    caps = true;
    app_.OnIdle(0);
    EXPECT_EQ(status.GetPaneText(1), "CAP");
    // Over a button: its tip shows and its prompt goes to the status bar.
    CToolBar& bar = frame_->toolBar;
    RECT rc;
    bar.GetItemRect(bar.CommandToIndex(kCmdRoute), &rc);
    win::test::MouseMove(win::test::ClientPoint(bar.m_hWnd, rc.left + 2, rc.top + 2));
    win::test::PumpUntilIdle();
    EXPECT_EQ(bar.ShownTip(), "Route");
    EXPECT_TRUE(IsWindowVisible(bar.TipWindow()));
    EXPECT_EQ(status.GetPaneText(0), "Routes a command");
    // Held down, a button shows its prompt; released, the idle text comes
    // back before its command runs, even where the pointer then leaves the bar.
    frame_->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    POINT on = win::test::ClientPoint(bar.m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    win::test::MouseDown(on);
    win::test::PumpUntilIdle();
    EXPECT_EQ(status.GetPaneText(0), "Routes a command");
    win::test::MouseUp(on);
    win::test::PumpUntilIdle();
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    EXPECT_EQ(g_log, std::vector<std::string>{"view:Sheet2"});
}

// The menus tell the frame of the item highlighted and of their end, the end
// before the command chosen: a command's own status text stays.
TEST_F(MdiRoutingTest, TheStatusBarShowsTheMenusPromptsAndTheIdleTextBeforeTheCommand) {
    CStatusBar& status = frame_->statusBar;
    HMENU edit = GetSubMenu(GetMenu(frame_->m_hWnd), 1);
    const struct {
        WPARAM item;
        UINT flags;
        const char* shown;
    } cases[] = {{kCmdRoute, MF_HILITE, "Routes a command"},
                 {kCmdGrey, MF_HILITE | MF_GRAYED | MF_MOUSESELECT, "Always grey"},
                 {static_cast<WPARAM>(edit), MF_HILITE | MF_POPUP, ""},
                 {kCmdRoute, MF_HILITE, "Routes a command"},
                 {0, MF_HILITE | MF_SEPARATOR, ""}};
    for (const auto& c : cases) {
        frame_->SendMessage(WM_MENUSELECT, c.item, static_cast<LPARAM>(MAKELONG(c.flags, edit)));
        EXPECT_EQ(status.GetPaneText(0), c.shown) << c.item;
    }
    frame_->SendMessage(WM_MENUSELECT, 0, static_cast<LPARAM>(MAKELONG(0xFFFF, 0)));
    EXPECT_EQ(status.GetPaneText(0), "Ready");

    frame_->MapCommand(kCmdUnhandled, [&status](UINT) { status.SetPaneText(0, "Done at last"); });
    ChooseFromMenu(1, kCmdUnhandled);
    EXPECT_EQ(status.GetPaneText(0), "Done at last");
    ChooseFromMenu(1, kCmdRoute);
    EXPECT_EQ(status.GetPaneText(0), "Ready") << "a command that sets no text leaves the idle text";
}

TEST_F(MdiRoutingTest, ClosingTheLastChildGivesTheFrameItsOwnMenuBack) {
    for (CDocument* d : {first_, second_}) {
        CFrameWnd* f = d->Views().front()->GetParentFrame();
        f->SendMessage(WM_CLOSE);
        win::test::PumpUntilIdle();
    }
    EXPECT_TRUE(app_.DocTemplates()[0]->Documents().empty());
    EXPECT_EQ(frame_->MDIGetActive(), nullptr);
    EXPECT_EQ(GetMenu(frame_->m_hWnd), frame_->m_hMenuDefault);
}

TEST_F(MdiRoutingTest, ModifiedDocumentAsksBeforeClosingAndCancelKeepsIt) {
    second_->SetModifiedFlag();
    CFrameWnd* f = second_->Views().front()->GetParentFrame();
    win::QueueAnswer(IDCANCEL);
    f->SendMessage(WM_CLOSE);
    win::test::PumpUntilIdle();
    ASSERT_EQ(app_.DocTemplates()[0]->Documents().size(), 2u);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, "Save changes to Sheet2?");
    win::QueueAnswer(IDNO);
    f->SendMessage(WM_CLOSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(app_.DocTemplates()[0]->Documents().size(), 1u);
}

TEST_F(MdiRoutingTest, HandleMapAnswersAttachedObjectsAndTemporaryOnes) {
    EXPECT_EQ(CWnd::FromHandle(frame_->m_hWnd), frame_);
    EXPECT_EQ(CWnd::FromHandlePermanent(frame_->m_hWndMDIClient), nullptr);
    CWnd* temp = CWnd::FromHandle(frame_->m_hWndMDIClient);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, frame_->m_hWndMDIClient);
    EXPECT_EQ(CWnd::FromHandle(frame_->m_hWndMDIClient), temp);
    app_.OnIdle(1);  // frees the temporary objects
    CWnd client;
    EXPECT_TRUE(client.Attach(frame_->m_hWndMDIClient));
    EXPECT_EQ(CWnd::FromHandlePermanent(frame_->m_hWndMDIClient), &client);
    EXPECT_FALSE(CWnd().Attach(frame_->m_hWndMDIClient));
    EXPECT_EQ(client.Detach(), frame_->m_hWndMDIClient);
    EXPECT_EQ(CWnd::FromHandlePermanent(frame_->m_hWndMDIClient), nullptr);
}

TEST_F(MdiRoutingTest, RecentFilesArePersistedAndListedInTheFileMenu) {
    app_.AddToRecentFileList("/data/a.sht");
    app_.AddToRecentFileList("/data/b.sht");
    app_.AddToRecentFileList("/DATA/A.SHT");  // the same file moves to the top
    EXPECT_EQ(app_.RecentFiles(), (std::vector<std::string>{"/DATA/A.SHT", "/data/b.sht"}));
    app_.SaveStdProfileSettings();
    EXPECT_EQ(app_.GetProfileString("Recent File List", "File2"), "/data/b.sht");
    app_.WriteProfileInt("Settings", "Zoom", 150);
    EXPECT_EQ(app_.GetProfileInt("Settings", "Zoom", 0), 150u);
    // With no document open the frame's own File menu lists them.
    for (CDocument* d : {first_, second_}) d->OnCloseDocument();
    win::test::PumpUntilIdle();
    ChooseFromMenu(0, 0);
    HMENU file = GetSubMenu(GetMenu(frame_->m_hWnd), 0);
    char text[64];
    GetMenuString(file, ID_FILE_MRU_FILE2, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&2 /data/b.sht");
    ChooseFromMenu(0, ID_FILE_MRU_FILE2);
    ASSERT_EQ(app_.DocTemplates()[0]->Documents().size(), 1u);
    EXPECT_EQ(app_.DocTemplates()[0]->Documents()[0]->GetTitle(), "b.sht");
}

// The message loop ends when the main frame closes, with pre-translation and
// idle work on the way.
TEST_F(MdiRoutingTest, RunEndsWhenTheMainFrameCloses) {
    frame_->PostMessage(WM_CLOSE);
    EXPECT_EQ(app_.Run(), 0);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(app_.DocTemplates()[0]->Documents().empty());
}

// A plain window created with a menu gets room for its bar from DefWindowProc.
TEST_F(FrameworkTest, PlainWindowWithMenuGetsItsMenuBar) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = kInstance;
    wc.lpszClassName = "PlainWithMenu";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND with = CreateWindow("PlainWithMenu", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0,
                             LoadMenu(kInstance, MAKEINTRESOURCE(kMainResource)), kInstance, nullptr);
    HWND without = CreateWindow("PlainWithMenu", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, kInstance, nullptr);
    RECT a, b;
    GetClientRect(with, &a);
    GetClientRect(without, &b);
    EXPECT_GT(win::MenuBarHeight(with), 0);
    EXPECT_EQ(b.bottom - a.bottom, win::MenuBarHeight(with));
    DestroyWindow(with);
    DestroyWindow(without);
}

}  // namespace
