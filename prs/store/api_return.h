// The last step of the exports that pass their failures to the error box:
// a negative result is shown on the set or object (when the application's
// environment asks for boxes), the error information is emptied, and the
// result is returned unchanged.
#pragma once

#include <cstdint>

#include "kvcommon/named_object.h"

int16_t PrsBoxReturn(CNamedObject* object, int16_t result);
