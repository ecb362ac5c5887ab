// Fonts and text: the mapping of faces to the Liberation files, metrics,
// extents, clipped and opaque output, DrawText's alignment, and a golden image.
#include <cstdlib>
#include <cstring>

#include "gdi_fixture.h"

using namespace gditest;

namespace {

// Draws short strings on small canvases and compares the pixels with measurements from the same
// DC, with a second canvas or with a stored PNG. Tests build a LOGFONT with Face, select it
// through a Font guard for the length of a scope, and use InkBox where the extent of the drawn
// area matters. A Font has to be declared after its Canvas, so that its destructor puts the old
// font back while the DC still exists. Expected sizes come mainly from GetTextExtent and
// GetTextMetrics, which ties the drawing calls to the measuring calls.
LOGFONT Face(const char* name, int height, int weight = FW_NORMAL, BYTE pitch = 0) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfPitchAndFamily = pitch;
    // A longer name is cut to LF_FACESIZE - 1 characters and still ends in a zero.
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", name);
    return lf;
}

// One font request and a fragment of the file name it must lead to. The fragment is searched for
// in the result, so folder and extension play no part.
struct FaceCase {
    const char* face;
    int weight;
    BYTE pitch;
    const char* file;
};

TEST_F(GdiTest, FacesMapToTheMetricCompatibleFonts) {
    // The last two rows are decided by the pitch byte: NoSuchFace with FIXED_PITCH must give the
    // mono file, and FF_ROMAN the serif one.
    const FaceCase cases[] = {
        {"Arial", FW_NORMAL, 0, "LiberationSans-Regular"},
        {"MS Sans Serif", FW_BOLD, 0, "LiberationSans-Bold"},
        {"Helv", FW_NORMAL, 0, "LiberationSans-Regular"},
        {"System", FW_NORMAL, 0, "LiberationSans-Regular"},
        {"Times New Roman", FW_NORMAL, 0, "LiberationSerif-Regular"},
        {"Courier", FW_NORMAL, 0, "LiberationMono-Regular"},
        {"Courier New", FW_BOLD, 0, "LiberationMono-Bold"},
        {"NoSuchFace", FW_NORMAL, FIXED_PITCH, "LiberationMono-Regular"},
        {"", FW_NORMAL, FF_ROMAN, "LiberationSerif-Regular"},
    };
    for (const FaceCase& c : cases) {
        std::string file = win::FontFileFor(Face(c.face, -12, c.weight, c.pitch));
        EXPECT_NE(file.find(c.file), std::string::npos) << c.face << " -> " << file;
    }
}

// Keeps a font selected for one scope, so that a test can try several fonts on one DC in turn.
class Font {
public:
    Font(HDC dc, const LOGFONT& lf) : dc_(dc), font_(CreateFontIndirect(&lf)) { old_ = SelectObject(dc_, font_); }
    // The old font goes back first, because a GDI object must not be deleted while a DC still has
    // it selected.
    ~Font() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

TEST_F(GdiTest, MetricsFollowTheLogicalHeight) {
    Canvas c(10, 10);
    {
        Font f(c.dc(), Face("Arial", -16));
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(c.dc(), &tm));
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // The internal leading is the part of the cell above the em square, so taking it off the
        // cell height leaves the 16 that was asked for.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16) << "a negative height is the em height";
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH) << "set for a variable pitch";
        EXPECT_GT(tm.tmAveCharWidth, 4);
    }
    {
        Font f(c.dc(), Face("Arial", 16));
        TEXTMETRIC tm;
        GetTextMetrics(c.dc(), &tm);
        EXPECT_NEAR(tm.tmHeight, 16, 1) << "a positive height is the cell height";
    }
    {
        Font f(c.dc(), Face("Courier", -13));
        SIZE i, m;
        GetTextExtentPoint(c.dc(), "iiii", 4, &i);
        GetTextExtentPoint(c.dc(), "MMMM", 4, &m);
        EXPECT_EQ(i.cx, m.cx) << "fixed pitch";
        TEXTMETRIC tm;
        GetTextMetrics(c.dc(), &tm);
        // The bit reads the other way round from its name: clear means fixed pitch.
        EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
    }
}

