// The grid's in-cell combo: the host of the combo laid over a cell of kind 4
// or 5. It hands every list request and user action of the combo on to the
// grid's own host with the current cell's position, and hands the chosen
// text back as the cell's new value when the edit ends.
#pragma once

#include <cstdint>
#include <string>

#include "kvwrap/wrappers.h"

namespace kvgrid {

class CGridWindow;

class CCellCombo : public KVCOMBO {
public:
    // Makes the combo window as a child of the grid and takes it as its own.
    bool Create(DWORD style, const RECT& rc, CGridWindow* grid, UINT id, HINSTANCE instance);
    // Opens the combo on the current cell; false leaves the cell without an editor.
    bool BeginEdit(const KVGRIDCELL& cell);
    // Hands a changed value to the host; false when the host refused it.
    bool EndEdit();
    void Hide();

    int16_t OnGetListColumn(KVGRIDCOLUMN* col) override;
    int16_t OnGetListRow(KVGRIDROW* row) override;
    int16_t OnGetListCell(KVGRIDCELL* cell) override;
    int16_t OnDropDown(void* p) override;
    void OnSelect(int32_t first, int32_t last) override;
    void OnEditChange() override;
    int16_t OnComboKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) override;
    int16_t OnComboKeyUp(uint16_t key, uint16_t repeat, uint16_t flags) override;
    int16_t OnComboChar(uint16_t ch, uint16_t repeat, uint16_t flags) override;
    void OnComboSetFocus(CWnd* other) override;
    void OnComboKillFocus(CWnd* other) override;

    CGridWindow* m_grid = nullptr;
    uint16_t m_open = 0;
    std::string m_savedText;

private:
    int16_t Forward(uint16_t code, intptr_t value, intptr_t value2);
    void StartChange();
    int16_t RestoreOnEscape();
};

}  // namespace kvgrid
