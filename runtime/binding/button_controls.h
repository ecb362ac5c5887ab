// The check box (kind 22), the option button (23) and the frame (24) that
// holds a group of option buttons and shows their common value.
#pragma once

#include "text_box_control.h"

class CCheckBoxControl : public CTextBoxControl {
public:
    CCheckBoxControl();
    void Dump(std::ostream* stream, int16_t mode) override;
    // 1 when the box checked itself, 0 when not; a negative in-expression error.
    int16_t ShowColumn(CColumn* column) override;
    // The check state's low two bits, or the out-expression's error.
    int16_t ReadColumn(CColumn* column) override;
    int16_t Clear() override;
    int16_t IsTextBox() override { return -1; }
};

class CFrameControl;

class COptionButtonControl : public CCheckBoxControl {
public:
    COptionButtonControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
};

class CFrameControl : public CTextBoxControl {
public:
    CFrameControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t OnBind(CColumn* own, CColumn* partner) override;
    int16_t Clear() override;
    int16_t AdoptOptionButton(CVisualControl* button) override;
    int16_t IsTextBox() override { return -1; }

    RtNameMap buttons;  // option buttons by name, in name order
};
