// The sort's temporary file: whole 1024-byte blocks at block positions, the
// directory blocks written and read field by field, and the global memory blocks.
#include <cstring>

#include "sort_internal.h"

namespace kvutl::srt {

namespace {

// A failed platform file call: its error negated (never 0, which is no failure).
SrtStatus FileError() {
    UINT err = win::LastFileError();
    return static_cast<SrtStatus>(-static_cast<int>(err ? err : static_cast<UINT>(win::kDosAccessDenied)));
}

// Positions are 32-bit on disk and in the platform's seek.
constexpr uint32_t kMaxPosition = 0x7FFFFFFFu - kSrtBlockSize;

}  // namespace

GlobalBlock& GlobalBlock::operator=(GlobalBlock&& o) noexcept {
    if (this != &o) {
        Free();
        handle_ = o.handle_, base_ = o.base_;
        o.handle_ = 0, o.base_ = nullptr;
    }
    return *this;
}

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
    std::memset(block, 0, kSrtBlockSize);
    Put16(block + kDirCheckOffset, kCheckWord);
    Put32(block + kDirNextOffset, dir.next);
    Put32(block + kDirBlocksOffset, dir.blocks);
    Put16(block + kDirRunsOffset, dir.runs);
    Put32(block + kDirRecordsOffset, dir.records);
    for (int i = 0; i < kRunEntries; ++i) {
        uint8_t* e = block + kDirEntriesOffset + i * kRunEntrySize;
        const RunEntry& r = dir.run[i];
        // The working pointers mean nothing in a file: they stay zero there.
        Put16(e + kRunWorkOffset, 0);
        Put32(e + kRunBlockPtrOffset, 0);
        Put32(e + kRunRecordsOffset, r.records);
        Put32(e + kRunFirstOffset, r.first);
        Put32(e + kRunBlockCountOffset, r.blocks);
        Put16(e + kRunPosOffset, r.pos);
        Put32(e + kRunDataPtrOffset, 0);
    }
}

bool DecodeDirectory(const uint8_t* block, Directory* dir) {
    if (Get16(block + kDirCheckOffset) != kCheckWord) return false;
    dir->next = Get32(block + kDirNextOffset);
    dir->blocks = Get32(block + kDirBlocksOffset);
    dir->runs = Get16(block + kDirRunsOffset);
    dir->records = Get32(block + kDirRecordsOffset);
    if (dir->runs > kRunEntries) return false;
    for (int i = 0; i < kRunEntries; ++i) {
        const uint8_t* e = block + kDirEntriesOffset + i * kRunEntrySize;
        RunEntry& r = dir->run[i];
        r.records = Get32(e + kRunRecordsOffset);
        r.first = Get32(e + kRunFirstOffset);
        r.blocks = Get32(e + kRunBlockCountOffset);
        r.pos = Get16(e + kRunPosOffset);
    }
    return true;
}

}  // namespace kvutl::srt

using namespace kvutl::srt;

SrtStatus SrtSort::OpenTemp() {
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
    filePos = kUnknownPos;
    if (_llseek(file, static_cast<LONG>(pos), 0) != static_cast<LONG>(pos)) return FileError();
    filePos = pos;
    return kSrtOk;
}

SrtStatus SrtSort::WriteBlock(uint32_t pos, const uint8_t* data) {
    if (pos > kMaxPosition) return kSrtErrTransfer;
    if (SrtStatus rc = OpenTemp(); rc < 0) return rc;
    if (SrtStatus rc = SeekTo(pos); rc < 0) return rc;
    filePos = kUnknownPos;
    if (_lwrite(file, data, kSrtBlockSize) != kSrtBlockSize) return kSrtErrTransfer;
    filePos = pos + kSrtBlockSize;
    if (filePos > fileEnd) fileEnd = filePos;
    return kSrtOk;
}

SrtStatus SrtSort::ReadBlock(uint32_t pos, uint8_t* data) {
    if (pos > kMaxPosition) return kSrtErrTransfer;
    if (SrtStatus rc = OpenTemp(); rc < 0) return rc;
    if (SrtStatus rc = SeekTo(pos); rc < 0) return rc;
    filePos = kUnknownPos;
    if (_lread(file, data, kSrtBlockSize) != kSrtBlockSize) return kSrtErrTransfer;
    filePos = pos + kSrtBlockSize;
    return kSrtOk;
}

SrtStatus SrtSort::WriteDirectory(uint32_t pos, const Directory& dir) {
    EncodeDirectory(dir, scratch.data());
    return WriteBlock(pos, scratch.data());
}

SrtStatus SrtSort::ReadDirectory(uint32_t pos, Directory* dir, SrtStatus badCheck) {
    if (SrtStatus rc = ReadBlock(pos, scratch.data()); rc < 0) return rc;
    return DecodeDirectory(scratch.data(), dir) ? kSrtOk : badCheck;
}

void SrtSort::CloseFile() {
    if (file != HFILE_ERROR) {
        _lclose(file);
        file = HFILE_ERROR;
        filePos = kUnknownPos;
    }
    if (fileName[0]) {
        // Windows deleted by the OEM form of the name; names here are bytes as given.
        OFSTRUCT of{};
        ::OpenFile(fileName, &of, OF_DELETE);
        fileName[0] = '\0';
    }
    fileEnd = 0;
}
