// The generic control: a named window of a form, such as a command button,
// that no data stream can be bound to.
#include "generic_controls.h"

#include "control_classes.h"

namespace {
constexpr char kGenericTitle[] = " -------------- RYX GENERIC VISUAL CONTROL -- ";
}  // namespace

CGenericControl::CGenericControl() {
    kindCode = kVcGeneric;
    SetTypeText(VisualControlKindTag(kVcGeneric));
    portMasks[kPortIn] = 0;
    portMasks[kPortOut] = 0;
}

void CGenericControl::Destroy() {
    ControlWindowDetach(controlWindow);
    ReleaseWindow();
    delete this;
}

void CGenericControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kGenericTitle); }
