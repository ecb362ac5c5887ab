// The one comparison of texts of the libraries: byte by byte as unsigned
// characters, and without the case of A to Z when asked, by folding them to
// a to z (so that "_" and "[" sort before letters either way, as they do
// under SQL's lower()).
#pragma once

#include "kv/ascii.h"

namespace kv {

inline char FoldCase(char c) { return ToLowerAscii(c); }

// Negative, 0 or positive as `a` sorts before, with or after `b`; a null
// text counts as empty.
inline int CompareText(const char* a, const char* b, bool ignoreCase) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        char ca = ignoreCase ? FoldCase(*a) : *a;
        char cb = ignoreCase ? FoldCase(*b) : *b;
        if (ca != cb || !ca) return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
    }
}

}  // namespace kv
