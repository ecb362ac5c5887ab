// Lines and filled shapes with the pixels of Windows 3.1: lines leave out
// their last point, rectangles and ellipses leave out their right and bottom
// edges, one-pixel styled pens fill their gaps with the background colour in
// opaque mode, and every pixel of a shape is touched once so that XOR and
// NOT-XOR drawing undoes itself.
#include <algorithm>
#include <cmath>

#include "gdi_internal.h"

using namespace win::detail;

namespace {

// Run lengths in pixels, pen-down and gap in turn, starting with pen-down. PS_DOT is 3 on and 3
// off, and PS_DASH repeats every 24 pixels. The vectors are static because PenWriter keeps a
// reference to the one returned; the empty one stands for an unbroken line.
const std::vector<int>& StylePattern(int style) {
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3}, none;
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashdot;
    case PS_DASHDOTDOT:
        return dashdotdot;
    default:
        return none;
    }
}

// The ROP3 index that applies ROP2 `rop` with the brush as the pen.
uint8_t Rop3FromRop2(int rop) {
    // ROP2 codes start at 1, so the code less one is a four-entry truth table indexed by pen and
    // destination bit. R2_XORPEN is 7, giving table 0110, and the loop turns that into bits 1, 3,
    // 4 and 6, or 0x5A.
    int table = rop - 1;
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        // Bit 1 of the index, the source bit, is ignored, so both of its values get the same
        // result and the ROP needs no source bitmap.
        int p = (i >> 2) & 1, d = i & 1;
        if ((table >> (p << 1 | d)) & 1) out |= static_cast<uint8_t>(1 << i);
    }
    return out;
}

// Draws one-pixel lines for a pen, continuing the style pattern from one
// segment to the next.
class PenWriter {
public:
    // Colours and width are resolved once here, so the DC's background colour and mapping should
    // be set before the writer is made. A pen width of 0 still gives one pixel.
    PenWriter(DcObj& dc, const PenObj& pen)
        : dc_(dc),
          pattern_(StylePattern(pen.style)),
          color_(DcPixel(dc, pen.color)),
          gap_(DcPixel(dc, dc.s.bkColor)),
          width_(std::max(1, ScaleX(dc, pen.width))) {}

