// The grid view's printing on the PDF printer, read back with pdftotext: a
// result wider than a page in page parts marked "Contd...", the header of
// every part, a print range from page 3, and (on a recording of the printer
// DC) a column whose value cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "kvlib/streams.h"
#include "narvel_app_fixture.h"
#include "resources.h"
#include "win/kernel.h"
#include "win/print.h"

using namespace narvel;

namespace {

std::string Shell(const std::string& cmd) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p.get())) out += buf;
    return out;
}

int PdfPages(const std::string& path) {
    std::string out = Shell("pdfinfo '" + path + "'");
    size_t at = out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

std::string PdfPage(const std::string& path, int page) {
    return Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + path + "' -");
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value of a cell of the fixture: "r007c3" is row 7, column col3.
std::string Cell(int row, int column) {
    char text[16];
    std::snprintf(text, sizeof text, "r%03dc%d", row, column);
    return text;
}

// The knobs of the print tests: the bottom of a shorter page for the job to
// measure its rows per page on, a column whose reads fail, and the printer
// DC's recording.
struct PrintKnobs {
    int pageBottom = 0;
    int16_t unreadableColumn = 0;
    bool record = false;
    std::vector<std::string> drawn;
};
PrintKnobs& Knobs() {
    static PrintKnobs knobs;
    return knobs;
}

// The day the tests print on: 5 March 2024, 10:00 local time.
std::time_t PrintDay() {
    std::tm when{};
    when.tm_year = 124, when.tm_mon = 2, when.tm_mday = 5, when.tm_hour = 10, when.tm_isdst = -1;
    return std::mktime(&when);
}

class PrintingTableView : public CTableView {
    DECLARE_DYNCREATE(PrintingTableView)
public:
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
        if (Knobs().pageBottom) SetRect(&info->m_rectDraw, 0, 0, 2550, Knobs().pageBottom);
        CTableView::OnBeginPrinting(dc, info);
        if (Knobs().record) win::StartRecording(dc->m_hDC);
    }
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override {
        if (Knobs().record) Knobs().drawn = win::StopRecording(dc->m_hDC);
        CTableView::OnEndPrinting(dc, info);
    }

protected:
    int16_t ReadPrintedCell(int32_t row, int16_t column, char* buffer, int32_t size) override {
        if (column == Knobs().unreadableColumn) return -1;
        return CTableView::ReadPrintedCell(row, column, buffer, size);
    }
};
IMPLEMENT_DYNCREATE(PrintingTableView, CTableView)

class PrintingFrame : public CSplitFrame {
    DECLARE_DYNCREATE(PrintingFrame)
protected:
    const CRuntimeClass* GridViewClass() const override { return RUNTIME_CLASS(PrintingTableView); }
};
IMPLEMENT_DYNCREATE(PrintingFrame, CSplitFrame)

class TableViewPrintTest : public narvel::test::NarvelAppFixture {
protected:
    void SetUp() override {
        NarvelAppFixture::SetUp();
        Knobs() = PrintKnobs{};
        // 100 rows of an INTEGER and eight VARCHAR(20) columns: wider than
        // a page, longer than one.
        kvtest::OdbcConnection direct(db_.ConnectString());
        std::string create = "CREATE TABLE wide (rowno INTEGER";
        for (int c = 1; c <= 8; ++c) create += ", col" + std::to_string(c) + " VARCHAR(20)";
        direct.Exec(create + ")");
        direct.Exec("BEGIN");
        for (int r = 1; r <= 100; ++r) {
            std::string insert = "INSERT INTO wide VALUES (" + std::to_string(r);
            for (int c = 1; c <= 8; ++c) insert += ", '" + Cell(r, c) + "'";
            direct.Exec(insert + ")");
        }
        direct.Exec("COMMIT");
    }
    CTableView* Workspace() {
        CNarvelApp& app = Start();
        auto* printing = new CMultiDocTemplate(kResultTemplate, RUNTIME_CLASS(CSplitDoc), RUNTIME_CLASS(PrintingFrame),
                                               RUNTIME_CLASS(CCursFrmView));
        app.AddDocTemplate(printing);
        app.m_resultTemplate = printing;
        ConnectWith(db_.ConnectString());
        app.m_sqlDoc->SetStatementText("SELECT * FROM wide ORDER BY rowno");
        app.OnExecute();
        win::test::PumpUntilIdle();
        EXPECT_TRUE(app.m_resultDoc->HasResult());
        auto* view = app.m_resultDoc->GetGridView();
        EXPECT_NE(dynamic_cast<PrintingTableView*>(view), nullptr);
        return view;
    }
    // Prints directly to a PDF file, from `fromPage` when it is above 1.
    bool Print(CTableView* view, const std::string& pdf, UINT fromPage = 1) {
        CPrintInfo info;
        info.m_bDirect = true;
        info.m_strOutput = pdf;
        if (fromPage > 1) {
            info.m_pd.Flags |= PD_PAGENUMS;
            info.m_pd.nFromPage = static_cast<WORD>(fromPage);
        }
        win::TestClock clock(0, PrintDay());
        return view->DoPrint(&info);
    }
    kvtest::SqliteDb db_;
};

