// The graphics device interface of the window system: device contexts over
// 32-bit surfaces (windows, memory bitmaps, given pages), pens, brushes, fonts,
// regions, raster operations and mapping modes with the pixels Windows 3.1
// drew; BMP and PNG files; and the recording of the calls made on a DC.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/windef.h"

// ---------------------------------------------------------------- constants
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
              HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11,
              ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15,
              SYSTEM_FIXED_FONT = 16;

constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5, R2_NOT = 6,
              R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
              R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;

constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA,
                MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;

constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6;
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_INDEXED = 4,
              BS_DIBPATTERN = 5;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr int ALTERNATE = 1, WINDING = 2;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3;
constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
              MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
               TA_BASELINE = 24;
constexpr UINT ETO_GRAYED = 0x0001, ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;
constexpr UINT DT_TOP = 0x0000, DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002, DT_VCENTER = 0x0004,
               DT_BOTTOM = 0x0008, DT_WORDBREAK = 0x0010, DT_SINGLELINE = 0x0020, DT_EXPANDTABS = 0x0040,
               DT_TABSTOP = 0x0080, DT_NOCLIP = 0x0100, DT_EXTERNALLEADING = 0x0200, DT_CALCRECT = 0x0400,
               DT_NOPREFIX = 0x0800, DT_INTERNAL = 0x1000;
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;

constexpr int DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12,
              PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMMARKERS = 20, NUMFONTS = 22, NUMCOLORS = 24,
              PDEVICESIZE = 26, CURVECAPS = 28, LINECAPS = 30, POLYGONALCAPS = 32, TEXTCAPS = 34, CLIPCAPS = 36,
              RASTERCAPS = 38, ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44, LOGPIXELSX = 88, LOGPIXELSY = 90,
              SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108;
constexpr int DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 0x0001, RC_BANDING = 0x0002, RC_SCALING = 0x0004, RC_BITMAP64 = 0x0008,
              RC_GDI20_OUTPUT = 0x0010, RC_DI_BITMAP = 0x0080, RC_PALETTE = 0x0100, RC_DIBTODEV = 0x0200,
              RC_BIGFONT = 0x0400, RC_STRETCHBLT = 0x0800, RC_FLOODFILL = 0x1000, RC_STRETCHDIB = 0x2000;

constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
              COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
              COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
              COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
              COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
              COLOR_COUNT = 21;

constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
              FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0, OUT_STRING_PRECIS = 1, OUT_CHARACTER_PRECIS = 2, OUT_STROKE_PRECIS = 3,
               OUT_TT_PRECIS = 4, OUT_DEVICE_PRECIS = 5, OUT_RASTER_PRECIS = 6, OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0, CLIP_CHARACTER_PRECIS = 1, CLIP_STROKE_PRECIS = 2;
constexpr BYTE DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2;
constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
               FF_DECORATIVE = 0x50;
// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable pitch, as in Windows.
constexpr BYTE TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04, TMPF_DEVICE = 0x08;
constexpr int RASTER_FONTTYPE = 0x0001, DEVICE_FONTTYPE = 0x0002, TRUETYPE_FONTTYPE = 0x0004;
constexpr int LF_FACESIZE = 32;

constexpr DWORD BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2;
constexpr DWORD CBM_INIT = 4;
constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;
// The system's bitmaps for LoadBitmap(0, MAKEINTRESOURCE(OBM_...)): caption
// buttons (18 x 18; D pressed), scroll arrows (17 x 17; D pressed, I inactive),
// the system-menu boxes (OBM_CLOSE, 36 x 18: application, then document
// window) and the combo box's arrow.
constexpr WORD OBM_CLOSE = 32754, OBM_UPARROW = 32753, OBM_DNARROW = 32752, OBM_RGARROW = 32751, OBM_LFARROW = 32750,
               OBM_REDUCE = 32749, OBM_ZOOM = 32748, OBM_RESTORE = 32747, OBM_REDUCED = 32746, OBM_ZOOMD = 32745,
               OBM_RESTORED = 32744, OBM_UPARROWD = 32743, OBM_DNARROWD = 32742, OBM_RGARROWD = 32741,
               OBM_LFARROWD = 32740, OBM_COMBO = 32738, OBM_UPARROWI = 32737, OBM_DNARROWI = 32736,
               OBM_RGARROWI = 32735, OBM_LFARROWI = 32734;
constexpr int OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8;

// ---------------------------------------------------------------- records
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;  // HS_* for BS_HATCHED; the HBITMAP for BS_PATTERN
};

