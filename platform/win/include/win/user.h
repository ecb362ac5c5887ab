// The window manager of the window system: window classes and windows, messages
// with their 16-bit Windows numbers, queues per task, input (focus, capture,
// mouse, keyboard), timers, hooks, scroll bars, carets and cursors, and the
// test interface that injects input and pumps the queue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/windef.h"

using LONG_PTR = intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
using PROPENUMPROC = BOOL (*)(HWND, LPCSTR, HANDLE);

// ---------------------------------------------------------------- messages
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
               WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A,
               WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
               WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUERYENDSESSION = 0x0011, WM_QUIT = 0x0012,
               WM_QUERYOPEN = 0x0013, WM_ERASEBKGND = 0x0014, WM_SYSCOLORCHANGE = 0x0015, WM_ENDSESSION = 0x0016,
               WM_SHOWWINDOW = 0x0018, WM_CTLCOLOR = 0x0019, WM_WININICHANGE = 0x001A, WM_DEVMODECHANGE = 0x001B,
               WM_ACTIVATEAPP = 0x001C, WM_FONTCHANGE = 0x001D, WM_TIMECHANGE = 0x001E, WM_CANCELMODE = 0x001F,
               WM_SETCURSOR = 0x0020, WM_MOUSEACTIVATE = 0x0021, WM_CHILDACTIVATE = 0x0022, WM_QUEUESYNC = 0x0023,
               WM_GETMINMAXINFO = 0x0024, WM_PAINTICON = 0x0026, WM_ICONERASEBKGND = 0x0027, WM_NEXTDLGCTL = 0x0028,
               WM_SPOOLERSTATUS = 0x002A, WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C, WM_DELETEITEM = 0x002D,
               WM_VKEYTOITEM = 0x002E, WM_CHARTOITEM = 0x002F, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
               WM_QUERYDRAGICON = 0x0037, WM_COMPAREITEM = 0x0039, WM_COMPACTING = 0x0041,
               WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047, WM_POWER = 0x0048, WM_NCCREATE = 0x0081,
               WM_NCDESTROY = 0x0082, WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084, WM_NCPAINT = 0x0085,
               WM_NCACTIVATE = 0x0086, WM_GETDLGCODE = 0x0087, WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1,
               WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3, WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5,
               WM_NCRBUTTONDBLCLK = 0x00A6, WM_NCMBUTTONDOWN = 0x00A7, WM_NCMBUTTONUP = 0x00A8,
               WM_NCMBUTTONDBLCLK = 0x00A9;
constexpr UINT WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_DEADCHAR = 0x0103,
               WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_SYSDEADCHAR = 0x0107,
               WM_KEYLAST = 0x0108, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
               WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_INITMENU = 0x0116,
               WM_INITMENUPOPUP = 0x0117, WM_SYSTIMER = 0x0118, WM_MENUSELECT = 0x011F, WM_MENUCHAR = 0x0120,
               WM_ENTERIDLE = 0x0121;
constexpr UINT WM_MOUSEFIRST = 0x0200, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
               WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206,
               WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209, WM_MOUSELAST = 0x0209,
               WM_PARENTNOTIFY = 0x0210, WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_MDICREATE = 0x0220, WM_MDIDESTROY = 0x0221, WM_MDIACTIVATE = 0x0222, WM_MDIRESTORE = 0x0223,
               WM_MDINEXT = 0x0224, WM_MDIMAXIMIZE = 0x0225, WM_MDITILE = 0x0226, WM_MDICASCADE = 0x0227,
               WM_MDIICONARRANGE = 0x0228, WM_MDIGETACTIVE = 0x0229, WM_MDISETMENU = 0x0230, WM_DROPFILES = 0x0233;
constexpr UINT WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303, WM_UNDO = 0x0304,
               WM_RENDERFORMAT = 0x0305, WM_RENDERALLFORMATS = 0x0306, WM_DESTROYCLIPBOARD = 0x0307,
               WM_DRAWCLIPBOARD = 0x0308, WM_QUERYNEWPALETTE = 0x030F, WM_PALETTEISCHANGING = 0x0310,
               WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_USER = 0x0400;

