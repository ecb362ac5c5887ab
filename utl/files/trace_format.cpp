// The formatter behind the trace lines: the window system's wvsprintf, whose
// rules (no floating point, output bounded to 1024 bytes) the evaluator's
// formats were written for, cut to the caller's buffer.
#include <algorithm>
#include <cstring>

#include "kvutl/testing.h"
#include "kvutl/trace.h"
#include "win/kernel.h"

size_t TrcFormat(char* out, size_t size, const char* format, va_list args) {
    if (size == 0) return 0;
    out[0] = '\0';
    if (!format) return 0;
    char expanded[kTrcFormatSize];
    int length = wvsprintf(expanded, format, args);
    size_t n = std::min(static_cast<size_t>(length < 0 ? 0 : length), size - 1);
    std::memcpy(out, expanded, n);
    out[n] = '\0';
    return n;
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
