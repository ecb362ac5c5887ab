// The project's design windows: Open and New open them, at the top left and
// without changing the project; Cut, Delete, Delete Folder and closing the
// project close them; the form and report builders; binding, the properties
// commands and the project view's part of the design events.
#include <cstdlib>
#include <ctime>
#include <iterator>

#include "kv/host_messages.h"
#include "kvbld/builder.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvtest/dialog_player.h"
#include "project_fixture.h"
#include "vbhost/vbhost.h"

namespace kvdesign::test {
namespace {

// Opens a project with two folders, works its view through messages and calls, and compares the
// open design windows with the objects they should show. The fixture holds the program in app_ and
// the project in doc_, and DesignLinkOf ties a design document to its object and folder. Questions
// the program will ask are answered in advance, so QueueAnswer has to come before the call that
// asks. In the builder tests ScriptedBuilder takes the generator's place: a test fills gRun with
// what to make, the command calls back, and the callback leaves in gRun what it saw.
struct EnableUI : CCmdUI {
    bool enabled = false;
    void Enable(bool on) override { enabled = on; }
};

// Runs the target's update handler for a command, as a menu would before showing the item. The
// flag starts false, so a command that nobody handles also counts as disabled.
bool Enabled(CCmdTarget* target, UINT id) {
    EnableUI ui;
    ui.m_nID = id;
    target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
    return ui.enabled;
}

// Asks the project's engine whether anything differs, taking a negative result as changed. The
// project stays open, since the tests go on using the same handle. The path buffer is only there
// for the call; its contents are not looked at.
bool Unchanged(CProjectDoc* doc) {
    char work[win::kMaxPathName] = {};
    return PRSCLOSE(doc->m_handle, 8823, reinterpret_cast<intptr_t>(work)) >= 0;
}

using ProjectDesignTest = ProjectViewTest;

TEST_F(ProjectDesignTest, OpenOpensEachSelectedObjectOnceAtTheTopLeftAndLeavesTheProjectUnchanged) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Unchanged(doc_));
    SelectObjects(view, {"Customer", "Invoice"});
    view->SendMessage(WM_COMMAND, kIdOpen, 0);
    EXPECT_EQ(DesignWindows(), (std::vector<std::string>{"Customer", "Invoice"}));
    std::vector<CDocument*> docs = doc_->DesignDocuments();
    ASSERT_EQ(docs.size(), 2u);
    for (CDocument* d : docs) {
        ASSERT_NE(FrameOf(d), 0);
        // Measured inside the MDI client, so 0 is the left edge of the client area and not of the
        // screen.
        RECT rc = InClient(FrameOf(d));
        EXPECT_EQ(rc.left, 0);
        EXPECT_EQ(rc.top, app_->m_settings.toolImageHeight);
        EXPECT_EQ(DesignLinkOf(d).folder, doc_->m_currentFolder);
    }
    // A design document is found by its template and its object together: the same object looked
    // up under the report template gives nothing.
    EXPECT_EQ(doc_->FindDesignDocument(app_->m_formTemplate, DesignLinkOf(docs[0]).object), docs[0]);
    EXPECT_EQ(doc_->FindDesignDocument(app_->m_reportTemplate, DesignLinkOf(docs[0]).object), nullptr);
    EXPECT_TRUE(Unchanged(doc_));
    EXPECT_FALSE(doc_->IsModified());
    // Opened again, Customer's window is activated instead of a second one.
    SelectObject(view, "Customer");
    // The control's id travels in wParam, and its window and the notification code are packed
    // together in lParam, which is the layout the view's command handling takes here.
    view->SendMessage(WM_COMMAND, MAKELONG(kIdObjects, 0), MAKELONG(view->Item(kIdObjects), LBN_DBLCLK));
    EXPECT_EQ(doc_->DesignDocuments().size(), 2u);
    EXPECT_EQ(Frame().MDIGetActive()->m_hWnd, FrameOf(docs[0]));
    // A changed project stays changed.
    ASSERT_TRUE(view->NewFolder("Extra", 0));
    SelectFolder(view, 1);
    SelectObject(view, "Invoice");
    view->SendMessage(kMsgOpenObjects, 0, 0);
    EXPECT_FALSE(Unchanged(doc_));
}

