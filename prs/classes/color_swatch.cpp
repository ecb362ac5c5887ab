// The colour swatch window class "KVPrsClr" and its window object.
#include "color_swatch.h"

#include "afx/afx_wnd.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Red, green and blue as the table is read, row by row. Row 3, column 5 and
// row 5, column 6 are the values the swatch has always shown.
constexpr std::array<COLORREF, kPrsSwatchCells> kInitialColors = {
    RGB(0xFF, 0x80, 0x80), RGB(0xFF, 0xFF, 0xFF), RGB(0x80, 0xFF, 0x80), RGB(0x00, 0xFF, 0x80), RGB(0x80, 0xFF, 0xFF),
    RGB(0x00, 0x80, 0xFF), RGB(0xFF, 0x80, 0xC0), RGB(0xFF, 0x80, 0xFF), RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0xFF, 0x80),
    RGB(0x80, 0xFF, 0x00), RGB(0x00, 0xFF, 0x40), RGB(0x00, 0xFF, 0xFF), RGB(0x00, 0x80, 0xC0), RGB(0x80, 0x80, 0xC0),
    RGB(0xFF, 0x00, 0xFF), RGB(0x80, 0x40, 0x40), RGB(0xFF, 0xFF, 0x00), RGB(0x00, 0xFF, 0x00), RGB(0x00, 0x80, 0x80),
    RGB(0x00, 0x40, 0x80), RGB(0x80, 0x80, 0xFF), RGB(0x80, 0x00, 0x40), RGB(0xFF, 0x00, 0x80), RGB(0x80, 0x00, 0x00),
    RGB(0xFF, 0x80, 0x00), RGB(0x00, 0x80, 0x00), RGB(0x00, 0x80, 0x40), RGB(0x00, 0x00, 0xFF), RGB(0x00, 0x00, 0x0A),
    RGB(0x80, 0x00, 0x80), RGB(0x80, 0x00, 0xFF), RGB(0x40, 0x00, 0x00), RGB(0x80, 0x40, 0x00), RGB(0x00, 0x40, 0x00),
    RGB(0x00, 0x40, 0x40), RGB(0x00, 0x00, 0x80), RGB(0x00, 0x00, 0x40), RGB(0x40, 0x00, 0x40), RGB(0x40, 0x00, 0x80),
    RGB(0x00, 0x00, 0x00), RGB(0x80, 0x80, 0x00), RGB(0x80, 0x80, 0x40), RGB(0x80, 0x80, 0x80), RGB(0x40, 0x80, 0x80),
    RGB(0xC0, 0xC0, 0xC0), RGB(0x82, 0x82, 0x82), RGB(0xFF, 0xFF, 0xFF),
};
// Cell 47, at row 5, column 7. SetColor overwrites it with each colour it is given.
constexpr int kLastCell = kPrsSwatchCells - 1;

// The library's one table: every swatch of the process shows these colours.
std::array<COLORREF, kPrsSwatchCells>& Table() {
    // Static and writable, so a colour set through one swatch is also what the others read, and
    // what they draw at their next paint.
    static std::array<COLORREF, kPrsSwatchCells> table = kInitialColors;
    return table;
}

RECT MakeRect(int left, int top, int right, int bottom) {
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
            static_cast<int16_t>(bottom)};
}

// Window object of one swatch. PRSCLRWNDPROC creates it, passes messages to WindowProc and deletes
// it with the window. The selection is kept as row and column; the colour is looked up in the
// shared table whenever it is asked for, so it can change without a new selection.
class CPrsColorSwatch : public CWnd {
public:
    // Row and column index the table and the cells unchecked. They must stay within 0 to 5 and 0
    // to 7, as Select's callers here ensure.
    int16_t selectedRow = 0;
    int16_t selectedColumn = 0;
    int16_t margin = kPrsSwatchMargin;
    int16_t cellWidth = 0;
    int16_t cellHeight = 0;
    // Kept per window: each swatch hit-tests and paints with its own cells.
    std::array<RECT, kPrsSwatchCells> cells{};

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_CREATE:
            Layout();
            break;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Tells the system that the background is dealt with, so the class's white brush is
            // not used to fill it before Paint.
            return 1;
        case WM_GETDLGCODE:
            // Without this a dialog would use the arrow keys to move between its controls, and
            // OnArrow would not see them.
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN: {
            // The halves of lParam are signed coordinates; the casts keep a negative one negative.
            POINT pt{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
            int cell = CellAt(pt);
            // A click in a gap or on a border gives -1 and leaves the selection alone. Cell 13
            // becomes row 1, column 5.
            if (cell >= 0) Select(cell / kPrsSwatchColumns, cell % kPrsSwatchColumns);
            // The selection moves before the focus comes. Select then draws no focus frame in an
            // unfocused swatch, and WM_SETFOCUS puts it around the new cell.
            LRESULT r = CWnd::WindowProc(msg, wParam, lParam);
            ::SetFocus(m_hWnd);
            return r;
        }
        case WM_KEYDOWN:
            if (OnArrow(static_cast<UINT>(wParam))) return 0;
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The same drawing serves both messages: the frame appears with the focus and a second
            // drawing in the same place removes it. This holds as long as Select moves the frame
            // along with the selection.
            ToggleFocus(Index(selectedRow, selectedColumn));
            return 0;
        case kPrsSwatchSetColor:
            SetColor(static_cast<COLORREF>(lParam));
            return 0;
        case kPrsSwatchGetColor:
            if (auto* out = reinterpret_cast<COLORREF*>(lParam)) *out = Table()[Index(selectedRow, selectedColumn)];
            return 0;
        default:
            break;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }

