// The grid and list-grid visual controls: attaching the bound grid window,
// the stream's signals, the grid's definition when the stream opens, the port
// columns, and the confirmation box of a row operation.
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "application.h"
#include "bound_grid.h"
#include "column.h"
#include "control_classes.h"
#include "cursor.h"
#include "grid_column_text.h"
#include "host_interface.h"
#include "object_reference.h"
#include "rt_form_base.h"
#include "signals.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Keeps a visual control, its bound grid window and a data stream in step. Attach creates the
// window object and registers for the stream's signals, and Notify receives them. The opened
// signal leads to DefineGrid, which rebuilds the grid's columns, lays out the record buffer and
// points the ports into it; later signals refresh rows or move the current cell. The list variant
// reuses this with three fixed ports. The two variants share leadingColumns, the number of ports
// that come before the first grid column, so a port's grid column is its own number less
// leadingColumns.
constexpr char kGridTitle[] = "------------------ KV GRID VISUAL CONTROL -- ";
// Attach and Destroy pass the same mask, so that each list joined is also left.
constexpr uint16_t kGridSignalLists = kSignalSelectList0 | kSignalSelectList2;
constexpr int16_t kPortCapacity = 255;
// A value slot is one byte longer than the longest port value, 256 against 255, which leaves room
// for a closing zero.
constexpr int16_t kValueSize = kPortCapacity + 1;
constexpr int16_t kDefaultDisplayChars = 6;
// In pixels. A positive width below this goes to the grid as 0, not as given.
constexpr int16_t kNarrowestWidth = 22;
constexpr uint16_t kRecordModeWord = 4096;
constexpr int16_t kSignalListCombo = 1;
constexpr int16_t kEventGridDefined = 13;

// Alignment of a column (left, right, centre) as the grid column takes it.
int16_t GridAlignment(int16_t alignment) {
    switch (alignment) {
    case kAlignRight:
        return 2;
    case kAlignCentre:
        return 4;
    default:
        return 1;
    }
}

// Types 2 to 11 are measured by the width of a digit; type 1 and those above 11 by the font's
// general metrics.
bool IsDigitWidthType(int16_t sqlType) { return sqlType >= 2 && sqlType <= 11; }

}  // namespace

// ---------------------------------------------------------------- character metrics

namespace {
// Measures with `font` selected into a memory context compatible with the screen.
template <typename F>
auto WithFont(HFONT font, F measure) {
    // A null font leaves the new context's default font selected, so the measurement still has a
    // font to work with. The old object goes back before DeleteDC, because the caller's font must
    // not stay selected in a context that is being deleted.
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    auto result = measure(dc);
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(0, screen);
    return result;
}
}  // namespace

// The sign of n is ignored. Digit types take n times the width of "9". Others take the average
// width plus a quarter of the way to the widest character: with an average of 6 and a maximum of
// 14, each character counts 6 + 8 / 4 = 8 pixels, so 10 characters give 80.
int16_t CharsToPixels(int16_t n, HFONT font, int16_t sqlType) {
    // Widened to int first, so that -32768 also has a positive counterpart.
    int chars = std::abs(static_cast<int>(n));
    return WithFont(font, [&](HDC dc) {
        if (IsDigitWidthType(sqlType)) {
            SIZE size{};
            GetTextExtentPoint(dc, "9", 1, &size);
            return static_cast<int16_t>(chars * size.cx);
        }
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        int each = tm.tmAveCharWidth + (tm.tmMaxCharWidth - tm.tmAveCharWidth) / 4;
        return static_cast<int16_t>(chars * each);
    });
}

int16_t FontHeight(HFONT font) {
    return WithFont(font, [](HDC dc) {
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        return static_cast<int16_t>(tm.tmHeight);
    });
}

