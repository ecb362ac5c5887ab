// The object tree: written by the commit walk and read back, found behind
// other data or damage, every damaged copy read without harm, and the tree
// operations and searches as tables over the fixture.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "object_combo.h"
#include "tree_fixture.h"
#include "win/controls.h"
#include "win/user.h"

namespace {

using TreeOpsTest = TreeTest;

// A flat picture of one object. A list of these in pre-order, each with its depth, fixes the form
// of the whole tree, so two trees can be compared as plain vectors. Offsets, flags and change
// marks are left out, so a tree in memory can equal one read from a file.
struct Shape {
    std::string name;
    int16_t classId;
    // The root has 0. Without the depth, a child and a following sibling would give the same list.
    int32_t depth;
    // A copy of the raw value bytes, so the picture stays usable after the object changes or is
    // freed.
    std::vector<uint8_t> data;
};

// Puts the parent ahead of its children, in the order of the children vector. Only children
// already in memory are seen, so a tree read from a file has to be opened at every level first, or
// the list comes out short.
void Collect(PrsOb* o, int32_t depth, std::vector<Shape>* out) {
    out->push_back({o->Name(), o->header.ClassId, depth,
                    std::vector<uint8_t>(o->data.Bytes(), o->data.Bytes() + o->data.Length())});
    for (PrsOb* c : o->children) Collect(c, depth + 1, out);
}

std::vector<Shape> ShapeOf(PrsOb* root) {
    std::vector<Shape> shape;
    Collect(root, 0, &shape);
    return shape;
}

// Lets EXPECT_EQ compare whole vectors of Shape. It must stay in the same namespace as Shape,
// where the comparison inside std::vector finds it by argument lookup.
bool operator==(const Shape& a, const Shape& b) {
    return a.name == b.name && a.classId == b.classId && a.depth == b.depth && a.data == b.data;
}

// Reads every value of every object as its definition reads it.
void ReadEveryValue(PrsOb* o) {
    // An object without a class definition has no list of properties to read by, but its children
    // are still visited below.
    if (o->classDef) {
        int16_t id = 0;
        // The property list ends with a null pointer. A value's id is its index in this list, so
        // id and p must advance together.
        for (const PrsPropertyDef* const* p = o->classDef->properties; *p; ++p, ++id) {
            uint8_t scratch[kPrsInlineLimit];
            const void* v = o->data.LocateValue(id, *p, scratch);
            // Null means there is no value to read for this property.
            if (v) {
                // The volatile sink keeps the compiler from dropping the reads. Each byte of the
                // stored size is really touched, so a size that runs past the data can show up as
                // a crash or in a memory checker.
                volatile uint8_t sink = 0;
                int32_t size = PrsStoredSize(v, *p);
                for (int32_t i = 0; i < size; ++i)
                    sink = static_cast<uint8_t>(sink ^ static_cast<const uint8_t*>(v)[i]);
            }
        }
    }
    for (PrsOb* c : o->children) ReadEveryValue(c);
}

// Checks the written file twice: with WalkRecords, which uses only the record lengths and counts,
// and then through a second handle that reads it as a property set. An error made alike in writing
// and reading would still show in the first check.
TEST_F(TreeOpsTest, TheCommitWalkWritesPreOrderAndTheTreeReadsBack) {
    BuildFixture();
    std::vector<Shape> written = ShapeOf(db_->root);
    std::vector<uint8_t> bytes = WriteTo("fixture.vtp");

    std::vector<FileRecord> records;
    // True only if, at each level, a record's own length plus the blocks of its children equals
    // its BlockLength.
    ASSERT_TRUE(WalkRecords(bytes, 0, 0, &records));
    std::vector<std::string> order;
    for (const FileRecord& r : records) order.push_back(r.header.Name);
    // Res1 was made last in the fixture but comes third here, because it lies under the Project,
    // and the Project precedes Folder1 under the root.
    EXPECT_EQ(order, (std::vector<std::string>{"MasterBlock", "Project", "Res1", "Folder1", "Form1", "Text1", "Check1",
                                               "Frame1", "Text2", "Query1", "Form2", "Button1"}));
    for (const FileRecord& r : records) {
        // The offset stored in each header must be the place where the walk found it. The unary
        // plus hands the macro a copy of the field instead of a reference to it.
        EXPECT_EQ(+r.header.FileOffset, r.offset) << r.header.Name;
        EXPECT_EQ(PrsCheckRecordHeader(&r.header, db_), 0) << r.header.Name;
    }
    const FileRecord& last = records.back();
    PrsRecordHeader end;
    // The root starts at offset 0, so its BlockLength is also the offset just behind the whole
    // tree, where the closing record stands.
    size_t endAt = static_cast<size_t>(records.front().header.BlockLength);
    // The closing record is a bare header and nothing follows it. This has to hold before the
    // memcpy, which would otherwise read past the end of the vector.
    ASSERT_EQ(endAt + kPrsHeaderSize, bytes.size());
    std::memcpy(&end, bytes.data() + endAt, sizeof end);
    EXPECT_STREQ(end.Name, "EndofFile");
    EXPECT_EQ(+end.ClassId, 0x1001);
    (void)last;

    HPRS other = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
    PrsDb* reader = PrsDbFromHandle(other);
    ASSERT_EQ(reader->OpenReadOnly(Path("fixture.vtp").c_str(), kPrsModeRun), 0);
    // All levels are needed here, since ShapeOf does not load anything itself.
    ASSERT_EQ(reader->root->Open(true), 0);
    EXPECT_EQ(ShapeOf(reader->root), ShapeOf(db_->root));
    PrsOb* text = nullptr;
    // Finds Text1 by a name in another case and three levels below the root, so the search ignores
    // case and goes down the tree.
    ASSERT_EQ(reader->root->FindChildByName("text1", &text, true), 0);
    uint8_t scratch[kPrsInlineLimit];
    EXPECT_STREQ(static_cast<const char*>(text->LocateValue("Text", scratch)), "Ann O'Neil");
    PRSFREEHANDLE(other);
    (void)written;
}

// Opens four variants of the file. The reader skips forward to the first header that passes its
// check and takes that record as the root, whichever object it is.
TEST_F(TreeOpsTest, AReadOnlyOpenFindsTheFirstIntactHeader) {
    BuildFixture();
    std::vector<uint8_t> bytes = WriteTo("fixture.vtp");
    std::vector<uint8_t> behind = bytes;
    behind.insert(behind.begin(), 8192, uint8_t{'z'});
    std::vector<uint8_t> damaged = bytes;
    // One changed byte is enough to make the first header fail. The search then goes on to the
    // next record in the file, the Project, which becomes the root.
    damaged[66] = '!';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t result;
        const char* rootName;
    };
    // A null rootName marks the cases where the open fails. A file without a header and an empty
    // file give different codes.
    const Case kCases[] = {
        {"behind 8192 bytes", behind, 0, "MasterBlock"},
        {"a damaged first header", damaged, 0, "Project"},
        {"no intact header", std::vector<uint8_t>(500, 'z'), kPrsErrShortWindow, nullptr},
        {"an empty file", {}, kPrsErrNothingRead, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path("copy.vtp"), c.bytes);
        HPRS other = 0;
        ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
        PrsDb* reader = PrsDbFromHandle(other);
        EXPECT_EQ(reader->OpenReadOnly(Path("copy.vtp").c_str(), kPrsModeRun), c.result);
        if (c.rootName) {
            ASSERT_NE(reader->root, nullptr);
            EXPECT_EQ(reader->root->Name(), c.rootName);
            EXPECT_EQ(reader->root->Open(true), 0);
        }
        // The result is tested first because building a std::string from the null rootName of a
        // failing case would be undefined.
        if (c.result == 0 && std::string(c.rootName) == "MasterBlock") {
            // The 8192 bytes in front must not change what is read, although every stored
            // FileOffset is now that much too small.
            EXPECT_EQ(ShapeOf(reader->root), ShapeOf(db_->root));
        }
        PRSFREEHANDLE(other);
    }
}

