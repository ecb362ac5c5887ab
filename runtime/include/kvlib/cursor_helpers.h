// The cursor-helper exports: validation rules and their checks, the host's
// group-break records, the report writer's fetch over a master and its
// details, and the host's copy of the button enable mask.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"

// Sets a validation rule: `column` > 0 the column's rule (an expression,
// optionally followed by "AbortOnError", "ContinueOnError" or
// "RestoreOldData"), 0 the row's rule. Returns 0, the rule's error, or 0 for a
// bad handle.
KV_EXPORT int16_t KVSETVALIDATE(RtHandle stream, const char* rules, int16_t column);
// Runs the validations of the object `handle` of `kind` (only data streams,
// kind 102, have any): `column` > 0 that column's rule, 0 every column and, for
// event 7048, the row's rule. Returns 0, 9 (abort), 2 (restore the old data),
// -15060, or -10684 when the object is not found.
KV_EXPORT int16_t KVVALIDATE(RtObjectRef handle, int16_t kind, int16_t column, int16_t event);
// Binds the host's group record of group `group` (0: the cursor's own record
// of the report fetch); its first word receives 0x02 at a group's start and
// 0x04 at its end. Returns 0, -1 for a group that does not exist, or -10683.
KV_EXPORT int16_t KVBINDGRPINFO(RtHandle stream, int16_t group, int16_t* record);
// The report writer's fetch: mode 0 next (details first), 3 previous, 8 save
// and 9 restore the current records of the master and its details, any other
// fetch mode on the master; a, b are the high and low word of the record
// number, `context` and the last two words are not used. Returns the fetch's
// result or -10681.
KV_EXPORT int16_t KVRWFETCH(RtHandle stream, int16_t a, int16_t b, int16_t mode, int32_t context, int16_t reserved1,
                            int16_t reserved2);
// Keeps `mask` (null: none) as the host's copy of the button enable mask and
// writes the current mask into it. Returns 0 or -10685.
KV_EXPORT int16_t KVBINDENDISMASK(RtHandle stream, uint32_t* mask);
