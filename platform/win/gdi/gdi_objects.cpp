// The GDI object table: pens, brushes, palettes, stock objects, system colours,
// selecting objects into DCs and deleting them.
#include <cstring>

#include "gdi_internal.h"

namespace win::detail {

// Keeps pens, brushes, fonts, palettes, bitmaps, regions, icons and DCs in one handle table, and
// hands out, selects and deletes them by handle. The Create functions build an object, fill it in
// and pass it to AddGdi; later calls look the handle up again and check its kind before using it.
// Stock objects and system colour brushes are made on first need by EnsureStock and carry a flag
// that keeps them out of deletion and out of the counts. SelectObject and DeleteObject work as a
// pair: what a DC's current state holds cannot be removed. Call recordings hang on DCs, and
// through a map on windows.
HandleTable<GdiObject>& GdiTable() {
    static HandleTable<GdiObject> table;
    return table;
}

HGDIOBJ AddGdi(std::unique_ptr<GdiObject> obj) { return GdiTable().Add(std::move(obj)); }

namespace {

// Windows 3.1's default colour scheme.
COLORREF g_sysColors[COLOR_COUNT] = {RGB(192, 192, 192), RGB(192, 192, 192), RGB(0, 0, 128),     RGB(255, 255, 255),
                                     RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
                                     RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
                                     RGB(255, 255, 255), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
                                     RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(0, 0, 0),
                                     RGB(255, 255, 255)};

// Filled by EnsureStock and indexed by the stock constants; a slot that it does not fill stays 0,
// and StockObject then returns 0 for it.
HGDIOBJ g_stock[17] = {};
// One brush per system colour, even where two colours are equal, so that SetSysColors can change
// one without touching another.
HBRUSH g_sysBrush[COLOR_COUNT] = {};

// The flag makes DeleteObject report success without removing the object, and keeps it out of
// GdiObjectCount and LiveBitmapCount.
HGDIOBJ MakeStock(std::unique_ptr<GdiObject> obj) {
    obj->stock = true;
    return AddGdi(std::move(obj));
}

HGDIOBJ StockBrush(int style, COLORREF color) {
    auto b = std::make_unique<BrushObj>();
    b->style = style;
    b->color = color;
    return MakeStock(std::move(b));
}

HGDIOBJ StockPen(int style, COLORREF color) {
    auto p = std::make_unique<PenObj>();
    p->style = style;
    p->color = color;
    return MakeStock(std::move(p));
}

// A face name longer than LF_FACESIZE - 1 characters is cut, and the copy is still terminated.
HGDIOBJ StockFont(int height, int weight, BYTE pitch, const char* face) {
    auto f = std::make_unique<FontObj>();
    f->lf.lfHeight = static_cast<int16_t>(height);
    f->lf.lfWeight = static_cast<int16_t>(weight);
    f->lf.lfPitchAndFamily = pitch;
    std::snprintf(f->lf.lfFaceName, LF_FACESIZE, "%s", face);
    return MakeStock(std::move(f));
}

}  // namespace

// Runs its body once: the white brush is the first slot filled and doubles as the mark that the
// work is done. Functions that hand out stock handles or system brushes call this first, so no
// start-up call is needed.
void EnsureStock() {
    if (g_stock[WHITE_BRUSH]) return;
    g_stock[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
    g_stock[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
    g_stock[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
    g_stock[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
    g_stock[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_BRUSH] = StockBrush(BS_NULL, 0);
    g_stock[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
    g_stock[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_PEN] = StockPen(PS_NULL, 0);
    // Cell heights as Windows 3.1 gave them at 96 pixels per inch.
    g_stock[OEM_FIXED_FONT] = StockFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
    g_stock[ANSI_FIXED_FONT] = StockFont(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
    g_stock[ANSI_VAR_FONT] = StockFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    g_stock[SYSTEM_FONT] = StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    g_stock[DEVICE_DEFAULT_FONT] = StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    g_stock[SYSTEM_FIXED_FONT] = StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
    auto pal = std::make_unique<PaletteObj>();
    pal->entries.resize(20);
    g_stock[DEFAULT_PALETTE] = MakeStock(std::move(pal));
    // The brushes take the colours as they stand now. SetSysColors calls EnsureStock before it
    // changes a colour, so the brushes exist by then and are updated along with the table.
    for (int i = 0; i < COLOR_COUNT; ++i) g_sysBrush[i] = StockBrush(BS_SOLID, g_sysColors[i]);
}

HGDIOBJ StockObject(int index) {
    EnsureStock();
    if (index < 0 || index > SYSTEM_FIXED_FONT) return 0;
    return g_stock[index];
}

// Gives the object itself instead of its handle, so that SetSysColors can recolour it in place;
// null for an index out of range.
BrushObj* SysColorBrushObj(int index) {
    EnsureStock();
    if (index < 0 || index >= COLOR_COUNT) return nullptr;
    return GdiGet<BrushObj>(g_sysBrush[index], GdiKind::Brush);
}

void Record(DcObj& dc, const std::string& line) {
    if (dc.record) dc.record->push_back(line);
}

// A negative count means that the text ends at its NUL; otherwise exactly count bytes are taken.
// Null text gives an empty pair of quotes. Quotes inside the text are not escaped.
std::string Quote(const char* text, int count) {
    std::string out = "\"";
    if (text) out.append(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
    return out + "\"";
}

namespace {

// The lists are shared pointers because a window's entry and the DCs attached to it append to and
// read the same list.
std::map<HWND, std::shared_ptr<std::vector<std::string>>>& WindowRecords() {
    static std::map<HWND, std::shared_ptr<std::vector<std::string>>> records;
    return records;
}

const char* KindName(GdiKind k) {
    switch (k) {
    case GdiKind::Pen:
        return "pen";
    case GdiKind::Brush:
        return "brush";
    case GdiKind::Font:
        return "font";
    case GdiKind::Bitmap:
        return "bitmap";
    case GdiKind::Region:
        return "region";
    case GdiKind::Palette:
        return "palette";
    case GdiKind::Dc:
        return "dc";
    case GdiKind::Icon:
        return "icon";
    }
    return "?";
}

}  // namespace

// Looks the window up at the moment of the call, so a DC attached before RecordWindow was turned
// on does not record for it. For a window without a recording this also drops whatever list the DC
// had before.
void AttachWindowRecording(DcObj& dc) {
    auto it = WindowRecords().find(dc.hwnd);
    dc.record = it == WindowRecords().end() ? nullptr : it->second;
}

void ForgetWindowRecording(HWND hwnd) { WindowRecords().erase(hwnd); }

}  // namespace win::detail

using namespace win::detail;

// Keeps the overlap of the old and new areas at the top left and gives the rest the fill value.
// Going from 4x4 to 6x2 keeps columns 0 to 3 of rows 0 and 1, and fills columns 4 and 5.
void win::Surface::Resize(int w, int h, uint32_t fill) {
    std::vector<uint32_t> next(size_t(w) * size_t(h), fill);
    for (int y = 0; y < std::min(h, height); ++y)
        for (int x = 0; x < std::min(w, width); ++x) next[size_t(y) * size_t(w) + size_t(x)] = At(x, y);
    // The size changes only after the copy, because At() reads the old pixels by the old
    // dimensions.
    width = w;
    height = h;
    pixels = std::move(next);
}

namespace win {

// Always starts with a new, empty list. A DC that was recording for its window leaves the shared
// list, which keeps the lines it already has.
void StartRecording(HDC hdc) {
    if (DcObj* dc = GetDc(hdc)) dc->record = std::make_shared<std::vector<std::string>>();
}

std::vector<std::string> StopRecording(HDC hdc) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !dc->record) return {};
    // Copied instead of moved out, since the list may be shared with the window's entry and with
    // other DCs.
    std::vector<std::string> out = *dc->record;
    dc->record.reset();
    return out;
}

// Turning on a recording that already runs keeps its lines. Turning it off drops the map's entry,
// but a DC that is already attached still holds its list and goes on appending to it.
void RecordWindow(HWND hwnd, bool on) {
    if (on) {
        auto& rec = WindowRecords()[hwnd];
        if (!rec) rec = std::make_shared<std::vector<std::string>>();
    } else {
        WindowRecords().erase(hwnd);
    }
}

std::vector<std::string> WindowRecording(HWND hwnd) {
    auto it = WindowRecords().find(hwnd);
    return it == WindowRecords().end() ? std::vector<std::string>{} : *it->second;
}

void ClearWindowRecording(HWND hwnd) {
    auto it = WindowRecords().find(hwnd);
    // Emptied in place, not replaced, so that attached DCs keep writing to the list that
    // WindowRecording reads.
    if (it != WindowRecords().end()) it->second->clear();
}

// Counts whatever is in the table apart from stock objects, so live DCs and icons are included. A
// number that grows over repeated work points to handles that are not being deleted.
int GdiObjectCount() {
    int n = 0;
    GdiTable().ForEach([&](uint16_t, GdiObject* obj) {
        if (!obj->stock) ++n;
    });
    return n;
}

int LiveBitmapCount() {
    int n = 0;
    GdiTable().ForEach([&](uint16_t, GdiObject* obj) {
        if (!obj->stock && obj->kind == GdiKind::Bitmap) ++n;
    });
    return n;
}

}  // namespace win

extern "C" {

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

// Needs no EnsureStock, as the colour table is initialised statically; only the brushes are made
// late.
COLORREF GetSysColor(int index) { return index >= 0 && index < COLOR_COUNT ? g_sysColors[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
    EnsureStock();
    return index >= 0 && index < COLOR_COUNT ? g_sysBrush[index] : 0;
}

// Changes the brush objects in place, so handles from GetSysColorBrush stay valid and paint in the
// new colour. Indexes out of range are skipped and the remaining pairs still apply. The messages
// go out after the whole loop, so a window that answers by reading colours sees the full new set.
void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    EnsureStock();
    for (int i = 0; i < count; ++i) {
        int k = indexes[i];
        if (k < 0 || k >= COLOR_COUNT) continue;
        g_sysColors[k] = colors[i] & 0xFFFFFF;
        if (BrushObj* b = SysColorBrushObj(k)) b->color = g_sysColors[k];
    }
    // Every top-level window hears of the change, as in Windows.
    HWND desk = GetDesktopWindow();
    for (HWND w = GetWindow(desk, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        SendMessage(w, WM_SYSCOLORCHANGE, 0, 0);
        InvalidateRect(w, nullptr, TRUE);
    }
}

// Bad arguments are corrected, not refused: an unknown style becomes solid and a width below 1
// becomes 1. A dashed pen of width 3 turns into a solid pen of width 3. The mask drops the top
// byte of the COLORREF and leaves the three colour bytes.
HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
    auto p = std::make_unique<PenObj>();
    p->style = style;
    p->width = width < 1 ? 1 : width;
    // Styled pens are one pixel wide, as on Windows 3.1 displays.
    if (p->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) p->style = PS_SOLID;
    p->color = color & 0xFFFFFF;
    return AddGdi(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : 0;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<BrushObj>();
    b->color = color & 0xFFFFFF;
    return AddGdi(std::move(b));
}

// Unlike CreatePen, this refuses an unknown style and returns 0.
HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    auto b = std::make_unique<BrushObj>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    return AddGdi(std::move(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    BitmapObj* bm = GdiGet<BitmapObj>(bitmap, GdiKind::Bitmap);
    if (!bm || !bm->surface || bm->surface->width < 1 || bm->surface->height < 1) return 0;
    auto b = std::make_unique<BrushObj>();
    b->style = BS_PATTERN;
    b->monoPattern = bm->bitsPixel == 1;
    // The handle is kept only as a value that GetObject can report; the pixels come from the copy
    // below.
    b->patternBitmap = bitmap;
    // The brush keeps its own copy of the top-left 8x8 pixels, so the bitmap
    // may be deleted once the brush exists.
    b->pattern.resize(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b->pattern[size_t(y * 8 + x)] = bm->surface->At(x % bm->surface->width, y % bm->surface->height);
    return AddGdi(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return 0;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
        // Returns the shared stock brush instead of a new one; DeleteObject accepts it and leaves
        // it in place, so callers can treat it like their own.
        return static_cast<HBRUSH>(StockObject(NULL_BRUSH));
    case BS_HATCHED:
        return CreateHatchBrush(lb->lbHatch, lb->lbColor);
    case BS_PATTERN:
        // For this style lbHatch carries a bitmap handle, not a hatch number.
        return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
    default:
        return 0;
    }
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp) return 0;
    auto p = std::make_unique<PaletteObj>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return AddGdi(std::move(p));
}

// The DC's palette starts as 0, so the first call reports the default palette, giving the caller a
// handle it can select back later. Palettes go through here only, as SelectObject returns 0 for
// them.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !GdiGet<PaletteObj>(pal, GdiKind::Palette)) return 0;
    HPALETTE old = dc->s.palette ? dc->s.palette : static_cast<HPALETTE>(StockObject(DEFAULT_PALETTE));
    dc->s.palette = pal;
    return old;
}

UINT RealizePalette(HDC) { return 0; }

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
    PaletteObj* p = GdiGet<PaletteObj>(pal, GdiKind::Palette);
    if (!p) return 0;
    // Without a buffer the result is the palette's full size, whatever start and count say.
    if (!out) return static_cast<UINT>(p->entries.size());
    UINT n = 0;
    for (UINT i = start; i < p->entries.size() && n < count; ++i) out[n++] = p->entries[i];
    return n;
}

// Takes the colour to the pixel the DC would write and back again, so a monochrome DC answers with
// black or white. 0xFFFFFFFF marks a bad DC, as no real colour has the top byte set.
COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0xFFFFFFFF;
    return win::ColorFromPixel(DcPixel(*dc, color));
}

// Stores the handle in the DC's state and returns the one it replaces, which callers select back
// before they delete their own object. A refusal returns 0 and leaves the DC as it was.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    DcObj* dc = GetDc(hdc);
    GdiObject* o = GdiTable().Get(obj);
    if (!dc || !o) return 0;
    HGDIOBJ old = 0;
    switch (o->kind) {
    case GdiKind::Pen:
        old = dc->s.pen;
        dc->s.pen = obj;
        break;
    case GdiKind::Brush:
        old = dc->s.brush;
        dc->s.brush = obj;
        break;
    case GdiKind::Font:
        old = dc->s.font;
        dc->s.font = obj;
        break;
    case GdiKind::Bitmap: {
        if (dc->type != DcObj::kMemory) return 0;
        auto* bm = static_cast<BitmapObj*>(o);
        if (bm->selectedIn && bm->selectedIn != hdc) return 0;  // a bitmap lives in one DC at a time
        old = dc->s.bitmap;
        // The old bitmap is released before the new one is marked. When the same bitmap is
        // selected again both are one object, and the other order would leave it marked as free
        // while still in use.
        if (auto* prev = GdiGet<BitmapObj>(old, GdiKind::Bitmap); prev && prev->selectedIn == hdc) prev->selectedIn = 0;
        // A stock bitmap is not marked, so several DCs may hold it at once.
        if (!bm->stock) bm->selectedIn = hdc;
        dc->s.bitmap = obj;
        dc->surface = bm->surface;
        // The drawable area follows the new bitmap's size, and the cached clip rectangles were
        // worked out for the old surface, so they must be marked stale.
        dc->visible = Rgn(Rc{0, 0, bm->surface->width, bm->surface->height});
        ClipChanged(*dc);
        break;
    }
    case GdiKind::Region: {
        Record(*dc, "SelectObject(region)");
        // A region is copied into the clip and not held, so the result is the kind of clip area,
        // not a previous handle.
        return static_cast<HGDIOBJ>(SelectClipRgn(hdc, obj));
    }
    default:
        return 0;
    }
    Record(*dc, std::string("SelectObject(") + KindName(o->kind) + ")");
    return old;
}

// Refuses DCs, which have their own ways of being freed, and objects in use. Bitmaps know their DC
// through selectedIn; pens, brushes, fonts and palettes have no such link, so the table is
// searched for a DC holding them. Regions need no check, because the clip is a copy.
BOOL DeleteObject(HGDIOBJ obj) {
    GdiObject* o = GdiTable().Get(obj);
    if (!o || o->kind == GdiKind::Dc) return FALSE;
    if (o->stock) return TRUE;
    if (o->kind == GdiKind::Bitmap && static_cast<BitmapObj*>(o)->selectedIn) return FALSE;
    // An object still selected into a DC stays; Windows refused the deletion too.
    bool inUse = false;
    GdiTable().ForEach([&](uint16_t, GdiObject* other) {
        if (other->kind != GdiKind::Dc) return;
        const DcState& s = static_cast<DcObj*>(other)->s;
        if (s.pen == obj || s.brush == obj || s.font == obj || s.palette == obj) inUse = true;
    });
    if (inUse) return FALSE;
    GdiTable().Remove(obj);
    return TRUE;
}

int GetObjectType(HGDIOBJ obj) {
    GdiObject* o = GdiTable().Get(obj);
    if (!o) return 0;
    switch (o->kind) {
    case GdiKind::Pen:
        return OBJ_PEN;
    case GdiKind::Brush:
        return OBJ_BRUSH;
    case GdiKind::Font:
        return OBJ_FONT;
    case GdiKind::Bitmap:
        return OBJ_BITMAP;
    case GdiKind::Region:
        return OBJ_REGION;
    case GdiKind::Palette:
        return OBJ_PAL;
    case GdiKind::Dc:
        return OBJ_DC;
    case GdiKind::Icon:
        return 0;
    }
    return 0;
}

// Without a buffer the result is the size needed; with one, at most size bytes are copied and the
// number copied is returned, so a short buffer gets the front part of the structure.
int GetObject(HGDIOBJ obj, int size, void* out) {
    GdiObject* o = GdiTable().Get(obj);
    if (!o) return 0;
    auto copy = [&](const auto& value) {
        int n = static_cast<int>(sizeof(value));
        if (!out) return n;
        if (size < n) n = size;
        std::memcpy(out, &value, static_cast<size_t>(n));
        return n;
    };
    switch (o->kind) {
    case GdiKind::Pen: {
        auto* p = static_cast<PenObj*>(o);
        LOGPEN lp{static_cast<UINT>(p->style), {static_cast<int16_t>(p->width), 0}, p->color};
        return copy(lp);
    }
    case GdiKind::Brush: {
        auto* b = static_cast<BrushObj*>(o);
        LOGBRUSH lb{static_cast<UINT>(b->style), b->color,
                    static_cast<int16_t>(b->style == BS_PATTERN ? b->patternBitmap : b->hatch)};
        return copy(lb);
    }
    case GdiKind::Font:
        return copy(static_cast<FontObj*>(o)->lf);
    case GdiKind::Bitmap: {
        auto* bm = static_cast<BitmapObj*>(o);
        BITMAP b{};
        b.bmWidth = static_cast<int16_t>(bm->surface->width);
        b.bmHeight = static_cast<int16_t>(bm->surface->height);
        b.bmPlanes = 1;
        b.bmBitsPixel = static_cast<BYTE>(bm->bitsPixel);
        // Monochrome rows are rounded up to whole 16-bit words: a width of 17 gives (17 + 15) / 16
        // * 2 = 4 bytes. Other bitmaps count 4 bytes a pixel, so 68.
        b.bmWidthBytes =
            static_cast<int16_t>(bm->bitsPixel == 1 ? (bm->surface->width + 15) / 16 * 2 : bm->surface->width * 4);
        return copy(b);
    }
    case GdiKind::Palette: {
        // A palette reports only its number of entries, as a WORD; the entries themselves come
        // from GetPaletteEntries.
        WORD n = static_cast<WORD>(static_cast<PaletteObj*>(o)->entries.size());
        return copy(n);
    }
    default:
        return 0;
    }
}

// No realized state is kept on the object here, so the result only tells whether the handle
// exists.
BOOL UnrealizeObject(HGDIOBJ obj) { return GdiTable().Get(obj) != nullptr; }

}  // extern "C"
