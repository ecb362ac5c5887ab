// Painting: the cells that meet the clip box with their grid lines, header
// cells with row numbers or column letters, buttons and check boxes, the
// current-row marker and the NOT-XOR frame of the current cell; into the
// window, a host's device context, or a printer's.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "afx/afx_doc.h"
#include "grid_window.h"
#include "win/gdi.h"
#include "win/user.h"

namespace kvgrid {

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kMarkerWidth = 13;
constexpr int kMarkerHeight = 11;
// Room for the box of 12 and a gap of 4 before the caption.
constexpr int kCheckReserve = 16;
constexpr int kCheckBox = 12;
// The logical span whose size on the screen gives the preview's scale.
constexpr int kPreviewSpan = 15000;
// What SetTextColor answers when it was not called.
constexpr COLORREF kNoColour = 0xFFFFFFFF;

// The brush of the last cell background used, kept between paints.
struct CellBrush {
    HBRUSH brush = 0;
    COLORREF colour = kWhite;
    // The brush belongs to this object: callers must not delete it, and it lasts only until
    // another colour is asked for. The test for no brush matters at the start, when the colour
    // already reads white.
    HBRUSH For(COLORREF c) {
        if (!brush || c != colour) {
            if (brush) DeleteObject(brush);
            brush = CreateSolidBrush(c);
            colour = c;
        }
        return brush;
    }
    ~CellBrush() {
        if (brush) DeleteObject(brush);
    }
};
// Shared by the grids drawn through this file, so one grid's paint can replace the brush another
// used last.
CellBrush g_cellBrush;

// FillRect leaves out the right and bottom edges, so neighbouring rectangles may share a
// coordinate without overlapping.
void FillSolid(HDC hdc, const RECT& rc, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(hdc, &rc, b);
    DeleteObject(b);
}

// LineTo does not draw its end point, so callers pass one pixel beyond the last one they want.
void Line(HDC hdc, int x0, int y0, int x1, int y1) {
    MoveTo(hdc, x0, y0);
    LineTo(hdc, x1, y1);
}

bool Checked(const KVGRIDCELL& c) {
    // A checked cell may carry the value 1 in place of a text.
    if (reinterpret_cast<uintptr_t>(c.text) == 1) return true;
    // Read only after the test for 1 above, which is no address of a string.
    return c.text && c.text[0] == '1';
}

// An empty string counts as a text here; just null and the value 1 do not.
bool HasText(const KVGRIDCELL& c) { return c.text && reinterpret_cast<uintptr_t>(c.text) != 1; }

}  // namespace

// Counts in letters without a zero: 28 leaves 2, so B, then 1, so A, giving AB. Numbers below 1
// give an empty string.
std::string ColumnLetters(int32_t n) {
    std::string s;
    while (n > 0) {
        int32_t r = n % 26;
        // A remainder of 0 stands for Z and borrows one from the next place: 52 gives Z, then 52 /
        // 26 - 1 = 1, so AZ.
        if (r == 0) {
            s.insert(s.begin(), 'Z');
            n = n / 26 - 1;
        } else {
            s.insert(s.begin(), static_cast<char>('A' + r - 1));
            n /= 26;
        }
    }
    return s;
}

// ---------------------------------------------------------------- pieces
void CGridWindow::FillEmptyArea(HDC hdc, const RECT& rc) {
    if (m_printing && !m_def.printBackgrounds) return;
    // The caller's edges may meet or cross when nothing is left over beyond the last cell.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    FillSolid(hdc, rc, m_def.headerBackColor);
}

// Returns 0 if nothing could be drawn, so that DrawDataCell can fill the cell instead. The bitmap
// is not deleted here.
int CGridWindow::StretchCellBitmap(HDC hdc, HBITMAP bitmap, const RECT& rc) {
    if (!bitmap) return 0;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem) return 0;
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    HGDIOBJ old = SelectObject(mem, bitmap);
    StretchBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, mem, 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
    // The bitmap must be out of the memory DC before that is deleted, and free to be selected
    // again for the next paint.
    SelectObject(mem, old);
    DeleteDC(mem);
    return 1;
}

