// The host interface of the control binding: every access to a property, a
// text, a message or the run mode of a bound control, by one of two roads. A
// control on a Visual Basic form is reached through the Visual Basic host's
// entry with its control handle; a hosted control through its run block
// (PrsRunBlock), whose class procedure answers the KVHOSTMSG requests.
#pragma once

#include <cstdint>

#include "kv/host_messages.h"
#include "kv/prs_records.h"
#include "kvcommon/textbuf.h"
#include "win/windef.h"

class CRtObject;

// The memory tag of hosted string handles and of values converted from text.
inline constexpr uint16_t kMemTagHostString = 10;
// The memory tag of window texts read by the control binding.
inline constexpr uint16_t kMemTagWindowText = 220;
// The standard flag word of a standard property found by name.
inline constexpr uint32_t kHostStandardFlags = 1;
// The name "BindList" of a hosted control, "TAG" of a Visual Basic control.
inline constexpr char kBindListProperty[] = "BindList";
inline constexpr char kVbBindListProperty[] = "TAG";
inline constexpr char kTagProperty[] = "Tag";
// The size of a property-name buffer (3904).
inline constexpr int kHostNameBufferSize = 33;

// `control` is a Visual Basic control handle when `hosted` is 0, otherwise a
// PrsRunBlock. Unknown names give -1 without a get or set call.

// The property index of `name`; *flags (when given) receives its flag word on
// the Visual Basic road (1 for a standard property). -1 when absent.
int16_t HostFindProperty(void* control, const char* name, uint32_t* flags, int16_t hosted);
// Reads a property into *result: raw (function 20 or 3900) or as a text
// (function 20, a string handle; or 3914, a block of KVALLOCMEMORY).
int16_t HostGetPropertyByName(void* control, const char* name, intptr_t* result, int16_t hosted, bool raw);
int16_t HostGetProperty(void* control, int16_t index, intptr_t* result, int16_t hosted, bool raw);
// Writes a property: function 16, or 3899 (raw) or 3907 (text). "BindList"
// becomes "TAG" on the Visual Basic road.
int16_t HostSetPropertyByName(void* control, const char* name, intptr_t value, int16_t hosted, bool raw);
int16_t HostSetProperty(void* control, int16_t index, intptr_t value, int16_t hosted, bool raw);
// The name of a property index into `buffer` (hosted only; the Visual Basic
// road gives 0 and leaves the buffer alone).
int16_t HostGetPropertyName(void* control, int16_t index, char* buffer, int16_t hosted);
// A message to the control: function 56, or the class procedure of the run
// block with window 0. -1 when the run block or its procedure is null.
intptr_t HostSendControlMessage(int16_t hosted, void* control, uint16_t message, uint16_t wParam, intptr_t lParam);
// The run mode (1 design, 2 run) of one control, or of the Visual Basic host.
int16_t HostGetModeOf(int16_t hosted, void* control);
int16_t HostGetMode();
// Reads the "Tag" of a Visual Basic control into `out`: 0, or -1 when the
// property is missing or the text is empty.
int16_t HostGetTagText(void* control, TextBuf* out);

// String handles: the Visual Basic host's, or on the hosted road a copy of the
// text in a block of tag 10 whose address is the handle.
intptr_t HostCreateString(int16_t hosted, void* segment, const char* text);
int16_t HostFreeString(int16_t hosted, intptr_t handle);
const char* HostDerefString(int16_t hosted, intptr_t handle);
const char* HostLockString(int16_t hosted, intptr_t handle);
void HostUnlockString(int16_t hosted, intptr_t handle);
// The control's own data: function 4, or the run block's extra area.
void* HostDerefControl(int16_t hosted, void* control);

// The value of an event's property: events 7001 to 7012 read the run block
// itself at `offset`, every other event the block its extra area points to.
// *out is 0 for a null record or block or a negative offset.
void ReadHostPropertyValue(void* hostRecord, int32_t offset, intptr_t* out, int16_t event);

// Operations on a visual control's own host type and host object.
int16_t HostGetControlProperty(CRtObject& control, int16_t index, intptr_t* result);
int16_t HostSetControlProperty(CRtObject& control, int16_t index, intptr_t value);
// The host control of `window`: function 100, or the control's host object.
void* HostControlFromWindow(CRtObject& control, HWND window);

// Fills the core's table of the control binding's host entries.
void InstallHostServices();
