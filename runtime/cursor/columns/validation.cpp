// Column and row validation rules with their error modes, and the cursor's
// group-break definitions.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "application.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "expr_column.h"
#include "kv/ascii.h"
#include "kvcommon/scanners.h"

namespace {

// Checks column values and whole rows against parsed conditions, and keeps the groups a cursor
// breaks on. A rule text is split into an expression and an error mode; the mode later turns a
// failed condition into accept, restore or abort. Validate runs the column rules and then the row
// rule, and ValidateChange reduces the outcome to one error code before a write. Row rules and
// groups live in a map keyed by cursor address, so CursorExprStateRelease has to run when a cursor
// goes away.
uint32_t ErrorModeOf(const std::string& word) {
    if (CompareText(word.c_str(), "ContinueOnError", true) == 0) return kValidAbortOnError | kValidContinueOnError;
    if (CompareText(word.c_str(), "RestoreOldData", true) == 0) return kValidAbortOnError | kValidRestoreOldData;
    return kValidAbortOnError;
}

// Restore is tested before continue. Mode 0x500 answers 2, mode 0x300 answers 0 although the rule
// failed, and the plain 0x100 answers 9.
int16_t AnswerFor(uint32_t mode) {
    if (mode & kValidRestoreOldData) return kValidRestore;
    if (mode & kValidContinueOnError) return kValidAccept;
    return kValidAbort;
}

CRtApplication* AppOf(CColumn& c) {
    if (c.owner) return c.owner;
    return c.columnOwner ? c.columnOwner->owner : nullptr;
}

// Built on first use. An entry left behind by a destroyed cursor would be picked up by a new
// cursor at the same address.
std::map<CSqlCursor*, std::unique_ptr<CursorExprState>>& States() {
    static std::map<CSqlCursor*, std::unique_ptr<CursorExprState>> states;
    return states;
}

}  // namespace

CursorExprState& CursorExprStateOf(CSqlCursor& cursor) {
    auto& slot = States()[&cursor];
    if (!slot) slot = std::make_unique<CursorExprState>();
    return *slot;
}

void CursorExprStateRelease(CSqlCursor* cursor) { States().erase(cursor); }

// ---------------------------------------------------------------- column validation

int16_t ColumnParseValidation(CColumn& column, const char* text) {
    std::vector<std::string> items = TokenizerItems(text);
    if (items.empty()) return 0;
    // The old rule is switched off before parsing, so a blank expression removes it and a parse
    // error leaves none active. A text without items has returned above and keeps the old rule.
    column.validationState = 0;
    column.validationInfo = 0;
    std::string expression = kv::Trim(items[0], kv::kBlanks);
    if (expression.empty()) return 0;
    // A rule that begins with an operator tests the column itself ("> 0").
    if (std::strchr("<>=!", expression[0])) expression = std::string(column.name) + " " + expression;
    if (!column.validationEval) {
        column.validationEval = new (std::nothrow) CEval();
        if (!column.validationEval) return kErrNoMemory;
    }
    auto* stream = dynamic_cast<CDataStream*>(column.columnOwner);
    if (int16_t rc = column.validationEval->ParseForCursor(stream, expression.c_str(), true, nullptr); rc != 0) {
        return rc;
    }
    column.validationState |= kValidationParsed;
    uint32_t mode = items.size() > 1 ? ErrorModeOf(kv::Trim(items[1], kv::kBlanks)) : kValidAbortOnError;
    // The low word holds the column number and the high word the mode: column 3 with the default
    // mode 0x100 gives 0x01000003. The 16-bit cast keeps a negative number from spreading into the
    // mode.
    column.validationInfo = static_cast<uint16_t>(column.columnNumber) | (mode << 16);
    return 0;
}

