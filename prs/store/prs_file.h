// PrsFile, the buffered file through which the store does all its project
// file input and output: one 8192-byte buffer serves as the read window, the
// write-behind buffer of appended records and the scratch space of copies.
// Work files "prstmp.NNN" take numbered slots of a table of the library.
#pragma once

#include <cstdint>
#include <string>

#include "kvcommon/named_object.h"
#include "win/kernel.h"

inline constexpr int32_t kPrsFileBufferSize = 8192;
inline constexpr int32_t kPrsSmallWriteSize = 255;
inline constexpr int32_t kPrsChunkData = kPrsFileBufferSize - 4;
inline constexpr const char kPrsTempPrefix[] = "prstmp";
inline constexpr int32_t kPrsTempPrefixMax = 6;
inline constexpr int16_t kPrsTempSlotFirst = 1;
inline constexpr int16_t kPrsTempSlotLast = 249;

inline constexpr uint32_t kPrsFileOpen = 0x01;
inline constexpr uint32_t kPrsFileWrite = 0x04;
inline constexpr uint32_t kPrsFileDirty = 0x08;
inline constexpr uint32_t kPrsFileDeleteOnClose = 0x10;

class PrsFile {
public:
    explicit PrsFile(CNamedObject* owner = nullptr);
    ~PrsFile();
    PrsFile(const PrsFile&) = delete;
    PrsFile& operator=(const PrsFile&) = delete;

    // Opens, creates or deletes `name` with an OpenFile style; with
    // `takePath` the full path replaces the name. The handle, or -1 (the
    // reason in the owner's error information).
    HFILE RawOpen(UINT style, bool takePath, const char* name);
    // Closes first; a null name keeps the current one; a non-empty extension
    // replaces the file name's own extension (or is appended). 0 or -17420.
    int16_t Open(const char* name, const char* extension, UINT style, uint16_t smallWrites);
    // A new work file "prefix.NNN" in the process's work folder (below
    // $TMPDIR, else /tmp), created exclusively and deleted when closed. 0,
    // -16120 (no slot) or -17421.
    int16_t OpenTemp(const char* prefix, uint16_t smallWrites);
    void Close();

    int16_t Seek(int32_t offset);
    int16_t Flush(bool keepDirty);
    int16_t WriteDirect(const void* bytes, int32_t count);
    int16_t ReadAt(void* buffer, uint16_t count, int32_t offset, int32_t* bytesRead);
    int16_t WriteAt(const void* bytes, int32_t offset, int32_t count);
    // Writes `prefix` and then the whole of `source` (when given) at the end.
    int16_t CopyAll(const void* prefix, int32_t prefixLength, PrsFile* source);
    // Up to 8188 bytes from the current position into the buffer after a
    // 4-byte length word (count + 4): a Blob value. The count, 0 when closed.
    int32_t ReadChunk(const uint8_t** chunk);

    // Appending records: the first record starts the write-behind buffer at
    // `offset`; each later one goes to the append position.
    int16_t StartAppend(int32_t offset);
    int16_t AppendBytes(const void* bytes, int32_t count);
    void AdvanceAppend(int32_t count) { appendPosition_ += count; }

    bool IsOpen() const { return flags_ & kPrsFileOpen; }
    bool IsDirty() const { return flags_ & kPrsFileDirty; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    int16_t TempSlot() const { return tempSlot_; }
    uint32_t Flags() const { return flags_; }
    int32_t AppendPosition() const { return appendPosition_; }
    int32_t Hits() const { return hits_; }
    int32_t Misses() const { return misses_; }
    HFILE Handle() const { return handle_; }
    // The file's size, -1 when closed.
    int32_t Size();

private:
    void Report(const char* event);
    void Fail(const char* text);

    std::string name_;
    HFILE handle_ = HFILE_ERROR;
    OFSTRUCT openInfo_{};
    uint8_t buffer_[kPrsFileBufferSize];
    uint16_t smallWrites_ = 0;
    int16_t tempSlot_ = -1;
    int32_t windowStart_ = 0;
    int32_t appendPosition_ = 0;
    int32_t hits_ = 0;
    int32_t misses_ = 0;
    uint32_t flags_ = 0;
    uint16_t fill_ = 0;
    CNamedObject* owner_ = nullptr;
};

// The process's private folder of work files, "kvprs-<pid>-XXXXXX" below the
// temporary folder, made on first use (and anew when the temporary folder
// changed); making it removes the folders of processes that are gone. Empty
// when it cannot be made.
std::string PrsWorkDirectory();
// "prstmp" and 1 give "prstmp.001": at most six characters, ".", three digits.
std::string PrsMakeTempName(const char* prefix, int16_t slot);
// The lowest free slot from 1, or -1; freeing clears it and sets *slot to -1.
int16_t PrsTempSlotAlloc();
void PrsTempSlotFree(int16_t* slot);
int32_t PrsTempSlotsInUse();
