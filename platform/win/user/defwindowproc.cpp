// DefWindowProc: what Windows did with a message the window procedure passed
// on: frames and hit testing, text, painting and erasing, cursors, activation
// and focus, closing, system commands and window scroll bars.
#include <cstring>

#include "user_internal.h"
#include "win/menus.h"

using namespace win::detail;

namespace {

LPARAM ClientSize(const Window* w) {
    return static_cast<LPARAM>(
        MAKELONG(static_cast<WORD>(w->client.r - w->client.l), static_cast<WORD>(w->client.b - w->client.t)));
}

// Drops the window's system menu below its box; the choice is a system command.
// With a menu bar the menu is the bar's first place: Left and Right go on
// to the bar's menus.
void OpenSystemMenu(HWND hwnd, win::MenuBarEntry entry) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if (GetMenu(hwnd) && (style & WS_CAPTION) == WS_CAPTION) {
        win::TrackMenuBar(hwnd, win::kSystemMenuSlot, entry);
        return;
    }
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    UpdateSystemMenu(hwnd);
    Send(hwnd, WM_ENTERMENULOOP, FALSE, 0);
    Send(hwnd, WM_INITMENU, sys, 0);
    Send(hwnd, WM_INITMENUPOPUP, sys, static_cast<LPARAM>(MAKELONG(0, 1)));
    Window* w = W(hwnd);
    if (!w) return;
    Rc in = NcInsets(w->style, w->exStyle, false);
    POINT at = WindowOrigin(w);
    UINT id = win::ChooseFromMenu(sys, at.x + in.l, at.y + in.l + GetSystemMetrics(SM_CYCAPTION) - 1, hwnd);
    if (W(hwnd)) Send(hwnd, WM_EXITMENULOOP, FALSE, 0);
    if (id && W(hwnd)) Send(hwnd, WM_SYSCOMMAND, id, 0);
}

