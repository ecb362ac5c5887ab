// The grid as people see it, headless: two fixtures matched with golden
// pictures and checked at named pixels, the NOT-XOR frame, and painting into
// a host's device context for printing and print preview.
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kvgridtest/f1_fixture.h"
#include "kvgridtest/grid_fixture.h"
#include "kvtest/env.h"
#include "kvtest/golden.h"
#include "win/gdi.h"
#include "win/print.h"

using namespace kvgridtest;

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0xC0C0C0, kDark = 0x808080;

std::string Golden(const char* name) { return std::string(KV_GRID_FIXTURES) + "/" + name; }

bool Same(const win::Surface& a, const win::Surface& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The pixel at client (x, y) of a picture of the whole grid window.
uint32_t At(const win::Surface& s, int x, int y) { return s.At(x, y); }

// Columns of x in [x0, x1) holding a pixel of `colour` between y0 and y1.
int ColumnsWith(const win::Surface& s, int x0, int x1, int y0, int y1, uint32_t colour) {
    int n = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (s.At(x, y) == colour) {
                ++n;
                break;
            }
    return n;
}

}  // namespace

// F1 (kvgridtest/f1_fixture.h).
class GridPaintF1 : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        nameWidth_ = F1NameWidth();
        grid_ = MakeF1(parent_, 10, 10, host_);
        ASSERT_NE(grid_, 0);
        win::test::PumpUntilIdle();
    }
    win::Surface Shot() {
        win::test::PumpUntilIdle();
        return win::CaptureWindow(grid_);
    }
    KVGRIDCELL Rect(int32_t row, int32_t col) {
        KVGRIDCELL c{};
        c.row = row;
        c.col = col;
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&c));
        return c;
    }

    static constexpr int kWidth = kF1Width, kHeight = kF1Height;
    RecordingHost host_;
    HWND grid_ = 0;
    int16_t nameWidth_ = 0;
};

TEST_F(GridPaintF1, MatchesItsGolden) {
    EXPECT_EQ(GetDef(grid_).rowCount, 7);
    EXPECT_TRUE(kvtest::MatchesGolden(Shot(), Golden("grid_f1.png")));
}

TEST_F(GridPaintF1, RaisedHeadersAndGridLines) {
    win::Surface s = Shot();
    const KVGRIDCELL h = Rect(0, 2);  // the "Amount" header
    // Face, the white strips left and top, the dark shadow bottom right.
    EXPECT_EQ(At(s, h.left + 5, h.top + 4), kGrey);
    for (int d : {0, 1}) {
        EXPECT_EQ(At(s, h.left + d, h.top + 10), kWhite) << d;
        EXPECT_EQ(At(s, h.left + 10, h.top + d), kWhite) << d;
        EXPECT_EQ(At(s, h.right - 1 - d, h.top + 10), kDark) << d;
        EXPECT_EQ(At(s, h.left + 10, h.bottom - 1 - d), kDark) << d;
    }
    // Black under the header row and right of the row-header column; light
    // grey between data cells; black at the last row and the last column.
    EXPECT_EQ(At(s, 150, h.bottom), kBlack);
    const KVGRIDCELL rowHeader = Rect(3, 0);
    EXPECT_EQ(At(s, rowHeader.right, rowHeader.top + 5), kBlack);
    const KVGRIDCELL data = Rect(3, 2);
    EXPECT_EQ(At(s, data.left + 10, data.bottom), kGrey);
    EXPECT_EQ(At(s, data.right, data.top + 5), kGrey);
    const KVGRIDCELL last = Rect(7, 5);
    EXPECT_EQ(At(s, last.right, data.top + 5), kBlack);
    EXPECT_EQ(At(s, last.left + 5, last.bottom), kBlack);
    // Beyond the last column and below the last row: the header colour.
    EXPECT_EQ(At(s, last.right + 5, 50), kGrey);
    EXPECT_EQ(At(s, 100, last.bottom + 5), kGrey);
}