// The creation times in the text are local times: the test keeps to UTC.
struct UtcZone {
    // The initializers run before the constructor's body, so the old value is copied before setenv
    // replaces it. A copy is needed because the pointer from getenv may not survive that change.
    std::string old = std::getenv("TZ") ? std::getenv("TZ") : "";
    // Tells a variable that was not set from one set to an empty value, so the destructor can
    // restore either case.
    bool had = std::getenv("TZ") != nullptr;
    UtcZone() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone() {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library keeps its own idea of the zone, so it has to read the variable again after
        // the change back.
        tzset();
    }
};

TEST_F(ProjectDesignTest, SaveAsTextWritesTheGoldenTextForm) {
    // Zone and clock are both fixed before the project is made, because its objects take their
    // creation times then. With either left free, the text would differ from one machine or run to
    // the next.
    UtcZone utc;
    win::TestClock clock(0, 1767225600);  // 2026-01-01 00:00:00 UTC
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->NewFolder("Archive", 2));
    std::string path = (home() / "orders.txt").string();
    // Chooses the text form for the save that follows.
    doc_->m_saveAsText = 1;
    ASSERT_TRUE(doc_->OnSaveDocument(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string golden = std::string(KV_DESIGN_GOLDEN_DIR) + "/orders.txt";
    // With the variable set, the new text replaces the expected file first, so the comparison
    // below then passes by itself.
    if (std::getenv("KV_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
    // Both files are read as binary, so line endings count in the comparison too. A missing
    // expected file reads as empty text and fails the test.
    std::ifstream expected(golden, std::ios::binary);
    EXPECT_EQ(written, std::string((std::istreambuf_iterator<char>(expected)), std::istreambuf_iterator<char>()));
}

TEST_F(ProjectDesignTest, NewOpensTheNewObjectsDesignWindow) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, kIdNew, 0);
    // New leaves the object it made here, which lets the test find it without knowing the name it
    // was given.
    PrsObPtr made = doc_->m_pendingObject;
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(doc_->DesignDocuments().size(), 1u);
    EXPECT_EQ(DesignLinkOf(doc_->DesignDocuments()[0]).object, made);
    EXPECT_EQ(doc_->DesignDocuments()[0]->GetDocTemplate(), app_->m_formTemplate);
    EXPECT_EQ(Selected(view), (std::vector<std::string>{ObjectName(made)}));
}

TEST_F(ProjectDesignTest, StartSelectionOpensTheNamedFormOrElseTheFoldersFirstForm) {
    // The part after the colon names a form without regard to case, so invoice finds Invoice.
    // Totals is a report, so the search fails and the folder's first form, Customer, opens
    // instead.
    struct Case {
        const char* commandLine;
        std::vector<std::string> opened;
    } cases[] = {
        {"-sOrders:invoice", {"Invoice"}},
        // A report is not among the forms listed first.
        {"-sOrders:Totals", {"Customer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        ASSERT_NE(Open(c.commandLine), nullptr);
        EXPECT_EQ(ObjectName(doc_->m_currentFolder), "Orders");
        EXPECT_EQ(DesignWindows(), c.opened);
        Stop();
        // Each round starts the program afresh, so windows from the round before must not remain.
        win::test::ResetWindowSystem();
    }
}

TEST_F(ProjectDesignTest, CutDeleteDeleteFolderAndClosingTheProjectCloseTheirDesignWindows) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    SelectObjects(view, {"Customer", "Invoice"});
    view->OnOpenObjects();
    SelectFolder(view, 1);
    SelectObject(view, "Labels");
    view->OnOpenObjects();
    ASSERT_EQ(DesignWindows(), (std::vector<std::string>{"Customer", "Invoice", "Labels"}));
    // Taken now because the document will be gone when the test asks whether its window still
    // exists. Labels was opened last, so it is the third.
    HWND labelsFrame = FrameOf(doc_->DesignDocuments()[2]);
    SelectFolder(view, 0);
    SelectObject(view, "Invoice");
    // Cutting takes the object out of the folder, so its window closes with it, and no question is
    // asked first. Delete, further down, does ask.
    view->EditObjects(kPrsEditCut);
    EXPECT_EQ(DesignWindows(), (std::vector<std::string>{"Customer", "Labels"}));
    // Copy leaves the window open; Delete closes it.
    SelectObject(view, "Customer");
    view->EditObjects(kPrsEditCopy);
    EXPECT_EQ(DesignWindows().size(), 2u);
    win::QueueAnswer(IDYES);
    view->EditObjects(kPrsEditDelete);
    EXPECT_EQ(DesignWindows(), (std::vector<std::string>{"Labels"}));
    // Deleting Orders leaves the window of a form in Prints.
    win::QueueAnswer(IDYES);
    view->OnDeleteFolder();
    EXPECT_EQ(DesignWindows(), (std::vector<std::string>{"Labels"}));
    win::QueueAnswer(IDYES);
    // The first deletion made Prints the current folder, so the second one removes it, along with
    // the form that Labels shows.
    view->OnDeleteFolder();
    EXPECT_TRUE(DesignWindows().empty());
    EXPECT_FALSE(IsWindow(labelsFrame));
    // Closing the project closes what is still open.
    ASSERT_TRUE(view->NewFolder("Again", 0));
    view->OnNewObject();
    ASSERT_EQ(app_->m_formTemplate->Documents().size(), 1u);
    // Answers the question that closing a changed project brings up. After the close, doc_ is no
    // longer used and the checks go through the template.
    win::QueueAnswer(IDNO);
    doc_->OnCloseDocument();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(app_->m_formTemplate->Documents().empty());
}

TEST_F(ProjectDesignTest, ADesignDocumentOpenedByAnyPathBelongsToTheProjectOpeningIt) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    PrsObPtr invoice = nullptr;
    ASSERT_GE(PRSLOCATEOBJECT(doc_->m_currentFolder, "Invoice", &invoice), 0);
    // As the design part opens one itself: the opening project and its
    // pending object set around the template's open.
    Frame().m_pOpeningProject = doc_;
    doc_->m_pendingObject = invoice;
    CDocument* design = app_->m_formTemplate->OpenDocumentFile("Invoice");
    Frame().m_pOpeningProject = nullptr;
    ASSERT_NE(design, nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(doc_->FindDesignDocument(app_->m_formTemplate, invoice), design);
    EXPECT_EQ(DesignLinkOf(design).folder, doc_->m_currentFolder);
    win::QueueAnswer(IDNO);
    doc_->OnCloseDocument();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(app_->m_formTemplate->Documents().empty());
}

// The builder as a test scripts it: what it saw, and what it generates.
struct BuilderRun {
    // The folders, the visibility and the stream are written by the callback; designMode,
    // makeClass and made are its instructions from the test.
    PrsObPtr folder = nullptr, defaultFolder = nullptr;
    // Starts as true, so a test that expects false also proves that the callback ran and looked.
    bool propertiesVisible = true;
    bool madeStream = false;
    RtHandle stream = 0;
    int16_t designMode = 1;
    uint16_t makeClass = kClassForm;
    // The name of the object to create; left empty, the builder makes nothing.
    std::string made;
};
// The generator is a plain function pointer without room for a test object, so script and findings
// pass through this global.
BuilderRun gRun;
HWND gPropertiesWindow = 0;

// Plays the builder: notes the request, leaves run-time traces behind, and creates the scripted
// object. The caller learns what was made only through the name written to buffer, which stays
// untouched when nothing was made.
void ScriptedBuilder(char* buffer, uint16_t size, void* data) {
    auto* request = static_cast<FolderBuilderRequest*>(data);
    gRun.folder = request->folder;
    gRun.defaultFolder = request->defaultFolder;
    // Looked at during the call, the only time at which the window should be hidden.
    gRun.propertiesVisible = IsWindowVisible(gPropertiesWindow);
    // The builder leaves a run-time stream behind and may leave the
    // environment in run mode.
    gRun.madeStream = KVCREATEDATASTREAM(KVGETAPPHAND(), "$built", 0, 0, &gRun.stream) == 0;
    AppEnvBlock env{};
    // The whole block is read first and written back with one field changed, so the other settings
    // stay as they were.
    KVGETAPPENV(KVGETAPPHAND(), &env);
    env.DesignMode = gRun.designMode;
    KVSETAPPENV(KVGETAPPHAND(), &env);
    if (gRun.made.empty()) return;
    PrsObPtr object = nullptr;
    PRSCREATEOBJECT(request->folder, gRun.made.c_str(), gRun.makeClass, nullptr, 0, nullptr, &object);
    // Copies at most size characters with the ending null included, so a long name is cut short
    // rather than written past the buffer.
    lstrcpyn(buffer, gRun.made.c_str(), size);
}

class ProjectBuilderTest : public ProjectViewTest {
protected:
    void SetUp() override {
        ProjectViewTest::SetUp();
        // Clears the last call and the call count of earlier tests before the scripted generator
        // goes in, and gRun starts from its defaults.
        KVBLD_RESET();
        KVBLD_SETGENERATOR(&ScriptedBuilder);
        gRun = BuilderRun{};
    }
    void TearDown() override {
        // Takes the scripted generator out again before the fixture goes, so it does not stay
        // installed for other tests.
        KVBLD_RESET();
        ProjectViewTest::TearDown();
    }
    // Opens the project with the properties window showing, since hiding could not be noticed
    // otherwise, and keeps the window's handle for the callback.
    CProjectView* OpenShowingProperties() {
        CProjectView* view = Open();
        if (!view) return nullptr;
        Frame().ShowProperties();
        gPropertiesWindow = Frame().m_wndProperties.m_hWnd;
        return view;
    }
};

TEST_F(ProjectBuilderTest, TheFormBuilderHidesThePropertiesAndOpensWhatItMade) {
    CProjectView* view = OpenShowingProperties();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->NewFolder("Built", 0));
    gRun.made = "frmOrders";
    // The builder will leave the environment in run mode; the check for 1 further down shows that
    // the designer puts it back.
    gRun.designMode = 0;
    view->SendMessage(WM_COMMAND, kCmdBuilder, 0);
    EXPECT_EQ(std::string(KVBLD_LASTCALL()), "GenerateZUBDefaultForm(" + std::to_string(view->m_hWnd) + ",130)");
    EXPECT_EQ(gRun.folder, doc_->m_currentFolder);
    EXPECT_EQ(gRun.defaultFolder, app_->m_settings.defaultFolder);
    EXPECT_FALSE(gRun.propertiesVisible);
    // Hidden during the call but visible again after it, with both flags back at 0, so the next
    // command starts from a normal state.
    EXPECT_TRUE(Frame().m_wndProperties.IsWindowVisible());
    EXPECT_EQ(view->m_builderHidProperties, 0);
    EXPECT_EQ(app_->m_builderRunning, 0);
    AppEnvBlock env{};
    KVGETAPPENV(KVGETAPPHAND(), &env);
    EXPECT_EQ(env.DesignMode, 1);
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"frmOrders"}));
    EXPECT_EQ(Selected(view), (std::vector<std::string>{"frmOrders"}));
    // The first form made in an empty folder also becomes the one the folder starts with.
    EXPECT_EQ(Text(doc_->m_currentFolder, "StartUpForm"), "frmOrders");
    ASSERT_EQ(DesignWindows(), (std::vector<std::string>{"frmOrders"}));
    RECT rc = InClient(FrameOf(doc_->DesignDocuments()[0]));
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 16);
}