// Reads a large set of damaged copies and accepts either a tree or an error for each. What counts
// is that no read crashes or hangs and that the file stays as it was.
TEST_F(TreeOpsTest, EveryDamagedCopyReadsWithoutHarm) {
    BuildFixture();
    std::vector<uint8_t> bytes = WriteTo("fixture.vtp");
    std::vector<FileRecord> records;
    ASSERT_TRUE(WalkRecords(bytes, 0, 0, &records));

    std::vector<std::vector<uint8_t>> copies;
    // Every shorter length from 0 up to one byte less than the full file.
    for (size_t cut = 0; cut < bytes.size(); ++cut) copies.emplace_back(bytes.begin(), bytes.begin() + cut);
    // Byte offsets within a record header. With the 8 values below they give 13 * 8 = 104 copies
    // per record, or 1248 for the 12 records of the fixture.
    const size_t kFields[] = {0, 2, 4, 8, 12, 14, 18, 22, 26, 30, 32, 34, 66};
    const int32_t kValues[] = {0, -1, 1, 69, 71, 0x7FFF, 0x8000, 0x7FFFFFFF};
    for (const FileRecord& r : records) {
        for (size_t field : kFields) {
            for (int32_t v : kValues) {
                std::vector<uint8_t> copy = bytes;
                // Only the low bytes of the value go into a two-byte field on a little-endian
                // machine, so 0x7FFFFFFF is stored as 0xFFFF there, and 0x8000 becomes the lowest
                // signed 16-bit number.
                size_t width = (field == 12 || field == 30 || field == 32) ? 2 : 4;
                std::memcpy(copy.data() + r.offset + field, &v, width);
                copies.push_back(copy);
            }
        }
        // Every byte of the value directory.
        for (int32_t e = 0; e < r.header.ValueCount * kPrsEntrySize; ++e) {
            for (uint8_t v : {uint8_t{0}, uint8_t{1}, uint8_t{0x7F}, uint8_t{0xFF}}) {
                std::vector<uint8_t> copy = bytes;
                // The directory starts right behind the header, with ValueCount entries of
                // kPrsEntrySize bytes each.
                copy[static_cast<size_t>(r.offset + kPrsHeaderSize + e)] = v;
                copies.push_back(copy);
            }
        }
    }
    int32_t trees = 0, failures = 0;
    for (const std::vector<uint8_t>& copy : copies) {
        WriteFileBytes(Path("damaged.vtp"), copy);
        HPRS other = 0;
        ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
        PrsDb* reader = PrsDbFromHandle(other);
        int16_t rc = reader->OpenReadOnly(Path("damaged.vtp").c_str(), kPrsModeRun);
        // The root is opened only after a good open of the file, and rc then holds the first
        // failure of the two steps.
        if (rc == 0) rc = reader->root->Open(true);
        // Asks for a root, not for success: when opening the tree fails halfway, the part already
        // read must be readable too.
        if (reader->root) ReadEveryValue(reader->root);
        if (reader->root) {
            // Walk the file order over whatever was read.
            PrsOb* o = reader->root;
            // The fixture has 12 objects, so the limit is never reached by a sound walk. It stops
            // the test from hanging if damage leads the walk in a circle.
            for (int guard = 0; o && guard < 10000; ++guard) {
                PrsOb* next = nullptr;
                // A negative result is the normal way out as well, since the end of the file order
                // is reported as kPrsEndOfData.
                if (o->NextInFileOrder(&next) < 0) break;
                o = next;
            }
        }
        (rc < 0 ? failures : trees) += 1;
        PRSFREEHANDLE(other);
        // Compared after the handle is freed, so a write made while closing would be noticed too.
        EXPECT_EQ(ReadFileBytes(Path("damaged.vtp")), copy) << "the file is left unchanged";
    }
    // Both outcomes must occur. Otherwise the copies would all have been refused early, or none of
    // the damage would have been noticed.
    EXPECT_GT(trees, 0);
    EXPECT_GT(failures, 0);
}

