// Device contexts: creation for memory bitmaps, windows and given surfaces,
// their attributes, SaveDC/RestoreDC, mapping modes, clipping, and the pixel
// primitives (raster operations, brush patterns) every drawing call uses.
#include <cmath>
#include <cstdlib>
#include <type_traits>

#include "gdi_internal.h"

namespace win::detail {

namespace {

// Computes a * b / c rounded to nearest, halves away from zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2
// gives -3. A zero divisor gives 0 instead of a crash.
int MulDivRound(int a, int b, int c) {
    if (c == 0) return 0;
    long long n = static_cast<long long>(a) * b;
    long long q = (n >= 0) == (c > 0) ? (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c)
                                      : -((std::llabs(n) + std::llabs(c) / 2) / std::llabs(c));
    return static_cast<int>(q);
}

// 8x8 hatch patterns, row by row, bit 7 the leftmost pixel.
constexpr uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x10, 0x10, 0x10, 0xFF, 0x10, 0x10, 0x10, 0x10},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// Only the viewport extents are changed. Window 100 by 100 with viewport 200 by -50 has scales 2
// and 0.5, so the viewport becomes 50 by -50. Zero window extents are left alone, as they give no
// scale.
void Isotropic(DcState& s) {
    if (s.mapMode != MM_ISOTROPIC || s.wex == 0 || s.wey == 0) return;
    // Keep the smaller scale on both axes, with each axis's sign.
    double sx = std::fabs(double(s.vex) / s.wex), sy = std::fabs(double(s.vey) / s.wey);
    if (sx > sy) {
        int v = static_cast<int>(std::lround(sy * std::abs(s.wex)));
        s.vex = s.vex < 0 ? -v : v;
    } else if (sy > sx) {
        int v = static_cast<int>(std::lround(sx * std::abs(s.wey)));
        s.vey = s.vey < 0 ? -v : v;
    }
}

}  // namespace

// Only a memory DC can be monochrome; window and surface DCs answer false whatever their state
// holds.
bool IsMonoDc(const DcObj& dc) {
    if (dc.type != DcObj::kMemory) return false;
    auto* bm = GdiGet<BitmapObj>(dc.s.bitmap, GdiKind::Bitmap);
    return bm && bm->bitsPixel == 1;
}

// The result is relative to the DC's own origin. Callers add originX and originY before they touch
// the surface.
void ToDevice(const DcObj& dc, int& x, int& y) {
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT) {
        x = x - s.wox + s.vox;
        y = y - s.woy + s.voy;
        return;
    }
    // The window origin comes off before scaling and the viewport origin goes on after it, since
    // the first is in logical units and the second in device units.
    x = MulDivRound(x - s.wox, s.vex, s.wex) + s.vox;
    y = MulDivRound(y - s.woy, s.vey, s.wey) + s.voy;
}

// Reverses ToDevice, but rounding can lose detail: with window extent 254 and viewport extent 96,
// logical 1 maps to device 0 and comes back as 0.
void ToLogical(const DcObj& dc, int& x, int& y) {
    const DcState& s = dc.s;
    if (s.mapMode == MM_TEXT) {
        x = x - s.vox + s.wox;
        y = y - s.voy + s.woy;
        return;
    }
    // Isotropic can round a very small viewport extent to 0; MulDivRound then yields 0 and the
    // point lands on the window origin.
    x = MulDivRound(x - s.vox, s.wex, s.vex) + s.wox;
    y = MulDivRound(y - s.voy, s.wey, s.vey) + s.woy;
}

// Scales a length, not a position, so no origin takes part and the sign of a mirrored axis is
// dropped. MM_TEXT returns v as given.
int ScaleX(const DcObj& dc, int v) {
    return dc.s.mapMode == MM_TEXT ? v : std::abs(MulDivRound(v, dc.s.vex, dc.s.wex));
}
int ScaleY(const DcObj& dc, int v) {
    return dc.s.mapMode == MM_TEXT ? v : std::abs(MulDivRound(v, dc.s.vey, dc.s.wey));
}

Rc DeviceRect(const DcObj& dc, int l, int t, int r, int b) {
    ToDevice(dc, l, t);
    ToDevice(dc, r, b);
    // A negative viewport extent, as the metric modes have on y, swaps the edges, while the
    // rectangle code expects left and top to be the smaller ones.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {l, t, r, b};
}

