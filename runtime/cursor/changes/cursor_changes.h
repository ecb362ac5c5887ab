// The data-stream actions of a SQL cursor: the dispatcher with its access
// checks and cursor events, the generated UPDATE, INSERT and DELETE statements
// with their parameters, and the triggers between cursors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cursor.h"
#include "kv/prs_records.h"

// Row flags of the record header.
inline constexpr uint16_t kRowFlagInserted = 0x02;
inline constexpr uint16_t kRowFlagUpdated = 0x04;
inline constexpr uint16_t kRowFlagDeleted = 0x08;
inline constexpr uint16_t kRowFlagProtected = 0x40;

// State bit: the change statement is prepared and its parameters bound.
inline constexpr uint32_t kStateChangePrepared = 0x1000;
// Access bits of the change actions.
inline constexpr uint32_t kAccNoRunToEnd = 0x00002000;
inline constexpr uint32_t kAccPreInsertEvent = 0x00020000;
inline constexpr uint32_t kAccPreUpdateEvent = 0x00040000;
inline constexpr uint32_t kAccPreDeleteEvent = 0x00080000;

// Cursor events.
inline constexpr int16_t kEvPreDelete = 7045, kEvPreInsert = 7047, kEvPreUpdate = 7048, kEvPreOpen = 7050,
                         kEvPostOpen = 7051, kEvExecute = 7052, kEvPostInsert = 7053, kEvPostUpdate = 7054,
                         kEvPostDelete = 7055, kEvLastRecord = 7056, kEvClose = 7057, kEvAfterAction = 7058,
                         kEvFetch = 7046, kEvAfterGroup = 7043, kEvBeforeGroup = 7044;
// Offsets of the events' action texts in the host's query record, from which
// the host reads the action of an event; kOffNone reads none.
inline constexpr int32_t QueryEventOffset(size_t offset) { return static_cast<int32_t>(offset); }
inline constexpr int32_t kOffPreDelete = QueryEventOffset(offsetof(PrsQueryExtra, OnQryPreDelete)),
                         kOffPreInsert = QueryEventOffset(offsetof(PrsQueryExtra, OnQryPreInsert)),
                         kOffPreUpdate = QueryEventOffset(offsetof(PrsQueryExtra, OnQryPreUpdate)),
                         kOffPreOpen = QueryEventOffset(offsetof(PrsQueryExtra, OnQryPreOpen)),
                         kOffPostOpen = QueryEventOffset(offsetof(PrsQueryExtra, OnQryPostOpen)),
                         kOffExecute = QueryEventOffset(offsetof(PrsQueryExtra, OnQryExecute)),
                         kOffPostInsert = QueryEventOffset(offsetof(PrsQueryExtra, OnQryPostInsert)),
                         kOffPostUpdate = QueryEventOffset(offsetof(PrsQueryExtra, OnQryPostUpdate)),
                         kOffPostDelete = QueryEventOffset(offsetof(PrsQueryExtra, OnQryPostDelete)),
                         kOffLastRecord = QueryEventOffset(offsetof(PrsQueryExtra, OnQryLastRecord)),
                         kOffClose = QueryEventOffset(offsetof(PrsQueryExtra, OnQryClose)),
                         kOffFetch = QueryEventOffset(offsetof(PrsQueryExtra, OnQryFetch)),
                         kOffBeforeGroup = QueryEventOffset(offsetof(PrsQueryExtra, OnQryBeforeGroupOf)),
                         kOffAfterGroup = QueryEventOffset(offsetof(PrsQueryExtra, OnQryAfterGroupOf)), kOffNone = -1;
// Answers of an event handler.
inline constexpr int32_t kAnswerHostChanged = 2, kAnswerCancel = 9;

inline constexpr int kMaxButtons = 21;
inline constexpr int kButtonRecordSize = 6;

// Trigger codes.
inline constexpr int16_t BVN_TRG_ROWSEL = 100, BVN_TRG_FETCH = 101, BVN_TRG_INSERT = 102, BVN_TRG_UPDATE = 103;

