// The trace writer: level gating, the records of the line store byte for byte,
// the dump an error line starts, the return trace, KVSETTRACELEVEL and KVLOG.
#include <fstream>

#include "kv/rt_errors.h"
#include "kvlib/objects.h"
#include "trace_fixture.h"
#include "trace_record.h"

namespace tracetest {
namespace {

using TraceWriter = TraceTest;

// Each tab is stored as the five characters "<X09>", so Tabs(14) fills 70 columns of a piece.
std::string Tabs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "<X09>";
    return s;
}

// The window and its store file come into being only when a line passes the level check, so at
// level 0 even a line of level 0 leaves neither a frame nor a temporary file.
TEST_F(TraceWriter, LevelZeroWritesNothingAndOpensNoWindow) {
    CRtApplication* app = Connect(0);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(KVTRACESHOW(handle_, "hello", "world", 0), 0);
    EXPECT_EQ(AppTraceWindow(*app), nullptr);
    EXPECT_EQ(FindWindow("KvTraceWindow", nullptr), 0);
    EXPECT_TRUE(TempFiles("trc").empty());
}

// A line is written when its level is not above the application's: 5 against 5 passes, 8 against 5
// does not. Level 0 for the line passes at application level 5.
TEST_F(TraceWriter, LineLevelGatesAgainstTheApplicationLevel) {
    struct Case {
        int16_t appLevel, lineLevel;
        bool written;
    } cases[] = {{5, 8, false}, {5, 0, true}, {5, 5, true}, {1, 1, true}, {8, 9, false}, {100, 100, true}};
    for (const Case& c : cases) {
        CRtApplication* app = Connect(c.appLevel);
        ASSERT_NE(app, nullptr);
        KVTRACESHOW(handle_, "line", nullptr, c.lineLevel);
        CTraceWindow* w = AppTraceWindow(*app);
        // The banner and the line, or no window at all.
        EXPECT_EQ(w ? w->recordCount : 0, c.written ? 2 : 0) << c.appLevel << "/" << c.lineLevel;
        // Disconnecting drops the window and its store, so the next case starts again with its own
        // banner and the count of 2 holds for it.
        KVDISCONNECT(handle_);
    }
}

// Levels run from 0 to 100. A level outside that range still returns 0, so a caller learns of the
// refusal only from the unchanged traceLevel.
TEST_F(TraceWriter, SetTraceLevelOutsideTheRangeChangesNothing) {
    CRtApplication* app = Connect(4);
    for (int16_t level : {int16_t{101}, int16_t{-1}, int16_t{1000}}) {
        EXPECT_EQ(KVSETTRACELEVEL(handle_, 0, nullptr, level), 0);
        EXPECT_EQ(app->traceLevel, 4);
    }
    // A text without a data stream is ignored; the application's level changes.
    EXPECT_EQ(KVSETTRACELEVEL(handle_, 0, "  title  ", 7), 0);
    EXPECT_EQ(app->traceLevel, 7);
    // Invalid handles are not reported.
    EXPECT_EQ(KVSETTRACELEVEL(4711, 4712, "x", 3), 0);
    EXPECT_EQ(app->traceLevel, 7);
}

// A call that names a stream changes the stream and leaves the application's own level alone.
// Blanks and tabs are trimmed at both ends, and an empty text reaches the stream as a null
// pointer, which the double records as "<null>".
TEST_F(TraceWriter, SetTraceLevelPassesTheTrimmedTextToTheStream) {
    CRtApplication* app = Connect(1);
    auto* stream = new TraceStreamDouble();
    stream->owner = app;
    RtHandle streamHandle = RtHandleRegister(stream);
    KVSETTRACELEVEL(0, streamHandle, " \tCustomers  ", 6);
    EXPECT_EQ(stream->level, 6);
    EXPECT_EQ(stream->text, "Customers");
    EXPECT_EQ(app->traceLevel, 1);
    KVSETTRACELEVEL(0, streamHandle, "", 3);
    EXPECT_EQ(stream->level, 3);
    EXPECT_EQ(stream->text, "<null>");
    // Destroy unregisters the handle and deletes the double, so the pointer must not be used after
    // this.
    stream->Destroy();
}

// The second field is the text length plus 8: the banner has 45 characters with its line feed,
// giving 053, and "0:Attach Database  ORDERS" has 25, giving 033. Head (15), text and blanks fill
// 98 bytes before the line end. The number before the colon counts seconds, so advancing the clock
// by 3000 ms turns it from 0 to 3.
TEST_F(TraceWriter, BannerAndLinesAreStoredByteForByte) {
    CRtApplication* app = Connect(1);
    KVTRACESHOW(handle_, "Attach Database ", "ORDERS", 1);
    Advance(3000);
    KVTRACESHOW(0, "tab\there", "\xE9t\xE9", 1);
    auto records = StoreRecords(app);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0],
              "002:053:000000-Orvanta ZUB   ---   Tue Mar  5 14:07:09 2024\n" + std::string(38, ' ') + "\r\n");
    EXPECT_EQ(records[1], "002:033:000001-0:Attach Database  ORDERS" + std::string(58, ' ') + "\r\n");
    EXPECT_EQ(records[2], Record("002", 2, "3:tab<X09>here <XE9>t<XE9>"));
}

