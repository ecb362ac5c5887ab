// The token scanner over statement texts and attribute lists.
#include "lex_scanner.h"

#include <cstring>
#include <string>

#include "application.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"

// NUL-separated lists ended by an empty entry.
const char LexDefaultKeywords[] =
    "between\0by\0delete\0from\0group\0groupby\0in\0insert\0is\0like\0order\0orderby\0select\0update\0values\0where\0";
// A token code is 200 plus the entry's place in this list, so the order is fixed by the kLexDlm
// constants: "=" is 201, "," is 208. Matching takes the first entry that fits, so ">=" must stand
// before ">" and "**" before "*"; otherwise ">=" would be read as two tokens.
const char LexDefaultDelimiters[] = "=\0>=\0<=\0<>\0<\0>\0!=\0,\0+\0-\0**\0/\0*\0%\0'\0\"\0";

namespace {

constexpr char kErrorMarker[] = "<---";

bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

// Gives 0 for a character that opens no group, which LexNext uses as its test. Quotes close
// themselves.
char GroupCloser(char opener) {
    switch (opener) {
    case '\'':
    case '"':
    case '`':
        return opener;
    case '{':
        return '}';
    case '[':
        return ']';
    default:
        return 0;
    }
}

// Marks where the scan stopped in the application's current-object text.
void MarkError(LexScanner* s, int32_t from) {
    // Without an application the error code is still returned; only the marked text is lost.
    if (!s->application) return;
    // The copy ends at position, so the caller must move position first. For 'ab'x the recorded
    // text is 'ab'<---.
    std::string text(s->text + from, static_cast<size_t>(s->position - from));
    text += kErrorMarker;
    TextBufSet(&s->application->currentObject, text.c_str());
}

// The 1-based number of the delimiter that begins `at`, its length in *length.
int16_t MatchDelimiter(const LexScanner* s, const char* at, int32_t* length) {
    int16_t n = 1;
    for (const char* d = s->delimiters; *d; d += std::strlen(d) + 1, ++n) {
        // The first entry that fits wins, not the longest one.
        if (StrPrefixCompareNoCase(d, at) == 0) {
            *length = StrLength(d);
            return n;
        }
    }
    return 0;
}

// Compares the whole word, unlike MatchDelimiter, so "ordering" is not taken for "order".
int16_t MatchKeyword(const LexScanner* s, const char* word) {
    int16_t n = 1;
    for (const char* k = s->keywords; *k; k += std::strlen(k) + 1, ++n) {
        if (StrCompareNoCase(k, word) == 0) return n;
    }
    return 0;
}

// Reads a quoted or bracketed group from its opener to its closer and returns the content without
// them. Blanks are held back until another character follows, so those just before the closer are
// dropped. The source 'it''s  ' gives it's and the code 100.
int16_t ScanGroup(LexScanner* s, TextBuf* out) {
    const char* t = s->text;
    char opener = t[s->position];
    char closer = GroupCloser(opener);
    std::string content;
    std::string pendingBlanks;
    int32_t p = s->position + 1;
    bool closed = false;
    while (t[p]) {
        char c = t[p];
        if (c == closer) {
            // A doubled closer stands for one literal closer, in brackets as well as in quotes:
            // [a]]b] gives a]b.
            if (t[p + 1] == closer) {
                content += pendingBlanks;
                pendingBlanks.clear();
                content += closer;
                p += 2;
                continue;
            }
            ++p;
            closed = true;
            break;
        }
        if (IsBlank(static_cast<unsigned char>(c))) {
            pendingBlanks += c;
        } else {
            content += pendingBlanks;
            pendingBlanks.clear();
            content += c;
        }
        ++p;
    }
    if (!closed) content += pendingBlanks;
    // Position moves before the check, because MarkError copies up to it and a failed group must
    // not be scanned again.
    s->position = static_cast<int16_t>(p);
    auto after = static_cast<unsigned char>(t[p]);
    // tokenStart was set by LexNext. An unclosed group fails here, and so does one that runs
    // straight into a letter, as in 'a'b.
    bool proper = closed && after <= '0' && t[p - 1] == closer && p - s->tokenStart >= 2;
    if (!proper) {
        MarkError(s, s->tokenStart);
        return kLexErrBadGroup;
    }
    TextBufSet(out, content.c_str());
    // Groups skip the keyword lookup, so "from" in double quotes is a word (101) and not the
    // keyword (404).
    return opener == '\'' ? kLexString : kLexWord;
}

}  // namespace

// Only pointers to the text and the lists are kept, so they must outlive the scan. The fields for
// the last resolved reference (object, column, the name parts) are not reset here.
int16_t LexInit(CRtApplication* app, const char* text, const char* delimiters, const char* keywords, CRtFormBase* form,
                LexScanner* scanner) {
    if (!scanner || !text) return 0;
    scanner->emptyList[0] = scanner->emptyList[1] = '\0';
    scanner->application = app;
    scanner->text = text;
    scanner->position = 0;
    scanner->tokenStart = 0;
    scanner->flags = 0;
    scanner->delimiters = delimiters ? delimiters : scanner->emptyList;
    scanner->keywords = keywords ? keywords : scanner->emptyList;
    scanner->form = form ? form : (app ? app->currentForm : nullptr);
    scanner->nextColumn = 1;
    scanner->endColumn = 0;
    std::memset(scanner->firstChar, 0, sizeof scanner->firstChar);
    // Notes the upper-cased first character of each delimiter, so that LexNext walks the list only
    // where a match is possible. The table belongs to this list and has to be rebuilt if
    // delimiters changes.
    for (const char* d = scanner->delimiters; *d; d += std::strlen(d) + 1) {
        scanner->firstChar[static_cast<unsigned char>(kv::ToUpperAscii(d[0]))] = 1;
    }
    return 0;
}

