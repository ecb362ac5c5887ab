// The KVGRID and KVCOMBO wrappers: the use count that keeps the grid library
// loaded while a wrapper lives, and the callbacks that turn each notification
// code into one handler call.
#include "kvwrap/wrappers.h"

#include "win/kernel.h"
#include "win/user.h"

namespace kvwrap {

// The module record is built on the first call, so a wrapper constructed during static
// initialisation in another source still finds it ready. Both wrapper classes share this one
// record.
WrapperModule& Module() {
    static WrapperModule module;
    return module;
}

// This assigns the count and loads nothing. With the count at 1, the first wrapper raises it to 2
// and its end brings it back to 1, so AddGridUse does not load the library and ReleaseGridUse does
// not free it. Call it before any wrapper exists, because the assignment would overwrite the uses
// already counted.
void PresetGridUseCount() { Module().gridUseCount = 1; }
void SetPrsVariant(bool on) { Module().prsVariant = on; }

namespace {

// Below this a Win16 load result is an error number, not a handle.
constexpr HINSTANCE kLoadFailureLimit = 32;

// The library is loaded only when the count leaves 0. The count rises even if the load fails,
// which keeps each constructor paired with one release; a later wrapper does not retry while the
// count is above 0.
void AddGridUse() {
    WrapperModule& m = Module();
    if (m.gridUseCount == 0) {
        HINSTANCE h = LoadLibrary(kGridLibraryName);
        // The comparison is strict: a result of 32 is stored as 0, and 33 is the first value kept
        // as a handle.
        m.gridLibrary = h > kLoadFailureLimit ? h : 0;
    }
    ++m.gridUseCount;
}

// The last release frees the library only if AddGridUse stored a handle, so a failed load or a
// preset count leads to no FreeLibrary call.
void ReleaseGridUse() {
    WrapperModule& m = Module();
    if (m.gridUseCount > 0) --m.gridUseCount;
    if (m.gridUseCount == 0 && m.gridLibrary) {
        // The field is cleared before the call, so code that runs during the unload finds no
        // handle to free a second time.
        HINSTANCE h = m.gridLibrary;
        m.gridLibrary = 0;
        FreeLibrary(h);
    }
}

// The window still attached to a wrapper goes with it.
void DestroyAttached(CWnd* wnd) {
    // The handle may be stale if the window went first, hence the IsWindow test. Detach follows in
    // either case, so the wrapper ends without a handle.
    if (wnd->m_hWnd && ::IsWindow(wnd->m_hWnd)) ::DestroyWindow(wnd->m_hWnd);
    wnd->Detach();
}

CWnd* WindowObjectOf(intptr_t value2) {
    HWND h = static_cast<HWND>(value2);
    return value2 == 0 ? nullptr : CWnd::FromHandle(h);
}

// Low and High unpack two 16-bit words from one value: 0x00150001 gives 1 and 21.
uint16_t Low(intptr_t v) { return static_cast<uint16_t>(static_cast<uintptr_t>(v) & 0xFFFF); }
uint16_t High(intptr_t v) { return static_cast<uint16_t>((static_cast<uintptr_t>(v) >> 16) & 0xFFFF); }

// The record carries x in col1 and y in row1. The cast to 16 signed bits keeps positions left of
// or above the origin negative: 0xFFFF becomes -1.
POINT MousePoint(const KVGRIDINFO* info) {
    return POINT{static_cast<int16_t>(info->col1 & 0xFFFF), static_cast<int16_t>(info->row1 & 0xFFFF)};
}

constexpr int16_t kRefused = -1;

}  // namespace
}  // namespace kvwrap

using kvwrap::High;
using kvwrap::Low;

// ---------------------------------------------------------------- KVGRID
KVGRID::KVGRID() : m_callback(&KVGRID::KVGRIDCALLBACK) { kvwrap::AddGridUse(); }

