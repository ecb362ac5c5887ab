// The grid view's printing: the result set page by page, each page of rows
// in as many horizontal parts as its columns need, every part with the page
// header, all parts but the last marked "Contd...".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "result_window.h"
#include "win/kernel.h"
#include "win/print.h"

namespace narvel {

namespace {

// Text, long text, date, time and timestamp columns are printed from the
// left of their room, the others from the right.
bool IsLeftAligned(int16_t sqlType) {
    return sqlType == 1 || sqlType == 12 || sqlType == -1 || (sqlType >= 9 && sqlType <= 11);
}

// A position on the page as GDI takes it: a column of absurd length pushes
// the positions after it off the page, never round to its start.
int Coord(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -32768, 32767)); }

void Text(HDC hdc, UINT align, int64_t x, int64_t y, const std::string& text) {
    SetTextAlign(hdc, align);
    TextOut(hdc, Coord(x), Coord(y), text.c_str(), static_cast<int>(text.size()));
}

struct Column {
    int64_t length = 0;
    int16_t sqlType = 0;
    std::string name;
};

Column ColumnOf(CSplitDoc& doc, int16_t number) {
    KVCOLINFO info{};
    Column column;
    if (doc.m_stream.GetColumnInfo(number, &info) < 0) return column;
    column.length = info.length;
    column.sqlType = info.sqlType;
    column.name.assign(info.name, strnlen(info.name, sizeof info.name));
    return column;
}

// The room a column needs when the columns of a part are fitted.
int64_t FittedWidth(const CPrintLayout& p, const Column& column) { return (column.length + p.columnGap) * p.charWidth; }

// The page's drawing rectangle; before the first page the print loop has
// not set it yet, and it is the whole page of the printer.
RECT DrawingRect(CDC* dc, const CPrintInfo& info) {
    RECT rc = info.m_rectDraw;
    if (rc.right > rc.left && rc.bottom > rc.top) return rc;
    HDC attrib = dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC;
    SetRect(&rc, 0, 0, GetDeviceCaps(attrib, HORZRES), GetDeviceCaps(attrib, VERTRES));
    DPtoLP(attrib, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

}  // namespace

int16_t PrintedRowsPerPage(const CPrintLayout& p, int32_t bottom) {
    // As the page loop prints: the first row always, then another while the
    // line after it still ends above the bottom margin.
    int64_t first = p.topMargin + 5 * int64_t{p.lineHeight} + 3 * int64_t{p.rowGap};
    int64_t step = int64_t{p.lineHeight} + p.rowGap;
    int64_t room = int64_t{bottom} - p.bottomMargin - p.lineHeight - first;
    if (step <= 0 || room <= step) return 1;
    return static_cast<int16_t>(std::min<int64_t>((room + step - 1) / step, 32767));
}

void CTableView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    // The number of pages is not known before the rows run out; the page
    // that reads past the last row ends the job itself.
    if (dc && dc->IsPrinting() && info) return;
    CView::OnPrepareDC(dc, info);
}

bool CTableView::OnPreparePrinting(CPrintInfo* info) {
    if (CSplitDoc* doc = GetSplitDoc()) {
        CPrintLayout& p = doc->m_print;
        p = CPrintLayout{};
        KVCURSORINFO cursor{};
        if (doc->HasResult() && doc->m_stream.GetCursorInfo(&cursor) >= 0) p.columnCount = cursor.s_ncols;
        p.pageLastColumn = p.columnCount;
    }
    return DoPreparePrinting(info);
}

void CTableView::OnBeginPrinting(CDC* dc, CPrintInfo* info) {
    CSplitDoc* doc = GetSplitDoc();
    if (!doc || !dc || !info) return;
    CPrintLayout& p = doc->m_print;
    // 11/96 of an inch as the single-precision factor gives it, truncated.
    auto unit = static_cast<int32_t>(static_cast<float>(dc->GetDeviceCaps(LOGPIXELSY)) * 0.1145833f);
    p.lineHeight = unit;
    p.charWidth = unit;
    if (p.rowsPerPage != -1) return;
    p.rowsPerPage = PrintedRowsPerPage(p, DrawingRect(dc, *info).bottom);
    if (info->GetFromPage() > 1)
        p.nextRow =
            static_cast<int32_t>(std::min<int64_t>(int64_t{info->GetFromPage() - 1} * p.rowsPerPage + 1, INT32_MAX));
}

