// Merging: the runs of one group through a heap of runs, and the merge passes
// that turn every group into one run, packing the runs into fewer groups, until
// a single group is left.
#include <algorithm>

#include "sort_internal.h"

namespace kvutl::srt {

SrtStatus GroupMerge::Start(SrtSort& sort, const Directory& dir) {
    sort_ = &sort;
    heap_ = 0;
    sort.ForgetReadAhead();
    if (dir.runs > sort.blocks.size() || dir.runs > kRunEntries) return kSrtErrTooManyRuns;
    for (int i = 0; i < dir.runs; ++i) {
        const RunEntry& e = dir.run[i];
        if (e.records == 0) return kSrtErrEmptyRun;
        Run& r = runs_[i];
        r.block = sort.blocks[i].data();
        r.left = e.records;
        r.nextPos = e.first;
        r.blocksLeft = e.blocks;
        if (SrtStatus rc = ReadNext(r); rc < 0) return rc;
        if (SrtStatus rc = CheckRecord(r); rc < 0) return rc;
        // A new run goes below every run whose current record sorts before or equal.
        int k = ++heap_;
        while (k > 1 && sort.Compare(Current(i), Current(order_[k / 2])) < 0) {
            order_[k] = order_[k / 2];
            k /= 2;
        }
        order_[k] = i;
    }
    return kSrtOk;
}

SrtStatus GroupMerge::ReadNext(Run& run) {
    // A run ends after its record count; asking for more blocks than it has
    // means the file is not what was written.
    if (run.blocksLeft == 0) return kSrtErrTransfer;
    int index = static_cast<int>(&run - runs_.data());
    if (SrtStatus rc = sort_->ReadRunBlock(index, run.nextPos, run.blocksLeft, run.block); rc < 0) return rc;
    run.nextPos += kSrtBlockSize;
    --run.blocksLeft;
    run.pos = 0;
    return kSrtOk;
}

SrtStatus GroupMerge::CheckRecord(const Run& run) const {
    if (sort_->fixed()) return run.pos + sort_->desc.recordLength <= sort_->usable ? kSrtOk : kSrtErrTransfer;
    if (run.pos + kLengthWord + kEndWord > kVarUsable) return kSrtErrTransfer;
    uint16_t n = kv::LoadU16(run.block + run.pos);
    if (n == 0 || run.pos + VarFootprint(n) + kEndWord > kVarUsable) return kSrtErrTransfer;
    return kSrtOk;
}

void GroupMerge::SiftDown(int k) {
    int elem = order_[k];
    for (;;) {
        int child = 2 * k;
        if (child > heap_) break;
        if (child + 1 <= heap_ && sort_->Compare(Current(order_[child]), Current(order_[child + 1])) > 0) ++child;
        if (sort_->Compare(Current(elem), Current(order_[child])) <= 0) break;
        order_[k] = order_[child];
        k = child;
    }
    order_[k] = elem;
}

SrtStatus GroupMerge::Advance() {
    if (heap_ == 0) return kSrtErrHeapEmpty;
    Run& r = runs_[order_[1]];
    if (--r.left == 0) {
        order_[1] = order_[heap_--];
        if (heap_ > 0) SiftDown(1);
        return kSrtOk;
    }
    r.pos = static_cast<uint16_t>(r.pos + sort_->StoredSize(r.block + r.pos));
    bool blockDone = sort_->fixed() ? r.pos + sort_->desc.recordLength > sort_->usable
                                    : r.pos + kLengthWord > kVarUsable || kv::LoadU16(r.block + r.pos) == 0;
    if (blockDone) {
        if (SrtStatus rc = ReadNext(r); rc < 0) return rc;
    }
    if (SrtStatus rc = CheckRecord(r); rc < 0) return rc;
    SiftDown(1);
    return kSrtOk;
}

}  // namespace kvutl::srt

using namespace kvutl::srt;