// Returns the drawable rectangles in surface coordinates, rebuilt only when clipDirty is set. The
// reference points into the DC's cache, so don't hold it across a change of clipping.
const std::vector<Rc>& Clip(DcObj& dc) {
    if (!dc.clipDirty) return dc.clipRects;
    dc.clipDirty = false;
    dc.clipRects.clear();
    if (!dc.surface) return dc.clipRects;
    // The visible and clip regions are both relative to the DC origin, so they are intersected
    // first and shifted to the surface together.
    Rgn area = dc.s.hasClip ? dc.visible.Intersect(dc.s.clip) : dc.visible;
    area.Offset(dc.originX, dc.originY);
    // Limiting the area to the surface is what lets FillDeviceRect index pixels without a bounds
    // check.
    area = area.Intersect(Rc{0, 0, dc.surface->width, dc.surface->height});
    dc.clipRects = area.Rects();
    return dc.clipRects;
}

// Codes start at 1, so rop - 1 is a four-entry truth table, with bit 1 of the entry number for the
// pen and bit 0 for the destination. R2_XORPEN is 7, giving 6: entries 1 and 2, where exactly one
// of the two is set.
uint32_t Rop2(int rop, uint32_t pen, uint32_t dst) {
    int table = rop - 1;
    // A code out of range draws as a plain copy of the pen.
    if (table < 0 || table > 15) table = R2_COPYPEN - 1;
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        if (!((table >> i) & 1)) continue;
        out |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dst : ~dst);
    }
    return out & 0xFFFFFF;
}

// The index is an eight-entry truth table: pattern counts 4, source 2, destination 1. The switch
// answers common codes directly; the loop handles the rest. 0x66 sets entries 1, 2, 5 and 6, which
// is source XOR destination whatever the pattern.
uint32_t Rop3(uint8_t index, uint32_t pat, uint32_t src, uint32_t dst) {
    switch (index) {
    case 0xCC:
        return src;
    case 0xF0:
        return pat;
    case 0x55:
        return ~dst & 0xFFFFFF;
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFF;
    default:
        break;
    }
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((index >> i) & 1)) continue;
        out |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
    }
    return out & 0xFFFFFF;
}

// The three channels are summed without weights and the limit is 3 * 128: grey 128 turns white,
// grey 127 (381) turns black, and so does pure red (255).
uint32_t MonoOf(uint32_t p) {
    int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    return sum >= 384 ? 0xFFFFFF : 0;
}

// Turns a colour into the pixel value to store, reduced to black or white on a monochrome DC. The
// top byte of the COLORREF is ignored.
uint32_t DcPixel(const DcObj& dc, COLORREF c) {
    uint32_t p = PixelFromColor(c & 0xFFFFFF);
    return IsMonoDc(dc) ? MonoOf(p) : p;
}

// Expects surface coordinates, origin included. A false result means that the brush leaves this
// pixel alone, and callers must skip it.
bool BrushPixel(const DcObj& dc, const BrushObj& brush, int x, int y, uint32_t* out) {
    // The second modulo keeps the index in 0 to 7 left of or above the brush origin, where % is
    // negative: -3 gives 5.
    int px = ((x - dc.s.brushOrgX) % 8 + 8) % 8, py = ((y - dc.s.brushOrgY) % 8 + 8) % 8;
    switch (brush.style) {
    case BS_SOLID:
        *out = DcPixel(dc, brush.color);
        return true;
    case BS_HATCHED:
        if (kHatch[brush.hatch][py] & (0x80 >> px)) {
            *out = DcPixel(dc, brush.color);
            return true;
        }
        // Gaps between hatch lines show the old pixels in transparent mode and take the background
        // colour otherwise.
        if (dc.s.bkMode == TRANSPARENT) return false;
        *out = DcPixel(dc, dc.s.bkColor);
        return true;
    case BS_PATTERN: {
        // The pattern holds 8 by 8 pixels, row by row. A monochrome one is coloured only now, so
        // it follows the DC's current colours: nonzero takes the background, zero the text colour.
        uint32_t p = brush.pattern[size_t(py * 8 + px)];
        if (brush.monoPattern)
            *out = DcPixel(dc, p ? dc.s.bkColor : dc.s.textColor);
        else
            *out = IsMonoDc(dc) ? MonoOf(p) : p;
        return true;
    }
    default:
        return false;
    }
}

