// The date and time settings of the library instance, derived from the
// Windows international settings (WIN.INI "Intl"): date separator and the
// order and widths of the short-date parts, time separator, clock and the
// morning and afternoon designators. Invalid settings fall back to the
// defaults with a trace line; they never fail the library's start.
#include <cstring>

#include "evl_internal.h"
#include "kv/ascii.h"
#include "kvutl/evaluator.h"
#include "kvutl/library.h"
#include "kvutl/testing.h"
#include "kvutl/trace.h"

namespace {

constexpr const char* kTagSettings = "EvlGetDateTimeSettings :";
constexpr const char* kTagFormat = "EvlValidateDateFormat :";
constexpr size_t kPartSize = 6;  // five letters and the NUL
// Forty-eight characters and the NUL; a longer short-date string is cut to fit.
constexpr size_t kShortDateSize = 49;

// Holds the struct's built-in defaults until the first load. Each load starts from a copy of it,
// so a value that the profile does not supply keeps its earlier setting.
EvlDateTimeSettings g_settings;
bool g_loaded = false;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Copies at most `n` characters and at most five, stopping early at a NUL. The destination is
// cleared first, so the result is always terminated, and it must hold kPartSize bytes.
void CopyPart(char* dst, const char* src, size_t n) {
    std::memset(dst, 0, kPartSize);
    if (n > kPartSize - 1) n = kPartSize - 1;
    std::memcpy(dst, src, strnlen(src, n));
}

// Replaces all three parts together: mixing a default with a part that was read could name the
// same field twice.
void SetDefaultParts(char* first, char* second, char* third) {
    CopyPart(first, "MM", 2);
    CopyPart(second, "DD", 2);
    CopyPart(third, "YY", 2);
}

// The field a part names: 'D', 'M' or 'Y', else 0.
char Field(const char* part) {
    char c = kv::ToUpperAscii(part[0]);
    return (c == 'D' || c == 'M' || c == 'Y') ? c : 0;
}

const char* RepeatName(char field) {
    switch (field) {
    case 'D':
        return "Day";
    case 'M':
        return "Month";
    default:
        return "Year";
    }
}

// Cuts a part to the width the library works with, judged by its leading letters: "MMMM" becomes
// "MM", "D" stays "D", "YYYY" stays, while "Y" and "YYY" become "YY". The part must already be in
// capitals, because the test for a long year looks for a capital 'Y'.
void Normalise(char* part) {
    size_t n = std::strlen(part);
    if (n >= 1 && part[1] != part[0]) n = 1;
    char f = kv::ToUpperAscii(part[0]);
    if (f == 'D' || f == 'M') {
        if (n > 2) n = 2;
    } else if (f == 'Y') {
        n = (n >= 3 && part[2] == 'Y') ? (n > 5 ? 5 : n) : (n > 2 ? 2 : n);
    }
    part[n] = '\0';
    if (f == 'Y' && n != 2 && n != 4) CopyPart(part, "YY", 2);
}

int PartLength(char field) {
    for (const auto& part : g_settings.parts)
        if (kv::ToUpperAscii(part[0]) == field) return static_cast<int>(std::strlen(part));
    return 0;
}

}  // namespace

// Judges the parts by their first letter only. The first part is known to name a field before the
// second is compared with it, so an equal second part is a real repeat and not two invalid parts.
void EvlValidateDateFormat(char* first, char* second, char* third) {
    char f1 = Field(first), f2 = Field(second), f3 = Field(third);
    bool bad = true;
    if (!f1) {
        TrcWriteMessage(kTagFormat, "Invalid first part %s", first);
    } else if (f2 == f1) {
        TrcWriteMessage(kTagFormat, "Invalid (%s repeat) second part %s", RepeatName(f2), second);
    } else if (!f2) {
        TrcWriteMessage(kTagFormat, "Invalid second part %s", second);
    } else if (f3 && (f3 == f1 || f3 == f2)) {
        TrcWriteMessage(kTagFormat, "Invalid (%s repeat) third part %s", RepeatName(f3), third);
    } else if (!f3) {
        TrcWriteMessage(kTagFormat, "Invalid third part %s", third);
    } else {
        bad = false;
    }
    if (bad) SetDefaultParts(first, second, third);

    // Position of each field, counted from 1. "DD", "MM", "YYYY" gives 1, 2, 3; any valid order
    // uses each position once, so the sum is 6.
    int pos[3] = {0, 0, 0};  // D, M, Y
    char* parts[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        switch (Field(parts[i])) {
        case 'D':
            pos[0] = i + 1;
            break;
        case 'M':
            pos[1] = i + 1;
            break;
        case 'Y':
            pos[2] = i + 1;
            break;
        default:
            break;
        }
    }
    TrcWriteMessage(kTagFormat, "Interpreted Day %d Month %d Year %d", pos[0], pos[1], pos[2]);
    if (pos[0] + pos[1] + pos[2] != 6 || pos[0] == 0 || pos[1] == 0 || pos[2] == 0) {
        TrcWriteMessage(kTagFormat, "Invalid format (1) D=%d M=%d Y=%d", pos[0], pos[1], pos[2]);
        SetDefaultParts(first, second, third);
    }
    for (char* p : parts) Normalise(p);
    TrcWriteMessage(kTagFormat, "New first %s second %s third %s", first, second, third);
}

