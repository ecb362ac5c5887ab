// A window's frame held with the mouse: a caption box pressed, the caption
// dragged to move the window, a border dragged to size it. While it lasts
// the window's mouse messages go to the tracking, not to its procedure, as
// they went to Windows' own loop.
#pragma once

#include "win/user.h"

namespace win::detail {

struct FrameTrack {
    enum Kind { kNone, kBox, kMove, kSize };
    HWND hwnd = 0;
    Kind kind = kNone;
    int hit = 0;            // the box or the border held (HT* code)
    bool down = false;      // a box: the pointer is on it
    POINT start{0, 0};      // screen point where the drag began
    RECT rect{0, 0, 0, 0};  // the window's rectangle then, in its parent's client coordinates
};

// A press on a minimize or maximize box.
void StartBoxTrack(HWND hwnd, int hit);
// SC_MOVE and SC_SIZE from the mouse: the caption (or an icon) dragged, or
// the border `hit` (HTLEFT .. HTBOTTOMRIGHT).
void StartMoveTrack(HWND hwnd, POINT screen);
void StartSizeTrack(HWND hwnd, int hit, POINT screen);
// Takes a message of the tracked window; true when the tracking used it.
bool TrackFrameInput(const MSG& m);
// The box drawn pressed for a window, or 0.
int PressedBox(HWND hwnd);
void ForgetFrameTrack(HWND hwnd);

}  // namespace win::detail
