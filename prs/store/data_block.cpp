// The value directory of an object's data block, read and written as bytes.
#include "data_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data_types.h"
#include "dictionary.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"

namespace {

// Keeps an object's property values in one run of bytes that is edited in place. Reads go through
// FindEntry and LocateValue, which falls back to the definition's default; changes go through
// AddValue, RemoveValue and ReplaceValue. InsertData and DeleteData move bytes without touching
// the directory, so their callers must correct count_ and the offsets afterwards. A change can
// move or reallocate the bytes, so a pointer into the block obtained from LocateValue must not be
// kept across one.
constexpr int32_t kEntryId = 0;
constexpr int32_t kEntryFlags = 1;
constexpr int32_t kEntryWord = 2;
constexpr int32_t kInlineBytes = 2;

}  // namespace

int32_t PrsStoredSize(const void* value, const PrsPropertyDef* def) { return PrsDataTypeSize(value, def->type); }

bool PrsIsDefaultValue(const void* value, const PrsPropertyDef* def) {
    const void* dflt = PrsDefaultValue(def);
    // With a null on either side, the two are equal only when both are null.
    if (!value || !dflt) return value == dflt;
    if (def->type == kPrsTypeBoolean) {
        // Raw Booleans are 0 or 1 and the text reader gives 32767: any nonzero
        // value is true.
        int16_t a, b;
        // Copied out rather than dereferenced, because a value inside a block may start at an odd
        // address.
        std::memcpy(&a, value, sizeof a);
        std::memcpy(&b, dflt, sizeof b);
        return (a != 0) == (b != 0);
    }
    // For strings the sizes include the terminator, so a prefix is not taken as equal: "ab"
    // against "abc" compares 3 bytes and differs at the third.
    int32_t n = std::min(PrsStoredSize(value, def), PrsStoredSize(dflt, def));
    return n > 0 && std::memcmp(value, dflt, static_cast<size_t>(n)) == 0;
}

PrsDataBlock::~PrsDataBlock() { Clear(); }

void PrsDataBlock::Clear() {
    if (data_) {
        void* p = data_;
        KVFREEMEMORY(&p, kPrsDataMemoryTag);
    }
    data_ = nullptr;
    length_ = 0;
    count_ = 0;
}

// A refused length or count leaves the old contents alone, but a failed allocation leaves the
// block empty. The old memory is freed before the copy, so `bytes` must not point into this block.
int16_t PrsDataBlock::Assign(const uint8_t* bytes, int32_t length, int16_t count) {
    if (length < 0 || length > kPrsMaxDataLength || count < 0 || count * kPrsEntrySize > length)
        return kPrsErrRecordLength;
    Clear();
    if (length > 0) {
        void* p = nullptr;
        if (KVALLOCMEMORY(&p, bytes, static_cast<uint16_t>(length), kPrsDataMemoryTag) < 0) return kPrsErrDataAlloc;
        data_ = static_cast<uint8_t*>(p);
    }
    length_ = length;
    count_ = count;
    return 0;
}

// Put together from single bytes, so neither alignment nor the machine's byte order matters: 0x34
// 0x12 reads as 0x1234.
uint16_t PrsDataBlock::Word(int32_t at) const { return static_cast<uint16_t>(data_[at] | (data_[at + 1] << 8)); }

