// The evaluator's records that KVUTL30 and its callers (KVLIB30's expression
// objects, the aggregate callback) share: typed values (EvlResult), parse-tree
// nodes (EvlNode), the tree handle and its memory pool, the type, status and
// operator codes, and the shapes of the callbacks the evaluator makes.
// These records hold pointers, so they keep their field order and the widths
// of their other fields, with native pointers; nothing here is ever written to
// a file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kv/evl_bcd.h"

// ---------------------------------------------------------------- value types
// EvlValueType: the type of a value, also used by the run-time's columns.
enum EvlValueType : int16_t {
    kEvlDate = 1,       // EvlDateStruct
    kEvlChar = 2,       // pointer to NUL-terminated text
    kEvlLong = 3,       // 32-bit signed
    kEvlDecimal = 4,    // EvlBcd
    kEvlNumeric = 5,    // EvlBcd, handled exactly like a decimal
    kEvlLogical = 6,    // 16-bit, 0 or 1
    kEvlTime = 7,       // EvlTimeStruct
    kEvlTimestamp = 8,  // EvlTimestampStruct
};
constexpr int16_t kEvlFirstType = kEvlDate;
constexpr int16_t kEvlLastType = kEvlTimestamp;

// The null flag of a value: the character "0" for NULL, "1" for present.
constexpr char kEvlNull = '0';
constexpr char kEvlPresent = '1';

// The ODBC date and time structures, byte for byte (DATE_STRUCT, TIME_STRUCT,
// TIMESTAMP_STRUCT).
struct EvlDateStruct {
    int16_t year;
    uint16_t month;
    uint16_t day;
};
struct EvlTimeStruct {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};
struct EvlTimestampStruct {
    int16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint32_t fraction;
};
static_assert(sizeof(EvlDateStruct) == 6 && sizeof(EvlTimeStruct) == 6);
static_assert(sizeof(EvlTimestampStruct) == 16 && offsetof(EvlTimestampStruct, fraction) == 12);

// ---------------------------------------------------------------- status codes
// EvlStatus: 0 is success; every code of the subsystem has a name here.
enum EvlStatus : int16_t {
    kEvlOk = 0,
    kEvlErrMissing = 21001,          // missing argument or callback, unknown operator
    kEvlErrCloseBracket = 21002,     // ")" missing
    kEvlErrNoMemory = 21003,         // memory exhausted
    kEvlErrUnsupported = 21004,      // type or operation not supported
    kEvlErrTooManyArgs = 21006,      // more than 15 built-in arguments
    kEvlErrOpenBracket = 21007,      // "(" expected
    kEvlErrComma = 21008,            // "," expected
    kEvlErrThen = 21009,             // THEN expected
    kEvlErrEndif = 21010,            // ENDIF expected
    kEvlErrTokenTooLong = 21011,     // token too long
    kEvlErrQuote = 21012,            // quote not closed
    kEvlErrUnknownChar = 21013,      // a character that starts no token
    kEvlErrBadNumber = 21014,        // malformed number
    kEvlErrTrailingText = 21015,     // text after a complete expression
    kEvlErrOperandExpected = 21016,  // operand expected
    kEvlErrEndAfterArg = 21017,      // end of text after a built-in argument
    kEvlErrEndBeforeArg = 21018,     // end of text where a built-in argument starts
    kEvlErrUnexpectedEnd = 21019,    // end of text after an operator
    kEvlErrTwoOperators = 21020,     // two operators in a row; operator not valid for the types
    kEvlErrNoResult = 21021,         // no result record
    kEvlErrNullOperand = 21022,      // missing operand
    kEvlErrBuiltInRow = 21023,       // built-in row outside the table
    kEvlErrBcdIntegerLost = 21024,   // a nonzero digit does not fit a rescaled decimal
    kEvlErrBcdBadText = 21025,       // bad digit or more than 18 digits in decimal text
    kEvlErrBcdOverflow = 21026,      // decimal overflow
    kEvlErrDivideByZero = 21027,     // division by zero
    kEvlErrIfBranches = 21028,       // IF without branches; extra ENDIF
    kEvlErrInvalidDate = 21029,      // invalid date
    kEvlErrInvalidTime = 21030,      // invalid time
    kEvlErrNullExpression = 21031,   // null expression or result record; failing built-in argument check
    kEvlErrNullBuffer = 21033,       // null output buffer
    kEvlErrRounding = 21035,         // invalid rounding argument
    kEvlErrNestedAggregate = 21036,  // aggregate inside an aggregate
    kEvlErrNoDateCallback = 21039,   // date conversion callback not set
    kEvlErrIfTypes = 21040,          // IF branches of different types
};

