// Building a cursor: the statement is checked and classified, handed to the
// builder of its kind, and a select statement is prepared and described with
// its key columns; reset, destruction, dump and the factory of the engine.
#include <cstring>
#include <new>
#include <ostream>

#include "app_parts.h"
#include "application.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "db_global.h"
#include "expr_column.h"
#include "kvcommon/farstr.h"
#include "kvutl/impexp.h"
#include "signals.h"

namespace {

// Leading blanks are skipped and the word must end at a blank or at the end of the text, so "
// execute p" matches EXECUTE while "EXECUTED p" does not.
bool StartsWithWord(const char* text, const char* word) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
    size_t n = std::strlen(word);
    // The prefix comparison stands first because text[n] may only be read once the text is known
    // to hold at least n characters.
    return StrPrefixCompareNoCase(word, text) == 0 &&
           (text[n] == '\0' || text[n] == ' ' || text[n] == '\t' || text[n] == '\r' || text[n] == '\n');
}

}  // namespace

CSqlCursor::CSqlCursor() {
    // IsCursor compares these four characters, so the two must change together.
    SetTypeText("ODcA");
    portMasks[kPortIn] = 0x1F750000;
    portMasks[kPortOut] = 0x1F770000;
    executed.growthStep = kExecutedGrowth;
}

CSqlCursor::~CSqlCursor() {
    EndInsertBatch(*this, false);
    rowFile.Close(kRowFileBoth);
    if (mainStatement) SQLFreeStmt(mainStatement, SQL_DROP);
    if (changeStatement) SQLFreeStmt(changeStatement, SQL_DROP);
    if (refetchStatement) SQLFreeStmt(refetchStatement, SQL_DROP);
    CursorExprStateRelease(this);
}

// Answers 0 for yes and -1 for no, so the result must not be used as a truth value. A cursor
// without an owner also gives -1.
int16_t CSqlCursor::IsCursor() const { return std::strncmp(typeText, "ODcA", 4) == 0 && owner ? 0 : -1; }

// Only hidden columns that were described are part of columnCount, so only those are taken off: 7
// columns with 3 hidden, 1 of them undescribed, give 7 - (3 - 1) = 5.
int16_t CSqlCursor::GetColumnCount() {
    return static_cast<int16_t>(columnCount - (hiddenColumnCount - undescribedHiddenCount));
}

int16_t CSqlCursor::GetPortRowMode(int16_t column) {
    if (column > columnCount) return -1;
    CColumn* c = column >= 1 ? GetColumn(column) : nullptr;
    int16_t limit = 2;
    (void)c;
    return rowMode < limit ? rowMode : limit;
}

void CSqlCursor::Trace(const char* text, int16_t level, int32_t number, const char* second) {
    if (!owner || designMode == 1) return;
    CRtApplication& app = App();
    if (app.traceLevel == 0) return;
    // The cursor's own level replaces the application's from 2 upwards, even when it is lower:
    // with the application at 5 and the cursor at 2, a level 5 line is dropped. An application
    // level of 0 has already silenced everything.
    int16_t compared = traceLevel >= 2 ? traceLevel : app.traceLevel;
    if (compared < level) return;
    std::string line = std::string(name) + " - " + text;
    if (number > 0) line += " " + std::to_string(number) + " ";
    if (second) line += std::string("\n") + second;
    // The number -100 is not printed; it asks for the statement text, the access mode in hex and
    // the kind, as BuildCursor does after its check.
    if (number == -100) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", accessMode);
        line +=
            std::string("\n") + statement.c_str() + "\n         mode=" + hex + ",type=" + std::to_string(cursorKind);
    }
    // The line's own level was checked above against the stream's level.
    int16_t saved = app.traceLevel;
    // The application's level is shared, so it is raised for this one call only. With the
    // application at 3, the cursor at 6 and a line of level 5, it becomes 5 and then returns to 3.
    if (app.traceLevel < level) app.traceLevel = level;
    RtTrace(app, level, line.c_str());
    app.traceLevel = saved;
}

