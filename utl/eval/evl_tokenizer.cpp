// The expression tokenizer: cuts the text at the scan position into one token
// (quoted text, double-quoted name, number, word, operator) and leaves its
// text, length, code and class in the library's scanner state.
#include <cstdlib>
#include <cstring>

#include "evl_internal.h"
#include "kv/ascii.h"
#include "kvutl/evaluator.h"
#include "kvutl/testing.h"
#include "kvutl/trace.h"

// Turns expression text into tokens, one per EvlGetTokken call, with this single global as both
// input and output. A caller points pos at zero-terminated text and calls repeatedly; each call
// starts where the last one stopped and overwrites the previous token, so anything needed later
// must be taken out first. Words go through the keyword table and then the built-in table, words
// starting with a digit or point go to EvlChkNum, and quotes have their own readers. Errors are
// reported as classes too, through the same return value.
EvlScanState g_evlScan;

namespace {

constexpr const char* kTagGetTokken = "EvlGetTokken :";
constexpr const char* kTagChkNum = "EvlChkNum :";
constexpr const char* kTagCheckNum = "EvlCheckNum :";

struct EvlKeywordEntry {
    const char* word;
    int16_t code;
};

// Sorted by byte value for bisection. The statistics vocabulary that once
// shared this table reached unrelated built-ins by row number ("mean" called
// IsNumeric); those words are ordinary names now, looked up as columns.
constexpr EvlKeywordEntry kKeywords[] = {
    {"and", kEvlOpAnd}, {"else", kTokElse},    {"elseif", kTokElseIf}, {"endif", kTokEndif}, {"false", kTokLogical},
    {"if", kTokIf},     {"like", kEvlOpLike},  {"not", kEvlOpNot},     {"or", kEvlOpOr},     {"soundex", kEvlOpSoundex},
    {"then", kTokThen}, {"true", kTokLogical},
};

// Must stay sorted by byte value, as Lookup bisects it; a shorter operator comes before a longer
// one that starts with it.
constexpr EvlKeywordEntry kOperators[] = {
    {"%", kEvlOpModulo},    {"(", kTokOpen},     {")", kTokClose},     {"*", kEvlOpMultiply},
    {"**", kEvlOpPower},    {"+", kEvlOpAdd},    {",", kTokComma},     {"-", kEvlOpSubtract},
    {".", kTokPoint},       {"/", kEvlOpDivide}, {"<", kEvlOpLess},    {"<=", kEvlOpLessEqual},
    {"<>", kEvlOpNotEqual}, {"=", kEvlOpEqual},  {">", kEvlOpGreater}, {">=", kEvlOpGreaterEqual},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A point inside a word keeps a dotted name in one token, while @ counts only at the start. Signs
// are not word characters, so 1-2 is cut into three tokens.
bool IsWordChar(char c, bool first) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '#' || c == '$' || c == '!' || (first && c == '@');
}

// Bisection over a sorted table, then over the built-in table; 0 when the
// word is in neither. The table's words are lower case.
template <size_t N>
int16_t Lookup(const char* token, const EvlKeywordEntry (&table)[N]) {
    // Lower-cased in a copy, so that the token text keeps the case in which it was written.
    char lower[kEvlMaxToken + 1];
    size_t i = 0;
    for (; token[i] && i < kEvlMaxToken; ++i) {
        char c = token[i];
        lower[i] = kv::ToLowerAscii(c);
    }
    lower[i] = '\0';
    size_t lo = 0, hi = N;
    // The range is half open, lo included and hi not. Looking for "if" among the 12 keywords
    // probes row 6 "like", row 3 "endif", then row 5, the match.
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int c = std::strcmp(lower, table[mid].word);
        if (c == 0) return table[mid].code;
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Built-in codes are the row number plus kEvlOpFirstBuiltIn, which type inference and printing
    // subtract again. Since 0 means not found, no table entry may have code 0.
    int row = EvlFindBuiltIn(lower);
    return row < 0 ? 0 : static_cast<int16_t>(kEvlOpFirstBuiltIn + row);
}

// Storing and returning in one step keeps the cls field and the return value of the scanner equal
// on each exit.
int16_t SetClass(int16_t cls) {
    g_evlScan.cls = cls;
    return cls;
}

int16_t TooLong() {
    TrcWriteMessage(kTagGetTokken, "Tokken exceeding %d", kEvlMaxToken);
    return SetClass(kEvlErrTokenTooLong);
}

// Single-quoted text: two quotes in a row stand for one.
int16_t ReadQuotedText() {
    EvlScanState& s = g_evlScan;
    const char* p = s.pos + 1;
    int n = 0;
    for (;;) {
        // The position is left on the terminator, so the next call yields kTokEnd instead of
        // reading the rest as tokens.
        if (*p == '\0') {
            s.pos = p;
            TrcWriteMessage(kTagGetTokken, "Matching single quote missing");
            return SetClass(kEvlErrQuote);
        }
        if (*p == '\'') {
            // A quote not followed by another closes the text. For 'it''s' the loop stores it's,
            // length 4; for '' it stops at once with length 0.
            if (p[1] != '\'') break;
            ++p;  // a doubled quote: keep one
        }
        if (n >= kEvlMaxQuotedText) {
            s.pos = p;
            return TooLong();
        }
        s.text[n++] = *p++;
    }
    s.text[n] = '\0';
    s.length = static_cast<int16_t>(n);
    s.pos = p + 1;
    return SetClass(kTokText);
}

// Double-quoted name: no escape inside; may be empty; not cut to 128.
int16_t ReadQuotedName() {
    EvlScanState& s = g_evlScan;
    const char* start = s.pos + 1;
    // The name skips the keyword lookup and code stays -1, so a quoted "and" is a name and not an
    // operator.
    const char* end = std::strchr(start, '"');
    if (!end) {
        s.pos = start + std::strlen(start);
        TrcWriteMessage(kTagGetTokken, "Matching double quote missing");
        return SetClass(kEvlErrQuote);
    }
    size_t n = static_cast<size_t>(end - start);
    if (n >= static_cast<size_t>(kEvlMaxToken)) {
        s.pos = end + 1;
        return SetClass(kEvlErrTokenTooLong);
    }
    std::memcpy(s.text, start, n);
    s.text[n] = '\0';
    s.length = static_cast<int16_t>(n);
    s.pos = end + 1;
    return SetClass(kTokName);
}

}  // namespace