// Error codes of the actions, the change statements and the triggers.
inline constexpr int16_t kErrNoChange = -500;
inline constexpr int16_t kErrNoSqlMemory = -10120;  // "No memory to allocate SQL string"
inline constexpr int16_t kErrEmptyChange = -10121;
inline constexpr int16_t kErrUpdateLParam = -10230;  // "Update from Form - lparam must be 0"
inline constexpr int16_t kErrDeleteLParam = -10231;  // "Delete from Form - lparam must be 0"
inline constexpr int16_t kErrInsertArgs = -10232;    // "Insert from Form - lparam and wparam must be 0"
inline constexpr int16_t kErrJoinUpdateArgs = -10233;
inline constexpr int16_t kErrJoinDeleteArgs = -10234;
inline constexpr int16_t kErrJoinInsertArgs = -10235;
inline constexpr int16_t kErrIllegalAction = -10236;  // "Cursor access - Illegal action code"
inline constexpr int16_t kErrTriggerCode = -10242;    // "Trigger - trigger code must be BVN_TRG_FETCH"
inline constexpr int16_t kErrResetParams = -11090;
inline constexpr int16_t kErrPrepareChange = -11091;
inline constexpr int16_t kErrExecuteChange = -11092;
inline constexpr int16_t kErrRowCount = -11093;
inline constexpr int16_t kErrParamDataChange = -11094;
inline constexpr int16_t kErrColumnNumber = -11835;
inline constexpr int16_t kErrColumnMissing = -11836;
inline constexpr int16_t kErrNoColumn = -11820;     // "Object doesn't have this column"
inline constexpr int16_t kErrBeforeBuild = -11910;  // "Cursor access is attempted before build"
inline constexpr int16_t kErrInEvent = -12430;      // "Cursor cannot be accessed during event processing"
inline constexpr int16_t kErrToMemoryKind = -12431;
inline constexpr int16_t kErrNotPositionedUpdate = -12610;
inline constexpr int16_t kErrNotPositionedDelete = -12611;
inline constexpr int16_t kErrUpdateInserted = -12930;
inline constexpr int16_t kErrDeleteInserted = -12931;
inline constexpr int16_t kErrNoBrowse = -12932;
// The key of the changed row matched more than one row: the change is undone
// where the connection commits by itself, and refused in any case.
inline constexpr int16_t kErrKeyNotUnique = -12933;
inline constexpr int16_t kErrQbfKind = -12943;
inline constexpr int16_t kErrQbfAccess = -12944;
inline constexpr int16_t kErrNotOpen = -12945;
inline constexpr int16_t kErrNoUpdateAccess = -12946;
inline constexpr int16_t kErrNoInsertAccess = -12947;
inline constexpr int16_t kErrNoDeleteAccess = -12948;
inline constexpr int16_t kErrUpdateKind = -13153, kErrDeleteKind = -13154, kErrInsertKind = -13155;
inline constexpr int16_t kErrZeroColumns = -13312;
inline constexpr int16_t kErrJoinNoColumns = -13313;
inline constexpr int16_t kErrRecursiveOpen = -13420;  // "Trigger - Recursive Open not allowed"
inline constexpr int16_t kErrTriggerColumn = -14412;
inline constexpr int16_t kErrTriggerSourceName = -14413;
inline constexpr int16_t kErrTriggerSourceColumn = -14414;
inline constexpr int16_t kErrTriggerDestName = -14415;
inline constexpr int16_t kErrTriggerDestColumn = -14416;
inline constexpr int16_t kErrTriggerCursor = -14417;
inline constexpr int16_t kErrTriggerDestMissing = -14418;
inline constexpr int16_t kErrTriggerView = -14419;
inline constexpr int16_t kErrValidation = -15065;

// One "?" marker of a change statement and the text it sends at execution.
struct ChangeParam {
    CResultColumn* column = nullptr;
    std::string value;
    bool null = false;
    // The value is bytes (a picture's), bound as binary rather than text.
    bool binary = false;
    SQLLEN indicator = 0;
};

struct InsertBatch;

// What the actions keep of a cursor between calls.
struct CursorActionState {
    RtHandle handle = 0;
    int32_t eventResult = 0;
    uint8_t buttons[kMaxButtons + 1][kButtonRecordSize] = {};
    std::vector<ChangeParam> params;
    std::string preparedText;  // the insert statement kept prepared
    int prepares = 0;          // statements prepared on the change handle
    bool endFired = false;     // the last-record event of this open has fired
    // The rows as they were read, kept at the first change of a row whose
    // changes stay in the row file, so that the later statement finds the
    // row by the values the database still holds; by physical row number,
    // for the open they were taken in.
    std::map<int32_t, std::vector<uint8_t>> originals;
    int16_t originalsOpen = -1;
    // The action brought its record without showing it: the bound objects
    // hold another row.
    bool broughtUnshown = false;
    // The physical row the last action read (action 23), 0 after any other.
    int32_t readPhysical = 0;
    // Prepared inserts not yet sent (insert_batch.cpp), and the code of a
    // record refused when a statement of another stream sent them.
    std::shared_ptr<InsertBatch> batch;
    int16_t batchRefusal = 0;
    // The last prepared insert's text and what it was made of (the table
    // text, each column and its name), so that a run of inserts into the
    // same columns does not make the same text again for every record.
    std::string insertText;
    std::string insertTable;
    std::string insertQuote;
    std::vector<std::pair<const void*, std::string>> insertColumns;
    std::unique_ptr<TextBuf> insertTarget;  // the table text of the insert being made
};
// Finds (the first time) or makes the state of the cursor; ActionState is the
// way to it, at hand once found.
CursorActionState& FindActionState(CSqlCursor& c);
inline CursorActionState& ActionState(CSqlCursor& c) {
    CursorActionState* st = c.actionState;
    return st && st->handle == c.handle ? *st : FindActionState(c);
}

