// Window scroll bars: ranges and positions, shown and hidden with the window's
// style as Windows did (an empty range hides the bar and grows the client).
#include <algorithm>

#include "user_internal.h"

using namespace win::detail;

namespace {

int BarIndex(int bar) { return bar == SB_VERT ? 1 : bar == SB_HORZ ? 0 : -1; }

void FrameChanged(HWND hwnd) {
    SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

extern "C" {

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* w = W(hwnd);
    int i = BarIndex(bar);
    if (!w || i < 0) return 0;
    ScrollBarState& sb = w->scroll[i];
    int old = sb.pos;
    sb.pos = std::clamp(pos, std::min(sb.min, sb.max), std::max(sb.min, sb.max));
    if (redraw && sb.pos != old) {
        w->ncDirty = true;
        if (Window* root = RootOf(w)) DisplayWindowChanged(root->hwnd);
    }
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window* w = W(hwnd);
    int i = BarIndex(bar);
    return w && i >= 0 ? w->scroll[i].pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    Window* w = W(hwnd);
    int i = BarIndex(bar);
    if (!w || i < 0) return;
    ScrollBarState& sb = w->scroll[i];
    sb.min = min;
    sb.max = max;
    sb.pos = std::clamp(sb.pos, std::min(min, max), std::max(min, max));
    DWORD style = i ? WS_VSCROLL : WS_HSCROLL;
    bool shown = (w->style & style) != 0, want = min != max;
    if (shown != want) {
        ShowScrollBar(hwnd, bar, want);
        return;
    }
    if (redraw) w->ncDirty = true;
}

void GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
    Window* w = W(hwnd);
    int i = BarIndex(bar);
    if (min) *min = w && i >= 0 ? w->scroll[i].min : 0;
    if (max) *max = w && i >= 0 ? w->scroll[i].max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = W(hwnd);
    if (!w) return;
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : 0;
    DWORD next = show ? (w->style | bits) : (w->style & ~bits);
    if (next == w->style) return;
    w->style = next;
    FrameChanged(hwnd);
}

}  // extern "C"
