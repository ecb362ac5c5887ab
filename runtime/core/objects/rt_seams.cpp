// The one table of seams to the subsystems above the core.
#include "rt_seams.h"

RtSeams& Seams() {
    static RtSeams seams;
    return seams;
}
