// The run block of an object: its values in their run slots (the run block
// itself for flag 0x40, else the class's extra area; structured values of
// flag 0x20 in the reserved part after it), and the raising of object events.
#include <cstring>

#include "data_types.h"
#include "kvlib/events.h"
#include "kvlib/forms.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "win/gdi.h"

namespace {

// Tag given to the block that holds the extra area and the reserved part, both when
// PrepareRunBlock allocates it and when FreeRunBlock frees it.
constexpr uint16_t kExtraTag = 2113;
// StoreRunValue adds the property id modulo 100, so variable values use tags 2400 to 2499.
constexpr uint16_t kRunValueTagBase = 2400;
constexpr uint16_t kDetachMessage = 130;

// For these two type groups the slot holds a pointer to a separately allocated block. Callers also
// test for kPrsTypeName, whose text lies in the slot itself.
bool IsVariable(const PrsPropertyDef* def) { return PrsTypeGroup(def->type) == 6 || PrsTypeGroup(def->type) == 7; }

}  // namespace

// Offsets count from the start of the run block or of the extra area, depending on the flag. With
// an extraSize of 20, offset 16 gives extra + 16, while offset 20 gives null because the reserved
// part begins there. Null also means that the extra area is not allocated yet, so callers must
// test the result.
static uint8_t* Slot(PrsOb* ob, const PrsPropertyDef* def) {
    if (def->flags & kPrsPropInRunBlock) return reinterpret_cast<uint8_t*>(&ob->runBlock) + def->offset;
    if (!ob->runBlock.extra || !ob->classDef || def->offset >= ob->classDef->extraSize) return nullptr;
    return static_cast<uint8_t*>(ob->runBlock.extra) + def->offset;
}

// Nothing is copied: the result points into the run block, the extra area or a value's own block.
// It must not be kept across StoreRunValue, which may move a variable value, or across
// FreeRunBlock. An empty variable value yields the class default instead of null.
const void* PrsOb::RunValue(const PrsPropertyDef* def) {
    uint8_t* slot = Slot(this, def);
    if (!slot) return nullptr;
    if (IsVariable(def) && def->type != kPrsTypeName) {
        void* p;
        std::memcpy(&p, slot, sizeof p);
        return p ? p : PrsDefaultValue(def);
    }
    if (def->flags & kPrsPropReservedSpace) {
        void* p;
        std::memcpy(&p, slot, sizeof p);
        return p;
    }
    return slot;
}

// Variable values get a block of their own, sized to the value; fixed ones are copied over the
// bytes in place. The caller keeps ownership of `value` in both cases.
int16_t PrsOb::StoreRunValue(int16_t id, const PrsPropertyDef* def, const void* value) {
    uint8_t* slot = Slot(this, def);
    if (!slot) return kPrsErrRunSlotMissing;
    if (IsVariable(def) && def->type != kPrsTypeName) {
        void* p;
        std::memcpy(&p, slot, sizeof p);
        int32_t size = value ? PrsDataTypeSize(value, def->type) : 0;
        // Ids 7 and 107 both give 2407, so a tag does not identify a property uniquely.
        auto tag = static_cast<uint16_t>(kRunValueTagBase + id % 100);
        // A null value counts as size 0 and drops the block held so far.
        if (size <= 0) {
            if (p) KVFREEMEMORY(&p, 0);
        } else if (KVREALLOCMEMORY(&p, value, static_cast<uint16_t>(size), tag) < 0) {
            return kPrsErrRunValueAlloc;
        }
        // The reallocation can move the block, so the slot must receive the pointer again. memcpy
        // is used because a slot is a plain byte offset with no promised alignment.
        std::memcpy(slot, &p, sizeof p);
        return 0;
    }
    int32_t size = def->type == kPrsTypeName ? kPrsNameSize : PrsDataTypeSize(value, def->type);
    if (size <= 0) return kPrsErrRunSlotType;
    uint8_t* target = slot;
    // Here the slot holds an address, and the value belongs where it points. PrepareRunBlock must
    // have set that address first; a null one is refused rather than written through.
    if (def->flags & kPrsPropReservedSpace) {
        void* p;
        std::memcpy(&p, slot, sizeof p);
        if (!p) return kPrsErrRunSlotMissing;
        target = static_cast<uint8_t*>(p);
    }
    if (def->type == kPrsTypeName) {
        // strncpy copies at most kPrsNameSize - 1 characters, so the last byte stays zero from
        // this fill and a name that is too long is cut but still terminated.
        std::memset(target, 0, static_cast<size_t>(size));
        std::strncpy(reinterpret_cast<char*>(target), static_cast<const char*>(value), kPrsNameSize - 1);
    } else {
        std::memcpy(target, value, static_cast<size_t>(size));
    }
    return 0;
}

