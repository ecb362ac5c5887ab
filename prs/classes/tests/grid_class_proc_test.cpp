// KVGRIDPROCESS on KVGrid, KVList and KVCombo objects of a form whose
// windows are real "KVGrid50" and "KVCombo50" controls: which messages reach
// the run-time's grid action and which go on to the visual objects'
// procedure, the definition fields it keeps, the list's fixed settings, the
// combo's drop-down colours and the column-attribute builder; and, through
// the procedure, the grid action's style bits, row height and design-time
// column layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_procs.h"
#include "class_services.h"
#include "dictionary.h"
#include "kv/class_messages.h"
#include "kv/combo.h"
#include "kv/grid.h"
#include "kv/host_messages.h"
#include "kvlib/grid_action.h"
#include "kvlib/hostctl.h"
#include "tree_fixture.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// The grid's measures of a font: its height, and the width of n characters
// of a text column.
int16_t FontHeight(HFONT font) {
    HDC dc = GetDC(0);
    // The old font is kept and selected back before the device context is released, so the shared
    // screen context does not hold on to a font of the test.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return static_cast<int16_t>(tm.tmHeight);
}
int16_t TextColumnPixels(int16_t n, HFONT font) {
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    // Each character counts as the average width plus a quarter of the distance to the widest.
    // With an average of 6 and a maximum of 14 that is 6 + 2 = 8, so 10 characters take 80 pixels.
    // The quarter is rounded down before the multiplication, and another order could give a
    // different width.
    return static_cast<int16_t>(n * (tm.tmAveCharWidth + (tm.tmMaxCharWidth - tm.tmAveCharWidth) / 4));
}

// A message that got past the grid's procedure; wParam holds the property id for the property
// messages.
struct Reached {
    uint16_t message;
    uint16_t wParam;
};
std::vector<Reached> gVisual;

