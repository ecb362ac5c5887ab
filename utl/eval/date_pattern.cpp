// Date patterns: formatting and parsing of dates and times by the codes of a
// pattern text, and the Julian day numbers they rest on.
#include <cctype>
#include <cstring>

#include "kv/ascii.h"
#include "kvutl/dates.h"
#include "kvutl/impexp.h"
#include "win/kernel.h"

namespace {

// Formats dates and times into text, reads them back by the same kind of % codes, and converts
// between calendar dates and Julian day numbers. Formatting first turns the date into a day
// number, which both proves it valid and gives the weekday, then builds the text in a local buffer
// that is copied out only on success. Parsing starts from the current local date and time,
// overwrites the fields that the pattern names and checks the combined date last. Both directions
// use the same name tables, and nothing is kept between calls.
struct Name {
    const char* text;
    int length;
};
constexpr Name kMonths[12] = {{"January", 7},   {"February", 8}, {"March", 5},    {"April", 5},
                              {"May", 3},       {"June", 4},     {"July", 4},     {"August", 6},
                              {"September", 9}, {"October", 7},  {"November", 8}, {"December", 8}};
constexpr Name kWeekdays[7] = {{"Sunday", 6},   {"Monday", 6}, {"Tuesday", 7}, {"Wednesday", 9},
                               {"Thursday", 8}, {"Friday", 6}, {"Saturday", 8}};
// Days before each month (index = month), without the leap day.
constexpr int kDaysBefore[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// 9 February 1992 was a Sunday.
constexpr int32_t kSundayJulian = 2448662;
// Two-digit years read by %y: 00-29 are 2000-2029, 30-99 are 1930-1999.
constexpr int kCenturyPivot = 30;
constexpr int kTwoDigitYearLimit = 100;

// Gregorian rule: 1900 is a common year, 2000 a leap year. Year 0 counts as leap because 400
// divides it.
bool IsLeap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Rounds down where C++ division cuts toward zero: FloorDiv(-1, 4) is -((1 + 3) / 4) = -1, not 0.
// The divisor must be positive.
long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A prefix test without regard to case. The NUL check ends the scan when the text is shorter than
// the name; what follows the prefix is not looked at.
bool MatchesName(const char* text, const char* name, int length) {
    for (int i = 0; i < length; ++i) {
        if (!text[i] || kv::ToLowerAscii(text[i]) != kv::ToLowerAscii(name[i])) return false;
    }
    return true;
}

// Index of the name at the start of text (full names or their first three
// letters), or -1.
int FindName(const char* text, const Name* names, int count, bool full) {
    // The first match wins. That is unambiguous even for three letters, since no two months and no
    // two weekdays share them.
    for (int i = 0; i < count; ++i) {
        if (MatchesName(text, names[i].text, full ? names[i].length : 3)) return i;
    }
    return -1;
}

// Reads a number of 1 to `maxDigits` digits at the start of text; false when
// the text does not start with a digit.
bool ReadNumber(const char*& text, int maxDigits, int32_t* value) {
    if (!IsDigit(text[0])) return false;
    // Takes as many digits as allowed: with a limit of 4, "19920209" gives 1992 and leaves "0209";
    // with a limit of 2, "7/4" stops at the slash.
    int n = 1;
    while (n < maxDigits && IsDigit(text[n])) ++n;
    if (ImpParseLong(text, static_cast<int16_t>(n), value) != 0) return false;
    text += n;
    return true;
}

// Appends `piece` of `length` characters when the output stays within the limit.
bool Put(char* buf, int& len, const char* piece, int length) {
    // Refuses the whole piece rather than cutting it, leaving both the buffer and len unchanged.
    if (len + length > kDtMaxFormatted) return false;
    std::memcpy(buf + len, piece, static_cast<size_t>(length));
    len += length;
    return true;
}
bool PutNumber(char* buf, int& len, long value, int width) {
    // The widths in use are 2 and 4; a code with wider output would need more room here.
    char digits[8];
    ImpFormatLong(digits, static_cast<int32_t>(value), static_cast<int16_t>(width));  // keeps the last digits
    return Put(buf, len, digits, width);
}

}  // namespace

int DtMonthLength(int year, int month) {
    // Length 0 makes a day of 1 or more too large, so callers that compare against it refuse a bad
    // month too.
    if (month < 1 || month > 12) return 0;
    // December reads entry 13 of the table: 365 - 334 = 31.
    int days = kDaysBefore[month + 1] - kDaysBefore[month];
    return (month == 2 && IsLeap(year)) ? days + 1 : days;
}

KV_EXPORT int32_t KV_CNVDTTOLONG(int16_t year, int16_t month, int16_t day) {
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > DtMonthLength(year, month)) return -1;
    // Floor division keeps year 0 (a leap year) apart from year 1.
    const long y = year - 1L;
    // Day number of the last day before the year. For 1992, y is 1991: 1721425 + 726715 + 497 - 19
    // + 4 = 2448622. Adding 31 for January and day 9 gives 2448662, the value of kSundayJulian.
    long days = 1721425L + 365L * y + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400);
    // The leap day counts from March on only; 29 February itself is reached through `day`.
    days += kDaysBefore[month] + ((month > 2 && IsLeap(year)) ? 1 : 0) + day;
    return static_cast<int32_t>(days);
}

