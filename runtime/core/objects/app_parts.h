// The interfaces by which an application holds the parts of other modules: its
// memory variables (provided by the action lists' module), its ODBC globals,
// trace window and builder procedures, and the diagnostics the error box shows.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "kv/rt_errors.h"

class CRtObject;

// The memory variables of an application or form (subsystem 10). The
// operations a table does not implement answer "Unimplemented function".
class RtMemVarTable {
public:
    virtual ~RtMemVarTable() = default;
    // Records `enable` and, when it is non-zero, creates the system variables.
    virtual void DefineSystemVariables(int16_t enable) = 0;
    // Creates the variable `name` (kept upper-cased) of `type` with an initial
    // value and a value expression (either may be null) and two flags.
    virtual int16_t CreateVar(const char* name, int16_t type, const char* initial, const char* expression,
                              int16_t flag1, int16_t flag2) {
        (void)name, (void)type, (void)initial, (void)expression, (void)flag1, (void)flag2;
        return kRtErrUnimplemented;
    }
    // Sets the variable from the host value `value` of `type` and `size`,
    // creating it first when `create` is non-zero and it does not exist.
    virtual int16_t SetVar(const char* name, const void* value, int16_t type, int16_t size, int16_t create) {
        (void)name, (void)value, (void)type, (void)size, (void)create;
        return kRtErrUnimplemented;
    }
    // Copies the variable's value into `buffer` (`size` bytes) as `type`.
    virtual int16_t GetVar(const char* name, void* buffer, int16_t type, int16_t size) {
        (void)name, (void)buffer, (void)type, (void)size;
        return kRtErrUnimplemented;
    }
    // Destroys the variable and removes it from the table.
    virtual int16_t DeleteVar(const char* name) {
        (void)name;
        return kRtErrUnimplemented;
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
