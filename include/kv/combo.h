// The contract of the combo-box control "KVCombo50": its definition record,
// its window messages and the notification codes of its callback. The combo
// reports through the grid's notification record (KVGRIDINFO).
#pragma once

#include <cstdint>

#include "kv/grid.h"

// The host's notification function: (combo window, user data, code, record).
using KVCOMBOCALLBACKPROC = int16_t (*)(HWND combo, void* userData, uint16_t code, KVGRIDINFO* info);

// Style bits of KVCOMBODEF::style.
inline constexpr uint32_t KVCS_DROPDOWN = 0x0001;      // with edit part; the list opens
inline constexpr uint32_t KVCS_DROPDOWNLIST = 0x0002;  // no edit part; the list opens
// The bits copied into the drop-down grid's style.
inline constexpr uint32_t KVCS_GRIDBITS = KVGS_NOROWRESIZE | KVGS_NOCOLRESIZE | KVGS_NOCOLHEADERS | KVGS_NOROWHEADERS |
                                          KVGS_NOHORZLINES | KVGS_NOVERTLINES | KVGS_ROWNUMBERS | KVGS_CURROWMARKER;

// The combo definition.
struct KVCOMBODEF {
    KVCOMBOCALLBACKPROC callback;  // 0: no host
    void* userData;
    uint32_t reserved;
    uint32_t style;
    uint16_t shortButton;
    int16_t itemHeight;  // 0 or less: 20
    int16_t displayColumn;
    int16_t columnCount;
    int16_t visibleColumns;
    int16_t visibleRows;
    COLORREF textColor;
    COLORREF backColor;
    HBRUSH editBrush;
};

inline KVCOMBODEF KvComboDefInitial() {
    KVCOMBODEF d{};
    d.style = 0x00000402;
    d.itemHeight = 16;
    d.displayColumn = 1;
    d.columnCount = 1;
    d.visibleColumns = 1;
    d.visibleRows = 7;
    d.backColor = 0x00FFFFFF;
    return d;
}

enum KVCOMBOMSG : UINT {
    KVCOMBOMSG_DEFINE = 2024,
    KVCOMBOMSG_SELECTROW = 2034,
    KVCOMBOMSG_GETSELECTION = 2035,
    KVCOMBOMSG_GETDEF = 2124,
    KVCOMBOMSG_SETCOLORS = 2125,
    KVCOMBOMSG_SETBUTTONTRANSPARENT = 2226,
};

enum KVCN : uint16_t {
    KVCN_GETLISTCOLUMN = 1001,
    KVCN_GETLISTROW = 1002,
    KVCN_GETLISTCELL = 1003,
    KVCN_DROPDOWN = 1011,
    KVCN_SELECT = 1012,
    KVCN_EDITCHANGE = 1013,
    KVCN_KEYDOWN = 1021,
    KVCN_KEYUP = 1022,
    KVCN_CHAR = 1023,
    KVCN_SETFOCUS = 1031,
    KVCN_KILLFOCUS = 1032,
    KVCN_MOUSEMOVE = 1033,
    KVCN_DESTROY = 1051,
};

inline constexpr const char* kComboClassName = "KVCombo50";
inline constexpr const char* kComboButtonClassName = "KVComboButton50";
// Control ids of the combo's parts.
inline constexpr UINT kComboButtonId = 1;
inline constexpr UINT kComboEditPartId = 3;
