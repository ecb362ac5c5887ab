// Decimal arithmetic against results computed by Python's exact decimal
// arithmetic (gen_bcd_golden.py writes the table).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bcd_support.h"
#include "kvutl/bcd.h"
#include "kvutl/testing.h"

namespace {

// arg1 and arg2 change meaning with op: for rescale, add and sub they are the result's precision
// and scale, mul takes its precision from arg1, div takes its scale from arg2, and cmp and long
// read neither.
struct Case {
    std::string op, a, b;
    int arg1 = 0, arg2 = 0;
    std::string expected;
};

std::vector<Case> LoadCases() {
    std::vector<Case> cases;
    std::ifstream in(BCD_GOLDEN_FILE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string x; std::getline(ss, x, '|');) f.push_back(x);
        while (f.size() < 6) f.emplace_back();
        // Padding to six fields guards only the indexing: std::stoi throws on an empty string, so
        // a row needs numbers in its fourth and fifth fields even when its op ignores them.
        cases.push_back({f[0], f[1], f[2], std::stoi(f[3]), std::stoi(f[4]), f[5]});
    }
    return cases;
}

// What a routine gave: its status, or its exact value on success.
std::string Outcome(int16_t rc, const EvlBcd& r, int p, int s) { return rc != 0 ? std::to_string(rc) : Exact(r, p, s); }

std::string RunCase(const Case& c) {
    Dec a = D(c.a.c_str());
    Dec b = c.b.empty() ? Dec{} : D(c.b.c_str());
    EvlBcd r{};
    // Outcome takes r by reference and reads it once the call has returned a status, so it sees
    // the new digits whatever order the arguments are evaluated in.
    if (c.op == "rescale") return Outcome(EVLCNVBCDTOBCD(&a.bcd, &r, a.p, c.arg1, a.s, c.arg2), r, c.arg1, c.arg2);
    if (c.op == "add")
        return Outcome(EVLADDBCD(&a.bcd, a.p, a.s, &b.bcd, b.p, b.s, &r, c.arg1, c.arg2), r, c.arg1, c.arg2);
    if (c.op == "sub")
        return Outcome(EVLSUBBCD(&a.bcd, a.p, a.s, &b.bcd, b.p, b.s, &r, c.arg1, c.arg2), r, c.arg1, c.arg2);
    if (c.op == "mul")
        return Outcome(kvutl::testing::MulBcd(&a.bcd, a.p, &b.bcd, b.p, &r, c.arg1), r, c.arg1, a.s + b.s);
    if (c.op == "div") {
        int16_t rp = -1;
        int16_t rc = EVLDIVBCD(&a.bcd, a.p, a.s, &b.bcd, b.p, b.s, &r, &rp, c.arg2);
        if (rc == 0) {
            // The routine picks the quotient's precision itself, so it is bounded here: at least
            // the requested decimals, at most kEvlBcdMaxDigits.
            EXPECT_GE(rp, c.arg2);
            EXPECT_LE(rp, kEvlBcdMaxDigits);
        }
        return Outcome(rc, r, rp, c.arg2);
    }
    if (c.op == "cmp") {
        // 9 is no comparison result, so a routine that succeeds without storing one shows up as a
        // mismatch.
        int16_t cmp = 9;
        int16_t rc = kvutl::testing::CmpBcd(&a.bcd, a.p, a.s, &b.bcd, b.p, b.s, &cmp);
        return rc ? std::to_string(rc) : std::to_string(cmp);
    }
    if (c.op == "long") {
        int32_t v = 0;
        int16_t rc = EVLCNVBCDTOLONG(&a.bcd, a.p, a.s, &v);
        return rc ? std::to_string(rc) : std::to_string(v);
    }
    ADD_FAILURE() << "unknown op " << c.op;
    return {};
}

TEST(BcdGolden, MatchesExactDecimalArithmetic) {
    const std::vector<Case> cases = LoadCases();
    ASSERT_FALSE(cases.empty()) << "cannot read " << BCD_GOLDEN_FILE;
    for (const Case& c : cases) {
        EXPECT_EQ(RunCase(c), c.expected) << c.op << " " << c.a << " " << c.b << " " << c.arg1 << " " << c.arg2;
    }
}

}  // namespace
