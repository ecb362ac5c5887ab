// Programs that test what the X11 display shows: the program re-runs itself
// under xvfb-run with a fixed screen (1024 x 768, 24 bits), reads the screen
// with xwd, compares parts of it with pictures, and drives real X input with
// xdotool. Where a tool is missing the program says SKIP and succeeds.
#pragma once

#include <initializer_list>
#include <string>

#include "win/gdi.h"
#include "win/user.h"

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

// Says "FAIL: <what>" on stderr; 1, what a child that fails answers.
int Fail(const std::string& what);

// Puts the window system on the X display; false, with "FAIL: no X display"
// on stderr, when there is none.
bool UseXDisplay();

// Lets the window system and the X server settle: `rounds` idle pumps of the
// window system, `pauseMs` apart.
void Settle(int rounds = 10, int pauseMs = 30);
// The dark pixels (text and lines: red, green and blue adding up to less
// than 200) in the rectangle [left, right) x [top, bottom) of `shot`.
int DarkPixels(const win::Surface& shot, int left, int top, int right, int bottom);
// The ink pixels (text on a control: red, green and blue each below 0x60) in
// the rectangle `r` of `shot`, what lies outside the picture left out.
int InkPixels(const win::Surface& shot, const RECT& r);
// The first visible top-level window of the class `className` (an open
// drop-down list, say); 0 when there is none.
HWND VisibleTopLevel(const char* className);
// The part of `screen` that `window` covers (its window rectangle).
win::Surface WindowPart(const win::Surface& screen, HWND window);
// The part of `screen` that the windows cover together (a dialog and the
// list open over it, say).
win::Surface WindowsPart(const win::Surface& screen, std::initializer_list<HWND> windows);
// Whether `screen` shows the window's own surface where the window is. Its
// part of the screen is saved as `png` (to look at; not when empty) and, when
// `shown` is given, kept there; a difference is said on stderr as "FAIL: the
// screen does not show the <what>'s surface: ...".
bool ScreenShowsWindow(const win::Surface& screen, HWND window, const std::string& png, const char* what,
                       win::Surface* shown = nullptr);
// Xdotool, then Settle; false when xdotool fails.
bool XdotoolAndSettle(const std::string& arguments);

// The start of a program that shows the controls of a library on the X
// display: the display in use, the library loaded by name, and a bordered
// popup frame window at kXvfbFrameX, kXvfbFrameY (480 x 280, the window
// colour, the default window procedure) to put them in. A failed step says
// "FAIL: ..." on stderr and leaves the frame 0. Close (or the destructor)
// destroys the frame with the controls in it and frees the library; whatever
// the controls call back must outlive that.
class XvfbFrame {
public:
    XvfbFrame(const char* library, const char* frameClass, const char* caption);
    ~XvfbFrame() { Close(); }
    void Close();
    XvfbFrame(const XvfbFrame&) = delete;
    XvfbFrame& operator=(const XvfbFrame&) = delete;
    HWND frame() const { return frame_; }
    explicit operator bool() const { return frame_ != 0; }

private:
    HINSTANCE library_ = 0;
    HWND frame_ = 0;
};
inline constexpr int kXvfbFrameX = 60, kXvfbFrameY = 60;

}  // namespace kvtest
