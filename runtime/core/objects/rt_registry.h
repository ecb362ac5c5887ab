// The handle registry shared by every task: 100 slots that turn applications,
// forms and data streams into RtHandle values with a serial per slot, so stale
// handles are refused; and the set of live control objects, whose addresses
// stand in for handles where an entry point takes a control.
#pragma once

#include <cstdint>

#include "kv/handles.h"
#include "win/windef.h"

class CRtObject;

// Takes the first free slot and stores the handle and the calling task; 0 when
// all slots are in use.
RtHandle RtHandleRegister(CRtObject* object);
// The object registered under `handle` with the two-letter `kind`, or null.
CRtObject* RtHandleLookup(int64_t handle, const char* kind);
// The task that registered the object in the handle's slot.
HTASK RtHandleTask(RtHandle handle);
// Frees the slot of `object` when the slot still holds it.
void RtHandleRelease(CRtObject* object);
// The registered application of `task`, or null.
CRtObject* RtHandleFindTaskApp(HTASK task);

void RtLiveControlAdd(CRtObject* control);
void RtLiveControlRemove(const CRtObject* control);
bool RtLiveControlContains(const void* address);
