// The grid driven as a user drives it, headless: mouse gestures on headers
// and cells with the cursors they show, automatic scrolling on the test
// clock, the navigation keys from fixed states, and the in-cell editors.
#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "kvtest/clock.h"
#include "kvtest/golden.h"
#include "win/clipboard.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/kernel.h"

using namespace kvgridtest;
namespace wt = win::test;

namespace {

constexpr uint32_t kBlack = 0x000000;

// The default geometry: row header 60 wide, columns 60, header row 22 high, rows 20.
constexpr int kColLeft1 = 60, kColW = 60, kHeaderH = 22, kRowH = 20;
// Rows and columns count from 1. ColRight(2) is 60 + 120 - 1 = 179, ColMid(2) is 150 and RowMid(3)
// is 22 + 40 + 10 = 72. The results hold for a grid that is not scrolled and still has its default
// widths; after a resize a test has to correct for the difference itself.
int ColRight(int col) { return kColLeft1 + col * kColW - 1; }
int ColMid(int col) { return kColLeft1 + (col - 1) * kColW + kColW / 2; }
int RowMid(int row) { return kHeaderH + (row - 1) * kRowH + kRowH / 2; }

// A cursor's picture, drawn over white, with its hot spot: each load of a
// resource makes a new handle, so cursors are told apart by what they show.
std::vector<COLORREF> Picture(HCURSOR cursor) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC and not from dc: a new memory DC holds a 1 x 1 monochrome bitmap,
    // and a bitmap compatible with it would lose the cursor's colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 32, 32};
    // DrawIcon leaves transparent pixels as they are, so without a known ground two pictures of
    // the same cursor could differ.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIcon(dc, 0, 0, cursor);
    std::vector<COLORREF> px;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) px.push_back(GetPixel(dc, x, y));
    const POINT hot = win::CursorHotSpot(cursor);
    // The hot spot goes in as one extra entry, x * 100 + y, so (5, 7) becomes 507; in a 32 x 32
    // picture two spots cannot share a number. Cursors with the same picture but another hot spot
    // then compare as different.
    px.push_back(static_cast<COLORREF>(hot.x * 100 + hot.y));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    return px;
}

// The 13 x 11 marker picture `name` of the grid library is at (x, y) of `s`.
bool MarkerIs(const win::Surface& s, int x, int y, const char* name) {
    HBITMAP bmp = LoadBitmap(GetModuleHandle("KVGRD30"), name);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    bool same = bmp != 0;
    for (int iy = 0; iy < 11 && same; ++iy)
        for (int ix = 0; ix < 13 && same; ++ix) {
            const COLORREF c = GetPixel(dc, ix, iy);
            // A COLORREF has red in its lowest byte, while Surface::At gives red in the highest of
            // three, so the channels are swapped before comparing.
            const uint32_t rgb = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            same = s.At(x + ix, y + iy) == rgb;
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    return same;
}

// The last cursor shown is the grid library's cursor of that name.
::testing::AssertionResult LastCursorIs(const char* name) {
    // Takes the newest entry of the cursor history, so a test that wants the cursor of one
    // particular move can clear the history first. An empty history fails with its own message.
    // The cursor loaded for the comparison is destroyed here; the handle from the history is left
    // alone.
    const std::vector<HCURSOR> shown = wt::CursorHistory();
    if (shown.empty()) return ::testing::AssertionFailure() << "no cursor shown";
    HCURSOR want = LoadCursor(GetModuleHandle("KVGRD30"), name);
    const bool same = Picture(shown.back()) == Picture(want);
    DestroyCursor(want);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the last cursor is not " << name;
}

// Keys held while a block runs.
void WithKeys(const std::vector<UINT>& held, const std::function<void()>& run) {
    // The keys come up after run returns, so their key-up messages are the last of the block, and
    // the final pump delivers them. Whatever run pumps itself sees them as held, which is what
    // turns VK_TAB into Shift+Tab.
    for (UINT k : held) wt::KeyDown(k);
    run();
    for (UINT k : held) wt::KeyUp(k);
    wt::PumpUntilIdle();
}

void Press(UINT vk) {
    wt::PressKey(vk);
    wt::PumpUntilIdle();
}

// One key at a time, as a person types: each goes to the window that has
// the focus when it is pressed.
void TypeText(const std::string& text) {
    for (char ch : text) {
        wt::Type(std::string(1, ch));
        wt::PumpUntilIdle();
    }
}

}  // namespace

// The common ground of the input tests: Make builds a grid over the recording host, MoveTo and the
// mouse helpers drive it, and Current, Block, Visible and Last read back what came of it.
// GridMove, GridButtons, GridMask and GridDates build on it with their own grids and helpers. The
// fixture holds its own test clock, so timers and double clicks depend on how far a test advances
// it.
class GridInput : public GridTest {
protected:
    HWND Make(uint32_t style = KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_CURROWMARKER | KVGS_FIXEDROWHEIGHT,
              int rows = 100, int cols = 8, int w = 500, int h = 300) {
        // Set before Define, because the grid looks ahead for rows of the host as soon as it is
        // defined.
        host_.rows = rows;
        HWND grid = MakeGrid(w, h);
        std::vector<KVGRIDCOLUMN> c;
        for (int i = 0; i < cols; ++i) c.push_back(Column("C" + std::to_string(i + 1)));
        Define(grid, host_.Definition(style), c);
        SetFocus(grid);
        wt::PumpUntilIdle();
        return grid;
    }
    LRESULT MoveTo(HWND grid, int32_t row, int32_t col) {
        KVGRIDCELL c{};
        c.row = row;
        c.col = col;
        return SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&c));
    }
    static std::pair<int32_t, int32_t> Current(HWND grid) {
        KVGRIDCELL c{};
        SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&c));
        return {c.row, c.col};
    }
    static std::vector<int32_t> Block(HWND grid) {
        KVGRIDINFO i{};
        // Without a selection the answer is the single entry {0}. Comparing it with a full block
        // of five entries fails cleanly, but an index past 0 needs a selection to be there.
        if (!SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_SELECTION, reinterpret_cast<LPARAM>(&i))) return {0};
        return {i.row1, i.col1, i.row2, i.col2, static_cast<int32_t>(i.value2)};
    }
    static KVGRIDVISIBLE Visible(HWND grid) { return GetDef(grid).visible; }
    static void ScrollTo(HWND grid, int32_t row, int32_t col) {
        KVGRIDINFO i{};
        i.row1 = row;
        i.col1 = col;
        SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&i));
    }
    // Searches from the newest call back. The pointer leads into host_.calls, so it is to be used
    // before Clear and before the grid is driven further.
    const Call* Last(uint16_t code) const {
        for (auto it = host_.calls.rbegin(); it != host_.calls.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }
    static std::string Text(HWND hwnd) {
        char buf[256] = {};
        GetWindowText(hwnd, buf, sizeof buf);
        return buf;
    }
    // Serves `text` for every cell of column `col`.
    void ServeColumn(int32_t col, std::string text) {
        served_[col] = std::move(text);
        // One handler serves the columns through served_, so calling this again adds a column or
        // changes a text. On KVGN_ENDEDIT it notes the value before an answer is given, so a
        // refused value is noted too. Returning nullopt leaves the answer to the host, which lets
        // Answer and DefaultAnswer still decide.
        host_.onCall = [this](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
            if (c.code == KVGN_ENDEDIT && info && info->value)
                handedBack_.push_back(reinterpret_cast<KVGRIDCELL*>(info->value)->text);
            if (c.code != KVGN_GETCELL) return std::nullopt;
            auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
            // The cell gets a pointer into the string kept in served_, not a copy. The map keeps
            // that string in place when other columns are added; a new text for the same column
            // can move its characters.
            if (auto it = served_.find(cell->col); it != served_.end()) cell->text = it->second.data();
            return std::nullopt;
        };
    }
    struct Pt {
        int x, y;
    };
    // Leaves the button down, so a test can look at the tracking state, press Escape or release
    // where it likes. The move goes in equal steps and the last, i == steps, lands exactly on the
    // target: from 222 to 182 in four steps passes 212, 202 and 192.
    void Drag(HWND grid, Pt from, Pt to, int steps = 4) {
        clock_.Advance(1000);  // a new press, not the second of a double click
        wt::MouseMove(wt::ClientPoint(grid, from.x, from.y));
        wt::MouseDown(wt::ClientPoint(grid, from.x, from.y));
        wt::PumpUntilIdle();
        for (int i = 1; i <= steps; ++i)
            wt::MouseMove(
                wt::ClientPoint(grid, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
        wt::PumpUntilIdle();
    }
    // Time moves only when a test moves it.
    win::TestClock clock_{1000};
    RecordingHost host_;
    std::map<int32_t, std::string> served_;
    // Values in the order the grid handed them back. host_.Clear does not empty it, so it grows
    // over a whole test, also across several grids.
    std::vector<std::string> handedBack_;
};

// ---------------------------------------------------------------- sizing
TEST_F(GridInput, DraggingAColumnsRightEdgeNarrowsItWithATrackingLineThatLeavesNoTrace) {
    HWND grid = Make();
    KVGRIDCOLUMN wide = GetColumn(grid, 2);
    wide.width = 100;
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_COLUMN, reinterpret_cast<LPARAM>(&wide)), 1);
    wt::PumpUntilIdle();
    // Column 2 was widened from 60 to 100, so its right edge is at 179 + 40 = 219. The grab at 222
    // lies on column 3's side of the edge and has to pick the edge of column 2 all the same.
    const int edge = ColRight(2) + 40;
    wt::MouseMove(wt::ClientPoint(grid, edge + 3, 10));
    wt::PumpUntilIdle();
    EXPECT_TRUE(LastCursorIs("ColResizeCur"));

    Drag(grid, {edge + 3, 10}, {edge + 3 - 40, 10});
    // The dotted line at the dragged edge, in a white cell area below the headers.
    const win::Surface during = win::CaptureWindow(grid);
    const int lineX = edge - 40;
    int dark = 0;
    // The span from 24 to 279 has 256 pixels. A dotted line blackens about half of them, well
    // between the two limits; a solid one would give 256 and no line close to 0.
    for (int y = kHeaderH + 2; y < 280; ++y) dark += during.At(lineX, y) == kBlack;
    EXPECT_GT(dark, 50);
    EXPECT_LT(dark, 250);  // dotted, not solid
    host_.Clear();
    wt::MouseUp(wt::ClientPoint(grid, edge + 3 - 40, 10));
    wt::PumpUntilIdle();
    EXPECT_EQ(GetColumn(grid, 2).width, 100 - 40);
    const Call* resized = Last(KVGN_RESIZED);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->info.value2, 100 - 40);
    EXPECT_EQ(resized->info.col1, 2);
    EXPECT_EQ(resized->info.col2, 2);
    EXPECT_EQ(resized->info.row1, 0);
    // The picture equals a fresh paint: no trace of the line is left.
    const win::Surface after = win::CaptureWindow(grid);
    InvalidateRect(grid, nullptr, TRUE);
    wt::PumpUntilIdle();
    const win::Surface fresh = win::CaptureWindow(grid);
    EXPECT_TRUE(kvtest::SamePicture(after, fresh));
}

