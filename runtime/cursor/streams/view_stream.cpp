// The view data stream: building its columns over the parent's, opening it
// with a sort-filter text, reading its rows lazily from the parent or the sort
// file into its own index over the parent's data file, carrying its changes
// to the parent and repeating the parent's changes, and following the
// parent's current record. Also the parent cursor's side of those changes.
#include "view_stream.h"

#include <cstring>
#include <ostream>
#include <string>

#include "application.h"
#include "cursor_changes.h"
#include "derived_streams.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"
#include "kvcommon/scanners.h"
#include "kvlib/app.h"
#include "record_layout.h"
#include "rt_form_base.h"
#include "signals.h"

namespace {

// The lexer gets this list twice, as both of its delimiter sets. The comma is the first entry, so
// it comes back as kLexDelimiterBase + 1, the code that BuildColumns tests for.
constexpr char kCommaList[] = ",\0";
constexpr uint32_t kColOrderMark = 0x1000;
// Column flags a view column does not take over from its parent column: the
// view holds values, it computes none.
constexpr uint32_t kColNotCopied = kColComputed | kColValueExpr | kColChanged | kColTruncated | kColOrderMark;

// A null or empty text counts as blank too.
bool AllBlank(const char* text) {
    for (const char* p = text; p && *p; ++p) {
        if (*p != ' ' && *p != '\t') return false;
    }
    return true;
}

// A null or empty text is not a number, and neither is one with a sign or a space: "-1" is looked
// up as a column name. What passes can go to std::stol without a parse failure.
bool AllDigits(const char* text) {
    if (!text || !*text) return false;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

void CopyText(TextBuf* to, const TextBuf& from) { TextBufSet(to, from.c_str()); }

}  // namespace

// ---------------------------------------------------------------- the parent's side

int16_t CSqlCursor::Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) {
    // Another stream's statement may read or depend on the inserts held back.
    if (list == kSignalListData && code == KVSIG_STATEMENT_CLOSED && info)
        SendInsertBatchesOf(static_cast<SQLHDBC>(info), source);
    // Signals of the view change range end here with 0, whichever stream sent them. Only a real
    // view whose parent is this cursor has its change carried out.
    if (source != this && list == kSignalListData && code >= KVSIG_VIEW_DELETED && code <= KVSIG_VIEW_INSERTED) {
        auto* view = dynamic_cast<CCursorView*>(source);
        if (view && view->kindCode == kStreamCursorView && view->parent == this)
            CursorTakeViewChange(*this, *view, code);
        return 0;
    }
    return CCursor::Notify(source, list, info, value, code);
}

// Runs inside the view's SignalSend, so the outcome cannot travel by return value, which is 0 on
// every path. A failure is left in the parent's deferredError, which the view clears before the
// signal and reads after it. The stored location of the parent's row comes back in
// view.sourceEntry.
int16_t CursorTakeViewChange(CSqlCursor& cursor, CCursorView& view, int16_t code) {
    // The view's record header holds the parent's physical row, while the cursor's actions want a
    // record number, hence the unmapping. Without a buffer or a parent row the number is 0, and
    // delete and update then do nothing.
    int32_t stored = view.recordBuffer ? LoadI32(view.recordBuffer + kHdrParentRecord) : 0;
    int32_t number = stored > 0 ? cursor.rowFilePtr->UnmapRecordNumber(stored) : 0;
    int32_t result = 0;
    int32_t physical = 0;
    switch (code) {
    case KVSIG_VIEW_DELETED:
        // A delete leaves view.sourceEntry alone, as no parent row remains to point at. The view's
        // DeleteRecord fills it from its own row instead.
        if (number > 0) cursor.Act(KVACT_DELETE_RECORD, nullptr, &result, number, 0);
        return 0;
    case KVSIG_VIEW_UPDATED:
        if (number <= 0) return 0;
        // The parent must stand on the record before CopyToParent runs. That call overwrites only
        // the columns the view has, and the others must keep the values of this record.
        if (int16_t rc = cursor.BringRecord(number, kRefetchNoShow); rc < 0) {
            cursor.deferredError = rc;
            return 0;
        }
        view.CopyToParent();
        cursor.Act(KVACT_UPDATE_CURRENT, nullptr, &result, 0, 0);
        physical = cursor.rowFilePtr->MapRecordNumber(number);
        break;
    case KVSIG_VIEW_INSERTED: {
        // The columns are emptied first, because those without a counterpart in the view would
        // otherwise carry the values of the parent's current record into the new one.
        int16_t visible = cursor.GetColumnCount();
        for (int16_t i = 1; i <= visible; ++i) {
            if (CColumn* c = cursor.GetColumn(i)) c->SetValue("", 0);
        }
        view.CopyToParent();
        // A successful insert is followed by a fetch of the parent's last read record, number
        // recordsRead, which makes the new record current. The insert's error is put aside before
        // that fetch can overwrite it.
        int16_t status = cursor.Act(KVACT_INSERT_CURRENT, nullptr, &result, 0, 0);
        int16_t failure = cursor.deferredError;
        if (status >= 0 && result > 0) {
            int32_t fetched = 0;
            cursor.Act(KVACT_FETCH, nullptr, &fetched, cursor.recordsRead, kFetchAbsolute);
            // The view takes the insert's outcome, not the fetch's.
            cursor.deferredError = failure;
        }
        physical = cursor.rowFilePtr->MapRecordNumber(cursor.recordsRead);
        break;
    }
    default:
        return 0;
    }
    // The view's row points at the parent's row as it is stored now (an
    // update may have moved its blob).
    uint8_t entry[kIndexEntrySize] = {};
    if (physical > 0 && cursor.rowFilePtr->ReadEntry(physical, entry, kRowFileIndex) >= 0) {
        std::memcpy(view.sourceEntry, entry, kIndexEntrySize);
        StoreI32(view.sourceEntry + kEntryParent, physical);
    }
    return 0;
}

