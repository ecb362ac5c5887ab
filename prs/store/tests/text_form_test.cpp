// The text form: the export of a project, its import through a build for
// editing (compiled beside it into a binary project), the error log, and
// the fixtures of headerless files, wrong end lines and misspelt classes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "text_form.h"
#include "tree_fixture.h"

namespace {

using TextFormTest = TreeTest;

// Writes sets out as text, builds them again under a second handle and compares the two, while
// other tests feed hand-written text to the importer. Node and Snapshot copy a tree into plain
// values, so trees of different sets can be compared with ==, the order of children included. set_
// stays open beside the reading set, which each test allocates and frees itself. Long values come
// back as allocated memory that the test must release with KVFREEMEMORY. Files lie in the test's
// folder, where the compiled .vtp and the .ERR log take their names from the text.
struct Node {
    std::string name;
    int16_t classId;
    std::vector<uint8_t> data;
    std::vector<Node> children;
    bool operator==(const Node&) const = default;
};

// Opens each object before reading its data and children, then goes down depth first. Of the
// header only the class id is kept, so other header fields cannot make two trees differ.
Node Snapshot(PrsOb* o) {
    o->Open(false);
    Node n{o->Name(), o->header.ClassId, std::vector<uint8_t>(o->data.Bytes(), o->data.Bytes() + o->data.Length()), {}};
    for (PrsOb* c : o->children) n.children.push_back(Snapshot(c));
    return n;
}

// Works on the raw bytes, so the "\r\n" line ends stay visible to the comparisons.
std::string ReadText(const std::string& path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

TEST_F(TextFormTest, AnExportedProjectReadsBackAndExportsTheSame) {
    BuildFixture();
    PrsOb* folder = Make(project_, "Folder2", kPrsClassFolder);
    PrsOb* form = Make(folder, "Form9", kPrsClassForm);
    PrsOb* text = Make(form, "Text9", kPrsClassTextBox);
    // The values differ in kind, since each has to find its way through text: a string, a number,
    // a number set to 0, and a structure with a colour nested in it.
    text->StoreValue("Caption", "Customer name");
    int16_t align = 2;
    text->StoreValue("TextAlign", &align);
    PrsOb* check = Make(form, "Check9", kPrsClassCheckBox);
    int16_t off = 0;
    check->StoreValue("Enabled", &off);
    PrsThreeDValue threeD{};
    // Sets bit 0, bit 3 and both bits from 7 up: 1 + 8 + 384 = 393.
    threeD.head.Flags = 1 | (1 << 3) | (3 << 7);
    threeD.ShadowColor.Color = 0x123456;
    check->StoreValue("ThreeD", &threeD);
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseExportText, reinterpret_cast<intptr_t>(Path("t.txt").c_str())), 0);
    std::string exported = ReadText(Path("t.txt"));
    // The 2 after the class id 8193 is the number of children. The comparison stops there, before
    // the date, which is different on each run.
    EXPECT_EQ(exported.rfind("Orvanta QEL Version 3.0,\r\nBEGIN OBJECT = {Project,Project,8193,2,", 0), 0u)
        << exported.substr(0, 120);
    EXPECT_NE(exported.find(",SHOWHEADER},"), std::string::npos);
    EXPECT_NE(exported.find("Caption='"), std::string::npos);
    Node original = Snapshot(project_);
    // With KV_DUMP_TEXT set, the text goes to stderr, and further down the import log as well, to
    // help with a failing round trip.
    if (std::getenv("KV_DUMP_TEXT")) std::fprintf(stderr, "%s\n", exported.c_str());

