// The command-line switch scanner.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kvcommon/scanners.h"

namespace {

using Step = std::pair<int16_t, std::string>;  // option code and argument text

// Runs the command-line scanner to its end and collects the option codes with their arguments for
// comparison. CmdLineInit comes first; CmdLineGetOpt then takes 0 to start and 1 to go on. A
// switch returns its letter as the option list writes it, and a colon after that letter means that
// it takes an argument. Other words are numbered from '1', and a negative code ends the scan.
std::vector<Step> ScanAll(const char* text, const char* options) {
    CmdLineScanner s;
    CmdLineInit(&s, text, options);
    std::vector<Step> steps;
    // The limit of 20 steps ends the loop even if the scanner never reports an end.
    for (int16_t next = 0; steps.size() < 20; next = 1) {
        int16_t rc = CmdLineGetOpt(&s, next);
        // The argument is left out at the end of the text but kept on an error, which is how the
        // table can expect "10" with -1.
        steps.emplace_back(rc, rc == kScanEnd ? "" : s.argument.c_str());
        if (rc < 0) break;
    }
    return steps;
}

TEST(CmdLineScanner, SwitchesArgumentsAndPositionalWords) {
    // "f" takes no argument, so a.vtp is the first word. "h" takes 1234, and b.vtp becomes word
    // '2': switches in between do not reset the numbering.
    std::vector<Step> expected = {{'f', ""}, {'1', "a.vtp"}, {'h', "1234"}, {'2', "b.vtp"}, {kScanEnd, ""}};
    EXPECT_EQ(ScanAll("/f a.vtp -h 1234 b.vtp", "fh:"), expected);
}

struct OptionCase {
    const char* text;
    const char* options;
    std::vector<Step> expected;
};

class CmdLineCases : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CmdLineCases, Sequence) {
    const OptionCase& c = GetParam();
    EXPECT_EQ(ScanAll(c.text, c.options), c.expected) << c.text;
}

// Words have only the codes '1' to '9', so a tenth is an error. An argument missing at the end of
// the text counts as the end, whereas a switch in its place is an error. A slash begins a switch
// in "/f" but a path in "/tmp/a.vtp".
INSTANTIATE_TEST_SUITE_P(
    Table, CmdLineCases,
    ::testing::Values(
        OptionCase{"-x", "fh:", {{-1, ""}}},                      // unknown switch
        OptionCase{"-f -h", "fh:", {{'f', ""}, {kScanEnd, ""}}},  // argument missing at the end
        OptionCase{"-h -f", "fh:", {{-1, ""}}},                   // a switch where the argument belongs
        OptionCase{"-h -", "fh:", {{-1, ""}}},
        OptionCase{"- x", "fh:", {{'1', "-"}, {'2', "x"}, {kScanEnd, ""}}},          // a lone mark is a word
        OptionCase{"-h1234 /F", "fh:", {{'h', "1234"}, {'f', ""}, {kScanEnd, ""}}},  // glued argument, case
        OptionCase{"  \t ", "fh:", {{kScanEnd, ""}}},
        OptionCase{"/H x", "Fh:", {{'h', "x"}, {kScanEnd, ""}}},  // the letter as the list writes it
        // Absolute paths are words, also as a switch's argument.
        OptionCase{"/tmp/a.vtp /f -s /srv/b", "fs:", {{'1', "/tmp/a.vtp"}, {'f', ""}, {'s', "/srv/b"}, {kScanEnd, ""}}},
        OptionCase{"1 2 3 4 5 6 7 8 9 10",
                   "f",
                   {{'1', "1"},
                    {'2', "2"},
                    {'3', "3"},
                    {'4', "4"},
                    {'5', "5"},
                    {'6', "6"},
                    {'7', "7"},
                    {'8', "8"},
                    {'9', "9"},
                    {-1, "10"}}}));

TEST(CmdLineScanner, WithoutTextEndsAtOnce) {
    CmdLineScanner s;
    CmdLineInit(&s, nullptr, "f");
    EXPECT_EQ(CmdLineGetOpt(&s, 0), kScanEnd);
}

// Passing 0 restarts both the reading position and the word count, so "a" is '1' again.
TEST(CmdLineScanner, RestartingReadsFromTheBeginning) {
    CmdLineScanner s;
    CmdLineInit(&s, "a b", "");
    EXPECT_EQ(CmdLineGetOpt(&s, 0), '1');
    EXPECT_EQ(CmdLineGetOpt(&s, 1), '2');
    EXPECT_EQ(CmdLineGetOpt(&s, 0), '1');
    EXPECT_STREQ(s.argument.c_str(), "a");
}

// One level below CmdLineGetOpt words are not numbered: the code is '0' and the count stays at 0.
TEST(CmdLineScanner, PositionalWordWithoutSwitchFlagIsZero) {
    CmdLineScanner s;
    CmdLineInit(&s, "word", "");
    EXPECT_EQ(CmdLineNextOption(&s, 0), '0');
    EXPECT_STREQ(s.argument.c_str(), "word");
    EXPECT_EQ(s.positional, 0);
}

}  // namespace