// Runs name and parent rules as a table over one tree. The rows build on each other, because
// objects made by earlier rows stay and take up names.
TEST_F(TreeOpsTest, NamingRules) {
    BuildFixture();
    // Takes number 1 in Form1 despite its lower case. That is why "TextBox1" is refused inside the
    // Frame and generated names start at TextBox2.
    PrsOb* lower = Make(form1_, "textbox1", kPrsClassTextBox);
    struct Case {
        const char* what;
        PrsOb* parent;
        const char* name;
        uint16_t cls;
        PrsOb* source;
        int16_t result;
        const char* madeName;
    };
    // The two strings mark the limit: 31 characters pass, 32 do not. They must outlive the table,
    // which keeps only their c_str pointers.
    std::string tooLong(32, 'n');
    std::string longest(31, 'n');
    // Keep the order of the rows: the copy takes TextBox2, so the next nameless TextBox gets
    // TextBox3. The copy passes class 0 and gets its class from the source.
    const Case kCases[] = {
        {"a name used elsewhere in the Form", frame_, "TextBox1", kPrsClassTextBox, nullptr, kPrsErrNameExists,
         nullptr},
        {"a copy takes a generated name", frame_, nullptr, 0, lower, 0, "TextBox2"},
        {"no name: the class name and a number", form1_, nullptr, kPrsClassTextBox, nullptr, 0, "TextBox3"},
        {"a property name", form1_, "Caption", kPrsClassTextBox, nullptr, kPrsErrNameIsProperty, nullptr},
        {"32 characters", form1_, tooLong.c_str(), kPrsClassTextBox, nullptr, kPrsErrBadObjectName, nullptr},
        {"31 characters", form1_, longest.c_str(), kPrsClassTextBox, nullptr, 0, longest.c_str()},
        {"an invalid name", form1_, "1st", kPrsClassTextBox, nullptr, kPrsErrBadObjectName, nullptr},
        {"inner blanks pass", form1_, "Last Name", kPrsClassTextBox, nullptr, 0, "Last Name"},
        {"another Form's names do not count", form2_, "Text1", kPrsClassTextBox, nullptr, 0, "Text1"},
        {"a second Project", db_->root, "P2", kPrsClassProject, nullptr, kPrsErrSecondProject, nullptr},
        {"a TextBox under a Folder", folder_, "T9", kPrsClassTextBox, nullptr, kPrsErrBadParentClass, nullptr},
        {"a Form under a Form", form1_, "F9", kPrsClassForm, nullptr, kPrsErrBadParentClass, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PrsOb* made = nullptr;
        EXPECT_EQ(c.parent->CreateChild(c.name, c.cls, nullptr, 0, c.source, &made), c.result);
        if (c.result == 0) {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->Name(), c.madeName);
        } else {
            // A refused creation must leave the result pointer null.
            EXPECT_EQ(made, nullptr);
        }
    }
    int16_t reportsOnly = 2;
    // From here on Folder1 takes Reports but no new Forms. It already holds Form1 and Form2, so
    // the rule is applied when a child is created.
    folder_->StoreValue("FolderType", &reportsOnly);
    PrsOb* made = nullptr;
    EXPECT_EQ(folder_->CreateChild("F3", kPrsClassForm, nullptr, 0, nullptr, &made), kPrsErrFormInReportFolder);
    EXPECT_EQ(folder_->CreateChild("R3", kPrsClassReport, nullptr, 0, nullptr, &made), 0);

    // A Resource under a Project with Folders stands first.
    PrsOb* inner = Make(project_, "Folder2", kPrsClassFolder);
    PrsOb* res = Make(project_, "Res2", kPrsClassResource);
    // The Project already holds Res1 and Folder2, yet Res2, made last, stands ahead of both.
    EXPECT_EQ(project_->children.front(), res);
    EXPECT_NE(project_->children.back(), res);
    (void)inner;
}

