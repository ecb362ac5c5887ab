// Forms at run time: a Form or Report gets its window and its children's from
// the visual-object engine inside a host window or a form dialog, the class
// procedures hear that each window exists and attach to the run-time, and the
// run-time runs the queued start-up steps (KVGO). Running a Folder loads its
// splash form and its start-up form.
#include <cstring>
#include <string>

#include "api_return.h"
#include "class_services.h"
#include "kv/ascii.h"
#include "kv/class_messages.h"
#include "kvlib/hostctl.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "win/dialogs.h"
#include "win/user.h"

namespace {

// Load flags.
constexpr uint32_t kLoadReportKeepMask = 0x0F;
// Value of the low four load bits that keeps a report loaded after ExLoadForm; any other value
// there unloads it again at once.
constexpr uint32_t kLoadReportKeep = 3;
// Suppresses the attach message and KVGO while windows are made, so the form appears without its
// start-up steps.
constexpr uint32_t kLoadNoRun = 0x100;
// Each object attaches right after its own window is created. It has no effect together with
// kLoadNoRun.
constexpr uint32_t kLoadAttach = 0x200;
constexpr uint32_t kLoadClearRunFlags = 0x400;
constexpr uint32_t kLoadDialog = 0x800;
constexpr uint32_t kLoadModal = 0x1000;
constexpr uint32_t kLoadChildDialog = 0x2000;
// The engine is not asked to create windows, and the created and attach messages tied to that are
// skipped too.
constexpr uint32_t kLoadWindowExists = 0x10000;
constexpr uint32_t kLoadRegisterVbx = 0x20000;
constexpr uint32_t kLoadReportDialog = 0x40000;
// Combines kLoadDialog, kLoadAttach and kLoadNoRun (0x800 + 0x200 + 0x100 = 0xB00) with the bit
// 0x100000. Because of kLoadNoRun a splash form opens in a dialog without attaching or running.
constexpr uint32_t kLoadSplash = 0x100B00;

// Form dialog templates.
constexpr int16_t kTemplateModal = 950;
constexpr int16_t kTemplateChild = 952;
constexpr int16_t kTemplateModeless = 120;

// FolderType value with which Go accepts a folder that names no start-up form.
constexpr int16_t kFolderReportsOnly = 2;
constexpr int16_t kMasterQueryGoType = 20;
constexpr const char kMdiClientClass[] = "MDIClient";

bool IsFormOrReport(uint16_t base) { return base == kPrsClassForm || base == kPrsClassReport; }

// A Name-typed value of the object's data (StartUpForm, SplashForm, MasterQuery).
std::string NameValue(PrsOb* ob, const char* property) {
    uint8_t scratch[kPrsInlineLimit];
    const void* v = ob->CurrentValue(property, scratch);
    if (!v) return {};
    const char* text = static_cast<const char*>(v);
    // Reads at most kPrsNameSize characters, so a name that fills its field without a terminator
    // does not run past it.
    return std::string(text, strnlen(text, kPrsNameSize));
}

// A property without a value reads as 0, so callers cannot tell it from a stored 0.
int16_t ShortValue(PrsOb* ob, const char* property) {
    uint8_t scratch[kPrsInlineLimit];
    const void* v = ob->CurrentValue(property, scratch);
    int16_t value = 0;
    if (v) std::memcpy(&value, v, sizeof value);
    return value;
}

// The child of `parent` named `name` whose class is a Form or a Report.
PrsOb* FindFormChild(PrsOb* parent, const std::string& name) {
    // Looks at direct children only, ignoring case; FindInSubtree is the one that descends.
    for (PrsOb* c : parent->children)
        if (!c->deleted && IsFormOrReport(c->BaseClass()) && kv::EqualNoCase(c->Name(), name)) return c;
    return nullptr;
}

// The first object of the subtree named `name`.
PrsOb* FindInSubtree(PrsOb* ob, const std::string& name) {
    // Depth first: a child is compared before its own children, and its whole branch before the
    // next sibling. `ob` itself is not compared, and a deleted child hides everything below it.
    for (PrsOb* c : ob->children) {
        if (c->deleted) continue;
        if (kv::EqualNoCase(c->Name(), name)) return c;
        if (PrsOb* found = FindInSubtree(c, name)) return found;
    }
    return nullptr;
}

}  // namespace

