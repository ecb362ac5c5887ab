// Inherited structured values: a value whose From names its Folder (1), its
// Form (2) or its parent (3) takes the source's effective flags word and
// resolved value; a value of its own (From 0) is packed and made live in the
// engine (3845), and released again (3846). Changes pass on to the children
// that have windows, and the engine hears of each value resolved again (3841).
#include <cstring>

#include "data_types.h"
#include "kv/ascii.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "value_formats.h"

namespace {

// The From code is the low three bits of the Flags word; the other bits must survive when it is
// rewritten.
constexpr uint32_t kFromMask = 0x7;
constexpr uint32_t kFromSelf = 0, kFromFolder = 1, kFromForm = 2, kFromParent = 3;

uint32_t FromOf(const PrsFlagsHead* head) {
    uint32_t flags;
    std::memcpy(&flags, &head->Flags, sizeof flags);
    return flags & kFromMask;
}

// The Folder and Form searches start at the parent, not at the object itself. Null comes back for
// From 0, for codes 4 to 7 and for an object without a parent.
PrsOb* SourceOf(PrsOb* ob, uint32_t from) {
    switch (from) {
    case kFromFolder:
        return ob->parentOb ? ob->parentOb->FindFolder() : nullptr;
    case kFromForm:
        return ob->parentOb ? ob->parentOb->NearestForm() : nullptr;
    case kFromParent:
        return ob->parentOb;
    default:
        return nullptr;
    }
}

// The same property of another object's class, by name.
const PrsPropertyDef* SameProperty(PrsOb* other, const PrsPropertyDef* def, int16_t* id) {
    if (!other->classDef) return nullptr;
    int16_t n = 0;
    // The type must match as well as the name, because callers copy words between the two values
    // and use one layout's offsets for both.
    for (const PrsPropertyDef* const* p = other->classDef->properties; *p; ++p, ++n)
        if (std::strcmp((*p)->name, def->name) == 0 && (*p)->type == def->type) {
            // This is the position in the other class's own list, which can differ from the
            // caller's position for the same property.
            if (id) *id = n;
            return *p;
        }
    return nullptr;
}

// The Resource under the Project that a BitMap value names.
PrsOb* NamedResource(PrsOb* ob, const PrsBitMapValue* value) {
    // One byte longer than the name field, so a name that fills the field still ends in a zero.
    char name[kPrsNameSize + 1] = {};
    std::memcpy(name, value->BitmapName, kPrsNameSize);
    if (!name[0]) return nullptr;
    PrsOb* project = ob->FindProject();
    if (!project || project->Open(false) < 0) return nullptr;
    for (PrsOb* c : project->children)
        if (!c->deleted && c->BaseClass() == kPrsClassResource && kv::EqualNoCase(c->Name().c_str(), name)) return c;
    return nullptr;
}

// The bitmap rule: a named value uses its Resource's bitmap; one without a
// name and handle whose Mode asks for a picture takes the Folder's blank
// bitmap; a value with a handle is made live in the engine.
void MakeBitmapLive(PrsOb* ob, PrsBitMapValue* value) {
    // A named value sends no message of its own here; it borrows the Resource's handle. If the
    // Resource is not found or gives no bitmap, Handle and Resolved keep what they held.
    if (value->BitmapName[0]) {
        PrsOb* resource = NamedResource(ob, value);
        uint16_t handle = 0;
        if (resource && resource->CreateBitmap(&handle) == 0 && handle) {
            value->Handle = handle;
            PrsBitMapValue* wall = resource->runBlock.WallPaper;
            uint32_t resolved = wall ? wall->head.Resolved : 0;
            value->head.Resolved = resolved;
        }
        return;
    }
    int32_t handle = value->Handle;
    uint16_t mode = value->Mode;
    if (handle == 0 && mode > 0)
        if (PrsOb* folder = ob->FindFolder()) {
            uint8_t scratch[kPrsInlineLimit];
            if (const void* blank = folder->CurrentValue("BlankBMP", scratch))
                std::memcpy(&handle, blank, sizeof handle);
            value->Handle = handle;
        }
    // Reached with the value's own handle or the Folder's blank one; with neither, the engine is
    // told nothing.
    if (handle && ob->set->engine)
        ob->set->engine->RyxSendMessage(&ob->runBlock, kRyxMsgValueLive, kPrsTypeBitMap,
                                        reinterpret_cast<intptr_t>(value));
}

void ReleaseBitmap(PrsOb* ob, PrsBitMapValue* value) {
    // Read before it is cleared, since a nonzero handle is the sign that the Resource's bitmap was
    // taken and has to be given back.
    int32_t handle = value->Handle;
    if (value->BitmapName[0]) {
        value->Handle = 0;
        value->head.Resolved = 0;
        if (handle)
            if (PrsOb* resource = NamedResource(ob, value)) resource->ReleaseBitmap();
        return;
    }
    if (!handle) return;
    if (ob->set->engine)
        ob->set->engine->RyxSendMessage(&ob->runBlock, kRyxMsgValueReleased, kPrsTypeBitMap,
                                        reinterpret_cast<intptr_t>(value));
    // Cleared only after the message, which passes the value's address, so the handle is still
    // there for the engine to read.
    value->Handle = 0;
}

}  // namespace

