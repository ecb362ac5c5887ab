// The parse tree written back as fully bracketed text into the library's
// tree-to-text buffer, for display and for the trace.
#include <cstdio>
#include <cstring>
#include <vector>

#include "evl_internal.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"

namespace {

constexpr size_t kBufferSize = 5000;
char g_text[kBufferSize];
size_t g_length = 0;

// A piece that does not fit is dropped whole; later, shorter pieces may fit.
void Append(const char* piece) {
    size_t n = std::strlen(piece);
    if (g_length + n > kBufferSize - 1) return;
    std::memcpy(g_text + g_length, piece, n + 1);
    g_length += n;
}

const char* BinaryOperatorText(intptr_t code) {
    switch (code) {
    case kEvlOpAnd:
        return " AND ";
    case kEvlOpOr:
        return " OR ";
    case kEvlOpLess:
        return " < ";
    case kEvlOpLessEqual:
        return " <= ";
    case kEvlOpEqual:
        return " = ";
    case kEvlOpGreaterEqual:
        return " >= ";
    case kEvlOpGreater:
        return " > ";
    case kEvlOpNotEqual:
        return " <> ";
    case kEvlOpAdd:
        return " + ";
    case kEvlOpSubtract:
        return " - ";
    case kEvlOpMultiply:
        return " * ";
    case kEvlOpDivide:
        return " / ";
    case kEvlOpModulo:
        return " % ";
    case kEvlOpPower:
        return " ** ";
    default:
        return nullptr;
    }
}

int16_t Traverse(const EvlNode* node);

int16_t Constant(const EvlNode* node) {
    Append(" ");
    char buf[64];
    switch (node->type) {
    case kEvlChar:
        Append("'");
        Append(node->value.text ? node->value.text : "");
        Append("'");
        return 0;
    case kEvlLong:
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(node->value.lng));
        Append(buf);
        return 0;
    case kEvlDecimal:
    case kEvlNumeric:
        EVLCNVBCDTOSTR(&node->value.bcd, buf, node->precision, node->scale);
        Append(buf);
        return 0;
    case kEvlLogical:
        Append(node->value.logical == 1 ? "True" : "False");
        return 0;
    default:
        Append("UNKNOWNCONSTANT");
        return kEvlErrMissing;
    }
}

// A built-in call is written with the table's name and the arguments from
// its argument array, separated by commas.
int16_t BuiltIn(const EvlNode* node) {
    const EvlBuiltInEntry* row = EvlBuiltInRow(static_cast<int>(node->code - kEvlOpFirstBuiltIn));
    if (!row) return 0;
    Append(row->name);
    Append("(");
    for (int16_t i = 0; i < node->value.call.count; ++i) {
        if (i > 0) Append(",");
        if (int16_t rc = Traverse(&node->value.call.args[i]); rc != 0) return rc;
    }
    Append(")");
    return 0;
}

// Binary operators, NOT and the signs write their left operand first (a
// unary node has only that one); a chain of them down the left side is
// written in a loop, so that its length costs no stack.
bool IsChainNode(const EvlNode* n) {
    if (!n || n->kind != kEvlNodeOperator) return false;
    return BinaryOperatorText(n->code) || n->code == kEvlOpNot || n->code == kEvlOpNegate || n->code == kEvlOpUnaryPlus;
}

int16_t Chain(const EvlNode* node) {
    std::vector<const EvlNode*> chain;
    for (const EvlNode* n = node; IsChainNode(n); n = n->value.op.left) {
        chain.push_back(n);
        if (BinaryOperatorText(n->code))
            Append("(");
        else if (n->code == kEvlOpNot)
            Append("("), Append(" NOT ");
        else
            Append(n->code == kEvlOpNegate ? " (-" : " (+");
    }
    if (int16_t rc = Traverse(chain.back()->value.op.left); rc != 0) return rc;
    for (size_t i = chain.size(); i-- > 0;) {
        const EvlNode* n = chain[i];
        if (const char* op = BinaryOperatorText(n->code)) {
            Append(op);
            if (int16_t rc = Traverse(n->value.op.right); rc != 0) return rc;
            Append(")");
        } else {
            Append(n->code == kEvlOpNot ? ")" : ") ");
        }
    }
    return 0;
}

int16_t Operator(const EvlNode* node) {
    intptr_t code = node->code;
    if (IsChainNode(node)) return Chain(node);
    switch (code) {
    case kEvlOpIf: {
        Append("IF (");
        if (int16_t rc = Traverse(node->value.cond.condition); rc != 0) return rc;
        Append(") THEN ");
        if (node->value.cond.thenBranch) {
            if (int16_t rc = Traverse(node->value.cond.thenBranch); rc != 0) return rc;
        } else {
            Append("NOTHING");
        }
        Append(" ELSE ");
        if (node->value.cond.elseBranch) {
            if (int16_t rc = Traverse(node->value.cond.elseBranch); rc != 0) return rc;
        } else {
            Append("NOTHING");
        }
        Append("ENDIF");
        return 0;
    }
    default:
        if (code >= kEvlOpFirstBuiltIn && code < kEvlOpFirstBuiltIn + kEvlBuiltInCount) return BuiltIn(node);
        return 0;  // LIKE, SOUNDEX and other codes write nothing
    }
}

int16_t Traverse(const EvlNode* node) {
    if (!node) return 0;
    switch (node->kind) {
    case kEvlNodeConstant:
        return Constant(node);
    case kEvlNodeColumn: {
        char buf[40];
        std::snprintf(buf, sizeof buf, " Col%ld", static_cast<long>(node->code));
        Append(buf);
        return 0;
    }
    case kEvlNodeOperator:
        return Operator(node);
    default:
        Append("UNKNOWNNODETYPE");
        return kEvlErrMissing;
    }
}

}  // namespace

int16_t EVLTRVINIT() {
    g_length = 0;
    g_text[0] = '\0';
    return 0;
}

int16_t EVLROOTTRAVERSE(EvlTree* tree) {
    if (!tree) return 0;
    return Traverse(tree->root);
}

char* EVLGETSTR() { return g_text; }
