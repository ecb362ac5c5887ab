// The binding exports: port bindings between control and stream columns,
// control expressions, caller buffers on columns, trigger names, column
// attributes and numbers, and the memory-variable exports over the tables of
// the application and its forms.
#include <string>

#include "application.h"
#include "column.h"
#include "cursor.h"
#include "data_stream.h"
#include "entry_layer.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "kvlib/bindings.h"
#include "kvlib/streams.h"
#include "lex_scanner.h"
#include "object_reference.h"
#include "record_object.h"

namespace {

// Resolves handles given by callers into application, stream or form objects, works on them and
// answers with an error code. An exception is caught at each export's edge and becomes
// kErrNoMemory, or 0 in KVGETCOLNUM, where the result is a number. KVBINDCURSOR is built on
// KVBINDINOUT, and KVREADCOLUMN borrows KVBINDCOLUMN for one read and then puts the earlier
// binding back. Column bindings are kept in two places, which BindingOf and SetBinding read and
// write together. The memory-variable exports share MemVarTable, which picks the table from the
// name.
constexpr char kAllColumns[] = ".1-*";
// The written zero and the literal's own terminator leave two zero bytes after the comma.
constexpr char kCommaList[] = ",\0";
constexpr int16_t kLexComma = 201;

constexpr int16_t kErrBindColumnParameter = -10207;  // "Bind column - bad parameter"
constexpr int16_t kErrTriggerModes = -10206;         // "Bind Trigger - mode and modifier must be nulls"
constexpr int16_t kErrTriggerName = -12141;          // "Bind Trigger - trigger must be a delimited identifier ..."
constexpr int16_t kErrBindExpNoControl = -10917;     // "Bind Exp - Control by the name doesn't exist"
constexpr int16_t kErrNullName = -1;
constexpr int16_t kErrBadForm = kRtErrBadHandleSetCurrentForm;
constexpr int16_t kSqlLongChar = -1, kSqlLongBinary = -4;

// Gives null both for a bad handle and for an object that isn't a data stream, so callers need one
// check.
CDataStream* StreamOf(RtHandle handle) {
    CRtObject* object = RtStreamFromHandle(handle);
    return object ? object->AsDataStream() : nullptr;
}

// The shift is done on an unsigned value so that a negative number isn't shifted as signed. For
// 70000 High gives 1 and Low gives 4464; for 40000 Low gives -25536, which carries the same 16
// bits.
int16_t High(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16); }
int16_t Low(int32_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }

// What a column carries of its caller binding: the cursor's host binding and
// the result column's own pointer and length (read by the long-data path).
struct CallerBinding {
    HostBinding host;
    void* pointer = nullptr;
    uint32_t length = 0;
};

// Column numbers start at 1 and hostBindings at 0. A column without a binding, or a number out of
// range, gives an empty CallerBinding, which SetBinding can store like any other.
CallerBinding BindingOf(CDataStream& stream, int16_t number) {
    CallerBinding b;
    if (auto* cursor = dynamic_cast<CSqlCursor*>(&stream)) {
        if (number >= 1 && static_cast<size_t>(number) <= cursor->hostBindings.size()) {
            b.host = cursor->hostBindings[static_cast<size_t>(number - 1)];
        }
    }
    // The cast gives null for a missing column and for one of another class. The pointer and
    // length then stay empty.
    if (auto* r = dynamic_cast<CResultColumn*>(stream.GetColumn(number))) {
        b.pointer = r->hostPointer;
        b.length = r->hostLength;
    }
    return b;
}

// Writes the cursor's binding and the result column's copy together. Changing one alone would
// leave a fetch and the long-data path with different buffers.
void SetBinding(CDataStream& stream, int16_t number, const CallerBinding& b) {
    if (auto* cursor = dynamic_cast<CSqlCursor*>(&stream)) cursor->BindHost(number, b.host);
    if (auto* r = dynamic_cast<CResultColumn*>(stream.GetColumn(number))) {
        r->hostPointer = b.pointer;
        r->hostLength = b.length;
    }
}