// Takes the cursor back to its state before a build, and runs both at the start of BuildCursor and
// in Destroy. The argument is ignored and the result is always 0. The statement texts are left
// alone; BuildCursor overwrites them.
int16_t CSqlCursor::Reset(int16_t) {
    Trace("Reset Cursor", 5);
    EndInsertBatch(*this, true);
    // Sent before the statements, columns and buffers go, so a receiver still finds the cursor as
    // it was built.
    if (owner) SignalSend(this, kSignalListConnection, nullptr, static_cast<int32_t>(handle), KVSIG_RESET_OR_SHOWN);
    DropFetchBlock(SQL_NULL_HSTMT);
    if (mainStatement) SQLFreeStmt(mainStatement, SQL_DROP);
    if (changeStatement) SQLFreeStmt(changeStatement, SQL_DROP);
    if (refetchStatement) SQLFreeStmt(refetchStatement, SQL_DROP);
    // Cleared handles keep a second Reset, or the destructor that follows Reset in Destroy, from
    // dropping the same statement twice.
    mainStatement = changeStatement = refetchStatement = SQL_NULL_HSTMT;
    if (impExpHandle >= 0) {
        CIMPEXP_CLOSE(impExpHandle);
        impExpHandle = -1;
    }
    rowFile.Close(kRowFileBoth);
    // This also clears kStateNoStatusText, which is why BuildCursor sets that bit only after its
    // Reset.
    stateWord = 0;
    for (CColumn* c : columns) c->Destroy();
    columns.clear();
    delete[] recordBuffer;
    delete[] workRecordBuffer;
    recordBuffer = workRecordBuffer = nullptr;
    recordSize = 0;
    deferredError = 0;
    columnCount = 0;
    primaryKeyCount = hiddenColumnCount = undescribedHiddenCount = 0;
    // The connection handle is forgotten, not freed: BuildCursor got it from the CDbGlobal lookup
    // and did not allocate it.
    hdbc = SQL_NULL_HDBC;
    mainConnection = changeConnection = nullptr;
    accessMode = 0;
    preparedFlag = 0;
    prepared = open = false;
    openCount = 0;
    currentRecord = 0;
    cursorKind = 0;
    triggerCount = 0;
    reservedCounters[0] = reservedCounters[1] = 0;
    reservedWords[0] = reservedWords[1] = 0;
    capabilities = 0;
    preOpenResult = 0;
    currency = physicalNumber = 0;
    for (CDataStream*& t : triggerTargets) t = nullptr;
    generation = 0;
    newRecordPending = 0;
    optionFlags = 0;
    expressionColumnCount = 0;
    groupCount = 0;
    groupBreakWord = 0;
    groupKnownRecord = 0;
    lastRecordFlag = 0;
    reportContext.clear();
    // The groups and the row validation belong to the statement built.
    CursorExprStateRelease(this);
    spareWords[0] = spareWords[1] = -1;
    hostBindings.clear();
    // The procedure parameters stay: they are bound before the build that
    // calls the procedure, and only a close deletes them.
    procedureExecuted = 0;
    recordsRead = 0;
    columnAreaSize = kColumnAreaBare;
    return 0;
}

// Does nothing while kStateEvents is set, so the object then lives on. Otherwise it ends in delete
// this: the cursor must come from new, and the caller may not touch it afterwards.
void CSqlCursor::Destroy() {
    if (stateWord & kStateEvents) return;
    // BuildCursor put the cursor on these lists, and Reset does not take it off. Without this step
    // they would keep a pointer to a deleted object.
    if (owner) SignalListRemove(this, kSignalSelectList1 | kSignalSelectList2, owner);
    Reset(0);
    hostObject = nullptr;
    Cleanup();
    Trace("Destroyed", 5);
    delete this;
}

// Writes to the stream only for mode 1 with a stream given; otherwise the text goes to the trace
// at level 0, provided there is an owner. The trigger texts are added outside the fixed buffer, so
// their length is not cut.
void CSqlCursor::Dump(std::ostream* stream, int16_t mode) {
    DumpRecordObject(stream, mode, "------------- CURSOR Data Stream ---- ");
    char text[400];
    std::snprintf(text, sizeof text,
                  "\n stmt handle =  %lX\n udistmt handle =  %lX\n hdbc handle =  %lX\n udi hdbc handle =  %lX"
                  "\n records, currency , curpos = %d , %d , %d\n Trigger = ",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mainStatement)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(changeStatement)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hdbc)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hdbc)), recordsRead, currency, currentRecord);
    std::string all = text;
    for (int i = 0; i < triggerCount && i < kMaxTriggers; ++i) all += triggerTexts[i].c_str();
    if (mode == 1 && stream) {
        *stream << all;
    } else if (owner) {
        RtTrace(App(), 0, all.c_str());
    }
}

