// The controls that complete the class table: the generic control (kind 19),
// which gives a window its name on the form and binds nothing.
#pragma once

#include "visual_control.h"

class CGenericControl : public CVisualControl {
public:
    CGenericControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Clear() override { return 0; }
};
