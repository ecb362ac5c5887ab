// The item tokenizer: quoted strings, bracketed groups, words, delimiters and
// separator-delimited items.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kvcommon/scanners.h"

namespace {

// Feeds texts to the tokenizer and compares the codes and texts it returns. TokenizerInit sets the
// text, the separator and optionally a set of delimiters. TokenizerNextToken then yields single
// tokens, TokenizerNextItem everything up to the next separator, and the free function
// TokenizerItems a whole list at once. The text of the latest token is in t.token, and a negative
// code marks the end or an error.
struct Item {
    int16_t code;
    std::string text;
    bool operator==(const Item&) const = default;
};

// The test framework prints items with this when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Item& i) { return os << i.code << " [" << i.text << "]"; }

std::vector<Item> Items(const char* text, char separator, int16_t oneLevel = 0) {
    Tokenizer t;
    TokenizerInit(&t, text, separator, nullptr);
    std::vector<Item> items;
    // At most 20 items are read, so a tokenizer that never ends cannot hang the test. The closing
    // code is stored too, which lets a table tell a proper end from an error.
    while (items.size() < 20) {
        int16_t rc = TokenizerNextItem(&t, nullptr, 1, oneLevel);
        items.push_back({rc, t.token.c_str()});
        if (rc < 0) break;
    }
    return items;
}

// An item of one token is unwrapped, so (x) gives x. An item of several tokens keeps its source
// text, quotes and doubled quotes included.
TEST(Tokenizer, ItemOfSeveralTokensIsRawTextAndGroupIsUnwrapped) {
    std::vector<Item> expected = {{kTokWord, "a = 'it''s'"}, {kTokGroup, "x"}, {kScanEnd, ""}};
    EXPECT_EQ(Items("a = 'it''s', (x)", ','), expected);
}

struct ItemCase {
    const char* text;
    int16_t oneLevel;
    std::vector<Item> expected;
};

class TokenizerItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(TokenizerItems, Sequence) {
    const ItemCase& c = GetParam();
    EXPECT_EQ(Items(c.text, ',', c.oneLevel), c.expected) << c.text;
}

// With oneLevel 0 every pair of brackets around the whole content is removed, with 1 only the
// outermost: ((x)) gives x or (x). In ((a)(b)) the inner pairs do not enclose everything, so they
// stay. An empty item arises before a separator, never after the last one, so "," gives one empty
// item and not two.
INSTANTIATE_TEST_SUITE_P(
    Table, TokenizerItems,
    ::testing::Values(
        ItemCase{"a,,b", 0, {{kTokWord, "a"}, {kTokEmptyItem, ""}, {kTokWord, "b"}, {kScanEnd, ""}}},
        ItemCase{",", 0, {{kTokEmptyItem, ""}, {kScanEnd, ""}}}, ItemCase{"", 0, {{kScanEnd, ""}}},
        ItemCase{" first word , second ", 0, {{kTokWord, "first word"}, {kTokWord, "second"}, {kScanEnd, ""}}},
        ItemCase{"'a''b', \"c\"\"d\"", 0, {{kTokSingleQuoted, "a'b"}, {kTokDoubleQuoted, "c\"d"}, {kScanEnd, ""}}},
        ItemCase{"'',x", 0, {{kTokSingleQuoted, ""}, {kTokWord, "x"}, {kScanEnd, ""}}},
        ItemCase{"((x))", 0, {{kTokGroup, "x"}, {kScanEnd, ""}}},
        ItemCase{"((x))", 1, {{kTokGroup, "(x)"}, {kScanEnd, ""}}},
        ItemCase{"((a)(b)),{p{q}}", 0, {{kTokGroup, "(a)(b)"}, {kTokGroup, "p{q}"}, {kScanEnd, ""}}},
        ItemCase{"(a,b),c", 0, {{kTokGroup, "a,b"}, {kTokWord, "c"}, {kScanEnd, ""}}},  // separators inside groups
        ItemCase{"x,'open", 0, {{kTokWord, "x"}, {kScanError, ""}}}, ItemCase{"(open,(x)", 0, {{kScanError, ""}}},
        ItemCase{"'a\\nb\\\\c'", 0, {{kTokSingleQuoted, "a\nb\\c"}, {kScanEnd, ""}}}));  // escapes decoded

struct TokenCase {
    const char* text;
    int16_t code;
    const char* token;
    char delimiter;
    int16_t stripCount;
};

class TokenizerTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTokens, FirstToken) {
    const TokenCase& c = GetParam();
    Tokenizer t;
    TokenizerInit(&t, c.text, ',', nullptr);
    // The starting 'z' shows that the delimiter is written even for tokens without one, where 0 is
    // expected.
    char delimiter = 'z';
    EXPECT_EQ(TokenizerNextToken(&t, &delimiter, 0), c.code) << c.text;
    EXPECT_STREQ(t.token.c_str(), c.token) << c.text;
    EXPECT_EQ(delimiter, c.delimiter) << c.text;
    // The count of removed bracket pairs is compared for groups only.
    if (c.code == kTokGroup) {
        EXPECT_EQ(t.stripCount, c.stripCount) << c.text;
    }
}