int16_t CSqlCursor::Build(const char* statement, int16_t kind, const char* connection, uint32_t access,
                          const char* expressionText, const char* groupText) {
    return BuildCursor(statement, kind, connection, access, expressionText, groupText);
}

int16_t CSqlCursor::Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) {
    return CursorAct(*this, code, text, result, lParam, wParam);
}

// The keyword check of the statement: the first keyword, and the generic
// statements that really are selects or procedure calls.
// Checks the access bits against the kind and classifies a generic
// statement; the first keyword of the statement.
int16_t CSqlCursor::StatementCheck(int16_t* firstKeyword) {
    *firstKeyword = 0;
    // The upper half of the access bits is set aside so that the plain assignments below cannot
    // lose it, and done puts it back on each return. For a lookup, 0x00010004 becomes 4, then 0,
    // and leaves as 0x00010000.
    uint32_t high = accessMode & 0xFFFF0000u;
    accessMode &= 0xFFFFu;
    auto done = [&](int16_t rc) {
        accessMode |= high;
        return rc;
    };
    int16_t kind = cursorKind;
    if (high && (kind == kCursorGeneric || kind == kCursorImport || kind == kCursorExport) &&
        !(accessMode & kAccTolerate)) {
        return done(kErrEventsOnKind);
    }
    if (kind < 1 || kind > 15 || kind == 14) return done(kErrIllegalCursorType);
    TextBuf token;
    int16_t code = LexNext(&scanner, &token);
    // The end of the text is let through, so a statement without any token is not refused here;
    // BuildCursor tests the first keyword for the kinds that need a select.
    if (code < 0 && code != kEndOfData) return done(code);
    *firstKeyword = code;
    switch (kind) {
    case kCursorGeneric:
        // BuildCursor switches on cursorKind after this check, so a generic select takes the
        // lookup path. Of its lower access bits only browse survives, with the buttons bit added.
        if (code == kLexKwSelect) {
            cursorKind = kCursorLookup;
            accessMode = (accessMode & kAccBrowse) | kAccButtons;
        } else {
            if (StartsWithWord(statement.c_str(), "EXECUTE")) {
                cursorKind = kCursorProcedureCall;
                std::string rest = statement.c_str();
                size_t at = rest.find_first_not_of(" \t\r\n");
                // Cuts the seven letters of EXECUTE and any blanks before them: "  EXECUTE p 1"
                // has at = 2, and the text from position 9 is " p 1".
                rest = at == std::string::npos ? "" : rest.substr(at + 7);
                TextBufSet(&statement, rest.c_str());
                TextBufSet(&executed, rest.c_str());
            }
            accessMode = 0;
        }
        return done(0);
    case kCursorExport:
        if (accessMode & kAccTolerate) accessMode = kAccInsert;
        if (!(accessMode & kAccInsert)) return done(kErrExportNoInsert);
        return done(0);
    case kCursorMemory:
        accessMode = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse | kAccQuery;
        return done(0);
    case kCursorLookup:
        accessMode = 0;
        return done(0);
    case kCursorSelect:
        // Tolerate asks for every change a select can offer; BuildSelect takes the change bits
        // away again when the statement turns out to join tables.
        if (accessMode & kAccTolerate) accessMode |= kAccUpdate | kAccInsert | kAccDelete;
        return done(0);
    case kCursorProcedureCall: {
        char answer[4] = "";
        SQLSMALLINT length = 0;
        // The driver answers Y when it supports procedures; a failed query counts as no. With a Y
        // the access bits still go through the default rules below.
        if (!SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_PROCEDURES, answer, sizeof answer, &length)) || answer[0] != 'Y') {
            return done(kErrEventsOnKind);
        }
        [[fallthrough]];
    }
    default:
        if (!(accessMode & kAccChangeAnyway) && (accessMode & kAccChangeBits)) return done(kErrModifyKind);
        accessMode &= ~kAccQuery;
        return done(0);
    }
}

