// Prepared inserts held back and sent as one INSERT of many rows. A round trip
// and a statement per row is what an import pays on a server (and the SQLite
// driver prepares its statement again at every execution); one statement per
// batch pays them once for many rows. The rows and the cursor stay as the
// single inserts would have left them: a refused batch is sent again row by
// row (a statement that fails changes nothing, on either database), and the
// cursor goes back to where it stood before the refused record.
#include <algorithm>
#include <cstring>

#include "application.h"
#include "cursor_changes.h"
#include "db_global.h"
#include "kvcommon/farstr.h"
#include "signals.h"

namespace {

// Rows per statement, and the markers and bytes a statement may carry (the
// PostgreSQL driver refuses statements of 10,000 markers).
constexpr size_t kBatchRows = 1000;
constexpr size_t kBatchMarkers = 5000;
constexpr size_t kBatchBytes = 4u << 20;
// Columns wider than this (and long ones) send their values row by row.
constexpr uint32_t kWidestBatchedValue = 4096;

// What a queued insert changed in the cursor, to put back when it is refused.
struct QueuedRow {
    int32_t recordsRead = 0;
    int32_t currency = 0;
    int32_t currentRecord = 0;
    int16_t positioned = 0;
    int16_t rowReadFlag = 0;
    int16_t newRecordPending = 0;
    int32_t shownRow = 0;  // the physical row the record buffer showed
    int32_t stored = 0;    // the physical row it was written to
};

}  // namespace

struct InsertBatch {
    SQLHDBC hdbc = SQL_NULL_HDBC;
    std::string text;  // the insert of one row, as prepared row by row
    std::vector<CResultColumn*> columns;
    std::vector<SQLSMALLINT> types;
    std::vector<SQLULEN> sizes;
    std::vector<SQLSMALLINT> digits;
    std::vector<size_t> offsets;  // of each column's value in a row's slot
    size_t rowBytes = 0;
    size_t capacity = 0;
    std::vector<char> values;  // capacity slots of rowBytes
    std::vector<SQLLEN> indicators;
    std::vector<QueuedRow> rows;
    std::vector<uint8_t> workAtStart;  // the work record before the first queued row
    SQLHSTMT full = SQL_NULL_HSTMT;    // the statement of `capacity` rows, bound
    // The database refused a statement of many rows that it took row by row:
    // this cursor sends its inserts one at a time from then on.
    bool refusedByDriver = false;

    ~InsertBatch() { DropStatement(); }
    void DropStatement() {
        if (full) SQLFreeStmt(full, SQL_DROP);
        full = SQL_NULL_HSTMT;
    }
    char* Slot(size_t row, size_t column) { return values.data() + row * rowBytes + offsets[column]; }
    SQLLEN& Indicator(size_t row, size_t column) { return indicators[row * columns.size() + column]; }
};

