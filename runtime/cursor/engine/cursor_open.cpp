// Opening a cursor: the executed statement is assembled around the WHERE,
// GROUP BY and ORDER BY parts of the statement (an extra condition, or the
// conditions of query by form), executed, its result described, laid out and
// bound, and the cursor marked open with its first record fetched.
#include <cstring>

#include "application.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "db_global.h"
#include "expr_column.h"
#include "kvcommon/farstr.h"
#include "kvutl/impexp.h"
#include "object_reference.h"
#include "signals.h"
#include "window_calls.h"

namespace {

bool IsGroupOrOrder(const char* text) {
    while (*text == ' ') ++text;
    for (const char* w : {"GROUP", "GROUPBY", "ORDER", "ORDERBY"}) {
        size_t n = std::strlen(w);
        if (StrPrefixCompareNoCase(w, text) == 0 && (text[n] == '\0' || text[n] == ' ')) return true;
    }
    return false;
}

}  // namespace

// Whether an added condition could end the statement and start another: a
// ";" outside quotes and comments. Backslashes and "$" quote differently
// from one server setting to the next (escape strings, dollar quoting), and a
// quote or comment left open would end in the text joined behind it, so such
// a text is judged by any ";" at all.
bool HasStatementSeparator(const char* text) {
    if (!text || !std::strchr(text, ';')) return false;
    if (std::strchr(text, '\\') || std::strchr(text, '$')) return true;
    for (const char* p = text; *p; ++p) {
        if (*p == '\'' || *p == '"') {
            // A quote left open would close in the text joined behind it.
            const char* close = std::strchr(p + 1, *p);
            if (!close) return true;
            p = close;
        } else if (p[0] == '-' && p[1] == '-') {
            p = std::strchr(p, '\n');
            if (!p) return false;
        } else if (p[0] == '/' && p[1] == '*') {
            p = std::strstr(p + 2, "*/");
            if (!p) return true;
            ++p;
        } else if (*p == ';') {
            return true;
        }
    }
    return false;
}

// The evaluation mode of the computed columns on open.
constexpr int32_t kEvalOpen = 0x0880;

bool CSqlCursor::ListBound() const { return listPartner && rowMode > 1; }

int16_t CSqlCursor::SplitStatement(TextBuf* stop) {
    stateWord &= ~(kStateHasWhere | kStateHasOrderBy | kStateHasGroupBy);
    TextBufSet(&executed, "");
    TextBufSet(stop, "");
    whereStart = -1;
    LexInit(owner, statement.c_str(), LexDefaultDelimiters, LexDefaultKeywords, nullptr, &scanner);
    TextBuf token;
    for (;;) {
        int16_t code = LexNextRaw(&scanner, &token);
        if (code == kEndOfData) return kEndOfData;
        if (code < 0) return code;
        if (code == kLexKwGroup || code == kLexKwGroupBy) stateWord |= kStateHasGroupBy;
        if (code == kLexKwOrder || code == kLexKwOrderBy) stateWord |= kStateHasOrderBy;
        if (stateWord & (kStateHasOrderBy | kStateHasGroupBy)) {
            TextBufSet(stop, token.c_str());
            return code;
        }
        if (executed.length && (scanner.flags & kLexFlagWhiteBefore)) TextBufAppend(&executed, " ");
        TextBufAppend(&executed, token.c_str());
        if (code == kLexKwWhere) {
            stateWord |= kStateHasWhere;
            whereStart = executed.length;
        }
    }
}

// Joins `condition` to the split statement. Both the statement's own
// condition and the one added go in parentheses when they meet: an OR on
// either side would otherwise take the other's terms into its own.
void CSqlCursor::JoinCondition(const char* condition, bool anyCondition) {
    if (!condition || !*condition || IsGroupOrOrder(condition)) {
        TextBufAppend(&executed, " ");
        if (condition) TextBufAppend(&executed, condition);
    } else if ((stateWord & kStateHasWhere) || anyCondition) {
        WrapOwnCondition();
        TextBufAppend(&executed, " AND ( ");
        TextBufAppend(&executed, condition);
        TextBufAppend(&executed, " )");
    } else {
        TextBufAppend(&executed, " WHERE ");
        TextBufAppend(&executed, condition);
    }
}