// Without a class procedure the answer is 0, which callers take as success. That is also the state
// after FreeRunBlock, so messages that matter must be sent before it.
int32_t PrsOb::SendClass(uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!runBlock.classProc) return 0;
    return runBlock.classProc(&runBlock, runBlock.window, message, wParam, lParam);
}

// Climbs the parent chain, starting with the window itself. For a control inside an MDI client
// inside a frame, `preferMdiClient` gives the client and otherwise the frame. Without an MDI
// client the outermost window is returned, and an invalid handle comes back unchanged.
uint16_t PrsFindMdiClient(uint16_t window, bool preferMdiClient) {
    uint16_t outer = window;
    for (HWND w = window; w && IsWindow(w); w = GetParent(w)) {
        char name[64] = {};
        GetClassName(w, name, sizeof name);
        if (preferMdiClient && kv::EqualNoCase(name, kMdiClientClass)) return w;
        outer = w;
    }
    return outer;
}

// Works top down, because the engine creates each window from its parent's run block. The first
// negative code stops the walk and is passed up; windows already made stay until the form is
// unloaded.
int16_t PrsOb::CreateWindows(PrsOb* form, uint32_t flagsIn) {
    if (deleted) return 0;
    if (int16_t rc = PrepareRunBlock(); rc < 0) return rc;
    if (flagsIn & kLoadClearRunFlags) runBlock.runFlags = 0;
    runBlock.form = form;
    int16_t rc = 0;
    RyxEntryTable* engine = set->engine;
    // An object whose parent has no window gets none either, but its run block is still prepared
    // and its children are still visited.
    if (!(flagsIn & kLoadWindowExists) && engine && parentOb && parentOb->HasWindow()) {
        if ((rc = engine->RyxCreateChildWindow(&runBlock, &parentOb->runBlock)) < 0) return rc;
        SendClass(KVHOSTMSG_CREATED);
        // Attach follows the created message, so the class procedure knows of its window before it
        // joins the run-time.
        if ((flagsIn & kLoadAttach) && !(flagsIn & kLoadNoRun)) {
            int32_t attached = SendClass(KVHOSTMSG_ATTACH);
            if (attached < 0) return static_cast<int16_t>(attached);
        }
    }
    if (!(flags & kPrsObLoaded))
        if ((rc = Open(false)) < 0) return rc;
    // Iterates over a copy of the list, since class procedures and the engine run during the walk
    // and a change to `children` must not invalidate the iterator.
    for (PrsOb* c : std::list<PrsOb*>(children)) {
        if ((rc = c->CreateWindows(form, flagsIn)) < 0) return rc;
    }
    return 0;
}

// With `subtree` set, children are torn down before this object's run block is freed, so the
// parent's block is still valid while they go.
void PrsOb::DestroyWindows(bool subtree) {
    if (set->engine && runBlock.engineObject) set->engine->RyxDestroyObject(&runBlock);
    if (subtree)
        for (PrsOb* c : std::list<PrsOb*>(children)) c->DestroyWindows(true);
    // Cleared here as well because FreeRunBlock returns early, without zeroing anything, for an
    // object that is not prepared.
    runBlock.form = nullptr;
    FreeRunBlock();
}

// Attaches parents before children and stops at the first negative answer: if the second of three
// children answers -5, the third is not reached and -5 is returned.
int16_t PrsOb::AttachTree() {
    if (deleted) return 0;
    if (int16_t rc = Open(false); rc < 0) return rc;
    // An object whose form is not loaded has no run block yet: the class
    // procedure is reached through the block.
    if (int16_t rc = PrepareRunBlock(); rc < 0) return rc;
    auto result = static_cast<int16_t>(SendClass(KVHOSTMSG_ATTACH));
    for (PrsOb* c : std::list<PrsOb*>(children)) {
        if (result < 0) break;
        result = c->AttachTree();
    }
    return result;
}