// Control messages share the WM_USER range, as they did in Windows 3.1.
constexpr UINT EM_GETSEL = WM_USER + 0, EM_SETSEL = WM_USER + 1, EM_GETRECT = WM_USER + 2, EM_SETRECT = WM_USER + 3,
               EM_SETRECTNP = WM_USER + 4, EM_LINESCROLL = WM_USER + 6, EM_GETMODIFY = WM_USER + 8,
               EM_SETMODIFY = WM_USER + 9, EM_GETLINECOUNT = WM_USER + 10, EM_LINEINDEX = WM_USER + 11,
               EM_LINELENGTH = WM_USER + 17, EM_REPLACESEL = WM_USER + 18, EM_GETLINE = WM_USER + 20,
               EM_LIMITTEXT = WM_USER + 21, EM_CANUNDO = WM_USER + 22, EM_UNDO = WM_USER + 23,
               EM_LINEFROMCHAR = WM_USER + 25, EM_SETTABSTOPS = WM_USER + 27, EM_SETPASSWORDCHAR = WM_USER + 28,
               EM_EMPTYUNDOBUFFER = WM_USER + 29, EM_GETFIRSTVISIBLELINE = WM_USER + 30, EM_SETREADONLY = WM_USER + 31,
               EM_GETPASSWORDCHAR = WM_USER + 34;
constexpr UINT BM_GETCHECK = WM_USER + 0, BM_SETCHECK = WM_USER + 1, BM_GETSTATE = WM_USER + 2,
               BM_SETSTATE = WM_USER + 3, BM_SETSTYLE = WM_USER + 4;
constexpr UINT STM_SETICON = WM_USER + 0, STM_GETICON = WM_USER + 1;
constexpr UINT DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1;
constexpr UINT LB_ADDSTRING = WM_USER + 1, LB_INSERTSTRING = WM_USER + 2, LB_DELETESTRING = WM_USER + 3,
               LB_RESETCONTENT = WM_USER + 5, LB_SETSEL = WM_USER + 6, LB_SETCURSEL = WM_USER + 7,
               LB_GETSEL = WM_USER + 8, LB_GETCURSEL = WM_USER + 9, LB_GETTEXT = WM_USER + 10,
               LB_GETTEXTLEN = WM_USER + 11, LB_GETCOUNT = WM_USER + 12, LB_SELECTSTRING = WM_USER + 13,
               LB_DIR = WM_USER + 14, LB_GETTOPINDEX = WM_USER + 15, LB_FINDSTRING = WM_USER + 16,
               LB_GETSELCOUNT = WM_USER + 17, LB_GETSELITEMS = WM_USER + 18, LB_SETTABSTOPS = WM_USER + 19,
               LB_SETTOPINDEX = WM_USER + 24, LB_GETITEMRECT = WM_USER + 25, LB_GETITEMDATA = WM_USER + 26,
               LB_SETITEMDATA = WM_USER + 27, LB_SELITEMRANGE = WM_USER + 28, LB_SETCARETINDEX = WM_USER + 31,
               LB_GETCARETINDEX = WM_USER + 32, LB_SETITEMHEIGHT = WM_USER + 33, LB_GETITEMHEIGHT = WM_USER + 34,
               LB_FINDSTRINGEXACT = WM_USER + 35;
constexpr UINT CB_GETEDITSEL = WM_USER + 0, CB_LIMITTEXT = WM_USER + 1, CB_SETEDITSEL = WM_USER + 2,
               CB_ADDSTRING = WM_USER + 3, CB_DELETESTRING = WM_USER + 4, CB_DIR = WM_USER + 5,
               CB_GETCOUNT = WM_USER + 6, CB_GETCURSEL = WM_USER + 7, CB_GETLBTEXT = WM_USER + 8,
               CB_GETLBTEXTLEN = WM_USER + 9, CB_INSERTSTRING = WM_USER + 10, CB_RESETCONTENT = WM_USER + 11,
               CB_FINDSTRING = WM_USER + 12, CB_SELECTSTRING = WM_USER + 13, CB_SETCURSEL = WM_USER + 14,
               CB_SHOWDROPDOWN = WM_USER + 15, CB_GETITEMDATA = WM_USER + 16, CB_SETITEMDATA = WM_USER + 17,
               CB_GETDROPPEDCONTROLRECT = WM_USER + 18, CB_SETITEMHEIGHT = WM_USER + 19,
               CB_GETITEMHEIGHT = WM_USER + 20, CB_GETDROPPEDSTATE = WM_USER + 23, CB_FINDSTRINGEXACT = WM_USER + 24;

