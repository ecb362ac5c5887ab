// The "MDICLIENT" class and the default procedures of MDI frames and
// children: creating, activating, tiling, cascading, maximizing and
// destroying the document windows of a multiple-document program.
#include <algorithm>
#include <vector>

#include "controls_internal.h"
#include "win/menus.h"

namespace win::detail {
namespace {

// Posted to the client when a child moved, sized, showed or went, so that
// the scroll bars are worked out once after a whole arrangement.
constexpr UINT kRecalcScroll = 0x003F;

struct MdiState {
    HWND active = 0;
    bool maximized = false;
    HMENU windowMenu = 0;
    UINT firstChild = 0;
    std::vector<HWND> order;  // children in creation order
    DWORD bars = 0;           // WS_HSCROLL, WS_VSCROLL: the bars it was created with
    bool recalcPosted = false;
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

void PostRecalc(HWND client, MdiState& s) {
    if (s.recalcPosted || !s.bars) return;
    s.recalcPosted = true;
    PostMessage(client, kRecalcScroll, 0, 0);
}

// Shows a scroll bar only for a side that a child reaches past, with a range
// from the farthest child on one side to the farthest on the other, and the
// client's own place at position 0.
void RecalcScroll(HWND client, MdiState& s) {
    s.recalcPosted = false;
    if (!s.bars) return;
    RECT extent{0, 0, 0, 0};
    bool any = false;
    if (!s.maximized)
        for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (!(StyleOf(h) & WS_VISIBLE)) continue;
            RECT r;
            GetWindowRect(h, &r);
            MapWindowPoints(0, client, reinterpret_cast<POINT*>(&r), 2);
            if (any) UnionRect(&extent, &extent, &r);
            else extent = r;
            any = true;
        }
    // The room without bars; a bar on one side takes room from the other.
    DWORD style = StyleOf(client);
    RECT rc;
    GetClientRect(client, &rc);
    int size = GetSystemMetrics(SM_CXVSCROLL);
    int width = rc.right + ((style & WS_VSCROLL) ? size : 0);
    int height = rc.bottom + ((style & WS_HSCROLL) ? size : 0);
    bool horz = false, vert = false;
    for (int pass = 0; pass < 2 && any; ++pass) {
        horz = (s.bars & WS_HSCROLL) && (extent.left < 0 || extent.right > width - (vert ? size : 0));
        vert = (s.bars & WS_VSCROLL) && (extent.top < 0 || extent.bottom > height - (horz ? size : 0));
    }
    int viewW = width - (vert ? size : 0), viewH = height - (horz ? size : 0);
    if (horz) {
        SetScrollRange(client, SB_HORZ, std::min<int>(extent.left, 0), std::max<int>(extent.right, viewW) - viewW, FALSE);
        SetScrollPos(client, SB_HORZ, 0, TRUE);
    } else {
        SetScrollRange(client, SB_HORZ, 0, 0, TRUE);
    }
    if (vert) {
        SetScrollRange(client, SB_VERT, std::min<int>(extent.top, 0), std::max<int>(extent.bottom, viewH) - viewH, FALSE);
        SetScrollPos(client, SB_VERT, 0, TRUE);
    } else {
        SetScrollRange(client, SB_VERT, 0, 0, TRUE);
    }
}

// A scroll bar of the client moves the children; the ranges are worked
// out again once the move is done (not while the thumb is dragged).
void ScrollChildren(HWND client, MdiState& s, bool vert, WPARAM code, int thumb) {
    int bar = vert ? SB_VERT : SB_HORZ;
    int min = 0, max = 0;
    GetScrollRange(client, bar, &min, &max);
    int pos = GetScrollPos(client, bar);
    RECT rc;
    GetClientRect(client, &rc);
    int page = vert ? rc.bottom : rc.right;
    int line = std::max(1, page / 10);
    int next = pos;
    switch (code) {
    case SB_LINEUP: next = pos - line; break;
    case SB_LINEDOWN: next = pos + line; break;
    case SB_PAGEUP: next = pos - page; break;
    case SB_PAGEDOWN: next = pos + page; break;
    case SB_TOP: next = min; break;
    case SB_BOTTOM: next = max; break;
    case SB_THUMBPOSITION: next = thumb; break;
    case SB_THUMBTRACK: return;
    case SB_ENDSCROLL: RecalcScroll(client, s); return;
    default: return;
    }
    next = std::clamp(next, min, max);
    if (next == pos) return;
    SetScrollPos(client, bar, next, TRUE);
    ScrollWindow(client, vert ? 0 : pos - next, vert ? pos - next : 0, nullptr, nullptr);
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
        // The bars come and go with the children; at first there are none.
        st->bars = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL);
        SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) & ~static_cast<LONG>(WS_HSCROLL | WS_VSCROLL));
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
        PostRecalc(hwnd, *s);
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
    case kRecalcScroll: RecalcScroll(hwnd, *s); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        ScrollChildren(hwnd, *s, msg == WM_VSCROLL, wParam, static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))));
        return 0;
    case WM_SIZE: {
        PostRecalc(hwnd, *s);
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
    case WM_WINDOWPOSCHANGED:
        if (MdiState* s = StateOf<MdiState>(client)) PostRecalc(client, *s);
        break;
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
