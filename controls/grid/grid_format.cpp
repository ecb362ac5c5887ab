// The formatting engine: numeric display formats read and stored numbers laid
// out with their decimals, grouping and prefix.
#include "grid_format.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kvgrid {

namespace {

// Both the upper limit for P and its fallback: a pattern without a usable P gets the full 28
// digits.
constexpr int kMaxDigits = 28;

// Cuts what does not fit and still terminates the text; size must be at least 1, because size - 1
// would wrap at zero.
void Copy(char* to, size_t size, const std::string& from) {
    const size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// Reads "[blanks][separator]P,S[,...[g]...][,prefix]".
void ParseNumeric(GridEditFormat* f, const char* pattern) {
    // For example " ,10,2,[.],EUR " gives separator ',', P 10, S 2, grouping '.' and prefix "EUR
    // ", its trailing blank included.
    const char* p = pattern;
    while (*p == ' ') ++p;
    if (*p && !std::isdigit(static_cast<unsigned char>(*p))) f->separator = *p++;
    int precision = 0;
    bool any = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // The cap stops a long run of digits from overflowing, yet stays far enough above
        // kMaxDigits for the value to count as out of range.
        precision = std::min(precision * 10 + (*p++ - '0'), 1000);
        any = true;
    }
    f->length = (!any || precision < 1 || precision > kMaxDigits) ? kMaxDigits : precision;
    f->scale = 0;
    if (*p != ',') return;
    ++p;
    int scale = 0;
    any = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        scale = std::min(scale * 10 + (*p++ - '0'), 1000);
        any = true;
    }
    // A missing S means no decimals; one above 28 falls back to 2.
    f->scale = static_cast<int16_t>(any ? (scale > kMaxDigits ? 2 : scale) : 0);
    while (*p && *p != ',') ++p;
    // Without a third part, grouping and prefix stay as FormatParsePattern cleared them.
    if (*p != ',') return;
    ++p;
    while (*p && *p != '[' && *p != ',') ++p;
    if (*p == '[') {
        ++p;
        if (*p) f->grouping = *p++;
        while (*p && *p != ']') ++p;
        if (*p == ']') ++p;
    }
    while (*p && *p != ',') ++p;
    // The prefix is the whole rest of the pattern, further commas and blanks included, cut to the
    // size of its field.
    if (*p == ',') Copy(f->prefix, sizeof f->prefix, p + 1);
}

// The whole value in the input read into the content: sign, integer digits
// without leading zeros, the separator and exactly S decimals. False when the
// input is not a number or has more than P digits.
bool ReadWholeNumber(GridEditFormat* f, bool keystroke) {
    const char* p = f->input;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    // Typed text uses the format's own separator and may contain its grouping character; a stored
    // value uses '.' and no grouping.
    const char point = keystroke ? f->separator : '.';
    std::string integer, decimals;
    bool inDecimals = false;
    int digits = 0;
    for (; *p; ++p) {
        const char c = *p;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (inDecimals) {
                // Surplus decimals are truncated, not rounded, and do not count towards P: with S
                // 2, "1.239" reads as 1.23.
                if (static_cast<int>(decimals.size()) < f->scale)
                    decimals += c;
                else
                    continue;  // decimals beyond S are cut
            } else {
                integer += c;
            }
            if (++digits > f->length) return false;
        } else if (c == point && !inDecimals) {
            inDecimals = true;
        } else if (keystroke && f->grouping && c == f->grouping && !inDecimals) {
            continue;
        } else {
            return false;
        }
    }
    // An integer part that is missing or all zeros becomes a single "0", so ".5" with S 2 ends up
    // as "0.50".
    const size_t nonZero = integer.find_first_not_of('0');
    integer = nonZero == std::string::npos ? "0" : integer.substr(nonZero);
    decimals.resize(static_cast<size_t>(f->scale), '0');
    std::string content = (negative ? "-" : "") + integer;
    // The content holds the format's separator even when the input came with '.'; the editing and
    // layout functions search for that character.
    if (f->scale > 0) content += f->separator + decimals;
    Copy(f->content, sizeof f->content, content);
    return true;
}

