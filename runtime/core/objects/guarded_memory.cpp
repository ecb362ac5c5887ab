// The guarded allocator: each block is header + data + trailer, the guards
// holding the block's own address, its data size and its owner tag. A table of
// live blocks tells this allocator's blocks from any other memory, so a stray
// pointer is counted as an error and never handed to the heap.
#include "guarded_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "kvcommon/textbuf.h"
#include "kvlib/memory.h"
#include "win/kernel.h"

namespace {

struct Guard {
    const void* self;
    uint16_t size;
    uint16_t tag;
};
// The header keeps the data as aligned as the heap's own blocks.
constexpr size_t kHeaderSize = 16;
static_assert(sizeof(Guard) <= kHeaderSize);
constexpr size_t kTrailerSize = sizeof(Guard);

MemCounters g_counters{};
int g_failNext = 0;

std::unordered_map<const void*, uint16_t>& LiveBlocks() {
    static auto* blocks = new std::unordered_map<const void*, uint16_t>();
    return *blocks;
}

unsigned char* HeaderOf(const void* data) {
    return const_cast<unsigned char*>(static_cast<const unsigned char*>(data)) - kHeaderSize;
}

Guard ReadGuard(const unsigned char* at) {
    Guard g;
    std::memcpy(&g, at, sizeof g);
    return g;
}

void WriteGuard(unsigned char* at, const Guard& g) { std::memcpy(at, &g, sizeof g); }

// The check of one guard; a failure counts one error.
bool CheckGuard(const unsigned char* at, const void* expectedSelf, uint16_t tag) {
    Guard g = ReadGuard(at);
    bool ok =
        g.self == expectedSelf && static_cast<int32_t>(g.size) <= g_counters.liveBytes && (tag == 0 || g.tag == tag);
    if (!ok) ++g_counters.errors;
    return ok;
}

// The data size the live-block table knows for `data`, or -1 (one error
// counted) when `data` is no live block of this allocator.
int32_t KnownSize(const void* data) {
    auto& blocks = LiveBlocks();
    auto it = blocks.find(data);
    if (it == blocks.end()) {
        ++g_counters.errors;
        return -1;
    }
    return it->second;
}

void Release(void* data, uint16_t size) {
    LiveBlocks().erase(data);
    g_counters.liveBytes -= size;
    g_counters.liveBlocks -= 1;
    std::free(HeaderOf(data));
}

}  // namespace

void GuardedFailNextAllocations(int count) { g_failNext = count; }

const MemCounters& MemStats() { return g_counters; }

int32_t GuardedBlocksWithTag(uint16_t tag) {
    int32_t count = 0;
    for (const auto& entry : LiveBlocks()) {
        if (ReadGuard(HeaderOf(entry.first)).tag == tag) ++count;
    }
    return count;
}