// The visual objects' procedure, as far as the grid's procedure is concerned:
// what reaches it is recorded, then the default runs.
int32_t RecordingVisual(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    // Noted before the default procedure runs, so an entry shows that the message arrived,
    // whatever the default makes of it.
    gVisual.push_back({message, wParam});
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

// Builds controls by hand on a plain parent window instead of loading Form1. No creation message
// is sent on the way, so each test decides what is stored before KVHOSTMSG_CREATED and what after.
class GridClassProcTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        PrsClassServices services = PrsGetClassServices();
        // Only the visual objects' procedure is replaced; KVGRIDPROCESS stays the installed one,
        // as it is what these tests examine.
        services.KVSDVISOBJ = &RecordingVisual;
        PrsSetClassServices(services);
        gVisual.clear();
        BuildFixture();
        // The two libraries bring the window classes that Control creates its windows from, so
        // they must be loaded before the first control is made.
        grids_ = LoadLibrary("kvgrd30.DLL");
        combos_ = LoadLibrary("kvcmb30.DLL");
        ASSERT_GT(grids_, static_cast<HINSTANCE>(32));
        ASSERT_GT(combos_, static_cast<HINSTANCE>(32));
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "GridProcParent";
        // The result is not looked at: SetUp runs for every test, and the class may still be
        // registered from an earlier one.
        RegisterClass(&wc);
        parent_ = CreateWindow("GridProcParent", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        for (PrsOb* ob : made_) {
            if (ob->runBlock.window && IsWindow(ob->runBlock.window)) DestroyWindow(ob->runBlock.window);
            // Cleared so that closing the tree below does not find the handle of a destroyed
            // window.
            ob->runBlock.window = 0;
        }
        DestroyWindow(parent_);
        db_->CloseTree();
        PrsSetClassServices(PrsClassServices{});
        // The libraries go last, since the control windows run code in them and must be gone by
        // then.
        FreeLibrary(combos_);
        FreeLibrary(grids_);
        TreeTest::TearDown();
    }
    // An object of Form1 with a control window of its class, its run block
    // prepared in the set's mode (design unless `run`).
    PrsOb* Control(uint16_t cls, bool run = true, const char* name = "Grid1") {
        // The mode is set before the object is made and its run block prepared, so both happen in
        // the mode the test asked for.
        db_->mode = run ? kPrsModeRun : kPrsModeDesign;
        db_->running = run ? 1 : 0;
        PrsOb* ob = Make(form1_, name, cls);
        made_.push_back(ob);
        if (!ob) return nullptr;
        EXPECT_EQ(ob->PrepareRunBlock(), 0);
        const char* windowClass = cls == kPrsClassKVCombo ? "KVCombo50" : kGridClassName;
        HWND w = CreateWindow(windowClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 300, parent_, 0, 0, nullptr);
        EXPECT_NE(w, 0);
        // No form is loaded that would give the object a window, so the run block gets it here.
        // Send and the grid's procedure both use this field.
        ob->runBlock.window = w;
        return ob;
    }
    // Holds only for grids, lists and combos, the classes whose extra part is a PrsGridExtra.
    static PrsGridExtra* D(PrsOb* ob) { return static_cast<PrsGridExtra*>(ob->runBlock.extra); }
    static int32_t Send(PrsOb* ob, uint16_t message, uint16_t wParam, intptr_t lParam = 0) {
        // Calls the class procedure in the run block directly, so the result is the procedure's
        // own.
        return ob->runBlock.classProc(&ob->runBlock, ob->runBlock.window, message, wParam, lParam);
    }
    static int16_t Id(PrsOb* ob, const char* name) {
        // Ids are looked up by class, because a property is known to the dictionary under the
        // object's class.
        return ob->set->Dictionary()->PropertyIdFromName(ob->classId, name);
    }
    static KVGRIDDEF Def(PrsOb* ob) {
        KVGRIDDEF def{};
        // Asks the control window for its definition. D shows what the object holds and Def what
        // the window was given, and several tests compare the two.
        SendMessage(ob->runBlock.window, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def));
        return def;
    }
    static KVGRIDCOLUMN Column(PrsOb* ob, int32_t n) {
        KVGRIDCOLUMN c = KvGridColumnInitial();
        // The number tells the window which column to fill in, so it is set before the message.
        // The tests count columns from 1.
        c.number = n;
        EXPECT_GT(SendMessage(ob->runBlock.window, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&c)), 0);
        return c;
    }
    bool ReachedVisual(uint16_t message, uint16_t wParam) const {
        for (const Reached& r : gVisual)
            if (r.message == message && r.wParam == wParam) return true;
        return false;
    }
    HINSTANCE grids_ = 0;
    HINSTANCE combos_ = 0;
    HWND parent_ = 0;
    std::vector<PrsOb*> made_;
};

