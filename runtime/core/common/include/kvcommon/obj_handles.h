// The framework's object table: numbered 32-bit handles that callers can hold
// across calls. A handle is the module's base + slot x 234567 + serial; the
// serial of a slot moves on at every registration, so a stale handle to a
// reused slot no longer matches. One table per deliverable, shared by all tasks.
#pragma once

#include <cstdint>

using ObjHandle = int32_t;

inline constexpr int32_t kObjHandleSlots = 1000;
inline constexpr int32_t kObjHandleStride = 234567;
inline constexpr int32_t kObjHandleSerialLast = 234566;

class CNamedObject;

// Registers `object` in the first free slot under `ownerKey` (an application
// handle). Returns the handle, or 0 when all slots are taken.
ObjHandle ObjHandleRegister(int32_t ownerKey, CNamedObject* object);
// The slot of `handle` with its serial in *serial (when given), or -1 when the
// handle lies outside this module's table.
int32_t ObjHandleDecode(ObjHandle handle, int32_t* serial);
// The object of a live handle whose class name begins with `classPrefix`
// (compared with case; null matches every class), else null.
CNamedObject* ObjHandleLookup(ObjHandle handle, const char* classPrefix);
// The n-th (from 0) registered object in slot order with that owner key and
// class prefix, or null.
CNamedObject* ObjFindByOwnerAndClass(int32_t ownerKey, const char* classPrefix, int32_t n);
// Frees the slot of a live handle; the serial stays so that the handle is not
// given out again. Unknown or stale handles change nothing.
void ObjHandleRelease(ObjHandle handle);

// The number of live entries and one past the highest slot in use.
int32_t ObjHandleLiveCount();
int32_t ObjHandleHighWater();
