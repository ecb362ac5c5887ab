// Event exports: the callback of an object, firing an event on an object, and
// running an action list for a host.
#pragma once

#include <cstdint>

#include "kv/events.h"
#include "kv/export.h"
#include "kv/handles.h"

// The host message that delivers an event: wParam the event, lParam the record.
inline constexpr uint16_t KVHOSTMSG_DISPATCHEVENT = 3903;
// The values callers pass as the ignored arguments of KVEXECACTLIST.
inline constexpr int16_t kExecActListFirst = 100;

// Registers `callback` (null: none) with its user and kind longs on the
// object `handle` of the kind `kindLong` (100, 101, 102, 107). 0 or -10689.
KV_EXPORT int16_t KVSETEVENTHANDLER(RtObjectRef handle, KvEventCallback callback, int32_t userLong, int32_t kindLong);
// Delivers `event` on the object: its action list (hosted objects only), the
// host message 3903, the callback. Returns the action list's result; 0 when
// none ran, the object is unknown or in design mode.
KV_EXPORT int16_t KVFIREEVENT(RtObjectRef handle, int16_t event, KVGENEVENT* record, const char* actions, int16_t kind);
// Runs `actions` for the calling task's application with the event record and
// `hostObject`. The action list's result, or -10656 without an application.
KV_EXPORT int16_t KVEXECACTLIST(void* hostObject, int16_t ignored1, const char* actions, int16_t ignored2,
                                KVGENEVENT* record);
