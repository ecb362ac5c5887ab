// Round and Truncate on the exact decimal value of their arguments: a packed
// decimal is taken digit by digit and a text as the digits it holds, so that
// a value a hair below a step is never taken for the step itself; only the
// other types pass through a double, whose shortest decimal text is used.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "bcd_digits.h"
#include "evl_builtin.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

using namespace evlbi;

namespace {

// The places Truncate takes, and the smallest step Round takes (0.0001, as
// the number of leading fraction places that must hold a nonzero digit).
constexpr int16_t kMaxTruncatePlaces = 4;
constexpr int kMinRoundStepPlaces = 4;
// The characters of a text argument that are read, as for the double form.
constexpr size_t kTextMax = 308;
// Digits that the 128-bit step arithmetic of Round holds.
constexpr int kWideDigits = 38;

bool IsDecimalType(int16_t t) { return t == kEvlDecimal || t == kEvlNumeric; }

// An exact decimal: the magnitude's digits, most significant first, with
// `scale` of them after the point; always more digits than the scale.
struct Exact {
    bool negative = false;
    std::string digits = "0";
    int scale = 0;

    int IntegerDigits() const { return static_cast<int>(digits.size()) - scale; }
    // No leading zeros before the units digit, no trailing zeros after the point.
    void Normalize() {
        while (scale > 0 && digits.back() == '0') {
            digits.pop_back();
            --scale;
        }
        size_t lead = 0;
        while (lead + 1 < digits.size() - static_cast<size_t>(scale) && digits[lead] == '0') ++lead;
        digits.erase(0, lead);
        if (digits.find_first_not_of('0') == std::string::npos) negative = false;
    }
    // Digits of the text form: the integer digits without leading zeros and
    // every decimal (a zero integer part counts none).
    int Significant() const {
        int integers = IntegerDigits();
        size_t first = digits.find_first_not_of('0');
        int counted =
            first == std::string::npos || static_cast<int>(first) >= integers ? 0 : integers - static_cast<int>(first);
        return counted + scale;
    }
};

// A decimal number at the start of a text: blanks and tabs, a sign, digits,
// a point and fraction digits; no digits read as 0.
Exact FromText(const char* text) {
    Exact e;
    const char* p = text;
    const char* end = text;
    while (*end && static_cast<size_t>(end - text) < kTextMax) ++end;
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p < end && (*p == '+' || *p == '-')) e.negative = *p++ == '-';
    std::string digits;
    while (p < end && *p >= '0' && *p <= '9') digits += *p++;
    int scale = 0;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9') {
            digits += *p++;
            ++scale;
        }
    }
    if (digits.empty()) return Exact{};
    e.digits = "0" + digits;
    e.scale = scale;
    e.Normalize();
    return e;
}

int16_t FromDouble(double d, Exact* out) {
    if (!std::isfinite(d)) return kEvlErrBcdBadText;
    char text[400];
    auto [end, ec] = std::to_chars(text, text + sizeof text - 1, d, std::chars_format::fixed);
    if (ec != std::errc()) return kEvlErrBcdBadText;
    *end = '\0';
    *out = FromText(text);
    return 0;
}

int16_t ExactOf(const EvlResult& v, Exact* out) {
    if (IsDecimalType(v.type)) {
        if (!bcd::ValidShape(v.precision, v.scale)) return kEvlErrBcdBadText;
        Exact e;
        e.negative = v.value.bcd.sign == 1;
        e.digits.assign(static_cast<size_t>(v.scale) + 1, '0');  // room for a scale above the precision
        for (int i = 0; i < v.precision; ++i) e.digits += static_cast<char>('0' + bcd::Digit(v.value.bcd.digits, i));
        e.scale = v.scale;
        e.Normalize();
        *out = e;
        return 0;
    }
    if (v.type == kEvlLong) {
        Exact e;
        int64_t n = v.value.lng;
        e.negative = n < 0;
        e.digits = std::to_string(n < 0 ? -n : n);
        *out = e;
        return 0;
    }
    if (v.type == kEvlChar) {
        *out = FromText(TextOf(v));
        return 0;
    }
    double d = 0;
    if (int16_t rc = EVLCNVTODBL(v.type, v.precision, v.scale, &v.value, &d); rc != 0) return rc;
    return FromDouble(d, out);
}

