// The library's module object: it registers KVLIB30 with the window system when
// the library loads (instance handle, ordinal table, string table) and undoes it
// when the library unloads.
#pragma once

#include <span>

#include "win/kernel.h"

inline constexpr const char kLibModuleName[] = "KVLIB30";
inline constexpr const char kLibModuleFileName[] = "KVLIB30.dll";

// The instance handle that RegisterModule gave this library.
HINSTANCE LibModuleInstance();
// The export table by ordinal.
std::span<const KvOrdinal> LibOrdinals();
