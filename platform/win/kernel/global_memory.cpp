// Global and local memory: blocks behind 16-bit handles issued from a table.
// Handles are handed out in rotation over the whole 16-bit range, so that a
// handle just freed is not issued again at once and a stale handle is caught.
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>

#include "kernel_internal.h"

namespace {

// One table entry. Its data pointer is owned by HandleTable, which frees it in Release; copies of
// a Block share the pointer.
struct Block {
    uint8_t* data = nullptr;  // null: discarded (or allocated with size 0)
    DWORD size = 0;
    bool moveable = false;
    bool discardable = false;
    uint8_t locks = 0;
};

// Keeps two maps in step: blocks_ finds a block by handle, byAddress_ finds the handle by address.
// Blocks without memory appear only in the first. Handle 0 is never issued and stands for failure.
class HandleTable {
public:
    explicit HandleTable(DWORD maxSize) : maxSize_(maxSize) {}

    uint16_t Alloc(UINT flags, DWORD size) {
        if (size > maxSize_) return 0;
        uint16_t handle = NewHandle();
        if (!handle) return 0;
        Block block;
        block.moveable = flags & GMEM_MOVEABLE;
        block.discardable = flags & GMEM_DISCARDABLE;
        if (size > 0) {
            // No entry exists yet, so a failed allocation needs no undoing; the handle number is
            // merely skipped.
            block.data = static_cast<uint8_t*>((flags & GMEM_ZEROINIT) ? std::calloc(size, 1) : std::malloc(size));
            if (!block.data) return 0;
            block.size = size;
        }
        try {
            blocks_.emplace(handle, block);
            if (block.data) byAddress_.emplace(reinterpret_cast<uintptr_t>(block.data), handle);
        } catch (...) {
            // Either insertion may have thrown. Erasing an absent handle does nothing, so the same
            // cleanup serves both cases.
            blocks_.erase(handle);
            std::free(block.data);
            return 0;
        }
        return handle;
    }

    uint16_t ReAlloc(uint16_t handle, DWORD size, UINT flags) {
        Block* b = Find(handle);
        if (!b) return 0;
        // Only the attributes change: size is ignored, and contents, address and lock count stay
        // as they are.
        if (flags & GMEM_MODIFY) {
            b->moveable = flags & GMEM_MOVEABLE;
            b->discardable = flags & GMEM_DISCARDABLE;
            return handle;
        }
        if (size > maxSize_) return 0;
        if (size == 0) {
            // Reallocating to nothing discards the block, which needs it unlocked.
            if (b->locks) return 0;
            // The entry survives with no memory, so the handle stays valid and a later call with a
            // size can give it memory again.
            Release(*b);
            return handle;
        }
        // For a discarded block data is null, and realloc then acts as malloc. On failure the old
        // memory and its entry remain untouched.
        auto* grown = static_cast<uint8_t*>(std::realloc(b->data, size));
        if (!grown) return 0;
        // Clears only the added tail: growing from 100 to 150 bytes zeroes bytes 100 to 149. A
        // discarded block has size 0, so all of it is cleared.
        if (size > b->size && (flags & GMEM_ZEROINIT)) std::memset(grown + b->size, 0, size - b->size);
        if (b->data) byAddress_.erase(reinterpret_cast<uintptr_t>(b->data));
        b->data = grown;
        b->size = size;
        try {
            byAddress_.emplace(reinterpret_cast<uintptr_t>(grown), handle);
        } catch (...) {
            // The block stays usable; only GlobalHandle cannot find it.
        }
        return handle;
    }

    bool Free(uint16_t handle) {
        Block* b = Find(handle);
        if (!b) return false;
        Release(*b);
        blocks_.erase(handle);
        return true;
    }

    void* Lock(uint16_t handle) {
        Block* b = Find(handle);
        if (!b || !b->data) return nullptr;
        // Fixed blocks are not counted. The count stops at 255, because wrapping to 0 would make a
        // locked block look unlocked.
        if (b->moveable && b->locks < 0xFF) ++b->locks;
        return b->data;
    }

    // True while the block stays locked.
    bool Unlock(uint16_t handle) {
        Block* b = Find(handle);
        if (!b) return false;
        if (b->locks) --b->locks;
        return b->locks != 0;
    }

    DWORD Size(uint16_t handle) {
        Block* b = Find(handle);
        return b ? b->size : 0;
    }