void PrsDataBlock::SetWord(int32_t at, uint16_t value) {
    data_[at] = static_cast<uint8_t>(value & 0xFF);
    data_[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Both failures are negative, so callers that treat a missing entry as normal must test for
// kPrsEndOfData separately from the range error.
int16_t PrsDataBlock::FindEntry(int32_t id) const {
    if (id < 0 || id > kPrsMaxPropertyId) return kPrsErrPropertyRange;
    for (int16_t i = 0; i < count_; ++i)
        if (data_[i * kPrsEntrySize + kEntryId] == id) return i;
    return kPrsEndOfData;
}

const void* PrsDataBlock::LocateValue(int32_t id, const PrsPropertyDef* def, uint8_t* inlineBuffer) const {
    int16_t index = FindEntry(id);
    if (index < 0) return PrsDefaultValue(def);
    const uint8_t* entry = data_ + index * kPrsEntrySize;
    if (entry[kEntryFlags] & kPrsEntryInline) {
        // The zeros restore the bytes that were dropped when the value was stored inline, so a
        // four-byte 5 kept as the word 5 reads back whole.
        std::memset(inlineBuffer, 0, kPrsInlineLimit);
        std::memcpy(inlineBuffer, entry + kEntryWord, kInlineBytes);
        return inlineBuffer;
    }
    int32_t offset = Word(index * kPrsEntrySize + kEntryWord);
    // An offset must lie past the directory and before the end of the block.
    if (offset < count_ * kPrsEntrySize || offset >= length_) return nullptr;
    const uint8_t* value = data_ + offset;
    int32_t room = length_ - offset;
    // A value read from a file must end inside the block.
    switch (PrsTypeGroup(def->type)) {
    case 6:
        // The terminator has to be found within the remaining bytes before anything measures the
        // string.
        if (!std::memchr(value, 0, static_cast<size_t>(room))) return nullptr;
        break;
    case 7: {
        // The length field takes four bytes and counts itself, so it must fit before it is read,
        // and a size below 4 is refused.
        if (room < 4) return nullptr;
        int32_t size = PrsStoredSize(value, def);
        if (size < 4 || size > room) return nullptr;
        break;
    }
    default:
        if (PrsStoredSize(value, def) > room) return nullptr;
        break;
    }
    return value;
}

// Opens a gap at `position` and fills it with `bytes`, or with zeros when that is null. `bytes`
// must lie outside the block, since the reallocation may move it.
int16_t PrsDataBlock::InsertData(int32_t position, const void* bytes, int32_t count) {
    if (position < 0 || position > length_ || count < 0) return kPrsErrRecordLength;
    if (!Fits(count)) return kPrsErrDataGrow;
    if (count == 0) return 0;
    void* p = data_;
    if (KVREALLOCMEMORY(&p, nullptr, static_cast<uint16_t>(length_ + count), kPrsDataMemoryTag) < 0)
        return kPrsErrDataGrow;
    data_ = static_cast<uint8_t*>(p);
    std::memmove(data_ + position + count, data_ + position, static_cast<size_t>(length_ - position));
    if (bytes)
        std::memcpy(data_ + position, bytes, static_cast<size_t>(count));
    else
        std::memset(data_ + position, 0, static_cast<size_t>(count));
    length_ += count;
    return 0;
}

void PrsDataBlock::DeleteData(int32_t position, int32_t count) {
    if (position < 0 || count <= 0 || position + count > length_) return;
    std::memmove(data_ + position, data_ + position + count, static_cast<size_t>(length_ - position - count));
    length_ -= count;
}

// Position 0 shifts every stored offset, as when the directory changes size. Any other position
// shifts only the values behind it; inline entries hold no offset and are skipped.
void PrsDataBlock::ShiftOffsets(int32_t position, int32_t delta) {
    for (int16_t i = 0; i < count_; ++i) {
        int32_t at = i * kPrsEntrySize;
        if (data_[at + kEntryFlags] & kPrsEntryInline) continue;
        int32_t offset = Word(at + kEntryWord);
        if (position == 0 || offset > position) SetWord(at + kEntryWord, static_cast<uint16_t>(offset + delta));
    }
}

// Returns the index of the new entry, placed before the first larger id to keep the directory
// sorted. The caller makes sure that the id is not there yet.
int16_t PrsDataBlock::InsertEntry(int32_t id, uint8_t flags, uint16_t word) {
    int16_t at = 0;
    while (at < count_ && data_[at * kPrsEntrySize + kEntryId] < id) ++at;
    uint8_t entry[kPrsEntrySize] = {static_cast<uint8_t>(id), flags, static_cast<uint8_t>(word & 0xFF),
                                    static_cast<uint8_t>(word >> 8)};
    if (int16_t rc = InsertData(at * kPrsEntrySize, entry, kPrsEntrySize); rc < 0) return rc;
    ++count_;
    // Every value moved back by the new entry; the new entry is not a value yet.
    for (int16_t i = 0; i < count_; ++i) {
        if (i == at) continue;
        int32_t e = i * kPrsEntrySize;
        if (!(data_[e + kEntryFlags] & kPrsEntryInline))
            SetWord(e + kEntryWord, static_cast<uint16_t>(Word(e + kEntryWord) + kPrsEntrySize));
    }
    return at;
}

int16_t PrsDataBlock::AddValue(int32_t id, const PrsPropertyDef* def, const void* value) {
    int16_t found = FindEntry(id);
    if (found >= 0) return kPrsErrValuePresent;
    if (found != kPrsEndOfData) return found;
    if (!value || PrsIsDefaultValue(value, def)) return 0;
    int32_t size = PrsStoredSize(value, def);
    if (size <= 0) return 0;
    auto* bytes = static_cast<const uint8_t*>(value);
    // A Long of 5 has the bytes 5, 0, 0, 0 and goes inline; 70000 has 0x70, 0x11, 0x01, 0x00, and
    // its third byte sends it to the value area.
    bool inlined = size < kPrsInlineLimit &&
                   std::all_of(bytes + std::min(size, kInlineBytes), bytes + size, [](uint8_t b) { return b == 0; });
    // Entry and value are checked together, so a block without room for both is refused before it
    // changes.
    if (!Fits(kPrsEntrySize + (inlined ? 0 : size))) return kPrsErrDataGrow;
    if (inlined) {
        uint16_t word = static_cast<uint16_t>(bytes[0] | (size > 1 ? bytes[1] << 8 : 0));
        int16_t at = InsertEntry(id, kPrsEntryInline, word);
        return at < 0 ? at : 0;
    }
    // The entry goes in first with a placeholder word, because it pushes the value area back by 4.
    // In an empty block a Long of 70000 then gets offset 4, and the length ends at 8.
    int16_t at = InsertEntry(id, 0, 0);
    if (at < 0) return at;
    int32_t offset = length_;
    if (int16_t rc = InsertData(offset, bytes, size); rc < 0) {
        // Without its value the new entry must go again, and the other offsets return to where
        // they were before it.
        DeleteData(at * kPrsEntrySize, kPrsEntrySize);
        --count_;
        ShiftOffsets(0, -kPrsEntrySize);
        return rc;
    }
    SetWord(at * kPrsEntrySize + kEntryWord, static_cast<uint16_t>(offset));
    return 0;
}

// The value goes first, while its entry can still locate it. With values of 10 and 6 bytes at
// offsets 8 and 18, removing the first moves the second to 8, and dropping the entry moves it to
// 4; the length falls from 24 to 10.
int16_t PrsDataBlock::RemoveValue(int32_t id, const PrsPropertyDef* def) {
    int16_t index = FindEntry(id);
    if (index == kPrsEndOfData) return 0;
    if (index < 0) return index;
    int32_t at = index * kPrsEntrySize;
    if (!(data_[at + kEntryFlags] & kPrsEntryInline)) {
        uint8_t scratch[kPrsInlineLimit];
        const void* value = LocateValue(id, def, scratch);
        int32_t offset = Word(at + kEntryWord);
        int32_t size = value ? PrsStoredSize(value, def) : 0;
        if (size > 0) {
            DeleteData(offset, size);
            ShiftOffsets(offset, -size);
        }
    }
    DeleteData(at, kPrsEntrySize);
    --count_;
    ShiftOffsets(0, -kPrsEntrySize);
    return 0;
}

int16_t PrsDataBlock::ReplaceValue(int32_t id, const PrsPropertyDef* def, const void* value) {
    // The value may lie in this block; it moves once the old one is removed.
    int32_t size = value ? PrsStoredSize(value, def) : 0;
    std::vector<uint8_t> copy;
    if (size > 0) copy.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    std::vector<uint8_t> before(data_, data_ + length_);
    int16_t countBefore = count_;
    if (int16_t rc = RemoveValue(id, def); rc < 0) return rc;
    // Null or a default value makes AddValue store nothing, so the replacement ends as a plain
    // removal.
    int16_t rc = AddValue(id, def, size > 0 ? copy.data() : value);
    if (rc < 0) {
        std::memcpy(data_, before.data(), before.size());
        length_ = static_cast<int32_t>(before.size());
        count_ = countBefore;
    }
    return rc;
}
