// The result sets of the statement kinds other than a plain select: catalog
// calls, look-ups, stored procedures with their further result sets, import
// and export files and the memory cursor; and the steps they share with the
// select cursor (describing, marking open, the row identity columns).
#include <cstring>
#include <new>

#include "application.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "db_global.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "kvutl/impexp.h"
#include "signals.h"

namespace {

// Gives a catalog argument in the form ODBC expects: a missing or empty one becomes a null
// pointer, which leaves that name unrestricted. The pointer leads into the vector's own string, so
// the vector must stay alive and unchanged until the call has returned.
SQLCHAR* Arg(std::vector<std::string>& args, size_t i) {
    if (i >= args.size() || args[i].empty()) return nullptr;
    return reinterpret_cast<SQLCHAR*>(args[i].data());
}

bool SameWord(const std::string& a, const char* b) { return StrCompareNoCase(a.c_str(), b) == 0; }

}  // namespace

// Splits the statement at its commas into exactly `count` strings. Arguments left out stay empty,
// so callers may index all slots without a check: with a count of 4, "x,,y" gives "x", "", "y" and
// "".
int16_t CSqlCursor::ParseCatalogArgs(int count, std::vector<std::string>* args) {
    args->assign(static_cast<size_t>(count), std::string());
    LexScanner s;
    static const char kComma[] = ",\0";
    LexInit(owner, statement.c_str(), kComma, nullptr, nullptr, &s);
    TextBuf token;
    int index = 0;
    for (;;) {
        int16_t code = LexNext(&s, &token);
        if (code == kEndOfData) return 0;
        if (code < 0) return kErrCatalogParse;
        if (code == kLexDelimiterBase + 1) {
            // The index moves before it is tested, so a count of 4 allows three commas and the
            // fourth is an error, even with nothing behind it.
            if (++index >= count) return kErrCatalogParse;
            continue;
        }
        std::string& a = (*args)[static_cast<size_t>(index)];
        // Several tokens between two commas belong to one argument and are joined with a single
        // blank.
        if (!a.empty()) a += " ";
        a += token.c_str();
    }
}

// Fits the column list to the result set waiting on the main statement. Columns already described
// are kept and only bound again when their number equals that of the result; a wider result is
// described and laid out anew, and a narrower one is an error.
int16_t CSqlCursor::DescribeResult() {
    stateWord |= kStatePrepared;
    stateWord &= ~(kStateAllFetched | kStateFetchFailed);
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(mainStatement, &count))) return kErrDescribeCount;
    if (count < static_cast<SQLSMALLINT>(columns.size())) return kErrFewerResultColumns;
    // Reached with no known columns only, since the test above has already turned away a result
    // narrower than the column list. A statement that returns no rows of its own is valid and
    // needs no binding.
    if (count == 0) return 0;
    if (count == static_cast<SQLSMALLINT>(columns.size())) return BindColumns();
    if (int16_t rc = DescribeColumns(count); rc < 0) return rc == kErrFewerColumns ? kErrFewerResultColumns : rc;
    if (int16_t rc = LayoutRecord(); rc < 0) return rc;
    return BindColumns();
}

