// Internals of the sort files: the control block behind an SrtHandle, its memory
// blocks, the on-disk directory block with its run entries, and the pieces that
// order records in memory, write runs and merge them.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kv/le_bytes.h"
#include "kvutl/sortfile.h"
#include "win/kernel.h"

namespace kvutl::srt {

static_assert(std::endian::native == std::endian::little,
              "length words of variable-length records are kept in memory as they are stored: little-endian");

inline constexpr uint16_t kCheckWord = 9029;  // 0x2345
inline constexpr char kVersionText[] = "0.92 NT version Beta";
inline constexpr uint16_t kBlockShift = 10;
inline constexpr uint16_t kBlockHeader = 92;  // 93 rounded down to a multiple of 4
inline constexpr uint16_t kBlockTrailer = 4;
inline constexpr uint16_t kPercentFactor = 6;
inline constexpr uint16_t kMinMemoryBlocks = 4;
inline constexpr uint16_t kAllocatedBlocks = 4;  // SRTALLOC: one I/O block and three collecting blocks
inline constexpr uint16_t kKeptBlocks = 4;       // SRTCLOSE frees memory blocks beyond these
inline constexpr int kMaxHeldRecords = 2748;     // pointers held in memory at a time
inline constexpr int kPointerSlots = 2750;       // the pointer array, index 0 unused
inline constexpr uint16_t kVarUsable = 1022;     // usable bytes of a block of variable-length records
inline constexpr uint16_t kVarRecordsPerBlock = 256;
inline constexpr uint16_t kLengthWord = 2;
inline constexpr uint16_t kEndWord = 2;  // the zero word after a block's last variable record
inline constexpr int kRunEntries = 21;
inline constexpr int kMaxCollectRuns = 20;
inline constexpr int kMaxMergeRuns = 21;

// Directory block layout (offsets in the 1024-byte block).
inline constexpr size_t kDirCheckOffset = 2;
inline constexpr size_t kDirNextOffset = 391;
inline constexpr size_t kDirBlocksOffset = 407;
inline constexpr size_t kDirRunsOffset = 411;
inline constexpr size_t kDirRecordsOffset = 413;
inline constexpr size_t kDirEntriesOffset = 421;
inline constexpr size_t kRunEntrySize = 24;
// Run entry layout (offsets in the 24-byte entry).
inline constexpr size_t kRunWorkOffset = 0;
inline constexpr size_t kRunBlockPtrOffset = 2;
inline constexpr size_t kRunRecordsOffset = 6;
inline constexpr size_t kRunFirstOffset = 10;
inline constexpr size_t kRunBlockCountOffset = 14;
inline constexpr size_t kRunPosOffset = 18;
inline constexpr size_t kRunDataPtrOffset = 20;
static_assert(kDirEntriesOffset + kRunEntries * kRunEntrySize <= kSrtBlockSize);

// Internal: a merge pass writing into the low region would reach input not yet
// read; the pass is run again into free space. Never returned by an export.
inline constexpr SrtStatus kOverlap = -32000;

// The bytes a variable-length record of n data bytes takes in a block.
inline constexpr uint16_t VarFootprint(uint16_t n) { return kLengthWord + n + (n & 1); }

// A moveable, zero-filled global block locked for its lifetime.
class GlobalBlock {
public:
    GlobalBlock() = default;
    ~GlobalBlock() { Free(); }
    GlobalBlock(GlobalBlock&& o) noexcept : handle_(o.handle_), base_(o.base_) { o.handle_ = 0, o.base_ = nullptr; }
    GlobalBlock& operator=(GlobalBlock&& o) noexcept;
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    bool Allocate(DWORD size);
    void Free();
    uint8_t* base() const { return base_; }
    explicit operator bool() const { return base_ != nullptr; }

private:
    HGLOBAL handle_ = 0;
    uint8_t* base_ = nullptr;
};

// A memory block: header, 1024 bytes of records, trailer.
class MemBlock {
public:
    bool Allocate() { return mem_.Allocate(kBlockHeader + kSrtBlockSize + kBlockTrailer); }
    uint8_t* data() const { return mem_.base() + kBlockHeader; }
    explicit operator bool() const { return static_cast<bool>(mem_); }

private:
    GlobalBlock mem_;
};

// The on-disk fields of a run entry.
struct RunEntry {
    uint32_t records = 0;
    uint32_t first = 0;  // file position of the first block
    uint32_t blocks = 0;
    uint16_t pos = 0;  // working: bytes filled / position of the current record
};

// The fields of a directory block that the sort reads back.
struct Directory {
    uint32_t next = 0;  // position of the next group's directory; 0 = last group
    uint32_t blocks = 0;
    uint16_t runs = 0;
    uint32_t records = 0;
    std::array<RunEntry, kRunEntries> run{};
};

void EncodeDirectory(const Directory& dir, uint8_t* block);
// False when the block does not carry the check word.
bool DecodeDirectory(const uint8_t* block, Directory* dir);

// Orders the collected record pointers: a sorted list takes records that arrive
// in order (forwards or backwards) and the rest go through a binary min-heap.
class MemoryOrder {
public:
    // `ptr` is the pointer array, entries 1..count hold the records.
    void Start(SrtSort& sort, const uint8_t** ptr, int count);
    // The next record in order, or null when none is left. Stable until Pop.
    const uint8_t* Peek();
    void Pop();
    void Clear() { heap_ = 0, first_ = 1, last_ = 0, chosen_ = kNone; }

private:
    enum Side { kNone, kHeap, kList };
    void SiftDown(int k);
    SrtSort* sort_ = nullptr;
    const uint8_t** ptr_ = nullptr;
    int heap_ = 0;              // heap entries 1..heap_
    int first_ = 1, last_ = 0;  // sorted list entries first_..last_
    Side chosen_ = kNone;
};

// Packs records into the I/O block and writes them as consecutive blocks of a run.
class RunWriter {
public:
    // `limit`: writes must end at or below it (0: no limit).
    void Begin(SrtSort& sort, uint32_t start, uint32_t limit = 0);
    SrtStatus Add(const uint8_t* record);
    SrtStatus Finish();
    uint32_t records() const { return records_; }
    uint32_t blocks() const { return blocks_; }
    void set_limit(uint32_t limit) { limit_ = limit; }

private:
    SrtStatus Flush();
    SrtSort* sort_ = nullptr;
    uint32_t start_ = 0, limit_ = 0, records_ = 0, blocks_ = 0;
    uint16_t pos_ = 0;
};

// Merges the runs of one group: each run has one memory block, and a heap of
// runs ordered by their current records gives the records in order.
class GroupMerge {
public:
    SrtStatus Start(SrtSort& sort, const Directory& dir);
    const uint8_t* Top() const { return heap_ > 0 ? Current(order_[1]) : nullptr; }
    // Moves past the top record (reading the run's next block when needed).
    SrtStatus Advance();
    void Clear() { heap_ = 0; }

private:
    struct Run {
        uint8_t* block = nullptr;
        uint32_t left = 0;        // records not yet taken
        uint32_t nextPos = 0;     // file position of the run's next block
        uint32_t blocksLeft = 0;  // blocks not yet read
        uint16_t pos = 0;
    };
    const uint8_t* Current(int run) const { return runs_[run].block + runs_[run].pos; }
    SrtStatus ReadNext(Run& run);
    SrtStatus CheckRecord(const Run& run) const;
    void SiftDown(int k);
    SrtSort* sort_ = nullptr;
    std::array<Run, kRunEntries> runs_{};
    std::array<int, kRunEntries + 1> order_{};  // heap of run indexes, 1-based
    int heap_ = 0;
};

}  // namespace kvutl::srt

