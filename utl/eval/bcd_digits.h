// Digit access and magnitudes of packed decimals, shared by the decimal
// conversions and the decimal arithmetic.
#pragma once

#include <cstdint>
#include <cstring>

#include "kv/evl_bcd.h"

namespace bcd {

using Wide = unsigned __int128;

inline int Digit(const uint8_t* d, int i) {
    uint8_t b = d[i / 2];
    return (i & 1) ? (b & 0x0F) : (b >> 4);
}
inline void SetDigit(uint8_t* d, int i, int v) {
    uint8_t& b = d[i / 2];
    b = (i & 1) ? static_cast<uint8_t>((b & 0xF0) | v) : static_cast<uint8_t>((b & 0x0F) | (v << 4));
}
inline bool ValidShape(int precision, int scale) {
    return precision >= 0 && precision <= kEvlBcdMaxDigits && scale >= 0 && scale <= kEvlBcdMaxDigits;
}
inline Wide Pow10(int n) {
    Wide v = 1;
    while (n-- > 0) v *= 10;
    return v;
}
// The digits as an integer (at most 18 digits, so it fits 64 bits).
inline uint64_t Magnitude(const EvlBcd* b, int precision) {
    uint64_t v = 0;
    for (int i = 0; i < precision; ++i) v = v * 10 + static_cast<uint64_t>(Digit(b->digits, i));
    return v;
}
// Clears the digit bytes of `precision` digits and writes the low `precision`
// digits of `v`; false when `v` has more digits than that.
inline bool StoreMagnitude(EvlBcd* out, int precision, Wide v) {
    std::memset(out->digits, 0, static_cast<size_t>(EvlBcdByteLength(precision) - 1));
    for (int i = precision - 1; i >= 0; --i) {
        SetDigit(out->digits, i, static_cast<int>(v % 10));
        v /= 10;
    }
    return v == 0;
}
// Number of decimal digits of v (0 for 0).
inline int DigitCount(Wide v) {
    int n = 0;
    while (v != 0) {
        ++n;
        v /= 10;
    }
    return n;
}

}  // namespace bcd
