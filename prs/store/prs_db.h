// A property set (PrsDb): one per PRSALLOCHANDLE, registered in the object
// table under its application, sharing the application's dictionary. It owns
// the project file, the working file its objects are read from, and the tree.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary.h"
#include "kv/prs_file.h"
#include "kv/ryx_engine.h"
#include "kvcommon/named_object.h"
#include "prs_file.h"

class PrsOb;

inline constexpr const char kPrsDbClassName[] = "PrsDb";
inline constexpr const char kPrsClassPrefix[] = "Prs";
inline constexpr int16_t kPrsModeDesign = 1;
inline constexpr int16_t kPrsModeRun = 2;
inline constexpr uint16_t kPrsModified = 0x4000;
inline constexpr int32_t kPrsResyncWindow = 62;

// The enumeration cursor shared by PRSGETNEXTCLASS and PRSGETNEXTCHILD.
struct PrsClassCursor {
    int16_t classIndex = 0;
    int16_t parentSlot = 0;
};

// An object's record as it was before its first change since the last commit.
struct PrsUndoCopy {
    PrsOb* parent = nullptr;
    PrsRecordHeader header{};
    std::vector<uint8_t> data;
};

class PrsDb : public CNamedObject {
public:
    explicit PrsDb(RtHandle app);
    ~PrsDb() override;
    void Dump() override {}

    // The application's dictionary, null before PRSALLOCHANDLE made it.
    ::UserContext* Dictionary();

    // A new project: three records in a new work file, the root read from it.
    int16_t CreateNewFile(int16_t setMode);
    // The project file itself as the working file, read only, from its first
    // intact header (found behind other data or damage).
    int16_t OpenReadOnly(const char* path, int16_t setMode);
    // Writes the whole tree into `out` from offset 0, pre-order, with the
    // EndOfFile record last; deleted objects are purged first.
    int16_t WriteTree(PrsFile* out);
    // Writes the tree into a new work file, which replaces the old one (that
    // goes with its close); a set that is not writable writes nothing.
    int16_t Commit();
    // Drops the tree and closes both files.
    void CloseTree();
    // Loads the engine for this set (the loader PRSBUILD calls).
    int16_t LoadEngine();

    // Naming and placement of new objects.
    int16_t UniqueName(PrsOb* parent, const std::string& base, std::string* name);
    void ResetPlacement();

    void KeepUndoCopy(PrsOb* object);
    PrsUndoCopy* TakeUndoCopy(PrsOb* object, bool remove);
    void DropUndoCopy(PrsOb* object);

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
    PrsOb* root = nullptr;
    PrsFile projectFile{this};
    std::unique_ptr<PrsFile> workFile;

private:
    int16_t MakeRoot(const PrsRecordHeader& header);
    std::map<PrsOb*, PrsUndoCopy*> undo_;
};

// The set of a handle, or null.
PrsDb* PrsDbFromHandle(int32_t handle);
// The first intact header of a file at or after offset 0 (the read error at
// the end when there is none).
int16_t PrsFindFirstHeader(PrsFile* file, PrsRecordHeader* header, CNamedObject* db);
