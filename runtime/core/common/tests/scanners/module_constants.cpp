// The scanners and quoting tested as KVLIB30 carries them.
#include "kvcommon/module.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvlib/trace.h"

__attribute__((visibility("hidden"))) extern const CommonModule kCommonModule = {
    "KVLIB30", 1011, 0x120000, 0, 0, {&KVALLOCMEMORY, &KVREALLOCMEMORY, &KVFREEMEMORY, &KVGETAPPENVPTR, &KVTRACESHOW}};
