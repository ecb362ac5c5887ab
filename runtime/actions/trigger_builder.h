// Request 1001: a cursor's triggers handed to the builder library as records,
// and what the builder hands back stored as the cursor's "TriggerList".
#pragma once

#include <vector>

#include "kv/trigger_record.h"
#include "win/windef.h"

class CRtApplication;
class CSqlCursor;

// The records the builder is handed at most, before the ending record.
inline constexpr size_t kTriggerRecordsHanded = 98;

// Appends the records of one trigger text of `source`: one for an insert,
// update or execute trigger, one per completed column equality of a fetch
// trigger. A text that does not parse gives none.
void TriggerRecordsOf(CSqlCursor& source, const char* text, std::vector<TriggerRecord>* records);
// The records of all of the cursor's triggers (at most 98) and the ending record.
std::vector<TriggerRecord> CurrentTriggerRecords(CSqlCursor& source);
// Request 1001 for the stream named `sourceName`; every path answers 0.
int16_t BuildTriggerList(CRtApplication& app, const char* sourceName, HWND parent);
