// The host wrappers as a host program uses them (the count starting at 0, the
// grid library loaded by name): each notification code reaches its handler
// with the arguments it takes, refused records reach none, and the wrappers
// keep the grid library loaded while they live.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "kvwrap/wrappers.h"

using namespace kvgridtest;

namespace {

// A wrapper that writes down which handler ran with what.
class TraceGrid : public KVGRID {
public:
    // Most tests call the wrappers' static callbacks directly with a wrapper as user data, then
    // compare the answer and the trace its overrides leave. A table covers the grid codes that
    // carry plain numbers; separate tests cover records with pointers, the base answers and the
    // property-set variant. Tests on real windows follow the wrapper through attach, destroy and
    // delete. The use-count tests expect to start with no grid library loaded, so a wrapper or
    // library use left over from another test would upset them.
    std::vector<std::string> trace;
    // Differs from the base handlers' 0 and -1, so a 5 coming back shows that the override's
    // answer was passed through.
    int16_t answer = 5;
    // A marker that is not null and is not dereferenced; it lets a test tell a null window passed
    // to the handler from a handler that did not run.
    CWnd* focusWindow = reinterpret_cast<CWnd*>(1);

    void Note(std::string s) { trace.push_back(std::move(s)); }
    static std::string N(intptr_t v) { return std::to_string(v); }

    // The base handler has to run as well, since the window tests expect the wrapper to be
    // detached afterwards.
    void OnGridDestroy() override { Note("destroy"), KVGRID::OnGridDestroy(); }
    void OnGridSetFocus(CWnd* w) override { Note("setfocus"), focusWindow = w; }
    void OnGridKillFocus(CWnd* w) override { Note("killfocus"), focusWindow = w; }
    // The comma operator writes the note first and then yields the answer. A null record is noted
    // as -9, so it shows up as a trace mismatch instead of a crash.
    int16_t OnGetCell(KVGRIDINFO*, KVGRIDCELL* c) override { return Note("getcell " + N(c ? c->row : -9)), answer; }
    int16_t OnGetRow(KVGRIDINFO*, KVGRIDROW* r) override { return Note("getrow " + N(r ? r->row : -9)), answer; }
    int16_t OnBeginEdit(int32_t r, int32_t c) override { return Note("beginedit " + N(r) + " " + N(c)), answer; }
    void OnCancelRowEdit(int32_t r) override { Note("cancelrow " + N(r)); }
    int16_t OnColumnsMoving(int32_t t, int32_t f, int32_t l) override {
        return Note("colsmoving " + N(t) + " " + N(f) + " " + N(l)), answer;
    }
    void OnColumnsMoved(int32_t t, int32_t f, int32_t l) override {
        Note("colsmoved " + N(t) + " " + N(f) + " " + N(l));
    }
    int16_t OnRowsMoving(int32_t t, int32_t f, int32_t l) override {
        return Note("rowsmoving " + N(t) + " " + N(f) + " " + N(l)), answer;
    }
    void OnRowsMoved(int32_t t, int32_t f, int32_t l) override { Note("rowsmoved " + N(t) + " " + N(f) + " " + N(l)); }
    void OnColumnResized(int32_t c, uint16_t w) override { Note("colresized " + N(c) + " " + N(w)); }
    void OnRowResized(int32_t r, uint16_t h) override { Note("rowresized " + N(r) + " " + N(h)); }
    int16_t OnGridKeyDown(uint16_t k, uint16_t r, uint16_t f) override {
        return Note("keydown " + N(k) + " " + N(r) + " " + N(f)), answer;
    }
    void OnGridLButtonUp(uint16_t f, POINT p) override { Note("lbuttonup " + N(f) + " " + N(p.x) + " " + N(p.y)); }
    void OnGridMouseMove() override { Note("mousemove"); }
    void OnScrolled(KVGRIDINFO*, int32_t r, int32_t c) override { Note("scrolled " + N(r) + " " + N(c)); }
    int16_t OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) override {
        return Note(std::string("getcellcombo ") + (cell && def ? "both" : "missing")), answer;
    }
    void OnCellComboSelect(intptr_t v, intptr_t v2) override { Note("comboselect " + N(v) + " " + N(v2)); }
    void OnCellComboChar(uint16_t ch, uint16_t r, uint16_t f) override {
        Note("combochar " + N(ch) + " " + N(r) + " " + N(f));
    }
};

