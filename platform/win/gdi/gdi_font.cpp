// Fonts and text. A LOGFONT of a Windows face maps to one of the
// metric-compatible Liberation families (Sans for Arial, MS Sans Serif, Helv
// and the system font; Serif for Times New Roman; Mono for Courier and fixed
// pitch), any other face to the fontconfig family of that name when there is
// one, found through fontconfig and rendered by FreeType in monochrome, so that pixels do not depend on
// anti-aliasing settings. Metrics come from the fonts' Windows tables.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "gdi_internal.h"
#include "kv/ascii.h"

namespace win::detail {

// One rendered character. A blank one has no bitmap but still an advance, and so does every glyph
// of a face that has no font file.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0;  // bitmap offset from the pen position and the baseline
    int width = 0, height = 0;
    std::vector<uint8_t> bits;  // one byte per pixel, 1 = ink
};

// One font file at one pixel size, with its metrics in device pixels. Instances are shared through
// the face cache and own their FreeType face, so they are passed by shared_ptr and not copied.
// Callers convert the metrics to logical units themselves.
struct FontFace {
    // Null when no font could be opened; Get then returns blank glyphs of the average width.
    FT_Face face = nullptr;
    std::string file;
    int ppem = 0;
    int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveWidth = 0, maxWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false, fixedPitch = false;
    // underlinePos counts pixels down from the baseline, strikePos pixels up from it.
    int underlinePos = 1, underlineThickness = 1, strikePos = 0;
    std::string family;
    // Filled on demand by Get and keyed by the ANSI byte, not the Unicode value. References into a
    // std::map stay valid while others are added, so callers may hold a glyph across further
    // calls.
    std::map<uint8_t, Glyph> glyphs;
    ~FontFace() {
        if (face) FT_Done_Face(face);
    }
    int Height() const { return ascent + descent; }
    const Glyph& Get(uint8_t ch);
};

namespace {

FT_Library Library() {
    // The library is set up on first use and not released, so it outlives the faces that
    // ReleaseFonts or the cache's own destruction lets go.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// The characters 0x80..0x9F of the Windows ANSI code page.
constexpr uint16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F the ANSI code page agrees with Latin-1, so the byte is its own code point.
// Byte 0x80 takes the table's first entry, 0x20AC, while 0xE9 stays 0xE9.
unsigned Unicode(uint8_t ch) { return ch >= 0x80 && ch < 0xA0 ? kAnsiHigh[ch - 0x80] : ch; }

using kv::EqualNoCase;

// A scalable family that fontconfig knows, by the name Windows gives it (the
// legacy family and style names, which fontconfig lists after the typographic
// ones), with its styles.
struct FamilyStyle {
    std::string name;
    int weight = FW_NORMAL;
    bool italic = false;
};
// Collected once by InstalledFamilies. Names that differ only in ASCII case share one entry, under
// the spelling met first.
struct InstalledFamily {
    std::string name;
    std::vector<FamilyStyle> styles;  // by weight, then upright before italic
    // True as soon as one of the family's fonts reports monospaced spacing.
    bool fixedPitch = false;
};

// The last value of `object` whose language (in `langObject`) is English or
// not given.
std::string LastEnglish(FcPattern* pattern, const char* object, const char* langObject) {
    std::string found;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        // Compares only the first two letters, so a tag such as "en-us" counts as English too.
        bool english = FcPatternGetString(pattern, langObject, i, &lang) != FcResultMatch || !lang ||
                       std::strncmp(reinterpret_cast<const char*>(lang), "en", 2) == 0;
        // The first value serves as a fallback until an English one turns up; each later English
        // one replaces it. Values A (ja), B (en), C (en) give C, and a pattern without values
        // gives an empty string.
        if (english || found.empty()) found = reinterpret_cast<const char*>(value);
    }
    return found;
}

// The list is built on the first call and kept for the life of the process, so fonts installed
// later do not show up. FindInstalled returns pointers into it, which stay valid for the same
// reason.
const std::vector<InstalledFamily>& InstalledFamilies() {
    static const std::vector<InstalledFamily> families = [] {
        // Ordering by lower-cased name merges spellings that differ in case and also sets the
        // alphabetical order in which EnumFontFamilies offers the families.
        std::map<std::string, InstalledFamily, bool (*)(const std::string&, const std::string&)> byName(
            [](const std::string& a, const std::string& b) { return kv::LowerAscii(a) < kv::LowerAscii(b); });
        if (!FcInit()) return std::vector<InstalledFamily>{};
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_WEIGHT, FC_SLANT,
                                                FC_SPACING, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            std::string family = LastEnglish(font, FC_FAMILY, FC_FAMILYLANG);
            // A name that does not fit lfFaceName with its terminating zero is left out, because a
            // program could not ask for it through a LOGFONT.
            if (family.empty() || family.size() >= static_cast<size_t>(LF_FACESIZE)) continue;
            FamilyStyle style;
            style.name = LastEnglish(font, FC_STYLE, FC_STYLELANG);
            // These defaults stand when the font does not give the property, since a failed lookup
            // leaves the variables as they are.
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            // fontconfig has its own weight scale; this turns it into the 100 to 900 scale that
            // LOGFONT uses.
            style.weight = FcWeightToOpenType(weight);
            style.italic = slant != FC_SLANT_ROMAN;
            if (style.name.empty()) style.name = style.weight >= FW_SEMIBOLD ? "Bold" : "Regular";
            InstalledFamily& f = byName[family];
            if (f.name.empty()) f.name = family;
            int spacing = FC_PROPORTIONAL;
            if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch && spacing == FC_MONO)
                f.fixedPitch = true;
            // The same style can come from several font files; it is listed once, compared without
            // regard to case.
            bool known = false;
            for (const FamilyStyle& s : f.styles) known = known || kv::EqualNoCase(s.name, style.name);
            if (!known && style.name.size() < static_cast<size_t>(LF_FACESIZE)) f.styles.push_back(style);
        }
        // The strings have been copied by now, so the set that owned them can go.
        if (set) FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        std::vector<InstalledFamily> out;
        for (auto& [name, f] : byName) {
            // Puts the lightest upright style first, which is the one EnumFontFamilies shows for
            // the family when no name is asked for.
            std::stable_sort(f.styles.begin(), f.styles.end(), [](const FamilyStyle& a, const FamilyStyle& b) {
                return a.weight != b.weight ? a.weight < b.weight : a.italic < b.italic;
            });
            out.push_back(std::move(f));
        }
        return out;
    }();
    return families;
}

