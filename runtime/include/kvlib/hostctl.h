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
// Design-time requests of KVMAPGO.
enum MapGoRequestCode : int16_t {
    kMapGoBinding = 1000,           // the Visual Object Binding dialog
    kMapGoTriggerList = 1001,       // the trigger-list builder of the cursor named by the text
    kMapGoColumnAttributes = 1002,  // the Column Attributes dialog of the stream named by the text
    kMapGoVcDefaultForm = 1003,     // the builder's GenerateVCDefaultForm with the value the data points to
    kMapGoDefaultForm = 1004,       // the builder's GenerateDefaultForm, as 1003
    kMapGoDbMode = 1005,            // "Set Database Mode" on the 32-bit word the data points to
    kMapGoCursorMode = 1006,        // "Set Cursor Mode" on the 32-bit word the data points to
    kMapGoNothing = 1007,
    kMapGoZubForm = 1008,     // the builder's GenerateZUBDefaultForm: the text is a name buffer
    kMapGoActionList = 1009,  // the action-list editor of the event property whose id the text holds
    kMapGoCrossTab = 1010,    // the crosstab dialog of the stream named by the text
    kMapGoZubReport = 1011,   // the builder's GenerateZUBRpt: the text is a name buffer
};
// The name buffer that the callers of 1008 and 1011 hand as the request text,
// first byte cleared: the builder writes the generated file's name into it.
inline constexpr uint16_t kMapGoNameBufferSize = 130;

// Hands a design-time request to the dispatcher: `value` is the request text
// (a pointer or a number, as the request says), `out` the request data (null:
// a scratch word of the dispatcher stands in). The builder library is loaded
// for the application on its first request of any code. Returns 0 for every
// request that ran, -10110 without memory for the builder table, -10680 for a
// handle that is no application of the calling task.
KV_EXPORT int16_t KVMAPGO(RtHandle app, uint16_t window, intptr_t value, int32_t* out, int16_t requestCode);
