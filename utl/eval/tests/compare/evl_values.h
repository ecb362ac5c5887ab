// Typed values for comparison and built-in tests, written the way the
// evaluator holds them, and test doubles for the host callback slots.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "../evaluator/evl_host.h"

namespace evltest {

inline EvlResult Blank(int16_t type) {
    EvlResult r{};
    r.type = type;
    r.nullFlag = kEvlPresent;
    return r;
}
inline EvlResult Date(int16_t y, uint16_t m, uint16_t d) {
    EvlResult r = Blank(kEvlDate);
    r.value.date = EvlDateStruct{y, m, d};
    r.precision = r.scale = 6;
    return r;
}
inline EvlResult Time(uint16_t h, uint16_t m, uint16_t s) {
    EvlResult r = Blank(kEvlTime);
    r.value.time = EvlTimeStruct{h, m, s};
    r.precision = r.scale = 6;
    return r;
}
inline EvlResult Stamp(int16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s, uint32_t f = 0) {
    EvlResult r = Blank(kEvlTimestamp);
    r.value.timestamp = EvlTimestampStruct{y, mo, d, h, mi, s, f};
    r.precision = r.scale = 16;
    return r;
}
// The text is referenced, as the evaluator references a constant's text.
inline EvlResult Text(const char* text) {
    EvlResult r = Blank(kEvlChar);
    r.value.text = const_cast<char*>(text);
    r.precision = r.scale = static_cast<int16_t>(std::strlen(text));
    return r;
}
inline EvlResult Long(int32_t v) {
    EvlResult r = Blank(kEvlLong);
    r.value.lng = v;
    r.precision = r.scale = 4;
    return r;
}
inline EvlResult Logical(int16_t v) {
    EvlResult r = Blank(kEvlLogical);
    r.value.logical = v;
    r.precision = r.scale = 2;
    return r;
}
// A decimal as EVLCNVSTRTOBCD reads it ("12" has precision 2, scale 0).
inline EvlResult Decimal(const char* text, int16_t type = kEvlDecimal) {
    EvlResult r = Blank(type);
    EVLCNVSTRTOBCD(text, &r.value.bcd, &r.precision, &r.scale);
    return r;
}
// A decimal of the given precision and scale (read, then rescaled).
inline EvlResult Decimal(const char* text, int16_t precision, int16_t scale) {
    EvlResult read = Decimal(text);
    EvlResult r = Blank(kEvlDecimal);
    EVLCNVBCDTOBCD(&read.value.bcd, &r.value.bcd, read.precision, precision, read.scale, scale);
    r.precision = precision;
    r.scale = scale;
    return r;
}
inline EvlResult OfType(int16_t type) { return Blank(type); }

inline double DayCount(int16_t y, int16_t m, int16_t d) {
    double v = 0;
    EVLCNVDATETODBL(d, m, y, &v);
    return v;
}

// ---------------------------------------------------------------- slot doubles
// Slot 5: reads "D.M.YYYY" (and for a timestamp " H:M:S" after it); records
// each call. Any other text fails with 777.
struct DateCall {
    int16_t type;
    std::string text;
};
inline std::vector<DateCall> g_dateCalls;
constexpr int16_t kDateDoubleFailure = 777;

inline int16_t DateDouble(int16_t type, const char* text, void* out) {
    g_dateCalls.push_back({type, text});
    int d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0;
    if (type == kEvlTime) {
        if (std::sscanf(text, "%d:%d:%d", &h, &mi, &s) != 3) return kDateDoubleFailure;
        *static_cast<EvlTimeStruct*>(out) = EvlTimeStruct{uint16_t(h), uint16_t(mi), uint16_t(s)};
        return 0;
    }
    int n = std::sscanf(text, "%d.%d.%d %d:%d:%d", &d, &m, &y, &h, &mi, &s);
    if (n < 3) return kDateDoubleFailure;
    if (type == kEvlDate) {
        *static_cast<EvlDateStruct*>(out) = EvlDateStruct{int16_t(y), uint16_t(m), uint16_t(d)};
    } else {
        *static_cast<EvlTimestampStruct*>(out) =
            EvlTimestampStruct{int16_t(y), uint16_t(m), uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
    }
    return 0;
}

// Slot 7: SQL's LIKE with "%" (any run) and "_" (one character), case ignored.
inline int16_t SqlLikeDouble(const char* value, const char* pattern) {
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    if (*pattern == '\0') return *value == '\0';
    if (*pattern == '%') {
        for (const char* v = value;; ++v) {
            if (SqlLikeDouble(v, pattern + 1)) return 1;
            if (*v == '\0') return 0;
        }
    }
    if (*value == '\0') return 0;
    if (*pattern != '_' && up(*pattern) != up(*value)) return 0;
    return SqlLikeDouble(value + 1, pattern + 1);
}

// Slot 8: "sounds alike" when the first letters agree; records the order of
// its arguments.
inline std::vector<std::string> g_soundexCalls;
inline int16_t SoundexDouble(const char* first, const char* second) {
    g_soundexCalls.push_back(std::string(first) + "|" + second);
    return first[0] != '\0' && first[0] == second[0];
}

// Empties the four slots the run-time fills, so that each test starts from a
// library without host callbacks.
inline void ClearSlots() {
    for (int16_t slot : {EVLCB_DATEFUNC, EVLCB_LIKEFUNC, EVLCB_SOUNDXFUNC, EVLCB_AGG}) EVLSETCALLBACK(slot, nullptr);
    g_dateCalls.clear();
    g_soundexCalls.clear();
}

template <typename F>
EvlProc AsProc(F* f) {
    return reinterpret_cast<EvlProc>(f);
}

}  // namespace evltest
