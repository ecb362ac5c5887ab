// Resizable dialogs that keep their controls in place: each control is anchored
// to edges of the dialog or of itself, and on every resize it is moved or
// stretched in proportion to how much the client area grew beyond its initial
// size (never below the initial layout).
#pragma once

#include <cstdint>

#include "win/windef.h"

inline constexpr int16_t kDlgLayoutMaxEntries = 100;
inline constexpr int16_t kDlgLayoutMaxInput = 99;

// Edge codes.
inline constexpr uint16_t kEdgeLeft = 0, kEdgeLeftToo = 1, kEdgeRight = 2, kEdgeRightToo = 3, kEdgeTop = 4,
                          kEdgeBottom = 5, kEdgeTopToo = 6, kEdgeBottomToo = 7;
// Anchor codes (the mode of a caller's entry) that expand into move modes 0 to 7.
inline constexpr uint16_t kAnchorFirst = 8, kAnchorLast = 25;

// One anchor entry: also the layout of the caller's table (24 bytes).
struct DlgLayoutEntry {
    uint16_t control = 0;     // dialog item id
    uint16_t mode = 0;        // anchor code 8..25 on input, move mode 0..7 after expansion
    uint16_t referenceA = 0;  // item id whose edge A is measured, 0 for the client area
    uint16_t edgeA = 0;
    uint16_t referenceB = 0;
    uint16_t edgeB = 0;
    int16_t middle = 0;              // mean of the two edges, 0 when they lie in different directions
    uint16_t horizontal = 0;         // 1 when edge B is a left or right edge
    int16_t rect[4] = {0, 0, 0, 0};  // initial left, top, right, bottom in client coordinates
};
static_assert(sizeof(DlgLayoutEntry) == 24);

struct DlgLayout {
    int16_t active = 0;
    int16_t initialWidth = 0;
    int16_t initialHeight = 0;
    int16_t count = 0;
    uint16_t edgeFlags = 0;
    DlgLayoutEntry entries[kDlgLayoutMaxEntries];
};

// Copies and expands the caller's `count` entries and measures the dialog.
// 1, or 0 when count is not between 1 and 99 (the layout stays inactive).
int16_t DlgLayoutInit(HWND dialog, DlgLayout* layout, const DlgLayoutEntry* table, int16_t count);
// The window-size handler: moves the controls for size types restored (0) and
// maximised (2) once the layout is active.
void DlgLayoutOnSize(HWND dialog, DlgLayout* layout, UINT sizeType, int16_t width, int16_t height);

// A dialog whose only message handler is the window-size handler of its layout:
// Attach subclasses the dialog window, Init (from the dialog's initialisation)
// sets up the anchors. The subclass is removed when the window is destroyed or
// the object goes.
class CLayoutDialog {
public:
    CLayoutDialog() = default;
    virtual ~CLayoutDialog();
    CLayoutDialog(const CLayoutDialog&) = delete;
    CLayoutDialog& operator=(const CLayoutDialog&) = delete;

    bool Attach(HWND dialog);
    void Detach();
    int16_t Init(const DlgLayoutEntry* table, int16_t count) { return DlgLayoutInit(hwnd_, &layout_, table, count); }
    HWND Window() const { return hwnd_; }
    const DlgLayout& Layout() const { return layout_; }

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = 0;
    LRESULT (*previous_)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    DlgLayout layout_;
};