// The result as the decimal that a double's text would give (one trailing
// zero decimal when it fits); 21025 when the value needs more than 18 digits.
int16_t SetExact(EvlResult* result, Exact e) {
    e.Normalize();
    if (e.Significant() > kEvlBcdMaxDigits) return kEvlErrBcdBadText;
    if (e.Significant() < kEvlBcdMaxDigits) {
        e.digits += '0';
        ++e.scale;
    }
    std::string text = e.negative ? "-" : "";
    text.append(e.digits, 0, static_cast<size_t>(e.IntegerDigits()));
    if (e.scale > 0) {
        text += '.';
        text.append(e.digits, static_cast<size_t>(e.IntegerDigits()), std::string::npos);
    }
    EvlBcd bcd{};
    int16_t precision = 0, scale = 0;
    if (int16_t rc = EVLCNVSTRTOBCD(text.c_str(), &bcd, &precision, &scale); rc != 0) return rc;
    return EVLASSIGNRESULT(result, kEvlDecimal, precision, scale, kEvlPresent, &bcd);
}

// The magnitude times 10^k (k at least the scale) as an integer; false when
// it has more digits than 128 bits hold.
bool Scaled(const Exact& e, int k, bcd::Wide* out) {
    int significant = e.Significant();
    if (significant == 0) {
        *out = 0;
        return true;
    }
    if (significant + (k - e.scale) > kWideDigits) return false;
    bcd::Wide v = 0;
    for (char c : e.digits) v = v * 10 + static_cast<unsigned>(c - '0');
    *out = v * bcd::Pow10(k - e.scale);
    return true;
}

Exact FromScaled(bool negative, bcd::Wide v, int scale) {
    Exact e;
    e.negative = negative;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    if (digits.size() <= static_cast<size_t>(scale))
        digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    e.digits = digits;
    e.scale = scale;
    return e;
}

// Whether a step is at least 0.0001: a nonzero integer digit, or one among
// the first four places after the point.
bool StepLargeEnough(const Exact& step) {
    int integers = step.IntegerDigits();
    for (int i = 0; i < integers + kMinRoundStepPlaces && i < static_cast<int>(step.digits.size()); ++i)
        if (step.digits[static_cast<size_t>(i)] != '0') return true;
    return false;
}

}  // namespace

int16_t EvlRound(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlRound", nullptr);
    if (ArgCount(call) != 2) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    const EvlResult& s = Arg(call, 1);
    if (IsNull(v) || IsNull(s)) return SetNull(result, kEvlDecimal);
    Exact value, step;
    if (int16_t rc = ExactOf(v, &value); rc != 0) return rc;
    if (int16_t rc = ExactOf(s, &step); rc != 0) return rc;
    if (!StepLargeEnough(step)) return kEvlErrRounding;
    // The whole steps in the value, and one more when what is left is at least
    // half a step; counted exactly, with no 32-bit limit on the count.
    int k = value.scale > step.scale ? value.scale : step.scale;
    bcd::Wide size = 0, unit = 0;
    if (!Scaled(value, k, &size) || !Scaled(step, k, &unit)) return kEvlErrBcdBadText;
    bcd::Wide steps = size / unit;
    bcd::Wide rest = size - steps * unit;
    if (rest >= unit - rest) ++steps;
    return SetExact(result, FromScaled(value.negative, steps * unit, k));
}

int16_t EvlTrunc(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlTrunc", nullptr);
    if (ArgCount(call) != 2) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    const EvlResult& p = Arg(call, 1);
    if (IsNull(v) || IsNull(p)) return SetNull(result, kEvlDecimal);
    Exact value;
    if (int16_t rc = ExactOf(v, &value); rc != 0) return rc;
    int16_t places = 0;
    if (int16_t rc = EVLCNVTOSHT(p.type, p.precision, p.scale, &p.value, &places); rc != 0) return rc;
    if (places > kMaxTruncatePlaces || places < -kMaxTruncatePlaces) return kEvlErrRounding;
    // Cutting toward zero is dropping digits: the decimals beyond the places,
    // or for negative places every decimal and the last integer digits.
    int keep = places > 0 ? places : 0;
    if (value.scale > keep) {
        value.digits.resize(value.digits.size() - static_cast<size_t>(value.scale - keep));
        value.scale = keep;
    }
    if (places < 0) {
        size_t zeros = static_cast<size_t>(-places);
        size_t n = value.digits.size();
        value.digits.replace(n > zeros ? n - zeros : 0, zeros, n > zeros ? zeros : n, '0');
    }
    return SetExact(result, value);
}