// Stores the texts, resets, connects, allocates the statements, classifies and then hands over to
// the builder of the kind. A negative result is an error and may leave the cursor half built; the
// next Reset releases what was allocated.
int16_t CSqlCursor::BuildCursor(const char* statementText, int16_t kind, const char* connection, uint32_t access,
                                const char* exprText, const char* groupText) {
    Trace("Build -1", 5);
    UpdateButtonMask();
    // This must come before Reset, which would destroy the columns and statements while an event
    // is still running on them.
    if (stateWord & kStateEvents) return kErrDuringEvent;
    if (!statementText || !*statementText || !connection || !*connection) return kErrEmptyStatement;
    // The arguments may point into this cursor's own text buffers, which are overwritten further
    // down, so they are copied first.
    std::string connectionCopy = connection;
    std::string exprCopy = exprText ? exprText : "";
    std::string groupCopy = groupText ? groupText : "";
    substitutionCount = 0;
    TextBuf text;
    if (access & kAccSubstitute) {
        int16_t n = SubstituteParameters(connectionCopy.c_str(), statementText, &text, owner);
        if (n < 0) return kErrSubstBuild;
        substitutionCount = n;
    } else {
        TextBufSet(&text, statementText);
    }
    int16_t substituted = substitutionCount;
    Reset(0);
    substitutionCount = substituted;
    TextBufSet(&statement, text.c_str());
    TextBufSet(&expressionText, exprCopy.c_str());
    accessMode = access;
    columnAreaSize = kColumnAreaStream;
    cursorKind = kind;
    // In design mode these builds succeed with only the texts and settings stored; no connection
    // is looked up and nothing is executed.
    if (designMode == 1 && (substitutionCount > 0 || kind == kCursorImport || kind == kCursorExport)) return 0;

    if (!owner) return kErrNoConnection;
    CDbGlobal* db = DbGlobalOf(App());
    if (!(App().env.Flags & kAppFlagStatusWindow)) stateWord |= kStateNoStatusText;
    TextBufSet(&connectionName, connectionCopy.c_str());
    if (CDbConnection* c = db ? db->FindConnection(connectionCopy.c_str()) : nullptr) {
        StrCopyN(link.displayDateFormat, c->displayDateFormat[0] ? c->displayDateFormat : "%Y-%m-%d", kDateFormatSize);
        StrCopyN(link.driverDateFormat, c->driverDateFormat[0] ? c->driverDateFormat : "%Y-%m-%d", kDateFormatSize);
    }
    // Import, export and memory cursors work without a database connection: hdbc and the statement
    // handles stay null for them.
    if (kind != kCursorImport && kind != kCursorExport && kind != kCursorMemory) {
        char driver[64] = "";
        SQLHDBC found = db ? db->GetConnectionInfo(connectionCopy.c_str(), &capabilities, dbmsName, driver) : nullptr;
        if (!found) return kErrNoConnection;
        hdbc = found;
        mainConnection = changeConnection = found;
        oneActiveStatement = (capabilities & kCapOneStatement) != 0;
        ColumnDbLinkFromDb(&link, App(), connectionCopy.c_str());
        dbLink = &link;
        if (!SQL_SUCCEEDED(SQLAllocStmt(hdbc, &mainStatement))) {
            // Reset and the destructor drop any handle that is not null, so a failed allocation
            // must leave null behind.
            mainStatement = SQL_NULL_HSTMT;
            return kErrAllocStmt;
        }
        if (!SQL_SUCCEEDED(SQLAllocStmt(hdbc, &changeStatement))) {
            changeStatement = SQL_NULL_HSTMT;
            return kErrAllocChangeStmt;
        }
        SignalListAdd(this, kSignalSelectList1 | kSignalSelectList2, owner);
    } else {
        dbLink = &link;
    }
    TextBufSet(&executed, statement.c_str());
    // The scanner keeps its place between methods: StatementCheck takes the first token and
    // BuildSelect goes on with the second.
    LexInit(owner, statement.c_str(), LexDefaultDelimiters, LexDefaultKeywords, nullptr, &scanner);
    int16_t first = 0;
    if (int16_t rc = StatementCheck(&first); rc < 0) return rc;
    Trace("Build -2", 6, -100);

    int16_t rc = 0;
    switch (cursorKind) {
    case kCursorSelect: {
        if (first != kLexKwSelect) return kErrNoSelect;
        rc = BuildSelect();
        // Groups are defined only after the select has been built. A select returns from this case
        // and does not reach the DefineExprColumns call after the switch.
        if (rc >= 0 && !groupCopy.empty()) rc = DefineGroups(*this, groupCopy.c_str());
        UpdateButtonMask();
        return rc;
    }
    case kCursorLookup:
        if (first != kLexKwSelect) return kErrLookupNoSelect;
        rc = BuildCatalog();
        // A built result set is open to the record operations like a select.
        if (rc >= 0) preparedFlag = 1;
        break;
    case kCursorGeneric:
        // A generic statement takes effect during the build itself, so design mode stops here, as
        // does an empty statement, both with success.
        if (statement.length == 0 || designMode == 1) return 0;
        preparedFlag = 1;
        {
            // The change-statement executor runs it once, at build, with no markers.
            parameterCounter = 0;
            ActionState(*this).params.clear();
            int32_t affected = 0;
            return ExecuteChangeStatement(*this, &affected, kChangeGeneric);
        }
    case kCursorProcedureCall:
        if (designMode == 1) return 0;
        rc = BuildProcedureCall();
        // Its result sets are open to the record operations like a select's.
        if (rc >= 0) preparedFlag = 1;
        break;
    case kCursorTables:
    case kCursorColumns:
    case kCursorStatistics:
    case kCursorSpecialColumns:
    case kCursorTypeInfo:
    case kCursorProcedures:
    case kCursorProcedureColumns:
        rc = BuildCatalog();
        if (rc >= 0) preparedFlag = 1;
        break;
    case kCursorImport:
        rc = BuildImport();
        break;
    case kCursorExport:
    case kCursorMemory:
        rc = BuildExport();
        break;
    default:
        return kErrUnknownKind;
    }
    if (rc >= 0 && expressionText.length) {
        if (int16_t e = DefineExprColumns(*this, expressionText.c_str()); e < 0) return e;
    }
    return rc;
}

