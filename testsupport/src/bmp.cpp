// BMP files made in memory.
#include "kvtest/bmp.h"

#include <cstring>

namespace kvtest {

// Builds a complete 24-bit BMP file in memory: headers of 14 and 40 bytes, then the pixels, each
// colour asked from the callback with y counted from the top.
std::vector<uint8_t> BmpFile(int width, int height, const std::function<COLORREF(int x, int y)>& colour) {
    // Rows are padded to a multiple of four bytes: width 3 needs 9 and takes 12.
    const int stride = (width * 3 + 3) / 4 * 4;
    const DWORD bits = static_cast<DWORD>(stride * height);
    BITMAPFILEHEADER file{0x4D42, 54 + bits, 0, 0, 54};
    BITMAPINFOHEADER info{40, width, height, 1, 24, 0, bits, 0, 0, 0, 0};
    std::vector<uint8_t> bytes(54 + bits, 0);
    std::memcpy(bytes.data(), &file, sizeof file);
    std::memcpy(bytes.data() + 14, &info, sizeof info);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            // A positive height stores the bottom row first, so y = 0 lands last.
            uint8_t* p = bytes.data() + 54 + static_cast<size_t>(height - 1 - y) * stride + x * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return bytes;
}

}  // namespace kvtest
