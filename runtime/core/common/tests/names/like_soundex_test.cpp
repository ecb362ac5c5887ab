// LIKE matching and Soundex codes.
#include <gtest/gtest.h>

#include <string>

#include "kvcommon/like_match.h"
#include "kvcommon/soundex.h"

namespace {

// Runs LikeMatch over a table of texts and patterns, and SoundexCode over a table of words.
// LikeMatch gives 1 for a match and 0 for none, ignoring case, and the pattern must cover the
// whole text. SoundexCode packs four characters into one number, which Code unpacks again for
// comparison with readable strings.
struct LikeCase {
    const char* text;
    const char* pattern;
    int16_t match;
};

class Like : public ::testing::TestWithParam<LikeCase> {};

TEST_P(Like, Matches) {
    const LikeCase& c = GetParam();
    EXPECT_EQ(LikeMatch(c.text, c.pattern), c.match)
        << (c.text ? c.text : "(null)") << " LIKE " << (c.pattern ? c.pattern : "(null)");
}

// "%" and "*" take any run, even an empty one; "_" and "?" take exactly one character. A null on
// either side counts as a match.
INSTANTIATE_TEST_SUITE_P(Table, Like,
                         ::testing::Values(LikeCase{"ABC", "a%c", 1}, LikeCase{"abc", "a_", 0},
                                           LikeCase{"abc", "abc%%", 1}, LikeCase{"", "%", 1}, LikeCase{"", "_", 0},
                                           LikeCase{"", "", 1}, LikeCase{"a", "", 0}, LikeCase{"abc", "*B?", 1},
                                           LikeCase{"abc", "%b", 0}, LikeCase{"abcbd", "%b%d", 1},
                                           LikeCase{"mississippi", "m%iss%ppi", 1},
                                           LikeCase{"mississippi", "m%iss%ppx", 0}, LikeCase{"ab", "a%%%b%", 1},
                                           LikeCase{"abc", "ab", 0}, LikeCase{nullptr, "x", 1},
                                           LikeCase{"x", nullptr, 1}));

// The text holds no "b", so the first pattern must fail. A matcher trying every way to share 2000
// letters among 50 wildcards would practically never finish.
TEST(Like, ManyWildcardsStayFast) {
    std::string text(2000, 'a');
    std::string pattern;
    for (int i = 0; i < 50; ++i) pattern += "%a";
    EXPECT_EQ(LikeMatch(text.c_str(), (pattern + "%b").c_str()), 0);
    EXPECT_EQ(LikeMatch(text.c_str(), pattern.c_str()), 1);
}

std::string Code(const char* word) {
    uint32_t v = SoundexCode(word);
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Coding stops at the first character that is no letter, so "O'Brien" gives O000. A digit equal to
// the last one kept is dropped even across a vowel (Tymczak: 5, 2, then z and k add nothing), but
// the first letter's own digit is not compared, so the f in Pfister still gives 1.
TEST(Soundex, Codes) {
    const struct {
        const char* word;
        const char* code;
    } cases[] = {{"Robert", "R163"},   {"Pfister", "P123"}, {"Tymczak", "T520"}, {"O'Brien", "O000"},
                 {"Ashcraft", "A261"}, {"  lee", "L000"},   {"rupert", "R163"},  {"", "0000"},
                 {nullptr, "0000"},    {"9lives", "0000"},  {"Ab\xe9z", "A100"}};
    for (const auto& c : cases) EXPECT_EQ(Code(c.word), c.code) << (c.word ? c.word : "(null)");
}

TEST(Soundex, FirstCharacterInTheLowestByte) {
    EXPECT_EQ(SoundexCode("Robert"), static_cast<uint32_t>('R' | '1' << 8 | '6' << 16 | '3' << 24));
}

}  // namespace
