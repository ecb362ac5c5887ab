// The KV combo control: its three ports ("edit", "Code", "List"), the bound
// combo window attached at the end of the binding, the combo defined when its
// list cursor opens, and the value moved between the combo and the "edit"
// column (the chosen row's code, or the typed text).
#include <new>
#include <ostream>
#include <string>

#include "application.h"
#include "bound_combo.h"
#include "column.h"
#include "control_classes.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "entry_layer.h"
#include "host_interface.h"
#include "list_ports.h"
#include "signals.h"
#include "win/user.h"

namespace {

constexpr char kComboTitle[] = "------------------ KV COMBO VISUAL CONTROL -- ";
constexpr int16_t kPortCapacity = 255;
constexpr int16_t kComboPorts = 3;
constexpr int16_t kTriggerPicked = 100, kTriggerFetch = 101;
constexpr uint32_t kAccRowSelectEvent = 0x00400000;
constexpr int16_t kEvRowSelect = 7049;
constexpr int32_t kOffRowSelect = 116;
constexpr uint32_t kStyleRowNumbers = 0x00010000, kStyleNoRowHeaders = 0x0400;
constexpr int16_t kErrComboNoMemory = -10921, kErrComboAttach = -10922;

// The in-port's partner wins when both ports are connected; the out-port's is used only when there
// is none.
CColumn* PartnerOf(CColumn* c) {
    if (!c) return nullptr;
    return c->ports[kPortIn] ? c->ports[kPortIn] : c->ports[kPortOut];
}
bool Bound(CColumn* c) { return PartnerOf(c) != nullptr; }
// Gives the record object that supplies the partner column, or null when the column is unbound.
CRecordObject* StreamOf(CColumn* c) {
    CColumn* p = PartnerOf(c);
    return p ? p->columnOwner : nullptr;
}

}  // namespace

// The three fixed ports must come first and in this order: GetColumn numbers them 1 to 3 and never
// trims below kComboPorts.
CKvComboControl::CKvComboControl() {
    kindCode = kVcKvCombo;
    SetTypeText(VisualControlKindTag(kVcKvCombo));
    const char* names[] = {"edit", "Code", "List"};
    for (int16_t i = 0; i < kComboPorts; ++i) {
        auto* c = new CVisualColumn(this, static_cast<int16_t>(i + 1));
        c->SetName(names[i]);
        c->precision = kPortCapacity;
        AddColumn(c);
    }
}

// An error return leaves the signal registration in place, and a failed handle check also leaves
// windowObject set. Destroy undoes both.
int16_t CKvComboControl::Attach() {
    SignalListAdd(this, kSignalSelectList2, owner);
    auto* w = new (std::nothrow) CBoundComboWnd(owner, this);
    if (!w) return kErrComboNoMemory;
    windowObject = w;
    // The combo window's own object holds the class library's map entry: the
    // wrapper keeps the handle only.
    if (!window || !IsWindow(window)) return kErrComboAttach;
    w->m_hWnd = window;
    w->m_attached = 1;
    w->ready = 1;
    // Row2 goes before CallBack, because KVCOMBOACTION accepts the CallBack value as a window
    // object only when Row2 already holds the tag.
    HostSetControlProperty(*this, kComboPropRow2, kBoundComboTag);
    HostSetControlProperty(*this, kComboPropCallBack, reinterpret_cast<intptr_t>(w));
    return 0;
}

