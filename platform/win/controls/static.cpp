// The "STATIC" class: text (left, centred, right, simple, without word
// wrap), icons, and filled or framed rectangles in the system colours.
#include "controls_internal.h"

namespace win::detail {
namespace {

// Draws a label, icon, rectangle or frame according to the SS_TYPEMASK bits of the window's style.
// StaticProc creates a StaticState at WM_NCCREATE and gives it up at WM_NCDESTROY; in between,
// messages change its font or icon and ask for a repaint. Paint reads that state and the window
// text afresh each time, so nothing drawn is cached.
struct StaticState {
    HFONT font = 0;
    HICON icon = 0;
};

void Paint(HWND hwnd, HDC hdc) {
    StaticState* s = StateOf<StaticState>(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = StyleOf(hwnd);
    DWORD kind = style & SS_TYPEMASK;
    // The type is a number within the mask, not a set of flags, so it is compared as a whole. The
    // icon, rectangle and frame kinds return here and never reach the text code.
    switch (kind) {
    case SS_ICON:
        if (s->icon) DrawIcon(hdc, 0, 0, s->icon);
        return;
    case SS_BLACKRECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    case SS_GRAYRECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_BACKGROUND));
        return;
    case SS_WHITERECT:
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
        return;
    case SS_BLACKFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    case SS_GRAYFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_BACKGROUND));
        return;
    case SS_WHITEFRAME:
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW));
        return;
    default:
        break;
    }
    HBRUSH bg = ControlColor(hwnd, hdc, CTLCOLOR_STATIC);
    FillRect(hdc, &rc, bg);
    HGDIOBJ old = SelectObject(hdc, FontOr(s->font));
    // Text that does not fit, with its closing zero, is cut to 1023 characters on screen; the
    // window's own text is left alone.
    char text[1024];
    GetWindowText(hwnd, text, sizeof text);
    UINT fmt = DT_EXPANDTABS;
    if (kind == SS_CENTER)
        fmt |= DT_CENTER | DT_WORDBREAK;
    else if (kind == SS_RIGHT)
        fmt |= DT_RIGHT | DT_WORDBREAK;
    else if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP)
        fmt |= DT_LEFT | DT_SINGLELINE;
    else
        fmt |= DT_LEFT | DT_WORDBREAK;
    if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    SetBkMode(hdc, TRANSPARENT);
    // Comes after ControlColor so that the gray of a disabled control wins over a text colour
    // already set in the DC.
    if (!IsWindowEnabled(hwnd)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(hdc, text, -1, &rc, fmt);
    // The old font goes back so that the control's font is not left selected in a DC this code
    // does not own.
    SelectObject(hdc, old);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StaticState* s = StateOf<StaticState>(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        LRESULT r = CreateState(hwnd, new StaticState, wParam, lParam);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // This must follow CreateState: the pointer read at the top was taken before the state
        // existed, so StateOf is asked again.
        if (cs && (static_cast<DWORD>(cs->style) & SS_TYPEMASK) == SS_ICON && cs->lpszName) {
            // The icon is named by the window text, loaded from the creating instance.
            StateOf<StaticState>(hwnd)->icon = LoadIcon(cs->hInstance, cs->lpszName);
        }
        return r;
    }
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    default:
        break;
    }
    // Messages can arrive before WM_NCCREATE or after the state is gone. The cases below use the
    // state freely because of this test.
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT:
        return PaintWith(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc); });
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        // Lets mouse input fall through to the window below, usually the parent.
        return HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETTEXT:
        return SetTextAndRedraw(hwnd, wParam, lParam, TRUE);
    case WM_ENABLE:
        // Paint picks the text colour by the enabled state, so a change of it needs a repaint.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        return SetFontAndRedraw(hwnd, s->font, wParam, lParam, TRUE);
    case WM_GETFONT:
        return s->font;
    case STM_SETICON: {
        HICON old = s->icon;
        s->icon = static_cast<HICON>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // The replaced icon goes back to the sender and is not destroyed here.
        return old;
    }
    case STM_GETICON:
        return s->icon;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail
