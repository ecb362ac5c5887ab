// A report of a text project over SQLite3 ODBC, run with PRSGO under the
// engine stand-in: printed (load flags 0x800) as a PDF on the platform's
// printer, whose pages and texts pdfinfo and pdftotext read, and previewed
// (load flags 3) inside a frame window that then carries out Print and Print
// Setup sent to it. Sixty orders in two kinds fill two pages: the report
// header once, the page header and footer on each page, a group header and
// footer around each kind, the detail once per row, the report footer last.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "class_procs.h"
#include "class_services.h"
#include "kvlib/app.h"
#include "kvprs/prs.h"
#include "kvryx/report.h"
#include "kvryx/standin.h"
#include "kvtest/odbc.h"
#include "store_fixture.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr uint32_t kPrint = 0x800;
constexpr uint32_t kPreview = 3;
constexpr WPARAM kCommandPrint = 57607;
constexpr WPARAM kCommandPrintSetup = 57606;
constexpr int kRows = 60;

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

int PageCount(const std::filesystem::path& pdf) {
    std::string info = Run("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The text of one page (from 1) of a PDF.
std::string PageText(const std::filesystem::path& pdf, int page) {
    std::string n = std::to_string(page);
    return Run("pdftotext -layout -f " + n + " -l " + n + " '" + pdf.string() + "' - 2>/dev/null");
}

int Occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size()) ++count;
    return count;
}

std::string ItemName(int id) {
    char name[16];
    std::snprintf(name, sizeof name, "item%02d", id);
    return name;
}

class ReportRun : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp());
        PrsInstallClassProcedures();
        ryx::ForgetPrinter();
        win::ClearShownBoxes();
        static int tests = 0;
        std::string dsn = "kv_report" + std::to_string(++tests);
        sqlite_ = std::make_unique<kvtest::SqliteDb>();
        odbc_.AddDataSource(dsn, kvtest::kSqliteDriver, {{"Database", sqlite_->path().string()}});
        kvtest::OdbcConnection setup(sqlite_->ConnectString());
        setup.Exec(
            "create table orders (id integer primary key, item varchar(20), qty integer, kind varchar(10), "
            "placed date)");
        // An order every ten days from 2024-01-01 (the last on 2025-08-13).
        for (int id = 1; id <= kRows; ++id)
            setup.Exec("insert into orders values (" + std::to_string(id) + ", '" + ItemName(id) + "', " +
                       std::to_string(id * 3) + ", '" + (id <= kRows / 2 ? "fruit" : "greens") +
                       "', date('2024-01-01', '+" + std::to_string((id - 1) * 10) + " days'))");
        std::ifstream in(KV_PROJECT_DIR "/report_project.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string project = text.str();
        for (size_t at = 0; (at = project.find("kv_orders", at)) != std::string::npos; at += dsn.size())
            project.replace(at, 9, dsn);
        std::ofstream("report.txt", std::ios::binary) << project;
        PrsObPtr root = nullptr;
        ASSERT_EQ(PRSBUILD(set_, "report.txt", 0, 0, 0x02, 0, 0, &root), 0);
        if (std::filesystem::exists("report.ERR")) {
            std::ifstream errors("report.ERR");
            std::stringstream why;
            why << errors.rdbuf();
            FAIL() << "the text project reads without errors: " << why.str();
        }
        ASSERT_EQ(PRSLOCATEOBJECT(root, "Orders", &folder_), 0);
        // The query's groups as the Sorting and Grouping dialog writes them.
        PrsObPtr report = nullptr, detail = nullptr, query = nullptr;
        ASSERT_EQ(PRSLOCATEOBJECT(folder_, "OrderReport", &report), 0);
        ASSERT_EQ(PRSLOCATEOBJECT(report, "Detail", &detail), 0);
        ASSERT_EQ(PRSLOCATEOBJECT(detail, "OrderQuery", &query), 0);
        const char* groups = "{kind}";
        ASSERT_GE(PRSSETPROPERTY(query, 0, 0, "GroupedColumns", 0, const_cast<char*>(groups)), 0);
        frame_ =
            CreateWindow("STATIC", "Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 700, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        if (set_) {
            PRSFREEHANDLE(set_);
            set_ = 0;
        }
        if (IsWindow(frame_)) DestroyWindow(frame_);
        PrsSetClassServices(PrsClassServices{});
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        StoreTest::TearDown();
    }
    PrsObPtr Query() {
        PrsObPtr query = nullptr;
        EXPECT_EQ(PRSLOCATEOBJECT(folder_, "OrderReport/Detail/OrderQuery", &query), 0);
        return query;
    }
    void NoPrintDialog() {
        PrsObPtr report = nullptr;
        ASSERT_EQ(PRSLOCATEOBJECT(folder_, "OrderReport", &report), 0);
        int16_t off = 0;
        ASSERT_GE(PRSSETPROPERTY(report, 0, 0, "ShowPrintDialog", 0, &off), 0);
    }
    std::filesystem::path DefaultPdf() const { return tmp() / "print.pdf"; }
    // The preview window the engine put into the frame.
    HWND Preview() const {
        for (HWND w = GetWindow(frame_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            char name[64] = {};
            GetClassName(w, name, sizeof name);
            if (std::string(name) == "ZUBCTRLPreview") return w;
        }
        return 0;
    }
    // Checks the two pages of the printed report.
    void ExpectTwoPages(const std::filesystem::path& pdf) {
        ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
        EXPECT_EQ(PageCount(pdf), 2);
        std::string first = PageText(pdf, 1), second = PageText(pdf, 2);
        std::string all = first + second;
        for (int id = 1; id <= kRows; ++id) EXPECT_EQ(Occurrences(all, ItemName(id)), 1) << ItemName(id);
        EXPECT_EQ(Occurrences(first, "Order List"), 1);
        EXPECT_EQ(Occurrences(second, "Order List"), 0) << "the report header is printed once";
        for (const std::string* page : {&first, &second}) {
            EXPECT_EQ(Occurrences(*page, "Quantity"), 1) << "a page header on each page";
            EXPECT_EQ(Occurrences(*page, "Orders page"), 1) << "a page footer on each page";
        }
        EXPECT_EQ(Occurrences(all, "End of group"), 2);
        EXPECT_EQ(Occurrences(all, "End of report"), 1);
        EXPECT_NE(second.find("End of report"), std::string::npos);
        // The row's own values: item 7's quantity is 21 on its line.
        size_t at = first.find("item07");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(first.substr(at, first.find('\n', at) - at).find("21"), std::string::npos);
        // Each group's header shows its kind before its first row, its
        // footer the kind of its last row after it.
        size_t fruitHeader = first.find("fruit"), firstRow = first.find("item01");
        EXPECT_LT(fruitHeader, firstRow);
        size_t greensAt = all.find("greens"), row30 = all.find("item30"), row31 = all.find("item31");
        size_t fruitFooter = all.find("End of group");
        EXPECT_LT(row30, fruitFooter);
        EXPECT_LT(fruitFooter, greensAt);
        EXPECT_LT(greensAt, row31);
        EXPECT_NE(all.substr(fruitFooter, all.find('\n', fruitFooter) - fruitFooter).find("fruit"), std::string::npos);
    }

    kvtest::OdbcSetup odbc_;
    std::unique_ptr<kvtest::SqliteDb> sqlite_;
    std::filesystem::path previous_;
    PrsObPtr folder_ = nullptr;
    HWND frame_ = 0;
};

