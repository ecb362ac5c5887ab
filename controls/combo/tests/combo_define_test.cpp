// Defining a combo as a host does: corrected values read back, colours, the
// list's size from its columns and rows, the button's height, and the list
// placed below or above the combo on the 1024 x 768 screen.
#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "win/user.h"

using namespace kvgridtest;

namespace {

class ComboDefine : public GridTest {
public:
    HWND MakeCombo(int x = 10, int y = 10, int w = 120, int h = 20) {
        return CreateWindow(kComboClassName, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent_, 0, 0, nullptr);
    }
    static LRESULT Define(HWND combo, const KVCOMBODEF& def) {
        return SendMessage(combo, KVCOMBOMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    }
    static KVCOMBODEF ComboDef(HWND combo) {
        KVCOMBODEF d{};
        EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&d)), 1);
        return d;
    }
    // The drop-down grid: a pop-up owned, as every owned window is, by the
    // top-level window of the combo (the tests keep one combo at a time).
    HWND List(HWND) const {
        struct Find {
            HWND owner;
            HWND found;
        } find{parent_, 0};
        EnumWindows(
            [](HWND h, LPARAM p) -> BOOL {
                auto* f = reinterpret_cast<Find*>(p);
                if (GetWindow(h, GW_OWNER) == f->owner && ClassOf(h) == kGridClassName) f->found = h;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.found;
    }
    static RECT ScreenRect(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
    // The host answers every column request with these widths.
    void Widths(std::vector<int16_t> widths) {
        host_.onCall = [widths](const Call& call, KVGRIDINFO* info) -> std::optional<int16_t> {
            if (call.code != KVCN_GETLISTCOLUMN || !info) return std::nullopt;
            auto* column = reinterpret_cast<KVGRIDCOLUMN*>(info->value);
            if (column->number >= 1 && column->number <= static_cast<int32_t>(widths.size()))
                column->width = widths[column->number - 1];
            return std::nullopt;
        };
    }
    RecordingHost host_;
};

TEST_F(ComboDefine, OutOfRangeValuesAreCorrectedAndReadBack) {
    HWND combo = MakeCombo();
    KVCOMBODEF def = host_.ComboDefinition();
    def.columnCount = 0;
    def.displayColumn = 5;
    def.visibleColumns = 0;
    def.visibleRows = 0;
    def.itemHeight = 0;
    def.reserved = 0x12345678;
    ASSERT_EQ(Define(combo, def), 1);
    KVCOMBODEF got = ComboDef(combo);
    EXPECT_EQ(got.columnCount, 1);
    EXPECT_EQ(got.displayColumn, 1);
    EXPECT_EQ(got.visibleColumns, 1);
    EXPECT_EQ(got.visibleRows, 7);
    EXPECT_EQ(got.itemHeight, 20);
    EXPECT_EQ(got.reserved, 0x12345678u);
    // Rows of 20 pixels: 7 x 20 + 22 + 1.
    EXPECT_EQ(GetDef(List(combo)).rowHeight, 20);
    RECT list = ScreenRect(List(combo));
    EXPECT_EQ(list.bottom - list.top, 7 * 20 + 22 + 1);

    // A display column beyond the columns falls back to the first.
    def = host_.ComboDefinition();
    def.columnCount = 3;
    def.displayColumn = 5;
    def.visibleColumns = 4;
    ASSERT_EQ(Define(combo, def), 1);
    got = ComboDef(combo);
    EXPECT_EQ(got.columnCount, 3);
    EXPECT_EQ(got.displayColumn, 1);
    EXPECT_EQ(got.visibleColumns, 1);
}

TEST_F(ComboDefine, ColoursWithAHighByteAreCorrectedByDefineAndKeptBySetColors) {
    HWND combo = MakeCombo();
    KVCOMBODEF def = host_.ComboDefinition();
    def.backColor = 0x01000000;
    def.textColor = 0x02000000;
    ASSERT_EQ(Define(combo, def), 1);
    KVCOMBODEF got = ComboDef(combo);
    EXPECT_EQ(got.backColor, 0x00FFFFFFu);
    EXPECT_EQ(got.textColor, 0u);
    KVGRIDDEF list = GetDef(List(combo));
    EXPECT_EQ(list.cellBackColor, 0x00FFFFFFu);
    EXPECT_EQ(list.headerBackColor, 0x00FFFFFFu);
    EXPECT_EQ(list.noActivate, 1);
    EXPECT_EQ(list.style & 0x3000E060u, 0x3000E060u);

    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_SETCOLORS, 0, reinterpret_cast<LPARAM>(&def)), 1);
    got = ComboDef(combo);
    EXPECT_EQ(got.backColor, 0x01000000u);
    EXPECT_EQ(got.textColor, 0x02000000u);
}