const InstalledFamily* FindInstalled(const char* name) {
    for (const InstalledFamily& f : InstalledFamilies())
        if (EqualNoCase(f.name, name)) return &f;
    return nullptr;
}

// The order decides: the listed Windows names first, then an installed family of that name, then
// the pitch and family bits. An installed Arial is therefore not used, as that name is caught by
// the list.
std::string MapFamily(const LOGFONT& lf) {
    static const char* const sans[] = {"Arial",  "MS Sans Serif", "Helv",         "Helvetica",
                                       "System", "Small Fonts",   "MS Shell Dlg", "Liberation Sans"};
    static const char* const serif[] = {"Times New Roman", "Tms Rmn", "Times", "MS Serif", "Roman", "Liberation Serif"};
    static const char* const mono[] = {"Courier", "Courier New", "Fixedsys", "Terminal", "Modern", "Liberation Mono"};
    for (const char* n : mono)
        if (EqualNoCase(lf.lfFaceName, n)) return "Liberation Mono";
    for (const char* n : serif)
        if (EqualNoCase(lf.lfFaceName, n)) return "Liberation Serif";
    for (const char* n : sans)
        if (EqualNoCase(lf.lfFaceName, n)) return "Liberation Sans";
    if (lf.lfFaceName[0])
        if (const InstalledFamily* f = FindInstalled(lf.lfFaceName)) return f->name;
    // The low two bits hold the pitch and the high four the family. Fixed pitch is tested first,
    // so an unknown face marked both fixed and roman becomes Liberation Mono.
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return "Liberation Mono";
    if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return "Liberation Serif";
    return "Liberation Sans";
}

// Asks fontconfig for the best match to the family and style. The match is the nearest font there
// is, so the file can belong to another family when the one asked for is not installed.
std::string FindFile(const std::string& family, bool bold, bool italic) {
    static std::map<std::string, std::string> cache;
    // The key reads like "Liberation Sans:b:i". Empty results are stored too, so a failed search
    // is not repeated.
    std::string key = family + (bold ? ":b" : "") + (italic ? ":i" : "");
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file;
    if (FcInit()) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        // FcFontMatch expects a pattern that has been through both substitutions: this one applies
        // the user's configuration, the next fills in what is still unset.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        FcChar8* path = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        // The path string belongs to the match, so it had to be copied into `file` before this.
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pat);
    }
    cache[key] = file;
    return file;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

// Shared by LoadFace, which fills it, and ReleaseFonts, which empties it; the function static
// creates it on first use.
std::map<std::string, std::shared_ptr<FontFace>>& FaceCache() {
    static std::map<std::string, std::shared_ptr<FontFace>> cache;
    return cache;
}