// The report's ShowPrintDialog (True unless set) asks for the printer first.
TEST_F(ReportRun, PrintWritesThePagesOnThePrinterTheDialogChose) {
    std::filesystem::path chosen = tmp() / "orders.pdf";
    win::QueueAnswer(IDOK, chosen.string());
    ASSERT_EQ(PRSGO(folder_, frame_, kPrint, "OrderReport", nullptr), 0);
    win::test::PumpUntilIdle();
    ExpectTwoPages(chosen);
    bool asked = false;
    for (const auto& b : win::ShownBoxes()) asked = asked || b.kind == "PrintDlg";
    EXPECT_TRUE(asked);
    win::ClearShownBoxes();
    // The report ran at once: its windows are gone and so is its dialog.
    PrsObPtr report = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(folder_, "OrderReport", &report), 0);
    PrsRunBlock* rtb = nullptr;
    PRSDEREFHDR(report, nullptr, &rtb);
    EXPECT_TRUE(!rtb || !rtb->window || !IsWindow(rtb->window));
}

TEST_F(ReportRun, PrintWithoutTheDialogUsesTheDefaultPrinter) {
    NoPrintDialog();
    ASSERT_EQ(PRSGO(folder_, frame_, kPrint, "OrderReport", nullptr), 0);
    win::test::PumpUntilIdle();
    ExpectTwoPages(DefaultPdf());
    for (const auto& b : win::ShownBoxes()) ADD_FAILURE() << b.kind << " " << b.caption << ": " << b.text;
}