// Runs the ODBC call of the cursor's kind on the main statement and leaves its result set there
// for DescribeResult. Argument errors return at once with the parser's code; a driver error is
// reported under the code held in `failure`.
int16_t CSqlCursor::RunCatalogCall() {
    std::vector<std::string> a;
    SQLRETURN rc = SQL_SUCCESS;
    // Kinds that set no code of their own, such as the column and procedure lists, report this
    // general one.
    int16_t failure = kErrCatalog;
    // Inserts held back on the connection go first: the call may read their rows.
    SendInsertBatchesOf(hdbc, nullptr);
    switch (cursorKind) {
    case kCursorTables: {
        if (int16_t e = ParseCatalogArgs(4, &a); e < 0) return e;
        // SQLTables takes a quoted, comma-separated list of types. Without this default a null
        // type would also bring in system tables, synonyms and whatever else the driver lists.
        if (a[3].empty()) a[3] = "'TABLE','VIEW'";
        failure = kErrTables;
        rc = SQLTables(mainStatement, Arg(a, 0), SQL_NTS, Arg(a, 1), SQL_NTS, Arg(a, 2), SQL_NTS, Arg(a, 3), SQL_NTS);
        break;
    }
    case kCursorColumns:
        if (int16_t e = ParseCatalogArgs(4, &a); e < 0) return e;
        rc = SQLColumns(mainStatement, Arg(a, 0), SQL_NTS, Arg(a, 1), SQL_NTS, Arg(a, 2), SQL_NTS, Arg(a, 3), SQL_NTS);
        break;
    case kCursorStatistics:
        if (int16_t e = ParseCatalogArgs(3, &a); e < 0) return e;
        failure = kErrStatistics;
        rc = SQLStatistics(mainStatement, Arg(a, 0), SQL_NTS, Arg(a, 1), SQL_NTS, Arg(a, 2), SQL_NTS, SQL_INDEX_ALL,
                           SQL_ENSURE);
        break;
    case kCursorSpecialColumns: {
        if (int16_t e = ParseCatalogArgs(6, &a); e < 0) return e;
        failure = kErrSpecialColumns;
        // The words are optional: anything but "rowver" asks for the best row identifier, an
        // unknown scope means the current row, and anything but "nullable" excludes nullable
        // columns. The names for the driver are therefore arguments 1 to 3, not 0 to 2.
        SQLUSMALLINT type = SameWord(kv::Trim(a[0]), "rowver") ? SQL_ROWVER : SQL_BEST_ROWID;
        std::string scopeWord = kv::Trim(a[4]);
        SQLUSMALLINT scope = SameWord(scopeWord, "transaction") ? SQL_SCOPE_TRANSACTION
                             : SameWord(scopeWord, "session")   ? SQL_SCOPE_SESSION
                                                                : SQL_SCOPE_CURROW;
        SQLUSMALLINT nullableWord = SameWord(kv::Trim(a[5]), "nullable") ? SQL_NULLABLE : SQL_NO_NULLS;
        rc = SQLSpecialColumns(mainStatement, type, Arg(a, 1), SQL_NTS, Arg(a, 2), SQL_NTS, Arg(a, 3), SQL_NTS, scope,
                               nullableWord);
        break;
    }
    case kCursorTypeInfo:
        failure = kErrTypeInfo;
        rc = SQLGetTypeInfo(mainStatement, SQL_ALL_TYPES);
        break;
    case kCursorLookup:
        failure = kErrLookup;
        App().ShowSqlStatement(executed.c_str());
        rc = DbExecDirect(mainStatement, reinterpret_cast<SQLCHAR*>(executed.text), SQL_NTS);
        break;
    case kCursorProcedures:
        if (int16_t e = ParseCatalogArgs(3, &a); e < 0) return e;
        rc = SQLProcedures(mainStatement, Arg(a, 0), SQL_NTS, Arg(a, 1), SQL_NTS, Arg(a, 2), SQL_NTS);
        break;
    case kCursorProcedureColumns:
        if (int16_t e = ParseCatalogArgs(4, &a); e < 0) return e;
        rc = SQLProcedureColumns(mainStatement, Arg(a, 0), SQL_NTS, Arg(a, 1), SQL_NTS, Arg(a, 2), SQL_NTS, Arg(a, 3),
                                 SQL_NTS);
        break;
    default:
        return kErrUnknownKind;
    }
    if (DbCheckResult(App(), rc, hdbc, mainStatement) < 0) return failure;
    return 0;
}

// Catalog and look-up kinds: the call is made at build and again at every
// open after the first; the first open binds and opens the build's result.
int16_t CSqlCursor::BuildCatalog() {
    if (openCount > 0 || !(stateWord & kStatePrepared)) {
        // The old result has to be closed first, because ODBC refuses a catalog call on a handle
        // whose result set is still open. Before the first open this step is skipped, as the
        // build's result has not been read yet.
        if (int16_t rc = CloseStatement(false); rc < 0) return rc;
        if (int16_t rc = RunCatalogCall(); rc < 0) return rc;
    }
    return DescribeResult();
}

// The last step of an open for the cursors in this file: resets the position, counts the open,
// prepares the row file when browsing and fetches the first row. Columns must be bound or laid out
// before it is called, and the caller receives the result of that fetch.
int16_t CSqlCursor::MarkOpened() {
    stateWord |= kStateOpen;
    currency = 1;
    physicalNumber = 0;
    rowReadFlag = positioned = 0;
    recordsRead = 0;
    currentRecord = 0;
    ++openCount;
    // Set before the test below, so that a cursor with such a partner gets its row file opened in
    // this same pass.
    if (listPartner && listPartner->kindCode == 18) accessMode |= kAccBrowse;
    if (accessMode & kAccBrowse) {
        if (int16_t rc = rowFilePtr->Open(this, -1, -1); rc < 0) {
            // Without a row file the cursor must not count as open. The open count stays raised,
            // so a catalog kind will make its call again at the next attempt.
            stateWord &= ~kStateOpen;
            return rc;
        }
    }
    Trace("Opened non select stmt", 5, columnCount, statement.c_str());
    // Receivers hear of the open before the first row arrives, with the open count as the value.
    SignalSend(this, kSignalListData, nullptr, openCount, KVSIG_OPENED);
    return Fetch(nullptr, nullptr, 0, kFetchFirst);
}

// ---------------------------------------------------------------- row identity