KV_EXPORT int16_t KV_CNVLONGTODT(int32_t julian, int16_t* year, int16_t* month, int16_t* day) {
    // The outputs are cleared before any check, so that a failing call leaves zeros and never a
    // stale date.
    if (year) *year = 0;
    if (month) *month = 0;
    if (day) *day = 0;
    if (julian <= 0 || !year || !month || !day) return -1;
    // Days counted from 1 March of year 0, so that the leap day ends a year.
    const long z = static_cast<long>(julian) - 1721120L;
    // An era is 400 years or 146097 days. Rounding down keeps the day within the era at 0 to
    // 146096 even for dates before 1 March of year 0.
    const long era = FloorDiv(z, 146097);
    const long doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year of the era, 0
    // to 399. For day number 2448662, doe is 143154 and yoe is (143154 - 98 + 3 - 0) / 365 = 391.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and five months from March span 153 days. Continuing the
    // example, doy 345 gives mp = 1727 / 153 = 11 and d = 345 - 337 + 1 = 9, which is 9 February.
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, hence the extra one:
    // 391 + 1600 + 1 = 1992.
    const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    if (y < INT16_MIN || y > INT16_MAX) return -1;
    *year = static_cast<int16_t>(y);
    *month = static_cast<int16_t>(m);
    *day = static_cast<int16_t>(d);
    return 0;
}

int16_t DtFormatPattern(const EvlDateStruct* date, const EvlTimeStruct* time, const char* pattern, char* out) {
    if (!pattern || !out) return -1;
    // A missing date stands for 1 January 1900 and a missing time for midnight, so a pattern may
    // be used with only one of them.
    const EvlDateStruct d = date ? *date : EvlDateStruct{1900, 1, 1};
    const EvlTimeStruct t = time ? *time : EvlTimeStruct{0, 0, 0};
    // The fields are unsigned, so they are bounded before the casts to signed 16 bits. Zero passes
    // here and is refused by KV_CNVDTTOLONG.
    if (d.month > 12 || d.day > 31) return -1;
    const int32_t julian = KV_CNVDTTOLONG(d.year, static_cast<int16_t>(d.month), static_cast<int16_t>(d.day));
    if (julian < 0) return -1;
    // The second modulo keeps dates before the reference Sunday in range: 8 February 1992 gives
    // -1, then 6, Saturday.
    const int weekday = static_cast<int>(((julian - kSundayJulian) % 7 + 7) % 7);
    char buf[kDtMaxFormatted + 8];
    int len = 0;
    for (const char* p = pattern; *p && len < kDtMaxFormatted; ++p) {
        if (*p != '%') {
            buf[len++] = *p;
            continue;
        }
        const char code = *++p;
        // A lone % at the end of the pattern is dropped without an error.
        if (!code) break;
        bool ok = true;
        switch (code) {
        case 'Y':
            ok = PutNumber(buf, len, d.year, 4);
            break;
        case 'y':
            ok = PutNumber(buf, len, d.year > 100 ? d.year % 100 : d.year, 2);
            break;
        case 'm':
            ok = PutNumber(buf, len, d.month, 2);
            break;
        case 'd':
            ok = PutNumber(buf, len, d.day, 2);
            break;
        case 'B':
            // The index is in range because the day number above could only be computed for months
            // 1 to 12.
            ok = Put(buf, len, kMonths[d.month - 1].text, kMonths[d.month - 1].length);
            break;
        case 'b':
            ok = Put(buf, len, kMonths[d.month - 1].text, 3);
            break;
        case 'A':
            ok = Put(buf, len, kWeekdays[weekday].text, kWeekdays[weekday].length);
            break;
        case 'a':
            ok = Put(buf, len, kWeekdays[weekday].text, 3);
            break;
        case 'H':
            ok = PutNumber(buf, len, t.hour, 2);
            break;
        case 'I':
            ok = PutNumber(buf, len, t.hour > 12 ? t.hour - 12 : t.hour, 2);
            break;
        case 'M':
            ok = PutNumber(buf, len, t.minute, 2);
            break;
        case 'S':
            ok = PutNumber(buf, len, t.second, 2);
            break;
        case 'p':
            ok = Put(buf, len, t.hour < 12 ? "AM" : "PM", 2);
            break;
        default:
            // An unknown code writes its own letter, which is also how "%%" gives a percent sign.
            ok = Put(buf, len, &code, 1);
            break;
        }
        if (!ok) return -1;
    }
    // A full buffer also ends the loop early, so this refuses overlong output. The text and its
    // NUL need at most kDtMaxFormatted bytes in `out`.
    if (len >= kDtMaxFormatted) return -1;
    std::memcpy(out, buf, static_cast<size_t>(len));
    out[len] = 0;
    return 0;
}