namespace {

std::vector<CSqlCursor*>& Waiting() {
    static std::vector<CSqlCursor*> cursors;
    return cursors;
}

void Forget(CSqlCursor* c) {
    auto& w = Waiting();
    w.erase(std::remove(w.begin(), w.end(), c), w.end());
}

bool Checked(CSqlCursor& c, SQLRETURN rc, SQLHSTMT h) {
    return c.owner ? DbCheckResult(*c.owner, rc, c.hdbc, h) >= 0 : SQL_SUCCEEDED(rc);
}

SQLSMALLINT DigitsOf(const CResultColumn* r) {
    return (r->sqlType == SQL_DATE || r->sqlType == SQL_TIME) ? 0 : r->scale;
}

// The one key column the database would have to be asked for after the
// insert (the generated row id, autoincrement or serial value).
bool KeyToReadBack(const CSqlCursor& c) {
    int missing = 0;
    CColumn* last = nullptr;
    for (CColumn* col : c.columns) {
        if (!(col->columnFlags & kColKey) || col->HasValue()) continue;
        ++missing;
        last = col;
    }
    if (missing != 1) return false;
    switch (last->sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_BIGINT:
    case SQL_TINYINT:
        return StrPrefixCompareNoCase("SQLite", c.dbmsName) == 0 ||
               StrPrefixCompareNoCase("PostgreSQL", c.dbmsName) == 0;
    default:
        return false;
    }
}

// A new batch laid out for the markers of the insert in c.executed.
std::shared_ptr<InsertBatch> NewBatch(CSqlCursor& c, const std::vector<CResultColumn*>& taking) {
    auto b = std::make_shared<InsertBatch>();
    b->hdbc = c.hdbc;
    b->text = c.executed.c_str();
    b->columns = taking;
    for (CResultColumn* r : taking) {
        b->offsets.push_back(b->rowBytes);
        b->rowBytes += r->precision + 1;
        b->types.push_back(r->sqlType);
        b->sizes.push_back(std::max<SQLULEN>(r->precision, 1));
        b->digits.push_back(DigitsOf(r));
    }
    b->capacity = std::min({kBatchRows, kBatchMarkers / std::max<size_t>(taking.size(), 1),
                            kBatchBytes / std::max<size_t>(b->rowBytes, 1)});
    b->values.resize(b->capacity * b->rowBytes);
    b->indicators.resize(b->capacity * taking.size());
    return b;
}

// "INSERT INTO  t (a,b) VALUES ( ? , ? ) " with `rows` groups of markers.
std::string ManyRowsText(const std::string& one, size_t rows) {
    size_t values = one.rfind(") VALUES (");
    if (values == std::string::npos) return {};
    std::string head = one.substr(0, values + 9);
    std::string group = one.substr(values + 9);
    while (!group.empty() && group.back() == ' ') group.pop_back();
    std::string text = head;
    text.reserve(head.size() + rows * (group.size() + 2));
    for (size_t i = 0; i < rows; ++i) {
        if (i) text += ", ";
        text += group;
    }
    return text;
}

// A statement of `rows` rows over the batch's first slots, prepared and bound.
SQLHSTMT PrepareManyRows(CSqlCursor& c, InsertBatch& b, size_t rows) {
    std::string text = ManyRowsText(b.text, rows);
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (text.empty() || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c.hdbc, &h))) return SQL_NULL_HSTMT;
    bool ok = SQL_SUCCEEDED(DbPrepare(h, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS));
    const size_t n = b.columns.size();
    for (size_t row = 0; ok && row < rows; ++row) {
        for (size_t k = 0; ok && k < n; ++k) {
            auto number = static_cast<SQLUSMALLINT>(row * n + k + 1);
            ok = SQL_SUCCEEDED(DbBindParameter(h, number, SQL_PARAM_INPUT, SQL_C_CHAR, b.types[k], b.sizes[k],
                                               b.digits[k], b.Slot(row, k),
                                               static_cast<SQLLEN>(b.columns[k]->precision + 1), &b.Indicator(row, k)));
        }
    }
    if (!ok) {
        SQLFreeStmt(h, SQL_DROP);
        return SQL_NULL_HSTMT;
    }
    return h;
}

// Puts the cursor back as it stood before queued row `index` was inserted.
void PutBack(CSqlCursor& c, InsertBatch& b, size_t index) {
    const QueuedRow& q = b.rows[index];
    c.recordsRead = q.recordsRead;
    c.currency = q.currency;
    c.currentRecord = q.currentRecord;
    c.positioned = q.positioned;
    c.rowReadFlag = q.rowReadFlag;
    c.newRecordPending = q.newRecordPending;
    if (c.workRecordBuffer) {
        if (index == 0) {
            if (b.workAtStart.size() == static_cast<size_t>(c.recordSize))
                std::memcpy(c.workRecordBuffer, b.workAtStart.data(), b.workAtStart.size());
        } else {
            c.rowFilePtr->ReadRecord(b.rows[index - 1].stored, c.workRecordBuffer);
        }
    }
    if (c.recordBuffer) {
        if (q.shownRow > 0) {
            c.rowFilePtr->ReadRecord(q.shownRow, c.recordBuffer);
        } else if (q.stored > 0) {
            c.rowFilePtr->ReadRecord(q.stored, c.recordBuffer);
        }
    }
}

