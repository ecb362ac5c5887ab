// The in-cell combo: opened with a definition the host fills for the cell,
// passing the combo's requests on to the grid's host, and ending with the
// combo's text as the cell's new value.
#include "grid_cellcombo.h"

#include "grid_window.h"
#include "kv/combo.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// What every opening offers the host; the kind chooses the style.
KVCOMBODEF OfferedDefinition(int16_t kind) {
    KVCOMBODEF d = KvComboDefInitial();
    d.style = kind == kGridCellComboList ? 0x00000601 : 0x00000602;
    return d;
}

// Relies on the key codes being consecutive: 0x21 to 0x28 covers Page Up, Page Down, End, Home and
// the four arrows.
bool IsNavigationKey(uint16_t key) { return key >= VK_PRIOR && key <= VK_DOWN; }

}  // namespace

bool CCellCombo::Create(DWORD style, const RECT& rc, CGridWindow* grid, UINT id, HINSTANCE instance) {
    if (!grid) return false;
    // Set before the window is made, because the combo's handlers reach the grid through m_grid
    // without testing it.
    m_grid = grid;
    m_open = 0;
    style |= WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    HWND hwnd = ::CreateWindow(kComboClassName, "", style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                               grid->m_hWnd, static_cast<HMENU>(id), instance, nullptr);
    if (!hwnd) return false;
    // The combo window's own object holds the class library's entry for the
    // window; the wrapper keeps only the handle.
    m_hWnd = hwnd;
    m_attached = 1;
    return true;
}

// Lets the host fill in the definition, applies it to the combo window, then sets the cell's text
// and the focus. A negative answer from the host or a refused definition returns false before the
// text or the focus is touched.
bool CCellCombo::BeginEdit(const KVGRIDCELL& cell) {
    CGridWindow& g = *m_grid;
    KVCOMBODEF def = OfferedDefinition(cell.cellKind);
    KVGRIDCELL copy = cell;
    g.m_info.row1 = g.m_info.row2 = g.m_current.row;
    g.m_info.col1 = g.m_info.col2 = g.m_current.col;
    // Both values point at locals, so the host may use them only while NotifyHost runs.
    g.m_info.value = reinterpret_cast<intptr_t>(&def);
    g.m_info.value2 = reinterpret_cast<intptr_t>(&copy);
    if (g.NotifyHost(KVGN_GETCELLCOMBO, -1, -1) < 0) return false;
    // For the combo this flag means that the user has changed something. It stays 0 until
    // StartChange, and EndEdit has nothing to hand over while it is 0.
    g.m_editorShown = 0;
    // While m_open is 0, list row and cell requests are answered with 0 and selections are
    // ignored, so applying the definition cannot start a change.
    m_open = 0;
    // Written after the host has seen the record, so whatever the host left in these two fields is
    // replaced and the requests come to this object.
    def.callback = m_callback;
    def.userData = static_cast<KVCOMBO*>(this);
    if (!::SendMessage(m_hWnd, KVCOMBOMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def))) return false;
    const char* text = cell.text ? cell.text : "";
    ::SetWindowText(m_hWnd, text);
    // Kept so that Escape can put the text back after a change.
    m_savedText = text;
    m_open = 1;
    ::SetFocus(m_hWnd);
    return true;
}

// Offers the combo's text to the host as the current cell's new value. Returns true without asking
// when there is no current cell or nothing was changed.
bool CCellCombo::EndEdit() {
    CGridWindow& g = *m_grid;
    if (g.m_current.row == kGridNoCell || g.m_current.col == kGridNoCell || !g.m_editorShown) return true;
    char text[256] = {};
    ::GetWindowText(m_hWnd, text, sizeof text);
    KVGRIDCELL copy = g.m_current;
    copy.text = text;
    // Here the first pair holds the edited cell and the second pair the first visible cell, unlike
    // Forward, where both pairs name the current cell.
    g.m_info.row1 = copy.row;
    g.m_info.col1 = copy.col;
    g.m_info.row2 = g.m_def.visible.firstRow;
    g.m_info.col2 = g.m_def.visible.firstCol;
    g.m_info.value = reinterpret_cast<intptr_t>(&copy);
    g.m_info.value2 = static_cast<int32_t>(::SendMessage(m_hWnd, KVCOMBOMSG_GETSELECTION, 0, 0));
    // On refusal the combo keeps its text and the change flag, takes the focus back and is
    // scrolled into view, so the user can correct the value.
    if (g.NotifyHost(KVGN_ENDEDIT, g.m_def.visible.firstRow, g.m_def.visible.firstCol) < 0) {
        ::SetFocus(m_hWnd);
        g.EnsureVisible(g.m_current.row, g.m_current.col);
        ::UpdateWindow(g.m_hWnd);
        return false;
    }
    g.m_rowDirty = 1;
    return true;
}

