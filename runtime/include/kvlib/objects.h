// Exports over run-time objects in general: names by window or handle, custom
// properties (which no class implements) and destruction by handle.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"

// Writes the name of an object into `buffer` (`size` bytes, more than 32): kind
// 100 the form whose window is the low word of `id`; 101 "form:control" for the
// control with that window (size more than 64); 102 the data stream `id`.
// Returns 0, -10670 (bad application), -10203, -10204, -11511, -10910, -10671
// or -10205.
KV_EXPORT int16_t KVGETNAME(RtHandle app, char* buffer, int16_t size, int16_t kind, int32_t id);
// Answers -13610 when `name` names no object of `kind`, else -13157.
KV_EXPORT int16_t KVSETCUSTOMPROP(RtHandle app, const char* name, int16_t v1, int16_t v2, int16_t v3, int16_t v4,
                                  int16_t v5, int16_t kind);
// Clears the outputs; answers -13611 when `name` names no object of `kind`, else -13156.
KV_EXPORT int16_t KVGETCUSTOMPROP(RtHandle app, const char* name, int16_t id, char* text, int16_t size,
                                  int32_t* outLong, int16_t kind);
// Destroys the object named by `handle` (kind 107: the whole application). A
// control is named by its address and must be a live control. Returns 0.
KV_EXPORT int16_t KVDESTROYOBJECT(RtObjectRef handle, int16_t kind);
