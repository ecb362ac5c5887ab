// Programs that test what the X11 display shows: the program re-runs itself
// under xvfb-run with a fixed screen (1024 x 768, 24 bits), reads the screen
// with xwd, compares parts of it with pictures, and drives real X input with
// xdotool. Where a tool is missing the program says SKIP and succeeds.
#pragma once

#include <initializer_list>
#include <string>

#include "win/gdi.h"

namespace kvtest {

constexpr int kXvfbWidth = 1024, kXvfbHeight = 768;

// True when `tool` is an executable on PATH.
bool OnPath(const std::string& tool);

// The body of main(): in the first run, re-runs this program under xvfb-run
// and answers its exit code (0 with "SKIP: ..." when xvfb-run or one of
// `tools` is missing); in that second run, calls `child` with a fresh
// temporary folder (removed afterwards) and answers what it answers.
int XvfbMain(int argc, char** argv, int (*child)(const std::string& dir),
             std::initializer_list<const char*> tools = {});

// The whole screen through xwd; false (and a message on stderr) on failure.
bool Screenshot(win::Surface* out);
// An xwd file (32 bits per pixel, either byte order).
bool ReadXwd(const std::string& path, win::Surface* out);

// Runs "xdotool <arguments>"; false when it fails.
bool Xdotool(const std::string& arguments);

// The X pointer's position on the screen (XQueryPointer); false without a display.
bool PointerPosition(int* x, int* y);

}  // namespace kvtest
