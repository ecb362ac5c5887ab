// A combo test: a parent window at the screen's origin, a recording host
// that serves list rows and cells, and helpers to define combos and find
// their drop-down lists.
#pragma once

#include <string>
#include <vector>

#include "kvgridtest/grid_fixture.h"
#include "win/kernel.h"
#include "win/user.h"

namespace kvcombotest {

using kvgridtest::Call;
using kvgridtest::RecordingHost;

class ComboTest : public kvgridtest::GridTest {
public:
    void SetUp() override;

    HWND MakeCombo(int x = 10, int y = 10, int w = 120, int h = 20);
    static LRESULT Define(HWND combo, const KVCOMBODEF& def) {
        return SendMessage(combo, KVCOMBOMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    }
    static KVCOMBODEF ComboDef(HWND combo);
    // The drop-down grid: a pop-up owned, as every owned window is, by the
    // top-level window of the combo (the tests keep one combo per owner).
    static HWND List(HWND owner);
    static RECT ScreenRect(HWND w);
    static std::string Text(HWND w);
    // A point on list row `row` (rows of 16 under a 22-pixel header).
    static POINT ListRowPoint(HWND list, int row);
    // The host answers every column request with these widths.
    void Widths(std::vector<int16_t> widths);
    // A defined drop-down combo; the host serves `rows` rows with the texts
    // of RecordingHost::CellText.
    HWND DropDownCombo(uint32_t style = KVCS_DROPDOWN, int x = 10, int y = 10);

    // A click apart from the last one (never a double click), delivered.
    void Click(POINT screen);
    void ClickButton(HWND combo) { Click(win::test::ClientPoint(GetDlgItem(combo, kComboButtonId), 5, 5)); }

    win::TestClock clock_{1000};
    RecordingHost host_;
    int32_t rows_ = 20;
    std::vector<int16_t> widths_;
    // When false, the host leaves a taken row's text pointer 0.
    bool serveTakenText_ = true;
    std::vector<std::string> texts_;
};

}  // namespace kvcombotest
