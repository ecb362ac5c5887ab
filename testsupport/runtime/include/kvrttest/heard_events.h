// Events as a program's event callback hears them, for the bound controls'
// tests: each event's number and its two arguments, and the answers the
// program gives to chosen events.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kv/events.h"

namespace rttest {

struct HeardEvent {
    int16_t event;
    int32_t first;
    int32_t second;
};
inline std::vector<HeardEvent>& Heard() {
    static std::vector<HeardEvent> heard;
    return heard;
}
// The answer written into the record of an event of this number.
inline std::map<int16_t, int32_t>& Answers() {
    static std::map<int16_t, int32_t> answers;
    return answers;
}
// Hears `event` into Heard() and answers it from Answers().
inline void HearEvent(int16_t event, KVGENEVENT* record) {
    Heard().push_back({event, record && record->argument1 ? *static_cast<int32_t*>(record->argument1) : 0,
                       record && record->argument2 ? *static_cast<int32_t*>(record->argument2) : 0});
    auto it = Answers().find(event);
    if (it != Answers().end() && record && record->result) *record->result = it->second;
}

}  // namespace rttest
