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

// PrsBuildFlags.
inline constexpr uint16_t kPrsBuildEdit = 0x01;
inline constexpr uint16_t kPrsBuildWorkingCopy = 0x02;
inline constexpr uint16_t kPrsBuildRunOnly = 0x04;
inline constexpr uint16_t kPrsBuildNoBitmaps = 0x08;
inline constexpr uint16_t kPrsBuildCreate = 0x20;

// PrsCloseCommand.
inline constexpr uint16_t kPrsCloseCommit = 8820;
inline constexpr uint16_t kPrsCloseCommitAndClose = 8821;
inline constexpr uint16_t kPrsCloseClose = 8822;
inline constexpr uint16_t kPrsCloseWorkFileName = 8823;
inline constexpr uint16_t kPrsCloseSaveAs = 8824;
inline constexpr uint16_t kPrsCloseExportText = 8825;
inline constexpr uint16_t kPrsCloseSave = 8826;
inline constexpr uint16_t kPrsCloseClearModified = 8830;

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
    // goes with its close); only in design mode, and a set that is not
    // writable writes nothing. With `acceptOnly` the tree only takes its state.
    int16_t Commit(bool acceptOnly = false);
    // PRSBUILD's work: opens `fileName` (or creates a new project with flag
    // 0x20), loads the engine and gives the Project object.
    int16_t Build(const char* fileName, uint16_t flags, uint16_t parent, uint16_t status, PrsOb** project);
    // PRSCLOSE's work; `argument` is a file name or a buffer of
    // `argumentSize` bytes.
    int16_t Command(uint16_t command, char* argument, size_t argumentSize);
    int16_t Rollback();
    // Saves the working file as `name` (null: the project's name), with
    // `versions` backups made on the first save of the set.
    int16_t SaveTo(const char* name, const char* progress, int32_t versions);
    int16_t VersionCount();
    bool IsArchive() const;
    // Drops the tree and closes both files.
    void CloseTree();
    // PRSMAKEEXE's work: the program template and the committed work file
    // into `name` (null or empty: the project's name, else the work file's)
    // with its extension replaced by ".exe".
    int16_t MakeExe(const char* name);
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
    std::unique_ptr<PrsFile> projectFile;
    std::unique_ptr<PrsFile> workFile;

    int16_t backupsMade = 0;
    std::string projectName;

private:
    int16_t MakeRoot(const PrsRecordHeader& header);
    int16_t OpenFile(const char* name, uint16_t flags);
    int16_t ImportText(const char* path);
    int16_t ExportText(const char* name);
    int16_t CopyRecords(PrsFile* destination, PrsFile* source, const char* progress);
    int16_t RotateVersions(const std::string& path, int32_t count);
    int16_t Reset(bool force);
    void Accept();
    std::map<PrsOb*, PrsUndoCopy*> undo_;
};

inline constexpr int32_t kPrsExeTemplateSize = 8192;
// The program template written before the project, and the name rule of
// stand-alone programs ("a.vtp" -> "a.exe", "my.dir/a" -> "my.dir/a.exe").
std::string PrsExeTemplate();
std::string PrsExeName(const std::string& name);

// The set of a handle, or null.
PrsDb* PrsDbFromHandle(int32_t handle);
// The first intact header of a file at or after offset 0 (the read error at
// the end when there is none).
int16_t PrsFindFirstHeader(PrsFile* file, PrsRecordHeader* header, CNamedObject* db);
