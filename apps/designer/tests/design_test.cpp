// Form and report design windows on the engine stand-in's design mode: the
// first placement of a new form, the layout commands' enabling, the
// clipboard, sections, re-parenting moves, the undo kinds of each change,
// tab order, and a design window whose form does not load.
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "design_link.h"
#include "designer_fixture.h"
#include "kv/prs_records.h"
#include "kvryx/standin.h"
#include "kvtest/dialog_player.h"

namespace kvdesign::test {
namespace {

constexpr int kTwips = 15;  // per pixel at 96 pixels per inch

// "Orders": form Invoice (Detail: Text1, Text2, Text3) and report Totals
// (Detail: Amount).
void MakeDesignProject(const std::string& path) {
    HPRS h = 0;
    ASSERT_GE(PRSALLOCHANDLE(KVGETAPPHAND(), "Maker", &h), 0);
    PrsObPtr project = nullptr, orders = nullptr, made = nullptr;
    ASSERT_GE(PRSBUILD(h, nullptr, 0, 0, 0x21, 0, 0, &project), 0);
    ASSERT_GE(PRSCREATEOBJECT(project, "Orders", kClassFolder, nullptr, 0, nullptr, &orders), 0);
    struct Object {
        uint16_t cls;
        const char* name;
        std::vector<std::pair<const char*, PrsLayoutValue>> controls;
    };
    const Object objects[] = {
        {kClassForm,
         "Invoice",
         {{"Text1", {1440, 720, 1200, 300}}, {"Text2", {1725, 240, 900, 300}}, {"Text3", {2880, 1440, 600, 450}}}},
        {kClassReport, "Totals", {{"Amount", {720, 240, 1200, 300}}}},
    };
    for (const Object& o : objects) {
        PrsLayoutValue form{0, 0, 7200, 4320}, detail{0, 0, 7200, 2880};
        PrsObPtr object = nullptr, section = nullptr;
        ASSERT_GE(PRSCREATEOBJECT(orders, o.name, o.cls, &form, 0, nullptr, &object), 0);
        ASSERT_GE(PRSCREATEOBJECT(object, "Detail", kClassSection, &detail, 0, nullptr, &section), 0);
        int16_t code = 500;
        PRSSETPROPERTY(section, -1, 0, "ChildID", 0, &code);
        PRSSETPROPERTY(section, -1, 0, "Caption", 2, "Detail");
        for (const auto& [name, layout] : o.controls)
            ASSERT_GE(PRSCREATEOBJECT(section, name, kPrsClassTextBox, &layout, 0, nullptr, &made), 0);
    }
    ASSERT_GE(PRSSETPROPERTY(orders, -1, 0, "StartUpForm", 2, "Invoice"), 0);
    ASSERT_GE(PRSCLOSE(h, 8824, reinterpret_cast<intptr_t>(path.c_str())), 0);
    PRSCLOSE(h, 8822, 0);
    PRSFREEHANDLE(h);
}

struct EnableUI : CCmdUI {
    bool enabled = false;
    int checked = 0;
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int check) override { checked = check; }
};

class DesignTest : public DesignerFixture {
protected:
    void OpenProject() {
        path_ = (home() / "design.vtp").string();
        Start("", [&](CDesignerApp&) { MakeDesignProject(path_); });
        // The splash window, owned by the main window, stays in front of
        // it until its time is up; these tests click at once.
        app_->DestroySplash();
        doc_ = dynamic_cast<CProjectDoc*>(app_->OpenDocumentFile(path_.c_str()));
        ASSERT_NE(doc_, nullptr);
        win::test::PumpUntilIdle();
    }
    CProjectView* View() { return dynamic_cast<CProjectView*>(doc_->Views()[0]); }
    // The design window of `object` as the project view opens it.
    CFrmDoc* OpenDesign(PrsObPtr object, const std::string& name) {
        PrsClassInfo info{};
        uint16_t cls = static_cast<uint16_t>(PRSGETCLASSDEF(object, &info));
        return dynamic_cast<CFrmDoc*>(View()->OpenDesignDocument(CProjectView::DesignTemplate(cls), object, name));
    }
    CDocument* FindDesign(PrsObPtr object) {
        PrsClassInfo info{};
        uint16_t cls = static_cast<uint16_t>(PRSGETCLASSDEF(object, &info));
        return doc_->FindDesignDocument(CProjectView::DesignTemplate(cls), object);
    }
    PrsObPtr Find(const char* path) {
        PrsObPtr found = nullptr;
        PRSLOCATEOBJECT(doc_->m_project, path, &found);
        return found;
    }
    CFrmDesign* Design(const char* path) {
        PrsObPtr object = Find(path);
        if (!object) return nullptr;
        CFrmDoc* doc = OpenDesign(object, ObjectName(object));
        win::test::PumpUntilIdle();
        if (!doc || !doc->Frame()) return nullptr;
        // Large enough to show every section of the tests.
        ::MoveWindow(doc->Frame()->m_hWnd, 0, 0, 620, 440, TRUE);
        win::test::PumpUntilIdle();
        return doc->Frame();
    }
    static PrsRunBlock* Block(PrsObPtr object) {
        PrsRunBlock* block = nullptr;
        PRSDEREFHDR(object, nullptr, &block);
        return block;
    }
    HWND Window(const char* path) { return Block(Find(path))->window; }
    void Click(const char* path, bool shift = false, int x = 5, int y = 5) {
        clock_.Advance(1000);
        if (shift) win::test::KeyDown(VK_SHIFT);
        win::test::Click(win::test::ClientPoint(Window(path), x, y));
        if (shift) win::test::KeyUp(VK_SHIFT);
        win::test::PumpUntilIdle();
    }
    void Drag(POINT from, POINT to) {
        clock_.Advance(1000);
        win::test::MouseDown(from);
        win::test::PumpUntilIdle();
        win::test::MouseMove(Pt((from.x + to.x) / 2, (from.y + to.y) / 2));
        win::test::MouseMove(to);
        win::test::PumpUntilIdle();
        win::test::MouseUp(to);
        win::test::PumpUntilIdle();
    }
    bool Enabled(CFrmDesign* frame, UINT id) {
        EnableUI ui;
        ui.m_nID = id;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.enabled;
    }
    int Checked(CFrmDesign* frame, UINT id) {
        EnableUI ui;
        ui.m_nID = id;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.checked;
    }
    void Command(CFrmDesign* frame, UINT id) {
        frame->OnCmdMsg(id, CN_COMMAND, nullptr);
        win::test::PumpUntilIdle();
    }
    // The project as text, its lines joined.
    std::string Text() {
        std::string p = (home() / "dump.txt").string();
        EXPECT_GE(PRSCLOSE(doc_->m_handle, 8825, reinterpret_cast<intptr_t>(p.c_str())), 0);
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return std::regex_replace(s.str(), std::regex("\r?\n *"), "");
    }
    // Each object's name with its layout.
    std::map<std::string, std::string> Layouts() {
        std::string text = Text();
        std::map<std::string, std::string> out;
        std::regex object(R"(BEGIN OBJECT = \{(\w+),\w+,[^}]*\},Layout=\{([^}]*)\})");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), object); it != std::sregex_iterator(); ++it)
            out[(*it)[1]] = (*it)[2];
        return out;
    }
    // The palette button of a class's tool (a separator follows the pointer).
    int ToolOf(uint16_t cls) {
        const auto& tools = app_->m_settings.tools;
        for (size_t i = 1; i < tools.size(); ++i)
            if (tools[i].classId == cls) return static_cast<int>(i) + 1;
        return -1;
    }

    win::TestClock clock_{0};
    std::string path_;
    CProjectDoc* doc_ = nullptr;
};

