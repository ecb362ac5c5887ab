// KVMAKEBITMAPHANDLE from BMP images (by path, by open file, from memory) and
// KVPAINTICON into a child window, checked on pixels.
#include <vector>

#include "trace_fixture.h"
#include "win/gdi.h"

namespace tracetest {
namespace {

// A 24-bit bottom-up BMP file image of `w` x `h` pixels given top row first
// (0x00RRGGBB).
std::string BmpImage(int w, int h, const std::vector<uint32_t>& pixels) {
    // A std::string holds the image because the data is full of zero bytes, and data() gives the
    // address that the memory variant takes.
    std::string out;
    // Appends the low `bytes` bytes of `v`, lowest first. For a pixel of 0x00RRGGBB written with 3
    // bytes this gives blue, green, red, the order a 24-bit BMP needs.
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Each row is filled up to a multiple of 4 bytes: a width of 3 gives 9 and becomes 12, a width
    // of 16 gives 48 and stays.
    int stride = (w * 3 + 3) / 4 * 4;
    // The file header takes 14 bytes and the info header below 40, so the pixels start at 54. For
    // 3 x 2 pixels the file is 54 + 12 * 2 = 78 bytes long.
    le('B' | 'M' << 8, 2), le(54 + stride * h, 4), le(0, 4), le(54, 4);
    le(40, 4), le(w, 4), le(h, 4), le(1, 2), le(24, 2), le(0, 4), le(stride * h, 4), le(0, 4), le(0, 4), le(0, 4),
        le(0, 4);
    // The height is written as a positive number, which means bottom row first, so the rows go out
    // in reverse.
    for (int row = h - 1; row >= 0; --row) {
        for (int x = 0; x < w; ++x) le(pixels[row * w + x], 3);
        for (int pad = w * 3; pad < stride; ++pad) out += '\0';
    }
    return out;
}

// Three by two: red, green, blue over white, black, grey.
const std::vector<uint32_t> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};

// An ASSERT leaves only this helper: a failure is recorded against the test, but the caller goes
// on to its next line. The expected pixels are top row first, so a bitmap loaded upside down fails
// too.
void ExpectPixels(HBITMAP bitmap) {
    ASSERT_NE(bitmap, 0);
    auto surface = win::BitmapSurface(bitmap);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->width, 3);
    ASSERT_EQ(surface->height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(surface->At(x, y), kPixels[y * 3 + x]) << x << "," << y;
}

using Bitmaps = TraceTest;

// The same picture is loaded by each way in. A file handle of -1 stands for no file, and a null
// pointer for no path or no memory image.
TEST_F(Bitmaps, MakeBitmapHandleReadsPathsFilesAndMemory) {
    std::string image = BmpImage(3, 2, kPixels);
    std::string path = (tmp() / "logo.bmp").string();
    kvtest::WriteFile(path, image);

    ExpectPixels(KVMAKEBITMAPHANDLE(-1, nullptr, image.data()));
    ExpectPixels(KVMAKEBITMAPHANDLE(-1, path.c_str(), nullptr));

    HFILE file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    // The position is moved into the headers on purpose: the pixels can come out right only if the
    // loader goes back to the start of the file itself.
    _llseek(file, 20, 0);
    ExpectPixels(KVMAKEBITMAPHANDLE(static_cast<int16_t>(file), nullptr, nullptr));
    // The caller's file stays open.
    EXPECT_EQ(_llseek(file, 0, 0), 0);
    // With a path and a file handle the path wins.
    std::string other = (tmp() / "other.bmp").string();
    // The second picture is one pixel wide, so the width alone tells whether the path or the open
    // file, three pixels wide, was used.
    kvtest::WriteFile(other, BmpImage(1, 1, {0x123456}));
    HBITMAP fromPath = KVMAKEBITMAPHANDLE(static_cast<int16_t>(file), other.c_str(), nullptr);
    ASSERT_NE(fromPath, 0);
    EXPECT_EQ(win::BitmapSurface(fromPath)->width, 1);
    _lclose(file);
}

// Each bad input gives 0 and no bitmap: a missing file, no source at all, an empty path and a file
// that is cut off.
TEST_F(Bitmaps, MissingOrBrokenFilesGiveNoBitmap) {
    EXPECT_EQ(KVMAKEBITMAPHANDLE(-1, (tmp() / "missing.bmp").string().c_str(), nullptr), 0);
    EXPECT_EQ(KVMAKEBITMAPHANDLE(-1, nullptr, nullptr), 0);
    EXPECT_EQ(KVMAKEBITMAPHANDLE(-1, "", nullptr), 0);
    std::string path = (tmp() / "short.bmp").string();
    // The signature is right but the file has only 8 bytes, fewer than the 14 of its file header.
    kvtest::WriteFile(path, "BM short");
    EXPECT_EQ(KVMAKEBITMAPHANDLE(-1, path.c_str(), nullptr), 0);
}

// The child starts at 10, 10 in its parent with 40 x 50 pixels. That is narrower than the minimum
// of 60, so the tests can see KVPAINTICON resize it.
class PaintIcon : public TraceTest {
protected:
    void SetUp() override {
        TraceTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "KvPaintIconTest";
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        RegisterClass(&wc);
        parent_ = CreateWindow("KvPaintIconTest", "logo", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 0, nullptr);
        child_ = CreateWindow("KvPaintIconTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 40, 50, parent_, 0, 0, nullptr);
        // A 16 x 16 bitmap, red on top, blue below.
        std::vector<uint32_t> px(256);
        // 128 pixels at 16 a row are the top eight rows, so the colours change between rows 7 and
        // 8.
        for (int i = 0; i < 256; ++i) px[i] = i < 128 ? 0xFF0000 : 0x0000FF;
        std::string image = BmpImage(16, 16, px);
        // The image string ends with SetUp, so the tests rely on the bitmap holding pixels of its
        // own.
        bitmap_ = KVMAKEBITMAPHANDLE(-1, nullptr, image.data());
    }
    void TearDown() override {
        DeleteObject(bitmap_);
        TraceTest::TearDown();
    }
    // Reads what is on the child now, without asking for a paint. A COLORREF keeps red in its low
    // byte, so it is turned into the 0xRRGGBB form the expectations use.
    uint32_t Pixel(int x, int y) {
        HDC dc = GetDC(child_);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(child_, dc);
        return win::PixelFromColor(c);
    }
    // Looks for text, whose exact pixels depend on the font, by its colour alone. `right` and
    // `height` are not included in the search.
    bool AnyPixel(uint32_t colour, int left, int right, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = left; x < right; ++x)
                if (Pixel(x, y) == colour) return true;
        return false;
    }
    // GetWindowRect answers in screen coordinates; mapping them into the parent makes them
    // comparable with the 10, 10 the child was created at.
    RECT ChildRect() {
        RECT rc{};
        GetWindowRect(child_, &rc);
        POINT p[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
        MapWindowPoints(0, parent_, p, 2);
        return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
    }
    HWND parent_ = 0, child_ = 0;
    HBITMAP bitmap_ = 0;
};

// A width of 0 widens the child from 40 to 60, and a height of 0 keeps its 50. The 16 rows are
// stretched over those 50, so the colours meet near row 25, well away from the rows tested.
TEST_F(PaintIcon, WidthIsAtLeastSixtyAndHeightZeroStretches) {
    ASSERT_NE(bitmap_, 0);
    EXPECT_EQ(KVPAINTICON(child_, bitmap_, 0, 0, nullptr), 0);
    RECT rc = ChildRect();
    EXPECT_EQ(rc.left, 10);
    EXPECT_EQ(rc.right - rc.left, 60);
    EXPECT_EQ(rc.bottom - rc.top, 50);
    // Stretched over the whole window: red in the top half, blue in the bottom.
    EXPECT_EQ(Pixel(59, 2), 0xFF0000u);
    EXPECT_EQ(Pixel(0, 47), 0x0000FFu);
}

// With a height given the bitmap keeps its 16 x 16 pixels in the top left corner, red to row 7 and
// blue from row 8. The caption is searched for from column 16, right of the bitmap.
TEST_F(PaintIcon, HeightAboveZeroPaintsUnstretchedWithTheRestGrey) {
    EXPECT_EQ(KVPAINTICON(child_, bitmap_, 100, 32, "Orders"), 0);
    RECT rc = ChildRect();
    EXPECT_EQ(rc.right - rc.left, 100);
    EXPECT_EQ(rc.bottom - rc.top, 32);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(15, 7), 0xFF0000u);
    EXPECT_EQ(Pixel(15, 8), 0x0000FFu);
    EXPECT_EQ(Pixel(15, 15), 0x0000FFu);
    EXPECT_EQ(Pixel(20, 1), 0xC0C0C0u);
    EXPECT_EQ(Pixel(99, 31), 0xC0C0C0u);
    // The caption in the system's text colour, never dark grey.
    EXPECT_TRUE(AnyPixel(0x000000, 16, 100, 32));
    EXPECT_FALSE(AnyPixel(0x828282, 16, 100, 32));
}

// A negative width asks for no change, but the minimum still holds: the child was 40 wide and ends
// at 60.
TEST_F(PaintIcon, NegativeWidthKeepsTheWidthAndPaintsTheCaptionDarkGrey) {
    EXPECT_EQ(KVPAINTICON(child_, bitmap_, -1, 32, "Orders"), 0);
    RECT rc = ChildRect();
    EXPECT_EQ(rc.right - rc.left, 60);
    EXPECT_TRUE(AnyPixel(0x828282, 16, 60, 32));
}

// The result is -1 when there is nothing to work with: a window without a parent, a number that is
// no window, or a bitmap of 0.
TEST_F(PaintIcon, NothingToPaintOn) {
    EXPECT_EQ(KVPAINTICON(parent_, bitmap_, 0, 0, nullptr), -1);  // no parent
    EXPECT_EQ(KVPAINTICON(0x7777, bitmap_, 0, 0, nullptr), -1);
    EXPECT_EQ(KVPAINTICON(child_, 0, 0, 0, "x"), -1);
}

}  // namespace
}  // namespace tracetest
