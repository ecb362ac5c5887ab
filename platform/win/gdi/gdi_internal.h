// GDI objects and device contexts as the GDI files and the window manager
// share them: the object table, the DC state, clipping in surface pixels, and
// the hooks through which the window manager makes DCs for windows.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handle_table.h"
#include "rect_region.h"
#include "win/gdi.h"
#include "win/user.h"

namespace win::detail {

struct FontFace;  // a realized font (gdi_font.cpp)

// The fixed screen: its size in pixels and its resolution.
constexpr int kScreenWidth = 1024, kScreenHeight = 768, kScreenDpi = 96;

enum class GdiKind { Pen, Brush, Font, Bitmap, Region, Palette, Dc, Icon };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiKind kind;
    bool stock = false;
};

struct PenObj : GdiObject {
    PenObj() : GdiObject(GdiKind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BitmapObj : GdiObject {
    BitmapObj() : GdiObject(GdiKind::Bitmap) {}
    std::shared_ptr<Surface> surface;
    int bitsPixel = 32;  // 1: monochrome, pixels only black or white
    HDC selectedIn = 0;
};

struct BrushObj : GdiObject {
    BrushObj() : GdiObject(GdiKind::Brush) {}
    int style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: the 8x8 pattern copied at creation, with its kind.
    std::vector<uint32_t> pattern;
    bool monoPattern = false;
    HBITMAP patternBitmap = 0;
};

struct FontObj : GdiObject {
    FontObj() : GdiObject(GdiKind::Font) {}
    LOGFONT lf{};
};

struct RegionObj : GdiObject {
    RegionObj() : GdiObject(GdiKind::Region) {}
    Rgn rgn;
};

struct PaletteObj : GdiObject {
    PaletteObj() : GdiObject(GdiKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// An icon or a cursor: colour image, AND mask (true: transparent), hot spot.
struct IconObj : GdiObject {
    IconObj() : GdiObject(GdiKind::Icon) {}
    Surface image;
    std::vector<bool> mask;
    int hotX = 0, hotY = 0;
    bool cursor = false;
    std::string name;  // "IDC_WAIT" for the stock ones
};

// One row of pixels [x0, x1) at y, in device coordinates.
struct Span {
    int y, x0, x1;
};
// A polygon's interior: the pixels whose centres are inside, by the fill
// mode (ALTERNATE, WINDING); what Polygon fills and CreatePolygonRgn holds.
std::vector<Span> PolygonSpans(const std::vector<std::pair<int, int>>& pts, int mode);

// The attributes that SaveDC keeps.
struct DcState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    HPALETTE palette = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = 0;
    int charExtra = 0;
    int mapMode = MM_TEXT;
    int wox = 0, woy = 0, wex = 1, wey = 1;
    int vox = 0, voy = 0, vex = 1, vey = 1;
    int curX = 0, curY = 0;
    int brushOrgX = 0, brushOrgY = 0;
    bool hasClip = false;
    Rgn clip;  // device coordinates
};

struct DcObj : GdiObject {
    DcObj() : GdiObject(GdiKind::Dc) {}
    enum Type { kMemory, kDevice } type = kDevice;
    std::shared_ptr<Surface> surface;
    int originX = 0, originY = 0;  // device (0,0) on the surface
    Rgn visible;                   // device coordinates
    HWND hwnd = 0;
    bool windowDc = false;  // GetWindowDC: origin at the window, not the client
    bool ownDc = false;     // CS_OWNDC: kept with the window
    int dpi = 96;
    bool page = false;  // a DC over a given surface: a printed page
    DcState s;
    std::vector<DcState> saved;
    std::shared_ptr<std::vector<std::string>> record;
    // A printed page that keeps its text as text as well (the PDF writer):
    // each run of text with its device box, colour and font.
    std::function<void(const Rc& box, COLORREF color, const std::string& text, const LOGFONT& lf)> textSink;
    // Filled by Clip(): the drawable area in surface pixels.
    std::vector<Rc> clipRects;
    bool clipDirty = true;
};

HandleTable<GdiObject>& GdiTable();
template <class T>
T* GdiGet(HGDIOBJ h, GdiKind kind) {
    GdiObject* obj = GdiTable().Get(h);
    return obj && obj->kind == kind ? static_cast<T*>(obj) : nullptr;
}
inline DcObj* GetDc(HDC h) { return GdiGet<DcObj>(h, GdiKind::Dc); }
HGDIOBJ AddGdi(std::unique_ptr<GdiObject> obj);

// The area a DC may draw on, in surface pixels (visible ∩ clip ∩ surface).
const std::vector<Rc>& Clip(DcObj& dc);
inline void ClipChanged(DcObj& dc) { dc.clipDirty = true; }
bool IsMonoDc(const DcObj& dc);
// Logical to device coordinates (and the extent of a length).
void ToDevice(const DcObj& dc, int& x, int& y);
void ToLogical(const DcObj& dc, int& x, int& y);
int ScaleX(const DcObj& dc, int v);
int ScaleY(const DcObj& dc, int v);
Rc DeviceRect(const DcObj& dc, int l, int t, int r, int b);  // normalised

// Raster operations on 0x00RRGGBB values.
uint32_t Rop2(int rop, uint32_t pen, uint32_t dst);
uint32_t Rop3(uint8_t index, uint32_t pat, uint32_t src, uint32_t dst);
uint32_t MonoOf(uint32_t pixel);  // nearest of black and white
// The colour a DC writes for `c` (monochrome DCs keep black and white only).
uint32_t DcPixel(const DcObj& dc, COLORREF c);
// The brush's pixel at surface point (x, y); false where a hatched brush leaves
// the background alone (transparent mode) or for a null brush.
bool BrushPixel(const DcObj& dc, const BrushObj& brush, int x, int y, uint32_t* out);
// Fills device rectangle `rc` through the clip with the brush and ROP3 index.
void FillDeviceRect(DcObj& dc, const Rc& rc, const BrushObj* brush, uint8_t rop3);
// Draws one pixel at device point with the pen colour and ROP2, through the clip.
void PlotDevice(DcObj& dc, int x, int y, uint32_t color, int rop2);

// Recording of calls: appends when the DC records.
void Record(DcObj& dc, const std::string& line);
std::string Quote(const char* text, int count);
// Turns on the window's recording for a DC made for it.
void AttachWindowRecording(DcObj& dc);
void ForgetWindowRecording(HWND hwnd);

// Device DCs for the window manager. `visible` is in device coordinates.
HDC NewDeviceDc(std::shared_ptr<Surface> surface, int originX, int originY, Rgn visible, HWND hwnd, bool windowDc);
void ResetDeviceDc(HDC hdc, std::shared_ptr<Surface> surface, int originX, int originY, Rgn visible);
void FreeDeviceDc(HDC hdc);
// Resets a DC's attributes to their defaults (GetDC of a window without CS_OWNDC).
void ResetDcState(DcObj& dc);

// The screen's own surface, what GetDC(0) draws on.
std::shared_ptr<Surface> ScreenSurfaceForDesktop();

// Stock objects and system colours.
void EnsureStock();
HGDIOBJ StockObject(int index);
BrushObj* SysColorBrushObj(int index);

// Fonts.
std::shared_ptr<FontFace> RealizeFont(const DcObj& dc);
void ReleaseFonts();

// Icons and cursors.
HICON StockCursor(WORD id);
HICON StockIcon(WORD id);
HICON IconFromResource(const void* data, size_t size, bool cursor);

}  // namespace win::detail
