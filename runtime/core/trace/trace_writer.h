// The single writer of trace lines: level test, the application's debug window
// opened on the first line with its banner, numbered and time-stamped records,
// and the dump that an error line starts when the window asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CRtApplication;

inline constexpr const char kTraceBannerText[] = "Orvanta ZUB   --- ";

// Writes `text`, a blank and `text2` (nothing when null) to the trace of `app`
// when its level is at least 1 and at least `level`.
void TraceWrite(CRtApplication& app, const char* text, const char* text2, int16_t level);

// The file in the settings folder that keeps the timer report of an
// application that has neither a trace file nor a project log.
inline constexpr const char kTimerReportFile[] = "timers.log";

// Keeps the named timers' report `lines` where it outlives the application:
// the trace file ("TRACEFILE" of "quvo.ini") when one is set, else the project
// log when it is open, else kTimerReportFile in the settings folder, whose
// path then goes to the trace. Returns the file written, "" when none could be.
std::string KeepTimerReport(CRtApplication& app, const std::vector<std::string>& lines);