// Sends the batch's rows one at a time through the kept prepared insert, as
// single inserts send them: 0, or the code of the first refused row (the
// cursor then stands before it).
int16_t SendRowByRow(CSqlCursor& c, InsertBatch& b) {
    CursorActionState& st = ActionState(c);
    SQLHSTMT h = c.changeStatement;
    if ((c.stateWord & kStateChangePrepared) && st.preparedText != b.text) {
        c.stateWord &= ~kStateChangePrepared;
        SQLFreeStmt(h, SQL_CLOSE);
        if (!Checked(c, SQLFreeStmt(h, SQL_RESET_PARAMS), h)) return kErrResetParams;
    }
    if (!(c.stateWord & kStateChangePrepared)) {
        if (!Checked(c, DbPrepare(h, reinterpret_cast<SQLCHAR*>(b.text.data()), SQL_NTS), h)) {
            PutBack(c, b, 0);
            return kErrPrepareChange;
        }
        ++st.prepares;
        st.preparedText = b.text;
        c.stateWord |= kStateChangePrepared;
    }
    const size_t n = b.columns.size();
    for (size_t row = 0; row < b.rows.size(); ++row) {
        SQLFreeStmt(h, SQL_CLOSE);
        for (size_t k = 0; k < n; ++k) {
            SQLRETURN rc = DbBindParameter(h, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, SQL_C_CHAR, b.types[k],
                                           b.sizes[k], b.digits[k], b.Slot(row, k),
                                           static_cast<SQLLEN>(b.columns[k]->precision + 1), &b.Indicator(row, k));
            if (!Checked(c, rc, h)) {
                PutBack(c, b, row);
                return kErrSetParam;
            }
        }
        SQLRETURN rc = SQLExecute(h);
        if (!SQL_SUCCEEDED(rc)) {
            Checked(c, rc, h);
            PutBack(c, b, row);
            return kErrExecuteChange;
        }
        SQLLEN count = 0;
        if (!Checked(c, SQLRowCount(h, &count), h)) {
            PutBack(c, b, row);
            return kErrRowCount;
        }
    }
    return 0;
}

int16_t Send(CSqlCursor& c, InsertBatch& b) {
    if (b.rows.empty()) return 0;
    const size_t rows = b.rows.size();
    SignalSend(&c, kSignalListData, c.hdbc, static_cast<int32_t>(reinterpret_cast<intptr_t>(c.hdbc)),
               KVSIG_STATEMENT_CLOSED);
    SQLHSTMT h = SQL_NULL_HSTMT;
    bool own = false;
    if (rows == b.capacity) {
        if (!b.full) b.full = PrepareManyRows(c, b, rows);
        h = b.full;
    } else if (rows > 1) {
        h = PrepareManyRows(c, b, rows);
        own = true;
    }
    bool sent = false;
    if (h) {
        sent = SQL_SUCCEEDED(SQLExecute(h));
        SQLFreeStmt(h, SQL_CLOSE);
        if (own) SQLFreeStmt(h, SQL_DROP);
    }
    int16_t status = 0;
    if (!sent) {
        // The diagnostics of the statement of many rows are not those of the
        // record: the rows go again one by one, and the refused one reports.
        status = SendRowByRow(c, b);
        if (status == 0 && rows > 1) {
            b.refusedByDriver = true;
            b.DropStatement();
        }
    }
    b.rows.clear();
    return status;
}

int16_t AtTransactionEnd(SQLHDBC hdbc, bool commit) {
    std::vector<CSqlCursor*> cursors = Waiting();
    int16_t first = 0;
    for (CSqlCursor* c : cursors) {
        if (c->hdbc != hdbc) continue;
        if (!commit) {
            EndInsertBatch(*c, false);
            continue;
        }
        if (int16_t rc = SendInsertBatch(*c); rc < 0 && first == 0) first = rc;
    }
    return first;
}

const bool hookInstalled = (DbSetTransactionHook(&AtTransactionEnd), true);

}  // namespace

