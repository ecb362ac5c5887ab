// The action dispatcher of a SQL cursor: the state and access checks before
// every action, the actions by code, the broadcast of a change and the
// after-action event, the cursor events to the host, currency, the record log
// line and the column search.
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "application.h"
#include "control_services.h"
#include "cursor_changes.h"
#include "db_global.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "signals.h"
#include "sort_filter.h"
#include "win/kernel.h"

namespace {

// The map keeps its nodes in place when others are inserted, so the address that FindActionState
// stores in a cursor stays good while further cursors add their states.
std::map<const CSqlCursor*, CursorActionState>& States() {
    static std::map<const CSqlCursor*, CursorActionState> states;
    return states;
}

// Both halves are needed: ActClear zeroes rowReadFlag but leaves currentRecord alone, so a number
// by itself does not mean that the record buffer still holds that row.
bool Positioned(const CSqlCursor& c) { return c.rowReadFlag == 1 && c.currentRecord > 0; }

// Whether state bit 0x2000 stays set while the action runs.
bool KeepsHostBit(int16_t code) {
    // CursorAct sets the bit before every set-up and clears it again before the action runs unless
    // the code is listed here. While it is set FireFetchEvent returns at once, so the rows these
    // actions bring into the buffer raise no fetch event.
    switch (code) {
    case KVACT_UPDATE_RECORD:
    case KVACT_INSERT_RECORD:
    case KVACT_DELETE_RECORD:
    case KVACT_READ_RECORD:
    case KVACT_READ_PHYSICAL:
    case KVACT_NEW_RECORD:
    case KVACT_UPDATE_JOIN:
    case KVACT_DELETE_JOIN:
    case KVACT_INSERT_JOIN:
    case KVACT_HOST_BOUND_ONLY:
        return true;
    default:
        return false;
    }
}

// Maps an action to the signal its change is broadcast with. The join actions get 0 like every
// other code, and FinishAction then leaves the deferred error alone.
int16_t ChangeCode(int16_t code) {
    switch (code) {
    case KVACT_UPDATE:
    case KVACT_UPDATE_RECORD:
    case KVACT_UPDATE_CURRENT:
        return KVSIG_UPDATED;
    case KVACT_INSERT:
    case KVACT_INSERT_RECORD:
    case KVACT_NEW_RECORD:
    case KVACT_INSERT_CURRENT:
        return KVSIG_INSERTED;
    case KVACT_DELETE:
    case KVACT_DELETE_RECORD:
        return KVSIG_DELETED;
    default:
        return 0;
    }
}

// An open or a query by form: both run the statement again and fetch the
// first row, with the same events and triggers.
int16_t OpenWithEvents(CSqlCursor& c, const char* text, bool query = false, uint16_t mode = 0) {
    bool events = (c.accessMode & kAccQueryEvents) != 0;
    if (events) FireCursorEvent(c, kEvExecute, 103, nullptr, kOffExecute, 0);
    // Only the answer 3 is kept; any other answer of the handler counts as 0. Without query events
    // the field is left as it was.
    if (events) c.preOpenResult = FireCursorEvent(c, kEvPreOpen, 100, nullptr, kOffPreOpen, 0) == 3 ? 3 : 0;
    int16_t result = 0;
    // A new execution may reach its end again, so ActFetch must be free to fire the last-record
    // event once more. This has to precede the open, which already fetches the first row.
    ActionState(c).endFired = false;
    ActionState(c).originals.clear();
    int16_t status = query ? c.QueryByForm(text, mode) : c.Open(text, &result);
    // The handler gets the status of a failed open too, while the fetch triggers below need a
    // status of 0 or more.
    if (events) FireCursorEvent(c, kEvPostOpen, status, nullptr, kOffPostOpen, 0);
    if (status >= 0) RunFetchTriggers(c);
    return status;
}

// Drops the statement and keeps the rows read so far as a memory cursor whose
// changes stay in its row file.
int16_t ConvertToMemory(CSqlCursor& c, int32_t* result) {
    // The order matters: the statement is closed first, then the fetch block is given up while the
    // handle still exists, and only then is the handle dropped. The null argument tells
    // DropFetchBlock that no handle stays for another execution.
    if (int16_t rc = c.CloseStatement(false); rc < 0) return rc;
    c.DropFetchBlock(SQL_NULL_HSTMT);
    if (c.mainStatement) {
        SQLRETURN rc = SQLFreeStmt(c.mainStatement, SQL_DROP);
        // The statement handle was the one being freed, so the check gets the connection and a
        // null statement. On a failure the cursor keeps its kind and its handle.
        if (c.owner && DbCheckResult(*c.owner, rc, c.hdbc, SQL_NULL_HSTMT) < 0) return kErrCloseStmt;
        c.mainStatement = SQL_NULL_HSTMT;
    }
    // From here on the row file is the whole data. Marking it open and all fetched leaves nothing
    // to ask of a source, so rows the statement had not delivered yet are not part of the memory
    // cursor.
    c.cursorKind = kCursorMemory;
    c.stateWord |= kStateOpen | kStateAllFetched;
    // All three change rights are granted, even when the select was built without them.
    c.accessMode |= kAccUpdate | kAccInsert | kAccDelete;
    *result = c.recordsRead;
    return 0;
}

// The row header (column 0) or one column's area and value of a stored
// record, into the caller's buffer.
int16_t RowCellAttributes(CSqlCursor& c, char* buffer, int32_t record, int16_t column) {
    if (!buffer) return 0;
    // The buffer must hold at least kRecordHeaderSize bytes even when a single column is asked
    // for. For a column it must also hold kColumnAreaSize plus the column's bufferSize, because
    // the value is placed behind the area.
    std::memset(buffer, 0, kRecordHeaderSize);
    // Record 0 stands for the currency row. The number is a logical one and is mapped to the
    // physical row before the file is read.
    if (record == 0) record = c.currency;
    int32_t row = c.rowFilePtr->MapRecordNumber(record);
    auto* bytes = reinterpret_cast<uint8_t*>(buffer);
    if (column == 0) return c.rowFilePtr->RowHeaderIO(row, bytes, 0);
    CColumn* col = c.GetColumn(column);
    if (!col) return kErrNoColumn;
    auto room = static_cast<int16_t>(col->bufferSize ? col->bufferSize : 1);
    int16_t rc = c.rowFilePtr->ColumnIO(row, column, bytes, buffer + kColumnAreaSize, 0, room);
    // Positive answers of ColumnIO are flattened to 0; only errors reach the caller.
    return rc < 0 ? rc : 0;
}

}  // namespace

