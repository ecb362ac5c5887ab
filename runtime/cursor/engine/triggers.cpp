// Triggers between cursors: a fetch trigger reopens a detail cursor with a
// condition built from the master's current values, an execute trigger asks
// the target's host to run it, insert and update triggers copy a value from
// another cursor's column into one of the triggering cursor's columns.
#include <cstring>

#include "application.h"
#include "crosstab.h"
#include "cursor_changes.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "object_reference.h"
#include "view_stream.h"

namespace {

// Parses trigger texts and acts on them for the cursor that carries them. ParseTrigger turns one
// text into a kind, a target cursor and either a pair of columns or a condition filled with the
// carrier's current values. The methods after it parse the texts anew on each run, so a condition
// follows the current record, and then open, execute, copy from or close the targets. They share
// kStateTriggers in stateWord: it marks a cursor whose fetch triggers are being worked through and
// ends chains that lead back to it.
constexpr int16_t kDelimiterFirst = 201, kDelimiterLast = 217;
constexpr uint16_t kHostExecute = 3898;

CColumn* ColumnByName(CRecordObject& o, const char* text) {
    int16_t n = o.ColumnNumberFromName(text);
    return n > 0 ? o.GetColumn(n) : nullptr;
}

// The name is tried as an object reference first, then as a stream seen from the cursor's form.
// Null when the cursor has no owner or the object found is not a data stream.
CDataStream* ResolveStream(CSqlCursor& c, const char* name) {
    if (!c.owner) return nullptr;
    CRtObject* o = ObjRefResolveName(*c.owner, name, kRtKindStream);
    if (!o) o = c.owner->FindDataStream(name, c.Form());
    return dynamic_cast<CDataStream*>(o);
}

}  // namespace

// Returns the trigger kind, 0 for an empty text, or an error code. The outputs count only when a
// kind comes back, since a failure can leave some of them set. An insert or update text is the
// keyword, an own column, then cursor.column; other texts are a target name followed by a
// condition.
int16_t ParseTrigger(CSqlCursor& c, const char* text, CSqlCursor** target, CColumn** local, CColumn** other,
                     std::string* condition, bool design) {
    *condition = " ";
    *target = nullptr;
    *local = *other = nullptr;
    if (!text || !*text) return 0;
    LexScanner scanner;
    LexInit(c.owner, text, LexDefaultDelimiters, LexDefaultKeywords, nullptr, &scanner);
    TextBuf token;
    int16_t code = LexNext(&scanner, &token);
    if (code == kLexKwInsert || code == kLexKwUpdate) {
        int16_t kind = code == kLexKwInsert ? BVN_TRG_INSERT : BVN_TRG_UPDATE;
        if (LexNext(&scanner, &token) != kLexWord) return kErrTriggerSourceName;
        *local = ColumnByName(c, token.c_str());
        if (!*local) return kErrTriggerSourceColumn;
        if (LexNext(&scanner, &token) != kLexWord) return kErrTriggerDestName;
        std::string whole = token.c_str();
        size_t dot = whole.find('.');
        if (dot == std::string::npos) return kErrTriggerDestColumn;
        CDataStream* s = ResolveStream(c, whole.substr(0, dot).c_str());
        auto* cursor = dynamic_cast<CSqlCursor*>(s);
        if (!cursor) return kErrTriggerCursor;
        *target = cursor;
        *other = ColumnByName(*cursor, whole.substr(dot + 1).c_str());
        if (!*other) return kErrTriggerDestMissing;
        return kind;
    }
    if (code < 0) return code;
    CDataStream* s = ResolveStream(c, token.c_str());
    if (!s) return kErrTriggerCursor;
    // Refused before the cast below, because a crosstab is itself a CSqlCursor and would pass it.
    if (dynamic_cast<CCursorView*>(s) || dynamic_cast<CCrosstabView*>(s)) return kErrTriggerView;
    *target = dynamic_cast<CSqlCursor*>(s);
    if (!*target) return kErrTriggerCursor;
    if (design) c.designMode = 1;
    std::string pending;
    std::string out = " ";
    for (;;) {
        code = LexNext(&scanner, &token);
        if (code == kLexEnd || code == kEndOfData) break;
        if (code < 0) return code;
        out += " ";
        if (code >= kDelimiterFirst && code <= kDelimiterLast) {
            // The operator is held back until its operand is known, because a NULL operand changes
            // it. With ID holding 7, "NR = :ID" becomes "NR  = 7"; with ID NULL it becomes "NR  IS
            // NULL".
            pending = token.c_str();
            continue;
        }
        const char* t = token.c_str();
        if (t[0] == ':' && c.designMode != 1) {
            auto* r = dynamic_cast<CResultColumn*>(ColumnByName(c, t + 1));
            if (!r) return kErrTriggerColumn;
            TextBuf literal;
            if (int16_t rc = r->AppendLiteral(&literal, 0); rc < 0) return rc;
            std::string value = kv::Trim(literal.c_str(), kv::kSpaceOnly);
            if (StrCompareNoCase(value.c_str(), "NULL") == 0) {
                // Only equality and inequality have a NULL form; any other
                // comparison with NULL is false, which "op NULL" already is.
                if (pending == "=") {
                    out += "IS NULL";
                } else if (pending == "<>" || pending == "!=") {
                    out += "IS NOT NULL";
                } else {
                    out += pending + " NULL";
                }
            } else {
                if (!pending.empty()) out += pending + " ";
                out += value;
            }
            pending.clear();
            continue;
        }
        if (!pending.empty()) {
            out += pending + " ";
            pending.clear();
        }
        if (code == kLexString) {
            // The scanner hands over a literal without its quotes.
            out += '\'';
            // A quote inside the text is doubled so that the literal stays in one piece: it's
            // becomes 'it''s'.
            for (const char* p = t; *p; ++p) out += *p == '\'' ? std::string("''") : std::string(1, *p);
            out += '\'';
        } else {
            out += t;
        }
    }
    *condition = kv::Trim(out, kv::kSpaceOnly);
    return BVN_TRG_FETCH;
}

