// The data block of an object: the data part of its record in the project
// file, kept in memory byte for byte. It starts with the value directory,
// ValueCount entries of 4 bytes sorted by property id ({id, flags, word},
// little-endian), followed by the value area. A value whose bytes from the
// third on are zero (and that is shorter than 64 bytes) lives in its entry's
// word; any other value lies in the value area at the entry's offset, counted
// from the block's start. Values equal to their default are not stored.
#pragma once

#include <cstdint>

#include "kv/prs_records.h"

inline constexpr int32_t kPrsEntrySize = 4;
inline constexpr uint8_t kPrsEntryInline = 0x01;
inline constexpr int32_t kPrsInlineLimit = 64;
inline constexpr int32_t kPrsMaxPropertyId = 254;
inline constexpr int32_t kPrsRecordHeaderSize = 70;
inline constexpr int32_t kPrsMaxRecordLength = 32767;
inline constexpr int32_t kPrsMaxDataLength = kPrsMaxRecordLength - kPrsRecordHeaderSize;
inline constexpr uint16_t kPrsDataMemoryTag = 2136;

class PrsDataBlock {
public:
    PrsDataBlock() = default;
    ~PrsDataBlock();
    PrsDataBlock(const PrsDataBlock&) = delete;
    PrsDataBlock& operator=(const PrsDataBlock&) = delete;

    // Takes `length` bytes with `count` directory entries as they came from a
    // file (copied). 0, -16121 when no memory could be had, or -17320 for a
    // length outside 0..32697 or a directory that does not fit.
    int16_t Assign(const uint8_t* bytes, int32_t length, int16_t count);
    void Clear();

    const uint8_t* Bytes() const { return data_; }
    int32_t Length() const { return length_; }
    int16_t Count() const { return count_; }

    // The index of id's entry, -300 when there is none, -16440 for an id
    // outside 0..254.
    int16_t FindEntry(int32_t id) const;
    // The value of id as its definition reads it: the stored bytes, the two
    // inline bytes followed by zeros (in `inlineBuffer`, 64 bytes), or the
    // default when there is no entry. Null when a stored offset or length
    // lies outside the block.
    const void* LocateValue(int32_t id, const PrsPropertyDef* def, uint8_t* inlineBuffer) const;
    // Stores a value that has no entry yet: -16443 when one exists, 0 without
    // change for the default, -16142 when the record would pass 32767 bytes.
    int16_t AddValue(int32_t id, const PrsPropertyDef* def, const void* value);
    // Removes id's entry and its bytes; 0 when there is none.
    int16_t RemoveValue(int32_t id, const PrsPropertyDef* def);
    // Remove, then add; a refused add leaves the block as it was.
    int16_t ReplaceValue(int32_t id, const PrsPropertyDef* def, const void* value);

    // The directory operations the value calls are made of.
    int16_t InsertEntry(int32_t id, uint8_t flags, uint16_t word);
    void ShiftOffsets(int32_t position, int32_t delta);
    int16_t InsertData(int32_t position, const void* bytes, int32_t count);
    void DeleteData(int32_t position, int32_t count);

private:
    uint16_t Word(int32_t at) const;
    void SetWord(int32_t at, uint16_t value);
    bool Fits(int32_t grow) const { return length_ + grow <= kPrsMaxDataLength; }

    uint8_t* data_ = nullptr;  // KVLIB30 memory, tag 2136
    int32_t length_ = 0;
    int16_t count_ = 0;
};

// The stored size of a value as the block measures it.
int32_t PrsStoredSize(const void* value, const PrsPropertyDef* def);
// Whether the value equals its definition's default (the first min of both
// sizes compared).
bool PrsIsDefaultValue(const void* value, const PrsPropertyDef* def);