// One table over (class, message, property): whether the message went on to
// the visual objects' procedure, the result, and the definition afterwards.
TEST_F(GridClassProcTest, MessagesReachTheActionOrGoOn) {
    struct Case {
        const char* name;
        uint16_t cls;
        uint16_t message;
        const char* property;
        intptr_t value;
        bool passedOn;
        int32_t result;  // checked when not passed on
        bool (*check)(const PrsGridExtra&);
    };
    // The first cases also show the widths of the fields. Col2 keeps the low 16 bits, so 0x12345
    // becomes 0x2345, while Row2 holds 70000, which 16 bits could not.
    const Case cases[] = {
        {"Col2 set by the binding", kPrsClassKVGrid, KVHOSTMSG_SETPROPERTY, "Col2", 0x12345, false, 0,
         [](const PrsGridExtra& d) { return d.Col2 == 0x2345; }},
        {"Col2 written", kPrsClassKVGrid, KVHOSTMSG_PROPWRITTEN, "Col2", 0, false, 0,
         [](const PrsGridExtra& d) { return d.Col2 == 0; }},
        {"Row2 set by the binding", kPrsClassKVList, KVHOSTMSG_SETPROPERTY, "Row2", 70000, false, 0,
         [](const PrsGridExtra& d) { return d.Row2 == 70000; }},
        {"Row2 written", kPrsClassKVCombo, KVHOSTMSG_PROPWRITTEN, "Row2", 0, false, 0, nullptr},
        {"CallBack set by the binding", kPrsClassKVGrid, KVHOSTMSG_SETPROPERTY, "CallBack", 0x5678, false, 0,
         [](const PrsGridExtra& d) { return d.CallBack == 0x5678; }},
        {"SelType written", kPrsClassKVGrid, KVHOSTMSG_PROPWRITTEN, "SelType", 0, false, 0, nullptr},
        {"SelType read", kPrsClassKVGrid, KVHOSTMSG_PROPREAD, "SelType", 0, false, 0, nullptr},
        {"an event read", kPrsClassKVGrid, KVHOSTMSG_PROPREAD, "OnGridEnterRow", 0, true, 0, nullptr},
        {"a list's event written", kPrsClassKVList, KVHOSTMSG_PROPWRITTEN, "OnListSelChange", 0, true, 0, nullptr},
        {"TextFont written", kPrsClassKVGrid, KVHOSTMSG_PROPWRITTEN, "TextFont", 0, true, 0, nullptr},
        {"a property the grid leaves", kPrsClassKVGrid, KVHOSTMSG_PROPWRITTEN, "BoundColumn", 0, true, 0, nullptr},
        {"BackColor written", kPrsClassKVGrid, KVHOSTMSG_PROPWRITTEN, "BackColor", 0, false, 0,
         [](const PrsGridExtra& d) { return d.backColor == 0x00123456; }},
        {"a combo's ForeColor", kPrsClassKVCombo, KVHOSTMSG_PROPWRITTEN, "ForeColor", 0, true, 0,
         [](const PrsGridExtra& d) { return d.foreColor == 0x00654321; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the controls are made in Form1, so each case gets a name of its own, Grid0, Grid1
        // and so on, from its place in the table.
        std::string name = "Grid" + std::to_string(&c - cases);
        PrsOb* ob = Control(c.cls, true, name.c_str());
        ASSERT_NE(ob, nullptr);
        // Two different colours, stored before the message, so the checks can tell whether
        // BackColor or ForeColor was copied into the definition.
        ob->runBlock.BackColor->Color = 0x00123456;
        ob->runBlock.ForeColor->Color = 0x00654321;
        int16_t id = Id(ob, c.property);
        ASSERT_GE(id, 0);
        // Cleared after the control is made, so only the message under test can be found.
        gVisual.clear();
        int32_t result = Send(ob, c.message, static_cast<uint16_t>(id), c.value);
        // Compared in both directions: a message the action should keep fails the test if it goes
        // on as well.
        EXPECT_EQ(ReachedVisual(c.message, static_cast<uint16_t>(id)), c.passedOn);
        // The result of a message that went on comes from the default procedure and is left out.
        if (!c.passedOn) {
            EXPECT_EQ(result, c.result);
        }
        if (c.check) {
            EXPECT_TRUE(c.check(*D(ob)));
        }
    }
}

TEST_F(GridClassProcTest, BackColorIsInTheDefinitionBeforeTheActionSeesIt) {
    PrsOb* grid = Control(kPrsClassKVGrid, false);
    // A change reaches the window only after creation, so without this message the second check
    // below would see no new colour.
    ASSERT_EQ(Send(grid, KVHOSTMSG_CREATED, 0), 0);
    PrsColorValue colour{};
    colour.Color = 0x00336699;
    ASSERT_EQ(PRSSETPROPERTY(grid, -1, 0, "BackColor", 0, &colour), 0);
    // The store told the procedure, which gave the action the new colour.
    EXPECT_EQ(D(grid)->backColor, 0x00336699u);
    EXPECT_EQ(Def(grid).cellBackColor, 0x00336699u);
}

TEST_F(GridClassProcTest, AListIsReadOnlyInListModeWhateverWasStored) {
    db_->mode = kPrsModeRun;
    PrsOb* list = Make(form1_, "List1", kPrsClassKVList);
    made_.push_back(list);
    int16_t zero = 0;
    // Both zeros are stored before PrepareRunBlock, which brings stored values into the
    // definition. Control prepares the block as soon as the object is made, so this test builds
    // its list itself.
    ASSERT_EQ(PRSSETPROPERTY(list, -1, 0, "ListBoxMode", 0, &zero), 0);
    ASSERT_EQ(PRSSETPROPERTY(list, -1, 0, "AccessMode", 0, &zero), 0);
    ASSERT_EQ(list->PrepareRunBlock(), 0);
    list->runBlock.window =
        CreateWindow(kGridClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent_, 0, 0, nullptr);
    // Shows that the stored 0 did arrive, so the 1 found afterwards was set by the creation
    // message.
    EXPECT_EQ(D(list)->ListBoxMode, 0);
    Send(list, KVHOSTMSG_CREATED, 0);
    EXPECT_EQ(D(list)->ListBoxMode, 1);
    EXPECT_EQ(D(list)->AccessMode, 7);
    EXPECT_EQ(D(list)->listFlag, 1);
    EXPECT_NE(Def(list).style & KVGS_LISTBOX, 0u);
    // The three low bits of AccessMode 7 turn up as three style bits: 7 << 13 is 0xE000.
    EXPECT_EQ(Def(list).style & 0xE000, 0xE000u) << "no update, insert or delete";
    // The list's fixed settings do not end the message there; creation goes on to the visual
    // objects' procedure too.
    EXPECT_TRUE(ReachedVisual(KVHOSTMSG_CREATED, 0));
}

TEST_F(GridClassProcTest, AComboGivesItsColoursToTheDropDownList) {
    PrsOb* combo = Control(kPrsClassKVCombo);
    // Set before creation, because that is when the combo hands its colours to the drop-down list.
    combo->runBlock.BackColor->Color = 0x00102030;
    combo->runBlock.ForeColor->Color = 0x00405060;
    Send(combo, KVHOSTMSG_CREATED, 0);
    KVCOMBODEF def = KvComboDefInitial();
    ASSERT_GT(SendMessage(combo->runBlock.window, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&def)), 0);
    EXPECT_EQ(def.backColor, 0x00102030u);
    EXPECT_EQ(def.textColor, 0x00405060u);
    // The creation message sets this flag to 1 for a list, and a combo must not be taken for one.
    EXPECT_EQ(D(combo)->listFlag, 0);
}

// The combo's messages reach the run-time's combo action: creation sets the
// definition's created flag, and reading Text stores the combo's text as the
// object's Text; a setting without a bound combo window goes on.
TEST_F(GridClassProcTest, AComboReachesTheRunTimesComboAction) {
    PrsOb* combo = Control(kPrsClassKVCombo);
    Send(combo, KVHOSTMSG_CREATED, 0);
    EXPECT_EQ(D(combo)->created, 1);
    // Changes the window alone; the object learns of the new text when its Text property is read.
    SetWindowText(combo->runBlock.window, "Rail");
    gVisual.clear();
    EXPECT_EQ(Send(combo, KVHOSTMSG_PROPREAD, static_cast<uint16_t>(Id(combo, "Text"))), 0);
    // Stops the test before the comparison below would read through a null pointer.
    ASSERT_NE(D(combo)->Text, nullptr);
    EXPECT_STREQ(D(combo)->Text, "Rail");
    const auto dropStyle = static_cast<uint16_t>(Id(combo, "DropStyle"));
    Send(combo, KVHOSTMSG_PROPWRITTEN, dropStyle);
    EXPECT_TRUE(ReachedVisual(KVHOSTMSG_PROPWRITTEN, dropStyle));
}

// The builder's window is the folder's while the start-up steps above 20 run
// (here the folder's attach, priority 90), and the folder's own afterwards.
uint16_t gFolderWindowInAttach = 0;
int32_t RecordingFolder(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    // Notes the window at the moment of the attach, since the builder puts the old one back before
    // it returns. The real folder procedure then does its work.
    if (message == 3892) gFolderWindowInAttach = rtb->window;
    return KVSDFOLDER(rtb, window, message, wParam, lParam);
}

TEST_F(GridClassProcTest, TheColumnAttributeBuilderRunsTheStartUpWithTheOwnerAsTheFoldersWindow) {
    PrsOb* grid = Control(kPrsClassKVGrid, false);
    int16_t quiet = 4;
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "ErrorsAndStmts", 0, &quiet), 0);
    // Names a driver that does not exist, so no connection can be made; the builder is still
    // expected to answer 1.
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "ConnectionString", 2, "DRIVER=NoSuchDriver"), 0);
    ASSERT_EQ(folder_->PrepareRunBlock(), 0);
    folder_->runBlock.window = parent_;
    // Put in after the run block is prepared, and called in place of KVSDFOLDER, to which it
    // passes each message on.
    folder_->runBlock.classProc = &RecordingFolder;
    // A second window, different from the folder's parent_, so the two checks below can tell the
    // borrowed window from the restored one.
    HWND owner = CreateWindow("GridProcParent", "", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    gFolderWindowInAttach = 0;
    gVisual.clear();
    EXPECT_EQ(Send(grid, KVHOSTMSG_BUILDER, static_cast<uint16_t>(kGridPropertyColAttr), owner), 1);
    EXPECT_EQ(gFolderWindowInAttach, owner);
    EXPECT_EQ(folder_->runBlock.window, parent_) << "restored";
    EXPECT_FALSE(ReachedVisual(KVHOSTMSG_BUILDER, static_cast<uint16_t>(kGridPropertyColAttr)));
    DestroyWindow(owner);
}