TEST_F(GridPaintF1, RowHeadersNumbersTheNewRowsStarAndTheMarker) {
    win::Surface s = Shot();
    // Row 3's number centred: dark pixels balanced around the cell's middle.
    const KVGRIDCELL r3 = Rect(3, 0);
    int first = -1, lastX = -1;
    for (int x = r3.left + 2; x < r3.right - 2; ++x)
        for (int y = r3.top + 2; y < r3.bottom - 2; ++y)
            if (s.At(x, y) == kBlack) {
                if (first < 0) first = x;
                lastX = x;
            }
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + lastX) / 2.0, (r3.left + r3.right) / 2.0, 3.0);
    // The new row shows "*", not 7.
    const KVGRIDCELL r7 = Rect(7, 0);
    EXPECT_GT(ColumnsWith(s, r7.left + 2, r7.right - 2, r7.top + 2, r7.bottom - 2, kBlack), 0);
    EXPECT_LE(ColumnsWith(s, r7.left + 2, r7.right - 2, r7.top + 2, r7.bottom - 2, kBlack), 7);
    // The current row's header carries the marker at its left.
    const KVGRIDCELL r2 = Rect(2, 0);
    EXPECT_GT(ColumnsWith(s, r2.left + 2, r2.left + 15, r2.top + 2, r2.bottom - 2, kBlack), 2);
    const KVGRIDCELL r4 = Rect(4, 0);
    EXPECT_EQ(ColumnsWith(s, r4.left + 2, r4.left + 15, r4.top + 2, r4.bottom - 2, kBlack), 0);
}

TEST_F(GridPaintF1, ATooWideTextStartsAtTheLeftAndLeavesAStripAtTheRight) {
    win::Surface s = Shot();
    const KVGRIDCELL c = Rect(1, 1);
    ASSERT_EQ(c.width, nameWidth_);
    // The text starts 2 pixels in; the 2 pixels before the line keep the background.
    EXPECT_GT(ColumnsWith(s, c.left + 2, c.left + 4, c.top + 2, c.bottom - 1, kBlack), 0);
    // (Rows above the current cell's frame, which reaches into this cell.)
    EXPECT_EQ(ColumnsWith(s, c.right - 2, c.right, c.top, c.bottom - 3, kBlack), 0);
    EXPECT_EQ(At(s, c.right - 1, c.top + 8), kWhite);
    // A fitting number is right-aligned 2 pixels before the cell's line.
    const KVGRIDCELL n = Rect(2, 2);
    EXPECT_GT(ColumnsWith(s, n.right - 5, n.right - 2, n.top + 2, n.bottom - 1, kBlack), 0);
    EXPECT_EQ(ColumnsWith(s, n.left + 3, n.left + 20, n.top + 2, n.bottom - 1, kBlack), 0);
}

TEST_F(GridPaintF1, ButtonsAndCheckBoxes) {
    win::Surface s = Shot();
    // Row 1: text "1": the two-state button is pressed and says "Yes"; row 2 says "No".
    const KVGRIDCELL pressed = Rect(1, 4);
    const KVGRIDCELL raised = Rect(2, 4);
    EXPECT_EQ(At(s, pressed.left + 2, pressed.top + 5), kDark);  // pressed: dark strips
    EXPECT_EQ(At(s, raised.left + 2, raised.top + 5), kWhite);
    EXPECT_EQ(At(s, pressed.left, pressed.top + 5), kBlack);  // the 1-pixel frame
    const int yes = ColumnsWith(s, pressed.left + 3, pressed.right - 3, pressed.top + 3, pressed.bottom - 3, kBlack);
    const int no = ColumnsWith(s, raised.left + 3, raised.right - 3, raised.top + 3, raised.bottom - 3, kBlack);
    EXPECT_GT(yes, no);  // "Yes" is wider than "No"
    // The check box: a 12 x 12 box, crossed when checked.
    const KVGRIDCELL checked = Rect(1, 3);
    const KVGRIDCELL clear = Rect(2, 3);
    auto boxLeft = [&](const KVGRIDCELL& c) {
        for (int x = c.left + 1; x < c.right; ++x)
            if (s.At(x, c.top + (c.bottom - c.top) / 2) == kBlack) return x;
        return -1;
    };
    const int bx = boxLeft(clear);
    ASSERT_GT(bx, 0);
    const int by = clear.top + (clear.bottom - clear.top - 12) / 2;
    EXPECT_EQ(At(s, bx, by), kBlack);
    EXPECT_EQ(At(s, bx + 11, by + 11), kBlack);
    EXPECT_EQ(At(s, bx + 6, by + 6), kWhite);  // not crossed
    const int cbx = boxLeft(checked);
    const int cby = checked.top + (checked.bottom - checked.top - 12) / 2;
    EXPECT_EQ(cbx, bx);
    EXPECT_EQ(At(s, cbx + 5, cby + 5), kBlack);  // the cross
}