void PrsApplyFromRule(PrsOb* ob, const PrsPropertyDef* def, void* value) {
    if (!PrsTypeHasFlags(def->type) || !value) return;
    auto* head = static_cast<PrsFlagsHead*>(value);
    uint32_t flags;
    std::memcpy(&flags, &head->Flags, sizeof flags);
    uint16_t base = ob->BaseClass();
    // A Folder always ends with From 0, a Form or Report can keep only From 1, and other classes
    // keep their From just for properties flagged kPrsPropInRunBlock. Flags 0x12 on a Form thus
    // become 0x10, while 0x11 stays.
    bool clear = base == kPrsClassFolder ||
                 ((base == kPrsClassForm || base == kPrsClassReport) && (flags & kFromMask) != kFromFolder) ||
                 (base != kPrsClassForm && base != kPrsClassReport && !(def->flags & kPrsPropInRunBlock));
    if (clear) {
        flags &= ~kFromMask;
        std::memcpy(&head->Flags, &flags, sizeof flags);
    }
}

// The Color parts of a ThreeD or Caption value take the value's From and are
// resolved against the same parts of the source (or packed, for a value of
// its own).
static void ResolveNested(void* value, const PrsPropertyDef* def, uint32_t from, const void* source) {
    int32_t index = 0;
    const PrsPropertyDef* sub = nullptr;
    while (void* part = PrsNextNestedFlagged(value, def, &index, &sub)) {
        auto* head = static_cast<PrsFlagsHead*>(part);
        uint32_t flags;
        std::memcpy(&flags, &head->Flags, sizeof flags);
        // Replaces the From bits alone: flags 0x28 with from 3 give 0x2B.
        flags = (flags & ~kFromMask) | from;
        std::memcpy(&head->Flags, &flags, sizeof flags);
        if (from == kFromSelf || !source) {
            PrsPackFlagFields(sub->type, part);
        } else {
            // The part's offset holds in the source too, because SameProperty accepted only a
            // property of the same type.
            const auto* sourceHead =
                reinterpret_cast<const PrsFlagsHead*>(static_cast<const uint8_t*>(source) + sub->offset);
            uint32_t effective = sourceHead->Effective, resolved = sourceHead->Resolved;
            head->Effective = effective;
            head->Resolved = resolved;
        }
        PrsUnpackFlagFields(sub->type, part);
    }
}

// True means the value was resolved, and PrsPropagateInherited then passes the change to children
// that inherit from their parent. The source's words are copied as they stand, so a source has to
// be resolved before the values that depend on it.
bool PrsResolveValue(PrsOb* ob, const PrsPropertyDef* def) {
    if (!PrsTypeHasFlags(def->type)) return false;
    auto* value = const_cast<void*>(ob->RunValue(def));
    if (!value) return false;
    auto* head = static_cast<PrsFlagsHead*>(value);
    uint32_t from = FromOf(head);
    PrsDb* set = ob->set;
    if (from == kFromSelf) {
        ResolveNested(value, def, from, nullptr);
        PrsPackFlagFields(def->type, value);
        PrsUnpackFlagFields(def->type, value);
        // State limits going live to once until release: resolving a live value again packs it
        // anew, but sends no second message and leaves liveValues alone.
        uint16_t state = head->State;
        // A Resource's own bitmap is made live by the Resource.
        if (def->type == kPrsTypeBitMap && ob->BaseClass() == kPrsClassResource) return true;
        if (state != kPrsValueLive && def->type == kPrsTypeBitMap) {
            head->State = kPrsValueLive;
            MakeBitmapLive(ob, static_cast<PrsBitMapValue*>(value));
            // Counted even if no handle was obtained; PrsReleaseValue goes by State rather than
            // the handle, so the two stay in balance.
            ++set->liveValues;
        } else if (state != kPrsValueLive) {
            head->State = kPrsValueLive;
            if (set->engine)
                set->engine->RyxSendMessage(&ob->runBlock, kRyxMsgValueLive, def->type,
                                            reinterpret_cast<intptr_t>(value));
            ++set->liveValues;
        }
        return true;
    }
    PrsOb* source = SourceOf(ob, from);
    // Without a prepared source the value keeps its old words, and false stops the caller from
    // announcing a change.
    if (!source || !source->IsPrepared()) return false;
    const PrsPropertyDef* sourceDef = SameProperty(source, def, nullptr);
    const void* sourceValue = sourceDef ? source->RunValue(sourceDef) : nullptr;
    if (!sourceValue) return false;
    ResolveNested(value, def, from, sourceValue);
    const auto* sourceHead = static_cast<const PrsFlagsHead*>(sourceValue);
    uint32_t effective = sourceHead->Effective, resolved = sourceHead->Resolved;
    head->Effective = effective;
    head->Resolved = resolved;
    PrsUnpackFlagFields(def->type, value);
    return true;
}

