// The clipboard: in-process formats held as global memory blocks (text,
// bitmaps, registered formats), and with an X11 display the text selection.
#pragma once

#include "win/user.h"

constexpr UINT CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_SYLK = 4, CF_DIF = 5, CF_TIFF = 6, CF_OEMTEXT = 7,
               CF_DIB = 8, CF_PALETTE = 9, CF_OWNERDISPLAY = 0x0080, CF_DSPTEXT = 0x0081, CF_DSPBITMAP = 0x0082,
               CF_PRIVATEFIRST = 0x0200, CF_PRIVATELAST = 0x02FF, CF_GDIOBJFIRST = 0x0300, CF_GDIOBJLAST = 0x03FF;

extern "C" {
// One task has the clipboard open at a time; SetClipboardData takes the
// block (CF_TEXT, a global block of text; CF_BITMAP, a bitmap handle) and
// frees the one it replaces; EmptyClipboard frees every block.
WINAPI_EXPORT BOOL OpenClipboard(HWND hwnd);
WINAPI_EXPORT BOOL CloseClipboard();
WINAPI_EXPORT BOOL EmptyClipboard();
WINAPI_EXPORT HANDLE SetClipboardData(UINT format, HANDLE data);
WINAPI_EXPORT HANDLE GetClipboardData(UINT format);
WINAPI_EXPORT BOOL IsClipboardFormatAvailable(UINT format);
WINAPI_EXPORT int CountClipboardFormats();
WINAPI_EXPORT UINT EnumClipboardFormats(UINT format);
WINAPI_EXPORT UINT RegisterClipboardFormat(LPCSTR name);
WINAPI_EXPORT int GetClipboardFormatName(UINT format, LPSTR buf, int size);
WINAPI_EXPORT HWND GetClipboardOwner();
WINAPI_EXPORT HWND GetOpenClipboardWindow();
}
