// The colour swatch "KVPrsClr" as a dialog sees it: messages 1224 and 1225,
// the arrow keys, clicks inside and on the border of a cell, a resize, two
// swatches of different sizes, and the painted cells.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "color_swatch.h"
#include "kvtest/env.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Holds two swatches of different sizes under one host window, to tell what swatches share (the
// colour table) from what each keeps for itself (cell size and selection). The table belongs to no
// window and outlives them, so it is reset on both sides of a test.
class SwatchTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        PrsResetSwatchTable();
        ASSERT_TRUE(PrsRegisterSwatchClass(0));
        parent_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        small_ = Make(10, 10, 168, 72);
        large_ = Make(10, 100, 400, 240);
    }
    void TearDown() override {
        // Destroying the host destroys its child swatches too. It comes before the class is
        // unregistered, because a window class with live windows cannot be removed.
        DestroyWindow(parent_);
        PrsUnregisterSwatchClass(0);
        PrsResetSwatchTable();
    }
    HWND Make(int x, int y, int w, int h) {
        return CreateWindow(kPrsSwatchClassName, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent_, 0, 0, nullptr);
    }
    static std::pair<int, int> Selection(HWND swatch) {
        int row = -1, column = -1;
        PrsSwatchSelection(swatch, &row, &column);
        return {row, column};
    }
    static COLORREF Read(HWND swatch) {
        // Starts as a colour that no test expects, so a message that goes unanswered fails the
        // comparison.
        COLORREF color = 0xDEADBEEF;
        SendMessage(swatch, kPrsSwatchGetColor, 0, reinterpret_cast<LPARAM>(&color));
        return color;
    }
    static POINT Centre(HWND swatch, int row, int column) {
        RECT rc{};
        PrsSwatchCellRect(swatch, row, column, &rc);
        return {static_cast<int16_t>((rc.left + rc.right) / 2), static_cast<int16_t>((rc.top + rc.bottom) / 2)};
    }
    static void ClickAt(HWND swatch, POINT pt) {
        win::test::Click(win::test::ClientPoint(swatch, pt.x, pt.y));
        win::test::PumpUntilIdle();
    }
    HWND parent_ = 0, small_ = 0, large_ = 0;
};

TEST_F(SwatchTest, SetAndReadSelectArrowClickAndResizeAsATable) {
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        std::pair<int, int> selected;
        COLORREF read;
        COLORREF lastCell;
    };
    auto set = [](COLORREF c) {
        return [c](HWND s) { SendMessage(s, kPrsSwatchSetColor, 0, static_cast<LPARAM>(c)); };
    };
    auto keys = [](std::initializer_list<UINT> list) {
        // Copies the keys into a vector because the array behind an initializer_list is temporary,
        // while the returned function runs later, in the loop over the cases.
        return [vks = std::vector<UINT>(list)](HWND s) {
            SetFocus(s);
            for (UINT vk : vks) SendMessage(s, WM_KEYDOWN, vk, 0);
        };
    };
    const COLORREF kWhite = 0x00FFFFFF;
    // A colour that is set goes into the last cell, and the first cell in row order that holds it
    // is selected: white is found at 0,1 before 5,7. The keys of the "left and up" row lead from
    // 0,0 through 0,1 and 1,1 to 1,0 and back, and the presses against an edge change nothing.
    const Case kCases[] = {
        {"white selects its first cell and whitens the last", set(kWhite), {0, 1}, kWhite, kWhite},
        {"a colour no cell holds selects the last cell", set(0x00123456), {5, 7}, 0x00123456, 0x00123456},
        {"pure red", set(RGB(0xFF, 0, 0)), {1, 0}, RGB(0xFF, 0, 0), RGB(0xFF, 0, 0)},
        {"the dark blue of row 3, column 5 is 00 00 0A",
         set(RGB(0, 0, 0x0A)),
         {3, 5},
         RGB(0, 0, 0x0A),
         RGB(0, 0, 0x0A)},
        {"right and down stop at the last cell",
         [&](HWND s) {
             set(0x00123456)(s), keys({VK_RIGHT, VK_DOWN})(s);
         },
         {5, 7},
         0x00123456,
         0x00123456},
        {"left and up stop at the first cell",
         keys({VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP, VK_UP}),
         {0, 0},
         RGB(0xFF, 0x80, 0x80),
         kWhite},
        {"a click inside a cell selects it",
         [&](HWND s) { ClickAt(s, Centre(s, 2, 3)); },
         {2, 3},
         RGB(0x00, 0x80, 0x80),
         kWhite},
        {"a click on a border selects nothing",
         [&](HWND s) {
             RECT rc{};
             PrsSwatchCellRect(s, 2, 3, &rc);
             // A 320 x 96 swatch has cells of 36 x 12, and cell 2,3 spans 122 to 158 by 30 to 42.
             // The points 122,36 and 140,42 lie on its edges, which do not count as inside, so the
             // selection stays at 0,0.
             ClickAt(s, {rc.left, static_cast<int16_t>((rc.top + rc.bottom) / 2)});
             ClickAt(s, {static_cast<int16_t>((rc.left + rc.right) / 2), rc.bottom});
         },
         {0, 0},
         RGB(0xFF, 0x80, 0x80),
         kWhite},
        {"a resize keeps the cells",
         [&](HWND s) {
             RECT before{};
             PrsSwatchCellRect(s, 4, 6, &before);
             MoveWindow(s, 0, 0, 600, 400, TRUE);
             RECT after{};
             PrsSwatchCellRect(s, 4, 6, &after);
             EXPECT_EQ(std::tuple(before.left, before.top, before.right, before.bottom),
                       std::tuple(after.left, after.top, after.right, after.bottom));
             // The centre is still 260,64. The enlarged swatch now overlaps its siblings, but that
             // point lies right of the small one and above the large one, so neither can catch the
             // click.
             ClickAt(s, Centre(s, 4, 6));
         },
         {4, 6},
         RGB(0x40, 0x00, 0x40),
         kWhite},
    };
    for (const Case& c : kCases) {
        // The last cell keeps the colour set by an earlier row, so without this reset the rows
        // that expect white there would fail.
        PrsResetSwatchTable();
        HWND swatch = Make(10, 360, 320, 96);
        c.act(swatch);
        EXPECT_EQ(Selection(swatch), c.selected) << c.what;
        EXPECT_EQ(Read(swatch), c.read) << c.what;
        EXPECT_EQ(PrsSwatchColor(5, 7), c.lastCell) << c.what;
        // Without this answer a dialog would use the arrow keys to move between its controls.
        EXPECT_EQ(SendMessage(swatch, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS) << c.what;
        DestroyWindow(swatch);
    }
}

