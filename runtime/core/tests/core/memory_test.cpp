// The guarded allocator: sizes, guard-error counting, reallocation, failures
// and the memory report.
#include <cstring>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "guarded_memory.h"
#include "kvcommon/textbuf.h"
#include "kvlib/memory.h"

namespace {

// These tests drive the memory exports and the GuardedAlloc and GuardedFree calls beneath them,
// and judge them by the counters of MemStats. The counters are shared by all tests, so most tests
// take a copy first and compare differences. A block carries the tag it was allocated with, and a
// free must name that tag or 0. A free with a wrong tag or a damaged guard is counted but still
// releases the block, while memory the allocator does not know is counted and left alone. The
// report tests fill in the counters by hand where they need an exact text.
constexpr uint16_t kTag = 77;

// A size of 0 together with a text means that the block is sized from the text and its terminator.
struct AllocCase {
    uint16_t size;
    const char* init;
    uint16_t expectedSize;
};

// GoogleTest finds this overload by its argument type; without it a failing case would be printed
// as raw bytes.
void PrintTo(const AllocCase& c, std::ostream* os) { *os << "size " << c.size << (c.init ? " text" : ""); }

class AllocSizes : public ::testing::TestWithParam<AllocCase> {};

TEST_P(AllocSizes, RoundsToFourAndCountsLiveBytes) {
    const AllocCase& c = GetParam();
    // Only differences from this copy are checked, as earlier tests have already moved the
    // counters.
    MemCounters before = MemStats();
    void* p = nullptr;
    ASSERT_EQ(KVALLOCMEMORY(&p, c.init, c.size, kTag), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(KVMEMORYSIZE(p, kTag), c.expectedSize);
    EXPECT_EQ(MemStats().liveBytes - before.liveBytes, c.expectedSize);
    EXPECT_EQ(MemStats().liveBlocks - before.liveBlocks, 1);
    EXPECT_EQ(MemStats().allocations - before.allocations, 1);
    if (c.init && c.size == 0) {
        EXPECT_STREQ(static_cast<char*>(p), c.init);
    }
    EXPECT_EQ(KVFREEMEMORY(&p, kTag), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(MemStats().liveBytes, before.liveBytes);
    EXPECT_EQ(MemStats().errors, before.errors);
}

// Sizes round up to a multiple of four: 5 becomes 8, and the text abcd needs 5 bytes with its
// terminator and also becomes 8. 65532 is the largest multiple of four that 16 bits can hold.
INSTANTIATE_TEST_SUITE_P(Table, AllocSizes,
                         ::testing::Values(AllocCase{1, nullptr, 4}, AllocCase{4, nullptr, 4}, AllocCase{5, nullptr, 8},
                                           AllocCase{0, "abc", 4}, AllocCase{0, "abcd", 8},
                                           AllocCase{1000, nullptr, 1000}, AllocCase{65532, nullptr, 65532}));

TEST(GuardedMemory, SizeZeroWithoutContentLeavesTheVariable) {
    int marker = 0;
    // Pointing at a marker tells an untouched variable from one that was set to null.
    void* p = &marker;
    EXPECT_EQ(KVALLOCMEMORY(&p, nullptr, 0, kTag), 0);
    EXPECT_EQ(p, &marker);
}

TEST(GuardedMemory, SizeThatRoundsToZeroFails) {
    void* p = &p;
    // Rounding 65533 up gives 65536, which is 0 in 16 bits. The call must fail there instead of
    // handing out an empty block, and it sets the variable to null.
    EXPECT_EQ(KVALLOCMEMORY(&p, nullptr, 65533, kTag), -1);
    EXPECT_EQ(p, nullptr);
}

TEST(GuardedMemory, PeakFollowsLiveBytes) {
    void* a = nullptr;
    void* b = nullptr;
    KVALLOCMEMORY(&a, nullptr, 400, kTag);
    KVALLOCMEMORY(&b, nullptr, 400, kTag);
    int32_t peak = MemStats().peakBytes;
    EXPECT_GE(peak, MemStats().liveBytes);
    KVFREEMEMORY(&a, kTag);
    KVFREEMEMORY(&b, kTag);
    // Freeing both blocks lowers the live bytes but must not lower the peak.
    EXPECT_EQ(MemStats().peakBytes, peak);
}

struct GuardCase {
    const char* what;
    uint16_t freeTag;
    bool overwriteEnd;
    // The rise in the error count that the free must cause.
    int32_t errors;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.what; }

class GuardErrors : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardErrors, AreCountedAndTheBlockIsFreed) {
    const GuardCase& c = GetParam();
    void* p = nullptr;
    ASSERT_EQ(KVALLOCMEMORY(&p, nullptr, 10, kTag), 0);
    // The 10 bytes asked for are rounded to 12, so this changes byte 12, the first one behind the
    // data. The XOR alters it whatever value it holds.
    if (c.overwriteEnd) static_cast<char*>(p)[KVMEMORYSIZE(p, kTag)] ^= 0x5A;
    MemCounters before = MemStats();
    // The export returns 0 even when it counts guard errors, so only the counters reveal them;
    // GuardedFree, in contrast, returns -1.
    EXPECT_EQ(KVFREEMEMORY(&p, c.freeTag), 0) << c.what;
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(MemStats().errors - before.errors, c.errors) << c.what;
    EXPECT_EQ(MemStats().liveBlocks, before.liveBlocks - 1) << c.what;
}

// A wrong tag is found twice, in the header and in the trailer, while the overwritten byte damages
// the trailer alone.
INSTANTIATE_TEST_SUITE_P(Table, GuardErrors,
                         ::testing::Values(GuardCase{"right tag", kTag, false, 0},
                                           GuardCase{"tag 0 checks none", 0, false, 0},
                                           GuardCase{"wrong tag: header and trailer", kTag + 1, false, 2},
                                           GuardCase{"one byte past the data", kTag, true, 1}));

TEST(GuardedMemory, GuardedFreeReportsTheErrorOfItsCall) {
    void* p = GuardedAlloc(8, kTag);
    EXPECT_EQ(GuardedFree(p, kTag + 1), -1);
    p = GuardedAlloc(8, kTag);
    // The result is 0 although the total count is no longer zero, so it speaks for this one call.
    EXPECT_EQ(GuardedFree(p, kTag), 0);
}

// Memory that is no block of this allocator is counted and never handed to the
// heap (the sanitizer would report a free of it).
TEST(GuardedMemory, ForeignMemoryIsCountedNotFreed) {
    char local[64] = "not a block";
    auto* heap = new char[64];
    // The pointers lie 16 bytes inside their arrays, so the bytes just before them still belong to
    // the test's own memory.
    for (char* foreign : {local + 16, heap + 16}) {
        MemCounters before = MemStats();
        void* p = foreign;
        EXPECT_EQ(KVFREEMEMORY(&p, 0), 0);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(KVMEMORYSIZE(foreign, 0), 0);
        void* q = foreign;
        EXPECT_EQ(KVREALLOCMEMORY(&q, nullptr, 100, 0), -1);
        EXPECT_EQ(q, foreign);
        // The free, the size query and the reallocation count one error each. The free clears its
        // variable, whereas the failed reallocation leaves its own as it was.
        EXPECT_EQ(MemStats().errors - before.errors, 3);
        EXPECT_EQ(MemStats().liveBlocks, before.liveBlocks);
    }
    EXPECT_STREQ(local, "not a block");
    delete[] heap;
}

TEST(GuardedMemory, ReallocNeverShrinksAndMovesKeepingContentAndTag) {
    void* p = nullptr;
    ASSERT_EQ(KVALLOCMEMORY(&p, "hello", 0, kTag), 0);
    void* same = p;
    // The text hello takes 6 bytes and so a block of 8, which already holds 2. The block stays
    // where it is, and the differing tag 999 is not taken over.
    EXPECT_EQ(KVREALLOCMEMORY(&p, nullptr, 2, 999), 0);
    EXPECT_EQ(p, same);
    EXPECT_EQ(KVMEMORYSIZE(p, kTag), 8);

    MemCounters before = MemStats();
    EXPECT_EQ(KVREALLOCMEMORY(&p, nullptr, 200, 999), 0);
    EXPECT_STREQ(static_cast<char*>(p), "hello");
    EXPECT_EQ(KVMEMORYSIZE(p, kTag), 200);
    EXPECT_EQ(MemStats().errors, before.errors);  // the old tag went along
    EXPECT_EQ(MemStats().liveBlocks, before.liveBlocks);
    // The live bytes grow by the difference of the two sizes, 192, which shows that the old block
    // was given back after the move.
    EXPECT_EQ(MemStats().liveBytes - before.liveBytes, 200 - 8);

    EXPECT_EQ(KVREALLOCMEMORY(&p, "xy", 0, kTag), 0);
    EXPECT_STREQ(static_cast<char*>(p), "xy");
    // Size 0 without content frees an existing block and clears the variable, whereas
    // KVALLOCMEMORY does nothing in that case.
    EXPECT_EQ(KVREALLOCMEMORY(&p, nullptr, 0, kTag), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(MemStats().liveBlocks, before.liveBlocks - 1);
}

TEST(GuardedMemory, ReallocOfNullAllocates) {
    void* p = nullptr;
    EXPECT_EQ(KVREALLOCMEMORY(&p, "abc", 0, kTag), 0);
    EXPECT_STREQ(static_cast<char*>(p), "abc");
    KVFREEMEMORY(&p, kTag);
}

TEST(GuardedMemory, FailedAllocationStoresNullAndLeavesCounters) {
    MemCounters before = MemStats();
    void* p = &p;
    // Exactly one allocation is made to fail. The variable starts out non-null to show that the
    // failure clears it, and the allocation counter must not count the attempt.
    GuardedFailNextAllocations(1);
    EXPECT_EQ(KVALLOCMEMORY(&p, nullptr, 16, kTag), -1);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(MemStats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(MemStats().allocations, before.allocations);
}

// A reallocation that cannot move the block keeps the old block, its content
// and the caller's variable.
TEST(GuardedMemory, FailedReallocationKeepsTheOldBlock) {
    void* p = nullptr;
    ASSERT_EQ(KVALLOCMEMORY(&p, "keep me", 0, kTag), 0);
    void* old = p;
    MemCounters before = MemStats();
    // The failure is set up only now, as it would otherwise hit the allocation of the block that
    // is to be kept.
    GuardedFailNextAllocations(1);
    EXPECT_EQ(KVREALLOCMEMORY(&p, nullptr, 500, kTag), -1);
    EXPECT_EQ(p, old);
    EXPECT_STREQ(static_cast<char*>(p), "keep me");
    EXPECT_EQ(MemStats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(MemStats().errors, before.errors);
    EXPECT_EQ(KVFREEMEMORY(&p, kTag), 0);
}

TEST(GuardedMemory, ReportShowsErrorsOnlyWhenCounted) {
    MemCounters counters{};
    counters.liveBlocks = 3;
    counters.liveBytes = 120;
    counters.freeGlobal = 16777216;
    counters.freeSystemPercent = 90;
    counters.freeGdiPercent = 80;
    counters.freeUserPercent = 70;
    TextBuf clean;
    MemStatsReport(&clean, counters);
    EXPECT_STREQ(clean.c_str(),
                 "Memory and resource usage \n memory refcnt = 3,total allocation = 120\n System Free Space = "
                 "16777216 bytes \n System, GDI, User Free Resources = 90%, 80%, 70% ");
    // Only the error count changes between the two reports, so the added part ",Errors = 2" can
    // come from nothing else.
    counters.errors = 2;
    TextBuf faulty;
    MemStatsReport(&faulty, counters);
    EXPECT_STREQ(faulty.c_str(),
                 "Memory and resource usage \n memory refcnt = 3,total allocation = 120,Errors = 2\n System Free "
                 "Space = 16777216 bytes \n System, GDI, User Free Resources = 90%, 80%, 70% ");
}

TEST(GuardedMemory, ReportCountsAWrongTagFree) {
    void* p = GuardedAlloc(8, kTag);
    GuardedFree(p, kTag + 1);
    TextBuf report;
    TextBufReserve(&report, 400);  // no allocation while the report is written
    MemStatsReport(&report);
    // The report prints the running total, which may include errors from earlier tests, so the
    // expected number is read from the counters.
    std::string expected = ",Errors = " + std::to_string(MemStats().errors) + "\n";
    EXPECT_NE(std::string(report.c_str()).find(expected), std::string::npos);
}

TEST(GuardedMemory, SnapshotFillsResourcesAndZero) {
    MemCounters snap{};
    // A value other than 0 shows that the snapshot writes this field and does not just leave it.
    snap.zero = 42;
    MemStatsSnapshot(&snap);
    EXPECT_EQ(snap.zero, 0);
    EXPECT_GT(snap.freeGlobal, 0);
    EXPECT_EQ(snap.liveBlocks, MemStats().liveBlocks);
}

}  // namespace
