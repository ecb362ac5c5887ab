// The cursor: the data stream over one ODBC statement, catalog call, stored
// procedure, import/export file or memory table. Building classifies and
// prepares the statement, opening executes it, fetching moves rows from ODBC
// through the record buffer into the temporary row files and back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data_stream.h"
#include "db_sql.h"
#include "kvlib/cursor_info.h"
#include "record_layout.h"
#include "row_files.h"

class CRtApplication;

enum CursorKind : int16_t {
    kCursorTables = 1,
    kCursorColumns = 2,
    kCursorSelect = 3,
    kCursorGeneric = 4,
    kCursorStatistics = 5,
    kCursorSpecialColumns = 6,
    kCursorImport = 7,
    kCursorExport = 8,
    kCursorTypeInfo = 9,
    kCursorMemory = 10,
    kCursorLookup = 11,
    kCursorProcedures = 12,
    kCursorProcedureCall = 13,
    kCursorProcedureColumns = 15,
};

// Access-mode word (with the change and query bits of data_stream.h).
inline constexpr uint32_t kAccBrowse = 0x00000008;
// Change anyway: a join may be changed and a protected row changed and
// refetched, because the stream keeps every change in its row file (marked in
// the rows' flags) until the commit and batch exports write them back.
inline constexpr uint32_t kAccChangeAnyway = 0x00000020;
inline constexpr uint32_t kAccFirstColumnKey = 0x00000080;
inline constexpr uint32_t kAccFirstTwoColumnsKey = 0x00000100;
inline constexpr uint32_t kAccRefetch = 0x00000400;
inline constexpr uint32_t kAccButtons = 0x00000800;
inline constexpr uint32_t kAccTolerate = 0x00001000;
inline constexpr uint32_t kAccSubstitute = 0x00004000;
inline constexpr uint32_t kAccFetchEventOnDisplay = 0x00010000;
inline constexpr uint32_t kAccFetchEvents = 0x00100000;
inline constexpr uint32_t kAccQueryEvents = 0x00800000;
inline constexpr uint32_t kAccChangeBits = kAccUpdate | kAccInsert | kAccDelete;

// State word.
inline constexpr uint32_t kStateAllFetched = 0x0002;
inline constexpr uint32_t kStatePrepared = 0x0004;
inline constexpr uint32_t kStateOpen = 0x0008;
inline constexpr uint32_t kStateTriggers = 0x0010;
inline constexpr uint32_t kStateEvents = 0x0020;
inline constexpr uint32_t kStateFetchFailed = 0x0080;
inline constexpr uint32_t kStateHasWhere = 0x0200;
inline constexpr uint32_t kStateHasOrderBy = 0x0400;
inline constexpr uint32_t kStateHasGroupBy = 0x0800;
inline constexpr uint32_t kStateNoStatusText = 0x4000;

// Option flags.
inline constexpr uint32_t kOptGroups = 0x01;
inline constexpr uint32_t kOptSilentPass = 0x40;
inline constexpr uint32_t kOptFetchAllOnOpen = 0x80;
inline constexpr uint32_t kOptGroupStart = 0x02;
inline constexpr uint32_t kOptGroupEnd = 0x04;

// Connection capability bits the cursor reads.
inline constexpr uint32_t kCapQualifyStar = 0x00010000;
inline constexpr uint32_t kCapRowId = 0x00020000;
inline constexpr uint32_t kCapOneStatement = 0x00080000;
inline constexpr uint32_t kCapParameters = 0x01000000;
// Mode bit 0x800000 of the connection (a driver quirk bit that no statement
// building reads): its prepared inserts may wait in batches of many rows.
inline constexpr uint32_t kCapBatchInserts = 0x00800000;

// BVN_FETCH modes.
enum FetchMode : int16_t {
    kFetchNext = 0,
    kFetchFirst = 1,
    kFetchLast = 2,
    kFetchPrevious = 3,
    kFetchAbsolute = 4,
    kFetchRelative = 5,
    kFetchCurrent = 7,
};