// Draws header cells and the faces of button cells alike. For a button the flat style and the
// print setting do not apply.
void CGridWindow::DrawHeaderCell(HDC hdc, const KVGRIDCELL& cell, const char* text, bool pressed, bool button) {
    const int l = cell.left, t = cell.top, r = cell.right, b = cell.bottom;
    const bool flat = !button && (m_def.style & KVGS_FLATHEADERS);
    const bool effects = button || (!flat && !(m_printing && !m_def.print3DHeaders));
    const COLORREF face = button ? kLightGrey : m_def.headerBackColor;
    if (effects) {
        // The left and top edges are light on a raised cell and dark on a pressed one.
        const COLORREF strip = pressed ? kDarkGrey : kWhite;
        FillSolid(hdc,
                  RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(l + 2),
                       static_cast<int16_t>(b)},
                  strip);
        FillSolid(hdc,
                  RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                       static_cast<int16_t>(t + 2)},
                  strip);
    }
    RECT area;
    // Without a shadow on the right and bottom the face reaches those edges; with one it ends 2
    // pixels earlier. A raised cell 100 wide has its face from 2 to 98, a pressed one from 2 to
    // 100.
    if (pressed || flat || !effects) {
        area = RECT{static_cast<int16_t>(l + 2), static_cast<int16_t>(t + 2), static_cast<int16_t>(r),
                    static_cast<int16_t>(b)};
    } else {
        // An L-shaped shadow 2 pixels wide along the bottom and right, with slanted ends where it
        // meets the light strips.
        POINT shadow[] = {{static_cast<int16_t>(l), static_cast<int16_t>(b)},
                          {static_cast<int16_t>(l + 2), static_cast<int16_t>(b - 2)},
                          {static_cast<int16_t>(r - 2), static_cast<int16_t>(b - 2)},
                          {static_cast<int16_t>(r - 2), static_cast<int16_t>(t + 2)},
                          {static_cast<int16_t>(r), static_cast<int16_t>(t)},
                          {static_cast<int16_t>(r), static_cast<int16_t>(b)}};
        // Without a pen the polygon gets no outline, which would otherwise add to its width.
        HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(hdc, Resources().darkGreyBrush);
        Polygon(hdc, shadow, 6);
        SelectObject(hdc, oldBrush);
        SelectObject(hdc, oldPen);
        area = RECT{static_cast<int16_t>(l + 2), static_cast<int16_t>(t + 2), static_cast<int16_t>(r - 2),
                    static_cast<int16_t>(b - 2)};
    }
    // A flat header on the screen is filled with the header colour; printed
    // without its effects it keeps the paper.
    if (effects) {
        FillSolid(hdc, area, face);
    } else if (flat && !m_printing) {
        FillSolid(
            hdc,
            RECT{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)},
            face);
    }
    // A cell without text is finished here, with its face already drawn.
    if (!text || !*text) return;
    HGDIOBJ oldFont = cell.font ? SelectObject(hdc, cell.font) : 0;
    // A colour out of the RGB range leaves the DC's own in place, and kNoColour records that there
    // is nothing to put back.
    COLORREF oldColour = cell.textColor <= 0x00FFFFFF ? SetTextColor(hdc, cell.textColor) : kNoColour;
    COLORREF oldBk = SetBkColor(hdc, kLightGrey);
    const int len = static_cast<int>(std::strlen(text));
    SIZE ext{};
    GetTextExtentPoint(hdc, text, len, &ext);
    const int tw = ext.cx + 1, th = ext.cy + 1;
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    // Text taller than the area starts at its top, so that the cut falls at the bottom.
    int y = th < ah ? area.top + (ah - th) / 2 : area.top;
    int x;
    UINT align = TA_LEFT | TA_TOP;
    // Text that does not fit starts at the left whatever its alignment, so its beginning stays
    // readable. Otherwise 4 centres and 2 aligns to the right.
    if (tw > aw - 2)
        x = area.left;
    else if (cell.alignment == 4)
        x = area.left + (aw - tw) / 2;
    else if (cell.alignment == 2) {
        x = area.right - 2;
        // With this alignment x is the text's right end, not its start.
        align = TA_RIGHT | TA_TOP;
    } else
        x = area.left + 2;
    UINT oldAlign = SetTextAlign(hdc, align);
    ExtTextOut(hdc, x, y, ETO_CLIPPED, &area, text, static_cast<UINT>(len), nullptr);
    SetTextAlign(hdc, oldAlign);
    SetBkColor(hdc, oldBk);
    if (oldColour != kNoColour) SetTextColor(hdc, oldColour);
    if (oldFont) SelectObject(hdc, oldFont);
}

