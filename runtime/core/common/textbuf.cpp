// The growable text buffer. Its memory comes from KVLIB30's allocator under the
// module's text-buffer tag, through the services of the module record.
#include "kvcommon/textbuf.h"

#include <cstring>
#include <limits>
#include <string>

#include "kvcommon/farstr.h"
#include "kvcommon/module.h"

namespace {

// Keeps a terminated text in one block that grows in steps. Functions that add text first call
// TextBufReserve, then write, and then record length and terminator together; removal works in
// place. When memory cannot be had, the old text stays as it was, and -1 comes back from the
// functions that return a number. Those returning the buffer allow chaining and drop that result.
// A buffer without memory has a null text and counts as empty.
constexpr int32_t kMaxCapacity = std::numeric_limits<int16_t>::max();
constexpr int32_t kGrowthMargin = 4;

// A source text that lives inside the buffer itself would move with a
// reallocation; such a source is copied aside first.
bool Aliases(const TextBuf* buf, const void* p) {
    if (!buf->text || !p) return false;
    auto* c = static_cast<const char*>(p);
    // The range runs to the capacity, not the length, so a pointer to the terminator also counts
    // as inside.
    return c >= buf->text && c < buf->text + buf->capacity;
}

// Writes without checking, so the caller must have memory with room for length plus one byte.
void Terminate(TextBuf* buf, int32_t length) {
    buf->length = static_cast<int16_t>(length);
    buf->text[length] = '\0';
}

// Works on a byte count, so zeros inside the source are copied like other bytes. TextBufAppend,
// TextBufAppendBytes and TextBufInsert at a negative position all end here.
int16_t AppendRaw(TextBuf* buf, const char* s, int32_t n) {
    std::string aside;
    if (Aliases(buf, s)) {
        aside.assign(s, static_cast<size_t>(n));
        s = aside.data();
    }
    if (TextBufReserve(buf, buf->length + n + 2) < 0) return -1;
    // Starts on the old terminator. The source cannot overlap, because text from inside the buffer
    // was copied aside above.
    std::memcpy(buf->text + buf->length, s, static_cast<size_t>(n));
    Terminate(buf, buf->length + n);
    return 0;
}

// Keeps the block for reuse. Without a block there is nowhere to write a terminator and nothing to
// do.
void Empty(TextBuf* buf) {
    if (buf->text) Terminate(buf, 0);
}

}  // namespace

TextBuf::~TextBuf() { TextBufFree(this); }

// Makes the capacity at least size plus the margin, never shrinking below what is in use by a
// smaller request. With size 7 and step 10 the need is 11 and the capacity becomes 20.
int16_t TextBufReserve(TextBuf* buf, int32_t size) {
    if (!buf) return -1;
    uint32_t need = static_cast<uint32_t>(size < 0 ? 0 : size) + kGrowthMargin;
    // Strictly greater: a need equal to the capacity goes on to the allocator, though the rounded
    // size may come out the same.
    if (buf->capacity > 0 && static_cast<uint32_t>(buf->capacity) > need) return 0;
    // A growth step of zero falls back to the default, which also keeps the division below from
    // dividing by zero.
    uint32_t step = buf->growthStep ? buf->growthStep : kTextBufGrowthStep;
    uint32_t capacity = (need + step - 1) / step * step;
    // Lengths and capacities are 16-bit: a text that would outgrow them is a
    // memory failure rather than a wrapped length.
    if (capacity > static_cast<uint32_t>(kMaxCapacity)) return -1;
    // The allocator works on a copy of the pointer, so the buffer changes only after success. On
    // first use the copy is null and the call allocates.
    void* p = buf->text;
    if (kCommonModule.services.reallocMemory(&p, nullptr, static_cast<uint16_t>(capacity), kCommonModule.textBufTag) <
        0) {
        // The allocator keeps the old block on failure, so the buffer keeps its
        // text and capacity as well.
        return -1;
    }
    bool fresh = buf->text == nullptr;
    buf->text = static_cast<char*>(p);
    buf->capacity = static_cast<int16_t>(capacity);
    // A first block has no content yet, so it gets a terminator and reads as empty. A grown block
    // already carries its own.
    if (fresh) Terminate(buf, 0);
    return 0;
}

