// Defining a combo: the list grid built from the host's columns, the list's
// size from the leading columns and rows, and the list's place on screen
// below or above the combo.
#include <algorithm>

#include "combo_window.h"
#include "win/user.h"

namespace kvcombo {

namespace {

// Turns the host's KVCOMBODEF into a working list. Define closes down the old list, corrects the
// definition's values into m_def, sends the grid a definition derived from them, asks the host for
// each column through NotifyHost, and ends by reckoning the list's size for PlaceDropDown. m_state
// guards the rest: it is 0 from the start of a definition until the columns are in, and SelectRow,
// GetSelection and PlaceDropDown do nothing useful while it is 0. A definition that fails halfway
// therefore leaves the list unusable until the next good one.
constexpr uint32_t kListStyleBase =
    KVGS_LISTBOX | KVGS_FULLPAGE | KVGS_LISTBOXMARK | KVGS_NONEWROW | KVGS_NEWROWONLY | KVGS_NOCOLMOVE | KVGS_NOROWMOVE;
// A column narrower than this is given the list's default width.
constexpr int16_t kNarrowestColumn = 22;
constexpr int16_t kDefaultItemHeight = 20;
constexpr int16_t kDefaultVisibleRows = 7;
constexpr COLORREF kColorHighByte = 0xFF000000;
constexpr COLORREF kWhite = 0x00FFFFFF;

// The grid's standard definition, the start of every list definition.
KVGRIDDEF ListDefinitionInitial() {
    KVGRIDDEF d{};
    d.style = 0x000D0021;
    d.rowHeight = 20;
    d.colWidth = 60;
    d.rowHeaderWidth = 60;
    d.colHeaderHeight = 22;
    d.cellBackColor = kWhite;
    d.headerBackColor = 0x00C0C0C0;
    d.selBackColor = kGridDefaultColor;
    d.selTextColor = kGridDefaultColor;
    d.formatsOn = 1;
    d.ctrlISwitch = 1;
    d.rowCount = 500;
    d.colCount = 500;
    d.visible = {-1, -1, -1, -1, 0, 0, 0, 0};
    return d;
}

}  // namespace

// The host works on a copy of m_info, which is taken over only when it answers 0 or more, so a
// refusal leaves m_info as it was. Having no callback counts as a refusal. Data behind a pointer
// in value is not copied: the host writes to it directly.
int16_t CComboWnd::NotifyHost(uint16_t code) {
    if (!m_def.callback) return -1;
    KVGRIDINFO copy = m_info;
    int16_t result = m_def.callback(m_hWnd, m_def.userData, code, &copy);
    if (result >= 0) m_info = copy;
    return result;
}

LRESULT CComboWnd::Define(const KVCOMBODEF* def) {
    KVGRIDDEF list = ListDefinitionInitial();
    // Cleared first, so that closing the old list below cannot notify the host through NotifyHost;
    // a null definition stops here and leaves the combo without a host.
    m_def.callback = nullptr;
    if (!def) return 0;
    // Ends a press in progress and its capture. That may itself send a click that toggles the
    // list, so the check for an open list comes after it.
    if (m_button.m_hWnd) m_button.SendMessage(WM_LBUTTONUP, 0, 0);
    if (m_edit.m_hWnd) m_edit.ShowWindow(SW_HIDE);
    if (m_list.m_hWnd && m_list.IsWindowVisible()) CloseDropDown();
    m_state = 0;

    const ComboResources& r = Resources();
    // Compares with the old definition, so it has to run before m_def is overwritten.
    if ((def->shortButton != 0) != (m_def.shortButton != 0) && m_button.m_hWnd) {
        RECT client{};
        GetClientRect(&client);
        ::MoveWindow(m_button.m_hWnd, client.right - r.vscrollWidth, 0, r.vscrollWidth,
                     def->shortButton ? r.vscrollArrowHeight : client.bottom, TRUE);
    }

    m_def = *def;
    // The default of 20 equals the row height the list definition starts with, so only a height
    // given by the host is copied to it.
    if (m_def.itemHeight <= 0)
        m_def.itemHeight = kDefaultItemHeight;
    else
        list.rowHeight = m_def.itemHeight;
    // The column count is corrected first because the next two checks measure against it: with 3
    // columns, a display column of 5 falls back to 1.
    if (m_def.columnCount < 1) m_def.columnCount = 1;
    if (m_def.displayColumn < 1 || m_def.displayColumn > m_def.columnCount) m_def.displayColumn = 1;
    if (m_def.visibleColumns < 1 || m_def.visibleColumns > m_def.columnCount) m_def.visibleColumns = 1;
    if (m_def.visibleRows < 1) m_def.visibleRows = kDefaultVisibleRows;
    if (!(m_def.style & KVCS_DROPDOWNLIST) && m_edit.m_hWnd) m_edit.ShowWindow(SW_SHOWNA);
    // A value with its high byte set is not a plain RGB colour and becomes white, or black for
    // text. This precedes the list definition, which takes its colours from m_def.
    if (m_def.backColor & kColorHighByte) m_def.backColor = kWhite;
    if (m_def.textColor & kColorHighByte) m_def.textColor = 0;

    list.style = kListStyleBase | (m_def.style & KVCS_GRIDBITS);
    list.cellTextColor = m_def.textColor;
    list.cellBackColor = m_def.backColor;
    list.headerBackColor = kWhite;
    list.noActivate = 1;
    list.userData = static_cast<KVGRID*>(&m_list);
    list.callback = &KVGRID::KVGRIDCALLBACK;
    if (!m_list.m_hWnd || !m_list.SendMessage(KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&list))) return 0;