// The content laid out: prefix, sign, grouped integer digits, separator, decimals.
void LayOutNumber(GridEditFormat* f) {
    const char* c = f->content;
    const bool negative = *c == '-';
    if (negative) ++c;
    std::string integer, rest;
    const char* sep = std::strchr(c, f->separator);
    if (f->scale > 0 && sep) {
        integer.assign(c, static_cast<size_t>(sep - c));
        rest = sep;
    } else {
        integer = c;
    }
    std::string grouped;
    for (size_t i = 0; i < integer.size(); ++i) {
        // Counts from the right: in "1234567" six digits remain at index 1 and three at index 4,
        // giving "1,234,567" with ',' as grouping.
        if (f->grouping && i > 0 && (integer.size() - i) % 3 == 0) grouped += f->grouping;
        grouped += integer[i];
    }
    const std::string out = std::string(f->prefix) + (negative ? "-" : "") + grouped + rest;
    Copy(f->output, sizeof f->output, out);
    const uint32_t end = static_cast<uint32_t>(std::strlen(f->output));
    // A selection packs its start in the low word and its end in the high word; equal halves are a
    // plain caret, here behind the last character.
    f->outputSel = end | (end << 16);
}

// Shown positions and content positions: the prefix and the grouping
// characters of the shown text have no place in the content.
int ShownToContent(const GridEditFormat& f, int shown) {
    // With prefix "$" and shown text "$1,234", shown position 4 is content position 2. A position
    // inside the prefix maps to 0.
    const int prefix = static_cast<int>(std::strlen(f.prefix));
    int content = 0;
    for (int i = prefix; i < shown && f.output[i]; ++i)
        if (!(f.grouping && f.output[i] == f.grouping)) ++content;
    return content;
}

// The way back from ShownToContent: in "$1,234", content position 1 becomes shown position 3,
// behind the comma.
int ContentToShown(const GridEditFormat& f, int content) {
    int i = static_cast<int>(std::strlen(f.prefix));
    for (int seen = 0; f.output[i] && seen < content; ++i)
        if (!(f.grouping && f.output[i] == f.grouping)) ++seen;
    // The caret steps over a grouping character.
    while (f.grouping && f.output[i] == f.grouping) ++i;
    return i;
}

