// Built-in functions over texts: character codes, joining, lengths, parts,
// case, trimming, repetition, replacement, and the text form of a value.
// Each result text is new memory of the evaluation's pool; its length word
// is the one each function has always reported.
#include <cstdio>
#include <cstring>

#include "evl_builtin.h"
#include "kv/ascii.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"

using namespace evlbi;

namespace {

// Length word of an integer written by Str.
constexpr size_t kStrLongLengthWord = 15;
// Str of a decimal: its fixed-width text is reported as precision + scale + 5.
constexpr int16_t kStrDecimalExtra = 5;

bool IsBlank(char c) { return c == ' '; }
// Without the unsigned cast, a byte of 128 or more would be negative where char is signed, and
// trimming would take it for a control character.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) < 33; }
// Marks where a word starts for WordCap; trimming uses the two tests above instead.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A new text holding `n` characters from `from`, with the given length word.
int16_t SetCopy(EvlResult* result, const char* from, size_t n, size_t lengthWord) {
    char* text = nullptr;
    // The block covers the larger of the two sizes, because the length word may exceed what is
    // copied: Char copies 1 character under a length word of 2, and Str copies the digits of an
    // integer under 15.
    if (int16_t rc = NewText(n > lengthWord ? n : lengthWord, &text); rc != 0) return rc;
    std::memcpy(text, from, n);
    return SetText(result, text, lengthWord);
}

// n of Left and Right: a present integer, else 0; 0, negative or beyond the
// length mean the whole text.
size_t CountOf(const EvlResult& count, size_t length) {
    int32_t n = IsPresentLong(count) ? count.value.lng : 0;
    // The count returned never exceeds the length, which lets EvlRight subtract it from the length
    // without wrapping. For a text of 6 characters, 2 gives 2, while 0 and 9 both give 6.
    if (n <= 0 || static_cast<size_t>(n) > length) return length;
    return static_cast<size_t>(n);
}

// A single text argument, the common rule of the one-text functions: NULL
// and other types give a NULL text.
bool OneText(EvlNode* call, const EvlResult** text) {
    *text = &Arg(call, 0);
    // Callers check the argument count first, since argument 0 is read without a test. The pointer
    // is set even when the answer is false.
    return IsPresentText(**text);
}

// The map receives the whole source text and an index, not a single character, so that WordCap can
// look at the character before. The length word is one more than the characters: 3 characters
// report 4.
template <typename Map>
int16_t MapText(EvlNode* call, EvlResult* result, Map map) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult* v = nullptr;
    if (!OneText(call, &v)) return SetNull(result, kEvlChar);
    size_t n = TextLength(*v);
    char* text = nullptr;
    if (int16_t rc = NewText(n + 1, &text); rc != 0) return rc;
    const char* from = TextOf(*v);
    for (size_t i = 0; i < n; ++i) text[i] = map(from, i);
    return SetText(result, text, n + 1);
}

// Trimming keeps [first, last) of the text; the length word is what remains.
int16_t TrimText(EvlNode* call, EvlResult* result, bool leading, bool trailing) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult* v = nullptr;
    if (!OneText(call, &v)) return SetNull(result, kEvlChar);
    const char* from = TextOf(*v);
    size_t first = 0, last = TextLength(*v);
    // The two ends follow different rules: only spaces are dropped in front, but every character
    // below 33 is dropped behind. A text of tab, space, "a", space, newline trimmed at both ends
    // therefore keeps its leading tab and space and loses only what follows the "a".
    if (leading)
        while (first < last && IsBlank(from[first])) ++first;
    if (trailing)
        while (last > first && IsControlOrBlank(from[last - 1])) --last;
    // A text of nothing but spaces leaves first equal to last, which gives an empty text with
    // length word 0, not NULL.
    return SetCopy(result, from + first, last - first, last - first);
}

}  // namespace

// Serves both EvlLeft and the text case of EvlInterval, so a change here alters both functions.
int16_t evlbi::LeftOf(const EvlResult& text, const EvlResult& count, EvlResult* result) {
    if (!IsPresentText(text)) return SetNull(result, kEvlChar);
    size_t n = CountOf(count, TextLength(text));
    return SetCopy(result, TextOf(text), n, n);
}

