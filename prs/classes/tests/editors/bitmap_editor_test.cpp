// The bitmap editor, the bitmap file dialog and the preview, driven by
// scripted input: deleting a resource empties every bitmap property naming
// it, New refuses names already below the project and loads the chosen file,
// None writes an empty name; the file dialog's Clear, Cancel, previews and
// the bitmaps it owns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bitmap_editor.h"
#include "editor_fixture.h"
#include "kvtest/bmp.h"
#include "kvtest/dialog_player.h"
#include "prop_editors.h"
#include "prs_ob.h"
#include "win/commdlg.h"
#include "win/gdi.h"

namespace {

// These tests play scripted input into modal dialogs. A DialogPlayer is filled with steps and
// started before the call that opens the dialog, since that call returns only once the dialog has
// closed; Finish then tells whether the script was played. The fixture gives each test the project
// with Res1, an empty list of shown boxes and two files on disk. The editor is opened through Edit
// and answers 1 for OK and 0 for Cancel, while the file dialog answers 1 and 2. Stored properties
// are compared after the dialog has closed.
constexpr int kWidth = 24, kHeight = 16;
// Gives each pixel of the picture its own colour, so a shifted or flipped image is noticed. The
// largest values, 23 * 8 = 184 and 15 * 12 = 180, still fit in a colour byte; a larger picture
// could overflow it.
COLORREF PixelColour(int x, int y) { return RGB(x * 8, y * 12, 200); }

// A 24-bit bottom-up BMP file of kWidth x kHeight.
std::vector<uint8_t> BmpFile() { return kvtest::BmpFile(kWidth, kHeight, PixelColour); }

class BitmapEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        projectOb_ = project_->FindProject();
        ASSERT_NE(projectOb_, nullptr);
        res1_ = Locate(projectOb_, "Res1");
        ASSERT_NE(res1_, nullptr);
        // The list of shown boxes is kept outside the fixture, so it is emptied here for Boxes()
        // to count only what the test itself causes.
        win::ClearShownBoxes();
        WriteFileBytes(Path("pic.bmp"), BmpFile());
        // Two bytes that are no bitmap, for the test in which the file dialog refuses a file.
        WriteFileBytes(Path("notes.txt"), {'h', 'i'});
    }
    // A BMP resource below the project, loaded from pic.bmp.
    PrsOb* BmpResource(const char* name) {
        // The type and the path are stored before PrsLoadResourceFile is called, because the load
        // gets nothing but the object. Type 1 is also what the editor's New button gives its
        // resource.
        PrsOb* res = Make(projectOb_, name, kPrsClassResource);
        int16_t type = 1;
        EXPECT_GE(PRSSETPROPERTY(res, 0, 0, "ResourceType", kPrsFormatRaw, &type), 0);
        SetText(res, "StrVal", Path("pic.bmp"));
        EXPECT_EQ(PrsLoadResourceFile(res), 0);
        return res;
    }
    // A deleted object can still be in the children list, so it is skipped; otherwise Res1 would
    // seem to survive its deletion.
    bool HasChild(const char* name) {
        for (PrsOb* c : projectOb_->children)
            if (!c->IsDeleted() && c->Name() == name) return true;
        return false;
    }
    // Other kinds of shown box are left out, so the size of the result is the number of message
    // boxes.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : win::ShownBoxes())
            if (b.kind == "MessageBox") out.push_back(b.text);
        return out;
    }
    // The property is passed by its group name, such as "WallPaper"; the tests read the results
    // from members below it, such as "WallPaper.BitmapName" and "WallPaper.Flags.Mode".
    int16_t Edit(PrsOb* ob, const char* property) {
        return PrsEditBitmapProperty(property, ob, CWnd::FromHandle(host_), nullptr, 1);
    }

    PrsOb* projectOb_ = nullptr;
    PrsOb* res1_ = nullptr;
};

