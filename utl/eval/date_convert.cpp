// The date and time conversion exports: between ODBC structures and texts in
// a caller's pattern or of a recognised shape, and the default patterns made
// from WIN.INI "intl".
#include <cstring>
#include <new>
#include <string>

#include "kv/ascii.h"
#include "kvutl/dates.h"
#include "win/kernel.h"

namespace {

// Converts dates, times and timestamps by passing them through a structure: the source is copied
// or parsed into a local one, which is then copied to the destination or formatted with the
// caller's pattern. Texts of automatic kind get their pattern from how they begin, or for times
// from an AM or PM mark. The two refresh functions build default patterns from the "intl" settings
// of the Windows profile. The exports return 0 for success and -1 for failure. No buffer size is
// passed in, so callers must supply enough room for any text.
constexpr int16_t kOk = 0;
constexpr int16_t kFail = -1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the one or two digits that begin the text, or -1.
int LeadingNumber(const char* text) {
    if (!text || !IsDigit(text[0])) return -1;
    int v = text[0] - '0';
    // A third digit is ignored, so 123 gives 12. At the end of a one-digit text this reads the
    // terminator, which is no digit.
    if (IsDigit(text[1])) v = v * 10 + (text[1] - '0');
    return v;
}

// The checks that every conversion makes before it writes anything.
bool ValidCall(const void* source, int16_t sourceKind, const void* dest, int16_t destKind, const char* pattern) {
    if (!source || !dest) return false;
    // The automatic kind is accepted for a source only.
    if (destKind != DTCNV_TEXT && destKind != DTCNV_STRUCT) return false;
    if (sourceKind != DTCNV_AUTOTEXT && sourceKind != DTCNV_TEXT && sourceKind != DTCNV_STRUCT) return false;
    // An automatic text going to a structure is the text case that needs no pattern.
    if ((sourceKind == DTCNV_TEXT || destKind == DTCNV_TEXT) && !pattern) return false;
    return true;
}

// The automatic pattern for a date text, or null when the text has no known shape.
const char* AutoDatePattern(const char* text, const char* yearFirst, const char* monthFirst, const char* dayFirst) {
    // The order matters because the tests overlap. 2024-05-01 would also pass as day 20, so the
    // year goes first; 05 passes as month and day and is taken as a month; 13 can only be a day.
    if (DtIsYearFirstText(text)) return yearFirst;
    if (DtIsMonthFirstText(text)) return monthFirst;
    if (DtIsDayFirstText(text)) return dayFirst;
    return nullptr;
}

EvlTimestampStruct Join(const EvlDateStruct& d, const EvlTimeStruct& t, uint32_t fraction) {
    return EvlTimestampStruct{d.year, d.month, d.day, t.hour, t.minute, t.second, fraction};
}

bool EqualsNoCase(const char* a, const char* b) { return lstrcmpi(a, b) == 0; }

}  // namespace

bool DtIsYearFirstText(const char* text) {
    if (!text) return false;
    for (int i = 0; i < 4; ++i) {
        // A short text stops the loop at its terminator, so nothing past it is read.
        if (!IsDigit(text[i])) return false;
    }
    return true;
}

bool DtIsMonthFirstText(const char* text) {
    int v = LeadingNumber(text);
    // The -1 for a text without a leading digit falls outside the range.
    return v >= 1 && v <= 12;
}

bool DtIsDayFirstText(const char* text) {
    int v = LeadingNumber(text);
    return v >= 1 && v <= 31;
}