// The groups' intervals: a number's buckets, a text's first characters, a
// date's months in steps within their year. Each group's footer shows the
// item of its last row.
TEST_F(ReportRun, GroupIntervalsMakeTheGroups) {
    struct Case {
        const char* groups;
        std::vector<int> lastRows;
    } cases[] = {
        // qty is 3 x id: 3..48, 51..99, 102..150, 153..180.
        {"{qty,Interval(qty,50)}", {16, 33, 50, 60}},
        // The query reads a descending group's rows from the top down.
        {"{qty,Interval(qty,50),Descending}", {51, 34, 17, 1}},
        {"{item,Interval(item,5)}", {9, 19, 29, 39, 49, 59, 60}},
        {"{placed,Interval(Month(placed),3)}", {10, 19, 28, 37, 46, 55, 60}},
        // Twelve months make one group a year, not one for all the years.
        {"{placed,Interval(Month(placed),12)}", {37, 60}},
        {"{placed,Interval(Year(placed),1)}", {37, 60}},
        // No interval, or one of 0: each value is its group.
        {"{qty,Interval(qty,0)}", {}},
        {"{qty}", {}},
    };
    NoPrintDialog();
    PrsObPtr query = Query();
    ASSERT_NE(query, nullptr);
    const char* statement = "select id, item, qty, kind, item as groupname, placed from orders order by id";
    ASSERT_GE(PRSSETPROPERTY(query, 0, 0, "Statement", 0, const_cast<char*>(statement)), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        std::filesystem::remove(DefaultPdf());
        ASSERT_GE(PRSSETPROPERTY(query, 0, 0, "GroupedColumns", 0, const_cast<char*>(c.groups)), 0);
        ASSERT_EQ(PRSGO(folder_, frame_, kPrint, "OrderReport", nullptr), 0);
        win::test::PumpUntilIdle();
        ASSERT_TRUE(std::filesystem::exists(DefaultPdf()));
        std::string all;
        for (int page = 1, pages = PageCount(DefaultPdf()); page <= pages; ++page) all += PageText(DefaultPdf(), page);
        std::vector<std::string> footers;
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);)
            if (size_t at = line.find("End of group"); at != std::string::npos) {
                size_t item = line.find("item", at);
                footers.push_back(item == std::string::npos ? std::string() : line.substr(item, 6));
            }
        std::vector<std::string> expected;
        for (int row : c.lastRows) expected.push_back(ItemName(row));
        if (c.lastRows.empty())
            for (int row = 1; row <= kRows; ++row) expected.push_back(ItemName(row));
        EXPECT_EQ(footers, expected);
    }
}

TEST_F(ReportRun, PreviewShowsThePagesAndPrintsFromThere) {
    NoPrintDialog();
    ASSERT_EQ(PRSGO(folder_, frame_, kPreview, "OrderReport", nullptr), 0);
    win::test::PumpUntilIdle();
    HWND preview = Preview();
    ASSERT_TRUE(IsWindow(preview));
    RECT area, shown;
    GetClientRect(frame_, &area);
    GetClientRect(preview, &shown);
    EXPECT_EQ(shown.right, area.right);
    EXPECT_EQ(shown.bottom, area.bottom);
    // The preview follows the frame's size.
    SetWindowPos(frame_, 0, 0, 0, 500, 600, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(frame_, &area);
    GetClientRect(preview, &shown);
    EXPECT_EQ(shown.right, area.right);
    EXPECT_FALSE(std::filesystem::exists(DefaultPdf())) << "a preview prints nothing by itself";
    // Print Setup sent to the frame chooses the printer's file; Print then writes it.
    std::filesystem::path chosen = tmp() / "chosen.pdf";
    win::QueueAnswer(IDOK, chosen.string());
    SendMessage(frame_, WM_COMMAND, kCommandPrintSetup, 0);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    SendMessage(frame_, WM_COMMAND, kCommandPrint, 0);
    ExpectTwoPages(chosen);
    EXPECT_FALSE(std::filesystem::exists(DefaultPdf()));
    // The report stays loaded until it is unloaded; then the frame is its own again.
    PrsObPtr report = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(folder_, "OrderReport", &report), 0);
    ASSERT_EQ(PRSUNLOADFORM(report), 0);
    EXPECT_FALSE(IsWindow(preview));
    EXPECT_EQ(SendMessage(frame_, WM_COMMAND, kCommandPrint, 0), 0);
}

TEST_F(ReportRun, PreviewPagesTurnWithKeysAndClicks) {
    ASSERT_EQ(PRSGO(folder_, frame_, kPreview, "OrderReport", nullptr), 0);
    win::test::PumpUntilIdle();
    HWND preview = Preview();
    ASSERT_TRUE(IsWindow(preview));
    auto pixels = [&] {
        win::test::PumpUntilIdle();
        UpdateWindow(preview);
        return win::CaptureWindow(preview).pixels;
    };
    std::vector<uint32_t> first = pixels();
    win::SavePng(win::CaptureWindow(preview), (previous_ / "report-preview.png").string());
    SendMessage(preview, WM_KEYDOWN, VK_NEXT, 0);
    std::vector<uint32_t> second = pixels();
    win::SavePng(win::CaptureWindow(preview), (previous_ / "report-preview-2.png").string());
    EXPECT_TRUE(first != second);
    SendMessage(preview, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_TRUE(pixels() == second) << "no page after the last";
    SendMessage(preview, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_TRUE(pixels() == first);
}

TEST_F(ReportRun, AReportWithoutItsMasterQueryStartsNothing) {
    PrsObPtr report = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(folder_, "OrderReport", &report), 0);
    const char* missing = "NoSuchQuery";
    ASSERT_GE(PRSSETPROPERTY(report, 0, 0, "MasterQuery", 0, const_cast<char*>(missing)), 0);
    EXPECT_LT(PRSGO(folder_, frame_, kPreview, "OrderReport", nullptr), 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Preview(), 0);
    EXPECT_EQ(GetWindow(frame_, GW_CHILD), 0) << "the report's windows went with the failed load";
    win::ClearShownBoxes();
}

}  // namespace
