// The signal lists of an application and the broadcast over them.
#include "signals.h"

#include <string>
#include <vector>

#include "application.h"

namespace {
constexpr int16_t kSignalTraceLevel = 8;
}

void SignalListAdd(CRtObject* object, uint16_t selection, CRtApplication* app) {
    if (!object || !app) return;
    for (int list = 0; list < kSignalLists; ++list) {
        if (selection & (1u << list)) app->signalLists[list].AddUnique(object);
    }
}

void SignalListRemove(CRtObject* object, uint16_t selection, CRtApplication* app) {
    if (!object || !app) return;
    for (int list = 0; list < kSignalLists; ++list) {
        if (selection & (1u << list)) app->signalLists[list].Remove(object);
    }
}

int16_t SignalSend(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code, CRtApplication* app) {
    if (!source) return 0;
    if (!app) app = source->owner;
    if (!app) return 0;
    if (!app->designMode && app->traceLevel > kSignalTraceLevel) {
        std::string line = "Signal - " + std::to_string(list) + " src  " + source->name +
                           "  code = " + std::to_string(code) + " refcount = ";
        line += (list >= 0 && list < kSignalLists) ? std::to_string(source->observerCounts[list]) : "0";
        RtTrace(*app, kSignalTraceLevel + 1, line.c_str());
    }
    if (list < 0 || list >= kSignalLists) return 0;
    ++source->observerCounts[list];
    // A snapshot keeps the walk sound when a receiver subscribes or leaves; a
    // receiver that left before its turn is skipped. A short list's snapshot
    // stays on the stack: a signal goes out for every row fetched and shown.
    constexpr size_t kOnStack = 16;
    CRtObject* few[kOnStack];
    std::vector<CRtObject*> many;
    size_t count = 0;
    size_t at = 0;
    while (CRtObject* o = app->signalLists[list].NextAt(&at)) {
        if (count < kOnStack) {
            few[count] = o;
        } else {
            if (many.empty()) many.assign(few, few + kOnStack);
            many.push_back(o);
        }
        ++count;
    }
    CRtObject* const* receivers = many.empty() ? few : many.data();
    for (size_t i = 0; i < count; ++i) {
        CRtObject* receiver = receivers[i];
        if (!app->signalLists[list].Contains(receiver)) continue;
        if (receiver->observerCounts[list] < 1) receiver->Notify(source, list, info, value, code);
    }
    --source->observerCounts[list];
    return 0;
}
