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

// ---------------------------------------------------------------- design mode
// A form window made with load flag 0x0001 is a design window: it fills the
// window it is made in (the designer's design frame), draws rulers, sections
// and grid from the designer's metrics, and lets the developer select, move,
// size and drop controls. The design frame's window then answers these
// messages (the engine takes them before the frame's own procedure).
enum RyxDesignWindowMsg : uint16_t {
    kRyxDwmRulers = 3940,           // the metrics' ruler word changed
    kRyxDwmGrid = 3941,             // the metrics' grid word changed
    kRyxDwmToolChanged = 3952,      // the palette or selection state changed
    kRyxDwmSelectedCount = 3953,    // the number of selected objects
    kRyxDwmNextSelected = 3954,     // (0, PrsRunBlock**): 0 gives the first, each call the next, 0 at the end
    kRyxDwmCurrentObject = 3955,    // (0, PrsRunBlock**): the current object's run block, or null
    kRyxDwmSelectionOrigin = 3956,  // (0, int32_t[2]): the least left and top of the selection, twips
    kRyxDwmTabOrder = 3957,         // toggles tab-order mode
    kRyxDwmAlignLeft = 3961,
    kRyxDwmAlignTop = 3962,
    kRyxDwmAlignRight = 3963,
    kRyxDwmAlignBottom = 3964,
    kRyxDwmCenterHorizontally = 3965,
    kRyxDwmCenterVertically = 3966,
    kRyxDwmSpaceHorizontally = 3967,
    kRyxDwmSpaceVertically = 3968,
    kRyxDwmSameWidth = 3969,
    kRyxDwmSameHeight = 3970,
    kRyxDwmSameSize = 3971,
    kRyxDwmBringToFront = 3972,
    kRyxDwmSendToBack = 3973,
    kRyxDwmFindSection = 3991,  // (section code, PrsRunBlock**): that Section's run block, or null
    kRyxDwmPasteTarget = 3993,  // (0, PrsRunBlock**): the object a paste goes into
};

// The design events, raised as message 3856 to the object's class
// procedure (no action text) and so to the event handler of its form. The
// record's first argument points at an intptr_t, the second at an intptr_t.
enum RyxDesignEvent : int16_t {
    kRyxEventLineSlant = 7200,  // first: an int32_t* that receives the new Line's slant
    kRyxEventDrop = 7201,       // first: the PrsLayoutValue* of the drop (width 0: a click); object: the target
    kRyxEventSelected = 7202,   // the object became the current object
    kRyxEventDoubleClicked = 7203,
    kRyxEventRenamed = 7204,
    kRyxEventMoved = 7206,          // before the layouts are written; first: the shift (a PrsLayoutValue*) and
                                    // second: the new parent's run block, when the parent changes, else both 0
    kRyxEventSized = 7207,          // before the layout is written
    kRyxEventTabOrderEnded = 7208,  // the engine left tab-order mode
};
inline constexpr int16_t kRyxDesignEventFirst = 7200, kRyxDesignEventLast = 7208;
