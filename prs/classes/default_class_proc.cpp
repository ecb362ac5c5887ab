// The default class procedure: what every object of a property set answers
// unless its own class procedure takes the message first. Events reach it in
// two ways: the engine (and a push button) send 3856 with the action text in
// the record, which runs here; the run-time sends 3903 after it ran the
// action list itself, and only the program's handler is called.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kv/host_messages.h"
#include "kvlib/events.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/streams.h"
#include "kvlib/trace.h"
#include "kvprs/errors.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "value_formats.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int16_t kRunModeDesign = 1;
constexpr int16_t kRunModeOther = 2;
constexpr int16_t kRefreshEnterObject = 8038;
constexpr int16_t kExecActList = 100;
constexpr uint16_t kTextOnlyFlag = 0x400;
constexpr int32_t kStatusBufferSize = 512;
constexpr int32_t kStatusTextMax = 508;
constexpr size_t kQueryPathMax = 148;
constexpr int16_t kGoBuilder = 20;
constexpr int16_t kGoQueryBuilder = 40;
constexpr int16_t kGoCancelled = -500;
constexpr uint16_t kStatementProperty = 9;
constexpr uint16_t kQueryPathProperty = 46;
constexpr int32_t kCellTextMax = 4096;
constexpr uint16_t kTextBlockTag = 220;
constexpr const char kHelpControlName[] = "_HelpWindow_";
constexpr const char kTempQueryStream[] = "$tmpqry_";
constexpr uint32_t kLoadByAction = 0xA00;
constexpr uint32_t kLoadModal = 0x1000;
constexpr uint32_t kLoadPreview = 3;

PrsOb* ObjectOf(const PrsRunBlock* rtb) { return rtb ? rtb->object : nullptr; }

// Folds ASCII letters only. A text shorter than the prefix fails at its terminating zero, so it is
// not read past its end.
bool StartsNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char a = *text, b = *prefix;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

// The id of a (dotted) property name in the object's class, -1 when none.
int16_t PropertyId(PrsOb* ob, const char* name) {
    int16_t id = -1;
    if (!ob || !name || PRSENUMPROPERTYDEF(ob, &id, name, nullptr, nullptr, 0) < 0) return -1;
    return id;
}

// T sets the number of bytes asked for, so it has to fit the property's raw value. A missing
// property and a failed read both give `otherwise`.
template <typename T>
T NumberProperty(PrsOb* ob, const char* name, T otherwise) {
    int16_t id = PropertyId(ob, name);
    T value{};
    if (id < 0 || ob->GetProperty(id, 0, &value, sizeof value, kPrsFormatRaw) < 0) return otherwise;
    return value;
}

std::string TextProperty(PrsOb* ob, const char* name) {
    int16_t id = PropertyId(ob, name);
    if (id < 0) return {};
    // The text arrives as an allocated block, which is copied and freed here. Callers can't tell a
    // missing property or a failed read from an empty text.
    void* block = nullptr;
    if (ob->GetProperty(id, 0, &block, sizeof block, kPrsFormatText | kTextOnlyFlag) < 0 || !block) return {};
    std::string text(static_cast<const char*>(block));
    KVFREEMEMORY(&block, 0);
    return text;
}

int16_t StoreText(PrsOb* ob, int16_t id, const char* text) { return ob->SetProperty(id, 0, text, kPrsFormatText); }

PrsOb* FolderOf(PrsRunBlock* rtb) {
    PrsOb* ob = ObjectOf(rtb);
    return ob ? ob->FindFolder() : nullptr;
}

// The form's control named "_HelpWindow_", when it has one.
PrsOb* HelpControl(PrsOb* form) {
    if (!form) return nullptr;
    PrsOb* found = nullptr;
    if (form->FindChildByName(kHelpControlName, &found, true) < 0) return nullptr;
    return found;
}