// ---------------------------------------------------------------- life

CCursorView::CCursorView() {
    SetTypeText("ODcAV");
    // The inherited cursor code works through rowFilePtr, so from here on it reads and writes the
    // view's own index and not that of the base class.
    rowFilePtr = &viewFile;
}

CCursorView::~CCursorView() {
    viewFile.Close(kRowFileBoth);
    sortFilter.Reset();
}

int16_t CCursorView::IsViewObject() const { return std::strncmp(typeText, "ODcAV", 5) == 0 && owner ? 0 : -1; }

// Drops the link to the parent and the column map along with the files. Build therefore calls it
// before it sets any of them, and a view that was reset must be built again before it can open.
int16_t CCursorView::Reset(int16_t flag) {
    sortFilter.Reset();
    viewFile.Close(kRowFileBoth);
    rowFilePtr = &viewFile;
    parent = nullptr;
    actingMark = nullptr;
    synchronise = 0;
    parentRecord = 0;
    ownColumnCount = 0;
    sourceColumns.clear();
    std::memset(sourceEntry, 0, sizeof sourceEntry);
    return CSqlCursor::Reset(flag);
}

// Does nothing while an event is running, so a handler cannot delete the view under its caller.
// The signal registration goes first, then the contents, and the object deletes itself at the end:
// the caller must not use the pointer afterwards.
void CCursorView::Destroy() {
    if (stateWord & kStateEvents) return;
    if (owner) SignalListRemove(this, kSignalSelectList1 | kSignalSelectList2, owner);
    Reset(0);
    hostObject = nullptr;
    Cleanup();
    Trace("View Destroyed", 5);
    delete this;
}

void CCursorView::Dump(std::ostream* stream, int16_t mode) {
    DumpDerivedStream(*this, stream, mode, sortFilter.FilterText(), sortFilter.SortText());
}

// ---------------------------------------------------------------- build

