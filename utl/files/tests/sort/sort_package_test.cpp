// The package switch, handles and their owner task, the calling order and the
// version text.
#include <cstdlib>

#include "sort_test_support.h"
#include "win/kernel.h"

namespace sorttest {
namespace {

// A plain TEST, not the fixture, because SortTest's SetUp calls SRTASSIGN and the package would
// already be switched on.
TEST(SortPackageUninitialised, AllocBeforeAssignIsRefused) {
    // A fresh process: the package switch is shared by every task of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code carries both results: 0 only if SRTALLOC is refused before SRTASSIGN
    // and accepted after it. The handle starts out non-null, so finding nullptr afterwards proves
    // that the refused call cleared it.
    EXPECT_EXIT(
        {
            SrtHandle h = reinterpret_cast<SrtHandle>(&h);
            bool refused = SRTALLOC(&h) == kSrtErrHandle && h == nullptr;
            bool thenAccepted = SRTASSIGN("") == kSrtOk && SRTALLOC(&h) == kSrtOk && h && SRTFREE(h) == kSrtOk;
            std::exit(refused && thenAccepted ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

using SortPackageTest = SortTest;

TEST_F(SortPackageTest, AssignTwiceAndIdentify) {
    // SetUp has already assigned the package, so this is the second call, and a null argument is
    // accepted too.
    EXPECT_EQ(SRTASSIGN(nullptr), kSrtOk);
    struct Row {
        uint16_t size;
        const char* text;
    };
    // The size counts the terminating zero, while the result does not. The full text has 20
    // characters: size 21 just holds it, size 20 loses the last letter and returns 19, and size 1
    // leaves room for the terminator alone and returns 0.
    for (Row row : {Row{5, "0.92"}, Row{100, "0.92 NT version Beta"}, Row{21, "0.92 NT version Beta"},
                    Row{20, "0.92 NT version Bet"}, Row{1, ""}}) {
        char buf[100];
        // Filled with 'x' so that no stray zero byte can pass for the terminator.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(SRTIDENTIFY(buf, row.size), static_cast<int16_t>(std::strlen(row.text))) << row.size;
        EXPECT_STREQ(buf, row.text);
    }
    EXPECT_EQ(SRTIDENTIFY(nullptr, 10), 0);
}

TEST_F(SortPackageTest, OpenChecksFlagTaskAndRecordLength) {
    SrtHandle h = Alloc();
    ASSERT_NE(h, nullptr);
    SrtOpenDesc desc{nullptr, 16, 100, CompareKey};
    EXPECT_EQ(SRTOPEN(h, &desc, 1), kSrtErrHandle);
    {
        win::ScopedTask other(2);
        EXPECT_EQ(SRTOPEN(h, &desc, 0), kSrtErrHandle);
    }
    desc.recordLength = 1025;
    EXPECT_EQ(SRTOPEN(h, &desc, 0), kSrtErrRecordLength);
    // The refused opens have left the handle allocated but not open, which is a state error and
    // not a handle error. The same handle still opens below with 1024, the longest record length
    // accepted.
    EXPECT_EQ(SRTWRITE(h, "x", 1), kSrtErrState);
    desc.recordLength = 1024;
    EXPECT_EQ(SRTOPEN(h, &desc, 0), kSrtOk);
    EXPECT_EQ(SRTOPEN(h, nullptr, 0), kSrtErrHandle);
}

TEST_F(SortPackageTest, HandleBelongsToTheTaskThatAllocatedIt) {
    SrtHandle h = nullptr;
    {
        win::ScopedTask task(3);
        ASSERT_EQ(SRTALLOC(&h), kSrtOk);
        handles_.push_back(h);
    }
    SrtOpenDesc desc{nullptr, 8, 100, CompareKey};
    // Back in the test's own task the handle is refused, yet it stays usable for task 3.
    EXPECT_EQ(SRTOPEN(h, &desc, 0), kSrtErrHandle);
    win::ScopedTask task(3);
    EXPECT_EQ(SRTOPEN(h, &desc, 0), kSrtOk);
}

TEST_F(SortPackageTest, CallsOutOfOrderGiveStateError) {
    SrtHandle h = Open(8, CompareKey);
    char buf[8] = {};
    uint16_t n = 0;
    EXPECT_EQ(SRTREWIND(h, 0), kSrtErrState);  // no record written yet
    EXPECT_EQ(SRTREAD(h, buf, sizeof buf, &n), kSrtErrState);
    ASSERT_EQ(SRTWRITE(h, buf, sizeof buf), kSrtOk);
    EXPECT_EQ(SRTREAD(h, buf, sizeof buf, &n), kSrtErrState);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    // Rewinding ends the writing phase: further writes and a second rewind are refused, and
    // neither disturbs the record waiting to be read.
    EXPECT_EQ(SRTWRITE(h, buf, sizeof buf), kSrtErrState);
    EXPECT_EQ(SRTREWIND(h, 0), kSrtErrState);
    EXPECT_EQ(SRTREAD(h, buf, sizeof buf, &n), kSrtOk);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(SRTREAD(h, buf, sizeof buf, &n), kSrtEnd);
    EXPECT_EQ(SRTCLOSE(h), kSrtOk);
    // A closed handle is still allocated, hence the state error; a freed one gives kSrtErrHandle.
    EXPECT_EQ(SRTREAD(h, buf, sizeof buf, &n), kSrtErrState);
}

TEST_F(SortPackageTest, RewindMode9PreparesButCannotBeRead) {
    // Memory holds 256 records of 16 bytes, so 10 stay there and 5000 spill.
    for (size_t count : {10u, 5000u}) {  // in memory, and merged from the file
        SrtHandle h = Open(16, CompareKey);
        WriteAll(h, RandomFixed(count, 16, 7));
        ASSERT_EQ(SRTREWIND(h, kSrtRewindNotReadable), kSrtOk) << count;
        char buf[16];
        // Starts at 1 so that the zero below shows the refused read setting it.
        uint16_t n = 1;
        EXPECT_EQ(SRTREAD(h, buf, sizeof buf, &n), kSrtErrState) << count;
        EXPECT_EQ(n, 0);
    }
}

TEST_F(SortPackageTest, BadAndFreedHandlesAreRefused) {
    char buf[4] = {};
    uint16_t n = 0;
    EXPECT_EQ(SRTWRITE(nullptr, buf, 4), kSrtErrHandle);
    EXPECT_EQ(SRTALLOC(nullptr), kSrtErrHandle);
    SrtHandle h = Alloc();
    // Taken off the list first, or TearDown would free the handle a second time.
    Forget(h);
    EXPECT_EQ(SRTFREE(h), kSrtOk);
    EXPECT_EQ(SRTCLOSE(h), kSrtErrHandle);
    EXPECT_EQ(SRTREWIND(h, 0), kSrtErrHandle);
    EXPECT_EQ(SRTREAD(h, buf, 4, &n), kSrtErrHandle);
    EXPECT_EQ(SRTFREE(h), kSrtErrHandle);
}

TEST_F(SortPackageTest, TemporaryFileLivesFromAllocUntilClose) {
    SrtHandle h = Alloc();
    EXPECT_EQ(TempFiles("srt").size(), 1u);
    SrtOpenDesc desc{nullptr, 16, 100, CompareKey};
    ASSERT_EQ(SRTOPEN(h, &desc, 0), kSrtOk);
    auto records = RandomFixed(20000, 16, 11);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ASSERT_EQ(TempFiles("srt").size(), 1u);
    // The records alone take 320,000 bytes; directory blocks and merge output come on top.
    EXPECT_GT(std::filesystem::file_size(tmp() / TempFiles("srt")[0]), 20000u * 16u);
    ExpectSorted(records, ReadAll(h, 16), CompareKey, false);
    EXPECT_EQ(SRTCLOSE(h), kSrtOk);
    EXPECT_TRUE(TempFiles("srt").empty());
    EXPECT_EQ(SRTCLOSE(h), kSrtOk);

    // A handle that was never opened has its file too, and SRTFREE alone removes it.
    SrtHandle g = Alloc();
    Forget(g);
    EXPECT_EQ(TempFiles("srt").size(), 1u);
    EXPECT_EQ(SRTFREE(g), kSrtOk);
    EXPECT_TRUE(TempFiles("srt").empty());
}

TEST_F(SortPackageTest, ReusedHandleSortsInMemoryButCannotSpill) {
    // A closed sort forgets its temporary file; callers allocate a new handle
    // for each sort that may not fit in memory.
    SrtHandle h = Open(16, CompareKey);
    WriteAll(h, RandomFixed(10, 16, 1));
    // Closing without a rewind drops the ten records; the next sort returns only its own 100.
    ASSERT_EQ(SRTCLOSE(h), kSrtOk);
    SrtOpenDesc desc{nullptr, 16, 100, CompareKey};
    ASSERT_EQ(SRTOPEN(h, &desc, 0), kSrtOk);
    auto small = RandomFixed(100, 16, 2);
    WriteAll(h, small);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ExpectSorted(small, ReadAll(h, 16), CompareKey, false);

    // Opened again without SRTCLOSE, after the last sort was read to its end.
    ASSERT_EQ(SRTOPEN(h, &desc, 0), kSrtOk);
    auto big = RandomFixed(1000, 16, 3);
    SrtStatus rc = kSrtOk;
    // Stops at the first failing write, which is due once the 256 records that fit in memory are
    // exceeded.
    for (const auto& r : big)
        if ((rc = SRTWRITE(h, r.data(), 16)) != kSrtOk) break;
    EXPECT_LT(rc, 0);
    // Rules out a refusal for calling order, so the error comes from the spill.
    EXPECT_NE(rc, kSrtErrState);
    EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
}  // namespace sorttest