TEST_F(GridInput, APressJustRightOfALeftEdgeResizesTheColumnBeforeExceptTheFirstVisible) {
    HWND grid = Make();
    // 3 px right of column 3's left edge: column 2 is resized.
    const int left3 = kColLeft1 + 2 * kColW;
    // 183 lies inside column 3, yet the drag takes 20 from column 2 and leaves column 3 at 60. The
    // second drag starts at 63, just right of column 1's left edge, where no column comes before,
    // and so resizes nothing.
    Drag(grid, {left3 + 3, 10}, {left3 + 3 - 20, 10});
    wt::MouseUp(wt::ClientPoint(grid, left3 + 3 - 20, 10));
    wt::PumpUntilIdle();
    EXPECT_EQ(GetColumn(grid, 2).width, kColW - 20);
    EXPECT_EQ(GetColumn(grid, 3).width, kColW);
    // 3 px right of the first visible column's left edge: no resize, a column selection.
    host_.Clear();
    Drag(grid, {kColLeft1 + 3, 10}, {kColLeft1 + 3 - 20, 10});
    wt::MouseUp(wt::ClientPoint(grid, kColLeft1 + 3 - 20, 10));
    wt::PumpUntilIdle();
    EXPECT_EQ(host_.Count(KVGN_RESIZED), 0);
    EXPECT_EQ(GetColumn(grid, 1).width, kColW);
}

TEST_F(GridInput, WidthsStopAt22HeightsAt16AndEscapeAbandons) {
    HWND grid = Make();
    // The pointer ends at -81, far left of the column's own left edge, which would make the width
    // negative; it stops at 22.
    const int edge = ColRight(1);
    Drag(grid, {edge + 2, 10}, {edge - 200, 10});
    wt::MouseUp(wt::ClientPoint(grid, edge - 200, 10));
    wt::PumpUntilIdle();
    EXPECT_EQ(GetColumn(grid, 1).width, 22);

    const int bottom1 = kHeaderH + kRowH - 1;
    Drag(grid, {30, bottom1 + 2}, {30, bottom1 - 100});
    wt::MouseUp(wt::ClientPoint(grid, 30, bottom1 - 100));
    wt::PumpUntilIdle();
    EXPECT_EQ(GetDef(grid).rowHeight, 16);

    host_.Clear();
    // Column 1 has shrunk from 60 to 22, so column 3's right edge has moved 38 to the left, from
    // 239 to 201.
    const int edge3 = ColRight(3) - (kColW - 22);
    const win::Surface before = win::CaptureWindow(grid);
    Drag(grid, {edge3 + 2, 10}, {edge3 - 20, 10});
    // Escape comes while the button is still down. The release after it must then find no drag to
    // finish.
    Press(VK_ESCAPE);
    wt::MouseUp(wt::ClientPoint(grid, edge3 - 20, 10));
    wt::PumpUntilIdle();
    EXPECT_EQ(GetColumn(grid, 3).width, kColW);
    EXPECT_EQ(host_.Count(KVGN_RESIZED), 0);
    EXPECT_TRUE(kvtest::SamePicture(win::CaptureWindow(grid), before));  // the line was erased
}

// ---------------------------------------------------------------- moving
class GridMove : public GridInput {
protected:
    // A click on header 3 and a Shift-click on header 4 select both columns whole. A press on the
    // header of a selected column then drags the block, which is what the moving tests need.
    HWND MakeWithSelection() {
        HWND grid = Make(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT | KVGS_NOROWMOVE);
        wt::Click(wt::ClientPoint(grid, ColMid(3), 10));
        WithKeys({VK_SHIFT}, [&] { wt::Click(wt::ClientPoint(grid, ColMid(4), 10)); });
        return grid;
    }
    std::vector<std::string> Titles(HWND grid) {
        std::vector<std::string> t;
        for (int c = 1; c <= 8; ++c) t.push_back(GetColumn(grid, c).title);
        return t;
    }
};

TEST_F(GridMove, TwoSelectedColumnsDroppedOnTheSixthGoBeforeTheSeventh) {
    HWND grid = MakeWithSelection();
    ASSERT_EQ(Block(grid)[1], 3);
    ASSERT_EQ(Block(grid)[3], 4);
    ASSERT_EQ(Block(grid)[4], kGridSelColumns);
    wt::ClearCursorHistory();
    wt::MouseMove(wt::ClientPoint(grid, ColMid(3), 10));
    wt::PumpUntilIdle();
    EXPECT_TRUE(LastCursorIs("MultiMoveCur"));
    host_.Clear();
    Drag(grid, {ColMid(3), 10}, {ColMid(6), 10});
    wt::MouseUp(wt::ClientPoint(grid, ColMid(6), 10));
    wt::PumpUntilIdle();
    const Call* moving = Last(KVGN_MOVING);
    ASSERT_NE(moving, nullptr);
    // value2 is the column the block goes in front of, counted before the move: dropped on column
    // 6, it is 7. C5 and C6 then close up to places 3 and 4, and C3 and C4 take 5 and 6.
    EXPECT_EQ(moving->info.value2, 7);
    EXPECT_EQ(moving->info.col1, 3);
    EXPECT_EQ(moving->info.col2, 4);
    EXPECT_EQ(Titles(grid), (std::vector<std::string>{"C1", "C2", "C5", "C6", "C3", "C4", "C7", "C8"}));
}

