// The application's environment block, which the run-time shares with
// the property-set library, the common object framework and the programs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/handles.h"

struct DesignMetrics;

// AppEnvBlock.Flags bits that the run-time reads; bits 16 and up belong to callers.
inline constexpr uint32_t kAppFlagErrorBoxes = 0x1;
inline constexpr uint32_t kAppFlagSqlBox = 0x2;
inline constexpr uint32_t kAppFlagStatusWindow = 0x4;
inline constexpr uint32_t kAppFlagModeMask = 0x7;

inline constexpr size_t kAppPathSize = 148;

#pragma pack(push, 1)
struct AppEnvBlock {
    RtHandle AppHandle;  // put back by KVSETAPPENV
    int32_t LanguageId;
    int32_t UID;
    uint32_t Flags;
    int16_t DesignMode;   // copied into the application's design-mode flag
    uint8_t Reserved[4];  // the property-set library's word first
    // The application designer's metrics while it runs the application,
    // else null; 32 bits in the original block, native here.
    DesignMetrics* Metrics;
    char ProjectFile[kAppPathSize];
    char HelpPath[kAppPathSize];
    uint16_t StatusWindow;  // window that receives status texts
    uint16_t HostValue;     // the property-set library's value
};
#pragma pack(pop)

static_assert(sizeof(AppEnvBlock) == 330);
static_assert(offsetof(AppEnvBlock, AppHandle) == 0);
static_assert(offsetof(AppEnvBlock, LanguageId) == 4);
static_assert(offsetof(AppEnvBlock, UID) == 8);
static_assert(offsetof(AppEnvBlock, Flags) == 12);
static_assert(offsetof(AppEnvBlock, DesignMode) == 16);
static_assert(offsetof(AppEnvBlock, Reserved) == 18);
static_assert(offsetof(AppEnvBlock, Metrics) == 22);
static_assert(offsetof(AppEnvBlock, ProjectFile) == 30);
static_assert(offsetof(AppEnvBlock, HelpPath) == 178);
static_assert(offsetof(AppEnvBlock, StatusWindow) == 326);
static_assert(offsetof(AppEnvBlock, HostValue) == 328);
