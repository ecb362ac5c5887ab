// Caption boxes from the stock bitmaps: the system-menu bitmap holds a
// window's box and an MDI child's box side by side, each button has a
// pressed picture of its own.
#include "caption_bitmaps.h"

#include "win/kernel.h"
#include "win/user.h"

namespace win::detail {

namespace {

// CaptionBitmap indexes g_parts with the enum's value and no check, so a new part needs a larger
// count.
constexpr int kParts = 8;

// The bitmaps stay owned by this cache and are handed out again on later calls, so callers must
// not delete them. An entry of 0 means not found yet.
HBITMAP g_parts[kParts] = {};

WORD StockId(CaptionPart part) {
    switch (part) {
    case CaptionPart::kSysMenu:
    case CaptionPart::kChildSysMenu:
        // Both menu boxes share one stock bitmap; CaptionBitmap then cuts out the half it needs.
        return OBM_CLOSE;
    case CaptionPart::kMinimize:
        return OBM_REDUCE;
    case CaptionPart::kMaximize:
        return OBM_ZOOM;
    case CaptionPart::kRestore:
        return OBM_RESTORE;
    case CaptionPart::kMinimizePressed:
        return OBM_REDUCED;
    case CaptionPart::kMaximizePressed:
        return OBM_ZOOMD;
    case CaptionPart::kRestorePressed:
        return OBM_RESTORED;
    }
    return 0;
}

// One half of the system-menu bitmap as a bitmap of its own.
HBITMAP Half(HBITMAP both, bool right) {
    BITMAP bm{};
    // Below a width of 2 a half would have no columns. An odd width drops the last one: 37 gives w
    // = 18.
    if (!GetObject(both, sizeof bm, &bm) || bm.bmWidth < 2) return 0;
    int w = bm.bmWidth / 2;
    HDC screen = GetDC(0);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HBITMAP half = CreateCompatibleBitmap(screen, w, bm.bmHeight);
    HGDIOBJ oldFrom = SelectObject(from, both), oldTo = SelectObject(to, half);
    BitBlt(to, 0, 0, w, bm.bmHeight, from, right ? w : 0, 0, SRCCOPY);
    // Both bitmaps must leave their DCs before these are deleted, and the caller deletes the
    // source bitmap next.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(0, screen);
    return half;
}

}  // namespace

HBITMAP CaptionBitmap(CaptionPart part) {
    int i = static_cast<int>(part);
    if (g_parts[i]) return g_parts[i];
    // Only a bitmap found is kept, so that stock bitmaps registered later are used.
    HBITMAP stock = LoadBitmap(0, MAKEINTRESOURCE(StockId(part)));
    if (!stock) return 0;
    if (part == CaptionPart::kSysMenu || part == CaptionPart::kChildSysMenu) {
        HBITMAP half = Half(stock, part == CaptionPart::kChildSysMenu);
        // Half copied the pixels, so the whole bitmap can go. If the copy failed, 0 is stored and
        // the next call tries again.
        DeleteObject(stock);
        stock = half;
    }
    g_parts[i] = stock;
    return stock;
}

HBITMAP CaptionBitmapOrBlank(CaptionPart part) {
    if (HBITMAP b = CaptionBitmap(part)) return b;
    // Made once and kept outside g_parts, so a stock bitmap found later takes its place.
    static HBITMAP blank = 0;
    if (!blank) {
        int size = GetSystemMetrics(SM_CXSIZE);
        HDC screen = GetDC(0);
        HDC mem = CreateCompatibleDC(screen);
        blank = CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = SelectObject(mem, blank);
        RECT all{0, 0, static_cast<int16_t>(size), static_cast<int16_t>(size)};
        FillRect(mem, &all, GetSysColorBrush(COLOR_BTNFACE));
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(0, screen);
    }
    return blank;
}

void DrawCaptionPart(HDC hdc, const RECT& box, CaptionPart part) {
    HBITMAP bitmap = CaptionBitmap(part);
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) {
        // Without a picture the box is still painted, in the button colour, so nothing old shows
        // through.
        FillRect(hdc, &box, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    int w = box.right - box.left, h = box.bottom - box.top;
    // A picture of the box's exact size is copied pixel for pixel; any other is scaled to fill the
    // box.
    if (bm.bmWidth == w && bm.bmHeight == h)
        BitBlt(hdc, box.left, box.top, w, h, mem, 0, 0, SRCCOPY);
    else
        StretchBlt(hdc, box.left, box.top, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

}  // namespace win::detail