    UINT Flags(uint16_t handle) {
        Block* b = Find(handle);
        if (!b) return 0;
        // The lock count fills the low byte, and the attribute flags are added to it.
        UINT flags = b->locks;
        if (b->discardable) flags |= GMEM_DISCARDABLE;
        if (!b->data) flags |= GMEM_DISCARDED;
        return flags;
    }

    // Accepts a pointer anywhere inside a block. upper_bound gives the first block starting after
    // the address, so the one before it is the only candidate. For a block at 0x1000 of 0x20
    // bytes, 0x101F matches and 0x1020 gives 0.
    uint16_t HandleOf(const void* p) {
        auto addr = reinterpret_cast<uintptr_t>(p);
        auto it = byAddress_.upper_bound(addr);
        if (it == byAddress_.begin()) return 0;
        --it;
        Block* b = Find(it->second);
        if (!b || addr >= it->first + b->size) return 0;
        return it->second;
    }

private:
    Block* Find(uint16_t handle) {
        auto it = blocks_.find(handle);
        return it == blocks_.end() ? nullptr : &it->second;
    }

    void Release(Block& b) {
        if (b.data) {
            // The address must leave the index along with the memory, since malloc may hand the
            // same address to another block.
            byAddress_.erase(reinterpret_cast<uintptr_t>(b.data));
            std::free(b.data);
        }
        b.data = nullptr;
        b.size = 0;
        b.locks = 0;
    }

    uint16_t NewHandle() {
        // 65536 tries visit every 16-bit value once, with next_ wrapping from 0xFFFF to 0. If 5 is
        // freed while next_ is 9, the search starts at 9 and reaches 5 only after going round.
        for (unsigned tries = 0; tries < 0x10000; ++tries) {
            uint16_t h = next_++;
            if (h != 0 && !blocks_.count(h)) return h;
        }
        return 0;
    }

    DWORD maxSize_;
    std::unordered_map<uint16_t, Block> blocks_;
    std::map<uintptr_t, uint16_t> byAddress_;  // block start -> handle
    uint16_t next_ = 1;
};

// 16 MB less 64 KB, which is 16711680 bytes.
constexpr DWORD kMaxGlobalBlock = 16u * 1024 * 1024 - 64u * 1024;
constexpr DWORD kMaxLocalBlock = 0xFFFF;

HandleTable& Globals() {
    static auto* table = new HandleTable(kMaxGlobalBlock);
    return *table;
}

HandleTable& Locals() {
    static auto* table = new HandleTable(kMaxLocalBlock);
    return *table;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, DWORD size) { return Globals().Alloc(flags, size); }

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags) { return Globals().ReAlloc(mem, size, flags); }

// Returns 0 on success and the handle itself on failure, the reverse of the table's own
// convention.
HGLOBAL GlobalFree(HGLOBAL mem) { return Globals().Free(mem) ? 0 : mem; }

void* GlobalLock(HGLOBAL mem) { return Globals().Lock(mem); }

BOOL GlobalUnlock(HGLOBAL mem) { return Globals().Unlock(mem) ? TRUE : FALSE; }

DWORD GlobalSize(HGLOBAL mem) { return Globals().Size(mem); }

UINT GlobalFlags(HGLOBAL mem) { return Globals().Flags(mem); }

DWORD GlobalHandle(const void* p) {
    HGLOBAL h = Globals().HandleOf(p);
    // The handle fills both words, so handle 5 gives 0x00050005.
    return h ? MAKELONG(h, h) : 0;
}

// Nothing is moved or discarded; the answer is the largest size GlobalAlloc accepts, not a measure
// of free memory.
DWORD GlobalCompact(DWORD) { return kMaxGlobalBlock; }

HLOCAL LocalAlloc(UINT flags, UINT size) { return Locals().Alloc(flags, size); }

HLOCAL LocalReAlloc(HLOCAL mem, UINT size, UINT flags) { return Locals().ReAlloc(mem, size, flags); }

HLOCAL LocalFree(HLOCAL mem) { return Locals().Free(mem) ? 0 : mem; }

void* LocalLock(HLOCAL mem) { return Locals().Lock(mem); }

BOOL LocalUnlock(HLOCAL mem) { return Locals().Unlock(mem) ? TRUE : FALSE; }

// The cast loses nothing, because local blocks are limited to 0xFFFF bytes.
UINT LocalSize(HLOCAL mem) { return static_cast<UINT>(Locals().Size(mem)); }

}  // extern "C"