TEST_F(DesignTest, ANewFormIsPlacedBelowTheBarsByItsFirstDesignWindow) {
    OpenProject();
    // A design window open first brings the design bars, which would move
    // the MDI client under a window opened before them.
    ASSERT_NE(Design("Orders/Totals"), nullptr);
    PrsObPtr orders = Find("Orders");
    PrsLayoutValue nowhere{-1, -1, 8640, 4320};
    PrsObPtr form = nullptr, section = nullptr;
    ASSERT_GE(PRSCREATEOBJECT(orders, "Fresh", kClassForm, &nowhere, 0, nullptr, &form), 0);
    ASSERT_GE(PRSCREATEOBJECT(form, "Detail", kClassSection, nullptr, 0, nullptr, &section), 0);
    CFrmDoc* doc = OpenDesign(form, "Fresh");
    win::test::PumpUntilIdle();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_object, form);
    EXPECT_EQ(doc->m_folder, doc_->m_currentFolder);
    EXPECT_EQ(FindDesign(form), doc);
    POINT origin{0, 0};
    ClientToScreen(doc->Frame()->m_hWnd, &origin);
    ScreenToClient(Frame().m_hWndMDIClient, &origin);
    ASSERT_LT(origin.y, 78) << "the window opens at the top of the MDI client";
    PrsLayoutValue layout{};
    PRSGETPROPERTY(form, 1, 0, nullptr, 0, &layout, sizeof layout);
    EXPECT_EQ(layout.Left, origin.x * kTwips);
    EXPECT_EQ(layout.Top, (origin.y + 78) * kTwips);
    EXPECT_EQ(layout.Width, 8640);
    // The form window fills the frame.
    RECT client, formRect;
    GetClientRect(doc->Frame()->m_hWnd, &client);
    GetClientRect(Block(form)->window, &formRect);
    EXPECT_EQ(formRect.right, client.right);
    EXPECT_EQ(GetParent(Block(form)->window), doc->Frame()->m_hWnd);
    // The document never goes to the recent files; the caption is its title.
    EXPECT_EQ(doc->GetPathName(), "Fresh");
    doc->Frame()->SetWindowText("Fresh (design)");
    EXPECT_EQ(doc->GetTitle(), "Fresh (design)");
}

