// Collecting records into the memory blocks, and the rewind that ends the input:
// everything still in memory is ordered there; otherwise the last run is written,
// the groups are merged down to one, and the merge of that group starts.
#include <algorithm>
#include <cstring>

#include "sort_internal.h"

using namespace kvutl::srt;

namespace {

// Takes the next block for collecting: the next one of the list, a new one while
// the group has no run yet, or, when memory is full, writes a run and starts over
// with the first block.
SrtStatus NextBlock(SrtSort& s) {
    s.EnterCurrentBlock();
    size_t limit = s.desc.memoryPercent;
    if (s.current + 1 < s.blocks.size() && s.current + 1 < limit) {
        ++s.current;
        s.filled = 0;
        return kSrtOk;
    }
    if (s.group.runs == 0 && s.blocks.size() < limit) {
        MemBlock b;
        if (b.Allocate()) {
            s.blocks.push_back(std::move(b));
            ++s.current;
            s.filled = 0;
            return kSrtOk;
        }
    }
    return s.WriteRun(true);
}

}  // namespace

void SrtSort::StartCollecting() {
    current = 0;
    filled = 0;
    held = 0;
    groupPos = 0;
    groupsClosed = 0;
    lastClosedPos = 0;
    group = Directory{};
    lastClosed = Directory{};
    memory.Clear();
    merge.Clear();
}

SrtStatus SrtSort::Write(const uint8_t* data, uint16_t count) {
    if (state != kSrtStateOpened && state != kSrtStateWriting) return kSrtErrState;
    if (fixed()) {
        state = kSrtStateWriting;
        while (count > 0) {
            if (filled >= usable) {
                if (SrtStatus rc = NextBlock(*this); rc < 0) return rc;
            }
            uint16_t n = std::min<uint16_t>(count, static_cast<uint16_t>(usable - filled));
            std::memcpy(blocks[current].data() + filled, data, n);
            filled = static_cast<uint16_t>(filled + n);
            data += n;
            count = static_cast<uint16_t>(count - n);
        }
        return kSrtOk;
    }
    // An empty record cannot be stored: its zero length word would read as the
    // end of the block and hide the records after it.
    if (count == 0 || count > kSrtMaxVariableRecord) return kSrtErrRecordSize;
    state = kSrtStateWriting;
    uint16_t size = VarFootprint(count);
    if (filled + size + kEndWord > kVarUsable) {
        if (SrtStatus rc = NextBlock(*this); rc < 0) return rc;
    }
    uint8_t* at = blocks[current].data() + filled;
    kv::StoreU16(at, count);
    std::memcpy(at + kLengthWord, data, count);
    if (count & 1) at[kLengthWord + count] = 0;
    kv::StoreU16(at + size, 0);
    filled = static_cast<uint16_t>(filled + size);
    return kSrtOk;
}

SrtStatus SrtSort::Rewind(uint16_t mode) {
    if (state != kSrtStateWriting) return kSrtErrState;
    bool readable = mode != kSrtRewindNotReadable;
    EnterCurrentBlock();
    if (groupsClosed == 0 && group.runs == 0) {
        memory.Start(*this, ptr(), held);
        state = readable ? kSrtStateReadMemory : kSrtStateRewoundMemory;
        return kSrtOk;
    }
    // The last run never closes its group: an empty group after it would leave a
    // group without runs to merge.
    if (held > 0) {
        if (SrtStatus rc = WriteRun(false); rc < 0) return rc;
    }
    Directory last;
    int groups = groupsClosed + (group.runs > 0 ? 1 : 0);
    if (groups == 1) {
        last = group.runs > 0 ? group : lastClosed;
    } else {
        uint32_t dataEnd;
        if (group.runs > 0) {
            group.next = 0;
            if (SrtStatus rc = WriteDirectory(groupPos, group); rc < 0) return rc;
            dataEnd = groupPos + kSrtBlockSize + group.blocks * kSrtBlockSize;
        } else {
            // Input ended with a fragment that made no record: the group closed
            // last ends the chain.
            lastClosed.next = 0;
            if (SrtStatus rc = WriteDirectory(lastClosedPos, lastClosed); rc < 0) return rc;
            dataEnd = groupPos;
        }
        uint32_t finalPos = 0;
        if (SrtStatus rc = MergePasses(dataEnd, &finalPos); rc < 0) return rc;
        if (SrtStatus rc = ReadDirectory(finalPos, &last, kSrtErrGroupCheck); rc < 0) return rc;
    }
    if (last.runs > blocks.size()) return kSrtErrTooManyRuns;
    while (blocks.size() > last.runs) blocks.pop_back();
    if (SrtStatus rc = merge.Start(*this, last); rc < 0) return rc;
    if (SrtStatus rc = FlushPending(); rc < 0) return rc;
    state = readable ? kSrtStateReadMerge : kSrtStateRewoundMerge;
    return kSrtOk;
}
