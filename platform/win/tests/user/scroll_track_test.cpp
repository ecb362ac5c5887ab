// Scroll bars driven as a user drives them, headless on the test clock: held
// arrows repeat, a held page area repeats until the thumb reaches the pointer,
// a dragged thumb follows the pointer; window bars and SCROLLBAR controls
// behave alike.
#include <gtest/gtest.h>

#include <vector>

#include "test_windows.h"
#include "win/controls.h"

namespace {

using namespace wintest;

// The bar's geometry for a 200-pixel vertical bar: 17-pixel arrows and thumb.
constexpr int kArrow = 17, kLength = 200, kRoom = kLength - 3 * kArrow;

// A window that scrolls as far as its bars say, and logs what it is told.
LRESULT ScrollingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Log().push_back({hwnd, msg, wParam, lParam});
    if (msg == WM_VSCROLL) {
        HWND bar = HIWORD(static_cast<DWORD>(lParam));
        int kind = bar ? SB_CTL : SB_VERT;
        HWND target = bar ? bar : hwnd;
        int pos = GetScrollPos(target, kind);
        switch (wParam) {
        case SB_LINEDOWN:
            SetScrollPos(target, kind, pos + 1, TRUE);
            break;
        case SB_PAGEDOWN:
            SetScrollPos(target, kind, pos + 10, TRUE);
            break;
        case SB_THUMBPOSITION:
            SetScrollPos(target, kind, LOWORD(static_cast<DWORD>(lParam)), TRUE);
            break;
        default:
            break;
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class ScrollTrackTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = ScrollingProc;
        wc.hInstance = kInstance;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "Scrolling";
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    // A 100 x 200 window with a vertical bar on its right (x 83..99), or a
    // SCROLLBAR control in the same place of a plain window.
    HWND Make(bool control) {
        HWND top = CreateWindow("Scrolling", "", WS_POPUP | WS_VISIBLE | (control ? 0 : WS_VSCROLL), 0, 0, 100, 200, 0,
                                0, kInstance, nullptr);
        if (!control) return top;
        return CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 83, 0, 17, 200, top,
                            static_cast<HMENU>(5), kInstance, nullptr);
    }
    // The codes the window got, with their positions where they carry one.
    struct Code {
        WPARAM code;
        int pos;
        bool operator==(const Code&) const = default;
    };
    std::vector<Code> Codes() const {
        std::vector<Code> out;
        for (const Logged& l : Log())
            if (l.msg == WM_VSCROLL) out.push_back({l.wParam, static_cast<int>(LOWORD(static_cast<DWORD>(l.lParam)))});
        return out;
    }
    static void Hold(win::TestClock& clock, int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock.Advance(10);
            win::test::PumpUntilIdle();
        }
    }
};

TEST_F(ScrollTrackTest, AHeldArrowRepeatsOnTheClockThenEnds) {
    for (bool control : {false, true}) {
        SCOPED_TRACE(control ? "control" : "window bar");
        win::test::ResetWindowSystem();
        SetUp();
        win::TestClock clock(1000);
        HWND bar = Make(control);
        int kind = control ? SB_CTL : SB_VERT;
        SetScrollRange(bar, kind, 0, 100, TRUE);
        win::test::PumpUntilIdle();
        Log().clear();
        win::test::MouseDown({91, 190});
        win::test::PumpUntilIdle();
        EXPECT_EQ(Codes(), (std::vector<Code>{{SB_LINEDOWN, 0}})) << "one code at once";
        Hold(clock, 1000);
        win::test::MouseUp({91, 190});
        win::test::PumpUntilIdle();
        // Repeats after 200 ms, then every 50 ms up to the second.
        std::vector<Code> expected(1 + 17, Code{SB_LINEDOWN, 0});
        expected.push_back({SB_ENDSCROLL, 0});
        EXPECT_EQ(Codes(), expected);
        EXPECT_EQ(GetScrollPos(bar, kind), 18);
        EXPECT_EQ(GetCapture(), 0);
        // Nothing more once released.
        Log().clear();
        Hold(clock, 300);
        EXPECT_TRUE(Codes().empty());
    }
}