// Builds the new settings in a local copy and stores them in one assignment at the end. Every
// problem with the date format ends in the default parts, so the result is 1 in all cases.
int16_t EvlGetDateTimeSettings() {
    UtlIntlProfile profile{};
    ReadIntlProfile(&profile);
    EvlDateTimeSettings s = g_settings;

    char format[kShortDateSize] = {};
    std::memcpy(format, profile.shortDate, strnlen(profile.shortDate, kShortDateSize - 1));
    TrcWriteMessage(kTagSettings, "Win.Ini date format %s", format);

    // The first character that is not a letter becomes the separator: "dd.MM.yyyy" gives '.'.
    for (const char* p = format; *p; ++p) {
        if (!IsLetter(*p)) {
            s.dateSep = *p;
            break;
        }
    }
    char* first = s.parts[0];
    char* second = s.parts[1];
    char* third = s.parts[2];
    // Set before the split, so that a format lacking either separator already has usable parts.
    SetDefaultParts(first, second, third);
    const char* sep1 = std::strchr(format, s.dateSep);
    if (!sep1) {
        TrcWriteMessage(kTagSettings, "Missing first sep");
    } else {
        const char* sep2 = std::strchr(sep1 + 1, s.dateSep);
        if (!sep2) {
            TrcWriteMessage(kTagSettings, "Missing second sep.");
        } else {
            // "M/d/yyyy" splits into "M", "d" and "yyyy". The third part has no closing separator
            // and simply takes up to five of the remaining characters.
            CopyPart(first, format, static_cast<size_t>(sep1 - format));
            CopyPart(second, sep1 + 1, static_cast<size_t>(sep2 - sep1 - 1));
            CopyPart(third, sep2 + 1, kPartSize - 1);
            if (!Field(third)) {
                TrcWriteMessage(kTagSettings, "Invalid third part %s", third);
                SetDefaultParts(first, second, third);
            }
        }
    }
    TrcWriteMessage(kTagSettings, "Read Date format is %s%c%s%c%s", first, s.dateSep, second, s.dateSep, third);
    // Capitals are needed before validation: a lower-case "yyyy" would otherwise be cut to a
    // two-digit year.
    for (auto& part : s.parts)
        for (char* p = part; *p; ++p) *p = kv::ToUpperAscii(*p);
    EvlValidateDateFormat(first, second, third);

    // An empty "sTime" would leave no separator to split times at.
    if (profile.timeSep[0] != '\0') s.timeSep = profile.timeSep[0];
    s.clock = profile.clock24 == 0 ? 1 : 2;
    std::memset(s.am, 0, sizeof s.am);
    std::memset(s.pm, 0, sizeof s.pm);
    std::memcpy(s.am, profile.am, strnlen(profile.am, sizeof s.am - 1));
    std::memcpy(s.pm, profile.pm, strnlen(profile.pm, sizeof s.pm - 1));
    // The cached lengths belong to the old parts, so they are marked unknown and EvlSettings works
    // them out again.
    s.yearLen = s.monthLen = s.dayLen = -1;
    g_settings = s;
    g_loaded = true;
    return 1;
}

// Loads the settings on first use and fills in the part lengths when they are unknown. The
// reference is to the shared instance, so a later reload changes what the holder sees.
const EvlDateTimeSettings& EvlSettings() {
    if (!g_loaded) EvlGetDateTimeSettings();
    if (g_settings.yearLen < 0) g_settings.yearLen = PartLength('Y');
    if (g_settings.monthLen < 0) g_settings.monthLen = PartLength('M');
    if (g_settings.dayLen < 0) g_settings.dayLen = PartLength('D');
    return g_settings;
}

namespace kvutl::testing {
void ReloadDateTimeSettings() { EvlGetDateTimeSettings(); }

DateTimeSettingsView DateTimeSettings() {
    const EvlDateTimeSettings& s = EvlSettings();
    return DateTimeSettingsView{s.dateSep, {s.parts[0], s.parts[1], s.parts[2]}, s.timeSep, s.clock, s.am, s.pm};
}
}  // namespace kvutl::testing
