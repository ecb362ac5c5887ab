// The combo's button part: pressed while the captured pointer stays on it,
// toggling the list on release, and its raised or pressed face.
#include "combo_window.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

namespace kvcombo {

namespace {

// Runs the button from one flag, m_pressed, which decides both the face drawn and whether a
// release counts as a click. A press captures the pointer and sets the flag, moves keep it in step
// with the pointer, and a release drops the capture and sends the combo a WM_COMMAND. Changes only
// invalidate the window; the drawing happens in DrawFace on the next WM_PAINT. Pointer coordinates
// are read as signed 16-bit values, since a captured pointer can lie left of or above the button.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
}

POINT P(int x, int y) { return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

}  // namespace

LRESULT CComboButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETCURSOR:
        ::SetCursor(Resources().handCursor);
        return TRUE;
    case WM_LBUTTONDOWN:
        ::SetCapture(m_hWnd);
        m_pressed = 1;
        Invalidate(false);
        return 0;
    case WM_MOUSEMOVE: {
        RECT rc{};
        GetClientRect(&rc);
        POINT pt = PointOf(lParam);
        // Without the capture this is 0, so mere hovering never presses the button. Dragging off
        // the button raises it and dragging back presses it again; the comparison below spares a
        // repaint for moves that change nothing.
        const uint16_t pressed = ::GetCapture() == m_hWnd && ::PtInRect(&rc, pt) ? 1 : 0;
        if (pressed != m_pressed) {
            m_pressed = pressed;
            Invalidate(false);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        Invalidate(false);
        // A release outside the button finds the flag already cleared by the last move and sends
        // no click.
        if (m_pressed) {
            // Cleared before the send, because SendMessage runs the combo's handler at once: a
            // repaint or another WM_LBUTTONUP from in there must see the button as released.
            m_pressed = 0;
            if (m_combo && m_combo->m_hWnd)
                ::SendMessage(m_combo->m_hWnd, WM_COMMAND, kComboButtonId,
                              static_cast<LPARAM>(MAKELONG(m_hWnd, BN_CLICKED)));
        }
        return 0;
    }
    case WM_NCHITTEST:
        // Hands the pointer to the window beneath, so the button gets no mouse messages while the
        // combo asks for this.
        if (m_combo && m_combo->m_buttonTransparent) return HTTRANSPARENT;
        return DefWindowProc(msg, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        DrawFace(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    default:
        return CWnd::WindowProc(msg, wParam, lParam);
    }
}

void CComboButton::DrawFace(HDC dc) {
    const ComboResources& res = Resources();
    RECT rc{};
    GetClientRect(&rc);
    // With the null brush Rectangle draws just the one-pixel frame; the null pen further down does
    // the reverse for the shadow, a fill without an outline.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(dc, oldBrush);
    InflateRect(&rc, -1, -1);
    if (!m_pressed) {
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RECT left = rc, top = rc;
        left.right = static_cast<int16_t>(rc.left + 2);
        top.bottom = static_cast<int16_t>(rc.top + 2);
        FillRect(dc, &left, white);
        FillRect(dc, &top, white);
    }
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    // The shadow at the bottom and right of a raised face, at the top and
    // left of a pressed one.
    const POINT raised[6] = {P(L, B), P(L + 2, B - 2), P(R - 2, B - 2), P(R - 2, T + 2), P(R, T), P(R, B)};
    const POINT pressed[6] = {P(L, B), P(L + 2, B - 2), P(L + 2, T + 2), P(R - 2, T + 2), P(R, T), P(L, T)};
    const POINT* shadow = m_pressed ? pressed : raised;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    oldBrush = SelectObject(dc, res.darkGreyBrush);
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, shadow, 6);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (!m_pressed) {
        InflateRect(&rc, -2, -2);
    } else {
        rc.left = static_cast<int16_t>(rc.left + 2);
        rc.top = static_cast<int16_t>(rc.top + 2);
    }
    FillRect(dc, &rc, res.lightGreyBrush);
    if (!res.arrowBitmap) return;
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return;
    BITMAP bm{};
    GetObject(res.arrowBitmap, sizeof bm, &bm);
    // Centres the bitmap; one too large for the space starts at the corner and is cut. In a client
    // area 16 wide, a bitmap 6 wide starts at 3 + (10 - 6) / 2 = 5 when raised and at 3 + (12 - 6)
    // / 2 = 6 when pressed, so the arrow shifts by a pixel with the press.
    if (rc.right - rc.left > bm.bmWidth)
        rc.left = static_cast<int16_t>(rc.left + (rc.right - rc.left - bm.bmWidth) / 2);
    if (rc.bottom - rc.top > bm.bmHeight)
        rc.top = static_cast<int16_t>(rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2);
    HGDIOBJ oldBitmap = SelectObject(mem, res.arrowBitmap);
    BitBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, mem, 0, 0, SRCCOPY);
    // A bitmap can be selected into one device context at a time, so the shared arrow is freed for
    // the next paint before the context goes.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
}

}  // namespace kvcombo
