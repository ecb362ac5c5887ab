// Text buffers as KVLIB30 builds them: their blocks carry the library's tag,
// and a growth that fails leaves the buffer as it was.
#include <gtest/gtest.h>

#include "guarded_memory.h"
#include "kvcommon/module.h"
#include "kvcommon/textbuf.h"
#include "kvlib/memory.h"

namespace {

TEST(LibTextBuf, BlocksCarryTheLibraryTag) {
    EXPECT_EQ(kCommonModule.textBufTag, 1011);
    EXPECT_EQ(kCommonModule.objHandleBase, 0x120000u);
    TextBuf buf;
    TextBufSet(&buf, "abc");
    int32_t errors = MemStats().errors;
    EXPECT_EQ(KVMEMORYSIZE(buf.text, 1011), 64);
    EXPECT_EQ(MemStats().errors, errors);
    int32_t blocks = MemStats().liveBlocks;
    TextBufFree(&buf);
    EXPECT_EQ(MemStats().liveBlocks, blocks - 1);
    EXPECT_EQ(MemStats().errors, errors);
}

TEST(LibTextBuf, FailedGrowthKeepsTheText) {
    TextBuf buf;
    ASSERT_EQ(TextBufSet(&buf, "keep"), 0);
    char* text = buf.text;
    GuardedFailNextAllocations(1);
    EXPECT_EQ(TextBufAppend(&buf, std::string(100, 'x').c_str()), -1);
    EXPECT_EQ(buf.text, text);
    EXPECT_STREQ(buf.c_str(), "keep");
    EXPECT_EQ(buf.length, 4);
    EXPECT_EQ(buf.capacity, 64);
    GuardedFailNextAllocations(1);
    TextBufCat(&buf, std::string(100, 'x').c_str());  // chaining form: ignored
    EXPECT_STREQ(buf.c_str(), "keep");

    TextBuf fresh;
    GuardedFailNextAllocations(1);
    EXPECT_EQ(TextBufSet(&fresh, "x"), -1);
    EXPECT_EQ(fresh.text, nullptr);
    EXPECT_EQ(fresh.capacity, 0);
}

}  // namespace