// ShowRecord modes.
inline constexpr int16_t kShowCurrent = 0, kShowClear = 1, kShowDefaults = 2;
// ReadBoundValues modes.
inline constexpr int16_t kReadQuery = 2, kReadUpdate = 3, kReadInsert = 4;
// Refetch flags.
inline constexpr int16_t kRefetchNoShow = 0x1, kRefetchOnlyInRefetchMode = 0x2;

// Host program's variable types.
inline constexpr int16_t kHostLong = 4, kHostShort = 5, kHostDate = 9, kHostTime = 10, kHostTimestamp = 11;

inline constexpr int16_t kEndOfData = -300;
inline constexpr int kMaxSpecialColumnRows = 8192;
inline constexpr int16_t kMaxImportColumns = 256;
inline constexpr int16_t kMaxInfoColumns = 255;
inline constexpr int16_t kInfoColumnSize = 250;
inline constexpr uint16_t kLongCutSize = 1024;
inline constexpr uint16_t kExecutedGrowth = 1000;
inline constexpr int kImpExpMaxColumnSize = 4096;
// A dBASE memo is read whole up to this length while the record (at most
// 32 KiB) holds it; else it is cut as the other columns are.
inline constexpr int kImpExpMaxMemoSize = 16384;

// Error codes of the cursor.
inline constexpr int16_t kErrNoColumnMemory = -10115;
inline constexpr int16_t kErrRecordMemory = -10118;
inline constexpr int16_t kErrNoConnection = -10210;
inline constexpr int16_t kErrEmptyStatement = -10211;
inline constexpr int16_t kErrNoSelect = -10212;
inline constexpr int16_t kErrLookupNoSelect = -10213;
inline constexpr int16_t kErrUnknownKind = -10214;
inline constexpr int16_t kErrQbfMode = -10215;
inline constexpr int16_t kErrOpenParams = -10216;
inline constexpr int16_t kErrIllegalCursorType = -10237;  // "Cursor Build - illegal cursor type"
inline constexpr int16_t kErrEventsOnKind = -12940;
inline constexpr int16_t kErrModifyKind = -12941;      // "Modify not permitted on this cursor"
inline constexpr int16_t kErrExportNoInsert = -12942;  // "Export cursor must have Insert accessmode set"
inline constexpr int16_t kErrImpExpNoType = -10224;
inline constexpr int16_t kErrCdfColumnSize = -10225;
inline constexpr int16_t kErrImportType = -10226;
inline constexpr int16_t kErrMemoryKind = -10227;
inline constexpr int16_t kErrExportType = -10228;
inline constexpr int16_t kErrImpExpNoName = -10229;
inline constexpr int16_t kErrFetchMode = -10240;
inline constexpr int16_t kErrFetchText = -10241;
inline constexpr int16_t kErrInfoColumns = -10243;
inline constexpr int16_t kErrColInfoNumber = -10244;
inline constexpr int16_t kErrSubstBuild = -10310;
// Also the answers of a query by form and of an open whose added text would
// end the statement and start another (nothing is executed).
inline constexpr int16_t kErrSubstQbf = -10311;
inline constexpr int16_t kErrSubstOpen = -10312;
inline constexpr int16_t kErrAllocStmt = -11020;
inline constexpr int16_t kErrAllocChangeStmt = -11021;
inline constexpr int16_t kErrCloseStmt = -11063;
inline constexpr int16_t kErrUnbindStmt = -11064;
inline constexpr int16_t kErrExecute = -11065;
inline constexpr int16_t kErrNumResultCols = -11066;
inline constexpr int16_t kErrKeyDetection = -11067;
inline constexpr int16_t kErrLookup = -11072;
inline constexpr int16_t kErrTables = -11073;
inline constexpr int16_t kErrCatalog = -11074;
inline constexpr int16_t kErrStatistics = -11075;
inline constexpr int16_t kErrSpecialColumns = -11076;
inline constexpr int16_t kErrTypeInfo = -11077;
inline constexpr int16_t kErrDescribeCount = -11079;
inline constexpr int16_t kErrRowIdInfo = -11082;
inline constexpr int16_t kErrRowIdStatistics = -11084;
inline constexpr int16_t kErrFetchAfterFailure = -11085;
inline constexpr int16_t kErrFetchFailed = -11086;
inline constexpr int16_t kErrReread = -11087;
inline constexpr int16_t kErrFewerColumns = -11250;
inline constexpr int16_t kErrFewerResultColumns = -11251;
inline constexpr int16_t kErrColumnSequence = -11810;
inline constexpr int16_t kErrCatalogParse = -12137;
inline constexpr int16_t kErrNoTable = -12140;
inline constexpr int16_t kErrDuringEvent = -12410;
inline constexpr int16_t kErrNotPrepared = -12411;
inline constexpr int16_t kErrAlreadyOpen = -12412;
inline constexpr int16_t kErrImportOpen = -12413;
inline constexpr int16_t kErrExportOpen = -12414;
inline constexpr int16_t kErrImportOnce = -12420;
// "Import Export Error": a record of an import file that cannot be read.
inline constexpr int16_t kErrImportRead = -12500;
inline constexpr int16_t kErrFileOpen = -12510;
inline constexpr int16_t kErrRecInfo = -12511;
inline constexpr int16_t kErrTooManyFileColumns = -12512;
inline constexpr int16_t kErrCdfColumn = -12513;
inline constexpr int16_t kErrDbaseColumn = -12514;
inline constexpr int16_t kErrExportPutData = -12515;
inline constexpr int16_t kErrWriteRecord = -12516;
inline constexpr int16_t kErrExportColumn = -12517;
inline constexpr int16_t kErrFetchCurrent = -12620;
inline constexpr int16_t kErrJoinModify = -12915;
inline constexpr int16_t kErrNoPrimaryKey = -12916;
inline constexpr int16_t kErrNonBrowse = -12920;
inline constexpr int16_t kErrCannotRefetch = -12921;
inline constexpr int16_t kErrSetCursorInfo = -12922;
inline constexpr int16_t kErrSetColInfo = -12923;
inline constexpr int16_t kErrProtectedRow = -12924;
// A row that was read before but is no longer in the database: the cursor
// stays on it, so the rows after it remain reachable, which -300 would hide.
inline constexpr int16_t kErrRowDeleted = -12925;
inline constexpr int16_t kErrFetchClosed = -13410;
inline constexpr int16_t kErrFetchNextClosed = -13411;
inline constexpr int16_t kErrTruncatedShown = -13800;
inline constexpr int16_t kErrNoMoreResults = -14800;

