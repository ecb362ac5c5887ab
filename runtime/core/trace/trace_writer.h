// The single writer of trace lines: level test, the application's debug window
// opened on the first line with its banner, numbered and time-stamped records,
// and the dump that an error line starts when the window asks for it.
#pragma once

#include <cstdint>

class CRtApplication;

inline constexpr const char kTraceBannerText[] = "Orvanta ZUB   --- ";

// Writes `text`, a blank and `text2` (nothing when null) to the trace of `app`
// when its level is at least 1 and at least `level`.
void TraceWrite(CRtApplication& app, const char* text, const char* text2, int16_t level);