// Classifies the number in the scanner's text; it sets only the class, and the converted value is
// not kept.
int16_t EvlChkNum() {
    EvlScanState& s = g_evlScan;
    const char* t = s.text;
    size_t n = std::strlen(t);
    if (n > 0 && (t[n - 1] == 'e' || t[n - 1] == 'E')) {
        TrcWriteMessage(kTagCheckNum, "Exp. not allowed on numeric data");
        return SetClass(kEvlErrBadNumber);
    }
    bool exponent = false, point = false;
    for (size_t i = 0; i < n; ++i) {
        char c = t[i];
        if (IsDigit(c)) continue;
        if (c == 'e' || c == 'E') {
            if (exponent) {
                TrcWriteMessage(kTagChkNum, "Too many exponents");
                return SetClass(kEvlErrBadNumber);
            }
            exponent = true;
        } else if (c == '.') {
            if (point) {
                TrcWriteMessage(kTagChkNum, "Too many decimal pts.");
                return SetClass(kEvlErrBadNumber);
            }
            point = true;
        } else if (c != '+' && c != '-') {
            TrcWriteMessage(kTagChkNum, "Invalid char in #");
            return SetClass(kEvlErrBadNumber);
        }
    }
    // A point or an exponent makes the number decimal whatever its size, so 1.0 and 1e5 never
    // become integers.
    if (point || exponent) return SetClass(kTokDecimal);
    double v = std::strtod(t, nullptr);
    // Picks the smallest class that holds the value: 32767 is short, 32768 long, 2147483648
    // decimal. A double holds these limits exactly, and digits too many for an integer simply
    // compare as larger.
    if (v > 2147483647.0 || v < -2147483647.0) return SetClass(kTokDecimal);
    if (v > 32767.0 || v < -32767.0) return SetClass(kTokLongInt);
    return SetClass(kTokShortInt);
}