// One parameter of a stored-procedure call (KVBINDPROCPARAM).
struct ProcParam {
    uint16_t number = 0;
    int16_t direction = SQL_PARAM_INPUT;
    int16_t bindingType = SQL_C_CHAR;
    int16_t sqlType = SQL_CHAR;
    uint32_t columnSize = 0;
    int16_t scale = 0;
    void* buffer = nullptr;
    int32_t bufferLength = 0;
    SQLLEN* indicator = nullptr;
};

// A column's binding to a variable of the host program.
struct HostBinding {
    void* buffer = nullptr;
    int32_t length = 0;  // 0: the buffer is an open file record (not supported here)
    int16_t type = 0;    // kHostLong, kHostShort, kHostDate, kHostTime, kHostTimestamp, else text
    uint16_t* indicator = nullptr;
};

// A statement read past its first rows (the first screens, which come one
// row at a time) is taken from the driver in blocks: of this many rows at
// most, in buffers of this many bytes at most, and not at all when fewer rows
// than the last figure fit.
inline constexpr int32_t kFetchBlockAfterRows = 100;
inline constexpr SQLULEN kFetchBlockRows = 1000;
inline constexpr size_t kFetchBlockBytes = 256 * 1024;
inline constexpr SQLULEN kFetchBlockMinRows = 16;

