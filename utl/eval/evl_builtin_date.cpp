// Built-in functions over dates and times: the parts of a date or time, the
// weekday and its name, month names, quarters, the week of the year, the
// current date and time from the platform clock, and texts read as dates,
// times and timestamps (in the international settings or through the host).
#include <cstdio>
#include <cstring>
#include <ctime>

#include "evl_builtin.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"
#include "win/kernel.h"

using namespace evlbi;

namespace {

// Answers the evaluator's date and time functions. A handler typically checks its argument count,
// returns a NULL of the proper type for a NULL argument, reads the value into a local structure
// and stores the result, returning 0 or the first failing status. The work that several functions
// have in common sits in shared helpers, so many handlers only choose a part or a type. Functions
// for the current moment read the platform's local clock instead of an argument. Nothing is kept
// from one call to the next.
constexpr const char* kWeekdayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// January is at index 0, so a month number is lowered by one before it is used here.
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// DayOfWeek counts from a Sunday: 9 February 1992.
constexpr int16_t kSundayYear = 1992, kSundayMonth = 2, kSundayDay = 9;

// A part of a date (day, month or year) from a date, a timestamp or a text.
enum class DatePart { kDay, kMonth, kYear };

int16_t DatePartOf(EvlNode* call, EvlResult* result, DatePart part) {
    // The count is tested before Arg touches the values, since with no arguments there is no first
    // one to read.
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    // The NULL carries the same type, precision and scale as a normal answer, so the type of the
    // result does not depend on the data.
    if (IsNull(v)) return SetNull(result, kEvlLong, kSmallInt, kSmallInt);
    EvlDateStruct d{};
    // With `true`, text is read as a date too, which the weekday functions do not allow.
    if (int16_t rc = DateOf(v, &d, true); rc != 0) return rc;
    int32_t value = part == DatePart::kDay ? d.day : (part == DatePart::kMonth ? d.month : d.year);
    return SetLong(result, value);
}

enum class TimePart { kHour, kMinute, kSecond };

int16_t TimePartOf(EvlNode* call, EvlResult* result, TimePart part) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlLong, kSmallInt, kSmallInt);
    // Starts as midnight; only a time or a timestamp replaces it, so a plain date gives 0 for each
    // part.
    EvlTimeStruct t{};
    if (v.type == kEvlTime)
        t = v.value.time;
    else if (v.type == kEvlTimestamp)
        t = EvlTimeStruct{v.value.timestamp.hour, v.value.timestamp.minute, v.value.timestamp.second};
    int32_t value = part == TimePart::kHour ? t.hour : (part == TimePart::kMinute ? t.minute : t.second);
    return SetLong(result, value);
}

// The weekday (Monday 0 to Sunday 6) of a date or timestamp argument; any
// other type is a wrong argument (21001).
int16_t WeekdayOf(const EvlResult& v, int* weekday) {
    if (v.type != kEvlDate && v.type != kEvlTimestamp) return kEvlErrMissing;
    EvlDateStruct d{};
    if (int16_t rc = DateOf(v, &d, false); rc != 0) return rc;
    double days = 0, sunday = 0;
    EVLCNVDATETODBL(static_cast<int16_t>(d.day), static_cast<int16_t>(d.month), d.year, &days);
    EVLCNVDATETODBL(kSundayDay, kSundayMonth, kSundayYear, &sunday);
    // Whole days since a known Sunday, modulo 7 and less one, so Sunday itself gives -1 and
    // becomes 6. Monday, 10 February 1992, gives 1 - 1 = 0; Saturday the 8th gives -1 - 1 = -2,
    // then 5. The value lies between -7 and 5, so adding 7 once is enough.
    int w = static_cast<int>(static_cast<long long>(days - sunday) % 7) - 1;
    *weekday = w < 0 ? w + 7 : w;
    return 0;
}

// A fixed English name as a 13-byte text with the length word 12.
int16_t SetName(EvlResult* result, const char* name) {
    char* text = nullptr;
    if (int16_t rc = NewText(kNameLengthWord, &text); rc != 0) return rc;
    // The longest names, "Wednesday" and "September", have 9 letters and fit. The length word
    // stays 12 for shorter names too; the bytes behind them are zero from NewText.
    std::snprintf(text, kNameLengthWord + 1, "%s", name);
    return SetText(result, text, kNameLengthWord);
}

