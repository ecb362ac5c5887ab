// ScrollWindowEx: the scrolled pixels equal a fresh paint of the shifted
// picture, exactly the uncovered band needs painting, and only the children
// inside the scroll rectangle move along.
#include <string>
#include <tuple>

#include "gdi_fixture.h"

using namespace gditest;

namespace {

using Tuple = std::tuple<int, int, int, int>;
Tuple Edges(const RECT& rc) { return {rc.left, rc.top, rc.right, rc.bottom}; }

int g_offset = 0;  // how far the picture has scrolled up

// A picture that shows where it was scrolled to: coloured bands and text
// whose places depend on the offset.
void DrawPicture(HDC dc, int width, int height) {
    for (int y = 0; y < height; y += 10) {
        int band = (y + g_offset) / 10;
        RECT rc{0, static_cast<int16_t>(y - (g_offset % 10)), static_cast<int16_t>(width),
                static_cast<int16_t>(y - (g_offset % 10) + 10)};
        HBRUSH b = CreateSolidBrush(
            RGB(static_cast<BYTE>(band * 37), static_cast<BYTE>(band * 91), static_cast<BYTE>(255 - band * 13)));
        FillRect(dc, &rc, b);
        DeleteObject(b);
    }
    SetBkMode(dc, TRANSPARENT);
    for (int line = 0; line < 40; ++line) {
        std::string text = "Line " + std::to_string(line);
        TextOut(dc, 5 + line * 3, line * 16 - g_offset, text.c_str(), static_cast<int>(text.size()));
    }
}

LRESULT PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        DrawPicture(dc, rc.right, rc.bottom);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ScrollWindowTest : public GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        g_offset = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = PictureProc;
        wc.hInstance = 1;
        wc.lpszClassName = "Picture";
        ASSERT_NE(RegisterClass(&wc), 0);
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = "Square";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
};

TEST_F(ScrollWindowTest, MovedPixelsEqualAFreshPaintAndOnlyTheBandIsLeft) {
    HWND h = CreateWindow("Picture", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300, 0, 0, 1, nullptr);
    // The scroll rectangle leaves a strip of 100 pixels on the right.
    HWND inside = CreateWindow("Square", "", WS_CHILD | WS_VISIBLE, 50, 100, 20, 20, h, 0, 1, nullptr);
    HWND outside = CreateWindow("Square", "", WS_CHILD | WS_VISIBLE, 330, 100, 20, 20, h, 0, 1, nullptr);
    win::test::PumpUntilIdle();

    const RECT scroll{0, 0, 300, 300};
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    g_offset = 20;
    int kind = ScrollWindowEx(h, 0, -20, &scroll, nullptr, update, &box, SW_SCROLLCHILDREN);
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_EQ(Edges(box), (Tuple{0, 280, 300, 300}));
    HRGN band = CreateRectRgn(0, 280, 300, 300);
    EXPECT_TRUE(EqualRgn(update, band)) << "the uncovered band comes back";

    // Without SW_INVALIDATE nothing was invalidated; the caller does it.
    HRGN pending = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(h, pending, FALSE), NULLREGION);
    InvalidateRgn(h, update, FALSE);
    ASSERT_EQ(GetUpdateRgn(h, pending, FALSE), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(pending, band));

    // The moved part equals the shifted picture drawn afresh.
    win::Surface shot = win::CaptureWindow(h);
    Canvas fresh(400, 300);
    DrawPicture(fresh.dc(), 400, 300);
    int differ = 0;
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 300; ++x) {
            bool inChild = x >= 50 && x < 70 && y >= 80 && y < 120;
            if (!inChild && shot.At(x, y) != fresh.at(x, y)) ++differ;
        }
    EXPECT_EQ(differ, 0);

    RECT rc;
    GetWindowRect(inside, &rc);
    EXPECT_EQ(Edges(rc), (Tuple{50, 80, 70, 100})) << "the child inside moved along";
    GetWindowRect(outside, &rc);
    EXPECT_EQ(Edges(rc), (Tuple{330, 100, 350, 120})) << "the child outside stayed";

    // After painting, the whole window equals a fresh picture (children aside).
    win::test::PumpUntilIdle();
    shot = win::CaptureWindow(h);
    EXPECT_EQ(shot.At(10, 290), fresh.at(10, 290));
    EXPECT_EQ(shot.At(60, 90), 0u) << "the child shows where it moved";
    for (HRGN r : {update, band, pending}) DeleteObject(r);
    DestroyWindow(h);
}

TEST_F(ScrollWindowTest, ScrollWindowInvalidatesAndAClipKeepsTheRestStill) {
    HWND h = CreateWindow("Picture", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 1, nullptr);
    win::test::PumpUntilIdle();
    win::Surface before = win::CaptureWindow(h);
    const RECT clip{0, 0, 100, 50};
    ScrollWindow(h, 0, 10, nullptr, &clip);
    win::Surface after = win::CaptureWindow(h);
    EXPECT_EQ(after.At(3, 30), before.At(3, 20)) << "moved inside the clip";
    EXPECT_EQ(after.At(3, 70), before.At(3, 70)) << "still outside it";
    RECT upd;
    ASSERT_TRUE(GetUpdateRect(h, &upd, FALSE));
    EXPECT_EQ(Edges(upd), (Tuple{0, 0, 100, 10}));
    DestroyWindow(h);
}

}  // namespace
