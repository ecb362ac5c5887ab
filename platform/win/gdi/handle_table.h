// Issues 16-bit handles for the window and GDI tables: the low 12 bits name a
// slot, the high 4 bits count the slot's uses, so that a freed handle does not
// come back at once and a stale one is refused.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace win::detail {

template <class T>
class HandleTable {
public:
    static constexpr uint16_t kSlotBits = 12;
    static constexpr uint16_t kSlotMask = (1u << kSlotBits) - 1;
    // Slots 0xFFE and 0xFFF stay unused so that no handle equals the HWND_*
    // values 0xFFFE and 0xFFFF.
    static constexpr uint16_t kSlots = kSlotMask - 1;

    HandleTable() : objects_(kSlots), generation_(kSlots, 0) {}

    // 0 when the table is full.
    uint16_t Add(std::unique_ptr<T> obj) {
        uint16_t slot = 0;
        if (next_ < kSlots) {
            slot = next_++;
        } else if (!free_.empty()) {
            slot = free_.front();
            free_.pop_front();
        } else {
            return 0;
        }
        uint8_t& gen = generation_[slot];
        gen = static_cast<uint8_t>(gen % 15 + 1);  // 1..15, never 0
        objects_[slot] = std::move(obj);
        ++count_;
        return static_cast<uint16_t>(gen << kSlotBits | slot);
    }

    T* Get(uint16_t handle) const {
        uint16_t slot = handle & kSlotMask;
        if (slot == 0 || slot >= kSlots) return nullptr;
        if (generation_[slot] != (handle >> kSlotBits)) return nullptr;
        return objects_[slot].get();
    }

    std::unique_ptr<T> Remove(uint16_t handle) {
        if (!Get(handle)) return nullptr;
        uint16_t slot = handle & kSlotMask;
        auto obj = std::move(objects_[slot]);
        free_.push_back(slot);
        --count_;
        return obj;
    }

    template <class F>
    void ForEach(F&& f) const {
        for (uint16_t slot = 1; slot < next_; ++slot)
            if (objects_[slot]) f(static_cast<uint16_t>(generation_[slot] << kSlotBits | slot), objects_[slot].get());
    }

    int Count() const { return count_; }

private:
    std::vector<std::unique_ptr<T>> objects_;
    std::vector<uint8_t> generation_;
    std::deque<uint16_t> free_;
    uint16_t next_ = 1;
    int count_ = 0;
};

}  // namespace win::detail
