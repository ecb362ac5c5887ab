// The data-stream exports: creating, building, acting on and deleting
// streams, the record operations with their fixed action codes, and the
// composite operations built on them.
#include <cstring>
#include <string>

#include "application.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "data_stream.h"
#include "entry_layer.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "lex_scanner.h"
#include "object_reference.h"
#include "record_object.h"
#include "rt_registry.h"

namespace {

// Most record operations here are one-line wrappers that pick an action code and hand their
// arguments to KVACTONDATASTREAM, which finds the stream, calls Act and reports through ApiReturn.
// The composite exports build on the same pieces: KVBUILDBINDEXEC chains build, bind and open,
// KVEXECUTE sends a message to each named stream's host object, and KVBATCHEDIT and KVCOMMITTODB
// walk the physical records and turn their state flags into database writes. Those two accept only
// streams that pass KeepsChanges. The walks and scans end on kRtEndOfData, which is reported as 0.
constexpr int kMaxStreamName = 31;
constexpr char kDefaultStreamName[] = "Qry*";
constexpr char kTempStreamName[] = "TmpQry*";
constexpr char kCreateTrace[] = "Create DataStream ";
constexpr int16_t kCreateTraceLevel = 5;
// Appended to a stream's name to refer to its columns from the first on, as in "Qry1.1-*".
constexpr char kAllColumns[] = ".1-*";
constexpr char kCommaList[] = ",\0";
constexpr int16_t kLexComma = 201;

constexpr int16_t kErrKeepsNoChanges = -12444;
constexpr int16_t kErrBatchSyntax = -10209;  // "Batch Edit - Insert Update and Delete string syntax error "
constexpr int16_t kErrBatchReserved = -10218;
constexpr int16_t kErrTriggerNoObject = -13621;  // "Trigger - Object not found"
constexpr uint16_t kHostMsgExecute = 3898;
constexpr int16_t kPriorityPlain = 20, kPriorityShared = 30;
constexpr int16_t kSharedBindCount = 2;

// Null for an unknown handle and for an object that does not present itself as a data stream, so
// callers need a single test.
CDataStream* StreamOf(RtHandle handle) {
    CRtObject* object = RtStreamFromHandle(handle);
    return object ? object->AsDataStream() : nullptr;
}

// The halves are made unsigned first, so a negative low half cannot overwrite the high one. High 2
// and low 5 give 2 * 65536 + 5 = 131077.
int32_t Join(int16_t high, int16_t low) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16 | static_cast<uint16_t>(low));
}

// Whether the stream keeps its changes in its row file for the commit and batch
// exports to write back: a memory cursor always does, another stream when it
// changes anyway.
bool KeepsChanges(CDataStream& stream) {
    if (stream.accessMode & kAccChangeAnyway) return true;
    auto* cursor = dynamic_cast<CSqlCursor*>(&stream);
    return cursor && cursor->cursorKind == kCursorMemory;
}

// Only a CSqlCursor can be a view; any other stream answers false.
bool IsView(CDataStream& stream) {
    auto* cursor = dynamic_cast<CSqlCursor*>(&stream);
    return cursor && cursor->IsView() != 0;
}

// The pointer belongs to the cursor's own string, so a caller that goes on working with the stream
// should copy it, as KVBATCHEDIT does. A stream that is not a cursor has an empty name.
const char* ConnectionOf(CDataStream& stream) {
    auto* cursor = dynamic_cast<CSqlCursor*>(&stream);
    return cursor ? cursor->connectionName.c_str() : "";
}

// Reads physical record n; its state flags land in *flags.
int16_t ReadPhysical(CDataStream& stream, int32_t n, int32_t* flags) {
    *flags = 0;
    // The flags come back through the result argument, and the return code tells whether there was
    // such a record. Callers count n up from 1 until a negative code ends the walk.
    return stream.Act(KVACT_READ_PHYSICAL, nullptr, flags, n, 0);
}

