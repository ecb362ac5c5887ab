// The host-side window wrappers of the grid and combo controls. A host derives
// from KVGRID or KVCOMBO, attaches the object to a control window, writes the
// wrapper's callback and the wrapper itself into the control's definition,
// and overrides the handlers it needs; each notification code reaches one
// handler. The classes are compiled into every deliverable that hosts a grid
// or a combo, each copy with its own use count of the grid library.
#pragma once

#include <cstdint>

#include "afx/afx_wnd.h"
#include "kv/combo.h"
#include "kv/grid.h"

namespace kvwrap {

// The state every deliverable keeps once: how many wrappers live, and the grid
// library they keep loaded.
struct WrapperModule {
    uint16_t gridUseCount = 0;
    HINSTANCE gridLibrary = 0;
    // The property-set library's copy: no mouse-move dispatch and a 0 answer
    // after an in-cell combo character.
    bool prsVariant = false;
};
WrapperModule& Module();

// The grid and combo libraries start their own wrappers with a count of 1, so
// that those never load or free the grid library.
void PresetGridUseCount();
void SetPrsVariant(bool on);

inline constexpr const char* kGridLibraryName = "kvgrd30.DLL";

}  // namespace kvwrap

class KVGRID : public CWnd {
public:
    KVGRID();
    ~KVGRID() override;

    KVGRIDCALLBACKPROC m_callback;
    WNDPROC m_savedWndProc = nullptr;
    uint16_t m_attached = 0;
    // Set while the destroy handler runs: a host may delete its wrapper with
    // its window, and the dispatch then touches the object no more.
    bool* m_deletedFlag = nullptr;

    WNDPROC* GetSavedWndProcAddr() { return &m_savedWndProc; }
    // Replaces the grid's definition header (KVGRIDSET_DEFINITION).
    void SetDefinition(KVGRIDDEF* def);

    static int16_t KVGRIDCALLBACK(HWND grid, void* userData, uint16_t code, int32_t row, int32_t col, KVGRIDINFO* info);

    virtual void OnGridDestroy();
    virtual void OnGridSetFocus(CWnd* other) { (void)other; }
    virtual void OnGridKillFocus(CWnd* other) { (void)other; }
    virtual int16_t OnGetCell(KVGRIDINFO* info, KVGRIDCELL* cell) {
        (void)info, (void)cell;
        return 0;
    }
    virtual int16_t OnEnterNewRow(KVGRIDINFO* info, KVGRIDCELL* cell) {
        (void)info, (void)cell;
        return -1;
    }
    virtual int16_t OnGetRow(KVGRIDINFO* info, KVGRIDROW* row) {
        (void)info, (void)row;
        return 0;
    }
    virtual int16_t OnBeginEdit(int32_t row, int32_t col) {
        (void)row, (void)col;
        return 0;
    }
    virtual int16_t OnEndEdit(KVGRIDCELL* cell) {
        (void)cell;
        return 0;
    }
    virtual void OnCancelRowEdit(int32_t row) { (void)row; }
    virtual int16_t OnStoreNewRow(int32_t row) {
        (void)row;
        return -1;
    }
    virtual int16_t OnCellChanging(KVGRIDINFO* info) {
        (void)info;
        return 0;
    }
    virtual void OnCellChanged(KVGRIDINFO* info) { (void)info; }
    virtual int16_t OnRowChanging(KVGRIDINFO* info) {
        (void)info;
        return 0;
    }
    virtual void OnSelChanged(KVGRIDINFO* info) { (void)info; }
    virtual int16_t OnKeyPastEnd() { return 0; }
    virtual int16_t OnKeyPastStart() { return 0; }
    virtual void OnScrolled(KVGRIDINFO* info, int32_t row, int32_t col) { (void)info, (void)row, (void)col; }
    virtual void OnLayoutChanged(KVGRIDINFO* info) { (void)info; }
    virtual void OnSelected(KVGRIDINFO* info) { (void)info; }
    virtual void OnRangeRemoved(KVGRIDINFO* info) { (void)info; }
    virtual void OnSelectionCleared() {}
    virtual void OnColumnResized(int32_t col, uint16_t width) { (void)col, (void)width; }
    virtual void OnRowResized(int32_t row, uint16_t height) { (void)row, (void)height; }
    virtual int16_t OnColumnsMoving(int32_t target, int32_t first, int32_t last) {
        (void)target, (void)first, (void)last;
        return 0;
    }
    virtual void OnColumnsMoved(int32_t target, int32_t first, int32_t last) { (void)target, (void)first, (void)last; }
    virtual int16_t OnRowsMoving(int32_t target, int32_t first, int32_t last) {
        (void)target, (void)first, (void)last;
        return 0;
    }
    virtual void OnRowsMoved(int32_t target, int32_t first, int32_t last) { (void)target, (void)first, (void)last; }
    virtual int16_t OnGridKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) {
        (void)key, (void)repeat, (void)flags;
        return 0;
    }
    virtual int16_t OnGridKeyUp(uint16_t key, uint16_t repeat, uint16_t flags) {
        (void)key, (void)repeat, (void)flags;
        return 0;
    }
    virtual int16_t OnGridChar(uint16_t ch, uint16_t repeat, uint16_t flags) {
        (void)ch, (void)repeat, (void)flags;
        return 0;
    }
    virtual void OnGridLButtonUp(uint16_t flags, POINT pt) { (void)flags, (void)pt; }
    virtual void OnGridLButtonDblClk(uint16_t flags, POINT pt) { (void)flags, (void)pt; }
    virtual void OnGridRButtonDown(uint16_t flags, POINT pt) { (void)flags, (void)pt; }
    virtual void OnGridRButtonUp(uint16_t flags, POINT pt) { (void)flags, (void)pt; }
    virtual void OnGridRButtonDblClk(uint16_t flags, POINT pt) { (void)flags, (void)pt; }
    virtual void OnGridMouseMove() {}
    virtual void OnGridCommand(void* cell) { (void)cell; }
    virtual int16_t OnGetCellCombo(KVGRIDCELL* cell, KVCOMBODEF* def) {
        (void)cell, (void)def;
        return -1;
    }
    virtual int16_t OnCellComboGetListColumn(void* p) {
        (void)p;
        return -1;
    }
    virtual int16_t OnCellComboGetListRow(void* p) {
        (void)p;
        return -1;
    }
    virtual int16_t OnCellComboGetListCell(void* p) {
        (void)p;
        return -1;
    }
    virtual int16_t OnCellComboDropDown(void* p) {
        (void)p;
        return -1;
    }
    virtual void OnCellComboSelect(intptr_t value, intptr_t value2) { (void)value, (void)value2; }
    virtual void OnCellComboEditChange() {}
    virtual void OnCellComboKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) {
        (void)key, (void)repeat, (void)flags;
    }
    virtual void OnCellComboKeyUp(uint16_t key, uint16_t repeat, uint16_t flags) {
        (void)key, (void)repeat, (void)flags;
    }
    virtual void OnCellComboChar(uint16_t ch, uint16_t repeat, uint16_t flags) { (void)ch, (void)repeat, (void)flags; }

