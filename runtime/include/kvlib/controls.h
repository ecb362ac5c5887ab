// The exports of the control binding's visual controls: the window procedure
// of hooked control windows and an entry kept for its ordinal.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "win/windef.h"

inline constexpr int16_t kRtErrNoCallbackHandles = -10140;  // "No more callback handles available"
inline constexpr int16_t kRtErrWindowHooked = -13152;       // a window already in the hooked-window table

// The window procedure of control windows entered in the hooked-window table:
// the control sees the message first, then the window's saved procedure
// answers it. A window not in the table is answered by DefWindowProc.
KV_EXPORT LRESULT BVN_CALLBACK(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Does nothing and returns 0.
KV_EXPORT int16_t KVCREATEOBJECT(int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6);
