// The bound grid window's editing: one row's changes held in the edit buffer
// and written when the row is left, the pending new row inserted, the
// selected row deleted on the Delete key, the row marks of a multiple
// selection, and the application events of the grid.
#include <cstddef>
#include <cstring>
#include <string>

#include "application.h"
#include "bound_grid.h"
#include "column.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "entry_layer.h"
#include "expr_column.h"
#include "host_interface.h"
#include "kv/host_messages.h"
#include "kv/prs_records.h"
#include "signals.h"
#include "win/user.h"

namespace {

constexpr uint16_t kVkDelete = 46, kVkShift = 0x10, kVkControl = 0x11, kVkEscape = 0x1B, kVkBack = 0x08;
// Event answers are compared on their low 16 bits with these two values: 9 refuses the step and 2
// says the handler has changed the target.
constexpr int32_t kAnswerRefuse = 9;
constexpr int32_t kAnswerRedirect = 2;
constexpr int16_t kValidateCellChange = 4;
constexpr int16_t kOperationUpdate = 3, kOperationInsert = 4, kOperationDelete = 5;
// Bits of the stream's access mode that call for a Yes/No box before the row operation runs; they
// come on top of the permission bits such as `kAccUpdate`.
constexpr uint32_t kAskUpdate = 0x10000000, kAskDelete = 0x20000000, kAskInsert = 0x40000000;
constexpr uint32_t kModeRowSelectToHost = 0x400000;
constexpr int16_t kEventQueryRowSelected = 7049;
constexpr int32_t kQueryRowSelectedOffset = static_cast<int32_t>(offsetof(PrsQueryExtra, OnQryRowSel));
// Byte offsets into a row's record header: the 32-bit mark at 14 to 17, the 16-bit row height at
// 26 and the 32-bit attribute flags at 62.
constexpr int kHdrMark = 14;
constexpr int kHdrRowHeight = 26;
constexpr int kHdrAttributeFlags = 62;
constexpr uint32_t kHdrHeightSet = 0x100000;

// The event properties of the grid class, and those of the run block the
// focus and click events read.
#define GRID_EVENT(field) static_cast<int32_t>(offsetof(PrsGridExtra, field))
#define RUN_EVENT(field) static_cast<int32_t>(offsetof(PrsRunBlock, field))

// Packs the modifier keys into one event argument: 1 for Shift, 2 for Ctrl, 4 for Alt, taken from
// the context bit 0x2000 of the key message. Ctrl+Shift gives 3. `GetKeyState` is negative while a
// key is down.
int16_t ShiftState(uint16_t flags) {
    int16_t state = 0;
    if (GetKeyState(kVkShift) < 0) state |= 1;
    if (GetKeyState(kVkControl) < 0) state |= 2;
    if (flags & 0x2000) state |= 4;
    return state;
}

}  // namespace

// ---------------------------------------------------------------- events

int32_t CBoundGridWnd::FireGridEvent(const GridEventArgs& args) {
    // An event raised while another one of this window is still running is dropped with answer 0,
    // which callers read as "not refused". A handler that moves the cell or writes text therefore
    // gets no nested events. The same 0 comes back in design mode and without a host object.
    if (!control || !control->hostObject || (gridFlags & kGridFlagEvent) || control->designMode ||
        HostGetModeOf(control->hostType, control->hostObject) == kHostModeDesign) {
        return 0;
    }
    // The handler answers through `record.result`, which points at this local, so an event that
    // nobody handles answers 0. The other pointers also lead to locals and hold just for the
    // duration of the call.
    int32_t result = 0;
    int32_t first = args.argument1;
    int32_t secondCopy = args.argument2;
    int32_t second = args.argument2;
    RtHandle streamHandle = dataStream ? dataStream->handle : 0;
    KVGENEVENT record{};
    record.result = &result;
    record.argument1 = &first;
    record.argument2 = &secondCopy;
    record.auxiliary = &second;
    record.handle = &streamHandle;
    record.hostRecord = control->hostObject;
    record.formHostRecord = nullptr;
    gridFlags |= kGridFlagEvent;
    intptr_t action = 0;
    // Events with offset -1, such as the key events, have no action property of their own and go
    // out with a null action.
    if (control->hostType != 0 && args.propertyOffset >= 0) {
        ControlReadPropertyValue(control->hostObject, args.propertyOffset, &action, args.event);
    }
    // The grid's click events are fired as 7022 and 7023; their actions are
    // the run block's click properties.
    int16_t event = args.event == KVEVENT_CLICKED      ? static_cast<int16_t>(7022)
                    : args.event == KVEVENT_DBLCLICKED ? static_cast<int16_t>(7023)
                                                       : args.event;
    CKvGridControl* owner = control;
    owner->FireEvent(event, &record, reinterpret_cast<const char*>(action));
    // The flag must be cleared after the call on every path from here, or the window would stay
    // silent for all later events.
    gridFlags &= ~kGridFlagEvent;
    return result;
}

