// The UserContext: the dictionary of an application, with one name index per
// class. Top-level properties keep their position as id; sub-properties and
// bit fields get ids from 2000 on in a depth-first walk of each structured
// property, and dotted names ("CaptionFont.Flags.FontSize").
#include "dictionary.h"

#include "data_types.h"

#include <cstring>
#include <string>
#include <vector>

#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "kvlib/memory.h"

namespace {

// BuildIndex allocates the block of an index under this tag and ~UserContext frees it under the
// same one.
constexpr uint16_t kIndexMemoryTag = 2288;
constexpr const char kFlagsInsert[] = ".Flags";

// An index entry before its block exists. The name stays in a std::string because the size of the
// block is known only after the whole walk.
struct PendingEntry {
    int16_t mainId;
    int16_t offset;
    int16_t bits;
    const PrsPropertyDef* definition;
    std::string name;
};

// Each child is appended before its own children, so a parent gets a lower id than what lies
// inside it. `offset` counts from the start of the top-level value and adds up on the way down:
// CaptionAttr.3DHighLight.Color is at the offset of HighLight plus that of Color.
void Walk(const PrsPropertyDef* def, int16_t mainId, const std::string& path, int16_t offset, int32_t depth,
          std::vector<PendingEntry>* out) {
    // Ends the recursion should definition lists ever lead back to themselves.
    if (depth >= kPrsMaxSubDepth) return;
    if (const PrsBitFieldDef* const* fields = PrsDefBitFields(def)) {
        for (; *fields; ++fields) {
            const PrsBitFieldDef* f = *fields;
            std::string name = path + "." + f->definition->name;
            // A bit field keeps the offset of its flag word. FontSize, 8 bits wide from bit 7,
            // packs to 8 x 100 + 7 = 807; positions below 100 keep the two parts separable.
            out->push_back({mainId, offset, static_cast<int16_t>(f->width * 100 + f->position), f->definition, name});
            if (PrsDefBitFields(f->definition) || PrsDefSubProperties(f->definition))
                Walk(f->definition, mainId, name, offset, depth + 1, out);
        }
    } else if (const PrsPropertyDef* const* subs = PrsDefSubProperties(def)) {
        for (; *subs; ++subs) {
            const PrsPropertyDef* s = *subs;
            std::string name = path + "." + s->name;
            auto at = static_cast<int16_t>(offset + s->offset);
            out->push_back({mainId, at, 0, s, name});
            Walk(s, mainId, name, at, depth + 1, out);
        }
    }
}

PrsPropertyIndex* BuildIndex(const PrsClassDef* cls, UserContext* owner) {
    auto* index = new PrsPropertyIndex;
    for (int16_t& b : index->buckets) b = -1;
    index->classDef = cls;
    index->owner = owner;

    std::vector<PendingEntry> pending;
    int16_t id = 0;
    // The top-level entries go in first, so that an entry's place equals its id. The second loop
    // then appends the nested ones behind them.
    for (const PrsPropertyDef* const* p = cls->properties; *p; ++p, ++id) pending.push_back({id, 0, 0, *p, (*p)->name});
    index->topCount = id;
    id = 0;
    for (const PrsPropertyDef* const* p = cls->properties; *p; ++p, ++id) Walk(*p, id, (*p)->name, 0, 0, &pending);

    size_t nameBytes = 0;
    for (const PendingEntry& e : pending) nameBytes += e.name.size() + 1;
    // The allocator takes a 16-bit size, so the sum is compared with UINT16_MAX before the cast
    // could wrap it.
    size_t entryBytes = pending.size() * sizeof(PrsIndexEntry);
    void* block = nullptr;
    // A failed allocation leaves the class with an empty index.
    if (entryBytes + nameBytes > UINT16_MAX ||
        KVALLOCMEMORY(&block, nullptr, static_cast<uint16_t>(entryBytes + nameBytes), kIndexMemoryTag) < 0) {
        index->topCount = 0;
        return index;
    }
    index->block = block;
    index->entries = static_cast<PrsIndexEntry*>(block);
    char* names = static_cast<char*>(block) + entryBytes;
    int16_t subId = kPrsFirstSubId;
    for (size_t i = 0; i < pending.size(); ++i) {
        const PendingEntry& e = pending[i];
        PrsIndexEntry& entry = index->entries[i];
        entry.mainId = e.mainId;
        // Nested ids run on in walk order: with 19 top-level properties, entry 19 gets 2000 and
        // entry 22 gets 2003. FindById reverses this sum.
        entry.subId = static_cast<int32_t>(i) < index->topCount ? e.mainId : subId++;
        entry.offset = e.offset;
        entry.bits = e.bits;
        entry.definition = e.definition;
        std::memcpy(names, e.name.c_str(), e.name.size() + 1);
        entry.name = names;
        names += e.name.size() + 1;
        int16_t bucket = PrsNameHash(entry.name);
        // The entry goes to the front of its chain; the -1 from the initial fill stays at the end.
        entry.next = index->buckets[bucket];
        index->buckets[bucket] = static_cast<int16_t>(i);
    }
    index->count = static_cast<int16_t>(pending.size());
    return index;
}

const PrsIndexEntry* FindByName(const PrsPropertyIndex* index, const char* name) {
    if (!index || !index->entries) return nullptr;
    for (int16_t i = index->buckets[PrsNameHash(name)]; i >= 0; i = index->entries[i].next)
        if (kv::EqualNoCase(index->entries[i].name, name)) return &index->entries[i];
    return nullptr;
}

// Negative ids and those from topCount up to 1999 find nothing. Without the topCount test, id 19
// in a class of 19 properties would land on the first nested entry.
const PrsIndexEntry* FindById(const PrsPropertyIndex* index, int16_t id) {
    if (!index || !index->entries || id < 0) return nullptr;
    int32_t at;
    if (id < kPrsFirstSubId) {
        if (id >= index->topCount) return nullptr;
        at = id;
    } else {
        at = id - kPrsFirstSubId + index->topCount;
    }
    return at < index->count ? &index->entries[at] : nullptr;
}

// A dotted name whose head is structured finds its field through "Flags"
// (ThreeD.3DStyle is ThreeD.Flags.3DStyle).
const PrsIndexEntry* FindByNameWithFlags(const PrsPropertyIndex* index, const char* name) {
    // The exact name comes first, so a plain sub-property such as CaptionFont.FontName is found
    // without the detour.
    if (const PrsIndexEntry* e = FindByName(index, name)) return e;
    const char* dot = std::strchr(name, '.');
    if (!dot) return nullptr;
    std::string head(name, static_cast<size_t>(dot - name));
    const PrsIndexEntry* top = FindByName(index, head.c_str());
    if (!top || !(top->definition->flags & kPrsPropStructured)) return nullptr;
    // "Flags" goes in once, right after the head. CaptionAttr.3DHighLight.From is therefore not
    // resolved, as its Flags belongs one level deeper.
    std::string withFlags = head + kFlagsInsert + dot;
    return FindByName(index, withFlags.c_str());
}

void AppendNumber(std::string* s, int32_t n) { *s += std::to_string(n); }

}  // namespace

