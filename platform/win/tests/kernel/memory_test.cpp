// Global and local memory behind 16-bit handles.
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "win/kernel.h"

namespace {

// The tests drive the allocator behind the Global and Local calls through allocation, locking,
// resizing and freeing, and check after each step what the handle reports. A handle outlives its
// memory: a discarded block has size 0 and locks to null, yet it can still be resized or freed.
// Pointers come from a lock and are fetched again after a resize, since the block may have moved.
// The constant is the largest size the tests expect to succeed, 16777216 - 65536 = 16711680 bytes,
// and one byte more must fail.
constexpr DWORD kMaxGlobal = 16u * 1024 * 1024 - 64u * 1024;

bool AllBytes(const void* p, size_t from, size_t to, uint8_t value) {
    auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = from; i < to; ++i)
        if (b[i] != value) return false;
    return true;
}

// The zeroed column is checked only where the flags ask for zero-fill; elsewhere the content is
// left open.
TEST(GlobalMemoryTest, AllocationsByFlags) {
    struct Row {
        UINT flags;
        DWORD size;
        bool ok;
        bool zeroed;
    } rows[] = {
        {GHND, 100, true, true},
        {GPTR, 100, true, true},
        {GMEM_MOVEABLE, 100, true, false},
        {GMEM_FIXED, 1, true, false},
        {GHND, kMaxGlobal, true, true},
        {GHND, kMaxGlobal + 1, false, false},
        {GMEM_FIXED, 0xFFFFFFFFu, false, false},
    };
    for (const Row& r : rows) {
        HGLOBAL h = GlobalAlloc(r.flags, r.size);
        EXPECT_EQ(h != 0, r.ok) << r.flags << " " << r.size;
        // A refused row ends here, because there is no handle to size, lock or free.
        if (!h) continue;
        EXPECT_EQ(GlobalSize(h), r.size);
        void* p = GlobalLock(h);
        ASSERT_NE(p, nullptr);
        if (r.zeroed) {
            EXPECT_TRUE(AllBytes(p, 0, r.size, 0));
        }
        GlobalUnlock(h);
        // GlobalFree answers 0 on success and the handle itself on failure.
        EXPECT_EQ(GlobalFree(h), 0);
    }
}

TEST(GlobalMemoryTest, LockCountsOfMoveableBlocks) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_NE(h, 0);
    void* p = GlobalLock(h);
    EXPECT_EQ(GlobalLock(h), p);
    // The lock count sits in the low bits of the flags word, so it has to be masked out before
    // comparing.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2);
    // Unlocking answers whether the block is still locked: 2 to 1 gives true, 1 to 0 gives false.
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0);
    EXPECT_FALSE(GlobalUnlock(h));  // never below zero
    GlobalFree(h);

    HGLOBAL fixed = GlobalAlloc(GPTR, 16);
    // Fixed blocks keep no count, so a lock leaves it at 0 and the unlock answers false straight
    // away.
    GlobalLock(fixed);
    EXPECT_EQ(GlobalFlags(fixed) & GMEM_LOCKCOUNT, 0);
    EXPECT_FALSE(GlobalUnlock(fixed));
    GlobalFree(fixed);
}

