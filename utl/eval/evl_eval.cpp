// Evaluation of a parse tree for the current row: column values through the
// host's data callback, logical, relational, arithmetic, IF and built-in
// operators with the evaluator's treatment of NULL, and one typed result.
#include <cstring>
#include <vector>

#include "evl_internal.h"
#include "kv/ascii.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/memory.h"
#include "kvutl/trace.h"

// Walks a tree and leaves one typed value. EVLEVAL puts the host's callback, context and mode into
// this global, EvlEvalRoot opens a memory pool and starts the walk, and EvlIntEval chooses the
// routine for each node. Intermediate texts live in that pool or in the tree, so EvlEvalRoot
// copies a final text into a block of its own, which the receiver releases with EVLFREERESULT.
// State is kept in plain globals without locks: evaluations may nest, but must not run on two
// threads at once.
EvlEvalState g_evlEval;

namespace {

constexpr const char* kTagEval = "EvlEval :";
constexpr const char* kTagIntEval = "EvlIntEval :";
constexpr const char* kTagColData = "EvlGetColDataVal :";
constexpr const char* kTagLogical = "EvlIntLogicalEval :";
constexpr const char* kTagRel = "EvlIntRelEval :";
constexpr const char* kTagArith = "EvlIntArithEval :";
constexpr const char* kTagBuiltIn = "EvlIntBuiltInEval :";
constexpr const char* kTagIf = "EvlIntIfEval :";
constexpr const char* kTagUnOp = "EvlUnOp :";
constexpr const char* kTagLike = "EvlProcessLike :";
constexpr const char* kTagSoundX = "EvlProcessSoundX :";

// Decimal columns arrive here as text, and EvlWorkBuffer hands the same buffer to other code, so
// its content holds only until the next use.
char g_workBuffer[kEvlWorkBufferSize];
// Evaluation steps in progress inside one another, and their limit: several
// levels for each nesting level that the parser admits.
int g_evalDepth = 0;
constexpr int kEvlMaxEvalDepth = 8 * kEvlMaxNesting;
// Applies to all evaluations until EVLIGNORECASE changes it; EVLGENLIKE reads it directly.
bool g_ignoreCase = false;

void SetLogical(EvlResult* r, int16_t value) {
    r->type = kEvlLogical;
    r->precision = r->scale = 2;
    r->nullFlag = kEvlPresent;
    r->value.logical = value;
}

void SetNullLogical(EvlResult* r) { EvlSetNull(r, kEvlLogical, 2, 2); }

// A value's truth for AND, OR and NOT: its 16-bit number, zero false.
int16_t Truth(const EvlResult& r, bool* truth) {
    // Callers test for NULL first: EvlSetNull zeroes the value, so a NULL would read as false
    // here. When the conversion fails *truth is not written.
    int16_t n = 0;
    if (int16_t rc = EVLCNVTOSHT(r.type, r.precision, r.scale, &r.value, &n); rc != 0) {
        TrcWriteMessage(kTagLogical, "EvlCnvToSht failed %d", rc);
        return rc;
    }
    *truth = n != 0;
    return 0;
}

// The preset matters because EvlIntEval returns success without touching the result for an
// operator code it does not know; the operand then counts as NULL instead of holding leftover
// bytes.
int16_t EvalOperand(EvlNode* node, EvlResult* r, const char* tag, const char* which) {
    EvlPresetNullLong(r);
    int16_t rc = EvlIntEval(node, r);
    if (rc != 0) TrcWriteMessage(tag, "EvlIntEval (%s) failed %d", which, rc);
    return rc;
}

// Where the host writes depends on the type: text goes into a pool block, decimals arrive as text
// in the work buffer and are converted, and the other types go straight into the result's value.
int16_t GetColDataVal(EvlNode* node, EvlResult* result) {
    if (!g_evlEval.dataCallback) {
        TrcWriteMessage(kTagColData, "NULL callback function");
        return kEvlErrMissing;
    }
    int16_t type = node->type;
    int16_t declared = node->precision < 0 ? 0 : node->precision;
    void* buffer = &result->value;
    char* text = nullptr;
    if (type == kEvlChar) {
        // The block belongs to the pool of the enclosing EvlEvalRoot and is gone when that
        // returns. It has room for the declared length, the terminator and one more byte.
        text = static_cast<char*>(EvlPoolAlloc(g_evlCurrentPool, static_cast<uint32_t>(declared) + 2));
        if (!text) {
            TrcWriteMessage(kTagColData, "No memory");
            return kEvlErrNoMemory;
        }
        buffer = text;
    } else if (type == kEvlDecimal || type == kEvlNumeric) {
        // Emptied first, so that a host that writes nothing does not leave the number of an
        // earlier column to be read again.
        g_workBuffer[0] = '\0';
        buffer = g_workBuffer;
    } else {
        std::memset(&result->value, 0, sizeof result->value);
    }
    // Length goes in as the declared width and is expected back as the actual one.
    int16_t length = declared, scale = 0, nullFlag = kEvlPresent;
    int16_t rc = g_evlEval.dataCallback(node->code, node->colNumber, buffer, type, &length, &scale, &nullFlag,
                                        g_evlEval.context);
    if (rc != 0) {
        TrcWriteMessage(kTagColData, "User call back failed %d", rc);
        return rc;
    }
    // A length beyond the declared width is cut, because the terminator is stored at text[length]:
    // with 10 declared and 14 reported, it goes to index 10.
    if (type == kEvlChar && length > declared) {
        TrcWriteMessage(kTagColData, "prec = %d, Len = %d ", declared, length);
        length = declared;
    }
    if (nullFlag == kEvlNull) {
        // A NULL keeps the column's type, with precision and scale 0.
        EvlSetNull(result, type, 0, 0);
        if (type == kEvlChar) result->value.text = nullptr;
        return 0;
    }
    result->nullFlag = kEvlPresent;
    result->type = type;
    switch (type) {
    case kEvlChar:
        if (length < 0) length = 0;
        text[length] = '\0';
        result->value.text = text;
        // For text both fields carry the length. EvlEvalRoot copies by scale and IfEval tests it,
        // so whoever builds a character result must set it.
        result->precision = result->scale = length;
        break;
    case kEvlDecimal:
    case kEvlNumeric: {
        // Ends the text even if the host filled the whole buffer, so the conversion cannot read
        // past it.
        g_workBuffer[kEvlWorkBufferSize - 1] = '\0';
        int16_t p = 0, s = 0;
        if (int16_t crc = EVLCNVSTRTOBCD(g_workBuffer, &result->value.bcd, &p, &s); crc != 0) {
            TrcWriteMessage(kTagColData, "EvlCnvStrToBcd failed %d", crc);
            return crc;
        }
        // Precision and scale are those found in the number's text, not the ones declared for the
        // column.
        result->precision = p;
        result->scale = s;
        break;
    }
    case kEvlDate:
    case kEvlTime:
        result->precision = result->scale = 6;
        break;
    case kEvlLong:
        result->precision = result->scale = 4;
        break;
    case kEvlLogical:
        result->precision = result->scale = 2;
        break;
    default:  // timestamp (the parser admits only types 1 to 8)
        result->precision = result->scale = 16;
        break;
    }
    return 0;
}

// The logical operators once their first operand is known.
int16_t LogicalApply(EvlNode* node, const EvlResult& first, EvlResult* result) {
    intptr_t code = node->code;
    if (code != kEvlOpAnd && code != kEvlOpOr && code != kEvlOpNot) {
        TrcWriteMessage(kTagLogical, "Control in unknown area");
        return kEvlErrMissing;
    }
    bool firstTrue = false;
    bool firstNull = first.nullFlag == kEvlNull;
    if (!firstNull)
        if (int16_t rc = Truth(first, &firstTrue); rc != 0) return rc;

    if (code == kEvlOpNot) {
        if (firstNull) {
            TrcWriteMessage(kTagLogical, "One NULL value");
            SetNullLogical(result);
        } else {
            SetLogical(result, firstTrue ? 0 : 1);
        }
        return 0;
    }
    if (code == kEvlOpAnd) {
        // A NULL first operand settles AND at once: NULL AND 0 is NULL, not 0, and the second
        // operand is not evaluated.
        if (firstNull) return SetNullLogical(result), 0;
        // A false first operand of AND, like a true one of OR below, decides without the second,
        // so column callbacks and built-ins on the right side are not run.
        if (!firstTrue) return SetLogical(result, 0), 0;
    } else {
        if (!firstNull && firstTrue) return SetLogical(result, 1), 0;
    }
    EvlResult second;
    if (int16_t rc = EvalOperand(node->value.op.right, &second, kTagLogical, "second"); rc != 0) return rc;
    bool secondNull = second.nullFlag == kEvlNull;
    bool secondTrue = false;
    if (!secondNull)
        if (int16_t rc = Truth(second, &secondTrue); rc != 0) return rc;
    if (code == kEvlOpAnd || !firstNull) {
        // AND with a true first operand, OR with a false one: the second decides.
        if (secondNull)
            SetNullLogical(result);
        else
            SetLogical(result, secondTrue ? 1 : 0);
    } else {
        // OR with a NULL first operand: only a true second gives a value.
        if (!secondNull && secondTrue)
            SetLogical(result, 1);
        else
            SetNullLogical(result);
    }
    return 0;
}

// NULL on either side gives NULL for all these operators, LIKE and SOUNDEX included. With a NULL
// on the left the right side is not evaluated at all.
int16_t RelApply(EvlNode* node, const EvlResult& first, EvlResult* result) {
    EvlResult second;
    if (first.nullFlag == kEvlNull) return SetNullLogical(result), 0;
    if (int16_t rc = EvalOperand(node->value.op.right, &second, kTagRel, "second"); rc != 0) return rc;
    if (second.nullFlag == kEvlNull) return SetNullLogical(result), 0;

    intptr_t code = node->code;
    if (code == kEvlOpLike || code == kEvlOpSoundex) {
        bool like = code == kEvlOpLike;
        if (first.type != kEvlChar || second.type != kEvlChar) {
            if (like)
                TrcWriteMessage(kTagLike, "Like allowed only on character fields");
            else
                TrcWriteMessage(kTagSoundX, "Soundex allowed only on character fields");
            return kEvlErrUnsupported;
        }
        // A character value can be present and still have no text pointer; it is matched as an
        // empty string.
        const char* a = first.value.text ? first.value.text : "";
        const char* b = second.value.text ? second.value.text : "";
        // Stays 0 if no soundex function is registered, so SOUNDEX is then false rather than an
        // error. LIKE has EVLGENLIKE to fall back on.
        int16_t match = 0;
        if (like) {
            if (auto fn = reinterpret_cast<EvlLikeFunc>(EvlCallbackSlot(EVLCB_LIKEFUNC)))
                match = fn(a, b) != 0;
            else
                match = EVLGENLIKE(a, b, static_cast<int16_t>(std::strlen(a)));
        } else if (auto fn = reinterpret_cast<EvlSoundexFunc>(EvlCallbackSlot(EVLCB_SOUNDXFUNC))) {
            match = fn(a, b) != 0;
        }
        SetLogical(result, match ? 1 : 0);
        return 0;
    }
    int16_t order = 0;
    if (int16_t rc = EVLCOMPARE(&first, &second, &order); rc != 0) {
        TrcWriteMessage(kTagRel, "EvlCompare failed %d", rc);
        return rc;
    }
    bool value = false;
    switch (code) {
    case kEvlOpLess:
        value = order < 0;
        break;
    case kEvlOpLessEqual:
        value = order <= 0;
        break;
    case kEvlOpEqual:
        value = order == 0;
        break;
    case kEvlOpGreaterEqual:
        value = order >= 0;
        break;
    case kEvlOpGreater:
        value = order > 0;
        break;
    default:
        // The codes not named above are tested as "not equal".
        value = order != 0;
        break;
    }
    SetLogical(result, value ? 1 : 0);
    return 0;
}

int16_t UnOp(const EvlResult& v, EvlResult* result, intptr_t code) {
    bool negate = code == kEvlOpNegate;
    switch (v.type) {
    case kEvlLong:
        *result = v;
        // Negating as unsigned avoids signed overflow: -2147483648 has no positive counterpart in
        // 32 bits and comes out unchanged.
        if (negate) result->value.lng = static_cast<int32_t>(0u - static_cast<uint32_t>(v.value.lng));
        break;
    case kEvlDecimal:
    case kEvlNumeric:
        *result = v;
        // The sign is a separate flag, so the digits stay as they are.
        if (negate) result->value.bcd.sign = v.value.bcd.sign ? 0 : 1;
        break;
    case kEvlLogical:
        *result = v;
        // Only 1 counts as true here: it becomes 0, and any other value becomes 1.
        if (negate) result->value.logical = v.value.logical != 1 ? 1 : 0;
        break;
    case kEvlChar:
    case kEvlDate:
    case kEvlTime:
    case kEvlTimestamp:
        TrcWriteMessage(kTagUnOp, "Unary op on %s not allowed", "char/date/time/timestamp");
        result->type = kEvlLong;
        return kEvlErrUnsupported;
    default:
        TrcWriteMessage(kTagUnOp, "Unknown datatype %d", v.type);
        return kEvlErrUnsupported;
    }
    result->nullFlag = kEvlPresent;
    return 0;
}

int16_t ArithApply(EvlNode* node, const EvlResult& first, EvlResult* result) {
    EvlResult second;
    // This has to come before UnOp, which marks its result as present: otherwise minus NULL would
    // turn into a value.
    if (first.nullFlag == kEvlNull) return EvlSetNull(result, kEvlLong, 4, 4), 0;
    intptr_t code = node->code;
    // Unary operators use the left operand alone, so they must leave before the right one is
    // evaluated.
    if (code == kEvlOpNegate || code == kEvlOpUnaryPlus) return UnOp(first, result, code);
    if (int16_t rc = EvalOperand(node->value.op.right, &second, kTagArith, "second"); rc != 0) return rc;
    if (second.nullFlag == kEvlNull) return EvlSetNull(result, kEvlLong, 4, 4), 0;
    if (int16_t rc = EvlIntArithOpEval(&first, &second, static_cast<int16_t>(code), result); rc != 0) {
        TrcWriteMessage(kTagArith, "EvlIntArithOpEval failed %d", rc);
        return rc;
    }
    return 0;
}

// Logical, relational and arithmetic nodes evaluate their first (left)
// operand before anything else; a chain of them down the left side (a + b +
// c ..., --x, NOT NOT x) is evaluated bottom-up in a loop rather than by one
// level of recursion per node, so that its length costs no stack.
bool IsChainNode(const EvlNode* n) {
    // Codes 1 to 3 are logical, 11 to 18 relational and 21 to 28 arithmetic. ChainTag and
    // ChainApply tell the groups apart by the limits 3 and 18 alone and rely on this check having
    // been made, so a new operator code must fit all three functions.
    if (!n || n->kind != kEvlNodeOperator) return false;
    intptr_t code = n->code;
    return (code >= 1 && code <= 3) || (code >= 11 && code <= 18) || (code >= 21 && code <= 28);
}

const char* ChainTag(const EvlNode* n) {
    if (n->code <= 3) return kTagLogical;
    return n->code <= 18 ? kTagRel : kTagArith;
}

int16_t ChainApply(EvlNode* n, const EvlResult& first, EvlResult* result) {
    if (n->code <= 3) return LogicalApply(n, first, result);
    return n->code <= 18 ? RelApply(n, first, result) : ArithApply(n, first, result);
}

// For a + b + c the spine holds the outer sum first and a + b second. The loop evaluates a,
// applies "+ b", feeds that result into "+ c" and stores the last one in result. Right operands
// still recurse. The caller must have checked that node is a chain node, since count - 1 would
// wrap around for an empty spine.
int16_t ChainEval(EvlNode* node, EvlResult* result) {
    constexpr size_t kInline = 32;
    EvlNode* inlineSpine[kInline];
    std::vector<EvlNode*> longSpine;
    size_t count = 0;
    for (EvlNode* n = node; IsChainNode(n); n = n->value.op.left) ++count;
    EvlNode** spine = inlineSpine;
    // Up to 32 nodes fit into the array on the stack; a longer chain takes heap memory, and the
    // exception of a failed allocation is caught in EVLEVAL.
    if (count > kInline) {
        longSpine.resize(count);
        spine = longSpine.data();
    }
    size_t k = 0;
    for (EvlNode* n = node; IsChainNode(n); n = n->value.op.left) spine[k++] = n;

    // spine[0] is the node asked for, spine[count - 1] the deepest; each
    // node's result is the first operand of the one above it.
    size_t i = count - 1;
    EvlResult first;
    // This left operand is not a chain node itself, so evaluating it does not walk the same spine
    // again.
    int16_t rc = EvalOperand(spine[i]->value.op.left, &first, ChainTag(spine[i]), "first");
    while (rc == 0) {
        EvlResult out;
        // Just the topmost node writes to the caller's result; those below it write to a local
        // that becomes the next first operand.
        EvlResult* target = i == 0 ? result : &out;
        if (i != 0) EvlPresetNullLong(&out);
        rc = ChainApply(spine[i], first, target);
        if (rc != 0 || i == 0) break;
        first = out;
        --i;
    }
    // The nodes above the failing one each report their first operand's failure.
    if (rc != 0)
        for (size_t j = i; j-- > 0;) TrcWriteMessage(ChainTag(spine[j]), "EvlIntEval (%s) failed %d", "first", rc);
    return rc;
}

// Evaluates the condition and then a single branch, so callbacks in the other one are not run. A
// NULL condition, or a missing branch on the chosen side, gives a NULL logical.
int16_t IfEval(EvlNode* node, EvlResult* result) {
    EvlResult c;
    if (int16_t rc = EvalOperand(node->value.cond.condition, &c, kTagIf, "first"); rc != 0) return rc;
    if (c.nullFlag == kEvlNull) return SetNullLogical(result), 0;
    bool truth = false;
    double d = 0;
    switch (c.type) {
    case kEvlDate:
        // The zero date has the day count 0 and is false; 1 January of year 0 already counts 1 and
        // is true.
        if (int16_t rc = EVLCNVDATETODBL(static_cast<int16_t>(c.value.date.day),
                                         static_cast<int16_t>(c.value.date.month), c.value.date.year, &d);
            rc != 0) {
            TrcWriteMessage(kTagIf, "EvlCnvDateToDbl failed %d", rc);
            return rc;
        }
        truth = d != 0;
        break;
    case kEvlChar:
        // Scale is the text's length, so every non-empty string is true, "0" as well.
        truth = c.scale != 0;
        break;
    case kEvlLong:
        truth = c.value.lng != 0;
        break;
    case kEvlLogical:
        // Stricter than AND, OR and NOT, which take any nonzero number as true.
        truth = c.value.logical == 1;
        break;
    case kEvlTime:
        // Midnight is 0 milliseconds and therefore false; every later time of day is true.
        if (int16_t rc =
                EVLCNVTIMETODBL(static_cast<int16_t>(c.value.time.hour), static_cast<int16_t>(c.value.time.minute),
                                static_cast<int16_t>(c.value.time.second), 0, &d);
            rc != 0) {
            TrcWriteMessage(kTagIf, "EvlCnvTimeToDbl failed %d", rc);
            return rc;
        }
        truth = d != 0;
        break;
    case kEvlTimestamp:
        truth = true;
        break;
    case kEvlDecimal:
    case kEvlNumeric:
        if (int16_t rc = EVLCNVBCDTODBL(&c.value.bcd, c.precision, c.scale, &d); rc != 0) {
            TrcWriteMessage(kTagIf, "EvlCnvBcdToDbl failed %d", rc);
            return rc;
        }
        truth = d != 0;
        break;
    default:
        TrcWriteMessage(kTagIf, "Unknown type of result %d", c.type);
        return kEvlErrUnsupported;
    }
    EvlNode* branch = truth ? node->value.cond.thenBranch : node->value.cond.elseBranch;
    if (!branch) return SetNullLogical(result), 0;
    if (int16_t rc = EvlIntEval(branch, result); rc != 0) {
        TrcWriteMessage(kTagIf, "EvlIntEval failed %d", rc);
        return rc;
    }
    return 0;
}

// Evaluates the arguments into the value array that belongs to the node, then calls the aggregate
// callback or the built-in's handler, which find them there. Evaluation thus writes to the tree,
// and one tree must not be evaluated a second time while a first run is in progress.
int16_t BuiltInEval(EvlNode* node, EvlResult* result) {
    int row = static_cast<int>(node->code - kEvlOpFirstBuiltIn);
    const EvlBuiltInEntry* entry = EvlBuiltInRow(row);
    if (!entry) {
        TrcWriteMessage(kTagBuiltIn, "Indexing into unknown area %d", row);
        return kEvlErrBuiltInRow;
    }
    int16_t count = node->value.call.count;
    EvlResult* values = node->value.call.values;
    // Frees the argument values on every way out, after the handler or callback has returned. A
    // result must therefore not point into an argument's text.
    struct Release {
        EvlResult* values;
        int16_t count;
        ~Release() {
            for (int16_t i = 0; i < count; ++i) EVLFREERESULT(&values[i]);
        }
    } release{values, 0};
    for (int16_t i = 0; i < count; ++i) {
        // Raised before the evaluation, so that a failing argument is released too. That works
        // because EvlEvalRoot presets its result before evaluating, and no old pointer is left to
        // free.
        release.count = static_cast<int16_t>(i + 1);
        // Each argument gets a pool of its own, and its text is a separate block that outlives
        // that pool until Release runs.
        if (int16_t rc = EvlEvalRoot(&node->value.call.args[i], &values[i]); rc != 0) {
            TrcWriteMessage(kTagBuiltIn, "EvlEvalRoot failed %d", rc);
            return rc;
        }
    }
    if (entry->aggregate) {
        auto agg = reinterpret_cast<EvlAggFunc>(EvlCallbackSlot(EVLCB_AGG));
        if (!agg) {
            TrcWriteMessage(kTagBuiltIn, "NULL callback function");
            return kEvlErrMissing;
        }
        // The host does the aggregation: the mode given to EVLEVAL is passed through, and the
        // callback fills in the result itself.
        return agg(g_evlEval.context, entry->aggKind, g_evlEval.mode, node, result);
    }
    if (entry->handler) {
        int16_t rc = entry->handler(node, node, result);
        if (rc == kEvlErrMissing) return kEvlErrNullExpression;  // a failing argument check
        return rc;
    }
    // A table row with neither an aggregate nor a handler gives NULL, in the type that the result
    // was preset with.
    result->nullFlag = kEvlNull;
    return 0;
}

// Tells EvlEvalRoot how much of the value to copy. A time is copied with the size of a date, so
// the two structures must stay equally large. Text gives 0 because it is copied separately.
size_t ValueBytes(int16_t type) {
    switch (type) {
    case kEvlDate:
    case kEvlTime:
        return sizeof(EvlDateStruct);
    case kEvlLong:
        return sizeof(int32_t);
    case kEvlDecimal:
    case kEvlNumeric:
        return sizeof(EvlBcd);
    case kEvlLogical:
        return sizeof(int16_t);
    case kEvlTimestamp:
        return sizeof(EvlTimestampStruct);
    default:
        return 0;
    }
}

}  // namespace

