// CDataStream, the abstract data stream (kind "OD") with its trigger texts, the
// fields its result columns read of it, and the factory of the concrete stream
// classes by DataStreamType.
#pragma once

#include <cstdint>

#include "column.h"
#include "record_object.h"

class CRtApplication;
class CTempCursorFile;

enum DataStreamType : int16_t {
    kStreamCursor = 0,
    kStreamCursorView = 1,
    kStreamCrosstabQuery = 2,
    kStreamCrosstabView = 3,
};

// The action codes of KVACTONDATASTREAM (the `code` of CDataStream::Act).
enum KvAct : int16_t {
    KVACT_OPEN = 1,
    KVACT_QBF = 2,
    KVACT_UPDATE = 3,
    KVACT_INSERT = 4,
    KVACT_DELETE = 5,
    KVACT_FETCH = 6,
    KVACT_CLOSE = 7,
    KVACT_CLEAR = 8,
    KVACT_UPDATE_RECORD = 9,
    KVACT_INSERT_RECORD = 10,
    KVACT_DELETE_RECORD = 11,
    KVACT_READ_RECORD = 12,
    KVACT_CURSOR_INFO = 13,
    KVACT_COLUMN_INFO = 14,
    KVACT_TOP_ROW = 17,
    KVACT_LOG_RECORD = 18,
    KVACT_PRECORD = 19,
    KVACT_LRECORD = 20,
    KVACT_READ_PHYSICAL = 23,
    KVACT_BUTTON = 24,
    KVACT_NEW_RECORD = 25,
    KVACT_SEARCH = 27,
    KVACT_GET_VALUE = 32,
    KVACT_SET_VALUE = 33,
    KVACT_UPDATE_CURRENT = 34,
    KVACT_INSERT_CURRENT = 35,
    KVACT_FILTER_SORT = 36,
    KVACT_FIND = 37,
    KVACT_SAVE = 38,
    KVACT_TO_MEMORY = 21,
    KVACT_MASK_EDIT = 26,
    KVACT_CELL_ATTRIBUTES = 28,
    KVACT_UPDATE_JOIN = 29,
    KVACT_DELETE_JOIN = 30,
    KVACT_INSERT_JOIN = 31,
    KVACT_VALUE_POINTER = 42,
    KVACT_COLUMN_ATTRIBUTES = 44,
    KVACT_HOST_MASK = 39,
    // A code without an action of its own (it answers -10236) that still keeps
    // the host bit set while the dispatcher runs it.
    KVACT_HOST_BOUND_ONLY = 43,
};

inline constexpr int kMaxTriggers = 8;
inline constexpr int16_t kErrIllegalStreamType = -10217;  // "Create Data Stream - illegal type"

// Access-mode bits of the change actions and of queries by form (the cursor's
// other access bits are in cursor.h).
inline constexpr uint32_t kAccUpdate = 0x00000001;
inline constexpr uint32_t kAccInsert = 0x00000002;
inline constexpr uint32_t kAccDelete = 0x00000004;
inline constexpr uint32_t kAccQuery = 0x00000010;
// State bit: values go to the host's bound variables.
inline constexpr uint32_t kStateHostBound = 0x2000;
// Query-by-form mode bits: LIKE with "%" before (0x04) and after (0x02).
inline constexpr uint16_t kQbfLikeBefore = 0x04;
inline constexpr uint16_t kQbfLikeAfter = 0x02;

class CDataStream : public CRecordObject {
public:
    CDataStream();
    ~CDataStream() override;

    // The form the stream belongs to (null for an application-level stream).
    CRtFormBase* Form() const override { return ownerForm; }
    void SetForm(CRtFormBase* form) override { ownerForm = form; }
    CDataStream* AsDataStream() override { return this; }

    // KVBUILD: the statement, its cursor kind, the connection name, the
    // access-mode word and the expression-column and group texts.
    virtual int16_t Build(const char* statement, int16_t kind, const char* connection, uint32_t access,
                          const char* expressionText, const char* groupText) = 0;
    // The action call: `code` a KVACT code, `text` a string or the caller's
    // record (may be null), `result` a value the action may set (never null:
    // callers pass a local when they have none), `lParam` and `wParam` its
    // arguments.
    virtual int16_t Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) = 0;
    // The records read so far (the cursor's count).
    virtual int32_t RecordCount() { return 0; }
    // The stream's temporary row file, when it keeps one.
    virtual CTempCursorFile* RowFile() { return nullptr; }
    // Appends `identifier` quoted with the connection's identifier quote, inner
    // quote characters doubled.
    void AppendQuotedName(TextBuf* text, const char* identifier) const;

    void SetTrace(int16_t level, const char* text) override {
        traceLevel = level;
        if (text) TextBufSet(&traceText, text);
    }

    CRtFormBase* ownerForm = nullptr;
    // The stream's own trace level (from 2 it takes the place of the
    // application's for the stream's lines) and trace text.
    int16_t traceLevel = 0;
    TextBuf traceText;
    int16_t triggerCount = 0;
    TextBuf triggerTexts[kMaxTriggers];
    CDataStream* triggerTargets[kMaxTriggers] = {};

    // What the result columns read of their stream.
    const ColumnDbLink* dbLink = nullptr;
    int16_t parameterCounter = 0;
    uint16_t qbfMode = 0;
    int32_t rowStamp = 0;
    int16_t runningAction = 0;
};

// The concrete streams. The cursor's own behaviour is built on these classes by
// the cursor, view and crosstab code; here they are what the factory makes.
class CCursor : public CDataStream {
public:
    CCursor();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Build(const char* statement, int16_t kind, const char* connection, uint32_t access,
                  const char* expressionText, const char* groupText) override;
    int16_t Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) override;
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;

    // The cursor's reactions to signals (reset, run again, unprepare).
    virtual void ResetCursor() {}
    virtual void RunAgain() {}
    virtual void Unprepare() {}
    // Whether the cursor's connection allows only one active statement.
    virtual bool OneActiveStatement() const { return oneActiveStatement; }
    virtual bool IsOpen() const { return open; }
    virtual bool IsPrepared() const { return prepared; }

    void* mainConnection = nullptr;
    void* changeConnection = nullptr;
    bool oneActiveStatement = false;
    bool open = false;
    bool prepared = false;
};

// A new stream of `type`, or null with *error set (-10100, -10217).
CDataStream* DataStreamNew(int16_t* error, int16_t type);
// Makes the data stream `streamName` of `type` for the application, under the
// form `formHandle` (0: the current form, or none for a "$" name), registers it
// and stores its handle in *out. Returns 0, -300 when the name is in use, or
// the factory's, registry's or name's error.
int16_t DataStreamCreate(CRtApplication& app, const char* streamName, int16_t type, RtHandle formHandle, RtHandle* out);
