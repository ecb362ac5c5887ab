// Moving rows: from ODBC into the record buffer and on into the row files,
// back out of the row files when another record is wanted, again from the
// database by key when a row must be reread, and between the record buffer,
// the bound controls and the host program's variables.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "application.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "db_global.h"
#include "expr_column.h"
#include "kvcommon/farstr.h"
#include "kvutl/dates.h"
#include "kvutl/impexp.h"
#include "signals.h"

namespace {

CResultColumn* Result(CColumn* c) { return c ? c->AsResult() : nullptr; }

bool IsDateColumn(const CColumn* c) {
    return c->sqlType == SQL_DATE || c->sqlType == SQL_TIME || c->sqlType == SQL_TIMESTAMP;
}

// A date given in ISO form: what a copy to the host gives in a display format
// of its own may also come back as the program wrote it itself.
bool StartsWithIsoDate(const std::string& text) {
    if (text.size() < 10 || (text.size() > 10 && text[10] != ' ')) return false;
    for (int i = 0; i < 10; ++i) {
        bool ok = (i == 4 || i == 7) ? text[i] == '-' : (text[i] >= '0' && text[i] <= '9');
        if (!ok) return false;
    }
    return true;
}

// A date, time or timestamp given by a program or a control in the display
// format in which they were given it, taken back into the stored ISO form.
// `held` is the record's own value when the record is being updated.
int16_t HostDateToIso(CColumn* c, std::string* value, const std::string& held) {
    if (value->empty() || (c->sqlType != SQL_TIME && StartsWithIsoDate(*value))) return 0;
    // Given back as it was shown: the date held stays whole, even where the
    // display format keeps only two digits of the year.
    if (!held.empty()) {
        std::string shown;
        const char* was = ShownByControl(c, held.c_str(), &shown);
        if (was && *value == was) {
            *value = held;
            return 0;
        }
    }
    std::vector<char> text(
        std::max<size_t>(value->size(), static_cast<size_t>(std::max<int32_t>(c->bufferSize, kDtMaxFormatted))) + 1);
    StrCopyN(text.data(), value->c_str(), static_cast<int32_t>(text.size()));
    if (int16_t rc = c->ToDisplayFormat(kDateDisplayToIso, text.data(), 0); rc != 0) return rc;
    *value = text.data();
    return 0;
}

// A long value read as bytes for the picture column it is shown in.
bool IsPictureValue(CResultColumn* r) {
    return r && r->IsLong() && r->bindingType == SQL_C_BINARY && dynamic_cast<CPictureColumn*>(r->ports[kPortOut]);
}
// Whether a row can be read again by its key (RereadByKey).
bool CanReread(const CSqlCursor& c) {
    return c.cursorKind == kCursorSelect && c.tableCount == 1 && c.primaryKeyCount > 0;
}

// Result-set numbers for the columns behind the computed ones while reading.
class ResultNumbering {
public:
    explicit ResultNumbering(CSqlCursor& c) : c_(c) { c_.ResultNumbers(true); }
    ~ResultNumbering() { c_.ResultNumbers(false); }
    ResultNumbering(const ResultNumbering&) = delete;
    ResultNumbering& operator=(const ResultNumbering&) = delete;

private:
    CSqlCursor& c_;
};

}  // namespace

const char* ShownByControl(CColumn* c, const char* v, std::string* shown) {
    if (!v || !*v || !IsDateColumn(c)) return v;
    std::vector<char> text(
        std::max<size_t>(std::strlen(v), static_cast<size_t>(std::max<int32_t>(c->bufferSize, kDtMaxFormatted))) + 1);
    StrCopyN(text.data(), v, static_cast<int32_t>(text.size()));
    if (c->ToDisplayFormat(kDateIsoToDisplay, text.data(), 0) != 0) return v;
    *shown = text.data();
    return shown->c_str();
}

void CSqlCursor::ClearRecord(uint8_t* record) {
    if (!record) return;
    std::memset(record, 0, kRecordHeaderSize);
    for (CColumn* c : columns) {
        int32_t area = c->valueOffset - kColumnAreaSize;
        if (area >= kRecordHeaderSize && c->valueOffset <= recordSize) std::memset(record + area, 0, kColumnAreaSize);
    }
}

int16_t CSqlCursor::Fetch(const char* actionText, int32_t* outRecord, int32_t record, int16_t mode) {
    if (outRecord) *outRecord = -1;
    if (actionText && *actionText) return kErrFetchText;
    if (mode < kFetchNext || mode > kFetchCurrent || mode == 6) return kErrFetchMode;
    bool grouped = (optionFlags & kOptGroups) != 0 && recordBuffer && workRecordBuffer;
    int16_t status = grouped ? FetchGrouped(record, mode) : FetchAbsolute(record, mode);
    if (status < 0) {
        positioned = 0;
        return status;
    }
    currency = currentRecord;
    positioned = 1;
    newRecordPending = 0;
    if (recordBuffer && workRecordBuffer) std::memcpy(workRecordBuffer, recordBuffer, recordSize);
    if (outRecord) *outRecord = currentRecord;
    Trace("Fetch", 8, currentRecord);
    if (preOpenResult == 3) FireFetchEvent(*this, kFetchEventShown);
    bool silent = (optionFlags & kOptSilentPass) != 0;
    if (grouped && !silent && (optionFlags & (kOptGroupStart | kOptGroupEnd))) RestoreAggregates();
    int16_t rc = Refetch(0);
    if (rc < 0 && rc != kErrTruncatedShown) return rc;
    if (grouped && (optionFlags & kOptGroupStart)) {
        Trace("FirstRecInGrp", 5, currentRecord);
        FireBeforeGroupEvents();
    }
    if (preOpenResult != 3) FireFetchEvent(*this, kFetchEventShown);
    if (!silent) {
        if (!(stateWord & kStateTriggers)) SignalSend(this, kSignalListData, nullptr, currentRecord, KVSIG_FETCHED);
        AfterFetch();
    }
    if (grouped && (optionFlags & kOptGroupEnd)) {
        Trace("LastRecInGrp", 5, currentRecord);
        FireAfterGroupEvents();
        SaveAggregates();
        if (!silent) RestoreAggregates();
    }
    return status;
}

