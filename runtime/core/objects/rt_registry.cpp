// The handle registry and the set of live controls.
#include "rt_registry.h"

#include <unordered_set>

#include "rt_object.h"
#include "win/kernel.h"

namespace {

// Turns objects into numeric handles and back through one fixed table shared by all tasks, and
// keeps a separate set of live control addresses. Registration fills the first free slot and
// writes the handle into the object; lookup finds the slot by arithmetic, then compares the
// object's own handle, so an older serial of a reused slot gives null.
struct Slot {
    CRtObject* object = nullptr;
    int32_t serial = 0;
    HTASK task = 0;
};

Slot g_slots[kRtHandleSlots];

std::unordered_set<const void*>& LiveControls() {
    // Allocated once and never deleted, so controls destroyed during static destruction can still
    // remove themselves.
    static auto* controls = new std::unordered_set<const void*>();
    return *controls;
}

// Handles below the base mostly leave a negative remainder; an exact multiple of the slot count
// below it gives 0, which lookup's handle comparison then refuses.
int SlotOf(int64_t handle) {
    int64_t rest = (handle - kRtHandleBase) % kRtHandleSlots;
    return rest < 0 ? -1 : static_cast<int>(rest);
}

}  // namespace

RtHandle RtHandleRegister(CRtObject* object) {
    for (int i = 0; i < kRtHandleSlots; ++i) {
        Slot& slot = g_slots[i];
        if (slot.object) continue;
        // With 100 slots, slot 3 yields base + 3, then base + 103 on its next use.
        RtHandle handle = kRtHandleBase + i + kRtHandleSlots * slot.serial;
        slot.serial = slot.serial >= kRtHandleSerialLast ? 0 : slot.serial + 1;
        slot.object = object;
        slot.task = GetCurrentTask();
        object->handle = handle;
        return handle;
    }
    return 0;
}

CRtObject* RtHandleLookup(int64_t handle, const char* kind) {
    int i = SlotOf(handle);
    if (i < 0) return nullptr;
    CRtObject* object = g_slots[i].object;
    if (!object || object->handle != handle || !object->IsKind(kind)) return nullptr;
    return object;
}

HTASK RtHandleTask(RtHandle handle) {
    int i = SlotOf(handle);
    return i < 0 ? 0 : g_slots[i].task;
}

void RtHandleRelease(CRtObject* object) {
    int i = SlotOf(object->handle);
    // An object that was never registered may map to another object's slot, hence the pointer
    // comparison.
    if (i >= 0 && g_slots[i].object == object) g_slots[i].object = nullptr;
}

CRtObject* RtHandleFindTaskApp(HTASK task) {
    for (const Slot& slot : g_slots) {
        if (slot.object && slot.task == task && slot.object->IsKind(kKindApplication)) return slot.object;
    }
    return nullptr;
}

void RtLiveControlAdd(CRtObject* control) { LiveControls().insert(control); }
void RtLiveControlRemove(const CRtObject* control) { LiveControls().erase(control); }
bool RtLiveControlContains(const void* address) { return LiveControls().count(address) != 0; }
