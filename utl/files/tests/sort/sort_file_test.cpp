// The sort file as it lies on disk: directory blocks with their run entries,
// little-endian at their offsets, groups chained, and the merge pass's output
// after the collected data.
#include "sort_test_support.h"

namespace sorttest {
namespace {

uint16_t U16(const std::string& f, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(f[at]) | (static_cast<uint8_t>(f[at + 1]) << 8));
}
uint32_t U32(const std::string& f, size_t at) { return U16(f, at) | (static_cast<uint32_t>(U16(f, at + 2)) << 16); }

struct DirView {
    const std::string& f;
    size_t pos;
    uint16_t check() const { return U16(f, pos + 2); }
    uint32_t next() const { return U32(f, pos + 391); }
    uint32_t blocks() const { return U32(f, pos + 407); }
    uint16_t runs() const { return U16(f, pos + 411); }
    uint32_t records() const { return U32(f, pos + 413); }
    size_t entry(int i) const { return pos + 421 + 24 * static_cast<size_t>(i); }
    uint32_t runRecords(int i) const { return U32(f, entry(i) + 6); }
    uint32_t runFirst(int i) const { return U32(f, entry(i) + 10); }
    uint32_t runBlocks(int i) const { return U32(f, entry(i) + 14); }
    uint32_t working(int i) const { return U16(f, entry(i)) | U32(f, entry(i) + 2) | U32(f, entry(i) + 20); }
};

TEST_F(SortTest, GroupsAndMergePassOnDisk) {
    // 256-byte records: 16 to a run, four runs to a group. 128 records make two
    // collected groups, which one merge pass turns into one group of two runs.
    auto records = RandomFixed(128, 256, 4242);
    SrtHandle h = Open(256, CompareKey);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    ASSERT_EQ(TempFiles("srt").size(), 1u);
    std::string f = kvtest::ReadFile(tmp() / TempFiles("srt")[0]);

    constexpr uint32_t kGroupBytes = 1024 + 16 * 1024;  // directory and four runs of four blocks
    ASSERT_GE(f.size(), 3u * kGroupBytes);
    for (int g = 0; g < 2; ++g) {
        DirView d{f, g * size_t{kGroupBytes}};
        SCOPED_TRACE(g);
        EXPECT_EQ(d.check(), 9029);
        EXPECT_EQ(d.next(), g == 0 ? kGroupBytes : 0u);
        EXPECT_EQ(d.runs(), 4);
        EXPECT_EQ(d.records(), 64u);
        EXPECT_EQ(d.blocks(), 16u);
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(d.runRecords(r), 16u);
            EXPECT_EQ(d.runFirst(r), g * kGroupBytes + 1024 + r * 4096u);
            EXPECT_EQ(d.runBlocks(r), 4u);
            EXPECT_EQ(d.working(r), 0u);
        }
        // A run's blocks hold its records in order.
        for (int b = 0; b + 1 < 16; ++b) {
            size_t at = d.runFirst(0) + b * 256u;
            EXPECT_LE(CompareKey(f.data() + at, f.data() + at + 256, nullptr), 0);
        }
    }
    DirView m{f, 2 * size_t{kGroupBytes}};
    EXPECT_EQ(m.check(), 9029);
    EXPECT_EQ(m.next(), 0u);
    EXPECT_EQ(m.runs(), 2);
    EXPECT_EQ(m.records(), 128u);
    EXPECT_EQ(m.blocks(), 32u);
    EXPECT_EQ(m.runFirst(0), 2 * kGroupBytes + 1024);
    EXPECT_EQ(m.runFirst(1), 2 * kGroupBytes + 1024 + 16 * 1024);
    EXPECT_EQ(m.runRecords(0), 64u);
    EXPECT_EQ(m.runBlocks(1), 16u);
    EXPECT_EQ(f.size(), 2 * kGroupBytes + 1024 + 32 * 1024u);

    ExpectSorted(records, ReadAll(h, 256), CompareKey, false);
}

TEST_F(SortTest, VariableRecordsOnDiskEndWithZeroWord) {
    // 600-byte records: one to a block, each followed by the zero word. Four
    // fill memory, so two runs of four blocks follow the first group's
    // directory place, which a single group never needs to write.
    auto records = RandomText(8, 600, 600, 5);
    SrtHandle h = Open(0, CompareBytes);
    WriteAll(h, records);
    ASSERT_EQ(SRTREWIND(h, 0), kSrtOk);
    std::string f = kvtest::ReadFile(tmp() / TempFiles("srt")[0]);
    ASSERT_EQ(f.size(), 1024u * 9);
    for (int b = 0; b < 8; ++b) {
        size_t at = 1024u * (b + 1);
        EXPECT_EQ(U16(f, at), 600);
        EXPECT_EQ(U16(f, at + 602), 0);
        if (b % 4 != 3) {
            std::string a = f.substr(at, 602), c = f.substr(at + 1024, 602);
            EXPECT_LE(CompareBytes(a.data(), c.data(), nullptr), 0) << b;
        }
    }
    ExpectSorted(records, ReadAll(h, 0), CompareBytes, true);
}

}  // namespace
}  // namespace sorttest
