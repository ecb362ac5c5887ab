// Little-endian reading and writing of 16- and 32-bit values at any byte
// address, the one copy of the libraries: records and files keep their bytes
// little-endian whatever the machine, and their fields need not be aligned.
#pragma once

#include <cstdint>

namespace kv {

inline uint16_t LoadU16(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}
inline int16_t LoadI16(const void* p) { return static_cast<int16_t>(LoadU16(p)); }
inline uint32_t LoadU32(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
inline int32_t LoadI32(const void* p) { return static_cast<int32_t>(LoadU32(p)); }

inline void StoreU16(void* p, uint16_t v) {
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreI16(void* p, int16_t v) { StoreU16(p, static_cast<uint16_t>(v)); }
inline void StoreU32(void* p, uint32_t v) {
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}
inline void StoreI32(void* p, int32_t v) { StoreU32(p, static_cast<uint32_t>(v)); }

// Appends the value's bytes to a byte container (a vector of bytes or a string).
template <class Bytes>
void AppendU16(Bytes& out, uint16_t v) {
    uint8_t b[2];
    StoreU16(b, v);
    out.insert(out.end(), b, b + sizeof b);
}
template <class Bytes>
void AppendU32(Bytes& out, uint32_t v) {
    uint8_t b[4];
    StoreU32(b, v);
    out.insert(out.end(), b, b + sizeof b);
}

}  // namespace kv
