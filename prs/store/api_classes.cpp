// The exports of the dictionary: enumerating classes and child classes, and
// finding property definitions.
#include <cstring>

#include "dictionary.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_module.h"

namespace {

// Answers questions about the class dictionary: which classes exist, which may sit under a given
// parent, and how a property of a class is defined. Both enumerations keep their place in the
// set's one classCursor between calls, so a step of either moves the other. Class records are
// assembled in a zeroed local and then copied, in full or only their first part, so a caller with
// the shorter buffer is not overrun.
void FillInfo(const PrsClassDef* cls, PrsClassInfo* info, size_t bytes) {
    if (!info) return;
    PrsClassInfo full{};
    std::memcpy(full.name, cls->name, sizeof full.name);
    full.propertyCount = cls->propertyCount;
    std::memcpy(full.parents, cls->parents, sizeof full.parents);
    full.bitmapId = cls->bitmapId;
    full.cursorId = cls->cursorId;
    full.instance = PrsModuleInstance();
    std::memcpy(info, &full, bytes);
}

int16_t BaseId(const PrsClassDef* cls) { return static_cast<int16_t>(PrsBaseClassId(cls->id)); }

}  // namespace

KV_EXPORT int16_t PRSGETNEXTCLASS(HPRS handle, PrsClassInfo* info, int16_t selector) {
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleNextClass;
    const PrsClassDef* cls = nullptr;
    if (selector == 0) {
        db->classCursor.classIndex = 0;
        cls = PrsClassAt(0);
    } else if (selector == 1) {
        // The index stops at kPrsClassCount, so repeated calls past the end do not run on. After
        // selector 0 the first call with 1 gives class 1.
        if (db->classCursor.classIndex < kPrsClassCount) ++db->classCursor.classIndex;
        cls = PrsClassAt(db->classCursor.classIndex);
    } else {
        // The cursor stays where it is. Ids 0 and 1 cannot be looked up this way, and an id above
        // 32767 arrives negative: -1 becomes 65535.
        cls = PrsFindClassDef(static_cast<uint16_t>(selector));
    }
    if (!cls) return kPrsEndOfData;
    FillInfo(cls, info, sizeof(PrsClassInfo));
    return BaseId(cls);
}

KV_EXPORT int16_t PRSGETNEXTCHILD(HPRS handle, PrsClassInfo* info, uint16_t parentClass, int16_t next) {
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleNextChild;
    if (!next) {
        // Tested only on a restart and before the cursor is cleared, so an unknown parent leaves a
        // running enumeration in place.
        if (!PrsFindClassDef(parentClass)) return kPrsEndOfData;
        db->classCursor = {};
    }
    uint16_t parent = PrsBaseClassId(parentClass);
    PrsClassCursor& cursor = db->classCursor;
    // A resumed call enters with the saved slot; only moving on to another class sets it back to
    // 0.
    for (; cursor.classIndex < kPrsClassCount; ++cursor.classIndex, cursor.parentSlot = 0) {
        const PrsClassDef* cls = PrsClassAt(cursor.classIndex);
        // A zero entry ends a class's list of parents early.
        for (; cursor.parentSlot < kPrsParentSlots && cls->parents[cursor.parentSlot]; ++cursor.parentSlot) {
            if (cls->parents[cursor.parentSlot] == parent) {
                // The return skips the loop's own increment, so the slot is stepped here;
                // otherwise the next call would find the same match again. A match in slot 1 of
                // class 4 saves slot 2, and the search goes on from there.
                ++cursor.parentSlot;
                FillInfo(cls, info, kPrsClassInfoChildPart);
                return BaseId(cls);
            }
        }
    }
    return kPrsEndOfData;
}

KV_EXPORT int16_t PRSGETPROPERTYDEF(HPRS handle, uint16_t classId, int16_t* id, const char* name, void* def,
                                    int16_t* offset, int16_t* bits, char* fullName, int16_t size) {
    PrsDb* db = PrsDbFromHandle(handle);
    UserContext* context = db ? db->Dictionary() : nullptr;
    PrsPropertyFound found;
    // A null id is passed as -1. On failure *id, *offset, *bits and fullName keep their old
    // contents.
    if (!context || !context->FindProperty(classId, id ? *id : -1, name, &found)) {
        if (def) std::memset(def, 0, sizeof(PrsPropertyDef));
        return kPrsErrBadProperty;
    }
    if (def) std::memcpy(def, found.definition, sizeof(PrsPropertyDef));
    if (id) *id = found.subId;
    if (offset) *offset = found.offset;
    if (bits) *bits = found.bits;
    if (fullName && size > 0) {
        // With size 8, at most 7 characters are kept. strncpy fills the unused rest with zeros, so
        // the buffer must really hold `size` bytes.
        std::strncpy(fullName, found.fullName, static_cast<size_t>(size - 1));
        fullName[size - 1] = '\0';
    }
    return 0;
}