// The 150 letters split as 72 + 74 + 4. Only the first piece is marked 002, the following ones
// 000, and all carry line number 1. The blank that joins the two texts is written even when the
// second is null, hence "aaaa ".
TEST_F(TraceWriter, LongLinesAreCutIntoPiecesOfOneLineNumber) {
    CRtApplication* app = Connect(1);
    std::string letters(150, 'a');
    KVTRACESHOW(handle_, letters.c_str(), nullptr, 0);
    auto records = StoreRecords(app);
    ASSERT_EQ(records.size(), 4u);
    // 74 columns to a piece: the prefix "0:" and 72 letters, 74 letters, the rest.
    EXPECT_EQ(records[1], Record("002", 1, "0:" + std::string(72, 'a')));
    EXPECT_EQ(records[2], Record("000", 1, std::string(74, 'a')));
    EXPECT_EQ(records[3], Record("000", 1, "aaaa "));
}

TEST_F(TraceWriter, PiecesBreakAtLowCharactersAndLineFeeds) {
    struct Case {
        std::string line;
        std::vector<std::string> pieces;
    } cases[] = {
        // After column 66 a blank (or anything up to "0") starts the next piece.
        {std::string(67, 'b') + " tail", {std::string(67, 'b'), " tail"}},
        {std::string(67, 'b') + "0x", {std::string(67, 'b'), "0x"}},
        {std::string(66, 'b') + " tail", {std::string(66, 'b') + " tail"}},
        // A line feed ends a piece and is not shown.
        {"first\nsecond", {"first", "second"}},
        // A control character counts five columns.
        {std::string(14, '\t') + "xyz", {Tabs(14) + "xyz"}},
        {std::string(15, '\t'), {Tabs(14), Tabs(1)}},
        {std::string(73, 'c') + "de", {std::string(74, 'c').substr(0, 73) + "d", "e"}},
        {"\xE9", {"<XE9>"}},
    };
    // A piece holds 74 columns. Fourteen tabs take 70, so "xyz" still fits at 73, but a fifteenth
    // tab would reach 75 and moves on whole. With 66 letters the blank lands in column 67 and
    // stays; with 67 letters it lands in column 68 and opens the next piece.
    for (const Case& c : cases) EXPECT_EQ(TraceSplitLine(c.line), c.pieces) << c.line;
}