// Looks from the object up through its parents and calls the first handler it finds, with the
// pointer and value stored beside that handler. Handlers further up are not called. `called` tells
// a handler that returned 0 from there being none.
int32_t CallOwnerHandler(PrsOb* ob, int16_t event, KVGENEVENT* record, bool* called) {
    *called = false;
    for (PrsOb* o = ob; o; o = o->parentOb) {
        if (o->eventHandler) {
            *called = true;
            return o->eventHandler(event, o->eventUserPointer, o->eventUserValue, record);
        }
    }
    return 0;
}

void RunActionText(PrsRunBlock* rtb, const char* text, KVGENEVENT* record) {
    PrsOb* form = rtb->form;
    // Set before the list runs, so that its actions find this object's form as the current one. A
    // form without a handle leaves the current form unchanged.
    if (form && form->runBlock.ObjectHandle) KVSETCURRENTFORM(static_cast<RtHandle>(form->runBlock.ObjectHandle));
    KVEXECACTLIST(rtb, kExecActList, text, 0, record);
}

// Handles both event messages in a fixed order: status text, hot key, action text, then the
// program's handler. The result is 0 when a handler was called and -1 when neither the object nor
// a parent has one; what the handler itself returned is not passed on.
int32_t DispatchEvent(PrsRunBlock* rtb, uint16_t message, int16_t event, KVGENEVENT* record) {
    if (!record) return 0;
    PrsOb* ob = ObjectOf(rtb);
    bool design = PrsGetRunMode(rtb) == kRunModeDesign;
    if ((event == KVEVENT_ENTEROBJECT || event == kPrsEventStatusText) && rtb->HelpText && *rtb->HelpText)
        PrsShowStatusText(rtb->form, rtb, rtb->HelpText);
    // The status text event ends here; no action text runs for it and no handler is called.
    if (event == kPrsEventStatusText) return 0;
    record->hostRecord = rtb;
    // Cleared before any action or handler runs, so a value left from an earlier event is not
    // taken for this one's.
    if (record->result) *record->result = 0;
    record->formHostRecord = rtb->form ? &rtb->form->runBlock : nullptr;
    // The folder's hot key replaces the ordinary key events. Key-down is swallowed, and key-up
    // becomes event 7010 with the OnHotKey text as its action. That event is no key event, so the
    // nested call doesn't come back here. A HotKey of 0 means that there is none.
    if (!design && (event == KVEVENT_KEYDOWN || event == KVEVENT_KEYUP)) {
        PrsFolderExtra* folder = PrsFolderExtraOf(rtb);
        int32_t key = 0;
        // Copied bytewise because the argument is an untyped pointer.
        if (record->argument2) std::memcpy(&key, record->argument2, sizeof key);
        if (folder && folder->HotKey && key == folder->HotKey) {
            if (event == KVEVENT_KEYDOWN) return 0;
            record->handle = reinterpret_cast<RtHandle*>(rtb->OnHotKey);
            return DispatchEvent(rtb, KVHOSTMSG_EVENTWITHACTION, kPrsEventHotKey, record);
        }
    }
    // Gives the receivers a valid slot during this call; it is gone on return, so a handler must
    // not keep the pointer.
    int32_t localHandle = 0;
    if (message == KVHOSTMSG_EVENTWITHACTION && !design) {
        // The fifth slot brought the action text; the receivers find a handle
        // slot there again.
        const char* text = reinterpret_cast<const char*>(record->handle);
        record->handle = reinterpret_cast<RtHandle*>(&localHandle);
        // Action lists run only in a set that PRSGO started.
        if (text && *text && ob->set->running) RunActionText(rtb, text, record);
    }
    int32_t result = 0;
    // In design mode the run-time's 3903 reaches no handler and gives 0. An event with action text
    // still reaches the handler there, though its text is not run.
    if (!(design && message == KVHOSTMSG_DISPATCHEVENT)) {
        bool called = false;
        CallOwnerHandler(ob, event, record, &called);
        result = called ? 0 : -1;
    }
    // Sent after the handler, so the engine sees what the handler did. 3856 doesn't cause it.
    if (message == KVHOSTMSG_DISPATCHEVENT && event == KVEVENT_ENTEROBJECT && !design && ob && ob->set->engine)
        ob->set->engine->RyxSendMessage(rtb, kRyxMsgPropertyChanged, 0, kRefreshEnterObject);
    return result;
}