TEST_F(GridMove, ARefusalOrAReleaseOutsideMovesNothing) {
    HWND grid = MakeWithSelection();
    const std::vector<std::string> titles = Titles(grid);
    host_.Answer(KVGN_MOVING, -1);
    Drag(grid, {ColMid(3), 10}, {ColMid(6), 10});
    wt::MouseUp(wt::ClientPoint(grid, ColMid(6), 10));
    wt::PumpUntilIdle();
    EXPECT_EQ(host_.Count(KVGN_MOVING), 1);
    EXPECT_EQ(Titles(grid), titles);

    // The grid is 300 high, so -8 is above it and 330 below. Here the host is not even asked,
    // while the refused move before did ask once.
    for (int y : {-8, 330}) {
        host_.Clear();
        wt::ClearCursorHistory();
        Drag(grid, {ColMid(3), 10}, {ColMid(6), y});
        EXPECT_TRUE(LastCursorIs("NoDropCur")) << y;
        wt::MouseUp(wt::ClientPoint(grid, ColMid(6), y));
        wt::PumpUntilIdle();
        EXPECT_EQ(host_.Count(KVGN_MOVING), 0) << y;
        EXPECT_EQ(Titles(grid), titles);
    }
}

// ---------------------------------------------------------------- drag selection
TEST_F(GridInput, HoldingThePointerBelowTheGridScrollsTheSelectionOnTheTimer) {
    win::TestClock& clock = clock_;
    HWND grid = Make();
    const int32_t lastVisible = Visible(grid).lastRow;
    // 300 less the 22 of the header leaves room for 13 whole rows of 20; a fourteenth shows in
    // part.
    ASSERT_EQ(lastVisible, 13);
    wt::MouseDown(wt::ClientPoint(grid, ColMid(2), RowMid(2)));
    wt::PumpUntilIdle();
    wt::MouseMove(wt::ClientPoint(grid, ColMid(2), 300 + 40));
    wt::PumpUntilIdle();
    // The pointer at 340 is 40 below the window, and one step then takes the selection 11 rows
    // past the last visible one, to 24. This first step comes with the move itself, without
    // waiting for the timer.
    EXPECT_EQ(Block(grid)[2], lastVisible + 11);
    // Worked out now, from the rows visible after the first step, because the next step scrolls
    // them on.
    const int32_t second = Visible(grid).lastRow + 11;
    // The next step is due 350 ms after the first: at 349 nothing has changed, one more and the
    // selection grows.
    clock.Advance(349);
    wt::PumpUntilIdle();
    EXPECT_EQ(Block(grid)[2], lastVisible + 11);
    clock.Advance(1);
    wt::PumpUntilIdle();
    EXPECT_EQ(Block(grid)[2], second);
    wt::MouseUp(wt::ClientPoint(grid, ColMid(2), 300 + 40));
    wt::PumpUntilIdle();
    const std::vector<int32_t> released = Block(grid);
    clock.Advance(1000);
    wt::PumpUntilIdle();
    EXPECT_EQ(Block(grid), released);
    // KillTimer answers FALSE when the window has no timer of that id, so this shows that the
    // release already removed it.
    EXPECT_FALSE(KillTimer(grid, 1001));  // no timer left
}

// ---------------------------------------------------------------- keys
struct KeyCase {
    const char* name;
    int16_t fixedRows;
    int32_t firstRow;  // scrolled to before the key
    std::pair<int32_t, int32_t> from;
    std::vector<UINT> held;
    UINT key;
    std::pair<int32_t, int32_t> to;
};

class GridKeys : public GridInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GridKeys, MoveTheCurrentCell) {
    const KeyCase& k = GetParam();
    host_.rows = 40;
    HWND grid = MakeGrid(500, 300);
    std::vector<KVGRIDCOLUMN> c;
    for (int i = 0; i < 8; ++i) c.push_back(Column());
    KVGRIDDEF def = host_.Definition(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT);
    def.fixedRows = k.fixedRows;
    Define(grid, def, c);
    SetFocus(grid);
    // The end is learnt first, so that the new row is row 41.
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0);
    ASSERT_EQ(MoveTo(grid, k.from.first, k.from.second), 1);
    // Comes after MoveTo, so that the key finds exactly this scroll position whatever MoveTo did
    // to it; a firstRow of 0 leaves the position alone.
    if (k.firstRow > 0) ScrollTo(grid, k.firstRow, 1);
    wt::PumpUntilIdle();
    WithKeys(k.held, [&] { Press(k.key); });
    EXPECT_EQ(Current(grid), k.to);
}

