// A data stream's own trace level, set with KVSETTRACELEVEL, decides what that
// stream traces, whatever the application's level.
#include <string>

#include "kvlib/streams.h"
#include "kvlib/trace.h"
#include "kvrttest/cursor_db.h"

namespace cursortest {
namespace {

class StreamTraceTest : public CursorDbTest {
protected:
    RtHandle Create(const char* name) {
        RtHandle stream = 0;
        EXPECT_EQ(KVCREATEDATASTREAM(appHandle_, name, kStreamCursor, 0, &stream), 0);
        return stream;
    }
    static bool HasLine(const std::string& start) {
        for (const std::string& line : TraceCapture::Lines()) {
            if (line.rfind(start, 0) == 0) return true;
        }
        return false;
    }
};

TEST_F(StreamTraceTest, AStreamAtLevelSixTracesItsStatementsWhileTheApplicationStaysLower) {
    MakeTable(3);
    Attach();
    ASSERT_EQ(KVSETTRACELEVEL(appHandle_, 0, nullptr, 1), 0);
    RtHandle traced = Create("traced");
    RtHandle quiet = Create("quiet");
    ASSERT_EQ(KVSETTRACELEVEL(0, traced, "  Orders\t", 6), 0);
    TraceCapture capture;
    for (RtHandle stream : {traced, quiet}) {
        ASSERT_EQ(KVBUILD(stream, "SELECT id, name FROM t", kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
        ASSERT_EQ(KVOPEN(stream, nullptr), 0);
    }
    capture.Stop();
    EXPECT_EQ(app_->traceLevel, 1);
    // The statement with its access mode, the prepare and the open, at levels
    // 5 and 6: the traced stream's lines, and none of the other stream's.
    EXPECT_TRUE(TraceCapture::Has("TRACED - Build -2\nSELECT id, name FROM t\n         mode=8,type=3"));
    EXPECT_TRUE(HasLine("TRACED - SQL statement prepared"));
    EXPECT_TRUE(HasLine("TRACED - Open -1"));
    EXPECT_FALSE(TraceCapture::Has("QUIET - "));
    // No export shows the trace text: it is kept trimmed.
    auto* stream = dynamic_cast<CDataStream*>(RtStreamFromHandle(traced));
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->traceText.c_str(), "Orders");
}

TEST_F(StreamTraceTest, LevelsOutsideTheRangeAndBadHandlesChangeNothing) {
    MakeTable(1);
    Attach();
    ASSERT_EQ(KVSETTRACELEVEL(appHandle_, 0, nullptr, 1), 0);
    RtHandle stream = Create("s");
    ASSERT_EQ(KVSETTRACELEVEL(appHandle_, stream, "x", 101), 0);
    ASSERT_EQ(KVSETTRACELEVEL(appHandle_, stream, "x", -1), 0);
    ASSERT_EQ(KVSETTRACELEVEL(0, 12345, "x", 6), 0);
    EXPECT_EQ(app_->traceLevel, 1);
    TraceCapture capture;
    ASSERT_EQ(KVBUILD(stream, "SELECT id, name FROM t", kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(stream, nullptr), 0);
    capture.Stop();
    EXPECT_FALSE(TraceCapture::Has("S - "));
    // Level 1 on the stream is no own level: the application's decides.
    ASSERT_EQ(KVSETTRACELEVEL(0, stream, nullptr, 1), 0);
    TraceCapture again;
    ASSERT_EQ(KVCLOSE(stream), 0);
    ASSERT_EQ(KVOPEN(stream, nullptr), 0);
    again.Stop();
    EXPECT_FALSE(TraceCapture::Has("S - "));
}

}  // namespace
}  // namespace cursortest
