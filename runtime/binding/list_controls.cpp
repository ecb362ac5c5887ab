// List boxes and combo boxes over the rows of a look-up data stream: the fill
// when the stream opens, the items that follow its deletions, updates and
// inserts, the selection of the row whose code matches the edited value, and
// the picked row handed back.
#include "list_controls.h"

#include <memory>
#include <ostream>
#include <string>

#include "afx/afx_wnd.h"
#include "application.h"
#include "column.h"
#include "control_classes.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "entry_layer.h"
#include "host_interface.h"
#include "kv/text_compare.h"
#include "kvlib/memory.h"
#include "signals.h"
#include "win/user.h"

namespace {

constexpr uint16_t kPortCapacity = 256;
constexpr const char* kPortNames[] = {"List", "Code", "Edit"};
constexpr char kListTitle[] = " -------------- LIST BOX VISUAL CONTROL -- ";
constexpr char kComboTitle[] = " ------------- COMBO BOX VISUAL CONTROL -- ";
constexpr char kKvComboClass[] = "ThunderKVCombo";
constexpr int16_t kErrListMemory = -10145;   // "No memory available for list box"
constexpr int16_t kErrComboMemory = -10146;  // "No memory available for combo box"
constexpr int16_t kErrListAttach = -10940;   // "Attach control failed for List box"
constexpr int16_t kErrComboAttach = -10941;  // "Attach control failed for Combo box"
constexpr int16_t kErrBadControlHandle = -10942;
constexpr int16_t kErrListCodeApart = -12230;  // "List" and "Code" bound to two streams
constexpr int16_t kErrCodeListApart = -12231;
constexpr int16_t kTriggerPicked = 100;
constexpr int16_t kTriggerFetch = 101;
constexpr uint32_t kAccRowSelectEvent = 0x00400000;
constexpr int16_t kEvRowSelect = 7049;
constexpr int32_t kOffRowSelect = 116;
constexpr int16_t kTruncatedFirst = -13899, kTruncatedLast = -13800;  // "Data is truncated"
constexpr int16_t kPropertyEditPart = 21, kPropertyListRows = 23;
constexpr int16_t kDefaultRows = 4, kFewestRows = 2, kMostRows = 50;
constexpr int kClassNameRead = 100;

// The column bound to `column` on any of its ports.
CColumn* PartnerOf(CColumn* column) {
    // A null column gives null, and so does one with no bound port, so callers test just the
    // result. With several ports bound, the first one in port order wins.
    if (!column) return nullptr;
    for (CColumn* p : column->ports) {
        if (p) return p;
    }
    return nullptr;
}

bool IsCursor(CRecordObject* stream) {
    auto* cursor = dynamic_cast<CSqlCursor*>(stream);
    // The cursor's own test answers 0 for yes, so a data stream of another class and a cursor
    // answering non-zero both give false.
    return cursor && cursor->IsCursor() == 0;
}

int16_t Act(CSqlCursor& cursor, int16_t code, int32_t* result, int32_t lParam, int16_t wParam,
            const char* text = nullptr) {
    // The local takes the answer when the caller has no use for it, so the cursor is handed a
    // valid result pointer either way.
    int32_t local = 0;
    return cursor.Act(code, text, result ? result : &local, lParam, wParam);
}

// Both ends belong to the range: -13899 and -13800 count as truncated, -13900 and -13799 are real
// failures to the caller.
bool Truncated(int16_t rc) { return rc >= kTruncatedFirst && rc <= kTruncatedLast; }

std::string WindowClass(HWND window) {
    // The buffer starts empty, so a null window gives "", which matches no class name in the combo
    // box's Attach.
    char name[kClassNameRead + 1] = "";
    if (window) GetClassName(window, name, sizeof name);
    return name;
}

}  // namespace

// ---------------------------------------------------------------- list box

CListBoxControl::CListBoxControl() {
    kindCode = kVcListBox;
    SetTypeText(VisualControlKindTag(kVcListBox));
    // The combo box inherits these three columns through this constructor. Column numbers start at
    // 1 and the name table at 0, hence n - 1: column 3 is named "Edit".
    for (int16_t n = kListColumn; n <= kEditColumn; ++n) {
        auto* column = new CVisualColumn(this, n);
        column->SetName(kPortNames[n - 1]);
        column->bufferSize = kPortCapacity;
        AddColumn(column);
    }
}

