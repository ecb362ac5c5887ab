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

// The memory variables of an application or form (subsystem 10).
class RtMemVarTable {
public:
    virtual ~RtMemVarTable() = default;
    // Records `enable` and, when it is non-zero, creates the system variables.
    virtual void DefineSystemVariables(int16_t enable) = 0;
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