// rc is relative to the DC origin. No source exists here, so Rop3 gets 0 for it and rop3 should
// not depend on one.
void FillDeviceRect(DcObj& dc, const Rc& rc, const BrushObj* brush, uint8_t rop3) {
    if (!dc.surface) return;
    // The high and low halves of the table differ only if the pattern matters. For 0x55 both are
    // 5, so inverting works with a null brush.
    bool usesPattern = ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F);
    bool mono = IsMonoDc(dc);
    Rc target = rc.Offset(dc.originX, dc.originY);
    Surface& surf = *dc.surface;
    for (const Rc& clip : Clip(dc)) {
        Rc r = target.Intersect(clip);
        if (r.Empty()) continue;
        for (int y = r.t; y < r.b; ++y) {
            uint32_t* row = &surf.pixels[size_t(y) * size_t(surf.width)];
            for (int x = r.l; x < r.r; ++x) {
                uint32_t pat = 0;
                if (usesPattern && (!brush || !BrushPixel(dc, *brush, x, y, &pat))) continue;
                uint32_t v = Rop3(rop3, pat, 0, row[x]);
                row[x] = mono ? MonoOf(v) : v;
            }
        }
    }
}

// The colour must already be a pixel value, such as DcPixel returns, because it goes into Rop2
// unconverted.
void PlotDevice(DcObj& dc, int x, int y, uint32_t color, int rop2) {
    if (!dc.surface) return;
    int sx = x + dc.originX, sy = y + dc.originY;
    for (const Rc& clip : Clip(dc)) {
        if (!clip.Contains(sx, sy)) continue;
        uint32_t& d = dc.surface->At(sx, sy);
        d = Rop2(rop2, color, d);
        if (IsMonoDc(dc)) d = MonoOf(d);
        // Stopping at the first rectangle that holds the point applies the operation once; a
        // second XOR would undo the first.
        return;
    }
}

void ResetDcState(DcObj& dc) {
    EnsureStock();
    // The bitmap handle is kept over the reset, since the DC's surface still belongs to that
    // bitmap.
    HBITMAP bitmap = dc.s.bitmap;
    dc.s = DcState{};
    dc.s.pen = StockObject(BLACK_PEN);
    dc.s.brush = StockObject(WHITE_BRUSH);
    dc.s.font = StockObject(SYSTEM_FONT);
    dc.s.palette = StockObject(DEFAULT_PALETTE);
    dc.s.bitmap = bitmap;
    // Saved levels go too, so RestoreDC cannot bring back attributes from before the reset.
    dc.saved.clear();
    ClipChanged(dc);
}

// The DC shares ownership of the surface, which therefore lives at least as long as the DC refers
// to it. The table takes over the DC object, and callers keep only the handle.
HDC NewDeviceDc(std::shared_ptr<Surface> surface, int originX, int originY, Rgn visible, HWND hwnd, bool windowDc) {
    auto dc = std::make_unique<DcObj>();
    dc->surface = std::move(surface);
    dc->originX = originX;
    dc->originY = originY;
    dc->visible = std::move(visible);
    dc->hwnd = hwnd;
    dc->windowDc = windowDc;
    ResetDcState(*dc);
    if (hwnd) AttachWindowRecording(*dc);
    return AddGdi(std::move(dc));
}

// Points an existing DC at another surface or place while its attributes, saved levels and handle
// stay the same.
void ResetDeviceDc(HDC hdc, std::shared_ptr<Surface> surface, int originX, int originY, Rgn visible) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return;
    dc->surface = std::move(surface);
    dc->originX = originX;
    dc->originY = originY;
    dc->visible = std::move(visible);
    if (dc->hwnd) AttachWindowRecording(*dc);
    // The cached rectangles are in coordinates of the old surface and origin, so they must be
    // rebuilt.
    ClipChanged(*dc);
}

void FreeDeviceDc(HDC hdc) {
    // The GetDc test keeps a handle of some other object kind from being removed from the shared
    // table.
    if (GetDc(hdc)) GdiTable().Remove(hdc);
}

}  // namespace win::detail

