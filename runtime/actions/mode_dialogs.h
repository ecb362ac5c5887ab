// The "Set Database Mode" and "Set Cursor Mode" dialogs of the design-time
// requests 1005 and 1006: each shows the bits of a 32-bit mode word as check
// boxes and radio groups and, on OK, builds the word again from them. The
// mapping between word and controls is kept apart from the dialogs as two
// functions each, so that it is stated once.
#pragma once

#include <array>
#include <cstdint>

#include "win/windef.h"

// The controls of "Set Database Mode" as its data exchange holds them: radio
// groups as the index of the checked button in tab order (-1: none), check
// boxes as 0 or 1.
struct DbModeControls {
    int isolation = -1;   // Read Uncommitted .. Versioning, Set to Default (5)
    int scope = -1;       // Transaction, Session, Current Row
    int autoCommit = -1;  // On, Off, Set to Default (2)
    int rowId = 0;
    int qualifyStar = 0;
    int delimitNames = 0;
    int outerJoin = 0;
    int parameterInserts = 0;
};

inline constexpr int kDbIsolationDefault = 5;
inline constexpr int kDbAutoCommitOn = 0, kDbAutoCommitOff = 1, kDbAutoCommitDefault = 2;

DbModeControls DbModeToControls(uint32_t word);
uint32_t DbModeFromControls(const DbModeControls& controls);

// The check boxes of "Set Cursor Mode", in the order the word is built.
inline constexpr int kCursorModeBoxes = 24;
struct CursorModeBox {
    int id;
    const char* text;
    uint32_t bit;     // the bit that checks the box
    uint32_t writes;  // what a checked box adds to the word
};
extern const std::array<CursorModeBox, kCursorModeBoxes> kCursorModeBoxTable;
// Check states, one per entry of kCursorModeBoxTable.
using CursorModeControls = std::array<int, kCursorModeBoxes>;

CursorModeControls CursorModeToControls(uint32_t word);
uint32_t CursorModeFromControls(const CursorModeControls& controls);

// Control ids the tests and the handlers name.
inline constexpr int kDbModeDefaults = 1029;
inline constexpr int kCursorModeDefaults = 2001;
inline constexpr int kCursorModeFetch = 1003, kCursorModeFetchAll = 1004, kCursorModeBestMode = 1022,
                     kCursorModeStates = 1060;

// Copy the word into the dialog, run it modally over `parent`, and copy the
// new word back only when the dialog ended with OK. Both return 0.
int16_t RunDbModeDialog(HWND parent, int32_t* word);
int16_t RunCursorModeDialog(HWND parent, int32_t* word);
