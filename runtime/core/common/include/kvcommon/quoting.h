// Wrapping a text in quote characters and taking the wrapping off again. Two
// forms exist: the framework's own texts (binding texts, property-set texts)
// escape backslash, CR and LF with a backslash so that they survive the
// tokenizer; SQL literals only double the quote, because standard SQL knows no
// backslash escapes and a value holding one would otherwise be stored changed.
#pragma once

#include <cstdint>

#include "kvcommon/textbuf.h"

// The framework form, for "'" and the double quote only (anything else, or a
// buffer that never held text, changes nothing): the quote is put around the
// text, a backslash goes before every backslash, LF and CR, and every inner
// quote is doubled. An empty text becomes two quotes. Returns 0.
int16_t TextBufQuote(TextBuf* buffer, char quote);

// Undoes either form, for "'" and the double quote only. With `strip`, the
// text must begin with the quote (else nothing changes), which is removed. A
// backslash is removed, and an "r" or "n" after it becomes CR or LF; a doubled
// quote leaves one; a single quote is removed. Returns 0.
int16_t TextBufUnquote(TextBuf* buffer, char quote, int16_t strip);

// Sets the buffer to `string` written as an SQL text literal: in single quotes
// with inner quotes doubled, every other character as it is. A null string
// leaves the buffer unchanged. Returns 0.
int16_t TextBufSetQuoted(TextBuf* buffer, const char* string);
