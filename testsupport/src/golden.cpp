// Pictures compared with golden PNG files.
#include "kvtest/golden.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kvtest {

::testing::AssertionResult MatchesGolden(const win::Surface& picture, const std::string& golden) {
    if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update && *update && *update != '0') {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        if (!win::SavePng(picture, golden)) return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
    }
    win::Surface expected;
    std::string actual = std::filesystem::path(golden).stem().string() + ".actual.png";
    if (!win::ReadPng(golden, &expected)) {
        win::SavePng(picture, actual);
        return ::testing::AssertionFailure() << "no golden picture " << golden << " (taken: " << actual << ")";
    }
    if (expected.width != picture.width || expected.height != picture.height) {
        win::SavePng(picture, actual);
        return ::testing::AssertionFailure() << "size " << picture.width << "x" << picture.height << ", golden "
                                             << expected.width << "x" << expected.height << " (taken: " << actual << ")";
    }
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y) != expected.At(x, y)) {
                if (!differ++) firstX = x, firstY = y;
            }
    if (!differ) return ::testing::AssertionSuccess();
    win::SavePng(picture, actual);
    std::ostringstream hex;
    hex << std::hex << picture.At(firstX, firstY) << " instead of " << expected.At(firstX, firstY);
    return ::testing::AssertionFailure() << differ << " pixels differ from " << golden << ", the first at (" << firstX
                                         << "," << firstY << "): " << hex.str() << " (taken: " << actual << ")";
}

win::Surface Crop(const win::Surface& from, int x, int y, int width, int height) {
    win::Surface out(width, height, 0);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < from.width && sy < from.height) out.At(i, j) = from.At(sx, sy);
        }
    return out;
}

}  // namespace kvtest
