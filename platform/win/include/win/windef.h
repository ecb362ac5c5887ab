// Basic types and handle widths of the window system, with their Win16 sizes:
// handles are 16-bit ids issued from tables; a 32-bit value that can carry a
// pointer (LPARAM, LRESULT) is pointer-sized.
#pragma once

#include <cstdint>

#define WINAPI_EXPORT __attribute__((visibility("default")))

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint16_t;
using LONG = int32_t;
using BOOL = int;
using WPARAM = uint16_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;
using COLORREF = uint32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

using HANDLE = uint16_t;
using HWND = uint16_t;
using HTASK = uint16_t;
using HINSTANCE = uint16_t;
using HMODULE = uint16_t;
using HGLOBAL = uint16_t;
using HLOCAL = uint16_t;
using HRSRC = uint16_t;
using HDC = uint16_t;
using HGDIOBJ = uint16_t;
using HPEN = uint16_t;
using HBRUSH = uint16_t;
using HFONT = uint16_t;
using HBITMAP = uint16_t;
using HRGN = uint16_t;
using HPALETTE = uint16_t;
using HICON = uint16_t;
using HCURSOR = uint16_t;
using HMENU = uint16_t;
using HACCEL = uint16_t;
using HHOOK = uint16_t;
using HFILE = int;

using FARPROC = void (*)();

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

constexpr HFILE HFILE_ERROR = -1;

constexpr WORD LOWORD(uint32_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uint32_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uint16_t v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(uint16_t v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (g << 8) | (static_cast<DWORD>(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return c & 0xFF; }
constexpr BYTE GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr BYTE GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// A resource or procedure named by number instead of text: the number in the
// low word of a pointer whose other bits are zero.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

struct POINT {
    int16_t x, y;
};
struct SIZE {
    int16_t cx, cy;
};
struct RECT {
    int16_t left, top, right, bottom;
};