int16_t CCursorView::Build(const char* columnList, int16_t, const char* parentName, uint32_t access, const char*,
                           const char*) {
    Trace("Build View -1", 5);
    UpdateButtonMask();
    if (stateWord & kStateEvents) return kErrDuringEvent;
    if (!owner || !parentName || !*parentName) return kErrEmptyStatement;
    // The parent is a cursor of its own that browses: not a view, not a crosstab.
    auto* found = dynamic_cast<CSqlCursor*>(owner->FindDataStream(parentName, Form()));
    // All unsuitable parents get the same error: an unknown name, the view itself, another kind of
    // stream, a view, or a cursor without browse access.
    if (!found || found == this || found->kindCode != kStreamCursor || found->IsView() ||
        !(found->accessMode & kAccBrowse)) {
        return kErrEmptyStatement;
    }
    std::string parentConnection = found->connectionName.c_str();
    TextBuf text;
    int16_t substituted = 0;
    if (access & kAccSubstitute) {
        int16_t n = SubstituteParameters(parentConnection.c_str(), columnList ? columnList : "", &text, owner);
        if (n < 0) return kErrSubstBuild;
        substituted = n;
    } else {
        TextBufSet(&text, columnList ? columnList : "");
    }
    // The reset clears parent, synchronise and the column map, so the parent, the substituted text
    // and its count wait in locals until it is done.
    Reset(0);
    substitutionCount = substituted;
    TextBufSet(&connectionName, parentConnection.c_str());
    dbmsName[0] = '\0';
    std::string list = text.c_str();
    list = kv::Trim(list);
    // An empty or blank list means all the visible columns of the parent.
    if (list.empty()) list = "*";
    TextBufSet(&statement, list.c_str());

    parent = found;
    synchronise = (access & kAccSynchronise) ? 1 : 0;
    // A view never gets more than its parent has. In the low word the requested bits are cut to
    // those a view may keep, browse is added, and the result is masked with the parent's; in the
    // high word a bit must be set on both sides.
    uint32_t low = ((access & 0xFFFFu & kViewAccessKept) | kAccBrowse) & (found->accessMode & 0xFFFFu);
    uint32_t high = (access & 0xFFFF0000u) & (found->accessMode & 0xFFFF0000u);
    accessMode = low | high;
    cursorKind = kCursorMemory;
    columnAreaSize = kColumnAreaStream;
    link = found->link;
    dbLink = &link;
    // In design mode a text with substituted parameters ends the build here with success, but
    // without columns, signal registration or preparedFlag.
    if (designMode == 1 && substitutionCount > 0) return 0;
    if (!(owner->env.Flags & kAppFlagStatusWindow)) stateWord |= kStateNoStatusText;
    // The view hears its parent, and the parent hears the view's changes.
    SignalListAdd(this, kSignalSelectList1 | kSignalSelectList2, owner);
    SignalListAdd(parent, kSignalSelectList2, owner);
    int16_t rc = BuildColumns();
    if (rc >= 0) preparedFlag = 1;
    UpdateButtonMask();
    return rc;
}

// Reads the column list. An item is "*", the number of a parent column, or a name; a name the
// parent does not know becomes a column of the view's own. The record layout comes last because it
// needs the complete set of columns.
int16_t CCursorView::BuildColumns() {
    LexScanner s;
    LexInit(owner, statement.c_str(), kCommaList, kCommaList, nullptr, &s);
    const int16_t n = parent->GetColumnCount();
    TextBuf token;
    // Adds an empty column and grows sourceColumns with it. Both are indexed by column number
    // minus 1, so a column that does not get the next number in sequence ends the build.
    auto create = [this](CResultColumn** made) -> int16_t {
        auto* column = new (std::nothrow) CResultColumn();
        if (!column) return kErrNoColumnMemory;
        int16_t expected = static_cast<int16_t>(columns.size() + 1);
        if (AddColumn(column) != expected) return kErrColumnSequence;
        sourceColumns.resize(columns.size(), 0);
        *made = column;
        return 0;
    };
    for (;;) {
        int16_t code = LexNext(&s, &token);
        if (code == kLexEnd) break;
        if (code == kLexWord && std::strcmp(token.c_str(), "*") == 0) {
            for (int16_t k = 1; k <= n; ++k) {
                CResultColumn* column = nullptr;
                if (int16_t rc = create(&column); rc < 0) return rc;
                if (int16_t rc = CopyParentColumn(column, k, nullptr); rc < 0) return rc;
            }
            continue;
        }
        if (code != kLexWord && code != kLexString) return kErrViewNameIllegal;
        std::string name = token.c_str();
        if (AllBlank(name.c_str())) return kErrViewNameEmpty;
        int16_t number = 0;
        if (AllDigits(name.c_str())) {
            // The length is tested before the conversion, so a long run of digits cannot overflow
            // std::stol, and the range test then makes the cast to 16 bits fit. With 12 parent
            // columns "7" gives 7, "13" is refused by range and "123456" by length.
            if (name.size() > 5 || std::stol(name) > n) return kErrViewNumberRange;
            number = static_cast<int16_t>(std::stol(name));
        } else {
            number = parent->ColumnNumberFromName(name.c_str());
            // The parent can find a name beyond its visible columns; such a column may not be
            // taken into a view.
            if (number > n) return kErrViewNumberRange;
        }
        CResultColumn* column = nullptr;
        if (int16_t rc = create(&column); rc < 0) return rc;
        if (int16_t rc = CopyParentColumn(column, number, name.c_str()); rc < 0) return rc;
        // The list may end after a name or after a comma: "A,B" and "A,B," both give two columns.
        // Two names without a comma between them are an error.
        code = LexNext(&s, &token);
        if (code == kLexEnd) break;
        if (code != kLexDelimiterBase + 1) return kErrViewNoComma;
    }
    if (int16_t rc = LayoutRecord(); rc < 0) return rc;
    stateWord |= kStatePrepared;
    return 0;
}

