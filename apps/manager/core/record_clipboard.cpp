// The record clipboard: blocks of rows as tab-separated text.
#include "record_clipboard.h"

#include <cstring>
#include <vector>

#include "data_objects.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/streams.h"
#include "narvel_app.h"
#include "win/clipboard.h"
#include "win/kernel.h"

namespace narvel {

namespace {

// Moves blocks of grid rows between a data stream and the clipboard, one line per row with tabs
// between fields. Each transfer binds the stream's columns to text slots in one memory block, then
// reads, inserts or updates record by record through those slots, and unbinds at the end. Copy and
// cut share one loop that builds the text; paste overwrites the selected rows first and may insert
// the remaining lines. The selection travels in the reserved fields of the cursor information, and
// a first row of 0 or less means that no row is selected.
constexpr int16_t kCmdCopy = 57634, kCmdCut = 57635, kCmdPaste = 57637;
constexpr uint32_t kModeUpdate = 0x1, kModeInsert = 0x2;

// Record calls take the row number as two 16-bit halves. Row 70000 goes in as high 1 and low 4464,
// since 65536 + 4464 = 70000; a low half above 32767 turns negative but keeps its bits.
int16_t Hi(int32_t row) { return static_cast<int16_t>(static_cast<uint32_t>(row) >> 16); }
int16_t Lo(int32_t row) { return static_cast<int16_t>(row & 0xFFFF); }

// The slot of a column: its length, or 4095 when that is not in 1..4095,
// and room for the terminator.
uint16_t SlotSize(uint32_t length) {
    // Length 10 gives 11 bytes, while 0 and 5000 both give 4096. The result therefore lies in
    // 2..4096 and fits 16 bits.
    return static_cast<uint16_t>((length >= 1 && length <= 4095 ? length : 4095) + 1);
}

// One column bound to a slot of the buffer.
struct Slot {
    int16_t column = 0;
    // Counts the terminator, so the text itself may have at most size - 1 characters.
    uint16_t size = 0;
    size_t offset = 0;  // of the slot's text in the buffer
};

// The result column bound to grid column `gridColumn`, 0 when none.
int16_t ColumnOfGridColumn(RtHandle stream, int16_t columns, int16_t gridColumn) {
    // Result columns count from 1, which leaves 0 free to mean none. A column whose information
    // cannot be read is passed over, and the first match wins.
    for (int16_t n = 1; n <= columns; ++n) {
        KVCOLINFO info{};
        if (KVGETCOLINFO(stream, &info, n) < 0) continue;
        if (info.outPartner == gridColumn) return n;
    }
    return 0;
}

// The slots of the block's grid columns in grid column order; the buffer
// holds a 16-bit size before each slot's text.
std::vector<Slot> BlockSlots(RtHandle stream, const KVCURSORINFO& info, const SelectionBlock& block, int64_t& bytes) {
    std::vector<Slot> slots;
    bytes = 0;
    int16_t columns = info.s_ncols;
    // The 32-bit counter can step past a last column of 32767, where a 16-bit one would wrap and
    // never end. Grid columns without a result column get no slot, so there may be fewer slots
    // than the block is wide.
    for (int32_t g = block.firstColumn; g <= block.lastColumn; ++g) {
        int16_t n = ColumnOfGridColumn(stream, columns, static_cast<int16_t>(g));
        if (n == 0) continue;
        KVCOLINFO col{};
        KVGETCOLINFO(stream, &col, n);
        Slot s;
        s.column = n;
        s.size = SlotSize(col.length);
        // Columns of length 10 and 20 get sizes 11 and 21: the texts start at 2 and 15, and
        // `bytes` ends at 36.
        s.offset = static_cast<size_t>(bytes) + 2;
        bytes += s.size + 2;
        slots.push_back(s);
    }
    return slots;
}

// Binds every slot's column to its text in `buffer`, the size in front.
void BindSlots(RtHandle stream, const std::vector<Slot>& slots, char* buffer, std::vector<int32_t>& indicators) {
    // Sized once before any binding, because the stream is given the address of each element;
    // growing the vector later would move them.
    indicators.assign(slots.size(), 0);
    for (size_t i = 0; i < slots.size(); ++i) {
        std::memcpy(buffer + slots[i].offset - 2, &slots[i].size, 2);
        buffer[slots[i].offset] = 0;
        KVBINDCOLUMN(stream, slots[i].column, kBindChar, buffer + slots[i].offset, slots[i].size, &indicators[i]);
    }
}

// Copies the next field of `text` into the slot, cut to fit; returns the
// text after the field and a tab following it.
const char* FillSlot(const char* text, char* slot, uint16_t size) {
    // A field too long is cut, but the returned pointer still passes all of it: with size 11,
    // fifteen characters leave ten in the slot. At a line end or the end of text the pointer stays
    // put, so the remaining slots of a short line become empty.
    const char* end = NextFieldEnd(text);
    size_t n = static_cast<size_t>(end - text);
    if (n > static_cast<size_t>(size - 1)) n = size - 1;
    std::memcpy(slot, text, n);
    slot[n] = 0;
    return *end == '\t' ? end + 1 : end;
}

void CloseClipboardData(HANDLE data) {
    // Unlocked but not freed, since the block belongs to the clipboard.
    if (data) GlobalUnlock(data);
    CloseClipboard();
}

}  // namespace

SelectionBlock GetSelection(const KVCURSORINFO& info) {
    // Reads the fields SetSelection writes; the casts must mirror each other so that signed values
    // survive the unsigned fields.
    SelectionBlock b;
    b.firstRow = static_cast<int32_t>(info.reserved1);
    b.lastRow = static_cast<int32_t>(info.reserved2);
    b.firstColumn = static_cast<int16_t>(info.reserved3);
    b.lastColumn = static_cast<int16_t>(info.reserved4);
    return b;
}

void SetSelection(KVCURSORINFO& info, const SelectionBlock& block) {
    info.reserved1 = static_cast<uint32_t>(block.firstRow);
    info.reserved2 = static_cast<uint32_t>(block.lastRow);
    info.reserved3 = static_cast<uint16_t>(block.firstColumn);
    info.reserved4 = static_cast<uint16_t>(block.lastColumn);
}

const char* NextFieldEnd(const char* text) {
    while (*text && *text != '\t' && *text != '\r') ++text;
    // Stops at a tab, a carriage return or the terminator without passing it, so the caller can
    // tell which one ended the field.
    return text;
}

const char* NextLine(const char* text) {
    const char* cr = std::strchr(text, '\r');
    while (cr && cr[1] != '\n') cr = std::strchr(cr + 1, '\r');
    // Only a carriage return with a line feed behind it ends a line. After a final line break this
    // points to the terminator, so the paste loops add no empty row for it.
    return cr ? cr + 2 : text + std::strlen(text);
}

void UnbindAllColumns(RtHandle stream, const KVCURSORINFO& info) {
    int32_t indicator = 0;
    // Covers every result column, bound or not, so callers need not remember which ones they
    // bound.
    int16_t columns = info.s_ncols;
    for (int16_t n = 1; n <= columns; ++n) KVBINDCOLUMN(stream, n, kBindChar, nullptr, 0, &indicator);
}

int16_t CopyRowsToClipboard(HWND window, RtHandle stream, int16_t command, const KVCURSORINFO& info) {
    SelectionBlock block = GetSelection(info);
    std::vector<Slot> slots;
    std::vector<int32_t> indicators;
    HGLOBAL slotBlock = 0, textBlock = 0;
    char* slotText = nullptr;
    char* text = nullptr;
    if (command != kClipDeleteOnly) {
        int64_t rowBytes = 0;
        slots = BlockSlots(stream, info, block, rowBytes);
        slotBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(rowBytes > 0 ? rowBytes : 1));
        if (!slotBlock) return kClipNoMemory;
        // Full width: a block of more than 65535 rows must not wrap to a
        // small size while every row is still copied into it.
        int64_t rows = static_cast<int64_t>(block.lastRow) - block.firstRow + 1;
        if (rows < 0) rows = 0;
        // Rows 2 to 4 of 36 bytes each make 108. The product is kept in 64 bits and held against
        // the limit before it is narrowed for the allocation.
        int64_t textBytes = rowBytes * rows;
        if (textBytes > kClipTextLimit) {
            AfxMessageBox("Selection too large", MB_OK);
            GlobalFree(slotBlock);
            return kClipNoMemory;
        }
        textBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(textBytes + 1));
        if (!textBlock) {
            GlobalFree(slotBlock);
            return kClipNoMemory;
        }
        slotText = static_cast<char*>(GlobalLock(slotBlock));
        text = static_cast<char*>(GlobalLock(textBlock));
        text[0] = 0;
        BindSlots(stream, slots, slotText, indicators);
    }
    size_t used = 0;
    for (int32_t row = block.firstRow; row <= block.lastRow && row > 0; ++row) {
        // Each deletion moves the following rows up, so deleting rows 5 to 7 handles row 5 three
        // times, whereas copying visits 5, 6 and 7.
        int32_t target = command == kCmdCopy ? row : block.firstRow;
        if (command != kClipDeleteOnly) {
            // A failed read ends the loop before the row is deleted. The rows gathered so far
            // still go to the clipboard, and the result stays 0.
            if (KVREADRECORD(stream, Hi(target), Lo(target)) < 0) break;
            // The break goes in front of every row but the first, so the text does not end with
            // one.
            if (row != block.firstRow) {
                text[used++] = '\r';
                text[used++] = '\n';
            }
            for (size_t i = 0; i < slots.size(); ++i) {
                if (i) text[used++] = '\t';
                const char* value = slotText + slots[i].offset;
                size_t n = strnlen(value, slots[i].size - 1u);
                std::memcpy(text + used, value, n);
                used += n;
            }
        }
        // Comes after the row's text has been appended; deleted earlier, the row could no longer
        // be read.
        if (command != kCmdCopy) KVDELETERECORD(stream, Hi(target), Lo(target));
    }
    int16_t result = 0;
    if (slotBlock) {
        GlobalUnlock(slotBlock);
        GlobalFree(slotBlock);
    }
    // Deleting alone allocates no text, so the clipboard keeps its content.
    if (textBlock) {
        text[used] = 0;
        GlobalUnlock(textBlock);
        if (OpenClipboard(window)) {
            EmptyClipboard();
            // From here the system owns the block, and freeing it would damage the clipboard. Only
            // the branch that could not open the clipboard frees it.
            SetClipboardData(CF_TEXT, textBlock);
            CloseClipboard();
        } else {
            GlobalFree(textBlock);
            result = kClipNoMemory;
        }
    }
    UnbindAllColumns(stream, info);
    return result;
}

