// The bound grid window's rows and cells: the stream positioned on the row
// the grid asks for (16 rows read ahead), the end of the data, cell texts and
// attributes, check-box and picture cells, shading, row marks, the sort
// requests and the in-cell combo over a look-up stream.
#include <cstring>
#include <string>

#include "application.h"
#include "bound_grid.h"
#include "column.h"
#include "control_classes.h"
#include "cursor.h"
#include "entry_layer.h"
#include "host_interface.h"
#include "kv/host_messages.h"
#include "object_reference.h"
#include "row_cache.h"
#include "win/user.h"

namespace {

constexpr int32_t kReadAhead = 16;
// Stands for "no range" as the first row. Being the largest int32_t, it loses to a real row number
// in the `first < rangeFirst` test of AdjustMarkRange, so the first rows added set the limit
// without a special case.
constexpr int32_t kNoRange = 2147483647;
constexpr int kHdrMark = 14;
// Byte offset of the flag word in the row header; its bits say which of the other attribute fields
// hold a value.
constexpr int kHdrAttributeFlags = 62;
constexpr int16_t kTruncatedFirst = -13899, kTruncatedLast = -13800;
constexpr int16_t kPictureKind = 28, kTwoStatePictureKind = 29;
constexpr uint16_t kHostMsgPicture = 3905;

// Both ends of the status range count. PositionCursor turns these codes into success, because the
// row did arrive and merely had a value cut.
bool Truncated(int16_t rc) { return rc >= kTruncatedFirst && rc <= kTruncatedLast; }

// Returns the zero-based n-th part of a comma-separated list, without trimming blanks. For
// "on,off" and n = 1 the start moves to 3 and the result is "off"; n = 2 finds no further comma
// and gives an empty string.
std::string Item(const std::string& list, int n) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) return "";
        start = comma + 1;
    }
    size_t end = list.find(',', start);
    return list.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

CBoundGridWnd::CBoundGridWnd(CRtApplication* app, CKvGridControl* owner) : application(app), control(owner) {
    ResetState();
}

CBoundGridWnd::~CBoundGridWnd() {
    TextBufFree(&typeAheadText);
    TextBufFree(&pictureName);
}

void CBoundGridWnd::ResetState() {
    fetchedRow = newRow = editedRow = selectedRow = 0;
    itemData.clear();
    markRuns = 0;
    markNumber = 100;
    // kNoRange with a last row of 0 is the empty range: first lies above last, so no row falls
    // inside, and adding rows 5 to 8 yields exactly 5 and 8.
    rangeFirst = kNoRange;
    rangeLast = 0;
    reserved = 0;
    markedRows = 0;
    writeCounter = 0;
    highestRow = 0;
    gridFlags = 0;
    listStream = nullptr;
}

// Null when there is no data stream or it is not a CSqlCursor, so callers have to test the result.
CSqlCursor* CBoundGridWnd::Stream() const { return dynamic_cast<CSqlCursor*>(dataStream); }

// Grid columns count from 1 and the control's list from 0, with leadingColumns entries ahead of
// the first grid column. With two of them, grid column 1 is columns[2]. Column 0 and numbers past
// the end give null.
CColumn* CBoundGridWnd::PortOf(int32_t gridColumn) {
    if (!control || gridColumn < 1) return nullptr;
    size_t index = static_cast<size_t>(gridColumn - 1 + control->leadingColumns);
    return index < control->columns.size() ? control->columns[index] : nullptr;
}

namespace {
// The partner on the in side wins over the one on the out side; a port linked to neither gives
// null.
CColumn* StreamColumnOf(CColumn* port) {
    if (!port) return nullptr;
    return port->ports[kPortIn] ? port->ports[kPortIn] : port->ports[kPortOut];
}
}  // namespace

// Translates a grid column to the number the stream knows it by. 0 means no partner, which callers
// take as "cannot be read or sorted".
int16_t CBoundGridWnd::GetCursorColumnNo(int32_t gridColumn) {
    CColumn* partner = StreamColumnOf(PortOf(gridColumn));
    return partner ? partner->columnNumber : 0;
}

bool CBoundGridWnd::ReadDefinition(KVGRIDDEF* def) {
    return m_hWnd && ::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(def)) > 0;
}

// The answer goes into hitRow and hitColumn, which CellFromPoint also overwrites. Copy them to
// locals before calling anything that may ask again. A failed request leaves 0, 0.
void CBoundGridWnd::GetCurrentCell() {
    KVGRIDCELL cell{};
    if (!m_hWnd || ::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell)) < 0) {
        hitRow = 0;
        hitColumn = 0;
        return;
    }
    hitRow = cell.row;
    hitColumn = static_cast<int16_t>(cell.col);
}