TEST_F(DesignTest, LayoutCommandsAreEnabledBySelectionCount) {
    OpenProject();
    CFrmDesign* frame = Design("Orders/Invoice");
    ASSERT_NE(frame, nullptr);
    struct Case {
        UINT id;
        int least;
    } cases[] = {{kCmdLeftAlign, 2},  {kCmdTopAlign, 2},   {kCmdRightAlign, 2}, {kCmdBottomAlign, 2},
                 {kCmdCenterHorz, 1}, {kCmdCenterVert, 1}, {kCmdSpaceHorz, 3},  {kCmdSpaceVert, 3},
                 {kCmdSameWidth, 2},  {kCmdSameHeight, 2}, {kCmdSameSize, 2},   {kCmdToFront, 1},
                 {kCmdToBack, 1}};
    const char* controls[] = {"Orders/Invoice/Detail/Text1", "Orders/Invoice/Detail/Text2",
                              "Orders/Invoice/Detail/Text3"};
    for (int selected = 0; selected <= 3; ++selected) {
        SCOPED_TRACE(selected);
        if (selected > 0) Click(controls[selected - 1], selected > 1);
        ASSERT_EQ(frame->SelectedCount(), selected);
        for (const Case& c : cases) EXPECT_EQ(Enabled(frame, c.id), selected >= c.least) << c.id;
        EXPECT_EQ(Enabled(frame, kCmdCut), selected >= 1);
        EXPECT_EQ(Enabled(frame, kCmdDelete), selected >= 1);
    }
    // Left Align writes the layouts and records its undo kind.
    Command(frame, kCmdLeftAlign);
    EXPECT_EQ(doc_->m_undoKind, kUndoLayout);
    auto layouts = Layouts();
    EXPECT_EQ(layouts["Text2"], "Left=1440,Top=240,Width=900,Height=300");
    EXPECT_EQ(layouts["Text3"], "Left=1440,Top=1440,Width=600,Height=450");
}

