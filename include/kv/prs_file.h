// The project file of the property-set store (".vtp"): records of a 70-byte
// header and the object's data block, nested by their block lengths, the root
// MasterBlock first and one EndOfFile record last. Little-endian and packed.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kPrsHeaderSize = 70;
inline constexpr int32_t kPrsHeaderNameSize = 32;  // 31 characters and a NUL
inline constexpr int32_t kPrsHeaderNameMax = kPrsHeaderNameSize - 1;
inline constexpr int32_t kPrsRecordLengthLimit = 32768;  // a record is shorter
inline constexpr char kPrsSignature[4] = {'B', 'J', 'X', '\0'};
inline constexpr char kPrsArchiveSignature[4] = {'B', 'J', 'A', '\0'};
inline constexpr char kPrsTrailer[4] = {'P', 'D', '1', '\0'};
inline constexpr const char kPrsEndOfFileName[] = "EndofFile";
inline constexpr const char kPrsMasterBlockName[] = "MasterBlock";
inline constexpr const char kPrsProjectName[] = "Project";
inline constexpr const char kPrsProjectExtension[] = "vtp";

#pragma pack(push, 1)
struct PrsRecordHeader {
    char Signature[4];
    int32_t RecordLength;  // 70 + the data's length
    int32_t BlockLength;   // this record and every descendant's
    uint16_t ChildCount;
    int32_t FileOffset;    // -1 until written; readers stamp where they read it
    int32_t ValidityMark;  // 1
    int32_t UserId;
    int32_t Created;     // seconds since 1970
    int16_t ValueCount;  // entries of the data's value directory
    int16_t ClassId;
    char Name[kPrsHeaderNameSize];
    char Trailer[4];
};
#pragma pack(pop)

static_assert(sizeof(PrsRecordHeader) == kPrsHeaderSize);
static_assert(offsetof(PrsRecordHeader, Signature) == 0);
static_assert(offsetof(PrsRecordHeader, RecordLength) == 4);
static_assert(offsetof(PrsRecordHeader, BlockLength) == 8);
static_assert(offsetof(PrsRecordHeader, ChildCount) == 12);
static_assert(offsetof(PrsRecordHeader, FileOffset) == 14);
static_assert(offsetof(PrsRecordHeader, ValidityMark) == 18);
static_assert(offsetof(PrsRecordHeader, UserId) == 22);
static_assert(offsetof(PrsRecordHeader, Created) == 26);
static_assert(offsetof(PrsRecordHeader, ValueCount) == 30);
static_assert(offsetof(PrsRecordHeader, ClassId) == 32);
static_assert(offsetof(PrsRecordHeader, Name) == 34);
static_assert(offsetof(PrsRecordHeader, Trailer) == 66);
