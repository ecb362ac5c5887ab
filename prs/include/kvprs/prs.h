// The exports of KVPRS30 (names beginning with PRS) as they are built so far.
// Programs import them by ordinal; the ordinal table of the library lists
// them (PrsOrdinals).
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"
#include "kv/prs_records.h"

using HPRS = int32_t;

inline constexpr const char kPrsLibraryName[] = "KVPRS30.DLL";
inline constexpr const char kPrsModuleName[] = "KVPRS30";

// Allocates a property set named `name` under the KVLIB30 application `app`
// and stores its handle in *handle (cleared first). The first set of an
// application creates the dictionary that all its sets share. Returns 0, or
// -17520 for a bad name, -16130 without memory, -16131 when the object table
// is full.
KV_EXPORT int16_t PRSALLOCHANDLE(RtHandle app, const char* name, HPRS* handle);
// Frees a set; the last set of an application drops the clipboard set.
// Returns 0, or -16615 for a bad handle.
KV_EXPORT int16_t PRSFREEHANDLE(HPRS handle);
// The n-th (from 0) set of `app` into *handle. 0, or -300 when there is none.
KV_EXPORT int16_t PRSENUMHANDLE(RtHandle app, int16_t n, HPRS* handle);
// Checks the handle. 0, or -16613.
KV_EXPORT int16_t PRSISMENUENABLED(HPRS handle, int16_t value);
// Writes the application's named timers to the trace. 0, or -16611.
KV_EXPORT int16_t PRSPRINT(HPRS handle, int16_t reserved);
// Shows "\n Unrecoverable Error - " and the code's text (98 characters at
// most) in a system-modal box "Fatal Error" without an owner. Returns 0.
KV_EXPORT int16_t PRSSHOWFATALERROR(int16_t code);

// Class enumeration: selector 0 restarts and gives the first class, 1 the
// next, anything else looks that class id up. Returns the base id, -300 past
// the last class or for an unknown id, -16616 for a bad handle. `info` may be
// null.
KV_EXPORT int16_t PRSGETNEXTCLASS(HPRS handle, PrsClassInfo* info, int16_t selector);
// The classes that may be created under `parentClass` (`next` 0 starts anew).
// Fills the first 44 bytes of `info` (may be null). Returns the base id, -300
// when none is left or the parent class does not exist, -16617 bad handle.
KV_EXPORT int16_t PRSGETNEXTCHILD(HPRS handle, PrsClassInfo* info, uint16_t parentClass, int16_t next);
// Finds a property of a class by *id (or by `name` when not null and not
// empty): copies its definition (sizeof(PrsPropertyDef) bytes) into `def`,
// writes the entry's SubID into *id, its Offset and Bits (pointers may be
// null) and its dotted name into `fullName` (`size` bytes, may be null).
// Returns 0, or -16410 with `def` zeroed. The handle is not checked: one that
// does not resolve finds nothing.
KV_EXPORT int16_t PRSGETPROPERTYDEF(HPRS handle, uint16_t classId, int16_t* id, const char* name, void* def,
                                    int16_t* offset, int16_t* bits, char* fullName, int16_t size);
// Copies the name of a data type into `buffer`. Returns 0.
KV_EXPORT int16_t PRSGETDATATYPENAME(uint16_t type, char* buffer);
