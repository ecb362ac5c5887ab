// KVQBERUN and the builder entries an application keeps.
#include <new>

#include "application.h"
#include "builder_procs.h"
#include "entry_layer.h"
#include "kvlib/trace.h"

namespace {

constexpr int16_t kQbeRunFailed = -1;

class CBuilderProcsPart : public RtAppPart {
public:
    CBuilderProcsPart() { BuilderLibLoad(kBuilderLibFile, &procs); }
    ~CBuilderProcsPart() override { BuilderLibFree(); }
    BuilderProcs procs;
};

}  // namespace

BuilderProcs* AppBuilderProcs(CRtApplication& app) {
    if (!app.builderProcs) {
        auto* part = new (std::nothrow) CBuilderProcsPart();
        if (!part) return nullptr;
        app.builderProcs.reset(part);
    }
    return &static_cast<CBuilderProcsPart*>(app.builderProcs.get())->procs;
}

KV_EXPORT int16_t KVQBERUN(uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4, uint16_t w5, uint16_t w6, uint16_t w7,
                           uint16_t w8, uint16_t w9, uint16_t w10, uint16_t w11, uint16_t w12, uint16_t w13) try {
    CRtApplication* app = nullptr;
    if (RtFindTaskApp(&app) == 0 || !app) return kQbeRunFailed;
    BuilderProcs* procs = AppBuilderProcs(*app);
    if (!procs || !procs->qbeRun) return kQbeRunFailed;
    return procs->qbeRun(w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13);
} catch (...) {
    return kQbeRunFailed;
}
