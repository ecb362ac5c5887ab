// Named interval timers of the shared module. The table is a block of the
// run-time's allocator (tag 1000, through the module record) so that it shows
// in the memory report.
#include "kvcommon/named_timers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework_hooks.h"
#include "kv/ascii.h"
#include "kvcommon/module.h"
#include "kvcommon/named_object.h"
#include "win/kernel.h"

namespace {

// Measures named intervals in one table shared by the whole module. NamedTimerStart allocates the
// table on first use, claims the next entry and leaves its index and start tick in the caller's
// NamedTimer, which NamedTimerStop needs to fill in the elapsed time. The entries can be read by
// name, stepped through with a shared cursor or traced by NamedTimerReport, which then empties the
// table but keeps its memory.
constexpr int16_t kTimerTraceLevel = 1;
constexpr const char kObjectTimerLabel[] = "Timer->";
constexpr const char kAppTimerLabel[] = "timer-->";

NamedTimerTable* gTable = nullptr;

}  // namespace

void NamedTimerStart(const char* first, const char* second, NamedTimer* timer) {
    if (!timer) return;
    // Set first, so that after any early return below NamedTimerStop ignores this timer.
    timer->index = -1;
    if (!gTable) {
        void* block = nullptr;
        if (kCommonModule.services.allocMemory(&block, nullptr, sizeof(NamedTimerTable), kMemTagTimerTable) != 0 ||
            !block)
            return;
        gTable = static_cast<NamedTimerTable*>(block);
        gTable->count = 0;
        gTable->cursor = 0;
    }
    if (gTable->count > kNamedTimerLastIndex) return;
    int32_t index = gTable->count++;
    NamedTimerEntry& entry = gTable->entries[index];
    std::memset(entry.name, 0, sizeof entry.name);
    // Both parts are cut to fit: "load" and "grid" give "load-grid", and a null first part gives
    // "-grid".
    size_t n = first ? strnlen(first, kNamedTimerFirstMax) : 0;
    std::memcpy(entry.name, first, n);
    entry.name[n++] = '-';
    if (second) {
        size_t room = kNamedTimerNameMax - n;
        std::memcpy(entry.name + n, second, strnlen(second, room));
    }
    entry.elapsed = kNamedTimerRunning;
    timer->index = index;
    // The clock is read last, so setting up the entry is not measured.
    timer->start = GetTickCount();
}

void NamedTimerStop(const NamedTimer& timer) {
    if (!gTable || timer.index < 0 || timer.index >= gTable->count) return;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    gTable->entries[timer.index].elapsed = static_cast<int32_t>(GetTickCount() - timer.start);
}

// A non-empty `name` asks for that timer's time. An empty one steps through the table and receives
// the entry's name, so the caller must empty it again before the next step and provide
// kNamedTimerNameSize bytes.
int16_t NamedTimerEnum(char* name, int16_t next, int32_t* milliseconds) {
    if (!gTable || !name) return -1;
    if (name[0]) {
        for (int32_t i = 0; i < gTable->count; ++i) {
            if (kv::StartsWithNoCase(name, gTable->entries[i].name)) {
                if (milliseconds) *milliseconds = gTable->entries[i].elapsed;
                return 0;
            }
        }
        return -1;
    }
    int32_t at = next ? gTable->cursor + 1 : 0;
    // The cursor stays put at the end, so further steps keep failing until a timer is added.
    if (at < 0 || at >= gTable->count) return -1;
    gTable->cursor = at;
    std::memcpy(name, gTable->entries[at].name, kNamedTimerNameSize);
    name[kNamedTimerNameSize - 1] = '\0';
    if (milliseconds) *milliseconds = gTable->entries[at].elapsed;
    return 0;
}

std::vector<std::string> NamedTimerLines() {
    std::vector<std::string> lines;
    if (!gTable) return lines;
    for (int32_t i = 0; i < gTable->count; ++i) {
        const NamedTimerEntry& entry = gTable->entries[i];
        std::string line(entry.name, strnlen(entry.name, sizeof entry.name));
        line += "  ";
        // As unsigned, a negative time becomes at least 2147483648.
        if (static_cast<uint32_t>(entry.elapsed) > kNamedTimerMaxShown) {
            line += kOpenTimerText;
        } else {
            line += std::to_string(entry.elapsed) + "  ms";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void NamedTimerReport(CNamedObject* object) {
    if (!gTable) return;
    for (const std::string& line : NamedTimerLines()) {
        if (object) {
            object->Trace(kObjectTimerLabel, line.c_str(), kTimerTraceLevel);
        } else if (kCommonModule.services.traceShow) {
            kCommonModule.services.traceShow(0, kAppTimerLabel, line.c_str(), kTimerTraceLevel);
        }
    }
    gTable->count = 0;
    gTable->cursor = 0;
}

// The pointer is cleared before the block is freed; a later NamedTimerStart allocates a new table.
void NamedTimerTableFree() {
    if (!gTable) return;
    void* block = gTable;
    gTable = nullptr;
    kCommonModule.services.freeMemory(&block, kMemTagTimerTable);
}

const NamedTimerTable* NamedTimerTableGet() { return gTable; }