// Gives 1 for Yes and 0 for any other outcome. For row 7 and "Delete" the caption reads "Delete
// Operation" and the text names row 7. Without a control or its form the box has no owner window,
// and so disables no form while it is open.
int16_t ConfirmGridOperation(int32_t row, const char* operation, CVisualControl* control) {
    std::string text = " Row number " + std::to_string(row) + "\n\r Continue with " + operation + " ?";
    std::string caption = std::string(operation) + " Operation";
    HWND owner = 0;
    if (control && control->Form()) owner = control->Form()->Window();
    return MessageBox(owner, text.c_str(), caption.c_str(), MB_YESNO) == IDYES ? 1 : 0;
}

// ---------------------------------------------------------------- the grid control

CKvGridControl::CKvGridControl() {
    kindCode = kVcKvGrid;
    SetTypeText(VisualControlKindTag(kVcKvGrid));
}

// The window object is made in design mode too, but there it is neither attached to a window nor
// marked live, and Notify drops the stream's signals while live is zero. An early return leaves
// the signal registration, and any window object already made, in place; Destroy is what takes
// them down.
int16_t CKvGridControl::Attach() {
    bool design = HostGetModeOf(hostType, hostObject) == kHostModeDesign;
    SignalListAdd(this, kGridSignalLists, owner);
    windowObject = new (std::nothrow) CBoundGridWnd(owner, this);
    if (!windowObject) return kErrGridNoWindowMemory;
    if (!design) {
        if (!window || !windowObject->Attach(window)) return kErrGridAttachWindow;
        windowObject->m_attached = 1;
        windowObject->live = 1;
    }
    // These three properties mark the control as a bound grid and hold the address of its window
    // object. Destroy writes them again with a zero address, so that the host does not keep a
    // pointer to a deleted object.
    HostSetControlProperty(*this, kGridPropRow2, kBoundGridTag);
    HostSetControlProperty(*this, kGridPropCol2, kBoundGridColMarker);
    HostSetControlProperty(*this, kGridPropCallBack, reinterpret_cast<intptr_t>(windowObject));
    accessMode = kRecordModeWord;
    // With no leading columns, port n is grid column n. CKvListControl::Attach sets its own
    // figures after this call, which would otherwise overwrite them.
    leadingColumns = 0;
    keptColumns = 0;
    return 0;
}

// Takes down the window object, the host properties and the signal registration, in that order,
// and then deletes the control itself. The control must therefore come from new, and no caller may
// use it afterwards.
void CKvGridControl::Destroy() {
    // The member is cleared before any message is sent, so that a method of this control entered
    // during the teardown finds null and does nothing with the window.
    if (CBoundGridWnd* w = windowObject) {
        windowObject = nullptr;
        w->control = nullptr;
        if (w->m_hWnd && IsWindow(w->m_hWnd)) {
            KVGRIDDEF def{};
            // The grid window can outlive the window object, so its definition must stop naming
            // the object and its callback before the object is deleted. A failed read of the
            // definition skips this step.
            if (SendMessage(w->m_hWnd, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def)) >= 0) {
                def.userData = nullptr;
                def.callback = nullptr;
                w->SetDefinition(&def);
            }
        }
        w->m_attached = 0;
        w->Detach();
        delete w;
    }
    if (window && IsWindow(window)) {
        HostSetControlProperty(*this, kGridPropRow2, kBoundGridTag);
        HostSetControlProperty(*this, kGridPropCol2, kBoundGridColMarker);
        HostSetControlProperty(*this, kGridPropCallBack, 0);
    }
    SignalListRemove(this, kGridSignalLists, owner);
    ReleaseWindow();
    delete this;
}

void CKvGridControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kGridTitle); }

// Answers 0 for a grid control and -1 for anything else. The cast alone is not enough, since the
// list-grid control derives from this class and passes it too; the kind code and the first four
// characters of the type text tell them apart. A control without an owner is refused.
int16_t CKvGridControl::IsGridControl(CRtObject* object) {
    auto* grid = dynamic_cast<CKvGridControl*>(object);
    if (!grid || !object->owner || grid->kindCode != kVcKvGrid) return -1;
    return std::strncmp(object->typeText, VisualControlKindTag(kVcKvGrid), 4) == 0 ? 0 : -1;
}