struct LOGFONT {
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONT) == 50);

struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};

struct BITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

// What the font enumerator offers: the LOGFONT it passes is the first member
// of one of these, with the face's full name and its style's name.
constexpr int LF_FULLFACESIZE = 64;
struct ENUMLOGFONT {
    LOGFONT elfLogFont;
    char elfFullName[LF_FULLFACESIZE];
    char elfStyle[LF_FACESIZE];
};

// Called once per face (family null) or once per style of the face, and for a
// raster face once per size; 0 stops the enumeration.
using FONTENUMPROC = int (*)(const LOGFONT*, const TEXTMETRIC*, int type, LPARAM);

// ---------------------------------------------------------------- calls
extern "C" {
// Device contexts.
WINAPI_EXPORT HDC CreateCompatibleDC(HDC hdc);
WINAPI_EXPORT BOOL DeleteDC(HDC hdc);
WINAPI_EXPORT int SaveDC(HDC hdc);
WINAPI_EXPORT BOOL RestoreDC(HDC hdc, int saved);  // saved < 0: relative to the latest
WINAPI_EXPORT int GetDeviceCaps(HDC hdc, int index);
WINAPI_EXPORT HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);  // for a region: the region kind
WINAPI_EXPORT BOOL DeleteObject(HGDIOBJ obj);
WINAPI_EXPORT HGDIOBJ GetStockObject(int index);
WINAPI_EXPORT int GetObject(HGDIOBJ obj, int size, void* out);
WINAPI_EXPORT int GetObjectType(HGDIOBJ obj);
WINAPI_EXPORT BOOL UnrealizeObject(HGDIOBJ obj);
WINAPI_EXPORT COLORREF GetSysColor(int index);
WINAPI_EXPORT void SetSysColors(int count, const int* indexes, const COLORREF* colors);
WINAPI_EXPORT HBRUSH GetSysColorBrush(int index);

// Attributes.
WINAPI_EXPORT COLORREF SetTextColor(HDC hdc, COLORREF color);
WINAPI_EXPORT COLORREF GetTextColor(HDC hdc);
WINAPI_EXPORT COLORREF SetBkColor(HDC hdc, COLORREF color);
WINAPI_EXPORT COLORREF GetBkColor(HDC hdc);
WINAPI_EXPORT int SetBkMode(HDC hdc, int mode);
WINAPI_EXPORT int GetBkMode(HDC hdc);
WINAPI_EXPORT int SetROP2(HDC hdc, int rop);
WINAPI_EXPORT int GetROP2(HDC hdc);
WINAPI_EXPORT int SetPolyFillMode(HDC hdc, int mode);
WINAPI_EXPORT int GetPolyFillMode(HDC hdc);
WINAPI_EXPORT int SetStretchBltMode(HDC hdc, int mode);
WINAPI_EXPORT int GetStretchBltMode(HDC hdc);
WINAPI_EXPORT UINT SetTextAlign(HDC hdc, UINT align);
WINAPI_EXPORT UINT GetTextAlign(HDC hdc);
WINAPI_EXPORT DWORD SetBrushOrg(HDC hdc, int x, int y);
WINAPI_EXPORT DWORD GetBrushOrg(HDC hdc);
WINAPI_EXPORT COLORREF GetNearestColor(HDC hdc, COLORREF color);

// Coordinates. The DWORD results hold x in the low word and y in the high word.
WINAPI_EXPORT int SetMapMode(HDC hdc, int mode);
WINAPI_EXPORT int GetMapMode(HDC hdc);
WINAPI_EXPORT DWORD SetWindowOrg(HDC hdc, int x, int y);
WINAPI_EXPORT DWORD GetWindowOrg(HDC hdc);
WINAPI_EXPORT DWORD SetWindowExt(HDC hdc, int x, int y);
WINAPI_EXPORT DWORD GetWindowExt(HDC hdc);
WINAPI_EXPORT DWORD SetViewportOrg(HDC hdc, int x, int y);
WINAPI_EXPORT DWORD GetViewportOrg(HDC hdc);
WINAPI_EXPORT DWORD SetViewportExt(HDC hdc, int x, int y);
WINAPI_EXPORT DWORD GetViewportExt(HDC hdc);
WINAPI_EXPORT DWORD OffsetWindowOrg(HDC hdc, int x, int y);
WINAPI_EXPORT DWORD OffsetViewportOrg(HDC hdc, int x, int y);
WINAPI_EXPORT BOOL LPtoDP(HDC hdc, POINT* pts, int count);
WINAPI_EXPORT BOOL DPtoLP(HDC hdc, POINT* pts, int count);
WINAPI_EXPORT DWORD GetDCOrg(HDC hdc);