int16_t TextBufSet(TextBuf* buf, const char* s) {
    if (!buf) return -1;
    if (!s) {
        Empty(buf);
        return 0;
    }
    // Measured before the reservation, because a source inside the buffer may move with it.
    int32_t n = StrLength(s);
    std::string aside;
    if (Aliases(buf, s)) {
        aside.assign(s, static_cast<size_t>(n));
        s = aside.c_str();
    }
    if (TextBufReserve(buf, n + 1) < 0) return -1;
    std::memcpy(buf->text, s, static_cast<size_t>(n));
    Terminate(buf, n);
    return 0;
}

// Takes at most n characters, stopping earlier at a terminator, and returns the new length where
// TextBufSet returns 0.
int16_t TextBufSetN(TextBuf* buf, const char* s, int32_t n) {
    if (!buf) return -1;
    if (!s || n <= 0) {
        Empty(buf);
        return 0;
    }
    int32_t len = 0;
    while (len < n && s[len]) ++len;
    std::string aside;
    if (Aliases(buf, s)) {
        aside.assign(s, static_cast<size_t>(len));
        s = aside.c_str();
    }
    // The reservation follows n, not the length found: "abc" with n = 100 needs 105 and, at step
    // 64, gets 128 bytes.
    if (TextBufReserve(buf, n + 1) < 0) return -1;
    std::memmove(buf->text, s, static_cast<size_t>(len));
    Terminate(buf, len);
    return buf->length;
}

TextBuf* TextBufAssign(TextBuf* buf, const char* s) {
    TextBufSet(buf, s);
    return buf;
}

TextBuf* TextBufAssignBuf(TextBuf* buf, const TextBuf* other) {
    if (buf == other) return buf;
    // A source buffer without memory has a null text, which empties the target.
    TextBufSet(buf, other ? other->text : nullptr);
    return buf;
}

int16_t TextBufAppend(TextBuf* buf, const char* s) {
    if (!buf) return -1;
    if (!s) return 0;
    return AppendRaw(buf, s, StrLength(s));
}

TextBuf* TextBufCat(TextBuf* buf, const char* s) {
    TextBufAppend(buf, s);
    return buf;
}

int16_t TextBufAppendBytes(TextBuf* buf, const void* bytes, int32_t n) {
    if (!buf) return -1;
    if (!bytes || n < 0) return 0;
    return AppendRaw(buf, static_cast<const char*>(bytes), n);
}

TextBuf* TextBufSetNumber(TextBuf* buf, int32_t value) {
    if (!buf) return buf;
    Empty(buf);
    return TextBufAppendNumber(buf, value);
}

