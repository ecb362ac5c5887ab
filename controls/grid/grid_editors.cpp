// Editing the current cell: choosing and opening its editor, handing the
// edited value back to the host (who may refuse it), the empty new row while
// it is typed into, and the keys and faces of the in-cell edits and buttons.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "grid_cellcombo.h"
#include "grid_editors.h"
#include "grid_window.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// Runs an edit of the current cell from opening key to accepted value. BeginEdit picks an editor
// window by cell kind, asks the host, sends the window kGridEditorBegin and gives it the focus.
// From then on the focus drives everything: an editor that loses it runs EndEdit, which hands a
// changed value to the host, and a refusal brings the focus back. Editors and grid share
// m_current, m_editorShown, m_rowDirty and the format in m_editFormat and m_format, so the order
// in which these are set and the focus is moved matters throughout.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
// Side of the check box square, and below it the gap before its caption, in the device units
// DrawItem works in.
constexpr int kCheckSize = 12;
constexpr int kCheckGap = 4;
// IsDateTime tests the range from the first to the last of these, so they must stay consecutive.
constexpr int kDateType = 9, kTimeType = 10, kStampType = 11;

// Returns at most 255 characters. For the two-state button the request reaches its own WM_GETTEXT,
// which answers with the half of the caption that fits its state.
std::string WindowText(HWND hwnd) {
    char buf[256] = {};
    ::GetWindowText(hwnd, buf, sizeof buf);
    return buf;
}