TEST_F(DesignTest, CutPutsTheControlsOnTheClipboardRelativeToTheSelectionsOrigin) {
    OpenProject();
    CFrmDesign* frame = Design("Orders/Invoice");
    ASSERT_NE(frame, nullptr);
    Click("Orders/Invoice/Detail/Text1");
    Click("Orders/Invoice/Detail/Text3", true);
    EXPECT_FALSE(Enabled(frame, kCmdPaste)) << "nothing on the clipboard yet";
    Command(frame, kCmdCut);
    EXPECT_EQ(doc_->m_undoKind, kUndoCut);
    EXPECT_EQ(gClipboardClass, 0);
    EXPECT_EQ(frame->SelectedCount(), 0);
    EXPECT_EQ(Find("Orders/Invoice/Detail/Text1"), nullptr);
    EXPECT_TRUE(Enabled(frame, kCmdPaste));
    // The clipboard as text, through a scratch form it is pasted into: the
    // selection's origin (1440, 720) taken off both.
    PrsObPtr scratch = nullptr;
    ASSERT_GE(PRSCREATEOBJECT(Find("Orders"), "Scratch", kClassForm, nullptr, 0, nullptr, &scratch), 0);
    ASSERT_GE(PRSEDIT(scratch, kPrsEditPaste, nullptr, 0), 0);
    auto layouts = Layouts();
    EXPECT_EQ(layouts["Text1"], "Left=0,Top=0,Width=1200,Height=300");
    EXPECT_EQ(layouts["Text3"], "Left=1440,Top=720,Width=600,Height=450");
    PRSDELETEOBJECT(scratch);

    // Paste goes into the current section of the design window.
    Click("Orders/Invoice/Detail", false, 400, 150);
    Command(frame, kCmdPaste);
    EXPECT_EQ(doc_->m_undoKind, kUndoPaste);
    EXPECT_NE(Find("Orders/Invoice/Detail/Text1"), nullptr);
    EXPECT_NE(Block(Find("Orders/Invoice/Detail/Text1"))->window, 0) << "the pasted control has its window";
    // Delete.
    Click("Orders/Invoice/Detail/Text2");
    Command(frame, kCmdDelete);
    EXPECT_EQ(doc_->m_undoKind, kUndoDelete);
    EXPECT_EQ(Find("Orders/Invoice/Detail/Text2"), nullptr);
}

TEST_F(DesignTest, HeaderAndFooterPairsComeAndGoAskingOnlyWhenASectionHasChildren) {
    OpenProject();
    CFrmDesign* frame = Design("Orders/Invoice");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Checked(frame, kCmdFormHeader), 0);
    Command(frame, kCmdFormHeader);
    PrsObPtr header = Find("Orders/Invoice/FormHeader"), footer = Find("Orders/Invoice/FormFooter");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(Block(header)->ChildId, kSectionHeader);
    EXPECT_EQ(Block(footer)->ChildId, kSectionFooter);
    EXPECT_STREQ(Block(header)->Caption, "Form Header");
    EXPECT_STREQ(Block(footer)->Caption, "Form Footer");
    EXPECT_EQ(Frame().m_metrics.SectionCreating, 0);
    EXPECT_EQ(Checked(frame, kCmdFormHeader), 1);
    EXPECT_EQ(Checked(frame, kCmdPageHeader), 0);
    // The codes are kept in the project; new sections are half an inch high.
    std::string text = Text();
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex(
            R"(\{FormHeader,Section[^}]*\},Layout=\{Left=0,Top=0,Width=7200,Height=720\},dwStyle=\d+,ChildId=1,)")));
    EXPECT_TRUE(std::regex_search(
        text, std::regex(R"(\{FormFooter,Section[^}]*\},Layout=\{[^}]*\},dwStyle=\d+,ChildId=1000,)")));
    // Empty sections go without a question.
    Command(frame, kCmdFormHeader);
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(Find("Orders/Invoice/FormHeader"), nullptr);
    EXPECT_EQ(Find("Orders/Invoice/FormFooter"), nullptr);
    // A control in the footer only: the question, No keeps both.
    Command(frame, kCmdFormHeader);
    PrsObPtr made = nullptr;
    ASSERT_GE(PRSCREATEOBJECT(Find("Orders/Invoice/FormFooter"), "Total", kPrsClassTextBox, nullptr, 0, nullptr, &made),
              0);
    win::QueueAnswer(IDNO);
    Command(frame, kCmdFormHeader);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(BoxText(0), "Deleting these sections will delete their children.\r\nContinue ?");
    EXPECT_EQ(win::ShownBoxes()[0].style & (MB_YESNO | MB_ICONQUESTION), static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_NE(Find("Orders/Invoice/FormFooter"), nullptr);
    win::QueueAnswer(IDYES);
    Command(frame, kCmdFormHeader);
    EXPECT_EQ(Find("Orders/Invoice/FormHeader"), nullptr);
    EXPECT_EQ(Find("Orders/Invoice/FormFooter"), nullptr);

    // Page header and footer; a report's are named for the report.
    Command(frame, kCmdPageHeader);
    EXPECT_NE(Find("Orders/Invoice/PageHdr"), nullptr);
    EXPECT_STREQ(Block(Find("Orders/Invoice/PageFtr"))->Caption, "Page Footer");
    // A creation that fails (a name in use) ends the command with the section
    // word back at 0.
    PrsObPtr taken = nullptr;
    ASSERT_GE(
        PRSCREATEOBJECT(Find("Orders/Totals/Detail"), "ReportHeader", kPrsClassTextBox, nullptr, 0, nullptr, &taken),
        0);
    CFrmDesign* report = Design("Orders/Totals");
    ASSERT_NE(report, nullptr);
    Command(report, kCmdFormHeader);
    EXPECT_EQ(Frame().m_metrics.SectionCreating, 0);
    EXPECT_EQ(Find("Orders/Totals/ReportFooter"), nullptr);
    PRSDELETEOBJECT(taken);
    Command(report, kCmdFormHeader);
    ASSERT_NE(Find("Orders/Totals/ReportHeader"), nullptr);
    EXPECT_STREQ(Block(Find("Orders/Totals/ReportHeader"))->Caption, "Report Header");
    EXPECT_NE(Find("Orders/Totals/ReportFooter"), nullptr);
}

