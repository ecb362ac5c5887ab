// Sorts that spill runs to the file and merge them, fixed-length records written
// in pieces, variable-length record limits, and reads into short buffers.
#include <algorithm>

#include "sort_test_support.h"

namespace sorttest {
namespace {

TEST_F(SortTest, HundredThousandRandomFixedRecords) {
    auto records = RandomFixed(100000, 16, 1234, 50000);  // duplicates too
    SrtHandle h = Open(16, CompareKey);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ExpectSorted(records, ReadAll(h, 16), CompareKey, false);
}

TEST_F(SortTest, HundredThousandRandomVariableRecords) {
    auto records = RandomText(100000, 1, 60, 99);
    SrtHandle h = Open(0, CompareBytes);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ExpectSorted(records, ReadAll(h, 0), CompareBytes, true);
}

// Record counts around the engine's own boundaries: a block, a run (all memory
// blocks), a group of runs, several groups and merge passes.
struct SizeCase {
    uint16_t length;
    size_t count;
};

class SortSizeTest : public SortTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SortSizeTest, ComeBackSorted) {
    auto [length, count] = GetParam();
    auto records = RandomFixed(count, length, static_cast<uint32_t>(count * 31 + length));
    SrtHandle h = Open(length, CompareKey);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ExpectSorted(records, ReadAll(h, length), CompareKey, false);
}

// 256-byte records: 4 to a block, 16 to a run, 64 to a group.
// 1-byte records: 1024 to a block and only two blocks, for the pointer limit.
// 1024-byte records: one to a block.
INSTANTIATE_TEST_SUITE_P(Boundaries, SortSizeTest,
                         ::testing::Values(SizeCase{256, 1}, SizeCase{256, 4}, SizeCase{256, 16}, SizeCase{256, 17},
                                           SizeCase{256, 63}, SizeCase{256, 64}, SizeCase{256, 65}, SizeCase{256, 128},
                                           SizeCase{256, 129}, SizeCase{256, 256}, SizeCase{256, 257},
                                           SizeCase{256, 1024}, SizeCase{256, 1025}, SizeCase{256, 5000},
                                           SizeCase{4, 2048}, SizeCase{4, 2049}, SizeCase{1024, 4}, SizeCase{1024, 5},
                                           SizeCase{1024, 64}, SizeCase{1024, 65}, SizeCase{1024, 700},
                                           SizeCase{100, 3000}),
                         [](const auto& info) {
                             return "len" + std::to_string(info.param.length) + "_n" + std::to_string(info.param.count);
                         });

TEST_F(SortTest, OneByteRecordsUseTwoBlocks) {
    // 1024 records to a block, so two blocks hold the most pointers there are.
    std::vector<std::string> records;
    std::mt19937 rng(3);
    for (int i = 0; i < 10000; ++i) records.push_back(std::string(1, static_cast<char>(rng())));
    auto cmp = [](const void* a, const void* b, void*) -> int16_t {
        return static_cast<int16_t>(*static_cast<const uint8_t*>(a) - *static_cast<const uint8_t*>(b));
    };
    SrtHandle h = Open(1, cmp);
    std::string all;
    for (auto& r : records) all += r;
    ASSERT_EQ(SRTWRITE(h, all.data(), static_cast<uint16_t>(all.size())), kSrtOk);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ExpectSorted(records, ReadAll(h, 1), cmp, false);
}

TEST_F(SortTest, FixedRecordsWrittenInPiecesAreJoined) {
    for (size_t count : {30u, 3000u}) {
        auto records = RandomFixed(count, 100, static_cast<uint32_t>(count));
        std::string stream;
        for (auto& r : records) stream += r;
        SrtHandle h = Open(100, CompareKey);
        for (size_t at = 0; at < stream.size(); at += 150) {
            size_t n = std::min<size_t>(150, stream.size() - at);
            ASSERT_EQ(SRTWRITE(h, stream.data() + at, static_cast<uint16_t>(n)), kSrtOk);
        }
        ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
        ExpectSorted(records, ReadAll(h, 100), CompareKey, false);
    }
}

TEST_F(SortTest, TrailingFragmentAfterFullGroupsIsNoRecord) {
    // 64 records of 256 bytes fill a group; the fragment after them needs a new
    // block, which closes the group, and then makes no record of its own.
    for (size_t count : {64u, 128u, 192u}) {
        auto records = RandomFixed(count, 256, static_cast<uint32_t>(count));
        SrtHandle h = Open(256, CompareKey);
        WriteAll(h, records);
        ASSERT_EQ(SRTWRITE(h, "fragment", 8), kSrtOk);
        ASSERT_EQ(SRTREWIND(h, 0), kSrtOk) << count;
        ExpectSorted(records, ReadAll(h, 256), CompareKey, false);
    }
}

TEST_F(SortTest, VariableRecordLimits) {
    SrtHandle h = Open(0, CompareBytes);
    std::string longest(kSrtMaxVariableRecord, 'm');
    std::string tooLong(kSrtMaxVariableRecord + 1, 'n');
    EXPECT_EQ(SRTWRITE(h, longest.data(), static_cast<uint16_t>(longest.size())), kSrtOk);
    EXPECT_EQ(SRTWRITE(h, tooLong.data(), static_cast<uint16_t>(tooLong.size())), kSrtErrRecordSize);
    // An empty record cannot be told from the end of a block.
    EXPECT_EQ(SRTWRITE(h, "", 0), kSrtErrRecordSize);
    EXPECT_EQ(SRTWRITE(h, "a", 1), kSrtOk);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    auto out = ReadAll(h, 0);
    std::vector<std::string> expected = {"a", longest};
    EXPECT_TRUE(out == expected);
}

TEST_F(SortTest, LongestVariableRecordsMerge) {
    // One 1018-byte record to a block: a run of four records, many groups.
    auto records = RandomText(600, kSrtMaxVariableRecord - 40, kSrtMaxVariableRecord, 17);
    SrtHandle h = Open(0, CompareBytes);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ExpectSorted(records, ReadAll(h, 0), CompareBytes, true);
}

TEST_F(SortTest, MergedRecordsThatPackWorseThanTheirRuns) {
    // Pairs of a 518- and a 498-byte record fill a block exactly; merged, the
    // long ones come together and take a block each, so each pass writes more
    // blocks than it read.
    std::vector<std::string> records;
    for (uint32_t run = 0; run < 300; ++run)
        for (uint32_t round = 0; round < 4; ++round)
            for (uint32_t kind = 0; kind < 2; ++kind) {
                char key[32];
                std::snprintf(key, sizeof key, "%04u-%u-%06u", round, kind, run);
                std::string r(kind == 0 ? 518 : 498, '.');
                std::memcpy(r.data(), key, std::strlen(key));
                records.push_back(r);
            }
    SrtHandle h = Open(0, CompareBytes);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ExpectSorted(records, ReadAll(h, 0), CompareBytes, true);
}

// A buffer that cannot take the next record reports it and keeps the record.
class SortShortBufferTest : public SortTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SortShortBufferTest, FixedRecordStaysForTheNextRead) {
    size_t count = GetParam();
    auto records = RandomFixed(count, 100, 77);
    SrtHandle h = Open(100, CompareKey);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    std::vector<std::string> out;
    char buf[350];
    for (;;) {
        uint16_t n = 7;
        ASSERT_EQ(SRTREAD(h, buf, 99, &n), out.size() < count ? kSrtErrRecordSize : kSrtEnd);
        EXPECT_EQ(n, 0);
        if (out.size() == count) break;
        // 350 bytes take three whole records.
        SrtStatus rc = SRTREAD(h, buf, sizeof buf, &n);
        ASSERT_EQ(rc, kSrtOk);
        ASSERT_EQ(n, std::min<size_t>(3, count - out.size()) * 100);
        for (uint16_t at = 0; at < n; at += 100) out.emplace_back(buf + at, 100);
    }
    ExpectSorted(records, out, CompareKey, false);
}

TEST_P(SortShortBufferTest, VariableRecordStaysForTheNextRead) {
    size_t count = GetParam();
    auto records = RandomText(count, 40, 60, 78);
    SrtHandle h = Open(0, CompareBytes);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    std::vector<std::string> out;
    char buf[60];
    for (;;) {
        uint16_t n = 7;
        SrtStatus rc = SRTREAD(h, buf, 39, &n);
        EXPECT_EQ(n, 0);
        if (rc == kSrtEnd) break;
        ASSERT_EQ(rc, kSrtErrRecordSize);
        ASSERT_EQ(SRTREAD(h, buf, sizeof buf, &n), kSrtOk);
        out.emplace_back(buf, n);
    }
    ExpectSorted(records, out, CompareBytes, true);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndMerge, SortShortBufferTest, ::testing::Values(size_t{10}, size_t{2000}));

}  // namespace
}  // namespace sorttest