CursorActionState& FindActionState(CSqlCursor& c) {
    // The states are never removed, so the one found stays where it is.
    CursorActionState& st = States()[&c];
    // A cursor made at the address of a destroyed one starts afresh.
    if (st.handle != c.handle) {
        // The handle tells two cursors at one address apart. Without the reset the new cursor
        // would inherit the old one's fired end event, buttons and pending physical read.
        st = CursorActionState{};
        st.handle = c.handle;
    }
    // Leaves the address in the cursor, which spares later actions the map search.
    c.actionState = &st;
    return st;
}

// Returns the handler's answer, which is also kept as eventResult, or 0 when nothing was fired.
// The arguments come by value, so a handler writing through argument1 or argument2 changes copies;
// only the auxiliary pointer can lead back to the caller's data.
int32_t FireCursorEvent(CSqlCursor& c, int16_t event, int32_t first, int32_t* auxiliary, int32_t offset,
                        int32_t second) {
    CursorActionState& st = ActionState(c);
    st.eventResult = 0;
    int32_t answer = 0;
    if (c.designMode == 1) return 0;
    // Without a host and without a callback nobody can hear the event (its
    // action list runs only for a hosted stream): every action of a plain
    // program's stream passes here.
    if (c.hostType == 0 && !c.eventCallback) return 0;
    // While this bit is set CursorAct refuses actions on this cursor with kErrInEvent, apart from
    // the button registration, so a handler cannot move the row it is being told about.
    c.stateWord |= kStateEvents;
    RtHandle handle = c.handle;
    KVGENEVENT record{};
    record.result = &answer;
    // The record's argument slots point at the values: action lists and
    // event handlers read them through the pointers.
    record.argument1 = &first;
    record.argument2 = &second;
    // Without an auxiliary value the handler gets the address of the live currentRecord field, not
    // a copy.
    record.auxiliary = auxiliary ? auxiliary : &c.currentRecord;
    record.handle = &handle;
    record.hostRecord = c.hostObject;
    // The action text attached to the event's property of the host's query
    // record, when there is one.
    intptr_t action = 0;
    if (c.hostObject) ControlReadPropertyValue(c.hostObject, offset, &action, event);
    // Handle and address are copied now because the cursor may not be touched after the event
    // until the registry confirms it. A stream that was not registered beforehand cannot be
    // checked this way, hence the flag.
    const RtHandle self = c.handle;
    const void* address = &c;
    const bool registered = RtStillRegistered(self, "OD", address);
    c.FireEvent(event, &record, reinterpret_cast<const char*>(action));
    // A handler may have destroyed the stream.
    if (registered && !RtStillRegistered(self, "OD", address)) return answer;
    // Reached only when the cursor was not found to be gone; the early return above must stay
    // ahead of every further use of it.
    c.stateWord &= ~kStateEvents;
    ActionState(c).eventResult = answer;
    return answer;
}

int32_t FireFetchEvent(CSqlCursor& c, int16_t code) {
    // Fetch events need their access bit, and they stay silent while an action has the host-bound
    // bit set. The shown event needs a second access bit on top.
    if (!(c.accessMode & kAccFetchEvents) || (c.stateWord & kStateHostBound)) return 0;
    if (code == kFetchEventShown && !(c.accessMode & kAccFetchEventOnDisplay)) return 0;
    if (code == kFetchEventReread) return FireCursorEvent(c, kEvFetch, code, nullptr, kOffFetch, 0);
    // The host's variables are filled first so the handler can look at the row in them. The reread
    // event above fires without this copy.
    c.CopyToHost();
    if (code == kFetchEventShown) return FireCursorEvent(c, kEvFetch, code, nullptr, kOffFetch, 0);
    // The row being read is not counted yet: the handler sees its number.
    int32_t current = c.currentRecord;
    // With 41 rows read so far the handler sees record 42. The old number is put back after the
    // call, since the row may not have been accepted yet.
    c.currentRecord = c.recordsRead + 1;
    int32_t answer = FireCursorEvent(c, kEvFetch, code, nullptr, kOffFetch, 0);
    // The handler reported that it altered the host's variables, so they are read back into the
    // cursor's row before it goes any further.
    if (answer == kAnswerHostChanged) c.ReadHostValues();
    c.currentRecord = current;
    return answer;
}