// Fills a column that create has already added to the list. A number of 0 or less, or one the
// parent has no column for, makes it a column of the view's own, named after the token.
int16_t CCursorView::CopyParentColumn(CResultColumn* column, int16_t number, const char* token) {
    CColumn* from = number > 0 ? parent->GetColumn(number) : nullptr;
    const char* name = from ? from->name : (token ? token : "");
    // The new column is already last in the list, so the scan stops on reaching it. The parent's
    // name is compared, not the token: when column 1 is called Id, the list "1,id" is refused as
    // repeated.
    for (CColumn* c : columns) {
        if (c == column) break;
        if (StrCompareNoCase(c->name, name) == 0) return kErrViewNameRepeated;
    }
    column->owner = owner;
    if (!from) {
        column->SetName(name);
        column->sqlType = SQL_CHAR;
        column->precision = kViewOwnColumnSize;
        column->displaySize = kViewOwnColumnSize;
        column->scale = 0;
        column->bufferSize = kViewOwnBufferSize;
        column->SetDefaultAttributes();
        ++ownColumnCount;
        // Source 0 marks an own column: CopyFromParent fills it with an empty text and
        // CopyToParent passes it over.
        sourceColumns[static_cast<size_t>(column->columnNumber - 1)] = 0;
        return 0;
    }
    column->SetName(from->name);
    StrCopyN(column->typeName, from->typeName, kTypeNameSize);
    column->sqlType = from->sqlType;
    column->bindingType = from->bindingType;
    column->precision = from->precision;
    column->scale = from->scale;
    column->displaySize = from->displaySize;
    column->bufferSize = from->bufferSize;
    column->displayWidth = from->displayWidth;
    column->nullable = from->nullable;
    column->attributes = from->attributes;
    column->alignment = from->alignment;
    column->columnFlags = from->columnFlags & ~kColNotCopied;
    column->longDataLimit = from->longDataLimit;
    StrCopyN(column->displayDateFormat, from->displayDateFormat, kDateFormatSize);
    StrCopyN(column->driverDateFormat, from->driverDateFormat, kDateFormatSize);
    CopyText(&column->header, from->header);
    CopyText(&column->tableName, from->tableName);
    CopyText(&column->tableAlias, from->tableAlias);
    CopyText(&column->baseColumnName, from->baseColumnName);
    CopyText(&column->inputMask, from->inputMask);
    CopyText(&column->inExpression, from->inExpression);
    CopyText(&column->outExpression, from->outExpression);
    CopyText(&column->defaultValue, from->defaultValue);
    CopyText(&column->twoStateValues, from->twoStateValues);
    sourceColumns[static_cast<size_t>(column->columnNumber - 1)] = number;
    return 0;
}

// Returns 0 both for a number out of range and for a column of the view's own.
int16_t CCursorView::SourceColumnOf(int16_t viewColumn) {
    if (viewColumn < 1 || viewColumn > static_cast<int16_t>(sourceColumns.size())) return 0;
    return sourceColumns[static_cast<size_t>(viewColumn - 1)];
}

// ---------------------------------------------------------------- open and close

int16_t CCursorView::Open(const char* text, int32_t lParam, int16_t wParam) {
    if (lParam != 0 || wParam != 0) return kErrOpenParams;
    Trace("Open View -1", 5, cursorKind, text);
    if (!parent) return kErrNotPrepared;
    std::string sortText;
    if (text && *text) {
        // The first item is the sort-filter text, the second a switch. A second item starting with
        // T or t turns synchronising on; anything else leaves the setting from Build, so it cannot
        // be turned off here. The first token is copied before the next call replaces it.
        Tokenizer items;
        TokenizerInit(&items, text, ',', nullptr);
        char delimiter = 0;
        int16_t code = TokenizerNextItem(&items, &delimiter, 1, 1);
        if (code == -1) {
            // An unclosed group or string: the sort-filter reports it.
            sortText = text;
        } else if (code >= 0) {
            if (code != kTokEmptyItem) sortText = items.token.c_str();
            code = TokenizerNextItem(&items, &delimiter, 1, 1);
            const char* second = items.token.c_str();
            if (code >= 0 && code != kTokEmptyItem && (second[0] == 'T' || second[0] == 't')) synchronise = 1;
        }
        // Parameters are put in after the split, so a comma inside a parameter's value cannot be
        // taken for the separator before the switch.
        if ((accessMode & kAccSubstitute) && !sortText.empty()) {
            TextBuf substituted;
            if (SubstituteParameters(connectionName.c_str(), sortText.c_str(), &substituted, owner) < 0) {
                return kErrSubstOpen;
            }
            sortText = substituted.c_str();
        }
    }
    // Start refuses an open view, so the open state has to go before it is called. Reopen does the
    // same.
    stateWord &= ~kStateOpen;
    for (CColumn* c : columns) c->columnFlags &= ~kColOrderMark;
    // The filter and sort pass has to be complete before Start, whose first fetch already asks for
    // record numbers.
    if (int16_t rc = sortFilter.Open(parent, sortText.c_str()); rc < 0) return rc;
    return Start();
}

