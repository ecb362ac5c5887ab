// What a window looks like on its surface: the order in which parents and
// children paint, clipping by siblings and children, and the frame drawn
// from the window's styles.
#include "kvtest/golden.h"
#include "test_windows.h"
#include "win/menus.h"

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

// Where a frame answers WM_NCHITTEST: sizing corners reach along the edges,
// the caption's boxes and the caption, the client.
TEST_F(FramePaintTest, HitTestCodesFollowTheFrameAndCaption) {
    HWND top = Top(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND plain = Top(100, 350, 100, 50, WS_POPUP | WS_BORDER | WS_VISIBLE);
    struct Case {
        HWND hwnd;
        int x, y;  // window coordinates
        int code;
    } cases[] = {
        {top, 1, 1, HTTOPLEFT},      {top, 15, 1, HTTOPLEFT},   {top, 1, 15, HTTOPLEFT},
        {top, 150, 1, HTTOP},        {top, 298, 1, HTTOPRIGHT}, {top, 298, 100, HTRIGHT},
        {top, 1, 198, HTBOTTOMLEFT}, {top, 150, 198, HTBOTTOM}, {top, 296, 196, HTBOTTOMRIGHT},
        {top, 10, 10, HTSYSMENU},    {top, 150, 10, HTCAPTION}, {top, 288, 10, HTMAXBUTTON},
        {top, 270, 10, HTMINBUTTON}, {top, 150, 100, HTCLIENT}, {plain, 0, 20, HTBORDER},
        {plain, 50, 20, HTCLIENT},
    };
    for (const Case& c : cases) {
        RECT r;
        GetWindowRect(c.hwnd, &r);
        LPARAM at = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(r.left + c.x), static_cast<WORD>(r.top + c.y)));
        EXPECT_EQ(SendMessage(c.hwnd, WM_NCHITTEST, 0, at), c.code) << c.x << "," << c.y;
    }
}