TEST_F(ProjectBuilderTest, TheBuildersRunTimeObjectsGoAndAReportItMakesDoesNotStartTheFolder) {
    CProjectView* view = OpenShowingProperties();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->NewFolder("Prints2", 2));
    gRun.made = "rptLabels";
    gRun.makeClass = kClassReport;
    // The control host reports design mode while the designer designs.
    vbhost::SetRunMode(kHostModeDesign);
    view->SendMessage(WM_COMMAND, kIdBuilder, 0);
    // The host mode is shared by the whole process, so it is put back as soon as the command
    // returns.
    vbhost::SetRunMode(kHostModeRun);
    EXPECT_EQ(std::string(KVBLD_LASTCALL()).rfind("GenerateZUBRpt(", 0), 0u) << KVBLD_LASTCALL();
    ASSERT_TRUE(gRun.madeStream);
    // The stream the builder made went with KVDELETEOBJECTS.
    EXPECT_LT(KVVERIFYHANDLE(gRun.stream), 0);
    EXPECT_EQ(Entries(view->Item(kIdObjects)), (std::vector<std::string>{"rptLabels"}));
    EXPECT_EQ(Text(doc_->m_currentFolder, "StartUpForm"), "");
    ASSERT_EQ(doc_->DesignDocuments().size(), 1u);
    EXPECT_EQ(doc_->DesignDocuments()[0]->GetDocTemplate(), app_->m_reportTemplate);
}

