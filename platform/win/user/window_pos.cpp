// Window geometry: frames and client areas, coordinates, showing, moving,
// sizing, Z order, enabling, and hit testing of points.
#include <algorithm>
#include <functional>
#include <set>

#include "user_internal.h"

namespace win::detail {

namespace {

// Sizes in pixels, shared by layout, hit testing and GetSystemMetrics, so a change here reaches
// all three. A caption and the frame above it share one line, so kCaption adds 19 rather than 20
// to the top.
constexpr int kCaption = 20, kFrame = 4, kDlgFrame = 4, kScroll = 17, kMenu = 18;

DWORD PackSize(const Rc& rc) { return MAKELONG(static_cast<WORD>(rc.r - rc.l), static_cast<WORD>(rc.b - rc.t)); }

}  // namespace

// Gives the thickness taken from each side of a window by its frame, caption, menu and scroll
// bars. A sizable window with caption and menu gets 4 left, right and bottom, and 4 + 19 + 18 = 41
// on top.
Rc NcInsets(DWORD style, DWORD exStyle, bool menu) {
    // A minimized window is its icon, without frame or caption.
    if (style & WS_MINIMIZE) return {0, 0, 0, 0};
    int f = 0;
    if (style & WS_THICKFRAME)
        f = kFrame;
    else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_BORDER | WS_DLGFRAME)) == WS_DLGFRAME)
        f = kDlgFrame;
    else if (style & WS_BORDER)
        f = 1;
    Rc in{f, f, f, f};
    if ((style & WS_CAPTION) == WS_CAPTION) in.t += kCaption - 1;
    if (menu) in.t += kMenu;
    // A bar overlaps the frame by one pixel where there is one: with a frame of 4 the right inset
    // is 4 + 16 = 20, without a frame it is 17.
    if (style & WS_VSCROLL) in.r += kScroll - (f ? 1 : 0);
    if (style & WS_HSCROLL) in.b += kScroll - (f ? 1 : 0);
    return in;
}