// ---------------------------------------------------------------- styles and codes
constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_MINIMIZE = 0x20000000,
                WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000, WS_CLIPSIBLINGS = 0x04000000,
                WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000,
                WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
                WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000, WS_MINIMIZEBOX = 0x00020000,
                WS_MAXIMIZEBOX = 0x00010000, WS_ICONIC = WS_MINIMIZE, WS_SIZEBOX = WS_THICKFRAME,
                WS_CHILDWINDOW = WS_CHILD;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x0001, WS_EX_NOPARENTNOTIFY = 0x0004, WS_EX_TOPMOST = 0x0008,
                WS_EX_ACCEPTFILES = 0x0010, WS_EX_TRANSPARENT = 0x0020;
constexpr UINT CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_KEYCVTWINDOW = 0x0004, CS_DBLCLKS = 0x0008,
               CS_OWNDC = 0x0020, CS_CLASSDC = 0x0040, CS_PARENTDC = 0x0080, CS_NOKEYCVT = 0x0100, CS_NOCLOSE = 0x0200,
               CS_SAVEBITS = 0x0800, CS_BYTEALIGNCLIENT = 0x1000, CS_BYTEALIGNWINDOW = 0x2000, CS_GLOBALCLASS = 0x4000;

constexpr int GWL_WNDPROC = -4, GWW_HINSTANCE = -6, GWW_HWNDPARENT = -8, GWW_ID = -12, GWL_STYLE = -16,
              GWL_EXSTYLE = -20;
constexpr int GCL_MENUNAME = -8, GCW_HBRBACKGROUND = -10, GCW_HCURSOR = -12, GCW_HICON = -14, GCW_HMODULE = -16,
              GCW_CBWNDEXTRA = -18, GCW_CBCLSEXTRA = -20, GCL_WNDPROC = -24, GCW_STYLE = -26, GCW_ATOM = -32;
constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5;

constexpr int HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3,
              HTGROWBOX = 4, HTSIZE = 4, HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8, HTREDUCE = 8,
              HTMAXBUTTON = 9, HTZOOM = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14,
              HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18;

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
              SW_SHOWNA = 8, SW_RESTORE = 9;
constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_NOREDRAW = 0x0008,
               SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020, SWP_DRAWFRAME = 0x0020, SWP_SHOWWINDOW = 0x0040,
               SWP_HIDEWINDOW = 0x0080, SWP_NOCOPYBITS = 0x0100, SWP_NOOWNERZORDER = 0x0200;
constexpr HWND HWND_TOP = 0, HWND_BOTTOM = 1, HWND_TOPMOST = 0xFFFF, HWND_NOTOPMOST = 0xFFFE, HWND_BROADCAST = 0xFFFF;
constexpr UINT SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr UINT WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
constexpr int MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;
constexpr UINT SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_NEXTWINDOW = 0xF040,
               SC_PREVWINDOW = 0xF050, SC_CLOSE = 0xF060, SC_VSCROLL = 0xF070, SC_HSCROLL = 0xF080,
               SC_MOUSEMENU = 0xF090, SC_KEYMENU = 0xF100, SC_RESTORE = 0xF120, SC_TASKLIST = 0xF130;

constexpr UINT PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002;
constexpr WPARAM MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010;

constexpr UINT SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004;
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3;
constexpr WPARAM SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
                 SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
                 SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;

constexpr int WH_MSGFILTER = -1, WH_JOURNALRECORD = 0, WH_JOURNALPLAYBACK = 1, WH_KEYBOARD = 2, WH_GETMESSAGE = 3,
              WH_CALLWNDPROC = 4, WH_CBT = 5, WH_SYSMSGFILTER = 6, WH_MOUSE = 7;
constexpr int HC_ACTION = 0, HC_GETNEXT = 1, HC_SKIP = 2, HC_NOREMOVE = 3;
constexpr int MSGF_DIALOGBOX = 0, MSGF_MESSAGEBOX = 1, MSGF_MENU = 2, MSGF_MOVE = 3, MSGF_SIZE = 4, MSGF_SCROLLBAR = 5,
              MSGF_NEXTWINDOW = 6;

