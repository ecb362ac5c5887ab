// The events a control on a Visual Basic form fires through the host itself.
#include "rt_object.h"
#include "vbhost/vbhost.h"

int16_t CRtObject::PostEvent(int16_t event, void* parameters) {
    // Only a Visual Basic control (host type 0) has events of the host's own.
    if (hostType != 0 || !hostObject) return -1;
    VbControlCall(kVbFireEvent, reinterpret_cast<intptr_t>(hostObject), event, reinterpret_cast<intptr_t>(parameters),
                  0);
    return 0;
}