std::shared_ptr<FontFace> LoadFace(const LOGFONT& lf, int deviceHeight) {
    // The requested weight is reduced to two choices: 600 and above is bold, anything lighter is
    // regular.
    bool bold = lf.lfWeight >= FW_SEMIBOLD, italic = lf.lfItalic != 0;
    std::string family = MapFamily(lf);
    std::string file = FindFile(family, bold, italic);
    // The height keeps its sign in the key, because -16 asks for an em of 16 pixels and 16 for a
    // cell of 16, which are different sizes of the same file.
    std::string key = file + "|" + std::to_string(deviceHeight);
    if (auto it = FaceCache().find(key); it != FaceCache().end()) return it->second;
    auto f = std::make_shared<FontFace>();
    f->file = file;
    f->family = family;
    f->weight = bold ? FW_BOLD : FW_NORMAL;
    f->italic = italic;
    const InstalledFamily* installed = FindInstalled(family.c_str());
    f->fixedPitch = family == "Liberation Mono" || (installed && installed->fixedPitch);
    if (file.empty() || FT_New_Face(Library(), file.c_str(), 0, &f->face) != 0) {
        f->face = nullptr;
        // Without a font file text still measures, as boxes of a fixed size.
        f->ppem = deviceHeight > 0 ? deviceHeight : 13;
        // Splits the height four to one. A height of 0 or below counts as 13 here, which gives an
        // ascent of 10, a descent of 3 and boxes 6 pixels wide.
        f->ascent = f->ppem * 4 / 5;
        f->descent = f->ppem - f->ascent;
        f->aveWidth = f->maxWidth = std::max(1, f->ppem / 2);
        FaceCache()[key] = f;
        return f;
    }
    FT_Face face = f->face;
    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    // The OS/2 table may be absent, in which case the general ascender and descender stand in.
    // FreeType's descender is negative below the baseline, hence the minus sign.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double winAscent = os2 ? os2->usWinAscent : face->ascender;
    double winDescent = os2 ? os2->usWinDescent : -face->descender;
    // A negative LOGFONT height is the em height; a positive one the cell
    // height (ascent + descent); 0 the default cell of the system font.
    int ppem;
    // A height of -16 gives 16 pixels per em directly. A height of 16 with 2048 units per em and a
    // Windows cell of 2288 units gives 16 * 2048 / 2288 = 14.3, so 14.
    if (deviceHeight < 0)
        ppem = -deviceHeight;
    else
        ppem = std::max(1, Round((deviceHeight ? deviceHeight : 16) * upem / (winAscent + winDescent)));
    f->ppem = ppem;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
    // Ascent and descent are rounded separately, so their sum can differ by a pixel from the
    // height asked for. At 14 pixels per em, 1854 and 434 units of 2048 become 13 and 3, a cell of
    // 16.
    f->ascent = Round(winAscent * ppem / upem);
    f->descent = Round(winDescent * ppem / upem);
    // What the cell has beyond the em: 16 - 14 = 2 in the same example.
    f->internalLeading = f->Height() - ppem;
    double lineGap = face->height - (face->ascender - face->descender);
    // The font's recommended line spacing less the Windows cell. It is negative when the cell is
    // already the taller of the two, and then counts as 0.
    double external = (face->ascender - face->descender + lineGap) - (winAscent + winDescent);
    f->externalLeading = std::max(0, Round(external * ppem / upem));
    f->aveWidth = os2 ? Round(os2->xAvgCharWidth * ppem / upem) : ppem / 2;
    f->maxWidth = Round(face->max_advance_width * ppem / upem);
    // FreeType gives a negative position for a line below the baseline. At least one pixel is kept
    // so that small sizes do not draw the underline on the baseline itself.
    f->underlinePos = std::max(1, Round(-face->underline_position * ppem / upem));
    f->underlineThickness = std::max(1, Round(face->underline_thickness * ppem / upem));
    f->strikePos = os2 ? Round(os2->yStrikeoutPosition * ppem / upem) : f->ascent / 3;
    // Stored only once the metrics are complete, as later calls return the entry without looking
    // at it again.
    FaceCache()[key] = f;
    return f;
}

}  // namespace

// Renders a character the first time it is asked for and serves it from the map after that. A
// glyph that fails to load is kept as well, with no ink and no advance.
const Glyph& FontFace::Get(uint8_t ch) {
    auto it = glyphs.find(ch);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    if (!face) {
        g.advance = aveWidth;
    } else {
        // A character the font lacks gives index 0, the font's own missing-character glyph, so it
        // still draws and measures.
        FT_UInt index = FT_Get_Char_Index(face, Unicode(ch));
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
            FT_GlyphSlot slot = face->glyph;
            // The advance is in 64ths of a pixel; adding 32 rounds it to the nearest whole one.
            // 7.5 pixels are 480, and 512 >> 6 is 8.
            g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(slot->bitmap.width);
            g.height = static_cast<int>(slot->bitmap.rows);
            // The pixels are copied out because FreeType reuses the slot for the next glyph it
            // loads.
            g.bits.assign(size_t(g.width) * size_t(g.height), 0);
            for (int y = 0; y < g.height; ++y) {
                const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
                // Monochrome rows pack eight pixels to a byte, leftmost in the highest bit: x = 10
                // is bit 5 of byte 1. Any other bitmap is read as a byte per pixel and cut at half
                // intensity.
                for (int x = 0; x < g.width; ++x)
                    if (slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] >= 128)
                        g.bits[size_t(y) * size_t(g.width) + size_t(x)] = 1;
            }
        }
    }
    return glyphs.emplace(ch, std::move(g)).first->second;
}

// Finds the face for the DC's current font and mapping. It is worked out on each call, so a change
// of either takes effect at once; the cache in LoadFace keeps that cheap.
std::shared_ptr<FontFace> RealizeFont(const DcObj& dc) {
    FontObj* font = GdiGet<FontObj>(dc.s.font, GdiKind::Font);
    if (!font) font = GdiGet<FontObj>(StockObject(SYSTEM_FONT), GdiKind::Font);
    int h = font->lf.lfHeight;
    // Scales the size without its sign and puts the sign back, since LoadFace reads it as the
    // choice between em height and cell height.
    int dev = h < 0 ? -ScaleY(dc, -h) : ScaleY(dc, h);
    return LoadFace(font->lf, dev);
}

// Drops only the cache's own references. A face that a caller still holds lives until that caller
// lets go, and the next use loads it again.
void ReleaseFonts() { FaceCache().clear(); }

}  // namespace win::detail

using namespace win::detail;

