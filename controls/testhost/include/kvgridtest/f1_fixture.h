// The first picture fixture of the grid, shared by the headless tests and the
// program that shows it on an X display: six rows with the end known (new row
// 7); a name whose first text is one pixel too wide for its cell, a
// right-aligned number, a check box, a two-state button "No,Yes" and a push
// button; the current cell (2, 1); the default style.
#pragma once

#include "kvgridtest/recording_host.h"

namespace kvgridtest {

inline constexpr int kF1Width = 420, kF1Height = 200;
inline constexpr const char* kF1LongName = "Alexandrina";

// Makes the grid as a child of `parent` at (x, y) and defines it; `host`
// must outlive the grid. Returns the grid, 0 when it could not be made.
HWND MakeF1(HWND parent, int x, int y, RecordingHost& host);

// F1 with display formats: the amounts in "12,2,[,],$" and a sixth column
// "Due" of dates in "%d/%m/%Y" (one stored date that does not read, one
// empty), wider by that column.
inline constexpr int kF1FormatsWidth = 490;
inline constexpr const char* kF1AmountFormat = "12,2,[,],$";
inline constexpr const char* kF1DueFormat = "%d/%m/%Y";
HWND MakeF1WithFormats(HWND parent, int x, int y, RecordingHost& host);
// The width given to the name column: its long text's extent plus 4.
int16_t F1NameWidth();

}  // namespace kvgridtest