TEST_F(ScrollTrackTest, AHeldPageAreaStopsAtTheThumb) {
    win::TestClock clock(1000);
    HWND h = Make(false);
    win::test::PumpUntilIdle();
    Log().clear();
    win::test::MouseDown({91, 150});
    Hold(clock, 2000);
    win::test::MouseUp({91, 150});
    win::test::PumpUntilIdle();
    // Position 80 puts the thumb (17 + 80 * 149 / 100 = 136..152) under the pointer.
    std::vector<Code> expected(8, Code{SB_PAGEDOWN, 0});
    expected.push_back({SB_ENDSCROLL, 0});
    EXPECT_EQ(Codes(), expected);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 80);
    // Only the window's own procedure saw the bar's messages: no client mouse input.
    EXPECT_EQ(CountOf(h, WM_MOUSEMOVE), 0);
    EXPECT_EQ(CountOf(h, WM_LBUTTONUP), 0);
}

TEST_F(ScrollTrackTest, ADraggedThumbFollowsThePointer) {
    for (bool control : {false, true}) {
        SCOPED_TRACE(control ? "control" : "window bar");
        win::test::ResetWindowSystem();
        SetUp();
        HWND bar = Make(control);
        HWND top = control ? GetParent(bar) : bar;
        int kind = control ? SB_CTL : SB_VERT;
        win::test::PumpUntilIdle();
        Log().clear();
        // The thumb is at 17..33; the pointer takes it 3 pixels into it.
        const int grab = 3;
        win::test::MouseDown({91, kArrow + grab});
        win::test::PumpUntilIdle();
        EXPECT_EQ(GetCapture(), bar);
        auto posAt = [&](int y) { return ((y - grab - kArrow) * 100 + kRoom / 2) / kRoom; };
        std::vector<Code> expected;
        for (int y : {60, 100, 150}) {
            win::test::MouseMove({91, static_cast<int16_t>(y)});
            win::test::PumpUntilIdle();
            expected.push_back({SB_THUMBTRACK, posAt(y)});
        }
        // The bar shows the thumb under the pointer while the position is unchanged.
        EXPECT_EQ(GetScrollPos(bar, kind), 0);
        win::Surface shot = win::CaptureWindow(top);
        int thumb = kArrow + posAt(150) * kRoom / 100;
        EXPECT_EQ(shot.At(91, thumb), 0x000000u) << "the thumb's frame";
        EXPECT_EQ(shot.At(91, thumb + 1), 0xFFFFFFu) << "its highlight";
        EXPECT_EQ(shot.At(91, thumb + kArrow - 2), 0x808080u) << "its shadow";
        EXPECT_EQ(shot.At(91, kArrow + 5), 0xC0C0C0u) << "no thumb left where it was";
        win::test::MouseUp({91, 150});
        win::test::PumpUntilIdle();
        expected.push_back({SB_THUMBPOSITION, posAt(150)});
        expected.push_back({SB_ENDSCROLL, 0});
        EXPECT_EQ(Codes(), expected);
        EXPECT_EQ(GetScrollPos(bar, kind), posAt(150));
        for (const Logged& l : Log()) {
            if (l.msg == WM_VSCROLL) {
                EXPECT_EQ(HIWORD(static_cast<DWORD>(l.lParam)), control ? bar : 0);
            }
        }
    }
}

TEST_F(ScrollTrackTest, ScrollBarStylesGetTheirRangesFromCreateWindow) {
    HWND h = Top(0, 0, 100, 100, WS_POPUP | WS_VSCROLL | WS_HSCROLL);
    for (int bar : {SB_HORZ, SB_VERT}) {
        int min = -1, max = -1;
        GetScrollRange(h, bar, &min, &max);
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 100);
    }
}

}  // namespace
