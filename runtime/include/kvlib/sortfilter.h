// The key comparison the sort-filter hands to the sort files of KVUTL30: it
// orders two sort key records field by field (see runtime/cursor/streams/sort_filter.h
// for the record layout).
#pragma once

#include <cstdint>

#include "kv/export.h"

// Negative when `record1` sorts first, 0 when the keys are equal, positive
// otherwise. Of the shape SrtCompareProc; `context` is not used.
KV_EXPORT int16_t KVCOMPARECURSOR(const void* record1, const void* record2, void* context);
