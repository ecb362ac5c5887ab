// The formatter behind the trace lines: Windows' wvsprintf rules (no floating
// point, output bounded), so that evaluator formats print as they always did.
#include <cstdint>
#include <cstring>

#include "kvutl/trace.h"

namespace {

struct Out {
    char* buf;
    size_t size;
    size_t len = 0;
    void Put(char c) {
        if (len + 1 < size) buf[len++] = c;
    }
    void Repeat(char c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
};

// Digits of `v` in `base`, most significant first, into `digits`; returns the count.
int Digits(unsigned long long v, unsigned base, bool upper, char* digits) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char rev[32];
    int n = 0;
    do {
        rev[n++] = set[v % base];
        v /= base;
    } while (v != 0);
    for (int i = 0; i < n; ++i) digits[i] = rev[n - 1 - i];
    return n;
}

}  // namespace

size_t TrcFormat(char* out, size_t size, const char* format, va_list args) {
    Out o{out, size};
    if (size == 0) return 0;
    if (!format) {
        out[0] = 0;
        return 0;
    }
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            o.Put(*p);
            continue;
        }
        const char* directive = p;
        ++p;
        bool left = false, alt = false, zero = false;
        for (;; ++p) {
            if (*p == '-') left = true;
            else if (*p == '#') alt = true;
            else if (*p == '0') zero = true;
            else break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        }
        bool isLong = false, isShort = false;
        if (*p == 'l' || *p == 'L') {
            isLong = true;
            ++p;
        } else if (*p == 'h' || *p == 'H') {
            isShort = true;
            ++p;
        }
        if (*p == 0) {
            // A lone "%" at the end is written as it stands.
            for (const char* q = directive; *q; ++q) o.Put(*q);
            break;
        }
        char body[64];
        int bodyLen = 0;
        const char* text = body;
        const char* prefix = "";
        bool numeric = true;
        switch (*p) {
        case 'd':
        case 'i': {
            long long v = isLong ? va_arg(args, long) : va_arg(args, int);
            if (isShort) v = static_cast<short>(v);
            unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            if (v < 0) prefix = "-";
            bodyLen = (precision == 0 && mag == 0) ? 0 : Digits(mag, 10, false, body);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long v = isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned int);
            if (isShort) v = static_cast<unsigned short>(v);
            unsigned base = *p == 'u' ? 10 : 16;
            bodyLen = (precision == 0 && v == 0) ? 0 : Digits(v, base, *p == 'X', body);
            if (alt && base == 16 && v != 0) prefix = *p == 'X' ? "0X" : "0x";
            break;
        }
        case 'c':
            body[0] = static_cast<char>(va_arg(args, int));
            bodyLen = 1;
            numeric = false;
            break;
        case 's': {
            text = va_arg(args, const char*);
            if (!text) text = "(null)";
            size_t n = std::strlen(text);
            if (precision >= 0 && static_cast<size_t>(precision) < n) n = static_cast<size_t>(precision);
            bodyLen = static_cast<int>(n > 0x7fffffff ? 0x7fffffff : n);
            numeric = false;
            break;
        }
        default:
            // Windows writes an unknown conversion character itself.
            o.Put(*p);
            continue;
        }
        int zeros = 0;
        if (numeric && precision > bodyLen) zeros = precision - bodyLen;
        int prefixLen = static_cast<int>(std::strlen(prefix));
        int total = prefixLen + zeros + bodyLen;
        int pad = width > total ? width - total : 0;
        if (!left && !(zero && numeric)) o.Repeat(' ', pad);
        for (const char* q = prefix; *q; ++q) o.Put(*q);
        if (!left && zero && numeric) o.Repeat('0', pad);
        o.Repeat('0', zeros);
        for (int i = 0; i < bodyLen; ++i) o.Put(text[i]);
        if (left) o.Repeat(' ', pad);
    }
    out[o.len] = 0;
    return o.len;
}

namespace kvutl::testing {
KV_EXPORT_CPP size_t FormatTrace(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    size_t n = TrcFormat(out, size, format, args);
    va_end(args);
    return n;
}
}  // namespace kvutl::testing