// A child's rect is relative to its parent's client area, and client is relative to the window's
// own corner, so each step up adds both. A child at 10,10 in a parent at 100,50 whose client
// starts at 4,23 lies at 114,83. The walk ends at the first window without WS_CHILD, whose rect is
// already in screen coordinates.
POINT WindowOrigin(const Window* w) {
    int x = w->rect.l, y = w->rect.t;
    for (const Window* p = (w->style & WS_CHILD) ? W(w->parent) : nullptr; p;
         p = (p->style & WS_CHILD) ? W(p->parent) : nullptr) {
        x += p->rect.l + p->client.l;
        y += p->rect.t + p->client.t;
    }
    return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

POINT ClientOrigin(const Window* w) {
    POINT o = WindowOrigin(w);
    return {static_cast<int16_t>(o.x + w->client.l), static_cast<int16_t>(o.y + w->client.t)};
}

// Gives the window's corner relative to its top-level window, on whose surface children are drawn;
// for the top-level window itself it is 0,0.
POINT SurfaceOffset(const Window* w) {
    POINT o = WindowOrigin(w);
    const Window* root = RootOf(const_cast<Window*>(w));
    POINT r = WindowOrigin(root);
    return {static_cast<int16_t>(o.x - r.x), static_cast<int16_t>(o.y - r.y)};
}

// A window shows only if it and each ancestor up to its top-level window have WS_VISIBLE. A null
// window would give true, so callers must check for it first.
bool IsVisibleChain(const Window* w) {
    for (; w; w = (w->style & WS_CHILD) ? W(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

// Works in the coordinates of the root's surface: starts with the whole rectangle, removes
// siblings lying above, cuts to the client area of each ancestor, then removes children if the
// style asks. The result is empty when nothing can show.
Rgn VisibleArea(Window* w, bool client) {
    if (!IsVisibleChain(w)) return Rgn();
    POINT off = SurfaceOffset(w);
    int width = w->rect.r - w->rect.l, height = w->rect.b - w->rect.t;
    Rc area = client ? w->client : Rc{0, 0, width, height};
    Rgn rgn(area.Offset(off.x, off.y));
    auto clipSiblings = [&](Window* c) {
        Window* p = W(c->parent);
        if (!p || !(c->style & WS_CLIPSIBLINGS)) return;
        for (HWND s : p->children) {
            // The children list runs from front to back, so the siblings before this window are
            // those above it, and the ones after it cannot cover it.
            if (s == c->hwnd) break;
            Window* sw = W(s);
            if (!sw || !(sw->style & WS_VISIBLE)) continue;
            POINT so = SurfaceOffset(sw);
            rgn = rgn.Subtract(Rc{so.x, so.y, so.x + sw->rect.r - sw->rect.l, so.y + sw->rect.b - sw->rect.t});
        }
    };
    if (w->style & WS_CHILD) clipSiblings(w);
    for (Window* a = w; a && (a->style & WS_CHILD);) {
        Window* p = W(a->parent);
        if (!p) break;
        // The children of a minimized window do not show: it is its icon.
        if (p->style & WS_MINIMIZE) return Rgn();
        // Whatever covers an ancestor covers this window too, so the ancestor's siblings are
        // removed at each level, subject to that ancestor's own WS_CLIPSIBLINGS.
        if (p->style & WS_CHILD) clipSiblings(p);
        POINT po = SurfaceOffset(p);
        rgn = rgn.Intersect(p->client.Offset(po.x, po.y));
        a = p;
    }
    if (w->style & WS_CLIPCHILDREN) {
        // Children show only inside the client area: the frame (scroll
        // bars) stays the window's own even where a child reaches under it.
        Rc inside = w->client.Offset(off.x, off.y);
        for (HWND c : w->children) {
            Window* cw = W(c);
            if (!cw || !(cw->style & WS_VISIBLE)) continue;
            POINT co = SurfaceOffset(cw);
            rgn = rgn.Subtract(
                Rc{co.x, co.y, co.x + cw->rect.r - cw->rect.l, co.y + cw->rect.b - cw->rect.t}.Intersect(inside));
        }
    }
    // Back to the window's or the client's own coordinates.
    rgn.Offset(-off.x - (client ? w->client.l : 0), -off.y - (client ? w->client.t : 0));
    return rgn;
}

// Lets the window's procedure shrink its rectangle to the client area through WM_NCCALCSIZE, then
// stores the result relative to the window's corner. If 100,50,300,200 comes back as
// 104,73,296,196, client becomes 4,23,196,146.
void RecalcClient(Window* w) {
    RECT rc = w->rect.ToRECT();
    Send(w->hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
    if (!(w = W(w->hwnd))) return;
    Rc c = Rc::From(rc);
    // A window smaller than its frame gets an empty client area instead of one with negative size.
    c.r = std::max(c.l, c.r);
    c.b = std::max(c.t, c.b);
    w->client = c.Offset(-w->rect.l, -w->rect.t);
}

// Takes a screen point and names the part of the window under it. The order matters: the client
// area and scroll bars are settled first, then corners before edges, then the caption and menu;
// what is left is border.
int HitTestDefault(Window* w, POINT pt) {
    POINT o = WindowOrigin(w);
    int x = pt.x - o.x, y = pt.y - o.y;
    int width = w->rect.r - w->rect.l, height = w->rect.b - w->rect.t;
    if (x < 0 || y < 0 || x >= width || y >= height) return HTNOWHERE;
    // An icon is held as a caption: dragged it moves, double-clicked it opens.
    if (w->style & WS_MINIMIZE) return HTCAPTION;
    if (w->client.Contains(x, y)) return HTCLIENT;
    if ((w->style & WS_VSCROLL) && x >= w->client.r && y >= w->client.t && y < w->client.b) return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && y >= w->client.b && x >= w->client.l && x < w->client.r) return HTHSCROLL;
    Rc in = NcInsets(w->style, w->exStyle, false);
    if (w->style & WS_THICKFRAME) {
        // The corners' zones reach along the edges as far as the marks drawn there.
        int corner = kCaption + kFrame - 1;
        bool left = x < kFrame, right = x >= width - kFrame, top = y < kFrame, bottom = y >= height - kFrame;
        bool nearLeft = x < corner, nearRight = x >= width - corner, nearTop = y < corner,
             nearBottom = y >= height - corner;
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        // Buttons are 18 wide and counted from the right. With width 200 and a frame of 4, the
        // maximize box starts at 178 and the minimize box at 160; without a maximize box the
        // minimize box moves to 178.
        int f = in.l, box = kCaption - 2;
        if (y >= f && y < f + kCaption - 1) {
            if ((w->style & WS_SYSMENU) && x <= f + box) return HTSYSMENU;
            int right = width - f;
            if ((w->style & WS_MAXIMIZEBOX) && x >= right - box) return HTMAXBUTTON;
            if (w->style & WS_MAXIMIZEBOX) right -= box;
            if ((w->style & WS_MINIMIZEBOX) && x >= right - box) return HTMINBUTTON;
            return HTCAPTION;
        }
        // The rows between caption and client area can only be the menu bar, so its height need
        // not be known here.
        if (y >= f + kCaption - 1 && y < w->client.t) return HTMENU;
    }
    return HTBORDER;
}

// Finds the window that accepts a screen point and stores its hit code. Geometry picks a
// candidate, which is then asked by WM_NCHITTEST; if it answers HTTRANSPARENT it is left out and
// the search starts again from the desktop.
HWND HitTest(POINT pt, int* code) {
    EnsureDesktop();
    std::set<HWND> transparent;
    // The topmost visible window under the point, descending into client
    // areas; a disabled child leaves the point to its parent.
    std::function<HWND(Window*)> search = [&](Window* parent) -> HWND {
        for (HWND h : parent->children) {
            Window* c = W(h);
            if (!c || !(c->style & WS_VISIBLE) || transparent.count(h)) continue;
            POINT o = WindowOrigin(c);
            Rc r{o.x, o.y, o.x + c->rect.r - c->rect.l, o.y + c->rect.b - c->rect.t};
            if (!r.Contains(pt.x, pt.y)) continue;
            // Returning 0 here also stops the look at siblings further back, so the caller's level
            // keeps the point. A disabled top-level window is still returned, but its children are
            // not searched.
            if ((c->style & WS_CHILD) && (c->style & WS_DISABLED)) return 0;
            if (c->client.Offset(o.x, o.y).Contains(pt.x, pt.y) && !(c->style & (WS_DISABLED | WS_MINIMIZE))) {
                HWND inner = search(c);
                if (inner) return inner;
                // A disabled child under the point: the point stays with c.
            }
            return h;
        }
        return 0;
    };
    // Each further round has one more window left out; the limit keeps the loop finite even if
    // handlers go on creating windows that let the point through.
    for (int guard = 0; guard < 1000; ++guard) {
        HWND cand = search(W(U().desktop));
        if (!cand) {
            *code = HTNOWHERE;
            return 0;
        }
        // The answer is narrowed to a signed 16-bit value so that the negative HTTRANSPARENT is
        // recognized.
        int hit = static_cast<int16_t>(Send(cand, WM_NCHITTEST, 0, static_cast<LPARAM>(MAKELONG(pt.x, pt.y))));
        if (hit == HTTRANSPARENT) {
            transparent.insert(cand);
            continue;
        }
        *code = hit;
        return cand;
    }
    *code = HTNOWHERE;
    return 0;
}

// Lists the visible children from front to back with the part of each that no sibling above it
// covers, in the parent's client coordinates. For two overlapping children, the common area is
// counted for the front one only.
Coverage ChildCoverage(Window* parent) {
    Coverage out;
    Rgn above;
    for (HWND h : parent->children) {
        Window* c = W(h);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        out.push_back({h, Rgn(c->rect).Subtract(above)});
        above = above.Union(Rgn(c->rect));
    }
    return out;
}

// Compares the coverage taken before a change with the present one, so before must be recorded
// while the old layout still holds. Children repaint only what they gained, and the parent
// repaints what no child covers any longer.
void ExposeChanges(Window* parent, const Coverage& before) {
    Coverage after = ChildCoverage(parent);
    Rgn was, now;
    for (const auto& entry : before) was = was.Union(entry.second);
    for (const auto& [h, shown] : after) {
        now = now.Union(shown);
        // A child missing from the earlier list, such as one just shown, keeps its whole visible
        // part as gained.
        Rgn gained = shown;
        for (const auto& [old, oldShown] : before)
            if (old == h) gained = shown.Subtract(oldShown);
        Window* c = W(h);
        if (!c || gained.Empty()) continue;
        // Coverage is in the parent's client coordinates, while the exposed region is passed
        // relative to the child's corner.
        gained.Offset(-c->rect.l, -c->rect.t);
        ExposeWindow(c, gained);
    }
    InvalidateClientRgn(parent, was.Subtract(now), true, false);
}

}  // namespace win::detail

using namespace win::detail;

namespace {

// The structure is passed by address, so the receiver can change position, size, order and flags
// before SetWindowPos uses them.
void SendWindowPosChanging(HWND hwnd, WINDOWPOS* wp) {
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(wp));
}

// Moves a window within its parent's front-to-back list. In A, B, C, placing A after B first
// leaves B, C and then gives B, A, C. An unknown window in after, or the window itself, puts it in
// front.
void Reorder(Window* w, HWND after) {
    Window* p = W(w->parent);
    if (!p) return;
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), w->hwnd), c.end());
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        c.insert(c.begin(), w->hwnd);
    } else if (after == HWND_BOTTOM) {
        c.push_back(w->hwnd);
    } else {
        auto it = std::find(c.begin(), c.end(), after);
        c.insert(it == c.end() ? c.begin() : it + 1, w->hwnd);
    }
    // Only top-level windows get this step; a reordered child leaves owned windows alone.
    if (p->hwnd == U().desktop) LiftOwnedWindows(w->hwnd);
}