TEST_F(DesignTest, DragsAndDropsRecordTheirUndoKindsAndAMoveReparentsTheSelection) {
    OpenProject();
    CFrmDesign* frame = Design("Orders/Invoice");
    ASSERT_NE(frame, nullptr);
    Command(frame, kCmdFormHeader);
    // A TextBox dropped by a click from the palette.
    int tool = ToolOf(kPrsClassTextBox);
    ASSERT_GT(tool, 0);
    Frame().m_wndPalette.SetCurrentTool(tool);
    Frame().OnPaletteTool();
    ASSERT_EQ(Frame().m_metrics.ToolClassId, kPrsClassTextBox);
    Click("Orders/Invoice/Detail", false, 300, 150);
    EXPECT_EQ(doc_->m_undoKind, kUndoDragDrop);
    EXPECT_EQ(Frame().m_wndPalette.CurrentTool(), 0);
    PrsObPtr dropped = nullptr;
    PRSGETOBJECT(Find("Orders/Invoice/Detail/Text3"), 1, &dropped);
    ASSERT_NE(dropped, nullptr);
    std::string name = ObjectName(dropped);
    EXPECT_EQ(name, "TextBox1");
    EXPECT_STREQ(Block(dropped)->Caption, name.c_str());
    // Where it was clicked, on the grid: 300 is 105 past the second inch.
    EXPECT_EQ(Block(dropped)->Layout.Left, 297 * kTwips);
    EXPECT_EQ(Block(dropped)->Layout.Top, 152 * kTwips);
    EXPECT_NE(Block(dropped)->window, 0);

    // A move within the section.
    HWND text1 = Window("Orders/Invoice/Detail/Text1");
    POINT at = win::test::ClientPoint(text1, 5, 5);
    Click("Orders/Invoice/Detail/Text1");
    Drag(at, Pt(at.x + 19, at.y + 8));
    EXPECT_EQ(doc_->m_undoKind, kUndoMove);
    PrsRunBlock* block = Block(Find("Orders/Invoice/Detail/Text1"));
    EXPECT_EQ(block->Layout.Left, 1725);
    EXPECT_EQ(block->Layout.Top, 840);
    // Undo puts it back, window and all (no text dump between: the export
    // would make the change part of the checkpoint).
    Command(frame, kCmdUndo);
    EXPECT_EQ(Layouts()["Text1"], "Left=1440,Top=720,Width=1200,Height=300");
    RECT rc;
    GetWindowRect(text1, &rc);
    POINT tl{rc.left, rc.top};
    ScreenToClient(GetParent(text1), &tl);
    EXPECT_EQ(tl.x, 96);

    // Two selected moved into the header: both re-parented.
    Click("Orders/Invoice/Detail/Text1");
    Click("Orders/Invoice/Detail/Text2", true);
    HWND header = Window("Orders/Invoice/FormHeader");
    Drag(win::test::ClientPoint(Window("Orders/Invoice/Detail/Text2"), 5, 5), win::test::ClientPoint(header, 120, 12));
    EXPECT_EQ(doc_->m_undoKind, kUndoMove);
    EXPECT_NE(Find("Orders/Invoice/FormHeader/Text1"), nullptr);
    EXPECT_NE(Find("Orders/Invoice/FormHeader/Text2"), nullptr);
    EXPECT_EQ(GetParent(Window("Orders/Invoice/FormHeader/Text2")), header);
    EXPECT_EQ(Frame().m_metrics.Creating, 0);

    // A size by the bottom right handle.
    Click("Orders/Invoice/Detail/Text3");
    HWND text3 = Window("Orders/Invoice/Detail/Text3");
    GetWindowRect(text3, &rc);
    Drag(Pt(rc.right, rc.bottom), Pt(rc.right + 10, rc.bottom + 10));
    EXPECT_EQ(doc_->m_undoKind, kUndoResize);
    // The corner 10 pixels further lands on the grid: 242 on 240, 136 on 136.
    EXPECT_EQ(Layouts()["Text3"], "Left=2880,Top=1440,Width=720,Height=600");
}