// The common end of Open and Reopen: opens the index, tells the listeners and fetches the first
// record to show. It expects sortFilter to be ready.
int16_t CCursorView::Start() {
    if (IsOpen()) return kErrAlreadyOpen;
    if (!parent) return kErrNotPrepared;
    // The view reads the parent's data file: without it there is nothing to show.
    if (!parent->IsOpen() || parent->rowFilePtr->dataFile < 0) return kErrFetchClosed;
    BeginDerivedOpen(*this);
    parentRecord = 0;
    rowFilePtr = &viewFile;
    // The view's index is opened over the parent's own data file handle. Act and Notify later
    // compare the two handles to find out whether the parent still has the same file.
    if (int16_t rc = viewFile.OpenView(this, parent->rowFilePtr->dataFile, -1); rc < 0) {
        ShowRecord(kShowClear);
        stateWord &= ~kStateOpen;
        return rc;
    }
    if (accessMode & kAccQueryEvents) {
        preOpenResult = FireCursorEvent(*this, kEvPreOpen, 100, nullptr, kOffPreOpen, 0) == 3 ? 1 : 0;
    }
    RefreshFormControls(*this, 0x888);
    SignalSend(this, kSignalListData, nullptr, openCount, KVSIG_OPENED);
    int16_t status = 0;
    // A synchronised view starts at the parent's current record, so the parent is made to have one
    // before its number is used.
    if (synchronise) {
        EstablishCurrency(*parent, nullptr);
        status = Fetch(nullptr, nullptr, parent->currentRecord, kFetchAbsolute);
    } else {
        status = Fetch(nullptr, nullptr, 0, kFetchFirst);
    }
    // The error left in deferredError decides, not the fetch status: a view without rows opens
    // successfully. If it is also synchronised and allows changes, a new record is made pending.
    if (deferredError >= 0) {
        if (status == kEndOfData && synchronise && (accessMode & kAccChangeBits)) newRecordPending = 1;
        Trace("View opened", 5);
        return 0;
    }
    int16_t error = deferredError;
    deferredError = 0;
    return error;
}

// Repeats the pass with the kept filter and sort list, then starts afresh. A parent without
// records makes Run return -300, which closes the view like any other failure.
int16_t CCursorView::Reopen() {
    Trace("View Reopen", 5);
    if (!IsOpen()) return kErrViewNotOpen;
    int16_t rc = sortFilter.Run();
    if (rc >= 0) {
        stateWord &= ~kStateOpen;
        rc = Start();
    }
    // The parent's rows were read anew: the view's index no longer matches
    // them, so a view that cannot restart does not stay open over them.
    if (rc < 0 && IsOpen()) Close();
    return rc;
}

int16_t CCursorView::Close() {
    viewFile.Close(kRowFileBoth);
    // Only the sort file is freed; the filter and the sort list stay in the object.
    sortFilter.FreeSortFile();
    stateWord &= ~(kStateAllFetched | kStatePrepared | kStateOpen | kStateFetchFailed);
    ShowRecord(kShowClear);
    if (accessMode & kAccQueryEvents) FireCursorEvent(*this, kEvClose, 101, nullptr, kOffClose, 0);
    Trace("View Closed", 6);
    return 0;
}

// ---------------------------------------------------------------- reading

