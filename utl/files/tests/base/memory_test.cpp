// The memory-block routines over the window system's global and local heaps:
// size limits, handle slots, zeroed growth and null handling.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "kvutl/memory.h"
#include "win/kernel.h"

namespace {

// Calls the memory routines and then asks the heap itself, through GlobalLock, GlobalSize and
// GlobalFlags, whether a block is locked, large enough or gone. An ALLOCMEM block is traced
// through the handle kept in the two bytes before its pointer, while the GALLOCMEM and MEMALLOC
// families keep the handle in a variable of the caller. The MemHeap tests run against both the
// global and the local heap, with a few checks made for the global one only.
uint16_t SlotOf(const void* p) {
    uint16_t h = 0;
    std::memcpy(&h, static_cast<const char*>(p) - 2, sizeof h);
    return h;
}

bool AllZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i]) return false;
    }
    return true;
}

TEST(AllocMem, SizeLimitsAndHandleSlot) {
    struct Row {
        uint16_t size;
        int16_t rc;
    };
    // The rows cover both sides of the limit: 65534 plus the 2-byte handle slot is 65536, one more
    // than 16 bits can hold. Size 0 still succeeds with a real pointer, since the slot alone needs
    // a block.
    for (const Row& r : {Row{0, 0}, Row{1, 0}, Row{100, 0}, Row{kAllocMemMaxSize, 0}, Row{65534, -1}, Row{65535, -1}}) {
        SCOPED_TRACE(r.size);
        // A non-null marker shows that a refused call leaves the variable alone; starting from
        // null could not tell that apart from clearing it.
        void* p = reinterpret_cast<void*>(uintptr_t{0x1});
        ASSERT_EQ(ALLOCMEM(r.size, &p), r.rc);
        if (r.rc != 0) {
            EXPECT_EQ(p, reinterpret_cast<void*>(uintptr_t{0x1}));  // untouched
            continue;
        }
        ASSERT_NE(p, nullptr);
        const uint16_t h = SlotOf(p);
        ASSERT_NE(h, 0);
        // The slot names the block that holds it, whose data starts 2 bytes before p.
        EXPECT_EQ(GlobalLock(h), static_cast<char*>(p) - 2);
        // Undoes the lock taken by the check above, so FREEMEM meets the lock count that ALLOCMEM
        // left.
        GlobalUnlock(h);
        EXPECT_GE(GlobalSize(h), static_cast<DWORD>(r.size) + 2);
        EXPECT_TRUE(AllZero(p, r.size));
        std::memset(p, 0xAB, r.size);
        EXPECT_EQ(FREEMEM(&p), 0);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(GlobalSize(h), 0u);  // freed
    }
}

TEST(AllocMem, FreeMemOfNullDoesNothing) {
    void* p = nullptr;
    EXPECT_EQ(FREEMEM(&p), 0);
    EXPECT_EQ(FREEMEM(nullptr), 0);
    EXPECT_EQ(ALLOCMEM(4, nullptr), -1);
}