namespace {

// Falls back to the system font just as RealizeFont does, so the attributes read here belong to
// the face being drawn. The reference points into the font object and lasts only as long as that
// does.
const LOGFONT& CurrentLogFont(const DcObj& dc) {
    FontObj* font = GdiGet<FontObj>(dc.s.font, GdiKind::Font);
    if (!font) font = GdiGet<FontObj>(StockObject(SYSTEM_FONT), GdiKind::Font);
    return font->lf;
}

// A device length in logical units.
int LogicalX(const DcObj& dc, int v) {
    // The reverse of ScaleX, from viewport to window extents. With a window extent of 1000 and a
    // viewport extent of 500, 10 pixels become 20 units. The absolute value keeps lengths positive
    // when an axis is flipped.
    if (dc.s.mapMode == MM_TEXT || dc.s.vex == 0) return v;
    return static_cast<int>(std::lround(std::fabs(double(v) * dc.s.wex / dc.s.vex)));
}
int LogicalY(const DcObj& dc, int v) {
    if (dc.s.mapMode == MM_TEXT || dc.s.vey == 0) return v;
    return static_cast<int>(std::lround(std::fabs(double(v) * dc.s.wey / dc.s.vey)));
}

// Device width of a text run.
int RunWidth(DcObj& dc, FontFace& f, const char* s, int n) {
    int w = 0;
    // The extra spacing is added after every character, the last one included, just as TextRun
    // does, so measured and drawn widths agree.
    for (int i = 0; i < n; ++i) w += f.Get(static_cast<uint8_t>(s[i])).advance + ScaleX(dc, dc.s.charExtra);
    return w;
}

// What TextRun needs beyond position and text. The pointers are borrowed and must stay valid until
// the call returns.
struct TextRunOptions {
    UINT eto = 0;
    const Rc* rect = nullptr;  // device, for ETO_OPAQUE and ETO_CLIPPED
    // Logical advances, one per character. When given, they replace both the font's advance and
    // the DC's extra spacing.
    const int16_t* dx = nullptr;
    const std::vector<bool>* underline = nullptr;  // per character (DrawText prefixes)
    UINT align = 0;
};

// Uses a brush on the stack, so no GDI handle is created and the DC's selected brush stays as it
// is.
void FillSolid(DcObj& dc, const Rc& rc, COLORREF color) {
    BrushObj brush;
    brush.style = BS_SOLID;
    brush.color = color;
    FillDeviceRect(dc, rc, &brush, 0xF0);
}

// Draws text with its reference point at logical (x, y); returns the device
// width drawn.
int TextRun(DcObj& dc, int x, int y, const char* s, int n, const TextRunOptions& o) {
    // Holding the shared_ptr keeps the face alive through the whole run, even if the cache is
    // emptied meanwhile.
    auto face = RealizeFont(dc);
    FontFace& f = *face;
    const LOGFONT& lf = CurrentLogFont(dc);
    std::vector<int> adv(size_t(std::max(0, n)));
    int width = 0;
    for (int i = 0; i < n; ++i) {
        adv[size_t(i)] =
            o.dx ? ScaleX(dc, o.dx[i]) : f.Get(static_cast<uint8_t>(s[i])).advance + ScaleX(dc, dc.s.charExtra);
        width += adv[size_t(i)];
    }
    // With TA_UPDATECP the x and y passed in are ignored and the text starts at the DC's current
    // position.
    bool updateCp = (o.align & TA_UPDATECP) != 0;
    if (updateCp) {
        x = dc.s.curX;
        y = dc.s.curY;
    }
    int rx = x, ry = y;
    ToDevice(dc, rx, ry);
    int left = rx;
    // TA_CENTER contains the bit of TA_RIGHT, so it serves as the mask for the horizontal choice;
    // TA_BASELINE does the same below for the vertical one. Testing single bits would take centred
    // text for right-aligned.
    switch (o.align & TA_CENTER) {
    case TA_RIGHT:
        left = rx - width;
        break;
    case TA_CENTER:
        left = rx - width / 2;
        break;
    default:
        break;
    }
    int top = ry;
    switch (o.align & TA_BASELINE) {
    case TA_BASELINE:
        top = ry - f.ascent;
        break;
    case TA_BOTTOM:
        top = ry - f.Height();
        break;
    default:
        break;
    }
    // Order matters: the opaque rectangle, then the text cell, then the ink, each over the one
    // before.
    if ((o.eto & ETO_OPAQUE) && o.rect) FillSolid(dc, *o.rect, dc.s.bkColor);
    Rc cell{left, top, left + width, top + f.Height()};
    // The sink gets the whole cell in device coordinates, before any clipping, along with the text
    // colour and the font as requested.
    if (dc.textSink && n > 0) dc.textSink(cell, dc.s.textColor, std::string(s, size_t(n)), lf);
    const Rc* clip = (o.eto & ETO_CLIPPED) && o.rect ? o.rect : nullptr;
    // This background depends on the DC's mode and not on ETO_OPAQUE, so a run can get either
    // fill, both or none.
    if (dc.s.bkMode == OPAQUE) FillSolid(dc, clip ? cell.Intersect(*clip) : cell, dc.s.bkColor);
    uint32_t ink = DcPixel(dc, dc.s.textColor);
    // Ink is copied whatever the DC's ROP2 is, and kept inside the ETO_CLIPPED rectangle when
    // there is one. Underlines and strike-outs go through here too.
    auto plot = [&](int px, int py) {
        if (clip && !clip->Contains(px, py)) return;
        PlotDevice(dc, px, py, ink, R2_COPYPEN);
    };
    auto hline = [&](int x0, int x1, int py, int thickness) {
        for (int t = 0; t < thickness; ++t)
            for (int px = x0; px < x1; ++px) plot(px, py + t);
    };
    // Glyph tops are measured up from this line, so glyphs of different heights stand on it
    // together.
    int baseline = top + f.ascent;
    int pen = left;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = f.Get(static_cast<uint8_t>(s[i]));
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.bits[size_t(gy) * size_t(g.width) + size_t(gx)]) plot(pen + g.left + gx, baseline - g.top + gy);
        // The underline of a prefix character spans the glyph's own advance, without extra
        // spacing. The vector may be shorter than the text; characters beyond its end get no line.
        if (o.underline && size_t(i) < o.underline->size() && (*o.underline)[size_t(i)])
            hline(pen, pen + g.advance, baseline + f.underlinePos, f.underlineThickness);
        pen += adv[size_t(i)];
    }
    if (lf.lfUnderline) hline(left, left + width, baseline + f.underlinePos, f.underlineThickness);
    // Strike-out has no thickness of its own and takes the underline's.
    if (lf.lfStrikeOut) hline(left, left + width, baseline - f.strikePos, f.underlineThickness);
    if (updateCp) {
        int lw = LogicalX(dc, width);
        // The position moves to the far end of the text: right for left-aligned, left for
        // right-aligned. Centred text leaves it in place.
        if ((o.align & TA_CENTER) == TA_LEFT)
            dc.s.curX += lw;
        else if ((o.align & TA_CENTER) == TA_RIGHT)
            dc.s.curX -= lw;
    }
    return width;
}

