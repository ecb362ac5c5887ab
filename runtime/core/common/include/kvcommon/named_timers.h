// Named interval timers: each start takes an entry of one table per deliverable
// (shared by all its applications) that records how many milliseconds passed
// until the stop; the report writes every entry to the trace and empties the
// table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CNamedObject;

// The table's owner tag in the run-time's allocator.
inline constexpr uint16_t kMemTagTimerTable = 1000;
inline constexpr int32_t kNamedTimerEntries = 1200;
inline constexpr int32_t kNamedTimerLastIndex = 1198;  // at most 1199 timers are kept
inline constexpr int32_t kNamedTimerNameSize = 20;
inline constexpr size_t kNamedTimerFirstMax = 16;  // characters of the first text
inline constexpr size_t kNamedTimerNameMax = 18;   // characters of the whole name
inline constexpr int32_t kNamedTimerRunning = -1;
inline constexpr uint32_t kNamedTimerMaxShown = 0xFFFFFF;
inline constexpr const char kOpenTimerText[] = "<Open Timer>";

struct NamedTimerEntry {
    char name[kNamedTimerNameSize];
    int32_t elapsed;  // milliseconds, kNamedTimerRunning until stopped
};
static_assert(sizeof(NamedTimerEntry) == 24);

struct NamedTimerTable {
    NamedTimerEntry entries[kNamedTimerEntries];
    int32_t count;
    int32_t cursor;  // the entry NamedTimerEnum gave last
};
static_assert(sizeof(NamedTimerTable) == kNamedTimerEntries * 24 + 8);

// The caller's handle of a started timer; index -1 when no timer was started.
struct NamedTimer {
    int32_t index = -1;
    uint32_t start = 0;
};

// Starts a timer named "<first>-<second>" (first cut to 16 characters, the
// whole name to 18). When the table cannot be had or is full, the timer's
// index is -1 and stop and report pass it over.
void NamedTimerStart(const char* first, const char* second, NamedTimer* timer);
// Stores the milliseconds since the start (wrapping with the tick count).
void NamedTimerStop(const NamedTimer& timer);
// With a non-empty `name`: the elapsed value of the first entry whose whole
// name begins `name` (ignoring case). With an empty one: the first entry
// (`next` 0) or the one after the previous (`next` 1), its name copied into
// `name` (room for kNamedTimerNameSize bytes). 0, or -1 when there is none.
int16_t NamedTimerEnum(char* name, int16_t next, int32_t* milliseconds);
// Writes one line per entry to the trace ("<name>  <ms>  ms" or "<name>
// <Open Timer>"), through the object's trace when one is given, else to the
// calling task's application; then empties the table (its memory stays).
void NamedTimerReport(CNamedObject* object);
// The lines the report writes, one per entry, without their label.
std::vector<std::string> NamedTimerLines();
// Frees the table (tag 1000) and forgets it; the next start allocates anew.
void NamedTimerTableFree();
// The table as it stands, null before the first start (for tests).
const NamedTimerTable* NamedTimerTableGet();
