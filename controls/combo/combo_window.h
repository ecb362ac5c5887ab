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
};

class CComboEdit : public CEdit {
public:
    CComboWnd* m_combo = nullptr;
    uint16_t m_mouseActivated = 0;
};

// The drop-down list: a grid wrapper that points back at its combo.
class CComboDropList : public KVGRID {
public:
    CComboWnd* m_combo = nullptr;
    HHOOK m_hook = 0;
};

class CComboWnd : public CWnd {
public:
    CComboWnd();
    ~CComboWnd() override;

    bool CreateParts(HWND hwnd);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }
    void LayoutParts(int cx, int cy);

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
