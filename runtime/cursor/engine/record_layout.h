// The byte layout of a record buffer: a 66-byte header, then for each column a
// 48-byte column area followed by its value. The buffer holds offsets, never
// pointers, because rows travel through the row files byte for byte.
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr int kRecordHeaderSize = 66;
inline constexpr int kColumnAreaSize = 48;
inline constexpr int kMaxRecordSize = 32767;

// Header fields.
inline constexpr int kHdrRecordNumber = 0;   // 32 bits: physical record number
inline constexpr int kHdrParentRecord = 4;   // 32 bits: parent record number (views)
inline constexpr int kHdrRowFlags = 8;       // 16 bits, kept in 32 in the index
inline constexpr int kHdrColumnCount = 12;   // 16 bits
inline constexpr int kHdrGroupState = 28;    // 32 bits
inline constexpr int kHdrGroupKnown = 64;    // 16 bits
inline constexpr int kHdrBlobField = 62;     // 32 bits the row blob starts with

// Row flags.
inline constexpr uint32_t kRowFlagReread = 0x10;
inline constexpr uint32_t kRowFlagFrozen = 0x40;

// The status word at the start of a column area.
inline constexpr uint32_t kValueNull = 0x01;
inline constexpr uint32_t kValueTruncated = 0x10;

inline uint32_t LoadU32(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
inline int32_t LoadI32(const void* p) { return static_cast<int32_t>(LoadU32(p)); }
inline uint16_t LoadU16(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}
inline int16_t LoadI16(const void* p) { return static_cast<int16_t>(LoadU16(p)); }
inline void StoreU32(void* p, uint32_t v) {
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}
inline void StoreI32(void* p, int32_t v) { StoreU32(p, static_cast<uint32_t>(v)); }
inline void StoreU16(void* p, uint16_t v) {
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreI16(void* p, int16_t v) { StoreU16(p, static_cast<uint16_t>(v)); }
