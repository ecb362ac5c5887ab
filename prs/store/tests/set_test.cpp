// Sets as programs build, commit, save and close them: new projects with
// their default bitmaps, saves with and without backup versions, saves that
// fail part-way, commits that replace the work file, and broken files.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "tree_fixture.h"

namespace {

using SetTest = TreeTest;

// Takes a property set through PRSBUILD, PRSCOMMIT and PRSCLOSE and judges the outcome mainly from
// disk: the bytes of the project, its .vt1 and .vt2 backups, and the prstmp files in the work
// directory. The fixture supplies the set set_ and db_, through which some tests set a mode, a
// signature byte or the modified mark directly. Within a test the steps build on each other, so an
// expectation holds for the state that the calls before it left. Byte copies taken along the way
// serve as the reference for later saves.
std::vector<std::string> ChildNames(PrsOb* o) {
    std::vector<std::string> names;
    for (PrsOb* c : o->children) names.push_back(c->Name());
    return names;
}

// The order of a directory listing is not specified, so comparing two results as a whole is sound
// here because the tests expect at most one name. The iterator throws when dir does not exist;
// callers that look after a close depend on PrsWorkDirectory to return a folder that is there.
std::vector<std::string> WorkFiles(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind("prstmp", 0) == 0) names.push_back(e.path().filename().string());
    return names;
}

TEST_F(SetTest, ANewProjectHasItsProjectAndTheDefaultBitmaps) {
    PrsOb* project = nullptr;
    // Without a file name, 0x20 makes a new project. The second half adds 0x08, and the project
    // then comes without the three bitmaps.
    ASSERT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0x20, 0, 0, &project), 0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Name(), "Project");
    project->Open(false);
    EXPECT_EQ(ChildNames(project), (std::vector<std::string>{"BlankBitMap", "NoBitMap", "YESBitMap"}))
        << "Resources go to the head of the list";
    char name[win::kMaxPathName];
    // The command fills the buffer and also tells by its result whether there are unsaved changes:
    // kPrsCancelled here, where bitmaps were added, and 0 below for the bare project.
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseWorkFileName, reinterpret_cast<intptr_t>(name)), kPrsCancelled);
    EXPECT_EQ(std::filesystem::path(name).filename().string().rfind("prstmp.", 0), 0u);

    ASSERT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0x28, 0, 0, &project), 0);
    project->Open(false);
    EXPECT_TRUE(project->children.empty());
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseWorkFileName, reinterpret_cast<intptr_t>(name)), 0);
    // Neither a file name nor 0x20 is given, so there is nothing to build. project still points to
    // the object of the previous build; the check after this shows that a failed build resets it.
    EXPECT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0, 0, 0, &project), kPrsErrNoFileName);
    EXPECT_EQ(project, nullptr);
}

TEST_F(SetTest, CommitsReplaceTheWorkFileAndRunModeCommitsNothing) {
    PrsOb* project = nullptr;
    ASSERT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0x28, 0, 0, &project), 0);
    std::vector<std::string> before = WorkFiles(PrsWorkDirectory());
    ASSERT_EQ(before.size(), 1u);
    Make(db_->root, "Folder1", kPrsClassFolder);
    ASSERT_EQ(PRSCOMMIT(project, 0), 0);
    std::vector<std::string> after = WorkFiles(PrsWorkDirectory());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after, before) << "a new work file, the old one deleted";
    std::vector<FileRecord> records;
    ASSERT_TRUE(WalkRecords(ReadFileBytes(db_->workFile->Name()), 0, 0, &records));
    // Three records are expected for a project built without bitmaps to which one folder was
    // added.
    EXPECT_EQ(records.size(), 3u);

    // In run mode the commit still returns 0, but the new folder leads to no new work file: the
    // name is the one the previous commit left.
    db_->mode = kPrsModeRun;
    Make(db_->root, "Folder2", kPrsClassFolder);
    ASSERT_EQ(PRSCOMMIT(project, 0), 0);
    EXPECT_EQ(WorkFiles(PrsWorkDirectory()), after);
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseClose, 0), 0);
    EXPECT_EQ(db_->root, nullptr);
    EXPECT_TRUE(WorkFiles(PrsWorkDirectory()).empty());
}

