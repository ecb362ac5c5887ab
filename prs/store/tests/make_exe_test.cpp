// Stand-alone programs as PRSMAKEEXE writes them: the template and then the
// work file byte for byte, with mode 0755, the project found behind the
// template by a run-only build, and the name rules.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "tree_fixture.h"

namespace {

using MakeExeTest = TreeTest;

// The build makes the project, the folder and form give the work file some content of its own, and
// PRSMAKEEXE then joins template and work file. The name is given without an extension and the
// result is looked for under orders.exe.
TEST_F(MakeExeTest, TheProgramIsTheTemplateAndThenTheWorkFile) {
    PrsOb* project = nullptr;
    ASSERT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0x20, 0, 0, &project), 0);
    PrsOb* folder = Make(db_->root->FindProject(), "Orders", kPrsClassFolder);
    ASSERT_EQ(PRSSETPROPERTY(folder, -1, 0, "Description", 2, "Orders Program"), 0);
    Make(folder, "Form1", kPrsClassForm);
    ASSERT_EQ(PRSMAKEEXE(set_, Path("orders").c_str()), 0);
    std::vector<uint8_t> program = ReadFileBytes(Path("orders.exe"));
    std::vector<uint8_t> work = ReadFileBytes(db_->workFile->Name());
    std::string script = PrsExeTemplate();
    ASSERT_EQ(script.size(), 8192u);
    // The sizes are asserted before the comparisons because std::equal takes its length from the
    // first range only; a shorter program would be read past its end.
    ASSERT_EQ(program.size(), 8192u + work.size());
    EXPECT_TRUE(std::equal(script.begin(), script.end(), program.begin()));
    EXPECT_TRUE(std::equal(work.begin(), work.end(), program.begin() + 8192));
    EXPECT_EQ(std::count(program.begin(), program.begin() + 8192, 0), 0) << "no NUL, so no record signature";
    // A search backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_NE(script.find("exec \"${KV_ZUBAPP:-zubapp}\" \"$0\""), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(Path("orders.exe").c_str(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // A run-only build finds the project behind the template.
    HPRS reader = 0;
    // A second handle of the same application reads the program, so the set that wrote it stays
    // open beside it.
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &reader), 0);
    PrsOb* found = nullptr;
    ASSERT_EQ(PRSBUILD(reader, Path("orders.exe").c_str(), 0, 0, 0x04, 0, 0, &found), 0);
    PrsDb* other = PrsDbFromHandle(reader);
    EXPECT_EQ(+other->root->header.FileOffset, 8192);
    ASSERT_EQ(PRSOPENOBJECT(found, 0), 0);
    PrsOb* first = nullptr;
    ASSERT_EQ(PRSGETOBJECT(found, 5, &first), 0);
    bool folderFound = false;
    // The walk ends when the call leaves null in o.
    for (PrsOb* o = first; o; PRSGETOBJECT(o, 2, &o))
        if (o->Name() == "Orders") folderFound = true;
    EXPECT_TRUE(folderFound);
    PRSFREEHANDLE(reader);
}

// A folder whose ConnectionName was emptied (a program without a database)
// keeps the empty name in the program; the default does not come back.
TEST_F(MakeExeTest, AnEmptiedConnectionNameReachesTheProgram) {
    // The name is followed through three states: the default, the emptied value in the open tree,
    // and the value read back from the program.
    PrsOb* project = nullptr;
    ASSERT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0x20, 0, 0, &project), 0);
    PrsOb* folder = Make(db_->root->FindProject(), "Orders", kPrsClassFolder);
    char name[kPrsNameSize] = "x";
    ASSERT_EQ(PRSGETPROPERTY(folder, -1, 0, "ConnectionName", 0, name, sizeof name), 0);
    ASSERT_STREQ(name, "DataBase");
    ASSERT_EQ(PRSSETPROPERTY(folder, -1, 0, "ConnectionName", 2, ""), 0);
    ASSERT_EQ(PRSGETPROPERTY(folder, -1, 0, "ConnectionName", 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    ASSERT_EQ(PRSMAKEEXE(set_, Path("orders").c_str()), 0);
    HPRS reader = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &reader), 0);
    PrsOb* found = nullptr;
    ASSERT_EQ(PRSBUILD(reader, Path("orders.exe").c_str(), 0, 0, 0x04, 0, 0, &found), 0);
    ASSERT_EQ(PRSOPENOBJECT(found, 0), 0);
    PrsOb* orders = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(found, "Orders", &orders), 0);
    // The buffer already holds the empty string from the read above. Filling it again makes the
    // last check prove that the call wrote the empty name.
    std::strcpy(name, "x");
    ASSERT_EQ(PRSGETPROPERTY(orders, -1, 0, "ConnectionName", 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    PRSFREEHANDLE(reader);
}

TEST_F(MakeExeTest, NameRules) {
    struct Case {
        const char* given;
        const char* written;
    };
    // Leading blanks go, and only the part behind the last dot of the file name is replaced, so
    // a.b.c gives a.b.exe. A dot in a directory name or at the start of the file name begins no
    // extension.
    const Case kCases[] = {
        {"app", "app.exe"},
        {"proj.vtp", "proj.exe"},
        {"my.dir/proj", "my.dir/proj.exe"},
        {"my.dir/proj.vtp", "my.dir/proj.exe"},
        {"  lead.vtp", "lead.exe"},
        {".hidden", ".hidden.exe"},
        {"a.b.c", "a.b.exe"},
    };
    for (const Case& c : kCases) EXPECT_EQ(PrsExeName(c.given), c.written) << c.given;

    // Without a name: the project's, else the work file's.
    EXPECT_EQ(PRSMAKEEXE(set_, nullptr), kPrsErrNothingToWrite) << "nothing built";
    PrsOb* project = nullptr;
    ASSERT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0x28, 0, 0, &project), 0);
    // An empty name counts as no name. The project has not been saved under a name yet, so the
    // work file decides.
    ASSERT_EQ(PRSMAKEEXE(set_, ""), 0);
    std::filesystem::path work(db_->workFile->Name());
    EXPECT_TRUE(std::filesystem::exists(work.parent_path() / "prstmp.exe")) << "beside the work file";
    std::filesystem::remove(work.parent_path() / "prstmp.exe");
    std::filesystem::create_directory(tmp() / "my.dir");
    // Saving gives the project a path, which the next call without a name uses: my.dir/shop.vtp
    // becomes my.dir/shop.exe. The temporary string lives until the end of the full expression, so
    // its pointer is valid throughout the call.
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseSaveAs, reinterpret_cast<intptr_t>(Path("my.dir/shop.vtp").c_str())), 0);
    ASSERT_EQ(PRSMAKEEXE(set_, nullptr), 0);
    EXPECT_TRUE(std::filesystem::exists(tmp() / "my.dir" / "shop.exe"));
    EXPECT_EQ(PRSMAKEEXE(0, nullptr), kPrsErrBadHandleMakeExe);
}

}  // namespace
