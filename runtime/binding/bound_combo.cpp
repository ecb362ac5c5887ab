// The bound combo window: the drop-down's columns, rows and cells read from
// the list cursor, the row the user chooses handed to the control, the search
// while typing, and the control's events.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "bound_combo.h"
#include "bound_grid.h"
#include "column.h"
#include "cursor.h"
#include "host_interface.h"
#include "kv/events.h"
#include "kv/host_messages.h"
#include "kv/prs_records.h"
#include "win/user.h"

namespace {

constexpr uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkEscape = 0x1B, kVkBack = 0x08;
// Compared with the low 16 bits of an event's result; a handler gives it to turn down a key or a
// loss of focus.
constexpr int32_t kAnswerRefuse = 9;
constexpr int16_t kEventMouseMove = 7062;
constexpr int16_t kDefaultDisplayChars = 6;
constexpr size_t kCellTextMost = 256;
constexpr uint16_t kHostMsgPicture = 3905;
constexpr int16_t kPictureKind = 28, kTwoStatePictureKind = 29;
constexpr int16_t kSqlChar = 1, kSqlVarChar = 12;

// Byte offsets of an event's property, which RaiseEvent uses to read the action text set for it;
// events without such a property pass -1.
#define COMBO_EVENT(field) static_cast<int32_t>(offsetof(PrsGridExtra, field))
#define RUN_EVENT(field) static_cast<int32_t>(offsetof(PrsRunBlock, field))

// Builds a mask of 1 for Shift, 2 for Ctrl and 4 for Alt, so Shift with Ctrl gives 3. GetKeyState
// is negative while a key is down, and 0x2000 is the Alt bit in a key message's flags.
int16_t ShiftState(uint16_t flags) {
    int16_t state = 0;
    if (GetKeyState(kVkShift) < 0) state |= 1;
    if (GetKeyState(kVkControl) < 0) state |= 2;
    if (flags & 0x2000) state |= 4;
    return state;
}

// The column on the other end of the binding: the input port wins, the output port is used when
// there is no input.
CColumn* PartnerOf(CColumn* c) {
    if (!c) return nullptr;
    return c->ports[kPortIn] ? c->ports[kPortIn] : c->ports[kPortOut];
}

std::string WindowText(HWND w) {
    char text[kCellTextMost + 1] = "";
    if (w) GetWindowText(w, text, sizeof text);
    return text;
}

}  // namespace

CBoundComboWnd::CBoundComboWnd(CRtApplication* app, CKvComboControl* c) : application(app), control(c) {
    if (c) hostObject = c->hostObject, hostType = c->hostType;
}

CBoundComboWnd::~CBoundComboWnd() { ReleasePicture(); }

// A non-empty name means a bitmap is held, so repeated calls do nothing. The message takes the
// same name the bitmap was asked for with, and must go out before the name is cleared.
void CBoundComboWnd::ReleasePicture() {
    if (pictureName.empty()) return;
    HostSendControlMessage(hostType, hostObject, kHostMsgPicture, 0, reinterpret_cast<intptr_t>(pictureName.c_str()));
    pictureName.clear();
    pictureHandle = 0;
}

void CBoundComboWnd::ResetBusy() {
    busy = 0;
    state = 0;
}

// Null for no list, for a stream of another class and for a closed cursor, so callers need a
// single check.
CSqlCursor* CBoundComboWnd::OpenList() {
    auto* list = dynamic_cast<CSqlCursor*>(listCursor);
    return list && list->IsOpen() ? list : nullptr;
}

// List columns count from 1 and start at firstListColumn in the control: with firstListColumn 2,
// list column 1 is index 2. A sum below zero becomes a huge size_t and fails the range test.
CColumn* CBoundComboWnd::ListSource(int32_t n) {
    if (!control || n < 1) return nullptr;
    size_t index = static_cast<size_t>(n + control->firstListColumn - 1);
    if (index >= control->columns.size()) return nullptr;
    return PartnerOf(control->columns[index]);
}

