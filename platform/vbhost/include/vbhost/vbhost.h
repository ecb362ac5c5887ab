// The Visual Basic custom-control host as this build carries it: a stand-in
// that hosts forms of real windows ("ThunderTextBox", "ThunderCheckBox", ...),
// answers the host's entry by function number, keeps control records, models
// and string handles, records every call, and lets a test or a program make a
// form with its controls and their Tags.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "kv/export.h"
#include "win/windef.h"

// The function numbers of the host's entry.
enum VbControlApi : uint16_t {
    kVbInstanceData = 4,         // (control) -> pointer to the control's own data block
    kVbFireEvent = 12,           // (control, event, pointer to the event's parameters) -> 0
    kVbSetProperty = 16,         // (control, index, value: a number, or a text pointer) -> 0 or an error
    kVbGetProperty = 20,         // (control, index, pointer to an intptr_t) -> 0 or an error
    kVbCreateString = 24,        // (control or 0, text) -> string handle
    kVbFreeString = 28,          // (string handle) -> 0
    kVbDerefString = 32,         // (string handle) -> text pointer
    kVbLockString = 36,          // (string handle) -> text pointer
    kVbUnlockString = 40,        // (string handle) -> 0
    kVbControlModel = 52,        // (control) -> pointer to the VbModel
    kVbSendMessage = 56,         // (control, message, wParam, lParam) -> the window's answer
    kVbRunMode = 72,             // () -> 1 design, 2 run
    kVbControlFromWindow = 100,  // (window) -> control handle, 0 for no control of the host
    kVbPixelsToColWidth = 104,   // (pixels) -> the width in the host's column-width unit (twips)
};

// Errors of the entry.
inline constexpr intptr_t kVbErrBadControl = 380;   // no live control handle
inline constexpr intptr_t kVbErrBadIndex = 381;     // no property of that index
inline constexpr intptr_t kVbErrBadFunction = 382;  // no such function

// The grid of Visual Basic ("ThunderGrid"): function 104 turns pixels into
// its column-width unit, twips, at this one factor (1440 twips an inch on a
// screen of 96 dots an inch).
inline constexpr intptr_t kVbTwipsPerPixel = 15;
// The flag of an indexed property ("ColWidth", "FixedAlignment",
// "ColAlignment"): functions 16 and 20 take a pointer to a VbIndexedValue.
inline constexpr uint32_t kVbIndexed = 0x100;
struct VbIndexedValue {
    int32_t value;
    int16_t indexCount;  // 1
    int16_t indexType;   // 2: a 16-bit integer
    int16_t index;
};
// The grid's method message (function 56): wParam the method, lParam its
// record. Add item inserts a row of tab-separated texts at `row`; remove
// item removes row `row`. The text is a string handle of the host.
inline constexpr uint16_t kVbGridMethod = 4113;
inline constexpr uint16_t kVbAddItem = 1, kVbRemoveItem = 2;
struct VbAddItemRecord {
    int16_t argumentCount;  // 3
    int16_t reserved;       // 0
    intptr_t text;
    int16_t row;
};
struct VbRemoveItemRecord {
    int16_t argumentCount;  // 2
    int16_t reserved;
    int16_t row;
};

// A property record of a class's own: its name and 32-bit flags, the data
// type in the low byte.
// A colour (5) and a picture (11) are neither text nor numbers to a binding.
enum VbDataType : uint8_t {
    kVbText = 1,
    kVbShort = 2,
    kVbLong = 3,
    kVbBool = 4,
    kVbColor = 5,
    kVbEnum = 6,
    kVbPicture = 11
};
struct VbPropertyRecord {
    const char* name;
    uint32_t flags;
};

// An entry of a model's property list: 0 ends the list; the values 0xFFE2 to
// 0xFFFF are standard properties (0xFFFF minus their place in the standard
// names); other values from 0xF000 have no name; every other value is the
// address of a VbPropertyRecord.
using VbPropertyEntry = uintptr_t;
inline constexpr VbPropertyEntry kVbStandardFirst = 0xFFE2;
inline constexpr VbPropertyEntry kVbStandardLast = 0xFFFF;
inline constexpr VbPropertyEntry kVbUnnamedFirst = 0xF000;
inline constexpr int kVbStandardCount = 30;
// The standard names by their place; an empty name matches nothing.
extern KV_EXPORT_CPP const char* const kVbStandardNames[kVbStandardCount];

// A class's model: its window class name and its property list.
struct VbModel {
    const char* className;
    const VbPropertyEntry* properties;  // 0-ended
};

// The host's one entry: a function number and its arguments.
KV_EXPORT intptr_t VbControlCall(uint16_t function, intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4);

namespace vbhost {

// One call of the entry as it was made, with its answer.
struct Call {
    uint16_t function;
    intptr_t args[4];
    intptr_t result;
};

// A property of a class: a standard one (by its name, `flags` ignored) or one
// of the class's own (name and flags).
struct PropertyDef {
    const char* name;
    uint32_t flags;
    bool standard;
};
inline constexpr PropertyDef Standard(const char* name) { return {name, 0, true}; }
inline constexpr PropertyDef Own(const char* name, uint32_t flags) { return {name, flags, false}; }

// Registers a class of controls: the window class `className` made over the
// window class `baseClass` (null: a plain window) with `style` added to every
// control, and its property list. False when the name is taken.
KV_EXPORT_CPP bool RegisterControlClass(const char* className, const char* baseClass, uint32_t style,
                                        std::initializer_list<PropertyDef> properties);

// A top-level form window ("ThunderForm") of the given size.
KV_EXPORT_CPP HWND MakeForm(const char* caption, int x, int y, int cx, int cy);
// A control of `className` on `parent` with its Tag and window text; its
// control handle, 0 when the class is none of the host's.
KV_EXPORT_CPP intptr_t AddControl(HWND parent, const char* className, const char* tag, int x, int y, int cx, int cy,
                                  const char* text = "");
// The control handle of a window, 0 when none.
KV_EXPORT_CPP intptr_t ControlOf(HWND window);
// The window of a control handle, 0 when none.
KV_EXPORT_CPP HWND WindowOf(intptr_t control);
// The Tag of a control as the host keeps it.
KV_EXPORT_CPP std::string TagOf(intptr_t control);

// What a stand-in grid holds: its rows and columns, a cell's text, and the
// indexed values of column `col` ("ColWidth" in twips, the alignments).
struct GridView {
    int rows = 0, cols = 0, row = 0, col = 0, fixedRows = 0, fixedCols = 0;
};
KV_EXPORT_CPP GridView GridOf(HWND grid);
KV_EXPORT_CPP std::string GridCell(HWND grid, int row, int col);
KV_EXPORT_CPP int GridColumnValue(HWND grid, const char* property, int col);

// The run mode the host reports (1 design, 2 run; 2 at start).
KV_EXPORT_CPP void SetRunMode(int16_t mode);
// String handles not freed yet.
KV_EXPORT_CPP int LiveStrings();
// The calls since the last ClearCalls.
KV_EXPORT_CPP const std::vector<Call>& Calls();
KV_EXPORT_CPP void ClearCalls();
// The calls of one function number.
KV_EXPORT_CPP std::vector<Call> CallsOf(uint16_t function);

}  // namespace vbhost
