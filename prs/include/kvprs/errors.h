// The result codes of KVPRS30: -(16000 + n), with n's texts in the library's
// string table (group n / 100 x 100, detail n). -300 and -500 keep their
// system-wide meaning.
#pragma once

#include <cstdint>

inline constexpr int16_t kPrsErrorFirst = -16000;
inline constexpr int16_t kPrsErrorLast = -17700;

inline constexpr int16_t kPrsEndOfData = -300;
inline constexpr int16_t kPrsCancelled = -500;

// Memory and resources.
inline constexpr int16_t kPrsErrEngineLoad = -16111;
inline constexpr int16_t kPrsErrNoTempName = -16120;
inline constexpr int16_t kPrsErrDataAlloc = -16121;
inline constexpr int16_t kPrsErrNoMemory = -16130;
inline constexpr int16_t kPrsErrNotRegistered = -16131;
inline constexpr int16_t kPrsErrDataGrow = -16142;
inline constexpr int16_t kPrsErrOpenNoMemory = -16143;
inline constexpr int16_t kPrsErrCreateNoMemory = -16144;

// Property access.
inline constexpr int16_t kPrsErrBadProperty = -16410;

// Bad handles and objects, one per export.
inline constexpr int16_t kPrsErrBadHandleBuild = -16610;
inline constexpr int16_t kPrsErrBadHandleClose = -16611;
inline constexpr int16_t kPrsErrBadHandleMakeExe = -16612;
inline constexpr int16_t kPrsErrBadHandleMenu = -16613;
inline constexpr int16_t kPrsErrBadHandleFree = -16615;
inline constexpr int16_t kPrsErrBadHandleNextClass = -16616;
inline constexpr int16_t kPrsErrBadHandleNextChild = -16617;

// Names.
inline constexpr int16_t kPrsErrBadSetName = -17520;
