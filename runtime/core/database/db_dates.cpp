// Date formats of connections and of the application's defaults, and the four
// conversions of KVFORMATDATE between display, driver and "%Y-%m-%d" texts.
#include <cstring>
#include <string>

#include "db_global.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "kvutl/dates.h"

namespace {

// Keeps a display and a driver date format for each named connection and for the application's
// defaults, and converts date texts between such formats. SetDateFormat and GetDateFormat pick
// their pair of fields in the same way: those of the connection found under the key made from the
// name, or the defaults when the name is null or gives no key. KVFORMATDATE reads none of these
// fields: its caller passes the formats in, and PatternOf turns them into patterns for
// KV_CONVERTDATE.
constexpr const char kIsoDatePattern[] = "%Y-%m-%d";

// A given format, trimmed; an empty one is the Windows short-date pattern.
void StoreFormat(char* field, const char* format) {
    // A null format leaves the field as it was, so SetDateFormat can change one of its two formats
    // alone.
    if (!format) return;
    std::string text = format;
    StrTrim(text.data());
    // StrTrim works inside the buffer and text.size() keeps its old value, so the first character
    // tells whether anything is left.
    if (text.c_str()[0] == '\0') {
        char pattern[kDtPatternBufferSize];
        KV_REFRESHDATE(pattern);
        DbCopyDateFormat(field, pattern);
    } else {
        DbCopyDateFormat(field, text.c_str());
    }
}

const char* PatternOf(const char* format) {
    if (!format) return "";
    // The ODBC format name is a keyword and not a pattern, so it is replaced before KV_CONVERTDATE
    // sees it.
    return StrCompareNoCase(format, kDbOdbcDateFormat) == 0 ? kIsoDatePattern : format;
}

}  // namespace

int16_t CDbGlobal::SetDateFormat(const char* name, const char* display, const char* driver) {
    char key[kObjectKeySize];
    char* displayField = defaultDisplayDateFormat;
    char* driverField = defaultDriverDateFormat;
    if (name && MakeObjectName(key, name, "D") == 0) {
        auto it = connections_.find(key);
        if (it == connections_.end()) return kDbErrSetDateFormatName;
        displayField = it->second->displayDateFormat;
        driverField = it->second->driverDateFormat;
    }
    StoreFormat(displayField, display);
    StoreFormat(driverField, driver);
    return kRtOk;
}

int16_t CDbGlobal::GetDateFormat(const char* name, char* display, char* driver) {
    char key[kObjectKeySize];
    const char* displayField = defaultDisplayDateFormat;
    const char* driverField = defaultDriverDateFormat;
    if (name && MakeObjectName(key, name, "D") == 0) {
        auto it = connections_.find(key);
        if (it == connections_.end()) return kDbErrGetDateFormatName;
        displayField = it->second->displayDateFormat;
        driverField = it->second->driverDateFormat;
    }
    // A buffer that is given must have room for kDbDateFormatSize characters.
    if (display) StrCopyN(display, displayField, kDbDateFormatSize);
    if (driver) StrCopyN(driver, driverField, kDbDateFormatSize);
    return kRtOk;
}

KV_EXPORT int16_t KVFORMATDATE(int16_t conversion, const char* input, char* output, int16_t size, const char* display,
                               const char* driver) try {
    if (size < kDbFormatDateMinSize) return kDbErrFormatDateSize;
    if (!output) return kRtOk;
    const char* text = input ? input : "";
    char result[kDtMaxFormatted] = "";
    EvlDateStruct date{};
    switch (conversion) {
    case kDbDateDisplayToIso:
    case kDbDateDriverToIso: {
        bool fromDisplay = conversion == kDbDateDisplayToIso;
        const char* pattern = PatternOf(fromDisplay ? display : driver);
        output[0] = '\0';
        // Parsing and formatting have separate error codes. For example, "05/03/2024" with
        // "%d/%m/%Y" fills date with 5 March 2024, and the second call writes "2024-03-05".
        if (KV_CONVERTDATE(text, DTCNV_TEXT, &date, DTCNV_STRUCT, pattern) != 0)
            return fromDisplay ? kDbErrFromDisplay : kDbErrFromDriver;
        if (KV_CONVERTDATE(&date, DTCNV_STRUCT, result, DTCNV_TEXT, kIsoDatePattern) != 0)
            return fromDisplay ? kDbErrDisplayToIso : kDbErrDriverToIso;
        break;
    }
    case kDbDateIsoToDisplay:
    case kDbDateIsoToDriver: {
        bool toDisplay = conversion == kDbDateIsoToDisplay;
        output[0] = '\0';
        if (KV_CONVERTDATE(text, DTCNV_AUTOTEXT, result, DTCNV_TEXT, PatternOf(toDisplay ? display : driver)) != 0)
            return toDisplay ? kDbErrToDisplay : kDbErrToDriver;
        break;
    }
    default:
        // An unknown conversion counts as success and leaves output untouched.
        return kRtOk;
    }
    StrCopyN(output, result, size);
    return kRtOk;
} catch (...) {
    return kDbErrToDisplay;
}