TEST_F(GdiTest, TextExtentIsTheSumOfCharacterWidths) {
    Canvas c(10, 10);
    Font f(c.dc(), Face("MS Sans Serif", -11));
    // One entry for each character from 'W' to 'X', both ends included.
    int16_t w[2];
    ASSERT_TRUE(GetCharWidth(c.dc(), 'W', 'X', w));
    DWORD ext = GetTextExtent(c.dc(), "WX", 2);
    EXPECT_EQ(LOWORD(ext), w[0] + w[1]);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    EXPECT_EQ(HIWORD(ext), tm.tmHeight);
    SetTextCharacterExtra(c.dc(), 2);
    // The extra space is added after each character, the last one too: 2 * 2 = 4.
    EXPECT_EQ(LOWORD(GetTextExtent(c.dc(), "WX", 2)), w[0] + w[1] + 4);
}

// The box around every pixel that is not the background.
RECT InkBox(const Canvas& c, uint32_t background = 0xFFFFFF) {
    const win::Surface& s = c.surface();
    // Starts inside out, so the first ink pixel sets all four edges. A canvas without ink returns
    // this box unchanged, with right below left.
    RECT box{32767, 32767, -1, -1};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) != background) {
                box.left = std::min<int16_t>(box.left, static_cast<int16_t>(x));
                box.top = std::min<int16_t>(box.top, static_cast<int16_t>(y));
                // Right and bottom are exclusive, as in any RECT: a single pixel at (5, 3) gives
                // {5, 3, 6, 4}.
                box.right = std::max<int16_t>(box.right, static_cast<int16_t>(x + 1));
                box.bottom = std::max<int16_t>(box.bottom, static_cast<int16_t>(y + 1));
            }
    return box;
}

TEST_F(GdiTest, ClippedTextIsTheUnclippedTextCutToTheRectangle) {
    // Both canvases get the same string, font and position, so the unclipped one serves as the
    // reference, pixel by pixel.
    Canvas full(80, 20), cut(80, 20);
    LOGFONT lf = Face("Arial", -14);
    RECT clip{10, 4, 40, 14};
    {
        Font f(full.dc(), lf);
        SetBkMode(full.dc(), TRANSPARENT);
        TextOut(full.dc(), 2, 2, "Clipped text", 12);
    }
    {
        Font f(cut.dc(), lf);
        SetBkMode(cut.dc(), TRANSPARENT);
        ExtTextOut(cut.dc(), 2, 2, ETO_CLIPPED, &clip, "Clipped text", 12, nullptr);
    }
    int inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
            uint32_t expected = in ? full.at(x, y) : 0xFFFFFF;
            ASSERT_EQ(cut.at(x, y), expected) << x << "," << y;
            // Counts fully black pixels inside the clip, so that two blank canvases cannot pass as
            // equal.
            inside += in && expected == 0;
        }
    EXPECT_GT(inside, 10);
    RECT ink = InkBox(full);
    EXPECT_LT(ink.left, clip.left) << "the text reaches past both sides";
    EXPECT_GT(ink.right, clip.right);
}