// The host has 40 rows, so row 41 is the empty new row: plain Down enters it, while Page Down and
// Ctrl+Down stop at 40. In 500 pixels, 60 + 7 * 60 = 480 fits 7 whole columns, so End goes to 7
// first, then to 8, and from there down to 13, the last whole row. Home goes to column 1 first and
// then to row 1; with Ctrl it goes to row 1 and keeps column 4.
INSTANTIATE_TEST_SUITE_P(
    Table, GridKeys,
    ::testing::Values(KeyCase{"page_up_from_25_shown_from_20", 0, 20, {25, 2}, {}, VK_PRIOR, {10, 2}},
                      KeyCase{"page_up_below_two_fixed_rows", 2, 0, {3, 2}, {}, VK_PRIOR, {1, 2}},
                      KeyCase{"tab_on_the_last_column", 0, 0, {4, 8}, {}, VK_TAB, {5, 1}},
                      KeyCase{"shift_tab_on_the_first_cell_stays", 0, 0, {1, 1}, {VK_SHIFT}, VK_TAB, {1, 1}},
                      KeyCase{"down_on_the_last_data_row_enters_the_new_row", 0, 30, {40, 3}, {}, VK_DOWN, {41, 3}},
                      KeyCase{"page_down_stops_before_the_new_row", 0, 30, {38, 3}, {}, VK_NEXT, {40, 3}},
                      KeyCase{"ctrl_down_stops_before_the_new_row", 0, 0, {2, 3}, {VK_CONTROL}, VK_DOWN, {40, 3}},
                      KeyCase{"home_goes_to_the_first_visible_column", 0, 0, {5, 4}, {}, VK_HOME, {5, 1}},
                      KeyCase{"home_on_column_1_goes_to_row_1", 0, 0, {5, 1}, {}, VK_HOME, {1, 1}},
                      KeyCase{"end_goes_to_the_last_visible_column", 0, 0, {5, 2}, {}, VK_END, {5, 7}},
                      KeyCase{"end_then_the_column_count", 0, 0, {5, 7}, {}, VK_END, {5, 8}},
                      KeyCase{"end_on_the_last_column_goes_down", 0, 0, {5, 8}, {}, VK_END, {13, 8}},
                      KeyCase{"ctrl_home_takes_rows_first", 0, 0, {5, 4}, {VK_CONTROL}, VK_HOME, {1, 4}},
                      KeyCase{"up_with_a_repeat_stops_at_row_1", 0, 0, {1, 4}, {}, VK_UP, {1, 4}}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// A host of 12 rows in a window of 8: the definition's look-ahead finds row
// 12, so the end is still unknown when the key is pressed; the keys that stop
// before the empty new row stop there all the same, plain Down enters it.
TEST_F(GridInput, KeysStopBeforeTheNewRowWhileTheEndIsStillUnknown) {
    struct Case {
        const char* name;
        std::pair<int32_t, int32_t> from;
        std::vector<UINT> held;
        std::vector<UINT> keys;
        std::pair<int32_t, int32_t> to;
    };
    // With 12 rows the new row is 13. Plain Down may reach it; the other three cases must find the
    // end of the data while the key is handled and stop at 12.
    for (const Case& k : {Case{"page down", {5, 2}, {}, {VK_NEXT}, {12, 2}},
                          Case{"ctrl down", {2, 2}, {VK_CONTROL}, {VK_DOWN}, {12, 2}},
                          Case{"ctrl end twice", {2, 2}, {VK_CONTROL}, {VK_END, VK_END}, {12, 2}},
                          Case{"down from the last data row", {12, 2}, {}, {VK_DOWN}, {13, 2}}}) {
        SCOPED_TRACE(k.name);
        host_.rows = 12;
        HWND grid = MakeGrid(400, 200);
        std::vector<KVGRIDCOLUMN> c;
        for (int i = 0; i < 3; ++i) c.push_back(Column());
        Define(grid, host_.Definition(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT), c);
        SetFocus(grid);
        ASSERT_EQ(MoveTo(grid, k.from.first, k.from.second), 1);
        wt::PumpUntilIdle();
        WithKeys(k.held, [&] {
            for (UINT key : k.keys) Press(key);
        });
        EXPECT_EQ(Current(grid), k.to);
        // The next case needs a grid that has not yet learnt where its rows end.
        DestroyWindow(grid);
    }
}

TEST_F(GridInput, ShiftTabOnTheFirstCellSaysPastTheStart) {
    HWND grid = Make();
    ASSERT_EQ(MoveTo(grid, 1, 1), 1);
    host_.Clear();
    WithKeys({VK_SHIFT}, [] { Press(VK_TAB); });
    EXPECT_EQ(host_.Count(KVGN_KEYPASTSTART), 1);
    EXPECT_EQ(Current(grid), std::make_pair(1, 1));
}

// The selection grows at its far end while the current cell stays as the anchor: two Down and one
// Right from (3, 3) move the end to (5, 4), and Current is still (3, 3).
TEST_F(GridInput, ShiftWithTheArrowsExtendsFromTheMovingEnd) {
    HWND grid = Make();
    ASSERT_EQ(MoveTo(grid, 3, 3), 1);
    WithKeys({VK_SHIFT}, [] {
        Press(VK_DOWN);
        Press(VK_DOWN);
        Press(VK_RIGHT);
    });
    EXPECT_EQ(Block(grid), (std::vector<int32_t>{3, 3, 5, 4, kGridSelBlock}));
    EXPECT_EQ(Current(grid), std::make_pair(3, 3));
}

TEST_F(GridInput, CtrlSpaceSelectsTheWholeColumn) {
    HWND grid = Make();
    ASSERT_EQ(MoveTo(grid, 3, 4), 1);
    host_.Clear();
    WithKeys({VK_CONTROL}, [] { Press(VK_SPACE); });
    const Call* sel = Last(KVGN_SELECTED);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->info.value2, kGridSelColumns);
    EXPECT_EQ(sel->info.col1, 4);
    EXPECT_EQ(sel->info.col2, 4);
}

TEST_F(GridInput, DownOnTheNewRowCommitsItAndARefusalChangesNothing) {
    HWND grid = Make(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT, 5);
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0);
    ASSERT_EQ(GetDef(grid).rowCount, 6);
    ASSERT_EQ(MoveTo(grid, 6, 2), 1);
    const int32_t count = GetDef(grid).rowCount;
    host_.Clear();
    host_.Answer(KVGN_COMMITNEWROW, -1);
    Press(VK_DOWN);
    wt::PumpUntilIdle();
    EXPECT_EQ(host_.Count(KVGN_COMMITNEWROW), 1);
    EXPECT_EQ(Current(grid), std::make_pair(6, 2));
    EXPECT_EQ(GetDef(grid).rowCount, count);
    // Has to change before the next key, because the accepted row is then read as a row of the
    // host. The new row moves on to 7 and the current cell with it. The count of 2 below includes
    // the refused call, as nothing was cleared in between.
    host_.rows = 6;  // the host keeps the row it accepts
    Press(VK_DOWN);
    wt::PumpUntilIdle();
    EXPECT_EQ(host_.Count(KVGN_COMMITNEWROW), 2);
    EXPECT_EQ(GetDef(grid).rowCount, count + 1);
    EXPECT_EQ(Current(grid).first, 7);
}

TEST_F(GridInput, CtrlIOpensTheEditorOnTheNewRowAfterTheLast) {
    HWND grid = Make(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT, 30);
    ASSERT_EQ(MoveTo(grid, 2, 3), 1);
    WithKeys({VK_CONTROL}, [] { Press('I'); });
    EXPECT_EQ(Current(grid), std::make_pair(31, 1));
    EXPECT_EQ(GetFocus(), GetDlgItem(grid, kGridEditLeft));
}

namespace {
// Global, because a window procedure is a plain function and cannot hold a pointer to the test.
// The test clears the list, puts the procedure in place and takes it out again.
std::vector<UINT> g_parentKeys;
WNDPROC g_parentProc = nullptr;
LRESULT RecordingParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN) g_parentKeys.push_back(static_cast<UINT>(wParam));
    return CallWindowProc(g_parentProc, hwnd, msg, wParam, lParam);
}
}  // namespace

TEST_F(GridInput, InListBoxModeLeftAndRightPageAndTabGoesToTheParent) {
    HWND grid = Make(KVGS_LISTBOX | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT, 100, 30);
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    Press(VK_RIGHT);
    EXPECT_GT(Visible(grid).firstCol, 1);
    Press(VK_LEFT);
    EXPECT_EQ(Visible(grid).firstCol, 1);
    g_parentKeys.clear();
    g_parentProc =
        reinterpret_cast<WNDPROC>(SetWindowLong(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingParent)));
    const auto before = Current(grid);
    Press(VK_TAB);
    SetWindowLong(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_parentProc));
    EXPECT_EQ(g_parentKeys, (std::vector<UINT>{VK_TAB}));
    EXPECT_EQ(Current(grid), before);
}

// Storing the value leaves the row modified, so the first Escape on the grid sends KVGN_CANCELROW.
// That ends the modified state, and the second Escape has nothing to cancel.
TEST_F(GridInput, EscapeOnAModifiedRowCancelsIt) {
    HWND grid = Make();
    ServeColumn(2, "ab");
    ASSERT_EQ(MoveTo(grid, 3, 2), 1);
    TypeText("x");
    Press(VK_RETURN);  // the value is stored: the row is modified
    ASSERT_EQ(handedBack_, (std::vector<std::string>{"abx"}));
    ASSERT_EQ(GetFocus(), grid);
    host_.Clear();
    Press(VK_ESCAPE);
    EXPECT_EQ(host_.Count(KVGN_CANCELROW), 1);
    host_.Clear();
    Press(VK_ESCAPE);
    EXPECT_EQ(host_.Count(KVGN_CANCELROW), 0);
}

// ---------------------------------------------------------------- clicks
TEST_F(GridInput, WithNoActivateClicksLeaveTheFocusWhereItIs) {
    host_.rows = 20;
    HWND grid = MakeGrid(500, 300);
    KVGRIDDEF def = host_.Definition();
    def.noActivate = 1;
    Define(grid, def, {Column("a"), Column("b")});
    HWND other = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 600, 10, 100, 20, parent_, 0, 0, nullptr);
    SetFocus(other);
    // lParam holds the hit test in its low word and the mouse message in its high word.
    // MA_NOACTIVATE lets the click through without activating the window, and the click below
    // still moves the current cell.
    EXPECT_EQ(SendMessage(grid, WM_MOUSEACTIVATE, parent_, MAKELONG(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
    wt::Click(wt::ClientPoint(grid, ColMid(2), RowMid(3)));
    wt::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(Current(grid), std::make_pair(3, 2));
}

TEST_F(GridInput, RightButtonCodesCarryTheMousePoint) {
    HWND grid = Make();
    host_.Clear();
    // The last argument picks the right button. For these two codes row1 and col1 are not a cell
    // but the point, y in row1 and x in col1.
    wt::Click(wt::ClientPoint(grid, 123, 77), 1);
    wt::PumpUntilIdle();
    for (uint16_t code : {KVGN_RBUTTONDOWN, KVGN_RBUTTONUP}) {
        const Call* c = Last(code);
        ASSERT_NE(c, nullptr) << code;
        EXPECT_EQ(c->info.row1, 77);
        EXPECT_EQ(c->info.col1, 123);
    }
}

TEST_F(GridInput, ADoubleClickOnTheCurrentCellOpensItsEditorUnlessRefused) {
    HWND grid = Make();
    ServeColumn(2, "ab");
    ASSERT_EQ(MoveTo(grid, 3, 2), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    // On another cell: nothing opens.
    wt::Click(wt::ClientPoint(grid, ColMid(4), RowMid(5)));
    wt::PumpUntilIdle();
    // Sent straight to the grid without a first click, so the current cell is still (5, 4) and the
    // double click on (3, 2) falls on a cell that is not current.
    SendMessage(grid, WM_LBUTTONDBLCLK, 0, MAKELONG(ColMid(2), RowMid(3)));
    EXPECT_NE(GetFocus(), edit);
    ASSERT_EQ(MoveTo(grid, 3, 2), 1);
    // Answer covers one call of the code. The first double click is refused, the second meets the
    // host's normal answer and opens.
    host_.Answer(KVGN_LBUTTONDBLCLK, -1);
    SendMessage(grid, WM_LBUTTONDBLCLK, 0, MAKELONG(ColMid(2), RowMid(3)));
    EXPECT_NE(GetFocus(), edit);
    SendMessage(grid, WM_LBUTTONDBLCLK, 0, MAKELONG(ColMid(2), RowMid(3)));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "ab");
    // Opened by a double click, the edit has its whole text selected, 0 to 2, so typing would
    // replace it; opened by a typed character, it has a bare caret behind the text.
    const DWORD sel = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), 0);
    EXPECT_EQ(HIWORD(sel), 2);
}

