// What the built-in handlers share: the length of a text argument, text
// results from the evaluation's pool, integer and decimal results, and the
// date of a date, timestamp or text argument.
#include <cstring>

#include "evl_builtin.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

namespace evlbi {

// The scale of a text holds its length word, which is only an upper bound: characters count up to
// the first NUL or the word, whichever comes first. Thus "abc" with length word 4 measures 3, and
// with length word 2 measures 2.
size_t TextLength(const EvlResult& r) {
    if (r.type != kEvlChar || !r.value.text || r.scale <= 0) return 0;
    return strnlen(r.value.text, static_cast<size_t>(r.scale));
}

int16_t NewText(size_t length, char** out) {
    *out = nullptr;
    // The cast to uint16_t below would by itself shrink 65540 + 2 to 6, so the length is tested
    // first while it is still a size_t.
    if (length > kMaxTextResult) {
        TrcWriteMessage("EvlIntBuiltInEval :", "Text result of %d characters too long", static_cast<int>(length));
        return kEvlErrNoMemory;
    }
    void* p = nullptr;
    if (EVLALLOCMEM(static_cast<uint16_t>(length + 2), &p) != 0 || !p) return kEvlErrNoMemory;
    *out = static_cast<char*>(p);
    return 0;
}

// The length word goes into both precision and scale, and the scale is what TextLength reads back.
// It is capped before it is narrowed to 16 bits.
int16_t SetText(EvlResult* result, char* text, size_t lengthWord) {
    auto word = static_cast<int16_t>(lengthWord > kMaxTextResult + 1 ? kMaxTextResult + 1 : lengthWord);
    return EVLASSIGNRESULT(result, kEvlChar, word, word, kEvlPresent, text);
}

int16_t SetLong(EvlResult* result, int32_t value, int16_t precision, int16_t scale) {
    return EVLASSIGNRESULT(result, kEvlLong, precision, scale, kEvlPresent, &value);
}

int16_t SetDecimal(EvlResult* result, double value) {
    EvlBcd bcd{};
    int16_t precision = 0, scale = 0;
    // On failure the result is left unassigned and the caller gets the conversion's code.
    if (int16_t rc = EVLCNVDBLTOBCD(value, &precision, &scale, &bcd); rc != 0) return rc;
    return EVLASSIGNRESULT(result, kEvlDecimal, precision, scale, kEvlPresent, &bcd);
}

// A timestamp gives its date part and loses the time of day. A text is parsed only when the caller
// allows it through the flag; otherwise it is refused with the same code as an unsuitable type,
// and *date is not touched.
int16_t DateOf(const EvlResult& value, EvlDateStruct* date, bool text) {
    switch (value.type) {
    case kEvlDate:
        *date = value.value.date;
        return 0;
    case kEvlTimestamp:
        *date = EvlDateStruct{value.value.timestamp.year, value.value.timestamp.month, value.value.timestamp.day};
        return 0;
    case kEvlChar:
        if (text) return EVLCNVCHARTODT(kEvlDate, TextOf(value), date);
        return kEvlErrUnsupported;
    default:
        return kEvlErrUnsupported;
    }
}

}  // namespace evlbi