// Loads into an existing window and makes no dialog. A form that already has a host or a window is
// refused, so UnloadForm must come before a second load. The steps are block, form window, child
// windows, opened message, run-time start, engine start.
int16_t PrsOb::ExLoadForm(uint16_t hostWindowIn, uint32_t flagsIn) {
    if (hostWindow || HasWindow() || !IsFormOrReport(BaseClass()) || !IsWindow(hostWindowIn))
        return kPrsErrLoadSequence;
    Trace("Ex Load Form", Name().c_str(), 1);
    if (int16_t rc = Open(true); rc < 0) return rc;
    if (int16_t rc = PrepareRunBlock(); rc < 0) return rc;
    // Has to precede RyxCreateForm, which receives the run block, so that the form is created as
    // not visible.
    if (flagsIn & kLoadChildDialog) runBlock.Visible = 0;
    if (flagsIn & kLoadClearRunFlags) runBlock.runFlags = 0;
    runBlock.form = this;
    hostWindow = hostWindowIn;
    runBlock.window = hostWindowIn;
    bool report = BaseClass() == kPrsClassReport;
    // This bit only tells Go to choose a dialog for a report; the engine and the children get the
    // flags without it.
    if (report) flagsIn &= ~kLoadReportDialog;
    int16_t rc = 0;
    RyxEntryTable* engine = set->engine;
    if (!(flagsIn & kLoadWindowExists) && engine) {
        if ((rc = engine->RyxCreateForm(&runBlock, hostWindowIn, 0, flagsIn)) < 0) return rc;
        SendClass(KVHOSTMSG_CREATED);
        if ((flagsIn & kLoadAttach) && !(flagsIn & kLoadNoRun)) {
            int32_t attached = SendClass(KVHOSTMSG_ATTACH);
            if (attached < 0) return static_cast<int16_t>(attached);
        }
    }
    // The children need the form's window as their parent, so they follow it; the form goes along
    // as the owner stored in each child's block.
    for (PrsOb* c : std::list<PrsOb*>(children))
        if ((rc = c->CreateWindows(this, flagsIn)) < 0) return rc;
    // In design mode the windows are enough: no opened message, no KVGO and no engine start
    // follow, and a report is not unloaded below.
    if (set->mode == kPrsModeDesign) return rc;
    SendClass(KVHOSTMSG_FORMOPENED);
    // By now the form and all its children have had their chance to attach, so KVGO finds their
    // start-up steps queued.
    if (!(flagsIn & kLoadNoRun)) {
        if ((flagsIn & kLoadRegisterVbx) && engine) engine->RyxRegisterVBX(&runBlock);
        rc = KVGO(set->AppHandle(), 0);
    }
    if (rc >= 0) {
        // The engine answers negative when it could start nothing (a report
        // it can neither print nor preview): the load fails with that.
        if (engine)
            if (int16_t go = engine->RyxGo(&runBlock); go < 0) rc = go;
        if (rc >= 0) flags |= kPrsObFormLoaded;
    }
    // With flags 0x1003 a finished report stays, with 0x1000 it is unloaded here. A failed report
    // is unloaded whatever the bits say, and `rc` still carries the failure to the caller.
    if (report && (rc < 0 || (flagsIn & kLoadReportKeepMask) != kLoadReportKeep)) UnloadForm(false);
    return rc;
}

// With forms A and B, a StartUpForm of "b" gives B and an unknown or empty name gives A. Reports
// are passed over even when named. Null means no folder, a folder that did not open, or no form in
// it.
PrsOb* PrsOb::StartUpForm() {
    PrsOb* folder = FindFolder();
    if (!folder || folder->Open(false) < 0) return nullptr;
    std::string wanted = NameValue(folder, "StartUpForm");
    PrsOb* first = nullptr;
    for (PrsOb* c : folder->children) {
        if (c->deleted || c->BaseClass() != kPrsClassForm) continue;
        if (!wanted.empty() && kv::EqualNoCase(c->Name(), wanted)) return c;
        if (!first) first = c;
    }
    return first;
}

// Takes the first report in child order that is not deleted; no property of the folder influences
// the choice.
PrsOb* PrsOb::FirstReport() {
    PrsOb* folder = FindFolder();
    if (!folder || folder->Open(false) < 0) return nullptr;
    for (PrsOb* c : folder->children)
        if (!c->deleted && c->BaseClass() == kPrsClassReport) return c;
    return nullptr;
}

