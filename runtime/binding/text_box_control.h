// The text box control (kind 16): one port column shown as the window's text
// and read back from it.
#pragma once

#include "visual_control.h"

class CTextBoxControl : public CVisualControl {
public:
    CTextBoxControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t Clear() override;
    int16_t IsTextBox() override { return owner ? 0 : -1; }
    int16_t OnBind(CColumn* own, CColumn* partner) override;
    // Tells the host whether its input mask is on ("MaskEnable").
    int16_t SetMaskEditMode(int16_t mode) override;

    // The data type of the value, as the host is told: 2 text, 3 date, 4
    // time, 5 timestamp, 0 other.
    int16_t dataType = kTextBoxText;
    // The last mask mode told to the host (the host reads it by pointer).
    int16_t maskMode = 0;
    static constexpr int16_t kTextBoxOther = 0, kTextBoxText = 2, kTextBoxDate = 3, kTextBoxTime = 4,
                             kTextBoxTimestamp = 5;
};

// The factory: a new visual control of the class for `kind` (0 or negative:
// from the window's class name) over `window`, or null.
CVisualControl* CreateVisualControl(int16_t kind, HWND window);