int16_t CSqlCursor::FetchAbsolute(int32_t n, int16_t mode) {
    if (!IsOpen()) return kErrFetchClosed;
    bool allFetched = (stateWord & kStateAllFetched) != 0;
    if (!(accessMode & kAccBrowse)) {
        if ((mode == kFetchCurrent || (mode == kFetchAbsolute && n == currentRecord)) && recordsRead > 0 &&
            currentRecord > 0) {
            return 0;
        }
        bool forward = mode == kFetchNext || (mode == kFetchAbsolute && n > recordsRead) ||
                       (mode == kFetchLast && !allFetched) || (mode == kFetchFirst && recordsRead == 0);
        if (!forward) return kErrNonBrowse;
    }
    switch (mode) {
    case kFetchNext:
        n = positioned ? currency + 1 : currency;
        break;
    case kFetchFirst:
        n = 1;
        break;
    case kFetchPrevious:
        n = currency - 1;
        break;
    case kFetchRelative:
        n = currency + n;
        break;
    case kFetchCurrent:
        if (!positioned || currency <= 0) return kErrFetchCurrent;
        n = currency;
        break;
    case kFetchLast:
        if (allFetched) {
            n = recordsRead;
            break;
        }
        for (;;) {
            int16_t rc = FetchNextFromSource();
            if (rc == kEndOfData) break;
            if (rc < 0) return rc;
        }
        if (recordsRead == 0) return kEndOfData;
        if (!(accessMode & kAccBrowse)) {
            // Without the row file the last row read is still in the buffer.
            currentRecord = recordsRead;
            rowReadFlag = 1;
            return 0;
        }
        n = recordsRead;
        break;
    default:
        break;
    }
    Trace("Fetch ABS record", 8, n);
    rowReadFlag = 0;
    int32_t physical = 0;
    if (runningAction != KVACT_READ_PHYSICAL) {
        if (n <= 0 || ((stateWord & kStateAllFetched) && n > recordsRead)) return kEndOfData;
        while (recordsRead < n) {
            if (int16_t rc = FetchNextFromSource(); rc < 0) return rc;
            if (recordsRead == n) {
                currentRecord = n;
                rowReadFlag = 1;
                return 0;
            }
        }
        physical = rowFilePtr->MapRecordNumber(n);
    } else {
        physical = n;
    }
    if (int16_t rc = rowFilePtr->ReadRecord(physical, recordBuffer); rc < 0) return rc;
    std::memcpy(positionBlock, rowFilePtr->entry, kIndexEntrySize);
    physicalNumber = physical;
    for (CColumn* c : columns) {
        if (c->columnFlags & kColComputed) continue;
        c->columnFlags &= ~(kColChanged | kColTruncated);
        uint32_t status = LoadU32(recordBuffer + c->valueOffset - kColumnAreaSize);
        if (CResultColumn* r = Result(c)) r->lengthIndicator = (status & kValueNull) ? SQL_NULL_DATA : 0;
        if (status & kValueTruncated) c->columnFlags |= kColTruncated;
    }
    currentRecord = runningAction == KVACT_READ_PHYSICAL ? rowFilePtr->UnmapRecordNumber(physical) : n;
    rowReadFlag = 1;
    return 0;
}

SQLRETURN CSqlCursor::FetchRaw(SQLHSTMT hstmt) {
    if (cursorKind == kCursorImport) {
        int16_t percent = 0;
        // Only the library's -1 is the end of the file; any other answer is a
        // record it could not read, which must not pass for the end.
        if (int16_t rc = CIMP_FETCH(impExpHandle, &percent); rc != 0) return rc == -1 ? SQL_NO_DATA : SQL_ERROR;
        for (CColumn* c : columns) {
            auto* r = Result(c);
            if (!r || !c->valuePointer) continue;
            uint16_t length = 0;
            int16_t nullFlag = 0;
            auto room = static_cast<uint16_t>(c->bufferSize - 1);
            auto number = static_cast<uint16_t>(c->columnNumber);
            if (CIMP_GETDATA(impExpHandle, number, c->valuePointer, room, &length, 0, &nullFlag) != 0) {
                TextBufSet(&App().currentObject, (std::string("Failed for Column ") + c->name).c_str());
                return SQL_ERROR;
            }
            if (length > room) length = room;
            // A value that fills the buffer may go on: one byte more tells.
            bool cut = false;
            if (length == room && !nullFlag) {
                char extra = 0;
                uint16_t more = 0;
                int16_t moreNull = 0;
                cut = CIMP_GETDATA(impExpHandle, number, &extra, 1, &more, 0, &moreNull) == 0 && more > 0;
            }
            c->valuePointer[length] = '\0';
            if (nullFlag) length = 0;
            // As ODBC reports a cut value: an indicator beyond the buffer.
            r->lengthIndicator = length ? (cut ? length + 1 : length) : SQL_NULL_DATA;
        }
        return SQL_SUCCESS;
    }
    if (cursorKind == kCursorExport || cursorKind == kCursorMemory) return SQL_NO_DATA;
    if (fetchBlock) return FetchFromBlock(hstmt);
    if (!fetchBlockTried && recordsRead >= kFetchBlockAfterRows && StartFetchBlock(hstmt)) return FetchFromBlock(hstmt);
    return DbFetch(hstmt);
}