bool InsertMayWait(CSqlCursor& c, const std::vector<CResultColumn*>& taking) {
    (void)hookInstalled;
    if (!(c.capabilities & kCapBatchInserts) || c.cursorKind != kCursorSelect) return false;
    if (c.runningAction != KVACT_INSERT && c.runningAction != KVACT_INSERT_RECORD &&
        c.runningAction != KVACT_INSERT_CURRENT) {
        return false;
    }
    if (c.accessMode & (kAccQueryEvents | kAccPreInsertEvent | kAccChangeAnyway)) return false;
    if (c.expressionColumnCount > 0 || taking.empty() || KeyToReadBack(c)) return false;
    CursorActionState& st = ActionState(c);
    if (st.batch && st.batch->refusedByDriver) return false;
    const auto& params = st.params;
    if (params.size() != taking.size()) return false;
    for (size_t k = 0; k < taking.size(); ++k) {
        const CResultColumn* r = taking[k];
        if (params[k].column != r || r->IsLong() || r->precision == 0 || r->precision > kWidestBatchedValue) {
            return false;
        }
        // A longer value goes alone, with the column size it needs.
        if (params[k].value.size() > r->precision || params[k].value.find('\0') != std::string::npos) return false;
    }
    return true;
}

int16_t QueueInsert(CSqlCursor& c, const std::vector<CResultColumn*>& taking) {
    CursorActionState& st = ActionState(c);
    if (st.batch && (st.batch->text != c.executed.c_str() || st.batch->columns != taking || st.batch->hdbc != c.hdbc)) {
        if (int16_t rc = SendInsertBatch(c); rc < 0) return rc;
        st.batch.reset();
    }
    if (!st.batch) {
        st.batch = NewBatch(c, taking);
        // Shown once, as a prepared insert shows it when it is prepared.
        if (c.owner) c.owner->ShowSqlStatement(c.executed.c_str());
    }
    InsertBatch& b = *st.batch;
    if (b.capacity < 2) return 0;
    if (b.rows.empty()) {
        if (c.workRecordBuffer) {
            b.workAtStart.assign(c.workRecordBuffer, c.workRecordBuffer + c.recordSize);
        } else {
            b.workAtStart.clear();
        }
        Forget(&c);
        Waiting().push_back(&c);
    }
    const size_t row = b.rows.size();
    for (size_t k = 0; k < taking.size(); ++k) {
        const ChangeParam& p = st.params[k];
        char* slot = b.Slot(row, k);
        std::memcpy(slot, p.value.data(), p.value.size());
        slot[p.value.size()] = '\0';
        b.Indicator(row, k) = p.null ? SQL_NULL_DATA : static_cast<SQLLEN>(p.value.size());
    }
    QueuedRow q;
    q.recordsRead = c.recordsRead;
    q.currency = c.currency;
    q.currentRecord = c.currentRecord;
    q.positioned = c.positioned;
    q.rowReadFlag = c.rowReadFlag;
    q.newRecordPending = c.newRecordPending;
    q.shownRow = c.recordBuffer ? LoadI32(c.recordBuffer + kHdrRecordNumber) : 0;
    b.rows.push_back(q);
    return 1;
}

int16_t QueuedInsertStored(CSqlCursor& c, int32_t row) {
    CursorActionState& st = ActionState(c);
    if (!st.batch || st.batch->rows.empty()) return 0;
    st.batch->rows.back().stored = row;
    if (st.batch->rows.size() < st.batch->capacity) return 0;
    return SendInsertBatch(c);
}

int16_t SendInsertBatch(CSqlCursor& c) {
    CursorActionState& st = ActionState(c);
    if (!st.batch || st.batch->rows.empty()) return 0;
    std::shared_ptr<InsertBatch> keep = st.batch;
    Forget(&c);
    return Send(c, *keep);
}

int16_t TakeBatchRefusal(CSqlCursor& c) {
    CursorActionState& st = ActionState(c);
    int16_t rc = st.batchRefusal;
    st.batchRefusal = 0;
    return rc;
}

void EndInsertBatch(CSqlCursor& c, bool send) {
    Forget(&c);
    CursorActionState& st = ActionState(c);
    if (!st.batch) return;
    if (send && c.hdbc == st.batch->hdbc) {
        if (int16_t rc = Send(c, *st.batch); rc < 0) st.batchRefusal = rc;
    }
    st.batch.reset();
}

void SendInsertBatchesOf(SQLHDBC hdbc, const void* except) {
    if (Waiting().empty()) return;
    std::vector<CSqlCursor*> cursors = Waiting();
    for (CSqlCursor* c : cursors) {
        if (static_cast<const void*>(c) == except || c->hdbc != hdbc) continue;
        if (int16_t rc = SendInsertBatch(*c); rc < 0) ActionState(*c).batchRefusal = rc;
    }
}