TEST_F(GridPaintF1, TheFrameIsNotXorAndOnScreenOnceAfterAnyRepaint) {
    win::Surface framed = Shot();
    const KVGRIDCELL c = Rect(2, 1);
    // Move the frame away: the cell's neighbourhood now shows no frame.
    KVGRIDCELL to{};
    to.row = 5;
    to.col = 4;
    SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to));
    win::Surface unframed = Shot();
    // Drawing the frame once more (black NOT-XOR inverts) gives the unframed pixels.
    // The frame is clipped to the scrolling part, right of the row headers
    // and below the header row.
    win::Surface again = framed;
    auto invert = [&](int x, int y) {
        if (x >= 60 && y >= 22) again.At(x, y) ^= 0xFFFFFF;
    };
    for (int grow = 0; grow < 3; ++grow) {
        const int l = c.left - grow, t = c.top - grow, r = c.right + grow, b = c.bottom + grow;
        for (int x = l; x <= r; ++x)
            for (int y : {t, b}) invert(x, y);
        for (int y = t + 1; y < b; ++y)
            for (int x : {l, r}) invert(x, y);
    }
    int differ = 0;
    for (int y = c.top - 4; y <= c.bottom + 4; ++y)
        for (int x = c.left - 4; x <= c.right + 4; ++x) differ += again.At(x, y) != unframed.At(x, y);
    EXPECT_EQ(differ, 0);
    // Back on (2, 1); whole and partial repaints leave exactly one frame.
    to.row = 2;
    to.col = 1;
    SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to));
    EXPECT_TRUE(Same(Shot(), framed));
    InvalidateRect(grid_, nullptr, TRUE);
    EXPECT_TRUE(Same(Shot(), framed));
    RECT half{static_cast<int16_t>(c.left - 3), static_cast<int16_t>(c.top - 3),
              static_cast<int16_t>((c.left + c.right) / 2), static_cast<int16_t>(c.bottom + 4)};
    InvalidateRect(grid_, &half, FALSE);
    EXPECT_TRUE(Same(Shot(), framed));
}

TEST_F(GridPaintF1, AClipBoxBeyondTheLastColumnAsksNoCell) {
    const KVGRIDCELL last = Rect(1, 5);
    win::test::PumpUntilIdle();
    host_.Clear();
    RECT beyond{static_cast<int16_t>(last.right + 2), 0, kWidth, kHeight};
    InvalidateRect(grid_, &beyond, FALSE);
    win::Surface s = Shot();
    EXPECT_EQ(host_.Count(KVGN_GETCELL), 0);
    EXPECT_EQ(At(s, last.right + 10, 10), kGrey);
    EXPECT_EQ(At(s, kWidth - 1, kHeight - 1), kGrey);
}

