// KVPRS30's module object: it registers the library with the window system
// when it loads (instance handle, ordinal table, string table) and undoes it
// when the library unloads.
#pragma once

#include <span>

#include "win/kernel.h"

HINSTANCE PrsModuleInstance();
std::span<const KvOrdinal> PrsOrdinals();
// The stock bitmaps "YESBitMap", "NoBitMap" and "BlankBitMap" as bitmap
// resources of the library.
void PrsRegisterStockBitmaps(HINSTANCE instance);
// The palette pictures and drop cursors of the placeable classes, under the
// bitmap and cursor ids of the class table.
void PrsRegisterClassPictures(HINSTANCE instance);
