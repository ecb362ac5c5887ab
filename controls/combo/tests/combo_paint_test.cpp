// The combo as people see it, headless: the dropped-down list and the
// button's raised and pressed faces matched with golden pictures and checked
// at named pixels, the drop-down-list style's focused text, and printing
// into a host's device context.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "combo_fixture.h"
#include "kvtest/golden.h"
#include "win/gdi.h"
#include "win/user.h"

using namespace kvcombotest;
namespace wt = win::test;

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0xC0C0C0, kDark = 0x808080;

std::string Golden(const char* name) { return std::string(KV_COMBO_FIXTURES) + "/" + name; }

// The first pixel of `color` in reading order, or (-1, -1).
POINT Find(const win::Surface& s, uint32_t color) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) == color) return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    return POINT{-1, -1};
}

class ComboPaint : public ComboTest {};

TEST_F(ComboPaint, TheDroppedDownListMatchesItsGolden) {
    Widths({80, 80});
    HWND combo = MakeCombo(10, 10, 150, 20);
    KVCOMBODEF def = host_.ComboDefinition();
    def.style = KVCS_DROPDOWN | KVGS_NOROWHEADERS;
    def.columnCount = 2;
    def.visibleColumns = 2;
    def.visibleRows = 5;
    rows_ = 8;
    ASSERT_EQ(Define(combo, def), 1);
    SetWindowText(combo, "R2C1");
    SendMessage(combo, KVCOMBOMSG_SELECTROW, 0, 2);
    ClickButton(combo);
    HWND list = List(combo);
    ASSERT_TRUE(IsWindowVisible(list));
    wt::PumpUntilIdle();
    win::Surface shot = win::CaptureWindow(list);
    ASSERT_EQ(shot.width, 160);
    ASSERT_EQ(shot.height, 5 * 16 + 22 + 1);
    EXPECT_TRUE(kvtest::MatchesGolden(shot, Golden("combo_list.png")));
    // A one-pixel black border, white headers, the current row highlighted
    // across in the system colours.
    EXPECT_EQ(shot.At(0, 0), kBlack);
    EXPECT_EQ(shot.At(shot.width - 1, shot.height - 1), kBlack);
    EXPECT_EQ(shot.At(40, 5), kWhite);
    const uint32_t highlight = win::PixelFromColor(GetSysColor(COLOR_HIGHLIGHT));
    const int rowY = 1 + 22 + 16 + 8;  // row 2
    EXPECT_EQ(shot.At(3, rowY), highlight);
    EXPECT_EQ(shot.At(120, rowY), highlight);
    EXPECT_NE(shot.At(120, rowY + 16), highlight);
}

TEST_F(ComboPaint, TheButtonFaceRaisedAndPressed) {
    HWND combo = DropDownCombo();
    HWND button = GetDlgItem(combo, kComboButtonId);
    wt::PumpUntilIdle();
    win::Surface raised = win::CaptureWindow(button);
    EXPECT_TRUE(kvtest::MatchesGolden(raised, Golden("combo_button_raised.png")));
    clock_.Advance(1000);
    wt::MouseDown(wt::ClientPoint(button, 5, 5));
    wt::PumpUntilIdle();
    win::Surface pressed = win::CaptureWindow(button);
    EXPECT_TRUE(kvtest::MatchesGolden(pressed, Golden("combo_button_pressed.png")));
    wt::MouseUp(wt::ClientPoint(button, 5, 5));
    wt::PumpUntilIdle();
    // Raised: white light at the top left, the shadow at the bottom right;
    // pressed: the shadow at the top left and no light.
    EXPECT_EQ(raised.At(0, 0), kBlack);
    EXPECT_EQ(raised.At(1, 1), kWhite);
    EXPECT_EQ(raised.At(raised.width - 2, raised.height - 2), kDark);
    EXPECT_EQ(pressed.At(2, 2), kDark);
    EXPECT_EQ(pressed.At(pressed.width - 3, pressed.height - 3), kGrey);
    // The arrow moves down and to the right.
    const win::Surface inner = kvtest::Crop(raised, 3, 3, raised.width - 6, raised.height - 6);
    const win::Surface innerPressed = kvtest::Crop(pressed, 3, 3, pressed.width - 6, pressed.height - 6);
    const POINT a = Find(inner, kBlack);
    const POINT b = Find(innerPressed, kBlack);
    ASSERT_GE(a.x, 0);
    EXPECT_GT(b.x, a.x);
    EXPECT_GT(b.y, a.y);
}

TEST_F(ComboPaint, ADropDownListComboPaintsItsTextInHighlightWhenFocused) {
    HWND combo = DropDownCombo(KVCS_DROPDOWNLIST);
    SetWindowText(combo, "Text");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(combo, kComboEditPartId)));
    wt::PumpUntilIdle();
    win::Surface plain = win::CaptureWindow(combo);
    EXPECT_EQ(plain.At(60, 10), kWhite);
    SetFocus(combo);
    wt::PumpUntilIdle();
    win::Surface focused = win::CaptureWindow(combo);
    EXPECT_EQ(focused.At(60, 10), win::PixelFromColor(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_NE(Find(kvtest::Crop(focused, 0, 0, 40, 20), win::PixelFromColor(GetSysColor(COLOR_HIGHLIGHTTEXT))).x, -1);
    EXPECT_TRUE(kvtest::MatchesGolden(focused, Golden("combo_droplist_focused.png")));
}

TEST_F(ComboPaint, PrintingDrawsTheTextAndTheFaceAtTheButtonsPlace) {
    HWND combo = DropDownCombo();
    SetWindowText(combo, "Print");
    auto page = std::make_shared<win::Surface>(120, 20);
    HDC dc = win::CreateSurfaceDC(page);
    EXPECT_EQ(SendMessage(combo, WM_PAINT, static_cast<WPARAM>(dc), 0), 1);
    DeleteDC(dc);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The face: its frame and grey at the button's place.
    EXPECT_EQ(page->At(120 - bar, 0), kBlack);
    EXPECT_EQ(page->At(120 - bar + 1, 1), kWhite);
    EXPECT_NE(Find(kvtest::Crop(*page, 120 - bar, 0, bar, 20), kGrey).x, -1);
    // The text at the left.
    EXPECT_NE(Find(kvtest::Crop(*page, 0, 0, 40, 20), kBlack).x, -1);

    // Through a second context: the text, no face.
    auto out = std::make_shared<win::Surface>(120, 20);
    auto attr = std::make_shared<win::Surface>(120, 20);
    HDC o = win::CreateSurfaceDC(out);
    HDC a = win::CreateSurfaceDC(attr);
    EXPECT_EQ(SendMessage(combo, WM_PAINT, static_cast<WPARAM>(o), static_cast<LPARAM>(a)), 1);
    DeleteDC(o);
    DeleteDC(a);
    EXPECT_NE(Find(kvtest::Crop(*out, 0, 0, 40, 20), kBlack).x, -1);
    EXPECT_EQ(Find(kvtest::Crop(*out, 120 - bar, 0, bar, 20), kGrey).x, -1);
}

}  // namespace