// Called on anything but a Form or Report, it loads the folder's start-up form instead. Without
// kLoadDialog the form goes straight into the given window; with it, a dialog from the registered
// factory hosts the form.
int16_t PrsOb::LoadForm(uint16_t parentWindow, uint32_t flagsIn) {
    Trace("Load Form", Name().c_str(), 1);
    PrsOb* form = this;
    if (!IsFormOrReport(BaseClass())) {
        form = StartUpForm();
        if (!form) return kPrsErrNoFormToLoad;
    }
    // A second load is not an error: it brings the focus to the open dialog, if there is one, and
    // answers 0.
    if (form->flags & kPrsObFormLoaded) {
        if (form->dialogWindow && IsWindow(form->dialogWindow->Window())) SetFocus(form->dialogWindow->Window());
        return 0;
    }
    bool report = form->BaseClass() == kPrsClassReport;
    // Reports are run as modal and cannot be loaded without running, whatever the caller asked
    // for.
    if (report) {
        flagsIn |= kLoadModal;
        flagsIn &= ~kLoadNoRun;
    }
    // UnloadForm reads these later to decide whether the form must be closed through its dialog.
    form->loadFlags = flagsIn;
    set->lastStatusObject = nullptr;
    if (flagsIn & kLoadRegisterVbx)
        if (PrsOb* folder = form->FindFolder()) folder->hostWindow = parentWindow;
    // Set before any window exists, so that a nested LoadForm on the same form, started while it
    // loads, ends at the early return above.
    form->flags |= kPrsObFormLoaded;
    if (!(flagsIn & kLoadDialog)) {
        int16_t rc = form->ExLoadForm(parentWindow, flagsIn);
        // A form that did not load is not marked loaded.
        if (rc < 0 && !form->hostWindow) form->flags &= ~kPrsObFormLoaded;
        return rc;
    }
    bool modal = flagsIn & kLoadModal;
    bool child = flagsIn & kLoadChildDialog;
    // A child dialog stays in the window it was given. A modal one is owned by the outermost
    // window, and a modeless one goes into the MDI client when there is one.
    uint16_t dialogParent = child ? parentWindow : PrsFindMdiClient(parentWindow, !modal);
    // A modal form takes 950. Everything else, modal reports included, takes 952 with the child
    // flag and 120 without it.
    int16_t templateId = modal && !report ? kTemplateModal : child ? kTemplateChild : kTemplateModeless;
    PrsFormDialogFactory factory = PrsGetClassServices().createFormDialog;
    PrsFormDialog* dialog = factory ? factory(dialogParent, form, flagsIn, templateId) : nullptr;
    if (!dialog) {
        form->flags &= ~kPrsObFormLoaded;
        // Tells a factory that returned no dialog apart from no factory being registered.
        return factory ? kPrsErrLoadSequence : kPrsErrNoFormDialog;
    }
    HWND window = dialog->Window();
    if (child && !modal) {
        if (dialogParent && IsWindow(dialogParent)) {
            // The dialog is resized to fill the parent's client area; SWP_NOMOVE leaves its
            // position alone.
            RECT area;
            GetClientRect(dialogParent, &area);
            SetWindowPos(window, 0, 0, 0, area.right - area.left, area.bottom - area.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ShowWindow(window, SW_HIDE);
        // SendMessage returns only after the dialog has handled the message, so the load result
        // can be read on the next line.
        SendMessage(window, KVHOSTMSG_LOADFORMDIALOG, 0, 0);
        return dialog->LoadResult();
    }
    // Unlike the child case, a modeless load answers 0 and does not pass on the dialog's load
    // result.
    if (!modal) {
        SendMessage(window, KVHOSTMSG_LOADFORMDIALOG, 0, 0);
        return 0;
    }
    dialog->RunModal();
    return 0;
}

// Closing a dialog form takes two calls. The first only sends WM_CLOSE; the second, with
// `fromDialog` set, does the teardown. If the dialog window is already gone, the first call falls
// through and tears down itself.
int16_t PrsOb::UnloadForm(bool fromDialog) {
    flags &= ~kPrsObFormLoaded;
    if ((loadFlags & kLoadDialog) && !fromDialog && dialogWindow && HasWindow()) {
        // The dialog closes and calls back with the from-dialog flag.
        HWND window = dialogWindow->Window();
        if (IsWindow(window)) {
            SendMessage(window, WM_CLOSE, 0, 0);
            return 0;
        }
    }
    Trace("UnLoad Form", Name().c_str(), 1);
    // Must precede DestroyWindows, which frees the run block and with it the class procedure that
    // receives this message.
    SendClass(KVHOSTMSG_DETACHFORM);
    DestroyWindows(true);
    // ExLoadForm refuses a form with a host window, so this reset is what allows the form to be
    // loaded again.
    hostWindow = 0;
    loadFlags = 0;
    dialogWindow = nullptr;
    return 0;
}

int16_t PrsExLoadForm(PrsOb* form, uint16_t hostWindow, uint32_t loadFlags) {
    if (!form) return kPrsErrLoadSequence;
    return form->ExLoadForm(hostWindow, loadFlags);
}

int16_t PrsUnloadForm(PrsOb* form, bool fromDialog) { return form ? form->UnloadForm(fromDialog) : 0; }

// Ties form and dialog together: LoadForm uses the link to give the focus to an open form, and
// UnloadForm to close it through its dialog.
void PrsSetFormDialog(PrsOb* form, PrsFormDialog* dialog, uint16_t window) {
    if (!form) return;
    form->dialogWindow = dialog;
    form->hostWindow = window;
}

// ---------------------------------------------------------------- exports

namespace {

int16_t Box(PrsOb* object, int16_t rc) { return PrsBoxReturn(object, rc); }

// Both names are looked up before the set is marked running, so a missing start-up or splash form
// leaves that mark untouched. The splash form is loaded ahead of the start-up form.
int16_t Go(PrsOb* folder, uint16_t parentWindow, uint32_t flagsIn, const char* formName, PrsOb** result) {
    if (folder->BaseClass() != kPrsClassFolder) return kPrsErrFolderNotFound;
    if (int16_t rc = folder->Open(false); rc < 0) return rc;
    if (int16_t rc = folder->PrepareRunBlock(); rc < 0) return rc;
    // A name from the caller takes precedence over the folder's StartUpForm property and is cut at
    // kPrsHeaderNameMax characters.
    std::string name = formName && *formName ? std::string(formName, strnlen(formName, kPrsHeaderNameMax))
                                             : NameValue(folder, "StartUpForm");
    if (name.empty() && ShortValue(folder, "FolderType") != kFolderReportsOnly) return kPrsErrStartUpEmpty;
    PrsOb* startUp = nullptr;
    PrsOb* splash = nullptr;
    if (!name.empty()) {
        startUp = FindFormChild(folder, name);
        if (!startUp) {
            if (TextBuf* info = folder->ErrorInfoText()) TextBufSet(info, name.c_str());
            return kPrsErrStartUpNotFound;
        }
        std::string splashName = NameValue(folder, "SplashForm");
        if (!splashName.empty()) {
            splash = FindFormChild(folder, splashName);
            if (!splash) {
                if (TextBuf* info = folder->ErrorInfoText()) TextBufSet(info, splashName.c_str());
                return kPrsErrSplashNotFound;
            }
        }
    }
    // From here on PrsRaiseObjectEvent executes action lists, so the mark has to be set before
    // forms load and raise events.
    folder->set->running = 1;
    // Only the folder itself attaches here; the objects of the start-up form attach as their
    // windows are created.
    folder->SendClass(KVHOSTMSG_ATTACH);
    folder->runBlock.window = parentWindow;
    // Reached without a start-up form only for a reports-only folder: it is now running, and there
    // is nothing to show.
    if (!startUp) return 0;
    if (splash)
        if (int16_t rc = splash->LoadForm(parentWindow, kLoadSplash); rc < 0) return rc;
    uint32_t startFlags = flagsIn | kLoadAttach;
    // LoadForm looks at kLoadDialog alone, so the report bit is translated here: 0x40000 becomes
    // 0x40A00, with attach included.
    if (startUp->BaseClass() == kPrsClassReport && (flagsIn & kLoadReportDialog)) startFlags |= kLoadDialog;
    if (int16_t rc = startUp->LoadForm(parentWindow, startFlags); rc < 0) return rc;
    // A started report is not handed back, since ExLoadForm may already have unloaded it; the
    // caller sees null together with a code of 0.
    if (result && startUp->BaseClass() == kPrsClassForm) *result = startUp;
    return 0;
}

// Attaches and runs the whole folder without creating windows, then picks the form's master query.
// Success returns before the closing KVDELETEOBJECTS, because the handle put in `cursor` belongs
// to one of the attached objects; failures after the attach go through that call.
int16_t MasterQuery(PrsOb* form, uint16_t window, RtHandle* cursor, PrsOb** query) {
    PrsOb* folder = form->FindFolder();
    if (!folder) return kPrsEndOfData;
    RtHandle app = form->set->AppHandle();
    KVDELETEOBJECTS(app, 1);
    int16_t rc = folder->AttachTree();
    uint16_t old = folder->runBlock.window;
    if (rc >= 0) {
        // The caller's window stands in only while KVGO runs and is replaced afterwards, whether
        // or not KVGO succeeded.
        folder->runBlock.window = window;
        rc = KVGO(app, kMasterQueryGoType);
        folder->runBlock.window = old;
    }
    if (rc >= 0) {
        std::string name = NameValue(form, "MasterQuery");
        PrsOb* found = name.empty() ? nullptr : FindInSubtree(form, name);
        const auto* extra = found ? static_cast<const PrsQueryExtra*>(found->runBlock.extra) : nullptr;
        // The class is tested before `extra` is read: the cast above is meaningful only for a
        // Query, and other classes lay out that area differently.
        if (!found || found->BaseClass() != kPrsClassQuery) {
            rc = kPrsEndOfData;
        } else if (!extra || !extra->Statement || !*extra->Statement) {
            rc = kPrsEndOfData;  // the master query has no statement
        } else {
            *cursor = static_cast<RtHandle>(found->runBlock.ObjectHandle);
            if (query) *query = found;
            return 0;
        }
    }
    KVDELETEOBJECTS(app, 1);
    return rc;
}

// The buffer's length is not passed in, so the caller must provide room for the whole name and its
// terminator. The buffer is left untouched when there is no form.
int16_t CopyFormName(PrsOb* form, char* nameBuffer) {
    if (!form) return kPrsEndOfData;
    if (nameBuffer) {
        std::string name = form->Name();
        std::memcpy(nameBuffer, name.c_str(), name.size() + 1);
    }
    return 0;
}

}  // namespace

// The result is cleared before anything can fail, so the caller never reads an old pointer.
// Exceptions end here as kPrsErrNoMemory and do not cross the exported interface.
KV_EXPORT int16_t PRSGO(PrsObPtr folder, uint16_t parentWindow, uint32_t loadFlags, const char* formName,
                        PrsObPtr* result) {
    if (result) *result = nullptr;
    PrsOb* ob = PrsObFromPointer(folder);
    if (!ob) return kPrsErrBadObjectCommit;
    try {
        PrsOb* form = nullptr;
        int16_t rc = Go(ob, parentWindow, loadFlags, formName, &form);
        if (result) *result = form;
        return Box(ob, rc);
    } catch (...) {
        return Box(ob, kPrsErrNoMemory);
    }
}

KV_EXPORT int16_t PRSLOADFORM(PrsObPtr object, uint16_t parentWindow, uint32_t loadFlags) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectLoadForm;
    try {
        return Box(ob, ob->LoadForm(parentWindow, loadFlags));
    } catch (...) {
        return Box(ob, kPrsErrNoMemory);
    }
}

// Passes false, so a form shown in a dialog is closed through that dialog.
KV_EXPORT int16_t PRSUNLOADFORM(PrsObPtr object) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectUnloadForm;
    return Box(ob, ob->UnloadForm(false));
}