void CBoundGridWnd::CellFromPoint(int16_t x, int16_t y) {
    KVGRIDCELL cell{};
    // The request carries the point in the cell record itself: y travels in the row field and x in
    // the column field, and the grid's answer replaces both.
    cell.row = static_cast<uint16_t>(y);
    cell.col = static_cast<uint16_t>(x);
    if (!m_hWnd || ::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_CELLATPOINT, reinterpret_cast<LPARAM>(&cell)) <= 0) {
        hitRow = 0;
        hitColumn = 0;
        return;
    }
    hitRow = cell.row;
    hitColumn = static_cast<int16_t>(cell.col);
}

// Reads or writes one row's header (column 0) or one cell's attribute area (column above 0)
// through the row cache, returning 1 on success and 0 otherwise. The buffer must hold
// kRecordHeaderSize or kColumnAreaSize bytes accordingly. Writing replaces the whole block, so
// callers read it first and change just their field.
int16_t CBoundGridWnd::RowMarkIO(int32_t row, uint8_t* header, bool write, int16_t column, bool redraw) {
    CSqlCursor* s = Stream();
    if (!s || !header) return 0;
    int16_t size = column > 0 ? kColumnAreaSize : kRecordHeaderSize;
    int16_t streamColumn = column > 0 ? static_cast<int16_t>(GetCursorColumnNo(column)) : 0;
    if (column > 0 && streamColumn <= 0) return 0;
    if (CacheRecordIO(row, write ? 1 : 0, streamColumn, header, size, s) < 0) return 0;
    if (write && redraw && m_hWnd) {
        if (column > 0) {
            KVGRIDCELL cell{};
            cell.row = row;
            cell.col = column;
            ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWCELL, 0, reinterpret_cast<LPARAM>(&cell));
        } else {
            ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWROW, 0, row);
        }
    }
    // Forgets the fetched row, so the next PositionCursor brings its row again rather than relying
    // on what the buffer held before this access.
    fetchedRow = 0;
    return 1;
}

// ---------------------------------------------------------------- positioning

int16_t CBoundGridWnd::PositionCursor(int32_t row, bool absolute) {
    CSqlCursor* s = Stream();
    if (!s || !s->IsOpen()) return kEndOfData;
    // While writeCounter is above zero the stream is not moved. The row's header alone is read
    // into the record buffer, which is why OnGetCell gets its values from the cache in this state.
    // The repaint flag records that rows were drawn this way.
    if (writeCounter > 0) {
        if (control && control->recordBuffer) RowMarkIO(row, control->recordBuffer, false, 0, false);
        fetchedRow = 0;
        gridFlags |= kGridFlagRepaint;
        return 0;
    }
    int16_t rc = 0;
    if (absolute) {
        // The host-bound bit is off just for the length of the fetch. Afterwards that one bit gets
        // its old value back, while changes the fetch made to other state bits stay.
        uint32_t kept = s->stateWord & kStateHostBound;
        s->stateWord &= ~kStateHostBound;
        int32_t out = 0;
        rc = s->Fetch(nullptr, &out, row, kFetchAbsolute);
        s->stateWord = (s->stateWord & ~kStateHostBound) | kept;
        s->UpdateButtonMask();
    } else if (row != fetchedRow || s->currentRecord != row) {
        // Another reader of the stream (the record form's select over it, a
        // fetch of the program's) may have brought a different row into
        // the buffer since the grid's last one.
        rc = s->BringRecord(row, kRefetchOnlyInRefetchMode);
        s->UpdateButtonMask();
        gridFlags |= kGridFlagRepositioned;
    }
    if (Truncated(rc)) rc = 0;
    if (rc < 0) {
        fetchedRow = 0;
        // Running past the last row is ordinary while the grid scrolls, so it raises no error
        // message.
        if (rc != kEndOfData) RtReportError(s->owner, rc);
        return kEndOfData;
    }
    fetchedRow = row;
    // The highest row reached, read-ahead included, is where GetMarkedRange stops scanning for
    // marks.
    if (row > highestRow) highestRow = row;
    return 0;
}

// ---------------------------------------------------------------- rows