// Checks where controls land when no rectangle is given, then the effect of a rectangle. Each way
// of placing starts in a new, empty Form, so that other controls cannot shift the numbers.
TEST_F(TreeOpsTest, PlacementBySequenceAndScatter) {
    BuildFixture();
    PrsOb* form = Make(folder_, "Form3", kPrsClassForm);
    PrsOb* a = Make(form, nullptr, kPrsClassTextBox, kPrsCreateSequence | kPrsCreateSmallSize);
    // In sequence, the second control starts where the first ends: left 0 + width 300 = 300, on
    // the same top.
    PrsOb* b = Make(form, nullptr, kPrsClassTextBox, kPrsCreateSequence | kPrsCreateSmallSize);
    struct Expect {
        PrsOb* object;
        PrsLayoutValue layout;
    };
    PrsOb* form4 = Make(folder_, "Form4", kPrsClassForm);
    PrsOb* c = Make(form4, nullptr, kPrsClassTextBox, kPrsCreateScatter | kPrsCreateSmallSize);
    PrsOb* d = Make(form4, nullptr, kPrsClassTextBox, kPrsCreateScatter | kPrsCreateSmallSize);
    // The reset starts the scatter over at 0, 0, although two controls were scattered before.
    // Without the small-size flag the control has the full 1000 by 300.
    PrsOb* e = Make(form4, nullptr, kPrsClassTextBox, kPrsCreateResetPlacement | kPrsCreateScatter);
    // Scatter moves on by 13013 for each control. For c, 13013 / 4260 = 3 gives the left and the
    // remainder 233 the top; for d, 26026 gives 6 and 466.
    const Expect kExpect[] = {
        {a, {0, 0, 300, 140}},
        {b, {300, 0, 300, 140}},
        // room down 4400 - 140 = 4260, across 8000 - 300 = 7700
        {c, {13013 / 4260 % 7700, 13013 % 4260, 300, 140}},
        {d, {26026 / 4260 % 7700, 26026 % 4260, 300, 140}},
        {e, {0, 0, 1000, 300}},
    };
    for (const Expect& x : kExpect) {
        SCOPED_TRACE(x.object->Name());
        PrsLayoutValue l = x.object->Layout();
        EXPECT_EQ(+l.Left, +x.layout.Left);
        EXPECT_EQ(+l.Top, +x.layout.Top);
        EXPECT_EQ(+l.Width, +x.layout.Width);
        EXPECT_EQ(+l.Height, +x.layout.Height);
    }
    // A rectangle replaces the Layout, or shifts it with 0x0400.
    PrsLayoutValue rect = {10, 20, 30, 40};
    PrsOb* f = nullptr;
    ASSERT_EQ(form->CreateChild(nullptr, kPrsClassTextBox, &rect, 0, nullptr, &f), 0);
    EXPECT_EQ(+f->Layout().Width, 30);
    PrsOb* g = nullptr;
    ASSERT_EQ(form->CreateChild(nullptr, kPrsClassTextBox, &rect, kPrsCreateShift, nullptr, &g), 0);
    // The shift adds the rectangle's 10 to a left of 0. The width stays at 1000, so the
    // rectangle's 30 is not used as a size.
    EXPECT_EQ(+g->Layout().Left, 10);
    EXPECT_EQ(+g->Layout().Width, 1000);
}

