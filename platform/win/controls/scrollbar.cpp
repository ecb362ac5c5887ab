// The "SCROLLBAR" class: a scroll bar control. Its range and position are the
// window's SB_CTL bar; a press is tracked as a window's bar is (arrows and
// page areas repeat, the thumb is dragged), reported to the parent as
// WM_HSCROLL or WM_VSCROLL with the control in the high word.
#include "../user/scroll_track.h"
#include "controls_internal.h"

namespace win::detail {
namespace {

// Paints and drives the control from one window procedure, ScrollBarProc. The SBM_ messages become
// calls on the SB_CTL bar, a mouse press goes to StartControlScrollTrack, and keys go through
// Report to the parent. A key never moves the thumb here: the parent gets the code and must set
// the new position itself, for example with SBM_SETPOS. No state is kept in this code.
bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & SBS_VERT) != 0; }

void Report(HWND hwnd, WPARAM code) {
    UINT msg = Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(GetParent(hwnd), msg, code, static_cast<LPARAM>(MAKELONG(0, hwnd)));
}

}  // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        return PaintWith(hwnd, wParam, [&](HDC hdc) {
            PaintScrollBar(hwnd, SB_CTL, hdc, ControlColor(hwnd, hdc, CTLCOLOR_SCROLLBAR));
        });
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case SBM_SETPOS:
        // The position is a signed 16-bit value, so the cast must come before widening: 0xFFF6
        // means -10, not 65526.
        return SetScrollPos(hwnd, SB_CTL, static_cast<int16_t>(wParam), lParam != 0);
    case SBM_GETPOS:
        return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
        SetScrollRange(hwnd, SB_CTL, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                       static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))), wParam != 0);
        return 0;
    case SBM_GETRANGE: {
        int min = 0, max = 0;
        GetScrollRange(hwnd, SB_CTL, &min, &max);
        // The reverse of SBM_SETRANGE, with the minimum in the low word and the maximum in the
        // high word: 0 and 100 give 0x00640000.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(min), static_cast<WORD>(max)));
    }
    case SBM_ENABLE_ARROWS:
        return TRUE;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair can arrive as a double click, so it starts a track too and
    // no click is lost.
    case WM_LBUTTONDBLCLK: {
        POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        StartControlScrollTrack(hwnd, pt);
        return 0;
    }
    case WM_KEYDOWN: {
        WPARAM code;
        switch (wParam) {
        case VK_UP:
        // One code serves both directions, as SB_LINEUP and SB_LINELEFT have the same value; the
        // parent tells them apart by the message.
        case VK_LEFT:
            code = SB_LINEUP;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            code = SB_LINEDOWN;
            break;
        case VK_PRIOR:
            code = SB_PAGEUP;
            break;
        case VK_NEXT:
            code = SB_PAGEDOWN;
            break;
        case VK_HOME:
            code = SB_TOP;
            break;
        case VK_END:
            code = SB_BOTTOM;
            break;
        default:
            return 0;
        }
        Report(hwnd, code);
        return 0;
    }
    case WM_KEYUP:
        switch (wParam) {
        case VK_UP:
        case VK_LEFT:
        case VK_DOWN:
        case VK_RIGHT:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            // Closes the run of codes that key repeat may have sent while the key was down.
            Report(hwnd, SB_ENDSCROLL);
            return 0;
        default:
            return 0;
        }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail
