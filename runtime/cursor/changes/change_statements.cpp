// The generated UPDATE, INSERT and DELETE statements of a cursor: the choice of
// columns, the statement texts with their fixed spacing, their execution with
// each "?" marker bound to its own value, the generated key read back, and the
// row file and record buffers brought in line with the change; and the
// statements that write the changes kept in the row file to one table of a
// join, each row found by the values the database still holds.
#include <algorithm>
#include <cstring>
#include <utility>

#include "application.h"
#include "cursor_changes.h"
#include "db_global.h"
#include "expr_column.h"
#include "kvcommon/farstr.h"
#include "signals.h"

namespace {

constexpr SQLLEN kPutChunk = 4096;
// Values up to this length are bound in place rather than sent at execution.
constexpr SQLLEN kBoundValueLimit = 32768;

CResultColumn* Result(CColumn* c) { return c ? c->AsResult() : nullptr; }

uint16_t RowFlags(const CSqlCursor& c) { return c.recordBuffer ? LoadU16(c.recordBuffer + kHdrRowFlags) : 0; }
void SetRowFlags(CSqlCursor& c, uint16_t flags) {
    if (c.recordBuffer) StoreU16(c.recordBuffer + kHdrRowFlags, flags);
}
int32_t RowNumber(const CSqlCursor& c) { return c.recordBuffer ? LoadI32(c.recordBuffer + kHdrRecordNumber) : 0; }

bool ChangeAnyway(const CSqlCursor& c) { return (c.accessMode & kAccChangeAnyway) != 0; }
bool IsMemory(const CSqlCursor& c) { return c.cursorKind == kCursorMemory; }
// The kinds whose changes stay in the row file when they change anyway.
bool RowFileKind(int16_t kind) {
    switch (kind) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 9:
    case 12:
    case 13:
    case 15:
        return true;
    default:
        return false;
    }
}

void AppendTable(CSqlCursor& c, TextBuf* s, const char* table) {
    if (table && *table) {
        TextBufAppend(s, table);
        return;
    }
    // An owner's table (owner "." table, as the key lookup reads the name)
    // has each part quoted on its own: quoted whole it names no table.
    std::string name = c.tableName.c_str();
    for (size_t start = 0;;) {
        size_t dot = name.find('.', start);
        if (start > 0) TextBufAppend(s, ".");
        c.AppendQuotedName(s, name.substr(start, dot == std::string::npos ? std::string::npos : dot - start).c_str());
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
}

// Whether the column sends its bound control's value rather than its own.
bool FromControl(CSqlCursor& c, CResultColumn* r, bool own) {
    return !own && r->ports[kPortIn] && c.runningAction != KVACT_UPDATE_CURRENT &&
           c.runningAction != KVACT_INSERT_CURRENT;
}
// The picture column a binary column takes its bytes from (null for any other).
CPictureColumn* PictureSource(CSqlCursor& c, CResultColumn* r, bool own) {
    bool binary = r->sqlType == SQL_BINARY || r->sqlType == SQL_VARBINARY || r->sqlType == SQL_LONGVARBINARY;
    return binary && FromControl(c, r, own) ? dynamic_cast<CPictureColumn*>(r->ports[kPortIn]) : nullptr;
}

// The whole text a column sends: a long column's own buffer may hold only the
// start of the value, its bound control the whole of it (a picture's as bytes).
std::string ValueToSend(CSqlCursor& c, CResultColumn* r, bool own) {
    if (CPictureColumn* picture = PictureSource(c, r, own)) {
        std::string bytes;
        picture->GetPictureBytes(&bytes);
        return bytes;
    }
    if (FromControl(c, r, own)) {
        const char* v = r->ports[kPortIn]->GetValue(false);
        return v ? v : "";
    }
    if ((r->columnFlags & kColTruncated) && r->longValue.length) return r->longValue.c_str();
    return r->valuePointer ? r->valuePointer : "";
}

// Records the marker that the column just appended (its parameter number is
// the counter's last value) with the text it will send.
void NoteMarker(CSqlCursor& c, CResultColumn* r, std::string value, bool own = false) {
    if (r->parameterNumber <= 0 || r->parameterNumber != c.parameterCounter) return;
    auto& params = ActionState(c).params;
    params.resize(static_cast<size_t>(c.parameterCounter));
    ChangeParam& p = params[static_cast<size_t>(r->parameterNumber - 1)];
    p.column = r;
    p.binary = PictureSource(c, r, own) != nullptr;
    p.null = value.empty() && (r->nullable == SQL_NULLABLE || (r->attributes & kAttrNullable));
    p.value = std::move(value);
}

// The same for a column that sends its own or its control's text (no
// picture): the text goes into the marker's kept string, whose room stays.
void NoteTextMarker(CSqlCursor& c, CResultColumn* r) {
    if (PictureSource(c, r, false)) return NoteMarker(c, r, ValueToSend(c, r, false));
    if (r->parameterNumber <= 0 || r->parameterNumber != c.parameterCounter) return;
    const char* value = nullptr;
    if (FromControl(c, r, false)) {
        value = r->ports[kPortIn]->GetValue(false);
    } else if ((r->columnFlags & kColTruncated) && r->longValue.length) {
        value = r->longValue.c_str();
    } else {
        value = r->valuePointer;
    }
    if (!value) value = "";
    auto& params = ActionState(c).params;
    params.resize(static_cast<size_t>(c.parameterCounter));
    ChangeParam& p = params[static_cast<size_t>(r->parameterNumber - 1)];
    p.column = r;
    p.binary = false;
    p.null = !*value && (r->nullable == SQL_NULLABLE || (r->attributes & kAttrNullable));
    p.value.assign(value);
}

// A term "name = value" of the column, its marker noted.
int16_t AppendTerm(CSqlCursor& c, TextBuf* s, CResultColumn* r, const std::string* value, bool own = false) {
    int16_t before = c.parameterCounter;
    if (int16_t rc = r->AppendColumnTerm(s, "="); rc < 0) return rc;
    if (c.parameterCounter != before) NoteMarker(c, r, value ? *value : ValueToSend(c, r, own), own);
    return 0;
}

const char* ReadValue(CSqlCursor& c, CColumn* col) {
    if (!c.workRecordBuffer || col->valueOffset < kRecordHeaderSize || col->valueOffset >= c.recordSize) return "";
    return reinterpret_cast<const char*>(c.workRecordBuffer + col->valueOffset);
}

void ShowChangeStatus(CSqlCursor& c, int32_t count, const char* text) {
    if ((c.stateWord & (kStateHostBound | kStateNoStatusText)) || !c.owner) return;
    TextBuf line;
    if (!(c.owner->runtimeFlags & kRtFlagShortCounts)) {
        TextBufSet(&line, c.name);
        TextBufAppend(&line, ": ");
    }
    TextBufAppend(&line, text);
    c.owner->ShowRecordCount(&line, count);
}

void LogStatement(CSqlCursor& c) {
    if (!c.owner || !(c.owner->runtimeFlags & kRtFlagLogStatements)) return;
    std::string line = std::string("SQL string -> ") + c.executed.c_str() + "\r\n";
    c.owner->WriteLog(line.c_str());
}

bool Checked(CSqlCursor& c, SQLRETURN rc, SQLHSTMT h) {
    return c.owner ? DbCheckResult(*c.owner, rc, c.hdbc, h) >= 0 : SQL_SUCCEEDED(rc);
}

// Binds the markers from the `first` one (0-based) on as parameters 1, 2, ...;
// each sends its value under its own number in the statement.
int16_t BindChangeParameters(CSqlCursor& c, SQLHSTMT h, size_t first = 0) {
    auto& params = ActionState(c).params;
    for (size_t i = first; i < params.size(); ++i) {
        ChangeParam& p = params[i];
        if (!p.column) continue;
        auto length = static_cast<SQLLEN>(p.value.size());
        // A value that fits is bound where it lies; a longer one goes in
        // pieces at execution.
        bool inPieces = length > kBoundValueLimit;
        p.indicator = p.null ? SQL_NULL_DATA : inPieces ? SQL_LEN_DATA_AT_EXEC(length) : length;
        SQLULEN size = std::max<SQLULEN>({static_cast<SQLULEN>(length), p.column->precision, 1});
        SQLSMALLINT digits = (p.column->sqlType == SQL_DATE || p.column->sqlType == SQL_TIME) ? 0 : p.column->scale;
        SQLPOINTER where = inPieces ? reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(i + 1))
                                    : static_cast<SQLPOINTER>(p.value.data());
        SQLRETURN rc = DbBindParameter(h, static_cast<SQLUSMALLINT>(i - first + 1), SQL_PARAM_INPUT,
                                       p.binary ? SQL_C_BINARY : SQL_C_CHAR, p.column->sqlType, size, digits, where,
                                       inPieces ? 0 : length + 1, &p.indicator);
        if (!Checked(c, rc, h)) return kErrSetParam;
    }
    return 0;
}

// Sends the values of the markers the driver asks for; the execute's outcome.
SQLRETURN PutParameterData(CSqlCursor& c, SQLHSTMT h, SQLRETURN rc) {
    auto& params = ActionState(c).params;
    while (rc == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(h, &token);
        if (rc != SQL_NEED_DATA) break;
        auto index = static_cast<size_t>(reinterpret_cast<intptr_t>(token));
        if (index < 1 || index > params.size()) return SQL_ERROR;
        const std::string& v = params[index - 1].value;
        SQLLEN at = 0, total = static_cast<SQLLEN>(v.size());
        if (total == 0 && !SQL_SUCCEEDED(SQLPutData(h, const_cast<char*>(""), 0))) return SQL_ERROR;
        while (at < total) {
            SQLLEN n = std::min(kPutChunk, total - at);
            if (!SQL_SUCCEEDED(SQLPutData(h, const_cast<char*>(v.data() + at), n))) return SQL_ERROR;
            at += n;
        }
    }
    return rc;
}

bool Autocommit(SQLHDBC hdbc) {
    SQLULEN value = SQL_AUTOCOMMIT_ON;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, &value, 0, nullptr))) return false;
    return value == SQL_AUTOCOMMIT_ON;
}
void SetAutocommit(SQLHDBC hdbc, bool on) {
    SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                      0);
}

// Runs a statement of the engine's own on the cursor's connection, unreported.
bool RunQuietly(CSqlCursor& c, const char* sql) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.hdbc, &h))) return false;
    bool ok = SQL_SUCCEEDED(DbExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return ok;
}

constexpr const char* kSavepoint = "SAVEPOINT kv_change";
constexpr const char* kSavepointUndo = "ROLLBACK TO SAVEPOINT kv_change";
constexpr const char* kSavepointKeep = "RELEASE SAVEPOINT kv_change";

// The byte offsets in `text` of `word` (upper case, between blanks) outside
// quotes; the generated statements quote every name and text value.
std::vector<size_t> WordsOutsideQuotes(const std::string& text, const std::string& word) {
    std::vector<size_t> at;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (quote) {
            if (ch == quote) quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (text.compare(i, word.size(), word) == 0) {
            at.push_back(i);
        }
    }
    return at;
}

}  // namespace

// The rows that the generated UPDATE or DELETE in c.executed would change,
// counted by its own WHERE text with its own markers; -1 when the text is not
// one of those statements or the count cannot be read.
int32_t CountRowsToChange(CSqlCursor& c) {
    std::string text = c.executed.c_str();
    std::string table;
    size_t tableAt = 0;
    if (text.compare(0, 7, "UPDATE ") == 0) {
        tableAt = 7;
        std::vector<size_t> set = WordsOutsideQuotes(text, " SET ");
        if (set.empty()) return -1;
        table = text.substr(tableAt, set[0] - tableAt);
    } else if (text.compare(0, 12, "DELETE FROM ") == 0) {
        tableAt = 12;
    } else {
        return -1;
    }
    std::vector<size_t> where = WordsOutsideQuotes(text, " WHERE ");
    if (where.size() != 1) return -1;
    if (table.empty()) table = text.substr(tableAt, where[0] - tableAt);
    size_t markersBefore = WordsOutsideQuotes(text.substr(0, where[0]), "?").size();
    std::string count = "SELECT COUNT(*) FROM " + table + text.substr(where[0]);
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.hdbc, &h))) return -1;
    int32_t rows = -1;
    SQLINTEGER n = 0;
    SQLLEN got = 0;
    if (SQL_SUCCEEDED(DbPrepare(h, reinterpret_cast<SQLCHAR*>(count.data()), SQL_NTS)) &&
        BindChangeParameters(c, h, markersBefore) >= 0) {
        SQLRETURN rc = SQLExecute(h);
        if (rc == SQL_NEED_DATA) rc = PutParameterData(c, h, rc);
        if (SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(DbFetch(h)) &&
            SQL_SUCCEEDED(SQLGetData(h, 1, SQL_C_SLONG, &n, 0, &got)) && got != SQL_NULL_DATA) {
            rows = n;
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    return rows;
}

namespace {

// Reads the key the database gave the row just inserted into the one key
// column left out of the insert; true when the row's key is then complete.
bool ReadGeneratedKey(CSqlCursor& c) {
    std::vector<CColumn*> missing;
    bool anyKey = false;
    for (CColumn* col : c.columns) {
        if (!(col->columnFlags & kColKey)) continue;
        anyKey = true;
        if (!col->HasValue()) missing.push_back(col);
    }
    if (!anyKey) return false;
    if (missing.empty()) return true;
    if (missing.size() != 1) return false;
    // Only an integer key is one the database makes up (row id, autoincrement,
    // serial); any other key left empty stays unknown and the row protected.
    switch (missing[0]->sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_BIGINT:
    case SQL_TINYINT:
        break;
    default:
        return false;
    }
    const char* query = nullptr;
    if (StrPrefixCompareNoCase("SQLite", c.dbmsName) == 0) {
        query = "SELECT last_insert_rowid()";
    } else if (StrPrefixCompareNoCase("PostgreSQL", c.dbmsName) == 0) {
        query = "SELECT lastval()";
    }
    if (!query) return false;
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.hdbc, &h))) return false;
    char text[40] = "";
    SQLLEN got = 0;
    bool ok = SQL_SUCCEEDED(DbExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(query)), SQL_NTS)) &&
              SQL_SUCCEEDED(DbFetch(h)) && SQL_SUCCEEDED(SQLGetData(h, 1, SQL_C_CHAR, text, sizeof text, &got)) &&
              got > 0;
    SQLFreeHandle(SQL_HANDLE_STMT, h);
    if (!ok) return false;
    if (missing[0]->SetValue(text, 0) < 0) return false;
    if (CResultColumn* r = Result(missing[0])) r->lengthIndicator = 0;
    return true;
}

void ClearHeaderAndAreas(CSqlCursor& c, uint8_t* record) {
    if (!record) return;
    std::memset(record, 0, kRecordHeaderSize);
    for (CColumn* col : c.columns) {
        int32_t area = col->valueOffset - kColumnAreaSize;
        if (area >= kRecordHeaderSize && col->valueOffset <= c.recordSize) {
            std::memset(record + area, 0, kColumnAreaSize);
        }
    }
}

bool HostBound(const CSqlCursor& c, size_t index) {
    return index < c.hostBindings.size() && c.hostBindings[index].buffer != nullptr;
}

// Whether column `index` takes part in the change (update: true).
CResultColumn* IsChangeColumn(CSqlCursor& c, size_t index, bool update) {
    CResultColumn* r = Result(c.columns[index]);
    if (!r || (r->columnFlags & kColComputed)) return nullptr;
    r->parameterNumber = 0;
    int16_t action = c.runningAction;
    bool changed = (r->columnFlags & kColChanged) != 0;
    if (action == KVACT_UPDATE_CURRENT || action == KVACT_INSERT_CURRENT) return changed ? r : nullptr;
    if (c.stateWord & kStateHostBound) {
        if (action == KVACT_NEW_RECORD || HostBound(c, index)) return r;
        if (action != KVACT_UPDATE && action != KVACT_INSERT) return nullptr;
    }
    // The driver's row identifiers are never written.
    if (index >= static_cast<size_t>(c.GetColumnCount())) return nullptr;
    CColumn* in = r->ports[kPortIn];
    if (!in) return (c.newRecordPending && r->defaultValue.length) ? r : nullptr;
    if (update) {
        // A column counts as changed when its value differs from the value as
        // read; a long column keeps its mark, its buffer holds only a part.
        if (!r->IsLong()) {
            const char* v = r->valuePointer ? r->valuePointer : "";
            changed = std::strcmp(v, ReadValue(c, r)) != 0;
        }
        return (in == r->ports[kPortOut] && changed && (r->columnFlags & kColAllowUpdate)) ? r : nullptr;
    }
    // A key without a value is left to the database (row id, autoincrement,
    // serial) and read back after the insert.
    return r->HasValue() ? r : nullptr;
}

// "UPDATE table SET term , term  WHERE "; 0, 9, -500 or an error.
int16_t BuildUpdateStatement(CSqlCursor& c, const char* table, int16_t wParam) {
    if (c.runningAction != KVACT_UPDATE_CURRENT) {
        if (int16_t rc = c.ReadBoundValues(kReadUpdate); rc < 0) return rc;
        CursorTrigger(c, 0, BVN_TRG_UPDATE);
        if ((c.accessMode & kAccPreUpdateEvent) && !(c.stateWord & kStateHostBound)) {
            c.CopyToHost();
            int32_t answer = FireCursorEvent(c, kEvPreUpdate, wParam, nullptr, kOffPreUpdate, 0);
            if (answer == kAnswerCancel) return kAnswerCancel;
            if (answer == kAnswerHostChanged) {
                c.ReadHostValues();
                c.stateWord |= kStateHostBound;
            }
        }
    }
    TextBufSet(&c.executed, "UPDATE ");
    AppendTable(c, &c.executed, table);
    TextBufAppend(&c.executed, " SET ");
    int terms = 0;
    for (size_t i = 0; i < c.columns.size(); ++i) {
        CResultColumn* r = IsChangeColumn(c, i, true);
        if (!r) continue;
        r->StatusWord() &= ~kValueNull;
        if (terms++) TextBufAppend(&c.executed, " , ");
        if (int16_t rc = AppendTerm(c, &c.executed, r, nullptr); rc < 0) return rc;
    }
    if (!terms) return kErrNoChange;
    TextBufAppend(&c.executed, "  WHERE ");
    return 0;
}

// The key terms joined by " AND ", from the values as read.
int16_t KeyTerms(CSqlCursor& c, TextBuf* out, bool update) {
    // The column writes plain names behind "UPDATE" and qualified ones
    // elsewhere; the key terms follow the statement they go into.
    TextBuf s;
    TextBufSet(&s, update ? "UPDATE " : "");
    int n = 0;
    for (CColumn* col : c.columns) {
        CResultColumn* r = Result(col);
        if (!r || !(r->columnFlags & kColKey)) continue;
        if (n++) TextBufAppend(&s, " AND ");
        std::string value = ReadValue(c, r);
        if (int16_t rc = AppendTerm(c, &s, r, &value, true); rc < 0) return rc;
    }
    TextBufAppend(out, s.c_str() + (update ? 7 : 0));
    return static_cast<int16_t>(n);
}

// Keeps the row as it is stored before its first change that stays in the
// row file (the row file then holds the changed values).
void KeepOriginal(CSqlCursor& c, int32_t row) {
    if (row <= 0 || !c.recordBuffer || (RowFlags(c) & kRowFlagInserted)) return;
    CursorActionState& st = ActionState(c);
    if (st.originalsOpen != c.openCount) {
        st.originals.clear();
        st.originalsOpen = c.openCount;
    }
    if (st.originals.count(row)) return;
    std::vector<uint8_t> stored(static_cast<size_t>(c.recordSize));
    if (c.rowFilePtr->ReadRecord(row, stored.data()) < 0) return;
    st.originals[row] = std::move(stored);
}

// The columns whose table name is `table`, in column order.
std::vector<CResultColumn*> TableColumns(CSqlCursor& c, const char* table) {
    std::vector<CResultColumn*> out;
    for (CColumn* col : c.columns) {
        CResultColumn* r = Result(col);
        if (r && r->tableName.length && StrCompareNoCase(r->tableName.c_str(), table) == 0) out.push_back(r);
    }
    return out;
}

// "term AND term ..." over `cols` from the record as it was read: the kept
// original of the row when there is one, else the record buffer. The markers
// (long values) are left in *markers, numbered from 1. A long value that was
// read only in part cannot be compared and is left out.
int16_t WhereAsRead(CSqlCursor& c, const std::vector<CResultColumn*>& cols, TextBuf* out,
                    std::vector<ChangeParam>* markers) {
    CursorActionState& st = ActionState(c);
    const std::vector<uint8_t>* original = nullptr;
    if (st.originalsOpen == c.openCount) {
        auto it = st.originals.find(RowNumber(c));
        if (it != st.originals.end() && it->second.size() == static_cast<size_t>(c.recordSize)) {
            original = &it->second;
        }
    }
    std::vector<uint8_t> current;
    std::vector<SQLLEN> indicators;
    if (original) {
        current.assign(c.recordBuffer, c.recordBuffer + c.recordSize);
        std::memcpy(c.recordBuffer, original->data(), original->size());
    }
    for (CResultColumn* r : cols) {
        indicators.push_back(r->lengthIndicator);
        if (original) r->lengthIndicator = (*r->StatusWord() & kValueNull) ? SQL_NULL_DATA : 0;
    }
    c.parameterCounter = 0;
    st.params.clear();
    int n = 0;
    int16_t rc = 0;
    for (CResultColumn* r : cols) {
        if (r->columnFlags & kColComputed) continue;
        if (r->IsLong() && ((*r->StatusWord() & kValueTruncated) || (r->columnFlags & kColTruncated))) continue;
        if (n++) TextBufAppend(out, " AND ");
        std::string value = r->valuePointer ? r->valuePointer : "";
        if ((rc = AppendTerm(c, out, r, &value, true)) < 0) break;
    }
    for (size_t i = 0; i < cols.size(); ++i) cols[i]->lengthIndicator = indicators[i];
    if (original) std::memcpy(c.recordBuffer, current.data(), current.size());
    *markers = std::move(st.params);
    st.params.clear();
    c.parameterCounter = 0;
    if (rc < 0) return rc;
    return n == 0 ? kErrJoinNoColumns : 0;
}

// After a table of the row was written, the kept row holds that table's
// columns as the database now has them.
void RefreshOriginal(CSqlCursor& c, const std::vector<CResultColumn*>& cols) {
    CursorActionState& st = ActionState(c);
    auto it = st.originals.find(RowNumber(c));
    if (it == st.originals.end() || it->second.size() != static_cast<size_t>(c.recordSize)) return;
    for (CResultColumn* r : cols) {
        int32_t begin = r->valueOffset - kColumnAreaSize, end = c.recordSize;
        if (begin < kRecordHeaderSize) continue;
        for (CColumn* other : c.columns) {
            int32_t at = other->valueOffset - kColumnAreaSize;
            if (at > begin && at < end) end = at;
        }
        std::memcpy(it->second.data() + begin, c.recordBuffer + begin, static_cast<size_t>(end - begin));
    }
}

// Appends the markers of a WHERE text behind those of the statement before it.
void AppendMarkers(CSqlCursor& c, std::vector<ChangeParam>& markers) {
    auto& params = ActionState(c).params;
    params.resize(static_cast<size_t>(c.parameterCounter));
    for (ChangeParam& p : markers) {
        params.push_back(p);
        ++c.parameterCounter;
    }
}

// Ends an INSERT's column list and gives each column a "?" marker, noted with
// the text it sends (`own`: the column's own value, not its bound control's).
void AppendInsertMarkers(CSqlCursor& c, const std::vector<CResultColumn*>& taking, bool own) {
    TextBufAppend(&c.executed, ") VALUES (");
    for (size_t k = 0; k < taking.size(); ++k) {
        if (k) TextBufAppend(&c.executed, " , ");
        TextBufAppend(&c.executed, " ? ");
        taking[k]->parameterNumber = ++c.parameterCounter;
        NoteMarker(c, taking[k], ValueToSend(c, taking[k], own), own);
    }
    TextBufAppend(&c.executed, ") ");
}

// The prepared INSERT of the columns `taking` into c.executed with its
// markers noted. The text of the previous insert is taken again when it was
// made for the same table text and the same columns under the same names.
void AppendPreparedInsert(CSqlCursor& c, const char* table, const std::vector<CResultColumn*>& taking) {
    CursorActionState& st = ActionState(c);
    if (!st.insertTarget) st.insertTarget = std::make_unique<TextBuf>();
    TextBuf& target = *st.insertTarget;
    TextBufSet(&target, "");
    AppendTable(c, &target, table);
    bool same = st.insertTable == target.c_str() && st.insertColumns.size() == taking.size() &&
                !st.insertText.empty() && c.dbLink;
    for (size_t k = 0; same && k < taking.size(); ++k) {
        same = st.insertColumns[k].first == taking[k] && st.insertColumns[k].second == taking[k]->name;
    }
    // The quote of the connection's names is part of the text.
    if (same) same = st.insertQuote == c.dbLink->identifierQuote;
    if (!same) {
        TextBufSet(&c.executed, "INSERT INTO  ");
        TextBufAppend(&c.executed, target.c_str());
        TextBufAppend(&c.executed, " (");
        for (size_t k = 0; k < taking.size(); ++k) {
            if (k) TextBufAppend(&c.executed, ",");
            c.AppendQuotedName(&c.executed, taking[k]->name);
        }
        AppendInsertMarkers(c, taking, false);
        st.insertText = c.executed.c_str();
        st.insertTable = target.c_str();
        st.insertQuote = c.dbLink ? c.dbLink->identifierQuote : std::string();
        st.insertColumns.clear();
        for (CResultColumn* r : taking) st.insertColumns.emplace_back(r, r->name);
        return;
    }
    TextBufSet(&c.executed, st.insertText.c_str());
    for (CResultColumn* r : taking) {
        r->parameterNumber = ++c.parameterCounter;
        NoteTextMarker(c, r);
    }
}

// Ends an INSERT's column list with each column's value as a literal (a
// marker, noted, where the column sends one). 0 or the literal's error.
int16_t AppendInsertLiterals(CSqlCursor& c, const std::vector<CResultColumn*>& taking, bool own) {
    TextBufAppend(&c.executed, ") VALUES (");
    for (size_t k = 0; k < taking.size(); ++k) {
        if (k) TextBufAppend(&c.executed, " , ");
        int16_t before = c.parameterCounter;
        if (int16_t rc = taking[k]->AppendLiteral(&c.executed, 0); rc < 0) return rc;
        if (c.parameterCounter != before) NoteMarker(c, taking[k], ValueToSend(c, taking[k], own), own);
    }
    TextBufAppend(&c.executed, ") ");
    return 0;
}

// The columns of join table `table` and the WHERE text that finds its row as
// it was read, with that text's markers.
int16_t JoinTableWhere(CSqlCursor& c, const char* table, std::vector<CResultColumn*>* cols, TextBuf* where,
                       std::vector<ChangeParam>* markers) {
    *cols = TableColumns(c, table);
    if (cols->empty()) return kErrJoinNoColumns;
    return WhereAsRead(c, *cols, where, markers);
}

}  // namespace

// ---------------------------------------------------------------- execution

int16_t ExecuteChangeStatement(CSqlCursor& c, int32_t* count, int16_t mode) {
    *count = 0;
    if (c.executed.length == 0) return kErrEmptyChange;
    CursorActionState& st = ActionState(c);
    c.Trace("Insert/Update/Delete/Generic", 6, 0, c.executed.c_str());
    LogStatement(c);
    if (c.owner) c.owner->ShowSqlStatement(c.executed.c_str());
    SQLHSTMT h = c.changeStatement;
    if (c.stateWord & kStateChangePrepared) {
        c.stateWord &= ~kStateChangePrepared;
        st.preparedText.clear();
        if (!Checked(c, SQLFreeStmt(h, SQL_RESET_PARAMS), h)) return kErrResetParams;
    }
    if (!Checked(c, DbPrepare(h, reinterpret_cast<SQLCHAR*>(c.executed.text), SQL_NTS), h)) return kErrPrepareChange;
    ++st.prepares;
    SignalSend(&c, kSignalListData, c.hdbc, static_cast<int32_t>(reinterpret_cast<intptr_t>(c.hdbc)),
               KVSIG_STATEMENT_CLOSED);
    c.stateWord |= kStateChangePrepared;
    auto finish = [&](int16_t status) {
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        SQLFreeStmt(h, SQL_CLOSE);
        c.stateWord &= ~kStateChangePrepared;
        return status;
    };
    if (int16_t rc = BindChangeParameters(c, h); rc < 0) return finish(rc);
    // An update or delete whose key matches several rows is undone: the key
    // did not identify the row the user changed. Under autocommit the engine
    // runs it in a transaction of its own; inside the application's
    // transaction only this statement may be undone, behind a savepoint, or,
    // where the database has none, it is refused before it writes anything.
    bool single = mode == kChangeKeyed;
    bool guard = single && Autocommit(c.hdbc);
    bool savepoint = single && !guard && RunQuietly(c, kSavepoint);
    if (single && !guard && !savepoint) {
        int32_t matching = CountRowsToChange(c);
        if (matching > 1) {
            c.Trace("Would affect more than one row, refused", 6, matching);
            *count = matching;
            return finish(kErrKeyNotUnique);
        }
        if (int16_t rc = BindChangeParameters(c, h); rc < 0) return finish(rc);
    }
    if (guard) SetAutocommit(c.hdbc, false);
    auto endGuard = [&](bool commit) {
        if (savepoint) {
            if (!commit) RunQuietly(c, kSavepointUndo);
            RunQuietly(c, kSavepointKeep);
            savepoint = false;
        }
        if (!guard) return;
        SQLEndTran(SQL_HANDLE_DBC, c.hdbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
        SetAutocommit(c.hdbc, true);
        guard = false;
    };
    SQLRETURN rc = SQLExecute(h);
    if (rc == SQL_NEED_DATA) rc = PutParameterData(c, h, rc);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        Checked(c, rc, h);
        endGuard(false);
        return finish(kErrExecuteChange);
    }
    SQLLEN rows = 0;
    if (!Checked(c, SQLRowCount(h, &rows), h)) {
        endGuard(false);
        return finish(kErrRowCount);
    }
    if (rows > 1 && single) {
        bool undone = guard || savepoint;
        endGuard(false);
        c.Trace(undone ? "Affected more than one row, undone" : "Affected more than one row", 6,
                static_cast<int32_t>(rows));
        *count = static_cast<int32_t>(rows);
        return finish(kErrKeyNotUnique);
    }
    endGuard(true);
    c.Trace("Affected ", 6, static_cast<int32_t>(rows));
    *count = static_cast<int32_t>(rows);
    if (rows != 0) {
        ShowChangeStatus(c, *count, "Affected");
    } else {
        ShowChangeStatus(c, -1, "Statement executed successfully");
    }
    return finish(0);
}

int16_t ExecutePreparedInsert(CSqlCursor& c, int32_t* count) {
    *count = 0;
    if (c.executed.length == 0) return kErrNoSqlMemory;
    CursorActionState& st = ActionState(c);
    LogStatement(c);
    SQLHSTMT h = c.changeStatement;
    // The prepared insert is kept for the next one of the same text.
    if ((c.stateWord & kStateChangePrepared) && st.preparedText != c.executed.c_str()) {
        c.stateWord &= ~kStateChangePrepared;
        SQLFreeStmt(h, SQL_CLOSE);
        if (!Checked(c, SQLFreeStmt(h, SQL_RESET_PARAMS), h)) return kErrResetParams;
    }
    if (!(c.stateWord & kStateChangePrepared)) {
        if (c.owner) c.owner->ShowSqlStatement(c.executed.c_str());
        if (!Checked(c, DbPrepare(h, reinterpret_cast<SQLCHAR*>(c.executed.text), SQL_NTS), h)) {
            return kErrPrepareChange;
        }
        ++st.prepares;
        st.preparedText = c.executed.c_str();
        c.stateWord |= kStateChangePrepared;
    } else {
        SQLFreeStmt(h, SQL_CLOSE);
    }
    // The values change with every insert; so do their lengths.
    if (int16_t rc = BindChangeParameters(c, h); rc < 0) return rc;
    SignalSend(&c, kSignalListData, c.hdbc, static_cast<int32_t>(reinterpret_cast<intptr_t>(c.hdbc)),
               KVSIG_STATEMENT_CLOSED);
    SQLRETURN rc = SQLExecute(h);
    if (rc == SQL_NEED_DATA) rc = PutParameterData(c, h, rc);
    if (!SQL_SUCCEEDED(rc)) {
        Checked(c, rc, h);
        return kErrExecuteChange;
    }
    SQLLEN rows = 0;
    if (!Checked(c, SQLRowCount(h, &rows), h)) return kErrRowCount;
    *count = static_cast<int32_t>(rows);
    c.Trace("Inserted", 6, *count);
    return 0;
}

// ---------------------------------------------------------------- update

int16_t UpdateRecord(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    *result = 0;
    if (!IsMemory(c) && !ChangeAnyway(c) && (RowFlags(c) & kRowFlagProtected)) return kErrUpdateInserted;
    if (!(c.accessMode & kAccNoRunToEnd)) c.RunCursor();
    CursorActionState& st = ActionState(c);
    TextBuf where;
    c.parameterCounter = 0;
    st.params.clear();
    c.Trace("Update ", 6, c.currentRecord);
    st.eventResult = 0;
    if (lParam != 0) return kErrUpdateLParam;
    int32_t res = 0;
    int16_t status = 0;
    if (c.cursorKind == kCursorSelect && !ChangeAnyway(c)) {
        // Without a key term the statement would change every row.
        if (int16_t rc = KeyTerms(c, &where, true); rc <= 0) return rc < 0 ? rc : kErrNoPrimaryKey;
        int16_t rc = BuildUpdateStatement(c, table, wParam);
        if (rc == kAnswerCancel) {
            status = kErrNoChange;
        } else if (rc < 0) {
            status = rc;
        } else if (int16_t v = ValidateChange(c, RowNumber(c)); v < 0) {
            return v;
        } else {
            TextBufAppend(&c.executed, where.c_str());
            status = ExecuteChangeStatement(c, &res, kChangeKeyed);
        }
    } else if (IsMemory(c) || (ChangeAnyway(c) && (RowFileKind(c.cursorKind) || c.cursorKind == kCursorSelect))) {
        KeepOriginal(c, RowNumber(c));
        if (int16_t rc = c.ReadBoundValues(kReadUpdate); rc < 0) return rc;
        CursorTrigger(c, 0, BVN_TRG_UPDATE);
        res = 1;
        if (c.runningAction != KVACT_UPDATE_CURRENT && (c.accessMode & kAccPreUpdateEvent) &&
            !(c.stateWord & kStateHostBound) &&
            FireCursorEvent(c, kEvPreUpdate, wParam, nullptr, kOffPreUpdate, 0) == kAnswerCancel) {
            status = kErrNoChange;
            res = 0;
        } else if (int16_t v = ValidateChange(c, RowNumber(c)); v < 0) {
            return v;
        }
    } else {
        return kErrUpdateKind;
    }
    if (res == -1) res = 1;
    int32_t row = RowNumber(c);
    if (status >= 0 && res == 1) {
        SetRowFlags(c, RowFlags(c) | kRowFlagUpdated);
        c.rowFilePtr->WriteRecord(row, c.recordBuffer);
        if (c.workRecordBuffer) std::memcpy(c.workRecordBuffer, c.recordBuffer, c.recordSize);
    } else if (row > 0) {
        c.rowFilePtr->ReadRecord(row, c.recordBuffer);
    }
    ShowChangeStatus(c, res, "Updated");
    if (c.accessMode & kAccQueryEvents) FireCursorEvent(c, kEvPostUpdate, status, nullptr, kOffPostUpdate, res);
    *result = res;
    return status;
}

// ---------------------------------------------------------------- delete

int16_t DeleteRecord(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t) {
    *result = 0;
    if (!IsMemory(c) && !ChangeAnyway(c) && (RowFlags(c) & kRowFlagProtected)) return kErrDeleteInserted;
    if (!(c.accessMode & kAccNoRunToEnd)) c.RunCursor();
    CursorActionState& st = ActionState(c);
    st.eventResult = 0;
    if (lParam != 0) return kErrDeleteLParam;
    c.parameterCounter = 0;
    st.params.clear();
    if (c.recordBuffer) {
        std::string more = " ,prec = " + std::to_string(RowNumber(c)) +
                           " ,parentrec = " + std::to_string(LoadI32(c.recordBuffer + kHdrParentRecord));
        c.Trace("Delete ", 6, c.currentRecord, more.c_str());
    }
    if ((c.accessMode & kAccPreDeleteEvent) && !(c.stateWord & kStateHostBound)) {
        c.CopyToHost();
        if (FireCursorEvent(c, kEvPreDelete, 0, nullptr, kOffPreDelete, 0) == kAnswerCancel) return kErrNoChange;
    }
    int32_t res = 0;
    int16_t status = 0;
    if (c.cursorKind == kCursorSelect && !ChangeAnyway(c)) {
        TextBufSet(&c.executed, "DELETE FROM ");
        AppendTable(c, &c.executed, table);
        TextBufAppend(&c.executed, " WHERE ");
        int16_t n = KeyTerms(c, &c.executed, false);
        if (n < 0) return n;
        if (n == 0) return kErrNoPrimaryKey;
        status = ExecuteChangeStatement(c, &res, kChangeKeyed);
    } else if (IsMemory(c) || (ChangeAnyway(c) && (RowFileKind(c.cursorKind) || c.cursorKind == kCursorSelect))) {
        res = 1;
    } else {
        return kErrDeleteKind;
    }
    if (res == -1) res = 1;
    if (status >= 0 && res == 1) {
        int32_t row = RowNumber(c);
        SetRowFlags(c, RowFlags(c) | kRowFlagDeleted);
        int16_t rc = c.rowFilePtr->WriteRecord(row, c.recordBuffer);
        if (rc >= 0) {
            status = c.rowFilePtr->MarkRecordDeleted(row);
            c.rowReadFlag = 0;
            c.positioned = 0;
            --c.recordsRead;
        } else {
            status = rc;
        }
    }
    ShowChangeStatus(c, res, "Deleted");
    if (c.accessMode & kAccQueryEvents) FireCursorEvent(c, kEvPostDelete, status, nullptr, kOffPostDelete, res);
    *result = res;
    return status;
}

// ---------------------------------------------------------------- insert

int16_t InsertRecord(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    *result = 0;
    int16_t action = c.runningAction;
    if (!(c.accessMode & kAccNoRunToEnd)) c.RunCursor();
    CursorActionState& st = ActionState(c);
    c.parameterCounter = 0;
    st.params.clear();
    c.Trace("Insert/New", 6, c.recordsRead);
    int32_t shownRow = RowNumber(c);
    if (action != KVACT_INSERT_CURRENT) {
        for (CColumn* col : c.columns) {
            if (c.newRecordPending && col->defaultValue.length) {
                col->columnFlags |= kColChanged;
            } else {
                col->SetValue("", 0);
            }
        }
    }
    st.eventResult = 0;
    if (lParam != 0 || (wParam != 0 && wParam != 1)) return kErrInsertArgs;
    if (int16_t rc = c.ReadBoundValues(action == KVACT_INSERT_CURRENT ? action : kReadInsert); rc < 0) return rc;
    if (action == KVACT_NEW_RECORD) {
        c.ShowRecord(kShowCurrent);
        c.newRecordPending = 1;
    }
    if (wParam & 1) {
        ClearHeaderAndAreas(c, c.workRecordBuffer);
        if (c.workRecordBuffer)
            StoreI32(c.workRecordBuffer + kHdrRecordNumber, c.rowFilePtr->MapRecordNumber(c.recordsRead + 1));
        return 0;
    }
    if (int16_t v = ValidateChange(c, shownRow); v < 0) return v;
    CursorTrigger(c, 0, BVN_TRG_INSERT);
    if ((c.accessMode & kAccPreInsertEvent) && action != KVACT_INSERT_CURRENT &&
        (!(c.stateWord & kStateHostBound) || action == KVACT_NEW_RECORD)) {
        c.CopyToHost();
        int32_t answer = FireCursorEvent(c, kEvPreInsert, 0, nullptr, kOffPreInsert, 0);
        if (answer == kAnswerCancel) return kErrNoChange;
        if (answer == kAnswerHostChanged) {
            c.ReadHostValues();
            c.stateWord |= kStateHostBound;
        }
    }
    int32_t res = 0;
    int16_t status = 0;
    bool keyKnown = true;
    bool queued = false;
    size_t visible = static_cast<size_t>(c.GetColumnCount());
    if (c.cursorKind == kCursorSelect && ChangeAnyway(c)) {
        int n = 0;
        for (CColumn* col : c.columns) {
            if (!(col->columnFlags & kColComputed) && col->HasValue()) ++n;
        }
        if (n == 0 && !(c.stateWord & kStateHostBound)) return kErrNoChange;
        res = 1;
    } else if (c.cursorKind == kCursorSelect && (c.capabilities & kCapParameters)) {
        std::vector<CResultColumn*> taking;
        taking.reserve(visible);
        int counted = 0;
        for (size_t i = 0; i < visible && i < c.columns.size(); ++i) {
            CResultColumn* r = Result(c.columns[i]);
            if (!r || (r->columnFlags & kColComputed)) continue;
            if ((r->columnFlags & kColKey) && !r->HasValue()) continue;  // the database assigns it
            taking.push_back(r);
            if (r->HasValue()) ++counted;
        }
        if (counted == 0 && !(c.stateWord & kStateHostBound)) return kErrNoChange;
        AppendPreparedInsert(c, table, taking);
        int16_t queue = InsertMayWait(c, taking) ? QueueInsert(c, taking) : SendInsertBatch(c);
        if (queue > 0) {
            LogStatement(c);
            c.Trace("Inserted", 6, 1);
            res = 1;
            queued = true;
            keyKnown = ReadGeneratedKey(c);
        } else if (queue == 0) {
            status = ExecutePreparedInsert(c, &res);
            if (status >= 0) keyKnown = ReadGeneratedKey(c);
        }
        for (CResultColumn* r : taking) r->parameterNumber = 0;
        // A record refused in the batch sent first: the cursor stands before it.
        if (queue < 0) return queue;
    } else if (c.cursorKind == kCursorSelect) {
        TextBufSet(&c.executed, "INSERT INTO  ");
        AppendTable(c, &c.executed, table);
        TextBufAppend(&c.executed, " (");
        std::vector<CResultColumn*> taking;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            CResultColumn* r = IsChangeColumn(c, i, false);
            if (!r) continue;
            if (!taking.empty()) TextBufAppend(&c.executed, ",");
            c.AppendQuotedName(&c.executed, r->name);
            taking.push_back(r);
        }
        if (taking.empty()) return kErrNoChange;
        if (int16_t rc = AppendInsertLiterals(c, taking, false); rc < 0) return rc;
        status = ExecuteChangeStatement(c, &res, kChangeInsert);
        if (status >= 0) keyKnown = ReadGeneratedKey(c);
    } else if (c.cursorKind == kCursorExport) {
        bool written = false;
        status = c.WriteExportRecord(&written);
        res = written ? 1 : 0;
    } else if (IsMemory(c) || (ChangeAnyway(c) && RowFileKind(c.cursorKind))) {
        res = 1;
    } else {
        return kErrInsertKind;
    }
    if (res == -1) res = 1;
    if (status < 0 || res != 1) {
        res = 0;
        // The record buffer goes back to the row it showed.
        if (shownRow > 0) c.rowFilePtr->ReadRecord(shownRow, c.recordBuffer);
    } else {
        ClearHeaderAndAreas(c, c.recordBuffer);
        int32_t row = c.rowFilePtr->MapRecordNumber(c.recordsRead + 1);
        if (c.recordBuffer) StoreI32(c.recordBuffer + kHdrRecordNumber, row);
        // A row whose key is not known cannot be found again until the cursor
        // is reopened; one whose key was read back can be changed at once.
        uint16_t flags = kRowFlagInserted;
        if (!keyKnown && !IsMemory(c) && !ChangeAnyway(c)) flags |= kRowFlagProtected;
        SetRowFlags(c, flags);
        if (c.expressionColumnCount > 0) {
            ++c.generation;
            EvalExprCols(c, row, kEvalNewRow);
        }
        if (c.rowFilePtr->WriteRecord(row, c.recordBuffer) >= 0) ++c.recordsRead;
        // A full batch goes now; a refused record puts the cursor back before it.
        if (queued) {
            if (int16_t rc = QueuedInsertStored(c, row); rc < 0) return rc;
        }
    }
    if (res == 1) {
        c.currency = c.currentRecord = c.recordsRead;
        c.positioned = 1;
        c.rowReadFlag = 1;
        if (c.workRecordBuffer) std::memcpy(c.workRecordBuffer, c.recordBuffer, c.recordSize);
        ShowChangeStatus(c, 1, "Inserted");
        res = c.recordsRead;
    } else {
        ShowChangeStatus(c, res, "Inserted");
    }
    if (status >= 0) c.newRecordPending = 0;
    if (c.accessMode & kAccQueryEvents) FireCursorEvent(c, kEvPostInsert, status, nullptr, kOffPostInsert, res);
    *result = res;
    return status;
}