TEST_F(ProjectBuilderTest, ABuilderThatMadeNothingOrAnUnknownNameEndsSilently) {
    CProjectView* view = OpenShowingProperties();
    ASSERT_NE(view, nullptr);
    auto before = Entries(view->Item(kIdObjects));
    // SetUp left the name to make empty, so the builder returns without creating an object or
    // filling the buffer.
    view->OnFormBuilder();
    // Shows that the builder did run, so the silence checked below is not just a command that
    // never started.
    EXPECT_EQ(KVBLD_CALLCOUNT(), 1);
    EXPECT_TRUE(Frame().m_wndProperties.IsWindowVisible());
    EXPECT_EQ(Entries(view->Item(kIdObjects)), before);
    EXPECT_TRUE(DesignWindows().empty());
    // One message box is enough to fail the test, and its caption and text go into the report.
    for (auto& b : win::ShownBoxes()) ADD_FAILURE() << b.caption << ": " << b.text;
}

TEST_F(ProjectDesignTest, FolderCommandsBindingAndTheProperties) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Enabled(doc_, kCmdFolderProperties));
    EXPECT_TRUE(Enabled(doc_, kCmdBuilder));
    EXPECT_FALSE(Enabled(doc_, kCmdBindObjects)) << "no design window open";
    view->OnOpenObjects();
    EXPECT_TRUE(Enabled(doc_, kCmdBindObjects));
    // Bind Objects runs the binding dialog of the folder (one without a
    // connection to make, its only form open); the dialog itself refuses to
    // run when its form window holds no form attached to the run-time.
    ASSERT_TRUE(view->NewFolder("Bound", 0));
    ASSERT_GE(PRSSETPROPERTY(doc_->m_currentFolder, -1, 0, "ConnectionName", 2, ""), 0);
    view->OnNewObject();
    // Emptied so that the box looked at below comes from the binding command and not from the
    // steps before it.
    win::ClearShownBoxes();
    win::QueueAnswer(IDCANCEL);
    // Sent straight to the document as the framework would route a menu command, so no menu or
    // active window is involved.
    doc_->OnCmdMsg(kCmdBindObjects, CN_COMMAND, nullptr);
    ASSERT_FALSE(win::ShownBoxes().empty());
    const win::ShownBox& last = win::ShownBoxes().back();
    EXPECT_TRUE(last.caption == "Visual Object Binding" || last.text == "No Forms Open for binding.")
        << last.caption << ": " << last.text;
    doc_->OnCmdMsg(kCmdAppProperties, CN_COMMAND, nullptr);
    EXPECT_EQ(Frame().m_metrics.CurrentObject, doc_->m_project);
    EXPECT_TRUE(Frame().m_wndProperties.IsWindowVisible());
    doc_->OnCmdMsg(kCmdFolderProperties, CN_COMMAND, nullptr);
    EXPECT_EQ(Frame().m_metrics.CurrentObject, doc_->m_currentFolder);
    // Without folders nothing of the folder is offered.
    while (SendMessage(view->Item(kIdFolders), CB_GETCOUNT, 0, 0) > 0) {
        // Each deletion asks once and uses up one answer, so a new one is queued in every round.
        win::QueueAnswer(IDYES);
        view->OnDeleteFolder();
    }
    EXPECT_FALSE(Enabled(doc_, kCmdFolderProperties));
    EXPECT_FALSE(Enabled(doc_, kCmdBuilder));
    EXPECT_FALSE(Enabled(doc_, kCmdBindObjects));
}

