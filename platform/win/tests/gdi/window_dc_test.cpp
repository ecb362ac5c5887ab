// Window DCs: painting is clipped to the window, backgrounds come from the
// class, windows are saved as PNG, recorded, and scrolled.
#include "gdi_fixture.h"
#include "kvtest/env.h"

using namespace gditest;

namespace {

// Creates windows, lets them paint and reads their pixels back to check clipping, backgrounds,
// saving, recording and scrolling. The fixture registers one class that leaves everything to
// DefWindowProc and one that paints black far beyond its own borders. Painting happens when
// messages are pumped, so PumpUntilIdle has to run before CaptureWindow wherever a test wants
// painted content. The scroll test captures without a second pump, because it looks at the state
// before the uncovered part is repainted.
LRESULT PaintBlack(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Reaches past all four sides, so that nothing but the DC's clipping limits the fill.
        RECT huge{-100, -100, 1000, 1000};
        FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class WindowDcTest : public GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = 1;
        // A class may name a system colour in place of a brush; the added 1 keeps colour index 0
        // apart from "no brush".
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "Plain";
        ASSERT_NE(RegisterClass(&wc), 0);
        // The same structure is used again, so "Black" has the window background brush as well.
        wc.lpfnWndProc = PaintBlack;
        wc.lpszClassName = "Black";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
};

TEST_F(WindowDcTest, ChildPaintingStaysInsideTheChild) {
    HWND top = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, 0, 0, 1, nullptr);
    HWND child = CreateWindow("Black", "", WS_CHILD | WS_VISIBLE, 10, 5, 8, 6, top, 0, 1, nullptr);
    ASSERT_NE(child, 0);
    win::test::PumpUntilIdle();
    win::Surface s = win::CaptureWindow(top);
    ASSERT_EQ(s.width, 40);
    int black = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The child covers columns 10 to 17 and rows 5 to 10, which is 8 * 6 = 48 black
            // pixels.
            bool inside = x >= 10 && x < 18 && y >= 5 && y < 11;
            EXPECT_EQ(s.At(x, y), inside ? 0u : 0xFFFFFFu) << x << "," << y;
            black += s.At(x, y) == 0;
        }
    EXPECT_EQ(black, 48);
    win::Surface c = win::CaptureWindow(child);
    EXPECT_EQ(c.width, 8);
    // A captured child has its own origin, so (7, 5) is its bottom right pixel.
    EXPECT_EQ(c.At(7, 5), 0u);
}

TEST_F(WindowDcTest, ClipSiblingsKeepsAChildOffItsUpperSibling) {
    HWND top = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, 0, 0, 1, nullptr);
    HWND upper = CreateWindow("Plain", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 0, 1, nullptr);
    // The sibling created first lies on top. The two overlap from 5 to 9 both ways: (7, 7) is in
    // both, (12, 12) only in the black one.
    CreateWindow("Black", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 5, 5, 20, 20, top, 0, 1, nullptr);
    win::test::PumpUntilIdle();
    win::Surface s = win::CaptureWindow(top);
    EXPECT_EQ(s.At(7, 7), 0xFFFFFFu) << "under the upper sibling";
    EXPECT_EQ(s.At(12, 12), 0u);
    (void)upper;
}

TEST_F(WindowDcTest, BackgroundComesFromTheClassBrush) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HWND h = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 1, nullptr);
    SetClassWord(h, GCW_HBRBACKGROUND, red);
    // TRUE asks for the background to be erased; this class paints nothing itself, so the new
    // brush would not show otherwise.
    InvalidateRect(h, nullptr, TRUE);
    win::test::PumpUntilIdle();
    // Surface pixels hold red in the high byte, while a COLORREF holds it in the low one.
    EXPECT_EQ(win::CaptureWindow(h).At(5, 5), 0xFF0000u);
    DestroyWindow(h);
    DeleteObject(red);
}

TEST_F(WindowDcTest, WindowSavedAsPngMatchesItsPixels) {
    kvtest::TempDir dir("winpng");
    HWND h = CreateWindow("Plain", "Saved", WS_OVERLAPPED | WS_VISIBLE, 10, 10, 120, 80, 0, 0, 1, nullptr);
    win::test::PumpUntilIdle();
    // Drawn after the pump, so the window's first erase cannot wipe the rectangle out.
    HDC dc = GetDC(h);
    Rectangle(dc, 5, 5, 50, 30);
    ReleaseDC(h, dc);
    std::string path = (dir / "w.png").string();
    ASSERT_TRUE(win::SaveWindowPng(h, path));
    win::Surface back;
    ASSERT_TRUE(win::ReadPng(path, &back));
    EXPECT_EQ(back.pixels, win::CaptureWindow(h).pixels);
    EXPECT_EQ(back.width, 120);
    EXPECT_EQ(back.At(0, 0), 0u) << "the frame is painted";
}

TEST_F(WindowDcTest, WindowRecordingListsThePaintCalls) {
    HWND h = CreateWindow("Black", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 1, nullptr);
    win::test::PumpUntilIdle();
    // Recording starts after the first paint, so the list holds just the one repaint asked for
    // below.
    win::RecordWindow(h, true);
    InvalidateRect(h, nullptr, FALSE);
    win::test::PumpUntilIdle();
    // The coordinates are listed as the caller passed them, not as clipped to the 10 by 10 window.
    EXPECT_EQ(win::WindowRecording(h), std::vector<std::string>{"FillRect(-100,-100,1000,1000)"});
    win::RecordWindow(h, false);
}

TEST_F(WindowDcTest, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
    HWND h = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, 0, 0, 1, nullptr);
    win::test::PumpUntilIdle();
    HDC dc = GetDC(h);
    SetPixel(dc, 5, 10, RGB(0, 0, 0));
    ReleaseDC(h, dc);
    ScrollWindow(h, 0, -4, nullptr, nullptr);
    win::Surface s = win::CaptureWindow(h);
    // The pixel moves from row 10 to row 6, and the four rows from 20 - 4 = 16 down are uncovered.
    EXPECT_EQ(s.At(5, 6), 0u);
    RECT upd;
    ASSERT_TRUE(GetUpdateRect(h, &upd, FALSE));
    EXPECT_EQ(upd.top, 16);
    EXPECT_EQ(upd.bottom, 20);
}

}  // namespace