using namespace win::detail;

namespace {

// Created on first use and then shared, so drawing through one holder is seen by the others.
std::shared_ptr<win::Surface>& ScreenSurface() {
    static auto screen = std::make_shared<win::Surface>(kScreenWidth, kScreenHeight, 0xC0C0C0);
    return screen;
}

// The 1x1 monochrome bitmap that every new memory DC starts with.
HBITMAP DefaultBitmap() {
    static HBITMAP bitmap = 0;
    // The handle is looked up on each call, and a new bitmap is made if the table no longer knows
    // it.
    if (!GdiGet<BitmapObj>(bitmap, GdiKind::Bitmap)) {
        auto bm = std::make_unique<BitmapObj>();
        bm->surface = std::make_shared<win::Surface>(1, 1, 0xFFFFFF);
        bm->bitsPixel = 1;
        bm->stock = true;
        bitmap = AddGdi(std::move(bm));
    }
    return bitmap;
}

// Each value keeps its low 16 bits, x in the low word: (5, -1) packs to 0xFFFF0005. Larger
// coordinates lose their upper bits here, though the DC holds them in full.
DWORD PackPoint(int x, int y) { return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)); }

// One attribute of a DC as its Get call reads it: `none` without a DC.
template <typename T>
T GetField(HDC hdc, T DcState::*field, std::type_identity_t<T> none = T{}) {
    DcObj* dc = GetDc(hdc);
    return dc ? dc->s.*field : none;
}

// Sets one attribute of a DC when `valid`; the old value, or `none` without a
// DC or for a value that is not valid.
template <typename T>
T SetField(HDC hdc, T DcState::*field, std::type_identity_t<T> value, bool valid, std::type_identity_t<T> none = T{}) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !valid) return none;
    T old = dc->s.*field;
    dc->s.*field = value;
    return old;
}

// The origins, extents and the brush origin are each a pair of DcState fields.
using Coord = int DcState::*;

// The answer 0 is ambiguous: it stands for a missing DC as well as for the pair (0, 0).
DWORD GetPair(HDC hdc, Coord px, Coord py) {
    DcObj* dc = GetDc(hdc);
    return dc ? PackPoint(dc->s.*px, dc->s.*py) : 0;
}

// The clip cache stays valid, because Clip depends on the DC's surface origin and not on these
// mapping origins.
DWORD SetOrigin(HDC hdc, Coord px, Coord py, int x, int y, const char* call) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0;
    DWORD old = PackPoint(dc->s.*px, dc->s.*py);
    dc->s.*px = x;
    dc->s.*py = y;
    Record(*dc, std::string(call) + "(" + std::to_string(x) + "," + std::to_string(y) + ")");
    return old;
}

// Extents change only in the two scalable modes and never to nothing.
DWORD SetExtent(HDC hdc, Coord px, Coord py, int x, int y) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0;
    DWORD old = PackPoint(dc->s.*px, dc->s.*py);
    // In the fixed modes the call changes nothing, yet still returns the current extents.
    if (dc->s.mapMode != MM_ISOTROPIC && dc->s.mapMode != MM_ANISOTROPIC) return old;
    // A zero extent would leave the mapping without a scale, so the whole pair is refused.
    if (x == 0 || y == 0) return 0;
    dc->s.*px = x;
    dc->s.*py = y;
    // Isotropic corrects the viewport whichever pair was set. Starting from window 254 by 254 and
    // viewport 96 by -96, setting the window to 100 by 50 cuts the viewport to 96 by -48. Set the
    // window first, then the viewport, to get the full size asked for.
    Isotropic(dc->s);
    return old;
}

// Converts the points in place with ToDevice or ToLogical. The arithmetic is done in int, but
// results are stored as 16 bits, and a count of zero or less succeeds without work.
BOOL MapPoints(HDC hdc, POINT* pts, int count, void (*map)(const DcObj&, int&, int&)) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !pts) return FALSE;
    for (int i = 0; i < count; ++i) {
        int x = pts[i].x, y = pts[i].y;
        map(*dc, x, y);
        pts[i] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    return TRUE;
}

}  // namespace