void CSqlCursor::WrapOwnCondition() {
    if (!(stateWord & kStateHasWhere) || whereStart < 0 || whereStart > executed.length) return;
    TextBufInsert(&executed, whereStart, " (");
    TextBufAppend(&executed, " )");
    whereStart = -1;
}

// Appends the rest of the statement from the token that stopped the split.
void CSqlCursor::AppendRest(LexScanner* s, const TextBuf& stop) {
    if (stop.length == 0) return;
    TextBufAppend(&executed, "  ");
    TextBufAppend(&executed, stop.c_str());
    TextBuf token;
    while (LexNextRaw(s, &token) >= 0) {
        TextBufAppend(&executed, "  ");
        TextBufAppend(&executed, token.c_str());
    }
}

int16_t CSqlCursor::SubstituteInto(const char* text, TextBuf* out) {
    int16_t n = SubstituteParameters(connectionName.c_str(), text, out, owner);
    return n < 0 ? n : 0;
}

int16_t CSqlCursor::Open(const char* extra, int16_t* outResult, int16_t r1, int16_t r2, int16_t r3) {
    if (r1 || r2 || r3) return kErrOpenParams;
    Trace("Open -1", 5, cursorKind, extra);
    switch (cursorKind) {
    case kCursorSelect:
        break;
    case kCursorGeneric:
        return 0;
    case kCursorImport:
        if (IsOpen()) return kErrImportOpen;
        return OpenWithoutStatement();
    case kCursorExport:
        if (IsOpen()) return kErrExportOpen;
        return OpenExport();
    case kCursorMemory:
        return OpenWithoutStatement();
    case kCursorProcedureCall:
        return OpenProcedureResult(extra);
    default:
        if (IsOpen()) return kErrAlreadyOpen;
        if (int16_t rc = BuildCatalog(); rc < 0) return rc;
        return MarkOpened();
    }
    if (IsOpen()) return kErrAlreadyOpen;
    bool haveExtra = extra && *extra;
    if (haveExtra) {
        TextBuf text;
        if (accessMode & kAccSubstitute) {
            if (SubstituteInto(extra, &text) < 0) return kErrSubstOpen;
        } else {
            TextBufSet(&text, extra);
        }
        if (HasStatementSeparator(text.c_str())) {
            Trace("Open - second statement refused", 5, 0, text.c_str());
            return kErrSubstOpen;
        }
        TextBuf stop;
        int16_t code = SplitStatement(&stop);
        if (code < 0 && code != kEndOfData) return code;
        JoinCondition(text.c_str(), false);
        AppendRest(&scanner, stop);
    } else {
        TextBufSet(&executed, statement.c_str());
    }
    if (openCount > 0 || haveExtra || !IsPrepared() || designMode == 1) {
        if (int16_t rc = PrepareAndDescribe(true, false, false); rc < 0) return rc;
    }
    if (rebindFlag) {
        if (int16_t rc = LayoutRecord(); rc < 0) return rc;
        if (int16_t rc = BindColumns(); rc < 0) return rc;
        rebindFlag = 0;
    }
    int16_t status = CompleteOpen();
    if (outResult) *outResult = status;
    return status;
}

