// The expression parser, printer and evaluator on any text: the first byte
// chooses NULL columns, the host callbacks and the case setting, the rest is
// the expression. Columns of every type are known to the host. Nothing may
// crash, hang or touch memory it does not own; every status is allowed, but a
// parse that succeeds must have a result type, print and evaluate.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "kvutl/evaluator.h"

namespace {

struct Column {
    const char* name;
    int16_t type;
    int16_t length;
};
// Column references are the index + 1.
const Column kColumns[] = {
    {"a", kEvlLong, 4},        {"n", kEvlDecimal, 20}, {"s", kEvlChar, 12},      {"d", kEvlDate, 6}, {"t", kEvlTime, 6},
    {"ts", kEvlTimestamp, 16}, {"l", kEvlLogical, 2},  {"big", kEvlDecimal, 40}, {"e", kEvlChar, 0},
};
bool g_nulls = false;

int16_t ColumnCallback(const char* name, intptr_t* reference, int16_t* colNumber, int16_t* type, int16_t* length,
                       int16_t* scale, intptr_t) {
    for (size_t i = 0; i < sizeof kColumns / sizeof kColumns[0]; ++i) {
        if (strcasecmp(name, kColumns[i].name) != 0) continue;
        *reference = static_cast<intptr_t>(i + 1);
        *colNumber = static_cast<int16_t>(i + 1);
        *type = kColumns[i].type;
        *length = kColumns[i].length;
        *scale = 0;
        return 0;
    }
    return 1;  // an unknown name fails the parse with this status
}

int16_t DataCallback(intptr_t reference, int16_t, void* buffer, int16_t type, int16_t* length, int16_t* scale,
                     int16_t* nullFlag, intptr_t) {
    *scale = 0;
    *nullFlag = g_nulls ? kEvlNull : kEvlPresent;
    if (reference < 1 || reference > static_cast<intptr_t>(sizeof kColumns / sizeof kColumns[0])) return 2;
    const Column& c = kColumns[reference - 1];
    switch (type) {
    case kEvlChar: {
        const char* text = c.length ? "Abc 12/31/99" : "";
        size_t n = std::strlen(text);
        if (n > static_cast<size_t>(*length)) n = static_cast<size_t>(*length);
        std::memcpy(buffer, text, n);
        *length = static_cast<int16_t>(n);
        return 0;
    }
    case kEvlDecimal:
    case kEvlNumeric:
        std::strcpy(static_cast<char*>(buffer), c.length > 20 ? "-999999999999999.999" : "-3.25");
        return 0;
    case kEvlLong: {
        int32_t v = -2147483647;
        std::memcpy(buffer, &v, sizeof v);
        return 0;
    }
    case kEvlDate: {
        EvlDateStruct v{1999, 12, 31};
        std::memcpy(buffer, &v, sizeof v);
        return 0;
    }
    case kEvlTime: {
        EvlTimeStruct v{23, 59, 59};
        std::memcpy(buffer, &v, sizeof v);
        return 0;
    }
    case kEvlTimestamp: {
        EvlTimestampStruct v{2000, 2, 29, 12, 0, 1, 999999999};
        std::memcpy(buffer, &v, sizeof v);
        return 0;
    }
    case kEvlLogical: {
        int16_t v = 1;
        std::memcpy(buffer, &v, sizeof v);
        return 0;
    }
    default:
        return 3;
    }
}

// Slot 9: every aggregate is an integer whose value is its argument count.
int16_t Aggregate(intptr_t, int16_t, int16_t mode, EvlNode* node, void* result) {
    if (mode == kEvlModeTypeQuery) {
        *static_cast<int16_t*>(result) = kEvlLong;
        return 0;
    }
    int32_t count = node ? node->value.call.count : 0;
    return EVLASSIGNRESULT(static_cast<EvlResult*>(result), kEvlLong, 4, 4, kEvlPresent, &count);
}

// Slot 5: any text with a digit first is 1994-03-05 12:30:00.
int16_t DateText(int16_t type, const char* text, void* out) {
    if (!text || text[0] < '0' || text[0] > '9') return kEvlErrInvalidDate;
    if (type == kEvlDate)
        *static_cast<EvlDateStruct*>(out) = EvlDateStruct{1994, 3, 5};
    else if (type == kEvlTime)
        *static_cast<EvlTimeStruct*>(out) = EvlTimeStruct{12, 30, 0};
    else
        *static_cast<EvlTimestampStruct*>(out) = EvlTimestampStruct{1994, 3, 5, 12, 30, 0, 0};
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvfuzz::Sandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input in(data, size);
    uint8_t flags = in.Byte();
    std::string text = in.Rest();  // NUL-terminated by std::string; an embedded NUL ends the text
    g_nulls = flags & 1;
    EVLSETCALLBACK(EVLCB_AGG, (flags & 2) ? reinterpret_cast<EvlProc>(&Aggregate) : nullptr);
    EVLSETCALLBACK(EVLCB_DATEFUNC, (flags & 4) ? reinterpret_cast<EvlProc>(&DateText) : nullptr);
    EVLIGNORECASE((flags & 8) ? 1 : 0);

    EvlTree* tree = nullptr;
    int32_t offset = -1;
    int16_t type = 0, aggregates = 0;
    int16_t rc = EVLPARSE(text.c_str(), &offset, &tree, &type, &ColumnCallback, 0, &aggregates);
    if (rc != 0) {
        if (tree) kvfuzz::Fail("a failed parse handed out a tree");
        // The offset is written for syntax failures only (not for a failed
        // type inference after the parse).
        if (offset < -1 || (offset >= 0 && static_cast<size_t>(offset) > text.size()))
            kvfuzz::Fail("error offset outside the text");
        return 0;
    }
    if (!tree) kvfuzz::Fail("a parse succeeded without a tree");
    if (type < kEvlFirstType || type > kEvlLastType) kvfuzz::Fail("result type outside 1 to 8");
    EVLTRVINIT();
    EVLROOTTRAVERSE(tree);
    if (std::strlen(EVLGETSTR()) >= 5000) kvfuzz::Fail("printed text beyond its buffer");
    for (int round = 0; round < 2; ++round) {
        EvlResult result{};
        if (EVLEVAL(tree, &result, &DataCallback, 0, kEvlModeValue) == 0 && result.type == kEvlChar &&
            result.value.text && result.nullFlag == kEvlPresent)
            (void)std::strlen(result.value.text);  // the text must be terminated inside its block
        EVLFREERESULT(&result);
    }
    if (EVLFREEPOOLMEM(&tree) != 0 || tree) kvfuzz::Fail("the tree was not freed");
    return 0;
}
