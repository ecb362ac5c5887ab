// The standard controls of the window system: the classes "BUTTON", "EDIT",
// "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR" and "MDICLIENT", with their
// Windows 3.1 styles, notification codes and owner-draw records, and the
// 3-D look that CTL3D switched on.
#pragma once

#include <cstdint>

#include "win/user.h"

// ---------------------------------------------------------------- buttons
constexpr DWORD BS_PUSHBUTTON = 0x00, BS_DEFPUSHBUTTON = 0x01, BS_CHECKBOX = 0x02, BS_AUTOCHECKBOX = 0x03,
                BS_RADIOBUTTON = 0x04, BS_3STATE = 0x05, BS_AUTO3STATE = 0x06, BS_GROUPBOX = 0x07, BS_USERBUTTON = 0x08,
                BS_AUTORADIOBUTTON = 0x09, BS_OWNERDRAW = 0x0B, BS_TYPEMASK = 0x0F, BS_LEFTTEXT = 0x20;
constexpr WORD BN_CLICKED = 0, BN_PAINT = 1, BN_HILITE = 2, BN_UNHILITE = 3, BN_DISABLE = 4, BN_DOUBLECLICKED = 5;
// BM_GETSTATE bits: the check state in the low two bits, then highlight and focus.
constexpr WORD BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 0x04, BST_FOCUS = 0x08;

// ---------------------------------------------------------------- edits
constexpr DWORD ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002, ES_MULTILINE = 0x0004, ES_UPPERCASE = 0x0008,
                ES_LOWERCASE = 0x0010, ES_PASSWORD = 0x0020, ES_AUTOVSCROLL = 0x0040, ES_AUTOHSCROLL = 0x0080,
                ES_NOHIDESEL = 0x0100, ES_OEMCONVERT = 0x0400, ES_READONLY = 0x0800, ES_WANTRETURN = 0x1000;
constexpr WORD EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
               EN_ERRSPACE = 0x0500, EN_MAXTEXT = 0x0501, EN_HSCROLL = 0x0601, EN_VSCROLL = 0x0602;
// The text limit of an edit control without EM_LIMITTEXT, as Windows 3.1 set it.
constexpr int kEditDefaultLimit = 30000;

// ---------------------------------------------------------------- statics
constexpr DWORD SS_LEFT = 0x00, SS_CENTER = 0x01, SS_RIGHT = 0x02, SS_ICON = 0x03, SS_BLACKRECT = 0x04,
                SS_GRAYRECT = 0x05, SS_WHITERECT = 0x06, SS_BLACKFRAME = 0x07, SS_GRAYFRAME = 0x08,
                SS_WHITEFRAME = 0x09, SS_SIMPLE = 0x0B, SS_LEFTNOWORDWRAP = 0x0C, SS_TYPEMASK = 0x1F,
                SS_NOPREFIX = 0x80;

// ---------------------------------------------------------------- list boxes
constexpr DWORD LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_NOREDRAW = 0x0004, LBS_MULTIPLESEL = 0x0008,
                LBS_OWNERDRAWFIXED = 0x0010, LBS_OWNERDRAWVARIABLE = 0x0020, LBS_HASSTRINGS = 0x0040,
                LBS_USETABSTOPS = 0x0080, LBS_NOINTEGRALHEIGHT = 0x0100, LBS_MULTICOLUMN = 0x0200,
                LBS_WANTKEYBOARDINPUT = 0x0400, LBS_EXTENDEDSEL = 0x0800, LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;
constexpr int LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2;
constexpr WORD LBN_ERRSPACE = static_cast<WORD>(-2), LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3,
               LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;
constexpr UINT LB_GETHORIZONTALEXTENT = WM_USER + 21, LB_SETHORIZONTALEXTENT = WM_USER + 22,
               LB_SETCOLUMNWIDTH = WM_USER + 23;
// LB_DIR and CB_DIR attributes.
constexpr UINT DDL_READWRITE = 0x0000, DDL_READONLY = 0x0001, DDL_HIDDEN = 0x0002, DDL_SYSTEM = 0x0004,
               DDL_DIRECTORY = 0x0010, DDL_ARCHIVE = 0x0020, DDL_DRIVES = 0x4000, DDL_EXCLUSIVE = 0x8000;

