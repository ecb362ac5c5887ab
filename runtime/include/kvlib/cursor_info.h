// The cursor- and column-information records that data-stream actions 13 and 14
// exchange with programs (KVGETCURSORINFO, KVSETCURSORINFO, KVGETCOLINFO,
// KVSETCOLINFO). Both hold no pointers and keep their bytes exactly.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct KVCURSORINFO {
    uint32_t state;       // the cursor's state word
    int16_t s_ncols;      // visible columns
    int32_t recordCount;  // records read when all rows are fetched, else -1
    int32_t currency;
    uint32_t reserved1;
    uint32_t reserved2;
    uint16_t reserved3;
    uint16_t reserved4;
    char name[32];        // stream name, NUL-terminated
    char statement[512];  // at most 511 characters and a NUL
    uint32_t accessMode;
    int16_t kind;  // CursorKind
    char dbmsName[32];
    int16_t groupCount;
};

struct KVCOLINFO {
    uint32_t flags;
    uint32_t precision;
    uint32_t length;
    int16_t number;
    int16_t sqlType;
    int16_t scale;
    int16_t nullable;
    int16_t hostType;
    int16_t outPartner;  // column bound to this column's OUT port, 0 when none
    char name[32];
};
#pragma pack(pop)

static_assert(sizeof(KVCURSORINFO) == 610);
static_assert(offsetof(KVCURSORINFO, s_ncols) == 4);
static_assert(offsetof(KVCURSORINFO, recordCount) == 6);
static_assert(offsetof(KVCURSORINFO, currency) == 10);
static_assert(offsetof(KVCURSORINFO, reserved1) == 14);
static_assert(offsetof(KVCURSORINFO, reserved3) == 22);
static_assert(offsetof(KVCURSORINFO, name) == 26);
static_assert(offsetof(KVCURSORINFO, statement) == 58);
static_assert(offsetof(KVCURSORINFO, accessMode) == 570);
static_assert(offsetof(KVCURSORINFO, kind) == 574);
static_assert(offsetof(KVCURSORINFO, dbmsName) == 576);
static_assert(offsetof(KVCURSORINFO, groupCount) == 608);

static_assert(sizeof(KVCOLINFO) == 56);
static_assert(offsetof(KVCOLINFO, precision) == 4);
static_assert(offsetof(KVCOLINFO, length) == 8);
static_assert(offsetof(KVCOLINFO, number) == 12);
static_assert(offsetof(KVCOLINFO, sqlType) == 14);
static_assert(offsetof(KVCOLINFO, scale) == 16);
static_assert(offsetof(KVCOLINFO, nullable) == 18);
static_assert(offsetof(KVCOLINFO, hostType) == 20);
static_assert(offsetof(KVCOLINFO, outPartner) == 22);
static_assert(offsetof(KVCOLINFO, name) == 24);
