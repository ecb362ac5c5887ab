// The window side of a visual control: its host control handle, its window
// and the class library's window object attached to that window. Without a
// window, a hosted control's text goes to and comes from its host record.
#pragma once

#include <cstdint>
#include <memory>

#include "afx/afx_wnd.h"
#include "win/windef.h"

struct ControlWindow {
    void* hostControl = nullptr;  // a Visual Basic control handle or a PrsRunBlock
    HWND window = 0;
    std::unique_ptr<CWnd> object;  // attached to `window` while attached
};

// Attaches `object` (a plain CWnd when null) to the window: 1 when attached,
// 0 when the window would not take it; 1 without a window.
int16_t ControlWindowAttach(ControlWindow& cw, std::unique_ptr<CWnd> object = nullptr);
// Detaches the window object: the detached window, 0 without a window.
HWND ControlWindowDetach(ControlWindow& cw);
// Sets the text: the window's, or message 12 to the host record.
void ControlWindowSetText(ControlWindow& cw, const char* text);
// Reads the text into *text, a block of the run-time's allocator that the
// caller frees with KVFREEMEMORY: grown to the window text's length plus 2
// (tag 220), or the host's block of message 13. 0, or -1 when nothing came.
int16_t ControlWindowGetText(ControlWindow& cw, char** text);
// Repaints the window now; nothing without a window.
void ControlWindowUpdate(ControlWindow& cw);
// Sends a message to the window, or through the host record.
intptr_t ControlWindowSendMessage(ControlWindow& cw, uint16_t message, uint16_t wParam, intptr_t lParam);
