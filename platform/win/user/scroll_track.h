// Scroll bars as a user drives them, shared by window bars (DefWindowProc) and
// the SCROLLBAR control: the tracking state of a pressed bar and the painter.
#pragma once

#include "win/user.h"

namespace win::detail {

// The parts of a bar along its axis.
enum ScrollPart { kPartNone, kPartLineUp, kPartLineDown, kPartPageUp, kPartPageDown, kPartThumb };

// A bar held down: the window (or control), which bar, the part pressed, and
// while the thumb is dragged where the pointer holds it and the position shown.
struct ScrollTrack {
    HWND hwnd = 0;
    int bar = 0;  // SB_HORZ, SB_VERT or SB_CTL
    int part = kPartNone;
    bool pressed = false;  // the pointer is over the pressed part
    int grab = 0;          // pointer offset into the thumb
    int trackPos = 0;
};

// Draws a bar (SB_HORZ or SB_VERT into a window DC, SB_CTL into the control's
// client DC), with the track in `track` (0: COLOR_SCROLLBAR).
void PaintScrollBar(HWND hwnd, int bar, HDC hdc, HBRUSH track = 0);
// A press on a window bar (hit HTVSCROLL or HTHSCROLL) or on a control.
void StartWindowScrollTrack(HWND hwnd, int hit, POINT screen);
void StartControlScrollTrack(HWND control, POINT client);
// Takes the mouse messages of a held bar's window; true when one was taken.
bool TrackScrollInput(const MSG& m);
// A window that goes away ends its tracking without messages.
void ForgetScrollTrack(HWND hwnd);

}  // namespace win::detail