int16_t CCursorView::FetchNextFromSource() {
    if (!IsOpen()) return kErrFetchNextClosed;
    if (stateWord & kStateFetchFailed) return kErrFetchAfterFailure;
    if (stateWord & kStateAllFetched) return kEndOfData;
    int16_t rc = 0;
    // Codes from -14799 to -14700 skip the record and try the next number. Success (0) and the end
    // (-300) lie above that range and leave the loop. Without a sort list Next counts on without
    // end, so the end comes from the parent having no such record.
    for (;;) {
        int32_t number = 0;
        rc = sortFilter.Next(&number);
        if (rc < 0) break;
        rc = CopyFromParent(number, 0);
        if (rc < -14799 || rc > -14700) break;
    }
    if (rc == kEndOfData) {
        sortFilter.FreeSortFile();
        // With this state set, later calls return the end at once and do not ask the freed sort
        // file again.
        stateWord |= kStateAllFetched;
        if (accessMode & kAccQueryEvents) {
            ActionState(*this).endFired = true;
            FireCursorEvent(*this, kEvLastRecord, 102, &recordsRead, kOffLastRecord, 0);
        }
        return kEndOfData;
    }
    if (rc < 0) {
        stateWord |= kStateFetchFailed;
        // The cause is replaced by one general code; the state set above blocks the next fetches.
        return kErrFetchFailed;
    }
    ClearRecord(recordBuffer);
    // The row is numbered as recordsRead + 1, but recordsRead itself rises only after the write,
    // so a failed write adds no row.
    int32_t row = viewFile.MapRecordNumber(recordsRead + 1);
    StoreI32(recordBuffer + kHdrRecordNumber, row);
    // The physical row is stored, not the record number: when parent record 7 lies in row 9, the
    // header gets 9. CursorTakeViewChange maps it back.
    StoreI32(recordBuffer + kHdrParentRecord, parent->rowFilePtr->MapRecordNumber(parentRecord));
    StoreU16(recordBuffer + kHdrColumnCount, static_cast<uint16_t>(columns.size()));
    RefreshFormControls(*this, 0x908);
    if (int16_t e = viewFile.WriteRecord(row, recordBuffer); e < 0) return e;
    std::memcpy(positionBlock, viewFile.entry, kIndexEntrySize);
    ++recordsRead;
    ShowFetchStatus(0, recordsRead);
    RefreshFormControls(*this, 0x908);
    return 0;
}

void CCursorView::TakeParentEntry() {
    // Must follow BringRecord, because the position block describes the record the parent holds at
    // that moment.
    std::memcpy(sourceEntry, parent->positionBlock, kIndexEntrySize);
    // The view keeps the parent's physical row where a cursor's entry keeps
    // the parent record of its own row.
    StoreI32(sourceEntry + kEntryParent, LoadI32(parent->positionBlock + kEntryRow));
}

// Loads sourceEntry from the view's current row. This is needed before a delete, when sourceEntry
// may still describe another row. Without a current row, or when the read fails, it stays as it
// was.
void CCursorView::TakeRowEntry() {
    uint8_t entry[kIndexEntrySize];
    int32_t row = recordBuffer ? LoadI32(recordBuffer + kHdrRecordNumber) : 0;
    if (row > 0 && viewFile.ReadEntry(row, entry, kRowFileIndex) >= 0) std::memcpy(sourceEntry, entry, kIndexEntrySize);
}

// With a number above 0 the parent is first moved to that record; otherwise the values it holds
// now are copied. A null value becomes an empty text, and a long one is cut to the column's
// buffer.
int16_t CCursorView::CopyFromParent(int32_t number, int16_t filterFlag) {
    if (!parent) return kErrNoChange;
    if (number > 0) {
        if (int16_t rc = parent->BringRecord(number, kRefetchNoShow | kRefetchOnlyInRefetchMode); rc < 0) return rc;
        TakeParentEntry();
        parentRecord = number;
        // With a sort list the sort pass has already applied the filter, so it is tested here only
        // when there is none. A filterFlag of 1 forces the test for a record the parent has just
        // changed or inserted, since that pass did not see its new values.
        if (((sortFilter.HasFilter() && !sortFilter.HasSortList()) || filterFlag == 1) && !sortFilter.Accepts()) {
            return kErrViewFilterRefused;
        }
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        CColumn* column = columns[i];
        if (!column->valuePointer || column->bufferSize == 0) continue;
        CColumn* from = sourceColumns[i] > 0 ? parent->GetColumn(sourceColumns[i]) : nullptr;
        const char* value = from ? from->GetValue(false) : nullptr;
        StrCopyN(column->valuePointer, value ? value : "", column->bufferSize);
    }
    return 0;
}

int16_t CCursorView::CopyToParent() {
    if (!parent) return 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (sourceColumns[i] <= 0) continue;
        CColumn* to = parent->GetColumn(sourceColumns[i]);
        const char* value = columns[i]->GetValue(false);
        if (to) to->SetValue(value ? value : "", 0);
    }
    return 0;
}