constexpr UINT VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04, VK_BACK = 0x08, VK_TAB = 0x09,
               VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
               VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
               VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SELECT = 0x29,
               VK_PRINT = 0x2A, VK_EXECUTE = 0x2B, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
               VK_HELP = 0x2F, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C,
               VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72,
               VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79,
               VK_F11 = 0x7A, VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;

// Stock cursors and icons, by their Windows numbers.
inline LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline LPCSTR IDC_SIZE = MAKEINTRESOURCE(32640);
inline LPCSTR IDC_ICON = MAKEINTRESOURCE(32641);
inline LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline LPCSTR IDC_SIZENS = MAKEINTRESOURCE(32645);
inline LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);

constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4, SM_CXBORDER = 5,
              SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11,
              SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CXFULLSCREEN = 16,
              SM_CYFULLSCREEN = 17, SM_CYKANJIWINDOW = 18, SM_MOUSEPRESENT = 19, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21,
              SM_DEBUG = 22, SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31,
              SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36,
              SM_CYDOUBLECLK = 37, SM_CXICONSPACING = 38, SM_CYICONSPACING = 39, SM_MENUDROPALIGNMENT = 40,
              SM_PENWINDOWS = 41, SM_DBCSENABLED = 42, SM_CMETRICS = 43;

constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);

// WM_CTLCOLOR kinds (high word of lParam).
constexpr int CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3, CTLCOLOR_DLG = 4,
              CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6;

// ---------------------------------------------------------------- records
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int16_t cbClsExtra;
    int16_t cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or a system colour index + 1
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int16_t x;
    int16_t y;
    int16_t cx;
    int16_t cy;
    UINT flags;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

struct MOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd;
    UINT wHitTestCode;
    DWORD dwExtraInfo;
};

// ---------------------------------------------------------------- calls
extern "C" {
// Classes. A local class belongs to its instance; CS_GLOBALCLASS makes it
// visible to every instance. Names compare case-insensitively.
WINAPI_EXPORT ATOM RegisterClass(const WNDCLASS* wc);
WINAPI_EXPORT BOOL UnregisterClass(LPCSTR name, HINSTANCE instance);
WINAPI_EXPORT BOOL GetClassInfo(HINSTANCE instance, LPCSTR name, WNDCLASS* wc);
WINAPI_EXPORT int GetClassName(HWND hwnd, LPSTR buf, int size);
WINAPI_EXPORT WORD GetClassWord(HWND hwnd, int offset);
WINAPI_EXPORT WORD SetClassWord(HWND hwnd, int offset, WORD value);
WINAPI_EXPORT LONG_PTR GetClassLong(HWND hwnd, int offset);
WINAPI_EXPORT LONG_PTR SetClassLong(HWND hwnd, int offset, LONG_PTR value);

// Windows.
WINAPI_EXPORT HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy, HWND parent,
                                HMENU menu, HINSTANCE instance, LPVOID param);