// A temporary stream beside `stream`: in its form, or at application level.
CDataStream* CreateTempStream(CRtApplication& app, CDataStream& stream, int16_t* rc) {
    // On failure *rc holds the code and the result is null. On success the caller owns the stream
    // and has to remove it with DeleteDataStream.
    std::string name = kTempStreamName;
    app.MakeUniqueName(&name);
    CRtFormBase* form = stream.Form();
    // Without a form of its own the stream's helper lives with the
    // application, not in whatever form happens to be current.
    CRtFormBase* current = app.currentForm;
    // Handle 0 alone is not enough, as the current form would be picked up; it is hidden for the
    // duration of the create call.
    if (!form) app.currentForm = nullptr;
    RtHandle handle = 0;
    *rc = DataStreamCreate(app, name.c_str(), kStreamCursor, form ? form->handle : 0, &handle);
    // Put back before the result is tested, so that a failed create does not lose the
    // application's current form either.
    app.currentForm = current;
    if (*rc < 0) return nullptr;
    return dynamic_cast<CDataStream*>(RtHandleLookup(handle, kKindStream));
}

// The word is the prefix and goes first in the comparison: "insert into T" matches "Insert".
bool StartsWithNoCase(const char* text, const char* word) { return StrPrefixCompareNoCase(word, text) == 0; }

}  // namespace