// Makes the currency row the current one again before a change. The output is filled even when the
// answer is an error, and a currency of 0 or less means there is no row to go back to.
int16_t EstablishCurrency(CSqlCursor& c, int32_t* out) {
    if (out) *out = c.currency;
    if (c.currency <= 0) return kErrNotPositionedUpdate;
    // The work buffer is copied only when the cursor stands elsewhere or its row was cleared. When
    // it already stands on the currency row the record buffer is left alone, because the copy
    // would wipe out values a program has just set there.
    if ((c.currentRecord != c.currency || c.rowReadFlag == 0) && c.recordBuffer && c.workRecordBuffer) {
        std::memcpy(c.recordBuffer, c.workRecordBuffer, c.recordSize);
    }
    c.currentRecord = c.currency;
    c.rowReadFlag = 1;
    c.Trace("Currency established", 8, c.currentRecord);
    return 0;
}

// Decides from kind, state and access bits whether an action may start. Within a case the tests
// overwrite each other, so the last one that fails gives the error. An unknown code passes the
// switch and is turned down later by RunAction.
int16_t CheckActionAccess(CSqlCursor& c, int16_t code) {
    if (code == KVACT_QBF) {
        if (c.cursorKind != kCursorSelect) return kErrQbfKind;
        if (!(c.accessMode & kAccQuery)) return kErrQbfAccess;
        return 0;
    }
    // These actions are allowed on a cursor that is not open; all the codes below need an open one
    // with at least one column.
    if (code == KVACT_OPEN || code == KVACT_CLOSE || code == KVACT_CLEAR || code == KVACT_CURSOR_INFO ||
        code == KVACT_COLUMN_INFO) {
        return 0;
    }
    if (!c.IsOpen()) return kErrNotOpen;
    if (c.GetColumnCount() == 0) return kErrZeroColumns;
    int16_t rc = 0;
    switch (code) {
    case KVACT_UPDATE:
        // Currency comes first because it sets currentRecord and rowReadFlag, which Positioned
        // then tests. Without access and without a row the answer is the position error, as that
        // test is last.
        rc = EstablishCurrency(c, nullptr);
        if (!(c.accessMode & kAccUpdate)) rc = kErrNoUpdateAccess;
        if (!Positioned(c)) rc = kErrNotPositionedUpdate;
        break;
    case KVACT_UPDATE_RECORD:
    case KVACT_UPDATE_CURRENT:
        if (!(c.accessMode & kAccUpdate)) rc = kErrNoUpdateAccess;
        if (!Positioned(c)) rc = kErrNotPositionedUpdate;
        break;
    case KVACT_LOG_RECORD:
        if (!Positioned(c)) rc = kErrNotPositionedUpdate;
        break;
    case KVACT_INSERT:
    case KVACT_INSERT_RECORD:
    case KVACT_NEW_RECORD:
    case KVACT_INSERT_CURRENT:
        if (!(c.accessMode & kAccInsert)) rc = kErrNoInsertAccess;
        break;
    case KVACT_DELETE:
        // Here the access test is last, the reverse of the update case: without access and without
        // a row the caller gets the access error.
        rc = EstablishCurrency(c, nullptr);
        if (!Positioned(c)) rc = kErrNotPositionedDelete;
        if (!(c.accessMode & kAccDelete)) rc = kErrNoDeleteAccess;
        break;
    // No position is asked for: SetUpAction either brings the record named in lParam or goes back
    // to the currency row.
    case KVACT_DELETE_RECORD:
        if (!(c.accessMode & kAccDelete)) rc = kErrNoDeleteAccess;
        break;
    case KVACT_SEARCH:
    case KVACT_CELL_ATTRIBUTES:
    case KVACT_FILTER_SORT:
    case KVACT_FIND:
        if (!(c.accessMode & kAccBrowse)) rc = kErrNoBrowse;
        break;
    case KVACT_TO_MEMORY:
        if (c.cursorKind != kCursorSelect || !(c.accessMode & kAccBrowse)) rc = kErrToMemoryKind;
        break;
    default:
        break;
    }
    return rc;
}

int16_t CSqlCursor::UpdateRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    // The leading colons select the free function, which the member of the same name would
    // otherwise hide.
    return ::UpdateRecord(*this, table, result, lParam, wParam);
}

int16_t CSqlCursor::InsertRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    return ::InsertRecord(*this, table, result, lParam, wParam);
}

int16_t CSqlCursor::DeleteRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    return ::DeleteRecord(*this, table, result, lParam, wParam);
}

