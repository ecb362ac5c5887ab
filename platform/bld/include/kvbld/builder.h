// KVBLD30, the builder library as this build carries it: a stand-in that
// answers the entries the run-time, the action lists and the designer call,
// records each call, and returns the result a test asks for. It registers the
// module "KVBLD30" when it loads.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "win/user.h"

// The query builder: thirteen words, a window handle first. Returns the result set
// with KVBLD_SETRESULT (0 by default).
KV_EXPORT int16_t QBE_Run(uint16_t w1, uint16_t w2, uint16_t w3, uint16_t w4, uint16_t w5, uint16_t w6, uint16_t w7,
                          uint16_t w8, uint16_t w9, uint16_t w10, uint16_t w11, uint16_t w12, uint16_t w13);
// The trigger-list builder: leaves *result alone (the developer did not confirm).
KV_EXPORT int16_t GetTriggerInfo(HWND parent, int32_t source, const int32_t* candidates, int16_t count,
                                 const void* triggers, HGLOBAL* result);
// The default-form generators (a 130-byte scratch buffer and a request value).
KV_EXPORT int16_t GenerateDefaultForm(HWND parent, char* buffer, int32_t value);
KV_EXPORT int16_t GenerateVCDefaultForm(HWND parent, char* buffer, int32_t value);
// The form and report builders: `buffer` receives the name of the file built,
// the text set with KVBLD_SETOUTPUT (empty by default: nothing was built).
KV_EXPORT int16_t GenerateZUBDefaultForm(HWND parent, char* buffer, void* data);
KV_EXPORT int16_t GenerateZUBRpt(HWND parent, int32_t app, char* buffer, void* data);
// The designer's message filter: never takes a message.
KV_EXPORT BOOL FILTERDLLMSG(MSG* message);

// What tests observe: the number of calls, the last call as text
// ("QBE_Run(1,2,...,13)"), the result of the next calls, the output file name.
KV_EXPORT int32_t KVBLD_CALLCOUNT();
KV_EXPORT const char* KVBLD_LASTCALL();
KV_EXPORT void KVBLD_SETRESULT(int16_t result);
KV_EXPORT void KVBLD_SETOUTPUT(const char* fileName);
