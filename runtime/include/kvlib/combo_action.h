// The combo entry of the property-set forms: the class procedure of KVCombo
// objects passes the window's creation and every property change through it
// to the bound combo window.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "win/windef.h"

// Property numbers of the KVCombo class.
enum ComboProperty : int16_t {
    kComboPropertyBackColor = 3,
    kComboPropertyForeColor = 20,
    kComboPropertyCol2 = 24,
    kComboPropertyRowHeight = 30,
    kComboPropertyRow2 = 39,
    kComboPropertyCallBack = 40,
    kComboPropertyGridLines = 41,
    kComboPropertyRowHeaders = 42,
    kComboPropertyColHeaders = 43,
    kComboPropertyDisplayRows = 44,
    kComboPropertySort = 45,
    kComboPropertyDropStyle = 46,
    kComboPropertyAutoExpand = 49,
    kComboPropertyText = 57,
};

// (property record, host control, combo window, message, property number,
// value, flag) -> the answer of the message.
KV_EXPORT int32_t KVCOMBOACTION(void* record, intptr_t hostControl, HWND window, uint16_t message, int16_t property,
                                intptr_t value, int16_t flag);