char* EvlWorkBuffer() { return g_workBuffer; }
bool EvlIgnoreCase() { return g_ignoreCase; }

// Nothing is freed here: a result that still owns a text must go through EVLFREERESULT first, or
// the block is lost. Afterwards the text pointer is null.
void EvlPresetNullLong(EvlResult* r) {
    std::memset(r, 0, sizeof *r);
    r->type = kEvlLong;
    r->nullFlag = kEvlNull;
}

void EvlSetNull(EvlResult* r, int16_t type, int16_t precision, int16_t scale) {
    std::memset(&r->value, 0, sizeof r->value);
    r->type = type;
    r->precision = precision;
    r->scale = scale;
    r->nullFlag = kEvlNull;
}

// The result may point into the tree or the current pool, so it is valid only while both exist;
// EvlEvalRoot makes the lasting copy. Callers preset the result, because not every path fills it.
int16_t EvlIntEval(EvlNode* node, EvlResult* result) {
    if (!result) {
        TrcWriteMessage(kTagIntEval, "Invalid result structure");
        return kEvlErrNoResult;
    }
    if (!node) {
        TrcWriteMessage(kTagIntEval, "NULL root pointer");
        return kEvlErrNullOperand;
    }
    // The parser bounds how deeply a tree nests; this bounds the recursion
    // of evaluations started from callbacks of other evaluations as well.
    struct Depth {
        // The destructor counts down on each return and on an exception, so a failed evaluation
        // does not use up levels for later ones.
        Depth() { ++g_evalDepth; }
        ~Depth() { --g_evalDepth; }
    } depth;
    if (g_evalDepth > kEvlMaxEvalDepth) {
        TrcWriteMessage(kTagIntEval, "Evaluation nested more than %d levels", kEvlMaxEvalDepth);
        return kEvlErrTooComplex;
    }
    switch (node->kind) {
    case kEvlNodeOperator: {
        intptr_t code = node->code;
        if (IsChainNode(node)) return ChainEval(node, result);
        if (code == kEvlOpIf) return IfEval(node, result);
        if (code >= kEvlOpFirstBuiltIn && code <= 200) return BuiltInEval(node, result);
        // An operator code outside the known ranges is no error: the result keeps its preset,
        // normally a NULL long.
        return 0;
    }
    case kEvlNodeColumn:
        return GetColDataVal(node, result);
    case kEvlNodeConstant:
        result->nullFlag = kEvlPresent;
        switch (node->type) {
        case kEvlChar:
            result->type = kEvlChar;
            // The text is not copied and still belongs to the tree, so this result must not be
            // given to EVLFREERESULT.
            result->value.text = node->value.text;
            result->precision = result->scale = node->precision;
            return 0;
        case kEvlLong:
            result->type = kEvlLong;
            result->value.lng = node->value.lng;
            result->precision = result->scale = 4;
            return 0;
        case kEvlDecimal:
        case kEvlNumeric:
            result->type = node->type;
            result->precision = node->precision;
            result->scale = node->scale;
            return EVLCNVBCDTOBCD(&node->value.bcd, &result->value.bcd, node->precision, node->precision, node->scale,
                                  node->scale);
        case kEvlLogical:
            result->type = kEvlLogical;
            result->value.logical = node->value.logical;
            result->precision = result->scale = 2;
            return 0;
        default:
            TrcWriteMessage(kTagIntEval, "Unknown constant type %d", node->type);
            result->type = kEvlLong;
            return kEvlErrUnsupported;
        }
    default:
        TrcWriteMessage(kTagIntEval, "Unknown operator type %d", node->kind);
        return kEvlErrUnsupported;
    }
}