namespace win {

HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, int dpi) {
    if (!surface) return 0;
    // The region is built before the surface pointer is moved away in the next call.
    Rgn all(Rc{0, 0, surface->width, surface->height});
    HDC hdc = NewDeviceDc(std::move(surface), 0, 0, std::move(all), 0, false);
    if (DcObj* dc = GetDc(hdc)) {
        // SetMapMode derives its extents from dpi, so this has to be in place before a caller
        // chooses a mapping mode.
        dc->dpi = dpi > 0 ? dpi : kScreenDpi;
        dc->page = true;
    }
    return hdc;
}

// The returned pointer shares ownership, so the surface outlives the DC if need be. The origin is
// written only when the DC exists.
std::shared_ptr<Surface> DcSurface(HDC hdc, POINT* origin) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return nullptr;
    if (origin) *origin = {static_cast<int16_t>(dc->originX), static_cast<int16_t>(dc->originY)};
    return dc->surface;
}

}  // namespace win

extern "C" {

// The DC passed in is ignored. The new one can draw only on a single monochrome pixel until
// another bitmap takes its place.
HDC CreateCompatibleDC(HDC) {
    auto dc = std::make_unique<DcObj>();
    dc->type = DcObj::kMemory;
    ResetDcState(*dc);
    HBITMAP bm = DefaultBitmap();
    // Bitmap, surface and visible region describe the same pixels and have to be changed together,
    // as RestoreDC does too.
    dc->s.bitmap = bm;
    dc->surface = GdiGet<BitmapObj>(bm, GdiKind::Bitmap)->surface;
    dc->visible = Rgn(Rc{0, 0, 1, 1});
    return AddGdi(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    // The mark is cleared only if it names this DC, so a bitmap held by another DC keeps its
    // owner.
    if (auto* bm = GdiGet<BitmapObj>(dc->s.bitmap, GdiKind::Bitmap); bm && bm->selectedIn == hdc) bm->selectedIn = 0;
    // Saved levels can refer to other bitmaps than the current one, and these must be released as
    // well.
    for (const DcState& st : dc->saved)
        if (auto* bm = GdiGet<BitmapObj>(st.bitmap, GdiKind::Bitmap); bm && bm->selectedIn == hdc) bm->selectedIn = 0;
    GdiTable().Remove(hdc);
    return TRUE;
}

int SaveDC(HDC hdc) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    // Levels count from 1, so the returned number can be handed straight to RestoreDC.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the newest level: with three saved, -1 means 3 and -3 means
    // 1. Zero becomes n + 0 only in name; it stays 0 and fails the range test.
    int level = saved < 0 ? n + saved + 1 : saved;
    if (level < 1 || level > n) return FALSE;
    HBITMAP before = dc->s.bitmap;
    dc->s = dc->saved[size_t(level - 1)];
    // The restored level and those above it are used up: restoring level 2 of 3 leaves one.
    dc->saved.resize(size_t(level - 1));
    // A different bitmap came back with the state, so ownership moves from the old one to it, and
    // the surface and visible region follow.
    if (dc->type == DcObj::kMemory && dc->s.bitmap != before) {
        if (auto* bm = GdiGet<BitmapObj>(before, GdiKind::Bitmap); bm && bm->selectedIn == hdc) bm->selectedIn = 0;
        if (auto* bm = GdiGet<BitmapObj>(dc->s.bitmap, GdiKind::Bitmap)) {
            if (!bm->stock) bm->selectedIn = hdc;
            dc->surface = bm->surface;
            dc->visible = Rgn(Rc{0, 0, bm->surface->width, bm->surface->height});
        }
    }
    ClipChanged(*dc);
    return TRUE;
}

// An unknown or null DC is answered as the screen. Only a DC from CreateSurfaceDC, marked as page,
// reports its own surface size and a printer technology.
int GetDeviceCaps(HDC hdc, int index) {
    DcObj* dc = GetDc(hdc);
    int dpi = dc ? dc->dpi : kScreenDpi;
    bool page = dc && dc->page;
    int w = page && dc->surface ? dc->surface->width : kScreenWidth;
    int h = page && dc->surface ? dc->surface->height : kScreenHeight;
    switch (index) {
    case DRIVERVERSION:
        return 0x030A;
    case TECHNOLOGY:
        return page ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
        // Pixels become millimetres at 25.4 to the inch: 960 pixels at 96 dpi give 254.
        return static_cast<int>(std::lround(w * 25.4 / dpi));
    case VERTSIZE:
        return static_cast<int>(std::lround(h * 25.4 / dpi));
    case HORZRES:
        return w;
    case VERTRES:
        return h;
    case BITSPIXEL:
        return dc && IsMonoDc(*dc) ? 1 : 32;
    case PLANES:
        return 1;
    case NUMBRUSHES:
        return -1;
    case NUMPENS:
        return -1;
    case NUMMARKERS:
        return 0;
    case NUMFONTS:
        return 0;
    case NUMCOLORS:
        return dc && IsMonoDc(*dc) ? 2 : -1;
    case PDEVICESIZE:
        return 0;
    case CURVECAPS:
        return 0xFF;
    case LINECAPS:
        return 0xFE;
    case POLYGONALCAPS:
        return 0xFF;
    case TEXTCAPS:
        return 0x7807;
    case CLIPCAPS:
        return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
               RC_STRETCHDIB | (page ? RC_BANDING : 0);
    case ASPECTX:
        return 10;
    case ASPECTY:
        return 10;
    case ASPECTXY:
        return 14;
    case LOGPIXELSX:
        return dpi;
    case LOGPIXELSY:
        return dpi;
    case SIZEPALETTE:
        return 0;
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

// Without a DC a colour set answers CLR_INVALID.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return SetField(hdc, &DcState::textColor, color & 0xFFFFFF, true, 0x80000000);
}
COLORREF GetTextColor(HDC hdc) { return GetField(hdc, &DcState::textColor); }

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return SetField(hdc, &DcState::bkColor, color & 0xFFFFFF, true, 0x80000000);
}
COLORREF GetBkColor(HDC hdc) { return GetField(hdc, &DcState::bkColor); }

int SetBkMode(HDC hdc, int mode) {
    // Any other mode returns 0 and leaves the current one in force.
    return SetField(hdc, &DcState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE);
}
int GetBkMode(HDC hdc) { return GetField(hdc, &DcState::bkMode); }

int SetROP2(HDC hdc, int rop) {
    DcObj* dc = GetDc(hdc);
    if (!dc || rop < R2_BLACK || rop > R2_WHITE) return 0;
    int old = dc->s.rop2;
    dc->s.rop2 = rop;
    Record(*dc, "SetROP2(" + std::to_string(rop) + ")");
    return old;
}
int GetROP2(HDC hdc) { return GetField(hdc, &DcState::rop2); }

int SetPolyFillMode(HDC hdc, int mode) {
    return SetField(hdc, &DcState::polyFill, mode, mode == ALTERNATE || mode == WINDING);
}
int GetPolyFillMode(HDC hdc) { return GetField(hdc, &DcState::polyFill); }

int SetStretchBltMode(HDC hdc, int mode) {
    return SetField(hdc, &DcState::stretchMode, mode, mode >= BLACKONWHITE && mode <= COLORONCOLOR);
}
int GetStretchBltMode(HDC hdc) { return GetField(hdc, &DcState::stretchMode); }

UINT SetTextAlign(HDC hdc, UINT align) { return SetField(hdc, &DcState::textAlign, align, true); }
UINT GetTextAlign(HDC hdc) { return GetField(hdc, &DcState::textAlign); }

// BrushPixel subtracts this origin from surface coordinates, so it is not scaled by the mapping
// mode.
DWORD SetBrushOrg(HDC hdc, int x, int y) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0;
    DWORD old = PackPoint(dc->s.brushOrgX, dc->s.brushOrgY);
    dc->s.brushOrgX = x;
    dc->s.brushOrgY = y;
    return old;
}
DWORD GetBrushOrg(HDC hdc) { return GetPair(hdc, &DcState::brushOrgX, &DcState::brushOrgY); }