// Finds the object and the property that a name stands for. An object located in the form comes
// first, then the "App." prefix, and a name with neither is a property of the object itself. The
// request is filled only on success.
int32_t Resolve(PrsRunBlock* rtb, PrsResolveRecord* request) {
    if (!request || !request->name || !*request->name) return -1;
    PrsOb* ob = ObjectOf(rtb);
    if (!ob) return -1;
    PrsOb* start = rtb->form ? rtb->form : ob;
    PrsOb* holder = nullptr;
    const char* property = request->name;
    int16_t at = PRSEXLOCATEOBJECT(start, request->name, &holder);
    // A position of 0 means that no object was named.
    if (at > 0 && holder) {
        // For "Grid.Text" with a position of 4, the dot there is skipped and "Text" is looked up.
        property = request->name + at;
        if (*property == '.') ++property;
    } else if (StartsNoCase(request->name, "App.")) {
        // With a form this is the form's parent, otherwise the folder found from the object.
        // "App.Title" asks it for "Title".
        holder = rtb->form ? rtb->form->parentOb : ob->FindFolder();
        property = request->name + 4;
    } else {
        holder = ob;
    }
    if (!holder) return -1;
    int16_t id = -1;
    int16_t rc = PRSENUMPROPERTYDEF(holder, &id, property, nullptr, nullptr, 0);
    if (rc < 0) return rc;
    // The caller gets the address of this run block, so it has to be prepared before it is handed
    // out.
    if (!holder->IsPrepared())
        if (int16_t prepared = holder->PrepareRunBlock(); prepared < 0) return prepared;
    request->propertyId = id;
    request->runBlock = &holder->runBlock;
    return id;
}

// Loads, previews or unloads what a path names, looked up from the object's folder.
int32_t LoadFormByPath(PrsRunBlock* rtb, uint16_t command, const char* path) {
    PrsOb* folder = FolderOf(rtb);
    if (!folder || !path) return -1;
    PrsOb* target = nullptr;
    int16_t rc = PRSLOCATEOBJECT(folder, path, &target);
    if (command == kPrsUnloadFormCmd) {
        // Posted, not sent: the call returns before the window closes, so an action can unload the
        // form it is running in. A form that is not found or not open is no error.
        if (rc >= 0 && target && target->dialogWindow && IsWindow(target->dialogWindow->Window()))
            PostMessage(target->dialogWindow->Window(), WM_CLOSE, 0, 0);
        return 0;
    }
    // A lookup that succeeds without giving an object is turned into -1.
    if (rc < 0 || !target) return rc < 0 ? rc : -1;
    uint16_t base = target->BaseClass();
    if (command == kPrsRunReportCmd || command == kPrsPreviewReportCmd) {
        if (base != kPrsClassReport) return kPrsErrNotAReport;
    } else if (command == kPrsLoadFormCmd || command == kPrsLoadModalFormCmd) {
        if (base != kPrsClassForm) return kPrsErrNotAForm;
    } else {
        return 0;
    }
    // A modal form is loaded with 0xA00 | 0x1000 = 0x1A00, a report preview with 0xA00 | 3 =
    // 0xA03.
    uint32_t flags = kLoadByAction;
    if (command == kPrsLoadModalFormCmd) flags |= kLoadModal;
    if (command == kPrsPreviewReportCmd) flags |= kLoadPreview;
    return PRSLOADFORM(target, target->runBlock.window, flags);
}

// The raw value of a property as the control binding takes it: a number
// itself, a text as its pointer (the object's own).
int32_t GetRaw(PrsRunBlock* rtb, int16_t id, intptr_t* out) {
    PrsOb* ob = ObjectOf(rtb);
    // The id indexes the property table directly below, so its range is checked first.
    if (!ob || !out || !ob->classDef || id < 0 || id >= ob->classDef->propertyCount) return -1;
    const PrsPropertyDef* def = ob->classDef->properties[id];
    if (def->type == kPrsTypeString || def->type == kPrsTypeName) {
        // Text is available only from a prepared run block. The caller gets a pointer into the
        // object and must not free it.
        const void* value = ob->IsPrepared() ? ob->RunValue(def) : nullptr;
        if (!value) return -1;
        *out = reinterpret_cast<intptr_t>(value);
        return 0;
    }
    // Starts at 0, so bytes that the getter doesn't write are not random.
    int32_t number = 0;
    int16_t rc = ob->GetProperty(id, rtb->indexArgument, &number, sizeof number, kPrsFormatRaw);
    if (rc < 0) return rc;
    *out = number;
    return 0;
}

