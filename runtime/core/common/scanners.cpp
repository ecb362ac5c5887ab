// Command-line switches, separator-delimited items and the chunked file scanner.
// Positions are kept in 16 bits as the scanners' records define them; the texts
// scanned (command lines, binding texts, 4096-byte chunks) stay well inside.
#include "kvcommon/scanners.h"
#include "kv/ascii.h"

#include <cstring>

#include "kvcommon/farstr.h"
#include "kvcommon/quoting.h"
#include "win/kernel.h"

namespace {

// Cuts text into pieces at three levels: words of a command line, tokens and separator-delimited
// items of a text, and items of a file read in chunks. TokenizerClassify is the common step: it
// moves the position past one token and returns its code, and the token and item calls then put
// the text into the token buffer. The file scanner runs a tokenizer over its own chunk and refills
// that chunk between items. Scanners and tokenizers keep the pointers they were given, so text,
// options and delimiters must stay valid while scanning goes on.
bool IsWhite(char c) {
    auto u = static_cast<unsigned char>(c);
    // Codes 1 to 32 count as white; NUL does not, so it still ends a scan.
    return u >= 1 && u <= 32;
}

bool IsSwitchMark(char c) { return c == '/' || c == '-'; }

// Positions are 16-bit: a text is scanned over its first 32767 characters.
constexpr int32_t kMaxScanLength = INT16_MAX;

// The cap at 32767 keeps later casts of a position to int16_t in range. A null text counts as
// empty.
int32_t ScanLength(const char* s) { return s ? static_cast<int32_t>(strnlen(s, kMaxScanLength)) : 0; }

int32_t SkipWhite(const char* s, int32_t length, int32_t pos) {
    while (pos < length && IsWhite(s[pos])) ++pos;
    return pos;
}

void TrimTrailingWhite(TextBuf* buf) {
    if (!buf->text) return;
    int32_t n = buf->length;
    while (n > 0 && IsWhite(buf->text[n - 1])) --n;
    buf->length = static_cast<int16_t>(n);
    buf->text[n] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- command line

void CmdLineInit(CmdLineScanner* scanner, const char* text, const char* options) {
    scanner->text = text;
    scanner->options = options;
    scanner->position = 0;
    scanner->tokenStart = 0;
    scanner->option = 0;
    scanner->positional = 0;
}

// Passing 0 for next rewinds the scanner and restarts the count of positional arguments; another
// value goes on from the current position.
int16_t CmdLineGetOpt(CmdLineScanner* scanner, int16_t next) {
    if (!scanner->text) return kScanEnd;
    if (next == 0) {
        scanner->position = 0;
        scanner->tokenStart = 0;
        scanner->positional = 0;
    }
    return CmdLineNextOption(scanner, 1);
}

// Returns the letter of a switch as the options spell it, '1', '2' and so on for positional
// arguments, or a negative code. With switches at 0 it is the inner step that fetches a switch's
// argument, and it then answers '0'.
int16_t CmdLineNextOption(CmdLineScanner* scanner, int16_t switches) {
    const char* s = scanner->text;
    if (!s) return kScanEnd;
    int32_t length = ScanLength(s);
    int32_t start = SkipWhite(s, length, scanner->position);
    if (start >= length) {
        scanner->position = static_cast<int16_t>(start);
        return kScanEnd;
    }
    int32_t end = start;
    while (end < length && !IsWhite(s[end])) ++end;
    scanner->tokenStart = static_cast<int16_t>(start);
    // A word that begins with "/" and holds a second "/" is an absolute
    // path, which on this system begins with the switch mark too.
    const bool isPath = s[start] == '/' && std::memchr(s + start + 1, '/', static_cast<size_t>(end - start - 1));
    if (!switches && IsSwitchMark(s[start]) && !isPath) {
        // A switch where an argument was expected: the argument is missing. The
        // switch stays unread.
        return kScanError;
    }
    // Where switches are allowed, a lone "-" is an ordinary argument, because a switch needs a
    // letter behind its mark.
    bool isSwitch = IsSwitchMark(s[start]) && end - start > 1 && !isPath;
    scanner->position = static_cast<int16_t>(end);
    if (!isSwitch) {
        TextBufSetN(&scanner->argument, s + start, end - start);
        if (!switches) return '0';
        // The count goes up before the test, so the first argument gives '1' and the one after
        // kCmdLineMaxPositional gives an error.
        if (++scanner->positional > kCmdLineMaxPositional) return kScanError;
        return static_cast<int16_t>('0' + scanner->positional);
    }

    char letter = kv::ToUpperAscii(s[start + 1]);
    const char* found = nullptr;
    for (const char* o = scanner->options; o && *o; ++o) {
        // A colon only says that the letter before it takes an argument, so it must not match as a
        // switch itself. With "a:b", "-a" wants an argument and "-b" does not.
        if (*o == ':') continue;
        if (kv::ToUpperAscii(*o) == letter) {
            found = o;
            break;
        }
    }
    if (!found) return kScanError;
    scanner->option = *found;
    if (found[1] != ':') {
        TextBufSet(&scanner->argument, nullptr);
        return *found;
    }
    // The argument may be joined to its letter: "-ofile" has a length of 6, so the 4 characters
    // from the third on are taken.
    if (end - start > 2) {
        TextBufSetN(&scanner->argument, s + start + 2, end - start - 2);
        return *found;
    }
    TextBufSet(&scanner->argument, nullptr);
    // The position already stands behind the switch, so this reads the next word as its argument.
    // A negative result goes to the caller, and '0' is replaced by the switch's letter.
    int16_t rc = CmdLineNextOption(scanner, 0);
    if (rc < 0) return rc;
    return *found;
}

// ---------------------------------------------------------------- tokenizer

namespace {

bool IsOpener(char c) { return c == '(' || c == '{'; }
char CloserOf(char c) { return c == '(' ? ')' : '}'; }

// The index of the bracket that closes the one at `open`, counting nesting of
// the same opener only; -1 when the text ends first.
int32_t MatchingClose(const char* s, int32_t length, int32_t open) {
    char opener = s[open];
    char closer = CloserOf(opener);
    int32_t depth = 0;
    for (int32_t i = open; i < length; ++i) {
        if (s[i] == opener) {
            ++depth;
        } else if (s[i] == closer && --depth == 0) {
            // In "(a(b)c)" the depth runs 1, 2, 1, 0, so the result is index 6 and not the inner
            // bracket at 4.
            return i;
        }
    }
    return -1;
}

// Strips up to `levels` bracket pairs that enclose the whole group [open, close]
// and gives the inner text's bounds; returns the number of pairs stripped.
int32_t StripBrackets(const char* s, int32_t open, int32_t close, int32_t levels, int32_t* innerStart,
                      int32_t* innerEnd) {
    int32_t a = open, b = close, stripped = 0;
    // Matching first and last characters are not enough. In "((a)(b))" the inner text also begins
    // and ends with brackets, but the one at 1 closes at 3 and not at 6, so only one pair is
    // stripped.
    while (stripped < levels && a < b && IsOpener(s[a]) && s[b] == CloserOf(s[a]) &&
           MatchingClose(s, close + 1, a) == b) {
        ++stripped;
        // The bounds are noted before white space is skipped: "( a )" yields " a " with its
        // blanks, while in "( (a) )" the second pair is still found.
        ++a;
        --b;
        *innerStart = a;
        *innerEnd = b + 1;
        while (a < b && IsWhite(s[a])) ++a;
        while (b > a && IsWhite(s[b])) --b;
    }
    if (stripped == 0) {
        *innerStart = open;
        *innerEnd = close + 1;
    }
    return stripped;
}

// The test on c is needed because strchr also finds the terminating NUL and would report it as a
// delimiter.
bool IsDelimiter(const Tokenizer* t, char c) { return c && t->delimiters && std::strchr(t->delimiters, c); }

// The text of one classified token [start, end) into the token buffer.
void TokenText(Tokenizer* t, int16_t code, int32_t start, int32_t end, int32_t levels, char* delimiter) {
    const char* s = t->text;
    switch (code) {
    case kTokSingleQuoted:
    case kTokDoubleQuoted:
        TextBufSetN(&t->token, s + start + 1, end - start - 2);
        // An empty string still has a text, so the unquoting below sees it.
        if (!t->token.text) TextBufSet(&t->token, "");
        // The outer quotes are already cut off, so strip is 0. This turns doubled quotes into one
        // and resolves backslash escapes: 'it''s' becomes it's.
        TextBufUnquote(&t->token, s[start], 0);
        if (delimiter) *delimiter = s[start];
        break;
    case kTokGroup: {
        int32_t innerStart = start, innerEnd = end;
        StripBrackets(s, start, end - 1, levels, &innerStart, &innerEnd);
        TextBufSetN(&t->token, s + innerStart, innerEnd - innerStart);
        if (delimiter) *delimiter = s[start];
        break;
    }
    case kTokDelimiter:
        TextBufSetN(&t->token, s + start, end - start);
        if (delimiter) *delimiter = s[start];
        break;
    case kTokWord:
    case kTokSeparator:
        TextBufSetN(&t->token, s + start, end - start);
        break;
    default:
        TextBufSet(&t->token, nullptr);
        break;
    }
}

}  // namespace

void TokenizerInit(Tokenizer* tokenizer, const char* text, char separator, const char* delimiters) {
    tokenizer->text = text;
    // The length is measured once here. Whoever changes the text behind the pointer must set
    // textLength again, as FileScannerNext does.
    tokenizer->textLength = ScanLength(text);
    tokenizer->separator = separator;
    tokenizer->delimiters = delimiters ? delimiters : kDefaultDelimiters;
    tokenizer->position = 0;
    tokenizer->tokenStart = 0;
    tokenizer->stripCount = 0;
    tokenizer->lastDelimiter = 0;
    tokenizer->closing = 0;
}

// The order of the tests decides: a separator that is also listed as a delimiter counts as a
// separator, and quotes and openers come before delimiters. The token's bounds are left in
// tokenStart and position.
int16_t TokenizerClassify(Tokenizer* t) {
    const char* s = t->text;
    if (!s) return kScanEnd;
    const int32_t length = t->textLength;
    int32_t pos = SkipWhite(s, length, t->position);
    t->tokenStart = static_cast<int16_t>(pos);
    char c = pos < length ? s[pos] : '\0';
    if (c == '\0') {
        t->position = static_cast<int16_t>(pos);
        return kScanEnd;
    }
    if (c == t->separator) {
        t->position = static_cast<int16_t>(pos + 1);
        return kTokSeparator;
    }
    if (c == '\'' || c == '"') {
        int32_t i = pos + 1;
        for (;;) {
            if (i >= length) {
                // With the position at the end, the next call reports kScanEnd instead of meeting
                // the same open quote again.
                t->position = static_cast<int16_t>(length);
                return kScanError;
            }
            if (s[i] == c) {
                if (i + 1 >= length || s[i + 1] != c) break;
                ++i;  // a doubled quote stands inside the string
            }
            ++i;
        }
        t->position = static_cast<int16_t>(i + 1);
        t->lastDelimiter = c;
        return c == '\'' ? kTokSingleQuoted : kTokDoubleQuoted;
    }
    if (IsOpener(c)) {
        int32_t close = MatchingClose(s, length, pos);
        if (close < 0) {
            t->position = static_cast<int16_t>(length);
            return kScanError;
        }
        int32_t innerStart = 0, innerEnd = 0;
        // Only the number of pairs is kept, 2 for "((a))". The bounds are dropped because
        // TokenText works them out again for the number of levels its caller wants.
        t->stripCount = static_cast<int16_t>(StripBrackets(s, pos, close, INT16_MAX, &innerStart, &innerEnd));
        t->closing = s[close];
        t->lastDelimiter = c;
        t->position = static_cast<int16_t>(close + 1);
        return kTokGroup;
    }
    if (IsDelimiter(t, c)) {
        t->position = static_cast<int16_t>(pos + 1);
        t->lastDelimiter = c;
        return kTokDelimiter;
    }
    // White space ends a word only if it is the separator or a delimiter, so a word may hold
    // blanks inside and at its end; the trim argument of the callers removes the trailing ones.
    int32_t i = pos;
    while (i < length && s[i] != t->separator && !IsDelimiter(t, s[i])) ++i;
    t->position = static_cast<int16_t>(i);
    return kTokWord;
}

int16_t TokenizerNextToken(Tokenizer* t, char* delimiter, int16_t trim) {
    if (delimiter) *delimiter = 0;
    int16_t code = TokenizerClassify(t);
    TokenText(t, code, t->tokenStart, t->position, t->stripCount, delimiter);
    if (trim) TrimTrailingWhite(&t->token);
    return code;
}

// Collects tokens up to the next separator. A single token loses its quotes or brackets, but
// several are given as raw text from the first to the last: 'a' alone yields a, while 'a' b keeps
// its quotes.
int16_t TokenizerNextItem(Tokenizer* t, char* delimiter, int16_t trim, int16_t oneLevel) {
    if (delimiter) *delimiter = 0;
    int32_t count = 0, firstStart = 0, firstEnd = 0, lastEnd = 0, firstStrip = 0;
    int16_t firstCode = 0, code = 0;
    for (;;) {
        code = TokenizerClassify(t);
        if (code == kScanError) {
            TextBufSet(&t->token, nullptr);
            return kScanError;
        }
        // The separator has been consumed by now, so the next call starts behind it.
        if (code == kTokSeparator || code == kScanEnd) break;
        if (++count == 1) {
            firstStart = t->tokenStart;
            firstEnd = t->position;
            firstCode = code;
            firstStrip = t->stripCount;
        }
        lastEnd = t->position;
    }
    if (count == 0) {
        TextBufSet(&t->token, nullptr);
        // Nothing before a separator is an empty item, nothing before the end is the end: "a,,b"
        // gives three items, but "a," gives only one.
        return code == kScanEnd ? kScanEnd : static_cast<int16_t>(kTokEmptyItem);
    }
    int16_t result = kTokWord;
    if (count == 1) {
        // With oneLevel set, "((a))" gives "(a)", so that a nested list can be scanned again;
        // otherwise it gives "a".
        int32_t levels = oneLevel && firstStrip > 1 ? 1 : firstStrip;
        TokenText(t, firstCode, firstStart, firstEnd, levels, delimiter);
        result = firstCode;
    } else {
        TextBufSetN(&t->token, t->text + firstStart, lastEnd - firstStart);
    }
    if (trim) TrimTrailingWhite(&t->token);
    return result;
}

std::vector<std::string> TokenizerItems(const char* text, char separator) {
    std::vector<std::string> items;
    Tokenizer t;
    TokenizerInit(&t, text ? text : "", separator, nullptr);
    char delimiter = 0;
    for (;;) {
        int16_t code = TokenizerNextItem(&t, &delimiter, 1, 1);
        // Negative codes cover the end and a scan error alike, so an unclosed quote or bracket
        // ends the list with the items found before it.
        if (code < 0) break;
        items.push_back(code == kTokEmptyItem ? std::string() : std::string(t.token.c_str()));
    }
    return items;
}

// ---------------------------------------------------------------- file scanner

namespace {

// Fills the chunk up from the file; a short read marks the end of the file.
void FillChunk(FileScanner* fs) {
    int32_t want = kFileScanChunk - fs->filled;
    if (want > 0 && !fs->endOfFile) {
        UINT got = _lread(fs->file, fs->chunk + fs->filled, static_cast<UINT>(want));
        // A failed read counts as 0 bytes, which is less than wanted and so ends the file.
        int32_t n = got == static_cast<UINT>(HFILE_ERROR) ? 0 : got;
        if (n < want) fs->endOfFile = true;
        // Only the bytes just read are converted; those in front of them went through this when
        // they were read.
        if (fs->crToSeparator) {
            for (int32_t i = fs->filled; i < fs->filled + n; ++i)
                if (fs->chunk[i] == '\r') fs->chunk[i] = ',';
        }
        fs->filled += n;
    }
    // The terminator may land at index kFileScanChunk, so the chunk needs one byte more than that.
    fs->chunk[fs->filled] = '\0';
}

}  // namespace

int16_t FileScannerOpen(FileScanner* scanner, HFILE file, char separator, int16_t crFlag) {
    scanner->file = file;
    scanner->crToSeparator = crFlag != 0;
    scanner->endOfFile = false;
    // The fill count and the end flag must be reset before FillChunk, which reads behind the
    // filled bytes and skips reading once the end is flagged.
    scanner->filled = 0;
    FillChunk(scanner);
    TokenizerInit(&scanner->tokenizer, scanner->chunk, separator, nullptr);
    return 0;
}

// Leaves the item in the tokenizer's token buffer, then prepares the chunk for the next call.
int16_t FileScannerNext(FileScanner* scanner) {
    Tokenizer& t = scanner->tokenizer;
    if (TokenizerNextItem(&t, nullptr, 1, 0) == kScanEnd) return kScanEnd;
    if (!scanner->endOfFile) {
        // Every item starts at the front of a full chunk, so only an item longer
        // than a chunk is ever cut.
        int32_t rest = scanner->filled - t.position;
        if (rest < 0) rest = 0;
        // Source and target overlap, hence memmove. With 4096 bytes filled and the position at 10,
        // 4086 bytes move to the front and up to 10 new ones follow.
        std::memmove(scanner->chunk, scanner->chunk + t.position, static_cast<size_t>(rest));
        scanner->filled = rest;
        FillChunk(scanner);
        // The chunk's content has changed, so its length is measured again and the position
        // returns to the front, where the unread rest now begins.
        t.textLength = ScanLength(scanner->chunk);
        t.position = 0;
        t.tokenStart = 0;
    }
    return 0;
}