// Moves the window away rather than hiding it, and without redrawing, so the caller must repaint
// what it covered.
void Park(HWND hwnd) {
    ::SetWindowPos(hwnd, 0, kParkedPos, kParkedPos, kParkedSize, kParkedSize,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void Fill(HDC hdc, int l, int t, int r, int b, COLORREF c) {
    HBRUSH brush = ::CreateSolidBrush(c);
    RECT rc{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
    ::FillRect(hdc, &rc, brush);
    ::DeleteObject(brush);
}

// The steps that end an edit, alike for the text editors and the cell buttons.

// Hands the editor's changed value of the current cell to the host; false
// when the host refused it, and the editor keeps the focus on its cell.
bool HandChangedValue(CGridWindow& g, HWND editor, std::string value) {
    // The host gets a copy of the current cell whose text is the edited value. Record and text
    // live only as long as this call, so the host must copy what it wants to keep.
    KVGRIDCELL copy = g.m_current;
    copy.text = value.data();
    g.m_info.value = reinterpret_cast<intptr_t>(&copy);
    g.m_info.row1 = g.m_current.row;
    g.m_info.col1 = g.m_current.col;
    g.m_info.row2 = g.m_def.visible.firstRow;
    g.m_info.col2 = g.m_def.visible.firstCol;
    // Tells the host whether the row had accepted changes before this one.
    g.m_info.value2 = g.m_rowDirty;
    if (g.NotifyHost(KVGN_ENDEDIT, g.m_current.row, g.m_current.col) < 0) {
        ::SetFocus(editor);
        // The cell may have been scrolled away while the editor had the focus.
        g.EnsureVisible(g.m_current.row, g.m_current.col);
        ::UpdateWindow(g.m_hWnd);
        return false;
    }
    // Set only after the host accepted, so a refused value leaves the row's state as it was.
    g.m_rowDirty = 1;
    return true;
}

// What an edit that changed nothing leaves for its row: a pending new row
// nobody typed into is dropped, another clean row gets its marker repainted.
struct RowAfterEdit {
    // At most one of the two is set; a row that is already dirty sets neither.
    bool dropPending = false;
    bool repaintMarker = false;
};
RowAfterEdit UnchangedRow(const CGridWindow& g) {
    RowAfterEdit after;
    // The conditional picks which of the two fields receives true.
    if (!g.m_rowDirty) (g.IsPendingNewRow(g.m_current.row) ? after.dropPending : after.repaintMarker) = true;
    return after;
}

// Parks the editor out of sight and repaints the cells it covered.
void HideEditor(CGridWindow& g, HWND editor) {
    // The rectangle has to be read before parking moves the window. It comes in screen coordinates
    // and is turned into the grid's client coordinates for the repaint.
    RECT rc;
    ::GetWindowRect(editor, &rc);
    POINT tl{rc.left, rc.top}, br{rc.right, rc.bottom};
    ::ScreenToClient(g.m_hWnd, &tl);
    ::ScreenToClient(g.m_hWnd, &br);
    Park(editor);
    RECT covered{static_cast<int16_t>(tl.x), static_cast<int16_t>(tl.y), static_cast<int16_t>(br.x),
                 static_cast<int16_t>(br.y)};
    ::InvalidateRect(g.m_hWnd, &covered, FALSE);
}

void FinishRow(CGridWindow& g, const RowAfterEdit& after, HWND next) {
    // Done last in an edit, because dropping the row changes the row count and the scroll sizes.
    if (after.dropPending) g.CancelPendingRow();
    if (after.repaintMarker) g.RepaintRowMarker();
    // The grid itself did not hold the focus, so it gets no kill-focus message of its own when the
    // focus leaves for another window; it is told here.
    if (next != g.m_hWnd) g.OnKillFocusGrid(next);
}

// Keys a text edit gives up to the grid. Left, Right, Home and End are missing because they move
// the caret.
bool IsNavigationKey(UINT key) {
    return key == VK_TAB || key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN;
}

}  // namespace

// ---------------------------------------------------------------- the grid's side
int CGridWindow::SetupCellEdit(const KVGRIDCOLUMN& column) {
    // Types outside 2 to 11 are edited as type 1, the one whose length is limited in an
    // unformatted edit.
    m_editType = (column.dataType >= 2 && column.dataType <= 11) ? column.dataType : 1;
    m_editLength = column.maxLength;
    // A pattern counts only while the grid has formats switched on.
    const bool formatted = column.text2 && *column.text2 && m_def.formatsOn;
    // Starts from an empty format so that nothing of the previously edited cell's pattern remains.
    m_format = GridEditFormat{};
    m_format.dataType = m_editType;
    m_format.length = static_cast<int32_t>(column.maxLength);
    m_format.scale = static_cast<int16_t>(column.format);
    if (formatted) {
        // A non-empty m_editFormat is what makes CCellFormatEdit treat its text as masked; the
        // other branch clears it for that reason.
        m_editFormat = column.text2;
        FormatParsePattern(&m_format, column.text2);
        // Formatted types 2 to 8 use the second edit window, the rest the first: a formatted date
        // of type 9 opens in m_editors[0].
        m_activeEditor = m_editors[(m_editType >= 2 && m_editType <= 8) ? 1 : 0];
        ::SendMessage(m_activeEditor, EM_LIMITTEXT, 0, 0);
    } else {
        m_editFormat.clear();
        // The control enforces the length for type 1 only; for other types 0 is sent as the limit.
        m_activeEditor = m_editors[0];
        ::SendMessage(m_activeEditor, EM_LIMITTEXT, m_editType == 1 ? column.maxLength : 0, 0);
    }
    return 1;
}

void CGridWindow::InvalidateOrShowCurrentCell() {
    if (IsCellVisible(m_current.row, m_current.col)) {
        KVGRIDCELL at = m_current;
        // -1 marks the rectangle as not filled in, so a cell that GetCellInfo gives no place is
        // recognised below.
        at.left = at.top = at.right = at.bottom = -1;
        if (GetCellInfo(&at, false, false) && at.left != -1) {
            // The cell's right and bottom are its last pixels, while InvalidateRect leaves those
            // edges out, hence the added 1.
            RECT rc{at.left, at.top, static_cast<int16_t>(at.right + 1), static_cast<int16_t>(at.bottom + 1)};
            ::InvalidateRect(m_hWnd, &rc, FALSE);
        }
    } else {
        EnsureVisible(m_current.row, m_current.col);
    }
}

void CGridWindow::BeginEdit(UINT ch, bool comboOnly) {
    // Set before the tests, so an early return leaves the first text edit as the active editor.
    m_activeEditor = m_editors[0];
    // Opens for 0, Backspace, Enter and characters from 32 up; other control codes do not start an
    // edit.
    if (ch != 0 && ch != 8 && ch != 13 && ch < 32) return;
    if (comboOnly && !m_editors[5]) return;
    if (m_current.row == kGridNoCell || m_current.col == kGridNoCell) return;
    KVGRIDCOLUMN column = KvGridColumnInitial();
    column.number = m_current.col;
    if (!GetColumnInfo(&column)) return;
    KVGRIDCELL cell = m_current;
    cell.left = cell.top = cell.right = cell.bottom = -1;
    if (!GetCellInfo(&cell, true, false)) return;
    int16_t kind = cell.cellKind;
    if (comboOnly && kind != kGridCellCombo && kind != kGridCellComboList) return;
    // A cell that shows just a bitmap has no text to edit.
    if (!cell.text && cell.bitmap) return;
    // A push button holds no value to edit, so neither the new-row rule nor the host's consent
    // applies to it.
    if (kind != kGridCellPushButton) {
        // Cells flagged for new rows accept an edit in the empty last row, or in the row that grew
        // out of it and is still pending.
        if ((cell.flags & KVGCF_NEWROWONLY) && !IsNewRow(cell.row) && !IsPendingNewRow(cell.row)) return;
        m_info.row1 = cell.row;
        m_info.col1 = cell.col;
        m_info.row2 = m_def.visible.firstRow;
        m_info.col2 = m_def.visible.firstCol;
        m_info.value = 0;
        m_info.value2 = m_rowDirty;
        // A negative answer is the host's refusal; nothing has been shown or changed in the
        // selection yet.
        if (NotifyHost(KVGN_BEGINEDIT, m_current.row, m_current.col) < 0) return;
    }
    // The combo kinds leave the selection block standing.
    if (kind != kGridCellCombo && kind != kGridCellComboList && !HasNoSelection()) ClearSelectionAndRepaint();
    const char* text = cell.text ? cell.text : "";
    HFONT font = cell.font ? cell.font : Resources().normalFont;
    // An unknown kind is edited as plain text.
    if (kind > kGridCellComboList || kind < kGridCellText) {
        text = "";
        kind = kGridCellText;
    }
    switch (kind) {
    case kGridCellText:
        SetupCellEdit(column);
        break;
    case kGridCellPushButton:
        m_activeEditor = m_editors[2];
        break;
    case kGridCellTwoState:
        m_activeEditor = m_editors[3];
        break;
    case kGridCellCheckBox:
        m_activeEditor = m_editors[4];
        break;
    default:
        m_activeEditor = m_editors[5];
        ::SendMessage(m_activeEditor, WM_SETFONT, static_cast<WPARAM>(font), 0);
        // When the combo will not open, the active editor goes back to the text edit, so
        // CloseEditor does not address the combo.
        if (!m_cellCombo || !m_cellCombo->BeginEdit(cell)) {
            m_activeEditor = m_editors[0];
            return;
        }
        // The combo is laid over the cell by the painting of the current cell.
        InvalidateOrShowCurrentCell();
        return;
    }
    // The buttons take their caption from text2; text holds their value and travels with
    // kGridEditorBegin below.
    if (kind != kGridCellText) ::SetWindowText(m_activeEditor, cell.text2 ? cell.text2 : "");
    // Must precede kGridEditorBegin, because the check button copies the alignment while handling
    // that message.
    m_beginAlignment = cell.alignment;
    ::SendMessage(m_activeEditor, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    ::SendMessage(m_activeEditor, kGridEditorBegin, ch, reinterpret_cast<LPARAM>(cell.text ? cell.text : text));
    // By now the editor has set m_editorShown, so the cell is repainted, or scrolled into view,
    // with the editor in place before it receives the focus.
    InvalidateOrShowCurrentCell();
    ::SetFocus(m_activeEditor);
    // The marker of a clean row changes when an edit starts. RepaintRowMarker updates the window
    // itself when the row is in view; the other branch does so directly.
    if (!m_rowDirty && kind != kGridCellPushButton)
        RepaintRowMarker();
    else
        ::UpdateWindow(m_hWnd);
    if (m_activeEditor == m_editors[0] || m_activeEditor == m_editors[1]) {
        // The selection comes packed, start in the low word and end in the high word, and is set
        // again in the same form.
        DWORD sel = static_cast<DWORD>(::SendMessage(m_activeEditor, EM_GETSEL, 0, 0));
        ::SendMessage(m_activeEditor, EM_SETSEL, 1, MAKELONG(LOWORD(sel), HIWORD(sel)));
        // The opening key may already have changed the text. In the empty last row that counts as
        // typing and adds the pending row at once.
        if (IsNewRow(m_current.row) && ::SendMessage(m_activeEditor, EM_GETMODIFY, 0, 0)) AddPendingRow();
    }
}

int CGridWindow::CancelPendingRow() {
    // The flag guards the decrement below: a second call returns 0 and leaves the row count alone.
    if (!m_newRowPending) return 0;
    m_newRowPending = 0;
    --m_def.rowCount;
    // Repaints from the last two rows downwards: with a visible bottom of 200 and rows of 20 the
    // strip starts at 159.
    RECT rc{0, static_cast<int16_t>(m_def.visible.bottom - 2 * m_def.rowHeight - 1),
            static_cast<int16_t>(m_clientW + 1), static_cast<int16_t>(m_clientH + 1)};
    ::InvalidateRect(m_hWnd, &rc, TRUE);
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
    ::UpdateWindow(m_hWnd);
    return 1;
}

int CGridWindow::RepaintRowMarker() {
    // Column 0 is the header that carries the marker, so the row's visibility is judged by the
    // first visible column, or column 1 at the least.
    if (!IsCellVisible(m_current.row, std::max(m_def.visible.firstCol, 1))) return 1;
    KVGRIDCELL cell{};
    cell.row = m_current.row;
    cell.col = 0;
    cell.left = cell.top = cell.right = cell.bottom = -1;
    if (GetCellInfo(&cell, false, false) && cell.top != -1) {
        RECT rc{cell.left, cell.top, static_cast<int16_t>(cell.right + 1), static_cast<int16_t>(cell.bottom + 1)};
        ::InvalidateRect(m_hWnd, &rc, FALSE);
    }
    ::UpdateWindow(m_hWnd);
    return 1;
}

// Passes the owner-draw request to the button with that id. An unknown id, or a button that was
// not attached, draws nothing.
void CGridWindow::OnDrawItemGrid(UINT id, const DRAWITEMSTRUCT* di) {
    if (!di) return;
    CCellButton* button = id == kGridPushButton       ? m_pushButton.get()
                          : id == kGridTwoStateButton ? m_twoState.get()
                          : id == kGridCheckBox       ? m_checkBox.get()
                                                      : nullptr;
    if (button) button->DrawItem(*di);
}

void CGridWindow::AttachEditors() {
    // Each window is optional: where one is missing its wrapper stays null. The combo in
    // m_editors[5] is not wrapped here.
    if (m_editors[0]) {
        m_leftEdit = std::make_unique<CCellFormatEdit>(this);
        m_leftEdit->SubclassWindow(m_editors[0]);
    }
    if (m_editors[1]) {
        m_rightEdit = std::make_unique<CCellFormatEdit>(this);
        m_rightEdit->SubclassWindow(m_editors[1]);
    }
    if (m_editors[2]) {
        m_pushButton = std::make_unique<CCellPushButton>(this);
        m_pushButton->SubclassWindow(m_editors[2]);
    }
    if (m_editors[3]) {
        m_twoState = std::make_unique<CCellCheckButton>(this, 0);
        m_twoState->SubclassWindow(m_editors[3]);
    }
    if (m_editors[4]) {
        m_checkBox = std::make_unique<CCellCheckButton>(this, 1);
        m_checkBox->SubclassWindow(m_editors[4]);
    }
}

// ---------------------------------------------------------------- edits
LRESULT CCellEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    CGridWindow& g = *m_grid;
    LRESULT handled = 0;
    // The format edit sees each message first. What it consumes does not reach the plain handling
    // below.
    if (FormattedMessage(msg, wParam, lParam, &handled)) return handled;
    switch (msg) {
    case kGridEditorBegin:
        Begin(static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
        return 1;
    case WM_GETDLGCODE:
        // Keeps a dialog from taking Tab, Enter and Escape, which end an edit here.
        return CWnd::DefWindowProc(msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_SETFOCUS: {
        const HWND from = static_cast<HWND>(wParam);
        // Focus is welcome from the grid, or from anywhere while a changed edit is open, as when
        // the host refused the value. Otherwise it is passed on to the grid, so a parked editor
        // does not keep it.
        const bool editing = g.m_editorShown && ::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0);
        if (!editing && from != g.m_hWnd && from != m_hWnd) {
            ::SetFocus(g.m_hWnd);
            return 0;
        }
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
    case WM_KILLFOCUS: {
        // The control finishes its own loss of focus first, because EndEdit may move the focus
        // straight back here.
        LRESULT r = CWnd::DefWindowProc(msg, wParam, lParam);
        EndEdit(static_cast<HWND>(wParam));
        return r;
    }
    case WM_KEYDOWN: {
        const UINT key = static_cast<UINT>(wParam);
        if (IsNavigationKey(key)) {
            ::SetFocus(g.m_hWnd);
            // Moving the focus has just run EndEdit. If the host refused the value, the focus is
            // back in this editor and the key is dropped, so the current cell stays put.
            if (::GetFocus() == g.m_hWnd) g.OnKeyDownGrid(key, LOWORD(static_cast<DWORD>(lParam)), lParam);
            return 0;
        }
        // Enter ends the edit in the same way but does not move on.
        if (key == VK_RETURN) {
            ::SetFocus(g.m_hWnd);
            return 0;
        }
        if (key == VK_ESCAPE) {
            // Cleared before the focus moves, so EndEdit takes the edit as unchanged and the typed
            // text is discarded.
            g.m_editorShown = 0;
            ::SetFocus(g.m_hWnd);
            return 0;
        }
        // Without a format F2 empties the text and counts as a change; with one, FormattedMessage
        // has already taken the key.
        if (key == VK_F2 && g.m_editFormat.empty()) {
            ::SetWindowText(m_hWnd, "");
            ::SendMessage(m_hWnd, EM_SETMODIFY, 1, 0);
            PendIfTyped();
            return 0;
        }
        LRESULT r = CWnd::DefWindowProc(msg, wParam, lParam);
        // Keys such as Delete change the text without a WM_CHAR, so the new row is checked here as
        // well.
        PendIfTyped();
        return r;
    }
    case WM_KEYUP:
        // Swallows the releases of keys that were handled when pressed, as the WM_CHAR case does
        // with their characters.
        if (IsNavigationKey(static_cast<UINT>(wParam)) || wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
        break;
    case WM_CHAR: {
        if (wParam == '\t' || wParam == '\r' || wParam == 27) return 0;
        LRESULT r = CWnd::DefWindowProc(msg, wParam, lParam);
        PendIfTyped();
        return r;
    }
    default:
        break;
    }
    return CWnd::DefWindowProc(msg, wParam, lParam);
}

// Turns the empty last row into a pending one once something was typed. Call it after the control
// has processed the input, since it reads the modify flag.
void CCellEdit::PendIfTyped() {
    CGridWindow& g = *m_grid;
    if (g.IsNewRow(g.m_current.row) && ::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)) g.AddPendingRow();
}

void CCellEdit::EndEdit(HWND next) {
    CGridWindow& g = *m_grid;
    // No current cell means the grid is being reset; CloseEditor relies on this early return to
    // drop the value.
    if (g.m_current.row == kGridNoCell || g.m_current.col == kGridNoCell) return;
    RowAfterEdit after;
    if (g.m_editorShown && ::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)) {
        // Refused: the editor stays shown, modified and on its cell, with the focus already
        // returned to it.
        if (!HandChangedValue(g, m_hWnd, GetValue())) return;
    } else {
        after = UnchangedRow(g);
    }
    ::SendMessage(m_hWnd, EM_SETMODIFY, 0, 0);
    // Cleared before the window is parked and the row finished, so repaints that follow find no
    // edit open.
    g.m_editorShown = 0;
    HideEditor(g, m_hWnd);
    FinishRow(g, after, next);
}

// m_plain is set by Begin for a stored value the format cannot hold, and lasts until the next
// Begin, F2, or F3 in a date or time.
bool CCellFormatEdit::Masked() const { return !m_plain && !m_grid->m_editFormat.empty(); }

bool CCellFormatEdit::IsDateTime() const { return m_grid->m_editType >= kDateType && m_grid->m_editType <= kStampType; }

// Runs input through the format and shows the result; false means the text was left alone. With
// `whole` the input is a complete value, otherwise it is applied at the selection. Typed keys,
// pasted text, deletion and the stored value at opening come through here.
bool CCellFormatEdit::FeedInput(const std::string& input, uint32_t selection, bool whole) {
    GridEditFormat& f = m_grid->m_format;
    if (IsDateTime() && input == "\b") {
        // Backspace in a date or time only moves the caret left.
        CWnd::DefWindowProc(WM_KEYDOWN, VK_LEFT, 0);
        return false;
    }
    std::strncpy(f.input, input.c_str(), sizeof f.input - 1);
    // strncpy writes no terminator when the input fills the buffer.
    f.input[sizeof f.input - 1] = '\0';
    f.inputSel = selection;
    f.wholeValue = whole ? 1 : 0;
    if (FormatApply(&f) < 0) return false;
    ::HideCaret(m_hWnd);
    // Sent to the base procedure so that it does not pass through this class again. The modify
    // flag is set afterwards because setting the text clears it, and the caret stays hidden
    // meanwhile to avoid flicker.
    CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(f.output));
    ::SendMessage(m_hWnd, EM_SETSEL, 0, static_cast<LPARAM>(f.outputSel));
    ::SendMessage(m_hWnd, EM_SETMODIFY, 1, 0);
    ::ShowCaret(m_hWnd);
    return true;
}

// Gives the present moment in the shape of the edited type. tm_year counts from 1900 and tm_mon
// from 0, so 100 and 0 print as 2000-01.
std::string CCellFormatEdit::Now() const {
    const std::tm now = win::LocalTime();
    char text[80];
    const int type = m_grid->m_editType;
    if (type == kTimeType)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    else if (type == kDateType)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                      now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

uint32_t CCellFormatEdit::Selection() { return static_cast<uint32_t>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }

// True means the message is finished and *result is the answer; false leaves it to CCellEdit.
bool CCellFormatEdit::FormattedMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    CGridWindow& g = *m_grid;
    // Applies to unformatted edits too: a key pressed while the cell is scrolled out of view
    // brings it back first.
    if (msg == WM_KEYDOWN && g.m_current.row != kGridNoCell && g.m_current.col != kGridNoCell &&
        !g.IsCellVisible(g.m_current.row, g.m_current.col)) {
        g.EnsureVisible(g.m_current.row, g.m_current.col);
        ::UpdateWindow(g.m_hWnd);
    }
    if (g.m_editFormat.empty()) return false;
    *result = 0;
    if (msg == WM_KEYDOWN && (wParam == VK_F2 || (wParam == VK_F3 && IsDateTime()))) {
        // Clearing and the present date or time give a value of the format,
        // also in an edit that opened with a stored value the format cannot hold.
        m_plain = false;
        FeedInput(wParam == VK_F2 ? std::string() : Now(), 0, true);
        PendIfTyped();
        return true;
    }
    if (!Masked()) return false;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    if (msg == WM_KEYUP) {
        // The keys handled here at key down end here too.
        return wParam == VK_DELETE || (ctrl && (wParam == 'X' || wParam == 'V' || wParam == 'Z')) ||
               (shift && wParam == VK_INSERT);
    }
    if (msg == WM_CHAR) {
        const UINT ch = static_cast<UINT>(wParam);
        if (ch == '\t' || ch == '\r' || ch == 27) return true;
        // Ctrl combinations also arrive as control characters. They were dealt with at key down,
        // so just Backspace passes.
        if (ch < 32 && ch != 8) return true;
        FeedInput(ch == 8 ? std::string("\b") : std::string(1, static_cast<char>(ch)), Selection(), false);
        PendIfTyped();
        return true;
    }
    if (msg == WM_KEYDOWN) {
        if (ctrl && wParam == 'Z') return true;  // no undo
        if ((ctrl && wParam == 'X') || (shift && wParam == VK_DELETE)) {
            const uint32_t sel = Selection();
            // With nothing selected there is nothing to cut, and the clipboard keeps its content.
            // Otherwise the copy is made before the text goes.
            if (LOWORD(sel) == HIWORD(sel)) return true;
            ::SendMessage(m_hWnd, WM_COPY, 0, 0);
            // The same one-character input the Delete key feeds, here applied to the cut
            // selection.
            FeedInput(std::string(1, '\x04'), sel, false);
            PendIfTyped();
            return true;
        }
        if ((ctrl && wParam == 'V') || (shift && wParam == VK_INSERT)) {
            std::string text;
            if (::OpenClipboard(m_hWnd)) {
                if (HANDLE h = ::GetClipboardData(CF_TEXT))
                    if (const char* p = static_cast<const char*>(::GlobalLock(static_cast<HGLOBAL>(h)))) {
                        // Copied while the memory is locked and limited to 255 characters, since
                        // the block need not end in a terminator.
                        text.assign(p, strnlen(p, 255));
                        ::GlobalUnlock(static_cast<HGLOBAL>(h));
                    }
                ::CloseClipboard();
            }
            if (!text.empty()) FeedInput(text, Selection(), false);
            PendIfTyped();
            return true;
        }
        if (wParam == VK_DELETE) {
            FeedInput(std::string(1, '\x04'), Selection(), false);
            PendIfTyped();
            return true;
        }
    }
    // Arrows, Enter, Escape and the rest take the ordinary path in CCellEdit.
    return false;
}

void CCellFormatEdit::Begin(UINT ch, const char* text) {
    CGridWindow& g = *m_grid;
    // Set first, so the focus and paint handling that follows sees an open edit.
    g.m_editorShown = 1;
    std::string value = text ? text : "";
    // Reset before Masked is asked, or a plain opening of an earlier cell would carry over.
    m_plain = false;
    // A stored value the format cannot hold opens as it is, in the plain edit,
    // rather than as an invented value.
    if (Masked() && !FeedInput(value.substr(0, 255), 0, true)) m_plain = true;
    // Asked again because the line above may just have switched to the plain edit.
    if (Masked()) {
        // The stored value shown in its format, then the opening key fed as typed.
        ::SendMessage(m_hWnd, EM_SETMODIFY, 0, 0);
        // Where the format left the selection after showing the stored value; the opening key is
        // applied there.
        const uint32_t at = g.m_format.outputSel;
        if (ch == 13 || ch == 10) {
            // Enter selects the value from its start up to that point. Dates and times keep the
            // selection the format chose.
            if (!IsDateTime()) ::SendMessage(m_hWnd, EM_SETSEL, 0, MAKELONG(0, HIWORD(at)));
            return;
        }
        // Codes such as 0 open the edit without changing the value, so it still counts as
        // unmodified.
        if (ch < 32 && ch != 8) return;
        FeedInput(ch == 8 ? std::string("\b") : std::string(1, static_cast<char>(ch)), at, false);
        return;
    }
    // Without a format Enter selects the whole text, so the next key replaces it.
    if (ch == 13 || ch == 10) {
        ::SetWindowText(m_hWnd, value.c_str());
        ::SendMessage(m_hWnd, EM_SETSEL, 1, MAKELONG(0, 0xFFFF));
        ::SendMessage(m_hWnd, EM_SETMODIFY, 0, 0);
        return;
    }
    bool modified = false;
    if (ch == 8) {
        // Backspace takes off the last character; on an empty value nothing changes and the edit
        // stays unmodified.
        if (!value.empty()) {
            value.pop_back();
            modified = true;
        }
    } else if (ch >= 32) {
        // A full text ignores the key: with a length of 5, "abcde" opened by "f" stays as it is
        // and unmodified. Other types have no limit here.
        if (!(g.m_editType == 1 && value.size() >= g.m_editLength)) {
            value.push_back(static_cast<char>(ch));
            modified = true;
        }
    }
    ::SetWindowText(m_hWnd, value.c_str());
    // The caret goes behind the last character.
    const WORD end = static_cast<WORD>(value.size());
    ::SendMessage(m_hWnd, EM_SETSEL, 0, MAKELONG(end, end));
    ::SendMessage(m_hWnd, EM_SETMODIFY, modified ? 1 : 0, 0);
}

std::string CCellFormatEdit::GetValue() {
    // A masked edit takes its value from m_format rather than from the window, whose text is in
    // display form.
    if (Masked()) return FormatValue(m_grid->m_format);
    const int n = ::GetWindowTextLength(m_hWnd);
    // One character more for the terminator GetWindowText writes; the resize below removes it
    // again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    ::GetWindowText(m_hWnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n));
    return s;
}

// ---------------------------------------------------------------- buttons
LRESULT CCellButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    CGridWindow& g = *m_grid;
    switch (msg) {
    case kGridEditorBegin:
        g.m_editorShown = 1;
        // Buttons have no modify flag, so m_changed records whether the value has to be handed
        // over.
        m_changed = false;
        return 1;
    case WM_GETDLGCODE:
        return CWnd::DefWindowProc(msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_ERASEBKGND:
        // DrawItem covers the whole area, so erasing first would just flicker.
        return 1;
    case WM_SETFOCUS: {
        const HWND from = static_cast<HWND>(wParam);
        // Focus coming from elsewhere than the grid is sent there, as the text edits do when no
        // changed edit is open.
        if (from != g.m_hWnd && from != m_hWnd) {
            ::SetFocus(g.m_hWnd);
            return 0;
        }
        break;
    }
    case WM_KILLFOCUS:
        // EndEdit passes the message to the base procedure itself, at the point where it suits the
        // button.
        EndEdit(static_cast<HWND>(wParam));
        return 0;
    case WM_KEYDOWN:
        if (HandleKeyDown(static_cast<UINT>(wParam), lParam)) return 0;
        break;
    case WM_KEYUP: {
        const UINT key = static_cast<UINT>(wParam);
        // VK_PRIOR to VK_DOWN is a run of consecutive codes that covers paging, End, Home and the
        // four arrows.
        if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || (key >= VK_PRIOR && key <= VK_DOWN)) return 0;
        break;
    }
    case WM_CHAR:
        if (wParam == '\t' || wParam == '\r' || wParam == 27) return 0;
        break;
    default:
        break;
    }
    return CWnd::DefWindowProc(msg, wParam, lParam);
}

bool CCellButton::HandleKeyDown(UINT key, LPARAM lParam) {
    CGridWindow& g = *m_grid;
    if (!g.IsCellVisible(g.m_current.row, g.m_current.col)) {
        g.EnsureVisible(g.m_current.row, g.m_current.col);
        ::UpdateWindow(g.m_hWnd);
    }
    // As in the text edits, the key goes on only if the grid really has the focus, which it has
    // not when the host refused the value.
    auto toGrid = [&] {
        ::SetFocus(g.m_hWnd);
        if (::GetFocus() == g.m_hWnd) g.OnKeyDownGrid(key, LOWORD(static_cast<DWORD>(lParam)), lParam);
        return true;
    };
    switch (key) {
    // A button has no caret, so Home, End and the arrows move between cells too.
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
        return toGrid();
    case VK_LEFT:
        // At the first column, and for Right at the last, the key is swallowed and the button
        // stays open.
        return g.m_current.col == 1 ? true : toGrid();
    case VK_RIGHT:
        return g.m_current.col == g.m_def.colCount ? true : toGrid();
    case VK_RETURN:
        ::SetFocus(g.m_hWnd);
        return true;
    case VK_ESCAPE:
        // Cleared first, so EndEdit ignores a changed state.
        g.m_editorShown = 0;
        ::SetFocus(g.m_hWnd);
        return true;
    default:
        return false;
    }
}

void CCellButton::EndEdit(HWND next) {
    CGridWindow& g = *m_grid;
    // The grid is being reset, so the button just loses the focus and no value is handed over.
    if (g.m_current.row == kGridNoCell || g.m_current.col == kGridNoCell) {
        CWnd::DefWindowProc(WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
        return;
    }
    RowAfterEdit after;
    if (g.m_editorShown && m_changed) {
        // Refused: m_changed and m_editorShown stay set, so the value is offered again at the next
        // attempt.
        if (!HandChangedValue(g, m_hWnd, GetValue())) return;
    } else {
        after = UnchangedRow(g);
    }
    m_changed = false;
    g.m_editorShown = 0;
    HideEditor(g, m_hWnd);
    CWnd::DefWindowProc(WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
    FinishRow(g, after, next);
}

void CCellButton::DrawItem(const DRAWITEMSTRUCT& di) {
    const HDC dc = di.hDC;
    const RECT& it = di.rcItem;
    const bool pressed = (di.itemState & ODS_SELECTED) != 0;
    const std::string text = WindowText(m_hWnd);
    // A released face leaves 2 pixels on the right and bottom for the shadow; a pressed one has no
    // shadow and reaches those edges.
    RECT trc = pressed ? RECT{static_cast<int16_t>(it.left + 2), static_cast<int16_t>(it.top + 2), it.right, it.bottom}
                       : RECT{static_cast<int16_t>(it.left + 2), static_cast<int16_t>(it.top + 2),
                              static_cast<int16_t>(it.right - 2), static_cast<int16_t>(it.bottom - 2)};
    // A request that concerns just the focus skips the face and goes straight to the focus
    // rectangle.
    if (di.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        const int l = it.left, t = it.top, r = it.right, b = it.bottom;
        const COLORREF strip = pressed ? kDarkGrey : kWhite;
        Fill(dc, l, t, l + 2, b, strip);
        Fill(dc, l, t, r, t + 2, strip);
        if (!pressed) {
            // An L along the bottom and right edges, 2 pixels thick, with slanted ends where it
            // meets the light strips.
            POINT shadow[] = {{static_cast<int16_t>(l), static_cast<int16_t>(b)},
                              {static_cast<int16_t>(l + 2), static_cast<int16_t>(b - 2)},
                              {static_cast<int16_t>(r - 2), static_cast<int16_t>(b - 2)},
                              {static_cast<int16_t>(r - 2), static_cast<int16_t>(t + 2)},
                              {static_cast<int16_t>(r), static_cast<int16_t>(t)},
                              {static_cast<int16_t>(r), static_cast<int16_t>(b)}};
            HRGN region = ::CreatePolygonRgn(shadow, 6, WINDING);
            HBRUSH brush = ::CreateSolidBrush(kDarkGrey);
            ::FillRgn(dc, region, brush);
            ::DeleteObject(brush);
            ::DeleteObject(region);
        }
        const COLORREF oldBk = ::SetBkColor(dc, kLightGrey);
        const COLORREF oldText = ::SetTextColor(dc, RGB(0, 0, 0));
        SIZE ext{};
        ::GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &ext);
        const int fw = trc.right - trc.left, fh = trc.bottom - trc.top;
        // Centred when it fits: a face 60 wide and a text 40 wide give an offset of 10. A wider
        // text starts at the left edge and is clipped.
        const int x = ext.cx < fw - 2 ? trc.left + (fw - ext.cx) / 2 : trc.left;
        const int y = ext.cy <= fh ? trc.top + (fh - ext.cy) / 2 : trc.top;
        ::ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &trc, text.c_str(), static_cast<UINT>(text.size()), nullptr);
        ::SetTextColor(dc, oldText);
        ::SetBkColor(dc, oldBk);
    }
    // DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it.
    if (di.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &trc);
}

// ---------------------------------------------------------------- two-state button and check box
bool CCellCheckButton::On() { return (::SendMessage(m_hWnd, BM_GETSTATE, 0, 0) & 0x0004) != 0; }

// The button's highlight state holds the value. Toggling twice returns to the old value but still
// counts as a change.
void CCellCheckButton::Toggle() {
    m_changed = true;
    ::SendMessage(m_hWnd, BM_SETSTATE, On() ? 0 : 1, 0);
}

LRESULT CCellCheckButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    CGridWindow& g = *m_grid;
    switch (msg) {
    case kGridEditorBegin: {
        g.m_editorShown = 1;
        m_alignment = g.m_beginAlignment;
        m_changed = false;
        m_spaceHeld = false;
        const char* text = reinterpret_cast<const char*>(lParam);
        // The value may be the number 1 passed in place of a pointer, which is tested before the
        // text is read, or a text starting with "1".
        bool on = reinterpret_cast<uintptr_t>(text) == 1 || (text && text[0] == '1');
        // Space that opens the cell also switches it, and that already is a change to hand over.
        if (wParam == ' ') {
            on = !on;
            m_changed = true;
        }
        ::SendMessage(m_hWnd, BM_SETSTATE, on ? 1 : 0, 0);
        return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Switches on the press, and on the second press of a double click. The base procedure is
        // not called, as its own tracking would alter the highlight state. While Space is down the
        // mouse is ignored.
        if (!m_spaceHeld) Toggle();
        return 0;
    case WM_LBUTTONUP:
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            if (!g.IsCellVisible(g.m_current.row, g.m_current.col)) {
                g.EnsureVisible(g.m_current.row, g.m_current.col);
                ::UpdateWindow(g.m_hWnd);
            }
            // Auto-repeat sends further key-downs while Space is held; one press switches once.
            if (m_spaceHeld) return 0;
            m_spaceHeld = true;
            Toggle();
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            m_spaceHeld = false;
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == ' ') return 0;
        break;
    case WM_GETTEXT:
        // A two-state caption holds both texts, off before the comma and on after it: "No,Yes"
        // reads as "Yes" when on. Without a comma the whole caption serves both states.
        if (m_kindWord == 0 && lParam && wParam > 0) {
            const std::string caption = [&] {
                char buf[512] = {};
                // Asks the base procedure for the full caption; GetWindowText would end up in this
                // branch again.
                CWnd::DefWindowProc(WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
                return std::string(buf);
            }();
            const size_t comma = caption.find(',');
            std::string part = comma == std::string::npos ? caption
                               : On()                     ? caption.substr(comma + 1)
                                                          : caption.substr(0, comma);
            // wParam includes the terminator: a buffer of 4 takes 3 characters.
            const size_t n = std::min<size_t>(part.size(), wParam - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), part.data(), n);
            reinterpret_cast<char*>(lParam)[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        break;
    default:
        break;
    }
    return CCellButton::WindowProc(msg, wParam, lParam);
}

void CCellCheckButton::DrawItem(const DRAWITEMSTRUCT& di) {
    if (m_kindWord == 0) {
        CCellButton::DrawItem(di);
        return;
    }
    const HDC dc = di.hDC;
    const RECT& it = di.rcItem;
    const std::string caption = WindowText(m_hWnd);
    SIZE ext{};
    ::GetTextExtentPoint(dc, caption.c_str(), static_cast<int>(caption.size()), &ext);
    const int total = kCheckSize + kCheckGap + ext.cx;
    const int width = it.right - it.left;
    // Alignment bit 4 centres box and caption together: a caption of 30 makes 46, which in a cell
    // 100 wide starts 27 in. When they do not fit, they start at the left.
    const int x = ((m_alignment & 4) && total <= width) ? it.left + (width - total) / 2 : it.left;
    const int by = it.top + (it.bottom - it.top - kCheckSize) / 2;
    const RECT textRc{static_cast<int16_t>(x + kCheckSize + kCheckGap), it.top, it.right, it.bottom};
    const int ty = it.top + (it.bottom - it.top - ext.cy) / 2;
    // Background and caption are needed for a full draw only; the box below is redrawn on each
    // request, because the state changes it.
    if (di.itemAction & ODA_DRAWENTIRE) {
        Fill(dc, it.left, it.top, it.right, it.bottom, kWhite);
        const COLORREF oldBk = ::SetBkColor(dc, kWhite);
        ::ExtTextOut(dc, textRc.left, ty, ETO_CLIPPED, &textRc, caption.c_str(), static_cast<UINT>(caption.size()),
                     nullptr);
        ::SetBkColor(dc, oldBk);
    }
    // Stock objects need no deleting, but the old pen and brush are put back before returning.
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(dc, x, by, x + kCheckSize, by + kCheckSize);
    // LineTo leaves out its end point, so both strokes of the cross aim one step beyond the box's
    // corner.
    if (On()) {
        ::MoveTo(dc, x, by);
        ::LineTo(dc, x + kCheckSize, by + kCheckSize);
        ::MoveTo(dc, x + kCheckSize - 1, by);
        ::LineTo(dc, x - 1, by + kCheckSize);
    }
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    // The focus frame surrounds the caption by 1 pixel, so a box without a caption shows none.
    if ((di.itemState & ODS_FOCUS) && !caption.empty()) {
        RECT focus{static_cast<int16_t>(textRc.left - 1), static_cast<int16_t>(ty - 1),
                   static_cast<int16_t>(textRc.left + ext.cx + 1), static_cast<int16_t>(ty + ext.cy + 1)};
        ::DrawFocusRect(dc, &focus);
    }
}

}  // namespace kvgrid