    HPRS other = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
    PrsObPtr project = nullptr;
    ASSERT_EQ(PRSBUILD(other, Path("t.txt").c_str(), 0, 0, 0x01, 0, 0, &project), 0);
    ASSERT_NE(project, nullptr);
    if (std::getenv("KV_DUMP_TEXT")) std::fprintf(stderr, "LOG: %s\n", ReadText(Path("t.ERR")).c_str());
    // The original comes from the set that was exported, the other tree from the set built out of
    // the text, so equal snapshots mean that names, classes, data and child order came through.
    EXPECT_EQ(Snapshot(project), original);
    EXPECT_TRUE(std::filesystem::exists(Path("t.vtp"))) << "compiled beside the text";
    EXPECT_FALSE(std::filesystem::exists(Path("t.ERR"))) << "a clean import leaves no log";
    PrsOb* found = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(project, "Folder2/Form9/Text9", &found), 0);

    ASSERT_EQ(PRSCLOSE(other, kPrsCloseExportText, reinterpret_cast<intptr_t>(Path("again.txt").c_str())), 0);
    // This asks for more than equal trees: writing the imported project must give the same text
    // byte for byte, in its order and its notation too.
    EXPECT_EQ(ReadText(Path("again.txt")), exported);
    PRSFREEHANDLE(other);
}

// A set built to run only from a project saved as text reads the text in
// and writes nothing beside it.
TEST_F(TextFormTest, AProjectSavedAsTextIsBuiltToRun) {
    BuildFixture();
    PrsOb* folder = Make(project_, "Folder2", kPrsClassFolder);
    Make(folder, "Form9", kPrsClassForm)->StoreValue("Caption", "Orders");
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseExportText, reinterpret_cast<intptr_t>(Path("r.txt").c_str())), 0);
    HPRS other = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Runner", &other), 0);
    PrsObPtr project = nullptr;
    // Built from the text directly. The value is then read through the public calls, and the
    // checks below show that no r.vtp was written.
    ASSERT_EQ(PRSBUILD(other, Path("r.txt").c_str(), 0, 0, kPrsBuildRunOnly, 0, 0, &project), 0);
    ASSERT_NE(project, nullptr);
    PrsOb* found = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(project, "Folder2/Form9", &found), 0);
    char caption[kPrsNameSize] = "";
    ASSERT_EQ(PRSGETPROPERTY(found, -1, 0, "Caption", 0, caption, sizeof caption), 0);
    EXPECT_STREQ(caption, "Orders");
    EXPECT_FALSE(std::filesystem::exists(Path("r.vtp"))) << "a run writes no project beside the text";
    EXPECT_LT(PRSCLOSE(other, kPrsCloseExportText, reinterpret_cast<intptr_t>(Path("r2.txt").c_str())), 0)
        << "a set built to run stays read-only";
    PRSFREEHANDLE(other);
}

TEST_F(TextFormTest, AnEmptiedNameStaysEmptyThroughTheTextForm) {
    BuildFixture();
    PrsOb* emptied = Make(project_, "Folder2", kPrsClassFolder);
    Make(project_, "Folder3", kPrsClassFolder);
    // Folder2 gets an empty name on purpose, while Folder3 is left alone. The text has to keep the
    // two apart: if an empty name were left out of it, Folder2 would come back with the default
    // "DataBase".
    ASSERT_EQ(PRSSETPROPERTY(emptied, -1, 0, "ConnectionName", 2, ""), 0);
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseExportText, reinterpret_cast<intptr_t>(Path("e.txt").c_str())), 0);
    HPRS other = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
    PrsObPtr project = nullptr;
    ASSERT_EQ(PRSBUILD(other, Path("e.txt").c_str(), 0, 0, 0x01, 0, 0, &project), 0);
    // Starts as "x", so a call that left the buffer untouched could not pass for an empty name.
    char name[kPrsNameSize] = "x";
    PrsOb* found = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(project, "Folder2", &found), 0);
    ASSERT_EQ(PRSGETPROPERTY(found, -1, 0, "ConnectionName", 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    ASSERT_EQ(PRSLOCATEOBJECT(project, "Folder3", &found), 0);
    ASSERT_EQ(PRSGETPROPERTY(found, -1, 0, "ConnectionName", 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "DataBase") << "a name never set keeps its default";
    PRSFREEHANDLE(other);
}

TEST_F(TextFormTest, TheStatementOfFourScannerBlocksSurvives) {
    BuildFixture();
    PrsOb* folder = Make(project_, "Folder2", kPrsClassFolder);
    PrsOb* form = Make(folder, "Form9", kPrsClassForm);
    PrsOb* query = Make(form, "Query9", kPrsClassQuery);
    std::string statement(20000, 'q');
    // Puts characters with a meaning in the text form, such as commas, quotes, line ends and
    // braces, at 225 places. As 89 % 7 is 5, the index runs 0, 5, 3, 1, 6, 4, 2 and then repeats,
    // so each of the seven turns up and at ever new offsets.
    for (size_t i = 0; i < statement.size(); i += 89) statement[i] = ",'\r\n\\{}"[i % 7];
    query->StoreValue("Statement", statement.c_str());
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseExportText, reinterpret_cast<intptr_t>(Path("s.txt").c_str())), 0);
    HPRS other = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
    PrsObPtr project = nullptr;
    ASSERT_EQ(PRSBUILD(other, Path("s.txt").c_str(), 0, 0, 0x01, 0, 0, &project), 0);
    PrsOb* found = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(project, "Folder2/Form9/Query9", &found), 0);
    void* value = nullptr;
    // The statement has no fixed size, so the call is asked for a pointer to memory instead of
    // filling a buffer. The test owns that memory and frees it below.
    ASSERT_EQ(PRSGETPROPERTY(found, -1, 0, "Statement", 1, &value, 2), 0);
    EXPECT_EQ(std::string(static_cast<char*>(value)), statement);
    KVFREEMEMORY(&value, 0);
    PRSFREEHANDLE(other);
}