// Runs one evaluation in a pool of its own and copies the value out before the pool goes. Built-in
// arguments come through here too, which is why the previous pool is remembered and made current
// again.
int16_t EvlEvalRoot(EvlNode* node, EvlResult* result) {
    constexpr const char* kTag = "EvlEvalRoot :";
    if (!result) {
        TrcWriteMessage(kTag, "NULL result structure");
        return kEvlErrNullExpression;
    }
    EvlPoolHandle pool;  // takes its first block when first asked for memory
    EvlPoolHandle* saved = g_evlCurrentPool;
    g_evlCurrentPool = &pool;
    // Works on success and failure alike. The pool's texts vanish here, so the copy into result
    // has to be finished by then.
    struct Restore {
        EvlPoolHandle* saved;
        EvlPoolHandle* pool;
        ~Restore() {
            EvlPoolFree(pool->head);
            g_evlCurrentPool = saved;
        }
    } restore{saved, &pool};

    // After a failed evaluation the caller sees a NULL long. A text that the result held before is
    // overwritten, not freed, so a reused result must be released first.
    EvlPresetNullLong(result);
    EvlResult work;
    EvlPresetNullLong(&work);
    if (int16_t rc = EvlIntEval(node, &work); rc != 0) {
        TrcWriteMessage(kTag, "EvlIntEval failed %d", rc);
        return rc;
    }
    if (work.type < kEvlFirstType || work.type > kEvlLastType) {
        TrcWriteMessage(kTag, "Unknown result type %d", work.type);
        return kEvlErrUnsupported;
    }
    EvlResult out;
    std::memset(&out, 0, sizeof out);
    out.type = work.type;
    out.nullFlag = work.nullFlag;
    out.precision = work.precision;
    out.scale = work.scale;
    if (work.type == kEvlChar) {
        if (work.nullFlag == kEvlNull || !work.value.text) {
            out.value.text = nullptr;
            out.precision = out.scale = 0;
        } else {
            int32_t length = work.scale < 0 ? 0 : work.scale;
            // Copies up to the length in scale or the terminator, whichever comes first: a length
            // of 5 with the text "abc" copies 3 characters into a block of 7 bytes.
            size_t n = strnlen(work.value.text, static_cast<size_t>(length));
            void* block = nullptr;
            // A text too long for ALLOCMEM is reported like a lack of memory. The block passes to
            // the receiver of the result.
            if (length + 2 > kAllocMemMaxSize || ALLOCMEM(static_cast<uint16_t>(length + 2), &block) != 0) {
                TrcWriteMessage(kTag, "No memory for result string");
                return kEvlErrNoMemory;
            }
            std::memcpy(block, work.value.text, n);
            static_cast<char*>(block)[n] = '\0';
            out.value.text = static_cast<char*>(block);
        }
    } else {
        std::memcpy(&out.value, &work.value, ValueBytes(work.type));
    }
    *result = out;
    return 0;
}