void CListBoxControl::Destroy() {
    // The order matters. The list is emptied while its window object is still attached, because
    // ResetList sends nothing once DetachListObject has cleared listObject. The object deletes
    // itself last, so it must come from new and no member may be touched afterwards.
    if (owner) SignalListRemove(this, kSignalSelectList2, owner);
    ResetList();
    DetachListObject();
    ReleaseWindow();
    delete this;
}

void CListBoxControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kListTitle); }

CRecordObject* CListBoxControl::StreamOf(int16_t number) {
    CColumn* partner = PartnerOf(GetColumn(number));
    return partner ? partner->columnOwner : nullptr;
}

CSqlCursor* CListBoxControl::BrowseCursor() {
    auto* cursor = dynamic_cast<CSqlCursor*>(listPartner);
    // Null stands for any of four cases: no cursor partner, a cursor that answers non-zero, one
    // not open, or one without browse access. Callers then do without row positioning, by
    // comparing texts or by doing nothing.
    if (!cursor || cursor->IsCursor() != 0 || !cursor->IsOpen() || !(cursor->accessMode & kAccBrowse)) return nullptr;
    return cursor;
}

int16_t CListBoxControl::GetPortRowMode(int16_t column) {
    // The list column takes all rows of its stream, while the code and edit columns deal with one
    // row at a time.
    return column == kListColumn ? kRowModeList : kRowModeSingle;
}

int16_t CListBoxControl::AttachCommon(std::unique_ptr<CWnd> object, int16_t noMemory, int16_t failed) {
    // An earlier window object is let go first, so Attach can be called again. The flag listObject
    // is set only after both checks succeed, which keeps ResetList from sending messages to a
    // window object that failed to attach.
    ControlWindowDetach(controlWindow);
    if (!object) return noMemory;
    if (!ControlWindowAttach(controlWindow, std::move(object)) || columns.size() < 3) return failed;
    listObject = true;
    if (owner) SignalListAdd(this, kSignalSelectList2, owner);
    rowCount = 0;
    return 0;
}

int16_t CListBoxControl::Attach() { return AttachCommon(std::make_unique<CListBox>(), kErrListMemory, kErrListAttach); }

int16_t CListBoxControl::OnBind(CColumn* own, CColumn* partner) {
    if (int16_t rc = CVisualControl::OnBind(own, partner); rc < 0) return rc;
    // Cleared before the checks, so a binding refused below leaves no list partner and Notify then
    // ignores every signal.
    listPartner = nullptr;
    CRecordObject* stream = partner->columnOwner;
    int16_t number = own ? own->columnNumber : 0;
    switch (number) {
    case kListColumn: {
        // List and Code must come from one stream, since a row found by its code is selected by
        // its record number in the list. Whichever of the two is bound second is checked against
        // the first; an unbound one is no obstacle.
        CRecordObject* code = StreamOf(kCodeColumn);
        if (code && code != stream) return kErrListCodeApart;
        listPartner = stream;
        break;
    }
    case kCodeColumn: {
        CRecordObject* list = StreamOf(kListColumn);
        if (list && list != stream) return kErrCodeListApart;
        listPartner = stream;
        break;
    }
    case kEditColumn: {
        // Binding the edit column must not make its own stream the list partner. The partner
        // cleared above is worked out again: the stream of List, or failing that of Code, or null
        // when neither is bound.
        CRecordObject* list = StreamOf(kListColumn);
        listPartner = list ? list : StreamOf(kCodeColumn);
        break;
    }
    default:
        // A null own column arrives here as number 0, so the naming below never meets a null
        // pointer.
        return 0;
    }
    own->SetName(kPortNames[number - 1]);
    return 0;
}