TEST_F(TextFormTest, AnExportBetweenAChangeAndARollbackLeavesTheCheckpoint) {
    BuildFixture();
    PrsOb* folder = Make(project_, "Folder2", kPrsClassFolder);
    PrsOb* form = Make(folder, "Form8", kPrsClassForm);
    PrsOb* text = Make(form, "Text8", kPrsClassTextBox);
    PrsOb* other = Make(folder, "Form9", kPrsClassForm);
    text->StoreValue("Caption", "Customer name");
    ASSERT_EQ(PRSCOMMIT(project_, 0), 0);
    // These commits fix the state that the rollback further down must bring back; the text in
    // `before` is its picture.
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    // Exports to a file of its own each time and returns the text. It uses EXPECT_EQ because the
    // ASSERT macros return without a value and so cannot stand in a lambda that returns a string.
    auto dump = [&](const char* name) {
        EXPECT_EQ(PRSCLOSE(set_, kPrsCloseExportText, reinterpret_cast<intptr_t>(Path(name).c_str())), 0);
        return ReadText(Path(name));
    };
    std::string before = dump("before.txt");
    // Three kinds of change follow, each not yet committed: a new value, a deleted form and an
    // added form. The export must show them, although a rollback can still undo them.
    ASSERT_EQ(PRSSETPROPERTY(text, -1, 0, "Caption", 2, "Changed"), 0);
    ASSERT_EQ(PRSDELETEOBJECT(other), 0);
    Make(folder, "Form7", kPrsClassForm);
    std::string changed = dump("changed.txt");
    EXPECT_NE(changed.find("Changed"), std::string::npos);
    EXPECT_EQ(changed.find("Form9"), std::string::npos);
    EXPECT_NE(changed.find("Form7"), std::string::npos);
    ASSERT_EQ(PRSROLLBACK(project_), 0);
    // If the export had committed anything, the rollback would return to the changed tree and this
    // text would contain "Changed" and Form7.
    EXPECT_EQ(dump("after.txt"), before);
    // A change kept after an export still reaches the saved file.
    ASSERT_EQ(PRSSETPROPERTY(text, -1, 0, "Caption", 2, "Kept"), 0);
    // The text itself is not needed here, only the effect the export may have on the pending
    // change.
    dump("kept.txt");
    ASSERT_EQ(PRSCOMMIT(project_, 1), 0);
    ASSERT_EQ(PRSCLOSE(set_, 8824, reinterpret_cast<intptr_t>(Path("kept.vtp").c_str())), 0);
    HPRS reader = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &reader), 0);
    PrsObPtr project = nullptr;
    // Read back through a second set, so that the value comes from the file and not from the
    // memory of the set that saved it.
    ASSERT_EQ(PRSBUILD(reader, Path("kept.vtp").c_str(), 0, 0, 0x01, 0, 0, &project), 0);
    PrsOb* found = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(project, "Folder2/Form8/Text8", &found), 0);
    void* caption = nullptr;
    ASSERT_EQ(PRSGETPROPERTY(found, -1, 0, "Caption", 1, &caption, 2), 0);
    EXPECT_STREQ(static_cast<char*>(caption), "Kept");
    KVFREEMEMORY(&caption, 0);
    PRSFREEHANDLE(reader);
}

