// The sort's temporary file: whole 1024-byte blocks at block positions, the
// directory blocks written and read field by field, and the global memory blocks.
#include <algorithm>
#include <cstring>

#include "sort_internal.h"

namespace kvutl::srt {

namespace {

// A failed platform file call: its error negated (never 0, which is no failure).
SrtStatus FileError() {
    UINT err = win::LastFileError();
    // Error 2 becomes -2, which fits the callers' test for rc < 0.
    return static_cast<SrtStatus>(-static_cast<int>(err ? err : static_cast<UINT>(win::kDosAccessDenied)));
}

// Positions are 32-bit on disk and in the platform's seek.
constexpr uint32_t kMaxPosition = 0x7FFFFFFFu - kSrtBlockSize;

}  // namespace

GlobalBlock& GlobalBlock::operator=(GlobalBlock&& o) noexcept {
    // Without this test a self-assignment would free the very block it is meant to keep. The
    // source is emptied afterwards so that its destructor does not free the handle a second time.
    if (this != &o) {
        Free();
        handle_ = o.handle_, base_ = o.base_;
        o.handle_ = 0, o.base_ = nullptr;
    }
    return *this;
}

// Releases a block held earlier, then ends with handle and base either both set or both empty.
// GHND makes the block moveable and zero-filled; the lock keeps its address fixed until Free.
bool GlobalBlock::Allocate(DWORD size) {
    Free();
    handle_ = GlobalAlloc(GHND, size);
    if (!handle_) return false;
    base_ = static_cast<uint8_t*>(GlobalLock(handle_));
    if (!base_) {
        GlobalFree(handle_);
        handle_ = 0;
        return false;
    }
    return true;
}

void GlobalBlock::Free() {
    if (!handle_) return;
    GlobalUnlock(handle_);
    GlobalFree(handle_);
    handle_ = 0;
    base_ = nullptr;
}

void EncodeDirectory(const Directory& dir, uint8_t* block) {
    // Bytes between the known fields are written as zeros, not as leftovers of the last directory
    // that used the buffer.
    std::memset(block, 0, kSrtBlockSize);
    kv::StoreU16(block + kDirCheckOffset, kCheckWord);
    kv::StoreU32(block + kDirNextOffset, dir.next);
    kv::StoreU32(block + kDirBlocksOffset, dir.blocks);
    kv::StoreU16(block + kDirRunsOffset, dir.runs);
    kv::StoreU32(block + kDirRecordsOffset, dir.records);
    for (int i = 0; i < kRunEntries; ++i) {
        // All entries are written, used or not. Entry 2 starts at 421 + 2 * 24 = 469, so its
        // record count lies at 475; such odd offsets are why fields are stored one by one and not
        // through a struct.
        uint8_t* e = block + kDirEntriesOffset + i * kRunEntrySize;
        const RunEntry& r = dir.run[i];
        // The working pointers mean nothing in a file: they stay zero there.
        kv::StoreU16(e + kRunWorkOffset, 0);
        kv::StoreU32(e + kRunBlockPtrOffset, 0);
        kv::StoreU32(e + kRunRecordsOffset, r.records);
        kv::StoreU32(e + kRunFirstOffset, r.first);
        kv::StoreU32(e + kRunBlockCountOffset, r.blocks);
        kv::StoreU16(e + kRunPosOffset, r.pos);
        kv::StoreU32(e + kRunDataPtrOffset, 0);
    }
}

bool DecodeDirectory(const uint8_t* block, Directory* dir) {
    if (kv::LoadU16(block + kDirCheckOffset) != kCheckWord) return false;
    dir->next = kv::LoadU32(block + kDirNextOffset);
    dir->blocks = kv::LoadU32(block + kDirBlocksOffset);
    dir->runs = kv::LoadU16(block + kDirRunsOffset);
    dir->records = kv::LoadU32(block + kDirRecordsOffset);
    // Later code indexes run[] by this count, so more than 21 is refused as well. By then the
    // header fields of *dir are already overwritten, and the caller must not use them after false.
    if (dir->runs > kRunEntries) return false;
    for (int i = 0; i < kRunEntries; ++i) {
        const uint8_t* e = block + kDirEntriesOffset + i * kRunEntrySize;
        RunEntry& r = dir->run[i];
        r.records = kv::LoadU32(e + kRunRecordsOffset);
        r.first = kv::LoadU32(e + kRunFirstOffset);
        r.blocks = kv::LoadU32(e + kRunBlockCountOffset);
        r.pos = kv::LoadU16(e + kRunPosOffset);
    }
    return true;
}

}  // namespace kvutl::srt

