// What a test reads or resets of the engine stand-in's reports.
#pragma once

#include "kv/export.h"

namespace ryx {
// Forgets the printer Print Setup or the Print dialog chose: the next print
// without a dialog goes to the default printer again.
KV_EXPORT_CPP void ForgetPrinter();
}  // namespace ryx