// ---------------------------------------------------------------- editing
TEST_F(GridInput, TypingOpensTheEditWithTheHostsTextAndTheFocusLeavingHandsItBack) {
    HWND grid = Make();
    ServeColumn(2, "ab");
    ASSERT_EQ(MoveTo(grid, 3, 2), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    TypeText("x");
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "abx");
    const DWORD sel = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(sel), 3);
    EXPECT_EQ(HIWORD(sel), 3);
    // Laid inside the cell's lines.
    RECT rc = RectInParent(edit);
    // 60 + 60 + 2 = 122: column 2 begins at 120 and the edit lies 2 pixels inside it. The top is
    // 22 + 40 + 2 = 64 for row 3.
    EXPECT_EQ(rc.left, kColLeft1 + kColW + 2);
    EXPECT_EQ(rc.top, kHeaderH + 2 * kRowH + 2);
    host_.Clear();
    SetFocus(parent_);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"abx"}));
    const Call* end = Last(KVGN_ENDEDIT);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->info.row1, 3);
    EXPECT_EQ(end->info.col1, 2);
    EXPECT_EQ(host_.Count(KVGN_KILLFOCUS), 1);
    // The edit is not destroyed when editing ends but parked at -1000, out of sight. Its handle
    // stays good for the next cell, and this position is how the tests see that it is closed.
    EXPECT_EQ(RectInParent(edit).left, -1000);
}

TEST_F(GridInput, BackspaceRemovesALetterAndAFullShortColumnTakesNoMore) {
    host_.rows = 20;
    HWND grid = MakeGrid(500, 300);
    KVGRIDCOLUMN a = Column("a");
    KVGRIDCOLUMN shortCol = Column("b");
    shortCol.maxLength = 2;
    Define(grid, host_.Definition(), {a, shortCol});
    SetFocus(grid);
    ServeColumn(1, "ab");
    ServeColumn(2, "ab");
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    Press(VK_BACK);
    EXPECT_EQ(Text(edit), "a");
    Press(VK_ESCAPE);
    ASSERT_EQ(GetFocus(), grid);
    ASSERT_EQ(MoveTo(grid, 3, 2), 1);
    TypeText("x");
    // The column takes 2 characters and ab fills it, so the x opens the edit and goes no further.
    // The modify flag stays 0 as well: opening alone is not a change.
    EXPECT_EQ(Text(edit), "ab");
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 0);
    // The limit stays the column's length while typing.
    TypeText("y");
    EXPECT_EQ(Text(edit), "ab");
}

TEST_F(GridInput, EscapeDropsTheEditWithoutHandingItBack) {
    HWND grid = Make();
    ServeColumn(2, "ab");
    ASSERT_EQ(MoveTo(grid, 3, 2), 1);
    TypeText("xy");
    host_.Clear();
    Press(VK_ESCAPE);
    EXPECT_EQ(host_.Count(KVGN_ENDEDIT), 0);
    EXPECT_EQ(GetFocus(), grid);
    EXPECT_EQ(RectInParent(GetDlgItem(grid, kGridEditLeft)).left, -1000);
}

TEST_F(GridInput, ARefusedValueKeepsTheFocusInTheEditAndTabDoesNotMove) {
    HWND grid = Make();
    ServeColumn(2, "ab");
    ASSERT_EQ(MoveTo(grid, 3, 2), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    TypeText("x");
    // DefaultAnswer stays in force until it is set again, unlike Answer. Tab first has to end the
    // edit; the refusal keeps focus and text, and the cell stays at (3, 2). Once the answer is
    // back to 0, the same Tab goes to (3, 3).
    host_.DefaultAnswer(KVGN_ENDEDIT, -1);
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Current(grid), std::make_pair(3, 2));
    EXPECT_EQ(Text(edit), "abx");
    host_.DefaultAnswer(KVGN_ENDEDIT, 0);
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), grid);
    EXPECT_EQ(Current(grid), std::make_pair(3, 3));
}

TEST_F(GridInput, WithFormatsOffATextCellUsesTheLeftEditLimitedToItsLength) {
    host_.rows = 20;
    HWND grid = MakeGrid(500, 300);
    KVGRIDCOLUMN number = Column("n");
    number.dataType = 3;
    number.text2 = const_cast<char*>("10,2");
    KVGRIDCOLUMN text = Column("t");
    text.maxLength = 3;
    text.text2 = const_cast<char*>("###");
    KVGRIDDEF def = host_.Definition();
    // With formats off, text2 is not applied: the ### mask would refuse letters, but abc goes in,
    // and maxLength 3 holds back the d. The number column uses the left edit too, where with
    // formats on it opens in the right one.
    def.formatsOn = 0;
    Define(grid, def, {number, text});
    SetFocus(grid);
    ServeColumn(1, "");
    ServeColumn(2, "");
    ASSERT_EQ(MoveTo(grid, 2, 2), 1);
    TypeText("abcd");
    HWND left = GetDlgItem(grid, kGridEditLeft);
    EXPECT_EQ(GetFocus(), left);
    EXPECT_EQ(Text(left), "abc");
    Press(VK_ESCAPE);
    ASSERT_EQ(MoveTo(grid, 2, 1), 1);
    TypeText("1");
    EXPECT_EQ(GetFocus(), left);
}

// ---------------------------------------------------------------- buttons
class GridButtons : public GridInput {
protected:
    HWND MakeButtons() {
        host_.rows = 20;
        HWND grid = MakeGrid(500, 300);
        KVGRIDCOLUMN check = Column("Paid");
        check.cellKind = kGridCellCheckBox;
        check.text3 = const_cast<char*>("Paid");
        KVGRIDCOLUMN toggle = Column("Sent");
        toggle.cellKind = kGridCellTwoState;
        toggle.text3 = const_cast<char*>("No,Yes");
        KVGRIDCOLUMN push = Column("Act");
        push.cellKind = kGridCellPushButton;
        push.text3 = const_cast<char*>("Go");
        Define(grid, host_.Definition(), {check, toggle, push});
        ServeColumn(1, "1");
        ServeColumn(2, "0");
        SetFocus(grid);
        wt::PumpUntilIdle();
        return grid;
    }
    static bool On(HWND button) { return (SendMessage(button, BM_GETSTATE, 0, 0) & 0x4) != 0; }
};

