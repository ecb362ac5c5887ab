// The pattern match behind the expression language's LIKE operator: "%" or "*"
// match any run of characters, "_" or "?" exactly one; letters compare without
// regard to case.
#pragma once

#include <cstdint>

// 1 when `text` matches `pattern` (also when either is null), else 0.
int16_t LikeMatch(const char* text, const char* pattern);
