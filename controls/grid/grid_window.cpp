// The grid window's message dispatch: creation of the editor children, the
// destroy notification, focus, size, commands, keys reported to the host, and
// the grid messages with their get and set sub-codes.
#include <cstring>

#include "grid_cellcombo.h"
#include "grid_editors.h"
#include "grid_window.h"
#include "kv/combo.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace kvgrid {

namespace {

// The style the grid's own header has before any definition.
constexpr uint32_t kUndefinedStyle = 0x00070001;

// The order of the table matters: entry i of kEditors becomes m_editors[i], and the id is the one
// the child later reports in WM_COMMAND and WM_DRAWITEM.
struct EditorSpec {
    UINT id;
    const char* cls;
    DWORD style;
};
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_WANTRETURN | ES_AUTOHSCROLL;
// Slots 0 to 4 of m_editors; slot 5, the cell combo, is a C++ object and is made apart. ES_RIGHT
// is paired with ES_MULTILINE because old versions of Windows right-align only multiline edits.
constexpr EditorSpec kEditors[] = {
    {kGridEditLeft, "EDIT", kEditStyle},
    {kGridEditRight, "EDIT", kEditStyle | ES_MULTILINE | ES_RIGHT},
    {kGridPushButton, "BUTTON", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | BS_OWNERDRAW},
    {kGridTwoStateButton, "BUTTON", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | BS_OWNERDRAW},
    {kGridCheckBox, "BUTTON", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX | BS_OWNERDRAW},
};
constexpr DWORD kCellComboStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;

// Moves a child out of view instead of hiding it: at -1000 with a size of 600 it spans -1000 to
// -400, left of and above the client area. A null handle is ignored, so a failed creation can be
// passed in.
void Park(HWND child) {
    if (child)
        SetWindowPos(child, 0, kParkedPos, kParkedPos, kParkedSize, kParkedSize,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// A plain cast with no check of its own, so a null lParam has to be turned away by the caller
// before the record is read.
template <class T>
T* Record(LPARAM lParam) {
    return reinterpret_cast<T*>(lParam);
}

// Keeps the low 16 bits and extends their sign, so 0xFFFF comes back as -1 and 0x10000 as 0.
LRESULT Signed16(int v) { return static_cast<LRESULT>(static_cast<int16_t>(v)); }

}  // namespace

CGridWindow::CGridWindow() {
    // This assignment replaces the whole header, so the style and the selection colours (white
    // text on black) have to be set after it.
    m_def = KvGridDefInitial();
    m_def.style = kUndefinedStyle;
    m_def.selBackColor = 0;
    m_def.selTextColor = 0x00FFFFFF;
    // Until a cell becomes current there is neither a position nor a rectangle, which the -1 edges
    // mark.
    m_current.row = kGridNoCell;
    m_current.col = kGridNoCell;
    m_current.left = m_current.top = m_current.right = m_current.bottom = -1;
}

// m_columns holds raw pointers that the grid owns, so each goes through FreeColumn here. m_pending
// may be null, which delete accepts, and the editor objects go with their unique_ptr members after
// this body.
CGridWindow::~CGridWindow() {
    delete m_pending;
    for (KVGRIDCOLUMN* c : m_columns) FreeColumn(c);
}

// ---------------------------------------------------------------- creation and destruction
int CGridWindow::OnCreateGrid(CREATESTRUCT* cs) {
    if (cs) m_hasBars = static_cast<DWORD>(cs->style) & (WS_HSCROLL | WS_VSCROLL);
    HINSTANCE instance = LibraryInstance();
    auto make = [&](const EditorSpec& e) {
        // For a child window the menu argument of CreateWindow carries the control id.
        HWND h = CreateWindow(e.cls, "", e.style, kParkedPos, kParkedPos, kParkedSize, kParkedSize, m_hWnd,
                              static_cast<HMENU>(e.id), instance, nullptr);
        Park(h);
        return h;
    };
    bool ok = true;
    m_editors[0] = make(kEditors[0]);
    ok = m_editors[0] != 0;
    m_activeEditor = m_editors[0];
    // The cell combo's drop-down is itself a grid and runs this same code. With the flag set it
    // stops after the plain edit in slot 0; otherwise each grid would create a combo, whose grid
    // would create another combo, without end.
    if (ok && !g_creatingCellCombo) {
        // The loop ends at the first failure and leaves the later slots 0.
        for (int i = 1; i < 5 && ok; ++i) {
            m_editors[i] = make(kEditors[i]);
            ok = m_editors[i] != 0;
        }
        if (ok) {
            // The flag must be up before Create, as the nested grid reads it during that call, and
            // down again afterwards so that the next ordinary grid gets its full set of editors.
            g_creatingCellCombo = true;
            m_cellCombo = std::make_unique<CCellCombo>();
            // A RECT takes edges and not a size, so the far edges are -1000 + 600 = -400, the same
            // place the other editors get.
            const RECT parked{kParkedPos, kParkedPos, kParkedPos + kParkedSize, kParkedPos + kParkedSize};
            ok = m_cellCombo->Create(kCellComboStyle, parked, this, kGridComboEditor, instance);
            m_editors[5] = ok ? m_cellCombo->m_hWnd : 0;
            g_creatingCellCombo = false;
            Park(m_editors[5]);
        }
    }
    if (!ok) {
        g_creatingCellCombo = false;
        ::DestroyWindow(m_hWnd);
        return -1;
    }
    m_activeEditor = m_editors[0];
    AttachEditors();
    // Unless the style rules it out, the row for new entries counts as a row of its own once the
    // end of the rows is known: 10 data rows give a rowCount of 11. It must be added before the
    // totals are taken below.
    if (!(m_def.style & KVGS_NONEWROW) && m_endOfRowsKnown) ++m_def.rowCount;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    m_clientW = rc.right;
    m_clientH = rc.bottom;
    POINT origin = FixedStrip();
    ScrollPoint total = Totals();
    SetScrollSizes(&total, &origin, nullptr);
    return 0;
}

void CGridWindow::OnDestroyGrid() {
    // Cleared first, so that nothing is notified after this, not even from the
    // editors' destruction.
    KVGRIDCALLBACKPROC callback = m_def.callback;
    m_def.callback = nullptr;
    // NotifyHost is bypassed and the local copy called, since the member is already null. The host
    // gets a null last argument here, so it must not expect a record with this code. A second
    // WM_DESTROY would notify nobody.
    if (callback) callback(m_hWnd, m_def.userData, KVGN_DESTROY, -1, -1, nullptr);
}

// ---------------------------------------------------------------- focus, size and commands
void CGridWindow::OnSetFocusGrid(HWND old) {
    // Focus coming back from the grid's own open editor is no change for the host. A null handle
    // is not filtered and is reported like a foreign window.
    if (old && old == m_activeEditor) return;
    SetInfoVisibleBlock();
    // Written after SetInfoVisibleBlock so that filling the block cannot overwrite it; value2
    // carries the handle of the other window.
    m_info.value2 = old;
    NotifyHost(KVGN_SETFOCUS, -1, -1);
}

void CGridWindow::OnKillFocusGrid(HWND next) {
    // The track line is drawn by inversion, so drawing it once more erases it. This has to happen
    // before m_mouseMode is cleared, because the mode tells whether the line belongs to a column
    // or a row.
    if (m_mouseMode == kMouseResizeCol || m_mouseMode == kMouseResizeRow) DrawTrackLine(m_mouseMode == kMouseResizeCol);
    m_mouseMode = 0;
    if (m_capture) {
        m_capture = 0;
        // The capture is released only if this window still holds it, so that another window's
        // capture is not taken away.
        if (::GetCapture() == m_hWnd) ReleaseCapture();
    }
    // This test comes after the clean-up on purpose: a drag also ends when the focus only moves to
    // the grid's own editor, but the host is not told.
    if (next && next == m_activeEditor) return;
    SetInfoVisibleBlock();
    m_info.value2 = next;
    NotifyHost(KVGN_KILLFOCUS, -1, -1);
}

void CGridWindow::OnSizeGrid(int cx, int cy) {
    OnSizeBase(cx, cy);
    ScrollPoint total = Totals();
    SetScrollSizes(&total, nullptr, nullptr);
}

// The message has its 16-bit layout: the control id is the whole of wParam and the notification
// code is the high word of lParam.
bool CGridWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only a click of the push button in the current cell is reported.
    if (wParam != kGridPushButton || HIWORD(static_cast<DWORD>(lParam)) != BN_CLICKED) return true;
    KVGRIDCELL cell = m_current;
    if (!GetCellInfo(&cell, false, false)) return true;
    m_info.row1 = m_info.row2 = m_current.row;
    m_info.col1 = m_info.col2 = m_current.col;
    // The record is a local copy of the current cell, so the host may use this pointer only during
    // the notification.
    m_info.value = reinterpret_cast<intptr_t>(&cell);
    m_info.value2 = 0;
    NotifyHost(KVGN_COMMAND, -1, -1);
    return true;
}

// The parameters choose the target. With wParam 0 it is an ordinary paint, and BeginPaint also
// validates the update region. Otherwise wParam is a DC the sender owns: with lParam 0 the cells
// are painted into it, with the same DC in lParam they are painted as for printing, and with a
// different one a preview is drawn on the first DC for the second.
void CGridWindow::OnPaintGrid(WPARAM wParam, LPARAM lParam) {
    if (wParam == 0) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        PaintCells(dc, false);
        EndPaint(m_hWnd, &ps);
        return;
    }
    const HDC dc = static_cast<HDC>(wParam);
    const HDC other = static_cast<HDC>(static_cast<uintptr_t>(lParam) & 0xFFFF);
    if (lParam == 0) {
        PaintCells(dc, false);
    } else if (other == dc) {
        PaintCells(dc, true);
    } else {
        PaintPreview(dc, other);
    }
}

