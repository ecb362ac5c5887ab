// Ordering of two typed values for the relational operators. This covers
// values of the same kind (texts, integers, decimals, logicals, dates, times,
// timestamps) and integers against decimals; the conversions between the
// other kinds are refused with 21004.
#include <cstring>

#include "evl_internal.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

namespace {

constexpr const char* kTagCompare = "EvlCompare :";
constexpr const char* kTagCompVal = "EvlCompVal :";

int Sign(long long d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDecimal(int16_t t) { return t == kEvlDecimal || t == kEvlNumeric; }

// Texts compare by byte (or without case), trailing blanks and NULs not counting.
int CompareText(const char* a, size_t la, const char* b, size_t lb) {
    size_t n = la < lb ? la : lb;
    bool nocase = EvlIgnoreCase();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(nocase ? Upper(a[i]) : a[i]);
        unsigned char y = static_cast<unsigned char>(nocase ? Upper(b[i]) : b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    const char* rest = la > lb ? a : b;
    for (size_t i = n; i < (la > lb ? la : lb); ++i)
        if (rest[i] != ' ' && rest[i] != '\0') return la > lb ? 1 : -1;
    return 0;
}

int16_t Unsupported(int16_t type) {
    TrcWriteMessage(kTagCompVal, "Unknown operand CType %d", type);
    return kEvlErrUnsupported;
}

}  // namespace

int16_t EVLCOMPARE(const EvlResult* first, const EvlResult* second, int16_t* order) {
    if (!order) return kEvlErrMissing;
    *order = 0;
    if (!first || !second) return kEvlErrMissing;
    const EvlResult& a = *first;
    const EvlResult& b = *second;
    if (a.type < kEvlFirstType || a.type > kEvlLastType) {
        TrcWriteMessage(kTagCompare, "Unknown type to compare %d", a.type);
        return kEvlErrUnsupported;
    }
    if (b.type < kEvlFirstType || b.type > kEvlLastType) return Unsupported(b.type);
    switch (a.type) {
    case kEvlChar: {
        if (b.type != kEvlChar) return Unsupported(b.type);
        const char* x = a.value.text ? a.value.text : "";
        const char* y = b.value.text ? b.value.text : "";
        *order = static_cast<int16_t>(CompareText(x, strnlen(x, static_cast<size_t>(a.scale < 0 ? 0 : a.scale)), y,
                                                  strnlen(y, static_cast<size_t>(b.scale < 0 ? 0 : b.scale))));
        return 0;
    }
    case kEvlLong: {
        int32_t y = 0;
        if (b.type == kEvlLong) {
            y = b.value.lng;
        } else if (IsDecimal(b.type)) {
            if (int16_t rc = EVLCNVBCDTOLONG(&b.value.bcd, b.precision, b.scale, &y); rc != 0) {
                TrcWriteMessage(kTagCompare, "EvlCnvBcdToLong failed %d", rc);
                return rc;
            }
        } else if (b.type == kEvlLogical) {
            y = b.value.logical == 1 ? 1 : 0;
        } else {
            return Unsupported(b.type);
        }
        *order = static_cast<int16_t>(Sign(static_cast<long long>(a.value.lng) - y));
        return 0;
    }
    case kEvlDecimal:
    case kEvlNumeric: {
        EvlBcd y{};
        int16_t py = b.precision, sy = b.scale;
        if (IsDecimal(b.type)) {
            y = b.value.bcd;
        } else if (b.type == kEvlLong) {
            py = a.precision;
            sy = 0;
            if (int16_t rc = EVLCNVLONGTOBCD(b.value.lng, &y, py); rc != 0) {
                TrcWriteMessage(kTagCompare, "EvlCnvLongToBcd failed %d", rc);
                return rc;
            }
        } else {
            return Unsupported(b.type);
        }
        int16_t c = 0;
        if (int16_t rc = ExCmpBcd(&a.value.bcd, a.precision, a.scale, &y, py, sy, &c); rc != 0) {
            TrcWriteMessage(kTagCompVal, "EvlCmpBcd failed %d", rc);
            return rc;
        }
        *order = c;
        return 0;
    }
    case kEvlLogical: {
        bool truth = false;
        if (b.type == kEvlLogical) truth = b.value.logical != 0;
        else if (b.type == kEvlLong) truth = b.value.lng != 0;
        else return Unsupported(b.type);
        *order = (truth == (a.value.logical != 0)) ? 0 : 1;
        return 0;
    }
    case kEvlDate:
    case kEvlTimestamp: {
        if (b.type != kEvlDate && b.type != kEvlTimestamp) return Unsupported(b.type);
        // A date against a timestamp compares the date part only.
        const EvlTimestampStruct zero{};
        EvlTimestampStruct x = zero, y = zero;
        if (a.type == kEvlDate) x = EvlTimestampStruct{a.value.date.year, a.value.date.month, a.value.date.day, 0, 0, 0, 0};
        else x = a.value.timestamp;
        if (b.type == kEvlDate) y = EvlTimestampStruct{b.value.date.year, b.value.date.month, b.value.date.day, 0, 0, 0, 0};
        else y = b.value.timestamp;
        long long fields[2][7] = {{x.year, x.month, x.day, x.hour, x.minute, x.second, x.fraction},
                                  {y.year, y.month, y.day, y.hour, y.minute, y.second, y.fraction}};
        int count = a.type == kEvlDate ? 3 : 7;
        for (int i = 0; i < count; ++i) {
            if (int s = Sign(fields[0][i] - fields[1][i]); s != 0) {
                *order = static_cast<int16_t>(s);
                return 0;
            }
        }
        return 0;
    }
    case kEvlTime: {
        if (b.type != kEvlTime && b.type != kEvlTimestamp) return Unsupported(b.type);
        uint16_t h = b.type == kEvlTime ? b.value.time.hour : b.value.timestamp.hour;
        uint16_t m = b.type == kEvlTime ? b.value.time.minute : b.value.timestamp.minute;
        uint16_t s = b.type == kEvlTime ? b.value.time.second : b.value.timestamp.second;
        long long fields[2][3] = {{a.value.time.hour, a.value.time.minute, a.value.time.second}, {h, m, s}};
        for (int i = 0; i < 3; ++i) {
            if (int sg = Sign(fields[0][i] - fields[1][i]); sg != 0) {
                *order = static_cast<int16_t>(sg);
                return 0;
            }
        }
        return 0;
    }
    default:
        return Unsupported(b.type);
    }
}
