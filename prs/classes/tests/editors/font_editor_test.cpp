// The font editor driven by scripted input over Windows' faces, which the
// font enumerator always offers: the check of the name and the size before
// anything is written, what OK writes, the loading of stored values, Apply
// after a failed check, "Folder", and the caption editor's "&Font...".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "kvtest/dialog_player.h"
#include "prop_editors.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "win/commdlg.h"

namespace {

constexpr int kFontName = 1136, kFontStyle = 1137, kFontSize = 1138, kStrike = 1040, kUnderline = 1041;
constexpr int kSample = 1092, kEffects = 1072, kPreview = 1073, kColorLabel = 1091, kColorBox = 1139;

// Starts each test from one committed font on form1_: Arial, size 10, neither bold nor italic,
// From at 0. A test scripts its input into a DialogPlayer, starts it and calls Edit, then reads
// the property store and the boxes shown.
class FontEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        SetRaw(form1_, "CaptionFont.Flags.From", 0);
        SetText(form1_, "CaptionFont.FontName", "Arial");
        SetText(form1_, "CaptionFont.Flags.FontSize", "10");
        SetRaw(form1_, "CaptionFont.Flags.FontBold", 0);
        SetRaw(form1_, "CaptionFont.Flags.FontItalic", 0);
        ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
        // Boxes() reads a list kept outside the fixture, so it has to start empty for a test to
        // compare it with the messages it caused.
        win::ClearShownBoxes();
    }
    // Returns once the dialog has closed: 1 after OK, 0 after Cancel. The player has to be started
    // before this call, since the test's next line does not run while the dialog is open.
    int16_t Edit(PrsOb* ob, const char* property = "CaptionFont", int16_t transaction = 1) {
        return PrsEditFontProperty(property, ob, CWnd::FromHandle(host_), nullptr, transaction);
    }
    static std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : win::ShownBoxes())
            if (b.kind == "MessageBox") out.push_back(b.text);
        return out;
    }
    static std::string DlgText(HWND d, int id) {
        char text[160] = {};
        GetDlgItemText(d, id, text, sizeof text);
        return text;
    }
};

TEST_F(FontEditor, TheNameAndTheSizeAreCheckedBeforeAnythingIsWritten) {
    // A row with a message ends in Cancel, so its writtenName, bold and italic are not read; a row
    // without one is compared with the store.
    struct Case {
        const char* name;
        const char* style;
        const char* size;
        const char* message;  // null: written
        const char* writtenName;
        int32_t bold, italic;
    };
    // The limits themselves are allowed: 4 and 127 pass, 3 and 128 do not. Text that is not a
    // plain number gets the other message, which is why -5 is called invalid and not out of range.
    // Styles are matched with their case: "bold", like "Demibold", raises no message and is
    // written as neither bold nor italic.
    const Case cases[] = {
        {"Arial", "Regular", "4", nullptr, "Arial", 0, 0},
        {"Arial", "Bold", "127", nullptr, "Arial", 1, 0},
        {"Arial", "Regular", "3", "Font size must be between 4 and 127.", nullptr, 0, 0},
        {"Arial", "Regular", "128", "Font size must be between 4 and 127.", nullptr, 0, 0},
        {"Arial", "Regular", "12pt", "Invalid font size encountered....", nullptr, 0, 0},
        {"Arial", "Regular", "-5", "Invalid font size encountered....", nullptr, 0, 0},
        {"Times", "Bold Italic", "12", nullptr, "Times", 1, 1},
        {"Zapf Nowhere", "Regular", "12", "Invalid font name encountered...", nullptr, 0, 0},
        {"Courier New", "Demibold", "12", nullptr, "Courier New", 0, 0},
        {"Courier New", "bold", "12", nullptr, "Courier New", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.style + " / " + c.size);
        // An accepted case leaves its values behind, so name, size and bold are put back. Italic
        // is not: the 1 written for "Times" is still stored when "Courier New" / "Demibold" runs,
        // so the 0 expected there shows that the editor also clears the flag.
        SetText(form1_, "CaptionFont.FontName", "Arial");
        SetText(form1_, "CaptionFont.Flags.FontSize", "10");
        SetRaw(form1_, "CaptionFont.Flags.FontBold", 0);
        ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
        win::ClearShownBoxes();
        kvtest::DialogPlayer player;
        player.Type(kFontName, c.name).Type(kFontStyle, c.style).Type(kFontSize, c.size);
        // A refused OK leaves the dialog open behind its box, so the script has to answer the box
        // and then leave by Cancel; otherwise Edit would not return.
        if (c.message) {
            player.Click(IDOK).AnswerBox(IDOK).Do([&](HWND d) {
                EXPECT_EQ(DlgText(d, kFontSize), c.size) << "the dialog stays open";
                // The focus is in a child window of the name or size control, so the parent's id
                // tells which of them has it.
                int focus = GetDlgCtrlID(GetParent(GetFocus()));
                // The expected control follows from the message: "Invalid font name..." contains
                // "name", neither size message does.
                EXPECT_EQ(focus, std::string(c.message).find("name") != std::string::npos ? kFontName : kFontSize);
            });
            player.Click(IDCANCEL);
        } else {
            player.Click(IDOK);
        }
        player.Start();
        EXPECT_EQ(Edit(form1_), c.message ? 0 : 1);
        EXPECT_TRUE(player.Finish());
        if (c.message) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
            ASSERT_FALSE(win::ShownBoxes().empty());
            EXPECT_EQ(win::ShownBoxes()[0].caption, "Orvanta");
            EXPECT_EQ(Text(form1_, "CaptionFont.Flags.FontSize"), "10") << "nothing written";
            EXPECT_EQ(Text(form1_, "CaptionFont.FontName"), "Arial");
        } else {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(Text(form1_, "CaptionFont.FontName"), c.writtenName) << "written as typed";
            EXPECT_EQ(Text(form1_, "CaptionFont.Flags.FontSize"), c.size);
            EXPECT_EQ(Raw(form1_, "CaptionFont.Flags.FontBold"), c.bold);
            EXPECT_EQ(Raw(form1_, "CaptionFont.Flags.FontItalic"), c.italic);
            EXPECT_EQ(Raw(form1_, "CaptionFont.Flags.From"), 0);
        }
    }
}

