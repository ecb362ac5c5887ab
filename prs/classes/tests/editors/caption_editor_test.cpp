// The caption attributes editor driven by scripted input: the engine's
// alignment answers, the preview that follows the buttons while the object
// waits for Apply or OK, Cancel and its temporary objects, an editor opened
// inside another's transaction, and a dialog without its preview.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "kv/ryx_engine.h"
#include "kvryx/standin.h"
#include "kvtest/dialog_player.h"
#include "prop_editors.h"
#include "prs_db.h"
#include "prs_ob.h"

namespace {

// These tests run the caption attributes editor on Check1 and look at two places: the object
// itself and a temporary tree below the project that holds the preview. While the dialog is open,
// the steps compare the preview with the still unchanged object. After it has closed, they check
// which values were written and, where the editor made the tree, that it is gone. SetUp commits
// its state, which gives a later rollback a known point to return to.
constexpr int kRight = 1011, kCenter = 1010, kLeft = 1009, kHorzGroup = 1008, kVertGroup = 1001, kBottom = 1007;

class CaptionEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        projectOb_ = project_->FindProject();
        ASSERT_NE(projectOb_, nullptr);
        check_ = Locate(form1_, "Check1");
        ASSERT_NE(check_, nullptr);
        // From 0 goes with the Self button, and the Folder button turns it into 1. The commit
        // keeps this write from being undone by a rollback in a test.
        SetRaw(check_, "CaptionAttr.Flags.From", 0);
        ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    }
    void TearDown() override {
        // The alignment answers are set by control name outside the fixture, so they are cleared
        // here or they would reach the next test.
        ryx::ClearAlignable();
        EditorTest::TearDown();
    }
    // Finds the folder by name alone, whatever its class, and gives null when no live child has
    // that name.
    PrsOb* TempFolder() {
        for (PrsOb* c : projectOb_->children)
            if (!c->IsDeleted() && c->Name() == "$$TmpFolder$$") return c;
        return nullptr;
    }
    // The preview's static text: folder / form / section / static text.
    PrsOb* PreviewText() {
        PrsOb* o = TempFolder();
        // Takes three steps down and follows the last live child on each level. A level without
        // one makes the result null, as does a missing folder.
        for (int depth = 0; o && depth < 3; ++depth) {
            PrsOb* next = nullptr;
            for (PrsOb* c : o->children)
                if (!c->IsDeleted()) next = c;
            o = next;
        }
        return o;
    }
    // Transaction 1 is the editor opened by itself; 0 is used when another editor's changes are
    // still pending.
    int16_t Edit(PrsOb* ob, int16_t transaction = 1) {
        return PrsEditCaptionAttributes("CaptionAttr", ob, CWnd::FromHandle(host_), nullptr, transaction);
    }

    PrsOb* projectOb_ = nullptr;
    PrsOb* check_ = nullptr;
};

TEST_F(CaptionEditor, ANegativeEngineAnswerDisablesTheHorizontalGroupWithSelfChecked) {
    ASSERT_EQ(db_->LoadEngine(), 0);
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x100), 0);
    // The first flag answers for horizontal and the second for vertical alignment, so only the
    // horizontal buttons may be disabled.
    ryx::SetAlignable("Check1", false, true);
    kvtest::DialogPlayer player;
    player.Do([&](HWND d) {
        EXPECT_TRUE(IsDlgButtonChecked(d, kPrsEdSelf));
        for (int id : {kHorzGroup, kLeft, kCenter, kRight}) EXPECT_FALSE(Enabled(d, id)) << id;
        for (int id : {kVertGroup, kBottom}) EXPECT_TRUE(Enabled(d, id)) << id;
    });
    player.Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(Edit(check_), 0);
    EXPECT_TRUE(player.Finish());
    PRSUNLOADFORM(form1_);
}