// The month of a date, timestamp or text argument, as Month reads it.
int16_t MonthOf(const EvlResult& v, int* month) {
    EvlDateStruct d{};
    if (int16_t rc = DateOf(v, &d, true); rc != 0) return rc;
    *month = d.month;
    return 0;
}

// Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 = 2,
// December 11 / 3 + 1 = 4.
int Quarter(int month) { return (month - 1) / 3 + 1; }

}  // namespace

int16_t EvlDay(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlDay", nullptr);
    return DatePartOf(call, result, DatePart::kDay);
}

int16_t EvlMonth(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlMonth", nullptr);
    return DatePartOf(call, result, DatePart::kMonth);
}

int16_t EvlYear(EvlNode*, EvlNode* call, EvlResult* result) {
    TrcWriteMessage("EvlYear", nullptr);
    return DatePartOf(call, result, DatePart::kYear);
}

int16_t EvlHour(EvlNode*, EvlNode* call, EvlResult* result) { return TimePartOf(call, result, TimePart::kHour); }
int16_t EvlMinute(EvlNode*, EvlNode* call, EvlResult* result) { return TimePartOf(call, result, TimePart::kMinute); }
int16_t EvlSecond(EvlNode*, EvlNode* call, EvlResult* result) { return TimePartOf(call, result, TimePart::kSecond); }

int16_t EvlDayOfWeek(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlLong, kSmallInt, kSmallInt);
    int weekday = 0;
    if (int16_t rc = WeekdayOf(v, &weekday); rc != 0) return rc;
    // The answer runs from 0 for Monday to 6 for Sunday, as WeekdayOf counts.
    return SetLong(result, weekday);
}

int16_t EvlDayName(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlChar);
    int weekday = 0;
    if (int16_t rc = WeekdayOf(v, &weekday); rc != 0) return rc;
    // WeekdayOf and the table both begin with Monday; changing the order of one without the other
    // would give wrong names.
    return SetName(result, kWeekdayNames[weekday]);
}

int16_t EvlMonthName(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlChar);
    int month = 0;
    if (int16_t rc = MonthOf(v, &month); rc != 0) return rc;
    if (month < 1 || month > 12) return SetNull(result, kEvlChar);  // a structure that holds no date
    // The range check above keeps the index between 0 and 11.
    return SetName(result, kMonthNames[month - 1]);
}

int16_t EvlQuarter(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlLong, kSmallInt, kSmallInt);
    int month = 0;
    if (int16_t rc = MonthOf(v, &month); rc != 0) return rc;
    // MonthOf also reads text, so this function takes a text date, unlike EvlDayOfWeek and
    // EvlWeekOfYear.
    return SetLong(result, Quarter(month));
}

int16_t EvlQtrStr(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 2) return kEvlErrMissing;
    const EvlResult& prefix = Arg(call, 0);
    const EvlResult& date = Arg(call, 1);
    // A prefix that is not text gives NULL, like a missing value, and not the wrong-argument
    // status.
    if (!IsPresentText(prefix) || IsNull(date)) return SetNull(result, kEvlChar);
    int month = 0;
    if (int16_t rc = MonthOf(date, &month); rc != 0) return rc;
    size_t n = TextLength(prefix);
    char* text = nullptr;
    // Asks for room for the prefix and one digit; NewText adds the NUL itself.
    if (int16_t rc = NewText(n + 1, &text); rc != 0) return rc;
    // Copies by length because a text may be bounded by its length word and not by a NUL.
    std::memcpy(text, TextOf(prefix), n);
    text[n] = static_cast<char>('0' + Quarter(month) % 10);
    // The length word is one more than the number of characters: prefix "Q" and a date in May give
    // "Q2", with n = 1 and length word 3.
    return SetText(result, text, n + 2);
}

int16_t EvlWeekOfYear(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlLong, kSmallInt, kSmallInt);
    // Tested ahead of DateOf so that a wrong type is reported as a wrong argument; DateOf has a
    // different status for it.
    if (v.type != kEvlDate && v.type != kEvlTimestamp) return kEvlErrMissing;
    EvlDateStruct d{};
    if (int16_t rc = DateOf(v, &d, false); rc != 0) return rc;
    return SetLong(result, EvlCalcWeekOfYear(d.year, static_cast<int16_t>(d.month), static_cast<int16_t>(d.day)));
}

