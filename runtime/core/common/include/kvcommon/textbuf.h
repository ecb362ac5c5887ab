// TextBuf, the growable text buffer of the common object framework. Its memory
// is a guarded block of KVLIB30's allocator under the module's text-buffer tag,
// so a leaked buffer shows in the allocator's counts.
#pragma once

#include <cstdint>

inline constexpr uint16_t kTextBufGrowthStep = 64;
inline constexpr int16_t kTextNotFound = -300;

struct TextBuf {
    char* text = nullptr;  // NUL-terminated once anything was stored
    int16_t length = 0;    // characters before the terminator
    int16_t capacity = 0;  // bytes allocated; length < capacity while text is set
    uint16_t growthStep = kTextBufGrowthStep;

    TextBuf() = default;
    TextBuf(const TextBuf&) = delete;
    TextBuf& operator=(const TextBuf&) = delete;
    // An owner that forgets TextBufFree does not leak.
    ~TextBuf();

    // The text, "" while nothing is allocated.
    const char* c_str() const { return text ? text : ""; }
};

// Status forms: 0, or -1 when no memory could be had.
int16_t TextBufReserve(TextBuf* buf, int32_t size);
int16_t TextBufSet(TextBuf* buf, const char* s);
int16_t TextBufSetN(TextBuf* buf, const char* s, int32_t n);  // new length or -1
int16_t TextBufAppend(TextBuf* buf, const char* s);
int16_t TextBufAppendBytes(TextBuf* buf, const void* bytes, int32_t n);
int16_t TextBufInsert(TextBuf* buf, int32_t position, const char* s);  // new length or -1
int16_t TextBufInsertChar(TextBuf* buf, int32_t position, char c);
int16_t TextBufDelete(TextBuf* buf, int32_t position, int32_t count);  // new length
int16_t TextBufFind(const TextBuf* buf, const char* s, int32_t start, bool ignoreCase);
int16_t TextBufFindChar(const TextBuf* buf, char c, int32_t start, bool ignoreCase);
int16_t TextBufFree(TextBuf* buf);

// Chaining forms: return the buffer and ignore a memory failure.
TextBuf* TextBufAssign(TextBuf* buf, const char* s);
TextBuf* TextBufAssignBuf(TextBuf* buf, const TextBuf* other);
TextBuf* TextBufCat(TextBuf* buf, const char* s);
TextBuf* TextBufSetNumber(TextBuf* buf, int32_t value);
TextBuf* TextBufAppendNumber(TextBuf* buf, int32_t value);
TextBuf* TextBufAppendHex(TextBuf* buf, uint32_t value);
