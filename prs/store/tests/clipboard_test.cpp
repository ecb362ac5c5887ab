// The clipboard of property sets: counting before any use, copies pasted
// under generated names, cut and paste between forms, and the clipboard
// shared by the sets of an application.
#include <cstdio>
#include <string>
#include <vector>

#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "tree_fixture.h"

namespace {

using ClipboardTest = TreeTest;

std::vector<std::string> Names(PrsOb* parent) {
    std::vector<std::string> names;
    for (PrsOb* c : parent->children)
        if (!c->IsDeleted()) names.push_back(c->Name());
    return names;
}

std::string Caption(PrsOb* ob) {
    char text[64] = {};
    void* got = nullptr;
    if (PRSGETPROPERTY(ob, -1, 0, "Caption", 2, &got, 2) == 0 && got) {
        std::snprintf(text, sizeof text, "%s", static_cast<char*>(got));
        KVFREEMEMORY(&got, 0);
    }
    return text;
}

TEST_F(ClipboardTest, CopiesPasteUnderNewNamesAndCutsMoveBetweenForms) {
    BuildFixture();
    EXPECT_EQ(PRSEDIT(text1_, kPrsEditCount, nullptr, 0), 0);
    EXPECT_EQ(Dictionary()->clipboard, nullptr) << "counting makes no clipboard";

    PrsOb* box = Make(form2_, "TextBox1", kPrsClassTextBox);
    ASSERT_EQ(PRSEDIT(box, kPrsEditCopy, nullptr, 0), 0);
    EXPECT_EQ(PRSEDIT(box, kPrsEditCount, nullptr, 0), 1);
    ASSERT_EQ(PRSEDIT(form2_, kPrsEditPaste, nullptr, 0), 0);
    ASSERT_EQ(PRSEDIT(form2_, kPrsEditPaste, nullptr, 0), 0);
    EXPECT_EQ(Names(form2_), (std::vector<std::string>{"Button1", "TextBox1", "TextBox2", "TextBox3"}));

    // Cut, emptying the clipboard first, and paste into the other form at a place.
    ASSERT_EQ(PRSEDIT(text1_, kPrsEditCut, nullptr, 0x0001), 0);
    EXPECT_EQ(PRSEDIT(box, kPrsEditCount, nullptr, 0), 1);
    EXPECT_TRUE(text1_->IsDeleted());
    EXPECT_EQ(PRSGETPROPERTY(text1_, -1, 0, "Caption", 2, nullptr, 0), kPrsErrBadObjectGetProperty);
    PrsLayoutValue at{300, 600, 0, 0};
    ASSERT_EQ(PRSEDIT(form2_, kPrsEditPaste, &at, 0x0400), 0);
    PrsOb* pasted = nullptr;
    ASSERT_EQ(form2_->FindChildByName("Text1", &pasted, false), 0);
    EXPECT_EQ(Caption(pasted), "'Customer name'");
    EXPECT_EQ(pasted->Layout().Left, text1_->Layout().Left + 300);

    // Another set of the application sees the same clipboard; delete works
    // on the object itself.
    HPRS other = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Other", &other), 0);
    PrsOb* project = nullptr;
    ASSERT_EQ(PRSBUILD(other, nullptr, 0, 0, 0x28, 0, 0, &project), 0);
    EXPECT_EQ(PRSEDIT(project, kPrsEditCount, nullptr, 0), 1);
    ASSERT_EQ(PRSEDIT(pasted, kPrsEditDelete, nullptr, 0), 0);
    EXPECT_TRUE(pasted->IsDeleted());
    EXPECT_EQ(PRSEDIT(pasted, 8899, nullptr, 0), kPrsErrBadObjectEdit);
    EXPECT_EQ(PRSEDIT(box, 8899, nullptr, 0), kPrsErrUnknownCommand);
    PRSFREEHANDLE(other);
    EXPECT_NE(Dictionary()->clipboard, nullptr) << "the clipboard stays while a set is left";
}

TEST_F(ClipboardTest, CopiesKeepTheLayoutGivenAndTheCountWithFlagOneEmpties) {
    BuildFixture();
    ASSERT_EQ(PRSEDIT(text2_, kPrsEditCopy, nullptr, 0), 0);
    ASSERT_EQ(PRSEDIT(text1_, kPrsEditCount, nullptr, 0), 1);
    // Emptied by the count, then two controls added with places relative to
    // their selection.
    EXPECT_EQ(PRSEDIT(text1_, kPrsEditCount, nullptr, 0x0001), 0);
    PrsLayoutValue first{0, 0, 1200, 300}, second{1440, 720, 600, 450};
    ASSERT_EQ(PRSEDIT(text1_, kPrsEditCopy, &first, 0), 0);
    ASSERT_EQ(PRSEDIT(text2_, kPrsEditCut, &second, 0), 0);
    EXPECT_EQ(PRSEDIT(text1_, kPrsEditCount, nullptr, 0), 2);
    ASSERT_EQ(PRSEDIT(form2_, kPrsEditPaste, nullptr, 0), 0);
    PrsOb* pasted = nullptr;
    ASSERT_EQ(form2_->FindChildByName("Text2", &pasted, false), 0);
    EXPECT_EQ(pasted->Layout().Left, 1440);
    EXPECT_EQ(pasted->Layout().Top, 720);
    EXPECT_EQ(pasted->Layout().Width, 600);
    ASSERT_EQ(form2_->FindChildByName("Text1", &pasted, false), 0);
    EXPECT_EQ(pasted->Layout().Left, 0);
    EXPECT_EQ(pasted->Layout().Height, 300);
    // The originals keep their own layouts.
    EXPECT_NE(text1_->Layout().Width, 0);
}

}  // namespace