// One long sequence in which each step starts from the state the one before left. It runs in
// design mode until the mode is switched near the end.
TEST_F(TreeOpsTest, CloseDeleteMoveOrderAndRollback) {
    BuildFixture();
    // Objects never written keep their children.
    EXPECT_EQ(frame_->Close(), kPrsErrCloseModified);
    ASSERT_EQ(db_->Commit(), 0);
    // A change in a child is enough to keep its parent from closing, since closing would drop the
    // change.
    text2_->MarkModified();
    EXPECT_EQ(frame_->Close(), kPrsErrCloseModified);
    // Takes away the change marks without writing anything, after which the same Close succeeds.
    PrsClearModifiedTree(db_->root);
    EXPECT_EQ(frame_->Close(), 0);
    EXPECT_TRUE(frame_->children.empty());
    EXPECT_FALSE(frame_->flags & kPrsObLoaded);
    ASSERT_EQ(frame_->Open(false), 0);
    // Closing dropped the Frame's children, so the old text2_ pointer is stale and must be fetched
    // again after the Frame is reopened.
    ASSERT_EQ(frame_->FindChildByName("Text2", &text2_, false), 0);

    // Design mode: marked and skipped.
    PrsOb* check = nullptr;
    ASSERT_EQ(form1_->FindChildByName("Check1", &check, false), 0);
    EXPECT_EQ(PRSDELETEOBJECT(check), 0);
    // The object stays in memory with a delete mark, which is what lets Rollback bring it back
    // further down.
    EXPECT_TRUE(PrsObIsLive(check));
    PrsOb* next = nullptr;
    ASSERT_EQ(PRSGETOBJECT(text1_, kPrsNavNextSibling, &next), 0);
    // Check1 lies between Text1 and Frame1, so the step to the next sibling passes over the marked
    // object.
    EXPECT_EQ(next, frame_);
    EXPECT_EQ(PRSOPENOBJECT(check, 0), kPrsErrBadObjectOpen) << "a deleted object is refused";
    EXPECT_EQ(form1_->FindChildByName("Check1", &next, true), kPrsEndOfData);

    // Roll back of one object: the data as it was, the parent as it was.
    ASSERT_EQ(text1_->StoreValue("Caption", "Changed"), 0);
    ASSERT_EQ(PRSSETPARENTOBJECT(text1_, form2_, nullptr, 0), 0);
    EXPECT_EQ(text1_->parentOb, form2_);
    // Button1 and the moved Text1.
    EXPECT_EQ(+form2_->header.ChildCount, 2);
    // A single call undoes both the changed value and the move to the other Form.
    ASSERT_EQ(text1_->Rollback(), 0);
    EXPECT_EQ(text1_->parentOb, form1_);
    uint8_t scratch[kPrsInlineLimit];
    EXPECT_STREQ(static_cast<const char*>(text1_->LocateValue("Caption", scratch)), "Customer name");
    EXPECT_EQ(check->Rollback(), 0);
    EXPECT_FALSE(check->IsDeleted());
    PrsOb* fresh = Make(form1_, "Fresh", kPrsClassTextBox);
    // The object was made after the commit, so there is no earlier state to return to and it is
    // destroyed. Afterwards its pointer may only be used for the liveness check.
    ASSERT_EQ(fresh->Rollback(), 0);
    EXPECT_FALSE(PrsObIsLive(fresh)) << "a new object rolled back is gone";

    // Order among siblings.
    text1_->MoveInSiblings(1);
    EXPECT_EQ(form1_->children.back(), text1_);
    EXPECT_TRUE(form1_->flags & kPrsObOrderChanged);
    // From the last place to the first in one call, past all the other siblings: the argument
    // gives the end to move to, not a number of steps.
    text1_->MoveInSiblings(-1);
    EXPECT_EQ(form1_->children.front(), text1_);

    // Run mode: destroyed at once; the stale pointer is refused by the exports.
    db_->mode = kPrsModeRun;
    // Keeps the address after the object is destroyed. It is only passed to the exports, which
    // must recognise it as stale, and never followed here.
    PrsOb* gone = text2_;
    EXPECT_EQ(PRSDELETEOBJECT(gone), 0);
    EXPECT_FALSE(PrsObIsLive(gone));
    PrsOb* result = nullptr;
    struct Refusal {
        const char* name;
        std::function<int32_t()> call;
        int32_t code;
    };
    // Each export has its own code for a bad object, so the code alone tells which call refused
    // it. The calls are wrapped in lambdas and run only in the loop below.
    const Refusal kRefusals[] = {
        {"PRSOPENOBJECT", [&] { return PRSOPENOBJECT(gone, 0); }, kPrsErrBadObjectOpen},
        {"PRSCLOSEOBJECT", [&] { return PRSCLOSEOBJECT(gone, 0); }, kPrsErrBadObjectClose},
        {"PRSCREATEOBJECT", [&] { return PRSCREATEOBJECT(gone, "X", kPrsClassTextBox, nullptr, 0, nullptr, &result); },
         kPrsErrBadObjectCreate},
        {"PRSDELETEOBJECT", [&] { return PRSDELETEOBJECT(gone); }, kPrsErrBadObjectDelete},
        {"PRSSETPARENTOBJECT", [&] { return PRSSETPARENTOBJECT(gone, form1_, nullptr, 0); }, kPrsErrBadObjectParent},
        {"PRSDEREFHDR", [&] { return PRSDEREFHDR(gone, nullptr, nullptr); }, kPrsErrBadObjectDeref},
        {"PRSSETEVENTHANDLER", [&] { return PRSSETEVENTHANDLER(gone, nullptr, nullptr, 0); }, kPrsErrBadObjectEvents},
        {"PRSSENDCONTROLMESSAGE", [&] { return PRSSENDCONTROLMESSAGE(gone, 1, 0, 0, 0); }, kPrsErrBadObjectMessage},
        {"PRSGETOBJECT", [&] { return PRSGETOBJECT(gone, 0, &result); }, kPrsErrBadObjectGet},
        {"PRSGETNEXTFILEOBJECT", [&] { return PRSGETNEXTFILEOBJECT(gone, &result); }, kPrsErrBadObjectFileOrder},
        {"PRSLOCATEOBJECT", [&] { return PRSLOCATEOBJECT(gone, "x", &result); }, kPrsErrBadObjectLocate},
        {"PRSEXLOCATEOBJECT", [&] { return PRSEXLOCATEOBJECT(gone, "x", &result); }, kPrsErrBadObjectExLocate},
        {"PRSGETCLASSDEF", [&] { return PRSGETCLASSDEF(gone, nullptr); }, kPrsErrBadObjectClassDef},
        {"PRSOPENOBJECT null", [&] { return PRSOPENOBJECT(nullptr, 0); }, kPrsErrBadObjectOpen},
    };
    for (const Refusal& r : kRefusals) EXPECT_EQ(r.call(), r.code) << r.name;
    // This one has no code of its own for a stale object and reports the end of the data, as if
    // there were no properties.
    EXPECT_EQ(PRSENUMPROPERTYDEF(gone, nullptr, "Caption", nullptr, nullptr, 0), kPrsEndOfData);
}

