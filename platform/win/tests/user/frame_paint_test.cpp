// What a window looks like on its surface: the order in which parents and
// children paint, clipping by siblings and children, and the frame drawn
// from the window's styles.
#include "test_windows.h"

using namespace wintest;

namespace {

// A window that fills its client area with the colour in its first window word.
LRESULT FillProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        COLORREF c = static_cast<COLORREF>(GetWindowLong(hwnd, 0));
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &rc, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class FramePaintTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = FillProc;
        wc.hInstance = kInstance;
        wc.cbWndExtra = 4;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "Fill";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    HWND Filled(HWND parent, DWORD style, int x, int y, int cx, int cy, COLORREF colour) {
        HWND h = CreateWindow("Fill", "", style, x, y, cx, cy, parent, 0, kInstance, nullptr);
        SetWindowLong(h, 0, static_cast<LONG>(colour));
        return h;
    }
    static uint32_t Pixel(HWND top, int x, int y) { return win::CaptureWindow(top).At(x, y); }
};

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);
constexpr uint32_t kRedPixel = 0xFF0000, kBluePixel = 0x0000FF, kGreenPixel = 0x00FF00;

// A child painted at once (UpdateWindow) while its parent still waits for its
// first paint: the parent's paint goes under the child, not over it, at any
// depth and through a parent that clips its own children.
TEST_F(FramePaintTest, ChildrenPaintedBeforeTheirParentStayOnTop) {
    HWND top = Filled(0, WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, kBlue);
    HWND middle = Filled(top, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 150, 100, kGreen);
    HWND inner = Filled(middle, WS_CHILD | WS_VISIBLE, 20, 20, 50, 40, kRed);
    UpdateWindow(inner);
    EXPECT_EQ(Pixel(top, 40, 40), kRedPixel);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Pixel(top, 5, 5), kBluePixel);
    EXPECT_EQ(Pixel(top, 15, 15), kGreenPixel);
    EXPECT_EQ(Pixel(top, 40, 40), kRedPixel);
    // A later paint of the parent alone leaves the children as they are.
    InvalidateRect(top, nullptr, TRUE);
    ValidateRect(middle, nullptr);
    ValidateRect(inner, nullptr);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Pixel(top, 40, 40), kRedPixel);
}

// Overlapping siblings that clip each other: the upper one keeps its pixels
// when the lower one paints, and a click's reordering shows the other.
TEST_F(FramePaintTest, SiblingsClipEachOtherInZOrder) {
    HWND top = Filled(0, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 150, kBlue);
    HWND lower = Filled(top, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 100, 80, kGreen);
    HWND upper = Filled(top, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 50, 40, 100, 80, kRed);
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Pixel(top, 60, 50), kRedPixel);
    InvalidateRect(lower, nullptr, TRUE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Pixel(top, 60, 50), kRedPixel) << "the lower sibling is clipped by the upper";
    EXPECT_EQ(Pixel(top, 20, 20), kGreenPixel);
    SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Pixel(top, 60, 50), kGreenPixel) << "raised, it paints over the other";
    EXPECT_EQ(Pixel(top, 140, 100), kRedPixel);
}

}  // namespace
