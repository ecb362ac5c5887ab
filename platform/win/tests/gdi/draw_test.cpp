// Lines, frames, brushes, raster operations, regions and mapping modes, with
// the pixels Windows 3.1 drew.
#include "gdi_fixture.h"

using namespace gditest;

namespace {

// The box from (1,1) to (6,5) paints columns 1 to 5 and rows 1 to 4. The null brush keeps the
// inside as it was, so the frame stands alone.
TEST_F(GdiTest, OnePixelRectangleFrameLeavesOutRightAndBottom) {
    Canvas c(8, 6);
    SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
    Rectangle(c.dc(), 1, 1, 6, 5);
    std::vector<std::string> expected{
        "........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........",
    };
    EXPECT_EQ(c.Map(), expected);
}

// With a pen this box would cover columns 1 to 4 and rows 1 to 3. Without one, the column and row
// where the right and bottom frame would be are not painted either, which leaves 3 x 2 pixels.
TEST_F(GdiTest, RectangleFillsInsideThePenAndNullPenShrinksIt) {
    Canvas c(8, 5);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 1, 1, 5, 4);
    EXPECT_EQ(c.Map(), (std::vector<std::string>{"........", ".###....", ".###....", "........", "........"}));
}

TEST_F(GdiTest, FrameRectFillRectAndInvertRect) {
    Canvas c(6, 5);
    RECT r{1, 1, 5, 4};
    // The frame is painted with a brush and is one pixel wide; the pen of the DC plays no part.
    FrameRect(c.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Map(), (std::vector<std::string>{"......", ".####.", ".#..#.", ".####.", "......"}));
    // Inverting the same box turns the black frame white and its two white inner pixels black.
    InvertRect(c.dc(), &r);
    EXPECT_EQ(c.Map(), (std::vector<std::string>{"......", "......", "..##..", "......", "......"}));
    RECT all{0, 0, 6, 5};
    FillRect(c.dc(), &all, static_cast<HBRUSH>(COLOR_WINDOWTEXT + 1));
    EXPECT_EQ(c.Map()[0], "######") << "a system colour index + 1 stands for its brush";
}

// This mode writes ~(pen ^ screen). With a black pen that is ~screen, and inverting twice gives
// the first value back, which is how a rubber band can be removed without saving what lay below
// it.
TEST_F(GdiTest, NotXorPenDrawnTwiceLeavesTheSurfaceUnchanged) {
    Canvas c(40, 30);
    // A background with colour, so that the test is not about white alone.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) SetPixel(c.dc(), x, y, RGB(x * 6, y * 8, (x + y) * 3));
    // A copy, since surface() returns a reference to the live pixels, which would compare equal to
    // themselves.
    win::Surface before = c.surface();
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(c.dc(), dotted);
    SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
    // SetROP2 returns the mode it replaces, here the default of a new DC.
    EXPECT_EQ(SetROP2(c.dc(), R2_NOTXORPEN), R2_COPYPEN);
    // The shapes cross, so some pixels are inverted more than once in a single pass. That does no
    // harm as long as both passes draw the same shapes from the same starting points.
    auto draw = [&] {
        MoveTo(c.dc(), 2, 3);
        LineTo(c.dc(), 37, 25);
        MoveTo(c.dc(), 10, 0);
        LineTo(c.dc(), 10, 29);
        Rectangle(c.dc(), 4, 4, 30, 20);
    };
    draw();
    // Guards the last check, which would also hold if nothing had been drawn.
    EXPECT_NE(c.surface().pixels, before.pixels);
    draw();
    EXPECT_EQ(c.surface().pixels, before.pixels);
    SelectObject(c.dc(), oldPen);
    DeleteObject(dotted);
}

TEST_F(GdiTest, NotPenModeInvertsAndFocusRectRemovesItself) {
    Canvas c(10, 10);
    // R2_NOT ignores the pen colour and inverts what is there: white becomes black.
    SetROP2(c.dc(), R2_NOT);
    MoveTo(c.dc(), 0, 0);
    LineTo(c.dc(), 5, 0);
    EXPECT_EQ(c.Map()[0], "#####.....");
    win::Surface before = c.surface();
    RECT r{1, 2, 9, 8};
    DrawFocusRect(c.dc(), &r);
    // The box begins at column 1 but the first dot is at column 2: where x + y is even, counted
    // from the surface and not from the box. The second call thus hits the same pixels and
    // restores them.
    EXPECT_EQ(c.Map()[2], "..#.#.#.#.") << "every other pixel, aligned to the surface";
    DrawFocusRect(c.dc(), &r);
    EXPECT_EQ(c.surface().pixels, before.pixels);
}

