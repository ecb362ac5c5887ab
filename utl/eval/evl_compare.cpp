// Ordering of two typed values (EVLCOMPARE) for the relational operators and
// for callers of the library. The first value's type decides: the second is
// converted to that type (text through the host's date callback, numbers
// through the decimal and day-count conversions) and the two are compared
// field by field, digit by digit or character by character.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "evl_internal.h"
#include "kv/text_compare.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

namespace {

// Both tags only label trace lines, the first mostly for failed conversions, the second mostly for
// operands refused by type. Neither affects a result.
constexpr const char* kTagCompare = "EvlCompare :";
constexpr const char* kTagCompVal = "EvlCompVal :";

// How much of a text the conversions read: a date or time through the host,
// a timestamp through the host, an integer, a decimal.
constexpr size_t kDateTextMax = 30;
constexpr size_t kTimestampTextMax = 100;
constexpr size_t kLongTextMax = 100;
constexpr size_t kDecimalTextMax = 300;

// A decimal made from a day count or a millisecond count.
constexpr int16_t kDblPrecision = 18;
constexpr int16_t kDblScale = 4;

// Reduces a difference to -1, 0 or 1. Callers subtract in 64 bits, so 2147483647 - (-1) =
// 2147483648 keeps its sign where a 32-bit difference would overflow.
int Sign(long long d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }
// Both type codes keep their digits in value.bcd and are handled alike throughout, so a case for
// one needs the other as well.
bool IsDecimal(int16_t t) { return t == kEvlDecimal || t == kEvlNumeric; }

// The characters of a character value: its text up to its length (the scale
// field), never beyond the text's end.
size_t TextLength(const EvlResult& r) {
    // A null text and a zero or negative length all count as empty. The sign test must come before
    // the cast below, since a negative scale would become a huge size_t.
    if (!r.value.text || r.scale <= 0) return 0;
    // The shorter of the two limits wins: "AB" with length 5 gives 2, "ABCDE" with length 3 gives
    // 3.
    return strnlen(r.value.text, static_cast<size_t>(r.scale));
}
// Replaces a null text by an empty one, so that memcpy and the compare loops get a valid pointer
// even when the length is 0.
const char* Text(const EvlResult& r) { return r.value.text ? r.value.text : ""; }

// At most `max` characters of a character value, NUL-terminated in `out`.
const char* BoundedText(const EvlResult& r, size_t max, char* out) {
    // The caller's buffer needs max + 1 bytes, the last one for the NUL. Longer text is cut
    // without any error, so a conversion sees only its first `max` characters.
    size_t n = TextLength(r);
    if (n > max) n = max;
    std::memcpy(out, Text(r), n);
    out[n] = '\0';
    return out;
}

// Fields compared in order: the first that differs decides.
int16_t CompareFields(const long long* a, const long long* b, int count) {
    // Needs the most significant field first. For 2024-01-31 against 2024-02-01 the years tie, the
    // months give 1 - 2, and the result is -1 without the days being looked at.
    for (int i = 0; i < count; ++i)
        if (int s = Sign(a[i] - b[i]); s != 0) return static_cast<int16_t>(s);
    return 0;
}

// Texts compare by byte (or without the case of A to Z); when one is longer,
// it is greater only if its remaining characters hold something other than
// blanks and NULs.
int16_t CompareText(const char* a, size_t la, const char* b, size_t lb) {
    // Only the common length is compared here; the tail is judged after the loop. "AB" against "AB
    // " gives 0, because the rest is blank, while "AB" against "ABC" gives -1, because the longer
    // second text still holds a "C".
    size_t n = la < lb ? la : lb;
    bool nocase = EvlIgnoreCase();
    for (size_t i = 0; i < n; ++i) {
        // The cast to unsigned char makes bytes from 0x80 up sort after the ASCII characters,
        // whether or not plain char is signed on the platform.
        unsigned char x = static_cast<unsigned char>(nocase ? kv::FoldCase(a[i]) : a[i]);
        unsigned char y = static_cast<unsigned char>(nocase ? kv::FoldCase(b[i]) : b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When the lengths are equal, `longer` equals n, so the tail loop does not run and the texts
    // are equal.
    const char* rest = la > lb ? a : b;
    size_t longer = la > lb ? la : lb;
    for (size_t i = n; i < longer; ++i)
        if (rest[i] != ' ' && rest[i] != '\0') return la > lb ? 1 : -1;
    return 0;
}

// Shared default branch of the Compare functions: traces the type code of the second value and
// yields the error that they return.
int16_t UnknownOperand(int16_t type) {
    TrcWriteMessage(kTagCompVal, "Unknown operand CType %d", type);
    return kEvlErrUnsupported;
}

// Gives the error as its result, so that a case can trace and leave in one return statement. The
// text goes through "%s", so a percent sign in it would not be taken as a format.
int16_t Refuse(const char* tag, const char* text) {
    TrcWriteMessage(tag, "%s", text);
    return kEvlErrUnsupported;
}

// Text through the host's date callback (slot 5) into a structure of `type`.
int16_t HostDate(const EvlResult& r, int16_t type, size_t max, void* out) {
    // The buffer is sized for the longest limit in use, the timestamp's. A caller passing a larger
    // `max` would make BoundedText write past its end.
    char text[kTimestampTextMax + 1];
    int16_t rc = EvlusrCnvCharToDT(type, BoundedText(r, max, text), out);
    if (rc != 0) TrcWriteMessage(kTagCompare, "EvlUsrCnvCharToDt failed %d", rc);
    return rc;
}

// Turns a date into the day count that stands for it wherever a date meets a long, a logical or a
// decimal. On failure the code is traced here, so callers just pass it on.
int16_t DayCount(const EvlDateStruct& d, double* out) {
    int16_t rc = EVLCNVDATETODBL(static_cast<int16_t>(d.day), static_cast<int16_t>(d.month), d.year, out);
    if (rc != 0) TrcWriteMessage(kTagCompare, "EvlCnvDateToDbl failed %d", rc);
    return rc;
}

// Counterpart of DayCount for times, in milliseconds. The fourth argument, the fraction, is 0
// because EvlTimeStruct has no such field.
int16_t Millis(const EvlTimeStruct& t, double* out) {
    int16_t rc = EVLCNVTIMETODBL(static_cast<int16_t>(t.hour), static_cast<int16_t>(t.minute),
                                 static_cast<int16_t>(t.second), 0, out);
    if (rc != 0) TrcWriteMessage(kTagCompare, "EvlCnvTimeToDbl failed %d", rc);
    return rc;
}

// Precision and scale must be those stored with the same value, since the digits cannot be read
// correctly without them.
int16_t DecimalToDouble(const EvlResult& r, double* out) {
    int16_t rc = EVLCNVBCDTODBL(&r.value.bcd, r.precision, r.scale, out);
    if (rc != 0) TrcWriteMessage(kTagCompare, "EvlCnvBcdToDbl failed %d", rc);
    return rc;
}

// Used where the comparison itself is made on 32-bit integers, by CompareLong and CompareLogical;
// the date and time comparisons take DecimalToDouble.
int16_t DecimalToLong(const EvlResult& r, int32_t* out) {
    int16_t rc = EVLCNVBCDTOLONG(&r.value.bcd, r.precision, r.scale, out);
    if (rc != 0) TrcWriteMessage(kTagCompare, "EvlCnvBcdToLong failed %d", rc);
    return rc;
}

// Drops the time of day. A date compared with a timestamp of the same day is therefore equal,
// whatever the hour.
EvlDateStruct DatePart(const EvlTimestampStruct& ts) { return EvlDateStruct{ts.year, ts.month, ts.day}; }

// ---------------------------------------------------------------- first value a date
int16_t CompareDate(const EvlDateStruct& a, const EvlResult& b, int16_t* order) {
    // Each accepted type is first turned into a date in y, so that one field comparison at the end
    // serves them all. Any failure returns before *order is written.
    EvlDateStruct y{};
    switch (b.type) {
    case kEvlDate:
        y = b.value.date;
        break;
    case kEvlTimestamp:
        y = DatePart(b.value.timestamp);
        break;
    case kEvlChar:
        if (int16_t rc = HostDate(b, kEvlDate, kDateTextMax, &y); rc != 0) return rc;
        break;
    case kEvlLong:
    case kEvlDecimal:
    case kEvlNumeric: {
        // A long is taken as a day count directly. For a decimal this first value is replaced by
        // the converted one on the next lines.
        double days = b.value.lng;
        if (IsDecimal(b.type))
            if (int16_t rc = DecimalToDouble(b, &days); rc != 0) return rc;
        // The conversion hands back day, month, year, whereas EvlDateStruct is filled year first;
        // the order is turned round when y is built.
        int16_t d = 0, m = 0, yr = 0;
        if (int16_t rc = EVLCNVDBLTODATE(days, &d, &m, &yr); rc != 0) {
            TrcWriteMessage(kTagCompare, "EvlCnvDblToDate failed %d", rc);
            return rc;
        }
        y = EvlDateStruct{yr, static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
        break;
    }
    case kEvlLogical:
        return Refuse(kTagCompare, "Illegal Date & Logical comparison");
    case kEvlTime:
        return Refuse(kTagCompVal, "Time cannot be converted to date");
    default:
        return UnknownOperand(b.type);
    }
    // Year, month, day, in order of weight as CompareFields requires. The 64-bit type lets the
    // signed year and unsigned month and day be subtracted without wrapping.
    const long long x[3] = {a.year, a.month, a.day};
    const long long z[3] = {y.year, y.month, y.day};
    *order = CompareFields(x, z, 3);
    return 0;
}

// ---------------------------------------------------------------- first value a time
int16_t CompareTime(const EvlTimeStruct& a, const EvlResult& b, int16_t* order) {
    // Follows the same plan as CompareDate, with y as the second value's time of day.
    EvlTimeStruct y{};
    switch (b.type) {
    case kEvlTime:
        y = b.value.time;
        break;
    case kEvlTimestamp:
        // The date and the fraction are both left out, so a time of 10:00:05 equals any timestamp
        // at 10:00:05, on whatever day.
        y = EvlTimeStruct{b.value.timestamp.hour, b.value.timestamp.minute, b.value.timestamp.second};
        break;
    case kEvlChar:
        if (int16_t rc = HostDate(b, kEvlTime, kDateTextMax, &y); rc != 0) return rc;
        break;
    case kEvlLong:
    case kEvlDecimal:
    case kEvlNumeric: {
        // A number is read as a count of milliseconds, where CompareDate reads one as a count of
        // days.
        double ms = b.value.lng;
        if (IsDecimal(b.type))
            if (int16_t rc = DecimalToDouble(b, &ms); rc != 0) return rc;
        int16_t h = 0, m = 0, s = 0;
        // Only received because the conversion has an output for it. It is not used: the
        // comparison stops at whole seconds.
        uint32_t fraction = 0;
        if (int16_t rc = EVLCNVDBLTOTIME(ms, &h, &m, &s, &fraction); rc != 0) {
            TrcWriteMessage(kTagCompare, "EvlCnvDblToTime failed %d", rc);
            return rc;
        }
        y = EvlTimeStruct{static_cast<uint16_t>(h), static_cast<uint16_t>(m), static_cast<uint16_t>(s)};
        break;
    }
    case kEvlDate:
        return Refuse(kTagCompVal, "Date cannot be converted to time");
    case kEvlLogical:
        return Refuse(kTagCompare, "Illegal time & logical comparison");
    default:
        return UnknownOperand(b.type);
    }
    const long long x[3] = {a.hour, a.minute, a.second};
    const long long z[3] = {y.hour, y.minute, y.second};
    *order = CompareFields(x, z, 3);
    return 0;
}

// ---------------------------------------------------------------- first value a timestamp
int16_t CompareTimestamp(const EvlTimestampStruct& a, const EvlResult& b, int16_t* order) {
    // Here the second value is widened to a full timestamp, whereas CompareDate and CompareTime
    // narrow a timestamp to their own fields. Swapping the operands can therefore change more than
    // the sign.
    EvlTimestampStruct y{};
    switch (b.type) {
    case kEvlTimestamp:
        y = b.value.timestamp;
        break;
    case kEvlDate:
        // A date stands for its midnight. A timestamp of 14:00 on the same day is greater and
        // gives 1, while CompareDate, with the operands the other way round, gives 0.
        y = EvlTimestampStruct{b.value.date.year, b.value.date.month, b.value.date.day, 0, 0, 0, 0};
        break;
    case kEvlTime:
        // A time gets year, month and day 0, so any timestamp with a year above 0 is greater than
        // it, whatever the two times of day are.
        y = EvlTimestampStruct{0, 0, 0, b.value.time.hour, b.value.time.minute, b.value.time.second, 0};
        break;
    case kEvlChar:
        if (int16_t rc = HostDate(b, kEvlTimestamp, kTimestampTextMax, &y); rc != 0) return rc;
        break;
    case kEvlLong:
    case kEvlDecimal:
    case kEvlNumeric:
    case kEvlLogical:
        // Unlike CompareDate and CompareTime, no number is accepted here, whether as days or as
        // milliseconds.
        return Refuse(kTagCompVal, "Int/Decimal/Logical cannot be converted to timestamp");
    default:
        return UnknownOperand(b.type);
    }
    const long long x[7] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.fraction};
    const long long z[7] = {y.year, y.month, y.day, y.hour, y.minute, y.second, y.fraction};
    *order = CompareFields(x, z, 7);
    return 0;
}

// ---------------------------------------------------------------- first value a text
int16_t CompareChar(const EvlResult& a, const EvlResult& b, int16_t* order) {
    // Holds the text made from a value that is not text. `text` points here from the start, and
    // only the character case redirects it.
    char work[kEvlWorkBufferSize];
    const char* text = work;
    size_t length = 0;
    work[0] = '\0';
    switch (b.type) {
    case kEvlChar:
        // Text is compared where it lies, without a copy, so its length is not limited by the size
        // of the work buffer.
        text = Text(b);
        length = TextLength(b);
        break;
    case kEvlDate:
    case kEvlTime:
    case kEvlTimestamp: {
        // The conversion may widen a two-digit year in place: work on a copy.
        EvlValue copy = b.value;
        if (int16_t rc = EVLCNVDTTOCHAR(b.type, &copy, work); rc != 0) {
            TrcWriteMessage(kTagCompare, "EvlCnvDTToChar failed %d", rc);
            return rc;
        }
        length = std::strlen(work);
        break;
    }
    case kEvlLong:
        // The comparison stays one of characters, not of numbers: text "9" against the long 10
        // compares "9" with "1" and gives 1.
        std::snprintf(work, sizeof work, "%ld", static_cast<long>(b.value.lng));
        length = std::strlen(work);
        break;
    case kEvlDecimal:
    case kEvlNumeric:
        // Checked before the conversion writes into `work`: precision must lie in 0 to
        // kEvlBcdMaxDigits and scale in 0 to precision. A value with precision 5 and scale 7, for
        // instance, is refused with kEvlErrMissing.
        if (b.precision < 0 || b.precision > kEvlBcdMaxDigits || b.scale < 0 || b.scale > b.precision) {
            TrcWriteMessage(kTagCompare, "EvlCnvBcdToStr failed %d", kEvlErrMissing);
            return kEvlErrMissing;
        }
        if (int16_t rc = EVLCNVBCDTOSTR(&b.value.bcd, work, b.precision, b.scale); rc != 0) {
            TrcWriteMessage(kTagCompare, "EvlCnvBcdToStr failed %d", rc);
            return rc;
        }
        length = std::strlen(work);
        break;
    case kEvlLogical:
        // The spelling matters unless EvlIgnoreCase is on: text "TRUE" against a true logical
        // differs at "R" and "r" and gives -1; without regard to case it gives 0.
        std::strcpy(work, b.value.logical == 1 ? "True" : "False");
        length = std::strlen(work);
        break;
    default:
        return UnknownOperand(b.type);
    }
    *order = CompareText(Text(a), TextLength(a), text, length);
    return 0;
}

// ---------------------------------------------------------------- first value a long
int16_t CompareLong(int32_t a, const EvlResult& b, int16_t* order) {
    // The second value is brought to 32 bits in y. Day and millisecond counts that do not fit are
    // an error, not a wrapped number that would order wrongly.
    int32_t y = 0;
    switch (b.type) {
    case kEvlLong:
        y = b.value.lng;
        break;
    case kEvlDate:
    case kEvlTimestamp: {
        // A timestamp counts by the day count of its date, as a date does.
        double days = 0;
        EvlDateStruct d = b.type == kEvlDate ? b.value.date : DatePart(b.value.timestamp);
        if (int16_t rc = DayCount(d, &days); rc != 0) return rc;
        if (!EvlWholeToInt32(days, &y)) return kEvlErrBcdOverflow;
        break;
    }
    case kEvlTime: {
        double ms = 0;
        if (int16_t rc = Millis(b.value.time, &ms); rc != 0) return rc;
        // An hour above 596 gives more milliseconds than 32 bits hold.
        if (!EvlWholeToInt32(ms, &y)) return kEvlErrBcdOverflow;
        break;
    }
    case kEvlChar: {
        char text[kLongTextMax + 1];
        // Reading stops at the first character that is not a digit, so "12.7" counts as 12 and a
        // text without a leading number as 0, with no error.
        y = EvlReadLong(BoundedText(b, kLongTextMax, text));
        break;
    }
    case kEvlLogical:
        y = b.value.logical == 1 ? 1 : 0;
        break;
    case kEvlDecimal:
    case kEvlNumeric:
        if (int16_t rc = DecimalToLong(b, &y); rc != 0) return rc;
        break;
    default:
        return UnknownOperand(b.type);
    }
    *order = static_cast<int16_t>(Sign(static_cast<long long>(a) - y));
    return 0;
}

// ---------------------------------------------------------------- first value a logical
int16_t CompareLogical(int16_t a, const EvlResult& b, int16_t* order) {
    // The second value is reduced to true or false, and the result only tells whether it matches
    // the first: 0 for a match, 1 otherwise.
    bool truth = false;
    switch (b.type) {
    case kEvlDate: {
        double days = 0;
        if (int16_t rc = DayCount(b.value.date, &days); rc != 0) return rc;
        truth = days != 0;
        break;
    }
    case kEvlTime: {
        double ms = 0;
        if (int16_t rc = Millis(b.value.time, &ms); rc != 0) return rc;
        truth = ms != 0;
        break;
    }
    case kEvlChar:
        // The length field alone decides, not the characters: the text "0" with length 1 is true.
        truth = b.scale != 0;
        break;
    case kEvlLong:
        truth = b.value.lng != 0;
        break;
    case kEvlLogical:
        truth = b.value.logical != 0;
        break;
    case kEvlDecimal:
    case kEvlNumeric: {
        int32_t v = 0;
        if (int16_t rc = DecimalToLong(b, &v); rc != 0) return rc;
        truth = v != 0;
        break;
    }
    case kEvlTimestamp:
        // No conversion is made for a timestamp, so this case cannot fail.
        truth = true;
        break;
    default:
        return UnknownOperand(b.type);
    }
    // Unequal truth values order as "greater": a logical comparison never gives -1.
    *order = truth == (a != 0) ? 0 : 1;
    return 0;
}

// ---------------------------------------------------------------- first value a decimal
int16_t NumberToBcd(double value, EvlBcd* out, int16_t* precision, int16_t* scale) {
    // Goes from double to text and from text to digits. The precision and scale handed back are
    // those found by the second step, and the caller must use them with the digits.
    char work[kEvlWorkBufferSize];
    if (int16_t rc = EVLCNVDBLTOSTR(value, kDblPrecision, kDblScale, work); rc != 0) {
        TrcWriteMessage(kTagCompare, "EvlCnvDblToStr failed %d", rc);
        return rc;
    }
    if (int16_t rc = EVLCNVSTRTOBCD(work, out, precision, scale); rc != 0) {
        TrcWriteMessage(kTagCompare, "EvlCnvStrToBcd failed %d", rc);
        return rc;
    }
    return 0;
}

// Serves text operands and the "1" or "0" that stands for a logical. Precision and scale come back
// with the digits, as in NumberToBcd.
int16_t TextToBcd(const char* text, EvlBcd* out, int16_t* precision, int16_t* scale) {
    int16_t rc = EVLCNVSTRTOBCD(text, out, precision, scale);
    if (rc != 0) TrcWriteMessage(kTagCompare, "EvlCnvStrToBcd failed %d", rc);
    return rc;
}

int16_t CompareDecimal(const EvlResult& a, const EvlResult& b, int16_t* order) {
    EvlBcd y{};
    // Right as they stand only for a decimal second value. The other accepted types must replace
    // both: for a text, b.scale is its length and not a number of decimals.
    int16_t py = b.precision, sy = b.scale;
    switch (b.type) {
    case kEvlDecimal:
    case kEvlNumeric:
        y = b.value.bcd;
        break;
    case kEvlDate:
    case kEvlTime: {
        double v = 0;
        int16_t rc = b.type == kEvlDate ? DayCount(b.value.date, &v) : Millis(b.value.time, &v);
        if (rc != 0) return rc;
        if (int16_t crc = NumberToBcd(v, &y, &py, &sy); crc != 0) return crc;
        break;
    }
    case kEvlChar: {
        char text[kDecimalTextMax + 1];
        if (int16_t rc = TextToBcd(BoundedText(b, kDecimalTextMax, text), &y, &py, &sy); rc != 0) return rc;
        break;
    }
    case kEvlLong:
        // A long brings no precision of its own, so it is packed at the precision of the first
        // value, with no decimals.
        py = a.precision;
        sy = 0;
        if (int16_t rc = EVLCNVLONGTOBCD(b.value.lng, &y, py); rc != 0) {
            TrcWriteMessage(kTagCompare, "EvlCnvLongToBcd failed %d", rc);
            return rc;
        }
        break;
    case kEvlLogical:
        if (int16_t rc = TextToBcd(b.value.logical == 1 ? "1" : "0", &y, &py, &sy); rc != 0) return rc;
        break;
    case kEvlTimestamp:
        // Refused without a trace line, unlike the other refusals.
        return kEvlErrUnsupported;
    default:
        return UnknownOperand(b.type);
    }
    // ExCmpBcd gets each side with its own precision and scale, so the two need not be aligned
    // beforehand. Its answer stays in c until the call has succeeded.
    int16_t c = 0;
    if (int16_t rc = ExCmpBcd(&a.value.bcd, a.precision, a.scale, &y, py, sy, &c); rc != 0) {
        TrcWriteMessage(kTagCompVal, "EvlCmpBcd failed %d", rc);
        return rc;
    }
    *order = c;
    return 0;
}

}  // namespace

// After any failure with a valid `order`, *order is 0, which also means equal, so a caller must
// test the return code before using it. `order` is checked first because it is written before the
// other two pointers are tested.
int16_t EVLCOMPARE(const EvlResult* first, const EvlResult* second, int16_t* order) {
    if (!order) return kEvlErrMissing;
    *order = 0;
    if (!first || !second) return kEvlErrMissing;
    // Work on copies: no conversion may touch the caller's values, and the
    // order is written only once the comparison has succeeded.
    const EvlResult a = *first;
    const EvlResult b = *second;
    int16_t result = 0;
    int16_t rc = 0;
    // Only the first value's type is looked at here; each Compare function then chooses by the
    // second's. A new type needs a case here and one in each of them.
    switch (a.type) {
    case kEvlDate:
        rc = CompareDate(a.value.date, b, &result);
        break;
    case kEvlChar:
        rc = CompareChar(a, b, &result);
        break;
    case kEvlLong:
        rc = CompareLong(a.value.lng, b, &result);
        break;
    case kEvlDecimal:
    case kEvlNumeric:
        rc = CompareDecimal(a, b, &result);
        break;
    case kEvlLogical:
        rc = CompareLogical(a.value.logical, b, &result);
        break;
    case kEvlTime:
        rc = CompareTime(a.value.time, b, &result);
        break;
    case kEvlTimestamp:
        rc = CompareTimestamp(a.value.timestamp, b, &result);
        break;
    default:
        TrcWriteMessage(kTagCompare, "Unknown type to compare %d", a.type);
        return kEvlErrUnsupported;
    }
    // The failing function has already settled the code, so it is passed on unchanged and *order
    // keeps its 0.
    if (rc != 0) return rc;
    *order = result;
    return 0;
}
