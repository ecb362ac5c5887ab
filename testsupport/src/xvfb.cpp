// Programs under xvfb-run: re-running, screenshots with xwd, xdotool input,
// and the frame window that shows a control library's windows.
#include "kvtest/xvfb.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kvtest/env.h"
#include "kvtest/golden.h"
#include "win/kernel.h"

namespace kvtest {

namespace {

// Runs a test program inside a virtual X server and examines what reaches its screen. XvfbMain
// starts the same executable again under xvfb-run with this flag, and that second run calls the
// child function. There UseXDisplay connects the window system, Xdotool sends input, Settle lets
// messages be handled, and Screenshot turns an xwd dump into a Surface through ReadXwd. The
// remaining helpers count, cut out or compare pixels of that Surface, while XvfbFrame loads a
// control library and opens a frame window.
constexpr const char* kChildFlag = "--xvfb-child";

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Counts the zero bits below the lowest set bit: 0x00FF0000 gives 16. An empty mask gives 0;
// without that test the loop would not end.
int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Makes one shell word. Inside single quotes a quote has to close the string, appear escaped and
// reopen it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/a:/b", of length 5, start takes the values 0 and 3 and then 6, which ends the loop.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string file = all.substr(start, end - start) + "/" + tool;
        if (access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The flag is tested first, or the second run would launch yet another. A missing tool prints SKIP
// and returns 0, so it does not count as a failure; otherwise the child's exit code is passed on.
int XvfbMain(int argc, char** argv, int (*child)(const std::string& dir), std::initializer_list<const char*> tools) {
    if (argc >= 2 && std::string(argv[1]) == kChildFlag) {
        TempDir dir("kvxvfb");
        return child(dir.str());
    }
    for (const char* tool : {"xvfb-run"})
        if (!OnPath(tool)) {
            std::printf("SKIP: %s is not installed\n", tool);
            return 0;
        }
    for (const char* tool : tools)
        if (!OnPath(tool)) {
            std::printf("SKIP: %s is not installed\n", tool);
            return 0;
        }
    char self[4096];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    std::string screen = std::to_string(kXvfbWidth) + "x" + std::to_string(kXvfbHeight) + "x24";
    // With -a xvfb-run picks a free display number, which lets several programs run at once.
    std::string cmd = "xvfb-run -a -s '-screen 0 " + screen + "' " + Quote(self) + " " + kChildFlag;
    int rc = std::system(cmd.c_str());
    // system returns a wait status, not an exit code; anything but a normal exit becomes 1.
    if (rc == -1 || !WIFEXITED(rc)) return 1;
    return WEXITSTATUS(rc);
}

// Reads a 32-bit xwd dump into 0xRRGGBB pixels. A file that cannot be opened yields no bytes and
// fails the size test. *out is replaced only after the checks have passed.
bool ReadXwd(const std::string& path, win::Surface* out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return false;
    uint32_t headerSize = Be32(&d[0]), width = Be32(&d[16]), height = Be32(&d[20]), byteOrder = Be32(&d[28]);
    uint32_t bpp = Be32(&d[44]), bytesPerLine = Be32(&d[48]);
    uint32_t rmask = Be32(&d[56]), gmask = Be32(&d[60]), bmask = Be32(&d[64]), ncolors = Be32(&d[76]);
    // The pixels follow the header and a colour table of 12-byte entries. A header of 107 bytes
    // with 256 colours puts them at 107 + 3072 = 3179.
    size_t offset = headerSize + size_t(ncolors) * 12;
    if (bpp != 32 || offset + size_t(bytesPerLine) * height > d.size()) return false;
    *out = win::Surface(static_cast<int>(width), static_cast<int>(height), 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rows can be padded, so a row starts at a multiple of bytesPerLine, not of width * 4.
            const uint8_t* p = &d[offset + size_t(y) * bytesPerLine + size_t(x) * 4];
            uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24) : Be32(p);
            // Each mask selects a channel and its shift moves it to the low bits: 0x00123456 with
            // a red mask of 0x00FF0000 gives 0x12.
            uint32_t r = (v & rmask) >> Shift(rmask), g = (v & gmask) >> Shift(gmask), b = (v & bmask) >> Shift(bmask);
            out->At(static_cast<int>(x), static_cast<int>(y)) = r << 16 | g << 8 | b;
        }
    return true;
}

// The dump is deleted with dir on return; by then the pixels have been copied into *out.
bool Screenshot(win::Surface* out) {
    TempDir dir("kvshot");
    std::string file = (dir / "screen.xwd").string();
    if (std::system(("xwd -root -silent -out " + Quote(file)).c_str()) != 0) {
        std::fprintf(stderr, "xwd failed\n");
        return false;
    }
    if (!ReadXwd(file, out)) {
        std::fprintf(stderr, "cannot read the xwd screenshot\n");
        return false;
    }
    return true;
}

// The text goes to the shell as it is, so callers do their own quoting.
bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

int Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    return 1;
}

bool UseXDisplay() {
    win::UseDisplay(true);
    if (win::DisplayConnected()) return true;
    std::fprintf(stderr, "FAIL: no X display\n");
    return false;
}

// Pumping and sleeping alternate so that events arriving during one pause are handled in the next
// round. What arrives in the last pause stays queued.
void Settle(int rounds, int pauseMs) {
    for (int i = 0; i < rounds; ++i) {
        win::test::PumpUntilIdle();
        usleep(static_cast<useconds_t>(pauseMs) * 1000);
    }
}

// Counts pixels whose three channels add up to less than 200: 0x404040 sums to 192 and counts,
// 0x434343 sums to 201 and does not. Right and bottom are exclusive, and the area must lie inside
// the picture.
int DarkPixels(const win::Surface& shot, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            uint32_t p = shot.At(x, y);
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200) ++n;
        }
    }
    return n;
}

