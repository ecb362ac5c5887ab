// The statement history walk, its file bytes, and the log entries.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <fstream>
#include <iterator>

#include "history_file.h"
#include "kvtest/env.h"

using narvel::CHistoryFile;

namespace {

class HistoryTest : public kvtest::SandboxTest {};

// Reads in binary mode so that NUL bytes and CRLF pairs arrive unchanged. A missing file gives an
// empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(HistoryTest, WalksBackAndForthAsTheCommandsShow) {
    // executions, then a sequence of P(rev) and N(ext); the texts shown and
    // the index afterwards.
    struct Case {
        int executions;
        std::string steps;
        std::vector<std::string> shown;
        uint32_t index;
    };
    const Case cases[] = {
        {3, "PP", {"s2", "s1"}, 1},
        {3, "PPNN", {"s2", "s1", "s2", "s3"}, 3},
        {5, "PPN", {"s4", "s3", "s4"}, 4},
        {3, "P", {"s2"}, 2},
    };
    for (const Case& c : cases) {
        // Each case starts with a new, empty history. After three executions the index is 3; P
        // moves it to 2 and shows "s2", another P moves it to 1 and shows "s1", and N goes up
        // again.
        CHistoryFile history;
        ASSERT_EQ(history.Open(), 0);
        for (int i = 1; i <= c.executions; ++i) EXPECT_EQ(history.Append("s" + std::to_string(i)), 1);
        EXPECT_EQ(history.GetIndex(), history.GetCount());
        std::vector<std::string> shown;
        for (char step : c.steps) {
            std::string text;
            int16_t rc = step == 'P' ? history.Previous(&text) : history.Next(&text);
            // The success codes differ: Previous answers 1 and Next answers 0, so neither can be
            // tested simply as true or false.
            EXPECT_EQ(rc, step == 'P' ? 1 : 0);
            shown.push_back(text);
        }
        EXPECT_EQ(shown, c.shown) << c.steps;
        EXPECT_EQ(history.GetIndex(), c.index) << c.steps;
    }
}

TEST_F(HistoryTest, EndsAndEmptyHistoryAnswerMinusOne) {
    CHistoryFile history;
    std::string text;
    EXPECT_EQ(history.Append("x"), -1);  // not open
    ASSERT_EQ(history.Open(), 0);
    EXPECT_EQ(history.Next(&text), -1);
    EXPECT_EQ(history.Previous(&text), -1);
    history.Append("a");
    history.Append("b");
    EXPECT_EQ(history.Next(&text), -1);  // at the newest
    EXPECT_EQ(history.Previous(&text), 1);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(history.Previous(&text), 1);  // the first shows itself again
    EXPECT_EQ(text, "a");
    EXPECT_EQ(history.GetIndex(), 1u);
    // Reset empties the history, after which both directions answer -1 as they did before the
    // first Append.
    EXPECT_EQ(history.Reset(), 0);
    EXPECT_EQ(history.GetCount(), 0u);
    EXPECT_EQ(history.Previous(&text), -1);
    EXPECT_EQ(history.Next(&text), -1);
}

TEST_F(HistoryTest, TwoRecordsAreStoredByteForByteOwnerOnlyAndGoAtExit) {
    std::string name;
    {
        CHistoryFile history;
        ASSERT_EQ(history.Open(), 0);
        name = history.FileName();
        EXPECT_NE(name.find("/_ZOVHist"), std::string::npos);
        history.Append("select 1");
        history.Append("ab");
        // Each record is an 8-byte header and the text without a NUL. The second header number is
        // the offset where the record ends: 8 + 8 = 16 (0x10) for "select 1", then 16 + 8 + 2 = 26
        // (0x1a) for "ab".
        const char expected[] =
            "\0\0\0\0\x10\0\0\0select 1"
            "\0\0\0\0\x1a\0\0\0ab";
        // The length is passed because the bytes begin with NUL; minus 1 leaves out the literal's
        // own terminator.
        EXPECT_EQ(Bytes(name), std::string(expected, sizeof expected - 1));
        struct stat st {};
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(history.Close(), 0);
        // Deleting must still work after a plain Close, so the file name has to outlive the open
        // file.
        history.CloseAndDelete();
        EXPECT_NE(stat(name.c_str(), &st), 0);
    }
}

TEST_F(HistoryTest, LogEntriesAppendThreePiecesInTheCLocale) {
    // Copied into a string because a later setlocale call may overwrite the text it returned.
    std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // The entries are written in local time, so the zone is fixed to make second 0 read as
    // midnight and second 61 as 00:01:01.
    kvtest::ScopedEnv tz("TZ", "UTC");
    tzset();
    std::string path = (home() / "run.log").string();
    ASSERT_TRUE(narvel::AppendLogEntry(path, "select 1", 0, 61));
    ASSERT_TRUE(narvel::AppendLogEntry(path, "", 0, 0));
    EXPECT_EQ(
        Bytes(path),
        "\r\n-- Start Time  Thu Jan  1 00:00:00 1970\r\n\r\nselect 1 ; \r\n-- End Time   Thu Jan  1 00:01:01 1970\r\n"
        "\r\n-- Start Time  Thu Jan  1 00:00:00 1970\r\n\r\n ; \r\n-- End Time   Thu Jan  1 00:00:00 1970\r\n");
    // A directory that does not exist is not created; the call answers false.
    EXPECT_FALSE(narvel::AppendLogEntry((home() / "no/such/dir.log").string(), "x", 0, 0));
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
