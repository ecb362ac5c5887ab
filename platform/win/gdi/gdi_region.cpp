// Region objects and the clip region of a DC.
#include <climits>

#include "gdi_internal.h"

using namespace win::detail;

namespace {

// Creates, combines and paints regions, and maintains the clip region of a DC. Region handles
// resolve to an Rgn value, and the operations work on those values, so a clip taken from a region
// is a copy that does not follow later changes. Painting reads a region in logical coordinates,
// while the clip is held in device coordinates. A function that changes the clip must also call
// ClipChanged, since drawing goes by cached rectangles; it then returns the kind of area that is
// left.
RegionObj* R(HRGN h) { return GdiGet<RegionObj>(h, GdiKind::Region); }

// Corners may come in any order: (30, 5, 10, 20) becomes (10, 5, 30, 20).
Rc Normal(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {l, t, r, b};
}

// The clip region of a DC in device coordinates; everything when none is set.
Rgn CurrentClip(const DcObj& dc) { return dc.s.hasClip ? dc.s.clip : dc.visible; }

// The kind of the visible area cut by the clip, in device coordinates; unlike Clip(), it does not
// take the surface's bounds into account.
int ClipKind(DcObj& dc) {
    Rgn area = dc.s.hasClip ? dc.visible.Intersect(dc.s.clip) : dc.visible;
    return area.Kind();
}

}  // namespace

extern "C" {

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto r = std::make_unique<RegionObj>();
    r->rgn = Rgn(Normal(left, top, right, bottom));
    return AddGdi(std::move(r));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
    if (!pts || count < 2 || (mode != ALTERNATE && mode != WINDING)) return 0;
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < count; ++i) points.push_back({pts[i].x, pts[i].y});
    std::vector<Span> spans = PolygonSpans(points, mode);
    // Rows with the same spans as the row above grow its rectangles downwards.
    std::vector<Rc> open, done;
    int lastY = INT32_MIN;
    size_t i = 0;
    while (i < spans.size()) {
        int y = spans[i].y;
        std::vector<Rc> row;
        for (; i < spans.size() && spans[i].y == y; ++i) row.push_back({spans[i].x0, y, spans[i].x1, y + 1});
        // A skipped row must end the rectangles too, or they would grow across the gap.
        bool same = y == lastY + 1 && row.size() == open.size();
        for (size_t k = 0; same && k < row.size(); ++k) same = row[k].l == open[k].l && row[k].r == open[k].r;
        if (same) {
            for (Rc& r : open) r.b = y + 1;
        } else {
            done.insert(done.end(), open.begin(), open.end());
            open = row;
        }
        lastY = y;
    }
    // The last group has no following row to close it.
    done.insert(done.end(), open.begin(), open.end());
    auto r = std::make_unique<RegionObj>();
    for (const Rc& rc : done) r->rgn = r->rgn.Union(Rgn(rc));
    return AddGdi(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT* rc) { return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : 0; }

void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    if (RegionObj* r = R(rgn)) r->rgn = Rgn(Normal(left, top, right, bottom));
}

// The destination must already exist as a region; its old content is replaced. RGN_COPY ignores b,
// so b may be 0 there. The result is complete before it is assigned, which lets dst be one of the
// sources as well.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    RegionObj *d = R(dst), *ra = R(a), *rb = R(b);
    if (!d || !ra) return ERROR;
    if (mode == RGN_COPY) {
        d->rgn = ra->rgn;
        return d->rgn.Kind();
    }
    if (!rb) return ERROR;
    Rgn::Op op;
    switch (mode) {
    case RGN_AND:
        op = Rgn::kAnd;
        break;
    case RGN_OR:
        op = Rgn::kOr;
        break;
    case RGN_XOR:
        op = Rgn::kXor;
        break;
    case RGN_DIFF:
        op = Rgn::kDiff;
        break;
    default:
        return ERROR;
    }
    d->rgn = Rgn::Combine(ra->rgn, rb->rgn, op);
    return d->rgn.Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    RegionObj* r = R(rgn);
    if (!r) return ERROR;
    r->rgn.Offset(dx, dy);
    return r->rgn.Kind();
}

int GetRgnBox(HRGN rgn, RECT* rc) {
    RegionObj* r = R(rgn);
    if (!r || !rc) return ERROR;
    *rc = r->rgn.Box().ToRECT();
    return r->rgn.Kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    RegionObj* r = R(rgn);
    return r && r->rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
    RegionObj* r = R(rgn);
    return r && rc && r->rgn.Overlaps(Rc::From(*rc));
}