// Children share their parent's surface; top-level windows have their own.
Window* SharedParent(Window* w) {
    if (!(w->style & WS_CHILD)) return nullptr;
    return W(w->parent);
}

void ShowState(Window* w, bool show) {
    HWND hwnd = w->hwnd;
    Window* parent = SharedParent(w);
    // Must come before WS_VISIBLE changes, since ChildCoverage counts visible children only.
    Coverage before = parent ? ChildCoverage(parent) : Coverage{};
    if (show) {
        w->style |= WS_VISIBLE;
        InvalidateAll(w, true);
        if (parent) ExposeChanges(parent, before);
    } else {
        w->style &= ~WS_VISIBLE;
        if (parent) ExposeChanges(parent, before);
        UserState& u = U();
        // A hidden window may not keep the keyboard, nor may a window inside it: a hidden child
        // passes the focus to its parent, while a top-level window leaves none. Mouse capture is
        // simply dropped.
        if (u.focus && (u.focus == hwnd || IsChild(hwnd, u.focus)))
            SetFocusInternal((w->style & WS_CHILD) ? w->parent : 0);
        if (u.capture && (u.capture == hwnd || IsChild(hwnd, u.capture))) u.capture = 0;
    }
    if (Window* root = RootOf(W(hwnd))) DisplayWindowChanged(root->hwnd);
}

}  // namespace