int16_t EvlAsc(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (!IsPresentText(v)) return SetNull(result, kEvlLong, kSmallInt, kSmallInt);
    // Codes from 128 up come as their unsigned byte values.
    int32_t code = TextLength(v) == 0 ? 0 : static_cast<unsigned char>(TextOf(v)[0]);
    return SetLong(result, code);
}

int16_t EvlChar(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    // The range is tested before the narrowing cast, which would otherwise turn 321 into 65 and
    // return "A". A code outside 0 to 255 gives NULL, not an error.
    if (!IsPresentLong(v) || v.value.lng < 0 || v.value.lng > 255) return SetNull(result, kEvlChar);
    char c = static_cast<char>(static_cast<unsigned char>(v.value.lng));
    return SetCopy(result, &c, 1, 2);
}

// Works in two passes, one to add up the lengths and one to copy. Both must skip the same
// arguments, or the copies would not match the memory asked for. NULL and non-text arguments are
// left out: "ab", NULL, "c" gives "abc" with length word 4.
int16_t EvlConcat(EvlNode*, EvlNode* call, EvlResult* result) {
    int16_t count = ArgCount(call);
    if (count < 2) return kEvlErrMissing;
    size_t total = 0;
    bool any = false;
    for (int16_t i = 0; i < count; ++i) {
        if (!IsPresentText(Arg(call, i))) continue;
        total += TextLength(Arg(call, i));
        any = true;
    }
    // The flag decides, not the total: present texts that are all empty give an empty text, and
    // NULL comes only when no argument is a text.
    if (!any) return SetNull(result, kEvlChar);
    char* text = nullptr;
    if (int16_t rc = NewText(total + 1, &text); rc != 0) return rc;
    size_t at = 0;
    for (int16_t i = 0; i < count; ++i) {
        const EvlResult& v = Arg(call, i);
        if (!IsPresentText(v)) continue;
        size_t n = TextLength(v);
        std::memcpy(text + at, TextOf(v), n);
        at += n;
    }
    return SetText(result, text, total + 1);
}

// Counting from 0, even positions hold pieces and odd positions hold separators. A separator is
// only remembered when met and is written once a later piece that is not empty follows, so none
// can lead or end the text. For "a", "-", "", "+", "b" the "+" replaces the unused "-" and the
// result is "a+b".
int16_t EvlConcatWithSep(EvlNode*, EvlNode* call, EvlResult* result) {
    int16_t count = ArgCount(call);
    if (count < 1) return kEvlErrMissing;
    size_t total = 0;
    bool any = false;
    for (int16_t i = 0; i < count; ++i) {
        if (!IsPresentText(Arg(call, i))) continue;
        total += TextLength(Arg(call, i));
        any = true;
    }
    if (!any) return SetNull(result, kEvlChar);
    // Every separator written is a remembered one (or the blank of an empty
    // one) and there is at most one per separator position, so the length
    // word covers the text.
    size_t lengthWord = total + 1 + (count > 1 ? static_cast<size_t>(count / 2) : 0);
    char* text = nullptr;
    // The size is an upper bound fixed before it is known which separators get written. The five
    // arguments "a", "-", "", "+", "b" have 4 characters in all, so the word is 4 + 1 + 2 = 7 for
    // a text of 3.
    if (int16_t rc = NewText(lengthWord, &text); rc != 0) return rc;
    size_t at = 0;
    const char* separator = nullptr;
    size_t separatorLength = 0;
    for (int16_t i = 0; i < count; ++i) {
        const EvlResult& v = Arg(call, i);
        if (!IsPresentText(v)) continue;  // skipped positions still count
        size_t n = TextLength(v);
        if (i % 2 == 1) {
            // An empty separator stands for one blank; the count / 2 in the length word pays for
            // these blanks, which the total does not include.
            separator = n == 0 ? " " : TextOf(v);
            separatorLength = n == 0 ? 1 : n;
            continue;
        }
        // An empty piece leaves the remembered separator waiting for the next piece.
        if (n == 0) continue;
        // Nothing has been written while the position is 0, so a separator met before the first
        // piece is dropped.
        if (separator && at > 0) {
            std::memcpy(text + at, separator, separatorLength);
            at += separatorLength;
        }
        // Forgetting the separator keeps it from being written twice, which the length word relies
        // on. It also means that pieces around a NULL separator join directly: "a", NULL, "b"
        // gives "ab".
        separator = nullptr;
        std::memcpy(text + at, TextOf(v), n);
        at += n;
    }
    return SetText(result, text, lengthWord);
}

