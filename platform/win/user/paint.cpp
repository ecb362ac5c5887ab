// Painting: update regions, BeginPaint/EndPaint, window DCs clipped to what
// of the window can be seen, ScrollWindow, the frame that DefWindowProc paints,
// and copies of what a window shows.
#include <algorithm>
#include <cstring>

#include "caption_bitmaps.h"
#include "user_internal.h"

namespace win::detail {

namespace {

// Tracks which parts of windows need drawing, and supplies the device contexts to draw them with.
// Damage gathers in each window's update region, in client coordinates, and in ncDirty for its
// frame; BeginPaint takes the region over and clips a DC to it. A window's rect is relative to its
// parent's client area and its client rectangle to its own top left corner, so regions are shifted
// at each step down the tree. Drawing lands on the surface of the root window, and
// DisplayWindowChanged then reports that root as changed.
Rc ClientBounds(const Window* w) { return {0, 0, w->client.r - w->client.l, w->client.b - w->client.t}; }

// limit uses the same coordinates as the DC: client ones if client is set, else window ones. It
// can only narrow the visible area, never widen it.
HDC MakeDc(Window* w, bool client, const Rgn* limit) {
    Window* root = RootOf(w);
    std::shared_ptr<Surface> surface = root ? root->surface : nullptr;
    POINT off = SurfaceOffset(w);
    // The origin is the window's place on the root surface plus, for a client DC, the client
    // offset: a window at (100, 50) with client origin (4, 23) gives (104, 73).
    int ox = off.x + (client ? w->client.l : 0), oy = off.y + (client ? w->client.t : 0);
    Rgn visible = VisibleArea(w, client);
    if (limit) visible = visible.Intersect(*limit);
    // Such a class keeps one DC per window. It is made at first use and later only given the
    // current surface, origin and clip, so callers must not free it. Window DCs are always new.
    if (client && (w->cls->wc.style & (CS_OWNDC | CS_CLASSDC))) {
        if (!GetDc(w->ownDc))
            w->ownDc = NewDeviceDc(surface, ox, oy, visible, w->hwnd, false);
        else
            ResetDeviceDc(w->ownDc, surface, ox, oy, visible);
        return w->ownDc;
    }
    return NewDeviceDc(surface, ox, oy, visible, w->hwnd, !client);
}

}  // namespace

void InvalidateClientRgn(Window* w, const Rgn& rgn, bool erase, bool children) {
    // Parts outside the client area are dropped, so the update region never reaches beyond it.
    Rgn add = rgn.Intersect(ClientBounds(w));
    if (!add.Empty()) {
        w->update = w->update.Union(add);
        w->erase = w->erase || erase;
    }
    // A parent that clips its children does not draw over them, so its damage is not passed on.
    if (!children || (w->style & WS_CLIPCHILDREN)) return;
    for (HWND h : w->children) {
        Window* c = W(h);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        Rc cr = c->rect;
        if (!rgn.Overlaps(cr)) continue;
        Rgn part = rgn.Intersect(cr);
        // From the parent's client coordinates to the child's: with the child at (20, 30) and its
        // client area at (1, 1), the point (25, 35) becomes (4, 4).
        part.Offset(-cr.l - c->client.l, -cr.t - c->client.t);
        // A client area smaller than the window means that there is a frame, which is marked whole
        // for any overlap.
        if (c->client != Rc{0, 0, cr.r - cr.l, cr.b - cr.t}) c->ncDirty = true;
        InvalidateClientRgn(c, part, erase, true);
    }
}

// rgn is in window coordinates, frame included. The part outside the client area marks the frame;
// the rest becomes client damage with erasing and goes on to the children through RepaintCovered,
// which calls back here for each.
void ExposeWindow(Window* w, const Rgn& rgn) {
    if (rgn.Empty()) return;
    if (!rgn.Subtract(w->client).Empty()) w->ncDirty = true;
    Rgn inClient = rgn.Intersect(w->client);
    inClient.Offset(-w->client.l, -w->client.t);
    if (inClient.Empty()) return;
    w->update = w->update.Union(inClient);
    w->erase = true;
    RepaintCovered(w, inClient);
}

// Takes client coordinates of w and marks only its children, not w itself. Style WS_CLIPCHILDREN
// is not looked at here; BeginPaint tests it before calling.
void RepaintCovered(Window* w, const Rgn& rgn) {
    if (rgn.Empty()) return;
    for (HWND h : w->children) {
        Window* c = W(h);
        if (!c || !(c->style & WS_VISIBLE) || !rgn.Overlaps(c->rect)) continue;
        Rgn part = rgn.Intersect(c->rect);
        part.Offset(-c->rect.l, -c->rect.t);
        ExposeWindow(c, part);
    }
}

void InvalidateAll(Window* w, bool erase) {
    w->ncDirty = true;
    // Replaces the old region instead of adding to it, as the whole client area covers it.
    w->update = Rgn(ClientBounds(w));
    w->erase = w->erase || erase;
    for (HWND h : w->children)
        if (Window* c = W(h); c && (c->style & WS_VISIBLE)) InvalidateAll(c, erase);
}

void PaintFrame(Window* w) {
    int width = w->rect.r - w->rect.l, height = w->rect.b - w->rect.t;
    Rc in = NcInsets(w->style, w->exStyle, false);
    if (in == Rc{0, 0, 0, 0} && !(w->style & (WS_VSCROLL | WS_HSCROLL))) return;
    // The clip leaves out the client area, so the fills of the full rectangle below cannot touch
    // what the program has drawn.
    Rgn frame = Rgn(Rc{0, 0, width, height}).Subtract(w->client);
    HDC hdc = MakeDc(w, false, &frame);
    HWND hwnd = w->hwnd;
    bool active = w->ncActive;
    HBRUSH frameBrush = GetSysColorBrush(COLOR_WINDOWFRAME);
    RECT all{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
    int f = in.l;
    if (f > 0) {
        if (w->style & WS_THICKFRAME) {
            HBRUSH band = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
            RECT inner = all;
            FillRect(hdc, &all, band);
            // Puts the inner line on the innermost pixel of the band: with f = 4 the rectangle
            // shrinks by 3 on each side. The outer line is drawn last, over the band and the ends
            // of the marks.
            InflateRect(&inner, -(f - 1), -(f - 1));
            FrameRect(hdc, &inner, frameBrush);
            // Marks across the band where the corners' sizing zones end.
            int corner = GetSystemMetrics(SM_CYCAPTION) + f - 1;
            auto mark = [&](int l, int t, int r, int b) {
                RECT m{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                       static_cast<int16_t>(b)};
                FillRect(hdc, &m, frameBrush);
            };
            // In a smaller window the marks of opposite corners would meet or cross. For width 200
            // and corner 23 they stand at x = 23 and 176, equally far from both edges.
            if (width > 2 * corner && height > 2 * corner) {
                for (int x : {corner, width - corner - 1}) {
                    mark(x, 0, x + 1, f);
                    mark(x, height - f, x + 1, height);
                }
                for (int y : {corner, height - corner - 1}) {
                    mark(0, y, f, y + 1);
                    mark(width - f, y, width, y + 1);
                }
            }
        } else if (f > 1) {
            FillRect(hdc, &all, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_WINDOW));
        }
        FrameRect(hdc, &all, frameBrush);
    }
    // WS_CAPTION is made of two style bits, so both must be set; one alone is only a border.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        // Rows of boxes and text, then the line that closes the caption.
        int box = GetSystemMetrics(SM_CXSIZE);
        RECT cap{static_cast<int16_t>(f), static_cast<int16_t>(f), static_cast<int16_t>(width - f),
                 static_cast<int16_t>(f + box)};
        RECT line{cap.left, cap.bottom, cap.right, static_cast<int16_t>(cap.bottom + 1)};
        FillRect(hdc, &line, frameBrush);
        // Starts as the full caption and shrinks as boxes take room at either end; what is left is
        // filled and holds the title.
        RECT text = cap;
        auto divider = [&](int x) {
            RECT d{static_cast<int16_t>(x), cap.top, static_cast<int16_t>(x + 1), cap.bottom};
            FillRect(hdc, &d, frameBrush);
        };
        if (w->style & WS_SYSMENU) {
            RECT b{cap.left, cap.top, static_cast<int16_t>(cap.left + box), cap.bottom};
            DrawCaptionPart(hdc, b, (w->style & WS_CHILD) ? CaptionPart::kChildSysMenu : CaptionPart::kSysMenu);
            if (U().systemBoxSelected == hwnd) InvertRect(hdc, &b);
            divider(b.right);
            text.left = static_cast<int16_t>(b.right + 1);
        }
        int right = cap.right;
        int pressedHit = PressedBox(hwnd);
        // Boxes are placed from the right edge inwards. With box = 18 and cap.right = 196,
        // maximize takes 178 to 196, minimize 160 to 178, and the title ends at 160. Without a
        // maximize box, minimize moves to the edge.
        if (w->style & WS_MAXIMIZEBOX) {
            bool zoomed = (w->style & WS_MAXIMIZE) != 0, down = pressedHit == HTMAXBUTTON;
            RECT b{static_cast<int16_t>(right - box), cap.top, static_cast<int16_t>(right), cap.bottom};
            DrawCaptionPart(hdc, b,
                            zoomed ? (down ? CaptionPart::kRestorePressed : CaptionPart::kRestore)
                                   : (down ? CaptionPart::kMaximizePressed : CaptionPart::kMaximize));
            right -= box;
        }
        if (w->style & WS_MINIMIZEBOX) {
            RECT b{static_cast<int16_t>(right - box), cap.top, static_cast<int16_t>(right), cap.bottom};
            DrawCaptionPart(hdc, b, pressedHit == HTMINBUTTON ? CaptionPart::kMinimizePressed : CaptionPart::kMinimize);
            right -= box;
        }
        // The boxes' pictures carry the line between them and the title.
        if (right < cap.right) text.right = static_cast<int16_t>(right);
        FillRect(hdc, &text, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // A title too long for its caption shows its beginning.
        RECT room = text;
        // DT_CALCRECT only measures, and it changes the rectangle it is given; hence the copy,
        // which leaves text whole for the real drawing.
        DrawText(hdc, w->text.c_str(), -1, &room, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        bool fits = room.right - room.left <= text.right - text.left;
        DrawText(hdc, w->text.c_str(), -1, &text,
                 (fits ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
        // The square where the two bars meet, inside the border.
        RECT corner = Rc{w->client.r, w->client.b, width - f, height - f}.ToRECT();
        FillRect(hdc, &corner, GetSysColorBrush(COLOR_SCROLLBAR));
    }
    for (int bar : {SB_HORZ, SB_VERT}) {
        // Looked up before each bar, so the loop stops if the window has gone in the meantime.
        w = W(hwnd);
        if (!w) break;
        if (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) PaintScrollBar(hwnd, bar, hdc);
    }
    // A window DC is never the kept one, so it is freed here even if the window no longer exists.
    FreeDeviceDc(hdc);
    // A frame painted outside a paint cycle (a caption turning active or
    // inactive) reaches the screen too.
    if ((w = W(hwnd)))
        if (Window* root = RootOf(w)) DisplayWindowChanged(root->hwnd);
}

}  // namespace win::detail

using namespace win::detail;

namespace win {

Surface CaptureWindow(HWND hwnd) {
    Window* w = W(hwnd);
    // A window that is hidden, or has a hidden ancestor, gives an empty surface.
    if (!w || !IsVisibleChain(w)) return {};
    Window* root = RootOf(w);
    if (!root || !root->surface) return {};
    POINT off = SurfaceOffset(w);
    int width = w->rect.r - w->rect.l, height = w->rect.b - w->rect.t;
    Surface out(width, height, 0);
    const Surface& s = *root->surface;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sx = off.x + x, sy = off.y + y;
            // Pixels of the window that lie beyond the root surface keep the 0 they were made
            // with.
            if (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) out.At(x, y) = s.At(sx, sy);
        }
    return out;
}

}  // namespace win

extern "C" {

void InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
    EnsureDesktop();
    if (!hwnd) {
        // No window means all top-level windows, each marked whole with its frame and visible
        // children; rc plays no part then.
        for (HWND h : W(U().desktop)->children)
            if (Window* w = W(h)) InvalidateAll(w, erase != 0);
        return;
    }
    Window* w = W(hwnd);
    if (!w) return;
    InvalidateClientRgn(w, Rgn(rc ? Rc::From(*rc) : ClientBounds(w)), erase != 0, true);
}

void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
    Window* w = W(hwnd);
    if (!w) return;
    if (!rgn) {
        InvalidateRect(hwnd, nullptr, erase);
        return;
    }
    // A handle that is not a region changes nothing, while a null one above stands for the whole
    // client area.
    if (auto* r = GdiGet<RegionObj>(rgn, GdiKind::Region)) InvalidateClientRgn(w, r->rgn, erase != 0, true);
}

void ValidateRect(HWND hwnd, const RECT* rc) {
    Window* w = W(hwnd);
    if (!w) return;
    if (!rc) {
        // Validating everything also drops the pending erase; validating a part below keeps it for
        // what remains.
        w->update = Rgn();
        w->erase = false;
        return;
    }
    w->update = w->update.Subtract(Rc::From(*rc));
}

void ValidateRgn(HWND hwnd, HRGN rgn) {
    Window* w = W(hwnd);
    if (!w) return;
    if (!rgn) {
        ValidateRect(hwnd, nullptr);
        return;
    }
    if (auto* r = GdiGet<RegionObj>(rgn, GdiKind::Region)) w->update = w->update.Subtract(r->rgn);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL) {
    Window* w = W(hwnd);
    if (!w) return FALSE;
    if (rc) *rc = w->update.Box().ToRECT();
    // Only reports: the region stays, so a WM_PAINT is still due afterwards.
    return !w->update.Empty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL) {
    Window* w = W(hwnd);
    auto* r = GdiGet<RegionObj>(rgn, GdiKind::Region);
    if (!w || !r) return ERROR;
    // The caller's region object receives a copy in client coordinates, and its old contents are
    // lost.
    r->rgn = w->update;
    return r->rgn.Kind();
}

void UpdateWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || !IsVisibleChain(w)) return;
    if (w->ncDirty) {
        // Cleared before the send, so a frame marked again during WM_NCPAINT stays marked.
        w->ncDirty = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = W(hwnd))) return;
    }
    if (!w->update.Empty()) {
        MSG m{hwnd, WM_PAINT, 0, 0, GetTickCount(), U().cursorPos};
        // Goes past the queue but through DispatchMessage, which also empties the update region if
        // the procedure never calls BeginPaint.
        DispatchMessage(&m);
    }
    // Children with WS_CLIPCHILDREN parents are painted now as well.
    if (!(w = W(hwnd))) return;
    // A copy, because painting a child may change the list of children.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) UpdateWindow(c);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = W(hwnd);
    if (!w || !ps) return 0;
    std::memset(ps, 0, sizeof *ps);
    // Tells DispatchMessage that the procedure paints by itself, so that it does not empty the
    // region afterwards.
    w->painting = true;
    if (w->ncDirty) {
        w->ncDirty = false;
        Send(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = W(hwnd))) return 0;
    }
    // The damage is taken over and cleared before the program draws. What is invalidated from here
    // on, even by the erase handler, collects for the next WM_PAINT instead of being lost.
    Rgn rgn = w->update;
    bool erase = w->erase;
    w->update = Rgn();
    w->erase = false;
    // A parent that does not clip its children paints over them: what it
    // paints of a child drawn before it (UpdateWindow of the child) is drawn
    // again after it, so children stay above their parents.
    if (!(w->style & WS_CLIPCHILDREN)) RepaintCovered(w, rgn);
    // Hidden while the program draws; EndPaint shows it again, so the two calls must come in
    // pairs.
    if (U().caret.hwnd == hwnd) HideCaret(hwnd);
    // Clipped to the region taken above, since the window's own update region is empty by now.
    HDC hdc = MakeDc(w, true, &rgn);
    ps->hdc = hdc;
    ps->rcPaint = rgn.Box().ToRECT();
    ps->fErase = TRUE;
    if (erase) {
        // A minimized window is asked to erase with a message of its own.
        bool icon = (w->style & WS_MINIMIZE) != 0;
        ps->fErase = Send(hwnd, icon ? WM_ICONERASEBKGND : WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    }
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return;
    Window* w = W(hwnd);
    if (w && ps->hdc == w->ownDc) {
        // The DC stays with the window.
    } else {
        // Any other DC was made for this one paint cycle and ends here, even if the window was
        // destroyed while it painted.
        FreeDeviceDc(ps->hdc);
    }
    if (U().caret.hwnd == hwnd) ShowCaret(hwnd);
    if (w)
        if (Window* root = RootOf(w)) DisplayWindowChanged(root->hwnd);
}

