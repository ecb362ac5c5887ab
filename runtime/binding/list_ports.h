// The three port columns of the grid-style list and combo controls: the edit
// column first, then the code and the list column. The list and the code
// column take their rows from one stream; the edit column may not share it.
#pragma once

#include <cstdint>

class CColumn;
class CRecordObject;

inline constexpr int16_t kErrListInconsistent = -12230;      // the list column's stream is not the code column's
inline constexpr int16_t kErrListCodeInconsistent = -12231;  // the code column's stream is not the list column's

// Checks and names the port column `own` of `control` just bound to `partner`
// and sets `listPartner` to the stream the rows come from. A list column bound
// to the edit column's stream unbinds the edit column and is refused.
int16_t BindListPortColumn(CRecordObject* control, CColumn* own, CColumn* partner, CRecordObject*& listPartner);