int16_t BindColumn(CDataStream& stream, int16_t number, int16_t type, void* buffer, int32_t length, void* indicator) {
    CColumn* column = stream.GetColumn(number);
    if (!column) return kErrBindColumnParameter;
    CallerBinding b;
    b.host.type = type;
    // A length of 0 is accepted for the two long types and for no others. A null buffer or a
    // negative length is not an error: it leads to an empty binding below, which is how a caller
    // unbinds a column.
    bool usable =
        length >= 0 && buffer && (length != 0 || column->sqlType == kSqlLongChar || column->sqlType == kSqlLongBinary);
    // A date structure bound to a column moves the date whole between two
    // streams, where a text in a two-digit-year display format would lose
    // its century.
    bool dated = (type == kBindDate && length >= static_cast<int32_t>(sizeof(DATE_STRUCT))) ||
                 (type == kBindTime && length >= static_cast<int32_t>(sizeof(TIME_STRUCT))) ||
                 (type == kBindTimestamp && length >= static_cast<int32_t>(sizeof(TIMESTAMP_STRUCT)));
    // A date, time or timestamp type counts as known when the buffer can hold its whole structure.
    // A kBindDate with a length of 4 is too short for DATE_STRUCT, so the column ends up unbound.
    bool known = type == kBindChar || type == kBindLong || type == kBindShort || dated;
    // When this test fails, b holds the type and nothing else. It is still stored and the call
    // returns 0, so an earlier buffer is dropped.
    if (usable && known) {
        // A bad caller pointer fails here, not in the middle of a fetch.
        if (length > 0) {
            // Touches the last byte, index 9 for a length of 10. The volatile access keeps the
            // compiler from removing a read whose value isn't used. A length of 0 is kept out
            // because the index would be -1.
            volatile char last = static_cast<volatile char*>(buffer)[length - 1];
            (void)last;
        }
        if (indicator) {
            volatile char first = *static_cast<volatile char*>(indicator);
            (void)first;
        }
        b.host.buffer = buffer;
        b.host.length = length;
        b.host.indicator = static_cast<uint16_t*>(indicator);
        b.pointer = buffer;
        b.length = static_cast<uint32_t>(length);
    }
    SetBinding(stream, number, b);
    return 0;
}

// The table a memory-variable export works in.
int16_t MemVarTable(RtHandle appHandle, RtHandle formHandle, const char* name, RtMemVarTable** table) {
    *table = nullptr;
    CRtApplication* app = nullptr;
    // An application handle of 0 stands for the application of the calling task.
    if (appHandle == 0) {
        RtFindTaskApp(&app);
    } else {
        app = RtAppFromHandle(appHandle);
    }
    if (!app) return kRtErrBadAppHandle;
    CRtFormBase* form = app->currentForm;
    if (formHandle != 0) {
        form = RtFormFromHandle(formHandle);
        // A form belonging to another application is refused even though its handle is valid. This
        // check comes before the name is looked at, so a bad form handle fails for application
        // variables too.
        if (!form || form->owner != app) return kErrBadForm;
    }
    if (!name) return kErrNullName;
    // A name such as "$rate" belongs to the application, and "rate" to the given form or, with
    // handle 0, to the current one. Without a form the second kind fails.
    if (name[0] == '$') {
        *table = app->memVars.get();
    } else {
        if (!form) return kRtErrFormNotFound;
        *table = form->memVars.get();
    }
    return *table ? 0 : kRtErrUnimplemented;
}

}  // namespace

