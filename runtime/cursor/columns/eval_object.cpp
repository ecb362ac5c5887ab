// The expression object's parse and evaluation, the type mapping between the
// evaluator and ODBC, value texts in both directions, and the one-shot
// evaluation the columns' value and default expressions use.
#include "eval_object.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "application.h"
#include "column.h"
#include "cursor.h"
#include "data_stream.h"
#include "expr_column.h"
#include "kv/text_compare.h"
#include "kvcommon/farstr.h"
#include "kvlib/eval_callbacks.h"
#include "kvutl/bcd.h"
#include "kvutl/dates.h"
#include "kvutl/evaluator.h"

namespace {

// Reading and writing share these patterns, so a text from EvlResultAsText can be read back by
// EvlValueFromText. Times are written with a printf format instead, which has to stay in step with
// kIsoTime.
constexpr char kIsoDate[] = "%Y-%m-%d";
constexpr char kIsoTime[] = "%H:%M:%S";
constexpr int kTimePartMax = 60;
constexpr int16_t kSqlLogical = -7;

// Without an application there is nowhere to trace to, so the message is dropped. The detail may
// be null and follows the head directly, so the head brings its own separator.
void TraceError(CRtApplication* app, const char* head, const char* detail) {
    if (!app) return;
    std::string line = head;
    if (detail) line += detail;
    RtTrace(*app, 1, line.c_str());
}

bool EqualsNoCase(const char* a, const char* b) { return CompareText(a, b, true) == 0; }

}  // namespace

// Reduces the library's result to its sign, so callers may test for exactly -1, 0 or 1.
int16_t CompareText(const char* first, const char* second, bool ignoreCase) {
    int r = kv::CompareText(first, second, ignoreCase);
    return static_cast<int16_t>(r < 0 ? -1 : r > 0 ? 1 : 0);
}

// ---------------------------------------------------------------- type mapping

int16_t EvlTypeToSqlType(int16_t evlType) {
    // The numeric type has no case here and gives -1, which ParseCommon treats as a syntax error
    // even when the evaluator accepted the expression.
    switch (evlType) {
    case kEvlDate:
        return SQL_DATE;
    case kEvlChar:
        return SQL_CHAR;
    case kEvlLong:
        return SQL_INTEGER;
    case kEvlDecimal:
        return SQL_DECIMAL;
    case kEvlLogical:
        return kSqlLogical;
    case kEvlTime:
        return SQL_TIME;
    case kEvlTimestamp:
        return SQL_TIMESTAMP;
    default:
        return -1;
    }
}

