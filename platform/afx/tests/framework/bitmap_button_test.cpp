// The owner-drawn bitmap button in a dialog: sized to its bitmap, showing
// the face of each state as the user sees it (up, pressed, focused,
// disabled), and refusing a set of bitmaps that does not load whole.
#include <string>
#include <vector>

#include "framework_fixture.h"
#include "win/pictures.h"

using namespace afxtest;

namespace {

constexpr UINT kUp = 201, kDown = 202, kFocus = 203, kDisabled = 204, kButton = 100;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

const DLGTEMPLATE kEmpty{WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 100, 60, ""};

// A bitmap of one colour with a black first column, so that the face is seen
// drawn from its own left edge.
void RegisterFace(UINT id, char colour, int width, int height) {
    static std::vector<std::vector<std::string>> keep;
    std::vector<std::string> rows(static_cast<size_t>(height),
                                  "#" + std::string(static_cast<size_t>(width - 1), colour));
    keep.push_back(rows);
    std::vector<const char*> pointers;
    for (const std::string& r : keep.back()) pointers.push_back(r.c_str());
    win::RegisterBitmapPicture(kInstance, MAKEINTRESOURCE(static_cast<WORD>(id)), pointers);
}

class BitmapButtonTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        app_.m_hInstance = kInstance;
        RegisterFace(kUp, 'R', 40, 24);
        RegisterFace(kDown, 'G', 40, 24);
        RegisterFace(kFocus, 'B', 40, 24);
        RegisterFace(kDisabled, 'Y', 40, 24);
        ASSERT_TRUE(dlg_.Create(&kEmpty));
        RECT rc{0, 0, 10, 10};
        ASSERT_TRUE(button_.Create("", WS_VISIBLE | BS_OWNERDRAW, rc, &dlg_, kButton));
    }
    void TearDown() override {
        dlg_.DestroyWindow();
        FrameworkTest::TearDown();
    }
    // The colour of the button's face at (x, y) of the button, as drawn.
    uint32_t Face(int x = 20, int y = 12) {
        win::test::PumpUntilIdle();
        RECT b, d;
        button_.GetWindowRect(&b);
        dlg_.GetWindowRect(&d);
        return win::CaptureWindow(dlg_.m_hWnd).At(b.left - d.left + x, b.top - d.top + y);
    }
    CWinApp app_{"Test Program"};
    CDialog dlg_;
    CBitmapButton button_;
};

TEST_F(BitmapButtonTest, SizedToItsBitmapAndDrawnFromItsCorner) {
    ASSERT_TRUE(button_.LoadBitmaps(kUp, kDown, kFocus, kDisabled));
    button_.SizeToContent();
    RECT r;
    button_.GetClientRect(&r);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 24);
    button_.Invalidate();
    EXPECT_EQ(Face(0, 5), 0u);
    EXPECT_EQ(Face(1, 5), kRed);
    EXPECT_EQ(Face(39, 23), kRed);
}

TEST_F(BitmapButtonTest, EachStateShowsItsOwnFace) {
    ASSERT_TRUE(button_.LoadBitmaps(kUp, kDown, kFocus, kDisabled));
    button_.SizeToContent();
    button_.Invalidate();
    EXPECT_EQ(Face(), kRed);
    POINT at = win::test::ClientPoint(button_.m_hWnd, 20, 12);
    win::test::MouseDown(at);
    EXPECT_EQ(Face(), kGreen) << "pressed";
    win::test::MouseUp(at);
    EXPECT_EQ(GetFocus(), button_.m_hWnd);
    EXPECT_EQ(Face(), kBlue) << "released, with the focus";
    SetFocus(dlg_.m_hWnd);
    EXPECT_EQ(Face(), kRed);
    button_.EnableWindow(false);
    EXPECT_EQ(Face(), kYellow) << "disabled";
}

TEST_F(BitmapButtonTest, TheUpBitmapStandsInForStatesWithoutOne) {
    ASSERT_TRUE(button_.LoadBitmaps(kUp));
    button_.SizeToContent();
    button_.EnableWindow(false);
    EXPECT_EQ(Face(), kRed);
    button_.EnableWindow(true);
    POINT at = win::test::ClientPoint(button_.m_hWnd, 20, 12);
    win::test::MouseDown(at);
    EXPECT_EQ(Face(), kRed);
    win::test::MouseUp(at);
}

TEST_F(BitmapButtonTest, ASetThatDoesNotLoadWholeIsRefused) {
    EXPECT_FALSE(button_.LoadBitmaps(999));
    EXPECT_FALSE(button_.LoadBitmaps(kUp, 999));
    button_.SizeToContent();
    RECT r;
    button_.GetClientRect(&r);
    EXPECT_EQ(r.right, 10) << "nothing kept: the size stays";
    EXPECT_TRUE(button_.LoadBitmaps(kUp, 0, kFocus));
}

}  // namespace
