// The Soundex code behind the expression language's SOUNDEX comparison.
#pragma once

#include <cstdint>

// The letter digits for A to Z.
inline constexpr const char* kSoundexDigits = "01230120022455012623010202";

// The four characters of the word's code ("R163" for Robert) packed into a
// 32-bit value, the first character in the lowest byte; "0000" for a null word.
uint32_t SoundexCode(const char* word);
