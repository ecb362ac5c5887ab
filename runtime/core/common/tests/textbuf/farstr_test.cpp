// The null-tolerant string routines.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kv/ascii.h"
#include "kvcommon/farstr.h"

namespace {

// Pins the string routines' results on literal inputs, checking return values together with the
// buffers left behind. A null pointer, or a copy or append of a buffer onto itself, gives 0 and
// leaves the text alone, while MemZero hands back its count even for null. Trims, copies and
// appends return the resulting length; comparisons return a byte difference. The move and casing
// cases cover overlapping ranges and the edges of the letter ranges.
TEST(FarStrings, NullPointersDoNothing) {
    char buf[8] = "abc";
    EXPECT_EQ(StrLength(nullptr), 0);
    EXPECT_EQ(StrAppend(nullptr, "x"), 0);
    EXPECT_EQ(StrAppend(buf, nullptr), 0);
    EXPECT_EQ(StrAppend(buf, buf), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(StrTrim(nullptr), 0);
    EXPECT_EQ(StrTrimLeft(nullptr), 0);
    EXPECT_EQ(StrTrimRight(nullptr), 0);
    EXPECT_EQ(StrCopy(nullptr, "x"), 0);
    EXPECT_EQ(StrCopy(buf, nullptr), 0);
    EXPECT_EQ(StrCopyN(nullptr, "x", 3), 0);
    EXPECT_EQ(StrCopyN(buf, buf, 3), 0);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(StrPrefixCompare(nullptr, "x"), 0);
    MemMoveFar(nullptr, buf, 3);
    MemMoveFar(buf, nullptr, 3);
    EXPECT_EQ(MemZero(nullptr, 5), 5);
}

TEST(FarStrings, TrimsCopiesAndAppends) {
    char s[32] = "ab \t\r\n";
    EXPECT_EQ(StrTrimRight(s), 2);
    EXPECT_STREQ(s, "ab");
    std::strcpy(s, "ab\xA0");
    EXPECT_EQ(StrTrimRight(s), 3);  // bytes above 127 are text
    std::strcpy(s, " \x01 xy ");
    // The control byte counts as blank, so space, 0x01 and space all go, leaving three characters
    // with the trailing blank kept.
    EXPECT_EQ(StrTrimLeft(s), 3);
    EXPECT_STREQ(s, "xy ");
    std::strcpy(s, "  mid  ");
    EXPECT_EQ(StrTrim(s), 3);
    EXPECT_STREQ(s, "mid");
    char d[8];
    // The limit includes the terminator: 4 leaves room for three characters and the zero.
    EXPECT_EQ(StrCopyN(d, "abcdef", 4), 3);
    EXPECT_STREQ(d, "abc");
    EXPECT_EQ(StrCopy(d, "xyz"), 3);
    EXPECT_EQ(StrAppend(d, "12"), 5);
    EXPECT_STREQ(d, "xyz12");
    char z[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(MemZero(z, 3), 3);
    EXPECT_EQ(z[2], 0);
    EXPECT_EQ(z[3], 'd');
}

TEST(FarStrings, MoveIsOverlapSafe) {
    char up[] = "abcdef";
    // Source bytes 0 to 3 overlap target bytes 2 to 5. A plain forward copy would overwrite c and
    // d before reading them and give "ababab".
    MemMoveFar(up + 2, up, 4);
    EXPECT_EQ(std::string(up, 6), "ababcd");
    char down[] = "abcdef";
    MemMoveFar(down, down + 2, 4);
    EXPECT_EQ(std::string(down, 6), "cdefef");
}

struct CompareCase {
    const char* a;
    const char* b;
    int32_t exact;
    int32_t noCase;
};

TEST(FarStrings, CompareTable) {
    // Expected values are the difference at the first mismatch, with the terminator counting as 0,
    // so "ab" against "abc" gives -'c'. The caseless column shows that folding goes to upper case.
    const CompareCase cases[] = {
        {"abc", "abc", 0, 0},    {"abc", "abd", 'c' - 'd', 'C' - 'D'}, {"ab", "abc", -'c', -'C'},
        {"abc", "ab", 'c', 'C'}, {"ABC", "abc", 'A' - 'a', 0},         {"", "", 0, 0},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(StrCompare(c.a, c.b), c.exact) << c.a << " " << c.b;
        EXPECT_EQ(StrCompareNoCase(c.a, c.b), c.noCase) << c.a << " " << c.b;
    }
    // The comparison ends with the first argument, so argument order matters: "ab" matches "abc",
    // but "abc" against "ab" still meets 'c' against the terminator.
    EXPECT_EQ(StrPrefixCompare("ab", "abc"), 0);
    EXPECT_EQ(StrPrefixCompare("abd", "abc"), 'd' - 'c');
    EXPECT_EQ(StrPrefixCompare("abc", "ab"), 'c');
    EXPECT_EQ(StrPrefixCompareNoCase("AB", "abc"), 0);
    EXPECT_EQ(StrPrefixCompare("AB", "abc"), 'A' - 'a');
}

TEST(FarStrings, AsciiCasing) {
    EXPECT_EQ(kv::ToUpperAscii('a'), 'A');
    EXPECT_EQ(kv::ToUpperAscii('z'), 'Z');
    EXPECT_EQ(kv::ToUpperAscii('{'), '{');
    EXPECT_EQ(kv::ToUpperAscii('\xE4'), '\xE4');
    EXPECT_EQ(kv::ToLowerAscii('Q'), 'q');
    EXPECT_EQ(kv::ToLowerAscii('@'), '@');
}

}  // namespace
