// Caption boxes pressed and windows moved or sized with the mouse, as a
// tracking state fed from the message dispatch (headless scripts step
// through it with mouse calls): a box acts when released on it; a move or
// size follows the pointer, sizes kept at least the window's minimum.
#include <algorithm>

#include "user_internal.h"

namespace win::detail {

namespace {

// The single tracking record lives in the shared user state, so one press or drag is held at a
// time; a zero hwnd in it means nothing is tracked.
FrameTrack& Track() { return U().frameTrack; }

// Replaces whatever was tracked before; a handle that names no window leaves the old record as it
// is. The capture taken here keeps the mouse messages coming while the pointer is outside the
// window, and TrackFrameInput treats its loss as the end of the tracking.
void Begin(HWND hwnd, FrameTrack::Kind kind, int hit, POINT screen) {
    Window* w = W(hwnd);
    if (!w) return;
    FrameTrack& t = Track();
    t = {};
    t.hwnd = hwnd;
    t.kind = kind;
    t.hit = hit;
    t.down = true;
    t.start = screen;
    t.rect = w->rect.ToRECT();
    SetCapture(hwnd);
}

// The smallest size the window may take (WM_GETMINMAXINFO).
POINT MinimumSize(HWND hwnd) {
    MINMAXINFO mm{};
    // The system's limits go in first, so a window that leaves the message alone gets them, and
    // one that answers it can overwrite them through the pointer.
    mm.ptMinTrackSize = {static_cast<int16_t>(GetSystemMetrics(SM_CXMINTRACK)),
                         static_cast<int16_t>(GetSystemMetrics(SM_CYMINTRACK))};
    mm.ptMaxTrackSize = {static_cast<int16_t>(kScreenWidth + 8), static_cast<int16_t>(kScreenHeight + 8)};
    Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    return mm.ptMinTrackSize;
}

// Measures from the start of the drag, not from the last message, so a step cut short by the
// minimum size adds no drift. A drag begun at (100, 50) with the pointer now at (110, 45) gives dx
// 10 and dy -5.
void Follow(const FrameTrack& t, POINT pt) {
    int dx = pt.x - t.start.x, dy = pt.y - t.start.y;
    RECT r = t.rect;
    if (t.kind == FrameTrack::kMove) {
        SetWindowPos(t.hwnd, 0, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A corner code sets two of these flags, so both of its edges follow the pointer.
    bool left = t.hit == HTLEFT || t.hit == HTTOPLEFT || t.hit == HTBOTTOMLEFT;
    bool right = t.hit == HTRIGHT || t.hit == HTTOPRIGHT || t.hit == HTBOTTOMRIGHT;
    bool top = t.hit == HTTOP || t.hit == HTTOPLEFT || t.hit == HTTOPRIGHT;
    bool bottom = t.hit == HTBOTTOM || t.hit == HTBOTTOMLEFT || t.hit == HTBOTTOMRIGHT;
    POINT min = MinimumSize(t.hwnd);
    int l = r.left, tp = r.top, rt = r.right, b = r.bottom;
    // The edge held stops where the minimum size is reached and the opposite edge stays put. With
    // left 100, right 300, a minimum of 120 and dx 150, the left edge becomes min(250, 180) = 180.
    if (left) l = std::min<int>(r.left + dx, r.right - min.x);
    if (right) rt = std::max<int>(r.right + dx, r.left + min.x);
    if (top) tp = std::min<int>(r.top + dy, r.bottom - min.y);
    if (bottom) b = std::max<int>(r.bottom + dy, r.top + min.y);
    SetWindowPos(t.hwnd, 0, l, tp, rt - l, b - tp, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void StartBoxTrack(HWND hwnd, int hit) {
    Begin(hwnd, FrameTrack::kBox, hit, U().cursorPos);
    if (Window* w = W(hwnd)) PaintFrame(w);
}

void StartMoveTrack(HWND hwnd, POINT screen) {
    Window* w = W(hwnd);
    if (!w || (w->style & WS_MAXIMIZE)) return;
    Begin(hwnd, FrameTrack::kMove, HTCAPTION, screen);
}

void StartSizeTrack(HWND hwnd, int hit, POINT screen) {
    Window* w = W(hwnd);
    if (!w || (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) || !(w->style & WS_THICKFRAME)) return;
    // The caller adds four low command bits to HTLEFT, which can reach past the last border code:
    // 9 would give HTLEFT + 8, one beyond HTBOTTOMRIGHT.
    if (hit < HTLEFT || hit > HTBOTTOMRIGHT) return;
    Begin(hwnd, FrameTrack::kSize, hit, screen);
}

// Gives 0 while the pointer is dragged off the box, although the box is still held and is pressed
// again when the pointer returns.
int PressedBox(HWND hwnd) {
    const FrameTrack& t = Track();
    return t.hwnd == hwnd && t.kind == FrameTrack::kBox && t.down ? t.hit : 0;
}

// Clears the record only; the capture is left for the caller to release.
void ForgetFrameTrack(HWND hwnd) {
    if (Track().hwnd == hwnd) Track() = {};
}

bool TrackFrameInput(const MSG& m) {
    FrameTrack& t = Track();
    if (!t.hwnd || m.hwnd != t.hwnd) return false;
    bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                 (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    if (!mouse) return false;
    Window* w = W(t.hwnd);
    // The capture went elsewhere. The record is cleared before the repaint so that PressedBox
    // already answers 0, and the message goes on to the window.
    if (!w || GetCapture() != t.hwnd) {
        t = {};
        if (w) PaintFrame(w);
        return false;
    }
    bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
    bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
    if (!up && !move) return true;  // other buttons wait for the release
    // A copy, because t refers to the shared record, which is cleared below while its values are
    // still needed.
    FrameTrack held = t;
    if (held.kind == FrameTrack::kBox) {
        bool over = HitTestDefault(w, m.pt) == held.hit;
        if (move) {
            if (over != t.down) {
                t.down = over;
                PaintFrame(w);
            }
            return true;
        }
        // Tracking and capture end before the command is sent, so its handlers run with the frame
        // no longer held.
        t = {};
        ReleaseCapture();
        PaintFrame(w);
        if (over) {
            WPARAM cmd = held.hit == HTMINBUTTON ? SC_MINIMIZE : (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
            Send(held.hwnd, WM_SYSCOMMAND, cmd,
                 static_cast<LPARAM>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y))));
        }
        return true;
    }
    Follow(held, m.pt);
    if (up) {
        t = {};
        // The window's handlers run inside Follow and may have moved the capture, which is then
        // left alone.
        if (GetCapture() == held.hwnd) ReleaseCapture();
    }
    return true;
}

}  // namespace win::detail