// ---------------------------------------------------------------- join tables

int16_t UpdateJoinTable(CSqlCursor& c, const char* table, int32_t* result, int32_t, int16_t wParam) {
    *result = 0;
    if (!(c.accessMode & kAccNoRunToEnd)) c.RunCursor();
    if (c.cursorKind != kCursorSelect || !table || !*table || wParam != 0) return kErrJoinUpdateArgs;
    CursorActionState& st = ActionState(c);
    c.Trace("Update Table", 6, 0, table);
    std::vector<CResultColumn*> cols;
    TextBuf where;
    std::vector<ChangeParam> whereMarkers;
    if (int16_t rc = JoinTableWhere(c, table, &cols, &where, &whereMarkers); rc < 0) return rc;
    // The bound objects show another row when the record was brought unseen.
    if (!st.broughtUnshown) {
        if (int16_t rc = c.ReadBoundValues(0); rc < 0) return rc;
    }
    TextBufSet(&c.executed, "UPDATE ");
    c.AppendQuotedName(&c.executed, table);
    TextBufAppend(&c.executed, " SET ");
    int terms = 0;
    for (CResultColumn* r : cols) {
        if (r->columnFlags & kColComputed) continue;
        if (terms++) TextBufAppend(&c.executed, " , ");
        std::string value = ValueToSend(c, r, st.broughtUnshown);
        if (int16_t rc = AppendTerm(c, &c.executed, r, &value, st.broughtUnshown); rc < 0) return rc;
    }
    TextBufAppend(&c.executed, "  WHERE ");
    TextBufAppend(&c.executed, where.c_str());
    AppendMarkers(c, whereMarkers);
    int16_t status = ExecuteChangeStatement(c, result, kChangeKeyed);
    if (status >= 0 && *result == 1) RefreshOriginal(c, cols);
    return status;
}

int16_t DeleteJoinTable(CSqlCursor& c, const char* table, int32_t* result, int32_t, int16_t wParam) {
    *result = 0;
    if (!(c.accessMode & kAccNoRunToEnd)) c.RunCursor();
    if (c.cursorKind != kCursorSelect || !table || !*table || wParam != 0) return kErrJoinDeleteArgs;
    c.Trace("Delete Table", 6, 0, table);
    std::vector<CResultColumn*> cols;
    TextBuf where;
    std::vector<ChangeParam> whereMarkers;
    if (int16_t rc = JoinTableWhere(c, table, &cols, &where, &whereMarkers); rc < 0) return rc;
    TextBufSet(&c.executed, "DELETE FROM ");
    c.AppendQuotedName(&c.executed, table);
    TextBufAppend(&c.executed, " WHERE ");
    TextBufAppend(&c.executed, where.c_str());
    AppendMarkers(c, whereMarkers);
    return ExecuteChangeStatement(c, result, kChangeKeyed);
}

int16_t InsertJoinTable(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    *result = 0;
    if (!(c.accessMode & kAccNoRunToEnd)) c.RunCursor();
    if (c.cursorKind != kCursorSelect || !table || !*table || wParam != 0 || lParam != 0) return kErrJoinInsertArgs;
    CursorActionState& st = ActionState(c);
    c.parameterCounter = 0;
    st.params.clear();
    c.Trace("Insert Table", 6, 0, table);
    if (!st.broughtUnshown) {
        if (int16_t rc = c.ReadBoundValues(c.runningAction); rc < 0) return rc;
    }
    std::vector<CResultColumn*> cols = TableColumns(c, table);
    TextBufSet(&c.executed, "INSERT INTO  ");
    c.AppendQuotedName(&c.executed, table);
    TextBufAppend(&c.executed, " (");
    if (c.capabilities & kCapParameters) {
        int counted = 0;
        for (size_t k = 0; k < cols.size(); ++k) {
            if (k) TextBufAppend(&c.executed, ",");
            c.AppendQuotedName(&c.executed, cols[k]->name);
            if (cols[k]->HasValue()) ++counted;
        }
        if (counted == 0 && !(c.stateWord & kStateHostBound)) return kErrNoChange;
        AppendInsertMarkers(c, cols, true);
        int16_t status = ExecutePreparedInsert(c, result);
        for (CResultColumn* r : cols) r->parameterNumber = 0;
        return status;
    }
    // The row comes from the row file: a column of the table takes part when
    // it holds a value (or, with the host's variables, when it is bound to one).
    std::vector<CResultColumn*> taking;
    for (size_t i = 0; i < c.columns.size(); ++i) {
        CResultColumn* r = Result(c.columns[i]);
        if (std::find(cols.begin(), cols.end(), r) == cols.end() || (r->columnFlags & kColComputed)) continue;
        r->parameterNumber = 0;
        if (!r->HasValue() && !((c.stateWord & kStateHostBound) && HostBound(c, i))) continue;
        if (!taking.empty()) TextBufAppend(&c.executed, ",");
        c.AppendQuotedName(&c.executed, r->name);
        taking.push_back(r);
    }
    if (taking.empty()) return kErrNoChange;
    if (int16_t rc = AppendInsertLiterals(c, taking, true); rc < 0) return rc;
    return ExecuteChangeStatement(c, result, kChangeInsert);
}
