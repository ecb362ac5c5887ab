// The loader of the outside builder library KVBLD30: its query builder and form
// generators are reached by name at run time. One use count and one module
// handle per deliverable that carries this module; every table filled counts
// one use, and BuilderLibFree gives one back.
#pragma once

#include <cstdint>

#include "win/windef.h"

inline constexpr const char kBuilderLibFile[] = "KVBLD30.DLL";

// The entries as the builder library exports them (window handle first).
using BuilderQbeRunProc = int16_t (*)(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                                      uint16_t, uint16_t, uint16_t, uint16_t, uint16_t);
using BuilderTriggerInfoProc = int16_t (*)(HWND parent, int32_t source, const int32_t* candidates, int16_t count,
                                           const void* triggers, HGLOBAL* result);
using BuilderDefaultFormProc = int16_t (*)(HWND parent, char* buffer, int32_t value);
using BuilderZubFormProc = int16_t (*)(HWND parent, char* buffer, void* data);
using BuilderZubReportProc = int16_t (*)(HWND parent, int32_t app, char* buffer, void* data);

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