// ---------------------------------------------------------------- combo boxes
constexpr DWORD CBS_SIMPLE = 0x0001, CBS_DROPDOWN = 0x0002, CBS_DROPDOWNLIST = 0x0003, CBS_TYPEMASK = 0x0003,
                CBS_OWNERDRAWFIXED = 0x0010, CBS_OWNERDRAWVARIABLE = 0x0020, CBS_AUTOHSCROLL = 0x0040,
                CBS_OEMCONVERT = 0x0080, CBS_SORT = 0x0100, CBS_HASSTRINGS = 0x0200, CBS_NOINTEGRALHEIGHT = 0x0400,
                CBS_DISABLENOSCROLL = 0x0800;
constexpr int CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2;
constexpr WORD CBN_ERRSPACE = static_cast<WORD>(-1), CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3,
               CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8,
               CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
// The ids of a combo box's parts, as Windows numbered them.
constexpr WORD kComboListId = 1000, kComboEditId = 1001;

// ---------------------------------------------------------------- scroll bar controls
constexpr DWORD SBS_HORZ = 0x0000, SBS_VERT = 0x0001, SBS_TOPALIGN = 0x0002, SBS_LEFTALIGN = 0x0002,
                SBS_BOTTOMALIGN = 0x0004, SBS_RIGHTALIGN = 0x0004, SBS_SIZEBOX = 0x0008;
constexpr UINT SBM_SETPOS = WM_USER + 0, SBM_GETPOS = WM_USER + 1, SBM_SETRANGE = WM_USER + 2,
               SBM_GETRANGE = WM_USER + 3, SBM_ENABLE_ARROWS = WM_USER + 4;

// ---------------------------------------------------------------- dialog codes
constexpr UINT DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004, DLGC_WANTMESSAGE = 0x0004,
               DLGC_HASSETSEL = 0x0008, DLGC_DEFPUSHBUTTON = 0x0010, DLGC_UNDEFPUSHBUTTON = 0x0020,
               DLGC_RADIOBUTTON = 0x0040, DLGC_WANTCHARS = 0x0080, DLGC_STATIC = 0x0100, DLGC_BUTTON = 0x2000;

// ---------------------------------------------------------------- owner draw
constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001, ODA_SELECT = 0x0002, ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001, ODS_GRAYED = 0x0002, ODS_DISABLED = 0x0004, ODS_CHECKED = 0x0008,
               ODS_FOCUS = 0x0010;

// Item data is pointer-sized: programs keep object pointers in it.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    LPARAM itemData;
};

struct MEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    LPARAM itemData;
};

struct COMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    LPARAM itemData1;
    UINT itemID2;
    LPARAM itemData2;
};

struct DELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    LPARAM itemData;
};

// ---------------------------------------------------------------- MDI
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;
    UINT idFirstChild;
};

struct MDICREATESTRUCT {
    LPCSTR szClass;
    LPCSTR szTitle;
    HINSTANCE hOwner;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    DWORD style;
    LPARAM lParam;
};
constexpr UINT MDITILE_VERTICAL = 0x0000, MDITILE_HORIZONTAL = 0x0001, MDITILE_SKIPDISABLED = 0x0002;

extern "C" {
// The frame of an MDI program passes its messages here instead of to
// DefWindowProc; `client` is its "MDICLIENT" window (0 before it exists).
WINAPI_EXPORT LRESULT DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL TranslateMDISysAccel(HWND client, MSG* msg);

// CTL3D: the 3-D look of dialogs and controls, on for the registering
// instances. Ctl3dRegister answers TRUE; the look stays on until the last
// registered instance unregisters.
WINAPI_EXPORT BOOL Ctl3dRegister(HINSTANCE instance);
WINAPI_EXPORT BOOL Ctl3dAutoSubclass(HINSTANCE instance);
WINAPI_EXPORT BOOL Ctl3dUnregister(HINSTANCE instance);
WINAPI_EXPORT BOOL Ctl3dSubclassDlg(HWND dialog, WORD flags);
WINAPI_EXPORT BOOL Ctl3dColorChange();
WINAPI_EXPORT WORD Ctl3dGetVer();
WINAPI_EXPORT BOOL Ctl3dEnabled();
}

namespace win {
// Whether dialogs and controls paint in the 3-D look (CTL3D registered and
// auto-subclassing).
WINAPI_EXPORT bool ThreeDLook();
// Draws the raised (or, with `sunken`, the lowered) 2-pixel bevel of the 3-D
// look inside `rc`.
WINAPI_EXPORT void DrawBevel(HDC hdc, const RECT& rc, bool sunken);
}  // namespace win
