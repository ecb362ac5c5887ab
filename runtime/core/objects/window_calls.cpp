// The core's window calls.
#include "window_calls.h"

#include <cstring>

#include "win/user.h"

HWND RtFocusWindow() { return GetFocus(); }

void RtRestoreFocus(HWND window) {
    if (window && IsWindow(window)) SetFocus(window);
}

void RtShowWindowText(HWND window, const char* text) {
    if (!window) return;
    const char* shown = text ? text : "";
    // A status text repeated row after row changes nothing on the screen.
    char current[256] = {};
    GetWindowText(window, current, sizeof current);
    if (std::strncmp(current, shown, sizeof current - 1) == 0 && std::strlen(shown) < sizeof current - 1) return;
    SetWindowText(window, shown);
    // A control shows its text in its client area; a frame window's caption
    // is drawn again by the text change itself.
    if (!(GetWindowLong(window, GWL_STYLE) & WS_CHILD)) return;
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}
