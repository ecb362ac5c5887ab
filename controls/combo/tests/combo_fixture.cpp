/*
 * Sets up a parent window and a host that answers a combo's requests for columns, rows and cells,
 * and finds, reads and clicks the parts of the combo. The host's handler reads the fixture's
 * members at each call, so a test can change them after SetUp. Widths have to be set before a
 * combo is defined, because the columns are requested during the define.
 */
#include "combo_fixture.h"

#include <deque>

namespace kvcombotest {

void ComboTest::SetUp() {
    GridTest::SetUp();
    MoveWindow(parent_, 0, 0, 1024, 768, FALSE);
    host_.onCall = [this](const Call& call, KVGRIDINFO* info) -> std::optional<int16_t> {
        if (!info) return std::nullopt;
        if (call.code == KVCN_GETLISTCOLUMN) {
            auto* column = reinterpret_cast<KVGRIDCOLUMN*>(info->value);
            // Column numbers start at 1. A column past the end of the list keeps the width it came
            // with.
            if (column->number >= 1 && column->number <= static_cast<int32_t>(widths_.size()))
                column->width = widths_[column->number - 1];
        } else if (call.code == KVCN_GETLISTROW && info->value) {
            auto* row = reinterpret_cast<KVGRIDROW*>(info->value);
            // With 20 rows, a request for row 21 is set back to 20 and refused with -1.
            if (row->row > rows_) {
                row->row = rows_;
                return -1;
            }
        } else if (call.code == KVCN_GETLISTCELL && info->value) {
            auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
            // A taken row comes with the text pointer 0; a painted cell with
            // the grid's own buffer.
            if (!cell->text && !serveTakenText_) return std::nullopt;
            texts_.push_back(RecordingHost::CellText(cell->row, cell->col));
            cell->text = texts_.back().data();
        }
        return std::nullopt;
    };
}

HWND ComboTest::MakeCombo(int x, int y, int w, int h) {
    return CreateWindow(kComboClassName, "", WS_CHILD | WS_VISIBLE, x, y, w, h, parent_, 0, 0, nullptr);
}

KVCOMBODEF ComboTest::ComboDef(HWND combo) {
    KVCOMBODEF d{};
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&d)), 1);
    return d;
}

// Climbs to the top-level window first, so a combo nested in a child window works too.
HWND ComboTest::List(HWND owner) {
    while (GetParent(owner)) owner = GetParent(owner);
    struct Find {
        HWND owner;
        HWND found;
    } find{owner, 0};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            if (GetWindow(h, GW_OWNER) == f->owner && ClassOf(h) == kGridClassName) f->found = h;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

RECT ComboTest::ScreenRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

std::string ComboTest::Text(HWND w) {
    char buf[256] = {};
    GetWindowText(w, buf, sizeof buf);
    return buf;
}

// Aims at the middle of the row: for row 3, 22 + 32 + 8 = 62, within 54 to 70.
POINT ComboTest::ListRowPoint(HWND list, int row) { return win::test::ClientPoint(list, 20, 22 + (row - 1) * 16 + 8); }

void ComboTest::Click(POINT screen) {
    clock_.Advance(1000);
    win::test::Click(screen);
    win::test::PumpUntilIdle();
}

void ComboTest::Widths(std::vector<int16_t> widths) { widths_ = std::move(widths); }

HWND ComboTest::DropDownCombo(uint32_t style, int x, int y) {
    HWND combo = MakeCombo(x, y);
    KVCOMBODEF def = host_.ComboDefinition();
    // Both drop-down bits are cleared first, so a style of 0 gives a combo with neither.
    def.style = (def.style & ~(KVCS_DROPDOWN | KVCS_DROPDOWNLIST)) | style;
    EXPECT_EQ(Define(combo, def), 1);
    // Drops the calls made by the define, so a test's counts start at zero.
    host_.Clear();
    return combo;
}

}  // namespace kvcombotest