int16_t CKvGridControl::GetPortRowMode(int16_t) { return kRowModeList; }

// Makes ports on demand up to number n. While no stream is bound, ports beyond keptColumns + 1 are
// destroyed first: with keptColumns 0 and five ports, a call for port 3 leaves only port 1 and
// then makes 2 and 3 anew. Pointers to the higher ports therefore do not survive a call on an
// unbound control. A number below 1 gives null.
CColumn* CKvGridControl::GetColumn(int16_t n) {
    if (!listPartner) {
        while (static_cast<int16_t>(columns.size()) > keptColumns + 1) {
            CColumn* last = columns.back();
            columns.pop_back();
            last->Destroy();
        }
        columnCount = static_cast<int16_t>(columns.size());
        if (windowObject) windowObject->dataStream = nullptr;
    }
    while (static_cast<int16_t>(columns.size()) < n) {
        auto* c = new (std::nothrow) CVisualColumn(this, static_cast<int16_t>(columns.size() + 1));
        if (!c) return nullptr;
        // A zero width means not known yet; DefineGrid then counts kDefaultDisplayChars
        // characters.
        c->displayWidth = 0;
        c->precision = kPortCapacity;
        AddColumn(c);
    }
    if (n < 1 || n > static_cast<int16_t>(columns.size())) return nullptr;
    return columns[static_cast<size_t>(n - 1)];
}

int16_t CKvGridControl::GetGridColumnCount() { return static_cast<int16_t>(columns.size()); }

// A computed column cannot be written, and a value longer than 255 characters does not fit the
// port whole. Updating is switched off on both sides, so that neither a port nor its partner
// offers to write such a value back.
int16_t CKvGridControl::OnBind(CColumn* own, CColumn* partner) {
    if (int16_t rc = CVisualControl::OnBind(own, partner); rc < 0) return rc;
    if (own && partner && ((partner->columnFlags & kColComputed) || partner->precision > kPortCapacity)) {
        own->columnFlags &= ~kColAllowUpdate;
        partner->columnFlags &= ~kColAllowUpdate;
    }
    return 0;
}