KV_EXPORT int16_t KVBINDINOUT(RtHandle appHandle, const char* controls, const char* streams) try {
    CRtApplication* app = RtAppFromHandle(appHandle);
    if (!app) return kRtErrBadHandleBindInOut;
    if (!controls || !streams) return 0;
    // Two scanners run in step, one over each list, so the first stream column is paired with the
    // first control, the second with the second, and so on.
    LexScanner streamScan, controlScan;
    LexInit(app, streams, nullptr, nullptr, nullptr, &streamScan);
    LexInit(app, controls, nullptr, nullptr, nullptr, &controlScan);
    int16_t rc = 0;
    for (;;) {
        rc = ObjRefResolveNext(&streamScan, kRefKindStream, nullptr);
        if (rc < 0) break;
        auto* streamColumn = static_cast<CColumn*>(streamScan.column);
        // The stream column is resolved first because its name is passed to the control's lookup.
        rc = ObjRefResolveNext(&controlScan, kRefKindControl, streamColumn ? streamColumn->name : nullptr);
        if (rc < 0) break;
        auto* controlColumn = static_cast<CColumn*>(controlScan.column);
        auto* stream = dynamic_cast<CRecordObject*>(streamScan.object);
        // A pair with a missing part is skipped as a whole. Both scanners have already moved on,
        // so the later pairs stay aligned.
        if (!stream || !controlScan.object || !streamColumn || !controlColumn) continue;
        // The two directions are tested separately, and a pair can be bound in both. Here the
        // stream feeds the control; the next test covers the way back.
        if (streamScan.readable && controlScan.writable) {
            rc = CRecordObject::BindInOut(streamColumn, controlColumn, kPortIn, kPortOut, stream);
            if (rc < 0) break;
        }
        if (streamScan.writable && controlScan.readable) {
            rc = CRecordObject::BindInOut(streamColumn, controlColumn, kPortOut, kPortIn, stream);
            if (rc < 0) break;
        }
    }
    // Either list running out is the normal end, and what is left of the longer one is not bound:
    // three stream columns against two controls make two pairs. Any other error is returned, and
    // the pairs bound before it stay.
    if (rc == kRtEndOfData) rc = 0;
    return ApiReturn(app, rc);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVBINDCURSOR(RtHandle handle, const char* controls) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream || !stream->owner) return kRtErrBadHandleBindCursor;
    if (!controls || !controls[0] || stream->GetColumnCount() == 0) return 0;
    // For a stream named p this makes "p.1-*", the reference to its columns from the first on.
    std::string all = std::string(stream->name) + kAllColumns;
    return KVBINDINOUT(stream->owner->handle, controls, all.c_str());
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVBINDEXP(RtHandle appHandle, const char* reference, const char* expression) try {
    CRtApplication* app = RtAppFromHandle(appHandle);
    if (!app) return kRtErrBadHandleBindExp;
    LexScanner scanner;
    LexInit(app, reference, nullptr, nullptr, nullptr, &scanner);
    // One reference is resolved, so a list of several controls has its first one set.
    int16_t rc = ObjRefResolveNext(&scanner, kRefKindControl, nullptr);
    auto* column = static_cast<CColumn*>(scanner.column);
    // The lookup's own error is replaced, so the caller sees the same code for a missing control
    // and for a missing column.
    if (rc < 0 || !scanner.object || !column) return ApiReturn(app, kErrBindExpNoControl);
    // A null expression is stored as empty text and so clears the earlier one.
    const char* text = expression ? expression : "";
    // The reference decides which side is set: a writable one sets the out expression, a readable
    // one the in expression, and one that is both gets the same text twice.
    if (scanner.writable) TextBufSet(&column->outExpression, text);
    if (scanner.readable) TextBufSet(&column->inExpression, text);
    return ApiReturn(app, 0);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVBINDCOLUMN(RtHandle handle, int16_t column, int16_t type, void* buffer, int32_t length,
                               void* indicator) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleBindColumn;
    return ApiReturn(stream->owner, BindColumn(*stream, column, type, buffer, length, indicator));
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVUNBINDCOLUMNS(RtHandle handle) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleUnbindColumns;
    auto last = static_cast<int16_t>(stream->columns.size());
    for (int16_t n = 1; n <= last; ++n) {
        CallerBinding b;
        // The type of each binding is kept, while buffer, length and indicator are cleared.
        b.host.type = BindingOf(*stream, n).host.type;
        SetBinding(*stream, n, b);
    }
    return 0;
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVREADCOLUMN(RtHandle handle, int32_t record, int16_t column, int16_t type, void* buffer,
                               int32_t length, void* indicator) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleUnbindColumns;
    // The caller's own binding of this column comes back after the read.
    CallerBinding earlier = BindingOf(*stream, column);
    // The one error BindColumn returns comes before it stores anything, so there is no binding to
    // put back on this path.
    if (int16_t rc = KVBINDCOLUMN(handle, column, type, buffer, length, indicator); rc < 0) return rc;
    // The record number is 32 bits wide and travels as two 16-bit halves: record 70000 goes as 1
    // and 4464.
    int16_t read = KVACTONDATASTREAM(handle, KVACT_READ_RECORD, nullptr, nullptr, High(record), Low(record), 0);
    // The read runs an action on the stream, after which the old pointer might no longer be valid.
    // The handle is looked up again, and the binding is put back if the stream is still there.
    if (CDataStream* still = StreamOf(handle)) SetBinding(*still, column, earlier);
    return read;
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVBINDTRIGGER(RtHandle handle, const char* triggers, int16_t mode, int16_t modifier,
                                int16_t reserved) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleBindTrigger;
    // A null list leaves the present triggers alone, while an empty one goes on to the reset below
    // and clears them.
    if (!triggers) return 0;
    CRtApplication* app = stream->owner;
    if (mode != 0 || modifier != 0 || reserved != 0) return ApiReturn(app, kErrTriggerModes);
    stream->triggerCount = 0;
    LexScanner scanner;
    LexInit(app, triggers, kCommaList, nullptr, nullptr, &scanner);
    TextBuf token;
    int16_t rc = 0;
    // The position moves on for an accepted word and not for a comma, so ",,a" puts a in the first
    // place. The scan stops at kMaxTriggers, and further names are ignored without an error.
    for (int position = 0; position < kMaxTriggers;) {
        int16_t code = LexNext(&scanner, &token);
        if (code == kLexComma) continue;
        if (code == kLexEnd) break;
        if (code != kLexWord) {
            rc = kErrTriggerName;
            break;
        }
        TextBufSet(&stream->triggerTexts[position], token.c_str());
        // The count follows each stored name. If a later token is bad, the names before it stay in
        // force although the call returns an error.
        stream->triggerCount = static_cast<int16_t>(++position);
    }
    return ApiReturn(app, rc);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVSETCOLATTR(RtHandle handle, int16_t first, const char* attributes) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleSetColAttr;
    return ApiReturn(stream->owner, stream->SetColumnAttributes(attributes, first));
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVGETCOLNUM(RtHandle handle, const char* name) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return 0;
    // Without a name the answer is the number of columns instead of a position.
    if (!name || !name[0]) return stream->GetColumnCount();
    if (StrCompare(name, "*") == 0) return 0;
    int16_t n = stream->ColumnNumberFromName(name);
    // A negative lookup result is turned into 0, the same answer as for a bad handle or "*". A
    // caller can't tell these cases apart.
    return n > 0 ? n : 0;
} catch (...) {
    return 0;
}