int16_t CSqlCursor::QueryByForm(const char* text, uint16_t mode) {
    Trace("QBF -1", 5, mode, text);
    lastQbfMode = mode;
    qbfMode = mode;
    if (mode & 0xFF78) return kErrQbfMode;
    if (cursorKind != kCursorSelect) return kErrNotPrepared;
    if (IsOpen()) return kErrAlreadyOpen;
    std::vector<CColumn*> sources(columns.size(), nullptr);
    if (mode & 0x80) {
        if (!text || !*text) return kErrQbfMode;
        LexScanner refs;
        LexInit(owner, text, nullptr, nullptr, nullptr, &refs);
        for (size_t i = 0; i < columns.size(); ++i) {
            int16_t rc = ObjRefResolveNext(&refs, kRefKindControl, columns[i]->name);
            if (rc == kEndOfData) break;
            if (rc < 0) return rc;
            sources[i] = dynamic_cast<CColumn*>(refs.column);
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            CColumn* source = sources[i];
            if (!source) continue;
            if (source->columnOwner) source->columnOwner->ReadColumn(source);
            const char* v = source->GetValue(false);
            columns[i]->SetValue(v ? v : "", 0);
        }
    } else {
        if (int16_t rc = ReadBoundValues(kReadQuery); rc < 0) return rc;
    }
    TextBuf stop;
    int16_t code = SplitStatement(&stop);
    if (code < 0 && code != kEndOfData) return code;
    bool any = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        auto* c = dynamic_cast<CResultColumn*>(columns[i]);
        if (!c || !(c->columnFlags & kColAllowQuery)) continue;
        if ((mode & 0x80) ? !sources[i] : !c->ports[kPortOut]) continue;
        TextBuf condition;
        if (int16_t rc = c->AppendQueryCondition(&condition); rc < 0) return rc;
        if (condition.length == 0) continue;
        if (HasStatementSeparator(condition.c_str())) {
            Trace("QBF - second statement refused", 5, 0, condition.c_str());
            return kErrSubstQbf;
        }
        if (!any) {
            if (stateWord & kStateHasWhere) {
                WrapOwnCondition();
                TextBufAppend(&executed, " AND (");
            } else {
                TextBufAppend(&executed, " WHERE (");
            }
        } else {
            TextBufAppend(&executed, (mode & 0x01) ? " OR " : " AND ");
        }
        any = true;
        if (c->tableAlias.length) {
            AppendQuotedName(&executed, c->tableAlias.c_str());
            TextBufAppend(&executed, ".");
        }
        AppendQuotedName(&executed, c->baseColumnName.length ? c->baseColumnName.c_str() : c->name);
        TextBufAppend(&executed, " ");
        TextBufAppend(&executed, condition.c_str());
    }
    if (any) TextBufAppend(&executed, " )");
    if (!(mode & 0x80) && text && *text) {
        TextBuf extra;
        if (accessMode & kAccSubstitute) {
            if (SubstituteInto(text, &extra) < 0) return kErrSubstQbf;
        } else {
            TextBufSet(&extra, text);
        }
        if (HasStatementSeparator(extra.c_str())) {
            Trace("QBF - second statement refused", 5, 0, extra.c_str());
            return kErrSubstQbf;
        }
        JoinCondition(extra.c_str(), any);
        TextBufAppend(&executed, " ");
    }
    AppendRest(&scanner, stop);
    if (int16_t rc = PrepareAndDescribe(true, false, false); rc < 0) return rc;
    return CompleteOpen();
}

// A statement closed before its last row: SQL_CLOSE is not enough, because a
// lazily fetching SQLite statement keeps its read lock (and other writers
// out) until it is freed. So the handle is freed and a fresh one allocated,
// which also drops the bindings.
int16_t CSqlCursor::RenewStatement(SQLHSTMT* statementHandle) {
    if (statementHandle == &mainStatement) DropFetchBlock(SQL_NULL_HSTMT);
    if (*statementHandle) {
        if (!SQL_SUCCEEDED(SQLFreeStmt(*statementHandle, SQL_DROP))) return kErrCloseStmt;
        *statementHandle = SQL_NULL_HSTMT;
    }
    if (!SQL_SUCCEEDED(SQLAllocStmt(hdbc, statementHandle))) {
        *statementHandle = SQL_NULL_HSTMT;
        return kErrAllocStmt;
    }
    return 0;
}

