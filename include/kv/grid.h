// The contract of the grid control "KVGrid50": its definition, column, cell,
// row and notification records, the style bits, the window messages with
// their get and set sub-codes, and the notification codes of its callback.
// Records that carry pointers keep their field order and the widths of their
// other fields; the pointers take native size. Every party reads them by name.
#pragma once

#include <cstdint>

#include "win/windef.h"

// ---------------------------------------------------------------- numbers of rows and columns
// Row 0 is the column-header row, column 0 the row-header column.
inline constexpr int32_t kGridLastRow = 2100000000;  // stands for the last row while the count is unknown
inline constexpr int32_t kGridMaxColumns = 2100000000;
inline constexpr int32_t kGridNoCell = -1000;              // a current cell of (-1000, -1000): none
inline constexpr COLORREF kGridDefaultColor = 0xFFFFFFFF;  // "the grid's default" in column and row records

// ---------------------------------------------------------------- style bits (KVGRIDDEF::style)
inline constexpr uint32_t KVGS_EXTENDSEL = 0x00000001;
inline constexpr uint32_t KVGS_MULTISEL = 0x00000002;
inline constexpr uint32_t KVGS_NOROWSEL = 0x00000004;
inline constexpr uint32_t KVGS_NOCOLSEL = 0x00000008;
inline constexpr uint32_t KVGS_NOBLOCKSEL = 0x00000010;
inline constexpr uint32_t KVGS_NOROWMOVE = 0x00000020;
inline constexpr uint32_t KVGS_NOCOLMOVE = 0x00000040;
inline constexpr uint32_t KVGS_NOROWRESIZE = 0x00000080;
inline constexpr uint32_t KVGS_NOCOLRESIZE = 0x00000100;
inline constexpr uint32_t KVGS_NOCOLHEADERS = 0x00000200;
inline constexpr uint32_t KVGS_NOROWHEADERS = 0x00000400;
inline constexpr uint32_t KVGS_NOHORZLINES = 0x00000800;
inline constexpr uint32_t KVGS_NOVERTLINES = 0x00001000;
inline constexpr uint32_t KVGS_NEWROWONLY = 0x00002000;
inline constexpr uint32_t KVGS_NONEWROW = 0x00004000;
inline constexpr uint32_t KVGS_LISTBOXMARK = 0x00008000;  // set by KVGS_LISTBOX, never tested
inline constexpr uint32_t KVGS_ROWNUMBERS = 0x00010000;
inline constexpr uint32_t KVGS_COLCOUNTGIVEN = 0x00020000;
inline constexpr uint32_t KVGS_CURROWMARKER = 0x00040000;
inline constexpr uint32_t KVGS_FIXEDROWHEIGHT = 0x00080000;
inline constexpr uint32_t KVGS_FULLPAGE = 0x10000000;
inline constexpr uint32_t KVGS_LISTBOX = 0x20000000;
inline constexpr uint32_t KVGS_FLATHEADERS = 0x40000000;
inline constexpr uint32_t KVGS_HOSTBIT = 0x80000000;  // kept for the host
// What KVGS_LISTBOX adds to the style at DEFINE and SET 21.
inline constexpr uint32_t KVGS_LISTBOXADDS = 0x0000E058;

// Column flags (KVGRIDCOLUMN::flags, KVGRIDCELL::flags).
inline constexpr uint32_t KVGCF_SELECTED = 0x0001;
inline constexpr uint32_t KVGCF_SELECTEDROWS = 0x0002;
inline constexpr uint32_t KVGCF_SELECTEDCOLS = 0x0004;
inline constexpr uint32_t KVGCF_NEWROWONLY = 0x2000;

// Cell kinds (GridCellKind).
enum GridCellKind : int16_t {
    kGridCellText = 0,
    kGridCellPushButton = 1,
    kGridCellTwoState = 2,
    kGridCellCheckBox = 3,
    kGridCellCombo = 4,
    kGridCellComboList = 5,
};
inline constexpr int16_t kGridCellKindDefault = -1;

// Selection kinds (GridSelectionKind).
enum GridSelectionKind : int32_t {
    kGridSelNone = 0,
    kGridSelBlock = 1,
    kGridSelRows = 3,
    kGridSelColumns = 5,
    kGridSelAll = 7,
};

// ---------------------------------------------------------------- records
struct KVGRIDINFO;

// The host's notification function: (grid window, user data, code, row,
// column, record); a negative answer refuses.
using KVGRIDCALLBACKPROC = int16_t (*)(HWND grid, void* userData, uint16_t code, int32_t row, int32_t col,
                                       KVGRIDINFO* info);

