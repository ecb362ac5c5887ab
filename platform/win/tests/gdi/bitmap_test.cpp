// Bitmaps: BMP files in and out, StretchBlt and the raster operations,
// monochrome conversions, PNG files, and icons from resources.
#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi_fixture.h"
#include "kvtest/env.h"
#include "win/kernel.h"

using namespace gditest;

namespace {

const std::string kFixture = std::string(KV_GDI_FIXTURES) + "/three_by_two.bmp";
// Surface pixels are 0xRRGGBB, the reverse byte order of a COLORREF. Map writes black, white and
// unlisted colours as '#', '.' and '?' by itself.
const std::map<uint32_t, char> kNames{{0xFF0000, 'r'}, {0x00FF00, 'g'}, {0x0000FF, 'b'}, {0x808080, 'x'}};

// Doubling a 3 x 2 bitmap turns each source pixel into a 2 x 2 block. Placed at x = 1, source
// column 2 lands on columns 5 and 6, so columns 0 and 7 and row 4 must stay white.
TEST_F(GdiTest, BmpFixtureStretchedTwiceGivesTheExpectedPixels) {
    HBITMAP bmp = win::ReadBmpFile(kFixture);
    ASSERT_NE(bmp, 0);
    BITMAP info;
    ASSERT_EQ(GetObject(bmp, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, bmp);
    Canvas c(8, 5);
    ASSERT_TRUE(StretchBlt(c.dc(), 1, 0, 6, 4, mem, 0, 0, 3, 2, SRCCOPY));
    std::vector<std::string> expected{".rrggbb.", ".rrggbb.", "...##xx.", "...##xx.", "........"};
    EXPECT_EQ(c.Map(kNames), expected);
    // Mirrored by a negative destination width.
    StretchBlt(c.dc(), 6, 4, -6, 1, mem, 0, 0, 3, 1, SRCCOPY);
    // Width -6 from x = 6 covers columns 0 to 5, with 6 itself left out. Source column 0, red,
    // therefore ends up at columns 4 and 5.
    EXPECT_EQ(c.Map(kNames)[4], "bbggrr..");
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
}

TEST_F(GdiTest, CreateDIBitmapReadsABmpImage) {
    std::ifstream in(kFixture, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header and the 40-byte info header; the reads below need both
    // to be there.
    ASSERT_GT(file.size(), 54u);
    auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(file.data() + sizeof(BITMAPFILEHEADER));
    DWORD offBits;
    // The offset of the pixel data stands at byte 10, which is not a multiple of 4, so it is
    // copied out rather than read through a DWORD pointer.
    std::memcpy(&offBits, file.data() + 10, 4);
    HDC screen = GetDC(0);
    // The header is passed twice: first as the description of the bitmap to create, then as the
    // layout of the bits handed in. CBM_INIT is what makes the call use those bits.
    HBITMAP bmp = CreateDIBitmap(screen, header, CBM_INIT, file.data() + offBits,
                                 reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    ASSERT_NE(bmp, 0);
    auto s = win::BitmapSurface(bmp);
    EXPECT_EQ(s->At(0, 0), 0xFF0000u);
    EXPECT_EQ(s->At(2, 0), 0x0000FFu);
    EXPECT_EQ(s->At(2, 1), 0x808080u);
    DeleteObject(bmp);
}

// Goes through a file once in colour and once with one bit per pixel, then checks that a missing
// file and a broken image both give 0 instead of a bitmap.
TEST_F(GdiTest, BmpFilesRoundTrip) {
    kvtest::TempDir dir("bmp");
    HBITMAP bmp = win::ReadBmpFile(kFixture);
    std::string path = (dir / "copy.bmp").string();
    ASSERT_TRUE(win::WriteBmpFile(bmp, path));
    HBITMAP back = win::ReadBmpFile(path);
    ASSERT_NE(back, 0);
    EXPECT_EQ(win::BitmapSurface(back)->pixels, win::BitmapSurface(bmp)->pixels);
    // The leftmost pixel is the highest bit and a set bit is white: 0xA0 starts 101, giving white,
    // black, white, and 0x40 starts 010, giving the opposite row.
    const BYTE rows[4] = {0xA0, 0, 0x40, 0};  // rows padded to 16 bits
    HBITMAP mono = CreateBitmap(3, 2, 1, 1, rows);
    std::string monoPath = (dir / "mono.bmp").string();
    ASSERT_TRUE(win::WriteBmpFile(mono, monoPath));
    HBITMAP monoBack = win::ReadBmpFile(monoPath);
    BITMAP info;
    GetObject(monoBack, sizeof info, &info);
    // Equal pixels alone would not show this: the same black and white picture could have come
    // back as a colour bitmap.
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(win::BitmapSurface(monoBack)->pixels, win::BitmapSurface(mono)->pixels);
    for (HBITMAP h : {bmp, back, mono, monoBack}) DeleteObject(h);
    EXPECT_EQ(win::ReadBmpFile((dir / "missing.bmp").string()), 0);
    // The signature is right but the rest is filler, and the data is shorter than the two headers,
    // so a reader that checks no more than "BM" would fail here.
    const char junk[] = "BMxxxxxxxxxxxxxxxxxxxxxxxx";
    EXPECT_EQ(win::ReadBmpImage(junk, sizeof junk), 0);
}

TEST_F(GdiTest, SurfaceSavedAsPngReadsBackTheSamePixels) {
    kvtest::TempDir dir("png");
    win::Surface s(17, 9);
    // The three channels differ from one another, so swapped channels or shifted rows show up.
    // None overflows into its neighbour: the largest values are 16 * 15 = 240, 8 * 28 = 224 and
    // (16 ^ 8) * 9 = 216.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x) s.At(x, y) = static_cast<uint32_t>((x * 15) << 16 | (y * 28) << 8 | (x ^ y) * 9);
    std::string path = (dir / "s.png").string();
    ASSERT_TRUE(win::SavePng(s, path));
    win::Surface back;
    ASSERT_TRUE(win::ReadPng(path, &back));
    EXPECT_EQ(back.width, 17);
    EXPECT_EQ(back.height, 9);
    EXPECT_EQ(back.pixels, s.pixels);
    EXPECT_FALSE(win::ReadPng((dir / "none.png").string(), &back));
    // The directory "no" was never created, so the save must report failure.
    EXPECT_FALSE(win::SavePng(s, (dir / "no" / "dir.png").string()));
}

// Each ROP3 applied to one pixel, against its Boolean formula.
TEST_F(GdiTest, RasterOperationsFollowTheirFormulas) {
    // The low bytes 0x55, 0xC3 and 0x99 hold all eight combinations of a pattern, source and
    // destination bit, so one pixel tests the whole truth table of an operation. Keep that
    // property if these values change.
    const uint32_t P = 0xF0CC55, S = 0xAA33C3, D = 0x0F5A99;
    struct Case {
        DWORD rop;
        uint32_t expected;
    } cases[] = {
        {SRCCOPY, S},         {SRCPAINT, S | D}, {SRCAND, S & D},         {SRCINVERT, S ^ D},
        {SRCERASE, S & ~D},   {NOTSRCCOPY, ~S},  {NOTSRCERASE, ~(S | D)}, {MERGECOPY, P & S},
        {MERGEPAINT, ~S | D}, {PATCOPY, P},      {PATPAINT, P | ~S | D},  {PATINVERT, P ^ D},
        {DSTINVERT, ~D},      {BLACKNESS, 0},    {WHITENESS, 0xFFFFFF},
    };
    // The constants are pixels, 0xRRGGBB, while canvases and brushes take a COLORREF, hence the
    // conversion.
    Canvas src(1, 1, win::ColorFromPixel(S));
    HBRUSH brush = CreateSolidBrush(win::ColorFromPixel(P));
    for (const Case& c : cases) {
        // A new destination for each case, since the blit overwrites D.
        Canvas dst(1, 1, win::ColorFromPixel(D));
        HGDIOBJ old = SelectObject(dst.dc(), brush);
        ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop));
        // The complement also sets the top byte, which a pixel does not use: ~S is 0xFF55CC3C,
        // compared as 0x55CC3C.
        EXPECT_EQ(dst.at(0, 0), c.expected & 0xFFFFFF) << std::hex << c.rop;
        SelectObject(dst.dc(), old);
    }
    DeleteObject(brush);
}

TEST_F(GdiTest, MonochromeBitmapsTakeTheDcColours) {
    const BYTE rows[2] = {0x80, 0};  // one white pixel, then black
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, rows);
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, mono);
    Canvas c(2, 1);
    // From monochrome to colour, the colours come from the destination DC.
    SetTextColor(c.dc(), RGB(255, 0, 0));
    SetBkColor(c.dc(), RGB(0, 0, 255));
    BitBlt(c.dc(), 0, 0, 2, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(c.Map(kNames)[0], "br") << "white bits take the background, black the text colour";
    // Colour to monochrome: the source's background colour becomes white.
    Canvas colour(2, 1, RGB(0, 255, 0));
    SetPixel(colour.dc(), 1, 0, RGB(255, 0, 0));
    // Set on the source DC this time. Pixel 0 is green and matches, so it turns white; the red
    // pixel 1 matches nothing and turns black.
    SetBkColor(colour.dc(), RGB(0, 255, 0));
    BitBlt(mem, 0, 0, 2, 1, colour.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(win::BitmapSurface(mono)->At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(win::BitmapSurface(mono)->At(1, 0), 0u);
    HBITMAP compatible = CreateCompatibleBitmap(mem, 4, 4);
    BITMAP info;
    GetObject(compatible, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1) << "compatible with the monochrome bitmap selected";
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(mono);
    DeleteObject(compatible);
}

// A 2x2 icon in .ICO layout: 24-bit colours and an AND mask.
std::vector<uint8_t> TinyIcon() {
    std::vector<uint8_t> v;
    // Both helpers append the low byte first, the byte order of the .ICO format.
    auto u16 = [&](int x) {
        v.push_back(uint8_t(x));
        v.push_back(uint8_t(x >> 8));
    };
    auto u32 = [&](uint32_t x) {
        for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
    };
    // The file header: a reserved 0, type 1 for icons, and one image. Its directory entry follows.
    u16(0);
    u16(1);
    u16(1);
    v.insert(v.end(), {2, 2, 0, 0});
    u16(1);
    u16(24);
    // The info header takes 40 bytes. Two colour rows take 8 each, as 2 * 3 = 6 bytes are padded
    // to a multiple of 4, and two mask rows take 4 each: 64 in all.
    uint32_t size = 40 + 2 * 8 + 2 * 4;
    u32(size);
    // The image starts after the 6-byte file header and the 16-byte directory entry.
    u32(22);
    u32(40);
    u32(2);
    // The height is twice that of the icon, because it counts the colour rows and the mask rows
    // together.
    u32(4);
    u16(1);
    u16(24);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    // XOR rows bottom-up: bottom row blue, green; top row red, black.
    v.insert(v.end(), {255, 0, 0, 0, 255, 0, 0, 0});
    // Colours are stored blue, green, red, so 0, 0, 255 is red. The last two bytes pad the row.
    v.insert(v.end(), {0, 0, 255, 0, 0, 0, 0, 0});
    // AND rows bottom-up: bottom opaque, top: second pixel transparent.
    u32(0x00000000);
    // Written low byte first, the row begins with 0x40, binary 01000000: the second pixel is
    // masked.
    u32(0x00000040);
    return v;
}

TEST_F(GdiTest, IconFromResourceDrawsThroughItsMask) {
    static std::vector<uint8_t> icon = TinyIcon();
    HINSTANCE module = win::RegisterModule("ICONTEST");
    win::RegisterResource(module, RT_ICON, "Tiny", icon.data(), icon.size());
    HICON h = LoadIcon(module, "Tiny");
    ASSERT_NE(h, 0);
    Canvas c(2, 2);
    ASSERT_TRUE(DrawIcon(c.dc(), 0, 0, h));
    // The top right pixel is black in the colour data, yet the white canvas shows there, because
    // its mask bit is set. Without the mask it would be '#'.
    EXPECT_EQ(c.Map(kNames), (std::vector<std::string>{"r.", "bg"}));
    EXPECT_TRUE(DestroyIcon(h));
    EXPECT_NE(LoadCursor(0, IDC_ARROW), 0);
    EXPECT_EQ(LoadIcon(module, "Missing"), 0);
    win::UnregisterModule(module);
}

}  // namespace
