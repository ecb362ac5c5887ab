// Visual Basic form import from hand-written form texts: the tree and values
// each gives (checked through the exports and against a golden text export),
// and the texts that fail.
#include <string>
#include <vector>

#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "text_form.h"
#include "tree_fixture.h"

namespace {

using VbImportTest = TreeTest;

// Each test builds the tree fixture, imports one small form text from the fixture directory with
// PRSLOADVBFORM and checks the names, classes, layouts and property texts of the objects it gives.
// Load carries the checks that the successful cases share: it leaves the form's first child in
// detail_ for the test and compares a full text export with a golden file. A change in the import
// or in the text writer therefore shows up there even when a test's own checks still pass. The
// last test goes round Load, because it needs the return codes and the handed-out pointer of
// imports that fail.
std::string Fixture(const std::string& name) { return std::string(KV_PRS_VBFORMS_DIR) + "/" + name; }

// The call hands back an allocated block, so the text is copied into the string before the block
// is freed. A failure becomes "error" plus the code, which makes the comparison fail with the code
// visible. String values come back in their quoted form, which is why the tests expect
// "'Customers'" and not "Customers".
std::string Text(PrsOb* ob, const char* property) {
    void* text = nullptr;
    int16_t rc = PRSGETPROPERTY(ob, -1, 0, property, 2, &text, 2);
    std::string s = rc < 0 ? "error " + std::to_string(rc) : static_cast<char*>(text);
    if (text) KVFREEMEMORY(&text, 0);
    return s;
}

// Gives "Name:Class" in list order, so comparing the vectors checks order and number as well as
// names. Deleted children are not filtered out here, while the text export leaves them out.
std::vector<std::string> Children(PrsOb* ob) {
    std::vector<std::string> names;
    for (PrsOb* c : ob->children) names.push_back(c->Name() + ":" + (c->classDef ? c->classDef->name : "?"));
    return names;
}

// The search reaches below the direct children: Radio1 is found from the form although it sits
// inside Frame1. The result is null when the call sets nothing.
PrsOb* Child(PrsOb* ob, const char* name) {
    PrsOb* found = nullptr;
    ob->FindChildByName(name, &found, true);
    return found;
}

class VbForm : public VbImportTest {
protected:
    // The imported Form, its Detail Section, and the golden text of the Form.
    PrsOb* Load(const char* file) {
        PrsOb* form = nullptr;
        // EXPECT is used throughout because the ASSERT macros need a function that returns void.
        // The null returned below lets the caller's ASSERT_NE stop the test instead.
        EXPECT_EQ(PRSLOADVBFORM(folder_, Fixture(file).c_str(), &form), 0) << file;
        if (!form) return nullptr;
        detail_ = form->children.empty() ? nullptr : form->children.front();
        EXPECT_NE(detail_, nullptr);
        if (detail_) {
            EXPECT_EQ(detail_->Name(), "Detail");
            int16_t childId = 0;
            EXPECT_EQ(PRSGETPROPERTY(detail_, -1, 0, "ChildId", 0, &childId, sizeof childId), 0);
            EXPECT_EQ(childId, 500);
            EXPECT_EQ(Text(detail_, "Caption"), "'Detail'");
        }
        std::string text;
        EXPECT_EQ(PrsExportText(form, 0x3000, &text), 0);
        std::string golden = std::string("vb_") + file;
        // Swaps the last four characters, so "label.frm" becomes "vb_label.txt". The fixture name
        // must end in a dot and three letters.
        golden.replace(golden.size() - 4, 4, ".txt");
        ExpectGolden(golden, text);
        return form;
    }
    // Borrowed from the imported tree and valid only after Load; null when the form came without
    // children.
    PrsOb* detail_ = nullptr;
};

TEST_F(VbForm, TwoTextsAndAQuery) {
    BuildFixture();
    PrsOb* form = Load("two_texts_and_query.frm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "Customers");
    EXPECT_EQ(Text(form, "Caption"), "'Customers'");
    EXPECT_EQ(form->Layout().Height, 4815);
    EXPECT_EQ(form->Layout().Width, 6690);
    EXPECT_EQ(Children(detail_), (std::vector<std::string>{"Text1:TextBox", "Text2:TextBox", "Qry1:Query"}));
    EXPECT_EQ(Text(Child(form, "Text2"), "Text"), "'none yet'");
    EXPECT_EQ(Child(form, "Text2")->Layout().Top, 600);
    uint32_t mode = 0;
    ASSERT_EQ(PRSGETPROPERTY(Child(form, "Qry1"), -1, 0, "AccessMode", 0, &mode, sizeof mode), 0);
    EXPECT_EQ(mode, 0x481Fu);
    EXPECT_EQ(Text(Child(form, "Qry1"), "Statement"), "'select * from customers'");
}

TEST_F(VbForm, AFrameHoldsItsRadioButton) {
    BuildFixture();
    PrsOb* form = Load("frame_with_radio.frm");
    ASSERT_NE(form, nullptr);
    // The frame must be the Section's only child. A radio button added to the Section as well as
    // to the frame would fail here.
    EXPECT_EQ(Children(detail_), (std::vector<std::string>{"Frame1:Frame"}));
    EXPECT_EQ(Children(Child(form, "Frame1")), (std::vector<std::string>{"Radio1:RadioButton"}));
    EXPECT_EQ(Text(Child(form, "Radio1"), "Caption"), "'Card'");
}

TEST_F(VbForm, ALabelIsStaticText) {
    BuildFixture();
    PrsOb* form = Load("label.frm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Children(detail_), (std::vector<std::string>{"Label1:StaticText"}));
    EXPECT_EQ(Text(Child(form, "Label1"), "Caption"), "'Name:'");
}

TEST_F(VbForm, AnUnknownTypeIsPassedOverUpToTheNextBeginLine) {
    BuildFixture();
    PrsOb* form = Load("unknown_nested.frm");
    ASSERT_NE(form, nullptr);
    // The nested block is the next begin line: it lands in the Section, and
    // the unknown block's end line then ends the Section's block.
    EXPECT_EQ(Children(detail_), (std::vector<std::string>{"Inner:TextBox"}));
}

TEST_F(VbForm, TagsNameTheControlAndGiveItsBindList) {
    BuildFixture();
    PrsOb* form = Load("tags.frm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Children(detail_), (std::vector<std::string>{"Cust:TextBox", "City:TextBox"}));
    EXPECT_EQ(Text(Child(form, "Cust"), "BindList"), "'col=name'");
    EXPECT_EQ(Text(Child(form, "City"), "BindList"), "'col=city'") << "only the last item";
}

TEST_F(VbForm, AlignmentAndAutoSizeAreDroppedAndHeightIsTheLayoutsHeight) {
    BuildFixture();
    PrsOb* form = Load("alignment_autosize_height.frm");
    ASSERT_NE(form, nullptr);
    PrsOb* text = Child(form, "Text1");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Layout().Height, 495);
    EXPECT_EQ(text->Layout().Width, 1815);
    EXPECT_EQ(Text(text, "TextAlign"), "0 - Left") << "Alignment is not TextAlign";
}

TEST_F(VbForm, AccessModesOfQueries) {
    BuildFixture();
    PrsOb* form = Load("access_modes.frm");
    ASSERT_NE(form, nullptr);
    // The position in the array is the query's number: Qry0 expects 0x4818, Qry1 0x481F, and so on
    // up to Qry4.
    const uint32_t kModes[] = {0x4818, 0x481F, 0x4819, 0x5800, 0x4800};
    for (int n = 0; n < 5; ++n) {
        uint32_t mode = 0;
        std::string name = "Qry" + std::to_string(n);
        ASSERT_EQ(PRSGETPROPERTY(Child(form, name.c_str()), -1, 0, "AccessMode", 0, &mode, sizeof mode), 0);
        EXPECT_EQ(mode, kModes[n]) << name;
    }
}

TEST_F(VbForm, TheScaleSizeIsTheDetailSectionsSize) {
    BuildFixture();
    PrsOb* form = Load("scale_size.frm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(detail_->Layout().Height, 4410);
    EXPECT_EQ(detail_->Layout().Width, 6570);
    // The form keeps its own height of 4815 while the Section takes 4410, so the scale size must
    // not overwrite the outer size.
    EXPECT_EQ(form->Layout().Height, 4815);
}

TEST_F(VbForm, CommentsAreCutUnlessTheLineEndsWithADoubleQuote) {
    BuildFixture();
    PrsOb* form = Load("comments.frm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Text(form, "Caption"), "'Orders'");
    PrsOb* text = Child(form, "Text1");
    EXPECT_EQ(text->Layout().Height, 285);
    EXPECT_EQ(text->Layout().Width, 1200);
    // The value is Don't, and the export doubles the inner quote. In Visual Basic that quote would
    // otherwise begin a comment, so this shows that a line ending with a double quote is kept
    // whole.
    EXPECT_EQ(Text(text, "Text"), "'Don''t'");
}

TEST_F(VbImportTest, TextsThatFailAnswerMinusOne) {
    BuildFixture();
    struct Case {
        const char* file;
        // Whether a form pointer comes back in spite of the -1. A stray line is met after the form
        // exists, so that case returns both an error and an object.
        bool handedOut;
    };
    const Case kCases[] = {
        {"no_begin.frm", false},
        {"unknown_form.frm", false},
        {"missing.frm", false},
        {"stray_line.frm", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        // A non-null start value proves that the failing import itself sets the pointer to null;
        // starting from null would hide a call that leaves it untouched.
        PrsOb* form = reinterpret_cast<PrsOb*>(1);
        EXPECT_EQ(PRSLOADVBFORM(folder_, Fixture(c.file).c_str(), &form), -1);
        EXPECT_EQ(form != nullptr, c.handedOut);
    }
    // Counted after the loop, so that anything the failed imports left in the folder does not
    // disturb the check that a null parent adds nothing.
    size_t before = folder_->children.size();
    EXPECT_EQ(PRSLOADVBFORM(nullptr, Fixture("label.frm").c_str(), nullptr), kPrsErrBadObjectCreate);
    EXPECT_EQ(folder_->children.size(), before);
}

}  // namespace