// The visible block: first and last fully visible scrollable row and column and
// the pixel edges of that area. Byte-exact: GET 1 and 7 copy these 24 bytes.
struct KVGRIDVISIBLE {
    int32_t firstRow;
    int32_t firstCol;
    int32_t lastRow;
    int32_t lastCol;
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
static_assert(sizeof(KVGRIDVISIBLE) == 24);

// The grid definition.
struct KVGRIDDEF {
    uint32_t reserved0;
    uint32_t reserved4;
    HCURSOR cursor;  // 0: the library cursor
    void* userData;  // second argument of every notification
    KVGRIDCALLBACKPROC callback;
    uint32_t style;
    int16_t fixedRows;
    int16_t fixedCols;
    int16_t rowHeight;
    int16_t colWidth;
    int16_t rowHeaderWidth;
    int16_t colHeaderHeight;
    HFONT headerFont;  // 0: the library's bold font
    COLORREF headerTextColor;
    HFONT cellFont;
    COLORREF cellTextColor;
    COLORREF cellBackColor;
    COLORREF headerBackColor;  // also the area outside the cells
    COLORREF selBackColor;
    COLORREF selTextColor;
    int16_t formatsOn;
    int16_t defaultCellKind;
    int16_t ctrlISwitch;
    int16_t noActivate;
    int16_t printLines;
    int16_t printBackgrounds;
    int16_t print3DHeaders;
    int32_t rowCount;  // the new row included; provisional while the end is unknown
    int32_t colCount;
    uint32_t defaultColFlags;
    KVGRIDVISIBLE visible;  // read-only for the host
};

// The values of a freshly initialised definition, as hosts start from them.
inline KVGRIDDEF KvGridDefInitial() {
    KVGRIDDEF d{};
    d.style = KVGS_EXTENDSEL | KVGS_NOROWMOVE | KVGS_ROWNUMBERS | KVGS_CURROWMARKER | KVGS_FIXEDROWHEIGHT;
    d.rowHeight = 20;
    d.colWidth = 60;
    d.rowHeaderWidth = 60;
    d.colHeaderHeight = 22;
    d.cellBackColor = 0x00FFFFFF;
    d.headerBackColor = 0x00C0C0C0;
    d.selBackColor = 0xFFFFFFFF;
    d.selTextColor = 0xFFFFFFFF;
    d.formatsOn = 1;
    d.ctrlISwitch = 1;
    d.rowCount = 500;
    d.colCount = 500;
    d.visible = {-1, -1, -1, -1, 0, 0, 0, 0};
    return d;
}

// One column.
struct KVGRIDCOLUMN {
    uint32_t reserved0;
    uint16_t word4;  // copied into the cell record
    uint16_t reserved6;
    int32_t number;    // INSERTCOLUMN: the insert position
    int16_t dataType;  // 1 text; 2..8 typed values (right-aligned editor); 9..11 further types
    uint32_t maxLength;
    uint16_t format;
    int16_t cellKind;  // -1: the grid's default kind
    char* title;
    char* text2;    // the edit mask, at most 255 characters
    char* text3;    // button caption and like texts
    int16_t width;  // 0: the default width
    HBITMAP bitmap;
    HFONT font;          // 0: the grid's cell font
    COLORREF textColor;  // kGridDefaultColor: the grid's
    COLORREF backColor;
    int16_t alignment;  // 1 left, 2 right, 4 centred; 0: from the data type
    uint32_t flags;
};

inline KVGRIDCOLUMN KvGridColumnInitial() {
    KVGRIDCOLUMN c{};
    c.dataType = 1;
    c.maxLength = 255;
    c.cellKind = kGridCellKindDefault;
    c.textColor = kGridDefaultColor;
    c.backColor = kGridDefaultColor;
    c.alignment = 1;
    return c;
}

// One cell.
struct KVGRIDCELL {
    uint32_t reserved0;
    uint16_t columnWord;
    int16_t cellKind;
    char* text2;
    HBITMAP bitmap;
    HFONT font;
    COLORREF textColor;
    COLORREF backColor;
    int16_t alignment;
    uint32_t flags;
    char* text;   // the text to show
    int32_t row;  // GET 5: y in the low word
    int32_t col;  // GET 5: x in the low word
    int16_t height;
    int16_t width;
    int16_t left;  // -1: not known
    int16_t top;
    int16_t right;
    int16_t bottom;
};

// One row.
struct KVGRIDROW {
    uint32_t reserved0;
    int32_t row;       // at the end of the data the host stores its last row here
    int16_t cellKind;  // -1: the columns' kinds
    char* headerText;
    int16_t height;
    HBITMAP bitmap;
    HFONT font;
    COLORREF textColor;  // kGridDefaultColor: none
    COLORREF backColor;
    uint32_t flags;  // 0x3: a selected row
};
inline constexpr uint32_t KVGRF_SELECTED = 0x3;

// The record that travels with every notification; also the lParam of several
// messages. value and value2 carry pointers for some codes.
struct KVGRIDINFO {
    int32_t row1;  // mouse codes: y
    int32_t col1;  // mouse codes: x
    int32_t row2;
    int32_t col2;
    uint16_t reserved16;
    intptr_t value;   // a key code, or a pointer to a record or text
    intptr_t value2;  // key flags, a window handle, a move target, a kind or a flag
};

// ---------------------------------------------------------------- messages
enum KVGRIDMSG : UINT {
    KVGRIDMSG_DEFINE = 2024,
    KVGRIDMSG_ADDCOLUMN = 2025,
    KVGRIDMSG_ENDDEFINE = 2026,
    KVGRIDMSG_REDRAWCELL = 2034,
    KVGRIDMSG_REDRAWROW = 2035,
    KVGRIDMSG_RESETROWS = 2036,
    KVGRIDMSG_SCROLLTO = 2037,
    KVGRIDMSG_INSERTCOLUMN = 2124,
    KVGRIDMSG_DELETECOLUMNS = 2125,
    KVGRIDMSG_DELETEROWS = 2126,
    KVGRIDMSG_MOVECOLUMNS = 2174,
    KVGRIDMSG_MOVEROWS = 2175,
    KVGRIDMSG_GET = 2224,
    KVGRIDMSG_SET = 2225,
};

// Sub-codes of KVGRIDMSG_GET (wParam).
enum KVGRIDGET : WPARAM {
    KVGRIDGET_VISIBLE = 1,
    KVGRIDGET_ROWCOUNT = 2,
    KVGRIDGET_CURRENTCELL = 3,
    KVGRIDGET_SELECTION = 4,
    KVGRIDGET_CELLATPOINT = 5,
    KVGRIDGET_CELLVISIBLE = 6,
    KVGRIDGET_VISIBLEALT = 7,
    KVGRIDGET_SELCOUNT = 11,
    KVGRIDGET_SELRANGE = 12,
    KVGRIDGET_DEFINITION = 21,
    KVGRIDGET_COLUMN = 22,
    KVGRIDGET_CELL = 23,
    KVGRIDGET_ROW = 24,
};

// Sub-codes of KVGRIDMSG_SET (wParam).
enum KVGRIDSET : WPARAM {
    KVGRIDSET_SCROLLPOS = 1,
    KVGRIDSET_CURRENTCELL = 3,
    KVGRIDSET_SELECT = 12,
    KVGRIDSET_DEFINITION = 21,
    KVGRIDSET_COLUMN = 22,
    KVGRIDSET_ROWHEIGHT = 24,
    KVGRIDSET_CELLCOMBOSELECT = 2034,
};

// ---------------------------------------------------------------- notification codes
enum KVGN : uint16_t {
    KVGN_GETCELL = 1,
    KVGN_ENTERNEWROW = 2,
    KVGN_GETROW = 3,
    KVGN_BEGINEDIT = 11,
    KVGN_ENDEDIT = 12,
    KVGN_CANCELROW = 13,
    KVGN_COMMITNEWROW = 21,
    KVGN_CELLCHANGING = 31,
    KVGN_CELLCHANGED = 32,
    KVGN_ROWCHANGING = 33,
    KVGN_SELCHANGED = 34,
    KVGN_KEYPASTEND = 35,
    KVGN_KEYPASTSTART = 36,
    KVGN_SCROLLED = 37,
    KVGN_LAYOUTCHANGED = 38,
    KVGN_SELECTED = 41,
    KVGN_RANGEREMOVED = 42,
    KVGN_SELCLEARED = 43,
    KVGN_MOVING = 51,
    KVGN_MOVED = 52,
    KVGN_RESIZED = 61,
    KVGN_KEYDOWN = 101,
    KVGN_KEYUP = 102,
    KVGN_CHAR = 103,
    KVGN_LBUTTONUP = 104,
    KVGN_LBUTTONDBLCLK = 105,
    KVGN_RBUTTONDOWN = 106,
    KVGN_RBUTTONUP = 107,
    KVGN_RBUTTONDBLCLK = 108,
    KVGN_SETFOCUS = 151,
    KVGN_KILLFOCUS = 152,
    KVGN_MOUSEMOVE = 153,
    KVGN_DESTROY = 201,
    KVGN_COMMAND = 301,
    KVGN_GETCELLCOMBO = 401,
    KVGN_COMBOGETLISTCOLUMN = 1001,
    KVGN_COMBOGETLISTROW = 1002,
    KVGN_COMBOGETLISTCELL = 1003,
    KVGN_COMBODROPDOWN = 1011,
    KVGN_COMBOSELECT = 1012,
    KVGN_COMBOEDITCHANGE = 1013,
    KVGN_COMBOKEYDOWN = 1021,
    KVGN_COMBOKEYUP = 1022,
    KVGN_COMBOCHAR = 1023,
};

// KVGN_SCROLLED +22: what moved.
inline constexpr intptr_t kGridScrolledColumns = 0x00100000;
inline constexpr intptr_t kGridScrolledRows = 0x00200000;

// The grid's window class and its editor children's control ids.
inline constexpr const char* kGridClassName = "KVGrid50";
enum GridEditorId : UINT {
    kGridEditLeft = 12341,
    kGridEditRight = 12342,
    kGridPushButton = 12343,
    kGridTwoStateButton = 12344,
    kGridCheckBox = 12345,
    kGridComboEditor = 12346,
};