HDC GetDC(HWND hwnd) {
    EnsureDesktop();
    Window* w = W(hwnd ? hwnd : U().desktop);
    if (!w) return 0;
    // No limit: drawing reaches all that is visible of the client area, and the update region is
    // neither used nor changed.
    return MakeDc(w, true, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    EnsureDesktop();
    Window* w = W(hwnd ? hwnd : U().desktop);
    if (!w) return 0;
    return MakeDc(w, false, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    Window* w = W(hwnd ? hwnd : U().desktop);
    if (w && hdc == w->ownDc) return 1;
    DcObj* dc = GetDc(hdc);
    // Only device DCs without a page may be released here; for others the call reports 0 and
    // leaves them alone.
    if (!dc || dc->type != DcObj::kDevice || dc->page) return 0;
    FreeDeviceDc(hdc);
    if (w)
        if (Window* root = RootOf(w)) DisplayWindowChanged(root->hwnd);
    return 1;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn, RECT* updateRect,
                   UINT flags) {
    Window* w = W(hwnd);
    if (!w) return ERROR;
    Rc area = scroll ? Rc::From(*scroll).Intersect(ClientBounds(w)) : ClientBounds(w);
    Rc limit = clip ? Rc::From(*clip).Intersect(ClientBounds(w)) : ClientBounds(w);
    Window* root = RootOf(w);
    Rgn visible = VisibleArea(w, true);
    // Children that move along take their pixels with them, even where the
    // parent's own drawing leaves them out.
    auto movesAlong = [&](const Window* c) {
        return (flags & SW_SCROLLCHILDREN) && (c->style & WS_VISIBLE) && (!scroll || !c->rect.Intersect(area).Empty());
    };
    if (w->style & WS_CLIPCHILDREN)
        for (HWND c : w->children)
            if (Window* cw = W(c); cw && movesAlong(cw))
                visible = visible.Union(Rgn(cw->rect).Intersect(ClientBounds(w)));
    // Pixels move within the scrolled area, in place, and only where both ends
    // can be seen; what arrives from outside the area or from a hidden part
    // stays invalid.
    Rgn source = Rgn(area).Intersect(visible);
    Rgn moved = source;
    moved.Offset(dx, dy);
    // Example: a visible area of rows 0 to 100 scrolled by dy = -10 moves to -10 to 90, and dest
    // is rows 0 to 90. Rows 90 to 100 are then uncovered.
    Rgn dest = moved.Intersect(Rgn(area).Intersect(limit).Intersect(visible));
    if (root && root->surface && IsVisibleChain(w) && !dest.Empty() && (dx || dy)) {
        win::Surface& s = *root->surface;
        POINT off = SurfaceOffset(w);
        int ox = off.x + w->client.l, oy = off.y + w->client.t;
        // Stepping back from the destination gives just the pixels needed: rows 10 to 100 in that
        // example. They are then trimmed to the surface, whose bounds are written in client
        // coordinates.
        Rc from = dest.Box().Offset(-dx, -dy);
        from = from.Intersect(Rc{-ox, -oy, s.width - ox, s.height - oy});
        if (!from.Empty()) {
            // Only the rows and columns that move are read first.
            // Whole rows at a time: a scroll moves large areas.
            const size_t fw = size_t(from.r - from.l);
            // Source and destination overlap on the same surface, so the source is copied out
            // first; a direct copy could read pixels already overwritten.
            std::vector<uint32_t> band(fw * size_t(from.b - from.t));
            for (int y = from.t; y < from.b; ++y)
                std::copy_n(&s.At(from.l + ox, y + oy), fw, &band[size_t(y - from.t) * fw]);
            // The trimming of from is carried over to the destination. Without it the copy below
            // could index outside band.
            const Rc reach = from.Offset(dx, dy).Intersect(Rc{-ox, -oy, s.width - ox, s.height - oy});
            for (const Rc& d : dest.Rects()) {
                const Rc r = d.Intersect(reach);
                if (r.Empty()) continue;
                // Each target row finds its source by undoing the shift: with dy = -10 and from.t
                // = 10, row 0 reads row 0 of band, which was surface row 10.
                for (int y = r.t; y < r.b; ++y)
                    std::copy_n(&band[size_t(y - dy - from.t) * fw + size_t(r.l - dx - from.l)], size_t(r.r - r.l),
                                &s.At(r.l + ox, y + oy));
            }
        }
    }
    // A pending update moves along with the pixels.
    Rgn pending = w->update.Intersect(area);
    pending.Offset(dx, dy);
    w->update = w->update.Subtract(area).Union(pending.Intersect(area));
    // What is inside both area and clip but received no moved pixels. It goes to the caller in any
    // case, and becomes damage only with SW_INVALIDATE.
    Rgn uncovered = Rgn(area).Intersect(limit).Subtract(dest);
    // Children are left out here; with SW_SCROLLCHILDREN the loop below decides for each of them.
    if (flags & SW_INVALIDATE) InvalidateClientRgn(w, uncovered, (flags & SW_ERASE) != 0, false);
    if (flags & SW_SCROLLCHILDREN) {
        // A copy, since WM_MOVE runs child procedures that may change the list; each handle is
        // looked up again for the same reason.
        std::vector<HWND> kids = w->children;
        for (HWND c : kids)
            if (Window* cw = W(c); cw && (!scroll || !cw->rect.Intersect(area).Empty())) {
                Rc was = cw->rect;
                cw->rect = cw->rect.Offset(dx, dy);
                // A child whose pixels all came along needs no painting.
                bool whole = (cw->style & WS_VISIBLE) && dest.Contains(cw->rect.l, cw->rect.t) &&
                             Rgn(cw->rect).Subtract(dest).Empty() && Rgn(was).Subtract(source).Empty();
                if (!whole) InvalidateAll(cw, true);
                // Sent after the rectangle has changed, with the position of the child's client
                // area in its parent's client coordinates. Hidden children get it too.
                Send(c, WM_MOVE, 0,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(cw->rect.l + cw->client.l),
                                                  static_cast<WORD>(cw->rect.t + cw->client.t))));
            }
    }
    if (auto* r = updateRgn ? GdiGet<RegionObj>(updateRgn, GdiKind::Region) : nullptr) r->rgn = uncovered;
    if (updateRect) *updateRect = uncovered.Box().ToRECT();
    // A caret inside the scrolled area keeps its place relative to the contents.
    if (U().caret.hwnd == hwnd && area.Contains(U().caret.pos.x, U().caret.pos.y)) {
        U().caret.pos.x = static_cast<int16_t>(U().caret.pos.x + dx);
        U().caret.pos.y = static_cast<int16_t>(U().caret.pos.y + dy);
    }
    // The WM_MOVE handlers may have destroyed the window, so w is fetched again before use.
    if ((w = W(hwnd)))
        if (Window* top = RootOf(w)) DisplayWindowChanged(top->hwnd);
    return uncovered.Kind();
}

// Windows 3.1 moved the children along only when the whole client area scrolled.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
    // The uncovered strip is always marked for painting with its background erased.
    ScrollWindowEx(hwnd, dx, dy, scroll, clip, 0, nullptr, SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN));
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

}  // extern "C"
