// Services of the shared module that the object framework calls at fixed
// points: the screen resolution read on the first framework object, and the
// named-timer table freed with an application's owner object.
#pragma once

void ReadScreenDpi();
void NamedTimerTableFree();