// Builds the block in a fixed order: extra area, data, addresses of structured values, stored
// values, then rules and resolution. A prepared object or one without a class returns 0 at once,
// so callers may call it before any use of the block.
int16_t PrsOb::PrepareRunBlock() {
    if (IsPrepared() || !classDef) return 0;
    // One allocation serves both parts: an extraSize of 20 and a reservedSize of 12 give 32 bytes,
    // with structured values starting at byte 20.
    int32_t extraSize = classDef->extraSize + classDef->reservedSize;
    if (extraSize > 0 && !runBlock.extra) {
        void* p = nullptr;
        if (KVALLOCMEMORY(&p, nullptr, static_cast<uint16_t>(extraSize), kExtraTag) < 0) return kPrsErrExtraAlloc;
        // Pointer slots must start as null: StoreRunValue hands the old pointer to the
        // reallocation, and the loop below assigns an address only where none is set.
        std::memset(p, 0, static_cast<size_t>(extraSize));
        runBlock.extra = p;
    }
    if (int16_t rc = LoadData(); rc < 0) return rc;
    int32_t reserved = classDef->extraSize;
    int16_t id = 0;
    for (const PrsPropertyDef* const* p = classDef->properties; *p; ++p, ++id) {
        const PrsPropertyDef* def = *p;
        if ((def->flags & kPrsPropReservedSpace) && PrsTypeGroup(def->type) == 5) {
            uint8_t* slot = Slot(this, def);
            void* current = nullptr;
            if (slot) std::memcpy(&current, slot, sizeof current);
            if (slot && !current && runBlock.extra) {
                void* at = static_cast<uint8_t*>(runBlock.extra) + reserved;
                std::memcpy(slot, &at, sizeof at);
                // The remainder of the type code is the value's byte count, so the next structured
                // value starts right behind this one.
                reserved += def->type % kPrsTypeGroupDivisor;
            }
        }
        if (def->flags & kPrsPropRunTimeOnly) continue;
        uint8_t scratch[kPrsInlineLimit];
        // Property 0 is the object's name and comes from the header, not from the data. The
        // scratch buffer lives for one pass of the loop, so a value placed there has to be stored
        // before the next property.
        const void* value = id == 0 ? static_cast<const void*>(header.Name) : data.LocateValue(id, def, scratch);
        if (!value) continue;
        // The handle is cleared in a local copy, so the run slot starts without a bitmap handle
        // while the stored data stays unchanged.
        if (def->type == kPrsTypeBitMap) {
            PrsBitMapValue copy;
            std::memcpy(&copy, value, sizeof copy);
            copy.Handle = 0;
            if (int16_t rc = StoreRunValue(id, def, &copy); rc < 0) return rc;
        } else if (int16_t rc = StoreRunValue(id, def, value); rc < 0) {
            return rc;
        }
    }
    runBlock.object = this;
    // The structured values start their resolution with the block.
    id = 0;
    // A second pass, so that each stored value is already in its slot before the first rule is
    // applied or value resolved.
    for (const PrsPropertyDef* const* p = classDef->properties; *p; ++p, ++id) {
        if (((*p)->flags & kPrsPropRunTimeOnly) || !PrsTypeHasFlags((*p)->type)) continue;
        if (void* v = const_cast<void*>(RunValue(*p))) {
            PrsApplyFromRule(this, *p, v);
            PrsResolveValue(this, *p);
        }
    }
    runBlock.object = this;
    runBlock.baseClassId = static_cast<int16_t>(BaseClass());
    runBlock.classProc = classDef->classProc;
    runBlock.appHandle = set->AppHandle();
    runBlock.runFlags = set->mode == kPrsModeDesign ? kPrsRunDesignMode : 0;
    return 0;
}