TEST_F(SetTest, SavingKeepsBackupsOnlyForArchiveProjects) {
    BuildFixture();
    ASSERT_EQ(db_->Commit(), 0);
    const std::string a = Path("a.vtp");
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseSaveAs, reinterpret_cast<intptr_t>(a.c_str())), 0);
    // The bytes before the next save. They must differ afterwards, or the missing backups would
    // prove nothing, since nothing would have been saved.
    std::vector<uint8_t> first = ReadFileBytes(a);
    ASSERT_FALSE(first.empty());

    // "BJX": a save overwrites the project and makes no backup.
    PrsOb* project = nullptr;
    ASSERT_EQ(PRSBUILD(set_, a.c_str(), 0, 0, 0x01, 0, 0, &project), 0);
    Make(db_->root, "Folder2", kPrsClassFolder);
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseSave, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("a.vt1")));
    EXPECT_FALSE(std::filesystem::exists(Path("a.vt2")));
    std::vector<uint8_t> second = ReadFileBytes(a);
    EXPECT_NE(second, first);
    // No a.vtp.save may remain beside the project, neither after a save that worked nor after the
    // one that fails in the next test.
    EXPECT_FALSE(std::filesystem::exists(a + ".save"));

    // "BJA" with VersionCount 2: a.vt2 -> a.vt1, a.vtp -> a.vt2, a.vt1 deleted.
    ASSERT_EQ(PRSENABLEARCHIVE(set_, a.c_str()), 0);
    // Read again after archiving is enabled, because these bytes and not those in `second` are
    // what a.vt2 must hold after the next save.
    std::vector<uint8_t> archived = ReadFileBytes(a);
    // Short contents make the shift visible: "two" has to move from a.vt2 to a.vt1, and "one" has
    // to disappear.
    WriteFileBytes(Path("a.vt1"), {'o', 'n', 'e'});
    WriteFileBytes(Path("a.vt2"), {'t', 'w', 'o'});
    ASSERT_EQ(PRSBUILD(set_, a.c_str(), 0, 0, 0x01, 0, 0, &project), 0);
    EXPECT_EQ(db_->VersionCount(), 2);
    Make(db_->root, "Folder3", kPrsClassFolder);
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseSave, 0), 0);
    EXPECT_EQ(ReadFileBytes(Path("a.vt1")), (std::vector<uint8_t>{'t', 'w', 'o'}));
    EXPECT_EQ(ReadFileBytes(Path("a.vt2")), archived);
    std::vector<uint8_t> third = ReadFileBytes(a);
    EXPECT_EQ(third[2], 'A') << "the archive signature is kept";
    // VersionCount is 2, so the shift ends at a.vt2 and no third backup appears.
    EXPECT_FALSE(std::filesystem::exists(Path("a.vt3")));

    // The second save of the set overwrites only a.vtp.
    Make(db_->root, "Folder4", kPrsClassFolder);
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseSave, 0), 0);
    // Had the backups been shifted again, a.vt1 would now hold `archived` and a.vt2 would hold
    // `third`. Both are unchanged, so the state before the first save of the set is still there to
    // go back to.
    EXPECT_EQ(ReadFileBytes(Path("a.vt1")), (std::vector<uint8_t>{'t', 'w', 'o'}));
    EXPECT_EQ(ReadFileBytes(Path("a.vt2")), archived);
    EXPECT_NE(ReadFileBytes(a), third);

    // It reads back with everything that was saved.
    ASSERT_EQ(PRSBUILD(set_, a.c_str(), 0, 0, 0x04, 0, 0, &project), 0);
    PrsOb* folder4 = nullptr;
    EXPECT_EQ(PRSLOCATEOBJECT(db_->root, "/Folder4", &folder4), 0);
    EXPECT_NE(folder4, nullptr);
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseSave, 0), kPrsErrSaveParameter) << "a run-only set is not writable";
}

