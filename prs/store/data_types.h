// The data types of property values: their names and stored sizes.
#pragma once

#include <cstdint>

#include "kv/prs_values.h"

// "Short" ... "Blob"; "Binary" for any other group-5 type, "Unknown" else.
const char* PrsDataTypeName(uint16_t type);
// The stored size of the value at `value` (groups 6 and 7 read the value; a
// null pointer gives 0, a Name 32). 0 for types without a size.
int32_t PrsDataTypeSize(const void* value, uint16_t type);
// 1 for the types with a Flags word and the From rule.
int16_t PrsTypeHasFlags(uint16_t type);
