// The visual-control base: a control object that the registry knows as live.
#include "visual_control.h"

CVisualControl::CVisualControl() {
    SetTypeText(kKindControl);
    MarkLiveControl();
}