void CListBoxControl::Fill(CSqlCursor& cursor) {
    // Painting is held back while rows are added one by one and must be turned on again on every
    // way out of the loop, which is why the loop is left by break and not by return.
    ControlWindowSendMessage(controlWindow, WM_SETREDRAW, 0, 0);
    ResetList();
    fillError = 0;
    CColumn* text = PartnerOf(GetColumn(kListColumn));
    for (;;) {
        int16_t rc = Act(cursor, KVACT_FETCH, nullptr, 0, kFetchNext);
        // A row whose value came back cut short is listed with the text as
        // read: stopping there would drop every row after it.
        if (rc < 0 && !Truncated(rc)) break;
        const char* value = text ? text->GetValue(false) : nullptr;
        // A sorted list may put the text anywhere, so the index returned here, and not the row
        // count, says which item gets the record number.
        int index = AddText(value ? value : "");
        if (index < 0) {
            // A list that cannot take all rows is emptied instead of being left partly filled.
            // ResetList also sets rowCount to 0, so nothing is selected below.
            fillError = kErrListMemory;
            ResetList();
            break;
        }
        ++rowCount;
        // The count is raised first, so item data start at 1: the third row fetched carries 3.
        // This number, not the item's position, ties an item to its row in all later look-ups.
        SetItemData(index, rowCount);
    }
    ControlWindowSendMessage(controlWindow, WM_SETREDRAW, 1, 0);
    // Turning redraw on again does not paint what was added meanwhile, so the window is
    // invalidated and updated at once.
    if (window) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
    if (rowCount > 0) SelectItem(0);
    if (cursor.accessMode & kAccBrowse) {
        // The fetch loop ran past the last row; going back to the first puts the cursor on the row
        // of record number 1 again.
        Act(cursor, KVACT_FETCH, nullptr, 0, kFetchFirst);
    } else {
        // A cursor that cannot go back to a row is of no more use.
        Act(cursor, KVACT_CLOSE, nullptr, 0, 0);
    }
}

int16_t CListBoxControl::Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) {
    (void)info;
    // Signals from other lists or other sources are ignored, and below also those of a stream
    // bound through Code alone, because there is no text column to show.
    if (list != kSignalListData || !listPartner || source != listPartner) return 0;
    if (StreamOf(kListColumn) != listPartner || !IsCursor(listPartner)) return 0;
    auto& cursor = *static_cast<CSqlCursor*>(listPartner);
    switch (code) {
    case KVSIG_OPENED:
        Fill(cursor);
        return 0;
    case KVSIG_DELETED:
    case KVSIG_UPDATED: {
        int found = -1;
        // The signal's value is compared with the item data, not with the position, as sorting and
        // earlier deletions make the two differ.
        for (int i = 0; i < rowCount; ++i) {
            if (ItemData(i) == value) {
                found = i;
                break;
            }
        }
        // An update of a row that is not listed ends here too, so it does not add an item.
        if (found < 0) return 0;
        DeleteItem(found);
        --rowCount;
        if (code == KVSIG_DELETED) return 0;
        // An update is a deletion followed by an insertion. The item gets its new text and the
        // same record number, but in an unsorted list it moves to the end.
        [[fallthrough]];
    }
    case KVSIG_INSERTED: {
        CColumn* text = PartnerOf(GetColumn(kListColumn));
        // The text is the bound column's present value, so the stream must stand on the changed or
        // inserted row when it sends the signal.
        const char* shown = text ? text->GetValue(false) : nullptr;
        int index = AddText(shown ? shown : "");
        if (index >= 0) SetItemData(index, value);
        ++rowCount;
        return 0;
    }
    default:
        return 0;
    }
}

int16_t CListBoxControl::Trigger(int16_t value1, int16_t value2, int16_t code) {
    (void)value1, (void)value2;
    if (code != kTriggerPicked) return 0;
    CSqlCursor* cursor = BrowseCursor();
    if (!cursor) return 0;
    int index = SelectedIndex();
    if (index < 0) return 0;
    int32_t logical = 0;
    // The item holds the physical record number, while an absolute fetch wants the logical one, so
    // the cursor converts it first.
    Act(*cursor, KVACT_LRECORD, &logical, static_cast<int32_t>(ItemData(index)), 0);
    int16_t rc = Act(*cursor, KVACT_FETCH, nullptr, logical, kFetchAbsolute);
    // A failed fetch is reported to the owner, yet the event and the fetch trigger below still
    // follow; the caller gets the failure code.
    if (rc < 0) RtReportError(owner, rc);
    if (cursor->accessMode & kAccRowSelectEvent) {
        // The copy comes before the event, so that it is done by the time a handler runs.
        cursor->CopyToHost();
        FireCursorEvent(*cursor, kEvRowSelect, 0, nullptr, kOffRowSelect, 0);
    }
    cursor->Trigger(-1, -1, kTriggerFetch);
    return rc;
}