// The cell text as the control binding takes it: a block of KVALLOCMEMORY
// stored where lParam points (a block the caller held there first is freed).
int32_t GetCellText(PrsRunBlock* rtb, char** out) {
    PrsOb* ob = ObjectOf(rtb);
    if (!out) return -1;
    // The slot must hold null or a block of this allocator on entry; an uninitialised pointer
    // would be freed here.
    if (*out) KVFREEMEMORY(reinterpret_cast<void**>(out), 0);
    // Without an engine or a window the text stays empty, and the caller still gets a block, of
    // one byte.
    char text[kCellTextMax] = {};
    if (ob->set->engine && ob->HasWindow()) ob->set->engine->RyxReadCell(rtb, text, sizeof text);
    return KVALLOCMEMORY(reinterpret_cast<void**>(out), text, static_cast<uint16_t>(std::strlen(text) + 1),
                         kTextBlockTag);
}

// Takes (1) or releases one use of the bitmap of the Resource below the
// project that `path` names; the handle taken, 0 when none.
int32_t ResourceBitmap(PrsRunBlock* rtb, uint16_t take, const char* path) {
    PrsOb* project = ObjectOf(rtb)->FindProject();
    PrsOb* resource = nullptr;
    if (!project || !path || PRSLOCATEOBJECT(project, path, &resource) < 0 || !resource ||
        resource->BaseClass() != kPrsClassResource)
        return 0;
    // Any value but 1 releases. Each handle taken needs one such call with the same path.
    if (take != 1) {
        PRSRELEASEBITMAPHANDLE(resource);
        return 0;
    }
    int32_t handle = 0;
    if (PRSGETBITMAPHANDLE(resource, &handle) < 0) return 0;
    return handle;
}

}  // namespace

int16_t PrsGetRunMode(const PrsRunBlock* rtb) {
    PrsOb* ob = ObjectOf(rtb);
    if (!ob || !ob->set) return kRunModeOther;
    return ob->set->mode == kPrsModeDesign ? kRunModeDesign : kRunModeOther;
}

PrsFolderExtra* PrsFolderExtraOf(PrsRunBlock* rtb) {
    PrsOb* folder = FolderOf(rtb);
    // The extra area is taken only from a prepared folder; callers have to expect null.
    if (!folder || !folder->IsPrepared()) return nullptr;
    return static_cast<PrsFolderExtra*>(folder->runBlock.extra);
}

bool PrsIsEventProperty(PrsRunBlock* rtb, int16_t propertyId) {
    PrsOb* ob = ObjectOf(rtb);
    PrsPropertyDef def{};
    int16_t id = propertyId;
    // With a null name the definition is looked up by id. The call takes the id by pointer, so it
    // gets a copy.
    if (!ob || PRSENUMPROPERTYDEF(ob, &id, nullptr, &def, nullptr, 0) < 0) return false;
    return def.refreshCode == kPrsRefreshEventAction;
}

int32_t PrsCallControlProc(PrsRunBlock* rtb, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!rtb || !rtb->classProc) return 0;
    return rtb->classProc(rtb, rtb->window, message, wParam, lParam);
}