int16_t CBoundGridWnd::OnGetRow(KVGRIDINFO*, KVGRIDROW* row) {
    CSqlCursor* s = Stream();
    if (!s || !s->IsOpen() || !control) {
        row->row = 0;
        return -1;
    }
    int32_t firstUnfetched = s->RecordCount() + 1;
    if (CTempCursorFile* file = s->RowFile()) firstUnfetched = file->MapRecordNumber(firstUnfetched);
    // Reaching past the fetched rows pulls in a block at once: with 40 records fetched and no row
    // file, a request for row 41 first goes to row 57. The result is ignored, since hitting the
    // end there says nothing about row 41 itself.
    if (row->row >= firstUnfetched && !(s->stateWord & kStateAllFetched)) PositionCursor(row->row + kReadAhead, false);
    // This must follow the read-ahead, which leaves the stream further down; the header read below
    // belongs to the row positioned last.
    if (PositionCursor(row->row, false) == kEndOfData) {
        int32_t n = (s->stateWord & kStateAllFetched) ? s->RecordCount() : -1;
        row->row = n < 0 ? 0 : n;
        return -1;
    }
    const uint8_t* header = control->recordBuffer;
    // The longer header with attribute fields is present just when the column areas have the full
    // size. A field is copied if its flag bit is set; otherwise the grid's own default in the row
    // record stands.
    if (header && control->areaSize == kColumnAreaSize) {
        uint32_t flags = LoadU32(header + kHdrAttributeFlags);
        if (flags & 0x10000) row->textColor = LoadU32(header + 18);
        if (flags & 0x20000) row->backColor = LoadU32(header + 22);
        if (flags & 0x40000) row->font = LoadU16(header + 32);
        if (flags & 0x80000) row->bitmap = LoadU16(header + 34);
        if (flags & 0x100000) row->height = LoadI16(header + 26);
        if (flags & 0x200000) row->cellKind = LoadI16(header + 36);
    }
    if (IsMarked(row->row)) row->flags |= KVGRF_SELECTED;
    return 0;
}

// Marks exist in two forms: one contiguous range kept in memory, or a mark number stored in each
// row's header. In the second form the row argument is not used and the record buffer is
// consulted, so the row has to be positioned first, as OnGetRow does.
bool CBoundGridWnd::IsMarked(int32_t row) {
    if (gridFlags & kGridFlagRange) return row >= rangeFirst && row <= rangeLast;
    return control && control->recordBuffer && LoadI32(control->recordBuffer + kHdrMark) == markNumber;
}

// ---------------------------------------------------------------- cells

int16_t CBoundGridWnd::OnGetCell(KVGRIDINFO*, KVGRIDCELL* cell) {
    CSqlCursor* s = Stream();
    if (!s || !s->IsOpen() || !control) return 0;
    CColumn* column = PortOf(cell->col);
    if (!column || !control->recordBuffer) return 0;
    const bool writing = writeCounter > 0;
    const int16_t area = control->areaSize;
    const bool editRow = cell->row == editedRow || (newRow && cell->row == newRow);
    // A column's attribute area lies directly in front of its value. This is a pointer into the
    // shared record buffer, so for a row fetched below it shows the new row's attributes once
    // PositionCursor has run.
    uint8_t* attributes = control->recordBuffer + column->valueOffset - area;
    if (writing && !editRow) {
        // Clearing both buffers first means that a failed cache read shows an empty cell with no
        // attributes, not the leftovers of the previous one.
        std::memset(areaBuffer, 0, sizeof areaBuffer);
        valueBuffer[0] = 0;
        CacheColumnIO(cell->row, GetCursorColumnNo(cell->col), areaBuffer, valueBuffer, sizeof valueBuffer, s);
        attributes = areaBuffer;
        gridFlags |= kGridFlagRepaint;
    }
    const char* text = nullptr;
    // The row being edited or added takes its text from the work buffer, so a repaint shows what
    // was entered and not the stored value.
    if (editRow && control->workRecordBuffer) {
        text = reinterpret_cast<const char*>(control->workRecordBuffer + column->valueOffset);
    } else if (writing) {
        text = valueBuffer;
    } else if (PositionCursor(cell->row, false) == 0) {
        text = column->GetValue(false);
    }
    if (area == kColumnAreaSize) {
        // Shading comes before the attribute flags, so a background colour set for the cell itself
        // replaces the shaded one.
        ShadeCell(cell->row, cell->col, &cell->backColor);
        uint32_t flags = LoadU32(attributes);
        if (flags & 0x40000) cell->alignment = LoadI16(attributes + 44);
        if (flags & 0x10000) cell->textColor = LoadU32(attributes + 4);
        if (flags & 0x20000) cell->backColor = LoadU32(attributes + 8);
        if (flags & 0x200000) {
            int16_t kind = LoadI16(attributes + 12);
            // Stored kinds 1 to 3 match the grid's numbers, 4 and 5 are swapped, and anything else
            // becomes 0.
            cell->cellKind = (kind >= 1 && kind <= 3) ? kind : kind == 4 ? 5 : kind == 5 ? 4 : 0;
            if ((flags & 0x800000)) cell->text2 = reinterpret_cast<char*>(attributes + 28);
        }
        // A bitmap attribute takes over the cell: the method returns before any text or column
        // picture is looked up.
        if (flags & 0x80000) {
            cell->bitmap = LoadU16(attributes + 46);
            return 0;
        }
    }
    if (column->displayKind == kPictureKind || column->displayKind == kTwoStatePictureKind) {
        cell->bitmap = GetPictureHandle(column);
        cell->text = nullptr;
        return 0;
    }
    // The grid receives a pointer, so the text is kept in a member that outlives this call. The
    // next cell overwrites it.
    cellText = text ? text : "";
    cell->text = const_cast<char*>(ConvertCellText(cellText.c_str(), column, true, cell->cellKind));
    return 0;
}

