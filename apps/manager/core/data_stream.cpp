// The data-stream objects over KVLIB30's stream exports.
#include "data_stream.h"

#include <cstring>

#include "kvlib/bindings.h"
#include "kvlib/cursor_helpers.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"

namespace narvel {

namespace {

// Action codes of the run-time's stream operation.
enum : int16_t {
    // The record operations pass these codes through Act to the run-time. OnEvent tests codes 1 to
    // 5 and 9 to 11 of a finished action as plain numbers, so a value changed here has to be
    // changed there as well.
    kActOpen = 1,
    kActQbf = 2,
    kActUpdate = 3,
    kActInsert = 4,
    kActDelete = 5,
    kActFetch = 6,
    kActClose = 7,
    kActClear = 8,
    kActUpdateRecord = 9,
    kActInsertRecord = 10,
    kActDeleteRecord = 11,
    kActReadRecord = 12,
    kActCursorInfo = 13,
    kActColumnInfo = 14,
    kActTopRow = 17,
    kActPRecord = 19,
    kActLRecord = 20,
    kActToMemory = 21,
    kActButtonControl = 24,
    kActNewRecord = 25,
    kActSortFilter = 36,
    kActFindRecord = 37,
    kActSaveRecord = 38,
};

// The handle kind AttachStream asks KVGETHANDLE for when it looks up an existing stream by name.
constexpr int16_t kHostStream = 102;
// BuildAndOpen builds with kind 9 and BuildSelect with kind 3; the other builders take the kind
// from their caller.
constexpr int16_t kKindTypeInfo = 9, kKindSelect = 3;

// Event arguments may come without a pointer; a null one reads as 0, so OnEvent can pass it on
// untested.
int32_t Value(const int32_t* p) { return p ? *p : 0; }

// Apostrophes doubled, as the attribute reader reads quoted text.
std::string Quoted(const char* text) {
    // A null text gives the empty literal '' and not a missing item, so the items after it keep
    // their places in the list. The text It's becomes 'It''s'.
    std::string out = "'";
    for (const char* p = text ? text : ""; *p; ++p) {
        out += *p;
        if (*p == '\'') out += '\'';
    }
    return out + "'";
}

}  // namespace

// The first comma is written even when a name is null, because the second name is known only by
// its place: a null first name with CITY gives ",CITY", and NAME with CITY descending gives
// "NAME,CITY,D".
std::string SortFilterText(const char* first, const char* second, bool descending) {
    std::string text = first ? first : "";
    text += ",";
    text += second ? second : "";
    if (descending) text += ",D";
    return text;
}

// Builds the items in a fixed order: header, default value, width, then the flag letters run
// together. Header Name, no default, width 10, alignment 0 and queryable give {'Name','',10,LQ}.
// An alignment other than 0, 1 or 2 adds no letter.
std::string ColumnAttributeText(const char* header, const char* defaultValue, int16_t width, int16_t alignment,
                                bool queryable, bool updatable) {
    std::string inner = Quoted(header) + "," + Quoted(defaultValue) + "," + std::to_string(width) + ",";
    if (alignment == 0) inner += "L";
    if (alignment == 1) inner += "R";
    if (alignment == 2) inner += "C";
    if (queryable) inner += "Q";
    if (updatable) inner += "U";
    // The list reader takes the braces as one item; a closing brace inside
    // is written twice.
    std::string text = "{";
    // Runs over the finished inner text, so a brace in the header or the default value is doubled
    // after the apostrophes were: a}b ends up as 'a}}b'.
    for (char c : inner) {
        text += c;
        if (c == '}') text += '}';
    }
    return text + "}";
}

// An owned stream is deleted in the run-time, while a borrowed one is only let go, because its
// creator still holds it. After an explicit DeleteStream or ReleaseStream exists is 0 and nothing
// is done here.
CDataStreamObject::~CDataStreamObject() {
    if (exists && !borrowed) {
        DeleteStream();
    } else if (exists && borrowed) {
        ReleaseStream();
    }
}

// Turns a run-time event into a call of the matching OnQry method and then keeps the row, record
// and open state in step. The base class sees the event first. Numbers come from argument1 and the
// auxiliary array, and the pre-action and fetch methods answer through record->result.
void CDataStreamObject::OnEvent(int16_t event, int32_t registration, KVGENEVENT* record) {
    CDataObject::OnEvent(event, registration, record);
    const int32_t* first = record ? static_cast<const int32_t*>(record->argument1) : nullptr;
    const int32_t* aux = record ? record->auxiliary : nullptr;
    // The result pointer is optional; without it the method is still called and its answer is
    // dropped.
    auto answer = [&](int16_t value) {
        if (record && record->result) *record->result = value;
    };
    switch (event) {
    case kEventAfterGroupOf:
        OnQryAfterGroupOf(Value(aux), static_cast<int16_t>(Value(first)));
        break;
    case kEventBeforeGroupOf:
        OnQryBeforeGroupOf(Value(aux), static_cast<int16_t>(Value(first)));
        break;
    case kEventPreDelete:
        answer(OnQryPreDelete(Value(aux)));
        break;
    case kEventPreInsert:
        answer(OnQryPreInsert(Value(aux)));
        break;
    case kEventPreUpdate:
        answer(OnQryPreUpdate(Value(aux)));
        break;
    case kEventFetch:
        answer(OnQryFetch(static_cast<int16_t>(Value(first)), Value(aux)));
        // Done after OnQryFetch, so an override still finds the old row in currentRow. A value of
        // -1 means that no row is known yet, and a row-changed notice alone does not end that
        // state.
        if (Value(first) == kNotifyRowChanged && currentRow >= 0) currentRow = Value(aux);
        break;
    case kEventRowSel:
        OnQryRowSel(Value(aux));
        break;
    case kEventPreOpen:
        OnQryPreOpen();
        break;
    case kEventExecute:
        OnQryExecute(record ? record->argument1 : nullptr);
        break;
    case kEventLastRecord:
        OnQryLastRecord(Value(aux));
        // Set after the call, so that OnQryLastRecord can still compare its argument with the
        // earlier value.
        lastRecord = Value(aux);
        break;
    case kEventClose:
        OnQryClose();
        // The open bit is cleared after OnQryClose, so IsOpen still answers true inside an
        // override. From here on GetLastRecord gives -1.
        state &= ~1;
        lastRecord = -1;
        break;
    case kEventPostAction: {
        // The auxiliary array is read as three numbers, the action code and two values, so a
        // post-action event without it is ignored.
        if (Value(first) != kPostActionDone || !aux) break;
        int32_t action = aux[0], a = aux[1], b = aux[2];
        switch (action) {
        case 1:
        case 2:
            // The open bit is set before OnQryPostOpen, so an override may already rely on IsOpen.
            // Actions 1 and 2 are the plain open and the query by form.
            state |= 1;
            OnQryPostOpen(a);
            lastRecord = -1;
            break;
        case 3:
        case 9:
            OnQryPostUpdate(a, b);
            break;
        case 4:
        case 10:
            OnQryPostInsert(a, action);
            break;
        case 5:
        case 11:
            OnQryPostDelete(Value(first), action);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- life of the stream

int16_t CDataStreamObject::Create(const char* name, int16_t type) {
    RtHandle handle = 0;
    int16_t rc = KVCREATEDATASTREAM(GetRuntimeAppHandle(), name, type, 0, &handle);
    if (rc >= 0) {
        runtimeHandle = handle;
        streamName = name ? name : "";
        streamType = type;
        exists = 1;
        borrowed = 0;
    }
    return rc;
}

int16_t CDataStreamObject::AttachStream(CDataObject* parent, const char* name) {
    if (!parent) return kErrAlreadyOpen;
    if (exists) return kErrMissing;
    PrsObPtr found = nullptr;
    // A failed lookup of the design object is not an error here; object simply becomes null.
    // Whether the attach succeeds depends on the handle lookup below.
    if (PRSLOCATEOBJECT(parent->object, name, &found) < 0) found = nullptr;
    object = found;
    intptr_t handle = 0;
    int16_t rc = KVGETHANDLE(GetRuntimeAppHandle(), name, &handle, kHostStream);
    if (rc >= 0) {
        runtimeHandle = static_cast<RtHandle>(handle);
        streamName = name ? name : "";
        exists = 1;
        // Marks the handle as somebody else's: DeleteStream now refuses it, and the destructor
        // takes the ReleaseStream way.
        borrowed = 1;
    }
    return rc;
}

int16_t CDataStreamObject::CreateObject(CDataObject* parent, const char* objectName) {
    if (exists || object || !parent) return kErrAlreadyOpen;
    PrsObPtr created = nullptr;
    int16_t rc = PRSCREATEOBJECT(parent->object, objectName, static_cast<uint16_t>(kRegDataStream), nullptr, 0, nullptr,
                                 &created);
    if (rc >= 0) {
        object = created;
        // The run-time gets this object's address along with the handler, so the object must stay
        // at its place in memory until DeleteStream or ReleaseStream takes the handler away.
        SetEventHandler(&CDataObject::EventProc, this, kRegDataStream);
        exists = 1;
        name = objectName ? objectName : "";
        streamName = name;
    }
    return rc;
}

// Returns -1 without calling the run-time for a borrowed or missing stream. Otherwise the handle
// is given up whatever the run-time answers, so a failed delete is reported once and not tried
// again by the destructor.
int16_t CDataStreamObject::DeleteStream() {
    if (borrowed || !exists) return -1;
    int16_t rc = KVDELETEDATASTREAM(runtimeHandle);
    SetEventHandler(nullptr, nullptr, 0);
    exists = 0;
    runtimeHandle = 0;
    return rc;
}

// Forgets a borrowed stream without deleting it. For an owned or missing stream it does nothing
// and still returns 0, so it can be called at any time.
int16_t CDataStreamObject::ReleaseStream() {
    if (borrowed && exists) {
        runtimeHandle = 0;
        exists = 0;
        borrowed = 0;
        SetEventHandler(nullptr, nullptr, 0);
    }
    return 0;
}

// ---------------------------------------------------------------- building and binding

int16_t CDataStreamObject::AfterBuild(int16_t rc, int32_t mode) {
    // The common end of the builds: a successful one records its mode and gives the run-time the
    // address of status, which GetStatus reads. After a failed build buildMode keeps its earlier
    // value. The caller gets the result of the build, not that of the mask binding.
    if (rc >= 0) {
        buildMode = mode;
        KVBINDENDISMASK(runtimeHandle, &status);
    }
    return rc;
}

// Statement and database name are both plain character pointers, and their order differs between
// the builders: the statement is first here, the database name is first in BuildAndOpen and
// BuildSelect. The compiler will not notice a swap.
int16_t CDataStreamObject::Build(const char* statement, const char* databaseName, int16_t kind, int32_t mode) {
    return AfterBuild(KVBUILD(runtimeHandle, statement, kind, databaseName, mode, nullptr, nullptr), mode);
}

int16_t CDataStreamObject::BuildForDatabase(const char* statement, int16_t kind, const CDatabaseObject& database,
                                            int32_t mode) {
    return Build(statement, database.GetName().c_str(), kind, mode);
}

int16_t CDataStreamObject::BuildBindExec(const char* binding, const char* statement, int16_t kind, int32_t mode,
                                         const char* databaseName) {
    return AfterBuild(KVBUILDBINDEXEC(runtimeHandle, binding, statement, kind, mode, databaseName), mode);
}

int16_t CDataStreamObject::BuildBindExecFor(const char* binding, const char* statement, int16_t kind, int32_t mode,
                                            const CDatabaseObject& database) {
    return BuildBindExec(binding, statement, kind, mode, database.GetName().c_str());
}

int16_t CDataStreamObject::BuildAndOpen(const char* databaseName, const char* statement, int32_t mode) {
    // The open is tried only after a successful build, so a negative result can come from either
    // step.
    int16_t rc = Build(statement, databaseName, kKindTypeInfo, mode);
    if (rc < 0) return rc;
    return Open();
}

int16_t CDataStreamObject::BindCursor(const char* binding) { return KVBINDCURSOR(runtimeHandle, binding); }
int16_t CDataStreamObject::BindTrigger(const char* triggers) { return KVBINDTRIGGER(runtimeHandle, triggers, 0, 0, 0); }
int16_t CDataStreamObject::UnbindColumns() { return KVUNBINDCOLUMNS(runtimeHandle); }

int16_t CDataStreamObject::BindColumn(int16_t column, void* buffer, int32_t length, void* indicator,
                                      int16_t targetType) {
    return KVBINDCOLUMN(runtimeHandle, column, targetType, buffer, length, indicator);
}

int16_t CDataStreamObject::BindColumnByName(const char* columnName, void* buffer, int32_t length, void* indicator,
                                            int16_t targetType) {
    KVCURSORINFO info{};
    // The contents of info are not used; the call serves as a check that the stream has a cursor
    // to describe, and its error is returned before the name is looked up.
    int16_t rc = GetCursorInfo(&info);
    if (rc < 0) return rc;
    int16_t column = KVGETCOLNUM(runtimeHandle, columnName);
    if (column > 0) return BindColumn(column, buffer, length, indicator, targetType);
    return rc;
}

int16_t CDataStreamObject::ReadColumn(int32_t record, int16_t column, int16_t targetType, void* buffer, int32_t length,
                                      void* indicator) {
    return KVREADCOLUMN(runtimeHandle, record, column, targetType, buffer, length, indicator);
}

int16_t CDataStreamObject::ReadColumnByName(int32_t record, const char* columnName, int16_t targetType, void* buffer,
                                            int32_t length, void* indicator) {
    KVCURSORINFO info{};
    // The same check as in BindColumnByName. The column is looked up by name on each call, so a
    // loop over many records does better to fetch the number once and use ReadColumn.
    int16_t rc = GetCursorInfo(&info);
    if (rc < 0) return rc;
    int16_t column = KVGETCOLNUM(runtimeHandle, columnName);
    if (column > 0) return ReadColumn(record, column, targetType, buffer, length, indicator);
    return rc;
}

int16_t CDataStreamObject::BatchEdit(const char* statements, int16_t reserved) {
    return KVBATCHEDIT(runtimeHandle, statements, reserved);
}

int16_t CDataStreamObject::SetColumnAttributes(int16_t column, const char* header, const char* defaultValue,
                                               int16_t width, int16_t alignment, bool queryable, bool updatable, bool,
                                               bool) {
    std::string text = ColumnAttributeText(header, defaultValue, width, alignment, queryable, updatable);
    return KVSETCOLATTR(runtimeHandle, column, text.c_str());
}

// ---------------------------------------------------------------- record operations

int16_t CDataStreamObject::Act(int16_t code, const char* text, void* buffer, int32_t value, int16_t last) {
    return KVACTONDATASTREAM(runtimeHandle, code, text, buffer, static_cast<int16_t>(value >> 16),
                             static_cast<int16_t>(value & 0xFFFF), last);
}

int16_t CDataStreamObject::Open(const char* text) {
    int32_t scratch = 0;
    return Act(kActOpen, text, &scratch, 0, 0);
}
int16_t CDataStreamObject::OpenEx(int32_t value, void* buffer) { return Act(kActOpen, nullptr, buffer, value, 0); }
int16_t CDataStreamObject::QueryByForm(const char* text, int16_t flag) {
    int32_t scratch = 0;
    return Act(kActQbf, text, &scratch, 0, flag);
}
int16_t CDataStreamObject::Update() {
    int32_t scratch = 0;
    return Act(kActUpdate, nullptr, &scratch, 0, 0);
}
int16_t CDataStreamObject::Insert() {
    int32_t scratch = 0;
    return Act(kActInsert, nullptr, &scratch, 0, 0);
}
int16_t CDataStreamObject::Delete() {
    int32_t scratch = 0;
    return Act(kActDelete, nullptr, &scratch, 0, 0);
}
// The address of currentRow goes along as the buffer, so the run-time can write the row straight
// into the member; OnEvent updates the same member on a row-changed notice. The mode travels in
// the last argument and the row in the split value.
int16_t CDataStreamObject::Fetch(int16_t mode, int32_t row) { return Act(kActFetch, nullptr, &currentRow, row, mode); }
int16_t CDataStreamObject::Close() {
    int32_t scratch = 0;
    return Act(kActClose, nullptr, &scratch, 0, 0);
}
int16_t CDataStreamObject::CloseAndUnbind() {
    int32_t scratch = 0;
    // The same action as Close; the 1 in the last argument is what asks for the unbinding.
    return Act(kActClose, nullptr, &scratch, 0, 1);
}
int16_t CDataStreamObject::Clear() {
    int32_t scratch = 0;
    return Act(kActClear, nullptr, &scratch, 0, 0);
}
int16_t CDataStreamObject::UpdateRecord(int32_t row) { return Act(kActUpdateRecord, nullptr, nullptr, row, 0); }
int16_t CDataStreamObject::InsertRecord(void* record) { return Act(kActInsertRecord, nullptr, record, 0, 0); }
int16_t CDataStreamObject::InsertEmptyRecord() {
    int32_t scratch = 0;
    return Act(kActInsertRecord, nullptr, &scratch, 0, 0);
}
int16_t CDataStreamObject::DeleteRecord(int32_t row) { return Act(kActDeleteRecord, nullptr, nullptr, row, 0); }
int16_t CDataStreamObject::ReadRecord(int32_t row) { return Act(kActReadRecord, nullptr, nullptr, row, 0); }
int16_t CDataStreamObject::GetCursorInfo(KVCURSORINFO* info) {
    // The structure travels in the text argument, hence the cast. The value decides the direction:
    // 0 reads into info, 1 in SetCursorInfo writes from it. The two column-info calls work the
    // same way and put the column number in the last argument.
    return Act(kActCursorInfo, reinterpret_cast<const char*>(info), nullptr, 0, 0);
}
int16_t CDataStreamObject::SetCursorInfo(const KVCURSORINFO* info) {
    return Act(kActCursorInfo, reinterpret_cast<const char*>(info), nullptr, 1, 0);
}
int16_t CDataStreamObject::GetColumnInfo(int16_t column, KVCOLINFO* info) {
    return Act(kActColumnInfo, reinterpret_cast<const char*>(info), nullptr, 0, column);
}
int16_t CDataStreamObject::SetColumnInfo(int16_t column, const KVCOLINFO* info) {
    return Act(kActColumnInfo, reinterpret_cast<const char*>(info), nullptr, 1, column);
}
int16_t CDataStreamObject::SetTopRow(int32_t row) { return Act(kActTopRow, nullptr, nullptr, row, 0); }
int16_t CDataStreamObject::GetPRecord(void* buffer, int32_t value) {
    return Act(kActPRecord, nullptr, buffer, value, 0);
}
int16_t CDataStreamObject::GetLRecord(void* buffer, int32_t value) {
    return Act(kActLRecord, nullptr, buffer, value, 0);
}
int16_t CDataStreamObject::ConvertToMemCursor(void* buffer) { return Act(kActToMemory, nullptr, buffer, 0, 0); }
int16_t CDataStreamObject::ButtonControl(int16_t first, int16_t second) {
    // The arguments change places: second travels in the split value and first in the last
    // argument.
    return Act(kActButtonControl, nullptr, nullptr, second, first);
}
int32_t CDataStreamObject::NewRecord(int16_t flag, int32_t* row) {
    int32_t scratch = 0;
    int16_t rc = Act(kActNewRecord, nullptr, &scratch, 0, flag);
    // The caller's row is written only on success; after an error it keeps what it held.
    if (rc >= 0 && row) *row = scratch;
    return rc;
}
int16_t CDataStreamObject::SortFilter(const char* first, const char* second, bool descending) {
    std::string text = SortFilterText(first, second, descending);
    return Act(kActSortFilter, text.c_str(), nullptr, 0, 0);
}
int32_t CDataStreamObject::FindRecord(const char* text, int32_t value, int16_t word) {
    int32_t found = 0;
    // The result code is not passed on. found starts at 0, so 0 is what the caller gets when the
    // run-time writes nothing.
    Act(kActFindRecord, text, &found, value, word);
    return found;
}
int16_t CDataStreamObject::SaveRecord() {
    int32_t scratch = 0;
    return Act(kActSaveRecord, nullptr, &scratch, 0, 0);
}

// ---------------------------------------------------------------- derived readers

int16_t CDataStreamObject::GetCursorDescription(std::string* secondName, std::string* cursorName, int32_t* records,
                                                int16_t* columns) {
    KVCURSORINFO info{};
    int16_t rc = GetCursorInfo(&info);
    if (rc < 0) return rc;
    // The names are fixed-size arrays that may be filled to the last byte, so strnlen stops at the
    // array's end where a plain string copy would read on. Each output is optional and untouched
    // after an error.
    if (secondName) secondName->assign(info.dbmsName, strnlen(info.dbmsName, sizeof info.dbmsName));
    if (cursorName) cursorName->assign(info.name, strnlen(info.name, sizeof info.name));
    if (records) *records = info.recordCount;
    if (columns) *columns = info.s_ncols;
    return rc;
}

int16_t CDataStreamObject::GetColumnDescription(int16_t column, std::string* columnName, int16_t* sqlType,
                                                int32_t* precision, int16_t* scale, int32_t* length) {
    KVCOLINFO info{};
    int16_t rc = GetColumnInfo(column, &info);
    if (rc < 0) return rc;
    if (columnName) columnName->assign(info.name, strnlen(info.name, sizeof info.name));
    if (sqlType) *sqlType = info.sqlType;
    if (precision) *precision = static_cast<int32_t>(info.precision);
    if (scale) *scale = info.scale;
    if (length) *length = static_cast<int32_t>(info.length);
    return rc;
}

int16_t CDataStreamObject::SetColumnDescription(int16_t column, const char* columnName, int16_t sqlType,
                                                int32_t precision, int16_t scale, int32_t length) {
    KVCOLINFO info{};
    // info starts zeroed and one byte is kept back, so a name that is too long is cut and still
    // ends in a zero.
    if (columnName) std::strncpy(info.name, columnName, sizeof info.name - 1);
    info.sqlType = sqlType;
    info.precision = static_cast<uint32_t>(precision);
    info.scale = scale;
    info.length = static_cast<uint32_t>(length);
    return SetColumnInfo(column, &info);
}

int16_t CDataStreamObject::SetColumnCount(int16_t count) {
    KVCURSORINFO info{};
    // The fields other than the column count go to the run-time as zero, because the current
    // cursor information is not read first.
    info.s_ncols = count;
    return SetCursorInfo(&info);
}

int16_t CDataStreamSubObject::BuildSelect(const char* databaseName, const char* statement, int32_t mode) {
    // A null statement selects all columns with "*"; an empty one is passed on as it is. Build
    // wants the statement first, so the first two arguments change places.
    return Build(statement ? statement : "*", databaseName, kKindSelect, mode);
}

int16_t CDataStreamSubObject::BuildSelectFor(const CDatabaseObject& database, const char* statement, int32_t mode) {
    return BuildSelect(database.GetName().c_str(), statement, mode);
}

}  // namespace narvel