WINAPI_EXPORT HWND CreateWindowEx(DWORD exStyle, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx, int cy,
                                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
WINAPI_EXPORT BOOL DestroyWindow(HWND hwnd);
WINAPI_EXPORT BOOL IsWindow(HWND hwnd);
WINAPI_EXPORT BOOL IsChild(HWND parent, HWND hwnd);
WINAPI_EXPORT BOOL IsWindowVisible(HWND hwnd);
WINAPI_EXPORT BOOL IsWindowEnabled(HWND hwnd);
WINAPI_EXPORT BOOL IsIconic(HWND hwnd);
WINAPI_EXPORT BOOL IsZoomed(HWND hwnd);
WINAPI_EXPORT BOOL EnableWindow(HWND hwnd, BOOL enable);  // returns whether it was disabled
WINAPI_EXPORT BOOL ShowWindow(HWND hwnd, int cmd);        // returns whether it was visible
WINAPI_EXPORT BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
WINAPI_EXPORT BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
WINAPI_EXPORT BOOL BringWindowToTop(HWND hwnd);
WINAPI_EXPORT HWND GetParent(HWND hwnd);
WINAPI_EXPORT HWND SetParent(HWND hwnd, HWND parent);
WINAPI_EXPORT HWND GetWindow(HWND hwnd, UINT cmd);
WINAPI_EXPORT HWND GetNextWindow(HWND hwnd, UINT cmd);
WINAPI_EXPORT HWND GetTopWindow(HWND hwnd);
WINAPI_EXPORT HWND GetDesktopWindow();
WINAPI_EXPORT BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
WINAPI_EXPORT BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
WINAPI_EXPORT BOOL EnumTaskWindows(HTASK task, WNDENUMPROC proc, LPARAM lParam);
WINAPI_EXPORT HWND FindWindow(LPCSTR cls, LPCSTR name);
WINAPI_EXPORT HWND GetDlgItem(HWND dialog, int id);
WINAPI_EXPORT int GetDlgCtrlID(HWND hwnd);
WINAPI_EXPORT HTASK GetWindowTask(HWND hwnd);
WINAPI_EXPORT void SetWindowText(HWND hwnd, LPCSTR text);
WINAPI_EXPORT int GetWindowText(HWND hwnd, LPSTR buf, int size);
WINAPI_EXPORT int GetWindowTextLength(HWND hwnd);
WINAPI_EXPORT WORD GetWindowWord(HWND hwnd, int offset);
WINAPI_EXPORT WORD SetWindowWord(HWND hwnd, int offset, WORD value);
// A long slot keeps a value of pointer size, so that a window procedure or an
// object pointer kept in the extra bytes survives; its low four bytes are the
// bytes GetWindowWord sees.
WINAPI_EXPORT LONG_PTR GetWindowLong(HWND hwnd, int offset);
WINAPI_EXPORT LONG_PTR SetWindowLong(HWND hwnd, int offset, LONG_PTR value);
WINAPI_EXPORT BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
WINAPI_EXPORT HANDLE GetProp(HWND hwnd, LPCSTR name);
WINAPI_EXPORT HANDLE RemoveProp(HWND hwnd, LPCSTR name);
WINAPI_EXPORT int EnumProps(HWND hwnd, PROPENUMPROC proc);
WINAPI_EXPORT void GetWindowRect(HWND hwnd, RECT* rc);
WINAPI_EXPORT void GetClientRect(HWND hwnd, RECT* rc);
WINAPI_EXPORT void ClientToScreen(HWND hwnd, POINT* pt);
WINAPI_EXPORT void ScreenToClient(HWND hwnd, POINT* pt);
WINAPI_EXPORT void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);
WINAPI_EXPORT HWND WindowFromPoint(POINT pt);
WINAPI_EXPORT HWND ChildWindowFromPoint(HWND parent, POINT pt);
WINAPI_EXPORT void AdjustWindowRect(RECT* rc, DWORD style, BOOL menu);
WINAPI_EXPORT void AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle);
WINAPI_EXPORT int GetSystemMetrics(int index);

// Window procedures and messages.
WINAPI_EXPORT LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam);
WINAPI_EXPORT void PostQuitMessage(int exitCode);
WINAPI_EXPORT BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
WINAPI_EXPORT BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
WINAPI_EXPORT BOOL TranslateMessage(const MSG* msg);
WINAPI_EXPORT LRESULT DispatchMessage(const MSG* msg);
WINAPI_EXPORT BOOL WaitMessage();
WINAPI_EXPORT BOOL InSendMessage();
WINAPI_EXPORT void ReplyMessage(LRESULT result);
WINAPI_EXPORT DWORD GetMessagePos();
WINAPI_EXPORT LONG GetMessageTime();
WINAPI_EXPORT DWORD GetQueueStatus(UINT flags);
WINAPI_EXPORT UINT RegisterWindowMessage(LPCSTR name);
// The filter hook of a modal loop: WH_MSGFILTER hooks of the task, then the
// system's; true when a hook took the message.
WINAPI_EXPORT BOOL CallMsgFilter(MSG* msg, int code);

