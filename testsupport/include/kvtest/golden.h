// Pictures compared with golden PNG files: KV_UPDATE_GOLDEN=1 rewrites the
// golden file instead; a mismatch leaves the picture taken beside the test's
// working folder ("<name>.actual.png") so that it can be looked at.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "win/gdi.h"

namespace kvtest {

// Success when two pictures have the same size and pixels; the failure says
// how many pixels differ and where the first one is.
::testing::AssertionResult SamePicture(const win::Surface& actual, const win::Surface& expected);

// Success when `picture` equals the PNG at `golden` pixel for pixel (or the
// file was rewritten); the failure says how many pixels differ and where the
// first one is.
::testing::AssertionResult MatchesGolden(const win::Surface& picture, const std::string& golden);

// The part of `from` at (x, y) with the given size; pixels outside read black.
win::Surface Crop(const win::Surface& from, int x, int y, int width, int height);

}  // namespace kvtest
