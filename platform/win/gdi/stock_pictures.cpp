// The system's own icons and bitmaps, drawn as text pictures in the VGA
// palette of win/pictures.h: the message-box icons and the OBM_ bitmaps of
// caption buttons, scroll arrows and the combo box's drop-down button (the
// caption buttons and scroll arrows drawn from their glyphs).
#include "stock_pictures.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "gdi_internal.h"

namespace win::detail {

namespace {

// 32 x 32 icons.
const char* const kQuestionIcon[] = {
    "                                ", "                                ", "           ##########           ",
    "         ###........###         ", "        ##............##        ", "      ##................##      ",
    "     ##..................##     ", "     #......bbbbbbbb......#     ", "    #.......bbbbbbbb.......#    ",
    "   ##.....bbbb....bbbb.....##   ", "   #......bbbb....bbbb......#   ", "  ##......bbbb....bbbb......##  ",
    "  #.......bbbb....bbbb.......#  ", "  #.............bbbb.........#  ", "  #.............bbbb.........#  ",
    "  #...........bbbb...........#  ", "  #...........bbbb...........#  ", "  #...........bbbb...........#  ",
    "  #...........bbbb...........#  ", "  #..........................#  ", "  ##........................##  ",
    "   #..........bbbb..........#   ", "   ##.........bbbb.........##   ", "    #.........bbbb.........#    ",
    "     #........bbbb........#     ", "     ##..................##     ", "      ##................##      ",
    "        ##............##        ", "         ###........###         ", "           ##########           ",
    "                                ", "                                ",
};

// The 32 rows stand three to a source line, with two on the last. Keep each string 32 characters
// long: a picture's width is taken from its first row, and what a longer row has beyond that is
// cut. The yellow rows between the black stem and the dot keep the two apart.
const char* const kExclamationIcon[] = {
    "                                ", "                                ", "           ##########           ",
    "         ###YYYYYYYY###         ", "        ##YYYYYYYYYYYY##        ", "      ##YYYYYYYYYYYYYYYY##      ",
    "     ##YYYYYYY####YYYYYYY##     ", "     #YYYYYYYY####YYYYYYYY#     ", "    #YYYYYYYYY####YYYYYYYYY#    ",
    "   ##YYYYYYYYY####YYYYYYYYY##   ", "   #YYYYYYYYYY####YYYYYYYYYY#   ", "  ##YYYYYYYYYY####YYYYYYYYYY##  ",
    "  #YYYYYYYYYYY####YYYYYYYYYYY#  ", "  #YYYYYYYYYYY####YYYYYYYYYYY#  ", "  #YYYYYYYYYYY####YYYYYYYYYYY#  ",
    "  #YYYYYYYYYYY####YYYYYYYYYYY#  ", "  #YYYYYYYYYYY####YYYYYYYYYYY#  ", "  #YYYYYYYYYYY####YYYYYYYYYYY#  ",
    "  #YYYYYYYYYYY####YYYYYYYYYYY#  ", "  #YYYYYYYYYYY####YYYYYYYYYYY#  ", "  ##YYYYYYYYYYYYYYYYYYYYYYYY##  ",
    "   #YYYYYYYYYYYYYYYYYYYYYYYY#   ", "   ##YYYYYYYYY####YYYYYYYYY##   ", "    #YYYYYYYYY####YYYYYYYYY#    ",
    "     #YYYYYYYY####YYYYYYYY#     ", "     ##YYYYYYY####YYYYYYY##     ", "      ##YYYYYYYYYYYYYYYY##      ",
    "        ##YYYYYYYYYYYY##        ", "         ###YYYYYYYY###         ", "           ##########           ",
    "                                ", "                                ",
};

// Inside the black ring '.' paints white and 'b' dark blue; the spaces outside it are transparent,
// so the icon appears round on any background.
const char* const kAsteriskIcon[] = {
    "                                ", "                                ", "           ##########           ",
    "         ###........###         ", "        ##............##        ", "      ##................##      ",
    "     ##..................##     ", "     #......bbbb..........#     ", "    #.......bbbb...........#    ",
    "   ##.......bbbb...........##   ", "   #........bbbb............#   ", "  ##........................##  ",
    "  #..........................#  ", "  #.........bbbbbb...........#  ", "  #.........bbbbbb...........#  ",
    "  #...........bbbb...........#  ", "  #...........bbbb...........#  ", "  #...........bbbb...........#  ",
    "  #...........bbbb...........#  ", "  #...........bbbb...........#  ", "  ##..........bbbb..........##  ",
    "   #..........bbbb..........#   ", "   ##.........bbbb.........##   ", "    #.......bbbbbbbb.......#    ",
    "     #......bbbbbbbb......#     ", "     ##..................##     ", "      ##................##      ",
    "        ##............##        ", "         ###........###         ", "           ##########           ",
    "                                ", "                                ",
};

// The dots are white pixels, not holes: they form the letters, five rows high, in the red area and
// the two-pixel rim between it and the black edge. Spaces in their place would let the background
// through.
const char* const kHandIcon[] = {
    "                                ", "                                ", "          ############          ",
    "         ##..........##         ", "        ##............##        ", "       ##..RRRRRRRRRR..##       ",
    "      ##..RRRRRRRRRRRR..##      ", "     ##..RRRRRRRRRRRRRR..##     ", "    ##..RRRRRRRRRRRRRRRR..##    ",
    "   ##..RRRRRRRRRRRRRRRRRR..##   ", "  ##..RRRRRRRRRRRRRRRRRRRR..##  ", "  #..RRRRRRRRRRRRRRRRRRRRRR..#  ",
    "  #..RRRRRRRRRRRRRRRRRRRRRR..#  ", "  #..RRRRR...R...RR.RR..RRR..#  ", "  #..RRRR.RRRRR.RR.R.R.R.RR..#  ",
    "  #..RRRRR..RRR.RR.R.R..RRR..#  ", "  #..RRRRRRR.RR.RR.R.R.RRRR..#  ", "  #..RRRR...RRR.RRR.RR.RRRR..#  ",
    "  #..RRRRRRRRRRRRRRRRRRRRRR..#  ", "  #..RRRRRRRRRRRRRRRRRRRRRR..#  ", "  #..RRRRRRRRRRRRRRRRRRRRRR..#  ",
    "  ##..RRRRRRRRRRRRRRRRRRRR..##  ", "   ##..RRRRRRRRRRRRRRRRRR..##   ", "    ##..RRRRRRRRRRRRRRRR..##    ",
    "     ##..RRRRRRRRRRRRRR..##     ", "      ##..RRRRRRRRRRRR..##      ", "       ##..RRRRRRRRRR..##       ",
    "        ##............##        ", "         ##..........##         ", "          ############          ",
    "                                ", "                                ",
};

// A window in outline: four blue rows as the caption, a black line, then the white area. Three
// transparent rows above and below and two columns at each side keep it off the edges of the 32 x
// 32 square.
const char* const kApplicationIcon[] = {
    "                                ", "                                ", "                                ",
    "  ############################  ", "  #bbbbbbbbbbbbbbbbbbbbbbbbbb#  ", "  #bbbbbbbbbbbbbbbbbbbbbbbbbb#  ",
    "  #bbbbbbbbbbbbbbbbbbbbbbbbbb#  ", "  #bbbbbbbbbbbbbbbbbbbbbbbbbb#  ", "  ############################  ",
    "  #..........................#  ", "  #..........................#  ", "  #..........................#  ",
    "  #..........................#  ", "  #..........................#  ", "  #..........................#  ",
    "  #..........................#  ", "  #..........................#  ", "  #..........................#  ",
    "  #..........................#  ", "  #..........................#  ", "  #..........................#  ",
    "  #..........................#  ", "  #..........................#  ", "  #..........................#  ",
    "  #..........................#  ", "  #..........................#  ", "  #..........................#  ",
    "  #..........................#  ", "  ############################  ", "                                ",
    "                                ", "                                ",
};

// Caption buttons (18 x 18, a black line on the left only: the frame and the
// caption's lines close them on the other sides) and scroll arrows (17 x 17,
// black all round) are button faces drawn around a glyph: raised, with the
// highlight at the top and left and a two-pixel shadow at the right and
// bottom; pressed, with a one-pixel shadow at the top and left and the glyph
// one pixel down and right; inactive (arrows), with the glyph in the shadow
// colour over its highlight one pixel down and right.
enum class Face { kRaised, kPressed, kInactive };

// rows refers to an array that lives as long as the named Glyph it was brace-initialised with, so
// a copy must not outlast that Glyph. The constants below last for the whole run.
struct Glyph {
    int x, y;  // where its first row starts on the raised face
    std::initializer_list<const char*> rows;
};

// Seven columns from x = 6 fill 6 to 12 of the 18-pixel face. Pressed, they move to 7 to 13, still
// clear of the edges.
const Glyph kReduceGlyph{6, 7, {"#######", " ##### ", "  ###  ", "   #   "}};
const Glyph kZoomGlyph{6, 7, {"   #   ", "  ###  ", " ##### ", "#######"}};
// Two columns narrower than the other caption glyphs, so it starts one pixel further right to
// share their centre line. The blank row separates the two triangles.
const Glyph kRestoreGlyph{7, 6, {"  #  ", " ### ", "#####", "     ", "#####", " ### ", "  #  "}};
// The four arrows are 7 x 7 and start at 5, so they cover 5 to 11 and centre on pixel 8 of the
// 17-pixel face.
const Glyph kUpGlyph{5, 5, {"   #   ", "  ###  ", " ##### ", "#######", "  ###  ", "  ###  ", "  ###  "}};
const Glyph kDownGlyph{5, 5, {"  ###  ", "  ###  ", "  ###  ", "#######", " ##### ", "  ###  ", "   #   "}};
const Glyph kLeftGlyph{5, 5, {"   #   ", "  ##   ", " ######", "#######", " ######", "  ##   ", "   #   "}};
const Glyph kRightGlyph{5, 5, {"   #   ", "   ##  ", "###### ", "#######", "###### ", "   ##  ", "   #   "}};

// Paints only the '#' cells and leaves the face visible under the rest. Nothing is clipped: glyph
// position, offset and size must stay within rows. The arrows reach at most 5 + 1 + 6 = 12, with
// 16 as the last index.
void Stamp(std::vector<std::string>& rows, const Glyph& glyph, int dx, int dy, char colour) {
    int y = glyph.y + dy;
    for (const char* row : glyph.rows) {
        for (int x = 0; row[x]; ++x)
            if (row[x] == '#') rows[size_t(y)][size_t(glyph.x + dx + x)] = colour;
        ++y;
    }
}

// The face of `size` x `size`; `boxed` draws the black line on every side,
// else on the left only.
std::vector<std::string> ButtonFace(int size, bool boxed, const Glyph& glyph, Face face) {
    // Starts as plain light grey; the loop then changes only the border pixels, and the glyph goes
    // on top last.
    std::vector<std::string> rows(size_t(size), std::string(size_t(size), '+'));
    // The first and last lines inside the black border. A boxed face of 17 has top 1, right and
    // bottom 15; an open one of 18 has top 0, right and bottom 17. The left needs no variable,
    // since column 0 is black in both cases and the face starts at 1.
    const int top = boxed ? 1 : 0, right = boxed ? size - 2 : size - 1, bottom = boxed ? size - 2 : size - 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            char& c = rows[size_t(y)][size_t(x)];
            // Tested first, so the black line wins over highlight and shadow in the corners.
            if (x == 0 || (boxed && (y == 0 || x == size - 1 || y == size - 1))) {
                c = '#';
            } else if (face == Face::kPressed) {
                // A pressed face gets no highlight and no shadow at the right and bottom; its
                // other pixels stay '+'.
                if (y == top || x == 1) c = '-';
            } else if (y == top || x == 1) {
                // Raised and inactive faces share this branch and the next. The highlight is
                // tested before the shadow, so it keeps the pixels where they meet: on a 17-pixel
                // face (15, 1) is white, not grey.
                c = '.';
            } else if (x >= right - 1 || y >= bottom - 1) {
                // right - 1 and bottom - 1 make the shadow two pixels wide: columns 14 and 15 of a
                // 17-pixel face, 16 and 17 of an 18-pixel one.
                c = '-';
            }
        }
    }
    if (face == Face::kRaised) Stamp(rows, glyph, 0, 0, '#');
    if (face == Face::kPressed) Stamp(rows, glyph, 1, 1, '#');
    if (face == Face::kInactive) {
        // The highlight goes first so that the grey glyph covers it where they overlap. The tip of
        // the up arrow at (8, 5) has its highlight at (9, 6), which the arrow's second row,
        // columns 7 to 9, then paints grey; white remains only along the lower right edges.
        Stamp(rows, glyph, 1, 1, '.');
        Stamp(rows, glyph, 0, 0, '-');
    }
    return rows;
}