// The call node is not looked at, so the argument count is not checked here.
int16_t EvlSysDate(EvlNode*, EvlNode*, EvlResult* result) {
    TrcWriteMessage("EvlSysDate", nullptr);
    const std::tm now = win::LocalTime();
    // The C library counts years from 1900 and months from 0, hence the two corrections.
    EvlDateStruct d{static_cast<int16_t>(now.tm_year + 1900), static_cast<uint16_t>(now.tm_mon + 1),
                    static_cast<uint16_t>(now.tm_mday)};
    return EVLASSIGNRESULT(result, kEvlDate, kDateSize, kDateSize, kEvlPresent, &d);
}

int16_t EvlNow(EvlNode*, EvlNode*, EvlResult* result) {
    TrcWriteMessage("EvlSysDate", nullptr);
    // One reading of the clock fills both date and time; two readings around midnight could pair
    // the old date with the new time.
    const std::tm now = win::LocalTime();
    // The last field, the fraction, is 0: std::tm holds nothing finer than seconds.
    EvlTimestampStruct ts{static_cast<int16_t>(now.tm_year + 1900),
                          static_cast<uint16_t>(now.tm_mon + 1),
                          static_cast<uint16_t>(now.tm_mday),
                          static_cast<uint16_t>(now.tm_hour),
                          static_cast<uint16_t>(now.tm_min),
                          static_cast<uint16_t>(now.tm_sec > 59 ? 59 : now.tm_sec),  // no leap second
                          0};
    return EVLASSIGNRESULT(result, kEvlTimestamp, kTimestampSize, kTimestampSize, kEvlPresent, &ts);
}

int16_t EvlTime(EvlNode*, EvlNode* call, EvlResult* result) {
    int16_t count = ArgCount(call);
    // No argument means the current time and one argument means a text to read, so only a higher
    // count is wrong.
    if (count > 1) return kEvlErrMissing;
    EvlTimeStruct t{};
    if (count == 0) {
        const std::tm now = win::LocalTime();
        // A std::tm may report second 60; it is held at 59, as in EvlNow, so the stored time stays
        // within the normal range.
        t = EvlTimeStruct{static_cast<uint16_t>(now.tm_hour), static_cast<uint16_t>(now.tm_min),
                          static_cast<uint16_t>(now.tm_sec > 59 ? 59 : now.tm_sec)};
    } else {
        const EvlResult& v = Arg(call, 0);
        if (IsNull(v)) return SetNull(result, kEvlTime, kDateSize, kDateSize);
        // Only text is converted; even a value that already is a time counts as a wrong argument.
        if (v.type != kEvlChar) return kEvlErrMissing;
        if (int16_t rc = EVLCNVCHARTODT(kEvlTime, TextOf(v), &t); rc != 0) return rc;
    }
    return EVLASSIGNRESULT(result, kEvlTime, kDateSize, kDateSize, kEvlPresent, &t);
}

namespace {
// Date and DateTime: a text through the host's date callback.
int16_t HostConversion(EvlNode* call, EvlResult* result, int16_t type, int16_t size) {
    // Serves both result types: `type` tells the callback which structure to fill and
    // EVLASSIGNRESULT which one to take, and `size` is used as both precision and scale. The two
    // have to be passed as a matching pair.
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, type, size, size);
    if (v.type != kEvlChar) return kEvlErrMissing;
    EvlTimestampStruct value{};  // room for either structure
    // A failure of the callback is returned as it is, and the result is not written.
    if (int16_t rc = EvlusrCnvCharToDT(type, TextOf(v), &value); rc != 0) return rc;
    return EVLASSIGNRESULT(result, type, size, size, kEvlPresent, &value);
}
}  // namespace

int16_t EvlDate(EvlNode*, EvlNode* call, EvlResult* result) {
    // Text goes to the host here, while EvlTime reads its text with EVLCNVCHARTODT.
    return HostConversion(call, result, kEvlDate, kDateSize);
}

int16_t EvlDateTimeOf(EvlNode*, EvlNode* call, EvlResult* result) {
    // Differs from EvlDate only in the pair passed on; the timestamp size goes with the timestamp
    // type.
    return HostConversion(call, result, kEvlTimestamp, kTimestampSize);
}
