// The combo library's arrow bitmap and hand cursor as pictures in code.
#include "combo_window.h"
#include "win/pictures.h"

namespace kvcombo {

namespace {

// The drop-down arrow on the button face.
const char* const kArrowBitmap[] = {
    "#######",
    "+#####+",
    "++###++",
    "+++#+++",
};

// Over the button: a pointing hand.
const char* const kHandCursor[] = {
    "     ##                         ",
    "    #..#",
    "    #..#",
    "    #..#",
    "    #..###",
    "    #..#..###",
    "    #..#..#..##",
    " ## #..#..#..#.#",
    "#..##........#.#",
    "#...#..........#",
    " #..#..........#",
    "  #.#..........#",
    "  #............#",
    "   #..........#",
    "   #..........#",
    "    #........#",
    "    #........#",
    "    ##########",
};
constexpr int kHandHotX = 5, kHandHotY = 0;

}  // namespace

void RegisterComboPictures(HINSTANCE module) {
    win::RegisterBitmapPicture(module, kArrowBitmapName, kArrowBitmap);
    win::RegisterCursorPicture(module, kHandCursorName, kHandCursor, kHandHotX, kHandHotY);
}

}  // namespace kvcombo
