// Quoting and unquoting of text literals.
#include "kvcommon/quoting.h"

#include <string>

namespace {

bool IsQuoteChar(char c) { return c == '\'' || c == '"'; }

// Builds the quoted form of the buffer's text. Only the framework's own form
// escapes: SQL literals keep backslashes and line ends exactly.
void Quote(TextBuf* buffer, char quote, bool escapes) {
    std::string out;
    out.reserve(static_cast<size_t>(buffer->length) * 2 + 2);
    out += quote;
    for (int32_t i = 0; i < buffer->length; ++i) {
        char c = buffer->text[i];
        if (escapes && (c == '\\' || c == '\n' || c == '\r')) out += '\\';
        if (c == quote) out += quote;
        out += c;
    }
    out += quote;
    TextBufSet(buffer, out.c_str());
}

}  // namespace

int16_t TextBufQuote(TextBuf* buffer, char quote) {
    if (!buffer || !buffer->text || !IsQuoteChar(quote)) return 0;
    Quote(buffer, quote, true);
    return 0;
}

int16_t TextBufUnquote(TextBuf* buffer, char quote, int16_t strip) {
    if (!buffer || !buffer->text || !IsQuoteChar(quote)) return 0;
    int32_t i = 0;
    if (strip) {
        if (buffer->text[0] != quote) return 0;
        i = 1;
    }
    const char* s = buffer->text;
    int32_t n = buffer->length;
    std::string out;
    out.reserve(static_cast<size_t>(n));
    while (i < n) {
        char c = s[i];
        if (c == '\\') {
            // The escaped character is then looked at on its own: a quote after
            // a backslash is still a quote, a second backslash stays as text.
            if (++i >= n) break;
            c = s[i];
            if (c == 'r')
                c = '\r';
            else if (c == 'n')
                c = '\n';
        }
        if (c == quote) {
            if (i + 1 < n && s[i + 1] == quote) {
                out += quote;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        out += c;
        ++i;
    }
    TextBufSet(buffer, out.c_str());
    return 0;
}

int16_t TextBufSetQuoted(TextBuf* buffer, const char* string) {
    if (!buffer || !string) return 0;
    if (TextBufSet(buffer, string) < 0) return 0;
    Quote(buffer, '\'', false);
    return 0;
}
