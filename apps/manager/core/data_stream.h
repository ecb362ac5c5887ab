// The manager's data object for one run-time data stream: it creates or
// borrows the stream, builds and binds it, hands every record operation to
// the run-time with its fixed action code, and follows the query events to
// keep the current row, the last record and the open state.
#pragma once

#include <cstdint>
#include <string>

#include "data_objects.h"
#include "kvlib/cursor_info.h"

namespace narvel {

// Query events of the store.
inline constexpr int16_t kEventAfterGroupOf = 7043, kEventBeforeGroupOf = 7044, kEventPreDelete = 7045,
                         kEventFetch = 7046, kEventPreInsert = 7047, kEventPreUpdate = 7048, kEventRowSel = 7049,
                         kEventPreOpen = 7050, kEventExecute = 7052, kEventLastRecord = 7056, kEventClose = 7057,
                         kEventPostAction = 7058;
// The notification of a fetch event when the stream moved to another row,
// and the first argument of a post-action event.
inline constexpr int32_t kNotifyRowChanged = 202, kPostActionDone = 105;

class CDataStreamObject : public CDataObject {
public:
    CDataStreamObject() = default;
    ~CDataStreamObject() override;

    void OnEvent(int16_t event, int32_t registration, KVGENEVENT* record) override;
    virtual void OnQryPreOpen() {}
    virtual void OnQryPostOpen(int32_t) {}
    virtual void OnQryExecute(void*) {}
    virtual int16_t OnQryFetch(int16_t, int32_t) { return 0; }
    virtual void OnQryRowSel(int32_t) {}
    virtual void OnQryLastRecord(int32_t) {}
    virtual int16_t OnQryPreInsert(int32_t) { return 0; }
    virtual void OnQryPostInsert(int32_t, int32_t) {}
    virtual int16_t OnQryPreUpdate(int32_t) { return 0; }
    virtual void OnQryPostUpdate(int32_t, int32_t) {}
    virtual int16_t OnQryPreDelete(int32_t) { return 0; }
    virtual void OnQryPostDelete(int32_t, int32_t) {}
    virtual void OnQrySpare(int32_t) {}
    virtual void OnQryClose() {}
    virtual void OnQryBeforeGroupOf(int32_t, int16_t) {}
    virtual void OnQryAfterGroupOf(int32_t, int16_t) {}

    // Life of the stream.
    int16_t Create(const char* streamName, int16_t streamType);
    int16_t CreateDefault(const char* streamName) { return Create(streamName, 1); }
    int16_t AttachStream(CDataObject* parent, const char* streamName);
    int16_t CreateObject(CDataObject* parent, const char* objectName);
    int16_t DeleteStream();
    int16_t ReleaseStream();
    RtHandle GetHandle() const { return runtimeHandle; }
    uint32_t GetStatus() const { return status; }
    int32_t GetCurrentRow() const { return currentRow; }
    int32_t GetLastRecord() const { return IsOpen() ? lastRecord : -1; }
    bool IsOpen() const { return (state & 1) != 0; }
    const std::string& GetNamePtr() const { return streamName; }

    // Building and binding.
    int16_t Build(const char* statement, const char* databaseName, int16_t kind, int32_t mode);
    int16_t BuildForDatabase(const char* statement, int16_t kind, const CDatabaseObject& database, int32_t mode);
    int16_t BuildBindExec(const char* binding, const char* statement, int16_t kind, int32_t mode,
                          const char* databaseName);
    int16_t BuildBindExecFor(const char* binding, const char* statement, int16_t kind, int32_t mode,
                             const CDatabaseObject& database);
    int16_t BuildAndOpen(const char* databaseName, const char* statement, int32_t mode);
    int16_t BindCursor(const char* binding);
    int16_t BindTrigger(const char* triggers);
    int16_t UnbindColumns();
    int16_t BindColumn(int16_t column, void* buffer, int32_t length, void* indicator, int16_t targetType);
    int16_t BindColumnByName(const char* columnName, void* buffer, int32_t length, void* indicator, int16_t targetType);
    int16_t ReadColumn(int32_t record, int16_t column, int16_t targetType, void* buffer, int32_t length,
                       void* indicator);
    int16_t ReadColumnByName(int32_t record, const char* columnName, int16_t targetType, void* buffer, int32_t length,
                             void* indicator);
    int16_t BatchEdit(const char* statements, int16_t reserved);
    int16_t SetColumnAttributes(int16_t column, const char* header, const char* defaultValue, int16_t width,
                                int16_t alignment, bool queryable, bool updatable, bool unused1 = false,
                                bool unused2 = false);