// Refreshes a live block from the data without rebuilding it. The name and run-time-only
// properties keep their current values, as do properties for which the data has no value.
void PrsOb::ReloadRunValues() {
    if (!IsPrepared() || !classDef) return;
    int16_t id = 0;
    for (const PrsPropertyDef* const* p = classDef->properties; *p; ++p, ++id) {
        const PrsPropertyDef* def = *p;
        if (id == 0 || (def->flags & kPrsPropRunTimeOnly)) continue;
        uint8_t scratch[kPrsInlineLimit];
        const void* value = data.LocateValue(id, def, scratch);
        if (!value) continue;
        // The old value has to be released while its bytes are still in the slot; the store below
        // overwrites them.
        if (PrsTypeHasFlags(def->type)) PrsReleaseValue(this, def);
        StoreRunValue(id, def, value);
        if (void* v = const_cast<void*>(RunValue(def)); v && PrsTypeHasFlags(def->type)) {
            PrsApplyFromRule(this, def, v);
            PrsResolveValue(this, def);
        }
    }
}

// Teardown runs from the outside in: engine object, class procedure, values, their blocks, then
// the area holding the slots. Each step still reads what the later ones destroy.
void PrsOb::FreeRunBlock() {
    if (!IsPrepared()) return;
    if (set->engine && runBlock.engineObject) set->engine->RyxDestroyObject(&runBlock);
    if (runBlock.classProc) runBlock.classProc(&runBlock, runBlock.window, kDetachMessage, 0, 0);
    if (classDef)
        for (const PrsPropertyDef* const* p = classDef->properties; *p; ++p)
            if (!((*p)->flags & kPrsPropRunTimeOnly)) PrsReleaseValue(this, *p);
    if (classDef) {
        // Unlike the release pass above, this one includes run-time-only properties, since their
        // slots can own a block too.
        for (const PrsPropertyDef* const* p = classDef->properties; *p; ++p) {
            const PrsPropertyDef* def = *p;
            if (!IsVariable(def) || def->type == kPrsTypeName) continue;
            uint8_t* slot = Slot(this, def);
            void* block = nullptr;
            if (slot) std::memcpy(&block, slot, sizeof block);
            if (block) KVFREEMEMORY(&block, 0);
        }
    }
    // A Resource that goes with users left takes its bitmap along.
    if (BaseClass() == kPrsClassResource && runBlock.window) DeleteObject(runBlock.window);
    // The slots read above lie in this area, so it can go only after their blocks are freed.
    if (runBlock.extra) KVFREEMEMORY(&runBlock.extra, kExtraTag);
    // Clears the class procedure along with the rest, so a later SendClass answers 0 instead of
    // calling it.
    std::memset(&runBlock, 0, sizeof runBlock);
}

// Runs the action list first and then one handler; both can write the result through the record.
// It starts at 0, and a handler that sets it overrides what the action list left.
int32_t PrsRaiseObjectEvent(PrsRunBlock* block, int16_t event, intptr_t argument1, intptr_t argument2,
                            const char* action) {
    if (!block || !block->object) return 0;
    PrsOb* ob = block->object;
    int32_t result = 0, auxiliary = 0;
    // The record carries pointers to the arguments: action lists and
    // handlers read them through the pointers.
    auto first = static_cast<int32_t>(argument1), second = static_cast<int32_t>(argument2);
    RtHandle handle = static_cast<RtHandle>(block->ObjectHandle);
    PrsOb* form = block->form;
    KVGENEVENT record{&result, &first, &second, &auxiliary, &handle, block, form ? &form->runBlock : nullptr, form};
    // In design mode, or before the set is running, the action text is not executed, but the
    // handler below still hears the event.
    if (ob->set->running && ob->set->mode != kPrsModeDesign && action && *action) {
        if (form && form->runBlock.ObjectHandle) KVSETCURRENTFORM(form->runBlock.ObjectHandle);
        KVEXECACTLIST(block, kExecActListFirst, action, 0, &record);
    }
    // The nearest handler wins: if a control has none and both its form and its folder do, only
    // the form's is called.
    for (PrsOb* o = ob; o; o = o->parentOb) {
        if (o->eventHandler) {
            o->eventHandler(event, o->eventUserPointer, o->eventUserValue, &record);
            break;
        }
    }
    return result;
}
