// Ordering of the record pointers held in memory. Input that arrives in order,
// forwards or backwards, goes into a sorted list with one or two compares per
// record and never touches the heap; everything else is heap-sorted.
#include "sort_internal.h"

namespace kvutl::srt {

void MemoryOrder::Start(SrtSort& sort, const uint8_t** ptr, int count) {
    sort_ = &sort;
    ptr_ = ptr;
    chosen_ = kNone;
    heap_ = 0;
    first_ = 1, last_ = 0;
    if (count <= 0) return;
    // The list grows in both directions around entry count + 1; the slot just
    // below its first entry is always free, because each record taken into the
    // list gives up its heap place to the heap's last element.
    ptr_[count + 1] = ptr_[count];
    first_ = last_ = count + 1;
    heap_ = count - 1;
    for (int i = count - 1; i >= 1; --i) {
        const uint8_t* rec = ptr_[i];
        if (sort.Compare(rec, ptr_[first_]) <= 0) {
            ptr_[--first_] = rec;
        } else if (last_ + 1 < kMaxHeldRecords && sort.Compare(rec, ptr_[last_]) >= 0) {
            ptr_[++last_] = rec;
        } else {
            continue;
        }
        ptr_[i] = ptr_[heap_];
        --heap_;
    }
    for (int k = heap_ / 2; k >= 1; --k) SiftDown(k);
}

void MemoryOrder::SiftDown(int k) {
    const uint8_t* elem = ptr_[k];
    for (;;) {
        int child = 2 * k;
        if (child > heap_) break;
        if (child + 1 <= heap_ && sort_->Compare(ptr_[child], ptr_[child + 1]) > 0) ++child;
        if (sort_->Compare(elem, ptr_[child]) <= 0) break;
        ptr_[k] = ptr_[child];
        k = child;
    }
    ptr_[k] = elem;
}

const uint8_t* MemoryOrder::Peek() {
    if (chosen_ == kNone) {
        bool list = first_ <= last_;
        if (heap_ > 0 && list)
            chosen_ = sort_->Compare(ptr_[1], ptr_[first_]) <= 0 ? kHeap : kList;
        else if (heap_ > 0)
            chosen_ = kHeap;
        else if (list)
            chosen_ = kList;
        else
            return nullptr;
    }
    return chosen_ == kHeap ? ptr_[1] : ptr_[first_];
}

void MemoryOrder::Pop() {
    if (chosen_ == kNone && !Peek()) return;
    if (chosen_ == kHeap) {
        ptr_[1] = ptr_[heap_];
        if (--heap_ > 0) SiftDown(1);
    } else {
        ++first_;
    }
    chosen_ = kNone;
}

}  // namespace kvutl::srt
