// Block transfers with the ternary raster operations: BitBlt and StretchBlt,
// including Windows' monochrome conversions (a monochrome source draws in the
// destination's text and background colours; a colour source turns into white
// where it has the source DC's background colour).
#include <algorithm>
#include <cstdlib>

#include "gdi_internal.h"

using namespace win::detail;

namespace {

// Takes surface coordinates with the DC origin already added, because Clip returns its rectangles
// in that form.
bool InClip(DcObj& dc, int sx, int sy) {
    for (const Rc& rc : Clip(dc))
        if (rc.Contains(sx, sy)) return true;
    return false;
}

// Works backwards from the destination: each target pixel finds the source pixels it covers, is
// combined by Rop3 into a buffer, and reaches the surface only in the second pass.
BOOL Transfer(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop) {
    DcObj* d = GetDc(dst);
    if (!d || !d->surface) return FALSE;
    uint8_t index = static_cast<uint8_t>(rop >> 16);
    // The operation needs the source only if its truth table changes with the source bit. For 0xCC
    // the two masked halves are 0x33 and 0x00, so it does; for 0xF0 both are 0x30, so a null
    // source DC is accepted.
    bool usesSrc = ((index >> 2) & 0x33) != (index & 0x33);
    bool usesPat = ((index >> 4) & 0x0F) != (index & 0x0F);
    DcObj* s = src ? GetDc(src) : nullptr;
    if (usesSrc && (!s || !s->surface)) return FALSE;

    // Both corners are mapped, not the extents, so mirrored axes come out as negative sizes and
    // rounding agrees with other mapped points.
    int dx0 = x, dy0 = y, dx1 = x + cx, dy1 = y + cy;
    ToDevice(*d, dx0, dy0);
    ToDevice(*d, dx1, dy1);
    int sx0 = sx, sy0 = sy, sx1 = sx + scx, sy1 = sy + scy;
    if (s) {
        ToDevice(*s, sx0, sy0);
        ToDevice(*s, sx1, sy1);
    }
    int dw = dx1 - dx0, dh = dy1 - dy0, sw = sx1 - sx0, sh = sy1 - sy0;
    // An empty rectangle counts as success, and leaving here keeps the divisions by adw and adh
    // below from dividing by zero.
    if (dw == 0 || dh == 0) return TRUE;
    if (!usesSrc) sw = dw, sh = dh;
    if (sw == 0 || sh == 0) return TRUE;
    // The image is mirrored only if exactly one side is negative; two negative extents cancel out.
    bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
    int adw = std::abs(dw), adh = std::abs(dh), asw = std::abs(sw), ash = std::abs(sh);
    int dl = std::min(dx0, dx1), dt = std::min(dy0, dy1), sl = std::min(sx0, sx1), st = std::min(sy0, sy1);

    BrushObj* brush = GdiGet<BrushObj>(d->s.brush, GdiKind::Brush);
    bool srcMono = s && IsMonoDc(*s), dstMono = IsMonoDc(*d);
    uint32_t fore = DcPixel(*d, d->s.textColor), back = DcPixel(*d, d->s.bkColor);
    uint32_t srcBk = s ? win::PixelFromColor(s->s.bkColor) : 0;
    int mode = d->s.stretchMode;
    win::Surface& out = *d->surface;
    // Read everything first, so that a transfer within one surface reads the
    // pixels as they were.
    std::vector<uint32_t> result(size_t(adw) * size_t(adh));
    // Marks the pixels that got a result; those skipped below keep their old value in the second
    // pass.
    std::vector<bool> valid(result.size(), false);

    // Reads one source pixel counted from the top left of the result. With flipX and asw 4, i = 0
    // reads column 3. Outside the source surface it returns false and leaves *p unset.
    auto sample = [&](int i, int j, uint32_t* p) -> bool {
        int px = sl + (flipX ? asw - 1 - i : i) + s->originX;
        int py = st + (flipY ? ash - 1 - j : j) + s->originY;
        if (px < 0 || py < 0 || px >= s->surface->width || py >= s->surface->height) return false;
        *p = s->surface->At(px, py);
        return true;
    };

    for (int j = 0; j < adh; ++j) {
        // Row j covers source rows sj0 up to but not including sj1. Shrinking 4 rows to 2, j = 1
        // covers rows 2 and 3; enlarging 2 to 4, the max keeps the span at one row. The 64-bit
        // product avoids overflow.
        int sj0 = int((long long)j * ash / adh), sj1 = std::max(sj0 + 1, int((long long)(j + 1) * ash / adh));
        for (int i = 0; i < adw; ++i) {
            int ox = dl + i + d->originX, oy = dt + j + d->originY;
            if (ox < 0 || oy < 0 || ox >= out.width || oy >= out.height || !InClip(*d, ox, oy)) continue;
            uint32_t srcPix = 0;
            if (usesSrc) {
                int si0 = int((long long)i * asw / adw), si1 = std::max(si0 + 1, int((long long)(i + 1) * asw / adw));
                bool any = false;
                // One sample is enough when neither axis shrinks, or when the mode simply drops
                // the surplus rows and columns.
                if (mode == COLORONCOLOR || (asw <= adw && ash <= adh)) {
                    any = sample(si0, sj0, &srcPix);
                } else {
                    // Shrinking keeps black (AND) or white (OR) pixels that would be lost.
                    uint32_t acc = mode == WHITEONBLACK ? 0 : 0xFFFFFF;
                    for (int jj = sj0; jj < sj1; ++jj)
                        for (int ii = si0; ii < si1; ++ii) {
                            uint32_t p;
                            if (!sample(ii, jj, &p)) continue;
                            acc = mode == WHITEONBLACK ? acc | p : acc & p;
                            any = true;
                        }
                    srcPix = acc;
                }
                // With no source pixel inside the surface, the destination pixel stays as it is.
                if (!any) continue;
                // Conversion follows the shrinking, so AND and OR work on the raw source pixels
                // and not on the DC colours.
                if (srcMono && !dstMono)
                    srcPix = srcPix ? back : fore;
                else if (!srcMono && dstMono)
                    srcPix = srcPix == srcBk ? 0xFFFFFF : 0;
            }
            uint32_t pat = 0;
            // A missing brush or a transparent hatch gap also leaves the destination untouched.
            if (usesPat && (!brush || !BrushPixel(*d, *brush, ox, oy, &pat))) continue;
            uint32_t v = Rop3(index, pat, srcPix, out.At(ox, oy));
            size_t k = size_t(j) * size_t(adw) + size_t(i);
            result[k] = dstMono ? MonoOf(v) : v;
            valid[k] = true;
        }
    }
    for (int j = 0; j < adh; ++j)
        for (int i = 0; i < adw; ++i) {
            size_t k = size_t(j) * size_t(adw) + size_t(i);
            if (valid[k]) out.At(dl + i + d->originX, dt + j + d->originY) = result[k];
        }
    return TRUE;
}

}  // namespace

extern "C" {

// The call is recorded in logical units before the transfer runs, so a transfer that then fails is
// recorded too.
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy, DWORD rop) {
    DcObj* d = GetDc(dst);
    if (!d) return FALSE;
    Record(*d, "StretchBlt(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," +
                   std::to_string(cy) + "," + std::to_string(sx) + "," + std::to_string(sy) + "," +
                   std::to_string(scx) + "," + std::to_string(scy) + ")");
    return Transfer(dst, x, y, cx, cy, src, sx, sy, scx, scy, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop) {
    DcObj* d = GetDc(dst);
    if (!d) return FALSE;
    Record(*d, "BitBlt(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(cx) + "," +
                   std::to_string(cy) + "," + std::to_string(sx) + "," + std::to_string(sy) + ")");
    // As Windows did: the source rectangle has the destination's logical
    // extent in the source's logical units, so a transfer between DCs whose
    // mappings differ stretches or compresses (a preview DC shows bitmaps
    // at its scale).
    return Transfer(dst, x, y, cx, cy, src, sx, sy, cx, cy, rop);
}

}  // extern "C"