// Distance between tab stops in device pixels. With DT_TABSTOP the count of average widths is in
// bits 8 to 15, so 0x0480 means 4; otherwise it is 8. The result is at least 1 because callers
// divide by it.
int TabWidth(FontFace& f, UINT format) {
    int count = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    return std::max(1, count * f.aveWidth);
}

// One line of DrawText after prefixes and tabs: the characters and, per
// character, whether it is underlined.
struct Line {
    // Both members have the same length, which lets DrawText cut the same range out of each.
    std::string text;
    std::vector<bool> underline;
};

Line Prepare(const std::string& raw, UINT format) {
    Line line;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // "&File" becomes "File" with the F underlined, "&&" becomes a plain "&", and a single "&"
        // at the end of the line is dropped.
        if (c == '&' && !(format & DT_NOPREFIX)) {
            if (i + 1 < raw.size() && raw[i + 1] == '&') {
                line.text += '&';
                line.underline.push_back(false);
                ++i;
            } else if (i + 1 < raw.size()) {
                line.text += raw[i + 1];
                line.underline.push_back(true);
                ++i;
            }
            continue;
        }
        line.text += c;
        line.underline.push_back(false);
    }
    return line;
}

// Width in device pixels of a prepared line, expanding tabs when asked.
int LineWidth(DcObj& dc, FontFace& f, const std::string& text, UINT format) {
    int w = 0;
    for (char c : text) {
        // Without DT_EXPANDTABS a tab is measured as an ordinary character of the font.
        if (c == '\t' && (format & DT_EXPANDTABS)) {
            int tab = TabWidth(f, format);
            // Moves to the next stop strictly beyond the present one: with stops every 40 pixels,
            // 39 goes to 40 and 40 goes to 80.
            w = (w / tab + 1) * tab;
        } else {
            w += f.Get(static_cast<uint8_t>(c)).advance + ScaleX(dc, dc.s.charExtra);
        }
    }
    return w;
}

std::vector<std::string> SplitLines(const std::string& text, UINT format) {
    std::vector<std::string> lines;
    // In single-line mode carriage returns and line feeds stay in the text as characters.
    if (format & DT_SINGLELINE) {
        lines.push_back(text);
        return lines;
    }
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // A carriage return and line feed together make one break.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        cur += c;
    }
    // The rest is added even when empty, so empty text gives one line and text ending in a line
    // break gives an extra blank one, which counts towards the height.
    lines.push_back(cur);
    return lines;
}

// Breaks a line at blanks so that each piece fits `maxWidth` (device pixels);
// a word wider than the width stays whole on its own line.
std::vector<std::string> WordBreak(DcObj& dc, FontFace& f, const std::string& line, int maxWidth, UINT format) {
    std::vector<std::string> out;
    std::string cur;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        std::string word = line.substr(i, j - i);
        // Words are joined again with a single blank, so runs of blanks shrink to one, and blanks
        // at the start or end of the line disappear.
        std::string candidate = cur.empty() ? word : cur + " " + word;
        // Measures the text as it will be drawn, after the prefix characters are removed. The test
        // for an empty `cur` is what lets an overlong word through and keeps the loop from
        // producing an empty piece in front of it.
        if (!cur.empty() && LineWidth(dc, f, Prepare(candidate, format).text, format) > maxWidth) {
            out.push_back(cur);
            cur = word;
        } else {
            cur = candidate;
        }
        i = j;
        while (i < line.size() && line[i] == ' ') ++i;
    }
    // At least one piece always comes back, so a blank line in the text keeps its height.
    out.push_back(cur);
    return out;
}

}  // namespace

namespace win {
// Goes through the same mapping and weight limit as LoadFace, so it names the file that text in
// this font is drawn from. The result is empty when no file was found.
std::string FontFileFor(const LOGFONT& lf) {
    return FindFile(MapFamily(lf), lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0);
}
}  // namespace win

