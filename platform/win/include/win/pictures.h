// Cursors, icons and bitmaps drawn in source: a text picture, one string per
// row and one character per pixel, turned into the .CUR, .ICO or BMP data that
// RegisterResource takes, so that a library's resources need no binary files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "win/windef.h"

namespace win {

// What a character of a picture stands for: a colour, the screen left as it
// is (transparent), or the screen inverted (cursors and icons only).
struct PictureColour {
    char key;
    COLORREF colour;
    enum Kind : uint8_t { kColour, kTransparent, kInverted } kind = kColour;
};

// The palette of cursor pictures: '#' black, '.' white, ' ' transparent,
// '~' the screen inverted.
WINAPI_EXPORT std::span<const PictureColour> CursorPalette();
// The sixteen VGA colours: '#' black, 'r' 'g' 'y' 'b' 'm' 'c' dark red, green,
// yellow, blue, magenta, cyan, '+' light grey, '-' dark grey, 'R' 'G' 'Y' 'B'
// 'M' 'C' their bright forms, '.' white; ' ' transparent.
WINAPI_EXPORT std::span<const PictureColour> VgaPalette();

// A monochrome .CUR image (one 1-bit entry with its AND mask and hot spot).
// Characters outside the palette read as transparent; rows shorter than the
// first are padded the same way.
WINAPI_EXPORT std::vector<uint8_t> CursorFromPicture(std::span<const char* const> rows, int hotX, int hotY,
                                                     std::span<const PictureColour> palette = CursorPalette());
// A colour .ICO image (32-bit pixels with an AND mask).
WINAPI_EXPORT std::vector<uint8_t> IconFromPicture(std::span<const char* const> rows,
                                                   std::span<const PictureColour> palette = VgaPalette());
// An 8-bit BMP file image whose colour table is the palette's colours in
// order; transparent and unknown characters take the first colour.
WINAPI_EXPORT std::vector<uint8_t> BitmapFromPicture(std::span<const char* const> rows,
                                                     std::span<const PictureColour> palette = VgaPalette());

// Make the data and register it as a resource of `module` (RT_CURSOR, RT_ICON,
// RT_BITMAP); the data is kept for the life of the process.
WINAPI_EXPORT void RegisterCursorPicture(HINSTANCE module, LPCSTR name, std::span<const char* const> rows, int hotX,
                                         int hotY, std::span<const PictureColour> palette = CursorPalette());
WINAPI_EXPORT void RegisterIconPicture(HINSTANCE module, LPCSTR name, std::span<const char* const> rows,
                                       std::span<const PictureColour> palette = VgaPalette());
WINAPI_EXPORT void RegisterBitmapPicture(HINSTANCE module, LPCSTR name, std::span<const char* const> rows,
                                         std::span<const PictureColour> palette = VgaPalette());

}  // namespace win
