// Dates, times and timestamps as numbers (day counts from 1 January of year 0,
// milliseconds) and as text in the order and separators of the international
// settings, with the validation of dates and times.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "evl_internal.h"
#include "kvutl/evaluator.h"
#include "kvutl/testing.h"
#include "kvutl/trace.h"

namespace {

// Text is cut at the separators into pieces, the pieces become 16-bit fields, and the validators
// that callers can also use directly decide whether the fields make a date or a time. The way back
// validates first and then formats. Both directions take order, separators, year length and AM/PM
// markers from EvlSettings() on each call, while the day and millisecond conversions use no
// settings. Date validation may widen a two-digit year in place, so a caller has to use the
// structure as it stands after the check.
constexpr const char* kTagCharToDt = "EvlCnvCharToDt :";
constexpr const char* kTagDtToChar = "EvlCnvDTToChar :";
constexpr const char* kTagValidateDate = "EvlValidateDate :";
constexpr const char* kTagValidateTime = "EvlValidateTime :";
constexpr const char* kTagAmPm = "EvlAddAmPm :";
constexpr size_t kTextMax = 253;
// 400 * 365 = 146000 days plus 97 leap days: 100 years divisible by 4, less the 4 centuries, plus
// the one divisible by 400.
constexpr int64_t kDaysPer400Years = 146097;
// Two-digit years read with a two-letter year setting fall in this century
// window: 00-29 are 2000-2029, 30-99 are 1930-1999.
constexpr int kCenturyPivot = 30;
// The day count of 32767-12-31: no date structure holds a later day.
constexpr double kLastDayCount = 11968266.0;
// Hours beyond this do not fit the 16-bit hour of a split millisecond count.
constexpr double kMaxHour = 32768.0;

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Rounds down for a negative a as well, where plain division rounds toward zero: FloorDiv(-1, 400)
// is -1, not 0. EVLCNVDATETODBL needs this to keep its remainder within 0 to 399.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days of the year that lie before the month: March 2024 gives 59 + 1 = 60. A month outside the
// table is no error: below 1 gives 0, and 13 or more gives the length of the whole year.
int DaysBeforeMonth(int64_t year, int month) {
    static constexpr int kBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    if (month < 1) return 0;
    if (month > 13) month = 13;
    return kBefore[month - 1] + ((month > 2 && IsLeap(year)) ? 1 : 0);
}

int WidenYear(int year) { return year < kCenturyPivot ? 2000 + year : 1900 + year; }

// dst must hold kTextMax + 1 bytes. Longer text is cut there without an error.
void CopyText(char* dst, const char* src) {
    size_t n = strnlen(src, kTextMax);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// A number that does not fit becomes 65535, which is above every limit the validators test, so it
// is refused. A plain cast would wrap instead and turn month 65537 into January.
uint16_t ToField(int32_t v) { return (v < 0 || v > 0xFFFF) ? 0xFFFF : static_cast<uint16_t>(v); }

// Writes *out only after validation has passed, so a refused text leaves the caller's structure as
// it was.
int16_t CharToDate(const char* text, EvlDateStruct* out) {
    const EvlDateTimeSettings& s = EvlSettings();
    char buf[kTextMax + 1];
    CopyText(buf, text);
    TrcWriteMessage(kTagCharToDt, "User entered date %s", buf);
    char* sep1 = std::strchr(buf, s.dateSep);
    // A separator in first place means an empty first piece, as in "/5/2024"; two separators in a
    // row are refused the same way further down.
    if (!sep1 || sep1 == buf) {
        TrcWriteMessage(kTagCharToDt, "Invalid date %s", buf);
        return kEvlErrInvalidDate;
    }
    char* sep2 = std::strchr(sep1 + 1, s.dateSep);
    if (!sep2 || sep2 == sep1 + 1) {
        TrcWriteMessage(kTagCharToDt, "Invalid (2) date %s", sep1 + 1);
        return kEvlErrInvalidDate;
    }
    *sep1 = *sep2 = '\0';
    const char* pieces[3] = {buf, sep1 + 1, sep2 + 1};
    int32_t year = 0, month = 0, day = 0;
    for (int i = 0; i < 3; ++i) {
        int digits = 0;
        int32_t v = EvlReadLong(pieces[i], &digits);
        // The first letter of each part in the settings tells which field the piece at that
        // position fills; a letter other than Y or M counts as the day.
        switch (s.parts[i][0]) {
        case 'Y':
            year = v;
            // Widening depends on how many digits were typed, not only on the value: with a
            // two-letter year setting "05" becomes 2005, but "5" stays year 5.
            if (digits == 2 && v >= 0 && s.yearLen == 2) year = WidenYear(v);
            break;
        case 'M':
            month = v;
            break;
        default:
            day = v;
            break;
        }
    }
    // A year outside 16 bits becomes -1, which the validation below refuses as negative.
    EvlDateStruct d{static_cast<int16_t>((year > 32767 || year < -32768) ? -1 : year), ToField(month), ToField(day)};
    if (int16_t rc = EVLVALIDATEDATE(&d); rc != 0) return rc;
    *out = d;
    return 0;
}

// Cuts off the AM/PM marker, splits the rest at the separators and brings the hour to 24-hour form
// before validating. With the marker "PM" and the separator ':', "1:5PM" gives hour 1 and minutes
// "5", padded to "50", and so 13:50.
int16_t CharToTime(const char* text, EvlTimeStruct* out) {
    const EvlDateTimeSettings& s = EvlSettings();
    char buf[kTextMax + 1];
    CopyText(buf, text);
    TrcWriteMessage(kTagCharToDt, "User entered time %s", buf);
    int16_t kind = 0;
    char* mark = nullptr;
    // An empty marker must be skipped: strstr finds an empty string at the start of any text, and
    // the cut below would then remove the whole time. AM is looked for first and wins if both
    // markers occur.
    if (s.am[0] && (mark = std::strstr(buf, s.am)) != nullptr) {
        kind = 1;
    } else if (s.pm[0] && (mark = std::strstr(buf, s.pm)) != nullptr) {
        kind = 2;
    }
    // Everything from the marker on is dropped, so a marker written before the time leaves nothing
    // to read and the separator test fails.
    if (mark) *mark = '\0';
    char* sep1 = std::strchr(buf, s.timeSep);
    if (!sep1 || sep1 == buf) {
        TrcWriteMessage(kTagCharToDt, "Invalid time %s", buf);
        return kEvlErrInvalidTime;
    }
    *sep1 = '\0';
    // Both start empty, so a part that was not typed stays empty and gets no padding digit.
    char minutes[kTextMax + 2] = {};
    char seconds[kTextMax + 2] = {};
    char* rest = sep1 + 1;
    char* sep2 = std::strchr(rest, s.timeSep);
    if (!sep2) {
        TrcWriteMessage(kTagCharToDt, "No seconds entered");
        std::strcpy(minutes, rest);
    } else if (sep2 == rest) {
        TrcWriteMessage(kTagCharToDt, "No minutes & seconds");
    } else {
        *sep2 = '\0';
        std::strcpy(minutes, rest);
        std::strcpy(seconds, sep2 + 1);
    }
    // A single digit is the tens of the minutes or seconds: 12:5 is 12:50.
    if (std::strlen(minutes) == 1) std::strcat(minutes, "0");
    if (std::strlen(seconds) == 1) std::strcat(seconds, "0");
    uint16_t hour = ToField(EvlReadLong(buf));
    EvlTimeStruct t{hour, ToField(EvlReadLong(minutes)), ToField(EvlReadLong(seconds))};
    // This must come before the validation, which knows only the 24-hour range.
    if (int16_t rc = EvlAddAmPm(&t.hour, kind); rc != 0) {
        TrcWriteMessage(kTagCharToDt, "EvlAddAmPm failed %d", rc);
        return rc;
    }
    if (int16_t rc = EVLVALIDATETIME(&t); rc != 0) return rc;
    *out = t;
    return 0;
}

// The date ends where the digits after the second date separator end, and the time starts one
// character later. Both halves are parsed into locals, so *out changes only when both are valid;
// its fraction is set to 0.
int16_t CharToTimestamp(const char* text, EvlTimestampStruct* out) {
    const EvlDateTimeSettings& s = EvlSettings();
    char buf[kTextMax + 1];
    CopyText(buf, text);
    TrcWriteMessage(kTagCharToDt, "User entered timestamp %s", buf);
    char* sep1 = std::strchr(buf, s.dateSep);
    if (!sep1) {
        TrcWriteMessage(kTagCharToDt, "Invalid date %s", buf);
        return kEvlErrInvalidDate;
    }
    char* sep2 = std::strchr(sep1 + 1, s.dateSep);
    if (!sep2) {
        TrcWriteMessage(kTagCharToDt, "Invalid (2) date %s", sep1 + 1);
        return kEvlErrInvalidDate;
    }
    char* end = sep2 + 1;
    while (*end >= '0' && *end <= '9') ++end;
    // Whatever single character follows the date is skipped, be it a space or a letter. Without
    // one the time text is empty and CharToTime refuses it, so a timestamp cannot be a bare date.
    const char* timeText = *end ? end + 1 : end;
    char timeBuf[kTextMax + 1];
    CopyText(timeBuf, timeText);
    *end = '\0';
    EvlDateStruct d{};
    EvlTimeStruct t{};
    if (int16_t rc = CharToDate(buf, &d); rc != 0) return rc;
    if (int16_t rc = CharToTime(timeBuf, &t); rc != 0) return rc;
    *out = EvlTimestampStruct{d.year, d.month, d.day, t.hour, t.minute, t.second, 0};
    return 0;
}

void AppendNumber(char* out, int value, bool twoDigits) {
    char piece[16];
    std::snprintf(piece, sizeof piece, twoDigits ? "%02d" : "%d", value);
    std::strcat(out, piece);
}

// The length of each part in the settings chooses the width: with the parts D, MM, YY and the
// separator '/', 5 March 2024 becomes "5/03/24". The date is expected to be validated already.
void FormatDate(const EvlDateStruct& d, char* out) {
    const EvlDateTimeSettings& s = EvlSettings();
    out[0] = '\0';
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            size_t n = std::strlen(out);
            out[n] = s.dateSep;
            out[n + 1] = '\0';
        }
        const char* part = s.parts[i];
        size_t len = std::strlen(part);
        switch (part[0]) {
        case 'Y':
            if (len == 4) {
                char piece[16];
                std::snprintf(piece, sizeof piece, "%04d", static_cast<int>(d.year));
                std::strcat(out, piece);
            } else {
                // The century is lost here: 1905 is written as "05", and reading that back with a
                // two-letter year setting gives 2005.
                AppendNumber(out, d.year % 100, true);
            }
            break;
        case 'M':
            AppendNumber(out, d.month, len == 2);
            break;
        default:
            AppendNumber(out, d.day, len == 2);
            break;
        }
    }
}

