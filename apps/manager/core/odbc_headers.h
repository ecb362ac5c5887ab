// The driver manager's headers beside the window system's types: theirs make
// up Windows types of their own (HWND, UINT, BOOL); the window system's stay
// in force. Include this instead of <sql.h> where window-system headers are seen.
#pragma once

#include "win/windef.h"

#pragma push_macro("UINT")
#define _WINDOWS_
#define UINT KvOdbcUint
#include <sql.h>
#include <sqlext.h>
#undef _WINDOWS_
#undef UINT
#pragma pop_macro("UINT")
#undef BOOL
#undef FAR
#undef CALLBACK