bool CSqlCursor::StartFetchBlock(SQLHSTMT hstmt) {
    fetchBlockTried = true;
    if (cursorKind != kCursorSelect || !hstmt) return false;
    // Every column must be a bound text: a long value is read piece by piece
    // from the row the statement is on, which a block cursor has moved past.
    auto block = std::make_unique<FetchBlock>();
    size_t width = 0;
    for (CColumn* c : columns) {
        if (c->columnFlags & kColComputed) continue;
        CResultColumn* r = Result(c);
        if (!r) continue;
        if (r->IsLong() || !r->valuePointer || r->bufferSize == 0 || r->bindingType != SQL_C_CHAR) return false;
        width += r->bufferSize + sizeof(SQLLEN);
        block->columns.push_back(FetchBlock::Column{r, {}, {}});
    }
    if (block->columns.empty()) return false;
    SQLULEN rows = std::min<SQLULEN>(kFetchBlockRows, kFetchBlockBytes / width);
    if (rows < kFetchBlockMinRows) return false;
    auto attr = [hstmt](SQLINTEGER which, SQLULEN value) {
        return SQL_SUCCEEDED(SQLSetStmtAttr(hstmt, which, reinterpret_cast<SQLPOINTER>(value), 0));
    };
    if (!attr(SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN) || !attr(SQL_ATTR_ROW_ARRAY_SIZE, rows)) {
        attr(SQL_ATTR_ROW_ARRAY_SIZE, 1);
        return false;
    }
    // A driver may take fewer rows than asked (and say so).
    SQLULEN taken = 0;
    if (!SQL_SUCCEEDED(SQLGetStmtAttr(hstmt, SQL_ATTR_ROW_ARRAY_SIZE, &taken, 0, nullptr)) ||
        taken < kFetchBlockMinRows || taken > rows) {
        attr(SQL_ATTR_ROW_ARRAY_SIZE, 1);
        return false;
    }
    block->status.assign(taken, SQL_ROW_NOROW);
    bool bound = attr(SQL_ATTR_ROW_STATUS_PTR, reinterpret_cast<SQLULEN>(block->status.data())) &&
                 attr(SQL_ATTR_ROWS_FETCHED_PTR, reinterpret_cast<SQLULEN>(&block->fetched));
    {
        ResultNumbering numbering(*this);
        for (FetchBlock::Column& b : block->columns) {
            if (!bound) break;
            CResultColumn* r = b.column;
            b.values.assign(taken * r->bufferSize, '\0');
            b.lengths.assign(taken, SQL_NULL_DATA);
            bound = SQL_SUCCEEDED(SQLBindCol(hstmt, static_cast<SQLUSMALLINT>(r->columnNumber), SQL_C_CHAR,
                                             b.values.data(), r->bufferSize, b.lengths.data()));
        }
    }
    if (!bound) {
        // Back to one row into the columns' own buffers.
        fetchBlock = std::move(block);
        DropFetchBlock(hstmt);
        fetchBlockTried = true;
        ResultNumbering numbering(*this);
        for (CColumn* c : columns) {
            CResultColumn* r = (c->columnFlags & kColComputed) ? nullptr : Result(c);
            if (r) r->Bind(hstmt);
        }
        return false;
    }
    fetchBlock = std::move(block);
    return true;
}

namespace {

// Whether a block call that failed says which row failed and brought the rows
// before it whole: those rows are then handed out before the failure.
bool RowsBeforeFailure(const FetchBlock& b) {
    if (b.fetched == 0 || b.fetched >= b.status.size() || b.status[b.fetched] != SQL_ROW_ERROR) return false;
    for (SQLULEN i = 0; i < b.fetched; ++i) {
        if (b.status[i] != SQL_ROW_SUCCESS && b.status[i] != SQL_ROW_SUCCESS_WITH_INFO) return false;
    }
    return true;
}

}  // namespace

SQLRETURN CSqlCursor::FetchFromBlock(SQLHSTMT hstmt) {
    FetchBlock& b = *fetchBlock;
    while (b.next >= b.fetched) {
        // The failure of a row the driver stopped at comes after the rows
        // before it, as it would one row at a time; its diagnostics wait on
        // the statement, which nothing else is called on meanwhile.
        if (b.failed) return SQL_ERROR;
        b.fetched = 0;
        b.next = 0;
        ++DbCalls().fetch;
        SQLRETURN rc = SQLFetchScroll(hstmt, SQL_FETCH_NEXT, 0);
        if (rc == SQL_ERROR && RowsBeforeFailure(b)) {
            b.failed = true;
            continue;
        }
        // The end and a failure are the caller's, as from a fetch of one row;
        // a warning is let go, as it is for one row.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return rc;
        if (b.fetched == 0) return SQL_NO_DATA;
        if (b.fetched > b.status.size()) b.fetched = b.status.size();
    }
    SQLULEN i = b.next++;
    SQLUSMALLINT status = b.status[i];
    if (status == SQL_ROW_ERROR) {
        // The rows before it were handed out; the failure is this row's, and
        // nothing after it in the block is.
        b.fetched = b.next;
        return SQL_ERROR;
    }
    if (status == SQL_ROW_NOROW) return FetchFromBlock(hstmt);
    for (FetchBlock::Column& c : b.columns) {
        CResultColumn* r = c.column;
        SQLLEN length = c.lengths[i];
        r->lengthIndicator = length;
        if (length == SQL_NULL_DATA) continue;
        // What the driver put there: the whole value, or as much as the
        // buffer holds (the length then tells the whole one).
        size_t n = length >= 0 && length < r->bufferSize ? static_cast<size_t>(length) : r->bufferSize - 1u;
        std::memcpy(r->valuePointer, c.values.data() + i * r->bufferSize, n);
        r->valuePointer[n] = '\0';
    }
    return SQL_SUCCESS;
}

