// Common dialogs answered from the queue: the default extension, the
// must-exist and overwrite prompts, the hook and a custom template, the font
// and print dialogs.
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include "kvtest/dialog_player.h"
#include "kvtest/env.h"
#include "win/commdlg.h"
#include "win/controls.h"
#include "win/kernel.h"
#include "win/print.h"
#include "win/user.h"

namespace {

// Runs the file, font and print dialogs without a user. A test queues replies with
// win::QueueAnswer, calls the dialog function, which returns once the replies have closed it, and
// then checks the filled structure and the boxes listed by win::ShownBoxes. Replies are used in
// the order queued, so they follow the order in which the boxes are expected. Two font tests need
// to look inside the open dialog and script it with kvtest::DialogPlayer instead. The fixture
// clears old replies and records and owns the buffers that the file dialogs write to.
constexpr HINSTANCE kInstance = 0x5678;
// Pairs of description and pattern, each ended by a null. The list ends with an empty string,
// which the last written null and the literal's own terminator make together.
const char kFilter[] = "Scripts (*.sql)\0*.sql\0All Files (*.*)\0*.*\0";

class CommDlgTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        win::test::ResetWindowSystem();
        // A reply left over from an earlier test would otherwise be taken by the next dialog.
        win::ClearAnswers();
        win::ClearShownBoxes();
        dir_ = (tmp() / "commdlg").string();
        std::string cmd = "mkdir -p " + dir_;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void TearDown() override { win::test::ResetWindowSystem(); }

    // The returned structure points into the fixture's file_, title_ and dir_, so it must not
    // outlive the test, and a second call empties the path that the first one shares.
    OPENFILENAME Ofn(DWORD flags) {
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hInstance = kInstance;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        // An empty buffer means that no file name is proposed; it has to be set, since the member
        // array starts uninitialised.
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
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // dialog looks for it.
    void Touch(const std::string& name) { std::ofstream(dir_ + "/" + name) << "x"; }

    std::string dir_;
    char file_[260];
    char title_[64];
};

TEST_F(CommDlgTest, OpenReturnsThePathWithTheDefaultExtension) {
    OPENFILENAME ofn = Ofn(OFN_HIDEREADONLY);
    // Typed without an extension, so the dialog adds the default "sql" from lpstrDefExt.
    win::QueueAnswer(IDOK, "report");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(std::string(file_), dir_ + "/report.sql");
    EXPECT_STREQ(title_, "report.sql");
    // The two offsets count from the start of the full path: one leads to the file name, the other
    // to the extension just after its dot.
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
    // The flag is written back into the caller's structure because "qry" is not the default "sql".
    EXPECT_TRUE(ofn.Flags & OFN_EXTENSIONDIFFERENT);
}

TEST_F(CommDlgTest, CancelAndMissingFilesReturnFalse) {
    OPENFILENAME ofn = Ofn(OFN_FILEMUSTEXIST);
    win::QueueAnswer(IDCANCEL);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // Cancelling and failing both return FALSE; an extended error of zero is what marks a cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // Cleared so that entry 0 is the second dialog and entry 1 the message it raises.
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
    // "old" becomes old.sql, which exists, so the prompt takes the second reply. The No leads back
    // to the dialog, where "new" is accepted without a prompt because there is no new.sql.
    win::QueueAnswer(IDOK, "old");
    win::QueueAnswer(IDNO);  // do not replace
    win::QueueAnswer(IDOK, "new");
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file_), dir_ + "/new.sql");
    // The checks inside the loop run only if a matching box is found, so the flag makes the test
    // fail when there was no prompt at all.
    bool prompted = false;
    for (const auto& box : win::ShownBoxes())
        if (box.kind == "MessageBox" && box.text.find("already exists") != std::string::npos) {
            prompted = true;
            EXPECT_EQ(box.style & MB_TYPEMASK, MB_YESNO);
            EXPECT_EQ(box.caption, "Save As");
        }
    EXPECT_TRUE(prompted);
    // The same name again, this time answered with Yes: the dialog returns the existing path.
    win::QueueAnswer(IDOK, "old");
    win::QueueAnswer(IDYES);
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(std::string(file_), dir_ + "/old.sql");
}

