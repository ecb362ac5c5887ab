// The record in which the run-time and the builder library exchange a
// cursor's triggers: an array of them ends with a record whose kind and flag
// are both 0. It holds no pointer, so its bytes are fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/handles.h"

// Kinds of a trigger record; an execute trigger is kind 0 with flag 1.
inline constexpr int16_t kTriggerKindUpdate = 1;
inline constexpr int16_t kTriggerKindInsert = 2;
inline constexpr int16_t kTriggerKindFetchEquality = 8;
inline constexpr int16_t kTriggerKindExecute = 0;
inline constexpr int16_t kTriggerFlagExecute = 1;
// The records the trigger builder is handed (the last one ends the array).
inline constexpr int kTriggerRecordCapacity = 100;

#pragma pack(push, 1)
struct TriggerRecord {
    RtHandle target;       // the target data stream
    int16_t sourceColumn;  // in the source cursor, from 1
    int16_t targetColumn;  // in the target cursor, from 1
    int16_t kind;
    int16_t flag;
};
#pragma pack(pop)

static_assert(sizeof(TriggerRecord) == 12);
static_assert(offsetof(TriggerRecord, target) == 0);
static_assert(offsetof(TriggerRecord, sourceColumn) == 4);
static_assert(offsetof(TriggerRecord, targetColumn) == 6);
static_assert(offsetof(TriggerRecord, kind) == 8);
static_assert(offsetof(TriggerRecord, flag) == 10);

// True for the record that ends an array.
inline bool TriggerRecordEnds(const TriggerRecord& r) { return r.kind == 0 && r.flag == 0; }