// Marks the select columns named `keyName` as keys, or appends the name to the
// select list as a hidden column. Returns false when nothing was taken.
static void TakeKey(CSqlCursor& cursor, const std::string& keyName, TextBuf* selectList) {
    // A key may be selected under another name, so both the column's name and its base column name
    // are compared, ignoring case. The first match ends the search.
    for (CColumn* c : cursor.columns) {
        if (StrCompareNoCase(c->name, keyName.c_str()) == 0 ||
            StrCompareNoCase(c->baseColumnName.c_str(), keyName.c_str()) == 0) {
            // A column that is already a key is not counted again, which keeps primaryKeyCount
            // right when the same name is taken twice.
            if (!(c->columnFlags & kColKey)) {
                c->columnFlags |= kColKey;
                ++cursor.primaryKeyCount;
            }
            return;
        }
    }
    // Without a select list the caller wants marking only, and a key that is not selected is
    // passed over.
    if (!selectList) return;
    // The separator goes in front, so the collected text can be put directly behind the last
    // selected column.
    TextBufAppend(selectList, " ,");
    cursor.AppendQuotedName(selectList, keyName.c_str());
    ++cursor.hiddenColumnCount;
    ++cursor.primaryKeyCount;
}

// The key column names of the statement's table: the best row identifier, or
// the first unique index.
static int16_t KeyNames(CSqlCursor& cursor, std::vector<std::string>* names, bool* fromSpecial) {
    names->clear();
    *fromSpecial = false;
    std::string table = cursor.tableName.c_str();
    std::string qualifier, schema;
    // The name is split from the right: "q.s.t" gives table t, schema s and qualifier q, while a
    // plain "t" leaves the other two empty, and they are passed as null.
    size_t dot = table.rfind('.');
    if (dot != std::string::npos) {
        std::string head = table.substr(0, dot);
        table = table.substr(dot + 1);
        size_t dot2 = head.rfind('.');
        if (dot2 != std::string::npos) {
            qualifier = head.substr(0, dot2);
            schema = head.substr(dot2 + 1);
        } else {
            schema = head;
        }
    }
    // The catalog functions compare bare names, so the quoting character at each end has to come
    // off.
    auto unquote = [](std::string& s) {
        if (s.size() >= 2 && (s[0] == '"' || s[0] == '`' || s[0] == '[')) s = s.substr(1, s.size() - 2);
    };
    unquote(table);
    unquote(schema);
    SQLHSTMT h = SQL_NULL_HSTMT;
    // The look-ups run on a handle of their own, which leaves the main statement untouched. Each
    // return below has to drop it first.
    if (!SQL_SUCCEEDED(SQLAllocStmt(cursor.hdbc, &h))) return kErrRowIdInfo;
    auto arg = [](std::string& s) { return s.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(s.data()); };
    uint32_t mode = cursor.capabilities;
    SQLUSMALLINT scope = 0;
    bool haveScope = false;
    // Later tests overwrite earlier ones, so the longest-lived scope the connection offers wins:
    // session before transaction before current row. With none of them the special columns are not
    // asked for and the unique indexes decide.
    if (mode & kDbModeScopeCurrentRow) scope = SQL_SCOPE_CURROW, haveScope = true;
    if (mode & kDbModeScopeTransaction) scope = SQL_SCOPE_TRANSACTION, haveScope = true;
    if (mode & kDbModeScopeSession) scope = SQL_SCOPE_SESSION, haveScope = true;
    char value[256];
    SQLLEN ind = 0;
    // A view has no row of its own to change, whatever identifier the driver
    // offers for it (SQLite names a row id for every table and view).
    char viewType[] = "VIEW";
    if (SQL_SUCCEEDED(SQLTables(h, arg(qualifier), SQL_NTS, arg(schema), SQL_NTS, arg(table), SQL_NTS,
                                reinterpret_cast<SQLCHAR*>(viewType), SQL_NTS))) {
        // The name is a pattern to the catalog ("_" matches any character).
        bool view = false;
        while (!view && SQL_SUCCEEDED(DbFetch(h))) {
            view = SQL_SUCCEEDED(SQLGetData(h, 3, SQL_C_CHAR, value, sizeof value, &ind)) && ind > 0 &&
                   StrCompareNoCase(value, table.c_str()) == 0;
        }
        SQLFreeStmt(h, SQL_CLOSE);
        // Success with no names is how callers learn that there is no key; they then leave the
        // statement as it is.
        if (view) {
            cursor.Trace("View: no keys", 6);
            SQLFreeStmt(h, SQL_DROP);
            return 0;
        }
    }
    if (haveScope && SQL_SUCCEEDED(SQLSpecialColumns(h, SQL_BEST_ROWID, arg(qualifier), SQL_NTS, arg(schema), SQL_NTS,
                                                     arg(table), SQL_NTS, scope, SQL_NULLABLE))) {
        // An identifier may consist of several columns, one per row, and all are needed to single
        // out a record. The cap bounds the loop whatever the driver returns.
        for (int row = 0; row < kMaxSpecialColumnRows && SQL_SUCCEEDED(DbFetch(h)); ++row) {
            if (SQL_SUCCEEDED(SQLGetData(h, 2, SQL_C_CHAR, value, sizeof value, &ind)) && ind > 0) {
                names->push_back(value);
            }
        }
        SQLFreeStmt(h, SQL_CLOSE);
        *fromSpecial = !names->empty();
    }
    if (names->empty()) {
        cursor.Trace("No special columns", 6);
        if (!SQL_SUCCEEDED(SQLStatistics(h, arg(qualifier), SQL_NTS, arg(schema), SQL_NTS, arg(table), SQL_NTS,
                                         SQL_INDEX_UNIQUE, SQL_QUICK))) {
            SQLFreeStmt(h, SQL_DROP);
            return kErrRowIdStatistics;
        }
        while (SQL_SUCCEEDED(DbFetch(h))) {
            SQLSMALLINT type = 0, sequence = 0;
            // Columns 7, 8 and 9 are read in rising order, because a driver need not support
            // SQLGetData in any other.
            SQLGetData(h, 7, SQL_C_SSHORT, &type, 0, &ind);
            // This row describes the table itself and carries no index column.
            if (type == SQL_TABLE_STAT) continue;
            SQLGetData(h, 8, SQL_C_SSHORT, &sequence, 0, &ind);
            // The position within an index starts again at 1 for the next index. For an index on
            // (a, b) followed by one on (c) the positions are 1, 2, 1, and the loop stops at the
            // third row with a and b.
            if (sequence == 1 && !names->empty()) break;
            if (SQL_SUCCEEDED(SQLGetData(h, 9, SQL_C_CHAR, value, sizeof value, &ind)) && ind > 0) {
                names->push_back(value);
            }
        }
    }
    SQLFreeStmt(h, SQL_DROP);
    return 0;
}

