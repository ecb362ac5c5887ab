// The data block as bytes: each row runs operations on an empty block and
// gives the block's exact bytes afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data_block.h"
#include "kvprs/errors.h"

namespace {

// The properties made here differ only in type and default; the name and all other fields are the
// same, so a result can depend on nothing else. A null default counts as zero: the row that
// replaces 70000 with Long 0 under kLong ends with no entry.
#define TEST_DEF(var, type, dflt) const PrsPropertyDef var = {"P", type, 0, 0, 0, 0, 0, nullptr, dflt, nullptr}
TEST_DEF(kShort, kPrsTypeShort, nullptr);
TEST_DEF(kLong, kPrsTypeLong, nullptr);
TEST_DEF(kString, kPrsTypeString, nullptr);
// The definition below keeps this address, so the value must outlive every test, and its width
// must match the Short type.
const int16_t kThree = 3;
TEST_DEF(kShortDefault3, kPrsTypeShort, &kThree);

// Low byte first, the order the block stores: 5 becomes 05 00.
std::vector<uint8_t> Bytes(int16_t v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }
// Copies the value as it lies in memory, so the expected rows hold for a little-endian machine:
// 70000 is 0x11170 and gives 70 11 01 00.
std::vector<uint8_t> Bytes(int32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
// The terminator is part of the value: "ABC" gives four bytes, 41 42 43 00. The block calls get no
// length, so a string must carry its own end.
std::vector<uint8_t> Bytes(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s) + 1); }

enum OpKind { kAdd, kRemove, kReplace };
// The value holds the raw bytes of the type that def names; a mismatch would make the block read
// past the vector. A remove leaves it empty, since only the id and definition are passed on.
struct Op {
    OpKind kind;
    int32_t id;
    const PrsPropertyDef* def;
    std::vector<uint8_t> value;
};

// An empty block gives an empty string, which is how a row says that nothing is stored. The buffer
// fits a space, two digits and the terminator.
std::string Hex(const uint8_t* p, int32_t n) {
    std::string s;
    char b[4];
    for (int32_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
        s += b;
    }
    return s;
}

// The result is that of the last operation alone. Failures of earlier ones show only through the
// bytes and the count.
struct Row {
    const char* name;
    std::vector<Op> ops;
    const char* bytes;
    int16_t lastResult;
    int16_t count;
};