void PrsReleaseValue(PrsOb* ob, const PrsPropertyDef* def) {
    if (!PrsTypeHasFlags(def->type)) return;
    auto* value = const_cast<void*>(ob->RunValue(def));
    if (!value) return;
    auto* head = static_cast<PrsFlagsHead*>(value);
    // An inherited value holds only words copied from its source, so there is no engine message or
    // count to undo.
    if (FromOf(head) != kFromSelf) {
        head->Resolved = 0;
        return;
    }
    uint16_t state = head->State;
    // Makes a second release, or the release of a value that never went live, do nothing.
    if (state != kPrsValueLive) return;
    if (def->type == kPrsTypeBitMap) {
        if (ob->BaseClass() == kPrsClassResource) return;
        ReleaseBitmap(ob, static_cast<PrsBitMapValue*>(value));
        head->State = 0;
        if (ob->set->liveValues > 0) --ob->set->liveValues;
        return;
    }
    if (ob->set->engine)
        ob->set->engine->RyxSendMessage(&ob->runBlock, kRyxMsgValueReleased, def->type,
                                        reinterpret_cast<intptr_t>(value));
    head->State = 0;
    if (ob->set->liveValues > 0) --ob->set->liveValues;
}

// kind tells which source changed: 0 starts at the changed object itself, while 1 to 3 reach only
// values whose From is the same code. Say a Folder changes with kind 0: a child Form with From 1
// is called with 3, which does not match, then with 1, which resolves it and notifies the engine.
// One object can therefore be visited several times in a pass.
void PrsPropagateInherited(PrsOb* ob, const PrsPropertyDef* def, int16_t id, uint32_t kind) {
    if (!ob->IsPrepared() || !PrsTypeHasFlags(def->type)) return;
    auto* value = static_cast<const PrsFlagsHead*>(ob->RunValue(def));
    if (!value) return;
    bool resolved = false;
    if (kind == kFromSelf || kind == FromOf(value)) resolved = PrsResolveValue(ob, def);
    uint16_t base = ob->BaseClass();
    for (PrsOb* c : ob->children) {
        // Skipping a child skips everything below it as well, since the recursion is the only way
        // down.
        if (!c->IsPrepared() || !c->runBlock.engineObject) continue;
        int16_t childId = 0;
        const PrsPropertyDef* childDef = SameProperty(c, def, &childId);
        if (!childDef) continue;
        if (resolved) PrsPropagateInherited(c, childDef, childId, kFromParent);
        if (base == kPrsClassForm || base == kPrsClassReport) PrsPropagateInherited(c, childDef, childId, kFromForm);
        if (base == kPrsClassFolder) PrsPropagateInherited(c, childDef, childId, kFromFolder);
        // Folder and Form changes travel on through objects that did not take them, because a
        // deeper descendant may still name that source. A parent change goes further only where
        // the value was resolved.
        if (kind == kFromFolder || kind == kFromForm) PrsPropagateInherited(c, childDef, childId, kind);
    }
    // The starting object gets no message, only those that inherited. It is sent after the loop,
    // so the children are resolved before the engine hears of this object, and id is the position
    // in this object's own class.
    if (resolved && kind != kFromSelf && ob->set->engine && ob->runBlock.engineObject)
        ob->set->engine->RyxSendMessage(&ob->runBlock, kRyxMsgInheritedResolved, static_cast<uint16_t>(id),
                                        def->refreshCode);
}
