// The debug window's menu "DebugMenu" and its file dialogs for Open and Save As.
#pragma once

#include <string>

#include "win/windef.h"

// The menu bar of the debug window, built from the library's "DebugMenu"
// resource; 0 when it cannot be had.
HMENU DebugMenuCreate();
void DebugMenuSetCheck(HMENU menu, UINT id, bool on);
bool DebugMenuIsChecked(HMENU menu, UINT id);

// Asks for a trace file ("*.log", default extension "log"): `save` for Save As.
// False when the user cancelled.
bool DebugFileDialog(HWND owner, bool save, std::string* path);
