// The print loop of a view: a two-page job through the print dialog writes
// a PDF with both pages; the preview renders the same pages and pages
// through them; the edit view paginates its text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework_fixture.h"

using namespace afxtest;

namespace {

// Runs the command through popen and returns what it writes to standard output. Error output is
// not collected and the exit status is dropped, so a missing tool shows up only as an empty
// string.
std::string Shell(const std::string& cmd) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return out;
    // A line longer than 511 characters arrives in several reads, which the appending joins again.
    char buf[512];
    while (fgets(buf, sizeof buf, p.get())) out += buf;
    return out;
}

// The page count pdfinfo reports, or -1.
int PdfPages(const std::string& path) {
    std::string out = Shell("pdfinfo '" + path + "'");
    size_t at = out.find("Pages:");
    // The 6 skips "Pages:" itself and atoi skips the blanks after it, so "Pages:   2" gives 2.
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

// The views below append to this log in call order. It outlives a test, so each test that compares
// it must start from an empty one.
std::vector<std::string> g_calls;

// Adds nothing to CDocument. The dynamic creation macros let a document template build one from
// its runtime class, and the templates of all three views here use it.
class ReportDoc : public CDocument {
    DECLARE_DYNCREATE(ReportDoc)
};
IMPLEMENT_DYNCREATE(ReportDoc, CDocument)

class ReportView : public CView {
    DECLARE_DYNCREATE(ReportView)
public:
    ReportView() {
        MapCommand(ID_FILE_PRINT, &CView::OnFilePrint);
        MapCommand(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview);
    }
    void OnDraw(CDC* dc) override { dc->TextOut(10, 10, "screen"); }
    bool OnPreparePrinting(CPrintInfo* info) override {
        g_calls.push_back("prepare");
        // The page count is set before DoPreparePrinting, so the print dialog already knows the
        // range. "prepare" is logged earlier still, so even a cancelled job leaves that one entry.
        info->SetMaxPage(2);
        return DoPreparePrinting(info);
    }
    // A DC that is not printing logs "begin?", which makes the comparison of the whole call list
    // fail.
    void OnBeginPrinting(CDC* dc, CPrintInfo*) override { g_calls.push_back(dc->IsPrinting() ? "begin" : "begin?"); }
    // Draws the page without calling OnDraw, so the text "screen" stays out of the printed pages.
    // The preview test probes the box drawn here, so its coordinates must change together with
    // that test.
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        g_calls.push_back("page " + std::to_string(info->m_nCurPage));
        dc->TextOut(300, 300, "Report page " + std::to_string(info->m_nCurPage));
        Rectangle(dc->m_hDC, 200, 200, 1000, 1000);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { g_calls.push_back("end"); }
};
IMPLEMENT_DYNCREATE(ReportView, CView)

class PrintTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        g_calls.clear();
        app_.m_hInstance = kInstance;
        app_.AddDocTemplate(new CSingleDocTemplate(kDocResource, RUNTIME_CLASS(ReportDoc), RUNTIME_CLASS(CFrameWnd),
                                                   RUNTIME_CLASS(ReportView)));
        // A null path asks for a new, untitled document. The main window and the view read below
        // exist only after this call.
        doc_ = app_.DocTemplates()[0]->OpenDocumentFile(nullptr);
        ASSERT_NE(doc_, nullptr);
        frame_ = dynamic_cast<CFrameWnd*>(app_.m_pMainWnd);
        ASSERT_NE(frame_, nullptr);
        view_ = doc_->Views().front();
    }
    CWinApp app_{"Test Program"};
    CDocument* doc_ = nullptr;
    CFrameWnd* frame_ = nullptr;
    CView* view_ = nullptr;
};