// A keystroke on the content: the sign keys, the separator, digits, Delete (4) and Backspace.
int EditNumber(GridEditFormat* f) {
    // All changes go to this copy. Each refusal returns -1 before the copy is stored, so content,
    // shown text and selection stay as they were.
    std::string c = f->content;
    const size_t sepAt = c.find(f->separator);
    const bool hasDecimals = f->scale > 0 && sepAt != std::string::npos;
    // Without decimals the end of the content stands in for the separator, so the integer-part
    // tests below serve both cases.
    const int sep = hasDecimals ? static_cast<int>(sepAt) : static_cast<int>(c.size());
    // The mapping reads the shown text of the previous layout, so f->output must still match
    // f->content here.
    int a = ShownToContent(*f, f->inputSel & 0xFFFF), b = ShownToContent(*f, f->inputSel >> 16);
    if (b < a) std::swap(a, b);
    const bool negative = !c.empty() && c[0] == '-';
    const int firstDigit = negative ? 1 : 0;
    const std::string in = f->input;
    if (in.size() != 1) return -1;
    const char k = in[0];
    int caret = a;
    auto intDigits = [&] { return sep - firstDigit; };
    // '-' toggles the sign and '+' only removes it; '+' on a positive number is accepted without a
    // change. The caret moves with the digits.
    if (k == '-' || k == '+') {
        if (k == '-' && !negative) {
            c.insert(0, "-");
            caret = a + 1;
        } else if (negative) {
            c.erase(0, 1);
            caret = std::max(a - 1, 0);
        }
    } else if (k == f->separator || (k == '.' && f->separator == '.')) {
        if (!hasDecimals) return -1;
        // The separator key never changes the number: it takes the caret from the integer part
        // behind the separator, and from the decimals back in front of it.
        caret = a <= sep ? sep + 1 : sep;
    } else if (std::isdigit(static_cast<unsigned char>(k))) {
        if (a <= sep && !(hasDecimals && a <= sep && b > sep)) {
            // The integer part: insert, over the selected digits.
            const int from = std::max(a, firstDigit), to = std::min(b, sep);
            if (to > from) c.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
            const int nowSep = sep - std::max(to - from, 0);
            int at = std::max(a, firstDigit);
            // A lone zero is a placeholder and is replaced: typing 5 into "0.00" gives "5.00", not
            // "50.00" or "05.00".
            if (nowSep - firstDigit == 1 && c[static_cast<size_t>(firstDigit)] == '0') {
                c[static_cast<size_t>(firstDigit)] = k;
                caret = firstDigit + 1;
            } else {
                // The decimals have their S places reserved within P. With P 5 and S 2, "123.45"
                // refuses a fourth integer digit, since 3 + 1 + 2 exceeds 5.
                if (nowSep - firstDigit + 1 + f->scale > f->length) return -1;
                c.insert(static_cast<size_t>(at), 1, k);
                caret = at + 1;
            }
            if (c.find(f->separator) == static_cast<size_t>(firstDigit)) c.insert(static_cast<size_t>(firstDigit), "0");
        } else if (hasDecimals && a > sep) {
            // Decimals are overwritten, not inserted, because there are always exactly S of them:
            // 5 typed at position 2 of "1.00" gives "1.50". At the end of the text the last
            // decimal is the one replaced.
            if (a >= static_cast<int>(c.size())) a = static_cast<int>(c.size()) - 1;
            c[static_cast<size_t>(a)] = k;
            caret = std::min(a + 1, static_cast<int>(c.size()) - 1);
        } else {
            return -1;  // a selection over the separator cannot be typed over
        }
    } else if (k == '\x04' || k == '\b') {
        int at = a;
        if (a == b) {
            if (k == '\b') {
                if (a == 0) return -1;
                at = a - 1;
                if (at == sep && hasDecimals) {
                    caret = at;  // just behind the separator: only the caret moves
                    at = -1;
                }
            }
            if (at >= 0) {
                if (at >= static_cast<int>(c.size())) return -1;
                // Only Delete gets here with the separator under it; removing it would merge the
                // decimals into the integer part.
                if (hasDecimals && at == sep) return -1;
                // A deleted decimal turns into '0' to keep S places, while a deleted integer digit
                // or sign really goes.
                if (hasDecimals && at > sep) {
                    c[static_cast<size_t>(at)] = '0';
                    caret = k == '\b' ? at : a;
                } else {
                    c.erase(static_cast<size_t>(at), 1);
                    caret = at;
                }
            }
        } else {
            // Runs from right to left so that an erased character does not shift the positions
            // still to be visited. In "123.45" with positions 1 to 5 selected, the 4 becomes 0,
            // the separator stays and 3 and 2 go, leaving "1.05".
            for (int i = b - 1; i >= a; --i) {
                if (i >= static_cast<int>(c.size())) continue;
                if (hasDecimals && i > sep)
                    c[static_cast<size_t>(i)] = '0';
                else if (!(hasDecimals && i == sep))
                    c.erase(static_cast<size_t>(i), 1);
            }
            caret = a;
        }
        const bool neg = !c.empty() && c[0] == '-';
        const size_t s2 = hasDecimals ? c.find(f->separator) : c.size();
        // Keeps at least one integer digit, so ".00" becomes "0.00". Without decimals the content
        // could otherwise become empty, and ApplyNumeric would take the next key for the start of
        // a new number.
        if (s2 == static_cast<size_t>(neg ? 1 : 0)) c.insert(neg ? 1 : 0, "0");
        (void)intDigits;
    } else {
        return -1;
    }
    Copy(f->content, sizeof f->content, c);
    LayOutNumber(f);
    // Must follow LayOutNumber: the caret is mapped through the new grouping and replaces the end
    // position set there.
    const uint32_t at = static_cast<uint32_t>(ContentToShown(*f, caret));
    // The caret may not rest inside the prefix or in front of the sign.
    const uint32_t least = static_cast<uint32_t>(std::strlen(f->prefix) + (f->content[0] == '-' ? 1 : 0));
    const uint32_t shown = std::max(at, least);
    f->outputSel = shown | (shown << 16);
    return 0;
}

