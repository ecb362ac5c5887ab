// Menus and accelerators as data: menu bars and pop-up menus built with the
// menu calls or from tables in the Windows resource layout, check and grey
// states, TrackPopupMenu, WM_ENTERMENULOOP/WM_INITMENU/WM_INITMENUPOPUP,
// WM_MENUSELECT as the highlight moves (flags 0xFFFF and no menu when the
// menus end), WM_EXITMENULOOP and WM_COMMAND, and accelerator tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/user.h"

constexpr UINT MF_INSERT = 0x0000, MF_CHANGE = 0x0080, MF_APPEND = 0x0100, MF_DELETE = 0x0200, MF_REMOVE = 0x1000,
               MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_SEPARATOR = 0x0800, MF_ENABLED = 0x0000,
               MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000, MF_CHECKED = 0x0008,
               MF_USECHECKBITMAPS = 0x0200, MF_STRING = 0x0000, MF_BITMAP = 0x0004, MF_OWNERDRAW = 0x0100,
               MF_POPUP = 0x0010, MF_MENUBARBREAK = 0x0020, MF_MENUBREAK = 0x0040, MF_UNHILITE = 0x0000,
               MF_HILITE = 0x0080, MF_SYSMENU = 0x2000, MF_HELP = 0x4000, MF_MOUSESELECT = 0x8000, MF_END = 0x0080;
constexpr UINT TPM_LEFTBUTTON = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_LEFTALIGN = 0x0000, TPM_CENTERALIGN = 0x0004,
               TPM_RIGHTALIGN = 0x0008;
// Accelerator flags; the last entry of a table carries 0x80.
constexpr BYTE FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10, kAccelLast = 0x80;
constexpr UINT kMenuStateError = 0xFFFF;

// One entry of a menu table in the Windows resource layout: a pop-up entry
// (MF_POPUP) has no id and is followed by its own entries; the last entry at
// each level carries MF_END.
struct MENUITEMTEMPLATE {
    UINT flags;
    UINT id;
    const char* text;
};

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

extern "C" {
WINAPI_EXPORT HMENU CreateMenu();
WINAPI_EXPORT HMENU CreatePopupMenu();
WINAPI_EXPORT BOOL DestroyMenu(HMENU menu);  // with its pop-ups
WINAPI_EXPORT BOOL IsMenu(HMENU menu);
// Menus are RT_MENU resources: a MENUITEMTEMPLATE table (registered with its size).
WINAPI_EXPORT HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
WINAPI_EXPORT HMENU LoadMenuIndirect(const MENUITEMTEMPLATE* tmpl);
WINAPI_EXPORT BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);  // MF_POPUP: id is the pop-up
WINAPI_EXPORT BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text);
WINAPI_EXPORT BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id, LPCSTR text);
WINAPI_EXPORT BOOL ChangeMenu(HMENU menu, UINT cmd, LPCSTR text, UINT id, UINT flags);
WINAPI_EXPORT BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
WINAPI_EXPORT BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
WINAPI_EXPORT int GetMenuItemCount(HMENU menu);
WINAPI_EXPORT UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFF for a pop-up
WINAPI_EXPORT HMENU GetSubMenu(HMENU menu, int position);
WINAPI_EXPORT int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags);
// The item's flags (for a pop-up: its item count in the high byte), or 0xFFFF.
WINAPI_EXPORT UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Both answer the previous state, or -1 (0xFFFF) when the item does not exist.
WINAPI_EXPORT DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
WINAPI_EXPORT BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
WINAPI_EXPORT BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
WINAPI_EXPORT BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked);
WINAPI_EXPORT HMENU GetMenu(HWND hwnd);
WINAPI_EXPORT BOOL SetMenu(HWND hwnd, HMENU menu);
WINAPI_EXPORT void DrawMenuBar(HWND hwnd);
WINAPI_EXPORT HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Shows the menu at a screen point, sends WM_INITMENUPOPUP, and posts the
// chosen command to `owner` as WM_COMMAND, after WM_EXITMENULOOP (its
// WM_ENTERMENULOOP and WM_EXITMENULOOP carry TRUE). Headless the choice is
// taken from win::QueueMenuChoice (none: the menu is dismissed).
WINAPI_EXPORT BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rc);
WINAPI_EXPORT HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
WINAPI_EXPORT int TranslateAccelerator(HWND hwnd, HACCEL accel, MSG* msg);
}

namespace win {
// Builds an accelerator table from entries (the last one need not be marked).
WINAPI_EXPORT HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
WINAPI_EXPORT BOOL DestroyAcceleratorTable(HACCEL accel);
// The command that the next TrackPopupMenu chooses when no display is present.
WINAPI_EXPORT void QueueMenuChoice(UINT id);
// Headless too, pop-up menus run their own loop, as on a display, driven by
// the keys and clicks waiting in the queue (for tests of menu handling).
WINAPI_EXPORT void RunMenusHeadless(bool on);
// Of an open pop-up menu window: the menu it shows and its highlighted item
// (-1: none); 0 and -1 for any other window.
WINAPI_EXPORT HMENU MenuOfWindow(HWND popup);
WINAPI_EXPORT int HighlightOfWindow(HWND popup);
// Shows `menu` at a screen point as TrackPopupMenu does and answers the
// command chosen (0: none) without sending it; headless, the queued choice.
// The owner hears WM_MENUSELECT as the highlight moves and at the end, but
// WM_ENTERMENULOOP and WM_EXITMENULOOP are the caller's to send.
WINAPI_EXPORT UINT ChooseFromMenu(HMENU menu, int x, int y, HWND owner);
// Opens the menu bar's pop-up at `position` as a click on it would: sends
// WM_INITMENU and WM_INITMENUPOPUP; headless a queued menu choice is taken
// and sent as WM_COMMAND. Returns the command sent, or 0.
WINAPI_EXPORT UINT OpenMenuBarItem(HWND hwnd, int position);
// The menu bar's place of the window's own system menu, before its first
// item: Left and Right reach it, and what it gives is sent as WM_SYSCOMMAND.
constexpr int kSystemMenuSlot = -1;
// How TrackMenuBar enters the bar: the item's pop-up opened as by a click
// (nothing highlighted) or by a key (its first item highlighted), or the item
// only selected, its pop-up closed (Alt alone, F10).
enum class MenuBarEntry { kMouse, kKeys, kSelect };
// Runs the menus of the window's bar from `position` (an item, or
// kSystemMenuSlot): Left and Right go on to the neighbouring menus, the
// pointer over the bar switches to the menu under it. Returns the command
// sent (WM_COMMAND, or WM_SYSCOMMAND from the system menu), or 0.
WINAPI_EXPORT UINT TrackMenuBar(HWND hwnd, int position, MenuBarEntry entry);
// How long the pointer rests on an item with a submenu before it opens.
constexpr UINT kMenuShowDelay = 400;
// The menu bar of a window: frame procedures (DefFrameProc, the framework's
// frames) call this first; it sizes, paints and opens the bar and answers
// Alt+letter. True when it handled the message (`result` holds the answer).
WINAPI_EXPORT bool DefMenuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
WINAPI_EXPORT int MenuBarHeight(HWND hwnd);
// The place of item `position` of the window's menu bar, in screen coordinates.
WINAPI_EXPORT bool MenuBarItemRect(HWND hwnd, int position, RECT* screen);
}  // namespace win
