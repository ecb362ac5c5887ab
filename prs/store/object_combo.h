// The object list of the properties window: a combo box of "name (Class)"
// entries whose item data is the object.
#pragma once

#include <cstdint>

#include "win/windef.h"

class PrsOb;

// Empties `combo` and lists the Project, then for a Project or Folder every
// Folder whose name does not begin with "$", else the object's Folder and its
// Form or Report with every object of the form in file order; with a nonzero
// `dataType` only objects whose class has a property of that type. The
// object is selected. Returns the number of entries.
int32_t PrsFillObjectCombo(HWND combo, uint16_t dataType, PrsOb* object);
// Selects the entry of `object`, replacing its text when `text` is given.
// The entry's index, or -1.
int32_t PrsSelectObjectInCombo(HWND combo, PrsOb* object, const char* text);
