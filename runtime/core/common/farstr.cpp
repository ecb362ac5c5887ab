// Null-tolerant string routines of the common object framework.
#include "kvcommon/farstr.h"
#include "kv/ascii.h"

#include <cstring>

#include "kv/text_compare.h"

// Measures, copies, trims and compares terminated strings, and clears or moves raw memory. StrCopy
// and StrAppend rely on the caller for enough room, while StrCopyN is given the buffer size. The
// trims work in place and share one test for blanks, and both prefix comparisons come from one
// template. MemZero returns its count even when it cleared nothing.
int32_t MemZero(void* buffer, int32_t count) {
    if (buffer && count > 0) std::memset(buffer, 0, static_cast<size_t>(count));
    return count;
}

int32_t StrLength(const char* s) { return s ? static_cast<int32_t>(std::strlen(s)) : 0; }

void MemMoveFar(void* destination, const void* source, int32_t count) {
    if (!destination || !source || destination == source || count <= 0) return;
    std::memmove(destination, source, static_cast<size_t>(count));
}

int32_t StrAppend(char* destination, const char* source) {
    // Appending a string to itself is refused because strcat must not be given overlapping
    // strings; the result is then 0, not the length.
    if (!destination || !source || destination == source) return 0;
    std::strcat(destination, source);
    return StrLength(destination);
}

static bool IsBlank(char c) {
    auto u = static_cast<unsigned char>(c);
    // The terminator is not a blank, which is what stops StrTrimLeft at the end of an all-blank
    // string. The unsigned value keeps bytes from 128 up as text.
    return u >= 1 && u <= 32;
}

int32_t StrTrimRight(char* s) {
    if (!s) return 0;
    int32_t n = StrLength(s);
    while (n > 0 && IsBlank(s[n - 1])) --n;
    s[n] = '\0';
    return n;
}

int32_t StrTrimLeft(char* s) {
    if (!s) return 0;
    int32_t lead = 0;
    while (IsBlank(s[lead])) ++lead;
    int32_t n = StrLength(s + lead);
    // The extra byte moves the terminator along: two blanks before "AB" give a lead of 2 and a
    // move of 3 bytes.
    if (lead > 0) std::memmove(s, s + lead, static_cast<size_t>(n) + 1);
    return n;
}

int32_t StrTrim(char* s) {
    // Trimming the right end first leaves fewer bytes for the left trim to move.
    StrTrimRight(s);
    return StrTrimLeft(s);
}

int32_t StrCopy(char* destination, const char* source) {
    if (!destination || !source || destination == source) return 0;
    int32_t n = StrLength(source);
    std::memmove(destination, source, static_cast<size_t>(n) + 1);
    return n;
}

int32_t StrCopyN(char* destination, const char* source, int32_t size) {
    if (!destination || !source || destination == source || size <= 0) return 0;
    int32_t n = 0;
    // One byte is kept for the terminator: size 5 cuts "ABCDEFG" to "ABCD" and returns 4.
    while (n < size - 1 && source[n]) {
        destination[n] = source[n];
        ++n;
    }
    destination[n] = '\0';
    return n;
}

namespace {
// Makes bytes from 128 up sort after ASCII even where char is signed.
int32_t Unsigned(char c) { return static_cast<unsigned char>(c); }

// A null or empty prefix matches every text. A text shorter than the prefix differs at its
// terminator, so the loop never reads past it: "AB" against "A" gives 66.
template <bool kNoCase>
int32_t PrefixCompare(const char* prefix, const char* text) {
    if (!prefix) return 0;
    if (!text) text = "";
    for (; *prefix; ++prefix, ++text) {
        char cp = kNoCase ? kv::ToUpperAscii(*prefix) : *prefix;
        char ct = kNoCase ? kv::ToUpperAscii(*text) : *text;
        if (cp != ct) return Unsigned(cp) - Unsigned(ct);
    }
    return 0;
}
}  // namespace

int32_t StrCompare(const char* a, const char* b) { return kv::CompareText(a, b, false); }
// Names compare through the upper case here (the framework's own rule); the
// order of values in sorts and conditions is kv::CompareText's.
int32_t StrCompareNoCase(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;; ++a, ++b) {
        char ca = kv::ToUpperAscii(*a);
        char cb = kv::ToUpperAscii(*b);
        // Equal characters that are both the terminator end the loop with 0. Upper-casing also
        // decides order: "_" (95) sorts after "a", which counts as 65.
        if (ca != cb || !ca) return Unsigned(ca) - Unsigned(cb);
    }
}
int32_t StrPrefixCompare(const char* prefix, const char* text) { return PrefixCompare<false>(prefix, text); }
int32_t StrPrefixCompareNoCase(const char* prefix, const char* text) { return PrefixCompare<true>(prefix, text); }
