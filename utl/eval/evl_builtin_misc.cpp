// Match: whether a text fits a wildcard pattern, as an integer that can also
// say that the question could not be asked.
#include "evl_builtin.h"
#include "kvutl/evaluator.h"

using namespace evlbi;

// Match(text, pattern) is 1 when the whole text fits the pattern, 0 when it
// does not, and -1 when either argument is NULL or not a text. The pattern is
// the evaluator's own ("*" any run of characters, "?" one character, letters
// compared without case after EVLIGNORECASE(1)), whatever LIKE procedure the
// host registered, so that an expression means the same under every host.
// The result is never NULL.
int16_t EvlMatch(EvlNode*, EvlNode* call, EvlResult* result) {
    if (ArgCount(call) != 2) return kEvlErrMissing;
    const EvlResult& text = Arg(call, 0);
    const EvlResult& pattern = Arg(call, 1);
    if (!IsPresentText(text) || !IsPresentText(pattern)) return SetLong(result, -1);
    // Arguments arrive as copies that end at their length word.
    int16_t fits = EVLGENLIKE(TextOf(text), TextOf(pattern), static_cast<int16_t>(TextLength(text)));
    return SetLong(result, fits ? 1 : 0);
}
