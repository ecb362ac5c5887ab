// The stock bitmaps that frames draw their caption boxes with, and that an
// MDI frame's menu bar shows for a maximized child.
#pragma once

#include "win/gdi.h"

namespace win::detail {

enum class CaptionPart {
    kSysMenu,       // a window's system-menu box
    kChildSysMenu,  // an MDI child's (the shorter bar)
    kMinimize,
    kMaximize,
    kRestore,
    kMinimizePressed,
    kMaximizePressed,
    kRestorePressed,
};

// The part's bitmap, owned by the window system; 0 while the stock bitmap
// it comes from is missing.
HBITMAP CaptionBitmap(CaptionPart part);
// The same, or while it is missing a blank button face of the caption
// boxes' size (for a menu bar, which needs a bitmap).
HBITMAP CaptionBitmapOrBlank(CaptionPart part);
// Draws the part into `box`, scaled to it; a blank button face where no
// bitmap exists.
void DrawCaptionPart(HDC hdc, const RECT& box, CaptionPart part);

}  // namespace win::detail