int16_t CSqlCursor::CloseStatement(bool signal) {
    if ((stateWord & kStatePrepared) && mainStatement) {
        if (int16_t rc = RenewStatement(&mainStatement); rc < 0) return rc;
    }
    stateWord &= ~(kStateFetchFailed | kStateOpen | kStatePrepared | kStateAllFetched);
    if (signal && owner)
        SignalSend(this, kSignalListData, hdbc, static_cast<int32_t>(reinterpret_cast<uintptr_t>(hdbc)),
                   KVSIG_STATEMENT_CLOSED);
    return 0;
}

int16_t CSqlCursor::DescribeColumns(SQLSMALLINT count) {
    int16_t existing = static_cast<int16_t>(columns.size() - expressionColumnCount);
    if (count < existing) return kErrFewerColumns;
    for (int16_t n = static_cast<int16_t>(existing + 1); n <= count; ++n) {
        auto* c = new (std::nothrow) CResultColumn();
        if (!c) return kErrNoColumnMemory;
        std::string colName = "Col" + std::to_string(n);
        c->SetName(colName.c_str());
        StrCopyN(c->displayDateFormat, link.displayDateFormat, kDateFormatSize);
        StrCopyN(c->driverDateFormat, link.driverDateFormat, kDateFormatSize);
        c->owner = owner;
        if (AddColumn(c) != n) {
            columns.pop_back();
            --columnCount;
            c->Destroy();
            return kErrColumnSequence;
        }
        if (int16_t rc = c->Describe(mainStatement, n); rc < 0) {
            columns.pop_back();
            --columnCount;
            c->Destroy();
            return rc;
        }
        // A hidden key column that repeats a visible one hands over its key mark.
        if (n > count - hiddenColumnCount) {
            bool handed = false;
            for (int16_t k = 0; k < n - 1; ++k) {
                if (StrCompareNoCase(columns[k]->name, c->name) == 0) {
                    columns[k]->columnFlags |= kColKey;
                    handed = true;
                }
            }
            // One that repeats none (the driver may name it otherwise than it
            // was selected) is the key itself.
            if (!handed) c->columnFlags |= kColKey;
        }
    }
    return 0;
}

void CSqlCursor::ResultNumbers(bool on) {
    if (expressionColumnCount == 0) return;
    bool behind = false;
    for (CColumn* c : columns) {
        if (c->columnFlags & kColComputed) {
            behind = true;
        } else if (behind) {
            c->columnNumber =
                static_cast<int16_t>(c->columnNumber + (on ? -expressionColumnCount : expressionColumnCount));
        }
    }
}

int16_t CSqlCursor::BindColumns() {
    ResultNumbers(true);
    int16_t result = 0;
    for (CColumn* c : columns) {
        if (c->columnFlags & kColComputed) continue;
        auto* r = dynamic_cast<CResultColumn*>(c);
        if (!r) continue;
        if (int16_t rc = r->Bind(mainStatement); rc < 0) {
            result = rc;
            break;
        }
    }
    ResultNumbers(false);
    return result;
}