// Finds the view's record for a physical parent row and makes it current, which the callers in
// Notify rely on. Only rows already read are searched; 0 means not found or not readable.
int32_t CCursorView::FindByParentRecord(int32_t physical) {
    uint8_t entry[kIndexEntrySize];
    auto parentRowOf = [&](int32_t n, int32_t* out) {
        if (viewFile.ReadEntry(viewFile.MapRecordNumber(n), entry, kRowFileIndex) < 0) return false;
        *out = LoadI32(entry + kEntryParent);
        return true;
    };
    int32_t found = 0;
    // Without a sort list the rows follow the parent's order, so a binary search works on
    // ascending parent rows. With parent rows 2, 4, 5, 8, 9 and 8 wanted, the middle is record 3
    // (row 5), then record 4 (row 8), which is the answer. A sorted view has no such order and is
    // scanned.
    if (!sortFilter.HasSortList()) {
        int32_t low = 1, high = recordsRead;
        while (low <= high && found == 0) {
            int32_t middle = low + (high - low) / 2;
            int32_t p = 0;
            if (!parentRowOf(middle, &p)) return 0;
            if (p == physical)
                found = middle;
            else if (p < physical)
                low = middle + 1;
            else
                high = middle - 1;
        }
    } else {
        for (int32_t n = 1; n <= recordsRead && found == 0; ++n) {
            int32_t p = 0;
            if (!parentRowOf(n, &p)) return 0;
            if (p == physical) found = n;
        }
    }
    if (found == 0) return 0;
    if (BringRecord(found, kRefetchNoShow | kRefetchOnlyInRefetchMode) < 0) return 0;
    return found;
}

// Moves the parent to the record the view has fetched. synchronise is off meanwhile, because the
// parent's own fetch signal would otherwise send the view fetching again, round and round.
void CCursorView::AfterFetch() {
    if (!parent || !synchronise || !parent->IsOpen()) return;
    synchronise = 0;
    int32_t record = parent->rowFilePtr->UnmapRecordNumber(LoadI32(positionBlock + kEntryParent));
    int32_t result = 0;
    if (record > 0) parent->Act(KVACT_FETCH, nullptr, &result, record, kFetchAbsolute);
    synchronise = 1;
}

// ---------------------------------------------------------------- actions and changes

int16_t CCursorView::Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) {
    // A parent that closed or reread its rows without telling the view has
    // taken its data file away: the view's index points nowhere.
    if (IsOpen() && (!parent || !parent->IsOpen() || parent->rowFilePtr->dataFile != viewFile.dataFile)) Close();
    return ActOnDerivedStream(*this, code, text, result, lParam, wParam, false);
}

// The parent is changed first, through the signal, and the view's row is rewritten only if that
// succeeded. While actingMark is set, Notify ignores the signals the parent sends about this very
// change.
int16_t CCursorView::UpdateRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    *result = 0;
    if (!parent) return kErrNoChange;
    actingMark = this;
    RunCursor();
    if (int16_t rc = ReadBoundValues(runningAction); rc < 0) {
        actingMark = nullptr;
        return rc;
    }
    stateWord &= ~kStateHostBound;
    parent->deferredError = 0;
    SignalSend(this, kSignalListData, nullptr, currentRecord, KVSIG_VIEW_UPDATED);
    actingMark = nullptr;
    if (parent->deferredError < 0) {
        // The view's row stays as stored.
        if (int32_t row = LoadI32(recordBuffer + kHdrRecordNumber); row > 0) viewFile.ReadRecord(row, recordBuffer);
        return parent->deferredError;
    }
    int16_t status = CSqlCursor::UpdateRecord(table, result, lParam, wParam);
    // Keeps the header on the parent row that CursorTakeViewChange left in sourceEntry.
    StoreI32(recordBuffer + kHdrParentRecord, LoadI32(sourceEntry + kEntryParent));
    return status;
}

int16_t CCursorView::InsertRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    *result = 0;
    if (!parent) return kErrNoChange;
    actingMark = this;
    RunCursor();
    int16_t rc = ReadBoundValues(runningAction);
    // With the lowest bit of wParam set the parent is not told, and the new row gets no parent row
    // in its header below.
    if (rc >= 0 && !(wParam & 1)) {
        stateWord &= ~kStateHostBound;
        parent->deferredError = 0;
        SignalSend(this, kSignalListData, nullptr, recordsRead, KVSIG_VIEW_INSERTED);
        actingMark = nullptr;
        rc = parent->deferredError;
    }
    actingMark = nullptr;
    if (rc < 0) return rc;
    int16_t status = CSqlCursor::InsertRecord(table, result, lParam, wParam);
    if (status >= 0 && *result > 0 && !(wParam & 1)) {
        StoreI32(recordBuffer + kHdrParentRecord, LoadI32(sourceEntry + kEntryParent));
        // The work copy gets the changed header too, so that both buffers agree.
        if (workRecordBuffer) std::memcpy(workRecordBuffer, recordBuffer, recordSize);
    }
    return status;
}