void CSqlCursor::DropFetchBlock(SQLHSTMT open) {
    fetchBlockTried = false;
    if (!fetchBlock) return;
    fetchBlock.reset();
    if (!open) return;
    SQLSetStmtAttr(open, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(open, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(open, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(1)), 0);
}

int16_t CSqlCursor::FetchNextFromSource() {
    if (!IsOpen()) return kErrFetchNextClosed;
    if (stateWord & kStateFetchFailed) return kErrFetchAfterFailure;
    if (stateWord & kStateAllFetched) return kEndOfData;
    physicalNumber = 0;
    SQLRETURN raw = FetchRaw(mainStatement);
    int16_t rc;
    if (cursorKind == kCursorImport || cursorKind == kCursorExport || cursorKind == kCursorMemory) {
        rc = raw == SQL_NO_DATA ? kEndOfData : raw == SQL_SUCCESS ? 0 : kErrFetchFailed;
    } else {
        rc = DbCheckResult(App(), raw, hdbc, mainStatement);
    }
    if (rc == kEndOfData) {
        stateWord |= kStateAllFetched;
        // Every row is in the row files: complete on disk now, unless they
        // all still fit in memory (then no file was made).
        if (rowFilePtr->dataFile >= 0) {
            if (int16_t e = rowFilePtr->FlushFilesOnDisk(); e < 0) return e;
        }
        Trace("Last record fetched", 6, recordsRead);
        SignalSend(this, kSignalListData, nullptr, recordsRead, KVSIG_LAST_RECORD);
        ShowFetchStatus(kEndOfData, recordsRead);
        if (cursorKind != kCursorProcedureCall && mainStatement) {
            stateWord &= ~kStatePrepared;
            SQLFreeStmt(mainStatement, SQL_CLOSE);
            SQLFreeStmt(mainStatement, SQL_UNBIND);
            DropFetchBlock(mainStatement);
        }
        ++generation;
        return kEndOfData;
    }
    if (rc < 0) {
        stateWord |= kStateFetchFailed | kStateAllFetched;
        // A damaged file is no database error: the box names the file's side.
        return cursorKind == kCursorImport ? kErrImportRead : kErrFetchFailed;
    }
    ClearRecord(recordBuffer);
    int32_t physical = rowFilePtr->dataFile >= 0 ? rowFilePtr->rowCount + 1 : recordsRead + 1;
    StoreI32(recordBuffer + kHdrRecordNumber, physical);
    StoreU16(recordBuffer + kHdrColumnCount, static_cast<uint16_t>(columns.size()));
    uint16_t rowFlags = 0;
    bool truncated = false;
    {
        ResultNumbering numbering(*this);
        for (CColumn* c : columns) {
            if (c->columnFlags & kColComputed) continue;
            c->columnFlags &= ~(kColChanged | kColTruncated);
            auto* r = Result(c);
            if (!r) continue;
            if (cursorKind != kCursorImport)
                r->GetData(0, mainStatement, 0);
            else if (r->lengthIndicator == SQL_NULL_DATA)
                *r->StatusWord() |= kValueNull;
            else if (r->lengthIndicator > r->bufferSize - 1)
                *r->StatusWord() |= kValueTruncated;
            // The row files keep no length for a binary value, so a picture
            // is always read again, whole, to be shown.
            if (IsPictureValue(r) && !(*r->StatusWord() & kValueNull) && CanReread(*this)) {
                *r->StatusWord() |= kValueTruncated;
            }
            if (*r->StatusWord() & kValueTruncated) {
                truncated = true;
                c->columnFlags |= kColTruncated;
            }
            if (!(*r->StatusWord() & kValueNull)) {
                if (int16_t e = c->ToDisplayFormat(kDateDriverToIso, c->valuePointer, 0); e < 0) return e;
            }
        }
    }
    if (truncated) rowFlags |= kRowFlagReread;
    ++generation;
    if (expressionColumnCount > 0) {
        if (int16_t e = EvalExprCols(*this, recordsRead + 1, kEvalNewRow); e < 0) return e;
    }
    FireFetchEvent(*this, kFetchEventRead);
    if (accessMode & kAccRefetch) rowFlags |= kRowFlagReread;
    StoreU16(recordBuffer + kHdrRowFlags, rowFlags);
    StoreU32(recordBuffer + kHdrGroupState, (optionFlags & ~0x06u) | (groupBreakWord << 16));
    StoreU16(recordBuffer + kHdrGroupKnown, 0x40);
    if (rowFilePtr->dataFile >= 0) {
        if (int16_t e = rowFilePtr->WriteRecord(physical, recordBuffer); e < 0) return e;
        std::memcpy(positionBlock, rowFilePtr->entry, kIndexEntrySize);
    }
    // Only the stored copy of a row in refetch mode carries the reread mark:
    // the row just read is current already.
    if (!truncated) StoreU16(recordBuffer + kHdrRowFlags, static_cast<uint16_t>(rowFlags & ~kRowFlagReread));
    ++recordsRead;
    ShowFetchStatus(0, recordsRead);
    return 0;
}

int16_t CSqlCursor::BringRecord(int32_t record, int16_t flags) {
    if (int16_t rc = FetchAbsolute(record, kFetchAbsolute); rc < 0) return rc;
    Trace("Bring record", 8, record);
    return Refetch(flags);
}

int16_t CSqlCursor::Refetch(int16_t flags) {
    if (optionFlags & kOptSilentPass) return 0;
    uint16_t rowFlags = recordBuffer ? LoadU16(recordBuffer + kHdrRowFlags) : 0;
    if (!(rowFlags & kRowFlagReread) || kindCode != 0 ||
        ((flags & kRefetchOnlyInRefetchMode) && !(accessMode & kAccRefetch))) {
        if (!(flags & kRefetchNoShow)) {
            if (stateWord & kStateHostBound)
                CopyToHost();
            else
                ShowRecord(kShowCurrent);
        }
        return 0;
    }
    if (oneActiveStatement) RunCursor();
    int16_t number = 0;
    std::vector<uint32_t> saved;
    for (CColumn* c : columns) {
        saved.push_back(c->columnFlags);
        if (c->columnFlags & kColKey) {
            if (CResultColumn* r = Result(c)) r->parameterNumber = ++number;
        }
    }
    keyParameterCount = number;
    int16_t rc = RereadByKey(flags);
    Trace("Refetch", 6, currentRecord);
    for (size_t i = 0; i < columns.size(); ++i) {
        columns[i]->columnFlags = (saved[i] & ~kColTruncated) | (columns[i]->columnFlags & kColTruncated);
        if (CResultColumn* r = Result(columns[i])) r->parameterNumber = 0;
    }
    if (rc == kErrRowDeleted) {
        // The row is gone from the database: show what was stored and say so.
        if (!(flags & kRefetchNoShow)) ShowRecord(kShowCurrent);
        return rc;
    }
    if (rc <= -12900 && rc >= -12999 && !(flags & kRefetchNoShow)) {
        if (stateWord & kStateHostBound)
            CopyToHost();
        else
            ShowRecord(kShowCurrent);
        rc = kErrTruncatedShown;
    }
    if (deferredError < 0) {
        rc = deferredError;
        deferredError = 0;
    }
    return rc;
}

int16_t CSqlCursor::RereadByKey(int16_t flags) {
    if (cursorKind != kCursorSelect || tableCount != 1 || primaryKeyCount == 0) return kErrCannotRefetch;
    uint16_t rowFlags = LoadU16(recordBuffer + kHdrRowFlags);
    if ((rowFlags & kRowFlagFrozen) && !(accessMode & kAccChangeAnyway)) return kErrProtectedRow;
    if (!refetchStatement && !SQL_SUCCEEDED(SQLAllocStmt(hdbc, &refetchStatement))) {
        refetchStatement = SQL_NULL_HSTMT;
        return kErrAllocStmt;
    }
    // The key values are the stored row's; the split below rebuilds the
    // executed statement, so keep the one the cursor is running.
    TextBuf running;
    TextBufSet(&running, executed.c_str());
    uint32_t savedState = stateWord;
    int32_t savedWhere = whereStart;
    TextBuf stop;
    SplitStatement(&stop);
    TextBuf keyText;
    bool first = true;
    // With parameters the key values travel bound to markers, as text.
    bool withParameters = (capabilities & kCapParameters) != 0;
    std::vector<CResultColumn*> keyColumns;
    std::vector<std::string> keyValues;
    for (CColumn* c : columns) {
        auto* r = Result(c);
        if (!r || !(c->columnFlags & kColKey)) continue;
        if (!first) TextBufAppend(&keyText, " AND ");
        first = false;
        if (withParameters) {
            if (r->tableName.length) {
                AppendQuotedName(&keyText, r->tableName.c_str());
                TextBufAppend(&keyText, ".");
            }
            AppendQuotedName(&keyText, r->baseColumnName.length ? r->baseColumnName.c_str() : r->name);
            TextBufAppend(&keyText, "  = ? ");
            keyColumns.push_back(r);
            keyValues.push_back(r->valuePointer ? r->valuePointer : "");
        } else {
            r->AppendColumnTerm(&keyText, "=");
        }
    }
    JoinCondition(keyText.c_str(), false);
    TextBuf sql;
    TextBufSet(&sql, executed.c_str());
    TextBufSet(&executed, running.c_str());
    stateWord = (stateWord & ~(kStateHasWhere | kStateHasOrderBy | kStateHasGroupBy)) |
                (savedState & (kStateHasWhere | kStateHasOrderBy | kStateHasGroupBy));
    whereStart = savedWhere;
    SignalSend(this, kSignalListData, hdbc, static_cast<int32_t>(reinterpret_cast<uintptr_t>(hdbc)),
               KVSIG_STATEMENT_CLOSED);
    physicalNumber = 0;
    Trace("Refetch Stmt", 8, 0, sql.c_str());
    // The statement is freed after each reread (see RenewStatement): closed
    // on its one row it would keep a lazy driver's lock.
    auto done = [this](int16_t result) {
        SQLFreeStmt(refetchStatement, SQL_DROP);
        refetchStatement = SQL_NULL_HSTMT;
        return result;
    };
    std::vector<SQLLEN> keyLengths(keyValues.size());
    if (withParameters) {
        if (DbCheckResult(App(), DbPrepare(refetchStatement, reinterpret_cast<SQLCHAR*>(sql.text), SQL_NTS), hdbc,
                          refetchStatement) < 0) {
            return done(kErrReread);
        }
        for (size_t i = 0; i < keyColumns.size(); ++i) {
            CResultColumn* r = keyColumns[i];
            keyLengths[i] = static_cast<SQLLEN>(keyValues[i].size());
            SQLULEN size = std::max<SQLULEN>({static_cast<SQLULEN>(keyValues[i].size()), r->precision, 1});
            SQLSMALLINT digits = (r->sqlType == SQL_DATE || r->sqlType == SQL_TIME) ? 0 : r->scale;
            SQLRETURN bound =
                DbBindParameter(refetchStatement, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                                r->sqlType, size, digits, keyValues[i].data(), keyLengths[i], &keyLengths[i]);
            if (DbCheckResult(App(), bound, hdbc, refetchStatement) < 0) return done(kErrReread);
        }
    }
    SendInsertBatchesOf(hdbc, nullptr);
    SQLRETURN executed = withParameters ? SQLExecute(refetchStatement)
                                        : DbExecDirect(refetchStatement, reinterpret_cast<SQLCHAR*>(sql.text), SQL_NTS);
    if (DbCheckResult(App(), executed, hdbc, refetchStatement) < 0) return done(kErrReread);
    int16_t rc = DbCheckResult(App(), DbFetch(refetchStatement), hdbc, refetchStatement);
    if (rc < 0) {
        // No row: it was deleted behind the cursor's back.
        return done(rc == kEndOfData ? kErrRowDeleted : kErrReread);
    }
    FireFetchEvent(*this, kFetchEventReread);
    return done(TransferRow(refetchStatement, flags));
}

// Moves the row the statement is on into the columns, and (unless `flags` say
// not to show it) into the bound controls, long values piece by piece.
int16_t CSqlCursor::TransferRow(SQLHSTMT hstmt, int16_t flags) {
    bool show = !(flags & kRefetchNoShow) && !(stateWord & kStateHostBound);
    ResultNumbering numbering(*this);
    for (CColumn* c : columns) {
        auto* r = Result(c);
        if (!r || (c->columnFlags & kColComputed)) continue;
        c->columnFlags &= ~kColTruncated;
        char* piece = r->GetData(0, hstmt, 1);
        bool isNull = (*r->StatusWord() & kValueNull) != 0;
        r->lengthIndicator = isNull ? SQL_NULL_DATA : 0;
        if (!isNull && piece) c->ToDisplayFormat(kDateDriverToIso, c->valuePointer, 0);
        CColumn* partner = c->ports[kPortOut];
        auto* picture = IsPictureValue(r) ? dynamic_cast<CPictureColumn*>(partner) : nullptr;
        if (show && picture) {
            // Binary pieces carry their length; their bytes may hold zeros.
            int16_t put = picture->SetPictureValue(piece && !isNull ? piece : "", 0, isNull ? 0 : r->pieceLength);
            while (put == 0 && (piece = r->GetData(1, hstmt, 1)) != nullptr) {
                put = picture->SetPictureValue(piece, 1, r->pieceLength);
            }
            if (picture->columnOwner && picture->columnOwner->GetPortRowMode(picture->columnNumber) != kRowModeList) {
                picture->columnOwner->ShowColumn(picture);
            }
        } else if (show && partner) {
            bool single =
                partner->columnOwner && partner->columnOwner->GetPortRowMode(partner->columnNumber) != kRowModeList;
            std::string shown;
            const char* value = piece && !isNull ? piece : "";
            partner->SetValue(single && !r->IsLong() ? ShownByControl(c, value, &shown) : value, 0);
            if (r->IsLong()) {
                while ((piece = r->GetData(1, hstmt, 1)) != nullptr) partner->SetValue(piece, 1);
            }
            if (single) partner->columnOwner->ShowColumn(partner);
        } else if (r->IsLong() && (*r->StatusWord() & kValueTruncated)) {
            // The whole value into the column's long text.
            TextBufSet(&r->longValue, piece ? piece : "");
            while ((piece = r->GetData(1, hstmt, 1)) != nullptr) TextBufAppend(&r->longValue, piece);
        }
    }
    if (show) SignalSend(this, kSignalListData, nullptr, currentRecord, KVSIG_RESET_OR_SHOWN);
    if (stateWord & kStateHostBound) CopyToHost();
    return 0;
}

// Reading to the end passes every further row through the record buffer and
// then brings the current row back from the row file, which alone would drop
// the edits made to it since it was read (set-value actions, values the host
// wrote): the buffer, the columns' own value buffers and their changed flags
// are put back afterwards, so a change that reads to the end first acts on
// the record as it was left.
int16_t CSqlCursor::RunCursor() {
    if (!IsOpen() || !(accessMode & kAccBrowse) || (stateWord & kStateAllFetched)) return 0;
    int32_t remembered = currentRecord;
    std::vector<uint8_t> record;
    struct Kept {
        CColumn* column;
        uint32_t flags;
        std::vector<char> own;
    };
    std::vector<Kept> kept;
    if (remembered > 0 && recordBuffer) {
        record.assign(recordBuffer, recordBuffer + recordSize);
        const char* begin = reinterpret_cast<const char*>(recordBuffer);
        for (CColumn* col : columns) {
            Kept k{col, col->columnFlags, {}};
            const char* v = col->valuePointer;
            bool inRecord = v && v >= begin && v < begin + recordSize;
            if (v && !inRecord && col->bufferSize > 0) k.own.assign(v, v + col->bufferSize);
            kept.push_back(std::move(k));
        }
    }
    for (;;) {
        int16_t rc = FetchNextFromSource();
        if (rc == kEndOfData) break;
        if (rc < 0) return rc;
    }
    Trace("Run cursor", 6);
    if (remembered <= 0) return 0;
    int16_t rc = BringRecord(remembered, kRefetchNoShow);
    if (rc < 0 || record.empty()) return rc;
    std::memcpy(recordBuffer, record.data(), record.size());
    for (Kept& k : kept) {
        k.column->columnFlags = k.flags;
        if (!k.own.empty() && k.column->valuePointer) std::memcpy(k.column->valuePointer, k.own.data(), k.own.size());
    }
    return rc;
}

int16_t CSqlCursor::ShowRecord(int16_t mode) {
    if ((mode == kShowClear || mode == kShowDefaults) && (optionFlags & kOptSilentPass)) return 0;
    if (mode == kShowClear || mode == kShowDefaults) {
        ClearRecord(recordBuffer);
        for (CColumn* c : columns) {
            if (c->valuePointer) c->valuePointer[0] = '\0';
        }
    }
    if (mode == kShowClear && ListBound()) {
        SignalSend(this, kSignalListData, nullptr, 0, KVSIG_RESET_OR_SHOWN);
    }
    int16_t result = 0;
    for (CColumn* c : columns) {
        CColumn* partner = c->ports[kPortOut];
        if (mode == kShowClear && partner && partner->columnOwner == listPartner && ListBound()) continue;
        if (!partner) {
            if (mode == kShowDefaults) {
                if (CResultColumn* r = Result(c)) r->SetDefaultValue();
            }
            continue;
        }
        if (mode == kShowClear) {
            c->SetValue("", 0);
        } else if (mode == kShowDefaults) {
            if (CResultColumn* r = Result(c)) r->SetDefaultValue();
        }
        const char* v = c->GetValue(false);
        CRecordObject* po = partner->columnOwner;
        bool single = po && po->GetPortRowMode(partner->columnNumber) != kRowModeList;
        // A list formats its own cells.
        std::string shown;
        if (single && mode == kShowCurrent) v = ShownByControl(c, v, &shown);
        int16_t rc = partner->SetValue(v ? v : "", 0);
        if (rc < 0 && rc != kEndOfData) {
            result = rc;
            break;
        }
        if (CResultColumn* r = Result(c); r && r->IsLong() && r->longValue.length > 0 && mode == kShowCurrent) {
            partner->SetValue(r->longValue.c_str(), 0);
        }
        if (single) result = po->ShowColumn(partner);
    }
    SignalSend(this, kSignalListData, nullptr, currentRecord, KVSIG_RESET_OR_SHOWN);
    return result;
}

int16_t CSqlCursor::ReadBoundValues(int16_t mode) {
    if (mode == 34 || mode == 35) return 0;
    if (stateWord & kStateHostBound) {
        int16_t rc = ReadHostValues();
        if (runningAction != KVACT_UPDATE && runningAction != KVACT_INSERT) return rc;
    }
    physicalNumber = 0;
    keyParameterCount = 0;
    SignalSend(this, kSignalListData, nullptr, recordsRead, KVSIG_READING_BOUND);
    const bool updating = !newRecordPending && mode == kReadUpdate;
    for (CColumn* c : columns) {
        CColumn* source = mode == kReadQuery ? c->ports[kPortOut] : c->ports[kPortIn];
        if (newRecordPending && !source && c->defaultValue.length) continue;
        // The date the record holds, for an update that leaves it as shown.
        std::string held;
        if (updating && source && IsDateColumn(c)) {
            const char* now = c->GetValue(false);
            held = now ? now : "";
        }
        c->columnFlags &= ~kColChanged;
        auto* r = Result(c);
        if (r) r->lengthIndicator = SQL_NULL_DATA;
        if (!source) continue;
        CRecordObject* so = source->columnOwner;
        if (so && so->ReadColumn(source) == 9) continue;
        const char* v = source->GetValue(false);
        // What a control shows in the display format is stored in ISO form;
        // a query by form reads its conditions itself.
        std::string stored;
        if (mode != kReadQuery && v && *v && IsDateColumn(c) && so &&
            so->GetPortRowMode(source->columnNumber) != kRowModeList) {
            stored = v;
            if (int16_t rc = HostDateToIso(c, &stored, held); rc < 0) return rc;
            v = stored.c_str();
        }
        int16_t rc = c->SetValue(v ? v : "", 0);
        if (rc < 0 && rc != kEndOfData) return rc;
        bool empty = !v || !*v;
        if (r) r->lengthIndicator = empty ? SQL_NULL_DATA : 0;
        if (mode == kReadInsert || !empty) c->columnFlags |= kColChanged;
    }
    return 0;
}

// ---------------------------------------------------------------- host variables

int16_t CSqlCursor::BindHost(int16_t number, const HostBinding& binding) {
    if (number < 1 || number > columnCount) return kErrColInfoNumber;
    if (hostBindings.size() < columns.size()) hostBindings.resize(columns.size());
    hostBindings[number - 1] = binding;
    return 0;
}

int16_t CSqlCursor::ReadHostValues() {
    for (size_t i = 0; i < columns.size() && i < hostBindings.size(); ++i) {
        const HostBinding& h = hostBindings[i];
        CColumn* c = columns[i];
        if (!h.buffer) continue;
        if (newRecordPending && runningAction == KVACT_NEW_RECORD) {
            if (CResultColumn* r = Result(c)) r->SetDefaultValue();
            continue;
        }
        auto* r = Result(c);
        std::string held;
        if (!newRecordPending && (runningAction == KVACT_UPDATE_RECORD || runningAction == KVACT_UPDATE) &&
            IsDateColumn(c)) {
            const char* now = c->GetValue(false);
            held = now ? now : "";
        }
        if (h.indicator && (*h.indicator & 0x01)) {
            c->SetValue("", 0);
            if (r) r->lengthIndicator = SQL_NULL_DATA;
            c->columnFlags |= kColChanged;
            continue;
        }
        char text[64] = "";
        std::string value;
        // A text that ends inside its buffer is read from there.
        const char* given = nullptr;
        size_t givenLength = 0;
        if (h.length > 0 && h.type != kHostLong && h.type != kHostShort && h.type != kHostDate && h.type != kHostTime &&
            h.type != kHostTimestamp) {
            const auto* buffer = static_cast<const char*>(h.buffer);
            givenLength = strnlen(buffer, static_cast<size_t>(h.length));
            if (givenLength < static_cast<size_t>(h.length)) given = buffer;
        }
        std::string dated;
        if (given && IsDateColumn(c)) {
            dated.assign(given, givenLength);
            if (int16_t rc = HostDateToIso(c, &dated, held); rc < 0) return rc;
            given = dated.c_str();
        }
        if (given) {
            c->SetValue(given, 0);
            if (r) r->lengthIndicator = givenLength == 0 ? SQL_NULL_DATA : 0;
            if (r && r->IsLong() && (c->columnFlags & kColTruncated)) TextBufSet(&r->longValue, given);
            c->columnFlags |= kColChanged;
            continue;
        }
        if (h.length > 0) {
            switch (h.type) {
            case kHostLong:
                value = std::to_string(*static_cast<const int32_t*>(h.buffer));
                break;
            case kHostShort:
                value = std::to_string(*static_cast<const int16_t*>(h.buffer));
                break;
            case kHostDate: {
                auto* d = static_cast<const DATE_STRUCT*>(h.buffer);
                std::snprintf(text, sizeof text, "%04d-%02u-%02u", d->year, d->month, d->day);
                value = text;
                break;
            }
            case kHostTime: {
                auto* t = static_cast<const TIME_STRUCT*>(h.buffer);
                std::snprintf(text, sizeof text, "%02u:%02u:%02u", t->hour, t->minute, t->second);
                value = text;
                break;
            }
            case kHostTimestamp: {
                auto* t = static_cast<const TIMESTAMP_STRUCT*>(h.buffer);
                std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", t->year, t->month, t->day, t->hour,
                              t->minute, t->second);
                value = text;
                break;
            }
            default:
                value.assign(static_cast<const char*>(h.buffer), strnlen(static_cast<const char*>(h.buffer), h.length));
                if (IsDateColumn(c)) {
                    if (int16_t rc = HostDateToIso(c, &value, held); rc < 0) return rc;
                }
                break;
            }
        }
        c->SetValue(value.c_str(), 0);
        if (r) r->lengthIndicator = value.empty() ? SQL_NULL_DATA : 0;
        // A long column's buffer holds the start of a long value; the whole
        // of it is what an insert or update sends.
        if (r && r->IsLong() && (c->columnFlags & kColTruncated)) TextBufSet(&r->longValue, value.c_str());
        c->columnFlags |= kColChanged;
    }
    return 0;
}

