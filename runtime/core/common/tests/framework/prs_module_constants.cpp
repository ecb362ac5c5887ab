// The framework built as the property-set library carries it.
#include "kvcommon/module.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvlib/trace.h"

__attribute__((visibility("hidden"))) extern const CommonModule kCommonModule = {
    "KVPRS30", 2011,   0x140000,
    -16000,    -17700, {&KVALLOCMEMORY, &KVREALLOCMEMORY, &KVFREEMEMORY, &KVGETAPPENVPTR, &KVTRACESHOW}};
