// The grid library as hosts meet it: loading it brings the combo library, its
// classes come and go with it, every grid gets its editor children, and the
// table of grid windows has room for 50 grids.
#include <gtest/gtest.h>

#include "kvgridtest/grid_fixture.h"
#include "win/controls.h"
#include "win/gdi.h"

using namespace kvgridtest;

namespace {

// Gives 0 both for a class that is not registered and for one whose style is 0, so comparing with
// a non-zero style also proves that the class exists.
UINT ClassStyle(const char* cls, HINSTANCE instance = 0) {
    WNDCLASS wc{};
    if (!GetClassInfo(instance, cls, &wc)) return 0;
    return wc.style;
}

// Goes by the result of GetClassInfo rather than the style, so a registered class with style 0
// still counts.
bool ClassExists(const char* cls, HINSTANCE instance = 0) {
    WNDCLASS wc{};
    return GetClassInfo(instance, cls, &wc) != 0;
}

}  // namespace

TEST(GridLibraryLoad, LoadsTheComboLibraryAndRegistersTheClasses) {
    ASSERT_FALSE(ClassExists(kGridClassName));
    HINSTANCE grid = LoadLibrary(kGridLibrary);
    // LoadLibrary reports failure as a small number instead of a handle, so the whole range up to
    // the limit counts as failed. The handle is used from here on, hence the ASSERT.
    ASSERT_GT(grid, kLoadFailureLimit);
    EXPECT_NE(GetModuleHandle("KVCMB30"), 0);
    EXPECT_EQ(ClassStyle(kGridClassName), 0x4008u);
    EXPECT_EQ(ClassStyle(kComboClassName), 0x4008u);
    // The button's class is the combo library's own.
    HINSTANCE comboInstance = GetModuleHandle("KVCMB30");
    // This class is looked up under the combo library's instance, while the two above are found
    // with instance 0.
    EXPECT_EQ(ClassStyle(kComboButtonClassName, comboInstance), 0x000Bu);
    // The callbacks of the wrapper copies compiled into each library.
    EXPECT_NE(GetProcAddress(grid, MAKEINTRESOURCE(6)), nullptr);
    // MAKEINTRESOURCE packs a number into the name argument, so these exports are found by ordinal
    // and renumbering them would break the lookup.
    EXPECT_NE(GetProcAddress(grid, MAKEINTRESOURCE(3)), nullptr);
    EXPECT_NE(GetProcAddress(grid, "KVGRIDWNDPROC"), nullptr);
    HINSTANCE combo = GetModuleHandle("KVCMB30");
    EXPECT_NE(GetProcAddress(combo, MAKEINTRESOURCE(5)), nullptr);
    EXPECT_NE(GetProcAddress(combo, MAKEINTRESOURCE(2)), nullptr);

    // A second load only counts; the last free undoes everything.
    EXPECT_EQ(LoadLibrary(kGridLibrary), grid);
    // Two loads are outstanding: this free takes the count from 2 to 1 and the classes must
    // survive it. The next one reaches 0.
    FreeLibrary(grid);
    EXPECT_TRUE(ClassExists(kGridClassName));
    FreeLibrary(grid);
    EXPECT_FALSE(ClassExists(kComboButtonClassName, comboInstance));
    EXPECT_EQ(GetModuleHandle("KVGRD30"), 0);
    EXPECT_EQ(GetModuleHandle("KVCMB30"), 0);
    EXPECT_FALSE(ClassExists(kGridClassName));
    EXPECT_FALSE(ClassExists(kComboClassName));
}

TEST(GridLibraryLoad, RefusesToStartWithoutTheComboLibrary) {
    win::test::HideLibrary("KVCmb30");
    HINSTANCE grid = LoadLibrary(kGridLibrary);
    // Lifted right after the attempt, before any check, because the load at the end of the test
    // needs the combo library.
    win::test::HideLibrary("KVCmb30", false);
    // A failed load must also leave neither module nor any class registered, or the later load
    // would not start from a clean state.
    EXPECT_LE(grid, kLoadFailureLimit);
    EXPECT_EQ(GetModuleHandle("KVGRD30"), 0);
    EXPECT_EQ(GetModuleHandle("KVCMB30"), 0);
    EXPECT_FALSE(ClassExists(kGridClassName));
    EXPECT_FALSE(ClassExists(kComboClassName));
    // Once the combo library is there again the grid library loads.
    grid = LoadLibrary(kGridLibrary);
    EXPECT_GT(grid, kLoadFailureLimit);
    FreeLibrary(grid);
}

class GridWindows : public GridTest {};

