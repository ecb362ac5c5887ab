// Run, Print and Print Preview: the project file opened a second time under
// its own handle, the start-up form running inside the hidden run frame, the
// main toolbar and the design windows back after the run, a report printed
// as a PDF and shown in a preview frame.
#include <cstdio>
#include <filesystem>

#include "designer_fixture.h"
#include "kv/prs_records.h"

namespace kvdesign::test {
namespace {

// "Orders" with the start-up form "Invoice" (captioned) and the report "Totals".
void MakeRunProject(const std::string& path) {
    // The project is built in memory through its own handle and must be written and released
    // before the designer opens the same path. An ASSERT that fails here returns from this
    // function only, so the caller notices it when the project does not open.
    HPRS h = 0;
    ASSERT_GE(PRSALLOCHANDLE(KVGETAPPHAND(), "Maker", &h), 0);
    PrsObPtr project = nullptr, orders = nullptr, made = nullptr;
    ASSERT_GE(PRSBUILD(h, nullptr, 0, 0, 0x21, 0, 0, &project), 0);
    ASSERT_GE(PRSCREATEOBJECT(project, "Orders", kClassFolder, nullptr, 0, nullptr, &orders), 0);
    // No database: the folder attaches no connection.
    ASSERT_GE(PRSSETPROPERTY(orders, -1, 0, "ConnectionName", 2, ""), 0);
    ASSERT_GE(PRSCREATEOBJECT(orders, "Invoice", kClassForm, nullptr, 0, nullptr, &made), 0);
    ASSERT_GE(PRSSETPROPERTY(made, -1, 0, "Caption", 2, "Invoice Entry"), 0);
    ASSERT_GE(PRSCREATEOBJECT(orders, "Totals", kClassReport, nullptr, 0, nullptr, &made), 0);
    // The start-up form is named by its object name, not its caption, so this must match the name
    // given to the form above.
    ASSERT_GE(PRSSETPROPERTY(orders, -1, 0, "StartUpForm", 2, "Invoice"), 0);
    // The build was given no file name; the path is handed over only here, as an integer, so the
    // string must outlive the call.
    ASSERT_GE(PRSCLOSE(h, 8824, reinterpret_cast<intptr_t>(path.c_str())), 0);
    PRSCLOSE(h, 8822, 0);
    PRSFREEHANDLE(h);
}

// Reads the page count from the output of pdfinfo. A missing file or a missing tool leaves no
// "Pages:" line and gives -1, so a comparison with 1 fails instead of throwing.
int PdfPages(const std::filesystem::path& pdf) {
    std::string out;
    if (FILE* p = popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    size_t at = out.find("Pages:");
    // The label is 6 characters long and stoi skips the blanks after it: "Pages:   1" gives 1, and
    // reading stops at the end of the number.
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + 6));
}

class RunTest : public DesignerFixture {
protected:
    // Must come first in each test, since it sets path_ and doc_, which the helpers and tests use.
    // The result is null when the opened document is not a CProjectDoc, so each test asserts on
    // it.
    CProjectDoc* Open() {
        path_ = (home() / "orders.vtp").string();
        Start("", [&](CDesignerApp&) { MakeRunProject(path_); });
        doc_ = dynamic_cast<CProjectDoc*>(app_->OpenDocumentFile(path_.c_str()));
        win::test::PumpUntilIdle();
        return doc_;
    }
    // Looks the run document up afresh at each call, so null after a close shows that the template
    // let go of it. A pointer kept from before the close must not be used afterwards.
    CFrmRunDoc* RunDoc() {
        auto docs = app_->m_runTemplate->Documents();
        return docs.empty() ? nullptr : dynamic_cast<CFrmRunDoc*>(docs.front());
    }
    // Searches from the document's current folder, so the names are those of the objects made
    // under "Orders".
    PrsObPtr Object(const char* name) {
        PrsObPtr ob = nullptr;
        PRSLOCATEOBJECT(doc_->m_currentFolder, name, &ob);
        return ob;
    }
    std::string path_;
    CProjectDoc* doc_ = nullptr;
};

TEST_F(RunTest, RunShowsTheStartUpFormInTheRunFrameAndClosingReturnsToDesign) {
    ASSERT_NE(Open(), nullptr);
    CMainFrame* main = app_->MainFrame();
    ASSERT_TRUE(main->m_wndToolBar.IsWindowVisible());
    doc_->OnRun();
    win::test::PumpUntilIdle();
    CFrmRunDoc* run = RunDoc();
    // Boxes shown during the run become failures with their text before the assertion below can
    // end the test, so the reason for a run that did not start is reported.
    for (const auto& b : win::ShownBoxes()) ADD_FAILURE() << b.kind << " " << b.caption << ": " << b.text;
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->m_handle, 0);
    EXPECT_NE(run->m_handle, doc_->m_handle) << "the edited objects are never the ones run";
    EXPECT_EQ(ObjectName(run->m_object), "Orders");
    ASSERT_NE(run->m_pFrame, nullptr);
    // The window handle is kept apart from the document, which is gone once the frame has closed.
    HWND frame = run->m_pFrame->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(frame));
    HWND form = GetWindow(frame, GW_CHILD);
    ASSERT_TRUE(IsWindow(form));
    char cls[64] = {};
    GetClassName(form, cls, sizeof cls);
    EXPECT_STREQ(cls, "ZUBCTRLForm");
    // The title is the form's Caption, not its object name "Invoice".
    EXPECT_EQ(run->GetTitle(), "Invoice Entry");
    EXPECT_EQ(main->m_formRunning, 1);
    EXPECT_FALSE(main->m_wndToolBar.IsWindowVisible());
    EXPECT_EQ(main->m_hAccelTable, 0) << "Ctrl+D and the other design keys are off";
    ::SendMessage(frame, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(RunDoc(), nullptr);
    EXPECT_EQ(main->m_formRunning, 0);
    EXPECT_TRUE(main->m_wndToolBar.IsWindowVisible());
    EXPECT_NE(main->m_hAccelTable, 0);
}