TEST(GAllocMem, AllocatesLockedZeroedBlockAndFreesIt) {
    void* p = nullptr;
    uint16_t h = 0;
    ASSERT_EQ(GALLOCMEM(300, &p, &h), 0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(AllZero(p, 300));
    // The low byte of GlobalFlags is the lock count.
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 1u);  // locked once
    EXPECT_EQ(GFREEMEM(&p, &h), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(h, 0);
}

TEST(GAllocMem, FailuresLeaveNothingBehind) {
    void* p = nullptr;
    uint16_t h = 0;
    EXPECT_EQ(GALLOCMEM(-1, &p, &h), -1);
    EXPECT_EQ(GALLOCMEM(0x7FFFFFFF, &p, &h), -1);  // beyond the platform's largest block
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(h, 0);
    // A zero handle clears the variables and succeeds.
    p = &h;
    EXPECT_EQ(GFREEMEM(&p, &h), 0);
    EXPECT_EQ(p, nullptr);
}

TEST(GFreeMem, StillLockedBlockIsNeitherFreedNorCleared) {
    void* p = nullptr;
    uint16_t h = 0;
    ASSERT_EQ(GALLOCMEM(16, &p, &h), 0);
    ASSERT_NE(GlobalLock(h), nullptr);  // a second lock
    void* const held = p;
    // The failed call still gives up one lock: the count goes from 2 to 1 and both variables keep
    // their values. The second call below can therefore bring it to 0 and free the block without a
    // separate unlock.
    EXPECT_EQ(GFREEMEM(&p, &h), -1);
    EXPECT_EQ(p, held);
    EXPECT_NE(h, 0);
    EXPECT_EQ(GFREEMEM(&p, &h), 0);
}

class MemHeap : public ::testing::TestWithParam<uint16_t> {};

TEST_P(MemHeap, AllocLockUnlockFree) {
    const uint16_t heap = GetParam();
    uint16_t h = 0;
    ASSERT_EQ(MEMALLOC(nullptr, &h, heap, 40), 0);
    ASSERT_NE(h, 0);
    void* p = nullptr;
    ASSERT_EQ(MEMLOCK(&p, &h, heap), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllZero(p, 42));  // size + 2 bytes, zero-filled
    EXPECT_EQ(MEMUNLOCK(&p, &h, heap), 0);
    const uint16_t kept = h;
    EXPECT_EQ(MEMFREE(&p, &h, heap), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(h, kept);                    // the handle variable is not cleared
    EXPECT_EQ(MEMFREE(&p, &h, heap), -1);  // the system refuses a freed handle
}

TEST_P(MemHeap, UnlockOfABlockLockedTwiceFails) {
    const uint16_t heap = GetParam();
    uint16_t h = 0;
    void* p = nullptr;
    ASSERT_EQ(MEMALLOC(nullptr, &h, heap, 8), 0);
    ASSERT_EQ(MEMLOCK(&p, &h, heap), 0);
    ASSERT_EQ(MEMLOCK(&p, &h, heap), 0);
    // Failure here means the block is still locked, not that nothing happened. The count drops
    // from 2 to 1 and gives -1, then from 1 to 0 and gives 0.
    EXPECT_EQ(MEMUNLOCK(&p, &h, heap), -1);
    EXPECT_EQ(MEMUNLOCK(&p, &h, heap), 0);
    EXPECT_EQ(MEMFREE(&p, &h, heap), 0);
}

TEST_P(MemHeap, ReallocKeepsContents) {
    const uint16_t heap = GetParam();
    uint16_t h = 0;
    void* p = nullptr;
    ASSERT_EQ(MEMALLOC(nullptr, &h, heap, 8), 0);
    ASSERT_EQ(MEMLOCK(&p, &h, heap), 0);
    // Ten bytes fit although 8 were requested, because the block has size + 2 bytes.
    std::memcpy(p, "abcdefghij", 10);
    // The block is resized while locked and may move, so pointer and handle are both passed by
    // address. The new p is used at once, with no further MEMLOCK.
    ASSERT_EQ(MEMREALLOC(&p, &h, 5000, heap), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "abcdefghij", 10), 0);
    if (heap == kMemGlobalHeap) {
        EXPECT_TRUE(AllZero(static_cast<char*>(p) + 10, 5000 - 10));
        EXPECT_GE(GlobalSize(h), 5000u);
    }
    ASSERT_EQ(MEMREALLOC(&p, &h, 4, heap), 0);
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    EXPECT_EQ(MEMUNLOCK(&p, &h, heap), 0);
    EXPECT_EQ(MEMFREE(&p, &h, heap), 0);
}

// Runs every MemHeap test once per heap and ends its name in Global or Local, so a failure shows
// which heap it came from.
INSTANTIATE_TEST_SUITE_P(Heaps, MemHeap, ::testing::Values(kMemGlobalHeap, kMemLocalHeap),
                         [](const auto& info) { return info.param == kMemGlobalHeap ? "Global" : "Local"; });

TEST(MemAlloc, RefusesNegativeSizesAndLocalBlocksAbove64K) {
    uint16_t h = 0;
    EXPECT_EQ(MEMALLOC(nullptr, &h, kMemGlobalHeap, -5), -1);
    EXPECT_EQ(MEMALLOC(nullptr, &h, kMemLocalHeap, 70000), -1);
    // The refused calls must also leave the handle variable as it was.
    EXPECT_EQ(h, 0);
    void* p = nullptr;
    EXPECT_EQ(MEMLOCK(&p, &h, kMemGlobalHeap), -1);  // handle 0
}

TEST(EvlCheckMemory, AlwaysZero) { EXPECT_EQ(EVLCHECKMEMORY(1, 2, 3, 4), 0); }

}  // namespace