// The line goes further across than down, so it paints one pixel for each x from 0 to 4. The end
// point stays white but becomes the current position, ready for a following line to begin there
// without painting it twice.
TEST_F(GdiTest, LineLeavesOutItsLastPoint) {
    Canvas c(6, 4);
    MoveTo(c.dc(), 0, 0);
    LineTo(c.dc(), 5, 3);
    int black = 0;
    for (uint32_t p : c.surface().pixels) black += p == 0;
    EXPECT_EQ(black, 5);
    EXPECT_EQ(c.at(0, 0), 0u);
    EXPECT_EQ(c.at(5, 3), 0xFFFFFFu);
    // The position is packed with x in the low word and y in the high word.
    EXPECT_EQ(GetCurrentPosition(c.dc()), MAKELONG(5, 3));
}

TEST_F(GdiTest, PatternBrushFromCheckerboardBitmap) {
    const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // One WORD for each row, as rows are padded to 16 bits. The first eight pixels come from the
    // low byte, which lies first in memory.
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bits);
    ASSERT_NE(brush, 0);
    DeleteObject(bits);  // the brush keeps its own copy
    Canvas c(10, 4);
    // The colours are set after the brush was made: a monochrome pattern takes them from the DC at
    // the time of the fill. The first row, 0xAA, starts with a set bit and so with blue, and
    // columns 8 and 9 begin the pattern again.
    SetTextColor(c.dc(), RGB(255, 0, 0));
    SetBkColor(c.dc(), RGB(0, 0, 255));
    RECT r{0, 0, 10, 4};
    FillRect(c.dc(), &r, brush);
    std::map<uint32_t, char> names{{0xFF0000, 'r'}, {0x0000FF, 'b'}};
    // One bits take the background colour, zero bits the text colour.
    EXPECT_EQ(c.Map(names), (std::vector<std::string>{"brbrbrbrbr", "rbrbrbrbrb", "brbrbrbrbr", "rbrbrbrbrb"}));
    DeleteObject(brush);
}

// The cross hatch has its lines at row 3 and column 3 of an 8 x 8 cell. In transparent mode the
// gaps keep the white canvas although a red background colour is set; in opaque mode they are
// filled with it.
TEST_F(GdiTest, HatchBrushLeavesTheBackgroundInTransparentMode) {
    Canvas c(8, 8);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
    SetBkColor(c.dc(), RGB(255, 0, 0));
    SetBkMode(c.dc(), TRANSPARENT);
    HGDIOBJ old = SelectObject(c.dc(), hatch);
    PatBlt(c.dc(), 0, 0, 8, 8, PATCOPY);
    std::map<uint32_t, char> names{{0xFF0000, 'r'}};
    auto map = c.Map(names);
    EXPECT_EQ(map[3], "########");
    EXPECT_EQ(map[0], "...#....");
    SetBkMode(c.dc(), OPAQUE);
    PatBlt(c.dc(), 0, 0, 8, 8, PATCOPY);
    EXPECT_EQ(c.Map(names)[0], "rrr#rrrr");
    SelectObject(c.dc(), old);
    DeleteObject(hatch);
}

// The box covers columns 1 to 10 and rows 1 to 8. Row 4, at the middle, must reach both sides,
// while the top row must not reach the corner.
TEST_F(GdiTest, EllipseStaysInsideItsBox) {
    Canvas c(12, 10);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc(), 1, 1, 11, 9);
    auto map = c.Map();
    EXPECT_EQ(map[0], "............");
    EXPECT_EQ(map[9], "............");
    EXPECT_EQ(map[4], ".##########.");
    EXPECT_EQ(map[1].substr(0, 3), "...") << "corners stay empty";
}

