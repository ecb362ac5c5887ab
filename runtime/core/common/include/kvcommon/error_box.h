// Error texts from the deliverable's own string table, and the window that owns
// the framework's error boxes.
#pragma once

#include <cstdint>

#include "win/windef.h"

inline constexpr const char* kErrorBoxCaption = "Orvanta Error";
inline constexpr int32_t kErrorMessageSize = 198;
inline constexpr int32_t kErrorBoxTextLimit = 160;  // message and information together

// Writes the two-line text of `code` into `buffer` (`size` bytes): the group
// text (string id / 100 x 100), LF CR, the detail text, LF CR. The id is the
// code's distance from the first code of the module's error range (a code
// outside the range counts as the first); ids whose last two digits are 50 or
// more share their texts by tens. A size of 20 or less leaves the buffer empty.
void LoadErrorText(int32_t code, char* buffer, int32_t size);

// The window that owns error boxes: the running program's main window, else the
// window with the focus. Finding it is the class library's matter, so the
// program installs the procedure; without one the boxes have no owner.
using ErrorBoxOwnerProc = HWND (*)();
void SetErrorBoxOwnerProc(ErrorBoxOwnerProc proc);
HWND ErrorBoxOwner();