// Translates between stored check-box values and the grid's "1" and "0". With check values "Y" and
// "N", "Y" is shown as "1" and "0" is stored as "N"; without them "true" and "false" are stored. A
// shown value that is not recognised counts as "0". Check-box results live in convertBuffer until
// the next conversion; for other kinds the caller's own pointer comes back.
const char* CBoundGridWnd::ConvertCellText(const char* text, CColumn* column, bool toDisplay, int16_t kind) {
    if (!text) text = "";
    if (kind == kGridCellTwoState || kind == kGridCellCheckBox) {
        if (toDisplay) {
            std::string v = text;
            convertBuffer = (v == "true" || v == "1" ||
                             (column && column->checkValues[0].length && v == column->checkValues[0].c_str()))
                                ? "1"
                                : "0";
        } else {
            bool on = std::strcmp(text, "1") == 0;
            convertBuffer = on ? "true" : "false";
            if (column && column->checkValues[on ? 0 : 1].length)
                convertBuffer = column->checkValues[on ? 0 : 1].c_str();
        }
        return convertBuffer.c_str();
    }
    return text;
}

// Gets the bitmap for the column's current value from the host by name. The previous name is sent
// with 0 before a new one is requested with 1, so one name at most is outstanding, and pictureName
// remembers which.
uint16_t CBoundGridWnd::GetPictureHandle(CColumn* column) {
    if (!control) return 0;
    if (pictureName.length) {
        control->SendHostMessage(control->hostObject, kHostMsgPicture, 0, reinterpret_cast<intptr_t>(pictureName.text));
        TextBufSet(&pictureName, "");
    }
    const char* v = column->GetValue(false);
    std::string name;
    if (column->displayKind == kTwoStatePictureKind) {
        std::string shown = ConvertCellText(v, column, true, kGridCellCheckBox);
        // The two-state list names the picture for "on" first and for "off" second: with "on,off",
        // a value shown as "1" picks item 0, "on".
        name = Item(column->twoStateValues.c_str(), shown == "1" ? 0 : 1);
    } else if (column->sqlType == 1 || column->sqlType == 12) {
        name = v ? v : "";
    }
    pictureHandle = 0;
    if (!name.empty()) {
        TextBufSet(&pictureName, name.c_str());
        pictureHandle = static_cast<uint16_t>(control->SendHostMessage(control->hostObject, kHostMsgPicture, 1,
                                                                       reinterpret_cast<intptr_t>(pictureName.text)));
        // A name the host had no picture for is dropped, so the next call does not send it back
        // with 0.
        if (!pictureHandle) TextBufSet(&pictureName, "");
    }
    return pictureHandle;
}

// Derives the cell's background from the grid's base colour. Modes 1 to 6 darken gradually across
// the visible cells, so the gradient follows scrolling; 7 to 9 halve the colour in a pattern.
// Outside 1 to 9, or without a grid definition, the colour passed in is left as it is.
void CBoundGridWnd::ShadeCell(int32_t row, int32_t col, COLORREF* back) {
    if (shading <= 0 || shading > 9) return;
    KVGRIDDEF def{};
    if (!ReadDefinition(&def)) return;
    const KVGRIDVISIBLE& v = def.visible;
    int32_t rows = v.lastRow - v.firstRow + 1, cols = v.lastCol - v.firstCol + 1;
    int32_t rowOffset = row - v.firstRow, colOffset = col - v.firstCol;
    int32_t below = v.lastRow - row, right = v.lastCol - col;
    COLORREF base = def.cellBackColor;
    COLORREF result = 0;
    // Treats the three bytes of the COLORREF separately, so that a division in one channel cannot
    // spill into its neighbour.
    for (int shift = 0; shift <= 16; shift += 8) {
        int32_t b = static_cast<int32_t>((base >> shift) & 0xFF);
        int32_t r = 0, c = 0;
        switch (shading) {
        case 1:
            r = rowOffset;
            break;
        case 2:
            r = below;
            break;
        case 3:
            c = colOffset;
            break;
        case 4:
            c = right;
            break;
        case 5:
            r = rowOffset, c = colOffset;
            break;
        case 6:
            r = below, c = right;
            break;
        default:
            break;
        }
        if (shading <= 6) {
            // Dividing by one more than the visible count keeps the furthest visible cell from
            // going black. With 9 rows and a channel of 200, row offset 4 loses 200 * 4 / 10 = 80
            // and becomes 120, and offset 8 becomes 40. Modes 5 and 6 apply the larger of the row
            // and column parts, not their sum.
            int32_t rowPart = b * r / (rows + 1), colPart = b * c / (cols + 1);
            b -= rowPart > colPart ? rowPart : colPart;
            if (b < 0) b = 0;
        } else {
            // Mode 7 darkens even rows, 8 even columns and 9 a chequered pattern. These use
            // absolute numbers, so a row keeps its shade while scrolling.
            bool halve = shading == 7 ? row % 2 == 0 : shading == 8 ? col % 2 == 0 : (row % 2) != (col % 2);
            if (halve) b /= 2;
        }
        result |= static_cast<COLORREF>(b) << shift;
    }
    *back = result;
}

