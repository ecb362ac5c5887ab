// The module record that makes the common object framework part of one
// deliverable. The framework is one static library linked into KVLIB30, KVPRS30
// and KVDESIGN; each of them defines kCommonModule once, with hidden visibility
// so that every library keeps its own, and hands in through it the run-time
// services the framework needs (memory, the application's environment block and
// the trace). The framework never names a function of the library that links
// it: a static library that calls back into its linker makes a cycle that the
// link check of the build refuses.
//
// KVLIB30 fills the services with its own functions; a deliverable above it
// fills them with KVLIB30's exports, which it links:
//
//   __attribute__((visibility("hidden"))) extern const CommonModule kCommonModule = {
//       "KVPRS30", 2011, 0x140000, -16000, -17700,
//       {&KVALLOCMEMORY, &KVREALLOCMEMORY, &KVFREEMEMORY, &KVGETAPPENVPTR, &KVTRACESHOW}};
#pragma once

#include <cstdint>

#include "kv/app_env.h"
#include "kv/handles.h"

// The run-time services of the framework, with the contracts of KVALLOCMEMORY,
// KVREALLOCMEMORY, KVFREEMEMORY, KVGETAPPENVPTR and KVTRACESHOW. The memory
// services and appEnvPtr are required; a null traceShow leaves the object trace
// and the timer report silent.
struct CommonServices {
    int16_t (*allocMemory)(void** var, const void* init, uint16_t size, uint16_t tag);
    int16_t (*reallocMemory)(void** var, const void* init, uint16_t size, uint16_t tag);
    int16_t (*freeMemory)(void** var, uint16_t tag);
    AppEnvBlock* (*appEnvPtr)(RtHandle app);
    int16_t (*traceShow)(RtHandle app, const char* text, const char* text2, int16_t level);
};

struct CommonModule {
    const char* name;        // "KVLIB30", "KVPRS30", "KVDESIGN"
    uint16_t textBufTag;     // memory tag of text buffers: 1011, 2011, 3011
    uint32_t objHandleBase;  // base of object handles: 0x120000, 0x140000, 0x160000
    int16_t errorFirst;      // the deliverable's own error range, 0 and 0 when it
    int16_t errorLast;       // has none (it reports through the run-time's texts)
    CommonServices services;
};

extern const CommonModule kCommonModule;