TEST_F(SwatchTest, TwoSwatchesOfDifferentSizesHitTestAndPaintWithTheirOwnCells) {
    RECT smallCell{}, largeCell{};
    PrsSwatchCellRect(small_, 2, 3, &smallCell);
    PrsSwatchCellRect(large_, 2, 3, &largeCell);
    // 168 x 72: cells of 17 x 8; 400 x 240: cells of 46 x 36.
    EXPECT_EQ(smallCell.right - smallCell.left, 17);
    EXPECT_EQ(smallCell.bottom - smallCell.top, 8);
    EXPECT_EQ(largeCell.right - largeCell.left, 46);
    EXPECT_EQ(largeCell.bottom - largeCell.top, 36);
    // The cell size is an eighth of the width and a sixth of the height, less 4: 400 / 8 - 4 = 46
    // and 240 / 6 - 4 = 36. Columns are 4 pixels apart but rows only 2, which puts cell 2,3 at
    // 152,78.
    EXPECT_EQ(largeCell.left, 2 + 3 * (46 + 4));
    EXPECT_EQ(largeCell.top, 2 + 2 * (36 + 2));
    // The small swatch, made first, still hit-tests with its own cells.
    ClickAt(small_, Centre(small_, 4, 1));
    // The click lands at 31,46. By the large swatch's cells that point would be in cell 1,0, so a
    // cell size shared between windows would show here.
    EXPECT_EQ(Selection(small_), std::pair(4, 1));
    ClickAt(large_, Centre(large_, 1, 6));
    EXPECT_EQ(Selection(large_), std::pair(1, 6));
    EXPECT_EQ(Selection(small_), std::pair(4, 1));
    // A colour set in one shows in the last cell of both.
    SendMessage(large_, kPrsSwatchSetColor, 0, 0x00123456);
    InvalidateRect(small_, nullptr, TRUE);
    InvalidateRect(large_, nullptr, TRUE);
    UpdateWindow(small_);
    UpdateWindow(large_);
    for (HWND swatch : {small_, large_}) {
        HDC dc = GetDC(swatch);
        for (int r = 0; r < kPrsSwatchRows; ++r)
            for (int c = 0; c < kPrsSwatchColumns; ++c) {
                POINT p = Centre(swatch, r, c);
                EXPECT_EQ(GetPixel(dc, p.x, p.y), PrsSwatchColor(r, c)) << r << "," << c;
            }
        // The selected cell's hollow frame: one pixel inside its rectangle, black.
        int row = 0, column = 0;
        PrsSwatchSelection(swatch, &row, &column);
        RECT rc{};
        PrsSwatchCellRect(swatch, row, column, &rc);
        // Neither selected cell, 4,1 in small_ nor 5,7 in large_, is black itself, so a black
        // pixel here comes from the frame.
        EXPECT_EQ(GetPixel(dc, (rc.left + rc.right) / 2, rc.top + 1), 0x000000u);
        EXPECT_EQ(GetPixel(dc, rc.left + 1, (rc.top + rc.bottom) / 2), 0x000000u);
        ReleaseDC(swatch, dc);
    }
    EXPECT_EQ(PrsSwatchColor(5, 7), 0x00123456u);
}

}  // namespace