// On the 12-hour clock the hours run from 00 to 11 in both halves of the day: 12:05 is written as
// 00:05 with the PM marker and 13:05 as 01:05. EvlAddAmPm reads the same convention back.
void FormatTime(const EvlTimeStruct& t, char* out) {
    const EvlDateTimeSettings& s = EvlSettings();
    char sep = s.timeSep;
    if (s.clock == 1) {
        bool afternoon = t.hour > 11;
        int hour = afternoon ? t.hour - 12 : t.hour;
        std::snprintf(out, 32, "%02d%c%02d%c%02d%s", hour, sep, t.minute, sep, t.second, afternoon ? s.pm : s.am);
    } else {
        std::snprintf(out, 32, "%02d%c%02d%c%02d", t.hour, sep, t.minute, sep, t.second);
    }
}

// d is not const because validation may widen its year; the text is then made from the widened
// one.
int16_t DateToText(EvlDateStruct* d, char* out) {
    TrcWriteMessage(kTagDtToChar, "User entered date y %d m %d d %d", d->year, d->month, d->day);
    if (int16_t rc = EVLVALIDATEDATE(d); rc != 0) return rc;
    FormatDate(*d, out);
    return 0;
}

int16_t TimeToText(EvlTimeStruct* t, char* out) {
    TrcWriteMessage(kTagDtToChar, "User entered time h %d m %d s %d", t->hour, t->minute, t->second);
    if (int16_t rc = EVLVALIDATETIME(t); rc != 0) return rc;
    FormatTime(*t, out);
    return 0;
}

}  // namespace