TEST_F(GridWindows, ANewGridHasItsSixEditorsParkedOffScreen) {
    HWND grid = MakeGrid();
    ASSERT_NE(grid, 0);
    struct Expected {
        int id;
        const char* cls;
        DWORD style;
    };
    // Children are found by id, so their order here is free. Styles are compared whole, so one
    // extra bit fails. BS_OWNERDRAW is 0x0B, which already contains the check box's 2: 0x50010002
    // becomes 0x5001000B.
    const Expected expected[] = {
        {kGridEditLeft, "EDIT", 0x50011080},
        {kGridEditRight, "EDIT", 0x50011086},
        {kGridPushButton, "BUTTON", 0x50810000 | BS_OWNERDRAW},
        {kGridTwoStateButton, "BUTTON", 0x50810000 | BS_OWNERDRAW},
        {kGridCheckBox, "BUTTON", 0x50010002 | BS_OWNERDRAW},
        {kGridComboEditor, kComboClassName, 0x56000000 | WS_TABSTOP},
    };
    std::vector<HWND> children = Children(grid);
    // Together with the lookups by id below, the count rules out an extra child.
    ASSERT_EQ(children.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        HWND child = GetDlgItem(grid, e.id);
        ASSERT_NE(child, 0);
        EXPECT_EQ(ClassOf(child), e.cls);
        EXPECT_EQ(StyleOf(child), e.style);
        RECT rc = RectInParent(child);
        // At -1000 with a size of 600 the right and bottom edges lie at -400, so no part reaches
        // the grid's client area.
        EXPECT_EQ(rc.left, -1000);
        EXPECT_EQ(rc.top, -1000);
        EXPECT_EQ(rc.right - rc.left, 600);
        EXPECT_EQ(rc.bottom - rc.top, 600);
    }
}

namespace {
// The drop-down grids: pop-ups owned, as every owned window is, by the
// top-level window of the combo.
std::vector<HWND> ListGrids(HWND top) {
    // Carries the owner in and the matches out through the LPARAM, since a lambda used as a
    // callback cannot capture.
    struct Find {
        HWND owner;
        std::vector<HWND> found;
    } find{top, {}};
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            // GW_OWNER gives the direct owner only, so a list owned by another list is not counted
            // for the outer window. The class test drops other windows with the same owner.
            if (GetWindow(h, GW_OWNER) == f->owner && GridTest::ClassOf(h) == kGridClassName) f->found.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// A failed ASSERT in here leaves only this helper; the calling test goes on.
void ExpectComboParts(HWND combo) {
    HWND button = GetDlgItem(combo, kComboButtonId);
    ASSERT_NE(button, 0);
    EXPECT_EQ(GridTest::ClassOf(button), kComboButtonClassName);
    EXPECT_TRUE(IsWindowVisible(button));
    HWND edit = GetDlgItem(combo, kComboEditPartId);
    ASSERT_NE(edit, 0);
    EXPECT_EQ(GridTest::ClassOf(edit), "EDIT");
    // Tests the style bit, because IsWindowVisible would also be false when just a parent is
    // hidden.
    EXPECT_FALSE(GridTest::StyleOf(edit) & WS_VISIBLE);
}

// The expected number of children tells the two kinds of list apart: 1 for the list of an in-cell
// combo, 6 for that of a stand-alone combo, which has the full set of editors.
void ExpectList(HWND list, size_t children) {
    const DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    // Masked, so all four bits must be set while other style bits may vary.
    EXPECT_EQ(GridTest::StyleOf(list) & listStyle, listStyle);
    EXPECT_FALSE(IsWindowVisible(list));
    std::vector<HWND> kids = GridTest::Children(list);
    EXPECT_EQ(kids.size(), children);
    if (children == 1 && !kids.empty()) {
        EXPECT_EQ(GetDlgCtrlID(kids[0]), static_cast<int>(kGridEditLeft));
    }
}
}  // namespace

TEST_F(GridWindows, TheInCellComboHasAButtonAHiddenEditAndAListWithOnlyItsEdit) {
    HWND grid = MakeGrid();
    HWND combo = GetDlgItem(grid, kGridComboEditor);
    ASSERT_NE(combo, 0);
    ExpectComboParts(combo);
    std::vector<HWND> lists = ListGrids(parent_);
    ASSERT_EQ(lists.size(), 1u);
    ExpectList(lists[0], 1);
    // The list goes with its combo.
    DestroyWindow(grid);
    EXPECT_TRUE(ListGrids(parent_).empty());
}

TEST_F(GridWindows, AStandAloneComboHasAllThreeParts) {
    HWND combo = CreateWindow(kComboClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 20, parent_, 0, 0, nullptr);
    ASSERT_NE(combo, 0);
    ExpectComboParts(combo);
    // Its list is a full grid, whose own in-cell combo has a list again.
    std::vector<HWND> lists = ListGrids(parent_);
    ASSERT_EQ(lists.size(), 1u);
    ExpectList(lists[0], 6);
    // The first list is itself a top-level window and so owns the inner one, which is why the
    // search from the parent found a single list. The nesting ends here: the inner list has an
    // edit but no combo.
    std::vector<HWND> inner = ListGrids(lists[0]);
    ASSERT_EQ(inner.size(), 1u);
    ExpectList(inner[0], 1);
    DestroyWindow(combo);
    EXPECT_TRUE(ListGrids(parent_).empty());
}

TEST_F(GridWindows, FiftyGridsFitAndTheFiftyFirstLeavesNothingBehind) {
    // Every grid takes two slots: its own and its in-cell combo's list.
    std::vector<HWND> grids;
    // 50 grids at two slots each use up 100 slots.
    for (int i = 0; i < 50; ++i) {
        HWND g = MakeGrid(100, 100);
        ASSERT_NE(g, 0) << "grid " << i + 1;
        grids.push_back(g);
    }
    // Taken with the table full. Each refused creation below must return to this number, so a
    // child or list left over from a half-built grid would show.
    const int windows = CountWindows();
    EXPECT_EQ(MakeGrid(100, 100), 0);
    EXPECT_EQ(CountWindows(), windows);
    // A stand-alone combo needs a slot for its list too.
    EXPECT_EQ(CreateWindow(kComboClassName, "", WS_CHILD, 0, 0, 100, 20, parent_, 0, 0, nullptr), 0);
    EXPECT_EQ(CountWindows(), windows);
    // Gives back both slots of the last grid, its own and its list's, which is what lets the next
    // creation succeed.
    DestroyWindow(grids.back());
    grids.pop_back();
    EXPECT_LT(CountWindows(), windows);
    HWND again = MakeGrid(100, 100);
    EXPECT_NE(again, 0);
    // The same total again shows that the destroyed grid took all its windows with it.
    EXPECT_EQ(CountWindows(), windows);
}

TEST_F(GridWindows, MessagesBeforeTheGridExistsAnswerZeroAndTheGridWantsAllKeys) {
    // Called directly rather than through SendMessage, so that the procedure can be handed a
    // window of another class.
    auto proc = reinterpret_cast<WNDPROC>(GetProcAddress(library_, "KVGRIDWNDPROC"));
    ASSERT_NE(proc, nullptr);
    // The parent is no grid: the grid's procedure has no object for it.
    KVGRIDDEF def{};
    // Windows can send this message before a window's creation messages, when no object is
    // attached yet. The lParam is 0 here, so there is no structure to fill in.
    EXPECT_EQ(proc(parent_, WM_GETMINMAXINFO, 0, 0), 0);
    EXPECT_EQ(proc(parent_, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def)), 0);
    EXPECT_EQ(proc(parent_, WM_GETDLGCODE, 0, 0), 0);
    HWND grid = MakeGrid();
    // 4 is DLGC_WANTALLKEYS. The same message answered 0 above, where there was no grid behind the
    // window.
    EXPECT_EQ(SendMessage(grid, WM_GETDLGCODE, 0, 0), 4);
}