int16_t CBoundGridWnd::GetCellText(int32_t row, int32_t column, std::string* text) {
    text->clear();
    if (row == 0 && column == 0) {
        GetCurrentCell();
        row = hitRow;
        column = hitColumn;
    } else if (row == 0) {
        // Row 0 stands for the current row. Column 0 means the current column just when the row is
        // 0 too; with a real row it finds no port and returns -1.
        GetCurrentCell();
        row = hitRow;
    }
    CColumn* port = PortOf(column);
    if (!port || !control) return -1;
    if ((row == editedRow || (newRow && row == newRow)) && control->workRecordBuffer) {
        *text = reinterpret_cast<const char*>(control->workRecordBuffer + port->valueOffset);
        return 0;
    }
    const char* v = port->GetValue(false);
    *text = v ? v : "";
    return 0;
}

// Stores text as if the user had typed it: the cell is made current and the text goes through
// OnEndEdit, whose result is returned. A row or column of 0 stands for the current one. With
// keepEdited the row stays in edit after success.
int16_t CBoundGridWnd::SetCellText(int32_t row, int32_t column, const char* text, bool keepEdited) {
    if (!m_hWnd) return -1;
    if (row == 0 || column == 0) {
        GetCurrentCell();
        if (row == 0) row = hitRow;
        if (column == 0) column = hitColumn;
    }
    KVGRIDCELL cell{};
    cell.row = row;
    cell.col = column;
    if (::SendMessage(m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell)) <= 0) return -1;
    // The whole flag word is saved, so flags that change while OnEndEdit runs are undone below
    // along with the event flag.
    uint16_t keptFlags = gridFlags;
    int32_t keptEdited = editedRow;
    gridFlags |= kGridFlagEvent;
    bool took = false;
    // With no edit under way, the row is fetched afresh and copied to the work buffer, because the
    // cells that are not being set must keep their stored values.
    if (!editedRow && control && control->workRecordBuffer && control->recordBuffer) {
        if (PositionCursor(row, true) == 0)
            std::memcpy(control->workRecordBuffer, control->recordBuffer, control->recordSize);
        editedRow = row;
        took = true;
    }
    cell.text = const_cast<char*>(text);
    cell.cellKind = kGridCellText;
    int16_t rc = OnEndEdit(&cell);
    if (rc >= 0) ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWCELL, 0, reinterpret_cast<LPARAM>(&cell));
    gridFlags = keptFlags;
    // An edit begun here ends here unless it succeeded and the caller wants it kept. An edit that
    // was already running is left alone.
    if (took && !(keepEdited && rc >= 0)) editedRow = keptEdited;
    return rc;
}

// ---------------------------------------------------------------- marks

int16_t CBoundGridWnd::WriteMarkRange() {
    if (!(gridFlags & kGridFlagRange)) return 0;
    uint8_t header[kRecordHeaderSize];
    int32_t marked = 0;
    for (int32_t r = rangeFirst; r <= rangeLast; ++r) {
        // The header is read before it is written back, so its other fields survive the change of
        // the mark.
        if (!RowMarkIO(r, header, false, 0, false)) continue;
        StoreI32(header + kHdrMark, markNumber);
        if (RowMarkIO(r, header, true, 0, false)) ++marked;
    }
    gridFlags &= ~kGridFlagRange;
    markRuns = marked > 0 ? 1 : 0;
    markedRows = marked;
    rangeFirst = kNoRange;
    rangeLast = 0;
    return 0;
}