// Pens and brushes.
WINAPI_EXPORT HPEN CreatePen(int style, int width, COLORREF color);
WINAPI_EXPORT HPEN CreatePenIndirect(const LOGPEN* lp);
WINAPI_EXPORT HBRUSH CreateSolidBrush(COLORREF color);
WINAPI_EXPORT HBRUSH CreateHatchBrush(int hatch, COLORREF color);
WINAPI_EXPORT HBRUSH CreatePatternBrush(HBITMAP bitmap);
WINAPI_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);

// Drawing.
WINAPI_EXPORT DWORD MoveTo(HDC hdc, int x, int y);
WINAPI_EXPORT DWORD GetCurrentPosition(HDC hdc);
WINAPI_EXPORT BOOL LineTo(HDC hdc, int x, int y);
WINAPI_EXPORT BOOL Polyline(HDC hdc, const POINT* pts, int count);
WINAPI_EXPORT BOOL Polygon(HDC hdc, const POINT* pts, int count);
WINAPI_EXPORT BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int ew, int eh);
WINAPI_EXPORT BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
WINAPI_EXPORT COLORREF GetPixel(HDC hdc, int x, int y);
WINAPI_EXPORT int FillRect(HDC hdc, const RECT* rc, HBRUSH brush);
WINAPI_EXPORT int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush);
WINAPI_EXPORT void InvertRect(HDC hdc, const RECT* rc);
WINAPI_EXPORT void DrawFocusRect(HDC hdc, const RECT* rc);
WINAPI_EXPORT BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop);
WINAPI_EXPORT BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, DWORD rop);
WINAPI_EXPORT BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int sx, int sy, int scx, int scy,
                              DWORD rop);

// Regions and clipping.
WINAPI_EXPORT HRGN CreateRectRgn(int left, int top, int right, int bottom);
WINAPI_EXPORT HRGN CreateRectRgnIndirect(const RECT* rc);
WINAPI_EXPORT void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
WINAPI_EXPORT int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
WINAPI_EXPORT int OffsetRgn(HRGN rgn, int dx, int dy);
WINAPI_EXPORT int GetRgnBox(HRGN rgn, RECT* rc);
WINAPI_EXPORT BOOL PtInRegion(HRGN rgn, int x, int y);
WINAPI_EXPORT BOOL RectInRegion(HRGN rgn, const RECT* rc);
WINAPI_EXPORT BOOL EqualRgn(HRGN a, HRGN b);
// The pixels Polygon fills with the same points and fill mode (ALTERNATE or
// WINDING); 0 for fewer than two points or another mode.
WINAPI_EXPORT HRGN CreatePolygonRgn(const POINT* pts, int count, int mode);
WINAPI_EXPORT BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
WINAPI_EXPORT BOOL PaintRgn(HDC hdc, HRGN rgn);
WINAPI_EXPORT BOOL InvertRgn(HDC hdc, HRGN rgn);
WINAPI_EXPORT BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h);
WINAPI_EXPORT int SelectClipRgn(HDC hdc, HRGN rgn);
WINAPI_EXPORT int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
WINAPI_EXPORT int OffsetClipRgn(HDC hdc, int dx, int dy);
WINAPI_EXPORT int GetClipBox(HDC hdc, RECT* rc);
WINAPI_EXPORT BOOL PtVisible(HDC hdc, int x, int y);
WINAPI_EXPORT BOOL RectVisible(HDC hdc, const RECT* rc);

// Bitmaps.
WINAPI_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits);
WINAPI_EXPORT HBITMAP CreateBitmapIndirect(const BITMAP* bm);
WINAPI_EXPORT HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
WINAPI_EXPORT HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                     const BITMAPINFO* info, UINT usage);
WINAPI_EXPORT int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
WINAPI_EXPORT int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                            UINT usage);
WINAPI_EXPORT LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
WINAPI_EXPORT DWORD GetBitmapDimension(HBITMAP bitmap);
// Instance 0 with an OBM_ number gives a new copy of that system bitmap.
WINAPI_EXPORT HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

// Palettes: the surfaces hold true colours, so a palette only keeps its entries.
WINAPI_EXPORT HPALETTE CreatePalette(const LOGPALETTE* lp);
WINAPI_EXPORT HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL background);
WINAPI_EXPORT UINT RealizePalette(HDC hdc);
WINAPI_EXPORT UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);