int16_t EvlLen(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (!IsPresentText(v)) return SetNull(result, kEvlLong, kSmallInt, kSmallInt);
    // Counts the characters themselves, not the length word, which many of these functions report
    // one higher.
    return SetLong(result, static_cast<int32_t>(TextLength(v)));
}

int16_t EvlLeft(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 2) return kEvlErrMissing;
    return LeftOf(Arg(call, 0), Arg(call, 1), result);
}

int16_t EvlRight(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 2) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (!IsPresentText(v)) return SetNull(result, kEvlChar);
    size_t length = TextLength(v);
    size_t n = CountOf(Arg(call, 1), length);
    // For "abcdef" and 2 the copy starts at 6 - 2 = 4 and gives "ef"; a count of 0 became 6 in
    // CountOf, so the copy starts at 0 and takes the whole text.
    return SetCopy(result, TextOf(v) + (length - n), n, n);
}

int16_t EvlMid(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 3) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (!IsPresentText(v)) return SetNull(result, kEvlChar);
    size_t length = TextLength(v);
    const EvlResult& startArg = Arg(call, 1);
    const EvlResult& countArg = Arg(call, 2);
    // Positions count from 1; a start of 0 reads as 1.
    int64_t start = (IsPresentLong(startArg) && startArg.value.lng >= 0) ? startArg.value.lng : 1;
    if (start < 1) start = 1;
    // A start past the end gives an empty text, not NULL. The test also guarantees that the offset
    // below lies inside the text, so the subtraction for the rest cannot wrap.
    if (static_cast<uint64_t>(start) > length) return SetCopy(result, "", 0, 0);
    size_t from = static_cast<size_t>(start - 1);
    size_t rest = length - from;
    // Without a present integer the count is the whole length, which the next line cuts to what is
    // left.
    int64_t wanted = IsPresentLong(countArg) ? countArg.value.lng : static_cast<int64_t>(length);
    // The count is compared with the rest instead of being added to the offset. For "abcdef", 3,
    // 10 the offset is 2, the rest is 4 and the result is "cdef".
    size_t n = wanted <= 0 ? 0 : (static_cast<uint64_t>(wanted) > rest ? rest : static_cast<size_t>(wanted));
    return SetCopy(result, TextOf(v) + from, n, n);
}

int16_t EvlLowerCase(EvlNode*, EvlNode* call, EvlResult* result) {
    return MapText(call, result, [](const char* s, size_t i) { return kv::ToLowerAscii(s[i]); });
}

int16_t EvlUpperCase(EvlNode*, EvlNode* call, EvlResult* result) {
    return MapText(call, result, [](const char* s, size_t i) { return kv::ToUpperAscii(s[i]); });
}

// A letter becomes a capital only at the start or right after white space, and any other letter
// becomes small. Punctuation does not start a word: "well-KNOWN fact" gives "Well-known Fact".
int16_t EvlWordCap(EvlNode*, EvlNode* call, EvlResult* result) {
    return MapText(call, result, [](const char* s, size_t i) {
        if (!IsLetter(s[i])) return s[i];
        return (i == 0 || IsWhite(s[i - 1])) ? kv::ToUpperAscii(s[i]) : kv::ToLowerAscii(s[i]);
    });
}

int16_t EvlLTrim(EvlNode*, EvlNode* call, EvlResult* result) { return TrimText(call, result, true, false); }
int16_t EvlRTrim(EvlNode*, EvlNode* call, EvlResult* result) { return TrimText(call, result, false, true); }
int16_t EvlTrim(EvlNode*, EvlNode* call, EvlResult* result) { return TrimText(call, result, true, true); }

int16_t EvlRepeat(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 2) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    const EvlResult& times = Arg(call, 1);
    if (!IsPresentText(v) || !IsPresentLong(times)) return SetNull(result, kEvlChar);
    // A count below 1 is taken as 1, so the text comes back once and not as an empty text.
    size_t n = times.value.lng < 1 ? 1 : static_cast<size_t>(times.value.lng);
    size_t length = TextLength(v);
    // Dividing the limit avoids forming n * length before it is known to be small, and the test
    // for a length above 0 guards that division.
    if (length > 0 && n > kMaxTextResult / length) {
        char* tooLong = nullptr;
        return NewText(kMaxTextResult + 1, &tooLong);  // refused with its trace line
    }
    char* text = nullptr;
    if (int16_t rc = NewText(n * length + 1, &text); rc != 0) return rc;
    // An empty text skips the limit above, so its count may be huge; testing the length in the
    // loop condition ends the loop at once.
    for (size_t i = 0; length > 0 && i < n; ++i) std::memcpy(text + i * length, TextOf(v), length);
    return SetText(result, text, n * length + 1);
}