TEST_F(TableViewPrintTest, AWideResultPrintsEachPageOfRowsInPartsWithTheirHeaders) {
    CTableView* view = Workspace();
    ASSERT_NE(view, nullptr);
    // The Print command of the main window with the grid pane active; the
    // print dialog is answered OK, printing to this file.
    std::string pdf = (tmp() / "result.pdf").string();
    view->GetParentFrame()->SetActiveView(view);
    win::QueueAnswer(IDOK, pdf);
    {
        win::TestClock clock(0, PrintDay());
        app_->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    }
    const CPrintLayout& layout = view->GetSplitDoc()->m_print;
    // 300 dots per inch: a line is 34 dots high and a character 34 wide.
    EXPECT_EQ(layout.lineHeight, 34);
    EXPECT_EQ(layout.charWidth, 34);
    // A page holds 69 rows of 34 + 10 dots below its header; the columns
    // go in three parts (rowno, a column of 12 characters, with col1 and
    // col2; col3-col5; col6-col8).
    EXPECT_EQ(layout.rowsPerPage, 69);
    ASSERT_EQ(PdfPages(pdf), 6);
    std::string stream = view->GetSplitDoc()->m_stream.GetNamePtr();
    ASSERT_FALSE(stream.empty());
    struct Part {
        int page;
        std::vector<int> columns;
        int firstRow, lastRow;
        bool contd;
    } parts[] = {
        {1, {1, 2}, 1, 69, true},   {1, {3, 4, 5}, 1, 69, true},   {1, {6, 7, 8}, 1, 69, false},
        {2, {1, 2}, 70, 100, true}, {2, {3, 4, 5}, 70, 100, true}, {2, {6, 7, 8}, 70, 100, false},
    };
    for (size_t i = 0; i < std::size(parts); ++i) {
        const Part& part = parts[i];
        std::string text = PdfPage(pdf, static_cast<int>(i + 1));
        SCOPED_TRACE("PDF page " + std::to_string(i + 1) + ":\n" + text);
        EXPECT_TRUE(Has(text, "Page: " + std::to_string(part.page)));
        EXPECT_TRUE(Has(text, "Date: 03/05/24"));
        EXPECT_TRUE(Has(text, stream));
        EXPECT_EQ(Has(text, "Contd..."), part.contd);
        EXPECT_EQ(Has(text, "rowno"), part.columns.front() == 1);
        for (int c = 1; c <= 8; ++c) {
            bool here = std::find(part.columns.begin(), part.columns.end(), c) != part.columns.end();
            EXPECT_EQ(Has(text, "col" + std::to_string(c)), here) << "header col" << c;
            EXPECT_EQ(Has(text, Cell(part.firstRow, c)), here) << c;
            EXPECT_EQ(Has(text, Cell(part.lastRow, c)), here) << c;
        }
        if (part.firstRow > 1) {
            EXPECT_FALSE(Has(text, Cell(part.firstRow - 1, part.columns.front())));
        }
        if (part.lastRow < 100) {
            EXPECT_FALSE(Has(text, Cell(part.lastRow + 1, part.columns.front())));
        }
    }
}