    static int Index(int row, int column) { return row * kPrsSwatchColumns + column; }

private:
    // Runs once, on WM_CREATE; a later change of size leaves the cells as they are. A client width
    // of 400 gives 400 / 8 - 4 = 46 for a cell, so the columns start at 2, 52, 102 and so on, the
    // last one ending at 398.
    void Layout() {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        cellWidth = static_cast<int16_t>(client.right / kPrsSwatchColumns - 2 * margin);
        cellHeight = static_cast<int16_t>(client.bottom / kPrsSwatchRows - 2 * margin);
        selectedRow = selectedColumn = 0;
        int top = margin;
        for (int r = 0; r < kPrsSwatchRows; ++r) {
            int left = margin;
            for (int c = 0; c < kPrsSwatchColumns; ++c) {
                cells[static_cast<size_t>(Index(r, c))] = MakeRect(left, top, left + cellWidth, top + cellHeight);
                left += cellWidth + 2 * margin;
            }
            top += cellHeight + margin;
        }
    }

    // The cell whose rectangle holds the point inside its border.
    int CellAt(POINT pt) const {
        for (int i = 0; i < kPrsSwatchCells; ++i) {
            const RECT& rc = cells[static_cast<size_t>(i)];
            // The edges themselves don't count: in a cell from 2 to 48, x = 2 misses and x = 3
            // hits.
            if (pt.x > rc.left && pt.x < rc.right && pt.y > rc.top && pt.y < rc.bottom) return i;
        }
        return -1;
    }

    void DrawCell(HDC dc, int cell, bool selected) const {
        const RECT& rc = cells[static_cast<size_t>(cell)];
        HBRUSH brush = CreateSolidBrush(Table()[static_cast<size_t>(cell)]);
        HGDIOBJ old = SelectObject(dc, brush);
        Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
        // The brush has to be out of the device context before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(brush);
        if (selected) {
            // The second outline lies one pixel inside the first; the null brush keeps it from
            // filling over the colour. Drawing the cell unselected fills the inside again and so
            // removes this outline.
            old = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
            SelectObject(dc, old);
        }
    }

    void Paint() {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        int selected = Index(selectedRow, selectedColumn);
        for (int i = 0; i < kPrsSwatchCells; ++i) DrawCell(dc, i, false);
        DrawCell(dc, selected, true);
        // Drawn under the same condition as in Select, so that the next toggle finds a frame to
        // remove.
        if (::GetFocus() == m_hWnd) FocusFrame(dc, selected);
        EndPaint(m_hWnd, &ps);
    }

    void FocusFrame(HDC dc, int cell) const {
        RECT rc = cells[static_cast<size_t>(cell)];
        // One pixel outside the cell, in the gap between cells, so redrawing a cell doesn't touch
        // the frame. DrawFocusRect inverts, which makes a second call undo the first.
        InflateRect(&rc, 1, 1);
        DrawFocusRect(dc, &rc);
    }

    void ToggleFocus(int cell) {
        HDC dc = GetDC(m_hWnd);
        FocusFrame(dc, cell);
        ReleaseDC(m_hWnd, dc);
    }