    // From (x0, y0) to (x1, y1) in device coordinates, without the last point.
    void Line(int x0, int y0, int x1, int y1) {
        // Bresenham's algorithm with one error term for all directions; dy is kept negative. From
        // (0,0) to (3,1) the error starts at 2 and the points drawn are (0,0), (1,0) and (2,1).
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        int x = x0, y = y0;
        // The end point stops the loop before it is drawn, so the next segment can start there
        // without touching it twice. A line whose ends coincide draws nothing.
        while (x != x1 || y != y1) {
            Point(x, y);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    // Takes one step of the style pattern for each call, then either plots the pixel or, for wide
    // pens, stores it for the destructor.
    void Point(int x, int y) {
        bool on = true;
        if (!pattern_.empty()) {
            int total = 0;
            for (int v : pattern_) total += v;
            // The step count runs on across Line calls and wraps at the pattern's total. For
            // PS_DASHDOT, step 16 loses 9 and then 6, which leaves 1 in run 2; even runs are
            // pen-down, so the pixel is drawn.
            int pos = step_++ % total, i = 0;
            while (pos >= pattern_[size_t(i)]) pos -= pattern_[size_t(i++)];
            on = (i % 2) == 0;
        }
        // Squares of neighbouring points overlap, so plotting them now would hit pixels repeatedly
        // and break XOR drawing. The style result is not used for wide pens, which draw unbroken.
        if (width_ > 1) {
            wide_.push_back({x, y});
            return;
        }
        // Gap pixels go through the same ROP2 as the pen pixels, so a styled XOR line also
        // disappears when drawn again. In transparent mode the gaps stay untouched.
        if (on)
            PlotDevice(dc_, x, y, color_, dc_.s.rop2);
        else if (dc_.s.bkMode == OPAQUE)
            PlotDevice(dc_, x, y, gap_, dc_.s.rop2);
    }

    // Wide pens draw a square of the pen's width at each point; each covered
    // pixel is drawn once.
    ~PenWriter() {
        // Wide lines appear only when the writer is destroyed, with the ROP2 set at that moment,
        // so the DC must outlive the writer and keep its state until then.
        if (wide_.empty()) return;
        std::vector<std::pair<int, int>> pixels;
        // An even width puts the extra pixel to the right and below: width 3 reaches one pixel
        // each way, width 4 reaches one before and two after.
        int before = (width_ - 1) / 2, after = width_ / 2;
        for (auto [x, y] : wide_)
            for (int yy = y - before; yy <= y + after; ++yy)
                for (int xx = x - before; xx <= x + after; ++xx) pixels.push_back({yy, xx});
        // std::unique removes only adjacent equal entries, so the sort has to come first. Pairs
        // are stored as (y, x), which also makes the plotting go row by row.
        std::sort(pixels.begin(), pixels.end());
        pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
        for (auto [y, x] : pixels) PlotDevice(dc_, x, y, color_, dc_.s.rop2);
    }

private:
    DcObj& dc_;
    const std::vector<int>& pattern_;
    uint32_t color_, gap_;
    int width_;
    // Points passed so far, counted over the life of the writer; a new writer starts the pattern
    // afresh.
    int step_ = 0;
    std::vector<std::pair<int, int>> wide_;
};

// Folds a failed lookup and PS_NULL into one null result, so callers need a single test to know
// that no outline is wanted.
PenObj* CurrentPen(const DcObj& dc) {
    PenObj* pen = GdiGet<PenObj>(dc.s.pen, GdiKind::Pen);
    return pen && pen->style != PS_NULL ? pen : nullptr;
}

// The same for the brush: null means the interior is left alone. PatBlt does not use this, since
// some of its operations need no brush.
BrushObj* CurrentBrush(const DcObj& dc) {
    BrushObj* brush = GdiGet<BrushObj>(dc.s.brush, GdiKind::Brush);
    return brush && brush->style != BS_NULL ? brush : nullptr;
}

// Fills half-open spans one row at a time through the ROP3 equal to the DC's ROP2. The spans must
// not overlap, or an XOR fill would cancel itself where they do.
void FillSpans(DcObj& dc, const std::vector<Span>& spans, const BrushObj* brush) {
    uint8_t rop = Rop3FromRop2(dc.s.rop2);
    for (const Span& s : spans)
        if (s.x1 > s.x0) FillDeviceRect(dc, Rc{s.x0, s.y, s.x1, s.y + 1}, brush, rop);
}

// Spans of the pixels whose centres lie in the ellipse inscribed in [l,r) x [t,b).
std::vector<Span> EllipseSpans(int l, int t, int r, int b) {
    std::vector<Span> spans;
    // The centre is kept as a double because a box with an odd side has its centre in the middle
    // of a pixel and one with an even side on a pixel border.
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l) / 2.0, bb = (b - t) / 2.0;
    // Empty and inverted boxes give no spans, so Shape then draws nothing.
    if (a <= 0 || bb <= 0) return spans;
    for (int y = t; y < b; ++y) {
        double dy = (y + 0.5 - cy) / bb;
        if (std::fabs(dy) >= 1) continue;
        double dx = a * std::sqrt(1 - dy * dy);
        // Tests pixel centres, which lie at x + 0.5. For a 4 by 4 box at the origin, row 0 has dx
        // of about 1.32, so x0 is ceil(0.18) = 1 and x1 is floor(2.82) + 1 = 3, giving [1, 3).
        int x0 = static_cast<int>(std::ceil(cx - dx - 0.5)), x1 = static_cast<int>(std::floor(cx + dx - 0.5)) + 1;
        if (x1 > x0) spans.push_back({y, x0, x1});
    }
    return spans;
}

std::vector<Span> RoundRectSpans(int l, int t, int r, int b, int ew, int eh) {
    // ew and eh are the full width and height of the corner ellipse, not its radii. Clamping them
    // to the rectangle makes an oversized corner turn the whole shape into an ellipse.
    ew = std::min(ew, r - l);
    eh = std::min(eh, b - t);
    if (ew <= 1 || eh <= 1) {
        std::vector<Span> spans;
        for (int y = t; y < b; ++y) spans.push_back({y, l, r});
        return spans;
    }
    // Only the two left corner ellipses are computed; the right side is mirrored from their
    // insets, which keeps the shape symmetrical.
    std::vector<Span> top = EllipseSpans(l, t, l + ew, t + eh), bottom = EllipseSpans(l, b - eh, l + ew, b);
    std::vector<Span> spans;
    // With an odd corner height the bottom takes the extra row: 5 gives 2 rows to the top and 3 to
    // the bottom. When eh equals the rectangle's height the two parts meet exactly, with no row
    // missed or doubled.
    int half = eh / 2;
    for (int y = t; y < b; ++y) {
        const std::vector<Span>* corner = y < t + half ? &top : y >= b - (eh - half) ? &bottom : nullptr;
        if (!corner) {
            spans.push_back({y, l, r});
            continue;
        }
        for (const Span& s : *corner) {
            if (s.y != y) continue;
            // The distance from the left edge to the ellipse is taken off both ends of the row.
            // With a 4 by 4 corner on a rectangle from 0 to 20, the first row has inset 1 and
            // becomes [1, 19).
            int inset = s.x0 - l;
            spans.push_back({y, l + inset, r - inset});
        }
    }
    return spans;
}

// Splits the shape into its outline (pixels with a 4-neighbour outside) and
// its interior.
void SplitOutline(const std::vector<Span>& shape, std::vector<Span>* outline, std::vector<Span>* inside) {
    // Finds the row by linear search and returns the first match, so the shape may have only one
    // span per row. The ellipse and rounded rectangle builders keep to that; PolygonSpans can give
    // several.
    auto rowOf = [&](int y) -> const Span* {
        for (const Span& s : shape)
            if (s.y == y) return &s;
        return nullptr;
    };
    for (const Span& s : shape) {
        const Span* up = rowOf(s.y - 1);
        const Span* down = rowOf(s.y + 1);
        int run = -1;
        // Runs one step past the span, to x == s.x1, so that an interior run still open at the end
        // is written out. Each pixel lands in just one of the two lists, which lets Shape fill and
        // outline without overlap.
        for (int x = s.x0; x <= s.x1; ++x) {
            bool edge = false;
            if (x < s.x1) {
                edge = x == s.x0 || x == s.x1 - 1 || !up || x < up->x0 || x >= up->x1 || !down || x < down->x0 ||
                       x >= down->x1;
            }
            if (x < s.x1 && !edge) {
                if (run < 0) run = x;
                continue;
            }
            if (run >= 0) {
                inside->push_back({s.y, run, x});
                run = -1;
            }
            if (x < s.x1) outline->push_back({s.y, x, x + 1});
        }
    }
}

void PlotSpans(DcObj& dc, const std::vector<Span>& spans, uint32_t color) {
    for (const Span& s : spans)
        for (int x = s.x0; x < s.x1; ++x) PlotDevice(dc, x, s.y, color, dc.s.rop2);
}

// Without a pen the brush covers the whole shape, border included. With one, the brush gets only
// the interior and the pen the outline, so no pixel goes through the ROP twice.
void Shape(DcObj& dc, const std::vector<Span>& shape) {
    PenObj* pen = CurrentPen(dc);
    BrushObj* brush = CurrentBrush(dc);
    if (!pen) {
        if (brush) FillSpans(dc, shape, brush);
        return;
    }
    std::vector<Span> outline, inside;
    SplitOutline(shape, &outline, &inside);
    if (brush) FillSpans(dc, inside, brush);
    PlotSpans(dc, outline, DcPixel(dc, pen->color));
}

// Formats the numbers for Record, so {3, 4} becomes "(3,4)".
std::string Args(std::initializer_list<int> values) {
    std::string s = "(";
    bool first = true;
    for (int v : values) {
        if (!first) s += ",";
        s += std::to_string(v);
        first = false;
    }
    return s + ")";
}

BrushObj* BrushOrSysColor(HBRUSH brush) {
    // As in Windows, a system colour index + 1 may stand for a brush.
    if (brush > 0 && brush <= COLOR_COUNT) return SysColorBrushObj(brush - 1);
    return GdiGet<BrushObj>(brush, GdiKind::Brush);
}

}  // namespace