TEST_F(FontEditor, StoredValuesShowWithTheFaceFoundWhateverItsCaseAndASizeTheListLacksAsTyped) {
    // Differs from the listed face in case alone. The dialog shows the list's spelling and OK
    // stores what is shown, so the name read back at the end is "Times New Roman".
    SetText(form1_, "CaptionFont.FontName", "times new ROMAN");
    SetText(form1_, "CaptionFont.Flags.FontSize", "13");
    SetRaw(form1_, "CaptionFont.Flags.FontBold", 1);
    SetRaw(form1_, "CaptionFont.Flags.FontItalic", 1);
    SetRaw(form1_, "CaptionFont.Flags.FontUnderline", 1);
    SetRaw(form1_, "CaptionFont.Flags.FontStrike", 0);
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    kvtest::DialogPlayer player;
    player.Do([&](HWND d) {
        EXPECT_EQ(Caption(d), "Edit Font Properties");
        EXPECT_EQ(DlgText(d, kFontName), "Times New Roman");
        EXPECT_EQ(DlgText(d, kFontStyle), "Bold Italic");
        EXPECT_EQ(DlgText(d, kFontSize), "13");
        EXPECT_TRUE(IsDlgButtonChecked(d, kUnderline));
        EXPECT_FALSE(IsDlgButtonChecked(d, kStrike));
        for (int id : {kColorLabel, kColorBox}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, id))) << id;
        for (int id : {kEffects, kPreview, kSample, kStrike, kUnderline})
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, id))) << id;
        // The Property combo offers the object's font properties.
        EXPECT_GE(SendDlgItemMessage(d, kPrsEdProperty, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>("CaptionFont")),
                  0);
    });
    player.Key(VK_F1).Click(IDOK);
    player.Start();
    EXPECT_EQ(Edit(form1_), 1);
    EXPECT_TRUE(player.Finish());
    ASSERT_EQ(win::HelpCalls().size(), 1u);
    EXPECT_EQ(win::HelpCalls()[0].key, "Font Dialog");
    EXPECT_EQ(Text(form1_, "CaptionFont.FontName"), "Times New Roman");
    EXPECT_EQ(Text(form1_, "CaptionFont.Flags.FontSize"), "13");
    EXPECT_EQ(Raw(form1_, "CaptionFont.Flags.FontBold"), 1);
    EXPECT_EQ(Raw(form1_, "CaptionFont.Flags.FontItalic"), 1);
    EXPECT_EQ(Raw(form1_, "CaptionFont.Flags.FontUnderline"), 1);
    EXPECT_EQ(Raw(form1_, "CaptionFont.Flags.FontStrike"), 0);
}