class TraceCombo : public KVCOMBO {
public:
    std::vector<std::string> trace;
    // Differs from TraceGrid's 5 as well as from the base answers 0 and -1.
    int16_t answer = 6;
    void OnComboDestroy() override { trace.push_back("destroy"), KVCOMBO::OnComboDestroy(); }
    void OnSelect(int32_t f, int32_t l) override {
        trace.push_back("select " + std::to_string(f) + " " + std::to_string(l));
    }
    int16_t OnComboChar(uint16_t ch, uint16_t, uint16_t) override {
        return trace.push_back("char " + std::to_string(ch)), answer;
    }
    void OnComboMouseMove() override { trace.push_back("mousemove"); }
};

// Pairs one notification with its expected answer and the one trace line it should leave. `row`
// and `col` are the callback's own arguments, separate from the cell range in `info`; they come
// last so that cases which do not use them can leave them out.
struct GridCase {
    const char* name;
    uint16_t code;
    KVGRIDINFO info;
    int16_t result;
    const char* handler;  // "" when none may run
    int32_t row = 0;
    int32_t col = 0;
};

// GoogleTest finds this overload by argument lookup and prints the case's name on a failure
// instead of the struct's bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

// Some codes pack two numbers in one field. For key down, value2 0x00050003 gives repeat 3 from
// the low word and flags 5 from the high word. For left button up, the low words of col1, row1 and
// value2 give x 10 (0x0A), y 20 (0x14) and flags 1, and the high words are dropped. The resized
// width 0x70050 likewise comes out as 0x50, or 80.
KVGRIDINFO Info(int32_t r1, int32_t c1, int32_t r2, int32_t c2, intptr_t v = 0, intptr_t v2 = 0) {
    KVGRIDINFO i{};
    i.row1 = r1, i.col1 = c1, i.row2 = r2, i.col2 = c2, i.value = v, i.value2 = v2;
    return i;
}

