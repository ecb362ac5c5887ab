// Records that stay in memory: the sorted list takes ordered input with at most
// two compares per record, everything else goes through the heap.
#include <algorithm>
#include <filesystem>

#include "sort_test_support.h"

namespace sorttest {
namespace {

enum class Pattern { kAscending, kDescending, kRandom, kAllEqual, kSawtooth, kAscendingWithDuplicates };

struct OrderCase {
    const char* name;
    Pattern pattern;
    long maxCompares;  // per record; 0: no bound checked
};

class SortOrderTest : public SortTest, public ::testing::WithParamInterface<OrderCase> {};

std::vector<uint32_t> Keys(Pattern p, size_t n) {
    std::vector<uint32_t> k(n);
    std::mt19937 rng(5);
    for (size_t i = 0; i < n; ++i) {
        switch (p) {
        case Pattern::kAscending:
            k[i] = static_cast<uint32_t>(i * 3);
            break;
        case Pattern::kDescending:
            k[i] = static_cast<uint32_t>((n - i) * 3);
            break;
        case Pattern::kRandom:
            k[i] = rng();
            break;
        case Pattern::kAllEqual:
            k[i] = 42;
            break;
        case Pattern::kSawtooth:
            k[i] = static_cast<uint32_t>(i % 17);
            break;
        case Pattern::kAscendingWithDuplicates:
            k[i] = static_cast<uint32_t>(i / 3);
            break;
        }
    }
    return k;
}

TEST_P(SortOrderTest, Sorts256RecordsInMemory) {
    const OrderCase& c = GetParam();
    constexpr size_t kCount = 256;  // four blocks of 64 records of 16 bytes: all of memory
    Counter counter;
    SrtHandle h = Open(16, CompareKey, &counter);
    std::vector<std::string> records;
    auto keys = Keys(c.pattern, kCount);
    for (size_t i = 0; i < kCount; ++i) records.push_back(FixedRecord(keys[i], static_cast<uint32_t>(i), 16));
    WriteAll(h, records);
    EXPECT_EQ(counter.compares, 0);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    auto out = ReadAll(h, 16);
    if (c.maxCompares) {
        EXPECT_LE(counter.compares, c.maxCompares * static_cast<long>(kCount));
    }
    // Nothing went to the file.
    ASSERT_EQ(TempFiles("srt").size(), 1u);
    EXPECT_EQ(std::filesystem::file_size(tmp() / TempFiles("srt")[0]), 0u);
    ExpectSorted(records, out, CompareKey, false);
}

INSTANTIATE_TEST_SUITE_P(Patterns, SortOrderTest,
                         ::testing::Values(OrderCase{"Ascending", Pattern::kAscending, 2},
                                           OrderCase{"Descending", Pattern::kDescending, 2},
                                           OrderCase{"AllEqual", Pattern::kAllEqual, 2},
                                           OrderCase{"AscendingWithDuplicates", Pattern::kAscendingWithDuplicates, 2},
                                           OrderCase{"Random", Pattern::kRandom, 0},
                                           OrderCase{"Sawtooth", Pattern::kSawtooth, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SortTest, EqualRecordsFromHeapComeBeforeEqualRecordsOfTheList) {
    // Keys 5, 3, 7, 5: going backwards the last 5 starts the list, 7 joins its
    // end, 3 its front, and the first 5 fits neither and stays in the heap.
    SrtHandle h = Open(8, CompareKey);
    std::vector<uint32_t> keys = {5, 3, 7, 5};
    std::vector<std::string> records;
    for (uint32_t i = 0; i < keys.size(); ++i) records.push_back(FixedRecord(keys[i], i, 8));
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    auto out = ReadAll(h, 8);
    std::vector<std::string> expected = {records[1], records[0], records[3], records[2]};
    EXPECT_TRUE(out == expected);
}

}  // namespace
}  // namespace sorttest
