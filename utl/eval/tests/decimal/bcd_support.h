// Helpers of the decimal tests: making decimals from text and showing them
// exactly.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "kvutl/bcd.h"

struct Dec {
    EvlBcd bcd{};
    int16_t p = 0;
    int16_t s = 0;
};

inline Dec D(const char* text) {
    Dec d;
    EXPECT_EQ(EVLCNVSTRTOBCD(text, &d.bcd, &d.p, &d.s), 0) << text;
    return d;
}

inline int DigitAt(const EvlBcd& b, int i) { return (i & 1) ? (b.digits[i / 2] & 0x0F) : (b.digits[i / 2] >> 4); }

// The exact value: sign (not for zero), integer digits without leading zeros,
// and `scale` decimals.
inline std::string Exact(const EvlBcd& b, int precision, int scale) {
    std::string digits;
    for (int i = 0; i < precision; ++i) digits += static_cast<char>('0' + DigitAt(b, i));
    while (static_cast<int>(digits.size()) < scale + 1) digits.insert(digits.begin(), '0');
    std::string ip = digits.substr(0, digits.size() - scale);
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    std::string text = ip + (scale ? "." + digits.substr(digits.size() - scale) : "");
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    return (b.sign == 1 && !zero ? "-" : "") + text;
}
inline std::string Exact(const Dec& d) { return Exact(d.bcd, d.p, d.s); }

// The decimal's bytes as hex, EvlBcdByteLength(p) of them.
inline std::string Bytes(const EvlBcd& b, int precision) {
    static const char* hex = "0123456789ABCDEF";
    const auto* raw = reinterpret_cast<const uint8_t*>(&b);
    std::string out;
    for (int i = 0; i < EvlBcdByteLength(precision); ++i) {
        out += hex[raw[i] >> 4];
        out += hex[raw[i] & 15];
    }
    return out;
}
