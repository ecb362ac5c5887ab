// The parts the view and crosstab data streams share.
#include "derived_streams.h"

#include <string>

#include "application.h"
#include "rt_form_base.h"

// Prepares a cursor for a fresh open, passes control refreshes to its form and reports its
// counters. The old fetch marks go before the cleared record is shown, and the open mark is set
// only once the details are closed.
void BeginDerivedOpen(CSqlCursor& s) {
    s.stateWord &= ~(kStateFetchFailed | kStateAllFetched);
    if (s.runningAction != KVACT_QBF && s.rowMode < 2) s.ShowRecord(kShowClear);
    CloseDetails(s);
    s.stateWord |= kStateOpen;
    ++s.openCount;
    s.currency = 1;
    s.recordsRead = 0;
    s.currentRecord = 0;
    s.positioned = s.rowReadFlag = 0;
    s.physicalNumber = 0;
    s.reservedCounters[0] = s.reservedCounters[1] = 0;
    s.reservedWords[0] = s.reservedWords[1] = 0;
    ActionState(s).endFired = false;
}

void RefreshFormControls(CRtObject& stream, int32_t mode) {
    if (CRtFormBase* form = stream.Form()) form->RefreshExprControls(&stream, mode);
}

void DumpDerivedStream(CSqlCursor& s, std::ostream* out, int16_t mode, const char* filter, const char* sort) {
    s.DumpRecordObject(out, mode, "------------- VIEW Data Stream ---- ");
    std::string text = std::string("\n parent Cursor = ") + s.connectionName.c_str() + "\n filter = " + filter +
                       "\n sort = " + sort + "\n records, currency , curpos = " + std::to_string(s.recordsRead) +
                       " , " + std::to_string(s.currency) + " , " + std::to_string(s.currentRecord);
    // Mode 1 without an output stream takes the trace instead; with no owner either, the text is
    // dropped.
    if (mode == 1 && out) {
        *out << text;
    } else if (s.owner) {
        RtTrace(*s.owner, 0, text.c_str());
    }
}
