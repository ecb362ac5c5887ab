// The action-list editor of request 1009 (dialog 111 "ActionStrings"): the
// action list of an event property of a property-set object, one grid row per
// action, written back into the property on OK; and "Action Arguments"
// (dialog 201), where a row's arguments are edited in a larger box.
#pragma once

#include <cstdint>

#include "win/windef.h"

class CRtApplication;

inline constexpr int kActionListDialogId = 111;
inline constexpr int kActionArgumentsDialogId = 201;

// Control ids the handlers and the tests name.
namespace actionids {
inline constexpr int kGrid = 1065, kTemplate = 1066, kArguments = 1005;
}  // namespace actionids

// Edits the event property whose id `propertyIdText` holds as decimal text, of
// `host` (the object's run block). -1 when the property cannot be read (no
// dialog), otherwise the modal result.
int RunActionListEditor(HWND parent, const char* propertyIdText, void* host, CRtApplication& app);