int16_t CSqlCursor::PrepareAndDescribe(bool reopen, bool wantKeys, bool keysFromSpecial) {
    if (int16_t rc = CloseStatement(true); rc < 0) return rc;
    if (!reopen && wantKeys && !keysFromSpecial) {
        int16_t rc = AddRowIdColumns();
        if (rc < 0) return kErrKeyDetection;
        TextBufSet(&executed, statement.c_str());
        if (primaryKeyCount == 0) {
            Trace("No PrimaryKeys found", 6);
            if (!(accessMode & kAccTolerate)) return kErrNoPrimaryKey;
            accessMode &= ~(kAccUpdate | kAccDelete | kAccRefetch);
        }
    }
    App().ShowSqlStatement(executed.c_str());
    SQLRETURN rc;
    if (designMode == 1 && !reopen) {
        rc = DbPrepare(mainStatement, reinterpret_cast<SQLCHAR*>(executed.text), SQL_NTS);
        if (DbCheckResult(App(), rc, hdbc, mainStatement) < 0) return kErrExecute;
        Trace("SQL statement prepared", 6);
    } else {
        SendInsertBatchesOf(hdbc, nullptr);
        rc = DbExecDirect(mainStatement, reinterpret_cast<SQLCHAR*>(executed.text), SQL_NTS);
        if (DbCheckResult(App(), rc, hdbc, mainStatement) < 0) return kErrExecute;
        Trace("SQL statement prepared/executed", 6);
    }
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(mainStatement, &count))) return kErrNumResultCols;
    stateWord |= kStatePrepared;
    if (static_cast<int>(columns.size()) - expressionColumnCount != count) {
        if (int16_t r = DescribeColumns(count); r < 0) return r;
    }
    undescribedHiddenCount = 0;
    for (const std::string& key : pendingKeys) {
        for (CColumn* c : columns) {
            if (StrCompareNoCase(c->name, key.c_str()) == 0) c->columnFlags |= kColKey;
        }
    }
    pendingKeys.clear();
    if (!reopen && wantKeys && keysFromSpecial) {
        int16_t before = hiddenColumnCount;
        if (!(accessMode & kAccFirstColumnKey) && oneActiveStatement) {
            if (int16_t r = RenewStatement(&mainStatement); r < 0) return r;
            if (FindKeys(true) < 0) return kErrKeyDetection;
            if (DbCheckResult(App(), DbExecDirect(mainStatement, reinterpret_cast<SQLCHAR*>(executed.text), SQL_NTS),
                              hdbc, mainStatement) < 0) {
                return kErrExecute;
            }
        } else if (FindKeys(true) < 0) {
            return kErrKeyDetection;
        }
        if (primaryKeyCount == 0) {
            Trace("No PrimaryKey found", 6);
            if (!(accessMode & kAccTolerate)) return kErrNoPrimaryKey;
            accessMode &= ~(kAccUpdate | kAccDelete | kAccRefetch);
        }
        if (hiddenColumnCount > before) {
            if (int16_t r = RenewStatement(&mainStatement); r < 0) return r;
            undescribedHiddenCount = static_cast<int16_t>(hiddenColumnCount - before);
            stateWord &= ~(kStatePrepared | kStateOpen);
            rebindFlag = 1;
            // The computed columns go in front of the hidden keys just found.
            if (expressionText.length) return DefineExprColumns(*this, expressionText.c_str());
            return 0;
        }
    }
    if (!reopen && expressionText.length) {
        if (int16_t r = DefineExprColumns(*this, expressionText.c_str()); r < 0) return r;
    }
    if (int16_t r = LayoutRecord(); r < 0) {
        Trace("Reorganizing column memory ", 5, columnCount);
        for (CColumn* c : columns) {
            if ((c->columnFlags & kColLong) && c->bufferSize > kLongDataLimit - 1) c->bufferSize = kLongCutSize;
        }
        if (int16_t r2 = LayoutRecord(); r2 < 0) return r2;
        (void)r;
    }
    if (int16_t r = BindColumns(); r < 0) return r;
    Trace("columns bound ", 6, columnCount);
    Trace("PrimKeys", 6, primaryKeyCount);
    return 0;
}

