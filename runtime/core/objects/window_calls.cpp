// The core's window calls.
#include "window_calls.h"

#include "win/user.h"

HWND RtFocusWindow() { return GetFocus(); }

void RtRestoreFocus(HWND window) {
    if (window && IsWindow(window)) SetFocus(window);
}

void RtShowWindowText(HWND window, const char* text) {
    if (!window) return;
    SetWindowText(window, text ? text : "");
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}