// In "{ {y} }" two pairs are removed although blanks lie between them. A word runs on over inner
// blanks up to a delimiter, so "  abc def+1" gives "abc def". Delimiters come one at a time: ">="
// gives ">" first.
INSTANTIATE_TEST_SUITE_P(
    Table, TokenizerTokens,
    ::testing::Values(TokenCase{"'a''b'", kTokSingleQuoted, "a'b", '\'', 0},
                      TokenCase{"\"q\"", kTokDoubleQuoted, "q", '"', 0}, TokenCase{"((x))", kTokGroup, "x", '(', 2},
                      TokenCase{"((a) (b))", kTokGroup, "(a) (b)", '(', 1},
                      TokenCase{"{ {y} }", kTokGroup, "y", '{', 2}, TokenCase{"  abc def+1", kTokWord, "abc def", 0, 0},
                      TokenCase{">=", kTokDelimiter, ">", '>', 0}, TokenCase{", x", kTokSeparator, ",", 0, 0},
                      TokenCase{"", kScanEnd, "", 0, 0}, TokenCase{"'abc", kScanError, "", 0, 0},
                      TokenCase{"(a(b)", kScanError, "", 0, 0}));

TEST(Tokenizer, TrimFlagCutsTrailingWhiteSpaceOfTheToken) {
    Tokenizer t;
    TokenizerInit(&t, "word  \t=", ',', nullptr);
    EXPECT_EQ(TokenizerNextToken(&t, nullptr, 0), kTokWord);
    EXPECT_STREQ(t.token.c_str(), "word  \t");
    // A new TokenizerInit starts over, so both flag values read the same word.
    TokenizerInit(&t, "word  \t=", ',', nullptr);
    EXPECT_EQ(TokenizerNextToken(&t, nullptr, 1), kTokWord);
    EXPECT_STREQ(t.token.c_str(), "word");
}

// Only the characters given count as delimiters, so "-" stays inside "b-c".
TEST(Tokenizer, OwnDelimiterSet) {
    Tokenizer t;
    TokenizerInit(&t, "a;b-c", ',', ";");
    EXPECT_EQ(TokenizerNextToken(&t, nullptr, 0), kTokWord);
    EXPECT_STREQ(t.token.c_str(), "a");
    char d = 0;
    EXPECT_EQ(TokenizerNextToken(&t, &d, 0), kTokDelimiter);
    EXPECT_EQ(d, ';');
    EXPECT_EQ(TokenizerNextToken(&t, nullptr, 0), kTokWord);
    EXPECT_STREQ(t.token.c_str(), "b-c");
}

}  // namespace

namespace {

// Positions end at 32767, before the comma at 40000 is reached. The first item therefore uses up
// the text and the next call reports the end, not "b". A string still open at that limit is an
// error, as it is at an ordinary end.
TEST(Tokenizer, TextLongerThanSixteenBitPositionsEndsAtTheirLimit) {
    std::string text = std::string(40000, 'a') + ",b";
    Tokenizer t;
    TokenizerInit(&t, text.c_str(), ',', nullptr);
    EXPECT_EQ(TokenizerNextItem(&t, nullptr, 0, 0), kTokWord);
    EXPECT_LE(t.token.length, INT16_MAX);  // more than a text buffer holds: left incomplete
    EXPECT_EQ(TokenizerNextItem(&t, nullptr, 0, 0), kScanEnd);
    std::string open = "'" + std::string(40000, 'q');
    TokenizerInit(&t, open.c_str(), ',', nullptr);
    EXPECT_EQ(TokenizerNextItem(&t, nullptr, 0, 0), kScanError);
}

// Without a second argument the comma separates. Only one pair of brackets is removed, so ((b, c))
// gives "(b, c)", and a null text gives an empty list.
TEST(Tokenizer, ItemsOfAListAsTheirTexts) {
    const struct {
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {"a, b ,c", {"a", "b", "c"}}, {"a,,((b, c)),'d'", {"a", "", "(b, c)", "d"}}, {"", {}}, {nullptr, {}},
        {"a, 'open", {"a"}},  // an unclosed string ends the list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // The leading :: selects the free function, since the fixture class above has the same
        // name.
        EXPECT_EQ(::TokenizerItems(c.text), c.items);
    }
    EXPECT_EQ(::TokenizerItems("x;y", ';'), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