// The guard makes OnSelect ignore the selection this message causes, so following the cursor is
// not taken for a choice by the user.
void CBoundComboWnd::FollowRow(int32_t row) {
    if (!m_hWnd) return;
    guard = 1;
    ::SendMessage(m_hWnd, KVCOMBOMSG_SELECTROW, 0, row);
    guard = 0;
}

// Fires one event and returns the handler's result. It gives 0, which is no refusal, in design
// mode, without a host, or while another event is running, so a handler that causes a further
// event does not nest. The record points at locals and is good only during the call.
int32_t CBoundComboWnd::RaiseEvent(int16_t event, int32_t propertyOffset, int16_t value, int32_t value2) {
    if (!control || !control->hostObject || (busy & kComboBusyEvent) || control->designMode ||
        HostGetModeOf(control->hostType, control->hostObject) == kHostModeDesign) {
        return 0;
    }
    busy |= kComboBusyEvent;
    intptr_t action = 0;
    if (control->hostType != 0 && propertyOffset >= 0) {
        ControlReadPropertyValue(control->hostObject, propertyOffset, &action, event);
    }
    int32_t result = 0;
    int32_t first = value;
    int32_t second = value2;
    // The record carries two pointers to the second value; separate copies keep a write through
    // one from changing the other.
    int32_t secondCopy = value2;
    RtHandle listHandle = listCursor ? listCursor->handle : 0;
    KVGENEVENT record{};
    record.result = &result;
    record.argument1 = &first;
    record.argument2 = &secondCopy;
    record.auxiliary = &second;
    record.handle = &listHandle;
    record.hostRecord = control->hostObject;
    control->FireEvent(event, &record, reinterpret_cast<const char*>(action));
    busy &= ~kComboBusyEvent;
    return result;
}

// ---------------------------------------------------------------- the combo's requests

void CBoundComboWnd::OnComboDestroy() {
    if (control) {
        control->windowObject = nullptr;
        // The host's CallBack must not name this object once it is gone: the
        // next property write would look at freed memory.
        HostSetControlProperty(*control, kComboPropRow2, kBoundComboTag);
        HostSetControlProperty(*control, kComboPropCallBack, 0);
    }
    m_attached = 0;
    Detach();
    // The object is gone after this, so nothing may touch a member afterwards, the caller
    // included.
    delete this;
}

void CBoundComboWnd::OnComboSetFocus(CWnd*) { RaiseEvent(KVEVENT_ENTEROBJECT, RUN_EVENT(OnEnterObject), 0, 0); }

// The focus has already left when this arrives, so a refusal takes it back.
void CBoundComboWnd::OnComboKillFocus(CWnd*) {
    if ((RaiseEvent(KVEVENT_LEAVEOBJECT, RUN_EVENT(OnLeaveObject), 0, 0) & 0xFFFF) == kAnswerRefuse && m_hWnd) {
        ::SetFocus(m_hWnd);
    }
}

int16_t CBoundComboWnd::OnGetListColumn(KVGRIDCOLUMN* record) {
    if (!record || !listCursor || !control) return -1;
    size_t index = static_cast<size_t>(record->number + control->firstListColumn - 1);
    if (record->number < 1 || index >= control->columns.size()) return -1;
    CColumn* c = control->columns[index];
    // Types outside 1 to 11 are reported as 1, so a VARCHAR column, type 12, is shown as CHAR.
    record->dataType = (c->sqlType >= 1 && c->sqlType <= 11) ? c->sqlType : 1;
    record->maxLength = c->precision;
    record->format = static_cast<uint16_t>(c->scale);
    // The pointer goes straight into the column's own text, with the name used when the header is
    // empty.
    record->title = const_cast<char*>(c->header.length ? c->header.c_str() : c->name);
    HFONT font = m_hWnd ? static_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0)) : 0;
    if (record->number == 1) {
        RECT client{};
        if (m_hWnd) ::GetClientRect(m_hWnd, &client);
        // The first column fills the combo's width less the scroll bar; the others take their
        // display width, or six characters if none is set.
        record->width = static_cast<int16_t>(client.right - client.left - GetSystemMetrics(SM_CXVSCROLL));
    } else {
        record->width = CharsToPixels(c->displayWidth ? c->displayWidth : kDefaultDisplayChars, font, c->sqlType);
    }
    return 0;
}