// The dispatcher: every action on an opened stream, with the text, result,
// lParam and wParam of the action call. A 16-bit status.
int16_t CursorAct(CSqlCursor& c, int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam);
int16_t CheckActionAccess(CSqlCursor& c, int16_t code);
// Drops the host's bindings of every column of the cursor (a close with wParam set).
void UnbindHostPorts(CSqlCursor& c);
int16_t EstablishCurrency(CSqlCursor& c, int32_t* out);
// Fires a cursor event to the stream's host; the handler's answer.
int32_t FireCursorEvent(CSqlCursor& c, int16_t event, int32_t first, int32_t* auxiliary, int32_t offset,
                        int32_t second);
int16_t LogRecord(CSqlCursor& c, int16_t file);
int16_t SearchColumn(CSqlCursor& c, const char* text, int16_t column, int32_t first, int32_t* out);

// The change operations (text: table name or null).
int16_t UpdateRecord(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam);
int16_t InsertRecord(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam);
int16_t DeleteRecord(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam);
// The changes of one table of a join, from a row kept in the row file.
int16_t UpdateJoinTable(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam);
int16_t InsertJoinTable(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam);
int16_t DeleteJoinTable(CSqlCursor& c, const char* table, int32_t* result, int32_t lParam, int16_t wParam);
// Runs the statement in c.executed with the markers noted: prepared (-11091),
// executed (-11092), its row count in *count. Mode kChangeKeyed: an update or
// delete of one row by its key, refused (-12933) and undone when it changed
// more; kChangeInsert: an insert; kChangeGeneric: a statement of the
// application's own (kind 4), any number of rows.
inline constexpr int16_t kChangeKeyed = 0, kChangeGeneric = 4, kChangeInsert = 10;
int16_t ExecuteChangeStatement(CSqlCursor& c, int32_t* count, int16_t mode);
// The rows the generated UPDATE or DELETE in c.executed would change (its
// WHERE text counted with its markers' values); -1 when it cannot be told.
int32_t CountRowsToChange(CSqlCursor& c);
int16_t ExecutePreparedInsert(CSqlCursor& c, int32_t* count);

// Batched inserts (insert_batch.cpp). On a connection with kCapBatchInserts a
// prepared insert whose outcome nothing watches (no query or pre-insert
// events, no expression columns, no key to read back) and whose values fit
// their columns waits in the cursor's batch; the batch goes to the database
// as one INSERT of many rows when it is full, before any other action on the
// cursor, before a statement of another stream on the connection, and before
// a commit. A batch the database refuses is sent again row by row, so that
// the rows before the refused record are stored, its error is reported as a
// single insert reports it, and the rows after it are not stored; the cursor
// is then put back as it stood before the refused record's insert, and the
// call that sent the batch returns that record's code.
//
// Whether the insert now in c.executed and the cursor's markers may wait.
bool InsertMayWait(CSqlCursor& c, const std::vector<CResultColumn*>& taking);
// Queues that insert: 1, or 0 when it goes alone after all; first a batch of
// another statement is sent (its refused record's code is returned).
int16_t QueueInsert(CSqlCursor& c, const std::vector<CResultColumn*>& taking);
// The queued insert was written to the row file at physical row `row`; a
// full batch is sent (0 or the refused record's code).
int16_t QueuedInsertStored(CSqlCursor& c, int32_t row);
// Sends the cursor's waiting inserts: 0, or the refused record's code.
int16_t SendInsertBatch(CSqlCursor& c);
// The refusal left by a batch that a statement of another stream sent (0 when
// none); taking it clears it.
int16_t TakeBatchRefusal(CSqlCursor& c);
// Sends (send) or drops the waiting inserts and forgets the batch.
void EndInsertBatch(CSqlCursor& c, bool send);
// A statement of another stream is about to run on `hdbc`.
void SendInsertBatchesOf(SQLHDBC hdbc, const void* except);

// Triggers.
int16_t ParseTrigger(CSqlCursor& c, const char* text, CSqlCursor** target, CColumn** local, CColumn** other,
                     std::string* condition, bool design);
int16_t CursorTrigger(CSqlCursor& c, int32_t record, int16_t code);
// The fetch triggers that end every displayed fetch; errors are not returned.
void RunFetchTriggers(CSqlCursor& c);
int16_t CloseDetails(CSqlCursor& c);
