// Services of the shared module that the object framework calls at fixed
// points: the screen resolution read on the first framework object, and the
// named-timer table freed with an application's owner object.
#pragma once

// Fills the screen resolution from a display context of the screen.
void ReadScreenDpi();
// Frees the named-timer table (tag 1000); the next start allocates it anew.
void NamedTimerTableFree();