// Works on the statement's text before its columns are described: finds the key names and rewrites
// the select list so that each of them is fetched. With the key id, "select a from t" becomes
// "select a ,id from t", the added name being quoted by AppendQuotedName.
int16_t CSqlCursor::AddRowIdColumns() {
    if (accessMode & kAccFirstColumnKey) return FindKeys(false);
    std::vector<std::string> names;
    bool special = false;
    if (int16_t rc = KeyNames(*this, &names, &special); rc < 0) {
        // The counts go back to zero together, so that no key is assumed after a failed look-up.
        primaryKeyCount = hiddenColumnCount = 0;
        return rc;
    }
    if (names.empty()) return 0;
    // The select list is everything before "from"; the key names go behind it.
    LexScanner s;
    // The scanner finds "from" as a keyword, so a column called fromdate does not end the select
    // list.
    LexInit(owner, statement.c_str(), LexDefaultDelimiters, LexDefaultKeywords, nullptr, &s);
    TextBuf token;
    int16_t code;
    int32_t fromAt = -1;
    while ((code = LexNext(&s, &token)) >= 0) {
        if (code == kLexKwFrom) {
            fromAt = s.tokenStart;
            break;
        }
    }
    // A statement without a "from" has no place for key names and stays unchanged.
    if (fromAt < 0) return 0;
    TextBuf selectList;
    TextBufSetN(&selectList, statement.c_str(), fromAt);
    // The list has to end at its last column, as the separator and the next name are appended
    // directly.
    while (selectList.length && selectList.c_str()[selectList.length - 1] == ' ') {
        TextBufDelete(&selectList, selectList.length - 1, 1);
    }
    // The statement's columns are described later; match the names of the
    // select list, which the describe keeps as the columns' names.
    std::string list = selectList.c_str();
    for (const std::string& n : names) {
        bool listed = false;
        // A plain column name in the select list (between separators).
        std::string lower = kv::LowerAscii(list);
        std::string key = kv::LowerAscii(n);
        size_t at = 0;
        // Looks for the key as a whole word. For the key id in "select uid, id" the first hit
        // follows a "u" and is rejected; the search goes on behind it and accepts the second,
        // which has a blank before it and the end of the list after it.
        while ((at = lower.find(key, at)) != std::string::npos) {
            auto sep = [](char ch) { return ch == ' ' || ch == ',' || ch == '.' || ch == '"'; };
            bool before = at == 0 || sep(lower[at - 1]);
            bool after = at + key.size() >= lower.size() || sep(lower[at + key.size()]);
            if (before && after) {
                listed = true;
                break;
            }
            at += key.size();
        }
        if (listed) {
            // A key the program selected itself counts as a key but not as hidden; a name appended
            // in the other branch counts as both. Either way it is kept in pendingKeys, since
            // there may be no column yet to mark.
            pendingKeys.push_back(n);
            ++primaryKeyCount;
        } else {
            TextBufAppend(&selectList, " ,");
            AppendQuotedName(&selectList, n.c_str());
            pendingKeys.push_back(n);
            ++hiddenColumnCount;
            ++primaryKeyCount;
        }
    }
    // Puts back the blank that was trimmed, without which the last name would run into "from".
    TextBufAppend(&selectList, " ");
    TextBufAppend(&selectList, statement.c_str() + fromAt);
    TextBufSet(&statement, selectList.c_str());
    return 0;
}

