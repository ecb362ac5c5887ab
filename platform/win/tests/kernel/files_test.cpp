// Temporary files and the file calls over file descriptors, with DOS errors.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "kvtest/env.h"
#include "win/kernel.h"

namespace {

namespace fs = std::filesystem;

// Runs the temporary file calls, the handle calls and OpenFile against a sandbox folder, and
// checks the files on disk as well as the return values. What is on disk is read through
// std::filesystem and the kvtest helpers, so the calls under test do not vouch for themselves. A
// failure shows as HFILE_ERROR, 0 or false, and its reason is read right afterwards from
// LastFileError or, for OpenFile, from nErrCode. The errno table behind these DOS numbers has a
// test of its own at the end, which needs no sandbox.
class FilesTest : public kvtest::SandboxTest {};

TEST_F(FilesTest, TempFileNameCreatesANewEmptyFileEachCall) {
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        char name[win::kMaxPathName];
        UINT number = GetTempFileName(GetTempDrive(0), "srt", 0, name);
        ASSERT_NE(number, 0);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", number);
        // The number returned is the one in the name, as four upper-case hex digits: 0x1A2B with
        // the prefix "srt" gives srt1A2B.TMP.
        EXPECT_EQ(std::string(name), (tmp() / ("srt" + std::string(hex) + ".TMP")).string());
        EXPECT_TRUE(fs::is_regular_file(name));
        EXPECT_EQ(fs::file_size(name), 0u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(TempFiles("srt").size(), 3u);
}

TEST_F(FilesTest, TempFileNameNeverHandsOutATakenName) {
    char name[win::kMaxPathName];
    UINT first = GetTempFileName('C', "idx", 0, name);
    ASSERT_NE(first, 0);
    // Names that someone else holds already, just after the one handed out.
    std::set<UINT> taken;
    // Occupies the three numbers after the first, so a search that simply counts upwards has to
    // step over them.
    for (UINT step = 1; step <= 3; ++step) {
        UINT number = static_cast<UINT>(first + step);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", number);
        kvtest::WriteFile(tmp() / ("idx" + std::string(hex) + ".TMP"), "taken");
        taken.insert(number);
    }
    for (int i = 0; i < 3; ++i) {
        UINT number = GetTempFileName('C', "idx", 0, name);
        ASSERT_NE(number, 0);
        EXPECT_FALSE(taken.count(number)) << number;
        // The occupied files hold five bytes, so an empty file must be a newly made one.
        EXPECT_EQ(fs::file_size(name), 0u);
    }
    for (const auto& file : TempFiles("idx")) {
        // Files with content can only be the occupied ones, and their text must be untouched.
        if (fs::file_size(tmp() / file) != 0) {
            EXPECT_EQ(kvtest::ReadFile(tmp() / file), "taken");
        }
    }
    // One from the first call, three occupied and three from the loop.
    EXPECT_EQ(TempFiles("idx").size(), 7u);
}

TEST_F(FilesTest, TempFileNamePrefixAndUniqueNumber) {
    char name[win::kMaxPathName];
    ASSERT_NE(GetTempFileName(GetTempDrive(0) | TF_FORCEDRIVE, "_ZOVHist", 0, name), 0);
    // Only the first three characters of "_ZOVHist" go into the name.
    EXPECT_TRUE(std::regex_match(fs::path(name).filename().string(), std::regex("_ZO[0-9A-F]{4}\\.TMP")));
    // A number given by the caller names the file and creates nothing.
    EXPECT_EQ(GetTempFileName('C', "dat", 0x1A2B, name), 0x1A2B);
    EXPECT_EQ(std::string(name), (tmp() / "dat1A2B.TMP").string());
    EXPECT_FALSE(fs::exists(name));
    // A shorter prefix is used as it is, and the number is padded to four digits: 7 becomes 0007.
    EXPECT_EQ(GetTempFileName('C', "ab", 7, name), 7);
    EXPECT_EQ(fs::path(name).filename(), "ab0007.TMP");
}

TEST_F(FilesTest, NewTempFileIsMadeAndLeftOpenForReadingAndWriting) {
    char first[win::kMaxPathName], second[win::kMaxPathName];
    HFILE a = win::OpenNewTempFile("dat", first);
    // Opened while the first handle is still open, so the two names must differ although the
    // prefix is the same.
    HFILE b = win::OpenNewTempFile("dat", second);
    ASSERT_NE(a, HFILE_ERROR);
    ASSERT_NE(b, HFILE_ERROR);
    EXPECT_NE(std::string(first), std::string(second));
    EXPECT_TRUE(std::regex_match(first, std::regex(tmp().string() + "/dat[0-9A-F]{4}\\.TMP")));
    EXPECT_EQ(fs::file_size(first), 0u);
    EXPECT_EQ(_lwrite(a, "row", 3), 3u);
    // Writing left the position at 3; without going back to the start the read would find nothing.
    EXPECT_EQ(_llseek(a, 0, 0), 0);
    // One zeroed byte more than is read, so the result ends as a string.
    char back[4] = {};
    EXPECT_EQ(_lread(a, back, 3), 3u);
    EXPECT_STREQ(back, "row");
    _lclose(a);
    _lclose(b);
    EXPECT_EQ(kvtest::ReadFile(first), "row");
    // GetTempFileName goes on from the numbers taken.
    char name[win::kMaxPathName];
    UINT number = GetTempFileName('C', "dat", 0, name);
    ASSERT_NE(number, 0);
    // The two files opened above plus the one just named.
    EXPECT_EQ(TempFiles("dat").size(), 3u);
    // The temporary folder is looked up again on each call, so changing TMPDIR takes effect at
    // once. This stays last because it holds until the end of the test.
    kvtest::ScopedEnv gone("TMPDIR", (tmp() / "missing").string());
    EXPECT_EQ(win::OpenNewTempFile("dat", name), HFILE_ERROR);
    EXPECT_EQ(win::LastFileError(), win::kDosFileNotFound);
}

TEST_F(FilesTest, AReservedTempFileIsMadeUnderItsHandleWhenAsked) {
    char name[win::kMaxPathName];
    // A reservation yields a usable handle and a name, but puts nothing in the folder yet.
    HFILE file = win::ReserveTempFile("dat", name);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_TRUE(std::regex_match(name, std::regex(tmp().string() + "/dat[0-9A-F]{4}\\.TMP")));
    EXPECT_FALSE(fs::exists(name)) << "nothing is made before it is asked for";
    char back[8] = {};
    EXPECT_EQ(_lread(file, back, 3), 0u) << "reads as an empty file";
    EXPECT_NE(_lwrite(file, "row", 3), 3u) << "and takes no bytes";
    // The name buffer is read and may be rewritten by MakeReservedTempFile, so a copy is needed
    // for the comparison.
    const std::string reserved = name;
    ASSERT_TRUE(win::MakeReservedTempFile(file, "dat", name));
    EXPECT_EQ(std::string(name), reserved);
    EXPECT_EQ(fs::file_size(name), 0u);
    // The handle that refused the same bytes a moment ago now takes them; the caller need not
    // switch to another one.
    EXPECT_EQ(_lwrite(file, "row", 3), 3u);
    EXPECT_EQ(_llseek(file, 0, 0), 0);
    EXPECT_EQ(_lread(file, back, 3), 3u);
    EXPECT_STREQ(back, "row");
    _lclose(file);
    EXPECT_EQ(kvtest::ReadFile(name), "row");

    // A name another program took meanwhile: the file gets a new one, and the
    // other file is left alone.
    char second[win::kMaxPathName];
    HFILE other = win::ReserveTempFile("idx", second);
    ASSERT_NE(other, HFILE_ERROR);
    const std::string taken = second;
    // Takes the reserved name between the reservation and the making of the file.
    kvtest::WriteFile(taken, "theirs");
    ASSERT_TRUE(win::MakeReservedTempFile(other, "idx", second));
    // The caller has to use the name in the buffer afterwards, since it can differ from the one
    // reserved.
    EXPECT_NE(std::string(second), taken);
    EXPECT_TRUE(std::regex_match(second, std::regex(tmp().string() + "/idx[0-9A-F]{4}\\.TMP")));
    EXPECT_EQ(kvtest::ReadFile(taken), "theirs");
    EXPECT_EQ(_lwrite(other, "mine", 4), 4u);
    _lclose(other);
    EXPECT_EQ(kvtest::ReadFile(second), "mine");

    // The folder gone: the handle stays reserved and the error is the folder's.
    HFILE late = win::ReserveTempFile("dat", name);
    ASSERT_NE(late, HFILE_ERROR);
    {
        kvtest::ScopedEnv gone("TMPDIR", (tmp() / "missing").string());
        char inMissing[win::kMaxPathName];
        // The name passed in lies in the missing folder too, so neither that name nor a new one
        // under TMPDIR can be created. A separate buffer leaves the reserved name alone.
        std::snprintf(inMissing, sizeof inMissing, "%s", (tmp() / "missing" / "dat0001.TMP").c_str());
        EXPECT_FALSE(win::MakeReservedTempFile(late, "dat", inMissing));
        EXPECT_EQ(win::LastFileError(), win::kDosFileNotFound);
    }
    // After the failed attempt the handle still reads as an empty file, and it still has to be
    // closed.
    EXPECT_EQ(_lread(late, back, 3), 0u);
    _lclose(late);
}

TEST_F(FilesTest, TempFileNameFailsWhenTheFolderIsMissing) {
    kvtest::ScopedEnv gone("TMPDIR", (tmp() / "missing").string());
    char name[win::kMaxPathName];
    // This call returns a file number, not a handle, so failure is 0 and not HFILE_ERROR.
    EXPECT_EQ(GetTempFileName('C', "srt", 0, name), 0);
    EXPECT_EQ(win::LastFileError(), win::kDosFileNotFound);
}

TEST_F(FilesTest, CreateWriteSeekReadClose) {
    std::string path = (tmp() / "data.bin").string();
    HFILE f = _lcreat(path.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "hello world", 11), 11);
    // Moving by 0 from the current position (origin 1) changes nothing and returns the position.
    EXPECT_EQ(_llseek(f, 0, 1), 11);
    EXPECT_EQ(_llseek(f, 6, 0), 6);
    char buf[16] = {};
    // Sixteen bytes are asked for, but only 11 - 6 = 5 are left; a short read is no error.
    EXPECT_EQ(_lread(f, buf, 16), 5);
    EXPECT_STREQ(buf, "world");
    // Origin 2 counts from the end: 11 - 5 = 6.
    EXPECT_EQ(_llseek(f, -5, 2), 6);
    // Writing nothing cuts the file here.
    EXPECT_EQ(_lwrite(f, "", 0), 0);
    // The end is now at 6, which shows that "world" was cut off; the next write appends there,
    // giving 6 + 5 = 11 bytes.
    EXPECT_EQ(_llseek(f, 0, 2), 6);
    EXPECT_EQ(_hwrite(f, "there", 5), 5);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(kvtest::ReadFile(path), "hello there");

    f = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
    ASSERT_NE(f, HFILE_ERROR);
    char all[32] = {};
    EXPECT_EQ(_hread(f, all, sizeof all), 11);
    // The cast is needed because _lwrite returns an unsigned count, while HFILE_ERROR is a
    // negative handle value.
    EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(HFILE_ERROR));  // opened for reading
    EXPECT_EQ(win::LastFileError(), win::kDosInvalidHandle);
    // 7 is none of the three origins 0, 1 and 2.
    EXPECT_EQ(_llseek(f, 0, 7), HFILE_ERROR);
    EXPECT_EQ(_lclose(f), 0);
    // Nothing was opened in between, so the closed handle number cannot belong to another file
    // yet.
    EXPECT_EQ(_lclose(f), HFILE_ERROR);
    EXPECT_EQ(win::LastFileError(), win::kDosInvalidHandle);
}