// Tries the folder's StatusWnd first, then the status window of the set, and last the help control
// of the form. Without any of them the text is dropped.
void PrsShowStatusText(PrsOb* form, PrsRunBlock* rtb, const char* text) {
    PrsOb* ob = ObjectOf(rtb);
    if (!ob || !text) return;
    PrsOb* help = HelpControl(form);
    // Saves writing the help control again while the same object is current. The object is
    // remembered only after a write to that control, so status windows are not affected by it.
    if (help && ob->set->lastStatusObject == ob) return;
    PrsOb* folder = ob->FindFolder();
    if (!folder) return;
    uint16_t statusWindow = static_cast<uint16_t>(NumberProperty<int32_t>(folder, "StatusWnd", 0));
    if (!statusWindow) statusWindow = ob->set->statusWindow;
    char buffer[kStatusBufferSize] = {};
    const char* shown = text;
    if (text[0] == '$' && text[1] == '$') {
        PrsOb* project = ob->FindProject();
        std::string module = project ? TextProperty(project, "HelpModule") : std::string();
        int32_t base = NumberProperty<int32_t>(folder, "HelpBase", -1);
        // Without a help module or a HelpBase the old status text stays, as it does when the
        // module is not loaded; GetModuleHandle does not load it.
        if (module.empty() || base < 0) return;
        HINSTANCE instance = GetModuleHandle(module.c_str());
        if (!instance) return;
        long number = std::strtol(text + 2, nullptr, 10);
        // "$$12" with a HelpBase of 1000 loads string 1012. The limit of 509 includes the
        // terminating zero and fits the buffer of 512. A string that doesn't exist clears the
        // status text.
        if (LoadString(instance, static_cast<UINT>(base + number), buffer, kStatusTextMax + 1) <= 0) buffer[0] = '\0';
        shown = buffer;
    }
    if (statusWindow && IsWindow(statusWindow)) {
        SetWindowText(statusWindow, shown);
        // Repaints at once, so the text shows even when the program is busy afterwards.
        UpdateWindow(statusWindow);
        return;
    }
    if (help && help->IsPrepared() && ob->set->engine) {
        ob->set->engine->RyxWriteCell(&help->runBlock, shown);
        ob->set->lastStatusObject = ob;
    }
}