int16_t EVLEVAL(EvlTree* tree, EvlResult* result, EvlDataCallback dataCallback, intptr_t context, int16_t mode) {
    // No exception leaves this function: whatever is thrown below, such as a failed growth of a
    // vector, becomes kEvlErrNoMemory.
    try {
        if (!tree) {
            TrcWriteMessage(kTagEval, "NULL parse tree");
            return kEvlErrMissing;
        }
        // Kept so that a host callback may itself call EVLEVAL on another tree: the outer
        // evaluation then goes on with its own callback, context and mode.
        EvlEvalState saved = g_evlEval;
        EvlPoolHandle* savedPool = g_evlCurrentPool;
        g_evlEval = EvlEvalState{dataCallback, context, mode};
        int16_t rc = EvlEvalRoot(tree->root, result);
        g_evlEval = saved;
        g_evlCurrentPool = savedPool;
        if (rc != 0) TrcWriteMessage(kTagEval, "EvlEvalRoot failed %d", rc);
        return rc;
    } catch (...) {
        return kEvlErrNoMemory;
    }
}

// Meant for results from EVLEVAL or EvlEvalRoot, whose text is a block of its own. The pointer is
// cleared, so a second call does nothing; type and null flag stay.
int16_t EVLFREERESULT(EvlResult* result) {
    if (result && result->type == kEvlChar && result->value.text) {
        void* p = result->value.text;
        FREEMEM(&p);
        result->value.text = nullptr;
    }
    return 0;
}