// Ends with delete this, so the control must have been created with new and must not be touched
// after the call.
void CKvComboControl::Destroy() {
    if (CBoundComboWnd* w = windowObject) {
        // Cleared before anything is sent, so that a method of this control reached during the
        // teardown finds no window object and does not use the one being deleted.
        windowObject = nullptr;
        w->control = nullptr;
        // DefineCombo gave the combo this object as userData, so the message without a definition
        // goes out while the object still exists.
        if (w->m_hWnd && IsWindow(w->m_hWnd)) SendMessage(w->m_hWnd, KVCOMBOMSG_DEFINE, 0, 0);
        w->m_attached = 0;
        // The handle was only borrowed from the combo's own object, so it is dropped before the
        // wrapper is deleted.
        w->m_hWnd = 0;
        delete w;
    }
    if (window && IsWindow(window)) {
        HostSetControlProperty(*this, kComboPropRow2, kBoundComboTag);
        // A zero CallBack makes KVCOMBOACTION forget the window object, so later property writes
        // do not reach deleted memory.
        HostSetControlProperty(*this, kComboPropCallBack, 0);
    }
    SignalListRemove(this, kSignalSelectList2, owner);
    ReleaseWindow();
    delete this;
}

void CKvComboControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kComboTitle); }

int16_t CKvComboControl::GetPortRowMode(int16_t column) { return column == 1 ? kRowModeSingle : kRowModeList; }

// This is more than a lookup: it destroys and creates columns. Without a list partner, columns
// past the third are destroyed first, so pointers to them do not survive the call. Missing columns
// up to n are then added: with three columns, GetColumn(5) creates the fourth and fifth, and
// without a list the next GetColumn(1) removes them again. A number below 1 gives null.
CColumn* CKvComboControl::GetColumn(int16_t n) {
    if (!listPartner) {
        while (static_cast<int16_t>(columns.size()) > kComboPorts) {
            CColumn* last = columns.back();
            columns.pop_back();
            last->Destroy();
        }
        columnCount = static_cast<int16_t>(columns.size());
    }
    while (static_cast<int16_t>(columns.size()) < n) {
        auto* c = new (std::nothrow) CVisualColumn(this, static_cast<int16_t>(columns.size() + 1));
        if (!c) return nullptr;
        c->displayWidth = 0;
        c->precision = kPortCapacity;
        AddColumn(c);
    }
    if (n < 1 || n > static_cast<int16_t>(columns.size())) return nullptr;
    return columns[static_cast<size_t>(n - 1)];
}

int16_t CKvComboControl::OnBind(CColumn* own, CColumn* partner) {
    if (int16_t rc = CVisualControl::OnBind(own, partner); rc < 0) return rc;
    return BindListPortColumn(this, own, partner, listPartner);
}

// Acts only once the list partner is gone, and not while the owner has kRtFlagBuildBindExec set.
int16_t CKvComboControl::OnUnbind(CColumn*, int16_t) {
    CBoundComboWnd* w = windowObject;
    if (listPartner || !w || (owner && (owner->runtimeFlags & kRtFlagBuildBindExec))) return 0;
    w->listCursor = nullptr;
    if (HostGetModeOf(hostType, hostObject) == kHostModeDesign || !w->m_hWnd) return 0;
    // The current definition is fetched first so that only the column count and display column
    // change; the combo then has no columns left to draw.
    KVCOMBODEF def{};
    SendMessage(w->m_hWnd, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&def));
    w->ResetBusy();
    def.columnCount = 0;
    def.displayColumn = 0;
    SendMessage(w->m_hWnd, KVCOMBOMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    return 0;
}

int16_t CKvComboControl::Clear() {
    if (windowObject) windowObject->ResetBusy();
    return 0;
}

int16_t CKvComboControl::SetCurrentRow(int32_t record) {
    if (windowObject && windowObject->m_hWnd) SendMessage(windowObject->m_hWnd, KVCOMBOMSG_SELECTROW, 0, record);
    return 0;
}

