// Fixed moments on the machine's own calendar.
#include "kvtest/clock.h"

namespace kvtest {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;  // the calendar decides whether summer time applies
    return std::mktime(&t);
}

}  // namespace kvtest
