// Arithmetic on packed decimals: alignment, comparison, addition and
// subtraction over the four-bit digits, and exact multiplication and division.
#include <cstring>

#include "bcd_digits.h"
#include "kvutl/bcd.h"
#include "kvutl/testing.h"
#include "kvutl/trace.h"

using bcd::Digit;
using bcd::Magnitude;
using bcd::SetDigit;
using bcd::StoreMagnitude;
using bcd::ValidShape;
using bcd::Wide;

// Computes on packed decimals in two ways. Addition and subtraction bring both operands to the
// result's precision and scale with EvlExtendDec, then work digit by digit; a comparison of the
// aligned digits decides which operand is subtracted from which. Comparison of whole decimals,
// multiplication and division turn the digits into integers and calculate in 128 bits. Signs stay
// apart from the digits, so the digit loops see magnitudes only. The exported operations and
// EvlMulBcd build their result in a local value and copy it out last, so the output may be one of
// the operands.
int16_t EvlCmpBcdDigits(const uint8_t* a, const uint8_t* b, int16_t count) {
    for (int i = 0; i < count; ++i) {
        int da = Digit(a, i), db = Digit(b, i);
        // Digit 0 is the most significant, so the first difference decides.
        if (da != db) return da > db ? 1 : -1;
    }
    return 0;
}

// Works from the last digit up. A carry out of digit 0 is reported as overflow, with the low
// digits already in out: 95 + 07 over two digits leaves 02.
int16_t EvlAddBcdDigits(const uint8_t* a, const uint8_t* b, int16_t count, uint8_t* out) {
    int carry = 0;
    for (int i = count - 1; i >= 0; --i) {
        int sum = Digit(a, i) + Digit(b, i) + carry;
        carry = sum >= 10;
        SetDigit(out, i, sum % 10);
    }
    return carry ? kEvlBcdOverflow : 0;
}

// Needs a >= b, because a borrow left over after digit 0 is not reported. In 52 - 07 the last
// place gives -5, stored as 5 with a borrow, and the first gives 4: 45.
int16_t EvlSubBcdDigits(const uint8_t* a, const uint8_t* b, int16_t count, uint8_t* out) {
    int borrow = 0;
    for (int i = count - 1; i >= 0; --i) {
        int diff = Digit(a, i) - Digit(b, i) - borrow;
        borrow = diff < 0;
        SetDigit(out, i, diff < 0 ? diff + 10 : diff);
    }
    return 0;
}

// Moves digits to a new shape without rounding: 1.29 taken from scale 2 to scale 1 becomes 1.2.
// Lost integer digits are an error, lost fraction digits are not.
int16_t EvlExtendDec(const EvlBcd* src, int16_t precision, int16_t scale, EvlBcd* dst, int16_t dstPrecision,
                     int16_t dstScale) {
    if (!src || !dst) return kEvlMissingArgument;
    if (!ValidShape(precision, scale) || !ValidShape(dstPrecision, dstScale)) return kEvlMissingArgument;
    // Digit i of a decimal weighs 10^(precision - scale - 1 - i).
    const int srcTop = precision - scale - 1;
    const int dstTop = dstPrecision - dstScale - 1;
    // Only source places above the target's top place are checked, and leading zeros there may go.
    // This runs before dst is written, so a failure leaves dst as it was.
    for (int i = 0; i < precision && srcTop - i > dstTop; ++i) {
        if (Digit(src->digits, i) != 0) return kEvlExtendDigitLost;
    }
    EvlBcd out{};
    out.sign = src->sign;
    for (int j = 0; j < dstPrecision; ++j) {
        // Finds the source digit with the same weight as target digit j; places outside the source
        // become 0. For 123.45 going to precision 7 and scale 3, srcTop is 2 and dstTop is 3, so j
        // = 0 maps to i = -1 and the result is 0123.450.
        int i = srcTop - (dstTop - j);
        SetDigit(out.digits, j, (i >= 0 && i < precision) ? Digit(src->digits, i) : 0);
    }
    std::memcpy(dst, &out, static_cast<size_t>(EvlBcdByteLength(dstPrecision)));
    return 0;
}

