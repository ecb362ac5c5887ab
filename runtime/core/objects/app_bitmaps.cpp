// KVMAKEBITMAPHANDLE and KVPAINTICON: bitmaps from BMP file images, and a
// bitmap with its caption painted into a caller's child window.
#include <algorithm>
#include <cstring>

#include "kvlib/trace.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// The 14-byte BMP file header comes before the BITMAPINFOHEADER. The offset of the pixel bits sits
// at byte 10 of it, so a file needs at least 14 + 40 = 54 bytes before its headers can be read.
constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpBitsOffsetField = 10;
constexpr LONG kBmpReadChunk = 16384;
constexpr int16_t kPaintIconMinWidth = 60;
constexpr COLORREF kPaintIconGrey = 0xC0C0C0;
constexpr COLORREF kPaintIconDarkGrey = 0x828282;
// Negative, so CreateFont takes it as the height of the characters and not of the whole cell.
constexpr int kCaptionHeight = -9;
constexpr const char kCaptionFace[] = "Arial";
constexpr int16_t kPaintFailed = -1;

// A bitmap of the screen from the image; `size` 0 when it is not known.
HBITMAP BitmapFromImage(const uint8_t* image, size_t size) {
    // A file read here is checked against its length; an image in memory is
    // the caller's.
    if (size && size < kBmpFileHeaderSize + sizeof(BITMAPINFOHEADER)) return 0;
    uint32_t bitsOffset = 0;
    // Copied rather than read through a pointer, since byte 10 of an image need not be aligned for
    // a 32-bit value.
    std::memcpy(&bitsOffset, image + kBmpBitsOffsetField, sizeof bitsOffset);
    if (size && bitsOffset >= size) return 0;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image + kBmpFileHeaderSize);
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateDIBitmap(screen, header, CBM_INIT, image + bitsOffset,
                                    reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    return bitmap;
}

}  // namespace

// An image in memory wins over a file, and a non-empty path wins over `fileHandle`. Failures give
// 0, exceptions included.
KV_EXPORT uint16_t KVMAKEBITMAPHANDLE(int16_t fileHandle, const char* path, const void* image) try {
    if (image) return BitmapFromImage(static_cast<const uint8_t*>(image), 0);
    bool ownFile = path && path[0];
    HFILE file = ownFile ? _lopen(path, OF_READ) : fileHandle;
    if (file == HFILE_ERROR) return 0;
    // Closes a file opened here from `path`; a handle passed in stays open for its owner.
    auto closeOwn = [&] {
        if (ownFile) _lclose(file);
    };
    // Seeking to the end yields the length. The test for zero or less catches an empty file as
    // well as a failed seek.
    LONG size = _llseek(file, 0, 2);
    if (size <= 0) {
        closeOwn();
        return 0;
    }
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
    auto* bytes = memory ? static_cast<uint8_t*>(GlobalLock(memory)) : nullptr;
    if (!bytes || _llseek(file, 0, 0) != 0) {
        if (memory) GlobalFree(memory);
        closeOwn();
        return 0;
    }
    // 40000 bytes arrive as 16384, 16384 and 7232. A short read ends the loop, and only a complete
    // image, `read == size`, becomes a bitmap.
    LONG read = 0;
    for (;;) {
        LONG chunk = std::min(kBmpReadChunk, size - read);
        if (chunk <= 0) break;
        long got = _hread(file, bytes + read, chunk);
        if (got > 0) read += static_cast<LONG>(got);
        if (got < kBmpReadChunk) break;
    }
    closeOwn();
    HBITMAP bitmap = read == size ? BitmapFromImage(bytes, static_cast<size_t>(size)) : 0;
    GlobalUnlock(memory);
    GlobalFree(memory);
    return bitmap;
} catch (...) {
    return 0;
}

// The signs of the sizes choose the drawing: a positive `height` paints the bitmap unscaled with
// the caption to its right, otherwise it is stretched over the window under the caption. A
// negative `width` greys the caption.
KV_EXPORT int16_t KVPAINTICON(uint16_t window, uint16_t bitmap, int16_t width, int16_t height,
                              const char* caption) try {
    HWND parent = IsWindow(window) ? GetParent(window) : 0;
    if (!parent) return kPaintFailed;
    RECT rc{};
    GetWindowRect(window, &rc);
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its parent's,
    // hence the mapping.
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    MapWindowPoints(0, parent, corners, 2);
    // The minimum applies only to the window's own width: a 40-wide window becomes 60 when `width`
    // is 0 or negative, while a `width` of 25 stays 25.
    int w = std::max<int>(corners[1].x - corners[0].x, kPaintIconMinWidth);
    if (width > 0) w = width;
    int h = corners[1].y - corners[0].y;
    if (height > 0) h = height;
    MoveWindow(window, corners[0].x, corners[0].y, w, h, TRUE);

    HDC dc = GetDC(window);
    if (!dc) return kPaintFailed;
    int oldMode = SetMapMode(dc, MM_TEXT);
    HBRUSH grey = CreateSolidBrush(kPaintIconGrey);
    BITMAP info{};
    HDC memory = 0;
    HGDIOBJ oldBitmap = 0;
    if (bitmap && GetObjectType(bitmap) == OBJ_BITMAP && GetObject(bitmap, sizeof info, &info)) {
        memory = CreateCompatibleDC(dc);
        if (memory) oldBitmap = SelectObject(memory, bitmap);
    }
    int16_t result = kPaintFailed;
    if (memory) {
        RECT area{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
        if (height <= 0) {
            StretchBlt(dc, 0, 0, w, h, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        } else {
            RECT rest{info.bmWidth, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
            FillRect(dc, &rest, grey);
            BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
            // With a 32-wide bitmap in a 120-wide window, the caption is centred between 32 and
            // 120.
            area.left = info.bmWidth;
        }
        if (caption && caption[0]) {
            HFONT font = CreateFont(kCaptionHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, kCaptionFace);
            HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
            COLORREF oldText = GetTextColor(dc);
            if (width < 0) SetTextColor(dc, kPaintIconDarkGrey);
            COLORREF oldBack = SetBkColor(dc, kPaintIconGrey);
            DrawText(dc, caption, -1, &area, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
            SetBkColor(dc, oldBack);
            SetTextColor(dc, oldText);
            // The old font goes back first, because a font still selected must not be deleted. The
            // stock fallback is never deleted.
            SelectObject(dc, oldFont);
            if (font) DeleteObject(font);
        }
        // Frees the caller's bitmap from this context so that it can be selected elsewhere.
        SelectObject(memory, oldBitmap);
        DeleteDC(memory);
        result = 0;
    }
    SetMapMode(dc, oldMode);
    ReleaseDC(window, dc);
    DeleteObject(grey);
    return result;
} catch (...) {
    return kPaintFailed;
}