// Acts only once the control has no list partner, and not while the owner is building, binding or
// executing. The grid is then defined again with no column added between the two messages. In
// design mode only the stream pointer is dropped.
int16_t CKvGridControl::OnUnbind(CColumn*, int16_t) {
    if (listPartner || !windowObject || (owner && (owner->runtimeFlags & kRtFlagBuildBindExec))) return 0;
    windowObject->dataStream = nullptr;
    if (HostGetModeOf(hostType, hostObject) == kHostModeDesign || !windowObject->m_hWnd) return 0;
    KVGRIDDEF def{};
    if (!windowObject->ReadDefinition(&def)) return 0;
    windowObject->ResetState();
    // The definition that was read goes back with this window object's own pointers, so that the
    // emptied grid still calls it.
    def.userData = windowObject;
    def.callback = windowObject->m_callback;
    SendMessage(windowObject->m_hWnd, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    SendMessage(windowObject->m_hWnd, KVGRIDMSG_ENDDEFINE, 0, 0);
    return 0;
}

// Drops the rows and the window object's state but sends no definition, so DefineGrid can use it
// when the columns may stay.
int16_t CKvGridControl::Clear() {
    if (windowObject) {
        windowObject->ResetState();
        if (windowObject->m_hWnd) SendMessage(windowObject->m_hWnd, KVGRIDMSG_RESETROWS, 0, 0);
    }
    return 0;
}

// Sets a scroll position and leaves the current cell alone; the fetched signal in Notify is what
// moves the cell.
int16_t CKvGridControl::SetCurrentRow(int32_t record) {
    if (windowObject && windowObject->m_hWnd) {
        KVGRIDINFO info{};
        info.row1 = record;
        info.col1 = 0;
        SendMessage(windowObject->m_hWnd, KVGRIDMSG_SET, KVGRIDSET_SCROLLPOS, reinterpret_cast<LPARAM>(&info));
    }
    return 0;
}

// Only code 100 has an effect: it is passed on to the bound stream as code 101. Other codes, or a
// control without a stream, give 0.
int16_t CKvGridControl::Trigger(int16_t a, int16_t b, int16_t code) {
    if (code == 100 && listPartner) return listPartner->Trigger(a, b, 101);
    return 0;
}

// The port number becomes a grid column by subtracting leadingColumns: with 1 leading column, port
// 2 is written to grid column 1. A null value is shown as empty text.
int16_t CKvGridControl::ShowColumn(CColumn* column) {
    if (windowObject && column) {
        const char* v = column->GetValue(false);
        windowObject->SetCellText(0, column->columnNumber - leadingColumns, v ? v : "");
    }
    return 0;
}

int16_t CKvGridControl::ReadColumn(CColumn* column) {
    if (!windowObject || !column) return 0;
    std::string text;
    windowObject->GetCellText(0, column->columnNumber - leadingColumns, &text);
    return column->SetValue(text.c_str(), 0);
}

// On the combo list it only forgets a stream that was the window's listStream. Otherwise a signal
// counts only when it comes from the bound stream on list 2, while the window is live and
// writeCounter is not above zero. Signals that arrive during a write are dropped, not kept for
// later.
int16_t CKvGridControl::Notify(CRtObject* source, int16_t list, void*, int32_t value, int16_t code) {
    CBoundGridWnd* w = windowObject;
    if (list == kSignalListCombo) {
        if (w && source == w->listStream) w->listStream = nullptr;
        return 0;
    }
    if (list != 2 || source != listPartner || !w || !w->live || w->writeCounter > 0) return 0;
    auto* stream = dynamic_cast<CSqlCursor*>(source);
    if (!stream) return 0;
    w->dataStream = stream;
    switch (code) {
    case KVSIG_RESET_OR_SHOWN:
        // Brings over the record header and each bound column's area, but not the values
        // themselves. The area lies directly in front of its value in both buffers, hence the
        // subtraction on each side. Before DefineGrid has run areaSize is 0 and no column is
        // copied.
        if (recordBuffer && stream->recordBuffer) {
            std::memcpy(recordBuffer, stream->recordBuffer, kRecordHeaderSize);
            for (int16_t i = 1; i <= GetGridColumnCount(); ++i) {
                CColumn* own = w->PortOf(i);
                CColumn* partner = own ? own->ports[kPortIn] : nullptr;
                if (!partner) partner = own ? own->ports[kPortOut] : nullptr;
                if (!partner || partner->columnOwner != stream || !partner->HasValue() || areaSize == 0) continue;
                std::memcpy(recordBuffer + own->valueOffset - areaSize,
                            stream->recordBuffer + partner->valueOffset - kColumnAreaSize, kColumnAreaSize);
            }
        }
        break;
    case KVSIG_READING_BOUND:
        // While a row is edited or new, the work buffer is laid back over the record buffer, so
        // that the stream reads the user's pending input. recordSize is 0 until DefineGrid has its
        // buffers, and then nothing is copied.
        if ((w->editedRow || w->newRow) && recordBuffer && workRecordBuffer) {
            std::memcpy(recordBuffer, workRecordBuffer, recordSize);
        }
        break;
    case KVSIG_OPENED:
        DefineGrid(stream, value);
        break;
    case KVSIG_LAST_RECORD: {
        int32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0, next = 0;
        w->GetMarkedRange(&firstRow, &lastRow, &firstCol, &lastCol, &next, true);
        break;
    }
    case KVSIG_DELETED:
        stream->Trace("Grid Delete Row", 7, value);
        // Editing ends before the rows change, so that no editor stays open on a row that is about
        // to go.
        w->EndEditing();
        if (w->m_hWnd) {
            KVGRIDINFO info{};
            info.row1 = value;
            info.row2 = value;
            SendMessage(w->m_hWnd, KVGRIDMSG_DELETEROWS, 0, reinterpret_cast<LPARAM>(&info));
        }
        break;
    case KVSIG_UPDATED:
        stream->Trace("Grid Upate Row", 7, value);
        w->EndEditing();
        if (w->m_hWnd) SendMessage(w->m_hWnd, KVGRIDMSG_REDRAWROW, 0, value);
        break;
    case KVSIG_INSERTED: {
        stream->Trace("Grid Insert Row", 7, value);
        w->EndEditing();
        if (w->m_hWnd) {
            // An insert can shift the rows after it, so the rows are reset instead of one being
            // redrawn. The first visible row goes along in the message, where Clear sends 0.
            KVGRIDVISIBLE visible{};
            SendMessage(w->m_hWnd, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&visible));
            SendMessage(w->m_hWnd, KVGRIDMSG_RESETROWS, 0, visible.firstRow);
        }
        break;
    }
    case KVSIG_FETCHED: {
        if (!w->m_hWnd || value <= 0) break;
        w->GetCurrentCell();
        // Nothing is sent when the grid already stands on the fetched row. Otherwise the cell
        // keeps its column, or takes column 1 when there is none. A row past the last record also
        // starts in column 1: with 10 records, all fetched, that is row 11.
        if (value != w->hitRow) {
            KVGRIDCELL cell{};
            cell.row = value;
            cell.col = w->hitColumn > 0 ? w->hitColumn : 1;
            if ((stream->stateWord & kStateAllFetched) && value > stream->RecordCount()) cell.col = 1;
            SendMessage(w->m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Turns the opened stream into grid columns. The order matters: the definition is opened, the
// columns are added while their offsets are worked out, the buffers are allocated, the ports are
// pointed into them, and only then is the definition closed and the event fired.
void CKvGridControl::DefineGrid(CSqlCursor* stream, int32_t value) {
    CBoundGridWnd* w = windowObject;
    w->fetchedRow = 0;
    // Sorts by the first grid column for type-ahead or sorting, unless that result column has a
    // sort already. For stream column 2 the text is "[],[2,100i]". The sorting flag keeps a signal
    // raised by this very request from starting another sort.
    if (leadingColumns > 0 && !sorting && (w->typeAhead || w->allowSort)) {
        sorting = 1;
        CColumn* first = w->PortOf(1);
        CColumn* partner = first ? first->ports[kPortIn] : nullptr;
        if (partner && partner->columnOwner == stream) {
            auto* r = dynamic_cast<CResultColumn*>(partner);
            if (!r || r->sortWord == 0) {
                std::string sort = "[],[" + std::to_string(partner->columnNumber) + ",100i]";
                int32_t result = 0;
                stream->Act(KVACT_FILTER_SORT, sort.c_str(), &result, 0, 0);
            }
        }
        sorting = 0;
    }
    // A value of 2 or more keeps the columns as they are and only empties the rows.
    if (value >= 2) {
        Clear();
        return;
    }
    if (!w->m_hWnd) return;
    // Stays 0 until the buffers exist, so that a return on the way leaves no size that Notify
    // would copy by.
    recordSize = 0;
    areaSize = kColumnAreaSize;
    KVGRIDDEF def{};
    if (!w->ReadDefinition(&def)) return;
    // The grid's columns are the bound ones: a grid not defined before
    // carries a given count of lettered columns, which the stream's replace.
    def.style &= ~KVGS_COLCOUNTGIVEN;
    // Each right the stream does not grant sets one style bit, so that the grid itself holds back
    // the matching row operation.
    if (!(stream->accessMode & kAccInsert)) def.style |= KVGS_NONEWROW;
    if (!(stream->accessMode & kAccUpdate)) def.style |= KVGS_NEWROWONLY;
    if (!(stream->accessMode & kAccDelete)) def.style |= KVGS_LISTBOXMARK;
    def.userData = w;
    def.callback = w->m_callback;
    if (SendMessage(w->m_hWnd, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def)) < 0) return;
    w->ResetState();
    w->dataStream = stream;
    // The widths must be measured in the font the cells are drawn with; the window's own font
    // stands in when the definition names none.
    HFONT font = def.cellFont ? def.cellFont : static_cast<HFONT>(SendMessage(w->m_hWnd, WM_GETFONT, 0, 0));
    std::vector<GridColumnItem> items;
    if (w->columnText) items = ReadGridColumnText(w->columnText);
    // Offset of the first value: the record header, then the column's area, then the value. Each
    // further column adds one area and 256 bytes, so the second value starts at header + 2 * area
    // + 256.
    int32_t offset = areaSize + kRecordHeaderSize;
    int16_t count = GetGridColumnCount();
    for (int16_t i = 1; i <= count; ++i) {
        CColumn* column = w->PortOf(i);
        if (!column) break;
        column->valueOffset = static_cast<int16_t>(offset);
        int16_t chars = column->displayWidth ? column->displayWidth : kDefaultDisplayChars;
        int16_t width = CharsToPixels(chars, font, column->sqlType);
        // Item i of the column text belongs to port i and replaces its header. Its width is in
        // pixels, unlike displayWidth, which counts characters: 80 is used as given, 10 becomes 0.
        // Ports beyond the list keep their own header and the measured width.
        if (static_cast<size_t>(i) <= items.size()) {
            const GridColumnItem& item = items[static_cast<size_t>(i - 1)];
            TextBufSet(&column->header, item.header.c_str());
            if (item.hasWidth) width = item.width < kNarrowestWidth ? 0 : static_cast<int16_t>(item.width);
        }
        if (AddGridColumn(column, width) < 0) break;
        offset += areaSize + kValueSize;
        // Once the next value would start beyond the largest record, the remaining ports get no
        // grid column.
        if (offset > kMaxRecordSize) break;
    }
    if (AllocateRecordBuffers(static_cast<uint16_t>(offset + 4)) != 0) return;
    recordSize = static_cast<uint16_t>(offset + 4);
    // A second pass is needed because the buffer's address is known only after the allocation,
    // whose size comes from the first pass.
    for (int16_t i = 1; i <= count; ++i) {
        CColumn* column = w->PortOf(i);
        if (!column) break;
        column->valuePointer = reinterpret_cast<char*>(recordBuffer + column->valueOffset);
        column->bufferSize = kValueSize;
    }
    SendMessage(w->m_hWnd, KVGRIDMSG_ENDDEFINE, 0, 0);
    w->FireGridEvent({-1, 0, 0, kEventGridDefined});
}

// Describes one port to the grid and answers -1 when the grid refuses it, which ends the loop in
// DefineGrid. SQL types outside 1 to 11 go as type 1, and a precision of 0 as a length of 255.
// SetColumnEditor must come after the defaults, since it may replace the cell kind.
int16_t CKvGridControl::AddGridColumn(CColumn* column, int16_t width) {
    KVGRIDCOLUMN record = KvGridColumnInitial();
    record.number = column->columnNumber - leadingColumns;
    record.dataType = (column->sqlType >= 1 && column->sqlType <= 11) ? column->sqlType : 1;
    record.maxLength = column->precision ? column->precision : 255;
    record.format = static_cast<uint16_t>(column->scale);
    record.cellKind = kGridCellKindDefault;
    // Both pointers lead into the column's own texts; no copy is made here.
    record.title = const_cast<char*>(column->header.c_str());
    record.text2 = const_cast<char*>(column->inputMask.c_str());
    record.width = (width >= 1 && width < kNarrowestWidth) ? 0 : width;
    record.textColor = kGridDefaultColor;
    record.backColor = kGridDefaultColor;
    record.alignment = GridAlignment(column->alignment);
    SetColumnEditor(column, &record);
    if (SendMessage(windowObject->m_hWnd, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&record)) < 0) return -1;
    return 0;
}

// Takes the editor from the stream column bound to the port, the incoming one before the outgoing
// one. An unbound port keeps the default cell.
void CKvGridControl::SetColumnEditor(CColumn* column, KVGRIDCOLUMN* record) {
    CColumn* partner = column->ports[kPortIn] ? column->ports[kPortIn] : column->ports[kPortOut];
    if (!partner) return;
    column->displayKind = partner->displayKind;
    switch (partner->displayKind) {
    case kVcCheckBox:
        TextBufSet(&column->checkValues[0], partner->checkValues[0].c_str());
        TextBufSet(&column->checkValues[1], partner->checkValues[1].c_str());
        record->cellKind = kGridCellCheckBox;
        break;
    case kVcKvCombo: {
        // The text holds a stream name and an optional mode. "Cities, L" gives the name "Cities"
        // and, once the blank is dropped, the mode "L", hence a kGridCellCombo; "Cities" alone
        // gives a kGridCellComboList. A name that leads to no cursor leaves the default cell kind.
        std::string stateText = partner->twoStateValues.c_str();
        size_t comma = stateText.find(',');
        std::string name = stateText.substr(0, comma);
        std::string mode = comma == std::string::npos ? "" : stateText.substr(comma + 1);
        while (!mode.empty() && mode[0] == ' ') mode.erase(0, 1);
        CRtObject* found = owner ? ObjRefResolveName(*owner, name.c_str(), 102) : nullptr;
        if (auto* list = dynamic_cast<CSqlCursor*>(found)) {
            record->reserved6 = 0;
            record->word4 = 0;
            record->reserved0 = static_cast<uint32_t>(list->handle);
            record->cellKind =
                (!mode.empty() && (mode[0] == 'L' || mode[0] == 'l')) ? kGridCellCombo : kGridCellComboList;
        }
        TextBufSet(&column->twoStateValues, stateText.c_str());
        break;
    }
    default:
        TextBufSet(&column->checkValues[0], partner->checkValues[0].c_str());
        TextBufSet(&column->checkValues[1], partner->checkValues[1].c_str());
        TextBufSet(&column->twoStateValues, partner->twoStateValues.c_str());
        break;
    }
}

// ---------------------------------------------------------------- the list-grid control

CKvListControl::CKvListControl() {
    kindCode = kVcKvList;
    SetTypeText(VisualControlKindTag(kVcKvList));
}

// Replaces the ports with three fixed ones, which EditColumn, CodeColumn and ListColumn serve.
// keptColumns 2 makes GetColumn spare all three while unbound. With the code shown, 1 leading
// column makes port 2 the first grid column; without it, 2 make it port 3.
int16_t CKvListControl::Attach() {
    if (int16_t rc = CKvGridControl::Attach(); rc < 0) return rc;
    for (CColumn* c : columns) c->Destroy();
    columns.clear();
    const char* names[] = {"edit", "Code", "List"};
    for (int16_t i = 0; i < 3; ++i) {
        auto* c = new (std::nothrow) CVisualColumn(this, static_cast<int16_t>(i + 1));
        if (!c) return kErrGridNoWindowMemory;
        c->SetName(names[i]);
        c->precision = kPortCapacity;
        AddColumn(c);
    }
    accessMode = kRecordModeWord;
    keptColumns = 2;
    leadingColumns = showCodeColumn ? 1 : 2;
    return 0;
}

int16_t CKvListControl::GetPortRowMode(int16_t column) { return column == 1 ? kRowModeSingle : kRowModeList; }

// The edit port is never a grid column, so counting starts at 2 for the three ports. With the code
// shown and both ports bound the answer is 2; with the code shown and only the list bound it is 1.
int16_t CKvListControl::GetGridColumnCount() {
    auto bound = [](CColumn* c) { return c && (c->ports[kPortIn] || c->ports[kPortOut]); };
    int16_t n = static_cast<int16_t>(columns.size()) - 1;
    if (!showCodeColumn) --n;
    if (!bound(CodeColumn())) --n;
    if (!bound(ListColumn())) --n;
    return n < 0 ? 0 : n;
}

int16_t CKvListControl::OnBind(CColumn* own, CColumn* partner) {
    if (int16_t rc = CKvGridControl::OnBind(own, partner); rc < 0) return rc;
    return BindListPortColumn(this, own, partner, listPartner);
}

// Attach runs before the ports are bound, so leadingColumns is settled again when the stream
// opens. It has to happen before the base call, whose DefineGrid numbers the grid columns by it.
int16_t CKvListControl::Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) {
    if (code == KVSIG_OPENED && list == 2 && source == listPartner) {
        auto bound = [](CColumn* c) { return c && (c->ports[kPortIn] || c->ports[kPortOut]); };
        if (showCodeColumn && bound(CodeColumn()))
            leadingColumns = 1;
        else if (bound(ListColumn()))
            leadingColumns = 2;
        else
            leadingColumns = 1;
    }
    return CKvGridControl::Notify(source, list, info, value, code);
}

// The port is emptied first, so a path that finds no value leaves it empty. With a browsable
// stream and a bound code port, the value is the code in the first visible row, and fetching it
// moves the stream to that row. Otherwise the text of the grid's cell is taken.
int16_t CKvListControl::ReadColumn(CColumn* column) {
    if (!column) return 0;
    column->SetValue("", 0);
    if (column != EditColumn()) return kErrListPortNotEdit;
    auto* stream = dynamic_cast<CSqlCursor*>(listPartner);
    CColumn* code = CodeColumn();
    CColumn* codePartner = code ? code->ports[kPortIn] : nullptr;
    if (stream && (stream->accessMode & kAccBrowse) && codePartner && windowObject && windowObject->m_hWnd) {
        KVGRIDVISIBLE visible{};
        SendMessage(windowObject->m_hWnd, KVGRIDMSG_GET, KVGRIDGET_VISIBLE, reinterpret_cast<LPARAM>(&visible));
        if (visible.firstRow >= 0) {
            int32_t result = 0;
            if (stream->Act(KVACT_FETCH, nullptr, &result, visible.firstRow, kFetchAbsolute) >= 0) {
                const char* v = codePartner->GetValue(false);
                column->SetValue(v ? v : "", 0);
            }
        }
        return 0;
    }
    if (windowObject) {
        std::string text;
        windowObject->GetCellText(0, 1, &text);
        column->SetValue(text.c_str(), 0);
    }
    return 0;
}

// The way back from ReadColumn: the edit port's value is searched in the stream, and the grid goes
// to the row found. The search uses the code port's stream column when the stream can be browsed,
// else column 1. With no match, found stays 0 and the grid does not move.
int16_t CKvListControl::ShowColumn(CColumn* column) {
    if (!column || column != EditColumn() || !windowObject || !windowObject->m_hWnd) return 0;
    auto* stream = dynamic_cast<CSqlCursor*>(listPartner);
    if (!stream) return 0;
    CColumn* code = CodeColumn();
    CColumn* codePartner = code ? code->ports[kPortIn] : nullptr;
    int16_t searchColumn = 1;
    if ((stream->accessMode & kAccBrowse) && codePartner) searchColumn = codePartner->columnNumber;
    const char* v = column->GetValue(false);
    int32_t found = 0;
    stream->Act(KVACT_SEARCH, v ? v : "", &found, 1, searchColumn);
    if (found > 0) {
        KVGRIDCELL cell{};
        cell.row = found;
        cell.col = 1;
        SendMessage(windowObject->m_hWnd, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
    }
    return 0;
}