// Covers the ways to get from one object to another: paths, dotted references, single steps and
// the file order, and then the same calls on objects that were not opened.
TEST_F(TreeOpsTest, PathsReferencesNavigationAndFileOrder) {
    BuildFixture();
    struct PathCase {
        PrsOb* start;
        const char* path;
        int16_t result;
        PrsOb* found;
    };
    // A leading slash starts at the root, other paths at the given object. A missing last name
    // gives kPrsEndOfData, a missing name before it kPrsErrPathNotFound. A lone ".." is refused
    // even though Form1 has a parent.
    const PathCase kPaths[] = {
        {form1_, "../Form2", 0, form2_},
        {text2_, "/Project", 0, project_},
        {form1_, "Frame1/Text2", 0, text2_},
        {form1_, "./Text1", 0, text1_},
        {form1_, "Missing", kPrsEndOfData, nullptr},
        {form1_, "a//b", kPrsErrPathEmptyName, nullptr},
        {form1_, "..", kPrsErrNoParentPath, nullptr},
        {db_->root, "../x", kPrsErrNoParentPath, nullptr},
        {form1_, "bad-name", kPrsErrIllegalName, nullptr},
        {form1_, "Missing/Text1", kPrsErrPathNotFound, nullptr},
        {form1_, nullptr, kPrsErrEmptyOrDeleted, nullptr},
    };
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.path ? c.path : "null");
        // Starts as a real object, so the null expected in the failing cases shows that the call
        // clears the result.
        PrsOb* found = text1_;
        EXPECT_EQ(PRSLOCATEOBJECT(c.start, c.path, &found), c.result);
        EXPECT_EQ(found, c.found);
    }
    struct RefCase {
        PrsOb* start;
        const char* reference;
        int16_t result;
        PrsOb* found;
    };
    // The result is the number of characters used up to the property name. In
    // "Form1!Text1.Caption", "Form1!" and "Text1." take 6 each, so 12 is the index of "Caption".
    // If no object matches, the result is 0 and the start object is given back.
    const RefCase kRefs[] = {
        {text2_, "Form1!Text1.Caption", 12, text1_},
        {form2_, "ThisFolder.Caption", 11, folder_},
        {form1_, "Text1", 5, text1_},
        {form1_, "Nothing.Caption", 0, form1_},
        {text2_, "Form1!Frame1.Text2.Caption", 19, text2_},
    };
    for (const RefCase& c : kRefs) {
        SCOPED_TRACE(c.reference);
        PrsOb* found = nullptr;
        EXPECT_EQ(PRSEXLOCATEOBJECT(c.start, c.reference, &found), c.result);
        EXPECT_EQ(found, c.found);
    }
    struct NavCase {
        PrsOb* object;
        int16_t mode;
        int16_t result;
        PrsOb* found;
    };
    PrsOb* last = form1_->children.back();
    // Having nowhere to go is not an error: the result is 0 with a null object. The same holds for
    // the unknown mode 9.
    const NavCase kNav[] = {
        {text1_, kPrsNavFirstSibling, 0, text1_},
        {text1_, kPrsNavLastSibling, 0, last},
        {last, kPrsNavNextSibling, 0, nullptr},
        {text1_, kPrsNavPreviousSibling, 0, nullptr},
        {text2_, kPrsNavParent, 0, frame_},
        {form1_, kPrsNavFirstChild, 0, text1_},
        {db_->root, kPrsNavParent, 0, nullptr},
        {db_->root, kPrsNavFirstSibling, 0, nullptr},
        {text1_, 9, 0, nullptr},
    };
    for (const NavCase& c : kNav) {
        // A marker that is neither null nor an object, so a call that leaves the result untouched
        // fails the comparison. It is never followed.
        PrsOb* found = reinterpret_cast<PrsOb*>(1);
        EXPECT_EQ(PRSGETOBJECT(c.object, c.mode, &found), c.result) << c.object->Name() << " " << c.mode;
        EXPECT_EQ(found, c.found) << c.object->Name() << " " << c.mode;
    }
    // File order ends with -300.
    std::vector<std::string> order;
    // The walk gives the objects after its start, so MasterBlock itself is not in the list.
    PrsOb* o = db_->root;
    int16_t rc = 0;
    while (true) {
        PrsOb* next = nullptr;
        rc = PRSGETNEXTFILEOBJECT(o, &next);
        if (rc < 0) {
            EXPECT_EQ(next, nullptr);
            break;
        }
        order.push_back(next->Name());
        o = next;
    }
    EXPECT_EQ(rc, kPrsEndOfData);
    EXPECT_EQ(order, (std::vector<std::string>{"Project", "Res1", "Folder1", "Form1", "Text1", "Check1", "Frame1",
                                               "Text2", "Query1", "Form2", "Button1"}));

    // An object that was never opened.
    WriteTo("fixture.vtp");
    HPRS other = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
    PrsDb* reader = PrsDbFromHandle(other);
    ASSERT_EQ(reader->OpenReadOnly(Path("fixture.vtp").c_str(), kPrsModeRun), 0);
    PrsOb* unopened = nullptr;
    // Opening the file already makes the root's children known, but not the children below them.
    ASSERT_EQ(PRSGETOBJECT(reader->root, kPrsNavFirstChild, &unopened), 0);
    EXPECT_EQ(unopened->Name(), "Project");
    EXPECT_EQ(PRSGETOBJECT(unopened, kPrsNavFirstChild, &o), kPrsErrNotOpened);
    PrsOb* folder = nullptr;
    // Finding an object by its path does not open it, as the next two calls show.
    ASSERT_EQ(PRSLOCATEOBJECT(reader->root, "Folder1", &folder), 0);
    EXPECT_EQ(PRSGETOBJECT(folder, kPrsNavFirstChild, &o), kPrsErrNotOpened);
    // The next object in file order could be a child of this one, and its children are not loaded,
    // so the walk stops with an error instead of skipping them.
    EXPECT_EQ(PRSGETNEXTFILEOBJECT(folder, &o), kPrsErrNotOpened);
    PRSFREEHANDLE(other);
}