extern "C" {

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = W(hwnd);
    return w && IsVisibleChain(w);
}

// The common path for moving, sizing, reordering, showing and hiding. It asks the window by
// WM_WINDOWPOSCHANGING, applies the answer, repaints what changed, reports by WM_WINDOWPOSCHANGED
// and may activate. Handlers can destroy the window, so w is looked up again after messages.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = W(hwnd);
    if (!w || hwnd == U().desktop) return FALSE;
    // Coordinates are cut to 16 bits, so 70000 arrives as 4464.
    WINDOWPOS wp{hwnd,
                 after,
                 static_cast<int16_t>(x),
                 static_cast<int16_t>(y),
                 static_cast<int16_t>(cx),
                 static_cast<int16_t>(cy),
                 flags};
    // The unused values are replaced by the present ones, so the handler sees true geometry and
    // the code below can use wp without testing these flags again.
    if (flags & SWP_NOMOVE) {
        wp.x = static_cast<int16_t>(w->rect.l);
        wp.y = static_cast<int16_t>(w->rect.t);
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = static_cast<int16_t>(w->rect.r - w->rect.l);
        wp.cy = static_cast<int16_t>(w->rect.b - w->rect.t);
    }
    SendWindowPosChanging(hwnd, &wp);
    if (!(w = W(hwnd))) return FALSE;
    // The handler's flags replace the caller's from here on.
    flags = wp.flags;
    Rc old = w->rect, oldClient = w->client;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    Window* parent = SharedParent(w);
    // Taken only if the window was already visible; when it is being shown or hidden, ShowState
    // makes its own comparison.
    Coverage before = parent && wasVisible && !(flags & SWP_NOREDRAW) ? ChildCoverage(parent) : Coverage{};
    Rc next{wp.x, wp.y, wp.x + std::max<int>(0, wp.cx), wp.y + std::max<int>(0, wp.cy)};
    // Movement and sizing are judged by the real difference, not by the flags, so a call that
    // repeats the present rectangle counts as neither.
    bool moved = next.l != old.l || next.t != old.t;
    bool sized = (next.r - next.l) != (old.r - old.l) || (next.b - next.t) != (old.b - old.t);
    w->rect = next;
    // client is relative to the window's corner, so a pure move leaves it valid and needs no
    // WM_NCCALCSIZE.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        RecalcClient(w);
        if (!(w = W(hwnd))) return FALSE;
        // A window may have zero width or height, but its surface is kept at least one pixel each
        // way.
        if (w->surface) w->surface->Resize(std::max(1, next.r - next.l), std::max(1, next.b - next.t), 0xFFFFFF);
    }
    if (!(flags & SWP_NOZORDER)) Reorder(w, wp.hwndInsertAfter);
    bool clientSized = (w->client.r - w->client.l) != (oldClient.r - oldClient.l) ||
                       (w->client.b - w->client.t) != (oldClient.b - oldClient.t);
    bool clientMoved = moved || w->client.l != oldClient.l || w->client.t != oldClient.t;
    if (flags & SWP_SHOWWINDOW && !wasVisible) ShowState(w, true);
    if (flags & SWP_HIDEWINDOW && wasVisible) ShowState(w, false);
    if (!(w = W(hwnd))) return FALSE;
    bool visible = (w->style & WS_VISIBLE) != 0;
    // Windows that were just shown or hidden were already repainted by ShowState.
    if (!(flags & SWP_NOREDRAW) && visible && wasVisible) {
        // A child's pixels are not carried along: moved, it paints anew.
        if (moved || sized || (flags & SWP_FRAMECHANGED))
            if (sized || (w->style & WS_CHILD) || (flags & SWP_FRAMECHANGED)) InvalidateAll(w, true);
        // The coverage in before belongs to the old parent, so it is used only if that parent
        // still exists and is still the parent.
        if (parent && W(w->parent) == parent) ExposeChanges(parent, before);
    }
    if ((moved || sized) && !(w->style & WS_CHILD)) DisplayWindowChanged(hwnd);
    // The flags sent now state what really happened: a part that did not change gets its "no" flag
    // even if the caller asked for the change, and the client area is reported separately from the
    // window.
    wp.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE) | (clientSized ? 0 : kSwpNoClientSize) |
               (clientMoved ? 0 : kSwpNoClientMove);
    wp.x = static_cast<int16_t>(w->rect.l);
    wp.y = static_cast<int16_t>(w->rect.t);
    wp.cx = static_cast<int16_t>(w->rect.r - w->rect.l);
    wp.cy = static_cast<int16_t>(w->rect.b - w->rect.t);
    Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(w = W(hwnd))) return TRUE;
    // Only a visible top-level window is activated, and only if it was shown or its place in the
    // order was set; a mere move or resize leaves activation as it was.
    if (!(flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && visible &&
        (flags & SWP_SHOWWINDOW || !(flags & SWP_NOZORDER)))
        Activate(hwnd, WA_ACTIVE);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPos(hwnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE, raising a visible top-level window also activates it.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Turns a show command into new style bits, a target rectangle and flags for SetWindowPos. Apart
// from failures, the result tells whether the window was visible before, not whether the command
// succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
    Window* w = W(hwnd);
    if (!w || hwnd == U().desktop) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool child = (w->style & WS_CHILD) != 0;
    bool activate = !child;
    Rc target = w->rect;
    bool reshape = false;
    UINT sizeType = SIZE_RESTORED;
    // An icon of a maximized window comes back maximized.
    if (cmd == SW_RESTORE && (w->style & WS_MINIMIZE) && w->restoreMaximized) cmd = SW_SHOWMAXIMIZED;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = W(hwnd))) return TRUE;
        SetWindowPos(hwnd, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Activation is passed on after the window has been hidden. The active handle is cleared
        // first so that it no longer names the hidden window.
        if (U().active == hwnd) {
            U().active = 0;
            ActivateNext(hwnd);
        }
        return TRUE;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // The normal rectangle is saved only when leaving the normal state. Maximizing and then
        // minimizing therefore keeps the original one, instead of replacing it with the maximized
        // size.
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->restore = w->rect;
        // Minimizing an icon again must not forget that it came from a maximized window.
        if (!(w->style & WS_MINIMIZE)) w->restoreMaximized = (w->style & WS_MAXIMIZE) != 0;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        target = {w->rect.l, w->rect.t, w->rect.l + GetSystemMetrics(SM_CXICON),
                  w->rect.t + GetSystemMetrics(SM_CYICON)};
        reshape = true;
        sizeType = SIZE_MINIMIZED;
        activate = activate && cmd == SW_SHOWMINIMIZED;
        break;
    case SW_SHOWMAXIMIZED: {
        w->restoreMaximized = false;
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->restore = w->rect;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        // Needs the new style: with WS_MINIMIZE still set, NcInsets would return zeros and the
        // frame would not be pushed outside.
        Rc in = NcInsets(w->style, w->exStyle, false);
        if (child) {
            Window* p = W(w->parent);
            int pw = p->client.r - p->client.l, ph = p->client.b - p->client.t;
            target = {-in.l, -in.t, pw + in.r, ph + in.b};
        } else {
            // The top uses the frame width in.l, not in.t, so the caption stays on screen: with a
            // frame of 4 the window starts at -4 and the caption at 0. A maximized child, above,
            // hides its caption beyond the parent's edge.
            target = {-in.l, -in.l, kScreenWidth + in.r, kScreenHeight + in.b};
        }
        reshape = true;
        sizeType = SIZE_MAXIMIZED;
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        w->restoreMaximized = false;
        // A window in the normal state keeps its present rectangle; restore is meaningful only
        // after minimizing or maximizing has filled it.
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = w->restore;
            reshape = true;
        }
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        activate = false;
        break;
    default:
        break;
    }
    if (!wasVisible) {
        Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = W(hwnd))) return FALSE;
    }
    UINT flags = SWP_SHOWWINDOW | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE);
    if (!reshape) flags |= SWP_NOMOVE | SWP_NOSIZE;
    // An activated window also comes to the front, while a child or a window shown without
    // activation keeps its place.
    if (activate) flags &= ~SWP_NOZORDER;
    SetWindowPos(hwnd, HWND_TOP, target.l, target.t, target.r - target.l, target.b - target.t, flags);
    if (reshape && (w = W(hwnd)) && sizeType != SIZE_RESTORED) {
        // Minimized and maximized states report their kind of size.
        Send(hwnd, WM_SIZE, static_cast<WPARAM>(sizeType),
             static_cast<LPARAM>(
                 MAKELONG(static_cast<WORD>(w->client.r - w->client.l), static_cast<WORD>(w->client.b - w->client.t))));
    }
    // Covers the case where SetWindowPos left another window active, for instance because a
    // handler added SWP_NOACTIVATE.
    if (activate && W(hwnd) && U().active != hwnd && IsWindowVisible(hwnd)) Activate(hwnd, WA_ACTIVE);
    return wasVisible;
}