TEST_F(TextFormTest, FixturesOfTheReader) {
    ASSERT_EQ(db_->CreateNewFile(kPrsModeDesign), 0);
    const std::string head = "Orvanta QEL Version 3.0,\r\n";
    // result is the import's return value and errors the count it reports. check looks at the
    // imported project and is null where there is nothing to look at.
    struct Case {
        const char* name;
        std::string text;
        int16_t result;
        int32_t errors;
        std::function<void(PrsOb*)> check;
    };
    // An import can fail with or without a logged error: the wrong end line and the missing end
    // give -1 and one entry, the missing begin line gives -1 and none. Bad values go the other
    // way: two entries, but the result is 0.
    const Case kCases[] = {
        {"a headerless block with an empty item",
         head + "BEGIN OBJECT = {Project,Project,8193,0,2026-01-01 00:00,NOHEADER},\r\n"
                "{0,0,1000,300},'c:\\\\x',,3,'help',END OBJECT = Project",
         0, 0,
         [](PrsOb* p) {
             // A NOHEADER block gives values by position, without names. The empty item between
             // two commas still takes its place: Description becomes empty, and the 3 after it
             // lands in VersionCount instead of moving up.
             uint8_t scratch[kPrsInlineLimit];
             EXPECT_STREQ(static_cast<const char*>(p->LocateValue("Description", scratch)), "");
             int16_t versions = 0;
             std::memcpy(&versions, p->LocateValue("VersionCount", scratch), 2);
             EXPECT_EQ(versions, 3);
             EXPECT_STREQ(static_cast<const char*>(p->LocateValue("HelpModule", scratch)), "help");
         }},
        {"an end line naming another object",
         head + "BEGIN OBJECT = {Project,Project,8193,1,2026-01-01 00:00,SHOWHEADER},\r\n"
                "  BEGIN OBJECT = {F1,Folder,9217,0,2026-01-01 00:00,SHOWHEADER},\r\n"
                "  END OBJECT = F2,\r\nEND OBJECT = Project",
         -1, 1, nullptr},
        {"a misspelt class name with the right id",
         head + "BEGIN OBJECT = {Project,Project,8193,1,2026-01-01 00:00,SHOWHEADER},\r\n"
                "  BEGIN OBJECT = {F1,Foldr,9217,0,2026-01-01 00:00,SHOWHEADER},\r\n"
                "  Caption='x',\r\n  END OBJECT = F1,\r\nEND OBJECT = Project",
         0, 0,
         [](PrsOb* p) {
             ASSERT_EQ(p->children.size(), 1u);
             // The id 9217 decides the class; the name "Foldr" is passed over without an error.
             EXPECT_EQ(p->children.front()->BaseClass(), kPrsClassFolder);
         }},
        {"bad values are logged and the rest is read",
         head + "BEGIN OBJECT = {Project,Project,8193,0,2026-01-01 00:00,SHOWHEADER},\r\n"
                "VersionCount=abc,Bogus=1,HelpModule='kept',END OBJECT = Project",
         0, 2,
         [](PrsOb* p) {
             uint8_t scratch[kPrsInlineLimit];
             // VersionCount=abc and the unknown name Bogus cost one entry each. HelpModule stands
             // after both, so its value shows that the reader went on.
             EXPECT_STREQ(static_cast<const char*>(p->LocateValue("HelpModule", scratch)), "kept");
         }},
        {"no end", head + "BEGIN OBJECT = {Project,Project,8193,0,2026-01-01 00:00,SHOWHEADER},\r\nHelpModule='x'", -1,
         1, nullptr},
        {"no begin line", head + "Caption='x'", -1, 0, nullptr},
    };
    std::string badValuesLog;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Removes the log of the case before, so that the check for the file below speaks for this
        // case.
        std::filesystem::remove(Path("t.ERR"));
        HPRS other = 0;
        ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
        PrsObPtr project = nullptr;
        // A new project without default bitmaps for each case, so the children counted in a check
        // come from the text.
        ASSERT_EQ(PrsDbFromHandle(other)->Build(nullptr, 0x28, 0, 0, &project), 0);
        // Starts at -1, so that the importer has to write the count even when it is 0.
        int32_t errors = -1;
        EXPECT_EQ(PrsImportText(project, c.text, Path("t.ERR"), &errors), c.result);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(std::filesystem::exists(Path("t.ERR")), c.errors > 0);
        if (c.check) c.check(project);
        // Two errors occur in the bad values case alone. Its log is copied now because the next
        // round deletes the file.
        if (c.errors == 2) badValuesLog = ReadText(Path("t.ERR"));
        PRSFREEHANDLE(other);
    }
    const std::string& log = badValuesLog;
    EXPECT_NE(log.find("\nError - -16739 Object= Project\n       Property= VersionCount ,PropVal= abc"),
              std::string::npos)
        << log;
}

