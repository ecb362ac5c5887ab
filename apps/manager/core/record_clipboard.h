// Moves rectangular blocks of a result between a run-time data stream and
// the clipboard as tab-separated text: copy, cut or delete a block, paste
// text back as updates of the selected rows and new rows.
#pragma once

#include <cstdint>

#include "kv/handles.h"
#include "kvlib/cursor_info.h"
#include "win/user.h"

namespace narvel {

// The commands of CopyRowsToClipboard besides Copy (57634) and Cut (57635).
constexpr int16_t kClipDeleteOnly = 10000;
// Answer for memory shortage, no clipboard text, or a clipboard that did not open.
constexpr int16_t kClipNoMemory = 12;
// The most text one copy may put on the clipboard.
constexpr int64_t kClipTextLimit = 60000;

// The selection block travels in the cursor information's selection fields.
struct SelectionBlock {
    int32_t firstRow = 0, lastRow = 0;
    int16_t firstColumn = 0, lastColumn = 0;
};
SelectionBlock GetSelection(const KVCURSORINFO& info);
void SetSelection(KVCURSORINFO& info, const SelectionBlock& block);

int16_t CopyRowsToClipboard(HWND window, RtHandle stream, int16_t command, const KVCURSORINFO& info);
// Pastes over the selection that the stream keeps; `selection` stands in for
// it when the caller tracks the selection itself (the grid view).
int16_t PasteRowsFromClipboard(HWND window, RtHandle stream, const SelectionBlock* selection = nullptr);
// Inserts one row per line from `text` on; the clipboard is open and is
// closed on return.
int16_t PasteInsertRows(RtHandle stream, HANDLE data, const char* text);
int16_t UpdateEditMenu(RtHandle stream, HMENU menu, int16_t flag);
void UnbindAllColumns(RtHandle stream, const KVCURSORINFO& info);

// The first tab or carriage return, else the end of the text.
const char* NextFieldEnd(const char* text);
// After the next carriage return and the line feed following it, else the end.
const char* NextLine(const char* text);

}  // namespace narvel
