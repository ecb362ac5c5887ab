// KVGRIDACTION through the stand-in class procedure, on real "KVGrid50"
// windows without a data stream: the style bits of the properties, the row
// height and row-header width from the font, properties set before creation,
// and the design-time column layout of "ColAttr".
#include <gtest/gtest.h>

#include <string>

#include "bound_grid.h"
#include "kv/grid.h"
#include "kvrttest/grid_process.h"
#include "kvtest/env.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Each case has a real grid window and drives it through a GridProcess of its own: it fills the
// record, calls Created or Written, and reads the result back with Def and Column.
class GridAction : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        library_ = LoadLibrary("kvgrd30.DLL");
        ASSERT_GT(library_, static_cast<HINSTANCE>(32));
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "GridActionParent";
        // The result is not looked at: when the name is already registered the call fails, and the
        // class that is there serves as well.
        RegisterClass(&wc);
        parent_ = CreateWindow("GridActionParent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, 0, 0, 0, nullptr);
        grid_ = CreateWindow(kGridClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 300, parent_, 0, 0, nullptr);
        ASSERT_NE(grid_, 0);
    }
    void TearDown() override {
        // Destroying the parent takes the grid along. This must come before FreeLibrary, as the
        // grid's window procedure belongs to the library.
        DestroyWindow(parent_);
        FreeLibrary(library_);
    }
    KVGRIDDEF Def() const {
        KVGRIDDEF def{};
        SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def));
        return def;
    }
    // The column number, counted from 1, goes in with the request, and the same structure brings
    // the answer back.
    KVGRIDCOLUMN Column(int32_t n) const {
        KVGRIDCOLUMN c = KvGridColumnInitial();
        c.number = n;
        EXPECT_GT(SendMessage(grid_, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&c)), 0);
        return c;
    }
    HINSTANCE library_ = 0;
    HWND parent_ = 0;
    HWND grid_ = 0;
};

// All bits of present must be set and all bits of absent clear; a mask of 0 demands nothing. set
// is a plain function pointer, so the lambdas in the table cannot capture anything.
struct StyleCase {
    const char* name;
    void (*set)(PrsGridExtra&);
    uint32_t present;
    uint32_t absent;
};

TEST_F(GridAction, PropertyValuesGiveTheirStyleBits) {
    // In each SelType row the two masks add up to 0x1F, so all five bits are pinned: value 3 must
    // give 0x1C and leave 0x3 clear.
    const StyleCase cases[] = {
        {"SelType 0", [](PrsGridExtra& r) { r.SelType = 0; }, 0, 0x1F},
        {"SelType 1", [](PrsGridExtra& r) { r.SelType = 1; }, 0x1, 0x1E},
        {"SelType 2", [](PrsGridExtra& r) { r.SelType = 2; }, 0x2, 0x1D},
        {"SelType 3", [](PrsGridExtra& r) { r.SelType = 3; }, 0x1C, 0x3},
        {"GridLines 1", [](PrsGridExtra& r) { r.GridLines = 1; }, 0x1000, 0x0800},
        {"GridLines 2", [](PrsGridExtra& r) { r.GridLines = 2; }, 0x0800, 0x1000},
        {"GridLines 3", [](PrsGridExtra& r) { r.GridLines = 3; }, 0x1800, 0},
        {"RowHeaders 0", [](PrsGridExtra& r) { r.RowHeaders = 0; }, 0x00010000, 0x0400},
        {"RowHeaders 2", [](PrsGridExtra& r) { r.RowHeaders = 2; }, 0x0400, 0x00010000},
        {"RowResize 0", [](PrsGridExtra& r) { r.RowResize = 0; }, 0x00080000, 0x0080},
        {"RowResize 2", [](PrsGridExtra& r) { r.RowResize = 2; }, 0x0080, 0x00080000},
        {"ColSel 0", [](PrsGridExtra& r) { r.ColSel = 0; }, 0x48, 0},
        {"ColSel 1", [](PrsGridExtra& r) { r.ColSel = 1; }, 0x40, 0x08},
        {"ColHeaders false", [](PrsGridExtra& r) { r.ColHeaders = 0; }, 0x0200, 0},
        {"ColResize false", [](PrsGridExtra& r) { r.ColResize = 0; }, 0x0100, 0},
        {"ShowCurRow", [](PrsGridExtra& r) { r.ShowCurRow = 1; }, 0x00040000, 0},
        {"ListBoxMode", [](PrsGridExtra& r) { r.ListBoxMode = 1; }, 0x20000000, 0},
        {"MaxAlign", [](PrsGridExtra& r) { r.MaxAlign = 1; }, 0x10000000, 0},
        {"AccessMode 7", [](PrsGridExtra& r) { r.AccessMode = 7; }, 0xE000, 0},
        {"every style", [](PrsGridExtra&) {}, 0x20, 0},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::GridProcess process(grid_);
        // These start values come before c.set, so that a case can override them. ColSel 0 and 1,
        // for example, both bring bits of their own.
        process.record.ColSel = 2;
        process.record.RowHeaders = 1;
        process.record.RowResize = 1;
        c.set(process.record);
        // One window serves all the cases, so creation must also drop bits left by the case
        // before: SelType 2 follows SelType 1 and must clear its 0x1.
        ASSERT_EQ(process.Created(), 0);
        uint32_t style = Def().style;
        EXPECT_EQ(style & c.present, c.present) << std::hex << style;
        EXPECT_EQ(style & c.absent, 0u) << std::hex << style;
    }
}