// Keys among the described columns: the first one or two when the access
// word says so, else the best row identifier or unique index, appended as
// hidden columns when `appendHidden` and they are not selected.
int16_t CSqlCursor::FindKeys(bool appendHidden) {
    // Here the keys follow from the column order alone and the catalog is not asked. The
    // two-column flag has an effect only together with this one.
    if (accessMode & kAccFirstColumnKey) {
        if (!columns.empty()) TakeKey(*this, columns[0]->name, nullptr);
        if ((accessMode & kAccFirstTwoColumnsKey) && columns.size() >= 2) TakeKey(*this, columns[1]->name, nullptr);
        return 0;
    }
    std::vector<std::string> names;
    bool special = false;
    if (int16_t rc = KeyNames(*this, &names, &special); rc < 0) return rc;
    if (names.empty()) return 0;
    TextBuf extra;
    // A null list makes TakeKey mark selected columns only, so the statement's text cannot change.
    for (const std::string& n : names) TakeKey(*this, n, appendHidden ? &extra : nullptr);
    if (extra.length) {
        // The text goes in at the blank before "from": " ,id" turns "select a from t" into "select
        // a ,id from t". Without that word there is nowhere to put the keys.
        int32_t fromAt = TextBufFind(&statement, " from ", 0, true);
        if (fromAt < 0) return kErrKeyDetection;
        TextBufInsert(&statement, fromAt, extra.c_str());
        // The copy that is executed must follow, or the added columns would be missing from the
        // result.
        TextBufSet(&executed, statement.c_str());
    }
    return 0;
}

// ---------------------------------------------------------------- procedures

int16_t CSqlCursor::BindProcParam(const ProcParam& param) {
    // Parameters are only remembered here, one entry per number, and a later one replaces the
    // earlier. The driver gets them in BuildProcedureCall, so the buffers they point to must still
    // exist then.
    for (ProcParam& p : procParams) {
        if (p.number == param.number) {
            p = param;
            return 0;
        }
    }
    procParams.push_back(param);
    return 0;
}

// Executes the procedure already at build and describes its first result set; OpenProcedureResult
// then walks through the results without running it again.
int16_t CSqlCursor::BuildProcedureCall() {
    std::string text = kv::Trim(statement.c_str());
    // A bare "p(?)" becomes "{ call p(?)}", the ODBC escape for procedures. Text that already
    // starts with a brace is sent as it stands.
    if (text.empty() || text[0] != '{') text = "{ call " + text + "}";
    TextBufSet(&executed, text.c_str());
    if (int16_t major = DbGlobalOf(App())->GetOdbcVersion(connectionName.c_str()); major < 2) {
        Trace("Procedure params not support with 1.0 ODBC Driver", 6);
    } else {
        Trace("Bind Procedure parameters", 6);
        for (ProcParam& p : procParams) {
            // Binding comes before the execution, because the driver uses the buffers and
            // indicators while the call runs.
            SQLRETURN rc = DbBindParameter(mainStatement, p.number, p.direction, p.bindingType, p.sqlType, p.columnSize,
                                           p.scale, p.buffer, p.bufferLength, p.indicator);
            if (!SQL_SUCCEEDED(rc)) {
                Trace("Bind Parameter failed", 6);
                return kErrCatalog;
            }
        }
    }
    App().ShowSqlStatement(executed.c_str());
    SendInsertBatchesOf(hdbc, nullptr);
    if (DbCheckResult(App(), DbExecDirect(mainStatement, reinterpret_cast<SQLCHAR*>(executed.text), SQL_NTS), hdbc,
                      mainStatement) < 0) {
        return kErrCatalog;
    }
    // Tells OpenProcedureResult that the first result set is still waiting to be opened.
    procedureExecuted = 0;
    return DescribeResult();
}

