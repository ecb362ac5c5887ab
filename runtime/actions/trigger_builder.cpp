/*
 * Turns a cursor's trigger texts into flat records for the builder library and stores the answer
 * it gives. BuildTriggerList checks that the current form has a source and at least one other
 * stream with columns, then CurrentTriggerRecords passes each trigger text through
 * TriggerRecordsOf, which leaves fetch conditions to FetchEqualities. The records name streams by
 * handle and columns by number from 1, and an all-zero record ends them. A block returned by the
 * builder goes to WriteTriggerList.
 */
#include "trigger_builder.h"

#include <string>

#include "application.h"
#include "binding_texts.h"
#include "builder_procs.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "kv/ascii.h"
#include "lex_scanner.h"
#include "rt_form_base.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr const char kNoCurrentForm[] = "No Current Form";
constexpr const char kTwoCursors[] = "Minimum 2 cursors are required";
constexpr const char kTwoSelectCursors[] =
    "Minimum 2 select cursors are required \r\nCheck Statement,ConnectionName and \r\nStatementType properties";

// The box has no owner window, so MB_TASKMODAL is what disables the task's other top-level windows
// while it is up.
void Tell(const char* text) { MessageBox(0, text, kTriggerListCaption, MB_TASKMODAL); }

// The equalities "source column = target column" (either order) of a fetch
// trigger's condition; anything else between them starts the scan afresh.
void FetchEqualities(CSqlCursor& source, CSqlCursor& target, const std::string& condition,
                     std::vector<TriggerRecord>* records) {
    LexScanner scanner;
    LexInit(source.owner, condition.c_str(), LexDefaultDelimiters, LexDefaultKeywords, nullptr, &scanner);
    TextBuf token;
    // Column numbers of the equality being read, from the source and the target; 0 means that side
    // has not been seen.
    int16_t from = 0, to = 0;
    bool equals = false;
    auto restart = [&] { from = to = 0, equals = false; };
    for (;;) {
        int16_t code = LexNext(&scanner, &token);
        if (code < 0) break;
        std::string text = token.c_str();
        if (code == kLexWord) {
            // A leading colon marks a source column; a bare word is looked up in the target.
            bool own = !text.empty() && text[0] == ':';
            CSqlCursor& in = own ? source : target;
            int16_t n = in.ColumnNumberFromName(own ? text.c_str() + 1 : text.c_str());
            int16_t& side = own ? from : to;
            bool first = from == 0 && to == 0;
            // Refuses an unknown column, a second word for the same side, and a second word with
            // no "=" before it. The refused word is not tried as the start of a new equality.
            if (n < 1 || side != 0 || (!first && !equals)) {
                restart();
                continue;
            }
            side = n;
            if (from && to) {
                records->push_back({target.handle, from, to, kTriggerKindFetchEquality, 0});
                restart();
            }
        } else if (text == "=" && (from || to) && !equals) {
            // Accepted once, and only after a first side, so "= OrderNo :OrderNo" gives nothing.
            equals = true;
        } else {
            restart();
        }
    }
}

}  // namespace

void TriggerRecordsOf(CSqlCursor& source, const char* text, std::vector<TriggerRecord>* records) {
    CSqlCursor* target = nullptr;
    CColumn* local = nullptr;
    CColumn* other = nullptr;
    std::string condition;
    int16_t kind = ParseTrigger(source, text, &target, &local, &other, &condition, true);
    if (kind < 0 || !target) return;
    if (kind == BVN_TRG_INSERT || kind == BVN_TRG_UPDATE) {
        // An insert or update needs a column on both ends to make a record.
        if (!local || !other) return;
        records->push_back({target->handle, local->columnNumber, other->columnNumber,
                            kind == BVN_TRG_INSERT ? kTriggerKindInsert : kTriggerKindUpdate, 0});
    } else if (kind == BVN_TRG_FETCH) {
        if (kv::EqualNoCase(kv::Trim(condition), "Execute")) {
            records->push_back({target->handle, 0, 0, kTriggerKindExecute, kTriggerFlagExecute});
        } else {
            FetchEqualities(source, *target, condition, records);
        }
    }
}

// Records past 98 are cut before the ending record is added, so the result has 1 to 99 entries and
// its terminator is never lost.
std::vector<TriggerRecord> CurrentTriggerRecords(CSqlCursor& source) {
    std::vector<TriggerRecord> records;
    for (int i = 0; i < source.triggerCount && i < kMaxTriggers; ++i) {
        TriggerRecordsOf(source, source.triggerTexts[i].c_str(), &records);
    }
    if (records.size() > kTriggerRecordsHanded) records.resize(kTriggerRecordsHanded);
    records.push_back({0, 0, 0, 0, 0});
    return records;
}

int16_t BuildTriggerList(CRtApplication& app, const char* sourceName, HWND parent) {
    CRtFormBase* form = app.currentForm;
    if (!form) {
        Tell(kNoCurrentForm);
        return 0;
    }
    if (form->streams.Size() < 2) {
        Tell(kTwoCursors);
        return 0;
    }
    // When no source is found this stays null, and the loop below then excludes no stream as the
    // source.
    auto* source = dynamic_cast<CSqlCursor*>(app.FindDataStream(sourceName ? sourceName : "", form));
    std::vector<RtHandle> candidates;
    std::string position;
    while (CRtObject* o = form->streams.NextAt(&position)) {
        auto* stream = dynamic_cast<CDataStream*>(o);
        if (stream && stream != source && stream->GetColumnCount() > 0) candidates.push_back(stream->handle);
    }
    if (!source || candidates.empty()) {
        Tell(kTwoSelectCursors);
        return 0;
    }
    BuilderProcs* procs = AppBuilderProcs(app);
    // Without the builder or its entry the request ends quietly, unlike the form checks above.
    if (!procs || !procs->getTriggerInfo) return 0;
    std::vector<TriggerRecord> records = CurrentTriggerRecords(*source);
    HGLOBAL block = 0;
    // The candidates go with a count, the records without one: their ending record marks where
    // they stop.
    procs->getTriggerInfo(parent, source->handle, candidates.data(), static_cast<int16_t>(candidates.size()),
                          records.data(), &block);
    // No block means there is no answer to store, and the existing list stays.
    if (block) WriteTriggerList(parent, *source, block);
    return 0;
}