// ---------------------------------------------------------------- the grid action through the procedure

struct StyleCase {
    const char* name;
    void (*set)(PrsGridExtra&);
    uint32_t present;
    uint32_t absent;
};

TEST_F(GridClassProcTest, PropertyValuesGiveTheirStyleBits) {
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
        std::string name = "Grid" + std::to_string(&c - cases);
        PrsOb* grid = Control(kPrsClassKVGrid, true, name.c_str());
        PrsGridExtra& r = *D(grid);
        // Starting values that keep other properties out of the case under test. ColSel 0 gives
        // 0x48, and its 0x08 lies inside the 0x1F that SelType 0 expects to be clear. They are set
        // before the case's own change, which may replace them.
        r.ColSel = 2;
        r.RowHeaders = 1;
        r.RowResize = 1;
        c.set(r);
        // The creation message turns the values into style bits, so it has to follow the changes
        // to the definition.
        ASSERT_EQ(Send(grid, KVHOSTMSG_CREATED, 0), 0);
        uint32_t style = Def(grid).style;
        // Comparing with present itself asks for all its bits: for SelType 3 a style holding only
        // 0x14 of 0x1C fails, though a test for non-zero would pass.
        EXPECT_EQ(style & c.present, c.present) << std::hex << style;
        EXPECT_EQ(style & c.absent, 0u) << std::hex << style;
    }
}