TEST_F(FontEditor, ApplyCommitsEvenAfterAFailedCheck) {
    // Two values make a commit visible: had "pending" not been committed, the rollback at the end
    // would bring back "before".
    SetText(form1_, "Caption", "before");
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    SetText(form1_, "Caption", "pending");  // written before the editor opened
    kvtest::DialogPlayer player;
    // 200 is above 127, so Apply shows the message and writes no size. The dialog stays open and
    // is left by Cancel, which can no longer undo "pending".
    player.Type(kFontSize, "200").Click(kPrsEdApply).AnswerBox(IDOK).Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(Edit(form1_), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Font size must be between 4 and 127."});
    EXPECT_EQ(Text(form1_, "CaptionFont.Flags.FontSize"), "10");
    ASSERT_EQ(PRSROLLBACK(form1_), 0);
    EXPECT_EQ(Text(form1_, "Caption"), "pending") << "committed by opening and by Apply";
}

TEST_F(FontEditor, FolderDisablesTheFontControlsAndOkWritesFromOne) {
    kvtest::DialogPlayer player;
    player.Click(kPrsEdFolder).Do([&](HWND d) {
        for (int id : {kFontName, kFontStyle, kFontSize, kEffects, kStrike, kUnderline, kPreview, kSample,
                       static_cast<int>(kPrsEdApply)})
            EXPECT_FALSE(Enabled(d, id)) << id;
    });
    player.Click(IDOK);
    player.Start();
    EXPECT_EQ(Edit(form1_), 1);
    EXPECT_TRUE(player.Finish());
    // The choice of the folder is stored as From 1. The disabled controls are still read on OK, so
    // name and size keep their values.
    EXPECT_EQ(Raw(form1_, "CaptionFont.Flags.From"), 1);
    EXPECT_EQ(Text(form1_, "CaptionFont.FontName"), "Arial") << "the values shown are written too";
    EXPECT_EQ(Text(form1_, "CaptionFont.Flags.FontSize"), "10");
}

TEST_F(FontEditor, CancelRollsBackWhatTheEditorWrote) {
    kvtest::DialogPlayer player;
    // Three sizes tell the steps apart: 10 comes from SetUp, Apply writes and commits 20, and the
    // change of object writes 30 without committing. Cancel therefore returns to 20; a 10 would
    // mean that Apply had not committed, a 30 that Cancel had not rolled back.
    player.Type(kFontSize, "20").Click(kPrsEdApply).Type(kFontSize, "30").Choose(kPrsEdObject, "Text1 (TextBox)");
    player.Do([&](HWND) { EXPECT_EQ(Text(form1_, "CaptionFont.Flags.FontSize"), "30") << "written on the change"; });
    player.Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(Edit(form1_), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Text(form1_, "CaptionFont.Flags.FontSize"), "20")
        << "Apply's write was committed, the one on changing the object not";
}

TEST_F(FontEditor, AFailedCheckOnChangingTheObjectShowsItsMessageAndTheChangeGoesOnWithoutWriting) {
    SetText(text1_, "CaptionFont.FontName", "Courier New");
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    kvtest::DialogPlayer player;
    // The size 3 fails the check when the object changes. Once the box is answered the dialog
    // loads Text1, whose face differs from the one typed, and the later OK writes Text1's own
    // values.
    player.Type(kFontName, "Arial").Type(kFontSize, "3").Choose(kPrsEdObject, "Text1 (TextBox)").AnswerBox(IDOK);
    player.Do([&](HWND d) {
        EXPECT_EQ(DlgText(d, kPrsEdObject), "Text1 (TextBox)") << "the change went on";
        EXPECT_EQ(DlgText(d, kPrsEdProperty), "CaptionFont");
        EXPECT_EQ(DlgText(d, kFontName), "Courier New");
    });
    player.Click(IDOK);
    player.Start();
    EXPECT_EQ(Edit(form1_), 1);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Font size must be between 4 and 127."});
    EXPECT_EQ(Text(form1_, "CaptionFont.Flags.FontSize"), "10") << "nothing written to the object left";
    EXPECT_EQ(Text(text1_, "CaptionFont.FontName"), "Courier New");
}

TEST_F(FontEditor, TheCaptionEditorsFontButtonWritesTheCaptionFontAtOnce) {
    PrsOb* check = Locate(form1_, "Check1");
    ASSERT_NE(check, nullptr);
    SetRaw(check, "CaptionAttr.Flags.From", 0);
    SetRaw(check, "CaptionFont.Flags.From", 0);
    SetText(check, "CaptionFont.FontName", "Arial");
    SetText(check, "CaptionFont.Flags.FontSize", "8");
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    kvtest::DialogPlayer player;
    // One script plays two dialogs: this click opens the font editor from the caption editor, the
    // steps up to OK go to it, and the step after OK is back in the caption editor. The Caption
    // checks confirm which dialog a step has reached.
    player.Click(1017)
        .Do([&](HWND d) { EXPECT_EQ(Caption(d), "Edit Font Properties"); })
        .Type(kFontSize, "14")
        .Click(IDOK)
        .Do([&](HWND d) {
            EXPECT_EQ(Caption(d), "Caption Attributes");
            EXPECT_EQ(Text(check, "CaptionFont.Flags.FontSize"), "14") << "written at once";
        });
    // The font editor's OK wrote 14 without committing it, so this Cancel can still take the size
    // back to 8.
    player.Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(PrsEditCaptionAttributes("CaptionAttr", check, CWnd::FromHandle(host_), nullptr, 1), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Text(check, "CaptionFont.Flags.FontSize"), "8") << "the caption editor's Cancel undid it";
}

}  // namespace
