// A property set (PrsDb): one per PRSALLOCHANDLE, registered in the object
// table under its application, sharing the application's dictionary.
#pragma once

#include <cstdint>

#include "dictionary.h"
#include "kv/ryx_engine.h"
#include "kvcommon/named_object.h"

inline constexpr const char kPrsDbClassName[] = "PrsDb";
inline constexpr const char kPrsClassPrefix[] = "Prs";
inline constexpr int16_t kPrsModeDesign = 1;
inline constexpr int16_t kPrsModeRun = 2;
inline constexpr uint16_t kPrsModified = 0x4000;

// The enumeration cursor shared by PRSGETNEXTCLASS and PRSGETNEXTCHILD.
struct PrsClassCursor {
    int16_t classIndex = 0;
    int16_t parentSlot = 0;
};

class PrsDb : public CNamedObject {
public:
    explicit PrsDb(RtHandle app);
    ~PrsDb() override;
    void Dump() override {}

    // The application's dictionary, null before PRSALLOCHANDLE made it.
    ::UserContext* Dictionary();

    uint16_t parentWindow = 0;
    uint16_t modified = 0;
    int16_t writable = 0;
    int16_t mode = kPrsModeRun;
    int16_t running = 0;
    int16_t clipboard = 0;
    int32_t liveValues = 0;
    int32_t scatterCounter = 0;
    int32_t nextX = 0;
    int32_t nextY = 0;
    CNamedObject* lastStatusObject = nullptr;
    RyxEntryTable* engine = nullptr;
    TextBuf names;
    uint16_t statusWindow = 0;
    PrsClassCursor classCursor;
};

// The set of a handle, or null.
PrsDb* PrsDbFromHandle(int32_t handle);