// The corners run from 1 to 6, but without a pen column 6 and row 6 stay empty: the fill leaves
// out the right and bottom edges, so adjoining polygons do not overlap.
TEST_F(GdiTest, PolygonFillsItsInterior) {
    Canvas c(8, 8);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    POINT square[4] = {{1, 1}, {6, 1}, {6, 6}, {1, 6}};
    Polygon(c.dc(), square, 4);
    auto map = c.Map();
    EXPECT_EQ(map[0], "........");
    EXPECT_EQ(map[1], ".#####..");
    EXPECT_EQ(map[5], ".#####..");
    EXPECT_EQ(map[6], "........");
}

TEST_F(GdiTest, ClipRegionsLimitDrawing) {
    Canvas c(10, 4);
    // The third region starts out empty because CombineRgn stores its result in a region that
    // already exists.
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(6, 0, 10, 4), both = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(SelectClipRgn(c.dc(), both), COMPLEXREGION);
    // Columns 0 to 3 and 6 to 9 were open; taking out column 1 leaves "#.##..####".
    ExcludeClipRect(c.dc(), 1, 0, 2, 4);
    RECT all{0, 0, 10, 4};
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.Map()[0], "#.##..####");
    RECT box;
    // The clip box is the smallest rectangle round all the parts, so it spans the gap at columns 4
    // and 5 too.
    EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_TRUE(PtInRegion(both, 7, 2));
    EXPECT_FALSE(PtInRegion(both, 5, 2));
    HRGN diff = CreateRectRgn(0, 0, 0, 0);
    // Taking a away from the union leaves the single rectangle b, hence a simple region again.
    EXPECT_EQ(CombineRgn(diff, both, a, RGN_DIFF), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(diff, b));
    for (HRGN r : {a, b, both, diff}) DeleteObject(r);
}

TEST_F(GdiTest, MappingModesScaleToTheDevice) {
    Canvas c(10, 10);
    // Units of a hundredth of an inch, with y growing upwards: 100 units make 96 pixels at 96 per
    // inch, and y = -100 lies 96 pixels down.
    SetMapMode(c.dc(), MM_LOENGLISH);
    POINT p[2] = {{100, -100}, {50, 0}};
    LPtoDP(c.dc(), p, 2);
    EXPECT_EQ(p[0].x, 96) << "one inch is 96 pixels";
    EXPECT_EQ(p[0].y, 96);
    EXPECT_EQ(p[1].x, 48);
    // The mode comes first, since the extents can be set freely in this mode but not in the fixed
    // ones.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExt(c.dc(), 10, 10);
    SetViewportExt(c.dc(), 20, 40);
    SetWindowOrg(c.dc(), 5, 5);
    // Device = (logical - window origin) * viewport extent / window extent: (10 - 5) * 20 / 10 =
    // 10 across and (10 - 5) * 40 / 10 = 20 down. DPtoLP then has to lead back to (10,10).
    POINT q{10, 10};
    LPtoDP(c.dc(), &q, 1);
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 20);
    DPtoLP(c.dc(), &q, 1);
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 10);
    SetMapMode(c.dc(), MM_TEXT);
    SetWindowOrg(c.dc(), 0, 0);
    SetViewportOrg(c.dc(), 2, 3);
    SetPixel(c.dc(), 0, 0, RGB(0, 0, 0));
    // GetPixel takes logical coordinates and finds the point at (0,0); the canvas reads device
    // pixels and finds it at (2,3), moved by the viewport origin.
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(c.at(2, 3), 0u);
}

TEST_F(GdiTest, DeviceCapsDescribeTheFixedScreen) {
    HDC dc = GetDC(0);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT);
    ReleaseDC(0, dc);
    auto page = std::make_shared<win::Surface>(850, 1100);
    // A page of 850 x 1100 pixels at 100 per inch measures 8.5 x 11 inches. A DC on such a surface
    // reports itself as a printer, not as a display.
    HDC pdc = win::CreateSurfaceDC(page, 100);
    EXPECT_EQ(GetDeviceCaps(pdc, LOGPIXELSX), 100);
    EXPECT_EQ(GetDeviceCaps(pdc, HORZRES), 850);
    EXPECT_EQ(GetDeviceCaps(pdc, TECHNOLOGY), DT_RASPRINTER);
    DeleteDC(pdc);
}

