// The script reader's statements out of script files, and the scanner's
// tokens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "kvtest/env.h"
#include "script.h"
#include "win/kernel.h"

using namespace narvel;
namespace fs = std::filesystem;

namespace {

// Each test writes its own script under the sandbox home and starts with no recorded boxes, so a
// test may compare the number of shown boxes exactly.
class ScriptFileTest : public kvtest::SandboxTest {
protected:
    void SetUp() override { win::ClearShownBoxes(); }
    // The statements the reader hands out, and the text after the last ';'.
    std::pair<std::vector<std::string>, std::string> Read(const std::string& content) {
        // The content goes through a real file, so Open, the buffered reading and the closing at
        // the end are all covered by each case.
        fs::path path = home() / "s.sql";
        kvtest::WriteFile(path, content);
        CScriptFile script;
        EXPECT_EQ(script.Open(path.string()), 0);
        std::vector<std::string> statements;
        std::string text;
        // The text is cleared only after a successful read. Whatever the first failing call leaves
        // in it therefore survives the loop and is returned as the rest, as " select 3" is in the
        // first case below.
        while (script.ReadStatement(&text) == 0) {
            statements.push_back(text);
            text.clear();
        }
        // Nobody called Close here: the reader has to close the file itself once it reaches the
        // end.
        EXPECT_FALSE(script.IsOpen());
        return {statements, text};
    }
};

TEST_F(ScriptFileTest, StatementsCommentsAndQuotes) {
    struct Case {
        const char* content;
        std::vector<std::string> statements;
        const char* rest;
    };
    // In the apostrophe case the quote opened by "it's" lasts until the one before x. The two ';'
    // in between are thus quoted text, and the first ';' that ends a statement is the one after
    // 'x, which leaves " y" as the rest.
    const Case cases[] = {
        // The last statement without ';' is handed out but is no statement.
        {"select 1; select 2; select 3", {"select 1", " select 2"}, " select 3"},
        // Line comments of both kinds vanish up to the line end.
        {"-- heading\nselect 1;\n# note\nselect 2 -- tail\n;", {"\nselect 1", "\n\nselect 2 \n"}, ""},
        // A block comment on one line vanishes whole.
        {"select /* x; y */1;", {"select 1"}, ""},
        // One that spans lines ends at the line end: the next line stays,
        // without its closing "*/", which takes the character before it.
        {"select /* a\nb */ 2;", {"select \nb  2"}, ""},
        // ';' between quotes of either kind ends nothing.
        {"select 'a;b', \"c;d\";", {"select 'a;b', \"c;d\""}, ""},
        // An apostrophe in a line comment opens a quote.
        {"-- it's\nselect 1; select 2; 'x; y", {"\nselect 1; select 2; 'x"}, " y"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        auto [statements, rest] = Read(c.content);
        EXPECT_EQ(statements, c.statements) << c.content;
        EXPECT_EQ(rest, c.rest) << c.content;
    }
}

TEST_F(ScriptFileTest, LongStatementsAreReadWhole) {
    // Lengths one below, at and one above 1024, at and one above 2048, and one far larger, so a
    // statement ends just before, on and just after those multiples.
    for (size_t length : {1023u, 1024u, 1025u, 2048u, 2049u, 5000u}) {
        // The opening "select '" has 8 characters and the closing quote is one more, hence length
        // - 9 filler characters.
        std::string statement = "select '" + std::string(length - 9, 'x') + "'";
        ASSERT_EQ(statement.size(), length);
        auto [statements, rest] = Read(statement + ";select 2;");
        ASSERT_EQ(statements.size(), 2u) << length;
        EXPECT_EQ(statements[0], statement) << length;
        EXPECT_EQ(statements[1], "select 2");
    }
    // A comment starting across the edge of the read buffer.
    std::string head(1023, ' ');
    // The first '-' is character 1024 and the second is 1025, so the pair can only be recognised
    // across two reads. The ';' after x lies inside the comment and must not end a statement,
    // which is why a single one is expected.
    auto [statements, rest] = Read(head + "--x;\nselect 1;");
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_EQ(statements[0], head + "\nselect 1");
}

TEST_F(ScriptFileTest, AReadOnlyOrMissingFileIsNotOpened) {
    fs::path path = home() / "ro.sql";
    kvtest::WriteFile(path, "select 1;");
    chmod(path.c_str(), 0444);
    CScriptFile script;
    // Root may write whatever the permission bits say, so Open would succeed for it and the
    // refusal can't be tested.
    if (geteuid() != 0) {
        EXPECT_LT(script.Open(path.string()), 0);
        EXPECT_FALSE(script.IsOpen());
        ASSERT_EQ(win::ShownBoxes().size(), 1u);
        EXPECT_EQ(win::ShownBoxes()[0].text, "Unable to Open Script File");
    }
    // Cleared so that the count below is 1 whether or not the block above ran.
    win::ClearShownBoxes();
    EXPECT_LT(script.Open((home() / "none.sql").string()), 0);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, "Unable to Open Script File");
    std::string text;
    // With no file open, reading and closing both report -1.
    EXPECT_EQ(script.ReadStatement(&text), -1);
    EXPECT_EQ(script.Close(), -1);
}

TEST_F(ScriptFileTest, AppendedStatementsAreReadWhenTheReaderGetsThere) {
    fs::path path = home() / "a.sql";
    kvtest::WriteFile(path, "select 1; select 2;");
    CScriptFile script;
    ASSERT_EQ(script.Open(path.string()), 0);
    std::string text;
    ASSERT_EQ(script.ReadStatement(&text), 0);
    EXPECT_EQ(text, "select 1");
    // Only "select 1" has been read at this point. Appending must write at the end of the file
    // without moving the read position, or " select 2" would be skipped below.
    ASSERT_TRUE(script.Append("\r\nselect 3 ; \r\n"));
    text.clear();
    ASSERT_EQ(script.ReadStatement(&text), 0);
    EXPECT_EQ(text, " select 2");
    text.clear();
    ASSERT_EQ(script.ReadStatement(&text), 0);
    // Blanks and line ends around a statement are kept; the text after its ';' belongs to the next
    // one.
    EXPECT_EQ(text, "\r\nselect 3 ");
    EXPECT_EQ(kvtest::ReadFile(path), "select 1; select 2;\r\nselect 3 ; \r\n");
}

TEST(ScriptTokenizerTest, Tokens) {
    struct Case {
        const char* text;
        std::vector<std::pair<int16_t, std::string>> tokens;
    };
    // Keywords get the codes 1 to 11 in any letter case, and punctuation gets its own character
    // code. A word starting with a digit gets 14 even when letters follow, as "12ab" does. The
    // code -1 comes at the end of the text, but also at an underscore outside quotes and for a
    // quote that is never closed, where the text read so far is still handed out.
    const Case cases[] = {
        {"create Table import SUBSTITUTION on oFf export ondberror continue report stop",
         {{3, "create"},
          {4, "Table"},
          {1, "import"},
          {9, "SUBSTITUTION"},
          {10, "on"},
          {11, "oFf"},
          {2, "export"},
          {5, "ondberror"},
          {6, "continue"},
          {7, "report"},
          {8, "stop"}}},
        {"t1 12ab 007 \"a b\" (x,y);",
         {{13, "t1"},
          {14, "12ab"},
          {14, "007"},
          {12, "a b"},
          {'(', "("},
          {13, "x"},
          {',', ","},
          {13, "y"},
          {')', ")"},
          {';', ";"}}},
        {"my_table", {{13, "my"}, {-1, ""}}},
        {"\"open", {{-1, "open"}}},
        {"  \t\r\n", {{-1, ""}}},
        {"!@#$%^&*-+=~`':<>.?/\\|[]{}",
         {{'!', "!"}, {'@', "@"}, {'#', "#"},   {'$', "$"}, {'%', "%"},  {'^', "^"}, {'&', "&"}, {'*', "*"}, {'-', "-"},
          {'+', "+"}, {'=', "="}, {'~', "~"},   {'`', "`"}, {'\'', "'"}, {':', ":"}, {'<', "<"}, {'>', ">"}, {'.', "."},
          {'?', "?"}, {'/', "/"}, {'\\', "\\"}, {'|', "|"}, {'[', "["},  {']', "]"}, {'{', "{"}, {'}', "}"}, {-1, ""}}},
    };
    for (const Case& c : cases) {
        CScriptTokenizer scan;
        scan.SetText(c.text);
        // Tokens are compared one by one, so what follows the last listed token is checked only
        // where the list ends with -1.
        for (auto [code, text] : c.tokens) {
            std::string token;
            EXPECT_EQ(scan.NextToken(&token), code) << c.text << " at " << text;
            EXPECT_EQ(token, text) << c.text;
        }
    }
    CScriptTokenizer scan;
    scan.SetText("IMPORT  a.cdf\tT1;x ");
    std::string word;
    EXPECT_EQ(scan.NextToken(&word), kTokImport);
    // NextWord goes on where NextToken stopped and splits at white space only: '.' and ';' stay
    // inside the word, while NextToken would return them as tokens of their own.
    EXPECT_EQ(scan.NextWord(&word), kTokWord);
    EXPECT_EQ(word, "a.cdf");
    EXPECT_EQ(scan.NextWord(&word), kTokWord);
    EXPECT_EQ(word, "T1;x");
    // The blank after the last word yields the end code and not an empty word.
    EXPECT_EQ(scan.NextWord(&word), kTokEnd);
}

}  // namespace