// Detaches the ports first and then forgets the host bindings. ActClose runs this only when its
// wParam is nonzero.
void UnbindHostPorts(CSqlCursor& c) {
    for (CColumn* col : c.columns) {
        for (int16_t p = 0; p < kPortCount; ++p) {
            if (col->ports[p]) CRecordObject::UnbindPort(col, p, &c);
        }
    }
    c.hostBindings.clear();
}

namespace {

// One call of the dispatcher as its steps see it.
struct ActionCall {
    CSqlCursor& c;
    int16_t code;
    // Besides names and search text this carries structures, output buffers and host addresses.
    // Several actions cast the const away and write through it, so what it must point to depends
    // on the code.
    const char* text;
    int32_t* result;  // never null
    int32_t lParam;
    int16_t wParam;
    int32_t signalValue;  // the record number the change signal carries
};

// The set-up of every action: the record it works on brought or made current,
// its arguments checked. 0, or the error that ends the call at once.
int16_t SetUpAction(ActionCall& a, int32_t readPhysical) {
    // Runs after the access check and before the action. It may change lParam and signalValue in
    // the call, and the action and FinishAction both work with the changed values.
    CSqlCursor& c = a.c;
    int16_t prep = 0;
    switch (a.code) {
    case KVACT_UPDATE_RECORD:
    case KVACT_DELETE_RECORD:
    case KVACT_UPDATE_JOIN:
    case KVACT_DELETE_JOIN:
        if (a.lParam != 0) {
            // A nonzero lParam names the record to change. signalValue already holds that number
            // from the construction of the call, so it needs no setting here.
            prep = c.BringRecord(a.lParam, 1);
            ActionState(c).broughtUnshown = a.code == KVACT_UPDATE_JOIN || a.code == KVACT_DELETE_JOIN;
        } else if ((a.code == KVACT_UPDATE_JOIN || a.code == KVACT_DELETE_JOIN) && readPhysical > 0 && c.recordBuffer &&
                   LoadI32(c.recordBuffer + kHdrRecordNumber) == readPhysical) {
            // The row the walk over the stored rows just read (a deleted
            // one has no logical number, so no currency to go back to).
            a.signalValue = c.currentRecord;
        } else {
            prep = EstablishCurrency(c, nullptr);
            a.signalValue = c.currentRecord;
        }
        // The record is in the buffer by now, so the change functions are handed 0 instead of a
        // number.
        a.lParam = 0;
        break;
    case KVACT_UPDATE:
    case KVACT_UPDATE_CURRENT:
        // CheckActionAccess has already made the row current, so this is the row about to change.
        a.signalValue = c.currentRecord;
        break;
    case KVACT_DELETE:
        a.signalValue = c.currentRecord;
        break;
    case KVACT_INSERT:
    case KVACT_INSERT_RECORD:
    case KVACT_NEW_RECORD:
    case KVACT_INSERT_CURRENT:
        // The new row goes behind those read: with 10 rows the signal carries 11.
        a.signalValue = c.recordsRead + 1;
        break;
    case KVACT_READ_RECORD:
        // Record 0 means reading the currency row again; the number is filled in so that
        // ActReadRecord can pass it to BringRecord.
        if (a.lParam == 0) {
            prep = EstablishCurrency(c, nullptr);
            a.lParam = a.signalValue = c.currentRecord;
        }
        break;
    case KVACT_GET_VALUE:
    case KVACT_SET_VALUE:
    case KVACT_VALUE_POINTER:
    case KVACT_COLUMN_ATTRIBUTES:
        // The value and attribute actions use the result of GetColumn without testing it and rely
        // on this check.
        if (a.wParam < 1 || a.wParam > c.GetColumnCount())
            prep = kErrColumnNumber;
        else if (!c.GetColumn(a.wParam))
            prep = kErrColumnMissing;
        break;
    default:
        break;
    }
    return prep;
}

// ---------------------------------------------------------------- the actions

int16_t ActOpen(ActionCall& a) {
    // The trigger bit marks a cursor whose triggers are being run; opening it again from inside
    // them would recurse.
    return (a.c.stateWord & kStateTriggers) ? kErrRecursiveOpen : OpenWithEvents(a.c, a.text);
}

int16_t ActQueryByForm(ActionCall& a) { return OpenWithEvents(a.c, a.text, true, static_cast<uint16_t>(a.wParam)); }

int16_t ActUpdate(ActionCall& a) { return a.c.UpdateRecord(a.text, a.result, a.lParam, a.wParam); }
int16_t ActInsert(ActionCall& a) { return a.c.InsertRecord(a.text, a.result, a.lParam, a.wParam); }
int16_t ActDelete(ActionCall& a) { return a.c.DeleteRecord(a.text, a.result, a.lParam, a.wParam); }

int16_t ActFetch(ActionCall& a) {
    CSqlCursor& c = a.c;
    if (c.cursorKind == kCursorExport) return kEndOfData;
    // Taken before the fetch, because the end shows in two ways: status -300, or this very fetch
    // setting the all-fetched bit while still delivering a row.
    bool wasAll = (c.stateWord & kStateAllFetched) != 0;
    int16_t status = c.Fetch(a.text, a.result, a.lParam, a.wParam);
    if (c.rowMode <= 1) c.ShowFetchStatus(status, c.currentRecord);
    CursorActionState& st = ActionState(c);
    bool atEnd = status == kEndOfData || (!wasAll && (c.stateWord & kStateAllFetched));
    // endFired limits the event to one per execution. If the fetch of the last row sets the
    // all-fetched bit, the event fires then, and the following fetch that answers -300 stays
    // quiet.
    if (atEnd && !st.endFired && (c.accessMode & kAccQueryEvents)) {
        st.endFired = true;
        FireCursorEvent(c, kEvLastRecord, 102, &c.recordsRead, kOffLastRecord, 0);
    }
    if (status >= 0) RunFetchTriggers(c);
    return status;
}

int16_t ActClose(ActionCall& a) {
    CSqlCursor& c = a.c;
    int16_t status = c.Close();
    // The close event comes before the unbinding, so its handler still finds the host's bindings
    // in place.
    if (status >= 0 && (c.accessMode & kAccQueryEvents)) FireCursorEvent(c, kEvClose, 101, nullptr, kOffClose, 0);
    if (status >= 0 && a.wParam) UnbindHostPorts(c);
    return status;
}

int16_t ActClear(ActionCall& a) {
    a.c.ShowRecord(kShowClear);
    // With rowReadFlag at 0 the next EstablishCurrency refills the record buffer from the work
    // buffer, even when the current record is still the currency row.
    a.c.rowReadFlag = 0;
    a.c.positioned = 0;
    return 0;
}

int16_t ActReadRecord(ActionCall& a) {
    CSqlCursor& c = a.c;
    if (c.cursorKind == kCursorExport) return kEndOfData;
    int16_t status = c.BringRecord(a.lParam, 0);
    if (a.code == KVACT_READ_PHYSICAL && status >= 0 && c.recordBuffer) {
        *a.result = LoadU16(c.recordBuffer + kHdrRowFlags);
        // Remembered for the next action only: a join update or join delete without a record
        // number then works on this row. Such a row may be deleted and have no logical number to
        // name it by.
        ActionState(c).readPhysical = LoadI32(c.recordBuffer + kHdrRecordNumber);
    } else if (c.rowMode <= 1) {
        c.ShowFetchStatus(status, c.currentRecord);
    }
    return status;
}

int16_t ActCursorInfo(ActionCall& a) {
    return a.c.CursorInfo(reinterpret_cast<KVCURSORINFO*>(const_cast<char*>(a.text)), a.lParam != 0);
}

int16_t ActColumnInfo(ActionCall& a) {
    return a.c.ColumnInfo(reinterpret_cast<KVCOLINFO*>(const_cast<char*>(a.text)), a.lParam != 0, a.wParam);
}

int16_t ActTopRow(ActionCall& a) {
    CSqlCursor& c = a.c;
    // A row beyond those read goes back to the top, not to the last one: with 50 rows read, 60
    // becomes 1.
    if (a.lParam > c.recordsRead) a.lParam = 1;
    if (c.rowMode > 1 && c.listPartner) c.listPartner->SetCurrentRow(a.lParam);
    return 0;
}

// The file handle is the low 16 bits of lParam.
int16_t ActLogRecord(ActionCall& a) { return LogRecord(a.c, static_cast<int16_t>(a.lParam & 0xFFFF)); }

int16_t ActPhysicalNumber(ActionCall& a) {
    *a.result = a.c.rowFilePtr->MapRecordNumber(a.lParam);
    return 0;
}

int16_t ActLogicalNumber(ActionCall& a) {
    *a.result = a.c.rowFilePtr->UnmapRecordNumber(a.lParam);
    return 0;
}

int16_t ActSearch(ActionCall& a) { return SearchColumn(a.c, a.text, a.wParam, a.lParam, a.result); }

int16_t ActFilterSort(ActionCall& a) {
    std::unique_ptr<CSortFilter> sortFilter(new (std::nothrow) CSortFilter);
    if (!sortFilter) return kErrSortFilterMemory;
    int16_t status = FilterAndSort(a.c, a.text, sortFilter.get());
    // With wParam 1 the cursor moves to the first row of the new order. Status -300 is negative,
    // so it skips this move and is then reported as 0.
    if (status >= 0 && a.wParam == 1) a.c.Fetch(nullptr, nullptr, 0, kFetchFirst);
    return status == kEndOfData ? 0 : status;
}

int16_t ActFind(ActionCall& a) {
    int16_t status = FindRecord(a.c, a.text, a.lParam, a.result);
    // The position moves only on request, and the status of this fetch is dropped: the caller gets
    // that of the search.
    if (status >= 0 && a.wParam == 1) a.c.Fetch(nullptr, nullptr, *a.result, kFetchAbsolute);
    return status;
}

int16_t ActGetValue(ActionCall& a) {
    // The low 16 bits of lParam give the size of the caller's buffer. With size 0 or no buffer
    // nothing is copied, and a missing value arrives as an empty string.
    auto size = static_cast<int32_t>(a.lParam & 0xFFFF);
    const char* v = a.c.GetColumn(a.wParam)->GetValue(false);
    if (a.text && size > 0) StrCopyN(const_cast<char*>(a.text), v ? v : "", size);
    return 0;
}

int16_t ActSetValue(ActionCall& a) {
    CColumn* col = a.c.GetColumn(a.wParam);
    std::string v = a.text ? a.text : "";
    // One byte is left for the terminator: a column with bufferSize 11 takes at most 10 bytes. A
    // bufferSize of 0 sets no limit here.
    if (col->bufferSize > 0 && v.size() > col->bufferSize - 1u) v.resize(col->bufferSize - 1u);
    int16_t status = col->SetValue(v.c_str(), 0);
    col->columnFlags |= kColChanged;
    return status == kEndOfData ? 0 : status;
}

int16_t ActUpdateJoin(ActionCall& a) { return UpdateJoinTable(a.c, a.text, a.result, a.lParam, a.wParam); }
int16_t ActDeleteJoin(ActionCall& a) { return DeleteJoinTable(a.c, a.text, a.result, a.lParam, a.wParam); }
int16_t ActInsertJoin(ActionCall& a) { return InsertJoinTable(a.c, a.text, a.result, a.lParam, a.wParam); }
int16_t ActToMemory(ActionCall& a) { return ConvertToMemory(a.c, a.result); }

int16_t ActMaskEdit(ActionCall& a) {
    // Packs two numbers into the signal value, lParam in the upper half: lParam 3 and wParam 5
    // give 3 * 65536 + 5 = 196613. The shift is done unsigned so that a large lParam does not
    // overflow a signed number.
    int32_t value = static_cast<int32_t>(static_cast<uint32_t>(a.lParam & 0xFFFF) << 16) + a.wParam;
    SignalSend(&a.c, kSignalListData, nullptr, value, KVSIG_MASK_EDIT_MODE);
    return 0;
}

int16_t ActCellAttributes(ActionCall& a) {
    return RowCellAttributes(a.c, const_cast<char*>(a.text), a.lParam, a.wParam);
}

// The caller's buffer holds one pointer of this platform.
int16_t ActValuePointer(ActionCall& a) {
    if (a.text) {
        char* value = a.c.GetColumn(a.wParam)->GetValue(false);
        // Copied bytewise, so the caller's buffer needs no particular alignment.
        std::memcpy(const_cast<char*>(a.text), &value, sizeof value);
    }
    return 0;
}

int16_t ActColumnAttributes(ActionCall& a) {
    if (!a.text) return 0;
    return a.c.GetColumn(a.wParam)->GetAttrInfo(reinterpret_cast<KVCOLATTRINFO*>(const_cast<char*>(a.text)));
}

// The host variable's address travels in the text argument, which is
// pointer-sized here.
int16_t ActHostMask(ActionCall& a) {
    return a.c.BindEnableMask(reinterpret_cast<uint32_t*>(const_cast<char*>(a.text)));
}

struct ActionEntry {
    int16_t code;
    int16_t (*run)(ActionCall& a);
};

// Codes that share a function are told apart there by the call's code. KVACT_BUTTON and KVACT_SAVE
// have no entry because CursorAct handles the first itself and turns the second into an insert or
// update.
constexpr ActionEntry kActions[] = {
    {KVACT_OPEN, ActOpen},
    {KVACT_QBF, ActQueryByForm},
    {KVACT_UPDATE, ActUpdate},
    {KVACT_UPDATE_RECORD, ActUpdate},
    {KVACT_UPDATE_CURRENT, ActUpdate},
    {KVACT_INSERT, ActInsert},
    {KVACT_INSERT_RECORD, ActInsert},
    {KVACT_NEW_RECORD, ActInsert},
    {KVACT_INSERT_CURRENT, ActInsert},
    {KVACT_DELETE, ActDelete},
    {KVACT_DELETE_RECORD, ActDelete},
    {KVACT_FETCH, ActFetch},
    {KVACT_CLOSE, ActClose},
    {KVACT_CLEAR, ActClear},
    {KVACT_READ_RECORD, ActReadRecord},
    {KVACT_READ_PHYSICAL, ActReadRecord},
    {KVACT_CURSOR_INFO, ActCursorInfo},
    {KVACT_COLUMN_INFO, ActColumnInfo},
    {KVACT_TOP_ROW, ActTopRow},
    {KVACT_LOG_RECORD, ActLogRecord},
    {KVACT_PRECORD, ActPhysicalNumber},
    {KVACT_LRECORD, ActLogicalNumber},
    {KVACT_SEARCH, ActSearch},
    {KVACT_FILTER_SORT, ActFilterSort},
    {KVACT_FIND, ActFind},
    {KVACT_GET_VALUE, ActGetValue},
    {KVACT_SET_VALUE, ActSetValue},
    {KVACT_UPDATE_JOIN, ActUpdateJoin},
    {KVACT_DELETE_JOIN, ActDeleteJoin},
    {KVACT_INSERT_JOIN, ActInsertJoin},
    {KVACT_TO_MEMORY, ActToMemory},
    {KVACT_MASK_EDIT, ActMaskEdit},
    {KVACT_CELL_ATTRIBUTES, ActCellAttributes},
    {KVACT_VALUE_POINTER, ActValuePointer},
    {KVACT_COLUMN_ATTRIBUTES, ActColumnAttributes},
    {KVACT_HOST_MASK, ActHostMask},
};

// The actions by code, for a lookup without a search: every call of every
// program goes through here (a copy between two streams makes seven per row).
constexpr int16_t kActionCodes = 64;
using ActionRun = int16_t (*)(ActionCall& a);

// Codes without an entry stay null, which RunAction reports as an illegal action. Of two entries
// with one code the later would win.
struct ActionTable {
    ActionRun run[kActionCodes] = {};
    constexpr ActionTable() {
        for (const ActionEntry& entry : kActions) run[entry.code] = entry.run;
    }
};
constexpr ActionTable kActionTable;
// Stops the build when a new code falls outside 1 to 63; kActionCodes must then grow with it.
static_assert([] {
    for (const ActionEntry& entry : kActions) {
        if (entry.code <= 0 || entry.code >= kActionCodes) return false;
    }
    return true;
}());

int16_t RunAction(ActionCall& a) {
    // The code comes straight from the caller, so its range is tested before it indexes the table.
    ActionRun run = a.code > 0 && a.code < kActionCodes ? kActionTable.run[a.code] : nullptr;
    return run ? run(a) : kErrIllegalAction;
}

// The finish of every action that ran: a change is broadcast on the data
// list (or remembered as the deferred error when nothing changed), the
// after-action event fires and the buttons follow the new state.
int16_t FinishAction(ActionCall& a, int16_t status) {
    CSqlCursor& c = a.c;
    int16_t change = ChangeCode(a.code);
    // A result of 1 or more together with a good status sends the signal. The host-bound bit is
    // dropped first so that fetch events raised by the receivers are not suppressed.
    if (status >= 0 && *a.result >= 1) {
        c.stateWord &= ~kStateHostBound;
        int32_t recordNumber = c.recordBuffer ? LoadI32(c.recordBuffer + kHdrRecordNumber) : 0;
        SignalSend(&c, kSignalListData, &recordNumber, a.signalValue, change);
    } else if (c.deferredError >= 0 && change) {
        // A good status with result 0 means that no row was changed and is remembered as
        // kErrNoChange. An error already noted during the action is kept.
        c.deferredError = status >= 0 ? kErrNoChange : status;
    }
    c.stateWord &= ~kStateHostBound;
    int32_t widened = status;
    // The status goes out as a widened copy, so a handler writing to it does not alter what the
    // caller gets back.
    FireCursorEvent(c, kEvAfterAction, a.code, &widened, kOffNone, *a.result);
    c.UpdateButtonMask();
    return status;
}

}  // namespace

