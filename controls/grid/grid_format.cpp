// Display formatting of cell texts by their column's format.
#include "grid_window.h"

namespace kvgrid {

// The formatting engine of masks, numbers, dates and times is not here yet:
// the stored text is shown as it is.
const char* FormatForDisplay(const KVGRIDCOLUMN&, const char* text) { return text; }

}  // namespace kvgrid