TEST_F(GdiTest, SaveAndRestoreDcAttributes) {
    Canvas c(4, 4);
    int saved = SaveDC(c.dc());
    SetTextColor(c.dc(), RGB(1, 2, 3));
    SetROP2(c.dc(), R2_XORPEN);
    EXPECT_TRUE(RestoreDC(c.dc(), saved));
    EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
    EXPECT_EQ(GetROP2(c.dc()), R2_COPYPEN);
    // -1 stands for the most recent saved state. The restore above has already taken the one state
    // off, so there is nothing left to go back to.
    EXPECT_FALSE(RestoreDC(c.dc(), -1));
}

TEST_F(GdiTest, RecordedCallsDescribeThePainting) {
    Canvas c(20, 20);
    win::StartRecording(c.dc());
    Rectangle(c.dc(), 0, 0, 10, 10);
    MoveTo(c.dc(), 1, 2);
    LineTo(c.dc(), 3, 4);
    TextOut(c.dc(), 2, 1, "ab", 2);
    // Calls are recorded in order, with the coordinates as passed. Stopping hands over the list,
    // so a second stop returns an empty one.
    EXPECT_EQ(win::StopRecording(c.dc()),
              (std::vector<std::string>{"Rectangle(0,0,10,10)", "MoveTo(1,2)", "LineTo(3,4)", "TextOut(2,1,\"ab\")"}));
    EXPECT_TRUE(win::StopRecording(c.dc()).empty());
}

TEST_F(GdiTest, ObjectsStillSelectedAreNotDeleted) {
    int before = win::GdiObjectCount();
    Canvas c(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    HGDIOBJ old = SelectObject(c.dc(), pen);
    // Deleting a selected pen fails and leaves it valid, so the same handle can be deleted once
    // the old pen is back in the DC.
    EXPECT_FALSE(DeleteObject(pen));
    SelectObject(c.dc(), old);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects stay";
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), OBJ_PEN);
    (void)before;
}

// A polygon region holds the pixels Polygon fills, by either fill mode.
TEST_F(GdiTest, PolygonRegionsCoverWhatPolygonFills) {
    const POINT hexagon[] = {{10, 2}, {30, 2}, {38, 16}, {30, 30}, {10, 30}, {2, 16}};
    // The points visit every second tip, so the edges cross and the two fill modes differ. The
    // hexagon is convex, and both modes fill it alike.
    const POINT star[] = {{20, 1}, {31, 36}, {2, 13}, {38, 13}, {9, 36}};
    struct Case {
        const POINT* pts;
        int count;
        int mode;
    };
    for (Case c :
         {Case{hexagon, 6, ALTERNATE}, Case{hexagon, 6, WINDING}, Case{star, 5, ALTERNATE}, Case{star, 5, WINDING}}) {
        SCOPED_TRACE(std::to_string(c.count) + " points, mode " + std::to_string(c.mode));
        Canvas drawn(40, 40), filled(40, 40);
        // A region has no outline, so the polygon must be drawn without a pen for the two to
        // match.
        SelectObject(drawn.dc(), GetStockObject(NULL_PEN));
        SelectObject(drawn.dc(), GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(drawn.dc(), c.mode);
        Polygon(drawn.dc(), c.pts, c.count);
        HRGN rgn = CreatePolygonRgn(c.pts, c.count, c.mode);
        ASSERT_NE(rgn, 0);
        FillRgn(filled.dc(), rgn, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(filled.Map(), drawn.Map());
        DeleteObject(rgn);
    }
    // The star's centre is outside by the alternate rule and inside by winding.
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE), winding = CreatePolygonRgn(star, 5, WINDING);
    // The outline winds round the centre twice. Two is even, so the alternate rule puts it
    // outside, and not zero, so the winding rule puts it inside. At (20,8) it winds once, which is
    // inside by both.
    EXPECT_FALSE(PtInRegion(alternate, 20, 20));
    EXPECT_TRUE(PtInRegion(winding, 20, 20));
    EXPECT_TRUE(PtInRegion(alternate, 20, 8)) << "a point of the star";
    EXPECT_FALSE(EqualRgn(alternate, winding));
    // One point bounds no area, and 3 is neither of the two fill modes; both calls return 0.
    EXPECT_EQ(CreatePolygonRgn(star, 1, WINDING), 0);
    EXPECT_EQ(CreatePolygonRgn(star, 5, 3), 0);
    DeleteObject(alternate);
    DeleteObject(winding);
}

}  // namespace
