// The first picture fixture of the grid.
#include "kvgridtest/f1_fixture.h"

#include <cstring>

#include "win/gdi.h"
#include "win/user.h"

namespace kvgridtest {

namespace {

// Builds the picture fixture grid with fixed cell texts. Make scripts the host's onCall to serve
// these tables, creates the window, sends DEFINE, one ADDCOLUMN per column and ENDDEFINE, and then
// moves the current cell. The two public makers differ in one flag, which adds the amount format,
// the date column and the wider window. The texts are static, so the pointers handed to the grid
// stay valid after the callback returns.
const char* const kNames[] = {"", "Ann", "Bob", "Cyd", "Dee", "Eve"};
const char* const kNumbers[] = {"1250", "7", "310", "42", "9001", "88"};
const char* const kDates[] = {"2024-02-03", "2024-02-29", "1999-12-31", "2024-02-3x", "", "2030-07-04"};
// Equals kF1FormatsWidth - kF1Width, 490 - 420, so the extra column exactly fills the extra window
// width.
constexpr int16_t kDueWidth = 70;

KVGRIDCOLUMN Column(const char* title) {
    KVGRIDCOLUMN c = KvGridColumnInitial();
    c.title = const_cast<char*>(title);
    return c;
}

}  // namespace

// Measures the long name on a memory DC, so the column follows the font's real metrics instead of
// a fixed number.
int16_t F1NameWidth() {
    HDC dc = CreateCompatibleDC(0);
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_STRING_PRECIS, CLIP_STROKE_PRECIS,
                            DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE ext{};
    GetTextExtentPoint(dc, kF1LongName, static_cast<int>(std::strlen(kF1LongName)), &ext);
    // The font has to be selected out first, since GDI does not delete an object that is still
    // selected into a DC.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return static_cast<int16_t>(ext.cx + 4);
}

namespace {

HWND Make(HWND parent, int x, int y, RecordingHost& host, bool formats) {
    host.rows = 6;
    // The host has already put its own text in the cell when this runs, so an assignment replaces
    // it, and a column without a case, such as the push button in column 5, keeps a text like
    // "R2C5". Returning nullopt leaves the host's answer as it was. Nothing is captured, so the
    // function can outlive this call.
    host.onCall = [](const Call& c, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (c.code != KVGN_GETCELL) return std::nullopt;
        auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
        const int r = cell->row;
        switch (cell->col) {
        case 1:
            // Row 1 takes the long name, so the empty entry at index 0 would come up first at row
            // 7, where (7 - 1) % 6 is 0.
            cell->text = const_cast<char*>(r == 1 ? kF1LongName : kNames[(r - 1) % 6]);
            break;
        case 2:
            cell->text = const_cast<char*>(kNumbers[(r - 1) % 6]);
            break;
        case 3:
        case 4:
            cell->text = const_cast<char*>(r % 2 ? "1" : "0");
            break;
        case 6:
            cell->text = const_cast<char*>(kDates[(r - 1) % 6]);
            break;
        default:
            break;
        }
        return std::nullopt;
    };
    HWND grid = CreateWindow(kGridClassName, "", WS_CHILD | WS_VISIBLE, x, y, formats ? kF1FormatsWidth : kF1Width,
                             kF1Height, parent, 0, 0, nullptr);
    if (!grid) return 0;
    KVGRIDCOLUMN name = Column("Name");
    name.width = F1NameWidth();
    KVGRIDCOLUMN number = Column("Amount");
    number.dataType = 3;
    number.alignment = 2;
    KVGRIDCOLUMN check = Column("Paid");
    check.cellKind = kGridCellCheckBox;
    check.text3 = const_cast<char*>("Paid");
    KVGRIDCOLUMN toggle = Column("Sent");
    toggle.cellKind = kGridCellTwoState;
    toggle.text3 = const_cast<char*>("No,Yes");
    KVGRIDCOLUMN push = Column("Act");
    push.cellKind = kGridCellPushButton;
    push.text3 = const_cast<char*>("Go");
    KVGRIDCOLUMN due = Column("Due");
    due.dataType = 9;
    due.width = kDueWidth;
    due.text2 = const_cast<char*>(kF1DueFormat);
    if (formats) number.text2 = const_cast<char*>(kF1AmountFormat);
    KVGRIDDEF def = host.Definition();
    SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    // The callback's switch relies on this order: name is column 1, amount 2, check box 3,
    // two-state 4, push button 5 and the date column, when added, 6.
    for (const KVGRIDCOLUMN* c : {&name, &number, &check, &toggle, &push})
        SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(c));
    if (formats) SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&due));
    SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
    KVGRIDCELL to{};
    to.row = 2;
    to.col = 1;
    SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL, reinterpret_cast<LPARAM>(&to));
    return grid;
}

}  // namespace

HWND MakeF1(HWND parent, int x, int y, RecordingHost& host) { return Make(parent, x, y, host, false); }

HWND MakeF1WithFormats(HWND parent, int x, int y, RecordingHost& host) { return Make(parent, x, y, host, true); }

}  // namespace kvgridtest