// Returns 1 when the request was carried through, also after a cancel, and 0 without an object or
// folder or when the statement can't be built with the query builder. The folder is committed
// before the request is looked at.
int16_t PrsRunBuilderCommand(PrsRunBlock* rtb, uint16_t owner, int16_t request, int16_t propertyId, void* value) {
    PrsOb* ob = ObjectOf(rtb);
    PrsOb* folder = FolderOf(rtb);
    if (!ob || !folder) return 0;
    RtHandle app = ob->set->AppHandle();
    PRSCOMMIT(folder, 1);
    // Attaches the folder's objects and runs their start-up steps with the
    // owner standing in for the folder's window; false when cancelled.
    auto prepare = [&](int16_t goType) {
        // Objects still attached are removed first, so that AttachTree starts from none.
        KVDELETEOBJECTS(app, 1);
        folder->AttachTree();
        uint16_t saved = folder->runBlock.window;
        folder->runBlock.window = owner;
        int16_t rc = KVGO(app, goType);
        // Put back before the result is looked at, so a cancelled start doesn't leave the owner as
        // the folder's window.
        folder->runBlock.window = saved;
        return rc != kGoCancelled;
    };
    switch (request) {
    case kMapGoBinding:
    case kMapGoTriggerList:
    case kMapGoColumnAttributes:
    case kMapGoCrossTab:
        if (prepare(kGoBuilder)) {
            std::string name = ob->Name();
            // The form's name goes in front, as in "frmMain!dfName". Names beginning with '$' are
            // passed without it.
            if (rtb->form && name[0] != '$') name = rtb->form->Name() + "!" + name;
            KVMAPGO(app, owner, reinterpret_cast<intptr_t>(name.c_str()), reinterpret_cast<int32_t*>(rtb), request);
        }
        break;
    case kMapGoDbMode:
    case kMapGoCursorMode: {
        // The builder changes the caller's value in place, and the result is then stored in the
        // property. No objects are attached for this.
        auto* word = static_cast<int32_t*>(value);
        KVMAPGO(app, owner, 0, word, request);
        if (word) ob->SetProperty(propertyId, 0, word, kPrsFormatRaw);
        break;
    }
    case kMapGoNothing: {
        int16_t queryType = NumberProperty<int16_t>(ob, "QueryType", 0);
        int16_t statementType = NumberProperty<int16_t>(ob, "StatementType", 0);
        // Leaves before anything is attached, so there is nothing to remove.
        if (queryType == 1 || queryType == 3 || statementType != 0) return 0;
        if (!prepare(kGoQueryBuilder)) break;
        std::string connection = TextProperty(ob, "Connection");
        // Of several names the first counts: "ConA,ConB" gives "ConA". An empty result falls back
        // to the folder's ConnectionName.
        if (size_t comma = connection.find(','); comma != std::string::npos) connection.resize(comma);
        if (connection.empty()) connection = TextProperty(folder, "ConnectionName");
        char path[kQueryPathMax + 1] = {};
        std::string oldPath = TextProperty(ob, "QueryPath");
        // Longer paths are cut at 148 characters. The array has one byte more and is zeroed, so
        // the copy stays terminated.
        std::strncpy(path, oldPath.c_str(), kQueryPathMax);
        RtHandle stream = 0;
        if (KVCREATEDATASTREAM(app, kTempQueryStream, 0, 0, &stream) >= 0) {
            HGLOBAL query = 0;
            KVQBERUN(owner, stream, path, sizeof path, connection.c_str(), 0, 0, &query, 0, 0);
            // Without a query block the statement and the path keep their old values.
            if (query) {
                if (const char* text = static_cast<const char*>(GlobalLock(query))) {
                    // The text lies in the locked block, so it is stored before the unlock. The
                    // block belongs to this function and is freed whether or not the lock
                    // succeeded.
                    StoreText(ob, kStatementProperty, text);
                    StoreText(ob, kQueryPathProperty, path);
                    GlobalUnlock(query);
                }
                GlobalFree(query);
            }
        }
        break;
    }
    case kMapGoActionList: {
        // The builder takes the property id as decimal text: 37 is passed as "37".
        char id[16];
        std::snprintf(id, sizeof id, "%d", propertyId);
        KVMAPGO(app, owner, reinterpret_cast<intptr_t>(id), reinterpret_cast<int32_t*>(rtb), request);
        // Nothing was attached for this request, so it skips the removal below.
        return 1;
    }
    default:
        break;
    }
    // Removes what `prepare` attached, also after a cancel, since the tree is attached before KVGO
    // can be cancelled.
    KVDELETEOBJECTS(app, 1);
    return 1;
}