// Not a true inverse of EvlTypeToSqlType, because several SQL types share one evaluator type:
// SQL_DOUBLE becomes kEvlDecimal, which maps back to SQL_DECIMAL.
int16_t SqlTypeToEvlType(int16_t sqlType) {
    switch (sqlType) {
    case SQL_DATE:
        return kEvlDate;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return kEvlChar;
    case SQL_INTEGER:
    case SQL_SMALLINT:
        return kEvlLong;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
        return kEvlDecimal;
    case kSqlLogical:
        return kEvlLogical;
    case SQL_TIME:
        return kEvlTime;
    case SQL_TIMESTAMP:
        return kEvlTimestamp;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------- value texts

int16_t EvlValueFromText(int16_t type, const char* text, void* out, int16_t* length) {
    if (!text) text = "";
    if (!out) return -1;
    switch (type) {
    case kEvlDate:
        return KV_CONVERTDATE(text, DTCNV_TEXT, out, DTCNV_STRUCT, kIsoDate) == 0 ? 0 : -1;
    case kEvlChar: {
        size_t n = std::strlen(text);
        // A negative or null length means no limit. The terminator comes after the counted
        // characters: with *length 4, "abcdef" is stored as "abcd", the terminator goes to index 4
        // and *length stays 4.
        if (length && *length >= 0 && n > static_cast<size_t>(*length)) n = static_cast<size_t>(*length);
        std::memcpy(out, text, n);
        static_cast<char*>(out)[n] = '\0';
        if (length) *length = static_cast<int16_t>(n);
        return 0;
    }
    case kEvlLong: {
        char* end = nullptr;
        long v = std::strtol(text, &end, 10);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        // Only blanks and tabs may follow the digits: "42 " gives 42, while "42x" and "3.7" are
        // refused and leave the output untouched.
        if (end && *end) return -1;
        *static_cast<int32_t*>(out) = static_cast<int32_t>(v);
        return 0;
    }
    case kEvlDecimal:
    case kEvlNumeric:
        // An empty value reads as zero: the evaluator takes no empty decimal text.
        StrCopyN(static_cast<char*>(out), text[0] ? text : "0", kEvlDblTextSize);
        return 0;
    // No text is refused here: "TRUE" and "1" give 1, anything else, such as "yes" or " 1", gives
    // 0.
    case kEvlLogical:
        *static_cast<int16_t*>(out) = (EqualsNoCase(text, "true") || std::strcmp(text, "1") == 0) ? 1 : 0;
        return 0;
    case kEvlTime:
        return KV_CONVERTTIME(text, DTCNV_TEXT, out, DTCNV_STRUCT, kIsoTime) == 0 ? 0 : -1;
    case kEvlTimestamp: {
        // The date part ends at the first blank or control character. The unsigned comparison
        // keeps bytes above 127 from counting as negative and ending it early.
        const char* split = text;
        while (*split && static_cast<unsigned char>(*split) >= '!') ++split;
        std::string datePart(text, static_cast<size_t>(split - text));
        while (*split == ' ') ++split;
        std::string timePart(split);
        if (timePart.size() > static_cast<size_t>(kTimePartMax)) timePart.resize(kTimePartMax);
        EvlDateStruct d{};
        EvlTimeStruct t{};
        if (KV_CONVERTDATE(datePart.c_str(), DTCNV_TEXT, &d, DTCNV_STRUCT, kIsoDate) != 0) return -1;
        // The time is optional: with no time part, t keeps its zeros and the value means midnight.
        // A time part that is present must convert.
        if (!timePart.empty() && KV_CONVERTTIME(timePart.c_str(), DTCNV_TEXT, &t, DTCNV_STRUCT, kIsoTime) != 0) {
            return -1;
        }
        // The output is written only after both parts have converted, so a failure leaves it
        // unchanged. The fraction is set to 0.
        auto* ts = static_cast<EvlTimestampStruct*>(out);
        *ts = EvlTimestampStruct{d.year, d.month, d.day, t.hour, t.minute, t.second, 0};
        return 0;
    }
    default:
        return -1;
    }
}

// The null flag is not examined, so telling NULL from a number is up to the caller.
int16_t EvlResultToBcd(const EvlResult* value, EvlBcd* out) {
    if (!value || !out) return -1;
    EvlBcd zero{};
    switch (value->type) {
    case kEvlLong: {
        EvlBcd whole{};
        // A long takes two steps: first a decimal of precision 18 and scale 0, then a rescale to
        // four decimals, so 7 becomes 7.0000.
        if (EVLCNVLONGTOBCD(value->value.lng, &whole, 18) != 0) return -1;
        return EVLCNVBCDTOBCD(&whole, out, 18, 18, 0, 4) == 0 ? 0 : -1;
    }
    case kEvlDecimal:
    case kEvlNumeric:
        return EVLCNVBCDTOBCD(&value->value.bcd, out, value->precision, 18, value->scale, 4) == 0 ? 0 : -1;
    default:
        *out = zero;
        return -1;
    }
}

// False leaves the output as it was, which lets callers tell NULL from an empty text.
bool EvlResultAsText(const EvlResult& r, TextBuf* out) {
    if (r.nullFlag == kEvlNull) return false;
    char text[kEvlDblTextSize + 2] = "";
    switch (r.type) {
    case kEvlDate:
        if (KV_CONVERTDATE(&r.value.date, DTCNV_STRUCT, text, DTCNV_TEXT, kIsoDate) != 0) return false;
        break;
    case kEvlChar:
        TextBufSet(out, r.value.text ? r.value.text : "");
        return true;
    case kEvlLong:
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(r.value.lng));
        break;
    case kEvlDecimal:
    // The converted text may start with blanks, which are skipped so that the number begins at the
    // first character.
    case kEvlNumeric: {
        EVLCNVBCDTOSTR(&r.value.bcd, text, r.precision, r.scale);
        const char* p = text;
        while (*p == ' ') ++p;
        TextBufSet(out, p);
        return true;
    }
    case kEvlLogical:
        TextBufSet(out, r.value.logical ? "true" : "false");
        return true;
    case kEvlTime:
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", r.value.time.hour, r.value.time.minute, r.value.time.second);
        break;
    case kEvlTimestamp: {
        // The date goes through the library conversion and the time is appended with two digits
        // per part, so 9:5:7 reads 09:05:07. The fraction is not written.
        const EvlTimestampStruct& ts = r.value.timestamp;
        EvlDateStruct d{ts.year, ts.month, ts.day};
        char date[kDtMaxFormatted] = "";
        if (KV_CONVERTDATE(&d, DTCNV_STRUCT, date, DTCNV_TEXT, kIsoDate) != 0) return false;
        std::snprintf(text, sizeof text, "%s %02u:%02u:%02u", date, ts.hour, ts.minute, ts.second);
        break;
    }
    default:
        return false;
    }
    TextBufSet(out, text);
    return true;
}

// ---------------------------------------------------------------- CEval

CEval::CEval() : columnCallback(&EVAL_COL_CALLBACK), dataCallback(&EVAL_DATA_CALLBACK) {}

CEval::~CEval() {
    FreeTree();
    TextBufFree(&extremeText);
}

// Also clears the owner and the cursor, so the parse methods set those after calling it. The
// aggregate accumulators, the application and the resolve host are kept. Repeated calls find a
// null tree and an empty result.
void CEval::FreeTree() {
    if (tree) EVLFREEPOOLMEM(&tree);
    tree = nullptr;
    resultType = 0;
    owner = nullptr;
    cursor = nullptr;
    state = 0;
    // The result is released before it is overwritten, since the assignment would lose whatever it
    // still holds.
    EVLFREERESULT(&result);
    result = EvlResult{};
    dependency = nullptr;
}

// The column callback receives this object as its context, so owner, cursor and resolveHost must
// be in place before the call. The parsed bit is set only on success, and a failed parse leaves no
// tree behind.
int16_t CEval::ParseCommon(const char* text, int16_t* sqlType) {
    int16_t type = 0;
    errorPosition = 0;
    int16_t rc = EVLPARSE(text ? text : "", &errorPosition, &tree, &type, columnCallback,
                          reinterpret_cast<intptr_t>(this), &aggregateCount);
    int16_t sql = rc == 0 ? EvlTypeToSqlType(type) : -1;
    if (rc != 0 || sql == -1) {
        if (tree) EVLFREEPOOLMEM(&tree);
        tree = nullptr;
        TraceError(application, "Error - Expression syntax error \n", text);
        return kErrExprSyntax;
    }
    resultType = type;
    if (sqlType) *sqlType = sql;
    state |= kEvalParsed;
    if (tree && tree->root) {
        resultLength = tree->root->precision;
        resultScale = tree->root->scale;
    }
    return 0;
}

int16_t CEval::Parse(const char* text, CRtObject* ownerIn, CRtApplication* app, int16_t* sqlType, void* host) {
    RegisterEvalCallbacks();
    // ParseCommon writes the type only on success, so after a syntax error the caller is left with
    // SQL_CHAR.
    if (sqlType) *sqlType = SQL_CHAR;
    application = app;
    FreeTree();
    owner = ownerIn;
    resolveHost = host;
    groupLevel = 0;
    aggregateCount = 0;
    return ParseCommon(text, sqlType);
}

int16_t CEval::ParseForCursor(CDataStream* stream, const char* text, bool logical, void* host) {
    RegisterEvalCallbacks();
    application = stream ? stream->owner : nullptr;
    FreeTree();
    cursor = stream;
    resolveHost = host;
    groupLevel = 0;
    aggregateCount = 0;
    // EvaluateCondition does not set the flags itself, so the value stored here stays in force
    // until Evaluate replaces it.
    if (logical) evaluationFlags = kEvalFlagsCondition;
    int16_t sql = 0;
    if (int16_t rc = ParseCommon(text, &sql); rc != 0) return rc;
    // ParseCommon has already set the parsed bit, so rejecting a non-logical result must undo both
    // the tree and the bit, or IsParsed would report a tree that is gone.
    if (logical && sql != kSqlLogical) {
        EVLFREEPOOLMEM(&tree);
        tree = nullptr;
        state &= ~kEvalParsed;
        TraceError(application, "Error - Expression syntax error \n", text);
        return kErrExprSyntax;
    }
    return 0;
}

// The break word holds one level in each byte. A reset takes the high byte; other passes take the
// smaller nonzero level, or 0 if both are zero. For 0x0302 a reset gives 3 and another pass 2; for
// 0x0203 both give 2. Without an SQL cursor the level is 0.
int16_t CEval::PassLevel(bool reset) const {
    auto* sql = dynamic_cast<CSqlCursor*>(cursor);
    if (!sql) return 0;
    int16_t low = static_cast<int16_t>(sql->groupBreakWord & 0xFF);
    int16_t high = static_cast<int16_t>((sql->groupBreakWord >> 8) & 0xFF);
    if (reset) return high;
    if (low != 0 && (high == 0 || high >= low)) return low;
    return high;
}

int16_t CEval::Evaluate(TextBuf* out, uint32_t flags) {
    if (!IsParsed()) return kErrExprNotParsed;
    evaluationFlags = flags;
    if (flags != kEvalFlagsCondition) evaluationFlags &= ~kEvalFlagForce;
    int16_t mode = kEvlModeValue;
    // The first matching bit wins, so 0x180, reset together with add, resets. Flags with none of
    // these bits, such as kEvalFlagOld alone, compute the value.
    if (flags & kEvalFlagReset)
        mode = kEvlModeReset;
    else if (flags & kEvalFlagAdd)
        mode = kEvlModeAdd;
    else if (flags & kEvalFlagValue)
        mode = kEvlModeValue;
    else if (flags & kEvalFlagRemove)
        mode = kEvlModeRemove;
    bool aggregates = aggregateCount > 0;
    // Returning 1 means skipped, not failed. An aggregates-only pass passes over expressions that
    // neither contain nor refer to an aggregate.
    if (cursor && (flags & kEvalFlagAggregatesOnly) && !aggregates && !(state & kEvalRefersAggregate)) return 1;
    // An accumulator has to be reset once before it can take or give values.
    if (aggregates && mode != kEvlModeReset && extremeState == kExtremeNeverReset) return 1;
    // An aggregate takes part only when its group level reaches the pass level: at pass level 2,
    // an expression of level 1 is skipped and one of level 2 runs.
    if (cursor && aggregates && groupLevel < PassLevel(mode == kEvlModeReset)) return 1;

    // Cleared only after the skip tests, so a skipped pass keeps the caller's earlier text, while
    // a NULL result leaves it empty.
    if (out) TextBufSet(out, "");
    EVLFREERESULT(&result);
    if (EVLEVAL(tree, &result, dataCallback, reinterpret_cast<intptr_t>(this), mode) != 0) {
        const char* ownerValue = nullptr;
        // The kind test must come first, because the static_cast does not check that the owner
        // really is a column.
        if (owner && owner->IsKind("CL")) ownerValue = static_cast<CColumn*>(owner)->GetValue(false);
        TraceError(application, "Error - Expression evaluation error ", ownerValue);
        return kErrExprEvaluate;
    }
    if (out && result.nullFlag != kEvlNull) {
        if (const char* t = ResultText()) TextBufSet(out, t);
    }
    // Released only after the copy, because for character values ResultText points into the result
    // itself.
    EVLFREERESULT(&result);
    return 0;
}

// Errors are negative and therefore nonzero, so callers must compare with 1 instead of testing for
// truth. NULL and non-logical results count as 0, and none of Evaluate's skip tests apply.
int16_t CEval::EvaluateCondition() {
    if (!IsParsed()) return kErrExprNotParsed;
    EVLFREERESULT(&result);
    if (EVLEVAL(tree, &result, dataCallback, reinterpret_cast<intptr_t>(this), kEvlModeValue) != 0) {
        TraceError(application, "Error - Expression evaluation error ", nullptr);
        return kErrExprEvaluate;
    }
    int16_t answer = (result.nullFlag != kEvlNull && result.type == kEvlLogical && result.value.logical == 1) ? 1 : 0;
    EVLFREERESULT(&result);
    return answer;
}

// Character values are returned in place and last only until the result is freed. Other types are
// copied into the resultText member, which the next such call overwrites.
const char* CEval::ResultText() {
    if (result.nullFlag == kEvlNull) return nullptr;
    if (result.type == kEvlChar) return result.value.text ? result.value.text : "";
    TextBuf text;
    if (!EvlResultAsText(result, &text)) return nullptr;
    StrCopyN(resultText, text.c_str(), sizeof resultText);
    return resultText;
}

// ---------------------------------------------------------------- one-shot evaluation

namespace {
// The display date format of the column of the last one-shot evaluation; the
// date callback reads date texts in it.
std::string g_currentDatePattern;
}  // namespace

const char* EvalCurrentDatePattern() { return g_currentDatePattern.empty() ? kIsoDate : g_currentDatePattern.c_str(); }

// The date pattern is set before parsing so that callbacks find it, and it stays set until the
// next one-shot evaluation. The local CEval frees its tree on each return path.
int16_t EvalExpressionText(const char* text, CColumn* column, CRtApplication* app, TextBuf* out, int16_t* sqlType) {
    g_currentDatePattern = column ? column->displayDateFormat : "";
    CEval eval;
    if (int16_t rc = eval.Parse(text, column, app, sqlType, nullptr); rc != 0) return rc;
    return eval.Evaluate(out, kEvalFlagOld);
}

// ---------------------------------------------------------------- the columns' expression services

namespace {

int16_t EvalForColumn(CColumn& column, const char* expression, int16_t flags, TextBuf* out) {
    CRtApplication* app = column.owner;
    // A column without an application of its own borrows that of its owning object, so errors can
    // still be traced.
    if (!app && column.columnOwner) app = column.columnOwner->owner;
    g_currentDatePattern = column.displayDateFormat;
    CEval eval;
    if (int16_t rc = eval.Parse(expression, &column, app, nullptr, nullptr); rc != 0) return rc;
    // The detour through uint16_t prevents sign extension: -1 becomes 0xFFFF and not 0xFFFFFFFF,
    // which Evaluate would take for kEvalFlagsCondition.
    return eval.Evaluate(out, static_cast<uint32_t>(static_cast<uint16_t>(flags)));
}

int16_t ParseForColumn(CColumn& column, const char* text) { return ColumnParseValidation(column, text); }

}  // namespace

// Columns reach the evaluator through these function pointers, so their code need not call this
// one directly.
ColumnExprService MakeEvalColumnService() {
    ColumnExprService service;
    service.evalToText = &EvalForColumn;
    service.parseValidation = &ParseForColumn;
    service.computedValue = &ComputedColumnValue;
    return service;
}
