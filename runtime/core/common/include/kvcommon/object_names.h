// Validation and normalisation of the names that framework objects carry.
#pragma once

#include <cstdint>

inline constexpr int32_t kMaxObjectName = 32;
// A key holds up to 32 characters and is always terminated.
inline constexpr int32_t kObjectKeySize = kMaxObjectName + 1;

// 0 when `name` has 1 to 32 characters, each a letter, a digit (not first),
// "#", "$", "_", a byte above 127 or, unless `noBlanks`, a blank (not first);
// else -1.
int16_t IsValidObjectIdentifier(const char* name, int16_t noBlanks);

// Trims `name` (at most 32 characters), validates it with blanks allowed and
// writes it into `key` (kObjectKeySize bytes, cleared first) with every run of
// blanks reduced to one and, with `upper`, a-z upper-cased. 0, or -1 for a name
// that is too long or invalid.
int16_t NormalizeObjectName(char* key, const char* name, int16_t upper);