TEST_F(ComboDefine, TheDefaultListIs135PixelsHighAndAtLeastAsWideAsTheCombo) {
    HWND combo = MakeCombo(10, 10, 200, 20);
    ASSERT_EQ(Define(combo, host_.ComboDefinition()), 1);
    RECT list = ScreenRect(List(combo));
    EXPECT_EQ(list.bottom - list.top, 135);
    // 60 + 60 is narrower than the combo: the list takes the combo's width.
    EXPECT_EQ(list.right - list.left, 200);
    EXPECT_FALSE(IsWindowVisible(List(combo)));
    EXPECT_EQ(host_.Count(KVCN_GETLISTCOLUMN), 1);
}

TEST_F(ComboDefine, NarrowColumnsGetTheDefaultWidth) {
    struct Case {
        int16_t width;
        int16_t expected;
    };
    for (Case c : {Case{10, 60}, Case{21, 60}, Case{22, 22}, Case{0, 60}, Case{150, 150}}) {
        SCOPED_TRACE(c.width);
        HWND combo = MakeCombo(10, 10, 20, 20);
        Widths({c.width});
        ASSERT_EQ(Define(combo, host_.ComboDefinition()), 1);
        KVGRIDCOLUMN column = GetColumn(List(combo), 1);
        EXPECT_EQ(column.width, c.expected);
        RECT list = ScreenRect(List(combo));
        EXPECT_EQ(list.right - list.left, c.expected);
        DestroyWindow(combo);
    }
}

TEST_F(ComboDefine, TheLeadingColumnsPastAThirdOfTheScreenSetTheWidth) {
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    for (bool rowHeaders : {false, true}) {
        SCOPED_TRACE(rowHeaders);
        HWND combo = MakeCombo(10, 10, 100, 20);
        Widths({150, 150, 150, 150});
        KVCOMBODEF def = host_.ComboDefinition();
        def.columnCount = 4;
        def.visibleColumns = 4;
        // The default style has no row headers.
        if (rowHeaders) def.style &= ~KVGS_NOROWHEADERS;
        ASSERT_EQ(Define(combo, def), 1);
        // 150 + 150 + 150 passes 341 at the third column.
        EXPECT_EQ(ComboDef(combo).visibleColumns, 3);
        RECT list = ScreenRect(List(combo));
        EXPECT_EQ(list.right - list.left, rowHeaders ? 510 : 450);
        // Fewer visible columns than columns: the horizontal bar is counted.
        EXPECT_EQ(list.bottom - list.top, 7 * 16 + 22 + GetSystemMetrics(SM_CYHSCROLL) + 1);
        DestroyWindow(combo);
    }
}

TEST_F(ComboDefine, AHugeRowCountIsCutAtTheScreenHeight) {
    HWND combo = MakeCombo(10, 10, 100, 20);
    KVCOMBODEF def = host_.ComboDefinition();
    def.visibleRows = 3000;  // 3000 x 16 would wrap a 16-bit height
    ASSERT_EQ(Define(combo, def), 1);
    RECT list = ScreenRect(List(combo));
    EXPECT_GT(list.bottom - list.top, 0);
    EXPECT_LE(list.bottom, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(ComboDefine, ANegativeColumnAnswerFailsTheDefinition) {
    HWND combo = MakeCombo();
    KVCOMBODEF def = host_.ComboDefinition();
    def.columnCount = 2;
    host_.Answer(KVCN_GETLISTCOLUMN, 0);
    host_.Answer(KVCN_GETLISTCOLUMN, -1);
    EXPECT_EQ(Define(combo, def), 0);
    // Not defined: no selection, no row selected.
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_SELECTROW, 0, 2), 0);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), -1);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_DEFINE, 0, 0), 0);
}