    void Select(int row, int column) {
        int before = Index(selectedRow, selectedColumn), after = Index(row, column);
        selectedRow = static_cast<int16_t>(row);
        selectedColumn = static_cast<int16_t>(column);
        HDC dc = GetDC(m_hWnd);
        bool focused = ::GetFocus() == m_hWnd;
        // The frame toggles: it is taken off the old cell before that cell is
        // drawn again, and put on the new one after.
        if (focused && before != after) FocusFrame(dc, before);
        // With before and after equal this one drawing is all that happens, which shows a changed
        // colour in the selected cell.
        DrawCell(dc, after, true);
        if (before != after) DrawCell(dc, before, false);
        if (focused && before != after) FocusFrame(dc, after);
        ReleaseDC(m_hWnd, dc);
    }

    bool OnArrow(UINT key) {
        int row = selectedRow, column = selectedColumn;
        switch (key) {
        case VK_LEFT:
            if (column > 0) --column;
            break;
        case VK_RIGHT:
            if (column < kPrsSwatchColumns - 1) ++column;
            break;
        case VK_UP:
            if (row > 0) --row;
            break;
        case VK_DOWN:
            if (row < kPrsSwatchRows - 1) ++row;
            break;
        default:
            return false;
        }
        if (row != selectedRow || column != selectedColumn) Select(row, column);
        // An arrow key at the edge of the grid is also taken as handled, though nothing moves.
        return true;
    }

    void SetColor(COLORREF color) {
        // Stored before the search, so the loop below finds a match at the latest in cell 47.
        // RGB(0xFF, 0, 0) is found in cell 8, row 1, column 0; a colour not among the others
        // selects the last cell. The colour that was there before is lost to every swatch.
        Table()[kLastCell] = color;
        int cell = 0;
        while (Table()[static_cast<size_t>(cell)] != color) ++cell;
        // Just the cell's own rectangle is invalid: a focus frame around it lies outside, and
        // clipping keeps Paint from inverting it.
        InvalidateRect(m_hWnd, &cells[kLastCell], FALSE);
        Select(cell / kPrsSwatchColumns, cell % kPrsSwatchColumns);
        ::UpdateWindow(m_hWnd);
    }
};

// Null for a window without a permanent object and for one whose object is of another class.
CPrsColorSwatch* SwatchOf(HWND hwnd) { return dynamic_cast<CPrsColorSwatch*>(CWnd::FromHandlePermanent(hwnd)); }

}  // namespace

COLORREF PrsSwatchColor(int row, int column) {
    // The position is not checked; row and column must name a cell of the grid.
    return Table()[static_cast<size_t>(CPrsColorSwatch::Index(row, column))];
}

bool PrsSwatchSelection(HWND swatch, int* row, int* column) {
    CPrsColorSwatch* s = SwatchOf(swatch);
    // The outputs are left untouched when the window is no swatch.
    if (!s) return false;
    *row = s->selectedRow;
    *column = s->selectedColumn;
    return true;
}

bool PrsSwatchCellRect(HWND swatch, int row, int column, RECT* rect) {
    CPrsColorSwatch* s = SwatchOf(swatch);
    if (!s) return false;
    *rect = s->cells[static_cast<size_t>(CPrsColorSwatch::Index(row, column))];
    return true;
}

// Repaints nothing: open swatches keep their selection and show the first colours when next
// painted.
void PrsResetSwatchTable() { Table() = kInitialColors; }

extern "C" KV_EXPORT LRESULT PRSCLRWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The object is made on this message, so WM_CREATE already reaches its Layout. Anything
    // arriving earlier finds no object and gets the default handling.
    if (msg == WM_NCCREATE) {
        auto* swatch = new (std::nothrow) CPrsColorSwatch;
        if (!swatch) return FALSE;
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        if (!r || !swatch->Attach(hwnd)) {
            delete swatch;
            // FALSE here makes the creation of the window fail, so no swatch window is left
            // without its object.
            return FALSE;
        }
        return r;
    }
    CPrsColorSwatch* swatch = SwatchOf(hwnd);
    if (!swatch) return DefWindowProc(hwnd, msg, wParam, lParam);
    // The last message a window gets. The object is detached before it is deleted, and nothing may
    // use it afterwards.
    if (msg == WM_NCDESTROY) {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        swatch->Detach();
        delete swatch;
        return r;
    }
    return swatch->WindowProc(msg, wParam, lParam);
}

bool PrsRegisterSwatchClass(HINSTANCE instance) {
    WNDCLASS wc{};
    // CS_GLOBALCLASS lets dialogs created by other modules of the process use the class by name.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = &PRSCLRWNDPROC;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kPrsSwatchClassName;
    return RegisterClass(&wc) != 0;
}

void PrsUnregisterSwatchClass(HINSTANCE instance) { UnregisterClass(kPrsSwatchClassName, instance); }
