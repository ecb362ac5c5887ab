// Round and Truncate against exact decimal arithmetic: every row of the
// golden table (gen_rounding_golden.py computes it with Python's decimal
// module) is evaluated through EVLPARSE and EVLEVAL.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../compare/evl_values.h"

namespace {

using namespace evltest;

struct Row {
    std::string expression;
    std::string expected;  // the value, or E and a status
};

std::vector<Row> LoadRows() {
    std::vector<Row> rows;
    std::ifstream in(ROUNDING_GOLDEN_FILE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t bar = line.rfind('|');
        rows.push_back({line.substr(0, bar), line.substr(bar + 1)});
    }
    return rows;
}

class RoundingGoldenTest : public EvalTest {};

TEST_F(RoundingGoldenTest, RoundAndTruncateAreExact) {
    std::vector<Row> rows = LoadRows();
    ASSERT_GT(rows.size(), 3000u) << "golden table missing: " << ROUNDING_GOLDEN_FILE;
    Host host;
    int failures = 0;
    for (const Row& row : rows) {
        EvlResult r{};
        int16_t rc = host.Run(row.expression, &r);
        std::string got;
        if (rc != 0) {
            got = "E" + std::to_string(rc);
        } else if (r.type != kEvlDecimal || r.nullFlag != kEvlPresent) {
            got = "type " + std::to_string(r.type);
        } else {
            EvlResult expected = Decimal(row.expected.c_str());
            int16_t order = 9;
            got = EVLCOMPARE(&r, &expected, &order) == 0 && order == 0 ? row.expected : DecimalText(r);
        }
        if (got != row.expected && ++failures <= 20)
            ADD_FAILURE() << row.expression << " gave " << got << ", not " << row.expected;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