bool PrsDefHasEnumText(const PrsPropertyDef* def) {
    return def && def->list && (def->type == kPrsTypeEnum || def->type == kPrsTypeBoolean);
}

// `list` is untyped, so the type alone decides the cast. A bit mask without a list, such as
// Modifier, has no named fields.
const PrsBitFieldDef* const* PrsDefBitFields(const PrsPropertyDef* def) {
    if (!def || def->type != kPrsTypeBitMask || !def->list) return nullptr;
    return static_cast<const PrsBitFieldDef* const*>(def->list);
}

const PrsPropertyDef* const* PrsDefSubProperties(const PrsPropertyDef* def) {
    if (!def || PrsTypeGroup(def->type) != 5 || !def->list) return nullptr;
    return static_cast<const PrsPropertyDef* const*>(def->list);
}

const void* PrsDefaultValue(const PrsPropertyDef* def) {
    if (!def) return nullptr;
    return def->defaultValue ? def->defaultValue : PrsTypeDefault(def->type);
}

// The mask 0x1F drops the bit that separates upper from lower case, so names that differ just in
// case share a bucket, as FindByName needs. "Caption" gives 7 x ('t' AND 0x1F = 20) = 140, and 140
// mod 47 = 46.
int16_t PrsNameHash(const char* name) {
    auto n = static_cast<uint16_t>(std::strlen(name));
    auto c = static_cast<uint16_t>(static_cast<unsigned char>(name[n / 2]) & 0x1F);
    return static_cast<int16_t>(static_cast<uint16_t>(n * c) % kPrsIndexBuckets);
}