// ---------------------------------------------------------------- get and set
LRESULT CGridWindow::Get(WPARAM sub, LPARAM lParam) {
    switch (sub) {
    case KVGRIDGET_VISIBLE:
    case KVGRIDGET_VISIBLEALT: {
        // The block is copied out even when the answer is 0. The return value only says whether it
        // fits the current definition, so a firstRow of -1 yields 0 with the record filled.
        std::memcpy(Record<KVGRIDVISIBLE>(lParam), &m_def.visible, sizeof(KVGRIDVISIBLE));
        const KVGRIDVISIBLE& v = m_def.visible;
        return v.firstRow >= 0 && v.firstCol >= 0 && v.firstRow <= m_def.rowCount && v.lastRow <= m_def.rowCount &&
               v.firstCol <= m_def.colCount && v.lastCol <= m_def.colCount;
    }
    case KVGRIDGET_ROWCOUNT:
        return GetRowCount();
    case KVGRIDGET_CURRENTCELL: {
        KVGRIDCELL* cell = Record<KVGRIDCELL>(lParam);
        *cell = m_current;
        return Signed16(GetCellInfo(cell, false, false));
    }
    case KVGRIDGET_CELLATPOINT: {
        KVGRIDCELL* cell = Record<KVGRIDCELL>(lParam);
        // On input the record carries the point, x in col and y in row. Only the low 16 bits
        // count, with their sign: 0xFFFB means -5.
        const int x = static_cast<int16_t>(cell->col & 0xFFFF);
        const int y = static_cast<int16_t>(cell->row & 0xFFFF);
        if (!HitTest(x, y, cell)) return 0;
        return Signed16(GetCellInfo(cell, false, false));
    }
    case KVGRIDGET_CELLVISIBLE: {
        KVGRIDCELL* cell = Record<KVGRIDCELL>(lParam);
        *cell = m_current;
        return IsCellVisible(cell->row, cell->col) ? 1 : 0;
    }
    case KVGRIDGET_SELECTION: {
        // Without a selection the caller's record is left untouched, so it may be read only after
        // a result of 1.
        if (HasNoSelection()) return 0;
        KVGRIDINFO* i = Record<KVGRIDINFO>(lParam);
        i->row1 = m_sel.firstRow;
        i->col1 = m_sel.firstCol;
        i->row2 = m_sel.lastRow;
        i->col2 = m_sel.lastCol;
        i->value2 = m_sel.kind;
        return 1;
    }
    case KVGRIDGET_SELCOUNT:
        return GetSelectionCount();
    case KVGRIDGET_SELRANGE:
        return GetSelectionRange(Record<KVGRIDINFO>(lParam));
    case KVGRIDGET_DEFINITION:
        std::memcpy(Record<KVGRIDDEF>(lParam), &m_def, sizeof(KVGRIDDEF));
        return 1;
    case KVGRIDGET_COLUMN:
        return Signed16(GetColumnInfo(Record<KVGRIDCOLUMN>(lParam)));
    case KVGRIDGET_CELL: {
        KVGRIDCELL* cell = Record<KVGRIDCELL>(lParam);
        // Clears whatever rectangle the caller left in the record; the row and column stay, as
        // they name the cell asked for.
        cell->left = cell->top = cell->right = cell->bottom = -1;
        return Signed16(GetCellInfo(cell, false, false));
    }
    case KVGRIDGET_ROW:
        return Signed16(GetRowInfo(Record<KVGRIDROW>(lParam)));
    default:
        return 0;
    }
}