// The last stop for messages that a class procedure didn't take. Property ids come in wParam and
// are read as signed. Without an object, and for an unknown message, the answer is 0.
KV_EXPORT int32_t PrsDefaultClassProc(PrsRunBlock* rtb, uint16_t, uint16_t message, uint16_t wParam, intptr_t lParam) {
    PrsOb* ob = ObjectOf(rtb);
    if (!ob) return 0;
    switch (message) {
    case KVHOSTMSG_DETACH:
        // Raised before the control is removed, so handlers still find it registered.
        PrsRaiseObjectEvent(rtb, KVEVENT_WINDOWDESTROYED, lParam, wParam, nullptr);
        KVREMOVEHCTL(ob->set->AppHandle(), reinterpret_cast<intptr_t>(rtb));
        return 0;
    case KVHOSTMSG_SETRAW:
    case KVHOSTMSG_SETPROPERTY:
        if (!lParam) return -1;
        return ob->SetProperty(static_cast<int16_t>(wParam), rtb->indexArgument, reinterpret_cast<const void*>(lParam),
                               kPrsFormatRaw);
    case KVHOSTMSG_SETQUIET:
        if (!lParam) return -1;
        // Differs from the messages above in writing index 0, whatever index the run block holds.
        return ob->SetProperty(static_cast<int16_t>(wParam), 0, reinterpret_cast<const void*>(lParam), kPrsFormatRaw);
    case KVHOSTMSG_STOREVALUE:
        return PrsStoreRunValueToData(ob, static_cast<int16_t>(wParam));
    case KVHOSTMSG_BUILDER:
        // Other properties have no action list to build. The owner window comes in the low word of
        // lParam.
        if (!PrsIsEventProperty(rtb, static_cast<int16_t>(wParam))) return 0;
        return PrsRunBuilderCommand(rtb, static_cast<uint16_t>(lParam & 0xFFFF), kMapGoActionList,
                                    static_cast<int16_t>(wParam), nullptr);
    case KVHOSTMSG_EVENTWITHACTION:
    case KVHOSTMSG_DISPATCHEVENT:
        return DispatchEvent(rtb, message, static_cast<int16_t>(wParam), reinterpret_cast<KVGENEVENT*>(lParam));
    case KVHOSTMSG_MOVE:
        ob->MoveInSiblings(static_cast<int16_t>(wParam));
        return 0;
    case KVHOSTMSG_GETPROPERTY:
        return GetRaw(rtb, static_cast<int16_t>(wParam), reinterpret_cast<intptr_t*>(lParam));
    case KVHOSTMSG_PROPERTYID: {
        int16_t id = PropertyId(ob, reinterpret_cast<const char*>(lParam));
        // An unknown name is answered with kPrsEndOfData here, not with the -1 that PropertyId
        // gives.
        return id < 0 ? kPrsEndOfData : id;
    }
    case KVHOSTMSG_LOADFORM:
        return LoadFormByPath(rtb, wParam, reinterpret_cast<const char*>(lParam));
    case KVHOSTMSG_PROPERTYNAME: {
        int16_t id = static_cast<int16_t>(wParam);
        char name[kPrsNameSize + 1];
        int16_t rc = PRSENUMPROPERTYDEF(ob, &id, nullptr, nullptr, name, sizeof name);
        if (rc < 0 || !lParam) return rc < 0 ? rc : -1;
        // Copies without a size, so the caller's buffer must have room for kPrsNameSize characters
        // and the terminating zero.
        std::strcpy(reinterpret_cast<char*>(lParam), name);
        return 0;
    }
    case KVHOSTMSG_SETPROPERTYTEXT:
        if (!lParam) return -1;
        return ob->SetProperty(static_cast<int16_t>(wParam), rtb->indexArgument, reinterpret_cast<const char*>(lParam),
                               kPrsFormatText);
    case KVHOSTMSG_GETMODE:
        return PrsGetRunMode(rtb);
    case KVHOSTMSG_RESOLVE:
        return Resolve(rtb, reinterpret_cast<PrsResolveRecord*>(lParam));
    case KVHOSTMSG_GETPROPERTYTEXT:
        if (!lParam) return -1;
        // lParam points to a slot for a pointer, not to a text buffer; the size given is that of
        // the slot.
        return ob->GetProperty(static_cast<int16_t>(wParam), rtb->indexArgument, reinterpret_cast<void*>(lParam),
                               sizeof(void*), kPrsFormatText | kTextOnlyFlag);
    case KVHOSTMSG_CREATED:
        PrsRaiseObjectEvent(rtb, KVEVENT_WINDOWCREATED, lParam, wParam, nullptr);
        return 0;
    case KVHOSTMSG_RESOURCEBITMAP:
        return ResourceBitmap(rtb, wParam, reinterpret_cast<const char*>(lParam));
    case KVHOSTMSG_SETTEXT:
        if (!lParam || !ob->set->engine || !ob->HasWindow()) return 0;
        ob->set->engine->RyxWriteCell(rtb, reinterpret_cast<const char*>(lParam));
        return 0;
    case KVHOSTMSG_GETTEXT:
        // With a size the caller's buffer (a window's WM_GETTEXT), else a block.
        if (wParam) {
            auto* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer) return 0;
            // Emptied first, so an object without an engine or a window gives an empty text.
            buffer[0] = '\0';
            if (ob->set->engine && ob->HasWindow())
                ob->set->engine->RyxReadCell(rtb, buffer, static_cast<int16_t>(wParam > 0x7FFF ? 0x7FFF : wParam));
            return 0;
        }
        return GetCellText(rtb, reinterpret_cast<char**>(lParam));
    default:
        return 0;
    }
}