TEST_F(GridWindows, TheLibrarysPicturesAreItsResources) {
    for (const char* name : {"KVGridCur", "NoDropCur", "MoveCur", "MultiMoveCur", "ColResizeCur", "RowResizeCur"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(LoadCursor(library_, name), 0);
    }
    for (const char* name : {"CurrRow", "PenBitmap"}) {
        SCOPED_TRACE(name);
        // The caller owns a loaded bitmap, so each pass deletes its own after reading the size.
        HBITMAP bmp = LoadBitmap(library_, name);
        ASSERT_NE(bmp, 0);
        BITMAP info{};
        GetObject(bmp, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 13);
        EXPECT_EQ(info.bmHeight, 11);
        DeleteObject(bmp);
    }
    HINSTANCE combo = GetModuleHandle("KVCMB30");
    EXPECT_NE(LoadCursor(combo, "HandCur"), 0);
    EXPECT_NE(LoadBitmap(combo, "CbnArrow"), 0);
    // Over its cells the grid shows its own cursor.
    HWND grid = MakeGrid();
    // SetCursorPos takes screen coordinates, so the client point is converted first.
    const POINT inside = win::test::ClientPoint(grid, 200, 150);
    SetCursorPos(inside.x, inside.y);
    // Cleared after the pointer has moved, so the history holds just what the message below sets.
    win::test::ClearCursorHistory();
    // The low word is the hit-test code and the high word the mouse message. An answer of 1 means
    // that the grid set the cursor itself.
    EXPECT_EQ(SendMessage(grid, WM_SETCURSOR, grid, static_cast<LPARAM>(MAKELONG(HTCLIENT, WM_MOUSEMOVE))), 1);
    std::vector<HCURSOR> shown = win::test::CursorHistory();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], 0);
    EXPECT_EQ(win::CursorName(shown[0]), "");
}
