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

inline constexpr int kMaxTriggers = 8;
inline constexpr int16_t kErrIllegalStreamType = -10217;  // "Create Data Stream - illegal type"

// Access-mode bits that columns read.
inline constexpr uint32_t kAccUpdate = 0x01;
inline constexpr uint32_t kAccQuery = 0x10;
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
    virtual void ResetCursor() { ++resetCount; }
    virtual void RunAgain() { ++rerunCount; }
    virtual void Unprepare() { ++unprepareCount; }
    // Whether the cursor's connection allows only one active statement.
    virtual bool OneActiveStatement() const { return oneActiveStatement; }
    virtual bool IsOpen() const { return open; }
    virtual bool IsPrepared() const { return prepared; }

    void* mainConnection = nullptr;
    void* changeConnection = nullptr;
    bool oneActiveStatement = false;
    bool open = false;
    bool prepared = false;
    int resetCount = 0;
    int rerunCount = 0;
    int unprepareCount = 0;
};

// A new stream of `type`, or null with *error set (-10100, -10217).
CDataStream* DataStreamNew(int16_t* error, int16_t type);
// Makes the data stream `streamName` of `type` for the application, under the
// form `formHandle` (0: the current form, or none for a "$" name), registers it
// and stores its handle in *out. Returns 0, -300 when the name is in use, or
// the factory's, registry's or name's error.
int16_t DataStreamCreate(CRtApplication& app, const char* streamName, int16_t type, RtHandle formHandle,
                         RtHandle* out);