extern "C" {

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return 0;
    auto f = std::make_unique<FontObj>();
    f->lf = *lf;
    // The caller's name may fill the whole array; ending it here lets the string functions used
    // later stop in time.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    // The font object takes over from here. No font file is looked for until text is first drawn
    // or measured with it.
    return AddGdi(std::move(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                 LPCSTR face) {
    LOGFONT lf{};
    // The fields are 16 bits wide, so larger values are cut.
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWidth = static_cast<int16_t>(width);
    lf.lfEscapement = static_cast<int16_t>(escapement);
    lf.lfOrientation = static_cast<int16_t>(orientation);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // A name too long for the field is shortened. With no name the field stays empty from the
    // zeroed structure, and MapFamily then decides by pitch and family.
    if (face) std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", face);
    return CreateFontIndirect(&lf);
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !text || count < 0) return FALSE;
    Record(*dc, "TextOut(" + std::to_string(x) + "," + std::to_string(y) + "," + Quote(text, count) + ")");
    TextRunOptions o;
    o.align = dc->s.textAlign;
    TextRun(*dc, x, y, text, count, o);
    return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const int16_t* dx) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    Record(*dc, "ExtTextOut(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(options) + "," +
                    Quote(text ? text : "", static_cast<int>(text ? count : 0)) + ")");
    Rc rect;
    TextRunOptions o;
    // Both flags work only together with a rectangle; TextRun checks for it, so they have no
    // effect when `rc` is null.
    o.eto = options;
    o.dx = dx;
    o.align = dc->s.textAlign;
    if (rc) {
        rect = DeviceRect(*dc, rc->left, rc->top, rc->right, rc->bottom);
        // Points to the local above, which is declared outside this block so that it still exists
        // when TextRun runs.
        o.rect = &rect;
    }
    // A call without text is still useful: with ETO_OPAQUE it paints the rectangle in the
    // background colour.
    if (!text || count == 0) {
        if ((options & ETO_OPAQUE) && rc) FillSolid(*dc, rect, dc->s.bkColor);
        return TRUE;
    }
    TextRun(*dc, x, y, text, static_cast<int>(count), o);
    return TRUE;
}

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rc, UINT format) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !text || !rc) return 0;
    // A negative count means that the text ends at its zero byte.
    std::string all(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
    // A call that only measures draws nothing and is left out of the record.
    if (!(format & DT_CALCRECT))
        Record(*dc, "DrawText(" + Quote(all.c_str(), static_cast<int>(all.size())) + "," + std::to_string(rc->left) +
                        "," + std::to_string(rc->top) + "," + std::to_string(rc->right) + "," +
                        std::to_string(rc->bottom) + "," + std::to_string(format) + ")");
    auto face = RealizeFont(*dc);
    FontFace& f = *face;
    // Line height is in logical units, as are the rectangle and y; the widths returned by
    // LineWidth and TextRun are in device pixels and are converted where the two meet.
    int lineHeight = LogicalY(*dc, f.Height() + ((format & DT_EXTERNALLEADING) ? f.externalLeading : 0));
    int rectWidth = rc->right - rc->left;

    std::vector<std::string> lines;
    for (const std::string& raw : SplitLines(all, format)) {
        // DT_SINGLELINE wins over DT_WORDBREAK.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (auto& piece : WordBreak(*dc, f, raw, ScaleX(*dc, rectWidth), format)) lines.push_back(piece);
        } else {
            lines.push_back(raw);
        }
    }
    int total = lineHeight * static_cast<int>(lines.size());
    int y = rc->top;
    // Vertical alignment applies to single-line text only. In a rectangle 30 high, a line of 16
    // with DT_VCENTER starts 7 below the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rc->top + (rc->bottom - rc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rc->bottom - lineHeight;
    }
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (auto& l : lines)
            widest = std::max(widest, LogicalX(*dc, LineWidth(*dc, f, Prepare(l, format).text, format)));
        // Text that was wrapped into several lines keeps the caller's width, since that width
        // produced the breaks. Otherwise the right edge moves to fit the widest line.
        if (!(format & DT_WORDBREAK) || lines.size() <= 1) rc->right = static_cast<int16_t>(rc->left + widest);
        rc->bottom = static_cast<int16_t>(rc->top + total);
        return total;
    }
    Rc clip = DeviceRect(*dc, rc->left, rc->top, rc->right, rc->bottom);
    for (const std::string& raw : lines) {
        Line line = Prepare(raw, format);
        // Measured with the same tab rule that places the runs below, so centred and right-aligned
        // lines come out where they should.
        int w = LogicalX(*dc, LineWidth(*dc, f, line.text, format));
        int x = rc->left;
        if (format & DT_CENTER)
            x = rc->left + (rectWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = rc->right - w;
        TextRunOptions o;
        o.eto = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
        o.rect = &clip;
        // Sets the alignment itself, so the DC's own setting has no say here and the current
        // position does not move.
        o.align = TA_LEFT | TA_TOP;
        // Tabs split the line into runs placed at the tab stops.
        int pos = 0;
        size_t start = 0;
        // Goes one past the last character so that the final run is drawn as well.
        for (size_t i = 0; i <= line.text.size(); ++i) {
            bool tab = i < line.text.size() && line.text[i] == '\t' && (format & DT_EXPANDTABS);
            if (i < line.text.size() && !tab) continue;
            // TextRun counts underline flags from the start of its run, so the run needs its own
            // slice.
            std::vector<bool> underline(line.underline.begin() + static_cast<long>(start),
                                        line.underline.begin() + static_cast<long>(i));
            o.underline = &underline;
            // `pos` is the device distance from the start of the line, converted to logical units
            // only for the start of each run. Adding up device widths avoids gathering a rounding
            // error at every tab.
            pos += TextRun(*dc, x + LogicalX(*dc, pos), y, line.text.c_str() + start, static_cast<int>(i - start), o);
            if (tab) {
                int t = TabWidth(f, format);
                pos = (pos / t + 1) * t;
            }
            start = i + 1;
        }
        y += lineHeight;
    }
    return total;
}