// Returns 0 for a month outside 1 to 12, so no day can pass a comparison with it. February has 28
// days in 1900 and 29 in 2000.
int EvlDaysInMonth(int year, int month) {
    static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kLength[month - 1] + ((month == 2 && IsLeap(year)) ? 1 : 0);
}

// Day 1 is 1 January of year 0. For 1 March 2024, q is 5 and r is 24: 730485 + 8760 + 6 - 1 + 1 =
// 739251 days before the year, then 60 + 1, giving 739312. Day and month are not checked, and all
// zeros give 0, which EVLCNVDBLTODATE turns back into the zero date.
int16_t EVLCNVDATETODBL(int16_t day, int16_t month, int16_t year, double* out) {
    int64_t y = year;
    int64_t q = FloorDiv(y, 400);
    int64_t r = y - 400 * q;  // 0 to 399 years after a leap year divisible by 400
    // The three quotients count the leap years among the r years already passed, rounded up
    // because year 0 of the cycle is itself a leap year: r = 1 gives 365 + 1 - 1 + 1 = 366.
    int64_t days = kDaysPer400Years * q + 365 * r + (r + 3) / 4 - (r + 99) / 100 + (r + 399) / 400;
    days += DaysBeforeMonth(y, month) + day;
    if (out) *out = static_cast<double>(days);
    return 0;
}

