// Conversions of packed decimals: text, 32-bit integers, doubles, and the
// rescale that rounds half away from zero exactly in decimal.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bcd_digits.h"
#include "kvutl/bcd.h"
#include "kvutl/trace.h"

using bcd::Digit;
using bcd::Magnitude;
using bcd::SetDigit;
using bcd::StoreMagnitude;
using bcd::ValidShape;
using bcd::Wide;

namespace {

// Converts packed decimals to and from text, 32-bit integers and doubles, and from one scale to
// another. Rounding is done on decimal digits, half away from zero, never on a binary fraction.
// The conversions build on each other: a double goes to text and that text is parsed into a
// decimal, while a decimal becomes an integer by first being rescaled to scale 0. A decimal
// carries no shape of its own, so precision and scale travel beside it and must match its digits.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// Derives the shape from the text. A sign counts only as the first character; blanks may follow
// it, then leading zeros are dropped, so 007.50 gives 750 with precision 3 and scale 2.
KV_EXPORT int16_t EVLCNVSTRTOBCD(const char* text, EvlBcd* out, int16_t* precision, int16_t* scale) {
    if (!text || !out || !precision || !scale) return kEvlMissingArgument;
    const char* p = text;
    out->sign = 0;
    if (*p == '-') {
        out->sign = 1;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    while (IsBlank(*p)) ++p;
    while (*p == '0') ++p;
    // Nothing left after the zeros means the value is zero, stored as one digit so that the
    // precision is not 0.
    if (*p == 0) {
        out->digits[0] = 0;
        *precision = 1;
        *scale = 0;
        return 0;
    }
    int count = 0;
    int pointAt = -1;
    for (; *p; ++p) {
        if (*p == '.') {
            // Remembers how many digits precede the point: 12.34 sets 2, and four digits in total
            // give scale 2.
            pointAt = count;
            continue;
        }
        // The limit is tested before the store, so digits past the maximum never reach the buffer.
        // On this failure out may be partly written, but precision and scale are not.
        if (*p < '0' || *p > '9' || count == kEvlBcdMaxDigits) return kEvlBcdBadText;
        int d = *p - '0';
        // The first digit of a pair overwrites the whole byte and clears the low half, so out
        // needs no zeroing beforehand.
        if (count % 2 == 0)
            out->digits[count / 2] = static_cast<uint8_t>(d << 4);
        else
            out->digits[count / 2] = static_cast<uint8_t>(out->digits[count / 2] | d);
        ++count;
    }
    *precision = static_cast<int16_t>(count);
    *scale = static_cast<int16_t>(pointAt < 0 ? 0 : count - pointAt);
    return 0;
}

// Writes fixed-width text with leading zeros as blanks. The buffer needs up to precision + 3
// bytes: the leading blank, the digits, a point and the terminator.
KV_EXPORT int16_t EVLCNVBCDTOSTR(const EvlBcd* value, char* out, int16_t precision, int16_t scale) {
    if (!value || !out) return kEvlMissingArgument;
    if (!ValidShape(precision, scale) || scale > precision) return kEvlMissingArgument;
    const int intDigits = precision - scale;
    int pos = 0;
    // Keeps a place for a minus even when the first digit is not zero.
    out[pos++] = ' ';
    bool significant = false;
    for (int i = 0; i < precision; ++i) {
        if (scale > 0 && i == intDigits) out[pos++] = '.';
        int d = Digit(value->digits, i);
        if (i < intDigits && !significant && d == 0) {
            out[pos++] = ' ';
        } else {
            significant = significant || i < intDigits;
            out[pos++] = static_cast<char>('0' + d);
        }
    }
    out[pos] = 0;
    if (value->sign == 1) {
        int first = 0;
        while (first < pos && out[first] == ' ') ++first;
        // A zero of scale 0 is all blanks here and gets no minus.
        if (first < pos) {
            // With no integer digit shown, the minus goes two places before the point, leaving
            // room for the 0 set below: -0.25 with precision 5 and scale 2 becomes "  -0.25".
            if (out[first] != '.')
                out[first - 1] = '-';
            else if (first >= 2)
                out[first - 2] = '-';
            else
                out[0] = '-';
        }
    }
    if (scale > 0) {
        // The leading blank shifts the point to index 1 + intDigits.
        int point = 1 + intDigits;
        if (out[point - 1] == ' ') out[point - 1] = '0';
    } else if (pos > 0 && out[pos - 1] == ' ') {
        out[pos - 1] = '0';
    }
    return 0;
}

KV_EXPORT int16_t EVLCNVBCDTOBCD(const EvlBcd* src, EvlBcd* dst, int16_t srcPrecision, int16_t dstPrecision,
                                 int16_t srcScale, int16_t dstScale) {
    if (!src || !dst) return kEvlMissingArgument;
    if (!ValidShape(srcPrecision, srcScale) || !ValidShape(dstPrecision, dstScale)) return kEvlMissingArgument;
    // Sign and magnitude are read before dst is written, so src and dst may be the same.
    const uint8_t sign = src->sign;
    const uint64_t mag = Magnitude(src, srcPrecision);
    Wide q = mag;
    if (dstScale < srcScale) {
        // Half a unit of the target's last place rounds away from zero.
        const int drop = srcScale - dstScale;
        q = mag / bcd::Pow10(drop);
        // The first dropped digit alone tells whether at least half is lost: 1.25 to scale 1 gives
        // q = 12 and next = 5, so 13.
        const int next = static_cast<int>((mag / bcd::Pow10(drop - 1)) % 10);
        if (next >= 5) ++q;
    } else if (mag != 0) {
        for (int i = srcScale; i < dstScale; ++i) q *= 10;
    }
    dst->sign = sign;
    if (!StoreMagnitude(dst, dstPrecision, q)) {
        // Clears the low digits that the failed store left behind. Rounding can cause this too:
        // 99.9 to precision 2, scale 0 becomes 100.
        std::memset(dst->digits, 0, static_cast<size_t>(EvlBcdByteLength(dstPrecision) - 1));
        return kEvlBcdIntegerLost;
    }
    return 0;
}

KV_EXPORT int16_t EVLCNVLONGTOBCD(int32_t value, EvlBcd* out, int16_t precision) {
    if (!out) return kEvlMissingArgument;
    if (!ValidShape(precision, 0)) return kEvlMissingArgument;
    // Widened before negating, because -2147483648 has no positive 32-bit counterpart.
    uint64_t mag = value < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    out->sign = value < 0 ? 1 : 0;
    return StoreMagnitude(out, precision, mag) ? 0 : kEvlBcdOverflow;
}

KV_EXPORT int16_t EVLCNVBCDTOLONG(const EvlBcd* value, int16_t precision, int16_t scale, int32_t* out) {
    if (!value || !out) return kEvlMissingArgument;
    EvlBcd whole{};
    // Rounds to a whole number, so 2.5 becomes 3. The precision can stay, since a dropped decimal
    // leaves room for a carry.
    if (int16_t rc = EVLCNVBCDTOBCD(value, &whole, precision, precision, scale, 0); rc != 0) {
        TrcWriteMessage("ExCmpBcd :", "EvlCnvBcdToBcd failed %d", rc);
        return rc;
    }
    const uint64_t mag = Magnitude(&whole, precision);
    // The negative range reaches one further than the positive.
    const uint64_t limit = whole.sign == 1 ? 2147483648ULL : 2147483647ULL;
    if (mag > limit) {
        TrcWriteMessage("EvlCnvBcdToLong :", "Value outside the 32-bit range %d", kEvlBcdOverflow);
        return kEvlBcdOverflow;
    }
    *out = static_cast<int32_t>(whole.sign == 1 ? -static_cast<int64_t>(mag) : static_cast<int64_t>(mag));
    return 0;
}

KV_EXPORT int16_t EVLCNVBCDTODBL(const EvlBcd* value, int16_t precision, int16_t scale, double* out) {
    if (!value || !out) return kEvlMissingArgument;
    if (!ValidShape(precision, scale)) return kEvlMissingArgument;
    double x = 0;
    for (int i = 0; i < precision; ++i) x = x * 10 + Digit(value->digits, i);
    // Each step rounds in binary, so a single division by a power of ten could change the last
    // bits.
    for (int i = 0; i < scale; ++i) x /= 10;
    *out = value->sign == 1 ? -x : x;
    return 0;
}

KV_EXPORT int16_t EVLCNVDBLTOSTR(double value, int16_t /*precision*/, int16_t scale, char* out) {
    if (!out) return kEvlMissingArgument;
    // Every double's decimal expansion ends within 1074 fraction digits, so
    // this many digits are exact and the rounding below sees the true value.
    constexpr int kExactDigits = 1100;
    // One digit more than scale is kept, so scale 4 gives up to five decimals.
    int frac = scale + 1;
    if (frac < 0) frac = 0;
    if (frac > kExactDigits) frac = kExactDigits;
    if (!std::isfinite(value)) {
        std::snprintf(out, kEvlDblTextSize, "%f", value);
        return 0;
    }
    // Holds the longest double: 309 integer digits, the point, 1100 decimals and the terminator.
    // Each thread has its own buffer.
    static thread_local char exact[1600];
    std::snprintf(exact, sizeof exact, "%.*f", kExactDigits, std::fabs(value));
    char* point = std::strchr(exact, '.');
    const int intLen = static_cast<int>(point - exact);
    // Digits: the integer part, then `frac` fraction digits, with a leading
    // slot for a carry out of the top.
    static thread_local char digits[1600];
    digits[0] = '0';
    std::memcpy(digits + 1, exact, static_cast<size_t>(intLen));
    std::memcpy(digits + 1 + intLen, point + 1, static_cast<size_t>(frac));
    int n = 1 + intLen + frac;
    // At the full 1100 decimals this reads the terminator, which never rounds up.
    if (point[1 + frac] >= '5') {
        int i = n - 1;
        while (digits[i] == '9') digits[i--] = '0';
        // The leading 0 stops the run of nines: 9.999996 at scale 4 turns into 10.00000.
        ++digits[i];
    }
    // Compose: sign, integer part without leading zeros ("0" when none), point,
    // fraction with trailing zeros removed, then exactly one "0".
    static thread_local char text[1700];
    int len = 0;
    if (value < 0) text[len++] = '-';
    int intStart = 0;
    const int intEnd = 1 + intLen;
    while (intStart < intEnd && digits[intStart] == '0') ++intStart;
    if (intStart == intEnd) text[len++] = '0';
    for (int i = intStart; i < intEnd; ++i) text[len++] = digits[i];
    // The point also stops the zero stripping below from reaching the integer part: 3 ends as 3.0
    // and 2.5 as 2.50.
    text[len++] = '.';
    for (int i = intEnd; i < n; ++i) text[len++] = digits[i];
    while (text[len - 1] == '0') --len;
    text[len++] = '0';
    if (len > kEvlDblTextSize - 1) len = kEvlDblTextSize - 1;
    std::memcpy(out, text, static_cast<size_t>(len));
    out[len] = 0;
    return 0;
}

// The zero that the text ends with counts as a digit, so 2.5 yields precision 3 and scale 2.
// Infinities and NaN become words that the parser rejects as bad text.
KV_EXPORT int16_t EVLCNVDBLTOBCD(double value, int16_t* precision, int16_t* scale, EvlBcd* out) {
    if (!precision || !scale || !out) return kEvlMissingArgument;
    char work[kEvlDblTextSize];
    if (int16_t rc = EVLCNVDBLTOSTR(value, kEvlBcdMaxDigits, 4, work); rc != 0) {
        TrcWriteMessage("EvlCnvDblToBcd :", "EvlCnvDblToStr failed %d", rc);
        return rc;
    }
    if (int16_t rc = EVLCNVSTRTOBCD(work, out, precision, scale); rc != 0) {
        TrcWriteMessage("EvlCnvDblToBcd  :", "EvlCnvStrToBcd failed %d", rc);
        return rc;
    }
    return 0;
}