namespace win::detail {

// Polygon interior: the pixels whose centres are inside, by the fill mode.
std::vector<Span> PolygonSpans(const std::vector<std::pair<int, int>>& pts, int mode) {
    std::vector<Span> spans;
    // Two points or fewer enclose no area; Polygon still draws their outline.
    if (pts.size() < 3) return spans;
    int ymin = pts[0].second, ymax = ymin;
    for (auto& p : pts) {
        ymin = std::min(ymin, p.second);
        ymax = std::max(ymax, p.second);
    }
    for (int y = ymin; y < ymax; ++y) {
        // Sampling at half-integer heights means a scan line never passes exactly through a
        // vertex, whose coordinates are whole numbers, and horizontal edges can be skipped.
        double yc = y + 0.5;
        std::vector<std::pair<double, int>> xs;
        for (size_t i = 0; i < pts.size(); ++i) {
            auto [x0, y0] = pts[i];
            auto [x1, y1] = pts[(i + 1) % pts.size()];
            if (y0 == y1) continue;
            int dir = y1 > y0 ? 1 : -1;
            double lo = std::min(y0, y1), hi = std::max(y0, y1);
            if (yc < lo || yc >= hi) continue;
            // Stores where the edge crosses the row's centre line and whether it runs down or up;
            // the direction matters only for the WINDING sum.
            xs.push_back({x0 + (yc - y0) * (x1 - x0) / double(y1 - y0), dir});
        }
        std::sort(xs.begin(), xs.end());
        int wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += xs[i].second;
            // In WINDING mode an interval is inside while the directions summed so far are not
            // zero. Otherwise every second interval is inside, starting with the first.
            bool in = mode == WINDING ? wind != 0 : (i % 2) == 0;
            if (!in) continue;
            // Both ends round alike, to the first pixel whose centre is at or right of the
            // crossing. Crossings at 1.5 and 4.2 give [1, 4), and neighbouring intervals or
            // polygons that share an edge neither overlap nor leave a gap.
            int x0 = static_cast<int>(std::ceil(xs[i].first - 0.5));
            int x1 = static_cast<int>(std::ceil(xs[i + 1].first - 0.5));
            if (x1 > x0) spans.push_back({y, x0, x1});
        }
    }
    return spans;
}

}  // namespace win::detail