TEST_F(GridButtons, SpaceOverACheckedBoxOpensItUncheckedAndHandsBackZero) {
    HWND grid = MakeButtons();
    HWND box = GetDlgItem(grid, kGridCheckBox);
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    Press(VK_RETURN);
    ASSERT_EQ(GetFocus(), box);
    EXPECT_TRUE(On(box));  // "1" opens checked
    Press(VK_ESCAPE);
    ASSERT_EQ(GetFocus(), grid);
    // Space opens the box and toggles it in the same stroke, so the stored 1 appears unchecked,
    // while Return above opened it as stored. The strokes that follow toggle it on and off again,
    // which leaves 0 to hand back.
    TypeText(" ");
    ASSERT_EQ(GetFocus(), box);
    EXPECT_FALSE(On(box));
    // A held Space (key-downs repeated) toggles once more, not per repeat.
    wt::KeyDown(VK_SPACE);
    wt::KeyDown(VK_SPACE);
    wt::KeyDown(VK_SPACE);
    wt::KeyUp(VK_SPACE);
    wt::PumpUntilIdle();
    EXPECT_TRUE(On(box));
    wt::KeyDown(VK_SPACE);
    wt::KeyUp(VK_SPACE);
    wt::PumpUntilIdle();
    EXPECT_FALSE(On(box));
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"0"}));
}

TEST_F(GridButtons, AClickOnACheckBoxCellTogglesAtOnce) {
    HWND grid = MakeButtons();
    HWND box = GetDlgItem(grid, kGridCheckBox);
    wt::Click(wt::ClientPoint(grid, ColMid(1), RowMid(4)));
    wt::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), box);
    EXPECT_FALSE(On(box));
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"0"}));
}

TEST_F(GridButtons, ATwoStateButtonReadsItsCaptionsPartByState) {
    HWND grid = MakeButtons();
    HWND toggle = GetDlgItem(grid, kGridTwoStateButton);
    ASSERT_EQ(MoveTo(grid, 2, 2), 1);
    Press(VK_RETURN);
    ASSERT_EQ(GetFocus(), toggle);
    EXPECT_EQ(Text(toggle), "No");
    Press(VK_SPACE);
    EXPECT_EQ(Text(toggle), "Yes");
    char small[3] = {};
    // The buffer has room for 3 bytes with the end mark, so 2 characters of Yes fit and 2 is the
    // answer.
    EXPECT_EQ(SendMessage(toggle, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_STREQ(small, "Ye");
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"1"}));
}

// Press and release are sent apart, with a pump between, so that the button can open under the
// pointer before the release reaches it. The report carries the cell, row 5 and column 3, and a
// value that is not 0. A push button has no state to store, so leaving hands nothing back.
TEST_F(GridButtons, APushButtonClickReportsTheCellCopy) {
    HWND grid = MakeButtons();
    host_.Clear();
    wt::MouseDown(wt::ClientPoint(grid, ColMid(3), RowMid(5)));
    wt::PumpUntilIdle();
    wt::MouseUp(wt::ClientPoint(grid, ColMid(3), RowMid(5)));
    wt::PumpUntilIdle();
    const Call* cmd = Last(KVGN_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->info.row1, 5);
    EXPECT_EQ(cmd->info.col1, 3);
    EXPECT_NE(cmd->info.value, 0);
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_TRUE(handedBack_.empty());
}

// ---------------------------------------------------------------- the new row
TEST_F(GridInput, TypingOnTheNewRowMakesItPendingAndLeavingCommitsIt) {
    HWND grid = Make(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_CURROWMARKER | KVGS_FIXEDROWHEIGHT, 5);
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0);
    ASSERT_EQ(GetDef(grid).rowCount, 6);
    ServeColumn(2, "");
    ASSERT_EQ(MoveTo(grid, 6, 2), 1);
    wt::PumpUntilIdle();
    // Row 6 begins at 22 + 5 * 20 = 122. Two pixels in, a marker 11 high is centred in the 15 left
    // after the line and the margins: 124 + (20 - 1 - 4 - 11) / 2 = 126.
    const int restTop = kHeaderH + 5 * kRowH + 2 + (kRowH - 1 - 4 - 11) / 2;
    EXPECT_TRUE(MarkerIs(win::CaptureWindow(grid), 2, restTop, "CurrRow"));
    TypeText("q");
    wt::PumpUntilIdle();
    EXPECT_EQ(GetDef(grid).rowCount, 7);
    const win::Surface s = win::CaptureWindow(grid);
    // "*" moved down to row 7; row 6's header shows the pen marker.
    auto darkIn = [&](int row, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = kHeaderH + (row - 1) * kRowH + 2; y < kHeaderH + row * kRowH - 2; ++y)
                n += s.At(x, y) == kBlack;
        return n;
    };
    EXPECT_GT(darkIn(7, 2, 58), 0);
    EXPECT_GT(darkIn(6, 2, 16), 0);
    // The marker is the pen picture, not the arrow of a row at rest.
    const int markerTop = kHeaderH + 5 * kRowH + 2 + (kRowH - 1 - 4 - 11) / 2;
    EXPECT_TRUE(MarkerIs(s, 2, markerTop, "PenBitmap"));
    EXPECT_FALSE(MarkerIs(s, 2, markerTop, "CurrRow"));

    // Leaving the row hands the value back and takes the row into use; a refusal keeps the cell.
    host_.Answer(KVGN_COMMITNEWROW, -1);
    Press(VK_UP);
    // The edit ended and q was handed back, but the row was refused, so the cell stays. The second
    // Up asks for the row again and, once accepted, goes on to row 5.
    EXPECT_EQ(Current(grid), std::make_pair(6, 2));
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"q"}));
    host_.Clear();
    host_.rows = 6;
    Press(VK_UP);
    EXPECT_EQ(host_.Count(KVGN_COMMITNEWROW), 1);
    EXPECT_EQ(Current(grid), std::make_pair(5, 2));
    EXPECT_EQ(GetDef(grid).rowCount, 7);
}

TEST_F(GridInput, EscapeOnAnUnstoredNewRowDropsIt) {
    HWND grid = Make(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT, 5);
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0);
    ServeColumn(2, "");
    ASSERT_EQ(MoveTo(grid, 6, 2), 1);
    const int32_t count = GetDef(grid).rowCount;
    TypeText("q");
    ASSERT_EQ(GetDef(grid).rowCount, count + 1);
    Press(VK_ESCAPE);
    // The row that typing added is taken away again, from 7 to 6, and the q is dropped without
    // KVGN_ENDEDIT.
    EXPECT_EQ(GetDef(grid).rowCount, count);
    EXPECT_EQ(host_.Count(KVGN_ENDEDIT), 0);
}