int16_t CBoundGridWnd::FireCellMoveEvent(KVGRIDINFO* info, int16_t event, int32_t propertyOffset) {
    if (!control || !control->hostObject) return 0;
    // The target cell goes into the host's `Row2` and `Col2` before the event, so the handler can
    // read where the move leads and put another target there.
    HostSetControlProperty(*control, kGridPropRow2, info->row2);
    HostSetControlProperty(*control, kGridPropCol2, info->col2);
    int32_t answer = FireGridEvent({propertyOffset, static_cast<int16_t>(info->col1), info->row1, event});
    if ((answer & 0xFFFF) == kAnswerRefuse) return -1;
    // The handler's changed target is read back into `info`, through which the caller sees it.
    // Example: for a move to row 4 the handler sets `Row2` to 7 and answers 2; `info->row2`
    // becomes 7 and the result is 0, so the move goes on to row 7.
    if ((answer & 0xFFFF) == kAnswerRedirect) {
        intptr_t row = 0, col = 0;
        HostGetControlProperty(*control, kGridPropRow2, &row);
        HostGetControlProperty(*control, kGridPropCol2, &col);
        info->row2 = static_cast<int32_t>(row);
        info->col2 = static_cast<int32_t>(col);
    }
    return 0;
}

// ---------------------------------------------------------------- one cell

int16_t CBoundGridWnd::OnBeginEdit(int32_t row, int32_t col) {
    CSqlCursor* s = Stream();
    if (!s) return -1;
    // The application is asked first; its refusal counts even where the stream and the column
    // would allow the edit.
    if ((FireGridEvent({GRID_EVENT(OnGridEnterEdit), static_cast<int16_t>(col), row, KVEVENT_GRIDENTEREDIT}) &
         0xFFFF) == kAnswerRefuse) {
        return -1;
    }
    // In the pending new row the insert permission is enough: the column's own update flag is not
    // asked for. In an existing row both the stream and the bound column must allow updates.
    if (newRow && row == newRow && (s->accessMode & kAccInsert)) return 0;
    CColumn* port = PortOf(col);
    if ((s->accessMode & kAccUpdate) && port && (port->columnFlags & kColAllowUpdate)) return 0;
    return -1;
}

// Takes the text of a closed editor into the row's edit buffer. Nothing is written to the stream
// here; `OnRowChanging` or `OnStoreNewRow` does that for the whole row.
int16_t CBoundGridWnd::OnEndEdit(KVGRIDCELL* cell) {
    CSqlCursor* s = Stream();
    CColumn* port = PortOf(cell->col);
    if (!s || !port || !control || !control->workRecordBuffer) return -1;
    // The first change in an existing row loads the edit buffer with the full record, so the
    // untouched columns keep their values when the row is written. Later changes in that row must
    // not reload it, as that would lose the earlier ones. For a new row `OnEnterNewRow` has
    // already filled it.
    if (!editedRow && !newRow) {
        if (PositionCursor(cell->row, true) < 0) return -1;
        std::memcpy(control->workRecordBuffer, control->recordBuffer, control->recordSize);
        editedRow = cell->row;
    }
    std::string stored = ConvertCellText(cell->text, port, false, cell->cellKind);
    // One byte is kept for the terminating null: a column with a buffer of 11 bytes takes 10
    // characters, and longer text is cut so that it can't run into the next column's value.
    size_t room = port->bufferSize > 0 ? port->bufferSize - 1u : 0;
    if (stored.size() > room) stored.resize(room);
    std::memcpy(control->workRecordBuffer + port->valueOffset, stored.c_str(), stored.size() + 1);
    // The stream's second record buffer keeps the row as it was read: the
    // update compares with it to find the changed columns, so the edit stays
    // in the grid's own buffer until the row is written.
    CColumn* partner = port->ports[kPortIn] ? port->ports[kPortIn] : port->ports[kPortOut];
    // The event comes after the buffer has the new text. Its answer is not used; what can refuse
    // the change is the validation below.
    FireGridEvent({GRID_EVENT(OnGridDataChange), static_cast<int16_t>(cell->col), cell->row, KVEVENT_GRIDDATACHANGE});
    int16_t validation = 0;
    // Validation works on the stream's column, not the grid's port, so it needs the bound partner:
    // the incoming one if there is one, else the outgoing one. An unbound port is not validated.
    if (partner) {
        uint32_t errorMode = 0;
        validation = ValidateColumns(*s, s->currentRecord, kValidateCellChange, partner->columnNumber, &errorMode);
    }
    ++s->rowStamp;
    if (m_hWnd) ::SendMessage(m_hWnd, KVGRIDMSG_REDRAWROW, 0, cell->row);
    return validation == kAnswerRefuse ? -1 : 0;
}