int16_t ColumnRunValidation(CColumn& column, uint32_t* info) {
    if (!(column.validationState & kValidationParsed) || !column.validationEval) return kValidAccept;
    if (info) *info = column.validationInfo;
    // Any answer other than 1 counts as a failed rule, evaluation errors included.
    if (column.validationEval->EvaluateCondition() == 1) return kValidAccept;
    if (CRtApplication* app = AppOf(column)) TextBufSet(&app->currentObject, column.validationMessage.c_str());
    return AnswerFor(column.validationInfo >> 16);
}

// ---------------------------------------------------------------- cursor rules

int16_t SetValidate(CSqlCursor& cursor, const char* text, int16_t number) {
    // A positive number addresses one column's rule; zero or less sets the rule for the whole row.
    if (number > 0) {
        if (number > cursor.columnCount) return kErrValidateColumnRange;
        CColumn* column = cursor.GetColumn(number);
        if (!column) return kErrValidateColumnMissing;
        return ColumnParseValidation(*column, text);
    }
    std::vector<std::string> items = TokenizerItems(text);
    if (items.empty()) return 0;
    CursorExprState& s = CursorExprStateOf(cursor);
    // Cleared before the parse, so that a row rule that does not parse is not run by Validate.
    s.rowValidationFlags = 0;
    s.rowErrorMode = kValidAbortOnError;
    if (int16_t rc = s.rowEval.ParseForCursor(&cursor, kv::Trim(items[0], kv::kBlanks).c_str(), true, nullptr); rc != 0)
        return rc;
    s.rowValidationFlags = 1;
    if (items.size() > 1) s.rowErrorMode = ErrorModeOf(kv::Trim(items[1], kv::kBlanks));
    return 0;
}

int16_t ValidateColumns(CSqlCursor& cursor, int32_t, int16_t, int16_t number, uint32_t* errorMode) {
    if (number > 0) {
        CColumn* column = cursor.GetColumn(number);
        return column ? ColumnRunValidation(*column, errorMode) : kValidAccept;
    }
    // Stops at the first answer that is not 0. A failed rule with "ContinueOnError" answers 0, so
    // the columns after it are still checked.
    for (CColumn* column : cursor.columns) {
        if (int16_t rc = ColumnRunValidation(*column, errorMode); rc != 0) return rc;
    }
    return kValidAccept;
}

int16_t Validate(CSqlCursor& cursor, int32_t row, int16_t mode, uint32_t* errorMode) {
    // This stands as the answer when mode has neither of the two bits tested below.
    int16_t result = kErrValidationFailed;
    if (mode & kValidateRow) {
        result = ValidateColumns(cursor, row, mode, 0, errorMode);
        // The row rule is reached once the columns have answered 0, so a column that aborts or
        // asks for a restore hides the row's own result.
        if (result == 0) {
            CursorExprState& s = CursorExprStateOf(cursor);
            if (s.rowValidationFlags & 1) {
                if (errorMode) *errorMode = s.rowErrorMode;
                if (s.rowEval.EvaluateCondition() != 1) {
                    if (cursor.owner) TextBufSet(&cursor.owner->currentObject, "Row Validation Error");
                    result = AnswerFor(s.rowErrorMode);
                }
            }
        }
    }
    if (mode & kValidateColumnsOnly) result = ValidateColumns(cursor, row, mode, 0, errorMode);
    return result;
}

int16_t ValidateChange(CSqlCursor& cursor, int32_t row) {
    uint32_t mode = 0;
    int16_t answer = Validate(cursor, 0, kValidateRow, &mode);
    if (answer == kValidAccept) return 0;
    // The stored row is read back into recordBuffer and shown when the read succeeds. The change
    // is refused either way, and the caller gets the same error.
    if (answer == kValidRestore && row > 0 && cursor.recordBuffer &&
        cursor.rowFilePtr->ReadRecord(row, cursor.recordBuffer) >= 0) {
        cursor.ShowRecord(kShowCurrent);
    }
    return kErrValidation;
}

// ---------------------------------------------------------------- groups

