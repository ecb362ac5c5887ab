// The screen resolution that layout conversions need: pixels per logical inch,
// read from the screen's device context on first use of the module.
#pragma once

#include <cstdint>

struct ScreenResolution {
    int16_t dpiX = 0;  // LOGPIXELSX, 0 until read
    int16_t dpiY = 0;  // LOGPIXELSY
};

// Fills the record from a display context of the screen.
void ReadScreenDpi();
// The module's record (empty until ReadScreenDpi ran).
const ScreenResolution& ScreenDpi();