// Returns whether the window was disabled before. WM_ENABLE is sent only on a real change, and
// when disabling, focus inside the window and its own capture are given up before the message.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        UserState& u = U();
        if (u.focus && (u.focus == hwnd || IsChild(hwnd, u.focus))) SetFocusInternal(0);
        if (u.capture == hwnd) u.capture = 0;
        Send(hwnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

void GetWindowRect(HWND hwnd, RECT* rc) {
    Window* w = W(hwnd);
    if (!w || !rc) return;
    // A child's rect is relative to its parent, so the screen position comes from WindowOrigin and
    // only the size is taken from rect.
    POINT o = WindowOrigin(w);
    *rc = Rc{o.x, o.y, o.x + w->rect.r - w->rect.l, o.y + w->rect.b - w->rect.t}.ToRECT();
}

void GetClientRect(HWND hwnd, RECT* rc) {
    Window* w = W(hwnd);
    if (!w || !rc) return;
    *rc = Rc{0, 0, w->client.r - w->client.l, w->client.b - w->client.t}.ToRECT();
}

void ClientToScreen(HWND hwnd, POINT* pt) {
    Window* w = W(hwnd);
    if (!w || !pt) return;
    POINT o = ClientOrigin(w);
    pt->x = static_cast<int16_t>(pt->x + o.x);
    pt->y = static_cast<int16_t>(pt->y + o.y);
}

void ScreenToClient(HWND hwnd, POINT* pt) {
    Window* w = W(hwnd);
    if (!w || !pt) return;
    POINT o = ClientOrigin(w);
    pt->x = static_cast<int16_t>(pt->x - o.x);
    pt->y = static_cast<int16_t>(pt->y - o.y);
}

// A zero handle stands for the screen: its half of the conversion is skipped. Otherwise each point
// goes through screen coordinates.
void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
    for (UINT i = 0; i < count; ++i) {
        if (from) ClientToScreen(from, &pts[i]);
        if (to) ScreenToClient(to, &pts[i]);
    }
}

