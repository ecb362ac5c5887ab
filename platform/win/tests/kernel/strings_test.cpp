// The kernel's string calls and Windows' formatter.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "win/kernel.h"

namespace {

// The tests run the formatter over a table of formats, then check its output limit, and after that
// the copy, compare, casing and stepping calls. Expected results are literal strings or exact
// return values, so they pin down edge cases such as null text, unknown format types and the ends
// of strings.
TEST(WsprintfTest, FormatsAsWindowsDid) {
    struct Row {
        std::string want;
        std::string got;
    };
    auto f = [](auto... args) {
        // Larger than the formatter's 1024-byte limit, so no row can overrun it.
        char buf[1100];
        int n = wsprintf(buf, args...);
        EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
        return std::string(buf);
    };
    // Fixed 32-bit types, because %ld and %lu mean 32 bits in Windows, while the host's own long
    // may be wider.
    int32_t big = 123456789;
    uint32_t ubig = 4000000000u;
    // Precision is applied before width: %5.3d turns 42 into 042 and then pads it with two blanks.
    // With %#06X the prefix counts towards the six characters, giving 0X00FF, and zero gets no
    // prefix at all. Precision 0 prints nothing for the value 0.
    Row rows[] = {
        {"plain", f("plain")},
        {"42", f("%d", 42)},
        {"-42", f("%i", -42)},
        {"[   42]", f("[%5d]", 42)},
        {"[42   ]", f("[%-5d]", 42)},
        {"[00042]", f("[%05d]", 42)},
        {"[-0042]", f("[%05d]", -42)},
        {"[  042]", f("[%5.3d]", 42)},
        {"123456789", f("%ld", big)},
        {"-123456789", f("%ld", -big)},
        {"4000000000", f("%lu", ubig)},
        {"4294967295", f("%u", -1)},
        {"ff", f("%x", 255)},
        {"FF", f("%X", 255)},
        {"0xff", f("%#x", 255)},
        {"0X00FF", f("%#06X", 255)},
        {"0", f("%#x", 0)},
        {"0000beef", f("%08lx", 0xBEEFu)},
        {"A", f("%c", 'A')},
        {"[  A]", f("[%3c]", 'A')},
        {"text", f("%s", "text")},
        {"[  abc]", f("[%5s]", "abc")},
        {"[abc  ]", f("[%-5s]", "abc")},
        {"ab", f("%.2s", "abcdef")},
        {"(null)", f("%s", static_cast<const char*>(nullptr))},
        {"100%", f("%d%%", 100)},
        {"Win.Ini date format MM/DD/YY", f("Win.Ini date format %s", "MM/DD/YY")},
        {"row 3 of 10: x", f("row %d of %ld: %s", 3, int32_t{10}, "x")},
        {"[]", f("[%.0d]", 0)},
        {"q", f("%q")},  // an unknown type prints the character
        {"end %", f("end %")},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(WsprintfTest, OutputStopsAt1024Bytes) {
    // This text alone exceeds the limit, so "tail" must not appear.
    std::string longText(2000, 'x');
    char buf[2100];
    std::memset(buf, '#', sizeof buf);
    int n = wsprintf(buf, "%s%s", longText.c_str(), "tail");
    // 1023 characters and the NUL fill bytes 0 to 1023; byte 1024 is the first one that must stay
    // untouched.
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(std::strlen(buf), 1023u);
    EXPECT_EQ(buf[1024], '#');
}

TEST(StringsTest, CopiesAndComparisons) {
    char buf[16];
    EXPECT_EQ(lstrcpy(buf, "abc"), buf);
    EXPECT_EQ(lstrcat(buf, "def"), buf);
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(lstrlen(buf), 6);
    // Null counts as an empty string instead of being read.
    EXPECT_EQ(lstrlen(nullptr), 0);
    // The count includes the NUL, so 5 keeps four letters.
    lstrcpyn(buf, "truncated", 5);
    EXPECT_STREQ(buf, "trun");
    struct Row {
        const char* a;
        const char* b;
        int cmp, cmpi;
    } rows[] = {
        {"abc", "abc", 0, 0},  {"abc", "ABC", 1, 0},     {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1}, {"Zeta", "alpha", -1, 1}, {"", "", 0, 0},
    };
    // Results are exactly -1, 0 or 1. By byte value "Zeta" sorts before "alpha", as Z is 90 and a
    // is 97; ignoring case, z comes after a and the sign flips.
    for (const Row& r : rows) {
        EXPECT_EQ(lstrcmp(r.a, r.b), r.cmp) << r.a << " " << r.b;
        EXPECT_EQ(lstrcmpi(r.a, r.b), r.cmpi) << r.a << " " << r.b;
    }
}

TEST(StringsTest, CasingIsAscii) {
    // A writable array, since the casing calls change the text in place and return the same
    // pointer. The last byte is outside ASCII and has to survive both directions.
    char name[] = "MemVar_1\xE9";
    EXPECT_EQ(AnsiUpper(name), name);
    EXPECT_STREQ(name, "MEMVAR_1\xE9");
    EXPECT_STREQ(AnsiLower(name), "memvar_1\xE9");
    // One character in the low word of the pointer.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))), uintptr_t{'Q'});
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t{'Q'}))), uintptr_t{'q'});
    EXPECT_TRUE(IsCharAlpha('x'));
    EXPECT_FALSE(IsCharAlpha('1'));
    EXPECT_TRUE(IsCharAlphaNumeric('1'));
    EXPECT_TRUE(IsCharUpper('X'));
    EXPECT_FALSE(IsCharUpper('x'));
    EXPECT_TRUE(IsCharLower('x'));
    const char* s = "ab";
    EXPECT_EQ(AnsiNext(s), s + 1);
    // At the closing NUL the step stays where it is, so a loop can't run past the end.
    EXPECT_EQ(AnsiNext(s + 2), s + 2);
    EXPECT_EQ(AnsiPrev(s, s + 1), s);
    // Likewise, stepping back from the start of the text stays at the start.
    EXPECT_EQ(AnsiPrev(s, s), s);
}

}  // namespace
