// The debug window's line store on a temporary file.
#include "trace_store.h"

#include <cstdio>

#include "win/kernel.h"

// Keeps records in a file at fixed positions: record 7 starts seven record sizes from the
// beginning. Reading and writing both seek first and count a short transfer as a failure.
// TraceStore applies this to its own temporary file, which Create must have opened before Read or
// Write can succeed.
bool TraceFileRead(HFILE file, int32_t index, TraceLineRecord* record) {
    if (file == HFILE_ERROR || index < 0) return false;
    LONG offset = static_cast<LONG>(index) * static_cast<LONG>(kTraceRecordSize);
    if (_llseek(file, offset, 0) != offset) return false;
    return _lread(file, record, kTraceRecordSize) == kTraceRecordSize;
}

bool TraceFileWrite(HFILE file, int32_t index, const TraceLineRecord& record) {
    if (file == HFILE_ERROR || index < 0) return false;
    LONG offset = static_cast<LONG>(index) * static_cast<LONG>(kTraceRecordSize);
    if (_llseek(file, offset, 0) != offset) return false;
    return _lwrite(file, &record, kTraceRecordSize) == kTraceRecordSize;
}

TraceStore::~TraceStore() {
    // Closed first, because Windows does not delete a file with an open handle.
    if (file_ != HFILE_ERROR) _lclose(file_);
    if (!path_.empty()) std::remove(path_.c_str());
}

bool TraceStore::Create() {
    char name[win::kMaxPathName] = {};
    // With 0 as the unique number GetTempFileName also creates the file, so _lopen finds it.
    if (GetTempFileName(GetTempDrive(0), kTraceStorePrefix, 0, name) == 0) return false;
    path_ = name;
    file_ = _lopen(name, OF_READWRITE);
    return file_ != HFILE_ERROR;
}

bool TraceStore::Read(int32_t index, TraceLineRecord* record) { return TraceFileRead(file_, index, record); }
bool TraceStore::Write(int32_t index, const TraceLineRecord& record) { return TraceFileWrite(file_, index, record); }