// Keeps the range limits and the number of separate runs in step when rows first to last are
// marked or unmarked. Returns -1 if that removed the whole in-memory range, otherwise 0.
int16_t CBoundGridWnd::AdjustMarkRange(int32_t first, int32_t last, bool adding) {
    uint8_t header[kRecordHeaderSize];
    auto marked = [&](int32_t r) {
        if (r < 1) return false;
        if (gridFlags & kGridFlagRange) return r >= rangeFirst && r <= rangeLast;
        return RowMarkIO(r, header, false, 0, false) && LoadI32(header + kHdrMark) == markNumber;
    };
    // The neighbours must be examined before the limits move, because in range mode the test is
    // made against those same limits.
    bool before = marked(first - 1), after = marked(last + 1);
    if (adding) {
        if (first < rangeFirst) rangeFirst = first;
        if (last > rangeLast) rangeLast = last;
        // Filling a gap joins two runs: with 1 to 3 and 5 to 7 marked, adding 4 takes markRuns
        // from 2 to 1.
        if (before && after && markRuns > 1) --markRuns;
    } else {
        if (first <= rangeFirst) rangeFirst = last + 1;
        if (last >= rangeLast) rangeLast = first - 1;
        // Unmarking between two marked neighbours splits a run: taking 4 out of 1 to 7 turns one
        // run into two.
        if (before && after) ++markRuns;
        // Removing 3 to 9 from the range 3 to 9 sets the first row to 10 and the last to 2;
        // crossed limits are how an emptied range is recognised.
        if (rangeFirst > rangeLast && (gridFlags & kGridFlagRange)) {
            OnSelectionCleared();
            return -1;
        }
    }
    return 0;
}

// Steps through the marked blocks, one per call, until it returns -1. The caller starts *nextRow
// at 0 and passes it back unchanged: it is a row number when stored marks are scanned but a
// selection index when the grid is asked, so one walk must not mix the two.
int16_t CBoundGridWnd::GetMarkedRange(int32_t* firstRow, int32_t* lastRow, int32_t* firstCol, int32_t* lastCol,
                                      int32_t* nextRow, bool anyMarks) {
    *firstCol = -1;
    *lastCol = control ? static_cast<int32_t>(control->columns.size()) : 0;
    if (anyMarks && markedRows > 0) {
        if ((gridFlags & kGridFlagRange) && *nextRow <= rangeFirst) {
            *firstRow = rangeFirst;
            *lastRow = rangeLast;
            *nextRow = rangeLast + 1;
            return 0;
        }
        uint8_t header[kRecordHeaderSize];
        int32_t start = 0;
        // With rows 2, 3 and 6 marked and highestRow at 6, the first call gives 2 to 3 and sets
        // *nextRow to 4, the second gives 6 to 6, and the third returns -1.
        for (int32_t r = *nextRow < 1 ? 1 : *nextRow; r <= highestRow; ++r) {
            bool on = RowMarkIO(r, header, false, 0, false) && LoadI32(header + kHdrMark) == markNumber;
            if (on && !start) start = r;
            if (!on && start) {
                *firstRow = start;
                *lastRow = r - 1;
                *nextRow = r;
                return 0;
            }
        }
        // A run that reaches highestRow meets no unmarked row to close it inside the loop, so it
        // is closed here.
        if (start) {
            *firstRow = start;
            *lastRow = highestRow;
            *nextRow = highestRow + 1;
            return 0;
        }
        return -1;
    }
    if (!m_hWnd) return -1;
    KVGRIDINFO info{};
    info.value2 = ++*nextRow;
    if (::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_SELRANGE, reinterpret_cast<LPARAM>(&info)) <= 0) return -1;
    *firstRow = info.row1;
    *firstCol = info.col1;
    *lastRow = info.row2;
    *lastCol = info.col2;
    // A selection that starts at row 0 covers whole columns, so its end becomes the highest row
    // reached so far.
    if (*firstRow == 0) *lastRow = highestRow;
    return 0;
}

// ---------------------------------------------------------------- sorting and check boxes

void CBoundGridWnd::OnGridLButtonDblClk(uint16_t, POINT pt) {
    CellFromPoint(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y));
    KVGRIDVISIBLE visible{};
    if (m_hWnd) ::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_VISIBLEALT, reinterpret_cast<LPARAM>(&visible));
    // A click just beyond the last visible column or row counts as one on that last column or row.
    if (hitColumn == visible.lastCol + 1 && hitColumn > 1) --hitColumn;
    if (hitRow == visible.lastRow + 1 && hitRow > 1) --hitRow;
    // Copied before the event fires, since a handler may lead to another hit test that overwrites
    // the members.
    int32_t row = hitRow;
    int16_t col = hitColumn;
    int32_t answer =
        FireGridEvent({static_cast<int32_t>(offsetof(PrsRunBlock, OnDblClicked)), col, row, KVEVENT_DBLCLICKED});
    CSqlCursor* s = Stream();
    // The built-in sort runs for a double click on the heading row, and just if the event handler
    // answered 0 and sorting is allowed.
    if (answer != 0 || row != 0 || !allowSort || !s) return;
    int16_t number = GetCursorColumnNo(col);
    if (number <= 0) return;
    // The request names the stream's column number, not the grid's: stream column 3 gives
    // "[],[3,100i]".
    std::string sort = "[],[" + std::to_string(number) + ",100i]";
    int32_t result = 0;
    int16_t rc = s->Act(KVACT_FILTER_SORT, sort.c_str(), &result, 0, 0);
    if (rc < 0) RtReportError(s->owner, rc);
}