// The single entry to a cursor's actions. The order is fixed: button registration, the event lock,
// held-back inserts, the build and access checks, set-up, the action, the finish. Returning
// earlier skips the after-action event and the button update.
int16_t CursorAct(CSqlCursor& c, int16_t code, const char* text, int32_t* resultIn, int32_t lParam, int16_t wParam) {
    int32_t local = 0;
    // A caller without interest in the result passes null; the local stands in so that the actions
    // can write without testing.
    int32_t* result = resultIn ? resultIn : &local;
    c.deferredError = 0;
    if (code == KVACT_BUTTON) {
        // Button numbers start at 1. Registration comes before all the checks, so it works inside
        // an event handler and before the cursor is built.
        if (wParam >= 1 && wParam <= kMaxButtons && text) {
            std::memcpy(ActionState(c).buttons[wParam], text, kButtonRecordSize);
        }
        return 0;
    }
    if (c.stateWord & kStateEvents) return kErrInEvent;
    // Inserts held back go before any other action (which may read what they
    // store); a record refused on the way is this action's answer. The value
    // actions only touch the record buffer, where a program puts the next
    // record's values before it inserts it.
    if (int16_t rc = TakeBatchRefusal(c); rc < 0) return rc;
    if (code != KVACT_INSERT && code != KVACT_INSERT_RECORD && code != KVACT_INSERT_CURRENT && code != KVACT_SAVE &&
        code != KVACT_GET_VALUE && code != KVACT_SET_VALUE) {
        if (int16_t rc = SendInsertBatch(c); rc < 0) return rc;
    }
    // Resolved before the access check, so a save needs the insert right for a pending new record
    // and the update right otherwise.
    if (code == KVACT_SAVE) code = c.newRecordPending ? KVACT_INSERT : KVACT_UPDATE;
    c.runningAction = code;
    if (code == KVACT_UPDATE_CURRENT || code == KVACT_INSERT_CURRENT) c.RunCursor();
    CursorActionState& st = ActionState(c);
    st.broughtUnshown = false;
    // Taken and zeroed in one go, so a physical read counts only for the action directly after it.
    int32_t readPhysical = st.readPhysical;
    st.readPhysical = 0;
    if (!c.preparedFlag && code != KVACT_CURSOR_INFO) return kErrBeforeBuild;
    if (int16_t rc = CheckActionAccess(c, code); rc < 0) return rc;
    // Set only after the checks, so their early returns leave no bit behind. It covers the set-up,
    // where bringing the record must not raise fetch events.
    c.stateWord |= kStateHostBound;
    c.runningAction = code;
    // The final lParam is the starting signalValue, which SetUpAction replaces where the record
    // number is found another way.
    ActionCall call{c, code, text, result, lParam, wParam, lParam};
    int16_t prep = SetUpAction(call, readPhysical);
    if (prep >= 0 && !KeepsHostBit(code)) c.stateWord &= ~kStateHostBound;
    // A failed set-up answers directly: FinishAction is not reached, so there is no after-action
    // event and no deferred error from there.
    if (prep < 0) {
        c.stateWord &= ~kStateHostBound;
        return prep;
    }
    return FinishAction(call, RunAction(call));
}

