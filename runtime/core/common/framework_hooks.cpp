// The screen resolution and the named-timer table are not kept by this build of
// the shared module yet: reading the one and freeing the other do nothing.
#include "framework_hooks.h"

void ReadScreenDpi() {}
void NamedTimerTableFree() {}