TEST_F(GridClassProcTest, BooleansSetTheirBitWhenWrittenAndApply) {
    PrsOb* grid = Control(kPrsClassKVGrid);
    ASSERT_EQ(Send(grid, KVHOSTMSG_CREATED, 0), 0);
    int16_t off = 0, on = 1;
    ASSERT_EQ(PRSSETPROPERTY(grid, -1, 0, "RowSel", 0, &off), 0);
    // The bit means the opposite of the property: RowSel off sets it and RowSel on takes it away
    // again.
    EXPECT_NE(Def(grid).style & KVGS_NOROWSEL, 0u);
    ASSERT_EQ(PRSSETPROPERTY(grid, -1, 0, "RowSel", 0, &on), 0);
    EXPECT_EQ(Def(grid).style & KVGS_NOROWSEL, 0u);
}

TEST_F(GridClassProcTest, RowHeightAndRowHeaderWidthFromTheFont) {
    PrsOb* grid = Control(kPrsClassKVGrid);
    // Zero asks for a row height taken from the font, and a negative header width counts
    // characters, so -8 means eight of them.
    D(grid)->RowHeight = 0;
    D(grid)->RowHdrWidth = -8;
    ASSERT_EQ(Send(grid, KVHOSTMSG_CREATED, 0), 0);
    KVGRIDDEF def = Def(grid);
    // Without a cell font in the definition the window's own font is measured, so the expected
    // sizes come from the same font as the grid's.
    HFONT font = def.cellFont ? def.cellFont : static_cast<HFONT>(SendMessage(grid->runBlock.window, WM_GETFONT, 0, 0));
    // The row is five pixels higher than the font: a font of 16 gives a row of 21.
    EXPECT_EQ(def.rowHeight, FontHeight(font) + 5);
    EXPECT_EQ(def.rowHeaderWidth, TextColumnPixels(8, font));
    // Makes sure the 8 was not simply taken as pixels.
    EXPECT_GT(def.rowHeaderWidth, 8);
}

