// The builder library's use count and module handle. A module that unloads
// while uses remain frees the library itself.
#include "kvcommon/builder_lib.h"

#include "win/kernel.h"

namespace {

// Win16 LoadLibrary answers below 32 for a failure.
constexpr HINSTANCE kFirstModuleHandle = 32;

struct BuilderLibrary {
    int16_t useCount = 0;
    HINSTANCE module = 0;
    ~BuilderLibrary() {
        if (module && useCount > 0) FreeLibrary(module);
        module = 0;
        useCount = 0;
    }
};

BuilderLibrary gLibrary;

template <typename P>
P Resolve(const char* name) {
    if (!gLibrary.module) return nullptr;
    return reinterpret_cast<P>(GetProcAddress(gLibrary.module, name));
}

}  // namespace

void BuilderLibLoad(const char* fileName, BuilderProcs* procs) {
    if (gLibrary.useCount <= 0) {
        // A use is counted only while the library is held, so that a library
        // that could not be loaded is looked for again on the next request.
        HINSTANCE module = LoadLibrary(fileName);
        gLibrary.module = module >= kFirstModuleHandle ? module : 0;
        gLibrary.useCount = gLibrary.module ? 1 : 0;
    } else {
        ++gLibrary.useCount;
    }
    if (!procs) return;
    procs->qbeRun = Resolve<BuilderQbeRunProc>("QBE_Run");
    procs->getTriggerInfo = Resolve<BuilderTriggerInfoProc>("GetTriggerInfo");
    procs->generateDefaultForm = Resolve<BuilderDefaultFormProc>("GenerateDefaultForm");
    procs->generateVcDefaultForm = Resolve<BuilderDefaultFormProc>("GenerateVCDefaultForm");
    procs->generateZubDefaultForm = Resolve<BuilderZubFormProc>("GenerateZUBDefaultForm");
    procs->generateZubRpt = Resolve<BuilderZubReportProc>("GenerateZUBRpt");
}

void BuilderLibFree() {
    if (!gLibrary.module || gLibrary.useCount <= 0) return;
    if (--gLibrary.useCount == 0) {
        FreeLibrary(gLibrary.module);
        gLibrary.module = 0;
    }
}

int16_t BuilderLibUseCount() { return gLibrary.useCount; }
HINSTANCE BuilderLibModule() { return gLibrary.module; }