int16_t CSqlCursor::BuildSelect() {
    TextBuf token;
    int32_t starAt = -1;
    int16_t code = LexNext(&scanner, &token);
    if (code == 213) starAt = scanner.tokenStart;
    tableCount = LexGetFromTable(&scanner, &tableName, &tableAlias);
    if (tableCount == 0 || tableName.length == 0) return kErrNoTable;
    // Changes are refused on a join. Tolerate drops the change bits and goes on read-only,
    // kAccChangeAnyway keeps them, and without either the build fails.
    if (tableCount > 1 && (accessMode & kAccChangeBits)) {
        if (accessMode & kAccTolerate) {
            accessMode &= ~kAccChangeBits;
        } else if (!(accessMode & kAccChangeAnyway)) {
            return kErrJoinModify;
        }
    }
    // For drivers that want the star qualified, "select * from orders o" has starAt = 7 and
    // becomes "Select o.*  from orders o". Without an alias the quoted table name is used. Both
    // texts are replaced so that they stay equal.
    if (tableCount == 1 && starAt >= 0 && (capabilities & kCapQualifyStar)) {
        TextBuf rewritten;
        TextBufSet(&rewritten, "Select ");
        if (tableAlias.length)
            TextBufAppend(&rewritten, tableAlias.c_str());
        else
            AppendQuotedName(&rewritten, tableName.c_str());
        TextBufAppend(&rewritten, ".* ");
        TextBufAppend(&rewritten, statement.c_str() + starAt + 1);
        TextBufSet(&statement, rewritten.c_str());
        TextBufSet(&executed, statement.c_str());
    }
    // Keys serve to find a row again, so they are wanted for update, delete or refetch on a single
    // table; insert alone does not ask for them.
    bool wantKeys =
        (accessMode & (kAccUpdate | kAccDelete | kAccRefetch)) && tableCount == 1 && !(accessMode & kAccChangeAnyway);
    bool fromSpecial = (starAt >= 0 && !(capabilities & kCapRowId)) || (accessMode & kAccFirstColumnKey);
    int16_t rc = PrepareAndDescribe(false, wantKeys, fromSpecial);
    if (rc < 0) {
        // Shows the executed text, which may be the rewritten one and not what the caller passed.
        App().ShowSqlStatement(executed.c_str());
        return rc;
    }
    preparedFlag = 1;
    return rc;
}

// Fetches the first record only when the cursor is open and stands on none. A closed cursor also
// gives 0, so 0 does not prove that there is a current record.
int16_t CSqlCursor::EnsureCurrentRecord() {
    if (IsOpen() && currentRecord <= 0) return Fetch(nullptr, nullptr, 0, kFetchFirst);
    return 0;
}

// ---------------------------------------------------------------- factory

// The factory (stream_factory.cpp) makes SQL cursors for type 0; tests that
// run before the library's own initialisers call this to be sure.