// Painting.
WINAPI_EXPORT HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
WINAPI_EXPORT void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
WINAPI_EXPORT HDC GetDC(HWND hwnd);
WINAPI_EXPORT HDC GetWindowDC(HWND hwnd);
WINAPI_EXPORT int ReleaseDC(HWND hwnd, HDC hdc);
WINAPI_EXPORT void InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
WINAPI_EXPORT void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
WINAPI_EXPORT void ValidateRect(HWND hwnd, const RECT* rc);
WINAPI_EXPORT void ValidateRgn(HWND hwnd, HRGN rgn);
WINAPI_EXPORT BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
WINAPI_EXPORT int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
WINAPI_EXPORT void UpdateWindow(HWND hwnd);
// Moves the pixels of the scroll rectangle (null: the client area) by dx, dy
// in place, within the clip rectangle; what the move uncovers is given back in
// `updateRgn` and `updateRect` (either may be null) and, with SW_INVALIDATE,
// invalidated (SW_ERASE: with erasing). SW_SCROLLCHILDREN moves the children
// that meet the scroll rectangle along. Answers the uncovered region's kind.
WINAPI_EXPORT int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn,
                                 RECT* updateRect, UINT flags);
// ScrollWindowEx with invalidation and erasing; the children move along when
// the whole client area scrolls.
WINAPI_EXPORT void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
WINAPI_EXPORT BOOL LockWindowUpdate(HWND hwnd);

// Input: focus, activation, capture, keyboard and mouse state.
WINAPI_EXPORT HWND SetFocus(HWND hwnd);
WINAPI_EXPORT HWND GetFocus();
WINAPI_EXPORT HWND SetActiveWindow(HWND hwnd);
WINAPI_EXPORT HWND GetActiveWindow();
WINAPI_EXPORT HWND SetCapture(HWND hwnd);
WINAPI_EXPORT void ReleaseCapture();
WINAPI_EXPORT HWND GetCapture();
WINAPI_EXPORT int16_t GetKeyState(int vk);
WINAPI_EXPORT int16_t GetAsyncKeyState(int vk);
WINAPI_EXPORT void GetKeyboardState(BYTE* state);
WINAPI_EXPORT void SetKeyboardState(const BYTE* state);
WINAPI_EXPORT void GetCursorPos(POINT* pt);
WINAPI_EXPORT void SetCursorPos(int x, int y);
WINAPI_EXPORT HCURSOR SetCursor(HCURSOR cursor);
WINAPI_EXPORT HCURSOR GetCursor();
WINAPI_EXPORT int ShowCursor(BOOL show);
WINAPI_EXPORT UINT GetDoubleClickTime();
WINAPI_EXPORT void SetDoubleClickTime(UINT ms);
WINAPI_EXPORT HWND GetSysModalWindow();

// Carets.
WINAPI_EXPORT void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
WINAPI_EXPORT void DestroyCaret();
WINAPI_EXPORT void ShowCaret(HWND hwnd);
WINAPI_EXPORT void HideCaret(HWND hwnd);
WINAPI_EXPORT void SetCaretPos(int x, int y);
WINAPI_EXPORT void GetCaretPos(POINT* pt);
WINAPI_EXPORT void SetCaretBlinkTime(UINT ms);
WINAPI_EXPORT UINT GetCaretBlinkTime();

// Scroll bars of a window (SB_HORZ, SB_VERT).
WINAPI_EXPORT int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
WINAPI_EXPORT int GetScrollPos(HWND hwnd, int bar);
WINAPI_EXPORT void SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
WINAPI_EXPORT void GetScrollRange(HWND hwnd, int bar, int* min, int* max);
WINAPI_EXPORT void ShowScrollBar(HWND hwnd, int bar, BOOL show);

// Timers on the clock of GetTickCount.
WINAPI_EXPORT UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
WINAPI_EXPORT BOOL KillTimer(HWND hwnd, UINT id);

// Hooks. A hook of task 0 sees every task's messages.
WINAPI_EXPORT HHOOK SetWindowsHookEx(int kind, HOOKPROC proc, HINSTANCE instance, HTASK task);
WINAPI_EXPORT BOOL UnhookWindowsHookEx(HHOOK hook);
WINAPI_EXPORT LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// Rectangles.
WINAPI_EXPORT void SetRect(RECT* rc, int left, int top, int right, int bottom);
WINAPI_EXPORT void SetRectEmpty(RECT* rc);
WINAPI_EXPORT void CopyRect(RECT* dst, const RECT* src);
WINAPI_EXPORT BOOL IsRectEmpty(const RECT* rc);
WINAPI_EXPORT BOOL PtInRect(const RECT* rc, POINT pt);
WINAPI_EXPORT void OffsetRect(RECT* rc, int dx, int dy);
WINAPI_EXPORT void InflateRect(RECT* rc, int dx, int dy);
WINAPI_EXPORT BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
WINAPI_EXPORT BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
WINAPI_EXPORT BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
WINAPI_EXPORT BOOL EqualRect(const RECT* a, const RECT* b);