void CTableView::OnPrint(CDC* dc, CPrintInfo* info) {
    CSplitDoc* doc = GetSplitDoc();
    if (!doc || !dc || !info) return;
    CPrintLayout& p = doc->m_print;
    HDC hdc = dc->m_hDC;
    const RECT& draw = info->m_rectDraw;
    p.pageFirstColumn = p.firstColumn;
    p.pageLastColumn = p.columnCount;
    int32_t remembered = p.nextRow;
    if (p.columnCount < 1) {
        PrintHeader(hdc, *info);
        info->m_bContinuePrinting = false;
        return;
    }
    for (;;) {
        // A part takes its first column and then each next one that still
        // ends left of the page's edge.
        int16_t last = p.pageFirstColumn;
        int64_t x = p.leftMargin + p.columnOffset + FittedWidth(p, ColumnOf(*doc, last));
        while (last < p.columnCount) {
            int64_t width = FittedWidth(p, ColumnOf(*doc, static_cast<int16_t>(last + 1)));
            if (x + width >= draw.right) break;
            ++last;
            x += width;
        }
        p.pageLastColumn = last;
        PrintHeader(hdc, *info);
        bool more = PrintRows(hdc, *info);
        if (last >= p.columnCount) {
            if (!more) info->m_bContinuePrinting = false;
            return;
        }
        p.pageFirstColumn = static_cast<int16_t>(last + 1);
        p.nextRow = remembered;
        Text(hdc, TA_RIGHT | TA_BOTTOM, draw.right - 1, draw.bottom - 1, "Contd...");
        if (EndPage(hdc) <= 0 || StartPage(hdc) <= 0) {
            info->m_bContinuePrinting = false;
            return;
        }
    }
}

void CTableView::PrintHeader(HDC hdc, const CPrintInfo& info) {
    CSplitDoc* doc = GetSplitDoc();
    const CPrintLayout& p = doc->m_print;
    const RECT& draw = info.m_rectDraw;
    char text[64];
    std::snprintf(text, sizeof text, "Page: %u ", info.m_nCurPage);
    Text(hdc, TA_LEFT | TA_TOP, 1, 1, text);
    std::tm now = win::LocalTime();
    std::snprintf(text, sizeof text, "Date: %02d/%02d/%02d ", now.tm_mon + 1, now.tm_mday, now.tm_year % 100);
    Text(hdc, TA_RIGHT | TA_TOP, draw.right - 1, 1, text);
    Text(hdc, TA_CENTER | TA_TOP, draw.right / 2, p.topMargin + p.lineHeight + 1, doc->m_stream.GetNamePtr());
    int64_t y = p.topMargin + 4 * int64_t{p.lineHeight} + 1;
    int64_t x = p.leftMargin + p.columnGap;
    for (int16_t c = p.pageFirstColumn; c <= p.pageLastColumn; ++c) {
        Column column = ColumnOf(*doc, c);
        int64_t width = column.length * p.charWidth;
        if (IsLeftAligned(column.sqlType))
            Text(hdc, TA_LEFT | TA_TOP, x + p.columnGap, y, column.name);
        else
            Text(hdc, TA_RIGHT | TA_TOP, x - p.columnGap + width, y, column.name);
        x += width + p.columnGap;
    }
}

bool CTableView::PrintRows(HDC hdc, const CPrintInfo& info) {
    CSplitDoc* doc = GetSplitDoc();
    CPrintLayout& p = doc->m_print;
    std::vector<Column> columns;
    for (int16_t c = p.pageFirstColumn; c <= p.pageLastColumn; ++c) columns.push_back(ColumnOf(*doc, c));
    int64_t x0 = p.leftMargin + p.columnGap;
    int64_t y = p.topMargin + 5 * int64_t{p.lineHeight} + 3 * int64_t{p.rowGap};
    int64_t lastY = int64_t{info.m_rectDraw.bottom} - p.bottomMargin;
    p.nextRow = std::max(p.nextRow, p.minimumRow);
    int32_t row = p.nextRow;
    int16_t read = doc->m_stream.ReadRecord(row);
    while (read >= 0) {
        int64_t x = x0;
        for (size_t i = 0; i < columns.size(); ++i) {
            char value[100] = {};
            if (ReadPrintedCell(row, static_cast<int16_t>(p.pageFirstColumn + i), value, sizeof value) < 0) continue;
            value[sizeof value - 1] = 0;
            int64_t width = columns[i].length * p.charWidth;
            if (IsLeftAligned(columns[i].sqlType))
                Text(hdc, TA_LEFT | TA_TOP, x + p.charWidth, y + 1, value);
            else
                Text(hdc, TA_RIGHT | TA_TOP, x - p.columnGap / 2 + width, y + 1, value);
            x += width + p.columnGap;
        }
        ++row;
        y += p.lineHeight + p.rowGap;
        read = doc->m_stream.ReadRecord(row);
        if (read < 0 || y + p.lineHeight >= lastY) break;
    }
    p.nextRow = row;
    return read >= 0;
}

int16_t CTableView::ReadPrintedCell(int32_t row, int16_t column, char* buffer, int32_t size) {
    CSplitDoc* doc = GetSplitDoc();
    if (!doc) return -1;
    int32_t indicator = 0;
    return doc->m_stream.ReadColumn(row, column, 1, buffer, size, &indicator);
}

}  // namespace narvel
