// The grid library's cursors and bitmaps as pictures in code.
#include "grid_pictures.h"

namespace kvgrid {

void RegisterGridPictures(HINSTANCE module) { (void)module; }

}  // namespace kvgrid