int16_t CKvComboControl::Trigger(int16_t, int16_t, int16_t code) {
    if (code != kTriggerPicked || !windowObject) return 0;
    auto* cursor = dynamic_cast<CSqlCursor*>(listPartner);
    if (!cursor || !cursor->IsOpen()) return 0;
    // chosenRow serves one pick only. It is reset at once, and when it holds no row the combo is
    // asked for its selection instead.
    int32_t row = windowObject->chosenRow;
    windowObject->chosenRow = 0;
    if (row <= 0 && windowObject->m_hWnd) {
        row = static_cast<int32_t>(SendMessage(windowObject->m_hWnd, KVCOMBOMSG_GETSELECTION, 0, 0));
    }
    int32_t result = 0;
    // Notify returns at once while state is above 0, so the signals of this fetch do not move the
    // drop-down. It is a counter, so each increment needs its own decrement.
    ++windowObject->state;
    int16_t rc = cursor->Act(KVACT_FETCH, nullptr, &result, row, kFetchAbsolute);
    --windowObject->state;
    if (rc < 0) RtReportError(owner, rc);
    if (cursor->accessMode & kAccRowSelectEvent) {
        cursor->CopyToHost();
        FireCursorEvent(*cursor, kEvRowSelect, 0, nullptr, kOffRowSelect, 0);
    }
    cursor->Trigger(-1, -1, kTriggerFetch);
    return rc;
}

// Only the "edit" column receives a value; any other column comes back empty.
int16_t CKvComboControl::ReadColumn(CColumn* column) {
    if (!column) return 0;
    column->SetValue("", 0);
    CBoundComboWnd* w = windowObject;
    if (!w || column != EditColumn()) return 0;
    auto* cursor = dynamic_cast<CSqlCursor*>(listPartner);
    CColumn* code = PartnerOf(CodeColumn());
    // The typed text counts when there is no open list, when "Code" has no partner, or when
    // dropStyle is 1, which DefineCombo turns into KVCS_DROPDOWN. At most 256 characters are read.
    if (!cursor || !cursor->IsOpen() || !code || w->dropStyle == 1) {
        char text[257] = "";
        if (w->m_hWnd) GetWindowText(w->m_hWnd, text, sizeof text);
        return column->SetValue(text, 0);
    }
    int32_t row = w->m_hWnd ? static_cast<int32_t>(SendMessage(w->m_hWnd, KVCOMBOMSG_GETSELECTION, 0, 0)) : -1;
    int32_t result = 0;
    // The window's selection is the row already: the fetch's signals must not
    // move the drop-down (and with it the cursor) again.
    ++w->state;
    int16_t fetched = row > 0 ? cursor->Act(KVACT_FETCH, nullptr, &result, row, kFetchAbsolute) : -1;
    --w->state;
    if (fetched >= 0) {
        // The fetch has put the cursor on the chosen row, so the partner of "Code" now holds that
        // row's code.
        const char* v = code->GetValue(false);
        return column->SetValue(v ? v : "", 0);
    }
    return 0;
}

// Looks the value up in the open list and moves the combo to the row found. Without a match, or
// with "List" unbound, the value itself is shown as text.
int16_t CKvComboControl::ShowColumn(CColumn* column) {
    CBoundComboWnd* w = windowObject;
    if (!column || column != EditColumn() || !w || !w->m_hWnd) return 0;
    const char* v = column->GetValue(false);
    std::string value = v ? v : "";
    auto* cursor = dynamic_cast<CSqlCursor*>(listPartner);
    CColumn* code = PartnerOf(CodeColumn());
    int32_t found = 0;
    if (cursor && cursor->IsOpen()) {
        // The search runs over the column that "Code" is bound to if it belongs to this cursor,
        // and over column 1 otherwise.
        int16_t searched = code && code->columnOwner == cursor ? code->columnNumber : 1;
        cursor->Act(KVACT_SEARCH, value.c_str(), &found, 1, searched);
    }
    if (found > 0 && Bound(ListColumn())) {
        w->FollowRow(found);
        ++w->state;
        cursor->BringRecord(found, 0);
        --w->state;
        return 0;
    }
    // The old selection is cleared before the text is set, so the value shown does not appear to
    // belong to a row chosen earlier.
    SendMessage(w->m_hWnd, KVCOMBOMSG_SELECTROW, 0, -1);
    SetWindowText(w->m_hWnd, value.c_str());
    return 0;
}

