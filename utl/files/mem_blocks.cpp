// Memory blocks of KVUTL30 over the window system's global and local heaps,
// with the optional memory trace of "quvo.ini" "MEMTRACE".
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kvutl/memory.h"
#include "kvutl/trace.h"
#include "utl_state.h"
#include "win/kernel.h"

namespace {

constexpr int16_t kOk = 0;
constexpr int16_t kFail = -1;

// Formats into the shared buffer (also while the memory trace is off) and
// writes the buffer as the line's text.
void MemTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MemTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The buffer is filled first and then handed over as plain text, so each traced call replaces
    // whatever text the shared buffer held before.
    TrcFormat(MemTraceBuffer(), kMemTraceBufferSize, format, args);
    va_end(args);
    MemTraceWrite(MemTraceBuffer());
}

int Task() { return GetCurrentTask(); }
// Meant for trace text only: where long is narrower than a pointer the upper bits are lost, so the
// result must not be turned back into a pointer.
long AsLong(const void* p) { return static_cast<long>(reinterpret_cast<intptr_t>(p)); }

}  // namespace

KV_EXPORT int16_t MEMALLOC(void* /*unused*/, uint16_t* handle, uint16_t heapFlag, int32_t size) {
    try {
        if (!handle) return kFail;
        MemTrace("Calling: MemAlloc...,pid = %d, Size = %ld\n", Task(), static_cast<long>(size));
        // Rejected before the casts below: as a 32-bit unsigned value -1 is 4294967295, and adding
        // 2 would wrap it to a request for 1 byte.
        if (size < 0) return kFail;
        // Both heaps get two bytes more than asked, so a size of 0 still requests 2. On the local
        // heap 65533 is the largest size accepted (65535 in total); with 65534 no allocation is
        // tried, h stays 0 and the call fails with *handle untouched.
        uint16_t h = 0;
        if (heapFlag == kMemGlobalHeap) {
            h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(size) + 2);
        } else if (static_cast<uint32_t>(size) + 2 <= 0xFFFF) {
            h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, static_cast<UINT>(size + 2));
        }
        if (!h) return kFail;
        *handle = h;
        MemTrace("Allocated at %ld Size %ld", static_cast<long>(h), static_cast<long>(size));
        return kOk;
    } catch (...) {
        // No exception leaves an exported function; the caller sees kFail instead.
        return kFail;
    }
}

KV_EXPORT int16_t MEMFREE(void** ptr, uint16_t* handle, uint16_t heapFlag) {
    try {
        if (!handle) return kFail;
        MemTrace("Calling: MemFree..., pid = %d, handle = %d,          ptr = %ld\n", Task(), *handle, AsLong(ptr));
        // Both free calls return 0 on success and the handle itself on failure. *handle keeps its
        // old value here; GFREEMEM is the one that zeroes it.
        uint16_t left = heapFlag == kMemGlobalHeap ? GlobalFree(*handle) : LocalFree(*handle);
        if (left != 0) return kFail;
        if (ptr) *ptr = nullptr;
        MemTrace("pid = %d MemFree Successful\n", Task());
        return kOk;
    } catch (...) {
        return kFail;
    }
}

KV_EXPORT int16_t MEMLOCK(void** ptr, uint16_t* handle, uint16_t heapFlag) {
    try {
        if (!ptr || !handle) return kFail;
        MemTrace("Calling: MemLock..., pid = %d Handle=%d,             Ptr = %ld\n", Task(), *handle, AsLong(ptr));
        // A successful lock raises the block's lock count, so each one has to be matched by a
        // MEMUNLOCK before the block is freed. *ptr changes only on success.
        void* p = heapFlag == kMemGlobalHeap ? GlobalLock(*handle) : LocalLock(*handle);
        if (!p) return kFail;
        *ptr = p;
        MemTrace("Lock at %ld memory at %ld", static_cast<long>(*handle), AsLong(p));
        return kOk;
    } catch (...) {
        return kFail;
    }
}

KV_EXPORT int16_t MEMUNLOCK(void** ptr, uint16_t* handle, uint16_t heapFlag) {
    try {
        if (!handle) return kFail;
        MemTrace("Calling: MemUnlock..., pid = %d Handle=%d, Ptr = %ld\n", Task(), *handle,
                 AsLong(ptr ? *ptr : nullptr));
        BOOL stillLocked = heapFlag == kMemGlobalHeap ? GlobalUnlock(*handle) : LocalUnlock(*handle);
        // Nonzero means other locks remain, which is reported as failure: after two locks the
        // first call returns kFail and the second kOk. *ptr is not cleared in either case.
        if (stillLocked) return kFail;
        MemTrace("pid = %d MemUnlok Successful\n", Task());
        return kOk;
    } catch (...) {
        return kFail;
    }
}