void CBoundGridWnd::OnCancelRowEdit(int32_t row) {
    // An abandoned edit of an existing row needs no wipe of the buffer, because with `editedRow`
    // at 0 the next change loads it afresh. For another row, such as the pending new one, the
    // buffer is zeroed so that no typed text is left in it.
    if (row == editedRow) {
        editedRow = 0;
    } else if (control && control->workRecordBuffer) {
        std::memset(control->workRecordBuffer, 0, control->recordSize);
    }
    if (row == newRow) newRow = 0;
    FireGridEvent({GRID_EVENT(OnGridRowUnDo), 0, row, KVEVENT_GRIDROWUNDO});
}

// ---------------------------------------------------------------- the new row

int16_t CBoundGridWnd::OnEnterNewRow(KVGRIDINFO* info, KVGRIDCELL*) {
    CSqlCursor* s = Stream();
    // A closed stream, or one without insert permission, refuses the new row before anything has
    // changed. So does a No in the confirmation box, which leaves `newRow` as it was.
    if (!s || !s->IsOpen() || !(s->accessMode & kAccInsert) || !control) return -1;
    int32_t row = info ? info->row2 : 0;
    if ((s->accessMode & kAskInsert) && !ConfirmGridOperation(row, "Insert", control)) return -1;
    fetchedRow = 0;
    newRow = row;
    s->newRecordPending = 1;
    s->ShowRecord(kShowDefaults);
    // The defaults that `ShowRecord` has just put into the record buffer become the starting
    // content of the edit buffer, so this copy has to follow that call.
    if (control->workRecordBuffer && control->recordBuffer) {
        std::memcpy(control->workRecordBuffer, control->recordBuffer, control->recordSize);
    }
    // The answer tells whether the new row starts with any text: 0 as soon as one bound column has
    // a non-empty value, -1 if all are empty. A value is null-terminated, so its first byte is
    // enough to see this. `newRow` is set in both cases.
    for (int16_t i = 1; i <= control->GetGridColumnCount(); ++i) {
        CColumn* port = PortOf(i);
        if (port && control->workRecordBuffer && control->workRecordBuffer[port->valueOffset]) return 0;
    }
    return -1;
}

void CBoundGridWnd::AfterWrite() {
    // Writes can nest: each one raises `writeCounter` first and ends here. With two running, the
    // inner call goes from 2 to 1 and does nothing; the outer one goes from 1 to 0 and carries out
    // a repaint that was requested in between. Each increment needs its matching call.
    if (--writeCounter <= 0) {
        if ((gridFlags & kGridFlagRepaint) && m_hWnd) {
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
            ::UpdateWindow(m_hWnd);
        }
        writeCounter = 0;
        gridFlags &= ~kGridFlagRepaint;
    }
}