// Takes only signals of list 2 that come from the current list partner, once Attach has set ready,
// and not while the control itself is moving the cursor.
int16_t CKvComboControl::Notify(CRtObject* source, int16_t list, void*, int32_t value, int16_t code) {
    CBoundComboWnd* w = windowObject;
    if (list != 2 || !source || source != listPartner || !w || !w->ready || w->state > 0) return 0;
    auto* cursor = dynamic_cast<CSqlCursor*>(source);
    if (!cursor) return 0;
    w->listCursor = cursor;
    switch (code) {
    case KVSIG_RESET_OR_SHOWN:
        // The flag set at opening is used up by the first such signal, which shows the "edit"
        // value; later ones follow the cursor's row.
        if (showValueOnce) {
            showValueOnce = 0;
            ShowColumn(EditColumn());
        } else {
            w->FollowRow(value);
        }
        break;
    case KVSIG_OPENED:
        DefineCombo();
        // The row's value may have come before the list it is looked up in
        // (the form's cursor opened first): the list's first row shown must
        // not replace it.
        showValueOnce = Bound(EditColumn()) && StreamOf(EditColumn()) != listPartner ? 1 : 0;
        break;
    default:
        break;
    }
    return 0;
}

// Runs each time the list cursor opens and needs "Code" or "List" bound. It sorts the list if
// asked to, then sends the combo its new definition.
void CKvComboControl::DefineCombo() {
    CBoundComboWnd* w = windowObject;
    auto* cursor = dynamic_cast<CSqlCursor*>(listPartner);
    if (!w || !cursor || (!Bound(CodeColumn()) && !Bound(ListColumn()))) return;
    const bool codeFirst = showCodeColumn && Bound(CodeColumn());
    // Column 1 is "Code" and column 2 is "List". With "Code" hidden the list starts at 2 if "List"
    // is bound, and otherwise falls back to 1.
    firstListColumn = codeFirst ? 1 : Bound(ListColumn()) ? 2 : 1;
    if ((w->sort || w->autoExpand) && !sorting) {
        CColumn* first = w->ListSource(1);
        auto* r = dynamic_cast<CResultColumn*>(first);
        // Sorts only by a column of this cursor, and a result column that already has a sort word
        // is left alone. For column number 2 the argument becomes "[],[2,100i]".
        if (first && first->columnOwner == cursor && (!r || r->sortWord == 0)) {
            // Sorting reopens the cursor, which signals again: once is enough.
            sorting = 1;
            std::string sort = "[],[" + std::to_string(first->columnNumber) + ",100i]";
            int32_t result = 0;
            cursor->Act(KVACT_FILTER_SORT, sort.c_str(), &result, 0, 0);
            sorting = 0;
        }
    }
    if (!w->m_hWnd) return;
    // The "edit" column is not part of the list. With all three ports bound and two further
    // columns, size 5 gives 4, or 3 when the code column is hidden.
    int16_t count = static_cast<int16_t>(columns.size()) - 1;
    if (!showCodeColumn) --count;
    if (CodeColumn() && !Bound(CodeColumn())) --count;
    if (ListColumn() && !Bound(ListColumn())) --count;
    KVCOMBODEF def{};
    // Fetched first so that fields not assigned below go back to the combo with the values they
    // had.
    SendMessage(w->m_hWnd, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&def));
    def.style = w->style | (w->dropStyle == 1 ? KVCS_DROPDOWN : KVCS_DROPDOWNLIST);
    // rowHeaders 0 asks for numbered rows and 2 for no row headers; 1 adds neither style.
    if (w->rowHeaders == 0) def.style |= kStyleRowNumbers;
    if (w->rowHeaders == 2) def.style |= kStyleNoRowHeaders;
    def.columnCount = count;
    def.visibleColumns = count;
    def.visibleRows = w->displayRows;
    def.itemHeight = w->rowHeight;
    def.callback = w->m_callback;
    def.userData = w;
    SendMessage(w->m_hWnd, KVCOMBOMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
}
