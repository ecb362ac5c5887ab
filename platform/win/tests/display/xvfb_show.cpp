// Shows a window with text and a rectangle through the X11 display driver
// under xvfb-run, takes a screenshot with xwd and checks that both are on the
// screen. Without xvfb-run or xwd it says so and succeeds.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int kX = 100, kY = 100, kW = 300, kH = 200;
constexpr RECT kBox{20, 20, 120, 70};  // client coordinates of the red rectangle

bool OnPath(const char* tool) {
    const char* path = std::getenv("PATH");
    std::string all = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string file = all.substr(start, end - start) + "/" + tool;
        if (access(file.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

LRESULT ShowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &kBox, red);
        DeleteObject(red);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 10, 10, 130, 80);
        HFONT font = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 20, 100, "Hello Xvfb", 10);
        SelectObject(dc, old);
        DeleteObject(font);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

bool ReadXwd(const std::string& path, Shot* shot) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return false;
    uint32_t headerSize = Be32(&d[0]), width = Be32(&d[16]), height = Be32(&d[20]), byteOrder = Be32(&d[28]);
    uint32_t bpp = Be32(&d[44]), bytesPerLine = Be32(&d[48]);
    uint32_t rmask = Be32(&d[56]), gmask = Be32(&d[60]), bmask = Be32(&d[64]), ncolors = Be32(&d[76]);
    size_t offset = headerSize + size_t(ncolors) * 12;
    if (bpp != 32 || offset + size_t(bytesPerLine) * height > d.size()) return false;
    auto shift = [](uint32_t m) { int s = 0; while (m && !(m & 1)) { m >>= 1; ++s; } return s; };
    shot->width = static_cast<int>(width);
    shot->height = static_cast<int>(height);
    shot->pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &d[offset + size_t(y) * bytesPerLine + size_t(x) * 4];
            uint32_t v = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24) : Be32(p);
            uint32_t r = (v & rmask) >> shift(rmask), g = (v & gmask) >> shift(gmask), b = (v & bmask) >> shift(bmask);
            shot->pixels[size_t(y) * width + x] = r << 16 | g << 8 | b;
        }
    return true;
}

int Child(const std::string& dir) {
    win::UseDisplay(true);
    if (!win::DisplayConnected()) {
        std::fprintf(stderr, "FAIL: no X display\n");
        return 1;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = ShowProc;
    wc.hInstance = 1;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "XvfbShow";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("XvfbShow", "Xvfb", WS_POPUP | WS_BORDER | WS_VISIBLE, kX, kY, kW, kH, 0, 0, 1, nullptr);
    if (!hwnd) return 1;
    for (int i = 0; i < 20; ++i) {
        win::test::PumpUntilIdle();
        usleep(50 * 1000);
    }
    win::SaveWindowPng(hwnd, dir + "/window.png");
    std::string shotPath = dir + "/screen.xwd";
    std::string cmd = "xwd -root -silent -out '" + shotPath + "'";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "FAIL: xwd failed\n");
        return 1;
    }
    Shot shot;
    if (!ReadXwd(shotPath, &shot)) {
        std::fprintf(stderr, "FAIL: cannot read %s\n", shotPath.c_str());
        return 1;
    }
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    int failures = 0;
    uint32_t inBox = shot.At(origin.x + 60, origin.y + 40);
    if (inBox != 0xFF0000) {
        std::fprintf(stderr, "FAIL: rectangle pixel is %06X, not red\n", inBox);
        ++failures;
    }
    if (shot.At(origin.x + 10, origin.y + 40) != 0) {
        std::fprintf(stderr, "FAIL: rectangle frame missing\n");
        ++failures;
    }
    int ink = 0, paper = 0;
    for (int y = origin.y + 100; y < origin.y + 130; ++y)
        for (int x = origin.x + 20; x < origin.x + 200; ++x) {
            uint32_t p = shot.At(x, y);
            ink += p == 0;
            paper += p == 0xFFFFFF;
        }
    if (ink < 50 || paper < 1000) {
        std::fprintf(stderr, "FAIL: text not seen (%d ink, %d paper pixels)\n", ink, paper);
        ++failures;
    }
    if (shot.At(kX - 5, kY - 5) == 0xFFFFFF) {
        std::fprintf(stderr, "FAIL: outside the window looks like the window\n");
        ++failures;
    }
    DestroyWindow(hwnd);
    if (failures == 0) std::printf("display_xvfb: window, rectangle and text seen on the screen\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--child") return Child(argv[2]);
    if (!OnPath("xvfb-run") || !OnPath("xwd")) {
        std::printf("SKIP: xvfb-run or xwd (x11-apps) is not installed\n");
        return 0;
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/kvxvfbXXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back(0);
    if (!mkdtemp(dir.data())) return 1;
    std::string cmd = std::string("xvfb-run -a -s '-screen 0 1024x768x24' '") + self + "' --child '" + dir.data() + "'";
    int rc = std::system(cmd.c_str());
    std::string cleanup = std::string("rm -rf '") + dir.data() + "'";
    if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.data());
    if (rc == -1 || !WIFEXITED(rc)) return 1;
    return WEXITSTATUS(rc);
}