// Sorts by the columns selected in the grid, in the order of the selections. Stream columns 2 and
// 4 give "[],[2,100i,4,100i]". Returns 0 without a request when nothing sortable is selected,
// otherwise the stream's status.
int16_t CBoundGridWnd::SortBySelectedColumns() {
    CSqlCursor* s = Stream();
    if (!s || !m_hWnd) return 0;
    std::string sort;
    for (int32_t n = 1;; ++n) {
        KVGRIDINFO info{};
        info.value2 = n;
        if (::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_SELRANGE, reinterpret_cast<LPARAM>(&info)) == 0) break;
        // A selection that does not start in the heading row is a block of cells rather than whole
        // columns, and it ends the search.
        if (info.row1 != 0) break;
        for (int32_t c = info.col1 == 0 ? 1 : info.col1; c <= info.col2; ++c) {
            int16_t number = GetCursorColumnNo(c);
            if (number <= 0) continue;
            sort += sort.empty() ? "[],[" : ",";
            sort += std::to_string(number) + ",100i";
        }
    }
    if (sort.empty()) return 0;
    sort += "]";
    int32_t result = 0;
    int16_t rc = s->Act(KVACT_FILTER_SORT, sort.c_str(), &result, 0, 0);
    if (rc < 0) RtReportError(s->owner, rc);
    return rc;
}

void CBoundGridWnd::OnGridLButtonUp(uint16_t, POINT pt) {
    CellFromPoint(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y));
    int32_t row = hitRow;
    int16_t col = hitColumn;
    CColumn* column = PortOf(col);
    KVGRIDDEF def{};
    // A check-box column toggles on a click just when the grid has the list-box style; a two-state
    // picture column toggles either way. Clicks on the heading row change no value.
    if (column && row > 0 && ReadDefinition(&def) &&
        (((def.style & KVGS_LISTBOX) && col > 0) || column->displayKind == kTwoStatePictureKind) &&
        (column->displayKind == kVcCheckBox || column->displayKind == kTwoStatePictureKind)) {
        // GetValue and SetValue work on the stream's current row, so the clicked row has to be
        // brought in first.
        if (PositionCursor(row, false) == 0) {
            const char* v = column->GetValue(false);
            std::string shown = ConvertCellText(v, column, true, kGridCellCheckBox);
            // The toggle goes through the display form: with check values "Y" and "N", a stored
            // "Y" shows as "1", is flipped to "0" and is written back as "N".
            std::string stored = ConvertCellText(shown == "1" ? "0" : "1", column, false, kGridCellCheckBox);
            column->SetValue(stored.c_str(), 0);
            KVGRIDCELL cell{};
            cell.row = row;
            cell.col = col;
            ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWCELL, 0, reinterpret_cast<LPARAM>(&cell));
        }
    }
    // Fired after the toggle, so the handler finds the new value, and also for clicks that toggled
    // nothing.
    FireGridEvent({static_cast<int32_t>(offsetof(PrsRunBlock, OnClicked)), col, row, KVEVENT_CLICKED});
}

// ---------------------------------------------------------------- in-cell combo

namespace {
// The look-up stream a combo column names: its two-state values text holds
// the stream's name, a comma and the list mode.
CSqlCursor* ListStreamOf(CColumn* port, CRtApplication* app) {
    if (!port || !app) return nullptr;
    std::string stateText = port->twoStateValues.c_str();
    // Without a comma the whole text is taken as the name.
    std::string name = stateText.substr(0, stateText.find(','));
    return dynamic_cast<CSqlCursor*>(ObjRefResolveName(*app, name.c_str(), 102));
}
}  // namespace

// Prepares the combo for a cell and remembers its look-up stream in listStream, which the
// OnCellCombo methods below read, so this call has to come first. Returns -1 if the column names
// no usable stream or the control lacks full-size column areas.
int16_t CBoundGridWnd::OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) {
    // A new combo has not been searched yet; clearing the flag lets OnCellComboDropDown look for
    // the cell's value.
    gridFlags &= ~kGridFlagListPositioned;
    CSqlCursor* list = ListStreamOf(PortOf(cell->col), application);
    if (!list || list->columns.empty() || !control || control->areaSize != kColumnAreaSize) return -1;
    def->columnCount = static_cast<int16_t>(list->GetColumnCount());
    def->visibleColumns = def->columnCount;
    listStream = list;
    listTextMode = 0;
    def->style |= 0x1E00 | 0x10000;
    return 0;
}