// Uses the fallback of StartUpForm: when the named form is missing, the first form of the folder
// is returned. Both outputs are optional.
KV_EXPORT int16_t PRSGETFIRSTFORM(PrsObPtr object, PrsObPtr* result, char* nameBuffer) {
    if (result) *result = nullptr;
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectFirstForm;
    PrsOb* form = ob->StartUpForm();
    if (result) *result = form;
    return CopyFormName(form, nameBuffer);
}

// A bad object gives the same code here as in PRSGETFIRSTFORM, while a folder without reports
// gives kPrsEndOfData.
KV_EXPORT int16_t PRSGETFIRSTREPORT(PrsObPtr object, PrsObPtr* result, char* nameBuffer) {
    if (result) *result = nullptr;
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectFirstForm;
    PrsOb* report = ob->FirstReport();
    if (result) *result = report;
    return CopyFormName(report, nameBuffer);
}

// `cursor` is required and `query` is optional. Codes are returned directly, without the Box step
// that PRSGO and the load exports use.
KV_EXPORT int16_t PRSGETMASTERQRYHAND(PrsObPtr form, uint16_t window, RtHandle* cursor, PrsObPtr* query) {
    if (cursor) *cursor = 0;
    if (query) *query = nullptr;
    PrsOb* ob = PrsObFromPointer(form);
    if (!ob || !cursor) return kPrsErrBadObjectMasterQuery;
    try {
        return MasterQuery(ob, window, cursor, query);
    } catch (...) {
        return kPrsErrNoMemory;
    }
}