// An invalid handle equals nothing, not even itself.
BOOL EqualRgn(HRGN a, HRGN b) {
    RegionObj *ra = R(a), *rb = R(b);
    return ra && rb && ra->rgn == rb->rgn;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    DcObj* dc = GetDc(hdc);
    RegionObj* r = R(rgn);
    BrushObj* b = GdiGet<BrushObj>(brush, GdiKind::Brush);
    if (!dc || !r || !b) return FALSE;
    Record(*dc, "FillRgn");
    // 0xF0 is the ROP3 index that copies the brush. DeviceRect maps each rectangle from logical
    // units, and FillDeviceRect applies the clip.
    for (const Rc& rc : r->rgn.Rects()) FillDeviceRect(*dc, DeviceRect(*dc, rc.l, rc.t, rc.r, rc.b), b, 0xF0);
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
    DcObj* dc = GetDc(hdc);
    return dc && FillRgn(hdc, rgn, dc->s.brush);
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
    DcObj* dc = GetDc(hdc);
    RegionObj* r = R(rgn);
    if (!dc || !r) return FALSE;
    Record(*dc, "InvertRgn");
    // 0x55 inverts the destination and needs no brush. The rectangles must not overlap, since a
    // pixel inverted twice returns to its old value.
    for (const Rc& rc : r->rgn.Rects()) FillDeviceRect(*dc, DeviceRect(*dc, rc.l, rc.t, rc.r, rc.b), nullptr, 0x55);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
    DcObj* dc = GetDc(hdc);
    RegionObj* r = R(rgn);
    BrushObj* b = GdiGet<BrushObj>(brush, GdiKind::Brush);
    if (!dc || !r || !b) return FALSE;
    Record(*dc, "FrameRgn");
    // The frame is the part of the region within w, h of its outside.
    Rgn inner = r->rgn;
    Rgn shrunk = inner;
    // Intersecting copies moved by -w, 0 and w (and likewise h) leaves what lies deep enough
    // inside. A square from 0 to 10 with w = h = 2 shrinks to 2 to 8, so the frame is a ring 2
    // wide. The step of at least 1 ends the loop when w is 0.
    for (int dx = -w; dx <= w; dx += std::max(1, w)) {
        for (int dy = -h; dy <= h; dy += std::max(1, h)) {
            Rgn moved = inner;
            moved.Offset(dx, dy);
            shrunk = shrunk.Intersect(moved);
        }
    }
    Rgn frame = inner.Subtract(shrunk);
    for (const Rc& rc : frame.Rects()) FillDeviceRect(*dc, DeviceRect(*dc, rc.l, rc.t, rc.r, rc.b), b, 0xF0);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return ERROR;
    // A zero handle removes the clip, while an invalid one returns ERROR and leaves the clip as it
    // was.
    if (!rgn) {
        dc->s.hasClip = false;
        dc->s.clip = Rgn();
    } else {
        RegionObj* r = R(rgn);
        if (!r) return ERROR;
        // The region is in device coordinates, and copied.
        dc->s.hasClip = true;
        dc->s.clip = r->rgn;
    }
    ClipChanged(*dc);
    return ClipKind(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return ERROR;
    Record(*dc, "IntersectClipRect(" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) +
                    "," + std::to_string(bottom) + ")");
    // Without a clip the visible area is the starting point, so the first call already yields a
    // bounded region. The rectangle is logical and is mapped before use.
    dc->s.clip = CurrentClip(*dc).Intersect(DeviceRect(*dc, left, top, right, bottom));
    dc->s.hasClip = true;
    ClipChanged(*dc);
    return ClipKind(*dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return ERROR;
    Record(*dc, "ExcludeClipRect(" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) +
                    "," + std::to_string(bottom) + ")");
    // Subtracting needs something to subtract from, which is why CurrentClip falls back to the
    // visible area.
    dc->s.clip = CurrentClip(*dc).Subtract(DeviceRect(*dc, left, top, right, bottom));
    dc->s.hasClip = true;
    ClipChanged(*dc);
    return ClipKind(*dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return ERROR;
    if (dc->s.hasClip) {
        // The offsets are lengths, so they are scaled without adding the origins. With no clip set
        // there is nothing to move, and only the kind is returned.
        dc->s.clip.Offset(ScaleX(*dc, dx), ScaleY(*dc, dy));
        ClipChanged(*dc);
    }
    return ClipKind(*dc);
}

int GetClipBox(HDC hdc, RECT* rc) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !rc) return ERROR;
    Rgn area = dc->s.hasClip ? dc->visible.Intersect(dc->s.clip) : dc->visible;
    Rc box = area.Box();
    int l = box.l, t = box.t, r = box.r, b = box.b;
    ToLogical(*dc, l, t);
    ToLogical(*dc, r, b);
    *rc = Normal(l, t, r, b).ToRECT();
    return area.Kind();
}

BOOL PtVisible(HDC hdc, int x, int y) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    ToDevice(*dc, x, y);
    for (const Rc& rc : Clip(*dc))
        if (rc.Contains(x + dc->originX, y + dc->originY)) return TRUE;
    return FALSE;
}

// True as soon as part of the rectangle can be drawn on; it need not be wholly visible.
BOOL RectVisible(HDC hdc, const RECT* rc) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !rc) return FALSE;
    Rc d = DeviceRect(*dc, rc->left, rc->top, rc->right, rc->bottom).Offset(dc->originX, dc->originY);
    for (const Rc& c : Clip(*dc))
        if (!c.Intersect(d).Empty()) return TRUE;
    return FALSE;
}

}  // extern "C"
