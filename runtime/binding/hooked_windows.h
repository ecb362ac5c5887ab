// The hooked-window table: control windows whose messages BVN_CALLBACK hands
// to their visual controls, sorted by window handle for a binary search.
#pragma once

#include <cstdint>

#include "win/windef.h"

class CVisualControl;

inline constexpr int kMaxHookedWindows = 498;

// The control of `window`, or null; the search leaves its last probe behind.
CVisualControl* VisualControlTableFind(HWND window);
// 0, -13152 for a window already in, -10140 when the table is full.
int16_t VisualControlTableInsert(HWND window, CVisualControl* control);
// Takes the window out; nothing when it is not in.
void VisualControlTableRemove(HWND window);
// The number of windows in the table.
int VisualControlTableCount();
