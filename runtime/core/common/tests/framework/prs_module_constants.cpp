// The framework built as the property-set library carries it.
#include "kvcommon/module.h"

__attribute__((visibility("hidden"))) extern const CommonModule kCommonModule = {"KVPRS30", 2011, 0x140000, -16000,
                                                                                 -17700};