TEST_F(TableViewPrintTest, PrintingFromPageThreeAtFortyRowsAPageStartsAtRow81) {
    CTableView* view = Workspace();
    ASSERT_NE(view, nullptr);
    // The job measures a page 2040 dots high: 40 rows.
    Knobs().pageBottom = 2040;
    std::string pdf = (tmp() / "from3.pdf").string();
    ASSERT_TRUE(Print(view, pdf, 3));
    EXPECT_EQ(view->GetSplitDoc()->m_print.rowsPerPage, 40);
    // One page of rows 81 to 100 in its three parts, numbered 3.
    ASSERT_EQ(PdfPages(pdf), 3);
    std::string text = PdfPage(pdf, 1);
    EXPECT_TRUE(Has(text, "Page: 3")) << text;
    EXPECT_TRUE(Has(text, Cell(81, 1))) << text;
    EXPECT_TRUE(Has(text, Cell(100, 1))) << text;
    EXPECT_FALSE(Has(text, Cell(80, 1))) << text;
    EXPECT_TRUE(Has(PdfPage(pdf, 3), Cell(81, 8)));
    // On the whole page: from page 2 the rows start where a whole job's
    // second page starts.
    Knobs().pageBottom = 0;
    ASSERT_TRUE(Print(view, pdf, 2));
    text = PdfPage(pdf, 1);
    EXPECT_TRUE(Has(text, "Page: 2")) << text;
    EXPECT_TRUE(Has(text, Cell(70, 1))) << text;
    EXPECT_FALSE(Has(text, Cell(69, 1))) << text;
}

TEST_F(TableViewPrintTest, AnUnreadableColumnIsSkippedWithoutAGap) {
    CTableView* view = Workspace();
    ASSERT_NE(view, nullptr);
    Knobs().unreadableColumn = 2;  // col1
    Knobs().record = true;
    ASSERT_TRUE(Print(view, (tmp() / "skip.pdf").string()));
    const CPrintLayout& p = view->GetSplitDoc()->m_print;
    KVCOLINFO id{}, c1{};
    ASSERT_GE(view->GetSplitDoc()->m_stream.GetColumnInfo(1, &id), 0);
    ASSERT_GE(view->GetSplitDoc()->m_stream.GetColumnInfo(2, &c1), 0);
    auto at = [&](const std::string& text) -> std::pair<int, int> {
        for (const std::string& line : Knobs().drawn) {
            int x = 0, y = 0;
            char quoted[64] = {};
            if (std::sscanf(line.c_str(), "TextOut(%d,%d,%63[^)])", &x, &y, quoted) == 3 &&
                std::string(quoted) == "\"" + text + "\"")
                return {x, y};
        }
        return {-1, -1};
    };
    int x0 = p.leftMargin + p.columnGap;
    int idWidth = static_cast<int>(id.length) * p.charWidth, c1Width = static_cast<int>(c1.length) * p.charWidth;
    int firstY = p.topMargin + 5 * p.lineHeight + 3 * p.rowGap + 1;
    // The header still names every column in its place.
    EXPECT_EQ(at("col1").first, x0 + idWidth + p.columnGap + p.columnGap);
    EXPECT_EQ(at("col2").first, x0 + idWidth + p.columnGap + c1Width + p.columnGap + p.columnGap);
    // Row 1: the row number right aligned in its room, then col2's value
    // where col1's would have stood; no value of col1 anywhere.
    EXPECT_EQ(at("1"), std::make_pair(x0 - p.columnGap / 2 + idWidth, firstY));
    EXPECT_EQ(at(Cell(1, 2)), std::make_pair(x0 + idWidth + p.columnGap + p.charWidth, firstY));
    EXPECT_EQ(at(Cell(2, 2)).second, firstY + p.lineHeight + p.rowGap);
    EXPECT_EQ(at(Cell(1, 1)).first, -1);
    EXPECT_EQ(at(Cell(50, 1)).first, -1);
}

}  // namespace
