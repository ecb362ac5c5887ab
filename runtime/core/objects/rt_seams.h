// What the run-time core needs of the subsystems built on top of it (control
// binding, action lists and memory variables, events, host steps, trace, ODBC,
// the reference parser, the data-stream factory) Each
// subsystem installs its entry at load; an entry left empty means the subsystem
// is not part of this build yet and the core does without it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "kv/events.h"

class CRtObject;
class CRtApplication;

// The memory variables of an application or form (subsystem 10). The
// operations a table does not implement answer "Unimplemented function".
class RtMemVarTable {
public:
    static constexpr int16_t kNotBuilt = -13156;

    virtual ~RtMemVarTable() = default;
    // Records `enable` and, when it is non-zero, creates the system variables.
    virtual void DefineSystemVariables(int16_t enable) = 0;
    // Creates the variable `name` (kept upper-cased) of `type` with an initial
    // value and a value expression (either may be null) and two flags.
    virtual int16_t CreateVar(const char* name, int16_t type, const char* initial, const char* expression,
                              int16_t flag1, int16_t flag2) {
        (void)name, (void)type, (void)initial, (void)expression, (void)flag1, (void)flag2;
        return kNotBuilt;
    }
    // Sets the variable from the host value `value` of `type` and `size`,
    // creating it first when `create` is non-zero and it does not exist.
    virtual int16_t SetVar(const char* name, const void* value, int16_t type, int16_t size, int16_t create) {
        (void)name, (void)value, (void)type, (void)size, (void)create;
        return kNotBuilt;
    }
    // Copies the variable's value into `buffer` (`size` bytes) as `type`.
    virtual int16_t GetVar(const char* name, void* buffer, int16_t type, int16_t size) {
        (void)name, (void)buffer, (void)type, (void)size;
        return kNotBuilt;
    }
    // Destroys the variable and removes it from the table.
    virtual int16_t DeleteVar(const char* name) {
        (void)name;
        return kNotBuilt;
    }
    // The variable (a column object) under the upper-cased `name`, or null.
    virtual CRtObject* FindVar(const char* name) {
        (void)name;
        return nullptr;
    }
};

// A part that an application owns for another subsystem (its ODBC globals, its
// trace window, its builder procedures); destroyed at its place in the
// application's destroy order.
class RtAppPart {
public:
    virtual ~RtAppPart() = default;
    virtual void Dump(std::ostream* stream, int16_t mode) { (void)stream, (void)mode; }
    // Gives up what the part holds (connections, say) but keeps the part
    // itself with its settings, for an application that lives on.
    virtual void Empty() {}
};

// One queued ODBC diagnostic as the error box shows it.
struct RtDiagnostic {
    char sqlState[6];
    int32_t nativeError;
    const char* message;  // valid until the next call
};

struct RtSeams {
    // Control binding: sends a message to a control or hosted object (host type 0:
    // the Visual Basic control interface; other values: the host record's callback).
    intptr_t (*hostSendControlMessage)(int16_t hostType, void* target, uint16_t message, uint16_t wParam,
                                       intptr_t lParam) = nullptr;
    // Memory variables: a new empty table.
    std::unique_ptr<RtMemVarTable> (*newMemVarTable)() = nullptr;
    // Events: delivers `event` on `object` (action list, host message, callback).
    int16_t (*fireEvent)(CRtObject& object, int16_t event, KVGENEVENT* record, const char* actions) = nullptr;
    // Host-control steps: clears the back pointer to `object` that its host record holds.
    void (*clearHostBackPointer)(CRtObject& object) = nullptr;
    // Trace writer: writes one line of the application's trace (the level is checked).
    void (*traceWrite)(CRtApplication& app, const char* text) = nullptr;
    // Named timers: writes their report to the trace and frees the table.
    void (*namedTimerReportAndFree)(CRtApplication& app) = nullptr;
    // Screen resolution, read once on first use of the library.
    void (*readScreenDpi)() = nullptr;
    // ODBC: the application's globals, and its queue of diagnostics.
    std::unique_ptr<RtAppPart> (*newDbGlobal)(CRtApplication& app) = nullptr;
    bool (*popDiagnostic)(CRtApplication& app, RtDiagnostic* out) = nullptr;
    // Reference parser: resolves an object reference of kind 101, 102, 106 or 110.
    CRtObject* (*resolveReference)(CRtApplication& app, const char* reference, int32_t kind) = nullptr;
    // Data-stream factory: a new stream of `type`, or null with the application's
    // creation error set.
    CRtObject* (*newDataStream)(CRtApplication& app, int16_t type) = nullptr;
    // Data streams: sets the stream's own trace level and, when `text` is not
    // null, its trace text (KVSETTRACELEVEL).
    void (*setStreamTrace)(CRtObject& stream, int16_t level, const char* text) = nullptr;
};

RtSeams& Seams();