TEST(DataBlockTest, OperationsGiveExactBytes) {
    // An entry is four bytes: the id, 1 for an inline value or 0 for one in the value area, then
    // two bytes with the value or its offset from the block's start. Entries are sorted by id,
    // values lie in the order added. With ids 3, 9 and 5 added, the directory takes 12 bytes, so
    // ABC is at 0C, XYZ at 10 and Q12 at 14, while the entries read 3, 5, 9.
    const Row kRows[] = {
        {"Short 5 is one inline entry", {{kAdd, 3, &kShort, Bytes(int16_t{5})}}, "03 01 05 00", 0, 1},
        {"Long 70000 goes to the value area",
         {{kAdd, 4, &kLong, Bytes(int32_t{70000})}},
         "04 00 04 00 70 11 01 00",
         0,
         1},
        {"Long 7 is inline", {{kAdd, 4, &kLong, Bytes(int32_t{7})}}, "04 01 07 00", 0, 1},
        {"AB is inline", {{kAdd, 5, &kString, Bytes("AB")}}, "05 01 41 42", 0, 1},
        {"ABC is not", {{kAdd, 5, &kString, Bytes("ABC")}}, "05 00 04 00 41 42 43 00", 0, 1},
        {"the default stores nothing", {{kAdd, 3, &kShortDefault3, Bytes(int16_t{3})}}, "", 0, 0},
        {"storing the default removes the entry",
         {{kAdd, 4, &kLong, Bytes(int32_t{70000})}, {kReplace, 4, &kLong, Bytes(int32_t{0})}},
         "",
         0,
         0},
        {"an entry present refuses an add",
         {{kAdd, 3, &kShort, Bytes(int16_t{5})}, {kAdd, 3, &kShort, Bytes(int16_t{6})}},
         "03 01 05 00",
         kPrsErrValuePresent,
         1},
        {"a new entry goes between and moves both offsets",
         {{kAdd, 3, &kString, Bytes("ABC")}, {kAdd, 9, &kString, Bytes("XYZ")}, {kAdd, 5, &kString, Bytes("Q12")}},
         "03 00 0C 00 05 00 14 00 09 00 10 00 41 42 43 00 58 59 5A 00 51 31 32 00",
         0,
         3},
        {"removing from the middle of the value area",
         {{kAdd, 3, &kString, Bytes("ABC")},
          {kAdd, 9, &kString, Bytes("XYZ")},
          {kAdd, 5, &kString, Bytes("Q12")},
          {kRemove, 9, &kString, {}}},
         "03 00 08 00 05 00 0C 00 41 42 43 00 51 31 32 00",
         0,
         2},
        {"replacing in the middle of the value area",
         {{kAdd, 3, &kString, Bytes("ABC")},
          {kAdd, 9, &kString, Bytes("XYZ")},
          {kAdd, 5, &kString, Bytes("Q12")},
          {kReplace, 9, &kString, Bytes("LONGER")}},
         "03 00 0C 00 05 00 10 00 09 00 14 00 41 42 43 00 51 31 32 00 4C 4F 4E 47 45 52 00",
         0,
         3},
        {"removing an inline value keeps the others",
         {{kAdd, 3, &kShort, Bytes(int16_t{5})}, {kAdd, 4, &kLong, Bytes(int32_t{70000})}, {kRemove, 3, &kShort, {}}},
         "04 00 04 00 70 11 01 00",
         0,
         1},
        {"removing what is not there", {{kRemove, 7, &kShort, {}}}, "", 0, 0},
        {"an id past 254", {{kAdd, 255, &kShort, Bytes(int16_t{5})}}, "", kPrsErrPropertyRange, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // A new block for each row, so no row depends on the one before.
        PrsDataBlock block;
        int16_t rc = 0;
        for (const Op& op : row.ops) {
            switch (op.kind) {
            case kAdd:
                rc = block.AddValue(op.id, op.def, op.value.data());
                break;
            case kRemove:
                rc = block.RemoveValue(op.id, op.def);
                break;
            case kReplace:
                rc = block.ReplaceValue(op.id, op.def, op.value.data());
                break;
            }
        }
        EXPECT_EQ(rc, row.lastResult);
        EXPECT_EQ(Hex(block.Bytes(), block.Length()), row.bytes);
        EXPECT_EQ(block.Count(), row.count);
    }
}

TEST(DataBlockTest, ValuesReadBackAsTheirDefinitionsReadThem) {
    PrsDataBlock block;
    ASSERT_EQ(block.AddValue(3, &kShort, Bytes(int16_t{5}).data()), 0);
    ASSERT_EQ(block.AddValue(4, &kLong, Bytes(int32_t{70000}).data()), 0);
    ASSERT_EQ(block.AddValue(5, &kString, Bytes("ABC").data()), 0);
    // Room for LocateValue to lay out a value that the entry holds inline; an inline "AB", for
    // one, has no terminator in the block.
    uint8_t scratch[kPrsInlineLimit];
    int16_t s;
    // Copied rather than cast, because the returned address need not be aligned for the type.
    std::memcpy(&s, block.LocateValue(3, &kShort, scratch), 2);
    EXPECT_EQ(s, 5);
    int32_t l;
    std::memcpy(&l, block.LocateValue(4, &kLong, scratch), 4);
    EXPECT_EQ(l, 70000);
    EXPECT_STREQ(static_cast<const char*>(block.LocateValue(5, &kString, scratch)), "ABC");
    // Id 6 was never added, so the 3 can come only from the definition passed in.
    std::memcpy(&s, block.LocateValue(6, &kShortDefault3, scratch), 2);
    EXPECT_EQ(s, 3) << "no entry reads the default";
}

TEST(DataBlockTest, ARecordStopsAt32767Bytes) {
    // 70 header bytes, two entries, the text and its terminator.
    const size_t kLargest = kPrsMaxRecordLength - kPrsRecordHeaderSize - 2 * kPrsEntrySize - 1;
    struct Case {
        size_t length;
        int16_t result;
    };
    // The two lengths on either side of the limit: 32767 - 70 - 8 - 1 = 32688 characters fit,
    // 32689 do not.
    const Case kCases[] = {{kLargest, 0}, {kLargest + 1, kPrsErrDataGrow}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        PrsDataBlock block;
        ASSERT_EQ(block.AddValue(3, &kShort, Bytes(int16_t{5}).data()), 0);
        // A copy, not a pointer: comparing the block with its own memory later would prove
        // nothing.
        std::vector<uint8_t> before(block.Bytes(), block.Bytes() + block.Length());
        std::string text(c.length, 'x');
        EXPECT_EQ(block.AddValue(9, &kString, text.c_str()), c.result);
        if (c.result == 0) {
            EXPECT_EQ(kPrsRecordHeaderSize + block.Length(), kPrsMaxRecordLength);
        } else {
            EXPECT_EQ(std::vector<uint8_t>(block.Bytes(), block.Bytes() + block.Length()), before);
            EXPECT_EQ(block.Count(), 1);
        }
    }
    // A replacement that cannot grow leaves the old value.
    PrsDataBlock block;
    ASSERT_EQ(block.AddValue(9, &kString, Bytes("ABC").data()), 0);
    std::string huge(kPrsMaxDataLength, 'y');
    // Removing the old value before checking the room would lose it here; the bytes below show it
    // still in place.
    EXPECT_EQ(block.ReplaceValue(9, &kString, huge.c_str()), kPrsErrDataGrow);
    EXPECT_EQ(Hex(block.Bytes(), block.Length()), "09 00 04 00 41 42 43 00");
}

TEST(DataBlockTest, AValueOutsideItsBlockIsNotRead) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t count;
        const PrsPropertyDef* def;
    };
    // Each entry has id 3 and is marked as not inline. Offset 0x40 lies beyond 4 bytes; offset 0
    // has four bytes to read but points at the entry itself; offset 4 leaves two of the four bytes
    // of a Long; the last text runs to the end without a zero.
    const Case kCases[] = {
        {"offset past the end", {3, 0, 0x40, 0}, 1, &kLong},
        {"offset inside the directory", {3, 0, 0, 0, 0, 0, 0, 0}, 1, &kLong},
        {"value cut at the end", {3, 0, 4, 0, 1, 2}, 1, &kLong},
        {"string without terminator", {3, 0, 4, 0, 'a', 'b'}, 1, &kString},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PrsDataBlock block;
        // Assign accepts these bytes, as it measures only the directory against the length.
        // Offsets are judged when a value is read, so callers of LocateValue must expect null.
        ASSERT_EQ(block.Assign(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.count), 0);
        uint8_t scratch[kPrsInlineLimit];
        EXPECT_EQ(block.LocateValue(3, c.def, scratch), nullptr);
    }
    PrsDataBlock block;
    const uint8_t bytes[] = {3, 0, 4, 0};
    // Two entries need 8 bytes and only 4 are given.
    EXPECT_EQ(block.Assign(bytes, 4, 2), kPrsErrRecordLength) << "a directory longer than the block";
}

}  // namespace
