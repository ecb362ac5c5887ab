// The grid test fixture.
#include "kvgridtest/grid_fixture.h"

#include <deque>

namespace kvgridtest {

namespace {

// Gives each grid test a headless display, a loaded grid library and a popup parent window, with
// helpers that create, define and inspect grids through messages. SetUp loads the library before a
// test can make a grid, and TearDown undoes the steps in reverse. Both must cope with a
// half-finished start, because a failed assertion leaves SetUp early and TearDown still runs.
constexpr const char* kParentClass = "KVGridTestParent";
constexpr HINSTANCE kTestInstance = 0x2468;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL CountChild(HWND, LPARAM n) {
    ++*reinterpret_cast<int*>(n);
    return TRUE;
}

// Counts the top-level window itself and then its descendants through the same int behind the
// LPARAM: a popup with two children adds 3. TRUE keeps the enumeration going.
BOOL CountTop(HWND hwnd, LPARAM n) {
    ++*reinterpret_cast<int*>(n);
    EnumChildWindows(hwnd, &CountChild, n);
    return TRUE;
}

}  // namespace

void GridTest::SetUp() {
    win::UseDisplay(false);
    library_ = LoadLibrary(kGridLibrary);
    // A handle of 32 or less counts as a failed load, and TearDown applies the same limit before
    // it frees.
    ASSERT_GT(library_, kLoadFailureLimit);
    WNDCLASS wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.hInstance = kTestInstance;
    wc.lpszClassName = kParentClass;
    RegisterClass(&wc);
    parent_ =
        CreateWindow(kParentClass, "grid test", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, kTestInstance, nullptr);
    ASSERT_NE(parent_, 0);
}

void GridTest::TearDown() {
    // A test may have destroyed the parent already. Destroying it here takes its child grids along
    // before the library use is given back.
    if (parent_ && IsWindow(parent_)) DestroyWindow(parent_);
    UnregisterClass(kParentClass, kTestInstance);
    if (library_ > kLoadFailureLimit) FreeLibrary(library_);
}

HWND GridTest::MakeGrid(int w, int h, DWORD style) {
    return CreateWindow(kGridClassName, "", style, 10, 10, w, h, parent_, 0, kTestInstance, nullptr);
}

// A failed ASSERT leaves this helper without sending ENDDEFINE but does not stop the calling test.
void GridTest::Define(HWND grid, const KVGRIDDEF& def, const std::vector<KVGRIDCOLUMN>& columns) {
    ASSERT_EQ(SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def)), 1);
    for (const KVGRIDCOLUMN& c : columns)
        ASSERT_EQ(SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&c)), 1);
    SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
}

KVGRIDDEF GridTest::GetDef(HWND grid) {
    KVGRIDDEF d{};
    EXPECT_EQ(SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&d)), 1);
    return d;
}

KVGRIDCOLUMN GridTest::GetColumn(HWND grid, int32_t number, LRESULT* result) {
    KVGRIDCOLUMN c = KvGridColumnInitial();
    // The record itself names the column wanted. The grid's answer is passed back through `result`
    // instead of being checked here, so a test can also ask for a column that should be refused.
    c.number = number;
    LRESULT r = SendMessage(grid, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&c));
    if (result) *result = r;
    return c;
}

KVGRIDCOLUMN GridTest::Column(const std::string& title, int32_t number) {
    KVGRIDCOLUMN c = KvGridColumnInitial();
    c.number = number;
    if (!title.empty()) {
        // A deque does not move its elements when it grows at the end, so title pointers given out
        // earlier stay valid.
        texts_.push_back(title);
        c.title = texts_.back().data();
    }
    return c;
}

std::vector<HWND> GridTest::Children(HWND parent) {
    std::vector<HWND> out;
    // Follows the sibling chain, so grandchildren are not listed, unlike in CountWindows.
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}

std::string GridTest::ClassOf(HWND hwnd) {
    char buf[64] = {};
    GetClassName(hwnd, buf, sizeof buf);
    return buf;
}

// Converts both corners from screen to parent coordinates: a default MakeGrid window gives {10,
// 10, 410, 310}.
RECT GridTest::RectInParent(HWND hwnd) {
    RECT rc;
    GetWindowRect(hwnd, &rc);
    POINT tl{rc.left, rc.top};
    POINT br{rc.right, rc.bottom};
    HWND parent = GetParent(hwnd);
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

int GridTest::CountWindows() {
    int n = 0;
    EnumWindows(&CountTop, reinterpret_cast<LPARAM>(&n));
    return n;
}

}  // namespace kvgridtest
