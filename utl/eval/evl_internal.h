// Internal interface of the evaluator: the scanner, parser and evaluator state
// of the library instance, token classes, the built-in table, the pool and the
// internal steps that the evaluator's files call in one another.
#pragma once

#include <cstdint>

#include "kv/evl_types.h"

// ---------------------------------------------------------------- tokens
// EvlTokenClass: what EvlGetTokken returns (or a failure code).
enum EvlTokenClass : int16_t {
    kTokText = 31,       // quoted text constant
    kTokShortInt = 32,   // integer constant of at most 32767
    kTokLongInt = 33,    // integer constant of 32768 to 2147483647
    kTokDecimal = 34,    // decimal constant
    kTokLogical = 35,    // "true", "false"
    kTokLogicalOp = 41,  // and, or, not
    kTokRelOp = 42,      // < <= = >= > <> like soundex
    kTokArithOp = 43,    // + - * / % **
    kTokBuiltIn = 75,    // built-in function name
    kTokName = 201,      // name (unquoted word or double-quoted name)
    kTokOpen = 202,      // "("
    kTokClose = 203,     // ")"
    kTokIf = 204,
    kTokComma = 205,
    kTokThen = 206,
    kTokElse = 207,
    kTokEndif = 208,
    kTokPoint = 209,  // the operator table's "." (never returned)
    kTokElseIf = 210,
    kTokEnd = 500,  // end of the text
};

// Longest token text (plus a NUL), longest quoted text, and the part of an
// unquoted name that is kept.
constexpr int kEvlMaxToken = 1024;
constexpr int kEvlMaxQuotedText = 1023;
constexpr int kEvlMaxNameKept = 128;

// How deeply factors may nest in one another (brackets, calls, IF, NOT,
// signs): each level costs stack in the parser and the evaluator, so an
// expression nested deeper is refused as too complex, with the status of an
// exhausted resource (21003). Chains of one operator (a + b + c ..., runs of
// signs or of NOT) nest nothing and are not limited.
constexpr int kEvlMaxNesting = 1000;
constexpr int16_t kEvlErrTooComplex = kEvlErrNoMemory;

// EvlScanState: the scanner state shared by tokenizer and parser, one per
// library instance.
struct EvlScanState {
    const char* pos = nullptr;         // next unread character
    const char* tokenStart = nullptr;  // first character of the last token read
    char text[kEvlMaxToken + 1] = {};
    int16_t length = -1;
    int16_t code = -1;
    int16_t cls = -1;
};
extern EvlScanState g_evlScan;

int16_t EvlGetTokken();
int16_t EvlChkNum();

// ---------------------------------------------------------------- built-in table
struct EvlBuiltInEntry {
    const char* name;
    int16_t aggregate;          // 1 for an aggregate
    EvlBuiltInHandler handler;  // null: the call yields NULL (aggregates go to slot 9)
    int16_t resultType;         // EvlValueType used by the type inference
    int16_t aggKind;            // EvlAggKind of an aggregate
    int16_t argCount;           // -1: any number
};
constexpr int kEvlBuiltInCount = 65;
constexpr int kEvlMaxArgs = 15;
// The row `row` (0 to 64), or null outside the table.
const EvlBuiltInEntry* EvlBuiltInRow(int row);
// The row of a name (ASCII case-insensitive), or -1.
int EvlFindBuiltIn(const char* name);

// ---------------------------------------------------------------- pool
// The pool that EVLALLOCMEM serves. An evaluation's pool takes its first
// block on first use, so an evaluation that allocates nothing costs no block.
struct EvlPoolHandle {
    EvlPool* head = nullptr;
};
extern EvlPoolHandle* g_evlCurrentPool;
// Takes the first block of `pool` (4096 usable bytes). 0 or -1.
int16_t EvlPoolCreate(EvlPoolHandle* pool);
// Memory from `pool`; null when none can be had.
void* EvlPoolAlloc(EvlPoolHandle* pool, uint32_t size);
// Frees every block of a chain.
void EvlPoolFree(EvlPool* head);

// ---------------------------------------------------------------- evaluator state
struct EvlEvalState {
    EvlDataCallback dataCallback = nullptr;
    intptr_t context = 0;
    int16_t mode = 0;
};
extern EvlEvalState g_evlEval;

// The host callback slots of EVLSETCALLBACK.
EvlProc EvlCallbackSlot(int16_t slot);
// The case-insensitive setting of EVLIGNORECASE.
bool EvlIgnoreCase();

// The library's work buffer for converted text (310 characters and the NUL),
// shared by the conversions; it holds nothing between calls.
constexpr int kEvlWorkBufferSize = 311;
char* EvlWorkBuffer();

// Evaluation steps reached across files.
int16_t EvlEvalRoot(EvlNode* node, EvlResult* result);
int16_t EvlIntEval(EvlNode* node, EvlResult* result);
int16_t EvlIntFindResultType(EvlNode* node, int16_t* type);
void EvlPresetNullLong(EvlResult* result);
void EvlSetNull(EvlResult* result, int16_t type, int16_t precision, int16_t scale);

// Typed arithmetic of two present values (codes 21 to 26).
int16_t EvlIntArithOpEval(const EvlResult* left, const EvlResult* right, int16_t op, EvlResult* result);

// Reads a decimal integer the way the conversions do: leading blanks and
// tabs, an optional sign, digits up to the first other character (0 when
// none). `digits` (may be null) receives the number of digits read.
int32_t EvlReadLong(const char* text, int* digits = nullptr);

// The whole part of a double as a 32-bit integer; false (and 0) when it
// lies outside the 32-bit range or is not a number, where a plain conversion
// would be undefined. The evaluator reports such values as overflow (21026).
bool EvlWholeToInt32(double v, int32_t* out);

// Dates and times (the settings are read before the first use).
int16_t EvlusrCnvCharToDT(int16_t type, const char* text, void* out);
int16_t EvlAddAmPm(uint16_t* hour, int16_t kind);
int16_t EvlCalcWeekOfYear(int32_t year, int16_t month, int16_t day);
int EvlDaysInMonth(int year, int month);  // 0 for a month outside 1-12
constexpr double kEvlMillisPerDay = 86400000.0;

// The date and time settings of the library instance.
struct EvlDateTimeSettings {
    char dateSep = '/';
    char parts[3][6] = {"MM", "DD", "YY"};
    char timeSep = ':';
    int16_t clock = 1;  // 1 twelve-hour, 2 twenty-four-hour
    char am[5] = "AM";
    char pm[5] = "PM";
    int yearLen = -1;  // cached lengths of the parts that begin with Y, M, D
    int monthLen = -1;
    int dayLen = -1;
};
const EvlDateTimeSettings& EvlSettings();
// Checks and normalises the three short-date parts in place.
void EvlValidateDateFormat(char* first, char* second, char* third);
