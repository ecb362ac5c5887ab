// A queued host-control step (kind "HC", never registered): what KVGO does
// for a form, a cursor, a control or a host later, and its priority.
#pragma once

#include <cstdint>

#include "rt_object.h"

class CRtHctl : public CRtObject {
public:
    CRtHctl(intptr_t target, uint16_t message, int16_t type, int16_t hostSelector);

    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;

    intptr_t target;
    uint16_t message;
    int16_t type;
    int16_t hostSelector;
};