// When the row cannot be reached, the record comes back with the last row if the list is fully
// fetched, or else 0: asking for row 50 of 12 gives 12 and -1.
int16_t CBoundComboWnd::OnGetListRow(KVGRIDROW* record) {
    if (!record) return -1;
    CSqlCursor* list = OpenList();
    if (!list) {
        record->row = 0;
        return -1;
    }
    // Raised around cursor calls made from here, as a count and not a flag, so nested calls keep
    // it above zero until the outermost is done.
    ++state;
    int16_t rc = list->BringRecord(record->row, 0);
    --state;
    if (rc >= 0) return 0;
    int32_t n = (list->stateWord & kStateAllFetched) ? list->RecordCount() : -1;
    record->row = n >= 0 ? n : 0;
    return -1;
}

int16_t CBoundComboWnd::OnGetListCell(KVGRIDCELL* record) {
    CSqlCursor* list = OpenList();
    if (!record || !list) return -1;
    // Emptied first, so a column with no source in this list shows nothing instead of the previous
    // cell's text.
    cellText[0] = 0;
    CColumn* source = ListSource(record->col);
    if (source && source->columnOwner == list) {
        if (list->currentRecord != record->row) {
            ++state;
            list->BringRecord(record->row, 1);
            --state;
        }
        const char* v = source->GetValue(false);
        std::strncpy(cellText, v ? v : "", kCellTextMost);
        // strncpy adds no terminator when the value fills the limit, so a value of 256 characters
        // or more is cut and ended here.
        cellText[kCellTextMost] = 0;
    }
    const int16_t kind = source ? source->displayKind : 0;
    if (kind == kPictureKind || kind == kTwoStatePictureKind) {
        // A picture column: the cell shows the Resource bitmap its text names.
        record->text = nullptr;
        if (source && (source->sqlType == kSqlChar || source->sqlType == kSqlVarChar)) {
            // One bitmap is held at a time, so the previous cell's goes before the next is asked
            // for.
            ReleasePicture();
            pictureName = cellText;
            pictureHandle =
                pictureName.empty()
                    ? 0
                    : static_cast<uint16_t>(HostSendControlMessage(hostType, hostObject, kHostMsgPicture, 1,
                                                                   reinterpret_cast<intptr_t>(pictureName.c_str())));
            // A name that gave no bitmap is forgotten, or ReleasePicture would later release
            // something that was not obtained.
            if (!pictureHandle) pictureName.clear();
            record->bitmap = pictureHandle;
        }
        return 0;
    }
    // Points into this object's buffer, which the next cell overwrites.
    record->text = cellText;
    return 0;
}

// The event comes first and the list is looked up after it, because a handler may open or close
// the cursor. With drop style 1 the edit text is then searched from row 1 and the row found goes
// to the caller, 0 if there is none.
int16_t CBoundComboWnd::OnDropDown(void* p) {
    RaiseEvent(KVEVENT_COMBODROPLIST, COMBO_EVENT(OnComboDropList), 0, 0);
    if (dropStyle != 1) return 0;
    CSqlCursor* list = OpenList();
    if (!list) return -1;
    CColumn* source = ListSource(1);
    std::string text = WindowText(m_hWnd);
    int32_t found = 0;
    ++state;
    if (source) list->Act(KVACT_SEARCH, text.c_str(), &found, 1, source->columnNumber);
    --state;
    if (p) *static_cast<int32_t*>(p) = found;
    busy |= kComboBusyPositioned;
    return 0;
}