TEST_F(GridAction, BooleansSetTheirBitWhenChangedAndApply) {
    kvtest::GridProcess process(grid_);
    ASSERT_EQ(process.Created(), 0);
    process.record.RowSel = 0;
    EXPECT_EQ(process.Written(kGridPropertyRowSel), 0);
    // The bit has the opposite sense of the property: RowSel 0 sets it and RowSel 1 takes it away
    // again.
    EXPECT_NE(Def().style & KVGS_NOROWSEL, 0u);
    process.record.RowSel = 1;
    process.Written(kGridPropertyRowSel);
    EXPECT_EQ(Def().style & KVGS_NOROWSEL, 0u);
    // A property the grid does not take answers 1.
    EXPECT_EQ(process.Written(99), 1);
}

TEST_F(GridAction, RowHeightAndRowHeaderWidthFromTheFont) {
    kvtest::GridProcess process(grid_);
    process.record.RowHeight = 0;
    // A negative width counts characters: -8 becomes the pixels of 8 characters in the grid's
    // font. A RowHeight of 0 likewise asks for the height of the font plus 5.
    process.record.RowHdrWidth = -8;
    ASSERT_EQ(process.Created(), 0);
    KVGRIDDEF def = Def();
    // Without a cell font of its own the grid uses the font of its window.
    HFONT font = def.cellFont ? def.cellFont : static_cast<HFONT>(SendMessage(grid_, WM_GETFONT, 0, 0));
    EXPECT_EQ(def.rowHeight, FontHeight(font) + 5);
    EXPECT_EQ(def.rowHeaderWidth, CharsToPixels(8, font, 1));
    // Shows that the 8 was not simply taken as pixels.
    EXPECT_GT(def.rowHeaderWidth, 8);
}

TEST_F(GridAction, PropertiesSetBeforeCreationApplyAtCreation) {
    kvtest::GridProcess process(grid_);
    process.record.SelType = 2;
    // Before 4096 nothing is applied.
    EXPECT_EQ(process.Written(kGridPropertySelType), 0);
    EXPECT_EQ(Def().style & 0x2, 0u);
    // Creation reads the whole record, so the earlier value reaches the style without a second
    // call of Written.
    ASSERT_EQ(process.Created(), 0);
    EXPECT_NE(Def().style & 0x2, 0u);
}

TEST_F(GridAction, TheDesignTimeLayoutShowsTheColumnText) {
    kvtest::GridProcess process(grid_);
    process.host.runMode = 1;
    // The quotes keep the comma of the third title from ending it, so the text gives three columns
    // and not four.
    char text[] = "{Name,80},{Qty,15},{\"Name, first\",22}";
    process.record.ColAttr = text;
    ASSERT_EQ(process.Created(), 0);
    KVGRIDDEF def = Def();
    EXPECT_EQ(def.colCount, 3);
    EXPECT_EQ(Column(1).width, 80);
    EXPECT_STREQ(Column(1).title, "Name");
    EXPECT_EQ(Column(2).width, def.colWidth);  // 15: the default width
    EXPECT_EQ(Column(3).width, 22);
    EXPECT_STREQ(Column(3).title, "Name, first");
    // The layout no longer hears the grid.
    EXPECT_EQ(def.callback, nullptr);
    EXPECT_NE(process.record.layout, nullptr);
    // After this message the layout made at creation is gone from the record.
    process.Send(130, 0, 0);
    EXPECT_EQ(process.record.layout, nullptr);
}

TEST_F(GridAction, AListInListBoxModeShowsOneWideColumnAtDesignTime) {
    kvtest::GridProcess process(grid_, true);
    process.host.runMode = 1;
    ASSERT_EQ(process.Created(), 0);
    KVGRIDDEF def = Def();
    EXPECT_EQ(def.colCount, 1);
    EXPECT_EQ(Column(1).width, 3000);
    EXPECT_NE(def.style & KVGS_LISTBOX, 0u);
}

}  // namespace
