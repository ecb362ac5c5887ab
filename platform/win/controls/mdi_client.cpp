// The "MDICLIENT" class and the default procedures of MDI frames and
// children: creating, activating, tiling, cascading, maximizing and
// destroying the document windows of a multiple-document program.
#include <algorithm>
#include <vector>

#include "controls_internal.h"
#include "win/menus.h"

namespace win::detail {
namespace {

struct MdiState {
    HWND active = 0;
    bool maximized = false;
    HMENU windowMenu = 0;
    UINT firstChild = 0;
    std::vector<HWND> order;  // children in creation order
};

std::vector<HWND> Children(HWND client) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (IsWindowVisible(h) || IsIconic(h)) out.push_back(h);
    return out;
}

void Activate(HWND client, MdiState& s, HWND child) {
    if (child == s.active) {
        if (child && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
        return;
    }
    HWND old = s.active;
    s.active = child;
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_MDIACTIVATE, FALSE, static_cast<LPARAM>(MAKELONG(child, old)));
    }
    if (child) {
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SendMessage(child, WM_NCACTIVATE, TRUE, 0);
        SendMessage(child, WM_MDIACTIVATE, TRUE, static_cast<LPARAM>(MAKELONG(child, old)));
        if (IsWindow(child) && GetFocus() != child && !IsChild(child, GetFocus())) SetFocus(child);
    }
    (void)client;
}

void Tile(HWND client, bool horizontal) {
    std::vector<HWND> kids = Children(client);
    kids.erase(std::remove_if(kids.begin(), kids.end(), [](HWND h) { return IsIconic(h); }), kids.end());
    if (kids.empty()) return;
    RECT rc;
    GetClientRect(client, &rc);
    int n = static_cast<int>(kids.size());
    for (int i = 0; i < n; ++i) {
        if (horizontal) {
            int h = rc.bottom / n;
            MoveWindow(kids[static_cast<size_t>(i)], 0, i * h, rc.right, i == n - 1 ? rc.bottom - i * h : h, TRUE);
        } else {
            int w = rc.right / n;
            MoveWindow(kids[static_cast<size_t>(i)], i * w, 0, i == n - 1 ? rc.right - i * w : w, rc.bottom, TRUE);
        }
    }
}

void Cascade(HWND client) {
    std::vector<HWND> kids = Children(client);
    RECT rc;
    GetClientRect(client, &rc);
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int i = 0;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it, ++i) {
        if (IsIconic(*it)) continue;
        MoveWindow(*it, i * step, i * step, std::max(100, rc.right * 3 / 4), std::max(60, rc.bottom * 3 / 4), TRUE);
    }
}

}  // namespace

LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MdiState* s = StateOf<MdiState>(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* st = new MdiState;
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (cs && cs->lpCreateParams) {
            auto* ccs = static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            st->windowMenu = ccs->hWindowMenu;
            st->firstChild = ccs->idFirstChild;
        }
        return CreateState(hwnd, st, wParam, lParam);
    }
    case WM_NCDESTROY: return DestroyState(hwnd, s, wParam, lParam);
    default: break;
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_MDICREATE: {
        auto* mcs = reinterpret_cast<const MDICREATESTRUCT*>(lParam);
        if (!mcs) return 0;
        DWORD style = mcs->style | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                      WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        bool visible = true;
        style &= ~WS_VISIBLE;
        RECT rc;
        GetClientRect(hwnd, &rc);
        int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
        int n = static_cast<int>(s->order.size());
        int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        if (x == CW_USEDEFAULT) x = (n * step) % std::max(1, rc.right / 2), y = (n * step) % std::max(1, rc.bottom / 2);
        if (cx == CW_USEDEFAULT) cx = std::max(100, rc.right * 3 / 4), cy = std::max(60, rc.bottom * 3 / 4);
        UINT id = s->firstChild + static_cast<UINT>(n);
        HWND child = CreateWindow(mcs->szClass, mcs->szTitle, style, x, y, cx, cy, hwnd, static_cast<HMENU>(id),
                                  mcs->hOwner, const_cast<MDICREATESTRUCT*>(mcs));
        if (!child || !(s = StateOf<MdiState>(hwnd))) return child;
        s->order.push_back(child);
        if (visible) ShowWindow(child, s->maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
        if ((s = StateOf<MdiState>(hwnd)) && IsWindow(child)) Activate(hwnd, *s, child);
        return child;
    }
    case WM_MDIDESTROY: {
        HWND child = static_cast<HWND>(wParam);
        if (!IsWindow(child) || GetParent(child) != hwnd) return 0;
        bool wasActive = s->active == child;
        if (wasActive) {
            SendMessage(child, WM_MDIACTIVATE, FALSE, static_cast<LPARAM>(MAKELONG(0, child)));
            s = StateOf<MdiState>(hwnd);
            if (!s) return 0;
            s->active = 0;
        }
        s->order.erase(std::remove(s->order.begin(), s->order.end(), child), s->order.end());
        DestroyWindow(child);
        if (!(s = StateOf<MdiState>(hwnd))) return 0;
        s->order.erase(std::remove_if(s->order.begin(), s->order.end(), [](HWND h) { return !IsWindow(h); }),
                       s->order.end());
        if (wasActive) {
            std::vector<HWND> kids = Children(hwnd);
            Activate(hwnd, *s, kids.empty() ? 0 : kids.front());
        }
        return 0;
    }
    case WM_MDIACTIVATE: {
        HWND child = static_cast<HWND>(wParam);
        if (child && GetParent(child) == hwnd) Activate(hwnd, *s, child);
        return 0;
    }
    case WM_MDIGETACTIVE:
        if (s->active && !IsWindow(s->active)) s->active = 0;
        return static_cast<LRESULT>(MAKELONG(s->active, static_cast<WORD>(s->maximized ? 1 : 0)));
    case WM_MDINEXT: {
        std::vector<HWND> kids = Children(hwnd);
        if (kids.size() < 2) return 0;
        HWND from = wParam ? static_cast<HWND>(wParam) : s->active;
        // The active child is on top; the next one is the bottom-most (lParam 0)
        // or the one below it (lParam non-zero).
        HWND to = lParam ? kids[1] : kids.back();
        if (from != s->active) to = from;
        Activate(hwnd, *s, to);
        if (!lParam && IsWindow(from) && (s = StateOf<MdiState>(hwnd)))
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    case WM_MDITILE: Tile(hwnd, (wParam & MDITILE_HORIZONTAL) != 0); return TRUE;
    case WM_MDICASCADE: Cascade(hwnd); return TRUE;
    case WM_MDIICONARRANGE: return 0;
    case WM_MDIMAXIMIZE: {
        HWND child = static_cast<HWND>(wParam);
        if (!IsWindow(child)) return 0;
        s->maximized = true;
        RECT rc;
        GetClientRect(hwnd, &rc);
        ShowWindow(child, SW_SHOWMAXIMIZED);
        return 0;
    }
    case WM_MDIRESTORE: {
        HWND child = static_cast<HWND>(wParam);
        if (!IsWindow(child)) return 0;
        s->maximized = false;
        ShowWindow(child, SW_RESTORE);
        return 0;
    }
    case WM_MDISETMENU: {
        HWND frame = GetParent(hwnd);
        HMENU old = GetMenu(frame);
        if (wParam == 0 && LOWORD(static_cast<DWORD>(lParam))) SetMenu(frame, LOWORD(static_cast<DWORD>(lParam)));
        if (HIWORD(static_cast<DWORD>(lParam))) s->windowMenu = HIWORD(static_cast<DWORD>(lParam));
        return old;
    }
    case WM_SIZE: {
        if (s->maximized && s->active) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            RECT wr = rc;
            AdjustWindowRect(&wr, static_cast<DWORD>(GetWindowLong(s->active, GWL_STYLE)) & ~WS_MAXIMIZE, FALSE);
            MoveWindow(s->active, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top, TRUE);
        }
        return 0;
    }
    case WM_SETFOCUS:
        if (s->active && IsWindow(s->active)) SetFocus(s->active);
        return 0;
    case WM_PARENTNOTIFY:
        if (wParam == WM_LBUTTONDOWN) {
            POINT pt{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))), static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
            HWND child = ChildWindowFromPoint(hwnd, pt);
            if (child && child != hwnd) Activate(hwnd, *s, child);
        }
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win::detail

using namespace win::detail;

extern "C" {

LRESULT DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (win::DefMenuBarProc(hwnd, msg, wParam, lParam, &result)) return result;
    if (client) {
        switch (msg) {
        case WM_COMMAND: {
            if (MdiState* s = StateOf<MdiState>(client); s && wParam >= s->firstChild && !lParam) {
                for (HWND h : s->order)
                    if (GetDlgCtrlID(h) == static_cast<int>(wParam)) {
                        SendMessage(client, WM_MDIACTIVATE, h, 0);
                        return 0;
                    }
            }
            break;
        }
        case WM_SIZE: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            MoveWindow(client, 0, 0, rc.right, rc.bottom, TRUE);
            return 0;
        }
        case WM_SETFOCUS: SetFocus(client); return 0;
        default: break;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND client = GetParent(hwnd);
    switch (msg) {
    case WM_CHILDACTIVATE:
        SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
        return 0;
    case WM_MOUSEACTIVATE: {
        SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_SETFOCUS: {
        if (MdiState* s = StateOf<MdiState>(client); s && s->active != hwnd) SendMessage(client, WM_MDIACTIVATE, hwnd, 0);
        return 0;
    }
    case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, hwnd, 0); return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            SendMessage(client, WM_MDIMAXIMIZE, hwnd, 0);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_RESTORE) {
            SendMessage(client, WM_MDIRESTORE, hwnd, 0);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_NEXTWINDOW) {
            SendMessage(client, WM_MDINEXT, 0, 0);
            return 0;
        }
        break;
    case WM_GETMINMAXINFO: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        return r;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    if (GetKeyState(VK_CONTROL) >= 0) return FALSE;
    MdiState* s = StateOf<MdiState>(client);
    if (!s || !s->active) return FALSE;
    if (msg->wParam == VK_F4) {
        SendMessage(s->active, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
    if (msg->wParam == VK_F6 || msg->wParam == VK_TAB) {
        SendMessage(client, WM_MDINEXT, 0, GetKeyState(VK_SHIFT) < 0 ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

}  // extern "C"