TEST_F(PrintTest, TwoPageJobThroughThePrintCommandWritesBothPages) {
    std::string pdf = (dir_ / "report.pdf").string();
    // The answer must be queued before the command is sent, because SendMessage returns only after
    // the dialog and the whole job are done.
    win::QueueAnswer(IDOK, pdf);  // the print dialog: OK, printing to this file
    frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"prepare", "begin", "page 1", "page 2", "end"}));
    EXPECT_EQ(PdfPages(pdf), 2);
    std::string text = Shell("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("Report page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Report page 2"), std::string::npos) << text;
}

TEST_F(PrintTest, CancelledPrintDialogPrintsNothing) {
    win::QueueAnswer(IDCANCEL);
    frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"prepare"});
}

TEST_F(PrintTest, PreviewShowsThePagesInPlaceOfTheViewAndCloses) {
    CPrintInfo direct;
    direct.m_strOutput = (dir_ / "unused.pdf").string();
    app_.m_strPrinterOutput = direct.m_strOutput;
    frame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    auto* preview = dynamic_cast<CPreviewView*>(frame_->GetActiveView());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageCount(), 2);
    EXPECT_FALSE(view_->IsWindowVisible());
    // The preview takes over the first pane's control ID while it is open, and the checks after
    // closing expect the view to have it back.
    EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(frame_->m_hWnd, AFX_IDW_PANE_FIRST)), preview);
    // The rendered page holds ink where the report drew its box.
    const win::Surface& page = *preview->Page(0);
    EXPECT_EQ(page.width, kPrinterDpi * kPageWidthInches100 / 100);
    // The box runs from 200 to 1000 both ways, so x = 200 is its left edge and y = 600 lies
    // halfway down that edge.
    EXPECT_EQ(page.At(200, 600), 0x000000u);
    // Drawn into the window: some of the window is the page's white.
    win::test::PumpUntilIdle();
    win::Surface shot = win::CaptureWindow(preview->m_hWnd);
    ASSERT_GT(shot.width, 0);
    EXPECT_NE(std::count(shot.pixels.begin(), shot.pixels.end(), 0xFFFFFFu), 0);
    // Next page, then Next is greyed at the last page.
    frame_->SendMessage(WM_COMMAND, ID_PREVIEW_NEXT, 0);
    // CurrentPage counts from 1 while Page takes an index from 0, so 2 is the last of the two
    // pages.
    EXPECT_EQ(preview->CurrentPage(), 2u);
    // Records the enabled state instead of changing a menu item or button. It starts as true, so a
    // false result needs a real call to Enable. Setting m_bEnableChanged tells DoUpdate that the
    // state has been decided.
    struct Probe : CCmdUI {
        bool enabled = true;
        void Enable(bool on) override {
            enabled = on;
            m_bEnableChanged = true;
        }
    } probe;
    probe.m_nID = ID_PREVIEW_NEXT;
    probe.DoUpdate(frame_, true);
    EXPECT_FALSE(probe.enabled);
    frame_->SendMessage(WM_COMMAND, ID_PREVIEW_CLOSE, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(frame_->GetActiveView(), view_);
    EXPECT_TRUE(view_->IsWindowVisible());
    EXPECT_EQ(GetDlgItem(frame_->m_hWnd, AFX_IDW_PANE_FIRST), view_->m_hWnd);
    // The log still holds one "page 1" after paging, painting and closing, so the preview reuses
    // its rendered page instead of calling OnPrint again.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "page 1"), 1);
}

// A view that does not know its length: it prints until its lines run out
// and then says so by clearing the continue flag while printing the page.
class ListingView : public CView {
    DECLARE_DYNCREATE(ListingView)
public:
    void OnDraw(CDC*) override {}
    // The print information is null when the DC is prepared for the screen, hence the test. In MFC
    // the base version ends a job of unknown length after its first page, so it is not called
    // here.
    void OnPrepareDC(CDC*, CPrintInfo* info) override {
        // Only a safety stop: the job must have ended long before.
        if (info && info->m_nCurPage > 10) info->m_bContinuePrinting = false;
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        g_calls.push_back("page " + std::to_string(info->m_nCurPage));
        dc->TextOut(300, 300, "Listing page " + std::to_string(info->m_nCurPage));
        // The flag is cleared after the text is drawn, so page 3 is still complete and counted,
        // and page 4 never starts.
        if (info->m_nCurPage == 3) info->m_bContinuePrinting = false;
    }
};
IMPLEMENT_DYNCREATE(ListingView, CView)

