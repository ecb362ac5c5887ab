// The evaluator's speed once an expression is parsed: A*B+C over three
// decimal columns whose values come through the data callback, as the
// run-time's expression columns evaluate it for each row. Reports
// evaluations per second.
#include <cstring>

#include <benchmark/benchmark.h>

#include "kvutl/evaluator.h"

namespace {

// Column texts of one input row, indexed by the ref that ColumnCallback hands out: text[0] is A,
// text[1] is B, text[2] is C.
struct Row {
    const char* text[3];
};

// Resolves a name while EVLPARSE runs. Only the single letters A to C are accepted, and any other
// name gets -1. The ref is zero-based and the number one-based, so "B" yields ref 1 and number 2.
int16_t ColumnCallback(const char* name, intptr_t* ref, int16_t* number, int16_t* type, int16_t* length, int16_t* scale,
                       intptr_t) {
    if (name[1] != '\0' || name[0] < 'A' || name[0] > 'C') return -1;
    *ref = name[0] - 'A';
    *number = static_cast<int16_t>(*ref + 1);
    *type = kEvlDecimal;
    *length = 12;
    *scale = 2;
    return 0;
}

// Supplies a value during EVLEVAL. The ref is the index ColumnCallback chose, and the context is
// the Row pointer passed to EVLEVAL, so one parsed tree can serve different rows.
int16_t DataCallback(intptr_t ref, int16_t, void* buffer, int16_t, int16_t* length, int16_t* scale, int16_t* nullFlag,
                     intptr_t context) {
    const char* text = reinterpret_cast<const Row*>(context)->text[ref];
    std::strcpy(static_cast<char*>(buffer), text);
    *length = static_cast<int16_t>(std::strlen(text));
    *scale = 2;
    *nullFlag = kEvlPresent;
    return 0;
}

void BM_EvalDecimalMultiplyAdd(benchmark::State& state) {
    EvlTree* tree = nullptr;
    // Parsed once ahead of the loop, so the timing covers evaluation alone.
    if (EVLPARSE("A*B+C", nullptr, &tree, nullptr, &ColumnCallback, 0, nullptr) != 0) {
        state.SkipWithError("parse failed");
        return;
    }
    // The first row works out as 1234.56 * 7.25 - 10.00 = 8940.56, and the third cancels to zero.
    Row rows[4] = {{{"1234.56", "7.25", "-10.00"}},
                   {{"0.01", "99999.99", "3.50"}},
                   {{"-42.00", "42.00", "1764.00"}},
                   {{"100.10", "0.10", "0.00"}}};
    size_t i = 0;
    for (auto _ : state) {
        EvlResult result;
        // The mask cycles through the four rows, with i = 4 returning to row 0; it relies on the
        // row count being a power of two.
        int16_t rc = EVLEVAL(tree, &result, &DataCallback, reinterpret_cast<intptr_t>(&rows[i++ & 3]), 0);
        if (rc != 0) {
            state.SkipWithError("evaluation failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    EVLFREEPOOLMEM(&tree);
}
BENCHMARK(BM_EvalDecimalMultiplyAdd);

void BM_ParseDecimalMultiplyAdd(benchmark::State& state) {
    for (auto _ : state) {
        EvlTree* tree = nullptr;
        if (EVLPARSE("A*B+C", nullptr, &tree, nullptr, &ColumnCallback, 0, nullptr) != 0) {
            state.SkipWithError("parse failed");
            break;
        }
        // Freed inside the loop, so each iteration times a parse together with its release.
        EVLFREEPOOLMEM(&tree);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseDecimalMultiplyAdd);

}  // namespace

BENCHMARK_MAIN();