TEST_F(GridPaintF1, PrintingDrawsFlatWithoutLinesOrTextBackgrounds) {
    auto surface = std::make_shared<win::Surface>(kWidth, kHeight, 0x00FF00);
    HDC dc = win::CreateSurfaceDC(surface);
    SendMessage(grid_, WM_PAINT, dc, static_cast<LPARAM>(dc));
    const win::Surface& p = *surface;
    const KVGRIDCELL h = Rect(0, 2);
    const KVGRIDCELL data = Rect(3, 2);
    const KVGRIDCELL last = Rect(7, 5);
    EXPECT_NE(At(p, h.left, h.top + 10), kWhite);              // no bevel
    EXPECT_EQ(At(p, h.left + 5, h.top + 4), 0x00FF00u);        // no header fill
    EXPECT_EQ(At(p, data.left + 10, data.bottom), 0x00FF00u);  // no line
    EXPECT_EQ(At(p, data.left + 3, data.top + 3), 0x00FF00u);  // no background behind a text
    EXPECT_EQ(At(p, last.right + 5, 50), 0x00FF00u);           // nothing beyond the last column
    const KVGRIDCELL frame = Rect(2, 1);
    EXPECT_EQ(At(p, frame.left - 1, frame.top + 5), 0x00FF00u);  // no frame
    // An empty cell keeps its background: the new row's name.
    const KVGRIDCELL empty = Rect(7, 1);
    EXPECT_EQ(At(p, empty.left + 10, empty.top + 10), kWhite);
    DeleteDC(dc);

    // Each printing switch brings its own part back, and only that.
    enum Part { kLines, kBackgrounds, kBevel };
    for (Part part : {kLines, kBackgrounds, kBevel}) {
        SCOPED_TRACE(part);
        KVGRIDDEF def = GetDef(grid_);
        def.printLines = part == kLines;
        def.printBackgrounds = part == kBackgrounds;
        def.print3DHeaders = part == kBevel;
        SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_DEFINITION, reinterpret_cast<LPARAM>(&def));
        auto page = std::make_shared<win::Surface>(kWidth, kHeight, 0x00FF00);
        HDC pdc = win::CreateSurfaceDC(page);
        SendMessage(grid_, WM_PAINT, pdc, static_cast<LPARAM>(pdc));
        const win::Surface& q = *page;
        EXPECT_EQ(At(q, data.left + 10, data.bottom) == kGrey, part == kLines);
        EXPECT_EQ(At(q, data.left + 3, data.top + 3) == kWhite, part == kBackgrounds);
        EXPECT_EQ(At(q, last.right + 5, 50) == kGrey, part == kBackgrounds);
        EXPECT_EQ(At(q, h.left, h.top + 10) == kWhite, part == kBevel);
        EXPECT_EQ(At(q, h.left + 5, h.top + 4) == kGrey, part == kBevel);
        DeleteDC(pdc);
    }
}

TEST_F(GridPaintF1, APreviewAtOneToTwoDrawsTheHeaderHalfAsHigh) {
    // Printed with its lines, so that the header row's line shows where it ends.
    KVGRIDDEF def = GetDef(grid_);
    def.printLines = 1;
    SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_DEFINITION, reinterpret_cast<LPARAM>(&def));
    auto screen = std::make_shared<win::Surface>(kWidth, kHeight, 0x00FF00);
    HDC out = win::CreateSurfaceDC(screen);
    SetMapMode(out, MM_ANISOTROPIC);
    SetWindowExt(out, 2, 2);
    SetViewportExt(out, 1, 1);
    auto page = std::make_shared<win::Surface>(kWidth, kHeight, 0xFFFFFF);
    HDC printer = win::CreateSurfaceDC(page);
    SendMessage(grid_, WM_PAINT, out, static_cast<LPARAM>(printer));
    // The header row is 22 high on the screen: its black line lies at 21, at
    // half scale near 10 (looked for in the empty corner cell).
    int line = -1;
    for (int y = 0; y < 30; ++y)
        if (screen->At(5, y) == kBlack) {
            line = y;
            break;
        }
    EXPECT_NEAR(line, 10, 1);
    DeleteDC(out);
    DeleteDC(printer);
}

