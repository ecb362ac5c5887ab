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

// Errors of a control's attach and binding text.
inline constexpr int16_t kRtErrNoVbControl = -10930;   // "Attach control  - Thunder class has no corresponding VBhctl"
inline constexpr int16_t kRtErrAttachWindow = -10931;  // "Attach control - failed to attach HWND "
inline constexpr int16_t kRtErrBindKeyword = -12120;   // "Attach control - unrecognized key word"
inline constexpr int16_t kRtErrBindCursorLiteral = -12121;  // "Attach control - cursor must be followed by literal"
inline constexpr int16_t kRtErrBindCursorName = -12122;     // "Attach control - cursor name is invalid"
inline constexpr int16_t kRtErrBindInExpression = -12123;   // "Attach control - IN expression must be literal"
inline constexpr int16_t kRtErrBindOutExpression = -12124;  // "Attach control - OUT expression must be literal"
inline constexpr int16_t kRtErrBindOper = -12125;           // "Attach control - Oper must be literal"
inline constexpr int16_t kRtErrBindStatement = -12126;      // "Attach control - Statement must be literal"
inline constexpr int16_t kRtErrBindCursor = -12127;         // "Attach control - Bind cursor must be literal"
inline constexpr int16_t kRtErrBindTrigger = -12128;        // "Attach control - Trigger must be literal"
inline constexpr int16_t kRtErrBindUnimplemented = -12129;  // "Attach control - Unimplemented key word"
inline constexpr int16_t kRtErrBindSeparator = -12130;      // "Attach control - separator must be comma"
inline constexpr int16_t kRtErrBindFrame = -12131;          // "Attach control - Frame is non existent"