TEST_F(GridClassProcTest, PropertiesSetBeforeCreationApplyAtCreation) {
    PrsOb* grid = Control(kPrsClassKVGrid);
    int16_t multiple = 2;
    // Before 4096 nothing is applied.
    ASSERT_EQ(PRSSETPROPERTY(grid, -1, 0, "SelType", 0, &multiple), 0);
    EXPECT_EQ(Def(grid).style & 0x2, 0u);
    ASSERT_EQ(Send(grid, KVHOSTMSG_CREATED, 0), 0);
    // The same stored value as before; creation is what carries it to the window.
    EXPECT_NE(Def(grid).style & 0x2, 0u);
}

TEST_F(GridClassProcTest, TheDesignTimeLayoutShowsTheColumnText) {
    PrsOb* grid = Control(kPrsClassKVGrid, false);
    // Each pair of braces holds a title and a width. The quotes in the third keep its comma inside
    // the title, and they do not appear in the title shown.
    ASSERT_EQ(PRSSETPROPERTY(grid, -1, 0, "ColAttr", 2, "{Name,80},{Qty,15},{\"Name, first\",22}"), 0);
    ASSERT_EQ(Send(grid, KVHOSTMSG_CREATED, 0), 0);
    KVGRIDDEF def = Def(grid);
    EXPECT_EQ(def.colCount, 3);
    EXPECT_EQ(Column(grid, 1).width, 80);
    EXPECT_STREQ(Column(grid, 1).title, "Name");
    EXPECT_EQ(Column(grid, 2).width, def.colWidth);  // 15: the default width
    // A width of 22 is kept while 15 gave way to the default, so the smallest width accepted lies
    // above 15 and not above 22.
    EXPECT_EQ(Column(grid, 3).width, 22);
    EXPECT_STREQ(Column(grid, 3).title, "Name, first");
    // The layout no longer hears the grid.
    EXPECT_EQ(def.callback, nullptr);
    EXPECT_NE(D(grid)->layout, nullptr);
    // The layout stays with the object from creation until it is detached, and detaching must also
    // clear the pointer to it.
    Send(grid, KVHOSTMSG_DETACH, 0);
    EXPECT_EQ(D(grid)->layout, nullptr);
}

TEST_F(GridClassProcTest, WidthsInCharactersAreConvertedAndWrittenBack) {
    PrsOb* grid = Control(kPrsClassKVGrid, false);
    // One width in characters, written as a negative number, and one in pixels, to show that only
    // the first is converted.
    ASSERT_EQ(PRSSETPROPERTY(grid, -1, 0, "ColAttr", 2, "{Name,-10},{Qty,40}"), 0);
    ASSERT_EQ(Send(grid, KVHOSTMSG_CREATED, 0), 0);
    KVGRIDDEF def = Def(grid);
    HFONT font = def.cellFont ? def.cellFont : static_cast<HFONT>(SendMessage(grid->runBlock.window, WM_GETFONT, 0, 0));
    const int16_t pixels = TextColumnPixels(10, font);
    EXPECT_EQ(Column(grid, 1).width, pixels);
    // Checked first, because building a std::string from a null pointer is not allowed.
    ASSERT_NE(D(grid)->ColAttr, nullptr);
    // The text now holds the width in pixels, so reading it again would not convert a second time.
    // With 80 pixels for ten characters it is {Name,80},{Qty,40}.
    EXPECT_EQ(std::string(D(grid)->ColAttr), "{Name," + std::to_string(pixels) + "},{Qty,40}");
    Send(grid, KVHOSTMSG_DETACH, 0);
}

TEST_F(GridClassProcTest, AListInListBoxModeShowsOneWideColumnAtDesignTime) {
    PrsOb* list = Control(kPrsClassKVList, false);
    // The test stores no list mode itself; the creation message switches it on for a list, and the
    // one-column layout follows from that.
    ASSERT_EQ(Send(list, KVHOSTMSG_CREATED, 0), 0);
    KVGRIDDEF def = Def(list);
    EXPECT_EQ(def.colCount, 1);
    EXPECT_EQ(Column(list, 1).width, 3000);
    EXPECT_NE(def.style & KVGS_LISTBOX, 0u);
}

}  // namespace