// Rows taken from the driver many at a time (a block cursor: the column
// values in arrays, one element per row) once a statement is being read
// through; the cursor then moves them into its columns one row at a time, as
// if each had come from a fetch of its own.
struct FetchBlock {
    struct Column {
        CResultColumn* column = nullptr;
        std::vector<char> values;
        std::vector<SQLLEN> lengths;
    };
    std::vector<Column> columns;
    std::vector<SQLUSMALLINT> status;
    SQLULEN fetched = 0;  // rows the last block call brought
    SQLULEN next = 0;     // the next of them to hand out
    bool failed = false;  // the row after the last of them failed
};

class CSqlCursor : public CCursor {
public:
    CSqlCursor();
    ~CSqlCursor() override;
    CSqlCursor(const CSqlCursor&) = delete;
    CSqlCursor& operator=(const CSqlCursor&) = delete;

    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Build(const char* statement, int16_t kind, const char* connection, uint32_t access,
                  const char* expressionText, const char* groupText) override;
    // The action dispatcher (CursorAct, cursor_actions.cpp).
    int16_t Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) override;
    int16_t GetColumnCount() override;
    int16_t GetPortRowMode(int16_t column) override;
    int32_t RecordCount() override { return recordsRead; }
    CTempCursorFile* RowFile() override { return rowFilePtr; }
    void ResetCursor() override { Reset(0); }
    void RunAgain() override { RunCursor(); }
    void Unprepare() override {
        stateWord &= ~kStatePrepared;
        preparedFlag = 0;
    }
    bool IsOpen() const override { return (stateWord & kStateOpen) != 0; }
    bool IsPrepared() const override { return (stateWord & kStatePrepared) != 0; }

    // Building (cursor_build.cpp).
    int16_t BuildCursor(const char* statementText, int16_t kind, const char* connection, uint32_t access,
                        const char* expressionText, const char* groupText);
    int16_t Reset(int16_t flag);
    int16_t IsCursor() const;
    int16_t EnsureCurrentRecord();

    // Opening (cursor_open.cpp).
    int16_t Open(const char* extra, int16_t* outResult, int16_t r1 = 0, int16_t r2 = 0, int16_t r3 = 0);
    int16_t QueryByForm(const char* text, uint16_t mode);
    int16_t Close();
    int16_t PrepareAndDescribe(bool reopen, bool wantKeys, bool keysFromSpecial);
    int16_t SplitStatement(TextBuf* stopToken);
    int16_t CloseStatement(bool signal);
    int16_t RenewStatement(SQLHSTMT* statementHandle);
    int16_t CompleteOpen();
    void ShowFetchStatus(int16_t result, int32_t record);

    // Fetching (cursor_fetch.cpp).
    int16_t Fetch(const char* actionText, int32_t* outRecord, int32_t record, int16_t mode);
    int16_t FetchAbsolute(int32_t record, int16_t mode);
    virtual int16_t FetchNextFromSource();
    virtual void AfterFetch() {}
    // 1 for a view over another stream, 0 for a cursor of its own.
    virtual int16_t IsView() const { return 0; }
    // The change operations of the dispatcher (change_statements.cpp); a view
    // carries them to its parent first.
    virtual int16_t UpdateRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam);
    virtual int16_t InsertRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam);
    virtual int16_t DeleteRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam);
    // The cursor's reactions to signals, with the changes its views make
    // through it (view_stream.cpp).
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    // Empties the header and the column areas of a record buffer.
    void ClearRecord(uint8_t* record);
    int16_t BringRecord(int32_t record, int16_t flags);
    int16_t Refetch(int16_t flags);
    int16_t RunCursor();
    int16_t ShowRecord(int16_t mode);
    int16_t ReadBoundValues(int16_t mode);
    int16_t ReadHostValues();
    int16_t CopyToHost();
    // Report fetch over the master and its fetch-trigger details (cursor_groups.cpp).
    int16_t RWFetch(int32_t record, int16_t mode, int32_t context, int16_t callType);
    // Group processing of a grouped fetch (cursor_groups.cpp).
    int16_t FetchGrouped(int32_t record, int16_t mode);
    int16_t GroupBreakCheck();
    void FireBeforeGroupEvents();
    void NoteGroupStarts();
    void FireAfterGroupEvents();
    void ClearHostGroupFlags();
    void SaveAggregates();
    void RestoreAggregates();
    int16_t SortByGroups();
    // Navigation and edit buttons (cursor_buttons.cpp).
    int16_t UpdateButtonMask();
    int16_t BindEnableMask(uint32_t* hostMask);
    int16_t SetButtonState(uint32_t control, int16_t hosted, bool enable);
    // The hidden key columns sit behind the computed columns; while `on`, they
    // carry their number in the result set instead of their place.
    void ResultNumbers(bool on);
    int16_t CursorInfo(KVCURSORINFO* record, bool set);
    int16_t ColumnInfo(KVCOLINFO* record, bool set, int16_t number);
    // Binds column `number` to a variable of the host program.
    int16_t BindHost(int16_t number, const HostBinding& binding);

    // Result sets by kind (result_sets.cpp).
    int16_t DescribeResult();
    int16_t MarkOpened();
    int16_t AddRowIdColumns();
    SQLRETURN FetchRaw(SQLHSTMT hstmt);
    // The block cursor of a statement read through (cursor_fetch.cpp): made
    // after the first rows, given up when the statement ends or is dropped
    // (`open` tells that the handle stays for another execution).
    bool StartFetchBlock(SQLHSTMT hstmt);
    SQLRETURN FetchFromBlock(SQLHSTMT hstmt);
    void DropFetchBlock(SQLHSTMT open);
    void Trace(const char* text, int16_t level, int32_t number = 0, const char* second = nullptr);
    int16_t BindProcParam(const ProcParam& param);
    void FreeProcParams() { procParams.clear(); }
    int16_t OpenProcedureResult(const char* binding);
    int16_t WriteExportRecord(bool* written);

    // What the cursor keeps.
    SQLHDBC hdbc = SQL_NULL_HDBC;
    SQLHSTMT mainStatement = SQL_NULL_HSTMT;
    SQLHSTMT changeStatement = SQL_NULL_HSTMT;
    SQLHSTMT refetchStatement = SQL_NULL_HSTMT;
    std::vector<ProcParam> procParams;
    TextBuf tableName;
    TextBuf tableAlias;
    TextBuf connectionName;
    char dbmsName[32] = "";
    int16_t tableCount = 0;
    uint16_t lastQbfMode = 0;
    int16_t keyParameterCount = 0;
    uint32_t capabilities = 0;
    int32_t reservedCounters[2] = {0, 0};
    int32_t currentRecord = 0;
    int16_t reservedWords[2] = {0, 0};
    int16_t cursorKind = 0;
    int16_t substitutionCount = 0;
    CTempCursorFile rowFile;
    CTempCursorFile* rowFilePtr = &rowFile;
    // What the dispatcher keeps of this cursor between actions
    // (ActionState), found once instead of at every action.
    struct CursorActionState* actionState = nullptr;
    uint8_t positionBlock[kIndexEntrySize] = {};
    int32_t generation = 0;
    int16_t newRecordPending = 0;
    uint32_t groupBreakWord = 0;
    int16_t rowReadFlag = 0;
    int16_t positioned = 0;
    int32_t recordsRead = 0;
    TextBuf executed;
    int16_t primaryKeyCount = 0;
    int16_t impExpHandle = -1;
    int16_t impExpFormat = 0;
    int16_t impExpColumnSize = 0;
    char impExpDatePattern[kDateFormatSize] = "";
    int16_t preparedFlag = 0;
    int16_t openCount = 0;
    int16_t hiddenColumnCount = 0;
    // Hidden keys found after the statement was described: they are in the
    // statement but become columns only when it is described again at open.
    int16_t undescribedHiddenCount = 0;
    int16_t preOpenResult = 0;
    int32_t currency = 0;
    int32_t physicalNumber = 0;
    TextBuf expressionText;
    int16_t expressionColumnCount = 0;
    int16_t rebindFlag = 0;
    uint32_t optionFlags = 0;
    int16_t groupCount = 0;
    int16_t spareWords[2] = {-1, -1};
    int16_t reportFetchFlag = 0;
    int16_t procedureExecuted = 0;
    ColumnDbLink link;
    std::vector<HostBinding> hostBindings;
    // Where the statement's own condition begins in the executed statement
    // after a split (just behind WHERE), -1 without one.
    int32_t whereStart = -1;
    // Key names found before the statement was described, marked after it.
    std::vector<std::string> pendingKeys;
    // Group scan state: the last record whose group state is known, and
    // whether the last record of a fully fetched cursor was reached.
    int32_t groupKnownRecord = 0;
    int16_t lastRecordFlag = 0;
    // Report fetch context: the saved current records of the master and its details.
    std::vector<int32_t> reportContext;
    // Enable mask of the registered buttons, and the host's copy of it.
    uint32_t buttonMask = 0;
    uint32_t* hostMaskPointer = nullptr;
    std::unique_ptr<FetchBlock> fetchBlock;
    // A block was tried for this execution of the statement (and not made).
    bool fetchBlockTried = false;