TEST_F(ProjectDesignTest, AFolderRenamedThroughItsEventIsListedUnderItsNewNameStillSelected) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    SelectFolder(view, 1);
    PrsObPtr prints = doc_->m_currentFolder;
    // The properties window renames the folder it shows.
    ASSERT_GE(PRSSETPROPERTY(prints, 0, 0, nullptr, 2, "Archive"), 0);
    // The list is sorted, so Archive moves ahead of Orders and the renamed folder goes from index
    // 1 to 0. The selection has to follow the folder, not the index.
    EXPECT_EQ(Entries(view->Item(kIdFolders), true), (std::vector<std::string>{"Archive", "Orders"}));
    EXPECT_EQ(SendMessage(view->Item(kIdFolders), CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(doc_->m_currentFolder, prints);
    // Other events of the root change nothing.
    KVGENEVENT record{};
    int32_t first = 0, second = kPrsRefreshRename;
    record.argument1 = &first;
    record.argument2 = &second;
    PrsRunBlock* block = nullptr;
    ASSERT_GE(PRSDEREFHDR(prints, nullptr, &block), 0);
    record.hostRecord = block;
    // Selecting by message sends no notification, so the list now disagrees with the current
    // folder on purpose. Had the event been acted on, a refresh would have set the selection back
    // to 0.
    SendMessage(view->Item(kIdFolders), CB_SETCURSEL, 1, 0);
    ProjectViewDesignEvent(7204, view, 0, &record);
    EXPECT_EQ(SendMessage(view->Item(kIdFolders), CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ProjectDesignTest, TheViewsLookPlaceAndActivation) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    // The frame holds the dialog, below the tool rows.
    HWND frame = view->GetParentFrame()->m_hWnd;
    RECT client{};
    GetClientRect(frame, &client);
    // The frame's client area is exactly as large as the dialog, so the view needs no scroll bars
    // and leaves no empty border.
    EXPECT_EQ(client.right, view->GetTotalSize().cx);
    EXPECT_EQ(client.bottom, view->GetTotalSize().cy);
    EXPECT_GE(InClient(frame).top, 3 * (app_->m_settings.toolImageHeight + 10));
    // The dialog and its labels on the grey of the dialog brush.
    HDC dc = GetDC(view->m_hWnd);
    for (int kind : {CTLCOLOR_DLG, CTLCOLOR_STATIC}) {
        // White is set before each message, so the grey found afterwards can only come from the
        // handler.
        SetBkColor(dc, RGB(255, 255, 255));
        LRESULT brush = view->SendMessage(WM_CTLCOLOR, dc, MAKELONG(view->Item(kIdCount), kind));
        EXPECT_EQ(brush, static_cast<LRESULT>(app_->m_settings.dialogBrush));
        EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192));
    }
    // The list box is the counterexample: it must not get the dialog's brush.
    EXPECT_NE(view->SendMessage(WM_CTLCOLOR, dc, MAKELONG(view->Item(kIdObjects), CTLCOLOR_LISTBOX)),
              static_cast<LRESULT>(app_->m_settings.dialogBrush));
    ReleaseDC(view->m_hWnd, dc);
    // Activation shows the current folder in the properties window.
    Frame().m_metrics.CurrentObject = nullptr;
    Frame().m_propertiesWanted = 0;
    view->OnActivateView(true, view, nullptr);
    EXPECT_EQ(Frame().m_metrics.CurrentObject, doc_->m_currentFolder);
    EXPECT_EQ(Frame().m_propertiesWanted, 1);
    // While the builder has hidden the window, activation leaves it alone.
    view->m_builderHidProperties = 1;
    Frame().m_propertiesWanted = 0;
    view->OnActivateView(true, view, nullptr);
    EXPECT_EQ(Frame().m_propertiesWanted, 0);
    view->m_builderHidProperties = 0;
}

