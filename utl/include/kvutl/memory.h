// The KVUTL30 memory-block routines: every allocation of the library (and of
// the evaluator's callers) goes through these. Blocks are Windows global or
// local memory handles (16-bit ids of the window system); all return 0 on
// success and -1 on failure, and write the memory trace of "quvo.ini"
// "MEMTRACE" when it is on.
#pragma once

#include <cstdint>

#include "kv/export.h"

// Heap flag of the MEM* routines: 1 is the global heap, any other value the
// library's local heap.
constexpr uint16_t kMemGlobalHeap = 1;
constexpr uint16_t kMemLocalHeap = 0;
// Largest ALLOCMEM size: the block and its 2-byte handle slot stay within 65535.
constexpr uint16_t kAllocMemMaxSize = 65533;

// Allocates size + 2 bytes, moveable and zero-filled, on the heap the flag
// names, and stores the handle in *handle. The first argument is not used.
KV_EXPORT int16_t MEMALLOC(void* unused, uint16_t* handle, uint16_t heapFlag, int32_t size);
// Frees *handle; on success clears *ptr (not *handle).
KV_EXPORT int16_t MEMFREE(void** ptr, uint16_t* handle, uint16_t heapFlag);
// Locks *handle and stores the block's address in *ptr; -1 when no address.
KV_EXPORT int16_t MEMLOCK(void** ptr, uint16_t* handle, uint16_t heapFlag);
// Unlocks *handle; -1 when the block stays locked.
KV_EXPORT int16_t MEMUNLOCK(void** ptr, uint16_t* handle, uint16_t heapFlag);
// Unlocks, reallocates to exactly newSize bytes (a global block grows
// zero-filled, its contents kept), stores the new handle and locks it again
// into *ptr; -1 at the first step that fails.
KV_EXPORT int16_t MEMREALLOC(void** ptr, uint16_t* handle, int32_t newSize, uint16_t heapFlag);
// MEMALLOC on the global heap, then MEMLOCK into *ptr; a block that cannot be
// locked is freed again.
KV_EXPORT int16_t GALLOCMEM(int32_t size, void** ptr, uint16_t* handle);
// Unlocks and frees *handle and clears *ptr and *handle; a 0 handle only
// writes "GFreeMem *pHnd is NULL" to the memory trace (and clears both). When
// the unlock fails nothing is freed or cleared and the result is -1.
KV_EXPORT int16_t GFREEMEM(void** ptr, uint16_t* handle);
// A block of n bytes (n at most 65533) that carries its own handle in the two
// bytes before *ptr; free it with FREEMEM. The block is zero-filled. Note the
// pointer is only 2-byte aligned (it points 2 bytes into a global block):
// copy wider values in and out with memcpy.
KV_EXPORT int16_t ALLOCMEM(uint16_t size, void** ptr);
// Frees a block of ALLOCMEM and clears *ptr; nothing when ptr or *ptr is null.
KV_EXPORT int16_t FREEMEM(void** ptr);
// Kept for callers of old; always 0.
KV_EXPORT int16_t EVLCHECKMEMORY(int16_t a, int16_t b, int16_t c, int16_t d);