TEST_F(GridPaintF1, APrintJobOnThePdfPrinterHoldsTheVisibleTexts) {
    kvtest::TempDir dir("gridpdf");
    const std::string pdf = (dir / "grid.pdf").string();
    HDC printer = CreateDC(kPrinterDriver, kPrinterDevice, pdf.c_str(), nullptr);
    ASSERT_NE(printer, 0);
    DOCINFO doc{sizeof(DOCINFO), "grid", nullptr};
    ASSERT_GT(StartDoc(printer, &doc), 0);
    StartPage(printer);
    SendMessage(grid_, WM_PAINT, printer, static_cast<LPARAM>(printer));
    EndPage(printer);
    EndDoc(printer);
    DeleteDC(printer);
    const std::string txt = (dir / "grid.txt").string();
    ASSERT_EQ(std::system(("pdftotext -layout " + pdf + " " + txt).c_str()), 0);
    std::string text;
    if (FILE* f = std::fopen(txt.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    for (const char* want : {"Name", "Amount", "Paid", "Ann", "Bob", "1250", "9001", "Yes", "Go"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in:\n" << text;
}

// F2: 30 untitled columns given, scrolled to show 26 to 28, a selected block,
// flat headers and no horizontal lines.
class GridPaintF2 : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        host_.rows = 20;
        grid_ = MakeGrid(kWidth, kHeight);
        KVGRIDDEF def = host_.Definition(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT | KVGS_COLCOUNTGIVEN |
                                         KVGS_FLATHEADERS | KVGS_NOHORZLINES);
        def.colCount = 30;
        Define(grid_, def);
        KVGRIDINFO to{};
        to.row1 = 1;
        to.col1 = 26;
        SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&to));
        KVGRIDINFO sel{};
        sel.row1 = 2;
        sel.col1 = 26;
        sel.row2 = 4;
        sel.col2 = 27;
        sel.value2 = ')';
        SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_SELECT, reinterpret_cast<LPARAM>(&sel));
        win::test::PumpUntilIdle();
    }
    KVGRIDCELL Rect(int32_t row, int32_t col) {
        KVGRIDCELL c{};
        c.row = row;
        c.col = col;
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&c));
        return c;
    }
    static constexpr int kWidth = 240, kHeight = 150;
    RecordingHost host_;
    HWND grid_ = 0;
};

TEST_F(GridPaintF2, MatchesItsGoldenWithLettersAndTheSelection) {
    KVGRIDVISIBLE v{};
    SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&v));
    ASSERT_EQ(v.firstCol, 26);
    ASSERT_EQ(v.lastCol, 28);
    win::Surface s = win::CaptureWindow(grid_);
    EXPECT_TRUE(kvtest::MatchesGolden(s, Golden("grid_f2.png")));
    // "Z" over 26 is narrower than "AB" over 28.
    const KVGRIDCELL z = Rect(0, 26);
    const KVGRIDCELL ab = Rect(0, 28);
    const int zw = ColumnsWith(s, z.left + 1, z.right, z.top + 1, z.bottom, kBlack);
    const int abw = ColumnsWith(s, ab.left + 1, ab.right, ab.top + 1, ab.bottom, kBlack);
    EXPECT_GT(zw, 3);
    EXPECT_GT(abw, zw);
    // Flat headers: no white strip.
    EXPECT_EQ(s.At(z.left + 1, z.top + 8), kGrey);
    // Selected cells in the selection colours (black behind white), the current one not.
    const KVGRIDCELL inside = Rect(3, 27);
    EXPECT_EQ(s.At(inside.left + 3, inside.top + 3), kBlack);
    const KVGRIDCELL outside = Rect(6, 27);
    EXPECT_EQ(s.At(outside.left + 3, outside.top + 3), kWhite);
    // No horizontal lines between data rows; vertical ones stay.
    EXPECT_EQ(s.At(outside.left + 10, outside.bottom), kWhite);
    EXPECT_EQ(s.At(outside.right, outside.top + 5), kGrey);
}

