// A column's date texts (display and driver forms) and its default values.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "application.h"
#include "column.h"
#include "column_odbc_shared.h"
#include "data_stream.h"
#include "db_global.h"
#include "kvcommon/farstr.h"
#include "kvcommon/quoting.h"
#include "kvlib/database.h"
#include "kvutl/dates.h"
#include "record_layout.h"
#include "row_files.h"
#include "win/kernel.h"

using namespace column_odbc;

// Rewrites date and time texts in place between display, ISO and driver forms, and puts a column's
// default value into its buffer. ToDisplayFormat sends dates to ColumnFormatDate and times to
// NormalizeTime, and splits a timestamp between the two. Both work on copies there, so a text that
// can't be converted stays as it was and is appended to the owner's error text. SetDefaultValue
// resolves keywords or an expression and then updates the NULL state that the reading and storing
// methods share.
int16_t CColumn::NormalizeTime(char* text, int32_t size) {
    if (!text || size < 9) return -1;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    int values[3] = {0, 0, 0};
    int count = 0;
    // Takes up to three groups of at most two digits, with the colon optional: "0930" gives 9 and
    // 30, "9:5" gives 9 and 5, and missing groups stay 0.
    while (count < 3 && std::isdigit(static_cast<unsigned char>(*p))) {
        int digits = 0, v = 0;
        while (digits < 2 && std::isdigit(static_cast<unsigned char>(*p))) {
            v = v * 10 + (*p++ - '0');
            ++digits;
        }
        values[count++] = v;
        if (*p == ':') ++p;
    }
    if (count == 0) return -1;
    // A fraction is dropped only after seconds; "12:30.5" stops at the point and fails at the end
    // test below.
    if (*p == '.' && count == 3) {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    int designator = 0;  // 1 AM, 2 PM
    if (*p == 'p' || *p == 'P' || *p == 'a' || *p == 'A') {
        designator = (*p == 'p' || *p == 'P') ? 2 : 1;
        ++p;
        if (*p == 'm' || *p == 'M') ++p;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p) return -1;
    int hour = values[0];
    // 12 PM stays 12 and 12 AM becomes 0. An hour already above 12 is kept with PM, so "14:00 PM"
    // gives 14:00:00.
    if (designator == 2 && hour < 12) hour += 12;
    if (designator == 1 && hour == 12) hour = 0;
    if (hour > 23) return -1;
    // Minutes or seconds of 60 and more become 0 instead of failing, unlike the hour: "10:75"
    // gives 10:00:00.
    int minute = values[1] >= 60 ? 0 : values[1];
    int second = values[2] >= 60 ? 0 : values[2];
    std::snprintf(text, static_cast<size_t>(size), "%02d:%02d:%02d", hour, minute, second);
    return 0;
}

namespace {

// A date read with the pattern "%Y-%m-%d" that is already a whole, valid
// date in that form: the conversion to "%Y-%m-%d" gives it back unchanged,
// so a fetched row need not take the general path for it.
bool IsoDateComesBackUnchanged(const char* text, const char* pattern) {
    // The ODBCDATE marker counts as the ISO pattern here, just as LoadLiteralAffixes replaces it
    // with that pattern.
    if (StrCompareNoCase(pattern, kIsoDate) != 0 && StrCompareNoCase(pattern, kOdbcDate) != 0) return false;
    // Character by character, so that a shorter text ends the test at its end.
    for (int i = 0; i < 10; ++i) {
        bool ok = (i == 4 || i == 7) ? text[i] == '-' : (text[i] >= '0' && text[i] <= '9');
        if (!ok) return false;
    }
    if (text[10] != '\0') return false;
    int year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    int month = (text[5] - '0') * 10 + (text[6] - '0');
    int day = (text[8] - '0') * 10 + (text[9] - '0');
    // Years below 1000 are left to the general conversion.
    if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February gets its extra day here: 2000-02-29 passes because 400 divides the year, 1900-02-29
    // doesn't.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

int16_t CColumn::ToDisplayFormat(int16_t mode, char* text, int16_t useIsoForTimestamp) {
    if (!text) return 0;
    if (sqlType != SQL_DATE && sqlType != SQL_TIME && sqlType != SQL_TIMESTAMP) return 0;
    // Between ISO and the ISO pattern a whole valid date stays as it is, either way.
    if (sqlType == SQL_DATE && (mode == kDateDriverToIso || mode == kDateDisplayToIso || mode == kDateIsoToDriver) &&
        IsoDateComesBackUnchanged(text, mode == kDateDisplayToIso ? displayDateFormat : driverDateFormat)) {
        return 0;
    }
    std::string original = text;
    // A blank text counts as no value and is left untouched with success.
    if (TrimRight(original).empty()) return 0;
    // The result may be longer than the input, so the caller's text must have room for this many
    // bytes, even when bufferSize is smaller.
    int32_t size = std::max<int32_t>(bufferSize, kDtMaxFormatted);
    char out[kDtMaxFormatted + 4] = "";
    int16_t rc = 0;
    if (sqlType == SQL_DATE) {
        rc = ColumnFormatDate(mode, TrimRight(original).c_str(), out, sizeof out, displayDateFormat, driverDateFormat);
        if (rc == 0) StrCopyN(text, out, size);
    } else if (sqlType == SQL_TIME) {
        // The time is normalized in a copy, which keeps the caller's text intact on failure.
        StrCopyN(out, TrimRight(original).c_str(), sizeof out);
        if (NormalizeTime(out, sizeof out) != 0) {
            rc = FailureOf(mode);
        } else {
            StrCopyN(text, out, size);
        }
    } else if (sqlType == SQL_TIMESTAMP) {
        std::string all = TrimRight(original);
        // The first blank or control character separates date from time: "2024-03-05 4:07 PM"
        // splits into "2024-03-05" and "4:07 PM", which becomes 16:07:00.
        size_t cut = 0;
        while (cut < all.size() && static_cast<unsigned char>(all[cut]) >= '!') ++cut;
        std::string datePart = all.substr(0, cut);
        std::string timePart = Trim(all.substr(cut).substr(0, kDtMaxFormatted));
        rc = ColumnFormatDate(mode, datePart.c_str(), out, sizeof out, displayDateFormat,
                              useIsoForTimestamp ? kIsoDate : driverDateFormat);
        // A timestamp without a time part gets midnight.
        char time[kDtMaxFormatted + 4] = "00:00:00";
        if (rc == 0 && !timePart.empty()) {
            StrCopyN(time, timePart.c_str(), sizeof time);
            if (NormalizeTime(time, sizeof time) != 0) rc = FailureOf(mode);
        }
        if (rc == 0) {
            std::string joined = std::string(out) + " " + time;
            StrCopyN(text, joined.c_str(), size);
        }
    }
    if (rc != 0) AddErrorInfo(*this, original.c_str());
    return rc;
}

// Keywords are compared without regard to case, and other text is evaluated as an expression.
// Whatever yields no value leaves an empty string in the buffer; the return is 0 in each case.
int16_t CResultColumn::SetDefaultValue() {
    const char* d = defaultValue.c_str();
    if (!valuePointer || bufferSize == 0) return 0;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = "";
    std::string value;
    if (StrCompareNoCase(d, "CURRENT_TIME") == 0) {
        std::strftime(text, sizeof text, "%H:%M:%S", &local);
        value = text;
    } else if (StrCompareNoCase(d, "CURRENT_DATE") == 0) {
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        value = text;
    } else if (StrCompareNoCase(d, "CURRENT_TIMESTAMP") == 0) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        value = text;
    } else if (StrCompareNoCase(d, "NEW_RECNUM") == 0) {
        CDataStream* stream = Stream();
        // The new record's number is one past the current count, translated by the row file when
        // there is one. Without a stream it is 1.
        int32_t next = (stream ? stream->RecordCount() : 0) + 1;
        if (stream && stream->RowFile()) next = stream->RowFile()->MapRecordNumber(next);
        value = std::to_string(next);
    } else if (StrCompareNoCase(d, "CURRENT_USER") == 0) {
        CDataStream* stream = Stream();
        if (stream && stream->dbLink && stream->dbLink->hdbc != SQL_NULL_HDBC) {
            char user[kMaxUserName + 1] = "";
            SQLSMALLINT length = 0;
            if (SQL_SUCCEEDED(SQLGetInfo(stream->dbLink->hdbc, SQL_USER_NAME, user, sizeof user, &length))) {
                value = user;
            }
        }
        // Stands in when there is no connection or the driver gives no name.
        if (value.empty()) value = "User";
    } else if (!(columnFlags & kColComputed) && defaultValue.length > 0 && defaultValue.length < bufferSize) {
        TextBuf result;
        // Without an evaluator, or when evaluation fails, the value stays empty and the
        // expression's own text is not stored.
        if (ColumnExpressions().evalToText && ColumnExpressions().evalToText(*this, d, 0, &result) == 0) {
            value = result.c_str();
        }
    }
    // The size was tested for zero above, so the subtraction can't wrap. With a buffer of 10, a
    // value of 12 characters keeps 9 and its terminator.
    if (value.size() >= bufferSize) value.resize(bufferSize - 1u);
    std::memcpy(valuePointer, value.c_str(), value.size() + 1);
    // Without a default text the buffer is emptied but a NULL column stays NULL.
    if (defaultValue.length > 0) {
        *StatusWord() &= ~kValueNull;
        // Only the NULL marker is replaced; another length already there is kept.
        if (lengthIndicator == SQL_NULL_DATA) lengthIndicator = static_cast<SQLLEN>(value.size());
    }
    return 0;
}
