// Error texts of the run-time: the two-line message of a result code.
#pragma once

#include <cstdint>

#include "kv/export.h"

// Writes "<group text>\n\r<detail text>\n\r" for `code` into `buffer` of `size`
// bytes (empty for a size of 20 or less). Codes outside -15400..-10000 are read
// as -10000. Returns 0.
KV_EXPORT int16_t KVGETERRORMSG(int16_t code, char* buffer, int16_t size);