int16_t CBoundGridWnd::OnStoreNewRow(int32_t row) {
    CSqlCursor* s = Stream();
    if (!s || !control) return -1;
    (void)row;
    ++writeCounter;
    gridFlags &= ~kGridFlagRepaint;
    // The insert takes its values from the record buffer, so the typed row is moved there just
    // before it.
    if (control->recordBuffer && control->workRecordBuffer) {
        std::memcpy(control->recordBuffer, control->workRecordBuffer, control->recordSize);
    }
    s->runningAction = kOperationInsert;
    int32_t count = 0;
    int16_t rc = s->InsertRecord(nullptr, &count, 0, 0);
    s->stateWord &= ~kStateHostBound;
    if (rc >= 0 && count > 0) {
        // The signal gives the total number of records only once the stream has fetched them all;
        // until then -1 stands for an unknown total.
        int32_t all = (s->stateWord & kStateAllFetched) ? s->RecordCount() : -1;
        int32_t record = s->currentRecord;
        SignalSend(s, 2, &record, all, KVSIG_INSERTED);
    }
    s->UpdateButtonMask();
    fetchedRow = 0;
    AfterWrite();
    if (rc < 0) {
        RtReportError(s->owner, rc);
        return -1;
    }
    // The row stops being pending only after a record was really inserted. With an error or a
    // count of 0, `newRow` stays set and the answer is -1, so the typed row is still there to be
    // corrected.
    if (count > 0) {
        newRow = 0;
        return 0;
    }
    return -1;
}

// ---------------------------------------------------------------- leaving a row

int16_t CBoundGridWnd::OnRowChanging(KVGRIDINFO* info) {
    CSqlCursor* s = Stream();
    if (!s || !control) return 0;
    // The leave event comes before the write, so a handler that refuses keeps the user in the row
    // with the edit unwritten.
    if (FireCellMoveEvent(info, KVEVENT_GRIDLEAVEROW, GRID_EVENT(OnGridLeaveRow)) < 0) return -1;
    if (editedRow && info->row1 == editedRow) {
        // A No in the box does not discard the edit: the row is not left, and `editedRow` and the
        // edit buffer stay as they are.
        if ((s->accessMode & kAskUpdate) && !ConfirmGridOperation(info->row1, "Update", control)) return -1;
        // Painting may have moved the stream to another record, so the edited one is made current
        // again before the update. If that fails, the write is skipped and the error is reported
        // below.
        int16_t rc = s->BringRecord(info->row1, 0);
        int32_t count = 0;
        if (rc >= 0) {
            ++writeCounter;
            gridFlags &= ~kGridFlagRepaint;
            ++s->rowStamp;
            EvalExprCols(*s, 0, 1032);
            // This comes after `BringRecord`, since the edited values must replace the ones of the
            // record just made current.
            std::memcpy(control->recordBuffer, control->workRecordBuffer, control->recordSize);
            s->runningAction = kOperationUpdate;
            rc = s->UpdateRecord(nullptr, &count, 0, 0);
            if (rc >= 0 && count > 0) {
                int32_t record = s->currentRecord;
                SignalSend(s, 2, &record, record, KVSIG_UPDATED);
            }
            // A cancelled update passes as done: with `rc` 0 and `count` 1 the checks below let
            // the user leave the row, and `editedRow` is cleared without an error message.
            if (rc == kRtCancelled) {
                rc = 0;
                count = 1;
            }
            s->stateWord &= ~kStateHostBound;
            s->UpdateButtonMask();
            fetchedRow = 0;
            AfterWrite();
        }
        fetchedRow = 0;
        if (rc < 0) {
            RtReportError(s->owner, rc);
            return -1;
        }
        // An update without an error that changed no record still holds the user in the row: `rc`
        // 0 with `count` 0 gives -1, and the edit stays pending.
        if (count != 1) return -1;
    }
    newRow = 0;
    editedRow = 0;
    return 0;
}

// ---------------------------------------------------------------- keys

