// The object table of the common object framework.
#include "kvcommon/obj_handles.h"

#include <cstring>

#include "kvcommon/module.h"
#include "kvcommon/named_object.h"

namespace {

// Maps numeric handles to objects through a fixed array of slots. A handle is the module's base
// plus slot times stride plus serial, so slot 2 with serial 5 gives base + 2 * stride + 5, and
// ObjHandleDecode divides it apart again. Lookup and release both go through LiveSlot, which also
// compares the serial, so a handle kept after its slot was reused finds nothing until the serial
// comes round again.
struct Slot {
    int32_t serial = 0;
    int32_t ownerKey = 0;
    CNamedObject* object = nullptr;
};

// `highWater` is one past the last occupied slot and bounds the search by owner and class.
struct Table {
    Slot slots[kObjHandleSlots];
    int32_t live = 0;
    int32_t highWater = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

// A null or empty prefix matches every class; case counts.
bool ClassMatches(const CNamedObject* object, const char* prefix) {
    if (!prefix) return true;
    size_t n = std::strlen(prefix);
    return n <= sizeof object->className && std::strncmp(object->className, prefix, n) == 0;
}

// The live slot of `handle`, or null.
Slot* LiveSlot(ObjHandle handle) {
    int32_t serial = 0;
    int32_t slot = ObjHandleDecode(handle, &serial);
    if (slot < 0) return nullptr;
    Slot& s = TheTable().slots[slot];
    if (!s.object || s.serial != serial) return nullptr;
    return &s;
}

}  // namespace

ObjHandle ObjHandleRegister(int32_t ownerKey, CNamedObject* object) {
    if (!object) return 0;
    Table& t = TheTable();
    for (int32_t i = 0; i < kObjHandleSlots; ++i) {
        Slot& s = t.slots[i];
        if (s.object) continue;
        // The serial moves on at each registration, so the first use of a slot has serial 1. It
        // must stay below the stride or it would spill into the slot number.
        s.serial = s.serial >= kObjHandleSerialLast ? 0 : s.serial + 1;
        s.ownerKey = ownerKey;
        s.object = object;
        ++t.live;
        if (i + 1 > t.highWater) t.highWater = i + 1;
        return static_cast<ObjHandle>(kCommonModule.objHandleBase + static_cast<uint32_t>(i) * kObjHandleStride +
                                      static_cast<uint32_t>(s.serial));
    }
    return 0;
}

int32_t ObjHandleDecode(ObjHandle handle, int32_t* serial) {
    // Signed 64-bit arithmetic makes a handle below the base negative instead of wrapping to a
    // large slot.
    int64_t d = static_cast<int64_t>(handle) - static_cast<int64_t>(kCommonModule.objHandleBase);
    if (d < 0) return -1;
    int64_t slot = d / kObjHandleStride;
    if (slot >= kObjHandleSlots) return -1;
    if (serial) *serial = static_cast<int32_t>(d % kObjHandleStride);
    return static_cast<int32_t>(slot);
}

CNamedObject* ObjHandleLookup(ObjHandle handle, const char* classPrefix) {
    Slot* s = LiveSlot(handle);
    if (!s || !ClassMatches(s->object, classPrefix)) return nullptr;
    return s->object;
}

// `n` counts matches from 0 in slot order, which need not be the order of registration.
CNamedObject* ObjFindByOwnerAndClass(int32_t ownerKey, const char* classPrefix, int32_t n) {
    Table& t = TheTable();
    for (int32_t i = 0; i < t.highWater; ++i) {
        const Slot& s = t.slots[i];
        if (!s.object || s.ownerKey != ownerKey || !ClassMatches(s.object, classPrefix)) continue;
        if (n-- == 0) return s.object;
    }
    return nullptr;
}

void ObjHandleRelease(ObjHandle handle) {
    Slot* s = LiveSlot(handle);
    if (!s) return;
    // The serial is kept on purpose: the next registration counts on from it, which is what makes
    // the old handle stale.
    s->object = nullptr;
    s->ownerKey = 0;
    Table& t = TheTable();
    --t.live;
    while (t.highWater > 0 && !t.slots[t.highWater - 1].object) --t.highWater;
}

int32_t ObjHandleLiveCount() { return TheTable().live; }
int32_t ObjHandleHighWater() { return TheTable().highWater; }
