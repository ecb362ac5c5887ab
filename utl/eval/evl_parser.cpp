// The expression parser: recursive descent over the tokens, one step per
// grammar level, building the parse tree in a pool of its own. Names are
// resolved through the caller's column callback, built-ins through the
// built-in table. Each step traces its own failure, or the failure of the
// step below it, so that one failure leaves a chain of lines.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "evl_internal.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

namespace {

// EvlParseState: the parser's part of the library instance's state.
struct EvlParseState {
    // Set by EVLPARSE only while the text is being parsed and cleared afterwards. A null callback
    // is allowed as long as the expression contains no names.
    EvlColCallback columnCallback = nullptr;
    intptr_t context = 0;
    int16_t aggregateCount = 0;
    // True from the name of an aggregate until its node is built. A failure in between leaves it
    // set, which is why EVLPARSE resets it at the start.
    bool insideAggregate = false;
    int depth = 0;  // factors being parsed inside one another
};
EvlParseState g_parse;

constexpr const char* kTagParse = "EvlParse :";
constexpr const char* kTagIntParse = "EvlIntParse :";
constexpr const char* kTagLogExp = "EvlGetLogExp :";
constexpr const char* kTagRelExp = "EvlGetRelExp :";
constexpr const char* kTagLowExp = "EvlGetArithLowExp :";
constexpr const char* kTagHighExp = "EvlGetArithHighExp :";
constexpr const char* kTagExpExp = "EvlGetExpExp :";
constexpr const char* kTagFactor = "EvlGetFactor :";
constexpr const char* kTagRemakeRoot = "EvlRemakeRoot :";
constexpr const char* kTagColName = "EvlProcessColName : ";
constexpr const char* kTagInsCons = "EvlInsCons :";
constexpr const char* kTagBuiltIn = "EvlProcessBuiltIn :";
constexpr const char* kTagIf = "EvlProcessIf :";
constexpr const char* kTagInitMem = "EvlInitMem :";

EvlScanState& S() { return g_evlScan; }
int16_t Next() { return EvlGetTokken(); }
bool At(int16_t cls) { return S().cls == cls; }
bool AtArith(int16_t code) { return S().cls == kTokArithOp && S().code == code; }
bool AtMulOp() { return AtArith(kEvlOpMultiply) || AtArith(kEvlOpDivide) || AtArith(kEvlOpModulo); }

// Nodes come from the current pool and are not freed one by one; a failed parse drops them all
// with the pool.
EvlNode* NewNode() { return static_cast<EvlNode*>(EvlPoolAlloc(g_evlCurrentPool, sizeof(EvlNode))); }

int16_t GetLogExp(EvlNode** sub);
int16_t GetRelExp(EvlNode** sub);
int16_t GetArithLowExp(EvlNode** sub);
int16_t GetArithHighExp(EvlNode** sub);
int16_t GetExpExp(EvlNode** sub);
int16_t GetFactor(EvlNode** sub);

// Makes an operator node over the subtree: an empty subtree takes the operand
// as its only (left) operand, which is how unary nodes are built.
int16_t RemakeRoot(EvlNode** sub, EvlNode* operand, int16_t code) {
    EvlNode* node = NewNode();
    if (!node) {
        TrcWriteMessage(kTagRemakeRoot, "No memory for temporary root");
        return kEvlErrNoMemory;
    }
    node->kind = kEvlNodeOperator;
    node->code = code;
    // On failure above, the caller's subtree is left as it was. From here on the new node takes
    // its place as the root.
    if (!*sub) {
        node->value.op.left = operand;
    } else {
        node->value.op.left = *sub;
        node->value.op.right = operand;
    }
    *sub = node;
    return 0;
}

// Counts a factor parsed inside another for as long as it is being parsed.
struct NestingGuard {
    NestingGuard() { ++g_parse.depth; }
    ~NestingGuard() { --g_parse.depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    // The guard has already counted the current factor, so level 1000 is still accepted and level
    // 1001 is refused.
    bool TooDeep() const { return g_parse.depth > kEvlMaxNesting; }
};

int16_t UnexpectedEnd(const char* tag, const char* text = "Unexpected End of buffer") {
    TrcWriteMessage(tag, "%s", text);
    return kEvlErrUnexpectedEnd;
}

// One binary grammar level: operands of the level below joined by the
// level's operators, left-associative.
struct BinaryLevel {
    const char* tag;
    int16_t (*operand)(EvlNode**);
    const char* operandName;  // the step below, as its failure is traced
    // Tests the current token without consuming it, so an operator of a looser level is left for
    // the caller's loop.
    bool (*atOperator)();
    // Whether the token after the operator `op` is an operator that cannot follow it.
    bool (*secondOperator)(int16_t op);
    const char* illegal;
};

// Starts with the first token of an operand already read and stops on the first token that is not
// one of its operators. Each round makes the tree so far the left operand of the new node: a - b -
// c becomes (a - b) and then ((a - b) - c).
int16_t GetLevel(const BinaryLevel& level, EvlNode** sub) {
    if (int16_t rc = level.operand(sub); rc != 0) {
        TrcWriteMessage(level.tag, "%s failed %d", level.operandName, rc);
        return rc;
    }
    while (level.atOperator()) {
        // The operator must be saved before the next token is read, since reading overwrites the
        // shared scanner state.
        int16_t op = S().code;
        Next();
        if (At(kTokEnd)) return UnexpectedEnd(level.tag);
        if (level.secondOperator && level.secondOperator(op)) {
            TrcWriteMessage(level.tag, "%s", level.illegal);
            return kEvlErrTwoOperators;
        }
        // The right operand is parsed by the tighter level before the node is made, so in 2 + 3 *
        // 4 the product is complete when the addition takes it.
        EvlNode* operand = nullptr;
        if (int16_t rc = level.operand(&operand); rc != 0) {
            TrcWriteMessage(level.tag, "%s failed %d", level.operandName, rc);
            return rc;
        }
        if (int16_t rc = RemakeRoot(sub, operand, op); rc != 0) return rc;
    }
    return 0;
}

// logical: rel { (AND | OR | NOT) rel }; AND and OR bind alike.
int16_t GetLogExp(EvlNode** sub) {
    // AND or OR may be followed by NOT, as in a AND NOT b, but not by another AND or OR. With
    // equal binding, a OR b AND c is grouped as (a OR b) AND c.
    static constexpr BinaryLevel kLevel{
        .tag = kTagLogExp,
        .operand = GetRelExp,
        .operandName = "EvlGetRelExp",
        .atOperator = [] { return At(kTokLogicalOp); },
        .secondOperator = [](int16_t op) { return op != kEvlOpNot && At(kTokLogicalOp) && S().code != kEvlOpNot; },
        .illegal = "Illegal logical operator"};
    return GetLevel(kLevel, sub);
}

// relational: low { relop low }, left-associative.
int16_t GetRelExp(EvlNode** sub) {
    // A chain is not a range test: a < b < c compares the result of a < b with c.
    static constexpr BinaryLevel kLevel{.tag = kTagRelExp,
                                        .operand = GetArithLowExp,
                                        .operandName = "EvlGetArithLowExp",
                                        .atOperator = [] { return At(kTokRelOp); },
                                        .secondOperator = [](int16_t) { return At(kTokRelOp); },
                                        .illegal = "Illegal Rel. operator"};
    return GetLevel(kLevel, sub);
}

// additive: high { (+ | -) high }.
int16_t GetArithLowExp(EvlNode** sub) {
    // Only a multiplicative operator is refused after + or -. A second sign is let through,
    // because GetFactor reads it as a unary sign: a - -b subtracts the negated b.
    static constexpr BinaryLevel kLevel{.tag = kTagLowExp,
                                        .operand = GetArithHighExp,
                                        .operandName = "EvlGetArithHighExp",
                                        .atOperator = [] { return AtArith(kEvlOpAdd) || AtArith(kEvlOpSubtract); },
                                        .secondOperator = [](int16_t) { return AtMulOp(); },
                                        .illegal = "Illegal operator"};
    return GetLevel(kLevel, sub);
}

// multiplicative: exp { (* | / | %) exp }.
int16_t GetArithHighExp(EvlNode** sub) {
    // A sign may follow here as well, so a * -b is accepted while a * / b is refused.
    static constexpr BinaryLevel kLevel{.tag = kTagHighExp,
                                        .operand = GetExpExp,
                                        .operandName = "EvlGetExpExp",
                                        .atOperator = AtMulOp,
                                        .secondOperator = [](int16_t) { return AtMulOp(); },
                                        .illegal = "Illegal operator"};
    return GetLevel(kLevel, sub);
}

// power: factor { ** factor }, left-associative; any operand may follow.
int16_t GetExpExp(EvlNode** sub) {
    // 2 ** 3 ** 2 is grouped as (2 ** 3) ** 2. Signs are taken inside GetFactor and so bind
    // tighter than the power: -2 ** 2 is (-2) ** 2.
    static constexpr BinaryLevel kLevel{.tag = kTagExpExp,
                                        .operand = GetFactor,
                                        .operandName = "EvlGetFactor",
                                        .atOperator = [] { return AtArith(kEvlOpPower); },
                                        .secondOperator = nullptr,
                                        .illegal = nullptr};
    return GetLevel(kLevel, sub);
}

// Turns the current constant token into a node and then moves to the next token. `text` is the
// scanner's own buffer, so everything needed from it must be copied or converted before that move.
// The subtree is set only on success.
int16_t InsCons(EvlNode** sub, int16_t cls, const char* text) {
    EvlNode* node = NewNode();
    if (!node) {
        TrcWriteMessage(kTagInsCons, "No memory for temporary node");
        return kEvlErrNoMemory;
    }
    node->kind = kEvlNodeConstant;
    node->code = 0;
    node->colNumber = -1;
    node->nullFlag = kEvlPresent;
    switch (cls) {
    case kTokText: {
        size_t n = std::strlen(text);
        // The scanner reuses its buffer for the next token, so the text gets a pool copy that
        // lives as long as the tree. The size covers the text, its NUL and one spare byte.
        auto* copy = static_cast<char*>(EvlPoolAlloc(g_evlCurrentPool, static_cast<uint32_t>(n + 2)));
        if (!copy) {
            TrcWriteMessage(kTagInsCons, "No memory for character data");
            return kEvlErrNoMemory;
        }
        std::memcpy(copy, text, n + 1);
        node->value.text = copy;
        node->type = kEvlChar;
        node->precision = node->scale = static_cast<int16_t>(n);
        break;
    }
    case kTokShortInt:
    case kTokLongInt: {
        // At most the first 100 characters of the token count.
        char digits[101];
        size_t length = strnlen(text, sizeof digits - 1);
        std::memcpy(digits, text, length);
        digits[length] = '\0';
        node->value.lng = static_cast<int32_t>(std::strtol(digits, nullptr, 10));
        node->type = kEvlLong;
        // Precision is the number of characters and not of significant digits: a token text of 007
        // gives the value 7 with precision 3.
        node->precision = static_cast<int16_t>(std::strlen(digits));
        node->scale = 0;
        break;
    }
    case kTokDecimal: {
        int16_t p = 0, s = 0;
        if (int16_t rc = EVLCNVSTRTOBCD(text, &node->value.bcd, &p, &s); rc != 0) {
            TrcWriteMessage(kTagInsCons, "EvlCnvStrToBcd failed %d", rc);
            return rc;
        }
        node->type = kEvlDecimal;
        node->precision = p;
        node->scale = s;
        break;
    }
    case kTokLogical: {
        // Compares up to and including the NUL, ignoring ASCII case. "TRUE" matches; a shorter or
        // longer word differs at the latest at one of the two NULs, so neither string is read past
        // its end. Whatever is not "true" counts as false.
        const char* t = "true";
        bool isTrue = true;
        for (const char* p = text;; ++p, ++t) {
            char c = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
            if (c != *t) {
                isTrue = false;
                break;
            }
            if (c == '\0') break;
        }
        node->value.logical = isTrue ? 1 : 0;
        node->type = kEvlLogical;
        node->precision = node->scale = 4;
        break;
    }
    default:
        TrcWriteMessage(kTagInsCons, "Unsupported data type to %d", cls);
        return kEvlErrUnsupported;
    }
    *sub = node;
    Next();
    return 0;
}

// Asks the host to resolve the name and records its answer in a column node. The host's own
// failure code is passed up unchanged, and the token is consumed only once the node exists.
int16_t ProcessColName(EvlNode** sub) {
    if (!g_parse.columnCallback) {
        TrcWriteMessage(kTagColName, "NULL callback function");
        return kEvlErrMissing;
    }
    intptr_t reference = 0;
    int16_t colNumber = 0, type = 0, length = 0, scale = 0;
    int16_t rc = g_parse.columnCallback(S().text, &reference, &colNumber, &type, &length, &scale, g_parse.context);
    if (rc != 0) {
        TrcWriteMessage(kTagColName, "User call back failed %d", rc);
        return rc;
    }
    // The type comes from the host, so it is checked before a node can carry it into the type
    // inference or the evaluation.
    if (type < kEvlFirstType || type > kEvlLastType) {
        TrcWriteMessage(kTagColName, "Unsupported type %d", type);
        return kEvlErrUnsupported;
    }
    EvlNode* node = NewNode();
    if (!node) {
        TrcWriteMessage(kTagColName, "No memory for temporary node");
        return kEvlErrNoMemory;
    }
    node->kind = kEvlNodeColumn;
    // A column node keeps the host's reference in the field where an operator node keeps its
    // operator code.
    node->code = reference;
    node->colNumber = colNumber;
    node->type = type;
    node->precision = length;
    node->scale = 0;
    node->value.text = nullptr;
    *sub = node;
    Next();
    return 0;
}

// Entered on the function name and left on the token after the closing bracket. The token code is
// the table row plus kEvlOpFirstBuiltIn, so subtracting that gives the row to look up.
int16_t ProcessBuiltIn(EvlNode** sub) {
    int16_t code = S().code;
    const EvlBuiltInEntry* row = EvlBuiltInRow(code - kEvlOpFirstBuiltIn);
    if (!row) {
        TrcWriteMessage(kTagBuiltIn, "Indexing into unknown area %d", code - kEvlOpFirstBuiltIn);
        return kEvlErrBuiltInRow;
    }
    bool aggregate = row->aggregate != 0;
    int16_t argc = row->argCount;
    if (aggregate) {
        // The flag stays set while the arguments are parsed, so an aggregate is also found when it
        // sits deeper in an argument, inside brackets, an IF or an ordinary built-in.
        if (g_parse.insideAggregate) return kEvlErrNestedAggregate;
        g_parse.insideAggregate = true;
        ++g_parse.aggregateCount;
    }
    // The local argument array has kEvlMaxArgs places, so a fixed count above that must be refused
    // before the loop fills it.
    if (argc > kEvlMaxArgs) {
        TrcWriteMessage(kTagBuiltIn, "%d arguments not supported", argc);
        return kEvlErrTooManyArgs;
    }
    Next();
    if (!At(kTokOpen)) {
        TrcWriteMessage(kTagBuiltIn, "Missing open bracket");
        return kEvlErrOpenBracket;
    }
    bool variable = argc < 0;
    EvlNode* args[kEvlMaxArgs] = {};
    int16_t n = 0;
    // Each round first steps over the "(" or the comma before it. With two fixed arguments, the
    // first round must end on a comma, and the second ends on the token that is checked as the
    // closing bracket below. A variable list ends at its ")" instead, so it may also be empty.
    while (variable || n < argc) {
        Next();
        if (variable && At(kTokClose)) break;
        // Checked before another argument is parsed, because storing a sixteenth would run past
        // the array.
        if (variable && n == kEvlMaxArgs) return kEvlErrTooManyArgs;
        if (At(kTokEnd)) return kEvlErrEndBeforeArg;
        EvlNode* arg = nullptr;
        if (int16_t rc = GetLogExp(&arg); rc != 0) {
            TrcWriteMessage(kTagBuiltIn, "EvlGetLogExp failed %d", rc);
            return rc;
        }
        args[n++] = arg;
        if (At(kTokEnd)) return kEvlErrEndAfterArg;
        if (variable && At(kTokClose)) break;
        if ((variable || n < argc) && !At(kTokComma)) {
            TrcWriteMessage(kTagBuiltIn, "Comma expected");
            return kEvlErrComma;
        }
    }
    // With no arguments the loop never ran and the current token is still "(", so one step is
    // needed to reach the ")".
    if (argc == 0) Next();
    if (!At(kTokClose)) {
        TrcWriteMessage(kTagFactor, "Missing close bracket");
        return kEvlErrCloseBracket;
    }
    EvlNode* node = NewNode();
    if (!node) {
        TrcWriteMessage(kTagFactor, "No memory for built-in node");
        return kEvlErrNoMemory;
    }
    node->kind = kEvlNodeOperator;
    node->code = code;
    if (n > 0) {
        // The argument nodes are copied side by side into one array, with a result place for each
        // in a second array. Only the top node of an argument is copied; its children are shared
        // with the original, which works because both live in the same pool.
        auto* argNodes = static_cast<EvlNode*>(EvlPoolAlloc(g_evlCurrentPool, sizeof(EvlNode) * n));
        auto* values = static_cast<EvlResult*>(EvlPoolAlloc(g_evlCurrentPool, sizeof(EvlResult) * n));
        if (!argNodes || !values) return kEvlErrNoMemory;
        for (int16_t i = 0; i < n; ++i) {
            // An argument that produced no operand stays an empty node: its
            // evaluation then reports the missing operand.
            if (args[i]) argNodes[i] = *args[i];
        }
        node->value.call.args = argNodes;
        node->value.call.values = values;
    }
    node->value.call.count = n;
    // Cleared only after the whole call, so aggregates side by side are allowed: two of them
    // joined by + count as 2.
    if (aggregate) g_parse.insideAggregate = false;
    *sub = node;
    Next();
    return 0;
}

// Entered on the IF, or on an ELSEIF relabelled as one, and left on the token after the ENDIF.
// Branches that are left out stay null in the node.
int16_t ProcessIf(EvlNode** sub) {
    Next();
    if (!At(kTokOpen)) {
        TrcWriteMessage(kTagIf, "Missing open bracket");
        return kEvlErrOpenBracket;
    }
    Next();
    EvlNode* condition = nullptr;
    if (int16_t rc = GetLogExp(&condition); rc != 0) {
        TrcWriteMessage(kTagIf, "EvlGetLogExp failed %d", rc);
        return rc;
    }
    if (!At(kTokClose)) {
        TrcWriteMessage(kTagIf, "Close bracket expected");
        return kEvlErrCloseBracket;
    }
    Next();
    if (!At(kTokThen)) {
        TrcWriteMessage(kTagIf, "THEN expected");
        return kEvlErrThen;
    }
    Next();
    EvlNode* thenBranch = nullptr;
    EvlNode* elseBranch = nullptr;
    if (At(kTokEnd)) return UnexpectedEnd(kTagIf, "Unexpected end of buffer");
    // THEN may be followed directly by ELSE, ELSEIF or ENDIF, which leaves the branch empty. An
    // ELSE, in contrast, must have an expression after it.
    if (!At(kTokElse) && !At(kTokEndif) && !At(kTokElseIf)) {
        if (int16_t rc = GetLogExp(&thenBranch); rc != 0) {
            TrcWriteMessage(kTagIf, "EvlGetLogExp failed %d", rc);
            return rc;
        }
    }
    bool chained = false;
    if (At(kTokElse)) {
        Next();
        if (int16_t rc = GetLogExp(&elseBranch); rc != 0) {
            TrcWriteMessage(kTagIf, "EvlGetLogExp failed %d", rc);
            return rc;
        }
    } else if (At(kTokElseIf)) {
        // ELSEIF reads as ELSE IF: the ELSEIF is the keyword of a new IF that
        // takes the one ENDIF closing the chain.
        chained = true;
        // Only the class of the current token is changed and nothing is read, so the nested
        // ProcessIf goes on with the "(" behind the ELSEIF. Every ELSEIF therefore adds a nesting
        // level and counts towards kEvlMaxNesting.
        S().cls = kTokIf;
        if (int16_t rc = GetLogExp(&elseBranch); rc != 0) {
            TrcWriteMessage(kTagIf, "EvlGetLogExp failed %d", rc);
            return rc;
        }
    }
    // In a chain the nested IF has already consumed the ENDIF, so only the IF that is not followed
    // by an ELSEIF expects one and steps over it.
    if (chained) {
        if (At(kTokEndif)) {
            TrcWriteMessage(kTagIf, "Multiple Endifs");
            return kEvlErrIfBranches;
        }
    } else {
        if (!At(kTokEndif)) {
            TrcWriteMessage(kTagIf, "Endif expected");
            return kEvlErrEndif;
        }
        Next();
    }
    EvlNode* node = NewNode();
    if (!node) {
        TrcWriteMessage(kTagIf, "No memory for IF operator");
        return kEvlErrNoMemory;
    }
    node->kind = kEvlNodeOperator;
    node->code = kEvlOpIf;
    node->value.cond.condition = condition;
    node->value.cond.thenBranch = thenBranch;
    node->value.cond.elseBranch = elseBranch;
    *sub = node;
    return 0;
}

// Parses one operand, starting on its first token and ending on the token after it. A return of 0
// does not promise an operand: some operator tokens leave the subtree null and stay unread for the
// calling levels.
int16_t GetFactor(EvlNode** sub) {
    // Brackets, calls, IFs and NOT nest factors in factors; each level costs
    // stack here and in the evaluator, so the nesting has a limit.
    NestingGuard nesting;
    if (nesting.TooDeep()) {
        TrcWriteMessage(kTagFactor, "Expression nested more than %d levels", kEvlMaxNesting);
        return kEvlErrTooComplex;
    }
    int16_t cls = S().cls;
    switch (cls) {
    case kTokText:
    case kTokShortInt:
    case kTokLongInt:
    case kTokDecimal:
    case kTokLogical:
        if (int16_t rc = InsCons(sub, cls, S().text); rc != 0) {
            TrcWriteMessage(kTagFactor, "EvlInsCons (string) failed %d", rc);
            return rc;
        }
        return 0;
    case kTokLogicalOp: {
        if (S().code != kEvlOpNot) return 0;  // AND, OR: no operand, no error
        // NOT NOT x is NOT (NOT x): a run of NOTs takes one relational
        // expression and is wrapped without a level of recursion per NOT.
        size_t run = 0;
        while (At(kTokLogicalOp) && S().code == kEvlOpNot) {
            ++run;
            Next();
            if (At(kTokEnd)) return UnexpectedEnd(kTagFactor);
        }
        EvlNode* operand = nullptr;
        // The operand is a whole relational expression, so NOT a = b is NOT (a = b). It ends
        // before a logical operator, so NOT a AND b is (NOT a) AND b.
        if (int16_t rc = GetRelExp(&operand); rc != 0) {
            // One line for each NOT keeps the trace the same length as if every NOT had been a
            // step of its own.
            for (size_t i = 0; i < run; ++i) TrcWriteMessage(kTagFactor, "EvlGetRelExp failed %d", rc);
            return rc;
        }
        for (size_t i = 0; i < run; ++i) {
            EvlNode* wrapped = nullptr;
            if (int16_t rc = RemakeRoot(&wrapped, operand, kEvlOpNot); rc != 0) return rc;
            operand = wrapped;
        }
        *sub = operand;
        return 0;
    }
    case kTokArithOp: {
        int16_t code = S().code;
        if (code != kEvlOpSubtract && code != kEvlOpAdd) return 0;  // *, /, %, **: no operand, no error
        // A run of signs takes one factor; the signs are kept in order and
        // wrapped from the innermost out.
        std::vector<int16_t> signs;
        while (AtArith(kEvlOpSubtract) || AtArith(kEvlOpAdd)) {
            signs.push_back(S().code == kEvlOpSubtract ? kEvlOpNegate : kEvlOpUnaryPlus);
            Next();
            if (At(kTokEnd)) return UnexpectedEnd(kTagFactor, "Unexpected end of buffer");
        }
        EvlNode* operand = nullptr;
        // The whole run costs one level of recursion, however many signs it has.
        if (int16_t rc = GetFactor(&operand); rc != 0) {
            for (size_t i = 0; i < signs.size(); ++i) TrcWriteMessage(kTagFactor, "EvlGetFactor failed %d", rc);
            return rc;
        }
        // The last sign read is nearest to the operand, so it is wrapped first: - + 5 becomes the
        // unary plus of 5 and then its negation. The decrement in the condition lets the unsigned
        // index stop after 0.
        for (size_t i = signs.size(); i-- > 0;) {
            EvlNode* wrapped = nullptr;
            if (int16_t rc = RemakeRoot(&wrapped, operand, signs[i]); rc != 0) return rc;
            operand = wrapped;
        }
        *sub = operand;
        return 0;
    }
    case kTokName:
        if (int16_t rc = ProcessColName(sub); rc != 0) {
            TrcWriteMessage(kTagFactor, "EvlProcessColName failed %d", rc);
            return rc;
        }
        return 0;
    case kTokOpen: {
        Next();
        if (At(kTokEnd)) return UnexpectedEnd(kTagFactor);
        // Brackets get no node of their own; the grouping shows only in the shape of the subtree.
        if (int16_t rc = GetLogExp(sub); rc != 0) {
            TrcWriteMessage(kTagFactor, "EvlGetLogExp failed %d", rc);
            return rc;
        }
        if (!At(kTokClose)) {
            TrcWriteMessage(kTagFactor, "Missing close bracket");
            return kEvlErrCloseBracket;
        }
        Next();
        return 0;
    }
    case kTokBuiltIn:
        if (int16_t rc = ProcessBuiltIn(sub); rc != 0) {
            TrcWriteMessage(kTagFactor, "EvlProcessBuiltIn failed %d", rc);
            return rc;
        }
        return 0;
    case kTokIf:
        if (int16_t rc = ProcessIf(sub); rc != 0) {
            TrcWriteMessage(kTagFactor, "EvlProcessIf failed %d", rc);
            return rc;
        }
        return 0;
    default:
        // Reached by tokens that cannot begin an operand, such as ")", a comma, THEN, a relational
        // operator or the end of the text.
        TrcWriteMessage(kTagFactor, "Unknown tokken type %d %s", cls, S().text);
        return kEvlErrOperandExpected;
    }
}

// Reads the first token before descending, because every parsing step expects its first token to
// be current. The token start is set as well, so that an error offset always refers to this text.
int16_t IntParse(const char* text, EvlNode** root) {
    S().pos = text;
    S().tokenStart = text;
    Next();
    if (int16_t rc = GetLogExp(root); rc != 0) {
        TrcWriteMessage(kTagIntParse, "EvlGetLogExp failed %d", rc);
        return rc;
    }
    // The descent stops at the first token it cannot use, so a complete expression with something
    // behind it, such as (a)), has to be caught here.
    if (!At(kTokEnd)) {
        TrcWriteMessage(kTagIntParse, "End of string not reached Tok %s", S().text);
        return kEvlErrTrailingText;
    }
    return 0;
}

}  // namespace

// Parses the text into a new pool and hands that pool to the caller with the tree. The error
// offset is written only when the parsing itself fails, and the aggregate count and the tree only
// once the type inference, if requested, has succeeded.
int16_t EVLPARSE(const char* text, int32_t* errorOffset, EvlTree** tree, int16_t* resultType,
                 EvlColCallback columnCallback, intptr_t context, int16_t* aggregateCount) {
    try {
        g_parse.aggregateCount = 0;
        g_parse.insideAggregate = false;
        g_parse.depth = 0;
        if (!text) {
            TrcWriteMessage(kTagParse, "NULL expression to parse");
            return kEvlErrNullExpression;
        }
        EvlPoolHandle* saved = g_evlCurrentPool;
        EvlPoolHandle pool;
        // The pool is created before it becomes current, so a failure here leaves nothing to undo.
        if (EvlPoolCreate(&pool) != 0) {
            TrcWriteMessage(kTagInitMem, "No memory for global memory pool");
            return kEvlErrNoMemory;
        }
        g_evlCurrentPool = &pool;
        struct Restore {
            EvlPoolHandle* saved;
            EvlPoolHandle* pool;
            // Runs on every exit, exceptions included. It frees the pool unless ownership was
            // given away, and always makes the earlier pool current again.
            ~Restore() {
                if (pool) EvlPoolFree(pool->head);
                g_evlCurrentPool = saved;
            }
        } restore{saved, &pool};

        g_parse.columnCallback = columnCallback;
        g_parse.context = context;
        EvlNode* root = nullptr;
        int16_t rc = IntParse(text, &root);
        g_parse.columnCallback = nullptr;
        g_parse.context = 0;
        if (rc != 0) {
            TrcWriteMessage(kTagParse, "EvlIntParse failed %d", rc);
            // Offset of the last token read: in "a + )" the parser stops at the bracket, which
            // gives 4.
            if (errorOffset) *errorOffset = static_cast<int32_t>(S().tokenStart - text);
            return rc;
        }
        // The tree header is taken from the same pool as the nodes, so freeing the chain of blocks
        // releases everything together.
        auto* t = static_cast<EvlTree*>(EvlPoolAlloc(&pool, sizeof(EvlTree)));
        if (!t) {
            TrcWriteMessage(kTagParse, "No memory");
            return kEvlErrNoMemory;
        }
        // The pool handle is local to this call, so the tree keeps the head of the chain, read
        // after the last allocation from it.
        t->pool = pool.head;
        t->root = root;
        if (resultType) {
            if (int16_t trc = EVLFINDRESULTTYPE(t, resultType); trc != 0) {
                TrcWriteMessage(kTagParse, "EvlFindResultType failed %d", trc);
                return trc;
            }
        }
        if (aggregateCount) *aggregateCount = g_parse.aggregateCount;
        // Without a place for the tree the call serves as a check: the type and the count have
        // been delivered, and the pool is freed on return.
        if (!tree) {
            TrcWriteMessage(kTagParse, "User does not require parse tree");
            return 0;
        }
        *tree = t;
        restore.pool = nullptr;  // the caller owns the pool now
        return 0;
    } catch (...) {
        // No exception leaves the library; each one, for instance from the growing list of signs,
        // is reported as lack of memory. The pool has already been released by the time this runs.
        g_parse.columnCallback = nullptr;
        return kEvlErrNoMemory;
    }
}
