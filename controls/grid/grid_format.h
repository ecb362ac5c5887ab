// The formatting engine shared by the painter and the formatted edits: a
// column's display format compiled into a record, and the stored value laid
// out in it. Pure code, no window.
#pragma once

#include <cstdint>
#include <string>

#include "kv/grid.h"

namespace kvgrid {

// One per grid, shared by both edits; the buffers keep their 256-byte limits.
struct GridEditFormat {
    int16_t dataType = 1;   // 1..11
    int32_t length = 255;   // numbers: the precision P
    int16_t scale = 0;      // numbers: the decimals S
    char prefix[16] = {};   // numbers: shown before the sign, such as a currency sign
    char grouping = 0;      // numbers: between groups of three integer digits; 0 none
    uint32_t inputSel = 0;  // start in the low word, end in the high word
    uint32_t outputSel = 0;
    int16_t wholeValue = 0;  // the input is a complete stored value
    char separator = '.';    // numbers: the decimal separator shown
    char input[256] = {};
    char format[256] = {};
    char output[256] = {};
    char content[256] = {};
};

// The data type a column's type counts as: 2..11 stay, everything else is 1.
int16_t FormatDataType(int16_t columnType);

// Compiles `pattern` for the record's data type.
void FormatParsePattern(GridEditFormat* f, const char* pattern);

// Runs the engine of the record's type on its input: 0 or more when accepted
// (output and output selection set), negative when rejected.
int FormatApply(GridEditFormat* f);

// The value to hand back from the content: for masks the characters typed
// into the positions up to the first empty one, without the literals; for
// numbers the content with a point; for dates and times their stored form.
std::string FormatValue(const GridEditFormat& f);

// The stored value `text` as a cell of `column` shows it; a value the format
// cannot hold shows as it is stored. The result stays valid until the next call.
const char* FormatForDisplay(const KVGRIDCOLUMN& column, const char* text);

// The date and time engine (types 9 to 11), in its own source: a stored
// whole value is converted into the display pattern first; a value that does
// not read is rejected.
int FormatApplyDateTime(GridEditFormat* f);
// The content in the stored form of the record's type ("%Y-%m-%d",
// "%H:%M:%S" or "%Y-%m-%d %H:%M:%S"); the empty text for a content that
// starts with a blank.
std::string FormatDateTimeValue(const GridEditFormat& f);

}  // namespace kvgrid
