// Reading the sorted records back: from the ordered memory or from the merge of
// the last group.
#include <cstring>

#include "sort_internal.h"

using namespace kvutl::srt;

SrtStatus SrtSort::Read(uint8_t* buffer, uint16_t size, uint16_t* count) {
    if (count) *count = 0;
    bool fromMemory = state == kSrtStateReadMemory;
    if (!fromMemory && state != kSrtStateReadMerge) return kSrtErrState;
    auto top = [&]() { return fromMemory ? memory.Peek() : merge.Top(); };
    auto next = [&]() -> SrtStatus {
        if (!fromMemory) return merge.Advance();
        memory.Pop();
        return kSrtOk;
    };
    if (fixed()) {
        uint16_t len = desc.recordLength;
        uint16_t copied = 0;
        for (const uint8_t* rec; size - copied >= len && (rec = top()) != nullptr;) {
            std::memcpy(buffer + copied, rec, len);
            copied = static_cast<uint16_t>(copied + len);
            if (count) *count = copied;
            if (SrtStatus rc = next(); rc < 0) return rc;
        }
        if (copied > 0) return kSrtOk;
        // A buffer too small for one record while records remain: the record
        // stays next, as for variable-length records.
        return top() ? kSrtErrRecordSize : kSrtEnd;
    }
    const uint8_t* rec = top();
    if (!rec) return kSrtEnd;
    uint16_t n = kv::LoadU16(rec);
    if (size < n) return kSrtErrRecordSize;
    std::memcpy(buffer, rec + kLengthWord, n);
    if (count) *count = n;
    if (SrtStatus rc = next(); rc < 0) return rc;
    return kSrtOk;
}