// The control block behind an SrtHandle.
struct SrtSort {
    uint16_t check = 0;
    HTASK owner = 0;
    uint16_t state = kSrtStateClosed;
    HFILE file = HFILE_ERROR;
    char fileName[4096] = {};  // a path of the temporary directory
    SrtOpenDesc desc{};        // memoryPercent holds the number of collecting blocks
    uint16_t usable = 0;       // bytes usable per block
    uint16_t perBlock = 0;     // records per block

    kvutl::srt::MemBlock io;
    std::vector<kvutl::srt::MemBlock> blocks;  // the memory blocks that collect or merge
    kvutl::srt::GlobalBlock pointers;

    // Collecting.
    size_t current = 0;     // index of the current block
    uint16_t filled = 0;    // bytes filled in the current block
    int held = 0;           // pointers entered
    uint32_t groupPos = 0;  // position of the current group's directory block
    int groupsClosed = 0;
    uint32_t lastClosedPos = 0;
    kvutl::srt::Directory group;       // the current group
    kvutl::srt::Directory lastClosed;  // the group closed last
    uint32_t fileEnd = 0;              // end of the data written to the file
    static constexpr uint32_t kUnknownPos = UINT32_MAX;
    uint32_t filePos = kUnknownPos;  // where the file stands

    // Blocks written at consecutive positions wait here and go to the file in
    // one write; blocks of a run being merged come from the file several at a
    // time. Either way the file holds what the blocks say once Rewind returns.
    static constexpr uint16_t kWriteBehindBlocks = 16;
    static constexpr uint16_t kReadAheadBlocks = 8;
    std::vector<uint8_t> pending;
    uint32_t pendingPos = 0;
    uint16_t pendingBlocks = 0;
    struct AheadRun {
        std::vector<uint8_t> data;
        uint32_t pos = 0;     // file position of data's first block
        uint16_t blocks = 0;  // blocks held
    };
    std::array<AheadRun, kvutl::srt::kRunEntries> ahead{};