// The system-menu boxes of application and document windows side by side
// (36 x 18), and the combo box's arrow.
const char* const kCloseBitmap[] = {
    "++++++++++++++++++++++++++++++++++++", "++++++++++++++++++++++++++++++++++++",
    "++++++++++++++++++++++++++++++++++++", "++++++++++++++++++++++++++++++++++++",
    "++++++++++++++++++++++++++++++++++++", "++++++++++++++++++++++++++++++++++++",
    "++++++++++++++++++++++++++++++++++++", "+++############+++++++++#######+++++",
    "++#............#-++++++#.......#-+++", "++#............#-++++++#.......#-+++",
    "+++############+-+++++++#######+-+++", "++++-------------++++++++--------+++",
    "++++++++++++++++++++++++++++++++++++", "++++++++++++++++++++++++++++++++++++",
    "++++++++++++++++++++++++++++++++++++", "++++++++++++++++++++++++++++++++++++",
    "++++++++++++++++++++++++++++++++++++", "++++++++++++++++++++++++++++++++++++",
};
// 11 x 8 pixels: only the arrow and the bar under it, on light grey, without the border and
// shading that ButtonFace gives.
const char* const kComboBitmap[] = {
    "++#######++", "+++#####+++", "++++###++++", "+++++#+++++",
    "+++++++++++", "+++++++++++", "++#######++", "+++++++++++",
};