// Ends the edit and moves the combo out of the way instead of destroying it, ready for the next
// BeginEdit. If the host refuses the value, it returns early with the combo still in place.
void CCellCombo::Hide() {
    CGridWindow& g = *m_grid;
    auto park = [&] {
        ::SetWindowPos(m_hWnd, 0, kParkedPos, kParkedPos, kParkedSize, kParkedSize,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    };
    if (g.m_current.row == kGridNoCell || g.m_current.col == kGridNoCell) {
        m_open = 0;
        park();
        ::SetFocus(g.m_hWnd);
        return;
    }
    if (g.m_editorShown) {
        if (!EndEdit()) return;
        g.m_editorShown = 0;
    }
    m_open = 0;
    g.m_editorShown = 0;
    // The rectangle must be read before parking, since afterwards it would give the parked
    // position. Parking uses SWP_NOREDRAW, so the uncovered part of the grid has to be invalidated
    // by hand.
    RECT rc{};
    ::GetWindowRect(m_hWnd, &rc);
    POINT tl{rc.left, rc.top}, br{rc.right, rc.bottom};
    ::ScreenToClient(g.m_hWnd, &tl);
    ::ScreenToClient(g.m_hWnd, &br);
    park();
    const RECT covered{tl.x, tl.y, br.x, br.y};
    ::InvalidateRect(g.m_hWnd, &covered, FALSE);
    HWND focus = ::GetFocus();
    // The focus returns to the grid only if the combo or one of its children holds it; otherwise
    // closing the combo would pull it away from another window.
    if (focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus))) ::SetFocus(g.m_hWnd);
    g.m_activeEditor = g.m_editors[0];
}

int16_t CCellCombo::Forward(uint16_t code, intptr_t value, intptr_t value2) {
    CGridWindow& g = *m_grid;
    g.m_info.row1 = g.m_info.row2 = g.m_current.row;
    g.m_info.col1 = g.m_info.col2 = g.m_current.col;
    g.m_info.value = value;
    g.m_info.value2 = value2;
    return g.NotifyHost(code, -1, -1);
}

// Runs its steps on the first change of an edit and returns at once on later ones. On the new row
// it adds the pending row, elsewhere it repaints the row marker.
void CCellCombo::StartChange() {
    CGridWindow& g = *m_grid;
    if (g.m_editorShown) return;
    g.m_editorShown = 1;
    if (g.IsNewRow(g.m_current.row))
        g.AddPendingRow();
    else
        g.RepaintRowMarker();
}

int16_t CCellCombo::OnGetListColumn(KVGRIDCOLUMN* col) {
    int16_t r = Forward(KVGN_COMBOGETLISTCOLUMN, reinterpret_cast<intptr_t>(col), 0);
    // List cells are always plain text.
    if (r >= 0 && col && col->cellKind != 0) col->cellKind = 0;
    return r;
}

int16_t CCellCombo::OnGetListRow(KVGRIDROW* row) {
    if (!m_open) return 0;
    return Forward(KVGN_COMBOGETLISTROW, reinterpret_cast<intptr_t>(row), 0);
}

int16_t CCellCombo::OnGetListCell(KVGRIDCELL* cell) {
    if (!m_open) return 0;
    return Forward(KVGN_COMBOGETLISTCELL, reinterpret_cast<intptr_t>(cell), 0);
}

int16_t CCellCombo::OnDropDown(void* p) {
    // The second value tells the host whether the cell has already been changed in this edit.
    return Forward(KVGN_COMBODROPDOWN, reinterpret_cast<intptr_t>(p), m_grid->m_editorShown);
}

void CCellCombo::OnSelect(int32_t first, int32_t last) {
    if (!m_open) return;
    // Marks the change before the host hears of the selection, so an EndEdit called from the
    // host's handler would already hand the value over.
    StartChange();
    Forward(KVGN_COMBOSELECT, first, last);
}

void CCellCombo::OnEditChange() {
    StartChange();
    Forward(KVGN_COMBOEDITCHANGE, 0, 0);
}

