// Queued host-control steps: start-up work that hosts queue with KVADDHCTL and
// KVGO runs from the highest type down; the binding of a run-time object to
// its host (KVSETHCTL); deleting an application's objects at design time; the
// design-time requests of KVMAPGO.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"

inline constexpr int16_t kRtErrNoHctlMemory = -10114;  // "No memory to allocate Hctl"

// Step types: what a step does, and its priority (higher runs first).
inline constexpr int16_t kHctlFormRefresh = 5;    // refresh a form's expression controls
inline constexpr int16_t kHctlFirstFetch = 10;    // fetch a cursor's first record
inline constexpr int16_t kHctlDeferredBind = 60;  // a control's deferred step
// After the first step below this type has run, the application's callback
// receives kHctlEventStarted.
inline constexpr int16_t kHctlStartedBelow = 90;
inline constexpr int16_t kHctlEventStarted = 100;

// Host types: a control on a Visual Basic form, or a hosted object whose host
// record keeps a callback.
inline constexpr int16_t kHostTypeVisualBasic = 0;
inline constexpr int16_t kHostTypeHosted = 1;

// Host messages of the steps.
inline constexpr uint16_t KVHM_FORMREFRESH = 3908;
inline constexpr uint16_t KVHM_DEFERREDBIND = 3893;
inline constexpr uint16_t KVHM_EVALUATE = 3909;

// Queues a step on `target` (a form, cursor or control object for types 5,
// 10 and 60, the host's value otherwise). Returns 0, -10675 or -10114.
KV_EXPORT int16_t KVADDHCTL(RtHandle app, intptr_t target, int16_t message, int16_t type, int16_t hostSelector);
// Removes every step on `target`. 0 or -10676.
KV_EXPORT int16_t KVREMOVEHCTL(RtHandle app, intptr_t target);
// Runs the queued steps, in design mode only those of a type above
// `minimumType`. 0, -500 when a step answered -500, or -10677.
KV_EXPORT int16_t KVGO(RtHandle app, int16_t minimumType);
// In design mode destroys the application's streams, forms and connections
// and puts the steps already run back in the queue; `destroyPending` also
// drops the queue. 0 or -10678.
KV_EXPORT int16_t KVDELETEOBJECTS(RtHandle app, int16_t destroyPending);
// Ties the object `handle` of `kind` to its host object and host type; the
// design flag counts for the application itself, or when it is in design
// mode. 0 or -10684.
KV_EXPORT int16_t KVSETHCTL(RtObjectRef handle, void* hostObject, int16_t kind, int16_t hostType, int16_t designFlag);
// Hands a design-time request to the dispatcher. Its result, or -10680.
KV_EXPORT int16_t KVMAPGO(RtHandle app, uint16_t window, intptr_t value, int32_t* out, int16_t requestCode);