std::vector<UINT> g_hook;
// Returning 0 leaves each message to the dialog's own handling. The messages go to a global list
// because the hook is a plain function and cannot capture the test's locals.
UINT Hook(HWND, UINT msg, WPARAM, LPARAM) {
    g_hook.push_back(msg);
    return 0;
}

TEST_F(CommDlgTest, HookAndCustomTemplate) {
    // edt1, lst1, lst2 and cmb1 are the standard ids for the file name, the files, the directories
    // and the file types. A custom template has to keep them, since the dialog finds its controls
    // by id, not by position.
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
    // The dialog looks the template up by instance and id, so kInstance and 605 must match
    // hInstance and lpTemplateName in the structure.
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
    // FILEOKSTRING names a registered message whose number is fixed only at run time. Registering
    // the same string again gives the same number, which is how it can be found in the list.
    EXPECT_NE(std::find(g_hook.begin(), g_hook.end(), RegisterWindowMessage(FILEOKSTRING)), g_hook.end());
    // No template was registered as 606, so the call fails before a dialog opens; that is why no
    // reply is queued for it.
    ofn.lpTemplateName = MAKEINTRESOURCE(606);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

TEST_F(CommDlgTest, FontDialogFillsTheLogFont) {
    LOGFONT lf{};
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "Arial");
    // A negative height is the character height in pixels, without the internal leading. At 96
    // dots per inch, 16 pixels are 16 * 72 / 96 = 12 points, which iPointSize gives in tenths as
    // 120.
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

std::vector<std::string> Entries(HWND dlg, int id) {
    std::vector<std::string> out;
    auto n = static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // CB_GETLBTEXT is given no buffer size, so entries must stay under 64 characters.
        char text[64] = {};
        SendDlgItemMessage(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::string DlgText(HWND dlg, int id) {
    char text[64] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

// Dark pixels of a window's picture.
int Ink(HWND window) {
    win::Surface shot = win::CaptureWindow(window);
    int ink = 0;
    // The mask drops the top byte and leaves the three colour bytes, so only pure black counts;
    // softened edges of letters do not.
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if ((shot.At(x, y) & 0xFFFFFF) == 0) ++ink;
    return ink;
}

CHOOSEFONT FontRecord(LOGFONT* lf, DWORD flags) {
    CHOOSEFONT cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = lf;
    cf.Flags = flags;
    return cf;
}

TEST_F(CommDlgTest, FontDialogOffersTheEnumeratorsFacesAndRefillsStylesAndSizesForTheChosenFace) {
    LOGFONT lf{};
    // Written in lower case on purpose: the dialog must still find the face and show it with its
    // own spelling.
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "courier new");
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    CHOOSEFONT cf = FontRecord(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
    const std::vector<std::string> scalable = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                               "20", "22", "24", "26", "28", "36", "48", "72"};
    kvtest::DialogPlayer player;
    // Steps are only stored here and run later, while ChooseFont has the dialog open. The lambda
    // captures by reference, so what it uses has to live until the dialog has closed.
    player.Do([&](HWND d) {
        std::vector<std::string> faces = Entries(d, cmb1);
        for (const char* face : {"Arial", "Courier", "MS Sans Serif", "Times New Roman", "Liberation Sans"})
            EXPECT_NE(std::find(faces.begin(), faces.end(), face), faces.end()) << face;
        EXPECT_EQ(DlgText(d, cmb1), "Courier New") << "the face is found whatever its case";
        EXPECT_EQ(Entries(d, cmb2), (std::vector<std::string>{"Regular", "Italic", "Bold", "Bold Italic"}));
        EXPECT_EQ(DlgText(d, cmb2), "Bold");
        EXPECT_EQ(Entries(d, cmb3), scalable);
        EXPECT_EQ(DlgText(d, cmb3), "12");
        // Without CF_EFFECTS in the flags, the effects group, its two check boxes and the colour
        // label and list stay hidden.
        for (int id : {grp1, chx1, chx2, stc4, cmb4}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, id))) << id;
    });
    // Changing the face refills the size list. 12 is among the raster face's sizes, so it stays
    // chosen.
    player.Choose(cmb1, "Courier").Do([&](HWND d) {
        EXPECT_EQ(Entries(d, cmb3), (std::vector<std::string>{"10", "12", "15"})) << "a raster face's own sizes";
        EXPECT_EQ(DlgText(d, cmb3), "12");
        EXPECT_EQ(DlgText(d, cmb2), "Bold") << "simulated for a raster face";
    });
    // 13 is in neither size list. It must survive the change of face and come back below as 130
    // tenths of a point.
    player.Type(cmb3, "13").Choose(cmb1, "Liberation Sans").Do([&](HWND d) {
        EXPECT_EQ(Entries(d, cmb3), scalable);
        EXPECT_EQ(DlgText(d, cmb3), "13") << "a size the list lacks stays as typed";
        EXPECT_EQ(DlgText(d, cmb2), "Bold");
    });
    player.Click(IDOK);
    // ChooseFont does not return until the dialog closes, so the script has to be complete and
    // started before the call.
    player.Start();
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_TRUE(player.Finish());
    EXPECT_STREQ(lf.lfFaceName, "Liberation Sans");
    EXPECT_EQ(cf.iPointSize, 130);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 0);
}

