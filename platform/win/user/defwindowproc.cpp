// DefWindowProc: what Windows did with a message the window procedure passed
// on: frames and hit testing, text, painting and erasing, cursors, activation
// and focus, closing, system commands and window scroll bars.
#include <cstring>

#include "win/menus.h"
#include "user_internal.h"

using namespace win::detail;

namespace {

LPARAM ClientSize(const Window* w) {
    return static_cast<LPARAM>(
        MAKELONG(static_cast<WORD>(w->client.r - w->client.l), static_cast<WORD>(w->client.b - w->client.t)));
}

}  // namespace

namespace win::detail {

LRESULT DefWindowProcNoMenuBar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc) return 0;
        Rc in = NcInsets(w->style, w->exStyle, false);
        rc->left = static_cast<int16_t>(rc->left + in.l);
        rc->top = static_cast<int16_t>(rc->top + in.t);
        rc->right = static_cast<int16_t>(rc->right - in.r);
        rc->bottom = static_cast<int16_t>(rc->bottom - in.b);
        return 0;
    }
    case WM_NCHITTEST: {
        POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))), static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        return HitTestDefault(w, pt);
    }
    case WM_NCPAINT: PaintFrame(w); return 0;
    case WM_NCACTIVATE:
        w->ncActive = wParam != 0;
        PaintFrame(w);
        return TRUE;
    case WM_SETTEXT: {
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if ((w->style & WS_CAPTION) == WS_CAPTION) w->ncDirty = true;
        if (Window* root = RootOf(w)) DisplayWindowChanged(root->hwnd);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf || wParam == 0) return 0;
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        // A minimized window shows its class's icon (the application's without one).
        if ((w = W(hwnd)) && (w->style & WS_MINIMIZE)) {
            HICON icon = w->cls->wc.hIcon ? w->cls->wc.hIcon : LoadIcon(0, IDI_APPLICATION);
            DrawIcon(hdc, 0, 0, icon);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls->wc.hbrBackground;
        if (!brush) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(static_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_ICONERASEBKGND: {
        // Around the icon shows what lies under it: the parent's background.
        Window* p = (w->style & WS_CHILD) ? W(w->parent) : nullptr;
        HBRUSH brush = p ? p->cls->wc.hbrBackground : GetSysColorBrush(COLOR_BACKGROUND);
        if (!brush) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(static_cast<HDC>(wParam), &rc, brush);
        return 1;
    }
    case WM_CTLCOLOR: {
        HDC hdc = static_cast<HDC>(wParam);
        int kind = HIWORD(static_cast<DWORD>(lParam));
        if (kind == CTLCOLOR_SCROLLBAR) return GetSysColorBrush(COLOR_SCROLLBAR);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW);
    }
    case WM_SETCURSOR: {
        // A parent may set the cursor for its children.
        if ((w->style & WS_CHILD) && Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        int hit = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        if (hit == HTERROR) {
            if (HIWORD(static_cast<DWORD>(lParam)) != WM_MOUSEMOVE) MessageBeep(0);
            SetCursor(LoadCursor(0, IDC_ARROW));
            return FALSE;
        }
        if (hit == HTCLIENT) {
            if (!(w = W(hwnd))) return FALSE;
            if (w->cls->wc.hCursor) SetCursor(w->cls->wc.hCursor);
            return FALSE;
        }
        LPCSTR shape = IDC_ARROW;
        switch (hit) {
        case HTLEFT: case HTRIGHT: shape = IDC_SIZEWE; break;
        case HTTOP: case HTBOTTOM: shape = IDC_SIZENS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
        default: break;
        }
        SetCursor(LoadCursor(0, shape));
        return FALSE;
    }
    case WM_MOUSEACTIVATE: {
        if (w->style & WS_CHILD) {
            LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
            HWND f = GetFocus();
            if (f != hwnd && !IsChild(hwnd, f)) SetFocus(hwnd);
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        if (!(wp->flags & kSwpNoClientSize) || !(wp->flags & SWP_NOSIZE)) {
            if (!(wp->flags & kSwpNoClientSize)) {
                UINT kind = (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED;
                Send(hwnd, WM_SIZE, static_cast<WPARAM>(kind), ClientSize(w));
            }
        }
        if (!(w = W(hwnd))) return 0;
        if (!(wp->flags & kSwpNoClientMove))
            Send(hwnd, WM_MOVE, 0,
                 static_cast<LPARAM>(MAKELONG(static_cast<WORD>(w->rect.l + w->client.l), static_cast<WORD>(w->rect.t + w->client.t))));
        return 0;
    }
    case WM_SETREDRAW:
        // Windows 3.1 turned drawing off by clearing the visible bit alone.
        if (wParam)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: case WM_QUERYOPEN: return TRUE;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        default: return 0;
        }
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & (1u << 29))) {
            HWND top = RootOf(w)->hwnd;
            PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_NCLBUTTONDOWN: {
        int hit = static_cast<int16_t>(wParam);
        POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))), static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        if (hit == HTVSCROLL || hit == HTHSCROLL) StartWindowScrollTrack(hwnd, hit, pt);
        if (hit == HTSYSMENU && (w->style & WS_SYSMENU)) {
            // The system menu drops from its box; the choice is a system command.
            HMENU sys = GetSystemMenu(hwnd, FALSE);
            UpdateSystemMenu(hwnd);
            Send(hwnd, WM_INITMENU, sys, 0);
            Send(hwnd, WM_INITMENUPOPUP, sys, static_cast<LPARAM>(MAKELONG(0, 1)));
            if (!(w = W(hwnd))) return 0;
            Rc in = NcInsets(w->style, w->exStyle, false);
            POINT at = WindowOrigin(w);
            UINT id = win::ChooseFromMenu(sys, at.x + in.l, at.y + in.l + GetSystemMetrics(SM_CYCAPTION) - 1, hwnd);
            if (id && W(hwnd)) Send(hwnd, WM_SYSCOMMAND, id, 0);
            return 0;
        }
        if (hit == HTMINBUTTON || hit == HTMAXBUTTON) {
            // The box shows pressed while the pointer stays on it; the
            // command goes when the button is released there.
            U().captionPress = {hwnd, hit, true};
            SetCapture(hwnd);
            PaintFrame(w);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: {
        // A release queued with the press (before the capture took it)
        // comes as WM_NCLBUTTONUP, in screen coordinates.
        auto& press = U().captionPress;
        if (press.hwnd != hwnd) return 0;
        POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))), static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        if (msg != WM_NCLBUTTONUP) ClientToScreen(hwnd, &pt);
        bool over = HitTestDefault(w, pt) == press.hit;
        if (msg == WM_MOUSEMOVE) {
            if (over != press.down) {
                press.down = over;
                PaintFrame(w);
            }
            return 0;
        }
        int hit = press.hit;
        press = {};
        if (GetCapture() == hwnd) ReleaseCapture();
        PaintFrame(w);
        if (over) {
            WPARAM cmd = hit == HTMINBUTTON ? SC_MINIMIZE : (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
            Send(hwnd, WM_SYSCOMMAND, cmd, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK: {
        int hit = static_cast<int16_t>(wParam);
        // A quick second press on a box or a scroll bar is one more press.
        if (hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTVSCROLL || hit == HTHSCROLL)
            return DefWindowProcNoMenuBar(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
        if (hit == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            ShowWindow(hwnd, (w->style & WS_MAXIMIZE) ? SW_RESTORE : SW_SHOWMAXIMIZED);
        if (hit == HTSYSMENU) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    case WM_CANCELMODE:
        if (U().captionPress.hwnd == hwnd) {
            U().captionPress = {};
            PaintFrame(w);
        }
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_VKEYTOITEM: case WM_CHARTOITEM: return -1;
    default: return 0;
    }
}

}  // namespace win::detail

// A window with a menu bar gets its room, painting and mouse and Alt-key
// handling here, so that a plain window created with a menu behaves as a
// frame does; the bar procedure itself comes back through the variant that
// leaves the bar out.
extern "C" LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCALCSIZE: case WM_NCPAINT: case WM_NCACTIVATE: case WM_NCLBUTTONDOWN: case WM_SYSCHAR: {
        LRESULT result = 0;
        if (win::DefMenuBarProc(hwnd, msg, wParam, lParam, &result)) return result;
        break;
    }
    default: break;
    }
    return DefWindowProcNoMenuBar(hwnd, msg, wParam, lParam);
}
