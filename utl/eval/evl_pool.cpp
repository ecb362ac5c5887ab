// The evaluator's memory pools: chains of zero-filled blocks from ALLOCMEM out
// of which the parser and the evaluator take memory without per-item headers,
// freed as a whole.
#include <cstddef>
#include <cstring>

#include "evl_internal.h"
#include "kvutl/evaluator.h"
#include "kvutl/memory.h"
#include "kvutl/trace.h"

EvlPoolHandle* g_evlCurrentPool = nullptr;

namespace {

constexpr uint32_t kBlockUsable = 4096;
// Pool memory holds native pointers: hand it out, and lay out each block
// header, on this boundary (ALLOCMEM blocks are only 2-byte aligned).
constexpr uint32_t kAlign = alignof(std::max_align_t) < 8 ? 8 : alignof(std::max_align_t);
constexpr uint32_t kHeaderSize = (sizeof(EvlPool) + kAlign - 1) / kAlign * kAlign;

uint32_t RoundUp(uint32_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

EvlPool* NewBlock(uint32_t usable) {
    uint32_t total = kHeaderSize + usable + kAlign;
    if (usable > 0xFFFF || total > kAllocMemMaxSize) return nullptr;
    void* raw = nullptr;
    if (ALLOCMEM(static_cast<uint16_t>(total), &raw) != 0 || !raw) return nullptr;
    uintptr_t base = (reinterpret_cast<uintptr_t>(raw) + kAlign - 1) / kAlign * kAlign;
    auto* block = reinterpret_cast<EvlPool*>(base);
    block->next = nullptr;
    block->freeByte = reinterpret_cast<uint8_t*>(base + kHeaderSize);
    block->freeBytes = static_cast<uint16_t>(usable);
    block->allocation = raw;
    return block;
}

}  // namespace

int16_t EvlPoolCreate(EvlPoolHandle* pool) {
    pool->head = NewBlock(kBlockUsable);
    return pool->head ? 0 : -1;
}

void* EvlPoolAlloc(EvlPoolHandle* pool, uint32_t size) {
    size = RoundUp(size == 0 ? 1 : size);
    if (!pool->head && EvlPoolCreate(pool) != 0) return nullptr;
    EvlPool* block = pool->head;
    for (; block; block = block->next)
        if (block->freeBytes >= size) break;
    if (!block) {
        block = NewBlock(size > kBlockUsable ? size : kBlockUsable);
        if (!block) return nullptr;
        // New blocks go behind the first one, so that the first block, which
        // names the pool in a tree, stays first.
        block->next = pool->head->next;
        pool->head->next = block;
    }
    void* p = block->freeByte;
    block->freeByte += size;
    block->freeBytes = static_cast<uint16_t>(block->freeBytes - size);
    return p;
}

void EvlPoolFree(EvlPool* head) {
    while (head) {
        EvlPool* next = head->next;
        void* raw = head->allocation;
        FREEMEM(&raw);
        head = next;
    }
}

int16_t EVLALLOCMEM(uint16_t size, void** result) {
    constexpr const char* kTag = "EvlAllocMem :";
    if (!g_evlCurrentPool) {
        TrcWriteMessage(kTag, "Invalid global memory pool handle");
        return -1;
    }
    void* p = EvlPoolAlloc(g_evlCurrentPool, size);
    if (!p) {
        TrcWriteMessage(kTag, "No memory");
        return -1;
    }
    if (result) *result = p;
    return 0;
}

int16_t EVLFREEPOOLMEM(EvlTree** tree) {
    if (!tree || !*tree) {
        TrcWriteMessage("EvlFreePoolMem :", "NULL pointer to free");
        return kEvlErrMissing;
    }
    EvlPool* head = (*tree)->pool;  // the tree lives in its own pool: read it first
    *tree = nullptr;
    EvlPoolFree(head);
    return 0;
}