int16_t ExCmpBcd(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb, int16_t* result) {
    if (!a || !b || !result) return kEvlMissingArgument;
    *result = 0;
    // Operands of different sign are ordered by the sign alone, without reading a digit.
    if (a->sign != b->sign) {
        *result = a->sign == 1 ? -1 : 1;
        return 0;
    }
    // Both aligned to the larger scale and enough integer places for either;
    // such an alignment loses nothing.
    const int16_t scale = sa > sb ? sa : sb;
    if (!ValidShape(pa, sa) || !ValidShape(pb, sb)) {
        TrcWriteMessage("ExCmpBcd :", "ExExtendDec failed %d", kEvlMissingArgument);
        return kEvlMissingArgument;
    }
    // Raising both to the larger scale makes the integers comparable: 1.5 and 1.25 become 150 and
    // 125. Eighteen digits times 10^18 still fit in Wide.
    const Wide ma = Wide(Magnitude(a, pa)) * bcd::Pow10(scale - sa);
    const Wide mb = Wide(Magnitude(b, pb)) * bcd::Pow10(scale - sb);
    // This orders the magnitudes; for two negatives the order is reversed below, so -2 ranks above
    // -3.
    int16_t cmp = ma == mb ? 0 : (ma > mb ? 1 : -1);
    *result = a->sign == 1 ? static_cast<int16_t>(-cmp) : cmp;
    return 0;
}

namespace {

// Aligns both operands to the result's precision and scale; traces a failure
// with the caller's tag.
int16_t AlignBoth(const char* tag, const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                  int16_t rp, int16_t rs, EvlBcd* ta, EvlBcd* tb) {
    int16_t rc = EvlExtendDec(a, pa, sa, ta, rp, rs);
    // The second operand is tried only after the first succeeds, so rc holds the first failure.
    if (rc == 0) rc = EvlExtendDec(b, pb, sb, tb, rp, rs);
    if (rc != 0) TrcWriteMessage(tag, "EvlExtendDec failed %d", rc);
    return rc;
}

// Writes |x| + |y| or the larger less the smaller into out, then the sign.
int16_t Combine(const EvlBcd& x, const EvlBcd& y, bool add, uint8_t sign, EvlBcd* out, int16_t rp) {
    // Subtraction relies on the caller passing the larger magnitude as x. On overflow the low rp
    // digits are still copied to out and the code is returned.
    EvlBcd r{};
    int16_t rc =
        add ? EvlAddBcdDigits(x.digits, y.digits, rp, r.digits) : EvlSubBcdDigits(x.digits, y.digits, rp, r.digits);
    r.sign = sign;
    std::memcpy(out, &r, static_cast<size_t>(EvlBcdByteLength(rp)));
    return rc;
}

}  // namespace

// Equal signs add the magnitudes; different signs subtract the smaller from the larger, whose sign
// wins. 2.5 + (-4.0) compares 25 with 40 and gives -1.5.
KV_EXPORT int16_t EVLADDBCD(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                            EvlBcd* out, int16_t rp, int16_t rs) {
    if (!a || !b || !out) return kEvlMissingArgument;
    EvlBcd ta{}, tb{};
    if (int16_t rc = AlignBoth("EvlAddBcd :", a, pa, sa, b, pb, sb, rp, rs, &ta, &tb); rc != 0) return rc;
    if (ta.sign == tb.sign) return Combine(ta, tb, true, ta.sign ? 1 : 0, out, rp);
    // On equal magnitudes the second operand counts as the larger: the zero
    // takes b's sign.
    if (EvlCmpBcdDigits(ta.digits, tb.digits, rp) > 0) return Combine(ta, tb, false, ta.sign ? 1 : 0, out, rp);
    return Combine(tb, ta, false, tb.sign ? 1 : 0, out, rp);
}