    // Record operations.
    int16_t Open(const char* text = nullptr);
    int16_t OpenEx(int32_t value, void* buffer);
    int16_t QueryByForm(const char* text, int16_t flag);
    int16_t Update();
    int16_t Insert();
    int16_t Delete();
    int16_t Fetch(int16_t mode, int32_t row);
    int16_t Close();
    int16_t CloseAndUnbind();
    int16_t Clear();
    int16_t UpdateRecord(int32_t row);
    int16_t InsertRecord(void* record);
    int16_t InsertEmptyRecord();
    int16_t DeleteRecord(int32_t row);
    int16_t ReadRecord(int32_t row);
    int16_t GetCursorInfo(KVCURSORINFO* info);
    int16_t SetCursorInfo(const KVCURSORINFO* info);
    int16_t GetColumnInfo(int16_t column, KVCOLINFO* info);
    int16_t SetColumnInfo(int16_t column, const KVCOLINFO* info);
    int16_t SetTopRow(int32_t row);
    int16_t GetPRecord(void* buffer, int32_t value);
    int16_t GetLRecord(void* buffer, int32_t value);
    int16_t ConvertToMemCursor(void* buffer);
    int16_t ButtonControl(int16_t first, int16_t second);
    int32_t NewRecord(int16_t flag, int32_t* row);
    int16_t SortFilter(const char* first, const char* second, bool descending);
    int32_t FindRecord(const char* text, int32_t value, int16_t word);
    int16_t SaveRecord();

    // Derived readers.
    int16_t GetCursorDescription(std::string* secondName, std::string* cursorName, int32_t* records, int16_t* columns);
    int16_t GetColumnDescription(int16_t column, std::string* columnName, int16_t* sqlType, int32_t* precision,
                                 int16_t* scale, int32_t* length);
    int16_t SetColumnDescription(int16_t column, const char* columnName, int16_t sqlType, int32_t precision,
                                 int16_t scale, int32_t length);
    int16_t SetColumnCount(int16_t count);

    std::string streamName;
    std::string spare1, spare2;
    int16_t streamType = 0;
    int32_t buildMode = -1;
    uint32_t status = 0;
    int32_t currentRow = -1;
    int32_t lastRecord = -1;
    int16_t state = 0;
    int16_t exists = 0;
    int16_t borrowed = 0;

protected:
    // Every record operation passes here; a test subclass may watch it.
    virtual int16_t Act(int16_t code, const char* text, void* buffer, int32_t value, int16_t last);

private:
    int16_t AfterBuild(int16_t rc, int32_t mode);
};

// The sort and filter text of the two column names.
std::string SortFilterText(const char* first, const char* second, bool descending);
// The column-attribute text of one column; header and default value are
// quoted so that the run-time's attribute reader gives them back as written.
std::string ColumnAttributeText(const char* header, const char* defaultValue, int16_t width, int16_t alignment,
                                bool queryable, bool updatable);

// The record form view's stream: it adds the plain select build.
class CDataStreamSubObject : public CDataStreamObject {
public:
    int16_t BuildSelect(const char* databaseName, const char* statement, int32_t mode);
    int16_t BuildSelectFor(const CDatabaseObject& database, const char* statement, int32_t mode);
};

}  // namespace narvel