// Four names are set up so that each outcome has its witness: "Res1" on the edited form and "res1"
// on its button must be emptied, "RES1" on the second form stays because that form is not listed,
// and "Other" stays because it names something else.
TEST_F(BitmapEditor, DeleteEmptiesEveryBitmapNameOfTheResourceInAnyCaseAndRemovesIt) {
    // Objects of another form are not listed, so they keep the name.
    PrsOb* button = Make(form1_, "Button2", kPrsClassPushButton);
    SetText(form1_, "WallPaper.BitmapName", "Res1");
    SetText(form2_, "WallPaper.BitmapName", "RES1");
    SetText(button, "PictureDown.BitmapName", "res1");
    SetText(button, "PictureUp.BitmapName", "Other");
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            EXPECT_TRUE(Enabled(d, kPrsBmpDelete));
            EXPECT_FALSE(Enabled(d, kPrsBmpNew));
        })
        .Click(kPrsBmpDelete)
        .Do([&](HWND d) {
            // After the deletion the selection falls back to None, which leaves nothing to delete,
            // so the button is disabled.
            char text[64] = {};
            GetDlgItemText(d, kPrsBmpResource, text, sizeof text);
            EXPECT_STREQ(text, "None");
            EXPECT_FALSE(Enabled(d, kPrsBmpDelete));
        })
        .Click(IDOK);
    player.Start();
    EXPECT_EQ(Edit(form1_, "WallPaper"), 1);
    EXPECT_TRUE(player.Finish());
    EXPECT_FALSE(HasChild("Res1"));
    EXPECT_EQ(Text(form1_, "WallPaper.BitmapName"), "");
    EXPECT_EQ(Text(form2_, "WallPaper.BitmapName"), "RES1");
    EXPECT_EQ(Text(button, "PictureDown.BitmapName"), "");
    EXPECT_EQ(Text(button, "PictureUp.BitmapName"), "Other");
}

TEST_F(BitmapEditor, NewRefusesANameBelowTheProjectAndAcceptsAFormsName) {
    struct Row {
        const char* name;
        const char* message;  // null: accepted
    };
    PrsOb* folder = Make(projectOb_, "Pictures", kPrsClassFolder);
    ASSERT_NE(folder, nullptr);
    // "res1" differs from the existing Res1 only in case and is still refused. "Pictures" is a
    // folder, which shows that the check covers more than resources. "Form1" is taken by a form,
    // yet a resource may have that name.
    for (Row row : {Row{"res1", "Resource name already exists..."}, Row{"Pictures", "Resource name already exists..."},
                    Row{"Form1", nullptr}}) {
        // Cleared for each row, so that the box at index 0 below belongs to this row and the
        // accepted row can expect none.
        win::ClearShownBoxes();
        kvtest::DialogPlayer player;
        player.Type(kPrsBmpNewName, row.name);
        if (row.message) {
            player.Click(kPrsBmpNew).AnswerBox(IDOK);
        } else {
            // An accepted name opens the file dialog from inside the editor. The same script
            // carries on there: it types the path and its OK closes only the inner dialog.
            player.Click(kPrsBmpNew).Type(edt1, Path("pic.bmp")).Click(IDOK);
        }
        player.Do([&](HWND d) {
            char text[64] = {};
            GetDlgItemText(d, kPrsBmpResource, text, sizeof text);
            if (row.message)
                EXPECT_STRNE(text, row.name) << row.name;
            else
                EXPECT_STREQ(text, row.name);
        });
        // This OK closes the editor itself. A refused name does not end the session, so the result
        // is 1 for every row.
        player.Click(IDOK);
        player.Start();
        EXPECT_EQ(Edit(form1_, "WallPaper"), 1) << row.name;
        EXPECT_TRUE(player.Finish()) << row.name;
        if (row.message) {
            ASSERT_EQ(Boxes().size(), 1u) << row.name;
            EXPECT_EQ(Boxes()[0], row.message);
            EXPECT_EQ(win::ShownBoxes()[0].caption, "Orvanta");
            EXPECT_EQ(win::ShownBoxes()[0].style & MB_ICONSTOP, MB_ICONSTOP);
        } else {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(Text(form1_, "WallPaper.BitmapName"), "Form1");
        }
    }
    // The new resource loaded its file: its bitmap has the file's pixels.
    PrsOb* made = nullptr;
    // The form and the new resource share the name Form1, so the class decides which one is meant.
    for (PrsOb* c : projectOb_->children)
        if (!c->IsDeleted() && c->Name() == "Form1" && c->BaseClass() == kPrsClassResource) made = c;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Text(made, "StrVal"), Path("pic.bmp"));
    EXPECT_EQ(Raw(made, "ResourceType"), 1);
    int32_t handle = 0;
    ASSERT_EQ(PRSGETBITMAPHANDLE(made, &handle), 0);
    ASSERT_NE(handle, 0);
    HDC mem = CreateCompatibleDC(0);
    // The low word of the 32-bit handle is the bitmap. It is taken out of the memory DC again
    // before the DC is deleted and the resource's handle is released.
    HGDIOBJ old = SelectObject(mem, static_cast<HGDIOBJ>(static_cast<HBITMAP>(LOWORD(handle))));
    // Pixel (5, 3) must be RGB(40, 36, 200). If the rows were upside down, row 12 would be read
    // and green would be 144. The far corner shows that the whole size was loaded.
    EXPECT_EQ(GetPixel(mem, 5, 3), PixelColour(5, 3));
    EXPECT_EQ(GetPixel(mem, kWidth - 1, kHeight - 1), PixelColour(kWidth - 1, kHeight - 1));
    SelectObject(mem, old);
    DeleteDC(mem);
    PRSRELEASEBITMAPHANDLE(made);
}