// The first input into an empty content is read as a complete number in typed form; once there is
// content, each key edits it in place. A whole value is read in stored form.
int ApplyNumeric(GridEditFormat* f) {
    if (f->content[0] && !f->wholeValue) return EditNumber(f);
    if (!ReadWholeNumber(f, !f->wholeValue)) return -1;
    LayOutNumber(f);
    return 0;
}

// ---------------------------------------------------------------- masks
constexpr char kEmpty = 16;  // an empty position of the content
constexpr char kDelete = 4;  // the input that deletes

// To be asked of the mask, not of the content: 16 is the digit code in the mask but marks an empty
// position in the content.
bool IsMaskCode(char c) { return c >= 16 && c <= 21; }

// "#" digit, "A" letter, "L" lower-case letter, "U" upper-case letter, "?"
// digit or letter, "&" anything, "\x" the literal x.
void CompileMask(GridEditFormat* f, const char* pattern) {
    // Each position compiles to one byte, literals included, so a single index serves mask,
    // content, shown text and caret alike.
    std::string out;
    for (const char* p = pattern; *p && out.size() < 254; ++p) {
        switch (*p) {
        case '#':
            out += char(16);
            break;
        case 'A':
            out += char(17);
            break;
        case 'L':
            out += char(18);
            break;
        case 'U':
            out += char(19);
            break;
        case '?':
            out += char(20);
            break;
        case '&':
            out += char(21);
            break;
        case '\\':
            // A backslash at the end has nothing to escape; the mask ends in front of it.
            if (!p[1]) return Copy(f->format, sizeof f->format, out);
            out += *++p;
            break;
        default:
            out += *p;
            break;
        }
    }
    Copy(f->format, sizeof f->format, out);
}

// A letter is a character whose two cases differ under the current C locale. The unsigned cast
// keeps negative char values out of tolower and toupper.
bool IsLetter(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::tolower(u) != std::toupper(u);
}

// The candidate checked against its mask code, its case changed; false when it does not fit.
bool Fit(char code, char* c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    switch (code) {
    case 16:
        return std::isdigit(u) != 0;
    case 17:
        return IsLetter(*c);
    case 18:
        if (!IsLetter(*c)) return false;
        *c = static_cast<char>(std::tolower(u));
        return true;
    case 19:
        if (!IsLetter(*c)) return false;
        *c = static_cast<char>(std::toupper(u));
        return true;
    case 20:
        return std::isdigit(u) || IsLetter(*c);
    // Code 21, the '&' position, takes any character but the terminator.
    default:
        return *c != 0;
    }
}