TEST_F(GdiTest, OpaqueTextFillsItsCellWithTheBackground) {
    Canvas c(60, 20);
    Font f(c.dc(), Face("Arial", -12));
    // The background mode is left alone here, unlike in the clipping test, so the text cell is
    // filled with red. InkBox takes red for ink and therefore returns the whole cell, not just the
    // glyphs.
    SetBkColor(c.dc(), RGB(255, 0, 0));
    TextOut(c.dc(), 5, 3, "Ab", 2);
    DWORD ext = GetTextExtent(c.dc(), "Ab", 2);
    RECT box = InkBox(c);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 3);
    EXPECT_EQ(box.right, 5 + LOWORD(ext));
    EXPECT_EQ(box.bottom, 3 + HIWORD(ext));
    RECT opaque{0, 0, 60, 20};
    SetBkColor(c.dc(), RGB(0, 255, 0));
    // With no characters to draw, only the ETO_OPAQUE fill is left. Pixel (59, 19) is the last one
    // inside the exclusive edges 60 and 20.
    ExtTextOut(c.dc(), 0, 0, ETO_OPAQUE, &opaque, "", 0, nullptr);
    EXPECT_EQ(c.at(59, 19), 0x00FF00u);
}

TEST_F(GdiTest, DrawTextCentresBothWays) {
    Canvas c(100, 40);
    Font f(c.dc(), Face("Arial", -12));
    SetBkMode(c.dc(), TRANSPARENT);
    RECT rc{10, 5, 90, 35};
    const char* text = "Centre";
    int h = DrawText(c.dc(), text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    DWORD ext = GetTextExtent(c.dc(), text, 6);
    int cx = LOWORD(ext), cy = HIWORD(ext);
    EXPECT_EQ(h, cy);
    // The rectangle is 80 wide and 30 high. A text of 36 by 14, for example, would start at 10 +
    // 22 = 32 and 5 + 8 = 13.
    int left = 10 + (80 - cx) / 2, top = 5 + (30 - cy) / 2;
    RECT ink = InkBox(c);
    EXPECT_GE(ink.left, left);
    EXPECT_LE(ink.right, left + cx);
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + cy);
    // The ink sits in the middle: equal margins left and right, within a pixel
    // of glyph bearing.
    EXPECT_NEAR((ink.left - rc.left) - (rc.right - ink.right), 0, 3);
    // "Centre" has no descenders, so its ink does not fill the cell evenly from top to bottom;
    // hence the wider tolerance.
    EXPECT_NEAR((ink.top - rc.top) - (rc.bottom - ink.bottom), 0, 4);
}

TEST_F(GdiTest, DrawTextBreaksWordsAndMeasures) {
    Canvas c(100, 100);
    Font f(c.dc(), Face("Arial", -12));
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    RECT rc{0, 0, 60, 0};
    // DT_CALCRECT draws nothing and writes the measured size into rc, which is why the bottom can
    // start at 0.
    int h = DrawText(c.dc(), "one two three four", -1, &rc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 2 * tm.tmHeight);
    EXPECT_EQ(h % tm.tmHeight, 0);
    EXPECT_EQ(rc.bottom, h);
    RECT one{0, 0, 0, 0};
    DrawText(c.dc(), "&File", -1, &one, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(one.right, LOWORD(GetTextExtent(c.dc(), "File", 4))) << "the prefix is not drawn";
    RECT lines{0, 0, 100, 0};
    // "\n" and "\r\n" each count as one break, which makes three lines.
    EXPECT_EQ(DrawText(c.dc(), "a\nb\r\nc", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
}

TEST_F(GdiTest, TextMatchesTheGoldenImage) {
    Canvas c(48, 16);
    Font f(c.dc(), Face("MS Sans Serif", -11));
    TextOut(c.dc(), 1, 1, "Hello", 5);
    std::string golden = std::string(KV_GDI_FIXTURES) + "/hello_sans_11.png";
    // When the variable is set, the image is written first and then read back below, so such a run
    // checks only the PNG round trip.
    if (std::getenv("KV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(win::SavePng(c.surface(), golden));
    }
    win::Surface expected;
    ASSERT_TRUE(win::ReadPng(golden, &expected)) << golden;
    EXPECT_EQ(expected.width, 48);
    // The comparison has no tolerance: a changed font file or rasteriser needs a new golden image.
    EXPECT_EQ(expected.pixels, c.surface().pixels);
}

}  // namespace
