// Records of the cursor engine that cross to other deliverables.
#pragma once

#include <cstddef>
#include <cstdint>

// The attributes of one column as data-stream action 44 hands them out. The
// pointers point into the column and stay valid while the column lives.
struct KVCOLATTRINFO {
    const char* header;
    const char* defaultValue;
    int16_t displayWidth;
    int16_t allowUpdate;   // 1 when "U" is set
    int16_t allowQuery;    // 1 when "Q" is set
    int16_t applyToBound;  // 1 when "A" is set
    int16_t allowI;        // 1 when "I" is set
    int16_t always1;
    const char* tableName;
    const char* baseColumnName;
    const char* inputMask;
    const char* validation;
    const char* validationMessage;
    int16_t validateWhen;
    const char* outExpression;
    const char* inExpression;
    const char* twoStateValues;
};
static_assert(offsetof(KVCOLATTRINFO, header) < offsetof(KVCOLATTRINFO, defaultValue));
static_assert(offsetof(KVCOLATTRINFO, always1) + 2 <= offsetof(KVCOLATTRINFO, tableName));
static_assert(offsetof(KVCOLATTRINFO, validateWhen) < offsetof(KVCOLATTRINFO, outExpression));