TEST_F(BitmapEditor, NoneAndOkWriteAnEmptyNameAndTheModeAndFrom) {
    SetText(form1_, "WallPaper.BitmapName", "Res1");
    SetRaw(form1_, "WallPaper.Flags.Mode", 2);
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            // The list entries begin with the stored number: mode 2 shows as "2 - Tile", and
            // choosing "4 - Stretch" stores 4.
            char text[64] = {};
            GetDlgItemText(d, kPrsBmpResource, text, sizeof text);
            EXPECT_STREQ(text, "Res1");
            GetDlgItemText(d, kPrsBmpMode, text, sizeof text);
            EXPECT_STREQ(text, "2 - Tile");
        })
        .Choose(kPrsBmpResource, "None")
        .Choose(kPrsBmpMode, "4 - Stretch")
        .Click(IDOK);
    player.Start();
    EXPECT_EQ(Edit(form1_, "WallPaper"), 1);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Text(form1_, "WallPaper.BitmapName"), "");
    EXPECT_EQ(Raw(form1_, "WallPaper.Flags.Mode"), 4);
    EXPECT_EQ(Raw(form1_, "WallPaper.Flags.From"), 0);
    // Choosing None only drops the reference; unlike Delete, it leaves the resource in the
    // project.
    EXPECT_TRUE(HasChild("Res1"));
}

TEST_F(BitmapEditor, ThePreviewShowsTheResourcesBitmapAndTheEditorReleasesIt) {
    PrsOb* pic = BmpResource("Pic");
    SetText(form1_, "WallPaper.BitmapName", "Pic");
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            // The preview window is a child of the frame control and not of the dialog, hence the
            // two lookups.
            HWND preview = GetDlgItem(GetDlgItem(d, kPrsBmpPreviewFrame), kPrsBmpPreview);
            ASSERT_TRUE(IsWindow(preview));
            // The unary plus hands the macro a copy of the value, so no reference to the field
            // itself is taken.
            EXPECT_NE(+pic->runBlock.WallPaper->Handle, 0);
        })
        .Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(Edit(form1_, "WallPaper"), 0);
    EXPECT_TRUE(player.Finish());
    // The editor's use was given back: one more use and release ends it.
    int32_t handle = 0;
    ASSERT_EQ(PRSGETBITMAPHANDLE(pic, &handle), 0);
    EXPECT_EQ(PRSRELEASEBITMAPHANDLE(pic), 0);
    EXPECT_EQ(Text(form1_, "WallPaper.BitmapName"), "Pic");
}

using BitmapFileDialog = BitmapEditor;

