// Conversions of any typed value to a 16-bit integer, a 32-bit integer or a
// double, and the filling of a result record by callers.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "evl_internal.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

namespace {

// Limits on the characters read from a text, for the integer forms and for the double form. The
// work buffer must hold the larger one plus a NUL.
constexpr size_t kLongTextMax = 100;
constexpr size_t kDoubleTextMax = 308;

// Reads a decimal number (with a point and fraction) the way the double form
// does: leading blanks and tabs, an optional sign, digits, ".", digits.
double ReadDouble(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // Sign, digits and point together stop at kDoubleTextMax characters, so the NUL always fits.
    // Only these characters are copied, which keeps strtod from seeing an exponent or a
    // hexadecimal prefix: "1e5" reads as 1.
    char number[kDoubleTextMax + 2];
    size_t n = 0;
    if (*p == '+' || *p == '-') number[n++] = *p++;
    bool digits = false;
    while (*p >= '0' && *p <= '9' && n < kDoubleTextMax) {
        number[n++] = *p++;
        digits = true;
    }
    if (*p == '.' && n < kDoubleTextMax) {
        number[n++] = *p++;
        while (*p >= '0' && *p <= '9' && n < kDoubleTextMax) {
            number[n++] = *p++;
            digits = true;
        }
    }
    number[n] = '\0';
    // Without a digit on either side of the point, as in "-" or ".", the result is 0; "-.5" has
    // one and gives -0.5.
    return digits ? std::strtod(number, nullptr) : 0.0;
}

// The text of a character value, bounded, in the library's work buffer.
const char* BoundedText(const void* value, size_t max) {
    // The buffer is the library's, not the caller's: the text must be used up before anything else
    // writes there.
    char* work = EvlWorkBuffer();
    // `value` is the address of a text pointer, not the text itself. EVLASSIGNRESULT, by contrast,
    // takes the text directly.
    const char* text = *static_cast<char* const*>(value);
    if (!text) text = "";
    size_t n = strnlen(text, max);
    std::memcpy(work, text, n);
    work[n] = '\0';
    return work;
}

// A value as a double: the common ground of the three conversions.
int16_t ToNumber(const char* tag, int16_t type, int16_t precision, int16_t scale, const void* value, bool integer,
                 double* out) {
    // `integer` matters only for texts and decimals, which then take the integer route: text
    // "12.9" gives 12 with it and 12.9 without. Values are copied out with memcpy because `value`
    // is untyped and may not be aligned, but it must point to a whole value of the given type.
    switch (type) {
    case kEvlDate: {
        EvlDateStruct d;
        std::memcpy(&d, value, sizeof d);
        if (int16_t rc = EVLCNVDATETODBL(static_cast<int16_t>(d.day), static_cast<int16_t>(d.month), d.year, out);
            rc != 0) {
            TrcWriteMessage(tag, "EvlCnvDateToDbl failed %d", rc);
            return rc;
        }
        return 0;
    }
    case kEvlChar: {
        const char* text = BoundedText(value, integer ? kLongTextMax : kDoubleTextMax);
        *out = integer ? static_cast<double>(EvlReadLong(text)) : ReadDouble(text);
        return 0;
    }
    case kEvlLong: {
        int32_t v;
        std::memcpy(&v, value, sizeof v);
        *out = v;
        return 0;
    }
    case kEvlDecimal:
    case kEvlNumeric: {
        EvlBcd bcd;
        std::memcpy(&bcd, value, sizeof bcd);
        // The decimal goes straight to a 32-bit integer, without a double in between, so the
        // limits of EVLCNVBCDTOLONG apply to the integer forms.
        if (integer) {
            int32_t v = 0;
            if (int16_t rc = EVLCNVBCDTOLONG(&bcd, precision, scale, &v); rc != 0) {
                TrcWriteMessage(tag, "EvlCnvBcdToLong failed %d", rc);
                return rc;
            }
            *out = v;
            return 0;
        }
        if (int16_t rc = EVLCNVBCDTODBL(&bcd, precision, scale, out); rc != 0) {
            TrcWriteMessage(tag, "EvlCnvBcdToDbl failed %d", rc);
            return rc;
        }
        return 0;
    }
    case kEvlLogical: {
        int16_t v;
        std::memcpy(&v, value, sizeof v);
        *out = v == 1 ? 1.0 : 0.0;
        return 0;
    }
    case kEvlTime: {
        EvlTimeStruct t;
        std::memcpy(&t, value, sizeof t);
        if (int16_t rc = EVLCNVTIMETODBL(static_cast<int16_t>(t.hour), static_cast<int16_t>(t.minute),
                                         static_cast<int16_t>(t.second), 0, out);
            rc != 0) {
            TrcWriteMessage(tag, "EvlCnvTimeToDbl failed %d", rc);
            return rc;
        }
        return 0;
    }
    case kEvlTimestamp: {
        EvlTimestampStruct ts;
        std::memcpy(&ts, value, sizeof ts);
        double days = 0, ms = 0;
        if (int16_t rc = EVLCNVDATETODBL(static_cast<int16_t>(ts.day), static_cast<int16_t>(ts.month), ts.year, &days);
            rc != 0) {
            TrcWriteMessage(tag, "EvlCnvDateToDbl failed %d", rc);
            return rc;
        }
        if (int16_t rc = EVLCNVTIMETODBL(static_cast<int16_t>(ts.hour), static_cast<int16_t>(ts.minute),
                                         static_cast<int16_t>(ts.second), ts.fraction, &ms);
            rc != 0) {
            TrcWriteMessage(tag, "EvlCnvTimeToDbl failed %d", rc);
            return rc;
        }
        *out = days + ms;
        return 0;
    }
    default:
        // An unknown type gives -1 along with the error. It passes through Low32 unchanged, so the
        // integer forms hand out -1 too.
        TrcWriteMessage(tag, "Unknown type %d", type);
        *out = -1.0;
        return kEvlErrUnsupported;
    }
}

// Integer forms keep the low 32 bits of the value truncated toward zero;
// a value beyond 64 bits has no such bits and is an overflow.
constexpr double kInt64Bound = 9223372036854775808.0;  // 2^63
int16_t Low32(double v, int32_t* out) {
    *out = 0;
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too. The check must come first, because casting a double beyond the range of int64_t is
    // undefined. Within it, 4294967301 (2^32 + 5) comes out as 5.
    if (!(v > -kInt64Bound && v < kInt64Bound)) return kEvlErrBcdOverflow;
    *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(v)));
    return 0;
}

}  // namespace