// Find compares ids one by one, so the order of entries is free, but an id must not appear twice:
// the second would never be found.
const StockPicture kIcons[] = {
    {32512, "IDI_APPLICATION", kApplicationIcon}, {32513, "IDI_HAND", kHandIcon},
    {32514, "IDI_QUESTION", kQuestionIcon},       {32515, "IDI_EXCLAMATION", kExclamationIcon},
    {32516, "IDI_ASTERISK", kAsteriskIcon},
};

// A picture drawn at start-up, with the row pointers a StockPicture shows.
struct DrawnPicture {
    // pointers refer to the strings in this object's own rows, so they are taken after the move
    // into the member. Changing rows later, or using a copy after the original is gone, would
    // leave them dangling; the object has to stay where it was built.
    explicit DrawnPicture(std::vector<std::string> drawn) : rows(std::move(drawn)) {
        for (const std::string& r : rows) pointers.push_back(r.c_str());
    }
    std::vector<std::string> rows;
    std::vector<const char*> pointers;
};

// The arguments of one ButtonFace call, with the id and name under which the result is listed.
struct FaceEntry {
    WORD id;
    const char* name;
    int size;
    // Goes with the size in kFaces: true for the 17-pixel scroll arrows, false for the 18-pixel
    // caption buttons.
    bool boxed;
    const Glyph* glyph;
    Face face;
};