// Gathers the characters before the selection, the input and the characters behind it, then pours
// them through the mask again. With mask "##-##" and content "12-3", typing 9 at position 1
// gathers "1923" and gives "19-23", caret at 3. Nothing is stored until the merge succeeds, so -1
// leaves the state alone.
int ApplyMask(GridEditFormat* f) {
    const std::string mask = f->format;
    const int n = static_cast<int>(mask.size());
    std::string content = f->content;
    const bool wasEmpty = content.empty();
    if (wasEmpty) {
        content = mask;
        for (char& c : content)
            if (IsMaskCode(c)) c = kEmpty;
    }
    int start = static_cast<int>(f->inputSel & 0xFFFF), end = static_cast<int>(f->inputSel >> 16);
    start = std::clamp(start, 0, n);
    end = std::clamp(end, start, n);
    std::string input = f->input;
    std::string candidates;
    bool del = false;
    if (f->wholeValue) {
        // A stored value carries no literals, so "1234" fills "##-##" as "12-34". Treating it as a
        // deletion makes a misfit end the filling instead of refusing the value.
        candidates = input;
        input = std::string(1, kDelete);
        start = end = 0;
        del = true;
    } else {
        if (input == "\b") {
            if (start == end) {
                // Backspace looks left past literals for a position to clear. In "12-34" with the
                // caret at 3 it reaches position 1 and removes the 2, leaving "13-4".
                int p = start - 1;
                while (p >= 0 && !IsMaskCode(mask[static_cast<size_t>(p)])) --p;
                if (p < 0) return -1;
                start = p;
            }
            input = std::string(1, kDelete);
        }
        del = input == std::string(1, kDelete);
        // A selection is narrowed to its first mask position and refused if it covers literals
        // only. Without a selection there must be a filled position at the caret.
        if (del) {
            if (start < end) {
                int p = start;
                while (p < end && !IsMaskCode(mask[static_cast<size_t>(p)])) ++p;
                if (p == end) return -1;
                start = p;
            } else if (start >= n || !IsMaskCode(mask[static_cast<size_t>(start)]) ||
                       content[static_cast<size_t>(start)] == kEmpty) {
                return -1;
            }
        }
        for (int i = 0; i < start; ++i) {
            if (!IsMaskCode(mask[static_cast<size_t>(i)])) continue;
            // Otherwise the merge would slide the typed character left into the gap.
            if (content[static_cast<size_t>(i)] == kEmpty) return -1;  // positions fill from the left
            candidates += content[static_cast<size_t>(i)];
        }
        if (!del) {
            int pos = start;
            for (char ch : input) {
                if (pos >= n) break;
                if (IsMaskCode(mask[static_cast<size_t>(pos)])) {
                    candidates += ch;
                } else if (ch != mask[static_cast<size_t>(pos)]) {
                    // Literals in the input are matched and dropped, so "12-34" can be pasted into
                    // "##-##". Where one is missing, a first input keeps what it has so far:
                    // "1234" yields just "12".
                    if (wasEmpty) break;
                    return -1;
                }
                ++pos;
            }
        }
        // Delete without a selection drops the one character at the caret; in other cases
        // everything from the selection's end is kept.
        const int from = del && start == end ? start + 1 : end;
        for (int i = from; i < n; ++i)
            if (IsMaskCode(mask[static_cast<size_t>(i)]) && content[static_cast<size_t>(i)] != kEmpty)
                candidates += content[static_cast<size_t>(i)];
        int positions = 0;
        for (char c : mask) positions += IsMaskCode(c);
        // A full mask refuses an insertion rather than pushing its last character out.
        if (static_cast<int>(candidates.size()) > positions) return -1;
    }
    // Merge the candidates into the mask positions.
    std::string out = mask;
    size_t next = 0;
    bool emptied = false;
    int lastFilled = -1;
    for (int i = 0; i < n; ++i) {
        char& c = out[static_cast<size_t>(i)];
        if (!IsMaskCode(c)) continue;
        const char code = c;
        c = kEmpty;
        if (emptied || next >= candidates.size()) continue;
        char cand = candidates[next++];
        if (!Fit(code, &cand)) {
            // A typed misfit refuses the whole input. After a deletion, characters may slide into
            // positions of another kind; from the first misfit on, the rest is emptied. With mask
            // "A#", deleting the B of "B7" also loses the 7.
            if (!del) return -1;
            emptied = true;
            continue;
        }
        c = cand;
        lastFilled = i;
    }
    int caret;
    if (del && !f->wholeValue) {
        // After a deletion the caret stays put, even in front of a literal; in the other cases the
        // loop below carries it over literals to the next position to fill.
        caret = start;
    } else if (wasEmpty || f->wholeValue) {
        caret = lastFilled + 1;
    } else {
        caret = start + static_cast<int>(input.size());
    }
    while (caret < n && !IsMaskCode(mask[static_cast<size_t>(caret)]) && !(del && !f->wholeValue)) ++caret;
    Copy(f->content, sizeof f->content, out);
    std::string shown = out;
    // Only the shown text gets blanks; the content keeps its marker, so a blank typed into an '&'
    // position still differs from an empty one.
    for (char& c : shown)
        if (c == kEmpty) c = ' ';
    Copy(f->output, sizeof f->output, shown);
    const uint32_t at = static_cast<uint32_t>(std::max(caret, 0));
    f->outputSel = at | (at << 16);
    return 0;
}

}  // namespace

