// Typed arithmetic of the evaluator: the computation of a binary +, -, *, /,
// % or ** chosen by the pair of operand types (32-bit integers, packed
// decimals, dates and times).
#include <cmath>
#include <cstring>

#include "evl_internal.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

namespace {

// Computes one binary operation on two typed values of the evaluator. EvlIntArithOpEval looks at
// the left type, then the right one, and either refuses the pair or hands it to one of three
// workers: for integers, for packed decimals, or for dates and times. The workers put value, type,
// precision and scale into the caller's result and return 0 or an error code, which is traced and
// passed up. A result may be partly filled when the code is not 0, so the code has to be looked at
// first. The operands' null flags are not read here; their values are used as they stand.
constexpr const char* kTagOp = "EvlIntArithOpEval :";
constexpr const char* kTagData = "EvlEvalData :";
constexpr const char* kTagBcd = "EvlPerformBcd :";
constexpr const char* kTagDateTime = "EvlDateTime :";
// Digits of the decimal results, and the precision given to an integer operand once it is turned
// into a decimal with scale 0.
constexpr int16_t kBcdPrecision = 18;

bool IsDecimal(int16_t t) { return t == kEvlDecimal || t == kEvlNumeric; }
bool IsDateTime(int16_t t) { return t == kEvlDate || t == kEvlTime || t == kEvlTimestamp; }

// A double result: a 32-bit integer when it is whole and fits, else a decimal
// through its text with five decimals.
int16_t StoreDouble(double v, EvlResult* result, const char* tag) {
    result->nullFlag = kEvlPresent;
    // 8 / 2 stays an integer; 7 / 2 = 3.5 is not whole, and 2147483647 + 1 does not fit, so both
    // become decimals. The range has to be tested before the cast, since casting a double that
    // does not fit an int32_t is undefined.
    if (v >= -2147483648.0 && v <= 2147483647.0 && v == std::trunc(v)) {
        result->type = kEvlLong;
        result->value.lng = static_cast<int32_t>(v);
        result->precision = result->scale = 4;
        return 0;
    }
    // The text is only a bridge between the two conversions; nothing of it is kept in the result.
    char* text = EvlWorkBuffer();
    if (int16_t rc = EVLCNVDBLTOSTR(v, kBcdPrecision, 4, text); rc != 0) {
        TrcWriteMessage(tag, "EvlCnvDblToStr failed %d", rc);
        return rc;
    }
    int16_t p = 0, s = 0;
    if (int16_t rc = EVLCNVSTRTOBCD(text, &result->value.bcd, &p, &s); rc != 0) {
        TrcWriteMessage(tag, "EvlCnvStrToBcd failed %d", rc);
        return rc;
    }
    result->type = kEvlDecimal;
    // Precision and scale are those found while reading the text, not the fixed 18 digits.
    result->precision = p;
    result->scale = s;
    return 0;
}

int16_t EvalData(int16_t op, int32_t a, int32_t b, EvlResult* result) {
    // The switch below takes a code in this range without a case of its own as power, so a new
    // operator placed inside the range needs its own case.
    if (op < kEvlOpAdd || op > kEvlOpPower) {
        TrcWriteMessage(kTagData, "Unknow op code %d", op);
        return kEvlErrTwoOperators;
    }
    // The remainder is taken on the integers themselves and its sign follows the left operand: -7
    // % 3 is -1. The other operators go through doubles.
    if (op == kEvlOpModulo) {
        if (b == 0) {
            TrcWriteMessage(kTagData, "Division by zero");
            return kEvlErrDivideByZero;
        }
        result->type = kEvlLong;
        result->value.lng = (b == -1) ? 0 : a % b;  // INT32_MIN % -1 traps
        result->precision = result->scale = 4;
        result->nullFlag = kEvlPresent;
        return 0;
    }
    // A double holds each 32-bit integer, and the sum or difference of two, exactly, so these
    // cannot wrap around as int32_t would. Products above 2 to the 53rd may lose their last
    // digits.
    double x = a, y = b, v = 0;
    switch (op) {
    case kEvlOpAdd:
        v = x + y;
        break;
    case kEvlOpSubtract:
        v = x - y;
        break;
    case kEvlOpMultiply:
        v = x * y;
        break;
    case kEvlOpDivide:
        if (y == 0.0) {
            TrcWriteMessage(kTagData, "Division by zero");
            return kEvlErrDivideByZero;
        }
        v = x / y;
        break;
    default:
        // The kind of result depends on the value: 2 ** 10 comes back as the integer 1024, 2 ** -1
        // as the decimal 0.5.
        v = std::pow(x, y);
        break;
    }
    return StoreDouble(v, result, kTagData);
}

// Computes on two decimals, each given with its own precision and scale. Type, precision and null
// flag are set up front and the scale last, after the operator's case has settled it; division and
// power also replace the precision.
int16_t PerformBcd(int16_t op, const EvlBcd& a, int16_t pa, int16_t sa, const EvlBcd& b, int16_t pb, int16_t sb,
                   EvlResult* result) {
    result->type = kEvlDecimal;
    result->precision = kBcdPrecision;
    result->nullFlag = kEvlPresent;
    int16_t scale = 0;
    switch (op) {
    case kEvlOpAdd:
    case kEvlOpSubtract: {
        // The larger scale keeps the decimals of both sides: 1.25 + 0.5 is computed with scale 2
        // and gives 1.75.
        scale = sa > sb ? sa : sb;
        bool add = op == kEvlOpAdd;
        int16_t rc = add ? EVLADDBCD(&a, pa, sa, &b, pb, sb, &result->value.bcd, kBcdPrecision, scale)
                         : EVLSUBBCD(&a, pa, sa, &b, pb, sb, &result->value.bcd, kBcdPrecision, scale);
        if (rc != 0) {
            TrcWriteMessage(kTagBcd, add ? "EvlAddBcd failed %d" : "EvlSubBcd failed %d", rc);
            return rc;
        }
        break;
    }
    case kEvlOpMultiply: {
        // The decimals of a product add up: 1.25 * 0.5 has scale 2 + 1 = 3 and gives 0.625. Scales
        // of 12 and 7 would need 19 and are refused below.
        scale = static_cast<int16_t>(sa + sb);
        // The product's scale is part of its 18 digits: more decimals than
        // that cannot be represented.
        if (scale > kBcdPrecision) {
            TrcWriteMessage(kTagBcd, "EvlMulBcd failed %d", kEvlErrBcdOverflow);
            return kEvlErrBcdOverflow;
        }
        // The multiplication is given no scales; the place of the decimal point is carried by
        // `scale` alone.
        if (int16_t rc = EvlMulBcd(&a, pa, &b, pb, &result->value.bcd, kBcdPrecision); rc != 0) {
            TrcWriteMessage(kTagBcd, "EvlMulBcd failed %d", rc);
            return rc;
        }
        break;
    }
    case kEvlOpDivide: {
        scale = static_cast<int16_t>(sa + sb);
        // Two whole numbers would otherwise ask for no decimals, and 1 / 3 would lose its
        // fraction.
        if (scale == 0) scale = 4;
        int16_t rp = 0;
        if (int16_t rc = EVLDIVBCD(&a, pa, sa, &b, pb, sb, &result->value.bcd, &rp, scale); rc != 0) {
            TrcWriteMessage(kTagBcd, "EvlDivBcd failed %d", rc);
            return rc;
        }
        // The division reports its own precision, which replaces the 18 set at the top.
        result->precision = rp;
        break;
    }
    case kEvlOpModulo:
        TrcWriteMessage(kTagBcd, "Mod not supported on BCD numbers");
        return kEvlErrUnsupported;
    case kEvlOpPower: {
        // Power is computed in doubles, which carry about 15 to 17 significant digits, so an
        // 18-digit operand may lose its last ones.
        double x = 0, y = 0;
        if (int16_t rc = EVLCNVBCDTODBL(&a, pa, sa, &x); rc != 0) {
            TrcWriteMessage(kTagBcd, "EvlCnvBcdToDbl failed %d", rc);
            return rc;
        }
        if (int16_t rc = EVLCNVBCDTODBL(&b, pb, sb, &y); rc != 0) {
            TrcWriteMessage(kTagBcd, "EvlCnvBcdToDbl failed %d", rc);
            return rc;
        }
        char* text = EvlWorkBuffer();
        if (int16_t rc = EVLCNVDBLTOSTR(std::pow(x, y), kBcdPrecision, 4, text); rc != 0) {
            TrcWriteMessage(kTagBcd, "EvlCnvDblToStr failed %d", rc);
            return rc;
        }
        int16_t p = 0, s = 0;
        if (int16_t rc = EVLCNVSTRTOBCD(text, &result->value.bcd, &p, &s); rc != 0) {
            TrcWriteMessage("EvlPerformBcd  :", "EvlCnvStrToBcd failed %d", rc);
            return rc;
        }
        // As in StoreDouble, precision and scale come from the text that was read back.
        result->precision = p;
        scale = s;
        break;
    }
    default:
        TrcWriteMessage(kTagBcd, "Unknwon operator %d", op);
        return kEvlErrUnsupported;
    }
    result->scale = scale;
    return 0;
}

int16_t DateToDays(const EvlDateStruct& d, double* days) {
    // The conversion takes day, month, year, the reverse of the field order in EvlDateStruct. All
    // three are integers, so a swapped pair would still compile.
    if (int16_t rc = EVLCNVDATETODBL(static_cast<int16_t>(d.day), static_cast<int16_t>(d.month), d.year, days);
        rc != 0) {
        TrcWriteMessage(kTagDateTime, "EvlCnvDateToDbl failed %d", rc);
        return rc;
    }
    return 0;
}

int16_t TimeToMillis(const EvlTimeStruct& t, double* ms) {
    // The fraction is 0 because the time structure holds nothing finer than seconds.
    if (int16_t rc = EVLCNVTIMETODBL(static_cast<int16_t>(t.hour), static_cast<int16_t>(t.minute),
                                     static_cast<int16_t>(t.second), 0, ms);
        rc != 0) {
        TrcWriteMessage(kTagDateTime, "EvlCnvTimeToDbl failed %d", rc);
        return rc;
    }
    return 0;
}

int16_t StoreDate(double days, EvlResult* result) {
    // Moving a date back too far ends here, before the conversion is tried.
    if (days < 0) {
        TrcWriteMessage(kTagDateTime, "date result resulted in -ve value");
        return kEvlErrInvalidDate;
    }
    int16_t d = 0, m = 0, y = 0;
    int16_t rc = EVLCNVDBLTODATE(days, &d, &m, &y);
    // No date holds that day count: an invalid date, as below day 1.
    if ((rc == 0 && m == 0) || rc == kEvlErrBcdOverflow) rc = kEvlErrInvalidDate;
    if (rc != 0) {
        TrcWriteMessage(kTagDateTime, "EvlCnvDblToDate failed %d", rc);
        return rc;
    }
    // The result is written only after the conversion succeeded, so a refused day count leaves its
    // type and value alone.
    result->type = kEvlDate;
    result->value.date = EvlDateStruct{y, static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
    result->precision = result->scale = 6;
    return 0;
}

// A time of day wraps at midnight: 23:00:00 and two hours give 01:00:00.
int16_t StoreTime(double ms, EvlResult* result) {
    // Wrapping works forward only: 01:00:00 minus two hours is an error, not 23:00:00. The test
    // must come before fmod, which keeps the sign of its first argument.
    if (ms < 0) {
        TrcWriteMessage(kTagDateTime, "date result resulted in -ve value");
        return kEvlErrInvalidTime;
    }
    // 23:00:00 is 82800000 ms and two hours are 7200000; the sum 90000000 less a day of 86400000
    // leaves 3600000, which is 01:00:00.
    ms = std::fmod(ms, kEvlMillisPerDay);
    int16_t h = 0, m = 0, s = 0;
    // The fraction is received but not stored, so adding 500 ms to 10:00:00 gives 10:00:00 again.
    uint32_t fraction = 0;
    if (int16_t rc = EVLCNVDBLTOTIME(ms, &h, &m, &s, &fraction); rc != 0) {
        TrcWriteMessage(kTagDateTime, "EvlCnvDblToTime failed %d", rc);
        return rc;
    }
    result->type = kEvlTime;
    result->value.time = EvlTimeStruct{static_cast<uint16_t>(h), static_cast<uint16_t>(m), static_cast<uint16_t>(s)};
    result->precision = result->scale = 6;
    return 0;
}

// Handles pairs with a date or time on at least one side. The checks narrow the cases step by
// step: types first, then the operator, then mixed pairs, so the branches below need only tell two
// dates, date and integer, two times, and time and integer apart.
int16_t DateTime(int16_t op, const EvlResult& l, const EvlResult& r, EvlResult* result) {
    auto incompatible = [](int16_t t) { return t == kEvlChar || t == kEvlLogical || IsDecimal(t); };
    if (incompatible(l.type) || incompatible(r.type)) {
        TrcWriteMessage(kTagDateTime, "Date/Time operation on incompatible types");
        return kEvlErrUnsupported;
    }
    result->nullFlag = kEvlPresent;
    if (op != kEvlOpAdd && op != kEvlOpSubtract) {
        TrcWriteMessage(kTagDateTime, "Invalid op %d on date/time", op);
        return kEvlErrTwoOperators;
    }
    bool add = op == kEvlOpAdd;
    // No message is written at this point; the caller's WithTrace still records the code.
    if (l.type == kEvlTimestamp || r.type == kEvlTimestamp) return kEvlErrUnsupported;
    if ((l.type == kEvlDate && r.type == kEvlTime) || (l.type == kEvlTime && r.type == kEvlDate)) {
        TrcWriteMessage(kTagDateTime, "Date (op) Time not allowed");
        return kEvlErrUnsupported;
    }
    double a = 0, b = 0;
    if (l.type == kEvlDate && r.type == kEvlDate) {
        // The difference is a signed count of days: 1 March 1992 minus 28 February 1992 is 2, and
        // the reverse is -2.
        if (!add) {
            if (int16_t rc = DateToDays(l.value.date, &a); rc != 0) return rc;
            if (int16_t rc = DateToDays(r.value.date, &b); rc != 0) return rc;
            result->type = kEvlLong;
            result->value.lng = static_cast<int32_t>(a - b);
            result->precision = result->scale = 4;
            return 0;
        }
        // Adding two dates has no meaning and is reported as an operator error.
        return kEvlErrTwoOperators;
    }
    if (l.type == kEvlDate || r.type == kEvlDate) {
        // The other operand is an integer: the date moves by that many days,
        // whichever side it stands on.
        const EvlResult& date = l.type == kEvlDate ? l : r;
        const EvlResult& n = l.type == kEvlDate ? r : l;
        if (n.type != kEvlLong) {
            TrcWriteMessage(kTagDateTime, "Invalid type %d", r.type);
            return kEvlErrUnsupported;
        }
        if (int16_t rc = DateToDays(date.value.date, &a); rc != 0) return rc;
        // The integer may be negative; adding -1 is the same as subtracting 1. StoreDate refuses a
        // result that is no date.
        return StoreDate(add ? a + n.value.lng : a - n.value.lng, result);
    }
    // Unlike two dates, two times give a time and not a number, for the difference as well. A
    // later time subtracted from an earlier one is refused by StoreTime.
    if (l.type == kEvlTime && r.type == kEvlTime) {
        if (int16_t rc = TimeToMillis(l.value.time, &a); rc != 0) return rc;
        if (int16_t rc = TimeToMillis(r.value.time, &b); rc != 0) return rc;
        return StoreTime(add ? a + b : a - b, result);
    }
    if (l.type == kEvlTime || r.type == kEvlTime) {
        const EvlResult& time = l.type == kEvlTime ? l : r;
        const EvlResult& n = l.type == kEvlTime ? r : l;
        if (n.type != kEvlLong) {
            TrcWriteMessage(kTagDateTime, "Invalid datatype %d", r.type);
            return kEvlErrUnsupported;
        }
        if (int16_t rc = TimeToMillis(time.value.time, &a); rc != 0) return rc;
        // The integer counts milliseconds here, where for a date it counts days: a time moves one
        // minute with 60000.
        return StoreTime(add ? a + n.value.lng : a - n.value.lng, result);
    }
    TrcWriteMessage(kTagDateTime, "Invalid type %d", r.type);
    return kEvlErrUnsupported;
}

int16_t Refuse(const char* text) {
    // The text goes through "%s", so a percent sign in it would not be taken as a format.
    TrcWriteMessage(kTagOp, "%s", text);
    return kEvlErrUnsupported;
}

int16_t UnknownType(int16_t type) {
    TrcWriteMessage(kTagOp, "Unknown type %d", type);
    return kEvlErrUnsupported;
}

int16_t LongToBcd(int32_t v, EvlBcd* out) {
    if (int16_t rc = EVLCNVLONGTOBCD(v, out, kBcdPrecision); rc != 0) {
        TrcWriteMessage(kTagOp, "EvlCnvLongToBcd failed %d", rc);
        return rc;
    }
    return 0;
}

// Adds the dispatcher's own trace line to the one a worker may have written and returns the code
// unchanged. `text` is used as the format and must hold one %d for the code.
int16_t WithTrace(int16_t rc, const char* text) {
    if (rc != 0) TrcWriteMessage(kTagOp, text, rc);
    return rc;
}

}  // namespace

// Both operands and the result must be valid pointers. Type pairs are handled in blocks by left
// type, and each block ends with a return, so the last line is reached only for an unknown left
// type.
int16_t EvlIntArithOpEval(const EvlResult* left, const EvlResult* right, int16_t op, EvlResult* result) {
    const EvlResult& l = *left;
    const EvlResult& r = *right;
    int16_t lt = l.type, rt = r.type;
    bool rightKnown = rt >= kEvlFirstType && rt <= kEvlLastType;
    if (lt == kEvlChar) return Refuse("Arith not supported on strings");
    if (lt == kEvlLogical) return Refuse("Arith not supported on LOGICAL fld");
    if (lt == kEvlLong) {
        // Text is accepted only to the right of an integer, where it is read as an integer: 5 +
        // "3" is 8, while "3" + 5 was refused above.
        if (rt == kEvlChar) {
            int32_t n = 0;
            EVLCNVTOLNG(kEvlChar, r.precision, r.scale, &r.value, &n);
            return WithTrace(EvalData(op, l.value.lng, n, result), "EvlEvalData failed %d");
        }
        if (rt == kEvlLong) return WithTrace(EvalData(op, l.value.lng, r.value.lng, result), "EvlEvalData failed %d");
        if (IsDecimal(rt)) {
            EvlBcd a{};
            // The integer becomes a decimal with no decimals, so the scale of the result comes
            // from the other operand.
            if (int16_t rc = LongToBcd(l.value.lng, &a); rc != 0) return rc;
            return WithTrace(PerformBcd(op, a, kBcdPrecision, 0, r.value.bcd, r.precision, r.scale, result),
                             "EvlPeformBcd failed %d");
        }
        if (rt == kEvlLogical) return Refuse("Arith not supported on LOGICAL fld");
        // An integer may stand before a date or time, since DateTime finds the date or time on
        // either side.
        if (IsDateTime(rt)) return WithTrace(DateTime(op, l, r, result), "EvlDateTime failed %d");
        return UnknownType(rt);
    }
    if (IsDecimal(lt)) {
        if (rt == kEvlChar) return Refuse("Arith not supported on strings");
        if (rt == kEvlLong) {
            EvlBcd b{};
            // Mirrors the integer-first case above; the operands keep their order, which matters
            // for -, / and **.
            if (int16_t rc = LongToBcd(r.value.lng, &b); rc != 0) return rc;
            return WithTrace(PerformBcd(op, l.value.bcd, l.precision, l.scale, b, kBcdPrecision, 0, result),
                             "EvlPerformBcd failed %d");
        }
        if (IsDecimal(rt))
            return WithTrace(
                PerformBcd(op, l.value.bcd, l.precision, l.scale, r.value.bcd, r.precision, r.scale, result),
                "EvlPerformBcd failed %d");
        if (rt == kEvlLogical) return Refuse("Arith not supported on LOGICAL fld");
        if (IsDateTime(rt)) return Refuse("Unsupported types");
        return UnknownType(rt);
    }
    if (IsDateTime(lt)) {
        // DateTime would refuse these three types as well; testing them here gives each its own
        // message.
        if (rt == kEvlChar) return Refuse("Date/Time/Timestamp op on chartype not allowed");
        if (IsDecimal(rt)) return Refuse("Date/Time/Timestamp op on decimal not allowed");
        if (rt == kEvlLogical) return Refuse("Date/Time/Timestamp op on logical not allowed");
        // The known types still left for the right side, integers, dates, times and timestamps,
        // are sorted out by DateTime.
        if (rightKnown) return WithTrace(DateTime(op, l, r, result), "EvlDateTime failed %d");
        return UnknownType(rt);
    }
    return UnknownType(lt);
}
