// The host callback slots: one table of procedures per library instance that
// the host fills once (date conversion of text, LIKE, SOUNDEX, aggregates),
// and two small helpers the library hands its callers: a sort-file compare
// procedure over records that begin with a double, and RTRIM.
#include <cstring>

#include "evl_internal.h"
#include "kvutl/evaluator.h"
#include "kvutl/sortfile.h"

namespace {
EvlProc g_slots[kEvlSlotCount] = {};

// EVLSORTCMPFUNC is handed to the sort files as their compare procedure.
[[maybe_unused]] constexpr SrtCompareProc kSortCompareShape = &EVLSORTCMPFUNC;
}  // namespace

EvlProc EvlCallbackSlot(int16_t slot) {
    if (slot < 0 || slot >= kEvlSlotCount) return nullptr;
    return g_slots[slot];
}

int16_t EVLSETCALLBACK(int16_t slot, EvlProc procedure) {
    if (static_cast<uint16_t>(slot) >= static_cast<uint16_t>(kEvlSlotCount)) return kEvlErrUnsupported;
    g_slots[slot] = procedure;
    return 0;
}

int16_t EVLSORTCMPFUNC(const void* first, const void* second, void* /*context*/) {
    // Sort records carry no alignment promise: read the doubles bytewise.
    double a = 0, b = 0;
    std::memcpy(&a, first, sizeof a);
    std::memcpy(&b, second, sizeof b);
    if (a > b) return 1;
    if (a < b) return -1;
    return 0;
}

int16_t RTRIM(char* text) {
    if (!text) return 0;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = '\0';
    return static_cast<int16_t>(n);
}