// Tells whether the line below a row is black. With 10 host rows and a new row as number 11, these
// are the lines below 0, the last fixed row, 10 and 11. PaintCells and DrawDataCell must agree on
// it, or cells would cover the black lines.
bool CGridWindow::BlackRowLine(int32_t row) const {
    return row == 0 || (row == m_def.fixedRows && row > 0) || row == m_def.rowCount ||
           (IsNewRow(m_def.rowCount) && row == m_def.rowCount - 1);
}

// The same for the line to the right of a column; there is no counterpart to the new row.
bool CGridWindow::BlackColumnLine(int32_t col) const {
    return col == 0 || (col == m_def.fixedCols && col > 0) || col == m_def.colCount;
}

// Expects the DC as PaintCells prepares it, with the grid's font and text colour selected, and
// draws one cell without its lines.
void CGridWindow::DrawDataCell(HDC hdc, KVGRIDCELL& cell) {
    // Without light-grey lines a cell covers the pixel its line would take,
    // but not a black edge line, which stays (the last row's and column's,
    // the fixed strip's, the one above the empty new row).
    RECT rc{cell.left, cell.top, cell.right, cell.bottom};
    if ((m_def.style & KVGS_NOVERTLINES) && !BlackColumnLine(cell.col)) ++rc.right;
    if ((m_def.style & KVGS_NOHORZLINES) && !BlackRowLine(cell.row)) ++rc.bottom;
    // The nearest solid colour serves for both the brush and the text background, so the two
    // cannot differ within a cell.
    const COLORREF back = GetNearestColor(hdc, cell.backColor);
    const int16_t kind = cell.cellKind;
    const bool checked = (kind == kGridCellTwoState || kind == kGridCellCheckBox) && Checked(cell);
    if (kind == kGridCellPushButton || kind == kGridCellTwoState) {
        std::string caption = cell.text2 ? cell.text2 : "";
        if (kind == kGridCellTwoState) {
            size_t comma = caption.find(',');
            // The caption holds both states, the part before the comma for off and the part after
            // it for on. Without a comma both show the same.
            if (comma != std::string::npos) caption = checked ? caption.substr(comma + 1) : caption.substr(0, comma);
        }
        KVGRIDCELL face = cell;
        // One pixel in on each side leaves room for the black frame drawn below.
        face.left = static_cast<int16_t>(rc.left + 1);
        face.top = static_cast<int16_t>(rc.top + 1);
        face.right = static_cast<int16_t>(rc.right - 1);
        face.bottom = static_cast<int16_t>(rc.bottom - 1);
        face.alignment = 4;
        DrawHeaderCell(hdc, face, caption.c_str(), checked, true);
        HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
        HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
        SelectObject(hdc, oldBrush);
        SelectObject(hdc, oldPen);
        return;
    }
    HBRUSH brush = g_cellBrush.For(back);
    SetBkColor(hdc, back);
    // A check box has its caption in text2, because its text holds the state.
    const char* text = kind == kGridCellCheckBox ? cell.text2 : (HasText(cell) ? cell.text : nullptr);
    // No text at all: the bitmap fills the cell, or the background if there is none or it cannot
    // be drawn. The value 1 goes on and ends as an empty text.
    if (kind != kGridCellCheckBox && !HasText(cell) && reinterpret_cast<uintptr_t>(cell.text) != 1) {
        if (!cell.text && StretchCellBitmap(hdc, cell.bitmap, rc)) return;
        FillRect(hdc, &rc, brush);
        return;
    }
    if (!text) text = "";
    // A check box goes on without a caption, as its box must still be drawn.
    if (!*text && kind != kGridCellCheckBox) {
        FillRect(hdc, &rc, brush);
        return;
    }
    // Font and colour are changed only where they differ from the grid's, which PaintCells has
    // already set.
    HGDIOBJ oldFont = (cell.font && cell.font != m_def.cellFont) ? SelectObject(hdc, cell.font) : 0;
    COLORREF oldColour = cell.textColor != m_def.cellTextColor ? SetTextColor(hdc, cell.textColor) : kNoColour;
    const int len = static_cast<int>(std::strlen(text));
    SIZE ext{};
    GetTextExtentPoint(hdc, text, len, &ext);
    const int reserve = kind == kGridCellCheckBox ? kCheckReserve : 0;
    const int width = rc.right - rc.left;
    // The text call also paints the background in its clip rectangle. A print without backgrounds
    // leaves that out.
    const bool opaque = !(m_printing && !m_def.printBackgrounds);
    RECT clip = rc;
    int x;
    UINT align = TA_LEFT | TA_TOP;
    // Two pixels stay free on each side: in a cell 60 wide without a check box, text over 56
    // counts as too wide.
    if (ext.cx + reserve > width - 4) {
        // Too wide: left-aligned, cut 2 pixels before the edge, whose strip
        // keeps the background.
        x = rc.left + 2 + reserve;
        clip.right = static_cast<int16_t>(rc.right - 2);
        RECT strip{clip.right, rc.top, rc.right, rc.bottom};
        // The text call below covers only the narrowed clip, so this strip has to be filled
        // separately.
        FillRect(hdc, &strip, brush);
    } else if (cell.alignment == 4) {
        // Box and caption are centred as one. With width 100, text 40 and the reserve of 16, the
        // text starts at 22 + 16 = 38 and the box at 22.
        x = rc.left + (width - ext.cx - reserve) / 2 + reserve;
    } else if (cell.alignment == 2 && kind != kGridCellCheckBox) {
        // Check boxes are kept out of this case, since the box is placed from x and needs it to be
        // the text's left end.
        x = rc.right - 2;
        align = TA_RIGHT | TA_TOP;
    } else {
        x = rc.left + 2 + reserve;
    }
    int y = rc.top + 2;
    // A check box caption is centred like its box, while other texts keep to 2 pixels below the
    // top.
    if (kind == kGridCellCheckBox && ext.cy < rc.bottom - rc.top) y = rc.top + (rc.bottom - rc.top - ext.cy) / 2;
    UINT oldAlign = SetTextAlign(hdc, align);
    ExtTextOut(hdc, x, y, ETO_CLIPPED | (opaque ? ETO_OPAQUE : 0), &clip, text, static_cast<UINT>(len), nullptr);
    SetTextAlign(hdc, oldAlign);
    if (kind == kGridCellCheckBox) {
        const int bx = x - kCheckReserve;
        const int by = rc.top + (rc.bottom - rc.top - kCheckBox) / 2;
        HPEN pen = CreatePen(PS_SOLID, 1, cell.textColor <= 0x00FFFFFF ? cell.textColor : 0);
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        Rectangle(hdc, bx, by, bx + kCheckBox, by + kCheckBox);
        if (checked) {
            // Both diagonals run one pixel past the box because the end point is not drawn, so
            // they finish in its corners.
            Line(hdc, bx, by, bx + kCheckBox, by + kCheckBox);
            Line(hdc, bx + kCheckBox - 1, by, bx - 1, by + kCheckBox);
        }
        SelectObject(hdc, oldBrush);
        SelectObject(hdc, oldPen);
        // The pen may be deleted only after the old one is back in the DC.
        DeleteObject(pen);
    }
    if (oldColour != kNoColour) SetTextColor(hdc, oldColour);
    if (oldFont) SelectObject(hdc, oldFont);
}