int16_t DtParsePattern(const char* text, const char* pattern, EvlDateStruct* date, EvlTimeStruct* time) {
    EvlDateStruct scratchDate{};
    EvlTimeStruct scratchTime{};
    if (!date) date = &scratchDate;
    if (!time) time = &scratchTime;
    const std::tm now = win::LocalTime();
    // Fields that the pattern does not name keep these values. They are set before the null check,
    // so even a failing call leaves the structures filled, possibly with some fields already read.
    date->year = static_cast<int16_t>(now.tm_year + 1900);
    date->month = static_cast<uint16_t>(now.tm_mon + 1);
    date->day = static_cast<uint16_t>(now.tm_mday);
    time->hour = static_cast<uint16_t>(now.tm_hour);
    time->minute = static_cast<uint16_t>(now.tm_min);
    time->second = static_cast<uint16_t>(now.tm_sec);
    if (!text || !pattern) return -1;

    bool twoDigitYear = false;
    const char* t = text;
    const char* p = pattern;
    // Ends when either side runs out: leftover text is ignored, and codes not reached keep the
    // current values.
    while (*t && *p) {
        if (*p != '%') {
            // A literal skips one character of the text without comparing it, so "1992/02/09" fits
            // "%Y-%m-%d".
            ++p;
            ++t;
            continue;
        }
        const char code = p[1];
        if (!code) return -1;
        p += 2;
        int32_t v = 0;
        switch (code) {
        case 'Y':
            if (!ReadNumber(t, 4, &v)) return -1;
            date->year = static_cast<int16_t>(v);
            twoDigitYear = false;
            break;
        case 'y':
            if (!ReadNumber(t, 2, &v)) return -1;
            date->year = static_cast<int16_t>(v);
            twoDigitYear = true;
            break;
        case 'm':
            if (!ReadNumber(t, 2, &v) || v < 1 || v > 12) return -1;
            date->month = static_cast<uint16_t>(v);
            break;
        case 'd':
            if (!ReadNumber(t, 2, &v) || v < 1 || v > 31) return -1;
            date->day = static_cast<uint16_t>(v);
            break;
        case 'B':
        case 'b': {
            int i = FindName(t, kMonths, 12, code == 'B');
            if (i < 0) return -1;
            date->month = static_cast<uint16_t>(i + 1);
            t += code == 'B' ? kMonths[i].length : 3;
            break;
        }
        case 'A':
        case 'a': {
            int i = FindName(t, kWeekdays, 7, code == 'A');
            if (i < 0) return -1;
            // The weekday must be a known name but is not compared with the date.
            t += code == 'A' ? kWeekdays[i].length : 3;
            break;
        }
        case 'H':
            if (!ReadNumber(t, 2, &v) || v > 23) return -1;
            time->hour = static_cast<uint16_t>(v);
            break;
        case 'I':
            if (!ReadNumber(t, 2, &v) || v > 12) return -1;
            time->hour = static_cast<uint16_t>(v);
            break;
        case 'M':
            if (!ReadNumber(t, 2, &v) || v > 59) return -1;
            time->minute = static_cast<uint16_t>(v);
            break;
        case 'S':
            if (!ReadNumber(t, 2, &v) || v > 59) return -1;
            time->second = static_cast<uint16_t>(v);
            break;
        case 'p':
            if (MatchesName(t, "pm", 2)) {
                if (time->hour < 12) time->hour = static_cast<uint16_t>(time->hour + 12);
            } else if (MatchesName(t, "am", 2)) {
                if (time->hour > 12) return -1;
                if (time->hour == 12) time->hour = 0;
            } else {
                return -1;
            }
            t += 2;
            break;
        default:
            return -1;
        }
    }
    // The century waits until the end because the last of %y and %Y decides: 29 becomes 2029, 30
    // becomes 1930.
    if (twoDigitYear && date->year >= 0 && date->year < kTwoDigitYearLimit)
        date->year = static_cast<int16_t>(date->year + (date->year < kCenturyPivot ? 2000 : 1900));
    if (date->month < 1 || date->month > 12 || date->year < 0) return -1;
    // The day may still be today's: reading only a month "02" on the 31st fails here.
    if (date->day < 1 || date->day > DtMonthLength(date->year, date->month)) return -1;
    return 0;
}