// Only 1 switches the setting on; any other flag switches it off. The old value is returned so
// that a caller can restore it.
int16_t EVLIGNORECASE(int16_t flag) {
    int16_t previous = g_ignoreCase ? 1 : 0;
    g_ignoreCase = flag == 1;
    return previous;
}

// n is the number of text characters left, while the pattern ends at its terminator. For "abcb"
// LIKE "a*b" the star first tries "bcb": b matches, but "cb" is left over. It comes back with
// "cb", which fails on c, and then with "b", which ends text and pattern together and gives 1.
int16_t EVLGENLIKE(const char* text, const char* pattern, int16_t n) {
    auto up = [](char c) { return g_ignoreCase ? kv::ToUpperAscii(c) : c; };
    // One pass with a single point to come back to: after a "*" fails, it
    // takes one more character and the rest of the pattern is tried again.
    // Trying every split at every "*" instead costs time exponential in the
    // number of stars ('aaa...a' LIKE '*a*a*a...*b').
    const char* star = nullptr;  // the pattern after the last "*" met
    const char* resume = nullptr;
    int16_t resumeLeft = 0;
    while (n > 0) {
        if (*pattern == '*') {
            while (*pattern == '*') ++pattern;
            // Remembering the last star is enough: the piece before it was matched at the earliest
            // possible place, which leaves the most text for the rest.
            star = pattern;
            resume = text;
            resumeLeft = n;
            continue;
        }
        // The end of the pattern is tested first; otherwise a zero character in the text would
        // match the terminator and the pattern would be read beyond its end.
        if (*pattern != '\0' && (*pattern == '?' || up(*text) == up(*pattern))) {
            ++text;
            ++pattern;
            --n;
            continue;
        }
        // Without a star there is no other way to align text and pattern, so the first mismatch is
        // final.
        if (!star) return 0;
        pattern = star;
        text = ++resume;
        n = --resumeLeft;
    }
    while (*pattern == '*') ++pattern;
    // The text is used up, so only stars, which also match nothing, may remain: "ab" matches
    // "ab**" but not "ab?".
    return *pattern == '\0' ? 1 : 0;
}
