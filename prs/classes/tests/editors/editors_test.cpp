// The ThreeD and colour editors driven by scripted input: the From buttons'
// enabling by object class, the values written on Apply, OK, a change of
// property and Cancel inside the transaction, an editor opened from another,
// and the help key.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "kvtest/dialog_player.h"
#include "prop_editors.h"

namespace {

using ThreeDEditor = EditorTest;

// Opens the editor on one object after another, looks and cancels. The Folder button is offered
// for everything tried but the Folder, the Form button only for the objects on a form, and the two
// 3-D colour buttons for the Folder, the Form and the PushButton but not for the other controls.
TEST_F(ThreeDEditor, TheFromButtonsAndThe3DColourButtonsFollowTheObjectsClass) {
    struct Row {
        const char* what;
        PrsOb* object;
        bool folder, form, colours;
    };
    PrsOb* check = nullptr;
    PRSLOCATEOBJECT(form1_, "Check1", &check);
    std::vector<Row> rows = {
        {"a Folder", folder_, false, false, true},
        {"a Form", form1_, true, false, true},
        {"a TextBox", text1_, true, true, false},
        {"a CheckBox", check, true, true, false},
        {"a RadioButton", Make(form1_, "Radio1", kPrsClassRadioButton), true, true, false},
        {"a KVGrid", Make(form1_, "Grid1", kPrsClassKVGrid), true, true, false},
        {"a KVCombo", Make(form1_, "Combo1", kPrsClassKVCombo), true, true, false},
        {"a KVList", Make(form1_, "List1", kPrsClassKVList), true, true, false},
        {"a PushButton", Make(form1_, "Button2", kPrsClassPushButton), true, true, true},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.object, nullptr) << row.what;
        kvtest::DialogPlayer player;
        // Set inside the script, so that a dialog that never opened cannot pass as having met the
        // expectations.
        bool looked = false;
        // Self comes first because a Folder origin greys the whole group. Only with Self does the
        // state of the colour buttons depend on the class alone.
        player.Click(kPrsEdSelf).Do([&](HWND d) {
            looked = true;
            EXPECT_EQ(Enabled(d, kPrsEdFolder), row.folder) << row.what;
            EXPECT_EQ(Enabled(d, kPrsEdForm), row.form) << row.what;
            EXPECT_EQ(Enabled(d, kPrs3DHLColor), row.colours) << row.what;
            EXPECT_EQ(Enabled(d, kPrs3DShadowColor3D), row.colours) << row.what;
            EXPECT_TRUE(Enabled(d, kPrs3DShadowColor)) << row.what;
            EXPECT_TRUE(Enabled(d, kPrsEdApply)) << row.what;
        });
        player.Click(IDCANCEL);
        player.Start();
        // The script is started before this call because it plays while the editor is open, and
        // the call comes back when the editor closes: 0 after Cancel, 1 after OK.
        EXPECT_EQ(PrsEditThreeDProperty("ThreeD", row.object, CWnd::FromHandle(host_), nullptr, 1), 0);
        EXPECT_TRUE(player.Finish()) << row.what;
        EXPECT_TRUE(looked) << row.what;
    }
}

TEST_F(ThreeDEditor, FolderGreysTheControlsAndOkStillWritesFromFolder) {
    // Origin 0 is Self and style 1 is Raised, which the first step confirms on the buttons before
    // Folder greys them.
    SetRaw(text1_, "ThreeD.Flags.From", 0);
    SetRaw(text1_, "ThreeD.Flags.3DStyle", 1);
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            EXPECT_TRUE(IsDlgButtonChecked(d, kPrsEdSelf));
            EXPECT_TRUE(IsDlgButtonChecked(d, kPrs3DRaised));
            EXPECT_TRUE(Enabled(d, kPrs3DWidth));
        })
        .Click(kPrsEdFolder)
        .Do([&](HWND d) {
            // Apply is greyed with the rest, so OK is what stores the new origin.
            const UINT kOwn[] = {kPrs3DStyles,  kPrs3DNone,          kPrs3DInset,      kPrs3DRaised,
                                 kPrs3DWidth,   kPrs3DShadowWidth,   kPrs3DDropShadow, kPrs3DShadowColor,
                                 kPrs3DHLColor, kPrs3DShadowColor3D, kPrsEdApply};
            for (UINT id : kOwn) EXPECT_FALSE(Enabled(d, static_cast<int>(id))) << id;
        })
        .Click(IDOK);
    player.Start();
    EXPECT_EQ(PrsEditThreeDProperty("ThreeD", text1_, CWnd::FromHandle(host_), nullptr, 1), 1);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Raw(text1_, "ThreeD.Flags.From"), 1);
    // The style is kept although its controls were greyed, so the object does not lose its own
    // settings by following the folder.
    EXPECT_EQ(Raw(text1_, "ThreeD.Flags.3DStyle"), 1);
}