int16_t CListBoxControl::SetCurrentRow(int32_t record) {
    // Records count from 1. With 10 rows, 0 and 11 both clear the selection and fire no pick.
    if (record < 1 || record > rowCount) {
        SelectItem(-1);
        return 0;
    }
    // Without a browse cursor the record number itself is looked for in the item data.
    int32_t wanted = record;
    if (CSqlCursor* cursor = BrowseCursor()) Act(*cursor, KVACT_PRECORD, &wanted, record, 0);
    int found = -1;
    for (int i = 0;; ++i) {
        intptr_t data = ItemData(i);
        // The window answers -1 for an index past the last item, which ends the loop without
        // asking for the count.
        if (data == -1) break;
        if (data == wanted) {
            found = i;
            break;
        }
    }
    if (found >= 0) ScrollToTop(found);
    // With no match, found is -1 and this call clears the selection; the pick below is then left
    // out.
    if (SelectItem(found) < 0 || found < 0) return 0;
    // Selecting by message sends the parent no selection notice, so the pick is triggered here by
    // hand.
    Trigger(0, 0, kTriggerPicked);
    return 0;
}

int16_t CListBoxControl::ShowColumn(CColumn* column) {
    if (!column || column->columnNumber != kEditColumn) return 0;
    const char* v = column->GetValue(false);
    std::string value = v ? v : "";
    int found = -1;
    CSqlCursor* cursor = BrowseCursor();
    CColumn* code = PartnerOf(GetColumn(kCodeColumn));
    if (cursor && code && code->columnOwner == cursor) {
        int32_t record = 0;
        // The search looks for the value in the code column from record 1 on. A hit needs both a
        // non-negative return code and a record above 0.
        if (Act(*cursor, KVACT_SEARCH, &record, 1, code->columnNumber, value.c_str()) >= 0 && record > 0) {
            int32_t physical = record;
            // The search gives a logical record and the items hold physical ones, so the record is
            // converted before the comparison, the reverse of what Trigger does.
            Act(*cursor, KVACT_PRECORD, &physical, record, 0);
            int count = ItemCount();
            for (int i = 0; i < count; ++i) {
                if (ItemData(i) == physical) {
                    found = i;
                    break;
                }
            }
        }
    } else {
        int count = ItemCount();
        for (int i = 0; i < count; ++i) {
            // Without a usable code the value must equal an item's text exactly, and the first of
            // several equal items is taken. The list's text is asked for, as a combo's edit part
            // would give the same text for every index.
            if (ItemText(i, true) == value) {
                found = i;
                break;
            }
        }
    }
    SelectItem(found);
    // This must follow the selection, because clearing the selection of a combo box also empties
    // its edit part. A value found in no row thus stays visible there.
    if (found < 0) SetShownText(value.c_str());
    return 0;
}

int16_t CListBoxControl::ReadColumn(CColumn* column) {
    if (!column || column->columnNumber != kEditColumn) return kErrBadControlHandle;
    // Emptied first, so each early return below leaves an empty value and not the previous one.
    column->SetValue("", 0);
    CSqlCursor* cursor = BrowseCursor();
    CColumn* code = PartnerOf(GetColumn(kCodeColumn));
    if (cursor && code && code->columnOwner == cursor) {
        int index = SelectedIndex();
        if (index < 0) return 0;
        intptr_t data = ItemData(index);
        // Fill numbers rows from 1, so 0 or the window's error value -1 names no row.
        if (data < 1) return 0;
        int32_t logical = 0;
        Act(*cursor, KVACT_LRECORD, &logical, static_cast<int32_t>(data), 0);
        // Reading the code moves the cursor to the picked row, and it stays there afterwards.
        if (Act(*cursor, KVACT_FETCH, nullptr, logical, kFetchAbsolute) < 0) return 0;
        const char* v = code->GetValue(false);
        column->SetValue(v ? v : "", 0);
        return 0;
    }
    // Here the edit part counts, so text typed into a combo box is taken even with no item
    // selected. A list box without a selection gives "".
    column->SetValue(ItemText(SelectedIndex(), false).c_str(), 0);
    return 0;
}