// The window must go before the use is released, since dropping the last use unloads the library.
KVGRID::~KVGRID() {
    // This tells a Dispatch still on the stack, whose destroy handler deleted the wrapper, that
    // its object is gone.
    if (m_deletedFlag) *m_deletedFlag = true;
    kvwrap::DestroyAttached(this);
    kvwrap::ReleaseGridUse();
}

void KVGRID::SetDefinition(KVGRIDDEF* def) {
    ::SendMessage(m_hWnd, KVGRIDMSG_SET, KVGRIDSET_DEFINITION, reinterpret_cast<LPARAM>(def));
}

// Clearing m_attached keeps Dispatch from detaching again after this handler returns.
void KVGRID::OnGridDestroy() {
    if (m_attached) Detach();
    m_attached = 0;
}

// The user data must be the KVGRID pointer itself, converted to void*; a pointer to another base
// or derived type may have a different address and would be cast back wrongly.
int16_t KVGRID::KVGRIDCALLBACK(HWND, void* userData, uint16_t code, int32_t row, int32_t col, KVGRIDINFO* info) {
    if (!userData) return 0;
    return static_cast<KVGRID*>(userData)->Dispatch(code, row, col, info);
}

// What value and value2 hold depends on the code: a pointer, packed words or a plain number.
// Handlers without a result answer 0 here, apart from the combo character case.
int16_t KVGRID::Dispatch(uint16_t code, int32_t row, int32_t col, KVGRIDINFO* info) {
    const bool prs = kvwrap::Module().prsVariant;
    // Every code but the destroy notification comes with the grid's record.
    if (!info && code != KVGN_DESTROY) return 0;
    switch (code) {
    case KVGN_GETCELL:
        return OnGetCell(info, reinterpret_cast<KVGRIDCELL*>(info->value));
    case KVGN_ENTERNEWROW:
        return OnEnterNewRow(info, reinterpret_cast<KVGRIDCELL*>(info->value));
    case KVGN_GETROW:
        return OnGetRow(info, reinterpret_cast<KVGRIDROW*>(info->value));
    case KVGN_BEGINEDIT:
        return OnBeginEdit(row, col);
    case KVGN_ENDEDIT:
        return OnEndEdit(reinterpret_cast<KVGRIDCELL*>(info->value));
    case KVGN_CANCELROW:
        OnCancelRowEdit(row);
        return 0;
    case KVGN_COMMITNEWROW:
        return OnStoreNewRow(row);
    case KVGN_CELLCHANGING:
        return OnCellChanging(info);
    case KVGN_CELLCHANGED:
        OnCellChanged(info);
        return 0;
    case KVGN_ROWCHANGING:
        return OnRowChanging(info);
    case KVGN_SELCHANGED:
        OnSelChanged(info);
        return 0;
    case KVGN_KEYPASTEND:
        return OnKeyPastEnd();
    case KVGN_KEYPASTSTART:
        return OnKeyPastStart();
    case KVGN_SCROLLED:
        OnScrolled(info, row, col);
        return 0;
    case KVGN_LAYOUTCHANGED:
        OnLayoutChanged(info);
        return 0;
    case KVGN_SELECTED:
        OnSelected(info);
        return 0;
    case KVGN_RANGEREMOVED:
        OnRangeRemoved(info);
        return 0;
    case KVGN_SELCLEARED:
        OnSelectionCleared();
        return 0;
    case KVGN_MOVING:
    case KVGN_MOVED: {
        // One block of columns (col1 set) or of rows; a move onto the block's
        // own place is no move.
        const int32_t target = static_cast<int32_t>(info->value2);
        const bool columns = info->col1 != 0;
        const int32_t first = columns ? info->col1 : info->row1;
        const int32_t last = columns ? info->col2 : info->row2;
        // For columns 3 to 5, target 6 is refused because the block already ends just before it,
        // while target 8 is passed on as (8, 3, 5). Index 0 and a block that names both columns
        // and rows are refused too.
        if ((columns && info->row1 != 0) || last < first || first < 1 || target == last + 1) return kvwrap::kRefused;
        // KVGN_MOVING returns the handler's answer; KVGN_MOVED only reports.
        if (code == KVGN_MOVING)
            return columns ? OnColumnsMoving(target, first, last) : OnRowsMoving(target, first, last);
        if (columns)
            OnColumnsMoved(target, first, last);
        else
            OnRowsMoved(target, first, last);
        return 0;
    }
    // Exactly one column or one row may be named. With col1 and col2 at 4, row1 at 0 and value2 at
    // 80, the call is OnColumnResized(4, 80).
    case KVGN_RESIZED: {
        const uint16_t size = Low(info->value2);
        if (info->col1 != 0) {
            if (info->row1 != 0 || info->col2 != info->col1) return kvwrap::kRefused;
            OnColumnResized(info->col1, size);
            return 0;
        }
        if (info->row1 == 0 || info->row2 != info->row1) return kvwrap::kRefused;
        OnRowResized(info->row1, size);
        return 0;
    }
    case KVGN_KEYDOWN:
        return OnGridKeyDown(Low(info->value), Low(info->value2), High(info->value2));
    case KVGN_KEYUP:
        return OnGridKeyUp(Low(info->value), Low(info->value2), High(info->value2));
    case KVGN_CHAR:
        return OnGridChar(Low(info->value), Low(info->value2), High(info->value2));
    case KVGN_LBUTTONUP:
        OnGridLButtonUp(Low(info->value2), kvwrap::MousePoint(info));
        return 0;
    case KVGN_LBUTTONDBLCLK:
        OnGridLButtonDblClk(Low(info->value2), kvwrap::MousePoint(info));
        return 0;
    case KVGN_RBUTTONDOWN:
        OnGridRButtonDown(Low(info->value2), kvwrap::MousePoint(info));
        return 0;
    case KVGN_RBUTTONUP:
        OnGridRButtonUp(Low(info->value2), kvwrap::MousePoint(info));
        return 0;
    case KVGN_RBUTTONDBLCLK:
        OnGridRButtonDblClk(Low(info->value2), kvwrap::MousePoint(info));
        return 0;
    case KVGN_SETFOCUS:
        OnGridSetFocus(kvwrap::WindowObjectOf(info->value2));
        return 0;
    case KVGN_KILLFOCUS:
        OnGridKillFocus(kvwrap::WindowObjectOf(info->value2));
        return 0;
    case KVGN_MOUSEMOVE:
        if (!prs) OnGridMouseMove();
        return 0;
    // The handler may delete this wrapper. The flag therefore lives on the stack, where the
    // destructor can set it and this code can read it afterwards without touching the object.
    case KVGN_DESTROY: {
        bool deleted = false;
        m_deletedFlag = &deleted;
        OnGridDestroy();
        if (deleted) return 0;
        // The pointer must not outlive the local variable it refers to, or a later destructor
        // would write to a dead stack slot.
        m_deletedFlag = nullptr;
        // This covers a handler that left the wrapper attached.
        if (m_attached) Detach();
        m_attached = 0;
        return 0;
    }
    case KVGN_COMMAND:
        OnGridCommand(reinterpret_cast<void*>(info->value));
        return 0;
    case KVGN_GETCELLCOMBO:
        // The cell comes from value2 and the combo definition from value, the reverse of the
        // argument order.
        return OnGetCellCombo(reinterpret_cast<KVGRIDCELL*>(info->value2), reinterpret_cast<KVCOMBODEF*>(info->value));
    case KVGN_COMBOGETLISTCOLUMN:
        return OnCellComboGetListColumn(reinterpret_cast<void*>(info->value));
    case KVGN_COMBOGETLISTROW:
        return OnCellComboGetListRow(reinterpret_cast<void*>(info->value));
    case KVGN_COMBOGETLISTCELL:
        return OnCellComboGetListCell(reinterpret_cast<void*>(info->value));
    case KVGN_COMBODROPDOWN:
        return OnCellComboDropDown(reinterpret_cast<void*>(info->value));
    case KVGN_COMBOSELECT:
        OnCellComboSelect(info->value, info->value2);
        return 0;
    case KVGN_COMBOEDITCHANGE:
        OnCellComboEditChange();
        return 0;
    case KVGN_COMBOKEYDOWN:
        OnCellComboKeyDown(Low(info->value), Low(info->value2), High(info->value2));
        return 0;
    case KVGN_COMBOKEYUP:
        OnCellComboKeyUp(Low(info->value), Low(info->value2), High(info->value2));
        return 0;
    case KVGN_COMBOCHAR:
        OnCellComboChar(Low(info->value), Low(info->value2), High(info->value2));
        // The handler gives no result, so the answer is fixed by the variant: 0 when it is on, 1
        // otherwise.
        return prs ? 0 : 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- KVCOMBO
KVCOMBO::KVCOMBO() : m_callback(&KVCOMBO::KVCOMBOCALLBACK) { kvwrap::AddGridUse(); }

// Combos count in the same total as grids, so the library stays loaded until the last wrapper of
// either kind ends. The order of steps matters as in the grid's destructor.
KVCOMBO::~KVCOMBO() {
    if (m_deletedFlag) *m_deletedFlag = true;
    kvwrap::DestroyAttached(this);
    kvwrap::ReleaseGridUse();
}

void KVCOMBO::OnComboDestroy() {
    if (m_attached) Detach();
    m_attached = 0;
}

// This default answers -1 and sets the record's row to 0; a null record is accepted.
int16_t KVCOMBO::OnGetListRow(KVGRIDROW* row) {
    if (row) row->row = 0;
    return -1;
}

int16_t KVCOMBO::KVCOMBOCALLBACK(HWND, void* userData, uint16_t code, KVGRIDINFO* info) {
    if (!userData) return 0;
    return static_cast<KVCOMBO*>(userData)->Dispatch(code, info);
}

// Unlike the grid's callback, this one gets no separate row and column, so handlers draw on the
// record alone. A null record is let through only for KVCN_DESTROY, which does not read it.
int16_t KVCOMBO::Dispatch(uint16_t code, KVGRIDINFO* info) {
    const bool prs = kvwrap::Module().prsVariant;
    if (!info && code != KVCN_DESTROY) return 0;
    switch (code) {
    case KVCN_GETLISTCOLUMN:
        return OnGetListColumn(reinterpret_cast<KVGRIDCOLUMN*>(info->value));
    case KVCN_GETLISTROW:
        return OnGetListRow(reinterpret_cast<KVGRIDROW*>(info->value));
    case KVCN_GETLISTCELL:
        return OnGetListCell(reinterpret_cast<KVGRIDCELL*>(info->value));
    case KVCN_DROPDOWN:
        return OnDropDown(reinterpret_cast<void*>(info->value));
    case KVCN_SELECT:
        // The selection comes from row1 and row2, whereas the grid's own combo notification passes
        // value and value2.
        OnSelect(info->row1, info->row2);
        return 0;
    case KVCN_EDITCHANGE:
        OnEditChange();
        return 0;
    case KVCN_KEYDOWN:
        return OnComboKeyDown(Low(info->value), Low(info->value2), High(info->value2));
    case KVCN_KEYUP:
        return OnComboKeyUp(Low(info->value), Low(info->value2), High(info->value2));
    case KVCN_CHAR:
        return OnComboChar(Low(info->value), Low(info->value2), High(info->value2));
    case KVCN_SETFOCUS:
        OnComboSetFocus(kvwrap::WindowObjectOf(info->value2));
        return 0;
    case KVCN_KILLFOCUS:
        OnComboKillFocus(kvwrap::WindowObjectOf(info->value2));
        return 0;
    case KVCN_MOUSEMOVE:
        if (!prs) OnComboMouseMove();
        return 0;
    case KVCN_DESTROY: {
        bool deleted = false;
        m_deletedFlag = &deleted;
        OnComboDestroy();
        // Once the flag is set, no member may be touched, not even to reset m_deletedFlag.
        if (deleted) return 0;
        m_deletedFlag = nullptr;
        if (m_attached) Detach();
        m_attached = 0;
        return 0;
    }
    default:
        return 0;
    }
}
