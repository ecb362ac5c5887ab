// The grid library's cursors and bitmaps, drawn as pictures in code and
// registered as the library's resources under the names the grid loads.
#pragma once

#include "win/windef.h"

namespace kvgrid {

inline constexpr const char* kGridCursorName = "KVGridCur";
inline constexpr const char* kNoDropCursorName = "NoDropCur";
inline constexpr const char* kMoveCursorName = "MoveCur";
inline constexpr const char* kMultiMoveCursorName = "MultiMoveCur";
inline constexpr const char* kColResizeCursorName = "ColResizeCur";
inline constexpr const char* kRowResizeCursorName = "RowResizeCur";
inline constexpr const char* kCurrRowBitmapName = "CurrRow";
inline constexpr const char* kPenBitmapName = "PenBitmap";

void RegisterGridPictures(HINSTANCE module);

}  // namespace kvgrid