// ---------------------------------------------------------------- operator codes
// EvlOpCode: the code of an operator node.
enum EvlOpCode : int16_t {
    kEvlOpAnd = 1,
    kEvlOpOr = 2,
    kEvlOpNot = 3,
    kEvlOpLess = 11,
    kEvlOpLessEqual = 12,
    kEvlOpEqual = 13,
    kEvlOpGreaterEqual = 14,
    kEvlOpGreater = 15,
    kEvlOpNotEqual = 16,
    kEvlOpLike = 17,
    kEvlOpSoundex = 18,
    kEvlOpAdd = 21,
    kEvlOpSubtract = 22,
    kEvlOpMultiply = 23,
    kEvlOpDivide = 24,
    kEvlOpModulo = 25,
    kEvlOpPower = 26,
    kEvlOpNegate = 27,
    kEvlOpUnaryPlus = 28,
    kEvlOpFirstBuiltIn = 75,  // 75 + row of the built-in table
    kEvlOpIf = 204,
};

// EvlNode kinds.
enum EvlNodeKind : int16_t {
    kEvlNodeOperator = 1,  // operators, built-in calls and IF
    kEvlNodeColumn = 2,
    kEvlNodeConstant = 3,
};

// EvlEvalMode: handed unchanged to the aggregate callback.
enum EvlEvalMode : int16_t {
    kEvlModeTypeQuery = -1,  // result-type query of the type inference
    kEvlModeValue = 0,       // the aggregate's current value
    kEvlModeAdd = 1,         // add the current row, then the value
    kEvlModeReset = 2,       // reset, then the value
    kEvlModeRemove = 3,      // remove the current row, then the value
};

// EvlAggKind: the aggregate kind of a built-in row.
enum EvlAggKind : int16_t {
    kEvlAggCount = 0,
    kEvlAggSum = 1,
    kEvlAggMinimum = 2,
    kEvlAggMaximum = 3,
    kEvlAggAverage = 4,
};

// ---------------------------------------------------------------- records
struct EvlNode;
struct EvlResult;

// The value area of a value or a node. The original 19 bytes held two far
// pointers; an IF node holds three native pointers, so the area is widened to
// hold them (and every value of a result).
union EvlValue {
    char* text;       // character: NUL-terminated text
    int32_t lng;      // long integer
    EvlBcd bcd;       // decimal and numeric
    int16_t logical;  // logical: 0 or 1
    EvlDateStruct date;
    EvlTimeStruct time;
    EvlTimestampStruct timestamp;
    struct {  // operator node
        EvlNode* left;
        EvlNode* right;
    } op;
    struct {  // IF node (either branch may be absent)
        EvlNode* condition;
        EvlNode* thenBranch;
        EvlNode* elseBranch;
    } cond;
    struct {                // built-in call node
        int16_t count;      // number of arguments
        EvlNode* args;      // copies of the parsed argument nodes
        EvlResult* values;  // one per argument, filled before each call
    } call;
    uint8_t bytes[3 * sizeof(void*)];
};
constexpr size_t kEvlValueAreaSize = sizeof(EvlValue);
static_assert(kEvlValueAreaSize >= 19, "the value area keeps at least its original 19 bytes");
static_assert(kEvlValueAreaSize >= 3 * sizeof(EvlNode*), "an IF node's three pointers fit the value area");
static_assert(sizeof(EvlBcd) <= kEvlValueAreaSize && sizeof(EvlTimestampStruct) <= kEvlValueAreaSize);

// EvlResult: a typed value.
struct EvlResult {
    EvlValue value;
    int16_t type;  // EvlValueType
    int16_t precision;
    int16_t scale;
    char nullFlag;  // kEvlNull or kEvlPresent
};
static_assert(offsetof(EvlResult, value) == 0);
static_assert(offsetof(EvlResult, type) == kEvlValueAreaSize);
static_assert(offsetof(EvlResult, precision) == offsetof(EvlResult, type) + 2);
static_assert(offsetof(EvlResult, scale) == offsetof(EvlResult, type) + 4);
static_assert(offsetof(EvlResult, nullFlag) == offsetof(EvlResult, type) + 6);

