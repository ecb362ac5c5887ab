// The line store of a debug window: a private temporary file of 100-byte trace
// line records that any line can be read back from by position. The file is
// removed when the store closes.
#pragma once

#include <cstdint>
#include <string>

#include "kvlib/trace.h"
#include "win/windef.h"

inline constexpr const char kTraceStorePrefix[] = "trc";

class TraceStore {
public:
    TraceStore() = default;
    ~TraceStore();
    TraceStore(const TraceStore&) = delete;
    TraceStore& operator=(const TraceStore&) = delete;

    // Creates the empty store file. False when it cannot be made.
    bool Create();
    bool IsOpen() const { return file_ != HFILE_ERROR; }
    // Record `index` at byte index x 100; false when the store is closed or the
    // read or write fails (a read past the end fails).
    bool Read(int32_t index, TraceLineRecord* record);
    bool Write(int32_t index, const TraceLineRecord& record);
    const std::string& Path() const { return path_; }

private:
    HFILE file_ = HFILE_ERROR;
    std::string path_;
};

// The same record access on a file the caller opened.
bool TraceFileRead(HFILE file, int32_t index, TraceLineRecord* record);
bool TraceFileWrite(HFILE file, int32_t index, const TraceLineRecord& record);