int16_t CBoundGridWnd::OnGridKeyDown(uint16_t key, uint16_t, uint16_t flags) {
    int16_t shift = ShiftState(flags);
    if ((FireGridEvent({-1, shift, key, KVEVENT_KEYDOWN}) & 0xFFFF) == kAnswerRefuse) return -1;
    CSqlCursor* s = Stream();
    // Ctrl+S sorts by the selected columns when sorting is allowed; this is tested before the
    // Delete key and needs no selected row.
    if ((shift & 2) && (key == 83 || key == 115) && allowSort && s && s->IsOpen()) return SortBySelectedColumns();
    // Delete works on a row chosen through `OnSelected`, not on the current cell. Without such a
    // row or without delete permission the key goes on to the grid with answer 0, so it can still
    // act as an ordinary key.
    if (key != kVkDelete || !selectedRow || !s || !(s->accessMode & kAccDelete) || !control) return 0;
    KVGRIDDEF def{};
    if (!ReadDefinition(&def) || (def.style & KVGS_LISTBOXMARK)) return 0;
    if ((s->accessMode & kAskDelete) && !ConfirmGridOperation(selectedRow, "Delete", control)) return 0;
    // Painting other rows moves the stream after the selection positioned it:
    // it goes back to the selected row, and only that row is deleted.
    const int32_t target = selectedRow;
    if (PositionCursor(target, true) < 0) return 0;
    ++writeCounter;
    gridFlags &= ~kGridFlagRepaint;
    int32_t record = 0;
    int16_t rc = EstablishCurrency(*s, &record);
    int32_t count = 0;
    // The record that is current now must be the selected one; if the two differ, `count` stays 0
    // and nothing is deleted.
    if (rc >= 0 && record == target) {
        s->runningAction = kOperationDelete;
        rc = s->DeleteRecord(nullptr, &count, 0, 0);
        s->stateWord &= ~kStateHostBound;
        if (rc >= 0 && count > 0) {
            KVGRIDINFO rows{};
            rows.row1 = record;
            rows.row2 = record;
            // The grid drops the row from its display before the other objects bound to the stream
            // hear of the deletion.
            if (m_hWnd) ::SendMessage(m_hWnd, KVGRIDMSG_DELETEROWS, 0, reinterpret_cast<LPARAM>(&rows));
            SignalSend(s, 2, &record, record, KVSIG_DELETED);
        }
    }
    s->UpdateButtonMask();
    fetchedRow = 0;
    AfterWrite();
    fetchedRow = 0;
    // After one deleted record the pending row numbers are cleared, because they no longer name
    // the same rows, and -1 is returned as for a refused key.
    if (count == 1) {
        if (rc < 0) {
            RtReportError(s->owner, rc);
            return 0;
        }
        editedRow = 0;
        newRow = 0;
        selectedRow = 0;
        return -1;
    }
    if (rc < 0) RtReportError(s->owner, rc);
    return 0;
}

int16_t CBoundGridWnd::OnGridKeyUp(uint16_t key, uint16_t, uint16_t flags) {
    return (FireGridEvent({-1, ShiftState(flags), key, KVEVENT_KEYUP}) & 0xFFFF) == kAnswerRefuse ? -1 : 0;
}

int16_t CBoundGridWnd::OnGridChar(uint16_t ch, uint16_t, uint16_t flags) {
    if ((FireGridEvent({-1, ShiftState(flags), ch, KVEVENT_CHAR}) & 0xFFFF) == kAnswerRefuse) return -1;
    if (!typeAhead) return 0;
    // Works on a copy of the typed prefix. A character that finds no row is thus forgotten: with
    // "Sm" kept, an "x" without a match leaves "Sm", and a following "i" searches for "Smi".
    std::string text = typeAheadText.c_str();
    if (ch == kVkEscape) {
        text.clear();
    } else if (ch == kVkBack) {
        if (!text.empty()) text.pop_back();
    } else if (ch < 32) {
        return 0;
    } else {
        text += static_cast<char>(ch);
    }
    CSqlCursor* s = Stream();
    if (!s || !m_hWnd) return 0;
    // A growing prefix is searched from the first visible row on. Escape and Backspace widen the
    // search, so they start again at row 1.
    int32_t start = 1;
    if (ch != kVkEscape && ch != kVkBack) {
        KVGRIDVISIBLE visible{};
        ::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&visible));
        if (visible.firstRow > 0) start = visible.firstRow;
    }
    int32_t found = 0;
    // The search runs in the stream column behind the first grid column; a `found` of 0 means no
    // match and leaves the current cell where it is.
    s->Act(KVACT_SEARCH, text.c_str(), &found, start, GetCursorColumnNo(1));
    if (found > 0) {
        KVGRIDCELL cell{};
        cell.row = found;
        cell.col = 1;
        ::SendMessage(m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
        // Escape and Backspace keep their shortened prefix even without a match, or the user could
        // not get back from a text that finds nothing.
        TextBufSet(&typeAheadText, text.c_str());
    } else if (ch == kVkEscape || ch == kVkBack) {
        TextBufSet(&typeAheadText, text.c_str());
    }
    return 0;
}

// ---------------------------------------------------------------- current cell and row