// The first open after a build takes the result set the call left behind; each later one moves on
// to the next, until kErrNoMoreResults says there are none. `binding` has no effect.
int16_t CSqlCursor::OpenProcedureResult(const char* binding) {
    (void)binding;
    if (IsOpen()) {
        rowFilePtr->Close(kRowFileBoth);
        stateWord &= ~kStateOpen;
    }
    if (procedureExecuted == 0) {
        procedureExecuted = 1;
        if (int16_t rc = DescribeResult(); rc < 0) return rc;
        return MarkOpened();
    }
    SQLRETURN more = SQLMoreResults(mainStatement);
    if (more == SQL_NO_DATA) return kErrNoMoreResults;
    if (!SQL_SUCCEEDED(more)) return kErrCatalog;
    stateWord &= ~(kStateAllFetched | kStateFetchFailed);
    // The display is cleared while the old columns still exist, as they are destroyed below.
    if (designMode != 1) ShowRecord(kShowClear);
    // The driver holds the addresses bound for the old result. Unless they are released before the
    // columns go, a later fetch could write into memory no longer meant for it.
    SQLFreeStmt(mainStatement, SQL_UNBIND);
    for (CColumn* c : columns) c->Destroy();
    columns.clear();
    columnCount = 0;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(mainStatement, &count))) return kErrDescribeCount;
    // A step of the procedure without rows, such as an update, succeeds here but leaves the cursor
    // closed; the next call moves past it.
    if (count == 0) return 0;
    if (int16_t rc = DescribeColumns(count); rc < 0) return rc;
    if (int16_t rc = LayoutRecord(); rc < 0) return rc;
    if (int16_t rc = BindColumns(); rc < 0) return rc;
    return MarkOpened();
}

// ---------------------------------------------------------------- import and export

int16_t CSqlCursor::OpenImpExpFile(bool exportFile) {
    // A negative handle means no file is open. One left from an earlier build is closed, so that
    // building again does not leak it.
    if (impExpHandle >= 0) {
        CIMPEXP_CLOSE(static_cast<ImpExpHandle>(impExpHandle));
        impExpHandle = -1;
    }
    std::vector<std::string> a;
    if (int16_t rc = ParseCatalogArgs(4, &a); rc < 0) {
        TextBufSet(&App().currentObject, (std::string(statement.c_str()) + "<---").c_str());
        return rc;
    }
    TextBufSet(&App().currentObject, statement.c_str());
    std::string file = kv::Trim(a[0]), type = kv::Trim(a[1]);
    if (type.empty()) return kErrImpExpNoType;
    // A missing or non-numeric size becomes 0, which the types that need no size accept.
    impExpColumnSize = static_cast<int16_t>(std::atoi(kv::Trim(a[2]).c_str()));
    std::string delimiters = kv::Trim(a[3]);
    // The quotes around the delimiters are optional. The first character inside separates values
    // and the second encloses them: ';|' gives the separator ; and the quote |. What is not given
    // stays 0 in the options.
    if (delimiters.size() >= 2 && delimiters.front() == '\'' && delimiters.back() == '\'') {
        delimiters = delimiters.substr(1, delimiters.size() - 2);
    }
    ImpExpOptions options{0, 0};
    if (!delimiters.empty()) options.separator = delimiters[0];
    if (delimiters.size() > 1) options.quote = delimiters[1];
    int16_t format = 0;
    // The first two types work in both directions, the others for export only. Each branch also
    // sets the date pattern of the file, which BuildImport and OpenWithoutStatement copy to the
    // columns.
    if (SameWord(type, "cdf")) {
        format = IMPEXP_CDF;
        StrCopyN(impExpDatePattern, link.displayDateFormat, kDateFormatSize);
        // This format carries no column widths, so the size from the statement serves for each
        // column and must be in range.
        if (impExpColumnSize < 1 || impExpColumnSize > kImpExpMaxColumnSize) return kErrCdfColumnSize;
    } else if (SameWord(type, "dbase3")) {
        format = IMPEXP_DBF;
        StrCopyN(impExpDatePattern, "%Y/%m/%d", kDateFormatSize);
    } else if (!exportFile) {
        return kErrImportType;
    } else if (SameWord(type, "sdf") || SameWord(type, "wk1")) {
        format = SameWord(type, "sdf") ? IMPEXP_SDF : IMPEXP_WK1;
        StrCopyN(impExpDatePattern, "%Y/%m/%d", kDateFormatSize);
    } else if (SameWord(type, "memory")) {
        // The memory type has no file: it returns before the name check, and the handle stays
        // negative.
        if (cursorKind != kCursorMemory) return kErrMemoryKind;
        return 0;
    } else {
        return kErrExportType;
    }
    if (file.empty()) return kErrImpExpNoName;
    ImpExpHandle h = 0;
    int16_t rc =
        exportFile ? CEXP_OPEN(file.c_str(), &h, format, &options) : CIMP_OPEN(file.c_str(), &h, format, &options);
    if (rc != 0) return kErrFileOpen;
    impExpHandle = static_cast<int16_t>(h);
    impExpFormat = format;
    return 0;
}