// Writes the current row as one comma-separated line and returns its length, or 0 when not all of
// it was written.
int16_t LogRecord(CSqlCursor& c, int16_t file) {
    std::string line;
    int16_t n = c.GetColumnCount();
    for (int16_t i = 1; i <= n; ++i) {
        CColumn* col = c.GetColumn(i);
        if (i > 1) line += ',';
        // A missing column or value still yields its empty field, which keeps the later ones in
        // their places.
        const char* v = col ? col->GetValue(false) : nullptr;
        std::string value = v ? v : "";
        if (col && (col->sqlType == SQL_CHAR || col->sqlType == SQL_VARCHAR || col->sqlType == SQL_LONGVARCHAR)) {
            // Embedded quotes are doubled, so the line reads back as one field.
            std::string quoted = "\"";
            for (char ch : value) {
                quoted += ch;
                // The value 5" pipe is written as "5"" pipe".
                if (ch == '"') quoted += '"';
            }
            line += quoted + "\"";
        } else {
            line += value;
        }
    }
    line += "\r\n";
    UINT written = _lwrite(file, line.data(), static_cast<UINT>(line.size()));
    // A failed write returns -1, which as an unsigned number differs from the length and so also
    // gives 0.
    return written == line.size() ? static_cast<int16_t>(line.size()) : 0;
}