void* GuardedAlloc(uint16_t size, uint16_t tag) {
    uint16_t rounded = static_cast<uint16_t>((size + 3u) & ~3u);
    if (rounded == 0) return nullptr;
    if (g_failNext > 0) {
        --g_failNext;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(kHeaderSize + rounded + kTrailerSize));
    if (!block) return nullptr;
    void* data = block + kHeaderSize;
    try {
        LiveBlocks().emplace(data, rounded);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    g_counters.liveBytes += rounded;
    if (g_counters.liveBytes > g_counters.peakBytes) g_counters.peakBytes = g_counters.liveBytes;
    g_counters.liveBlocks += 1;
    g_counters.allocations += 1;
    std::memset(block, 0, kHeaderSize);
    Guard g{block, rounded, tag};
    WriteGuard(block, g);
    WriteGuard(static_cast<unsigned char*>(data) + rounded, g);
    return data;
}

uint16_t GuardedSize(const void* data, uint16_t tag) {
    if (!data) return 0;
    int32_t size = KnownSize(data);
    if (size < 0) return 0;
    CheckGuard(HeaderOf(data), HeaderOf(data), tag);
    return static_cast<uint16_t>(size);
}

int16_t GuardedFree(void* data, uint16_t tag) {
    if (!data) return 0;
    int32_t before = g_counters.errors;
    int32_t size = KnownSize(data);
    if (size < 0) return -1;
    unsigned char* header = HeaderOf(data);
    CheckGuard(header, header, tag);
    // The trailer is found from the size the table knows, so an overwritten
    // header cannot send the check outside the block.
    CheckGuard(static_cast<unsigned char*>(data) + size, header, tag);
    Release(data, static_cast<uint16_t>(size));
    return g_counters.errors != before ? -1 : 0;
}

void* GuardedRealloc(void* data, uint16_t newSize) {
    if (!data) return nullptr;
    int32_t size = KnownSize(data);
    if (size < 0) return nullptr;
    unsigned char* header = HeaderOf(data);
    // A block whose header does not hold is not trusted with a copy or a free.
    if (!CheckGuard(header, header, 0)) return nullptr;
    if (size >= newSize) return data;
    Guard g = ReadGuard(header);
    void* moved = GuardedAlloc(newSize, g.tag);
    if (!moved) return nullptr;
    std::memcpy(moved, data, static_cast<size_t>(size));
    GuardedFree(data, 0);
    return moved;
}

void MemStatsSnapshot(MemCounters* out) {
    g_counters.freeGlobal = static_cast<int32_t>(GetFreeSpace(0));
    g_counters.freeSystemPercent = GetFreeSystemResources(GFSR_SYSTEMRESOURCES);
    g_counters.freeGdiPercent = GetFreeSystemResources(GFSR_GDIRESOURCES);
    g_counters.freeUserPercent = GetFreeSystemResources(GFSR_USERRESOURCES);
    g_counters.zero = 0;
    if (out) *out = g_counters;
}

void MemStatsReport(TextBuf* buf) { MemStatsReport(buf, g_counters); }

void MemStatsReport(TextBuf* buf, const MemCounters& counters) {
    TextBufCat(buf, "Memory and resource usage \n memory refcnt = ");
    TextBufAppendNumber(buf, counters.liveBlocks);
    TextBufCat(buf, ",total allocation = ");
    TextBufAppendNumber(buf, counters.liveBytes);
    if (counters.errors > 0) {
        TextBufCat(buf, ",Errors = ");
        TextBufAppendNumber(buf, counters.errors);
    }
    TextBufCat(buf, "\n System Free Space = ");
    TextBufAppendNumber(buf, counters.freeGlobal);
    TextBufCat(buf, " bytes \n System, GDI, User Free Resources = ");
    TextBufAppendNumber(buf, counters.freeSystemPercent);
    TextBufCat(buf, "%, ");
    TextBufAppendNumber(buf, counters.freeGdiPercent);
    TextBufCat(buf, "%, ");
    TextBufAppendNumber(buf, counters.freeUserPercent);
    TextBufCat(buf, "% ");
}

// ---------------------------------------------------------------- exports

KV_EXPORT int16_t KVALLOCMEMORY(void** var, const void* init, uint16_t size, uint16_t tag) {
    if (size == 0) {
        if (!init) return 0;
        size_t len = std::strlen(static_cast<const char*>(init)) + 1;
        if (len > 0xFFFF) {
            if (var) *var = nullptr;
            return -1;
        }
        size = static_cast<uint16_t>(len);
    }
    if (!var) return -1;
    void* p = GuardedAlloc(size, tag);
    *var = p;
    if (!p) return -1;
    if (init) std::memcpy(p, init, size);
    return 0;
}

KV_EXPORT int16_t KVREALLOCMEMORY(void** var, const void* init, uint16_t size, uint16_t tag) {
    if (!var) return -1;
    if (!*var) return KVALLOCMEMORY(var, init, size, tag);
    if (size == 0) {
        if (!init) return KVFREEMEMORY(var, 0);
        size_t len = std::strlen(static_cast<const char*>(init)) + 1;
        if (len > 0xFFFF) return -1;
        size = static_cast<uint16_t>(len);
    }
    void* p = GuardedRealloc(*var, size);
    if (!p) return -1;  // the old block and the variable stay as they were
    *var = p;
    if (init) std::memmove(p, init, size);
    return 0;
}

KV_EXPORT int16_t KVFREEMEMORY(void** var, uint16_t tag) {
    if (var && *var) {
        GuardedFree(*var, tag);
        *var = nullptr;
    }
    return 0;
}

KV_EXPORT uint16_t KVMEMORYSIZE(const void* data, uint16_t tag) { return GuardedSize(data, tag); }