int16_t CSqlCursor::CompleteOpen() {
    if (!IsPrepared()) return kErrNotPrepared;
    if (IsOpen()) return kErrAlreadyOpen;
    stateWord &= ~(kStateFetchFailed | kStateAllFetched);
    if (runningAction != KVACT_QBF && !ListBound()) ShowRecord(kShowClear);
    for (CColumn* c : columns) c->columnFlags &= ~0x1000u;
    stateWord |= kStateOpen;
    currency = 1;
    physicalNumber = 0;
    rowReadFlag = positioned = 0;
    recordsRead = 0;
    reservedCounters[0] = reservedCounters[1] = 0;
    currentRecord = 0;
    reportFetchFlag = 0;
    if (ListBound()) accessMode |= kAccBrowse;
    // Group breaks look one row ahead and come back: the rows must be kept.
    if (optionFlags & kOptGroups) accessMode |= kAccBrowse;
    if (accessMode & kAccBrowse) {
        if (int16_t rc = rowFilePtr->Open(this, -1, -1); rc < 0) {
            ShowRecord(kShowClear);
            stateWord &= ~kStateOpen;
            return rc;
        }
    }
    if (cursorKind == kCursorSelect) {
        LexScanner s;
        LexInit(owner, statement.c_str(), LexDefaultDelimiters, LexDefaultKeywords, nullptr, &s);
        TextBuf list;
        LexGetOrderBy(&s, &list);
        int16_t position = 0;
        std::string all = list.c_str();
        size_t start = 0;
        while (start <= all.size() && !all.empty()) {
            size_t comma = all.find(',', start);
            std::string word = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            ++position;
            for (CColumn* c : columns) {
                if (StrCompareNoCase(c->name, word.c_str()) == 0) c->columnFlags |= 0x1000u;
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (optionFlags & kOptGroups) {
        // The first row fetched starts every group.
        optionFlags = (optionFlags | kOptGroupEnd) & ~kOptGroupStart;
        groupBreakWord = 0;
        lastRecordFlag = 0;
        ++generation;
        int16_t rc = EvalExprCols(*this, 0, kEvalOpen);
        if (rc >= 0 && groupCount > 0) rc = SortByGroups();
        if (rc < 0) {
            rowFilePtr->Close(kRowFileBoth);
            stateWord &= ~kStateOpen;
            return rc;
        }
    }
    ++openCount;
    groupKnownRecord = 0;
    if (optionFlags & kOptFetchAllOnOpen) {
        optionFlags |= kOptSilentPass;
        int16_t rc = Fetch(nullptr, nullptr, 0, kFetchFirst);
        while (rc >= 0) rc = Fetch(nullptr, nullptr, 0, kFetchNext);
        optionFlags &= ~kOptSilentPass;
    }
    SignalSend(this, kSignalListData, nullptr, openCount, KVSIG_OPENED);
    int16_t status = Fetch(nullptr, nullptr, 0, kFetchFirst);
    if (deferredError < 0) {
        status = deferredError;
        deferredError = 0;
    }
    Trace("opened", 5, status);
    if (status == kEndOfData && (accessMode & kAccChangeBits)) newRecordPending = 1;
    return status;
}

int16_t CSqlCursor::Close() {
    rowFilePtr->Close(kRowFileBoth);
    if (int16_t rc = CloseStatement(false); rc < 0) return rc;
    if (impExpHandle >= 0) {
        CIMPEXP_CLOSE(impExpHandle);
        impExpHandle = -1;
    }
    ShowRecord(kShowClear);
    Trace("Close Cursor", 6);
    FreeProcParams();
    return 0;
}

void CSqlCursor::ShowFetchStatus(int16_t result, int32_t record) {
    if (!owner || (stateWord & (kStateHostBound | kStateNoStatusText))) return;
    CRtApplication& app = App();
    TextBuf text;
    if (!(app.runtimeFlags & kRtFlagShortCounts)) {
        TextBufSet(&text, name);
        TextBufAppend(&text, ": ");
    }
    if (ListBound()) {
        if (result == kEndOfData) {
            if (recordsRead > 0) {
                TextBufAppend(&text, "Seen last record no: ");
                TextBufAppendNumber(&text, recordsRead);
            } else {
                TextBufAppend(&text, "No records found");
            }
        } else {
            TextBufAppend(&text, "Seen ");
            app.ShowRecordCount(&text, record);
            return;
        }
    } else if (result == kEndOfData) {
        TextBufAppend(&text, "No more records found");
    } else {
        TextBufAppend(&text, "Fetched record no: ");
        TextBufAppendNumber(&text, record);
    }
    app.ShowRecordCount(&text, -1);
}
