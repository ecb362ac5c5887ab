// The events' entry in the seams of the run-time core.
#pragma once

// Installs event delivery (KVEVENT on unregistration included).
void EventsInstallSeams();