// Apply writes what the controls show, so the 2 shown in place of 0 reaches the object although
// the script never touches the width. Cancel then returns 0 but leaves the applied values, because
// the rollback does not reach behind Apply.
TEST_F(ThreeDEditor, AStoredShadowWidthOfZeroShowsAndIsWrittenBackAsTwo) {
    SetRaw(form1_, "ThreeD.Flags.From", 0);
    SetText(form1_, "ThreeD.Flags.ShadowWidth", "0");
    SetRaw(form1_, "ThreeD.Flags.3DStyle", 0);
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            char text[16] = {};
            GetDlgItemText(d, kPrs3DShadowWidth, text, sizeof text);
            EXPECT_STREQ(text, "2");
            // With "None" the 3-D width is not offered; Inset offers it again.
            EXPECT_TRUE(IsDlgButtonChecked(d, kPrs3DNone));
            EXPECT_FALSE(Enabled(d, kPrs3DWidth));
        })
        .Click(kPrs3DInset)
        .Do([&](HWND d) { EXPECT_TRUE(Enabled(d, kPrs3DWidth)); })
        .Click(kPrsEdApply)
        .Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(PrsEditThreeDProperty("ThreeD", form1_, CWnd::FromHandle(host_), nullptr, 1), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Text(form1_, "ThreeD.Flags.ShadowWidth"), "2");
    EXPECT_EQ(Raw(form1_, "ThreeD.Flags.3DStyle"), 2);
}

// Apply in the outer editor makes style 1 permanent. The colour editor's OK then writes 0x00123456
// into the transaction that is still open, and its Cancel leaves that value alone. The outer
// Cancel undoes what came after Apply, so the style stays 1 and the colour returns to its value
// from before.
TEST_F(ThreeDEditor, CancelAfterApplyKeepsWhatApplyWroteAndAnInnerEditorNeitherCommitsNorRollsBack) {
    // Text1 would not do here: a TextBox has its 3-D colour buttons greyed, and the script has to
    // click one.
    PrsOb* label = Locate(form2_, "Button1");
    SetRaw(label, "ThreeD.Flags.From", 0);
    SetRaw(label, "ThreeD.Flags.3DStyle", 0);
    // Makes style 0 the committed starting point, so a rollback that went back behind Apply would
    // show as style 0 at the end.
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    int32_t before = Raw(label, "ThreeD.3DHLColor.Color");
    kvtest::DialogPlayer player;
    player.Click(kPrs3DRaised)
        .Click(kPrsEdApply)
        // The colour editor, opened from this one, writes but commits nothing.
        .Click(kPrs3DHLColor)
        .Do([&](HWND d) {
            // The caption tells which of the two editors the script has in hand, as the outer one
            // stays open behind the inner.
            EXPECT_EQ(Caption(d), "Edit Color Properties");
            SendMessage(GetDlgItem(d, kPrsColorSwatch), kPrsSwatchSetColor, 0, 0x00123456);
        })
        .Click(kPrsEdSelf)
        .Click(IDOK)
        .Do([&](HWND) { EXPECT_EQ(Raw(label, "ThreeD.3DHLColor.Color"), 0x00123456); })
        // Cancelled, it rolls nothing back either.
        .Click(kPrs3DHLColor)
        .Click(IDCANCEL)
        .Do([&](HWND d) {
            EXPECT_EQ(Caption(d), "Edit ThreeD Properties");
            EXPECT_EQ(Raw(label, "ThreeD.3DHLColor.Color"), 0x00123456);
        })
        .Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(PrsEditThreeDProperty("ThreeD", label, CWnd::FromHandle(host_), nullptr, 1), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Raw(label, "ThreeD.Flags.3DStyle"), 1);
    EXPECT_EQ(Raw(label, "ThreeD.3DHLColor.Color"), before);
}

TEST_F(ThreeDEditor, F1AsksForTheEditorsHelpKey) {
    kvtest::DialogPlayer player;
    player.Key(VK_F1).Click(IDCANCEL);
    player.Start();
    PrsEditThreeDProperty("ThreeD", text1_, CWnd::FromHandle(host_), nullptr, 1);
    EXPECT_TRUE(player.Finish());
    // Fatal, because the lines below index the first call. SetUp cleared the list, so the single
    // entry comes from this F1.
    ASSERT_EQ(win::HelpCalls().size(), 1u);
    EXPECT_EQ(win::HelpCalls()[0].file, "kvdsn30.hlp");
    EXPECT_EQ(win::HelpCalls()[0].command, static_cast<UINT>(HELP_PARTIALKEY));
    EXPECT_EQ(win::HelpCalls()[0].key, "ThreeD Property");
}

using ColorEditor = EditorTest;