constexpr int kCaptionButton = 18, kScrollArrow = 17;
const FaceEntry kFaces[] = {
    {OBM_UPARROW, "OBM_UPARROW", kScrollArrow, true, &kUpGlyph, Face::kRaised},
    {OBM_DNARROW, "OBM_DNARROW", kScrollArrow, true, &kDownGlyph, Face::kRaised},
    {OBM_RGARROW, "OBM_RGARROW", kScrollArrow, true, &kRightGlyph, Face::kRaised},
    {OBM_LFARROW, "OBM_LFARROW", kScrollArrow, true, &kLeftGlyph, Face::kRaised},
    {OBM_REDUCE, "OBM_REDUCE", kCaptionButton, false, &kReduceGlyph, Face::kRaised},
    {OBM_ZOOM, "OBM_ZOOM", kCaptionButton, false, &kZoomGlyph, Face::kRaised},
    {OBM_RESTORE, "OBM_RESTORE", kCaptionButton, false, &kRestoreGlyph, Face::kRaised},
    {OBM_REDUCED, "OBM_REDUCED", kCaptionButton, false, &kReduceGlyph, Face::kPressed},
    {OBM_ZOOMD, "OBM_ZOOMD", kCaptionButton, false, &kZoomGlyph, Face::kPressed},
    {OBM_RESTORED, "OBM_RESTORED", kCaptionButton, false, &kRestoreGlyph, Face::kPressed},
    {OBM_UPARROWD, "OBM_UPARROWD", kScrollArrow, true, &kUpGlyph, Face::kPressed},
    {OBM_DNARROWD, "OBM_DNARROWD", kScrollArrow, true, &kDownGlyph, Face::kPressed},
    {OBM_RGARROWD, "OBM_RGARROWD", kScrollArrow, true, &kRightGlyph, Face::kPressed},
    {OBM_LFARROWD, "OBM_LFARROWD", kScrollArrow, true, &kLeftGlyph, Face::kPressed},
    {OBM_UPARROWI, "OBM_UPARROWI", kScrollArrow, true, &kUpGlyph, Face::kInactive},
    {OBM_DNARROWI, "OBM_DNARROWI", kScrollArrow, true, &kDownGlyph, Face::kInactive},
    {OBM_RGARROWI, "OBM_RGARROWI", kScrollArrow, true, &kRightGlyph, Face::kInactive},
    {OBM_LFARROWI, "OBM_LFARROWI", kScrollArrow, true, &kLeftGlyph, Face::kInactive},
};

