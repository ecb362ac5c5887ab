// Sort files of KVUTL30: a record sort that collects records in a few 1024-byte
// memory blocks, spills sorted runs to a private "srt" temporary file and merges
// them back. Callers allocate a handle, describe the records, write, rewind, read.
#pragma once

#include <cstdint>

#include "kv/export.h"

// A sort: the control block that SRTALLOC creates. Opaque to callers; a handle
// is valid from SRTALLOC until SRTFREE.
struct SrtSort;
typedef SrtSort* SrtHandle;

// The record comparison: negative when rec1 sorts first, 0 when equal, positive
// otherwise. For fixed-length records the pointers address the records; for
// variable-length records they address the record's 16-bit length word, the data
// following it. The pointers are valid only during the call. `context` is the
// description's context, passed unchanged.
typedef int16_t (*SrtCompareProc)(const void* rec1, const void* rec2, void* context);

// What SRTOPEN is given. Field order as the run-time fills it; the context and
// the procedure are native pointers.
struct SrtOpenDesc {
    void* context;           // passed unchanged to `compare` (KVLIB30: the sort-filter object)
    uint16_t recordLength;   // 1 to 1024 bytes; 0 = variable-length records
    uint16_t memoryPercent;  // values above 100 count as 100
    SrtCompareProc compare;
};

// Results: 1 success, 3 end of data, every failure negative as a 16-bit number
// (the codes 58010 to 58035 of the sort files, or a negated platform file error).
typedef int16_t SrtStatus;

inline constexpr int16_t SrtCode(uint16_t code) { return static_cast<int16_t>(code); }

inline constexpr SrtStatus kSrtOk = 1;
inline constexpr SrtStatus kSrtEnd = 3;
inline constexpr SrtStatus kSrtErrGroupCheck = SrtCode(58010);  // directory block without check word (merging a group)
inline constexpr SrtStatus kSrtErrOutGroupCheck =
    SrtCode(58011);                                            // the same while completing a merge pass's output group
inline constexpr SrtStatus kSrtErrEmptyRun = SrtCode(58013);   // a run with no records in the group being merged
inline constexpr SrtStatus kSrtErrHeapEmpty = SrtCode(58014);  // merge heap empty when a run should leave it
inline constexpr SrtStatus kSrtErrTooManyRuns = SrtCode(58015);   // more runs in a group than memory blocks
inline constexpr SrtStatus kSrtErrOverrun = SrtCode(58016);       // internal: more bytes taken than given
inline constexpr SrtStatus kSrtErrRecordSize = SrtCode(58025);    // record does not fit a block or the read buffer
inline constexpr SrtStatus kSrtErrState = SrtCode(58029);         // call in the wrong state
inline constexpr SrtStatus kSrtErrNoMemory = SrtCode(58030);      // no memory
inline constexpr SrtStatus kSrtErrTransfer = SrtCode(58032);      // a block read or write moved fewer than 1024 bytes
inline constexpr SrtStatus kSrtErrRecordLength = SrtCode(58033);  // record length above 1024
inline constexpr SrtStatus kSrtErrHandle = SrtCode(58035);        // not initialised, bad handle, flag not 0, other task

// Limits of the package.
inline constexpr uint16_t kSrtBlockSize = 1024;
inline constexpr uint16_t kSrtMaxRecordLength = 1024;    // fixed-length records
inline constexpr uint16_t kSrtMaxVariableRecord = 1018;  // variable-length records (1 to 1018 bytes)
inline constexpr uint16_t kSrtRewindNotReadable = 9;     // SRTREWIND mode that prepares without reading

// The sort's states, as SrtSort keeps them.
enum SrtState : uint16_t {
    kSrtStateClosed = 0,
    kSrtStateWriting = 1,
    kSrtStateReadMemory = 3,
    kSrtStateReadMerge = 4,
    kSrtStateOpened = 6,
    kSrtStateRewoundMemory = 7,
    kSrtStateRewoundMerge = 8,
};

// Initialises the package once; later calls do nothing. The argument (a text in
// the run-time's call) is not used. Returns 1.
KV_EXPORT SrtStatus SRTASSIGN(const char* unused);

// Creates a sort for the calling task and stores its handle in *handle (null on
// failure). Its "srt" temporary file is created at once. Returns 1, 58035 before
// SRTASSIGN or for a null `handle`, 58030 when memory fails, or the negated
// platform error when no temporary file can be made.
KV_EXPORT SrtStatus SRTALLOC(SrtHandle* handle);

// Starts a new sort on the handle (closing one still running). `flag` must be 0.
// Returns 1, 58035 for a bad handle, a flag other than 0 or a handle of another
// task, 58033 for a record length above 1024.
KV_EXPORT SrtStatus SRTOPEN(SrtHandle handle, const SrtOpenDesc* desc, uint16_t flag);

// Adds records. Fixed length: `count` bytes taken as a stream of records (a
// record may be split over calls). Variable length: one record of `count` bytes
// (1 to 1018). Returns 1, 58025 for a variable-length record of another size,
// 58029 after SRTREWIND, or a file failure while a run is written.
KV_EXPORT SrtStatus SRTWRITE(SrtHandle handle, const void* data, uint16_t count);

// Ends the input and prepares the output (mode 9: prepares without reading).
// Returns 1, 58029 when nothing was written since SRTOPEN, or a file or merge
// failure.
KV_EXPORT SrtStatus SRTREWIND(SrtHandle handle, uint16_t mode);

// Copies the next records into `buffer` and sets *count to the bytes copied.
// Fixed length: as many whole records as fit. Variable length: one record
// without its length word. Returns 1; 3 when no record is left; 58025 when the
// buffer cannot hold the next record, which then stays next; 58029 in the wrong
// state.
KV_EXPORT SrtStatus SRTREAD(SrtHandle handle, void* buffer, uint16_t size, uint16_t* count);

// Ends the sort and deletes its temporary file; the handle stays allocated (a
// later sort on it can no longer spill to a file). Returns 1.
KV_EXPORT SrtStatus SRTCLOSE(SrtHandle handle);

// Closes the sort and frees all its memory; the handle is invalid afterwards.
// Returns 1.
KV_EXPORT SrtStatus SRTFREE(SrtHandle handle);

// Copies the package's version text, at most size - 1 characters and a
// terminator. Returns the number of characters copied.
KV_EXPORT int16_t SRTIDENTIFY(char* buffer, uint16_t size);
