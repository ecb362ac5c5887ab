// Common dialogs answered from the queue: the default extension, the
// must-exist and overwrite prompts, the hook and a custom template, the font
// and print dialogs.
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include "kvtest/env.h"
#include "win/commdlg.h"
#include "win/controls.h"
#include "win/kernel.h"
#include "win/print.h"
#include "win/user.h"

namespace {

constexpr HINSTANCE kInstance = 0x5678;
const char kFilter[] = "Scripts (*.sql)\0*.sql\0All Files (*.*)\0*.*\0";

class CommDlgTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        win::test::ResetWindowSystem();
        win::ClearAnswers();
        win::ClearShownBoxes();
        dir_ = (tmp() / "commdlg").string();
        std::string cmd = "mkdir -p " + dir_;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void TearDown() override { win::test::ResetWindowSystem(); }

    OPENFILENAME Ofn(DWORD flags) {
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hInstance = kInstance;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        file_[0] = 0;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = sizeof file_;
        ofn.lpstrFileTitle = title_;
        ofn.nMaxFileTitle = sizeof title_;
        ofn.lpstrInitialDir = dir_.c_str();
        ofn.lpstrDefExt = "sql";
        ofn.Flags = flags;
        return ofn;
    }
    void Touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }

    std::string dir_;
    char file_[260];
    char title_[64];
};

TEST_F(CommDlgTest, OpenReturnsThePathWithTheDefaultExtension) {
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY);
    win::QueueAnswer(IDOK, "report");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file_), dir_ + "/report.sql");
    EXPECT_STREQ(title_, "report.sql");
    EXPECT_EQ(std::string(file_ + ofn.nFileOffset), "report.sql");
    EXPECT_EQ(std::string(file_ + ofn.nFileExtension), "sql");
    EXPECT_FALSE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].kind, "GetOpenFileName");
    EXPECT_EQ(win::ShownBoxes()[0].caption, "Open");
}

TEST_F(CommDlgTest, AnotherExtensionIsKeptAndFlagged) {
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY);
    win::QueueAnswer(IDOK, "query.qry");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file_), dir_ + "/query.qry");
    EXPECT_TRUE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(CommDlgTest, CancelAndMissingFilesReturnFalse) {
    OPENFILENAME ofn = Ofn(OFN_FILEMUSTEXIST);
    win::QueueAnswer(IDCANCEL);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    win::ClearShownBoxes();
    win::QueueAnswer(IDOK, "missing");
    EXPECT_FALSE(GetOpenFileName(&ofn)) << "the name is refused; nobody answers further";
    ASSERT_GE(win::ShownBoxes().size(), 2u);
    EXPECT_EQ(win::ShownBoxes()[1].kind, "MessageBox");
    EXPECT_NE(win::ShownBoxes()[1].text.find("File not found."), std::string::npos);
}

TEST_F(CommDlgTest, SaveAsksBeforeReplacingAnExistingFile) {
    Touch("old.sql");
    OPENFILENAME ofn = Ofn(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    win::QueueAnswer(IDOK, "old");
    win::QueueAnswer(IDNO);  // do not replace
    win::QueueAnswer(IDOK, "new");
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file_), dir_ + "/new.sql");
    bool prompted = false;
    for (const auto& box : win::ShownBoxes())
        if (box.kind == "MessageBox" && box.text.find("already exists") != std::string::npos) {
            prompted = true;
            EXPECT_EQ(box.style & MB_TYPEMASK, MB_YESNO);
            EXPECT_EQ(box.caption, "Save As");
        }
    EXPECT_TRUE(prompted);
    win::QueueAnswer(IDOK, "old");
    win::QueueAnswer(IDYES);
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file_), dir_ + "/old.sql");
}

std::vector<UINT> g_hook;
UINT Hook(HWND, UINT msg, WPARAM, LPARAM) {
    g_hook.push_back(msg);
    return 0;
}

TEST_F(CommDlgTest, HookAndCustomTemplate) {
    static const DLGITEMTEMPLATE items[] = {
        {"EDIT", "", edt1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12},
        {"LISTBOX", "", lst1, WS_VISIBLE | WS_BORDER | LBS_SORT, 6, 32, 90, 68},
        {"LISTBOX", "", lst2, WS_VISIBLE | WS_BORDER | LBS_SORT, 110, 32, 92, 68},
        {"COMBOBOX", "", cmb1, WS_VISIBLE | CBS_DROPDOWNLIST, 6, 114, 90, 36},
        {"STATIC", "", 1010, WS_VISIBLE | SS_BLACKFRAME, 210, 80, 40, 40},
        {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 208, 6, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 208, 24, 50, 14},
    };
    static const DLGTEMPLATE tmpl{WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 264, 134, "Open", nullptr, 0, items};
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(605), &tmpl, sizeof tmpl);
    Touch("pic.bmp");
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    ofn.lpstrFilter = "Bitmap Files (*.bmp)\0*.bmp\0";
    ofn.lpstrDefExt = "bmp";
    ofn.lpfnHook = Hook;
    ofn.lpTemplateName = MAKEINTRESOURCE(605);
    g_hook.clear();
    win::QueueAnswer(IDOK, "pic");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file_), dir_ + "/pic.bmp");
    ASSERT_FALSE(g_hook.empty());
    EXPECT_EQ(g_hook.front(), static_cast<UINT>(WM_INITDIALOG));
    EXPECT_NE(std::find(g_hook.begin(), g_hook.end(), RegisterWindowMessage(FILEOKSTRING)), g_hook.end());
    ofn.lpTemplateName = MAKEINTRESOURCE(606);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

TEST_F(CommDlgTest, FontDialogFillsTheLogFont) {
    LOGFONT lf{};
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "Arial");
    lf.lfHeight = -16;
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    win::QueueAnswer(IDOK, "Times New Roman");
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
    EXPECT_EQ(cf.iPointSize, 120) << "a height of 16 pixels is 12 points";
    EXPECT_EQ(lf.lfHeight, -16);
    win::QueueAnswer(IDCANCEL);
    EXPECT_FALSE(ChooseFont(&cf));
}

TEST_F(CommDlgTest, PrintDialogReturnsAPrinterDcForTheChosenFile) {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC;
    pd.nCopies = 1;
    std::string out = dir_ + "/job.pdf";
    win::QueueAnswer(IDOK, out);
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDC, 0);
    EXPECT_TRUE(win::IsPrinterDC(pd.hDC));
    auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
    DEVNAMES dn;
    std::memcpy(&dn, names, sizeof dn);
    EXPECT_STREQ(names + dn.wDriverOffset, kPrinterDriver);
    EXPECT_EQ(std::string(names + dn.wOutputOffset), out);
    GlobalUnlock(pd.hDevNames);
    GlobalFree(pd.hDevNames);
    DeleteDC(pd.hDC);
}

}  // namespace