int16_t CBoundGridWnd::OnCellChanging(KVGRIDINFO* info) {
    return FireCellMoveEvent(info, KVEVENT_GRIDLEAVECELL, GRID_EVENT(OnGridLeaveCell));
}

void CBoundGridWnd::OnCellChanged(KVGRIDINFO* info) {
    FireGridEvent({GRID_EVENT(OnGridEnterCell), static_cast<int16_t>(info->col1), info->row1, KVEVENT_GRIDENTERCELL});
}

void CBoundGridWnd::OnSelChanged(KVGRIDINFO* info) {
    // The pending new row has no record to position on, so the event reports row -1 and the edit
    // buffer with the defaults is left alone.
    if (newRow) {
        FireGridEvent({GRID_EVENT(OnGridEnterRow), 0, -1, KVEVENT_GRIDENTERROW});
        return;
    }
    if (PositionCursor(info->row1, true) < 0) return;
    if (control && control->workRecordBuffer && control->recordBuffer) {
        std::memcpy(control->workRecordBuffer, control->recordBuffer, control->recordSize);
    }
    FireGridEvent({GRID_EVENT(OnGridEnterRow), static_cast<int16_t>(info->col1), info->row1, KVEVENT_GRIDENTERROW});
    // For this event the first argument is the new row, not a column, and the second is the row
    // selected before, so `previousSelectedRow` may be updated only afterwards.
    FireGridEvent(
        {GRID_EVENT(OnListSelChange), static_cast<int16_t>(info->row1), previousSelectedRow, KVEVENT_LISTSELCHANGE});
    previousSelectedRow = info->row1;
}

// ---------------------------------------------------------------- selections and marks

