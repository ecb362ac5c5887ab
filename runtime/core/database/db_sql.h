// The ODBC headers of the driver manager beside the window system's types. The
// driver manager's headers make up Windows types of their own (HWND, UINT,
// BOOL); here the window system's stay in force and theirs are kept out.
// Include this header instead of <sql.h> wherever window-system headers are seen.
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