TEST_F(RunTest, ClosingTheRunReturnsToTheActiveDesignWindowMaximisedAsItWas) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_FALSE(doc_->Views().empty());
    auto* view = dynamic_cast<CProjectView*>(doc_->Views()[0]);
    ASSERT_NE(view, nullptr);
    CDocument* design = view->OpenDesignDocument(app_->m_formTemplate, Object("Invoice"), "Invoice");
    ASSERT_NE(design, nullptr);
    win::test::PumpUntilIdle();
    CMainFrame* main = app_->MainFrame();
    bool maximized = false;
    CWnd* active = main->MDIGetActive(&maximized);
    ASSERT_NE(active, nullptr);
    // Kept to compare after the run: the same handle proves that this very window came back, not a
    // new one.
    HWND designFrame = active->m_hWnd;
    ::SendMessage(main->m_hWndMDIClient, WM_MDIMAXIMIZE, designFrame, 0);
    win::test::PumpUntilIdle();
    doc_->OnRun();
    win::test::PumpUntilIdle();
    ASSERT_NE(RunDoc(), nullptr);
    EXPECT_FALSE(IsWindowVisible(designFrame)) << "the design windows are hidden while the form runs";
    ::SendMessage(RunDoc()->m_pFrame->m_hWnd, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(designFrame));
    active = main->MDIGetActive(&maximized);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->m_hWnd, designFrame);
    // The second MDIGetActive call has overwritten the flag, so this is the state after the run,
    // not the one before it.
    EXPECT_TRUE(maximized);
}

