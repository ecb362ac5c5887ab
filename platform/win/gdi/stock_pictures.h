// The system's stock icons and OBM_ bitmaps as text pictures (VGA palette).
#pragma once

#include <span>

#include "win/windef.h"

namespace win::detail {

struct StockPicture {
    WORD id;
    const char* name;
    std::span<const char* const> rows;
};

// Null for an id that is not a stock icon (IDI_*) or bitmap (OBM_*).
const StockPicture* FindStockIcon(WORD id);
const StockPicture* FindStockBitmap(WORD id);

}  // namespace win::detail
