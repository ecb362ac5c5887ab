// Number and name routines that the import/export formats share with the
// evaluator's date patterns: fixed-width integers, integer parsing and
// decimal fields.
#include <cstring>

#include "impexp_format.h"
#include "kvutl/testing.h"

// Converts between text and the numbers and dates that the file formats store in fixed-width
// fields. The formatting routines fill exactly the width they are given and add no terminator,
// while the parser takes a length and needs none. Wk1Serial builds on the parser to turn a dashed
// date into a worksheet day number. Nothing here keeps state, and the wrappers at the end expose
// some of the routines to tests.
int16_t ImpFormatLong(char* out, int32_t value, int16_t width) {
    if (width < 0) width = 0;
    // The magnitude of -2147483648 has no 32-bit form, as Windows' routine had none.
    if (value == INT32_MIN) return IMPEXP_BAD_VALUE;
    int start = 0;
    if (value < 0) {
        // A negative number needs at least one place for its sign.
        if (width == 0) return IMPEXP_BAD_VALUE;
        out[0] = '-';
        start = 1;
        value = -value;
    }
    // Fills from the right and pads with zeros after the sign: -42 in width 5 becomes "-0042".
    for (int pos = width - 1; pos >= start; --pos) {
        out[pos] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    // Digits left over mean the width was too small. 12345 in width 3 has by then written "345",
    // so the buffer is not to be used after an error.
    return value != 0 ? IMPEXP_BAD_VALUE : IMPEXP_OK;
}

// Skips blanks, takes one optional sign and stops at the first character that is no digit, so
// "12ab" gives 12. Null, empty or digitless text succeeds with 0, and an out-of-range number
// leaves the result at 0.
int16_t ImpParseLong(const char* text, int16_t length, int32_t* result) {
    *result = 0;
    if (!text || length <= 0) return IMPEXP_OK;
    int i = 0;
    while (i < length && text[i] == ' ') ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    while (i < length && text[i] == '0') ++i;
    int64_t magnitude = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // One more than INT32_MAX is let through so that "-2147483648" can be read; the check
        // after the loop refuses it without the minus. Testing at each digit also keeps the 64-bit
        // sum from overflowing.
        if (magnitude > int64_t{INT32_MAX} + 1) return IMPEXP_BAD_VALUE;
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return IMPEXP_BAD_VALUE;
    *result = static_cast<int32_t>(value);
    return IMPEXP_OK;
}

// Right-aligns the integer part and pads the fraction with zeros: "12.5" with width 8 and scale 2
// becomes "   12.50". Empty or blank text comes out as zero. The characters are copied as they
// are, so the caller must pass a plain decimal number.
int16_t ImpFormatDecimal(char* out, int32_t width, int16_t scale, const char* text, int32_t textLength) {
    if (width < 0 || scale < 0) return IMPEXP_BAD_ARGUMENT;
    if (!text) textLength = 0;
    // Blanks around a number (a padded field read from another file) are not part of it.
    int32_t begin = 0;
    int32_t end = textLength;
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    const char* dot = static_cast<const char*>(std::memchr(text + begin, '.', end - begin));
    int32_t intEnd = dot ? static_cast<int32_t>(dot - text) : end;
    int32_t fracBegin = dot ? intEnd + 1 : end;
    int32_t fracDigits = end - fracBegin;
    // Surplus decimals are refused, not rounded.
    if (fracDigits > scale) return IMPEXP_BAD_ARGUMENT;
    // The point takes one place besides the decimals, but only when there are any.
    int32_t intWidth = scale == 0 ? width : width - (scale + 1);
    int32_t intLength = intEnd - begin;
    // The last condition covers text such as ".5" with no room before the point: the zero written
    // below would land in front of the buffer.
    if (intWidth < 0 || intLength > intWidth || (intLength == 0 && intWidth == 0)) return IMPEXP_BAD_ARGUMENT;
    if (intLength == 0) {
        std::memset(out, ' ', intWidth - 1);
        out[intWidth - 1] = '0';
    } else {
        std::memset(out, ' ', intWidth - intLength);
        std::memcpy(out + intWidth - intLength, text + begin, intLength);
    }
    if (scale != 0) {
        char* frac = out + intWidth;
        *frac++ = '.';
        std::memcpy(frac, text + fracBegin, fracDigits);
        std::memset(frac + fracDigits, '0', scale - fracDigits);
    }
    return IMPEXP_OK;
}

namespace kvutl::impexp {

bool IsNumericSqlType(int16_t type) {
    switch (type) {
    case IMP_SQL_NUMERIC:
    case IMP_SQL_DECIMAL:
    case IMP_SQL_INTEGER:
    case IMP_SQL_SMALLINT:
    case IMP_SQL_FLOAT:
    case IMP_SQL_REAL:
    case IMP_SQL_DOUBLE:
    case IMP_SQL_TINYINT:
    case IMP_SQL_BIGINT:
        return true;
    default:
        return false;
    }
}

// An empty range counts as blank.
bool IsAllBlank(const char* p, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// Only the first character decides, and missing data means false.
char BitLetter(const char* data, size_t length) {
    if (length == 0 || !data) return 'F';
    return (data[0] == 'T' || data[0] == 't' || data[0] == '1') ? 'T' : 'F';
}

// Turns "19991231" into "1999-12-31". It writes exactly 10 bytes without a terminator, and the two
// buffers must not overlap.
void ExpandDate(char* dst, const char* src) {
    std::memcpy(dst, src, 4);
    dst[4] = '-';
    std::memcpy(dst + 5, src + 4, 2);
    dst[7] = '-';
    std::memcpy(dst + 8, src + 6, 2);
}

// The reverse of ExpandDate: it skips positions 4 and 7 without looking at what separates the
// parts, and writes 8 bytes.
void CompactDate(char* dst, const char* src) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + 4, src + 5, 2);
    std::memcpy(dst + 6, src + 8, 2);
}

// Both conventions meet in the same year: 124 and 24 each give 2024, while 99 gives 1999.
int DbfYear(uint8_t stored) {
    // Years since 1900 as dBASE writes them; writers that kept two digits
    // after 1999 wrote 0 to 79.
    return stored < 80 ? 2000 + stored : 1900 + stored;
}

// Expects at least 10 readable characters laid out as "YYYY-MM-DD". "1900-01-01" is day 1 and
// "1900-03-01" is 1 + 31 + 29 = 61. The output is left alone when the month is refused.
int16_t Wk1Serial(const char* text, int32_t* serial) {
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t year = 0, month = 0, day = 0;
    ImpParseLong(text, 4, &year);
    ImpParseLong(text + 5, 2, &month);
    ImpParseLong(text + 8, 2, &day);
    // An unreadable month was parsed as 0 and is refused here too; the check also keeps the index
    // into the month table in range.
    if (month < 1 || month > 12) return IMPEXP_BAD_VALUE;
    // The worksheet counts 1900 as a leap year: every year divisible by 4 is one.
    int32_t value = day;
    for (int m = 1; m < month; ++m) value += kMonthDays[m - 1] + (m == 2 && year % 4 == 0 ? 1 : 0);
    int32_t years = year - 1900;
    value += 365 * years;
    // Adds the leap days of the years already complete. For 2000, years is 100, so this gives 103
    // / 4 = 25, and 2000-01-01 becomes 1 + 36500 + 25 = 36526.
    if (years > 0) value += (years + 3) / 4;  // 1900, 1904, ... up to year - 1
    *serial = value;
    return IMPEXP_OK;
}

}  // namespace kvutl::impexp

namespace kvutl::testing {
int16_t FormatLong(char* out, int32_t value, int16_t width) { return ImpFormatLong(out, value, width); }
int16_t ParseLong(const char* text, int16_t length, int32_t* result) { return ImpParseLong(text, length, result); }
int16_t FormatDecimal(char* out, int32_t width, int16_t scale, const char* text, int32_t textLength) {
    return ImpFormatDecimal(out, width, scale, text, textLength);
}
// The size must include room for the terminator; when the name does not fit, nothing is written.
bool ReplaceExtension(const char* name, const char* ext, char* out, size_t outSize) {
    if (!name) return false;
    std::string path = impexp::ForcedName(name, ext);
    if (path.size() + 1 > outSize) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}
int DbfHeaderYear(uint8_t stored) { return impexp::DbfYear(stored); }
int32_t Wk1DaySerial(const char* text) {
    int32_t serial = 0;
    return impexp::Wk1Serial(text, &serial) == IMPEXP_OK ? serial : -1;
}
}  // namespace kvutl::testing