int16_t EVLCNVDBLTODATE(double value, int16_t* day, int16_t* month, int16_t* year) {
    *day = *month = *year = 0;
    double whole = std::trunc(value);
    if (whole == 0.0) return 0;
    // A count that no date structure holds (NaN included) is an overflow, not
    // the empty date: a comparison with it must not see a date.
    if (!(whole >= 1.0 && whole <= kLastDayCount)) return kEvlErrBcdOverflow;
    // From here the count starts at 0. Taking 739312, n is 739311, which holds 5 cycles and leaves
    // 8826; the years 2000 to 2023 use 8766 of these, and the remaining 60 lead to 1 March 2024.
    int64_t n = static_cast<int64_t>(whole) - 1;
    int64_t y = 400 * (n / kDaysPer400Years);
    int64_t rest = n % kDaysPer400Years;
    for (;;) {
        int len = IsLeap(y) ? 366 : 365;
        if (rest < len) break;
        rest -= len;
        ++y;
    }
    int m = 1;
    while (m < 12 && rest >= DaysBeforeMonth(y, m + 1)) ++m;
    *year = static_cast<int16_t>(y);
    *month = static_cast<int16_t>(m);
    *day = static_cast<int16_t>(rest - DaysBeforeMonth(y, m) + 1);
    return 0;
}

// Fraction counts thousandths of a millisecond here, and the integer division drops what is left
// over, so 1999 adds 1. The hour is made a double first so that the product is not formed in int.
int16_t EVLCNVTIMETODBL(int16_t hour, int16_t minute, int16_t second, uint32_t fraction, double* out) {
    double ms = (static_cast<double>(hour) * 3600.0 + minute * 60.0 + second) * 1000.0 + fraction / 1000u;
    if (out) *out = ms;
    return 0;
}

