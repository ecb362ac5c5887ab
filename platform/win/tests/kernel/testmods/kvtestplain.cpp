// A library that does not register itself, found through KV_LIBRARY_PATH.
#include <cstdint>

#include "kv/export.h"

KV_EXPORT int32_t KVPLAINVALUE() { return 42; }