int16_t CSqlCursor::CopyToHost() {
    for (size_t i = 0; i < columns.size() && i < hostBindings.size(); ++i) {
        const HostBinding& h = hostBindings[i];
        CColumn* c = columns[i];
        if (!h.buffer || h.length <= 0) continue;
        const char* v = c->GetValue(false);
        std::string value = v ? v : "";
        int a = 0, b = 0, d = 0, e = 0, f = 0, g = 0;
        switch (h.type) {
        case kHostShort:
            *static_cast<int16_t*>(h.buffer) = static_cast<int16_t>(std::atoi(value.c_str()));
            break;
        case kHostLong:
            *static_cast<int32_t*>(h.buffer) = static_cast<int32_t>(std::atol(value.c_str()));
            break;
        case kHostDate: {
            std::sscanf(value.c_str(), "%d-%d-%d", &a, &b, &d);
            auto* out = static_cast<DATE_STRUCT*>(h.buffer);
            out->year = static_cast<SQLSMALLINT>(a);
            out->month = static_cast<SQLUSMALLINT>(b);
            out->day = static_cast<SQLUSMALLINT>(d);
            break;
        }
        case kHostTime: {
            std::sscanf(value.c_str(), "%d:%d:%d", &a, &b, &d);
            auto* out = static_cast<TIME_STRUCT*>(h.buffer);
            out->hour = static_cast<SQLUSMALLINT>(a);
            out->minute = static_cast<SQLUSMALLINT>(b);
            out->second = static_cast<SQLUSMALLINT>(d);
            break;
        }
        case kHostTimestamp: {
            std::sscanf(value.c_str(), "%d-%d-%d %d:%d:%d", &a, &b, &d, &e, &f, &g);
            auto* out = static_cast<TIMESTAMP_STRUCT*>(h.buffer);
            *out = TIMESTAMP_STRUCT{};
            out->year = static_cast<SQLSMALLINT>(a);
            out->month = static_cast<SQLUSMALLINT>(b);
            out->day = static_cast<SQLUSMALLINT>(d);
            out->hour = static_cast<SQLUSMALLINT>(e);
            out->minute = static_cast<SQLUSMALLINT>(f);
            out->second = static_cast<SQLUSMALLINT>(g);
            break;
        }
        default: {
            // Dates, times and timestamps reach the program in the display
            // format. The conversion works on a copy of the column's size, so
            // a short buffer of the program's is cut, never overrun.
            std::vector<char> shown(
                std::max<size_t>(value.size(), static_cast<size_t>(std::max<int32_t>(c->bufferSize, kDtMaxFormatted))) +
                1);
            StrCopyN(shown.data(), value.c_str(), static_cast<int32_t>(shown.size()));
            if (c->ToDisplayFormat(kDateIsoToDisplay, shown.data(), 0) != 0) {
                StrCopyN(shown.data(), value.c_str(), static_cast<int32_t>(shown.size()));
            }
            StrCopyN(static_cast<char*>(h.buffer), shown.data(), h.length);
            break;
        }
        }
        if (h.indicator) {
            *h.indicator = 0;
            if (*c->StatusWord() & kValueNull) *h.indicator |= 0x01;
            if (c->columnFlags & kColTruncated) *h.indicator |= 0x10;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- information records

int16_t CSqlCursor::CursorInfo(KVCURSORINFO* record, bool set) {
    if (!record) return kErrFetchText;
    if (!set) {
        std::memset(record, 0, sizeof *record);
        record->state = stateWord;
        record->s_ncols = GetColumnCount();
        record->recordCount = (stateWord & kStateAllFetched) ? recordsRead : -1;
        record->currency = currency;
        record->reserved1 = static_cast<uint32_t>(reservedCounters[0]);
        record->reserved2 = static_cast<uint32_t>(reservedCounters[1]);
        record->reserved3 = static_cast<uint16_t>(reservedWords[0]);
        record->reserved4 = static_cast<uint16_t>(reservedWords[1]);
        StrCopyN(record->name, name, sizeof record->name);
        StrCopyN(record->statement, statement.c_str(), sizeof record->statement);
        record->accessMode = accessMode;
        record->kind = cursorKind;
        StrCopyN(record->dbmsName, dbmsName, sizeof record->dbmsName);
        record->groupCount = groupCount;
        SignalSend(this, kSignalListData, nullptr, 0, KVSIG_INFO_READ);
        return 0;
    }
    if ((cursorKind != kCursorExport && cursorKind != kCursorMemory) || !columns.empty()) return kErrSetCursorInfo;
    if (record->s_ncols < 1 || record->s_ncols > kMaxInfoColumns) return kErrInfoColumns;
    for (int16_t n = 1; n <= record->s_ncols; ++n) {
        auto* c = new (std::nothrow) CResultColumn();
        if (!c) return kErrNoColumnMemory;
        c->SetName(("Col" + std::to_string(n)).c_str());
        c->owner = owner;
        c->bufferSize = kInfoColumnSize;
        c->precision = kInfoColumnSize;
        c->displaySize = kInfoColumnSize;
        c->scale = 0;
        c->sqlType = SQL_CHAR;
        c->columnNumber = n;
        // An export writes dates in its file's date form.
        if (cursorKind == kCursorExport) {
            StrCopyN(c->displayDateFormat, link.displayDateFormat, kDateFormatSize);
            StrCopyN(c->driverDateFormat, impExpDatePattern, kDateFormatSize);
        }
        if (accessMode & kAccUpdate) c->attributes |= kAttrUpdatable;
        c->SetDefaultAttributes();
        AddColumn(c);
    }
    return 0;
}

int16_t CSqlCursor::ColumnInfo(KVCOLINFO* record, bool set, int16_t number) {
    if (!record) return kErrColInfoNumber;
    if (number < 1 || number > GetColumnCount()) return kErrColInfoNumber;
    CColumn* c = columns[number - 1];
    if (!set) {
        std::memset(record, 0, sizeof *record);
        record->flags = c->columnFlags;
        record->precision = c->precision;
        record->length = static_cast<uint32_t>(c->displaySize);
        record->number = static_cast<int16_t>(number);
        record->sqlType = c->sqlType;
        record->scale = c->scale;
        record->nullable = c->nullable;
        record->hostType = number <= static_cast<int16_t>(hostBindings.size()) ? hostBindings[number - 1].type : 0;
        record->outPartner = c->ports[kPortOut] ? c->ports[kPortOut]->columnNumber : 0;
        StrCopyN(record->name, c->name, sizeof record->name);
        return 0;
    }
    if ((cursorKind != kCursorExport && cursorKind != kCursorImport && cursorKind != kCursorMemory) || IsOpen()) {
        return kErrSetColInfo;
    }
    c->sqlType = record->sqlType;
    c->precision = record->precision;
    c->scale = record->scale;
    c->nullable = record->nullable;
    int32_t length = static_cast<int32_t>(record->length);
    bool numeric = (record->sqlType >= SQL_NUMERIC && record->sqlType <= SQL_DOUBLE) || record->sqlType == SQL_BIGINT;
    if (cursorKind == kCursorExport && numeric && record->scale > 0) ++c->precision;
    if ((record->sqlType == SQL_DATE || record->sqlType == SQL_TIMESTAMP) && length < 60) length = 60;
    c->displaySize = length;
    c->bufferSize = static_cast<uint16_t>(length + 2);
    char n[32];
    StrCopyN(n, record->name, sizeof n);
    c->SetName(n);
    c->SetDefaultAttributes();
    return 0;
}