// Looks for the first value beginning with the text, ignoring case, from record `first` on.
// Finding nothing is no error: the return is 0 and the output stays 0.
int16_t SearchColumn(CSqlCursor& c, const char* text, int16_t number, int32_t first, int32_t* out) {
    *out = 0;
    CColumn* col = c.GetColumn(number);
    if (!col) return kErrNoColumn;
    if (first == 0) first = c.currency;
    if (!text || !*text) return 0;
    // The text is the first operand, so a positive result means that it sorts behind the row's
    // value; the binary search below depends on that sign.
    auto compare = [&]() {
        const char* v = col->GetValue(false);
        return StrPrefixCompareNoCase(text, v ? v : "");
    };
    // Values are sorted only by the first ascending ORDER BY column.
    bool sorted = false;
    // Halving needs every row at hand and a known order; a cursor still being read takes the
    // linear walk.
    if ((c.stateWord & kStateAllFetched) && (c.stateWord & kStateHasOrderBy)) {
        std::string s = c.statement.c_str();
        std::string lower = kv::LowerAscii(s);
        // The last occurrence is taken, since an earlier one may belong to a subquery.
        size_t at = lower.rfind("order by");
        if (at != std::string::npos) {
            // Skips the 8 characters of the keyword. For "order by Name desc" the loops cut out
            // Name, and the next word then marks the order as descending.
            size_t p = at + 8;
            while (p < lower.size() && lower[p] == ' ') ++p;
            size_t e = p;
            while (e < lower.size() && lower[e] != ',' && lower[e] != ' ') ++e;
            std::string firstName = s.substr(p, e - p);
            size_t q = e;
            while (q < lower.size() && lower[q] == ' ') ++q;
            bool descending = lower.compare(q, 4, "desc") == 0;
            const char* own = col->baseColumnName.length ? col->baseColumnName.c_str() : col->name;
            // The sort column may be given by its base name, its result name or its number, as in
            // "order by 2" for column 2. A form that matches none of them, such as t.name for the
            // column name, goes to the linear walk.
            sorted = !descending &&
                     (StrCompareNoCase(firstName.c_str(), own) == 0 ||
                      StrCompareNoCase(firstName.c_str(), col->name) == 0 || firstName == std::to_string(number));
        }
    }
    if (sorted) {
        int32_t low = first, high = c.recordsRead, found = 0;
        while (low <= high) {
            // The sum is formed in 64 bits so that two large record numbers cannot overflow.
            int32_t middle = static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
            if (int16_t rc = c.BringRecord(middle, 3); rc < 0) return rc;
            int32_t d = compare();
            // A hit does not end the search; it goes on to the left for the first match. For "B"
            // in Adam, Baker, Bell, Cole: record 2 matches, high becomes 1, Adam sorts before the
            // text, low becomes 2, and the answer is 2.
            if (d == 0 && (found == 0 || middle < found)) found = middle;
            if (d > 0) {
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        *out = found;
        return 0;
    }
    // The walk includes the starting record, so a caller looking for the next match must pass the
    // number after the last hit.
    for (int32_t n = first < 1 ? 1 : first;; ++n) {
        // A record that cannot be brought ends the walk as not found, whereas the binary search
        // returns the error.
        if (c.BringRecord(n, 1) < 0) return 0;
        if (compare() == 0) {
            *out = n;
            return 0;
        }
    }
}