KV_EXPORT int16_t MEMREALLOC(void** ptr, uint16_t* handle, int32_t newSize, uint16_t heapFlag) {
    try {
        if (!ptr || !handle) return kFail;
        MemTrace("Calling: MemRealloc..., pid = %d,            Handle=%d, Ptr = %ld, Size = %ld\n", Task(), *handle,
                 AsLong(*ptr), static_cast<long>(newSize));
        if (newSize < 0) return kFail;
        bool global = heapFlag == kMemGlobalHeap;
        // The block is expected to carry exactly one lock. It is released first so that the heap
        // may move the block while resizing it.
        if (global ? GlobalUnlock(*handle) : LocalUnlock(*handle)) return kFail;
        // The new size is used as given, without the two bytes MEMALLOC adds. A local size above
        // 65535 leaves h at 0 and takes the same way out as a failed resize.
        uint16_t h = 0;
        if (global) {
            h = GlobalReAlloc(*handle, static_cast<DWORD>(newSize), GMEM_MOVEABLE | GMEM_ZEROINIT);
        } else if (newSize <= 0xFFFF) {
            h = LocalReAlloc(*handle, static_cast<UINT>(newSize), LMEM_MOVEABLE);
        }
        if (!h) {
            // The old block is still whole: lock it again so the caller's
            // pointer stays valid.
            void* old = global ? GlobalLock(*handle) : LocalLock(*handle);
            if (old) *ptr = old;
            return kFail;
        }
        *handle = h;
        // The handle is stored before this lock, so the caller can still free the resized block if
        // locking fails.
        void* p = global ? GlobalLock(h) : LocalLock(h);
        if (!p) return kFail;
        *ptr = p;
        MemTrace("pid = %d MemRealloc Successful\n", Task());
        return kOk;
    } catch (...) {
        return kFail;
    }
}

KV_EXPORT int16_t GALLOCMEM(int32_t size, void** ptr, uint16_t* handle) {
    if (!ptr || !handle) return kFail;
    uint16_t h = 0;
    // Works on a local handle, so the caller's handle is set only once the block is both allocated
    // and locked.
    if (MEMALLOC(nullptr, &h, kMemGlobalHeap, size) != kOk) return kFail;
    if (MEMLOCK(ptr, &h, kMemGlobalHeap) != kOk) {
        // The caller never learns this handle, so the block would leak if it were not freed here.
        MEMFREE(nullptr, &h, kMemGlobalHeap);
        return kFail;
    }
    *handle = h;
    return kOk;
}

KV_EXPORT int16_t GFREEMEM(void** ptr, uint16_t* handle) {
    try {
        if (!handle) return kFail;
        int16_t rc = kOk;
        if (*handle != 0) {
            // When the unlock fails, pointer and handle are left as they were. Once it succeeds
            // both are cleared below, whatever MEMFREE returns, so a repeated call finds handle 0
            // and returns kOk.
            if (MEMUNLOCK(ptr, handle, kMemGlobalHeap) != kOk) return kFail;
            rc = MEMFREE(ptr, handle, kMemGlobalHeap);
        } else {
            MemTraceWrite("GFreeMem *pHnd is NULL");
        }
        if (ptr) *ptr = nullptr;
        *handle = 0;
        return rc;
    } catch (...) {
        return kFail;
    }
}

KV_EXPORT int16_t ALLOCMEM(uint16_t size, void** ptr) {
    if (!ptr || size > kAllocMemMaxSize) return kFail;
    void* block = nullptr;
    uint16_t h = 0;
    // The handle is kept in the two bytes in front of the caller's memory, which lets FREEMEM work
    // from the pointer alone. For a size of 100, GALLOCMEM is asked for 102, and the caller gets
    // the block's start plus 2.
    if (GALLOCMEM(static_cast<int32_t>(size) + 2, &block, &h) != kOk) return kFail;
    std::memcpy(block, &h, sizeof h);
    *ptr = static_cast<char*>(block) + sizeof h;
    return kOk;
}

KV_EXPORT int16_t FREEMEM(void** ptr) {
    try {
        if (!ptr || !*ptr) return kOk;
        // Steps back to the stored handle, so *ptr must be exactly what ALLOCMEM returned and
        // those two bytes must be unchanged.
        char* block = static_cast<char*>(*ptr) - sizeof(uint16_t);
        uint16_t h = 0;
        std::memcpy(&h, block, sizeof h);
        // GFREEMEM nulls the pointer it is given; with this copy, block still yields the address
        // for the trace.
        void* base = block;
        int16_t rc = GFREEMEM(&base, &h);
        *ptr = nullptr;
        if (MemTraceNotOff()) {
            std::snprintf(MemTraceBuffer(), kMemTraceBufferSize, "Freeing memory at %ld", AsLong(block + sizeof h));
            MemTraceWrite("FreeMem");
        }
        return rc;
    } catch (...) {
        return kFail;
    }
}

KV_EXPORT int16_t EVLCHECKMEMORY(int16_t, int16_t, int16_t, int16_t) { return 0; }