// The table is built once, on the first call, and later calls return the same one. C++ makes other
// threads wait while a local static is being initialised, so none of them sees a half-filled
// table.
const std::vector<StockPicture>& Bitmaps() {
    static const auto* table = [] {
        static std::deque<DrawnPicture> drawn;  // stays where it is as it grows
        // These two are ready-made pictures and need no drawing. The vector may reallocate while
        // the loop adds to it, which does no harm, as no pointer to an entry is handed out before
        // it is complete.
        auto* t = new std::vector<StockPicture>{{OBM_CLOSE, "OBM_CLOSE", kCloseBitmap},
                                                {OBM_COMBO, "OBM_COMBO", kComboBitmap}};
        for (const FaceEntry& f : kFaces) {
            drawn.emplace_back(ButtonFace(f.size, f.boxed, *f.glyph, f.face));
            // The entry refers to the row pointers held in drawn, so the picture must be stored
            // there first; a local DrawnPicture would be gone after this pass of the loop.
            t->push_back({f.id, f.name, drawn.back().pointers});
        }
        return t;
    }();
    return *table;
}

// Returns null for an unknown id. The result points into the caller's table, not to a copy, so
// that table must stay in place as long as the result is used; both tables passed below do.
const StockPicture* Find(std::span<const StockPicture> table, WORD id) {
    for (const StockPicture& p : table)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

const StockPicture* FindStockIcon(WORD id) { return Find(kIcons, id); }
// The first call draws all the faces in kFaces, whichever id is asked for, even an unknown one;
// later calls only search.
const StockPicture* FindStockBitmap(WORD id) { return Find(Bitmaps(), id); }

}  // namespace win::detail