TEST_F(GridPaintF1, ACheckedCellMayCarryTheValueOneForItsText) {
    // A host that marks check boxes and two-state buttons with the pointer
    // value 1 instead of a text "1".
    host_.onCall = [](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (c.code != KVGN_GETCELL) return std::nullopt;
        auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
        if (cell->col == 3 || cell->col == 4) cell->text = reinterpret_cast<char*>(1);
        return std::nullopt;
    };
    InvalidateRect(grid_, nullptr, FALSE);
    win::Surface s = Shot();
    const KVGRIDCELL box = Rect(2, 3);
    const int by = box.top + (box.bottom - box.top - 12) / 2;
    int bx = -1;
    for (int x = box.left + 1; x < box.right && bx < 0; ++x)
        if (s.At(x, by + 6) == kBlack) bx = x;
    ASSERT_GT(bx, 0);
    EXPECT_EQ(s.At(bx + 5, by + 5), kBlack);  // crossed
    const KVGRIDCELL button = Rect(2, 4);
    EXPECT_EQ(s.At(button.left + 2, button.top + 5), kDark);  // pressed
}

TEST_F(GridPaintF1, AnEditorHoldingTheFocusFollowsTheCurrentCellInsideItsLines) {
    HWND edit = GetDlgItem(grid_, kGridEditLeft);
    KVGRIDCELL to{};
    to.row = 3;
    to.col = 2;
    ASSERT_EQ(SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to)), 1);
    // Enter opens the edit, which the next picture lays over the cell.
    SetFocus(grid_);
    SendMessage(grid_, WM_CHAR, '\r', 0);
    ASSERT_EQ(GetFocus(), edit);
    UpdateWindow(grid_);
    const KVGRIDCELL c = Rect(3, 2);
    RECT rc = RectInParent(edit);
    EXPECT_EQ(rc.left, c.left + 2);
    EXPECT_EQ(rc.top, c.top + 2);
    EXPECT_EQ(rc.right, c.right - 2);
    EXPECT_EQ(rc.bottom, c.bottom - 2);
    // Moving on ends the edit, and the editor is parked out of sight.
    to.row = 5;
    SendMessage(grid_, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to));
    UpdateWindow(grid_);
    EXPECT_EQ(RectInParent(edit).top, -1000);
}

// Numbers with a display format paint in it, right-aligned; a stored value the
// format cannot hold paints as it is stored.
TEST_F(GridTest, FormattedNumbersPaintInTheirFormatRightAligned) {
    RecordingHost host;
    host.rows = 3;
    host.onCall = [](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (c.code != KVGN_GETCELL) return std::nullopt;
        auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
        cell->text = const_cast<char*>(cell->row == 1 ? "1234.5" : cell->row == 2 ? "12345678901234.5" : "");
        return std::nullopt;
    };
    HWND grid = MakeGrid(400, 200);
    KVGRIDCOLUMN amount = Column("Amount");
    amount.dataType = 3;
    amount.alignment = 1;
    amount.width = 120;
    amount.text2 = const_cast<char*>("12,2,[,],$");
    Define(grid, host.Definition(), {amount});
    win::test::PumpUntilIdle();
    win::RecordWindow(grid, true);
    InvalidateRect(grid, nullptr, TRUE);
    win::test::PumpUntilIdle();
    const std::vector<std::string> calls = win::WindowRecording(grid);
    win::RecordWindow(grid, false);
    KVGRIDCELL c{};
    c.row = 1;
    c.col = 1;
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&c));
    auto drawn = [&](const std::string& text) {
        for (const std::string& s : calls)
            if (s.rfind("ExtTextOut(", 0) == 0 && s.find("\"" + text + "\"") != std::string::npos) return s;
        return std::string();
    };
    const std::string one = drawn("$1,234.50");
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.rfind("ExtTextOut(" + std::to_string(c.right - 2) + ",", 0), 0u) << one;
    EXPECT_FALSE(drawn("12345678901234.5").empty());
    EXPECT_TRUE(drawn("$0.00").empty());
    DestroyWindow(grid);  // before the host goes
}