// A variable-length text column in a file of this format is a memo, and it may be longer than the
// limit for ordinary columns.
bool CSqlCursor::IsImportMemo(const CColumn* c) const {
    return cursorKind == kCursorImport && impExpFormat == IMPEXP_DBF && c->sqlType == SQL_VARCHAR;
}

// Builds the column list from the file instead of a driver's describe. Columns of a delimited file
// are all text of the stated size, while the other format supplies name, type and precision
// itself.
int16_t CSqlCursor::BuildImport() {
    if (int16_t rc = OpenImpExpFile(false); rc < 0) return rc;
    int16_t count = 0;
    int32_t records = 0;
    auto h = static_cast<ImpExpHandle>(impExpHandle);
    if (CIMP_GETRECINFO(h, &count, &records) != 0) return kErrRecInfo;
    // A delimited file that reports no columns is read as having one.
    if (impExpFormat == IMPEXP_CDF && count <= 0) count = 1;
    if (count < 1 || count > kMaxImportColumns) return kErrTooManyFileColumns;
    for (int16_t n = 1; n <= count; ++n) {
        auto* c = new (std::nothrow) CResultColumn();
        if (!c) return kErrNoColumnMemory;
        // A provisional name: it stays for delimited files and is replaced below by the one in the
        // file for the other format.
        c->SetName(("Col" + std::to_string(n)).c_str());
        c->owner = owner;
        c->columnNumber = n;
        // Dates are read from the file's own date form.
        StrCopyN(c->displayDateFormat, link.displayDateFormat, kDateFormatSize);
        StrCopyN(c->driverDateFormat, impExpDatePattern, kDateFormatSize);
        AddColumn(c);
        int32_t display = 0;
        if (impExpFormat == IMPEXP_CDF) {
            if (CEXP_DESCRIBECOL(h, static_cast<uint16_t>(n), c->name, "", SQL_CHAR, impExpColumnSize, 0, 1) != 0) {
                return kErrCdfColumn;
            }
            c->sqlType = SQL_CHAR;
            c->precision = static_cast<uint32_t>(impExpColumnSize);
            display = impExpColumnSize;
        } else {
            char colName[32] = "";
            int16_t nameLength = 0, type = 0, scale = 0, nullableFlag = 0;
            int32_t precision = 0;
            if (CIMP_DESCRIBECOL(h, static_cast<uint16_t>(n), colName, 31, &nameLength, &type, &precision, &scale,
                                 &nullableFlag, &display) != 0) {
                return kErrDbaseColumn;
            }
            c->SetName(colName);
            c->sqlType = type;
            c->precision = static_cast<uint32_t>(precision);
            c->scale = scale;
            c->nullable = nullableFlag;
            // A date's width does not come from the file: 60 characters leave room for its display
            // form.
            if (type == SQL_DATE || type == SQL_TIMESTAMP) display = 60;
        }
        // A memo keeps its whole length, up to what a column buffer holds.
        int32_t limit = IsImportMemo(c) ? kImpExpMaxMemoSize : kImpExpMaxColumnSize;
        // A width of zero or less is treated like one that is too large and becomes the limit.
        if (display > limit || display <= 0) display = limit;
        c->displaySize = display;
        // The buffer size has 16 bits, so either limit plus 2 must not exceed 65535.
        c->bufferSize = static_cast<uint16_t>(display + 2);
        c->SetDefaultAttributes();
    }
    // Described, the file is ready for the stream's actions as a prepared
    // statement is.
    stateWord |= kStatePrepared;
    preparedFlag = 1;
    return 0;
}

int16_t CSqlCursor::BuildExport() {
    if (int16_t rc = OpenImpExpFile(true); rc < 0) return rc;
    if (impExpColumnSize > 0) {
        KVCURSORINFO info{};
        info.s_ncols = impExpColumnSize;
        if (int16_t rc = CursorInfo(&info, true); rc < 0) return rc;
    }
    stateWord |= kStatePrepared;
    preparedFlag = 1;
    return 0;
}

// Describes each column to the file before the first record is written. The delimited format takes
// them all as text at their display width, the others with their real type, precision and scale.
int16_t CSqlCursor::OpenExport() {
    auto h = static_cast<ImpExpHandle>(impExpHandle);
    for (CColumn* c : columns) {
        int16_t rc = impExpFormat == IMPEXP_CDF
                         ? CEXP_DESCRIBECOL(h, static_cast<uint16_t>(c->columnNumber), c->name, "", SQL_CHAR,
                                            c->displaySize, 0, 1)
                         : CEXP_DESCRIBECOL(h, static_cast<uint16_t>(c->columnNumber), c->name, "", c->sqlType,
                                            static_cast<int32_t>(c->precision), c->scale, c->nullable);
        if (rc != 0) return kErrExportColumn;
    }
    return OpenWithoutStatement();
}