TextBuf* TextBufAppendNumber(TextBuf* buf, int32_t value) {
    if (!buf) return buf;
    // Digits are collected from the lowest up and written out in reverse below. The sign is not
    // stored here, so the ten digits of 2147483648 are the longest case.
    char digits[12];
    int32_t n = 0;
    // Widened so that the most negative value has an absolute value too.
    int64_t rest = value < 0 ? -static_cast<int64_t>(value) : value;
    while (rest > 0) {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (n == 0) digits[n++] = '0';
    if (TextBufReserve(buf, buf->length + n + 3) < 0) return buf;
    char* out = buf->text + buf->length;
    int32_t k = 0;
    if (value < 0) out[k++] = '-';
    while (n > 0) out[k++] = digits[--n];
    Terminate(buf, buf->length + k);
    return buf;
}

TextBuf* TextBufAppendHex(TextBuf* buf, uint32_t value) {
    if (!buf) return buf;
    if (TextBufReserve(buf, buf->length + 13) < 0) return buf;
    static const char kHex[] = "0123456789ABCDEF";
    char* out = buf->text + buf->length;
    out[0] = '0';
    out[1] = 'X';
    // The shift runs from 28 down to 0, highest digit first, so 255 becomes 000000FF.
    for (int i = 0; i < 8; ++i) out[2 + i] = kHex[(value >> (28 - 4 * i)) & 0xF];
    Terminate(buf, buf->length + 10);
    return buf;
}

// Returns the new length, 0 when there is nothing to insert, or -1 on failure. A negative position
// appends, and one past the end is pulled back to the end.
int16_t TextBufInsert(TextBuf* buf, int32_t position, const char* s) {
    if (!buf) return -1;
    int32_t n = StrLength(s);
    if (n == 0) return 0;
    if (position < 0) {
        if (AppendRaw(buf, s, n) < 0) return -1;
        return buf->length;
    }
    std::string aside;
    if (Aliases(buf, s)) {
        aside.assign(s, static_cast<size_t>(n));
        s = aside.c_str();
    }
    if (TextBufReserve(buf, buf->length + n + 2) < 0) return -1;
    // A position beyond the end would leave a gap of undefined bytes.
    if (position > buf->length) position = buf->length;
    // The extra byte carries the terminator along. Inserting two characters at 1 into "ab" moves
    // "b" and its zero from 1 to 3; the ranges may overlap, so a plain copy will not do.
    MemMoveFar(buf->text + position + n, buf->text + position, buf->length - position + 1);
    std::memcpy(buf->text + position, s, static_cast<size_t>(n));
    buf->length = static_cast<int16_t>(buf->length + n);
    buf->text[buf->length] = '\0';
    return buf->length;
}

int16_t TextBufInsertChar(TextBuf* buf, int32_t position, char c) {
    const char s[2] = {c, '\0'};
    return TextBufInsert(buf, position, s);
}

// Returns the new length, or 0 when the position lies outside the text and nothing was done.
int16_t TextBufDelete(TextBuf* buf, int32_t position, int32_t count) {
    if (!buf || !buf->text || position < 0 || position >= buf->length) return 0;
    if (count >= 0 && position + count < buf->length) {
        // Moves the rest including its terminator: removing 2 at position 1 from "abcde" moves the
        // three bytes of "de" and its zero.
        MemMoveFar(buf->text + position, buf->text + position + count, buf->length - position - count + 1);
        buf->length = static_cast<int16_t>(buf->length - count);
    } else {
        Terminate(buf, position);
    }
    return buf->length;
}

int16_t TextBufFind(const TextBuf* buf, const char* s, int32_t start, bool ignoreCase) {
    int32_t n = StrLength(s);
    if (!buf || !buf->text || n == 0 || start < 0 || start >= buf->length) return kTextNotFound;
    for (int32_t pos = start; buf->length - pos >= n; ++pos) {
        // The searched text goes first because the prefix comparison ends with its first argument.
        int32_t diff = ignoreCase ? StrPrefixCompareNoCase(s, buf->text + pos) : StrPrefixCompare(s, buf->text + pos);
        if (diff == 0) return static_cast<int16_t>(pos);
    }
    return kTextNotFound;
}

int16_t TextBufFindChar(const TextBuf* buf, char c, int32_t start, bool ignoreCase) {
    const char s[2] = {c, '\0'};
    return TextBufFind(buf, s, start, ignoreCase);
}

// Can be called again without harm, since the pointer is cleared. The growth step is left as it
// was set.
int16_t TextBufFree(TextBuf* buf) {
    if (!buf) return 0;
    if (buf->text) {
        void* p = buf->text;
        kCommonModule.services.freeMemory(&p, kCommonModule.textBufTag);
    }
    buf->text = nullptr;
    buf->length = 0;
    buf->capacity = 0;
    return 0;
}