// Moves and resizes tell columns from rows by the range: columns need row1 0, rows need col1 0 and
// a row1 above 0. For moves value2 is the target, so columns 3 to 4 with target 8 give "8 3 4".
// Target 5, just after column 4, would leave them in place and is refused; so is row target 6 for
// rows 2 to 5. A refused record answers -1 and reaches no handler, while an unknown code answers
// 0. The in-cell character answers 1 although its handler returns nothing.
const GridCase kGridCases[] = {
    {"columns moving", KVGN_MOVING, Info(0, 3, 500, 4, 0, 8), 5, "colsmoving 8 3 4"},
    {"columns moving with a row", KVGN_MOVING, Info(1, 3, 500, 4, 0, 8), -1, ""},
    {"columns moving backwards", KVGN_MOVING, Info(0, 4, 500, 3, 0, 8), -1, ""},
    {"columns onto their own place", KVGN_MOVING, Info(0, 3, 500, 4, 0, 5), -1, ""},
    {"rows moving", KVGN_MOVING, Info(2, 0, 5, 9, 0, 1), 5, "rowsmoving 1 2 5"},
    {"rows from row 0", KVGN_MOVING, Info(0, 0, 5, 9, 0, 1), -1, ""},
    {"rows onto their own place", KVGN_MOVING, Info(2, 0, 5, 9, 0, 6), -1, ""},
    {"columns moved", KVGN_MOVED, Info(0, 2, 500, 2, 0, 6), 0, "colsmoved 6 2 2"},
    {"columns moved onto their place", KVGN_MOVED, Info(0, 2, 500, 2, 0, 3), -1, ""},
    {"rows moved", KVGN_MOVED, Info(4, 0, 4, 9, 0, 1), 0, "rowsmoved 1 4 4"},
    {"column resized", KVGN_RESIZED, Info(0, 2, 500, 2, 0, 0x70050), 0, "colresized 2 80"},
    {"column resized with a row", KVGN_RESIZED, Info(1, 2, 500, 2, 0, 80), -1, ""},
    {"two columns resized", KVGN_RESIZED, Info(0, 2, 500, 3, 0, 80), -1, ""},
    {"row resized", KVGN_RESIZED, Info(3, 0, 3, 9, 0, 30), 0, "rowresized 3 30"},
    {"resized with row 1 and column 1 both 0", KVGN_RESIZED, Info(0, 0, 0, 9, 0, 30), -1, ""},
    {"key down", KVGN_KEYDOWN, Info(0, 0, 0, 0, 0x41, 0x00050003), 5, "keydown 65 3 5"},
    {"left button up", KVGN_LBUTTONUP, Info(0x10014, 0x2000A, 0, 0, 0, 0x30001), 0, "lbuttonup 1 10 20"},
    {"mouse move", KVGN_MOUSEMOVE, Info(0, 0, 0, 0), 0, "mousemove"},
    {"scrolled", KVGN_SCROLLED, Info(1, 1, 9, 4), 0, "scrolled 7 3", 7, 3},
    {"begin edit", KVGN_BEGINEDIT, Info(2, 3, 1, 1), 5, "beginedit 2 3", 2, 3},
    {"cancel row", KVGN_CANCELROW, Info(0, 0, 0, 0), 0, "cancelrow 4", 4, 1},
    {"in-cell combo select", KVGN_COMBOSELECT, Info(0, 0, 0, 0, 11, 12), 0, "comboselect 11 12"},
    {"in-cell combo character", KVGN_COMBOCHAR, Info(0, 0, 0, 0, 'a', 0x00020001), 1, "combochar 97 1 2"},
    {"a code of no one's", 77, Info(0, 0, 0, 0), 0, ""},
};

class WrapperDispatch : public ::testing::TestWithParam<GridCase> {};

// GoogleTest accepts just letters, digits and underscores in a case name, so "key down" becomes
// "key_down". The results must stay unique, so two names that differ in punctuation alone would
// clash. The cast keeps negative char values away from isalnum, which is undefined for them.
std::string CaseName(const ::testing::TestParamInfo<GridCase>& info) {
    std::string s;
    for (const char* p = info.param.name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

}  // namespace

TEST_P(WrapperDispatch, EachCodeReachesItsHandler) {
    const GridCase& c = GetParam();
    TraceGrid wrapper;
    // The callback takes a record it may change, so it gets a copy and the shared table stays as
    // written.
    KVGRIDINFO info = c.info;
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &wrapper, c.code, c.row, c.col, &info), c.result);
    // Comparing the whole trace also catches a second handler or a repeated call, not just a
    // missing one.
    if (*c.handler)
        EXPECT_EQ(wrapper.trace, std::vector<std::string>{c.handler});
    else
        EXPECT_TRUE(wrapper.trace.empty());
}
INSTANTIATE_TEST_SUITE_P(Codes, WrapperDispatch, ::testing::ValuesIn(kGridCases), CaseName);

TEST(WrapperDispatchRecords, PointersInTheRecordReachTheirHandlers) {
    TraceGrid wrapper;
    KVGRIDROW row{};
    // Row 12 differs from the row argument 1 passed below, so the trace shows that the handler was
    // given the record behind `value`.
    row.row = 12;
    KVGRIDINFO info{};
    info.value = reinterpret_cast<intptr_t>(&row);
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &wrapper, KVGN_GETROW, 1, 1, &info), 5);
    KVGRIDCELL cell{};
    cell.row = 8;
    info.value = reinterpret_cast<intptr_t>(&cell);
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &wrapper, KVGN_GETCELL, 8, 1, &info), 5);
    KVCOMBODEF def{};
    // For this code `value` carries the combo definition and `value2` the cell, the reverse of the
    // handler's parameter order.
    info.value = reinterpret_cast<intptr_t>(&def);
    info.value2 = reinterpret_cast<intptr_t>(&cell);
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &wrapper, KVGN_GETCELLCOMBO, 8, 1, &info), 5);
    EXPECT_EQ(wrapper.trace, (std::vector<std::string>{"getrow 12", "getcell 8", "getcellcombo both"}));
    // Without user data nothing is called.
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, nullptr, KVGN_GETROW, 1, 1, &info), 0);
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(0, nullptr, KVCN_CHAR, &info), 0);
}

