// Resources drawn in source: cursor, icon and bitmap pictures registered as a
// module's resources load and draw as drawn; the stock icons and OBM_ bitmaps
// are such pictures too.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gdi_fixture.h"
#include "kvtest/golden.h"
#include "win/kernel.h"
#include "win/pictures.h"

namespace {

using gditest::Canvas;
using gditest::GdiTest;

// On grey, the four kinds of cursor pixel can be told apart: black, white, transparent, which
// stays 0x808080, and inverting, which gives 0xFFFFFF - 0x808080 = 0x7F7F7F.
constexpr uint32_t kGrey = 0x808080, kInvertedGrey = 0x7F7F7F;

TEST_F(GdiTest, ACursorPictureLoadsWithItsHotSpotAndDrawsAsDrawn) {
    // '#' is black, '.' white, a space lets the screen through and '~' inverts it.
    static const char* const rows[] = {
        "#.  ",
        "~~#.",
        "  ##",
    };
    HINSTANCE module = win::RegisterModule("PICTURETEST");
    win::RegisterCursorPicture(module, "Pointer", rows, 2, 1);
    HCURSOR cursor = LoadCursor(module, "Pointer");
    ASSERT_NE(cursor, 0);
    POINT hot = win::CursorHotSpot(cursor);
    EXPECT_EQ(hot.x, 2);
    EXPECT_EQ(hot.y, 1);
    EXPECT_EQ(LoadCursor(module, "Missing"), 0);

    Canvas c(6, 5, RGB(128, 128, 128));
    // Drawn as an icon, the picture has its top left corner at (1,1); the hot spot of (2,1) does
    // not shift it.
    ASSERT_TRUE(DrawIcon(c.dc(), 1, 1, cursor));
    std::map<uint32_t, char> names{{kGrey, ' '}, {kInvertedGrey, '~'}};
    std::vector<std::string> expected{
        "      ", " #.   ", " ~~#. ", "   ## ", "      ",
    };
    EXPECT_EQ(c.Map(names), expected);
    DestroyCursor(cursor);
    win::UnregisterModule(module);
}

TEST_F(GdiTest, IconAndBitmapPicturesKeepTheirColours) {
    // 'R' and 'B' give full red and blue, but 'g' gives the darker green 0x008000, as the checks
    // below show.
    static const char* const icon[] = {
        "Rg ",
        " B.",
    };
    static const char* const bitmap[] = {
        "ab",
        "ba",
        "aa",
    };
    // This bitmap brings its own letters, so it can use colours for which there is no standard
    // letter.
    static const win::PictureColour palette[] = {{'a', RGB(10, 20, 30)}, {'b', RGB(200, 100, 50)}};
    HINSTANCE module = win::RegisterModule("PICTURETEST");
    win::RegisterIconPicture(module, MAKEINTRESOURCE(7), icon);
    win::RegisterBitmapPicture(module, "Tiles", bitmap, palette);

    HBITMAP bm = LoadBitmap(module, "Tiles");
    ASSERT_NE(bm, 0);
    BITMAP info{};
    ASSERT_GT(GetObject(bm, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 3);
    const win::Surface& s = *win::BitmapSurface(bm);
    EXPECT_EQ(s.At(0, 0), win::PixelFromColor(RGB(10, 20, 30)));
    EXPECT_EQ(s.At(1, 0), win::PixelFromColor(RGB(200, 100, 50)));
    // The second string begins with 'b': rows are given from the top down, unlike those of the
    // icon data in a .ICO file.
    EXPECT_EQ(s.At(0, 1), win::PixelFromColor(RGB(200, 100, 50)));
    EXPECT_EQ(s.At(1, 2), win::PixelFromColor(RGB(10, 20, 30)));
    DeleteObject(bm);

    HICON ic = LoadIcon(module, MAKEINTRESOURCE(7));
    ASSERT_NE(ic, 0);
    Canvas c(3, 2, RGB(128, 128, 128));
    DrawIcon(c.dc(), 0, 0, ic);
    EXPECT_EQ(c.at(0, 0), 0xFF0000u);
    EXPECT_EQ(c.at(1, 0), 0x008000u);
    // The two spaces let the grey canvas show through.
    EXPECT_EQ(c.at(2, 0), kGrey);
    EXPECT_EQ(c.at(0, 1), kGrey);
    EXPECT_EQ(c.at(1, 1), 0x0000FFu);
    EXPECT_EQ(c.at(2, 1), 0xFFFFFFu);
    DestroyIcon(ic);
    win::UnregisterModule(module);
}

TEST_F(GdiTest, StockIconsAndBitmapsMatchTheirGoldenSheet) {
    const LPCSTR icons[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    // Each bitmap with its size: 18 x 18 caption buttons, 17 x 17 arrows.
    struct Stock {
        // The expected size is also the size of the copy to the sheet, so it is checked against
        // the loaded bitmap first.
        WORD id;
        int width, height;
    };
    const Stock bitmaps[] = {
        {OBM_REDUCE, 18, 18},   {OBM_ZOOM, 18, 18},     {OBM_RESTORE, 18, 18},  {OBM_REDUCED, 18, 18},
        {OBM_ZOOMD, 18, 18},    {OBM_RESTORED, 18, 18}, {OBM_CLOSE, 36, 18},    {OBM_COMBO, 11, 8},
        {OBM_UPARROW, 17, 17},  {OBM_DNARROW, 17, 17},  {OBM_LFARROW, 17, 17},  {OBM_RGARROW, 17, 17},
        {OBM_UPARROWD, 17, 17}, {OBM_DNARROWD, 17, 17}, {OBM_LFARROWD, 17, 17}, {OBM_RGARROWD, 17, 17},
        {OBM_UPARROWI, 17, 17}, {OBM_DNARROWI, 17, 17}, {OBM_LFARROWI, 17, 17}, {OBM_RGARROWI, 17, 17},
    };
    // A background that is neither black, white nor grey makes the transparent parts of the icons
    // visible on the sheet.
    Canvas sheet(200, 124, RGB(0, 128, 128));
    int x = 4;
    for (LPCSTR id : icons) {
        HICON icon = LoadIcon(0, id);
        ASSERT_NE(icon, 0);
        DrawIcon(sheet.dc(), x, 4, icon);
        x += 38;
    }
    HDC mem = CreateCompatibleDC(sheet.dc());
    int col = 0, y = 42;
    x = 4;
    for (const Stock& s : bitmaps) {
        HBITMAP bm = LoadBitmap(0, MAKEINTRESOURCE(s.id));
        ASSERT_NE(bm, 0) << s.id;
        BITMAP info{};
        GetObject(bm, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, s.width) << s.id;
        EXPECT_EQ(info.bmHeight, s.height) << s.id;
        HGDIOBJ old = SelectObject(mem, bm);
        BitBlt(sheet.dc(), x, y, s.width, s.height, mem, 0, 0, SRCCOPY);
        // The bitmap has to leave the DC first, as a selected object is not deleted.
        SelectObject(mem, old);
        DeleteObject(bm);
        x += s.width + 4;
        // The first eight bitmaps share a row and the twelve arrows follow in rows of four. A new
        // entry in the table moves those after it, and the golden image must then be made again.
        if (++col == 8 || col == 12 || col == 16) x = 4, y += 22;
    }
    DeleteDC(mem);
    // An id that belongs to no stock bitmap gives 0.
    EXPECT_EQ(LoadBitmap(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_TRUE(kvtest::MatchesGolden(sheet.surface(), std::string(KV_GDI_FIXTURES) + "/stock_pictures.png"));
}

}  // namespace
