// What the run-time core uses of the control binding and of the action lists:
// the visual-control object that binds one child window of a form, the class
// factory and host operations of the binding, and the action-list interpreter
// and design-time dispatcher. Each subsystem installs its entries when it
// loads; an entry left empty means that subsystem is not part of this build
// and the core does without it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kv/events.h"
#include "kvcommon/textbuf.h"
#include "record_object.h"

class CEval;
class CRtApplication;
class CRtFormBase;

// Control kinds the forms treat specially.
inline constexpr int16_t kControlKindTextBox = 16;
inline constexpr int16_t kControlKindOptionButton = 23;
inline constexpr int16_t kControlKindFrame = 24;
inline constexpr int16_t kControlKindOther = 25;
// What the class factory is asked for: 0 only listed window classes, -1 also
// unlisted ones (as kind 25).
inline constexpr int16_t kControlKindListedOnly = 0;
inline constexpr int16_t kControlKindAnyClass = -1;

// Answers of a frame offered an option button.
inline constexpr int16_t kFrameTakesButton = 1;
inline constexpr int16_t kFrameNoOverlap = 0;

// The binding of one window: a record object of kind "OC" whose columns are
// the values it shows.
class CVisualControl : public CRecordObject {
public:
    CVisualControl();

    // Attaches the control to `window` (through its Visual Basic control record,
    // or through `hostRecord`) and parses its binding text. 0, or a negative
    // code after which the caller destroys the control.
    virtual int16_t ParseBinding(const char* keyName, HWND window, intptr_t hostRecord) = 0;
    // Runs a step queued for the control (3893 deferred binding, 3909
    // expression); -500 stops the queue.
    virtual int16_t OnDeferredMessage(uint16_t message) = 0;
    // Empties what the control shows.
    virtual int16_t Clear() = 0;
    // 0 for a text box attached to an application, else -1.
    virtual int16_t IsTextBox() { return -1; }
    // For a frame: kFrameTakesButton when it takes `button` (which then records
    // the frame as its owner), kFrameNoOverlap when they do not overlap, -1
    // when they overlap too little or `button` is no attached option button.
    virtual int16_t AdoptOptionButton(CVisualControl* button) {
        (void)button;
        return -1;
    }

    HWND Window() const override { return window; }
    CRtFormBase* Form() const override { return form; }
    void SetForm(CRtFormBase* f) override { form = f; }

    CRtFormBase* form = nullptr;
    std::string className;  // normalised window class name
    TextBuf bindingText;
    HWND window = 0;
    CEval* expression = nullptr;  // for controls whose value is an expression
    CVisualControl* owningFrame = nullptr;
};

// The control binding's services.
struct RtControlServices {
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

// The action lists' services.
struct RtActionServices {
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
