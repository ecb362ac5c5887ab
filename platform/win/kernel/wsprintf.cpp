// Windows' own formatter, parsed here rather than handed to printf: it knows
// only %c %d %i %u %x %X %s (with "l" for 32-bit values), the flags "-", "#"
// and "0", a width and a precision, and bounds its output to 1024 bytes.
#include <cstdarg>
#include <cstring>
#include <string>

#include "kernel_internal.h"

namespace {

constexpr size_t kMaxOutput = 1024;  // bytes, terminator included

class Output {
public:
    explicit Output(char* out) : out_(out) {}
    void Put(char c) {
        if (len_ + 1 < kMaxOutput) out_[len_++] = c;
    }
    void Put(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(s[i]);
    }
    void Pad(char c, size_t n) {
        for (size_t i = 0; i < n; ++i) Put(c);
    }
    int Finish() {
        out_[len_] = '\0';
        return static_cast<int>(len_);
    }

private:
    char* out_;
    size_t len_ = 0;
};

struct Spec {
    bool left = false;
    bool alternate = false;
    bool zero = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
};

void PutField(Output& out, const Spec& field, const std::string& prefix, const std::string& body) {
    size_t len = prefix.size() + body.size();
    size_t pad = field.width > len ? field.width - len : 0;
    if (field.left) {
        out.Put(prefix.data(), prefix.size());
        out.Put(body.data(), body.size());
        out.Pad(' ', pad);
    } else if (field.zero) {
        out.Put(prefix.data(), prefix.size());
        out.Pad('0', pad);
        out.Put(body.data(), body.size());
    } else {
        out.Pad(' ', pad);
        out.Put(prefix.data(), prefix.size());
        out.Put(body.data(), body.size());
    }
}

std::string Digits(uint32_t v, unsigned base, bool upper, const Spec& field) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[32];
    size_t n = 0;
    do {
        digits[n++] = set[v % base];
        v /= base;
    } while (v);
    // A zero precision prints nothing for the value 0, as in C.
    if (field.hasPrecision && field.precision == 0 && n == 1 && digits[0] == '0') n = 0;
    size_t zeros = field.hasPrecision && field.precision > n ? field.precision - n : 0;
    std::string s(zeros, '0');
    while (n) s.push_back(digits[--n]);
    return s;
}

}  // namespace

extern "C" {

int wvsprintf(LPSTR buffer, LPCSTR format, va_list args) {
    if (!buffer) return 0;
    Output out(buffer);
    if (!format) return out.Finish();
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        const char* start = p++;
        Spec field;
        for (;; ++p) {
            if (*p == '-')
                field.left = true;
            else if (*p == '#')
                field.alternate = true;
            else if (*p == '0')
                field.zero = true;
            else
                break;
        }
        while (*p >= '0' && *p <= '9') field.width = field.width * 10 + static_cast<size_t>(*p++ - '0');
        if (*p == '.') {
            field.hasPrecision = true;
            ++p;
            while (*p >= '0' && *p <= '9') field.precision = field.precision * 10 + static_cast<size_t>(*p++ - '0');
        }
        // "l" marks a 32-bit value, which on this platform is an int as well.
        if (*p == 'l' || *p == 'h') ++p;
        // A precision on a number turns the zero flag off, as in C.
        bool numberZero = field.zero && !field.left && !field.hasPrecision;
        switch (*p) {
        case 'd':
        case 'i': {
            int v = va_arg(args, int);
            auto magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            Spec s = field;
            s.zero = numberZero;
            PutField(out, s, v < 0 ? "-" : "", Digits(magnitude, 10, false, field));
            break;
        }
        case 'u': {
            Spec s = field;
            s.zero = numberZero;
            PutField(out, s, "", Digits(va_arg(args, unsigned), 10, false, field));
            break;
        }
        case 'x':
        case 'X': {
            unsigned v = va_arg(args, unsigned);
            bool upper = *p == 'X';
            Spec s = field;
            s.zero = numberZero;
            std::string prefix = (field.alternate && v != 0) ? (upper ? "0X" : "0x") : "";
            PutField(out, s, prefix, Digits(v, 16, upper, field));
            break;
        }
        case 'c': {
            Spec s = field;
            s.zero = false;
            PutField(out, s, "", std::string(1, static_cast<char>(va_arg(args, int))));
            break;
        }
        case 's': {
            const char* v = va_arg(args, const char*);
            if (!v) v = "(null)";
            size_t n = std::strlen(v);
            if (field.hasPrecision && n > field.precision) n = field.precision;
            Spec s = field;
            s.zero = false;
            PutField(out, s, "", std::string(v, n));
            break;
        }
        case '\0':
            // A lone "%" at the end is written as it stands.
            out.Put(start, static_cast<size_t>(p - start));
            --p;
            break;
        default:
            // "%%" and any unknown type write the character itself.
            out.Put(*p);
            break;
        }
    }
    return out.Finish();
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintf(buffer, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