LRESULT CGridWindow::Set(WPARAM sub, LPARAM lParam) {
    switch (sub) {
    case KVGRIDSET_SCROLLPOS: {
        const KVGRIDINFO* i = Record<KVGRIDINFO>(lParam);
        return SetScrollPosition(i->row1, i->col1);
    }
    case KVGRIDSET_CURRENTCELL: {
        const KVGRIDCELL* c = Record<KVGRIDCELL>(lParam);
        return SetCurrentCell(c->row, c->col, true, true);
    }
    case KVGRIDSET_SELECT:
        return SelectionCommand(Record<KVGRIDINFO>(lParam));
    case KVGRIDSET_DEFINITION:
        return SetHeader(Record<KVGRIDDEF>(lParam));
    case KVGRIDSET_COLUMN:
        return SetColumnDefinition(Record<KVGRIDCOLUMN>(lParam));
    case KVGRIDSET_ROWHEIGHT:
        return SetRowHeight(Record<KVGRIDROW>(lParam));
    case KVGRIDSET_CELLCOMBOSELECT:
        // Only while the combo is open over the cell.
        if (!m_activeEditor || m_activeEditor != m_editors[5]) return 0;
        return ::SendMessage(m_editors[5], KVCOMBOMSG_SELECTROW, 0, Record<KVGRIDCELL>(lParam)->row);
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- dispatch
LRESULT CGridWindow::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        return OnCreateGrid(Record<CREATESTRUCT>(lParam));
    case WM_DESTROY:
        OnDestroyGrid();
        return 0;
    case WM_SIZE:
        // The sizes are packed as two 16-bit halves, width low and height high.
        OnSizeGrid(static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                   static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        return 0;
    case WM_SETFOCUS:
        OnSetFocusGrid(wParam);
        return 0;
    case WM_KILLFOCUS:
        OnKillFocusGrid(wParam);
        return 0;
    case WM_PAINT:
        OnPaintGrid(wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT) return OnSetCursorGrid();
        return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
    case WM_MOUSEACTIVATE:
        if (m_def.noActivate) return MA_NOACTIVATE;
        return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        // Inside a dialog, Tab, Enter and the arrow keys would otherwise be used for moving
        // between controls and never reach the grid.
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        OnKeyDownGrid(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)), lParam);
        return 0;
    case WM_KEYUP:
        OnKeyUpGrid(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_CHAR:
        OnCharGrid(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        OnSysKey(msg == WM_SYSKEYDOWN ? KVGN_KEYDOWN : msg == WM_SYSKEYUP ? KVGN_KEYUP : KVGN_CHAR, wParam, lParam);
        // The host is told first, but the key still goes to the default procedure, which keeps the
        // Alt menu keys and Alt+F4 working.
        return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        return 0;
    case WM_HSCROLL:
        // Here wParam is the scroll code and the low word of lParam the thumb position. A thumb
        // has only 16 bits, which is why large totals are scaled for the bars.
        OnScroll(SB_HORZ, wParam, LOWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_VSCROLL:
        OnScroll(SB_VERT, wParam, LOWORD(static_cast<DWORD>(lParam)));
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the painter covers everything
    case WM_DRAWITEM:
        OnDrawItemGrid(static_cast<UINT>(wParam), Record<DRAWITEMSTRUCT>(lParam));
        return 0;
    case WM_TIMER:
        OnTimerGrid(static_cast<UINT>(wParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: {
        // The coordinates must be read as signed: while the mouse is captured it can be left of or
        // above the client area, and 0xFFF6 then means -10.
        const int x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        const int y = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
        const UINT flags = static_cast<UINT>(wParam);
        switch (msg) {
        case WM_MOUSEMOVE:
            OnMouseMoveGrid(flags, x, y);
            break;
        case WM_LBUTTONDOWN:
            OnLButtonDownGrid(flags, x, y);
            break;
        case WM_LBUTTONUP:
            OnLButtonUpGrid(x, y);
            break;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClkGrid(x, y);
            break;
        case WM_RBUTTONDOWN:
            OnRButton(KVGN_RBUTTONDOWN, x, y);
            break;
        case WM_RBUTTONUP:
            OnRButton(KVGN_RBUTTONUP, x, y);
            break;
        // Only WM_RBUTTONDBLCLK can arrive here, as the outer labels admit no other message.
        default:
            OnRButton(KVGN_RBUTTONDBLCLK, x, y);
            break;
        }
        return 0;
    }

    case KVGRIDMSG_DEFINE:
        return Define(Record<KVGRIDDEF>(lParam));
    case KVGRIDMSG_ADDCOLUMN:
        return AddColumn(Record<KVGRIDCOLUMN>(lParam));
    case KVGRIDMSG_ENDDEFINE:
        return EndDefine();
    case KVGRIDMSG_RESETROWS:
        // lParam is the row number itself and not a pointer, so 0 is passed on like other values.
        return ResetRows(static_cast<int32_t>(lParam));
    case KVGRIDMSG_REDRAWCELL: {
        if (!lParam) return 0;
        const KVGRIDCELL* c = Record<KVGRIDCELL>(lParam);
        return RedrawCell(c->row, c->col);
    }
    case KVGRIDMSG_REDRAWROW:
        return RedrawRow(static_cast<int32_t>(lParam));
    case KVGRIDMSG_SCROLLTO: {
        if (!lParam) return 0;
        const KVGRIDINFO* i = Record<KVGRIDINFO>(lParam);
        return EnsureVisible(i->row1, i->col1);
    }
    case KVGRIDMSG_INSERTCOLUMN:
        return lParam ? InsertColumn(Record<KVGRIDCOLUMN>(lParam)) : 0;
    case KVGRIDMSG_DELETECOLUMNS: {
        if (!lParam) return 0;
        const KVGRIDINFO* i = Record<KVGRIDINFO>(lParam);
        return DeleteColumns(i->col1, i->col2);
    }
    case KVGRIDMSG_DELETEROWS: {
        if (!lParam) return 0;
        const KVGRIDINFO* i = Record<KVGRIDINFO>(lParam);
        return DeleteRows(i->row1, i->row2);
    }
    case KVGRIDMSG_MOVECOLUMNS: {
        if (!lParam) return 0;
        const KVGRIDINFO* i = Record<KVGRIDINFO>(lParam);
        // For the two move messages value2 holds the target position, cut to 32 bits.
        return MoveColumns(i->col1, i->col2, static_cast<int32_t>(i->value2));
    }
    case KVGRIDMSG_MOVEROWS: {
        if (!lParam) return 0;
        const KVGRIDINFO* i = Record<KVGRIDINFO>(lParam);
        return MoveRows(i->row1, i->row2, static_cast<int32_t>(i->value2));
    }
    case KVGRIDMSG_GET:
        // The row count and the selection count are returned directly and need no record. Every
        // other sub-code writes through lParam, so a null one is answered with 0 before Get is
        // entered.
        return lParam || wParam == KVGRIDGET_ROWCOUNT || wParam == KVGRIDGET_SELCOUNT ? Get(wParam, lParam) : 0;
    case KVGRIDMSG_SET:
        // Each set sub-code reads a record, so here a null lParam is refused without exception.
        return lParam ? Set(wParam, lParam) : 0;
    default:
        return ::DefWindowProc(m_hWnd, msg, wParam, lParam);
    }
}

}  // namespace kvgrid
