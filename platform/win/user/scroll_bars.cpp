// Scroll bars: the ranges and positions of window bars (shown and hidden with
// the window's style, as Windows did) and of SCROLLBAR controls (SB_CTL), how
// both are drawn, and how a user drives them. A press starts a tracking state
// rather than a modal loop: while it lasts the bar holds the capture and takes
// the mouse messages of its window, an arrow or page area repeats on a timer
// of the window-system clock, and a dragged thumb follows the pointer.
#include <algorithm>

#include "scroll_track.h"
#include "user_internal.h"
#include "win/controls.h"

using namespace win::detail;

namespace {

// Windows' scroll-repeat timing: the first repeat after 200 ms, then every 50 ms.
constexpr UINT kFirstRepeat = 200, kRepeat = 50;
// The repeat timer is set and killed under this one id, so setting it again replaces the running
// one.
constexpr UINT kTrackTimer = 0xFFF0;

// The result indexes Window::scroll, horizontal first; -1 covers other values, SB_CTL and SB_BOTH
// among them.
int BarIndex(int bar) { return bar == SB_VERT ? 1 : bar == SB_HORZ ? 0 : -1; }

// Has the frame worked out anew while the other flags keep place, size, order and activation as
// they are.
void FrameChanged(HWND hwnd) {
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsControl(const Window* w) { return w->cls && EqualNoCase(w->cls->name, "SCROLLBAR"); }

// The state a bar call works on: SB_CTL names a SCROLLBAR control's own.
ScrollBarState* StateFor(Window* w, int bar) {
    // Null is accepted so that callers can pass the result of W() straight in and test only the
    // state.
    if (!w) return nullptr;
    // A control uses slot 0 whichever way it runs; its direction comes from SBS_VERT, not from the
    // slot.
    if (bar == SB_CTL) return IsControl(w) ? &w->scroll[0] : nullptr;
    int i = BarIndex(bar);
    return i < 0 ? nullptr : &w->scroll[i];
}

void Redraw(Window* w, int bar) {
    if (bar == SB_CTL) {
        // No erase is needed, because PaintScrollBar fills the whole bar itself.
        InvalidateRect(w->hwnd, nullptr, FALSE);
        return;
    }
    // A window bar lies outside the client area, where InvalidateRect does not reach, so the frame
    // is marked and the display told about the top-level window.
    w->ncDirty = true;
    if (Window* root = RootOf(w)) DisplayWindowChanged(root->hwnd);
}

// ---------------------------------------------------------------- geometry
// A bar laid out along its axis: `at` counts from the bar's start.
struct Layout {
    Rc rect;  // window coordinates (window bars) or client coordinates (controls)
    bool vert = true;
    int arrow = 0;  // length of each arrow box, and of the thumb
    int length = 0;
    int thumb = -1;  // start of the thumb, -1 when there is none
    int Along(POINT p) const { return vert ? p.y - rect.t : p.x - rect.l; }
    bool Across(POINT p) const { return vert ? p.x >= rect.l && p.x < rect.r : p.y >= rect.t && p.y < rect.b; }
};

// The thumb travels in what two arrows and its own length leave free. With length 160 and arrow 16
// the room is 112, so position 50 of 0..100 starts at 16 + 56 = 72, and position 100 at 128, where
// the thumb ends against the last arrow. An empty range or no room gives -1.
int ThumbStart(const ScrollBarState& sb, int arrow, int length, int pos) {
    int room = length - 3 * arrow;
    if (sb.max <= sb.min || room <= 0) return -1;
    return arrow + (std::clamp(pos, sb.min, sb.max) - sb.min) * room / (sb.max - sb.min);
}

// The position is passed in rather than read from the state, so that the painter can lay out a
// dragged thumb at a position the program has not set.
Layout LayoutOf(Window* w, int bar, int pos) {
    Layout l;
    int s = GetSystemMetrics(SM_CXVSCROLL);
    const ScrollBarState* sb;
    if (bar == SB_CTL) {
        l.rect = {0, 0, w->client.r - w->client.l, w->client.b - w->client.t};
        l.vert = (w->style & SBS_VERT) != 0;
        // An arrow is as long as the bar is thick, but at most half the bar's length, so the two
        // never overlap.
        l.arrow = std::min(l.vert ? l.rect.r : l.rect.b, (l.vert ? l.rect.b : l.rect.r) / 2);
        sb = &w->scroll[0];
    } else {
        l.vert = bar == SB_VERT;
        // Window bars sit just outside the client rectangle: the vertical one starts at its right
        // edge, the horizontal one at its bottom edge.
        l.rect = l.vert ? Rc{w->client.r, w->client.t, w->client.r + s, w->client.b}
                        : Rc{w->client.l, w->client.b, w->client.r, w->client.b + s};
        l.arrow = std::min(s, (l.vert ? l.rect.b - l.rect.t : l.rect.r - l.rect.l) / 2);
        sb = &w->scroll[bar == SB_VERT ? 1 : 0];
    }
    l.length = l.vert ? l.rect.b - l.rect.t : l.rect.r - l.rect.l;
    l.thumb = ThumbStart(*sb, l.arrow, l.length, pos);
    return l;
}

// Each part includes its start and not its end. With length 160, arrow 16 and thumb at 72, 71 is
// page up, 72 to 87 the thumb and 88 page down. Without a thumb only the arrows can be hit.
int PartAt(const Layout& l, int at) {
    if (at < 0 || at >= l.length) return kPartNone;
    if (at < l.arrow) return kPartLineUp;
    if (at >= l.length - l.arrow) return kPartLineDown;
    if (l.thumb < 0) return kPartNone;
    if (at < l.thumb) return kPartPageUp;
    if (at >= l.thumb + l.arrow) return kPartPageDown;
    return kPartThumb;
}

// The thumb has no case here: MoveThumb and EndTrack report it with codes of their own.
WPARAM CodeOf(int part) {
    switch (part) {
    case kPartLineUp:
        return SB_LINEUP;
    case kPartLineDown:
        return SB_LINEDOWN;
    case kPartPageUp:
        return SB_PAGEUP;
    case kPartPageDown:
        return SB_PAGEDOWN;
    default:
        return SB_ENDSCROLL;
    }
}

// The position whose thumb starts at `start` along the bar.
int PosFromThumb(const ScrollBarState& sb, const Layout& l, int start) {
    // The reverse of ThumbStart, using the same room. Adding half the room rounds to the nearest
    // position: start 73 in a room of 112 over 0..100 gives (5700 + 56) / 112 = 51.
    int room = l.length - 3 * l.arrow;
    if (room <= 0 || sb.max <= sb.min) return sb.pos;
    int offset = std::clamp(start - l.arrow, 0, room);
    return sb.min + (offset * (sb.max - sb.min) + room / 2) / room;
}

// ---------------------------------------------------------------- tracking
ScrollTrack& Track() { return U().scrollTrack; }

// Null means either that no bar is held or that its window is gone; callers must handle both
// alike.
Window* Tracked() {
    ScrollTrack& t = Track();
    return t.hwnd ? W(t.hwnd) : nullptr;
}

// A control reports to its parent with its own handle in the high word, a window bar to its own
// window with 0 there. The receiving procedure may destroy the window or end the track, so callers
// must not rely on either afterwards.
void Report(Window* w, int bar, WPARAM code, int pos) {
    bool vert = bar == SB_CTL ? (w->style & SBS_VERT) != 0 : bar == SB_VERT;
    UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
    bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
    // Only the two thumb codes carry a position, cut to 16 bits.
    WORD low = thumb ? static_cast<WORD>(pos) : 0;
    if (bar == SB_CTL)
        Send(w->parent, msg, code, static_cast<LPARAM>(MAKELONG(low, w->hwnd)));
    else
        Send(w->hwnd, msg, code, static_cast<LPARAM>(MAKELONG(low, 0)));
}

// The pointer in the coordinates of the bar's layout.
POINT PointerIn(Window* w, int bar, POINT screen) {
    // LayoutOf places a control's bar in client coordinates and a window's bar in window
    // coordinates, so the origin taken off must match.
    POINT o = bar == SB_CTL ? ClientOrigin(w) : WindowOrigin(w);
    return {static_cast<int16_t>(screen.x - o.x), static_cast<int16_t>(screen.y - o.y)};
}

void EndTrack() {
    ScrollTrack& t = Track();
    Window* w = Tracked();
    // The track is copied and cleared before anything else is called, so that code reached through
    // the capture change or the reports finds no bar held and cannot end it twice.
    ScrollTrack ended = t;
    t = {};
    if (!w) return;
    KillTimer(ended.hwnd, kTrackTimer);
    // The capture may already belong to another window, which must keep it.
    if (GetCapture() == ended.hwnd) ReleaseCapture();
    Redraw(w, ended.bar);
    // The final thumb position is only reported; storing it with SetScrollPos is up to the
    // program, and until then the bar shows the old one.
    if (ended.part == kPartThumb) Report(w, ended.bar, SB_THUMBPOSITION, ended.trackPos);
    // The window is looked up again because the handler of the thumb report may have destroyed it.
    if ((w = W(ended.hwnd))) Report(w, ended.bar, SB_ENDSCROLL, 0);
}

void TrackTimer(HWND hwnd, UINT, UINT, DWORD) {
    ScrollTrack& t = Track();
    Window* w = Tracked();
    // A timer left over from a track that ended or moved to another window removes itself here; a
    // dragged thumb follows the mouse and needs no repeats.
    if (!w || t.hwnd != hwnd || t.part == kPartThumb) {
        KillTimer(hwnd, kTrackTimer);
        return;
    }
    // Someone took the mouse away: the press is over.
    if (GetCapture() != hwnd) {
        EndTrack();
        return;
    }
    // Replaces the longer first delay by the repeat interval. It comes before the report, so that
    // if the handler ends the track, EndTrack's KillTimer has the last word.
    SetTimer(hwnd, kTrackTimer, kRepeat, &TrackTimer);
    ScrollBarState* sb = StateFor(w, t.bar);
    Layout l = LayoutOf(w, t.bar, sb->pos);
    POINT p = PointerIn(w, t.bar, U().cursorPos);
    // Repeats pause while the pointer is off the part it pressed; a page
    // repeat stops once the thumb has come to the pointer.
    bool on = l.Across(p) && PartAt(l, l.Along(p)) == t.part;
    if (t.pressed != on) {
        t.pressed = on;
        Redraw(w, t.bar);
    }
    // The report comes last, as the window may not outlive it.
    if (on) Report(w, t.bar, CodeOf(t.part), 0);
}

// The position the thumb takes with the pointer at `screen`.
int ThumbPosAt(Window* w, POINT screen) {
    ScrollTrack& t = Track();
    ScrollBarState* sb = StateFor(w, t.bar);
    Layout l = LayoutOf(w, t.bar, sb->pos);
    // Taking off the grip keeps the thumb from jumping under the pointer: gripped at 80 with its
    // start at 72, the grab is 8, and a pointer at 81 puts the start at 73.
    return PosFromThumb(*sb, l, l.Along(PointerIn(w, t.bar, screen)) - t.grab);
}

void MoveThumb(Window* w, POINT screen) {
    ScrollTrack& t = Track();
    // The stored position stays as it was; the painter shows trackPos while the thumb is held.
    t.trackPos = ThumbPosAt(w, screen);
    Redraw(w, t.bar);
    Report(w, t.bar, SB_THUMBTRACK, t.trackPos);
}

void StartTrack(Window* w, int bar, POINT local) {
    // Only one bar can be held, so an earlier one is closed with its end messages first.
    if (Track().hwnd) EndTrack();
    ScrollBarState* sb = StateFor(w, bar);
    if (!sb) return;
    Layout l = LayoutOf(w, bar, sb->pos);
    int at = l.Along(local);
    int part = PartAt(l, at);
    if (part == kPartNone) return;
    ScrollTrack& t = Track();
    t.hwnd = w->hwnd;
    t.bar = bar;
    t.part = part;
    t.pressed = true;
    t.grab = part == kPartThumb ? at - l.thumb : 0;
    // Until the first move the thumb is painted from this value, so it must begin at the current
    // position.
    t.trackPos = sb->pos;
    SetCapture(w->hwnd);
    Redraw(w, bar);
    // The thumb reports from the first move on.
    if (part == kPartThumb) return;
    // The first step is reported on the press itself, without waiting for the timer.
    Report(w, bar, CodeOf(part), 0);
    // The handler may have ended the track or destroyed the window, and then no timer may start.
    if (Tracked()) SetTimer(t.hwnd, kTrackTimer, kFirstRepeat, &TrackTimer);
}

// ---------------------------------------------------------------- painting
void Box(HDC hdc, const Rc& r, bool raised) {
    RECT rc = r.ToRECT();
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    // Inside the one-pixel frame the light and dark lines need two pixels each way, hence the
    // least size of 4.
    if (!raised || r.r - r.l < 4 || r.b - r.t < 4) return;
    RECT top{static_cast<int16_t>(r.l + 1), static_cast<int16_t>(r.t + 1), static_cast<int16_t>(r.r - 1),
             static_cast<int16_t>(r.t + 2)};
    RECT left{static_cast<int16_t>(r.l + 1), static_cast<int16_t>(r.t + 1), static_cast<int16_t>(r.l + 2),
              static_cast<int16_t>(r.b - 1)};
    FillRect(hdc, &top, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    FillRect(hdc, &left, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    RECT bottom{static_cast<int16_t>(r.l + 1), static_cast<int16_t>(r.b - 2), static_cast<int16_t>(r.r - 1),
                static_cast<int16_t>(r.b - 1)};
    RECT right{static_cast<int16_t>(r.r - 2), static_cast<int16_t>(r.t + 1), static_cast<int16_t>(r.r - 1),
               static_cast<int16_t>(r.b - 1)};
    // Drawn after the highlights, the shadows take the two corners where both meet, top right and
    // bottom left.
    FillRect(hdc, &bottom, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(hdc, &right, GetSysColorBrush(COLOR_BTNSHADOW));
}

// An arrow box: the system's arrow bitmap where it fits, else a plain box.
void Arrow(HDC hdc, const Rc& r, WORD bitmap) {
    HBITMAP bm = LoadBitmap(0, MAKEINTRESOURCE(bitmap));
    BITMAP info{};
    if (bm) GetObject(bm, sizeof info, &info);
    // BitBlt does not scale, so only a bitmap of exactly the box's size is used.
    if (!bm || info.bmWidth != r.r - r.l || info.bmHeight != r.b - r.t) {
        Box(hdc, r, true);
    } else {
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, bm);
        BitBlt(hdc, r.l, r.t, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
        // The bitmap must leave the DC before it can be deleted below.
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    if (bm) DeleteObject(bm);
}

}  // namespace

namespace win::detail {

void PaintScrollBar(HWND hwnd, int bar, HDC hdc, HBRUSH track) {
    Window* w = W(hwnd);
    ScrollBarState* sb = StateFor(w, bar);
    if (!sb) return;
    ScrollTrack& t = Track();
    bool tracking = t.hwnd == hwnd && t.bar == bar;
    // During a drag the thumb is drawn where the user holds it, not at the position the program
    // last set.
    int pos = tracking && t.part == kPartThumb ? t.trackPos : sb->pos;
    Layout l = LayoutOf(w, bar, pos);
    if (l.length <= 0) return;
    RECT all = l.rect.ToRECT();
    FillRect(hdc, &all, track ? track : GetSysColorBrush(COLOR_SCROLLBAR));
    FrameRect(hdc, &all, GetSysColorBrush(COLOR_WINDOWFRAME));
    // Turns distances along the bar into a rectangle across its full thickness, so the drawing
    // below serves both directions.
    auto span = [&](int from, int to) {
        return l.vert ? Rc{l.rect.l, l.rect.t + from, l.rect.r, l.rect.t + to}
                      : Rc{l.rect.l + from, l.rect.t, l.rect.l + to, l.rect.b};
    };
    bool downUp = tracking && t.pressed && t.part == kPartLineUp;
    bool downDown = tracking && t.pressed && t.part == kPartLineDown;
    // The same test on the range as in ThumbStart: a bar with nothing to scroll has grey arrows
    // and no thumb.
    bool enabled = sb->max > sb->min;
    WORD first = l.vert ? (!enabled ? OBM_UPARROWI
                           : downUp ? OBM_UPARROWD
                                    : OBM_UPARROW)
                        : (!enabled ? OBM_LFARROWI
                           : downUp ? OBM_LFARROWD
                                    : OBM_LFARROW);
    WORD last = l.vert ? (!enabled   ? OBM_DNARROWI
                          : downDown ? OBM_DNARROWD
                                     : OBM_DNARROW)
                       : (!enabled   ? OBM_RGARROWI
                          : downDown ? OBM_RGARROWD
                                     : OBM_RGARROW);
    Arrow(hdc, span(0, l.arrow), first);
    Arrow(hdc, span(l.length - l.arrow, l.length), last);
    // A page area held down shows inverted.
    if (tracking && t.pressed && l.thumb >= 0 && (t.part == kPartPageUp || t.part == kPartPageDown)) {
        Rc page = t.part == kPartPageUp ? span(l.arrow, l.thumb) : span(l.thumb + l.arrow, l.length - l.arrow);
        // Drawn in by one pixel on the long sides, so that the frame lines are not inverted.
        page = l.vert ? Rc{page.l + 1, page.t, page.r - 1, page.b} : Rc{page.l, page.t + 1, page.r, page.b - 1};
        RECT rc = page.ToRECT();
        InvertRect(hdc, &rc);
    }
    if (l.thumb >= 0) Box(hdc, span(l.thumb, l.thumb + l.arrow), true);
}

bool TrackScrollInput(const MSG& m) {
    ScrollTrack& t = Track();
    if (!t.hwnd || m.hwnd != t.hwnd) return false;
    bool mouse = (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                 (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    if (!mouse) return false;
    Window* w = Tracked();
    // The capture went elsewhere, so the press ends and the message is left to take its usual way.
    if (!w || GetCapture() != t.hwnd) {
        EndTrack();
        return false;
    }
    switch (m.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        if (t.part == kPartThumb) {
            // The message's screen point is used because client and non-client moves give their
            // own coordinates differently.
            MoveThumb(w, m.pt);
        } else {
            ScrollBarState* sb = StateFor(w, t.bar);
            Layout l = LayoutOf(w, t.bar, sb->pos);
            POINT p = PointerIn(w, t.bar, m.pt);
            bool on = l.Across(p) && PartAt(l, l.Along(p)) == t.part;
            // Sliding off the part does not end the press: it shows released and TrackTimer holds
            // back its repeats until the pointer returns.
            if (on != t.pressed) {
                t.pressed = on;
                Redraw(w, t.bar);
            }
        }
        return true;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        // The release reports where the thumb was let go.
        if (t.part == kPartThumb) t.trackPos = ThumbPosAt(w, m.pt);
        EndTrack();
        return true;
    default:
        return true;  // other buttons do nothing while a bar is held
    }
}

void StartWindowScrollTrack(HWND hwnd, int hit, POINT screen) {
    Window* w = W(hwnd);
    if (!w) return;
    // Any hit code other than HTVSCROLL is taken as the horizontal bar.
    int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    StartTrack(w, bar, PointerIn(w, bar, screen));
}

void StartControlScrollTrack(HWND control, POINT client) {
    if (Window* w = W(control)) StartTrack(w, SB_CTL, client);
}

void ForgetScrollTrack(HWND hwnd) {
    // The timer is not killed here; should it still fire, TrackTimer finds no track and removes
    // it.
    if (Track().hwnd == hwnd) Track() = {};
}

}  // namespace win::detail

extern "C" {

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* w = W(hwnd);
    ScrollBarState* sb = StateFor(w, bar);
    if (!sb) return 0;
    int old = sb->pos;
    // The ends are put in order first, since a range may be set with min above max and std::clamp
    // needs the lower bound first.
    sb->pos = std::clamp(pos, std::min(sb->min, sb->max), std::max(sb->min, sb->max));
    if (redraw && sb->pos != old) Redraw(w, bar);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    ScrollBarState* sb = StateFor(W(hwnd), bar);
    return sb ? sb->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    Window* w = W(hwnd);
    ScrollBarState* sb = StateFor(w, bar);
    if (!sb) return;
    sb->min = min;
    sb->max = max;
    // A position outside the new range moves to its nearer end: 80 becomes 50 when the range
    // shrinks to 0..50.
    sb->pos = std::clamp(sb->pos, std::min(min, max), std::max(min, max));
    if (bar == SB_CTL) {
        if (redraw) Redraw(w, bar);
        return;
    }
    DWORD style = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // Equal ends, such as 0 and 0, hide a window bar and different ones show it. StateFor has
    // already turned away anything but SB_VERT and SB_HORZ by this point.
    bool shown = (w->style & style) != 0, want = min != max;
    if (shown != want) {
        // Showing or hiding changes the frame whatever `redraw` says, and ShowScrollBar sees to
        // that, so no further Redraw follows.
        ShowScrollBar(hwnd, bar, want);
        return;
    }
    if (redraw) Redraw(w, bar);
}

void GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    ScrollBarState* sb = StateFor(W(hwnd), bar);
    // Either pointer may be null, and a missing bar reads as 0 to 0.
    if (min) *min = sb ? sb->min : 0;
    if (max) *max = sb ? sb->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = W(hwnd);
    if (!w) return;
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return;
    }
    DWORD bits = bar == SB_BOTH   ? (WS_HSCROLL | WS_VSCROLL)
                 : bar == SB_VERT ? WS_VSCROLL
                 : bar == SB_HORZ ? WS_HSCROLL
                                  : 0;
    DWORD next = show ? (w->style | bits) : (w->style & ~bits);
    // An unknown bar has no bits and ends here too, as does a bar already in the wanted state,
    // which spares the frame change.
    if (next == w->style) return;
    // The style is stored before FrameChanged, which is given only the handle and so relies on the
    // window already holding the new bits.
    w->style = next;
    FrameChanged(hwnd);
}

}  // extern "C"