// F1 with display formats: the amounts in their currency format, right-aligned,
// and the dates in their pattern; a date that does not read shows as stored.
class GridPaintF1Formats : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        grid_ = MakeF1WithFormats(parent_, 10, 10, host_);
        ASSERT_NE(grid_, 0);
        win::test::PumpUntilIdle();
    }
    RecordingHost host_;
    HWND grid_ = 0;
};

TEST_F(GridPaintF1Formats, MatchesItsGoldenAndDrawsTheFormattedTexts) {
    win::RecordWindow(grid_, true);
    InvalidateRect(grid_, nullptr, TRUE);
    win::test::PumpUntilIdle();
    const std::vector<std::string> calls = win::WindowRecording(grid_);
    win::RecordWindow(grid_, false);
    auto drawn = [&](const std::string& text) {
        for (const std::string& s : calls)
            if (s.rfind("ExtTextOut(", 0) == 0 && s.find("\"" + text + "\"") != std::string::npos) return s;
        return std::string();
    };
    KVGRIDCELL amount{};
    amount.row = 1;
    amount.col = 2;
    SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&amount));
    const std::string first = drawn("$1,250.00");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.rfind("ExtTextOut(" + std::to_string(amount.right - 2) + ",", 0), 0u) << first;
    for (const char* text :
         {"$7.00", "$9,001.00", "03/02/2024", "29/02/2024", "31/12/1999", "2024-02-3x", "04/07/2030"})
        EXPECT_FALSE(drawn(text).empty()) << text;
    EXPECT_TRUE(drawn("2024-02-03").empty());
    EXPECT_TRUE(kvtest::MatchesGolden(win::CaptureWindow(grid_), Golden("grid_f1_formats.png")));
}

// Without light-grey lines the black edge lines stay across the data cells:
// under the last row and the row above the empty new row, and right of the
// last column, as the manager's result and browse grids show them.
TEST_F(GridTest, BlackEdgeLinesStayWhenTheGreyLinesAreOff) {
    for (const bool newRow : {false, true}) {
        SCOPED_TRACE(newRow ? "with the empty new row" : "without a new row");
        RecordingHost host;
        host.rows = 3;
        HWND grid = MakeGrid(300, 150);
        KVGRIDDEF def = host.Definition(KVGS_EXTENDSEL | KVGS_ROWNUMBERS | KVGS_FIXEDROWHEIGHT | KVGS_NOHORZLINES |
                                        KVGS_NOVERTLINES | (newRow ? 0 : KVGS_NONEWROW));
        Define(grid, def, {Column("A"), Column("B")});
        win::test::PumpUntilIdle();
        const win::Surface s = win::CaptureWindow(grid);
        auto rect = [&](int32_t row, int32_t col) {
            KVGRIDCELL c{};
            c.row = row;
            c.col = col;
            SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CELL, reinterpret_cast<LPARAM>(&c));
            return c;
        };
        const KVGRIDCELL between = rect(2, 1), last = rect(3, 1), right = rect(2, 2);
        // Between data rows and data columns (away from the current cell at
        // (1, 1) and its frame) the cells meet without a line.
        EXPECT_EQ(s.At(between.left + 30, between.bottom), kWhite);
        EXPECT_EQ(s.At(between.right, between.top + 8), kWhite);
        // The last data row keeps its black bottom line under every cell.
        for (const int32_t col : {1, 2}) {
            const KVGRIDCELL c = rect(3, col);
            EXPECT_EQ(s.At(c.left + 30, c.bottom), kBlack) << "under column " << col;
        }
        EXPECT_EQ(s.At(last.left + 30, last.bottom), kBlack);
        // The last column keeps its black right edge beside every data row.
        for (const int32_t row : {1, 2, 3}) {
            const KVGRIDCELL c = rect(row, 2);
            EXPECT_EQ(s.At(c.right, c.top + 8), kBlack) << "beside row " << row;
        }
        EXPECT_EQ(s.At(right.right, right.top + 8), kBlack);
        DestroyWindow(grid);
    }
}