TEST(WrapperDispatchRecords, TheComboCallbackAndItsDefaults) {
    TraceCombo combo;
    KVGRIDINFO info{};
    // The select handler takes its two numbers from row1 and row2; the character handler takes its
    // character from `value`, where 'q' is 113.
    info.row1 = 3;
    info.row2 = 4;
    info.value = 'q';
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(0, &combo, KVCN_SELECT, &info), 0);
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(0, &combo, KVCN_CHAR, &info), 6);
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(0, &combo, KVCN_MOUSEMOVE, &info), 0);
    EXPECT_EQ(combo.trace, (std::vector<std::string>{"select 3 4", "char 113", "mousemove"}));
    // The base handlers' answers.
    KVCOMBO plain;
    KVGRIDROW row{};
    row.row = 9;
    info.value = reinterpret_cast<intptr_t>(&row);
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(0, &plain, KVCN_GETLISTROW, &info), -1);
    // The base handler reports an empty list: it sets the record's row to 0 and answers -1, the
    // same convention RecordingHost uses for the end of its rows.
    EXPECT_EQ(row.row, 0);
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(0, &plain, KVCN_GETLISTCOLUMN, &info), -1);
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(0, &plain, KVCN_DROPDOWN, &info), -1);
    KVGRID grid;
    // What a host gets when it overrides nothing: -1 for the two new-row codes and for the cell
    // combo request, but 0 for a cell about to change.
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &grid, KVGN_ENTERNEWROW, 1, 1, &info), -1);
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &grid, KVGN_COMMITNEWROW, 1, 1, &info), -1);
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &grid, KVGN_GETCELLCOMBO, 1, 1, &info), -1);
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &grid, KVGN_CELLCHANGING, 1, 1, &info), 0);
}

TEST(WrapperDispatchRecords, ThePropertySetCopyDiffersAsItShould) {
    // The flag belongs to the module state that all wrappers in this program share. It is set back
    // before the trace checks, and the EXPECT checks in between do not leave the test, so the
    // reset is reached even when one fails.
    kvwrap::SetPrsVariant(true);
    TraceGrid grid;
    TraceCombo combo;
    KVGRIDINFO info{};
    info.value = 'a';
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &grid, KVGN_MOUSEMOVE, 1, 1, &info), 0);
    // The same code answers 1 in the table above, where the variant is off.
    EXPECT_EQ(KVGRID::KVGRIDCALLBACK(0, &grid, KVGN_COMBOCHAR, 1, 1, &info), 0);
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(0, &combo, KVCN_MOUSEMOVE, &info), 0);
    kvwrap::SetPrsVariant(false);
    // The in-cell combo's character still reaches its handler; the mouse moves do not.
    EXPECT_EQ(grid.trace, std::vector<std::string>{"combochar 97 0 0"});
    EXPECT_TRUE(combo.trace.empty());
}

// Adds a real parent window and a loaded grid library to the wrapper tests.
class WrapperWindows : public GridTest {};

