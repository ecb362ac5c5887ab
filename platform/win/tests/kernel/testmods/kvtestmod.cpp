// A small library of this build for the module tests: it registers itself as
// "KVTESTMOD" when it loads, with an ordinal table and a string table, and
// unregisters when it unloads.
#include "kv/export.h"
#include "win/kernel.h"

KV_EXPORT int32_t KVTESTADD(int32_t a, int32_t b) { return a + b; }

namespace {

// Reached only through its ordinal: the symbol itself stays hidden.
int32_t Twice(int32_t v) { return 2 * v; }

const KvOrdinal kOrdinals[] = {
    {2, "KVTESTTWICE", reinterpret_cast<FARPROC>(&Twice)},
    {1, "KVTESTADD", reinterpret_cast<FARPROC>(&KVTESTADD)},
};

const StringEntry kStrings[] = {{100, "Test module"}};

struct ModuleRegistration {
    HINSTANCE instance = 0;
    ModuleRegistration() {
        instance = win::RegisterModule("KVTESTMOD");
        win::RegisterOrdinals(instance, kOrdinals);
        win::RegisterStringTable(instance, kStrings);
    }
    ~ModuleRegistration() { win::UnregisterModule(instance); }
} g_registration;

}  // namespace

KV_EXPORT HINSTANCE KVTESTINSTANCE() { return g_registration.instance; }
