// BMP files made in memory for tests that load pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "win/gdi.h"

namespace kvtest {

// A 24-bit bottom-up BMP file of width x height whose pixel (x, y), counted
// from the top left, is colour(x, y).
std::vector<uint8_t> BmpFile(int width, int height, const std::function<COLORREF(int x, int y)>& colour);

}  // namespace kvtest