// The faces the buttons draw over their cells, taken from the grid's picture.
TEST_F(GridButtons, TheRaisedAndPressedFacesAndTheCheckBoxMatchTheirGoldens) {
    HWND grid = MakeButtons();
    // Cuts the button's own rectangle out of the grid's picture. The id names a child of the grid,
    // so the rectangle is in the grid's coordinates, the same as the captured picture's. Pumping
    // first lets the last key's repaint finish.
    auto face = [&](UINT id) {
        wt::PumpUntilIdle();
        const RECT rc = RectInParent(GetDlgItem(grid, id));
        return kvtest::Crop(win::CaptureWindow(grid), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    };
    const std::string dir = std::string(KV_GRID_FIXTURES) + "/";
    ASSERT_EQ(MoveTo(grid, 2, 2), 1);
    Press(VK_RETURN);
    ASSERT_EQ(GetFocus(), GetDlgItem(grid, kGridTwoStateButton));
    EXPECT_TRUE(kvtest::MatchesGolden(face(kGridTwoStateButton), dir + "grid_button_raised.png"));
    Press(VK_SPACE);
    EXPECT_TRUE(kvtest::MatchesGolden(face(kGridTwoStateButton), dir + "grid_button_pressed.png"));
    Press(VK_ESCAPE);
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    Press(VK_RETURN);
    ASSERT_EQ(GetFocus(), GetDlgItem(grid, kGridCheckBox));
    const win::Surface box = face(kGridCheckBox);
    EXPECT_TRUE(kvtest::MatchesGolden(box, dir + "grid_checkbox.png"));
    // The 12 x 12 box, white inside with its cross, vertically centred at the
    // left; the caption starts 4 pixels after it.
    const int by = (box.height - 12) / 2;
    EXPECT_EQ(box.At(0, by), kBlack);
    EXPECT_EQ(box.At(11, by + 11), kBlack);
    EXPECT_EQ(box.At(5, by + 5), kBlack);
    // (5, 5) is on a diagonal of the box, where the cross runs; (3, 6) is off both diagonals,
    // since 3 + 6 is not 11, and has to be white.
    EXPECT_EQ(box.At(3, by + 6), 0xFFFFFFu);
    // (Column 15 holds the dotted focus rectangle round the caption.)
    auto blackIn = [&](int x) {
        int n = 0;
        for (int y = 0; y < box.height; ++y) n += box.At(x, y) == kBlack;
        return n;
    };
    EXPECT_EQ(blackIn(12), 0);
    EXPECT_EQ(blackIn(13), 0);
    EXPECT_EQ(blackIn(14), 0);
    // The caption is written at 16; the "P" has one pixel of bearing before its stem.
    EXPECT_LT(blackIn(16), 3);
    EXPECT_GE(blackIn(17), 7);
}

// ---------------------------------------------------------------- a masked edit
class GridMask : public GridInput {
protected:
    HWND MakeMasked() {
        host_.rows = 20;
        HWND grid = MakeGrid(500, 300);
        KVGRIDCOLUMN phone = Column("Phone");
        phone.text2 = const_cast<char*>("###-####");
        phone.width = 100;
        Define(grid, host_.Definition(), {phone, Column("b")});
        SetFocus(grid);
        ServeColumn(1, "");
        wt::PumpUntilIdle();
        return grid;
    }
    // A grid of one number column laid out by `format`, every cell holding `served`.
    HWND MakeAmount(const char* format, const std::string& served) {
        host_.rows = 20;
        HWND grid = MakeGrid(500, 300);
        KVGRIDCOLUMN amount = Column("Amount");
        amount.dataType = 3;
        amount.width = 120;
        amount.text2 = const_cast<char*>(format);
        Define(grid, host_.Definition(), {amount});
        SetFocus(grid);
        ServeColumn(1, served);
        return grid;
    }
    // The texts the grid draws (its ExtTextOut calls) as it paints anew.
    std::vector<std::string> Drawn(HWND grid) {
        // Recording is switched on just for one full repaint, so the list has nothing from earlier
        // paints; invalidating the whole window makes the grid draw its texts again.
        win::RecordWindow(grid, true);
        InvalidateRect(grid, nullptr, TRUE);
        wt::PumpUntilIdle();
        const std::vector<std::string> calls = win::WindowRecording(grid);
        win::RecordWindow(grid, false);
        std::vector<std::string> texts;
        for (const std::string& s : calls)
            if (s.rfind("ExtTextOut(", 0) == 0) texts.push_back(s);
        return texts;
    }
    // The quotes are part of the search, so a text is found when it was drawn whole and not as a
    // piece of a longer one.
    static bool Holds(const std::vector<std::string>& drawn, const std::string& text) {
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const std::string& s) { return s.find("\"" + text + "\"") != std::string::npos; });
    }
    static std::pair<WORD, WORD> Sel(HWND edit) {
        const DWORD s = static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0));
        return {LOWORD(s), HIWORD(s)};
    }
};

TEST_F(GridMask, TypedDigitsFillThePositionsAndTheValueLeavesOutTheLiterals) {
    HWND grid = MakeMasked();
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    TypeText("1234567");
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "123-4567");
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"1234567"}));
}

TEST_F(GridMask, ALetterOrADigitAfterAnEmptyPositionChangesNothing) {
    HWND grid = MakeMasked();
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    TypeText("x");  // opens the edit; the letter does not go in
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "   -    ");
    // The modify flag is what decides on leaving: a refused character must not set it, or the
    // untouched cell would be handed back below.
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 0);
    const auto caret = Sel(edit);
    TypeText("y");
    EXPECT_EQ(Text(edit), "   -    ");
    EXPECT_EQ(Sel(edit), caret);
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 0);
    // A digit in position 2 while position 1 is empty.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(1, 1));
    TypeText("5");
    EXPECT_EQ(Text(edit), "   -    ");
    EXPECT_EQ(Sel(edit), (std::pair<WORD, WORD>{1, 1}));
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 0);
    // Nothing stored: leaving hands nothing back.
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_TRUE(handedBack_.empty());
}

TEST_F(GridMask, TheCellPaintsItsStoredValueInTheMask) {
    HWND grid = MakeMasked();
    ServeColumn(1, "1234567");
    EXPECT_TRUE(Holds(Drawn(grid), "123-4567"));
}

TEST_F(GridMask, ANumberOpensInItsFormatRightAlignedAndHandsBackItsStoredForm) {
    HWND grid = MakeAmount("12,2,[,],$", "1234.5");
    ASSERT_EQ(MoveTo(grid, 2, 1), 1);
    Press(VK_RETURN);
    HWND right = GetDlgItem(grid, kGridEditRight);
    ASSERT_EQ(GetFocus(), right);
    EXPECT_EQ(Text(right), "$1,234.50");
    EXPECT_EQ(SendMessage(right, EM_GETMODIFY, 0, 0), 0);
    // Unchanged: nothing handed back.
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_TRUE(handedBack_.empty());
    // A decimal typed over: the stored form comes back.
    Press(VK_RETURN);
    // EM_SETSEL takes start and end packed in lParam here. 8 stands before the last 0 of
    // $1,234.50; the 7 overwrites it, and the value returns without $ and comma as 1234.57.
    SendMessage(right, EM_SETSEL, 0, MAKELONG(8, 8));
    TypeText("7");
    EXPECT_EQ(Text(right), "$1,234.57");
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"1234.57"}));
}

TEST_F(GridMask, ANumberOpensInEachLayoutRightAlignedAndComesBackWithItsDecimals) {
    const struct {
        const char* format;
        const char* shown;
    } layouts[] = {{"10,2", "1234.50"}, {"10,2,[,]", "1,234.50"}, {"12,2,[,],$", "$1,234.50"}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.format);
        HWND grid = MakeAmount(l.format, "1234.5");
        ASSERT_EQ(MoveTo(grid, 2, 1), 1);
        Press(VK_RETURN);
        HWND right = GetDlgItem(grid, kGridEditRight);
        ASSERT_EQ(GetFocus(), right);
        EXPECT_NE(StyleOf(right) & ES_RIGHT, 0u);
        EXPECT_EQ(Text(right), l.shown);
        // The last decimal typed again: the value comes back with both decimals.
        const WORD last = static_cast<WORD>(std::string(l.shown).size() - 1);
        SendMessage(right, EM_SETSEL, 0, MAKELONG(last, last));
        // A 0 typed over the last 0 leaves the same text but still counts as an edit, so the value
        // is handed back, now as 1234.50 where the host had served 1234.5.
        TypeText("0");
        EXPECT_EQ(Text(right), l.shown);
        SetFocus(grid);
        wt::PumpUntilIdle();
        DestroyWindow(grid);
    }
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"1234.50", "1234.50", "1234.50"}));
}

TEST_F(GridMask, ANumberTheFormatCannotHoldOpensAsStoredAndUnchangedHandsBackNothing) {
    // 10,2 leaves 8 digits before the point and this value has 11. It opens as stored rather than
    // cut, so opening and leaving does not alter it.
    HWND grid = MakeAmount("10,2", "12345678901.5");
    ASSERT_EQ(MoveTo(grid, 2, 1), 1);
    Press(VK_RETURN);
    HWND right = GetDlgItem(grid, kGridEditRight);
    ASSERT_EQ(GetFocus(), right);
    EXPECT_EQ(Text(right), "12345678901.5");
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_TRUE(handedBack_.empty());
}

TEST_F(GridMask, CutPutsTheSelectionOnTheClipboardAndPasteFeedsItBack) {
    HWND grid = MakeMasked();
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    TypeText("1234567");
    // The selection covers the digits 123. Cutting them lets 4567 move up to 456-7; pasting at 0
    // puts them in front again. Ctrl+Z after that changes nothing.
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 3));
    WithKeys({VK_CONTROL}, [] { wt::PressKey('X'); });
    EXPECT_EQ(Text(edit), "456-7   ");
    ASSERT_TRUE(OpenClipboard(edit));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, static_cast<HANDLE>(0));
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(h))), "123");
    GlobalUnlock(static_cast<HGLOBAL>(h));
    // The memory stays the clipboard's, so it is unlocked and not freed. The clipboard has to be
    // closed before Ctrl+V, because the edit needs to open it to paste.
    CloseClipboard();
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0));
    WithKeys({VK_CONTROL}, [] { wt::PressKey('V'); });
    EXPECT_EQ(Text(edit), "123-4567");
    WithKeys({VK_CONTROL}, [] { wt::PressKey('Z'); });
    EXPECT_EQ(Text(edit), "123-4567");
}

