// The action table of the action-list interpreter: the 34 actions in
// alphabetical order with their kind, code, which optional cursor arguments
// each reads, their default wParam and lParam, and the number of the argument
// template the editor shows.
#pragma once

#include <cstdint>
#include <span>

#include "win/kernel.h"

// Kinds of actions.
inline constexpr int16_t kActionGeneral = 0;
inline constexpr int16_t kActionCursor = 1000;
inline constexpr int16_t kActionForm = 1001;

// Which optional cursor arguments an entry reads, in this order.
inline constexpr uint8_t kArgString = 0x1;
inline constexpr uint8_t kArgLParam = 0x2;
inline constexpr uint8_t kArgWParam = 0x4;

// Codes of the general actions (the cursor actions carry KVACT codes).
inline constexpr int16_t kActLoadForm = 16;
inline constexpr int16_t kActLoadModalForm = 17;
inline constexpr int16_t kActUnloadForm = 18;
inline constexpr int16_t kActRunReport = 19;
inline constexpr int16_t kActPreviewReport = 21;
inline constexpr int16_t kActClearForm = 1002;
inline constexpr int16_t kActOnError = 1003;
inline constexpr int16_t kActExecuteQueries = 1004;
inline constexpr int16_t kActCommitToDb = 1005;
inline constexpr int16_t kActSet = 1006;
// SaveCurrent's own code, which the cursor engine has no operation for; the
// interpreter carries it out as SaveRecord.
inline constexpr int16_t kActSaveCurrent = 40;
inline constexpr int16_t kActGenerateNewCode = 1007;

struct ActionEntry {
    const char* name;
    int16_t kind;
    int16_t code;
    uint8_t args;
    int16_t wParam;
    int32_t lParam;
};

inline constexpr int kActionCount = 34;
// The template of entry n (from 1) is string kActionTemplateBase + n.
inline constexpr int kActionTemplateBase = 20002;

extern const ActionEntry kActionTable[kActionCount];

// The entry named `name` (case ignored), or null.
const ActionEntry* FindAction(const char* name);
// The templates as KVLIB30's string table entries 20002 to 20036.
std::span<const StringEntry> ActionTemplates();