// Fonts and text.
WINAPI_EXPORT HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                               BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                               BYTE quality, BYTE pitchAndFamily, LPCSTR face);
WINAPI_EXPORT HFONT CreateFontIndirect(const LOGFONT* lf);
WINAPI_EXPORT BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
WINAPI_EXPORT BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count,
                              const int16_t* dx);
WINAPI_EXPORT int DrawText(HDC hdc, LPCSTR text, int count, RECT* rc, UINT format);
WINAPI_EXPORT DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);
WINAPI_EXPORT BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size);
WINAPI_EXPORT DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabs, const int16_t* stops);
WINAPI_EXPORT LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabs, const int16_t* stops,
                                 int origin);
WINAPI_EXPORT BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
WINAPI_EXPORT int GetTextFace(HDC hdc, int size, LPSTR face);
WINAPI_EXPORT BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int16_t* widths);
WINAPI_EXPORT int SetTextCharacterExtra(HDC hdc, int extra);
WINAPI_EXPORT int GetTextCharacterExtra(HDC hdc);
// The faces are Windows' own (drawn with the metric-compatible families) and
// then every scalable family that fontconfig knows, by its Windows name.
WINAPI_EXPORT int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lParam);
WINAPI_EXPORT BOOL GrayString(HDC hdc, HBRUSH brush, void* proc, LPARAM data, int count, int x, int y, int cx, int cy);
}

// ---------------------------------------------------------------- surfaces, files and recording
namespace win {
// Pixels are 0x00RRGGBB, rows top to bottom.
struct WINAPI_EXPORT Surface {
    Surface() = default;
    Surface(int w, int h, uint32_t fill = 0xFFFFFF) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint32_t& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    void Resize(int w, int h, uint32_t fill = 0xFFFFFF);
};
constexpr uint32_t PixelFromColor(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF ColorFromPixel(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// A DC that draws on `surface` (a page to print, a picture to test) with the
// given resolution in pixels per inch; DeleteDC releases it.
WINAPI_EXPORT HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, int dpi = 96);
// The surface a bitmap draws on, or null.
WINAPI_EXPORT std::shared_ptr<Surface> BitmapSurface(HBITMAP bitmap);
// A copy of what a window shows (its whole window rectangle), empty when the
// window is unknown or hidden.
WINAPI_EXPORT Surface CaptureWindow(HWND hwnd);
// The DC's own surface and where its origin lies on it (device coordinates).
WINAPI_EXPORT std::shared_ptr<Surface> DcSurface(HDC hdc, POINT* origin = nullptr);

// PNG files (8-bit RGB). Both return false on any failure.
WINAPI_EXPORT bool SavePng(const Surface& surface, const std::string& path);
WINAPI_EXPORT bool ReadPng(const std::string& path, Surface* out);
WINAPI_EXPORT bool SaveWindowPng(HWND hwnd, const std::string& path);
// BMP files and images: 1, 4, 8, 24 and 32 bits, uncompressed or RLE. Read
// gives a bitmap (0 on failure); Write stores 24-bit or, for a monochrome
// bitmap, 1-bit pixels.
WINAPI_EXPORT HBITMAP ReadBmpFile(const std::string& path);
WINAPI_EXPORT HBITMAP ReadBmpImage(const void* data, size_t size);
WINAPI_EXPORT bool WriteBmpFile(HBITMAP bitmap, const std::string& path);
WINAPI_EXPORT bool DecodeBmp(const void* data, size_t size, Surface* out, int* bitsPixel = nullptr);

// Recording: while on, each drawing call made on `hdc` (or on any DC of
// `hwnd` for the window form) appends one line, e.g. "Rectangle(0,0,10,10)",
// "TextOut(2,1,\"abc\")", "SelectObject(pen)".
WINAPI_EXPORT void StartRecording(HDC hdc);
WINAPI_EXPORT std::vector<std::string> StopRecording(HDC hdc);
WINAPI_EXPORT void RecordWindow(HWND hwnd, bool on);
WINAPI_EXPORT std::vector<std::string> WindowRecording(HWND hwnd);
WINAPI_EXPORT void ClearWindowRecording(HWND hwnd);

// The file that a LOGFONT face maps to (for tests and diagnostics).
WINAPI_EXPORT std::string FontFileFor(const LOGFONT& lf);
// The number of live GDI objects (pens, brushes, fonts, bitmaps, regions, DCs).
WINAPI_EXPORT int GdiObjectCount();
// The number of live bitmaps (stock ones left out).
WINAPI_EXPORT int LiveBitmapCount();
}  // namespace win