TEST_F(RunTest, AHiddenToolbarStaysHiddenAndAMissingFolderGivesNoWindow) {
    ASSERT_NE(Open(), nullptr);
    CMainFrame* main = app_->MainFrame();
    main->ShowControlBar(&main->m_wndToolBar, false);
    // The run template is called directly here, not through OnRun, so that the folder name set on
    // this line is what it meets.
    app_->m_settings.currentFolder = "Nowhere";
    EXPECT_EQ(app_->m_runTemplate->OpenDocumentFile(path_.c_str()), nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(RunDoc(), nullptr);
    EXPECT_FALSE(main->m_wndToolBar.IsWindowVisible());
    EXPECT_NE(main->m_hAccelTable, 0) << "run mode ended";
    // A full run after the failed one: a toolbar hidden beforehand must stay hidden on both paths,
    // and the failure must not block the next run.
    doc_->OnRun();
    win::test::PumpUntilIdle();
    ASSERT_NE(RunDoc(), nullptr);
    RunDoc()->OnDesignClose();
    win::test::PumpUntilIdle();
    EXPECT_FALSE(main->m_wndToolBar.IsWindowVisible());
}

TEST_F(RunTest, PrintWritesTheReportAndPreviewShowsItInItsFrame) {
    ASSERT_NE(Open(), nullptr);
    std::filesystem::path pdf = tmp() / "totals.pdf";
    // The answer is queued before printing starts, because the dialog takes it while PrintReport
    // is still running.
    win::QueueAnswer(IDOK, pdf.string());
    PrintReport(doc_, Object("Totals"));
    win::test::PumpUntilIdle();
    EXPECT_EQ(PdfPages(pdf), 1);
    CPreviewDoc* preview = PreviewReport(doc_, Object("Totals"));
    win::test::PumpUntilIdle();
    ASSERT_NE(preview, nullptr);
    HWND frame = preview->m_pFrame->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(frame));
    HWND shown = 0;
    // Goes through all the frame's children, since the preview need not be the first. Without a
    // match the handle stays 0 and the IsWindow check fails.
    for (HWND w = GetWindow(frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char cls[64] = {};
        GetClassName(w, cls, sizeof cls);
        if (std::string(cls) == "ZUBCTRLPreview") shown = w;
    }
    EXPECT_TRUE(IsWindow(shown));
    // A second file name, so that the page count below cannot come from the PDF printed earlier.
    std::filesystem::path again = tmp() / "again.pdf";
    win::QueueAnswer(IDOK, again.string());
    ::SendMessage(frame, WM_COMMAND, 57607, 0);
    EXPECT_EQ(PdfPages(again), 1);
    ::SendMessage(frame, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(app_->m_previewTemplate->Documents().empty());
    // A report that cannot start closes its frame and leaves run mode.
    ASSERT_GE(PRSSETPROPERTY(Object("Totals"), -1, 0, "MasterQuery", 2, "Missing"), 0);
    // Queued ahead of the call, as the preview with the missing query may ask a question before it
    // gives up.
    win::QueueAnswer(IDNO);
    EXPECT_EQ(PreviewReport(doc_, Object("Totals")), nullptr);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(app_->m_previewTemplate->Documents().empty());
    EXPECT_NE(app_->MainFrame()->m_hAccelTable, 0);
}

// The report design window's own Print and Print Preview commands.
TEST_F(RunTest, TheReportDesignWindowPrintsAndPreviewsItsReport) {
    ASSERT_NE(Open(), nullptr);
    auto* view = dynamic_cast<CProjectView*>(doc_->Views().at(0));
    ASSERT_NE(view, nullptr);
    auto* design = dynamic_cast<CRptDoc*>(view->OpenDesignDocument(app_->m_reportTemplate, Object("Totals"), "Totals"));
    ASSERT_NE(design, nullptr);
    win::test::PumpUntilIdle();
    ASSERT_NE(design->Frame(), nullptr);
    HWND designFrame = design->Frame()->m_hWnd;
    std::filesystem::path pdf = tmp() / "from-design.pdf";
    win::QueueAnswer(IDOK, pdf.string());
    ::SendMessage(designFrame, WM_COMMAND, 57607, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(PdfPages(pdf), 1);
    ::SendMessage(designFrame, WM_COMMAND, 57608, 0);
    win::test::PumpUntilIdle();
    // Asserted, not just expected, because front() below needs a document in the list.
    ASSERT_EQ(app_->m_previewTemplate->Documents().size(), 1u);
    EXPECT_FALSE(IsWindowVisible(designFrame)) << "the design window hides while the preview is open";
    auto* preview = dynamic_cast<CPreviewDoc*>(app_->m_previewTemplate->Documents().front());
    ASSERT_NE(preview, nullptr);
    ::SendMessage(preview->m_pFrame->m_hWnd, WM_CLOSE, 0, 0);
    win::test::PumpUntilIdle();
    // Closing the preview frame alone must bring the design window back; the test does nothing
    // else to show it.
    EXPECT_TRUE(IsWindowVisible(designFrame));
}

}  // namespace
}  // namespace kvdesign::test