std::string FormatValue(const GridEditFormat& f) {
    if (f.dataType >= 2 && f.dataType <= 8) {
        // Handed back with ".", the form a host can store, whatever the separator shown.
        std::string v = f.content;
        // The content has no grouping characters, so only the decimal separator is affected:
        // "1234,50" becomes "1234.50".
        for (char& c : v)
            if (c == f.separator) c = '.';
        return v;
    }
    if (f.dataType >= 9 && f.dataType <= 11) return FormatDateTimeValue(f);
    if (f.dataType != 1) return f.content;
    std::string value;
    const std::string mask = f.format;
    for (size_t i = 0; i < mask.size() && f.content[i]; ++i) {
        if (!IsMaskCode(mask[i])) continue;
        // Literals are left out and reading ends at the first gap, so "12-3" under "##-##" gives
        // "123".
        if (f.content[i] == kEmpty) break;
        value += f.content[i];
    }
    return value;
}

// Column types outside 2 to 11 are all handled as text with a mask.
int16_t FormatDataType(int16_t columnType) { return columnType >= 2 && columnType <= 11 ? columnType : 1; }

// Needs dataType set beforehand and must run before FormatApply, as it clears the content. For
// numeric types the pattern also replaces any length and scale the caller filled in.
void FormatParsePattern(GridEditFormat* f, const char* pattern) {
    f->grouping = 0;
    f->prefix[0] = '\0';
    f->separator = (f->dataType == 9 || f->dataType == 11) ? 'a' : '.';
    f->output[0] = '\0';
    f->content[0] = '\0';
    Copy(f->format, sizeof f->format, pattern ? pattern : "");
    // Compiles from the caller's pattern, since the codes overwrite the copy in f->format.
    if (f->dataType == 1) CompileMask(f, pattern ? pattern : "");
    if (f->dataType >= 2 && f->dataType <= 8) ParseNumeric(f, f->format);
}

// Input is cut at the first carriage return. A whole value drops the old content first, so it
// never mixes with an earlier one. Masks and numbers answer 0 when accepted and -1 when refused.
int FormatApply(GridEditFormat* f) {
    if (f->wholeValue) f->content[0] = '\0';
    if (char* cr = std::strchr(f->input, '\r')) *cr = '\0';
    if (f->dataType == 1) return ApplyMask(f);
    if (f->dataType >= 2 && f->dataType <= 8) return ApplyNumeric(f);
    return FormatApplyDateTime(f);
}

// Returns either the caller's own text or a static buffer that the next call overwrites, so the
// result must be used or copied before then. A numeric column with pattern ",8,2,[.]" shows
// "1234.5" as "1.234,50".
const char* FormatForDisplay(const KVGRIDCOLUMN& column, const char* text) {
    static GridEditFormat f;
    // An empty value stays empty: no invented zero in empty cells and the new row.
    if (!text || !*text) return text;
    // Starts from a blank state so that nothing of the previously formatted cell carries over.
    f = GridEditFormat{};
    f.dataType = FormatDataType(column.dataType);
    f.length = static_cast<int32_t>(column.maxLength);
    f.scale = static_cast<int16_t>(column.format);
    FormatParsePattern(&f, column.text2);
    Copy(f.input, 255, text);
    f.wholeValue = 1;
    // A value the format cannot hold is shown as it is stored, not as an
    // invented zero or date.
    if (FormatApply(&f) < 0) return text;
    return f.output;
}

}  // namespace kvgrid