using namespace kvutl::srt;

SrtStatus SrtSort::OpenTemp() {
    // WriteBlock, ReadBlock and ReadRunBlock call this before touching the file, so it comes into
    // being only when a block is first needed. An existing file is opened with its content kept;
    // _lcreat is the fallback.
    if (file != HFILE_ERROR) return kSrtOk;
    file = _lopen(fileName, OF_READWRITE);
    if (file == HFILE_ERROR) file = _lcreat(fileName, 0);
    if (file == HFILE_ERROR) return FileError();
    filePos = 0;
    return kSrtOk;
}

// Runs are written and read block after block: the seek is left out when the
// file already stands at the position.
SrtStatus SrtSort::SeekTo(uint32_t pos) {
    if (filePos == pos) return kSrtOk;
    // Marked unknown until the seek succeeds, so that after a failure the next call really seeks.
    // The transfers below do the same around their reads and writes.
    filePos = kUnknownPos;
    if (_llseek(file, static_cast<LONG>(pos), 0) != static_cast<LONG>(pos)) return FileError();
    filePos = pos;
    return kSrtOk;
}

SrtStatus SrtSort::FlushPending() {
    if (pendingBlocks == 0) return kSrtOk;
    uint32_t pos = pendingPos;
    UINT bytes = static_cast<UINT>(pendingBlocks) * kSrtBlockSize;
    // Cleared before the write: if that fails, the waiting blocks are dropped and not tried again.
    pendingBlocks = 0;
    if (SrtStatus rc = SeekTo(pos); rc < 0) return rc;
    filePos = kUnknownPos;
    // A short count, as on a full disk, is a failure too.
    if (_lwrite(file, pending.data(), bytes) != bytes) return kSrtErrTransfer;
    filePos = pos + bytes;
    return kSrtOk;
}

// Success may only mean that the block waits in memory; a write error can show up in a later call
// or in FlushPending.
SrtStatus SrtSort::WriteBlock(uint32_t pos, const uint8_t* data) {
    if (pos > kMaxPosition) return kSrtErrTransfer;
    if (SrtStatus rc = OpenTemp(); rc < 0) return rc;
    uint32_t pendingEnd = pendingPos + static_cast<uint32_t>(pendingBlocks) * kSrtBlockSize;
    // A block read ahead may be the old content of this one.
    for (AheadRun& a : ahead) {
        if (a.blocks > 0 && pos >= a.pos && pos < a.pos + static_cast<uint32_t>(a.blocks) * kSrtBlockSize) a.blocks = 0;
    }
    // A block still waiting is replaced in place. With pendingPos 4096 and three blocks waiting,
    // position 5120 overwrites offset 1024, 7168 is appended, and 0 forces a flush first.
    if (pendingBlocks > 0 && pos >= pendingPos && pos < pendingEnd && (pos - pendingPos) % kSrtBlockSize == 0) {
        std::memcpy(pending.data() + (pos - pendingPos), data, kSrtBlockSize);
        return kSrtOk;
    }
    if (pendingBlocks == kWriteBehindBlocks || (pendingBlocks > 0 && pos != pendingEnd)) {
        if (SrtStatus rc = FlushPending(); rc < 0) return rc;
    }
    if (pending.empty()) pending.resize(static_cast<size_t>(kWriteBehindBlocks) * kSrtBlockSize);
    if (pendingBlocks == 0) pendingPos = pos;
    std::memcpy(pending.data() + static_cast<size_t>(pendingBlocks) * kSrtBlockSize, data, kSrtBlockSize);
    ++pendingBlocks;
    // Includes blocks still waiting. It only grows here, so rewriting earlier blocks leaves it
    // alone.
    if (pos + kSrtBlockSize > fileEnd) fileEnd = pos + kSrtBlockSize;
    return kSrtOk;
}