// ---------------------------------------------------------------- memory variables

KV_EXPORT int16_t KVCREATEMEMVAR(RtHandle app, RtHandle form, const char* name, int16_t type) try {
    RtMemVarTable* table = nullptr;
    // A failed table lookup returns at once, so `table` is not null in the call that follows. The
    // other memory-variable exports depend on the same check.
    if (int16_t rc = MemVarTable(app, form, name, &table); rc < 0) return rc;
    return table->CreateVar(name, type, nullptr, nullptr, 0, 0);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVDELETEMEMVAR(RtHandle app, RtHandle form, const char* name) try {
    RtMemVarTable* table = nullptr;
    if (int16_t rc = MemVarTable(app, form, name, &table); rc < 0) return rc;
    return table->DeleteVar(name);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVSETMEMVAR(RtHandle app, RtHandle form, const char* name, const void* value, int16_t type,
                              int16_t size) try {
    RtMemVarTable* table = nullptr;
    if (int16_t rc = MemVarTable(app, form, name, &table); rc < 0) return rc;
    return table->SetVar(name, value, type, size, 1);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVGETMEMVAR(RtHandle app, RtHandle form, const char* name, void* buffer, int16_t type,
                              int16_t size) try {
    RtMemVarTable* table = nullptr;
    if (int16_t rc = MemVarTable(app, form, name, &table); rc < 0) return rc;
    return table->GetVar(name, buffer, type, size);
} catch (...) {
    return kErrNoMemory;
}