extern "C" {

DWORD MoveTo(HDC hdc, int x, int y) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0;
    // The previous position is packed before it is overwritten, x in the low word and y in the
    // high word, each cut to 16 bits.
    DWORD old = MAKELONG(static_cast<WORD>(dc->s.curX), static_cast<WORD>(dc->s.curY));
    dc->s.curX = x;
    dc->s.curY = y;
    Record(*dc, "MoveTo" + Args({x, y}));
    return old;
}

DWORD GetCurrentPosition(HDC hdc) {
    DcObj* dc = GetDc(hdc);
    return dc ? MAKELONG(static_cast<WORD>(dc->s.curX), static_cast<WORD>(dc->s.curY)) : 0;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    Record(*dc, "LineTo" + Args({x, y}));
    // The current position is stored in logical units and converted here, so a mapping change
    // after MoveTo also moves the line's start.
    int x0 = dc->s.curX, y0 = dc->s.curY, x1 = x, y1 = y;
    ToDevice(*dc, x0, y0);
    ToDevice(*dc, x1, y1);
    // The temporary writer is destroyed at the end of this statement, which is when a wide line is
    // plotted. Each LineTo therefore starts its style pattern anew.
    if (PenObj* pen = CurrentPen(*dc)) PenWriter(*dc, *pen).Line(x0, y0, x1, y1);
    // The position advances even when there is no pen to draw with.
    dc->s.curX = x;
    dc->s.curY = y;
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    Record(*dc, "Polyline(" + std::to_string(count) + ")");
    if (PenObj* pen = CurrentPen(*dc)) {
        // One writer serves all segments, so the style pattern runs on through the corners and a
        // wide pen's overlaps at the joints are drawn once. The DC's current position is neither
        // used nor changed.
        PenWriter w(*dc, *pen);
        for (int i = 0; i + 1 < count; ++i) {
            int x0 = pts[i].x, y0 = pts[i].y, x1 = pts[i + 1].x, y1 = pts[i + 1].y;
            ToDevice(*dc, x0, y0);
            ToDevice(*dc, x1, y1);
            w.Line(x0, y0, x1, y1);
        }
    }
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !pts || count < 2) return FALSE;
    Record(*dc, "Polygon(" + std::to_string(count) + ")");
    std::vector<std::pair<int, int>> dev;
    for (int i = 0; i < count; ++i) {
        int x = pts[i].x, y = pts[i].y;
        ToDevice(*dc, x, y);
        dev.push_back({x, y});
    }
    // The interior goes first so that the pen's outline lies on top of it.
    if (BrushObj* brush = CurrentBrush(*dc)) FillSpans(*dc, PolygonSpans(dev, dc->s.polyFill), brush);
    if (PenObj* pen = CurrentPen(*dc)) {
        PenWriter w(*dc, *pen);
        for (size_t i = 0; i < dev.size(); ++i) {
            auto [x0, y0] = dev[i];
            // The index wraps to join the last point to the first, and that closing edge ends on
            // the first vertex, which the first edge has already drawn.
            auto [x1, y1] = dev[(i + 1) % dev.size()];
            w.Line(x0, y0, x1, y1);
        }
    }
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    Record(*dc, "Rectangle" + Args({left, top, right, bottom}));
    Rc rc = DeviceRect(*dc, left, top, right, bottom);
    PenObj* pen = CurrentPen(*dc);
    BrushObj* brush = CurrentBrush(*dc);
    uint8_t rop = Rop3FromRop2(dc->s.rop2);
    if (!pen) {
        // Without a pen the filled area is one pixel smaller, as in Windows.
        if (brush) FillDeviceRect(*dc, Rc{rc.l, rc.t, rc.r - 1, rc.b - 1}, brush, rop);
        return TRUE;
    }
    int w = std::max(1, ScaleX(*dc, pen->width));
    // The four-line path below needs more than two pixels each way. A rectangle one pixel wide,
    // for example, would have its column drawn down and then up again, which XOR would cancel.
    if (rc.r - rc.l <= 2 * w || rc.b - rc.t <= 2 * w || w > 1) {
        // A band of the pen's width inside the rectangle.
        std::vector<Span> shape, outline, inside;
        for (int y = rc.t; y < rc.b; ++y) {
            if (y < rc.t + w || y >= rc.b - w) {
                shape.push_back({y, rc.l, rc.r});
            } else {
                // The min and max keep the two side bands apart when the rectangle is narrower
                // than both. With width 3 and pen 2 the left band is [0, 2) and the right one [2,
                // 3).
                shape.push_back({y, rc.l, std::min(rc.r, rc.l + w)});
                if (rc.r - w > rc.l + w) inside.push_back({y, rc.l + w, rc.r - w});
                shape.push_back({y, std::max(rc.l + w, rc.r - w), rc.r});
            }
        }
        if (brush) FillSpans(*dc, inside, brush);
        PlotSpans(*dc, shape, DcPixel(*dc, pen->color));
        return TRUE;
    }
    if (brush) FillDeviceRect(*dc, Rc{rc.l + 1, rc.t + 1, rc.r - 1, rc.b - 1}, brush, rop);
    PenWriter pw(*dc, *pen);
    // Goes clockwise from the top left; each line leaves out the corner that the next one starts
    // with, so each border pixel is drawn once. A 4 by 3 rectangle takes 3 + 2 + 3 + 2 = 10
    // points.
    pw.Line(rc.l, rc.t, rc.r - 1, rc.t);
    pw.Line(rc.r - 1, rc.t, rc.r - 1, rc.b - 1);
    pw.Line(rc.r - 1, rc.b - 1, rc.l, rc.b - 1);
    pw.Line(rc.l, rc.b - 1, rc.l, rc.t);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    Record(*dc, "RoundRect" + Args({left, top, right, bottom, ew, eh}));
    Rc rc = DeviceRect(*dc, left, top, right, bottom);
    Shape(*dc, RoundRectSpans(rc.l, rc.t, rc.r, rc.b, ScaleX(*dc, ew), ScaleY(*dc, eh)));
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    Record(*dc, "Ellipse" + Args({left, top, right, bottom}));
    Rc rc = DeviceRect(*dc, left, top, right, bottom);
    Shape(*dc, EllipseSpans(rc.l, rc.t, rc.r, rc.b));
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0xFFFFFFFF;
    Record(*dc, "SetPixel" + Args({x, y}));
    ToDevice(*dc, x, y);
    uint32_t p = DcPixel(*dc, color);
    // The DC's ROP2 is ignored here. The colour returned is converted back from the pixel value,
    // so it is the one the surface format could hold and may differ from the argument.
    PlotDevice(*dc, x, y, p, R2_COPYPEN);
    return win::ColorFromPixel(p);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !dc->surface) return 0xFFFFFFFF;
    ToDevice(*dc, x, y);
    // Adds the DC's origin to get surface coordinates, the ones the clip rectangles use. A point
    // outside all of them gives 0xFFFFFFFF, as a missing DC does.
    int sx = x + dc->originX, sy = y + dc->originY;
    for (const Rc& rc : Clip(*dc))
        if (rc.Contains(sx, sy)) return win::ColorFromPixel(dc->surface->At(sx, sy));
    return 0xFFFFFFFF;
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    DcObj* dc = GetDc(hdc);
    BrushObj* b = BrushOrSysColor(brush);
    if (!dc || !rc || !b) return 0;
    Record(*dc, "FillRect" + Args({rc->left, rc->top, rc->right, rc->bottom}));
    if (b->style == BS_NULL) return 1;
    // ROP3 0xF0 copies the brush over the destination, whatever ROP2 the DC has set.
    FillDeviceRect(*dc, DeviceRect(*dc, rc->left, rc->top, rc->right, rc->bottom), b, 0xF0);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
    DcObj* dc = GetDc(hdc);
    BrushObj* b = BrushOrSysColor(brush);
    if (!dc || !rc || !b) return 0;
    Record(*dc, "FrameRect" + Args({rc->left, rc->top, rc->right, rc->bottom}));
    Rc d = DeviceRect(*dc, rc->left, rc->top, rc->right, rc->bottom);
    if (d.Empty()) return 1;
    // The strips do not overlap: top and bottom take the full width with the corners, the sides
    // only the rows between. The conditions skip the second strip of a pair when the rectangle is
    // one pixel high or wide.
    FillDeviceRect(*dc, Rc{d.l, d.t, d.r, d.t + 1}, b, 0xF0);
    if (d.b - 1 > d.t) FillDeviceRect(*dc, Rc{d.l, d.b - 1, d.r, d.b}, b, 0xF0);
    FillDeviceRect(*dc, Rc{d.l, d.t + 1, d.l + 1, d.b - 1}, b, 0xF0);
    if (d.r - 1 > d.l) FillDeviceRect(*dc, Rc{d.r - 1, d.t + 1, d.r, d.b - 1}, b, 0xF0);
    return 1;
}

