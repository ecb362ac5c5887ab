// The command ids, window ids, string ids and private messages of the
// application framework. Their numbers are part of the interface: programs'
// menus, string tables and tool bars name them, and windows of other
// libraries send the private messages.
#pragma once

#include "win/user.h"

#define AFX_API __attribute__((visibility("default")))

// Standard commands.
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_FILE_NEW = 0xE100, ID_FILE_OPEN = 0xE101, ID_FILE_CLOSE = 0xE102, ID_FILE_SAVE = 0xE103,
               ID_FILE_SAVE_AS = 0xE104, ID_FILE_PAGE_SETUP = 0xE105, ID_FILE_PRINT_SETUP = 0xE106,
               ID_FILE_PRINT = 0xE107, ID_FILE_PRINT_PREVIEW = 0xE108, ID_FILE_MRU_FILE1 = 0xE110,
               ID_FILE_MRU_FILE2 = 0xE111, ID_FILE_MRU_FILE3 = 0xE112, ID_FILE_MRU_FILE4 = 0xE113;
constexpr UINT ID_EDIT_CLEAR = 0xE120, ID_EDIT_CLEAR_ALL = 0xE121, ID_EDIT_COPY = 0xE122, ID_EDIT_CUT = 0xE123,
               ID_EDIT_FIND = 0xE124, ID_EDIT_PASTE = 0xE125, ID_EDIT_REPEAT = 0xE128, ID_EDIT_REPLACE = 0xE129,
               ID_EDIT_SELECT_ALL = 0xE12A, ID_EDIT_UNDO = 0xE12B, ID_EDIT_REDO = 0xE12C;
constexpr UINT ID_WINDOW_NEW = 0xE130, ID_WINDOW_ARRANGE = 0xE131, ID_WINDOW_CASCADE = 0xE132,
               ID_WINDOW_TILE_HORZ = 0xE133, ID_WINDOW_TILE_VERT = 0xE134;
constexpr UINT ID_APP_ABOUT = 0xE140, ID_APP_EXIT = 0xE141, ID_HELP_INDEX = 0xE142, ID_HELP_USING = 0xE143,
               ID_CONTEXT_HELP = 0xE144, ID_HELP = 0xE146, ID_DEFAULT_HELP = 0xE147, ID_NEXT_PANE = 0xE150,
               ID_PREV_PANE = 0xE151;
constexpr UINT ID_PREVIEW_CLOSE = 0xE300, ID_PREVIEW_NUMPAGE = 0xE301, ID_PREVIEW_NEXT = 0xE302,
               ID_PREVIEW_PREV = 0xE303, ID_PREVIEW_PRINT = 0xE304;
constexpr UINT ID_VIEW_TOOLBAR = 0xE800, ID_VIEW_STATUS_BAR = 0xE801;
constexpr UINT ID_INDICATOR_EXT = 0xE700, ID_INDICATOR_CAPS = 0xE701, ID_INDICATOR_NUM = 0xE702,
               ID_INDICATOR_SCRL = 0xE703, ID_INDICATOR_OVR = 0xE704, ID_INDICATOR_REC = 0xE705;
constexpr int kMaxRecentFiles = 4;

// Window ids of the parts of a frame.
constexpr UINT AFX_IDW_TOOLBAR = 0xE800, AFX_IDW_STATUS_BAR = 0xE801, AFX_IDW_PREVIEW_BAR = 0xE802,
               AFX_IDW_DIALOGBAR = 0xE805, AFX_IDW_PANE_FIRST = 0xE900, AFX_IDM_FIRST_MDICHILD = 0xFF00;

// Strings of the framework: the idle text of the status bar.
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

// Private messages: a bar or a child asks its frame to show a command's
// prompt; the frame updates its bars; a frame gives its views the first
// update; a frame asks its bars for room.
constexpr UINT WM_SIZEPARENT = 0x0361, WM_SETMESSAGESTRING = 0x0362, WM_IDLEUPDATECMDUI = 0x0363,
               WM_INITIALUPDATE = 0x0364, WM_HELPHITTEST = 0x0366;

// Command notification codes of the routing.
constexpr int CN_COMMAND = 0, CN_UPDATE_COMMAND_UI = -1;

// Control bar styles.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000,
                CBRS_ALIGN_BOTTOM = 0x8000, CBRS_TOOLTIPS = 0x0010, CBRS_FLYBY = 0x0020, CBRS_BORDER_TOP = 0x0200,
                CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
// Tool bar button styles.
constexpr UINT TBBS_BUTTON = 0x00, TBBS_SEPARATOR = 0x01, TBBS_CHECKBOX = 0x02, TBBS_CHECKED = 0x0100,
               TBBS_INDETERMINATE = 0x0200, TBBS_DISABLED = 0x0400, TBBS_PRESSED = 0x0800;
// Status-bar pane styles; a stretching pane takes the room the others leave.
constexpr UINT SBPS_NORMAL = 0x0000, SBPS_NOBORDERS = 0x0100, SBPS_POPOUT = 0x0200, SBPS_DISABLED = 0x0400,
               SBPS_STRETCH = 0x0800;