// Measures a single run, with tabs treated as ordinary characters. The height is the font's cell
// height even when the count is 0.
BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !text || !size) return FALSE;
    auto face = RealizeFont(*dc);
    size->cx = static_cast<int16_t>(LogicalX(*dc, RunWidth(*dc, *face, text, count)));
    size->cy = static_cast<int16_t>(LogicalY(*dc, face->Height()));
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    SIZE s{0, 0};
    if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
    // Width goes in the low word and height in the high word; a result of 0 also stands for
    // failure.
    return MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabs, const int16_t* stops) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !text) return 0;
    auto face = RealizeFont(*dc);
    int w = 0, k = 0;
    // One stop is a spacing that repeats, several are separate positions, and none means a stop
    // every 8 average widths.
    int every = tabs == 1 && stops ? stops[0] : 8 * face->aveWidth;
    for (int i = 0; i < count; ++i) {
        if (text[i] != '\t') {
            w += face->Get(static_cast<uint8_t>(text[i])).advance;
            continue;
        }
        if (tabs > 1 && stops) {
            while (k < tabs && stops[k] <= w) ++k;
            // `k` only moves forward, since the width never shrinks. With stops at 50 and 100, a
            // tab at 50 goes to 100; once the stops run out, a tab adds nothing.
            w = k < tabs ? stops[k] : w;
        } else {
            w = (w / std::max(1, every) + 1) * std::max(1, every);
        }
    }
    return MAKELONG(static_cast<WORD>(LogicalX(*dc, w)), static_cast<WORD>(LogicalY(*dc, face->Height())));
}

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabs, const int16_t* stops, int origin) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !text) return 0;
    auto face = RealizeFont(*dc);
    int every = tabs == 1 && stops ? stops[0] : 8 * face->aveWidth;
    // `pos` is measured from the tab origin, not from x, so columns line up between calls that
    // start at different places but pass the same origin.
    int pos = x - origin, start = 0, k = 0;
    TextRunOptions o;
    // Each run is placed explicitly, so letting TextRun start from the current position would put
    // them all in the wrong place.
    o.align = dc->s.textAlign & ~TA_UPDATECP;
    // The extra step at the end draws the text after the last tab.
    for (int i = 0; i <= count; ++i) {
        if (i < count && text[i] != '\t') continue;
        pos += LogicalX(*dc, TextRun(*dc, origin + pos, y, text + start, i - start, o));
        if (i < count) {
            if (tabs > 1 && stops) {
                while (k < tabs && stops[k] <= pos) ++k;
                if (k < tabs) pos = stops[k];
            } else {
                pos = (pos / std::max(1, every) + 1) * std::max(1, every);
            }
        }
        start = i + 1;
    }
    // The width returned counts from x, so the starting offset is taken off again.
    return MAKELONG(static_cast<WORD>(pos - (x - origin)), static_cast<WORD>(face->Height()));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !tm) return FALSE;
    auto face = RealizeFont(*dc);
    const FontFace& f = *face;
    const LOGFONT& lf = CurrentLogFont(*dc);
    *tm = TEXTMETRIC{};
    tm->tmHeight = static_cast<int16_t>(LogicalY(*dc, f.Height()));
    tm->tmAscent = static_cast<int16_t>(LogicalY(*dc, f.ascent));
    tm->tmDescent = static_cast<int16_t>(LogicalY(*dc, f.descent));
    tm->tmInternalLeading = static_cast<int16_t>(LogicalY(*dc, f.internalLeading));
    tm->tmExternalLeading = static_cast<int16_t>(LogicalY(*dc, f.externalLeading));
    tm->tmAveCharWidth = static_cast<int16_t>(LogicalX(*dc, f.aveWidth));
    tm->tmMaxCharWidth = static_cast<int16_t>(LogicalX(*dc, f.maxWidth));
    // Reports the weight being drawn, normal or bold, and not the number the program asked for.
    tm->tmWeight = static_cast<int16_t>(f.weight);
    tm->tmItalic = f.italic ? 1 : 0;
    // Underline and strike-out come from the LOGFONT because TextRun draws them itself; they are
    // not part of the face.
    tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // Only the Mono and Serif families are told apart; any other, installed ones included, is
    // reported as FF_SWISS.
    BYTE family = f.family == "Liberation Mono" ? FF_MODERN : f.family == "Liberation Serif" ? FF_ROMAN : FF_SWISS;
    // TMPF_FIXED_PITCH means the opposite of its name in Windows: the bit is set for
    // variable-pitch fonts.
    tm->tmPitchAndFamily =
        static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (f.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = ANSI_CHARSET;
    tm->tmDigitizedAspectX = static_cast<int16_t>(dc->dpi);
    tm->tmDigitizedAspectY = static_cast<int16_t>(dc->dpi);
    return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR face) {
    DcObj* dc = GetDc(hdc);
    if (!dc || !face || size <= 0) return 0;
    const LOGFONT& lf = CurrentLogFont(*dc);
    // Gives the name the program asked for, not the family it was mapped to, shortened to the
    // caller's buffer. The length returned leaves out the terminating zero.
    std::snprintf(face, static_cast<size_t>(size), "%s", lf.lfFaceName);
    return static_cast<int>(std::strlen(face));
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int16_t* widths) {
    DcObj* dc = GetDc(hdc);
    // Rejecting codes above 255 keeps the cast to a byte below exact. The caller's array must hold
    // last - first + 1 entries; extra character spacing is not included.
    if (!dc || !widths || last < first || last > 255) return FALSE;
    auto face = RealizeFont(*dc);
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = static_cast<int16_t>(LogicalX(*dc, face->Get(static_cast<uint8_t>(c)).advance));
    return TRUE;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return 0x8000;
    int old = dc->s.charExtra;
    // Kept in logical units and scaled whenever text is measured or drawn, so it follows later
    // mapping changes.
    dc->s.charExtra = extra;
    return old;
}

int GetTextCharacterExtra(HDC hdc) {
    DcObj* dc = GetDc(hdc);
    return dc ? dc->s.charExtra : 0x8000;
}