TEST_F(DesignTest, SelectionAndDoubleClickReachThePropertiesWindow) {
    OpenProject();
    CFrmDesign* frame = Design("Orders/Invoice");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Frame().m_metrics.CurrentObject, Find("Orders/Invoice")) << "the form is current when it opens";
    Click("Orders/Invoice/Detail/Text2");
    EXPECT_EQ(Frame().m_metrics.CurrentObject, Find("Orders/Invoice/Detail/Text2"));
    Frame().m_wndProperties.ShowWindow(SW_HIDE);
    app_->m_settings.ShowProperties = 0;
    clock_.Advance(1000);
    win::test::DoubleClick(win::test::ClientPoint(Window("Orders/Invoice/Detail/Text3"), 5, 5));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Frame().m_metrics.CurrentObject, Find("Orders/Invoice/Detail/Text3"));
    EXPECT_TRUE(Frame().m_wndProperties.IsWindowVisible());
    EXPECT_EQ(app_->m_settings.ShowProperties, 1);
    // Form, Application and Folder Properties show the form, the root and the folder.
    Command(frame, kCmdFormProperties);
    EXPECT_EQ(Frame().m_metrics.CurrentObject, Find("Orders/Invoice"));
    Command(frame, kCmdAppProperties);
    EXPECT_EQ(Frame().m_metrics.CurrentObject, doc_->m_project);
    Command(frame, kCmdFolderProperties);
    EXPECT_EQ(Frame().m_metrics.CurrentObject, doc_->m_currentFolder);
    EXPECT_EQ(ObjectName(doc_->m_currentFolder), "Orders");
    // Bind Objects is the project's: enabled with a folder and a design window open.
    EnableUI bind;
    bind.m_nID = kCmdBindObjects;
    frame->OnCmdMsg(kCmdBindObjects, CN_UPDATE_COMMAND_UI, &bind);
    EXPECT_TRUE(bind.enabled);
}

