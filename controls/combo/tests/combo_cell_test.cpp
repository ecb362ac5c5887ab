// The grid's in-cell combo with the recording host: opened by a click on a
// cell of kind 4 or 5 with the definition the host fills, a chosen list row
// handed back as the cell's value when the current cell moves, Escape
// restoring the text, and the keys shared between the grid and the list.
#include <gtest/gtest.h>

#include "combo_fixture.h"
#include "kvtest/golden.h"
#include "win/controls.h"
#include "win/user.h"

using namespace kvcombotest;
namespace wt = win::test;

namespace {

class CellCombo : public ComboTest {
public:
    // A grid of two columns, the second of kind `kind`; the host serves the
    // combo's list rows and cells.
    HWND MakeComboGrid(int16_t kind = kGridCellCombo) {
        HWND grid = MakeGrid(400, 300);
        KVGRIDDEF def = host_.Definition();
        KVGRIDCOLUMN text = Column("A", 1);
        KVGRIDCOLUMN combo = Column("B", 2);
        combo.cellKind = kind;
        GridTest::Define(grid, def, {text, combo});
        host_.onCall = [this](const Call& call, KVGRIDINFO* info) -> std::optional<int16_t> {
            if (!info) return std::nullopt;
            if (call.code == KVGN_GETCELLCOMBO) {
                offered_.push_back(*reinterpret_cast<KVCOMBODEF*>(info->value));
                if (listColumnKind_) reinterpret_cast<KVCOMBODEF*>(info->value)->columnCount = 1;
            } else if (call.code == KVGN_COMBOGETLISTCOLUMN) {
                auto* column = reinterpret_cast<KVGRIDCOLUMN*>(info->value);
                column->cellKind = listColumnKind_;
                column->width = 100;
            } else if (call.code == KVGN_COMBOGETLISTROW) {
                auto* row = reinterpret_cast<KVGRIDROW*>(info->value);
                if (row->row > rows_) {
                    row->row = rows_;
                    return -1;
                }
            } else if (call.code == KVGN_COMBOGETLISTCELL) {
                auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
                texts_.push_back("L" + std::to_string(cell->row));
                cell->text = texts_.back().data();
            } else if (call.code == KVGN_ENDEDIT) {
                auto* cell = reinterpret_cast<KVGRIDCELL*>(info->value);
                endTexts_.push_back(cell->text ? cell->text : "");
                endRows_.push_back(static_cast<int32_t>(info->value2));
            }
            return std::nullopt;
        };
        return grid;
    }
    // The centre of a cell: 60-pixel row headers and columns, 22-pixel
    // column headers, 20-pixel rows.
    static POINT CellPoint(HWND grid, int row, int col) {
        return wt::ClientPoint(grid, 60 + (col - 1) * 60 + 30, 22 + (row - 1) * 20 + 10);
    }
    static HWND ComboOf(HWND grid) { return GetDlgItem(grid, kGridComboEditor); }
    static bool Parked(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r.left < -500;
    }
    // A point on row `row` of a list without headers.
    static POINT BareListRow(HWND list, int row) { return wt::ClientPoint(list, 20, (row - 1) * 16 + 8); }
    void Press(UINT vk) {
        wt::PressKey(vk);
        wt::PumpUntilIdle();
    }

    std::vector<KVCOMBODEF> offered_;
    int16_t listColumnKind_ = 0;
    std::vector<std::string> endTexts_;
    std::vector<int32_t> endRows_;
};

TEST_F(CellCombo, ARefusedDefinitionOpensNothingAndTheEditStaysActive) {
    HWND grid = MakeComboGrid();
    host_.DefaultAnswer(KVGN_GETCELLCOMBO, -1);
    Click(CellPoint(grid, 2, 2));
    EXPECT_EQ(host_.Count(KVGN_GETCELLCOMBO), 1);
    EXPECT_TRUE(Parked(ComboOf(grid)));
    EXPECT_NE(GetFocus(), ComboOf(grid));
    KVGRIDCELL cell{};
    cell.row = 3;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CELLCOMBOSELECT, reinterpret_cast<LPARAM>(&cell)), 0);
}

