// The form exports: attaching and detaching a form window of an application,
// the current form, single controls, clearing a form's controls and scanning
// a window for bound Visual Basic controls.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"

inline constexpr int16_t kRtErrControlNameNotFound = -10247;  // "Detach control - control name not found on the form"
inline constexpr int16_t kRtErrFormClassName = -10720;        // "Classname is invalid"
inline constexpr int16_t kRtErrFormNotAttached = -10721;      // "Form handle couldn't be attached"
inline constexpr int16_t kRtErrAttachControlText = -10915;    // "Attach Control - Illegal characters in control name"
inline constexpr int16_t kRtErrAttachControlFailed = -10916;  // "Attach Control - Invalid control type or handle"
inline constexpr int16_t kRtErrFormNameIllegal = -11520;      // "Attach Form  - Illegal characters in form name"

inline constexpr int kMaxFormNameGiven = 31;
inline constexpr const char kDefaultFormName[] = "Form*";

// Attaches the window `window` as the form `name` (at most 31 characters kept;
// null or empty: "Form*"; a "*" becomes "_" and eight letters) of `app` (0:
// the calling task's), scans its bound child windows and makes it the current
// form; stores its handle in *out (0 first). Returns 0, -10653 (bad
// application), -11520 (name not starting with a letter, "_" or "$"), -300
// (a form of that name exists), -10112, -10113, -10720 or -10721.
KV_EXPORT int16_t KVATTACHFORM(RtHandle app, const char* name, RtHandle* out, uint16_t window);
// Detaches and destroys the form with its controls and streams. 0 or -10654.
KV_EXPORT int16_t KVDETACHFORM(RtHandle form);
// Empties every control of the form. 0 or -10663.
KV_EXPORT int16_t KVCLEARFORM(RtHandle form);
// Makes the form its application's current form. 0 or -10664.
KV_EXPORT int16_t KVSETCURRENTFORM(RtHandle form);
// Attaches the control of `kind` over `window` with `bindingText` ("name,binding"
// or "name;binding"), through `hostRecord` with `hostType`. Returns 0, -10668,
// -10915 (empty text) or -10916 (no control attached).
KV_EXPORT int16_t KVATTACHCONTROL(RtHandle form, const char* bindingText, int16_t kind, uint16_t window,
                                  intptr_t hostRecord, int16_t hostType);
// Detaches and destroys the named control. 0, -10669, a name error or -10247.
KV_EXPORT int16_t KVDETACHCONTROL(RtHandle form, const char* name);
// Attaches the bound Visual Basic controls below `window`. 0 or -10654.
KV_EXPORT int16_t KVSCANFORMFORVBX(RtHandle form, uint16_t window);