TEST_F(TraceWriter, ErrorLineWithDumpOnErrorIsFollowedByTheDump) {
    CRtApplication* app = Connect(1);
    KVTRACESHOW(handle_, "start", nullptr, 0);
    CTraceWindow* w = AppTraceWindow(*app);
    ASSERT_NE(w, nullptr);
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceDumpOnError, 0);
    EXPECT_TRUE(w->DumpOnErrorChecked());
    // Records count from 0, so the count taken here is also the index of the error line about to
    // be written; the dump starts one record later.
    int32_t before = w->recordCount;
    KVTRACESHOW(handle_, "ERROR in step", nullptr, 0);
    auto records = StoreRecords(app);
    ASSERT_GT(records.size(), static_cast<size_t>(before + 1));
    EXPECT_EQ(records[before].substr(0, 3), "002");
    bool sawApplication = false;
    for (size_t i = before + 1; i < records.size(); ++i) {
        // The dump's records are all marked as continuations, which ties them to the error line
        // above them.
        EXPECT_EQ(records[i].substr(0, 3), "000") << i;
        if (records[i].find("APPLICATION") != std::string::npos) sawApplication = true;
    }
    EXPECT_TRUE(sawApplication);
    EXPECT_EQ(w->dumping, 0);

    // Unchecked again: an error line is just a line.
    SendMessage(w->Frame(), WM_COMMAND, kCmdTraceDumpOnError, 0);
    EXPECT_FALSE(w->DumpOnErrorChecked());
    int32_t count = w->recordCount;
    KVTRACESHOW(handle_, "error again", nullptr, 0);
    EXPECT_EQ(w->recordCount, count + 1);
}

// Asking for name 100 fails, and the negative code must show up in a return line at level 9 only.
// At level 8 there may be no window at all, in which case StoreRecords gives an empty list.
TEST_F(TraceWriter, ReturnTraceAppearsAtLevelNineAndNotAtEight) {
    for (int16_t level : {int16_t{8}, int16_t{9}}) {
        CRtApplication* app = Connect(level);
        char buffer[8];
        int16_t rc = KVGETNAME(handle_, buffer, sizeof buffer, 100, 0);
        ASSERT_LT(rc, 0);
        bool found = false;
        for (const std::string& r : StoreRecords(app))
            if (r.find(" ----  return = " + std::to_string(rc)) != std::string::npos) found = true;
        EXPECT_EQ(found, level == 9) << level;
        KVDISCONNECT(handle_);
    }
}

// With a path, the dump replaces the file's old content and opens no trace window; with a null
// path it goes to the trace and opens one. A path that cannot be created still returns 0, while a
// bad handle gives an error code.
TEST_F(TraceWriter, LogWritesTheDumpIntoAFileAndNotTheTrace) {
    CRtApplication* app = Connect(1);
    std::string path = (tmp() / "dump.txt").string();
    kvtest::WriteFile(path, "old content that goes");
    EXPECT_EQ(KVLOG(handle_, path.c_str()), 0);
    std::string text = kvtest::ReadFile(path);
    EXPECT_NE(text.find("APPLICATION"), std::string::npos);
    EXPECT_EQ(text.find("old content"), std::string::npos);
    EXPECT_EQ(AppTraceWindow(*app), nullptr);

    EXPECT_EQ(KVLOG(handle_, nullptr), 0);
    ASSERT_NE(AppTraceWindow(*app), nullptr);
    bool shown = false;
    for (const std::string& r : StoreRecords(app))
        if (r.find("APPLICATION") != std::string::npos) shown = true;
    EXPECT_TRUE(shown);

    EXPECT_EQ(KVLOG(handle_ + 1, nullptr), kRtErrBadHandleLog);
    EXPECT_EQ(KVLOG(handle_, (tmp() / "no/such/dir/x.txt").string().c_str()), 0);
}

// Without any application the call does nothing and returns 0. Once one is connected, an unknown
// handle such as 4711 is answered by the calling task's application, whose store then holds the
// banner and the line.
TEST_F(TraceWriter, TraceShowFallsBackToTheCallingTasksApplication) {
    EXPECT_EQ(KVTRACESHOW(0, "nobody", nullptr, 0), 0);
    CRtApplication* app = Connect(1);
    EXPECT_EQ(KVTRACESHOW(4711, "fallback", nullptr, 0), 0);
    auto records = StoreRecords(app);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[1].find("0:fallback "), std::string::npos);
}

// The first written line creates exactly one temporary file, and disconnecting removes it together
// with the window.
TEST_F(TraceWriter, StoreIsAPrivateTemporaryFileRemovedWithTheWindow) {
    CRtApplication* app = Connect(1);
    KVTRACESHOW(handle_, "line", nullptr, 0);
    ASSERT_NE(AppTraceWindow(*app), nullptr);
    EXPECT_EQ(TempFiles("trc").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("untitled.log"));
    KVDISCONNECT(handle_);
    EXPECT_TRUE(TempFiles("trc").empty());
}

}  // namespace
}  // namespace tracetest