KV_EXPORT int16_t EVLSUBBCD(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                            EvlBcd* out, int16_t rp, int16_t rs) {
    if (!a || !b || !out) return kEvlMissingArgument;
    EvlBcd ta{}, tb{};
    if (int16_t rc = AlignBoth("EvlSubBcd :", a, pa, sa, b, pb, sb, rp, rs, &ta, &tb); rc != 0) return rc;
    const uint8_t signA = ta.sign ? 1 : 0;
    // Subtracting a value of the other sign adds the magnitudes and keeps a's sign.
    if (ta.sign != tb.sign) return Combine(ta, tb, true, signA, out, rp);
    // When b is larger the operands swap and the sign flips: 2.5 - 4.0 is computed as 4.0 - 2.5
    // and gets the minus. Equal magnitudes go on to the last line and keep a's sign.
    if (EvlCmpBcdDigits(ta.digits, tb.digits, rp) < 0) return Combine(tb, ta, false, signA ^ 1, out, rp);
    return Combine(ta, tb, false, signA, out, rp);
}

// Takes no scales: the digits multiply as integers, and the caller must give the result the sum of
// both scales. 1.5 x 0.25 is 15 x 25 = 375, read at scale 3.
int16_t EvlMulBcd(const EvlBcd* a, int16_t pa, const EvlBcd* b, int16_t pb, EvlBcd* out, int16_t rp) {
    if (!a || !b || !out) return kEvlMissingArgument;
    if (!ValidShape(pa, 0) || !ValidShape(pb, 0) || !ValidShape(rp, 0)) return kEvlMissingArgument;
    const Wide product = Wide(Magnitude(a, pa)) * Magnitude(b, pb);
    const uint8_t sign = a->sign != b->sign ? 1 : 0;
    EvlBcd r{};
    r.sign = sign;
    // When the product does not fit, its low rp digits are still copied to out before the error is
    // returned.
    const bool fits = StoreMagnitude(&r, rp, product);
    std::memcpy(out, &r, static_cast<size_t>(EvlBcdByteLength(rp)));
    if (!fits) {
        TrcWriteMessage("EvlMulBcd :", "Product exceeds %d digits", static_cast<int>(rp));
        return kEvlBcdOverflow;
    }
    return 0;
}

int16_t EvlAbsBcd(const EvlBcd* src, int16_t precision, int16_t scale, EvlBcd* dst, int16_t* outPrecision,
                  int16_t* outScale) {
    if (!src || !dst || !outPrecision || !outScale) return kEvlMissingArgument;
    if (int16_t rc = EVLCNVBCDTOBCD(src, dst, precision, precision, scale, scale); rc != 0) {
        TrcWriteMessage("EvlAbsBcd :", "EvlCnvBcdToBcd failed %d", rc);
        return rc;
    }
    *outPrecision = precision;
    *outScale = scale;
    // Must follow the conversion, which copies the source's sign.
    dst->sign = 0;
    return 0;
}

namespace {

// The quotient num / den rounded half away from zero.
bool RoundedQuotient(Wide num, Wide den, Wide* q) {
    Wide quotient = num / den;
    Wide rem = num % den;
    // Doubling the remainder tests for half without a fraction: 7 / 2 leaves 1, and 2 >= 2 raises
    // 3 to 4. On magnitudes, up means away from zero.
    if (rem * 2 >= den) ++quotient;
    *q = quotient;
    return true;
}

// A / B x 10^shift (shift may be negative), rounded half away from zero;
// false when the quotient passes 10^19 (more digits than a decimal holds).
bool ScaledQuotient(uint64_t A, uint64_t B, int shift, Wide* q) {
    // A negative shift enlarges the divisor instead of cutting A, so no digit is lost before
    // rounding.
    if (shift < 0) return RoundedQuotient(A, Wide(B) * bcd::Pow10(-shift), q);
    // Long division over A's digits followed by `shift` zeros, so that no
    // intermediate passes 128 bits.
    const Wide limit = bcd::Pow10(19);
    char digits[64];
    int n = 0;
    uint64_t t = A;
    do {
        // Stored lowest digit first; the do loop gives A = 0 one digit.
        digits[n++] = static_cast<char>(t % 10);
        t /= 10;
    } while (t != 0);
    Wide quotient = 0, rem = 0;
    // Indexes from shift up read A's digits, lower ones the appended zeros. With A = 1, B = 8 and
    // shift 2 the quotient grows 0, 1, 12 with remainder 4, which rounds to 13.
    for (int i = n - 1 + shift; i >= 0; --i) {
        int d = i >= shift ? digits[i - shift] : 0;
        rem = rem * 10 + static_cast<unsigned>(d);
        quotient = quotient * 10 + rem / B;
        rem %= B;
        if (quotient >= limit) return false;
    }
    if (rem * 2 >= B) ++quotient;
    *q = quotient;
    return true;
}

}  // namespace

