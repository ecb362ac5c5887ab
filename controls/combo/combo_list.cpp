// The drop-down list: opening it on the host's current row, closing it, the
// mouse hook that closes it on a click elsewhere, and a chosen row becoming
// the combo text.
#include "combo_window.h"
#include "kv/export.h"
#include "win/user.h"

// Opens and closes the list and turns a row picked in it into combo text. ShowDropDown(true) asks
// the host for a starting row, selects it, places the list and hooks the mouse; a left button
// press then comes through MOUSEHOOKPROC to OnHookClick, which closes the list if the press fell
// elsewhere. A changed row reaches TakeRow through OnSelChanged, while OnGridLButtonUp covers a
// click that changed nothing. m_selectionPending keeps these two routes from taking the same row
// twice.
KV_EXPORT LRESULT MOUSEHOOKPROC(int code, WPARAM wParam, LPARAM lParam);

namespace kvcombo {

// A hook procedure gets no object pointer, so MOUSEHOOKPROC finds its list here; null means no
// list is hooked.
CComboDropList*& HookOwner() {
    static CComboDropList* owner = nullptr;
    return owner;
}

void CComboDropList::ShowDropDown(bool show) {
    CComboWnd* c = m_combo;
    if (!show) {
        RemoveMouseHook();
        if (m_hWnd) ShowWindow(SW_HIDE);
        return;
    }
    if (!c || c->m_state == 0 || !m_hWnd) return;
    KVGRIDROW first{};
    first.row = 1;
    c->m_info.row1 = 1;
    c->m_info.value = reinterpret_cast<intptr_t>(&first);
    if (c->NotifyHost(KVCN_GETLISTROW) < 0) return;
    int32_t row = c->GetSelection();
    // The host gets a pointer to row and may replace the current selection with the row it wants
    // shown.
    c->m_info.value = reinterpret_cast<intptr_t>(&row);
    if (row < 0) c->m_selectionPending = 1;
    if (c->NotifyHost(KVCN_DROPDOWN) >= 0) {
        const uint16_t state = c->m_state;
        // State 2 makes OnSelChanged ignore the selection set here, so opening the list does not
        // rewrite the combo text.
        c->m_state = 2;
        if (c->SelectRow(row)) c->m_selectionPending = 0;
        c->m_state = state;
    }
    c->m_info.value = 0;
    c->PlaceDropDown();
    InstallMouseHook();
    ShowWindow(SW_SHOWNA);
}

bool CComboDropList::InstallMouseHook() {
    if (HookOwner() || m_hook) return false;
    HHOOK hook = SetWindowsHookEx(WH_MOUSE, &MOUSEHOOKPROC, LibraryInstance(), 0);
    if (!hook) return false;
    m_hook = hook;
    HookOwner() = this;
    return true;
}

void CComboDropList::RemoveMouseHook() {
    if (HookOwner() != this || !m_hook) return;
    UnhookWindowsHookEx(m_hook);
    m_hook = 0;
    HookOwner() = nullptr;
}

bool CComboDropList::OnHookClick(HWND target) {
    CComboWnd* c = m_combo;
    if (target == m_hWnd || ::IsChild(m_hWnd, target) || (c && target == c->m_edit.m_hWnd)) return true;
    ShowDropDown(false);
    // False makes the hook swallow the press on the button. Otherwise OnButtonClicked would find
    // the list already hidden and open it again.
    return !(c && target == c->m_button.m_hWnd);
}

void CComboDropList::OnGridDestroy() {
    RemoveMouseHook();
    KVGRID::OnGridDestroy();
}

int16_t CComboDropList::OnGetCell(KVGRIDINFO* info, KVGRIDCELL*) {
    if (!m_combo) return -1;
    m_combo->m_info = *info;
    return m_combo->NotifyHost(KVCN_GETLISTCELL);
}

int16_t CComboDropList::OnGetRow(KVGRIDINFO* info, KVGRIDROW*) {
    if (!m_combo) return -1;
    m_combo->m_info = *info;
    return m_combo->NotifyHost(KVCN_GETLISTROW);
}

void CComboDropList::OnSelChanged(KVGRIDINFO* info) {
    if (m_combo && m_combo->m_state != 2) m_combo->TakeRow(*info);
}

void CComboDropList::OnGridLButtonUp(uint16_t, POINT) {
    CComboWnd* c = m_combo;
    ShowDropDown(false);
    // Still pending means OnSelChanged took no row, as when the list opened without a selection
    // and the clicked row was already current.
    if (!c || c->m_selectionPending != 1) return;
    int32_t row = c->GetSelection();
    if (row == -1) return;
    KVGRIDINFO chosen{};
    chosen.row1 = chosen.row2 = row;
    c->TakeRow(chosen);
}

void CComboWnd::TakeRow(const KVGRIDINFO& gridInfo) {
    m_selectionPending = 0;
    KVGRIDCELL cell{};
    cell.row = gridInfo.row1;
    cell.col = m_def.displayColumn;
    m_info.row1 = gridInfo.row1;
    m_info.col1 = m_def.displayColumn;
    m_info.value = reinterpret_cast<intptr_t>(&cell);
    NotifyHost(KVCN_GETLISTCELL);
    m_info.value = 0;
    SetWindowText(cell.text ? cell.text : "");
    // The cell request above reused m_info, so the grid's record is put in before the host hears
    // of the choice; by then the window already holds the new text.
    m_info = gridInfo;
    NotifyHost(KVCN_SELECT);
}

void CComboWnd::OnButtonClicked() {
    if (m_state == 0) return;
    HWND focus = ::GetFocus();
    if (m_def.style & KVCS_DROPDOWNLIST) {
        if (focus != m_hWnd) ::SetFocus(m_hWnd);
    } else if (m_def.style & KVCS_DROPDOWN) {
        if (focus != m_edit.m_hWnd) ::SetFocus(m_edit.m_hWnd);
    } else {
        return;
    }
    m_list.ShowDropDown(!m_list.IsWindowVisible());
}

void CComboWnd::CloseDropDown() { m_list.ShowDropDown(false); }

}  // namespace kvcombo

LRESULT MOUSEHOOKPROC(int code, WPARAM wParam, LPARAM lParam) {
    kvcombo::CComboDropList* owner = kvcombo::HookOwner();
    if (!owner) return 0;
    // Passed on first, because OnHookClick may remove the hook and clear m_hook.
    LRESULT result = CallNextHookEx(owner->m_hook, code, wParam, lParam);
    if (code < 0 || (wParam != WM_LBUTTONDOWN && wParam != WM_NCLBUTTONDOWN)) return result;
    const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    return owner->OnHookClick(mouse ? mouse->hwnd : 0) ? result : 1;
}