TEST_F(SetTest, ASaveThatFailsPartWayLeavesTheProjectAndItsBackups) {
    BuildFixture();
    // The 200 controls make the saved project larger than the 4096 bytes allowed below, so that
    // writing it breaks off in the middle.
    for (int i = 0; i < 200; ++i) Make(form2_, nullptr, kPrsClassStaticText);
    // Committed while files may still grow, so that this write is not the one the limit stops.
    ASSERT_EQ(db_->Commit(), 0);
    const std::string a = Path("a.vtp");
    WriteFileBytes(a, {'o', 'l', 'd'});
    WriteFileBytes(Path("a.vt1"), {'b', '1'});
    WriteFileBytes(Path("a.vt2"), {'b', '2'});
    // Set by hand in place of a build from a.vtp, whose three bytes are no project: the set now
    // takes that file as its own, carries the archive signature and counts as changed.
    db_->projectName = a;
    db_->root->header.Signature[2] = 'A';
    db_->modified = kPrsModified;

    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, and SaveTo has to deal with it.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, since a process may raise that again up to its hard limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int16_t rc = db_->SaveTo(nullptr, "Saved", 2);
    // The limit holds for the whole process, so it is lifted before the expectations, which may
    // themselves have output to write.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);

    EXPECT_LT(rc, 0);
    EXPECT_EQ(ReadFileBytes(a), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ReadFileBytes(Path("a.vt1")), (std::vector<uint8_t>{'b', '1'}));
    EXPECT_EQ(ReadFileBytes(Path("a.vt2")), (std::vector<uint8_t>{'b', '2'}));
    EXPECT_FALSE(std::filesystem::exists(a + ".save"));
    // The set must still count as changed, because the work was not saved.
    EXPECT_EQ(db_->modified, kPrsModified);
    EXPECT_EQ(db_->backupsMade, 0);
}

TEST_F(SetTest, BrokenProjectsFailWithTheirCodesAndStayAsTheyWere) {
    BuildFixture();
    std::vector<uint8_t> good = WriteTo("good.vtp");
    std::vector<uint8_t> badHeader = good;
    // Each damaged copy starts from the good bytes and has a single fault, so the code it yields
    // can be put down to that fault.
    badHeader[66] = 'Q';
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> badLength = good;
    int32_t huge = 40000;
    // The number goes four bytes past the end of the header, into the length of the first record.
    // memcpy is used because an offset into a byte vector need not be aligned for an int32_t.
    std::memcpy(badLength.data() + kPrsHeaderSize + 4, &huge, sizeof huge);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t code;
    };
    const Case kCases[] = {
        {"a damaged header", badHeader, kPrsErrCheckTrailer},
        {"a cut-off tail", cut, kPrsErrShortWindow},
        {"a bad record length", badLength, kPrsErrRecordLength},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path("broken.vtp"), c.bytes);
        HPRS other = 0;
        // A handle of its own for each case keeps set_ and its work file out of the failed build.
        // It is freed at the end of the round, so the count after the loop would show a work file
        // that a failure left behind.
        ASSERT_EQ(PRSALLOCHANDLE(app_, "Broken", &other), 0);
        PrsObPtr project = nullptr;
        EXPECT_EQ(PRSBUILD(other, Path("broken.vtp").c_str(), 0, 0, 0x01, 0, 0, &project), c.code);
        EXPECT_EQ(project, nullptr);
        // The build must not repair or rewrite a file it cannot read.
        EXPECT_EQ(ReadFileBytes(Path("broken.vtp")), c.bytes);
        PRSFREEHANDLE(other);
    }
    std::vector<std::string> left = WorkFiles(PrsWorkDirectory());
    EXPECT_EQ(left.size(), 1u) << "only the fixture's own work file remains";
}

TEST_F(SetTest, CloseCommands) {
    BuildFixture();
    EXPECT_EQ(PRSCLOSE(set_, 9999, 0), kPrsErrUnknownCommand);
    // Save-as needs a file name and is refused without one, while the plain save below is refused
    // because it is given one.
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseSaveAs, 0), kPrsErrSaveAsParameter);
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseSave, reinterpret_cast<intptr_t>("x")), kPrsErrSaveParameter);
    char name[win::kMaxPathName];
    // The same command is asked before and after kPrsCloseClearModified: the result changes from
    // kPrsCancelled to 0, so it follows the modified mark of the set.
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseWorkFileName, reinterpret_cast<intptr_t>(name)), kPrsCancelled);
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseClearModified, 0), 0);
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseWorkFileName, reinterpret_cast<intptr_t>(name)), 0);
    // Clearing the mark of the set does not make its objects written. form1_ refuses to close
    // until then, which is why the commit comes before the close of the set.
    EXPECT_EQ(form1_->Close(), kPrsErrCloseModified) << "new objects keep their children until written";
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseCommit, 0), 0);
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseClose, 0), 0);
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseSave, 0), 0) << "without a root the commands do nothing";
    EXPECT_EQ(PRSCLOSE(0, kPrsCloseClose, 0), kPrsErrBadHandleClose);
}

}  // namespace