TEST_F(FrameworkTest, AViewThatEndsTheJobWhilePrintingAPageGetsNoFurtherPage) {
    CWinApp app("Test Program");
    app.m_hInstance = kInstance;
    app.AddDocTemplate(new CSingleDocTemplate(kDocResource, RUNTIME_CLASS(ReportDoc), RUNTIME_CLASS(CFrameWnd),
                                              RUNTIME_CLASS(ListingView)));
    CDocument* doc = app.DocTemplates()[0]->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    CView* view = doc->Views().front();
    // This test runs on the plain fixture, which does not empty the log as PrintTest does.
    g_calls.clear();
    CPrintInfo info;
    // A direct job shows no print dialog, so no answer is queued and the output path is given
    // here.
    info.m_bDirect = true;
    info.m_strOutput = (dir_ / "listing.pdf").string();
    ASSERT_TRUE(view->DoPrint(&info));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"page 1", "page 2", "page 3"}));
    EXPECT_EQ(PdfPages(info.m_strOutput), 3);
    // The preview renders the same three pages, and a second job through
    // the same print information starts afresh.
    g_calls.clear();
    app.m_strPrinterOutput = (dir_ / "unused.pdf").string();
    view->OnFilePrintPreview();
    auto* preview = dynamic_cast<CPreviewView*>(dynamic_cast<CFrameWnd*>(app.m_pMainWnd)->GetActiveView());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageCount(), 3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"page 1", "page 2", "page 3"}));
    g_calls.clear();
    // The first job left the continue flag false and the current page at its end. Three more
    // entries show that DoPrint resets them.
    ASSERT_TRUE(view->DoPrint(&info));
    EXPECT_EQ(g_calls.size(), 3u);
    // The application is a local object, so its window is destroyed while the application still
    // exists.
    app.m_pMainWnd->DestroyWindow();
}

class NotesView : public CEditView {
    DECLARE_DYNCREATE(NotesView)
public:
    // Only the print command is added. Splitting the text into pages is left to CEditView.
    NotesView() { MapCommand(ID_FILE_PRINT, &CView::OnFilePrint); }
};
IMPLEMENT_DYNCREATE(NotesView, CEditView)

TEST_F(FrameworkTest, EditViewPrintsItsLinesOverAsManyPagesAsTheyNeed) {
    CWinApp app("Test Program");
    app.m_hInstance = kInstance;
    app.AddDocTemplate(new CSingleDocTemplate(kDocResource, RUNTIME_CLASS(ReportDoc), RUNTIME_CLASS(CFrameWnd),
                                              RUNTIME_CLASS(NotesView)));
    CDocument* doc = app.DocTemplates()[0]->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<NotesView*>(doc->Views().front());
    ASSERT_NE(view, nullptr);
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    view->SetText(text);
    EXPECT_EQ(view->GetText(), text);
    CPrintInfo info;
    info.m_bDirect = true;
    info.m_strOutput = (dir_ / "notes.pdf").string();
    ASSERT_TRUE(view->DoPrint(&info));
    // Two pages for 300 lines means that a page holds at least 150 lines but fewer than 300. A
    // change of font or page size can move this count.
    EXPECT_EQ(PdfPages(info.m_strOutput), 2);
    std::string printed = Shell("pdftotext '" + info.m_strOutput + "' -");
    // The last line is the one lost if the job stops a page early.
    EXPECT_NE(printed.find("line 300"), std::string::npos);
    app.m_pMainWnd->DestroyWindow();
}
}  // namespace