private:
    int16_t Dispatch(uint16_t code, int32_t row, int32_t col, KVGRIDINFO* info);
};

class KVCOMBO : public CWnd {
public:
    KVCOMBO();
    ~KVCOMBO() override;

    KVCOMBOCALLBACKPROC m_callback;
    WNDPROC m_savedWndProc = nullptr;
    uint16_t m_attached = 0;
    // As KVGRID's: the destroy handler may delete the wrapper.
    bool* m_deletedFlag = nullptr;

    WNDPROC* GetSavedWndProcAddr() { return &m_savedWndProc; }

    static int16_t KVCOMBOCALLBACK(HWND combo, void* userData, uint16_t code, KVGRIDINFO* info);

    virtual void OnComboDestroy();
    virtual void OnComboSetFocus(CWnd* other) { (void)other; }
    virtual void OnComboKillFocus(CWnd* other) { (void)other; }
    virtual int16_t OnGetListColumn(KVGRIDCOLUMN* col) {
        (void)col;
        return -1;
    }
    virtual int16_t OnGetListRow(KVGRIDROW* row);
    virtual int16_t OnGetListCell(KVGRIDCELL* cell) {
        (void)cell;
        return 0;
    }
    virtual int16_t OnDropDown(void* p) {
        (void)p;
        return -1;
    }
    virtual void OnSelect(int32_t first, int32_t last) { (void)first, (void)last; }
    virtual void OnEditChange() {}
    virtual int16_t OnComboKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) {
        (void)key, (void)repeat, (void)flags;
        return 0;
    }
    virtual int16_t OnComboKeyUp(uint16_t key, uint16_t repeat, uint16_t flags) {
        (void)key, (void)repeat, (void)flags;
        return 0;
    }
    virtual int16_t OnComboChar(uint16_t ch, uint16_t repeat, uint16_t flags) {
        (void)ch, (void)repeat, (void)flags;
        return 0;
    }
    virtual void OnComboMouseMove() {}

private:
    int16_t Dispatch(uint16_t code, KVGRIDINFO* info);
};

namespace kvwrap {
// The export table entries of a deliverable's copy of the two callbacks.
inline constexpr const char* kGridCallbackName = "KVGRID::KVGRIDCALLBACK";
inline constexpr const char* kComboCallbackName = "KVCOMBO::KVCOMBOCALLBACK";
}  // namespace kvwrap