// The same pattern serves both sides when text goes to text; an automatic source uses the caller's
// pattern for output only.
KV_EXPORT int16_t KV_CONVERTDATE(const void* source, int16_t sourceKind, void* dest, int16_t destKind,
                                 const char* pattern) {
    try {
        if (!ValidCall(source, sourceKind, dest, destKind, pattern)) return kFail;
        EvlDateStruct date{};
        if (sourceKind == DTCNV_STRUCT) {
            // A byte copy, so source need not be aligned for the structure.
            std::memcpy(&date, source, sizeof date);
        } else {
            const char* text = static_cast<const char*>(source);
            const char* use = pattern;
            if (sourceKind == DTCNV_AUTOTEXT) {
                use = AutoDatePattern(text, "%Y-%m-%d", "%m-%d-%Y", "%d-%m-%Y");
                if (!use) return kFail;
            }
            if (DtParsePattern(text, use, &date, nullptr) != kOk) {
                // A failed parse with the caller's pattern still hands over what date holds by
                // then, along with -1. After a failed automatic text, dest is left alone.
                if (sourceKind == DTCNV_TEXT && destKind == DTCNV_STRUCT) std::memcpy(dest, &date, sizeof date);
                return kFail;
            }
        }
        if (destKind == DTCNV_STRUCT) {
            std::memcpy(dest, &date, sizeof date);
            return kOk;
        }
        return DtFormatPattern(&date, nullptr, pattern, static_cast<char*>(dest)) == kOk ? kOk : kFail;
    } catch (...) {
        // Turns any exception into the failure code, so none reaches the caller of the export.
        return kFail;
    }
}

KV_EXPORT int16_t KV_CONVERTTIME(const void* source, int16_t sourceKind, void* dest, int16_t destKind,
                                 const char* pattern) {
    try {
        if (!ValidCall(source, sourceKind, dest, destKind, pattern)) return kFail;
        // A twelve-hour pattern reads and writes its hours as %I. The change is
        // made on a copy: the caller's pattern is only read.
        std::string own;
        if (pattern) {
            own = pattern;
            if ((sourceKind == DTCNV_TEXT || destKind == DTCNV_TEXT) && own.find("%p") != std::string::npos) {
                // "%H:%M %p" becomes "%I:%M %p". The search resumes after the code just changed.
                for (size_t at = own.find("%H"); at != std::string::npos; at = own.find("%H", at + 2))
                    own[at + 1] = 'I';
            }
        }
        // Clears dest before the source is read, so a failed parse leaves an all-zero time. For
        // the same reason a structure result needs a dest that does not overlap the source.
        if (destKind == DTCNV_STRUCT) std::memset(dest, 0, sizeof(EvlTimeStruct));
        EvlTimeStruct time{};
        if (sourceKind == DTCNV_STRUCT) {
            std::memcpy(&time, source, sizeof time);
        } else {
            const char* text = static_cast<const char*>(source);
            const char* use = own.c_str();
            if (sourceKind == DTCNV_AUTOTEXT) {
                // The mark must be all capitals or all small letters; a text with "Pm" is read
                // with the 24-hour pattern.
                bool twelve = std::strstr(text, "AM") || std::strstr(text, "am") || std::strstr(text, "PM") ||
                              std::strstr(text, "pm");
                use = twelve ? "%I:%M:%S%p" : "%H:%M:%S";
            }
            if (DtParsePattern(text, use, nullptr, &time) != kOk) return kFail;
        }
        if (destKind == DTCNV_STRUCT) {
            std::memcpy(dest, &time, sizeof time);
            return kOk;
        }
        return DtFormatPattern(nullptr, &time, own.c_str(), static_cast<char*>(dest)) == kOk ? kOk : kFail;
    } catch (...) {
        return kFail;
    }
}