// Strict counterpart of Low32: a value beyond 32 bits is refused instead of cut. The fraction goes
// first, so 2147483647.9 is accepted as 2147483647. On refusal, NaN included, *out is 0.
bool EvlWholeToInt32(double v, int32_t* out) {
    *out = 0;
    double whole = std::trunc(v);
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return false;
    *out = static_cast<int32_t>(whole);
    return true;
}

// Reads as far as the digits go and ignores the rest. A text without a number gives 0, so a caller
// who must tell it from "0" passes `digits` and looks for a count of 0.
int32_t EvlReadLong(const char* text, int* digits) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t v = 0;
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        // Unsigned arithmetic makes a long number wrap modulo 2^32 in a defined way: "4294967297"
        // gives 1.
        v = v * 10u + static_cast<uint32_t>(*p++ - '0');
        ++n;
    }
    if (digits) *digits = n;
    // Negated while still unsigned, so that "-2147483648" comes out right although 2147483648 has
    // no positive int32_t form.
    return static_cast<int32_t>(negative ? 0u - v : v);
}

// Keeps the low 16 bits of the low 32, without an error for what is cut off: 70000 gives 70000 -
// 65536 = 4464.
int16_t EVLCNVTOSHT(int16_t type, int16_t precision, int16_t scale, const void* value, int16_t* out) {
    double v = 0;
    int16_t rc = ToNumber("EvlCnvToSht :", type, precision, scale, value, true, &v);
    int32_t low = 0;
    // Low32 runs even after a failed conversion, so that `low` has a value to hand out, but its
    // own error counts only if the conversion had none.
    if (int16_t lrc = Low32(v, &low); rc == 0) rc = lrc;
    if (out) *out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(low) & 0xFFFFu));
    return rc;
}

// Same path as EVLCNVTOSHT without the last cut. *out is written on failure too, so the return
// code must be tested, and `out` may be null.
int16_t EVLCNVTOLNG(int16_t type, int16_t precision, int16_t scale, const void* value, int32_t* out) {
    double v = 0;
    int16_t rc = ToNumber("EvlCnvToLng :", type, precision, scale, value, true, &v);
    int32_t low = 0;
    if (int16_t lrc = Low32(v, &low); rc == 0) rc = lrc;
    if (out) *out = low;
    return rc;
}

// Asks for the double route, so fractions of texts and decimals survive, and no range check
// follows.
int16_t EVLCNVTODBL(int16_t type, int16_t precision, int16_t scale, const void* value, double* out) {
    double v = 0;
    int16_t rc = ToNumber("EvlCnvToDbl :", type, precision, scale, value, false, &v);
    if (out) *out = v;
    return rc;
}

// Fills the record in two steps, first the describing fields, then the value by its type. Only a
// null `result` stops it before anything is written.
int16_t EVLASSIGNRESULT(EvlResult* result, int16_t type, int16_t precision, int16_t scale, char nullFlag,
                        const void* value) {
    TrcWriteMessage("EvlAssignResult", nullptr);
    if (!result) return kEvlErrNullExpression;
    result->type = type;
    result->precision = precision;
    result->scale = scale;
    result->nullFlag = nullFlag;
    // With no value, result->value keeps what it held and the type is not checked, so even an
    // unknown type returns 0.
    if (!value) return 0;
    // Each value is copied at its own size (a decimal is the 10 bytes of an
    // EvlBcd), so that a caller's value is never read beyond its end.
    switch (type) {
    case kEvlDate:
        std::memcpy(&result->value.date, value, sizeof(EvlDateStruct));
        return 0;
    case kEvlTime:
        std::memcpy(&result->value.time, value, sizeof(EvlTimeStruct));
        return 0;
    case kEvlChar:
        // Only the pointer is stored, so the caller's text must stay in place and unchanged as
        // long as the record is used.
        result->value.text = const_cast<char*>(static_cast<const char*>(value));
        return 0;
    case kEvlLong:
        std::memcpy(&result->value.lng, value, sizeof(int32_t));
        return 0;
    case kEvlDecimal:
    case kEvlNumeric:
        std::memcpy(&result->value.bcd, value, sizeof(EvlBcd));
        return 0;
    case kEvlLogical:
        std::memcpy(&result->value.logical, value, sizeof(int16_t));
        return 0;
    case kEvlTimestamp:
        std::memcpy(&result->value.timestamp, value, sizeof(EvlTimestampStruct));
        return 0;
    default:
        // The describing fields are already set at this point, so after this error the record
        // carries the unknown type with its old value.
        return kEvlErrUnsupported;
    }
}
