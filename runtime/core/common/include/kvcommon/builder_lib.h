// The loader of the outside builder library KVBLD30: its query builder and form
// generators are reached by name at run time. One use count and one module
// handle per deliverable that carries this module; every table filled counts
// one use, and BuilderLibFree gives one back.
#pragma once

#include <cstdint>

#include "kv/handles.h"
#include "kv/trigger_record.h"
#include "win/windef.h"

inline constexpr const char kBuilderLibFile[] = "KVBLD30.DLL";

// The entries as the builder library exports them (window handle first).
// Every out-buffer travels with its size; pointers of the 16-bit interface are
// pointer-sized arguments in their place.
using BuilderQbeRunProc = int16_t (*)(HWND window, RtHandle stream, char* path, uint16_t pathSize, const char* database,
                                      uint16_t editWindow, uint16_t word9, HGLOBAL* query, uint16_t word12,
                                      uint16_t word13);
using BuilderTriggerInfoProc = int16_t (*)(HWND parent, RtHandle source, const RtHandle* candidates, int16_t count,
                                           const TriggerRecord* triggers, HGLOBAL* result);
using BuilderDefaultFormProc = int16_t (*)(HWND parent, char* buffer, uint16_t size, int32_t value);
using BuilderZubFormProc = int16_t (*)(HWND parent, char* buffer, uint16_t size, void* data);
using BuilderZubReportProc = int16_t (*)(HWND parent, RtHandle app, char* buffer, uint16_t size, void* data);

// The six entries, in the library's order; null when the library or the name
// is missing.
struct BuilderProcs {
    BuilderQbeRunProc qbeRun = nullptr;                      // "QBE_Run"
    BuilderTriggerInfoProc getTriggerInfo = nullptr;         // "GetTriggerInfo"
    BuilderDefaultFormProc generateDefaultForm = nullptr;    // "GenerateDefaultForm"
    BuilderDefaultFormProc generateVcDefaultForm = nullptr;  // "GenerateVCDefaultForm"
    BuilderZubFormProc generateZubDefaultForm = nullptr;     // "GenerateZUBDefaultForm"
    BuilderZubReportProc generateZubRpt = nullptr;           // "GenerateZUBRpt"
};

// Loads `fileName` on the first use (later uses are counted) and resolves the
// six entries into `procs`.
void BuilderLibLoad(const char* fileName, BuilderProcs* procs);
// Gives one use back; the last frees the library.
void BuilderLibFree();
// The use count and module handle (0 when not loaded), for tests.
int16_t BuilderLibUseCount();
HINSTANCE BuilderLibModule();