// Skips blanks, then tries a group, a delimiter and a word, in that order. From a>=5 the default
// lists yield a (101), >= (202) and 5 (101). At the end of the text position stays put, so further
// calls return kLexEnd again.
int16_t LexNext(LexScanner* s, TextBuf* out) {
    TextBufSet(out, "");
    s->flags &= ~kLexFlagWhiteBefore;
    if (!s->text) return kLexEnd;
    const char* t = s->text;
    while (t[s->position] && static_cast<unsigned char>(t[s->position]) < '!') {
        ++s->position;
        s->flags |= kLexFlagWhiteBefore;
    }
    s->tokenStart = s->position;
    if (!t[s->position]) return kLexEnd;
    // Groups come before delimiters, so a quote in the default list never comes back as a
    // delimiter token; it only ends a word that runs into it.
    if (GroupCloser(t[s->position])) return ScanGroup(s, out);

    int32_t p = s->position;
    while (t[p] && static_cast<unsigned char>(t[p]) >= '!') {
        if (s->firstChar[static_cast<unsigned char>(kv::ToUpperAscii(t[p]))]) {
            int32_t length = 0;
            if (int16_t n = MatchDelimiter(s, t + p, &length); n > 0) {
                if (p == s->tokenStart) {
                    TextBufSetN(out, t + p, length);
                    s->position = static_cast<int16_t>(p + length);
                    return static_cast<int16_t>(kLexDelimiterBase + n);
                }
                // The delimiter is left unread and becomes the next token.
                break;
            }
        }
        ++p;
    }
    TextBufSetN(out, t + s->tokenStart, p - s->tokenStart);
    s->position = static_cast<int16_t>(p);
    if (int16_t k = MatchKeyword(s, out->c_str()); k > 0) return static_cast<int16_t>(kLexKeywordBase + k);
    return kLexWord;
}

// Works because LexNext leaves tokenStart and position around the token just read; keywords and
// delimiters already carry their source text.
int16_t LexNextRaw(LexScanner* s, TextBuf* out) {
    int16_t code = LexNext(s, out);
    if (code == kLexString || code == kLexWord) {
        TextBufSetN(out, s->text + s->tokenStart, s->position - s->tokenStart);
    }
    return code;
}

// The token that ends the run is consumed too, so scanning goes on after it.
int16_t LexCollectWords(LexScanner* s, TextBuf* out) {
    TextBufSet(out, "");
    int16_t start = s->position;
    std::string collected;
    int count = 0;
    TextBuf token;
    int16_t code;
    while ((code = LexNextRaw(s, &token)) == kLexString || code == kLexWord) {
        if (s->flags & kLexFlagWhiteBefore) collected += ' ';
        collected += token.c_str();
        ++count;
    }
    if (count == 0) return code < 0 ? code : 0;
    // A lone token is read again through LexNext to lose its quotes; the second call then consumes
    // the ending token again, so position ends where it does for longer runs.
    if (count == 1) {
        s->position = start;
        LexNext(s, out);
        collected = out->c_str();
        LexNext(s, &token);
    }
    std::string trimmed = collected;
    TextBufSet(out, trimmed.c_str());
    if (out->text) StrTrim(out->text);
    out->length = static_cast<int16_t>(StrLength(out->c_str()));
    return out->length;
}

// The codes compared here are numbers in the default lists, so the scanner must have been started
// with those. For "from own . tab t, u" the table is own.tab, the alias t and the result 2.
int16_t LexGetFromTable(LexScanner* s, TextBuf* table, TextBuf* alias) {
    TextBufSet(table, "");
    TextBufSet(alias, "");
    TextBuf token;
    int16_t code;
    while ((code = LexNext(s, &token)) != kLexKwFrom) {
        if (code < 0) return 0;
    }
    int16_t count = 1;
    bool haveTable = false;
    bool afterTable = false;  // the previous token belongs to the first table's name
    while ((code = LexNext(s, &token)) >= 0) {
        if (code == kLexWord) {
            const char* word = token.c_str();
            if (!haveTable) {
                TextBufSet(table, word);
                haveTable = true;
                afterTable = true;
            } else if (afterTable) {
                int32_t n = table->length;
                // A name split by blanks around its dot is joined again; a word without a dot on
                // either side is the alias.
                if ((n > 0 && table->c_str()[n - 1] == '.') || word[0] == '.') {
                    TextBufAppend(table, word);
                } else {
                    if (alias->length == 0) TextBufSet(alias, word);
                    afterTable = false;
                }
            }
        } else if (code == kLexDlmComma) {
            ++count;
            afterTable = false;
        } else {
            break;
        }
    }
    return count;
}

int16_t LexGetOrderBy(LexScanner* s, TextBuf* list) {
    TextBufSet(list, "");
    TextBuf token;
    int16_t code;
    while ((code = LexNext(s, &token)) >= 0) {
        if (code == kLexKwOrder) {
            // Steps over the word after "order" without looking at it. Its result is not stored,
            // so code still holds the keyword and passes the check for a negative code below.
            LexNext(s, &token);
            break;
        }
        if (code == kLexKwOrderBy) break;
    }
    if (code < 0) return 0;
    while ((code = LexNext(s, &token)) == kLexWord || code == kLexDlmComma) TextBufAppend(list, token.c_str());
    return 0;
}

// The range holds only for the numbering of the default lists; with other lists the same codes
// stand for other entries.
int16_t LexIsOperator(int16_t code) {
    if (code >= kLexDelimiterBase + 1 && code <= kLexDelimiterBase + 16) return 1;
    return (code == kLexKwBetween || code == kLexKwIn || code == kLexKwLike) ? 1 : 0;
}
