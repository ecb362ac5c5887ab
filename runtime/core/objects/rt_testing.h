// Hooks of the run-time that only its tests set, so that a test of one layer
// can stand in for what another layer would produce: trace lines captured
// instead of shown, streams of the test's own making, diagnostics that no
// driver gives. Tests set the hooks; the library only reads them where it
// stands aside for one, never sets one, and an empty hook leaves the built
// path in place. No program includes this header.
#pragma once

#include <cstdint>

#include "db_sql.h"

class CRtApplication;
class CRtObject;
struct RtDiagnostic;

namespace rttest {

// Receives each trace line that passes the application's level, in place of
// the trace window.
using TraceTap = void (*)(CRtApplication& app, const char* text);
TraceTap& TraceTapHook();

// Makes the streams of DataStreamCreate in place of the factory; null with the
// application's creation error set when it makes none.
using StreamMaker = CRtObject* (*)(CRtApplication& app, int16_t type);
StreamMaker& StreamMakerHook();

// Gives the error report its diagnostics in place of the ODBC queue.
using DiagnosticSource = bool (*)(CRtApplication& app, RtDiagnostic* out);
DiagnosticSource& DiagnosticSourceHook();

// Reads one ODBC diagnostic in place of the driver manager's SQLError, to
// produce states no real driver gives.
using DiagnosticReader = SQLRETURN (*)(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* state, SQLINTEGER* native,
                                       SQLCHAR* message, SQLSMALLINT size, SQLSMALLINT* length);
DiagnosticReader& DiagnosticReaderHook();

// Puts every hook back to empty.
void ResetHooks();

}  // namespace rttest

#include "control_services.h"

namespace rttest {

// Puts the service tables and the test hooks back, at the end of its life, as
// they were when it was made: a fixture holds one, so that what one case
// installs never reaches the next case of the same process.
class ServiceGuard {
public:
    ServiceGuard()
        : control_(ControlServices()),
          action_(ActionServices()),
          trace_(TraceTapHook()),
          stream_(StreamMakerHook()),
          diagnostic_(DiagnosticSourceHook()),
          reader_(DiagnosticReaderHook()) {}
    ~ServiceGuard() {
        ControlServices() = control_;
        ActionServices() = action_;
        TraceTapHook() = trace_;
        StreamMakerHook() = stream_;
        DiagnosticSourceHook() = diagnostic_;
        DiagnosticReaderHook() = reader_;
    }
    ServiceGuard(const ServiceGuard&) = delete;
    ServiceGuard& operator=(const ServiceGuard&) = delete;

private:
    RtControlServices control_;
    RtActionServices action_;
    TraceTap trace_;
    StreamMaker stream_;
    DiagnosticSource diagnostic_;
    DiagnosticReader reader_;
};

}  // namespace rttest
