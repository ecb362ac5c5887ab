// The class and property dictionary: the 24 classes with their property
// definitions (static data), and the shared UserContext of an application
// that maps class ids to their definitions and to a name index of every
// property and sub-property.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "kv/prs_records.h"
#include "kvcommon/named_object.h"

inline constexpr const char kUserContextClassName[] = "UserContext";
inline constexpr int16_t kPrsIndexBuckets = 47;
inline constexpr int16_t kPrsFirstSubId = 2000;
inline constexpr int32_t kPrsMaxSubDepth = 10;
inline constexpr int32_t kPrsFullNameSize = 128;

// The classes in table order, and the class of an id (base or exact), or null.
PrsClassDef* PrsClassAt(int32_t index);
const PrsClassDef* PrsFindClassDef(uint16_t id);

// What a list field holds, by the definition's type.
bool PrsDefHasEnumText(const PrsPropertyDef* def);
const PrsBitFieldDef* const* PrsDefBitFields(const PrsPropertyDef* def);
const PrsPropertyDef* const* PrsDefSubProperties(const PrsPropertyDef* def);

// The default value of a definition: its own, else its type's.
const void* PrsDefaultValue(const PrsPropertyDef* def);
// The type's default value (null for variable-size types without one).
const void* PrsTypeDefault(uint16_t type);

struct PrsIndexEntry {
    int16_t mainId;
    int16_t subId;
    int16_t offset;
    int16_t bits;  // width x 100 + position for a bit field
    int16_t next;  // next entry of the hash chain, -1 at the end
    const PrsPropertyDef* definition;
    const char* name;  // the dotted full name
};

class UserContext;

struct PrsPropertyIndex {
    int16_t buckets[kPrsIndexBuckets];
    const PrsClassDef* classDef = nullptr;
    void* block = nullptr;  // the entries followed by their names
    int16_t count = 0;
    PrsIndexEntry* entries = nullptr;
    UserContext* owner = nullptr;
    int16_t topCount = 0;  // entries of top-level properties
};

// The hash of a property name: (n x (character n / 2 AND 0x1F)) mod 47.
int16_t PrsNameHash(const char* name);

// A found property.
struct PrsPropertyFound {
    const PrsPropertyDef* definition = nullptr;
    int16_t subId = -1;
    int16_t mainId = -1;
    int16_t offset = 0;
    int16_t bits = 0;
    const char* fullName = nullptr;
};

class UserContext : public CUserContext {
public:
    UserContext();
    ~UserContext() override;
    UserContext(const UserContext&) = delete;
    UserContext& operator=(const UserContext&) = delete;

    // Writes the dictionary through the framework trace of `tracer`.
    void Dump() override;
    // The dump text itself.
    std::string DumpText() const;

    const PrsClassDef* ClassDef(uint16_t id) const;
    const PrsPropertyIndex* Index(uint16_t id) const;

    // By id (when `name` is null or empty) or by name; false when the class or
    // property does not exist.
    bool FindProperty(uint16_t classId, int16_t id, const char* name, PrsPropertyFound* found) const;
    // The id of a name (dotted names of sub-properties too), or -1.
    int16_t PropertyIdFromName(uint16_t classId, const char* name) const;

    CNamedObject* tracer = nullptr;  // the object whose trace Dump writes to
    CNamedObject* clipboard = nullptr;
    CNamedObject* clipboardRoot = nullptr;
    int16_t userCount = 0;

private:
    std::map<uint16_t, const PrsClassDef*> classes_;
    std::map<uint16_t, PrsPropertyIndex*> indexes_;
};
