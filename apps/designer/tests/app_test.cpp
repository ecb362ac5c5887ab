// The designer's start-up: command line, default properties, settings and
// recent files, the splash window and the About box.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "designer_fixture.h"
#include "kvtest/env.h"
#include "win/kernel.h"

namespace kvdesign::test {
namespace {

namespace fs = std::filesystem;

// Each test drives a whole designer through the fixture's Start and Stop. Settings and defaults
// persist in files under home(), which is how a second Start in the same test sees what the first
// one saved.
class DesignerAppTest : public DesignerFixture {
protected:
    // The paths of the open project documents.
    std::vector<std::string> OpenProjects() {
        std::vector<std::string> out;
        // Only the file name is kept, so expected values don't depend on the temporary directory.
        for (CDocument* d : app_->m_projectTemplate->Documents()) out.push_back(fs::path(d->GetPathName()).filename());
        return out;
    }
    // Makes a real project file and returns its full path; the name must carry its extension.
    std::string Project(const std::string& name) {
        std::string path = (tmp() / name).string();
        MakeProject(path);
        return path;
    }
};

TEST_F(DesignerAppTest, StartsAndShowsTheMainFrameWithItsBars) {
    CDesignerApp& app = Start();
    ASSERT_NE(app.MainFrame(), nullptr);
    CMainFrame& frame = Frame();
    EXPECT_TRUE(frame.IsWindowVisible());
    EXPECT_EQ(frame.GetWindowText(), "Orvanta Designer");
    EXPECT_TRUE(frame.m_wndToolBar.IsWindowVisible());
    EXPECT_FALSE(frame.m_wndDesignBar.IsWindowVisible());
    EXPECT_FALSE(frame.m_wndPalette.IsWindowVisible());
    EXPECT_TRUE(frame.m_wndStatusBar.IsWindowVisible());
    EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "For Help, press F1");
    // The frame's scroll bars went to the MDI client.
    EXPECT_EQ(frame.GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u);
    // One button per class with a picture, the pointer and a separator.
    EXPECT_EQ(frame.m_wndPalette.GetCount(), app.m_settings.toolCount + 1);
    EXPECT_GT(app.m_settings.toolCount, 10);
    EXPECT_EQ(frame.m_wndPalette.GetButtonStyle(1), static_cast<UINT>(TBBS_SEPARATOR));
    EXPECT_EQ(frame.m_wndPalette.GetButtonStyle(0), static_cast<UINT>(TBBS_CHECKBOX | TBBS_CHECKED));
    // The environment names the frame's metrics and the designer's flags.
    AppEnvBlock env{};
    ASSERT_GE(KVGETAPPENV(KVGETAPPHAND(), &env), 0);
    // Copied out of the packed block before comparing.
    DesignMetrics* published = env.Metrics;
    uint32_t flags = env.Flags;
    int16_t designMode = env.DesignMode;
    // The same address, not an equal copy: a change to the frame's metrics is seen at once by
    // whoever reads them through the environment.
    EXPECT_EQ(published, &frame.m_metrics);
    EXPECT_EQ(flags, 0xFFFF0001u);
    EXPECT_EQ(designMode, 1);
    // The splash shows until 3500 ms passed or a key.
    EXPECT_TRUE(app.SplashShown());
    MSG key = MakeMsg(frame.m_hWnd, WM_KEYDOWN, 'A', 0);
    // Handed straight to the message filter, so no message loop has to run.
    app.PreTranslateMessage(&key);
    EXPECT_FALSE(app.SplashShown());
}

TEST_F(DesignerAppTest, SplashClosesAfterThreeAndAHalfSecondsOfTheTestClock) {
    // The clock must be in place before Start, so that the splash takes its starting time from it.
    win::TestClock clock(1000);
    CDesignerApp& app = Start();
    ASSERT_TRUE(app.SplashShown());
    clock.Advance(3500);
    // Exactly 3500 ms have passed, at clock 4500, and the splash still stands; it closes at 4501,
    // so the limit itself doesn't count as over. The true result asks for more idle calls while
    // the splash is waiting.
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_TRUE(app.SplashShown());
    clock.Advance(1);
    app.OnIdle(0);
    EXPECT_FALSE(app.SplashShown());
}

TEST_F(DesignerAppTest, OwnerWindowHearsHelloAndCloseAndNoSplashIsShown) {
    std::string project = Project("myapp.vtp");
    HWND host = MakeRecorder();
    // The command line names the project without directory or extension, so it is found relative
    // to the current directory and with .vtp added.
    fs::current_path(tmp());
    CDesignerApp& app = Start("-h " + std::to_string(host) + " myapp");
    EXPECT_FALSE(app.SplashShown());
    EXPECT_EQ(OpenProjects(), std::vector<std::string>{"myapp.vtp"});
    ASSERT_EQ(CountOf(kMsgOwnerHello), 1);
    // Entry 0: the greeting is the first message the owner receives, and it carries the main
    // frame's window.
    EXPECT_EQ(static_cast<HWND>(Recording()[0].wParam), Frame().m_hWnd);
    EXPECT_EQ(Recording()[0].lParam, 0);
    EXPECT_EQ(CountOf(WM_CLOSE), 0);
    // The owner hears WM_CLOSE when the designer exits, not before, which the count of 0 above
    // pins down.
    Stop();
    EXPECT_EQ(CountOf(WM_CLOSE), 1);
}

TEST_F(DesignerAppTest, CommandLineTable) {
    fs::current_path(tmp());
    for (const char* name :
         {"a.vtp", "b.vtp", "f1.vtp", "f2.vtp", "f3.vtp", "f4.vtp", "f5.vtp", "f6.vtp", "f7.vtp", "f8.vtp", "f9.vtp"})
        Project(name);
    struct Case {
        std::string line;
        std::vector<std::string> opened;
        std::string box;  // "" none
    };
    // Parsing stops at the first error, and the box quotes the line from there to its end: in
    // "a.vtp -x b.vtp" the first project opens, b.vtp doesn't, and the quote is '-x b.vtp'. Nine
    // projects is the limit, so the tenth name is the error. A bare -s is accepted, a lone slash
    // isn't, and a missing file gives no command line box.
    const Case cases[] = {
        {"a.vtp -x b.vtp", {"a.vtp"}, "Command Line error at '-x b.vtp'"},
        {"a -s", {"a.vtp"}, ""},
        {"a -sFolder1:Form1", {"a.vtp"}, ""},
        {"f1 f2 f3 f4 f5 f6 f7 f8 f9 a",
         {"f1.vtp", "f2.vtp", "f3.vtp", "f4.vtp", "f5.vtp", "f6.vtp", "f7.vtp", "f8.vtp", "f9.vtp"},
         "Command Line error at 'a'"},
        {"a / b", {"a.vtp"}, "Command Line error at '/ b'"},
        {"missing", {}, ""},
        // An absolute path is a project file, not a switch.
        {(tmp() / "b.vtp").string() + " /f", {"b.vtp"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The recorded boxes outlive a run, so an earlier case's message would otherwise be
        // matched here.
        win::ClearShownBoxes();
        CDesignerApp& app = Start(c.line);
        std::vector<std::string> opened = OpenProjects();
        EXPECT_EQ(opened, c.opened);
        // Other boxes may come up as well, so only those whose text starts with "Command Line" are
        // compared; an empty result means there was none.
        std::string box;
        for (const win::ShownBox& b : win::ShownBoxes())
            if (b.text.rfind("Command Line", 0) == 0) {
                box = b.text;
                EXPECT_EQ(b.caption, "KVDesign");
                EXPECT_TRUE(b.style & MB_ICONEXCLAMATION);
            }
        EXPECT_EQ(box, c.box);
        if (c.line == "a -sFolder1:Form1") {
            // The selection is the text attached to -s, taken without the switch itself.
            EXPECT_EQ(app.m_settings.startSelection, "Folder1:Form1");
        }
        Stop();
    }
}

TEST_F(DesignerAppTest, OwnerSwitchNamingTheDesignersOwnWindowSendsNothing) {
    // The window's number isn't known until the main window exists, so the callback writes the
    // command line then, through m_pMainWnd.
    CDesignerApp& app =
        Start("", [](CDesignerApp& a) { a.m_lpCmdLine = "-h " + std::to_string(a.m_pMainWnd->m_hWnd); });
    EXPECT_EQ(app.m_ownerWindow, 0);
    Stop();
    // A window that does not exist is not written to either.
    CDesignerApp& again = Start("-h 4321");
    EXPECT_EQ(again.m_ownerWindow, 0);
    // The switch alone keeps the splash away, even when the window it names is turned down.
    EXPECT_FALSE(again.SplashShown());
}

TEST_F(DesignerAppTest, MissingDefaultsAreCreatedWithOneObjectPerClassAndReopened) {
    CDesignerApp& app = Start();
    // A missing defaults file is an ordinary first start: it is made without asking, unlike a
    // damaged one.
    EXPECT_TRUE(win::ShownBoxes().empty());
    std::string path = (home() / "Defaults.vtp").string();
    ASSERT_TRUE(fs::exists(path));
    ASSERT_EQ(app.m_settings.defaultObjects.size(), app.m_settings.tools.size());
    // The list runs parallel to the tools, and entry 0 has no default object, so code that walks
    // it must expect a null there.
    EXPECT_EQ(app.m_settings.defaultObjects[0], nullptr);
    std::string dumpPath = (tmp() / "defaults.txt").string();
    // This close mode writes a text listing to the path given as the last argument. The set stays
    // usable, as the edit further down goes through the same objects.
    ASSERT_GE(PRSCLOSE(app.m_settings.defaults, 8825, reinterpret_cast<intptr_t>(dumpPath.c_str())), 0);
    std::string dump = kvtest::ReadFile(dumpPath);
    for (const char* name : {"Default_Folder", "Default_Form", "Default_TextBox", "Default_PushButton", "Default_Line",
                             "Default_KVGrid", "Default_Query"})
        EXPECT_NE(dump.find(name), std::string::npos) << name;
    // An edited default is saved at exit and read at the next start.
    PrsObPtr box = app.m_settings.defaultObjects[2];  // Default_TextBox
    ASSERT_GE(PRSSETPROPERTY(box, -1, 0, "Text", 2, "edited"), 0);
    // The name is copied out before Stop, because the object belongs to the set that this run
    // closes.
    char name[32] = {};
    PRSGETPROPERTY(box, -1, 0, "Name", 0, name, sizeof name);
    Stop();
    CDesignerApp& again = Start();
    EXPECT_TRUE(win::ShownBoxes().empty());
    ASSERT_GE(again.m_settings.defaultObjects.size(), 3u);
    // In this mode the call hands back an allocated string through the pointer, and the caller
    // must free it with KVFREEMEMORY.
    char* tag = nullptr;
    ASSERT_GE(PRSGETPROPERTY(again.m_settings.defaultObjects[2], -1, 0, "Text", 1, &tag, 2), 0);
    EXPECT_STREQ(tag, "edited");
    KVFREEMEMORY(reinterpret_cast<void**>(&tag), 0);
    char name2[32] = {};
    PRSGETPROPERTY(again.m_settings.defaultObjects[2], -1, 0, "Name", 0, name2, sizeof name2);
    // The same name and the edited text together show that the stored object was read back, not
    // replaced by a new one.
    EXPECT_STREQ(name, name2);
}

TEST_F(DesignerAppTest, DamagedDefaultsAskAndNoRunsOnWithoutDefaults) {
    kvtest::WriteFile(home() / "Defaults.vtp", "not a project file at all");
    // Answers are used in the order the boxes appear and must be queued before Start, since the
    // boxes come up during it: OK for the property set's own error, then No to the designer's
    // question.
    win::QueueAnswer(IDOK);
    win::QueueAnswer(IDNO);
    CDesignerApp& app = Start();
    // The property set reports the file's own error first.
    ASSERT_EQ(win::ShownBoxes().size(), 2u);
    EXPECT_EQ(BoxText(1), "Error while reading Default Properties from file " + (home() / "Defaults.vtp").string() +
                              ".\r\nCreate new file ?");
    EXPECT_EQ(win::ShownBoxes()[1].caption, "KVDesign");
    EXPECT_TRUE(win::ShownBoxes()[1].style & MB_YESNO);
    EXPECT_TRUE(win::ShownBoxes()[1].style & MB_ICONQUESTION);
    // Declining leaves the list empty, not filled with nulls, so its size has to be checked before
    // it is indexed by tool.
    EXPECT_TRUE(app.m_settings.defaultObjects.empty());
    EXPECT_TRUE(Frame().IsWindowVisible());
    // Without defaults the palette's tip request leaves the buffer alone.
    char buffer[kBubbleTipBufferSize] = "untouched";
    EXPECT_EQ(Frame().SendMessage(kMsgBubbleTipText, kCmdPaletteTool, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_STREQ(buffer, "untouched");
}

TEST_F(DesignerAppTest, DamagedDefaultsAnsweredYesAreMadeAgain) {
    kvtest::WriteFile(home() / "Defaults.vtp", "not a project file at all");
    win::QueueAnswer(IDOK);
    win::QueueAnswer(IDYES);
    CDesignerApp& app = Start();
    ASSERT_EQ(win::ShownBoxes().size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(BoxText(1).rfind("Error while reading Default Properties", 0), 0u);
    EXPECT_EQ(app.m_settings.defaultObjects.size(), app.m_settings.tools.size());
    // Yes replaces the damaged file on disk, not just the objects in memory.
    EXPECT_NE(kvtest::ReadFile(home() / "Defaults.vtp"), "not a project file at all");
}

// A working copy is recognised by the name PRSTMP in either case with an extension of three
// digits. PRSTMP.01A has a letter and PRSTMP.12 only two digits, so both count as ordinary files;
// directories before the name, with slashes or backslashes, don't matter.
TEST_F(DesignerAppTest, RecentFilesLeaveOutWorkingCopies) {
    CDesignerApp& app = Start();
    app.AddToRecentFileList("/tmp/x/PRSTMP.012");
    app.AddToRecentFileList("/tmp/x/prstmp.999");
    EXPECT_TRUE(app.RecentFiles().empty());
    app.AddToRecentFileList("/tmp/x/PRSTMP.01A");
    ASSERT_EQ(app.RecentFiles().size(), 1u);
    EXPECT_EQ(app.RecentFiles()[0], "/tmp/x/PRSTMP.01A");
    EXPECT_TRUE(IsPropertySetWorkFile("C:\\W\\PrsTmp.123"));
    EXPECT_FALSE(IsPropertySetWorkFile("PRSTMP.12"));
}

TEST_F(DesignerAppTest, AProjectNamedRelativeOrInFullIsOneDocumentAndOneRecentFile) {
    std::string full = Project("a.vtp");
    fs::current_path(tmp());
    CDesignerApp& app = Start("a.vtp");
    ASSERT_EQ(OpenProjects(), std::vector<std::string>{"a.vtp"});
    CDocument* first = app.m_projectTemplate->Documents().front();
    EXPECT_EQ(first->GetPathName(), full);
    // The same pointer must come back: paths are made full before they are compared, so the full
    // path and "./a.vtp" both find the document opened as "a.vtp".
    EXPECT_EQ(app.OpenDocumentFile(full.c_str()), first);
    EXPECT_EQ(app.OpenDocumentFile("./a.vtp"), first);
    EXPECT_EQ(app.m_projectTemplate->Documents().size(), 1u);
    EXPECT_EQ(app.RecentFiles(), std::vector<std::string>{full});
}

TEST_F(DesignerAppTest, SettingsRoundTripThroughTheProfile) {
    EXPECT_EQ(RectToProfileText(RECT{10, 20, 630, 470}), "10,20,630,470");
    // Missing fields read as 0, a field that isn't a number reads as 0 but keeps its place, and
    // fields past the fourth are dropped: "-7,x,9,10,11" gives -7,0,9,10.
    struct Case {
        const char* text;
        RECT rc;
    } cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}}, {"5,6", {5, 6, 0, 0}}, {"", {0, 0, 0, 0}}, {"-7,x,9,10,11", {-7, 0, 9, 10}}};
    for (const Case& c : cases) {
        RECT rc = RectFromProfileText(c.text);
        EXPECT_TRUE(EqualRect(&rc, &c.rc)) << c.text;
    }
    CDesignerApp& app = Start();
    app.m_settings.ShowToolPalette = 0;
    app.m_settings.Maximize = 1;
    app.m_settings.MaximizeChild = 1;
    app.m_settings.propertiesWindow = RECT{700, 10, 900, 400};
    // The grid is switched off in the frame's metrics, not in the settings, yet must reach the
    // file as ShowGrid=0, so the exit has to carry the metrics over before it saves.
    Frame().m_metrics.GridShown = 0;
    Stop();
    std::string ini = kvtest::ReadFile(home() / "kvdesign.INI");
    EXPECT_NE(ini.find("ShowGrid=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PropertiesWindow=700,10,900,400"), std::string::npos) << ini;
    CDesignerApp& again = Start();
    const DesignerSettings& s = again.m_settings;
    EXPECT_EQ(s.ShowToolPalette, 0);
    EXPECT_EQ(s.ShowGrid, 0);
    // Never changed in the first run, so it shows that the untouched values survive beside the
    // edited ones.
    EXPECT_EQ(s.ShowRuler, 1);
    EXPECT_EQ(s.MaximizeChild, 1);
    // The stored Maximize flag acts through the show command, and the zoomed frame below shows
    // that it was applied.
    EXPECT_EQ(again.m_nCmdShow, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(Frame().m_hWnd));
    RECT props;
    Frame().m_wndProperties.GetWindowRect(&props);
    EXPECT_EQ(props.left, 700);
    EXPECT_EQ(props.bottom, 400);
    // The way back: the stored grid flag reaches the new frame's metrics, not only the settings.
    EXPECT_EQ(Frame().m_metrics.GridShown, 0);
}

TEST_F(DesignerAppTest, ThePropertiesWindowNeverPlacedOpensBesideTheMainWindow) {
    // Main windows at the left, and one that leaves too little room.
    for (const char* main : {"0,0,640,480", "300,0,1000,600"}) {
        SCOPED_TRACE(main);
        // Written before Start, which reads it. No properties rectangle is given, so the window
        // counts as never placed.
        WriteSettingsFile("kvdesign.INI", std::string("[General]\nMainWindow=") + main + "\n");
        Start();
        RECT frame, props;
        Frame().GetWindowRect(&frame);
        Frame().m_wndProperties.GetWindowRect(&props);
        POINT client{0, 0};
        ClientToScreen(Frame().m_hWnd, &client);
        EXPECT_EQ(props.top, client.y) << "level with the client area, below the caption";
        const int screen = GetSystemMetrics(SM_CXSCREEN);
        // The placement rule of CreatePropertiesWindow, worked out from the real windows: touching
        // the frame's right edge, or pushed left until it ends at the screen's edge.
        EXPECT_EQ(props.left, std::min(static_cast<int>(frame.right), screen - (props.right - props.left)));
        EXPECT_LE(props.right, screen);
        // The next round needs a fresh start to read its own settings file.
        Stop();
    }
}

TEST_F(DesignerAppTest, MovingTheMaximizedMainWindowKeepsTheSavedRectangle) {
    WriteSettingsFile("kvdesign.INI", "[General]\nMainWindow=10,20,610,420\nMaximize=1\n");
    CDesignerApp& app = Start();
    ASSERT_TRUE(IsZoomed(Frame().m_hWnd));
    // A move while maximized must not be taken for the normal position; otherwise the rectangle to
    // restore to would be lost at the next save.
    SetWindowPos(Frame().m_hWnd, 0, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT rc = app.m_settings.mainWindow;
    EXPECT_EQ(RectToProfileText(rc), "10,20,610,420");
}

TEST_F(DesignerAppTest, AboutReadsTheVersionOfTheRunTime) {
    // The second byte is the minor version, printed as two decimal digits, so 0x0A gives 10. The
    // upper half of the top byte is ignored: 0x13 still reads as 3.
    EXPECT_EQ(AboutVersionText(0x03000000), "Version  3.00");
    EXPECT_EQ(AboutVersionText(0x030A0000), "Version  3.10");
    EXPECT_EQ(AboutVersionText(0x13050000), "Version  3.05");
    Start();
    CDesignerAboutDlg dlg(&Frame());
    // Created modeless, so the test can look at the open box without a modal loop holding it up.
    ASSERT_TRUE(dlg.Create(MAKEINTRESOURCE(kAboutTemplate), &Frame()));
    EXPECT_EQ(dlg.GetWindowText(), "About Kvdesign");
    char text[64] = {};
    GetDlgItemText(dlg.m_hWnd, kAboutVersion, text, sizeof text);
    EXPECT_STREQ(text, "Version  3.00");
    EXPECT_FALSE(IsRectEmpty(&dlg.m_pictureRect));
    // Centred on the main window.
    RECT box, main;
    dlg.GetWindowRect(&box);
    Frame().GetWindowRect(&main);
    // The sum of two opposite edges is twice the centre, so a difference of 1 allows the half
    // pixel lost when the sizes differ by an odd number.
    EXPECT_LE(std::abs((box.left + box.right) - (main.left + main.right)), 1);
    EXPECT_LE(std::abs((box.top + box.bottom) - (main.top + main.bottom)), 1);
    dlg.DestroyWindow();
}

TEST_F(DesignerAppTest, HelpSearchUsesTheHelpDirectoryOfTheEnvironment) {
    WriteSettingsFile("kvdesign.INI", "[General]\nHelpFilePath=/opt/kv/help\n");
    CDesignerApp& app = Start();
    // The setting names only the directory; the help file's name is added at start, joined with a
    // backslash.
    EXPECT_EQ(app.m_helpFilePath, "/opt/kv/help\\kvdsn30.hlp");
    Frame().SendMessage(WM_COMMAND, kCmdHelpSearch);
    ASSERT_FALSE(win::HelpCalls().empty());
    EXPECT_EQ(win::HelpCalls().back().file, "/opt/kv/help\\kvdsn30.hlp");
    EXPECT_EQ(win::HelpCalls().back().command, static_cast<UINT>(HELP_PARTIALKEY));
    EXPECT_EQ(win::HelpCalls().back().key, "");
}

}  // namespace
}  // namespace kvdesign::test

namespace kvdesign::test {
namespace {

TEST_F(DesignerAppTest, FileNewMakesAProjectAndFixedProjectModeDisablesIt) {
    CDesignerApp& app = Start();
    Frame().SendMessage(WM_COMMAND, ID_FILE_NEW);
    // The new document is looked at only after the queued messages have been handled.
    win::test::PumpUntilIdle();
    ASSERT_EQ(app.m_projectTemplate->Documents().size(), 1u);
    auto* doc = dynamic_cast<CProjectDoc*>(app.m_projectTemplate->Documents()[0]);
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(doc->m_project, nullptr);
    Stop();
    CDesignerApp& fixed = Start("-f");
    EXPECT_EQ(fixed.m_settings.fixedProject, 1);
    // Stands in for a menu item and records the handler's decision. Since it replaces the base
    // Enable, it must set m_bEnableChanged itself, the flag by which the framework knows that a
    // handler has decided.
    struct EnableUI : CCmdUI {
        bool enabled = true;
        void Enable(bool on) override {
            enabled = on;
            m_bEnableChanged = true;
        }
    };
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE_AS}) {
        EnableUI ui;
        ui.m_nID = id;
        // True means that a handler took the update request. As enabled starts out true, the false
        // below can only come from that handler.
        EXPECT_TRUE(fixed.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui));
        EXPECT_FALSE(ui.enabled) << id;
    }
}

}  // namespace
}  // namespace kvdesign::test
