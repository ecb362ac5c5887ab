// The key comparison of the sort key records, field by field, without a database.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db_sql.h"
#include "kvlib/sortfilter.h"
#include "record_layout.h"
#include "sort_filter.h"

namespace {

struct Key {
    int16_t type;
    uint16_t flags;
    int length;  // key length (the value room is length + 1)
    const char* value;
};

// A sort key record of the given keys, values cut to their key length.
std::vector<uint8_t> Record(int32_t number, const std::vector<Key>& keys) {
    size_t size = 6;
    for (const Key& k : keys) size += 4 + k.length + 1;
    std::vector<uint8_t> r(size, 0xEE);
    StoreI32(r.data(), number);
    size_t at = 4;
    for (const Key& k : keys) {
        StoreI16(r.data() + at, static_cast<int16_t>(k.flags + k.length + 1));
        StoreI16(r.data() + at + 2, k.type);
        std::memset(r.data() + at + 4, 0, k.length + 1);
        std::strncpy(reinterpret_cast<char*>(r.data() + at + 4), k.value, k.length);
        at += 4 + k.length + 1;
    }
    StoreI16(r.data() + at, 0);
    return r;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

struct Case {
    int16_t type;
    uint16_t flags;
    const char* first;
    const char* second;
    int expected;  // sign
};

TEST(KeyCompare, OneKeyByTypeAndFlags) {
    const uint16_t I = kSortIgnoreCase, U = kSortUnsigned, D = kSortDescending;
    const Case cases[] = {
        // Character keys: byte order, ignore case folds ASCII letters to lower case.
        {SQL_VARCHAR, 0, "abc", "abd", -1},
        {SQL_VARCHAR, 0, "B", "a", -1},
        {SQL_VARCHAR, I, "B", "a", 1},
        {SQL_CHAR, I, "ABC", "abc", 0},
        {SQL_LONGVARCHAR, I, "[x", "a", -1},
        {SQL_VARCHAR, I, "a_b", "ab", -1},
        {SQL_VARCHAR, U, "\xE9", "z", 1},
        {SQL_VARCHAR, U, "ab", "abc", -1},
        {SQL_VARCHAR, D, "a", "b", 1},
        {SQL_VARCHAR, I | D, "A", "b", 1},
        {SQL_VARCHAR, 0, "", "a", -1},  // a NULL value is an empty text
        // Exact numbers by value.
        {SQL_INTEGER, 0, "-5", "3", -1},
        {SQL_INTEGER, 0, "100", "99", 1},
        {SQL_INTEGER, 0, "-10", "-9", -1},
        {SQL_INTEGER, 0, "007", "7", 0},
        {SQL_INTEGER, 0, "-0", "0", 0},
        {SQL_DECIMAL, 0, "12.50", "12.5", 0},
        {SQL_NUMERIC, 0, "12", "12.00", 0},
        {SQL_NUMERIC, 0, "12", "12.5", -1},
        {SQL_DECIMAL, 0, "+3.25", "3.3", -1},
        {SQL_SMALLINT, U, "-7", "7", 0},
        {SQL_BIGINT, 0, "-7", "7", -1},
        {SQL_TINYINT, D, "-7", "7", 1},
        {SQL_INTEGER, 0, "", "0", 0},  // NULL counts as zero
        {SQL_INTEGER, 0, "", "-1", 1},
        // Floating point by value.
        {SQL_DOUBLE, 0, "1e3", "999.5", 1},
        {SQL_REAL, 0, "-1.5", "-1.25", -1},
        {SQL_FLOAT, 0, "2.0", "2", 0},
        {SQL_DOUBLE, 0, " 2.5x", "2.5", 0},
        {SQL_DOUBLE, D, "1", "2", 1},
        // Other types: unsigned bytes, the shorter text first.
        {SQL_TYPE_DATE, 0, "2024-01-02", "2024-01-10", -1},
        {SQL_TYPE_TIMESTAMP, 0, "abc", "abcd", -1},
        {SQL_TYPE_TIMESTAMP, 0, "abcd", "abc", 1},
        {SQL_DATE, 0, "x", "x", 0},
    };
    for (const Case& k : cases) {
        auto a = Record(1, {{k.type, k.flags, 20, k.first}});
        auto b = Record(2, {{k.type, k.flags, 20, k.second}});
        EXPECT_EQ(Sign(KVCOMPARECURSOR(a.data(), b.data(), nullptr)), k.expected)
            << "type " << k.type << " flags " << k.flags << ": '" << k.first << "' vs '" << k.second << "'";
        EXPECT_EQ(Sign(KVCOMPARECURSOR(b.data(), a.data(), nullptr)), -k.expected) << "reversed";
    }
}

TEST(KeyCompare, TheDecidingKeyGivesTheDirection) {
    // First keys equal: the second decides, descending.
    auto a = Record(1, {{SQL_VARCHAR, kSortIgnoreCase, 10, "Ann"}, {SQL_INTEGER, kSortDescending, 10, "1"}});
    auto b = Record(2, {{SQL_VARCHAR, kSortIgnoreCase, 10, "ann"}, {SQL_INTEGER, kSortDescending, 10, "2"}});
    EXPECT_GT(KVCOMPARECURSOR(a.data(), b.data(), nullptr), 0);
    // The first key decides ascending, whatever the second's direction.
    auto c = Record(3, {{SQL_VARCHAR, 0, 10, "a"}, {SQL_INTEGER, kSortDescending, 10, "1"}});
    auto d = Record(4, {{SQL_VARCHAR, 0, 10, "b"}, {SQL_INTEGER, kSortDescending, 10, "2"}});
    EXPECT_LT(KVCOMPARECURSOR(c.data(), d.data(), nullptr), 0);
    // All keys equal: equal, the record numbers do not count.
    auto e = Record(5, {{SQL_VARCHAR, 0, 10, "a"}, {SQL_INTEGER, 0, 10, "1"}});
    auto f = Record(6, {{SQL_VARCHAR, 0, 10, "a"}, {SQL_INTEGER, 0, 10, "1.0"}});
    EXPECT_EQ(KVCOMPARECURSOR(e.data(), f.data(), nullptr), 0);
}

TEST(KeyCompare, KeyLengthsAndTheEndOfTheKeys) {
    // Values are compared as far as the record holds them: cut to 3 they are equal.
    auto a = Record(1, {{SQL_VARCHAR, 0, 3, "abcX"}});
    auto b = Record(2, {{SQL_VARCHAR, 0, 3, "abcY"}});
    EXPECT_EQ(KVCOMPARECURSOR(a.data(), b.data(), nullptr), 0);
    auto c = Record(1, {{SQL_VARCHAR, 0, 4, "abcX"}});
    auto d = Record(2, {{SQL_VARCHAR, 0, 4, "abcY"}});
    EXPECT_LT(KVCOMPARECURSOR(c.data(), d.data(), nullptr), 0);
    // A record without keys compares equal.
    auto e = Record(1, {});
    auto f = Record(2, {});
    EXPECT_EQ(KVCOMPARECURSOR(e.data(), f.data(), nullptr), 0);
}

TEST(KeyCompare, FieldComparisons) {
    EXPECT_EQ(CompareKeyText("ab", "AB", kSortIgnoreCase), 0);
    EXPECT_GT(CompareKeyText("b", "a", kSortUnsigned), 0);
    EXPECT_EQ(CompareNumericText("-3.10", "-3.1", 0), 0);
    EXPECT_LT(CompareNumericText("-3.2", "-3.1", 0), 0);
    EXPECT_EQ(CompareNumericText("-3.1", "3.1", kSortUnsigned), 0);
    EXPECT_GT(CompareNumericText("0.5", "-1", 0), 0);
    EXPECT_LT(CompareFloatText("-1e-3", "0", 0), 0);
    EXPECT_EQ(CompareFloatText("abc", "0", 0), 0);
}

}  // namespace