TEST_F(TextFormTest, AFailedImportWithLoggedErrorsAsksOnceAndKeepsWhatWasRead) {
    // The text has two faults of different weight: VersionCount=abc is logged and passed over,
    // while the end line naming Other makes the import fail after F1 was read.
    WriteFileBytes(Path("t.txt"), [] {
        std::string t =
            "Orvanta QEL Version 3.0,\r\nBEGIN OBJECT = {Project,Project,8193,1,2026-01-01 00:00,SHOWHEADER},\r\n"
            "VersionCount=abc,HelpModule='kept',\r\n"
            "  BEGIN OBJECT = {F1,Folder,9217,0,2026-01-01 00:00,SHOWHEADER},\r\n"
            "  END OBJECT = Other,\r\nEND OBJECT = Project";
        return std::vector<uint8_t>(t.begin(), t.end());
    }());
    win::ClearShownBoxes();
    win::ClearAnswers();
    // The answer has to be queued before the build, which shows its message box while it runs.
    // Boxes and answers from earlier tests are cleared first, so the count of one below is exact.
    win::QueueAnswer(IDOK);
    PrsObPtr project = nullptr;
    // The build returns 0 although the import failed, since the box was answered with OK and the
    // part that was read is kept.
    ASSERT_EQ(PRSBUILD(set_, Path("t.txt").c_str(), 0, 0, 0x01, 0, 0, &project), 0);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes().back().caption, "Text Load");
    EXPECT_EQ(win::ShownBoxes().back().text, "Errors found while importing from \r\n" + Path("t.txt") +
                                                 "\r\n Errors are logged in file \r\n" + Path("t.ERR"));
    EXPECT_TRUE(std::filesystem::exists(Path("t.ERR")));
    // The compiled project is written in this case too, beside the log.
    EXPECT_TRUE(std::filesystem::exists(Path("t.vtp")));
    void* help = nullptr;
    ASSERT_EQ(PRSGETPROPERTY(project, -1, 0, "HelpModule", 1, &help, 2), 0);
    EXPECT_STREQ(static_cast<char*>(help), "kept");
    KVFREEMEMORY(&help, 0);
    PrsOb* folder = nullptr;
    EXPECT_EQ(PRSLOCATEOBJECT(project, "F1", &folder), 0) << "what was read stays";
    EXPECT_EQ(PrsNameBeside("my.dir/t.txt", "ERR"), "my.dir/t.ERR");
    // A dot in a folder name is no extension: "my.dir/t" gets ".vtp" appended, while
    // "my.dir/t.txt" above has its ".txt" replaced.
    EXPECT_EQ(PrsNameBeside("my.dir/t", "vtp"), "my.dir/t.vtp");
}

}  // namespace