SrtStatus SrtSort::MergeGroupInto(const Directory& in, RunWriter& out) {
    if (SrtStatus rc = merge.Start(*this, in); rc < 0) return rc;
    for (const uint8_t* rec; (rec = merge.Top()) != nullptr;) {
        if (SrtStatus rc = out.Add(rec); rc < 0) return rc;
        if (SrtStatus rc = merge.Advance(); rc < 0) return rc;
    }
    merge.Clear();
    return out.Finish();
}

namespace {

struct PassResult {
    int groups = 0;
    uint32_t end = 0;  // end of the data the pass wrote
};

// Completes an output group: its directory block, written before each of its
// runs, is read back and written with the final counts and next field.
SrtStatus CompleteGroup(SrtSort& s, uint32_t pos, Directory& out, uint32_t next) {
    Directory back;
    if (SrtStatus rc = s.ReadDirectory(pos, &back, kSrtErrOutGroupCheck); rc < 0) return rc;
    out.next = next;
    return s.WriteDirectory(pos, out);
}

uint32_t GroupEnd(uint32_t pos, const Directory& d) { return pos + kSrtBlockSize + d.blocks * kSrtBlockSize; }

// One merge pass: each input group of the chain at `in` becomes one run of the
// output groups written from `outStart`. With `guarded` no write may reach the
// input group being merged (kOverlap instead).
SrtStatus MergePass(SrtSort& s, uint32_t in, uint32_t outStart, bool guarded, int capacity, PassResult* result) {
    Directory input, out;
    uint32_t outPos = outStart;
    result->groups = 0;
    for (uint32_t p = in;;) {
        if (SrtStatus rc = s.ReadDirectory(p, &input, kSrtErrGroupCheck); rc < 0) return rc;
        if (out.runs >= capacity) {
            uint32_t next = GroupEnd(outPos, out);
            if (SrtStatus rc = CompleteGroup(s, outPos, out, next); rc < 0) return rc;
            ++result->groups;
            outPos = next;
            out = Directory{};
        }
        if (guarded && outPos + kSrtBlockSize > p) return kOverlap;
        if (SrtStatus rc = s.WriteDirectory(outPos, out); rc < 0) return rc;
        uint32_t runStart = GroupEnd(outPos, out);
        RunWriter w;
        w.Begin(s, runStart, guarded ? p : 0);
        if (SrtStatus rc = s.MergeGroupInto(input, w); rc < 0) return rc;
        RunEntry& e = out.run[out.runs++];
        e.records = w.records();
        e.first = runStart;
        e.blocks = w.blocks();
        e.pos = 0;
        out.blocks += w.blocks();
        out.records += w.records();
        if (input.next == 0) break;
        p = input.next;
    }
    if (SrtStatus rc = CompleteGroup(s, outPos, out, 0); rc < 0) return rc;
    ++result->groups;
    result->end = GroupEnd(outPos, out);
    return kSrtOk;
}

}  // namespace

// The file has two regions: the data as collected, from 0, and the space after
// it. Passes alternate between them. Merged variable-length records can pack into
// more blocks than their runs took, so a pass writing into the low region checks
// that it stays below the input it has yet to read, and otherwise runs again into
// the free space at the end of the file.
SrtStatus SrtSort::MergePasses(uint32_t dataEnd, uint32_t* finalPos) {
    int capacity = std::min<int>(kMaxMergeRuns, static_cast<int>(blocks.size()));
    if (capacity < 2) return kSrtErrNoMemory;
    uint32_t in = 0, inEnd = dataEnd;
    for (;;) {
        PassResult r;
        uint32_t out;
        if (in == 0) {
            out = std::max(dataEnd, inEnd);
            if (SrtStatus rc = MergePass(*this, in, out, false, capacity, &r); rc < 0) return rc;
        } else {
            out = 0;
            SrtStatus rc = MergePass(*this, in, out, true, capacity, &r);
            if (rc == kOverlap) {
                out = fileEnd;
                rc = MergePass(*this, in, out, false, capacity, &r);
            }
            if (rc < 0) return rc;
        }
        if (r.groups == 1) {
            *finalPos = out;
            return kSrtOk;
        }
        in = out;
        inEnd = r.end;
    }
}