UserContext::UserContext() {
    for (int32_t i = 0; i < kPrsClassCount; ++i) {
        // This writes into the static class table that all contexts share; a later context
        // computes the same values again.
        PrsClassDef* cls = PrsClassAt(i);
        cls->tableIndex = static_cast<uint16_t>(i);
        uint16_t count = 0, reserved = 0;
        for (const PrsPropertyDef* const* p = cls->properties; *p; ++p) {
            ++count;
            // The reserved part holds the structured values the run block points to.
            if ((*p)->flags & kPrsPropReservedSpace) {
                uint16_t group = PrsTypeGroup((*p)->type);
                if (group == 5) reserved = static_cast<uint16_t>(reserved + (*p)->type % kPrsTypeGroupDivisor);
            }
        }
        cls->propertyCount = count;
        cls->reservedSize = reserved;
        classes_[cls->id] = cls;
        indexes_[cls->id] = BuildIndex(cls, this);
    }
}

// Entries and names lie in one block, so one free releases both. The block is null after a failed
// allocation, and the definitions are static and stay.
UserContext::~UserContext() {
    for (auto& [id, index] : indexes_) {
        if (index->block) KVFREEMEMORY(&index->block, kIndexMemoryTag);
        delete index;
    }
}

const PrsClassDef* UserContext::ClassDef(uint16_t id) const {
    auto it = classes_.find(PrsExactClassId(id));
    return it == classes_.end() ? nullptr : it->second;
}

const PrsPropertyIndex* UserContext::Index(uint16_t id) const {
    auto it = indexes_.find(PrsExactClassId(id));
    return it == indexes_.end() ? nullptr : it->second;
}

// A non-empty name wins over the id. `found` may be null to test for existence and keeps its
// content on failure. Its fullName points into the index block and is valid while this context
// lives.
bool UserContext::FindProperty(uint16_t classId, int16_t id, const char* name, PrsPropertyFound* found) const {
    const PrsPropertyIndex* index = Index(classId);
    const PrsIndexEntry* e = (name && *name) ? FindByNameWithFlags(index, name) : FindById(index, id);
    if (!e) return false;
    if (found) {
        found->definition = e->definition;
        found->subId = e->subId;
        found->mainId = e->mainId;
        found->offset = e->offset;
        found->bits = e->bits;
        found->fullName = e->name;
    }
    return true;
}

// The result is the list position of a top-level property or an id from 2000 on; FindProperty
// accepts both.
int16_t UserContext::PropertyIdFromName(uint16_t classId, const char* name) const {
    if (!name) return -1;
    const PrsIndexEntry* e = FindByNameWithFlags(Index(classId), name);
    return e ? e->subId : -1;
}

std::string UserContext::DumpText() const {
    std::string s = "\n Dictionary Information:";
    for (int32_t i = 0; i < kPrsClassCount; ++i) {
        const PrsClassDef* cls = PrsClassAt(i);
        s += "\n Class = ";
        s += cls->name;
        s += " ,ID = ";
        AppendNumber(&s, cls->id);
        s += "PropCnt = ";
        AppendNumber(&s, cls->propertyCount);
        s += "\n Properties and Sub Properties ......";
        const PrsPropertyIndex* index = Index(cls->id);
        // Entries appear in storage order, top-level ones first. A class whose allocation failed
        // prints just its heading.
        for (int16_t n = 0; index && n < index->count; ++n) {
            const PrsIndexEntry& e = index->entries[n];
            s += "\n SubID = ";
            AppendNumber(&s, e.subId);
            s += ",MainId = ";
            AppendNumber(&s, e.mainId);
            s += ",Type = ";
            s += PrsDataTypeName(e.definition->type);
            s += ",Offset = ";
            AppendNumber(&s, e.offset);
            s += ",Bits = ";
            AppendNumber(&s, e.bits);
            s += "\n    Name = ";
            s += e.name;
        }
    }
    return s;
}

void UserContext::Dump() {
    if (!tracer) return;
    tracer->Trace(DumpText().c_str(), "", 1);
}