KV_EXPORT int16_t KVCREATEDATASTREAM(RtHandle appHandle, const char* name, int16_t type, RtHandle form,
                                     RtHandle* out) try {
    CRtApplication* app = nullptr;
    if (appHandle == 0) {
        // Fills `app` through the pointer; if the task has no application it stays null and is
        // caught below.
        RtFindTaskApp(&app);
    } else {
        app = RtAppFromHandle(appHandle);
    }
    if (!app) return kRtErrBadHandleCreateStream;
    // The name is cut to 31 characters before MakeUniqueName, so uniqueness is judged on the
    // shortened form; null or empty takes the default pattern.
    std::string streamName = (name && name[0]) ? std::string(name).substr(0, kMaxStreamName) : kDefaultStreamName;
    app->MakeUniqueName(&streamName);
    TextBufSet(&app->currentObject, streamName.c_str());
    if (app->traceLevel >= kCreateTraceLevel) {
        RtTrace(*app, kCreateTraceLevel, (std::string(kCreateTrace) + streamName).c_str());
    }
    return ApiReturn(app, DataStreamCreate(*app, streamName.c_str(), type, form, out));
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVBUILD(RtHandle handle, const char* statement, int16_t kind, const char* connection, int32_t flags,
                          const char* expressionText, const char* groupText) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleBuild;
    // Read before the build, so that the return path does not depend on the stream.
    CRtApplication* app = stream->owner;
    int16_t rc = stream->Build(statement, kind, connection, static_cast<uint32_t>(flags), expressionText, groupText);
    return ApiReturn(app, rc);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVDELETEDATASTREAM(RtHandle handle) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleDeleteStream;
    CRtApplication* app = stream->owner;
    // Deleting goes through the application, so a stream without an owner is refused like a bad
    // handle.
    if (!app) return kRtErrBadHandleDeleteStream;
    return ApiReturn(app, app->DeleteDataStream(stream));
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVACTONDATASTREAM(RtHandle handle, int16_t code, const char* text, void* buffer, int16_t w3,
                                    int16_t w4, int16_t w5) try {
    // Done before the handle is checked, so the caller reads 0 after a bad handle too. Any buffer
    // passed must therefore hold at least four bytes.
    if (buffer) std::memset(buffer, 0, sizeof(int32_t));
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleActOnStream;
    int32_t scratch = 0;
    // Act always gets a valid result pointer; without a caller's buffer the value lands in
    // `scratch` and is dropped.
    int32_t* result = buffer ? static_cast<int32_t*>(buffer) : &scratch;
    CRtApplication* app = stream->owner;
    // w3 is the high half and w4 the low half of the 32-bit number, while w5 stays a separate
    // 16-bit argument.
    return ApiReturn(app, stream->Act(code, text, result, Join(w3, w4), w5));
} catch (...) {
    return kErrNoMemory;
}

// ---------------------------------------------------------------- record operations

KV_EXPORT int16_t KVOPEN(RtHandle s, const char* text) {
    // Like the wrappers below, this needs no try block, because KVACTONDATASTREAM catches
    // everything itself.
    return KVACTONDATASTREAM(s, KVACT_OPEN, text, nullptr, 0, 0, 0);
}
KV_EXPORT int16_t KVQBF(RtHandle s, const char* text, int16_t mode) {
    return KVACTONDATASTREAM(s, KVACT_QBF, text, nullptr, 0, 0, mode);
}
KV_EXPORT int16_t KVUPDATE(RtHandle s) { return KVACTONDATASTREAM(s, KVACT_UPDATE, nullptr, nullptr, 0, 0, 0); }
KV_EXPORT int16_t KVINSERT(RtHandle s) { return KVACTONDATASTREAM(s, KVACT_INSERT, nullptr, nullptr, 0, 0, 0); }
KV_EXPORT int16_t KVDELETE(RtHandle s) { return KVACTONDATASTREAM(s, KVACT_DELETE, nullptr, nullptr, 0, 0, 0); }
// The number travels as two halves, high first: 70000 is passed as a = 1 and b = 4464.
KV_EXPORT int16_t KVFETCH(RtHandle s, void* buffer, int16_t a, int16_t b, int16_t mode) {
    return KVACTONDATASTREAM(s, KVACT_FETCH, nullptr, buffer, a, b, mode);
}
KV_EXPORT int16_t KVCLOSE(RtHandle s) { return KVACTONDATASTREAM(s, KVACT_CLOSE, nullptr, nullptr, 0, 0, 0); }
// The same action as KVCLOSE; only the last argument, 1 in place of 0, asks for the unbinding.
KV_EXPORT int16_t KVCLOSEANDUNBIND(RtHandle s) { return KVACTONDATASTREAM(s, KVACT_CLOSE, nullptr, nullptr, 0, 0, 1); }
KV_EXPORT int16_t KVCLEAR(RtHandle s) { return KVACTONDATASTREAM(s, KVACT_CLEAR, nullptr, nullptr, 0, 0, 0); }
KV_EXPORT int16_t KVUPDATERECORD(RtHandle s, int16_t a, int16_t b) {
    return KVACTONDATASTREAM(s, KVACT_UPDATE_RECORD, nullptr, nullptr, a, b, 0);
}
KV_EXPORT int16_t KVINSERTRECORD(RtHandle s, void* buffer) {
    return KVACTONDATASTREAM(s, KVACT_INSERT_RECORD, nullptr, buffer, 0, 0, 0);
}
KV_EXPORT int16_t KVDELETERECORD(RtHandle s, int16_t a, int16_t b) {
    return KVACTONDATASTREAM(s, KVACT_DELETE_RECORD, nullptr, nullptr, a, b, 0);
}
KV_EXPORT int16_t KVREADRECORD(RtHandle s, int16_t a, int16_t b) {
    return KVACTONDATASTREAM(s, KVACT_READ_RECORD, nullptr, nullptr, a, b, 0);
}
KV_EXPORT int16_t KVGETCURSORINFO(RtHandle s, KVCURSORINFO* info) {
    // The info record travels in the text argument, and the joined number gives the direction: 0
    // reads here, 1 writes in KVSETCURSORINFO. The column-info pair below works the same way, with
    // the column as last argument.
    return KVACTONDATASTREAM(s, KVACT_CURSOR_INFO, reinterpret_cast<const char*>(info), nullptr, 0, 0, 0);
}
KV_EXPORT int16_t KVSETCURSORINFO(RtHandle s, const KVCURSORINFO* info) {
    return KVACTONDATASTREAM(s, KVACT_CURSOR_INFO, reinterpret_cast<const char*>(info), nullptr, 0, 1, 0);
}
KV_EXPORT int16_t KVGETCOLINFO(RtHandle s, KVCOLINFO* info, int16_t column) {
    return KVACTONDATASTREAM(s, KVACT_COLUMN_INFO, reinterpret_cast<const char*>(info), nullptr, 0, 0, column);
}
KV_EXPORT int16_t KVSETCOLINFO(RtHandle s, const KVCOLINFO* info, int16_t column) {
    return KVACTONDATASTREAM(s, KVACT_COLUMN_INFO, reinterpret_cast<const char*>(info), nullptr, 0, 1, column);
}
KV_EXPORT int16_t KVSETTOPROW(RtHandle s, int16_t a, int16_t b) {
    return KVACTONDATASTREAM(s, KVACT_TOP_ROW, nullptr, nullptr, a, b, 0);
}
KV_EXPORT int16_t KVLOGRECORD(RtHandle s, int16_t a, int16_t b) {
    return KVACTONDATASTREAM(s, KVACT_LOG_RECORD, nullptr, nullptr, a, b, 0);
}
KV_EXPORT int16_t KVGETPRECORD(RtHandle s, void* buffer, int16_t a, int16_t b) {
    return KVACTONDATASTREAM(s, KVACT_PRECORD, nullptr, buffer, a, b, 0);
}
KV_EXPORT int16_t KVGETLRECORD(RtHandle s, void* buffer, int16_t a, int16_t b) {
    return KVACTONDATASTREAM(s, KVACT_LRECORD, nullptr, buffer, a, b, 0);
}
KV_EXPORT int16_t KVCONVERTTOMEMCURSOR(RtHandle s, void* buffer) {
    return KVACTONDATASTREAM(s, KVACT_TO_MEMORY, nullptr, buffer, 0, 0, 0);
}
KV_EXPORT int16_t KVREADPHYSICALRECORD(RtHandle s, int16_t a, int16_t b, void* buffer) {
    return KVACTONDATASTREAM(s, KVACT_READ_PHYSICAL, nullptr, buffer, a, b, 0);
}
KV_EXPORT int16_t KVBUTTONCONTROL(RtHandle s, int16_t a, int16_t b, int16_t c) {
    // The order changes here: b and c form the 32-bit number, and a goes last.
    return KVACTONDATASTREAM(s, KVACT_BUTTON, nullptr, nullptr, b, c, a);
}
KV_EXPORT int16_t KVNEWRECORD(RtHandle s, void* buffer, int16_t a, int16_t b, int16_t c) {
    return KVACTONDATASTREAM(s, KVACT_NEW_RECORD, nullptr, buffer, a, b, c);
}
KV_EXPORT int16_t KVSETMASKEDITMODE(RtHandle s, int16_t a, int16_t b) {
    // Widens a to 32 bits by supplying its sign as the high half: a = -2 gives halves 0xFFFF and
    // 0xFFFE, which join to -2 again. With a high half of 0 it would arrive as 65534.
    auto sign = static_cast<int16_t>(a < 0 ? -1 : 0);
    return KVACTONDATASTREAM(s, KVACT_MASK_EDIT, nullptr, nullptr, sign, a, b);
}
KV_EXPORT int16_t KVGETROWCELLATTRIB(RtHandle s, const char* text, int16_t c, int16_t d, int16_t e) {
    return KVACTONDATASTREAM(s, KVACT_CELL_ATTRIBUTES, text, nullptr, c, d, e);
}
KV_EXPORT int16_t KVUPDATEJOINTBL(RtHandle s, const char* table, int16_t c, int16_t d, int16_t e) {
    return KVACTONDATASTREAM(s, KVACT_UPDATE_JOIN, table, nullptr, c, d, e);
}
KV_EXPORT int16_t KVDELETEJOINTBL(RtHandle s, const char* table, int16_t c, int16_t d, int16_t e) {
    return KVACTONDATASTREAM(s, KVACT_DELETE_JOIN, table, nullptr, c, d, e);
}
KV_EXPORT int16_t KVINSERTJOINTBL(RtHandle s, const char* table, int16_t c) {
    // The 16-bit argument goes last, and the joined number, which the update and delete wrappers
    // fill from c and d, is 0.
    return KVACTONDATASTREAM(s, KVACT_INSERT_JOIN, table, nullptr, 0, 0, c);
}

// ---------------------------------------------------------------- composite operations

KV_EXPORT int16_t KVBUILDBINDEXEC(RtHandle handle, const char* bindings, const char* statement, int16_t kind,
                                  int32_t flags, const char* connection) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream || !stream->owner) return kRtErrBadHandleBuildBindExec;
    // Taken before the build, so that a failure further down is told to the partner the stream had
    // on entry.
    CRecordObject* partner = stream->listPartner;
    CRtApplication* app = stream->owner;
    // Marks the application for the whole sequence, so code called by the build, bind and open can
    // see that it runs inside this export. It is cleared again before the failure is handled.
    app->runtimeFlags |= kRtFlagBuildBindExec;
    int16_t r = KVBUILD(handle, statement, kind, connection, flags, nullptr, nullptr);
    // A statement that yields no columns has nothing to bind, so the build's result is the final
    // answer.
    if (r >= 0 && stream->GetColumnCount() > 0) {
        std::string all = std::string(stream->name) + kAllColumns;
        // The open depends on the bindings: without any, the stream is built but neither bound nor
        // opened here.
        if (bindings && bindings[0]) {
            r = KVBINDINOUT(app->handle, bindings, all.c_str());
            if (r >= 0) r = KVOPEN(handle, nullptr);
        }
    }
    app->runtimeFlags &= ~kRtFlagBuildBindExec;
    if (r < 0 && partner) partner->OnUnbind(nullptr, 0);
    return r;
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVEXECUTE(RtHandle appHandle, const char* names, RtHandle* first) try {
    if (first) *first = 0;
    CRtApplication* app = RtAppFromHandle(appHandle);
    if (!app) return kRtErrBadHandleExecute;
    LexScanner scanner;
    LexInit(app, names, kCommaList, nullptr, nullptr, &scanner);
    TextBuf token;
    bool haveFirst = false;
    // A null list counts as already at its end, which is turned into 0 below; the loop is then
    // skipped and the scanner never read.
    int16_t rc = names ? 0 : kRtEndOfData;
    while (names) {
        rc = LexNext(&scanner, &token);
        if (rc < 0) break;
        if (rc == kLexComma) continue;
        std::string name = token.c_str();
        while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.pop_back();
        while (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ') name.erase(name.begin());
        // Blank entries are skipped, so "A, ,B" executes A and B.
        if (name.empty() || name[0] == ',') continue;
        intptr_t value = 0;
        // Reuses KVGETHANDLE, whose default case resolves the name and returns the object's
        // handle. An unknown name ends the run with its code.
        rc = KVGETHANDLE(app->handle, name.c_str(), &value, kRtKindStream);
        if (rc < 0) break;
        auto streamHandle = static_cast<RtHandle>(value);
        if (!haveFirst) {
            haveFirst = true;
            // Stored before the stream is executed, so the caller gets the first handle even if
            // that execution fails.
            if (first) *first = streamHandle;
        }
        // The handle is looked up again to get the object, which must also have a host object,
        // since that is what receives the message.
        CRtObject* stream = RtHandleLookup(streamHandle, kKindStream);
        if (!stream || !stream->hostObject) {
            rc = kRtErrBadHandleBindTrigger;
            break;
        }
        intptr_t answer = stream->SendHostMessage(stream->hostObject, kHostMsgExecute, 0, 0);
        // A negative answer stops the list. Streams executed earlier are not undone.
        if (answer < 0) {
            rc = static_cast<int16_t>(answer);
            break;
        }
    }
    if (rc == kRtEndOfData) rc = 0;
    return ApiReturn(app, rc);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVBATCHEDIT(RtHandle handle, const char* statements, int16_t reserved) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream || !stream->owner) return kRtErrBadHandleBindTrigger;
    if (!statements) return 0;
    CRtApplication* app = stream->owner;
    // Without kept changes there are no state flags to walk, so the call is refused before the
    // statements are read.
    if (!KeepsChanges(*stream)) return ApiReturn(app, kErrKeepsNoChanges);

    // Positions 0, 1, 2: the insert, update and delete statements.
    static const char* const kKeywords[] = {"Insert", "Update", "Delete"};
    std::string texts[3];
    bool given[3] = {false, false, false};
    LexScanner scanner;
    LexInit(app, statements, kCommaList, nullptr, nullptr, &scanner);
    TextBuf token;
    // The position moves on only when a statement is accepted; commas do not advance it.
    // Statements must therefore come in the order insert, update, delete, and a text that starts
    // with Update fails at position 0, where Insert is expected.
    for (int position = 0; position < 3;) {
        int16_t code = LexNext(&scanner, &token);
        if (code == kLexComma) continue;
        // Anything other than a word ends the scan, the end of the text included. Statements not
        // reached stay unmarked in given[], and records that would need them are skipped.
        if (code != kLexWord) break;
        if (!StartsWithNoCase(token.c_str(), kKeywords[position])) {
            // Adds the expected keyword to the current object, so that it is on record with the
            // syntax error.
            TextBufAppend(&app->currentObject, ", ");
            TextBufAppend(&app->currentObject, kKeywords[position]);
            return ApiReturn(app, kErrBatchSyntax);
        }
        texts[position] = token.c_str();
        given[position] = true;
        ++position;
    }
    // Tested only after the scan, so a syntax error takes precedence over this one.
    if (reserved != 0) return ApiReturn(app, kErrBatchReserved);

    int16_t r = 0;
    // One temporary stream serves all the writes. From here on each way out of the loop has to
    // reach DeleteDataStream below.
    CDataStream* temp = CreateTempStream(*app, *stream, &r);
    if (!temp) return ApiReturn(app, r);
    // A copy, because the name is used again for each record while the stream is being read.
    std::string connection = ConnectionOf(*stream);
    for (int32_t n = 1;; ++n) {
        int32_t flags = 0;
        r = ReadPhysical(*stream, n, &flags);
        if (r < 0) break;
        // Only a changed record is written: an unchanged one, wherever it
        // stands, issues nothing.
        int chosen = -1;
        if (flags & kRowFlagDeleted) {
            // A record both inserted and deleted since the load has nothing to remove in the
            // database, so chosen stays -1. The deleted flag is tested first; otherwise such a
            // record would be taken for an insert.
            if (!(flags & kRowFlagInserted)) chosen = 2;
        } else if (flags & kRowFlagInserted) {
            chosen = 0;
        } else if (flags & kRowFlagUpdated) {
            chosen = 1;
        }
        // A record whose statement was not given is left alone, and the walk goes on.
        if (chosen < 0 || !given[chosen]) continue;
        r = temp->Build(texts[chosen].c_str(), kCursorGeneric, connection.c_str(), kAccSubstitute, nullptr, nullptr);
        // The first failed statement ends the walk, unlike in KVCOMMITTODB; statements already
        // issued are not undone here.
        if (r < 0) break;
    }
    app->DeleteDataStream(temp);
    // Running out of records is the normal end. Any other negative code, from a read or a build,
    // reaches the caller.
    if (r == kRtEndOfData) r = 0;
    return ApiReturn(app, r);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVCOMMITTODB(RtHandle handle, const char* table) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream || !stream->owner) return kRtErrBadHandleBindTrigger;
    CRtApplication* app = stream->owner;
    if (!KeepsChanges(*stream)) return ApiReturn(app, kErrKeepsNoChanges);
    int16_t firstFailure = 0;
    int16_t r = 0;
    for (int32_t n = 1;; ++n) {
        int32_t flags = 0;
        r = ReadPhysical(*stream, n, &flags);
        if (r < 0) break;
        // The flags are weighed as in KVBATCHEDIT, but the result is an action code for the stream
        // itself, so no temporary stream is needed.
        int16_t code = 0;
        if (flags & kRowFlagDeleted) {
            if (!(flags & kRowFlagInserted)) code = KVACT_DELETE_JOIN;
        } else if (flags & kRowFlagInserted) {
            code = KVACT_INSERT_JOIN;
        } else if (flags & kRowFlagUpdated) {
            code = KVACT_UPDATE_JOIN;
        }
        if (code == 0) continue;
        // A failed write leaves the record flagged; the walk goes on so that
        // the other records are written, and the first failure is reported.
        int32_t local = 0;
        // The write's own code is kept apart from r, which belongs to the walk, so a failed write
        // cannot be mistaken for the end of the records.
        int16_t written = stream->Act(code, table, &local, 0, 0);
        if (written < 0 && firstFailure == 0) firstFailure = written;
    }
    if (r == kRtEndOfData) r = 0;
    // The first failed write outranks the code that ended the walk. If two writes fail, the second
    // is not reported, and 0 means that neither a write nor the walk failed.
    return ApiReturn(app, firstFailure != 0 ? firstFailure : r);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVTRIGGER(RtHandle appHandle, const char* reference, int16_t a, int16_t b, int16_t code) try {
    CRtApplication* app = RtAppFromHandle(appHandle);
    if (!app) return kRtErrBadHandleTrigger;
    LexScanner scanner;
    LexInit(app, reference, nullptr, nullptr, nullptr, &scanner);
    // Only the first object of the reference is resolved, and an empty reference counts as not
    // found.
    int16_t rc = ObjRefResolveNext(&scanner, kRefKindControl, nullptr);
    if (rc == kRtEndOfData) rc = kErrTriggerNoObject;
    if (rc >= 0) {
        auto* object = dynamic_cast<CRecordObject*>(scanner.object);
        // The trigger needs both a record object and a column left in the scanner by the
        // resolving; a reference that names the object alone is answered as not found.
        rc = (object && scanner.column) ? object->Trigger(a, b, code) : kErrTriggerNoObject;
    }
    return ApiReturn(app, rc);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVGETCURSPRIOR(RtHandle handle) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kPriorityPlain;
    // A stream that is no view and has two or more binds answers 30. A view answers 20 even with
    // five binds, as does a bad handle.
    return (!IsView(*stream) && stream->bindCount >= kSharedBindCount) ? kPriorityShared : kPriorityPlain;
} catch (...) {
    return kPriorityPlain;
}