int16_t CCursorView::DeleteRecord(const char* table, int32_t* result, int32_t lParam, int16_t wParam) {
    *result = 0;
    if (!parent) return kErrNoChange;
    actingMark = this;
    RunCursor();
    stateWord &= ~kStateHostBound;
    parent->deferredError = 0;
    SignalSend(this, kSignalListData, nullptr, currentRecord, KVSIG_VIEW_DELETED);
    actingMark = nullptr;
    if (parent->deferredError < 0) return parent->deferredError;
    // The parent's side of a delete fills no entry, so the view takes that of its own row before
    // the row goes.
    TakeRowEntry();
    return CSqlCursor::DeleteRecord(table, result, lParam, wParam);
}

// ---------------------------------------------------------------- the parent's signals

int16_t CCursorView::Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) {
    if (!source || source != parent) return 0;
    if (list == kSignalListConnection) {
        // A reset parent has no columns or rows left to show, so the view gives up its own build
        // as well.
        if (code == KVSIG_RESET_OR_SHOWN) Reset(0);
        return 0;
    }
    // A set actingMark means the view caused this change and stores it itself; repeating it here
    // would apply it twice.
    if (list != 2 || !IsOpen() || actingMark) return 0;
    // Rows of another data file do not fit the view's index. Only the opened signal passes,
    // because Reopen builds the index anew.
    if (code != KVSIG_OPENED && parent->rowFilePtr->dataFile != viewFile.dataFile) return 0;
    uint32_t saved = accessMode;
    // The parent's access applies while its change is repeated, so that a view with fewer rights
    // can follow too. The cases must leave by break, since the view's own access is restored at
    // the end.
    accessMode = parent->accessMode;
    int32_t ignored = 0;
    int32_t stored = info ? *static_cast<const int32_t*>(info) : 0;
    bool fetchAffected = false;
    int32_t affected = 0;
    switch (code) {
    case KVSIG_OPENED:
        Reopen();
        break;
    case KVSIG_DELETED: {
        RunCursor();
        if (int32_t n = FindByParentRecord(stored); n > 0) {
            // Taken before the delete, while the buffer still holds the row; the view's own
            // listeners get it with the signal.
            int32_t row = LoadI32(recordBuffer + kHdrRecordNumber);
            // The base class method is called directly here, not through Act, so the running
            // action has to be set by hand.
            runningAction = KVACT_DELETE_RECORD;
            TakeRowEntry();
            if (CSqlCursor::DeleteRecord(nullptr, &ignored, 0, 0) >= 0)
                SignalSend(this, kSignalListData, &row, n, KVSIG_DELETED);
        }
        break;
    }
    case KVSIG_UPDATED: {
        RunCursor();
        if (int32_t n = FindByParentRecord(stored); n > 0) {
            runningAction = KVACT_UPDATE_CURRENT;
            // A record that no longer passes the filter is not copied, and the view's row stays as
            // it was stored.
            if (CopyFromParent(value, 1) >= 0 && CSqlCursor::UpdateRecord(nullptr, &ignored, 0, 0) >= 0) {
                StoreI32(recordBuffer + kHdrParentRecord, LoadI32(sourceEntry + kEntryParent));
                int32_t row = LoadI32(recordBuffer + kHdrRecordNumber);
                SignalSend(this, kSignalListData, &row, n, KVSIG_UPDATED);
            }
            fetchAffected = true;
            affected = n;
        }
        break;
    }
    case KVSIG_INSERTED: {
        bool allRead = (stateWord & kStateAllFetched) != 0;
        RunCursor();
        runningAction = KVACT_INSERT_CURRENT;
        if (CopyFromParent(value, 1) >= 0) {
            // The row is added only when the view has read everything. If it has read 20 of 50
            // records without a sort list, record 51 is reached by later fetches, and adding it
            // now would show it twice.
            if (allRead && CSqlCursor::InsertRecord(nullptr, &ignored, 0, 0) >= 0) {
                StoreI32(recordBuffer + kHdrParentRecord, LoadI32(sourceEntry + kEntryParent));
            }
            int32_t row = LoadI32(recordBuffer + kHdrRecordNumber);
            SignalSend(this, kSignalListData, &row, recordsRead, KVSIG_INSERTED);
            fetchAffected = true;
            affected = recordsRead;
        }
        break;
    }
    case KVSIG_FETCHED:
        if (synchronise) {
            // Switched off so that AfterFetch does not send the parent to the record it has just
            // come from.
            synchronise = 0;
            Act(KVACT_FETCH, nullptr, &ignored, value, kFetchAbsolute);
            synchronise = 1;
        }
        break;
    case 119:
        ShowRecord(kShowClear);
        break;
    default:
        break;
    }
    // Comes after the change is stored, so that a synchronised view shows the affected row with
    // its new values.
    if (fetchAffected && synchronise && affected > 0) Act(KVACT_FETCH, nullptr, &ignored, affected, kFetchAbsolute);
    accessMode = saved;
    return 0;
}
