// The colour swatch "KVPrsClr": 48 colour cells in 6 rows of 8, picked with
// the mouse or the arrow keys, set with message 1224 and read with 1225. The
// colour table (and the last cell, which shows the colour set last) is shared
// by every swatch; each swatch keeps its own cell rectangles.
#pragma once

#include <array>
#include <cstdint>

#include "kv/export.h"
#include "win/windef.h"

inline constexpr char kPrsSwatchClassName[] = "KVPrsClr";
inline constexpr UINT kPrsSwatchSetColor = 1224;  // lParam: the COLORREF
inline constexpr UINT kPrsSwatchGetColor = 1225;  // lParam: COLORREF* to fill
inline constexpr int kPrsSwatchRows = 6;
inline constexpr int kPrsSwatchColumns = 8;
inline constexpr int kPrsSwatchCells = kPrsSwatchRows * kPrsSwatchColumns;
inline constexpr int16_t kPrsSwatchMargin = 2;

// The shared table's colour of a cell (row-major), as it is now.
COLORREF PrsSwatchColor(int row, int column);
// The swatch's selected cell and the rectangle of a cell in its client area
// (false for a window that is no swatch).
bool PrsSwatchSelection(HWND swatch, int* row, int* column);
bool PrsSwatchCellRect(HWND swatch, int row, int column, RECT* rect);

// The class, registered when the library loads and unregistered when it
// unloads. Registration fails when a global class of the name exists.
bool PrsRegisterSwatchClass(HINSTANCE instance);
void PrsUnregisterSwatchClass(HINSTANCE instance);
// The table back to its first colours (the last cell white again).
void PrsResetSwatchTable();

extern "C" KV_EXPORT LRESULT PRSCLRWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
