// The design-time requests: each code opens its editor or calls its builder
// entry; the editors report only through what they write, so every request
// that ran answers 0. A builder entry the library lacks is not called.
#include "map_go.h"

#include "action_list_dialog.h"
#include "application.h"
#include "binding_dialogs.h"
#include "builder_procs.h"
#include "column_attr_dialog.h"
#include "crosstab_dialog.h"
#include "kv/rt_errors.h"
#include "kvlib/hostctl.h"
#include "mode_dialogs.h"
#include "trigger_builder.h"

namespace {

// The scratch text the default-form generators write into; what they write is
// not used.
constexpr uint16_t kDefaultFormScratchSize = 130;

}  // namespace

int16_t MapGoRequest(HWND window, intptr_t text, int32_t* data, int16_t code, CRtApplication& app) {
    // The editors that work on a host object take it from the data as given.
    void* host = data;
    int32_t scratch = 0;
    if (!data) data = &scratch;
    BuilderProcs* procs = AppBuilderProcs(app);
    if (!procs) return kRtErrAppAlloc;
    char formScratch[kDefaultFormScratchSize] = "";
    auto* nameBuffer = reinterpret_cast<char*>(text);
    switch (code) {
    case kMapGoBinding:
        RunBindObjectsDialog(window, app);
        break;
    case kMapGoTriggerList:
        BuildTriggerList(app, nameBuffer, window);
        break;
    case kMapGoVcDefaultForm:
        if (procs->generateVcDefaultForm) procs->generateVcDefaultForm(window, formScratch, sizeof formScratch, *data);
        break;
    case kMapGoDefaultForm:
        if (procs->generateDefaultForm) procs->generateDefaultForm(window, formScratch, sizeof formScratch, *data);
        break;
    case kMapGoDbMode:
        RunDbModeDialog(window, data);
        break;
    case kMapGoCursorMode:
        RunCursorModeDialog(window, data);
        break;
    case kMapGoZubForm:
        if (procs->generateZubDefaultForm)
            procs->generateZubDefaultForm(window, nameBuffer, kMapGoNameBufferSize, data);
        break;
    case kMapGoZubReport:
        if (procs->generateZubRpt) procs->generateZubRpt(window, app.handle, nameBuffer, kMapGoNameBufferSize, data);
        break;
    case kMapGoColumnAttributes:
        RunColumnAttributesDialog(app, nameBuffer, window);
        break;
    case kMapGoActionList:
        if (host) RunActionListEditor(window, nameBuffer, host, app);
        break;
    case kMapGoCrossTab:
        if (host) RunCrosstabSpecEditor(window, nameBuffer, host, app);
        break;
    default:
        // 1007 and codes outside the table do nothing.
        break;
    }
    return kRtOk;
}
