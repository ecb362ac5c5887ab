// The grid entry of the property-set forms: the class procedure of KVGrid and
// KVList objects passes every property change, the window's creation and
// destruction and the column-dialog request through it.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "win/windef.h"

// Property numbers of the KVGrid and KVList classes (their lists agree up to 61).
enum GridProperty : int16_t {
    kGridPropertyBackColor = 3,
    kGridPropertyDisplayWhen = 12,
    kGridPropertyForeColor = 20,
    kGridPropertyStrVal = 22,
    kGridPropertyCol2 = 24,
    kGridPropertyFixedRows = 25,
    kGridPropertyFixedCols = 26,
    kGridPropertyRowHdrWidth = 27,
    kGridPropertyColHdrHeight = 28,
    kGridPropertyColWidth = 29,
    kGridPropertyRowHeight = 30,
    kGridPropertyHdrFont = 31,
    kGridPropertyhFont = 32,
    kGridPropertyBitmapHandle = 33,
    kGridPropertyAction = 34,
    kGridPropertyVisualObject = 35,
    kGridPropertyBoundColumn = 36,
    kGridPropertyHdrFrColor = 37,
    kGridPropertyRow2 = 39,
    kGridPropertyCallBack = 40,
    kGridPropertySelBackColor = 41,
    kGridPropertySelForeColor = 42,
    kGridPropertyItemData = 43,
    kGridPropertyGridLines = 44,
    kGridPropertyRowHeaders = 45,
    kGridPropertyRowResize = 46,
    kGridPropertySelType = 47,
    kGridPropertyAccessMode = 48,
    kGridPropertyBackColorMode = 49,
    kGridPropertyColSel = 50,
    kGridPropertyInputMask = 52,
    kGridPropertyColHeaders = 54,
    kGridPropertyColResize = 55,
    kGridPropertyRowSel = 56,
    kGridPropertyBlockSel = 57,
    kGridPropertyShowCurRow = 58,
    kGridPropertyListBoxMode = 59,
    kGridPropertyMaskEnable = 60,
    kGridPropertyMaxAlign = 61,
    kGridPropertySortA = 62,
    kGridPropertySortB = 64,
    kGridPropertyColAttr = 87,
};

// (property record, host control, grid window, message, property number,
// value, flag) -> the answer of the message.
KV_EXPORT int32_t KVGRIDACTION(void* record, intptr_t hostControl, HWND window, uint16_t message, int16_t property,
                               intptr_t value, int16_t flag);
