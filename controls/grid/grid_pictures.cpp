// The grid library's cursors and bitmaps as pictures in code: '#' black,
// '.' white, ' ' the screen; bitmaps in the VGA palette ('+' light grey).
#include "grid_pictures.h"

#include "win/pictures.h"

namespace kvgrid {

namespace {

// Over the cells: a thick white cross edged in black.
const char* const kGridCursor[] = {
    "                                ", "       ######                   ", "       #....#                   ",
    "       #....#                   ", "       #....#                   ", "       #....#                   ",
    "  ######....######              ", "  #..............#              ", "  #..............#              ",
    "  #..............#              ", "  #..............#              ", "  ######....######              ",
    "       #....#                   ", "       #....#                   ", "       #....#                   ",
    "       #....#                   ", "       ######                   ",
};

// Nowhere to drop: a ring with a bar across it.
const char* const kNoDropCursor[] = {
    "                                ", "      ########                  ", "    ###......###                ",
    "   ##..######..##               ", "  ##.##      ##.##              ", "  #.#       ##.#.#              ",
    " #.#       ##.# #.#             ", " #.#      ##.#  #.#             ", " #.#     ##.#   #.#             ",
    " #.#    ##.#    #.#             ", " #.#   ##.#     #.#             ", " #.#  ##.#      #.#             ",
    "  #.###.#      #.#              ", "  ##..##      ##.##             ", "   ##..######..##               ",
    "    ###......###                ", "      ########                  ",
};

// Moving one column or row: the arrow with a small box below it.
const char* const kMoveCursor[] = {
    "#                               ",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#....#####",
    "#.#..#",
    "##  #..#",
    "    #..#",
    "     #..#",
    "     ####",
    "",
    "   #########",
    "   #.......#",
    "   #.......#",
    "   #.......#",
    "   #########",
};

// Moving several: the arrow with two boxes.
const char* const kMultiMoveCursor[] = {
    "#                               ",
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#....#####",
    "#.#..#",
    "##  #..#",
    "    #..#",
    "     #..#",
    "     ####",
    "",
    "   #########",
    "   #.......#",
    "   #.......######",
    "   #.......#....#",
    "   #########....#",
    "       #........#",
    "       ##########",
};

// Resizing a column: a double bar with arrows to the left and right.
const char* const kColResizeCursor[] = {
    "                                ", "          ## ##                 ", "          #. .#                 ",
    "          #. .#                 ", "          #. .#                 ", "     ##   #. .#   ##            ",
    "    #.#   #. .#   #.#           ", "   #..#####. .#####..#          ", "  #.......     .......#         ",
    "   #..#####. .#####..#          ", "    #.#   #. .#   #.#           ", "     ##   #. .#   ##            ",
    "          #. .#                 ", "          #. .#                 ", "          #. .#                 ",
    "          ## ##                 ",
};

// Resizing a row: a double bar with arrows up and down.
const char* const kRowResizeCursor[] = {
    "                                ", "          #                     ", "         #.#                    ",
    "        #...#                   ", "       #.....#                  ", "      ####.####                 ",
    "         #.#                    ", "  #################             ", "  ................              ",
    "                                ", "  ................              ", "  #################             ",
    "         #.#                    ", "      ####.####                 ", "       #.....#                  ",
    "        #...#                   ", "         #.#                    ", "          #                     ",
};

// The current row's marker: a black triangle pointing right.
const char* const kCurrRowBitmap[] = {
    "+++++++++++++", "++++#++++++++", "++++##+++++++", "++++###++++++", "++++####+++++", "++++#####++++",
    "++++####+++++", "++++###++++++", "++++##+++++++", "++++#++++++++", "+++++++++++++",
};

// The row being edited: a pencil.
const char* const kPenBitmap[] = {
    "+++++++++++++", "+++++++++##++", "++++++++#..#+", "+++++++#y#.#+", "++++++#yyy#++", "+++++#yyy#+++",
    "++++#yyy#++++", "+++#yyy#+++++", "++#.y#+++++++", "++##+++++++++", "+++++++++++++",
};

// Where the hot spot of a cursor lies.
constexpr int kCrossHotX = 9, kCrossHotY = 8;
constexpr int kRingHotX = 8, kRingHotY = 8;
constexpr int kArrowHotX = 0, kArrowHotY = 0;
constexpr int kColResizeHotX = 12, kColResizeHotY = 8;
constexpr int kRowResizeHotX = 9, kRowResizeHotY = 9;

}  // namespace

void RegisterGridPictures(HINSTANCE module) {
    win::RegisterCursorPicture(module, kGridCursorName, kGridCursor, kCrossHotX, kCrossHotY);
    win::RegisterCursorPicture(module, kNoDropCursorName, kNoDropCursor, kRingHotX, kRingHotY);
    win::RegisterCursorPicture(module, kMoveCursorName, kMoveCursor, kArrowHotX, kArrowHotY);
    win::RegisterCursorPicture(module, kMultiMoveCursorName, kMultiMoveCursor, kArrowHotX, kArrowHotY);
    win::RegisterCursorPicture(module, kColResizeCursorName, kColResizeCursor, kColResizeHotX, kColResizeHotY);
    win::RegisterCursorPicture(module, kRowResizeCursorName, kRowResizeCursor, kRowResizeHotX, kRowResizeHotY);
    win::RegisterBitmapPicture(module, kCurrRowBitmapName, kCurrRowBitmap);
    win::RegisterBitmapPicture(module, kPenBitmapName, kPenBitmap);
}

}  // namespace kvgrid