TEST_F(CellCombo, TheKindChoosesTheOfferedStyle) {
    for (int16_t kind : {kGridCellCombo, kGridCellComboList}) {
        SCOPED_TRACE(kind);
        offered_.clear();
        HWND grid = MakeComboGrid(kind);
        Click(CellPoint(grid, 2, 2));
        ASSERT_EQ(offered_.size(), 1u);
        EXPECT_EQ(offered_[0].style, kind == kGridCellCombo ? 0x0602u : 0x0601u);
        EXPECT_EQ(offered_[0].callback, nullptr);
        HWND combo = ComboOf(grid);
        EXPECT_FALSE(Parked(combo));
        // With an edit part the focus is in it; without, in the combo.
        HWND edit = GetDlgItem(combo, kComboEditPartId);
        EXPECT_EQ(GetFocus(), kind == kGridCellCombo ? combo : edit);
        EXPECT_EQ(IsWindowVisible(edit) != 0, kind == kGridCellComboList);
        DestroyWindow(grid);
    }
}

TEST_F(CellCombo, OpenAndCloseUnchangedHandsNothingBack) {
    HWND grid = MakeComboGrid();
    Click(CellPoint(grid, 2, 2));
    HWND combo = ComboOf(grid);
    ASSERT_EQ(GetFocus(), combo);
    Press(VK_F4);
    ASSERT_TRUE(IsWindowVisible(List(grid)));
    Press(VK_F4);
    EXPECT_FALSE(IsWindowVisible(List(grid)));
    Click(CellPoint(grid, 4, 1));
    EXPECT_EQ(host_.Count(KVGN_ENDEDIT), 0);
    EXPECT_TRUE(Parked(combo));
}

TEST_F(CellCombo, AChosenRowIsHandedBackWhenTheCellMoves) {
    HWND grid = MakeComboGrid();
    Click(CellPoint(grid, 2, 2));
    HWND combo = ComboOf(grid);
    Press(VK_F4);
    HWND list = List(grid);
    ASSERT_TRUE(IsWindowVisible(list));
    Click(BareListRow(list, 3));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Text(combo), "L3");
    EXPECT_EQ(host_.Count(KVGN_COMBOSELECT), 1);
    EXPECT_EQ(host_.Count(KVGN_ENDEDIT), 0);
    // The list's cells asked while it was open came with the cell's position.
    for (const Call& c : host_.calls)
        if (c.code == KVGN_COMBOGETLISTCELL) {
            EXPECT_EQ(c.info.row1, 2);
            EXPECT_EQ(c.info.col1, 2);
        }
    host_.Clear();
    Click(CellPoint(grid, 2, 1));
    ASSERT_EQ(endTexts_.size(), 1u);
    EXPECT_EQ(endTexts_[0], "L3");
    EXPECT_EQ(endRows_[0], 3);
    EXPECT_TRUE(Parked(combo));
    // The row is modified: leaving it asks with the dirty flag.
    host_.Clear();
    Click(CellPoint(grid, 5, 1));
    bool asked = false;
    for (const Call& c : host_.calls)
        if (c.code == KVGN_ROWCHANGING) {
            asked = true;
            EXPECT_EQ(c.info.value2, 1);
        }
    EXPECT_TRUE(asked);
}

TEST_F(CellCombo, ARefusedValueKeepsTheComboOpenWithTheFocus) {
    HWND grid = MakeComboGrid();
    Click(CellPoint(grid, 2, 2));
    HWND combo = ComboOf(grid);
    Press(VK_F4);
    Click(BareListRow(List(grid), 3));
    host_.Answer(KVGN_ENDEDIT, -1);
    Click(CellPoint(grid, 2, 1));
    EXPECT_EQ(host_.Count(KVGN_ENDEDIT), 1);
    EXPECT_FALSE(Parked(combo));
    EXPECT_EQ(GetFocus(), combo);
    EXPECT_EQ(Text(combo), "L3");
}

