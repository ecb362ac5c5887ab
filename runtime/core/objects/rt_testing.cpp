// The test hooks' storage; see rt_testing.h.
#include "rt_testing.h"

namespace rttest {

// Each accessor returns a reference to its own static pointer, null until assigned, so one call
// serves for both reading and setting a hook; ResetHooks clears all four through them.
TraceTap& TraceTapHook() {
    static TraceTap hook = nullptr;
    return hook;
}

StreamMaker& StreamMakerHook() {
    static StreamMaker hook = nullptr;
    return hook;
}

DiagnosticSource& DiagnosticSourceHook() {
    static DiagnosticSource hook = nullptr;
    return hook;
}

DiagnosticReader& DiagnosticReaderHook() {
    static DiagnosticReader hook = nullptr;
    return hook;
}

void ResetHooks() {
    TraceTapHook() = nullptr;
    StreamMakerHook() = nullptr;
    DiagnosticSourceHook() = nullptr;
    DiagnosticReaderHook() = nullptr;
}

}  // namespace rttest
