// A fixture for grid and combo tests: the grid library loaded by name as a
// host loads it, a parent window, and helpers that make and define grids.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kv/combo.h"
#include "kv/grid.h"
#include "kvgridtest/recording_host.h"
#include "win/kernel.h"
#include "win/user.h"

namespace kvgridtest {

inline constexpr const char* kGridLibrary = "kvgrd30.DLL";
inline constexpr HINSTANCE kLoadFailureLimit = 32;

class GridTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A child grid of the parent window with a client area of `w` x `h`
    // (no border, so the window is the client).
    HWND MakeGrid(int w = 400, int h = 300, DWORD style = WS_CHILD | WS_VISIBLE);
    // DEFINE with `def`, the columns, then ENDDEFINE.
    void Define(HWND grid, const KVGRIDDEF& def, const std::vector<KVGRIDCOLUMN>& columns = {});
    static KVGRIDDEF GetDef(HWND grid);
    static KVGRIDCOLUMN GetColumn(HWND grid, int32_t number, LRESULT* result = nullptr);
    // A column with a title (the fixture keeps the text).
    KVGRIDCOLUMN Column(const std::string& title = {}, int32_t number = 0);
    // The children of a window, in order.
    static std::vector<HWND> Children(HWND parent);
    static std::string ClassOf(HWND hwnd);
    static DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
    // The window's rectangle in its parent's client coordinates.
    static RECT RectInParent(HWND hwnd);
    // Every top-level window and every child, counted.
    static int CountWindows();

    HINSTANCE library_ = 0;
    HWND parent_ = 0;
    std::deque<std::string> texts_;
};

}  // namespace kvgridtest