TEST_F(CellCombo, UpAndDownMoveTheCellWithCtrlTheyStepTheList) {
    HWND grid = MakeComboGrid();
    Click(CellPoint(grid, 2, 2));
    HWND combo = ComboOf(grid);
    ASSERT_EQ(GetFocus(), combo);
    // With Ctrl the keys reach the list grid as they are: Ctrl+Down goes to
    // its last row, Ctrl+Up back to the first; the grid's cell stays.
    wt::KeyDown(VK_CONTROL);
    Press(VK_DOWN);
    EXPECT_EQ(Text(combo), "L20");
    Press(VK_UP);
    wt::KeyUp(VK_CONTROL);
    wt::PumpUntilIdle();
    EXPECT_EQ(Text(combo), "L1");
    EXPECT_FALSE(Parked(combo));
    EXPECT_EQ(host_.Count(KVGN_ENDEDIT), 0);
    host_.Clear();
    Press(VK_DOWN);
    // The grid moved on, handing the chosen text back first.
    EXPECT_EQ(endTexts_, std::vector<std::string>{"L1"});
    KVGRIDCELL current{};
    SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_CURRENTCELL, reinterpret_cast<LPARAM>(&current));
    EXPECT_EQ(current.row, 3);
    EXPECT_EQ(current.col, 2);
}

TEST_F(CellCombo, AListColumnOfAnotherKindShowsText) {
    listColumnKind_ = kGridCellCheckBox;
    HWND grid = MakeComboGrid();
    Click(CellPoint(grid, 2, 2));
    EXPECT_EQ(GetColumn(List(grid), 1).cellKind, 0);
}

TEST_F(CellCombo, AChoiceOnTheNewRowMakesItPendingAndEscapeDropsIt) {
    host_.rows = 3;
    HWND grid = MakeComboGrid();
    // The host keeps the new row empty on entry; Enter opens the combo there.
    host_.DefaultAnswer(KVGN_ENTERNEWROW, -1);
    Click(CellPoint(grid, 4, 2));
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 4);  // three rows and the new row
    Press(VK_RETURN);
    HWND combo = ComboOf(grid);
    ASSERT_FALSE(Parked(combo));
    const std::string before = Text(combo);
    Press(VK_F4);
    Click(BareListRow(List(grid), 2));
    EXPECT_EQ(Text(combo), "L2");
    // Pending: a fresh empty row below it.
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 5);
    offered_.clear();
    Press(VK_ESCAPE);
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_ROWCOUNT, 0), 4);
    EXPECT_EQ(Text(combo), before);
    ASSERT_EQ(offered_.size(), 1u);
    EXPECT_EQ(offered_[0].style, 0x0402u);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), -1);
    EXPECT_EQ(host_.Count(KVGN_ENDEDIT), 0);
}

TEST_F(CellCombo, TheOpenComboLiesOverItsCell) {
    HWND grid = MakeComboGrid();
    Click(CellPoint(grid, 2, 2));
    HWND combo = ComboOf(grid);
    SetWindowText(combo, "R2C2");
    wt::PumpUntilIdle();
    // Over the cell's rectangle, inside its lines.
    RECT rc{};
    GetWindowRect(combo, &rc);
    POINT tl{rc.left, rc.top};
    ScreenToClient(grid, &tl);
    EXPECT_GE(tl.x, 120);
    EXPECT_GE(tl.y, 42);
    EXPECT_LE(rc.right - rc.left, 60);
    EXPECT_LE(rc.bottom - rc.top, 20);
    win::Surface shot = win::CaptureWindow(grid);
    EXPECT_TRUE(kvtest::MatchesGolden(kvtest::Crop(shot, 0, 0, 240, 110),
                                      std::string(KV_COMBO_FIXTURES) + "/cell_combo_open.png"));
    // The button's grey face at the cell's right end.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(shot.At(tl.x + (rc.right - rc.left) - bar / 2, tl.y + 1), 0xFFFFFFu);
}

TEST_F(CellCombo, CellComboSelectReachesOnlyAnOpenCombo) {
    HWND grid = MakeComboGrid();
    // A plain edit open in the text column.
    Click(CellPoint(grid, 2, 1));
    Press(VK_RETURN);
    KVGRIDCELL cell{};
    cell.row = 4;
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CELLCOMBOSELECT, reinterpret_cast<LPARAM>(&cell)), 0);
    Press(VK_ESCAPE);
    Click(CellPoint(grid, 3, 2));
    HWND combo = ComboOf(grid);
    ASSERT_FALSE(Parked(combo));
    EXPECT_NE(SendMessage(grid, KVGRIDMSG_SET, KVGRIDSET_CELLCOMBOSELECT, reinterpret_cast<LPARAM>(&cell)), 0);
    EXPECT_EQ(SendMessage(combo, KVCOMBOMSG_GETSELECTION, 0, 0), 4);
}

}  // namespace