uint32_t SysPixel(int index) {
    COLORREF c = GetSysColor(index);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

// The picture of a stock bitmap, or of one half of it.
win::Surface Stock(WORD id, int half = -1) {
    HBITMAP b = LoadBitmap(0, MAKEINTRESOURCE(id));
    win::Surface s = *win::BitmapSurface(b);
    DeleteObject(b);
    if (half < 0) return s;
    return kvtest::Crop(s, half * s.width / 2, 0, s.width / 2, s.height);
}

// The caption and its boxes from the window's styles and activation: the
// stock bitmaps in their places (an MDI child's system-menu box is the short
// one), the caption in the active or inactive colour, WM_NCACTIVATE
// switching it.
TEST_F(FramePaintTest, CaptionShowsTheStockBoxesAndTheActivationColours) {
    HWND top = Top(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, "Frame");
    HWND child = CreateWindow("TestWindow", "Child", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 20,
                              20, 200, 120, top, 0, kInstance, nullptr);
    win::test::PumpUntilIdle();
    int f = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
    win::Surface shot = win::CaptureWindow(top);
    EXPECT_EQ(kvtest::Crop(shot, f, f, box, box).pixels, Stock(OBM_CLOSE, 0).pixels);
    EXPECT_EQ(kvtest::Crop(shot, 300 - f - box, f, box, box).pixels, Stock(OBM_ZOOM).pixels);
    EXPECT_EQ(kvtest::Crop(shot, 300 - f - 2 * box, f, box, box).pixels, Stock(OBM_REDUCE).pixels);
    win::Surface inner = win::CaptureWindow(child);
    EXPECT_EQ(kvtest::Crop(inner, f, f, box, box).pixels, Stock(OBM_CLOSE, 1).pixels);
    // A black line closes the caption and divides it from its boxes.
    EXPECT_EQ(shot.At(150, f + box), 0u);
    EXPECT_EQ(shot.At(f + box, f + 5), 0u);
    EXPECT_EQ(shot.At(60, f + 3), SysPixel(COLOR_ACTIVECAPTION));
    EXPECT_EQ(inner.At(40, f + 3), SysPixel(COLOR_INACTIVECAPTION));
    SendMessage(child, WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(win::CaptureWindow(child).At(40, f + 3), SysPixel(COLOR_ACTIVECAPTION));
    HWND other = Top(400, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(win::CaptureWindow(top).At(60, f + 3), SysPixel(COLOR_INACTIVECAPTION));
    EXPECT_EQ(win::CaptureWindow(other).At(30, f + 3), SysPixel(COLOR_ACTIVECAPTION));
}

// The maximize box held down shows pressed while the pointer stays on it;
// released there it maximizes, released elsewhere it does nothing.
TEST_F(FramePaintTest, MaximizeBoxPressedAndReleased) {
    HWND top = Top(50, 50, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    win::test::PumpUntilIdle();
    int f = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
    auto boxPicture = [&] {
        RECT r;
        GetWindowRect(top, &r);
        return kvtest::Crop(win::CaptureWindow(top), r.right - r.left - f - box, f, box, box).pixels;
    };
    POINT on{static_cast<int16_t>(50 + 300 - f - box / 2), static_cast<int16_t>(50 + f + box / 2)};
    POINT off{200, 200};
    win::test::MouseDown(on);
    win::test::PumpUntilIdle();
    EXPECT_EQ(boxPicture(), Stock(OBM_ZOOMD).pixels);
    win::test::MouseMove(off);
    win::test::PumpUntilIdle();
    EXPECT_EQ(boxPicture(), Stock(OBM_ZOOM).pixels) << "off the box it shows raised";
    win::test::MouseUp(off);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_EQ(GetCapture(), 0);
    win::test::Click(on);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(top));
    EXPECT_EQ(boxPicture(), Stock(OBM_RESTORE).pixels);
}

// A press on the system-menu box drops the system menu; the command chosen
// comes as WM_SYSCOMMAND, and what the window's state rules out is grey.
TEST_F(FramePaintTest, SystemMenuBoxOffersTheCommandsTheStateAllows) {
    win::TestClock clock(1000);
    HWND top = Top(50, 50, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    win::test::PumpUntilIdle();
    int f = GetSystemMetrics(SM_CXFRAME);
    POINT box{static_cast<int16_t>(50 + f + 5), static_cast<int16_t>(50 + f + 5)};
    HMENU sys = GetSystemMenu(top, FALSE);
    win::QueueMenuChoice(SC_RESTORE);
    win::test::Click(box);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(IsZoomed(top) || IsIconic(top)) << "a grey command cannot be chosen";
    clock.Advance(GetDoubleClickTime() + 1);  // not a double click, which closes
    win::QueueMenuChoice(SC_MAXIMIZE);
    win::test::Click(box);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(top));
    // Opened again (and dismissed), the menu offers restoring instead.
    clock.Advance(GetDoubleClickTime() + 1);
    RECT r;
    GetWindowRect(top, &r);
    box = POINT{static_cast<int16_t>(r.left + f + 5), static_cast<int16_t>(r.top + f + 5)};
    win::test::Click(box);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
    // A double click on the box closes the window.
    clock.Advance(GetDoubleClickTime() + 1);
    win::test::DoubleClick(box);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(top));
}

// The caption dragged moves the window, a border or corner dragged sizes it
// (never below the minimum); the window's procedure sees none of the drag's
// mouse messages, and a maximized window stays where it is.
TEST_F(FramePaintTest, CaptionDragMovesAndBorderDragSizesTheWindow) {
    HWND top = Top(50, 50, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    win::test::PumpUntilIdle();
    auto drag = [](POINT from, POINT to) {
        win::test::MouseDown(from);
        win::test::PumpUntilIdle();
        win::test::MouseMove(
            POINT{static_cast<int16_t>((from.x + to.x) / 2), static_cast<int16_t>((from.y + to.y) / 2)});
        win::test::PumpUntilIdle();
        win::test::MouseMove(to);
        win::test::PumpUntilIdle();
        win::test::MouseUp(to);
        win::test::PumpUntilIdle();
    };
    auto rect = [&] {
        RECT r;
        GetWindowRect(top, &r);
        return std::vector<int>{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    Log().clear();
    drag({150, 60}, {180, 90});
    EXPECT_EQ(rect(), (std::vector<int>{80, 80, 300, 200}));
    EXPECT_EQ(CountOf(top, WM_MOUSEMOVE) + CountOf(top, WM_LBUTTONUP), 0) << "the drag took the mouse messages";
    EXPECT_GE(CountOf(top, WM_MOVE), 1);
    EXPECT_EQ(GetCapture(), 0);
    drag({379, 279}, {429, 309});  // the bottom-right corner
    EXPECT_EQ(rect(), (std::vector<int>{80, 80, 350, 230}));
    drag({80, 200}, {600, 200});  // the left border, far past the right one
    EXPECT_EQ(rect(),
              (std::vector<int>{80 + 350 - GetSystemMetrics(SM_CXMINTRACK), 80, GetSystemMetrics(SM_CXMINTRACK), 230}));
    ShowWindow(top, SW_SHOWMAXIMIZED);
    std::vector<int> zoomed = rect();
    drag({300, 10}, {350, 60});
    EXPECT_EQ(rect(), zoomed);
}

// A double click on the caption gives the command the maximize or restore
// box would; an icon is held as a caption everywhere, and its double click
// opens the window as it was.
TEST_F(FramePaintTest, CaptionAndIconDoubleClicksAreSystemCommands) {
    HWND top = Top(50, 50, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    win::test::PumpUntilIdle();
    auto commands = [&] {
        std::vector<WPARAM> out;
        for (const Logged& l : Log())
            if (l.hwnd == top && l.msg == WM_SYSCOMMAND) out.push_back(l.wParam & 0xFFF0);
        Log().clear();
        return out;
    };
    Log().clear();
    win::test::DoubleClick({150, 60});
    win::test::PumpUntilIdle();
    EXPECT_TRUE(IsZoomed(top));
    EXPECT_EQ(commands(), (std::vector<WPARAM>{SC_MOVE, SC_MAXIMIZE}));
    win::test::DoubleClick({150, 10});
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_EQ(commands(), (std::vector<WPARAM>{SC_MOVE, SC_RESTORE})) << "a maximized window stays put";

    ShowWindow(top, SW_MINIMIZE);
    win::test::PumpUntilIdle();
    RECT icon;
    GetWindowRect(top, &icon);
    POINT middle{static_cast<int16_t>((icon.left + icon.right) / 2),
                 static_cast<int16_t>((icon.top + icon.bottom) / 2)};
    EXPECT_EQ(SendMessage(top, WM_NCHITTEST, 0, static_cast<LPARAM>(MAKELONG(middle.x, middle.y))), HTCAPTION);
    Log().clear();
    win::test::DoubleClick(middle);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsIconic(top));
    EXPECT_EQ(commands(), (std::vector<WPARAM>{SC_MOVE, SC_RESTORE}));
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({50, 50, 350, 250}));
}

// A title wider than its caption shows its beginning; one that fits is centred.
TEST_F(FramePaintTest, LongTitlesShowTheirBeginning) {
    HWND narrow = Top(0, 0, 120, 60, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Sheet1 - A Title Far Too Long For It");
    HWND wide = Top(0, 100, 400, 60, WS_OVERLAPPEDWINDOW | WS_VISIBLE, "Sheet1");
    win::test::PumpUntilIdle();
    int f = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
    // The first column of ink in the caption between the system box and the others.
    auto firstInk = [&](HWND hwnd) {
        win::Surface s = win::CaptureWindow(hwnd);
        for (int x = f + box + 1; x < s.width - f - 2 * box; ++x)
            for (int y = f + 2; y < f + box - 2; ++y)
                if (s.At(x, y) == SysPixel(COLOR_CAPTIONTEXT) || s.At(x, y) == SysPixel(COLOR_INACTIVECAPTIONTEXT))
                    if (s.At(x, y) != s.At(f + box + 1, f + 1)) return x;
        return -1;
    };
    EXPECT_GE(firstInk(narrow), f + box + 1);
    EXPECT_LE(firstInk(narrow), f + box + 4) << "the beginning, not the middle";
    EXPECT_GT(firstInk(wide), 150) << "centred";
}

}  // namespace