// Opens the kinds that read no driver result set. A first open sizes the buffers and lays out the
// record; a memory cursor that is already open only drops its old rows and keeps its layout.
int16_t CSqlCursor::OpenWithoutStatement() {
    if (!IsOpen()) {
        for (CColumn* c : columns) {
            int32_t limit = IsImportMemo(c) ? kImpExpMaxMemoSize : kImpExpMaxColumnSize;
            if (c->displaySize < 1 || c->displaySize > limit) c->displaySize = limit;
            c->bufferSize = static_cast<uint16_t>(c->displaySize + 2);
            // An export column described by the program has no formats of its
            // own: it reads a date in the connection's display form and
            // writes it in the file's.
            if (cursorKind == kCursorExport && (c->sqlType == SQL_DATE || c->sqlType == SQL_TIMESTAMP)) {
                if (!c->displayDateFormat[0]) StrCopyN(c->displayDateFormat, link.displayDateFormat, kDateFormatSize);
                if (!c->driverDateFormat[0]) StrCopyN(c->driverDateFormat, impExpDatePattern, kDateFormatSize);
            }
            // "ODBCDATE" stands for a form, not a pattern, and is replaced in both formats by the
            // year-month-day pattern it means.
            if (c->sqlType == SQL_DATE) {
                if (StrCompareNoCase(c->displayDateFormat, "ODBCDATE") == 0)
                    StrCopyN(c->displayDateFormat, "%Y-%m-%d", kDateFormatSize);
                if (StrCompareNoCase(c->driverDateFormat, "ODBCDATE") == 0)
                    StrCopyN(c->driverDateFormat, "%Y-%m-%d", kDateFormatSize);
            }
        }
        if (int16_t rc = LayoutRecord(); rc < 0) {
            // Memos too long together for one record are cut as the other
            // columns are.
            bool shrunk = false;
            for (CColumn* c : columns) {
                if (IsImportMemo(c) && c->displaySize > kImpExpMaxColumnSize) {
                    c->displaySize = kImpExpMaxColumnSize;
                    c->bufferSize = static_cast<uint16_t>(c->displaySize + 2);
                    shrunk = true;
                }
            }
            // If no memo was cut, a second layout would fail in the same way, so the first error
            // is returned.
            if (!shrunk) return rc;
            if (int16_t again = LayoutRecord(); again < 0) return again;
        }
    } else if (cursorKind != kCursorMemory) {
        // An import or export that is open cannot be opened again; only the memory cursor may
        // start over.
        return kErrImportOnce;
    } else {
        rowFilePtr->Close(kRowFileBoth);
        stateWord &= ~(kStateOpen | kStateAllFetched);
    }
    return MarkOpened();
}

// Puts the values of the current record one by one and then writes them as one record. `written`
// turns true only after that write, so any error on the way leaves it false.
int16_t CSqlCursor::WriteExportRecord(bool* written) {
    if (written) *written = false;
    auto h = static_cast<ImpExpHandle>(impExpHandle);
    for (CColumn* c : columns) {
        // A column without a value pointer is treated as empty and so is not put.
        const char* from = c->valuePointer ? c->valuePointer : "";
        // Only a date or time may read differently in the file: any other
        // value is put from where it is, without a copy.
        bool dated = c->sqlType == SQL_DATE || c->sqlType == SQL_TIME || c->sqlType == SQL_TIMESTAMP;
        // Not cleared first: used for every date of every record.
        char value[kImpExpMaxColumnSize + 64];
        size_t n = 0;
        if (dated) {
            value[0] = '\0';
            StrCopyN(value, from, sizeof value);
            // The conversion works in the local buffer, which leaves the cursor's own value in its
            // ISO form. An empty date is not converted.
            if (value[0]) c->ToDisplayFormat(kDateIsoToDriver, value, 0);
            from = value;
            n = std::strlen(value);
        } else {
            // The search for the end is bounded, so a longer value is cut to one less than the
            // buffer size, which also keeps the length within the 16 bits passed below.
            n = strnlen(from, sizeof value - 1);
        }
        while (n && from[n - 1] == ' ') --n;
        // An empty value is not put: the column takes its default.
        if (n == 0) continue;
        // The length is passed along because trailing blanks were trimmed by count only: "ab" with
        // two blanks behind it is put with length 2, although the text itself goes on.
        if (CEXP_PUTDATA(h, static_cast<uint16_t>(c->columnNumber), from, static_cast<uint16_t>(n), 0, 0) != 0) {
            TextBufSet(&App().currentObject, (std::string("Failed for Column ") + c->name).c_str());
            return kErrExportPutData;
        }
    }
    if (CEXP_WRITE(h) != 0) return kErrWriteRecord;
    if (written) *written = true;
    return 0;
}