int16_t DefineGroups(CSqlCursor& cursor, const char* text) {
    if (cursor.IsOpen()) return kErrGroupsOnOpen;
    CursorExprState& s = CursorExprStateOf(cursor);
    for (const std::string& item : TokenizerItems(text)) {
        std::vector<std::string> parts = TokenizerItems(item.c_str());
        std::string columnPart = parts.empty() ? std::string() : kv::Trim(parts[0], kv::kBlanks);
        if (columnPart.empty()) return kErrGroupNoColumn;
        int16_t number = cursor.ColumnNumberFromName(columnPart.c_str());
        if (number < 1) return kErrGroupColumnNotFound;
        // The group belongs to this pointer until it is pushed, so the return on a parse error
        // frees it.
        auto group = std::make_unique<CCursorGroup>();
        group->owner = cursor.owner;
        group->column = cursor.GetColumn(number);
        std::string aggregate = parts.size() > 1 ? kv::Trim(parts[1], kv::kBlanks) : std::string();
        if (!aggregate.empty()) {
            TextBufSet(&group->aggregateText, aggregate.c_str());
            if (int16_t rc = group->eval.ParseForCursor(&cursor, aggregate.c_str(), false, nullptr); rc != 0) {
                return rc;
            }
        }
        std::string order = parts.size() > 2 ? kv::Trim(parts[2], kv::kBlanks) : std::string();
        // The first letter decides: "DESC" and "d" sort descending, anything else ascending.
        if (!order.empty() && (order[0] == 'D' || order[0] == 'd')) group->descending = 1;
        s.groups.push_back(std::move(group));
        ++cursor.groupCount;
    }
    if (!s.groups.empty()) cursor.optionFlags |= kOptGroups;
    return 0;
}

int16_t SetGroupInfo(CSqlCursor& cursor, int16_t group, int16_t* hostRecord) {
    CursorExprState& s = CursorExprStateOf(cursor);
    // Number 0 means the report record and 1 to n the groups, hence the upper test with > and the
    // index group - 1. The pointer is stored as given, so the host record must outlive its use by
    // the cursor.
    if (group < 0 || group > static_cast<int16_t>(s.groups.size())) return -1;
    if (group == 0)
        s.reportGroupRecord = hostRecord;
    else
        s.groups[group - 1]->hostRecord = hostRecord;
    return 0;
}

// Answers the number SetGroupInfo expects, counted from 1. When two groups share a column, the
// first one is found; 0 means no match or an empty name.
int16_t GroupNumberByName(CSqlCursor& cursor, const char* name) {
    if (!name || !name[0]) return 0;
    CursorExprState& s = CursorExprStateOf(cursor);
    for (size_t i = 0; i < s.groups.size(); ++i) {
        CColumn* c = s.groups[i]->column;
        if (!c) continue;
        const char* base = c->baseColumnName.length ? c->baseColumnName.c_str() : c->name;
        if (CompareText(base, name, true) == 0) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

std::string GroupSortText(CSqlCursor& cursor, const std::vector<std::string>& orderBy) {
    CursorExprState& s = CursorExprStateOf(cursor);
    // This also guards orderBy[i] below: with fewer sort columns than groups, ordered is false and
    // the index is not evaluated. With no groups it stays true and the result is empty.
    bool ordered = orderBy.size() >= s.groups.size();
    std::string text = "[],[";
    std::vector<CColumn*> seen;
    for (size_t i = 0; i < s.groups.size(); ++i) {
        CColumn* c = s.groups[i]->column;
        const char* base = c->baseColumnName.length ? c->baseColumnName.c_str() : c->name;
        if (ordered && CompareText(orderBy[i].c_str(), base, true) != 0) ordered = false;
        // A column grouped twice is written once. Groups on column 3 and then on column 1
        // descending give "[],[3,100i,1,100id]".
        if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
        seen.push_back(c);
        if (seen.size() > 1) text += ",";
        text += std::to_string(c->columnNumber) + ",100i";
        if (s.groups[i]->descending) text += "d";
    }
    text += "]";
    return ordered ? std::string() : text;
}