void InvertRect(HDC hdc, const RECT* rc) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !rc) return;
    Record(*dc, "InvertRect" + Args({rc->left, rc->top, rc->right, rc->bottom}));
    // ROP3 0x55 inverts the destination and does not depend on a pattern, so no brush is passed.
    FillDeviceRect(*dc, DeviceRect(*dc, rc->left, rc->top, rc->right, rc->bottom), nullptr, 0x55);
}

void DrawFocusRect(HDC hdc, const RECT* rc) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !rc || !dc->surface) return;
    Record(*dc, "DrawFocusRect" + Args({rc->left, rc->top, rc->right, rc->bottom}));
    Rc d = DeviceRect(*dc, rc->left, rc->top, rc->right, rc->bottom);
    if (d.Empty()) return;
    // A frame of every other pixel, inverted, so that a second call removes it.
    auto dot = [&](int x, int y) {
        int sx = x + dc->originX, sy = y + dc->originY;
        // The parity is taken from surface coordinates and not from the rectangle's corner, so the
        // same pixels are picked again by a second call.
        if (((sx + sy) & 1) != 0) return;
        for (const Rc& c : Clip(*dc))
            if (c.Contains(sx, sy)) {
                uint32_t& p = dc->surface->At(sx, sy);
                // Flips the 24 colour bits and leaves the top byte alone. Returning after the
                // first clip rectangle that contains the pixel keeps it from being flipped twice.
                p ^= 0xFFFFFF;
                return;
            }
    };
    for (int x = d.l; x < d.r; ++x) {
        dot(x, d.t);
        if (d.b - 1 > d.t) dot(x, d.b - 1);
    }
    // The sides leave out the first and last row, since the horizontal pass has already done the
    // corners and a second flip would undo them.
    for (int y = d.t + 1; y < d.b - 1; ++y) {
        dot(d.l, y);
        if (d.r - 1 > d.l) dot(d.r - 1, y);
    }
}

BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    Record(*dc, "PatBlt" + Args({x, y, cx, cy}) + "");
    BrushObj* brush = GdiGet<BrushObj>(dc->s.brush, GdiKind::Brush);
    // The ROP3 index is bits 16 to 23 of the code: PATCOPY, 0x00F00021, gives 0xF0.
    FillDeviceRect(*dc, DeviceRect(*dc, x, y, x + cx, y + cy), brush, static_cast<uint8_t>(rop >> 16));
    return TRUE;
}

}  // extern "C"
