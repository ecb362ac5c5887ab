// The visual-object engine as the property-set store calls it: its ten
// entries, resolved by name from "KVRYX30.DLL", the messages the store sends
// through RyxSendMessage, and the refresh codes of changed properties.
#pragma once

#include <cstdint>

#include "kv/prs_records.h"

inline constexpr const char kRyxLibraryName[] = "KVRYX30.DLL";
inline constexpr const char kRyxModuleName[] = "KVRYX30";

using RyxCheckMemoryProc = int16_t (*)(int16_t mode);
// (form run block, host window, reserved pointer (null), load flags)
using RyxCreateFormProc = int16_t (*)(PrsRunBlock* form, uint16_t hostWindow, intptr_t reserved, uint32_t loadFlags);
using RyxCreateChildWindowProc = int16_t (*)(PrsRunBlock* block, PrsRunBlock* parent);
using RyxDestroyObjectProc = int16_t (*)(PrsRunBlock* block);
using RyxGoProc = int16_t (*)(PrsRunBlock* form);
using RyxRegisterVBXProc = int16_t (*)(PrsRunBlock* form);
// The cell text of an object's window: read into `buffer` (`size` bytes,
// answers the length) and written.
using RyxReadCellProc = int16_t (*)(PrsRunBlock* block, char* buffer, int16_t size);
using RyxWriteCellProc = int16_t (*)(PrsRunBlock* block, const char* text);
using RyxSendMessageProc = int32_t (*)(PrsRunBlock* block, uint16_t message, uint16_t wParam, intptr_t lParam);
using RyxSetEventHandlerProc = int16_t (*)(PrsRunBlock* block, void* handler);

struct RyxEntryTable {
    RyxCheckMemoryProc RyxCheckMemory;
    RyxCreateFormProc RyxCreateForm;
    RyxCreateChildWindowProc RyxCreateChildWindow;
    RyxDestroyObjectProc RyxDestroyObject;
    RyxGoProc RyxGo;
    RyxRegisterVBXProc RyxRegisterVBX;
    RyxReadCellProc RyxReadCell;
    RyxWriteCellProc RyxWriteCell;
    RyxSendMessageProc RyxSendMessage;
    RyxSetEventHandlerProc RyxSetEventHandler;
};

// The entry names in table order.
inline constexpr const char* kRyxEntryNames[] = {
    "RyxCheckMemory", "RyxCreateForm", "RyxCreateChildWindow", "RyxDestroyObject", "RyxGo",
    "RyxRegisterVBX", "RyxReadCell",   "RyxWriteCell",         "RyxSendMessage",   "RyxSetEventHandler",
};
inline constexpr int32_t kRyxEntryCount = 10;
static_assert(sizeof(RyxEntryTable) == kRyxEntryCount * sizeof(void*));

// Messages of RyxSendMessage.
enum RyxEngineMsg : uint16_t {
    kRyxMsgInheritedResolved = 3841,  // (property id, refresh code)
    kRyxMsgComputedRead = 3842,       // (property id, refresh code)
    kRyxMsgPropertyChanged = 3843,    // (property id, refresh code)
    kRyxMsgValueLive = 3845,          // (data type, the value)
    kRyxMsgValueReleased = 3846,      // (data type, the value)
    kRyxMsgRunChange = 3848,          // (0, PrsChangeRecord*)
    // Negative when the object's caption cannot be aligned horizontally
    // (3858) or vertically (3859).
    kRyxMsgAlignHorizontal = 3858,
    kRyxMsgAlignVertical = 3859,
    kRyxMsgGetLayout = 3956,       // (0, PrsLayoutValue*): the object's layout
    kRyxMsgFindSection = 3991,     // (section id, PrsRunBlock** preset to null)
    kRyxMsgMoveGroupRow = 3994,    // (0, old row in the low word, new row in the high word)
    kRyxMsgDeleteGroupRow = 3995,  // (deleted row, 0)
    kRyxMsgPrintSetup = 4041,      // the Print Setup dialog, owned by the object's window
};

// The events the engine raises from user input, each as message 3856 to the
// object's class procedure with the object's action text in the record's
// handle slot: focus 7001 (OnEnterObject) and 7002 (OnLeaveObject), click
// 7003 (OnClicked), double click 7004 (OnDblClicked), key down 7007 and key
// up 7008 with the key as second argument and no action text.
inline constexpr uint16_t kRyxEventMessage = 3856;

// Section ids the group messages renumber: group headers 3 to 10 for group
// rows 1 to 8, group footers 998 down to 991 for the same rows.
inline constexpr int16_t kRyxGroupHeaderBase = 2;
inline constexpr int16_t kRyxGroupFooterBase = 999;
inline constexpr int16_t kRyxGroupRows = 8;
