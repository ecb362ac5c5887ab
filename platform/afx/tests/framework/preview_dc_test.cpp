// The print-preview DC as the grid and combo print paths use it: plain HDC
// drawing on its output DC lands scaled and moved on the screen, fonts and
// bitmaps included, and the output DC comes back as it was.
#include <memory>

#include "framework_fixture.h"
#include "kvtest/golden.h"

namespace {

// A white memory "screen" of the given size.
struct Screen {
    std::shared_ptr<win::Surface> surface;
    HDC dc;
    Screen(int w, int h, int dpi = 96)
        : surface(std::make_shared<win::Surface>(w, h, 0xFFFFFF)), dc(win::CreateSurfaceDC(surface, dpi)) {}
    ~Screen() { DeleteDC(dc); }
};

// What the grid draws: a framed rectangle, a line of text and a bitmap.
void Paint(HDC dc, int scale, HBITMAP bitmap) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 0, 0, 100 / scale, 60 / scale);
    HFONT font = CreateFont(-40 / scale, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 10 / scale, 80 / scale, "Preview", 7);
    SelectObject(dc, old);
    DeleteObject(font);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ oldBm = SelectObject(mem, bitmap);
    if (scale == 1)
        BitBlt(dc, 120, 0, 40, 40, mem, 0, 0, SRCCOPY);
    else
        StretchBlt(dc, 60, 0, 20, 20, mem, 0, 0, 40, 40, SRCCOPY);
    SelectObject(mem, oldBm);
    DeleteDC(mem);
}

TEST(PreviewDcTest, DrawingAtHalfSizeAtTheOffset) {
    win::test::ResetWindowSystem();
    // A 40 x 40 bitmap of four coloured quarters.
    Screen tiles(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            tiles.surface->At(x, y) = x < 20 ? (y < 20 ? 0xFF0000 : 0x00FF00) : (y < 20 ? 0x0000FF : 0x000000);
    HBITMAP bitmap = CreateBitmap(40, 40, 1, 32, nullptr);
    *win::BitmapSurface(bitmap) = *tiles.surface;

    Screen printer(400, 400), screen(300, 200), expected(300, 200);
    {
        CPreviewDC preview;
        preview.SetAttribDC(printer.dc);
        preview.SetOutputDC(screen.dc);
        preview.SetScaleRatio(1, 2);
        preview.SetTopLeftOffset(SIZE{30, 20});
        EXPECT_TRUE(preview.IsPrinting());
        EXPECT_EQ(preview.m_hAttribDC, printer.dc);
        Paint(preview.m_hDC, 1, bitmap);
        preview.ReleaseOutputDC();
        preview.ReleaseAttribDC();
    }
    EXPECT_EQ(GetMapMode(screen.dc), MM_TEXT) << "the output DC is given back as it was";
    EXPECT_EQ(GetViewportOrg(screen.dc), 0u);

    SetViewportOrg(expected.dc, 30, 20);
    Paint(expected.dc, 2, bitmap);
    EXPECT_EQ(screen.surface->At(30, 20), 0u) << "the rectangle's corner at the offset";
    EXPECT_EQ(screen.surface->At(79, 49), 0u) << "and its far corner at half size";
    EXPECT_EQ(screen.surface->At(95, 25), 0xFF0000u) << "the bitmap at half size";
    EXPECT_TRUE(kvtest::SamePicture(*screen.surface, *expected.surface))
        << "the scaled page equals the page drawn at half size";
    int ink = 0;
    for (int y = 55; y < 80; ++y)
        for (int x = 30; x < 100; ++x)
            if (screen.surface->At(x, y) == 0) ++ink;
    EXPECT_GT(ink, 20) << "the text is there";
    DeleteObject(bitmap);
}

}  // namespace
