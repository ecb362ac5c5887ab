// The byte layout of a record buffer: a 66-byte header, then for each column a
// 48-byte column area followed by its value. The buffer holds offsets, never
// pointers, because rows travel through the row files byte for byte.
#pragma once

#include <cstdint>
#include <cstring>

#include "kv/le_bytes.h"

inline constexpr int kRecordHeaderSize = 66;
inline constexpr int kColumnAreaSize = 48;
inline constexpr int kMaxRecordSize = 32767;

// Header fields.
inline constexpr int kHdrRecordNumber = 0;  // 32 bits: physical record number
inline constexpr int kHdrParentRecord = 4;  // 32 bits: parent record number (views)
inline constexpr int kHdrRowFlags = 8;      // 16 bits, kept in 32 in the index
inline constexpr int kHdrColumnCount = 12;  // 16 bits
inline constexpr int kHdrGroupState = 28;   // 32 bits
inline constexpr int kHdrGroupKnown = 64;   // 16 bits
inline constexpr int kHdrBlobField = 62;    // 32 bits the row blob starts with

// Row flags.
inline constexpr uint32_t kRowFlagReread = 0x10;
inline constexpr uint32_t kRowFlagFrozen = 0x40;

// The status word at the start of a column area.
inline constexpr uint32_t kValueNull = 0x01;
inline constexpr uint32_t kValueTruncated = 0x10;

// The record's fields are read and written little-endian, unaligned.
using kv::LoadI16;
using kv::LoadI32;
using kv::LoadU16;
using kv::LoadU32;
using kv::StoreI16;
using kv::StoreI32;
using kv::StoreU16;
using kv::StoreU32;