    // Widths add up in 32 bits: a host's widths cannot wrap the sum.
    int32_t width = 0;
    for (int16_t n = 1; n <= m_def.columnCount; ++n) {
        KVGRIDCOLUMN column = KvGridColumnInitial();
        column.number = n;
        column.cellKind = kGridCellText;
        // The host fills in the local column through this pointer; the value is reset after the
        // loop because the column no longer exists then.
        m_info.value = reinterpret_cast<intptr_t>(&column);
        if (NotifyHost(KVCN_GETLISTCOLUMN) < 0) return 0;
        if (column.width > 0 && column.width < kNarrowestColumn) column.width = 0;
        if (!m_list.SendMessage(KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column))) return 0;
        if (n <= m_def.visibleColumns) {
            width += column.width ? column.width : list.colWidth;
            // Wide columns cut the visible count short. On a screen 1024 wide the limit is 341:
            // with four visible columns of 150, 120, 100 and 80 the sum reaches 370 at the third,
            // which still counts in full, and the fourth is left to scrolling.
            if (width > r.screenWidth / 3) m_def.visibleColumns = n;
        }
    }
    m_info.value = 0;

    m_state = 2;
    m_list.SendMessage(KVGRIDMSG_ENDDEFINE, 0, 0);
    // Must be nonzero before PlaceDropDown below, which returns at once in state 0.
    m_state = 1;
    m_selectionPending = 1;

    const uint32_t style = list.style;
    if (!(style & KVGS_NOROWHEADERS)) width += list.rowHeaderWidth;
    // The height is reckoned in 32 bits and kept within the screen: a large
    // number of visible rows must not wrap it.
    int32_t height = int32_t{m_def.visibleRows} * list.rowHeight;
    if (!(style & KVGS_NOCOLHEADERS)) height += list.colHeaderHeight;
    if (m_def.visibleColumns < m_def.columnCount) height += r.hscrollHeight;
    height += 1;
    m_listWidth = static_cast<int16_t>(std::min<int32_t>(width, INT16_MAX));
    m_listHeight = static_cast<int16_t>(std::min<int32_t>(height, std::max(r.screenHeight, 1)));
    PlaceDropDown();
    return 1;
}

// A positive row becomes the current cell, in the first visible column because the grid wants a
// whole cell. A negative row sends a select request with an empty range instead, and 0 is ignored.
LRESULT CComboWnd::SelectRow(int32_t row) {
    if (row == 0 || m_state == 0) return 0;
    if (row > 0) {
        KVGRIDVISIBLE visible{};
        if (!m_list.SendMessage(KVGRIDMSG_GET, KVGRIDGET_VISIBLEALT, reinterpret_cast<LPARAM>(&visible))) return 0;
        KVGRIDCELL cell{};
        cell.row = row;
        cell.col = visible.firstCol;
        return m_list.SendMessage(KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&cell));
    }
    KVGRIDINFO clear{};
    clear.value2 = '+';
    return m_list.SendMessage(KVGRIDMSG_SET, KVGRIDSET_SELECT, reinterpret_cast<LPARAM>(&clear));
}

// Gives the first row of the grid's selection, or -1 when no list is defined or the grid does not
// answer.
int32_t CComboWnd::GetSelection() {
    if (m_state == 0) return -1;
    KVGRIDINFO sel{};
    if (!m_list.SendMessage(KVGRIDMSG_GET, KVGRIDGET_SELECTION, reinterpret_cast<LPARAM>(&sel))) return -1;
    return sel.row1;
}

LRESULT CComboWnd::SetColors(const KVCOMBODEF* def) {
    if (!def) return 1;
    m_def.textColor = def->textColor;
    m_def.backColor = def->backColor;
    m_def.editBrush = def->editBrush;
    Invalidate();
    return 1;
}

void CComboWnd::PlaceDropDown() {
    if (m_state == 0 || !m_list.m_hWnd) return;
    const ComboResources& r = Resources();
    RECT combo{};
    GetWindowRect(&combo);
    // With a short button the list hangs from the button's lower edge, not from that of the taller
    // combo.
    if (m_def.shortButton && m_button.m_hWnd) {
        RECT button{};
        ::GetWindowRect(m_button.m_hWnd, &button);
        combo.bottom = button.bottom;
    }
    const int width = std::max<int>(m_listWidth, combo.right - combo.left);
    const int height = m_listHeight;
    bool above = false;
    if (combo.bottom + height > r.screenHeight) {
        const int top = combo.top - height;
        // Above is taken when the list fits there or overflows less than below. On a screen 768
        // high, a combo from 400 to 420 with a list of 700 gives top = -300; 1068 is less than
        // 1120, so the list goes above and is trimmed to 0 through 400.
        above = top >= 0 || r.screenHeight - top < combo.bottom + height;
    }
    RECT place{};
    if (above) {
        place.bottom = combo.top;
        place.top = std::max(0, place.bottom - height);
    } else {
        place.top = combo.bottom;
        place.bottom = std::min(place.top + height, r.screenHeight);
    }
    place.left = std::max<int>(0, combo.left);
    place.right = place.left + width;
    ::MoveWindow(m_list.m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

}  // namespace kvcombo