TEST(GlobalMemoryTest, ReAllocKeepsTheContent) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(GlobalLock(h), "ABCDEFGH", 8);
    GlobalUnlock(h);
    // Growing with zero-fill clears only the new part.
    ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 100000u);
    // Locked anew, because growing from 8 to 100000 bytes may have moved the block.
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "ABCDEFGH", 8), 0);
    EXPECT_TRUE(AllBytes(p, 8, 100000, 0));
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 4, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 4u);
    EXPECT_EQ(std::memcmp(GlobalLock(h), "ABCD", 4), 0);
    GlobalUnlock(h);
    // A failed resize returns 0 and leaves the old block intact, still 4 bytes long.
    EXPECT_EQ(GlobalReAlloc(h, kMaxGlobal + 1, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalSize(h), 4u);
    // GMEM_MODIFY changes the flags only.
    ASSERT_EQ(GlobalReAlloc(h, 999, GMEM_MODIFY | GMEM_MOVEABLE | GMEM_DISCARDABLE), h);
    EXPECT_EQ(GlobalSize(h), 4u);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDABLE);
    // Size 0 discards an unlocked block; the handle stays and can grow again.
    GlobalLock(h);
    // The lock taken just before makes the discard fail; the same call succeeds once the block is
    // unlocked.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), 0);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 0u);
    // A lock that returns null has counted nothing, so no unlock follows.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_TRUE(AllBytes(GlobalLock(h), 0, 10, 0));
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST(GlobalMemoryTest, HandleOfAPointer) {
    HGLOBAL a = GlobalAlloc(GHND, 64);
    HGLOBAL b = GlobalAlloc(GHND, 64);
    auto* pa = static_cast<char*>(GlobalLock(a));
    auto* pb = static_cast<char*>(GlobalLock(b));
    EXPECT_EQ(LOWORD(GlobalHandle(pa)), a);
    // An address inside the block is enough: offset 63 is the last byte of the 64.
    EXPECT_EQ(LOWORD(GlobalHandle(pa + 63)), a);
    EXPECT_EQ(LOWORD(GlobalHandle(pb + 10)), b);
    int local = 0;
    EXPECT_EQ(GlobalHandle(&local), 0u);
    GlobalUnlock(a);
    GlobalUnlock(b);
    GlobalFree(a);
    // The lookup needs no lock, and freeing the neighbour does not disturb it. Both words of the
    // result carry the handle.
    EXPECT_EQ(GlobalHandle(pb), MAKELONG(b, b));
    GlobalFree(b);
}

TEST(GlobalMemoryTest, FreedHandlesAreRefusedAndNotIssuedAtOnce) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalReAlloc(h, 16, GMEM_MOVEABLE), 0);
    // All 100 blocks stay allocated until the end, so a set of 100 entries proves that no live
    // handle was given out twice.
    std::set<HGLOBAL> next;
    for (int i = 0; i < 100; ++i) next.insert(GlobalAlloc(GHND, 1));
    EXPECT_FALSE(next.count(h));
    EXPECT_FALSE(next.count(0));
    EXPECT_EQ(next.size(), 100u);
    for (HGLOBAL n : next) GlobalFree(n);
}

TEST(GlobalMemoryTest, ZeroSizeGivesADiscardedBlock) {
    HGLOBAL h = GlobalAlloc(GHND, 0);
    ASSERT_NE(h, 0);
    // The handle is real but has no memory behind it, the same state as after a resize to 0.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST(LocalMemoryTest, LocalBlocksBehaveAlike) {
    HLOCAL h = LocalAlloc(LHND, 10);
    ASSERT_NE(h, 0);
    EXPECT_EQ(LocalSize(h), 10);
    auto* p = static_cast<char*>(LocalLock(h));
    EXPECT_TRUE(AllBytes(p, 0, 10, 0));
    std::memcpy(p, "local", 5);
    EXPECT_FALSE(LocalUnlock(h));
    ASSERT_EQ(LocalReAlloc(h, 20, LMEM_MOVEABLE | LMEM_ZEROINIT), h);
    p = static_cast<char*>(LocalLock(h));
    EXPECT_EQ(std::memcmp(p, "local", 5), 0);
    // Bytes 5 to 9 are zero from the first allocation, and 10 to 19 from the zero-fill of the
    // resize.
    EXPECT_TRUE(AllBytes(p, 5, 20, 0));
    LocalUnlock(h);
    // 0xFFFF is the largest value that a 16-bit size can hold.
    HLOCAL largest = LocalAlloc(LHND, 0xFFFF);
    EXPECT_NE(largest, 0);
    EXPECT_EQ(LocalFree(largest), 0);
    EXPECT_EQ(LocalFree(h), 0);
    EXPECT_EQ(LocalFree(h), h);
}

}  // namespace