SrtStatus SrtSort::ReadBlock(uint32_t pos, uint8_t* data) {
    if (pos > kMaxPosition) return kSrtErrTransfer;
    if (SrtStatus rc = OpenTemp(); rc < 0) return rc;
    uint32_t pendingEnd = pendingPos + static_cast<uint32_t>(pendingBlocks) * kSrtBlockSize;
    // Waiting blocks are newer than the file and must be served from memory. A position inside one
    // of them but off its start would span two blocks, hence the error.
    if (pendingBlocks > 0 && pos >= pendingPos && pos < pendingEnd) {
        if ((pos - pendingPos) % kSrtBlockSize != 0) return kSrtErrTransfer;
        std::memcpy(data, pending.data() + (pos - pendingPos), kSrtBlockSize);
        return kSrtOk;
    }
    if (SrtStatus rc = SeekTo(pos); rc < 0) return rc;
    filePos = kUnknownPos;
    if (_lread(file, data, kSrtBlockSize) != kSrtBlockSize) return kSrtErrTransfer;
    filePos = pos + kSrtBlockSize;
    return kSrtOk;
}

SrtStatus SrtSort::ReadRunBlock(int run, uint32_t pos, uint32_t left, uint8_t* data) {
    AheadRun& a = ahead[static_cast<size_t>(run)];
    if (a.blocks > 0 && pos >= a.pos && pos < a.pos + static_cast<uint32_t>(a.blocks) * kSrtBlockSize &&
        (pos - a.pos) % kSrtBlockSize == 0) {
        std::memcpy(data, a.data.data() + (pos - a.pos), kSrtBlockSize);
        return kSrtOk;
    }
    // Emptied before the read, so a failure leaves no block marked as held.
    a.blocks = 0;
    // Never reads beyond the run: with 3 blocks left it fetches 3, with 20 it fetches 8, and the
    // next seven calls for that run are copied from memory.
    auto count = static_cast<uint16_t>(std::min<uint32_t>(left, kReadAheadBlocks));
    uint32_t end = pos + static_cast<uint32_t>(count) * kSrtBlockSize;
    // A single block, a range too close to the position limit, or one that overlaps waiting blocks
    // goes through ReadBlock, which knows how to take data from the pending buffer.
    uint32_t pendingEnd = pendingPos + static_cast<uint32_t>(pendingBlocks) * kSrtBlockSize;
    // What waits to be written may be part of what is read.
    if (count <= 1 || pos > kMaxPosition - count * kSrtBlockSize ||
        (pendingBlocks > 0 && pos < pendingEnd && end > pendingPos))
        return ReadBlock(pos, data);
    if (SrtStatus rc = OpenTemp(); rc < 0) return rc;
    if (a.data.empty()) a.data.resize(static_cast<size_t>(kReadAheadBlocks) * kSrtBlockSize);
    if (SrtStatus rc = SeekTo(pos); rc < 0) return rc;
    filePos = kUnknownPos;
    UINT bytes = static_cast<UINT>(count) * kSrtBlockSize;
    if (_lread(file, a.data.data(), bytes) != bytes) return kSrtErrTransfer;
    filePos = end;
    a.pos = pos;
    a.blocks = count;
    std::memcpy(data, a.data.data(), kSrtBlockSize);
    return kSrtOk;
}

void SrtSort::ForgetReadAhead() {
    // The buffers keep their memory; with the counts at 0 the next ReadRunBlock goes to the file
    // again.
    for (AheadRun& a : ahead) a.blocks = 0;
}

SrtStatus SrtSort::WriteDirectory(uint32_t pos, const Directory& dir) {
    // scratch is shared with ReadDirectory. It is free again on return because WriteBlock copies
    // the bytes.
    EncodeDirectory(dir, scratch.data());
    return WriteBlock(pos, scratch.data());
}

SrtStatus SrtSort::ReadDirectory(uint32_t pos, Directory* dir, SrtStatus badCheck) {
    if (SrtStatus rc = ReadBlock(pos, scratch.data()); rc < 0) return rc;
    // The caller chooses the status for a block that fails decoding; read errors are passed on
    // unchanged.
    return DecodeDirectory(scratch.data(), dir) ? kSrtOk : badCheck;
}

void SrtSort::CloseFile() {
    // Waiting blocks are discarded, not written, since the file is deleted below.
    pendingBlocks = 0;
    ForgetReadAhead();
    if (file != HFILE_ERROR) {
        _lclose(file);
        file = HFILE_ERROR;
        filePos = kUnknownPos;
    }
    if (fileName[0]) {
        // Windows deleted by the OEM form of the name; names here are bytes as given.
        OFSTRUCT of{};
        ::OpenFile(fileName, &of, OF_DELETE);
        // The empty name marks that nothing is left to delete, so a second call does nothing to
        // the disk. A new name has to be set before OpenTemp is used again.
        fileName[0] = '\0';
    }
    fileEnd = 0;
}
