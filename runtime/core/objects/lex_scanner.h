// The scanner record shared by the statement analysers and the object-reference
// parser: tokens of SQL-like texts (quoted strings, words, delimiters and
// keywords from caller-given lists) and the parts of one object reference.
#pragma once

#include <cstdint>

#include "kvcommon/textbuf.h"

class CRtApplication;
class CRtFormBase;
class CRtObject;
class CRecordObject;

// Token codes of LexNext.
inline constexpr int16_t kLexString = 100;  // single-quoted string
inline constexpr int16_t kLexWord = 101;    // word, or a group in double quotes, braces, brackets, back quotes
inline constexpr int16_t kLexDelimiterBase = 200;
inline constexpr int16_t kLexKeywordBase = 400;
inline constexpr int16_t kLexEnd = -300;
inline constexpr int16_t kLexErrBadGroup = -12118;  // "Delimited string ends with illegal character"

// Numbers of the standard lists (LexDefaultKeywords, LexDefaultDelimiters).
inline constexpr int16_t kLexKwBetween = 401, kLexKwBy = 402, kLexKwDelete = 403, kLexKwFrom = 404, kLexKwGroup = 405,
                         kLexKwGroupBy = 406, kLexKwIn = 407, kLexKwInsert = 408, kLexKwIs = 409, kLexKwLike = 410,
                         kLexKwOrder = 411, kLexKwOrderBy = 412, kLexKwSelect = 413, kLexKwUpdate = 414,
                         kLexKwValues = 415, kLexKwWhere = 416;
inline constexpr int16_t kLexDlmEquals = 201, kLexDlmNotEqualLast = 207, kLexDlmComma = 208, kLexDlmSingleQuote = 215,
                         kLexDlmDoubleQuote = 216;

// Scanner flags.
inline constexpr uint16_t kLexFlagWhiteBefore = 0x20;
inline constexpr uint16_t kRefFlagForm = 0x01, kRefFlagObject = 0x02, kRefFlagPort = 0x04, kRefFlagStartColumn = 0x08,
                          kRefFlagEndColumn = 0x10, kRefFlagWildcard = 0x40, kRefFlagMemVar = 0x80;

inline constexpr int kRefPartSize = 32;  // a part's buffer: 30 characters are allowed
inline constexpr int kRefMaxPartLength = 30;

struct LexScanner {
    int16_t position = 0;
    int16_t tokenStart = 0;
    uint16_t flags = 0;
    CRtObject* object = nullptr;  // what the last reference resolved to
    int16_t readable = 1;
    int16_t writable = 1;
    CRtObject* column = nullptr;  // the column yielded by the last resolution step
    CRtFormBase* form = nullptr;
    uint8_t firstChar[256] = {};
    const char* delimiters = nullptr;  // NUL-separated, ended by an empty entry
    const char* keywords = nullptr;
    CRtApplication* application = nullptr;
    int16_t nextColumn = 1;
    int16_t endColumn = 0;
    const char* text = nullptr;
    char objectName[kRefPartSize] = "";
    char portName[kRefPartSize] = "";
    char startColumn[kRefPartSize] = "";
    char endColumnText[kRefPartSize] = "";
    char emptyList[2] = {0, 0};
};

extern const char LexDefaultKeywords[];
extern const char LexDefaultDelimiters[];

// Starts `scanner` on `text` (0 and nothing else for a null text). A null list
// means an empty one; a null form means the application's current form.
int16_t LexInit(CRtApplication* app, const char* text, const char* delimiters, const char* keywords, CRtFormBase* form,
                LexScanner* scanner);
// The next token; its text goes to `out`.
int16_t LexNext(LexScanner* scanner, TextBuf* out);
// As LexNext, but strings and groups come with their quotes and brackets.
int16_t LexNextRaw(LexScanner* scanner, TextBuf* out);
// Collects a run of strings and words; the length collected, or the last
// (negative) token code when nothing was collected.
int16_t LexCollectWords(LexScanner* scanner, TextBuf* out);
// The table list after "from": 0 without "from", else 1 + the commas counted.
int16_t LexGetFromTable(LexScanner* scanner, TextBuf* table, TextBuf* alias);
// The column list after "order by" without separators between words and commas. 0.
int16_t LexGetOrderBy(LexScanner* scanner, TextBuf* list);
// 1 for the comparison and arithmetic delimiters and for between, in, like.
int16_t LexIsOperator(int16_t code);
