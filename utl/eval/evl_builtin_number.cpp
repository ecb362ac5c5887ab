// Built-in functions over numbers: absolute value, e and logarithms, bucket
// numbers, and numbers read from text (rounding is in evl_builtin_rounding.cpp).
#include <cmath>
#include <cstdint>

#include "evl_builtin.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

using namespace evlbi;

namespace {

// EvlAbs accepts both packed types through this test and hands back the type it was given.
bool IsDecimalType(int16_t t) { return t == kEvlDecimal || t == kEvlNumeric; }

// The conversion's own error code is returned, so *out may be used only after a 0.
int16_t ToDouble(const EvlResult& v, double* out) { return EVLCNVTODBL(v.type, v.precision, v.scale, &v.value, out); }

// Exp, Log and LogTen: any value as a double, the function's result as a
// decimal; a value outside the function's domain fails the decimal text.
int16_t MathOf(EvlNode* call, EvlResult* result, double (*f)(double)) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlDecimal);
    double d = 0;
    // std::log gives minus infinity for 0 and NaN for -1 rather than an error code, so the only
    // failures caught here are those of the argument's conversion; the function's own show up in
    // SetDecimal.
    if (int16_t rc = ToDouble(v, &d); rc != 0) return rc;
    return SetDecimal(result, f(d));
}

// The std names are overloaded, so these wrappers give MathOf one plain double function each to
// point at.
double Exp(double d) { return std::exp(d); }
double Log(double d) { return std::log(d); }
double Log10(double d) { return std::log10(d); }

// A decimal read from a text (Val and Real); text that is no number leaves
// the result as the evaluator preset it (NULL).
int16_t ReadDecimal(const EvlResult& v, EvlResult* result) {
    EvlBcd bcd{};
    int16_t precision = 0, scale = 0;
    if (EVLCNVSTRTOBCD(TextOf(v), &bcd, &precision, &scale) != 0) return 0;
    // Precision and scale are those found while reading the digits. The argument's own cannot
    // serve, because for a text they hold its length word.
    return EVLASSIGNRESULT(result, kEvlDecimal, precision, scale, kEvlPresent, &bcd);
}

}  // namespace

// A 32-bit integer stays an integer with its own precision and scale, so -7 gives the integer 7,
// while both packed types go through EvlAbsBcd. Any other type, a text included, is refused
// instead of being converted.
int16_t EvlAbs(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlAbs", nullptr);
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlDecimal);
    if (v.type == kEvlLong) {
        if (v.value.lng == INT32_MIN) return kEvlErrBcdOverflow;  // no 32-bit integer holds its size
        return SetLong(result, v.value.lng < 0 ? -v.value.lng : v.value.lng, v.precision, v.scale);
    }
    if (!IsDecimalType(v.type)) return kEvlErrUnsupported;
    EvlBcd bcd{};
    // These start as the argument's shape and are passed by address, so the result is assigned
    // with whatever shape EvlAbsBcd leaves in them.
    int16_t precision = v.precision, scale = v.scale;
    if (int16_t rc = EvlAbsBcd(&v.value.bcd, v.precision, v.scale, &bcd, &precision, &scale); rc != 0) return rc;
    return EVLASSIGNRESULT(result, v.type, precision, scale, kEvlPresent, &bcd);
}

int16_t EvlExp(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlExp", nullptr);
    return MathOf(call, result, &Exp);
}

int16_t EvlLog(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlLog", nullptr);
    return MathOf(call, result, &Log);
}

int16_t EvlLog10(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlLog10", nullptr);
    return MathOf(call, result, &Log10);
}

// The type of the first argument decides the meaning: a text is cut to its leading characters with
// the second argument as the count, a numeric or logical value is handed back unchanged, and the
// remaining types become a bucket number if they convert to an integer.
int16_t EvlInterval(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlInterval", nullptr);
    if (ArgCount(call) != 2) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    const EvlResult& s = Arg(call, 1);
    if (IsNull(v) || IsNull(s)) return 0;  // the result stays as preset
    if (v.type == kEvlChar) return LeftOf(v, s, result);
    if (v.type == kEvlNumeric || v.type == kEvlLogical) {
        *result = v;
        return 0;
    }
    int32_t value = 0, size = 0;
    if (int16_t rc = EVLCNVTOLNG(v.type, v.precision, v.scale, &v.value, &value); rc != 0) return rc;
    if (int16_t rc = EVLCNVTOLNG(s.type, s.precision, s.scale, &s.value, &size); rc != 0) return rc;
    // The test is made on the converted integer because that is the divisor used below.
    if (size == 0) return kEvlErrDivideByZero;
    // Buckets for positive values count from 1: with size 10, the value 10 gives 9 / 10 + 1 = 1
    // and 11 gives 10 / 10 + 1 = 2. The work is done in 64 bits because subtracting 1 from
    // INT32_MIN does not fit in 32.
    int64_t bucket = (static_cast<int64_t>(value) - 1) / size + (size > 0 ? 1 : -1);
    // The value INT32_MIN with size -1 gives 2147483649 - 1 = 2147483648, one more than a 32-bit
    // result holds.
    if (bucket < INT32_MIN || bucket > INT32_MAX) return kEvlErrBcdOverflow;
    return SetLong(result, static_cast<int32_t>(bucket), kReadIntPrecision, 0);
}

int16_t EvlVal(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlDecimal);
    if (v.type != kEvlChar) return kEvlErrUnsupported;
    return ReadDecimal(v, result);
}

// Differs from EvlVal only for an argument that is not a text: Val fails with an error code, Real
// succeeds with NULL.
int16_t EvlReal(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (!IsPresentText(v)) return SetNull(result, kEvlDecimal);
    return ReadDecimal(v, result);
}

int16_t EvlInteger(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlLong, kReadIntPrecision, 0);
    if (v.type != kEvlChar) return kEvlErrUnsupported;
    // EvlReadLong hands back only a number, so a present text always sets a result here, whereas
    // ReadDecimal can leave it unset.
    return SetLong(result, EvlReadLong(TextOf(v)), kReadIntPrecision, 0);
}