// Unlike the time conversion, this uses the caller's pattern as it is, without changing %H to %I.
KV_EXPORT int16_t KV_CONVERTDATETIME(const void* source, int16_t sourceKind, void* dest, int16_t destKind,
                                     const char* pattern) {
    try {
        if (!ValidCall(source, sourceKind, dest, destKind, pattern)) return kFail;
        EvlTimestampStruct stamp{};
        if (sourceKind == DTCNV_STRUCT) {
            std::memcpy(&stamp, source, sizeof stamp);
        } else {
            const char* text = static_cast<const char*>(source);
            const char* use = pattern;
            if (sourceKind == DTCNV_AUTOTEXT) {
                // The automatic patterns end at the minutes and read no seconds.
                use = AutoDatePattern(text, "%Y-%m-%d %H:%M", "%m-%d-%Y %H:%M", "%d-%m-%Y %H:%M");
                if (!use) return kFail;
            }
            EvlDateStruct date{};
            EvlTimeStruct time{};
            int16_t rc = DtParsePattern(text, use, &date, &time);
            // Joined before rc is tested, because the failure path below may still copy the stamp
            // out. Text has no fraction here, so it is 0.
            stamp = Join(date, time, 0);
            if (rc != kOk) {
                if (sourceKind == DTCNV_TEXT && destKind == DTCNV_STRUCT) std::memcpy(dest, &stamp, sizeof stamp);
                return kFail;
            }
        }
        if (destKind == DTCNV_STRUCT) {
            std::memcpy(dest, &stamp, sizeof stamp);
            return kOk;
        }
        // Formatting takes date and time apart and the fraction is not passed on; only a structure
        // result keeps it.
        const EvlDateStruct date{stamp.year, stamp.month, stamp.day};
        const EvlTimeStruct time{stamp.hour, stamp.minute, stamp.second};
        return DtFormatPattern(&date, &time, pattern, static_cast<char*>(dest)) == kOk ? kOk : kFail;
    } catch (...) {
        return kFail;
    }
}

KV_EXPORT int16_t KV_REFRESHDATE(char* out) {
    if (!out) return kFail;
    char country[64];
    GetProfileString("intl", "sCountry", "United States", country, sizeof country);
    country[sizeof country - 1] = 0;
    // Puts the month first for these two countries. It is used only if the short date setting
    // yields no characters.
    const char* fallback =
        (EqualsNoCase(country, "United States") || EqualsNoCase(country, "Canada")) ? "%m/%d/%y" : "%d/%m/%y";
    char shortDate[kDtMaxShortDate + 1];
    GetProfileString("intl", "sShortDate", "", shortDate, sizeof shortDate);
    shortDate[sizeof shortDate - 1] = 0;

    // Each run of d, m or y letters becomes one code; every other character
    // stands for itself. Two output bytes per input byte at most, so the
    // buffer holds any result; the bound is kept all the same.
    char built[kDtPatternBufferSize];
    size_t len = 0;
    auto put = [&](const char* piece) {
        // Stops one byte early to keep room for the terminator.
        for (; *piece && len + 1 < sizeof built; ++piece) built[len++] = *piece;
    };
    // Has no step of its own: both branches move p forward.
    for (const char* p = shortDate; *p;) {
        const char c = kv::ToLowerAscii(*p);
        if (c == 'd' || c == 'm' || c == 'y') {
            int run = 0;
            // Compares in lower case, so MM and mm count alike. The terminator differs from c and
            // ends the run.
            while (kv::ToLowerAscii(*p) == c) {
                ++run;
                ++p;
            }
            // The length of the run picks the code: "M/d/yy" gives "%m/%d/%y", "dd.MM.yyyy" gives
            // "%d.%m.%Y", and "dddd" gives the full weekday name, %A.
            if (c == 'y')
                put(run <= 2 ? "%y" : "%Y");
            else if (c == 'd')
                put(run <= 2 ? "%d" : run == 3 ? "%a" : "%A");
            else
                put(run <= 2 ? "%m" : run == 3 ? "%b" : "%B");
        } else {
            const char one[2] = {*p++, 0};
            put(one);
        }
    }
    built[len] = 0;
    // Copies at most kDtPatternBufferSize bytes with the terminator, so out must be that large.
    lstrcpyn(out, len ? built : fallback, kDtPatternBufferSize);
    return kOk;
}

KV_EXPORT int16_t KV_REFRESHTIME(char* out) {
    if (!out) return kFail;
    char am[16];
    GetProfileString("intl", "s1159", "", am, sizeof am);
    am[sizeof am - 1] = 0;
    // Having any morning mark selects the twelve-hour pattern. The longer one takes 11 bytes with
    // its terminator, which out must hold.
    std::strcpy(out, am[0] ? "%I:%M:%S%p" : "%H:%M:%S");
    return kOk;
}
