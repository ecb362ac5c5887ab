// The packed decimal of the evaluator (EvlBcd), as KVUTL30 makes it and every
// caller keeps it: a sign byte, then the digits two to a byte, most
// significant first, the first of each pair in the high four bits. Precision
// and scale travel beside it.
#pragma once

#include <cstddef>
#include <cstdint>

// A packed decimal holds at most 18 digits.
constexpr int kEvlBcdMaxDigits = 18;
// Bytes of the largest packed decimal: the sign and nine digit bytes.
constexpr int kEvlBcdMaxBytes = 1 + (kEvlBcdMaxDigits + 1) / 2;

struct EvlBcd {
    uint8_t sign;                         // 0 positive, 1 negative (zero may carry either)
    uint8_t digits[kEvlBcdMaxBytes - 1];  // packed digits; an odd count leaves the last low half 0
};
static_assert(sizeof(EvlBcd) == 10);
static_assert(offsetof(EvlBcd, digits) == 1);

// The bytes that a decimal of `precision` digits occupies: 1 + (precision + 1) / 2.
constexpr int EvlBcdByteLength(int precision) { return 1 + (precision + 1) / 2; }
