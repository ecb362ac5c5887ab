// An engine library with every entry but RyxGo.
#include <cstdint>

#include "kv/export.h"
#include "kv/ryx_engine.h"

// Each function ignores its arguments and returns 0: no window is made, no run block is filled and
// RyxReadCell leaves its buffer untouched, yet a caller that goes by the result alone sees
// success.
KV_EXPORT int16_t RyxCheckMemory(int16_t) { return 0; }
KV_EXPORT int16_t RyxCreateForm(PrsRunBlock*, uint16_t, intptr_t, uint32_t) { return 0; }
KV_EXPORT int16_t RyxCreateChildWindow(PrsRunBlock*, PrsRunBlock*) { return 0; }
KV_EXPORT int16_t RyxDestroyObject(PrsRunBlock*) { return 0; }
KV_EXPORT int16_t RyxRegisterVBX(PrsRunBlock*) { return 0; }
KV_EXPORT int16_t RyxReadCell(PrsRunBlock*, char*, int16_t) { return 0; }
KV_EXPORT int16_t RyxWriteCell(PrsRunBlock*, const char*) { return 0; }
KV_EXPORT int32_t RyxSendMessage(PrsRunBlock*, uint16_t, uint16_t, intptr_t) { return 0; }
KV_EXPORT int16_t RyxSetEventHandler(PrsRunBlock*, void*) { return 0; }