// Only the extents are replaced; window and viewport origins carry over into the new mode.
int SetMapMode(HDC hdc, int mode) {
    DcObj* dc = GetDc(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    int old = dc->s.mapMode;
    DcState& s = dc->s;
    s.mapMode = mode;
    int perInch = 0;
    switch (mode) {
    case MM_TEXT:
        s.wex = s.wey = s.vex = s.vey = 1;
        break;
    case MM_LOMETRIC:
        perInch = 254;
        break;
    case MM_HIMETRIC:
        perInch = 2540;
        break;
    case MM_LOENGLISH:
        perInch = 100;
        break;
    case MM_HIENGLISH:
        perInch = 1000;
        break;
    case MM_TWIPS:
        perInch = 1440;
        break;
    case MM_ISOTROPIC:
        // Windows starts isotropic mode from the metric scale.
        if (old != MM_ANISOTROPIC) {
            // Coming from anisotropic mode the caller's extents are kept, and only evened out by
            // Isotropic.
            s.wex = s.wey = 254;
            s.vex = dc->dpi;
            s.vey = -dc->dpi;
        }
        Isotropic(s);
        break;
    // Anisotropic mode starts with the extents of the mode before it.
    default:
        break;
    }
    if (perInch) {
        // One inch of logical units spans dpi pixels: in MM_LOMETRIC 254 units cover 96 pixels at
        // 96 dpi. The negative y extent makes logical y grow upwards.
        s.wex = s.wey = perInch;
        s.vex = dc->dpi;
        s.vey = -dc->dpi;
    }
    return old;
}
int GetMapMode(HDC hdc) { return GetField(hdc, &DcState::mapMode); }

DWORD SetWindowOrg(HDC hdc, int x, int y) { return SetOrigin(hdc, &DcState::wox, &DcState::woy, x, y, "SetWindowOrg"); }
DWORD GetWindowOrg(HDC hdc) { return GetPair(hdc, &DcState::wox, &DcState::woy); }
// Passes the sum through SetWindowOrg, so the recording shows a SetWindowOrg call with the
// absolute origin.
DWORD OffsetWindowOrg(HDC hdc, int x, int y) {
    DcObj* dc = GetDc(hdc);
    return dc ? SetWindowOrg(hdc, dc->s.wox + x, dc->s.woy + y) : 0;
}

DWORD SetViewportOrg(HDC hdc, int x, int y) {
    return SetOrigin(hdc, &DcState::vox, &DcState::voy, x, y, "SetViewportOrg");
}
DWORD GetViewportOrg(HDC hdc) { return GetPair(hdc, &DcState::vox, &DcState::voy); }
DWORD OffsetViewportOrg(HDC hdc, int x, int y) {
    DcObj* dc = GetDc(hdc);
    return dc ? SetViewportOrg(hdc, dc->s.vox + x, dc->s.voy + y) : 0;
}

DWORD SetWindowExt(HDC hdc, int x, int y) { return SetExtent(hdc, &DcState::wex, &DcState::wey, x, y); }
DWORD GetWindowExt(HDC hdc) { return GetPair(hdc, &DcState::wex, &DcState::wey); }

DWORD SetViewportExt(HDC hdc, int x, int y) { return SetExtent(hdc, &DcState::vex, &DcState::vey, x, y); }
DWORD GetViewportExt(HDC hdc) { return GetPair(hdc, &DcState::vex, &DcState::vey); }

BOOL LPtoDP(HDC hdc, POINT* pts, int count) { return MapPoints(hdc, pts, count, ToDevice); }

BOOL DPtoLP(HDC hdc, POINT* pts, int count) { return MapPoints(hdc, pts, count, ToLogical); }

DWORD GetDCOrg(HDC hdc) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0;
    int x = dc->originX, y = dc->originY;
    // A window DC's origin is a place within the top-level window's surface, so the climb past
    // WS_CHILD windows finds the window whose screen position must be added.
    if (dc->hwnd) {
        // Screen coordinates: the window's surface lies at its window origin.
        RECT wr;
        HWND top = dc->hwnd;
        while (GetWindowLong(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
        GetWindowRect(top, &wr);
        x += wr.left;
        y += wr.top;
    }
    return PackPoint(x, y);
}

}  // extern "C"

namespace win::detail {
// Hands out the same surface that ScreenSurface keeps, for code that cannot reach the unnamed
// namespace.
std::shared_ptr<Surface> ScreenSurfaceForDesktop() { return ScreenSurface(); }
}  // namespace win::detail
