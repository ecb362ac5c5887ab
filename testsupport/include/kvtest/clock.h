// Fixed moments for tests that read the clock or show dates.
#pragma once

#include <ctime>

namespace kvtest {

// The moment of a date and time of day on the machine's own calendar (its
// time zone and summer time); month 1 to 12.
std::time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace kvtest
