// What the view and crosstab data streams share: both are memory cursors whose
// rows are made from another stream's, opened and closed by actions of their
// own, with every other action going to the cursor's dispatcher.
#pragma once

#include <cstdint>
#include <ostream>

#include "cursor.h"
#include "cursor_changes.h"

// The start of an open: the state of a fresh open with nothing read yet, the
// record cleared (but for a query by form or a list display) and the
// stream's details closed.
void BeginDerivedOpen(CSqlCursor& stream);

// Refreshes the expression-bound controls of the stream's form.
void RefreshFormControls(CRtObject& stream, int32_t mode);

// The dump of a view or crosstab: the parent, the filter and sort texts and
// the record counters.
void DumpDerivedStream(CSqlCursor& stream, std::ostream* out, int16_t mode, const char* filter, const char* sort);

// The action entry of a view or crosstab. Open (refused while the stream's
// own triggers run) is followed by the fetch triggers; close with wParam set
// also drops the host's bindings; either ends with the after-action event and
// the buttons' new state.
// The stream's acting mark points at it while it acts, so that what its
// source signals meanwhile is no news to it; with `markThroughEvent` the mark
// stays during the after-action event too.
template <class Stream>
int16_t ActOnDerivedStream(Stream& s, int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam,
                           bool markThroughEvent) {
    int32_t local = 0;
    if (!result) result = &local;
    if (code != KVACT_OPEN && code != KVACT_CLOSE) {
        s.actingMark = &s;
        int16_t status = CursorAct(s, code, text, result, lParam, wParam);
        s.actingMark = nullptr;
        return status;
    }
    if (s.stateWord & kStateEvents) return kErrInEvent;
    if (!s.preparedFlag) return kErrBeforeBuild;
    s.actingMark = &s;
    s.deferredError = 0;
    s.runningAction = code;
    int16_t status = 0;
    if (code == KVACT_OPEN) {
        status = (s.stateWord & kStateTriggers) ? kErrRecursiveOpen : s.Open(text, lParam, wParam);
        if (status >= 0) RunFetchTriggers(s);
    } else {
        status = s.Close();
        if (wParam) UnbindHostPorts(s);
    }
    if (!markThroughEvent) s.actingMark = nullptr;
    int32_t widened = status;
    FireCursorEvent(s, kEvAfterAction, code, &widened, kOffNone, *result);
    s.actingMark = nullptr;
    // The buttons follow the new state, as after any other action: an open
    // view is on its first row and may save it.
    s.UpdateButtonMask();
    return status;
}