TEST_F(WrapperWindows, FocusCodesPassTheOtherWindowOrNone) {
    TraceGrid wrapper;
    KVGRIDINFO info{};
    info.value2 = 0;
    // With value2 0 the handler must receive null, which replaces the marker the field starts
    // with.
    KVGRID::KVGRIDCALLBACK(0, &wrapper, KVGN_SETFOCUS, 1, 1, &info);
    EXPECT_EQ(wrapper.focusWindow, nullptr);
    info.value2 = parent_;
    KVGRID::KVGRIDCALLBACK(0, &wrapper, KVGN_KILLFOCUS, 1, 1, &info);
    ASSERT_NE(wrapper.focusWindow, nullptr);
    // Checks the handle inside the object rather than the object's address, since no wrapper was
    // attached to the parent here.
    EXPECT_EQ(wrapper.focusWindow->m_hWnd, parent_);
    EXPECT_EQ(wrapper.trace, (std::vector<std::string>{"setfocus", "killfocus"}));
}

TEST_F(WrapperWindows, AnAttachedWrapperDetachesWhenItsGridGoes) {
    HWND grid = MakeGrid();
    TraceGrid wrapper;
    ASSERT_TRUE(wrapper.Attach(grid));
    // Set by hand so that the check for 0 after the grid is destroyed has something to show.
    wrapper.m_attached = 1;
    KVGRIDDEF def = KvGridDefInitial();
    def.callback = wrapper.m_callback;
    // The callback finds its wrapper through this pointer alone, so it must name the object that
    // was attached.
    def.userData = &wrapper;
    Define(grid, def, {Column("a")});
    // SetDefinition replaces the header through SET 21.
    KVGRIDDEF wider = GetDef(grid);
    // Starting from the header just read back keeps its callback and user data, which the destroy
    // notification below still needs to reach the wrapper.
    wider.colWidth = 99;
    wrapper.SetDefinition(&wider);
    EXPECT_EQ(GetDef(grid).colWidth, 99);
    // Defining the grid may already have brought requests for rows and cells; without the clear
    // they would be compared along with "destroy".
    wrapper.trace.clear();
    DestroyWindow(grid);
    EXPECT_EQ(wrapper.trace, std::vector<std::string>{"destroy"});
    EXPECT_EQ(wrapper.m_hWnd, 0);
    EXPECT_EQ(wrapper.m_attached, 0);
    // The handle map must let go of the wrapper too, or a lookup of this handle would still return
    // it.
    EXPECT_EQ(CWnd::FromHandlePermanent(grid), nullptr);
}

TEST_F(WrapperWindows, ADeletedWrapperTakesItsWindowWithIt) {
    HWND grid = MakeGrid();
    // Made on the heap because the test ends the wrapper's life itself while the grid still
    // exists.
    auto* wrapper = new TraceGrid;
    ASSERT_TRUE(wrapper->Attach(grid));
    wrapper->m_attached = 1;
    KVGRIDDEF def = KvGridDefInitial();
    def.callback = wrapper->m_callback;
    def.userData = wrapper;
    Define(grid, def, {Column("a")});
    // The reverse of the previous test: here the object goes first, and its destructor has to take
    // the attached window down with it.
    delete wrapper;
    EXPECT_FALSE(IsWindow(grid));
}

TEST_F(WrapperWindows, TheComboDestroyCodeDetaches) {
    // Any window will do for the dispatch; the combo window's own object
    // holds the class library's map entry of a "KVCombo50" window.
    HWND combo = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 100, 20, parent_, 0, 0, nullptr);
    TraceCombo wrapper;
    ASSERT_TRUE(wrapper.Attach(combo));
    wrapper.m_attached = 1;
    KVGRIDINFO info{};
    // Sends the destroy code by hand while the window is still alive, which separates detaching
    // the wrapper from destroying the window.
    EXPECT_EQ(KVCOMBO::KVCOMBOCALLBACK(combo, &wrapper, KVCN_DESTROY, &info), 0);
    EXPECT_EQ(wrapper.trace, std::vector<std::string>{"destroy"});
    EXPECT_EQ(wrapper.m_hWnd, 0);
    EXPECT_EQ(wrapper.m_attached, 0);
    // Detaching leaves the window in place, so the test has to destroy it itself.
    EXPECT_TRUE(IsWindow(combo));
    DestroyWindow(combo);
}