// Alt with a key, from any window: Space the top-level window's system
// menu, "-" that of the document window (MDI child) holding the window, a
// letter the menu-bar item it underlines; no key (Alt alone, F10) selects
// the bar's first item.
void KeyMenu(Window* w, char key) {
    if (key == ' ') {
        if (w->style & WS_SYSMENU) OpenSystemMenu(w->hwnd, win::MenuBarEntry::kKeys);
        return;
    }
    Window* root = RootOf(w);
    if (key == 0) {
        if (root && GetMenu(root->hwnd) && GetMenuItemCount(GetMenu(root->hwnd)) > 0)
            win::TrackMenuBar(root->hwnd, 0, win::MenuBarEntry::kSelect);
        return;
    }
    if (key == '-') {
        for (Window* c = w; c && (c->style & WS_CHILD); c = W(c->parent)) {
            if ((c->style & WS_SYSMENU) && (c->style & WS_CAPTION) == WS_CAPTION) {
                // A maximized child's system menu opens the frame's bar.
                if ((c->style & WS_MAXIMIZE) && root && GetMenu(root->hwnd))
                    win::TrackMenuBar(root->hwnd, 0, win::MenuBarEntry::kKeys);
                else
                    OpenSystemMenu(c->hwnd, win::MenuBarEntry::kKeys);
                return;
            }
        }
        MessageBeep(0);
        return;
    }
    HMENU bar = root ? GetMenu(root->hwnd) : 0;
    char want = kv::ToLowerAscii(static_cast<char>(key));
    for (int i = 0; bar && i < GetMenuItemCount(bar); ++i) {
        char text[64] = "";
        GetMenuString(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        for (const char* p = text; p[0] && p[1]; ++p)
            if (p[0] == '&' && p[1] != '&') {
                if (kv::ToLowerAscii(p[1]) == want) {
                    win::TrackMenuBar(root->hwnd, i, win::MenuBarEntry::kKeys);
                    return;
                }
                break;
            }
    }
    MessageBeep(0);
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
        POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        return HitTestDefault(w, pt);
    }
    case WM_NCPAINT:
        PaintFrame(w);
        return 0;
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
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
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
        case HTLEFT:
        case HTRIGHT:
            shape = IDC_SIZEWE;
            break;
        case HTTOP:
        case HTBOTTOM:
            shape = IDC_SIZENS;
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            shape = IDC_SIZENWSE;
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            shape = IDC_SIZENESW;
            break;
        default:
            break;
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
                UINT kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                            : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                       : SIZE_RESTORED;
                Send(hwnd, WM_SIZE, static_cast<WPARAM>(kind), ClientSize(w));
            }
        }
        if (!(w = W(hwnd))) return 0;
        if (!(wp->flags & kSwpNoClientMove))
            Send(hwnd, WM_MOVE, 0,
                 static_cast<LPARAM>(
                     MAKELONG(static_cast<WORD>(w->rect.l + w->client.l), static_cast<WORD>(w->rect.t + w->client.t))));
        return 0;
    }
    case WM_SETREDRAW:
        // Windows 3.1 turned drawing off by clearing the visible bit alone.
        if (wParam)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            Send(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_KEYMENU:
            KeyMenu(w, static_cast<char>(lParam));
            return 0;
        case SC_MOVE:
        case SC_SIZE: {
            // From the mouse the low bits say where the window is held; from
            // the keyboard there is nothing to do yet.
            int where = static_cast<int>(wParam & 0x000F);
            POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                     static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
            if ((wParam & 0xFFF0) == SC_MOVE && where) StartMoveTrack(hwnd, pt);
            if ((wParam & 0xFFF0) == SC_SIZE && where) StartSizeTrack(hwnd, HTLEFT + where - 1, pt);
            return 0;
        }
        default:
            return 0;
        }
    case WM_SYSCHAR:
        // Alt with a key opens a menu; Space goes up to the top-level window.
        if (!(static_cast<DWORD>(lParam) & (1u << 29)) || wParam == '\t' || wParam == 27) return 0;
        if (wParam == ' ' && (w->style & WS_CHILD)) return Send(w->parent, msg, wParam, lParam);
        Send(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & (1u << 29))) {
            HWND top = RootOf(w)->hwnd;
            PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        // F10 selects the menu bar, as Alt alone does.
        if (wParam == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0)
            Send(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSKEYUP:
        if (wParam == VK_MENU && U().altAlone) {
            U().altAlone = false;
            Send(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_NCLBUTTONDOWN: {
        int hit = static_cast<int16_t>(wParam);
        POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        if (hit == HTVSCROLL || hit == HTHSCROLL) StartWindowScrollTrack(hwnd, hit, pt);
        if (hit == HTSYSMENU && (w->style & WS_SYSMENU)) {
            OpenSystemMenu(hwnd, win::MenuBarEntry::kMouse);
            return 0;
        }
        // A box acts when released on it; the caption moves the window, a
        // border sizes it (SC_MOVE and SC_SIZE, which a program may refuse).
        if (hit == HTMINBUTTON || hit == HTMAXBUTTON) StartBoxTrack(hwnd, hit);
        if (hit == HTCAPTION) Send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
            Send(hwnd, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + 1), lParam);
        return 0;
    }
    case WM_NCLBUTTONDBLCLK: {
        int hit = static_cast<int16_t>(wParam);
        // A quick second press on a box or a scroll bar is one more press.
        if (hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTVSCROLL || hit == HTHSCROLL)
            return DefWindowProcNoMenuBar(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
        // The caption's double click is the command a box would give (which
        // a program may handle its own way); an icon's opens the window.
        if (hit == HTCAPTION && (w->style & WS_MINIMIZE))
            Send(hwnd, WM_SYSCOMMAND, SC_RESTORE, lParam);
        else if (hit == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            Send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        if (hit == HTSYSMENU) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    }
    case WM_CANCELMODE:
        if (U().frameTrack.hwnd == hwnd) {
            ForgetFrameTrack(hwnd);
            PaintFrame(w);
        }
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        return -1;
    default:
        return 0;
    }
}

}  // namespace win::detail

// A window with a menu bar gets its room, painting and mouse and Alt-key
// handling here, so that a plain window created with a menu behaves as a
// frame does; the bar procedure itself comes back through the variant that
// leaves the bar out.
extern "C" LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_NCLBUTTONDOWN:
    case WM_SYSCHAR: {
        LRESULT result = 0;
        if (win::DefMenuBarProc(hwnd, msg, wParam, lParam, &result)) return result;
        break;
    }
    default:
        break;
    }
    return DefWindowProcNoMenuBar(hwnd, msg, wParam, lParam);
}