void CBoundComboWnd::OnSelect(int32_t first, int32_t) {
    if (guard || !control) return;
    // Stored before the trigger and the event, so both can already see the new choice.
    chosenRow = first;
    control->Trigger(0, 0, 100);
    RaiseEvent(KVEVENT_LISTSELCHANGE, COMBO_EVENT(OnListSelChange), 0, first);
    typed.clear();
}

void CBoundComboWnd::OnEditChange() { RaiseEvent(KVEVENT_COMBOEDITCHANGE, COMBO_EVENT(OnComboEditChange), 0, 0); }

int16_t CBoundComboWnd::OnComboKeyDown(uint16_t key, uint16_t, uint16_t flags) {
    return (RaiseEvent(KVEVENT_KEYDOWN, -1, static_cast<int16_t>(key), ShiftState(flags)) & 0xFFFF) == kAnswerRefuse
               ? -1
               : 0;
}

int16_t CBoundComboWnd::OnComboKeyUp(uint16_t key, uint16_t, uint16_t flags) {
    return (RaiseEvent(KVEVENT_KEYUP, -1, static_cast<int16_t>(key), ShiftState(flags)) & 0xFFFF) == kAnswerRefuse ? -1
                                                                                                                   : 0;
}

void CBoundComboWnd::OnComboMouseMove() { RaiseEvent(kEventMouseMove, -1, 0, 0); }

// Searches the first list column for the text typed so far. A found row answers minus the length
// of that text, so "abc" gives -3; an empty search text clears the edit and gives 0; 1 means no
// row was found or no search was made.
int16_t CBoundComboWnd::OnComboChar(uint16_t ch, uint16_t, uint16_t flags) {
    if ((RaiseEvent(KVEVENT_CHAR, -1, static_cast<int16_t>(ch), ShiftState(flags)) & 0xFFFF) == kAnswerRefuse) {
        return -1;
    }
    const bool wasEmpty = typed.empty();
    if (ch == kVkEscape) typed.clear();
    if (ch == kVkBack && !typed.empty()) typed.pop_back();
    const bool printable = ch >= 32;
    if (!printable && ch != kVkBack && ch != kVkEscape) return 1;
    // Without autoExpand only a printable character that starts a new text is searched for.
    if (!(autoExpand || (typed.empty() && printable))) return 1;
    std::string search = typed;
    if (printable) search += static_cast<char>(ch);
    int32_t from = m_hWnd ? static_cast<int32_t>(::SendMessage(m_hWnd, KVCOMBOMSG_GETSELECTION, 0, 0)) : -1;
    // Only a longer text may go on from the selected row: after "b" selects row 4, "bo" is
    // searched from 4. Backspace shortens the text, which may match an earlier row, so it starts
    // again at 1.
    if (!printable || from < 1 || wasEmpty) from = 1;
    // -1 means there is nothing to search for, 0 no match, and above 0 the matching row. The
    // selection is left alone on 0 but is sent -1.
    int32_t row = -1;
    if (!search.empty()) {
        row = 0;
        CSqlCursor* list = OpenList();
        CColumn* source = ListSource(1);
        ++state;
        if (list && source) list->Act(KVACT_SEARCH, search.c_str(), &row, from, source->columnNumber);
        --state;
    }
    if (row != 0 && m_hWnd) ::SendMessage(m_hWnd, KVCOMBOMSG_SELECTROW, 0, row);
    // Assigned after the selection message, because OnSelect empties the typed text if that
    // message leads back to it.
    typed = search;
    if (row > 0) return static_cast<int16_t>(-static_cast<int16_t>(search.size()));
    if (row == -1) {
        if (m_hWnd) ::SetWindowText(m_hWnd, "");
        return 0;
    }
    return 1;
}