TEST_F(GridMask, TheKeyUpOfCutPasteUndoAndDeleteStaysInTheEdit) {
    // Every edit made from now on passes its messages through the recorder
    // before the edit's own handling.
    static std::vector<UINT> keyUps;
    // Static, because the recorder is a lambda turned into a plain function pointer and so cannot
    // capture locals. keyUps is cleared at the start because statics outlive one run of the test.
    static WNDPROC editProc = nullptr;
    keyUps.clear();
    // SetClassLong needs a window of the class to reach it. The change holds for windows made
    // after it and not for the probe itself, so the grid is created while the recorder is in
    // place, and the class gets its own procedure back right after.
    HWND probe = CreateWindow("EDIT", "", WS_CHILD, 0, 0, 10, 10, parent_, 0, 0, nullptr);
    editProc = reinterpret_cast<WNDPROC>(
        SetClassLong(probe, GCL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                         if (m == WM_KEYUP) keyUps.push_back(static_cast<UINT>(w));
                         return CallWindowProc(editProc, h, m, w, l);
                     })));
    HWND grid = MakeMasked();
    SetClassLong(probe, GCL_WNDPROC, reinterpret_cast<LONG_PTR>(editProc));
    DestroyWindow(probe);
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    TypeText("1234567");
    ASSERT_EQ(GetFocus(), edit);
    keyUps.clear();
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 2));
    WithKeys({VK_CONTROL}, [] {
        wt::PressKey('X');
        wt::PressKey('V');
        wt::PressKey('Z');
    });
    WithKeys({VK_SHIFT}, [] {
        wt::PressKey(VK_DELETE);
        wt::PressKey(VK_INSERT);
    });
    Press(VK_DELETE);
    Press(VK_LEFT);
    // The recorder does not see the key-ups of X, V, Z, Delete and Insert. Those of Ctrl and Shift
    // come through, and Left shows that the key-up of a plain key still arrives.
    EXPECT_EQ(keyUps, (std::vector<UINT>{VK_CONTROL, VK_SHIFT, VK_LEFT}));
}

// ---------------------------------------------------------------- dates and times
class GridDates : public GridMask {
protected:
    // One formatted column of `type` before a plain one, every cell holding `served`.
    HWND MakeColumn(int16_t type, const char* format, const std::string& served) {
        host_.rows = 20;
        HWND grid = MakeGrid(500, 300);
        KVGRIDCOLUMN when = Column("When");
        when.dataType = type;
        when.text2 = const_cast<char*>(format);
        when.width = 140;
        Define(grid, host_.Definition(), {when, Column("b")});
        SetFocus(grid);
        ServeColumn(1, served);
        wt::PumpUntilIdle();
        return grid;
    }
    // 3 February 2024, 12:34:56 on the machine's own calendar.
    static std::time_t Fixed() { return kvtest::LocalTime(2024, 2, 3, 12, 34, 56); }
};

TEST_F(GridDates, AFourInTheMonthShowsZeroFourAndMovesToTheYear) {
    HWND grid = MakeColumn(9, "%d/%m/%Y", "");
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    TypeText("12");
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "12/  /    ");
    // No month begins with 4, so it becomes 04 and the caret passes the slash to 6, the first
    // place of the year.
    TypeText("4");
    EXPECT_EQ(Text(edit), "12/04/    ");
    EXPECT_EQ(Sel(edit), (std::pair<WORD, WORD>{6, 6}));
    // Backspace only moves the caret back.
    TypeText("\b");
    EXPECT_EQ(Text(edit), "12/04/    ");
    EXPECT_EQ(Sel(edit), (std::pair<WORD, WORD>{5, 5}));
    SendMessage(edit, EM_SETSEL, 0, MAKELONG(6, 6));
    TypeText("2024");
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"2024-04-12"}));
}

TEST_F(GridDates, TimesAndTimestampsComeBackInTheirStoredForms) {
    HWND grid = MakeColumn(10, "%I:%M %p", "");
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    // Five strokes fill the eight characters: the colon and the blank are passed by themselves,
    // and p completes PM. 09:30 PM comes back on the 24-hour clock as 21:30:00. The timestamp is
    // typed likewise as twelve digits, and its seconds, which the pattern does not show, come back
    // as 00.
    TypeText("0930p");
    EXPECT_EQ(Text(GetDlgItem(grid, kGridEditLeft)), "09:30 PM");
    SetFocus(grid);
    wt::PumpUntilIdle();
    DestroyWindow(grid);
    grid = MakeColumn(11, "%d/%m/%Y %H:%M", "");
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    TypeText("030220241405");
    EXPECT_EQ(Text(GetDlgItem(grid, kGridEditLeft)), "03/02/2024 14:05");
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"21:30:00", "2024-02-03 14:05:00"}));
}

TEST_F(GridDates, F3PutsInTheClocksDateOrTimeAndF2Clears) {
    // A second clock set up over the fixture's own for this test; as a local it is gone before the
    // fixture's is.
    win::TestClock fixed(0, Fixed());
    HWND grid = MakeColumn(9, "%d-%b-%Y", "");
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    Press(VK_RETURN);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "  -   -    ");
    Press(VK_F3);
    EXPECT_EQ(Text(edit), "03-FEB-2024");
    // F3 counts as a change, so the date is handed back on leaving. F2 empties the field, which is
    // why F3 is pressed once more before the focus goes.
    EXPECT_NE(SendMessage(edit, EM_GETMODIFY, 0, 0), 0);
    Press(VK_F2);
    EXPECT_EQ(Text(edit), "  -   -    ");
    Press(VK_F3);
    SetFocus(grid);
    wt::PumpUntilIdle();
    DestroyWindow(grid);
    grid = MakeColumn(10, "%H:%M:%S", "");
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    Press(VK_RETURN);
    Press(VK_F3);
    EXPECT_EQ(Text(GetDlgItem(grid, kGridEditLeft)), "12:34:56");
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_EQ(handedBack_, (std::vector<std::string>{"2024-02-03", "12:34:56"}));
}

TEST_F(GridDates, ADateCellPaintsInItsPatternAndOneThatDoesNotReadAsStored) {
    HWND grid = MakeColumn(9, "%d/%m/%Y", "2024-02-03");
    const std::vector<std::string> readable = Drawn(grid);
    EXPECT_TRUE(Holds(readable, "03/02/2024"));
    EXPECT_FALSE(Holds(readable, "2024-02-03"));
    // Changes what the host serves for the same grid; the repaint in Drawn then fetches the new
    // text. Checking that the other form is absent as well rules out that both are drawn.
    ServeColumn(1, "2024-02-3x");
    const std::vector<std::string> unreadable = Drawn(grid);
    EXPECT_TRUE(Holds(unreadable, "2024-02-3x"));
    EXPECT_FALSE(Holds(unreadable, "03/02/2024"));
    // It opens as stored, and unchanged hands nothing back.
    ASSERT_EQ(MoveTo(grid, 2, 1), 1);
    Press(VK_RETURN);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    ASSERT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "2024-02-3x");
    SetFocus(grid);
    wt::PumpUntilIdle();
    EXPECT_TRUE(handedBack_.empty());
}

TEST_F(GridMask, AKeyInTheEditFirstScrollsItsCellBackIntoView) {
    HWND grid = MakeMasked();
    ASSERT_EQ(MoveTo(grid, 3, 1), 1);
    HWND edit = GetDlgItem(grid, kGridEditLeft);
    TypeText("12");
    ASSERT_EQ(GetFocus(), edit);
    // Row 3 scrolls out above while its edit keeps the focus. The next key has to bring the row
    // back first; Right changes no text, so 12 is still there afterwards.
    ScrollTo(grid, 10, 1);
    wt::PumpUntilIdle();
    ASSERT_GT(Visible(grid).firstRow, 3);
    Press(VK_RIGHT);
    EXPECT_LE(Visible(grid).firstRow, 3);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Text(edit), "12 -    ");
}
