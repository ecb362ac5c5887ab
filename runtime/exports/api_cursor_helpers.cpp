// The cursor-helper exports: each looks its handle up first, answers a bad
// handle with its own code and nothing else, and hands the work to the cursor.
#include "kvlib/cursor_helpers.h"

#include "application.h"
#include "cursor.h"
#include "entry_layer.h"
#include "expr_column.h"
#include "kv/rt_errors.h"

namespace {

// Most of these exports resolve their handle through CursorOf, which reports the stream and the
// cursor separately: no stream means a bad handle, while a stream without a cursor is a stream of
// another class. KVVALIDATE resolves by kind instead and works only on a stream that is a
// CSqlCursor. Some answers pass through ApiReturn with the owning application, others go back as
// plain codes. Any exception ends here as kErrNoMemory, so none crosses the export boundary.
constexpr int16_t kEvEditExit = 7002;
constexpr int16_t kEvPreUpdateRow = 7048;

// Sets *stream even when it returns null, so that callers can tell a bad handle from a stream that
// is not a CSqlCursor. A dynamic_cast of null gives null, so an unknown handle needs no test of
// its own.
CSqlCursor* CursorOf(RtHandle handle, CDataStream** stream) {
    *stream = dynamic_cast<CDataStream*>(RtStreamFromHandle(handle));
    return *stream ? dynamic_cast<CSqlCursor*>(*stream) : nullptr;
}

// Both halves become unsigned before they are combined; otherwise a negative low half would
// sign-extend over the high one. High 1 and low -1 give 0x0001FFFF, which is 131071.
int32_t Join(int16_t high, int16_t low) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16 | static_cast<uint16_t>(low));
}

}  // namespace

KV_EXPORT int16_t KVSETVALIDATE(RtHandle handle, const char* rules, int16_t column) try {
    CDataStream* stream = nullptr;
    CSqlCursor* cursor = CursorOf(handle, &stream);
    if (!stream) return 0;
    if (!cursor) return ApiReturn(stream->owner, kRtErrUnimplemented);
    return ApiReturn(cursor->owner, SetValidate(*cursor, rules ? rules : "", column));
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVVALIDATE(RtObjectRef handle, int16_t kind, int16_t column, int16_t event) try {
    CRtObject* object = RtObjectFromHandle(handle, kind);
    if (!object) return kRtErrBadHandleSetHctl;
    int16_t result = 0;
    if (kind == kRtKindStream) {
        if (auto* cursor = dynamic_cast<CSqlCursor*>(object)) {
            // Any event other than the two named above validates with mode 0.
            int16_t mode = event == kEvEditExit ? kValidateColumnsOnly : event == kEvPreUpdateRow ? kValidateRow : 0;
            uint32_t errorMode = 0;
            result = column != 0 ? ValidateColumns(*cursor, 0, mode, column, &errorMode)
                                 : Validate(*cursor, 0, mode, &errorMode);
        }
    }
    return ApiReturn(object->owner, result);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVBINDGRPINFO(RtHandle handle, int16_t group, int16_t* record) try {
    CDataStream* stream = nullptr;
    CSqlCursor* cursor = CursorOf(handle, &stream);
    if (!stream) return kRtErrBadHandleBindColumn;
    if (!cursor) return kRtErrUnimplemented;
    return SetGroupInfo(*cursor, group, record);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVRWFETCH(RtHandle handle, int16_t a, int16_t b, int16_t mode, int32_t context, int16_t,
                            int16_t) try {
    CDataStream* stream = nullptr;
    CSqlCursor* cursor = CursorOf(handle, &stream);
    if (!stream) return kRtErrBadHandleBindTrigger;
    if (!cursor) return kRtErrUnimplemented;
    return cursor->RWFetch(Join(a, b), mode, context, 1);
} catch (...) {
    return kErrNoMemory;
}

KV_EXPORT int16_t KVBINDENDISMASK(RtHandle handle, uint32_t* mask) try {
    CDataStream* stream = nullptr;
    CSqlCursor* cursor = CursorOf(handle, &stream);
    if (!stream) return kRtErrBadHandleSetColAttr;
    // A stream of another class has no mask to bind; it is passed over and the answer is still 0.
    if (cursor) cursor->BindEnableMask(mask);
    return 0;
} catch (...) {
    return kErrNoMemory;
}
