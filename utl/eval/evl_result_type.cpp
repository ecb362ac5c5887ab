// Type inference: the EvlValueType an expression yields, worked out from the
// tree alone (aggregates ask the host's aggregate callback).
#include <vector>

#include "evl_internal.h"
#include "kvutl/evaluator.h"
#include "kvutl/trace.h"

namespace {
// Works out a value type by walking the tree recursively: leaves carry their own type, most
// operators have a fixed one, and only additions, IF and aggregate calls look at their operands.
// EVLFINDRESULTTYPE checks its pointers and hands the root to EvlIntFindResultType, which returns
// 0 or an error code and passes the type out through a pointer. An error found below stops the
// walk and goes up unchanged. The walk is not purely reading, since argument types of an aggregate
// are written into its node for the callback.
constexpr const char* kTag = "EvlIntFindResultType :";

bool IsNumberType(int16_t t) { return t == kEvlLong || t == kEvlDecimal || t == kEvlNumeric; }
bool IsAddition(const EvlNode* n) {
    return n && n->kind == kEvlNodeOperator && (n->code == kEvlOpAdd || n->code == kEvlOpSubtract);
}
}  // namespace

int16_t EvlIntFindResultType(EvlNode* node, int16_t* type) {
    if (!node) {
        TrcWriteMessage(kTag, "NULL root pointer");
        return kEvlErrNullOperand;
    }
    if (node->kind == kEvlNodeColumn || node->kind == kEvlNodeConstant) {
        *type = node->type;
        return 0;
    }
    if (node->kind != kEvlNodeOperator) {
        TrcWriteMessage(kTag, "Unknown operator type %d", node->kind);
        return kEvlErrUnsupported;
    }
    intptr_t code = node->code;
    // Logical whatever the operands are; they are not visited, so an error below such a node does
    // not show up here.
    if ((code >= 1 && code <= 3) || (code >= 11 && code <= 18)) {
        *type = kEvlLogical;
        return 0;
    }
    if (IsAddition(node)) {
        // a + b - c ...: the chain down the left side is walked in a loop, its
        // deepest left operand first, so that its length costs no stack.
        std::vector<EvlNode*> chain;
        // The outermost operator comes first in the vector. The node itself passed IsAddition, so
        // the chain has at least one entry, and a missing left operand ends the loop and is
        // reported by the call below.
        for (EvlNode* n = node; IsAddition(n); n = n->value.op.left) chain.push_back(n);
        int16_t t1 = 0;
        if (int16_t rc = EvlIntFindResultType(chain.back()->value.op.left, &t1); rc != 0) return rc;
        // Works from the innermost operator outwards, with t1 as the type so far. For date - date
        // + 1, the minus turns two dates into kEvlLong, then the plus sees no date and gives
        // kEvlDecimal; date + 1 stays a date.
        for (size_t i = chain.size(); i-- > 0;) {
            int16_t t2 = 0;
            if (int16_t rc = EvlIntFindResultType(chain[i]->value.op.right, &t2); rc != 0) return rc;
            if (t1 == kEvlDate && t2 == kEvlDate)
                t1 = kEvlLong;
            else if (t1 == kEvlDate || t2 == kEvlDate)
                t1 = kEvlDate;
            else
                t1 = kEvlDecimal;
        }
        *type = t1;
        return 0;
    }
    if (code >= kEvlOpMultiply && code <= kEvlOpUnaryPlus) {
        *type = kEvlDecimal;
        return 0;
    }
    if (code == kEvlOpIf) {
        EvlNode* thenBranch = node->value.cond.thenBranch;
        EvlNode* elseBranch = node->value.cond.elseBranch;
        // With one branch missing, the other alone decides the type; with neither there is nothing
        // to infer from.
        if (!thenBranch && !elseBranch) {
            TrcWriteMessage(kTag, "Both Then & Else missing");
            return kEvlErrIfBranches;
        }
        int16_t t1 = 0, t2 = 0;
        if (thenBranch) {
            if (int16_t rc = EvlIntFindResultType(thenBranch, &t1); rc != 0) {
                TrcWriteMessage(kTag, "EvlIntFindResultType failed %d", rc);
                return rc;
            }
        }
        if (elseBranch) {
            if (int16_t rc = EvlIntFindResultType(elseBranch, &t2); rc != 0) {
                TrcWriteMessage(kTag, "EvlIntFindResultType failed %d", rc);
                return rc;
            }
        }
        if (!thenBranch)
            *type = t2;
        else if (!elseBranch)
            *type = t1;
        else if (t1 == t2)
            *type = t1;
        else if (IsNumberType(t1) && IsNumberType(t2))
            *type = kEvlDecimal;
        else {
            // Differing types are accepted only between numbers: long with numeric gives decimal,
            // while a date against text ends here.
            TrcWriteMessage(kTag, "%s %d %d", "Then & Else returning different types", t1, t2);
            return kEvlErrIfTypes;
        }
        return 0;
    }
    if (code >= kEvlOpFirstBuiltIn && code < kEvlOpFirstBuiltIn + kEvlBuiltInCount) {
        const EvlBuiltInEntry* row = EvlBuiltInRow(static_cast<int>(code - kEvlOpFirstBuiltIn));
        if (!row->aggregate) {
            *type = row->resultType;
            return 0;
        }
        // The callback gets the node itself, so the argument types must be in its values array
        // before the call.
        for (int16_t i = 0; i < node->value.call.count; ++i) {
            int16_t t = 0;
            if (int16_t rc = EvlIntFindResultType(&node->value.call.args[i], &t); rc != 0) return rc;
            node->value.call.values[i].type = t;
        }
        auto agg = reinterpret_cast<EvlAggFunc>(EvlCallbackSlot(EVLCB_AGG));
        if (!agg) {
            TrcWriteMessage(kTag, "NULL callback function");
            return kEvlErrMissing;
        }
        // In this mode the callback supplies the type, and its return code becomes this function's
        // result.
        return agg(0, row->aggKind, kEvlModeTypeQuery, node, type);
    }
    TrcWriteMessage(kTag, "Unknown %ld", static_cast<long>(code));
    return kEvlErrUnsupported;
}

int16_t EVLFINDRESULTTYPE(EvlTree* tree, int16_t* resultType) {
    if (!tree || !resultType) {
        TrcWriteMessage("EvlFindResultType :", "NULL parse tree");
        return kEvlErrMissing;
    }
    return EvlIntFindResultType(tree->root, resultType);
}
