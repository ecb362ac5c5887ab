// The requests of the run-time's control binding that the class procedure of a
// hosted control answers (called with the control's run block, window 0, the
// message and its two parameters). The answering side follows the forms given
// here: where a pointer is passed, lParam carries it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/prs_records.h"

// Sets property wParam from the value as the caller gives it in lParam (a
// value, or a pointer to the value for the properties set raw). Result unused.
inline constexpr uint16_t KVHOSTMSG_SETPROPERTY = 3899;
// Gets property wParam raw: lParam points at an intptr_t that receives the
// value itself (a number, or the property's own text pointer for a text,
// which stays the host's). Result unused.
inline constexpr uint16_t KVHOSTMSG_GETPROPERTY = 3900;
// The index of the property named by the text at lParam; negative when none.
inline constexpr uint16_t KVHOSTMSG_PROPERTYID = 3901;
// Copies the name of property wParam into the buffer at lParam (at least 33
// bytes). Negative for an unknown index, the buffer then untouched.
inline constexpr uint16_t KVHOSTMSG_PROPERTYNAME = 3904;
// Takes (wParam 1) or releases (any other wParam) the bitmap of the Resource
// named by the object path at lParam; the bitmap handle taken, 0 when none.
inline constexpr uint16_t KVHOSTMSG_RESOURCEBITMAP = 3905;
// Sent before a picture box shows a new picture; no parameters, result unused.
inline constexpr uint16_t KVHOSTMSG_RELEASEPICTURE = 3906;
// Sets property wParam from the text at lParam. Result unused.
inline constexpr uint16_t KVHOSTMSG_SETPROPERTYTEXT = 3907;
// The run mode: 1 design, 2 run.
inline constexpr uint16_t KVHOSTMSG_GETMODE = 3912;
// Gets property wParam as a text: lParam points at a char* that receives a
// block of KVALLOCMEMORY, which the caller frees with KVFREEMEMORY.
inline constexpr uint16_t KVHOSTMSG_GETPROPERTYTEXT = 3914;

// The text of a control without a window. Set: lParam points at the text.
// Get: lParam points at a char* that receives a block of KVALLOCMEMORY, freed
// by the caller (wParam 0; no buffer of the caller's is filled).
inline constexpr uint16_t KVHOSTMSG_SETTEXT = 12;
inline constexpr uint16_t KVHOSTMSG_GETTEXT = 13;
// The check state of a check box without a window: get (result) and set
// (wParam the new state).
inline constexpr uint16_t KVHOSTMSG_GETCHECK = 1024;
inline constexpr uint16_t KVHOSTMSG_SETCHECK = 1025;

// The run modes every host reports.
inline constexpr int16_t kHostModeDesign = 1;
inline constexpr int16_t kHostModeRun = 2;

// Where the action texts of a hosted object's events lie in its run block, for
// ControlReadPropertyValue with the events 7001 to 7012.
inline constexpr int32_t kRunBlockOnEnterObject = offsetof(PrsRunBlock, OnEnterObject);
inline constexpr int32_t kRunBlockOnLeaveObject = offsetof(PrsRunBlock, OnLeaveObject);
inline constexpr int32_t kRunBlockOnClicked = offsetof(PrsRunBlock, OnClicked);
inline constexpr int32_t kRunBlockOnDblClicked = offsetof(PrsRunBlock, OnDblClicked);
inline constexpr int32_t kRunBlockOnHotKey = offsetof(PrsRunBlock, OnHotKey);
