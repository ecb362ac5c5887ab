// Packed-decimal arithmetic of KVUTL30: text, 32-bit and double conversions,
// rescaling, alignment, comparison, +, -, * and /. Every routine returns 0 or a
// status (the evaluator's family, below) and works on the digits in place.
// Rescaling and division are exact in decimal and round half away from zero.
#pragma once

#include <cstdint>

#include "kv/evl_bcd.h"
#include "kv/export.h"

// Status values of the decimal routines.
constexpr int16_t kEvlMissingArgument = 21001;  // a null pointer, or a precision or scale outside 0-18
constexpr int16_t kEvlBcdIntegerLost = 21024;   // a nonzero integer digit does not fit the rescale target
constexpr int16_t kEvlBcdBadText = 21025;       // not a digit, or more than 18 digits, in decimal text
constexpr int16_t kEvlBcdOverflow = 21026;      // carry out of the top digit, or a value that does not fit
constexpr int16_t kEvlBcdDivideByZero = 21027;  // division by zero
constexpr int16_t kEvlExtendDigitLost = -700;   // EvlExtendDec would lose a nonzero integer digit
// Size of the text buffer of EVLCNVDBLTOSTR (and of the library's work buffer).
constexpr int kEvlDblTextSize = 310;

// ---------------------------------------------------------------- exports
// Reads decimal text: an optional first "-" or "+", white space, digits with at
// most one significant point (the last one counts). 0, or 21025.
KV_EXPORT int16_t EVLCNVSTRTOBCD(const char* text, EvlBcd* out, int16_t* precision, int16_t* scale);
// Writes the fixed-width text of 1 + precision characters (+1 for the point
// when scale > 0); `out` holds that many plus the terminator. 0.
KV_EXPORT int16_t EVLCNVBCDTOSTR(const EvlBcd* bcd, char* out, int16_t precision, int16_t scale);
// Rescales into another precision and scale, rounding half away from zero when
// the scale shrinks. 0, or 21024 when an integer digit would be lost.
KV_EXPORT int16_t EVLCNVBCDTOBCD(const EvlBcd* src, EvlBcd* dst, int16_t srcPrecision, int16_t dstPrecision,
                                 int16_t srcScale, int16_t dstScale);
// 0, or 21026 when the value has more digits than the precision (the places
// then hold its low digits).
KV_EXPORT int16_t EVLCNVLONGTOBCD(int32_t value, EvlBcd* out, int16_t precision);
// Rounds half away from zero to an integer. 0, the rescale's failure, or 21026
// when the value lies outside the 32-bit range (*out is then not written).
KV_EXPORT int16_t EVLCNVBCDTOLONG(const EvlBcd* bcd, int16_t precision, int16_t scale, int32_t* out);
KV_EXPORT int16_t EVLCNVBCDTODBL(const EvlBcd* bcd, int16_t precision, int16_t scale, double* out);
// The double's text with five decimals, read back as a decimal (one trailing
// zero digit in the scale). 0, or 21025.
KV_EXPORT int16_t EVLCNVDBLTOBCD(double value, int16_t* precision, int16_t* scale, EvlBcd* out);
// Fixed-point text of the value with scale + 1 decimals, trailing zeros
// removed and one "0" appended (12.5 -> "12.50"). `out` holds kEvlDblTextSize
// bytes; the text is bounded to it. `precision` is not used. 0.
KV_EXPORT int16_t EVLCNVDBLTOSTR(double value, int16_t precision, int16_t scale, char* out);
// a + b into the caller's result precision and scale. 0, 21026, or -700.
KV_EXPORT int16_t EVLADDBCD(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                            EvlBcd* out, int16_t rp, int16_t rs);
// a - b, as EVLADDBCD.
KV_EXPORT int16_t EVLSUBBCD(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                            EvlBcd* out, int16_t rp, int16_t rs);
// a / b at result scale rs, rounded half away from zero; the precision of the
// result is written to *rp. 0, 21027 for a zero divisor (result untouched), or
// 21026 when the quotient does not fit 18 digits.
KV_EXPORT int16_t EVLDIVBCD(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb,
                            EvlBcd* out, int16_t* rp, int16_t rs);

// ---------------------------------------------------------------- inside the library
// Re-lays a decimal into another precision and scale: fraction digits beyond
// the target scale are dropped (no rounding). 0, or -700.
int16_t EvlExtendDec(const EvlBcd* src, int16_t precision, int16_t scale, EvlBcd* dst, int16_t dstPrecision,
                     int16_t dstScale);
// Compares a and b into *result (-1, 0, 1); a negative zero is below a positive
// zero. 0 or the failure of EvlExtendDec.
int16_t ExCmpBcd(const EvlBcd* a, int16_t pa, int16_t sa, const EvlBcd* b, int16_t pb, int16_t sb, int16_t* result);
// a * b into `rp` digits; the product's scale is the sum of the scales (the
// caller's business). 0, or 21026 when the product has more than rp digits.
int16_t EvlMulBcd(const EvlBcd* a, int16_t pa, const EvlBcd* b, int16_t pb, EvlBcd* out, int16_t rp);
// |src| at the same precision and scale, handed back through the out values.
int16_t EvlAbsBcd(const EvlBcd* src, int16_t precision, int16_t scale, EvlBcd* dst, int16_t* outPrecision,
                  int16_t* outScale);
// Digit strings of `count` digits starting at the first digit of a decimal.
int16_t EvlCmpBcdDigits(const uint8_t* a, const uint8_t* b, int16_t count);
int16_t EvlAddBcdDigits(const uint8_t* a, const uint8_t* b, int16_t count, uint8_t* out);
int16_t EvlSubBcdDigits(const uint8_t* a, const uint8_t* b, int16_t count, uint8_t* out);
