// The few window calls the core makes (the owner of an error box, the focus
// around the SQL statement box, status texts), in one place.
#pragma once

#include "win/windef.h"

HWND RtFocusWindow();
// Gives the focus back to `window` when it still exists.
void RtRestoreFocus(HWND window);
// Sets the window's text and repaints it at once.
void RtShowWindowText(HWND window, const char* text);