// Expects the clipboard open and `data` locked by the caller, and ends both on each way out, so
// the caller must return at once without closing again.
int16_t PasteInsertRows(RtHandle stream, HANDLE data, const char* text) {
    KVCURSORINFO info{};
    KVGETCURSORINFO(stream, &info);
    int16_t columns = info.s_ncols;
    std::vector<Slot> slots;
    int64_t bytes = 0;
    for (int16_t n = 1; n <= columns; ++n) {
        KVCOLINFO col{};
        // Only columns bound to a grid column take part, in result column order.
        if (KVGETCOLINFO(stream, &col, n) < 0 || col.outPartner == 0) continue;
        Slot s;
        s.column = n;
        s.size = SlotSize(col.length);
        slots.push_back(s);
        bytes += s.size + 2;
    }
    // The table of sizes first, then the texts.
    size_t at = slots.size() * 2;
    for (Slot& s : slots) {
        // With sizes 11 and 21 the size table fills bytes 0 to 3, the texts start at 4 and 15, and
        // the end is 36, the same total as `bytes`.
        s.offset = at;
        at += s.size;
    }
    HGLOBAL slotBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes > 0 ? bytes : 1));
    if (!slotBlock) {
        CloseClipboardData(data);
        return kClipNoMemory;
    }
    char* buffer = static_cast<char*>(GlobalLock(slotBlock));
    std::vector<int32_t> indicators(slots.size(), 0);
    for (size_t i = 0; i < slots.size(); ++i) {
        std::memcpy(buffer + 2 * i, &slots[i].size, 2);
        buffer[slots[i].offset] = 0;
        KVBINDCOLUMN(stream, slots[i].column, kBindChar, buffer + slots[i].offset, slots[i].size, &indicators[i]);
    }
    int16_t result = 0;
    while (*text) {
        const char* field = text;
        // Each line refills all slots, so a short line inserts empty values and not those of the
        // line before.
        for (const Slot& s : slots) field = FillSlot(field, buffer + s.offset, s.size);
        // The run-time clears the first 32 bits of the record it is given
        // (the values come from the bound slots): a 16-bit counter would
        // have its neighbour overwritten.
        int32_t counter = 0;
        result = KVINSERTRECORD(stream, &counter);
        // Stops at the first refused row; the rows inserted before it are left in place and the
        // error is returned.
        if (result < 0) break;
        text = NextLine(text);
    }
    GlobalUnlock(slotBlock);
    GlobalFree(slotBlock);
    CloseClipboardData(data);
    UnbindAllColumns(stream, info);
    return result;
}

