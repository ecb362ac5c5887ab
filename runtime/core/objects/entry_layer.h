// How every entry point of the run-time is framed: handle lookups by kind (a
// failed lookup returns the export's bad-handle code with nothing else
// happening) and the common return with its trace line and error report.
#pragma once

#include <cstdint>

#include "kv/handles.h"

class CRtObject;
class CRtApplication;
class CRtFormBase;

// The application `handle` names, when the calling task created it; clears its
// current-object text.
CRtApplication* RtAppFromHandle(int64_t handle);
// The data stream `handle` names; its name becomes its application's current
// object and its form the current form.
CRtObject* RtStreamFromHandle(int64_t handle);
// The form `handle` names; its name becomes its application's current object.
CRtFormBase* RtFormFromHandle(int64_t handle);
// The calling task's application handle (0 when none), the object through `app`.
RtHandle RtFindTaskApp(CRtApplication** app);
// Kind 100 form, 101 live control (by address), 102 data stream, 107 application.
CRtObject* RtObjectFromHandle(RtObjectRef handle, int32_t kind);

// Traces the result above level 8, reports a failure, counts the call and
// clears the current-object text. Returns the code (or -500 after Cancel).
int16_t ApiReturn(CRtApplication* app, int16_t code);
// Shows and traces a failure as the application's flags ask. Returns the code,
// or -500 when the user pressed Cancel.
int16_t RtReportError(CRtApplication* app, int16_t code);

// Work done once on the first use of the library.
void RtFirstUse();