TEST_F(ColorEditor, OkWritesTheColourRawAndTheOrigin) {
    // Origin 1 is Folder, which is why Apply starts out greyed.
    SetRaw(text1_, "BackColor.Flags.From", 1);
    kvtest::DialogPlayer player;
    player.Do([&](HWND d) { EXPECT_FALSE(Enabled(d, kPrsEdApply)); })
        .Click(kPrsEdSelf)
        .Do([&](HWND d) {
            EXPECT_TRUE(Enabled(d, kPrsEdApply));
            SendMessage(GetDlgItem(d, kPrsColorSwatch), kPrsSwatchSetColor, 0, RGB(0x80, 0x00, 0x40));
        })
        .Click(IDOK);
    player.Start();
    EXPECT_EQ(PrsEditColorProperty("BackColor", text1_, CWnd::FromHandle(host_), nullptr, 1), 1);
    EXPECT_TRUE(player.Finish());
    // RGB puts red in the lowest byte, so 80 00 40 is stored as the integer 0x00400080.
    EXPECT_EQ(Raw(text1_, "BackColor.Color"), static_cast<int32_t>(RGB(0x80, 0x00, 0x40)));
    EXPECT_EQ(Raw(text1_, "BackColor.Flags.From"), 0);
}

TEST_F(ColorEditor, ChoosingAnotherPropertyWritesTheValuesToTheOneBefore) {
    PrsColorValue fore{};
    fore.Color = RGB(0, 0, 0x80);
    // Gives ForeColor a colour from the table, so that loading it selects a known cell. The commit
    // below leaves Cancel with only the editor's own writes to undo.
    text1_->StoreValue("ForeColor", &fore);
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    int32_t back = Raw(text1_, "BackColor.Color");
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) { SendMessage(GetDlgItem(d, kPrsColorSwatch), kPrsSwatchSetColor, 0, RGB(0xFF, 0xFF, 0x00)); })
        .Choose(kPrsEdProperty, "ForeColor")
        .Do([&](HWND d) {
            // The change of property alone wrote BackColor, without Apply. The write is not
            // committed yet, which is what lets Cancel undo it.
            EXPECT_EQ(Raw(text1_, "BackColor.Color"), static_cast<int32_t>(RGB(0xFF, 0xFF, 0x00)));
            int row = -1, column = -1;
            PrsSwatchSelection(GetDlgItem(d, kPrsColorSwatch), &row, &column);
            EXPECT_EQ(std::pair(row, column), std::pair(4, 4));  // 00 00 80 of ForeColor
        })
        .Choose(kPrsEdProperty, "BackColor")
        .Do([&](HWND d) {
            int row = -1, column = -1;
            PrsSwatchSelection(GetDlgItem(d, kPrsColorSwatch), &row, &column);
            // Yellow, FF FF 00, is cell 2,1. It has to come back from the object, since ForeColor
            // took its place in the swatch in between.
            EXPECT_EQ(std::pair(row, column), std::pair(2, 1));
        })
        .Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(PrsEditColorProperty("BackColor", text1_, CWnd::FromHandle(host_), nullptr, 1), 0);
    EXPECT_TRUE(player.Finish());
    // Cancel rolls back what the switches wrote.
    EXPECT_EQ(Raw(text1_, "BackColor.Color"), back);
}

TEST_F(ColorEditor, ChoosingAnotherObjectWritesTheValuesToTheObjectBefore) {
    // The two objects get different origins, so the checked button tells whose values are loaded.
    SetRaw(text1_, "BackColor.Flags.From", 0);
    SetRaw(text2_, "BackColor.Flags.From", 1);
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) { SendMessage(GetDlgItem(d, kPrsColorSwatch), kPrsSwatchSetColor, 0, RGB(0x80, 0x00, 0xFF)); })
        .Choose(kPrsEdObject, "Text2 (TextBox)")
        .Do([&](HWND d) {
            EXPECT_EQ(Raw(text1_, "BackColor.Color"), static_cast<int32_t>(RGB(0x80, 0x00, 0xFF)));
            // Text2's own origin is loaded with it.
            EXPECT_TRUE(IsDlgButtonChecked(d, kPrsEdFolder));
            EXPECT_FALSE(Enabled(d, kPrsEdApply));
            // Apply stays greyed with Folder, yet the swatch still takes a colour and OK stores it
            // beside origin 1.
            SendMessage(GetDlgItem(d, kPrsColorSwatch), kPrsSwatchSetColor, 0, RGB(0x00, 0x40, 0x40));
        })
        .Click(IDOK);
    player.Start();
    EXPECT_EQ(PrsEditColorProperty("BackColor", text1_, CWnd::FromHandle(host_), nullptr, 1), 1);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Raw(text2_, "BackColor.Color"), static_cast<int32_t>(RGB(0x00, 0x40, 0x40)));
    EXPECT_EQ(Raw(text2_, "BackColor.Flags.From"), 1);
    // OK keeps everything written since the editor opened, including what the change of object
    // wrote to Text1.
    EXPECT_EQ(Raw(text1_, "BackColor.Color"), static_cast<int32_t>(RGB(0x80, 0x00, 0xFF)));
}

}  // namespace