// EvlNode: a node of the parse tree, zero-filled when created.
struct EvlNode {
    EvlValue value;
    int16_t kind;  // EvlNodeKind
    // The EvlOpCode of an operator node; the host's column reference of a
    // column node (the host keeps a pointer there, so the field is
    // pointer-sized); 0 for a constant.
    intptr_t code;
    int16_t colNumber;  // host's column number of a column node; -1 for a constant
    int16_t type;       // EvlValueType of a column or constant
    int16_t precision;
    int16_t scale;
    char nullFlag;  // kEvlPresent for a constant
};
static_assert(offsetof(EvlNode, value) == 0);
static_assert(offsetof(EvlNode, kind) == kEvlValueAreaSize);
static_assert(offsetof(EvlNode, code) > offsetof(EvlNode, kind) && sizeof(EvlNode::code) == sizeof(void*));
static_assert(offsetof(EvlNode, type) == offsetof(EvlNode, colNumber) + 2);
static_assert(offsetof(EvlNode, precision) == offsetof(EvlNode, colNumber) + 4);
static_assert(offsetof(EvlNode, scale) == offsetof(EvlNode, colNumber) + 6);
static_assert(offsetof(EvlNode, nullFlag) == offsetof(EvlNode, colNumber) + 8);

// EvlPool: a chain of memory blocks, each beginning with this header; the
// usable space follows it. A pool is named by its first block.
struct EvlPool {
    EvlPool* next;       // next block of the chain
    uint8_t* freeByte;   // first free byte of this block
    uint16_t freeBytes;  // free bytes left in this block
    void* allocation;    // the memory block this header lives in (for freeing)
};

// EvlTree: what EVLPARSE hands out; allocated inside its own pool.
struct EvlTree {
    EvlPool* pool;  // the first block of the tree's pool
    EvlNode* root;
};

// ---------------------------------------------------------------- callbacks
// Column callback of EVLPARSE: resolves a name. 0 when resolved; the type must
// be 1 to 8. The context is handed unchanged from EVLPARSE (pointer-sized,
// because the host passes its object there).
using EvlColCallback = int16_t (*)(const char* name, intptr_t* reference, int16_t* colNumber, int16_t* type,
                                   int16_t* length, int16_t* scale, intptr_t context);
// Data callback of EVLEVAL: writes a column's value into `buffer` (character:
// the text, at most the declared length; decimal and numeric: decimal text;
// others: the binary value). `length` is in: declared length, out: the
// value's length. A null flag of kEvlNull (48) means NULL. 0 on success.
using EvlDataCallback = int16_t (*)(intptr_t reference, int16_t colNumber, void* buffer, int16_t type, int16_t* length,
                                    int16_t* scale, int16_t* nullFlag, intptr_t context);

// The host callbacks kept in the slots of EVLSETCALLBACK.
constexpr int16_t kEvlSlotCount = 16;
constexpr int16_t EVLCB_DATEFUNC = 5;
constexpr int16_t EVLCB_LIKEFUNC = 7;
constexpr int16_t EVLCB_SOUNDXFUNC = 8;
constexpr int16_t EVLCB_AGG = 9;
using EvlProc = void (*)();
// Slot 5: text to date (1), time (7) or timestamp (8) into the structure; 0
// when converted, any other value is passed on as the caller's status.
using EvlDateFunc = int16_t (*)(int16_t type, const char* text, void* structure);
// Slot 7: non-zero when the value matches the pattern.
using EvlLikeFunc = int16_t (*)(const char* value, const char* pattern);
// Slot 8: non-zero when the two texts sound alike.
using EvlSoundexFunc = int16_t (*)(const char* first, const char* second);
// Slot 9: the aggregates. `result` is the EvlResult to fill, or for mode -1 a
// 16-bit EvlValueType that receives the aggregate's result type.
using EvlAggFunc = int16_t (*)(intptr_t context, int16_t kind, int16_t mode, EvlNode* node, void* result);

// A built-in function's handler: (call node, call node, result) -> status.
using EvlBuiltInHandler = int16_t (*)(EvlNode* node, EvlNode* call, EvlResult* result);