// Checks which objects the list offers, which depends on the object it is filled for, and that
// this object is selected.
TEST_F(TreeOpsTest, TheObjectComboListsNameAndClassInFileOrder) {
    BuildFixture();
    // This Folder must not appear in the list for Folder1 below, while Folder9, made the same way,
    // must.
    Make(db_->root, "$Hidden", kPrsClassFolder);
    Make(db_->root, "Folder9", kPrsClassFolder);
    HWND combo = CreateWindow("COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 200, 200, 0, 0, 0, nullptr);
    ASSERT_NE(combo, 0);
    // Reads the texts back from the window itself. CB_GETLBTEXT takes no buffer size, so text must
    // have room for the longest entry.
    auto entries = [&] {
        std::vector<std::string> out;
        auto n = SendMessage(combo, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char text[80] = "";
            SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    };
    // For a control, the list holds the Project, the Folder and Form above it, and all controls of
    // that Form. Res1, Form2 and Folder9 are left out.
    EXPECT_EQ(PrsFillObjectCombo(combo, 0, text2_), 8);
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"Project (Project)", "Folder1 (Folder)", "Form1 (Form)", "Text1 (TextBox)",
                                        "Check1 (CheckBox)", "Frame1 (Frame)", "Text2 (TextBox)", "Query1 (Query)"}));
    auto selected = SendMessage(combo, CB_GETCURSEL, 0, 0);
    // The item data holds the object's pointer, which leads from a selected line back to the
    // object.
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0), reinterpret_cast<LRESULT>(text2_));

    // For a Folder only the Project and the Folders are listed. The second fill replaces the
    // earlier eight entries instead of adding to them.
    EXPECT_EQ(PrsFillObjectCombo(combo, 0, folder_), 3);
    EXPECT_EQ(entries(), (std::vector<std::string>{"Project (Project)", "Folder1 (Folder)", "Folder9 (Folder)"}));
    // Only classes with a property of the type.
    EXPECT_EQ(PrsFillObjectCombo(combo, kPrsTypeBlob, text1_), 0);
    DestroyWindow(combo);
}

}  // namespace