int16_t CBoundGridWnd::OnCellComboGetListColumn(void* p) {
    auto* record = static_cast<KVGRIDCOLUMN*>(p);
    auto* list = dynamic_cast<CSqlCursor*>(listStream);
    KVGRIDDEF def{};
    if (!list || !record || !ReadDefinition(&def)) return -1;
    CColumn* c = list->GetColumn(static_cast<int16_t>(record->number));
    if (!c) return -1;
    // Types outside 1 to 11 are passed to the list as type 1.
    record->dataType = (c->sqlType >= 1 && c->sqlType <= 11) ? c->sqlType : 1;
    record->maxLength = c->precision;
    record->format = static_cast<uint16_t>(c->scale);
    // The title falls back to the column's name when it has no header text. The record receives
    // pointers into the column, not copies.
    record->title = const_cast<char*>(c->header.length ? c->header.c_str() : c->name);
    record->text2 = const_cast<char*>(c->inputMask.c_str());
    record->font = def.cellFont;
    record->width = CharsToPixels(c->displayWidth ? c->displayWidth : 6, def.cellFont, c->sqlType);
    return 0;
}

// Follows the convention of OnGetRow: on -1 the row field holds the last row if the list is fully
// fetched, or 0 if its end is not known.
int16_t CBoundGridWnd::OnCellComboGetListRow(void* p) {
    auto* record = static_cast<KVGRIDROW*>(p);
    auto* list = dynamic_cast<CSqlCursor*>(listStream);
    if (!record) return -1;
    if (list && list->IsOpen() && list->BringRecord(record->row, 0) >= 0) return 0;
    int32_t n = (list && (list->stateWord & kStateAllFetched)) ? list->RecordCount() : -1;
    record->row = n >= 0 ? n : 0;
    return -1;
}

int16_t CBoundGridWnd::OnCellComboGetListCell(void* p) {
    auto* record = static_cast<KVGRIDCELL*>(p);
    auto* list = dynamic_cast<CSqlCursor*>(listStream);
    if (!record || !list || !list->IsOpen()) return -1;
    listCellText[0] = 0;
    int32_t result = 0;
    if (list->BringRecord(record->row, 1) >= 0) {
        std::string text;
        // With listTextMode set, a cell from column 2 onwards shows its own text and that of the
        // columns after it, separated by blanks; otherwise it shows its own column.
        int16_t last = listTextMode && record->col > 1 ? static_cast<int16_t>(list->GetColumnCount())
                                                       : static_cast<int16_t>(record->col);
        for (int16_t c = static_cast<int16_t>(record->col); c <= last; ++c) {
            CColumn* column = list->GetColumn(c);
            const char* v = column ? column->GetValue(false) : nullptr;
            if (c > record->col) text += " ";
            text += v ? v : "";
        }
        std::strncpy(listCellText, text.c_str(), 256);
        // strncpy adds no terminator when the text has 256 characters or more, so the end is set
        // here; longer texts are cut.
        listCellText[256] = 0;
    }
    (void)result;
    // The grid gets a pointer to the member buffer, which holds until the next list cell is asked
    // for. A row that could not be brought gives an empty text, not an error.
    record->text = listCellText;
    return 0;
}

// Finds the list row that matches the current cell when the list opens. The flag makes this happen
// once per combo, so later calls do not repeat the search.
int16_t CBoundGridWnd::OnCellComboDropDown(void* p) {
    if (gridFlags & kGridFlagListPositioned) return 0;
    auto* list = dynamic_cast<CSqlCursor*>(listStream);
    if (!list || !list->IsOpen()) return -1;
    GetCurrentCell();
    std::string value;
    CColumn* port = PortOf(hitColumn);
    // A row being added has no record in the stream yet, so its value comes from the work buffer.
    if (newRow && control && control->workRecordBuffer && port) {
        value = reinterpret_cast<const char*>(control->workRecordBuffer + port->valueOffset);
    } else if (port && PositionCursor(hitRow, false) == 0) {
        const char* v = port->GetValue(false);
        value = v ? v : "";
    }
    int32_t found = 0;
    list->Act(KVACT_SEARCH, value.c_str(), &found, 1, 1);
    if (p) *static_cast<int32_t*>(p) = found;
    gridFlags |= kGridFlagListPositioned;
    return 0;
}