TEST_F(CaptionEditor, ThePreviewFollowsTheButtonsWhileTheObjectWaitsForApplyOrOk) {
    SetRaw(check_, "CaptionAttr.Flags.HorizontalAlign", 0);
    kvtest::DialogPlayer player;
    player.Do([&](HWND) {
        PrsOb* text = PreviewText();
        ASSERT_NE(text, nullptr) << "the preview exists while the dialog is open";
        EXPECT_EQ(Text(text, "Caption"), "Orvanta Caption");
    });
    // Right is stored as 2. Only the preview has it now, while the object keeps the 0 set above.
    player.Click(kRight).Do([&](HWND) {
        ASSERT_NE(PreviewText(), nullptr);
        EXPECT_EQ(Raw(PreviewText(), "CaptionAttr.Flags.HorizontalAlign"), 2);
        EXPECT_EQ(Raw(check_, "CaptionAttr.Flags.HorizontalAlign"), 0) << "unchanged until Apply";
    });
    player.Click(kPrsEdFolder).Do([&](HWND) {
        EXPECT_EQ(Raw(PreviewText(), "CaptionAttr.Flags.From"), 1);
        EXPECT_EQ(Raw(check_, "CaptionAttr.Flags.From"), 0);
    });
    // Self is chosen again before Apply, so the trial of Folder is not what gets written.
    player.Click(kPrsEdSelf).Click(kPrsEdApply).Do([&](HWND) {
        EXPECT_EQ(Raw(check_, "CaptionAttr.Flags.HorizontalAlign"), 2) << "Apply wrote it";
    });
    // Center, stored as 1, is clicked after Apply has written 2. The final 1 therefore shows that
    // OK writes too.
    player.Click(kCenter).Click(IDOK);
    player.Start();
    EXPECT_EQ(Edit(check_), 1);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(Raw(check_, "CaptionAttr.Flags.HorizontalAlign"), 1);
    EXPECT_EQ(TempFolder(), nullptr);
}

TEST_F(CaptionEditor, CancelLeavesNoTemporaryFolderAndTheObjectAsItWas) {
    SetRaw(check_, "CaptionAttr.Flags.VerticalAlign", 0);
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    kvtest::DialogPlayer player;
    // Two changes are made, so that Cancel has something to drop.
    player.Click(kBottom).Type(1012, "3").Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(Edit(check_), 0);
    EXPECT_TRUE(player.Finish());
    EXPECT_EQ(TempFolder(), nullptr);
    EXPECT_EQ(Raw(check_, "CaptionAttr.Flags.VerticalAlign"), 0);
}

TEST_F(CaptionEditor, OpenedInsideAnotherEditorsTransactionTheOuterCancelUndoesIt) {
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    SetRaw(check_, "CaptionAttr.Flags.HorizontalAlign", 0);
    SetText(check_, "Caption", "pending");  // the outer editor's write, not committed
    // This commit makes "pending" and alignment 0 the state a rollback returns to. The "outer"
    // caption set next stays uncommitted.
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    SetText(check_, "Caption", "outer");
    // OK runs first and writes 2. The Cancel run must then drop only its own click, so the 2 is
    // still there after the loop.
    for (int button : {IDOK, IDCANCEL}) {
        kvtest::DialogPlayer player;
        player.Click(kRight).Click(button);
        player.Start();
        Edit(check_, 0);
        EXPECT_TRUE(player.Finish());
        EXPECT_EQ(TempFolder(), nullptr) << button;
    }
    EXPECT_EQ(Raw(check_, "CaptionAttr.Flags.HorizontalAlign"), 2) << "the inner OK wrote it";
    // One rollback undoes both the "outer" caption and the 2 from the inner OK, which shows that
    // the inner editor committed nothing.
    ASSERT_EQ(PRSROLLBACK(check_), 0);  // the outer editor's Cancel
    EXPECT_EQ(Raw(check_, "CaptionAttr.Flags.HorizontalAlign"), 0);
    EXPECT_EQ(Text(check_, "Caption"), "pending");
    EXPECT_EQ(TempFolder(), nullptr);
}

TEST_F(CaptionEditor, WithoutItsTemporaryFolderTheDialogStillWritesItsValues) {
    // An object of that name is in the way of the temporary folder.
    ASSERT_NE(Make(projectOb_, "$$TmpFolder$$", kPrsClassResource), nullptr);
    kvtest::DialogPlayer player;
    // TempFolder() does find the resource here, but it has no children, so the walk down ends in
    // null.
    player.Do([&](HWND) { EXPECT_EQ(PreviewText(), nullptr); });
    player.Click(kRight).Click(IDOK);
    player.Start();
    EXPECT_EQ(Edit(check_), 1);
    EXPECT_TRUE(player.Finish());
    // Without a preview the clicked value still reaches the object through OK.
    EXPECT_EQ(Raw(check_, "CaptionAttr.Flags.HorizontalAlign"), 2);
}

}  // namespace