namespace {

// The work folders of processes below the temporary folder.
std::vector<std::string> WorkFolders(const std::filesystem::path& base) {
    // Gives full paths, where WorkFiles gives bare names, so a result can be passed on to
    // WorkFiles or rename, or compared with PrsWorkDirectory.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(base))
        if (e.path().filename().string().rfind("kvprs-", 0) == 0) names.push_back(e.path().string());
    return names;
}

TEST_F(SetTest, WorkFilesLiveInAPrivateFolderOfTheTemporaryFolder) {
    // The user works in a folder of their own; nothing of the store goes there.
    kvtest::TempDir work("work");
    // The current folder belongs to the whole process, so the test sets it to tmp() again at its
    // end.
    std::filesystem::current_path(work.path());
    PrsOb* project = nullptr;
    ASSERT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0x20, 0, 0, &project), 0);
    char name[win::kMaxPathName];
    EXPECT_EQ(PRSCLOSE(set_, kPrsCloseWorkFileName, reinterpret_cast<intptr_t>(name)), kPrsCancelled);
    std::filesystem::path file(name);
    // The file lies two levels down: for process 4711 it is tmp()/kvprs-4711-.../prstmp.... The
    // process number in the folder name is what later finds the folder of the killed child.
    EXPECT_EQ(file.parent_path().parent_path(), tmp());
    EXPECT_EQ(file.parent_path().filename().string().rfind("kvprs-" + std::to_string(getpid()) + "-", 0), 0u);
    // Exactly the three rights of the owner, so neither the group nor others can list or open the
    // folder.
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    ASSERT_EQ(PRSCOMMIT(project, 0), 0);
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseClose, 0), 0);
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
    EXPECT_TRUE(WorkFolders(tmp()).empty()) << "the folder goes with the last work file";

    // A failed build leaves nothing either.
    WriteFileBytes((work / "bad.vtp").string(), std::vector<uint8_t>(100, 'x'));
    // The relative name is looked up in the current folder, which is `work`.
    EXPECT_LT(PRSBUILD(set_, "bad.vtp", 0, 0, 0x01, 0, 0, &project), 0);
    EXPECT_TRUE(WorkFiles(PrsWorkDirectory()).empty());
    // Removed so that the emptiness check after the fork speaks for the child alone.
    std::filesystem::remove(work / "bad.vtp");

    // A session killed with its set open leaves its work file in its own
    // folder of the temporary folder; the next session that makes its folder
    // removes it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrsOb* p = nullptr;
        PRSBUILD(set_, nullptr, 0, 0, 0x20, 0, 0, &p);
        // SIGKILL cannot be caught, so no destructor or exit handler runs and the work file stays.
        // The _exit is reached only if raise returns, and it keeps the child from going on with
        // the tests of its parent.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    // Waiting also reaps the child, so its number no longer stands for a process when the folders
    // are swept.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
    std::string killed;
    for (const std::string& f : WorkFolders(tmp()))
        if (f.find("kvprs-" + std::to_string(child) + "-") != std::string::npos) killed = f;
    ASSERT_FALSE(killed.empty());
    EXPECT_EQ(WorkFiles(killed).size(), 1u);
    // Another temporary folder: this process makes a new folder and sweeps.
    std::filesystem::create_directory(tmp() / "next");
    // Moved under its old name, because the process number in the name shows whose folder it was.
    std::filesystem::rename(killed, tmp() / "next" / std::filesystem::path(killed).filename());
    setenv("TMPDIR", (tmp() / "next").c_str(), 1);
    std::string mine = PrsWorkDirectory();
    EXPECT_EQ(std::filesystem::path(mine).parent_path(), tmp() / "next");
    // The folder of this process is the sole one left, so the one moved here from the killed child
    // was swept.
    EXPECT_EQ(WorkFolders(tmp() / "next"), std::vector<std::string>{mine});
    setenv("TMPDIR", tmp().c_str(), 1);
    std::filesystem::current_path(tmp());
}

}  // namespace
