// The guarded allocator behind KVALLOCMEMORY and its kin, and its counters.
#pragma once

#include <cstdint>

struct TextBuf;

// The allocator's counters in their documented order (40 bytes). The four
// fields after `errors` are filled only in a snapshot.
struct MemCounters {
    int32_t liveBlocks;
    int32_t liveBytes;
    int32_t errors;
    int32_t freeGlobal;
    int32_t freeSystemPercent;
    int32_t freeGdiPercent;
    int32_t freeUserPercent;
    int32_t zero;
    int32_t peakBytes;
    int32_t allocations;
};
static_assert(sizeof(MemCounters) == 40);

void* GuardedAlloc(uint16_t size, uint16_t tag);
uint16_t GuardedSize(const void* data, uint16_t tag);
int16_t GuardedFree(void* data, uint16_t tag);
// Grows the block (never shrinks it). Null when memory fails or `data` is no
// block of this allocator; the old block is then left as it was.
void* GuardedRealloc(void* data, uint16_t newSize);
void MemStatsSnapshot(MemCounters* out);
void MemStatsReport(TextBuf* buf);
// The report of the given counters.
void MemStatsReport(TextBuf* buf, const MemCounters& counters);
// The live counters, for the error report and tests.
const MemCounters& MemStats();

// The live blocks of one owner tag, found by a walk over the live blocks.
int32_t GuardedBlocksWithTag(uint16_t tag);

// Makes the next `count` allocations fail as if memory had run out, so that the
// failure paths can be exercised.
void GuardedFailNextAllocations(int count);
