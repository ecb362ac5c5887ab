// The host callback slots: one table of procedures per library instance that
// the host fills once (date conversion of text, LIKE, SOUNDEX, aggregates).
#include "evl_internal.h"
#include "kvutl/evaluator.h"

namespace {
EvlProc g_slots[kEvlSlotCount] = {};
}

EvlProc EvlCallbackSlot(int16_t slot) {
    if (slot < 0 || slot >= kEvlSlotCount) return nullptr;
    return g_slots[slot];
}

int16_t EVLSETCALLBACK(int16_t slot, EvlProc procedure) {
    if (static_cast<uint16_t>(slot) >= static_cast<uint16_t>(kEvlSlotCount)) return kEvlErrUnsupported;
    g_slots[slot] = procedure;
    return 0;
}