TEST_F(DesignTest, TabOrderInAFormEndsByTheEngineAndCtrlDInAReportDoesNothing) {
    OpenProject();
    CFrmDesign* report = Design("Orders/Totals");
    ASSERT_NE(report, nullptr);
    auto ctrlD = [&] {
        win::test::KeyDown(VK_CONTROL);
        win::test::PumpUntilIdle();
        MSG msg = MakeMsg(report->m_hWnd, WM_KEYDOWN, 'D', 0);
        bool taken = app_->PreTranslateMessage(&msg);
        win::test::KeyUp(VK_CONTROL);
        win::test::PumpUntilIdle();
        return taken;
    };
    EXPECT_TRUE(ctrlD());
    EXPECT_EQ(Frame().m_tabOrder, 0);
    EXPECT_TRUE(IsWindowEnabled(Frame().m_wndPalette.m_hWnd));

    CFrmDesign* form = Design("Orders/Invoice");
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(Frame().MDIGetActive(), form);
    EXPECT_TRUE(ctrlD());
    EXPECT_EQ(Frame().m_tabOrder, 1);
    for (const char* c : {"Orders/Invoice/Detail/Text3", "Orders/Invoice/Detail/Text2", "Orders/Invoice/Detail/Text1"})
        Click(c);
    EXPECT_EQ(Block(Find("Orders/Invoice/Detail/Text3"))->TabIndex, 0);
    EXPECT_EQ(Block(Find("Orders/Invoice/Detail/Text1"))->TabIndex, 2);
    EXPECT_EQ(Frame().m_tabOrder, 0) << "the last control numbered ends the mode (7208)";

    // Leaving the window ends the mode as well.
    EXPECT_TRUE(ctrlD());
    EXPECT_EQ(Frame().m_tabOrder, 1);
    report->MDIActivate();
    win::test::PumpUntilIdle();
    EXPECT_EQ(Frame().m_tabOrder, 0);
}