// The use counts of this program's copy of the wrappers.
TEST(WrapperUseCount, TwoGridWrappersLoadTheLibraryOnceAndTheLastFreesIt) {
    // The counts below mean something just when nothing has the library loaded yet, so a leftover
    // use stops the test here.
    ASSERT_EQ(GetModuleHandle("KVGRD30"), 0);
    auto* first = new KVGRID;
    HINSTANCE lib = GetModuleHandle("KVGRD30");
    ASSERT_NE(lib, 0);
    EXPECT_EQ(GetModuleUsage(lib), 1);
    auto* second = new KVGRID;
    // The second wrapper raises the wrappers' own count from 1 to 2 but not the module's usage,
    // which stays at 1. Deleting the first brings the count back to 1 and keeps the library;
    // deleting the second reaches 0 and frees it.
    EXPECT_EQ(GetModuleUsage(lib), 1);
    EXPECT_EQ(kvwrap::Module().gridUseCount, 2);
    delete first;
    EXPECT_EQ(GetModuleHandle("KVGRD30"), lib);
    delete second;
    EXPECT_EQ(GetModuleHandle("KVGRD30"), 0);
    EXPECT_EQ(kvwrap::Module().gridLibrary, 0);
}

TEST(WrapperUseCount, AComboWrapperAloneKeepsTheGridLibraryLoaded) {
    auto* combo = new KVCOMBO;
    EXPECT_NE(GetModuleHandle("KVGRD30"), 0);
    // Grid and combo wrappers share one count. It goes from 1 to 2 here and back to 1 on the
    // delete, so the library stays until the combo wrapper goes as well.
    auto* grid = new KVGRID;
    delete grid;
    EXPECT_NE(GetModuleHandle("KVGRD30"), 0);
    delete combo;
    EXPECT_EQ(GetModuleHandle("KVGRD30"), 0);
}

TEST(WrapperUseCount, AFailedLoadStillCountsAndIsTriedAgainOnlyFromZero) {
    // Makes the first wrapper's load fail. The library is visible again before the second wrapper
    // is made, so whatever that one does is a matter of the count and not of a missing library.
    win::test::HideLibrary("kvgrd30");
    auto* first = new KVGRID;
    win::test::HideLibrary("kvgrd30", false);
    EXPECT_EQ(kvwrap::Module().gridLibrary, 0);
    // The count is already 1, so no new load is tried and the library stays out even though it
    // could be found now.
    auto* second = new KVGRID;
    EXPECT_EQ(GetModuleHandle("KVGRD30"), 0);
    EXPECT_EQ(kvwrap::Module().gridUseCount, 2);
    delete first;
    delete second;
    EXPECT_EQ(kvwrap::Module().gridUseCount, 0);
    // Both earlier wrappers are gone and the count is back at 0, so this one tries the load again
    // and succeeds.
    auto* third = new KVGRID;
    EXPECT_NE(GetModuleHandle("KVGRD30"), 0);
    delete third;
}

TEST_F(WrapperWindows, TheLibrariesOwnCopiesNeverLoadOrFreeTheGridLibrary) {
    // The fixture holds one use; combos and grids, whose drop-down lists are
    // wrapped inside the combo library, add none and free none.
    HINSTANCE lib = GetModuleHandle("KVGRD30");
    // Taken as a reading before any control is made, so the checks compare against it and do not
    // assume a fixed number of uses.
    const int usage = GetModuleUsage(lib);
    HWND combo = CreateWindow(kComboClassName, "", WS_CHILD, 0, 0, 100, 20, parent_, 0, 0, nullptr);
    HWND grid = MakeGrid();
    ASSERT_NE(combo, 0);
    ASSERT_NE(grid, 0);
    // Checked once while the controls live and again after they are destroyed, so that an extra
    // load and an unmatched free would each be noticed.
    EXPECT_EQ(GetModuleUsage(lib), usage);
    DestroyWindow(combo);
    DestroyWindow(grid);
    EXPECT_EQ(GetModuleUsage(lib), usage);
}
