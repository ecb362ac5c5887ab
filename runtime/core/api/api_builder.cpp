// KVQBERUN and the builder entries an application keeps.
#include <new>

#include "application.h"
#include "builder_procs.h"
#include "entry_layer.h"
#include "kvlib/trace.h"

namespace {

constexpr int16_t kQbeRunFailed = -1;

// Ties the builder library to the application's lifetime: it is loaded with the part and freed
// when the application drops the part.
class CBuilderProcsPart : public RtAppPart {
public:
    CBuilderProcsPart() { BuilderLibLoad(kBuilderLibFile, &procs); }
    ~CBuilderProcsPart() override { BuilderLibFree(); }
    BuilderProcs procs;
};

}  // namespace

// Loads the builder on first use and returns the same entries afterwards. The pointer leads into
// the part the application owns, so it must not outlive that. Null means there was no memory for
// the part.
BuilderProcs* AppBuilderProcs(CRtApplication& app) {
    if (!app.builderProcs) {
        auto* part = new (std::nothrow) CBuilderProcsPart();
        if (!part) return nullptr;
        app.builderProcs.reset(part);
    }
    return &static_cast<CBuilderProcsPart*>(app.builderProcs.get())->procs;
}

KV_EXPORT int16_t KVQBERUN(uint16_t window, RtHandle stream, char* path, uint16_t pathSize, const char* database,
                           uint16_t editWindow, uint16_t word9, HGLOBAL* query, uint16_t word12, uint16_t word13) try {
    if (query) *query = 0;
    CRtApplication* app = nullptr;
    if (RtFindTaskApp(&app) == 0 || !app) return kQbeRunFailed;
    BuilderProcs* procs = AppBuilderProcs(*app);
    // The part can exist without this entry, so the entry is tested on its own before the call.
    if (!procs || !procs->qbeRun) return kQbeRunFailed;
    return procs->qbeRun(window, stream, path, pathSize, database, editWindow, word9, query, word12, word13);
} catch (...) {
    return kQbeRunFailed;
}