// Chooses the text, bitmap and alignment for a column or row header. May change the cell's font
// and alignment, so the record is not as GetCellInfo left it afterwards.
void CGridWindow::DrawHeader(HDC hdc, KVGRIDCELL& cell) {
    const bool pressed = (cell.flags & KVGCF_SELECTED) != 0;
    if (!cell.font) cell.font = Resources().boldFont;
    if (cell.row == 0) {
        cell.alignment = 4;
        std::string text;
        // The corner cell where both headers meet gets a face and no text.
        if (cell.col > 0) {
            if (HasText(cell)) {
                text = cell.text;
            } else if (cell.bitmap) {
                RECT rc{cell.left, cell.top, cell.right, cell.bottom};
                StretchCellBitmap(hdc, cell.bitmap, rc);
                // The bitmap takes the whole cell, so no face is drawn.
                return;
            } else if (m_def.style & KVGS_COLCOUNTGIVEN) {
                text = ColumnLetters(cell.col);
            }
        }
        DrawHeaderCell(hdc, cell, text.c_str(), pressed, false);
        return;
    }
    // A row header.
    std::string text;
    cell.alignment = 2;
    // Rows the host does not have yet show a star, ahead of a text or number.
    if (IsNewRow(cell.row) || IsPendingNewRow(cell.row)) {
        text = "*";
        cell.alignment = 4;
    } else if (HasText(cell)) {
        text = cell.text;
    } else if (cell.bitmap) {
        RECT rc{cell.left, cell.top, cell.right, cell.bottom};
        StretchCellBitmap(hdc, cell.bitmap, rc);
        text.clear();
    } else if ((m_def.style & KVGS_ROWNUMBERS) && cell.row >= 1 && cell.row <= m_def.rowCount) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(cell.row));
        text = buf;
        cell.alignment = 4;
    }
    // A header cell's face would cover a bitmap just drawn, so it is left out then, except for the
    // new row.
    if (!cell.bitmap || HasText(cell) || IsNewRow(cell.row)) DrawHeaderCell(hdc, cell, text.c_str(), pressed, false);
    if ((m_def.style & KVGS_CURROWMARKER) && cell.row == m_current.row) {
        // The pen marks a row being changed, a pending new row or an open editor; otherwise the
        // plain marker is shown.
        HBITMAP marker =
            (m_rowDirty || m_newRowPending || m_editorShown) ? Resources().penBitmap : Resources().currRowBitmap;
        if (marker) {
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(mem, marker);
            // Centred between margins of 2 pixels: in a cell 20 high, 2 + (20 - 4 - 11) / 2 puts
            // it 4 below the top.
            const int top = cell.top + 2 + (cell.bottom - cell.top - 4 - kMarkerHeight) / 2;
            BitBlt(hdc, cell.left + 2, top, kMarkerWidth, kMarkerHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
    }
}

// ---------------------------------------------------------------- the paint
void CGridWindow::PaintCells(HDC hdc, bool printing) {
    // The drawing methods read this flag, so it must be cleared on the way out of both exits.
    m_printing = printing;
    RECT clip;
    GetClipBox(hdc, &clip);
    if (clip.left < 0) clip.left = 0;
    if (clip.top < 0) clip.top = 0;
    KVGRIDCELL start{};
    // Finds the cell under the clip's top left corner, where painting starts. If there is none,
    // the whole clip is empty area.
    if (!HitTest(clip.left, clip.top, &start)) {
        FillEmptyArea(hdc, clip);
        PaintCurrentCell(hdc, false);
        m_printing = false;
        return;
    }
    // Restored after the loops, so the pens, font, colours and modes chosen here do not stay in
    // the host's or printer's DC.
    const int saved = SaveDC(hdc);
    SelectObject(hdc, Resources().lightGreyPen);
    SetBkMode(hdc, TRANSPARENT);
    SetTextAlign(hdc, TA_LEFT | TA_TOP);
    SetTextColor(hdc, m_def.cellTextColor);
    SelectObject(hdc, m_def.cellFont ? m_def.cellFont : Resources().normalFont);
    const bool lines = !printing || m_def.printLines;
    const HGDIOBJ black = GetStockObject(BLACK_PEN);
    const HGDIOBJ grey = Resources().lightGreyPen;
    const KVGRIDVISIBLE& v = m_def.visible;
    // Jumps from the last fixed column to the first scrolled one: with 2 fixed and 8 as first, the
    // order is 0, 1, 2, 8, 9. The maximum keeps it moving forward while no block is known.
    auto nextCol = [&](int32_t c) { return c == m_def.fixedCols ? std::max(v.firstCol, m_def.fixedCols + 1) : c + 1; };
    auto nextRow = [&](int32_t r) { return r == m_def.fixedRows ? std::max(v.firstRow, m_def.fixedRows + 1) : r + 1; };

    int emptyX = -1, emptyY = -1;
    int32_t row = start.row;
    int y = start.top;
    bool firstRow = true;
    int firstTop = start.top;
    while (true) {
        int32_t col = start.col;
        int x = start.left;
        bool firstCell = true;
        int rowBottom = y - 1;
        while (true) {
            KVGRIDCELL cell{};
            cell.row = row;
            cell.col = col;
            cell.left = static_cast<int16_t>(x);
            cell.top = static_cast<int16_t>(y);
            // Left and top are given. Right and bottom start at -1 and are read back after
            // GetCellInfo has filled the record.
            cell.right = cell.bottom = -1;
            if (!GetCellInfo(&cell, true, true)) {
                // Failing on the first cell means the rows have ended, failing on a later one that
                // the columns have. The place is kept for filling the rest below.
                if (firstCell)
                    emptyY = y;
                else
                    emptyX = x;
                break;
            }
            // The row's line is drawn once, for its full length and before the cells, so cells
            // without grey lines can paint over it.
            if (firstCell) {
                rowBottom = cell.bottom;
                if (lines && cell.height > 0) {
                    if (BlackRowLine(row)) {
                        SelectObject(hdc, black);
                        Line(hdc, cell.left, cell.bottom, clip.right + 1, cell.bottom);
                    } else if (col == 0) {
                        SelectObject(hdc, black);
                        Line(hdc, cell.left, cell.bottom, cell.right + 1, cell.bottom);
                        if (!(m_def.style & KVGS_NOHORZLINES)) {
                            SelectObject(hdc, grey);
                            Line(hdc, cell.right + 1, cell.bottom, clip.right + 1, cell.bottom);
                        }
                    } else if (!(m_def.style & KVGS_NOHORZLINES)) {
                        SelectObject(hdc, grey);
                        Line(hdc, cell.left, cell.bottom, clip.right + 1, cell.bottom);
                    }
                }
            }
            // Column lines run down the whole clip and are drawn during the first row only. Later
            // rows leave them standing, as a cell does not paint its right edge.
            if (firstRow && lines && cell.width > 0) {
                if (BlackColumnLine(col)) {
                    SelectObject(hdc, black);
                    Line(hdc, cell.right, firstTop, cell.right, clip.bottom + 1);
                } else if (row == 0) {
                    SelectObject(hdc, black);
                    Line(hdc, cell.right, firstTop, cell.right, cell.bottom + 1);
                    if (!(m_def.style & KVGS_NOVERTLINES)) {
                        SelectObject(hdc, grey);
                        Line(hdc, cell.right, cell.bottom + 1, cell.right, clip.bottom + 1);
                    }
                } else if (!(m_def.style & KVGS_NOVERTLINES)) {
                    SelectObject(hdc, grey);
                    Line(hdc, cell.right, firstTop, cell.right, clip.bottom + 1);
                }
            }
            // Hidden headers have no size and are passed over, though the walk still goes through
            // them.
            if (cell.width > 0 && cell.height > 0) {
                if (row == 0 || col == 0)
                    DrawHeader(hdc, cell);
                else
                    DrawDataCell(hdc, cell);
            }
            firstCell = false;
            // The right edge is the line's own pixel: a cell from 0 to 50 paints 0 to 49, has its
            // line at 50, and the next starts at 51.
            x = cell.right + 1;
            if (x >= clip.right) break;
            col = nextCol(col);
        }
        if (firstCell) break;  // the row's first cell could not be filled
        firstRow = false;
        y = rowBottom + 1;
        if (y >= clip.bottom) break;
        row = nextRow(row);
    }
    RestoreDC(hdc, saved);
    // The lines were drawn to the clip's end, so the empty area is filled after them and covers
    // what runs past the last row and column.
    if (emptyY >= 0) FillEmptyArea(hdc, RECT{clip.left, static_cast<int16_t>(emptyY), clip.right, clip.bottom});
    if (emptyX >= 0) FillEmptyArea(hdc, RECT{static_cast<int16_t>(emptyX), clip.top, clip.right, clip.bottom});
    // The frame inverts what lies below it and so has to follow the cells. The printing flag must
    // still be set here, as it keeps the frame off paper.
    PaintCurrentCell(hdc, false);
    m_printing = false;
}

// ---------------------------------------------------------------- the current-cell frame
int CGridWindow::PaintCurrentCell(HDC hdc, bool refreshMarker) {
    // The frame inverts pixels, so drawing it a second time at the same cell and in the same state
    // removes it. Moving the current cell or changing the selection between the two calls would
    // leave a trace.
    if (m_printing || m_current.row == kGridNoCell || m_current.col == kGridNoCell) return 1;
    const bool listBox = (m_def.style & KVGS_LISTBOX) != 0;
    const int32_t row = m_current.row;
    // A list box frames the whole row, so a column in view serves to find the row's place.
    const int32_t col = listBox ? std::max(m_def.visible.firstCol, 1) : m_current.col;
    if (!IsCellPartlyVisible(row, col)) {
        // With the cell out of view, the active combo is moved to its parking place instead of
        // being hidden.
        if (m_activeEditor && m_activeEditor == m_editors[5])
            SetWindowPos(m_activeEditor, 0, kParkedPos, kParkedPos, kParkedSize, kParkedSize,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        return 1;
    }
    KVGRIDCELL cell{};
    cell.row = row;
    cell.col = col;
    cell.left = cell.top = cell.right = cell.bottom = -1;
    if (!GetCellInfo(&cell, false, false) || cell.left == -1 || cell.top == -1) return 0;
    // Keeps the cell's place in m_current, where OnScrollBy had marked it as unknown.
    m_current.left = cell.left;
    m_current.top = cell.top;
    m_current.right = cell.right;
    m_current.bottom = cell.bottom;
    m_current.width = cell.width;
    m_current.height = cell.height;

    const POINT strip = FixedStrip();
    const int rowHeaderW = (m_def.style & KVGS_NOROWHEADERS) ? 0 : m_def.rowHeaderWidth;
    const int headerH = (m_def.style & KVGS_NOCOLHEADERS) ? 0 : m_def.colHeaderHeight;
    RECT area;
    // The frame is clipped to the part its cell belongs to. One around a scrolled cell must not
    // invert pixels of the fixed strip, and one in the strip must not reach into the scrolled
    // cells.
    area.left = static_cast<int16_t>(listBox ? rowHeaderW : (col > m_def.fixedCols ? strip.x : rowHeaderW));
    area.right = static_cast<int16_t>(listBox || col > m_def.fixedCols ? m_clientW : strip.x);
    area.top = static_cast<int16_t>(listBox ? headerH : (row > m_def.fixedRows ? strip.y : headerH));
    area.bottom = static_cast<int16_t>(listBox || row > m_def.fixedRows ? m_clientH : strip.y);
    // One pixel further left, to take in the left side of the row frame drawn below.
    if (listBox) area.left = static_cast<int16_t>(std::max(0, rowHeaderW - 1));

    const int saved = SaveDC(hdc);
    IntersectClipRect(hdc, area.left, area.top, area.right, area.bottom);
    // With a black pen this mode inverts each pixel it touches.
    SetROP2(hdc, R2_NOTXORPEN);
    SelectObject(hdc, GetStockObject(NULL_BRUSH));
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    // The caret is inverted on the screen too, so it is taken away during the drawing. Each hide
    // needs its matching show, because Windows counts them.
    if (m_activeEditor) HideCaret(m_activeEditor);
    const int l = cell.left, t = cell.top, r = cell.right, b = cell.bottom;
    if (listBox) {
        // Past the client area, so the frame's right side is not seen while columns go on beyond
        // the window. It closes at the last column if that ends inside.
        int right = m_clientW + 1;
        if (m_def.visible.lastCol >= m_def.colCount && m_def.visible.right < m_clientW) right = m_def.visible.right + 1;
        Rectangle(hdc, std::max(0, rowHeaderW - 1), t - 1, right, b + 1);
    } else if (HasNoSelection()) {
        // Three frames, one outside the other. For a cell from 10 to 50 the sides lie at 10, 9 and
        // 8 and at 50, 51 and 52.
        for (int grow = 0; grow < 3; ++grow) Rectangle(hdc, l - grow, t - grow, r + 1 + grow, b + 1 + grow);
    } else {
        // With a selection a single thin frame is drawn, one pixel outside the cell.
        Rectangle(hdc, l - 1, t - 1, r + 2, b + 2);
    }
    if (m_activeEditor) ShowCaret(m_activeEditor);
    RestoreDC(hdc, saved);
    PlaceEditor(cell);
    // The marker belongs to the row header, which is left to the next paint message to redraw.
    if (refreshMarker && (m_def.style & KVGS_CURROWMARKER) && !(m_def.style & KVGS_NOROWHEADERS)) {
        RECT marker{0, cell.top, static_cast<int16_t>(rowHeaderW), static_cast<int16_t>(cell.bottom + 1)};
        ::InvalidateRect(m_hWnd, &marker, FALSE);
    }
    return 1;
}

// Print preview: the printer's page drawn on the screen through the class
// library's preview DC, at the scale the screen DC's own mapping gives.
void CGridWindow::PaintPreview(HDC screen, HDC printer) {
    POINT span[2] = {{0, 0}, {kPreviewSpan, kPreviewSpan}};
    ::LPtoDP(screen, span, 2);
    // The screen pixels that 15000 logical units take up. Over kPreviewSpan this is the ratio used
    // for the scale and the origins.
    const int width = span[1].x - span[0].x;
    const DWORD screenOrigin = ::GetViewportOrg(screen);
    const DWORD printerOrigin = ::GetViewportOrg(printer);
    CPreviewDC dc;
    dc.SetAttribDC(printer);
    dc.SetOutputDC(screen);
    dc.SetScaleRatio(width, kPreviewSpan);
    // The printer's origin is brought to screen size before it is subtracted: at a width of 3000,
    // an origin of 50 becomes 10. The casts keep the sign of the 16-bit halves.
    const int px = static_cast<int16_t>(LOWORD(printerOrigin)) * width / kPreviewSpan;
    const int py = static_cast<int16_t>(HIWORD(printerOrigin)) * width / kPreviewSpan;
    dc.SetTopLeftOffset(SIZE{static_cast<int16_t>(static_cast<int16_t>(LOWORD(screenOrigin)) - px),
                             static_cast<int16_t>(static_cast<int16_t>(HIWORD(screenOrigin)) - py)});
    dc.m_bPrinting = true;
    PaintCells(dc.m_hDC, true);
    // Both DCs are the caller's, so they are detached before the preview DC goes out of scope.
    dc.ReleaseOutputDC();
    dc.ReleaseAttribDC();
}

// The open editor lies over the current cell: moved there only when it is
// shown or holds the focus, inside the cell's lines except for the buttons.
void CGridWindow::PlaceEditor(const KVGRIDCELL& cell) {
    const HWND editor = m_activeEditor;
    if (!editor) return;
    if (!IsCellVisible(cell.row, cell.col)) return;  // stays hidden until the cell is in view
    // The in-cell combo holds the focus in itself or in its edit part.
    const HWND focus = ::GetFocus();
    const bool hasFocus = focus == editor || (editor == m_editors[5] && focus && ::IsChild(editor, focus));
    // An editor that is neither shown nor focused stays where it is, so a mere repaint does not
    // bring it over the cell.
    if (!m_editorShown && !hasFocus) return;
    int l = cell.left, t = cell.top;
    // Without grid lines a cell also covers the pixel of its line, and the editor grows with it.
    int w = cell.right - cell.left + ((m_def.style & KVGS_NOVERTLINES) ? 1 : 0);
    int h = cell.bottom - cell.top + ((m_def.style & KVGS_NOHORZLINES) ? 1 : 0);
    // The button editors cover the cell up to its lines; the others leave 2 pixels on each side,
    // so 60 becomes 56.
    if (editor != m_editors[2] && editor != m_editors[3]) {
        l += 2;
        t += 2;
        w -= 4;
        h -= 4;
    }
    RECT now;
    ::GetWindowRect(editor, &now);
    // The window rectangle comes in screen coordinates, while the cell's are relative to the grid.
    POINT tl{now.left, now.top};
    ::ScreenToClient(m_hWnd, &tl);
    // Already in place: nothing is moved, so repeated paints do not make the editor redraw.
    if (tl.x == l && tl.y == t && now.right - now.left == w && now.bottom - now.top == h) return;
    ::SetWindowPos(editor, 0, l, t, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Draws or removes the frame at once, outside a paint message. Before the first layout, or while
// hidden, it draws nothing and still returns 1.
int CGridWindow::PaintCurrentCellNow(bool refreshMarker) {
    if (!m_laidOut || !::IsWindowVisible(m_hWnd)) return 1;
    HDC dc = ::GetDC(m_hWnd);
    int r = PaintCurrentCell(dc, refreshMarker);
    ::ReleaseDC(m_hWnd, dc);
    return r;
}

}  // namespace kvgrid