int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lParam) {
    if (!proc) return 0;
    // Windows' faces: the TrueType ones come in four styles, the raster ones
    // in their sizes (points) and are made bold or italic by simulation.
    struct Known {
        const char* name;
        BYTE pitchFamily;
        int type;
        std::vector<int> points;
    };
    static const Known known[] = {
        {"Arial", VARIABLE_PITCH | FF_SWISS, TRUETYPE_FONTTYPE, {}},
        {"Courier", FIXED_PITCH | FF_MODERN, RASTER_FONTTYPE, {10, 12, 15}},
        {"Courier New", FIXED_PITCH | FF_MODERN, TRUETYPE_FONTTYPE, {}},
        {"MS Sans Serif", VARIABLE_PITCH | FF_SWISS, RASTER_FONTTYPE, {8, 10, 12, 14, 18, 24}},
        {"MS Serif", VARIABLE_PITCH | FF_ROMAN, RASTER_FONTTYPE, {6, 7, 8, 10, 12, 14, 18, 24}},
        {"System", VARIABLE_PITCH | FF_SWISS, RASTER_FONTTYPE, {10}},
        {"Times New Roman", VARIABLE_PITCH | FF_ROMAN, TRUETYPE_FONTTYPE, {}},
    };
    static const FamilyStyle fourStyles[] = {{"Regular", FW_NORMAL, false},
                                             {"Italic", FW_NORMAL, true},
                                             {"Bold", FW_BOLD, false},
                                             {"Bold Italic", FW_BOLD, true}};
    // Without a DC from the caller a temporary one is made for measuring and deleted at the end.
    HDC measure = hdc ? hdc : CreateCompatibleDC(0);
    int ppi = GetDeviceCaps(measure, LOGPIXELSY);
    if (ppi <= 0) ppi = 96;
    // Stays 1 when nothing matches; otherwise the callback's last answer is returned, and 0 from
    // it ends the enumeration.
    int result = 1;
    // One offer: the face at a height (pixels, negative for the em) and style.
    auto offer = [&](const char* name, BYTE pitchFamily, int type, int height, const FamilyStyle& style) {
        ENUMLOGFONT elf{};
        LOGFONT& lf = elf.elfLogFont;
        lf.lfHeight = static_cast<int16_t>(height);
        lf.lfWeight = static_cast<int16_t>(style.weight);
        lf.lfItalic = style.italic ? 1 : 0;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfPitchAndFamily = pitchFamily;
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", name);
        std::snprintf(elf.elfStyle, LF_FACESIZE, "%s", style.name.c_str());
        // Builds a full name such as "Arial Bold"; the regular style is the family name alone.
        std::snprintf(elf.elfFullName, LF_FULLFACESIZE, "%s%s%s", name, style.name == "Regular" ? "" : " ",
                      style.name == "Regular" ? "" : style.name.c_str());
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(measure, font);
        TEXTMETRIC tm;
        GetTextMetrics(measure, &tm);
        // The old font goes back before the temporary one is deleted and before the callback runs,
        // so the callback finds the DC as the caller left it.
        SelectObject(measure, old);
        DeleteObject(font);
        result = proc(&lf, &tm, type, lParam);
        return result != 0;
    };
    auto offerKnown = [&](const Known& k) {
        // Without a family name each face is offered once, in its regular style; with one, all its
        // styles or sizes follow.
        if (!family) return offer(k.name, k.pitchFamily, k.type, -16, fourStyles[0]);
        if (k.type == TRUETYPE_FONTTYPE) {
            for (const FamilyStyle& st : fourStyles)
                if (!offer(k.name, k.pitchFamily, k.type, -16, st)) return false;
            return true;
        }
        // Turns points into pixels with integer arithmetic: 10 points at 96 per inch is (960 + 36)
        // / 72 = 13, passed as -13 because it is an em height.
        for (int pt : k.points)
            if (!offer(k.name, k.pitchFamily, k.type, -((pt * ppi + 36) / 72), fourStyles[0])) return false;
        return true;
    };
    bool going = true;
    for (const Known& k : known) {
        if (family && !EqualNoCase(family, k.name)) continue;
        if (!(going = offerKnown(k))) break;
    }
    for (const InstalledFamily& f : InstalledFamilies()) {
        if (!going) break;
        bool isKnown = false;
        for (const Known& k : known) isKnown = isKnown || EqualNoCase(f.name, k.name);
        // Installed families that share a name with the table above were offered there already, so
        // they are skipped here.
        if (isKnown || (family && !EqualNoCase(family, f.name)) || f.styles.empty()) continue;
        BYTE pitchFamily = f.fixedPitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_DONTCARE);
        if (!family) {
            going = offer(f.name.c_str(), pitchFamily, TRUETYPE_FONTTYPE, -16, f.styles.front());
            continue;
        }
        for (const FamilyStyle& st : f.styles)
            if (!(going = offer(f.name.c_str(), pitchFamily, TRUETYPE_FONTTYPE, -16, st))) break;
    }
    if (!hdc) DeleteDC(measure);
    return result;
}

BOOL GrayString(HDC hdc, HBRUSH, void* proc, LPARAM data, int count, int x, int y, int, int) {
    DcObj* dc = GetDc(hdc);
    if (!dc) return FALSE;
    if (proc) {
        // With a callback the drawing is left entirely to it and its answer is returned; position
        // and text colour are not touched here.
        auto output = reinterpret_cast<BOOL (*)(HDC, LPARAM, int)>(proc);
        return output(hdc, data, count);
    }
    // Without a callback `data` is the text itself, and a count of 0 or less means it ends at its
    // zero byte.
    const char* text = reinterpret_cast<const char*>(data);
    if (!text) return FALSE;
    if (count <= 0) count = static_cast<int>(std::strlen(text));
    COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    // Transparent mode leaves the background as it is. Both this and the text colour are put back
    // after drawing, so the DC's state is unchanged for the caller.
    int mode = SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, x, y, text, count);
    SetBkMode(hdc, mode);
    SetTextColor(hdc, old);
    return TRUE;
}

}  // extern "C"