int16_t EvlGetTokken() {
    EvlScanState& s = g_evlScan;
    // Clears the previous token first, so that exits which set only the class do not leave old
    // values behind.
    s.length = -1;
    s.code = -1;
    s.cls = -1;
    s.text[0] = '\0';

    while (IsBlank(*s.pos)) ++s.pos;
    // Taken after the blanks, so it marks the token's first character, including an opening quote.
    s.tokenStart = s.pos;

    const char* p = s.pos;
    int n = 0;
    while (IsWordChar(*p, n == 0)) {
        // Checked before the store, so a word of exactly kEvlMaxToken characters still passes.
        if (n >= kEvlMaxToken) {
            s.pos = p;
            return TooLong();
        }
        s.text[n++] = *p++;
    }
    if (n > 0) {
        s.text[n] = '\0';
        s.length = static_cast<int16_t>(n);
        s.pos = p;
        // The first character alone decides: 2nd is taken as a number and rejected by EvlChkNum,
        // not read as a name.
        if (IsDigit(s.text[0]) || s.text[0] == '.') return EvlChkNum();
        int16_t code = Lookup(s.text, kKeywords);
        s.code = code;
        if (code >= 1 && code <= 10) return SetClass(kTokLogicalOp);
        if (code >= kEvlOpFirstBuiltIn && code <= 200) return SetClass(kTokBuiltIn);
        if (code == kEvlOpLike || code == kEvlOpSoundex) return SetClass(kTokRelOp);
        // The remaining keywords use their code as their class. Both true and false give
        // kTokLogical, so only the text tells them apart.
        if (code != 0) return SetClass(code);
        // Cut only after the lookup, which needs the whole word. Names that agree in the first
        // kEvlMaxNameKept characters come out the same.
        if (n > kEvlMaxNameKept) s.text[kEvlMaxNameKept] = '\0';
        return SetClass(kTokName);
    }

    char c = *s.pos;
    // The position does not move here, so further calls keep returning kTokEnd.
    if (c == '\0') return SetClass(kTokEnd);
    if (c == '\'') return ReadQuotedText();
    if (c == '"') return ReadQuotedName();

    s.text[0] = c;
    s.text[1] = '\0';
    char c2 = s.pos[1];
    // Takes the longer operator where there is one: <> is one token, but <- gives < and then a
    // minus.
    if ((c == '<' && (c2 == '=' || c2 == '>')) || (c == '>' && c2 == '=') || (c == '*' && c2 == '*')) {
        s.text[1] = c2;
        s.text[2] = '\0';
    }
    s.length = static_cast<int16_t>(std::strlen(s.text));
    s.pos += s.length;
    int16_t code = Lookup(s.text, kOperators);
    // The position has already moved past the character, so a further call would go on behind it.
    if (code == 0) {
        TrcWriteMessage(kTagGetTokken, "Could not locate token %s", s.text);
        return SetClass(kEvlErrUnknownChar);
    }
    s.code = code;
    // The code ranges split comparisons from arithmetic; brackets and the comma use their code as
    // class. A minus is kEvlOpSubtract here even when it stands as a sign.
    if (code >= 11 && code <= 20) return SetClass(kTokRelOp);
    if (code >= 21 && code <= 30) return SetClass(kTokArithOp);
    return SetClass(code);
}

namespace kvutl::testing {
// Moves the global scan position, so a scan in progress is lost. Only pos needs setting, as
// EvlGetTokken resets the token fields.
TokenView FirstToken(const char* text) {
    g_evlScan.pos = text;
    int16_t cls = EvlGetTokken();
    return TokenView{cls, g_evlScan.code, g_evlScan.length, g_evlScan.text};
}
}  // namespace kvutl::testing
