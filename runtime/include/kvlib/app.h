// The calling task's application object as programs see it: version check,
// connect and disconnect, references, modes and the environment block
// that the property-set library and the programs share with the run-time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kv/app_env.h"

// SmallWrites: the first 16-bit word of AppEnvBlock.Reserved. Nonzero makes the
// property-set library write its files in pieces of at most 255 bytes.
inline constexpr size_t kAppEnvSmallWritesOffset = offsetof(AppEnvBlock, Reserved);
inline uint16_t AppEnvSmallWrites(const AppEnvBlock& env) {
    uint16_t value;
    std::memcpy(&value, env.Reserved, sizeof value);
    return value;
}
inline void SetAppEnvSmallWrites(AppEnvBlock& env, uint16_t value) { std::memcpy(env.Reserved, &value, sizeof value); }

#include "kv/export.h"
#include "kv/handles.h"

// KVSETAPPMODE mode bits.
inline constexpr int16_t kAppModeErrorBoxes = 0x1;
inline constexpr int16_t kAppModeSqlBox = 0x2;
inline constexpr int16_t kAppModeStatusWindow = 0x4;
inline constexpr int16_t kAppModeLogStatements = 0x8;
inline constexpr int16_t kAppModeShortCounts = 0x20;
inline constexpr int16_t kAppModeKnownClassesOnly = 0x40;

// 300 -> 0. Any other version shows "Orvanta QOR Version Mismatch" and returns -12801.
KV_EXPORT int16_t KVCHECKVERSION(int16_t version);
// Connects the calling task (its existing application or a new one) and stores
// its handle and the library version 0x03000000; design mode starts on. Returns
// 0, -10110 (no memory), -10111 (registry full) or -10651.
KV_EXPORT int16_t KVCONNECT(RtHandle* handle, int32_t* version);
// Destroys the application with everything it owns, whatever its reference
// count. Returns 0 or -10652 for a bad handle.
KV_EXPORT int16_t KVDISCONNECT(RtHandle app);
// Counts a reference on the calling task's application (connecting when it has
// none) and returns the new count, 0 when no application could be had.
KV_EXPORT int32_t KVADDREF();
// Drops a reference; at 0 the application is destroyed. Returns the new count.
KV_EXPORT int32_t KVREMOVEREF();
// The calling task's application handle, 0 when it has none.
KV_EXPORT RtHandle KVGETAPPHAND();
// Sets the error-box, SQL-box and status-window bits from `mode` and, with a
// project file, opens the log "<project without extension>.log". Returns 0 or -10651.
KV_EXPORT int16_t KVSETAPPMODE(RtHandle app, const char* projectFile, int16_t mode);
// Stores Flags & 7 in *mode (when given). Returns 0 or -10651.
KV_EXPORT int16_t KVGETAPPMODE(RtHandle app, int16_t* mode);
// The application's environment block, null for a bad handle; valid for the
// life of the application.
KV_EXPORT AppEnvBlock* KVGETAPPENVPTR(RtHandle app);
// Copies the block out. Returns 0 or -10639.
KV_EXPORT int16_t KVGETAPPENV(RtHandle app, AppEnvBlock* destination);
// Copies the block in, keeping AppHandle and following its design-mode word.
// Returns 0 or -10679.
KV_EXPORT int16_t KVSETAPPENV(RtHandle app, const AppEnvBlock* source);
// Names the window that receives status texts. Returns 0 or -10654.
KV_EXPORT int16_t KVSETSTATUSWND(RtHandle app, uint16_t window);
// 0 when `stream` names a data stream, else -10690.
KV_EXPORT int16_t KVVERIFYHANDLE(RtHandle stream);