// Cursors and icons: the stock ones (IDC_*, IDI_* with instance 0), or
// resources of a module (RT_CURSOR/RT_ICON data in .CUR/.ICO file layout).
WINAPI_EXPORT HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
WINAPI_EXPORT HICON LoadIcon(HINSTANCE instance, LPCSTR name);
WINAPI_EXPORT BOOL DestroyCursor(HCURSOR cursor);
WINAPI_EXPORT BOOL DestroyIcon(HICON icon);
WINAPI_EXPORT BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
}

// ---------------------------------------------------------------- window system services
namespace win {
// Registers a class that every instance sees (the standard controls, the
// dialog class); it cannot be unregistered by an application.
WINAPI_EXPORT ATOM RegisterSystemClass(const WNDCLASS& wc);
// The name of a stock cursor ("IDC_WAIT"), or "" for another cursor.
WINAPI_EXPORT std::string CursorName(HCURSOR cursor);
// The hot spot of a cursor ((0, 0) for an unknown handle; an icon's centre).
WINAPI_EXPORT POINT CursorHotSpot(HCURSOR cursor);
// Destroys every window of `task` (the task ends).
WINAPI_EXPORT void DestroyTaskWindows(HTASK task);
// Called when the queue of the current task has nothing to deliver and no
// input can arrive (headless, no timer pending). Return true when something was
// done that may have produced messages; by default nothing is done and
// GetMessage answers WM_QUIT, so that a program without input ends instead of
// waiting for ever.
using IdleHandler = bool (*)();
WINAPI_EXPORT void SetIdleHandler(IdleHandler handler);
// The X11 display: used by default when DISPLAY is set and KV_HEADLESS is
// not; UseDisplay(false) keeps the process headless (tests), UseDisplay(true)
// asks for it. DisplayConnected tells whether a display is in use.
WINAPI_EXPORT void UseDisplay(bool on);
WINAPI_EXPORT bool DisplayConnected();
// What the display driver last made the X pointer show: "XC_watch" and the
// like for stock cursors (the X cursor font's shapes), "image 32x32 hot 2,1"
// for a cursor of a module; "" when headless or nothing was set.
WINAPI_EXPORT std::string DisplayCursor();
}  // namespace win

// ---------------------------------------------------------------- test interface
namespace win::test {
// Delivers everything the current task's queue holds, including paints and
// timers that are due, until nothing is left. Returns the number of messages
// dispatched; stops after `limit` to break endless loops.
WINAPI_EXPORT int PumpUntilIdle(int limit = 100000);
// Mouse input at a point in screen coordinates, routed by capture or hit
// testing, as the hardware would deliver it. `button`: 0 left, 1 right, 2 middle.
WINAPI_EXPORT void MouseMove(POINT screen);
WINAPI_EXPORT void MouseDown(POINT screen, int button = 0);
WINAPI_EXPORT void MouseUp(POINT screen, int button = 0);
WINAPI_EXPORT void Click(POINT screen, int button = 0);
WINAPI_EXPORT void DoubleClick(POINT screen, int button = 0);
// The same at a point in a window's client coordinates.
WINAPI_EXPORT POINT ClientPoint(HWND hwnd, int x, int y);
// Keys, as virtual-key codes; Type presses and releases the keys of a text
// (with Shift where needed) so that TranslateMessage makes WM_CHAR.
WINAPI_EXPORT void KeyDown(UINT vk);
WINAPI_EXPORT void KeyUp(UINT vk);
WINAPI_EXPORT void PressKey(UINT vk);
WINAPI_EXPORT void Type(const std::string& text);
// Every cursor set with SetCursor since the last clear, in order.
WINAPI_EXPORT std::vector<HCURSOR> CursorHistory();
WINAPI_EXPORT void ClearCursorHistory();
// Destroys every window and forgets classes registered by applications,
// timers, hooks, focus and capture, so that each test starts clean; the
// process stays headless until UseDisplay(true).
WINAPI_EXPORT void ResetWindowSystem();
}  // namespace win::test