int16_t EvlSpace(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (!IsPresentLong(v)) return SetNull(result, kEvlChar);
    // As in Repeat, a count below 1 means 1, so Space(0) is a single blank. A count that is too
    // large is refused by NewText.
    size_t n = v.value.lng < 1 ? 1 : static_cast<size_t>(v.value.lng);
    char* text = nullptr;
    if (int16_t rc = NewText(n + 1, &text); rc != 0) return rc;
    std::memset(text, ' ', n);
    return SetText(result, text, n + 1);
}

// Cuts a range out of the text and puts the fourth argument in its place. For "abcdef", 2, 3, "XY"
// the head is 1, the tail is 4 and the new length is 1 + 2 + 2 = 5, giving "aXYef".
int16_t EvlReplace(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 4) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    const EvlResult& with = Arg(call, 3);
    if (!IsPresentText(v) || !IsPresentText(with)) return SetNull(result, kEvlChar);
    const EvlResult& startArg = Arg(call, 1);
    const EvlResult& countArg = Arg(call, 2);
    // A start or count that is not a present integer does not make the result NULL: the start
    // becomes 1 and the count 0, which puts the new text in front and removes nothing.
    int64_t start = IsPresentLong(startArg) ? startArg.value.lng : 1;
    int64_t count = IsPresentLong(countArg) ? countArg.value.lng : 0;
    if (start < 1) start = 1;
    if (count < 0) count = 0;
    // A range that reaches beyond the text is cut at the text's end.
    size_t length = TextLength(v), added = TextLength(with);
    // A start beyond the end makes the head the whole text, so the new text is appended.
    size_t head = static_cast<uint64_t>(start - 1) > length ? length : static_cast<size_t>(start - 1);
    // Keeps head <= tail <= length, on which the sizes of the three copies below depend. Comparing
    // the count with what is left avoids adding a huge count to the head.
    size_t tail = static_cast<uint64_t>(count) > length - head ? length : head + static_cast<size_t>(count);
    size_t n = head + added + (length - tail);
    char* text = nullptr;
    if (int16_t rc = NewText(n + 1, &text); rc != 0) return rc;
    std::memcpy(text, TextOf(v), head);
    std::memcpy(text + head, TextOf(with), added);
    std::memcpy(text + head + added, TextOf(v) + tail, length - tail);
    return SetText(result, text, n + 1);
}

int16_t EvlStr(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 1) return kEvlErrMissing;
    const EvlResult& v = Arg(call, 0);
    if (IsNull(v)) return SetNull(result, kEvlChar);
    switch (v.type) {
    case kEvlChar: {
        size_t n = TextLength(v);
        return SetCopy(result, TextOf(v), n, n);
    }
    case kEvlLong: {
        char digits[16];
        // The longest value, -2147483648, takes 11 characters and a terminator, so the buffer of
        // 16 always holds it and n is the full length.
        int n = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(v.value.lng));
        return SetCopy(result, digits, static_cast<size_t>(n), kStrLongLengthWord);
    }
    case kEvlDecimal:
    case kEvlNumeric: {
        // The shape is checked before it is used as a size, since a negative sum would become a
        // huge size_t. With precision 5 and scale 2 the length word is 5 + 2 + 5 = 12, whatever
        // the digits are.
        if (v.precision < 0 || v.precision > kEvlBcdMaxDigits || v.scale < 0 || v.scale > v.precision)
            return kEvlErrMissing;
        size_t lengthWord = static_cast<size_t>(v.precision + v.scale + kStrDecimalExtra);
        char* text = nullptr;
        if (int16_t rc = NewText(lengthWord, &text); rc != 0) return rc;
        if (int16_t rc = EVLCNVBCDTOSTR(&v.value.bcd, text, v.precision, v.scale); rc != 0) return rc;
        return SetText(result, text, lengthWord);
    }
    default:
        // A type with no text form here, such as a date, succeeds with NULL instead of failing.
        return SetNull(result, kEvlChar);
    }
}
