// Signals between the run-time objects of one application: subscription to the
// application's three signal lists and the broadcast that never reaches its
// sender or re-enters an object in the middle of its own broadcast.
#pragma once

#include <cstdint>

class CRtObject;
class CRtApplication;

// List selection bits.
inline constexpr uint16_t kSignalSelectList0 = 0x1;
inline constexpr uint16_t kSignalSelectList1 = 0x2;
inline constexpr uint16_t kSignalSelectList2 = 0x4;

// KVSIG codes.
enum KvSignal : int16_t {
    KVSIG_CONNECTION_CLOSING = 100,  // list 1; value: the connection handle
    KVSIG_RESET_OR_SHOWN = 101,
    KVSIG_READING_BOUND = 102,
    KVSIG_OPENED = 105,
    KVSIG_LAST_RECORD = 106,
    KVSIG_INFO_READ = 107,
    KVSIG_DELETED = 108,
    KVSIG_UPDATED = 109,
    KVSIG_INSERTED = 110,
    KVSIG_STATEMENT_CLOSED = 111,  // value: the stream's connection handle
    KVSIG_MASK_EDIT_MODE = 112,
    KVSIG_FETCHED = 113,
    KVSIG_VIEW_DELETED = 116,
    KVSIG_VIEW_UPDATED = 117,
    KVSIG_VIEW_INSERTED = 118,
};

// A connection handle is pointer-sized: senders of codes 100 and 111 pass it as
// the information pointer as well, and receivers compare that when it is set
// (the 32-bit value then holds its low half).
void SignalListAdd(CRtObject* object, uint16_t selection, CRtApplication* app);
void SignalListRemove(CRtObject* object, uint16_t selection, CRtApplication* app);
// Broadcasts on list `list` of the source's application (or `app` when given). 0.
int16_t SignalSend(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code,
                   CRtApplication* app = nullptr);
