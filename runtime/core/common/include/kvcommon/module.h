// The constants that make the common object framework part of one deliverable.
// The framework is one static library linked into KVLIB30, KVPRS30 and KVDESIGN;
// each of them defines kCommonModule once (with hidden visibility, so every
// library keeps its own).
#pragma once

#include <cstdint>

struct CommonModule {
    const char* name;          // "KVLIB30", "KVPRS30", "KVDESIGN"
    uint16_t textBufTag;       // memory tag of text buffers: 1011, 2011, 3011
    uint32_t objHandleBase;    // base of object handles: 0x120000, 0x140000, 0x160000
    int16_t errorFirst;        // the deliverable's own error range, 0 and 0 when it
    int16_t errorLast;         // has none (it reports through the run-time's texts)
};

extern const CommonModule kCommonModule;