void CBoundGridWnd::OnSelected(KVGRIDINFO* info) {
    CSqlCursor* s = Stream();
    KVGRIDDEF def{};
    if (!s || !control || !ReadDefinition(&def)) return;
    // A whole row counts as a selection in column 0. With none of the three low style bits set it
    // is a single selection, which moves the stream to that row; other row selections are kept as
    // marks.
    const bool single = !(def.style & 0x7) && info->col1 == 0 && info->row1 > 0;
    selectedRow = 0;
    hitRow = info->row1;
    if (single) {
        // If the stream can't reach the row, the grid's current cell is set there, `selectedRow`
        // stays 0 and no selection event is raised.
        if (PositionCursor(info->row1, true) < 0) {
            KVGRIDCELL cell{};
            cell.row = hitRow;
            cell.col = info->col1;
            ::SendMessage(m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
            return;
        }
    } else if (info->col1 == 0 && info->row1 > 0) {
        // From the second range on, marks are written into the row headers, since one pair of
        // limits can't describe separate ranges. The first range needs no row access: the other
        // branch just notes its limits.
        if ((gridFlags & kGridFlagRange) || markRuns > 0) {
            WriteMarkRange();
            AdjustMarkRange(info->row1, info->row2, true);
            uint8_t header[kRecordHeaderSize];
            bool inRun = false;
            for (int32_t r = info->row1; r <= info->row2; ++r) {
                if (!RowMarkIO(r, header, false, 0, false)) continue;
                // A row that already has the current mark is not counted twice: selecting rows 4
                // to 6 with row 4 marked adds 2 to `markedRows`. A range that adds no row does not
                // count as a new run.
                if (LoadI32(header + kHdrMark) == markNumber) continue;
                StoreI32(header + kHdrMark, markNumber);
                if (RowMarkIO(r, header, true, 0, false)) {
                    ++markedRows;
                    inRun = true;
                }
            }
            if (inRun) ++markRuns;
        } else {
            gridFlags |= kGridFlagRange;
            rangeFirst = info->row1;
            rangeLast = info->row2;
            markRuns = 1;
            // Both ends belong to the range: rows 3 to 5 make 3 marked rows.
            markedRows = info->row2 - info->row1 + 1;
        }
    }
    selectedRow = hitRow;
    // A selection of cells or columns with no rows marked resets the row state. The reset also
    // sets `selectedRow` to 0, so the Delete key has no row to work on, and raises its own event
    // before the one below.
    if (!single && (markedRows <= 0 || markRuns <= 0)) OnSelectionCleared();
    FireGridEvent({GRID_EVENT(OnGridSelection), 0, hitRow, KVEVENT_GRIDSELECTION});
    // The row's values are copied to the host first, so that the handler of the row-selected event
    // and the trigger after it find the new row there.
    if (single && (s->accessMode & kModeRowSelectToHost)) {
        s->CopyToHost();
        FireCursorEvent(*s, kEventQueryRowSelected, 0, nullptr, kQueryRowSelectedOffset, 0);
        s->Trigger(-1, -1, 101);
    }
}

void CBoundGridWnd::OnRangeRemoved(KVGRIDINFO* info) {
    selectedRow = 0;
    if (info->col1 != 0 || info->row1 <= 0) return;
    if (AdjustMarkRange(info->row1, info->row2, false) < 0) return;
    WriteMarkRange();
    uint8_t header[kRecordHeaderSize];
    for (int32_t r = info->row1; r <= info->row2; ++r) {
        // Rows with an older mark number are not part of this selection; changing them would make
        // `markedRows` too low.
        if (!RowMarkIO(r, header, false, 0, false) || LoadI32(header + kHdrMark) != markNumber) continue;
        StoreI32(header + kHdrMark, 0);
        if (RowMarkIO(r, header, true, 0, true)) --markedRows;
    }
    if (markedRows <= 0 || markRuns <= 0) OnSelectionCleared();
    FireGridEvent({GRID_EVENT(OnGridSelection), 0, 0, KVEVENT_GRIDSELECTION});
}

void CBoundGridWnd::OnSelectionCleared() {
    selectedRow = 0;
    markRuns = 0;
    // A first row above the last one stands for "no range".
    rangeFirst = 2147483647;
    rangeLast = 0;
    markedRows = 0;
    reserved = 0;
    // Raising the number makes all marks of the old selection invalid at once, without touching
    // the row headers: rows stored with 100 no longer match when the current number is 101.
    ++markNumber;
    gridFlags &= ~kGridFlagRange;
    FireGridEvent({GRID_EVENT(OnGridSelection), 0, 0, KVEVENT_GRIDSELECTION});
}

// ---------------------------------------------------------------- other notifications

void CBoundGridWnd::OnGridSetFocus(CWnd*) { FireGridEvent({RUN_EVENT(OnEnterObject), 0, 0, KVEVENT_ENTEROBJECT}); }

void CBoundGridWnd::OnGridKillFocus(CWnd*) {
    // The focus has already gone when this arrives, so a refusal can be honoured only by taking it
    // back.
    if ((FireGridEvent({RUN_EVENT(OnLeaveObject), 0, 0, KVEVENT_LEAVEOBJECT}) & 0xFFFF) == kAnswerRefuse && m_hWnd) {
        ::SetFocus(m_hWnd);
    }
}

int16_t CBoundGridWnd::OnKeyPastEnd() {
    return (FireGridEvent({GRID_EVENT(OnGridExitNext), 0, 0, KVEVENT_GRIDEXITNEXT}) & 0xFFFF) == kAnswerRefuse ? -1 : 0;
}

int16_t CBoundGridWnd::OnKeyPastStart() {
    return (FireGridEvent({GRID_EVENT(OnGridExitPrev), 0, 0, KVEVENT_GRIDEXITPREV}) & 0xFFFF) == kAnswerRefuse ? -1 : 0;
}

void CBoundGridWnd::OnScrolled(KVGRIDINFO*, int32_t, int32_t) {
    FireGridEvent({GRID_EVENT(OnGridViewChange), 0, 0, KVEVENT_GRIDVIEWCHANGE});
    if (shading && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CBoundGridWnd::OnGridRButtonDown(uint16_t, POINT pt) {
    // `CellFromPoint` sets `hitRow` and `hitColumn`, which the event then reports, so it has to
    // run first; the other right-button handlers do the same.
    CellFromPoint(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y));
    FireGridEvent({GRID_EVENT(OnGridRbDown), hitColumn, hitRow, KVEVENT_GRIDRBDOWN});
}

void CBoundGridWnd::OnGridRButtonUp(uint16_t, POINT pt) {
    CellFromPoint(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y));
    FireGridEvent({GRID_EVENT(OnGridRbUp), hitColumn, hitRow, KVEVENT_GRIDRBUP});
}

void CBoundGridWnd::OnGridRButtonDblClk(uint16_t, POINT pt) {
    CellFromPoint(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y));
    FireGridEvent({GRID_EVENT(OnGridRbDblClick), hitColumn, hitRow, KVEVENT_GRIDRBDBLCLICK});
}