TEST_F(DesignTest, AFormThatDoesNotLoadClosesItsFrameAndDocument) {
    OpenProject();
    ryx::SetNextResult("RyxCreateForm", -7);
    PrsObPtr invoice = Find("Orders/Invoice");
    EXPECT_EQ(OpenDesign(invoice, "Invoice"), nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(FindDesign(invoice), nullptr);
    EXPECT_TRUE(app_->m_formTemplate->Documents().empty());
    EXPECT_EQ(dynamic_cast<CFrmDesign*>(Frame().MDIGetActive()), nullptr);
    // Opened again it works.
    ASSERT_NE(Design("Orders/Invoice"), nullptr);
    EXPECT_NE(FindDesign(invoice), nullptr);
}

// Design events raised on demand, as the engine and the store raise them.
TEST_F(DesignTest, DesignEventsOfTheTableAndThoseIgnored) {
    OpenProject();
    CFrmDesign* frame = Design("Orders/Invoice");
    ASSERT_NE(frame, nullptr);
    CProjectView* view = dynamic_cast<CProjectView*>(doc_->Views()[0]);
    ASSERT_NE(view, nullptr);
    auto raise = [](int16_t event, void* user, PrsRunBlock* block, intptr_t first, intptr_t second) {
        int32_t result = 0, auxiliary = 0;
        KVGENEVENT record{&result, &first, &second, &auxiliary, nullptr, block, nullptr, nullptr};
        return DesignerEventProc(event, user, 0, &record);
    };
    // 7200: the Line tool's slant into the address given.
    int line = ToolOf(kPrsClassLine);
    ASSERT_GT(line, 0);
    Frame().m_wndPalette.SetCurrentTool(line);
    Frame().OnPaletteTool();
    int16_t stored = 2;
    ASSERT_GE(PRSSETPROPERTY(Frame().m_metrics.ToolDefaultObject, -1, 0, "LineSlant", 0, &stored), 0);
    int32_t slant = -1;
    raise(kRyxEventLineSlant, frame, Block(Find("Orders/Invoice/Detail")), reinterpret_cast<intptr_t>(&slant), 0);
    EXPECT_EQ(slant, 2);
    Frame().m_wndPalette.SetCurrentTool(0);
    Frame().OnPaletteTool();
    // 7204: the project view hears of the object (a rename) by WM_USER+102.
    PrsObPtr invoice = Find("Orders/Invoice");
    ASSERT_GE(PRSSETPROPERTY(invoice, 0, 0, nullptr, 2, "Bill"), 0);
    raise(kRyxEventRenamed, frame, Block(invoice), 0, 0);
    win::test::PumpUntilIdle();
    HWND objects = view->Item(kIdObjects);
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(SendMessage(objects, LB_GETCOUNT, 0, 0)); ++i) {
        char text[64] = {};
        SendMessage(objects, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.emplace_back(text);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Bill"), names.end());
    // 7205: the root's handler is this one and passes a Folder's rename on to
    // the project view, which lists the folders again.
    EXPECT_EQ(DesignerEventHandler(), &DesignerEventProc);
    PrsObPtr orders = Find("Orders");
    ASSERT_GE(PRSSETPROPERTY(orders, 0, 0, nullptr, 2, "Shop"), 0);
    PrsRunBlock folder{};
    folder.object = orders;
    folder.baseClassId = static_cast<int16_t>(kClassFolder);
    raise(kPrsEventPropChanged, view, &folder, 0, 8000);
    char shown[64] = {};
    SendMessage(view->Item(kIdFolders), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ(shown, "Shop");
    // The project reads the design documents' own links.
    DesignDocumentLink link = DesignLinkOf(frame->Doc());
    EXPECT_EQ(link.project, doc_);
    EXPECT_EQ(link.object, invoice);
    // Outside the design events, or for a window without a design document: nothing.
    doc_->m_undoKind = kUndoNone;
    raise(7199, frame, Block(invoice), 0, 0);
    raise(7209, frame, Block(invoice), 0, 0);
    raise(kRyxEventSized, view, Block(invoice), 0, 0);
    EXPECT_EQ(doc_->m_undoKind, kUndoNone);
    raise(kRyxEventSized, frame, Block(invoice), 0, 0);
    EXPECT_EQ(doc_->m_undoKind, kUndoResize);
}

TEST_F(DesignTest, ClosingDesignDocumentsUnloadsTheirForms) {
    OpenProject();
    ASSERT_NE(Design("Orders/Invoice"), nullptr);
    ASSERT_NE(Design("Orders/Totals"), nullptr);
    PrsObPtr invoice = Find("Orders/Invoice");
    EXPECT_NE(Block(invoice)->window, 0);
    doc_->CloseDesignDocuments(invoice);
    win::test::PumpUntilIdle();
    EXPECT_EQ(FindDesign(invoice), nullptr);
    EXPECT_EQ(Block(invoice)->engineObject, nullptr) << "unloaded";
    EXPECT_NE(FindDesign(Find("Orders/Totals")), nullptr);
    doc_->CloseDesignDocuments(nullptr, Find("Orders"));
    EXPECT_TRUE(app_->m_reportTemplate->Documents().empty());
}

}  // namespace
}  // namespace kvdesign::test
namespace kvdesign::test {
namespace {
TEST_F(DesignTest, TheColourEditorOpensFromThePropertiesWindow) {
    const bool startedBefore = gDesignerStarts > 0;
    OpenProject();
    CFrmDesign* frame = Design("Orders/Invoice");
    ASSERT_NE(frame, nullptr);
    Click("Orders/Invoice/Detail/Text1");
    Frame().ShowProperties();
    win::test::PumpUntilIdle();
    // The designer started the property-set library, whose start registers
    // the colour swatch class. (A window-system reset after an earlier
    // designer of this process drops the class but leaves the library
    // started: there the rest cannot be shown.)
    EXPECT_EQ(app_->m_prsLibrary, GetModuleHandle("KVPRS30"));
    WNDCLASS swatch{};
    bool registered = GetClassInfo(app_->m_prsLibrary, "KVPrsClr", &swatch) != 0;
    if (startedBefore && !registered) GTEST_SKIP() << "the swatch class went with an earlier window-system reset";
    ASSERT_TRUE(registered);
    // The TextBox's first row is BackColor; its "..." opens the colour editor.
    HWND props = Frame().m_wndProperties.m_hWndControl, dots = GetDlgItem(props, 1002);
    ASSERT_TRUE(IsWindowVisible(dots) && IsWindowEnabled(dots));
    std::string caption;
    kvtest::DialogPlayer colour;
    colour
        .Do([&](HWND d) {
            char text[64] = {};
            GetWindowText(d, text, sizeof text);
            caption = text;
        })
        .Click(IDCANCEL);
    colour.Start();
    SendMessage(props, WM_COMMAND, 1002, MAKELONG(dots, BN_CLICKED));
    EXPECT_TRUE(colour.Finish());
    EXPECT_EQ(caption, "Edit Color Properties");
}
}  // namespace
}  // namespace kvdesign::test