HWND WindowFromPoint(POINT pt) {
    int code;
    return HitTest(pt, &code);
}

// Takes a point in the parent's client coordinates and looks at direct children only, front first,
// hidden and disabled ones included. Outside the client area the result is 0; inside it but over
// no child, the parent itself.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* p = W(parent);
    if (!p) return 0;
    if (!Rc{0, 0, p->client.r - p->client.l, p->client.b - p->client.t}.Contains(pt.x, pt.y)) return 0;
    for (HWND h : p->children) {
        Window* c = W(h);
        if (c && c->rect.Contains(pt.x, pt.y)) return h;
    }
    return parent;
}

void AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rc) return;
    // A window that is neither popup nor child gets a caption even if the style lacks it. With
    // style 0 and no menu, 0,0,100,50 grows to -1,-20,101,51.
    if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION;
    // Scroll bars are left out, so a caller who wants them must add their size to the result.
    Rc in = NcInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle, menu != 0);
    rc->left = static_cast<int16_t>(rc->left - in.l);
    rc->top = static_cast<int16_t>(rc->top - in.t);
    rc->right = static_cast<int16_t>(rc->right + in.r);
    rc->bottom = static_cast<int16_t>(rc->bottom + in.b);
}

void AdjustWindowRect(RECT* rc, DWORD style, BOOL menu) { AdjustWindowRectEx(rc, style, menu, 0); }

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return kScreenWidth;
    case SM_CYSCREEN:
        return kScreenHeight;
    case SM_CYFULLSCREEN:
        // A maximized window's caption takes this much of the screen height.
        return kScreenHeight - kCaption;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return kScroll;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return kScroll;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDlgFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return kMenu;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 100;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        // This is 27, the height of a sizable captioned window with no client area: two frames of
        // 4 and 19 for the caption.
        return kCaption + 2 * kFrame - 1;
    case SM_CXSIZE:
    case SM_CYSIZE:
        // The same 18 that HitTestDefault uses for the caption boxes; the two must stay equal.
        return kCaption - 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 64;
    default:
        return 0;
    }
}

}  // extern "C"

namespace win::detail {
// Packs the client width in the low word and the height in the high word, as WM_SIZE carries them:
// 300 by 200 gives 0x00C8012C.
DWORD ClientSizeParam(const Window* w) { return PackSize(w->client); }
}  // namespace win::detail
