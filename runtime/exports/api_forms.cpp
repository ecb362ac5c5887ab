// The form exports: attach and detach a form, the current form, single
// controls, clearing and the scan for Visual Basic controls.
#include <string>

#include "application.h"
#include "control_services.h"
#include "entry_layer.h"
#include "kv/rt_errors.h"
#include "kvlib/forms.h"
#include "rt_form.h"
#include "rt_registry.h"

namespace {

// These exports turn a handle into a form or an application, let the object do the work and pass
// the result code to ReturnFor. The work can call the host, and the host can end the application,
// so the application's handle and address are saved before the call and compared after it. Only an
// application that is still registered is touched again. KVSETCURRENTFORM merely stores a pointer
// and needs no such check.
constexpr int16_t kTraceAttachLevel = 5;
constexpr const char kTraceAttach[] = "Attach Form    ";

// Null for an unknown handle and also for a form that is a CRtFormBase but not a CRtForm.
CRtForm* FormOf(RtHandle handle) { return dynamic_cast<CRtForm*>(RtFormFromHandle(handle)); }

// The common return, unless the host ended the application meanwhile
// (`address` is the application's, taken while it was alive).
int16_t ReturnFor(RtHandle appHandle, const void* address, CRtApplication* app, int16_t code) {
    // `app` must not be dereferenced before this test passes. When it fails, the code goes back as
    // it is, without ApiReturn.
    if (!RtStillRegistered(appHandle, kKindApplication, address)) return code;
    return ApiReturn(app, code);
}

// The registry compares untyped addresses, so the conversion to CRtObject has to come first: a
// base part may lie at a different address than the whole object.
const void* AddressOf(CRtApplication* app) { return static_cast<CRtObject*>(app); }

}  // namespace

KV_EXPORT int16_t KVATTACHFORM(RtHandle handle, const char* name, RtHandle* out, uint16_t window) try {
    if (out) *out = 0;
    // Handle 0 stands for the calling task's application.
    CRtApplication* app = RtAppFromHandle(handle == 0 ? RtFindTaskApp(nullptr) : handle);
    if (!app) return kRtErrBadHandleAttachForm;
    RtHandle appHandle = app->handle;
    const void* address = AddressOf(app);
    // A null or empty name takes the default. A long one is cut before MakeUniqueName sees it, so
    // uniqueness is judged on the shortened name.
    std::string formName = (name && name[0]) ? std::string(name).substr(0, kMaxFormNameGiven) : kDefaultFormName;
    app->MakeUniqueName(&formName);
    TextBufSet(&app->currentObject, formName.c_str());
    int16_t rc = kRtErrFormNameIllegal;
    // Only an answer of 0 lets the attach go ahead; otherwise the error preset in rc is returned
    // and no form is created.
    if (IsNameStartChar(formName.c_str()) == 0) {
        if (app->traceLevel >= kTraceAttachLevel) {
            RtTrace(*app, kTraceAttachLevel, (std::string(kTraceAttach) + formName).c_str());
        }
        rc = app->AttachForm(formName.c_str(), window, out, 0);
    }
    return ReturnFor(appHandle, address, app, rc);
} catch (...) {
    return kRtErrNoFormMemory;
}

KV_EXPORT int16_t KVDETACHFORM(RtHandle handle) try {
    CRtFormBase* form = RtFormFromHandle(handle);
    if (!form) return kRtErrBadHandleDetachForm;
    CRtApplication* app = form->owner;
    if (!app) return kRtErrBadHandleDetachForm;
    // The form's host hears that it goes, and may end the application.
    RtHandle appHandle = app->handle;
    const void* address = AddressOf(app);
    // Arguments are evaluated before the call, so DetachForm has finished by the time ReturnFor
    // checks the registration. The form must not be used after this.
    return ReturnFor(appHandle, address, app, app->DetachForm(form));
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVCLEARFORM(RtHandle handle) try {
    CRtForm* form = FormOf(handle);
    if (!form) return kRtErrBadHandleClearForm;
    CRtApplication* app = form->owner;
    RtHandle appHandle = app ? app->handle : 0;
    const void* address = app ? AddressOf(app) : nullptr;
    int16_t rc = form->ClearControls();
    // A form without an application can still be cleared; its code is then returned directly, as
    // there is no owner to report to.
    return app ? ReturnFor(appHandle, address, app, rc) : rc;
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVSETCURRENTFORM(RtHandle handle) try {
    CRtFormBase* form = RtFormFromHandle(handle);
    if (!form) return kRtErrBadHandleSetCurrentForm;
    // A form without an owner changes nothing, and the answer is still kRtOk.
    if (form->owner) form->owner->currentForm = form;
    return kRtOk;
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVATTACHCONTROL(RtHandle handle, const char* bindingText, int16_t kind, uint16_t window,
                                  intptr_t hostRecord, int16_t hostType) try {
    CRtForm* form = FormOf(handle);
    if (!form) return kRtErrBadHandleAttachControl;
    CRtApplication* app = form->owner;
    if (!app) return kRtErrBadHandleAttachControl;
    RtHandle appHandle = app->handle;
    const void* address = AddressOf(app);
    // Copied now because the error text below is built after AttachControl, when the form may be
    // gone.
    std::string formName = form->name;
    int16_t rc = kRtOk;
    if (!bindingText || !bindingText[0]) {
        rc = kRtErrAttachControlText;
    } else if (!form->AttachControl(bindingText, kind, window, hostRecord, hostType)) {
        rc = kRtErrAttachControlFailed;
    }
    // On failure the current object names the control that was asked for: form Orders with binding
    // text Name gives "Orders:Name", and a null binding text gives "Orders:". The registration is
    // tested first because this writes into the application.
    if (rc < 0 && RtStillRegistered(appHandle, kKindApplication, address)) {
        TextBufSet(&app->currentObject, (formName + ":" + (bindingText ? bindingText : "")).c_str());
    }
    return ReturnFor(appHandle, address, app, rc);
} catch (...) {
    return kRtErrAttachControlFailed;
}

KV_EXPORT int16_t KVDETACHCONTROL(RtHandle handle, const char* name) try {
    CRtForm* form = FormOf(handle);
    if (!form || !form->owner) return kRtErrBadHandleDetachControl;
    CRtApplication* app = form->owner;
    RtHandle appHandle = app->handle;
    const void* address = AddressOf(app);
    // As with KVDETACHFORM, the control's work is done before ReturnFor tests whether the
    // application is still there.
    return ReturnFor(appHandle, address, app, form->DetachControl(name));
} catch (...) {
    return kRtOk;
}

KV_EXPORT int16_t KVSCANFORMFORVBX(RtHandle handle, uint16_t window) try {
    CRtForm* form = FormOf(handle);
    if (!form || !form->owner) return kRtErrBadHandleDetachForm;
    CRtApplication* app = form->owner;
    RtHandle appHandle = app->handle;
    const void* address = AddressOf(app);
    return ReturnFor(appHandle, address, app, form->ScanForVbx(window));
} catch (...) {
    return kRtOk;
}