// Unlike DarkPixels, this tests each channel by itself and skips positions outside the picture.
// 0x0000A0 is dark there, with a sum of 160, but is no ink here.
int InkPixels(const win::Surface& shot, const RECT& r) {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) continue;
            uint32_t p = shot.At(x, y);
            if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++ink;
        }
    return ink;
}

// Returns the first match in enumeration order, or 0. The callback cannot capture, so the address
// of found travels through lParam; returning FALSE stops the enumeration.
HWND VisibleTopLevel(const char* className) {
    struct Found {
        const char* className;
        HWND window = 0;
    } found{className};
    EnumWindows(
        [](HWND w, LPARAM lParam) -> BOOL {
            auto* f = reinterpret_cast<Found*>(lParam);
            char cls[64] = "";
            GetClassName(w, cls, sizeof cls);
            if (std::string(cls) == f->className && IsWindowVisible(w)) {
                f->window = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.window;
}

win::Surface WindowPart(const win::Surface& screen, HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return Crop(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Cuts out the bounding rectangle, including any screen between the windows: (10,10)-(50,30) and
// (40,20)-(90,60) give an 80 by 50 picture from (10,10).
win::Surface WindowsPart(const win::Surface& screen, std::initializer_list<HWND> windows) {
    RECT all{};
    for (HWND w : windows) {
        RECT r{};
        GetWindowRect(w, &r);
        if (IsRectEmpty(&all))
            all = r;
        else
            UnionRect(&all, &all, &r);
    }
    return Crop(screen, all.left, all.top, all.right - all.left, all.bottom - all.top);
}

bool ScreenShowsWindow(const win::Surface& screen, HWND window, const std::string& png, const char* what,
                       win::Surface* shown) {
    win::Surface part = WindowPart(screen, window);
    // Saved before the comparison, so the picture is there to look at when the comparison fails.
    if (!png.empty()) win::SavePng(part, png);
    const ::testing::AssertionResult same = SamePicture(part, win::CaptureWindow(window));
    if (!same) std::fprintf(stderr, "FAIL: the screen does not show the %s's surface: %s\n", what, same.message());
    // Moved last, as the comparison above still needs the pixels.
    if (shown) *shown = std::move(part);
    return same;
}

bool XdotoolAndSettle(const std::string& arguments) {
    if (!Xdotool(arguments)) return false;
    Settle();
    return true;
}

namespace {
constexpr HINSTANCE kFrameInstance = 0x2468;
LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

XvfbFrame::XvfbFrame(const char* library, const char* frameClass, const char* caption) {
    if (!UseXDisplay()) return;
    library_ = LoadLibrary(library);
    // Results up to 32 are error codes, not handles. Resetting to 0 keeps Close from freeing a
    // library that never loaded.
    if (library_ <= 32) {
        library_ = 0;
        std::fprintf(stderr, "FAIL: the library %s did not load\n", library);
        return;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = kFrameInstance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = frameClass;
    RegisterClass(&wc);
    frame_ = CreateWindow(frameClass, caption, WS_POPUP | WS_BORDER | WS_VISIBLE, kXvfbFrameX, kXvfbFrameY, 480, 280, 0,
                          0, kFrameInstance, nullptr);
    if (!frame_) std::fprintf(stderr, "FAIL: no frame window\n");
}

// The window goes first, so that child windows from the library are destroyed while its code is
// still loaded. Clearing both handles makes a second call do nothing.
void XvfbFrame::Close() {
    if (frame_) DestroyWindow(frame_);
    if (library_) FreeLibrary(library_);
    frame_ = 0;
    library_ = 0;
}

}  // namespace kvtest