void CBoundGridWnd::OnGridMouseMove() { FireGridEvent({-1, 0, 0, static_cast<int16_t>(7062)}); }

void CBoundGridWnd::OnGridCommand(void* p) {
    auto* cell = static_cast<KVGRIDCELL*>(p);
    if (!cell) return;
    FireGridEvent(
        {GRID_EVENT(OnGridButtonClicked), static_cast<int16_t>(cell->col), cell->row, KVEVENT_GRIDBUTTONCLICKED});
}

// Keeps a row's new height in its record header. The header is read, changed and written back
// whole, so the mark and the other attributes survive; the flag tells that the height field is in
// use.
void CBoundGridWnd::OnRowResized(int32_t row, uint16_t height) {
    uint8_t header[kRecordHeaderSize];
    if (!RowMarkIO(row, header, false, 0, false) || !control || control->areaSize != kColumnAreaSize) return;
    StoreI16(header + kHdrRowHeight, static_cast<int16_t>(height));
    StoreU32(header + kHdrAttributeFlags, LoadU32(header + kHdrAttributeFlags) | kHdrHeightSet);
    RowMarkIO(row, header, true, 0, true);
}

void CBoundGridWnd::OnColumnsMoved(int32_t target, int32_t first, int32_t last) {
    if (!control || first < 1 || last < first) return;
    auto& cols = control->columns;
    size_t lead = static_cast<size_t>(control->leadingColumns);
    // Grid columns count from 1 and follow the leading columns, list positions count from 0. `a`
    // is the first moved position and `b` the one after the last.
    size_t a = lead + static_cast<size_t>(first - 1), b = lead + static_cast<size_t>(last);
    size_t t = lead + static_cast<size_t>(target - 1);
    if (b > cols.size() || t > cols.size()) return;
    std::vector<CColumn*> moved(cols.begin() + static_cast<long>(a), cols.begin() + static_cast<long>(b));
    cols.erase(cols.begin() + static_cast<long>(a), cols.begin() + static_cast<long>(b));
    // Taking the moved columns out shifts everything behind them down. Example without leading
    // columns: moving 2 to 3 before 5 gives a = 1, b = 3, t = 4; after the removal t becomes 2 and
    // the order is 1, 4, 2, 3, 5.
    if (t > a) t -= moved.size();
    cols.insert(cols.begin() + static_cast<long>(t), moved.begin(), moved.end());
    // Column numbers must match the positions in the list again, counted from 1 with the leading
    // columns included.
    for (size_t i = lead; i < cols.size(); ++i) cols[i]->columnNumber = static_cast<int16_t>(i + 1);
    fetchedRow = 0;
    FireGridEvent({GRID_EVENT(OnGridColChange), 0, 0, KVEVENT_GRIDCOLCHANGE});
}

// `newRow` and `editedRow` are plain row numbers, so moving rows while one of them is set could
// make it name a different row.
int16_t CBoundGridWnd::OnRowsMoving(int32_t, int32_t, int32_t) { return (newRow || editedRow) ? -1 : 0; }

void CBoundGridWnd::OnGridDestroy() {
    if (m_attached) Detach();
    m_attached = 0;
    if (control) {
        control->windowObject = nullptr;
        // The host's CallBack must not name this object once it is gone.
        HostSetControlProperty(*control, kGridPropRow2, kBoundGridTag);
        // The tag and the marker are set before `CallBack` is cleared, because they tell the host
        // what that property is.
        HostSetControlProperty(*control, kGridPropCol2, kBoundGridColMarker);
        HostSetControlProperty(*control, kGridPropCallBack, 0);
    }
    control = nullptr;
    // The window object owns itself and must have been created with `new`. Nothing may use a
    // member after this, which is why the control's pointer to it is cleared above.
    delete this;
}

void CBoundGridWnd::EndEditing() {
    // Escape is sent twice: the first closes an open cell editor, the second drops the changes of
    // the row. The row numbers below are reset even if the window is already gone.
    if (m_hWnd && IsWindow(m_hWnd)) {
        ::SendMessage(m_hWnd, WM_CHAR, kVkEscape, 1);
        ::SendMessage(m_hWnd, WM_CHAR, kVkEscape, 1);
    }
    fetchedRow = 0;
    newRow = 0;
    editedRow = 0;
}
