// Printing: a two-page job on a printer DC writes a PDF whose page count and
// text poppler reads back; PNG pages; the pages kept for a preview.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "kvtest/env.h"
#include "win/kernel.h"
#include "win/print.h"
#include "win/user.h"

namespace {

// Prints the same two pages through the PDF and PNG drivers and checks the result from outside and
// inside: files on disk, text read back by command-line tools, and pixels of the pages kept with
// the DC. This helper supplies the tools' output; it collects a command's standard output and
// returns an empty string if the pipe cannot be opened. The pages can be read after EndDoc, but
// the checks do so before DeleteDC. A last test makes job calls out of order and expects errors.
std::string Capture(const std::string& cmd) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 256> buf;
    while (fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
    return out;
}

// The shell's "command -v" exits with 0 when it finds the tool; its output is discarded.
bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class PrintTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        dir_ = (tmp() / "print").string();
        ASSERT_EQ(std::system(("mkdir -p " + dir_).c_str()), 0);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void PrintTwoPages(HDC hdc) {
        DOCINFO di{sizeof(DOCINFO), "Customers", nullptr};
        ASSERT_GT(StartDoc(hdc, &di), 0);
        // A sixth of an inch is 12 points: at 300 dots per inch the height would be -50.
        HFONT font = CreateFont(-GetDeviceCaps(hdc, LOGPIXELSY) / 6, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                0, "Arial");
        for (int page = 1; page <= 2; ++page) {
            ASSERT_GT(StartPage(hdc), 0);
            HGDIOBJ old = SelectObject(hdc, font);
            std::string line = "Customer list page " + std::to_string(page);
            TextOut(hdc, 300, 300, line.c_str(), static_cast<int>(line.size()));
            Rectangle(hdc, 290, 280, 2000, 400);
            // The old font goes back before the page ends, so the new one is not selected in the
            // DC when it is deleted.
            SelectObject(hdc, old);
            ASSERT_GT(EndPage(hdc), 0);
        }
        DeleteObject(font);
        ASSERT_GT(EndDoc(hdc), 0);
    }
    std::string dir_;
};

TEST_F(PrintTest, TwoPageJobWritesAPdfWithItsText) {
    std::string pdf = dir_ + "/customers.pdf";
    HDC hdc = CreateDC(kPrinterDriver, kPrinterDevice, pdf.c_str(), nullptr);
    ASSERT_NE(hdc, 0);
    EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), kPrinterDpi);
    PrintTwoPages(hdc);
    EXPECT_EQ(win::PrintedFile(hdc), pdf);
    ASSERT_EQ(win::PrintedPages(hdc).size(), 2u);
    EXPECT_EQ(access(pdf.c_str(), R_OK), 0);
    if (!Have("pdfinfo") || !Have("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    std::string info = Capture("pdfinfo '" + pdf + "'");
    // The newline in the pattern keeps a count such as 20 from passing as 2.
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+2\\n"))) << info;
    // Equal -f and -l values limit the output to one page, so each text is shown to be on its own
    // page. The final dash sends it to standard output.
    std::string page1 = Capture("pdftotext -f 1 -l 1 '" + pdf + "' -");
    std::string page2 = Capture("pdftotext -f 2 -l 2 '" + pdf + "' -");
    EXPECT_NE(page1.find("Customer list page 1"), std::string::npos) << page1;
    EXPECT_NE(page2.find("Customer list page 2"), std::string::npos) << page2;
    DeleteDC(hdc);
}

TEST_F(PrintTest, PngDriverWritesOneFilePerPageAndPagesHoldThePixels) {
    std::string out = dir_ + "/pages.png";
    HDC hdc = CreateDC("PNG", kPrinterDevice, out.c_str(), nullptr);
    ASSERT_NE(hdc, 0);
    PrintTwoPages(hdc);
    // The driver puts the page number before the extension: pages.png becomes pages-1.png and
    // pages-2.png.
    EXPECT_EQ(access((dir_ + "/pages-1.png").c_str(), R_OK), 0);
    EXPECT_EQ(access((dir_ + "/pages-2.png").c_str(), R_OK), 0);
    auto pages = win::PrintedPages(hdc);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->At(290, 300), 0x000000u) << "the rectangle's left edge";
    EXPECT_EQ(pages[0]->At(10, 10), 0xFFFFFFu);
    // A preview draws the page scaled into a window-sized DC.
    auto shot = std::make_shared<win::Surface>(255, 330);
    HDC preview = win::CreateSurfaceDC(shot);
    EXPECT_TRUE(win::DrawPrintedPage(preview, RECT{0, 0, 255, 330}, *pages[0]));
    // At one tenth of the size this point stands for (290, 340), on the rectangle's left edge,
    // which runs from y 280 to 400.
    EXPECT_EQ(shot->At(29, 34), 0x000000u);
    DeleteDC(preview);
    DeleteDC(hdc);
}

TEST_F(PrintTest, JobCallsOutOfOrderFail) {
    HDC hdc = CreateDC(kPrinterDriver, kPrinterDevice, (dir_ + "/x.pdf").c_str(), nullptr);
    EXPECT_EQ(StartPage(hdc), SP_ERROR) << "no document yet";
    EXPECT_EQ(EndDoc(hdc), SP_ERROR);
    DOCINFO di{sizeof(DOCINFO), "x", nullptr};
    EXPECT_GT(StartDoc(hdc, &di), 0);
    // A second StartDoc fails while the first job is open, yet that job can still be aborted.
    EXPECT_EQ(StartDoc(hdc, &di), SP_ERROR);
    EXPECT_GT(AbortDoc(hdc), 0);
    EXPECT_EQ(CreateDC("NOSUCH", "device", nullptr, nullptr), 0);
    EXPECT_FALSE(win::IsPrinterDC(0));
    DeleteDC(hdc);
}

}  // namespace
