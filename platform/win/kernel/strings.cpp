// The kernel's string calls. Text is bytes and casing is ASCII; comparisons
// order by unsigned byte values.
#include <cstring>

#include "kernel_internal.h"
#include "kv/ascii.h"

namespace {

using kv::ToLowerAscii;
using kv::ToUpperAscii;

const char* OrEmpty(LPCSTR s) { return s ? s : ""; }

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// AnsiUpper and AnsiLower take either a text or, in the low word of the
// pointer with the high word zero, one character whose converted value they
// return the same way.
template <char (*Convert)(char)>
LPSTR ConvertText(LPSTR s) {
    if (IS_INTRESOURCE(s)) {
        auto c = static_cast<char>(reinterpret_cast<uintptr_t>(s) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(Convert(c))));
    }
    for (char* p = s; *p; ++p) *p = Convert(*p);
    return s;
}

}  // namespace

extern "C" {

int lstrlen(LPCSTR s) { return static_cast<int>(std::strlen(OrEmpty(s))); }

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    return std::strcpy(dst, OrEmpty(src));
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size) {
    if (!dst || size <= 0) return dst;
    win::detail::CopyTruncated(OrEmpty(src), dst, size);
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    return std::strcat(dst, OrEmpty(src));
}

int lstrcmp(LPCSTR a, LPCSTR b) { return Sign(std::strcmp(OrEmpty(a), OrEmpty(b))); }

int lstrcmpi(LPCSTR a, LPCSTR b) { return win::detail::CompareNoCase(OrEmpty(a), OrEmpty(b)); }

LPSTR AnsiUpper(LPSTR s) { return ConvertText<ToUpperAscii>(s); }

LPSTR AnsiLower(LPSTR s) { return ConvertText<ToLowerAscii>(s); }

LPSTR AnsiNext(LPCSTR s) {
    if (!s) return nullptr;
    return const_cast<LPSTR>(*s ? s + 1 : s);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR s) {
    if (!s) return nullptr;
    return const_cast<LPSTR>(s > start ? s - 1 : s);
}

BOOL IsCharAlpha(char c) { return (ToUpperAscii(c) >= 'A' && ToUpperAscii(c) <= 'Z') ? TRUE : FALSE; }

BOOL IsCharAlphaNumeric(char c) { return (IsCharAlpha(c) || (c >= '0' && c <= '9')) ? TRUE : FALSE; }

BOOL IsCharUpper(char c) { return (c >= 'A' && c <= 'Z') ? TRUE : FALSE; }

BOOL IsCharLower(char c) { return (c >= 'a' && c <= 'z') ? TRUE : FALSE; }

}  // extern "C"
