// The guarded allocator of KVLIB30, used by the run-time, the property-set
// library and the designer. Every block carries a header and a trailer with its
// own address, its size and an owner tag, so that wrong frees, wrong tags and
// overwritten ends are counted.
#pragma once

#include <cstdint>

#include "kv/export.h"

// Owner tags of this library's own blocks.
inline constexpr uint16_t kMemTagErrorBox = 25;
inline constexpr uint16_t kMemTagTextBuf = 1011;

// Allocates a block of `size` bytes (rounded up to a multiple of 4) under `tag`
// and stores its address in *var. Size 0 takes `init` as a text and allocates
// its length + 1; size 0 with a null `init` returns 0 and leaves *var alone.
// With `init`, size bytes are copied from it. Returns 0, or -1 with *var null
// when no memory could be had.
KV_EXPORT int16_t KVALLOCMEMORY(void** var, const void* init, uint16_t size, uint16_t tag);

// Grows the block *var to `size` bytes (a block never shrinks), keeping its
// content and tag; a null *var allocates as KVALLOCMEMORY. Size 0 with a null
// `init` frees the block. With `init`, the first size bytes are copied from it.
// Returns 0, or -1 when no memory could be had or *var is no block of this
// allocator; *var and its block are then left as they were.
KV_EXPORT int16_t KVREALLOCMEMORY(void** var, const void* init, uint16_t size, uint16_t tag);

// Frees the block *var (checking `tag` unless it is 0) and nulls *var. Returns 0.
KV_EXPORT int16_t KVFREEMEMORY(void** var, uint16_t tag);

// The data size of the block at `data`, 0 for null.
KV_EXPORT uint16_t KVMEMORYSIZE(const void* data, uint16_t tag);