int16_t EVLCNVDBLTOTIME(double value, int16_t* hour, int16_t* minute, int16_t* second, uint32_t* fraction) {
    *hour = *minute = *second = 0;
    *fraction = 0;
    // The hour must fit its 16 bits: a count beyond that (or below 0, or NaN)
    // is an overflow rather than some time of day.
    double secs = std::trunc(value / 1000.0);
    if (!(secs >= 0.0 && secs < kMaxHour * 3600.0)) return kEvlErrBcdOverflow;
    // The range check above makes this cast valid: 32768 * 3600 is 117964800, well within 32 bits.
    int32_t s = static_cast<int32_t>(secs);
    *hour = static_cast<int16_t>(s / 3600);
    *minute = static_cast<int16_t>((s / 60) % 60);
    *second = static_cast<int16_t>(s % 60);
    double rest = value - 1000.0 * s;
    *fraction = rest > 0 ? static_cast<uint32_t>(rest) : 0;
    return 0;
}

// Besides checking, this changes the caller's year: with a two-letter year setting 10 to 99 are
// widened, so 24 becomes 2024, while 0 to 9 stay as they are. The month is tested before the day
// because the day's limit depends on it.
int16_t EVLVALIDATEDATE(EvlDateStruct* d) {
    if (!d) return kEvlErrInvalidDate;
    const EvlDateTimeSettings& s = EvlSettings();
    TrcWriteMessage(kTagValidateDate, "Year %d Month %d Day %d", d->year, d->month, d->day);
    if (d->year < 0) {
        TrcWriteMessage(kTagValidateDate, "Invalid year %d", d->year);
        return kEvlErrInvalidDate;
    }
    if (d->year >= 10 && d->year <= 99 && s.yearLen == 2) d->year = static_cast<int16_t>(WidenYear(d->year));
    if (d->month < 1 || d->month > 12) {
        TrcWriteMessage(kTagValidateDate, "Invalid month %d", d->month);
        return kEvlErrInvalidDate;
    }
    if (d->day == 0 || d->day > EvlDaysInMonth(d->year, d->month)) {
        TrcWriteMessage(kTagValidateDate, "Invalid day %d", d->day);
        return kEvlErrInvalidDate;
    }
    return 0;
}

// The fields are unsigned, so upper limits are enough. A 60th second is refused, which makes
// 23:59:59 the last valid time.
int16_t EVLVALIDATETIME(EvlTimeStruct* t) {
    if (!t) return kEvlErrInvalidTime;
    TrcWriteMessage(kTagValidateTime, "Time hour %d minute %d second %d", t->hour, t->minute, t->second);
    if (t->second >= 60) {
        TrcWriteMessage(kTagValidateTime, "Invalid seconds %d", t->second);
        return kEvlErrInvalidTime;
    }
    if (t->minute >= 60) {
        TrcWriteMessage(kTagValidateTime, "Invalid minutes %d", t->minute);
        return kEvlErrInvalidTime;
    }
    if (t->hour > 23) {
        TrcWriteMessage(kTagValidateTime, "Invalid hour %d", t->hour);
        return kEvlErrInvalidTime;
    }
    return 0;
}

// Kind 1 is AM, 2 is PM, and other kinds leave the hour alone. PM turns 0 into 12 and 1 into 13,
// but keeps 12 to 23 as typed; AM refuses 12 and above, so midnight has to be entered as hour 0.
// On failure the hour is unchanged.
int16_t EvlAddAmPm(uint16_t* hour, int16_t kind) {
    if (kind == 1) {
        if (*hour > 11) {
            TrcWriteMessage(kTagAmPm, "Invalid hour %d", *hour);
            return kEvlErrInvalidTime;
        }
    } else if (kind == 2) {
        if (*hour <= 11) {
            *hour = static_cast<uint16_t>(*hour + 12);
        } else if (*hour > 23) {
            TrcWriteMessage(kTagAmPm, "Invalid hour %d", *hour);
            return kEvlErrInvalidTime;
        }
    }
    return 0;
}