TEST_F(ComboDefine, SelectRowAndGetSelection) {
    HWND combo = MakeCombo();
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_SELECTROW, 0, 3), 0);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), -1);
    ASSERT_EQ(Define(combo, host_.ComboDefinition()), 1);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_SELECTROW, 0, 0), 0);
    EXPECT_NE(SendMessage(combo, KVCOMBOMSG_SELECTROW, 0, 3), 0);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), 3);
    SendMessage(combo, KVCOMBOMSG_SELECTROW, 0, -1);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), -1);
}

TEST_F(ComboDefine, AShortButtonMovesAtOnce) {
    HWND combo = MakeCombo(10, 10, 120, 40);
    HWND button = GetDlgItem(combo, kComboButtonId);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    RECT b = RectInParent(button);
    EXPECT_EQ(b.bottom - b.top, 40);
    KVCOMBODEF def = host_.ComboDefinition();
    def.shortButton = 1;
    ASSERT_EQ(Define(combo, def), 1);
    b = RectInParent(button);
    EXPECT_EQ(b.left, 120 - bar);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right - b.left, bar);
    EXPECT_EQ(b.bottom - b.top, GetSystemMetrics(SM_CYVSCROLL));
    // The list opens below the button then.
    RECT list = ScreenRect(List(combo));
    RECT button_ = ScreenRect(button);
    EXPECT_EQ(list.top, button_.bottom);
}

TEST_F(ComboDefine, TheListIsPlacedBelowOrAboveAndCutAtTheScreen) {
    // Parent at (0,0) without frame: client coordinates are the screen's.
    struct Case {
        int x, y, h;  // combo
        int listHeight;
        RECT expected;
    };
    // The default list: 135 high, 120 wide for a 120-wide combo.
    const Case cases[] = {
        {10, 10, 20, 135, {10, 30, 130, 165}},    // below
        {10, 700, 20, 135, {10, 565, 130, 700}},  // above: fits there
        {-30, 10, 20, 135, {0, 30, 120, 165}},    // left edge off screen: x 0, same width
        {10, 650, 20, 135, {10, 515, 130, 650}},  // does not fit below, fits above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        MoveWindow(parent_, 0, 0, 1024, 768, FALSE);
        HWND combo = MakeCombo(c.x, c.y, 120, c.h);
        ASSERT_EQ(Define(combo, host_.ComboDefinition()), 1);
        RECT list = ScreenRect(List(combo));
        EXPECT_EQ(list.left, c.expected.left);
        EXPECT_EQ(list.top, c.expected.top);
        EXPECT_EQ(list.right, c.expected.right);
        EXPECT_EQ(list.bottom, c.expected.bottom);
        DestroyWindow(combo);
    }
    // Too high for either side: the side less cut, cut at the screen edge.
    for (int y : {300, 450}) {
        SCOPED_TRACE(y);
        HWND combo = MakeCombo(10, y, 120, 20);
        KVCOMBODEF def = host_.ComboDefinition();
        def.visibleRows = 30;  // 30 x 16 + 23 = 503
        ASSERT_EQ(Define(combo, def), 1);
        RECT list = ScreenRect(List(combo));
        if (y == 300) {
            // Below: 320 + 503 passes 768 by 55; above: 300 - 503 by 203.
            EXPECT_EQ(list.top, 320);
            EXPECT_EQ(list.bottom, 768);
        } else {
            // Below passes by 205, above by 53.
            EXPECT_EQ(list.top, 0);
            EXPECT_EQ(list.bottom, 450);
        }
        DestroyWindow(combo);
    }
}

}  // namespace