TEST_F(ProjectDesignTest, AProjectOpensMaximizedWhenTheLastChildWas) {
    path_ = (home() / "orders.vtp").string();
    // The callback runs as part of the start, so the project file and the remembered state are
    // both there before the document is opened.
    Start("", [&](CDesignerApp& app) {
        MakeTwoFolderProject(path_);
        app.m_settings.MaximizeChild = 1;
    });
    doc_ = dynamic_cast<CProjectDoc*>(app_->OpenDocumentFile(path_.c_str()));
    win::test::PumpUntilIdle();
    ASSERT_NE(doc_, nullptr);
    auto* view = dynamic_cast<CProjectView*>(doc_->Views().at(0));
    EXPECT_TRUE(IsZoomed(view->GetParentFrame()->m_hWnd));
}

TEST_F(ProjectDesignTest, HelpFromTheViewAndTheNewFolderDialog) {
    CProjectView* view = Open();
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, kCmdHelpSearch, 0);
    ASSERT_EQ(win::HelpCalls().size(), 1u);
    EXPECT_EQ(win::HelpCalls()[0].command, static_cast<UINT>(HELP_PARTIALKEY));
    // The program's message filter, as its run installs it.
    static CDesignerApp* app = nullptr;
    app = app_.get();
    HHOOK hook = SetWindowsHookEx(
        WH_MSGFILTER,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            // TRUE swallows a message that the program took, so the dialog does not handle it as
            // well; the rest goes on to the next hook.
            if (code >= 0 && app->ProcessMessageFilter(code, reinterpret_cast<MSG*>(lParam))) return TRUE;
            return CallNextHookEx(0, code, wParam, lParam);
        },
        0, GetCurrentTask());
    kvtest::DialogPlayer player;
    RECT box{}, main{};
    // The steps are lined up before OnNewFolder, which does not return until the dialog has
    // closed. The rectangle has to be read while the dialog still exists.
    player.Do([&](HWND dialog) { GetWindowRect(dialog, &box); });
    player.Key(VK_F1).Click(IDCANCEL);
    player.Start();
    view->OnNewFolder();
    EXPECT_TRUE(player.Finish());
    // Centred on the main window, not over its menu bar.
    Frame().GetWindowRect(&main);
    // The sums are twice the centres, which avoids halves. A difference of 1, as between 199 and
    // 200, is half a pixel and comes from an odd size.
    EXPECT_LE(std::abs((box.left + box.right) - (main.left + main.right)), 1);
    EXPECT_LE(std::abs((box.top + box.bottom) - (main.top + main.bottom)), 1);
    // Removed before the next fatal assertion, which would leave the test early with the hook
    // still in place.
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(win::HelpCalls().size(), 2u);
    EXPECT_EQ(win::HelpCalls()[1].command, static_cast<UINT>(HELP_INDEX));
    EXPECT_EQ(win::HelpCalls()[1].file, app_->m_helpFilePath);
}

}  // namespace
}  // namespace kvdesign::test