// A null text is handled as an empty one and fails for lack of a separator. A null out is allowed
// and makes the call a mere check of the text.
int16_t EVLCNVCHARTODT(int16_t type, const char* text, void* out) {
    if (!text) text = "";
    switch (type) {
    case kEvlDate: {
        EvlDateStruct d{};
        if (int16_t rc = CharToDate(text, &d); rc != 0) return rc;
        if (out) std::memcpy(out, &d, sizeof d);
        return 0;
    }
    case kEvlTime: {
        EvlTimeStruct t{};
        if (int16_t rc = CharToTime(text, &t); rc != 0) return rc;
        if (out) std::memcpy(out, &t, sizeof t);
        return 0;
    }
    case kEvlTimestamp: {
        EvlTimestampStruct ts{};
        if (int16_t rc = CharToTimestamp(text, &ts); rc != 0) return rc;
        if (out) std::memcpy(out, &ts, sizeof ts);
        return 0;
    }
    default:
        TrcWriteMessage(kTagCharToDt, "Unknown type %d", type);
        return kEvlErrUnsupported;
    }
}

// A type other than date and time is handled as a timestamp, so structure must then have the size
// of EvlTimestampStruct.
int16_t EVLCNVDTTOCHAR(int16_t type, void* structure, char* out) {
    if (!out) return kEvlErrNullBuffer;
    out[0] = '\0';
    if (!structure) return type == kEvlTime ? kEvlErrInvalidTime : kEvlErrInvalidDate;
    if (type == kEvlDate) {
        EvlDateStruct d;
        std::memcpy(&d, structure, sizeof d);
        int16_t rc = DateToText(&d, out);
        std::memcpy(structure, &d, sizeof d);  // validation may have widened the year
        return rc;
    }
    if (type == kEvlTime) {
        EvlTimeStruct t;
        std::memcpy(&t, structure, sizeof t);
        return TimeToText(&t, out);
    }
    EvlTimestampStruct ts;
    std::memcpy(&ts, structure, sizeof ts);
    EvlDateStruct d{ts.year, ts.month, ts.day};
    EvlTimeStruct t{ts.hour, ts.minute, ts.second};
    int16_t rc = DateToText(&d, out);
    // As for a plain date, the caller gets back the year that validation may have widened.
    ts.year = d.year;
    std::memcpy(structure, &ts, sizeof ts);
    if (rc != 0) return rc;
    size_t n = std::strlen(out);
    out[n] = ' ';
    return TimeToText(&t, out + n + 1);
}

int16_t EVLGETDATESTRLEN() {
    const EvlDateTimeSettings& s = EvlSettings();
    return static_cast<int16_t>(s.yearLen + s.monthLen + s.dayLen + 4);
}

// The longer marker is counted whatever the clock setting, beside the eight characters of hh:mm:ss
// and the terminator.
int16_t EVLGETTIMESTRLEN() {
    const EvlDateTimeSettings& s = EvlSettings();
    size_t am = std::strlen(s.am), pm = std::strlen(s.pm);
    return static_cast<int16_t>((am > pm ? am : pm) + 10);
}

int16_t EVLGETTMSSTRLEN() { return static_cast<int16_t>(EVLGETTIMESTRLEN() + EVLGETDATESTRLEN() + 1); }

// Weeks are counted from the day of the year and ignore weekdays: days 1 to 6 give week 1, day 7
// gives 7 / 7 + 1 = 2, and day 365 gives 53.
int16_t EvlCalcWeekOfYear(int32_t year, int16_t month, int16_t day) {
    return static_cast<int16_t>((DaysBeforeMonth(year, month) + day) / 7 + 1);
}

// Hands the conversion to the host's function and passes its return code on. The slot keeps no
// signature, so what is registered there must match EvlDateFunc. A null text reaches it unchanged.
int16_t EvlusrCnvCharToDT(int16_t type, const char* text, void* out) {
    auto fn = reinterpret_cast<EvlDateFunc>(EvlCallbackSlot(EVLCB_DATEFUNC));
    if (!fn) {
        TrcWriteMessage("EvlusrCnvCharToDT :", "Date/Time/TimeStamp conversion callback not set");
        return kEvlErrNoDateCallback;
    }
    return fn(type, text, out);
}

namespace kvutl::testing {
int16_t WeekOfYear(int32_t year, int16_t month, int16_t day) { return EvlCalcWeekOfYear(year, month, day); }
int16_t AddAmPm(uint16_t* hour, int16_t kind) { return EvlAddAmPm(hour, kind); }
}  // namespace kvutl::testing