namespace {

// A class procedure that keeps no state and folds the message and its parameters into the result,
// so the return value alone shows what arrived.
int32_t RecordingProc(PrsRunBlock* block, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    (void)block;
    (void)window;
    return message * 10 + wParam + static_cast<int32_t>(lParam);
}

// The last argument picks the receiver: 1 for the engine, 0 for the control's class procedure.
// While the receiver does not exist, the call returns 0.
TEST_F(TreeOpsTest, ControlMessagesReachTheEngineOrTheClassProcedure) {
    BuildFixture();
    EXPECT_EQ(PRSSENDCONTROLMESSAGE(text1_, 3843, 1, 8001, 1), 0) << "no engine yet";
    EXPECT_EQ(PRSSENDCONTROLMESSAGE(text1_, 3843, 1, 8001, 0), 0) << "no class procedure yet";
    ASSERT_EQ(db_->LoadEngine(), 0);
    // The run blocks are filled by hand before the windows are made from them. The name set for
    // Text1 is the one that shows up in the call log.
    std::strcpy(form1_->runBlock.Name, "Form1");
    form1_->runBlock.Layout = form1_->Layout();
    form1_->runBlock.Visible = 1;
    std::strcpy(text1_->runBlock.Name, "Text1");
    text1_->runBlock.baseClassId = static_cast<int16_t>(kPrsClassTextBox);
    text1_->runBlock.Layout = text1_->Layout();
    ryx::ClearCallLog();
    // The Form comes first, since its run block is passed as the parent of the control.
    ASSERT_EQ(db_->engine->RyxCreateForm(&form1_->runBlock, 0, 0, 0), 0);
    ASSERT_EQ(db_->engine->RyxCreateChildWindow(&text1_->runBlock, &form1_->runBlock), 0);
    EXPECT_EQ(PRSSENDCONTROLMESSAGE(text1_, 3843, 1, 8001, 1), 0);
    EXPECT_EQ(ryx::CallLog().back(), "RyxSendMessage(Text1,3843,1,8001)");
    text1_->runBlock.classProc = RecordingProc;
    // 100 * 10 + 2 + 3 = 1005, so the message and both parameters arrived unchanged.
    EXPECT_EQ(PRSSENDCONTROLMESSAGE(text1_, 100, 2, 3, 0), 1005);
    // The control goes before the Form that is its parent.
    db_->engine->RyxDestroyObject(&text1_->runBlock);
    db_->engine->RyxDestroyObject(&form1_->runBlock);
}

}  // namespace
