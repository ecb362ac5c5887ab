// The two tables of services whose providers are not built yet: the control
// binding's (its host interface, issue V1, and its class factory, issue V2) and
// the action lists' (memory variables and action lists, issue A1, and the
// design-time dispatcher, issue A2). Each provider fills its entries when it
// lands; until then an entry is empty and the run-time does without it. Code
// that is built calls built code directly: nothing else goes through a table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app_parts.h"
#include "kv/events.h"
#include "kvcommon/textbuf.h"
#include "win/windef.h"

class CRtApplication;
class CRtFormBase;
class CRtObject;
class CVisualControl;

// The control binding's services, filled by the control binding (issues V1
// and V2).
struct RtControlServices {
    // The column a wildcard control reference binds for `control`.
    int16_t (*defaultBindColumn)(CRtObject& control) = nullptr;
    // Sends a message to a control or hosted object (host type 0: the Visual
    // Basic control interface; other values: the host record's callback).
    intptr_t (*hostSendControlMessage)(int16_t hostType, void* target, uint16_t message, uint16_t wParam,
                                       intptr_t lParam) = nullptr;
    // CVisualControl::CreateForClass: a new, unregistered and unnamed control
    // for `window`, or null.
    CVisualControl* (*createForClass)(int16_t kind, HWND window) = nullptr;
    // The host control record of a control on a Visual Basic form; null for
    // every other window.
    void* (*hostControlRecord)(HWND window) = nullptr;
    // Reads the control's "Tag" into `out`: 0 when not empty, -1 otherwise.
    int16_t (*hostGetTagText)(void* controlRecord, TextBuf* out) = nullptr;
    // The run mode the host reports: 1 design, 2 run.
    int16_t (*hostGetMode)(CRtApplication& app) = nullptr;
    // Reads a property of a host object by name into a block of the run-time
    // allocator (*text, freed with KVFREEMEMORY); negative when unknown.
    int16_t (*hostGetPropertyByName)(void* host, const char* name, char** text, int16_t hostFlag) = nullptr;
    // Writes a property of a host object by name; 0 or -1.
    int16_t (*hostSetPropertyByName)(void* host, const char* name, const char* value, int16_t hostFlag) = nullptr;
    // Stores in a host record the back reference to its run-time object (0 clears it).
    void (*setHostBackReference)(void* host, intptr_t value) = nullptr;
    // Reads the value at `offset` of a host record (events 7001 to 7012) or of
    // the property block it points to (every other event) into *out.
    void (*readPropertyValue)(void* hostRecord, int32_t offset, intptr_t* out, int16_t event) = nullptr;
};

RtControlServices& ControlServices();

// A temporary action list (kind "AL"), made for one run.
class RtActionList {
public:
    virtual ~RtActionList() = default;
    // Runs the comma-separated actions of `text` with the event record and the
    // host object (null: the application's own). 0 when worked through.
    virtual int16_t Run(const char* text, KVGENEVENT* record, void* hostObject) = 0;
};

// The action lists' services, filled by the memory variables and action lists
// (issue A1, built in runtime/actions, which installs its entries when the
// library loads) and the design-time dispatcher (issue A2). The core lies
// beneath runtime/actions and cannot call it, so these entries stay a table
// even now that their provider is built.
struct RtActionServices {
    // A new empty table of memory variables (an application's or a form's).
    std::unique_ptr<RtMemVarTable> (*newMemVarTable)() = nullptr;
    // The variable `name` in the application's table (form null) or the form's;
    // *table receives the table object. Null when there is none.
    CRtObject* (*findVar)(CRtApplication& app, CRtFormBase* form, const char* name, CRtObject** table) = nullptr;
    // A new temporary action list, or null.
    std::unique_ptr<RtActionList> (*newActionList)() = nullptr;
    // The design-time request dispatcher behind KVMAPGO.
    int16_t (*mapGoRequest)(HWND window, intptr_t value, int32_t* out, int16_t code, CRtApplication& app) = nullptr;
};

RtActionServices& ActionServices();

// Whether `handle` still names the object of `kind` at `object`: the test a
// caller makes after handing control to a host, which may have destroyed the
// object meanwhile. The object itself is not read.
bool RtStillRegistered(RtHandle handle, const char* kind, const void* object);

// The action value of an event's property in the host's record: 0 (no action
// attached) for a null record, a negative offset or without a control binding.
int16_t ControlReadPropertyValue(void* hostRecord, int32_t offset, intptr_t* out, int16_t event);

// The run mode of `app` as its host reports it (1 design, 2 run); without a
// control binding, the application's own design-mode flag decides.
int16_t HostGetMode(CRtApplication& app);
