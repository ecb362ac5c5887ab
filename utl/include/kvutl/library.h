// The KVUTL30 library object: registers the module when the library loads and
// reads the library's settings once per load ("quvo.ini" section "SETTINGS",
// and the Windows international settings of WIN.INI "Intl").
#pragma once

#include <cstdint>

#include "kv/export.h"

// Module name under which the library announces itself to the window system.
inline constexpr const char* kUtlModuleName = "KVUTL30";
// The library's private settings file and its section.
inline constexpr const char* kUtlSettingsFile = "quvo.ini";
inline constexpr const char* kUtlSettingsSection = "SETTINGS";

// The library's instance handle (0 when the window system refused it).
uint16_t UtlInstance();

// The Windows international settings as read from WIN.INI "Intl" when the
// library loaded (raw texts, each bounded and terminated). The evaluator's
// date and time settings are derived from these.
struct UtlIntlProfile {
    char shortDate[49];  // "sShortDate", default "MM/DD/YY"
    char timeSep[8];     // "sTime", default ":"
    int16_t clock24;     // "iTime", default 0 (twelve-hour clock)
    char am[5];          // "s1159", default "AM"
    char pm[5];          // "s2359", default "PM"
    char country[64];    // "sCountry", default "United States"
};
const UtlIntlProfile& UtlIntlSettings();
// Reads the "Intl" section now into `out` (the load-time reading uses this).
void ReadIntlProfile(UtlIntlProfile* out);