private:
    int16_t BuildSelect();
    int16_t BuildCatalog();
    int16_t RunCatalogCall();
    int16_t BuildProcedureCall();
    int16_t BuildImport();
    // A dBASE memo column of an import: read whole rather than cut at the
    // delimited formats' column size.
    bool IsImportMemo(const CColumn* c) const;
    int16_t BuildExport();
    int16_t OpenImpExpFile(bool exportFile);
    int16_t OpenExport();
    int16_t OpenWithoutStatement();
    int16_t ParseCatalogArgs(int count, std::vector<std::string>* args);
    int16_t StatementCheck(int16_t* firstKeyword);
    int16_t DescribeColumns(SQLSMALLINT count);
    int16_t BindColumns();
    int16_t FindKeys(bool appendHidden);
    int16_t RereadByKey(int16_t flags);
    int16_t TransferRow(SQLHSTMT hstmt, int16_t flags);
    void JoinCondition(const char* condition, bool anyCondition);
    void WrapOwnCondition();
    void AppendRest(LexScanner* scanner, const TextBuf& stop);
    bool ListBound() const;
    CRtApplication& App() const { return *owner; }
    int16_t SubstituteInto(const char* text, TextBuf* out);
};

// Rewrites the colon-prefixed parameters of `statement` into `out` as SQL
// literals (value_lists.cpp). The number substituted, or a negative code.
// Whether `text` holds a ";" outside quotes and comments (cursor_open.cpp).
bool HasStatementSeparator(const char* text);
int16_t SubstituteParameters(const char* connectionName, const char* statement, TextBuf* out, CRtApplication* app);
int16_t SubstituteParameter(const char* token, std::string* out, const char* connectionName, bool literal,
                            CRtApplication* app);

// The value a control of one value shows for column `c`: a date, time or
// timestamp in the display format (kept in `*shown`), any other value, and a
// value the format cannot show, as it is (cursor_fetch.cpp).
const char* ShownByControl(CColumn* c, const char* v, std::string* shown);

// Event 7046 of a row: read from the source, reread by its key, or shown by
// a fetch (cursor_actions.cpp). The handler's answer, 0 when not fired.
inline constexpr int16_t kFetchEventRead = 200, kFetchEventReread = 201, kFetchEventShown = 202;
int32_t FireFetchEvent(CSqlCursor& c, int16_t code);