TEST_F(CommDlgTest, FontDialogsSampleFollowsTheStyleSizeAndEffects) {
    LOGFONT lf{};
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "Arial");
    lf.lfHeight = -11;
    CHOOSEFONT cf = FontRecord(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS);
    cf.rgbColors = RGB(0, 0, 128);
    // Shared by two steps: the first measures the sample at its opening size and the second
    // compares with it, so their order matters.
    int small = 0;
    kvtest::DialogPlayer player;
    player.Do([&](HWND d) {
        for (int id : {grp1, grp2, chx1, chx2, stc4, cmb4, stc5}) EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, id))) << id;
        EXPECT_EQ(DlgText(d, cmb4), "Navy");
        // The sample in black: its ink counts its letters.
        SendDlgItemMessage(d, cmb4, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL sent by a program raises no notification, so the one that a user's choice
        // would cause is sent by hand, with the list's handle in the low word and the code in the
        // high word.
        SendMessage(d, WM_COMMAND, cmb4, MAKELONG(GetDlgItem(d, cmb4), CBN_SELCHANGE));
        // Paints what is still pending now, so that the picture shows the new colour.
        UpdateWindow(d);
        small = Ink(GetDlgItem(d, stc5));
        EXPECT_GT(small, 20);
    });
    player.Type(cmb3, "24").Do([&](HWND d) {
        UpdateWindow(d);
        // The text grows from 11 pixels, about 8 points, to 24 points. Letters about three times
        // as tall and as wide cover far more than three times the area, so the bound is a loose
        // one.
        EXPECT_GT(Ink(GetDlgItem(d, stc5)), small * 3) << "the sample grew with the size typed";
    });
    // chx2 is the underline box and chx1, for strikeout, is left alone, which is why one result
    // below is 1 and the other 0.
    player.Type(cmb2, "Bold").Click(chx2).Choose(cmb4, "Red");
    player.Click(IDOK);
    player.Start();
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(cf.iPointSize, 240);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(cf.rgbColors, RGB(255, 0, 0));
}

TEST_F(CommDlgTest, PrintDialogReturnsAPrinterDcForTheChosenFile) {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC;
    pd.nCopies = 1;
    std::string out = dir_ + "/job.pdf";
    // For the print dialog the reply's text is the path of the output file.
    win::QueueAnswer(IDOK, out);
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDC, 0);
    EXPECT_TRUE(win::IsPrinterDC(pd.hDC));
    auto* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
    DEVNAMES dn;
    // DEVNAMES is a header of offsets counted from the start of the block, with the strings
    // themselves behind it. The header is copied out, while the strings are read in place and so
    // need the block to stay locked.
    std::memcpy(&dn, names, sizeof dn);
    EXPECT_STREQ(names + dn.wDriverOffset, kPrinterDriver);
    EXPECT_EQ(std::string(names + dn.wOutputOffset), out);
    GlobalUnlock(pd.hDevNames);
    // The names block and the printer DC pass to the caller, who has to release both; the block is
    // unlocked before it is freed.
    GlobalFree(pd.hDevNames);
    DeleteDC(pd.hDC);
}

}  // namespace
