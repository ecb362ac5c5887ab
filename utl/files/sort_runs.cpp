// Sorted runs: the records held in memory, ordered and packed into the I/O block,
// written as consecutive blocks after the group's directory block; a full group
// gets its directory block and the next group starts after its last run.
#include <cstring>

#include "sort_internal.h"

namespace kvutl::srt {

void RunWriter::Begin(SrtSort& sort, uint32_t start, uint32_t limit) {
    sort_ = &sort;
    start_ = start;
    limit_ = limit;
    records_ = blocks_ = 0;
    pos_ = 0;
}

SrtStatus RunWriter::Flush() {
    uint8_t* io = sort_->io.data();
    // Whatever follows the last record is not read back; clearing it keeps the
    // zero word after variable records and the file free of stale bytes.
    std::memset(io + pos_, 0, kSrtBlockSize - pos_);
    uint64_t at = static_cast<uint64_t>(start_) + static_cast<uint64_t>(blocks_) * kSrtBlockSize;
    if (at > UINT32_MAX - kSrtBlockSize) return kSrtErrTransfer;
    if (limit_ && at + kSrtBlockSize > limit_) return kOverlap;
    if (SrtStatus rc = sort_->WriteBlock(static_cast<uint32_t>(at), io); rc < 0) return rc;
    ++blocks_;
    pos_ = 0;
    return kSrtOk;
}

SrtStatus RunWriter::Add(const uint8_t* record) {
    uint16_t size = sort_->StoredSize(record);
    // Variable records always leave room for the block's closing zero word.
    uint16_t room = sort_->fixed() ? sort_->usable : static_cast<uint16_t>(kVarUsable - kEndWord);
    if (pos_ + size > room) {
        if (SrtStatus rc = Flush(); rc < 0) return rc;
    }
    uint8_t* io = sort_->io.data();
    if (sort_->fixed()) {
        std::memcpy(io + pos_, record, size);
    } else {
        uint16_t n = kv::LoadU16(record);
        std::memcpy(io + pos_, record, kLengthWord + n);
        if (n & 1) io[pos_ + kLengthWord + n] = 0;
    }
    pos_ = static_cast<uint16_t>(pos_ + size);
    ++records_;
    return kSrtOk;
}

SrtStatus RunWriter::Finish() { return pos_ > 0 ? Flush() : kSrtOk; }

}  // namespace kvutl::srt

using namespace kvutl::srt;

void SrtSort::EnterCurrentBlock() {
    if (current >= blocks.size()) return;
    const uint8_t* data = blocks[current].data();
    const uint8_t** p = ptr();
    if (fixed()) {
        for (uint32_t off = 0; off + desc.recordLength <= filled; off += desc.recordLength) p[++held] = data + off;
    } else {
        // Records of a block end at its zero word; a record is never empty.
        for (uint16_t off = 0; off + kLengthWord <= filled;) {
            uint16_t n = kv::LoadU16(data + off);
            if (n == 0) break;
            p[++held] = data + off;
            off = static_cast<uint16_t>(off + VarFootprint(n));
        }
    }
    filled = 0;
}

SrtStatus SrtSort::WriteRun(bool closeWhenFull) {
    memory.Start(*this, ptr(), held);
    uint64_t start =
        static_cast<uint64_t>(groupPos) + kSrtBlockSize + static_cast<uint64_t>(group.blocks) * kSrtBlockSize;
    if (start > UINT32_MAX) return kSrtErrTransfer;
    if (SrtStatus rc = OpenTemp(); rc < 0) return rc;
    RunWriter out;
    out.Begin(*this, static_cast<uint32_t>(start));
    for (const uint8_t* rec; (rec = memory.Peek()) != nullptr; memory.Pop()) {
        if (SrtStatus rc = out.Add(rec); rc < 0) return rc;
    }
    if (SrtStatus rc = out.Finish(); rc < 0) return rc;
    memory.Clear();
    if (out.records() != static_cast<uint32_t>(held)) return kSrtErrOverrun;

    RunEntry& e = group.run[group.runs];
    e.records = out.records();
    e.first = static_cast<uint32_t>(start);
    e.blocks = out.blocks();
    e.pos = 0;
    ++group.runs;
    group.blocks += out.blocks();
    group.records += out.records();
    held = 0;
    current = 0;
    filled = 0;
    if (closeWhenFull && (group.runs >= kMaxCollectRuns || group.runs >= blocks.size())) return CloseGroup();
    return kSrtOk;
}

SrtStatus SrtSort::CloseGroup() {
    uint64_t next =
        static_cast<uint64_t>(groupPos) + kSrtBlockSize + static_cast<uint64_t>(group.blocks) * kSrtBlockSize;
    if (next > UINT32_MAX) return kSrtErrTransfer;
    group.next = static_cast<uint32_t>(next);
    if (SrtStatus rc = WriteDirectory(groupPos, group); rc < 0) return rc;
    lastClosed = group;
    lastClosedPos = groupPos;
    ++groupsClosed;
    groupPos = group.next;
    group = Directory{};
    return kSrtOk;
}