    // Reading.
    kvutl::srt::MemoryOrder memory;
    kvutl::srt::GroupMerge merge;
    std::array<uint8_t, kSrtBlockSize> scratch{};  // directory blocks on their way to and from the file

    bool fixed() const { return desc.recordLength != 0; }
    const uint8_t** ptr() const { return reinterpret_cast<const uint8_t**>(pointers.base()); }
    int Compare(const uint8_t* a, const uint8_t* b) const { return desc.compare(a, b, desc.context); }
    // The bytes of a record as stored (the length word and pad included).
    uint16_t StoredSize(const uint8_t* rec) const {
        return fixed() ? desc.recordLength : kvutl::srt::VarFootprint(kv::LoadU16(rec));
    }

    // File layer (sort_file.cpp).
    SrtStatus OpenTemp();
    SrtStatus SeekTo(uint32_t pos);
    SrtStatus WriteBlock(uint32_t pos, const uint8_t* data);
    SrtStatus ReadBlock(uint32_t pos, uint8_t* data);
    // Block `pos` of merge input `run`, which has `left` blocks from there on.
    SrtStatus ReadRunBlock(int run, uint32_t pos, uint32_t left, uint8_t* data);
    void ForgetReadAhead();
    SrtStatus FlushPending();
    SrtStatus WriteDirectory(uint32_t pos, const kvutl::srt::Directory& dir);
    SrtStatus ReadDirectory(uint32_t pos, kvutl::srt::Directory* dir, SrtStatus badCheck);
    void CloseFile();

    // Collecting (sort_collect.cpp).
    void StartCollecting();
    SrtStatus Write(const uint8_t* data, uint16_t count);
    SrtStatus Rewind(uint16_t mode);

    // Runs (sort_runs.cpp).
    void EnterCurrentBlock();
    SrtStatus WriteRun(bool closeWhenFull);
    SrtStatus CloseGroup();

    // Merging (sort_merge.cpp).
    SrtStatus MergePasses(uint32_t dataEnd, uint32_t* finalPos);
    SrtStatus MergeGroupInto(const kvutl::srt::Directory& in, kvutl::srt::RunWriter& out);

    // Reading (sort_read.cpp).
    SrtStatus Read(uint8_t* buffer, uint16_t size, uint16_t* count);
};