int16_t PasteRowsFromClipboard(HWND window, RtHandle stream, const SelectionBlock* selection) {
    if (!OpenClipboard(window)) return kClipNoMemory;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (!data) {
        CloseClipboard();
        return kClipNoMemory;
    }
    const char* text = static_cast<const char*>(GlobalLock(data));
    KVCURSORINFO info{};
    KVGETCURSORINFO(stream, &info);
    SelectionBlock block = selection ? *selection : GetSelection(info);
    // Without a selected row there is nothing to overwrite, so all lines are inserted.
    if (block.firstRow <= 0) return PasteInsertRows(stream, data, text);
    int64_t bytes = 0;
    std::vector<Slot> slots = BlockSlots(stream, info, block, bytes);
    HGLOBAL slotBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes > 0 ? bytes : 1));
    if (!slotBlock) {
        CloseClipboardData(data);
        return kClipNoMemory;
    }
    char* buffer = static_cast<char*>(GlobalLock(slotBlock));
    std::vector<int32_t> indicators;
    BindSlots(stream, slots, buffer, indicators);
    int16_t result = 0;
    // Ends with the shorter of the two: selected rows beyond the last line keep their values.
    for (int32_t row = block.firstRow; row <= block.lastRow && *text; ++row) {
        const char* field = text;
        for (const Slot& s : slots) field = FillSlot(field, buffer + s.offset, s.size);
        result = KVUPDATERECORD(stream, Hi(row), Lo(row));
        if (result < 0) break;
        text = NextLine(text);
    }
    GlobalUnlock(slotBlock);
    GlobalFree(slotBlock);
    // Lines left over become new rows only if the block starts at the first grid column. With rows
    // 3 to 4 selected and five lines, two update and three are inserted. The slots are unbound
    // first, because their buffer is gone and the insertion binds its own.
    if (result >= 0 && *text && block.firstColumn == 1) {
        UnbindAllColumns(stream, info);
        return PasteInsertRows(stream, data, text);
    }
    CloseClipboardData(data);
    UnbindAllColumns(stream, info);
    return result;
}

