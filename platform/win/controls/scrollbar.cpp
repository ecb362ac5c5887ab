// The "SCROLLBAR" class: a scroll bar control that reports clicks on its
// arrows, track and thumb to its parent as WM_HSCROLL or WM_VSCROLL.
#include <algorithm>

#include "controls_internal.h"

namespace win::detail {
namespace {

struct BarState {
    int min = 0, max = 100, pos = 0;
};

bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & SBS_VERT) != 0; }

void Paint(HWND hwnd, HDC hdc, const BarState& s) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, ControlColor(hwnd, hdc, CTLCOLOR_SCROLLBAR));
    FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    bool vert = Vertical(hwnd);
    int len = vert ? rc.bottom : rc.right, thick = vert ? rc.right : rc.bottom;
    RECT a1 = vert ? RECT{0, 0, rc.right, static_cast<int16_t>(thick)} : RECT{0, 0, static_cast<int16_t>(thick), rc.bottom};
    RECT a2 = vert ? RECT{0, static_cast<int16_t>(len - thick), rc.right, rc.bottom}
                   : RECT{static_cast<int16_t>(len - thick), 0, rc.right, rc.bottom};
    for (RECT* a : {&a1, &a2}) {
        FillRect(hdc, a, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(hdc, a, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    if (s.max > s.min && len > 3 * thick) {
        int at = thick + (s.pos - s.min) * (len - 3 * thick) / (s.max - s.min);
        RECT t = vert ? RECT{0, static_cast<int16_t>(at), rc.right, static_cast<int16_t>(at + thick)}
                      : RECT{static_cast<int16_t>(at), 0, static_cast<int16_t>(at + thick), rc.bottom};
        FillRect(hdc, &t, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(hdc, &t, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
}

void Report(HWND hwnd, const BarState& s, WPARAM code) {
    UINT msg = Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(GetParent(hwnd), msg, code, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(s.pos), hwnd)));
}

}  // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    BarState* s = StateOf<BarState>(hwnd);
    switch (msg) {
    case WM_NCCREATE: return CreateState(hwnd, new BarState, wParam, lParam);
    case WM_NCDESTROY: return DestroyState(hwnd, s, wParam, lParam);
    default: break;
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: return PaintWith(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        int old = s->pos;
        s->pos = std::clamp(static_cast<int>(static_cast<int16_t>(wParam)), std::min(s->min, s->max), std::max(s->min, s->max));
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE:
        s->min = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        s->max = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
        s->pos = std::clamp(s->pos, std::min(s->min, s->max), std::max(s->min, s->max));
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case SBM_GETRANGE: return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s->min), static_cast<WORD>(s->max)));
    case SBM_ENABLE_ARROWS: return TRUE;
    case WM_LBUTTONDOWN: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool vert = Vertical(hwnd);
        int at = static_cast<int16_t>(vert ? HIWORD(static_cast<DWORD>(lParam)) : LOWORD(static_cast<DWORD>(lParam)));
        int len = vert ? rc.bottom : rc.right, thick = vert ? rc.right : rc.bottom;
        int thumb = s->max > s->min && len > 3 * thick ? thick + (s->pos - s->min) * (len - 3 * thick) / (s->max - s->min) : -1;
        WPARAM code = at < thick ? SB_LINEUP : at >= len - thick ? SB_LINEDOWN
                      : (thumb >= 0 && at < thumb) ? SB_PAGEUP : (thumb >= 0 && at >= thumb + thick) ? SB_PAGEDOWN
                                                                                                 : SB_THUMBPOSITION;
        Report(hwnd, *s, code);
        if (IsWindow(hwnd)) Report(hwnd, *s, SB_ENDSCROLL);
        return 0;
    }
    case WM_KEYDOWN: {
        WPARAM code;
        switch (wParam) {
        case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
        }
        Report(hwnd, *s, code);
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail
