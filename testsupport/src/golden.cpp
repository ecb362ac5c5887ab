// Pictures compared with golden PNG files.
#include "kvtest/golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kvtest {

::testing::AssertionResult SamePicture(const win::Surface& actual, const win::Surface& expected) {
    // The loops below use the size of actual for both pictures, so unequal sizes must be turned
    // away before a pixel is read.
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << ", expected "
                                             << expected.width << "x" << expected.height;
    int differ = 0, firstX = -1, firstY = -1;
    // Rows are scanned from the top and each from the left. !differ++ holds just for the first
    // mismatch, which fixes the reported position while the count goes on.
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (actual.At(x, y) != expected.At(x, y) && !differ++) firstX = x, firstY = y;
    if (!differ) return ::testing::AssertionSuccess();
    // A separate stream keeps std::hex away from the decimal count and coordinates.
    std::ostringstream hex;
    hex << std::hex << actual.At(firstX, firstY) << " instead of " << expected.At(firstX, firstY);
    return ::testing::AssertionFailure() << differ << " pixels differ, the first at (" << firstX << "," << firstY
                                         << "): " << hex.str();
}

::testing::AssertionResult MatchesGolden(const win::Surface& picture, const std::string& golden) {
    // A value such as "1" rewrites the golden file instead of comparing; unset, empty or starting
    // with '0' means compare.
    if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update && *update && *update != '0') {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        if (!win::SavePng(picture, golden)) return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
    }
    win::Surface expected;
    // Only the stem is kept, so the file lands in the current directory: "golden/menu.png" gives
    // "menu.actual.png".
    std::string actual = std::filesystem::path(golden).stem().string() + ".actual.png";
    if (!win::ReadPng(golden, &expected)) {
        win::SavePng(picture, actual);
        return ::testing::AssertionFailure() << "no golden picture " << golden << " (taken: " << actual << ")";
    }
    ::testing::AssertionResult same = SamePicture(picture, expected);
    if (same) return same;
    win::SavePng(picture, actual);
    return ::testing::AssertionFailure() << golden << ": " << same.message() << " (taken: " << actual << ")";
}

win::Surface Crop(const win::Surface& from, int x, int y, int width, int height) {
    win::Surface out(width, height, 0);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            int sx = x + i, sy = y + j;
            // Target pixels whose source lies outside the picture keep the fill value 0. With x =
            // -2 the first two columns stay 0 and column 2 takes source column 0.
            if (sx >= 0 && sy >= 0 && sx < from.width && sy < from.height) out.At(i, j) = from.At(sx, sy);
        }
    return out;
}

}  // namespace kvtest