int16_t CListBoxControl::Clear() {
    SelectItem(-1);
    SetShownText("");
    return 0;
}

void CListBoxControl::DetachListObject() {
    ControlWindowDetach(controlWindow);
    // From here on ResetList only zeroes the count.
    listObject = false;
}

int CListBoxControl::AddText(const char* text) {
    // The result is the zero-based position of the new item, or negative when it could not be
    // added.
    return static_cast<int>(ControlWindowSendMessage(controlWindow, LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(text)));
}
int CListBoxControl::DeleteItem(int index) {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, LB_DELETESTRING, static_cast<uint16_t>(index), 0));
}
int CListBoxControl::ItemCount() {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, LB_GETCOUNT, 0, 0));
}
int CListBoxControl::SelectedIndex() {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, LB_GETCURSEL, 0, 0));
}
intptr_t CListBoxControl::ItemData(int index) {
    return ControlWindowSendMessage(controlWindow, LB_GETITEMDATA, static_cast<uint16_t>(index), 0);
}
std::string CListBoxControl::ItemText(int index, bool listOnly) {
    (void)listOnly;
    if (index < 0) return "";
    auto length = ControlWindowSendMessage(controlWindow, LB_GETTEXTLEN, static_cast<uint16_t>(index), 0);
    if (length < 0) return "";
    // One byte more than the length makes room for the terminating zero the message writes: a text
    // of 5 characters needs 6. The resize below drops it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ControlWindowSendMessage(controlWindow, LB_GETTEXT, static_cast<uint16_t>(index),
                             reinterpret_cast<intptr_t>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}
// A list box has no edit part, so a value matching no row is not shown at all.
void CListBoxControl::SetShownText(const char*) {}
void CListBoxControl::ResetList() {
    // Before Attach and after the detach there is no window object to send to, but the count is
    // reset in any case.
    if (listObject) ControlWindowSendMessage(controlWindow, LB_RESETCONTENT, 0, 0);
    rowCount = 0;
}
int CListBoxControl::SelectItem(int index) {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, LB_SETCURSEL, static_cast<uint16_t>(index), 0));
}
int CListBoxControl::SetItemData(int index, intptr_t data) {
    return static_cast<int>(
        ControlWindowSendMessage(controlWindow, LB_SETITEMDATA, static_cast<uint16_t>(index), data));
}
void CListBoxControl::ScrollToTop(int index) {
    ControlWindowSendMessage(controlWindow, LB_SETTOPINDEX, static_cast<uint16_t>(index), 0);
}

// ---------------------------------------------------------------- combo box

CComboBoxControl::CComboBoxControl() {
    // The base constructor has already set the list box's kind and made the three columns; only
    // kind and type text are replaced.
    kindCode = kVcComboBox;
    SetTypeText(VisualControlKindTag(kVcComboBox));
}

void CComboBoxControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kComboTitle); }

