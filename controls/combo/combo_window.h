// The combo object behind each "KVCombo50" window: its button, edit and
// drop-down list parts, its definition and the record it notifies with.
#pragma once

#include <cstdint>

#include "afx/afx_wnd.h"
#include "kv/combo.h"
#include "kvwrap/wrappers.h"

namespace kvcombo {

class CComboWnd;

class CComboButton : public CWnd {
public:
    uint16_t m_pressed = 0;
    CComboWnd* m_combo = nullptr;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The raised or pressed face with the arrow, into any device context.
    void DrawFace(HDC dc);
};

class CComboEdit : public CEdit {
public:
    CComboWnd* m_combo = nullptr;
    uint16_t m_mouseActivated = 0;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// The drop-down list: a grid wrapper that points back at its combo.
class CComboDropList : public KVGRID {
public:
    CComboWnd* m_combo = nullptr;
    HHOOK m_hook = 0;

    void ShowDropDown(bool show);
    bool InstallMouseHook();
    void RemoveMouseHook();
    // A click while this list holds the hook: true lets it reach its window.
    bool OnHookClick(HWND target);

    void OnGridDestroy() override;
    int16_t OnGetCell(KVGRIDINFO* info, KVGRIDCELL* cell) override;
    int16_t OnGetRow(KVGRIDINFO* info, KVGRIDROW* row) override;
    void OnSelChanged(KVGRIDINFO* info) override;
    void OnGridLButtonUp(uint16_t flags, POINT pt) override;
};

// The list that holds the mouse hook, one for the whole library.
CComboDropList*& HookOwner();

class CComboWnd : public CWnd {
public:
    CComboWnd();
    ~CComboWnd() override;

    bool CreateParts(HWND hwnd);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }
    void LayoutParts(int cx, int cy);

    // The combo's own messages.
    LRESULT Define(const KVCOMBODEF* def);
    LRESULT SelectRow(int32_t row);
    int32_t GetSelection();
    LRESULT SetColors(const KVCOMBODEF* def);
    // Calls the host with a copy of the record; the host's changes persist
    // when it answers non-negatively. -1 without a host.
    int16_t NotifyHost(uint16_t code);
    // Moves the list below (or above) the combo, on screen.
    void PlaceDropDown();
    // Takes a list row into the combo text and tells the host.
    void TakeRow(const KVGRIDINFO& gridInfo);
    void OnButtonClicked();

    // Keys and focus of the combo window; the edit part hands its keys here.
    void OnComboKeyDown(UINT key, LPARAM keyData);
    void OnComboKeyUp(UINT key, LPARAM keyData);
    int16_t OnComboChar(UINT ch, LPARAM keyData);
    // Draws the window text (style 0x0002, and printing).
    void DrawComboText(HDC dc);
    LRESULT Print(HDC dc, LPARAM attribute);
    void CloseDropDown();

    CComboButton m_button;
    CComboEdit m_edit;
    CComboDropList m_list;
    KVCOMBODEF m_def;
    KVGRIDINFO m_info{};
    uint16_t m_state = 0;
    uint16_t m_selectionPending = 1;
    uint16_t m_settingText = 0;
    int16_t m_listWidth = 0;
    int16_t m_listHeight = 0;
    COLORREF m_highlightColor = 0;
    COLORREF m_highlightTextColor = 0;
    uint16_t m_buttonTransparent = 0;
};

// Library-wide data of the combo library.
struct ComboResources {
    HBITMAP arrowBitmap = 0;
    HBRUSH lightGreyBrush = 0;
    HBRUSH darkGreyBrush = 0;
    HCURSOR handCursor = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int vscrollWidth = 0;
    int vscrollArrowHeight = 0;
    int hscrollHeight = 0;
};
ComboResources& Resources();
HINSTANCE LibraryInstance();

inline constexpr const char* kArrowBitmapName = "CbnArrow";
inline constexpr const char* kHandCursorName = "HandCur";
// Registers the arrow and the hand as the library's resources.
void RegisterComboPictures(HINSTANCE module);

}  // namespace kvcombo