TEST_F(BitmapFileDialog, ClearOkCancelAndAFileGiveTheirPathsAndResults) {
    struct Row {
        const char* what;
        std::vector<int> clicks;
        bool typeFile;
        int16_t result;
        bool chosen;
    };
    for (const Row& row : {Row{"Clear then OK", {kPrsBmpClear, IDOK}, false, 1, false},
                           Row{"a file then Clear then OK", {kPrsBmpClear, IDOK}, true, 1, false},
                           Row{"Cancel", {IDCANCEL}, true, 2, false}, Row{"a file then OK", {IDOK}, true, 1, true}}) {
        kvtest::DialogPlayer player;
        // The path is typed before the clicks, so in the second row Clear has a typed file to
        // drop.
        if (row.typeFile) player.Type(edt1, Path("pic.bmp"));
        for (int id : row.clicks) player.Click(id);
        player.Start();
        // Starting from "unset" proves that the dialog writes the path in every row, even on
        // Cancel, where it must come back empty.
        std::string path = "unset";
        EXPECT_EQ(PrsChooseBitmapFile(CWnd::FromHandle(host_), &path), row.result) << row.what;
        EXPECT_TRUE(player.Finish()) << row.what;
        EXPECT_EQ(path, row.chosen ? Path("pic.bmp") : "") << row.what;
    }
}

TEST_F(BitmapFileDialog, ASelectionPreviewsTheFileAndTheDialogOwnsItsBitmaps) {
    WriteFileBytes(Path("second.bmp"), BmpFile());
    {
        // The window system makes its own bitmaps (the combo box's arrow)
        // the first time a dialog shows them.
        kvtest::DialogPlayer warm;
        warm.Click(IDCANCEL);
        warm.Start();
        std::string none;
        PrsChooseBitmapFile(CWnd::FromHandle(host_), &none);
        EXPECT_TRUE(warm.Finish());
    }
    int before = win::LiveBitmapCount();
    kvtest::DialogPlayer player;
    // OK on a directory moves the dialog there instead of closing it. The focus then goes to the
    // file list, so that the arrow keys below change the selection.
    player.Type(edt1, Path("")).Click(IDOK).Do([&](HWND d) {
        char text[300] = {};
        GetDlgItemText(d, stc1, text, sizeof text);
        EXPECT_EQ(std::string(text), Path("")) << "the directory shown";
        SetFocus(GetDlgItem(d, lst1));
    });
    // Ten selections from the keyboard, between the two files.
    for (int i = 0; i < 10; ++i) player.Key(i % 2 ? VK_UP : VK_DOWN);
    player.Do([&](HWND d) {
        HWND preview = GetDlgItem(GetDlgItem(d, kPrsBmpPreviewFrame), kPrsBmpPreview);
        ASSERT_TRUE(IsWindow(preview));
        // Still open: a selection previews without closing.
        EXPECT_TRUE(IsWindowVisible(d));
        // Only the bitmap of the latest selection may be alive. If each of the ten selections kept
        // its own, the count would be before + 10.
        EXPECT_EQ(win::LiveBitmapCount(), before + 1);
    });
    player.Click(IDCANCEL);
    player.Start();
    std::string path;
    EXPECT_EQ(PrsChooseBitmapFile(CWnd::FromHandle(host_), &path), 2);
    EXPECT_TRUE(player.Finish());
    // Closing the dialog frees the last preview as well.
    EXPECT_EQ(win::LiveBitmapCount(), before);
}

TEST_F(BitmapFileDialog, AFileThatIsNotABmpIsRefused) {
    kvtest::DialogPlayer player;
    // The refusal leaves the dialog open after its box is answered, so the script needs a Cancel
    // to end it, and that gives the result 2.
    player.Type(edt1, Path("notes.txt")).Click(IDOK).AnswerBox(IDOK).Click(IDCANCEL);
    player.Start();
    std::string path;
    EXPECT_EQ(PrsChooseBitmapFile(CWnd::FromHandle(host_), &path), 2);
    EXPECT_TRUE(player.Finish());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Specify only Bmp files...");
    EXPECT_EQ(path, "");
}

}  // namespace