int16_t CComboBoxControl::Attach() {
    int16_t rows = kDefaultRows;
    bool kvCombo = kv::CompareText(WindowClass(window).c_str(), kKvComboClass, true) == 0;
    void* host = HostControlFromWindow(*this, window);
    if (host && kvCombo) {
        intptr_t value = 0;
        rows = HostGetProperty(host, kPropertyListRows, &value, hostType, true) == 0 ? static_cast<int16_t>(value)
                                                                                     : kDefaultRows;
        // Only a successful read of 0 switches the edit part off. A failed read goes back to -1,
        // which leaves the question to the window test further down.
        value = -1;
        if (HostGetProperty(host, kPropertyEditPart, &value, hostType, true) != 0) value = -1;
        if (static_cast<int16_t>(value) == 0) editPart = 0;
    }
    // One is added before the range check: a property of 6 gives 7, a failed read gives 5, and 50
    // becomes 51, is out of range and falls back to 4.
    rows = static_cast<int16_t>(rows + 1);
    if (rows < kFewestRows || rows > kMostRows) rows = kDefaultRows;
    listRows = rows;
    ControlWindowDetach(controlWindow);
    if (!ControlWindowAttach(controlWindow, std::make_unique<CComboBox>()) || columns.size() < 3) {
        return kErrComboAttach;
    }
    listObject = true;
    int16_t height = 0;
    TextWidth("ABM", &height);
    // The height set on a combo box window includes its dropped list. It is one line more than the
    // rows: 5 rows at a line height of 16 give 96. Position and width stay as they are.
    int dropDown = (rows + 1) * height;
    if (kvCombo && window) {
        RECT r{};
        GetWindowRect(window, &r);
        SetWindowPos(window, 0, 0, 0, r.right - r.left, dropDown, SWP_NOMOVE | SWP_NOZORDER);
    }
    // A combo box of the drop-down list style answers -1 to this message, which shows that it has
    // no edit part. The test needs the attached window object, so it cannot run earlier.
    if (editPart == -1 && ControlWindowSendMessage(controlWindow, CB_GETEDITSEL, 0, 0) == -1) editPart = 0;
    if (owner) SignalListAdd(this, kSignalSelectList2, owner);
    rowCount = 0;
    return 0;
}

int CComboBoxControl::AddText(const char* text) {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(text)));
}
int CComboBoxControl::DeleteItem(int index) {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, CB_DELETESTRING, static_cast<uint16_t>(index), 0));
}
int CComboBoxControl::ItemCount() {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, CB_GETCOUNT, 0, 0));
}
int CComboBoxControl::SelectedIndex() {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, CB_GETCURSEL, 0, 0));
}
intptr_t CComboBoxControl::ItemData(int index) {
    return ControlWindowSendMessage(controlWindow, CB_GETITEMDATA, static_cast<uint16_t>(index), 0);
}
std::string CComboBoxControl::ItemText(int index, bool listOnly) {
    // With an edit part the index is ignored, even below 0, and the shown text is returned.
    if (editPart != 0 && !listOnly) {
        char* text = nullptr;
        std::string shown;
        if (ControlWindowGetText(controlWindow, &text) == 0 && text) shown = text;
        // The text block belongs to this method once it is returned. It is freed after the copy,
        // and also when the call failed but still set the pointer.
        if (text) {
            void* block = text;
            KVFREEMEMORY(&block, 0);
        }
        return shown;
    }
    if (index < 0) return "";
    auto length = ControlWindowSendMessage(controlWindow, CB_GETLBTEXTLEN, static_cast<uint16_t>(index), 0);
    if (length < 0) return "";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ControlWindowSendMessage(controlWindow, CB_GETLBTEXT, static_cast<uint16_t>(index),
                             reinterpret_cast<intptr_t>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}
void CComboBoxControl::SetShownText(const char* text) {
    // Without an edit part there is nowhere to show a free text, so it is dropped.
    if (editPart != 0) ControlWindowSetText(controlWindow, text);
}
void CComboBoxControl::ResetList() {
    if (listObject) ControlWindowSendMessage(controlWindow, CB_RESETCONTENT, 0, 0);
    rowCount = 0;
}
int CComboBoxControl::SelectItem(int index) {
    return static_cast<int>(ControlWindowSendMessage(controlWindow, CB_SETCURSEL, static_cast<uint16_t>(index), 0));
}
int CComboBoxControl::SetItemData(int index, intptr_t data) {
    return static_cast<int>(
        ControlWindowSendMessage(controlWindow, CB_SETITEMDATA, static_cast<uint16_t>(index), data));
}
void CComboBoxControl::ScrollToTop(int index) {
    // This selects the item instead of only scrolling to it as the list box does. SetCurrentRow
    // selects the same item right afterwards, so the outcome agrees.
    ControlWindowSendMessage(controlWindow, CB_SETCURSEL, static_cast<uint16_t>(index), 0);
}