// Divides the keys between grid, combo and host. Plain navigation keys, Tab and Delete go to the
// grid and return -1; Escape, and navigation keys with Shift or Ctrl, return 0; the rest is
// forwarded to the host.
int16_t CCellCombo::OnComboKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) {
    CGridWindow& g = *m_grid;
    if (!g.IsCellVisible(g.m_current.row, g.m_current.col)) {
        g.EnsureVisible(g.m_current.row, g.m_current.col);
        ::UpdateWindow(g.m_hWnd);
    }
    // Rebuilds the message's LPARAM with the repeat count in the low word: repeat 1 and flags
    // 0x0150 give 0x01500001.
    const LPARAM keyData = static_cast<LPARAM>(MAKELONG(repeat, flags));
    if (key == VK_ESCAPE) return 0;
    if (IsNavigationKey(key)) {
        if (::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0) return 0;
        g.OnKeyDownGrid(key, repeat, keyData);
        return -1;
    }
    if (key == VK_TAB || key == VK_DELETE) {
        g.OnKeyDownGrid(key, repeat, keyData);
        return -1;
    }
    return Forward(KVGN_COMBOKEYDOWN, key, static_cast<intptr_t>(static_cast<DWORD>(keyData)));
}

int16_t CCellCombo::OnComboKeyUp(uint16_t key, uint16_t repeat, uint16_t flags) {
    // These are the keys whose key-down is not forwarded either, so the host gets no key-up
    // without its key-down.
    if (key == VK_TAB || key == VK_ESCAPE || IsNavigationKey(key) || key == VK_DELETE) return 0;
    // The step through DWORD prevents sign extension where intptr_t is wider. Key-up flags have
    // the top bit set, so 0xC00F with repeat 1 must stay 0xC00F0001.
    return Forward(KVGN_COMBOKEYUP, key, static_cast<intptr_t>(static_cast<DWORD>(MAKELONG(repeat, flags))));
}

int16_t CCellCombo::OnComboChar(uint16_t ch, uint16_t repeat, uint16_t flags) {
    if (ch == '\t' || ch == '\r') return 0;
    if (ch == 0x1B) return RestoreOnEscape();
    return Forward(KVGN_COMBOCHAR, ch, static_cast<intptr_t>(static_cast<DWORD>(MAKELONG(repeat, flags))));
}

// After a change it restores the text saved by BeginEdit. With nothing changed, it passes Escape
// to the grid and reads the cell's text afresh from the host.
int16_t CCellCombo::RestoreOnEscape() {
    CGridWindow& g = *m_grid;
    KVGRIDCELL cell = g.m_current;
    if (!g.m_editorShown) {
        g.OnCharGrid(0x1B, 0);
        // A position of -1 makes GetCellInfo work it out anew. The last argument is false, so the
        // combo gets the unformatted text.
        cell.left = cell.top = cell.right = cell.bottom = -1;
        if (!g.GetCellInfo(&cell, true, false)) return 0;
        m_savedText = cell.text ? cell.text : "";
    } else {
        g.m_editorShown = 0;
        // With no accepted change in the row, the undone edit was its only one, so a pending new
        // row is withdrawn or the row marker is repainted.
        if (!g.m_rowDirty) {
            if (g.m_newRowPending && g.IsPendingNewRow(g.m_current.row))
                g.CancelPendingRow();
            else
                g.RepaintRowMarker();
        }
    }
    ::SetWindowText(m_hWnd, m_savedText.c_str());
    ::SendMessage(m_hWnd, KVCOMBOMSG_SELECTROW, 0, -1);
    KVCOMBODEF fresh = KvComboDefInitial();
    KVGRIDCELL copy = cell;
    g.m_info.row1 = g.m_info.row2 = cell.row;
    g.m_info.col1 = g.m_info.col2 = cell.col;
    g.m_info.value = reinterpret_cast<intptr_t>(&fresh);
    g.m_info.value2 = reinterpret_cast<intptr_t>(&copy);
    g.NotifyHost(KVGN_GETCELLCOMBO, -1, -1);
    return 0;
}

void CCellCombo::OnComboSetFocus(CWnd* other) {
    HWND from = other ? other->m_hWnd : 0;
    // Moves between the grid and its combo stay inside the control, so the grid is told of a new
    // focus only when it comes from elsewhere.
    if (from != m_grid->m_hWnd && from != m_hWnd) m_grid->OnSetFocusGrid(from);
}

void CCellCombo::OnComboKillFocus(CWnd* other) {
    HWND to = other ? other->m_hWnd : 0;
    if (to != m_grid->m_hWnd) m_grid->OnKillFocusGrid(to);
}

}  // namespace kvgrid
