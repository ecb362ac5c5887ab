// The SRT exports: the package switch shared by every task, the handles with
// their owner task, and the life of a sort from SRTALLOC to SRTFREE.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>

#include "sort_internal.h"

using namespace kvutl::srt;

namespace {

// Exposes the sort as exported calls that turn a handle into an SrtSort and pass the work on to
// it. SRTALLOC builds the object with its blocks, pointer table and temporary file name; SRTOPEN
// works out how records fill a block and starts collecting; writing, rewinding and reading go to
// the object's own methods. After allocation, calls on a handle go through Lookup, which needs the
// switch set by SRTASSIGN and an entry in the live set. Work that may throw runs inside Guarded,
// which turns the exception into a status.
bool g_initialised = false;

// Handles are pointers that callers hand back: only those SRTALLOC gave out and
// SRTFREE has not taken back are looked at.
std::unordered_set<const SrtSort*>& LiveSorts() {
    static std::unordered_set<const SrtSort*> live;
    return live;
}

// Membership is tested on the pointer value alone, before check is read, so a handle already freed
// is refused without touching its memory.
SrtSort* Lookup(SrtHandle handle) {
    if (!g_initialised || !handle || !LiveSorts().count(handle)) return nullptr;
    return handle->check == kCheckWord ? handle : nullptr;
}

template <typename F>
SrtStatus Guarded(F&& body) {
    try {
        return body();
    } catch (...) {
        // Out of memory, or a compare procedure that threw.
        return kSrtErrNoMemory;
    }
}

void CloseSort(SrtSort& s) {
    while (s.blocks.size() > kKeptBlocks - 1u) s.blocks.pop_back();
    s.CloseFile();
    s.memory.Clear();
    s.merge.Clear();
    s.held = 0;
    s.state = kSrtStateClosed;
}

}  // namespace

KV_EXPORT SrtStatus SRTASSIGN(const char*) {
    g_initialised = true;
    return kSrtOk;
}

KV_EXPORT SrtStatus SRTALLOC(SrtHandle* handle) {
    if (!handle) return kSrtErrHandle;
    *handle = nullptr;
    if (!g_initialised) return kSrtErrHandle;
    return Guarded([&]() -> SrtStatus {
        std::unique_ptr<SrtSort> s(new (std::nothrow) SrtSort);
        if (!s) return kSrtErrNoMemory;
        s->check = kCheckWord;
        s->owner = GetCurrentTask();
        s->file = HFILE_ERROR;
        if (GetTempFileName(GetTempDrive(0), "srt", 0, s->fileName) == 0) {
            s->fileName[0] = '\0';
            UINT err = win::LastFileError();
            // The system's error number is returned negated, so error 3 becomes -3. If no number
            // is available, kDosCannotMake stands in, because 0 would read as success.
            return static_cast<SrtStatus>(-static_cast<int>(err ? err : static_cast<UINT>(win::kDosCannotMake)));
        }
        // Declared after s, so it is destroyed first and can still reach the object. An early
        // return or an exception closes the file; success disarms it just before ownership passes
        // to the caller.
        struct DropFile {
            SrtSort* s;
            ~DropFile() {
                if (s) s->CloseFile();
            }
        } drop{s.get()};
        s->blocks.reserve(kRunEntries);
        if (!s->io.Allocate()) return kSrtErrNoMemory;
        // Counting starts at 1 because io is the first of the kAllocatedBlocks, which leaves
        // kAllocatedBlocks - 1 for the vector.
        for (int i = 1; i < kAllocatedBlocks; ++i) {
            MemBlock b;
            if (!b.Allocate()) return kSrtErrNoMemory;
            s->blocks.push_back(std::move(b));
        }
        if (!s->pointers.Allocate((kPointerSlots + 4) * sizeof(const uint8_t*))) return kSrtErrNoMemory;
        LiveSorts().insert(s.get());
        drop.s = nullptr;
        *handle = s.release();
        return kSrtOk;
    });
}

KV_EXPORT SrtStatus SRTOPEN(SrtHandle handle, const SrtOpenDesc* desc, uint16_t flag) {
    SrtSort* s = Lookup(handle);
    if (!s || flag != 0 || GetCurrentTask() != s->owner || !desc || !desc->compare) return kSrtErrHandle;
    return Guarded([&]() -> SrtStatus {
        if (s->state != kSrtStateClosed) CloseSort(*s);
        s->desc = *desc;
        int n = std::min<int>(desc->memoryPercent, 100) * kPercentFactor / 128;
        n = std::max<int>(n, kMinMemoryBlocks);
        if (desc->recordLength > kSrtMaxRecordLength) return kSrtErrRecordLength;
        int perBlock;
        if (s->fixed()) {
            // Only whole records go into a block. With a block of 4096 bytes, for instance, length
            // 100 would give 40 records and 4000 usable bytes.
            perBlock = kSrtBlockSize / desc->recordLength;
            s->usable = static_cast<uint16_t>(perBlock * desc->recordLength);
        } else {
            perBlock = kVarRecordsPerBlock;
            s->usable = kVarUsable;
        }
        // The records held in memory never exceed the pointers there are.
        n = std::min(n, std::max(2, kMaxHeldRecords / perBlock));
        s->perBlock = static_cast<uint16_t>(perBlock);
        // From here memoryPercent in the sort's own copy holds the number of blocks, no longer a
        // percentage.
        s->desc.memoryPercent = static_cast<uint16_t>(n);
        s->StartCollecting();
        s->state = kSrtStateOpened;
        return kSrtOk;
    });
}

KV_EXPORT SrtStatus SRTWRITE(SrtHandle handle, const void* data, uint16_t count) {
    SrtSort* s = Lookup(handle);
    if (!s || (!data && count)) return kSrtErrHandle;
    return Guarded([&] { return s->Write(static_cast<const uint8_t*>(data), count); });
}

KV_EXPORT SrtStatus SRTREWIND(SrtHandle handle, uint16_t mode) {
    SrtSort* s = Lookup(handle);
    if (!s) return kSrtErrHandle;
    return Guarded([&] { return s->Rewind(mode); });
}

KV_EXPORT SrtStatus SRTREAD(SrtHandle handle, void* buffer, uint16_t size, uint16_t* count) {
    if (count) *count = 0;
    SrtSort* s = Lookup(handle);
    if (!s || (!buffer && size)) return kSrtErrHandle;
    return Guarded([&] { return s->Read(static_cast<uint8_t*>(buffer), size, count); });
}

KV_EXPORT SrtStatus SRTCLOSE(SrtHandle handle) {
    SrtSort* s = Lookup(handle);
    if (!s) return kSrtErrHandle;
    CloseSort(*s);
    return kSrtOk;
}

KV_EXPORT SrtStatus SRTFREE(SrtHandle handle) {
    SrtSort* s = Lookup(handle);
    if (!s) return kSrtErrHandle;
    CloseSort(*s);
    // Leaves the live set before the delete, so a second SRTFREE with the same pointer fails in
    // Lookup.
    LiveSorts().erase(s);
    s->check = 0;
    delete s;
    return kSrtOk;
}

KV_EXPORT int16_t SRTIDENTIFY(char* buffer, uint16_t size) {
    if (!buffer || size == 0) return 0;
    // One byte is kept for the terminator: size 5 copies at most 4 characters, and size 1 yields
    // an empty string and returns 0.
    size_t n = std::min<size_t>(std::strlen(kVersionText), size - 1u);
    std::memcpy(buffer, kVersionText, n);
    buffer[n] = '\0';
    return static_cast<int16_t>(n);
}