KV_EXPORT int16_t EVLDIVBCD(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                            EvlBcd* out, int16_t* rp, int16_t rs) {
    if (!a || !b || !out || !rp) return kEvlMissingArgument;
    if (!ValidShape(pa, sa) || !ValidShape(pb, sb) || !ValidShape(rs, rs)) return kEvlMissingArgument;
    const uint64_t A = Magnitude(a, pa);
    const uint64_t B = Magnitude(b, pb);
    if (B == 0) return kEvlBcdDivideByZero;
    // The quotient's precision keeps the shape callers have always seen: the
    // integer digits of the quotient taken to five decimals, plus that
    // quotient's decimals (trailing zeros removed, one kept) or the requested
    // scale, whichever is more.
    constexpr int kShapeDecimals = 5;
    // The shift cancels the operands' scales and adds rs decimals, so q is the result as an
    // integer at scale rs. 1.00 / 0.3 with rs = 2 shifts by 1 and gives 1000 / 3 = 333, read as
    // 3.33.
    Wide q = 0;
    if (!ScaledQuotient(A, B, sb - sa + rs, &q) || bcd::DigitCount(q / bcd::Pow10(rs)) + rs > kEvlBcdMaxDigits) {
        TrcWriteMessage("EvlDivBcd :", "Quotient exceeds %d digits", static_cast<int>(kEvlBcdMaxDigits));
        return kEvlBcdOverflow;
    }
    const int needInt = bcd::DigitCount(q / bcd::Pow10(rs));
    int precision = needInt + rs;
    // If this finer quotient is too large, the precision stays at what q itself needs.
    if (Wide q5 = 0; ScaledQuotient(A, B, sb - sa + kShapeDecimals, &q5)) {
        int decimals = kShapeDecimals;
        Wide frac5 = q5 % bcd::Pow10(kShapeDecimals);
        // 0.50000 is cut to one decimal, and the added one makes shapeScale 2.
        while (decimals > 0 && frac5 % 10 == 0) {
            frac5 /= 10;
            --decimals;
        }
        const int shapeScale = decimals + 1;
        const int shapeInt = bcd::DigitCount(q5 / bcd::Pow10(kShapeDecimals));
        const int shape = shapeInt + (shapeScale > rs ? shapeScale : rs);
        if (shape > precision) precision = shape;
    }
    // The check above proved that q fits the maximum, so this cap removes leading zeros only.
    if (precision > kEvlBcdMaxDigits) precision = kEvlBcdMaxDigits;
    EvlBcd r{};
    r.sign = (a->sign != b->sign && A != 0) ? 1 : 0;
    StoreMagnitude(&r, precision, q);
    std::memcpy(out, &r, static_cast<size_t>(EvlBcdByteLength(precision)));
    *rp = static_cast<int16_t>(precision);
    return 0;
}

namespace kvutl::testing {
// These forwarders pass arguments and return codes through unchanged.
KV_EXPORT_CPP int16_t ExtendDec(const EvlBcd* src, int16_t p, int16_t s, EvlBcd* dst, int16_t dp, int16_t ds) {
    return EvlExtendDec(src, p, s, dst, dp, ds);
}
KV_EXPORT_CPP int16_t CmpBcd(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                             int16_t* result) {
    return ExCmpBcd(a, pa, sa, b, pb, sb, result);
}
KV_EXPORT_CPP int16_t MulBcd(const EvlBcd* a, int16_t pa, const EvlBcd* b, int16_t pb, EvlBcd* out, int16_t rp) {
    return EvlMulBcd(a, pa, b, pb, out, rp);
}
KV_EXPORT_CPP int16_t AbsBcd(const EvlBcd* src, int16_t p, int16_t s, EvlBcd* dst, int16_t* op, int16_t* os) {
    return EvlAbsBcd(src, p, s, dst, op, os);
}
}  // namespace kvutl::testing
