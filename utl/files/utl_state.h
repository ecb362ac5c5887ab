// Library-internal hooks between the library object and the trace module.
#pragma once

// Forgets the decisions of both trace switches (they are read again from
// "quvo.ini" at the next trace request).
void TrcResetSwitches();
// True while the memory trace is undecided or on: FREEMEM formats its message
// only then.
bool MemTraceNotOff();
