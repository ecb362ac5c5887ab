// Names and sizes of the property data types.
#include "data_types.h"

#include <cstring>

#include "kv/export.h"

namespace {

// Describes the property data types by name, by size in bytes and by whether they carry flags. The
// type's group selects how a size is found: from the group number, from the type number itself, or
// from the value. The name table also decides which types of groups 2 to 4 have a size. A size of
// 0 means that the value cannot be measured.
constexpr int32_t kBlobSizeLimit = 32768;

struct TypeName {
    uint16_t type;
    const char* name;
};

const TypeName kNames[] = {
    {kPrsTypeShort, "Short"},
    {kPrsTypeUShort, "UShort"},
    {kPrsTypeBoolean, "Boolean"},
    {kPrsTypeEnum, "Enum"},
    {kPrsTypeLong, "Long"},
    {kPrsTypeULong, "ULong"},
    {kPrsTypeTimeStamp, "TimeStamp"},
    {kPrsTypeBitMask, "BitMask"},
    {kPrsTypeDouble, "Double"},
    {kPrsTypeCurrency, "Currency"},
    {kPrsTypeDataSource, "DataSource"},
    {kPrsTypeColor, "Color"},
    {kPrsTypeCaption, "Caption"},
    {kPrsTypePage, "Page"},
    {kPrsTypeFont, "Font"},
    {kPrsTypeBitMap, "BitMap"},
    {kPrsTypeThreeD, "ThreeD"},
    {kPrsTypeString, "String"},
    {kPrsTypeName, "Name"},
    {kPrsTypeBlob, "Blob"},
};

}  // namespace

const char* PrsDataTypeName(uint16_t type) {
    for (const TypeName& n : kNames)
        if (n.type == type) return n.name;
    return PrsTypeGroup(type) == 5 ? "Binary" : "Unknown";
}

int32_t PrsDataTypeSize(const void* value, uint16_t type) {
    switch (PrsTypeGroup(type)) {
    case 2:
    case 3:
    case 4: {
        // The group gives the width as a power of two: 2 bytes for group 2, 4 for group 3 and 8
        // for group 4. A type without a name in the table gets 0.
        for (const TypeName& n : kNames)
            if (n.type == type) return 1 << (PrsTypeGroup(type) - 1);
        return 0;
    }
    case 5:
        // These types carry their byte count in the type number, as the remainder.
        return type % kPrsTypeGroupDivisor;
    case 6: {
        if (!value) return type == kPrsTypeName ? kPrsNameSize : 0;
        auto n = static_cast<int32_t>(std::strlen(static_cast<const char*>(value))) + 1;
        // A Name never measures more than kPrsNameSize, however long its text.
        if (type == kPrsTypeName && (n < 1 || n > kPrsNameSize)) return kPrsNameSize;
        return type == kPrsTypeString || type == kPrsTypeName ? n : 0;
    }
    case 7: {
        if (!value || type != kPrsTypeBlob) return 0;
        uint32_t length;
        std::memcpy(&length, value, sizeof length);
        // A length of 32768 or more counts as 0, which keeps the result within the range of a
        // record.
        return length < kBlobSizeLimit ? static_cast<int32_t>(length) : 0;
    }
    default:
        return 0;
    }
}

int16_t PrsTypeHasFlags(uint16_t type) {
    switch (type) {
    case kPrsTypeColor:
    case kPrsTypePrintMask:
    case kPrsTypeCaption:
    case kPrsTypeFont:
    case kPrsTypeBitMap:
    case kPrsTypeThreeD:
        return 1;
    default:
        return 0;
    }
}

// Copies the name of `type` into `buffer`. Returns 0.
KV_EXPORT int16_t PRSGETDATATYPENAME(uint16_t type, char* buffer) {
    // The buffer needs at least 11 bytes, for "DataSource" and its terminator.
    if (buffer) std::strcpy(buffer, PrsDataTypeName(type));
    return 0;
}