TEST_F(FilesTest, OpenFailuresGiveDosErrors) {
    std::string missing = (tmp() / "none.txt").string();
    EXPECT_EQ(_lopen(missing.c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(win::LastFileError(), win::kDosFileNotFound);
    std::string noDir = (tmp() / "nodir/x.txt").string();
    EXPECT_EQ(_lcreat(noDir.c_str(), 0), HFILE_ERROR);
    // A missing folder gives "file not found" here, as ENOENT does in the table below; "path not
    // found" belongs to ENOTDIR and overlong names.
    EXPECT_EQ(win::LastFileError(), win::kDosFileNotFound);
    EXPECT_EQ(_lopen(tmp().string().c_str(), OF_READ), HFILE_ERROR);
    EXPECT_EQ(win::LastFileError(), win::kDosAccessDenied);
    // Each task keeps its own last error.
    {
        // A task entered for the first time starts without an error, and leaving the scope brings
        // back the error of the task before.
        win::ScopedTask other(0x0301);
        EXPECT_EQ(win::LastFileError(), win::kDosOk);
    }
    EXPECT_EQ(win::LastFileError(), win::kDosAccessDenied);
}

TEST_F(FilesTest, OpenFileStyles) {
    std::string path = (tmp() / "datsp.dat").string();
    // The same structure goes through all the calls below, because OF_REOPEN takes its path from
    // what the previous call stored.
    OFSTRUCT of{};
    EXPECT_EQ(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, win::kDosFileNotFound);
    // The full path is filled in even when the file is not found.
    EXPECT_EQ(std::string(of.szPathName), path);

    HFILE f = OpenFile(path.c_str(), &of, OF_CREATE | OF_WRITE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 0);
    EXPECT_EQ(_lwrite(f, "abc", 3), 3);
    _lclose(f);

    // OF_EXIST opens the file only to test for it, so there is no handle to close.
    EXPECT_NE(OpenFile(path.c_str(), &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(std::string(of.szPathName), path);
    EXPECT_EQ(OpenFile(tmp().string().c_str(), &of, OF_EXIST), HFILE_ERROR);  // a directory is no file

    // The failed check just above has stored the folder's path, so the reopen tries the folder and
    // fails.
    f = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
    ASSERT_EQ(f, HFILE_ERROR) << "the last call named the folder";
    // Opening by name stores the file's path again, which is what lets the next reopen succeed
    // without a name.
    f = OpenFile(path.c_str(), &of, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    _lclose(f);
    f = OpenFile(nullptr, &of, OF_REOPEN | OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    char buf[4] = {};
    EXPECT_EQ(_lread(f, buf, 3), 3);
    EXPECT_STREQ(buf, "abc");
    _lclose(f);

    // With OF_DELETE a result other than HFILE_ERROR means success; it is not a handle to use or
    // close.
    EXPECT_NE(OpenFile(path.c_str(), &of, OF_DELETE), HFILE_ERROR);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(OpenFile(path.c_str(), &of, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, win::kDosFileNotFound);
}

TEST_F(FilesTest, OpenFileParsesWithoutTouchingAnything) {
    OFSTRUCT of{};
    std::string cwd = fs::current_path().string();
    EXPECT_EQ(OpenFile("sub/../new.dat", &of, OF_PARSE), 0);
    // "sub/.." is resolved in the text of the path, so the folder "sub" need not exist.
    EXPECT_EQ(std::string(of.szPathName), cwd + "/new.dat");
    EXPECT_FALSE(fs::exists(cwd + "/new.dat"));
    EXPECT_EQ(OpenFile("", &of, OF_PARSE), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, win::kDosPathNotFound);
    std::string tooLong(300, 'a');
    // An overlong name is refused, not shortened to fit.
    EXPECT_EQ(OpenFile(tooLong.c_str(), &of, OF_PARSE), HFILE_ERROR);
}

TEST_F(FilesTest, OpenFileFindsABareNameInTheSettingsDirectory) {
    WriteSettingsFile("quvo.ini", "[SETTINGS]\n");
    OFSTRUCT of{};
    EXPECT_NE(OpenFile("quvo.ini", &of, OF_EXIST), HFILE_ERROR);
    // The bare name is found in the folder home() returns, and the structure reports the full
    // path, so callers can see which file was meant.
    EXPECT_EQ(std::string(of.szPathName), (home() / "quvo.ini").string());
}

TEST(DosErrorTest, ErrnoMapsToTheDosNumbers) {
    // Several errno values share one DOS number, four of them "access denied", so the mapping
    // cannot be turned back.
    struct Row {
        int err;
        UINT dos;
    } rows[] = {
        {0, win::kDosOk},
        {ENOENT, win::kDosFileNotFound},
        {ENOTDIR, win::kDosPathNotFound},
        {ENAMETOOLONG, win::kDosPathNotFound},
        {EMFILE, win::kDosTooManyOpenFiles},
        {EACCES, win::kDosAccessDenied},
        {EPERM, win::kDosAccessDenied},
        {EISDIR, win::kDosAccessDenied},
        {EROFS, win::kDosAccessDenied},
        {EBADF, win::kDosInvalidHandle},
        {ENOMEM, win::kDosNotEnoughMemory},
        {EINVAL, win::kDosInvalidAccess},
        {ENOSPC, win::kDosDiskFull},
        {EEXIST, win::kDosFileExists},
        {EIO, win::kDosGeneralFailure},
    };
    // The errno is printed on failure, since the DOS number alone would not tell which row is
    // meant.
    for (const Row& r : rows) EXPECT_EQ(win::DosErrorFromErrno(r.err), r.dos) << r.err;
}

}  // namespace