int16_t UpdateEditMenu(RtHandle stream, HMENU menu, int16_t flag) {
    if (flag != 1) return 0;
    KVCURSORINFO info{};
    bool read = false;
    if (stream != static_cast<RtHandle>(-1)) {
        KVSETAPPMODE(GetRuntimeAppHandle(), nullptr, 0);
        read = KVGETCURSORINFO(stream, &info) >= 0;
        // Runs whether or not the read succeeded, since the mode was set to 0 just before it.
        if (CNarvelApp* app = NarvelApp()) app->UpdateAppMode();
    }
    UINT grey = MF_BYCOMMAND | MF_GRAYED, enable = MF_BYCOMMAND | MF_ENABLED;
    if (!read) {
        EnableMenuItem(menu, kCmdPaste, grey);
        EnableMenuItem(menu, kCmdCopy, grey);
        EnableMenuItem(menu, kCmdCut, grey);
        return 0;
    }
    SelectionBlock block = GetSelection(info);
    // Either right is enough, because pasting can update selected rows or insert new ones.
    bool paste = (info.accessMode & (kModeUpdate | kModeInsert)) && IsClipboardFormatAvailable(CF_TEXT);
    bool copy = block.firstRow > 0;
    // Cutting removes whole records, so it asks for a block that starts at the first grid column,
    // besides a selected row and the update mode.
    bool cut = copy && (info.accessMode & kModeUpdate) && block.firstColumn == 1;
    EnableMenuItem(menu, kCmdPaste, paste ? enable : grey);
    EnableMenuItem(menu, kCmdCopy, copy ? enable : grey);
    EnableMenuItem(menu, kCmdCut, cut ? enable : grey);
    return 0;
}

}  // namespace narvel