KV_EXPORT int16_t KVBINDPROCPARAM(RtHandle handle, int16_t number, int16_t direction, int16_t sqlType,
                                  int32_t columnSize, int16_t scale, void* buffer, int32_t bufferLength,
                                  void* indicator) try {
    CDataStream* stream = StreamOf(handle);
    if (!stream) return kRtErrBadHandleBindColumn;
    auto* cursor = dynamic_cast<CSqlCursor*>(stream);
    // Only a CSqlCursor takes procedure parameters; other streams are answered as unimplemented,
    // without ApiReturn.
    if (!cursor) return kRtErrUnimplemented;
    ProcParam param;
    param.number = static_cast<uint16_t>(number);
    param.direction = direction;
    // With SQL_C_DEFAULT, ODBC derives the C type of the buffer from sqlType, so the caller's
    // buffer must match that type.
    param.bindingType = SQL_C_DEFAULT;
    param.sqlType = sqlType;
    param.columnSize = static_cast<uint32_t>(columnSize);
    param.scale = scale;
    // The caller's own pointers are handed on, here and for the indicator; nothing is copied at
    // this point.
    param.buffer = buffer;
    param.bufferLength = bufferLength;
    param.indicator = static_cast<SQLLEN*>(indicator);
    return cursor->BindProcParam(param);
} catch (...) {
    return kErrNoMemory;
}