namespace {

int16_t OpenTarget(CSqlCursor& target, const std::string& condition) {
    if (target.IsOpen()) target.Close();
    return CursorAct(target, KVACT_OPEN, condition.c_str(), nullptr, 0, 0);
}

}  // namespace

int16_t CursorTrigger(CSqlCursor& c, int32_t record, int16_t code) {
    if ((c.stateWord & kStateTriggers) || c.triggerCount == 0) return 0;
    if (code == BVN_TRG_FETCH || code == BVN_TRG_ROWSEL) {
        if (record > 0) {
            // ParseTrigger reads the current values, so the requested record must be current
            // before it runs. A record of 0 or less keeps the present one.
            if (int16_t rc = c.BringRecord(record, 3); rc < 0) return rc;
        }
        // Opening a target can lead back to this cursor, and the mark makes such a call return at
        // once. A new exit from the loop must clear it too, or the cursor's triggers stay off.
        c.stateWord |= kStateTriggers;
        for (int i = 0; i < c.triggerCount && i < kMaxTriggers; ++i) {
            CSqlCursor* target = nullptr;
            CColumn *local = nullptr, *other = nullptr;
            std::string condition;
            if (ParseTrigger(c, c.triggerTexts[i].c_str(), &target, &local, &other, &condition, false) !=
                BVN_TRG_FETCH) {
                continue;
            }
            if (StrCompareNoCase(condition.c_str(), "Execute") == 0 && target->hostObject) {
                c.Trace("Trigger (Execute)", 5);
                target->SendHostMessage(target->hostObject, kHostExecute, 0, 0);
            } else {
                c.Trace("Trigger (Fetch/RowSelect-6)", 1, 0, target->name);
                // The result is ignored, so a detail that fails to open does not keep the later
                // ones from opening.
                OpenTarget(*target, condition);
            }
        }
        c.stateWord &= ~kStateTriggers;
        return 0;
    }
    if (code == BVN_TRG_INSERT || code == BVN_TRG_UPDATE) {
        for (int i = 0; i < c.triggerCount && i < kMaxTriggers; ++i) {
            CSqlCursor* target = nullptr;
            CColumn *local = nullptr, *other = nullptr;
            std::string condition;
            if (ParseTrigger(c, c.triggerTexts[i].c_str(), &target, &local, &other, &condition, false) != code) {
                continue;
            }
            c.Trace("Trigger (Insert/Update-2)", 6, 0, target->name);
            int16_t rc = target->ReadBoundValues(kReadInsert);
            // A failed read counts as an empty value, so the local column is emptied and does not
            // keep its old content.
            const char* v = rc < 0 ? "" : other->GetValue(false);
            std::string value = v ? v : "";
            local->SetValue(value.c_str(), 0);
            if (CColumn* shown = local->ports[kPortOut]) {
                std::string text;
                bool single =
                    shown->columnOwner && shown->columnOwner->GetPortRowMode(shown->columnNumber) != kRowModeList;
                // A port in list mode gets the raw value; any other port with an owner gets the
                // text ShownByControl makes of it.
                shown->SetValue(single ? ShownByControl(local, value.c_str(), &text) : value.c_str(), 0);
                if (shown->columnOwner) shown->columnOwner->ShowColumn(shown);
            }
            local->columnFlags |= kColChanged;
        }
        return 0;
    }
    return kErrTriggerCode;
}

void RunFetchTriggers(CSqlCursor& c) {
    if ((c.stateWord & kStateTriggers) || c.triggerCount == 0) return;
    c.stateWord |= kStateTriggers;
    for (int i = 0; i < c.triggerCount && i < kMaxTriggers; ++i) {
        CSqlCursor* target = nullptr;
        CColumn *local = nullptr, *other = nullptr;
        std::string condition;
        if (ParseTrigger(c, c.triggerTexts[i].c_str(), &target, &local, &other, &condition, false) != BVN_TRG_FETCH) {
            continue;
        }
        // In a chain from A to B and back to A, A is still marked when B gets here. Skipping it
        // leaves A's rows open.
        if (target->stateWord & kStateTriggers) continue;
        c.Trace("Trigger (Fetch-1)", 5, 0, target->name);
        OpenTarget(*target, condition);
    }
    c.stateWord &= ~kStateTriggers;
}

int16_t CloseDetails(CSqlCursor& c) {
    if (c.stateWord & kStateTriggers) return 0;
    c.stateWord |= kStateTriggers;
    for (int i = 0; i < c.triggerCount && i < kMaxTriggers; ++i) {
        CSqlCursor* target = nullptr;
        CColumn *local = nullptr, *other = nullptr;
        std::string condition;
        if (ParseTrigger(c, c.triggerTexts[i].c_str(), &target, &local, &other, &condition, false) != BVN_TRG_FETCH) {
            continue;
        }
        if (target->IsOpen() && !(target->stateWord & kStateTriggers)) {
            target->Close();
            // Details of details close as well. The mark set on c ends the recursion when the
            // chain returns to it, and a target that was already closed is not followed further.
            CloseDetails(*target);
        }
    }
    c.stateWord &= ~kStateTriggers;
    return 0;
}
